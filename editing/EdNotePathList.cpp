#include "editing/EdNotePathList.h"

#include <cstdint>
#include <cstring>

namespace {

using Levels = EdNotePath::Levels;
using Block = std::shared_ptr<BcArray<unsigned char>>;

// The placing levels in the order of the flag bits of a path's first byte.
constexpr int placeLevelCount = 5;
constexpr int Levels::*placeLevels[placeLevelCount] = {&Levels::scoreIndex, &Levels::staffIndex,
                                                       &Levels::measureIndex, &Levels::voice, &Levels::chordIndex};

// A value takes up to five bytes of seven bits: the flag byte and five of
// them bound a path's placing part, an escape byte and two its pitch.
constexpr int longestPlaces = 1 + placeLevelCount * 5;
constexpr int longestPitch = 1 + 2 * 5;

// A pitch in one byte: the step (none, or C..B) in the low three bits and
// the octave (none, or 0..29) above them; any other pitch is the escape
// byte (EdNotePathList::pitchEscape) and then its two levels.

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

unsigned char* writeVarint(unsigned char* out, std::uint32_t coded)
{
    while (coded >= 0x80) {
        *out++ = static_cast<unsigned char>(coded | 0x80);
        coded >>= 7;
    }
    *out++ = static_cast<unsigned char>(coded);
    return out;
}

std::uint32_t readVarint(const unsigned char*& at)
{
    std::uint32_t coded = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        coded |= std::uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return coded;
    }
}

// Makes the block the list's own, with room for longest more bytes.
[[gnu::noinline]] unsigned char* makeRoom(Block& block, int longest)
{
    if (!block)
        block = std::make_shared<BcArray<unsigned char>>();
    else if (block.use_count() > 1)
        block = std::make_shared<BcArray<unsigned char>>(*block);
    BcArray<unsigned char>& bytes = *block;
    const int used = bytes.count();
    if (bytes.capacity() - used < longest) {
        const int doubled = 2 * bytes.capacity();
        bytes.setCapacity(doubled > used + longest ? doubled : used + longest + 64);
    }
    return bytes.data() + used;
}

// The end of the block's bytes with room for longest more, the block made
// the list's own first: a copy shares it until then. Every path comes
// here, mostly to find the room there.
[[gnu::always_inline]] inline unsigned char* roomAtEnd(Block& block, int longest)
{
    BcArray<unsigned char>* bytes = block.get();
    if (bytes && bytes->capacity() - bytes->count() >= longest && block.use_count() == 1) [[likely]]
        return bytes->data() + bytes->count();
    return makeRoom(block, longest);
}

[[gnu::always_inline]] inline void setEnd(Block& block, const unsigned char* end)
{
    block->setSizeWithin(int(end - block->data()));
}

void clearBlock(Block& block)
{
    // Shared bytes are another list's too.
    if (block.use_count() > 1)
        block.reset();
    else if (block)
        block->removeAll();
}

int sizeOf(const Block& block)
{
    return block ? block->count() : 0;
}

Block compactCopy(const Block& block)
{
    Block copy = std::make_shared<BcArray<unsigned char>>();
    if (block)
        copy->assign(block->data(), block->count());
    return copy;
}

bool sameBytes(const Block& a, const Block& b)
{
    const int size = sizeOf(a);
    return size == sizeOf(b) &&
           (size == 0 || a == b || std::memcmp(a->data(), b->data(), std::size_t(size)) == 0);
}

}  // namespace

void EdNotePathList::Pitches::addWithRoom(int noteStep, int noteOctave)
{
    unsigned char* out = roomAtEnd(bytes, longestPitch);
    if (noteStep >= -1 && noteStep <= 6 && noteOctave >= -1 && noteOctave <= 29) {
        *out++ = static_cast<unsigned char>((noteStep + 1) | ((noteOctave + 1) << 3));
    } else {
        *out++ = pitchEscape;
        out = writeVarint(out, zigzag(std::uint32_t(noteStep)));
        out = writeVarint(out, zigzag(std::uint32_t(noteOctave)));
    }
    setEnd(bytes, out);
    ++pitchCount;
}

void EdNotePathList::Pitches::clear()
{
    clearBlock(bytes);
    pitchCount = 0;
}

int EdNotePathList::byteCount() const
{
    return sizeOf(places) + sizeOf(pitchLevels.bytes);
}

void EdNotePathList::addCoded(const EdNotePath::Levels& path)
{
    unsigned char* start = roomAtEnd(places, longestPlaces);
    unsigned char* out = start + 1;
    unsigned flags = 0;
    // Level by level, in the order of placeLevels, spelled out: a whole
    // score's selection adds a path per element.
    auto code = [&](int level, int value, int before) {
        if (value == before)
            return;
        flags |= 1u << level;
        out = writeVarint(out, zigzag(std::uint32_t(value) - std::uint32_t(before)));
    };
    code(0, path.scoreIndex, last.scoreIndex);
    code(1, path.staffIndex, last.staffIndex);
    code(2, path.measureIndex, last.measureIndex);
    code(3, path.voice, last.voice);
    code(chordLevel, path.chordIndex, last.chordIndex);
    static_assert(placeLevelCount == 5 && placeLevels[chordLevel] == &Levels::chordIndex,
                  "every placing level is coded, the chord's last");
    *start = static_cast<unsigned char>(flags);
    setEnd(places, out);
    pitchLevels.add(path.noteStep, path.noteOctave);
    last = path;
    ++pathCount;
}

void EdNotePathList::clear()
{
    clearBlock(places);
    pitchLevels.clear();
    pathCount = 0;
    last = Levels();
}

void EdNotePathList::assignCompact(const EdNotePathList& other, const EdNotePathList* samePlaces)
{
    if (&other == this)
        return;
    if (samePlaces && samePlaces->pathCount == other.pathCount && samePlaces->samePlacesAs(other))
        places = samePlaces->places;
    else
        places = compactCopy(other.places);
    pitchLevels.bytes = compactCopy(other.pitchLevels.bytes);
    pitchLevels.pitchCount = other.pitchLevels.pitchCount;
    pathCount = other.pathCount;
    last = other.last;
}

bool EdNotePathList::assignPitches(const EdNotePathList& placed, const Pitches& pitches)
{
    if (pitches.count() != placed.pathCount)
        return false;
    places = placed.places;
    pitchLevels = pitches;
    pathCount = placed.pathCount;
    // Only the placing levels of the last path tell the next.
    last = placed.last;
    return true;
}

bool EdNotePathList::samePlacesAs(const EdNotePathList& other) const
{
    return sameBytes(places, other.places);
}

bool EdNotePathList::operator==(const EdNotePathList& other) const
{
    // The coding of a list of paths is unique: equal paths, equal bytes.
    return pathCount == other.pathCount && sameBytes(pitchLevels.bytes, other.pitchLevels.bytes) &&
           samePlacesAs(other);
}

EdNotePathList::Reader::Reader(const EdNotePathList& list)
    : placesAt(list.places ? list.places->data() : nullptr), placesEnd(placesAt + sizeOf(list.places)),
      pitchesAt(list.pitchLevels.bytes ? list.pitchLevels.bytes->data() : nullptr)
{
}

EdNotePath::Levels EdNotePathList::Reader::nextCoded()
{
    const unsigned flags = *placesAt++;
    for (int level = 0; level < placeLevelCount; ++level) {
        if (!(flags & (1u << level)))
            continue;
        int& value = last.*placeLevels[level];
        value = int(std::uint32_t(value) + unzigzag(readVarint(placesAt)));
    }
    const unsigned char pitch = *pitchesAt++;
    if (pitch != pitchEscape) {
        last.noteStep = int(pitch & 7) - 1;
        last.noteOctave = int(pitch >> 3) - 1;
    } else {
        last.noteStep = int(unzigzag(readVarint(pitchesAt)));
        last.noteOctave = int(unzigzag(readVarint(pitchesAt)));
    }
    return last;
}
