/*
 * Tests the line base shared by dynamics, octave lines and pedals, each through its base class.
 * They cover the class tree and defaults, which kinds each class takes, which side a line counts
 * as on, the octave shift and snap points, and clamping of vertical drags. They also cover the
 * record each line writes and what reading one accepts or refuses. Records are built and read with
 * RecordBuilder, recordOf and readRecord. The last test checks the index bounds a staff's
 * linesAround gives, inside and outside an MnCache scope, against a walk of every line.
 */
#include "model/MnDynamic.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"

#include "common/TestPrinters.h"
#include "foundation/BcClass.h"
#include "model/MnCache.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/RecordBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>

TEST(MnLine, ClassTree)
{
    MnDynamic dynamic;
    MnOctave octave;
    MnPedal pedal;
    // Each kind of line is checked through the base pointer for the same defaults: no parent, a
    // length of -1 for unset, and zero width.
    for (MnLine* line : {static_cast<MnLine*>(&dynamic), static_cast<MnLine*>(&octave), static_cast<MnLine*>(&pedal)}) {
        EXPECT_TRUE(line->isKindOf(MnLine::staticClass()));
        EXPECT_TRUE(line->isKindOf(MnElement::staticClass()));
        EXPECT_EQ(line->parent(), nullptr);
        EXPECT_EQ(line->length(), -1);
        EXPECT_EQ(line->width(), 0.0);
    }
    EXPECT_FALSE(dynamic.isKindOf(MnOctave::staticClass()));
    EXPECT_EQ(pedal.dynamicClass(), MnPedal::staticClass());
}

TEST(MnLine, MarksAndSides)
{
    struct Row
    {
        const char* what;
        std::unique_ptr<MnLine> line;
        int kind;
        double offset;
        bool mark;
        bool above;
    };
    // For dynamics the side follows the offset: -4.0 is already below and -3.9 above. Octave lines
    // count as above or below by the direction of their kind alone, whatever the offset. Only the
    // plain marks and words count as marks, not hairpins or pedal lines.
    Row rows[] = {
        {"mark p below", std::make_unique<MnDynamic>(), MnDynamicP, -12.0, true, false},
        {"crescendo hairpin", std::make_unique<MnDynamic>(), MnDynamicCrescendoHairpin, -12.0, false, false},
        {"diminuendo hairpin above", std::make_unique<MnDynamic>(), MnDynamicDiminuendoHairpin, 3.0, false, true},
        {"word poco dim.", std::make_unique<MnDynamic>(), MnDynamicPocoDim, -3.9, true, true},
        {"middle line is below", std::make_unique<MnDynamic>(), MnDynamicF, -4.0, true, false},
        {"pedal sign alone", std::make_unique<MnPedal>(), MnPedalSign, -14.0, true, false},
        {"pedal line", std::make_unique<MnPedal>(), MnPedalSignLineHook, -14.0, false, false},
        {"8va drawn below still counts as above", std::make_unique<MnOctave>(), MnOctaveOneUp, -10.0, false, true},
        {"8vb drawn above counts as below", std::make_unique<MnOctave>(), MnOctaveOneDown, 6.0, false, false},
    };
    for (Row& row : rows) {
        // setKind reports whether it took the kind; a refused kind would make the row test the
        // default kind instead.
        ASSERT_TRUE(row.line->setKind(row.kind)) << row.what;
        row.line->setOffset(row.offset);
        EXPECT_EQ(row.line->isMark(), row.mark) << row.what;
        EXPECT_EQ(row.line->isAbove(), row.above) << row.what;
    }
}

TEST(MnLine, KindsEachClassKnows)
{
    MnDynamic dynamic;
    MnOctave octave;
    MnPedal pedal;
    int known = 0;
    // Every value a signed byte can hold, since a record keeps the kind in one character.
    for (int kind = -128; kind < 128; ++kind)
        known += dynamic.isValidKind(kind);
    EXPECT_EQ(known, 22);
    // The probes sit at the edges of runs ending at 13, 23 and 33, with 14 to 19 and 24 to 29 left
    // out.
    for (int kind : {0, 7, 9, 13, 20, 23, 30, 33})
        EXPECT_TRUE(dynamic.isValidKind(kind)) << kind;
    for (int kind : {-1, 14, 19, 24, 29, 34})
        EXPECT_FALSE(dynamic.isValidKind(kind)) << kind;
    // Octave kinds run from -2 to 2, and pedal kinds from 0 to 8.
    EXPECT_TRUE(octave.isValidKind(-2));
    EXPECT_TRUE(octave.isValidKind(2));
    EXPECT_FALSE(octave.isValidKind(3));
    EXPECT_FALSE(octave.isValidKind(-3));
    EXPECT_TRUE(pedal.isValidKind(8));
    EXPECT_FALSE(pedal.isValidKind(9));
    EXPECT_FALSE(pedal.isValidKind(-1));

    // A refused kind leaves the line at its default kind 0.
    EXPECT_FALSE(pedal.setKind(9));
    EXPECT_EQ(pedal.kind(), 0);
}

TEST(MnLine, OctavePitchShift)
{
    struct Row
    {
        int kind;
        double offset;
        int shift;
    };
    // An up kind placed at -10 shifts down by the same amount, yet keeps its sign at -4. Down
    // kinds stay down even at 2.0, and kind 0 never shifts. isAbove, tested earlier, ignores the
    // offset for octave lines.
    const Row rows[] = {
        {1, 2.0, 1}, {2, 2.0, 2}, {1, -10.0, -1}, {2, -10.0, -2}, {-1, 2.0, -1}, {-2, -10.0, -2}, {0, -10.0, 0},
        {1, -4.0, 1},
    };
    for (const Row& row : rows) {
        MnOctave octave;
        octave.setKind(row.kind);
        octave.setOffset(row.offset);
        EXPECT_EQ(octave.pitchShift(), row.shift) << row.kind << " at " << row.offset;
    }
}

TEST(MnLine, DynamicSnapsAtItsText)
{
    MnDynamic dynamic;
    dynamic.setKind(MnDynamicMF);
    dynamic.setOffset(2.0);
    // Each call appends to the array, so one array collects all three lines' points in order.
    BcArray<GePoint2d> points;
    EXPECT_TRUE(dynamic.addSnapPoints(points));
    dynamic.setOffset(-12.0);
    EXPECT_TRUE(dynamic.addSnapPoints(points));
    ASSERT_EQ(points.count(), 2);
    // Taken from the offsets 2.0 and -12.0 in turn, the snap height is not the offset itself.
    EXPECT_DOUBLE_EQ(points[0].y, 2.3);
    EXPECT_DOUBLE_EQ(points[1].y, -2.5);

    MnPedal pedal;
    EXPECT_TRUE(pedal.addSnapPoints(points));
    ASSERT_EQ(points.count(), 3);
    EXPECT_EQ(points[2].y, 0.0);

    MnOctave octave;
    BcArray<EdGuideLine*> guides;
    // The call succeeds with a null second argument, yet an octave line adds no guide line.
    EXPECT_TRUE(octave.addGuideLines(guides, nullptr));
    EXPECT_EQ(guides.count(), 0);
}

TEST(MnLine, VerticalDragKeepsClearOfTheStaff)
{
    // Without notes at the start the line keeps 2 to 20 steps clear of the
    // staff's top line above and of its bottom line below.
    struct Row
    {
        double y;
        double offset;
    };
    // Offsets count from the top line, with the bottom line at -8. A drag to -3 lies above the
    // middle line at -4 and goes up to 2, and a drag to -4 goes down to -10. Drags to 30 and -40
    // are held at 20 and -28, and -12.5 is kept as it is.
    const Row rows[] = {{30.0, 20.0}, {3.0, 3.0}, {-3.0, 2.0}, {-4.0, -10.0}, {-40.0, -28.0}, {-12.5, -12.5}};
    for (const Row& row : rows) {
        MnDynamic dynamic;
        dynamic.setOffset(-12.0);
        bool moved = dynamic.moveTo(GePoint2d(99.0, row.y));
        EXPECT_EQ(dynamic.offset(), row.offset) << row.y;
        // The x of the drag, 99, is ignored; lines move only vertically.
        EXPECT_EQ(dynamic.position().x, 0.0);
        // moveTo returns true exactly when the offset left -12.0, as -12.5 shows.
        EXPECT_EQ(moved, row.offset != -12.0) << row.y;
    }
}

TEST(MnLine, RecordLayout)
{
    MnDynamic dynamic;
    dynamic.setStart(60480, true);
    dynamic.setLength(120960);
    dynamic.setOffset(-12.0);
    dynamic.setKind(MnDynamicPocoMor);
    // Start, length, offset as a real, then the kind as one character, 33 for this kind.
    Bytes expected = RecordBuilder().integer(60480).integer(120960).real(-12.0).character(33).done();
    EXPECT_EQ(recordOf(dynamic), expected);

    MnOctave octave;
    octave.setKind(MnOctaveTwoDown);
    Bytes octaveRecord = recordOf(octave);
    // The kind -2 is stored as one byte, 0xFE in two's complement.
    EXPECT_EQ(octaveRecord.back(), 0xFE);
    MnOctave copy;
    ASSERT_TRUE(readRecord(copy, octaveRecord));
    EXPECT_EQ(copy.kind(), -2);
    // An unset length of -1 survives the read, and writing the copy gives the same bytes.
    EXPECT_EQ(copy.length(), -1);
    EXPECT_EQ(recordOf(copy), octaveRecord);
}

TEST(MnLine, OldRecordsCountedFewerTicks)
{
    MnPedal pedal;
    // Version 1 records counted ticks 630 times coarser: 96 becomes 60480 and 192 becomes 120960.
    ASSERT_TRUE(readRecord(pedal, RecordBuilder(1).integer(96).integer(192).real(-14.0).character(2).done(), 1));
    EXPECT_EQ(pedal.start(), 60480);
    EXPECT_EQ(pedal.length(), 120960);

    MnPedal unset;
    // The unset length -1 is not scaled.
    ASSERT_TRUE(readRecord(unset, RecordBuilder(1).integer(0).integer(-1).real(-14.0).character(2).done(), 1));
    EXPECT_EQ(unset.length(), -1);

    MnPedal current;
    // From version 2 on, ticks are read as written.
    ASSERT_TRUE(readRecord(current, RecordBuilder(2).integer(96).integer(192).real(-14.0).character(2).done(), 2));
    EXPECT_EQ(current.start(), 96);
}

TEST(MnLine, ReadingRefusesWhatCannotBeALine)
{
    struct Row
    {
        const char* what;
        int version;
        int start;
        int length;
        double offset;
        int kind;
    };
    const Row rows[] = {
        {"unknown dynamic kind", 5, 0, 60480, -12.0, 14},
        {"negative start", 5, -1, 60480, -12.0, 2},
        {"negative length", 5, 0, -2, -12.0, 2},
        {"start past any staff", 5, 0x7FFFFFF0, 60480, -12.0, 2},
        {"old start that overflows when scaled", 1, 0x7FFFFFF, 96, -12.0, 2},
        {"old length that overflows when scaled", 1, 0, 0x7FFFFFF, -12.0, 2},
        {"offset not a number", 5, 0, 60480, std::nan(""), 2},
    };
    for (const Row& row : rows) {
        MnDynamic dynamic;
        dynamic.setKind(MnDynamicFF);
        // Each record is built at its row's version and read at the same version, so only the bad
        // field can make it fail.
        Bytes record = RecordBuilder(row.version)
                           .integer(row.start)
                           .integer(row.length)
                           .real(row.offset)
                           .character(row.kind)
                           .done();
        EXPECT_FALSE(readRecord(dynamic, record, row.version)) << row.what;
        // A refused record leaves the line as it was, still at the kind set before the read.
        EXPECT_EQ(dynamic.kind(), MnDynamicFF) << row.what;
    }
}

TEST(MnLine, EveryPrefixFails)
{
    MnPedal pedal;
    pedal.setKind(MnPedalSignRelease);
    pedal.setLength(60480);
    Bytes record = recordOf(pedal);
    // Two integers, one real and one kind byte; a changed size would mean the layout changed.
    ASSERT_EQ(record.size(), 17u);
    for (size_t length = 0; length < record.size(); ++length) {
        MnPedal partial;
        // Every cut, from empty to one byte short, must be refused.
        EXPECT_FALSE(readRecord(partial, Bytes(record.begin(), record.begin() + length))) << length;
    }
}

// The bounds linesAround gives a walk against a walk of every line: within
// a cache scope every line that reaches into the time lies between them,
// and nothing is skipped once the lines are out of time order.
TEST(MnLine, LinesAroundATimeHoldEveryLineReachingIt)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    while (staff->measureCount() < 40)
        score.insertMeasure(-1);
    // A fixed seed keeps the lines and time windows the same on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 120; ++i) {
        MnLine* line = nullptr;
        const int start = MnTicksQuarter * int(random() % 150);
        switch (random() % 3) {
        case 0: line = new MnPedal(staff); break;
        case 1: line = new MnDynamic(staff); break;
        default: line = new MnOctave(staff); break;
        }
        // A line the staff does not take is still owned here and is deleted.
        if (!staff->insertLine(line, start)) {
            delete line;
            continue;
        }
        // Lengths of 1 to 20 quarters make many lines overlap the time windows.
        line->setLength(MnTicksQuarter * int(1 + random() % 20));
    }
    const BcArray<MnLine*>& lines = static_cast<const MnStaff*>(staff)->lineArray();
    ASSERT_GT(lines.count(), 60);
    auto check = [&](bool inScope) {
        // Windows start every three quarters, past the last start at 149 quarters, and run 1 to 24
        // quarters long.
        for (int from = 0; from < 160 * MnTicksQuarter; from += MnTicksQuarter * 3) {
            const int to = from + MnTicksQuarter * int(1 + random() % 24);
            int first = -1;
            int end = -1;
            // first and end bound a half-open range of indices into the staff's line array.
            staff->linesAround(from, to, first, end);
            ASSERT_LE(0, first);
            ASSERT_LE(first, end);
            ASSERT_LE(end, lines.count());
            // Outside a cache scope the bounds are the whole list.
            if (!inScope) {
                EXPECT_EQ(first, 0);
                EXPECT_EQ(end, lines.count());
            }
            for (int i = 0; i < lines.count(); ++i) {
                const MnLine* line = lines[i];
                // A line reaches the window if it starts before its end and either starts inside
                // it or ends after its start.
                const bool reaches = line->start() < to && (line->start() >= from || line->end() > from);
                EXPECT_TRUE(!reaches || (i >= first && i < end)) << "line " << i << " in " << from << ".." << to;
            }
        }
    };
    check(false);
    {
        // The scope lasts only for this block, so the later check runs in a scope of its own.
        MnCache scope;
        check(true);
    }
    // Out of order, as a file may hold them: the whole list.
    BcArray<MnLine*>& editable = staff->editableLineArray();
    // Putting the last line first breaks the time order the bounds search relies on.
    std::swap(editable[0], editable[editable.count() - 1]);
    MnCache scope;
    int first = -1;
    int end = -1;
    staff->linesAround(MnTicksQuarter * 50, MnTicksQuarter * 60, first, end);
    // With the order broken, the bounds fall back to the whole list rather than skip a line.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, lines.count());
}
