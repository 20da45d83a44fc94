/*
 * Draws two stacked push buttons, each with an arrow, and turns a left press into one step
 * reported through the stepped callback: +1 for the upper half, -1 for the lower. The pressed
 * field records which half is held, and the paint handler reads it to draw that half pressed. A
 * press sets pressed, captures the mouse, repaints and only then calls the callback. Releasing the
 * button, losing the capture or destroying the control lets go of the capture where it is still
 * held and returns pressed to 0.
 */
#include "app/UiUpDown.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

UiUpDown::UiUpDown(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size, Stepped stepped)
    : wxWindow(parent, id, at, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE), stepped(std::move(stepped))
{
    // The paint handler clears and fills the whole client area itself, which the buffered paint DC
    // needs; the toolkit then does not erase the background first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &UiUpDown::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &UiUpDown::onLeftDown, this);
    // A quick second click comes as a double click: it is one more step.
    Bind(wxEVT_LEFT_DCLICK, &UiUpDown::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &UiUpDown::onLeftUp, this);
    // Capture is already gone when this event arrives, so its handler only clears the pressed look
    // and must not call ReleaseMouse.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &UiUpDown::onCaptureLost, this);
}

UiUpDown::~UiUpDown()
{
    if (HasCapture())
        ReleaseMouse();
}

int UiUpDown::halfAt(const wxPoint& point) const
{
    // Same integer split as the paint handler: at height 21 the upper half is rows 0 to 9, so y 9
    // steps up and y 10 steps down.
    return point.y < GetClientSize().y / 2 ? 1 : -1;
}

// Two arrows that can be told apart and clicked: about a small icon's size.
wxSize UiUpDown::DoGetBestSize() const
{
    // Each arrow is at least 8 DIPs, or half the character height if larger: with a character
    // height of 20 at 100% scale, side is 10 and the best size is 14 by 22.
    const int side = std::max(FromDIP(8), GetCharHeight() / 2);
    return wxSize(side + FromDIP(4), 2 * side + FromDIP(2));
}

void UiUpDown::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // Painted in the parent's colour so the control blends into the dialog; the button face colour
    // is used only when there is no parent.
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour()
                                         : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const int upperHeight = size.y / 2;
    // The lower half takes the odd pixel of an odd height.
    const wxRect halves[2] = {wxRect(0, 0, size.x, upperHeight), wxRect(0, upperHeight, size.x, size.y - upperHeight)};
    const wxColour ink = wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
    for (int i = 0; i < 2; ++i) {
        const wxRect& r = halves[i];
        // The half number uses the same signs as halfAt and pressed, so the held half is the one
        // drawn pressed.
        const int half = i == 0 ? 1 : -1;
        int flags = IsEnabled() ? 0 : int(wxCONTROL_DISABLED);
        if (pressed == half)
            flags |= wxCONTROL_PRESSED;
        wxRendererNative::Get().DrawPushButton(this, dc, r, flags);
        // The arrow: a triangle in the middle, pointing up or down.
        const int w = std::max(2, std::min(r.width - 4, 2 * (r.height - 4)) / 2 * 2);
        const int h = std::max(1, w / 2);
        const int cx = r.x + r.width / 2;
        // cy is the top of the triangle's box, centred vertically in its half.
        const int cy = r.y + (r.height - h) / 2;
        wxPoint arrow[3];
        if (half > 0) {
            arrow[0] = wxPoint(cx - w / 2, cy + h);
            arrow[1] = wxPoint(cx + w / 2, cy + h);
            arrow[2] = wxPoint(cx, cy);
        } else {
            arrow[0] = wxPoint(cx - w / 2, cy);
            arrow[1] = wxPoint(cx + w / 2, cy);
            arrow[2] = wxPoint(cx, cy + h);
        }
        dc.SetPen(wxPen(ink));
        dc.SetBrush(wxBrush(ink));
        dc.DrawPolygon(3, arrow);
    }
}

void UiUpDown::onLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    pressed = halfAt(event.GetPosition());
    // Guarded so that a double click coming while the mouse is still held adds no second capture,
    // and the single ReleaseMouse in release frees it.
    if (!HasCapture())
        CaptureMouse();
    Refresh();
    // The step may disable or hide this control: it comes last.
    if (stepped)
        stepped(pressed);
}

void UiUpDown::onLeftUp(wxMouseEvent&)
{
    release();
}

void UiUpDown::onCaptureLost(wxMouseCaptureLostEvent&)
{
    pressed = 0;
    Refresh();
}

void UiUpDown::release()
{
    // With the mouse captured, the button-up arrives even when it happens outside the control.
    if (HasCapture())
        ReleaseMouse();
    pressed = 0;
    Refresh();
}
