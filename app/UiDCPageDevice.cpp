#include "app/UiDCPageDevice.h"

#include "foundation/BcString.h"
#include "render/ReFontMetrics.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <algorithm>
#include <cmath>

void UiDCPageDevice::setWindowOrigin(int x, int y)
{
    originX = x;
    originY = y;
}

void UiDCPageDevice::fillTriangles(const Point* points, int pointCount, const int* triangles, int triangleCount)
{
    if (!points || !triangles || pointCount <= 0 || triangleCount <= 0)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    wxPoint corners[3];
    for (int t = 0; t < triangleCount; ++t) {
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const int index = triangles[3 * t + k];
            if (index < 0 || index >= pointCount) {
                inside = false;
                break;
            }
            corners[k] = wxPoint(points[index].x - originX, originY - points[index].y);
        }
        if (inside)
            dc.DrawPolygon(3, corners);
    }
}

// The faces the text is measured with, which the PDF embeds.
static wxFont fontOf(int font, int pixelHeight)
{
    static const wxFontFamily families[3] = {wxFONTFAMILY_ROMAN, wxFONTFAMILY_SWISS, wxFONTFAMILY_TELETYPE};
    const int style = font % 4;
    return wxFont(wxFontInfo(wxSize(0, pixelHeight))
                      .Family(families[font / 4])
                      .FaceName(ReFontMetrics::familyName(font))
                      .Bold((style & 1) != 0)
                      .Italic((style & 2) != 0));
}

void UiDCPageDevice::drawText(const BcString& text, int x, int baseline, int emHeight, int font)
{
    if (emHeight <= 0 || text.isEmpty())
        return;
    if (font < 0 || font >= ReFontMetrics::fontCount)
        font = 0;
    // The toolkit's pixel height is not the em on every platform: the font
    // is scaled so that a run of capitals is as wide as the measured face
    // sets it at that em.
    auto found = pixelHeightPerEm.find(font);
    if (found == pixelHeightPerEm.end()) {
        const double advance = ReFontMetrics::shared().glyph(font, 'H').cellIncrementX;
        const int probeHeight = 10000;
        dc.SetFont(fontOf(font, probeHeight));
        wxCoord width = 0, height = 0;
        dc.GetTextExtent(wxString(wxT("HHHHHHHHHH")), &width, &height);
        const double ratio = advance > 0 && width > 0 ? 10 * advance * probeHeight / width : 1.0;
        found = pixelHeightPerEm.emplace(font, ratio).first;
    }
    dc.SetFont(fontOf(font, std::max(1, int(std::lround(emHeight * found->second)))));
    dc.SetTextForeground(*wxBLACK);
    const wxString shown = wxString::FromUTF8(text.toNarrow(BcString::utf8CodePage));
    // The toolkit places text by the top of its line: lift it by the ascent.
    wxCoord width = 0, height = 0, descent = 0;
    dc.GetTextExtent(shown, &width, &height, &descent);
    dc.DrawText(shown, x - originX, originY - baseline - (height - descent));
}
