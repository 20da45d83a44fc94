/*
 * Checks MnScore's own rules: the defaults of a new score and its measure number template, which
 * children may be removed, and how a new staff copies measure columns, time changes and keys. It
 * also covers how part groups follow staff insertion and removal, which ranges may be grouped, and
 * that measure columns change in every staff at once. The rest covers record round trips, the
 * limits on scale, and whether a score has slurs. groupsOf and scoreWithStaves are helpers shared
 * by the group tests.
 */
#include "model/MnScore.h"

#include "foundation/BcClass.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureNumber.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTempo.h"
#include "model/MnTicks.h"
#include "model/RecordBytes.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// One (first staff, staff count) pair per part group, in the score's group order.
typedef std::vector<std::pair<int, int>> GroupRanges;

static GroupRanges groupsOf(const MnScore& score)
{
    GroupRanges ranges;
    for (int i = 0; i < score.partGroupCount(); ++i)
        ranges.push_back({score.partGroup(i)->firstStaff(), score.partGroup(i)->staffCount()});
    return ranges;
}

// The caller deletes the result; a new score already holds one staff, so a count of 1 or less adds
// none.
static MnScore* scoreWithStaves(int count)
{
    MnScore* score = new MnScore;
    while (score->staffCount() < count)
        score->insertStaff(-1);
    return score;
}

TEST(MnScore, ANewScoreHasOneStaffPartAndTempoMark)
{
    MnScore score;
    EXPECT_EQ(score.staffCount(), 1);
    EXPECT_EQ(score.part(0)->parent(), &score);
    EXPECT_EQ(score.staff(0)->index(), 0);
    EXPECT_EQ(score.staff(0)->measureCount(), 1);
    EXPECT_EQ(score.tempoCount(), 1);
    EXPECT_TRUE(score.showsStartingTempo());
    EXPECT_FALSE(score.hidesStaves());
    EXPECT_EQ(score.scale(), 1.0);
    EXPECT_EQ(score.parent(), nullptr);

    MnMeasureNumber* measureNumber = score.measureNumberTemplate();
    EXPECT_EQ(measureNumber->parent(), &score);
    EXPECT_EQ(measureNumber->alignment(), 7);
    EXPECT_EQ(measureNumber->text(), BcString("@measure"));
    EXPECT_EQ(measureNumber->size(), 8.0);
    EXPECT_EQ(measureNumber->position().y, 7.0);

    // The flags byte sits right before the template's record.
    const Bytes record = recordOf(score);
    const Bytes numberRecord = recordOf(*measureNumber);
    ASSERT_GT(record.size(), numberRecord.size());
    EXPECT_EQ(record[record.size() - numberRecord.size() - 1], 1);

    // Creating through the class object gives the same one-staff default as the constructor; it is
    // deleted through its BcObject pointer.
    BcObject* made = MnScore::staticClass()->createObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<MnScore*>(made)->staffCount(), 1);
    delete made;
}

TEST(MnScore, MeasureNumberTemplateStaysInItsBand)
{
    MnScore score;
    MnMeasureNumber* number = score.measureNumberTemplate();
    // moveTo keeps x at 0 and holds y between 0 and 12: (5, 20) lands at (0, 12) and (3, -4) at y
    // 0. The move to (8, -1) would land on the (0, 0) it already holds and returns false.
    EXPECT_TRUE(number->moveTo(GePoint2d(5.0, 20.0)));
    EXPECT_EQ(number->position().x, 0.0);
    EXPECT_EQ(number->position().y, 12.0);
    EXPECT_TRUE(number->moveTo(GePoint2d(3.0, -4.0)));
    EXPECT_EQ(number->position().y, 0.0);
    EXPECT_FALSE(number->moveTo(GePoint2d(8.0, -1.0)));

    number->setFont(5);
    // Index 4 shows as "5": the text takes the template's font, size and alignment, while index -1
    // gives the template itself.
    MnText* text = score.measureNumberText(4);
    EXPECT_EQ(text->text(), BcString("5"));
    EXPECT_EQ(text->font(), 5);
    EXPECT_EQ(text->size(), 8.0);
    EXPECT_EQ(text->alignment(), 7);
    EXPECT_EQ(score.measureNumberText(-1), number);
}

TEST(MnScore, RemovingChildren)
{
    MnScore score;
    // The only staff can be removed neither by index nor as a child.
    EXPECT_FALSE(score.removeStaff(0));
    EXPECT_FALSE(score.removeChild(score.staff(0)));
    EXPECT_EQ(score.staffCount(), 1);

    MnTempo* first = score.tempo(0);
    // Removing the first tempo leaves the count at one and only stops it showing, while a tempo
    // added later is removed outright.
    EXPECT_TRUE(score.removeChild(first));
    EXPECT_EQ(score.tempoCount(), 1);
    EXPECT_FALSE(score.showsStartingTempo());
    score.tempoArray().add(new MnTempo(&score));
    EXPECT_TRUE(score.removeChild(score.tempo(1)));
    EXPECT_EQ(score.tempoCount(), 1);

    score.insertStaff(-1);
    score.insertStaff(-1);
    MnPart* middle = score.part(1);
    MnStaff* last = score.staff(2);
    // Removing a part removes its staff; the staff after it moves down to index 1 and its part's
    // staffIndex follows.
    EXPECT_TRUE(score.removeChild(middle));
    ASSERT_EQ(score.staffCount(), 2);
    EXPECT_EQ(score.staff(1), last);
    EXPECT_EQ(last->index(), 1);
    EXPECT_EQ(score.part(1)->staffIndex(), 1);
    EXPECT_FALSE(score.removeChild(&score));
}

TEST(MnScore, InsertingAStaffCopiesTheMeasureColumnsAndTimeChanges)
{
    MnScore score;
    MnStaff* first = score.staff(0);
    // Measure 2 is in 3/4, and a change at its start sets 3/4 and the bass clef; the barline and
    // volta settings go on that measure too.
    first->insertMeasure(-1, MnTime3_4);
    first->insertStaffChange(MnTicksPerWhole);
    first->change(0)->setTimeType(MnTime3_4);
    first->change(0)->setClef(MnClefBass);
    first->measure(1)->setBarline(MnBarlineFinal);
    first->measure(1)->setVoltaMask(2);
    first->measure(1)->setVoltaText(BcString("second"));
    // The new staff copies each column's beats, barline and volta as a measure rest, and the time
    // change, but its change keeps the treble clef.
    MnStaff* added = score.insertStaff(0);
    ASSERT_EQ(score.staff(0), added);
    EXPECT_EQ(first->index(), 1);
    ASSERT_EQ(added->measureCount(), 2);
    EXPECT_EQ(added->measure(1)->beats(), 3);
    EXPECT_TRUE(added->measure(1)->isMeasureRest(0));
    EXPECT_EQ(added->measure(1)->barline(), MnBarlineFinal);
    EXPECT_EQ(added->measure(1)->voltaMask(), 2);
    EXPECT_EQ(added->measure(1)->voltaText(true), BcString("second"));
    ASSERT_EQ(added->changeCount(), 1);
    EXPECT_EQ(added->change(0)->time(), MnTime3_4);
    EXPECT_EQ(added->change(0)->clef(), MnClefTreble);
}

TEST(MnScore, AnInsertedStaffTakesTheKeysOfTheStaffBesideIt)
{
    // Staff 0 in G major with a change of time alone to 3/4 in measure 2
    // and a change to E flat major in measure 3; staff 1 in D major.
    MnScore score;
    MnStaff* upper = score.staff(0);
    upper->insertMeasure(-1, MnTime3_4);
    upper->insertMeasure(-1, MnTime3_4);
    ASSERT_TRUE(upper->setKey(1));
    ASSERT_TRUE(upper->insertStaffChange(MnTicksPerWhole));
    upper->change(0)->setTimeType(MnTime3_4);
    // Start time of the third measure, where the key change to -3 goes.
    const int third = upper->measureStartTime(2);
    ASSERT_TRUE(upper->insertStaffChange(third));
    ASSERT_TRUE(upper->change(1)->setKey(-3));
    MnStaff* lower = score.insertStaff(-1);
    ASSERT_TRUE(lower->setKey(2));
    for (int i = 0; i < lower->changeCount(); ++i)
        ASSERT_TRUE(lower->change(i)->setKey(2));

    struct Row
    {
        const char* where;
        int index;
        int besideKey;  // the key the new staff starts in
        bool fromUpper;
    };
    const Row rows[] = {
        {"below the first staff", 1, 1, true},
        {"above the first staff", 0, 1, true},
        {"at the end, below the last", -1, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        // Rows one and two sit beside the upper staff and take its key 1 and its later change to
        // -3; row three sits below the lower one and takes 2 throughout. The time change and the
        // treble clef come through either way.
        MnStaff* added = score.insertStaff(row.index, true);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->key(), row.besideKey);
        EXPECT_EQ(added->definitionAt(MnTicksPerWhole, false)->key(), row.besideKey);
        EXPECT_EQ(added->definitionAt(MnTicksPerWhole, false)->time(), MnTime3_4);
        EXPECT_EQ(added->definitionAt(third, false)->key(), row.fromUpper ? -3 : 2);
        EXPECT_EQ(added->definitionAt(third, false)->clef(), MnClefTreble);
        // Removing each added staff returns the score to its two staves, so the indices of the
        // next row reach the same neighbours.
        score.removeStaff(added->index());
    }
}

TEST(MnScore, PartGroupsFollowInsertedAndRemovedStaves)
{
    {
        MnScore* score = scoreWithStaves(3);
        // A group (0, 3) grows to (0, 4) when a staff is inserted inside it, then shifts to (1, 4)
        // when one is inserted above it.
        score->addPartGroup(0, 3);
        score->insertStaff(1);
        EXPECT_EQ(groupsOf(*score), (GroupRanges{{0, 4}}));
        score->insertStaff(0);
        EXPECT_EQ(groupsOf(*score), (GroupRanges{{1, 4}}));
        delete score;
    }
    {
        MnScore* score = scoreWithStaves(3);
        score->addPartGroup(0, 2);
        // Removing a staff leaves the group (0, 2) with one staff, and the group goes.
        score->removeStaff(1);
        EXPECT_EQ(groupsOf(*score), GroupRanges{});
        delete score;
    }
    {
        MnScore* score = scoreWithStaves(4);
        score->addPartGroup(0, 3);
        // (0, 3) shrinks to (0, 2); removing staff 0 then leaves one staff, and the group goes.
        score->removeStaff(2);
        EXPECT_EQ(groupsOf(*score), (GroupRanges{{0, 2}}));
        score->removeStaff(0);
        EXPECT_EQ(groupsOf(*score), GroupRanges{});
        delete score;
    }
    {
        MnScore* score = scoreWithStaves(4);
        score->addPartGroup(0, 2);
        // Removing staff 2 turns the nested groups (0, 2) and (0, 3) into two copies of (0, 2),
        // and only one remains.
        score->addPartGroup(0, 3);
        score->removeStaff(2);
        EXPECT_EQ(groupsOf(*score), (GroupRanges{{0, 2}}));
        delete score;
    }
}

TEST(MnScore, WhichRangesMayBeGrouped)
{
    MnScore* score = scoreWithStaves(4);
    score->addPartGroup(0, 2);
    const struct
    {
        int first, count;
        bool allowed;
    } cases[] = {
        {1, 2, false}, // crosses (0, 2)
        {0, 3, true},  // nests around it
        {0, 2, false}, // the same range
        {1, 3, false}, // starts inside (0, 2) and ends after it
        {2, 2, true},
        {3, 2, false}, // past the last staff
        {-1, 2, false},
        {0, 0, false},
        {2, 1, false}, // one staff without a tablature
    };
    for (const auto& c : cases)
        EXPECT_EQ(score->canGroupStaves(c.first, c.count), c.allowed) << c.first << "," << c.count;
    // addPartGroup refuses a range canGroupStaves refuses, returning nullptr, and accepts (2, 2).
    EXPECT_EQ(score->addPartGroup(1, 2), nullptr);
    EXPECT_NE(score->addPartGroup(2, 2), nullptr);
    delete score;
}

TEST(MnScore, MeasureColumnsAreInsertedAndRemovedInEveryStaff)
{
    MnScore* score = scoreWithStaves(2);
    // Tick 1 lies inside the first measure of staff 1, yet measure columns are still inserted and
    // removed in both staves.
    score->staff(1)->insertStaffChange(1); // no measure starts there
    EXPECT_TRUE(score->insertMeasure(-1));
    EXPECT_TRUE(score->insertMeasure(0));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(score->staff(i)->measureCount(), 3);
        // index() counts from 1, so the third measure reports 3.
        EXPECT_EQ(score->staff(i)->measure(2)->index(), 3);
    }
    EXPECT_TRUE(score->removeMeasure(1));
    EXPECT_EQ(score->staff(0)->measureCount(), 2);
    EXPECT_EQ(score->staff(1)->measure(1)->index(), 2);
    // A column past the last measure is refused.
    EXPECT_FALSE(score->removeMeasure(5));
    delete score;
}

TEST(MnScore, ReadingKeepsStavesAndPartsInStepAndAlwaysHasATempo)
{
    MnScore* source = scoreWithStaves(2);
    source->setName(BcString("Etude"));
    source->addPartGroup(0, 2);
    source->setScale(0.8);
    source->setHideStaves(true);
    source->setShowStartingTempo(false);
    // The record read back must write out byte for byte the same, and copyFrom from the source
    // must do so too.
    const Bytes record = recordOf(*source);
    MnScore copy;
    ASSERT_TRUE(readRecord(copy, record));
    EXPECT_EQ(recordOf(copy), record);
    EXPECT_EQ(copy.name(), BcString("Etude"));
    EXPECT_EQ(copy.staffCount(), 2);
    EXPECT_EQ(copy.staff(1)->index(), 1);
    EXPECT_EQ(copy.part(1)->staffIndex(), 1);
    EXPECT_EQ(copy.partGroup(0)->parent(), &copy);
    EXPECT_EQ(copy.scale(), 0.8);
    EXPECT_TRUE(copy.hidesStaves());
    EXPECT_FALSE(copy.showsStartingTempo());
    EXPECT_TRUE(copy.copyFrom(source));
    EXPECT_EQ(recordOf(copy), record);
    delete source;
}

TEST(MnScore, ScaleChangesOnlyToAPositiveNewValue)
{
    MnScore score;
    // Setting the current value, zero or a negative scale reports false; a new positive value also
    // reaches the staves and the template.
    EXPECT_FALSE(score.setScale(1.0));
    EXPECT_FALSE(score.setScale(0.0));
    EXPECT_FALSE(score.setScale(-2.0));
    EXPECT_TRUE(score.setScale(1.5));
    EXPECT_EQ(score.scale(), 1.5);
    EXPECT_EQ(score.staff(0)->scale(), 1.5);
    EXPECT_EQ(score.measureNumberTemplate()->scale(), 1.5);

    // A record with a scale of 0 reads as scale 1: positions are divided by it.
    MnScore source;
    Bytes record = recordOf(source);
    // Zeroing all eight bytes of the scale field writes a scale of 0.
    const size_t scaleOffset = 2 + 8 + 8; // empty name, x, y
    for (size_t i = 0; i < 8; ++i)
        record[scaleOffset + i] = 0;
    MnScore copy;
    // The copy starts at 2.0, so reading shows the 0 becomes 1, not the copy's old scale.
    copy.setScale(2.0);
    ASSERT_TRUE(readRecord(copy, record));
    EXPECT_EQ(copy.scale(), 1.0);
}

// Whether a score has slurs follows the staves that stand in it now, and
// their chords' slurs as they change.
TEST(MnScore, WhetherAScoreHasSlursFollowsItsStavesAndTheirSlurs)
{
    MnScore score;
    // Each round adds a staff at the end, slurs its first chord on and off, then removes it again,
    // so the next round's new staff stands where the slurred one stood and must not report its
    // slurs.
    for (int replaced = 0; replaced < 3; ++replaced) {
        MnStaff* staff = score.insertStaff(-1);
        ASSERT_NE(staff, nullptr);
        EXPECT_FALSE(score.hasSlurs()) << "a new staff in round " << replaced;
        // Two quarter notes go in the first measure of the new staff, at 0 and at MnTicksQuarter.
        MnNote* first = staff->measure(0)->setNote(0, 0, 0, 5, MnAccidentalNone, MnTicksQuarter, false);
        ASSERT_NE(staff->measure(0)->setNote(0, MnTicksQuarter, 1, 5, MnAccidentalNone, MnTicksQuarter, false),
                  nullptr);
        ASSERT_NE(first, nullptr);
        first->chord()->setArticulation(MnArticulationSlur, true);
        EXPECT_TRUE(score.hasSlurs());
        first->chord()->setArticulation(MnArticulationSlur, false);
        EXPECT_FALSE(score.hasSlurs());
        first->chord()->setArticulation(MnArticulationSlur, true);
        EXPECT_TRUE(score.hasSlurs());
        // The slurred staff dies; the next made may stand where it stood.
        ASSERT_TRUE(score.removeStaff(1));
    }
}
