#pragma once

#include "foundation/BcArray.h"

// Which records differ between two byte images of the same writer, each
// image with the marks of where its records begin and end: pairs of
// positions, one pair per record, in the order written. An undo step
// compares the snapshot of the model with the one it goes to this way and
// reads again only the records that differ.
class EdRecordDiff
{
public:
    struct Image
    {
        const unsigned char* bytes = nullptr;
        int size = 0;
        const BcArray<int>* marks = nullptr;
    };

    // Receives in changed the indices of the records whose bytes differ,
    // in order, and answers true when everything outside the records is the
    // same in both images. False, with changed untouched, when the images
    // differ outside their records, hold other numbers of records, or have
    // marks that do not fit them.
    static bool changedRecords(const Image& from, const Image& to, BcArray<int>& changed);
};
