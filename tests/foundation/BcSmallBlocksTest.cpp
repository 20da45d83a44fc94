#include "foundation/BcArray.h"
#include "foundation/BcSmallBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <thread>
#include <vector>

// The free lists are tried directly: the sanitizer build, which runs the
// tests, hands take and give to the general allocator.

TEST(BcSmallBlocks, BlocksAreAlignedDistinctAndWholeForEverySize)
{
    std::vector<std::pair<void*, std::size_t>> held;
    for (std::size_t size : {std::size_t(1), std::size_t(8), std::size_t(16), std::size_t(17), std::size_t(64),
                             std::size_t(72), std::size_t(232), std::size_t(511), BcSmallBlocks::largest,
                             BcSmallBlocks::largest + 1, std::size_t(4096)}) {
        for (int i = 0; i < 100; ++i) {
            void* block = BcSmallBlocks::takePooled(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
            if (size == 64) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << "a 64-byte block fills one line";
            }
            // Each block is written whole with its own pattern.
            std::memset(block, int(held.size() & 0xFF), size);
            held.emplace_back(block, size);
        }
    }
    for (size_t i = 0; i < held.size(); ++i) {
        const unsigned char* bytes = static_cast<const unsigned char*>(held[i].first);
        for (std::size_t b = 0; b < held[i].second; ++b)
            ASSERT_EQ(bytes[b], i & 0xFF) << "block " << i << " of " << held[i].second << " bytes, byte " << b;
    }
    std::set<void*> distinct;
    for (const auto& block : held)
        distinct.insert(block.first);
    EXPECT_EQ(distinct.size(), held.size());
    for (const auto& block : held)
        BcSmallBlocks::givePooled(block.first, block.second);
    BcSmallBlocks::givePooled(nullptr, 64);
}

// Takes blocks of each size until they hold bytes, fills each with its own
// pattern, checks every block's alignment and bytes, and gives them back.
static void takeFillAndCheck(const std::vector<std::size_t>& sizes, std::size_t bytes)
{
    std::vector<std::pair<unsigned char*, std::size_t>> held;
    for (std::size_t size : sizes) {
        for (std::size_t taken = 0; taken < bytes; taken += size) {
            auto* block = static_cast<unsigned char*>(BcSmallBlocks::takePooled(size));
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % (size == 64 ? 64 : 16), 0u) << size;
            std::memset(block, int(held.size() % 251), size);
            held.emplace_back(block, size);
        }
    }
    std::set<unsigned char*> distinct;
    for (std::size_t i = 0; i < held.size(); ++i) {
        distinct.insert(held[i].first);
        for (std::size_t b = 0; b < held[i].second; ++b)
            ASSERT_EQ(held[i].first[b], i % 251) << "block " << i << " of " << held[i].second << " bytes, byte " << b;
    }
    EXPECT_EQ(distinct.size(), held.size());
    for (const auto& block : held)
        BcSmallBlocks::givePooled(block.first, block.second);
}

TEST(BcSmallBlocks, ALongScoresWorthOfBlocksIsAlignedDistinctAndWhole)
{
    // Megabytes of several sizes, past the runs a thread cuts before it cuts
    // them from large chunks, and across the ends of those chunks. On a
    // thread of its own, which has cut no run yet.
    std::thread([] { takeFillAndCheck({64, 240, 512, 48}, 1536 * 1024); }).join();
}

TEST(BcSmallBlocks, AGivenBlockServesTheNextRequestOfItsSize)
{
    void* first = BcSmallBlocks::takePooled(200);
    BcSmallBlocks::givePooled(first, 200);
    // 193..208 bytes share one size.
    void* again = BcSmallBlocks::takePooled(197);
    EXPECT_EQ(again, first);
    BcSmallBlocks::givePooled(again, 197);
}

// Takes count blocks of the size, in the order taken.
static std::vector<void*> takeBlocks(std::size_t size, int count)
{
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(BcSmallBlocks::takePooled(size));
    return blocks;
}

static void giveBlocks(const std::vector<void*>& blocks, std::size_t size)
{
    for (void* block : blocks)
        BcSmallBlocks::givePooled(block, size);
}

// Takes blocks of the size, at most limit of them, until every given block
// has come back, and gives them all back again.
static void expectServedBeforeFreshMemory(const std::set<void*>& given, std::size_t size, int limit)
{
    std::vector<void*> taken;
    std::set<void*> found;
    for (int i = 0; i < limit && found.size() < given.size(); ++i) {
        taken.push_back(BcSmallBlocks::takePooled(size));
        if (given.count(taken.back()))
            found.insert(taken.back());
    }
    EXPECT_EQ(found, given);
    giveBlocks(taken, size);
}

TEST(BcSmallBlocks, ThousandsOfGivenBlocksEachServeOneLaterRequest)
{
    // A whole score given back and read again: more blocks than the free
    // queue first has room for, each handed out once, before fresh memory.
    constexpr std::size_t size = 360;
    constexpr int count = 5000;
    const std::vector<void*> taken = takeBlocks(size, count);
    ASSERT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), size_t(count));
    giveBlocks(taken, size);

    const std::vector<void*> again = takeBlocks(size, count);
    for (void* block : again)
        std::memset(block, 0xA5, size);
    // In the order they were given.
    EXPECT_EQ(again, taken);
    giveBlocks(again, size);
}

TEST(BcSmallBlocks, BlocksTakenAndGivenInTurnServeOneRequestEach)
{
    // A queue of given blocks that moves through its array as blocks are
    // taken from its front and given to its back, again and again.
    constexpr std::size_t size = 392;
    const std::vector<void*> first = takeBlocks(size, 1500);
    const std::set<void*> known(first.begin(), first.end());
    giveBlocks(first, size);
    std::deque<void*> held;
    std::set<void*> heldSet;
    for (int round = 0; round < 20000; ++round) {
        void* block = BcSmallBlocks::takePooled(size);
        ASSERT_TRUE(known.count(block)) << "round " << round;
        ASSERT_FALSE(heldSet.count(block)) << "round " << round;
        held.push_back(block);
        heldSet.insert(block);
        if (held.size() > 10) {
            heldSet.erase(held.front());
            BcSmallBlocks::givePooled(held.front(), size);
            held.pop_front();
        }
    }
    giveBlocks(std::vector<void*>(held.begin(), held.end()), size);
}

// Gives and takes blocks of one size so that the queue's front stands
// inside its ring when it must grow; each take must answer the oldest block
// given.
static void giveAndTakeAroundTheRing()
{
    constexpr std::size_t size = 472;
    const std::vector<void*> blocks = takeBlocks(size, 5000);
    std::deque<void*> expected;
    auto give = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            BcSmallBlocks::givePooled(blocks[size_t(i)], size);
            expected.push_back(blocks[size_t(i)]);
        }
    };
    auto take = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(BcSmallBlocks::takePooled(size), expected.front()) << "block " << i;
            expected.pop_front();
        }
    };
    give(0, 1000);
    take(700);
    give(1000, 1700);
    give(1700, 5000);
    take(int(expected.size()));
    giveBlocks(blocks, size);
}

TEST(BcSmallBlocks, AQueueThatGrowsWhileItWrapsKeepsTheOrderOfItsBlocks)
{
    // Blocks given while others still wait (a score freed before the blocks
    // of the edit before it were taken again) come after those, in order.
    // On a thread of its own, whose queues start empty.
    std::thread(giveAndTakeAroundTheRing).join();
}

TEST(BcSmallBlocks, TheBlocksGivenByAThreadThatOnlyGivesServeTheOthers)
{
    constexpr std::size_t size = 424;
    const std::vector<void*> taken = takeBlocks(size, 3000);
    const std::set<void*> given(taken.begin(), taken.end());
    std::thread worker([&taken] { giveBlocks(taken, size); });
    worker.join();
    // Fresh blocks left in this thread's own list may come first.
    expectServedBeforeFreshMemory(given, size, 3100);
}

TEST(BcSmallBlocks, TheBlocksOfAThreadThatEndedServeTheOthers)
{
    // A size no other test uses, so this thread's own list of it is empty.
    constexpr std::size_t size = 440;
    std::set<void*> given;
    std::thread worker([&given] {
        std::vector<void*> taken;
        for (int i = 0; i < 10; ++i)
            taken.push_back(BcSmallBlocks::takePooled(size));
        for (void* block : taken) {
            given.insert(block);
            BcSmallBlocks::givePooled(block, size);
        }
    });
    worker.join();
    // What the worker held when it ended, given back or never handed out,
    // comes before fresh memory.
    expectServedBeforeFreshMemory(given, size, 100);
}

TEST(BcSmallBlocks, AnArrayInSmallBlocksKeepsItsValuesThroughGrowthCopiesAndMoves)
{
    BcArray<int*> pooled;
    pooled.useSmallBlocks();
    std::vector<int> values(300);
    for (int i = 0; i < 300; ++i) {
        values[i] = i;
        pooled.add(&values[i]);
    }
    ASSERT_EQ(pooled.count(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(pooled[i], &values[i]);

    BcArray<int*> copy(pooled);
    pooled.setCapacity(3);
    EXPECT_EQ(pooled.count(), 3);
    EXPECT_EQ(copy.count(), 300);
    EXPECT_EQ(copy[299], &values[299]);

    // An ordinary array takes the pooled block by a move, and gives it back
    // the way it came.
    BcArray<int*> plain;
    plain.add(&values[7]);
    plain = std::move(pooled);
    EXPECT_EQ(plain.count(), 3);
    EXPECT_EQ(plain[2], &values[2]);
    plain.add(&values[8]);
    EXPECT_EQ(plain[3], &values[8]);
    BcArray<int*> moved(std::move(copy));
    EXPECT_EQ(moved.count(), 300);
    copy = moved;
    EXPECT_EQ(copy[150], &values[150]);
}
