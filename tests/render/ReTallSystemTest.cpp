#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "foundation/GePoint3d.h"
#include "foundation/GeVector3d.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnCache.h"
#include "model/MnCredit.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnTempo.h"
#include "render/Re3dPrint.h"
#include "render/ReBitmap.h"
#include "render/RePDF.h"
#include "tests/common/CommandOutput.h"
#include "tests/common/EdFakeContext.h"
#include "tests/common/TestOutput.h"
#include "tests/render/PdfRaster.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A system of thirty staves is taller than an A4 page. Imported, the score
// is drawn smaller so that every staff stands on the first page, under its
// starting tempo; at full size it keeps its place, never above the top
// margin, and runs off the bottom, so the top of the page keeps its title
// and first staves in every output.

class ReTallSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        context.activate(&document);
        IeMusicXmlImporter importer;
        const std::string fixture = std::string(QRV_TEST_DATA_DIR) + "/musicxml/thirty-staves.musicxml";
        ASSERT_TRUE(importer.importFile(BcString(fixture.c_str())));
        sheet = static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
        ASSERT_TRUE(sheet->isKindOf(MnSheetMusic::staticClass()));
        ASSERT_EQ(sheet->score()->staffCount(), 30);
        MnCache scope;
        ASSERT_GT(sheet->score()->height(), usableHeight()) << "taller than the page at full size";
    }

    double usableHeight() const { return sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin(); }

    // Millimetres from the page's top edge to the bottom of the last staff.
    double lastStaffBottom() const
    {
        MnCache scope;
        const MnScore* score = sheet->score();
        return sheet->topMargin() - score->position().y + score->height() * score->scale();
    }

    EdFakeContext context;
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
};

TEST_F(ReTallSystem, importedItIsDrawnSmallerToStandWhollyOnTheFirstPage)
{
    MnScore* score = sheet->score();
    MnCache scope;
    // Whole hundredths, the largest that fits.
    const double scale = score->scale();
    EXPECT_LT(scale, 0.5);
    EXPECT_DOUBLE_EQ(scale, std::round(scale * 100) / 100);
    EXPECT_LE(lastStaffBottom(), sheet->pageHeight() - sheet->bottomMargin());
    EXPECT_GT(score->height() * (scale + 0.01) - score->position().y, usableHeight());
    // The starting tempo stands above the first staff, inside the top margin.
    const GeBox2d tempo = score->tempo(0)->extents();
    EXPECT_GT(std::fmin(tempo.a.y, tempo.b.y), 0.0) << "above the first staff's top line";
    EXPECT_LE(score->position().y + scale * std::fmax(tempo.a.y, tempo.b.y), 1e-9) << "below the top margin";
    EXPECT_EQ(sheet->pageCount(), 1);
}

TEST_F(ReTallSystem, atFullSizeItKeepsThePlaceItIsMovedToBelowTheTopMargin)
{
    MnScore* score = sheet->score();
    score->setScale(1.0);
    const struct {
        double to, kept;
    } moves[] = {{-500.0, -500.0}, {-20.0, -20.0}, {40.0, 0.0}};
    for (const auto& move : moves) {
        score->moveTo(GePoint2d(score->position().x, move.to));
        EXPECT_DOUBLE_EQ(score->position().y, move.kept) << move.to;
    }
    // One system to a page.
    MnCache scope;
    for (int page = 0; page < sheet->pageCount(); ++page)
        EXPECT_EQ(sheet->systemsOnPage(page), 1) << page;
}

// The boxes of the staff labels on the first page of a PDF ("Staff" and
// its number), in points from the top edge, by staff number (1 to 30; -1
// for a label not on the page), and the top and bottom of the tempo mark's
// "96".
struct PageLabels {
    std::vector<double> tops = std::vector<double>(31, -1.0);
    std::vector<double> bottoms = std::vector<double>(31, -1.0);
    double tempoTop = -1.0;
    double tempoBottom = -1.0;
};

static PageLabels labelsOnFirstPage(const std::string& path)
{
    PageLabels labels;
    std::istringstream boxes(commandOutput("pdftotext -f 1 -l 1 -bbox '" + path + "' -"));
    std::string previous;
    for (std::string line; std::getline(boxes, line);) {
        if (line.find("<word") == std::string::npos)
            continue;
        if (previous.find(">Staff<") != std::string::npos) {
            const size_t close = line.find("</word>");
            const size_t open = line.rfind('>', close);
            const int number = std::atoi(line.substr(open + 1, close - open - 1).c_str());
            if (number >= 1 && number <= 30) {
                labels.tops[size_t(number)] = attribute(previous, "yMin");
                labels.bottoms[size_t(number)] = attribute(previous, "yMax");
            }
        }
        if (line.find(">96<") != std::string::npos) {
            labels.tempoTop = attribute(line, "yMin");
            labels.tempoBottom = attribute(line, "yMax");
        }
        previous = line;
    }
    return labels;
}

TEST_F(ReTallSystem, pdfShowsEveryStaffsLabelOnThePageUnderTheTempo)
{
    RePDF pdf;
    const std::string path = outputPath("ReTallSystem.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    const PageLabels labels = labelsOnFirstPage(path);
    const double pageHeight = sheet->pageHeight() * 72 / 25.4;
    for (int number = 1; number <= 30; ++number) {
        EXPECT_GT(labels.tops[size_t(number)], 0.0) << "the label \"Staff " << number << "\" is missing or above the page";
        EXPECT_LT(labels.bottoms[size_t(number)], pageHeight) << "Staff " << number;
        if (number > 1) {
            EXPECT_GT(labels.tops[size_t(number)], labels.tops[size_t(number - 1)]) << "Staff " << number;
        }
    }
    // Points from the top edge; the top margin is 16 mm.
    EXPECT_GT(labels.tops[1], 16 * 72 / 25.4) << "the first label below the top margin";
    EXPECT_GT(labels.tempoBottom, 0.0) << "the starting tempo is shown";
    EXPECT_LT(labels.tempoBottom, labels.tops[1]) << "the tempo above the first staff";
}

TEST_F(ReTallSystem, atFullSizeThePdfShowsTheFirstStavesFromWhereTheScoreStandsDown)
{
    // The staves that fit stand on the page in order from where the score
    // stands, under its tempo; only the later ones run past the bottom edge.
    sheet->score()->setScale(1.0);
    RePDF pdf;
    const std::string path = outputPath("ReTallSystem-full-size.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    const PageLabels labels = labelsOnFirstPage(path);
    const double pageHeight = sheet->pageHeight() * 72 / 25.4;
    // Millimetres from the top edge to the first staff's top line.
    const double firstStaff = sheet->topMargin() - sheet->score()->position().y;
    EXPECT_GT(labels.tops[1], 16 * 72 / 25.4) << "the first label below the top margin";
    EXPECT_GT(labels.tops[1], labels.tempoBottom) << "and the tempo";
    EXPECT_LT(labels.tops[1], (firstStaff + 8) * 72 / 25.4) << "beside the first staff";
    int onPage = 0;
    for (int number = 1; number <= 30; ++number) {
        if (labels.tops[size_t(number)] < 0.0 || labels.bottoms[size_t(number)] > pageHeight)
            break;
        if (number > 1) {
            EXPECT_GT(labels.tops[size_t(number)], labels.tops[size_t(number - 1)]) << "Staff " << number;
        }
        ++onPage;
    }
    EXPECT_GE(onPage, 12) << "the staves from the first down to the bottom edge";
}

TEST_F(ReTallSystem, pngShowsTheFirstAndTheLastStaffOnThePage)
{
    ReBitmap bitmap;
    const std::string path = outputPath("ReTallSystem.png");
    const int pixelsPerUnit = 4;
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, false, pixelsPerUnit));
    // One system, one page: the file is the path itself.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
    const int width = int(image.width);
    const int height = int(image.height);
    auto inkInRows = [&](double fromUnit, double toUnit) {
        int dark = 0;
        for (int row = std::max(0, int(fromUnit * pixelsPerUnit)); row < std::min(height, int(toUnit * pixelsPerUnit));
             ++row) {
            for (int column = 0; column < width; ++column)
                dark += grey[size_t(row) * size_t(width) + size_t(column)] < 128;
        }
        return dark;
    };
    // Nothing reaches the top edge (the system's barline would, were its
    // first staves pushed above the page), and the first staff with its
    // label, clef and tempo mark stands below the top margin's edge.
    const double margin = sheet->topMargin();
    const double firstBottom = margin - sheet->score()->position().y + 8 * sheet->score()->scale();
    EXPECT_EQ(inkInRows(0, margin / 4), 0);
    EXPECT_GT(inkInRows(margin / 4, firstBottom + 0.5), 100);
    // The last staff, its label and clef end above the bottom margin, and
    // below them is blank paper.
    const double bottom = lastStaffBottom();
    EXPECT_GT(inkInRows(bottom - 4, bottom + 0.5), 100);
    EXPECT_EQ(inkInRows(bottom + 3, sheet->pageHeight()), 0);
}

// The top and bottom of the first word on the first page that reads text,
// in points from the top edge; false when there is none.
static bool wordOnFirstPage(const std::string& path, const std::string& text, double& top, double& bottom)
{
    std::istringstream boxes(commandOutput("pdftotext -f 1 -l 1 -bbox '" + path + "' -"));
    for (std::string line; std::getline(boxes, line);) {
        if (line.find("<word") == std::string::npos || line.find(">" + text + "<") == std::string::npos)
            continue;
        top = attribute(line, "yMin");
        bottom = attribute(line, "yMax");
        return true;
    }
    return false;
}

TEST(ReTallSystemNewSheet, twentyTwoStavesOnA4StandUnderTheDefaultCredits)
{
    EdFakeContext context;
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnNewDocument());
    context.activate(&document);
    auto* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    MnScore* score = sheet->score();
    while (score->staffCount() < 22)
        score->insertStaff(-1);
    // Naming a part lays the score out again where it stands.
    for (int i = 0; i < score->staffCount(); ++i)
        score->part(i)->setName(BcString(("Staff " + std::to_string(i + 1)).c_str()));
    {
        MnCache scope;
        ASSERT_GT(score->height(), sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin())
            << "taller than the page";
    }
    EXPECT_DOUBLE_EQ(score->position().y, -80.0) << "where a new sheet places it";

    RePDF pdf;
    const std::string path = outputPath("ReTallSystem-new-sheet.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    const PageLabels labels = labelsOnFirstPage(path);
    ASSERT_GT(labels.tops[1], 0.0) << "the first staff's label is on the page";
    ASSERT_GT(labels.tempoBottom, 0.0) << "the starting tempo is on the page";
    const BcStringResources& strings = BcStringResources::current();
    for (unsigned credit : {BcStringResources::untitled, BcStringResources::unknown}) {
        const std::string text = strings.loadString(credit).toNarrow(BcString::utf8CodePage);
        SCOPED_TRACE(text);
        double top = 0.0, bottom = 0.0;
        ASSERT_TRUE(wordOnFirstPage(path, text, top, bottom));
        EXPECT_LT(bottom, labels.tempoTop) << "above the tempo mark";
        EXPECT_LT(bottom, labels.tops[1]) << "above the first staff";
    }
}

// A score of the given number of one-staff parts, with the credits given.
static std::string partsWithCredits(int parts, const std::string& credits)
{
    std::string list, music;
    for (int p = 1; p <= parts; ++p) {
        const std::string id = "P" + std::to_string(p);
        list += "<score-part id=\"" + id + "\"><part-name>Part " + std::to_string(p) + "</part-name></score-part>";
        music += "<part id=\"" + id + "\"><measure number=\"1\"><attributes><divisions>1</divisions>"
                 "<clef><sign>G</sign><line>2</line></clef></attributes><note><pitch><step>C</step>"
                 "<octave>5</octave></pitch><duration>4</duration><type>whole</type></note></measure></part>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">" + credits + "<part-list>" +
           list + "</part-list>" + music + "</score-partwise>";
}

TEST(ReTallSystemImport, theSystemStartsUnderTheTitleCreditsAndFitsAboveTheBottomMargin)
{
    // In tenths of 6.35 / 40 mm from the page's bottom: 1683 is the top edge
    // of A4; the title stands at the top, the rights at the bottom.
    const std::string title = "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"1560\" "
                              "font-size=\"24\" justify=\"center\" valign=\"top\">Symphony</credit-words></credit>";
    const std::string rights = "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"40\" font-size=\"8\" "
                               "justify=\"center\" valign=\"bottom\">Rights reserved</credit-words></credit>";
    const std::string scaling =
        "<defaults><scaling><millimeters>6.35</millimeters><tenths>40</tenths></scaling></defaults>";
    struct Row {
        const char* what;
        int parts;
        std::string header;
        bool fitted;
    };
    const Row rows[] = {
        {"ten staves fit as they are", 10, scaling + title + rights, false},
        {"thirty without credits", 30, scaling, true},
        {"thirty under a title, with a footer", 30, scaling + title + rights, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EdFakeContext context;
        QuorvaneDocument document;
        ASSERT_TRUE(document.OnNewDocument());
        context.activate(&document);
        const std::string path = testOutputDir() + "/ReTallSystemImport.musicxml";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << partsWithCredits(row.parts, row.header);
        }
        IeMusicXmlImporter importer;
        ASSERT_TRUE(importer.importFile(BcString(path.c_str())));
        MnSheetMusic* sheet = static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
        ASSERT_TRUE(sheet->isKindOf(MnSheetMusic::staticClass()));
        MnScore* score = sheet->score();
        MnCache scope;
        const double usable = sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin();
        // Ten staves where a new sheet places them would end on the bottom
        // margin, through the footer: at their size, they start under the
        // title instead.
        if (row.fitted) {
            EXPECT_LT(score->scale(), 0.5);
        } else {
            EXPECT_EQ(score->scale(), 1.0);
        }
        EXPECT_LE(score->height() * score->scale() - score->position().y, usable + 1e-9);
        const double lastStaffBottom = score->position().y - score->height() * score->scale();
        for (int i = 0; i < sheet->creditCount(); ++i) {
            const GeBox2d box = sheet->credit(i)->extents();
            const double top = std::fmax(box.a.y, box.b.y) + sheet->topMargin();
            if (top < -usable / 2) {
                EXPECT_GE(lastStaffBottom, top) << "above the footer";
            }
        }
        // The tempo mark's top, in the printable area, under every credit of
        // the page's upper half.
        const GeBox2d tempo = score->tempo(0)->extents();
        const double tempoTop = score->position().y + score->scale() * std::fmax(tempo.a.y, tempo.b.y);
        double creditsBottom = 0.0;
        for (int i = 0; i < sheet->creditCount(); ++i) {
            const GeBox2d box = sheet->credit(i)->extents();
            const double bottom = std::fmin(box.a.y, box.b.y) + sheet->topMargin();
            if (bottom > -usable / 2)
                creditsBottom = std::fmin(creditsBottom, bottom);
        }
        EXPECT_LE(tempoTop, creditsBottom + 1e-9);
        EXPECT_GT(tempoTop, creditsBottom - 4.0) << "right under them";
        if (row.header.find("Symphony") != std::string::npos) {
            EXPECT_LT(creditsBottom, -5.0) << "the title counts";
        }
    }
}

TEST_F(ReTallSystem, theThreeDPrintHoldsEveryStaffInsideThePage)
{
    Re3dPrint print;
    BcArray<GePoint3d> points;
    BcArray<GeVector3d> normals;
    ASSERT_TRUE(print.buildPageMesh(&document, &points, &normals));
    ASSERT_GT(points.count(), 0);
    // The music stands on a plate as large as the page, the lowest of the
    // heights above 0.
    double plate = 1e9;
    for (int i = 0; i < points.count(); ++i) {
        if (points[i].z > 0)
            plate = std::min(plate, points[i].z);
    }
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < points.count(); ++i) {
        if (points[i].z <= plate)
            continue;
        lowest = std::min(lowest, points[i].y);
        highest = std::max(highest, points[i].y);
    }
    // Units up from the lower left of the page inset by 2 on every side:
    // the music reaches down to the last staff and stays on the page.
    const double insetTop = sheet->pageHeight() - 4;
    const double lastStaff = sheet->pageHeight() - 2 - lastStaffBottom();
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(lowest, lastStaff + 0.1) << "the last staff's lines are there";
    EXPECT_LE(highest, insetTop);
    EXPECT_GT(highest, insetTop - sheet->topMargin() - 10) << "the first staff and the tempo are there";
}
