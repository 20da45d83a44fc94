#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcString.h"
#include "foundation/GePoint2d.h"
#include "render/ReComposer.h"

#include <limits>
#include <vector>

class MnDynamic;
class MnElement;
class MnLine;
class MnLyric;
class MnMeasure;
class MnOctave;
class MnPedal;
class MnStaff;
class ReStaffInk;
class ReSystem;

// Composes what hangs on the time axis of one system rather than on one
// chord: each staff's dynamics and hairpins, pedal and octave lines, the
// voltas, segno, coda and jump words of the top staff, and the lyrics. The
// score composer feeds it every measure column (a grid from time to x) and
// the extent of every chord it draws, then asks it for each staff.
// Positions are staff steps, y up; every x taken from the grid is mapped by
// the system's horizontal compensation before it is drawn.
class ReLine : public ReComposer
{
    BC_DECLARE_CLASS(ReLine)
public:
    ReLine(ReSystem* system, int startTime, int duration, int staffCount, int workIndex, int firstMeasure,
           int measureCount);
    ~ReLine() override;

    // One measure column: its onsets (ticks from measureStart) at measureX
    // plus their offsets. The first call also puts the system's start on
    // the grid.
    void addMeasure(int measureStart, double measureX, const BcArray<int>& onsets, const BcArray<double>& offsets);
    void recordChordExtent(int time, int staffIndex, double lowest, double highest);
    // Everything time-attached of the staff whose top line is at y.
    void composeStaff(MnStaff* staff, double y);

    // Two strokes opening from the half opening h0 at at.x to h1 at the end.
    void drawHairpin(GePoint2d at, double width, double h0, double h1);
    // Dashes along length; side 1 for a line above the staff (the dashes
    // grow toward it), -1 below.
    void drawDashes(GePoint2d at, double length, bool vertical, int side);

    void drawDynamic(MnDynamic* dynamic, int lineIndex, GePoint2d at, double width, int first, int last);
    // What drawDynamic marks, for a picker of marks alone.
    void markDynamic(MnDynamic* dynamic, int lineIndex, int first, int last);
    double markClearance(const MnDynamic* hairpin) const;
    void drawPedal(MnPedal* pedal, int lineIndex, GePoint2d at, double width, bool continued, bool open);
    void drawOctave(MnOctave* octave, int lineIndex, GePoint2d at, double width, bool continued, bool open, int first,
                    int last);
    // The bracket of an ending from its first measure on the system to its
    // last there; one that goes on from the system before has no hook or
    // label, and one that goes on past last is open.
    void drawVolta(MnMeasure* first, MnMeasure* last, GePoint2d at, double width);
    void drawJumpMarks(MnMeasure* measure, GePoint2d at, double width);

    // The last grid index whose time is at most time; -1 when none.
    int upperIndex(int time) const;
    // The first grid index at time, else the last before it; -1 when none.
    int lowerIndex(int time) const;
    int gridCount() const { return gridTimes.count(); }
    // Grid points that carry extents (every one but the system's start).
    int extentCount() const { return staffCount > 0 ? topExtents.count() / staffCount : 0; }

    ReSystem* system;
    int startTime;
    int duration;
    int staffCount;
    int workIndex;
    int firstMeasure;
    int measureCount;
    BcArray<int> gridTimes;
    BcArray<double> gridX;
    BcArray<double> topExtents;     // per grid point and staff, the highest y
    BcArray<double> bottomExtents;  // and the lowest
    // Where the staves' ink is gathered (the score pass's); null: nowhere.
    ReStaffInk* ink = nullptr;
    // Where the line elements' ink is gathered besides; null: nowhere.
    ReStaffInk* marks = nullptr;
    // Whether addMeasure keeps the chords' extents per grid point, which
    // only the octave lines and the voltas read.
    bool keepsExtents = true;
    // The top line of the staff below the one composed, which the marks
    // under it stay above; NaN for the last staff.
    double nextStaffY = std::numeric_limits<double>::quiet_NaN();

private:
    // The line elements beneath the lyric rows (whose top row stands at
    // rowsTop), or all the others, with the staff's ink noted for these; the
    // ones beneath go down by drop with the rows.
    void composeLines(MnStaff* staff, double y, double rowsTop, bool beneathLyrics, double drop);
    void composeVoltasAndJumps(MnStaff* staff, double y);

    // What a lyric row draws, laid out before its height is known: a
    // syllable (with its index) or a separator (-1), its box's left and
    // width, the x its text is drawn at, the box's top and height (zero or
    // negative) from the baseline, and its colour mode.
    struct LyricOp
    {
        BcString text;
        double left = 0.0;
        double width = 0.0;
        double drawX = 0.0;
        double top = 0.0;
        double height = 0.0;
        int colorMode = 2;
        int syllable = -1;
    };
    // A lyric line on this system: its baseline from the staff's top line
    // before the rows go down, and whether it lies under the staff.
    struct LyricRow
    {
        MnLyric* lyric = nullptr;
        int index = 0;
        double baseline = 0.0;
        bool below = true;
        std::vector<LyricOp> ops;
    };
    // What a picker of marks alone still needs of the words of a staff on
    // this system (collectLyricMarks): the rows under the staff decide only
    // whether each line element it still takes stands above them or beneath
    // them, and that only where more than one element may be marked.
    struct LyricMarkNeeds
    {
        bool rowsPlaceLines = false;
        // The highest middle of those lines: once the top of the single
        // row under the staff reaches above it, every one stands beneath.
        double highestLineMiddle = 0.0;
    };
    // Without needs, every row whole as drawn; with them, the rows of a
    // picker of marks alone, each walked only as far as they ask.
    void collectLyrics(MnStaff* staff, std::vector<LyricRow>& rows, const LyricMarkNeeds* needs = nullptr);
    // The rows for a picker of marks alone: the same marks, in the same
    // order, as the rows collectLyrics makes whole.
    void collectLyricMarks(MnStaff* staff, std::vector<LyricRow>& rows);
    // Each verse under the staff on a row of its own: a row that would meet
    // the row of another verse (or, across the same stretch of music, a
    // line of its own verse) goes below it.
    static void separateVerses(std::vector<LyricRow>& rows);
    // How far the op must go down to keep clear of the ink above it.
    double dropBelowInk(int staffIndex, const LyricRow& row, const LyricOp& op) const;
    // How far the rows under the staff go down together.
    double lyricRowsDrop(int staffIndex, const std::vector<LyricRow>& rows) const;
    void drawLyricRows(MnStaff* staff, double y, const std::vector<LyricRow>& rows, double drop);
    // How far (up, positive, for a mark over the staff; down, negative,
    // under it) a mark drawn from bottom to top between left and right goes
    // to keep clear of the staff's ink there; 0 where nothing is in the way
    // and while no ink is noted.
    double awayFromInk(double left, double right, double bottom, double top, bool above) const;
    // How far up a mark under the staff whose ink reaches down to bottom
    // goes to stay above the next staff's top line; 0 where it does, and
    // with no staff below.
    double aboveNextStaff(double bottom) const;
    // Ink of a line element drawn, in drawing units, for the staff composed.
    void noteInk(double left, double right, double bottom, double top);
    void noteInkSloped(double left, double right, double bottomLeft, double bottomRight, double topLeft,
                       double topRight);
    // The ink of a mark or of the hairpin starting with it (partner: the
    // other one where known): the first of the two drawn holds its ink back
    // until the other has been placed, so that neither moves away from the
    // other and both stand on one line.
    void notePairInk(const MnLine* self, const MnLine* partner, double left, double right, double bottomLeft,
                     double bottomRight, double topLeft, double topRight);
    void flushPairInk();
    // Sets the kind-1 pick path of a line element with its handle.
    void setLinePath(MnElement* line, int lineIndex, int handle);
    void resetPath();
    // Colour mode 3 when the measure of that number is selected on any staff.
    void setMeasureColour(MnMeasure* measure);
    double compensated(double x) const;
    double horizontalFactor() const;

    // Where a lyric separator of the width is centred in the free space
    // from left to right between syllables sung at fromTime and toTime:
    // halfway, unless that would put it on a barline of this system, then
    // in the first stretch beside the barlines that it fits (else the
    // widest).
    double separatorCentre(const MnStaff* staff, double left, double right, int fromTime, int toTime,
                           double width) const;
    // Where a separator of the width that ends the system after a syllable
    // ending at left is centred: halfway to the closing barline and clear
    // of it; false when there is no room for it there.
    bool closingSeparatorCentre(const MnStaff* staff, double left, double width, double* centre) const;
    // The stretch that the barline at the start of the staff's measure X
    // keeps lyric separators out of, as x on this system.
    void barlineKeepOut(const MnStaff* staff, int X, double* from, double* to) const;
    // The widest syllable of the lyric with its left bearing.
    double widestSyllable(const MnLyric* lyric, double size, int font, bool underline) const;
    // Where the lyric's first syllable begins on this system, centred on its
    // chord as collectLyrics places it; false when it cannot be placed.
    bool leftOfFirstSyllable(const MnLyric* lyric, double& left) const;

    // The staff's line elements that composeStaff looks through
    // (MnStaff::linesAround).
    int linesFrom = 0;
    int linesTo = 0;
    // The staff whose line elements note their ink, -1 none, and its top
    // line's y.
    int inkStaff = -1;
    double inkStaffY = 0.0;
    struct HeldInk
    {
        const MnLine* self;
        const MnLine* partner;
        double left, right, bottomLeft, bottomRight, topLeft, topRight;
    };
    std::vector<HeldInk> heldPairInk;
    // Set when addMeasure met a time, or an x, smaller than the grid's last.
    bool gridUnordered = false;
    bool gridXUnordered = false;

    // The boxes of an "a", a hyphen and a middle dot in a lyric's type,
    // which place its row and its separators. With reuse (a pass that
    // draws nothing: a picker that wants the marks only, or the measuring of
    // the system's room) they are measured once per type and system, else
    // anew for each lyric.
    struct TextBox
    {
        double x = 0, y = 0, w = 0, h = 0;
    };
    struct LyricType
    {
        double size = 0.0;
        int font = 0;
        bool underline = false;
        bool measured = false;
        TextBox a, hyphen, dot;
    };
    std::vector<LyricType> lyricTypes;
    const LyricType& lyricType(double size, int font, bool underline, bool reuse);
};
