#include "editing/EdUndoSnapshot.h"

#include "editing/EdSnapshotBlocks.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnLineEdits.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>

namespace {

std::atomic<unsigned long long> lastSerial{0};

// A measure of a snapshot with the index of its record, ordered by the
// measure's identity.
struct MeasureRecord
{
    const MnMeasure* measure;
    int record;

    bool operator<(const MeasureRecord& other) const { return std::less<const MnMeasure*>()(measure, other.measure); }
};

// What every snapshot write needs for a moment and a long score would
// otherwise take anew and clear each time: the frame being written and the
// marks of its records' places. One per thread, kept at the largest size
// written.
struct WriteScratch
{
    BcArray<unsigned char> frame{1024};
    BcArray<int> marks{1024};
};

WriteScratch& writeScratch()
{
    thread_local WriteScratch scratch;
    return scratch;
}

// The indices, from 0, of the measures of the staff whose records changed
// since they were kept, in order and each once; false when the staff does
// not list them, or lists an index that is not where its measure stands.
bool changedMeasuresOf(const MnStaff* staff, BcArray<int>& indices)
{
    indices.removeAll();
    if (!staff->listsChangedMeasures())
        return false;
    const BcArray<int>& listed = staff->changedMeasureIndices();
    for (int i = 0; i < listed.count(); ++i) {
        const int index = listed[i] - 1;
        if (index < 0 || index >= staff->measureCount() || staff->measure(index)->index() != index + 1)
            return false;
        indices.add(index);
    }
    std::sort(indices.data(), indices.data() + indices.count());
    indices.setSize(int(std::unique(indices.data(), indices.data() + indices.count()) - indices.data()));
    return true;
}

// The record and measure arrays of snapshots that went, for the next
// snapshot of about as many records to take: an edit of every measure of a
// long score writes a snapshot of tens of thousands of records, and a block
// of that size taken fresh each time costs its page faults anew. One of
// each per thread, the largest given back.
// A snapshot that outlives them (one of a static document, at exit) frees
// its arrays: a flag without destructor stays readable as long as the
// thread.
thread_local bool spareArraysGone = false;

struct SpareArrays
{
    BcArray<EdUndoSnapshot::Record> records;
    BcArray<const MnMeasure*> measures;

    ~SpareArrays() { spareArraysGone = true; }
};

SpareArrays* spareArrays()
{
    if (spareArraysGone)
        return nullptr;
    thread_local SpareArrays spare;
    return &spare;
}

template <class T>
void giveSpare(BcArray<T>& array, BcArray<T>* spare)
{
    if (spare && array.capacity() > spare->capacity())
        *spare = std::move(array);
    array.setCapacity(0);
}

// Sizes the array to count elements, not cleared, in the spare's block when
// the array's own is too small and the spare's fits count without much to
// spare.
template <class T>
void sizeFromSpare(BcArray<T>& array, BcArray<T>* spare, int count)
{
    if (spare && array.capacity() < count && spare->capacity() >= count && spare->capacity() - count <= count / 8)
        array = std::move(*spare);
    if (array.capacity() != count && (array.capacity() < count || array.capacity() - count > count / 8))
        array.setCapacity(count);
    array.setSize(count);
}

const BcArray<unsigned char>& noFrame()
{
    static const BcArray<unsigned char> none;
    return none;
}

const BcArray<int>& noPlaces()
{
    static const BcArray<int> none;
    return none;
}

} // namespace

EdUndoSnapshot::EdUndoSnapshot() : serial(++lastSerial) {}

EdUndoSnapshot::~EdUndoSnapshot()
{
    giveBlocksBack();
    SpareArrays* spare = spareArrays();
    giveSpare(records, spare ? &spare->records : nullptr);
    giveSpare(measures, spare ? &spare->measures : nullptr);
}

void EdUndoSnapshot::giveBlocksBack()
{
    for (const Block& block : written)
        EdSnapshotBlocks::give(block.bytes, block.size);
    written.clear();
    writtenUsed = 0;
    writtenBlockSize = 0;
}

bool EdUndoSnapshot::write(const FrameWriter& writeFrame, const BcArray<MnStaff*>& staves, EdUndoSnapshot* previous)
{
    WriteScratch& scratch = writeScratch();
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    filer.bytes() = std::move(scratch.frame);
    filer.bytes().removeAll();
    BcArray<int>& marks = scratch.marks;
    // The scratch gets its bytes back whatever becomes of the snapshot.
    struct GiveBack
    {
        BcMemoryFiler& filer;
        WriteScratch& scratch;
        ~GiveBack() { scratch.frame = std::move(filer.bytes()); }
    } giveBack{filer, scratch};
    int count = 0;
    for (int s = 0; s < staves.count(); ++s)
        count += staves[s]->measureCount();
    // Writes the frame without the records, with or without the lines and
    // lyric lines. Marking, the places of the records are marked, and the
    // answer is false unless each measure of the staves has its place; not
    // marking, nothing is written for the records at all.
    auto writeFramed = [&](bool linesLeftOut, bool marking) {
        filer.bytes().removeAll();
        filer.rewind();
        marks.removeAll();
        filer.keepMarks(marking ? &marks : nullptr);
        filer.leaveRecordsOut(true);
        filer.leaveLinesOut(linesLeftOut);
        const bool framed = writeFrame(filer);
        filer.keepMarks(nullptr);
        filer.leaveRecordsOut(false);
        filer.leaveLinesOut(false);
        if (!marking)
            return framed;
        bool marked = framed && marks.count() == 2 * count;
        for (int i = 0; marked && i < count; ++i)
            marked = marks[2 * i] == marks[2 * i + 1];
        return marked;
    };
    auto own = [](const BcArray<unsigned char>& bytes) {
        auto kept = std::make_shared<BcArray<unsigned char>>();
        kept->assign(bytes.data(), bytes.count());
        return std::shared_ptr<const BcArray<unsigned char>>(std::move(kept));
    };

    // While no line or lyric line of any staff has changed since previous
    // was written from the works (MnLineEdits), and the staves are the
    // same, the frame is previous's as long as the rest of it is: only that
    // rest is written, without the places of the records (the same bytes
    // hold the same counts of measures, which previous's places were
    // checked against), and compared. Read before anything is written, so
    // that a change meanwhile counts against this snapshot.
    const unsigned long long edits = MnLineEdits::current();
    bool linesKept = previous && previous->lineEdits == edits && previous->lightFrame && previous->frame &&
                     previous->places && previous->places->count() == count &&
                     previous->staffRecords.count() == staves.count();
    for (int s = 0; linesKept && s < staves.count(); ++s)
        linesKept = previous->staffRecords[s].staff == staves[s];
    const bool lightWritten = writeFramed(true, false);
    if (lightWritten && linesKept && previous->lightFrame->count() == filer.bytes().count() &&
        (filer.bytes().isEmpty() || std::memcmp(previous->lightFrame->data(), filer.bytes().data(),
                                                size_t(filer.bytes().count())) == 0)) {
        frame = previous->frame;
        lightFrame = previous->lightFrame;
        places = previous->places;
    } else {
        // The frame without the lines is kept for the next snapshot to
        // compare.
        std::shared_ptr<const BcArray<unsigned char>> light = lightWritten ? own(filer.bytes()) : nullptr;
        if (!writeFramed(false, true))
            return writeWhole(writeFrame);
        lightFrame = std::move(light);
        keepFrame(filer.bytes(), previous);
        bool samePlaces = previous && previous->places && previous->places->count() == count;
        for (int i = 0; samePlaces && i < count; ++i)
            samePlaces = (*previous->places)[i] == marks[2 * i];
        if (samePlaces) {
            places = previous->places;
        } else {
            auto ownPlaces = std::make_shared<BcArray<int>>();
            ownPlaces->setCapacity(count);
            ownPlaces->setSize(count);
            for (int i = 0; i < count; ++i)
                (*ownPlaces)[i] = marks[2 * i];
            places = std::move(ownPlaces);
        }
    }
    lineEdits = lightFrame ? edits : 0;
    // The records and measures of previous, where the works still hold
    // them in the same places, are copied whole, without a clearing first;
    // the staves below then put right what changed.
    const bool previousKnowsMeasures = previous && previous->measures.count() == previous->records.count();
    const bool sameCount = previous && previous->records.count() == count;
    SpareArrays* spare = spareArrays();
    sizeFromSpare(records, spare ? &spare->records : nullptr, count);
    if (sameCount && count > 0)
        std::memcpy(static_cast<void*>(records.data()), previous->records.data(), sizeof(Record) * size_t(count));
    // Only the snapshot the works stand as needs its measures: while every
    // staff's measures stand where they stood in previous, which nothing
    // below then reads of previous's measures, they pass over from it, and
    // back again if the write fails.
    bool measuresInPlace = sameCount && previousKnowsMeasures;
    for (int s = 0, first = 0; measuresInPlace && s < staves.count(); ++s) {
        const int kept = previous->staffIndexOf(staves[s]);
        measuresInPlace = kept >= 0 && !staves[s]->measuresRearrangedSinceKept() &&
                          previous->staffRecords[kept].first == first &&
                          previous->staffRecords[kept].count == staves[s]->measureCount();
        first += staves[s]->measureCount();
    }
    struct MeasuresLent
    {
        EdUndoSnapshot* from;
        BcArray<const MnMeasure*>& measures;
        bool returned = true;
        ~MeasuresLent()
        {
            if (from && returned)
                from->measures = std::move(measures);
        }
    } lent{measuresInPlace ? previous : nullptr, measures};
    if (measuresInPlace) {
        measures = std::move(previous->measures);
    } else {
        sizeFromSpare(measures, spare ? &spare->measures : nullptr, count);
        if (sameCount && previousKnowsMeasures && count > 0)
            std::memcpy(static_cast<void*>(measures.data()), previous->measures.data(),
                        sizeof(const MnMeasure*) * size_t(count));
    }
    const bool measuresCopied = sameCount && previousKnowsMeasures;
    staffRecords.removeAll();
    staffRecords.setCapacity(staves.count());

    // Each record to write goes through one filer into the snapshot's own
    // blocks, which never move.
    giveBlocksBack();
    writtenCount = 0;
    // A snapshot after an edit usually writes a few records: its blocks
    // start small, so that each edit does not take a large block anew.
    nextBlockSize = previous ? smallestBlock : EdSnapshotBlocks::commonSize;
    BcMemoryFiler recordFiler(BcMemoryFiler::currentVersion);
    // The measures of previous sorted by identity, made once a measure is
    // not found in its old place.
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
        records[index] = Record{keep(recordFiler.bytes().data(), size), size, measure->recordSerial()};
        ++writtenCount;
        return size == 0 || records[index].bytes;
    };

    // Whether the records stand where they stood in previous, and differ
    // from its records in those written alone (writtenRecords).
    bool onlyWrittenDiffer = sameCount && frame == previous->frame && places == previous->places;
    writtenRecords.removeAll();
    BcArray<int> listed;
    int at = 0;
    for (int s = 0; s < staves.count(); ++s) {
        const MnStaff* staff = staves[s];
        const int measureCount = staff->measureCount();
        staffRecords.add(StaffRecords{staff, at, measureCount});
        const int kept = previous ? previous->staffIndexOf(staff) : -1;
        const bool inPlace = kept >= 0 && !staff->measuresRearrangedSinceKept() &&
                             previous->staffRecords[kept].count == measureCount;
        const int keptFirst = inPlace ? previous->staffRecords[kept].first : 0;
        const bool unchanged = !staff->measureRecordsChangedSinceKept();
        if (inPlace && (unchanged || changedMeasuresOf(staff, listed))) {
            // None of the staff's measures changed, or only those listed
            // may have: the others keep the records and places they had,
            // taken over without a look at them (they are in place already
            // when the staff's records start where they did).
            if (!sameCount || keptFirst != at)
                std::memcpy(static_cast<void*>(&records[at]), &previous->records[keptFirst],
                            sizeof(Record) * size_t(measureCount));
            if (!measuresCopied || keptFirst != at) {
                for (int i = 0; i < measureCount; ++i)
                    measures[at + i] = staff->measure(i);
            }
            for (int l = 0; !unchanged && l < listed.count(); ++l) {
                const int i = listed[l];
                const MnMeasure* measure = staff->measure(i);
                measures[at + i] = measure;
                if (measure->isRecordKept())
                    continue;
                // An edit of every measure writes them all, one after
                // another, and their chords and notes lie apart in memory.
                staff->prefetchMeasuresAhead(i);
                if (!writeRecord(at + i, measure))
                    return false;
                writtenRecords.add(at + i);
            }
            onlyWrittenDiffer = onlyWrittenDiffer && keptFirst == at;
            at += measureCount;
            continue;
        }
        onlyWrittenDiffer = false;
        for (int i = 0; i < measureCount; ++i)
            measures[at + i] = staff->measure(i);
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
                continue;
            }
            staff->prefetchMeasuresAhead(i);
            if (!writeRecord(at, measure))
                return false;
        }
    }

    if (onlyWrittenDiffer) {
        long long total = previous->totalSize;
        for (int i = 0; i < writtenRecords.count(); ++i)
            total += records[writtenRecords[i]].size - previous->records[writtenRecords[i]].size;
        totalSize = total > 0x7FFFFFFF ? -1 : int(total);
        writtenFrom = previous->serial;
    } else {
        sumSize();
        writtenRecords.removeAll();
        writtenFrom = 0;
    }
    if (totalSize < 0)
        return false;
    lent.returned = false;
    // The works now stand as this snapshot: what changes from here on is
    // what the next one writes again.
    for (int s = 0; s < staves.count(); ++s) {
        MnStaff* staff = staves[s];
        if (previous && !staff->measuresRearrangedSinceKept() && changedMeasuresOf(staff, listed)) {
            for (int l = 0; l < listed.count(); ++l)
                staff->measure(listed[l])->markRecordKept();
        } else if (staff->measureRecordsChangedSinceKept() || staff->measuresRearrangedSinceKept()) {
            for (int i = 0; i < staff->measureCount(); ++i)
                staff->measure(i)->markRecordKept();
        }
        staff->markMeasureRecordsKept();
    }
    return true;
}

bool EdUndoSnapshot::writeWhole(const FrameWriter& writeFrame)
{
    // Nothing to compare a later frame with.
    lightFrame.reset();
    lineEdits = 0;
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    BcArray<int> marks(1024);
    filer.keepMarks(&marks);
    const bool ok = writeFrame(filer);
    filer.keepMarks(nullptr);
    if (!ok || marks.count() % 2 != 0)
        return false;
    const BcArray<unsigned char>& whole = filer.bytes();
    const int count = marks.count() / 2;
    auto ownFrame = std::make_shared<BcArray<unsigned char>>();
    auto ownPlaces = std::make_shared<BcArray<int>>();
    BcArray<unsigned char>& frameBytes = *ownFrame;
    BcArray<int>& placeList = *ownPlaces;
    frameBytes.setCapacity(whole.count());
    placeList.setCapacity(count);
    placeList.setSize(count);
    records.setCapacity(count);
    records.setSize(count);
    giveBlocksBack();
    nextBlockSize = EdSnapshotBlocks::commonSize;
    int last = 0;
    for (int i = 0; i < count; ++i) {
        const int start = marks[2 * i];
        const int end = marks[2 * i + 1];
        if (start < last || end < start || end > whole.count())
            return false;
        for (int b = last; b < start; ++b)
            frameBytes.add(whole[b]);
        placeList[i] = frameBytes.count();
        records[i] = Record{keep(whole.data() + start, end - start), end - start};
        if (end > start && !records[i].bytes)
            return false;
        last = end;
    }
    for (int b = last; b < whole.count(); ++b)
        frameBytes.add(whole[b]);
    frame = std::move(ownFrame);
    places = std::move(ownPlaces);
    writtenCount = count;
    writtenRecords.removeAll();
    writtenFrom = 0;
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
            if (whole) {
                measure->markRecordKept();
                measure->takeRecordSerial(records[at].serial);
            }
        }
        if (whole)
            staff->markMeasureRecordsKept();
    }
    return true;
}

bool EdUndoSnapshot::standForAfterStep(EdUndoSnapshot& at, const BcArray<int>& changed,
                                       const BcArray<MnMeasure*>& read, const BcArray<MnStaff*>& staves)
{
    bool known = at.measures.count() == at.records.count() && at.records.count() == records.count() &&
                 changed.count() == read.count() && at.staffRecords.count() == staves.count();
    for (int s = 0; known && s < staves.count(); ++s)
        known = at.staffRecords[s].staff == staves[s] && at.staffRecords[s].count == staves[s]->measureCount();
    for (int i = 0; known && i < changed.count(); ++i)
        known = changed[i] >= 0 && changed[i] < records.count();
    if (!known)
        return standFor(staves, false);
    measures = std::move(at.measures);
    staffRecords = std::move(at.staffRecords);
    at.forgetMeasures();
    for (int i = 0; i < changed.count(); ++i)
        measures[changed[i]] = read[i];
    return true;
}

void EdUndoSnapshot::takeMeasuresOf(EdUndoSnapshot& other)
{
    if (other.records.count() != records.count())
        return;
    measures = std::move(other.measures);
    staffRecords = std::move(other.staffRecords);
    other.forgetMeasures();
}

void EdUndoSnapshot::forgetMeasures()
{
    SpareArrays* spare = spareArrays();
    giveSpare(measures, spare ? &spare->measures : nullptr);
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

void EdUndoSnapshot::keepFrame(const BcArray<unsigned char>& written, const EdUndoSnapshot* previous)
{
    const int size = written.count();
    if (previous && previous->frame && previous->frame->count() == size &&
        (size == 0 || std::memcmp(previous->frame->data(), written.data(), size_t(size)) == 0)) {
        frame = previous->frame;
        return;
    }
    auto own = std::make_shared<BcArray<unsigned char>>();
    own->assign(written.data(), size);
    frame = std::move(own);
}

bool EdUndoSnapshot::changedRecords(const EdUndoSnapshot& other, BcArray<int>& changed) const
{
    const EdUndoSnapshot* later = writtenFrom == other.serial ? this : other.writtenFrom == serial ? &other : nullptr;
    if (!later || records.count() != other.records.count())
        return EdRecordDiff::changedRecords(image(), other.image(), changed);
    // One was written from the other: only the records it wrote may differ.
    BcArray<int> differing;
    for (int i = 0; i < later->writtenRecords.count(); ++i) {
        const int index = later->writtenRecords[i];
        const Record& a = records[index];
        const Record& b = other.records[index];
        const bool same = a.size == b.size &&
                          (a.size == 0 || a.bytes == b.bytes || std::memcmp(a.bytes, b.bytes, size_t(a.size)) == 0);
        if (!same)
            differing.add(index);
    }
    changed = std::move(differing);
    return true;
}

EdRecordDiff::Image EdUndoSnapshot::image() const
{
    EdRecordDiff::Image image;
    const BcArray<unsigned char>& bytes = frame ? *frame : noFrame();
    image.frame = bytes.data();
    image.frameSize = bytes.count();
    image.places = places ? places.get() : &noPlaces();
    image.records = &records;
    return image;
}

void EdUndoSnapshot::adoptBytesOf(EdUndoSnapshot& older)
{
    // In front: keep goes on filling the last block of this one's own.
    written.insert(written.begin(), std::make_move_iterator(older.written.begin()),
                   std::make_move_iterator(older.written.end()));
    older.written.clear();
    older.writtenUsed = 0;
    older.writtenBlockSize = 0;
}

const unsigned char* EdUndoSnapshot::keep(const unsigned char* bytes, int size)
{
    if (size <= 0)
        return nullptr;
    if (written.empty() || writtenUsed + size_t(size) > writtenBlockSize) {
        // Each block twice the one before, up to the size of those kept for
        // reuse, which a large write then takes one after another.
        const std::size_t blockSize = std::max(size_t(size), nextBlockSize);
        unsigned char* block = EdSnapshotBlocks::take(blockSize);
        if (!block)
            return nullptr;
        written.push_back(Block{block, blockSize});
        writtenBlockSize = blockSize;
        nextBlockSize = std::min(2 * blockSize, EdSnapshotBlocks::commonSize);
        writtenUsed = 0;
    }
    unsigned char* at = written.back().bytes + writtenUsed;
    std::memcpy(at, bytes, size_t(size));
    writtenUsed += size_t(size);
    return at;
}

void EdUndoSnapshot::sumSize()
{
    long long total = frame ? frame->count() : 0;
    for (int i = 0; i < records.count(); ++i)
        total += records[i].size;
    totalSize = total > 0x7FFFFFFF ? -1 : int(total);
}

void EdUndoSnapshot::assemble(BcArray<unsigned char>& bytes) const
{
    bytes.removeAll();
    const int total = size();
    if (total <= 0 || !frame || !places)
        return;
    const BcArray<unsigned char>& frameBytes = *frame;
    const BcArray<int>& placeList = *places;
    bytes.setCapacity(total);
    bytes.setSize(total);
    unsigned char* out = bytes.data();
    int framed = 0;
    for (int i = 0; i < records.count(); ++i) {
        const int place = placeList[i];
        std::memcpy(out, frameBytes.data() + framed, size_t(place - framed));
        out += place - framed;
        framed = place;
        if (records[i].size > 0)
            std::memcpy(out, records[i].bytes, size_t(records[i].size));
        out += records[i].size;
    }
    std::memcpy(out, frameBytes.data() + framed, size_t(frameBytes.count() - framed));
}

void EdUndoSnapshot::assembleFrame(BcArray<unsigned char>& bytes) const
{
    if (!frame) {
        bytes.removeAll();
        return;
    }
    bytes.assign(frame->data(), frame->count());
}
