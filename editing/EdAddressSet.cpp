/*
 * Implements the lookup and growth of the address set. findBlock tries the recent cache slot
 * first, then probes the open-addressed places table. blockOf creates a missing block by appending
 * wordsPerBlock zero words to bits. growRegions doubles the table and re-places each region while
 * leaving the blocks where they are.
 */
#include "editing/EdAddressSet.h"

#include <algorithm>

// Starts with 64 places. The probe mask needs a power of two, and doubling keeps it one.
EdAddressSet::EdAddressSet() : places(64) {}

bool EdAddressSet::contains(const void* object) const
{
    if (!object)
        return false;
    const std::ptrdiff_t block = findBlock(regionOf(object));
    if (block < 0)
        return false;
    const std::size_t granule = granuleOf(object);
    // A block has 128 words of 64 bits. For example, granule 130 is word 2, bit 2.
    return (bits[std::size_t(block) * wordsPerBlock + granule / 64] >> (granule % 64)) & 1;
}

void EdAddressSet::clear()
{
    // clear() keeps the size of places and the capacity of bits, so the next pass reuses them.
    std::fill(places.begin(), places.end(), Place());
    regionCount = 0;
    bits.clear();
    for (Recent& entry : recent)
        entry = Recent();
}

std::ptrdiff_t EdAddressSet::findBlock(std::uintptr_t region) const
{
    const Recent& met = recent[region % recentCount];
    if (met.region == region)
        return std::ptrdiff_t(met.block);
    const std::size_t mask = places.size() - 1;
    // This loop always ends, because blockOf keeps at most half of the places in use, so a free
    // place is always met.
    for (std::size_t at = homeOf(region, mask);; at = (at + 1) & mask) {
        if (places[at].region == region)
            return std::ptrdiff_t(places[at].block);
        if (places[at].region == 0)
            return -1;
    }
}

std::size_t EdAddressSet::blockOf(std::uintptr_t region)
{
    std::ptrdiff_t found = findBlock(region);
    std::size_t block = std::size_t(found);
    if (found < 0) {
        // The load stays at or under one half. With 64 places, the 32nd region fits and the 33rd
        // doubles the table to 128.
        if (2 * (regionCount + 1) > places.size())
            growRegions();
        const std::size_t at = freePlaceOf(region);
        // Blocks are numbered in order of creation, so they stay packed in bits whatever their
        // region.
        block = bits.size() / wordsPerBlock;
        places[at].region = region;
        places[at].block = block;
        ++regionCount;
        bits.resize(bits.size() + wordsPerBlock, 0);
    }
    // Refreshes the recent slot, so the next insert from this region skips the probing.
    recent[region % recentCount] = {region, block};
    return block;
}

void EdAddressSet::growRegions()
{
    // Only the places table is rebuilt. The block numbers move with their regions, and bits is
    // left as it is.
    std::vector<Place> old(places.size() * 2);
    old.swap(places);
    for (const Place& place : old) {
        if (place.region != 0)
            places[freePlaceOf(place.region)] = place;
    }
}

std::size_t EdAddressSet::freePlaceOf(std::uintptr_t region) const
{
    const std::size_t mask = places.size() - 1;
    std::size_t at = homeOf(region, mask);
    while (places[at].region != 0)
        at = (at + 1) & mask;
    return at;
}
