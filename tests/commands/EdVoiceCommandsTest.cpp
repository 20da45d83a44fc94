/*
 * Tests the voice commands (hiding and showing rests, hiding and showing tuplets, swapping voices,
 * removing beats) on a score built by the shared fixture. Each test sets up the model, selects
 * elements, calls one command directly and checks the model, what stays selected, how many history
 * steps were recorded, and which hint ids the command pushed into the context when it found
 * nothing to do. Where a command must leave the document alone, or Undo must restore it, the
 * serialized bytes before and after are compared.
 */
#include "EdCommandFixture.h"

#include "commands/EdVoiceCommands.h"
#include "editing/EdUndoRedo.h"
#include "model/MnTuplet.h"

#include <vector>

namespace {

// Tests use staff 0 and 1 and measures 0 and 1 of this score, so it needs at least two of each.
class EdVoiceCommandsTest : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        score = addScore(makeScore(2, 2));
        // Tests that build a new document must set score and measure again, as the remove-beat
        // table does.
        measure = score->staff(0)->measure(0);
    }

    // The chord list is read again on each call, so an index refers to the measure as it is now,
    // after a command has removed chords.
    MnChord* chord(int voice, int index) { return measure->voiceChords(voice)[index]; }

    MnScore* score = nullptr;
    MnMeasure* measure = nullptr;
};

}

TEST_F(EdVoiceCommandsTest, hideRestHidesTheSelectedRestsAndDeselectsThem)
{
    chord(0, 0)->clearNotes();
    chord(0, 1)->clearNotes();
    MnNote* note = chord(0, 2)->note(0);
    // The note is not a rest, so it is skipped by the command and is the only element left
    // selected.
    select({chord(0, 0), note, chord(0, 1)});
    EdVoiceCommands::cmdHideRest();
    EXPECT_TRUE(chord(0, 0)->isHidden());
    EXPECT_TRUE(chord(0, 1)->isHidden());
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), note);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(context.hints.empty());

    // Both rests are hidden already, so no step is recorded and hint 32971 is pushed instead.
    select({chord(0, 0), chord(0, 1)});
    EdVoiceCommands::cmdHideRest();
    EXPECT_EQ(context.hints, std::vector<unsigned>{32971}) << "all hidden already";
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdVoiceCommandsTest, showAllRestsShowsEveryRestOfASelectedStaff)
{
    MnStaff* staff = score->staff(0);
    // Turns the second chord of voice 0 in each measure into a hidden rest, so the staff selection
    // must reach across both measures.
    for (int m = 0; m < 2; ++m) {
        MnChord* rest = staff->measure(m)->voiceChords(0)[1];
        rest->clearNotes();
        rest->setHidden(true);
    }
    select({staff});
    EdVoiceCommands::cmdShowAllRests();
    EXPECT_FALSE(staff->measure(0)->voiceChords(0)[1]->isHidden());
    EXPECT_FALSE(staff->measure(1)->voiceChords(0)[1]->isHidden());
    EXPECT_EQ(steps(), 1);

    select({chord(0, 0)->note(0)});
    EdVoiceCommands::cmdShowAllRests();
    EXPECT_EQ(context.hints, std::vector<unsigned>{32970}) << "no chord, measure or staff";
}

TEST_F(EdVoiceCommandsTest, tupletCommandsHintWhenTheyFindNothingToDo)
{
    fillVoice(measure, 0, 0);
    ASSERT_TRUE(measure->makeTuplet(0, 0, 60480, 3, false));
    MnTuplet* tuplet = chord(0, 0)->tuplet();
    ASSERT_NE(tuplet, nullptr);
    // Clears the set-up edits from history so steps() counts only the commands below.
    restartHistory();

    select({tuplet});
    EdVoiceCommands::cmdShowAllTuplets();
    EXPECT_EQ(context.hints, std::vector<unsigned>{33088}) << "a tuplet alone is not handled";

    select({tuplet});
    EdVoiceCommands::cmdHideTuplet();
    EXPECT_TRUE(tuplet->isHidden());
    EXPECT_TRUE(selection().isEmpty());
    select({tuplet});
    EdVoiceCommands::cmdHideTuplet();
    // context.hints is not cleared between calls, so the earlier 33088 is still there ahead of
    // 33087.
    EXPECT_EQ(context.hints, (std::vector<unsigned>{33088, 33087})) << "none newly hidden";

    select({measure});
    EdVoiceCommands::cmdShowAllTuplets();
    EXPECT_FALSE(tuplet->isHidden());
    // One step for hiding the tuplet and one for showing it again through the measure.
    EXPECT_EQ(steps(), 2);
}

TEST_F(EdVoiceCommandsTest, swapVoicesPassesOverASecondVoiceOfOneRest)
{
    // Voice 1 becomes a single rest as long as the measure, which the swap passes over with hint
    // 32973.
    fillVoice(measure, 1, 0, measure->length());
    const BcArray<unsigned char> before = bytes();
    select({measure});
    EdVoiceCommands::cmdSwapVoices();
    EXPECT_EQ(context.hints, std::vector<unsigned>{32973});
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_EQ(steps(), 0);

    MnMeasure* other = score->staff(0)->measure(1);
    MnChord* half = other->voiceChords(1)[0];
    select({other});
    EdVoiceCommands::cmdSwapVoices();
    // The same chord object moves from voice 1 to voice 0, so the pointer still matches.
    EXPECT_EQ(other->voiceChords(0)[0], half);
    EXPECT_EQ(half->voice(), 0);
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdVoiceCommandsTest, anEmptySelectionShowsEachCommandsHint)
{
    select({});
    EdVoiceCommands::cmdHideRest();
    EdVoiceCommands::cmdShowAllRests();
    EdVoiceCommands::cmdHideTuplet();
    EdVoiceCommands::cmdShowAllTuplets();
    EdVoiceCommands::cmdSwapVoices();
    EdVoiceCommands::cmdRemoveBeat();
    // One hint per command, in the order of the calls.
    EXPECT_EQ(context.hints, (std::vector<unsigned>{32971, 32970, 33087, 33088, 32973, 32995}));
    EXPECT_EQ(steps(), 0);
}

// Each row fills voice 0 of the first measure (both staves) with chords of
// one value, selects some of them and removes their beats.
TEST_F(EdVoiceCommandsTest, removeBeatTakesTheBeatsUnderTheSelectedNotes)
{
    struct Case
    {
        const char* name;
        int value;
        std::vector<int> selected;  // chord indices in voice 0
        // The measure's beat count and beat length after the command.
        int beats, beatTicks;
        // Whether the command added a history step; when it did not, the bytes must still equal
        // those from before.
        bool recorded;
        // The second voice, one whole rest, stays implied: no rest of it is
        // drawn or exported. Seven eighths take no single rest.
        bool secondVoiceUnused;
    } cases[] = {
        {"a quarter on beat 2", 60480, {1}, 3, 60480, true, true},
        {"an eighth on the second half of beat 3 halves the measure", 30240, {5}, 7, 30240, true, false},
        {"every eighth: the halving is taken back", 30240, {0, 1, 2, 3, 4, 5, 6, 7}, 4, 60480, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document per case keeps one case's edits out of the next.
        ASSERT_TRUE(document.OnNewDocument());
        score = addScore(makeScore(2, 2));
        measure = score->staff(0)->measure(0);
        for (int s = 0; s < 2; ++s) {
            fillVoice(score->staff(s)->measure(0), 0, 1, c.value);
            // Twice it is 241920, four times the quarter value 60480: one rest filling the 4/4
            // measure.
            fillVoice(score->staff(s)->measure(0), 1, 0, 241920);
        }
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        selection().clear();
        // The notes are selected, not their chords.
        for (int index : c.selected)
            selection().add(chord(0, index)->note(0));

        // In the second case eighth 5 is the second half of beat 3, so beats shrink to 30240 and 8
        // - 1 = 7 remain; removing all eight eighths takes the halving back to 4 beats of 60480
        // and records nothing.
        EdVoiceCommands::cmdRemoveBeat();
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(score->staff(s)->measure(0)->beats(), c.beats) << s;
            EXPECT_EQ(score->staff(s)->measure(0)->beatTicks(), c.beatTicks) << s;
            EXPECT_EQ(score->staff(s)->measure(0)->isSecondVoiceUnused(), c.secondVoiceUnused) << s;
        }
        EXPECT_EQ(steps(), c.recorded ? 1 : 0);
        if (c.recorded) {
            ASSERT_TRUE(EdUndoRedo::undo());
        }
        EXPECT_TRUE(sameBytes(bytes(), before));
    }

    // A measure alone holds no chord, so the command only hints.
    select({measure});
    EdVoiceCommands::cmdRemoveBeat();
    EXPECT_EQ(context.hints, std::vector<unsigned>{32995}) << "no chord";
}

// Three of the four quarters of a bar, selected at once, go as they go one
// at a time; Undo brings the bar back and Redo takes the beats again.
TEST_F(EdVoiceCommandsTest, removeBeatTakesThreeOfFourBeatsAndUndoes)
{
    const BcArray<unsigned char> before = bytes();
    // The fourth quarter is the one not selected, so its key number must survive.
    const int kept = chord(0, 3)->note(0)->keyNumber();
    select({chord(0, 0)->note(0), chord(0, 1)->note(0), chord(0, 2)->note(0)});

    EdVoiceCommands::cmdRemoveBeat();
    EXPECT_TRUE(context.hints.empty());
    EXPECT_TRUE(context.noticeIds.empty());
    ASSERT_EQ(steps(), 1);
    auto expectOneBeat = [this, kept] {
        MnMeasure* bar = score->staff(0)->measure(0);
        EXPECT_EQ(bar->beats(), 1);
        EXPECT_EQ(bar->beatTicks(), 60480);
        ASSERT_EQ(bar->voiceChords(0).count(), 1);
        ASSERT_EQ(bar->voiceChords(0)[0]->noteCount(), 1);
        EXPECT_EQ(bar->voiceChords(0)[0]->note(0)->keyNumber(), kept) << "the last beat's note stays";
        EXPECT_EQ(score->staff(1)->measure(0)->beats(), 1) << "the bar in every staff";
        // The second measure keeps its four beats.
        EXPECT_EQ(score->staff(0)->measure(1)->beats(), 4);
    };
    expectOneBeat();
    const BcArray<unsigned char> after = bytes();

    // The works are read back from the history.
    const auto scoreOfDocument = [this] {
        const BcArray<MnElement*>& works = document.works();
        // The last work is taken as the score, since after Undo or Redo the held score pointer may
        // no longer be the document's.
        return static_cast<MnScore*>(works[works.count() - 1]);
    };
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_EQ(scoreOfDocument()->staff(0)->measure(0)->beats(), 4);
    ASSERT_TRUE(EdUndoRedo::redo());
    score = scoreOfDocument();
    expectOneBeat();
    EXPECT_TRUE(sameBytes(bytes(), after));
}

// A note held on from a note of a removed beat follows another note once the
// beat goes: it is struck again, and Undo ties it once more.
TEST_F(EdVoiceCommandsTest, removeBeatStrikesAgainTheNoteHeldOnFromTheBeat)
{
    // As the checks below show, the tied flag marks a note held on from the note before it: chord
    // 2 from chord 1 and chord 3 from chord 2.
    chord(0, 2)->note(0)->setTied(true);
    chord(0, 3)->note(0)->setTied(true);
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    select({chord(0, 1)->note(0)});
    EdVoiceCommands::cmdRemoveBeat();
    ASSERT_EQ(steps(), 1);
    ASSERT_EQ(measure->voiceChords(0).count(), 3);
    // Old chord 2 now sits at index 1; its tie pointed at the removed beat, so it is struck again.
    EXPECT_FALSE(chord(0, 1)->note(0)->isTied()) << "held on from the removed beat";
    EXPECT_TRUE(chord(0, 2)->note(0)->isTied()) << "held on from a note that stays";
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_TRUE(sameBytes(bytes(), before));
}
