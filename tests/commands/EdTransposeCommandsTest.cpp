#include "EdCommandFixture.h"

#include "commands/EdCommandRows.h"
#include "commands/EdCommandTable.h"
#include "commands/EdIntervalCommands.h"
#include "commands/EdSelectCommands.h"
#include "commands/EdTransposeCommands.h"
#include "editing/EdElementPath.h"
#include "editing/EdNotePath.h"
#include "editing/EdUndoRedo.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnMeasureSpelling.h"
#include "model/MnStaffChange.h"
#include "model/VoiceBuilder.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using T = EdTransposeCommands;

// A written pitch: step (0 C .. 6 B), octave and accidental (3 none).
struct Pitch
{
    int step, octave, accidental;
};

bool operator==(const Pitch& a, const Pitch& b)
{
    return a.step == b.step && a.octave == b.octave && a.accidental == b.accidental;
}

std::ostream& operator<<(std::ostream& out, const Pitch& p)
{
    return out << "step " << p.step << " octave " << p.octave << " accidental " << p.accidental;
}

Pitch pitchOf(const MnNote* note)
{
    return Pitch{note->step(), note->octave(), note->accidental()};
}

// One staff of two 4/4 measures: voice 0 quarter chords of C4, voice 1
// half notes of C4.
class EdTransposeCommandsTest : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        EdCommandTable::clear();
        EdCommandRows::install();
        score = addScore(makeScore(1, 2));
        staff = score->staff(0);
    }

    MnChord* chord(int m, int voice, int index) { return staff->measure(m)->voiceChords(voice)[index]; }

    // The score made the only one and the history restarted on it.
    void useScore(MnScore* made)
    {
        if (score)
            document.removeWork(score), delete score;
        score = addScore(made);
        staff = score->staff(0);
    }

    // The first chord's note, set to the pitch, and the history restarted.
    MnNote* noteAt(const Pitch& p)
    {
        MnNote* note = chord(0, 0, 0)->note(0);
        EXPECT_TRUE(note->setOctave(p.octave));
        EXPECT_TRUE(note->setStep(p.step));
        EXPECT_TRUE(note->setAccidental(p.accidental));
        restartHistory();
        return note;
    }

    void press(unsigned id) { EdCommandTable::execute(id, EdCommandTable::gather()); }

    // Each selected element as the paths name it: its note path, and where
    // none does, its place in its owner's list.
    std::vector<std::string> selectionPaths()
    {
        std::vector<std::string> out;
        EdNotePath::Finder finder(document.works());
        for (int i = 0; i < selection().count(); ++i) {
            const EdNotePath path(selection().element(i), document.works());
            const EdElementPath place = EdElementPath::of(selection().element(i), document.works(), finder);
            out.push_back(std::to_string(path.scoreIndex) + " " + std::to_string(path.staffIndex) + " " +
                          std::to_string(path.measureIndex) + " " + std::to_string(path.voice) + " " +
                          std::to_string(path.chordIndex) + " " + std::to_string(path.noteStep) + " " +
                          std::to_string(path.noteOctave) + " slot " + std::to_string(place.slot) + " " +
                          std::to_string(place.index));
        }
        return out;
    }

    // Runs the pitch command on the selection; its undo and its redo must
    // give back the selection and the bytes the step started from and
    // those it ended with. Then takes it back.
    void expectUndoAndRedoGiveBackTheSelection(unsigned id)
    {
        const std::vector<std::string> before = selectionPaths();
        const BcArray<unsigned char> bytesBefore = bytes();
        press(id);
        ASSERT_EQ(steps(), 1);
        const std::vector<std::string> after = selectionPaths();
        EXPECT_NE(after, before) << "the notes' paths name their pitches";
        const BcArray<unsigned char> bytesAfter = bytes();

        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_EQ(selectionPaths(), before);
        EXPECT_TRUE(sameBytes(bytes(), bytesBefore));
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_EQ(selectionPaths(), after);
        EXPECT_TRUE(sameBytes(bytes(), bytesAfter));
        ASSERT_TRUE(EdUndoRedo::undo());
        restartHistory();
    }

    // Writes the pitch on the chord's first note, which must then sound the
    // key.
    void writePitch(int measure, int voice, int index, const Pitch& p, int key, const char* name)
    {
        SCOPED_TRACE(name);
        MnNote* note = chord(measure, voice, index)->note(0);
        ASSERT_TRUE(note->setStep(p.step));
        ASSERT_TRUE(note->setOctave(p.octave));
        ASSERT_TRUE(note->setAccidental(p.accidental));
        ASSERT_EQ(note->keyNumber(), key);
    }

    // Moves the notes that selectNotes selects up a major second, to D major
    // in the dialog's first mode and by the interval in its second, and
    // checks the score with expect after the transposition, its Undo and its
    // Redo (moved: the notes stand transposed); then takes it back.
    void transposeToDInBothModes(bool keys, const std::function<void()>& selectNotes,
                                 const std::function<void(bool)>& expect)
    {
        const int work = document.works().indexOf(score);
        auto check = [&](const char* stage, bool moved) {
            SCOPED_TRACE(stage);
            // Undo and Redo make the score anew.
            score = static_cast<MnScore*>(document.works()[work]);
            staff = score->staff(0);
            expect(moved);
        };
        for (int mode : {0, 1}) {
            SCOPED_TRACE(mode == 0 ? "to D major" : "up a major second");
            selectNotes();
            answer(mode, mode == 0 ? 7 + 2 : 3, 0, keys);
            press(33015);
            ASSERT_EQ(steps(), 1);
            check("transposed", true);
            ASSERT_TRUE(EdUndoRedo::undo());
            check("undone", false);
            ASSERT_TRUE(EdUndoRedo::redo());
            check("redone", true);
            ASSERT_TRUE(EdUndoRedo::undo());
            score = static_cast<MnScore*>(document.works()[work]);
            staff = score->staff(0);
            restartHistory();
        }
    }

    // Confirms the dialog with the choice.
    void answer(int mode, int entry, int direction, bool keys = true, bool doubles = true)
    {
        context.confirmDialogs = true;
        context.transposeAnswer = EdContext::TransposeChoice();
        context.transposeAnswer.mode = mode;
        context.transposeAnswer.keyEntry = mode == 0 ? entry : 0;
        context.transposeAnswer.intervalEntry = mode == 1 ? entry : 0;
        context.transposeAnswer.semitones = mode == 2 ? entry : 1;
        context.transposeAnswer.direction = direction;
        context.transposeAnswer.changeKeySignatures = keys;
        context.transposeAnswer.useDoubleAccidentals = doubles;
    }

    // A tune on two measures of the staff whose ties join notes that no
    // other note of their pitch sounds near:
    // E4 F4 G4 C5 | C5~ A4 A4~ B4 over D4 B3 | B3~ D4.
    static void writeTiedTune(MnStaff* on)
    {
        const int quarter = 60480;
        const int steps[2][4] = {{2, 3, 4, 0}, {0, 5, 5, 6}};
        const int octaves[2][4] = {{4, 4, 4, 5}, {5, 4, 4, 4}};
        const int lowSteps[2][2] = {{1, 6}, {6, 1}};
        const int lowOctaves[2][2] = {{4, 3}, {3, 4}};
        for (int m = 0; m < 2; ++m) {
            for (int c = 0; c < 4; ++c)
                ASSERT_NE(putNote(on->measure(m), 0, c * quarter, quarter, steps[m][c], octaves[m][c]), nullptr);
            for (int c = 0; c < 2; ++c)
                ASSERT_NE(putNote(on->measure(m), 1, 2 * c * quarter, 2 * quarter, lowSteps[m][c], lowOctaves[m][c]),
                          nullptr);
        }
        on->measure(1)->voiceChords(0)[0]->note(0)->setTied(true);
        on->measure(1)->voiceChords(0)[2]->note(0)->setTied(true);
        on->measure(1)->voiceChords(1)[0]->note(0)->setTied(true);
    }

    MnScore* score = nullptr;
    MnStaff* staff = nullptr;
};

}

TEST_F(EdTransposeCommandsTest, intervalsAddANoteToTheChordWithinThePiano)
{
    struct Case
    {
        const char* name;
        Pitch from;
        int interval;
        bool made;
        Pitch to;
    };
    const Case cases[] = {
        {"third above C4: no written accidental", {0, 4, 3}, 3, true, {2, 4, 3}},
        {"octave above F#4 keeps the sharp", {3, 4, 1}, 8, true, {3, 5, 1}},
        {"second below C4", {0, 4, 3}, -2, true, {6, 3, 3}},
        {"ninth above B6 reaches C8", {6, 6, 3}, 9, true, {0, 8, 3}},
        {"ninth above C7 would be D8", {0, 7, 3}, 9, false, {}},
        {"octave below A0", {5, 0, 3}, -8, false, {}},
        {"fifth below C1 would be F0", {0, 1, 3}, -5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MnNote* note = noteAt(c.from);
        select({note});
        EdIntervalCommands::addIntervalNote(c.interval);
        MnChord* target = chord(0, 0, 0);
        ASSERT_EQ(target->noteCount(), c.made ? 2 : 1);
        EXPECT_EQ(steps(), c.made ? 1 : 0);
        ASSERT_EQ(selection().count(), 1) << "the new note is not selected";
        if (!c.made)
            continue;
        MnNote* made = target->note(0) == note ? target->note(1) : target->note(0);
        EXPECT_EQ(pitchOf(made), c.to);
        target->removeChild(made);
    }
}

TEST_F(EdTransposeCommandsTest, anIntervalAlreadyInTheChordRecordsNoStep)
{
    MnChord* target = chord(0, 0, 0);
    target->addNote(2, 4, 3, false);
    restartHistory();
    select({target->note(0)});
    press(32902);
    EXPECT_EQ(target->noteCount(), 2);
    EXPECT_EQ(steps(), 0) << "the third was there: undo would show nothing";
    EXPECT_FALSE(document.IsModified());

    // Only a rest or a measure: every one of the sixteen shows the hint.
    chord(0, 0, 1)->clearNotes();
    std::vector<unsigned> ids;
    for (unsigned id = 32901; id <= 32908; ++id)
        ids.push_back(id);
    for (unsigned id = 32917; id <= 32924; ++id)
        ids.push_back(id);
    for (unsigned id : ids) {
        select({id % 2 ? static_cast<MnElement*>(chord(0, 0, 1)) : staff->measure(0)});
        press(id);
    }
    EXPECT_EQ(context.hints, std::vector<unsigned>(16, 32908));
    EXPECT_EQ(steps(), 0);
}

TEST_F(EdTransposeCommandsTest, pitchCommandsStopAtTheEndsOfThePiano)
{
    struct Case
    {
        const char* name;
        unsigned id;
        Pitch from;
        Pitch to;
    };
    const Case cases[] = {
        {"staff position up from Bb4", 33002, {6, 4, -1}, {0, 5, 3}},
        {"staff position up on C8", 33002, {0, 8, 3}, {0, 8, 3}},
        {"staff position down from C4", 33005, {0, 4, 1}, {6, 3, 3}},
        {"staff position down on A0", 33005, {5, 0, 3}, {5, 0, 3}},
        {"semitone up on C8", 33008, {0, 8, 3}, {0, 8, 3}},
        {"semitone down from C4", 33004, {0, 4, 3}, {6, 3, 3}},
        {"octave up on D7 stops at C8", 33013, {1, 7, 3}, {0, 8, 3}},
        {"octave up on C7 by the octave", 33013, {0, 7, 3}, {0, 8, 3}},
        {"octave down on G1 stops at A0", 33014, {4, 1, 3}, {5, 0, 3}},
        {"octave down on A1 by the octave", 33014, {5, 1, 3}, {5, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MnNote* note = noteAt(c.from);
        select({note});
        press(c.id);
        EXPECT_EQ(pitchOf(note), c.to);
        EXPECT_EQ(steps(), c.from == c.to ? 0 : 1);
    }
}

TEST_F(EdTransposeCommandsTest, staffPositionMovesRestsOnlyWithoutNotes)
{
    MnChord* rest = chord(0, 0, 1);
    rest->clearNotes();
    ASSERT_TRUE(rest->setRestPosition(4));
    restartHistory();
    select({rest});
    press(33002);
    EXPECT_EQ(rest->restPosition(), 6);
    press(33002);
    EXPECT_EQ(rest->restPosition(), 6) << "8 is past the top";
    EXPECT_EQ(steps(), 1);

    MnNote* note = chord(0, 0, 0)->note(0);
    select({rest, note});
    press(33005);
    EXPECT_EQ(rest->restPosition(), 6);
    EXPECT_EQ(pitchOf(note), (Pitch{6, 3, 3}));
}

TEST_F(EdTransposeCommandsTest, pitchesMoveByLetterAndAlteration)
{
    struct Case
    {
        const char* name;
        Pitch from;  // the accidental field holds the alteration
        int semitones, steps;
        bool doubles;
        Pitch to;
    };
    const Case cases[] = {
        {"major second up", {0, 4, 0}, 2, 1, true, {1, 4, 0}},
        {"major seventh up", {0, 4, 0}, 11, 6, true, {6, 4, 0}},
        {"minor second down across the octave", {0, 4, 0}, -1, -1, true, {6, 3, 0}},
        {"augmented unison on F#: F double sharp", {3, 4, 1}, 1, 0, true, {3, 4, 2}},
        {"without double sharps: G", {3, 4, 1}, 1, 0, false, {4, 4, 0}},
        {"without double flats: Gbb is F", {4, 4, -1}, -1, 0, false, {3, 4, 0}},
        {"minor third down from C5", {0, 5, 0}, -3, -2, true, {5, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int octave = c.from.octave, step = c.from.step, alteration = c.from.accidental;
        ASSERT_TRUE(T::transposePitch(octave, step, alteration, c.semitones, c.steps, c.doubles));
        EXPECT_EQ((Pitch{step, octave, alteration}), c.to);
    }
}

TEST_F(EdTransposeCommandsTest, collectedNotesComeSortedByTime)
{
    // Voice 0's note at 0 is collected before voice 1's: at equal times the
    // later one comes first.
    MnMeasure* measure = staff->measure(0);
    select({measure});
    T::NoteList list;
    T::collectTransposedNotes(measure, score, list);
    T::collectTransposedNotes(chord(0, 0, 0)->note(0), score, list);
    const BcArray<MnNote*>& notes = list.notes();
    ASSERT_EQ(notes.count(), 6);
    EXPECT_EQ(notes[0], chord(0, 1, 0)->note(0));
    EXPECT_EQ(notes[1], chord(0, 0, 0)->note(0));
    for (int i = 1; i < notes.count(); ++i)
        EXPECT_LE(T::staffTimeOf(notes[i - 1]), T::staffTimeOf(notes[i]));
}

// Each row transposes the staff (its first note set to a pitch, the other
// notes C4) by the dialog's answer; the note is checked by its letter,
// octave and the key it sounds.
TEST_F(EdTransposeCommandsTest, transposeKeyIntervalMovesNotesAndKeys)
{
    struct Case
    {
        const char* name;
        int mode, entry, direction;
        int startKey;
        Pitch first;
        int step, octave, soundingKey;
        int key;
        int steps;
    };
    const Case cases[] = {
        {"C to D major upward", 0, 7 + 2, 0, 0, {0, 4, 3}, 1, 4, 41, 2, 1},
        {"C to A major the nearer way: down", 0, 7 + 3, 2, 0, {0, 4, 3}, 5, 3, 36, 3, 1},
        {"C to B major upward: a major seventh", 0, 7 + 5, 0, 0, {0, 4, 3}, 6, 4, 50, 5, 1},
        {"C to B major the nearer way: a second down", 0, 7 + 5, 2, 0, {0, 4, 3}, 6, 3, 38, 5, 1},
        {"B to Cb major: the same tonic", 0, 0, 0, 5, {0, 4, 3}, 0, 4, 40, 5, 0},
        {"a major third down", 1, 7, 1, 0, {2, 4, 3}, 0, 4, 39, -4, 1},
        {"12 semitones: an octave, the key kept", 2, 12, 0, 0, {0, 4, 3}, 0, 5, 51, 0, 1},
        {"-14 semitones: an octave and a second down", 2, -14, 0, 0, {0, 5, 3}, 6, 3, 37, -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(staff->setKey(c.startKey));
        MnNote* note = noteAt(c.first);
        select({staff});
        answer(c.mode, c.entry, c.direction);
        press(33015);
        EXPECT_EQ(note->step(), c.step);
        EXPECT_EQ(note->octave(), c.octave);
        EXPECT_EQ(note->keyNumber(), c.soundingKey);
        EXPECT_EQ(staff->key(), c.key);
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(selection().count(), 1) << "the selection stays";
    }
}

TEST_F(EdTransposeCommandsTest, aStaffTransposesUpToItsFirstChange)
{
    const int second = staff->measure(1)->startTime();
    ASSERT_TRUE(staff->insertStaffChange(second));
    MnStaffChange* change = staff->change(0);
    select({staff});
    answer(0, 7 + 2, 0);
    press(33015);
    EXPECT_EQ(chord(0, 0, 3)->note(0)->keyNumber(), 41);
    EXPECT_EQ(chord(1, 0, 0)->note(0)->keyNumber(), 39) << "after the change";
    EXPECT_EQ(staff->key(), 2);
    EXPECT_EQ(change->key(), 0);

    select({change});
    press(33015);
    EXPECT_EQ(chord(1, 0, 0)->note(0)->keyNumber(), 41);
    EXPECT_EQ(change->key(), 2);
    EXPECT_EQ(steps(), 2);
}

TEST_F(EdTransposeCommandsTest, aNoteThatWouldLeaveThePianoStays)
{
    MnNote* high = noteAt({6, 7, 3});  // B7
    MnNote* low = chord(0, 0, 1)->note(0);
    select({high, low});
    answer(1, 3, 0);  // a major second up
    press(33015);
    EXPECT_EQ(pitchOf(high), (Pitch{6, 7, 3}));
    EXPECT_EQ(low->keyNumber(), 41);
    EXPECT_EQ(staff->key(), 2);
    EXPECT_EQ(steps(), 1);
}

// A note at the edge of the piano cannot move, but the key signature over it
// does: it keeps sounding where it did, written with the accidental it needs.
TEST_F(EdTransposeCommandsTest, aNoteThatCannotMoveKeepsItsPitchUnderTheNewKey)
{
    struct Case
    {
        const char* name;
        int entry, direction;
        Pitch edge;
        int edgeKey;
        Pitch written;
        int key;
        int shift;
    };
    const Case cases[] = {
        {"C8 up to D major", 7 + 2, 0, {0, 8, 3}, 87, {0, 8, 0}, 2, 2},
        {"A0 down to E flat major", 7 - 3, 1, {5, 0, 3}, 0, {5, 0, 0}, -3, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(staff->setKey(0));
        MnNote* edge = noteAt(c.edge);
        ASSERT_EQ(edge->keyNumber(), c.edgeKey);
        MnNote* other = chord(0, 0, 1)->note(0);
        const int otherKey = other->keyNumber();
        select({staff});
        answer(0, c.entry, c.direction);
        press(33015);
        EXPECT_EQ(staff->key(), c.key);
        EXPECT_EQ(edge->keyNumber(), c.edgeKey);
        EXPECT_EQ(pitchOf(edge), c.written);
        EXPECT_EQ(other->keyNumber(), otherKey + c.shift) << "the other notes move as before";
    }
}

TEST_F(EdTransposeCommandsTest, nothingSelectedTransposesEveryNoteOnlyWhenConfirmed)
{
    const int notes = 2 * (4 + 2);
    select({});
    press(33015);
    EXPECT_TRUE(selection().isEmpty()) << "cancelled";
    EXPECT_EQ(chord(0, 0, 0)->note(0)->keyNumber(), 39);
    EXPECT_EQ(steps(), 0);

    answer(0, 7 + 2, 0);
    press(33015);
    EXPECT_EQ(selection().count(), notes);
    EXPECT_EQ(selection().countOfClass(MnNote::staticClass()), notes);
    EXPECT_EQ(chord(1, 1, 1)->note(0)->keyNumber(), 41);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(context.hints.empty());

    // A document without a score has nothing to select.
    ASSERT_TRUE(document.removeWork(score));
    delete score;
    restartHistory();
    select({});
    press(33015);
    EXPECT_TRUE(context.hints.empty()) << "the command is greyed without a score";
    EdTransposeCommands::cmdTransposeKeyInterval();
    EXPECT_EQ(context.hints, std::vector<unsigned>{33015});
    EXPECT_EQ(steps(), 0);
}

// An undo and a redo of each pitch command give back the selection the step
// started from and the one it ended with, element for element and in
// order, when the selection goes back and forth between works, staves and
// levels and holds an element that no note path names (a dynamic).
TEST_F(EdTransposeCommandsTest, undoAndRedoGiveBackAWholeSelectionInItsOrder)
{
    const int secondWork = document.works().count();
    addScore(makeScore(2, 3, 2));
    ASSERT_TRUE(document.works()[secondWork]->isKindOf(MnScore::staticClass()));
    static_cast<MnScore*>(document.works()[secondWork])->staff(1)->addLine<MnDynamic>(0);
    restartHistory();
    const int firstWork = document.works().indexOf(score);
    // The same elements, picked again from the works that undo and redo
    // make anew.
    auto pick = [&] {
        MnScore* first = static_cast<MnScore*>(document.works()[firstWork]);
        MnScore* second = static_cast<MnScore*>(document.works()[secondWork]);
        MnStaff* firstStaff = first->staff(0);
        std::vector<MnElement*> picked;
        for (int m = second->staff(0)->measureCount() - 1; m >= 0; --m) {
            for (int s = second->staffCount() - 1; s >= 0; --s) {
                const BcArray<MnChord*>& chords = second->staff(s)->measure(m)->voiceChords(0);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        picked.push_back(chords[c]->note(n));
                }
            }
            if (m < firstStaff->measureCount())
                picked.push_back(firstStaff->measure(m)->voiceChords(1)[0]);
            if (m == 1)
                picked.push_back(second->staff(1)->lineArray()[0]);
        }
        picked.push_back(second->staff(1)->measure(1));
        picked.push_back(firstStaff);
        picked.push_back(firstStaff->measure(1)->voiceChords(0)[2]->note(0));
        return picked;
    };
    const struct
    {
        const char* name;
        unsigned id;
    } commands[] = {
        {"semitone up", T::semitoneUpId},         {"semitone down", T::semitoneDownId},
        {"staff position up", T::staffPositionUpId}, {"staff position down", T::staffPositionDownId},
        {"octave up", T::octaveUpId},             {"octave down", T::octaveDownId},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const std::vector<MnElement*> picked = pick();
        selection().clear();
        for (MnElement* element : picked)
            selection().add(element);
        ASSERT_EQ(selectionPaths().size(), picked.size());
        expectUndoAndRedoGiveBackTheSelection(command.id);
    }
}

// A chord of a letter with its altered form keeps its two pitches through
// every interval of the dialog and a move to each of five keys, up and down:
// each note moves by the interval, spelled as the interval spells it alone,
// whichever of the two is selected first.
TEST_F(EdTransposeCommandsTest, aLetterWithItsAlteredFormStaysTwoPitches)
{
    struct Chord
    {
        const char* name;
        Pitch first, second;  // selected in this order
    };
    const Chord chords[] = {
        {"C with C sharp", {0, 4, MnAccidentalNone}, {0, 4, MnAccidentalSharp}},
        {"C sharp with C", {0, 4, MnAccidentalSharp}, {0, 4, MnAccidentalNone}},
        {"F with F sharp", {3, 4, MnAccidentalNone}, {3, 4, MnAccidentalSharp}},
        {"B with B sharp (C)", {6, 4, MnAccidentalNone}, {6, 4, MnAccidentalSharp}},
    };
    struct Move
    {
        std::string name;
        int mode, entry, direction;
        int number, semitones;
    };
    std::vector<Move> moves;
    for (int entry = 0; entry <= 24; ++entry) {
        int number = 0;
        int semitones = 0;
        ASSERT_TRUE(T::intervalOfEntry(entry, number, semitones));
        moves.push_back({"interval " + std::to_string(entry) + " up", 1, entry, 0, number, semitones});
        moves.push_back({"interval " + std::to_string(entry) + " down", 1, entry, 1, -number, -semitones});
    }
    for (int key : {2, -3, 4, -4, 6}) {
        // From C major, the staff's key.
        const int up = T::tonicPitchClass(key);
        const int letters = T::tonicLetter(key);
        moves.push_back({"to key " + std::to_string(key) + " up", 0, key + 7, 0, letters + 1, up});
        moves.push_back({"to key " + std::to_string(key) + " down", 0, key + 7, 1, letters - 7 - 1, up - 12});
    }

    for (const Chord& c : chords) {
        for (const Move& move : moves) {
            SCOPED_TRACE(std::string(c.name) + ", " + move.name);
            ASSERT_TRUE(document.OnNewDocument());
            score = addScore(makeScore(1, 1));
            staff = score->staff(0);
            MnChord* held = chord(0, 0, 0);
            held->clearNotes();
            MnNote* first = held->addNote(c.first.step, c.first.octave, c.first.accidental, false);
            MnNote* second = held->addNote(c.second.step, c.second.octave, c.second.accidental, false);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            MnNote* notes[2] = {first, second};
            int keys[2] = {first->keyNumber(), second->keyNumber()};
            ASSERT_NE(keys[0], keys[1]) << "the chord is written with two pitches";
            Pitch expected[2];
            for (int i = 0; i < 2; ++i) {
                int octave = notes[i]->octave();
                int step = notes[i]->step();
                int alteration = notes[i]->effectiveAccidental();
                const int steps = move.number > 0 ? move.number - 1 : move.number + 1;
                ASSERT_TRUE(T::transposePitch(octave, step, alteration, move.semitones, steps, true));
                expected[i] = Pitch{step, octave, alteration};
            }
            restartHistory();
            select({first, second});
            answer(move.mode, move.entry, move.direction);
            press(33015);

            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i == 0 ? "the note selected first" : "the other note");
                EXPECT_EQ(notes[i]->keyNumber(), keys[i] + move.semitones);
                EXPECT_EQ((Pitch{notes[i]->step(), notes[i]->octave(), notes[i]->effectiveAccidental()}),
                          expected[i]);
            }
            EXPECT_EQ(held->noteCount(), 2);
        }
    }
}

// Only a chord is transposed, but the key signature over the whole staff
// moves with it: every note left alone keeps sounding as it did, written with
// the accidental the new key needs where the measure does not already carry
// it, through Undo and Redo.
TEST_F(EdTransposeCommandsTest, notesLeftAloneKeepSoundingUnderTheMovedKey)
{
    MnChord* held = chord(0, 0, 0);
    held->clearNotes();
    ASSERT_NE(held->addNote(0, 4, MnAccidentalNone, false), nullptr);   // C4
    ASSERT_NE(held->addNote(0, 4, MnAccidentalSharp, false), nullptr);  // C sharp 4
    struct Kept
    {
        const char* name;
        int measure, voice, index;
        Pitch written;
        int key;    // sounding, before and after
        int shown;  // the accidental written after the transposition
    };
    const int none = MnAccidentalNone;
    const int natural = MnAccidentalNatural;
    const Kept kept[] = {
        {"C4 of the other voice, beside the chord", 0, 1, 0, {0, 4, none}, 39, natural},
        {"C4 after it", 0, 0, 1, {0, 4, none}, 39, none},
        {"F4", 0, 0, 2, {3, 4, none}, 44, natural},
        {"F sharp 4 written so", 0, 0, 3, {3, 4, MnAccidentalSharp}, 45, MnAccidentalSharp},
        {"F4 in the next measure", 1, 0, 0, {3, 4, none}, 44, natural},
        {"G4, the same in both keys", 1, 0, 1, {4, 4, none}, 46, none},
        {"F4 after it", 1, 0, 2, {3, 4, none}, 44, none},
        {"C4 of the other voice", 1, 1, 0, {0, 4, none}, 39, natural},
        {"C4 after it", 1, 1, 1, {0, 4, none}, 39, none},
    };
    for (const Kept& k : kept)
        ASSERT_NO_FATAL_FAILURE(writePitch(k.measure, k.voice, k.index, k.written, k.key, k.name));
    restartHistory();

    auto expectKept = [&](bool moved) {
        EXPECT_EQ(staff->key(), moved ? 2 : 0);
        MnChord* moving = chord(0, 0, 0);
        ASSERT_EQ(moving->noteCount(), 2);
        EXPECT_EQ(moving->note(0)->keyNumber(), moved ? 41 : 39);
        EXPECT_EQ(moving->note(1)->keyNumber(), moved ? 42 : 40);
        for (const Kept& k : kept) {
            SCOPED_TRACE(k.name);
            const MnNote* note = chord(k.measure, k.voice, k.index)->note(0);
            EXPECT_EQ(note->keyNumber(), k.key);
            EXPECT_EQ(pitchOf(note), (Pitch{k.written.step, k.written.octave, moved ? k.shown : k.written.accidental}));
        }
    };
    transposeToDInBothModes(
        true, [&] { select({chord(0, 0, 0)->note(0), chord(0, 0, 0)->note(1)}); }, expectKept);
}

// With the key signatures left as they are, the sharp written on a moved
// note carries onto the later notes of its letter in the measure and onto
// those beside it in the other voice; each note left alone keeps sounding as
// it did, and a moved note beside one that now needs its natural keeps its
// sharp.
TEST_F(EdTransposeCommandsTest, notesLeftAloneInTheMeasureKeepSoundingUnderAnAccidentalOfAMovedNote)
{
    const int none = MnAccidentalNone;
    const int natural = MnAccidentalNatural;
    const int sharp = MnAccidentalSharp;
    struct Written
    {
        const char* name;
        int measure, voice, index;
        Pitch before;
        bool selected;
        int keyBefore, keyAfter;
        Pitch after;
    };
    const Written written[] = {
        {"E4 moved to F sharp 4", 0, 0, 0, {2, 4, none}, true, 43, 45, {3, 4, sharp}},
        {"G4 between", 0, 0, 1, {4, 4, none}, false, 46, 46, {4, 4, none}},
        {"E4 moved beside an F4 left alone", 0, 0, 2, {2, 4, none}, true, 43, 45, {3, 4, sharp}},
        {"F4 after it", 0, 0, 3, {3, 4, none}, false, 44, 44, {3, 4, natural}},
        {"F4 of the other voice at the moved sharp", 0, 1, 0, {3, 4, none}, false, 44, 44, {3, 4, natural}},
        {"F4 of the other voice beside the second", 0, 1, 1, {3, 4, none}, false, 44, 44, {3, 4, natural}},
        {"F4 in the next measure", 1, 0, 0, {3, 4, none}, false, 44, 44, {3, 4, none}},
    };
    for (const Written& w : written)
        ASSERT_NO_FATAL_FAILURE(writePitch(w.measure, w.voice, w.index, w.before, w.keyBefore, w.name));
    restartHistory();

    auto expectWritten = [&](bool moved) {
        EXPECT_EQ(staff->key(), 0);
        for (const Written& w : written) {
            SCOPED_TRACE(w.name);
            const MnNote* note = chord(w.measure, w.voice, w.index)->note(0);
            EXPECT_EQ(note->keyNumber(), moved ? w.keyAfter : w.keyBefore);
            EXPECT_EQ(pitchOf(note), moved ? w.after : w.before);
        }
    };
    auto selectMoving = [&] {
        selection().clear();
        for (const Written& w : written) {
            if (w.selected)
                selection().add(chord(w.measure, w.voice, w.index)->note(0));
        }
    };
    transposeToDInBothModes(false, selectMoving, expectWritten);
}

// Select all takes each measure's notes whole and in the measure's order, so
// that a semitone spells a measure in one walk where that writes the same:
// the score then holds what the same notes write moved one at a time (the
// measures' notes taken in turns, each measure's in its order), and Undo
// gives the score back. Each staff has a measure the walk takes (two voices
// apart, signs carried, a grace chord, a sign the key gives anyway) and one
// it declines (a letter with its altered form in a chord).
TEST_F(EdTransposeCommandsTest, aMeasureTakenWholeWritesWhatItsNotesWriteOneByOne)
{
    ASSERT_NE(score->insertStaff(-1), nullptr);
    for (int s = 0; s < 2; ++s) {
        MnStaff* staffHere = score->staff(s);
        staffHere->setKey(s == 0 ? -2 : 3);
        for (int m = 0; m < 2; ++m) {
            MnMeasure* measure = staffHere->measure(m);
            VoiceBuilder high(measure, 0);
            high.grace(MnTicksEighth)->addNote(1, 5, MnAccidentalSharp, false);
            MnChord* first = high.chord(MnTicksQuarter);
            first->addNote(0, 5, MnAccidentalNone, false);
            first->addNote(2, 5, MnAccidentalFlat, false);
            first->addNote(4, 5, MnAccidentalNone, false);
            if (m == 1)
                first->addNote(0, 5, MnAccidentalSharp, false);
            high.note(MnTicksEighth, 3, 5, MnAccidentalSharp);
            high.note(MnTicksEighth, 3, 5);
            high.note(MnTicksQuarter, 6, 4, s == 0 ? MnAccidentalFlat : MnAccidentalNatural);
            high.note(MnTicksQuarter, 2, 5);
            VoiceBuilder low(measure, 1);
            low.note(MnTicksHalf, 4, 3);
            MnChord* second = low.chord(MnTicksHalf);
            second->addNote(4, 3, MnAccidentalSharp, false);
            second->addNote(6, 3, MnAccidentalNone, false);
        }
        MnMeasureSpelling spelling;
        EXPECT_TRUE(spelling.plan(staffHere->measure(0), 1));
        EXPECT_FALSE(spelling.plan(staffHere->measure(1), 1));
    }
    restartHistory();
    const BcArray<unsigned char> original = bytes();
    // The notes of every measure, taken in turns.
    std::vector<MnElement*> inTurns;
    {
        std::vector<std::vector<MnNote*>> byMeasure;
        for (int s = 0; s < 2; ++s) {
            for (int m = 0; m < 2; ++m) {
                byMeasure.emplace_back();
                for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                    const BcArray<MnChord*>& chords = score->staff(s)->measure(m)->voiceChords(voice);
                    for (int c = 0; c < chords.count(); ++c)
                        for (int n = 0; n < chords[c]->noteCount(); ++n)
                            byMeasure.back().push_back(chords[c]->note(n));
                }
            }
        }
        size_t longest = 0;
        for (const std::vector<MnNote*>& notes : byMeasure)
            longest = std::max(longest, notes.size());
        for (size_t i = 0; i < longest; ++i) {
            for (const std::vector<MnNote*>& notes : byMeasure) {
                if (i < notes.size())
                    inTurns.push_back(notes[i]);
            }
        }
    }
    for (unsigned id : {T::semitoneUpId, T::semitoneDownId}) {
        SCOPED_TRACE(id == T::semitoneUpId ? "up" : "down");
        EdSelectCommands::cmdSelectAll();
        press(id);
        ASSERT_EQ(steps(), 1);
        const BcArray<unsigned char> whole = bytes();
        EXPECT_FALSE(sameBytes(whole, original));
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_TRUE(sameBytes(bytes(), original));
        restartHistory();
        selection().clear();
        for (MnElement* note : inTurns)
            selection().add(note);
        press(id);
        EXPECT_TRUE(sameBytes(bytes(), whole));
        ASSERT_TRUE(EdUndoRedo::undo());
        restartHistory();
    }
}

// Select all takes every measure whole, and a semitone spells each in one
// walk, which names its notes' paths itself, from the path of the measure's
// first note and each note's voice and chord: an undo and a redo give back
// the selection the step started from and the one it ended with, element for
// element, where a measure's first note lies in the lower voice after a
// rest, with chords, and with a dynamic on each staff among the notes.
TEST_F(EdTransposeCommandsTest, undoAndRedoGiveBackTheSelectionOfMeasuresSpelledInOneWalk)
{
    ASSERT_NE(score->insertStaff(-1), nullptr);
    for (int s = 0; s < 2; ++s) {
        MnStaff* staffHere = score->staff(s);
        for (int m = 0; m < 2; ++m) {
            MnMeasure* measure = staffHere->measure(m);
            VoiceBuilder high(measure, 0);
            VoiceBuilder low(measure, 1);
            if (s == 1) {
                high.chord(MnTicksPerWhole);
            } else {
                MnChord* first = high.chord(MnTicksHalf);
                first->addNote(0, 5, MnAccidentalNone, false);
                first->addNote(2, 5, MnAccidentalFlat, false);
                first->addNote(4, 5, MnAccidentalNone, false);
                high.note(MnTicksQuarter, 3, 5, MnAccidentalSharp);
                high.note(MnTicksQuarter, 3, 5);
            }
            low.note(MnTicksHalf, 4, 3);
            MnChord* second = low.chord(MnTicksHalf);
            second->addNote(4, 3, MnAccidentalSharp, false);
            second->addNote(6, 3, MnAccidentalNone, false);
            MnMeasureSpelling spelling;
            EXPECT_TRUE(spelling.plan(measure, 1));
        }
        staffHere->addLine<MnDynamic>(0);
    }
    restartHistory();
    for (unsigned id : {T::semitoneUpId, T::semitoneDownId}) {
        SCOPED_TRACE(id == T::semitoneUpId ? "up" : "down");
        EdSelectCommands::cmdSelectAll();
        expectUndoAndRedoGiveBackTheSelection(id);
    }
}

// The six pitch moves (staff position, semitone and octave up and down)
// take notes (and the staff-position moves rests): with
// measures selected each tells the user so with its own hint, which points
// to Transpose key/interval, and changes nothing; with a note among the
// selection, or a rest for the staff-position moves, none is shown.
TEST_F(EdTransposeCommandsTest, pitchMovesOfMeasuresSayTheyTakeNotes)
{
    const unsigned pitchMoves[] = {33002, 33005, 33008, 33004, 33013, 33014};
    const BcArray<unsigned char> before = bytes();
    for (unsigned id : pitchMoves) {
        select({staff->measure(0), staff->measure(1)});
        press(id);
    }
    EXPECT_EQ(context.hints, std::vector<unsigned>(std::begin(pitchMoves), std::end(pitchMoves)));
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(sameBytes(bytes(), before));

    context.hints.clear();
    MnChord* rest = staff->measure(1)->voiceChords(0)[3];
    rest->clearNotes();
    restartHistory();
    for (unsigned id : pitchMoves) {
        select({staff->measure(0), staff->measure(0)->voiceChords(0)[0]->note(0)});
        press(id);
    }
    for (unsigned id : {33002u, 33005u}) {
        select({staff->measure(0), rest});
        press(id);
    }
    EXPECT_TRUE(context.hints.empty());
    EXPECT_EQ(steps(), 8);
}

// A pitch command that moves one note of a tied pair ends the tie, which
// would otherwise join two pitches: drawn as a slur-like arc between them
// and holding one key on over both. Where both notes move alike the tie
// holds. The note left tied may lie in the measure before or after the
// moved one; Undo and Redo give back the bytes and the selection.
TEST_F(EdTransposeCommandsTest, movingOneNoteOfATiedPairEndsTheTie)
{
    auto voiceOf = [this](int voice) { return voiceKeysText(staff, voice); };
    auto tie = [this](int m, int voice, int c) { tieEveryNote(chord(m, voice, c)); };
    auto note = [this](int m, int voice, int c, int n = 0) { return chord(m, voice, c)->note(n); };
    auto measureNotes = [this](int m) {
        selection().clear();
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
            for (int c = 0; c < staff->measure(m)->voiceChords(voice).count(); ++c)
                for (int n = 0; n < chord(m, voice, c)->noteCount(); ++n)
                    selection().add(chord(m, voice, c)->note(n));
    };
    auto writeTune = [this] { writeTiedTune(staff); };
    struct Row
    {
        const char* name;
        int notesPerChord;  // 0: the tune
        std::function<void()> prepare;  // ties and selection
        unsigned command;
        int voice;
        const char* after;
    };
    const Row rows[] = {
        {"staff position up on the second of two tied notes", 0, [&] { select({note(1, 0, 2)}); },
         T::staffPositionUpId, 0, "43 44 46 51 | 51~ 48 50 50"},
        {"semitone up on the first of two tied notes", 0, [&] { select({note(1, 0, 1)}); }, T::semitoneUpId, 0,
         "43 44 46 51 | 51~ 49 48 50"},
        {"octave down on a note tied over the bar line", 0, [&] { select({note(0, 0, 3)}); }, T::octaveDownId, 0,
         "43 44 46 39 | 51 48 48~ 50"},
        {"octave up on a note tied from the measure before", 0, [&] { select({note(1, 0, 0)}); }, T::octaveUpId, 0,
         "43 44 46 51 | 63 48 48~ 50"},
        {"both notes of a tie moved alike", 0, [&] { select({note(1, 0, 1), note(1, 0, 2)}); }, T::semitoneUpId, 0,
         "43 44 46 51 | 51~ 49 49~ 50"},
        {"a selection that ends inside a tie", 0, [&] { select({note(0, 0, 2), note(0, 0, 3)}); }, T::semitoneDownId,
         0, "43 44 45 50 | 51 48 48~ 50"},
        {"one note of a tied chord", 2, [&] { tie(0, 0, 1), select({note(0, 0, 0, 1)}); }, T::staffPositionUpId, 0,
         "39+44 39~+43 39+43 39+43 | 39+43 39+43 39+43 39+43"},
        {"the second voice", 0, [&] { select({note(0, 1, 1)}); }, T::staffPositionDownId, 1, "41 36 | 38 41"},
        {"a measure taken whole, tied into the next", 0, [&] { measureNotes(0); }, T::semitoneUpId, 0,
         "44 45 47 52 | 51 48 48~ 50"},
        {"a measure taken whole, tied from the one before", 0, [&] { measureNotes(1); }, T::octaveUpId, 0,
         "43 44 46 51 | 63 60 60~ 62"},
        {"every note", 0, [&] { EdSelectCommands::cmdSelectAll(); }, T::semitoneUpId, 0,
         "44 45 47 52 | 52~ 49 49~ 51"},
        {"part of a tie by an interval", 0,
         [&] {
             select({note(0, 0, 3)});
             answer(1, 3, 0);
         },
         T::keyIntervalId, 0, "43 44 46 53 | 51 48 48~ 50"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        useScore(makeScore(1, 2, std::max(row.notesPerChord, 1)));
        if (row.notesPerChord == 0)
            writeTune();
        row.prepare();
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        const std::vector<std::string> selectedBefore = selectionPaths();
        press(row.command);
        EXPECT_EQ(voiceOf(row.voice), row.after);
        ASSERT_EQ(steps(), 1);
        const BcArray<unsigned char> after = bytes();
        const std::vector<std::string> selectedAfter = selectionPaths();
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
        EXPECT_EQ(selectionPaths(), selectedBefore) << "Undo";
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_TRUE(sameBytes(bytes(), after)) << "Redo";
        EXPECT_EQ(selectionPaths(), selectedAfter) << "Redo";
        // Undo and Redo make the score anew.
        score = static_cast<MnScore*>(document.works()[document.works().count() - 1]);
        staff = score->staff(0);
    }
}

// A selection of several staves takes their measures column by column, a
// measure's neighbours on its staff far from it: the ties over the bar lines
// hold where both notes moved, on every staff alike, and end where the
// selection stops inside them, whether the measures are spelled in one walk
// (semitones) or note by note (staff positions).
TEST_F(EdTransposeCommandsTest, tiesOverBarLinesSettleAlikeOnEveryStaffOfASelection)
{
    const int staves = 3;
    // The first measure of every staff, then the second of the first
    // staves, column by column.
    auto selectMeasures = [this](int wholeStaves) {
        selection().clear();
        for (int m = 0; m < 2; ++m) {
            for (int s = 0; s < (m == 0 ? score->staffCount() : wholeStaves); ++s) {
                const MnMeasure* measure = score->staff(s)->measure(m);
                for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                    for (int c = 0; c < chords.count(); ++c)
                        for (int n = 0; n < chords[c]->noteCount(); ++n)
                            selection().add(chords[c]->note(n));
                }
            }
        }
    };
    struct Moved
    {
        unsigned command;
        // The two voices of a staff moved whole, and of one whose second
        // measure stayed.
        const char* whole[2];
        const char* first[2];
    };
    const Moved moves[] = {
        {T::semitoneUpId, {"44 45 47 52 | 52~ 49 49~ 51", "42 39 | 39~ 42"},
         {"44 45 47 52 | 51 48 48~ 50", "42 39 | 38 41"}},
        {T::staffPositionUpId, {"44 46 48 53 | 53~ 50 50~ 51", "43 39 | 39~ 43"},
         {"44 46 48 53 | 51 48 48~ 50", "43 39 | 38 41"}},
    };
    struct Row
    {
        const char* name;
        int wholeStaves;  // every staff: Select all
    };
    const Row rows[] = {
        {"every note", staves},
        {"the first measures", 0},
        {"the first staff whole, the first measures of the others", 1},
        {"the first staves whole, the first measure of the last", staves - 1},
    };
    for (const Moved& move : moves) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(move.command);
            useScore(makeScore(staves, 2));
            for (int s = 0; s < staves; ++s)
                writeTiedTune(score->staff(s));
            if (row.wholeStaves == staves)
                EdSelectCommands::cmdSelectAll();
            else
                selectMeasures(row.wholeStaves);
            restartHistory();
            press(move.command);
            for (int s = 0; s < staves; ++s) {
                SCOPED_TRACE(s);
                const char* const* expected = s < row.wholeStaves ? move.whole : move.first;
                EXPECT_EQ(voiceKeysText(score->staff(s), 0), expected[0]);
                EXPECT_EQ(voiceKeysText(score->staff(s), 1), expected[1]);
            }
        }
    }
}

// The music before a run of endings goes on into each of them: a note
// moved before the endings ends the ties into the first note of every
// ending, the later ones too, which follow it only in time played.
TEST_F(EdTransposeCommandsTest, aNoteMovedBeforeEndingsEndsItsTieIntoEachEnding)
{
    const int quarter = 60480;
    useScore(makeScore(1, 3));
    // D4 E4 F4 C4 | 1. C4~ G4 G4 rest | 2. C4~ C4 C4 C4
    for (int c = 0; c < 3; ++c)
        ASSERT_NE(putNote(staff->measure(0), 0, c * quarter, quarter, c + 1, 4), nullptr);
    for (int c = 1; c < 3; ++c)
        ASSERT_NE(putNote(staff->measure(1), 0, c * quarter, quarter, 4, 4), nullptr);
    ASSERT_TRUE(staff->measure(1)->setRest(0, 3 * quarter, quarter));
    ASSERT_TRUE(staff->measure(1)->setVoltaMask(1));
    ASSERT_TRUE(staff->measure(2)->setVoltaMask(2));
    chord(1, 0, 0)->note(0)->setTied(true);
    chord(2, 0, 0)->note(0)->setTied(true);
    restartHistory();
    const BcArray<unsigned char> before = bytes();

    select({chord(0, 0, 3)->note(0)});
    press(T::semitoneUpId);
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(chord(0, 0, 3)->note(0)->keyNumber(), 40);
    EXPECT_FALSE(chord(1, 0, 0)->note(0)->isTied()) << "the first ending";
    EXPECT_FALSE(chord(2, 0, 0)->note(0)->isTied()) << "the second ending";
    const BcArray<unsigned char> after = bytes();
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_TRUE(sameBytes(bytes(), after)) << "Redo";
}

// A tie over a change of key joins one pitch written under two key
// signatures. Moved alike by a semitone, its notes would be spelled with a
// sharp under the one and a flat under the other: the tied note takes the
// spelling of the note it is held on from and keeps its tie, and the notes
// after it in its measure keep sounding as they did.
TEST_F(EdTransposeCommandsTest, aTieOverAChangeOfKeyHoldsWhenBothNotesMove)
{
    const int quarter = 60480;
    struct Row
    {
        const char* name;
        bool everyNote;
    };
    for (const Row& row : {Row{"both notes of the tie", false}, Row{"every note", true}}) {
        SCOPED_TRACE(row.name);
        useScore(makeScore(1, 2));
        // C major: D4 E4 F4 B4 | F major: B4 natural~ A4 G4 F4, over rests.
        ASSERT_TRUE(staff->insertStaffChange(staff->measure(1)->startTime()));
        staff->change(0)->setKey(-1);
        const int letters[2][4] = {{1, 2, 3, 6}, {6, 5, 4, 3}};
        for (int m = 0; m < 2; ++m) {
            fillVoice(staff->measure(m), 1, 0, 4 * quarter);
            for (int c = 0; c < 4; ++c)
                ASSERT_NE(putNote(staff->measure(m), 0, c * quarter, quarter, letters[m][c], 4), nullptr);
        }
        ASSERT_TRUE(chord(1, 0, 0)->note(0)->setAccidental(MnAccidentalNatural));
        chord(1, 0, 0)->note(0)->setTied(true);
        ASSERT_EQ(chord(1, 0, 0)->note(0)->keyNumber(), 50);
        restartHistory();
        const BcArray<unsigned char> before = bytes();

        if (row.everyNote)
            EdSelectCommands::cmdSelectAll();
        else
            select({chord(0, 0, 3)->note(0), chord(1, 0, 0)->note(0)});
        press(T::semitoneDownId);
        ASSERT_EQ(steps(), 1);
        const MnNote* held = chord(0, 0, 3)->note(0);
        const MnNote* tied = chord(1, 0, 0)->note(0);
        EXPECT_EQ(held->keyNumber(), 49);
        EXPECT_EQ(tied->keyNumber(), 49);
        EXPECT_EQ(tied->step(), held->step());
        EXPECT_TRUE(tied->isTied());
        const int after[3] = {row.everyNote ? 47 : 48, row.everyNote ? 45 : 46, row.everyNote ? 43 : 44};
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ(chord(1, 0, c)->note(0)->keyNumber(), after[c - 1]) << "chord " << c;
        const BcArray<unsigned char> moved = bytes();
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_TRUE(sameBytes(bytes(), moved)) << "Redo";
        score = static_cast<MnScore*>(document.works()[document.works().count() - 1]);
        staff = score->staff(0);
    }
}

// Select all and a semitone move every note of the score, also where the
// other voice holds the same note at the same time.
TEST_F(EdTransposeCommandsTest, aSemitoneOfEverythingMovesEveryNote)
{
    std::vector<int> keys;
    auto keysOfScore = [&] {
        std::vector<int> out;
        for (int m = 0; m < staff->measureCount(); ++m)
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c)
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        out.push_back(chords[c]->note(n)->keyNumber());
            }
        return out;
    };
    const std::vector<int> before = keysOfScore();
    ASSERT_FALSE(before.empty());
    for (unsigned id : {T::semitoneUpId, T::semitoneDownId}) {
        SCOPED_TRACE(id == T::semitoneUpId ? "up" : "down");
        EdSelectCommands::cmdSelectAll();
        press(id);
        ASSERT_EQ(steps(), 1);
        std::vector<int> expected = before;
        for (int& key : expected)
            key += id == T::semitoneUpId ? 1 : -1;
        EXPECT_EQ(keysOfScore(), expected);
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_EQ(keysOfScore(), before);
        restartHistory();
    }
}

// A semitone on one note moves that note and no other, also where a sign
// the other voice takes at the note's own moment reaches back to it.
TEST_F(EdTransposeCommandsTest, aSemitoneOnOneNoteMovesItAlone)
{
    std::vector<MnNote*> order;
    MnMeasure* measure = staff->measure(0);
    for (int voice = 0; voice < 2; ++voice)
        for (int c = 0; c < measure->voiceChords(voice).count(); ++c)
            order.push_back(measure->voiceChords(voice)[c]->note(0));
    std::vector<int> keys(order.size(), 39);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        select({order[i]});
        press(T::semitoneUpId);
        keys[i] = 40;
        std::vector<int> now;
        for (const MnNote* note : order)
            now.push_back(note->keyNumber());
        EXPECT_EQ(now, keys);
    }
}
