#include "foundation/BcSmallBlocks.h"

#include <atomic>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QRV_SMALL_BLOCKS_FROM_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRV_SMALL_BLOCKS_FROM_NEW 1
#endif
#endif

namespace {

// Sizes go up in steps of 16 bytes: a request is served by the smallest
// size at or above it.
constexpr std::size_t step = 16;
constexpr int sizeCount = static_cast<int>(BcSmallBlocks::largest / step);
// Fresh blocks of one size are cut from runs of this many bytes, aligned to
// a cache line, so that a 64-byte block fills exactly one line.
constexpr std::size_t runBytes = 64 * 1024;
constexpr std::align_val_t runAlignment{64};
// A thread's empty list takes this many fresh blocks at once.
constexpr int batch = 64;
// Once a thread has cut this many runs from the general allocator, its
// further runs are cut from chunks of chunkBytes, aligned to their size and
// backed by huge pages where the system offers them: a long score's notes
// and measures, read into blocks scattered over a hundred megabytes, would
// otherwise miss the address translation cache on nearly every block. A
// small document never takes a chunk, whose huge page would make its memory
// grow by two megabytes at once.
constexpr int runsBeforeChunks = 32;
constexpr std::size_t chunkBytes = 2 * 1024 * 1024;
static_assert(chunkBytes % runBytes == 0, "a chunk is cut into whole runs");

struct Block
{
    Block* next;
};

int sizeIndex(std::size_t size)
{
    return size == 0 ? 0 : static_cast<int>((size - 1) / step);
}

std::size_t blockBytes(int index)
{
    return static_cast<std::size_t>(index + 1) * step;
}

// The free blocks of one thread and what is left of its runs. Plain data,
// set up before the thread runs and never torn down, so that a block given
// back while the program's static objects are destroyed still finds them.
//
// A given block joins the end of a queue of pointers, and a request takes
// the one at its front. A whole score freed and read again takes its blocks
// back one after another, in the order they were given: front to back of
// the score, which keeps the score in the order of addresses it was made
// in. From the queue the addresses are known in advance, so the blocks
// themselves are fetched ahead of their use; a list linked through the
// blocks would make each request wait on memory for the block that names
// the next. The linked lists hold the fresh blocks of the runs, the blocks
// of threads that ended, and any given block for which a queue could not
// grow.
struct ThreadLists
{
    Block* heads[sizeCount];
    // The queue of one size is a ring: its blocks are those given from the
    // front-th to the back-th - 1, at queues[i][n % capacity]. A ring never
    // moves what it holds to make room, as a whole score freed while the
    // queue still held blocks would have it move megabytes of them.
    void** queues[sizeCount];
    std::size_t front[sizeCount];
    std::size_t back[sizeCount];
    std::size_t capacity[sizeCount];
    char* runAt[sizeCount];
    char* runEnd[sizeCount];
    // The runs cut so far, and the rest of the chunk the next ones come
    // from.
    int runsCut;
    char* chunkAt;
    char* chunkEnd;
    // Once the thread is ending, its blocks belong to the shared lists.
    bool closed;
};
thread_local ThreadLists lists;

// The blocks of threads that ended, for any thread to take; guarded by a
// lock that never sleeps, as it is held only to link or unlink a list.
struct SharedLists
{
    std::atomic_flag busy;
    Block* heads[sizeCount];
};
SharedLists shared;

class SharedLock
{
public:
    SharedLock()
    {
        while (shared.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~SharedLock() { shared.busy.clear(std::memory_order_release); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
};

void pushShared(int index, Block* block)
{
    block->next = shared.heads[index];
    shared.heads[index] = block;
}

// Hands the thread's free blocks to the shared lists when the thread ends.
struct Closer
{
    bool armed = false;
    ~Closer()
    {
        SharedLock lock;
        for (int i = 0; i < sizeCount; ++i) {
            while (Block* block = lists.heads[i]) {
                lists.heads[i] = block->next;
                pushShared(i, block);
            }
            for (std::size_t n = lists.front[i]; n < lists.back[i]; ++n)
                pushShared(i, static_cast<Block*>(lists.queues[i][n & (lists.capacity[i] - 1)]));
            delete[] lists.queues[i];
            lists.queues[i] = nullptr;
            lists.front[i] = 0;
            lists.back[i] = 0;
            lists.capacity[i] = 0;
        }
        lists.closed = true;
    }
};
thread_local Closer closer;

// A chunk of chunkBytes aligned to its size, asked to be backed by huge
// pages; null when there is no memory for it. It comes from the general
// allocator, as runs do, and like them never goes back.
char* newChunk()
{
    void* chunk = ::operator new(chunkBytes, std::align_val_t{chunkBytes}, std::nothrow);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the chunk serves as it is.
    if (chunk)
        madvise(chunk, chunkBytes, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(chunk);
}

// A fresh run of runBytes, aligned to a cache line.
char* newRun()
{
    if (lists.runsCut < runsBeforeChunks) {
        ++lists.runsCut;
        return static_cast<char*>(::operator new(runBytes, runAlignment));
    }
    if (lists.chunkAt == lists.chunkEnd) {
        char* chunk = newChunk();
        if (!chunk)
            return static_cast<char*>(::operator new(runBytes, runAlignment));
        lists.chunkAt = chunk;
        lists.chunkEnd = chunk + chunkBytes;
    }
    char* run = lists.chunkAt;
    lists.chunkAt += runBytes;
    return run;
}

// Fills the thread's empty list of one size: with the shared blocks of that
// size if there are any, else with the next blocks of its run, listed so
// that they are handed out in address order.
void refill(int index)
{
    closer.armed = true;
    {
        SharedLock lock;
        if (shared.heads[index]) {
            lists.heads[index] = shared.heads[index];
            shared.heads[index] = nullptr;
            return;
        }
    }
    const std::size_t bytes = blockBytes(index);
    if (static_cast<std::size_t>(lists.runEnd[index] - lists.runAt[index]) < bytes) {
        // The rest of a run, less than one block, is left unused.
        lists.runAt[index] = newRun();
        lists.runEnd[index] = lists.runAt[index] + runBytes;
    }
    std::size_t count = static_cast<std::size_t>(lists.runEnd[index] - lists.runAt[index]) / bytes;
    if (count > static_cast<std::size_t>(batch))
        count = batch;
    Block* head = nullptr;
    for (std::size_t i = count; i > 0; --i) {
        Block* block = reinterpret_cast<Block*>(lists.runAt[index] + (i - 1) * bytes);
        block->next = head;
        head = block;
    }
    lists.runAt[index] += count * bytes;
    lists.heads[index] = head;
}

// Makes room in the full queue of one size: its blocks move, in order,
// into a ring twice as large. False, with the queue as it was, when no
// memory is left for it.
bool growQueue(int index)
{
    void** queue = lists.queues[index];
    const std::size_t front = lists.front[index];
    const std::size_t length = lists.back[index] - front;
    const std::size_t capacity = lists.capacity[index];
    // Capacities are powers of two, so that a place is a mask away.
    const std::size_t grown = capacity < 1024 ? 1024 : 2 * capacity;
    void** larger = new (std::nothrow) void*[grown];
    if (!larger)
        return false;
    for (std::size_t n = 0; n < length; ++n)
        larger[n] = queue[(front + n) & (capacity - 1)];
    delete[] queue;
    lists.queues[index] = larger;
    lists.capacity[index] = grown;
    lists.front[index] = 0;
    lists.back[index] = length;
    return true;
}

// How many requests ahead the block of a later request is fetched.
constexpr std::size_t fetchAhead = 8;

} // namespace

void* BcSmallBlocks::takePooled(std::size_t size)
{
    if (size > largest)
        return ::operator new(size);
    const int index = sizeIndex(size);
    // An ending thread's lists are closed: its last requests are served
    // whole from the general allocator, as blocks that any list can keep.
    if (lists.closed)
        return ::operator new(blockBytes(index));
    const std::size_t front = lists.front[index];
    const std::size_t back = lists.back[index];
    if (front < back) {
        void** queue = lists.queues[index];
        const std::size_t mask = lists.capacity[index] - 1;
        // The caller's constructor writes the block at once: the block of a
        // later request is fetched now, so that it is at hand by then.
        if (front + fetchAhead < back)
            __builtin_prefetch(queue[(front + fetchAhead) & mask], 1);
        lists.front[index] = front + 1;
        return queue[front & mask];
    }
    if (!lists.heads[index])
        refill(index);
    Block* block = lists.heads[index];
    Block* next = block->next;
    lists.heads[index] = next;
    // The next block of the list is fetched now, for the next request.
    if (next)
        __builtin_prefetch(next, 1);
    return block;
}

void BcSmallBlocks::givePooled(void* memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    if (size > largest) {
        ::operator delete(memory);
        return;
    }
    const int index = sizeIndex(size);
    Block* block = static_cast<Block*>(memory);
    if (lists.closed) {
        SharedLock lock;
        pushShared(index, block);
        return;
    }
    if (lists.back[index] - lists.front[index] == lists.capacity[index]) {
        // A thread that only gives blocks back must still hand them on when
        // it ends.
        closer.armed = true;
        if (!growQueue(index)) {
            block->next = lists.heads[index];
            lists.heads[index] = block;
            return;
        }
    }
    lists.queues[index][lists.back[index] & (lists.capacity[index] - 1)] = block;
    ++lists.back[index];
}

void* BcSmallBlocks::take(std::size_t size)
{
#if defined(QRV_SMALL_BLOCKS_FROM_NEW)
    return ::operator new(size);
#else
    return takePooled(size);
#endif
}

void BcSmallBlocks::give(void* block, std::size_t size) noexcept
{
#if defined(QRV_SMALL_BLOCKS_FROM_NEW)
    // Sized, so that the sanitizer tells a block given back with another
    // size than it was taken with, which the free lists would hand out as a
    // block of the wrong size.
    if (block)
        ::operator delete(block, size);
#else
    givePooled(block, size);
#endif
}
