/*
 * Checks a staff's own clef, key and meter, the staff changes inserted after its start, its
 * measures, and how the staff and its changes are read and written. The staff itself is the
 * definition in force from its start, and definitionAt and the onward setters go through the staff
 * and then its changes in time order. Records are checked whole and also cut apart: recordsApartOf
 * splits the written bytes at the filer's marks, and readApart hands the measure records back
 * through MnMeasureRecords while the staff reads its frame. Other tests cover the lowest changed
 * measure reported to a reader, edit counts that stay distinct across staves built at one address,
 * voice counting and tablature removal.
 */
#include "model/MnStaff.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureRecords.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTicks.h"
#include "model/ModelBuilders.h"
#include "model/RecordBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

TEST(MnStaff, ANewStaffHasOneMeasureOfItsMeter)
{
    MnScore score;
    // A staff built with 6/8 takes treble, key 0 and one 6-beat measure, numbered from 1.
    MnStaff staff(&score, 0, MnTime6_8);
    EXPECT_EQ(staff.clef(), MnClefTreble);
    EXPECT_EQ(staff.key(), 0);
    EXPECT_EQ(staff.time(), MnTime6_8);
    ASSERT_EQ(staff.measureCount(), 1);
    EXPECT_EQ(staff.measure(0)->index(), 1);
    EXPECT_EQ(staff.measure(0)->beats(), 6);
    EXPECT_EQ(staff.measure(0)->parent(), &staff);
    EXPECT_EQ(staff.spacing(), 20.0);
    EXPECT_EQ(staff.tablature(), nullptr);
    EXPECT_EQ(staff.parent(), &score);
    // As the first definition, the staff shows its clef, key and meter.
    EXPECT_TRUE(staff.changesClef());
    EXPECT_TRUE(staff.changesKey());
    EXPECT_TRUE(staff.changesTime());
    // The meter's width depends on the meter: 4 for 6/8 and 7 for 12/8.
    EXPECT_EQ(staff.timeSignatureWidth(), 4.0);
    staff.setTimeType(MnTime12_8);
    EXPECT_EQ(staff.timeSignatureWidth(), 7.0);
}

TEST(MnStaff, DefinitionsInEffectAndStaffChanges)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    // Time 0 belongs to the staff itself, so no change is made there, and a second change at a
    // time already taken is refused too.
    EXPECT_FALSE(staff->insertStaffChange(0));
    ASSERT_TRUE(staff->insertStaffChange(MnTicksHalf));
    EXPECT_FALSE(staff->insertStaffChange(MnTicksHalf));
    // Changes are kept in time order, so the quarter change, inserted later, becomes change 0.
    ASSERT_TRUE(staff->insertStaffChange(MnTicksQuarter));
    ASSERT_EQ(staff->changeCount(), 2);
    MnStaffChange* early = staff->change(0);
    MnStaffChange* late = staff->change(1);
    EXPECT_EQ(early->startTime(), MnTicksQuarter);
    EXPECT_EQ(early->parent(), staff);

    // With true, times at or before 0 give the staff and a time where nothing starts (100) gives
    // null. With false, the latest definition starting at or before the time answers, so quarter +
    // 1 gives early and quarter - 1 gives the staff.
    EXPECT_EQ(staff->definitionAt(0, true), staff);
    EXPECT_EQ(staff->definitionAt(-5, true), staff);
    EXPECT_EQ(staff->definitionAt(100, true), nullptr);
    EXPECT_EQ(staff->definitionAt(MnTicksQuarter, true), early);
    EXPECT_EQ(staff->definitionAt(MnTicksQuarter + 1, false), early);
    EXPECT_EQ(staff->definitionAt(MnTicksHalf * 9, false), late);
    EXPECT_EQ(staff->definitionAt(MnTicksQuarter - 1, false), staff);

    // A change that repeats everything shows a clef; one with a new key and
    // the same clef does not; one with a new meter alone changes only that.
    EXPECT_TRUE(early->changesClef());
    EXPECT_FALSE(early->changesKey());
    EXPECT_FALSE(early->changesTime());
    // A change that shows only its clef is 6 wide; one whose only new value is its meter is 0
    // wide.
    EXPECT_EQ(early->width(), 6.0);
    early->setKey(3);
    EXPECT_FALSE(early->changesClef());
    EXPECT_TRUE(early->changesKey());
    // late then repeats early's key 3, so only its meter is new.
    late->setKey(3);
    late->setTimeType(MnTime3_4);
    EXPECT_FALSE(late->changesClef());
    EXPECT_FALSE(late->changesKey());
    EXPECT_TRUE(late->changesTime());
    EXPECT_EQ(late->width(), 0.0);
    // A change cannot be moved by moveTo.
    EXPECT_FALSE(late->moveTo(GePoint2d(1.0, 1.0)));

    // Only changes that keep the meter move, and only to free times.
    EXPECT_FALSE(staff->moveStaffChange(late, MnTicksPerWhole));
    EXPECT_FALSE(staff->moveStaffChange(early, MnTicksHalf));
    EXPECT_FALSE(staff->moveStaffChange(early, 0));
    // Moved past late, early now follows it in the list and carries late's 3/4 along with its own
    // key 3.
    ASSERT_TRUE(staff->moveStaffChange(early, MnTicksPerWhole));
    EXPECT_EQ(staff->change(1), early);
    EXPECT_EQ(early->time(), MnTime3_4);
    EXPECT_EQ(early->key(), 3);
}

TEST(MnStaff, MiddleCPositionPerClef)
{
    // Code 7 gives the same -10 as treble.
    const int expected[][2] = {{MnClefTreble, -10}, {MnClefBass, 2}, {MnClefAlto, -4}, {MnClefTenor, -2}, {7, -10}};
    for (const auto& e : expected)
        EXPECT_EQ(middleCPosition(e[0]), e[1]) << e[0];
}

TEST(MnStaff, InsertedMeasuresAreNumberedAndShiftTheChanges)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    // Appending leaves the staff with two measures, so index 3 is past the count and refused.
    ASSERT_TRUE(staff->insertMeasure(-1, MnTime4_4));
    ASSERT_TRUE(staff->insertStaffChange(MnTicksPerWhole));
    EXPECT_FALSE(staff->insertMeasure(3, MnTime4_4));
    ASSERT_TRUE(staff->insertMeasure(2, MnTime4_4)); // the count: appends
    // A 3/4 measure at the front renumbers the measures 1 to 4 and pushes the change later.
    ASSERT_TRUE(staff->insertMeasure(0, MnTime3_4));
    ASSERT_EQ(staff->measureCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(staff->measure(i)->index(), i + 1);
    EXPECT_EQ(staff->measure(0)->beats(), 3);
    // 181440 is one 3/4 measure: version 1 below maps 96 of 384 ticks to 60480, a quarter, so a
    // whole is 241920 and three quarters are 181440.
    EXPECT_EQ(staff->change(0)->startTime(), MnTicksPerWhole + 181440);
}

// What a reader building the staff in time order found in the measures
// before the lowest one reported holds; anything that moves measures
// reports them all.
TEST(MnStaff, LowestChangedMeasureSinceAsked)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    // The first ask reports -1, meaning all measures; an ask with nothing changed since the last
    // one reports INT_MAX.
    EXPECT_EQ(staff->takeLowestChangedMeasure(), -1);
    EXPECT_EQ(staff->takeLowestChangedMeasure(), INT_MAX);
    ASSERT_TRUE(staff->insertMeasure(-1, MnTime4_4));
    ASSERT_TRUE(staff->insertMeasure(-1, MnTime4_4));
    // After two appended measures, the lowest new one is the second, index 2.
    EXPECT_EQ(staff->takeLowestChangedMeasure(), staff->measure(1)->index());
    ASSERT_NE(staff->measure(2)->addNote(0, 0, 0, 4, MnAccidentalNone, MnTicksQuarter, false), nullptr);
    // Notes in measures 3, 2 and 3 again report the lowest of them, measure 2.
    ASSERT_NE(staff->measure(1)->addNote(0, 0, 2, 4, MnAccidentalNone, MnTicksQuarter, false), nullptr);
    ASSERT_NE(staff->measure(2)->addNote(0, 0, 4, 4, MnAccidentalNone, MnTicksQuarter, false), nullptr);
    EXPECT_EQ(staff->takeLowestChangedMeasure(), staff->measure(1)->index());
    ASSERT_TRUE(staff->insertMeasure(-1, MnTime4_4));
    // Inserting, here at position 1, moves measures, so the next ask reports -1 for all.
    ASSERT_TRUE(staff->insertMeasure(1, MnTime4_4));
    EXPECT_EQ(staff->takeLowestChangedMeasure(), -1);
}

TEST(MnStaff, VoiceCountSeesTheSecondVoiceOnlyWhereItHoldsMusic)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    staff->insertMeasure(-1, MnTime4_4);
    EXPECT_EQ(staff->voiceCount(), 1);
    MnChord* chord = setVoice(staff->measure(1), 1, {MnTicksPerWhole});
    // A second voice whose only chord is hidden does not count.
    chord->setHidden(true);
    EXPECT_EQ(staff->voiceCount(), 1);
    // A note in that chord gives the voice music, and the count becomes 2.
    chord->addNote(2, 4, 3, false);
    EXPECT_EQ(staff->voiceCount(), 2);
}

TEST(MnStaff, RemovingTheTablatureAdjustsTheGroupsThatBracketedIt)
{
    MnScore score;
    score.insertStaff(-1);
    score.insertStaff(-1);
    MnStaff* last = score.staff(1);
    // Staff 1 gets a tablature; the pair covers it, and the other group is made with (1, 1).
    last->setTablature(new MnTablature(last));
    MnPartGroup* pair = score.addPartGroup(0, 2);
    MnPartGroup* single = score.addPartGroup(1, 1);
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(pair->coversTablature());
    // removeChild refuses anything that is not the staff's child, here another staff.
    EXPECT_FALSE(last->removeChild(score.staff(0)));
    EXPECT_TRUE(last->removeChild(last->tablature()));
    EXPECT_EQ(last->tablature(), nullptr);
    // Taking the tablature away removes the (1, 1) group and leaves the pair, which no longer
    // covers a tablature.
    ASSERT_EQ(score.partGroupCount(), 1);
    EXPECT_EQ(score.partGroup(0), pair);
    EXPECT_FALSE(pair->coversTablature());
}

TEST(MnStaff, RemovingChangesMeasuresAndOtherChildren)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    staff->insertMeasure(-1, MnTime4_4);
    staff->insertStaffChange(MnTicksQuarter);
    staff->insertStaffChange(MnTicksPerWhole);
    // Setting 3/4 on the whole-note change makes it a time signature.
    staff->change(1)->setTimeType(MnTime3_4);
    // The quarter change goes first, which leaves the 3/4 change as change 0.
    EXPECT_TRUE(staff->removeChild(staff->change(0)));
    EXPECT_EQ(staff->changeCount(), 1);
    // A time signature goes too, re-barring the score to the meter before it.
    EXPECT_TRUE(staff->removeChild(staff->change(0)));
    EXPECT_EQ(staff->changeCount(), 0);
    // Removing a measure leaves one, renumbered 1; that last measure cannot be removed.
    EXPECT_TRUE(staff->removeChild(staff->measure(0)));
    ASSERT_EQ(staff->measureCount(), 1);
    EXPECT_EQ(staff->measure(0)->index(), 1);
    EXPECT_FALSE(staff->removeChild(staff->measure(0)));
}

TEST(MnStaff, ChangeRecords)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    staff->setTimeType(MnTime6_8);
    const struct
    {
        const char* name;
        int version;
        Bytes record;
        bool ok;
        int time;
        int type;
    } cases[] = {
        {"version 5", 5, RecordBuilder().character(1).character(-3).character(5).integer(120960).done(), true, 120960, 5},
        {"version 1 counts 384 ticks to the whole note", 1, RecordBuilder(1).character(1).character(0).integer(96).done(), true,
         60480, MnTime6_8},
        {"version 2 has no time byte", 2, RecordBuilder(2).character(1).character(0).integer(60480).done(), true, 60480, MnTime6_8},
        {"a change at time 0 is damaged", 5, RecordBuilder().character(1).character(0).character(1).integer(0).done(), false, 1,
         MnTime4_4},
        {"a key of 8 sharps is damaged", 5, RecordBuilder().character(1).character(8).character(1).integer(5).done(), false, 1,
         MnTime6_8},
        {"an unknown clef is damaged", 5, RecordBuilder().character(5).character(0).character(1).integer(5).done(), false, 1,
         MnTime6_8},
        {"an unknown meter is damaged", 5, RecordBuilder().character(0).character(0).character(11).integer(5).done(), false, 1,
         MnTime6_8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a change at time 1 with the staff's 6/8, so a refused record shows
        // what it left behind: time stays 1. The time-0 case leaves the meter at 4/4, and the
        // other refused cases leave it at 6/8.
        MnStaffChange change(staff, 1, 0, 0, staff->time());
        // readRecord reads at the given version; in both older cases 60480 is a quarter, which
        // version 1 writes as 96 of 384.
        EXPECT_EQ(readRecord(change, c.record, c.version), c.ok);
        EXPECT_EQ(change.startTime(), c.time);
        EXPECT_EQ(change.time(), c.type);
    }
}

namespace {

// A staff's record cut as the undo history keeps it: the frame, with the
// measures' records left out, and those records apart.
struct RecordsApart
{
    // The staff's bytes with each measure record cut out, kept in order.
    Bytes frame;
    // One entry per measure record, in the order they were written.
    std::vector<Bytes> records;
};

RecordsApart recordsApartOf(const MnStaff& staff)
{
    BcMemoryFiler filer;
    BcArray<int> marks;
    // While marks are kept, the filer notes offsets in pairs, the start and end of each measure
    // record; keeping stops before the bytes are taken.
    filer.keepMarks(&marks);
    staff.write(filer);
    filer.keepMarks(nullptr);
    const Bytes whole = bytesOf(filer);
    RecordsApart apart;
    int framed = 0;
    // Bytes before each pair's start go to the frame and the pair's range becomes a record; a last
    // odd mark is ignored.
    for (int i = 0; i + 1 < marks.count(); i += 2) {
        apart.frame.insert(apart.frame.end(), whole.begin() + framed, whole.begin() + marks[i]);
        apart.records.emplace_back(whole.begin() + marks[i], whole.begin() + marks[i + 1]);
        framed = marks[i + 1];
    }
    // Whatever follows the last record closes the frame.
    apart.frame.insert(apart.frame.end(), whole.begin() + framed, whole.end());
    return apart;
}

// Reads the staff from the frame, its measures from the records apart;
// allRead tells whether the staff took every record.
bool readApart(MnStaff& staff, const RecordsApart& apart, bool& allRead)
{
    BcMemoryFiler filer;
    fillFiler(filer, apart.frame);
    // The records object is alive while staff.read runs. Its callback hands out each record by
    // index, and it takes the frame's version.
    MnMeasureRecords records(
        int(apart.records.size()),
        [&apart](int index, const unsigned char*& bytes, int& size) {
            // bytes points into apart's vectors, so apart must outlive the reading.
            bytes = apart.records[size_t(index)].data();
            size = int(apart.records[size_t(index)].size());
        },
        filer.version());
    const bool read = staff.read(filer);
    // Asked only after staff.read, once the staff has taken what it would.
    allRead = records.allRead();
    return read;
}

} // namespace

// A staff with words, a tuplet, a tied second voice and a tablature read
// from its frame and its measures' records apart is the staff read whole;
// a record that does not read exactly as one measure, or a frame that
// claims other measures than there are records, fails the reading or
// leaves records unread.
TEST(MnStaff, AStaffReadWithItsMeasureRecordsApartIsTheStaffReadWhole)
{
    // Six measures of four quarters each, with pitches stepping through (i + q) % 7.
    StaffFixture fixture(6);
    MnStaff* staff = fixture.staff;
    for (int i = 0; i < 6; ++i) {
        for (int q = 0; q < 4; ++q)
            ASSERT_NE(fixture.measure(i)->addNote(0, q * MnTicksQuarter, (i + q) % 7, 4, MnAccidentalNone,
                                                  MnTicksQuarter, false),
                      nullptr);
    }
    ASSERT_TRUE(fixture.measure(2)->makeTuplet(0, MnTicksQuarter, 2 * MnTicksQuarter, 3, false));
    ASSERT_NE(fixture.measure(3)->addNote(1, 0, 2, 3, MnAccidentalNone, 2 * MnTicksQuarter, true), nullptr);
    staff->addLyric(0, 0)->setText(BcString("one two three four five six seven"));
    staff->setTablature(new MnTablature(staff));
    const RecordsApart apart = recordsApartOf(*staff);
    // Six measures give six records.
    ASSERT_EQ(apart.records.size(), 6u);

    MnScore other;
    bool allRead = false;
    ASSERT_TRUE(readApart(*other.staff(0), apart, allRead));
    EXPECT_TRUE(allRead);
    // The staff read apart must write the same record as the original.
    EXPECT_EQ(recordOf(*other.staff(0)), recordOf(*staff));
    EXPECT_EQ(other.staff(0)->measure(5)->index(), 6);

    struct Damage
    {
        const char* name;
        void (*apply)(RecordsApart&);
        bool reads;
    };
    const Damage damages[] = {
        {"a record cut short", [](RecordsApart& a) { a.records[3].pop_back(); }, false},
        {"a record with a byte more", [](RecordsApart& a) { a.records[3].push_back(0); }, false},
        {"a record missing", [](RecordsApart& a) { a.records.pop_back(); }, false},
        {"a record more than the frame holds", [](RecordsApart& a) { a.records.push_back(a.records[0]); }, true},
    };
    // Each damage is applied to a copy. The read must match the expected result and must never
    // both succeed and use every record.
    for (const Damage& damage : damages) {
        RecordsApart damaged = apart;
        damage.apply(damaged);
        MnScore read;
        const bool reads = readApart(*read.staff(0), damaged, allRead);
        EXPECT_EQ(reads, damage.reads) << damage.name;
        EXPECT_FALSE(reads && allRead) << damage.name;
    }
}


// What is found of a staff (whether it has slurs, its settled columns, its
// tablature's ink) is kept under its address and its edit count: a staff
// made where another died, and edited as that one was, shows counts of its
// own.
TEST(MnStaff, AStaffMadeWhereAnotherDiedShowsEditCountsOfItsOwn)
{
    MnScore score;
    // Raw storage, so that both staves are built at one address.
    alignas(MnStaff) unsigned char storage[sizeof(MnStaff)];
    std::vector<unsigned long long> shown;
    for (int life = 0; life < 2; ++life) {
        // Placement new reuses the storage in the same score each time.
        MnStaff* staff = ::new (storage) MnStaff(&score, 0, MnTime4_4);
        shown.push_back(staff->measureEditCount());
        ASSERT_NE(staff->measure(0)->setNote(0, 0, 0, 5, MnAccidentalNone, MnTicksQuarter, false), nullptr);
        shown.push_back(staff->measureEditCount());
        // The count is read at the start and after each step; each step is expected to change it.
        staff->measureTimesChanged();
        shown.push_back(staff->measureEditCount());
        // Destroyed by hand, since placement new built it.
        staff->~MnStaff();
    }
    std::vector<unsigned long long> distinct = shown;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // All six counts differ across both lives, and they come out in increasing order.
    EXPECT_EQ(distinct.size(), shown.size());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "a count never goes back";
}

// Every change stores a clef, a key and a meter. A clef or key the user sets
// holds on through the later changes that only carried the old one, and
// stops at the first change that set one of its own.
TEST(MnStaff, AClefOrKeySetOnwardPassesTheChangesThatOnlyCarriedTheOldOne)
{
    enum Setting
    {
        Clef,
        Key
    };
    struct Row
    {
        const char* name;
        Setting setting;
        std::vector<int> before; // the staff's, then its changes at measures 2, 5 and 7
        int at;                  // 0 the staff, 1..3 its changes
        int value;
        std::vector<int> after;
    };
    const int T = MnClefTreble, B = MnClefBass, A = MnClefAlto;
    // In the row "a change that went back", key 1 set at the staff passes nothing, because the
    // change at measure 2 holds its own 2. In the row "a key changed back", 0 set where the old
    // key was 4 reaches measure 5's 4 and stops at measure 7's 0.
    const Row rows[] = {
        {"a key at measure 2 reaches every change that held the old one", Key, {0, 0, 0, 0}, 1, 3, {0, 3, 3, 3}},
        {"the staff's own key too", Key, {-1, -1, -1, -1}, 0, 2, {2, 2, 2, 2}},
        {"a key stops at a change with a key of its own", Key, {0, 0, -2, -2}, 1, 3, {0, 3, -2, -2}},
        {"a change that went back to the old key keeps it", Key, {0, 2, 0, 0}, 0, 1, {1, 2, 0, 0}},
        {"a key changed back passes what held it", Key, {0, 4, 4, 0}, 1, 0, {0, 0, 0, 0}},
        {"the same key changes nothing", Key, {0, 0, -3, 0}, 1, 0, {0, 0, -3, 0}},
        {"a clef at measure 2 reaches every change that held the old one", Clef, {T, T, T, T}, 1, B, {T, B, B, B}},
        {"a clef stops at a change with a clef of its own", Clef, {T, T, A, A}, 0, B, {B, B, A, A}},
        {"the last change has none after it", Clef, {T, T, T, T}, 3, A, {T, T, T, A}},
    };
    for (const Row& row : rows) {
        // Eight measures, with changes at 1-based measures 2, 5 and 7.
        StaffFixture fixture(8);
        MnStaff* staff = fixture.staff;
        // definitions[0] is the staff, followed by its changes in order.
        std::vector<MnStaffDefinition*> definitions = {staff};
        for (int measure : {1, 4, 6}) {
            ASSERT_TRUE(staff->insertStaffChange(staff->measureStartTime(measure)));
            definitions.push_back(staff->change(staff->changeCount() - 1));
        }
        // The change at measure 5 carries a meter of its own: a clef or key
        // does not stop there, and leaves the meter alone.
        definitions[2]->setTimeType(MnTime3_4);
        // The starting values are set one by one, and then the other setting is saved so the test
        // can check it stays.
        for (size_t d = 0; d < definitions.size(); ++d)
            ASSERT_TRUE(row.setting == Key ? definitions[d]->setKey(row.before[d])
                                           : definitions[d]->setClef(row.before[d]));
        std::vector<int> untouched;
        for (MnStaffDefinition* definition : definitions)
            untouched.push_back(row.setting == Key ? definition->clef() : definition->key());

        MnStaffDefinition* target = definitions[row.at];
        // The call returns true for every row, even when nothing changes.
        ASSERT_TRUE(row.setting == Key ? staff->setKeyOnward(target, row.value)
                                       : staff->setClefOnward(target, row.value))
            << row.name;
        std::vector<int> after, other;
        for (MnStaffDefinition* definition : definitions) {
            after.push_back(row.setting == Key ? definition->key() : definition->clef());
            other.push_back(row.setting == Key ? definition->clef() : definition->key());
        }
        EXPECT_EQ(after, row.after) << row.name;
        EXPECT_EQ(other, untouched) << row.name;
        // change(1), at measure 5, keeps its 3/4.
        EXPECT_EQ(staff->change(1)->time(), MnTime3_4) << row.name;
    }
}

TEST(MnStaff, AClefOrKeySetOnwardRefusesWhatIsNotItsStaffsOrNoCode)
{
    MnScore score;
    score.insertStaff(-1);
    score.insertMeasure(-1);
    MnStaff* upper = score.staff(0);
    MnStaff* lower = score.staff(1);
    // Both staves get a change at the start of measure 2.
    const int second = upper->measureStartTime(1);
    ASSERT_TRUE(upper->insertStaffChange(second));
    ASSERT_TRUE(lower->insertStaffChange(second));
    MnStaffChange* lowerChange = lower->change(0);

    // Definitions that belong to another staff are refused.
    EXPECT_FALSE(upper->setKeyOnward(lower, 2)) << "another staff";
    EXPECT_FALSE(upper->setClefOnward(lowerChange, MnClefBass)) << "another staff's change";
    // 8 is refused as a key and 99 as a clef.
    EXPECT_FALSE(upper->setKeyOnward(upper, 8)) << "no key";
    EXPECT_FALSE(upper->setClefOnward(upper, 99)) << "no clef";
    // After every refusal, all four definitions keep key 0 and treble.
    for (const MnStaffDefinition* definition :
         {static_cast<const MnStaffDefinition*>(upper), static_cast<const MnStaffDefinition*>(upper->change(0)),
          static_cast<const MnStaffDefinition*>(lower), static_cast<const MnStaffDefinition*>(lowerChange)}) {
        EXPECT_EQ(definition->key(), 0);
        EXPECT_EQ(definition->clef(), MnClefTreble);
    }
}

// A meter set at a change already holds on through the later changes that
// carried the old one (those of a clef or a key alone), as far as the run of
// measures it re-bars.
TEST(MnStaff, AMeterSetAtAChangePassesTheLaterClefAndKeyChanges)
{
    StaffFixture fixture(8);
    MnStaff* staff = fixture.staff;
    // Changes at measures 2, 5 and 7; the second then sets bass and the third sets key 2.
    for (int measure : {1, 4, 6})
        ASSERT_TRUE(staff->insertStaffChange(staff->measureStartTime(measure)));
    staff->change(1)->setClef(MnClefBass);
    staff->change(2)->setKey(2);

    // The 2/4 set at measure 2 reaches both later changes, which only carried the old meter.
    ASSERT_TRUE(staff->change(0)->setTime(MnTime2_4));
    for (int c = 0; c < staff->changeCount(); ++c)
        EXPECT_EQ(staff->change(c)->time(), MnTime2_4) << c;
    // They hold 2/4 without showing a meter change.
    EXPECT_FALSE(staff->change(1)->changesTime());
    EXPECT_FALSE(staff->change(2)->changesTime());
}
