#include "editing/EdElementList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// The list never looks behind its pointers, so plain addresses stand in for
// elements.
static MnElement* fakeElement(int n)
{
    static char storage[5000];
    return reinterpret_cast<MnElement*>(&storage[n]);
}

static std::vector<MnElement*> contentOf(const EdElementList& list)
{
    std::vector<MnElement*> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.at(i));
    return out;
}

TEST(EdElementList, KeepsInsertionOrderWithoutDuplicates)
{
    EdElementList list;
    EXPECT_TRUE(list.append(fakeElement(1)));
    EXPECT_TRUE(list.append(fakeElement(2)));
    EXPECT_TRUE(list.append(fakeElement(3)));
    EXPECT_FALSE(list.append(fakeElement(2)));
    EXPECT_FALSE(list.append(nullptr));
    EXPECT_TRUE(list.remove(fakeElement(2)));
    EXPECT_FALSE(list.remove(fakeElement(2)));
    EXPECT_EQ(contentOf(list), std::vector<MnElement*>({fakeElement(1), fakeElement(3)}));
    EXPECT_EQ(list.indexOf(fakeElement(3)), 1);
    EXPECT_EQ(list.at(2), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
}

// Removals in random order, interleaved with reads, appends, copies and
// clears, against a plain vector: large lists take the indexed path with
// holes, small ones the scanning path.
TEST(EdElementList, AgreesWithAPlainListUnderRandomEdits)
{
    for (int size : {5, 16, 17, 300, 3000}) {
        std::mt19937 random(static_cast<unsigned>(size));
        EdElementList list;
        std::vector<MnElement*> expected;
        for (int i = 0; i < size; ++i) {
            list.append(fakeElement(i));
            expected.push_back(fakeElement(i));
        }
        for (int step = 0; step < 4 * size; ++step) {
            int action = static_cast<int>(random() % 10);
            MnElement* element = fakeElement(static_cast<int>(random() % (size + 10)));
            auto found = std::find(expected.begin(), expected.end(), element);
            if (action < 6) {
                ASSERT_EQ(list.remove(element), found != expected.end()) << size << " " << step;
                if (found != expected.end())
                    expected.erase(found);
            } else if (action < 8) {
                // An element known to be new goes in without the index
                // half the time, which must catch up before its next answer.
                if (found == expected.end() && random() % 2 == 0)
                    ASSERT_TRUE(list.appendNew(element)) << size << " " << step;
                else
                    ASSERT_EQ(list.append(element), found == expected.end()) << size << " " << step;
                if (found == expected.end())
                    expected.push_back(element);
            } else if (action < 9) {
                ASSERT_EQ(list.count(), static_cast<int>(expected.size()));
                if (!expected.empty()) {
                    int k = static_cast<int>(random() % expected.size());
                    ASSERT_EQ(list.at(k), expected[k]) << size << " " << step;
                    ASSERT_EQ(list.indexOf(expected[k]), k) << size << " " << step;
                }
                if (step % 7 == 0) {
                    ASSERT_EQ(contentOf(list), expected) << size << " " << step;
                }
            } else {
                EdElementList copy(list);
                list = copy;
                ASSERT_EQ(list.contains(element), found != expected.end());
            }
        }
        EXPECT_EQ(contentOf(list), expected) << size;
        list.clear();
        EXPECT_EQ(list.count(), 0);
        EXPECT_FALSE(list.contains(expected.empty() ? fakeElement(0) : expected.front()));
    }
}

// Removals from the middle and the end in turn, as when a parent and the
// child selected before it die together, read between each pair.
TEST(EdElementList, AlternatingMiddleAndEndRemovalsKeepTheOrder)
{
    EdElementList list;
    std::vector<MnElement*> expected;
    for (int i = 0; i < 1000; ++i) {
        list.append(fakeElement(i));
        expected.push_back(fakeElement(i));
    }
    while (expected.size() > 2) {
        MnElement* middle = expected[expected.size() / 2];
        MnElement* last = expected.back();
        ASSERT_TRUE(list.remove(middle));
        ASSERT_TRUE(list.remove(last));
        expected.erase(expected.begin() + static_cast<long>(expected.size() / 2));
        expected.pop_back();
        ASSERT_EQ(list.at(0), expected.front());
        ASSERT_EQ(list.at(list.count() - 1), expected.back());
        ASSERT_EQ(list.indexOf(expected.back()), static_cast<int>(expected.size()) - 1);
    }
    EXPECT_EQ(contentOf(list), expected);
}

TEST(EdElementList, RemovingEveryElementFromTheFrontLeavesItEmpty)
{
    EdElementList list;
    for (int i = 0; i < 2000; ++i)
        list.append(fakeElement(i));
    for (int i = 0; i < 1999; ++i)
        ASSERT_TRUE(list.remove(fakeElement(i)));
    EXPECT_EQ(contentOf(list), std::vector<MnElement*>({fakeElement(1999)}));
    EXPECT_TRUE(list.remove(fakeElement(1999)));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.append(fakeElement(5)));
    EXPECT_EQ(list.indexOf(fakeElement(5)), 0);
}

// A cleared list keeps its index, and a reserved one makes its index
// before the appends: both must answer as a fresh list would. Elements
// spaced as real ones are, over many pages of memory, some of them many
// to a page and some one to a page.
TEST(EdElementList, ClearedAndReservedListsAnswerAsFreshOnes)
{
    static char storage[1 << 20];
    auto spaced = [](int n, int stride) {
        return reinterpret_cast<MnElement*>(&storage[(std::size_t(n) * std::size_t(stride)) % sizeof(storage)]);
    };
    for (int stride : {48, 4096 + 64, 3 * 4096 + 16}) {
        for (int size : {17, 5000}) {
            EdElementList list;
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE(list.append(spaced(i, stride)));
            list.clear();
            EXPECT_EQ(list.count(), 0);
            EXPECT_FALSE(list.contains(spaced(0, stride)));
            EXPECT_FALSE(list.remove(spaced(1, stride)));

            // Again, backwards and half as many, with repeats and removals.
            list.reserve(size);
            std::vector<MnElement*> expected;
            for (int i = size / 2; i-- > 0;) {
                ASSERT_TRUE(list.append(spaced(i, stride))) << stride << " " << size << " " << i;
                ASSERT_FALSE(list.append(spaced(i, stride)));
                expected.push_back(spaced(i, stride));
            }
            for (std::size_t k = 0; k < expected.size(); k += 3)
                ASSERT_TRUE(list.remove(expected[k]));
            for (std::size_t k = 0; k < expected.size(); k += 3)
                expected[k] = nullptr;
            expected.erase(std::remove(expected.begin(), expected.end(), nullptr), expected.end());
            EXPECT_EQ(contentOf(list), expected) << stride << " " << size;
            for (std::size_t k = 0; k < expected.size(); k += 7)
                ASSERT_EQ(list.indexOf(expected[k]), int(k)) << stride << " " << size;
            EXPECT_FALSE(list.contains(spaced(size - 1, stride)));
        }
    }
}

// A list that held many elements keeps its large index; a few elements
// after them are cleared one by one rather than with the whole table, and
// the list must answer as a fresh one all the same, elements that share
// a run of the table included.
TEST(EdElementList, AFewElementsAfterManyAreClearedAndFoundAgain)
{
    static char storage[1 << 20];
    auto at = [](int n) { return reinterpret_cast<MnElement*>(&storage[std::size_t(n) * 16 % sizeof(storage)]); };
    EdElementList list;
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(list.append(at(i)));
    list.clear();
    for (int round = 0; round < 3; ++round) {
        std::vector<MnElement*> few;
        for (int i = 0; i < 40; ++i)
            few.push_back(at(round * 7 + i * (i % 2 ? 1 : 256)));
        for (MnElement* element : few)
            ASSERT_TRUE(list.append(element)) << round;
        ASSERT_TRUE(list.remove(few[5]));
        few.erase(few.begin() + 5);
        EXPECT_EQ(contentOf(list), few) << round;
        for (int i = 0; i < 20000; i += 97) {
            const bool held = std::find(few.begin(), few.end(), at(i)) != few.end();
            EXPECT_EQ(list.contains(at(i)), held) << round << " " << i;
        }
        for (std::size_t k = 0; k < few.size(); ++k)
            EXPECT_EQ(list.indexOf(few[k]), int(k)) << round;
        list.clear();
        for (MnElement* element : few)
            EXPECT_FALSE(list.contains(element)) << round;
        for (int i = 0; i < 20000; i += 97)
            EXPECT_FALSE(list.contains(at(i))) << round;
    }
}

// Two lists trade what they hold, each index answering for its new list.
TEST(EdElementList, SwappedListsAnswerForWhatTheyTook)
{
    EdElementList large;
    EdElementList small;
    for (int i = 0; i < 3000; ++i)
        large.append(fakeElement(i));
    large.remove(fakeElement(10));
    small.append(fakeElement(4000));
    small.append(fakeElement(4001));
    large.swap(small);
    EXPECT_EQ(contentOf(large), std::vector<MnElement*>({fakeElement(4000), fakeElement(4001)}));
    EXPECT_EQ(small.count(), 2999);
    EXPECT_EQ(small.indexOf(fakeElement(11)), 10);
    EXPECT_FALSE(small.contains(fakeElement(10)));
    EXPECT_FALSE(small.append(fakeElement(2999)));
    EXPECT_TRUE(small.remove(fakeElement(0)));
    EXPECT_EQ(small.at(0), fakeElement(1));
    EXPECT_TRUE(large.append(fakeElement(5)));
    EXPECT_EQ(large.indexOf(fakeElement(5)), 2);
    EXPECT_GE(small.capacity(), 2999);
}

// A whole score gathered without the index: the index is made in one pass
// when first asked, also over the storage a large list left behind, and
// answers as if every element had been appended one by one.
TEST(EdElementList, ElementsAppendedWithoutTheIndexAreFoundOnceAsked)
{
    EdElementList list;
    EXPECT_FALSE(list.appendNew(nullptr));
    for (int i = 0; i < 3000; i += 2)
        ASSERT_TRUE(list.appendNew(fakeElement(i)));
    EXPECT_EQ(list.indexOf(fakeElement(1000)), 500);
    EXPECT_FALSE(list.contains(fakeElement(1001)));
    EXPECT_FALSE(list.append(fakeElement(2998)));
    // The index exists now and takes the next ones as they come.
    for (int i = 1; i < 3000; i += 2)
        ASSERT_TRUE(list.appendNew(fakeElement(i)));
    EXPECT_TRUE(list.remove(fakeElement(0)));
    EXPECT_EQ(list.indexOf(fakeElement(1)), 1499);
    EXPECT_EQ(list.at(0), fakeElement(2));
    EXPECT_EQ(list.count(), 2999);
    list.clear();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(list.appendNew(fakeElement(4000 + i)));
    EXPECT_FALSE(list.contains(fakeElement(2)));
    EXPECT_EQ(list.indexOf(fakeElement(4019)), 19);
}

// A large list's storage outlives the list for the next large one on the
// thread: it comes back empty and knows none of the elements it held.
TEST(EdElementList, KeptStorageComesBackEmpty)
{
    // Storage that earlier tests left kept on the thread is taken first.
    {
        EdElementList earlier[2];
        for (EdElementList& list : earlier)
            EdElementList::takeStorage(list);
    }
    const int large = 4800;
    {
        EdElementList ended;
        for (int i = 0; i < large; ++i)
            ended.append(fakeElement(i));
        EdElementList::keepStorage(ended);
        EXPECT_EQ(ended.count(), 0);
        EXPECT_LT(ended.capacity(), large);
    }
    EdElementList next;
    EdElementList::takeStorage(next);
    EXPECT_GE(next.capacity(), large);
    EXPECT_EQ(next.count(), 0);
    EXPECT_FALSE(next.contains(fakeElement(7)));
    EXPECT_TRUE(next.append(fakeElement(7)));
    EXPECT_EQ(next.indexOf(fakeElement(7)), 0);
    // A list that holds elements takes nothing.
    EdElementList holding;
    holding.append(fakeElement(1));
    EdElementList::takeStorage(holding);
    EXPECT_EQ(contentOf(holding), std::vector<MnElement*>({fakeElement(1)}));
}
