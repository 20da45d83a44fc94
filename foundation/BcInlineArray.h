#pragma once

#include "foundation/BcSmallBlocks.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

// A dynamic array of plain values that holds its first inlineCount values
// inside itself and takes a block (from BcSmallBlocks) only beyond them: for
// the short lists that a document holds by the hundred thousand, as each
// chord's notes, where most lists hold one or two values and a block of
// their own would cost an allocation and a cache miss each. It takes the
// room of a pointer and two counts while inlineCount values fit a pointer's
// and the two counts' room. Its room only grows; emptying keeps it.
template <typename T, int inlineCount>
class BcInlineArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "only plain values live inline");
    static_assert(inlineCount >= 1, "an inline array holds at least one value inline");

public:
    BcInlineArray() = default;
    BcInlineArray(const BcInlineArray&) = delete;
    BcInlineArray& operator=(const BcInlineArray&) = delete;
    ~BcInlineArray()
    {
        if (onHeap())
            BcSmallBlocks::give(heap, bytesFor(room));
    }

    int count() const { return used; }
    int capacity() const { return room; }
    bool isEmpty() const { return used == 0; }
    // Whether the values live in a block of their own, past the inline room.
    bool usesBlock() const { return onHeap(); }

    T* data() { return onHeap() ? heap : inlineValues; }
    const T* data() const { return onHeap() ? heap : inlineValues; }
    std::span<const T> values() const { return std::span<const T>(data(), std::size_t(used)); }

    // No bounds check: callers keep indices below count().
    T& operator[](int index) { return data()[index]; }
    const T& operator[](int index) const { return data()[index]; }

    int add(T element)
    {
        if (used == room)
            reserve(2 * room);
        data()[used] = element;
        return used++;
    }

    // Keeps the order of the others; the room stays.
    void removeAt(int index)
    {
        if (index < 0 || index >= used)
            return;
        T* elements = data();
        for (int i = index; i + 1 < used; ++i)
            elements[i] = elements[i + 1];
        --used;
    }

    void removeAll() { used = 0; }

    // Room for at least n values, the values held kept; never shrinks.
    void reserve(int n)
    {
        if (n <= room)
            return;
        T* fresh = static_cast<T*>(BcSmallBlocks::take(bytesFor(n)));
        std::memcpy(static_cast<void*>(fresh), data(), bytesFor(used));
        if (onHeap())
            BcSmallBlocks::give(heap, bytesFor(room));
        heap = fresh;
        room = n;
    }

    // Sets the count without growing: false, with nothing changed, when n
    // lies outside the room.
    bool setSizeWithin(int n)
    {
        if (n < 0 || n > room)
            return false;
        used = n;
        return true;
    }

private:
    bool onHeap() const { return room > inlineCount; }
    static std::size_t bytesFor(int n) { return std::size_t(n) * sizeof(T); }

    union
    {
        T inlineValues[inlineCount];
        T* heap;
    };
    int used = 0;
    int room = inlineCount;
};
