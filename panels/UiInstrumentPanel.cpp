/*
 * Keeps a static list of every live panel, which the constructor adds to and the destructor
 * removes from, so the static helpers can repaint or query all panels at once. Construction also
 * clears the held-key state that all panels share through UiHeldKeys. Paint events hand a wx
 * painter and the client size to paint(). Key events are passed on to the application's main
 * frame, or else the top-level parent.
 */
#include "panels/UiInstrumentPanel.h"

#include "app/Quorvane.h"
#include "app/UiFrameKeyboard.h"
#include "app/UiMainFrame.h"
#include "panels/UiHeldKeys.h"
#include "panels/UiWxPainter.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/toplevel.h>

#include <algorithm>

std::vector<UiInstrumentPanel*> UiInstrumentPanel::live;

// wxWANTS_CHARS lets the panel receive every key, and the paint-only background style stops the
// background being erased, so paint() must cover the whole client area.
UiInstrumentPanel::UiInstrumentPanel(wxWindow* parent, wxWindowID id)
    : UiPanel(parent, id, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_HAND));
    UiHeldKeys::clearAll();
    live.push_back(this);
    Bind(wxEVT_PAINT, &UiInstrumentPanel::onPaint, this);
    Bind(wxEVT_SIZE, &UiInstrumentPanel::onSize, this);
    Bind(wxEVT_KEY_DOWN, &UiInstrumentPanel::onKey, this);
    Bind(wxEVT_KEY_UP, &UiInstrumentPanel::onKey, this);
}

// Dropping the pointer here stops the static helpers from reaching a destroyed panel.
UiInstrumentPanel::~UiInstrumentPanel()
{
    auto found = std::find(live.begin(), live.end(), this);
    if (found != live.end())
        live.erase(found);
}

void UiInstrumentPanel::selectionChanged()
{
    Refresh();
}

const std::vector<UiInstrumentPanel*>& UiInstrumentPanel::panels()
{
    return live;
}

// Matches by address only, so any window that is not registered gives false.
bool UiInstrumentPanel::isPanel(const wxWindow* window)
{
    return std::find(live.begin(), live.end(), window) != live.end();
}

void UiInstrumentPanel::invalidateAll()
{
    for (UiInstrumentPanel* panel : live)
        panel->Refresh();
}

void UiInstrumentPanel::refreshAll(bool updateNow)
{
    // A copy: a refresh may not change the list, but nothing here relies on it.
    const std::vector<UiInstrumentPanel*> current = live;
    for (UiInstrumentPanel* panel : current)
        panel->refreshKeys(updateNow);
}

// The return value is whatever clearMidiInput reports, and panels are repainted only when it is
// true.
bool UiInstrumentPanel::releaseMidiInputKeys()
{
    const bool any = UiHeldKeys::clearMidiInput();
    if (any)
        invalidateAll();
    return any;
}

bool UiInstrumentPanel::isShowing() const
{
    return IsShownOnScreen();
}

void UiInstrumentPanel::onPaint(wxPaintEvent&)
{
    wxPaintDC target(this);
    UiWxPainter painter(this, &target);
    const wxSize size = GetClientSize();
    paint(painter, size.x, size.y);
}

// Skip lets the base handling still run; while the top-level window is minimized, the repaint is
// skipped, and otherwise Update paints at once instead of waiting.
void UiInstrumentPanel::onSize(wxSizeEvent& event)
{
    event.Skip();
    wxTopLevelWindow* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow);
    if (top && top->IsIconized())
        return;
    Refresh();
    Update();
}

void UiInstrumentPanel::onKey(wxKeyEvent& event)
{
    // A floating pane's top-level parent is its own small frame: the keys
    // go to the main window all the same.
    if (UiFrameKeyboard::goesToMenuBar(event)) {
        event.Skip();
        return;
    }
    // The main frame is used when the application exists and has one, so a panel inside a separate
    // small frame still reaches it.
    wxWindow* top = Quorvane::exists() && Quorvane::instance().mainFrame()
                        ? static_cast<wxWindow*>(Quorvane::instance().mainFrame())
                        : wxGetTopLevelParent(this);
    // With no target, or when the panel is its own top-level window, normal handling takes the key
    // to avoid sending it back to itself.
    if (!top || top == this) {
        event.Skip();
        return;
    }
    // The copy is re-addressed to the target window, so its handlers see the event as their own.
    wxKeyEvent copy(event);
    copy.SetEventObject(top);
    copy.SetId(top->GetId());
    top->GetEventHandler()->ProcessEvent(copy);
}

// Bounds are half-open: with a 200x50 client area, (199,49) is inside and (200,10) is not.
bool UiInstrumentPanel::containsClientPoint(int x, int y) const
{
    const wxSize size = GetClientSize();
    return x >= 0 && y >= 0 && x < size.x && y < size.y;
}

// The mouse is captured only when not already held. A press outside the client area keeps the
// capture but is skipped and returns false.
bool UiInstrumentPanel::capturePress(wxMouseEvent& event)
{
    if (!HasCapture())
        CaptureMouse();
    if (containsClientPoint(event.GetX(), event.GetY()))
        return true;
    event.Skip();
    return false;
}
