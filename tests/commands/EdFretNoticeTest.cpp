#include "EdCommandFixture.h"

#include "commands/EdClipboardCommands.h"
#include "commands/EdCommandRows.h"
#include "commands/EdCommandTable.h"
#include "commands/EdIntervalCommands.h"
#include "commands/EdNoteInputCommands.h"
#include "commands/EdTransposeCommands.h"
#include "editing/EdCursor.h"
#include "editing/EdUndoRedo.h"
#include "model/MnOctave.h"
#include "model/MnTablature.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The guitar's neck, written an octave up: E3 open on the lowest string,
// B6 at the last fret of the highest.
constexpr int keyE3 = 31;
constexpr int keyD3 = 29;
constexpr int keyF3 = 32;
constexpr int keyB6 = 74;

// A voice's staff over a guitar's, of two 4/4 measures each: voice 0
// quarter chords of C4, voice 1 half notes of C4, which the guitar's
// tablature plays.
class EdFretNoticeTest : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        EdCommandTable::clear();
        EdCommandRows::install();
        score = addScore(makeScore(2, 2));
        staff = score->staff(1);
        staff->setTablature(new MnTablature(staff));
        restartHistory();
    }

    MnChord* chord(int m, int voice, int index) { return staff->measure(m)->voiceChords(voice)[index]; }

    void press(unsigned id) { EdCommandTable::execute(id, EdCommandTable::gather()); }

    std::vector<std::string> notices() const
    {
        std::vector<std::string> out;
        for (const BcString& text : context.notices)
            out.push_back(text.toNarrow(BcString::utf8CodePage));
        return out;
    }

    // The first note of the second measure's second chord, at the key.
    MnNote* noteAtKey(int key)
    {
        MnNote* note = chord(1, 0, 1)->note(0);
        EXPECT_NE(note->chord()->measure()->setNoteByKey(0, note->chord()->time(), key, 60480, false), nullptr);
        note = chord(1, 0, 1)->note(0);
        EXPECT_EQ(note->keyNumber(), key);
        restartHistory();
        return note;
    }

    MnScore* score = nullptr;
    MnStaff* staff = nullptr;
};

// A guitarist moves a note off the neck: the note stays in the notation with
// its new pitch, the tablature has no fret for it and the user is told where.
// A move that keeps every note on the neck says nothing. Undo and Redo give
// back the bytes before and after.
TEST_F(EdFretNoticeTest, notesMovedOffTheNeckAreToldAndStay)
{
    struct Case
    {
        const char* name;
        int from;
        unsigned command;
        int to;
        bool told;
        int capo = 0;  // off
    };
    const Case cases[] = {
        {"a semitone below the open low E", keyE3, EdTransposeCommands::semitoneDownId, keyE3 - 1, true},
        {"a step below the open low E", keyE3, EdTransposeCommands::staffPositionDownId, keyD3, true},
        {"an octave above the last fret", keyB6, EdTransposeCommands::octaveUpId, keyB6 + 12, true},
        {"a semitone past the last fret", keyB6, EdTransposeCommands::semitoneUpId, keyB6 + 1, true},
        {"a semitone below a capo at the second fret", keyF3 + 1, EdTransposeCommands::semitoneDownId, keyF3, true,
         2},
        {"a semitone up the low string", keyE3, EdTransposeCommands::semitoneUpId, keyF3, false},
        {"down to the open low E", keyF3, EdTransposeCommands::semitoneDownId, keyE3, false},
        {"down to a capo at the second fret", keyF3 + 2, EdTransposeCommands::semitoneDownId, keyF3 + 1, false, 2},
    };
    const std::string told = "Notes without a fret on the tablature: 1, the first in measure 2";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.notices.clear();
        staff->tablature()->setCapoOn(c.capo > 0);
        if (c.capo > 0)
            staff->tablature()->setCapoFret(c.capo);
        MnNote* note = noteAtKey(c.from);
        const BcArray<unsigned char> before = bytes();
        select({note});
        press(c.command);
        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(chord(1, 0, 1)->noteCount(), 1) << "the note stays";
        EXPECT_EQ(chord(1, 0, 1)->note(0)->keyNumber(), c.to);
        EXPECT_EQ(notices(), c.told ? std::vector<std::string>{told} : std::vector<std::string>{});
        const BcArray<unsigned char> after = bytes();
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_TRUE(sameBytes(bytes(), before));
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_TRUE(sameBytes(bytes(), after));
        ASSERT_TRUE(EdUndoRedo::undo());
    }
}

// Every note of the staff a semitone down, with the open low E among them:
// the one note that leaves the neck is told once, whether the notes are
// selected in the measures' order, backwards, or with a measure met twice.
TEST_F(EdFretNoticeTest, aSelectionInAnyOrderCountsEachNoteLeavingTheNeckOnce)
{
    enum Order
    {
        measuresOrder,
        backwards,
        measureMetTwice,
    };
    struct Case
    {
        const char* name;
        Order order;
    };
    const Case cases[] = {
        {"in the measures' order", measuresOrder}, {"backwards", backwards}, {"a measure met twice", measureMetTwice}};
    noteAtKey(keyE3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.notices.clear();
        // Undo reads the notes anew: they are found again for each case.
        MnNote* low = chord(1, 0, 1)->note(0);
        std::vector<MnElement*> notes;
        for (int m = 0; m < 2; ++m) {
            for (int voice = 0; voice < 2; ++voice) {
                const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(voice);
                for (int i = 0; i < chords.count(); ++i) {
                    for (int n = 0; n < chords[i]->noteCount(); ++n)
                        notes.push_back(chords[i]->note(n));
                }
            }
        }
        if (c.order == backwards)
            std::reverse(notes.begin(), notes.end());
        if (c.order == measureMetTwice) {
            notes.erase(std::find(notes.begin(), notes.end(), low));
            notes.insert(notes.begin(), low);
        }
        selection().clear();
        for (MnElement* note : notes)
            selection().add(note);
        press(EdTransposeCommands::semitoneDownId);
        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(low->keyNumber(), keyE3 - 1);
        EXPECT_EQ(notices(), std::vector<std::string>{"Notes without a fret on the tablature: 1, the first in measure 2"});
        ASSERT_TRUE(EdUndoRedo::undo());
        restartHistory();
    }
}

// Under an octave line the notes sound away from where they are written: a
// note written well inside the neck that sounds at its last fret is told
// when it moves past it.
TEST_F(EdFretNoticeTest, aNoteUnderAnOctaveLineIsWatchedByItsSound)
{
    MnOctave* line = new MnOctave(staff);
    ASSERT_TRUE(line->setShift(1));
    ASSERT_TRUE(staff->insertLine(line, 0));
    line->setLength(2 * MnTicksPerWhole);
    MnNote* note = noteAtKey(keyB6);
    EXPECT_EQ(note->octave(), 5) << "written an octave below its sound";
    select({note});
    press(EdTransposeCommands::semitoneUpId);
    EXPECT_EQ(chord(1, 0, 1)->note(0)->keyNumber(), keyB6 + 1);
    EXPECT_EQ(notices(), std::vector<std::string>{"Notes without a fret on the tablature: 1, the first in measure 2"});
}

// The Transpose dialog over the whole staff counts every note it took off
// the neck, and names the first measure that holds one.
TEST_F(EdFretNoticeTest, aTranspositionOfTheStaffCountsTheNotesItTookOffTheNeck)
{
    noteAtKey(keyE3);
    ASSERT_NE(staff->measure(0)->setNoteByKey(0, 0, keyF3, 60480, false), nullptr);
    restartHistory();
    select({staff});
    context.confirmDialogs = true;
    context.transposeAnswer = EdContext::TransposeChoice();
    context.transposeAnswer.mode = 2;  // by semitones
    context.transposeAnswer.semitones = -2;
    context.transposeAnswer.direction = 1;
    context.transposeAnswer.changeKeySignatures = true;
    press(EdTransposeCommands::keyIntervalId);
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(staff->measure(0)->voiceChords(0)[0]->note(0)->keyNumber(), keyF3 - 2);
    EXPECT_EQ(chord(1, 0, 1)->note(0)->keyNumber(), keyE3 - 2);
    EXPECT_EQ(notices(), std::vector<std::string>{"Notes without a fret on the tablature: 2, the first in measure 1"});
}

// A note played or added where no string reaches it, or where the other
// notes of its chord hold the only strings that do, is written and told.
TEST_F(EdFretNoticeTest, aNoteWrittenWithoutAFretIsTold)
{
    using C = EdNoteInputCommands;
    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtChord(chord(0, 0, 0), 0, false));
    C::enterNote(keyD3, false);
    EXPECT_EQ(chord(0, 0, 0)->note(0)->keyNumber(), keyD3);
    EXPECT_EQ(notices(), std::vector<std::string>{"Notes without a fret on the tablature: 1, the first in measure 1"});

    context.notices.clear();
    C::enterNote(keyE3, false);
    EXPECT_TRUE(notices().empty()) << "the open low E";
    // F3 lies on the lowest string alone, which E3 holds: one of the two
    // goes without a fret.
    C::enterNote(keyF3, true);
    EXPECT_EQ(chord(0, 0, 1)->noteCount(), 2);
    EXPECT_EQ(notices(), std::vector<std::string>{"Notes without a fret on the tablature: 1, the first in measure 1"});

    // A second a step below the open low E.
    context.notices.clear();
    MnNote* low = noteAtKey(keyE3);
    select({low});
    press(EdIntervalCommands::firstBelowId);
    ASSERT_EQ(chord(1, 0, 1)->noteCount(), 2);
    EXPECT_EQ(notices(), std::vector<std::string>{"Notes without a fret on the tablature: 1, the first in measure 2"});
}

// Music copied from the voice and pasted on the guitar: a note below the
// neck is pasted and told; the notes the neck reaches are not.
TEST_F(EdFretNoticeTest, musicPastedBelowTheNeckIsTold)
{
    MnStaff* voice = score->staff(0);
    MnMeasure* sung = voice->measure(0);
    ASSERT_NE(sung->setNoteByKey(0, 0, keyE3 - 12, 60480, false), nullptr);
    ASSERT_NE(sung->setNoteByKey(0, 60480, keyE3 + 12, 60480, false), nullptr);
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    EdCursor& cursor = context.view.cursor();
    for (int from : {1, 0}) {
        SCOPED_TRACE(from == 0 ? "below the neck" : "on the neck");
        context.notices.clear();
        select({sung->voiceChords(0)[from]->note(0)});
        EdClipboardCommands::cmdCopy();
        ASSERT_TRUE(cursor.setAtStaffStart(staff, 0));
        cursor.setPosition(staff->measureStartTime(1), 0, false);
        EdClipboardCommands::cmdPaste();
        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(chord(1, 0, 0)->note(0)->keyNumber(), sung->voiceChords(0)[from]->note(0)->keyNumber());
        EXPECT_EQ(notices(), from == 0 ? std::vector<std::string>{"Notes without a fret on the tablature: 1, the "
                                                                  "first in measure 2"}
                                       : std::vector<std::string>{});
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_TRUE(sameBytes(bytes(), before));
        restartHistory();
    }
}

}
