#include "common/DocumentSheets.h"
#include "common/EdFakeContext.h"
#include "model/LayoutFixtures.h"
#include "model/RecordBytes.h"

#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnMeasurer.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTablature.h"
#include "model/MnTuplet.h"
#include "editing/EdTestScores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A document whose sheet has many pages: three staves of quarters, systems
// of a few measures, pages of a few systems. Every step is recorded as a
// command records it, by a snapshot after the change.
class QuorvaneDocumentHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        auto* sheet = new MnSheetMusic;
        MnScore* score = sheet->score();
        while (score->staffCount() < 3)
            score->insertStaff(-1);
        while (score->staff(0)->measureCount() < 120)
            score->insertMeasure(-1);
        for (int s = 0; s < score->staffCount(); ++s) {
            for (int i = 0; i < 120; ++i) {
                for (int q = 0; q < 4; ++q)
                    score->staff(s)->measure(i)->addNote(0, q * Quarter, (i + q + s) % 7, 4, MnAccidentalNone,
                                                         Quarter, false);
            }
        }
        ASSERT_TRUE(document.addWork(sheet));
        document.clearUndo();
        ASSERT_TRUE(document.pushUndoSnapshot());
        context.activate(&document);
    }

    // The sheet of the model as it stands: undo and redo read new ones.
    MnSheetMusic* sheet() const { return firstSheetOf(document); }

    // Runs the step as a command's transaction runs it, so that the next
    // layout uses what the document knows the step left alone.
    template <typename Step>
    auto asEdit(Step step)
    {
        document.beginEdit();
        auto result = step();
        document.endEdit();
        return result;
    }
    bool undo()
    {
        return asEdit([this] { return document.stepUndo(); });
    }
    bool redo()
    {
        return asEdit([this] { return document.stepRedo(); });
    }
    bool record()
    {
        return asEdit([this] { return document.pushUndoSnapshot(); });
    }
    // Words sung under the second staff, one syllable a note; answers
    // their text.
    static std::string hallelujah()
    {
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += i % 4 == 0 ? "Hallelujah " : "la ";
        return text;
    }
    MnLyric* singUnderSecondStaff()
    {
        MnLyric* lyric = sheet()->score()->staff(1)->addLyric(0, 0);
        lyric->setText(BcString(hallelujah().c_str()));
        return lyric;
    }

    EdFakeContext context;
    QuorvaneDocument document;
};

// The pages of the sheet as a view lays them out: the systems on each page
// and where every measure stands. columns receives the column layouts the
// pass made.
std::vector<double> pagesOf(const MnSheetMusic& sheet, long long* columns = nullptr)
{
    const long long before = MnScore::columnLayoutCount();
    std::vector<double> values;
    MnCache scope;
    const int pages = sheet.pageCount();
    values.push_back(pages);
    for (int page = 0; page < pages; ++page)
        values.push_back(sheet.systemsOnPage(page));
    const MnStaff* staff = sheet.score()->staff(0);
    for (int i = 0; i < staff->measureCount(); ++i) {
        int slot = -1;
        int first = -1;
        values.push_back(sheet.locateMeasure(i, &slot, &first, nullptr));
        values.push_back(slot);
        values.push_back(first);
        values.push_back(staff->measure(i)->position().x);
        values.push_back(staff->measure(i)->width());
    }
    if (columns)
        *columns = MnScore::columnLayoutCount() - before;
    return values;
}

// The same of a fresh copy of the sheet, which keeps no layout.
std::vector<double> freshPagesOf(const MnSheetMusic& sheet)
{
    return ofFreshCopy(sheet, [](const MnSheetMusic& fresh) { return pagesOf(fresh); });
}

// Texts twice as wide as CharacterWidthMeasurer's, installed while it lives.
class WideMeasurer : public MnMeasurer
{
public:
    WideMeasurer() : previous(MnMeasurer::install(this)) {}
    ~WideMeasurer() override { MnMeasurer::install(previous); }
    double textWidth(const BcString& text, int, double size, bool) const override { return text.length() * size; }
    double labelsLeftmostX(const MnScore&, bool) const override { return 0.0; }

private:
    const MnMeasurer* previous;
};

// Counts the texts it measures, as wide as their number of characters at
// half the size; installed while it lives.
class CountingMeasurer : public MnMeasurer
{
public:
    CountingMeasurer() : previous(MnMeasurer::install(this)) {}
    ~CountingMeasurer() override { MnMeasurer::install(previous); }
    double textWidth(const BcString& text, int, double size, bool) const override
    {
        ++measured;
        return 0.5 * text.length() * size;
    }
    double labelsLeftmostX(const MnScore&, bool) const override { return 0.0; }

    mutable long long measured = 0;

private:
    const MnMeasurer* previous;
};

} // namespace

// The column keeps its layout from before the note, which the undo and
// the redo take again: neither lays out any column.
TEST_F(QuorvaneDocumentHistoryTest, AnUndoAfterOneNoteLaysOutNoColumnAndGivesThePagesBack)
{
    const std::vector<double> before = pagesOf(*sheet());
    ASSERT_GT(before[0], 3.0);
    const MnSheetMusic* kept = sheet();

    sheet()->score()->staff(1)->measure(60)->addNote(0, Quarter, 3, 5, MnAccidentalSharp, Quarter, false);
    ASSERT_TRUE(record());
    long long columns = 0;
    const std::vector<double> edited = pagesOf(*sheet(), &columns);
    EXPECT_EQ(columns, 1);
    EXPECT_NE(edited, before);

    // The step reads the one measure that differs into the works it keeps,
    // which then equal the snapshot.
    ASSERT_TRUE(undo());
    EXPECT_EQ(sheet(), kept);
    EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex()));
    EXPECT_EQ(pagesOf(*sheet(), &columns), before);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet()));

    ASSERT_TRUE(redo());
    EXPECT_EQ(sheet(), kept);
    EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex()));
    EXPECT_EQ(pagesOf(*sheet(), &columns), edited);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet()));
}

// An edit of every measure and its undo: the undo brings every record back
// with its serial, and the keys of the columns take what each measure kept
// of its chords then instead of reading them again, both ways. The pages
// are still those of a fresh layout.
TEST_F(QuorvaneDocumentHistoryTest, AnUndoOfAnEditOfEveryMeasureReadsNoChordForTheColumnKeys)
{
    const std::vector<double> before = pagesOf(*sheet());
    MnScore* score = sheet()->score();
    for (int s = 0; s < score->staffCount(); ++s) {
        for (int i = 0; i < score->staff(s)->measureCount(); ++i)
            score->staff(s)->measure(i)->addNote(0, Quarter, (i + s) % 7, 5, MnAccidentalSharp, Quarter, false);
    }
    ASSERT_TRUE(record());
    long long columns = 0;
    const std::vector<double> edited = pagesOf(*sheet(), &columns);
    EXPECT_EQ(columns, 120);
    EXPECT_EQ(edited, freshPagesOf(*sheet()));

    const struct
    {
        const char* name;
        bool undoes;
        const std::vector<double>& pages;
    } steps[] = {
        {"undo", true, before},
        {"redo", false, edited},
        {"undo again", true, before},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(step.undoes ? undo() : redo()) << step.name;
        const long long parts = MnScore::columnKeyPartCount();
        EXPECT_EQ(pagesOf(*sheet(), &columns), step.pages) << step.name;
        EXPECT_EQ(MnScore::columnKeyPartCount(), parts) << step.name;
        EXPECT_EQ(columns, 0) << step.name;
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << step.name;
    }

    // Another note in one measure: that measure's chords are read for its
    // key, and the column laid out again.
    score = sheet()->score();
    score->staff(2)->measure(7)->addNote(0, 2 * Quarter, 6, 5, MnAccidentalFlat, Quarter, false);
    ASSERT_TRUE(record());
    const long long parts = MnScore::columnKeyPartCount();
    const std::vector<double> noted = pagesOf(*sheet(), &columns);
    EXPECT_EQ(MnScore::columnKeyPartCount(), parts + 1);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(noted, freshPagesOf(*sheet()));
}

namespace {
std::vector<double> wordsOf(const MnSheetMusic& sheet);
std::vector<double> freshWordsOf(const MnSheetMusic& sheet);
} // namespace

// The distance at which the tablature under the sheet's first staff stands
// clear of its notation.
double tablatureDistanceOf(const MnSheetMusic& sheet)
{
    MnCache scope;
    const MnTablature* tablature = sheet.score()->staff(0)->tablature();
    return tablature ? tablature->shownDistance() : 0.0;
}

// A meter change re-bars every staff from a measure on: its undo and redo
// read the whole works back, and lay out again none of the columns the
// other step left, nor measure again the ink of any measure over the
// tablature, nor read the chords of any measure for the column keys (the
// measures read stand in the records of those keyed before), whether the
// change starts the score or a later measure.
TEST_F(QuorvaneDocumentHistoryTest, TheUndoAndRedoOfAMeterChangeGiveBackTheLayoutsOfTheColumnsItRebarred)
{
    const CountingMeasurer measurer;
    singUnderSecondStaff();
    MnStaff* first = sheet()->score()->staff(0);
    first->setTablature(new MnTablature(first));
    ASSERT_TRUE(record());
    // The pages and the tablature's distance, with the columns laid out and
    // the measures whose ink was measured for them; the texts measured are
    // counted by the measurer.
    auto pass = [this](long long& columns, long long& inks) {
        const long long inksBefore = MnTablature::inkMeasurementCount();
        std::vector<double> pages = pagesOf(*sheet(), &columns);
        pages.push_back(tablatureDistanceOf(*sheet()));
        inks = MnTablature::inkMeasurementCount() - inksBefore;
        return pages;
    };
    auto freshPass = [this] {
        MnSheetMusic fresh;
        std::vector<double> pages = freshPagesOf(*sheet());
        pages.push_back(fresh.copyFrom(sheet()) ? tablatureDistanceOf(fresh) : -1.0);
        return pages;
    };
    long long columns = 0;
    long long inks = 0;
    const std::vector<std::pair<const char*, std::function<bool(MnStaff*)>>> changes = {
        {"from the first measure", [](MnStaff* staff) { return staff->setTime(MnTime3_4); }},
        {"from a later measure", [](MnStaff* staff) {
             const int at = staff->measure(50)->startTime();
             return staff->insertStaffChange(at) && staff->definitionAt(at, true)->setTime(MnTime6_8);
         }},
    };
    for (const auto& change : changes) {
        const std::vector<double> before = pass(columns, inks);
        EXPECT_EQ(before, freshPass()) << change.first;
        const int measures = sheet()->score()->staff(0)->measureCount();
        ASSERT_TRUE(asEdit([&] { return change.second(sheet()->score()->staff(0)) && document.pushUndoSnapshot(); }))
            << change.first;
        const std::vector<double> edited = pass(columns, inks);
        ASSERT_NE(sheet()->score()->staff(0)->measureCount(), measures) << change.first;
        EXPECT_GT(columns, 0) << change.first;
        EXPECT_GT(inks, 0) << change.first;
        EXPECT_EQ(edited, freshPass()) << change.first;

        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo()) << change.first;
            const long long parts = MnScore::columnKeyPartCount();
            long long texts = measurer.measured;
            EXPECT_EQ(pass(columns, inks), before) << change.first;
            EXPECT_EQ(columns, 0) << change.first;
            EXPECT_EQ(MnScore::columnKeyPartCount(), parts) << change.first;
            EXPECT_EQ(inks, 0) << change.first;
            EXPECT_EQ(measurer.measured, texts) << change.first << ": the syllables are measured again";
            EXPECT_EQ(pass(columns, inks), freshPass()) << change.first;
            EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet())) << change.first;

            ASSERT_TRUE(redo()) << change.first;
            const long long partsForth = MnScore::columnKeyPartCount();
            texts = measurer.measured;
            EXPECT_EQ(pass(columns, inks), edited) << change.first;
            EXPECT_EQ(columns, 0) << change.first;
            EXPECT_EQ(MnScore::columnKeyPartCount(), partsForth) << change.first;
            EXPECT_EQ(inks, 0) << change.first;
            EXPECT_EQ(measurer.measured, texts) << change.first << ": the syllables are measured again";
            EXPECT_EQ(pass(columns, inks), freshPass()) << change.first;
            EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet())) << change.first;
        }
        ASSERT_TRUE(undo()) << change.first;
    }
}

// A step that reads the whole works back gives each lyric line read the
// syllables of the line it replaces, widths measured, only for the same
// text: with a line's words changed and another line gone in the same step
// as a meter change, every line read, through Undo and Redo, splits and
// measures its own words, as a fresh line of its text does.
TEST_F(QuorvaneDocumentHistoryTest, LinesReadByAWholeWorksStepSplitTheirOwnWords)
{
    const CountingMeasurer measurer;
    MnScore* score = sheet()->score();
    score->staff(0)->addLyric(0, 0)->setText(BcString("ky-ri-e e-lei-son"));
    singUnderSecondStaff();
    score->staff(1)->addLyric(0, 1)->setText(BcString("Christe eleison, Christe"));
    ASSERT_TRUE(record());
    // A line's syllables, separators and widths.
    auto describe = [](const MnLyric& lyric) {
        std::string line;
        for (int i = 0; i < lyric.syllableCount(); ++i) {
            line += lyric.syllable(i).toNarrow(BcString::utf8CodePage);
            line += char(lyric.separator(i));
            line += std::to_string(lyric.syllableWidth(i)) + "|";
        }
        return line;
    };
    // Each line of the works, in order, as it stands or as a fresh line of
    // its text splits and measures it.
    auto linesOf = [&](bool fresh) {
        std::vector<std::string> lines;
        MnCache scope;
        const MnScore* read = sheet()->score();
        for (int s = 0; s < read->staffCount(); ++s) {
            const BcArray<MnLyric*>& lyrics = read->staff(s)->lyricArray();
            for (int i = 0; i < lyrics.count(); ++i) {
                MnLyric copy;
                copy.setText(lyrics[i]->text());
                lines.push_back(describe(fresh ? copy : *lyrics[i]));
            }
        }
        return lines;
    };
    pagesOf(*sheet());
    const std::vector<std::string> before = linesOf(false);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(before, linesOf(true));

    ASSERT_TRUE(asEdit([&] {
        MnStaff* second = score->staff(1);
        return score->staff(0)->setTime(MnTime3_4) &&
               score->staff(0)->lyricArray()[0]->setText(BcString("Gloria in excelsis")) &&
               second->removeChild(second->lyricArray()[0]) && document.pushUndoSnapshot();
    }));
    pagesOf(*sheet());
    const std::vector<std::string> edited = linesOf(false);
    ASSERT_EQ(edited.size(), 2u);
    ASSERT_EQ(edited, linesOf(true));

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(linesOf(false), before) << "round " << round;
        ASSERT_TRUE(redo());
        EXPECT_EQ(linesOf(false), edited) << "round " << round;
    }
}

// A meter change's Undo frees every chord, note and tuplet of the works and
// reads as many again into the memory just freed: round after round, each
// step gives back the score byte for byte, and pages equal to a fresh
// layout, with nothing the freed objects held showing through.
TEST_F(QuorvaneDocumentHistoryTest, UndoAndRedoOfAMeterChangeGiveBackTheSameScoreRoundAfterRound)
{
    MnScore* score = sheet()->score();
    for (int s = 0; s < score->staffCount(); ++s) {
        for (int i = s; i < 120; i += 3) {
            MnMeasure* measure = score->staff(s)->measure(i);
            ASSERT_TRUE(measure->makeTuplet(0, Quarter, Quarter, 3, false));
            ASSERT_NE(measure->addNote(1, 0, (i + s) % 7, 3, MnAccidentalFlat, 2 * Quarter, false), nullptr);
            ASSERT_NE(measure->addGraceNote(measure->voiceChords(0)[0], 4, 5, MnAccidentalSharp, Quarter / 2), nullptr);
        }
    }
    singUnderSecondStaff();
    ASSERT_TRUE(record());
    BcArray<unsigned char> before;
    ASSERT_TRUE(document.saveScoreBytes(before));
    const std::vector<double> pagesBefore = pagesOf(*sheet());

    ASSERT_TRUE(asEdit([&] { return sheet()->score()->staff(0)->setTime(MnTime3_4) && document.pushUndoSnapshot(); }));
    BcArray<unsigned char> after;
    ASSERT_TRUE(document.saveScoreBytes(after));
    const std::vector<double> pagesAfter = pagesOf(*sheet());
    ASSERT_NE(pagesAfter, pagesBefore);

    // The score as the step left it: saved, as the history holds it, and
    // laid out.
    auto expectScore = [this](const BcArray<unsigned char>& bytes, const std::vector<double>& pages) {
        BcArray<unsigned char> saved;
        ASSERT_TRUE(document.saveScoreBytes(saved));
        EXPECT_TRUE(saved.count() == bytes.count() &&
                    std::equal(saved.data(), saved.data() + saved.count(), bytes.data()));
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex()));
        EXPECT_EQ(pagesOf(*sheet()), pages);
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet()));
        EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet()));
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(undo());
        expectScore(before, pagesBefore);
        ASSERT_TRUE(redo());
        expectScore(after, pagesAfter);
    }
}

// An edit of every measure under words and over a tablature (every note a
// step higher): a step back or forth lays out no column, measures no
// system's words and no measure's ink for the tablature again, as it puts
// back music laid out before, and its pages are those of a fresh layout.
TEST_F(QuorvaneDocumentHistoryTest, AStepBackOverAnEditOfEveryMeasureMeasuresNothingAgain)
{
    auto score = [this] { return sheet()->score(); };
    singUnderSecondStaff();
    score()->staff(0)->setTablature(new MnTablature(score()->staff(0)));
    ASSERT_TRUE(record());
    struct Pass
    {
        std::vector<double> pages;
        long long columns = 0;
        long long rooms = 0;
        long long inks = 0;
        double tablature = 0.0;
    };
    auto pass = [this] {
        Pass made;
        const long long rooms = MnSheetMusic::roomMeasurementCount();
        const long long inks = MnTablature::inkMeasurementCount();
        made.pages = pagesOf(*sheet(), &made.columns);
        made.tablature = tablatureDistanceOf(*sheet());
        made.rooms = MnSheetMusic::roomMeasurementCount() - rooms;
        made.inks = MnTablature::inkMeasurementCount() - inks;
        return made;
    };
    auto freshTablatureDistance = [this] {
        MnSheetMusic fresh;
        return fresh.copyFrom(sheet()) ? tablatureDistanceOf(fresh) : -1.0;
    };
    const Pass before = pass();
    ASSERT_GT(before.rooms, 0) << "the systems' words are measured";
    ASSERT_EQ(before.inks, score()->staff(0)->measureCount()) << "every measure's ink is measured once";

    ASSERT_TRUE(asEdit([&] {
        for (int s = 0; s < score()->staffCount(); ++s) {
            for (int i = 0; i < score()->staff(s)->measureCount(); ++i) {
                const BcArray<MnChord*>& chords = score()->staff(s)->measure(i)->voiceChords(0);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = 0; n < chords[c]->noteCount(); ++n) {
                        MnNote* note = chords[c]->note(n);
                        if (!note->setStep((note->step() + 1) % 7))
                            return false;
                    }
                }
            }
        }
        return document.pushUndoSnapshot();
    }));
    const Pass edited = pass();
    EXPECT_GT(edited.columns, 0);
    EXPECT_GT(edited.rooms, 0);
    EXPECT_EQ(edited.inks, score()->staff(0)->measureCount());
    EXPECT_EQ(edited.pages, freshPagesOf(*sheet()));
    EXPECT_EQ(edited.tablature, freshTablatureDistance());

    auto expectKept = [&](const Pass& expected, const std::string& step) {
        const Pass stepped = pass();
        EXPECT_EQ(stepped.pages, expected.pages) << step;
        EXPECT_EQ(stepped.columns, 0) << step;
        EXPECT_EQ(stepped.rooms, 0) << step;
        EXPECT_EQ(stepped.inks, 0) << step;
        EXPECT_EQ(stepped.pages, freshPagesOf(*sheet())) << step;
        EXPECT_EQ(stepped.tablature, expected.tablature) << step;
        EXPECT_EQ(stepped.tablature, freshTablatureDistance()) << step;
    };
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        expectKept(before, "undo " + std::to_string(round));
        ASSERT_TRUE(redo());
        expectKept(edited, "redo " + std::to_string(round));
    }

    // A later edit of one measure is measured anew, whatever was kept.
    ASSERT_TRUE(asEdit([&] {
        return score()->staff(1)->measure(30)->addNote(0, 0, 1, 6, MnAccidentalNone, Quarter, false) &&
               document.pushUndoSnapshot();
    }));
    const Pass single = pass();
    EXPECT_EQ(single.columns, 1);
    EXPECT_GE(single.rooms, 1);
    EXPECT_EQ(single.pages, freshPagesOf(*sheet()));
    EXPECT_EQ(single.tablature, freshTablatureDistance());
}

// An edit that lays the pages out while it is open (a tool dragging a note)
// and ends as the works began leaves no layout of its passing states.
TEST_F(QuorvaneDocumentHistoryTest, AnEditLaidOutWhileOpenLeavesNoLayoutOfItsPassingStates)
{
    const std::vector<double> before = pagesOf(*sheet());
    MnMeasure* measure = sheet()->score()->staff(0)->measure(45);
    document.beginEdit();
    measure->setUserWidth(80.0);
    const std::vector<double> dragged = pagesOf(*sheet());
    EXPECT_NE(dragged, before);
    EXPECT_EQ(dragged, freshPagesOf(*sheet()));
    ASSERT_TRUE(document.reloadCurrentSnapshot());
    document.endEdit();
    EXPECT_EQ(pagesOf(*sheet()), before);

    // The same drag taken back by hand, without a reading.
    measure = sheet()->score()->staff(0)->measure(45);
    document.beginEdit();
    measure->setUserWidth(80.0);
    EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet()));
    measure->setUserWidth(0.0);
    document.endEdit();
    bool pushed = true;
    ASSERT_TRUE(document.pushUndoSnapshotIfChanged(pushed));
    EXPECT_FALSE(pushed);
    EXPECT_EQ(pagesOf(*sheet()), before);
    EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet()));
}

// Whatever a step changed, the layouts kept across an undo or a redo give
// the pages a fresh model has.
TEST_F(QuorvaneDocumentHistoryTest, KeptLayoutsGiveThePagesOfAFreshModelAfterEveryStep)
{
    auto score = [this] { return sheet()->score(); };
    auto measure = [&](int staff, int index) { return score()->staff(staff)->measure(index); };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a note", [&] { measure(2, 30)->addNote(0, 0, 1, 3, MnAccidentalFlat, Quarter, false); }},
        {"a measure widened", [&] { measure(0, 75)->setUserWidth(50.0); }},
        {"a page break", [&] { measure(0, 40)->setSystemBreak(MnSystemBreakPage); }},
        {"a measure inserted", [&] { score()->insertMeasure(20); }},
        {"a measure removed", [&] { score()->removeMeasure(90); }},
        {"a staff inserted", [&] { score()->insertStaff(1); }},
        {"a part's scale", [&] { score()->part(0)->setScale(1.2); }},
        {"the score's scale", [&] { score()->setScale(0.7); }},
        {"the system spacing", [&] { sheet()->setSystemSpacing(40.0); }},
        {"the margins", [&] { sheet()->setMargins(25, 25, 30, 30); }},
        {"a key change", [&] {
             MnStaff* staff = score()->staff(0);
             const int at = staff->measure(100)->startTime();
             if (staff->insertStaffChange(at))
                 staff->definitionAt(at, true)->setKey(-6);
         }},
        // The later measures start later: the key change falls elsewhere.
        {"beats added before the key change", [&] { measure(1, 80)->appendBeats(2); }},
        {"a bar line, which the next column reads", [&] { measure(0, 64)->setBarline(MnBarlineDouble); }},
        {"a lyric line", [&] {
             MnLyric* lyric = score()->staff(2)->addLyric(0, 0);
             // Syllables of different widths, so that a shift shows.
             std::string text;
             for (int i = 0; i < 60; ++i)
                 text += i % 3 == 0 ? "Hallelujah " : "la ";
             lyric->setText(BcString(text.c_str()));
         }},
        // The syllables from here on fall on other chords.
        {"a rest under the lyrics", [&] { measure(2, 3)->setRest(0, Quarter, Quarter); }},
        {"a note under the lyrics", [&] { measure(2, 3)->addNote(0, Quarter, 2, 5, MnAccidentalNone, Quarter, false); }},
        {"a lone eighth high on the staff, its stem down", [&] {
             if (MnNote* note = measure(0, 48)->setNote(0, 0, 5, 5, MnAccidentalNone, Quarter / 2, false))
                 note->chord()->setBeamMode(2);
         }},
        // The eighth's stem turns up over the second voice, and its flag
        // takes room on the right.
        {"a second voice under the eighth", [&] {
             measure(0, 48)->addNote(1, 0, 2, 4, MnAccidentalNone, Quarter, false);
         }},
    };
    for (const auto& edit : edits) {
        const std::vector<double> before = pagesOf(*sheet());
        ASSERT_TRUE(asEdit([&] {
            edit.second();
            return document.pushUndoSnapshot();
        })) << edit.first;
        const std::vector<double> edited = pagesOf(*sheet());
        EXPECT_EQ(edited, freshPagesOf(*sheet())) << edit.first;

        ASSERT_TRUE(undo()) << edit.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << edit.first;
        EXPECT_EQ(pagesOf(*sheet()), before) << edit.first;
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << edit.first;

        ASSERT_TRUE(redo()) << edit.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << edit.first;
        EXPECT_EQ(pagesOf(*sheet()), edited) << edit.first;
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << edit.first;
    }
}

// An edit that changes no record can still move measures: equal measures
// swapped, or equal staves. The layouts the moved measures kept are checked
// where they stand now, not taken for those of their new columns.
TEST_F(QuorvaneDocumentHistoryTest, LayoutsOfMeasuresMovedByAnEditThatChangedNoRecordAreCheckedAgain)
{
    auto score = [this] { return sheet()->score(); };
    auto unchangedEdit = [&](const std::function<bool()>& step) {
        bool pushed = true;
        ASSERT_TRUE(asEdit([&] { return step() && document.pushUndoSnapshotIfChanged(pushed); }));
        EXPECT_FALSE(pushed);
    };
    auto sharpen = [&](int staff) {
        ASSERT_TRUE(asEdit([&] {
            return score()->staff(staff)->measure(5)->addNote(0, Quarter, 3, 5, MnAccidentalSharp, Quarter, false) &&
                   document.pushUndoSnapshot();
        }));
        pagesOf(*sheet());
    };

    // The first staff's first two measures made equal, then swapped.
    ASSERT_TRUE(asEdit([&] {
        MnMeasure* second = score()->staff(0)->measure(1);
        for (int q = 0; q < 4; ++q)
            second->setNote(0, q * Quarter, q % 7, 4, MnAccidentalNone, Quarter, false);
        return document.pushUndoSnapshot();
    }));
    pagesOf(*sheet());
    unchangedEdit([&] { return score()->staff(0)->swapWithPreviousMeasure(1, true); });
    EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << "equal measures swapped";

    // The first two staves made equal; the first staff's measures keep their
    // layouts while the other staff comes first and both change alike.
    ASSERT_TRUE(asEdit([&] {
        for (int i = 0; i < score()->staff(0)->measureCount(); ++i) {
            for (int q = 0; q < 4; ++q) {
                const MnChord* chord = score()->staff(0)->measure(i)->mainChordAt(0, q * Quarter);
                score()->staff(1)->measure(i)->setNote(0, q * Quarter, chord->note(0)->step(), 4, MnAccidentalNone,
                                                        Quarter, false);
            }
        }
        return document.pushUndoSnapshot();
    }));
    pagesOf(*sheet());
    unchangedEdit([&] { return score()->moveStaffDown(0); });
    pagesOf(*sheet());
    sharpen(1);
    sharpen(0);
    unchangedEdit([&] { return score()->moveStaffUp(1); });
    EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << "equal staves swapped";
}

// A meter over the first measures makes one measure more of them, so the
// later measures move up one index at the same times: the measure that now
// ends where a key change stands takes the index of the one that starts
// with it, in music alike. Neither keeps the layout of the other, after the
// edit or after its undo and redo.
TEST_F(QuorvaneDocumentHistoryTest, AMeasureEndingAtAKeyChangeDoesNotKeepTheLayoutOfOneStartingWithIt)
{
    constexpr int Whole = 4 * Quarter;
    auto score = [this] { return sheet()->score(); };
    ASSERT_TRUE(asEdit([&] {
        // Cut time from the fourth measure on ends the run that 6/8 takes
        // over; six sharps from the ninth, whose music the eighth repeats.
        MnStaff* first = score()->staff(0);
        EXPECT_TRUE(first->insertStaffChange(3 * Whole));
        EXPECT_TRUE(first->definitionAt(3 * Whole, true)->setTime(MnTime2_2));
        for (int s = 0; s < score()->staffCount(); ++s) {
            MnStaff* staff = score()->staff(s);
            EXPECT_TRUE(staff->insertStaffChange(8 * Whole));
            staff->definitionAt(8 * Whole, true)->setKey(6);
            for (int q = 0; q < 4; ++q)
                staff->measure(7)->setNote(0, q * Quarter, q, 4, MnAccidentalNone, Quarter, false);
            for (int q = 0; q < 4; ++q)
                staff->measure(8)->setNote(0, q * Quarter, q, 4, MnAccidentalNone, Quarter, false);
        }
        return document.pushUndoSnapshot();
    }));
    const std::vector<double> before = pagesOf(*sheet());
    ASSERT_EQ(before, freshPagesOf(*sheet()));

    ASSERT_TRUE(asEdit([&] { return score()->staff(0)->setTime(MnTime6_8) && document.pushUndoSnapshot(); }));
    ASSERT_EQ(score()->staff(0)->measure(8)->startTime() + score()->staff(0)->measure(8)->length(), 8 * Whole);
    const std::vector<double> edited = pagesOf(*sheet());
    EXPECT_EQ(edited, freshPagesOf(*sheet()));

    ASSERT_TRUE(undo());
    EXPECT_EQ(pagesOf(*sheet()), before);
    ASSERT_TRUE(redo());
    EXPECT_EQ(pagesOf(*sheet()), edited);
}

// Every change of a measure, by whatever element of it, reaches the next
// snapshot, which writes again only the records of the measures it changed
// and shares every other one with the snapshot before it.
TEST_F(QuorvaneDocumentHistoryTest, EveryChangeOfAMeasureReachesTheNextSnapshotWhichWritesOnlyTheMeasuresItChanged)
{
    auto score = [this] { return sheet()->score(); };
    auto measure = [&](int staff, int index) { return score()->staff(staff)->measure(index); };
    auto chord = [&](int staff, int index, int at) { return measure(staff, index)->voiceChords(0)[at]; };
    auto note = [&](int staff, int index, int at) { return chord(staff, index, at)->note(0); };
    struct Edit
    {
        const char* name;
        std::function<void()> change;
        // The most records the snapshot may write; -1 for no bound.
        int mostWritten;
    };
    const std::vector<Edit> edits = {
        {"a note's step", [&] { note(0, 10, 1)->setStep((note(0, 10, 1)->step() + 2) % 7); }, 1},
        {"a note's octave", [&] { note(1, 11, 2)->setOctave(5); }, 1},
        {"a note's accidental", [&] { note(2, 12, 3)->setAccidental(MnAccidentalFlat); }, 1},
        {"a tie and its placement", [&] {
             note(0, 13, 1)->setTied(true);
             note(0, 13, 1)->setTiePlacement(-1);
         }, 1},
        {"a note's key", [&] { note(1, 14, 0)->setKeyNumber(41); }, 1},
        // More changes than a staff lists: the staff's every measure is
        // looked at.
        {"notes changed by turns in two measures, hundreds of times", [&] {
             for (int i = 0; i < 600; ++i)
                 note(0, 50 + i % 2, 2)->setOctave(3 + i / 2 % 3);
         }, 2},
        {"a note dragged", [&] { note(2, 15, 2)->moveTo(GePoint2d(0.0, 30.0)); }, 1},
        {"a stem, its inversion and a beam mode", [&] {
             chord(0, 16, 0)->setStemDirection(-1);
             chord(0, 16, 0)->setStemInverted(true);
             chord(0, 16, 1)->setBeamMode(2);
         }, 1},
        {"articulations", [&] {
             chord(1, 17, 2)->setArticulation(MnArticulationStaccato, true);
             chord(1, 17, 3)->setArticulations(MnArticulationAccent | MnArticulationFermata);
         }, 1},
        // The slur's placement reaches the chord after the bar line.
        {"a slur over the bar line", [&] {
             chord(2, 18, 3)->setArticulation(MnArticulationSlur, true);
             chord(2, 19, 0)->setArticulation(MnArticulationSlur, true);
             chord(2, 19, 0)->setSlurPlacement(1);
         }, 2},
        {"a rest placed and hidden", [&] {
             measure(0, 20)->setRest(0, Quarter, Quarter);
             chord(0, 20, 1)->setRestPosition(-6);
             chord(0, 20, 1)->setHidden(true);
         }, 1},
        {"a tuplet", [&] { measure(1, 21)->makeTuplet(0, 0, Quarter, 3, false); }, 1},
        {"a tuplet's bracket and number", [&] {
             MnTuplet* tuplet = chord(1, 21, 0)->tuplet();
             ASSERT_NE(tuplet, nullptr);
             tuplet->setBracket(2);
             tuplet->setDirection(1);
             tuplet->setSize(14.0);
         }, 1},
        {"a grace note", [&] { measure(2, 22)->addGraceNote(chord(2, 22, 1), 4, 5, MnAccidentalNone, Quarter / 4); }, 1},
        {"the grace chord taken out of the voice's array", [&] {
             MnChord* grace = chord(2, 22, 1);
             ASSERT_TRUE(grace->isGrace());
             measure(2, 22)->editableVoiceChords(0).removeAt(1);
             delete grace;
         }, 1},
        {"a bar line and its repeats", [&] {
             measure(0, 23)->setBarline(MnBarlineEndRepeat);
             measure(0, 23)->setRepeatCount(3);
         }, 1},
        {"endings and their text in every staff", [&] {
             measure(0, 24)->setVoltaMask(3);
             measure(0, 24)->setVoltaText(BcString("1.-2."));
         }, 3},
        {"a measure's width and break", [&] {
             measure(1, 25)->setUserWidth(30.0);
             measure(1, 25)->setSystemBreak(MnSystemBreakSystem);
         }, 1},
        {"voices swapped", [&] { measure(2, 26)->swapVoices(); }, 1},
        {"a chord moved", [&] { measure(0, 27)->moveChordRight(chord(0, 27, 1)); }, 1},
        {"an arpeggio over the staves", [&] {
             for (int s = 0; s < 3; ++s)
                 note(s, 28, 0)->setArpeggio(true);
             note(2, 28, 0)->setArpeggioType(1);
         }, 3},
        // The staves' later measures move: their records stay the same.
        {"beats appended in every staff", [&] { measure(1, 29)->appendBeats(1); }, 3},
        {"a measure inserted", [&] { score()->insertMeasure(30); }, 3},
        {"a measure removed", [&] { score()->removeMeasure(32); }, 0},
        {"two measures exchanged", [&] { score()->staff(1)->swapWithPreviousMeasure(41, false); }, 0},
        // Four quarters counted as eight eighths: nothing moves.
        {"a measure counted in eighths in every staff",
         [&] { ASSERT_TRUE(measure(0, 42)->regroupBeats(Quarter / 2)); }, 3},
        {"the meter from a measure on", [&] {
             MnStaff* staff = score()->staff(0);
             const int at = staff->measure(100)->startTime();
             ASSERT_TRUE(staff->insertStaffChange(at));
             ASSERT_TRUE(staff->definitionAt(at, true)->setTime(MnTime3_4));
         }, -1},
    };
    for (const Edit& edit : edits) {
        const std::vector<double> before = pagesOf(*sheet());
        ASSERT_TRUE(asEdit([&] {
            edit.change();
            return document.pushUndoSnapshot();
        })) << edit.name;
        const int step = document.undoIndex();
        EXPECT_TRUE(document.worksEqualSnapshot(step)) << edit.name;
        if (edit.mostWritten >= 0) {
            EXPECT_LE(document.snapshotRecordsWritten(step), edit.mostWritten) << edit.name;
        }
        const std::vector<double> edited = pagesOf(*sheet());

        ASSERT_TRUE(undo()) << edit.name;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << edit.name;
        EXPECT_EQ(pagesOf(*sheet()), before) << edit.name;
        ASSERT_TRUE(redo()) << edit.name;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << edit.name;
        EXPECT_EQ(pagesOf(*sheet()), edited) << edit.name;
    }
    // The last step read the works back whole (the meter change made other
    // measures): the next snapshot still shares every record.
    ASSERT_TRUE(record());
    EXPECT_EQ(document.snapshotRecordsWritten(document.undoIndex()), 0);
}

// After an edit the pages are laid out pass after pass without a look at
// any column's key; a change made outside an edit shows in the next pass.
TEST_F(QuorvaneDocumentHistoryTest, LayoutsHoldFromPassToPassUntilAChangeOutsideAnEditShowsInTheNextPass)
{
    CharacterWidthMeasurer measurer;
    auto score = [this] { return sheet()->score(); };
    MnLyric* lyric = singUnderSecondStaff();
    const std::string text = hallelujah();
    ASSERT_TRUE(record());
    pagesOf(*sheet());

    for (int pass = 0; pass < 3; ++pass) {
        // The fresh copy's pass looks at its own keys: only the document's
        // pass is counted.
        const long long keys = MnScore::columnKeyCount();
        const std::vector<double> pages = pagesOf(*sheet());
        EXPECT_EQ(MnScore::columnKeyCount(), keys) << "keys looked at in pass " << pass << " after the edit's";
        EXPECT_EQ(pages, freshPagesOf(*sheet()));
    }

    std::unique_ptr<WideMeasurer> wider;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a note with an accidental", [&] {
             score()->staff(2)->measure(50)->addNote(0, Quarter, 3, 5, MnAccidentalSharp, Quarter, false);
         }},
        {"a key change", [&] {
             MnStaff* staff = score()->staff(0);
             const int at = staff->measure(70)->startTime();
             if (staff->insertStaffChange(at))
                 staff->definitionAt(at, true)->setKey(5);
         }},
        {"the lyrics' text", [&] { lyric->setText(BcString(("Supercalifragilistic " + text).c_str())); }},
        {"a part's scale", [&] { score()->part(2)->setScale(1.3); }},
        {"another text measurer", [&] { wider = std::make_unique<WideMeasurer>(); }},
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(record()) << change.first;
        const std::vector<double> settled = pagesOf(*sheet());
        pagesOf(*sheet());
        change.second();
        const std::vector<double> changed = pagesOf(*sheet());
        EXPECT_EQ(changed, freshPagesOf(*sheet())) << change.first;
        EXPECT_NE(changed, settled) << change.first;
    }
}

namespace {

// What the words of the sheet stand as after a layout pass: per lyric line
// its length, where a walk resumes at the start of each measure (its
// syllable and the onsets of its chords), and the width every chord sings.
std::vector<double> wordsOf(const MnSheetMusic& sheet)
{
    std::vector<double> values;
    MnCache scope;
    sheet.pageCount();
    const MnScore* score = sheet.score();
    for (int s = 0; s < score->staffCount(); ++s) {
        const MnStaff* staff = score->staff(s);
        auto onset = [](const MnChord* chord) {
            return chord ? double(chord->measure()->startTime() + chord->time()) : -1.0;
        };
        for (int l = 0; l < staff->lyricArray().count(); ++l) {
            const MnLyric* lyric = staff->lyricArray()[l];
            values.push_back(lyric->duration());
            for (int m = 0; m < staff->measureCount(); ++m) {
                MnLyricIterator walk(lyric);
                const bool resumed = lyric->resumeWalkAt(staff->measureStartTime(m), walk);
                values.push_back(resumed ? walk.syllable : -1);
                values.push_back(resumed ? onset(walk.start) : -1.0);
                values.push_back(resumed ? onset(walk.end) : -1.0);
            }
        }
        for (int m = 0; m < staff->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
            for (int c = 0; c < chords.count(); ++c)
                values.push_back(chords[c]->syllableWidth());
        }
    }
    return values;
}

// The same of a fresh copy of the sheet, which keeps no walk of its words.
std::vector<double> freshWordsOf(const MnSheetMusic& sheet)
{
    return ofFreshCopy(sheet, wordsOf);
}

} // namespace

// A measure whose rhythm changes under the words but that sings as many
// syllables as before leaves every later syllable on its chord: only the
// syllables of the measure are walked again. The widths, the places later
// walks resume from and the lines' lengths come out as a fresh model's,
// after the edit, its undo and its redo alike.
TEST_F(QuorvaneDocumentHistoryTest, WordsOverAMeasureWhoseRhythmChangesComeOutAsOnAFreshModel)
{
    CharacterWidthMeasurer measurer;
    auto score = [this] { return sheet()->score(); };
    auto measure = [&](int staff, int index) { return score()->staff(staff)->measure(index); };
    // 62 syllables of different widths: the last two in measure 15.
    std::string text;
    for (int i = 0; i < 62; ++i)
        text += i % 3 == 0 ? "Hallelujah " : "la ";
    score()->staff(1)->addLyric(0, 0)->setText(BcString(text.c_str()));
    score()->staff(2)->addLyric(4 * Quarter, 0)->setText(BcString(text.c_str()));
    // A line not written yet, which sings nothing.
    ASSERT_NE(score()->staff(1)->addLyric(8 * Quarter, 0), nullptr);
    ASSERT_TRUE(record());
    pagesOf(*sheet());

    // A half, two eighths and a quarter in place of four quarters: four
    // chords with notes still.
    auto rhythm = [&](int staff, int index, int step) {
        MnMeasure* changed = measure(staff, index);
        changed->setNote(0, 0, step, 4, MnAccidentalNone, 2 * Quarter, false);
        changed->setNote(0, 2 * Quarter, step + 1, 4, MnAccidentalNone, Quarter / 2, false);
        changed->setNote(0, 2 * Quarter + Quarter / 2, step + 2, 4, MnAccidentalNone, Quarter / 2, false);
    };
    auto sung = [&](int staff, int index) {
        int chords = 0;
        const BcArray<MnChord*>& voice = measure(staff, index)->voiceChords(0);
        for (int c = 0; c < voice.count(); ++c)
            chords += voice[c]->noteCount() > 0 && !voice[c]->isGrace() ? 1 : 0;
        return chords;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a measure under the words", [&] { rhythm(1, 5, 1); }},
        {"its pitches alone", [&] { rhythm(1, 5, 3); }},
        {"the measure of the last syllables", [&] { rhythm(1, 15, 2); }},
        {"two measures side by side, under two staves' words", [&] {
             rhythm(1, 7, 0);
             rhythm(1, 8, 4);
             rhythm(2, 8, 1);
         }},
        {"the measure before a line's first syllable", [&] { rhythm(2, 0, 2); }},
        // An eighth's rest and an eighth in place of the first quarter: the
        // measure's first syllable comes later, on another chord.
        {"a rest before a measure's first syllable", [&] {
             MnMeasure* changed = measure(1, 10);
             changed->setRest(0, 0, Quarter / 2);
             changed->setNote(0, Quarter / 2, 4, 4, MnAccidentalNone, Quarter / 2, false);
         }},
        {"a staff without words", [&] { rhythm(0, 6, 5); }},
    };
    for (const auto& edit : edits) {
        ASSERT_TRUE(asEdit([&] {
            edit.second();
            return document.pushUndoSnapshot();
        })) << edit.first;
        EXPECT_EQ(sung(1, 5), 4) << edit.first;
        EXPECT_EQ(sung(1, 10), 4) << edit.first;
        const std::vector<double> edited = wordsOf(*sheet());
        EXPECT_EQ(edited, freshWordsOf(*sheet())) << edit.first;
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << edit.first;

        ASSERT_TRUE(undo()) << edit.first;
        EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet())) << edit.first;
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << edit.first;
        ASSERT_TRUE(redo()) << edit.first;
        EXPECT_EQ(wordsOf(*sheet()), edited) << edit.first;
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << edit.first;
    }
}

// A snapshot after an edit of notes alone takes the frame of the one before
// it over without writing the lines and words again (MnLineEdits); a change
// of a line or of the words, inside an edit or not, reaches the next one,
// and its undo gives them back.
TEST_F(QuorvaneDocumentHistoryTest, ChangesOfLinesAndWordsReachTheNextSnapshotAndTheirUndoGivesThemBack)
{
    auto staff = [this] { return sheet()->score()->staff(0); };
    MnDynamic* mark = staff()->addLine<MnDynamic>(4 * Quarter);
    ASSERT_NE(mark, nullptr);
    staff()->addLyric(0, 0)->setText(BcString("one two three four five six seven"));
    ASSERT_TRUE(record());
    auto offset = [&] { return staff()->lineArray()[0]->offset(); };
    auto words = [&] { return std::string(staff()->lyricArray()[0]->text().toNarrow(BcString::utf8CodePage)); };
    const double placed = offset();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a note", [&] { staff()->measure(3)->addNote(0, Quarter, 3, 5, MnAccidentalSharp, Quarter, false); }},
        {"the mark's place", [&] { staff()->lineArray()[0]->setOffset(placed - 6.0); }},
        {"the words", [&] { staff()->lyricArray()[0]->setText(BcString("uno dos tres")); }},
        {"another note", [&] { staff()->measure(5)->addNote(0, 0, 1, 5, MnAccidentalFlat, Quarter, false); }},
    };
    for (const auto& change : changes) {
        const double offsetBefore = offset();
        const std::string wordsBefore = words();
        // Made outside an edit: the snapshot still holds it.
        change.second();
        const double offsetAfter = offset();
        const std::string wordsAfter = words();
        ASSERT_TRUE(record()) << change.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << change.first;

        ASSERT_TRUE(undo()) << change.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << change.first;
        EXPECT_EQ(offset(), offsetBefore) << change.first;
        EXPECT_EQ(words(), wordsBefore) << change.first;
        ASSERT_TRUE(redo()) << change.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << change.first;
        EXPECT_EQ(offset(), offsetAfter) << change.first;
        EXPECT_EQ(words(), wordsAfter) << change.first;
        // A note after the step: its snapshot writes its measure alone.
        ASSERT_TRUE(asEdit([&] {
            staff()->measure(7)->addNote(0, 2 * Quarter, 4, 5, MnAccidentalNone, Quarter, false);
            return document.pushUndoSnapshot();
        })) << change.first;
        EXPECT_EQ(document.snapshotRecordsWritten(document.undoIndex()), 1) << change.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << change.first;
        ASSERT_TRUE(undo()) << change.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << change.first;
    }
}

// A change made outside an edit, with no pass between it and the next edit,
// still shows after that edit: the edit's pass does not take the columns
// the change touched for those the pass before it read.
TEST_F(QuorvaneDocumentHistoryTest, AChangeOutsideAnEditThatNoPassSawShowsAfterTheNextEdit)
{
    CharacterWidthMeasurer measurer;
    auto score = [this] { return sheet()->score(); };
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += i % 4 == 0 ? "Hallelujah " : "la ";
    score()->staff(1)->addLyric(0, 0)->setText(BcString(text.c_str()));
    ASSERT_TRUE(record());

    std::unique_ptr<WideMeasurer> wider;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"another text measurer", [&] { wider = std::make_unique<WideMeasurer>(); }},
        {"a part's scale", [&] { score()->part(2)->setScale(1.3); }},
        {"the words", [&] { score()->staff(1)->editableLyricArray()[0]->setText(BcString(("Amen " + text).c_str())); }},
        {"a note with an accidental", [&] {
             score()->staff(2)->measure(50)->addNote(0, Quarter, 3, 5, MnAccidentalSharp, Quarter, false);
         }},
    };
    int step = 0;
    for (const auto& change : changes) {
        pagesOf(*sheet());
        change.second();
        ASSERT_TRUE(asEdit([&] {
            score()->staff(0)->measure(10 + step++)->addNote(0, 0, 2, 5, MnAccidentalFlat, Quarter, false);
            return document.pushUndoSnapshot();
        })) << change.first;
        EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << change.first;
        EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet())) << change.first;
    }
}

namespace {

// A mark of the level at the time with a hairpin of the kind that runs over
// that many measures of 4/4.
bool addHairpin(MnStaff* staff, int time, int level, int measures, int kind)
{
    MnDynamic* mark = staff->addLine<MnDynamic>(time);
    return mark && mark->setKind(level) && mark->setLength(measures * 4 * Quarter) &&
           mark->setHairpin(kind) != nullptr;
}

} // namespace

// A step over an edit of many measures or of a few reads their records back
// into the measures in their places, whose chords and notes are more, fewer
// or as many as the records hold: the works come back byte for byte, in the
// same measures, and their pages are those of a fresh layout.
TEST_F(QuorvaneDocumentHistoryTest, AStepReadsMeasuresBackInTheirPlacesWhateverTheyHeld)
{
    auto score = [this] { return sheet()->score(); };
    singUnderSecondStaff();
    ASSERT_TRUE(addHairpin(score()->staff(0), 2 * Quarter, MnDynamicP, 9, MnDynamicCrescendoHairpin));
    ASSERT_TRUE(record());

    auto everyMeasure = [&](const std::function<void(MnMeasure*, int)>& change) {
        return [&, change] {
            for (int s = 0; s < score()->staffCount(); ++s) {
                for (int i = 0; i < score()->staff(s)->measureCount(); ++i)
                    change(score()->staff(s)->measure(i), i + s);
            }
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"more chords, notes and a second voice everywhere", everyMeasure([](MnMeasure* measure, int at) {
             measure->setNote(0, 0, at % 7, 5, MnAccidentalSharp, Quarter / 2, false);
             measure->addNote(0, 2 * Quarter, (at + 2) % 7, 5, MnAccidentalNone, Quarter, false);
             measure->addNote(1, 0, at % 5, 3, MnAccidentalNone, 2 * Quarter, at % 3 == 0);
         })},
        {"fewer chords everywhere", everyMeasure([](MnMeasure* measure, int at) {
             measure->setNote(0, 0, at % 7, 4, MnAccidentalFlat, 2 * Quarter, false);
             measure->setNote(0, 2 * Quarter, (at + 3) % 7, 4, MnAccidentalNone, 2 * Quarter, false);
         })},
        {"tuplets, grace chords and rests everywhere", everyMeasure([](MnMeasure* measure, int at) {
             measure->makeTuplet(0, Quarter, Quarter, 3, false);
             measure->addGraceNote(measure->voiceChords(0)[0], at % 7, 5, MnAccidentalNone, Quarter / 2);
             measure->setRest(0, 3 * Quarter, Quarter);
         })},
        {"a few measures", [&] {
             score()->staff(1)->measure(4)->setNote(0, 0, 2, 5, MnAccidentalNone, 2 * Quarter, false);
             score()->staff(2)->measure(60)->makeTuplet(0, 0, 2 * Quarter, 3, false);
             score()->staff(0)->measure(119)->addNote(1, 0, 1, 3, MnAccidentalNone, Quarter, false);
         }},
    };
    for (const auto& edit : edits) {
        const Bytes before = recordOf(*sheet());
        std::vector<const MnMeasure*> measures;
        for (int s = 0; s < score()->staffCount(); ++s) {
            for (int i = 0; i < score()->staff(s)->measureCount(); ++i)
                measures.push_back(score()->staff(s)->measure(i));
        }
        auto sameMeasures = [&] {
            size_t at = 0;
            for (int s = 0; s < score()->staffCount(); ++s) {
                for (int i = 0; i < score()->staff(s)->measureCount(); ++i, ++at) {
                    if (at >= measures.size() || measures[at] != score()->staff(s)->measure(i))
                        return false;
                }
            }
            return at == measures.size();
        };
        ASSERT_TRUE(asEdit([&] {
            edit.second();
            return document.pushUndoSnapshot();
        })) << edit.first;
        const Bytes edited = recordOf(*sheet());
        ASSERT_NE(edited, before) << edit.first;
        pagesOf(*sheet());

        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo()) << edit.first;
            EXPECT_EQ(recordOf(*sheet()), before) << edit.first;
            EXPECT_TRUE(sameMeasures()) << edit.first;
            EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << edit.first;
            EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << edit.first;
            EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet())) << edit.first;
            ASSERT_TRUE(redo()) << edit.first;
            EXPECT_EQ(recordOf(*sheet()), edited) << edit.first;
            EXPECT_TRUE(sameMeasures()) << edit.first;
            EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << edit.first;
            EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet())) << edit.first;
        }
        ASSERT_TRUE(undo()) << edit.first;
        // The next edit writes only the records it changes.
        ASSERT_TRUE(asEdit([&] {
            score()->staff(2)->measure(7)->addNote(0, Quarter, 6, 4, MnAccidentalNone, Quarter, false);
            return document.pushUndoSnapshot();
        })) << edit.first;
        EXPECT_EQ(document.snapshotRecordsWritten(document.undoIndex()), 1) << edit.first;
        EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << edit.first;
        ASSERT_TRUE(undo()) << edit.first;
    }
}

// The undo of a time signature from the first measure, over words, tuplets,
// a second voice, lines that span measures and a tablature, gives the
// score's bytes back, and its redo those of the change, whether the change
// made more measures or fewer: the works are read whole, and each staff
// reads its measures from the snapshot's records apart from the rest.
TEST_F(QuorvaneDocumentHistoryTest, TheUndoOfAMeterChangeOverEveryKindOfContentGivesTheScoreBack)
{
    auto score = [this] { return sheet()->score(); };
    singUnderSecondStaff();
    score()->staff(0)->addLyric(4 * Quarter, 0)->setText(BcString("one two three four five six seven eight"));
    for (int i = 0; i < 120; i += 7) {
        MnMeasure* measure = score()->staff(i % 3)->measure(i);
        ASSERT_TRUE(measure->makeTuplet(0, Quarter, 2 * Quarter, 3, false));
        ASSERT_NE(score()->staff((i + 1) % 3)->measure(i)->addNote(1, 0, 2, 3, MnAccidentalNone, 3 * Quarter, true),
                  nullptr);
    }
    ASSERT_TRUE(addHairpin(score()->staff(2), 3 * Quarter, MnDynamicF, 11, MnDynamicDiminuendoHairpin));
    score()->staff(2)->setTablature(new MnTablature(score()->staff(2)));
    ASSERT_TRUE(record());
    const Bytes before = recordOf(*sheet());

    struct Change
    {
        const char* name;
        int time;
        bool moreMeasures;
    };
    const Change changes[] = {
        {"3/4, more measures", MnTime3_4, true},
        {"12/8, fewer measures", MnTime12_8, false},
        {"2/4, twice as many", MnTime2_4, true},
    };
    for (const Change& change : changes) {
        ASSERT_TRUE(asEdit([&] { return score()->staff(0)->setTime(change.time) && document.pushUndoSnapshot(); }))
            << change.name;
        const Bytes edited = recordOf(*sheet());
        EXPECT_EQ(score()->staff(2)->measureCount() > 120, change.moreMeasures) << change.name;
        ASSERT_NE(score()->staff(2)->measureCount(), 120) << change.name;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(undo()) << change.name;
            EXPECT_EQ(recordOf(*sheet()), before) << change.name;
            EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << change.name;
            EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << change.name;
            EXPECT_EQ(wordsOf(*sheet()), freshWordsOf(*sheet())) << change.name;
            ASSERT_TRUE(redo()) << change.name;
            EXPECT_EQ(recordOf(*sheet()), edited) << change.name;
            EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex())) << change.name;
            EXPECT_EQ(pagesOf(*sheet()), freshPagesOf(*sheet())) << change.name;
        }
        ASSERT_TRUE(undo()) << change.name;
        // The works stand as the snapshot they were read from: the next edit
        // writes only the record it changes.
        ASSERT_TRUE(asEdit([&] {
            score()->staff(1)->measure(9)->addNote(0, Quarter, 6, 4, MnAccidentalNone, Quarter, false);
            return document.pushUndoSnapshot();
        })) << change.name;
        EXPECT_EQ(document.snapshotRecordsWritten(document.undoIndex()), 1) << change.name;
        ASSERT_TRUE(undo()) << change.name;
        EXPECT_EQ(recordOf(*sheet()), before) << change.name;
    }
}

// A meter change over a triplet that ends in rests keeps the sixteenths
// after it where they sounded, and its Undo and Redo give back the score
// before and after it byte for byte.
TEST(QuorvaneDocumentMeterChange, AMeterChangeOverATupletEndingInRestsGoesBackByteForByte)
{
    EdFakeContext context;
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnNewDocument());
    auto* sheet = new MnSheetMusic;
    MnStaff* staff = sheet->score()->staff(0);
    staff->setTimeType(MnTime4_4);
    sheet->score()->insertMeasure(-1);
    MnMeasure* measure = staff->measure(0);
    ASSERT_TRUE(measure->makeTuplet(0, 0, MnTicksQuarter, 3, false));
    ASSERT_NE(measure->setNote(0, 0, 0, 5, MnAccidentalNone, MnTicksEighth, false), nullptr);
    ASSERT_NE(measure->setNote(0, MnTicksQuarter, 1, 5, MnAccidentalNone, MnTicksSixteenth, false), nullptr);
    ASSERT_NE(measure->setNote(0, MnTicksQuarter + MnTicksSixteenth, 2, 5, MnAccidentalNone, MnTicksSixteenth, false),
              nullptr);
    ASSERT_TRUE(document.addWork(sheet));
    document.clearUndo();
    ASSERT_TRUE(document.pushUndoSnapshot());
    context.activate(&document);
    BcArray<unsigned char> before;
    ASSERT_TRUE(document.saveScoreBytes(before));

    document.beginEdit();
    const bool changed = firstSheetOf(document)->score()->staff(0)->setTime(MnTime3_4) && document.pushUndoSnapshot();
    document.endEdit();
    ASSERT_TRUE(changed);
    const MnStaff* rebarred = firstSheetOf(document)->score()->staff(0);
    ASSERT_EQ(rebarred->measure(0)->length(), 3 * MnTicksQuarter);
    std::vector<std::pair<int, int>> sixteenths;
    const BcArray<MnChord*>& chords = rebarred->measure(0)->voiceChords(0);
    for (int i = 0; i < chords.count(); ++i) {
        const MnChord* chord = chords[i];
        if (!chord->isRest() && !chord->tuplet() && chord->actual() == 1)
            sixteenths.emplace_back(chord->time(), chord->soundingDuration());
    }
    const std::vector<std::pair<int, int>> expected = {{MnTicksQuarter, MnTicksSixteenth},
                                                       {MnTicksQuarter + MnTicksSixteenth, MnTicksSixteenth}};
    EXPECT_EQ(sixteenths, expected);
    BcArray<unsigned char> after;
    ASSERT_TRUE(document.saveScoreBytes(after));

    auto expectSaved = [&document](const BcArray<unsigned char>& bytes) {
        BcArray<unsigned char> saved;
        ASSERT_TRUE(document.saveScoreBytes(saved));
        EXPECT_TRUE(saved.count() == bytes.count() &&
                    std::equal(saved.data(), saved.data() + saved.count(), bytes.data()));
    };
    document.beginEdit();
    ASSERT_TRUE(document.stepUndo());
    document.endEdit();
    expectSaved(before);
    document.beginEdit();
    ASSERT_TRUE(document.stepRedo());
    document.endEdit();
    expectSaved(after);
}
