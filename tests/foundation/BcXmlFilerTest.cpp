/*
 * Exercises BcXmlFiler, a cursor over a TinyXML document: current names the element the calls act
 * on, and null stands for the document level, where only the root can be found or added. Trees are
 * built with addElement, which descends into the new element, and addTextElement, which does not,
 * then saved, reopened and walked with findElement and goToParent. Further tests fix the reference
 * table applied after TinyXML's own decoding and the refusal of damaged, too deep, folder or pipe
 * input. They also cover the replacement of characters XML cannot hold, which the built and the
 * streamed writer must write as the same bytes.
 */
#include "foundation/BcXmlFiler.h"

#include "common/TestFifo.h"
#include "common/TestNesting.h"
#include "common/TestOutput.h"
#include "common/TestPrinters.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

static std::string elementName(const BcXmlFiler& filer)
{
    // Gives an empty name at the document level, so checking the cursor's position never
    // dereferences null.
    return filer.current ? filer.current->Value() : "";
}

TEST(BcXmlFiler, BuildsSavesAndReopens)
{
    std::string path = outputPath("built \xC3\xA9t\xC3\xA9.xml"); // a non-ASCII file name
    {
        BcXmlFiler filer;
        EXPECT_TRUE(filer.addDeclaration("1.0", "UTF-8"));
        // addElement adds to the current element and moves into the new one, while addTextElement
        // and setAttribute act on current and leave it there, so b and later c both become
        // children of a.
        EXPECT_TRUE(filer.addElement("a"));
        EXPECT_TRUE(filer.setAttribute("id", "7"));
        EXPECT_TRUE(filer.addTextElement("b", "1"));
        EXPECT_TRUE(filer.addElement("c"));
        EXPECT_TRUE(filer.setElementText("x"));
        EXPECT_TRUE(filer.goToParent());
        EXPECT_EQ(elementName(filer), "a");
        EXPECT_TRUE(filer.addTextElementInt("n", -3));
        EXPECT_TRUE(filer.addTextElementDouble("scale", 1.0));
        EXPECT_TRUE(filer.addTextElementString("title", "Caf\xC3\xA9 <&>"));
        // From the root, goToParent returns false yet still moves the cursor to the document
        // level.
        EXPECT_FALSE(filer.goToParent());
        EXPECT_EQ(filer.current, nullptr);
        filer.fileName = path.c_str();
        EXPECT_TRUE(filer.save());
    }

    BcXmlFiler filer;
    ASSERT_TRUE(filer.open(path.c_str()));
    EXPECT_EQ(filer.current, nullptr);
    // After open the cursor is at the document level, so the root is found first; each
    // getElementText then reads a child of a without moving the cursor.
    ASSERT_TRUE(filer.findElement("a", 0));
    BcString value;
    EXPECT_TRUE(filer.getAttribute("id", value));
    EXPECT_EQ(value, BcString("7"));
    EXPECT_TRUE(filer.getElementText("b", value));
    EXPECT_EQ(value, BcString("1"));
    EXPECT_TRUE(filer.getElementText("c", value));
    EXPECT_EQ(value, BcString("x"));
    EXPECT_TRUE(filer.getElementText("n", value));
    EXPECT_EQ(value, BcString("-3"));
    EXPECT_TRUE(filer.getElementText("scale", value));
    // The double is written with six decimals, the same format BcString gives numbers.
    EXPECT_EQ(value, BcString("1.000000"));
    EXPECT_TRUE(filer.getElementText("title", value));
    EXPECT_EQ(value, BcString("Caf\xC3\xA9 <&>"));
    // findElement moves into c, and goToParent brings the cursor back to a for the walk over its
    // children.
    ASSERT_TRUE(filer.findElement("c", 0));
    EXPECT_TRUE(filer.goToParent());
    EXPECT_EQ(elementName(filer), "a");

    // The children come back in order, with nothing else beside them.
    std::string children;
    // Walking the TinyXML elements directly shows the five children in the order written, with no
    // other element beside them.
    for (TiXmlElement* child = filer.current->FirstChildElement(); child; child = child->NextSiblingElement())
        children += std::string(child->Value()) + " ";
    EXPECT_EQ(children, "b c n scale title ");
    // The declaration added first must appear in the saved text in exactly this form.
    EXPECT_NE(fileText(path).find("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"), std::string::npos);
}

TEST(BcXmlFiler, SaveReplacesAnEarlierFileAndLeavesNoTemporary)
{
    std::string folder = outputPath("save-folder");
    mkdir(folder.c_str(), 0777);
    std::string path = folder + "/index.xml";
    // The old content must be replaced entirely, leaving only the empty root element and a line
    // feed.
    writeFile(path, "old");
    BcXmlFiler filer;
    filer.addElement("QuorvaneBackup");
    filer.fileName = path.c_str();
    ASSERT_TRUE(filer.save());
    EXPECT_EQ(fileText(path), "<QuorvaneBackup />\n");

    BcXmlFiler unsaved;
    unsaved.fileName = path.c_str();
    // save fails without a document and when the target's folders do not exist.
    EXPECT_FALSE(unsaved.save()); // no document
    BcXmlFiler nowhere;
    nowhere.addElement("x");
    nowhere.fileName = (folder + "/missing/sub/x.xml").c_str();
    EXPECT_FALSE(nowhere.save());

    std::string listing;
    // ls -A also lists entries whose names start with a dot, so any file left by one of the three
    // saves would show beside index.xml.
    FILE* ls = popen(("ls -A '" + folder + "'").c_str(), "r");
    char line[256];
    while (ls && fgets(line, sizeof line, ls))
        listing += line;
    if (ls)
        pclose(ls);
    EXPECT_EQ(listing, "index.xml\n");
}

TEST(BcXmlFiler, FindElementByIndex)
{
    std::string path = outputPath("parts.xml");
    // The other element between the parts shows that the index counts only elements of the given
    // name: part 2 is the third part, P3.
    writeFile(path, "<score><part id=\"P1\"/><other/><part id=\"P2\"/><part id=\"P3\"/></score>");
    BcXmlFiler filer;
    ASSERT_TRUE(filer.open(path.c_str()));
    // At the document level only the root at index 0 can be found, and a child of the root cannot
    // be found before the cursor is on the root.
    EXPECT_FALSE(filer.findElement("score", 1)); // only index 0 at the document level
    EXPECT_FALSE(filer.findElement("part", 0));
    ASSERT_TRUE(filer.findElement("score", 0));
    ASSERT_TRUE(filer.findElement("part", 2));
    BcString id;
    EXPECT_TRUE(filer.getAttribute("id", id));
    EXPECT_EQ(id, BcString("P3"));
    EXPECT_TRUE(filer.goToParent());
    // A failed find leaves the cursor where it was, on score.
    EXPECT_FALSE(filer.findElement("part", 3));
    EXPECT_EQ(elementName(filer), "score");
    ASSERT_TRUE(filer.findElement("part", -1)); // a negative index counts as 0
    EXPECT_TRUE(filer.getAttribute("id", id));
    EXPECT_EQ(id, BcString("P1"));
    // A missing attribute leaves the output value unchanged.
    EXPECT_FALSE(filer.getAttribute("missing", id));
    EXPECT_EQ(id, BcString("P1"));
}

TEST(BcXmlFiler, ReferencesInFiles)
{
    // TinyXML decodes the references of the file itself; the filer's table
    // then decodes the ones that survive parsing (written escaped here).
    struct Case {
        const char* name;
        const char* elementText;
        const char* expected;
    };
    // Rows written with &amp; reach the filer's table as references once TinyXML has parsed them.
    // In the earlier-row case the table turns &#38; into &, forming &#233;, which is then decoded
    // too. Only listed decimal forms are replaced: tab, delete and the multiplication sign map to
    // other characters, while B and hexadecimal forms stay.
    const Case cases[] = {
        {"raw reference", "Caf&#233;", "Caf\xC3\xA9"},
        {"raw hexadecimal reference", "Caf&#xE9;", "Caf\xC3\xA9"},
        {"escaped reference", "Caf&amp;#233;", "Caf\xC3\xA9"},
        {"reference made by an earlier row", "R&amp;#38;#233;", "R\xC3\xA9"},
        {"letter A is in the table", "x&amp;#65;y", "xAy"},
        {"letter B is not", "x&amp;#66;y", "x&#66;y"},
        {"tab becomes a space", "a&amp;#09;b", "a b"},
        {"delete becomes a hyphen", "a&amp;#127;b", "a-b"},
        {"hexadecimal is not in the table", "a&amp;#xE9;b", "a&#xE9;b"},
        {"multiplication sign becomes a space", "2&amp;#215;3", "2 3"},
    };
    // Each case is read with no declaration, with one that names no encoding and with UTF-8
    // declared; all three must give the same text.
    const char* prologs[] = {"", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};
    for (const char* prolog : prologs) {
        for (const Case& c : cases) {
            std::string path = outputPath("reference.xml");
            writeFile(path, std::string(prolog) + "<root><t>" + c.elementText + "</t></root>");
            BcXmlFiler filer;
            ASSERT_TRUE(filer.open(path.c_str())) << c.name;
            ASSERT_TRUE(filer.findElement("root", 0));
            BcString text;
            EXPECT_TRUE(filer.getElementText("t", text)) << c.name;
            EXPECT_EQ(text, BcString(c.expected)) << c.name << " with prolog '" << prolog << "'";
        }
    }
}

TEST(BcXmlFiler, ReferenceTable)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // decodeReferences changes the string in place; the rows group references mapped to ASCII, to
    // spaces and to non-ASCII characters. The table matches forms as written, so &#9; stays while
    // &#09; in the file test becomes a space.
    const Case cases[] = {
        {"&#38;&#60;&#62;", "&<>"},
        {"&#160;&#10;&#13;", "   "},
        {"&#192;&#255;&#181;", "\xC3\x80\xC3\xBF\xC2\xB5"},
        {"&#123;&#125;&#126;", "{}~"},
        {"&#208;&#240;&#221;&#253;&#222;&#254;", "      "},
        {"&#166;&#178;&#179;&#185;&#188;&#189;&#190;", "       "},
        {"&#165;&#162;&#163;&#164;", "\xC2\xA5\xC2\xA2\xC2\xA3\xC2\xA4"},
        {"&#98;&#9;", "&#98;&#9;"},
        {"no references", "no references"},
    };
    for (const Case& c : cases) {
        BcString text(c.text);
        BcXmlFiler::decodeReferences(text);
        EXPECT_EQ(text, BcString(c.expected)) << c.text;
    }
}

TEST(BcXmlFiler, ElementTextEdgeCases)
{
    BcXmlFiler filer;
    BcString out("kept");
    // Before any document exists every cursor call fails without creating one, and document stays
    // null.
    EXPECT_FALSE(filer.getElementText("a", out)); // document level
    EXPECT_FALSE(filer.setElementText("x"));
    EXPECT_FALSE(filer.setAttribute("a", "b"));
    EXPECT_FALSE(filer.getAttribute("a", out));
    EXPECT_FALSE(filer.addTextElement("b", "1"));
    EXPECT_FALSE(filer.goToParent());
    EXPECT_FALSE(filer.findElement("a", 0)); // no document yet
    EXPECT_EQ(filer.document, nullptr);

    // addElement succeeds with no document yet, so at the document level it must create the
    // document along with its root.
    ASSERT_TRUE(filer.addElement("root"));
    filer.addElement("empty");
    filer.goToParent();
    filer.addElement("nested");
    filer.addElement("inner");
    filer.goToParent();
    filer.goToParent();
    filer.addElement("twice");
    EXPECT_TRUE(filer.setElementText("first"));
    EXPECT_TRUE(filer.setElementText("second"));
    filer.goToParent();

    // getElementText fails for an element with no content, for one whose first child is an element
    // rather than text, and for a missing one, leaving out unchanged each time.
    EXPECT_FALSE(filer.getElementText("empty", out));
    EXPECT_FALSE(filer.getElementText("nested", out)); // first child is not text
    EXPECT_FALSE(filer.getElementText("missing", out));
    EXPECT_EQ(out, BcString("kept"));
    EXPECT_TRUE(filer.getElementText("twice", out));
    EXPECT_EQ(out, BcString("second"));
    ASSERT_TRUE(filer.findElement("twice", 0));
    // The second setElementText replaces the text rather than adding another node, so the element
    // has exactly one child.
    EXPECT_EQ(filer.current->FirstChild(), filer.current->LastChild());
    // An empty element name is refused.
    EXPECT_FALSE(filer.addElement(""));
}

TEST(BcXmlFiler, BadFiles)
{
    struct Case {
        const char* name;
        const char* content; // null: no file at all
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"unclosed element", "<a><b></a>"},
        {"not XML", "just text"},
        {"truncated", "<?xml version=\"1.0\"?><a attr=\"x"},
    };
    for (const Case& c : cases) {
        std::string path = outputPath("bad.xml");
        // The file is removed first so the missing-file row really has no file and no row sees the
        // content of the row before it.
        std::remove(path.c_str());
        if (c.content)
            writeFile(path, c.content);
        BcXmlFiler filer;
        // Every failed open must leave the cursor at the document level, and findElement then
        // fails as well.
        EXPECT_FALSE(filer.open(path.c_str())) << c.name;
        EXPECT_EQ(filer.current, nullptr) << c.name;
        EXPECT_FALSE(filer.findElement("a", 1)) << c.name;
    }
}

TEST(BcXmlFiler, AFolderOrAPipeIsRefusedAtOnce)
{
    BcXmlFiler filer;
    // A folder fails as an error opening the file, before any parsing, although the document
    // object is created.
    EXPECT_FALSE(filer.open(testOutputDir().c_str()));
    EXPECT_EQ(filer.current, nullptr);
    ASSERT_NE(filer.document, nullptr);
    EXPECT_EQ(filer.document->ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);

    TestFifo fifo(outputPath("pipe.xml"));
    ASSERT_TRUE(fifo.made);
    // answer starts true so that only open's own result can make it false; answersAtOnce must
    // report that open returned on the pipe instead of waiting.
    bool answer = true;
    EXPECT_TRUE(fifo.answersAtOnce([&] { return filer.open(fifo.path.c_str()); }, answer));
    EXPECT_FALSE(answer);
}

// A file's content and whether the filer opens it.
struct OpenRow
{
    const char* name;
    std::string content;
    bool opens;
};

// Taking the array by reference lets the row count be deduced; all rows reuse one path, rewritten
// before each open.
template <size_t count>
static void expectOpens(const OpenRow (&rows)[count], const char* fileName)
{
    for (const OpenRow& row : rows) {
        std::string path = outputPath(fileName);
        writeFile(path, row.content);
        BcXmlFiler filer;
        EXPECT_EQ(filer.open(path.c_str()), row.opens) << row.name;
    }
}

// The parser recurses once per level, so a deep file would overflow the stack.
TEST(BcXmlFiler, ElementsNestedTooDeepAreRefused)
{
    // Each row pairs a text built around maxNesting with whether it should open.
    for (const TestNestingRow& row : testNestingRows(BcXmlFiler::maxNesting)) {
        const std::string path = outputPath("nested.xml");
        writeFile(path, row.text);
        BcXmlFiler filer;
        EXPECT_EQ(filer.open(path.c_str()), row.reads) << row.name;
    }
}

// A first byte of a UTF-8 sequence claims up to three more bytes, which the
// end of the file may not have.
TEST(BcXmlFiler, ASequenceCutOffByTheEndOfTheFileEndsTheText)
{
    // Each refused row ends on a lead byte with its continuation bytes absent, so open must refuse
    // rather than read past the end; the last row shows that a complete sequence opens.
    const OpenRow rows[] = {
        {"in an element's name", "<div\xe9", false},
        {"in a name after other text", "<a>text</a><b\xf0", false},
        {"in an attribute value", "<a b=\"\xf0", false},
        {"in an element's text", "<a>\xe9", false},
        {"a whole sequence", "<a>\xc3\xa9</a>", true},
    };
    expectOpens(rows, "cut-off.xml");
}

TEST(BcXmlFiler, ParsedDocumentHandedIn)
{
    BcXmlFiler filer;
    // A document parsed outside the filer is handed in through the public member; with current
    // null, findElement starts at its root.
    filer.document = new TiXmlDocument();
    filer.document->Parse("<version file=\"quorvane.msi\" major=\"1\"/>", nullptr, TIXML_ENCODING_UTF8);
    ASSERT_TRUE(filer.findElement("version", 0));
    BcString file;
    EXPECT_TRUE(filer.getAttribute("file", file));
    EXPECT_EQ(file, BcString("quorvane.msi"));
}


// Element text comes back exactly as written: a backup index names its
// documents by paths that may hold two blanks in a row or end in one.
TEST(BcXmlFiler, ElementTextComesBackAsWritten)
{
    BcXmlFiler filer;
    // The data file holds four Document elements whose texts keep doubled, leading and trailing
    // blanks, a tab and a line feed, matching written entry by entry.
    ASSERT_TRUE(filer.open((std::string(QRV_TEST_DATA_DIR) + "/xml/index-with-blanks.xml").c_str()));
    ASSERT_TRUE(filer.findElement("QuorvaneBackup", 0));
    const char* const written[] = {"/home/ana/Scores/Two  spaces.qrv", " Leading and trailing blanks.qrv  ",
                                   "/home/ana/Scores/Two spaces.qrv", "tab\tand\tline\nfeed.qrv"};
    int index = 0;
    for (const TiXmlElement* e = filer.current->FirstChildElement("Document"); e;
         e = e->NextSiblingElement("Document"), ++index) {
        // Stops the walk before written is indexed past its four entries if the file holds more
        // Document elements.
        ASSERT_LT(index, 4);
        EXPECT_STREQ(e->GetText(), written[index]) << "document " << index + 1;
    }
    EXPECT_EQ(index, 4);

    // Written by the filer, read back by it.
    const std::string path = outputPath("blanks.xml");
    {
        // The same texts, written by the filer as path elements, must come back unchanged after
        // save and open, and getElementText must not trim the first one either.
        BcXmlFiler out;
        out.addElement("root");
        for (const char* text : written)
            out.addTextElement("path", text);
        out.fileName = path.c_str();
        ASSERT_TRUE(out.save());
    }
    BcXmlFiler back;
    ASSERT_TRUE(back.open(path.c_str()));
    ASSERT_TRUE(back.findElement("root", 0));
    index = 0;
    for (const TiXmlElement* e = back.current->FirstChildElement("path"); e; e = e->NextSiblingElement("path"))
        EXPECT_STREQ(e->GetText(), written[index++]);
    BcString text;
    EXPECT_TRUE(back.getElementText("path", text));
    EXPECT_EQ(text, BcString(written[0]));
}

// Characters XML 1.0 cannot hold (a vertical tab pasted from a word
// processor, U+0001, U+FFFF) become spaces in both writers, which still
// write the same bytes; tab, line feed and carriage return stay.
TEST(BcXmlFiler, WritesOnlyCharactersXmlHolds)
{
    // The input holds a vertical tab, U+0001, U+FFFF and U+FFFE, each of which becomes a space in
    // kept, while tab and line feed survive.
    const std::string text = "a\vb\x01" "c\xEF\xBF\xBF" "d\xEF\xBF\xBE" "e\tf\ng";
    const std::string kept = "a b c d e\tf\ng";
    // Writes the same content once through the built tree and once after startStreaming, returning
    // the path so the two files can be compared byte for byte.
    auto write = [&](bool streamed, const std::string& name) {
        const std::string path = outputPath(name);
        BcXmlFiler out;
        if (streamed) {
            EXPECT_TRUE(out.startStreaming());
        }
        out.addDeclaration("1.0", "UTF-8");
        out.addElement("root");
        out.setAttribute("title", text.c_str());
        out.addTextElement("text", text.c_str());
        out.addElement("set");
        out.setElementText(BcString(text.c_str()));
        out.goToParent();
        out.fileName = path.c_str();
        EXPECT_TRUE(out.save());
        return path;
    };
    const std::string built = write(false, "non-xml-built.xml");
    const std::string streamed = write(true, "non-xml-streamed.xml");
    EXPECT_EQ(fileText(built), fileText(streamed));
    const std::string bytes = fileText(built);
    // Any byte below 32 other than tab, line feed and carriage return would be a character XML 1.0
    // cannot hold.
    for (unsigned char c : bytes)
        EXPECT_TRUE(c >= 32 || c == '\n' || c == '\t' || c == '\r') << int(c);
    EXPECT_EQ(bytes.find("\xEF\xBF\xBF"), std::string::npos);
    EXPECT_EQ(bytes.find("\xEF\xBF\xBE"), std::string::npos);
    // The only character references are those of tab, line feed and
    // carriage return.
    for (size_t at = bytes.find("&#"); at != std::string::npos; at = bytes.find("&#", at + 1)) {
        // Each reference is taken from its ampersand up to the semicolon that follows; only the
        // hexadecimal forms of tab, line feed and carriage return may appear.
        const std::string reference = bytes.substr(at, bytes.find(';', at) - at + 1);
        EXPECT_TRUE(reference == "&#x09;" || reference == "&#x0A;" || reference == "&#x0D;") << reference;
    }

    // The texts read back without them.
    BcXmlFiler back;
    ASSERT_TRUE(back.open(built.c_str()));
    ASSERT_TRUE(back.findElement("root", 0));
    BcString value;
    EXPECT_TRUE(back.getAttribute("title", value));
    EXPECT_EQ(value, BcString(kept.c_str()));
    EXPECT_TRUE(back.getElementText("text", value));
    EXPECT_EQ(value, BcString(kept.c_str()));
    // The text set with setElementText belongs to set rather than to root, so it is checked
    // through TinyXML directly.
    EXPECT_STREQ(back.current->FirstChildElement("set")->GetText(), kept.c_str());
}
