#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of objects by address, for a pass that meets the same objects many
// times and keeps each the first time: a bit per 8 bytes of memory, in a
// block of bits per 64 KiB region that holds any of them. A whole score's
// elements come from a few thousand regions, so the set takes about a
// hundredth of the memory of a hash table over them, and objects made one
// after another are looked up in the same cache line.
//
// Two distinct live objects of at least 8 bytes never share a bit. Only
// addresses count: an object that dies and one made in its place are the
// same to the set.
class EdAddressSet
{
public:
    EdAddressSet();

    // Enters the address; false when it is there already (or null). Inline,
    // as a pass over a whole score enters hundreds of thousands, nearly all
    // in a region met a moment before.
    bool insert(const void* object)
    {
        if (!object)
            return false;
        const std::uintptr_t region = regionOf(object);
        const Recent& met = recent[region % recentCount];
        const std::size_t block = met.region == region ? met.block : blockOf(region);
        const std::size_t granule = granuleOf(object);
        std::uint64_t& word = bits[block * wordsPerBlock + granule / 64];
        const std::uint64_t bit = std::uint64_t(1) << (granule % 64);
        if (word & bit)
            return false;
        word |= bit;
        return true;
    }
    bool contains(const void* object) const;
    // Forgets every address; the memory stays for the next pass.
    void clear();

private:
    static constexpr int regionBits = 16;
    static constexpr int granuleBits = 3;
    static constexpr std::size_t wordsPerBlock = (std::size_t(1) << (regionBits - granuleBits)) / 64;

    // Regions are numbered from 1, so that 0 marks a free place.
    static std::uintptr_t regionOf(const void* object) { return (std::uintptr_t(object) >> regionBits) + 1; }
    static std::size_t granuleOf(const void* object)
    {
        return (std::uintptr_t(object) >> granuleBits) & ((std::size_t(1) << (regionBits - granuleBits)) - 1);
    }
    // The block of the region, made when it has none.
    std::size_t blockOf(std::uintptr_t region);
    // -1 when the region has no block.
    std::ptrdiff_t findBlock(std::uintptr_t region) const;
    void growRegions();
    // Where the probing for the region starts, in a table of mask + 1 places.
    static std::size_t homeOf(std::uintptr_t region, std::size_t mask)
    {
        return (region * 0x9E3779B97F4A7C15ull) & mask;
    }
    // The first free place on the region's probing path.
    std::size_t freePlaceOf(std::uintptr_t region) const;

    // The regions' blocks by region, open addressing with linear probing:
    // each place holds the region plus one (0 is free) and its block.
    struct Place
    {
        std::uintptr_t region = 0;
        std::size_t block = 0;
    };
    std::vector<Place> places;
    std::size_t regionCount = 0;
    std::vector<std::uint64_t> bits;
    // The regions met last and their blocks, by the region's low bits: a
    // layout's marks go back and forth between a few regions for each
    // staff of a column (the chords', the notes', the words'), and most
    // lookups end here.
    static constexpr std::size_t recentCount = 256;
    struct Recent
    {
        std::uintptr_t region = 0;
        std::size_t block = 0;
    };
    Recent recent[recentCount];
};
