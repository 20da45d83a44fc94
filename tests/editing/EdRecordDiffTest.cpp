/*
 * Tests EdRecordDiff::changedRecords, which compares two images, each a frame of bytes plus the
 * places where records stand in it and the records themselves. When the frames and places match,
 * it fills the list with the indices of the records whose bytes differ and returns true. Otherwise
 * it returns false and leaves the list alone. Written builds such an image from a head, records
 * and a tail. changedOf seeds the list with -1 so a test can tell an untouched list from a filled
 * one.
 */
#include "editing/EdRecordDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// An image written as a head, records and a tail, kept as its frame (the
// head, a bar after each record, the tail) with each record's place in it,
// and the records. Records long enough to be compared a block at a time.
struct Written
{
    // The head, one "|" byte in place of each record, then the tail.
    std::string frame;
    // The records' own bytes, which records points into.
    std::vector<std::string> kept;
    // The offset in frame of each record's bar, rising by one byte per record after the head.
    BcArray<int> places;
    BcArray<EdRecordDiff::Record> records;

    // With a 5000-byte head, the bars sit at 5000, 5001 and onward.
    Written(const std::string& head, const std::vector<std::string>& written, const std::string& tail)
        : kept(written)
    {
        frame = head;
        for (size_t i = 0; i < kept.size(); ++i) {
            places.add(int(frame.size()));
            frame += "|";
        }
        frame += tail;
        point();
    }
    // Records hold raw pointers into kept, so a copy must point at its own strings rather than at
    // the other object's.
    Written(const Written& other) : frame(other.frame), kept(other.kept), places(other.places) { point(); }

    void point()
    {
        // Emptied first so a second call does not append a second set of records.
        records.removeAll();
        for (const std::string& record : kept)
            records.add(EdRecordDiff::Record{reinterpret_cast<const unsigned char*>(record.data()), int(record.size())});
    }

    // The image borrows pointers into this Written, so it must not outlive it or any change to its
    // strings.
    EdRecordDiff::Image image() const
    {
        EdRecordDiff::Image image;
        image.frame = reinterpret_cast<const unsigned char*>(frame.data());
        image.frameSize = int(frame.size());
        image.places = &places;
        image.records = &records;
        return image;
    }
};

std::vector<std::string> records(int count)
{
    std::vector<std::string> list;
    // Each record has its own length and letter: record 2 is 3014 bytes of 'c'.
    for (int i = 0; i < count; ++i)
        list.push_back(std::string(3000 + 7 * i, char('a' + i % 26)));
    return list;
}

std::vector<int> changedOf(const Written& from, const Written& to, bool& same)
{
    BcArray<int> changed;
    // On success the result must hold only the changed indices, so the -1 shows whether the call
    // cleared the list. On refusal the -1 stays.
    changed.add(-1);
    same = EdRecordDiff::changedRecords(from.image(), to.image(), changed);
    std::vector<int> list;
    for (int i = 0; i < changed.count(); ++i)
        list.push_back(changed[i]);
    return list;
}

} // namespace

TEST(EdRecordDiffTest, FindsTheRecordsThatDifferWhereAllElseIsTheSame)
{
    const std::string head(5000, 'h');
    const std::string tail(200, 't');
    const std::vector<std::string> base = records(12);
    const Written from(head, base, tail);

    struct Case
    {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        std::vector<int> changed;
    };
    const std::vector<Case> cases = {
        {"nothing", [](std::vector<std::string>&) {}, {}},
        {"one byte of the first record", [](std::vector<std::string>& r) { r[0][0] = 'x'; }, {0}},
        {"the last byte of the last record", [](std::vector<std::string>& r) { r[11].back() = 'x'; }, {11}},
        {"a record grown", [](std::vector<std::string>& r) { r[5] += "more"; }, {5}},
        {"a record shrunk to nothing", [](std::vector<std::string>& r) { r[6].clear(); }, {6}},
        {"two records apart", [](std::vector<std::string>& r) {
             r[2][100] = 'x';
             r[9] += "y";
         },
         {2, 9}},
        // Each record takes the next one's bytes: all of them differ.
        {"records shifted", [](std::vector<std::string>& r) { std::rotate(r.begin(), r.begin() + 1, r.end()); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> edited = base;
        c.edit(edited);
        bool same = false;
        // same stays true even when records differ, since it only says the frames and places
        // agree.
        EXPECT_EQ(changedOf(from, Written(head, edited, tail), same), c.changed) << c.name;
        EXPECT_TRUE(same) << c.name;
        // And back.
        EXPECT_EQ(changedOf(Written(head, edited, tail), from, same), c.changed) << c.name;
        EXPECT_TRUE(same) << c.name;
    }
}

TEST(EdRecordDiffTest, RefusesImagesThatDifferOutsideTheirRecordsAndLeavesTheListAlone)
{
    const std::string head(5000, 'h');
    const std::string tail(200, 't');
    const std::vector<std::string> base = records(6);
    const Written from(head, base, tail);

    std::string otherHead = head;
    otherHead[4000] = 'x';
    std::vector<std::string> fewer = base;
    fewer.pop_back();
    Written placesOutOfOrder(head, base, tail);
    // Place 3 now stands before place 2.
    placesOutOfOrder.places[3] = placesOutOfOrder.places[2] - 1;
    Written placePastTheFrame(head, base, tail);
    placePastTheFrame.places[5] = int(placePastTheFrame.frame.size()) + 1;
    Written placeWithoutRecord(head, base, tail);
    placeWithoutRecord.places.add(int(placeWithoutRecord.frame.size()));
    // The same frame, with the first record standing a byte earlier in it.
    Written otherPlaces(head, base, tail);
    // The frame bytes are unchanged, but one bar is a byte earlier. A match must take in the
    // places too, not only the frame.
    otherPlaces.places[0] -= 1;

    const std::vector<std::pair<const char*, Written>> cases = {
        {"another head", Written(otherHead, base, tail)},
        {"a longer tail", Written(head, base, tail + "t")},
        {"a record fewer", Written(head, fewer, tail)},
        {"places out of order", placesOutOfOrder},
        {"a place past the frame", placePastTheFrame},
        {"a place without its record", placeWithoutRecord},
        {"the same frame with the records in other places", otherPlaces},
    };
    for (const auto& c : cases) {
        // Seeded true so that the refusal must set it false.
        bool same = true;
        EXPECT_EQ(changedOf(from, c.second, same), std::vector<int>{-1}) << c.first;
        EXPECT_FALSE(same) << c.first;
    }
}
