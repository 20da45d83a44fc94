/*
 * Records, per staff, the stretches of x that drawn ink covers, as pieces whose bottom and top may
 * slope from the left end to the right. It answers how low or high the ink reaches over a span,
 * and how far a lower staff must move down to clear an upper one. Pieces up to widePiece wide are
 * sorted only when a query needs it and are found by their left end; wider pieces are scanned on
 * every query. The vectors are handed back to a thread-local spare when an instance is destroyed,
 * so the next one on the same thread reuses their room.
 */
#include "render/ReStaffInk.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Pieces wider than this (a hairpin, a long beam, an octave line) are few:
// they are looked at for every question, so that the narrow ones can be
// searched by their left end alone.
static constexpr double widePiece = 16.0;

// One spare set per thread. A destroyed instance leaves its vectors here, and the next constructed
// one takes them.
std::vector<ReStaffInk::Staff>& ReStaffInk::spareStaves()
{
    static thread_local std::vector<Staff> spare;
    return spare;
}

ReStaffInk::ReStaffInk(int staffCount)
{
    // Takes whatever the spare holds, possibly nothing. The clears below keep each vector's
    // capacity, and the resize then fits the count, with a negative count giving none.
    staves.swap(spareStaves());
    for (Staff& staff : staves) {
        staff.narrow.clear();
        staff.wide.clear();
        staff.sortedCount = 0;
    }
    staves.resize(size_t(std::max(staffCount, 0)));
}

ReStaffInk::~ReStaffInk()
{
    std::vector<Staff>& spare = spareStaves();
    // Only one set is kept: if another instance has already refilled the spare, this one's vectors
    // are simply freed.
    if (spare.empty())
        spare.swap(staves);
}

void ReStaffInk::add(int staff, double left, double right, double lowest, double highest)
{
    addSloped(staff, left, right, lowest, lowest, highest, highest);
}

void ReStaffInk::addSloped(int staff, double left, double right, double lowestLeft, double lowestRight,
                           double highestLeft, double highestRight)
{
    if (staff < 0 || staff >= staffCount())
        return;
    // A non-finite value would break the sorted search and the interpolation, so such a piece is
    // dropped.
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(lowestLeft) || !std::isfinite(lowestRight) ||
        !std::isfinite(highestLeft) || !std::isfinite(highestRight))
        return;
    if (right < left) {
        std::swap(left, right);
        std::swap(lowestLeft, lowestRight);
        std::swap(highestLeft, highestRight);
    }
    // Each end's low is the smaller of the two heights and its high the larger, so a caller may
    // pass lowest and highest in either order.
    const Piece piece{left, right, std::min(lowestLeft, highestLeft), std::min(lowestRight, highestRight),
                      std::max(lowestLeft, highestLeft), std::max(lowestRight, highestRight)};
    Staff& pieces = staves[size_t(staff)];
    if (right - left > widePiece) {
        pieces.wide.push_back(piece);
        return;
    }
    // sortedCount is the length of the prefix of narrow already in left order. It grows only while
    // every added piece keeps that order; after the first piece out of order it stays put until a
    // query sorts.
    if (pieces.sortedCount == pieces.narrow.size() && (pieces.narrow.empty() || pieces.narrow.back().left <= left))
        ++pieces.sortedCount;
    pieces.narrow.push_back(piece);
}

// Where a piece's bottom (or top) stands at x inside it.
static double along(double left, double right, double atLeft, double atRight, double x)
{
    // A piece of zero width has no slope to follow, so its lower end height stands.
    if (right - left < 1e-12)
        return std::min(atLeft, atRight);
    // For example, a piece from 0 to 4 with heights -2 and -6 gives -3 at x = 1.
    return atLeft + (atRight - atLeft) * (x - left) / (right - left);
}

template <typename Reach>
bool ReStaffInk::forPiecesBetween(int staff, double left, double right, Reach reach) const
{
    if (staff < 0 || staff >= staffCount())
        return false;
    if (right < left)
        std::swap(left, right);
    Staff& pieces = staves[size_t(staff)];
    // The query sorts the narrow pieces in place. Only the unsorted tail is sorted before the
    // merge, so the first query after out-of-order adds pays for it.
    if (pieces.sortedCount < pieces.narrow.size()) {
        // Most pieces come in order: those after the first out of order are
        // sorted alone and merged in.
        const auto byLeft = [](const Piece& a, const Piece& b) { return a.left < b.left; };
        const auto middle = pieces.narrow.begin() + std::ptrdiff_t(pieces.sortedCount);
        std::sort(middle, pieces.narrow.end(), byLeft);
        std::inplace_merge(pieces.narrow.begin(), middle, pieces.narrow.end(), byLeft);
        pieces.sortedCount = pieces.narrow.size();
    }
    bool found = false;
    auto visit = [&](const Piece& piece) {
        if (piece.right < left || piece.left > right)
            return;
        // reach gets the span clipped to the piece, so interpolation never runs past the piece's
        // ends.
        reach(piece, std::max(left, piece.left), std::min(right, piece.right));
        found = true;
    };
    // A narrow piece that reaches the span starts at most widePiece before it.
    auto first = std::lower_bound(pieces.narrow.begin(), pieces.narrow.end(), left - widePiece,
                                  [](const Piece& piece, double x) { return piece.left < x; });
    // Narrow pieces are at most widePiece wide, so for a span [20, 30] none starting before 4 can
    // reach it. Once one starts past 30, all later ones do too.
    for (auto at = first; at != pieces.narrow.end() && at->left <= right; ++at)
        visit(*at);
    for (const Piece& piece : pieces.wide)
        visit(piece);
    return found;
}

bool ReStaffInk::lowestBetween(int staff, double left, double right, double& lowest) const
{
    double found = std::numeric_limits<double>::infinity();
    const bool any = forPiecesBetween(staff, left, right, [&](const Piece& piece, double from, double to) {
        // A piece's edge is straight, so its lowest point within the clipped span lies at one of
        // the two clipped ends.
        found = std::min({found, along(piece.left, piece.right, piece.lowLeft, piece.lowRight, from),
                          along(piece.left, piece.right, piece.lowLeft, piece.lowRight, to)});
    });
    // When no piece meets the span, the caller's value is left as it was.
    if (any)
        lowest = found;
    return any;
}

bool ReStaffInk::highestBetween(int staff, double left, double right, double& highest) const
{
    double found = -std::numeric_limits<double>::infinity();
    const bool any = forPiecesBetween(staff, left, right, [&](const Piece& piece, double from, double to) {
        found = std::max({found, along(piece.left, piece.right, piece.highLeft, piece.highRight, from),
                          along(piece.left, piece.right, piece.highLeft, piece.highRight, to)});
    });
    if (any)
        highest = found;
    return any;
}

bool ReStaffInk::lowest(int staff, double& lowest) const
{
    // Every stored piece is finite, so these bounds take in all of a staff's pieces.
    const double everywhere = std::numeric_limits<double>::max();
    return lowestBetween(staff, -everywhere, everywhere, lowest);
}

bool ReStaffInk::highest(int staff, double& highest) const
{
    const double everywhere = std::numeric_limits<double>::max();
    return highestBetween(staff, -everywhere, everywhere, highest);
}

double ReStaffInk::clearance(int upper, double upperScale, int lower, double lowerScale, double pivot,
                             double distance, double air) const
{
    // Both staves are looked up in this same ink.
    return clearanceOver(*this, upper, upperScale, lower, lowerScale, pivot, distance, air);
}

double ReStaffInk::clearanceOver(const ReStaffInk& lowerInk, int upper, double upperScale, int lower,
                                 double lowerScale, double pivot, double distance, double air) const
{
    // upperLine is not read when the upper staff's pieces are the ones walked.
    return clearanceAgainst(lowerInk, true, upper, upperScale, lower, lowerScale, 0.0, pivot, distance, air);
}

double ReStaffInk::clearanceUnder(const ReStaffInk& upperInk, int upper, double upperScale, int lower,
                                  double lowerScale, double upperLine, double pivot, double distance,
                                  double air) const
{
    // The roles swap: the upper ink runs the search, and this ink's pieces for the lower staff are
    // walked against the upper staff's ink.
    return upperInk.clearanceAgainst(*this, false, upper, upperScale, lower, lowerScale, upperLine, pivot, distance,
                                     air);
}

double ReStaffInk::clearanceAgainst(const ReStaffInk& lowerInk, bool upperPieces, int upper, double upperScale,
                                    int lower, double lowerScale, double upperLine, double pivot, double distance,
                                    double air) const
{
    // A bad staff index or a scale that is not positive asks for no move at all.
    if (upper < 0 || upper >= staffCount() || lower < 0 || lower >= lowerInk.staffCount() || upperScale <= 0.0 ||
        lowerScale <= 0.0)
        return 0.0;
    // Heights in the units of the system: the upper staff's from its top
    // line, the lower staff's from its own.
    auto lowerHeight = [&](double step) { return step * lowerScale; };
    // The other staff's ink (or its line) nearest a piece over a span, in
    // the height of the system, and the bound of it anywhere: a piece that
    // would need no more than found so far even against that is not looked
    // at closer.
    const ReStaffInk& otherInk = upperPieces ? lowerInk : *this;
    const int other = upperPieces ? lower : upper;
    const double otherScale = upperPieces ? lowerScale : upperScale;
    // For an upper piece, the nearest obstacle is the lower staff's top line, raised to its
    // highest ink in the span. For a lower piece, it is upperLine, lowered to the upper staff's
    // lowest ink there.
    auto nearestOver = [&](double left, double right, double& nearest) {
        double step = 0.0;
        if (upperPieces) {
            nearest = lowerHeight(0.0);
            if (otherInk.highestBetween(other, left, right, step))
                nearest = std::max(nearest, lowerHeight(step));
        } else {
            nearest = upperLine;
            if (otherInk.lowestBetween(other, left, right, step))
                nearest = std::min(nearest, step * upperScale);
        }
    };
    const double everywhere = std::numeric_limits<double>::max();
    double bound = 0.0;
    // The bound is the nearest obstacle over the whole staff: no piece can need more than it would
    // against that. A piece is therefore looked at closely only if the bound could raise need.
    nearestOver(-everywhere, everywhere, bound);
    // How far the lower ink (or line) would reach up past the upper one,
    // with air: what the lower staff must go down by.
    auto overlap = [&](double upperBottom, double lowerTop) { return lowerTop - upperBottom + air - distance; };
    // need starts at 0, so the result never asks a staff to move up.
    double need = 0.0;
    auto against = [&](const Piece& piece) {
        const double reach = upperPieces ? std::min(piece.lowLeft, piece.lowRight) * upperScale
                                         : lowerHeight(std::max(piece.highLeft, piece.highRight));
        if ((upperPieces ? overlap(reach, bound) : overlap(bound, reach)) <= need)
            return;
        const double scale = upperPieces ? upperScale : lowerScale;
        // The piece's x is scaled about pivot into the units of the system. It is then brought
        // back into the other staff's units by dividing by otherScale. For example, with pivot 0,
        // a piece spanning 10 to 12 at scale 0.8 covers 8 to 9.6, which is searched as 8 to 9.6 on
        // a staff of scale 1.
        const double left = pivot + (piece.left - pivot) * scale;
        const double right = pivot + (piece.right - pivot) * scale;
        double nearest = 0.0;
        nearestOver(pivot + (left - pivot) / otherScale, pivot + (right - pivot) / otherScale, nearest);
        // For example, with an upper bottom at -12, a lower top at 2, air 3 and distance 10, the
        // overlap is 2 + 12 + 3 - 10 = 7, so the lower staff must go down 7.
        need = std::max(need, upperPieces ? overlap(reach, nearest) : overlap(nearest, reach));
    };
    const Staff& pieces = (upperPieces ? *this : lowerInk).staves[size_t(upperPieces ? upper : lower)];
    for (const Piece& piece : pieces.narrow)
        against(piece);
    for (const Piece& piece : pieces.wide)
        against(piece);
    // The largest overlap over the walked staff's narrow and wide pieces, or 0 when none overlaps.
    return need;
}
