/*
 * Holds text as UTF-16 units in a heap buffer with a zero terminator and a separate length; an
 * empty string may have no buffer at all, and chars() then answers a static empty text. UTF-8
 * comes in through decodeUtf8 and goes out through encodeUtf8, and Windows-1252 goes out through
 * encodeWestern. File names keep each byte that is not UTF-8 as a lone low surrogate, which
 * toNarrow with the system code page turns back into the same byte. toNarrow keeps its converted
 * copy in narrow, which the string owns until the next toNarrow, unitsToFill, freeAll or move.
 */
#include "foundation/BcString.h"

#include <charconv>
#include <cstring>
#include <string>

static const char16_t replacementCharacter = 0xFFFD;

// Counts units up to the first zero, so text must be terminated.
static int utf16Length(const char16_t* text)
{
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Appends one code point as UTF-16; anything that is not a Unicode scalar
// value becomes U+FFFD.
static void appendCodePoint(char16_t* out, int& n, char32_t cp)
{
    // Surrogate code points and values past U+10FFFF give one U+FFFD, for example 0xD800 or
    // 0x110000.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out[n++] = replacementCharacter;
    } else if (cp >= 0x10000) {
        // For example U+1F600: 0xF600 after the subtraction gives 0xD800 + 0x3D = 0xD83D and
        // 0xDC00 + 0x200 = 0xDE00.
        cp -= 0x10000;
        out[n++] = char16_t(0xD800 + (cp >> 10));
        out[n++] = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
        out[n++] = char16_t(cp);
    }
}

// The unit that keeps a byte of a file name that is no UTF-8: a lone low
// surrogate, which well-formed UTF-8 never gives.
static const char16_t keptByteBase = 0xDC00;

// Only 0xDC80 to 0xDCFF: a byte below 0x80 always decodes as ASCII, so only high bytes are ever
// kept.
static bool isKeptByte(char16_t unit)
{
    return unit >= keptByteBase + 0x80 && unit <= keptByteBase + 0xFF;
}

// Decodes UTF-8 into out (room for byteCount units is enough: no sequence
// gives more units than it has bytes). Each maximal ill-formed subsequence
// becomes one U+FFFD, or, with keepBytes, each of its bytes the unit
// keptByteBase + byte. Answers the number of units written.
static int decodeUtf8(const unsigned char* in, int byteCount, char16_t* out, bool keepBytes = false)
{
    int n = 0;
    int i = 0;
    while (i < byteCount) {
        unsigned char b = in[i];
        if (b < 0x80) {
            out[n++] = b;
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        // 0xC0 and 0xC1 could only start overlong forms, so like continuation bytes and 0xF5 to
        // 0xFF they fall to the else branch as bytes that cannot start a sequence.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0; // overlong
            if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90; // overlong
            if (b == 0xF4)
                hi = 0x8F; // beyond U+10FFFF
        } else {
            out[n++] = keepBytes ? char16_t(keptByteBase + b) : replacementCharacter;
            ++i;
            continue;
        }
        // j counts the bytes accepted; the loop stops at the first missing or out-of-range
        // continuation byte. For E2 82 41, j reaches 2 at 0x41, so E2 82 become one U+FFFD, i
        // advances by 2 and 0x41 is decoded anew as 'A'.
        int j = 1;
        for (; j <= need; ++j) {
            // Input that ends inside a sequence is an ill-formed tail.
            if (i + j >= byteCount)
                break;
            unsigned char c = in[i + j];
            unsigned char first = j == 1 ? lo : 0x80;
            unsigned char last = j == 1 ? hi : 0xBF;
            if (c < first || c > last)
                break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (j <= need) {
            if (keepBytes) {
                for (int k = 0; k < j; ++k)
                    out[n++] = char16_t(keptByteBase + in[i + k]);
            } else {
                out[n++] = replacementCharacter;
            }
            i += j;
            continue;
        }
        // The range checks leave only scalar values here; a four-byte sequence gives two units,
        // never more units than bytes.
        appendCodePoint(out, n, cp);
        i += need + 1;
    }
    return n;
}

// Encodes UTF-16 as UTF-8; unpaired surrogates become U+FFFD, or, with
// keepBytes, the kept bytes of a file name the bytes they stand for.
static std::string encodeUtf8(const char16_t* units, int count, bool keepBytes = false)
{
    std::string out;
    // Three bytes per unit is the most: a BMP unit gives at most three bytes, and a pair gives
    // four bytes for two units.
    out.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        char32_t cp = units[i];
        // Tested before the surrogate rules, which would otherwise turn the lone low surrogate
        // into U+FFFD.
        if (keepBytes && isKeptByte(units[i])) {
            out += char(units[i] - keptByteBase);
            continue;
        }
        // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = replacementCharacter;
        }
        // For example U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Windows-1252: Latin-1 except 0x80-0x9F; characters it cannot hold become '?'.
static std::string encodeWestern(const char16_t* units, int count)
{
    // high[k] is the unit that byte 0x80 + k stands for; zero entries mark bytes that stand for
    // none and are never matched.
    static const char16_t high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        char16_t u = units[i];
        // ASCII and 0xA0 to 0xFF have the same value as byte and unit; the units 0x80 to 0x9F are
        // searched in the table like any other.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            if (high[k] != 0 && high[k] == u) {
                mapped = char(0x80 + k);
                break;
            }
        }
        // A surrogate pair is one character and gets one '?'.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            ++i;
        out += mapped;
    }
    return out;
}


BcString::BcString() = default;

BcString::BcString(const char* utf8)
{
    // Null and empty input leave the string without a buffer.
    if (!utf8 || !utf8[0])
        return;
    int byteCount = int(std::strlen(utf8));
    // byteCount + 1 units hold any decoding plus the terminator, and the zeroed buffer puts the
    // terminator in place.
    bufferCapacity = byteCount + 1;
    buffer = new char16_t[bufferCapacity]();
    textLength = decodeUtf8(reinterpret_cast<const unsigned char*>(utf8), byteCount, buffer);
}

BcString BcString::fromFileName(const char* bytes)
{
    BcString name;
    if (!bytes || !bytes[0])
        return name;
    const int byteCount = int(std::strlen(bytes));
    name.bufferCapacity = byteCount + 1;
    name.buffer = new char16_t[name.bufferCapacity]();
    // keepBytes makes a name that is not UTF-8 come back byte for byte through
    // toNarrow(systemCodePage).
    name.textLength = decodeUtf8(reinterpret_cast<const unsigned char*>(bytes), byteCount, name.buffer, true);
    return name;
}

BcString::BcString(const char16_t* utf16)
{
    if (!utf16 || !utf16[0])
        return;
    setUnits(utf16, utf16Length(utf16));
}

BcString::BcString(const wchar_t* wide)
{
    if (!wide || !wide[0])
        return;
    // Each wchar_t is taken as one whole code point, so count units of room would not do for
    // values past U+FFFF.
    int count = 0;
    while (wide[count] != 0)
        ++count;
    // wchar_t holds whole code points here; each may need two units.
    char16_t* units = new char16_t[size_t(count) * 2 + 1]();
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // A kept byte of a file name stays what it is.
        if (wide[i] >= 0 && wide[i] <= 0xFFFF && isKeptByte(char16_t(wide[i])))
            units[n++] = char16_t(wide[i]);
        else
            appendCodePoint(units, n, char32_t(wide[i]));
    }
    setUnits(units, n);
    delete[] units;
}

BcString::BcString(const BcString& other)
{
    // The copy gets room for the text and its terminator only, not the other string's capacity.
    bufferCapacity = other.textLength + 1;
    buffer = new char16_t[bufferCapacity]();
    textLength = other.textLength;
    if (textLength > 0)
        std::memcpy(buffer, other.buffer, sizeof(char16_t) * size_t(textLength));
}

BcString::BcString(BcString&& other) noexcept
    : buffer(other.buffer), bufferCapacity(other.bufferCapacity), textLength(other.textLength), narrow(other.narrow)
{
    // The moved-from string is left empty with no buffer, as a default one is.
    other.buffer = nullptr;
    other.bufferCapacity = 0;
    other.textLength = 0;
    other.narrow = nullptr;
}

BcString::BcString(int value)
{
    // Sixteen characters hold any 32-bit int, at most eleven with the sign, and the terminator
    // written through result.ptr.
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    *result.ptr = 0;
    *this = BcString(digits);
}

BcString::BcString(int value, int width)
{
    // Like "%0*d": the sign counts towards the width.
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, result.ptr);
    if (width > int(text.size())) {
        // For value -5 and width 4: text "-5", pad 2, zeros inserted after the sign give "-005".
        size_t pad = size_t(width) - text.size();
        text.insert(value < 0 ? 1 : 0, pad, '0');
    }
    *this = BcString(text.c_str());
}

BcString::BcString(double value)
{
    // to_chars never consults the locale, so a file never gets a decimal comma.
    char digits[400];
    // Fixed notation with six decimals: the largest double has 309 integer digits, so with sign,
    // point and decimals the text stays below the 399 characters given, leaving room for the
    // terminator.
    auto result = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed, 6);
    *result.ptr = 0;
    *this = BcString(digits);
}

BcString::~BcString()
{
    freeAll();
}

BcString& BcString::operator=(BcString&& other) noexcept
{
    // Moving a string into itself would free the buffer it then takes.
    if (this != &other) {
        freeAll();
        buffer = other.buffer;
        bufferCapacity = other.bufferCapacity;
        textLength = other.textLength;
        narrow = other.narrow;
        other.buffer = nullptr;
        other.bufferCapacity = 0;
        other.textLength = 0;
        other.narrow = nullptr;
    }
    return *this;
}

void BcString::freeAll()
{
    // Afterwards both buffers are gone and the string is empty.
    delete[] buffer;
    delete[] narrow;
    buffer = nullptr;
    narrow = nullptr;
    bufferCapacity = 0;
    textLength = 0;
}

void BcString::setUnits(const char16_t* units, int count)
{
    // Every caller here gives it a string that has no buffer yet; an existing buffer is not freed
    // here.
    bufferCapacity = count + 1;
    buffer = new char16_t[bufferCapacity]();
    std::memcpy(buffer, units, sizeof(char16_t) * size_t(count));
    textLength = count;
}

char16_t* BcString::unitsToFill(int count)
{
    if (count < 0)
        count = 0;
    // The units are about to change, so the narrow copy is dropped.
    delete[] narrow;
    narrow = nullptr;
    // For capacity 10, length 7 and count 4, the same buffer serves: units 4 to 6 are zeroed and
    // the length becomes 4.
    if (buffer && bufferCapacity > count) {
        // The units past the new length are zero, as the units past any
        // length are.
        for (int i = count; i < textLength; ++i)
            buffer[i] = 0;
    } else {
        // Every unit below count is the caller's to write: only the
        // terminator is set here.
        delete[] buffer;
        bufferCapacity = count + 1;
        buffer = new char16_t[bufferCapacity];
        buffer[count] = 0;
    }
    textLength = count;
    return buffer;
}

void BcString::reserve(int n)
{
    // n is the whole capacity in units, terminator included; a text longer than n - 1 is cut.
    if (n < 1)
        return;
    if (!buffer) {
        buffer = new char16_t[n]();
        bufferCapacity = n;
        return;
    }
    if (n == bufferCapacity)
        return;
    char16_t* fresh = new char16_t[n]();
    // For length 5 and reserve(3), two units are kept: reserve shrinks as well as grows.
    int kept = textLength < n ? textLength : n - 1;
    std::memcpy(fresh, buffer, sizeof(char16_t) * size_t(kept));
    delete[] buffer;
    buffer = fresh;
    bufferCapacity = n;
    textLength = kept;
}

BcString& BcString::assign(const BcString& source)
{
    if (this == &source)
        return *this;
    // An empty source frees the buffer instead of keeping it.
    if (source.textLength == 0) {
        freeAll();
        return *this;
    }
    if (bufferCapacity < source.textLength + 1)
        reserve(source.textLength + 1);
    std::memcpy(buffer, source.buffer, sizeof(char16_t) * size_t(source.textLength));
    // Zeroes every unit from the end of the text to the end of the buffer, keeping units past the
    // length zero.
    std::memset(buffer + source.textLength, 0, sizeof(char16_t) * size_t(bufferCapacity - source.textLength));
    textLength = source.textLength;
    return *this;
}

BcString& BcString::append(const BcString& other)
{
    int added = other.textLength;
    if (added == 0)
        return *this;
    // Appending a string to itself: reserve may replace the source's buffer.
    const BcString* source = &other;
    BcString selfCopy;
    if (source == this) {
        selfCopy = BcString(*this);
        source = &selfCopy;
    }
    int total = textLength + added;
    // reserve zeroes the fresh buffer, so the units after the appended ones, terminator included,
    // are zero.
    if (bufferCapacity < total + 1)
        reserve(total + 1);
    std::memcpy(buffer + textLength, source->buffer, sizeof(char16_t) * size_t(added));
    textLength = total;
    return *this;
}

BcString BcString::operator+(const BcString& other) const
{
    BcString result(*this);
    result.append(other);
    return result;
}

BcString& BcString::appendPath(const BcString& part)
{
    // An empty string ends with neither separator, so appending "a" to it gives "\a".
    if (!endsWith(BcString("\\")) && !endsWith(BcString("/")))
        append(BcString("\\"));
    return append(part);
}

bool BcString::endsWith(const BcString& suffix) const
{
    if (suffix.textLength > textLength)
        return false;
    // Every string ends with the empty string.
    if (suffix.textLength == 0)
        return true;
    return std::memcmp(buffer + textLength - suffix.textLength, suffix.buffer,
                       sizeof(char16_t) * size_t(suffix.textLength)) == 0;
}

BcString BcString::mid(int from) const
{
    // Any from outside the text gives an empty string.
    if (from < 0 || from >= textLength)
        return BcString();
    return midRange(from, textLength - 1);
}

BcString BcString::midRange(int from, int to) const
{
    // to is inclusive and cut at the last unit: "abcdef".midRange(2, 10) is "cdef"; a from past
    // the end leaves to below from and gives an empty string.
    if (to > textLength - 1)
        to = textLength - 1;
    if (from < 0 || to < from)
        return BcString();
    BcString result;
    result.setUnits(buffer + from, to - from + 1);
    return result;
}

BcString& BcString::replaceAll(const BcString& find, const BcString& with)
{
    int findLength = find.textLength;
    if (findLength == 0 || textLength < findLength)
        return *this;
    // Searching the original behind each occurrence is the same as searching
    // the changed text behind the inserted part.
    std::u16string result;
    int start = 0;
    bool replaced = false;
    int p = 0;
    // Matches are not rescanned: "aaa" with "aa" replaced by "b" becomes "ba".
    while (p + findLength <= textLength) {
        if (std::memcmp(buffer + p, find.buffer, sizeof(char16_t) * size_t(findLength)) == 0) {
            result.append(buffer + start, buffer + p);
            result.append(with.chars(), size_t(with.textLength));
            p += findLength;
            start = p;
            replaced = true;
        } else {
            ++p;
        }
    }
    if (!replaced)
        return *this;
    result.append(buffer + start, buffer + textLength);
    int newLength = int(result.size());
    // The whole text replaced by an empty string leaves no buffer.
    if (newLength == 0) {
        freeAll();
        return *this;
    }
    if (bufferCapacity < newLength + 1)
        reserve(newLength + 1);
    std::memcpy(buffer, result.data(), sizeof(char16_t) * size_t(newLength));
    std::memset(buffer + newLength, 0, sizeof(char16_t) * size_t(bufferCapacity - newLength));
    textLength = newLength;
    return *this;
}

const char* BcString::toNarrow(int codePage) const
{
    delete[] narrow;
    narrow = nullptr;
    // The Western code page gives Windows-1252, the system code page UTF-8 with kept bytes
    // restored, any other value plain UTF-8.
    std::string text = codePage == westernCodePage ? encodeWestern(chars(), textLength)
                                                   : encodeUtf8(chars(), textLength, codePage == systemCodePage);
    // The answer is owned by the string and lives until the next toNarrow, unitsToFill, freeAll or
    // move.
    narrow = new char[text.size() + 1];
    std::memcpy(narrow, text.c_str(), text.size() + 1);
    return narrow;
}

const char16_t* BcString::chars() const
{
    static const char16_t emptyText[1] = {0};
    // A string with no buffer still answers a terminated array, so callers need no null test.
    return buffer ? buffer : emptyText;
}

bool BcString::operator==(const BcString& other) const
{
    if (textLength != other.textLength)
        return false;
    if (textLength == 0)
        return true;
    // Units are compared, not capacities, so strings with different buffer sizes still compare
    // equal.
    return std::memcmp(buffer, other.buffer, sizeof(char16_t) * size_t(textLength)) == 0;
}

bool BcString::operator==(const char16_t* utf16) const
{
    // A null pointer compares as the empty text.
    const char16_t* text = utf16 ? utf16 : u"";
    int n = utf16Length(text);
    if (n != textLength)
        return false;
    return n == 0 || std::memcmp(buffer, text, sizeof(char16_t) * size_t(n)) == 0;
}
