// How long a score's kept column layouts hold without a look at their keys:
// from the end of an edit that the document followed whole until anything
// they read changes otherwise.

#include "model/MnScore.h"

#include "foundation/BcMemoryFiler.h"
#include "model/MnCache.h"
#include "model/MnMeasurer.h"
#include "model/MnStaff.h"

#include <atomic>
#include <cstring>
#include <utility>

void MnScore::writeFrame(BcArray<unsigned char>& bytes) const
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    filer.bytes() = std::move(bytes);
    filer.bytes().removeAll();
    // The measures' records are left out: their edits are counted.
    filer.leaveRecordsOut(true);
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

// Numbers the settlings of every score, so that none is taken for another.
static std::atomic<unsigned long long> settlings{0};

void MnScore::settleColumns() const
{
    columnsSettled = true;
    settledStamp = 0;
    settleEpoch = ++settlings;
    writeFrame(settledFrame);
    settledFrameKey = keyOf(settledFrame);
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
        unsettledFrameKey = keyOf(checkedFrame);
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

bool MnScore::standsAsSettled() const
{
    if (settledMeasurer != MnMeasurer::generation() || settledStaves.count() != staves.count())
        return false;
    for (int s = 0; s < staves.count(); ++s) {
        if (settledStaves[s] != staves[s] || settledEdits[s] != staves[s]->measureEditCount())
            return false;
    }
    writeFrame(checkedFrame);
    return checkedFrame.count() == settledFrame.count() &&
           (checkedFrame.isEmpty() ||
            std::memcmp(checkedFrame.data(), settledFrame.data(), size_t(checkedFrame.count())) == 0);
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
