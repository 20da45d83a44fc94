#include "render/RePDF.h"

#include "editing/QuorvaneDocument.h"
#include "foundation/GeSpline2d.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnWork.h"
#include "render/ReExportSheets.h"
#include "render/ReFontMetrics.h"
#include "render/ReGlyph.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include "tests/common/CommandOutput.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestOutput.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/ExportTestSheets.h"
#include "tests/render/PdfRaster.h"
#include "tests/render/ShowcaseSheet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sstream>
#include <string>

static std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines of a text.
static std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The value pdfinfo reports for a key, without the padding.
static std::string infoValue(const std::string& path, const std::string& key)
{
    for (const std::string& line : linesOf(commandOutput("pdfinfo '" + path + "'"))) {
        if (line.rfind(key + ":", 0) != 0)
            continue;
        size_t start = line.find_first_not_of(' ', key.size() + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return std::string();
}

// The page sizes pdfinfo reports, "w x h" in points, in page order.
static std::vector<std::string> pageSizes(const std::string& path)
{
    std::vector<std::string> sizes;
    for (const std::string& line : linesOf(commandOutput("pdfinfo -f 1 -l 100 '" + path + "'"))) {
        size_t size = line.find(" size: ");
        size_t points = line.find(" pts");
        if (line.rfind("Page ", 0) != 0 || size == std::string::npos || points == std::string::npos)
            continue;
        size_t start = line.find_first_not_of(' ', size + 7);
        sizes.push_back(line.substr(start, points - start));
    }
    return sizes;
}

// The number in quotes after name= in a line of pdftotext's boxes.
// The content of a file with its streams uncompressed, for looking into.
static std::string uncompressed(const std::string& path)
{
    std::string plain = path + ".qdf";
    commandOutput("qpdf --qdf --object-streams=disable '" + path + "' '" + plain + "'");
    return readFile(plain);
}

static int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A page of 210 x 297 units whose view box is the page itself, upper left
// at the origin.
static void addA4Page(RePDF& pdf)
{
    ASSERT_TRUE(pdf.addPage(210, 297));
    pdf.setView(105, -148.5, 210, 210, 297);
}

TEST(RePDF, sheetsBecomePagesInOrderWithA4InPointsAndOurProducer)
{
    QuorvaneDocument document;
    MnSheetMusic* a4 = addSheet(document);
    MnSheetMusic* landscape = addSheet(document, 100, 50);

    RePDF pdf;
    std::string path = outputPath("RePDF-order.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    EXPECT_EQ(pageSizes(path), (std::vector<std::string>{"595.276 x 841.89", "283.465 x 141.732"}));
    EXPECT_EQ(infoValue(path, "Producer"), "Quorvane");

    // With sheets chosen in the renderer's selection, only those, in order.
    pdf.add(landscape);
    pdf.add(a4);
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    EXPECT_EQ(pageSizes(path), (std::vector<std::string>{"283.465 x 141.732", "595.276 x 841.89"}));

    QuorvaneDocument empty;
    RePDF none;
    EXPECT_FALSE(none.exportDocument(BcString(outputPath("RePDF-none.pdf").c_str()), &empty));
}

// Viewers and libraries name the file by the piece's title.
TEST(RePDF, theDocumentInformationCarriesThePiecesTitle)
{
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnNewDocument());
    ASSERT_TRUE(document.displayOrder()[0]->isKindOf(MnWork::staticClass()));
    static_cast<MnWork*>(document.displayOrder()[0])->title = BcString("Valse des fl\xC3\xA9" "ches");
    addSheet(document);
    RePDF pdf;
    const std::string path = outputPath("RePDF-title.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    EXPECT_EQ(infoValue(path, "Title"), "Valse des fl\xC3\xA9" "ches");
}

TEST(RePDF, manuscriptPageHasTheSheetsDisplayedSize)
{
    MnSheetMusic sheet;
    sheet.setLandscape(true);
    RePDF pdf;
    std::string path = outputPath("RePDF-manuscript.pdf");
    ASSERT_TRUE(pdf.exportSheetPage(BcString(path.c_str()), &sheet, 1, 4));
    EXPECT_EQ(pageSizes(path), (std::vector<std::string>{"841.89 x 595.276"}));
    EXPECT_FALSE(pdf.exportSheetPage(BcString(path.c_str()), nullptr, 1, 4));
}

TEST(RePDF, fileOfEveryKindOfShapePassesTheChecker)
{
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    pdf.fillQuad(10, -10, 10, -20, 50, -20, 50, -10);
    pdf.pushScale(100, -100, 2);
    pdf.fillMesh(ReGlyph::gClef.vertices, ReGlyph::gClef.vertexCount, ReGlyph::gClef.triangles,
                 ReGlyph::gClef.triangleCount, 100, -100, 1, 1);
    pdf.fillEllipse(110, -100, 1.5, 1, 22.5, 64);
    pdf.popTransform();
    GeSpline2d curve(GePoint2d(20, -150), GePoint2d(40, -130), GePoint2d(80, -130), GePoint2d(100, -150));
    pdf.strokeCurve(&curve, 0.3, 1.5);
    pdf.strokeArc(20, -170, 100, -170, 0.3, 0.3, 1.5);
    pdf.drawText(BcString("Sonata in F"), 20, -40, 28, 4, true);
    addA4Page(pdf);
    pdf.fillMesh(ReGlyph::gClef.vertices, ReGlyph::gClef.vertexCount, ReGlyph::gClef.triangles,
                 ReGlyph::gClef.triangleCount, 50, -50, 2, 2);
    std::string path = outputPath("RePDF-shapes.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));
    std::string check = commandOutput("qpdf --check '" + path + "'");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    EXPECT_EQ(pageSizes(path).size(), 2u);
}

TEST(RePDF, symbolDrawnFiveHundredTimesIsOutlinedOnce)
{
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    const ReGlyph& sharp = ReGlyph::sharp;
    for (int i = 0; i < 500; ++i)
        pdf.fillMesh(sharp.vertices, sharp.vertexCount, sharp.triangles, sharp.triangleCount, 10 + (i % 25) * 7,
                     -10 - (i / 25) * 12, 1, i % 2 ? 1 : -1);
    for (int i = 0; i < 40; ++i)
        pdf.fillEllipse(20 + i * 4, -280, 1.5, 1, 22.5, 64);
    EXPECT_EQ(pdf.meshOutlineCount(), 1);
    EXPECT_EQ(pdf.formCount(), 2);
    std::string path = outputPath("RePDF-sharps.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));
    std::string content = uncompressed(path);
    EXPECT_EQ(countOf(content, "/Subtype /Form"), 2);
    EXPECT_EQ(countOf(content, " Do"), 540);
}

// A page rasterised by pdftoppm, its grey levels looked up at points in
// units from the page's upper left.
struct RenderedPage {
    int width = 0, height = 0;
    double pixelsPerUnit = 0;
    GreyImage image;

    RenderedPage(const std::string& pdf, int dpi)
    {
        if (!rasterisePdfPage(pdf, 1, dpi, &image))
            return;
        width = image.width;
        height = image.height;
        pixelsPerUnit = dpi / 25.4;
    }
    int at(double x, double y) const { return image.at(int(x * pixelsPerUnit), int(-y * pixelsPerUnit)); }
};

TEST(RePDF, holeOfAHalfNoteStaysWhiteAlsoMirrored)
{
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    const ReGlyph& head = ReGlyph::halfNotehead;
    // Ten times the size of a head on a staff, as drawn and mirrored.
    pdf.fillMesh(head.vertices, head.vertexCount, head.triangles, head.triangleCount, 50, -50, 13, 11);
    pdf.fillMesh(head.vertices, head.vertexCount, head.triangles, head.triangleCount, 120, -50, -13, -11);
    pdf.pushScale(0, 0, 0.5);
    pdf.fillMesh(head.vertices, head.vertexCount, head.triangles, head.triangleCount, 100, -240, 13, -11);
    pdf.popTransform();
    // As the composer draws a half note, in a score scaled by 10.
    pdf.pushScale(150, -120, 10);
    ReSystem(&pdf).drawNote(150, -120, MnTicksHalf, false, 0, 0, MnAccidentalNone, 0);
    pdf.popTransform();
    std::string path = outputPath("RePDF-halfnotes.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));
    RenderedPage page(path, 100);
    ASSERT_GT(page.width, 0);
    const double centres[4][2] = {{50, -50}, {120, -50}, {50, -120}, {150, -120}};
    for (const auto& c : centres) {
        EXPECT_GT(page.at(c[0], c[1]), 200) << "hole at " << c[0];
        // The ring around it: somewhere on the line through the centre.
        int darkest = 255;
        for (double dx = -14; dx <= 14; dx += 0.25)
            darkest = std::min(darkest, page.at(c[0] + dx, c[1]));
        EXPECT_LT(darkest, 50) << "ring at " << c[0];
        EXPECT_GT(page.at(c[0] + 20, c[1]), 200) << "outside at " << c[0];
    }
}

// The lines of the uncompressed file that hold the operator alone.
static int operatorLines(const std::string& content, const std::string& op)
{
    int n = 0;
    for (const std::string& line : linesOf(content))
        n += line == op;
    return n;
}

TEST(RePDF, quadsOfAPageAreFilledAsOnePathWhateverWayRoundTheyAreGiven)
{
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    // Twenty staves of five lines, as the staff composer draws them.
    for (int staff = 0; staff < 20; ++staff) {
        for (int line = 0; line < 5; ++line) {
            const double y = -20 - staff * 11 - line * 1.75;
            pdf.fillQuad(20, y, 20, y - 0.15, 190, y - 0.15, 190, y);
        }
    }
    // Two slanted beams that overlap, the second given the other way
    // round: under the nonzero rule the overlap would cancel to a hole if
    // either kept its own winding.
    pdf.fillQuad(20, -260, 80, -250, 80, -255, 20, -265);
    pdf.fillQuad(40, -265, 100, -255, 100, -250, 40, -260);
    std::string path = outputPath("RePDF-quads.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));

    const std::string content = uncompressed(path);
    EXPECT_EQ(countOf(content, " re\n"), 100);
    EXPECT_EQ(operatorLines(content, "f"), 1);

    RenderedPage page(path, 100);
    ASSERT_GT(page.width, 0);
    EXPECT_LT(page.at(60, -257.5), 50) << "the beams' overlap";
    EXPECT_LT(page.at(30, -262), 50) << "the first beam alone";
    EXPECT_LT(page.at(90, -252.5), 50) << "the second beam alone";
    EXPECT_GT(page.at(60, -245), 200) << "above the beams";
}

// Japanese is set in a face the installed packages bring (fonts-ipafont-mincho
// and fonts-ipafont-gothic, in scripts/packages.txt): without one, the tests
// of it say what is missing instead of failing on the characters.
static const char* const noJapaneseFace =
    "no installed TrueType face holds Japanese; install fonts-ipafont-mincho (scripts/packages.txt)";

static bool japaneseFaceInstalled()
{
    ReFontMetrics::Face face;
    return ReFontMetrics::shared().faceFor(0, 0x685C, &face);
}

// What the PDF tools complain of while they read the file: a broken
// character map, for instance.
static std::string complaintsOf(const std::string& path)
{
    return commandOutput("(pdftotext '" + path + "' /dev/null 2>&1)");
}

// The fonts pdffonts lists: each one's name without the subset tag, and
// whether the file embeds it.
struct ListedFont {
    std::string name;
    bool embedded;
};

static std::vector<ListedFont> listedFonts(const std::string& path)
{
    std::vector<ListedFont> fonts;
    const std::vector<std::string> lines = linesOf(commandOutput("pdffonts '" + path + "'"));
    // After the two lines of the header, the columns from the right: the
    // object's number and generation, then uni, sub and emb.
    for (size_t i = 2; i < lines.size(); ++i) {
        std::istringstream columns(lines[i]);
        std::vector<std::string> words;
        for (std::string word; columns >> word;)
            words.push_back(word);
        if (words.size() < 6)
            continue;
        // The library names a bold or italic face's style after a comma.
        std::string name = words[0].substr(0, words[0].find(','));
        const size_t tag = name.find('+');
        if (tag != std::string::npos)
            name = name.substr(tag + 1);
        fonts.push_back({name, words[words.size() - 5] == "yes"});
    }
    return fonts;
}

static bool lists(const std::vector<ListedFont>& fonts, const std::string& name)
{
    return std::any_of(fonts.begin(), fonts.end(), [&](const ListedFont& font) { return font.name == name; });
}

TEST(RePDF, fontNumbersChooseTheFacesTextMeasuresWithAllEmbedded)
{
    struct Row {
        int font;
        const char* face;
    };
    const Row rows[] = {{0, "LiberationSerif"},           {3, "LiberationSerif-BoldItalic"},
                        {6, "LiberationSans-Italic"},     {7, "LiberationSans-BoldItalic"},
                        {11, "LiberationMono-BoldItalic"}, {12, "LiberationSerif"},
                        {-1, "LiberationSerif"}};
    for (const Row& row : rows) {
        RePDF pdf;
        ASSERT_TRUE(pdf.openDocument());
        addA4Page(pdf);
        pdf.drawText(BcString("Presto"), 20, -20, 12, row.font, false);
        const std::string path = outputPath("RePDF-font" + std::to_string(row.font) + ".pdf");
        ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));
        const std::vector<ListedFont> fonts = listedFonts(path);
        ASSERT_EQ(fonts.size(), 1u) << row.font;
        EXPECT_EQ(fonts[0].name, row.face) << row.font;
        EXPECT_TRUE(fonts[0].embedded) << row.font;
    }
}

TEST(RePDF, everyFontOfAnExportedScoreIsEmbeddedOncePerFace)
{
    // A page of every kind of text the composers draw, and a title in
    // Greek, Japanese and Latin: each face once, each embedded, so that
    // every viewer and printer shows the faces the layout measured.
    QuorvaneDocument document;
    MnSheetMusic* sheet = makeShowcaseSheet().release();
    document.addWork(sheet);
    sheet->credit(0)->setText(BcString(u"\u0395\u03C3\u03C0\u03AD\u03C1\u03B1 \u685C Nocturne"));
    sheet->credit(1)->setText(BcString(u"Fr\u00E9d\u00E9ric"));
    ASSERT_TRUE(japaneseFaceInstalled()) << noJapaneseFace;
    const std::string path = outputPath("RePDF-embedded.pdf");
    RePDF pdf;
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    const std::vector<ListedFont> fonts = listedFonts(path);
    ASSERT_GE(fonts.size(), 2u);
    std::vector<std::string> names;
    for (const ListedFont& font : fonts) {
        EXPECT_TRUE(font.embedded) << font.name;
        EXPECT_EQ(std::count(names.begin(), names.end(), font.name), 0) << font.name << " twice";
        names.push_back(font.name);
    }
    EXPECT_TRUE(lists(fonts, "LiberationSerif")) << "the title's face";
    const std::string check = commandOutput("qpdf --check '" + path + "'");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    EXPECT_EQ(complaintsOf(path), "");
}

TEST(RePDF, textIsSetAtTheEmItIsMeasuredAt)
{
    // The em the layout measures a text of size 28 with (about 10.7 mm).
    const double em = 28 * ReFontMetrics::shared().textScale();
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    pdf.drawText(BcString("Adagio"), 20, -20, 28, 0, false);
    std::string path = outputPath("RePDF-size.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));
    std::string content = uncompressed(path);
    size_t operatorAt = content.find(" Tf");
    ASSERT_NE(operatorAt, std::string::npos) << content;
    size_t numberAt = content.rfind(' ', operatorAt - 1);
    EXPECT_NEAR(std::stod(content.substr(numberAt + 1, operatorAt - numberAt - 1)), em, 1e-4);
    // The page's units are millimetres.
    EXPECT_NE(content.find("2.83465 0 0 2.83465 0 0 cm"), std::string::npos);
}

TEST(RePDF, underlineUnderAScaleIsAsLongAsTheText)
{
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    pdf.pushScale(0, 0, 0.5);
    pdf.drawText(BcString("Andante"), 40, -80, 40, 0, true);
    pdf.popTransform();
    std::string path = outputPath("RePDF-underline.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));

    // The word's box from the font's widths, in points.
    double textStart = -1, textEnd = -1;
    for (const std::string& line : linesOf(commandOutput("pdftotext -bbox '" + path + "' -"))) {
        if (line.find(">Andante<") == std::string::npos)
            continue;
        textStart = attribute(line, "xMin") * 25.4 / 72;
        textEnd = attribute(line, "xMax") * 25.4 / 72;
    }
    ASSERT_GT(textEnd, textStart);

    // The underline's run of dark pixels, just below the baseline at y -40.
    RenderedPage page(path, 600);
    ASSERT_GT(page.width, 0);
    double start = 0, end = 0;
    for (double y = -40.2; y > -42 && end == 0; y -= 0.02) {
        if (page.at(21, y) > 100)
            continue;
        for (start = 21; page.at(start - 0.02, y) < 100; start -= 0.02) {
        }
        for (end = 21; page.at(end + 0.02, y) < 100; end += 0.02) {
        }
    }
    EXPECT_NEAR(start, 20, 0.1);
    EXPECT_NEAR(start, textStart, 0.1);
    EXPECT_NEAR(end, textEnd, 0.1);
}

TEST(RePDF, textWindows1252LacksIsSetInEmbeddedFontsAndReadsBack)
{
    struct Row {
        const char* what;
        const char16_t* text;
        int font;
        bool underline;
    };
    const Row rows[] = {
        {"Greek", u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", 0, false},
        {"Cyrillic bold", u"\u041F\u0435\u0441\u043D\u044F", 1, true},
        {"Polish italic", u"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105", 6, false},
        {"Japanese among Latin", u"Op. 3 \u685C\u306E\u6B4C", 0, true},
        {"Windows-1252", u"Preis 5\u20AC f\u00FCr", 4, false},
    };
    ASSERT_TRUE(japaneseFaceInstalled()) << noJapaneseFace;
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    double y = -20;
    for (const Row& row : rows) {
        pdf.drawText(BcString(row.text), 20, y, 12, row.font, row.underline);
        y -= 20;
    }
    std::string path = outputPath("RePDF-unicode.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));
    const std::string text = commandOutput("pdftotext '" + path + "' -");
    for (const Row& row : rows)
        EXPECT_NE(text.find(BcString(row.text).toNarrow(BcString::utf8CodePage)), std::string::npos)
            << row.what << ": " << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    EXPECT_EQ(complaintsOf(path), "");

    // Every face is embedded, the Windows-1252 text's too.
    const std::string fonts = commandOutput("pdffonts '" + path + "'");
    EXPECT_NE(fonts.find("LiberationSans "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSerif "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSerif-Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans-Italic"), std::string::npos) << fonts;
    for (const std::string& line : linesOf(fonts)) {
        if (line.find("CID TrueType") != std::string::npos) {
            EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << "embedded, subset, mapped: " << line;
        }
    }
    std::string check = commandOutput("qpdf --check '" + path + "'");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
}

TEST(RePDF, unicodeTextIsAsWideAsItMeasures)
{
    // The run of Greek set from the font file's widths ends where the
    // measured box ends, as Latin text does: centred and right-aligned
    // texts land where the composers put them.
    const BcString greek(u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1");
    double x, y, width, height;
    ASSERT_TRUE(measureTextExtent(greek, 28, 0, false, &x, &y, &width, &height));
    RePDF pdf;
    ASSERT_TRUE(pdf.openDocument());
    addA4Page(pdf);
    pdf.drawText(greek, 40, -80, 28, 0, false);
    std::string path = outputPath("RePDF-unicode-width.pdf");
    ASSERT_TRUE(pdf.saveDocument(BcString(path.c_str())));
    RenderedPage page(path, 300);
    ASSERT_GT(page.width, 0);
    double left = 1000, right = -1000;
    for (double px = 30; px < 200; px += 0.05) {
        for (double py = -70; py > -90; py -= 0.1) {
            if (page.at(px, py) < 128) {
                left = std::min(left, px);
                right = std::max(right, px);
            }
        }
    }
    EXPECT_NEAR(left, 40 + x, 0.2);
    EXPECT_NEAR(right, 40 + x + width, 0.2);
}

TEST(RePDF, composedTitleLyricAndCreditInFourScriptsReadBack)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = new MnSheetMusic;
    document.addWork(sheet);
    const BcString title(u"\u0395\u03C3\u03C0\u03AD\u03C1\u03B1 \u685C");
    const BcString lyric(u"\u041C\u0438\u0440 \u0434\u043E\u043C");
    const BcString credit(u"S\u0142owa: Pawe\u0142 \u017Bak");
    sheet->credit(0)->setText(title);
    MnCredit* words = sheet->addCredit(0);
    ASSERT_NE(words, nullptr);
    words->setText(credit);
    words->moveTo(GePoint2d(0.0, -40.0));
    MnStaff* staff = sheet->score()->staff(0);
    ASSERT_NE(staff->measure(0)->setNote(0, 0, 0, 5, MnAccidentalNone, MnTicksHalf, false), nullptr);
    ASSERT_NE(staff->measure(0)->setNote(0, MnTicksHalf, 2, 5, MnAccidentalNone, MnTicksHalf, false), nullptr);
    MnLyric* syllables = new MnLyric(staff);
    syllables->setText(lyric);
    syllables->setStart(0);
    staff->editableLyricArray().add(syllables);

    ASSERT_TRUE(japaneseFaceInstalled()) << noJapaneseFace;
    RePDF pdf;
    std::string path = outputPath("RePDF-four-scripts.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    const std::string text = commandOutput("pdftotext '" + path + "' -");
    EXPECT_EQ(complaintsOf(path), "");
    const std::string check = commandOutput("qpdf --check '" + path + "'");
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    const std::vector<std::string> words2 = {"\u0395\u03C3\u03C0\u03AD\u03C1\u03B1", "\u685C",
                                             "\u041C\u0438\u0440", "\u0434\u043E\u043C",
                                             "S\u0142owa:", "Pawe\u0142", "\u017Bak"};
    for (const std::string& word : words2)
        EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
}

TEST(RePDF, failedExportLeavesTheOldFile)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = addSheet(document);
    RePDF pdf;
    EXPECT_FALSE(pdf.exportDocument(BcString("/nonexistent-folder/score.pdf"), &document));

    std::string path = outputPath("RePDF-old.pdf");
    {
        std::ofstream old(path, std::ios::binary);
        old << "the old file";
    }
    // A page the library refuses (over 14400 points wide).
    sheet->setPaperSize(6000, 300);
    EXPECT_FALSE(pdf.exportDocument(BcString(path.c_str()), &document));
    EXPECT_EQ(readFile(path), "the old file");
}

TEST(RePDF, aPdfTheDiskCannotHoldFailsLeavingTheOldFileAndTheNextExportWorks)
{
    QuorvaneDocument document;
    addSheet(document);
    const std::string folder = outputPath("RePDF-full-disk");
    mkdir(folder.c_str(), 0777);
    const std::string path = folder + "/score.pdf";
    {
        std::ofstream old(path, std::ios::binary);
        old << "the old file";
    }
    // A file that cannot grow past a few kilobytes fails its writes as on a
    // full disk, which even root meets; the PDF with its fonts is larger.
    constexpr rlim_t limit = 4096;
    RePDF pdf;
    bool saved = false;
    {
        FileSizeLimit fullDisk(limit);
        ASSERT_TRUE(fullDisk.works());
        saved = pdf.exportDocument(BcString(path.c_str()), &document);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(path), "the old file");
    EXPECT_EQ(commandOutput("ls -A '" + folder + "'"), "score.pdf\n");

    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    EXPECT_EQ(readFile(path).compare(0, 5, "%PDF-"), 0);
    EXPECT_GT(readFile(path).size(), size_t(limit));
    EXPECT_EQ(commandOutput("ls -A '" + folder + "'"), "score.pdf\n");
}

// A sheet with a title of its own and measures added until it fills the
// pages.
static MnSheetMusic* addTitledSheet(QuorvaneDocument& document, const char* title, int pages)
{
    MnSheetMusic* sheet = new MnSheetMusic;
    document.addWork(sheet);
    sheet->credit(0)->setText(BcString(title));
    for (int i = 0; i < 1000; ++i) {
        MnCache scope;
        if (sheet->pageCount() >= pages)
            break;
        sheet->score()->insertMeasure(-1);
    }
    return sheet;
}

TEST(RePDF, composedSheetsOfThreePagesAndOnePageMakeOneFileOfFourPagesInOrder)
{
    QuorvaneDocument document;
    MnSheetMusic* three = addTitledSheet(document, "Alpha", 3);
    MnSheetMusic* one = addTitledSheet(document, "Omega", 1);
    // Sheets lie apart in a document, or their pages would overlap.
    one->moveTo(GePoint2d(0.0, -2000.0));
    {
        MnCache scope;
        ASSERT_EQ(three->pageCount(), 3);
        ASSERT_EQ(one->pageCount(), 1);
    }
    RePDF pdf;
    std::string path = outputPath("RePDF-four-pages.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    EXPECT_EQ(infoValue(path, "Pages"), "4");
    EXPECT_EQ(infoValue(path, "Producer"), "Quorvane");
    EXPECT_EQ(pageSizes(path), std::vector<std::string>(4, "595.276 x 841.89"));
    EXPECT_NE(commandOutput("qpdf --check '" + path + "'; echo status $?").find("status 0"), std::string::npos);
    // Each title on the first page of its sheet, page numbers on the others.
    struct Page {
        int number;
        const char* text;
        bool present;
    };
    const Page pages[] = {{1, "Alpha", true}, {2, "Alpha", false}, {3, "3", true},
                          {4, "Omega", true}, {4, "Alpha", false}};
    for (const Page& page : pages) {
        const std::string n = std::to_string(page.number);
        const std::string text = commandOutput("pdftotext -f " + n + " -l " + n + " '" + path + "' -");
        EXPECT_EQ(text.find(page.text) != std::string::npos, page.present) << "page " << n << ": " << text;
    }
}

TEST(RePDF, holesOfComposedHalfNotesStayWhite)
{
    // Half notes in spaces low and high on the staff, stems up and down,
    // on a composed A4 page at twice the size.
    QuorvaneDocument document;
    MnSheetMusic* sheet = new MnSheetMusic;
    document.addWork(sheet);
    sheet->score()->setScale(2.0);
    MnMeasure* measure = sheet->score()->staff(0)->measure(0);
    std::vector<MnNote*> notes;
    notes.push_back(measure->setNote(0, 0, 3, 4, MnAccidentalNone, MnTicksHalf, false));             // F4
    notes.push_back(measure->setNote(0, MnTicksHalf, 2, 5, MnAccidentalNone, MnTicksHalf, false));  // E5
    ASSERT_TRUE(notes[0] && notes[1]);

    // Where the composer puts the heads, on the page as exported.
    RecordingRenderer recorder;
    GePoint2d origin;
    ASSERT_TRUE(recordFirstPage(document, sheet, recorder, origin));
    std::string path = outputPath("RePDF-composed-halfnotes.pdf");
    RePDF pdf;
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    RenderedPage page(path, 300);
    ASSERT_GT(page.width, 0);
    for (MnNote* note : notes) {
        GePoint2d centre;
        ASSERT_TRUE(markMiddle(recorder, note, &centre));
        const double x = centre.x - origin.x;
        const double y = centre.y - origin.y;
        EXPECT_GT(page.at(x, y), 200) << "hole of the head at " << x << ", " << y;
        int darkest = 255;
        for (double dx = -3; dx <= 3; dx += 0.05)
            darkest = std::min(darkest, page.at(x + dx, y));
        EXPECT_LT(darkest, 60) << "rim of the head at " << x << ", " << y;
    }
}

// The words of one page as pdftotext -bbox finds them, each with its box.
static std::vector<std::string> wordsWithBoxes(const std::string& path, int page)
{
    const std::string n = std::to_string(page);
    std::vector<std::string> words;
    for (const std::string& line : linesOf(commandOutput("pdftotext -bbox -f " + n + " -l " + n + " '" + path + "' -"))) {
        if (line.find("<word ") != std::string::npos)
            words.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return words;
}

TEST(RePDF, eachPageOfOverlappingSheetsHoldsOnlyItsOwnSheet)
{
    OverlappingSheets both;
    const std::string path = outputPath("RePDF-overlapping.pdf");
    RePDF pdf;
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &both.document));
    ASSERT_EQ(infoValue(path, "Pages"), "2");

    // Page n holds word for word, box for box, what the sheet's page holds
    // when no other work lies on the desk.
    for (int alone : {1, 2}) {
        OverlappingSheets one(alone);
        const std::string onePath = outputPath("RePDF-overlapping-alone-" + std::to_string(alone) + ".pdf");
        RePDF single;
        ASSERT_TRUE(single.exportDocument(BcString(onePath.c_str()), &one.document));
        const std::vector<std::string> words = wordsWithBoxes(path, alone);
        EXPECT_EQ(words, wordsWithBoxes(onePath, 1)) << "page " << alone;
        const std::string own = alone == 1 ? "Alpha" : "Omega";
        const std::string other = alone == 1 ? "Omega" : "Alpha";
        const std::string text = commandOutput("pdftotext -f " + std::to_string(alone) + " -l " +
                                               std::to_string(alone) + " '" + path + "' -");
        EXPECT_NE(text.find(own), std::string::npos) << text;
        EXPECT_EQ(text.find(other), std::string::npos) << text;
    }

    // Printing one selected sheet writes its page alone too.
    RePDF selected;
    selected.add(both.omega);
    ASSERT_TRUE(selected.exportDocument(BcString(path.c_str()), &both.document));
    const std::string text = commandOutput("pdftotext '" + path + "' -");
    EXPECT_NE(text.find("Omega"), std::string::npos) << text;
    EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;
}

// The darkest grey of a page within a box around a point, in units.
static int darkestAround(const RenderedPage& page, double x, double y, double halfWidth, double halfHeight)
{
    int darkest = 255;
    for (double dx = -halfWidth; dx <= halfWidth; dx += 0.05) {
        for (double dy = -halfHeight; dy <= halfHeight; dy += 0.05)
            darkest = std::min(darkest, page.at(x + dx, y + dy));
    }
    return darkest;
}

TEST(RePDF, aPianoAndItsCrescendoAreBothOnThePage)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = new MnSheetMusic;
    document.addWork(sheet);
    MnStaff* staff = sheet->score()->staff(0);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(staff->measure(0)->setNote(0, i * MnTicksQuarter, i, 5, MnAccidentalNone, MnTicksQuarter, false),
                  nullptr);
    MnDynamic* piano = staff->addLine<MnDynamic>(0);
    ASSERT_NE(piano, nullptr);
    piano->setLength(3 * MnTicksQuarter);
    MnDynamic* crescendo = piano->setHairpin(MnDynamicCrescendoHairpin);
    ASSERT_NE(crescendo, nullptr);

    RecordingRenderer recorder;
    GePoint2d origin;
    ASSERT_TRUE(recordFirstPage(document, sheet, recorder, origin));
    const std::string path = outputPath("RePDF-piano-crescendo.pdf");
    RePDF pdf;
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    RenderedPage page(path, 300);
    ASSERT_GT(page.width, 0);

    // The letter in the middle of the mark's box; the wedge's two strokes
    // across the middle of its open end.
    GePoint2d letter, end;
    ASSERT_TRUE(markMiddle(recorder, piano, &letter));
    ASSERT_TRUE(markMiddle(recorder, crescendo, &end));
    EXPECT_LT(darkestAround(page, letter.x - origin.x, letter.y - origin.y, 0.6, 0.6), 100) << "the p";
    EXPECT_LT(darkestAround(page, end.x - origin.x, end.y - origin.y, 0.2, 2.0), 100) << "the wedge";
    EXPECT_GT(end.x, letter.x + 2.0) << "the wedge opens right of the letter";
}
