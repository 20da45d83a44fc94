#include "render/ReStaffInk.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Pieces wider than this (a hairpin, a long beam, an octave line) are few:
// they are looked at for every question, so that the narrow ones can be
// searched by their left end alone.
static constexpr double widePiece = 16.0;

std::vector<ReStaffInk::Staff>& ReStaffInk::spareStaves()
{
    static thread_local std::vector<Staff> spare;
    return spare;
}

ReStaffInk::ReStaffInk(int staffCount)
{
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
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(lowestLeft) || !std::isfinite(lowestRight) ||
        !std::isfinite(highestLeft) || !std::isfinite(highestRight))
        return;
    if (right < left) {
        std::swap(left, right);
        std::swap(lowestLeft, lowestRight);
        std::swap(highestLeft, highestRight);
    }
    const Piece piece{left, right, std::min(lowestLeft, highestLeft), std::min(lowestRight, highestRight),
                      std::max(lowestLeft, highestLeft), std::max(lowestRight, highestRight)};
    Staff& pieces = staves[size_t(staff)];
    if (right - left > widePiece) {
        pieces.wide.push_back(piece);
        return;
    }
    if (pieces.sortedCount == pieces.narrow.size() && (pieces.narrow.empty() || pieces.narrow.back().left <= left))
        ++pieces.sortedCount;
    pieces.narrow.push_back(piece);
}

// Where a piece's bottom (or top) stands at x inside it.
static double along(double left, double right, double atLeft, double atRight, double x)
{
    if (right - left < 1e-12)
        return std::min(atLeft, atRight);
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
        reach(piece, std::max(left, piece.left), std::min(right, piece.right));
        found = true;
    };
    // A narrow piece that reaches the span starts at most widePiece before it.
    auto first = std::lower_bound(pieces.narrow.begin(), pieces.narrow.end(), left - widePiece,
                                  [](const Piece& piece, double x) { return piece.left < x; });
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
        found = std::min({found, along(piece.left, piece.right, piece.lowLeft, piece.lowRight, from),
                          along(piece.left, piece.right, piece.lowLeft, piece.lowRight, to)});
    });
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
    return clearanceOver(*this, upper, upperScale, lower, lowerScale, pivot, distance, air);
}

double ReStaffInk::clearanceOver(const ReStaffInk& lowerInk, int upper, double upperScale, int lower,
                                 double lowerScale, double pivot, double distance, double air) const
{
    if (upper < 0 || upper >= staffCount() || lower < 0 || lower >= lowerInk.staffCount() || upperScale <= 0.0 ||
        lowerScale <= 0.0)
        return 0.0;
    double need = 0.0;
    // The lower staff's highest ink anywhere bounds what any piece needs:
    // a piece that would need no more than found so far even against it is
    // not looked at closer.
    double ceiling = 0.0;
    if (lowerInk.highest(lower, ceiling))
        ceiling = std::max(0.0, ceiling * lowerScale);
    else
        ceiling = 0.0;
    auto against = [&](const Piece& piece) {
        const double bottom = std::min(piece.lowLeft, piece.lowRight) * upperScale;
        if (ceiling - bottom + air - distance <= need)
            return;
        const double left = pivot + (piece.left - pivot) * upperScale;
        const double right = pivot + (piece.right - pivot) * upperScale;
        double top = 0.0;
        double highest = 0.0;
        if (lowerInk.highestBetween(lower, pivot + (left - pivot) / lowerScale, pivot + (right - pivot) / lowerScale,
                                    highest))
            top = std::max(top, highest * lowerScale);
        need = std::max(need, top - bottom + air - distance);
    };
    const Staff& pieces = staves[size_t(upper)];
    for (const Piece& piece : pieces.narrow)
        against(piece);
    for (const Piece& piece : pieces.wide)
        against(piece);
    return need;
}
