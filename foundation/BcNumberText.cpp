/*
 * Checks a number text by hand against one grammar, then lets std::from_chars convert the checked
 * span. readDecimal passes over white space, an optional sign, digits with an optional point, an
 * optional exponent and trailing white space, and refuses any other text. readInteger takes
 * readDecimal's result, cuts it toward zero and clamps it to the int range. The BcString forms
 * convert to UTF-8 first.
 */
#include "foundation/BcNumberText.h"

#include "foundation/BcString.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace
{
// Only these four count, so a form feed next to the number makes the text no number.
bool isNumberSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skipNumberSpace(const char* p)
{
    while (isNumberSpace(*p))
        ++p;
    return p;
}

const char* skipDigits(const char* p)
{
    while (isDigit(*p))
        ++p;
    return p;
}
} // namespace

bool BcNumberText::readDecimal(const char* text, double& value)
{
    if (!text)
        return false;
    const char* start = skipNumberSpace(text);
    const char* p = start;
    if (*p == '+' || *p == '-')
        ++p;
    const char* wholeEnd = skipDigits(p);
    bool anyDigit = wholeEnd > p;
    p = wholeEnd;
    if (*p == '.') {
        const char* fractionEnd = skipDigits(p + 1);
        anyDigit = anyDigit || fractionEnd > p + 1;
        p = fractionEnd;
    }
    // A lone sign or point, as "-" or ".", holds no digit and is refused.
    if (!anyDigit)
        return false;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        p = skipDigits(exponent);
        // An exponent mark without digits, as in "1e" or "2e+", fails the whole text.
        if (p == exponent)
            return false;
    }
    const char* end = p;
    if (*skipNumberSpace(end) != '\0')
        return false;
    // from_chars takes no leading plus.
    const char* from = *start == '+' ? start + 1 : start;
    double read = 0.0;
    const std::from_chars_result result = std::from_chars(from, end, read);
    // A value past the double range, as "1e999", fails here through the error code.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool BcNumberText::readDecimal(const BcString& text, double& value)
{
    return readDecimal(text.toNarrow(BcString::utf8CodePage), value);
}

bool BcNumberText::readInteger(const char* text, int& value, bool* clamped)
{
    double read = 0.0;
    if (!readDecimal(text, read))
        return false;
    // "-3.7" gives -3; "3e9" gives INT_MAX with clamped true.
    const double whole = std::trunc(read);
    const bool outside = whole > INT_MAX || whole < INT_MIN;
    if (outside)
        value = whole > 0 ? INT_MAX : INT_MIN;
    else
        value = static_cast<int>(whole);
    if (clamped)
        *clamped = outside;
    return true;
}

bool BcNumberText::readInteger(const BcString& text, int& value, bool* clamped)
{
    return readInteger(text.toNarrow(BcString::utf8CodePage), value, clamped);
}
