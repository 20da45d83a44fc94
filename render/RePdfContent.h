#pragma once

#include <string>
#include <vector>

// The text of a PDF content stream as it is written: numbers in fixed
// point, operators, literal strings. The PDF back end writes a page into it
// and hands it to the library compressed in one piece, instead of one
// library call per operator.
class RePdfContent
{
public:
    // Places after the decimal point: page coordinates are millimetres, so
    // three places are a micrometre; scales and the unit transform keep five.
    static constexpr int coordinatePlaces = 3;
    static constexpr int scalePlaces = 5;

    void clear() { bytes.clear(); }
    bool isEmpty() const { return bytes.empty(); }
    size_t size() const { return bytes.size(); }
    const char* data() const { return bytes.data(); }

    // The value rounded to places decimals, without trailing zeros, and a
    // space. A value that is not a number is written as 0; one beyond
    // 10^12 in size is written at that limit.
    void number(double value, int places = coordinatePlaces);
    // "x y " and the operator, then a line end.
    void point(double x, double y, const char* op);
    // An operator (or any text) as it stands, then a line end.
    void line(const char* text);
    // An operator as it stands, then a space.
    void word(const char* text);
    // "/name ": a resource's name.
    void name(const char* resource);
    // The bytes as a literal string "(...)" with a space after it: the
    // parentheses and the backslash are escaped, other bytes outside the
    // printable ASCII range are written as octal escapes.
    void literalString(const char* text);
    // The bytes as a hexadecimal string "<...>" with a space after it, two
    // capital hex digits a byte.
    void hexString(const unsigned char* data, size_t count);
    void append(const RePdfContent& other) { bytes.append(other.bytes); }

    // The bytes as a zlib stream, compressed at the given level (1 fastest
    // .. 9 smallest), into packed; false when compression fails.
    bool deflate(int level, std::vector<unsigned char>& packed) const;

private:
    std::string bytes;
};
