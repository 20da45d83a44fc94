#include "commands/EdTransposeCommands.h"
#include "model/MnCache.h"
#include "render/ReStaffInk.h"
#include "tests/common/TestCanvas.h"
#include "tests/common/TestOutput.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/ExportTestSheets.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The words of a song stand below the music of their staff: below the
// notes, stems, beams, ties, tuplets and the marks over them, at one height
// along each system, and the marks put under them go down with them.

TEST(ReStaffInk, answersTheLowestAndHighestInkOverASpan)
{
    ReStaffInk ink(2);
    ink.add(0, 10.0, 13.0, -12.0, -3.0);  // a low chord
    ink.add(0, 2.0, 5.0, -9.0, -1.0);
    ink.addSloped(0, 20.0, 30.0, -20.0, -10.0, -18.0, -8.0);  // a beam falling to the left
    ink.add(0, 0.0, 60.0, -6.0, 4.0);  // a hairpin over it all
    ink.add(1, 11.0, 12.0, -30.0, -29.0);
    ink.add(0, 40.0, 39.0, -5.0, -7.0);  // given right to left and upside down

    struct Row {
        const char* what;
        double left, right, lowest, highest;
    } rows[] = {
        {"the chord alone", 10.5, 11.0, -12.0, 4.0},
        {"between the pieces, the hairpin's", 6.0, 9.0, -6.0, 4.0},
        {"the beam's low end", 19.0, 21.0, -20.0, 4.0},
        {"the beam along its slope", 25.0, 26.0, -15.0, 4.0},
        {"the turned piece", 39.5, 39.6, -7.0, 4.0},
        {"a span given right to left", 13.0, 10.0, -12.0, 4.0},
    };
    for (const Row& row : rows) {
        double lowest = 0.0, highest = 0.0;
        ASSERT_TRUE(ink.lowestBetween(0, row.left, row.right, lowest)) << row.what;
        ASSERT_TRUE(ink.highestBetween(0, row.left, row.right, highest)) << row.what;
        EXPECT_DOUBLE_EQ(lowest, row.lowest) << row.what;
        EXPECT_DOUBLE_EQ(highest, row.highest) << row.what;
    }
    double answer = 99.0;
    EXPECT_FALSE(ink.lowestBetween(0, 70.0, 80.0, answer)) << "no ink there";
    EXPECT_FALSE(ink.lowestBetween(2, 0.0, 80.0, answer)) << "no such staff";
    EXPECT_EQ(answer, 99.0);
    EXPECT_TRUE(ink.lowest(1, answer));
    EXPECT_EQ(answer, -30.0);
    EXPECT_TRUE(ink.highest(0, answer));
    EXPECT_EQ(answer, 4.0);
}

namespace {

// A voice over a piano: the voice's words under low notes, a triplet under
// them, a "p" with its crescendo and an "f"; the piano's pedal under its
// left hand. Every mark is put where the editor's Staff menu puts it.
struct Song {
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    MnScore* score = nullptr;
    MnLyric* words = nullptr;

    Song()
    {
        sheet = new MnSheetMusic;
        score = sheet->score();
        score->insertStaff(-1);
        score->insertStaff(-1);
        while (score->staff(0)->measureCount() < 8)
            score->insertMeasure(-1);
        score->staff(2)->setClef(MnClefBass);
        // The piano dragged down to leave the words their room, as a
        // musician sets a song.
        score->staff(1)->setSpacing(32.0);
        document.addWork(sheet);

        // Low notes with ledger lines, a triplet of low eighths whose number
        // stands below them, high notes whose stems point down, a tie.
        const std::vector<std::vector<Written>> voice = {
            {{0, 2, 4, Q}, {Q, 1, 4, Q}, {H, 0, 4, Q}, {H + Q, 6, 3, Q}},
            {{0, 5, 3, E}, {Q / 3, 6, 3, E}, {2 * Q / 3, 0, 4, E}, {Q, 4, 4, Q}, {H, 5, 4, H}},
            {{0, 1, 5, Q}, {Q, 3, 5, Q}, {H, 2, 5, Q}, {H + Q, 1, 5, Q}},
            {{0, 0, 4, W}},
            {{0, 4, 3, Q}, {Q, 5, 3, Q}, {H, 6, 3, H}},
            {{0, 0, 5, E}, {E, 6, 4, E}, {Q, 5, 4, E}, {Q + E, 4, 4, E}, {H, 2, 4, H}},
            {{0, 0, 4, Q}, {Q, 2, 4, Q}, {H, 4, 4, H}},
            {{0, 0, 4, W}},
        };
        for (size_t m = 0; m < voice.size(); ++m) {
            MnMeasure* measure = score->staff(0)->measure(int(m));
            if (m == 1)
                measure->makeTuplet(0, 0, Q, 3, false);
            for (const Written& note : voice[m])
                measure->setNote(0, note.time, note.step, note.octave, MnAccidentalNone, note.duration, false);
        }
        MnChord* first = score->staff(0)->measure(1)->voiceChords(0)[0];
        if (first->tuplet())
            first->tuplet()->setDirection(-1);

        for (int m = 0; m < 8; ++m) {
            MnMeasure* right = score->staff(1)->measure(m);
            right->setNote(0, 0, 4, 4, MnAccidentalNone, H, false);
            right->addNote(0, 0, 0, 5, MnAccidentalNone, H, false);
            right->setNote(0, H, 5, 4, MnAccidentalNone, H, false);
            MnMeasure* left = score->staff(2)->measure(m);
            left->setNote(0, 0, 0, 2, MnAccidentalNone, H, false);
            left->setNote(0, H, 4, 1, MnAccidentalNone, H, false);
        }

        words = score->staff(0)->addLyric(0, 0);
        words->setText(BcString("Hush now my lit - tle one, sleep - ing till morn - ing, the "
                                "moon is a - wake o - ver the wa - ter, sing low and slow, good"));

        MnStaff* voiceStaff = score->staff(0);
        if (MnDynamic* piano = voiceStaff->addLine<MnDynamic>(0)) {
            piano->setLength(2 * W);
            piano->setHairpin(MnDynamicCrescendoHairpin);
        }
        if (MnDynamic* forte = voiceStaff->addLine<MnDynamic>(2 * W)) {
            forte->setKind(MnDynamicF);
            forte->setLength(W);
        }
        if (MnDynamic* diminuendo = voiceStaff->addLine<MnDynamic>(5 * W)) {
            diminuendo->setKind(MnDynamicDiminuendoHairpin);
            diminuendo->setLength(W);
        }
        for (int m = 0; m < 8; m += 2) {
            if (MnPedal* pedal = score->staff(2)->addLine<MnPedal>(m * W))
                pedal->setLength(2 * W);
        }
    }

    // Every page of the sheet as the export composes it; each also painted
    // into a picture to look at, named after the page.
    std::vector<std::unique_ptr<RecordingRenderer>> pages(const std::string& name)
    {
        return recordExportedPages(document, sheet, name);
    }

    void transposeUpAFifth()
    {
        EdTransposeCommands::NoteList list;
        EdTransposeCommands::collectTransposedNotes(score, score, list);
        EdTransposeCommands::transposeNotes(5, 7, false, EdTransposeCommands::noTarget, false, list.notes());
    }
};

void expectNoSyllableMeetsInk(Song& song, const std::string& name)
{
    const std::vector<std::unique_ptr<RecordingRenderer>> pages = song.pages(name);
    ASSERT_FALSE(pages.empty());
    size_t syllables = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        syllables += syllableBoxes(*pages[page]).size();
        for (const std::string& collision : syllableCollisions(*pages[page], 0.02))
            ADD_FAILURE() << "page " << page + 1 << ": " << collision;
    }
    EXPECT_EQ(syllables, size_t(song.words->syllableCount())) << "every syllable drawn once";
}

}

TEST(ReLyricRows, noSyllableOfTheSongMeetsOtherInkNorAfterATranspositionUpAFifth)
{
    Song song;
    {
        SCOPED_TRACE("as written");
        expectNoSyllableMeetsInk(song, "ReLyricRows-song");
    }
    song.transposeUpAFifth();
    {
        SCOPED_TRACE("a fifth higher");
        expectNoSyllableMeetsInk(song, "ReLyricRows-song-a-fifth-higher");
    }
}

TEST(ReLyricRows, theMarksOfTheStaffMenuStandAboveTheWordsStaffOrBelowTheWordsThemselves)
{
    Song song;
    MnStaff* voice = song.score->staff(0);
    for (int i = 0; i < voice->lineArray().count(); ++i)
        EXPECT_TRUE(voice->lineArray()[i]->isAbove()) << "line " << i << " over the staff the words are under";

    // The "f" dragged down onto the words goes below them, on the page too,
    // however far the words go down for the notes over them.
    MnLine* forte = nullptr;
    for (int i = 0; i < voice->lineArray().count(); ++i) {
        if (voice->lineArray()[i]->kind() == MnDynamicF)
            forte = voice->lineArray()[i];
    }
    ASSERT_NE(forte, nullptr);
    forte->moveTo(GePoint2d(0.0, -12.0));
    EXPECT_LT(forte->offset(), -12.0);
    const std::vector<std::unique_ptr<RecordingRenderer>> pages = song.pages("ReLyricRows-marks");
    ASSERT_FALSE(pages.empty());
    const std::vector<SyllableBox> syllables = syllableBoxes(*pages[0]);
    ASSERT_FALSE(syllables.empty());
    const RecordingRenderer::Call* mark = nullptr;
    for (const RecordingRenderer::Call* call : pages[0]->callsNamed("markRect")) {
        if (call->element == forte)
            mark = call;
    }
    ASSERT_NE(mark, nullptr);
    const GeBox2d box = markBox(*mark);
    // The words of the f's system: those of the first.
    for (const SyllableBox& syllable : syllables) {
        if (std::abs(syllable.box.a.y - syllables[0].box.a.y) > 5.0)
            continue;
        EXPECT_LT(box.b.y, syllable.box.a.y) << syllable.text.toNarrow(BcString::utf8CodePage);
    }
    // And no dynamic meets a word anywhere.
    for (const auto& page : pages) {
        for (const RecordingRenderer::Call* call : page->callsNamed("markRect")) {
            if (!call->element || !call->element->isKindOf(MnDynamic::staticClass()))
                continue;
            for (const SyllableBox& syllable : syllableBoxes(*page))
                EXPECT_FALSE(overlaps(markBox(*call), syllable.box, 0.0))
                    << syllable.text.toNarrow(BcString::utf8CodePage);
        }
    }
}

TEST(ReLyricRows, wordsUnderNotesInTheStaffKeepTheirPlaceAndKeepOneHeightInAPartlyVisibleSystem)
{
    LoneScore fixture(1, 4);
    for (int m = 0; m < 4; ++m) {
        for (int beat = 0; beat < 4; ++beat)
            fixture.note(m, beat * Q, 2 + beat % 3, 4);  // E4 .. G4, stems up, inside the staff
    }
    // A low note with a long tail of ledger lines in the last measure only.
    fixture.note(3, 3 * Q, 3, 3);
    MnLyric* lyric = fixture.staff()->addLyric(0, 0);
    lyric->setText(BcString("one two three four five six sev - en eight nine ten e - lev - en twelve low"));

    // The baselines the syllables are drawn on.
    auto baselines = [&](double centreX, double width) {
        RecordingRenderer recorder;
        renderFrame(recorder, fixture.document, centreX, -10.0, width);
        std::vector<double> found;
        for (const RecordingRenderer::Call* text : recorder.callsNamed("drawText")) {
            for (int k = 0; k < lyric->syllableCount(); ++k) {
                if (text->text == lyric->syllable(k)) {
                    found.push_back(text->args[1]);
                    break;
                }
            }
        }
        return found;
    };
    const std::vector<double> whole = baselines(100.0, 400.0);
    ASSERT_EQ(whole.size(), size_t(lyric->syllableCount()));
    for (double top : whole)
        EXPECT_DOUBLE_EQ(top, whole[0]) << "one height along the system";

    // Without the low note the row stands where the lyric's offset puts it.
    fixture.measure(3)->setNote(0, 3 * Q, 4, 4, MnAccidentalNone, Q, false);
    const std::vector<double> plain = baselines(100.0, 400.0);
    ASSERT_FALSE(plain.empty());
    EXPECT_LT(whole[0], plain[0]) << "the low note took the whole row down";
    fixture.measure(3)->setNote(0, 3 * Q, 3, 3, MnAccidentalNone, Q, false);

    // Seen from its start only, the low note out of view, the row stands
    // as it does seen whole.
    const std::vector<double> part = baselines(10.0, 40.0);
    ASSERT_FALSE(part.empty());
    EXPECT_DOUBLE_EQ(part[0], whole[0]);
}

TEST(ReLyricRows, aMarkAndTheHairpinStartingWithItStandOnOneLine)
{
    Song song;
    MnStaff* voice = song.score->staff(0);
    MnDynamic* mark = nullptr;
    for (int i = 0; i < voice->lineArray().count(); ++i) {
        MnLine* line = voice->lineArray()[i];
        if (line->isKindOf(MnDynamic::staticClass()) && MnDynamic::isLevel(line->kind()) && line->start() == 0)
            mark = static_cast<MnDynamic*>(line);
    }
    ASSERT_NE(mark, nullptr);
    MnDynamic* hairpin = mark->hairpin();
    ASSERT_NE(hairpin, nullptr);
    ASSERT_EQ(hairpin->offset(), mark->offset());

    const std::vector<std::unique_ptr<RecordingRenderer>> pages = song.pages("ReLyricRows-pair");
    ASSERT_FALSE(pages.empty());
    const RecordingRenderer::Call* markCall = nullptr;
    const RecordingRenderer::Call* wedgeStart = nullptr;
    for (const RecordingRenderer::Call* call : pages[0]->callsNamed("markRect")) {
        if (call->element == mark)
            markCall = call;
        else if (call->element == hairpin && !wedgeStart)
            wedgeStart = call;
    }
    ASSERT_NE(markCall, nullptr);
    ASSERT_NE(wedgeStart, nullptr);
    const GeBox2d letters = markBox(*markCall);
    const GeBox2d wedge = markBox(*wedgeStart);
    // The wedge's point sits at the middle of its box: on the letters' line,
    // within their height, neither pushed off the other.
    const double point = (wedge.a.y + wedge.b.y) / 2;
    EXPECT_GT(point, letters.a.y);
    EXPECT_LT(point, letters.b.y);
}

// Marks dragged under the words stand below them, and above the staff
// below: a "f" and a long diminuendo, just under the words and as low as a
// drag takes them, never reach the next staff's top line, however far the
// words go down for the low notes over them.
TEST(ReLyricRows, marksUnderTheWordsStayAboveTheStaffBelow)
{
    struct Case
    {
        const char* name;
        double dragTo;
    } cases[] = {{"just under the words", -12.0}, {"as low as a drag goes", -40.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        MnStaff* voice = song.score->staff(0);
        MnLine* forte = nullptr;
        MnLine* diminuendo = nullptr;
        for (int i = 0; i < voice->lineArray().count(); ++i) {
            MnLine* line = voice->lineArray()[i];
            if (line->kind() == MnDynamicF)
                forte = line;
            else if (line->kind() == MnDynamicDiminuendoHairpin)
                diminuendo = line;
        }
        ASSERT_NE(forte, nullptr);
        ASSERT_NE(diminuendo, nullptr);
        // From the high notes of measure 5 over the low ones after them to
        // the song's end.
        ASSERT_TRUE(diminuendo->setStart(4 * W, true));
        diminuendo->setLength(4 * W);
        for (MnLine* line : {forte, diminuendo}) {
            line->moveTo(GePoint2d(0.0, c.dragTo));
            ASSERT_LT(line->offset(), -12.0) << "under the words";
        }
        // The song as a file, to open in the editor.
        EXPECT_TRUE(song.document.OnSaveDocument(
            BcString((testOutputDir() + "/marks-under-the-words" + std::to_string(int(-c.dragTo)) + ".qrv").c_str())));

        const std::vector<std::unique_ptr<RecordingRenderer>> pages =
            song.pages("ReLyricRows-marks-under-the-words" + std::to_string(int(-c.dragTo)));
        int boxes = 0;
        for (size_t page = 0; page < pages.size(); ++page) {
            // The top lines of the voice and piano staves over x.
            auto topLine = [&](const GeBox2d& mark, const MnStaff* staff, bool above) {
                double found = above ? 1e9 : -1e9;
                for (const RecordingRenderer::Call* call : pages[page]->callsNamed("markRect")) {
                    if (!call->element || !call->element->isKindOf(MnMeasure::staticClass()) ||
                        static_cast<MnMeasure*>(call->element)->staff() != staff)
                        continue;
                    const GeBox2d measure = markBox(*call);
                    if (measure.b.x <= mark.a.x || measure.a.x >= mark.b.x)
                        continue;
                    if (above && measure.b.y > mark.b.y)
                        found = std::min(found, measure.b.y);
                    else if (!above && measure.b.y < mark.b.y)
                        found = std::max(found, measure.b.y);
                }
                return found;
            };
            for (const RecordingRenderer::Call* call : pages[page]->callsNamed("markRect")) {
                if (call->element != forte && call->element != diminuendo)
                    continue;
                ++boxes;
                const GeBox2d box = markBox(*call);
                const double voiceTop = topLine(box, song.score->staff(0), true);
                // The piano's top line under the voice staff of the mark's
                // system.
                double pianoTop = -1e9;
                for (const RecordingRenderer::Call* other : pages[page]->callsNamed("markRect")) {
                    if (!other->element || !other->element->isKindOf(MnMeasure::staticClass()) ||
                        static_cast<MnMeasure*>(other->element)->staff() != song.score->staff(1))
                        continue;
                    const GeBox2d measure = markBox(*other);
                    if (measure.b.x > box.a.x && measure.a.x < box.b.x && measure.b.y < voiceTop)
                        pianoTop = std::max(pianoTop, measure.b.y);
                }
                ASSERT_GT(pianoTop, -1e9) << "page " << page + 1;
                EXPECT_GT(box.a.y, pianoTop) << "page " << page + 1 << ", "
                                             << (call->element == forte ? "the f" : "the diminuendo") << " reaches "
                                             << box.a.y << ", the staff below's top line is at " << pianoTop;
            }
        }
        EXPECT_GE(boxes, 3) << "the f and both ends of the diminuendo";
    }
}

// Words dragged over the staff stand over its high notes and the marks over
// it, as words under it stand under its low notes and marks. The page
// leaves the rows over a staff where their offset puts them, clear of the
// notes of the line's first chord only, so later high notes and a hairpin
// over the staff run into them: not yet mended, and the MusicXML import
// shows words placed over the staff under it for that reason.
TEST(ReLyricRows, DISABLED_wordsOverTheStaffStandOverItsHighNotes)
{
    Song song;
    song.transposeUpAFifth();
    ASSERT_TRUE(song.words->moveTo(GePoint2d(0.0, 4.0)));
    ASSERT_FALSE(song.words->singsUnderStaff());
    expectNoSyllableMeetsInk(song, "ReLyricRows-song-words-over-the-staff");
}
