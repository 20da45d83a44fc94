/*
 * Tests the PDF content-stream writer RePdfContent by checking the exact bytes it buffers, read
 * back through data() and size(). Numbers are written in fixed point with rounding, trailing zeros
 * trimmed and one separator space. Literal and hex strings are escaped or encoded, and the buffer
 * is then compressed with deflate and round-tripped through zlib's uncompress.
 */
#include "render/RePdfContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <zlib.h>

TEST(RePdfContent, NumbersAreFixedPointWithoutTrailingZeros)
{
    // Each row pairs an input value and decimal places with the exact expected text, trailing
    // space included.
    struct Row {
        const char* name;
        double value;
        int places;
        const char* written;
    };
    // Non-finite inputs must still yield a valid number: NaN is written as 0, and infinities clamp
    // to plus or minus 10^12.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {"whole", 12, 3, "12 "},
        {"fraction", 0.25, 3, "0.25 "},
        {"negative", -3.5, 3, "-3.5 "},
        {"rounded to a micrometre", 1.23456, 3, "1.235 "},
        {"rounding carries into the whole part", 0.99951, 3, "1 "},
        {"rounding carries across nines", -9.9996, 3, "-10 "},
        {"a tiny negative is zero, unsigned", -0.0004, 3, "0 "},
        {"small fraction keeps its leading zeros", 0.004, 3, "0.004 "},
        {"the unit transform at five places", 72.0 / 25.4, 5, "2.83465 "},
        {"no places", 2.5, 0, "3 "},
        {"not a number", nan, 3, "0 "},
        {"infinity at the limit", infinity, 0, "1000000000000 "},
        {"minus infinity at the limit", -infinity, 0, "-1000000000000 "},
    };
    for (const Row& row : rows) {
        // A fresh content for each row means each expectation sees only that row's output.
        RePdfContent content;
        content.number(row.value, row.places);
        EXPECT_EQ(std::string(content.data(), content.size()), row.written) << row.name;
    }
}

TEST(RePdfContent, LiteralStringsEscapeWhatWouldEndOrBreakThem)
{
    RePdfContent content;
    // Newline and byte 0xE9 are expected as three-digit octal escapes, while parentheses and the
    // backslash get a backslash.
    content.literalString("a(b)c\\d\n\xE9");
    EXPECT_EQ(std::string(content.data(), content.size()), "(a\\(b\\)c\\\\d\\012\\351) ");
}

TEST(RePdfContent, HexStringsWriteTwoDigitsEachByte)
{
    RePdfContent content;
    const unsigned char codes[] = {0x00, 0x41, 0x03, 0xB1, 0xFF};
    content.hexString(codes, sizeof codes);
    // A zero length must still write an empty bracket pair.
    content.hexString(codes, 0);
    EXPECT_EQ(std::string(content.data(), content.size()), "<004103B1FF> <> ");
}

TEST(RePdfContent, CompressedBytesInflateToTheOperators)
{
    RePdfContent content;
    // Repeating one operator pattern 2000 times gives the compressor redundancy, so the
    // under-half-size check below is meaningful.
    for (int i = 0; i < 2000; ++i) {
        content.number(i * 0.125);
        content.number(-i * 0.5);
        content.number(3.25);
        content.number(0.1);
        content.line("re");
    }
    content.line("f");
    std::vector<unsigned char> packed;
    ASSERT_TRUE(content.deflate(1, packed));
    EXPECT_LT(packed.size(), content.size() / 2);
    // uncompress needs a capacity; the original length is exactly enough, and Z_OK proves the
    // output is a zlib stream.
    std::string inflated(content.size(), '\0');
    uLongf length = uLongf(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &length, packed.data(), uLong(packed.size())), Z_OK);
    EXPECT_EQ(inflated, std::string(content.data(), content.size()));
}
