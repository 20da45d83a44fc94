/*
 * Runs the whole editor on the sample score and checks that the part and staff property pages,
 * drawn by wxWidgets, show real pictures. Each picture control's bitmap must be the control's size
 * times the display scale and must have ink on it. openSample from PagesShellFixture opens the
 * file and activates a view, and select then picks the element and the tab. Each test ends with
 * stop().
 */
#include "tests/panels/PagesShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "app/UiQuorvaneViewCore.h"
#include "app/UiWxControlHost.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnCodes.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"
#include "platform/gui/UiScale.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/statbmp.h>

#include <cstdlib>

namespace {

// Adds a check that a picture control was drawn to the shell fixture.
class PartPagesShellTest : public PagesShellTest
{
protected:
    // The picture control holds a bitmap of its size at the display's scale
    // with something drawn on its white.
    static void expectDrawn(UiPropertiesPage& page, int controlId)
    {
        auto* picture = wxDynamicCast(page.controls()->window(controlId), wxStaticBitmap);
        ASSERT_NE(picture, nullptr) << controlId;
        wxBitmap bitmap = picture->GetBitmap();
        ASSERT_TRUE(bitmap.IsOk()) << controlId;
        // The bitmap is in device pixels: a control 32 units wide at scale 1.5 needs a bitmap 48
        // pixels wide, with the product truncated to int.
        EXPECT_EQ(bitmap.GetWidth(), int(picture->GetSize().x * UiScale::s())) << controlId;
        EXPECT_EQ(bitmap.GetHeight(), int(picture->GetSize().y * UiScale::s())) << controlId;
        wxImage image = bitmap.ConvertToImage();
        // A pixel counts as ink when its red or blue falls below 200. More than 20 such pixels
        // tells a drawn picture from a blank white one.
        int inked = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) < 200 || image.GetBlue(x, y) < 200)
                    ++inked;
        EXPECT_GT(inked, 20) << controlId;
    }
};

}

// The sample's first part must be a violin. On the Part tab, all twelve icons from 1293 to 1304
// must be drawn, the instrument radio must show the violin, the name box must read Violin and the
// reset button must carry a bitmap.
TEST_F(PartPagesShellTest, aSelectedPartShowsItsInstrumentAmongTheDrawnIcons)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    MnPart* violin = score->part(0);
    ASSERT_EQ(violin->instrument(), MnInstrumentViolin);
    UiPropertiesPage* page = select(violin, "Part");
    ASSERT_NE(page, nullptr);
    for (int icon = 1293; icon <= 1304; ++icon)
        expectDrawn(*page, icon);
    EXPECT_EQ(page->controls()->radioIndex(1000), int(MnInstrumentViolin));
    EXPECT_EQ(page->controls()->text(1094), "Violin");
    auto* reset = wxDynamicCast(page->controls()->window(1330), wxButton);
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->GetBitmap().IsOk()) << "the reset button shows its icon";
    stop();
}

// Every clef, key and time picture on the Staff tab must be drawn, and the clef and key radios
// must match the first staff.
TEST_F(PartPagesShellTest, aSelectedStaffShowsItsClefKeyAndTimePictures)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    MnStaff* staff = score->staff(0);
    UiPropertiesPage* page = select(staff, "Staff");
    ASSERT_NE(page, nullptr);
    for (int clef = 1027; clef <= 1030; ++clef)
        expectDrawn(*page, clef);
    for (int key = 1031; key <= 1045; ++key)
        expectDrawn(*page, key);
    for (int time : {1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1058, 1061})
        expectDrawn(*page, time);
    EXPECT_EQ(page->controls()->radioIndex(1000), staff->clef());
    // Key radios run from -7 to +7, so key() + 7 maps -7 to 0 and +7 to 14, the fifteen controls
    // 1031 to 1045.
    EXPECT_EQ(page->controls()->radioIndex(1004), staff->key() + 7);
    stop();
}
