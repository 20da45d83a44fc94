#include "editing/QuorvaneDocument.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnLyric.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReBitmap.h"
#include "tests/common/EdFakeContext.h"
#include "tests/common/TestOutput.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/InkBoxes.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Two verses of an imported song, each on a row of its own under the staff,
// as the page's picture shows them: the ink of verse 1 lies wholly above
// that of verse 2.

namespace
{
struct Page
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;

    bool dark(int x, int y) const { return grey[size_t(y) * size_t(width) + size_t(x)] < 128; }
};

bool pictureOf(QuorvaneDocument& document, const std::string& name, Page& page)
{
    ReBitmap bitmap;
    const std::string path = testOutputDir() + "/" + name;
    if (!bitmap.exportImages(BcString(path.c_str()), &document, false, 4))
        return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_GRAY;
    page.grey.resize(PNG_IMAGE_SIZE(image));
    page.width = int(image.width);
    page.height = int(image.height);
    return png_image_finish_read(&image, nullptr, page.grey.data(), 0, nullptr) != 0;
}

// The runs of rows with ink between the rows from and to (excluded), as
// first and last row: lines of text apart from each other are runs apart.
std::vector<std::pair<int, int>> inkRuns(const Page& page, int from, int to)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = std::max(from, 0); y < std::min(to, page.height); ++y) {
        bool ink = false;
        for (int x = 0; x < page.width && !ink; ++x)
            ink = page.dark(x, y);
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}
} // namespace

TEST(ReImportedVerses, eachVerseStandsOnItsOwnRowInThePicture)
{
    EdFakeContext context;
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnNewDocument());
    context.activate(&document);
    IeMusicXmlImporter importer;
    const std::string file = std::string(QRV_TEST_DATA_DIR) + "/musicxml-faults/lyric-two-verses.musicxml";
    ASSERT_TRUE(importer.importFile(BcString(file.c_str()))) << importer.errorText.toNarrow(BcString::utf8CodePage);
    auto* sheet = static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
    MnStaff* staff = sheet->score()->staff(0);
    ASSERT_EQ(staff->lyricArray().count(), 2);
    auto verse = [&](int number) {
        for (int i = 0; i < staff->lyricArray().count(); ++i) {
            if (staff->lyricArray()[i]->passThrough() == number)
                return staff->lyricArray()[i];
        }
        return static_cast<MnLyric*>(nullptr);
    };
    ASSERT_NE(verse(1), nullptr);
    ASSERT_NE(verse(2), nullptr);

    // The band under the staff below its notes' heads (D4 and C4 hang
    // down to 3 steps under the bottom line), as far as a few verses go.
    // Steps are millimetres at the score's scale; 4 pixels a millimetre.
    const MnScore* score = sheet->score();
    const double bottomLine = sheet->topMargin() - score->position().y + 8 * score->scale();
    const int from = int((bottomLine + 3.5 * score->scale()) * 4);
    const int to = int((bottomLine + 30 * score->scale()) * 4);

    // Both verses: two lines of ink, apart. Without verse 2, only the
    // upper one: it is verse 1's.
    Page both, first;
    ASSERT_TRUE(pictureOf(document, "verses-both.png", both));
    const std::vector<std::pair<int, int>> runs = inkRuns(both, from, to);
    ASSERT_TRUE(staff->removeChild(verse(2)));
    ASSERT_TRUE(pictureOf(document, "verses-first.png", first));
    const std::vector<std::pair<int, int>> upper = inkRuns(first, from, to);
    ASSERT_EQ(runs.size(), 2u) << "rows " << from << "-" << to;
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_LT(runs[0].second, runs[1].first);
    EXPECT_NEAR(upper[0].first, runs[0].first, 1);
    EXPECT_NEAR(upper[0].second, runs[0].second, 1);
}

// Three verses under a staff whose third starts on a note under the staff:
// it stands a row under the second, as the second under the first, both
// where the lines are stored and where the page draws them.
TEST(ReImportedVerses, aVerseStartingOnALowNoteStandsARowUnderTheOneAbove)
{
    EdFakeContext context;
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnNewDocument());
    context.activate(&document);
    IeMusicXmlImporter importer;
    const std::string file = std::string(QRV_TEST_DATA_DIR) + "/musicxml-faults/lyric-verse-on-a-low-note.musicxml";
    ASSERT_TRUE(importer.importFile(BcString(file.c_str()))) << importer.errorText.toNarrow(BcString::utf8CodePage);
    auto* sheet = static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
    MnStaff* staff = sheet->score()->staff(0);
    std::vector<double> stored(3, 0.0);
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    ASSERT_EQ(lyrics.count(), 3);
    for (int i = 0; i < lyrics.count(); ++i) {
        const int verse = std::max(lyrics[i]->passThrough(), 1);
        ASSERT_LE(verse, 3);
        stored[size_t(verse - 1)] = lyrics[i]->position().y;
    }
    EXPECT_DOUBLE_EQ(stored[0] - stored[1], stored[1] - stored[2]) << "stored rows";

    // The highest syllable top of each verse on the page: every syllable
    // sung here reaches as high as a "t" or an "h".
    std::vector<double> tops(3, -1e300);
    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(document, sheet, "ReImportedVerses-low-note");
    ASSERT_FALSE(pages.empty());
    for (const SyllableBox& syllable : syllableBoxes(*pages[0])) {
        const size_t verse = size_t(std::max(syllable.lyric->passThrough(), 1) - 1);
        tops[verse] = std::max(tops[verse], syllable.box.b.y);
    }
    const double first = tops[0] - tops[1];
    const double second = tops[1] - tops[2];
    EXPECT_GT(first, 0.0);
    EXPECT_NEAR(second, first, 0.1 * first) << "drawn rows";
}
