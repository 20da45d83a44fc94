#include "GLFrame.h"
#include "ShellFixture.h"

#include "app/UiManuscriptPaper.h"
#include "app/UiManuscriptPaperViewport.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReGLHost.h"

#include <memory>
#include <vector>

using ManuscriptLinesTest = ShellTest;

// A page shrunk to a preview of about the dialog's size draws its staff
// lines thinner than a pixel; each must still show.
TEST_F(ManuscriptLinesTest, everyStaffOfAShrunkPageShowsItsFiveLines)
{
    MnSheetMusic sheet;
    std::unique_ptr<MnSheetMusic> paper(UiManuscriptPaper::buildPage(sheet.score()));
    ASSERT_NE(paper, nullptr);
    const int staves = paper->score()->staff(0)->measureCount();
    ASSERT_GT(staves, 1);
    for (int width : {420, 560}) {
        SCOPED_TRACE(width);
        const int height = width * 297 / 210;
        std::unique_ptr<ReGLHost> host(ReGLHost::newOffscreen(width, height));
        ASSERT_NE(host, nullptr);
        UiManuscriptPaperViewport viewport;
        ASSERT_TRUE(viewport.createContext(host.get()));
        viewport.fitPage(paper.get(), width, height);
        ASSERT_TRUE(viewport.redraw(paper.get(), 0, 0, width, height));
        const std::vector<unsigned char> pixels = readFrame(width, height);
        // Down the middle of the page: the rows where ink starts.
        std::vector<int> starts;
        bool inLine = false;
        for (int y = 0; y < height; ++y) {
            const unsigned char* p = &pixels[(size_t(y) * width + width / 2) * 3];
            const bool ink = p[0] < 160 && p[1] < 160 && p[2] < 160;
            if (ink && !inLine)
                starts.push_back(y);
            inLine = ink;
        }
        // Lines a few pixels apart make a staff; the page's edges stand alone.
        std::vector<int> groups;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (i == 0 || starts[i] - starts[i - 1] > 6)
                groups.push_back(0);
            ++groups.back();
        }
        int shown = 0;
        for (int lines : groups) {
            if (lines == 1)
                continue;
            EXPECT_EQ(lines, 5);
            ++shown;
        }
        EXPECT_EQ(shown, staves);
    }
}
