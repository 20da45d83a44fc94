/*
 * Builds a PDF content stream as text: fixed-point numbers without trailing zeros, operators,
 * names and escaped strings, each followed by a separator. Once the buffer is complete, deflate
 * compresses all of it into a zlib stream in one call.
 */
#include "render/RePdfContent.h"

#include <cmath>
#include <libdeflate.h>

void RePdfContent::number(double value, int places)
{
    static const double scales[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
    if (places < 0)
        places = 0;
    if (places > 6)
        places = 6;
    if (std::isnan(value))
        value = 0.0;
    // The clamp keeps value * 10^6 within 1e18, inside the range of long long, so llround cannot
    // overflow.
    const double limit = 1e12;
    value = value > limit ? limit : value < -limit ? -limit : value;
    // Example with 3 places: 1.5 scales to 1500, the loop strips two zeros (digits 1, magnitude
    // 15), and "1.5 " is written; -0.0004 rounds to 0 and is written "0 " without a sign.
    long long scaled = std::llround(value * scales[places]);
    // Written backwards from the separating space, appended in one step.
    char text[32];
    char* end = text + sizeof text;
    char* at = end - 1;
    *at = ' ';
    const bool negative = scaled < 0;
    // The clamp keeps the negation from overflowing.
    unsigned long long magnitude = negative ? static_cast<unsigned long long>(-scaled) : static_cast<unsigned long long>(scaled);
    // The fraction's digits, trailing zeros dropped.
    int digits = places;
    while (digits > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --digits;
    }
    for (int d = 0; d < digits; ++d) {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (digits > 0)
        *--at = '.';
    // do/while writes at least one integer digit, so 0.25 comes out as "0.25" rather than ".25".
    do {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *--at = '-';
    // The range runs from the first written character through the trailing space.
    bytes.append(at, size_t(end - at));
}

void RePdfContent::point(double x, double y, const char* op)
{
    number(x);
    number(y);
    line(op);
}

void RePdfContent::line(const char* text)
{
    bytes.append(text);
    bytes.push_back('\n');
}

void RePdfContent::word(const char* text)
{
    bytes.append(text);
    bytes.push_back(' ');
}

void RePdfContent::name(const char* resource)
{
    bytes.push_back('/');
    word(resource);
}

void RePdfContent::literalString(const char* text)
{
    bytes.push_back('(');
    // Reading the bytes as unsigned makes bytes above 0x7F compare as large values instead of
    // negative ones.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '(' || *c == ')' || *c == '\\') {
            bytes.push_back('\\');
            bytes.push_back(char(*c));
        } else if (*c < 0x20 || *c > 0x7E) {
            // Always three digits, so a following digit is not taken into the escape; for example
            // byte 233 gives 3, 5, 1, which is "\351".
            const char octal[] = {'\\', char('0' + (*c >> 6)), char('0' + ((*c >> 3) & 7)), char('0' + (*c & 7))};
            bytes.append(octal, sizeof octal);
        } else {
            bytes.push_back(char(*c));
        }
    }
    bytes.append(") ");
}

void RePdfContent::hexString(const unsigned char* data, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    bytes.push_back('<');
    for (size_t i = 0; i < count; ++i) {
        // High nibble first, so byte 0x3A is written "3A".
        bytes.push_back(digits[data[i] >> 4]);
        bytes.push_back(digits[data[i] & 0xF]);
    }
    bytes.append("> ");
}

bool RePdfContent::deflate(int level, std::vector<unsigned char>& packed) const
{
    // libdeflate compresses a whole buffer in one call, several times as
    // fast as zlib at its fastest level and a little smaller; what it writes
    // is an ordinary zlib stream.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level < 1 ? 1 : level > 9 ? 9 : level);
    if (!compressor)
        return false;
    // The output buffer is sized to the library's worst-case bound, so a return of 0 means a real
    // failure, not a lack of room.
    packed.resize(libdeflate_zlib_compress_bound(compressor, bytes.size()));
    const size_t length = libdeflate_zlib_compress(compressor, bytes.data(), bytes.size(), packed.data(), packed.size());
    // The compressor is made and freed on every call; nothing is kept between pages.
    libdeflate_free_compressor(compressor);
    if (length == 0)
        return false;
    // Shrinks the buffer from the bound to the bytes actually written.
    packed.resize(length);
    return true;
}
