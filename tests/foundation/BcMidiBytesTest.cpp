/*
 * Tests the MIDI byte helpers against known bytes. Variable-length quantities are written,
 * measured and read back from a table of encodings, and fixed-width big-endian numbers of one to
 * four bytes are written and read in sequence. filerOf and filedBytes carry bytes into and out of
 * an in-memory filer, so each check writes to one filer and reads from a fresh one. A failed write
 * or read must return false and leave the output variable as it was.
 */
#include "foundation/BcMidiBytes.h"

#include "foundation/BcMemoryFiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Rewinding is needed because writing leaves the position at the end, where the first read would
// fail at once.
BcMemoryFiler filerOf(const std::vector<unsigned char>& bytes)
{
    BcMemoryFiler filer;
    filer.writeBytes(bytes.data(), static_cast<int>(bytes.size()));
    filer.rewind();
    return filer;
}

// Rewinds first, so it returns every byte written whatever the filer's position, stopping at the
// first failed read.
std::vector<unsigned char> filedBytes(BcMemoryFiler& filer)
{
    std::vector<unsigned char> bytes;
    filer.rewind();
    unsigned char byte = 0;
    while (filer.readByte(byte))
        bytes.push_back(byte);
    return bytes;
}

struct QuantityCase
{
    const char* name;
    std::uint32_t value;
    std::vector<unsigned char> bytes;
};

// The examples of the file format's own table of quantities.
const QuantityCase quantityCases[] = {
    {"zero", 0x00, {0x00}},
    {"largest one byte", 0x7F, {0x7F}},
    {"smallest two bytes", 0x80, {0x81, 0x00}},
    {"two thousand", 0x2000, {0xC0, 0x00}},
    {"largest two bytes", 0x3FFF, {0xFF, 0x7F}},
    {"smallest three bytes", 0x4000, {0x81, 0x80, 0x00}},
    {"largest three bytes", 0x1FFFFF, {0xFF, 0xFF, 0x7F}},
    {"smallest four bytes", 0x200000, {0x81, 0x80, 0x80, 0x00}},
    {"largest allowed", 0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
};

} // namespace

TEST(BcMidiBytesTest, QuantitiesWriteAndReadAsTheFormatTabulatesThem)
{
    for (const QuantityCase& c : quantityCases)
    {
        SCOPED_TRACE(c.name);
        BcMemoryFiler out;
        ASSERT_TRUE(BcMidiBytes::writeQuantity(out, c.value));
        EXPECT_EQ(filedBytes(out), c.bytes);
        // Each byte carries 7 bits, so the length follows the value: 0x4000 is 1,0,0 in 7-bit
        // groups, giving three bytes 0x81 0x80 0x00.
        EXPECT_EQ(BcMidiBytes::quantityLength(c.value), static_cast<int>(c.bytes.size()));

        BcMemoryFiler in = filerOf(c.bytes);
        // Preset to a value no case expects, so a read that writes nothing cannot pass.
        std::uint32_t value = 12345;
        ASSERT_TRUE(BcMidiBytes::readQuantity(in, value));
        EXPECT_EQ(value, c.value);
    }
}

TEST(BcMidiBytesTest, BadQuantitiesFailAndLeaveTheValue)
{
    BcMemoryFiler out;
    // One past 0x0FFFFFFF, the largest value four 7-bit groups hold; quantityLength answers 0 for
    // a value it cannot encode.
    EXPECT_FALSE(BcMidiBytes::writeQuantity(out, 0x10000000));
    EXPECT_EQ(BcMidiBytes::quantityLength(0x10000000), 0);

    // Five bytes exceed the four-byte limit, and cutOff ends on a byte whose high bit asks for one
    // more.
    const std::vector<unsigned char> fiveBytes{0x81, 0x80, 0x80, 0x80, 0x00};
    const std::vector<unsigned char> cutOff{0x81, 0x80};
    for (const auto& bytes : {fiveBytes, cutOff, std::vector<unsigned char>{}})
    {
        BcMemoryFiler in = filerOf(bytes);
        std::uint32_t value = 77;
        EXPECT_FALSE(BcMidiBytes::readQuantity(in, value));
        EXPECT_EQ(value, 77u);
    }
}

TEST(BcMidiBytesTest, BigEndianNumbersOfOneToFourBytes)
{
    BcMemoryFiler out;
    ASSERT_TRUE(BcMidiBytes::writeBigEndian(out, 6, 4));
    ASSERT_TRUE(BcMidiBytes::writeBigEndian(out, 0x01E0, 2));
    ASSERT_TRUE(BcMidiBytes::writeBigEndian(out, 0x07A120, 3));
    // 0x10000 needs three bytes and width 0 is refused; the nine expected bytes below show that
    // neither call wrote anything.
    EXPECT_FALSE(BcMidiBytes::writeBigEndian(out, 0x10000, 2));
    EXPECT_FALSE(BcMidiBytes::writeBigEndian(out, 1, 0));
    EXPECT_EQ(filedBytes(out), (std::vector<unsigned char>{0, 0, 0, 6, 0x01, 0xE0, 0x07, 0xA1, 0x20}));

    BcMemoryFiler in = filerOf(filedBytes(out));
    std::uint32_t length = 0, division = 0, tempo = 0, past = 99;
    ASSERT_TRUE(BcMidiBytes::readBigEndian(in, 4, length));
    ASSERT_TRUE(BcMidiBytes::readBigEndian(in, 2, division));
    ASSERT_TRUE(BcMidiBytes::readBigEndian(in, 3, tempo));
    EXPECT_EQ(length, 6u);
    // 0x01E0 is 480 and 0x07A120 is 500000, read back as big-endian.
    EXPECT_EQ(division, 480u);
    EXPECT_EQ(tempo, 500000u);
    // All nine bytes are consumed, so this read fails and leaves past at 99.
    EXPECT_FALSE(BcMidiBytes::readBigEndian(in, 1, past));
    EXPECT_EQ(past, 99u);
}
