/*
 * Checks BcArray's growth, insertion, capacity control, removal, copying and assignment by
 * comparing its count, capacity and elements against expected values. contents() turns an array
 * into a std::vector so that a whole sequence compares in one assertion. Arrays made with no
 * argument grow to 8 and then double, while those given 1024 take a 1024-element block on their
 * first growth.
 */
#include "foundation/BcArray.h"
#include "foundation/BcString.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

#include <vector>

template <typename T>
static std::vector<T> contents(const BcArray<T>& array)
{
    // Copies the count elements from data() on, so capacity beyond the count never enters a
    // comparison.
    return std::vector<T>(array.data(), array.data() + array.count());
}

TEST(BcArray, GrowsByTheStepThenDoubles)
{
    BcArray<int> array;
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(array.add(i * 10), i);
        capacities.push_back(array.capacity());
    }
    // capacities[i] is read after i + 1 adds: the first add takes 8, the ninth (index 8) needs 16,
    // the 17th needs 32 and the 33rd needs 64.
    EXPECT_EQ(capacities[0], 8);
    EXPECT_EQ(capacities[7], 8);
    EXPECT_EQ(capacities[8], 16);
    EXPECT_EQ(capacities[16], 32);
    EXPECT_EQ(capacities[32], 64);
    EXPECT_EQ(array.count(), 40);
    EXPECT_EQ(array[39], 390);

    // With 1024 passed in, a single add already takes a block of 1024.
    BcArray<unsigned char> bytes(1024);
    bytes.add(7);
    EXPECT_EQ(bytes.capacity(), 1024);
}

TEST(BcArray, InsertAt)
{
    BcArray<int> array;
    array.add(1);
    array.add(2);
    array.insertAt(0, 9);
    EXPECT_EQ(contents(array), (std::vector<int>{9, 1, 2}));
    array.insertAt(array.count(), 5);
    EXPECT_EQ(contents(array), (std::vector<int>{9, 1, 2, 5}));
    array.insertAt(2, 7);
    EXPECT_EQ(contents(array), (std::vector<int>{9, 1, 7, 2, 5}));
}

TEST(BcArray, InsertingAnElementOfTheSameFullArray)
{
    // The block is replaced while the element is inserted; the element must
    // have been copied first.
    BcArray<BcString> names;
    const char* texts[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const char* t : texts)
        names.add(BcString(t));
    ASSERT_EQ(names.count(), names.capacity());
    // Eight strings fill the block exactly, so the insert must grow it while names[7] still refers
    // into the old block.
    names.insertAt(0, names[7]);
    ASSERT_EQ(names.count(), 9);
    EXPECT_EQ(names[0], BcString("h"));
    EXPECT_EQ(names[1], BcString("a"));
    EXPECT_EQ(names[8], BcString("h"));

    BcArray<int> full;
    for (int i = 0; i < 8; ++i)
        full.add(i);
    full.add(full[3]);
    EXPECT_EQ(full[8], 3);
}

TEST(BcArray, SetCapacityAndSetSize)
{
    BcArray<int> array;
    array.add(1);
    array.add(2);
    array.add(3);
    // A capacity below the count drops the trailing elements; capacity 0 also frees the block, so
    // data() turns null.
    array.setCapacity(1);
    EXPECT_EQ(contents(array), (std::vector<int>{1}));
    EXPECT_EQ(array.capacity(), 1);
    array.setCapacity(0);
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.data(), nullptr);

    BcArray<unsigned char> bytes(1024);
    bytes.setSize(5);
    EXPECT_EQ(bytes.capacity(), 1024);
    EXPECT_EQ(bytes.count(), 5);
    bytes.setSize(2);
    EXPECT_EQ(bytes.capacity(), 1024);
    EXPECT_EQ(bytes.count(), 2);
    // 3000 is 1976 past the 1024 held, which beats the step of 1024, so the capacity lands on
    // exactly 3000.
    bytes.setSize(3000);
    EXPECT_EQ(bytes.capacity(), 3000); // grows by the larger of the gap and the step
}

TEST(BcArray, RemoveAndEmpty)
{
    BcArray<int> array;
    for (int i = 0; i < 5; ++i)
        array.add(i);
    array.removeAt(1);
    EXPECT_EQ(contents(array), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(array.indexOf(3), 2);
    EXPECT_EQ(array.indexOf(1), -1);
    array.removeAll();
    EXPECT_EQ(array.count(), 0);
    // removeAll keeps the block: the capacity stays at the 8 taken on the first add.
    EXPECT_EQ(array.capacity(), 8);
}

TEST(BcArray, CopiesAreIndependent)
{
    BcArray<BcString> a;
    a.add(BcString("x"));
    BcArray<BcString> b(a);
    b[0] = BcString("y");
    b.add(BcString("z"));
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(a[0], BcString("x"));
    a = b;
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(a[1], BcString("z"));
}

TEST(BcArray, AssignHoldsACopyInABlockOfExactlyThatSize)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    BcArray<unsigned char> plain(1024);
    plain.add(9);
    // Assign sizes the block to the count, 5 here, setting aside the 1024 step that add uses.
    plain.assign(bytes, 5);
    EXPECT_EQ(contents(plain), (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    EXPECT_EQ(plain.capacity(), 5);
    // From its own values, shorter, and the same length again.
    plain.assign(plain.data() + 2, 3);
    EXPECT_EQ(contents(plain), (std::vector<unsigned char>{3, 4, 5}));
    plain.assign(plain.data(), 3);
    EXPECT_EQ(contents(plain), (std::vector<unsigned char>{3, 4, 5}));
    // A null source with a nonzero count leaves the array empty.
    plain.assign(nullptr, 4);
    EXPECT_EQ(plain.count(), 0);

    const BcString texts[] = {BcString("a"), BcString("b")};
    BcArray<BcString> strings;
    strings.assign(texts, 2);
    EXPECT_EQ(contents(strings), (std::vector<BcString>{BcString("a"), BcString("b")}));
    strings.assign(texts + 1, 1);
    EXPECT_EQ(contents(strings), (std::vector<BcString>{BcString("b")}));
}
