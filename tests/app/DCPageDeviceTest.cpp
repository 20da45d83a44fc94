#include "app/UiDCPageDevice.h"

#include "foundation/BcString.h"
#include "render/ReFontMetrics.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

// The print preview's page on a toolkit device context: text stands on its
// baseline, as the PDF that prints sets it, whatever its size.
TEST(DCPageDeviceTest, textStandsOnItsBaselineAtItsEmHeight)
{
    struct Row {
        const char* name;
        int emHeight;  // logical units, 0.01 mm
        int font;
    };
    const Row rows[] = {{"serif, 10 mm em", 1000, 0}, {"sans bold, 6 mm em", 600, 5}, {"mono, 12 mm em", 1200, 8}};
    for (const Row& row : rows) {
        // Ten pixels per millimetre: a logical unit is a tenth of a pixel.
        wxBitmap bitmap(400, 300, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetUserScale(0.1, 0.1);
        UiDCPageDevice device(dc);
        device.setWindowOrigin(0, 0);
        // "H" at 10 mm from the left, its baseline 20 mm down.
        device.drawText(BcString("H"), 1000, -2000, row.emHeight, row.font);
        dc.SelectObject(wxNullBitmap);
        wxImage image = bitmap.ConvertToImage();
        int top = image.GetHeight(), bottom = -1, left = image.GetWidth();
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                if (image.GetRed(x, y) >= 128)
                    continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
        }
        ASSERT_GE(bottom, 0) << row.name << ": no ink";
        // The foot of the H on the baseline, its top at the font's capital
        // height, its stem just right of 10 mm.
        EXPECT_NEAR(bottom, 199, 2) << row.name;
        const double em = row.emHeight / 10.0;
        const double capital = ReFontMetrics::shared().glyph(row.font, 'H').blackBoxHeight;
        EXPECT_NEAR(bottom - top, capital * em, 0.05 * em + 1) << row.name;
        EXPECT_NEAR(left, 100, 0.15 * em) << row.name;
    }
}
