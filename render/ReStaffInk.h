#pragma once

#include <vector>

// How far the ink of each staff of one system reaches up and down, as the
// composers report what they draw: the notes, stems, beams, rests, ties,
// tuplets and marks. Each report is a piece of ink over a span of x, whose
// bottom and top are level (a chord, a mark) or run straight from the
// span's left end to its right (a beam, a hairpin).
//
// x is the staff's drawing x, as the composers hand it to the renderer
// while the staff's scope is open; heights are staff steps from the staff's
// top line, y up. What must stand clear of the music asks how low or how
// high the ink reaches over a span: the lyric rows under a staff, a
// tablature below it.
class ReStaffInk
{
public:
    explicit ReStaffInk(int staffCount);
    ~ReStaffInk();
    ReStaffInk(const ReStaffInk&) = delete;
    ReStaffInk& operator=(const ReStaffInk&) = delete;

    int staffCount() const { return int(staves.size()); }

    // Ink of the staff from left to right reaching from lowest up to
    // highest. Staves out of range and spans without width are taken as
    // they come: a span given right to left is turned round.
    void add(int staff, double left, double right, double lowest, double highest);
    // Ink whose bottom runs from lowestLeft to lowestRight and whose top
    // from highestLeft to highestRight.
    void addSloped(int staff, double left, double right, double lowestLeft, double lowestRight, double highestLeft,
                   double highestRight);

    // The lowest (highest) ink of the staff over [left, right]; false, with
    // the answer untouched, when no ink lies there.
    bool lowestBetween(int staff, double left, double right, double& lowest) const;
    bool highestBetween(int staff, double left, double right, double& highest) const;
    // Over the whole system.
    bool lowest(int staff, double& lowest) const;
    bool highest(int staff, double& highest) const;

    // How much further than distance (from the upper staff's top line down
    // to the lower one's, in the units of the system) the lower staff must
    // stand for every piece of the upper staff's ink to keep air above the
    // lower staff's ink beneath it, or above its top line; 0 when it stands
    // far enough. Each staff's ink is in its own scale (upperScale,
    // lowerScale), its x compensated about pivot.
    double clearance(int upper, double upperScale, int lower, double lowerScale, double pivot, double distance,
                     double air) const;
    // The same for this record's pieces of the upper staff against the
    // lower staff's ink as another record holds it (the curves of a staff
    // alone against all the music of the next).
    double clearanceOver(const ReStaffInk& lowerInk, int upper, double upperScale, int lower, double lowerScale,
                         double pivot, double distance, double air) const;
    // The same, turned over: this record's pieces of the lower staff (the
    // curves of a staff alone) against the upper staff's ink as another
    // record holds it, or the lowest line the upper staff draws: upperLine
    // below its top line, in the units of the system (its bottom line, or
    // its tablature's bottom string).
    double clearanceUnder(const ReStaffInk& upperInk, int upper, double upperScale, int lower, double lowerScale,
                          double upperLine, double pivot, double distance, double air) const;

private:
    struct Piece
    {
        double left, right;
        double lowLeft, lowRight;
        double highLeft, highRight;
    };
    // Pieces of one staff: the narrow ones kept in order of their left end
    // (those added out of order sorted in when first asked after), the few
    // wide ones apart, so that a question about a span looks only at the
    // pieces near it.
    struct Staff
    {
        std::vector<Piece> narrow;
        std::vector<Piece> wide;
        // The narrow pieces before this one are in order.
        size_t sortedCount = 0;
    };

    // clearanceOver (upperPieces) or clearanceUnder (as called on the
    // upper staff's ink, lowerInk holding the lower staff's pieces).
    double clearanceAgainst(const ReStaffInk& lowerInk, bool upperPieces, int upper, double upperScale, int lower,
                            double lowerScale, double upperLine, double pivot, double distance, double air) const;

    // Calls reach(piece, from, to) for every piece of the staff that overlaps
    // [left, right], with the overlap; false when there is none.
    template <typename Reach>
    bool forPiecesBetween(int staff, double left, double right, Reach reach) const;

    mutable std::vector<Staff> staves;
    // The storage of the last ink given up on this thread, which the next
    // one takes over: pagination gathers the ink of every system in turn.
    static std::vector<Staff>& spareStaves();
};
