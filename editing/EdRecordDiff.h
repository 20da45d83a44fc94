#pragma once

#include "foundation/BcArray.h"

// Which records differ between two images of the same writer. An image is
// held as its frame, every byte the writer wrote outside its records, with
// the place in the frame where each record stands, and the records' own
// bytes. An undo step compares the snapshot of the model with the one it
// goes to this way and reads again only the records that differ.
class EdRecordDiff
{
public:
    struct Record
    {
        const unsigned char* bytes = nullptr;
        int size = 0;
        // The record serial of the measure that wrote the bytes
        // (MnMeasure::recordSerial); 0 where the writer is not known.
        unsigned long long serial = 0;
    };
    struct Image
    {
        const unsigned char* frame = nullptr;
        int frameSize = 0;
        // Per record, in the order written: how many bytes of the frame
        // stand before it.
        const BcArray<int>* places = nullptr;
        const BcArray<Record>* records = nullptr;
    };

    // Receives in changed the indices of the records whose bytes differ,
    // in order, and answers true when the frames are the same with the
    // records in the same places. False, with changed untouched, when the
    // frames or the places differ, the images hold other numbers of
    // records, or have places or records that do not fit them. Records
    // that share their bytes are the same without a look at them.
    static bool changedRecords(const Image& from, const Image& to, BcArray<int>& changed);
};
