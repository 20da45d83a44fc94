#include "common/DocumentSheets.h"
#include "common/EdFakeContext.h"
#include "commands/EdNoteInputCommands.h"
#include "commands/EdSelectCommands.h"
#include "commands/EdTransposeCommands.h"
#include "editing/EdCommand.h"
#include "editing/EdUndoRedo.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTicks.h"
#include "tests/render/ExportedPages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// An edit may change what the words under a staff need below it (their
// depth, the rows of its verses, the tablature under them) without changing
// any column's layout: the syllables keep their widths. The pages that the
// pagination takes over from before such an edit, its undo and its redo
// must still be those of a fresh layout.

namespace {

constexpr int keptPagesMeasures = 18;

// The second verse: syllables as wide as each other, a descender on every
// eighth, and on the one at the index besides (none for -1).
std::string evenVerse(int descenderAt)
{
    std::string text;
    for (int i = 0; i < 4 * keptPagesMeasures + 8; ++i)
        text += i == descenderAt ? "p " : i % 8 == 7 ? "g " : "a ";
    return text;
}

// The piano key of the F below middle C, low enough for the words of two
// verses to reach the tablature.
constexpr int lowKey = 44;

// A voice of quarter notes over a bass staff of whole notes, one measure
// per system, a page ending at each measure that pageEnds names; the first
// beat of the second measure is a rest.
class EdKeptPagesFixture : public ::testing::Test
{
protected:
    void addVoiceOverBass(int measures, bool (*pageEnds)(int))
    {
        ASSERT_TRUE(document.OnNewDocument());
        MnScore* score = addTrebleOverBass(document, measures)->score();
        MnStaff* voice = score->staff(0);
        for (int m = 0; m < measures; ++m) {
            for (int q = 0; q < 4; ++q)
                voice->measure(m)->setNote(0, q * MnTicksQuarter, (4 + q) % 7, 3 + (4 + q) / 7, MnAccidentalNone,
                                           MnTicksQuarter, false);
            score->staff(1)->measure(m)->setNote(0, 0, 0, 3, MnAccidentalNone, MnTicksPerWhole, false);
            voice->measure(m)->setSystemBreak(pageEnds(m) ? MnSystemBreakPage : MnSystemBreakSystem);
        }
        ASSERT_TRUE(voice->measure(1)->setRest(0, 0, MnTicksQuarter));
    }

    // The piece as set up is where the undo starts, and the editor's.
    void startEditing()
    {
        document.clearUndo();
        ASSERT_TRUE(document.pushUndoSnapshot());
        context.activate(&document);
    }

    MnSheetMusic& sheet() { return *firstSheetOf(document); }
    MnStaff* voice() { return sheet().score()->staff(0); }

    EdFakeContext context;
    QuorvaneDocument document;
};

// The voice over a tablature, its pages holding one system and three in
// turn. Under the voice two verses: the first, wide, on every chord; the
// second of syllables as wide as each other, with a descender on the last
// chord of every other measure. Both have syllables to spare, so that they
// end on the last chord whatever chords come before.
class EdKeptPagesTest : public EdKeptPagesFixture
{
protected:
    void SetUp() override
    {
        addVoiceOverBass(keptPagesMeasures, [](int m) { return m % 4 == 0 || m % 4 == 3; });
        if (HasFatalFailure())
            return;
        voice()->setTablature(new MnTablature(voice()));
        std::string wide;
        for (int i = 0; i < 4 * keptPagesMeasures + 8; ++i)
            wide += "Laa ";
        voice()->addLyric(0, 0)->setText(BcString(wide.c_str()));
        MnLyric* second = voice()->addLyric(0, 0);
        second->setText(BcString(evenVerse(-1).c_str()));
        second->setPassThrough(2);
        startEditing();
    }
};

} // namespace

TEST_F(EdKeptPagesTest, keptPagesEqualAFreshLayoutAfterAnEditThatChangesNoColumn)
{
    struct Row
    {
        const char* name;
        // Makes the edit as the editor makes it; false when it could not.
        std::function<bool()> edit;
    };
    const Row rows[] = {
        {"the verses start a chord later, every syllable moving on by one chord, as a drag of them sets it",
         [&] {
             EdCommand command;
             for (int l = 0; l < voice()->lyricArray().count(); ++l)
                 if (!voice()->lyricArray()[l]->setStart(MnTicksQuarter))
                     return false;
             command.markModified();
             return true;
         }},
        {"a syllable of a later page gains a descender, as the lyric's dialog sets it",
         [&] {
             EdCommand command;
             // The second chord of the eleventh measure.
             voice()->lyricArray()[1]->setText(BcString(evenVerse(4 * 10 + 1).c_str()));
             command.markModified();
             return true;
         }},
        {"the tablature loses two strings, as its dialog sets it",
         [&] {
             EdCommand command;
             voice()->tablature()->setStringCount(4);
             command.markModified();
             return true;
         }},
        {"the words grow, as the lyric's dialog sets their size",
         [&] {
             EdCommand command;
             if (!voice()->lyricArray()[1]->setSize(12.0))
                 return false;
             command.markModified();
             return true;
         }},
    };
    {
        MnCache scope;
        ASSERT_GE(sheet().pageCount(), 8);
        ASSERT_GT(sheet().tablatureDrop(0, 0), 0.0) << "two verses reach the tablature";
        ASSERT_EQ(sheet().systemsOnPage(0), 1);
        ASSERT_EQ(sheet().systemsOnPage(1), 3);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<double> before = sheetPages(sheet());
        const int steps = document.undoIndex();
        ASSERT_TRUE(row.edit());
        ASSERT_EQ(document.undoIndex(), steps + 1) << "one undo step";
        const std::vector<double> edited = sheetPages(sheet());
        EXPECT_NE(edited, before) << "the edit moves a system";
        EXPECT_EQ(edited, freshSheetPages(sheet()));

        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_EQ(sheetPages(sheet()), before);
        EXPECT_EQ(sheetPages(sheet()), freshSheetPages(sheet()));

        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_EQ(sheetPages(sheet()), edited);
        EXPECT_EQ(sheetPages(sheet()), freshSheetPages(sheet()));

        // The next row edits the piece as it was.
        ASSERT_TRUE(EdUndoRedo::undo());
    }
}

namespace {

// A voice sung a phrase at a time, one lyric line per two measures, one
// measure per system and a page break after every third: the pagination
// asks each system which lines it sings, through the staff's index of the
// measures they sing in. The first phrase has a syllable more than its
// measures' chords, with a descender, that a note in the rest on the first
// beat of the second measure takes back into the phrase's own measures.
class EdKeptPhrasePagesTest : public EdKeptPagesFixture
{
protected:
    static constexpr int measures = 16;

    void SetUp() override
    {
        addVoiceOverBass(measures, [](int m) { return m % 3 == 2; });
        if (HasFatalFailure())
            return;
        for (int m = 0; m < measures; m += 2) {
            MnLyric* phrase = voice()->addLyric(voice()->measureStartTime(m), 0);
            ASSERT_TRUE(phrase);
            phrase->setText(BcString(m == 0 ? "Laa laa laa laa laa laa laa gp" : "Laa laa laa laa laa laa laa laa"));
        }
        startEditing();
    }
};

} // namespace

TEST_F(EdKeptPhrasePagesTest, keptPagesEqualAFreshLayoutWhenANoteMovesAPhrasesEnd)
{
    const std::vector<double> before = sheetPages(sheet());
    EXPECT_EQ(before, freshSheetPages(sheet()));
    {
        MnCache scope;
        ASSERT_GE(sheet().pageCount(), 5);
        ASSERT_GT(voice()->lyricArray()[0]->start() + voice()->lyricArray()[0]->duration(),
                  voice()->measureStartTime(2))
            << "the first phrase's last syllable is sung in the third measure";
    }
    ASSERT_TRUE(context.view.cursor().setAtMeasureStart(voice()->measure(1), 0));
    EdNoteInputCommands::enterNote(lowKey, false);
    const std::vector<double> edited = sheetPages(sheet());
    EXPECT_NE(edited, before) << "the descender leaves the third measure's system";
    EXPECT_EQ(edited, freshSheetPages(sheet()));

    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(sheetPages(sheet()), before);
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(sheetPages(sheet()), edited);
    EXPECT_EQ(sheetPages(sheet()), freshSheetPages(sheet()));
}

namespace {

// A voice of many measures (more than the history marks one by one) sung
// through, wide and narrow syllables in turn; the second quarter of the
// sixth measure holds the first one's note, tied from it, so that one
// syllable spans both. The bass, without a tie, is sung through too.
class EdKeptWordsTest : public EdKeptPagesFixture
{
protected:
    static constexpr int measures = 140;
    static constexpr int tiedMeasure = 5;

    void SetUp() override
    {
        addVoiceOverBass(measures, [](int m) { return m % 4 == 3; });
        if (HasFatalFailure())
            return;
        MnMeasure* measure = voice()->measure(tiedMeasure);
        const MnNote* first = measure->voiceChords(0)[0]->note(0);
        ASSERT_TRUE(measure->setNote(0, MnTicksQuarter, first->step(), first->octave(), MnAccidentalNone,
                                     MnTicksQuarter, true));
        std::string words;
        for (int i = 0; i < 4 * measures; ++i)
            words += i % 2 == 0 ? "Laaaaaaaa " : "a ";
        voice()->addLyric(0, 0)->setText(BcString(words.c_str()));
        sheet().score()->staff(1)->addLyric(0, 0)->setText(BcString(words.c_str()));
        startEditing();
    }

    MnNote* tiedNote() { return voice()->measure(tiedMeasure)->voiceChords(0)[1]->note(0); }
};

// The widths of the syllables that the chords of every staff carry, as
// the layout of the pages measured them.
std::vector<double> syllableWidths(const MnSheetMusic& sheet)
{
    std::vector<double> widths;
    MnCache scope;
    sheet.pageCount();
    for (int s = 0; s < sheet.score()->staffCount(); ++s) {
        const MnStaff* staff = sheet.score()->staff(s);
        for (int m = 0; m < staff->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
            for (int c = 0; c < chords.count(); ++c)
                widths.push_back(chords[c]->syllableWidth());
        }
    }
    return widths;
}

} // namespace

// Notes moved to other pitches leave the words on their chords, and the
// layout keeps their widths, unless a tie decides where a syllable ends:
// the tied note left behind takes a syllable of its own, and every later
// syllable moves on by one chord. Whether the edit changes so many
// measures that the history does not mark them one by one, or a few.
TEST_F(EdKeptWordsTest, wordsKeptOverPitchMovesEqualAFreshLayout)
{
    struct Row
    {
        const char* name;
        std::function<void()> select;
        // Whether the words move.
        bool moved;
    };
    const Row rows[] = {
        {"every note", [&] { EdSelectCommands::cmdSelectAll(); }, false},
        {"every note but the tied one",
         [&] {
             EdSelectCommands::cmdSelectAll();
             context.view.selection().remove(tiedNote());
         },
         true},
        {"the tied note alone",
         [&] {
             context.view.selection().clear();
             context.view.selection().add(tiedNote());
         },
         true},
        {"the notes of a measure without a tie",
         [&] {
             context.view.selection().clear();
             const MnMeasure* measure = voice()->measure(tiedMeasure + 2);
             for (int c = 0; c < measure->voiceChords(0).count(); ++c)
                 context.view.selection().add(measure->voiceChords(0)[c]->note(0));
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<double> before = syllableWidths(sheet());
        ASSERT_EQ(before, ofFreshCopy(sheet(), syllableWidths));
        const std::vector<double> pages = sheetPages(sheet());
        row.select();
        const int steps = document.undoIndex();
        EdTransposeCommands::cmdTransposeSemitoneUp();
        ASSERT_EQ(document.undoIndex(), steps + 1) << "one undo step";
        const std::vector<double> edited = syllableWidths(sheet());
        EXPECT_EQ(edited != before, row.moved);
        EXPECT_EQ(edited, ofFreshCopy(sheet(), syllableWidths));
        EXPECT_EQ(sheetPages(sheet()), freshSheetPages(sheet()));

        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_EQ(syllableWidths(sheet()), before);
        EXPECT_EQ(sheetPages(sheet()), pages);
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_EQ(syllableWidths(sheet()), edited);
        EXPECT_EQ(sheetPages(sheet()), freshSheetPages(sheet()));

        // The next row edits the piece as it was.
        ASSERT_TRUE(EdUndoRedo::undo());
        context.view.selection().clear();
    }
}
