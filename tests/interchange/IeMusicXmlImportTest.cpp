#include "IeMusicXmlImportSupport.h"

#include "editing/QuorvaneDocument.h"
#include "foundation/BcMemoryFiler.h"
#include "foundation/BcStringResources.h"
#include "foundation/BcXmlReader.h"
#include "foundation/GeBox2d.h"
#include "interchange/IePartGroup.h"
#include "interchange/IeScorePart.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTempo.h"
#include "model/MnWork.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
std::string text(unsigned id)
{
    return utf8(BcStringResources::current().loadString(id));
}

std::string invalid(const std::string& detail)
{
    std::string message = text(10115);
    return message.replace(message.find("%ls"), 3, detail);
}

const std::string damagedHeader = "<work><work-title>Damaged</work-title></work>"
                                  "<identification><creator type=\"composer\">Nobody</creator></identification>";

struct Refusal
{
    const char* name;
    std::string bytes;
    std::string error;
};

std::vector<unsigned char> works(QuorvaneDocument& document)
{
    BcMemoryFiler filer;
    EXPECT_TRUE(document.writeWorks(filer));
    const BcArray<unsigned char>& bytes = filer.bytes();
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.count());
}
} // namespace

TEST_F(MusicXmlImport, RefusesDamagedFilesAndChangesNothing)
{
    const std::string sample = readFile(sampleDir() + "/01a-Pitches-Pitches.xml");
    std::string utf16 = "\xFF\xFE";
    for (char c : sample.substr(0, 400)) {
        utf16 += c;
        utf16 += '\0';
    }
    std::string deep = "<score-partwise>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    deep += "</score-partwise>";
    const std::string p1 = "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>";
    auto damaged = [&](const std::string& attributes, const std::string& music) {
        return scoreText(damagedHeader, p1,
                         "<part id=\"P1\"><measure number=\"1\"><attributes>" + attributes + "</attributes>" + music +
                             "</measure></part>");
    };
    // A staff of 4439 whole measures passes the time a staff may hold.
    std::string tooManyMeasures = "<part id=\"P1\"><measure number=\"1\"/>";
    for (int m = 2; m <= 4439; ++m)
        tooManyMeasures += "<measure number=\"" + std::to_string(m) + "\"/>";
    tooManyMeasures += "</part>";
    const std::vector<Refusal> rows = {
        {"not XML", "hello, world", text(10063)},
        {"a compressed file", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "<score-partwise/>",
         text(10125)},
        {"UTF-16 with its byte-order mark", utf16, text(10063)},
        {"300 nested elements", deep, text(10063)},
        {"empty", "", text(10063)},
        {"timewise", "<?xml version=\"1.0\"?><score-timewise><part-list/></score-timewise>", text(10064)},
        {"another root", "<opus><title>x</title></opus>", text(10064)},
        {"divisions 0", damaged("<divisions>0</divisions>", ""), invalid("divisions 0 in part P1")},
        {"divisions no number", damaged("<divisions>four</divisions>", ""), invalid("divisions four in part P1")},
        {"divisions empty", damaged("<divisions></divisions>", ""), invalid("divisions  in part P1")},
        {"divisions below 0", damaged("<divisions>-4</divisions>", ""), invalid("divisions -4 in part P1")},
        {"divisions finer than thousandths", damaged("<divisions>1.0001</divisions>", ""),
         invalid("divisions 1.0001 in part P1")},
        {"divisions too many", damaged("<divisions>10000001</divisions>", ""),
         invalid("divisions 10000001 in part P1")},
        {"divisions past 32 bits", damaged("<divisions>99999999999</divisions>", ""),
         invalid("divisions 99999999999 in part P1")},
        {"negative backup", damaged("", "<backup><duration>-1</duration></backup>"), invalid("backup -1 in part P1")},
        {"overflowing backup", damaged("", "<backup><duration>4294967297</duration></backup>"),
         invalid("backup 4294967297 in part P1")},
        {"negative forward", damaged("", "<forward><duration>-2</duration></forward>"),
         invalid("forward -2 in part P1")},
        {"overflowing forward", damaged("", "<forward><duration>99999999999</duration></forward>"),
         invalid("forward 99999999999 in part P1")},
        {"forward past 32-bit ticks",
         damaged("<divisions>1</divisions>", "<forward><duration>20000</duration></forward>"
                                             "<forward><duration>20000</duration></forward>"),
         invalid("forward 20000 in part P1")},
        {"staves 0", damaged("<staves>0</staves>", ""), invalid("staves 0 in part P1")},
        {"staves 17", damaged("<staves>17</staves>", ""), invalid("staves 17 in part P1")},
        {"measures the staves cannot hold", scoreText(damagedHeader, p1, tooManyMeasures),
         invalid("measure 4439 in part P1, more measures than the score can hold")},
        // Measures are read one at a time; damage inside a later one still
        // refuses the whole file after the first were read.
        {"a second part that is not well-formed",
         scoreText(damagedHeader, p1 + "<score-part id=\"P2\"><part-name>B</part-name></score-part>",
                   "<part id=\"P1\"><measure number=\"1\"/></part>"
                   "<part id=\"P2\"><measure number=\"1\"><note><rest></note></rest></measure></part>"),
         text(10063)},
        {"a malformed reference in the second measure",
         scoreText(damagedHeader, p1,
                   "<part id=\"P1\"><measure number=\"1\"/><measure number=\"2\">&#xZ;</measure></part>"),
         text(10063)},
        {"a root closed early, its parts behind it",
         "<score-partwise version=\"3.1\"/><part-list>" + p1 + "</part-list><part id=\"P1\"/></score-partwise>",
         text(10063)},
    };
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<unsigned char> before = works(document);
        IeMusicXmlImporter importer;
        EXPECT_FALSE(importer.importFile(BcString(writeFile(row.bytes).c_str())));
        EXPECT_EQ(utf8(importer.errorText), row.error);
        EXPECT_EQ(document.works().count(), 1);
        EXPECT_EQ(works(document), before);
    }

    IeMusicXmlImporter missing;
    EXPECT_FALSE(missing.importFile(BcString((outputDir() + "/no-such-file.musicxml").c_str())));
    EXPECT_EQ(utf8(missing.errorText), text(10063));
    EXPECT_EQ(document.works().count(), 1);
}

// Every cut of a sample that ends inside its root is damage; a cut before
// the root's name is XML without a score.
TEST_F(MusicXmlImport, PrefixesOfASampleAreRefused)
{
    const std::string sample = readFile(sampleDir() + "/46a-Barlines.xml");
    const size_t root = sample.find("<score-partwise");
    const size_t end = sample.rfind("</score-partwise>");
    ASSERT_NE(root, std::string::npos);
    const std::vector<unsigned char> before = works(document);
    const std::string path = writeFile("");
    for (size_t cut = 1; cut < end + 16; cut += cut < root + 40 ? 1 : 13) {
        SCOPED_TRACE(cut);
        writeFileAt(path, sample.substr(0, cut));
        IeMusicXmlImporter importer;
        EXPECT_FALSE(importer.importFile(BcString(path.c_str())));
        EXPECT_EQ(utf8(importer.errorText), cut <= root + 1 ? text(10064) : text(10063));
    }
    EXPECT_EQ(works(document), before);
}

TEST_F(MusicXmlImport, AcceptsAnyVersionAndAPartListWithoutParts)
{
    const std::vector<std::string> roots = {"<score-partwise>", "<score-partwise version=\"3.1\">",
                                            "<score-partwise version=\"banana\">", "<score-partwise version=\"\">"};
    for (const std::string& root : roots) {
        SCOPED_TRACE(root);
        MnSheetMusic* sheet = importText(root + "<part-list><score-part id=\"P1\"/></part-list></score-partwise>");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->creditCount(), 0);
        EXPECT_EQ(sheet->score()->staffCount(), 1);
        EXPECT_EQ(sheet->score()->staff(0)->measureCount(), 4);
        EXPECT_EQ(sheet->score()->staff(0)->measure(3)->beats(), 4);
    }
    EXPECT_EQ(document.works().count(), 5);
    EXPECT_EQ(document.displayOrder().count(), 5);
    EXPECT_EQ(document.mainScoreIndex(), 1);
}

TEST_F(MusicXmlImport, HeaderFillsTheWorkOnlyOnSuccess)
{
    const std::string header = "<work><work-title>Sonata &#38; Fugue</work-title></work>"
                               "<identification>"
                               "<creator type=\"composer\">First</creator>"
                               "<creator type=\"poet\">Ignored</creator>"
                               "<creator>No type</creator>"
                               "<creator type=\"composer\">Second</creator>"
                               "<creator type=\"lyricist\">Words</creator>"
                               "<creator type=\"arranger\">Setting</creator>"
                               "<creator type=\"composer\"></creator>"
                               "<rights>(c) Someone</rights>"
                               "</identification>";
    ASSERT_NE(importText(scoreText(header, "", "")), nullptr);
    const MnWork* work = static_cast<const MnWork*>(document.works()[0]);
    EXPECT_EQ(utf8(work->title), "Sonata & Fugue");
    EXPECT_EQ(utf8(work->composer), "Second");
    EXPECT_EQ(utf8(work->lyricist), "Words");
    EXPECT_EQ(utf8(work->arranger), "Setting");
    EXPECT_EQ(utf8(work->copyright), "(c) Someone");
    EXPECT_EQ(utf8(work->subtitle), "");
}

TEST_F(MusicXmlImport, PageSizeAndMargins)
{
    struct Row
    {
        const char* name;
        std::string defaults;
        int width, height, left, right, top, bottom;
    };
    const std::string scaling = "<scaling><millimeters>6</millimeters><tenths>40</tenths></scaling>";
    auto margins = [](const char* type, int value) {
        std::string open = type ? std::string("<page-margins type=\"") + type + "\">" : "<page-margins>";
        const std::string v = std::to_string(value);
        return open + "<left-margin>" + v + "</left-margin><right-margin>" + v + "</right-margin><top-margin>" + v +
               "</top-margin><bottom-margin>" + v + "</bottom-margin></page-margins>";
    };
    const std::vector<Row> rows = {
        {"tenths scaled", scaling + "<page-layout><page-width>999</page-width><page-height>980</page-height>"
                                    "</page-layout>",
         150, 147, 10, 10, 16, 16},
        {"millimetres without scaling", "<page-layout><page-width>300</page-width><page-height>200</page-height>"
                                        "</page-layout>",
         300, 200, 10, 10, 16, 16},
        {"a width alone", "<page-layout><page-width>300</page-width></page-layout>", 210, 297, 10, 10, 16, 16},
        {"scaling with tenths 0", "<scaling><millimeters>6</millimeters><tenths>0</tenths></scaling>"
                                  "<page-layout><page-width>300</page-width><page-height>200</page-height>"
                                  "</page-layout>",
         300, 200, 10, 10, 16, 16},
        {"written with six decimals", "<page-layout><page-width>215.999999</page-width>"
                                      "<page-height>279.399999</page-height></page-layout>",
         216, 279, 10, 10, 16, 16},
        {"odd before both", "<page-layout>" + margins("both", 5) + margins("odd", 7) + "</page-layout>", 210, 297, 7,
         7, 7, 7},
        {"both alone", "<page-layout>" + margins("both", 5) + "</page-layout>", 210, 297, 5, 5, 5, 5},
        {"untyped alone", "<page-layout>" + margins(nullptr, 6) + margins("even", 9) + "</page-layout>", 210, 297, 6,
         6, 6, 6},
        {"even never", "<page-layout>" + margins("even", 9) + "</page-layout>", 210, 297, 10, 10, 16, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnSheetMusic* sheet = importText(scoreText("<defaults>" + row.defaults + "</defaults>", "", ""));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->paperWidth(), row.width);
        EXPECT_EQ(sheet->paperHeight(), row.height);
        // A page wider than tall is the paper turned, as it was laid out.
        EXPECT_EQ(sheet->isLandscape(), row.width > row.height);
        EXPECT_EQ(sheet->pageWidth(), row.width);
        EXPECT_EQ(sheet->storedLeftMargin(), row.left);
        EXPECT_EQ(sheet->storedRightMargin(), row.right);
        EXPECT_EQ(sheet->storedTopMargin(), row.top);
        EXPECT_EQ(sheet->storedBottomMargin(), row.bottom);
    }
}

TEST(MusicXmlNumbers, WholeMillimetres)
{
    struct LengthRow
    {
        double length;
        int millimetres;
    };
    // To the nearest: A4's height written in tenths is 296.975 mm.
    const LengthRow lengths[] = {{11.99999997, 12}, {215.99999996, 216}, {999 * 0.15, 150},        {12.0, 12},
                                 {11.998, 12},      {12.49, 12},         {1870.709 * 0.15875, 297}, {-3.5, -4},
                                 {1e300, 1000000000}};
    for (const LengthRow& row : lengths) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(IeMusicXmlImporter::wholeMillimetres(row.length), row.millimetres);
    }
}

TEST_F(MusicXmlImport, Credits)
{
    const std::string defaults = "<defaults><scaling><millimeters>6</millimeters><tenths>40</tenths></scaling>"
                                 "</defaults>";
    const std::string credits =
        "<credit page=\"1\"><credit-type>title</credit-type>"
        "<credit-words default-x=\"100\" default-y=\"1500\" font-size=\"200\" justify=\"center\">Title</credit-words>"
        "<credit-words>Subtitle</credit-words><credit-words></credit-words></credit>"
        "<credit page=\"2\"><credit-words font-size=\"0\" valign=\"bottom\" halign=\"right\">Right</credit-words>"
        "</credit>"
        "<credit><credit-words justify=\"center\" valign=\"middle\">Centred</credit-words>"
        "<credit-words font-size=\"14.7\">Plain</credit-words></credit>";
    MnSheetMusic* sheet = importText(scoreText(defaults + credits, "", ""));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->creditCount(), 3);
    struct Row
    {
        const char* text;
        int page;
        double size;
        int alignment;
        int justification;
    };
    // Words without a place of their own follow the words before them on
    // their line, a blank apart. Without an x a text stands between the margins on the
    // side it names.
    const Row rows[] = {
        {"Title Subtitle", 0, 99, 1, 1}, {"Right", 1, 12, 8, 2},
        // A justified credit keeps its row, as the export writes it; one
        // without a height stands under the title, hanging from its place.
        {"Centred Plain", 0, 12, 1, 1},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].text);
        const MnCredit* credit = sheet->credit(i);
        EXPECT_EQ(utf8(credit->text()), rows[i].text);
        EXPECT_EQ(credit->page(), rows[i].page);
        EXPECT_EQ(credit->type(), MnCreditNone);
        EXPECT_DOUBLE_EQ(credit->size(), rows[i].size);
        EXPECT_EQ(credit->alignment(), rows[i].alignment);
        EXPECT_EQ(credit->creditAlignment(), rows[i].justification);
    }
}

// Credits the file gives no place stand where their kind stands on a title
// page: the title centred at the top, a subtitle under it, the composer on
// the right and the lyricist on the left under both, the rights at the
// foot. A line break in the words starts a line under the one before.
TEST_F(MusicXmlImport, CreditsWithoutAPlaceStandWhereTheirKindDoes)
{
    auto credit = [](const std::string& type, const std::string& words) {
        return "<credit>" + (type.empty() ? "" : "<credit-type>" + type + "</credit-type>") + words + "</credit>";
    };
    // In the file's order, the authors before the title they stand under.
    const std::string credits =
        credit("composer", "<credit-words>Ada Writer</credit-words>") +
        credit("lyricist", "<credit-words>Words: Ben Poet</credit-words>") +
        credit("rights", "<credit-words font-size=\"8\">Public domain&#10;Second rights line</credit-words>") +
        credit("title", "<credit-words font-size=\"20\">Evening</credit-words><credit-words>Song</credit-words>") +
        credit("subtitle", "<credit-words>for voice&#10;and piano</credit-words>") +
        credit("", "<credit-words halign=\"right\">Dedication</credit-words>");
    MnSheetMusic* sheet = importText(scoreText(credits, "", ""));
    ASSERT_NE(sheet, nullptr);
    std::map<std::string, const MnCredit*> byText;
    for (int i = 0; i < sheet->creditCount(); ++i)
        byText[utf8(sheet->credit(i)->text())] = sheet->credit(i);
    const char* const texts[] = {"Ada Writer",     "Words: Ben Poet", "Public domain", "Second rights line",
                                 "Evening Song",   "for voice",       "and piano",     "Dedication"};
    ASSERT_EQ(byText.size(), std::size(texts));
    for (const char* text : texts)
        ASSERT_EQ(byText.count(text), 1u) << text;
    auto y = [&](const char* text) { return byText[text]->position().y; };
    auto side = [&](const char* text) { return byText[text]->creditAlignment(); };

    struct Row
    {
        const char* text;
        int side;
        int alignment;
    };
    const Row rows[] = {
        {"Evening Song", 1, 1},  {"for voice", 1, 1},      {"and piano", 1, 1}, {"Dedication", 2, 2},
        {"Ada Writer", 2, 2},    {"Words: Ben Poet", 0, 0}, {"Public domain", 1, 7},
        {"Second rights line", 1, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(side(row.text), row.side);
        EXPECT_EQ(byText[row.text]->alignment(), row.alignment);
    }
    EXPECT_DOUBLE_EQ(y("Evening Song"), 0.0);
    EXPECT_DOUBLE_EQ(byText["Evening Song"]->size(), 20.0);
    EXPECT_LT(y("for voice"), y("Evening Song") - 20 * 25.4 / 72);
    EXPECT_LT(y("and piano"), y("for voice") - 12 * 25.4 / 72);
    // The dedication is of no known kind: under the title, on its side.
    EXPECT_DOUBLE_EQ(y("Dedication"), y("for voice"));
    EXPECT_DOUBLE_EQ(y("Ada Writer"), y("Words: Ben Poet"));
    EXPECT_LT(y("Ada Writer"), y("and piano") - 12 * 25.4 / 72);
    // The last rights line stands on the bottom margin, the first above it.
    const double bottom = -(sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin());
    EXPECT_DOUBLE_EQ(y("Second rights line"), bottom);
    EXPECT_GT(y("Public domain"), bottom + 8 * 25.4 / 72);
    // No two boxes meet.
    std::vector<GeBox2d> boxes;
    for (const char* text : texts)
        boxes.push_back(byText[text]->extents());
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const bool apart = std::fmax(boxes[i].a.x, boxes[i].b.x) <= std::fmin(boxes[j].a.x, boxes[j].b.x) ||
                               std::fmax(boxes[j].a.x, boxes[j].b.x) <= std::fmin(boxes[i].a.x, boxes[i].b.x) ||
                               std::fmax(boxes[i].a.y, boxes[i].b.y) <= std::fmin(boxes[j].a.y, boxes[j].b.y) ||
                               std::fmax(boxes[j].a.y, boxes[j].b.y) <= std::fmin(boxes[i].a.y, boxes[i].b.y);
            EXPECT_TRUE(apart) << texts[i] << " meets " << texts[j];
        }
    }
}

// The first system stands clear of the credits and above the bottom
// margin: where a new score has it when it is clear there, else in the
// highest room between the credits that holds it at its full size, else
// drawn smaller.
TEST_F(MusicXmlImport, AFirstSystemStandsClearOfTheCreditsAndOnThePage)
{
    const std::string part = "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
                             "<time><beats>4</beats><beat-type>4</beat-type></time></attributes><note><pitch>"
                             "<step>C</step><octave>5</octave></pitch><duration>4</duration></note></measure></part>";
    const std::string title = "<credit><credit-type>title</credit-type><credit-words>Title</credit-words></credit>";
    const std::string rights = "<credit><credit-type>rights</credit-type><credit-words>Rights</credit-words></credit>";
    struct Row
    {
        const char* name;
        int pageHeight;
        std::string credits;
        bool keepsPlace;
        bool fullSize;
    };
    const Row rows[] = {
        {"A4 keeps the place", 297, title + rights, true, true},
        {"a text in the lower half through the place", 150,
         title + "<credit><credit-words default-y=\"65\" default-x=\"20\">Dedication</credit-words></credit>",
         false, true},
        {"a small page", 100, title + rights, false, true},
        {"a tiny page", 50, title, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string defaults = "<defaults><page-layout><page-height>" + std::to_string(row.pageHeight) +
                                     "</page-height><page-width>150</page-width></page-layout></defaults>";
        MnSheetMusic* sheet = importText(scoreText(
            defaults + row.credits, "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>", part));
        ASSERT_NE(sheet, nullptr);
        MnCache scope;
        const MnScore* score = sheet->score();
        const double usable = sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin();
        EXPECT_LE(-score->position().y + score->height() * score->scale(), usable + 1e-9);
        EXPECT_EQ(score->scale() == 1.0, row.fullSize) << score->scale();
        EXPECT_EQ(score->position().y == MnSheetMusic().score()->position().y, row.keepsPlace);
        // From the tempo's top to the last staff's bottom, measured from the
        // top margin as the credits' boxes are from the page's top.
        const GeBox2d tempo = score->tempo(0)->extents();
        const double top = score->position().y + score->scale() * std::fmax(tempo.a.y, tempo.b.y);
        const double bottom = score->position().y - score->height() * score->scale();
        for (int i = 0; i < sheet->creditCount(); ++i) {
            const GeBox2d box = sheet->credit(i)->extents();
            const bool above = std::fmin(box.a.y, box.b.y) + sheet->topMargin() >= top;
            const bool below = std::fmax(box.a.y, box.b.y) + sheet->topMargin() <= bottom;
            EXPECT_TRUE(above || below) << utf8(sheet->credit(i)->text());
        }
    }
}

TEST_F(MusicXmlImport, PartListKeepsLevelOneGroups)
{
    struct Group
    {
        int firstPart;
        int partCount;
        int symbol;
        bool open;
    };
    struct Row
    {
        const char* name;
        std::string partList;
        std::vector<std::string> ids;
        std::vector<Group> groups;
    };
    auto start = [](const char* number, const char* symbol) {
        std::string element = "<part-group type=\"start\"";
        if (number)
            element += std::string(" number=\"") + number + "\"";
        element += ">";
        if (symbol)
            element += std::string("<group-symbol>") + symbol + "</group-symbol>";
        return element + "<group-name>G</group-name></part-group>";
    };
    auto stop = [](const char* number) {
        return std::string("<part-group type=\"stop\" number=\"") + number + "\"/>";
    };
    auto part = [](const char* id) { return std::string("<score-part id=\"") + id + "\"/>"; };
    const std::vector<Row> rows = {
        {"start, P1, P2, stop, P3", start("1", "bracket") + part("P1") + part("P2") + stop("1") + part("P3"),
         {"P1", "P2", "P3"}, {{0, 2, 1, false}}},
        {"number 2 ignored", start("1", "square") + part("P1") + start("2", "brace") + part("P2") + stop("2") +
                                 part("P3") + stop("1"),
         {"P1", "P2", "P3"}, {{0, 3, 2, false}}},
        {"empty group, no number, no symbol", start(nullptr, nullptr) + stop("1") + part("P1"), {"P1"},
         {{-1, 0, 0, false}}},
        {"a start while one is open", start("1", "line") + part("P1") + start("1", "none") + part("P2") + stop("1"),
         {"P1", "P2"}, {{0, 1, 3, true}, {1, 1, 1, false}}},
        {"duplicate ids", part("P1") + part("P1"), {"P1", "P1"}, {}},
        {"a group without type", "<part-group number=\"1\"/>" + part("P1"), {"P1"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BcXmlReader filer;
        ASSERT_TRUE(filer.open(BcString(writeFile(scoreText("", row.partList, "")).c_str())));
        ASSERT_TRUE(filer.findElement("score-partwise", 0));
        ASSERT_TRUE(filer.findElement("part-list", 0));
        BcXmlElement* list = filer.current;
        IeMusicXmlImporter importer;
        importer.readPartList(filer);
        EXPECT_EQ(filer.current, list);
        ASSERT_EQ(importer.scoreParts.count(), int(row.ids.size()));
        for (int i = 0; i < importer.scoreParts.count(); ++i)
            EXPECT_EQ(utf8(importer.scoreParts[i]->id), row.ids[i]);
        ASSERT_EQ(importer.partGroups.count(), int(row.groups.size()));
        for (int i = 0; i < importer.partGroups.count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(importer.partGroups[i]->firstPart, row.groups[i].firstPart);
            EXPECT_EQ(importer.partGroups[i]->partCount, row.groups[i].partCount);
            EXPECT_EQ(importer.partGroups[i]->symbol, row.groups[i].symbol);
            EXPECT_EQ(importer.partGroups[i]->open, row.groups[i].open);
            EXPECT_EQ(utf8(importer.partGroups[i]->name), "G");
        }
    }
}

// Long part names push the score right, so that its labels stay inside
// the left margin, as a layout after naming the parts places it.
TEST_F(MusicXmlImport, TheScoreStandsWhereItsPartNamesFit)
{
    std::string partList;
    std::string parts;
    for (const char* id : {"P1", "P2", "P3"}) {
        partList += std::string("<score-part id=\"") + id +
                    "\"><part-name>Contrabass clarinet in B flat, first desk</part-name></score-part>";
        parts += std::string("<part id=\"") + id + "\">" +
                 measure("1", "<attributes><divisions>1</divisions></attributes>"
                              "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration>"
                              "<lyric><text>la</text></lyric></note>") +
                 "</part>";
    }
    MnSheetMusic* sheet = importText(scoreText("", partList, parts));
    ASSERT_NE(sheet, nullptr);
    MnScore* score = sheet->score();
    ASSERT_EQ(score->staffCount(), 3);
    MnCache scope;
    const double labels = score->partsExtents(false).x;
    ASSERT_LT(labels, -20.0);
    EXPECT_NEAR(score->position().x + score->scale() * labels, 0.0, 1e-9);
    EXPECT_FALSE(score->moveTo(score->position()));
}

TEST_F(MusicXmlImport, StavesOfTheParts)
{
    struct Row
    {
        const char* name;
        std::string partList;
        std::string parts;
        std::vector<std::string> staffNames;
        int groups;
    };
    auto part = [](const char* id) {
        return std::string("<score-part id=\"") + id + "\"><part-name>" + id + " name</part-name>"
               "<part-abbreviation>" + id + ".</part-abbreviation></score-part>";
    };
    auto music = [](const char* id, const char* attributes) {
        return std::string("<part id=\"") + id + "\"><measure number=\"1\"><attributes>" + attributes +
               "</attributes></measure><measure number=\"2\"><attributes><staves>3</staves></attributes>"
               "</measure></part>";
    };
    const std::string group = "<part-group type=\"start\"/>";
    const std::string stop = "<part-group type=\"stop\"/>";
    const std::vector<Row> rows = {
        {"two staves, no list groups", part("P1") + part("P2"),
         music("P1", "<staves>2</staves>") + music("P2", ""), {"", "", "P2 name"}, 1},
        // The list's group holds one staff, too few to bracket; the two
        // staves have their brace all the same.
        {"two staves beside a list group", part("P1") + group + part("P2") + stop,
         music("P1", "<staves>2</staves>") + music("P2", ""), {"", "", "P2 name"}, 1},
        {"a part without attributes leaves the first staff to the next", part("P1") + part("P2"),
         "<part id=\"P1\"><measure number=\"1\"/></part>" + music("P2", "<staves>1</staves>"), {"P2 name"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnSheetMusic* sheet = importText(scoreText("", row.partList, row.parts));
        ASSERT_NE(sheet, nullptr);
        const MnScore* score = sheet->score();
        ASSERT_EQ(score->staffCount(), int(row.staffNames.size()));
        for (int i = 0; i < score->staffCount(); ++i)
            EXPECT_EQ(utf8(score->part(i)->name()), row.staffNames[i]) << i;
        ASSERT_EQ(score->partGroupCount(), row.groups);
        if (row.groups == 1) {
            EXPECT_EQ(score->partGroup(0)->firstStaff(), 0);
            EXPECT_EQ(score->partGroup(0)->staffCount(), 2);
            EXPECT_EQ(utf8(score->partGroup(0)->name()), "P1 name");
            EXPECT_EQ(utf8(score->partGroup(0)->abbreviation()), "P1.");
        }
    }
}
