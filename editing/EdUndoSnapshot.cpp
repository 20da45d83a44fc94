#include "editing/EdUndoSnapshot.h"

#include "foundation/BcMemoryFiler.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace {

// A measure of a snapshot with the index of its record, ordered by the
// measure's identity.
struct MeasureRecord
{
    const MnMeasure* measure;
    int record;

    bool operator<(const MeasureRecord& other) const { return std::less<const MnMeasure*>()(measure, other.measure); }
};

} // namespace

bool EdUndoSnapshot::write(const FrameWriter& writeFrame, const BcArray<MnStaff*>& staves,
                           const EdUndoSnapshot* previous, int sizeHint)
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    if (previous)
        filer.bytes().setCapacity(previous->frame.count() + previous->frame.count() / 8 + 1024);
    BcArray<int> marks(1024);
    if (previous)
        marks.setCapacity(2 * previous->places.count() + 64);
    filer.keepMarks(&marks);
    filer.leaveRecordsOut(true);
    const bool framed = writeFrame(filer);
    filer.keepMarks(nullptr);
    filer.leaveRecordsOut(false);
    if (!framed)
        return false;
    int count = 0;
    for (int s = 0; s < staves.count(); ++s)
        count += staves[s]->measureCount();
    bool marked = marks.count() == 2 * count;
    for (int i = 0; marked && i < count; ++i)
        marked = marks[2 * i] == marks[2 * i + 1];
    if (!marked)
        return writeWhole(writeFrame);

    frame = std::move(filer.bytes());
    places.setCapacity(count);
    places.setSize(count);
    for (int i = 0; i < count; ++i)
        places[i] = marks[2 * i];
    records.setCapacity(count);
    records.setSize(count);
    measures.setCapacity(count);
    measures.setSize(count);
    staffRecords.removeAll();
    staffRecords.setCapacity(staves.count());

    // Each record to write goes through one filer into the snapshot's own
    // blocks, which never move.
    written.clear();
    writtenUsed = 0;
    writtenCount = 0;
    nextBlockSize = !previous && sizeHint > 0 ? size_t(sizeHint) + size_t(sizeHint) / 8 : 0;
    BcMemoryFiler recordFiler(BcMemoryFiler::currentVersion);
    // The measures of previous sorted by identity, made once a measure is
    // not found in its old place.
    const bool previousKnowsMeasures = previous && previous->measures.count() == previous->records.count();
    BcArray<MeasureRecord> previousRecords;
    bool previousRecordsMade = false;
    auto recordOf = [&](const MnMeasure* measure) {
        if (!previousRecordsMade) {
            previousRecords.setCapacity(previous->measures.count());
            for (int r = 0; r < previous->measures.count(); ++r)
                previousRecords.add(MeasureRecord{previous->measures[r], r});
            std::sort(previousRecords.data(), previousRecords.data() + previousRecords.count());
            previousRecordsMade = true;
        }
        const MeasureRecord* begin = previousRecords.data();
        const MeasureRecord* end = begin + previousRecords.count();
        const MeasureRecord* found = std::lower_bound(begin, end, MeasureRecord{measure, 0});
        return found != end && found->measure == measure ? found->record : -1;
    };
    auto writeRecord = [&](int index, const MnMeasure* measure) {
        recordFiler.bytes().removeAll();
        recordFiler.rewind();
        if (!measure->write(recordFiler))
            return false;
        const int size = recordFiler.bytes().count();
        records[index] = Record{keep(recordFiler.bytes().data(), size), size};
        ++writtenCount;
        return size == 0 || records[index].bytes;
    };

    int at = 0;
    for (int s = 0; s < staves.count(); ++s) {
        const MnStaff* staff = staves[s];
        const int measureCount = staff->measureCount();
        staffRecords.add(StaffRecords{staff, at, measureCount});
        for (int i = 0; i < measureCount; ++i)
            measures[at + i] = staff->measure(i);
        const int kept = previous ? previous->staffIndexOf(staff) : -1;
        const bool inPlace = kept >= 0 && !staff->measuresRearrangedSinceKept() &&
                             previous->staffRecords[kept].count == measureCount;
        const int keptFirst = inPlace ? previous->staffRecords[kept].first : 0;
        if (inPlace && !staff->measureRecordsChangedSinceKept()) {
            // Nothing of the staff's measures changed: their records are
            // taken over without a look at the measures.
            std::memcpy(static_cast<void*>(&records[at]), &previous->records[keptFirst],
                        sizeof(Record) * size_t(measureCount));
            at += measureCount;
            continue;
        }
        // A measure whose record was kept takes it over: from its place when
        // the staff's measures are where they were, else from where the
        // measure stood.
        const int oldFirst = kept >= 0 ? previous->staffRecords[kept].first : 0;
        const int oldCount = kept >= 0 ? previous->staffRecords[kept].count : 0;
        for (int i = 0; i < measureCount; ++i, ++at) {
            const MnMeasure* measure = staff->measure(i);
            int from = -1;
            if (previous && measure->isRecordKept()) {
                if (inPlace)
                    from = keptFirst + i;
                else if (previousKnowsMeasures && i < oldCount && previous->measures[oldFirst + i] == measure)
                    from = oldFirst + i;
                else if (previousKnowsMeasures)
                    from = recordOf(measure);
            }
            if (from >= 0) {
                records[at] = previous->records[from];
            } else if (!writeRecord(at, measure)) {
                return false;
            }
        }
    }

    sumSize();
    if (totalSize < 0)
        return false;
    // The works now stand as this snapshot: what changes from here on is
    // what the next one writes again.
    for (int s = 0; s < staves.count(); ++s) {
        MnStaff* staff = staves[s];
        if (staff->measureRecordsChangedSinceKept() || staff->measuresRearrangedSinceKept()) {
            for (int i = 0; i < staff->measureCount(); ++i)
                staff->measure(i)->markRecordKept();
        }
        staff->markMeasureRecordsKept();
    }
    return true;
}

bool EdUndoSnapshot::writeWhole(const FrameWriter& writeFrame)
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    BcArray<int> marks(1024);
    filer.keepMarks(&marks);
    const bool ok = writeFrame(filer);
    filer.keepMarks(nullptr);
    if (!ok || marks.count() % 2 != 0)
        return false;
    const BcArray<unsigned char>& whole = filer.bytes();
    const int count = marks.count() / 2;
    frame.removeAll();
    frame.setCapacity(whole.count());
    places.setCapacity(count);
    places.setSize(count);
    records.setCapacity(count);
    records.setSize(count);
    written.clear();
    writtenUsed = 0;
    nextBlockSize = size_t(whole.count());
    int last = 0;
    for (int i = 0; i < count; ++i) {
        const int start = marks[2 * i];
        const int end = marks[2 * i + 1];
        if (start < last || end < start || end > whole.count())
            return false;
        for (int b = last; b < start; ++b)
            frame.add(whole[b]);
        places[i] = frame.count();
        records[i] = Record{keep(whole.data() + start, end - start), end - start};
        if (end > start && !records[i].bytes)
            return false;
        last = end;
    }
    for (int b = last; b < whole.count(); ++b)
        frame.add(whole[b]);
    writtenCount = count;
    sumSize();
    if (totalSize < 0)
        return false;
    // Nothing in it can be taken over by identity.
    measures.removeAll();
    staffRecords.removeAll();
    return true;
}

bool EdUndoSnapshot::standFor(const BcArray<MnStaff*>& staves, bool whole)
{
    int count = 0;
    for (int s = 0; s < staves.count(); ++s)
        count += staves[s]->measureCount();
    measures.removeAll();
    staffRecords.removeAll();
    if (count != records.count())
        return false;
    measures.setCapacity(count);
    measures.setSize(count);
    staffRecords.setCapacity(staves.count());
    int at = 0;
    for (int s = 0; s < staves.count(); ++s) {
        MnStaff* staff = staves[s];
        staffRecords.add(StaffRecords{staff, at, staff->measureCount()});
        for (int i = 0; i < staff->measureCount(); ++i, ++at) {
            MnMeasure* measure = staff->measure(i);
            measures[at] = measure;
            if (whole)
                measure->markRecordKept();
        }
        if (whole)
            staff->markMeasureRecordsKept();
    }
    return true;
}

void EdUndoSnapshot::takeMeasuresOf(const EdUndoSnapshot& other)
{
    if (other.records.count() != records.count())
        return;
    measures = other.measures;
    staffRecords = other.staffRecords;
}

void EdUndoSnapshot::forgetMeasures()
{
    measures.setCapacity(0);
    staffRecords.setCapacity(0);
}

int EdUndoSnapshot::staffIndexOf(const MnStaff* staff) const
{
    for (int i = 0; i < staffRecords.count(); ++i) {
        if (staffRecords[i].staff == staff)
            return i;
    }
    return -1;
}

EdRecordDiff::Image EdUndoSnapshot::image() const
{
    EdRecordDiff::Image image;
    image.frame = frame.data();
    image.frameSize = frame.count();
    image.places = &places;
    image.records = &records;
    return image;
}

const unsigned char* EdUndoSnapshot::keep(const unsigned char* bytes, int size)
{
    if (size <= 0)
        return nullptr;
    if (written.empty() || writtenUsed + size_t(size) > writtenBlockSize) {
        // Blocks of a quarter megabyte at least, unless the hint says how
        // much a whole snapshot takes.
        const std::size_t blockSize = std::max({size_t(size), nextBlockSize, size_t(256 * 1024)});
        std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[blockSize]);
        if (!block)
            return nullptr;
        written.push_back(std::move(block));
        writtenBlockSize = blockSize;
        nextBlockSize = 0;
        writtenUsed = 0;
    }
    unsigned char* at = written.back().get() + writtenUsed;
    std::memcpy(at, bytes, size_t(size));
    writtenUsed += size_t(size);
    return at;
}

void EdUndoSnapshot::sumSize()
{
    long long total = frame.count();
    for (int i = 0; i < records.count(); ++i)
        total += records[i].size;
    totalSize = total > 0x7FFFFFFF ? -1 : int(total);
}

void EdUndoSnapshot::assemble(BcArray<unsigned char>& bytes) const
{
    bytes.removeAll();
    const int total = size();
    if (total <= 0)
        return;
    bytes.setCapacity(total);
    bytes.setSize(total);
    unsigned char* out = bytes.data();
    int framed = 0;
    for (int i = 0; i < records.count(); ++i) {
        const int place = places[i];
        std::memcpy(out, frame.data() + framed, size_t(place - framed));
        out += place - framed;
        framed = place;
        if (records[i].size > 0)
            std::memcpy(out, records[i].bytes, size_t(records[i].size));
        out += records[i].size;
    }
    std::memcpy(out, frame.data() + framed, size_t(frame.count() - framed));
}
