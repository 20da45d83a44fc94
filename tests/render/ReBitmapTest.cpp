/*
 * Exercises the bitmap export from start to finish. Documents built with addSheet or with composed
 * notes go through exportImages, and the tests read the written PNG files back with PngImage to
 * check single pixels, sizes and the alpha channel. When there is more than one page, each page
 * file gets a zero-padded index before its extension, which pageFileName and the file-existence
 * checks pin down. Subclasses override begin, which the export calls for each band, either to make
 * one page fail or, as BitmapDrawing does, to draw test shapes where music would go. Other tests
 * cover the texture size limit, restoring the current GL host, a missing offscreen factory, and
 * agreement with the PDF export for text in several scripts.
 */
#include "render/ReBitmap.h"

#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "render/ReExportSheets.h"
#include "render/ReFontMetrics.h"
#include "render/RePDF.h"
#include "platform/PlOffscreenContext.h"
#include "render/ReGLHost.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/GLTestFrame.h"

#include "tests/common/TestOutput.h"
#include "tests/render/ExportTestSheets.h"
#include "tests/render/PdfRaster.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Only checks that stat succeeds, so any kind of entry at the path counts; the tests use it to
// prove that a page file was or was not written.
static bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A PNG read back as RGBA, with whether the file kept an alpha channel.
struct PngImage {
    bool read = false;
    bool hasAlpha = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // If the header cannot be read, every field keeps its default and read stays false. Otherwise
    // hasAlpha is taken from the file's own format before format is switched to RGBA, so libpng
    // converts whatever is stored to four bytes per pixel, into a buffer sized by PNG_IMAGE_SIZE
    // for that format.
    explicit PngImage(const std::string& path)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return;
        hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        width = int(image.width);
        height = int(image.height);
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    }
    // Column x, row y from the top.
    const unsigned char* pixel(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// The index goes before the last dot of the file name only, never before a dot in a folder name,
// and is padded to the digits of the highest index. With 11 pages the indices run 0 to 10, so two
// digits are used and page 0 becomes 00; 101 pages need three digits. A single page keeps the
// plain name.
TEST(ReBitmap, pageFileNamesCountOverAllPages)
{
    struct Row {
        const char* path;
        int number, total;
        const char* expected;
    };
    const Row rows[] = {
        {"/out/song.png", 0, 1, "/out/song.png"},
        {"/out/song.png", 0, 2, "/out/song 0.png"},
        {"/out/song.png", 1, 2, "/out/song 1.png"},
        {"/out/song.png", 7, 12, "/out/song 07.png"},
        {"/out/song.png", 0, 11, "/out/song 00.png"},
        {"/out/song.png", 10, 11, "/out/song 10.png"},
        {"/out/song.png", 0, 101, "/out/song 000.png"},
        {"/out/song.png", 100, 101, "/out/song 100.png"},
        {"/out/song", 3, 5, "/out/song 3"},
        {"/out.d/song", 1, 2, "/out.d/song 1"},
        {"/out/a.b.png", 1, 2, "/out/a.b 1.png"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReBitmap::pageFileName(BcString(row.path), row.number, row.total), BcString(row.expected))
            << row.path << " " << row.number << "/" << row.total;
}

// A document of three sheets of different paper: 100 x 50, 60 x 80 and
// 40 x 40 millimetres, each one page.
struct ThreeSheets {
    QuorvaneDocument document;
    MnSheetMusic* sheets[3];
    ThreeSheets()
    {
        // Width and height are in millimetres; the export draws scale pixels per millimetre, so at
        // scale 2 the first sheet is 200 x 100 pixels.
        const int sizes[3][2] = {{100, 50}, {60, 80}, {40, 40}};
        for (int i = 0; i < 3; ++i)
            sheets[i] = addSheet(document, sizes[i][0], sizes[i][1]);
    }
};

TEST(ReBitmap, writesTheSelectedSheetsInSelectionOrder)
{
    ThreeSheets three;
    three.sheets[0]->setPaperColor(0x0000FF);  // red paper
    three.sheets[2]->setPaperColor(0xFF0000);  // blue paper
    ReBitmap bitmap;
    // Selection order, not document order, numbers the pages: sheets[2] (40 x 40 mm) becomes page
    // 0 at 80 x 80 pixels and sheets[0] becomes page 1 at 200 x 100, as the table below expects.
    bitmap.add(three.sheets[2]);
    bitmap.add(three.sheets[0]);
    std::string path = outputPath("ReBitmap-selection.png");
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &three.document, false, 2));

    struct Expected {
        const char* name;
        int width, height;
        int red, blue;
    };
    const Expected pages[] = {{"ReBitmap-selection 0.png", 80, 80, 0, 255}, {"ReBitmap-selection 1.png", 200, 100, 255, 0}};
    for (const Expected& page : pages) {
        PngImage image(outputPath(page.name));
        ASSERT_TRUE(image.read) << page.name;
        // With the transparent argument false, the file carries no alpha channel.
        EXPECT_FALSE(image.hasAlpha);
        EXPECT_EQ(image.width, page.width) << page.name;
        EXPECT_EQ(image.height, page.height) << page.name;
        // Nine probes, at the corners, the middle and a third of the way across, must all show
        // plain paper; the low byte of the colour value lands in the red channel, as the red paper
        // 0x0000FF shows.
        for (int y : {0, image.height / 2, image.height - 1}) {
            for (int x : {0, image.width / 3, image.width - 1}) {
                const unsigned char* p = image.pixel(x, y);
                EXPECT_EQ(p[0], page.red);
                EXPECT_EQ(p[2], page.blue);
                EXPECT_EQ(p[3], 255);
            }
        }
    }
    // Only two sheets were selected, so the export must write no page numbered 2.
    EXPECT_FALSE(exists(outputPath("ReBitmap-selection 2.png")));
}

// A page that fails while the pages are written (here its drawing) is the
// one the export names; the pages before and after it are written.
TEST(ReBitmap, aPageThatFailsHalfWayIsNamed)
{
    // begin is refused for the one page whose file name equals failing, so the export meets a
    // failure on the middle page while the pages on either side go through the real begin.
    class FailingPage : public ReBitmap
    {
    public:
        BcString failing;
        bool begin(QuorvaneDocument* document, double cx, double cy, double pixelWidth, double pixelHeight) override
        {
            return fileName != failing && ReBitmap::begin(document, cx, cy, pixelWidth, pixelHeight);
        }
    };
    ThreeSheets three;
    FailingPage bitmap;
    const std::string path = outputPath("ReBitmap-half.png");
    // Files left by earlier runs are removed so that the existence checks below see only what this
    // export wrote.
    for (int page = 0; page < 3; ++page)
        std::remove(outputPath("ReBitmap-half " + std::to_string(page) + ".png").c_str());
    bitmap.failing = BcString(outputPath("ReBitmap-half 1.png").c_str());
    EXPECT_FALSE(bitmap.exportImages(BcString(path.c_str()), &three.document, false, 1));
    EXPECT_EQ(bitmap.failedFile, bitmap.failing);
    EXPECT_TRUE(exists(outputPath("ReBitmap-half 0.png")));
    EXPECT_FALSE(exists(outputPath("ReBitmap-half 1.png")));
    EXPECT_TRUE(exists(outputPath("ReBitmap-half 2.png")));

    // With no failing name the same object exports again, and failedFile must be cleared rather
    // than kept from the failed run.
    bitmap.failing = BcString();
    EXPECT_TRUE(bitmap.exportImages(BcString(path.c_str()), &three.document, false, 1));
    EXPECT_TRUE(bitmap.failedFile.isEmpty());
}

TEST(ReBitmap, withoutSelectionEverySheetOfTheDocumentIsWritten)
{
    ThreeSheets three;
    ReBitmap bitmap;
    std::string path = outputPath("ReBitmap-all.png");
    // With nothing added, every sheet of the document is written in document order, and at scale 1
    // each width in pixels equals the paper width in millimetres.
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &three.document, false, 1));
    const int widths[3] = {100, 60, 40};
    for (int i = 0; i < 3; ++i) {
        PngImage image(outputPath("ReBitmap-all " + std::to_string(i) + ".png"));
        ASSERT_TRUE(image.read);
        EXPECT_EQ(image.width, widths[i]);
    }
    // A document without sheets has nothing to write, so exportImages answers false.
    QuorvaneDocument empty;
    EXPECT_FALSE(bitmap.exportImages(BcString(path.c_str()), &empty, false, 1)) << "no sheet";
}

// Draws, in each band of each page, what a test gives it in place of the
// music that the composers draw there.
class BitmapDrawing : public ReBitmap
{
public:
    // The callback gets the bitmap itself as the renderer, plus the centre cx, cy that begin
    // received.
    explicit BitmapDrawing(std::function<void(ReRenderer&, double cx, double cy)> draw) : draw(std::move(draw)) {}
    // The base begin must succeed before anything is drawn, and its failure is passed on
    // unchanged; the colour is reset to opaque black before each call of the callback.
    bool begin(QuorvaneDocument* document, double cx, double cy, double pixelWidth, double pixelHeight) override
    {
        if (!ReBitmap::begin(document, cx, cy, pixelWidth, pixelHeight))
            return false;
        setColor(0, 0, 0, 255);
        draw(*this, cx, cy);
        return true;
    }

private:
    std::function<void(ReRenderer&, double, double)> draw;
};

TEST(ReBitmap, transparentPagesKeepAlphaZeroAroundTheMusic)
{
    QuorvaneDocument document;
    // 40 x 30 mm at scale 4 gives 160 x 120 pixels.
    addSheet(document, 40, 30)->setPaperColor(0x01FFFFFF);  // textured paper is not drawn either
    // A black square in the middle of the page.
    BitmapDrawing bitmap([](ReRenderer& r, double cx, double cy) {
        // The quad spans 5 units either side of the centre, 40 pixels in all: columns 60 to 99 and
        // rows 40 to 79 around the centre pixel 80, 60.
        r.fillQuad(cx - 5, cy + 5, cx - 5, cy - 5, cx + 5, cy - 5, cx + 5, cy + 5);
    });
    std::string path = outputPath("ReBitmap-transparent.png");
    // The transparent argument is true, so the paper, even textured paper, is left at alpha 0.
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, true, 4));
    PngImage image(path);
    ASSERT_TRUE(image.read);
    EXPECT_TRUE(image.hasAlpha);
    ASSERT_EQ(image.width, 160);
    ASSERT_EQ(image.height, 120);
    EXPECT_EQ(image.pixel(0, 0)[3], 0);
    EXPECT_EQ(image.pixel(159, 119)[3], 0);
    // Column 40 lies 20 pixels left of the square, inside the page, yet must still be clear.
    EXPECT_EQ(image.pixel(40, 60)[3], 0);
    const unsigned char* music = image.pixel(80, 60);
    EXPECT_EQ(music[3], 255);
    EXPECT_EQ(music[0], 0);
    // The square's edge, 5 units = 20 pixels from the middle, is averaged
    // from twice the resolution: no half-covered pixel on a unit boundary.
    EXPECT_EQ(image.pixel(100, 60)[3], 0);
    EXPECT_EQ(image.pixel(99, 60)[3], 255);
}

TEST(ReBitmap, largePageIsDrawnInBandsThatJoinSeamlessly)
{
    QuorvaneDocument document;
    // addSheet with no size gives a page 210 units wide and 297 high, which the quads below cross
    // from top to bottom.
    addSheet(document);
    // A bar down the whole page and a slanted line across it.
    BitmapDrawing bitmap([](ReRenderer& r, double, double) {
        // The bar spans x 100 to 110 units, pixels 500 to 550 at scale 5, so column 525 is its
        // middle on every row, across every join between bands.
        r.fillQuad(100, 0, 100, -297, 110, -297, 110, 0);
        // The line falls 270 units over 210 units across and is 2 units tall, so each row meets it
        // about 1.6 units, or 8 pixels, wide; that is why the check below looks 8 pixels either
        // side.
        r.fillQuad(0, -10, 0, -12, 210, -282, 210, -280);
    });
    std::string path = outputPath("ReBitmap-bands.png");
    // 2100 x 2970 framebuffer pixels: several bands.
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, false, 5));
    PngImage image(path);
    ASSERT_TRUE(image.read);
    ASSERT_EQ(image.width, 1050);
    ASSERT_EQ(image.height, 1485);
    for (int y = 0; y < image.height; ++y) {
        EXPECT_EQ(image.pixel(525, y)[0], 0) << "bar at row " << y;
        // The slanted line: x = (row / 5 - 11) * 210 / 270 units, with paper
        // ten units to its right.
        double x = (y / 5.0 - 11) * 210 / 270;
        // The ends near the page edges and the stretch near the bar are skipped, since there the
        // paper probe ten units to the right would land on the bar or off the page. For row 200:
        // 200 / 5 - 11 = 29 units, x = 29 * 210 / 270 ≈ 22.6, so ink is sought around pixel 112
        // and paper at pixel 162.
        if (x > 2 && x < 190 && (x < 88 || x > 111)) {
            int darkest = 255;
            for (int dx = -8; dx <= 8; ++dx)
                darkest = std::min<int>(darkest, image.pixel(int(x * 5) + dx, y)[0]);
            EXPECT_EQ(darkest, 0) << "line at row " << y;
            EXPECT_EQ(image.pixel(int((x + 10) * 5), y)[0], 255) << "paper at row " << y;
        }
    }
}

TEST(ReBitmap, texturedPaperIsTheTintedGrain)
{
    QuorvaneDocument document;
    // The low byte is red and the next is green, as the checks expect no blue; the top byte marks
    // the paper as textured.
    addSheet(document, 40, 40)->setPaperColor(0x0100FFFF);  // yellow, textured
    ReBitmap bitmap;
    std::string path = outputPath("ReBitmap-textured.png");
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, false, 5));
    PngImage image(path);
    ASSERT_TRUE(image.read);
    bool grain = false;
    // Every seventh pixel in each direction is sampled; the grain counts as proved once any
    // sampled red value differs from the top-left one.
    for (int y = 0; y < image.height; y += 7) {
        for (int x = 0; x < image.width; x += 7) {
            const unsigned char* p = image.pixel(x, y);
            EXPECT_EQ(p[2], 0) << "no blue in yellow paper";
            EXPECT_GT(p[0], 200);
            grain = grain || p[0] != image.pixel(0, 0)[0];
        }
    }
    EXPECT_TRUE(grain);
}

TEST(ReBitmap, pageOverTheTextureLimitIsWrittenAtSingleSize)
{
    QuorvaneDocument document;
    addSheet(document, 50, 50);
    ReBitmap bitmap;
    // At scale 2 the 50 mm page is 100 pixels; supersampling would double that to 200, over the
    // limit of 150, so the export drops to supersample 1 and still writes 100 pixels.
    bitmap.textureLimit = 150;  // 100 pixels fit, 200 do not
    std::string path = outputPath("ReBitmap-limit.png");
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, false, 2));
    EXPECT_EQ(bitmap.supersample, 1);
    PngImage image(path);
    ASSERT_TRUE(image.read);
    EXPECT_EQ(image.width, 100);

    // When even the single size of 100 pixels is over the limit, the export refuses and writes no
    // file.
    bitmap.textureLimit = 99;  // not even the single size fits
    std::string refused = outputPath("ReBitmap-refused.png");
    EXPECT_FALSE(bitmap.exportImages(BcString(refused.c_str()), &document, false, 2));
    EXPECT_FALSE(exists(refused));
}

TEST(ReBitmap, bookSheetIsWrittenSpreadOutAndKeepsItsPresentation)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = addSheet(document, 30, 40);
    // The book presentation with current page 2 is changed for the export, since page 0 is outside
    // the current spread, and both values must come back unchanged afterwards.
    sheet->setPresentation(MnSheetMusic::Book);
    sheet->setCurrentPage(2);  // page 0 is not in the current spread
    ReBitmap bitmap;
    std::string path = outputPath("ReBitmap-book.png");
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, false, 1));
    // There is one page in all, so the file keeps the plain name.
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(sheet->presentation(), int(MnSheetMusic::Book));
    EXPECT_EQ(sheet->currentPage(), 2);
}

TEST(ReBitmap, unwritableFolderAnswersFalse)
{
    QuorvaneDocument document;
    addSheet(document);
    ReBitmap bitmap;
    // The folder does not exist, so writing fails and exportImages answers false; scale 0.5 keeps
    // the page small.
    EXPECT_FALSE(bitmap.exportImages(BcString("/nonexistent-folder/page.png"), &document, false, 0.5));
}

TEST(ReBitmap, theHostCurrentBeforeIsCurrentAfterwards)
{
    // A GL view is attached first so that its host is current before the export; the export must
    // leave that host current afterwards, checked both by isCurrent and by ReGLHost::current.
    GLTestFrame frame;
    ReOpenGL view;
    ASSERT_TRUE(frame.attach(view));
    QuorvaneDocument document;
    addSheet(document);
    {
        ReBitmap bitmap;
        std::string path = outputPath("ReBitmap-host.png");
        ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, false, 0.5));
        EXPECT_TRUE(frame.host->isCurrent());
        EXPECT_EQ(ReGLHost::current(), frame.host.get());
    }
    // Once the bitmap is destroyed, the view can still start drawing on its host.
    EXPECT_TRUE(frame.begin(view, 0, 0, 100)) << "the view draws on";
}

// An offscreen factory that answers no host for any size.
static ReGLHost* noHost(int, int)
{
    return nullptr;
}

TEST(ReBitmap, withoutAnOffscreenHostNothingIsWritten)
{
    QuorvaneDocument document;
    addSheet(document);
    // The real factory is installed again right after the export and before the checks, so later
    // tests in the same run still get offscreen hosts.
    ReGLHost::installOffscreenFactory(&noHost);
    ReBitmap bitmap;
    std::string path = outputPath("ReBitmap-nohost.png");
    bool written = bitmap.exportImages(BcString(path.c_str()), &document, false, 1);
    ReGLHost::installOffscreenFactory(&ReGLHostOver<PlOffscreenContext>::create);
    EXPECT_FALSE(written);
    EXPECT_FALSE(exists(path));
}

TEST(ReBitmap, pageNamesOfElevenAndOneHundredAndOnePages)
{
    struct Row {
        int pages;
        std::vector<std::string> written, absent;
    };
    const Row rows[] = {
        {11, {" 00", " 01", " 10"}, {"", " 0", " 11"}},
        {101, {" 000", " 050", " 100"}, {"", " 00", " 101"}},
    };
    for (const Row& row : rows) {
        QuorvaneDocument document;
        for (int i = 0; i < row.pages; ++i)
            addSheet(document, 10, 10);
        ReBitmap bitmap;
        const std::string stem = outputPath("ReBitmap-names" + std::to_string(row.pages));
        ASSERT_TRUE(bitmap.exportImages(BcString((stem + ".png").c_str()), &document, false, 1)) << row.pages;
        for (const std::string& suffix : row.written)
            EXPECT_TRUE(exists(stem + suffix + ".png")) << stem + suffix;
        for (const std::string& suffix : row.absent)
            EXPECT_FALSE(exists(stem + suffix + ".png")) << stem + suffix;
    }
}

TEST(ReBitmap, transparentComposedPageIsOpaqueOnlyWhereTheMusicIs)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = new MnSheetMusic;
    document.addWork(sheet);
    MnNote* note = sheet->score()->staff(0)->measure(0)->setNote(0, 0, 6, 4, MnAccidentalNone, MnTicksQuarter, false);
    ASSERT_NE(note, nullptr);

    // Where the composer puts the head, on the page as exported.
    RecordingRenderer recorder;
    GePoint2d origin;
    // The recorder draws the first page as the export lays it out. origin is that page's top left
    // corner in document units, and head is the middle of the note's drawn head.
    ASSERT_TRUE(recordFirstPage(document, sheet, recorder, origin));
    GePoint2d head;
    ASSERT_TRUE(markMiddle(recorder, note, &head));

    ReBitmap bitmap;
    const double scale = 3;
    std::string path = outputPath("ReBitmap-transparent-music.png");
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &document, true, scale));
    PngImage image(path);
    ASSERT_TRUE(image.read);
    EXPECT_TRUE(image.hasAlpha);
    // A page of 210 x 297 units at scale 3 gives 630 x 891 pixels.
    ASSERT_EQ(image.width, 630);
    ASSERT_EQ(image.height, 891);
    // Document y grows upward, so the row is the negated offset from the page origin, times the
    // scale.
    const unsigned char* ink = image.pixel(int((head.x - origin.x) * scale), int(-(head.y - origin.y) * scale));
    EXPECT_EQ(ink[3], 255) << "the notehead";
    EXPECT_LT(ink[0], 30) << "the notehead";
    struct Probe {
        const char* name;
        int x, y;
    };
    // The probe 10 pixels from the left edge on the staff's row lies in the margin, and row 700 of
    // 891 lies below the single staff's music; all four probes must be fully transparent.
    const Probe clear[] = {{"top left", 0, 0},
                           {"bottom right", 629, 890},
                           {"left margin by the staff", 10, int(-(head.y - origin.y) * scale)},
                           {"under the music", 315, 700}};
    for (const Probe& probe : clear)
        EXPECT_EQ(image.pixel(probe.x, probe.y)[3], 0) << probe.name;
}

TEST(ReBitmap, textInFourScriptsInksItsBoxesAsThePdfDoes)
{
    // A Greek title, a Japanese credit, a Cyrillic part name and a Polish
    // composer on a composed page, exported as an image and as a PDF.
    QuorvaneDocument document;
    MnSheetMusic* sheet = new MnSheetMusic;
    document.addWork(sheet);
    sheet->setPaperColor(0xFFFFFF);
    sheet->credit(0)->setText(BcString(u"\u039D\u03C5\u03C7\u03C4\u03B5\u03C1\u03B9\u03BD\u03CC"));
    sheet->credit(1)->setText(BcString(u"Za\u017C\u00F3\u0142\u0107 G\u0119\u015Bl\u0105"));
    // A third credit, moved 20 units down, carries the Japanese text.
    MnCredit* words = sheet->addCredit(0);
    ASSERT_NE(words, nullptr);
    words->setText(BcString(u"\u685C\u306E\u6B4C \u4F5C\u8A5E"));
    words->moveTo(GePoint2d(0.0, -20.0));
    ASSERT_TRUE(sheet->score()->part(0)->setName(BcString(u"\u0421\u043A\u0440\u0438\u043F\u043A\u0430")));
    // Systems whose measures the words of a Cyrillic lyric widen.
    MnStaff* staff = sheet->score()->staff(0);
    // Measures are added until the staff has 24, enough for several systems, so the whole-page
    // comparison also covers where the systems break.
    while (staff->measureCount() < 24)
        sheet->score()->insertMeasure(-1);
    // Each of the first four measures gets four quarter notes, one per beat, so the lyric has
    // notes to stand under.
    for (int measure = 0; measure < 4; ++measure) {
        for (int beat = 0; beat < 4; ++beat)
            ASSERT_NE(staff->measure(measure)->setNote(0, beat * MnTicksQuarter, beat, 5, MnAccidentalNone,
                                                       MnTicksQuarter, false),
                      nullptr);
    }
    MnLyric* lyric = new MnLyric(staff);
    lyric->setText(BcString(u"\u0412\u043E\u0441\u043A\u0440\u0435\u0441\u0435\u043D\u044C\u0435 "
                            u"\u043F\u0440\u0435\u043A\u0440\u0430\u0441\u043D\u043E\u0435 \u0443\u0442\u0440\u043E"));
    lyric->setStart(0);
    staff->editableLyricArray().add(lyric);
    ReFontMetrics::Face japanese;
    // The Japanese text needs an installed face; without one the test stops with the package hint
    // instead of comparing ink that cannot be drawn.
    ASSERT_TRUE(ReFontMetrics::shared().faceFor(0, 0x685C, &japanese))
        << "no installed TrueType face holds Japanese; install fonts-ipafont-mincho (scripts/packages.txt)";

    // Where the composers put each text, and the box it measures there.
    RecordingRenderer recorder;
    GePoint2d origin;
    {
        MnCache scope;
        ReSpreadOut spreadOut(sheet);
        ASSERT_TRUE(ReExportSheets::pageOrigin(sheet, 0, origin));
        recorder.render(&document, origin.x + 105, origin.y - 148.5, 210, 210, 297, 0, 0);
    }

    // 8 pixels per millimetre gives 1680 x 2376 for the page, and the PDF is rasterised at 8 *
    // 25.4 = 203.2 dots per inch to match.
    const double scale = 8;  // pixels per millimetre
    const std::string png = outputPath("ReBitmap-scripts.png");
    const std::string pdf = outputPath("ReBitmap-scripts.pdf");
    ReBitmap bitmap;
    ASSERT_TRUE(bitmap.exportImages(BcString(png.c_str()), &document, false, scale));
    RePDF printer;
    ASSERT_TRUE(printer.exportDocument(BcString(pdf.c_str()), &document));
    GreyImage drawn, printed;
    ASSERT_TRUE(readGreyPng(png, &drawn));
    ASSERT_TRUE(rasterisePdfPage(pdf, 1, scale * 25.4, &printed));
    ASSERT_EQ(drawn.width, 1680);
    ASSERT_EQ(drawn.height, 2376);
    // The PDF's page of 841.89 points may round to one row more.
    ASSERT_NEAR(printed.width, drawn.width, 1);
    ASSERT_NEAR(printed.height, drawn.height, 1);
    // The printed image is given the drawn image's size and buffer length, padded with white, so
    // the two can be compared index for index.
    printed.width = drawn.width;
    printed.height = drawn.height;
    printed.grey.resize(drawn.grey.size(), 255);

    // Each text has ink in its box, the ink the PDF has there.
    const int w = drawn.width, h = drawn.height;
    std::vector<std::string> seen;
    for (const RecordingRenderer::Call* call : recorder.callsNamed("drawText")) {
        const std::vector<double>& a = call->args;
        double x = 0, y = 0, width = 0, height = 0;
        // The box comes from the same measure the composers use: the recorded size a[2], font a[3]
        // and underline flag a[4], offset from the text's anchor a[0], a[1].
        ASSERT_TRUE(measureTextExtent(call->text, a[2], int(a[3]), a[4] != 0, &x, &y, &width, &height));
        const GePoint2d corner = call->transform.transform(GePoint2d(a[0] + x, a[1] + y));
        const GePoint2d opposite = call->transform.transform(GePoint2d(a[0] + x + width, a[1] + y + height));
        // The measured height is negative, so corner is the top left and opposite the bottom
        // right; one pixel is added on each side for rounding.
        const int left = int((corner.x - origin.x) * scale) - 1, top = int((origin.y - corner.y) * scale) - 1;
        const int right = int((opposite.x - origin.x) * scale) + 1, bottom = int((origin.y - opposite.y) * scale) + 1;
        const std::string text = call->text.toNarrow(BcString::utf8CodePage);
        seen.push_back(text);
        int ink = 0;
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column)
                ink += drawn.at(column, row) < 128;
        }
        // At least a twentieth of the box must be dark, and in each direction no more than 5
        // percent of one image's ink may lack ink of the other within 2 pixels.
        EXPECT_GT(ink, (right - left) * (bottom - top) / 20) << text;
        EXPECT_LT(unmatchedShare(drawn.grey, printed.grey, w, h, 2, left, top, right, bottom), 0.05) << text;
        EXPECT_LT(unmatchedShare(printed.grey, drawn.grey, w, h, 2, left, top, right, bottom), 0.05) << text;
    }
    // Each of the four texts must be drawn exactly once, so none is lost or drawn twice.
    for (const char* text : {"Νυχτερινό", "Zażółć Gęślą", "桜の歌 作詞", "Скрипка"})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(text)), 1) << text;
    // The page as a whole: the systems break where the PDF's break, and
    // the lyric stands where it does there.
    EXPECT_LT(unmatchedShare(drawn.grey, printed.grey, w, h, 2), 0.02);
    EXPECT_LT(unmatchedShare(printed.grey, drawn.grey, w, h, 2), 0.02);
}

TEST(ReBitmap, eachPageOfOverlappingSheetsHoldsOnlyItsOwnSheet)
{
    OverlappingSheets both;
    ReBitmap bitmap;
    const std::string path = outputPath("ReBitmap-overlapping.png");
    // Both overlapping sheets go out as pages 0 and 1 of one export at scale 2.
    ASSERT_TRUE(bitmap.exportImages(BcString(path.c_str()), &both.document, false, 2));

    // Each page is, pixel for pixel, the sheet's page with no other work on
    // the desk.
    for (int alone : {1, 2}) {
        // OverlappingSheets(alone) builds the same desk with only that sheet; its export is the
        // reference for page alone - 1 of the joint export.
        OverlappingSheets one(alone);
        ReBitmap single;
        const std::string onePath = outputPath("ReBitmap-overlapping-alone-" + std::to_string(alone) + ".png");
        ASSERT_TRUE(single.exportImages(BcString(onePath.c_str()), &one.document, false, 2));
        PngImage page(outputPath("ReBitmap-overlapping " + std::to_string(alone - 1) + ".png"));
        PngImage expected(onePath);
        ASSERT_TRUE(page.read && expected.read) << alone;
        ASSERT_EQ(page.width, expected.width);
        ASSERT_EQ(page.height, expected.height);
        int differing = 0;
        // Every RGBA byte must match, so any ink from the other sheet would show up as a
        // difference.
        for (size_t i = 0; i < page.rgba.size(); ++i)
            differing += page.rgba[i] != expected.rgba[i];
        EXPECT_EQ(differing, 0) << "page " << alone;
        // And it is no blank page: the music and the title are drawn.
        int dark = 0;
        // The red byte of each pixel counts as dark below 128; requiring more than 100 dark pixels
        // stops two equally blank pages from passing.
        for (size_t i = 0; i < page.rgba.size(); i += 4)
            dark += page.rgba[i] < 128;
        EXPECT_GT(dark, 100) << "page " << alone;
    }
}
