#pragma once

#include <cstddef>

// Memory asked for ahead of a walk over objects that lie apart, as a long
// score's measures and chords do: an object spans several cache lines and
// the walk reads (or writes) most of its fields, so every line of it is
// asked for.
class BcPrefetch
{
public:
    template <typename T>
    static void wholeObject(const T* object)
    {
        lines<0>(object, sizeof(T));
    }
    template <typename T>
    static void wholeObjectForWriting(const T* object)
    {
        lines<1>(object, sizeof(T));
    }

private:
    template <int forWriting>
    static void lines(const void* object, std::size_t size)
    {
        const char* bytes = static_cast<const char*>(object);
        for (std::size_t offset = 0; offset < size; offset += 64)
            __builtin_prefetch(bytes + offset, forWriting);
    }
};
