#include "editing/EdRecordDiff.h"

#include <cstring>
#include <utility>

namespace {

// Whether the places rise within the frame, one for each record, and each
// record's bytes are there.
bool fits(const EdRecordDiff::Image& image)
{
    if (image.frameSize < 0 || (image.frameSize > 0 && !image.frame) || !image.places || !image.records ||
        image.places->count() != image.records->count())
        return false;
    int last = 0;
    for (int i = 0; i < image.places->count(); ++i) {
        const int place = (*image.places)[i];
        if (place < last || place > image.frameSize)
            return false;
        last = place;
        const EdRecordDiff::Record& record = (*image.records)[i];
        if (record.size < 0 || (record.size > 0 && !record.bytes))
            return false;
    }
    return true;
}

bool sameBytes(const void* a, const void* b, int size)
{
    return size == 0 || a == b || std::memcmp(a, b, size_t(size)) == 0;
}

} // namespace

bool EdRecordDiff::changedRecords(const Image& from, const Image& to, BcArray<int>& changed)
{
    if (!fits(from) || !fits(to) || from.places->count() != to.places->count() || from.frameSize != to.frameSize)
        return false;
    const int records = from.places->count();
    if (!sameBytes(from.places->data(), to.places->data(), int(sizeof(int)) * records) ||
        !sameBytes(from.frame, to.frame, from.frameSize))
        return false;
    BcArray<int> differing;
    for (int i = 0; i < records; ++i) {
        const Record& a = (*from.records)[i];
        const Record& b = (*to.records)[i];
        if (a.size != b.size || !sameBytes(a.bytes, b.bytes, a.size))
            differing.add(i);
    }
    changed = std::move(differing);
    return true;
}
