/*
 * Checks BcMemoryFiler, which writes values into a growing byte array and reads them back from a
 * position that rewind() returns to the start. Integers, floats and doubles are stored
 * little-endian and strings as UTF-16 units closed by a two-byte zero. A byte-and-flag value is
 * stored as a 7-bit number under a top flag bit. A failed read or write leaves isOk() false for
 * good, and a limit set with setSizeLimit() caps both writes and claim(), which hands out room at
 * the end for a caller to fill.
 */
#include "foundation/BcMemoryFiler.h"
#include "foundation/BcString.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Copies the whole array regardless of position, so it shows exactly what was written.
static std::vector<unsigned char> bytesOf(const BcMemoryFiler& filer)
{
    const BcArray<unsigned char>& bytes = filer.bytes();
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.count());
}

// Loads the data through bytes() rather than the write calls, so the filer's position is not moved
// by filling.
static void fill(BcMemoryFiler& filer, const std::vector<unsigned char>& data)
{
    filer.bytes().setSize(int(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        filer.bytes()[int(i)] = data[i];
}

typedef std::vector<unsigned char> Bytes;

TEST(BcMemoryFiler, GoldenBytes)
{
    struct Case {
        const char* name;
        void (*write)(BcMemoryFiler&);
        Bytes expected;
    };
    // Each case starts from a new filer. For example, -2 is FE FF FF FF in two's complement, and
    // the UTF-8 bytes C3 A9 become the single unit 0x00E9. Byte-and-flag keeps the low 7 bits of
    // the value under the flag in bit 7, so 5 with the flag is 0x85 and -1 without it is 0x7F.
    const Case cases[] = {
        {"int 1", [](BcMemoryFiler& f) { f.writeInt(1); }, {0x01, 0x00, 0x00, 0x00}},
        {"int -2", [](BcMemoryFiler& f) { f.writeInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"short 0x1234", [](BcMemoryFiler& f) { f.writeShort(0x1234); }, {0x34, 0x12}},
        {"string ab", [](BcMemoryFiler& f) { f.writeString(BcString("ab")); }, {0x61, 0x00, 0x62, 0x00, 0x00, 0x00}},
        {"empty string", [](BcMemoryFiler& f) { f.writeString(BcString()); }, {0x00, 0x00}},
        {"string with e acute", [](BcMemoryFiler& f) { f.writeString(BcString("\xC3\xA9")); }, {0xE9, 0x00, 0x00, 0x00}},
        {"byte and flag 5 set", [](BcMemoryFiler& f) { f.writeByteAndFlag(5, true); }, {0x85}},
        {"byte and flag 5 clear", [](BcMemoryFiler& f) { f.writeByteAndFlag(5, false); }, {0x05}},
        {"byte and flag -1 clear", [](BcMemoryFiler& f) { f.writeByteAndFlag(-1, false); }, {0x7F}},
        {"float 1.5", [](BcMemoryFiler& f) { f.writeFloat(1.5f); }, {0x00, 0x00, 0xC0, 0x3F}},
        {"double 1.0", [](BcMemoryFiler& f) { f.writeDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"bools", [](BcMemoryFiler& f) { f.writeBool(true); f.writeBool(false); }, {0x01, 0x00}},
        {"char and byte", [](BcMemoryFiler& f) { f.writeChar('A'); f.writeByte(0xFF); }, {0x41, 0xFF}},
        {"raw bytes", [](BcMemoryFiler& f) { const unsigned char raw[] = {9, 8, 7}; f.writeBytes(raw, 3); }, {9, 8, 7}},
    };
    for (const Case& c : cases) {
        BcMemoryFiler filer;
        c.write(filer);
        EXPECT_EQ(bytesOf(filer), c.expected) << c.name;
        // The position follows the writes, ending at the count of bytes written.
        EXPECT_EQ(filer.position(), int(c.expected.size())) << c.name;
    }

    BcMemoryFiler filer;
    EXPECT_EQ(filer.version(), 5);
    filer.writeInt(1);
    EXPECT_EQ(filer.bytes().count(), 4);
    // The first write takes a 1024-byte block, though only 4 bytes are used.
    EXPECT_EQ(filer.bytes().capacity(), 1024);
}

TEST(BcMemoryFiler, ValuesRoundTrip)
{
    BcMemoryFiler filer;
    filer.writeByte(200);
    filer.writeBool(true);
    filer.writeByteAndFlag(-64, true);
    filer.writeChar('z');
    filer.writeShort(-12345);
    filer.writeInt(std::numeric_limits<int>::min());
    filer.writeDouble(-0.1);
    // The text is five units up to and including the space, plus a four-byte UTF-8 sequence that
    // becomes two UTF-16 units: 7 units in all.
    filer.writeString(BcString("Caf\xC3\xA9 \xF0\x9F\x8E\xB5"));
    filer.writeString(BcString());
    filer.writeDouble(std::numeric_limits<double>::infinity());
    filer.rewind();

    unsigned char byte = 0;
    bool flag = false;
    char value = 0;
    char letter = 0;
    short shortValue = 0;
    int intValue = 0;
    double doubleValue = 0;
    // Both strings start non-empty so that a read which failed to replace them would show.
    BcString text("old"), empty("old");
    EXPECT_TRUE(filer.readByte(byte));
    EXPECT_EQ(byte, 200);
    EXPECT_TRUE(filer.readBool(flag));
    EXPECT_TRUE(flag);
    // -64 was stored with the flag as 0xC0: bit 7 is the flag, and 0x40 is -64 in seven-bit two's
    // complement.
    EXPECT_TRUE(filer.readByteAndFlag(value, flag));
    EXPECT_EQ(value, -64);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(filer.readChar(letter));
    EXPECT_EQ(letter, 'z');
    EXPECT_TRUE(filer.readShort(shortValue));
    EXPECT_EQ(shortValue, -12345);
    EXPECT_TRUE(filer.readInt(intValue));
    EXPECT_EQ(intValue, std::numeric_limits<int>::min());
    EXPECT_TRUE(filer.readDouble(doubleValue));
    EXPECT_EQ(doubleValue, -0.1);
    int before = filer.position();
    EXPECT_TRUE(filer.readString(text));
    EXPECT_EQ(text, BcString("Caf\xC3\xA9 \xF0\x9F\x8E\xB5"));
    // 7 units at 2 bytes each plus the 2-byte terminator.
    EXPECT_EQ(filer.position() - before, 2 * 7 + 2);
    EXPECT_TRUE(filer.readString(empty));
    EXPECT_EQ(empty, BcString());
    EXPECT_TRUE(filer.readDouble(doubleValue));
    EXPECT_TRUE(std::isinf(doubleValue));
    EXPECT_TRUE(filer.isAtEnd());
    EXPECT_TRUE(filer.isOk());
}

TEST(BcMemoryFiler, ByteAndFlagDecoding)
{
    struct Case {
        unsigned char stored;
        char value;
        bool flag;
    };
    // Bit 6 is the sign of the seven-bit value, so 0x40 reads as -64 and 0x7F as -1, while 0xBF
    // sets the flag and leaves 0x3F, which is 63.
    const Case cases[] = {{0x85, 5, true}, {0x40, -64, false}, {0x7F, -1, false}, {0x00, 0, false}, {0xBF, 63, true}};
    for (const Case& c : cases) {
        BcMemoryFiler filer;
        fill(filer, {c.stored});
        char value = 99;
        // value and flag start unlike any expected result, so a field left unset would fail the
        // check.
        bool flag = !c.flag;
        EXPECT_TRUE(filer.readByteAndFlag(value, flag));
        EXPECT_EQ(value, c.value) << int(c.stored);
        EXPECT_EQ(flag, c.flag) << int(c.stored);
    }
}

TEST(BcMemoryFiler, ReadPastTheEndFails)
{
    BcMemoryFiler filer;
    fill(filer, {1, 2, 3});
    int value = 77;
    // Three bytes cannot hold an int, so the read fails without moving the position or touching
    // value.
    EXPECT_FALSE(filer.readInt(value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(filer.position(), 0);
    EXPECT_FALSE(filer.isOk());
    // A later read that fits succeeds, but the filer stays failed.
    short shortValue = 0;
    // The same bytes do hold a short, read as 0x0201 from 01 02; the success of a single read and
    // the filer's lasting failure are separate things.
    EXPECT_TRUE(filer.readShort(shortValue));
    EXPECT_EQ(shortValue, 0x0201);
    EXPECT_FALSE(filer.isOk());
    double d = 4.0;
    // Only byte 3 remains, too few for a double.
    EXPECT_FALSE(filer.readDouble(d));
    EXPECT_EQ(d, 4.0);
    unsigned char b = 0;
    EXPECT_TRUE(filer.readByte(b));
    EXPECT_FALSE(filer.readByte(b));
    EXPECT_EQ(b, 3);
    EXPECT_TRUE(filer.isAtEnd());

    BcMemoryFiler empty;
    EXPECT_TRUE(empty.isAtEnd());
    bool flag = true;
    EXPECT_FALSE(empty.readBool(flag));
    EXPECT_TRUE(flag);
}

TEST(BcMemoryFiler, StringWithoutTerminatorFails)
{
    struct Case {
        const char* name;
        Bytes data;
    };
    // A string ends only at a unit of two zero bytes. Each case ends before one, and in the second
    // case the zeros at offsets 1 and 2 straddle two units, so they are no terminator.
    const Case cases[] = {
        {"no terminator", {0x61, 0x00, 0x62, 0x00}},
        {"half a terminator", {0x61, 0x00, 0x00}},
        {"one byte", {0x61}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        BcMemoryFiler filer;
        fill(filer, c.data);
        BcString text("kept");
        EXPECT_FALSE(filer.readString(text)) << c.name;
        EXPECT_EQ(text, BcString("kept")) << c.name;
        EXPECT_EQ(filer.position(), 0) << c.name;
        EXPECT_FALSE(filer.isOk()) << c.name;
    }
}

TEST(BcMemoryFiler, WritingAfterRewindTruncates)
{
    BcMemoryFiler filer;
    filer.writeDouble(3.0);
    filer.rewind();
    // Writing after rewind cuts the data at the new position, so only the short's 2 bytes remain
    // of the double's 8.
    filer.writeShort(1);
    EXPECT_EQ(filer.bytes().count(), 2);
    EXPECT_TRUE(filer.isAtEnd());
}

// A write that would take the data past its limit (2 GiB, where sizes in
// ints end) writes nothing and fails the filer for good: a record cut short
// is never reported as written, and nothing follows the gap. The block has
// grown past the limit already, so the writes that need no growth are held
// to it as well.
TEST(BcMemoryFiler, AWritePastTheSizeLimitFailsTheFiler)
{
    const std::vector<unsigned char> three = {1, 2, 3};
    struct Row
    {
        const char* name;
        std::function<bool(BcMemoryFiler&)> write;
    };
    const std::vector<Row> rows = {
        {"byte and short fit, an int does not", [](BcMemoryFiler& f) { return f.writeShort(1) && f.writeInt(2); }},
        {"a double", [](BcMemoryFiler& f) { return f.writeDouble(1.0); }},
        {"a text", [](BcMemoryFiler& f) { return f.writeString(BcString("ab")); }},
        {"raw bytes", [&](BcMemoryFiler& f) { return f.writeBytes(three.data(), 3); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BcMemoryFiler filer;
        // 8 bytes are written and the block is at least 1024, so with a limit of 10 only 2 more
        // bytes fit. The short fits, but the int would reach 14, the double 16, the two-unit text
        // with its terminator 14 and the raw bytes 11.
        ASSERT_TRUE(filer.writeDouble(2.0));
        ASSERT_GE(filer.bytes().capacity(), 1024);
        filer.setSizeLimit(10);
        EXPECT_FALSE(row.write(filer));
        EXPECT_FALSE(filer.isOk());
        const int written = filer.bytes().count();
        EXPECT_LE(written, 10);
        // A byte would fit, but nothing more is written after a failure.
        EXPECT_FALSE(filer.writeByte(7));
        EXPECT_EQ(filer.bytes().count(), written);
    }

    // Up to the limit exactly, every write succeeds.
    BcMemoryFiler full;
    // 8 + 4 + 2 is 14, the limit exactly; the bool would make 15.
    full.setSizeLimit(14);
    EXPECT_TRUE(full.writeDouble(1.0) && full.writeInt(3) && full.writeShort(4));
    EXPECT_TRUE(full.isOk());
    EXPECT_EQ(full.bytes().count(), 14);
    EXPECT_FALSE(full.writeBool(true));
    EXPECT_FALSE(full.isOk());
}

// A writer that claims room fills it itself; the filer hands it out only at
// the end of the data, within the block it has and within the size limit,
// and never after a failure, so that what the writer then writes value by
// value grows the block or fails as any write does.
TEST(BcMemoryFiler, RoomIsClaimedOnlyAtTheEndWithinTheBlockAndTheLimit)
{
    struct Row
    {
        const char* name;
        std::function<void(BcMemoryFiler&)> before;
        int bytes;
        bool given;
    };
    // Before any write there is no block, so even 4 bytes are refused, while after a 2-byte short
    // there is room for 4. 8 bytes plus 4 is 12, over a limit of 10 but within 12. After rewind
    // the position is not at the end, and after the failed int even one byte is refused.
    const std::vector<Row> rows = {
        {"no block taken yet", [](BcMemoryFiler&) {}, 4, false},
        {"room in the block", [](BcMemoryFiler& f) { f.writeShort(1); }, 4, true},
        {"nothing", [](BcMemoryFiler& f) { f.writeShort(1); }, 0, false},
        {"past the size limit", [](BcMemoryFiler& f) { f.writeDouble(1.0); f.setSizeLimit(10); }, 4, false},
        {"up to the size limit", [](BcMemoryFiler& f) { f.writeDouble(1.0); f.setSizeLimit(12); }, 4, true},
        {"not at the end", [](BcMemoryFiler& f) { f.writeDouble(1.0); f.rewind(); }, 4, false},
        {"after a failed write",
         [](BcMemoryFiler& f) {
             f.writeDouble(1.0);
             f.setSizeLimit(10);
             // With 8 bytes written and a limit of 10, this int fails and so fails the filer.
             f.writeInt(2);
         },
         1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BcMemoryFiler filer;
        row.before(filer);
        const int count = filer.bytes().count();
        const bool ok = filer.isOk();
        // On success the claimed bytes count as written at once: the count and position grow by
        // them before the caller fills them.
        unsigned char* room = filer.claim(row.bytes);
        ASSERT_EQ(room != nullptr, row.given);
        EXPECT_EQ(filer.isOk(), ok);
        if (!room) {
            EXPECT_EQ(filer.bytes().count(), count);
            continue;
        }
        for (int i = 0; i < row.bytes; ++i)
            room[i] = (unsigned char)(0xA0 + i);
        ASSERT_EQ(filer.bytes().count(), count + row.bytes);
        EXPECT_EQ(filer.position(), count + row.bytes);
        EXPECT_EQ(filer.bytes()[count + row.bytes - 1], 0xA0 + row.bytes - 1);
    }
}

TEST(BcMemoryFiler, LargeWritesKeepEveryByte)
{
    // Growth is geometric, but the bytes must be exactly those written.
    BcMemoryFiler filer;
    // 300000 ints make 1,200,000 bytes; the capacity must stay a multiple of 1024 and below twice
    // that plus one block.
    const int count = 300000;
    for (int i = 0; i < count; ++i)
        filer.writeInt(i * 7);
    EXPECT_EQ(filer.bytes().count(), 4 * count);
    EXPECT_EQ(filer.bytes().capacity() % 1024, 0);
    EXPECT_LT(filer.bytes().capacity(), 2 * 4 * count + 1024);
    filer.rewind();
    int value = 0;
    bool allEqual = true;
    for (int i = 0; i < count && allEqual; ++i)
        allEqual = filer.readInt(value) && value == i * 7;
    EXPECT_TRUE(allEqual);
    EXPECT_TRUE(filer.isAtEnd());

    std::vector<unsigned char> block(5000, 0xAB);
    BcMemoryFiler big;
    big.writeByte(1);
    // 5001 bytes exceed the first 1024-byte block, which this single write must grow past.
    big.writeBytes(block.data(), int(block.size()));
    EXPECT_EQ(big.bytes().count(), 5001);
    EXPECT_EQ(big.bytes()[5000], 0xAB);
}

TEST(BcMemoryFiler, TextsOfEveryLengthKeepTheirUnitsAndOneTerminator)
{
    // Long texts are written piece by piece: the lengths around the piece
    // size and far past it must come out unit for unit, little-endian,
    // with one terminator at the end, and read back whole.
    for (int length : {1, 63, 64, 65, 127, 128, 129, 1000}) {
        SCOPED_TRACE(length);
        std::u16string units;
        for (int i = 0; i < length; ++i)
            units.push_back(char16_t(0x41 + i % 26 + (i % 7 == 0 ? 0x0400 : 0)));
        const BcString text(units.c_str());
        BcMemoryFiler filer;
        filer.writeByte(0x5A);
        ASSERT_TRUE(filer.writeString(text));
        filer.writeByte(0xA5);
        const Bytes bytes = bytesOf(filer);
        // One marker byte, two bytes per unit, a 2-byte terminator and the final marker give 2 *
        // length + 4.
        ASSERT_EQ(bytes.size(), size_t(2 * length + 4));
        bool unitsKept = true;
        for (int i = 0; i < length; ++i)
            unitsKept = unitsKept && (bytes[size_t(1 + 2 * i)] | bytes[size_t(2 + 2 * i)] << 8) == units[size_t(i)];
        EXPECT_TRUE(unitsKept);
        EXPECT_EQ(bytes[size_t(2 * length + 1)], 0);
        EXPECT_EQ(bytes[size_t(2 * length + 2)], 0);
        EXPECT_EQ(bytes.back(), 0xA5);

        filer.rewind();
        unsigned char first = 0;
        BcString read;
        unsigned char last = 0;
        ASSERT_TRUE(filer.readByte(first) && filer.readString(read) && filer.readByte(last));
        EXPECT_TRUE(read == text);
        EXPECT_EQ(last, 0xA5);
        EXPECT_TRUE(filer.isAtEnd());
    }
}

TEST(BcMemoryFiler, TextsReadIntoOneStringEndAtTheirOwnTerminator)
{
    // Units with a zero byte are no terminator, wherever the terminator
    // falls in a group of units; and a string that held a longer text holds
    // only the new one, its narrow form included, down to the empty text.
    const char16_t zeroByteUnits[] = {0x0100, 0x2000, 0x8000, 0xFF00, 0x00FF, 0x0001};
    BcString read(u"a much longer text than any that follows it here");
    // Lengths count down from 9, so each read goes into a string that held a longer text.
    for (int length = 9; length >= 0; --length) {
        SCOPED_TRACE(length);
        std::u16string units;
        for (int i = 0; i < length; ++i)
            units.push_back(zeroByteUnits[i % 6]);
        BcMemoryFiler filer;
        filer.writeByte(0x5A);
        ASSERT_TRUE(filer.writeString(BcString(units.c_str())));
        filer.writeByte(0xA5);
        filer.rewind();
        unsigned char first = 0;
        unsigned char last = 0;
        (void)read.toNarrow(BcString::utf8CodePage);
        ASSERT_TRUE(filer.readByte(first) && filer.readString(read) && filer.readByte(last));
        EXPECT_EQ(read.length(), length);
        EXPECT_EQ(std::u16string(read.chars()), units);
        EXPECT_EQ(std::string(read.toNarrow(BcString::utf8CodePage)),
                  std::string(BcString(units.c_str()).toNarrow(BcString::utf8CodePage)));
        EXPECT_EQ(last, 0xA5);
    }
}

TEST(BcMemoryFiler, AnUnterminatedTextFailsInEveryPlaceOfAGroup)
{
    // The bytes end before a terminator, with the last units anywhere in a
    // group of four, or with half a unit left: the read fails, and the
    // filer says so.
    for (int length = 0; length <= 9; ++length) {
        for (bool halfUnit : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << (halfUnit ? " and a half" : ""));
            BcMemoryFiler filer;
            // Each unit has a letter as its low byte and 0x00 or 0x04 as its high byte, so none is
            // a zero unit and the text never ends.
            for (int i = 0; i < length; ++i) {
                filer.writeByte(static_cast<unsigned char>(0x41 + i));
                filer.writeByte(i % 2 == 0 ? 0x00 : 0x04);
            }
            // A lone zero byte is half a unit, too short to be read as a terminator.
            if (halfUnit)
                filer.writeByte(0x00);
            filer.rewind();
            BcString read(u"kept");
            EXPECT_FALSE(filer.readString(read));
            EXPECT_FALSE(filer.isOk());
        }
    }
}
