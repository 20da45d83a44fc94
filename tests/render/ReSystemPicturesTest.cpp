/*
 * Renders the first two pages of the showcase sheet and then a page of manuscript paper through a
 * recording renderer. Each recording must hold enough fills, curves and texts (or quads, for the
 * manuscript page) to show the page was really drawn. Its calls are then painted onto a canvas,
 * written out as a PNG and compared with a reference picture of the same name.
 */
#include "render/RePicker.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestCanvas.h"
#include "tests/common/TestOutput.h"
#include "tests/render/PictureCheck.h"
#include "tests/render/ShowcaseSheet.h"

#include <gtest/gtest.h>

#include <string>

// Pictures to look at: the pages of a sheet that holds every kind of symbol,
// and a page of manuscript paper, painted from the recorded calls and
// checked against their references.

static void paintPage(const RecordingRenderer& renderer, const GePoint2d& origin, double width, double height,
                      const std::string& name)
{
    // Six canvas pixels per page unit; the page runs from its origin right by its width and down
    // by its height, since y grows upward.
    TestCanvas canvas(int(width * 6), int(height * 6));
    renderer.paint(canvas, origin.x, origin.y, origin.x + width, origin.y - height);
    ASSERT_TRUE(canvas.writePng(testOutputDir() + "/" + name));
    expectLikeReference(canvas, name);
}

TEST(ReSystemPictures, showcasePagesAndManuscriptPaper)
{
    QuorvaneDocument document;
    std::unique_ptr<MnSheetMusic> owned = makeShowcaseSheet();
    // The document receives a raw pointer, so the unique_ptr releases the sheet before addWork.
    MnSheetMusic* sheet = owned.release();
    document.addWork(sheet);
    ASSERT_GE(sheet->pageCount(), 2);

    const double width = sheet->pageWidth();
    const double height = sheet->pageHeight();
    for (int page = 0; page < 2; ++page) {
        GePoint2d origin;
        ASSERT_TRUE(sheet->pageOrigin(page, origin, false));
        RecordingRenderer renderer;
        renderer.outputKind = 1;
        // The view is centred on the page: half a width right of its origin and half a height
        // below it.
        renderer.render(&document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
        EXPECT_GT(renderer.countOf("fillMesh"), 50) << "page " << page;
        EXPECT_GT(renderer.countOf("strokeCurve"), 0) << "page " << page;
        EXPECT_GT(renderer.countOf("drawText"), 10) << "page " << page;
        paintPage(renderer, origin, width, height, "showcase-page" + std::to_string(page + 1) + ".png");
    }

    GePoint2d origin;
    ASSERT_TRUE(sheet->pageOrigin(0, origin, false));
    RecordingRenderer renderer;
    renderer.outputKind = 1;
    renderer.renderSheetPage(sheet, 3, 2, origin.x + width / 2, origin.y - height / 2, width, width, height);
    EXPECT_GT(renderer.countOf("fillQuad"), 50);
    paintPage(renderer, origin, width, height, "manuscript-page.png");
}
