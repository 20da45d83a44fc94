#pragma once

#include "foundation/BcSmallBlocks.h"

#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

// The dynamic array of every own container. Growth on add and insert goes to
// count + max(count, growBy): by the step while the array is small, then by
// doubling; setSize grows the same way, or straight to the size asked when
// that is more. The block always holds `capacity` constructed elements; the ones
// at and beyond `count` are spare.
template <typename T>
class BcArray
{
public:
    explicit BcArray(int growBy = 8) : growStep(growBy < 1 ? 1 : growBy) {}

    BcArray(const BcArray& other) : growStep(other.growStep), smallBlocks(other.smallBlocks)
    {
        copyFrom(other);
    }

    BcArray(BcArray&& other) noexcept
        : block(other.block), blockCapacity(other.blockCapacity), used(other.used), growStep(other.growStep),
          smallBlocks(other.smallBlocks)
    {
        other.block = nullptr;
        other.blockCapacity = 0;
        other.used = 0;
    }

    BcArray& operator=(const BcArray& other)
    {
        if (this != &other) {
            release();
            growStep = other.growStep;
            copyFrom(other);
        }
        return *this;
    }

    BcArray& operator=(BcArray&& other) noexcept
    {
        if (this != &other) {
            release();
            block = other.block;
            blockCapacity = other.blockCapacity;
            used = other.used;
            growStep = other.growStep;
            // How the block was made goes with it.
            smallBlocks = other.smallBlocks;
            other.block = nullptr;
            other.blockCapacity = 0;
            other.used = 0;
        }
        return *this;
    }

    ~BcArray() { release(); }

    int count() const { return used; }
    int capacity() const { return blockCapacity; }
    int growBy() const { return growStep; }
    void setGrowBy(int step) { growStep = step < 1 ? 1 : step; }
    // Takes the array's blocks, while they are small, from BcSmallBlocks:
    // for an array of plain values that a document holds by the ten
    // thousand, as each chord's notes. Only an array without a block yet
    // changes its way.
    void useSmallBlocks()
    {
        static_assert(plainValues, "only plain values live in small blocks");
        if (!block)
            smallBlocks = true;
    }
    bool isEmpty() const { return used == 0; }

    T* data() { return block; }
    const T* data() const { return block; }
    std::span<const T> values() const { return std::span<const T>(block, std::size_t(used)); }

    // No bounds check: callers keep indices below count().
    T& operator[](int index) { return block[index]; }
    const T& operator[](int index) const { return block[index]; }

    int add(const T& element)
    {
        if (used == blockCapacity) {
            T copy = element; // the element may live in this array's block
            grow();
            block[used] = std::move(copy);
        } else {
            block[used] = element;
        }
        return used++;
    }

    // index must lie in 0..count; index == count appends.
    BcArray& insertAt(int index, const T& element)
    {
        if (index < 0 || index > used)
            return *this;
        T copy = element; // the element may live in this array's block
        if (used == blockCapacity)
            grow();
        for (int i = used; i > index; --i)
            block[i] = std::move(block[i - 1]);
        block[index] = std::move(copy);
        ++used;
        return *this;
    }

    // Keeps the order of the others; the capacity stays.
    void removeAt(int index)
    {
        if (index < 0 || index >= used)
            return;
        for (int i = index; i + 1 < used; ++i)
            block[i] = std::move(block[i + 1]);
        --used;
        block[used] = T();
    }

    // Finds the first element equal to the given one; -1 when there is none.
    int indexOf(const T& element) const
    {
        for (int i = 0; i < used; ++i) {
            if (block[i] == element)
                return i;
        }
        return -1;
    }

    // Emptying keeps the block for reuse.
    void removeAll() { used = 0; }

    // Reallocates to exactly n elements and keeps the first min(n, count).
    // Never inlined: the calls that may grow an array stay small where they
    // do not.
    [[gnu::noinline]] void setCapacity(int n)
    {
        if (n < 0 || n == blockCapacity)
            return;
        if (n == 0) {
            release();
            return;
        }
        const int kept = used < n ? used : n;
        T* fresh = newBlock(n);
        if constexpr (plainValues) {
            // Plain values are copied as bytes, and only the spare ones
            // cleared: a large block grown by doubling is not written twice.
            copyValues(fresh, block, kept);
            clearValues(fresh, kept, n);
        } else {
            for (int i = 0; i < kept; ++i)
                fresh[i] = std::move(block[i]);
        }
        deallocate(block, blockCapacity);
        block = fresh;
        blockCapacity = n;
        used = kept;
    }

    // Sets the count, growing the block as add does, or to n when that is
    // more, so that an array sized up a little at a time is not copied
    // whole at every step; never shrinks. Elements that come into use are
    // the block's spare ones, not cleared.
    void setSize(int n)
    {
        if (n < 0)
            return;
        if (n > blockCapacity) {
            const int step = blockCapacity > growStep ? blockCapacity : growStep;
            setCapacity(n > blockCapacity + step ? n : blockCapacity + step);
        }
        used = n;
    }

    // Holds a copy of count values, in a block of exactly that many; plain
    // values are copied as bytes, with no clearing first.
    void assign(const T* values, int count)
    {
        if (count <= 0 || !values) {
            removeAll();
            return;
        }
        T* target = count == blockCapacity ? block : newBlock(count);
        if constexpr (plainValues) {
            if (target != values)
                std::memmove(static_cast<void*>(target), values, std::size_t(count) * sizeof(T));
        } else {
            for (int i = 0; i < count; ++i)
                target[i] = values[i];
        }
        if (target != block) {
            deallocate(block, blockCapacity);
            block = target;
            blockCapacity = count;
        }
        used = count;
    }

    // Sets the count without growing: false, with nothing changed, when n
    // lies outside the block.
    bool setSizeWithin(int n)
    {
        if (n < 0 || n > blockCapacity)
            return false;
        used = n;
        return true;
    }

private:
    void grow()
    {
        int step = used > growStep ? used : growStep;
        setCapacity(used + step);
    }

    static constexpr bool plainValues =
        std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> && alignof(T) <= 16;

    bool inSmallBlock(int n) const { return smallBlocks && std::size_t(n) * sizeof(T) <= BcSmallBlocks::largest; }

    // A block of n elements: plain values as the memory holds them, the
    // others value-initialised.
    T* newBlock(int n) const
    {
        if constexpr (plainValues) {
            if (inSmallBlock(n))
                return static_cast<T*>(BcSmallBlocks::take(std::size_t(n) * sizeof(T)));
            return new T[n];
        } else {
            return new T[n]();
        }
    }

    static void copyValues(T* to, const T* from, int count)
    {
        if (count > 0)
            std::memcpy(static_cast<void*>(to), from, std::size_t(count) * sizeof(T));
    }

    // Value-initialises the plain elements from..to - 1 of a new block.
    static void clearValues(T* elements, int from, int to)
    {
        for (int i = from; i < to; ++i)
            new (elements + i) T();
    }

    void deallocate(T* elements, int n) const
    {
        if constexpr (plainValues) {
            if (inSmallBlock(n)) {
                BcSmallBlocks::give(elements, std::size_t(n) * sizeof(T));
                return;
            }
        }
        delete[] elements;
    }

    void release()
    {
        deallocate(block, blockCapacity);
        block = nullptr;
        blockCapacity = 0;
        used = 0;
    }

    void copyFrom(const BcArray& other)
    {
        if (other.blockCapacity == 0)
            return;
        block = newBlock(other.blockCapacity);
        if constexpr (plainValues) {
            copyValues(block, other.block, other.used);
            clearValues(block, other.used, other.blockCapacity);
        } else {
            for (int i = 0; i < other.used; ++i)
                block[i] = other.block[i];
        }
        blockCapacity = other.blockCapacity;
        used = other.used;
    }

    T* block = nullptr;
    int blockCapacity = 0;
    int used = 0;
    int growStep = 8;
    bool smallBlocks = false;
};
