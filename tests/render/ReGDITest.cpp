/*
 * Checks that ReGDI turns a view's drawing calls into page-device calls in logical units, 100 to
 * the millimetre when the view is 210 wide. RecordingPageDevice keeps the window origin, the
 * triangles and the texts that reach it. PrintFrame gives each test a one-sheet document bound to
 * such a device, and begin must succeed before anything is drawn. The last test renders a showcase
 * page twice, through ReGDI onto RasterPageDevice and through the PDF export and its rasteriser.
 * It then compares their ink over the whole page and around each curve, arc and text that a
 * RecordingRenderer reports.
 */
#include "render/ReGDI.h"

#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "foundation/GeSpline2d.h"
#include "model/MnCache.h"
#include "model/MnSheetMusic.h"
#include "render/ReExportSheets.h"
#include "render/ReFontMetrics.h"
#include "render/RePDF.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestOutput.h"
#include "tests/render/PdfRaster.h"
#include "tests/render/ShowcaseSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <map>
#include <string>
#include <vector>

// Records what reaches the page.
class RecordingPageDevice : public RePageDevice
{
public:
    // One triangle as the device received it, with its corners in the order of its index triple.
    struct Triangle {
        Point a, b, c;
    };
    // The arguments of one drawText call, kept as given.
    struct Text {
        BcString text;
        int x, baseline, emHeight, font;
    };

    void setWindowOrigin(int x, int y) override
    {
        originX = x;
        originY = y;
    }
    // Each call adds one to fills however many triangles it carries, so tests can count shapes.
    // The indices come in triples, one per triangle, and the point count is not used here.
    void fillTriangles(const Point* points, int, const int* indices, int count) override
    {
        ++fills;
        for (int t = 0; t < count; ++t)
            triangles.push_back({points[indices[3 * t]], points[indices[3 * t + 1]], points[indices[3 * t + 2]]});
    }
    void drawText(const BcString& text, int x, int baseline, int emHeight, int font) override
    {
        texts.push_back({text, x, baseline, emHeight, font});
    }

    // The last window origin set. Points and texts are stored without it, so tests compare plain
    // logical coordinates.
    int originX = 0, originY = 0;
    int fills = 0;
    std::vector<Triangle> triangles;
    std::vector<Text> texts;
};

// Lets the tests compare recorded corners with expected ones field by field.
static bool operator==(const RePageDevice::Point& a, const RePageDevice::Point& b)
{
    return a.x == b.x && a.y == b.y;
}

// A print frame of view width w about (cx, cy) on a document with one sheet.
struct PrintFrame {
    QuorvaneDocument document;
    // Handed to the document in the constructor; tests reach the sheet through this pointer to
    // change the page.
    MnSheetMusic* sheet = new MnSheetMusic;
    RecordingPageDevice device;
    ReGDI gdi;
    PrintFrame()
    {
        document.addWork(sheet);
        gdi.setDevice(&device);
    }
    // Sets a 1000 by 1000 pixel view of the given width about (cx, cy), then begins on the
    // document; the result is whether begin succeeded.
    bool begin(double cx, double cy, double width)
    {
        gdi.setView(cx, cy, width, 1000, 1000);
        return gdi.begin(&document, cx, cy, 1000, 1000);
    }
};

TEST(ReGDI, viewWidthGivesTheScaleAndTheSheetTheHeight)
{
    struct Row {
        const char* name;
        double width;
        bool landscape;
        double scale, height;
        int originX, originY;
    };
    // The scale is 100 × 210 / width: 100 at 210 and 50 at 420. The height comes from the sheet
    // (297 portrait, 210 landscape), not from the square view. The origin is the view's top left
    // in logical units. At half size the left edge is 105 − 210 = −105 mm, × 50 = −5250. In
    // landscape the top is −148.5 + 105 = −43.5 mm, × 100 = −4350.
    const Row rows[] = {
        {"natural size", 210, false, 100, 297, 0, 0},
        {"half size", 420, false, 50, 297, -5250, 0},
        {"landscape A4", 210, true, 100, 210, 0, -4350},
    };
    for (const Row& row : rows) {
        PrintFrame frame;
        frame.sheet->setLandscape(row.landscape);
        ASSERT_TRUE(frame.begin(105, -148.5, row.width)) << row.name;
        EXPECT_DOUBLE_EQ(frame.gdi.scale, row.scale) << row.name;
        EXPECT_DOUBLE_EQ(frame.gdi.viewHeight, row.height) << row.name;
        EXPECT_EQ(frame.device.originX, row.originX) << row.name;
        EXPECT_EQ(frame.device.originY, row.originY) << row.name;
    }
}

TEST(ReGDI, beginNeedsADocumentAndADevice)
{
    PrintFrame frame;
    frame.gdi.setView(0, 0, 210, 100, 100);
    EXPECT_FALSE(frame.gdi.begin(nullptr, 0, 0, 100, 100));
    // renderSheetPage is expected to fail too while begin has not succeeded.
    EXPECT_FALSE(frame.gdi.renderSheetPage(frame.sheet, 0, 0, 105, -148, 210, 210, 297));
    ReGDI withoutDevice;
    withoutDevice.setView(0, 0, 210, 100, 100);
    EXPECT_FALSE(withoutDevice.begin(&frame.document, 0, 0, 100, 100));
    // A document without sheet keeps the view's own height.
    QuorvaneDocument empty;
    ReGDI gdi;
    RecordingPageDevice device;
    gdi.setDevice(&device);
    gdi.setView(0, 0, 210, 100, 50);
    EXPECT_TRUE(gdi.begin(&empty, 0, 0, 100, 50));
    // 105 is the view width 210 times the pixel aspect 50 / 100.
    EXPECT_DOUBLE_EQ(gdi.viewHeight, 105);
}

TEST(ReGDI, shapesBecomeBlackTrianglesInLogicalUnits)
{
    PrintFrame frame;
    ASSERT_TRUE(frame.begin(105, -148.5, 210));
    // The colour gives the device no call of its own; only the shape's triangles reach it.
    frame.gdi.setColor(255, 0, 0, 255);
    frame.gdi.fillQuad(1, -1, 1, -2, 3, -2, 3, -1);
    ASSERT_EQ(frame.device.triangles.size(), 2u);
    // At scale 100 with the origin at 0, each unit becomes 100 logical units with y keeping its
    // sign, so (1, −1) becomes (100, −100).
    const RePageDevice::Point p1{100, -100}, p2{100, -200}, p3{300, -200}, p4{300, -100};
    // The quad splits along the diagonal from its fourth corner to its second: (1, 4, 2) and then
    // (4, 3, 2).
    EXPECT_TRUE(frame.device.triangles[0].a == p1 && frame.device.triangles[0].b == p4
                && frame.device.triangles[0].c == p2);
    EXPECT_TRUE(frame.device.triangles[1].a == p4 && frame.device.triangles[1].b == p3
                && frame.device.triangles[1].c == p2);

    frame.device.triangles.clear();
    // Sixteen points round the ellipse make a fan of 16 − 2 = 14 triangles. The centre (10, −10)
    // is (1000, −1000), and its top point one unit up is (1000, −900).
    frame.gdi.fillEllipse(10, -10, 2, 1, 0, 16);
    ASSERT_EQ(frame.device.triangles.size(), 14u);
    EXPECT_TRUE(frame.device.triangles[0].c == (RePageDevice::Point{1000, -900})) << "the fan starts at the top";

    frame.device.triangles.clear();
    static const double vertices[] = {0, 0, 1, 0, 1, 1, 0, 1};
    static const int indices[] = {0, 1, 2, 0, 2, 3};
    // The mesh is placed at (5, −5) with scales −2 and 2. Vertex (1, 0) lands at 5 + 1 × −2 = 3
    // and −5 + 0 × 2 = −5, which is (300, −500).
    frame.gdi.fillMesh(vertices, 4, indices, 2, 5, -5, -2, 2);
    ASSERT_EQ(frame.device.triangles.size(), 2u);
    EXPECT_TRUE(frame.device.triangles[0].b == (RePageDevice::Point{300, -500})) << "mirrored by the scale";
    EXPECT_EQ(frame.device.fills, 3) << "one fill per shape";

    // Scaled parts print as they are drawn on screen.
    frame.device.triangles.clear();
    // Halving about the origin turns the corner (2, −2) into (1, −1), so the first corner must
    // arrive as p1 again.
    frame.gdi.pushScale(0, 0, 0.5);
    frame.gdi.fillQuad(2, -2, 2, -4, 6, -4, 6, -2);
    frame.gdi.popTransform();
    EXPECT_TRUE(frame.device.triangles[0].a == p1);
}

TEST(ReGDI, textStandsOnItsBaselineInItsFontAtThePDFsSize)
{
    PrintFrame frame;
    ASSERT_TRUE(frame.begin(105, -148.5, 420));  // scale 50
    frame.gdi.drawText(BcString("Allegro"), 10, -20, 5.6, 7, false);
    ASSERT_EQ(frame.device.texts.size(), 1u);
    const RecordingPageDevice::Text& first = frame.device.texts[0];
    EXPECT_EQ(first.text, BcString("Allegro"));
    // Text arrives in logical units without the origin, even though the window origin here is
    // (−5250, 0): x is 10 × 50 = 500 and the baseline is −20 × 50 = −1000.
    EXPECT_EQ(first.x, 500);
    EXPECT_EQ(first.baseline, -1000);
    // The em the text measures with, at 50 logical units a unit.
    EXPECT_EQ(first.emHeight, int(5.6 * ReFontMetrics::shared().textScale() * 50));
    EXPECT_EQ(first.font, 7);
    EXPECT_EQ(frame.device.fills, 0) << "no underline";
    // The underline is a quad under the text's advance, as in the PDF.
    frame.gdi.drawText(BcString("Coda"), 10, -30, 28, 0, true);
    ASSERT_EQ(frame.device.texts.size(), 2u);
    ASSERT_EQ(frame.device.triangles.size(), 2u);
    // The extremes start beyond any coordinate on the page, so the first corner sets each of them.
    int left = 1 << 30, right = -(1 << 30), top = -(1 << 30);
    for (const auto& t : frame.device.triangles) {
        for (const RePageDevice::Point& p : {t.a, t.b, t.c}) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::max(top, p.y);
        }
    }
    EXPECT_EQ(left, 500);
    EXPECT_GT(right, 500 + 50 * 10);  // "Coda" at a 10 mm em is wider than 10 mm
    // The baseline −30 lies at −1500 logical units, so the underline's highest corner must lie
    // lower.
    EXPECT_LT(top, -1500) << "below the baseline";
}

TEST(ReGDI, curvesAndArcsAreFilledBands)
{
    PrintFrame frame;
    ASSERT_TRUE(frame.begin(105, -148.5, 210));
    GeSpline2d curve(GePoint2d(10, -10), GePoint2d(20, -5), GePoint2d(30, -5), GePoint2d(40, -10));
    // The whole curve arrives as a single fill.
    frame.gdi.strokeCurve(&curve, 0.2, 1.0);
    EXPECT_EQ(frame.device.fills, 1);
    // 16 segments at this zoom, two triangles each.
    EXPECT_EQ(frame.device.triangles.size(), 32u);
    frame.device.triangles.clear();
    frame.gdi.strokeArc(10, -50, 40, -50, 0.4, 0.2, 1.0);
    EXPECT_EQ(frame.device.fills, 2);
    // 31 segments of two triangles each, all in the second fill.
    EXPECT_EQ(frame.device.triangles.size(), 2u * 31u);
    // The crescent bulges: its points reach well above the ends' line.
    int highest = -(1 << 30);
    for (const auto& t : frame.device.triangles)
        highest = std::max({highest, t.a.y, t.b.y, t.c.y});
    // −5000 is the ends' line at y −50; 300 units are 3 mm at this scale.
    EXPECT_GT(highest, -5000 + 300);
}

TEST(ReGDI, coloursRectanglesGuidesAndClipLeaveNoTrace)
{
    PrintFrame frame;
    ASSERT_TRUE(frame.begin(105, -148.5, 210));
    // None of the half-transparent colour, the dashed rectangle or the clip may reach the device
    // as a fill or a text.
    frame.gdi.setColor(10, 20, 30, 128);
    frame.gdi.drawDashedRect(0, 0, 10, -10);
    frame.gdi.setClip(true, 50);
    frame.gdi.fillQuad(1, -1, 1, -2, 3, -2, 3, -1);
    EXPECT_EQ(frame.device.fills, 1) << "only the quad, unclipped";
    EXPECT_TRUE(frame.device.texts.empty());
}

// Paints what reaches the page into a grey image of ten pixels per
// millimetre (ten logical units each): triangles by their pixel centres,
// text through FreeType from the font files the metrics read, on its
// baseline.
class RasterPageDevice : public RePageDevice
{
public:
    // Ten pixels per unit of width and height; every pixel starts white (255).
    RasterPageDevice(int widthUnits, int heightUnits)
        : width(widthUnits * 10), height(heightUnits * 10), grey(size_t(width) * size_t(height), 255)
    {
        FT_Init_FreeType(&library);
    }
    ~RasterPageDevice() override
    {
        // Faces that failed to load stay in the map as null entries.
        for (auto& face : faces)
            FT_Done_Face(face.second);
        FT_Done_FreeType(library);
    }
    void setWindowOrigin(int x, int y) override
    {
        originX = x;
        originY = y;
    }
    // Fills every pixel whose centre lies inside a triangle or on its edge, whatever the
    // triangle's winding.
    void fillTriangles(const Point* points, int pointCount, const int* indices, int count) override
    {
        for (int t = 0; t < count; ++t) {
            double px[3], py[3];
            for (int k = 0; k < 3; ++k) {
                const int index = indices[3 * t + k];
                ASSERT_TRUE(index >= 0 && index < pointCount);
                // Logical units become pixels at ten to a pixel, measured from the window origin.
                // y is flipped because logical y grows upward while rows grow downward.
                px[k] = (points[index].x - originX) / 10.0;
                py[k] = (originY - points[index].y) / 10.0;
            }
            // The bounding box is widened to whole pixels and clamped to the image, so shapes
            // partly off the page are cut off.
            const int left = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]}))));
            const int right = std::min(width - 1, int(std::ceil(std::max({px[0], px[1], px[2]}))));
            const int top = std::max(0, int(std::floor(std::min({py[0], py[1], py[2]}))));
            const int bottom = std::min(height - 1, int(std::ceil(std::max({py[0], py[1], py[2]}))));
            for (int row = top; row <= bottom; ++row) {
                for (int column = left; column <= right; ++column) {
                    const double x = column + 0.5, y = row + 0.5;
                    double sides[3];
                    for (int k = 0; k < 3; ++k) {
                        const int n = (k + 1) % 3;
                        // Cross product of each edge with the vector to the pixel centre. All
                        // three share a sign exactly when the centre is inside, and a zero counts
                        // a point on an edge as inside.
                        sides[k] = (px[n] - px[k]) * (y - py[k]) - (py[n] - py[k]) * (x - px[k]);
                    }
                    const bool inside = (sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0)
                                     || (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0);
                    if (inside)
                        grey[size_t(row) * size_t(width) + size_t(column)] = 0;
                }
            }
        }
    }
    void drawText(const BcString& text, int x, int baseline, int emHeight, int font) override
    {
        FT_Face face = faceOf(font);
        if (!face || emHeight <= 0)
            return;
        // The size is in 26.6 fixed point at 72 dpi, so one point is one pixel. An em of 280
        // logical units is 28 pixels, passed as 28 × 64.
        FT_Set_Char_Size(face, 0, FT_F26Dot6(emHeight / 10.0 * 64), 72, 72);
        double pen = (x - originX) / 10.0;
        // The baseline's row is rounded once, so every glyph of the text shares it.
        const int baseRow = int(std::lround((originY - baseline) / 10.0));
        for (int i = 0; i < text.length(); ++i) {
            // Characters the face cannot load are skipped without moving the pen.
            if (FT_Load_Char(face, FT_ULong(text.chars()[i]), FT_LOAD_RENDER) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // bitmap_left and bitmap_top place the glyph image against the pen and the baseline.
            // bitmap_top counts upward, hence the subtraction from the row.
            const int left = int(std::lround(pen)) + face->glyph->bitmap_left;
            const int top = baseRow - face->glyph->bitmap_top;
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                for (unsigned c = 0; c < bitmap.width; ++c) {
                    const int row = top + int(r), column = left + int(c);
                    if (row < 0 || column < 0 || row >= height || column >= width)
                        continue;
                    // Coverage of half or more turns black and the rest is left as it was; bitmap
                    // rows lie pitch bytes apart.
                    if (bitmap.buffer[r * unsigned(bitmap.pitch) + c] >= 128)
                        grey[size_t(row) * size_t(width) + size_t(column)] = 0;
                }
            }
            // The advance is in 26.6 fixed point, 64 to a pixel. The pen stays fractional and is
            // rounded for each glyph.
            pen += face->glyph->advance.x / 64.0;
        }
    }

    int width, height;
    std::vector<unsigned char> grey;

private:
    // Opens each font's face once, from the file and face index the shared metrics give. A failure
    // is stored as null, so drawText skips that font on every later call.
    FT_Face faceOf(int font)
    {
        auto found = faces.find(font);
        if (found != faces.end())
            return found->second;
        const ReFontMetrics& metrics = ReFontMetrics::shared();
        FT_Face face = nullptr;
        if (FT_New_Face(library, metrics.fontFile(font).c_str(), metrics.faceIndex(font), &face) != 0)
            face = nullptr;
        faces[font] = face;
        return face;
    }

    int originX = 0, originY = 0;
    FT_Library library = nullptr;
    std::map<int, FT_Face> faces;
};

TEST(ReGDI, thePreviewOfAPageInksWhatItsPDFInks)
{
    // A page with slurs, a tie, lyrics, credits, dynamics and an octave
    // line, as the preview draws it and as it prints through the PDF. The
    // preview's text goes through FreeType here, the PDF's through the
    // rasteriser of the PDF tools, from the faces the PDF embeds: the same
    // files, whatever fonts the machine has.
    QuorvaneDocument document;
    MnSheetMusic* sheet = makeShowcaseSheet().release();
    document.addWork(sheet);
    const std::string path = testOutputDir() + "/ReGDI-preview.pdf";
    RePDF pdf;
    ASSERT_TRUE(pdf.exportDocument(BcString(path.c_str()), &document));
    GreyImage image;
    // 254 dots per inch is 10 per millimetre, the preview's resolution.
    ASSERT_TRUE(rasterisePdfPage(path, 1, 254, &image));
    std::vector<unsigned char>& printed = image.grey;

    const int pageWidth = int(sheet->pageWidth()), pageHeight = int(sheet->pageHeight());
    RasterPageDevice preview(pageWidth, pageHeight);
    // The PDF's page of 841.89 points may round to one row more.
    ASSERT_NEAR(int(image.width), preview.width, 1);
    ASSERT_NEAR(int(image.height), preview.height, 1);
    ReGDI gdi;
    gdi.setDevice(&preview);
    GePoint2d origin;
    {
        MnCache scope;
        ReSpreadOut spreadOut(sheet);
        ASSERT_TRUE(ReExportSheets::pageOrigin(sheet, 0, origin));
        // The view is centred on the page, whose origin is its top left with y upward. The view is
        // as wide as the page over 1000 pixels, with its height in the page's proportion.
        ASSERT_TRUE(gdi.render(&document, origin.x + pageWidth / 2.0, origin.y - pageHeight / 2.0, pageWidth, 1000,
                               1000.0 * pageHeight / pageWidth, 0, 0));
    }

    // Within two tenths of a millimetre, nearly all ink of each is ink of
    // the other: over the page, and where the slurs, ties and lyrics are.
    // Both at the preview's size, row by row.
    const int w = preview.width, h = preview.height;
    {
        // The PDF's image is cut, or padded with white, to the preview's size so the two compare
        // pixel for pixel.
        std::vector<unsigned char> cropped(size_t(w) * size_t(h), 255);
        for (int y = 0; y < std::min(h, int(image.height)); ++y) {
            for (int x = 0; x < std::min(w, int(image.width)); ++x)
                cropped[size_t(y) * size_t(w) + size_t(x)] = printed[size_t(y) * size_t(image.width) + size_t(x)];
        }
        printed.swap(cropped);
    }
    // Both directions are checked, each under one per cent with a reach of two pixels: ink printed
    // but missing from the preview, and ink in the preview missing from the print.
    EXPECT_LT(unmatchedShare(printed, preview.grey, w, h, 2), 0.01);
    EXPECT_LT(unmatchedShare(preview.grey, printed, w, h, 2), 0.01);
    std::vector<unsigned char> blank(printed.size(), 255);
    // Against a white image with no reach, the print must come out almost wholly unmatched, so the
    // matches above cannot come from two empty pages.
    ASSERT_GT(unmatchedShare(printed, blank, w, h, 0), 0.99) << "the page has ink";

    // Where the composers draw each curve, arc and text: a box around a
    // curve's middle, an arc's middle and the words of a text, in pixels.
    RecordingRenderer recorder;
    {
        MnCache scope;
        ReSpreadOut spreadOut(sheet);
        // The same view is rendered once more, this time to record each composer call with its
        // transform.
        recorder.render(&document, origin.x + pageWidth / 2.0, origin.y - pageHeight / 2.0, pageWidth, 1000, 1000,
                        0, 0);
    }
    // Maps a point in a call's own coordinates through its transform to page millimetres. It then
    // converts to pixels at ten to a millimetre from the page's top left, with rows growing
    // downward.
    auto pixel = [&](const RecordingRenderer::Call* call, double x, double y) {
        GePoint2d at = call->transform.transform(GePoint2d(x, y));
        return std::make_pair(int((at.x - origin.x) * 10), int((origin.y - at.y) * 10));
    };
    int boxes = 0;
    // In each box, at most five per cent of the print's ink may go unmatched by the preview.
    auto expectMatched = [&](const char* what, std::pair<int, int> from, std::pair<int, int> to) {
        ++boxes;
        EXPECT_LT(unmatchedShare(printed, preview.grey, w, h, 2, from.first, from.second, to.first, to.second), 0.05)
            << what << " in pixels " << from.first << ", " << from.second << " to " << to.first << ", " << to.second;
    };
    for (const RecordingRenderer::Call* call : recorder.callsNamed("strokeCurve")) {
        const std::vector<double>& a = call->args;
        ASSERT_EQ(a.size(), 10u);
        // After the first two arguments come the curve's four control points; (P0 + 3P1 + 3P2 +
        // P3) / 8 is the cubic's point at t = 0.5.
        auto middle = pixel(call, (a[2] + 3 * a[4] + 3 * a[6] + a[8]) / 8, (a[3] + 3 * a[5] + 3 * a[7] + a[9]) / 8);
        // 20 pixels each way, a 4 mm square.
        expectMatched("curve", {middle.first - 20, middle.second - 20}, {middle.first + 20, middle.second + 20});
    }
    for (const RecordingRenderer::Call* call : recorder.callsNamed("strokeArc")) {
        const std::vector<double>& a = call->args;
        // The midpoint of the arc's two ends, with a 6 mm square round it.
        auto middle = pixel(call, (a[0] + a[2]) / 2, (a[1] + a[3]) / 2);
        expectMatched("arc", {middle.first - 30, middle.second - 30}, {middle.first + 30, middle.second + 30});
    }
    for (const RecordingRenderer::Call* call : recorder.callsNamed("drawText")) {
        auto start = pixel(call, call->args[0], call->args[1]);
        // The box runs from half a millimetre before the start to 6 mm after it, and from 4 mm
        // above the baseline to 1 mm below.
        expectMatched("text", {start.first - 5, start.second - 40}, {start.first + 60, start.second + 10});
    }
    EXPECT_GT(recorder.countOf("strokeCurve"), 0);
    EXPECT_GT(recorder.countOf("drawText"), 10);
    // These counts make sure boxes were really checked rather than the test passing on an empty
    // record.
    EXPECT_GT(boxes, 12);
}
