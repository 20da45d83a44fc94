#pragma once

#include "render/ReFontMetrics.h"

#include <cstdint>
#include <unordered_map>

// What the contexts of one share group have built and share: the display
// lists of the fonts and the paper texture. Groups are kept for the life of
// the process, as the groups themselves live; they are used on the
// interface thread only.
struct ReGLShareGroup
{
    const void* key = nullptr;  // the hosts' share group
    bool fontBuilt[ReFontMetrics::fontCount] = {};
    unsigned paperTexture = 0;

    // The first of the lists of characters 0 to 255 of every font, reserved
    // together by the group's first context (0 when that failed): the
    // glyph of character c in font f is list listBase(f) + c.
    unsigned tableLists = 0;
    unsigned listBase(int font) const
    {
        return tableLists + unsigned(ReFontMetrics::codeCount) * unsigned(font);
    }

    // The lists of the characters beyond the table, made when a text first
    // draws them, by font and character; 0 for a character no face holds.
    std::unordered_map<std::uint64_t, unsigned> wideLists;
    static std::uint64_t wideKey(int font, char32_t code) { return (std::uint64_t(font) << 32) | code; }

    // The group of a key, or null when no context of it was set up yet.
    static ReGLShareGroup* find(const void* key);
    static ReGLShareGroup* add(const void* key);
};
