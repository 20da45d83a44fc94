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
// lines thinner than a pixel; each must still show, and so must the bar
// line that ends each staff.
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
        // One bar per system: its bar line ends the staff.
        ASSERT_TRUE(viewport.redraw(paper.get(), 0, 1, width, height));
        const std::vector<unsigned char> pixels = readFrame(width, height);
        auto ink = [&](int x, int y) {
            const unsigned char* p = &pixels[(size_t(y) * width + x) * 3];
            return p[0] < 160 && p[1] < 160 && p[2] < 160;
        };
        // Down the middle of the page: the rows where ink starts.
        std::vector<int> starts;
        bool inLine = false;
        for (int y = 0; y < height; ++y) {
            const bool here = ink(width / 2, y);
            if (here && !inLine)
                starts.push_back(y);
            inLine = here;
        }
        // Lines a few pixels apart make a staff; the page's edges stand alone.
        struct Group
        {
            int first;
            int lines;
        };
        std::vector<Group> groups;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (i == 0 || starts[i] - starts[i - 1] > 6)
                groups.push_back({int(i), 0});
            ++groups.back().lines;
        }
        int shown = 0;
        for (const Group& group : groups) {
            if (group.lines == 1)
                continue;
            EXPECT_EQ(group.lines, 5);
            ++shown;
            if (group.lines != 5)
                continue;
            // The staff ends with a bar line: ink from its first line to
            // its last, at the right end of the lines.
            const int top = starts[size_t(group.first)];
            const int bottom = starts[size_t(group.first) + 4];
            int right = width / 2;
            while (right + 1 < width && ink(right + 1, top))
                ++right;
            bool barLine = false;
            for (int x = right; x >= right - 3 && !barLine; --x) {
                barLine = true;
                for (int y = top; y <= bottom && barLine; ++y)
                    barLine = ink(x, y);
            }
            EXPECT_TRUE(barLine) << "no bar line at the end of the staff at row " << top;
        }
        EXPECT_EQ(shown, staves);
    }
}
