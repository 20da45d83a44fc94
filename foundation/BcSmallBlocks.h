#pragma once

#include <cstddef>

// Memory for the small objects a score holds by the ten thousand (notes,
// chords, the short arrays of their pointers): blocks of a few sizes, taken
// from and given back to a free list of the calling thread, without the
// general allocator's bookkeeping. An undo reads a whole score into fresh
// objects and then frees the old ones: from the general allocator, that
// traffic costs more than the reading. Blocks are never returned to the
// system; a freed block serves the next request of its size, on whatever
// thread frees it. Blocks are 16-byte aligned.
//
// The sanitizer build takes every block from the general allocator, so that
// it still reports an object used after it was freed, one never freed, and
// one given back with another size than it was taken with.
namespace BcSmallBlocks {

// Requests up to this many bytes come from the free lists; larger ones from
// the general allocator, as do all in the sanitizer build.
constexpr std::size_t largest = 512;

// A block of at least size bytes; throws std::bad_alloc as new does.
void* take(std::size_t size);
// Gives back a block that take(size) returned, with the same size. Null is
// ignored.
void give(void* block, std::size_t size) noexcept;

// The free lists themselves, in every build: take and give use them, but
// for the sanitizer build. The tests try them through these.
void* takePooled(std::size_t size);
void givePooled(void* block, std::size_t size) noexcept;

} // namespace BcSmallBlocks
