/*
 * Default measurements that report nothing (a zero box, zero widths, no heights or room, the
 * bottom line as lowest ink), plus a process-wide slot holding the measurer that current()
 * answers. install swaps the slot atomically and bumps a counter that generation() reports, so
 * callers can tell whether values they kept came from the measurer now installed.
 */
#include "model/MnMeasurer.h"

#include <atomic>

static std::atomic<const MnMeasurer*> installed{nullptr};
static std::atomic<unsigned int> installations{1};

MnMeasurer::~MnMeasurer() = default;

GeBox2d MnMeasurer::textExtents(const MnText&) const
{
    return GeBox2d();
}

double MnMeasurer::labelsLeftmostX(const MnScore&, bool) const
{
    return 0.0;
}

double MnMeasurer::textWidth(const BcString&, int, double, bool) const
{
    return 0.0;
}

double MnMeasurer::lowestInk(const MnStaff&) const
{
    return bottomLine;
}

void MnMeasurer::lowestInkOfEach(const MnStaff&, int, int measureCount, double* lowest) const
{
    for (int i = 0; i < measureCount; ++i)
        lowest[i] = bottomLine;
}

bool MnMeasurer::textHeights(const BcString&, int, double, bool, double&, double&) const
{
    return false;
}

bool MnMeasurer::systemRoom(const MnScore&, int, int, double, BcArray<double>&) const
{
    return false;
}

unsigned int MnMeasurer::generation()
{
    return installations.load(std::memory_order_acquire);
}

const MnMeasurer& MnMeasurer::current()
{
    static const MnMeasurer neutral;
    const MnMeasurer* measurer = installed.load(std::memory_order_acquire);
    return measurer ? *measurer : neutral;
}

const MnMeasurer* MnMeasurer::install(const MnMeasurer* measurer)
{
    // exchange hands each concurrent caller its own predecessor.
    const MnMeasurer* previous = installed.exchange(measurer, std::memory_order_acq_rel);
    installations.fetch_add(1, std::memory_order_acq_rel);
    return previous;
}
