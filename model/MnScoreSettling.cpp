// How long a score's kept column layouts hold without a look at their keys:
// from the end of an edit that the document followed whole until anything
// they read changes otherwise.

#include "model/MnScore.h"

#include "foundation/BcMemoryFiler.h"
#include "model/MnCache.h"
#include "model/MnLineEdits.h"
#include "model/MnMeasurer.h"
#include "model/MnStaff.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

void MnScore::writeFrame(BcArray<unsigned char>& bytes) const
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    filer.bytes() = std::move(bytes);
    filer.bytes().removeAll();
    // The measures' records are left out: their edits are counted.
    filer.leaveRecordsOut(true);
    // So are the lines and lyric lines: their changes are counted too.
    filer.leaveLinesOut(true);
    write(filer);
    bytes = std::move(filer.bytes());
}

static MnLayoutKey keyOf(const BcArray<unsigned char>& bytes)
{
    MnLayoutKey key;
    const int words = bytes.count() / 8;
    for (int i = 0; i < words; ++i) {
        long long word = 0;
        std::memcpy(&word, bytes.data() + 8 * i, sizeof word);
        key.add(word);
    }
    for (int i = 8 * words; i < bytes.count(); ++i)
        key.add(int(bytes[i]));
    return key;
}

static bool sameBytes(const BcArray<unsigned char>& a, const BcArray<unsigned char>& b)
{
    return a.count() == b.count() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.count())) == 0);
}

void MnScore::writeLines(BcArray<unsigned char>& bytes) const
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    filer.bytes() = std::move(bytes);
    filer.bytes().removeAll();
    for (int s = 0; s < staves.count(); ++s)
        staves[s]->writeLinesAndLyrics(filer);
    bytes = std::move(filer.bytes());
}

void MnScore::recordLines() const
{
    // Read before they are written: a change meanwhile moves the count past
    // the value kept, and the next look writes them again.
    const unsigned long long edits = MnLineEdits::current();
    writeLines(linesRecord);
    linesKey = keyOf(linesRecord);
    linesEdits = edits;
    linesStaves.removeAll();
    for (int s = 0; s < staves.count(); ++s)
        linesStaves.add(staves[s]);
}

bool MnScore::linesHold() const
{
    bool sameStaves = linesEdits != 0 && linesStaves.count() == staves.count();
    for (int s = 0; sameStaves && s < staves.count(); ++s)
        sameStaves = linesStaves[s] == staves[s];
    if (!sameStaves) {
        recordLines();
        return false;
    }
    const unsigned long long edits = MnLineEdits::current();
    if (edits == linesEdits) {
#ifndef NDEBUG
        // Every change of a line or a lyric line counts (MnLineEdits): one
        // that did not would leave a layout of the words it changed.
        writeLines(checkedLines);
        if (!sameBytes(checkedLines, linesRecord)) {
            std::fprintf(stderr, "A change of a staff's lines or lyric lines went uncounted (MnLineEdits)\n");
            std::abort();
        }
#endif
        return true;
    }
    writeLines(checkedLines);
    if (sameBytes(checkedLines, linesRecord)) {
        linesEdits = edits;
        return true;
    }
    std::swap(linesRecord, checkedLines);
    linesKey = keyOf(linesRecord);
    linesEdits = edits;
    return false;
}

// Numbers the settlings of every score, so that none is taken for another.
static std::atomic<unsigned long long> settlings{0};

void MnScore::unsettleColumns() const
{
    if (columnsSettled) {
        // Only what the edit marks changes from here on, when nothing has
        // changed since the settling.
        markingFrom = standsAsSettled() ? settleEpoch : 0;
        markedColumns.removeAll();
        markedRestFrom = INT_MAX;
    }
    columnsSettled = false;
}

bool MnScore::columnsChangedSince(unsigned long long epoch, const BcArray<int>*& columns, int& restFrom) const
{
    if (epoch == 0 || priorEpoch != epoch || settledEpoch() == 0)
        return false;
    columns = &priorColumns;
    restFrom = priorRestFrom;
    return true;
}

void MnScore::settleColumns() const
{
    // Another text measurer measures every column's words anew: what the
    // last settling kept was measured with the one before, whether or not a
    // pass saw the change before this settling.
    if (settledMeasurer != 0 && settledMeasurer != MnMeasurer::generation())
        markColumnsChanged(BcArray<int>(), 0);
    // A settling that does not follow an edit opened on a settled score
    // (a document read, a snapshot pushed outside an edit) follows none.
    priorEpoch = markingFrom;
    std::swap(priorColumns, markedColumns);
    markedColumns.removeAll();
    priorRestFrom = markedRestFrom;
    markingFrom = 0;
    columnsSettled = true;
    settledStamp = 0;
    settleEpoch = ++settlings;
    writeFrame(settledFrame);
    linesHold();
    settledFrameKey = keyOf(settledFrame);
    settledFrameKey.add(linesKey);
    settledStaves.removeAll();
    settledEdits.removeAll();
    for (int s = 0; s < staves.count(); ++s) {
        settledStaves.add(staves[s]);
        settledEdits.add(staves[s]->measureEditCount());
    }
    settledMeasurer = MnMeasurer::generation();
}

const MnLayoutKey& MnScore::frameKey() const
{
    if (columnsAreSettled())
        return settledFrameKey;
    if (!MnCache::isCurrent(unsettledFrameStamp)) {
        writeFrame(checkedFrame);
        linesHold();
        unsettledFrameKey = keyOf(checkedFrame);
        unsettledFrameKey.add(linesKey);
        unsettledFrameStamp = MnCache::currentStamp();
    }
    return unsettledFrameKey;
}

bool MnScore::hasLyrics() const
{
    for (int s = 0; s < staves.count(); ++s) {
        if (!staves[s]->lyricArray().isEmpty())
            return true;
    }
    return false;
}

bool MnScore::hasSlurs() const
{
    return reachesAnyStaff(MnStaff::reachesBySlur);
}

bool MnScore::hasNotesFarOut() const
{
    // A note far below any staff may reach the next one, or the next
    // system; one far above, the staff over it, or over the first staff
    // the system before.
    return reachesAnyStaff(MnStaff::reachesBelow | MnStaff::reachesAbove);
}

bool MnScore::hasMarksOut() const
{
    for (int s = 0; s < staves.count(); ++s) {
        if (!staves[s]->lineArray().isEmpty())
            return true;
    }
    return false;
}

bool MnScore::reachesAnyStaff(int bits) const
{
    for (int s = 0; s < staves.count(); ++s) {
        if (staffReach(s) & bits)
            return true;
    }
    return false;
}

int MnScore::staffReach(int s) const
{
    const int count = staves.count();
    if (reachStaves.count() != count) {
        reachStaves.setSize(count);
        reachEdits.setSize(count);
        reachFound.setSize(count);
        for (int i = 0; i < count; ++i)
            reachStaves[i] = nullptr;
    }
    const MnStaff* staff = staves[s];
    // A staff's measure edits count every change of its measures' records,
    // the slur bits and the notes among them.
    if (reachStaves[s] != staff || reachEdits[s] != staff->measureEditCount()) {
        const int all = MnStaff::reachesBySlur | MnStaff::reachesBelow | MnStaff::reachesAbove;
        reachFound[s] = char(staff->reachIn(0, staff->measureCount() - 1, all));
        reachStaves[s] = staff;
        reachEdits[s] = staff->measureEditCount();
    }
    return reachFound[s];
}

bool MnScore::standsAsSettled() const
{
    if (settledMeasurer != MnMeasurer::generation() || settledStaves.count() != staves.count())
        return false;
    for (int s = 0; s < staves.count(); ++s) {
        if (settledStaves[s] != staves[s] || settledEdits[s] != staves[s]->measureEditCount())
            return false;
    }
    // The lines and lyric lines, whose changes are counted, first: the rest
    // of the frame is written and compared every time.
    if (!linesHold())
        return false;
    writeFrame(checkedFrame);
    return sameBytes(checkedFrame, settledFrame);
}

bool MnScore::standsAsLastSettled() const
{
    // An edit unsettles the score as it opens, and marks from the settling
    // only when the score stood as that settling left it.
    if (!columnsSettled && (markingFrom == 0 || markingFrom != settleEpoch))
        return false;
    return standsAsSettled();
}

bool MnScore::columnsAreSettled() const
{
    if (!columnsSettled)
        return false;
    const int stamp = MnCache::currentStamp();
    if (stamp == 0)
        return false;
    if (settledStamp == stamp)
        return true;
    if (!standsAsSettled()) {
        columnsSettled = false;
        return false;
    }
    settledStamp = stamp;
    return true;
}
