#include "editing/EdAddressSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

// The set never looks behind its addresses: numbers stand in for objects,
// 8 bytes apart, spread over some hundred regions and beyond the first
// region's neighbours.
static const void* addressAt(std::uintptr_t offset)
{
    return reinterpret_cast<const void*>(std::uintptr_t(0x7f0000000000ull) + offset * 8);
}

TEST(EdAddressSet, AgreesWithAPlainSetAcrossRegions)
{
    std::mt19937 random(86);
    EdAddressSet set;
    for (int pass = 0; pass < 2; ++pass) {
        std::set<const void*> expected;
        for (int step = 0; step < 40000; ++step) {
            // Mostly near the last address, as a layout meets a score's
            // elements; now and then anywhere in 64 MiB.
            const std::uintptr_t offset =
                step % 50 == 0 ? random() % (std::uintptr_t(1) << 23) : std::uintptr_t(step % 3000 + pass * 8192);
            const void* object = addressAt(offset);
            ASSERT_EQ(set.insert(object), expected.insert(object).second) << pass << " " << step;
        }
        for (std::uintptr_t offset = 0; offset < 20000; ++offset)
            ASSERT_EQ(set.contains(addressAt(offset)), expected.count(addressAt(offset)) == 1) << offset;
        set.clear();
        EXPECT_FALSE(set.contains(addressAt(1)));
    }
    EXPECT_FALSE(set.insert(nullptr));
    EXPECT_FALSE(set.contains(nullptr));
    // Neighbours 8 bytes apart are apart in the set.
    EXPECT_TRUE(set.insert(addressAt(5)));
    EXPECT_TRUE(set.insert(addressAt(6)));
    EXPECT_FALSE(set.insert(addressAt(5)));
}
