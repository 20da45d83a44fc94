/*
 * Tests EdCursor, which holds a staff, a voice, a time and a grace index, plus an anchor time and
 * grace index. A grace index above zero counts back from the chord that owns the grace chords, so
 * 2 is the first of two grace chords and 0 the owning chord itself. The tests build scores with
 * the EdTestScores.h helpers, place the cursor, step it with moveNext and movePrevious, and check
 * both ends of the position. Deleting the score must leave the cursor with a null staff.
 */
#include "EdTestScores.h"

#include "editing/EdCursor.h"
#include "foundation/BcClass.h"

#include <gtest/gtest.h>

TEST(EdCursor, StartsBehindTheGraceChordsThatOpenTheVoice)
{
    // One staff of two measures; the tests below read each measure as 241920 long with chords
    // every 60480.
    MnScore* score = makeScore(1, 2);
    MnStaff* staff = score->staff(0);
    // Puts two grace chords in voice 0 before the chord at index 0 of the first measure.
    addGraceChords(staff->measure(0), 0, 0, 2);
    struct Row
    {
        int voice;
        int graceIndex;
    };
    // Only voice 0 starts behind its two grace chords. Voice 1 has none, -1 stands for all voices,
    // and 5 is a voice with no chords; each of these starts at grace index 0.
    for (Row row : {Row{0, 2}, Row{1, 0}, Row{-1, 0}, Row{5, 0}}) {
        EdCursor cursor;
        // A stale position with a grace index shows that setAtStaffStart replaces the time, the
        // grace index and the anchor.
        cursor.setPosition(99, 3, false);
        EXPECT_TRUE(cursor.setAtStaffStart(staff, row.voice));
        EXPECT_EQ(cursor.staff(), staff);
        EXPECT_EQ(cursor.voice(), row.voice);
        EXPECT_EQ(cursor.time(), 0);
        EXPECT_EQ(cursor.graceIndex(), row.graceIndex) << row.voice;
        EXPECT_EQ(cursor.anchorTime(), 0);
        EXPECT_EQ(cursor.anchorGraceIndex(), row.graceIndex);
    }
    delete score;
}

TEST(EdCursor, AnExtendingMoveKeepsTheAnchor)
{
    EdCursor cursor;
    cursor.setPosition(60480, 0, false);
    // An extending move changes only the position, so the anchor stays at 60480 and grace index 0.
    cursor.setPosition(120960, 1, true);
    EXPECT_EQ(cursor.time(), 120960);
    EXPECT_EQ(cursor.graceIndex(), 1);
    EXPECT_EQ(cursor.anchorTime(), 60480);
    EXPECT_EQ(cursor.anchorGraceIndex(), 0);
    // A non-extending move pulls the anchor along to the new position.
    cursor.setPosition(0, 0, false);
    EXPECT_EQ(cursor.anchorTime(), 0);
}

TEST(EdCursor, LosesItsStaffWhenTheStaffDies)
{
    MnScore* score = makeScore(2, 1);
    EdCursor cursor;
    cursor.setAtStaffStart(score->staff(1), 0);
    ASSERT_EQ(cursor.staff(), score->staff(1));
    delete score;
    // The cursor does not keep a dead staff: deleting the score nulls its staff.
    EXPECT_EQ(cursor.staff(), nullptr);

    EdCursor unplaced;
    EXPECT_EQ(unplaced.staff(), nullptr);
    EXPECT_EQ(unplaced.voice(), -1);
    // The class registry must be able to make a cursor with no arguments.
    BcObject* made = EdCursor::staticClass()->createObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isKindOf(EdCursor::staticClass()));
    delete made;
}

// One expected step: next chooses moveNext over movePrevious, and time is the absolute time from
// the staff start.
struct CursorStep
{
    const char* name;
    bool next;
    int time;
    int graceIndex;
};

// Walks the cursor through the steps; each must land where the row says and
// answer the chord that stands there.
static void walk(EdCursor& cursor, std::initializer_list<CursorStep> steps)
{
    for (const CursorStep& step : steps) {
        MnChord* chord = step.next ? cursor.moveNext(false) : cursor.movePrevious(false);
        ASSERT_NE(chord, nullptr) << step.name;
        EXPECT_EQ(cursor.time(), step.time) << step.name;
        EXPECT_EQ(cursor.graceIndex(), step.graceIndex) << step.name;
        // The returned chord must stand at the cursor's time, taken as its measure's start plus
        // its own time.
        EXPECT_EQ(chord->measure()->startTime() + chord->time(), step.time) << step.name;
        // Grace chords are exactly the ones reached with a grace index above zero.
        EXPECT_EQ(chord->isGrace(), step.graceIndex > 0) << step.name;
    }
}

TEST(EdCursor, StepsThroughGraceChordsOnePositionAtATime)
{
    MnScore* score = makeScore(1, 2);
    MnStaff* staff = score->staff(0);
    addGraceChords(staff->measure(0), 0, 0, 2);
    EdCursor cursor;
    cursor.setAtStaffStart(staff, 0);
    ASSERT_EQ(cursor.graceIndex(), 2);
    walk(cursor, {
                     {"to the second grace chord", true, 0, 1},
                     {"to the main chord", true, 0, 0},
                     {"to the next chord", true, 60480, 0},
                     {"back to the main chord", false, 0, 0},
                     {"back to the grace chord before it", false, 0, 1},
                     {"back to the first grace chord", false, 0, 2},
                 });
    // There is nothing before the first grace chord, so the move fails and the position stays.
    EXPECT_EQ(cursor.movePrevious(false), nullptr);
    EXPECT_EQ(cursor.time(), 0);
    EXPECT_EQ(cursor.graceIndex(), 2);
    delete score;
}

TEST(EdCursor, GraceChordsAtTheEndOfAMeasureBelongToTheNextMeasuresFirstChord)
{
    MnScore* score = makeScore(1, 2);
    MnStaff* staff = score->staff(0);
    MnMeasure* first = staff->measure(0);
    // A grace chord at time first->length(), the bar line at 241920.
    MnChord* grace = new MnChord(first, 0, first->length(), 15120);
    grace->setGrace(true);
    grace->addNote(4, 5, 3, false);
    first->editableVoiceChords(0).add(grace);
    EdCursor cursor;
    // Index 3 is the last chord of the first measure, at 181440.
    ASSERT_TRUE(cursor.setAtChord(first->voiceChords(0)[3], 0, false));
    walk(cursor, {
                     {"onto the grace chord before the bar line", true, 241920, 1},
                     {"onto the next measure's first chord", true, 241920, 0},
                     {"back onto the grace chord", false, 241920, 1},
                     {"back to the last chord of the first measure", false, 181440, 0},
                 });
    delete score;
}

TEST(EdCursor, AllVoicesStepToTheNearestOnsetOfAnyVoice)
{
    MnScore* score = makeScore(1, 2);
    MnStaff* staff = score->staff(0);
    // Fills voice 1 of the first measure with chords 30240 apart, between voice 0's quarters.
    fillVoice(staff->measure(0), 1, 1, 30240);
    EdCursor cursor;
    // With voice -1 a step goes to the nearest onset in any voice.
    cursor.setAtStaffStart(staff, -1);
    walk(cursor, {
                     {"voice 1's eighth", true, 30240, 0},
                     {"both voices at the second beat", true, 60480, 0},
                     {"back to the eighth", false, 30240, 0},
                 });
    cursor.setPosition(181440, 0, false);
    walk(cursor, {
                     {"voice 1's last eighth", true, 211680, 0},
                     {"over the bar line in voice 0", true, 241920, 0},
                     {"back over the bar line to the latest chord", false, 211680, 0},
                 });
    delete score;
}

TEST(EdCursor, MovesFromBeforeTheStaffAndStopsAtItsEnds)
{
    MnScore* score = makeScore(1, 2);
    MnStaff* staff = score->staff(0);
    EdCursor cursor;
    cursor.setAtStaffStart(staff, 0);
    // Starting before the first measure, the next chord is the one at 0.
    cursor.setPosition(-30240, 0, false);
    walk(cursor, {{"a time before the first measure", true, 0, 0}});

    // 423360 is the last chord's onset, so there is nothing after it and the time stays.
    cursor.setPosition(2 * 241920 - 60480, 0, false);
    EXPECT_EQ(cursor.moveNext(false), nullptr);
    EXPECT_EQ(cursor.time(), 2 * 241920 - 60480);
    // From the staff's end time neither direction finds a chord, and the time stays.
    cursor.setPosition(2 * 241920, 0, false);
    EXPECT_EQ(cursor.moveNext(false), nullptr) << "past the last measure";
    EXPECT_EQ(cursor.movePrevious(false), nullptr);
    EXPECT_EQ(cursor.time(), 2 * 241920);

    delete score;
    EXPECT_EQ(cursor.staff(), nullptr);
    EXPECT_EQ(cursor.moveNext(false), nullptr);
    EXPECT_EQ(cursor.movePrevious(false), nullptr);
}

TEST(EdCursor, ExtendingMovesKeepTheAnchor)
{
    MnScore* score = makeScore(1, 1);
    EdCursor cursor;
    cursor.setAtStaffStart(score->staff(0), 0);
    // Two extending moves reach 120960 while the anchor stays at 0.
    ASSERT_NE(cursor.moveNext(true), nullptr);
    ASSERT_NE(cursor.moveNext(true), nullptr);
    EXPECT_EQ(cursor.time(), 120960);
    EXPECT_EQ(cursor.anchorTime(), 0);
    ASSERT_NE(cursor.movePrevious(false), nullptr);
    EXPECT_EQ(cursor.time(), 60480);
    EXPECT_EQ(cursor.anchorTime(), 60480);
    delete score;
}

TEST(EdCursor, SetAtChordAndAtMeasureStart)
{
    MnScore* score = makeScore(2, 2);
    MnMeasure* second = score->staff(0)->measure(1);
    addGraceChords(second, 0, 2, 2);
    EdCursor cursor;

    // Grace chords count in voiceChords: [2] is the first grace chord and [4] the chord they
    // belong to, at 362880.
    ASSERT_TRUE(cursor.setAtChord(second->voiceChords(0)[2], 0, false));
    EXPECT_EQ(cursor.time(), 241920 + 120960);
    EXPECT_EQ(cursor.graceIndex(), 2) << "the first of two grace chords";
    ASSERT_TRUE(cursor.setAtChord(second->voiceChords(0)[4], 0, true));
    EXPECT_EQ(cursor.graceIndex(), 0);
    EXPECT_EQ(cursor.anchorTime(), 241920 + 120960) << "same staff: the anchor stays";
    EXPECT_EQ(cursor.anchorGraceIndex(), 2);

    MnChord* other = score->staff(1)->measure(0)->voiceChords(0)[1];
    // Moving to another staff resets the anchor even when extending, and the cursor takes the
    // voice it is given.
    ASSERT_TRUE(cursor.setAtChord(other, 1, true));
    EXPECT_EQ(cursor.staff(), score->staff(1));
    EXPECT_EQ(cursor.voice(), 1);
    EXPECT_EQ(cursor.time(), 60480);
    EXPECT_EQ(cursor.anchorTime(), 60480) << "another staff: the anchor moves";
    EXPECT_FALSE(cursor.setAtChord(nullptr, 0, false));

    // The grace chord in voice 1 is what makes setAtMeasureStart land at grace index 1, with the
    // anchor moved too.
    addGraceChords(second, 1, 0, 1);
    ASSERT_TRUE(cursor.setAtMeasureStart(second, 1));
    EXPECT_EQ(cursor.staff(), score->staff(0));
    EXPECT_EQ(cursor.time(), 241920);
    EXPECT_EQ(cursor.graceIndex(), 1);
    EXPECT_EQ(cursor.anchorGraceIndex(), 1);
    delete score;
}
