/*
 * Checks BcXmlReader, which builds BcXmlElement trees from memory or from a file. The reader can
 * leave out the content of elements of one name at one depth until expand reads it, and collapse
 * drops it again. The helpers print a tree on one line, so a whole reading can be compared with
 * one assembled piece by piece, from memory or from the file, with or without leaving out; all
 * must print alike. Other tests cover what well-formed markup yields and what is refused, the
 * cursor calls shared with the filer, and other encodings. The rest cover a file renamed, removed
 * or changed after the open, and when the reader releases its descriptor.
 */
#include "foundation/BcXmlReader.h"

#include "common/TestFifo.h"
#include "common/TestNesting.h"
#include "common/TestOutput.h"
#include "common/TestPrinters.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The element and everything below it as one line: names, attributes in
// order, the leading text in quotes, children in braces.
std::string printed(const BcXmlElement* element)
{
    // Attributes are followed through their next links, so the print keeps their document order;
    // only the leading text is shown. For example <a x="1"> x <b>y</b></a> prints as a x=1 'x' { b
    // 'y' }.
    std::string text = element->name();
    for (const BcXmlElement::Attribute* a = element->firstAttribute(); a; a = a->next)
        text += std::string(" ") + a->name + "=" + a->value;
    if (element->text())
        text += std::string(" '") + element->text() + "'";
    if (element->firstChild()) {
        text += " {";
        for (const BcXmlElement* child = element->firstChild(); child; child = child->nextSibling())
            text += " " + printed(child);
        text += " }";
    }
    return text;
}

// The document of the text, printed; "refused" when it is not read.
std::string reading(const std::string& text)
{
    // parse is given the size, so a text holding a zero byte is passed whole; after a successful
    // parse the cursor must be at the document level.
    BcXmlReader reader;
    if (!reader.parse(text.data(), text.size()))
        return "refused";
    EXPECT_EQ(reader.current, nullptr);
    return printed(reader.root());
}

// Expands every left-out element of the element and below it, in document
// order; false at the first expansion that fails.
bool expandAll(BcXmlReader& reader, BcXmlElement* element)
{
    // expand returns true for an element that was never left out, so the whole tree can be walked;
    // a left-out element has children only once expanded, hence expand comes before the loop.
    if (!reader.expand(element))
        return false;
    for (BcXmlElement* child = element->firstChild(); child; child = child->nextSibling()) {
        if (!expandAll(reader, child))
            return false;
    }
    return true;
}

// The document of the file, or of the text when path is empty, with the
// measures at depth 3 left out or not, printed once every left-out element
// is expanded: "refused" when it is not read, "fails" when an expansion
// fails.
std::string expandedReading(const std::string& path, const std::string& text, bool leaveOut)
{
    // Leaving out means the measure elements at depth 3, score, part, measure with the root as
    // depth 1; otherwise a null name and depth 0 leave nothing out.
    const char* deferredName = leaveOut ? "measure" : nullptr;
    const int deferredDepth = leaveOut ? 3 : 0;
    BcXmlReader reader;
    // Reads from the file when a path is given and from memory otherwise, so both sources are
    // compared with the same arguments.
    const bool read = path.empty() ? reader.parse(text.data(), text.size(), deferredName, deferredDepth)
                                   : reader.open(BcString(path.c_str()), deferredName, deferredDepth);
    if (!read)
        return "refused";
    return expandAll(reader, reader.root()) ? printed(reader.root()) : "fails";
}

// A score of one part whose measures each hold a note with text of the
// length, made of the letter: enough of them span several of the windows
// the reader reads a file in.
std::string scoreText(int measures, size_t length, char letter = 'a')
{
    // Measure i carries number and n equal to i and a note of length copies of letter; for a given
    // count and length the text has the same size whatever the letter, which the changed-file test
    // relies on.
    std::string text = "<?xml version=\"1.0\"?>\n<score>\n<part id=\"P1\">\n";
    for (int i = 1; i <= measures; ++i) {
        text += "<measure number=\"" + std::to_string(i) + "\" width=\"200\">\n  <note n=\"" + std::to_string(i) +
                "\">" + std::string(length, letter) + "</note>\n</measure>\n";
    }
    return text + "</part>\n</score>\n";
}

// How many descriptors the process has open.
int openDescriptors()
{
    // Each entry of /proc/self/fd is one open descriptor; the iterator's own descriptor counts
    // alike in every call, so only differences between counts matter. An error ends the count
    // early.
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

} // namespace

TEST(BcXmlReader, ReadsWhatTheMarkupSays)
{
    struct Row
    {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Text is trimmed and inner runs of white space condensed to one blank, while attribute values
    // keep theirs. Line ends become line feeds in attributes and character data, yet a carriage
    // return written as &#13; survives. Only text before the first child is kept, and comments or
    // processing instructions before it do not stop it.
    const Row rows[] = {
        {"prolog, document type and comments around the root",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE a PUBLIC \"-//x//y\" \"z.dtd\">\n<!-- c --><a/><!-- d -->",
         "a"},
        {"a document type with an internal subset", "<!DOCTYPE a [ <!ENTITY e \"x>\"> ]><a>t</a>", "a 't'"},
        {"attributes in both quotes and unquoted", "<a x=\"1\" y='2' z=3/>", "a x=1 y=2 z=3"},
        {"a name with its punctuation", "<m:a-b.c_d/>", "m:a-b.c_d"},
        {"references in an attribute, white space kept", "<a t=\" &lt;&amp;&gt; &quot;&apos; \"/>", "a t= <&> \"' "},
        {"text trimmed and condensed", "<a>\n  one\t two \n three  </a>", "a 'one two three'"},
        {"character references", "<a>Caf&#233; &#x263A;&#65;</a>", "a 'Caf\xC3\xA9 \xE2\x98\xBA" "A'"},
        {"an ampersand that starts no entity stays", "<a>R&B &unknown;</a>", "a 'R&B &unknown;'"},
        {"character data as it stands", "<a><![CDATA[ <b> & </b> ]]></a>", "a ' <b> & </b> '"},
        {"text after a comment leads", "<a><!-- c -->C<?pi x?></a>", "a 'C'"},
        {"text after a child does not lead", "<a><b/>late</a>", "a { b }"},
        {"the leading text and the children", "<a> x <b>y</b> z <c/></a>", "a 'x' { b 'y' c }"},
        {"white space only is no text", "<a> \n\t </a>", "a"},
        {"end tags with white space", "<a><b></b\n></a >", "a { b }"},
        {"line ends become line feeds", "<a t=\"1\r\n2\r3\r\r\n\"/>", "a t=1\n2\n3\n\n"},
        {"line ends in character data too", "<a><![CDATA[1\r\n2\r3\r\r\n]]></a>", "a '1\n2\n3\n\n'"},
        {"a referenced carriage return stays", "<a t=\"1&#13;\n\"/>", "a t=1\r\n"},
        {"a zero byte ends the text", std::string("<a/>\0<b", 7), "a"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(reading(row.text), row.expected) << row.name;
}

TEST(BcXmlReader, RefusesWhatIsNotWellFormed)
{
    // A character reference must have digits, its semicolon and a value that is a character: zero,
    // a surrogate, anything past U+10FFFF and a decimal too large for any integer all refuse the
    // document. Nothing but comments may follow the root.
    const std::pair<const char*, std::string> rows[] = {
        {"empty", ""},
        {"not XML", "just text"},
        {"text before the root", "x<a/>"},
        {"no root element", "<?xml version=\"1.0\"?><!-- c -->"},
        {"text behind the root", "<a/> trailing"},
        {"an element behind the root", "<a></a><b/>"},
        {"a root closed early, its content behind it", "<a x=\"1\"/><b>1</b></a>"},
        {"an unclosed comment behind the root", "<a/><!-- c"},
        {"an unclosed element", "<a><b></a>"},
        {"crossed elements", "<a><b><c></b></c></a>"},
        {"an end tag of a longer name", "<a><b></bc></a>"},
        {"a cut-off attribute", "<?xml version=\"1.0\"?><a attr=\"x"},
        {"an attribute without a value", "<a b/>"},
        {"an attribute twice", "<a b=\"1\" b=\"2\"/>"},
        {"a quote inside an unquoted value", "<a b=x\"y\"/>"},
        {"a name starting with a digit", "<1a/>"},
        {"a slash not closing the tag", "<a / >"},
        {"an unclosed comment", "<a><!-- c </a>"},
        {"unclosed character data", "<a><![CDATA[ x </a>"},
        {"a reference without its semicolon", "<a>&#65</a>"},
        {"a reference without digits", "<a>&#;</a>"},
        {"a reference to no character", "<a>&#0;</a>"},
        {"a reference to a surrogate", "<a>&#xD800;</a>"},
        {"a reference past the last character", "<a>&#x110000;</a>"},
        {"a reference far past it", "<a t=\"&#99999999999999999999;\"/>"},
        {"a sequence cut off in an element's name", "<div\xe9"},
        {"a sequence cut off in an attribute value", "<a b=\"\xf0"},
        {"a sequence cut off in an element's text", "<a>\xe9"},
    };
    for (const auto& [name, text] : rows)
        EXPECT_EQ(reading(text), "refused") << name;
}

TEST(BcXmlReader, ElementsNestedTooDeepAreRefused)
{
    for (const TestNestingRow& row : testNestingRows(BcXmlReader::maxNesting)) {
        BcXmlReader reader;
        EXPECT_EQ(reader.parse(row.text.data(), row.text.size()), row.reads) << row.name;
        // Left out, the content is still measured against the limit.
        EXPECT_EQ(reader.parse(row.text.data(), row.text.size(), "a", 2), row.reads) << row.name;
    }
}

TEST(BcXmlReader, CursorAndTexts)
{
    // b appears twice so an index can pick the second; c has no text, t holds an escaped reference
    // and n has an attribute beside its text.
    const std::string text = "<root><b>1</b><b>2</b><c/><t>Caf&amp;#233;</t><n x=\"7\">text</n></root>";
    BcXmlReader reader;
    ASSERT_TRUE(reader.parse(text.data(), text.size()));
    BcString out("kept");
    // At the document level a child of the root cannot be read, and findElement accepts only the
    // root at index 0.
    EXPECT_FALSE(reader.getElementText("b", out)); // document level
    EXPECT_FALSE(reader.findElement("root", 1));
    EXPECT_FALSE(reader.findElement("other", 0));
    ASSERT_TRUE(reader.findElement("root", 0));
    EXPECT_FALSE(reader.getElementText("c", out));
    EXPECT_FALSE(reader.getElementText("missing", out));
    EXPECT_EQ(out, BcString("kept"));
    // The escaped reference goes through the filer's table.
    EXPECT_TRUE(reader.getElementText("t", out));
    EXPECT_EQ(out, BcString("Caf\xC3\xA9"));
    // elementText returns the parsed text as it stands, with &amp; already made into &, whereas
    // getElementText also applies the filer's reference table.
    EXPECT_STREQ(reader.elementText("t"), "Caf&#233;");
    ASSERT_TRUE(reader.findElement("b", 1));
    EXPECT_STREQ(reader.current->text(), "2");
    EXPECT_TRUE(reader.goToParent());
    // goToParent from the second b lands on root, which has no third b.
    EXPECT_FALSE(reader.findElement("b", 2));
    ASSERT_TRUE(reader.findElement("n", 0));
    EXPECT_TRUE(reader.getAttribute("x", out));
    EXPECT_EQ(out, BcString("7"));
    EXPECT_EQ(reader.attribute("y"), nullptr);
    EXPECT_TRUE(reader.goToParent());
    // goToParent from the root returns false and leaves the cursor at the document level.
    EXPECT_FALSE(reader.goToParent());
    EXPECT_EQ(reader.current, nullptr);
}

TEST(BcXmlReader, AMissingFileAFolderOrAPipeIsRefusedAtOnce)
{
    BcXmlReader reader;
    const std::string missing = outputPath("missing.xml");
    std::remove(missing.c_str());
    // Neither a missing file nor a folder opens, and after the failure the reader holds no root.
    EXPECT_FALSE(reader.open(BcString(missing.c_str())));
    EXPECT_FALSE(reader.open(BcString(testOutputDir().c_str())));
    EXPECT_EQ(reader.root(), nullptr);

    TestFifo fifo(outputPath("pipe.xml"));
    ASSERT_TRUE(fifo.made);
    bool answer = true;
    // open must return on a pipe without waiting for a writer, and must refuse it.
    EXPECT_TRUE(fifo.answersAtOnce([&] { return reader.open(BcString(fifo.path.c_str())); }, answer));
    EXPECT_FALSE(answer);
}

TEST(BcXmlReader, DeferredContentIsReadOneElementAtATimeAsAWholeReadingGivesIt)
{
    // Markup that could be taken for the end of a measure inside a comment,
    // a CDATA section, an attribute and a processing instruction; a measure
    // that closes itself; one nested deeper, which is not left out.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!-- </measure> --><score><part-list/>"
        "<part id=\"P1\"><measure n=\"a>b\"><!-- </measure> --><text><![CDATA[</measure>]]></text>"
        "<?pi </measure>?>&#233;&amp;</measure>"
        "<measure n=\"2\"/>"
        "<measure>\n  <note><measure>inner</measure></note>\n</measure></part></score>";
    const std::string path = outputPath("deferred.xml");
    writeFile(path, text);

    BcXmlReader whole;
    ASSERT_TRUE(whole.open(BcString(path.c_str())));
    BcXmlReader deferred;
    // The deferred reader leaves out the measures directly under part; the measure inside note
    // lies deeper than 3 and so is part of the third measure's content.
    ASSERT_TRUE(deferred.open(BcString(path.c_str()), "measure", 3));
    const BcXmlElement* wholeMeasure = whole.root()->firstChild("part")->firstChild();
    BcXmlElement* measure = deferred.root()->firstChild("part")->firstChild();
    int measures = 0;
    for (; measure && wholeMeasure; measure = measure->nextSibling(), wholeMeasure = wholeMeasure->nextSibling()) {
        SCOPED_TRACE(measures);
        // A left-out measure has neither children nor text until expanded, the self-closing one
        // included.
        EXPECT_EQ(measure->firstChild(), nullptr);
        EXPECT_EQ(measure->text(), nullptr);
        // Twice, as a reader that comes back to an element does.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(deferred.expand(measure));
            EXPECT_EQ(printed(measure), printed(wholeMeasure));
            // A cursor inside goes back to the collapsed element.
            BcXmlElement* inside = measure->firstChild();
            // The cursor is put on the first child, or null for the empty measure; collapse must
            // move a cursor inside the content it drops to the measure itself, and leave a null
            // cursor alone.
            deferred.current = inside;
            deferred.collapse(measure);
            EXPECT_EQ(deferred.current, inside ? measure : nullptr);
            EXPECT_EQ(measure->firstChild(), nullptr);
        }
        ++measures;
    }
    // Both walks end together after three measures, so leaving content out kept the same siblings
    // as the whole reading.
    EXPECT_EQ(measures, 3);
    EXPECT_EQ(measure, nullptr);
    EXPECT_EQ(wholeMeasure, nullptr);
    // An element that was never left out expands to itself.
    EXPECT_TRUE(deferred.expand(deferred.root()));
    // The root's content was never left out, so expanding it keeps its children.
    EXPECT_NE(deferred.root()->firstChild(), nullptr);
}

TEST(BcXmlReader, DamageInsideDeferredContentFailsItsExpansion)
{
    struct Row
    {
        const char* name;
        std::string text;
        bool opens; // with the measures left out
    } rows[] = {
        {"crossed elements inside the second measure",
         "<s><p><m><n/></m><m><n><o></n></o></m></p></s>", true},
        {"a malformed reference inside the second measure", "<s><p><m><n/></m><m>&#;</m></p></s>", true},
        {"an unclosed element inside a measure", "<s><p><m><n></p></s>", false},
        {"a measure closed by another name", "<s><p><m></ms></p></s>", false},
        {"a measure never closed", "<s><p><m><n/>", false},
    };
    // The whole parse refuses every row; with m left out, the open succeeds when the damage lies
    // wholly inside a measure and fails when the measure's own extent is broken.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BcXmlReader whole;
        EXPECT_FALSE(whole.parse(row.text.data(), row.text.size()));
        BcXmlReader deferred;
        ASSERT_EQ(deferred.parse(row.text.data(), row.text.size(), "m", 3), row.opens);
        if (!row.opens)
            continue;
        BcXmlElement* first = deferred.root()->firstChild()->firstChild("m");
        ASSERT_TRUE(first && deferred.expand(first));
        EXPECT_STREQ(first->firstChild()->name(), "n");
        BcXmlElement* second = first->nextSibling("m");
        ASSERT_TRUE(second);
        // The second measure holds the damage, so its expansion fails and leaves it without
        // children.
        EXPECT_FALSE(deferred.expand(second));
        EXPECT_EQ(second->firstChild(), nullptr);
        // What the first expansion made stays until it is collapsed.
        EXPECT_STREQ(first->firstChild()->name(), "n");
        deferred.collapse(first);
        EXPECT_EQ(first->firstChild(), nullptr);
    }
}

TEST(BcXmlReader, AFileReadsAsItsTextParsedFromMemory)
{
    struct Row
    {
        const char* name;
        std::string text;
        bool reads; // whole, and with every measure expanded
    };
    // Writes each line feed as a carriage return and a line feed, so a row can repeat plain with
    // those line ends.
    auto crlf = [](std::string text) {
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    const std::string plain =
        "<?xml version=\"1.0\"?>\n<score v=\"1\">\n<part-list><score-part id=\"P1\">Lead\n  line</score-part>"
        "</part-list>\n<part id=\"P1\">\n<measure number=\"1\" text=\"two\nlines\">\n  <note>a b\n c</note>\n"
        "  <words><![CDATA[one\ntwo\n]]></words>\n</measure>\n<measure number=\"2\"/>\n<measure number=\"3\">"
        "</measure>\n<measure number=\"4\">text first\n<note/></measure>\n</part>\n</score>\n";
    // Each row is read four ways: from memory and from the file, whole and with measures left out
    // and then expanded. All four must print alike, apart from the rows whose damage lies inside a
    // measure.
    const Row rows[] = {
        {"plain", plain, true},
        {"line ends of carriage returns and line feeds", crlf(plain), true},
        {"line ends of carriage returns alone", std::string("<score>\r<part>\r<measure n=\"1\r2\">\r<note t=\"\r\r\n\">"
                                                            "<![CDATA[a\r\rb\r\n]]></note>\r</measure>\r</part>\r"
                                                            "</score>\r"),
         true},
        {"a byte order mark", "\xEF\xBB\xBF" + crlf(plain), true},
        {"references around and inside the measures",
         "<score t=\"&lt;&amp;&#233;\"><part id=\"P&amp;1\" name=\"&#x263A;\"><measure n=\"&quot;1&quot;\">"
         "Caf&#233; &amp; &lt;b&gt;<a t=\"&apos;x&apos;\"/></measure><measure n=\"&#50;\">R&B &#x263A;</measure>"
         "</part></score>",
         true},
        {"a measure inside a measure, and one not at the depth left out",
         "<score><measure>top</measure><part><measure><note><measure>inner</measure></note></measure></part></score>",
         true},
        {"markup like an end tag inside a measure",
         "<score><part><measure n=\"a>b\"><!-- </measure> --><t><![CDATA[</measure>]]></t><?pi </measure>?>"
         "</measure></part></score>",
         true},
        {"a zero byte ends the text",
         std::string("<score><part><measure>x</measure></part></score>") + std::string(1, '\0') + "<b>", true},
        {"measures past the windows the file is read in", scoreText(2000, 60), true},
        {"a measure longer than a window", scoreText(3, 200000), true},
        {"damage inside a measure",
         "<score><part><measure><a></b></measure><measure><b><c></b></c></measure></part></score>", false},
        {"a malformed reference inside a measure", "<score><part><measure>&#;</measure></part></score>", false},
    };
    const std::string path = outputPath("opened.xml");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(path, row.text);
        // The in-memory reading with nothing left out is the result the other three readings are
        // held to.
        const std::string whole = expandedReading("", row.text, false);
        EXPECT_EQ(whole != "refused", row.reads);
        EXPECT_EQ(expandedReading(path, row.text, false), whole);
        const std::string leftOut = expandedReading("", row.text, true);
        // A row that is refused whole must, with measures left out, still open and then fail at an
        // expansion, since its damage lies inside a measure.
        EXPECT_EQ(leftOut, row.reads ? whole : "fails");
        EXPECT_EQ(expandedReading(path, row.text, true), leftOut);
    }
}

// A text in UTF-16, either byte order, with or without its byte order mark,
// or declared ISO-8859-1 or windows-1252, reads as the same text in UTF-8,
// from memory and from a file, whole and with its measures left out.
TEST(BcXmlReader, OtherEncodingsReadAsTheirUtf8)
{
    // U+00E9, U+263A and U+1D11E (a surrogate pair in UTF-16).
    const std::u16string wide = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<score t=\"caf\u00e9\"><part>"
                                u"<measure n=\"1\">\u263a \U0001D11E &#233;</measure><measure/></part></score>\n";
    // put writes one unit as two bytes in the chosen order: <, U+003C, becomes 3C 00 little-endian
    // and 00 3C big-endian; the mark U+FEFF goes first when asked for.
    auto utf16 = [&](bool little, bool mark) {
        std::string bytes;
        auto put = [&](char16_t unit) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += little ? std::string{low, high} : std::string{high, low};
        };
        if (mark)
            put(u'\uFEFF');
        for (char16_t unit : wide)
            put(unit);
        return bytes;
    };
    // Every UTF-16 row must print as this UTF-8, with the reference &#233; decoded as well.
    const std::string expected = "score t=caf\xC3\xA9 { part { measure n=1 '\xE2\x98\xBA \xF0\x9D\x84\x9E \xC3\xA9' "
                                 "measure } }";
    const std::string latin = "<?xml version='1.0' encoding='ISO-8859-1'?><score t=\"caf\xE9\"><part><measure n=\"1\">"
                              "\xE0 \x93x\x94</measure></part></score>";
    std::string windows = latin;
    // ISO-8859-1 is ten characters long, so the replace swaps exactly the declared name.
    windows.replace(windows.find("ISO-8859-1"), 10, "Windows-1252");
    struct Row
    {
        const char* name;
        std::string text;
        std::string printed;
    };
    // An odd byte count cannot be UTF-16. The lone-surrogate row keeps 40 bytes, the mark and
    // nineteen units, then adds a high surrogate and <, which is no low surrogate. The two
    // single-byte rows differ only in bytes 0x93 and 0x94, which windows-1252 maps to other
    // characters.
    const Row rows[] = {
        {"UTF-16 little-endian with its mark", utf16(true, true), expected},
        {"UTF-16 big-endian with its mark", utf16(false, true), expected},
        {"UTF-16 little-endian without a mark", utf16(true, false), expected},
        {"UTF-16 big-endian without a mark", utf16(false, false), expected},
        {"UTF-16 of an odd length", utf16(true, true) + "x", "refused"},
        {"UTF-16 with a lone surrogate", utf16(true, true).substr(0, 40) + std::string("\x00\xD8<\0", 4), "refused"},
        {"ISO-8859-1", latin, "score t=caf\xC3\xA9 { part { measure n=1 '\xC3\xA0 \xC2\x93x\xC2\x94' } }"},
        {"windows-1252", windows,
         "score t=caf\xC3\xA9 { part { measure n=1 '\xC3\xA0 \xE2\x80\x9Cx\xE2\x80\x9D' } }"},
    };
    const std::string path = outputPath("encoded.xml");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(path, row.text);
        EXPECT_EQ(expandedReading("", row.text, false), row.printed);
        EXPECT_EQ(expandedReading(path, row.text, false), row.printed);
        const std::string leftOut = row.printed == "refused" ? "refused" : row.printed;
        EXPECT_EQ(expandedReading("", row.text, true), leftOut);
        EXPECT_EQ(expandedReading(path, row.text, true), leftOut);
    }
}

TEST(BcXmlReader, LeftOutContentIsReadFromTheFileAfterItIsRenamedOrRemoved)
{
    const std::string text = scoreText(3000, 40);
    BcXmlReader memory;
    // memory parses the same text with the same leaving out and is the reference for every
    // expansion from the file.
    ASSERT_TRUE(memory.parse(text.data(), text.size(), "measure", 3));
    const std::string path = outputPath("moved.xml");
    const std::string renamed = outputPath("moved-renamed.xml");
    writeFile(path, text);
    std::remove(renamed.c_str());
    BcXmlReader reader;
    ASSERT_TRUE(reader.open(BcString(path.c_str()), "measure", 3));
    // Once renamed, and later removed halfway through, the file can no longer be reached by its
    // path, only through what the reader opened.
    ASSERT_EQ(std::rename(path.c_str(), renamed.c_str()), 0);

    std::vector<BcXmlElement*> measures;
    std::vector<BcXmlElement*> memoryMeasures;
    for (BcXmlElement* m = reader.root()->firstChild("part")->firstChild("measure"); m; m = m->nextSibling())
        measures.push_back(m);
    for (BcXmlElement* m = memory.root()->firstChild("part")->firstChild("measure"); m; m = m->nextSibling())
        memoryMeasures.push_back(m);
    ASSERT_EQ(measures.size(), 3000u);
    ASSERT_EQ(memoryMeasures.size(), measures.size());
    auto readsAlike = [&](size_t i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.expand(measures[i]));
        ASSERT_TRUE(memory.expand(memoryMeasures[i]));
        EXPECT_EQ(printed(measures[i]), printed(memoryMeasures[i]));
        // Each measure is collapsed after the comparison, so every visit, the later revisits
        // included, reads its content anew.
        reader.collapse(measures[i]);
        memory.collapse(memoryMeasures[i]);
    };
    for (size_t i = 0; i < measures.size() / 2; ++i)
        readsAlike(i);
    ASSERT_EQ(std::remove(renamed.c_str()), 0);
    for (size_t i = measures.size() / 2; i < measures.size(); ++i)
        readsAlike(i);
    // Back to the start, and to and fro.
    for (size_t i : {size_t(0), measures.size() - 1, size_t(1), measures.size() / 2})
        readsAlike(i);
    // Content outside the left-out measures, such as part's attribute, was read at the open and
    // stays available.
    EXPECT_STREQ(reader.root()->firstChild("part")->attribute("id"), "P1");
}

TEST(BcXmlReader, AFileChangedAfterTheOpenFailsAnExpansionCleanlyOrReadsAsItIsThen)
{
    const std::string text = scoreText(3000, 40);
    // lastContent is where the last measure starts; its start tag takes 35 bytes, then come a line
    // feed and two blanks, so cutting 40 bytes past it ends the file at <n inside the last
    // measure.
    const size_t lastContent = text.rfind("<measure number=\"3000\"");
    ASSERT_NE(lastContent, std::string::npos);
    std::string otherLetters = scoreText(3000, 40, 'b');
    ASSERT_EQ(otherLetters.size(), text.size());
    // noise has the text's size; each byte is picked from ten characters, markup, a blank, a zero
    // byte and a carriage return among them, by its index times a constant modulo 10.
    std::string noise(text.size(), '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = "<>/&;\"x \0\r"[i * 7919 % 10];
    struct Row
    {
        const char* name;
        // Cuts the file to that length, or writes the text over it.
        long long length;
        std::string over;
        // The last measure's note, or "fails".
        std::string expected;
    };
    const std::string aNote = "note n=3000 '" + std::string(40, 'a') + "'";
    // A length of -1 means writing over the file instead of cutting it. Cut or emptied files must
    // fail; the b letters keep every offset, so the last note reads b; noise may read or fail;
    // growing only adds blanks after the score, so the a letters remain.
    const Row rows[] = {
        {"cut in the last measure", static_cast<long long>(lastContent) + 40, "", "fails"},
        {"emptied", 0, "", "fails"},
        {"written over by other letters", -1, otherLetters, "note n=3000 '" + std::string(40, 'b') + "'"},
        {"written over by noise", -1, noise, "either"},
        {"grown", -1, text + std::string(1000, ' '), aNote},
    };
    const std::string path = outputPath("changed.xml");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(path, text);
        BcXmlReader reader;
        ASSERT_TRUE(reader.open(BcString(path.c_str()), "measure", 3));
        BcXmlElement* first = reader.root()->firstChild("part")->firstChild("measure");
        // The first measure is expanded before the change, so the test can check that content
        // already read is kept.
        ASSERT_TRUE(reader.expand(first));
        const std::string firstPrinted = printed(first);
        if (row.length >= 0) {
            // truncate cuts the same file in place, just as the writes below change it in place.
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(row.length)), 0);
        } else {
            // The same file, not a new one in its place.
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.write(row.over.data(), static_cast<std::streamsize>(row.over.size()));
        }
        BcXmlElement* last = first;
        // The last measure is found by walking siblings from the first; it was never expanded, so
        // its content can only come from the changed file.
        for (BcXmlElement* m = first; m; m = m->nextSibling())
            last = m;
        const bool expanded = reader.expand(last);
        // A failed expansion must leave the measure as empty as before, with neither children nor
        // text.
        if (!expanded) {
            EXPECT_TRUE(row.expected == "fails" || row.expected == "either");
            EXPECT_EQ(last->firstChild(), nullptr);
            EXPECT_EQ(last->text(), nullptr);
        } else if (row.expected != "either") {
            ASSERT_NE(last->firstChild(), nullptr);
            EXPECT_EQ(printed(last->firstChild()), row.expected);
        }
        // What was expanded before stays as it was.
        EXPECT_EQ(printed(first), firstPrinted);
        // After the first measure is collapsed, the last one is expected to have no children
        // either, whether its expansion failed or not.
        reader.collapse(first);
        EXPECT_EQ(last->firstChild(), nullptr);
        // An expansion must never succeed on a file that was cut or emptied.
        EXPECT_FALSE(expanded && row.expected == "fails");
    }
}

TEST(BcXmlReader, TheFileStaysOpenOnlyWhileLeftOutContentMayBeRead)
{
    const std::string good = outputPath("good.xml");
    const std::string damaged = outputPath("damaged.xml");
    writeFile(good, scoreText(3, 10));
    // The measure here is never closed, so an open that leaves measures out fails on this file.
    writeFile(damaged, "<score><part><measure></part></score>");
    // A reader that leaves content out holds exactly one descriptor; every other outcome must
    // leave the count where it began: an open leaving nothing out, a failed open, a parse from
    // memory, or the reader's end.
    const int before = openDescriptors();
    {
        BcXmlReader reader;
        ASSERT_TRUE(reader.open(BcString(good.c_str()), "measure", 3));
        EXPECT_EQ(openDescriptors(), before + 1);
        // Replaced by a document that has nothing left out, or by none.
        ASSERT_TRUE(reader.open(BcString(good.c_str())));
        EXPECT_EQ(openDescriptors(), before);
        ASSERT_TRUE(reader.open(BcString(good.c_str()), "measure", 3));
        // A failed open also releases the descriptor held for the document before it.
        EXPECT_FALSE(reader.open(BcString(damaged.c_str()), "measure", 3));
        EXPECT_EQ(openDescriptors(), before);
        ASSERT_TRUE(reader.open(BcString(good.c_str()), "measure", 3));
        const std::string text = "<a/>";
        // Parsing from memory releases the file held by the previous open as well.
        ASSERT_TRUE(reader.parse(text.data(), text.size(), "measure", 3));
        EXPECT_EQ(openDescriptors(), before);
        ASSERT_TRUE(reader.open(BcString(good.c_str()), "measure", 3));
    }
    // The reader's end releases the file it still held open.
    EXPECT_EQ(openDescriptors(), before);
}
