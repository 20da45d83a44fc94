#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcSmallBlocks.h"
#include "model/MnLayoutKey.h"

#include <cstddef>

#include <memory>
#include <utility>
#include <vector>

// The horizontal layout of one measure column before it is stretched to a
// system: its onsets and their x offsets with every widening applied, the
// weights by which a stretch spreads, and the natural width. The first
// staff's measure keeps it from one MnCache scope to the next under the key
// of everything it depends on; a scope checks the key once before it uses
// the layout.
struct MnColumnLayout
{
    // A long score keeps a layout per column, and a re-barring makes them
    // all anew in a heap that the measures it freed left fragmented.
    static void* operator new(std::size_t size) { return BcSmallBlocks::take(size); }
    static void operator delete(void* memory, std::size_t size) { BcSmallBlocks::give(memory, size); }

    // What a layout computes under its key.
    struct Laid
    {
        static void* operator new(std::size_t size) { return BcSmallBlocks::take(size); }
        static void operator delete(void* memory, std::size_t size) { BcSmallBlocks::give(memory, size); }

        MnLayoutKey key;
        double naturalWidth = 0.0;
        BcArray<int> onsets;
        BcArray<double> x;
        BcArray<double> weights;
    };

    // Takes the layout computed before the current one (if any) when it
    // has the key, keeping the current one as the earlier: an undo puts
    // back the music of the layout before an edit. False, with nothing
    // changed, when there is none of that key.
    bool takeEarlier(const MnLayoutKey& wanted)
    {
        if (!earlier || earlier->key != wanted)
            return false;
        swapWithEarlier();
        return true;
    }
    // Keeps the current layout as the earlier one, before it is computed
    // over.
    void keepAsEarlier()
    {
        if (!computed)
            return;
        if (!earlier)
            earlier = std::make_unique<Laid>();
        swapWithEarlier();
    }

    MnLayoutKey key;
    bool computed = false;
    // The scope in which the key was last found current.
    int stamp = 0;
    // The key was found current while the score was settled, and the column
    // has not been marked changed since (MnScore::settleColumns).
    bool settled = false;
    // The column the key was last found current for: a measure moved to
    // another column by an edit that changed no record has its key checked
    // there.
    int column = -1;
    double naturalWidth = 0.0;
    BcArray<int> onsets;
    BcArray<double> x;
    BcArray<double> weights;
    std::unique_ptr<Laid> earlier;

    // The part of the key that each staff's measure's record decides, as
    // last found, under that measure's record serial (as the measure keeps
    // it, MnMeasure::keptColumnKeyPart): a score read back whole, as an
    // undo over a re-barring reads it, has new measures, which keep
    // nothing, but they stand in the records, and serials, of the measures
    // that were keyed here before.
    struct RecordPart
    {
        unsigned long long serial = 0;
        MnLayoutKey part;
    };
    BcArray<RecordPart> recordParts;

    // The part kept for the staff under the serial; null when none is.
    const MnLayoutKey* recordPart(int staff, unsigned long long serial) const
    {
        if (staff >= recordParts.count() || recordParts[staff].serial != serial)
            return nullptr;
        return &recordParts[staff].part;
    }
    // Keeps the part found for the staff of a score of staffCount staves.
    void keepRecordPart(int staff, int staffCount, unsigned long long serial, const MnLayoutKey& part)
    {
        if (recordParts.count() != staffCount) {
            recordParts.useSmallBlocks();
            recordParts.setSize(staffCount);
        }
        recordParts[staff].serial = serial;
        recordParts[staff].part = part;
    }

private:
    void swapWithEarlier()
    {
        std::swap(key, earlier->key);
        std::swap(naturalWidth, earlier->naturalWidth);
        std::swap(onsets, earlier->onsets);
        std::swap(x, earlier->x);
        std::swap(weights, earlier->weights);
    }
};

// The column layouts a score kept, taken out of it (MnScore::
// releaseColumnLayouts) for the score read in its place to take over
// (MnScore::takeColumnLayouts), which the first may no longer be there for:
// per measure of its first staff, and those it set aside with the columns
// they stood among (MnScore::setAsideColumnLayouts).
struct MnKeptColumns
{
    std::vector<std::unique_ptr<MnColumnLayout>> columns;
    std::vector<std::unique_ptr<MnColumnLayout>> setAside;
    int setAsideFrom = 0;
    int setAsideColumns = -1;
};
