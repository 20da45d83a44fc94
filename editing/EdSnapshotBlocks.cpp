#include "editing/EdSnapshotBlocks.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block is out of bounds until taken again: a snapshot that read
// bytes of a block it gave back is still reported.
#define QRV_SNAPSHOT_BLOCK_KEPT(block) ASAN_POISON_MEMORY_REGION(block, EdSnapshotBlocks::commonSize)
#define QRV_SNAPSHOT_BLOCK_TAKEN(block) ASAN_UNPOISON_MEMORY_REGION(block, EdSnapshotBlocks::commonSize)
#else
#define QRV_SNAPSHOT_BLOCK_KEPT(block) ((void)(block))
#define QRV_SNAPSHOT_BLOCK_TAKEN(block) ((void)(block))
#endif

namespace {

constexpr std::size_t keptBlockLimit = EdSnapshotBlocks::keptLimit / EdSnapshotBlocks::commonSize;

// Set when the thread's kept blocks are gone: a snapshot that outlives them
// (one of a static document, at exit) frees its blocks. A flag without
// destructor stays readable as long as the thread.
thread_local bool keptBlocksGone = false;

struct KeptBlocks
{
    unsigned char* blocks[keptBlockLimit] = {};
    std::size_t count = 0;

    void freeAll() noexcept
    {
        for (std::size_t i = 0; i < count; ++i) {
            QRV_SNAPSHOT_BLOCK_TAKEN(blocks[i]);
            delete[] blocks[i];
        }
        count = 0;
    }
    ~KeptBlocks()
    {
        keptBlocksGone = true;
        freeAll();
    }
};

KeptBlocks* keptBlocks()
{
    if (keptBlocksGone)
        return nullptr;
    thread_local KeptBlocks kept;
    return &kept;
}

} // namespace

unsigned char* EdSnapshotBlocks::take(std::size_t size)
{
    if (size == commonSize) {
        KeptBlocks* kept = keptBlocks();
        if (kept && kept->count > 0) {
            unsigned char* block = kept->blocks[--kept->count];
            QRV_SNAPSHOT_BLOCK_TAKEN(block);
            return block;
        }
    }
    // Not cleared: a snapshot reads only the bytes it wrote.
    return new (std::nothrow) unsigned char[size];
}

void EdSnapshotBlocks::give(unsigned char* block, std::size_t size) noexcept
{
    if (!block)
        return;
    KeptBlocks* kept = size == commonSize ? keptBlocks() : nullptr;
    if (kept && kept->count < keptBlockLimit) {
        QRV_SNAPSHOT_BLOCK_KEPT(block);
        kept->blocks[kept->count++] = block;
        return;
    }
    delete[] block;
}

std::size_t EdSnapshotBlocks::keptBytes()
{
    const KeptBlocks* kept = keptBlocks();
    return kept ? kept->count * commonSize : 0;
}

void EdSnapshotBlocks::release() noexcept
{
    if (KeptBlocks* kept = keptBlocks())
        kept->freeAll();
}

#undef QRV_SNAPSHOT_BLOCK_KEPT
#undef QRV_SNAPSHOT_BLOCK_TAKEN
