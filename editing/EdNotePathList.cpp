#include "editing/EdNotePathList.h"

#include <cstdint>
#include <cstring>

namespace {

using Levels = EdNotePath::Levels;

// The levels in the order of the flag bits of a path's first byte.
constexpr int levelCount = 7;
constexpr int Levels::*levelFields[levelCount] = {&Levels::scoreIndex, &Levels::staffIndex, &Levels::measureIndex,
                                                  &Levels::voice,      &Levels::chordIndex, &Levels::noteStep,
                                                  &Levels::noteOctave};

// A difference takes up to five bytes of seven bits: the flag byte and
// seven of them bound a path.
constexpr int longestPath = 1 + levelCount * 5;

// Differences are taken modulo 2^32, so that any two levels differ by one
// that gives the level back; small ones either way take one byte.
std::uint32_t zigzag(std::uint32_t difference)
{
    return (difference << 1) ^ (0u - (difference >> 31));
}

std::uint32_t unzigzag(std::uint32_t coded)
{
    return (coded >> 1) ^ (0u - (coded & 1u));
}

}  // namespace

void EdNotePathList::add(const EdNotePath::Levels& path)
{
    if (!bytes)
        bytes = std::make_shared<BcArray<unsigned char>>();
    else if (bytes.use_count() > 1)
        bytes = std::make_shared<BcArray<unsigned char>>(*bytes);
    BcArray<unsigned char>& block = *bytes;
    const int used = block.count();
    if (block.capacity() - used < longestPath) {
        const int doubled = 2 * block.capacity();
        block.setCapacity(doubled > used + longestPath ? doubled : used + longestPath + 64);
    }
    unsigned char* start = block.data() + used;
    unsigned char* out = start + 1;
    unsigned flags = 0;
    // Level by level, in the order of levelFields, spelled out: a whole
    // score's selection adds a path per element.
    auto code = [&](int level, int value, int before) {
        if (value == before)
            return;
        flags |= 1u << level;
        std::uint32_t coded = zigzag(std::uint32_t(value) - std::uint32_t(before));
        while (coded >= 0x80) {
            *out++ = static_cast<unsigned char>(coded | 0x80);
            coded >>= 7;
        }
        *out++ = static_cast<unsigned char>(coded);
    };
    code(0, path.scoreIndex, last.scoreIndex);
    code(1, path.staffIndex, last.staffIndex);
    code(2, path.measureIndex, last.measureIndex);
    code(3, path.voice, last.voice);
    code(4, path.chordIndex, last.chordIndex);
    code(5, path.noteStep, last.noteStep);
    code(6, path.noteOctave, last.noteOctave);
    static_assert(levelCount == 7, "every level is coded");
    *start = static_cast<unsigned char>(flags);
    block.setSizeWithin(used + int(out - start));
    last = path;
    ++pathCount;
}

void EdNotePathList::clear()
{
    // Shared bytes are another list's too.
    if (bytes.use_count() > 1)
        bytes.reset();
    else if (bytes)
        bytes->removeAll();
    pathCount = 0;
    last = Levels();
}

void EdNotePathList::assignCompact(const EdNotePathList& other)
{
    if (&other == this)
        return;
    bytes = std::make_shared<BcArray<unsigned char>>();
    if (other.bytes)
        bytes->assign(other.bytes->data(), other.bytes->count());
    pathCount = other.pathCount;
    last = other.last;
}

bool EdNotePathList::operator==(const EdNotePathList& other) const
{
    // The coding of a list of paths is unique: equal paths, equal bytes.
    const int size = byteCount();
    if (pathCount != other.pathCount || size != other.byteCount())
        return false;
    return size == 0 || bytes == other.bytes ||
           std::memcmp(bytes->data(), other.bytes->data(), std::size_t(size)) == 0;
}

EdNotePathList::Reader::Reader(const EdNotePathList& list)
    : at(list.bytes ? list.bytes->data() : nullptr), end(at + list.byteCount())
{
}

EdNotePath::Levels EdNotePathList::Reader::next()
{
    const unsigned flags = *at++;
    for (int level = 0; level < levelCount; ++level) {
        if (!(flags & (1u << level)))
            continue;
        std::uint32_t coded = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char byte = *at++;
            coded |= std::uint32_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        int& value = last.*levelFields[level];
        value = int(std::uint32_t(value) + unzigzag(coded));
    }
    return last;
}
