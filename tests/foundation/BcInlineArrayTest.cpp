#include "foundation/BcInlineArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void expectSame(const BcInlineArray<int*, 2>& array, const std::vector<int*>& model, int step)
{
    ASSERT_EQ(array.count(), int(model.size())) << "after step " << step;
    EXPECT_GE(array.capacity(), array.count());
    for (int i = 0; i < array.count(); ++i)
        ASSERT_EQ(array[i], model[size_t(i)]) << "value " << i << " after step " << step;
    const auto values = array.values();
    ASSERT_EQ(values.size(), model.size());
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], model[i]);
}

} // namespace

// The array against a plain vector under random edits: values cross from
// inside the array to a block and on to larger blocks, and the room stays
// once they shrink back, as a chord's notes do when a chord is read again.
TEST(BcInlineArray, FollowsAVectorAcrossInlineAndBlockRoom)
{
    int pool[64] = {};
    std::mt19937 random(7);
    BcInlineArray<int*, 2> array;
    std::vector<int*> model;
    EXPECT_EQ(array.capacity(), 2);
    for (int step = 0; step < 4000; ++step) {
        const int action = int(random() % 10);
        if (action < 5 && model.size() < 40) {
            int* value = &pool[random() % 64];
            EXPECT_EQ(array.add(value), int(model.size()));
            model.push_back(value);
        } else if (action < 7 && !model.empty()) {
            const int index = int(random() % model.size());
            array.removeAt(index);
            model.erase(model.begin() + index);
        } else if (action == 7) {
            const int room = int(random() % 12);
            const int before = array.capacity();
            array.reserve(room);
            EXPECT_EQ(array.capacity(), std::max(before, room));
        } else if (action == 8) {
            const int size = int(random() % 6);
            const bool fits = size <= array.capacity();
            EXPECT_EQ(array.setSizeWithin(size), fits);
            if (fits && size <= int(model.size()))
                model.resize(size_t(size));
            else if (fits)
                array.setSizeWithin(int(model.size()));
        } else if (random() % 20 == 0) {
            array.removeAll();
            model.clear();
        }
        expectSame(array, model, step);
    }
    // Out-of-range removals change nothing.
    array.removeAt(-1);
    array.removeAt(array.count());
    expectSame(array, model, -1);
}
