/*
 * Compares two images of a writer's output and lists the records whose bytes differ.
 * changedRecords first checks that each image is complete with hasParts. It then requires
 * identical place lists and frames, with places rising within the frame. Only after that does it
 * walk the two record arrays in step, refusing any record whose size and pointer do not fit.
 */
#include "editing/EdRecordDiff.h"

#include <cstring>
#include <utility>

namespace {

// Whether the image has its places and records, one place per record.
bool hasParts(const EdRecordDiff::Image& image)
{
    return image.frameSize >= 0 && (image.frameSize == 0 || image.frame) && image.places && image.records &&
           image.places->count() == image.records->count();
}

// Whether the places rise within the frame.
bool placesFit(const BcArray<int>& places, int frameSize)
{
    int last = 0;
    for (int i = 0; i < places.count(); ++i) {
        const int place = places[i];
        // Example: places {0, 4, 4} in a frame of 10 pass; {3, 2} or {0, 11} fail.
        if (place < last || place > frameSize)
            return false;
        last = place;
    }
    return true;
}

bool recordFits(const EdRecordDiff::Record& record)
{
    return record.size >= 0 && (record.size == 0 || record.bytes);
}

bool sameBytes(const void* a, const void* b, int size)
{
    // Equal pointers answer without reading, so frames or places shared between images cost
    // nothing; size 0 never touches the pointers, which may be null then.
    return size == 0 || a == b || std::memcmp(a, b, size_t(size)) == 0;
}

} // namespace

bool EdRecordDiff::changedRecords(const Image& from, const Image& to, BcArray<int>& changed)
{
    if (!hasParts(from) || !hasParts(to) || from.places->count() != to.places->count() ||
        from.frameSize != to.frameSize)
        return false;
    const int records = from.places->count();
    // The places being the same, one look at them tells whether both fit.
    if (!sameBytes(from.places->data(), to.places->data(), int(sizeof(int)) * records) ||
        !sameBytes(from.frame, to.frame, from.frameSize) || !placesFit(*from.places, from.frameSize))
        return false;
    BcArray<int> differing;
    const Record* a = from.records->data();
    const Record* b = to.records->data();
    for (int i = 0; i < records; ++i) {
        // Shared bytes are one record on both sides, so only its fit needs a check.
        if (a[i].bytes == b[i].bytes && a[i].size == b[i].size) {
            if (!recordFits(a[i]))
                return false;
            continue;
        }
        if (!recordFits(a[i]) || !recordFits(b[i]))
            return false;
        if (a[i].size != b[i].size || !sameBytes(a[i].bytes, b[i].bytes, a[i].size))
            differing.add(i);
    }
    // Assigned only at the end, so a bad record found late in the walk leaves changed as it was.
    changed = std::move(differing);
    return true;
}
