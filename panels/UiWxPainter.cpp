/*
 * Draws into an off-screen 24-bit bitmap the size of the window's client area through a memory DC,
 * and blit then copies the whole picture to the target DC in one step. Colors are passed as
 * 0xRRGGBB numbers. Nothing reaches the target until blit is called.
 */
#include "panels/UiWxPainter.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

namespace {

wxColour rgbColour(unsigned color)
{
    // For example, 0x336699 gives red 0x33, green 0x66 and blue 0x99.
    return wxColour((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

}

UiWxPainter::UiWxPainter(wxWindow* window, wxDC* target) : target(target)
{
    wxSize size = window->GetClientSize();
    // A client area of zero width or height still gets a 1 x 1 bitmap.
    picture.Create(std::max(size.x, 1), std::max(size.y, 1), 24);
    memory.SelectObject(picture);
    memory.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    memory.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

UiWxPainter::~UiWxPainter()
{
    // Releases the bitmap from the memory DC before both members are destroyed.
    memory.SelectObject(wxNullBitmap);
}

void UiWxPainter::fill(const UiRect& rect, unsigned color)
{
    if (rect.isEmpty())
        return;
    memory.SetPen(*wxTRANSPARENT_PEN);
    memory.SetBrush(wxBrush(rgbColour(color)));
    // Right and bottom are exclusive, so the width and height are plain differences.
    memory.DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void UiWxPainter::frame(const UiRect& rect, unsigned color)
{
    if (rect.isEmpty())
        return;
    memory.SetPen(wxPen(rgbColour(color), 1));
    memory.SetBrush(*wxTRANSPARENT_BRUSH);
    memory.DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void UiWxPainter::measure(const std::string& text, int& width, int& height)
{
    wxCoord w = 0, h = 0;
    memory.GetTextExtent(wxString::FromUTF8(text), &w, &h);
    width = w;
    height = h;
}

void UiWxPainter::text(const std::string& text, int x, int baseline, Align align, unsigned color)
{
    const wxString shown = wxString::FromUTF8(text);
    wxCoord w = 0, h = 0, descent = 0;
    memory.GetTextExtent(shown, &w, &h, &descent);
    memory.SetTextForeground(rgbColour(color));
    // Any alignment other than alignCenter draws from x.
    const int left = align == alignCenter ? x - w / 2 : x;
    // DrawText takes the top edge, which lies one ascent (h - descent) above the baseline:
    // baseline 100, h 16 and descent 4 draw at y 84.
    memory.DrawText(shown, left, baseline - (h - descent));
}

void UiWxPainter::blit()
{
    // Without a target the drawing is discarded.
    if (target)
        target->Blit(0, 0, picture.GetWidth(), picture.GetHeight(), &memory, 0, 0);
}
