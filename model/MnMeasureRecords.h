#pragma once

#include "foundation/BcMemoryFiler.h"

#include <functional>

class MnMeasure;
class MnStaff;

// The records of the measures of works being read, kept apart from the
// rest of their bytes, as an undo snapshot keeps them: while one is active
// on its thread, each staff read takes its measures from the next records,
// in order, and its filer holds no bytes for them (the frame written with
// BcMemoryFiler::leaveRecordsOut). The works are read without first copying
// the records of tens of thousands of measures into one block.
class MnMeasureRecords
{
public:
    // The bytes and size of the record at the index.
    using Source = std::function<void(int index, const unsigned char*& bytes, int& size)>;

    // count records, read at the filer version given.
    MnMeasureRecords(int count, Source source, int version);
    ~MnMeasureRecords();
    MnMeasureRecords(const MnMeasureRecords&) = delete;
    MnMeasureRecords& operator=(const MnMeasureRecords&) = delete;

    // The records active on this thread; null when none are.
    static MnMeasureRecords* active() { return current; }
    // The measure at the index of the staff, read from the next record;
    // null when no record is left or the record does not read as a whole
    // measure.
    MnMeasure* readNext(MnStaff* staff, int index);
    // Whether the staves read took every record.
    bool allRead() const { return next == recordCount; }

private:
    const int recordCount;
    const Source recordAt;
    int next = 0;
    BcMemoryFiler filer;
    MnMeasureRecords* outer;
    static constinit inline thread_local MnMeasureRecords* current = nullptr;
};
