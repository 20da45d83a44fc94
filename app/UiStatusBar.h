#pragma once

#include "app/UiStatusPanes.h"

#include <wx/dc.h>
#include <wx/statusbr.h>

class Quorvane;
class UiMainFrame;

// The status bar: the eleven panes of UiStatusPanes painted by the bar
// itself, with the highlight of the modes that are on, tool tips per pane,
// clicks and the mouse wheel over the volume.
class UiStatusBar : public wxStatusBar
{
public:
    UiStatusBar(UiMainFrame* frame, Quorvane& app);

    // The pane states anew from the program; at every idle pass.
    void refresh();
    // The panes' rectangles in the bar now.
    void paneRects(UiStatusPanes::Rect rects[UiStatusPanes::paneCount]) const;
    // Paints the whole bar; the paint handler draws through a buffer.
    void draw(wxDC& dc);
    const UiStatusPanes::State& paneState(int pane) const { return states[pane]; }
    // A notice in the wide pane, in place of the cursor position, until the
    // user next presses a key or a mouse button.
    void showNotice(const wxString& text);
    void clearNotice();
    const wxString& notice() const { return noticeText; }

    void OnInternalIdle() override;

private:
    void onPaint(wxPaintEvent& event);
    void onClick(wxMouseEvent& event);
    void onWheel(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);

    UiMainFrame* frame;
    Quorvane& app;
    // Each pane's room for its widest text in the bar's font: of its sizing
    // texts, measured once, or of the text it shows now where that is wider;
    // the stretching pane's is that of its text at its most compact, none
    // without one.
    void measureRooms();

    UiStatusPanes::State states[UiStatusPanes::paneCount];
    int sizingRooms[UiStatusPanes::paneCount] = {};
    bool sizingMeasured = false;
    std::wstring measuredTexts[UiStatusPanes::paneCount];
    int measuredWidths[UiStatusPanes::paneCount] = {};
    int rooms[UiStatusPanes::paneCount] = {};
    int tipPane = -2;
    wxString noticeText;
};
