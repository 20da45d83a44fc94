/*
 * Tests for the measure properties page. They cover the volta classification behind its endings
 * radio group and how clicks on a loaded selection write bar lines, system breaks, joins, repeat
 * counts and ending bits. A change made on one measure reaches the measure of that number in every
 * staff, and a mixed check box changes every selected measure the same way. The last test exports
 * MIDI after setting Fine and D.C. al Fine through the page and checks the held notes across Undo
 * and Redo.
 */
#include "commands/EdFileCommands.h"
#include "editing/EdUndoRedo.h"
#include "model/MnTablature.h"
#include "panels/UiMeasureDlg.h"
#include "playback/MpMIDI.h"
#include "playback/MpMidiTrack.h"
#include "playback/MpTestScores.h"
#include "tests/panels/PageFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

TEST(MeasurePageEndingsTest, endingsTextAndClosedClassifyTheVolta)
{
    // Each row gives the first ending flags (0 off, 1 on, 2 mixed), a custom text and a closed
    // state (2 mixed). The expected kind is 0 for none, 1 for first ending closed, 2 for second
    // ending open, 3 for second ending closed and 4 for custom, which covers every other
    // combination.
    struct Row
    {
        const char* name;
        std::vector<int> endings;  // the first endings; the rest are off
        const char* text;
        int closed;
        int kind;
    };
    const Row rows[] = {
        {"nothing", {}, "", 0, 0},
        {"first time closed", {1}, "", 1, 1},
        {"first time open is custom", {1}, "", 0, 4},
        {"second time open", {0, 1}, "", 0, 2},
        {"second time closed", {0, 1}, "", 1, 3},
        {"first and second", {1, 1}, "", 1, 4},
        {"third", {0, 0, 1}, "", 0, 4},
        {"closed without endings", {}, "", 1, 4},
        {"a custom text wins", {1}, "1.-3.", 1, 4},
        {"a mixed ending", {2}, "", 0, 4},
        {"a mixed closed state", {0, 1}, "", 2, 4},
    };
    for (const Row& row : rows) {
        // Ten zeroed ending flags, so any ending a row does not list counts as off.
        int endings[10] = {};
        for (size_t i = 0; i < row.endings.size(); ++i)
            endings[i] = row.endings[i];
        EXPECT_EQ(UiMeasureDlg::classifyEndings(endings, row.text, row.closed), row.kind) << row.name;
    }
}

TEST_F(PageFixture, measureValuesReachThatMeasureNumberInEveryStaffButTheJoins)
{
    MnScore* score = addScore(makeScore(3, 6));
    // The selection is measure 4 of staff 1 in a score of three staves of six measures.
    MnMeasure* selected = score->staff(1)->measure(4);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiMeasureDlg>(controls);
    ASSERT_TRUE(load(*page, {selected}));
    EXPECT_FALSE(controls->isShown(1387)) << "a single bar line has no count";

    controls->click(1075);  // end repeat
    EXPECT_TRUE(controls->isShown(1387));
    EXPECT_TRUE(controls->isShown(1388));
    controls->click(1088);  // joins: this staff only
    controls->click(1224);  // system break
    for (int s = 0; s < 3; ++s) {
        MnMeasure* m = score->staff(s)->measure(4);
        EXPECT_EQ(m->barline(), 3) << s;
        EXPECT_EQ(m->systemBreak(), 1) << s;
        EXPECT_EQ(m->isToNextStaff(), s != 1) << s;
        EXPECT_EQ(score->staff(s)->measure(3)->barline(), 0) << "other numbers stay";
    }
    // One step up moves the count from its starting 2 to 3.
    controls->clickUpDown(1388, 1);
    EXPECT_EQ(score->staff(2)->measure(4)->repeatCount(), 3);
    controls->type(1387, "51");
    EXPECT_EQ(score->staff(2)->measure(4)->repeatCount(), 50) << "51 is past the most, which it takes";

    controls->click(1072);  // a single bar line hides the count, which stays
    EXPECT_FALSE(controls->isShown(1387));
    EXPECT_EQ(selected->repeatCount(), 50);
}

TEST_F(PageFixture, mixedEndingBoxesKeepEachMeasuresOwnBits)
{
    MnScore* score = addScore(makeScore(1, 3));
    MnMeasure* a = score->staff(0)->measure(0);
    MnMeasure* b = score->staff(0)->measure(1);
    // Ending n is bit n-1, so measure a has ending 1 and measure b has endings 2 and 3.
    ASSERT_TRUE(a->setVoltaMask(0x1));
    ASSERT_TRUE(b->setVoltaMask(0x2 | 0x4));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiMeasureDlg>(controls);
    ASSERT_TRUE(load(*page, {a, b}));
    // The ending 2 and ending 3 boxes show as mixed, and both measures classify as custom.
    EXPECT_EQ(controls->check(1258), 2);
    EXPECT_EQ(controls->check(1086), 2);
    EXPECT_EQ(controls->radioIndex(1007), 4) << "both custom";

    controls->click(1016);  // a repeat jump: the endings stay as they were
    EXPECT_EQ(a->voltaMask(), 0x1);
    EXPECT_EQ(b->voltaMask(), 0x6);
    controls->click(1086);  // ending 3, mixed, turns off in both
    EXPECT_EQ(a->voltaMask(), 0x1);
    EXPECT_EQ(b->voltaMask(), 0x2);
    // Ending 4 is bit 0x8, ORed into each mask, so 0x1 becomes 0x9 and 0x2 becomes 0xA.
    controls->click(1087);  // ending 4 on in both
    EXPECT_EQ(a->voltaMask(), 0x9);
    EXPECT_EQ(b->voltaMask(), 0xA);
    // None clears every ending bit in both measures.
    controls->click(1007);  // none
    EXPECT_EQ(a->voltaMask(), 0);
    EXPECT_EQ(b->voltaMask(), 0);
}

TEST_F(PageFixture, aCustomVoltaTextLoadsAsCustomAndNoneKeepsIt)
{
    MnScore* score = addScore(makeScore(1, 2));
    MnMeasure* measure = score->staff(0)->measure(0);
    // One closed ending with a custom text, which the classification turns into custom.
    ASSERT_TRUE(measure->setVoltaMask(0x1));
    measure->setVoltaClosed(true);
    ASSERT_TRUE(measure->setVoltaText(BcString("1.-3.")));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiMeasureDlg>(controls);
    ASSERT_TRUE(load(*page, {measure}));
    EXPECT_EQ(controls->radioIndex(1007), 4);
    EXPECT_FALSE(controls->isEnabled(1008)) << "custom is never picked by hand";
    // None clears the mask, but voltaText(true) still returns the custom text.
    controls->click(1007);
    EXPECT_EQ(measure->voltaMask(), 0);
    EXPECT_EQ(measure->voltaText(true), BcString("1.-3."));
}

TEST_F(PageFixture, toTablatureShowsOnlyWithATablature)
{
    MnScore* score = addScore(makeScore(2, 1));
    MnStaff* plain = score->staff(0);
    MnStaff* withTab = score->staff(1);
    // The control at 1100 shows when any selected measure's staff has a tablature.
    withTab->setTablature(new MnTablature(withTab));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiMeasureDlg>(controls);
    ASSERT_TRUE(load(*page, {plain->measure(0)}));
    EXPECT_FALSE(controls->isShown(1100));
    ASSERT_TRUE(load(*page, {plain->measure(0), withTab->measure(0)}));
    EXPECT_TRUE(controls->isShown(1100)) << "mixed";
    ASSERT_TRUE(load(*page, {withTab->measure(0)}));
    EXPECT_TRUE(controls->isShown(1100));
}

// A pedalled first measure played again after a D.C. al Fine, both marks set
// on this page: the MIDI file the Export command writes holds the measure's
// notes to the end of its pedal on both passes. Undo takes the D.C. back, so
// the measure sounds once; Redo brings the second pass again.
TEST_F(PageFixture, aMeasurePlayedAgainAfterADaCapoKeepsItsPedalInTheExport)
{
    // Fine goes on the first measure and D.C. al Fine on the second, each click one undo step.
    MnScore* score = addScore(pedalledMeasures().release());
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiMeasureDlg>(controls);
    ASSERT_TRUE(load(*page, {score->staff(0)->measure(0)}));
    controls->click(1000);  // Fine
    ASSERT_TRUE(load(*page, {score->staff(0)->measure(1)}));
    controls->click(1009);  // D.C. al Fine
    ASSERT_EQ(steps(), 2);

    // mkdtemp makes a fresh folder for the exported file, and the folder is removed at the end.
    char folder[] = "/tmp/qrv-dacapo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/DaCapo.mid";
    // The spans of the first measure's keys, in file ticks.
    auto exportedSpans = [&] {
        // The score is fetched again each time as the document's last work, so the lambda follows
        // the score after Undo and Redo.
        score = static_cast<MnScore*>(document.works()[document.works().count() - 1]);
        select({score});
        // These answers drive the export's dialogs: confirm, the file path and filter 0.
        context.confirmDialogs = true;
        context.fileAnswer = BcString(path.c_str());
        context.filterAnswer = 0;
        EdFileCommands::cmdExport();
        std::ifstream in(path, std::ios::binary);
        // The file is read back into a byte array for readMidiFile, which yields the notes with
        // their on and off times.
        const std::vector<char> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        BcArray<unsigned char> bytes;
        for (char c : read)
            bytes.add(static_cast<unsigned char>(c));
        MpMidiFile file;
        EXPECT_TRUE(readMidiFile(bytes, file)) << file.error;
        std::vector<std::tuple<int, long long, long long>> spans;
        for (const MpMidiNote& note : file.notes()) {
            // Key keyG4 + 21 is left out, and the rest are sorted as (key, on, off) tuples so that
            // the order the notes are written in does not matter.
            if (note.key != keyG4 + 21)
                spans.emplace_back(note.key, note.on, note.off);
        }
        std::sort(spans.begin(), spans.end());
        return spans;
    };
    // Model ticks divided by deltaQuantum give file ticks.
    const long long q = quarter / MpMIDI::deltaQuantum;
    const long long w = whole / MpMIDI::deltaQuantum;
    auto expectedSpans = [&](bool twice) {
        std::vector<std::tuple<int, long long, long long>> expected;
        int beat = 0;
        for (int key : {keyC4, keyD4, keyE4, keyF4}) {
            // Each of C4, D4, E4 and F4 starts a quarter after the one before and is held to w,
            // the end of the first pass. With twice, the second pass starts at 2w, after both
            // measures, and holds to 3w.
            expected.emplace_back(key + 21, beat * q, w);
            if (twice)
                expected.emplace_back(key + 21, 2 * w + beat * q, 3 * w);
            ++beat;
        }
        std::sort(expected.begin(), expected.end());
        return expected;
    };

    EXPECT_EQ(exportedSpans(), expectedSpans(true));
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(exportedSpans(), expectedSpans(false));
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(exportedSpans(), expectedSpans(true));
    std::filesystem::remove_all(folder);
}
