#include "editing/QuorvaneDocument.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnCache.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "render/ReBitmap.h"
#include "render/RePDF.h"
#include "tests/common/EdFakeContext.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// A system of thirty staves is taller than an A4 page: it starts at the top
// margin and runs off the bottom, so the top of the page, where the title
// side of the music is, keeps its staves in every output.

static std::string outputPath(const std::string& name)
{
    return std::string(QRV_TEST_OUTPUT_DIR) + "/" + name;
}

static std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

static double attribute(const std::string& line, const std::string& name)
{
    size_t at = line.find(name + "=\"");
    return at == std::string::npos ? -1.0 : std::stod(line.substr(at + name.size() + 2));
}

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
        ASSERT_GT(sheet->score()->height() * sheet->score()->scale(),
                  sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin());
    }

    EdFakeContext context;
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
};

TEST_F(ReTallSystem, startsAtTheTopMarginWhereverItIsMoved)
{
    MnScore* score = sheet->score();
    EXPECT_DOUBLE_EQ(score->position().y, 0.0);
    for (double y : {-500.0, -20.0, 40.0}) {
        score->moveTo(GePoint2d(score->position().x, y));
        EXPECT_DOUBLE_EQ(score->position().y, 0.0) << y;
    }
    // One system to a page.
    MnCache scope;
    for (int page = 0; page < sheet->pageCount(); ++page)
        EXPECT_EQ(sheet->systemsOnPage(page), 1) << page;
}

TEST_F(ReTallSystem, pdfShowsTheFirstStaffsLabelBelowTheTopEdge)
{
    RePDF pdf;
    const std::string path = outputPath("ReTallSystem.pdf");
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    // The labels of page 1, top to bottom: "Staff" and its number.
    std::vector<double> tops;
    std::istringstream boxes(run("pdftotext -f 1 -l 1 -bbox '" + path + "' -"));
    std::string previous;
    double firstTop = -1;
    for (std::string line; std::getline(boxes, line);) {
        if (line.find("<word") == std::string::npos)
            continue;
        if (previous.find(">Staff<") != std::string::npos && line.find(">1<") != std::string::npos)
            firstTop = attribute(previous, "yMin");
        if (line.find(">Staff<") != std::string::npos)
            tops.push_back(attribute(line, "yMin"));
        previous = line;
    }
    ASSERT_FALSE(tops.empty());
    // Points from the top edge; the top margin is 16 mm.
    EXPECT_GT(firstTop, 16 * 72 / 25.4 - 10) << "the label \"Staff 1\" is missing or above the page";
    for (double top : tops)
        EXPECT_GE(top, firstTop);
}

TEST_F(ReTallSystem, pngShowsTheFirstStaffBelowTheTopEdge)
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
    auto inkInRows = [&](double fromUnit, double toUnit) {
        int dark = 0;
        for (int row = int(fromUnit * pixelsPerUnit); row < int(toUnit * pixelsPerUnit); ++row) {
            for (int column = 0; column < width; ++column)
                dark += grey[size_t(row) * size_t(width) + size_t(column)] < 128;
        }
        return dark;
    };
    // Nothing reaches the top edge (the system's barline would, were its
    // first staves pushed above the page), and the first staff with its
    // label, clef and tempo mark stands below the top margin's edge.
    const double margin = sheet->topMargin();
    EXPECT_EQ(inkInRows(0, margin / 4), 0);
    EXPECT_GT(inkInRows(margin / 4, margin + 10), 100);
}
