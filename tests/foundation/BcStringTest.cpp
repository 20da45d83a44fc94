/*
 * Checks how BcString holds text as UTF-16 units built from UTF-8, wide or UTF-16 input. The tests
 * cover conversion back to narrow code pages, the repair of malformed input, file names kept byte
 * for byte, empty strings, number formatting, capacity handling and editing. Each test builds
 * strings through the constructors and reads them back through length(), capacity(), chars(),
 * operator[] and toNarrow. The expectations therefore fix both the text and how much room the
 * string keeps.
 */
#include "foundation/BcString.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <string>

static std::string utf8(const BcString& s)
{
    // Converts with the UTF-8 code page so expectations can be written as UTF-8 byte literals;
    // toNarrow hands back a char pointer, which this copies into a std::string for comparison.
    return s.toNarrow(BcString::utf8CodePage);
}

TEST(BcString, Utf8Conversion)
{
    BcString e("\xC3\xA9"); // é
    EXPECT_EQ(e.length(), 1);
    // The expected capacity, 3, is one more than the input's two bytes while the text holds one
    // unit, so capacity and length differ even for a freshly built string.
    EXPECT_EQ(e.capacity(), 3);
    EXPECT_EQ(e[0], 0xE9);
    EXPECT_EQ(utf8(e), "\xC3\xA9");

    BcString note("\xF0\x9F\x8E\xB5"); // U+1F3B5, outside the basic plane
    // A code point above U+FFFF takes two units: U+1F3B5 minus 0x10000 is 0xF3B5, whose top ten
    // bits 0x3C give the high unit 0xD83C and whose low ten bits 0x3B5 give 0xDFB5. ASSERT stops
    // the test before indexing past a shorter result.
    ASSERT_EQ(note.length(), 2);
    EXPECT_EQ(note[0], 0xD83C);
    EXPECT_EQ(note[1], 0xDFB5);
    EXPECT_EQ(utf8(note), "\xF0\x9F\x8E\xB5");

    BcString wide(L"\U0001F3B5x");
    // The note from the wide literal becomes the same surrogate pair as from UTF-8, so the note
    // and x give three units and equal the concatenation below.
    EXPECT_EQ(wide.length(), 3);
    EXPECT_EQ(wide, note + BcString("x"));
    EXPECT_EQ(BcString(u"ab\u00E9"), BcString("ab\xC3\xA9"));
}

TEST(BcString, InvalidInputBecomesReplacementCharacters)
{
    struct Case {
        const char* name;
        const char* input;
        std::u16string expected;
    };
    // A byte that cannot begin or continue a valid sequence becomes one U+FFFD each: the overlong
    // form gives two, the encoded surrogate three and the sequence past U+10FFFF four. A truncated
    // sequence gives a single replacement whether the end of input or a valid byte follows it.
    const Case cases[] = {
        {"stray continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"truncated two-byte sequence at the end", "a\xC3", u"a\uFFFD"},
        {"truncated three-byte sequence", "\xE2\x82" "x", u"\uFFFDx"},
        {"overlong encoding of slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead bytes", "\xFE\xFF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        BcString s(c.input);
        EXPECT_EQ(std::u16string(s.chars(), size_t(s.length())), c.expected) << c.name;
        // Replacement never makes the text longer in units than the input is in bytes, and the
        // block keeps room for the terminator, so length stays below capacity.
        EXPECT_LE(s.length(), int(std::strlen(c.input))) << c.name;
        EXPECT_LT(s.length(), s.capacity()) << c.name;
    }

    // An unpaired surrogate in the text cannot go into UTF-8 as it is.
    char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The unpaired high surrogate comes out as the replacement character's three UTF-8 bytes, with
    // the a and b around it untouched.
    EXPECT_EQ(utf8(BcString(lone)), "a\xEF\xBF\xBD" "b");
}

// A file name is the system's bytes: one that is not UTF-8 keeps them on the
// way through a BcString, and so still names its file.
TEST(BcString, AFileNameKeepsItsBytes)
{
    // The names run from plain ASCII to bytes that are not UTF-8 in any reading, including a
    // sequence cut off at the end and an encoded surrogate, the inputs the plain constructor would
    // repair.
    const char* const names[] = {
        "/tmp/plain.qrv",
        "/tmp/Caf\xc3\xa9.qrv",          // UTF-8
        "/tmp/Caf\xe9.qrv",               // Latin-1
        "/tmp/\xff\xfe\x80.qrv",          // no UTF-8 at all
        "/tmp/cut \xe2\x82",              // a sequence cut off at the end
        "/tmp/\xed\xa0\x80 surrogate",    // an encoded surrogate
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // fromFileName keeps the raw bytes, and the system code page gives them back unchanged,
        // from the string and from a copy of it.
        const BcString path = BcString::fromFileName(name);
        EXPECT_EQ(std::string(path.toNarrow(BcString::systemCodePage)), name);
        EXPECT_EQ(std::string(BcString(path).toNarrow(BcString::systemCodePage)), name) << "a copy too";
        // Through wide text, as the exporter takes its path.
        std::wstring wide;
        // Copying each unit into a wchar_t and building a new string from that wide text must
        // still give the bytes back, so whatever units fromFileName uses for raw bytes survive a
        // wide round trip.
        for (int i = 0; i < path.length(); ++i)
            wide.push_back(wchar_t(path[i]));
        EXPECT_EQ(std::string(BcString(wide.c_str()).toNarrow(BcString::systemCodePage)), name);
    }
    // Shown as text, the kept bytes read as replacement characters.
    EXPECT_EQ(utf8(BcString::fromFileName("a\xe9")), "a\xEF\xBF\xBD");
    // The plain constructor repairs the Latin-1 byte when it builds the string, so only
    // fromFileName keeps it, yet both display the same text.
    EXPECT_EQ(utf8(BcString("a\xe9")), "a\xEF\xBF\xBD");
}

TEST(BcString, EmptyStrings)
{
    // A default string has capacity 0 yet chars() points at a readable terminator, so callers can
    // read chars()[0] without a null check; toNarrow gives an empty text even for code page 0.
    BcString none;
    EXPECT_EQ(none.capacity(), 0);
    EXPECT_NE(none.chars(), nullptr);
    EXPECT_EQ(none.chars()[0], 0);
    EXPECT_STREQ(none.toNarrow(0), "");

    BcString copy(none);
    // Copying the empty string allocates a one-unit block for the terminator, unlike the default
    // constructor, yet the two compare equal, as do an empty UTF-8 literal and an empty UTF-16
    // literal.
    EXPECT_EQ(copy.capacity(), 1);
    EXPECT_EQ(copy.length(), 0);
    EXPECT_EQ(copy, none);
    EXPECT_EQ(BcString(""), none);
    EXPECT_TRUE(none == u"");

    BcString text("abc");
    text.assign(none);
    // Assigning an empty, unallocated string drops the target back to capacity 0, unlike assigning
    // a shorter non-empty text, which keeps the block as ReserveAssignAppend shows.
    EXPECT_EQ(text.capacity(), 0);
    EXPECT_EQ(text.length(), 0);
}

TEST(BcString, NumbersAreFormattedAsSpecified)
{
    struct Case {
        const char* name;
        BcString actual;
        const char* expected;
    };
    // The width counts the sign, so -42 at width 5 becomes -0042 with two zeros added; a number
    // wider than the width is not cut; doubles always show six decimals, so one third rounds to
    // 0.333333.
    const Case cases[] = {
        {"int", BcString(42), "42"},
        {"negative int", BcString(-7), "-7"},
        {"padded", BcString(7, 3), "007"},
        {"wider than the width", BcString(1234, 2), "1234"},
        {"padded negative", BcString(-42, 5), "-0042"},
        {"year", BcString(2024, 4), "2024"},
        {"double", BcString(0.25), "0.250000"},
        {"one and a half", BcString(1.5), "1.500000"},
        {"negative double", BcString(-2.0), "-2.000000"},
        {"rounded double", BcString(1.0 / 3.0), "0.333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(c.actual), c.expected) << c.name;
}

// A locale whose decimal separator is a comma, as in French.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(BcString, NumbersIgnoreTheLocale)
{
    // The global C++ locale gets a comma as decimal point, and where installed the C locale is set
    // to French as well, so formatting through either locale would show a comma.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The C locale's name is copied before setlocale changes it, since the pointer setlocale
    // returns may be overwritten by the next call.
    std::string previousC = std::setlocale(LC_ALL, nullptr);
    // Use a real French locale too where the machine has one.
    const char* french = std::setlocale(LC_ALL, "fr_FR.UTF-8");
    EXPECT_EQ(utf8(BcString(1.5)), "1.500000");
    EXPECT_EQ(utf8(BcString(-1234.0625)), "-1234.062500");
    EXPECT_EQ(utf8(BcString(1000000)), "1000000");
    // The C locale is restored only when the French one was actually set; std::locale::global
    // returned the locale it replaced, which goes back last.
    if (french)
        std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);
}

TEST(BcString, ReserveAssignAppend)
{
    BcString hello("hello");
    BcString cut(hello);
    // The capacity counts the terminator: reserving 3 leaves room for two units, so hello is cut
    // to he, while reserving 10 keeps the whole text.
    cut.reserve(3);
    EXPECT_EQ(cut, BcString("he"));
    EXPECT_EQ(cut.capacity(), 3);
    BcString kept(hello);
    kept.reserve(10);
    EXPECT_EQ(kept, hello);
    EXPECT_EQ(kept.capacity(), 10);

    BcString target("a long text");
    int capacity = target.capacity();
    target.assign(BcString("ab"));
    EXPECT_EQ(target, BcString("ab"));
    EXPECT_EQ(target.capacity(), capacity); // assigning never shrinks
    // Assigning the shorter ab keeps the old block and puts the terminator right after it, at
    // index 2.
    EXPECT_EQ(target.chars()[2], 0);

    BcString twice("ab");
    // The source and the target are the same string here, and the result must still be abab.
    twice.append(twice);
    EXPECT_EQ(twice, BcString("abab"));
    EXPECT_EQ(BcString("x") + BcString("yz"), BcString("xyz"));
}

TEST(BcString, UnitsFilledInPlaceMakeTheWholeText)
{
    // A shorter text filled into a longer one's block leaves no unit of the
    // old text behind its terminator, where a later append or reserve would
    // find it; a longer one gets a block of its own; the narrow form follows.
    BcString text("a long text");
    const int capacity = text.capacity();
    (void)text.toNarrow(BcString::utf8CodePage);
    // unitsToFill(2) sets the length to 2 and hands back the block for the caller to write; the
    // narrow form made just before must not be what toNarrow returns afterwards.
    char16_t* units = text.unitsToFill(2);
    units[0] = u'o';
    units[1] = u'k';
    EXPECT_EQ(text, BcString("ok"));
    EXPECT_EQ(text.capacity(), capacity);
    // Every unit from the new terminator to the end of the old block must be zero, so a later
    // reserve or append reading past the terminator finds none of the old letters.
    for (int i = 2; i < capacity; ++i)
        EXPECT_EQ(text.chars()[i], 0) << i;
    EXPECT_STREQ(text.toNarrow(BcString::utf8CodePage), "ok");
    text.reserve(capacity + 4);
    EXPECT_EQ(text, BcString("ok"));
    text.append(BcString("!"));
    EXPECT_EQ(text, BcString("ok!"));

    // Forty units do not fit the old block, so a new one is taken and terminated at index 40; the
    // loop writes the alphabet and then its first fourteen letters, 40 = 26 + 14.
    units = text.unitsToFill(40);
    for (int i = 0; i < 40; ++i)
        units[i] = char16_t(u'a' + i % 26);
    EXPECT_EQ(text.length(), 40);
    EXPECT_EQ(text.chars()[40], 0);
    EXPECT_EQ(text.toNarrow(BcString::utf8CodePage), std::string("abcdefghijklmnopqrstuvwxyzabcdefghijklmn"));

    BcString empty;
    // Filling zero units on a default string must still leave an empty text with a readable
    // terminator.
    empty.unitsToFill(0);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty, BcString());
    EXPECT_EQ(empty.chars()[0], 0);
}

TEST(BcString, EditingTable)
{
    struct Case {
        const char* name;
        BcString actual;
        const char* expected;
    };
    // appendPath adds a backslash unless the text already ends in either separator, even on an
    // empty text. mid from a negative start yields nothing rather than clamping, while midRange
    // clamps its end and counts it as inclusive, so (4, 4) gives one unit. replaceAll moves on
    // past each replacement, so aaa with aa replaced gives ba and inserted text is never searched;
    // an empty or longer find leaves the text alone.
    const Case cases[] = {
        {"appendPath adds a separator", BcString("a").appendPath("b"), "a\\b"},
        {"appendPath after a backslash", BcString("a\\").appendPath("b"), "a\\b"},
        {"appendPath after a slash", BcString("a/").appendPath("b"), "a/b"},
        {"appendPath to the empty string", BcString().appendPath("b"), "\\b"},
        {"mid", BcString("hello").mid(2), "llo"},
        {"mid at the length", BcString("hello").mid(5), ""},
        {"mid before the start", BcString("hello").mid(-1), ""},
        {"midRange clamps the end", BcString("hello").midRange(1, 99), "ello"},
        {"midRange reversed", BcString("hello").midRange(3, 1), ""},
        {"midRange of one unit", BcString("hello").midRange(4, 4), "o"},
        {"replaceAll without overlap", BcString("aaa").replaceAll("aa", "b"), "ba"},
        {"replaceAll does not search inserted text", BcString("aa").replaceAll("a", "aa"), "aaaa"},
        {"replaceAll with nothing", BcString("xax").replaceAll("x", ""), "a"},
        {"replaceAll to empty", BcString("xx").replaceAll("x", ""), ""},
        {"replaceAll without match", BcString("abc").replaceAll("d", "e"), "abc"},
        {"replaceAll of an empty find", BcString("abc").replaceAll("", "e"), "abc"},
        {"replaceAll of a longer find", BcString("ab").replaceAll("abc", "e"), "ab"},
        {"replaceAll of non-ASCII", BcString("Caf&#233;").replaceAll("&#233;", "\xC3\xA9"), "Caf\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(c.actual), c.expected) << c.name;

    // An empty suffix ends every text, the empty text included; a suffix longer than the text
    // never matches.
    EXPECT_TRUE(BcString("abc").endsWith(BcString()));
    EXPECT_TRUE(BcString().endsWith(BcString()));
    EXPECT_TRUE(BcString("abc").endsWith("bc"));
    EXPECT_FALSE(BcString("bc").endsWith("abc"));
    EXPECT_FALSE(BcString("abc").endsWith("ab"));
}

TEST(BcString, Comparison)
{
    // Comparison is exact and case-sensitive, and a prefix is not equal to the longer text; the
    // UTF-16 literal overloads compare against and assign from char16_t text.
    EXPECT_EQ(BcString("Note"), BcString("Note"));
    EXPECT_NE(BcString("Note"), BcString("note"));
    EXPECT_NE(BcString("Note"), BcString("Notes"));
    EXPECT_TRUE(BcString("Note") == u"Note");
    EXPECT_FALSE(BcString("Note") == u"Not");
    BcString assigned;
    assigned = u"wide";
    EXPECT_EQ(assigned, BcString("wide"));
}

TEST(BcString, WesternCodePage)
{
    BcString text("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"); // é, €, a CJK character
    // The western code page gives é and € a single byte each and turns the CJK character, which it
    // cannot hold, into a question mark.
    EXPECT_STREQ(text.toNarrow(BcString::westernCodePage), "\xE9\x80?");
    // The narrow copy of the last call stays valid while the string lives.
    const char* narrow = text.toNarrow(BcString::systemCodePage);
    EXPECT_STREQ(narrow, "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");
}
