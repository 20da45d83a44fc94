#include "editing/EdAddressSet.h"

#include <algorithm>

EdAddressSet::EdAddressSet() : places(64) {}

bool EdAddressSet::insert(const void* object)
{
    if (!object)
        return false;
    const std::uintptr_t address = std::uintptr_t(object);
    const std::ptrdiff_t block = blockOf((address >> regionBits) + 1, true);
    const std::size_t granule = (address >> granuleBits) & ((std::size_t(1) << (regionBits - granuleBits)) - 1);
    std::uint64_t& word = bits[std::size_t(block) * wordsPerBlock + granule / 64];
    const std::uint64_t bit = std::uint64_t(1) << (granule % 64);
    if (word & bit)
        return false;
    word |= bit;
    return true;
}

bool EdAddressSet::contains(const void* object) const
{
    if (!object)
        return false;
    const std::uintptr_t address = std::uintptr_t(object);
    const std::ptrdiff_t block = findBlock((address >> regionBits) + 1);
    if (block < 0)
        return false;
    const std::size_t granule = (address >> granuleBits) & ((std::size_t(1) << (regionBits - granuleBits)) - 1);
    return (bits[std::size_t(block) * wordsPerBlock + granule / 64] >> (granule % 64)) & 1;
}

void EdAddressSet::clear()
{
    std::fill(places.begin(), places.end(), Place());
    regionCount = 0;
    bits.clear();
    lastRegion = 0;
}

std::ptrdiff_t EdAddressSet::findBlock(std::uintptr_t region) const
{
    if (region == lastRegion)
        return std::ptrdiff_t(lastBlock);
    const std::size_t mask = places.size() - 1;
    for (std::size_t at = (region * 0x9E3779B97F4A7C15ull) & mask;; at = (at + 1) & mask) {
        if (places[at].region == region)
            return std::ptrdiff_t(places[at].block);
        if (places[at].region == 0)
            return -1;
    }
}

std::ptrdiff_t EdAddressSet::blockOf(std::uintptr_t region, bool add)
{
    std::ptrdiff_t block = findBlock(region);
    if (block < 0 && add) {
        if (2 * (regionCount + 1) > places.size())
            growRegions();
        const std::size_t mask = places.size() - 1;
        std::size_t at = (region * 0x9E3779B97F4A7C15ull) & mask;
        while (places[at].region != 0)
            at = (at + 1) & mask;
        block = std::ptrdiff_t(bits.size() / wordsPerBlock);
        places[at].region = region;
        places[at].block = std::size_t(block);
        ++regionCount;
        bits.resize(bits.size() + wordsPerBlock, 0);
    }
    if (block >= 0) {
        lastRegion = region;
        lastBlock = std::size_t(block);
    }
    return block;
}

void EdAddressSet::growRegions()
{
    std::vector<Place> old(places.size() * 2);
    old.swap(places);
    const std::size_t mask = places.size() - 1;
    for (const Place& place : old) {
        if (place.region == 0)
            continue;
        std::size_t at = (place.region * 0x9E3779B97F4A7C15ull) & mask;
        while (places[at].region != 0)
            at = (at + 1) & mask;
        places[at] = place;
    }
}
