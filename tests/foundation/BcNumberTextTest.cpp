/*
 * Tests reading numbers from text. readDecimal takes plain decimal notation with optional sign,
 * fraction, exponent and surrounding whitespace, from a C string or a BcString. It refuses
 * non-finite words, exponents that overflow or underflow, hex, commas, trailing text and non-ASCII
 * digits. readInteger reads the same way, cuts toward zero and clamps to the int range, reporting
 * a clamp through an optional flag. A failed read leaves its output untouched.
 */
#include "foundation/BcNumberText.h"

#include "foundation/BcString.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
struct DecimalCase
{
    const char* text;
    bool read;
    double value;
};

// Underflow, as in 1e-999, is refused like overflow rather than read as zero.
const DecimalCase decimalCases[] = {
    {"6.35", true, 6.35},
    {"-2", true, -2.0},
    {"+3", true, 3.0},
    {".5", true, 0.5},
    {"7.", true, 7.0},
    {"-1.5e2", true, -150.0},
    {"2E+1", true, 20.0},
    {" \t\n 42 \r\n", true, 42.0},
    {"1e308", true, 1e308},
    // No number: the reader takes these as missing values.
    {"NaN", false, 0.0},
    {"nan", false, 0.0},
    {"inf", false, 0.0},
    {"-Infinity", false, 0.0},
    {"1e999", false, 0.0},
    {"-1e999", false, 0.0},
    {"1e-999", false, 0.0},
    {"4x", false, 0.0},
    {"8 bars", false, 0.0},
    {"1.5e", false, 0.0},
    {"1e+", false, 0.0},
    {"0x10", false, 0.0},
    {"1,5", false, 0.0},
    {"--1", false, 0.0},
    {"+-1", false, 0.0},
    {".", false, 0.0},
    {"-", false, 0.0},
    {"", false, 0.0},
    {"   ", false, 0.0},
    {"\xD9\xA4", false, 0.0}, // an Arabic-Indic four
};

struct IntegerCase
{
    const char* text;
    bool read;
    int value;
    bool clamped;
};

// 2147483648 is INT_MAX plus one, so it reads as INT_MAX with the clamp flag set.
const IntegerCase integerCases[] = {
    {"12.5", true, 12, false},
    {"-12.5", true, -12, false},
    {"1.5e3", true, 1500, false},
    {" 8 ", true, 8, false},
    {"2147483647", true, INT_MAX, false},
    {"-2147483648", true, INT_MIN, false},
    {"2147483648", true, INT_MAX, true},
    {"99999999999", true, INT_MAX, true},
    {"-1e20", true, INT_MIN, true},
    {"NaN", false, 0, false},
    {"1e999", false, 0, false},
    {"4x", false, 0, false},
};
} // namespace

TEST(BcNumberText, DecimalsInPlainNotationOnly)
{
    for (const DecimalCase& row : decimalCases) {
        SCOPED_TRACE(row.text);
        double value = -99.0;
        EXPECT_EQ(BcNumberText::readDecimal(row.text, value), row.read);
        // The -99 sentinel shows that a refused text writes nothing.
        EXPECT_DOUBLE_EQ(value, row.read ? row.value : -99.0);
        double fromString = -99.0;
        EXPECT_EQ(BcNumberText::readDecimal(BcString(row.text), fromString), row.read);
        // The BcString overload must agree with the C-string one, value included.
        EXPECT_DOUBLE_EQ(fromString, value);
    }
    double value = -99.0;
    // A null pointer is a refused read, not a crash.
    EXPECT_FALSE(BcNumberText::readDecimal(static_cast<const char*>(nullptr), value));
    EXPECT_DOUBLE_EQ(value, -99.0);
}

TEST(BcNumberText, IntegersCutTowardZeroAndClampToTheIntRange)
{
    for (const IntegerCase& row : integerCases) {
        SCOPED_TRACE(row.text);
        int value = -99;
        // Preset to the opposite of the expected flag, so a read that never sets it fails the
        // check.
        bool clamped = !row.clamped;
        EXPECT_EQ(BcNumberText::readInteger(BcString(row.text), value, &clamped), row.read);
        EXPECT_EQ(value, row.read ? row.value : -99);
        // The flag is checked only on success, since a failed read says nothing about clamping.
        if (row.read) {
            EXPECT_EQ(clamped, row.clamped);
        }
    }
}
