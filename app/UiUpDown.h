#pragma once

#include <wx/window.h>

#include <functional>

// The arrows of an up-down control: two small buttons, one above the other,
// drawn here so that both fit the narrow rectangle a dialog template gives
// them (the toolkit's own spin button lays its two buttons side by side and
// shows only one at that width). Pressing the upper half steps up, the
// lower half down; each press is one step. It never takes the keyboard
// focus: the number is typed in the edit beside it.
class UiUpDown : public wxWindow
{
public:
    using Stepped = std::function<void(int delta)>;
    UiUpDown(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size, Stepped stepped);
    // A dialog closed while an arrow is held must not keep the mouse.
    ~UiUpDown() override;

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // +1 for a point in the upper half of the client area, -1 below it.
    int halfAt(const wxPoint& point) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void release();

    Stepped stepped;
    int pressed = 0;  // the half held down: +1 upper, -1 lower, 0 none
};
