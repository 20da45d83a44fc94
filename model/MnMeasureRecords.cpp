/*
 * Reads measures one by one from records held apart, copying each into the filer's one reused
 * block before decoding it. Construction makes this the thread's active records and keeps the one
 * it hides; destruction brings that one back, so nested instances must end in reverse order.
 */
#include "model/MnMeasureRecords.h"

#include "model/MnMeasure.h"

#include <cstring>
#include <utility>

MnMeasureRecords::MnMeasureRecords(int count, Source source, int version)
    : recordCount(count), recordAt(std::move(source)), filer(version), outer(current)
{
    current = this;
}

MnMeasureRecords::~MnMeasureRecords()
{
    current = outer;
}

MnMeasure* MnMeasureRecords::readNext(MnStaff* staff, int index)
{
    if (next >= recordCount)
        return nullptr;
    const unsigned char* bytes = nullptr;
    int size = 0;
    recordAt(next++, bytes, size);
    // Each record is copied into the one block, which grows to the largest.
    BcArray<unsigned char>& block = filer.bytes();
    if (block.capacity() < size)
        block.setCapacity(size);
    block.setSizeWithin(size);
    if (size > 0)
        std::memcpy(block.data(), bytes, size_t(size));
    filer.rewind();
    MnMeasure* measure = MnMeasure::readNew(staff, index, filer);
    // A measure that reads other than exactly its record's bytes is not whole, so it is deleted.
    if (measure && filer.position() != size) {
        delete measure;
        return nullptr;
    }
    return measure;
}
