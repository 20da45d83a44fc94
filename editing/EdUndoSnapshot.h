#pragma once

#include "editing/EdRecordDiff.h"
#include "foundation/BcArray.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class BcMemoryFiler;
class MnMeasure;
class MnStaff;

// One state of a document's works in its undo history: the bytes that the
// works write, held as their frame (every byte but the records of the
// measures) and the measures' records, each with its place in the frame.
//
// A snapshot written after an edit writes again only the frame and the
// records of the measures that changed since the snapshot before it
// (MnMeasure::recordChanged, MnStaff::measuresRearrangedSinceKept); every
// other record it shares with that snapshot. A snapshot shares only the
// bytes of snapshots older than itself, and a history drops its newest
// snapshots first, so the bytes always outlive the snapshots that share
// them. The frame and the places of the records, which most edits leave as
// they were, are shared with the snapshot before it while they are the same;
// while no line or lyric line has changed since (MnLineEdits), the frame is
// written without them to tell.
class EdUndoSnapshot
{
public:
    using Record = EdRecordDiff::Record;
    // Writes the works with the measures' records left out, marking the
    // place of each (BcMemoryFiler::leaveRecordsOut); answers the filer's
    // ok state.
    using FrameWriter = std::function<bool(BcMemoryFiler&)>;

    EdUndoSnapshot();
    ~EdUndoSnapshot();
    EdUndoSnapshot(const EdUndoSnapshot&) = delete;
    EdUndoSnapshot& operator=(const EdUndoSnapshot&) = delete;

    // Writes the snapshot of works whose staves, in the order the works
    // write them, are the ones given. previous is the snapshot that the
    // works equalled when their measures' records were last kept (null for
    // none): the records of the measures that kept theirs since are taken
    // over from it. False, with nothing kept, when the works cannot be
    // written. On success the measures and staves are marked kept, and
    // previous may have passed its measures over to this one (only the
    // snapshot the works stand as needs them).
    bool write(const FrameWriter& writeFrame, const BcArray<MnStaff*>& staves, EdUndoSnapshot* previous);

    // The works now stand as this snapshot, after a step of the history read
    // the measures of its records back (every record when whole): the
    // measures that now stand in the records' places are the ones whose
    // records a later snapshot takes over. After a whole reading every
    // measure's record is kept as it was read. False, with the snapshot
    // left without measures to share, when the staves do not hold its
    // records.
    bool standFor(const BcArray<MnStaff*>& staves, bool whole);
    // The works stand as this snapshot after a step from the snapshot at,
    // which knew the works' measures, read back the records changed (in
    // order) as the measures read: the measures pass over from at, which
    // forgets them. Falls back to standFor when at does not know them.
    bool standForAfterStep(EdUndoSnapshot& at, const BcArray<int>& changed, const BcArray<MnMeasure*>& read,
                           const BcArray<MnStaff*>& staves);
    // The works stand as this snapshot, as the other one, written from them
    // with the same bytes, found them: the other one's measures pass over.
    void takeMeasuresOf(EdUndoSnapshot& other);
    // Only the snapshot the works stand as needs its measures: the others
    // get them again when a step reads them back (standFor).
    void forgetMeasures();
    // Takes over the bytes the older snapshot wrote, which this one may
    // share, so that the older one can go before it.
    void adoptBytesOf(EdUndoSnapshot& older);

    EdRecordDiff::Image image() const;
    // The indices of the records that differ from those of the other
    // snapshot, in order, as EdRecordDiff::changedRecords finds them; when
    // one snapshot was written from the other, from the records it wrote.
    bool changedRecords(const EdUndoSnapshot& other, BcArray<int>& changed) const;
    int recordCount() const { return records.count(); }
    const Record& record(int index) const { return records[index]; }
    // The bytes the works write, frame and records together.
    int size() const { return totalSize; }
    void assemble(BcArray<unsigned char>& bytes) const;
    // The bytes the works write with the measures' records left out
    // (BcMemoryFiler::leaveRecordsOut), which a reading of the works takes
    // from the records apart (MnMeasureRecords).
    void assembleFrame(BcArray<unsigned char>& bytes) const;
    // The records that this snapshot wrote itself (the rest it shares).
    int writtenRecordCount() const { return writtenCount; }

private:
    // Where a staff's records lie among the records.
    struct StaffRecords
    {
        const MnStaff* staff;
        int first;
        int count;
    };

    // The whole works written with their records, cut into frame and
    // records: for works whose staves do not match the frame's marks.
    bool writeWhole(const FrameWriter& writeFrame);
    // Keeps the frame written, sharing the one of previous when the bytes
    // are the same.
    void keepFrame(const BcArray<unsigned char>& written, const EdUndoSnapshot* previous);
    int staffIndexOf(const MnStaff* staff) const;
    void sumSize();

    // Never null once written; shared with other snapshots of the history.
    std::shared_ptr<const BcArray<unsigned char>> frame;
    std::shared_ptr<const BcArray<int>> places;
    // The frame as written without the staves' lines and lyric lines
    // (BcMemoryFiler::leaveLinesOut), and MnLineEdits when it was written:
    // while the count stands there, the next snapshot of the same staves
    // whose frame writes these bytes without the lines has this frame.
    std::shared_ptr<const BcArray<unsigned char>> lightFrame;
    unsigned long long lineEdits = 0;
    BcArray<Record> records;
    // The bytes of the records this snapshot wrote, in blocks that never
    // move (EdSnapshotBlocks); keep copies a record into them.
    const unsigned char* keep(const unsigned char* bytes, int size);
    // Gives the blocks back, for a later snapshot to fill.
    void giveBlocksBack();
    struct Block
    {
        unsigned char* bytes;
        std::size_t size;
    };
    static constexpr std::size_t smallestBlock = 4096;
    std::vector<Block> written;
    std::size_t writtenUsed = 0;
    std::size_t writtenBlockSize = 0;
    std::size_t nextBlockSize = 0;
    int writtenCount = 0;
    int totalSize = 0;
    // Tells the snapshots apart, for as long as the program runs.
    unsigned long long serial;
    // The serial of the snapshot this one was written from when the two
    // differ only in records this one wrote (0 for none), and the indices
    // of those records, in order.
    unsigned long long writtenFrom = 0;
    BcArray<int> writtenRecords;
    // Per record, the measure that stands in its place (compared, never
    // followed: it may have died since), and per staff its records.
    BcArray<const MnMeasure*> measures;
    BcArray<StaffRecords> staffRecords;
};
