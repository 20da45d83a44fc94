#include "EdCommandFixture.h"
#include "EdInputObserver.h"

#include "commands/EdClipboardCommands.h"
#include "commands/EdCommandRows.h"
#include "commands/EdCommandTable.h"
#include "commands/EdNoteInputCommands.h"
#include "foundation/BcStringResources.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTuplet.h"
#include "CommandStates.h"
#include "playback/MpTestScores.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using C = EdNoteInputCommands;

// A score of one staff of two 4/4 measures (voice 0: quarter chords of
// C4, voice 1: half notes), with the application's observer following the
// selection.
class EdNoteInputCommandsTest : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        EdCommandTable::clear();
        EdCommandRows::install();
        selection().addObserver(&observer);
        useScore(makeScore(1, 2));
    }

    void useScore(MnScore* made)
    {
        if (score)
            document.removeWork(score), delete score;
        score = addScore(made);
        staff = score->staff(0);
    }

    MnMeasure* measure(int index) { return staff->measure(index); }
    MnChord* chord(int m, int voice, int index) { return measure(m)->voiceChords(voice)[index]; }

    void press(unsigned id) { EdCommandTable::execute(id, EdCommandTable::gather()); }

    EdContext::NoteInput& input() { return context.noteInput(); }

    // The notes of the chord as piano keys, low to high.
    static std::vector<int> keysOf(const MnChord* chord)
    {
        std::vector<int> keys;
        for (int n = 0; chord && n < chord->noteCount(); ++n)
            keys.push_back(chord->note(n)->keyNumber());
        return keys;
    }

    EdInputObserver observer{context};
    MnScore* score = nullptr;
    MnStaff* staff = nullptr;
};

}

// E enabled, C enabled and checked, ? greyed and checked, - greyed.
TEST_F(EdNoteInputCommandsTest, statesFollowTheDocumentTheScoreAndTheInput)
{
    // Clear input, the seven values, Dotted, Rest, Second voice.
    const std::vector<unsigned> inputIds = {32812, 32789, 32790, 32791, 32792, 32809,
                                            32810, 32811, 32833, 32813, 32851};
    std::vector<unsigned> scoreIds = {32852, 33082, 33002, 33005, 33008, 33004, 33013, 33014, 33015};
    for (unsigned id = 32901; id <= 32908; ++id)
        scoreIds.push_back(id);
    for (unsigned id = 32917; id <= 32924; ++id)
        scoreIds.push_back(id);
    const std::string allScore(scoreIds.size(), 'E');
    const std::string noScore(scoreIds.size(), '-');

    struct Case
    {
        const char* name;
        bool document, score;
        EdContext::NoteInput input;
        std::string inputStates, scoreStates;
    };
    EdContext::NoteInput chosen;
    chosen.inputDuration = 30240;
    chosen.inputDotted = true;
    chosen.inputRest = true;
    chosen.inputVoice = 1;
    const Case cases[] = {
        {"no document", false, false, {}, "?----------", noScore},
        {"a document without a score", true, false, {}, "CEEEEEEEEEE", noScore},
        {"an eighth, dotted rest input in voice 2", true, true, chosen, "EEEECEEECCC", allScore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdCommandInputs inputs;
        inputs.document = c.document;
        inputs.score = c.score;
        inputs.noteInput = c.input;
        EXPECT_EQ(states(inputs, inputIds), c.inputStates);
        EXPECT_EQ(states(inputs, scoreIds), c.scoreStates);
    }

    // Each value checks its own item only.
    const int values[] = {241920, 120960, 60480, 30240, 15120, 7560, 3780};
    for (int i = 0; i < 7; ++i) {
        EdCommandInputs inputs;
        inputs.document = true;
        inputs.noteInput.inputDuration = values[i];
        std::string expected = "EEEEEEEEEEE";
        expected[size_t(i) + 1] = 'C';
        EXPECT_EQ(states(inputs, inputIds), expected) << values[i];
    }
}

// Key presses with nothing selected change only the input state.
TEST_F(EdNoteInputCommandsTest, valueKeysWithNothingSelectedSetAndClearTheInput)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned> keys;
        int duration;
        bool dotted, rest;
    };
    const Case cases[] = {
        {"F3 chooses a quarter", {32791}, 60480, false, true},
        {"F3 twice clears the input", {32791, 32791}, 0, false, false},
        {"F8 then F1: a whole is never dotted", {32833, 32789}, 241920, false, true},
        {"F4 then F8: a dotted eighth", {32792, 32833}, 30240, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input() = EdContext::NoteInput();
        input().inputRest = true;
        for (unsigned key : c.keys)
            press(key);
        EXPECT_EQ(input().inputDuration, c.duration);
        EXPECT_EQ(input().inputDotted, c.dotted);
        EXPECT_EQ(input().inputRest, c.rest);
    }
    EXPECT_EQ(steps(), 0);
}

TEST_F(EdNoteInputCommandsTest, dottedWithoutAValueOpensNoTransaction)
{
    // A running tool would be cancelled by any transaction.
    context.view.pendingTool = new EdCommand;
    const int updates = context.allViewsUpdates;
    press(32833);
    EXPECT_TRUE(input().inputDotted);
    EXPECT_EQ(input().inputDuration, 0);
    EXPECT_TRUE(context.view.hasPendingTool());
    EXPECT_EQ(context.allViewsUpdates, updates + 1) << "the cursor's value is drawn again";

    // Clearing the input cancels the tool and redraws every view.
    input().inputDuration = 30240;
    press(32812);
    EXPECT_FALSE(context.view.hasPendingTool());
    EXPECT_EQ(context.view.toolsDiscarded, 1);
    EXPECT_EQ(context.allViewsUpdates, updates + 2);
    EXPECT_EQ(input().inputDuration, 0);
    EXPECT_FALSE(input().inputDotted);
    EXPECT_EQ(steps(), 0);
}

TEST_F(EdNoteInputCommandsTest, aValueReachesTheSelectedChordsOfTheInputVoice)
{
    MnChord* otherVoice = chord(0, 1, 0);
    MnNote* otherVoiceNote = chord(1, 1, 0)->note(0);
    select({otherVoice, otherVoiceNote});
    press(32791);
    EXPECT_EQ(otherVoice->duration(), 120960) << "a chord of the other voice is left";
    EXPECT_EQ(measure(1)->voiceChords(1)[0]->duration(), 60480) << "a note changes its chord, whatever its voice";
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), otherVoiceNote);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(input().inputDuration, 60480);

    // Every chord already of the value: nothing changes, nothing stays selected.
    select({chord(0, 0, 0), chord(0, 0, 1)->note(0)});
    press(32791);
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(input().inputDuration, 60480);
}

TEST_F(EdNoteInputCommandsTest, aChangedChordKeepsAllItsSelectedNotes)
{
    useScore(makeScore(1, 1, 3));
    MnChord* first = chord(0, 0, 0);
    select({first->note(0), first->note(1), first->note(2)});
    press(32790);
    EXPECT_EQ(chord(0, 0, 0)->duration(), 120960);
    EXPECT_EQ(selection().count(), 3);
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdNoteInputCommandsTest, graceChordsTakeStandardValuesOnly)
{
    addGraceChords(measure(0), 0, 1, 1);
    MnChord* grace = chord(0, 0, 1);
    ASSERT_TRUE(grace->isGrace());
    restartHistory();

    struct Case
    {
        const char* name;
        int ticks;
        bool dotted;
        int expected;
        int steps;
    };
    const Case cases[] = {
        {"a dotted sixteenth", 15120, true, 22680, 1},
        {"no dotted whole", 241920, true, 22680, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({grace});
        C::applyDuration(c.ticks, c.dotted);
        EXPECT_EQ(grace->duration(), c.expected);
        EXPECT_EQ(steps(), c.steps);
    }
    EXPECT_TRUE(selection().contains(grace)) << "a refused change stays selected";
}

// A dotted value whose dot a short tuplet refuses changes nothing: the
// model stays as its undo history has it.
TEST_F(EdNoteInputCommandsTest, aDottedValueThatATupletRefusesLeavesTheMusicAsItWas)
{
    ASSERT_TRUE(measure(0)->makeTuplet(0, 120960, 30240, 3, false));
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    select({chord(0, 0, 0)});
    C::applyDuration(120960, true);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex()));
    EXPECT_TRUE(sameBytes(bytes(), before));
}

TEST_F(EdNoteInputCommandsTest, chordsThatAShorterOneSwallowsAreSkipped)
{
    fillVoice(measure(0), 0, 1, 30240);
    restartHistory();
    const BcArray<MnChord*>& eighths = measure(0)->voiceChords(0);
    MnChord* kept[2] = {eighths[0], eighths[2]};
    select({eighths[0], eighths[1], eighths[2], eighths[3]});
    press(32791);
    const BcArray<MnChord*>& chords = measure(0)->voiceChords(0);
    ASSERT_GE(chords.count(), 2);
    EXPECT_EQ(chords[0], kept[0]);
    EXPECT_EQ(chords[1], kept[1]);
    EXPECT_EQ(chords[0]->duration(), 60480);
    EXPECT_EQ(chords[1]->duration(), 60480);
    EXPECT_EQ(chords[1]->time(), 60480);
    EXPECT_EQ(selection().count(), 2);
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdNoteInputCommandsTest, aSelectedTupletIsSpannedAgainAndKeepsItsNotes)
{
    MnMeasure* m = measure(0);
    ASSERT_TRUE(m->makeTuplet(0, 0, 60480, 3, false));
    ASSERT_NE(m->addNote(0, 20160, 2, 4, 3, 30240, false), nullptr);  // E4
    ASSERT_NE(m->addNote(0, 40320, 4, 4, 3, 30240, false), nullptr);  // G4
    MnTuplet* tuplet = chord(0, 0, 0)->tuplet();
    ASSERT_NE(tuplet, nullptr);
    restartHistory();

    select({tuplet});
    press(32790);
    MnChord* first = m->tupletChordAt(0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tuplet()->span(), 120960);
    EXPECT_EQ(first->tuplet()->number(), 3);
    EXPECT_EQ(keysOf(first), std::vector<int>{keyC4});
    const int slot = first->soundingDuration();
    EXPECT_EQ(keysOf(m->mainChordAt(0, slot)), std::vector<int>{keyE4}) << "the second slot";
    EXPECT_EQ(keysOf(m->mainChordAt(0, slot + slot / 2)), std::vector<int>{keyG4});
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(input().inputDuration, 120960);

    // A span the measure cannot hold: the input state stays as it was.
    MnChord* late = m->tupletChordAt(0, 0);
    ASSERT_NE(m->setNote(0, 120960, 0, 4, 3, 60480, false), nullptr);
    ASSERT_TRUE(m->makeTuplet(0, 120960, 60480, 3, false));
    restartHistory();
    select({m->tupletChordAt(0, 120960)->tuplet()});
    input().inputDuration = 15120;
    C::applyDuration(241920, false);
    EXPECT_EQ(input().inputDuration, 15120);
    EXPECT_EQ(m->tupletChordAt(0, 120960)->tuplet()->span(), 60480);
    EXPECT_EQ(late->tuplet()->span(), 120960);
    EXPECT_EQ(steps(), 0);
}

// A tuplet spanned again so short that a note of it finds no place to go
// back to: refused, with every note where it was.
TEST_F(EdNoteInputCommandsTest, aRespanThatWouldLoseANoteIsRefused)
{
    MnMeasure* m = measure(1);
    ASSERT_TRUE(m->makeTuplet(0, 0, 241920, 3, false));
    ASSERT_NE(m->setNote(0, 80640, 2, 4, 3, 120960, false), nullptr);  // E4
    ASSERT_NE(m->setNote(0, 161280, 4, 4, 3, 120960, false), nullptr); // G4
    restartHistory();
    const BcArray<unsigned char> before = bytes();

    select({m->tupletChordAt(0, 0)->tuplet()});
    C::applyDuration(60480, false);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex()));
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_TRUE(context.noticeIds.empty());
    // The works were read back from the snapshot.
    staff = nullptr;
    score = nullptr;
}

TEST_F(EdNoteInputCommandsTest, theCursorGoesBackWhereItWas)
{
    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtChord(chord(1, 0, 2), 0, false));
    // The application's observer moves the cursor to the selection.
    struct Mover : EdSelectionObserver
    {
        EdCursor* cursor;
        void selectionChanged() override { cursor->setPosition(0, 0, false); }
    } mover;
    mover.cursor = &cursor;
    selection().addObserver(&mover);
    select({chord(0, 0, 0)->note(0)});
    press(32792);
    EXPECT_EQ(chord(0, 0, 0)->duration(), 30240);
    EXPECT_EQ(cursor.staff(), staff);
    EXPECT_EQ(cursor.time(), 241920 + 2 * 60480);
    EXPECT_EQ(cursor.anchorTime(), 241920 + 2 * 60480);
}

TEST_F(EdNoteInputCommandsTest, enterNoteWritesAtTheCursorAndMovesOn)
{
    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtChord(chord(0, 0, 0), 0, false));
    EXPECT_EQ(C::enterNote(keyE4, false), 60480) << "a quarter without a chosen value";
    EXPECT_EQ(keysOf(chord(0, 0, 0)), std::vector<int>{keyE4});
    EXPECT_EQ(cursor.time(), 60480);
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), chord(0, 0, 1)->note(0));
    EXPECT_EQ(steps(), 1);

    // Played with it: the key joins the chord just entered.
    EXPECT_EQ(C::enterNote(keyG4, true), 60480);
    EXPECT_EQ(keysOf(chord(0, 0, 0)), (std::vector<int>{keyE4, keyG4}));
    EXPECT_EQ(cursor.time(), 60480);
    EXPECT_EQ(selection().element(0), chord(0, 0, 1)->note(0));
    EXPECT_EQ(steps(), 2);

    // With Shift: into the chord at the cursor, selected besides; the cursor stays.
    context.shift = true;
    C::enterNote(keyD4, false);
    EXPECT_EQ(keysOf(chord(0, 0, 1)), (std::vector<int>{keyC4, keyD4}));
    EXPECT_EQ(selection().count(), 2);
    EXPECT_EQ(cursor.time(), 60480);
    EXPECT_EQ(steps(), 3);
}

// Second voice switched on with the cursor where Go to left it, in the first
// voice: the keys played go on through the second voice, and none lands on
// a chord of the first.
TEST_F(EdNoteInputCommandsTest, enterNoteStepsOnThroughTheVoiceItEntered)
{
    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtMeasureStart(measure(0), 0));
    input().inputVoice = 1;
    C::enterNote(keyE4, false);
    C::enterNote(keyG4, false);
    EXPECT_EQ(input().inputVoice, 1);
    EXPECT_EQ(cursor.voice(), 1);
    const BcArray<MnChord*>& upper = measure(0)->voiceChords(0);
    ASSERT_EQ(upper.count(), 4);
    for (int i = 0; i < upper.count(); ++i)
        EXPECT_EQ(keysOf(upper[i]), std::vector<int>{keyC4}) << "chord " << i;
    EXPECT_EQ(keysOf(measure(0)->mainChordAt(1, 0)), std::vector<int>{keyE4});
    EXPECT_EQ(keysOf(measure(0)->mainChordAt(1, 60480)), std::vector<int>{keyG4});
}

// A value entered or changed across the bar line before a tuplet stops at
// the bar line and leaves the tuplet's chords as they are; the status bar
// tells that the value came out shorter. One that is carried whole says
// nothing.
TEST_F(EdNoteInputCommandsTest, aValueCutShortBeforeATupletIsToldInTheStatusBar)
{
    ASSERT_TRUE(measure(1)->makeTuplet(0, 0, 60480, 3, false));
    restartHistory();
    auto rhythm = [this](int m) {
        std::vector<int> values;
        const BcArray<MnChord*>& chords = measure(m)->voiceChords(0);
        for (int i = 0; i < chords.count(); ++i) {
            values.push_back(chords[i]->time());
            values.push_back(chords[i]->soundingDuration());
        }
        return values;
    };
    const std::vector<int> tuplet = rhythm(1);

    // A half note on beat 4: a quarter up to the bar line, not one the
    // triplet would take in its ratio.
    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtChord(chord(0, 0, 3), 0, false));
    input().inputDuration = 120960;
    C::enterNote(keyE4, false);
    EXPECT_EQ(keysOf(chord(0, 0, 3)), std::vector<int>{keyE4});
    EXPECT_EQ(chord(0, 0, 3)->duration(), 60480);
    EXPECT_FALSE(chord(0, 0, 3)->note(0)->isTied());
    EXPECT_EQ(rhythm(1), tuplet);
    EXPECT_EQ(context.noticeIds, std::vector<unsigned>{BcStringResources::valueCutShort});
    EXPECT_EQ(steps(), 1);

    // The same chord given a half: cut again, told again.
    select({chord(0, 0, 3)});
    press(32790);
    EXPECT_EQ(chord(0, 0, 3)->duration(), 60480);
    EXPECT_EQ(rhythm(1), tuplet);
    EXPECT_EQ(context.noticeIds.size(), 2u);

    // A half from beat 3 fits: nothing to tell.
    select({chord(0, 0, 2)});
    press(32790);
    EXPECT_EQ(chord(0, 0, 2)->duration(), 120960);
    EXPECT_EQ(context.noticeIds.size(), 2u);
}

// A longer value writes over the notes it covers, as it should; the status
// bar says how many, so that none goes without a word.
TEST_F(EdNoteInputCommandsTest, notesALongerValueWritesOverAreToldInTheStatusBar)
{
    struct Row {
        const char* name;
        int chord;          // of measure 1, voice 0
        unsigned value;     // the command
        bool restAfter;     // the chord after it made a rest first
        int writtenOver;    // 0: nothing told
    };
    const Row rows[] = {
        {"a quarter made a half", 1, 32790, false, 1},
        {"the last quarter made a half, over the bar line", 3, 32790, false, 1},
        {"the first quarter made a whole", 0, 32789, false, 3},
        {"a half over a rest", 0, 32790, true, 0},
        {"a quarter made an eighth", 0, 32792, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        useScore(makeScore(1, 2));
        if (row.restAfter) {
            ASSERT_TRUE(chord(0, 0, row.chord + 1)->clearNotes());
        }
        restartHistory();
        context.notices.clear();
        select({chord(0, 0, row.chord)});
        press(row.value);
        EXPECT_EQ(steps(), 1);
        if (row.writtenOver == 0) {
            EXPECT_TRUE(context.notices.empty());
            continue;
        }
        ASSERT_EQ(context.notices.size(), 1u);
        const std::string told = context.notices[0].toNarrow(BcString::utf8CodePage);
        EXPECT_EQ(told.rfind("Notes written over by the longer value: " + std::to_string(row.writtenOver) + ".", 0),
                  0u)
            << told;
    }
}

// The last chord of the staff entered, the cursor waits at the staff's end;
// a key played there has no measure to go to. It writes nothing, records no
// step, and the status bar says why, whatever the key and with Shift too.
TEST_F(EdNoteInputCommandsTest, aNotePlayedPastTheStaffsEndIsToldNotLostInSilence)
{
    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtChord(chord(1, 0, 3), 0, false));
    C::enterNote(keyE4, false);
    EXPECT_EQ(keysOf(chord(1, 0, 3)), std::vector<int>{keyE4});
    EXPECT_EQ(cursor.time(), staff->totalTicks());
    EXPECT_TRUE(context.noticeIds.empty()) << "the last place took the note";
    EXPECT_EQ(steps(), 1);

    for (const bool shift : {false, true}) {
        context.shift = shift;
        C::enterNote(keyG4, false);
        EXPECT_EQ(steps(), 1) << "shift " << shift;
        EXPECT_EQ(staff->measureCount(), 2);
        EXPECT_EQ(keysOf(chord(1, 0, 3)), std::vector<int>{keyE4});
        EXPECT_EQ(cursor.time(), staff->totalTicks());
    }
    EXPECT_EQ(context.noticeIds,
              (std::vector<unsigned>{BcStringResources::noteAfterStaffEnd, BcStringResources::noteAfterStaffEnd}));
    context.shift = false;

    // The keys of a chord whose first key was refused have no chord to
    // join: the last chord keeps its notes, and each key is told.
    C::enterNote(keyC5, true);
    C::enterNote(keyF4, true);
    EXPECT_EQ(keysOf(chord(1, 0, 3)), std::vector<int>{keyE4});
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(context.noticeIds.size(), 4u);
}

// F4 and F8 chosen, then keys: each note is a dotted eighth, also after the
// chord selected next (a plain quarter) lent its value to the input; rest
// input does not turn keys into rests. Undo gives back the bytes before.
TEST_F(EdNoteInputCommandsTest, enterNoteWritesTheDottedValueKeyAfterKey)
{
    const BcArray<unsigned char> before = bytes();
    press(32792);
    press(32833);
    input().inputRest = true;
    ASSERT_TRUE(context.view.cursor().setAtChord(chord(0, 0, 1), 0, false));
    EXPECT_EQ(C::enterNote(keyD4, false), 30240);
    EXPECT_TRUE(input().inputDotted);
    C::enterNote(keyE4, false);
    C::enterNote(keyF4, true);
    MnChord* first = measure(0)->mainChordAt(0, 60480);
    MnChord* second = measure(0)->mainChordAt(0, 60480 + 45360);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->duration(), 45360);
    EXPECT_EQ(keysOf(first), std::vector<int>{keyD4});
    EXPECT_EQ(second->duration(), 45360);
    EXPECT_EQ(keysOf(second), (std::vector<int>{keyE4, keyF4}));
    EXPECT_EQ(context.view.cursor().time(), 60480 + 2 * 45360);
    EXPECT_EQ(steps(), 3);
    while (document.undoIndex() > 0)
        ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(bytes(), before));
}

TEST_F(EdNoteInputCommandsTest, enterNoteAtTheLastChordEndsAtTheStaffEnd)
{
    EdCursor& cursor = context.view.cursor();
    MnChord* last = chord(1, 0, 3);
    ASSERT_TRUE(cursor.setAtChord(last, 0, false));
    EXPECT_EQ(C::enterNote(keyD4, false), 0) << "no chord followed: the value stays unchosen";
    EXPECT_EQ(keysOf(chord(1, 0, 3)), std::vector<int>{keyD4});
    EXPECT_EQ(cursor.time(), staff->totalTicks());
    EXPECT_EQ(cursor.graceIndex(), 0);
    EXPECT_TRUE(selection().isEmpty());

    // The rest of a chord played there joins the first key.
    C::enterNote(keyG4, true);
    C::enterNote(keyE4, true);
    EXPECT_EQ(keysOf(chord(1, 0, 3)), (std::vector<int>{keyD4, keyE4, keyG4}));
    EXPECT_EQ(chord(1, 0, 3)->duration(), 60480);
    EXPECT_EQ(cursor.time(), staff->totalTicks());
    EXPECT_EQ(steps(), 3);
}

TEST_F(EdNoteInputCommandsTest, enterNoteReplacesTheNotesOfAGraceChord)
{
    addGraceChords(measure(0), 0, 1, 1);
    MnChord* grace = chord(0, 0, 1);
    grace->addNote(0, 5, 3, false);
    grace->addNote(2, 5, 3, false);
    ASSERT_EQ(grace->noteCount(), 3);
    restartHistory();
    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtChord(grace, 0, false));
    ASSERT_EQ(cursor.graceIndex(), 1);
    C::enterNote(keyD4, false);
    EXPECT_EQ(keysOf(grace), std::vector<int>{keyD4});
    EXPECT_EQ(grace->duration(), 60480);
    EXPECT_EQ(cursor.graceIndex(), 0) << "on to the main chord";
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdNoteInputCommandsTest, restClearsTheSelectedNotesChords)
{
    // Nothing selected: only the flag, and the views show it.
    const int updates = context.allViewsUpdates;
    press(32813);
    EXPECT_TRUE(input().inputRest);
    EXPECT_EQ(context.allViewsUpdates, updates + 1);
    press(32813);
    EXPECT_FALSE(input().inputRest);
    EXPECT_EQ(steps(), 0);

    useScore(makeScore(1, 1, 3));
    MnChord* three = chord(0, 0, 0);
    MnChord* other = chord(0, 0, 1);
    input().inputDuration = 30240;
    input().inputDotted = true;
    // Two notes of one chord: the first clears the other one too.
    select({three->note(0), three->note(2), other->note(1)});
    press(32813);
    EXPECT_TRUE(three->isRest());
    EXPECT_TRUE(other->isRest());
    EXPECT_EQ(selection().count(), 2);
    EXPECT_TRUE(selection().contains(three));
    EXPECT_TRUE(selection().contains(other));
    EXPECT_EQ(input().inputDuration, 30240);
    EXPECT_TRUE(input().inputDotted);
    EXPECT_TRUE(input().inputRest);
    EXPECT_EQ(steps(), 1);

    // A grace note leaves the selection untouched.
    addGraceChords(measure(0), 0, 2, 1);
    restartHistory();
    MnNote* graceNote = chord(0, 0, 2)->note(0);
    select({graceNote});
    press(32813);
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_EQ(chord(0, 0, 2)->noteCount(), 1);
    EXPECT_EQ(steps(), 0);
}

// A chord turned into a rest sings no more: its syllable leaves the line,
// and the other words stay on their notes.
TEST_F(EdNoteInputCommandsTest, restTakesTheWordsOfTheChordsItClears)
{
    MnLyric* lyric = staff->addLyric(0, 0);
    ASSERT_NE(lyric, nullptr);
    ASSERT_TRUE(lyric->setText(BcString("a b c d")));
    restartHistory();
    select({chord(0, 0, 1)->note(0)});
    press(32813);
    ASSERT_TRUE(chord(0, 0, 1)->isRest());
    ASSERT_EQ(staff->lyricArray().count(), 1);
    EXPECT_EQ(staff->lyricArray()[0]->syllableCount(), 3);
    EXPECT_TRUE(staff->lyricArray()[0]->text() == BcString("a c d"));
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdNoteInputCommandsTest, secondVoiceMovesTheSelectedNotesToTheOtherVoice)
{
    useScore(makeScore(1, 1, 3));
    fillVoice(measure(0), 1, 0, 241920);
    restartHistory();
    MnChord* first = chord(0, 0, 1);
    select({first->note(0), first->note(1), first->note(2)});
    press(32851);
    EXPECT_EQ(input().inputVoice, 1);
    MnChord* moved = measure(0)->mainChordAt(1, 60480);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->duration(), 60480);
    EXPECT_EQ(moved->noteCount(), 3);
    EXPECT_TRUE(chord(0, 0, 1)->isRest());
    EXPECT_EQ(steps(), 1);

    // A chord that starts a tuplet stays; the voice still toggles.
    ASSERT_TRUE(measure(0)->makeTuplet(0, 0, 60480, 3, false));
    restartHistory();
    select({chord(0, 0, 0)->note(0)});
    press(32851);
    EXPECT_EQ(input().inputVoice, 0);
    press(32851);
    EXPECT_EQ(input().inputVoice, 1);
    EXPECT_EQ(chord(0, 0, 0)->noteCount(), 3);
    EXPECT_EQ(steps(), 0);
}

TEST_F(EdNoteInputCommandsTest, secondVoiceSkipsChordsThatTheNewSlotDeletes)
{
    // Voice 1 holds a half note; the slot it would take in voice 0 would
    // swallow the second of the quarters there, so it stays, and the
    // status bar says why.
    input().inputVoice = 1;
    MnChord* q0 = chord(0, 0, 0);
    MnChord* q1 = chord(0, 0, 1);
    MnNote* half = chord(0, 1, 0)->note(0);
    select({q0, q1, half});
    press(32851);
    EXPECT_EQ(input().inputVoice, 0);
    EXPECT_EQ(measure(0)->mainChordAt(0, 0)->duration(), 60480);
    ASSERT_NE(measure(0)->mainChordAt(0, 60480), nullptr);
    EXPECT_EQ(measure(0)->mainChordAt(0, 60480)->noteCount(), 1);
    EXPECT_EQ(half->chord(), chord(0, 1, 0));
    EXPECT_EQ(selection().count(), 3);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(context.notices.size(), 1u);
}

// A note moves to the other voice only where nothing there is lost: over
// rests, or onto a chord of its time and value, which it joins.
TEST_F(EdNoteInputCommandsTest, secondVoiceMovesANoteOnlyWhereTheOtherVoiceLosesNothing)
{
    constexpr int whole = 241920, half = 120960, quarter = 60480, eighth = 30240;
    struct Row
    {
        const char* name;
        // The second voice, as chords of (value, notes) from the start.
        std::vector<std::pair<int, int>> lower;
        // The note of the first voice that moves, and a grace chord of one
        // note before the second voice's chord of that index (-1: none).
        int time, value, graceBefore;
        bool moves;
    };
    const Row rows[] = {
        {"an empty slot", {{whole, 0}}, 0, quarter, -1, true},
        {"rests of another value", {{half, 0}, {half, 0}}, quarter, eighth, -1, true},
        {"a chord of the same time and value: the note joins it", {{quarter, 1}, {quarter, 0}, {half, 0}}, 0, quarter,
         -1, true},
        {"a longer chord, which would be cut short", {{half, 1}, {half, 0}}, 0, quarter, -1, false},
        {"a longer chord that began earlier", {{half, 1}, {half, 0}}, quarter, quarter, -1, false},
        {"shorter chords, which would be swallowed", {{eighth, 1}, {eighth, 1}, {quarter, 0}, {half, 0}}, 0, quarter,
         -1, false},
        {"a rest, then a note inside the slot", {{quarter, 0}, {quarter, 1}, {half, 0}}, 0, half, -1, false},
        {"rests with a grace chord before one inside the slot", {{quarter, 0}, {quarter, 0}, {half, 0}}, 0, half, 1,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        useScore(makeScore(1, 1));
        MnMeasure* m = measure(0);
        fillVoice(m, 0, 0, whole);
        BcArray<MnChord*>& lower = m->editableVoiceChords(1);
        for (int i = 0; i < lower.count(); ++i)
            delete lower[i];
        lower.removeAll();
        int time = 0;
        for (const auto& [value, notes] : row.lower) {
            MnChord* made = new MnChord(m, 1, time, value);
            if (notes > 0)
                made->addNote(2, 4, 3, false);
            lower.add(made);
            time += value;
        }
        if (row.graceBefore >= 0)
            addGraceChords(m, 1, row.graceBefore, 1);
        MnNote* moving = putNote(m, 0, row.time, row.value, 0, 5);
        ASSERT_NE(moving, nullptr);
        restartHistory();
        context.notices.clear();
        // Each chord of the voice as time/value/notes, a grace chord marked.
        auto voiceText = [&](int voice) {
            std::string text;
            const BcArray<MnChord*>& chords = m->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                text += std::to_string(chords[i]->time()) + "/" + std::to_string(chords[i]->duration()) + "/" +
                        std::to_string(chords[i]->noteCount()) + (chords[i]->isGrace() ? "g " : " ");
            return text;
        };
        auto notesIn = [&](int voice) {
            int count = 0;
            const BcArray<MnChord*>& chords = m->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                count += chords[i]->noteCount();
            return count;
        };
        const std::string upperBefore = voiceText(0);
        const std::string lowerBefore = voiceText(1);
        const int lowerNotes = notesIn(1);

        input().inputVoice = 0;
        select({moving});
        press(32851);
        EXPECT_EQ(input().inputVoice, 1);
        if (row.moves) {
            EXPECT_EQ(notesIn(1), lowerNotes + 1);
            MnChord* landed = m->mainChordAt(1, row.time);
            ASSERT_NE(landed, nullptr);
            EXPECT_EQ(landed->duration(), row.value);
            EXPECT_TRUE(m->mainChordAt(0, row.time)->isRest());
            EXPECT_EQ(steps(), 1);
            EXPECT_TRUE(context.notices.empty());
        } else {
            EXPECT_EQ(voiceText(0), upperBefore);
            EXPECT_EQ(voiceText(1), lowerBefore);
            EXPECT_EQ(steps(), 0);
            EXPECT_EQ(context.notices.size(), 1u);
        }
    }
}

TEST_F(EdNoteInputCommandsTest, graceNoteGoesBeforeTheSelectedNoteOrMeasure)
{
    MnNote* note = chord(0, 0, 1)->note(0);
    note->setStep(2);
    note->setAccidental(1);
    select({note});
    press(33082);
    MnChord* grace = chord(0, 0, 1);
    ASSERT_TRUE(grace->isGrace());
    EXPECT_EQ(grace->duration(), 30240);
    ASSERT_EQ(grace->noteCount(), 1);
    EXPECT_EQ(grace->note(0)->step(), 2);
    EXPECT_EQ(grace->note(0)->octave(), 4);
    EXPECT_EQ(grace->note(0)->accidental(), MnAccidentalNone);
    EXPECT_EQ(steps(), 1);

    // A measure opening with a rest under an alto clef: the middle line, C4,
    // at the end of the measure before.
    ASSERT_TRUE(staff->setClef(MnClefAlto));
    ASSERT_TRUE(chord(1, 0, 0)->clearNotes());
    restartHistory();
    select({measure(1)});
    press(33082);
    const BcArray<MnChord*>& before = measure(0)->voiceChords(0);
    MnChord* last = before[before.count() - 1];
    ASSERT_TRUE(last->isGrace());
    EXPECT_EQ(last->note(0)->step(), 0);
    EXPECT_EQ(last->note(0)->octave(), 4);
    EXPECT_EQ(steps(), 1);

    select({measure(0)});
    press(33082);
    EXPECT_EQ(context.hints, std::vector<unsigned>{33082}) << "no measure before the first";
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdNoteInputCommandsTest, tupletMakesATripletOfTheSelectedNote)
{
    useScore(makeScore(1, 1));
    ASSERT_NE(putNote(measure(0), 0, 0, 90720, 0, 4), nullptr);
    restartHistory();
    MnNote* note = chord(0, 0, 0)->note(0);
    select({note});
    press(32852);
    MnChord* first = measure(0)->tupletChordAt(0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tuplet()->span(), 90720);
    EXPECT_EQ(first->tuplet()->number(), 3);
    ASSERT_EQ(selection().count(), 2);
    EXPECT_EQ(selection().element(0), note);
    EXPECT_EQ(selection().element(1), first->tuplet());
    EXPECT_EQ(context.selectionObserverRuns, 1);
    EXPECT_EQ(steps(), 1);

    // Already in a tuplet: nothing, and no hint, as a chord was found.
    select({measure(0)->voiceChords(0)[1]});
    press(32852);
    EXPECT_TRUE(context.hints.empty());
    EXPECT_EQ(steps(), 1);

    select({measure(0)});
    press(32852);
    EXPECT_EQ(context.hints, std::vector<unsigned>{32852});
    EXPECT_EQ(steps(), 1);
}


// A pitch written over a tied note ends its ties: the note written is
// struck, not held on from the note before it, and the note after it that
// was held on from the note written over is struck again, unless the new
// note has its pitch. No tie is left between two pitches, to be drawn or
// to hold a key on over the notes between. Undo and Redo give the bytes
// back.
TEST_F(EdNoteInputCommandsTest, aNewPitchOverATiedNoteEndsItsTies)
{
    auto voiceOf = [this](int voice) { return voiceKeysText(staff, voice); };
    auto tie = [this](int m, int voice, int c) { tieEveryNote(chord(m, voice, c)); };
    struct Row {
        const char* name;
        int notesPerChord;
        std::function<void()> prepare;  // the ties, before the history starts
        std::function<void()> edit;
        int voice;
        const char* after;
    };
    auto typeAt = [this](int m, int voice, int c, int key, int value) {
        input().inputVoice = voice;
        input().inputDuration = value;
        ASSERT_TRUE(context.view.cursor().setAtChord(chord(m, voice, c), voice, false));
        C::enterNote(key, false);
    };
    const Row rows[] = {
        {"over the middle of three tied notes", 1, [&] { tie(0, 0, 1), tie(0, 0, 2); },
         [&] { typeAt(0, 0, 1, keyE4, 60480); }, 0, "39 43 39 39 | 39 39 39 39"},
        {"over the first of two tied notes", 1, [&] { tie(0, 0, 1); }, [&] { typeAt(0, 0, 0, keyE4, 60480); }, 0,
         "43 39 39 39 | 39 39 39 39"},
        {"its own pitch over the middle of three: struck again, still tied on", 1, [&] { tie(0, 0, 1), tie(0, 0, 2); },
         [&] { typeAt(0, 0, 1, keyC4, 60480); }, 0, "39 39 39~ 39 | 39 39 39 39"},
        {"a half over the first two of three tied notes", 1, [&] { tie(0, 0, 1), tie(0, 0, 2); },
         [&] { typeAt(0, 0, 0, keyE4, 120960); }, 0, "43 39 39 | 39 39 39 39"},
        {"a note held over the bar line", 1, [&] { tie(1, 0, 0); }, [&] { typeAt(0, 0, 3, keyE4, 60480); }, 0,
         "39 39 39 43 | 39 39 39 39"},
        {"a half on the last beat, tied on into a note it does not reach", 1, [&] { tie(1, 0, 0), tie(1, 0, 1); },
         [&] { typeAt(0, 0, 3, keyE4, 120960); }, 0, "39 39 39 43 | 43~ 39 39 39"},
        {"chords tied", 2, [&] { tie(0, 0, 1); }, [&] { typeAt(0, 0, 0, keyG4, 60480); }, 0,
         "46 39+43 39+43 39+43 | 39+43 39+43 39+43 39+43"},
        {"the second voice", 1, [&] { tie(0, 1, 1); }, [&] { typeAt(0, 1, 0, keyE4, 120960); }, 1,
         "43 39 | 39 39"},
        {"a note rung on over another into a chord", 1,
         [&] {
             ASSERT_NE(putNote(measure(0), 0, 60480, 60480, 2, 4), nullptr);
             ASSERT_NE(measure(0)->addNote(0, 120960, 2, 4, 3, 60480, true), nullptr);
             tie(0, 0, 2);
         },
         [&] { typeAt(0, 0, 1, keyG4, 60480); }, 0, "39 46 39~+43 39 | 39 39 39 39"},
        {"the first of two tied notes made a rest", 1, [&] { tie(0, 0, 1); },
         [&] {
             select({chord(0, 0, 0)->note(0)});
             C::cmdRest();
         },
         0, "r 39 39 39 | 39 39 39 39"},
        {"the first of two tied notes moved to the second voice", 1,
         [&] {
             fillVoice(measure(0), 1, 0, 241920);
             tie(0, 0, 1);
         },
         [&] {
             select({chord(0, 0, 0)->note(0)});
             C::cmdSecondVoice();
         },
         0, "r 39 39 39 | 39 39 39 39"},
        {"both notes of a tie moved to the second voice", 1,
         [&] {
             fillVoice(measure(0), 1, 0, 241920);
             tie(0, 0, 1);
         },
         [&] {
             select({chord(0, 0, 0)->note(0), chord(0, 0, 1)->note(0)});
             C::cmdSecondVoice();
         },
         1, "39 39~ r | 39 39"},
        {"a copied note pasted over the first of two tied notes", 1,
         [&] {
             ASSERT_NE(putNote(measure(1), 0, 3 * 60480, 60480, 2, 4), nullptr);
             tie(0, 0, 1);
         },
         [&] {
             select({chord(1, 0, 3)->note(0)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(context.view.cursor().setAtChord(chord(0, 0, 0), 0, false));
             EdClipboardCommands::cmdPaste();
         },
         0, "43 39 39 39 | 39 39 39 43"},
        {"a copied tied note pasted after a note of another pitch", 1,
         [&] {
             tie(0, 0, 1);
             ASSERT_TRUE(measure(0)->setRest(0, 2 * 60480, 60480));
             ASSERT_NE(putNote(measure(0), 0, 3 * 60480, 60480, 2, 4), nullptr);
             ASSERT_NE(putNote(measure(1), 0, 0, 60480, 1, 4), nullptr);
         },
         [&] {
             select({chord(0, 0, 1)->note(0)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(context.view.cursor().setAtChord(chord(1, 0, 0), 0, false));
             EdClipboardCommands::cmdPaste();
         },
         0, "39 39~ r 43 | 39 39 39 39"},
        {"a copied run pasted over the note that the note after it is tied from", 1,
         [&] {
             tie(1, 0, 0);
             ASSERT_NE(putNote(measure(1), 0, 2 * 60480, 60480, 2, 4), nullptr);
             ASSERT_NE(putNote(measure(1), 0, 3 * 60480, 60480, 4, 4), nullptr);
         },
         [&] {
             select({chord(1, 0, 2)->note(0), chord(1, 0, 3)->note(0)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(context.view.cursor().setAtChord(chord(0, 0, 2), 0, false));
             EdClipboardCommands::cmdPaste();
         },
         0, "39 39 43 46 | 39 39 43 46"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        useScore(makeScore(1, 2, row.notesPerChord));
        row.prepare();
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        row.edit();
        EXPECT_EQ(voiceOf(row.voice), row.after);
        ASSERT_EQ(steps(), 1);
        const BcArray<unsigned char> after = bytes();
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
        ASSERT_TRUE(document.stepRedo());
        EXPECT_TRUE(sameBytes(bytes(), after)) << "Redo";
        score = static_cast<MnScore*>(document.works()[1]);
        staff = score->staff(0);
        input() = EdContext::NoteInput();
    }
}
