/*
 * Tests the staff page: the map between time radios and time codes, and the storing of clef, key
 * and time from the page's radios and pictures. It also covers where a time signature may go,
 * mixed selections across staves and changes, the refusal of a meter that would split a tuplet,
 * and how a key or clef chosen at one staff change carries through a later one. Each test builds
 * scores through the fixture, loads staves or staff changes into a page and clicks controls by id.
 * It then checks the model, the notices collected in the fixture's context and the undo step
 * count; the last test also compares byte snapshots around undo and redo.
 */
#include "editing/EdUndoRedo.h"
#include "foundation/BcStringResources.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnStaffChange.h"
#include "panels/UiStaffDlg.h"
#include "tests/panels/PageFixture.h"

namespace {

// Ids of the first control in the clef, key and time groups, and of the time box.
enum
{
    clefGroup = 1000,
    keyGroup = 1004,
    timeGroup = 1008,
    timeBox = 1057,
};

// Inserts a staff change at time and returns the definition found there if it is an MnStaffChange,
// else null. Failures here are recorded but do not stop the test.
MnStaffChange* changeAt(MnStaff* staff, int time)
{
    EXPECT_TRUE(staff->insertStaffChange(time));
    MnStaffDefinition* made = staff->definitionAt(time, true);
    EXPECT_NE(made, nullptr);
    return made && made->isKindOf(MnStaffChange::staticClass()) ? static_cast<MnStaffChange*>(made) : nullptr;
}

}

TEST(StaffPageTimeTest, theRadiosStandForTheirCodesBothWays)
{
    const int codes[11] = {MnTimeCommon, MnTime4_4, MnTime2_4, MnTime2_2, MnTimeCut, MnTime3_4,
                           MnTime3_8,    MnTime6_4, MnTime6_8, MnTime9_8, MnTime12_8};
    // Each of the 11 radio indexes maps to its code and back again.
    for (int index = 0; index < 11; ++index) {
        EXPECT_EQ(UiStaffDlg::timeCodeOfIndex(index), codes[index]) << index;
        EXPECT_EQ(UiStaffDlg::timeIndexOfCode(codes[index]), index) << index;
    }
    // An index or code outside the table falls back to common time at index 0.
    for (int outside : {-1, 11, 99}) {
        EXPECT_EQ(UiStaffDlg::timeCodeOfIndex(outside), MnTimeCommon) << outside;
        EXPECT_EQ(UiStaffDlg::timeIndexOfCode(outside), 0) << outside;
    }
}

TEST_F(PageFixture, theStaffPageStoresClefKeyAndTimeFromItsPicturesAndRadios)
{
    MnScore* score = addScore(makeScore(2, 2));
    MnStaff* staff = score->staff(0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiStaffDlg>(controls);
    ASSERT_TRUE(load(*page, {staff}));
    EXPECT_EQ(controls->radioIndex(clefGroup), MnClefTreble);
    // Key radios run from seven flats to seven sharps, so index 7 is no key, and a key of 2 is
    // index 9.
    EXPECT_EQ(controls->radioIndex(keyGroup), 7);
    EXPECT_EQ(controls->radioIndex(timeGroup), 0) << "the common-time sign";
    EXPECT_TRUE(controls->isEnabled(timeBox));

    struct Row
    {
        const char* name;
        int control;
        int clef, key, time;
    };
    // The rows run in order, and each starts from the state the row before left, so clef and key
    // carry down the table.
    const Row rows[] = {
        {"seven flats", 1004, MnClefTreble, -7, MnTimeCommon},
        {"no key", 1012, MnClefTreble, 0, MnTimeCommon},
        {"seven sharps", 1019, MnClefTreble, 7, MnTimeCommon},
        {"two flats by picture", 1036, MnClefTreble, -2, MnTimeCommon},
        {"bass clef", 1001, MnClefBass, -2, MnTimeCommon},
        {"tenor clef by picture", 1030, MnClefTenor, -2, MnTimeCommon},
        {"the second time picture", 1047, MnClefTenor, -2, MnTime4_4},
        {"the first time picture", 1046, MnClefTenor, -2, MnTimeCommon},
        {"cut time", 1023, MnClefTenor, -2, MnTimeCut},
        {"12/8", 1061, MnClefTenor, -2, MnTime12_8},
    };
    for (const Row& row : rows) {
        int before = steps();
        controls->click(row.control);
        EXPECT_EQ(staff->clef(), row.clef) << row.name;
        EXPECT_EQ(staff->key(), row.key) << row.name;
        EXPECT_EQ(staff->time(), row.time) << row.name;
        // Every click is exactly one undo step.
        EXPECT_EQ(steps(), before + 1) << row.name;
    }
    // The time reaches the score's other staff, but the clef does not.
    EXPECT_EQ(score->staff(1)->time(), MnTime12_8) << "a time signature holds for the whole score";
    EXPECT_EQ(score->staff(1)->clef(), MnClefTreble);
}

TEST_F(PageFixture, aTimeSignatureGoesOnlyWhereItCanStart)
{
    MnScore* score = addScore(makeScore(1, 3));
    MnStaff* staff = score->staff(0);
    const int measure = staff->measure(0)->length();
    // One change half a measure into the second measure, and one at the start of the third.
    MnStaffChange* inside = changeAt(staff, measure + measure / 2);
    MnStaffChange* atStart = changeAt(staff, 2 * measure);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(atStart, nullptr);
    ASSERT_TRUE(inside->setClef(MnClefBass));
    EXPECT_TRUE(UiStaffDlg::canTakeTime(*staff));
    EXPECT_TRUE(UiStaffDlg::canTakeTime(*atStart));
    // A change inside a measure cannot take a time signature; the staff itself and a change at a
    // measure start can.
    EXPECT_FALSE(UiStaffDlg::canTakeTime(*inside));
    // The history restarts after the setup, which includes the bass clef on the inner change.
    restartHistory();

    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiStaffDlg>(controls);
    ASSERT_TRUE(load(*page, {inside}));
    EXPECT_FALSE(controls->isEnabled(timeBox));
    EXPECT_FALSE(controls->isEnabled(1046));
    EXPECT_FALSE(controls->isEnabled(1024));
    // With only the inner change loaded, the time box and its radios and pictures are disabled.
    EXPECT_EQ(page->timeEditable, 0);

    // Adding the staff enables the time controls. The clefs differ, so no clef radio is set.
    ASSERT_TRUE(load(*page, {staff, inside}));
    EXPECT_EQ(page->timeEditable, 2);
    EXPECT_TRUE(controls->isEnabled(timeBox));
    EXPECT_EQ(controls->radioIndex(clefGroup), -1);
    EXPECT_EQ(controls->radioIndex(timeGroup), 0) << "both in common time";
    // The 3/4 goes to the staff only; the inner change keeps its start time, and the mixed clefs
    // stay as they were.
    controls->click(1024);  // 3/4
    EXPECT_EQ(staff->time(), MnTime3_4);
    EXPECT_EQ(inside->startTime(), measure + measure / 2);
    EXPECT_EQ(staff->clef(), MnClefTreble) << "a mixed clef stays";
    EXPECT_EQ(inside->clef(), MnClefBass);
}

TEST_F(PageFixture, stavesOfDifferentTimesShowNoTimeButTheKeyTheyShare)
{
    MnScore* first = addScore(makeScore(1, 2));
    MnScore* second = addScore(makeScore(1, 2));
    ASSERT_TRUE(second->staff(0)->setTime(MnTime6_8));
    ASSERT_TRUE(first->staff(0)->setKey(2));
    ASSERT_TRUE(second->staff(0)->setKey(2));
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiStaffDlg>(controls);
    ASSERT_TRUE(load(*page, {first->staff(0), second->staff(0)}));
    // The loaded staves' times differ, so no time radio is set; their shared key of 2 selects
    // index 9.
    EXPECT_EQ(controls->radioIndex(timeGroup), -1);
    EXPECT_EQ(controls->radioIndex(keyGroup), 9);

    // A clef click writes the clef to both staves and leaves each staff's time.
    controls->click(1002);  // alto clef
    EXPECT_EQ(first->staff(0)->clef(), MnClefAlto);
    EXPECT_EQ(second->staff(0)->clef(), MnClefAlto);
    EXPECT_EQ(first->staff(0)->time(), MnTimeCommon);
    EXPECT_EQ(second->staff(0)->time(), MnTime6_8);
}

// A meter whose bar lines would fall inside a tuplet would lose the tuplet's
// notes: the page keeps the meter and the music, and tells the user why;
// a meter that keeps the tuplet whole is taken as before.
TEST_F(PageFixture, theStaffPageRefusesAMeterThatWouldCutATupletAndSaysWhy)
{
    // The score is built from two inserted measures instead of through makeScore.
    MnScore* empty = new MnScore();
    empty->insertMeasure(-1);
    empty->insertMeasure(-1);
    MnScore* score = addScore(empty);
    MnStaff* staff = score->staff(0);
    const int Q = MnTicksQuarter;
    MnMeasure* second = staff->measure(1);
    // The tuplet starts an eighth after the first quarter and spans one quarter, with its three
    // notes a third of a quarter apart.
    ASSERT_TRUE(second->makeTuplet(0, Q + MnTicksEighth, Q, 3, false));
    for (int k = 0; k < 3; ++k)
        ASSERT_NE(second->setNote(0, Q + MnTicksEighth + k * (Q / 3), k, 4, MnAccidentalNone, MnTicksEighth, false),
                  nullptr);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiStaffDlg>(controls);
    ASSERT_TRUE(load(*page, {staff}));
    const int measuresBefore = staff->measureCount();
    const int stepsBefore = steps();

    controls->click(1024); // 3/4: a bar line at the fourth eighth of the second measure
    EXPECT_EQ(staff->time(), MnTimeCommon);
    EXPECT_EQ(staff->measureCount(), measuresBefore);
    EXPECT_EQ(staff->measure(1)->voiceChords(0).count(), second->voiceChords(0).count());
    // The refusal is reported through the context's notice ids, and the last id names the tuplet.
    ASSERT_FALSE(context.noticeIds.empty());
    EXPECT_EQ(context.noticeIds.back(), BcStringResources::timeCutsTuplet);
    EXPECT_EQ(controls->radioIndex(timeGroup), 0) << "the radios show the meter the staff kept";
    // At most one step, so a refused meter may leave one step or none.
    EXPECT_LE(steps(), stepsBefore + 1);

    // Cleared so that any notice raised by the 2/2 click would show.
    context.noticeIds.clear();
    controls->click(1022); // 2/2 only relabels
    EXPECT_EQ(staff->time(), MnTime2_2);
    EXPECT_TRUE(context.noticeIds.empty());
}

// Every change stores a clef, a key and a meter: a key or clef chosen at the
// second measure holds on through a later change that brought only a new
// meter, instead of the old one coming back there, and one undo step gives
// the old state back.
TEST_F(PageFixture, aKeyOrClefChosenAtAChangeHoldsThroughALaterChangeOfMeterAlone)
{
    MnScore* score = addScore(makeScore(1, 8));
    MnStaff* staff = score->staff(0);
    // Changes at the starts of the fifth and second measures; the later one is made first.
    MnStaffChange* meter = changeAt(staff, staff->measureStartTime(4));
    MnStaffChange* second = changeAt(staff, staff->measureStartTime(1));
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(second, nullptr);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiStaffDlg>(controls);
    ASSERT_TRUE(load(*page, {meter}));
    controls->click(1024); // 3/4 from the fifth measure on
    ASSERT_EQ(meter->time(), MnTime3_4);
    // The history restarts once the meter is set, and the byte snapshot taken here is the state
    // that two undos must give back.
    restartHistory();
    const BcArray<unsigned char> before = bytes();

    ASSERT_TRUE(load(*page, {second}));
    controls->click(1015); // three sharps
    // One step, stored at the second measure's change; the staff's own key stays 0.
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(staff->key(), 0);
    EXPECT_EQ(second->key(), 3);
    // The later change now carries key 3 as well but does not mark a key change there.
    EXPECT_EQ(meter->key(), 3) << "the meter's change carried the old key only";
    EXPECT_FALSE(meter->changesKey()) << "no naturals at the fifth measure";
    EXPECT_TRUE(meter->changesTime());
    EXPECT_EQ(meter->time(), MnTime3_4);

    controls->click(1001); // bass clef
    // The clef takes the same path: a second step, carried to the later change without marking it.
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(staff->clef(), MnClefTreble);
    EXPECT_EQ(second->clef(), MnClefBass);
    EXPECT_EQ(meter->clef(), MnClefBass);
    EXPECT_FALSE(meter->changesClef());

    ASSERT_TRUE(EdUndoRedo::undo());
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_TRUE(sameBytes(bytes(), before)) << "two clicks, two undo steps, the old staff";
    ASSERT_TRUE(EdUndoRedo::redo());
    // After undo and redo, the staff is fetched again through the document's last work instead of
    // through the old pointers.
    MnStaff* again = static_cast<MnScore*>(document.works()[document.works().count() - 1])->staff(0);
    ASSERT_EQ(again->changeCount(), 2);
    // One redo gives back only the key step, so both changes hold key 3 and the later one still
    // has a treble clef.
    EXPECT_EQ(again->change(0)->key(), 3);
    EXPECT_EQ(again->change(1)->key(), 3);
    EXPECT_EQ(again->change(1)->clef(), MnClefTreble);
}
