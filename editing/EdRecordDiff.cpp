#include "editing/EdRecordDiff.h"

#include <algorithm>
#include <cstring>

namespace {

// Equal images are compared a block at a time.
constexpr int compareBlock = 4096;

// The count of equal bytes at the start of both.
int commonPrefix(const unsigned char* a, const unsigned char* b, int size)
{
    int at = 0;
    while (at + compareBlock <= size && std::memcmp(a + at, b + at, compareBlock) == 0)
        at += compareBlock;
    while (at < size && a[at] == b[at])
        ++at;
    return at;
}

// The count of equal bytes at the end of both, at most limit.
int commonSuffix(const unsigned char* aEnd, const unsigned char* bEnd, int limit)
{
    int length = 0;
    while (length + compareBlock <= limit &&
           std::memcmp(aEnd - length - compareBlock, bEnd - length - compareBlock, compareBlock) == 0)
        length += compareBlock;
    while (length < limit && aEnd[-length - 1] == bEnd[-length - 1])
        ++length;
    return length;
}

// Whether the marks rise within the image, in pairs.
bool marksFit(const EdRecordDiff::Image& image)
{
    if (!image.bytes || image.size < 0 || !image.marks || image.marks->count() % 2 != 0)
        return false;
    int last = 0;
    for (int i = 0; i < image.marks->count(); ++i) {
        const int mark = (*image.marks)[i];
        if (mark < last || mark > image.size)
            return false;
        last = mark;
    }
    return true;
}

// The two images with the length of their equal start and end.
struct Pair
{
    const EdRecordDiff::Image& from;
    const EdRecordDiff::Image& to;
    int prefix;
    int suffix;

    // Whether the bytes from..end of the first image equal those of the
    // second: known when both lie alike in the equal start or end.
    bool same(int fromBegin, int fromEnd, int toBegin, int toEnd) const
    {
        if (fromEnd - fromBegin != toEnd - toBegin)
            return false;
        if (fromEnd <= prefix && fromBegin == toBegin)
            return true;
        if (fromBegin >= from.size - suffix && from.size - fromBegin == to.size - toBegin)
            return true;
        return std::memcmp(from.bytes + fromBegin, to.bytes + toBegin, size_t(fromEnd - fromBegin)) == 0;
    }
};

} // namespace

bool EdRecordDiff::changedRecords(const Image& from, const Image& to, BcArray<int>& changed)
{
    if (!marksFit(from) || !marksFit(to) || from.marks->count() != to.marks->count())
        return false;
    const int common = std::min(from.size, to.size);
    const int prefix = commonPrefix(from.bytes, to.bytes, common);
    const int suffix = commonSuffix(from.bytes + from.size, to.bytes + to.size, common - prefix);
    const Pair pair{from, to, prefix, suffix};
    const BcArray<int>& a = *from.marks;
    const BcArray<int>& b = *to.marks;
    const int records = a.count() / 2;
    BcArray<int> differing;
    for (int i = 0; i <= records; ++i) {
        // The bytes before the record, then the record.
        const int fromGap = i > 0 ? a[2 * i - 1] : 0;
        const int toGap = i > 0 ? b[2 * i - 1] : 0;
        const int fromStart = i < records ? a[2 * i] : from.size;
        const int toStart = i < records ? b[2 * i] : to.size;
        if (!pair.same(fromGap, fromStart, toGap, toStart))
            return false;
        if (i < records && !pair.same(fromStart, a[2 * i + 1], toStart, b[2 * i + 1]))
            differing.add(i);
    }
    changed = std::move(differing);
    return true;
}
