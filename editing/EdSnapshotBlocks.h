#pragma once

#include <cstddef>

// The blocks in which undo snapshots keep the records they write. An edit
// of every measure writes megabytes of records, and memory that the process
// has not used before costs far more to fill than memory it has: a block of
// the common size that a dropped snapshot gives back is kept, per thread,
// for the next snapshot to fill, up to keptLimit bytes; past that, and for
// every other size, blocks go back to the general allocator. A kept block
// holds the bytes of the snapshot that had it, which no one reads again: a
// snapshot reads only the bytes it wrote itself.
namespace EdSnapshotBlocks {

// The size of the blocks that are kept: a large write fills many of them.
constexpr std::size_t commonSize = 256 * 1024;
// At most this many bytes are kept per thread: the records of the largest
// scores several times over.
constexpr std::size_t keptLimit = 32 * 1024 * 1024;

// A block of size bytes, a kept one when it has the common size and one is
// kept; null when there is no memory for it.
unsigned char* take(std::size_t size);
// Gives back a block that take(size) returned, with the same size. Null is
// ignored.
void give(unsigned char* block, std::size_t size) noexcept;
// The bytes kept for reuse on the calling thread.
std::size_t keptBytes();
// Frees every block kept on the calling thread.
void release() noexcept;

} // namespace EdSnapshotBlocks
