#pragma once

class MnStaff;

// How far below its top line the notation of a staff reaches: the
// noteheads (and so the ledger lines under them), the stems, the beams, the
// articulation marks and the rests, laid out by the rules the measure pass
// draws them with. Positions are
// staff steps at the part's own scale, y up, the top line at 0. What hangs
// below a staff, its tablature, is kept clear of this.
class ReStaffDepth
{
public:
    // The lowest point of the measures [firstMeasure, firstMeasure + count)
    // of the staff; the bottom line (-8) when nothing reaches below it.
    // Call it inside an MnCache scope: the chords' layouts are reused.
    static double lowest(const MnStaff* staff, int firstMeasure, int measureCount);
    // The lowest point of each of those measures, into lowestOfMeasure[0 ..
    // measureCount); the bottom line for a measure the staff lacks.
    static void lowestOfEach(const MnStaff* staff, int firstMeasure, int measureCount, double* lowestOfMeasure);

    static constexpr double bottomLine = -8.0;
};
