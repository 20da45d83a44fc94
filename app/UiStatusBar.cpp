/*
 * Draws and drives a status bar whose panes the bar paints itself instead of using native fields.
 * On each idle pass, refresh collects program state into UiStatusPanes inputs and builds the pane
 * states. It then puts any notice in the cursor pane, remeasures each pane's room and repaints
 * only when a state or a room changed. Painting, clicks, the wheel and motion all call paneRects,
 * which lays the panes out from the client size, the scale and the rooms measureRooms stores, so
 * every handler sees the same layout. Clicks and wheel turns become posted menu commands or
 * flipped toggles. Motion sets a tool tip per pane and caches the pane in tipPane.
 */
#include "app/UiStatusBar.h"

#include "app/Quorvane.h"
#include "app/UiCommandStates.h"
#include "app/UiLook.h"
#include "app/UiMainFrame.h"
#include "app/UiMenus.h"
#include "app/UiMidi.h"
#include "platform/gui/UiScale.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <iterator>

namespace {

// The pixel gap handed to the pane layout with the scale.
constexpr int paneGap = 2;

wxString wxTextOfWide(const std::wstring& text)
{
    return wxString(text.c_str());
}

}

UiStatusBar::UiStatusBar(UiMainFrame* frame, Quorvane& app)
    // Without wxSTB_SHOW_TIPS: the bar sets a tip of its own for each pane,
    // which the toolkit refuses on a bar that shows its fields' texts as tips.
    : wxStatusBar(frame, wxID_ANY, wxFULL_REPAINT_ON_RESIZE), frame(frame), app(app)
{
    // A single native field; every pane is drawn by draw.
    SetFieldsCount(1);
    // A paint background style is needed for the wxAutoBufferedPaintDC used in onPaint, and it
    // stops the toolkit erasing the bar before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The fallback text for the turn pane, kept when loadString returns null.
    states[UiStatusPanes::turn].text = L"\tTURN";
    if (const wchar_t* turn = app.loadString(10055))
        states[UiStatusPanes::turn].text = turn;
    Bind(wxEVT_PAINT, &UiStatusBar::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &UiStatusBar::onClick, this);
    Bind(wxEVT_RIGHT_DOWN, &UiStatusBar::onClick, this);
    Bind(wxEVT_MOUSEWHEEL, &UiStatusBar::onWheel, this);
    Bind(wxEVT_MOTION, &UiStatusBar::onMotion, this);
    Bind(wxEVT_SIZE, &UiStatusBar::onSize, this);
}

void UiStatusBar::paneRects(UiStatusPanes::Rect rects[UiStatusPanes::paneCount]) const
{
    wxSize size = GetClientSize();
    // Whether a notice is shown is passed to the layout, so showing or clearing one can move
    // panes.
    UiStatusPanes::layout(size.x, size.y, UiScale::s(), paneGap, rects, rooms, !noticeText.empty());
}

void UiStatusBar::measureRooms()
{
    auto textWidth = [this](const std::wstring& text) {
        // An empty text measures 0, which below gives the pane no room.
        return text.empty() ? 0 : GetTextExtent(wxTextOfWide(UiStatusPanes::shownText(text))).x;
    };
    // The sizing texts are measured on the first call only.
    if (!sizingMeasured) {
        for (int i = 0; i < UiStatusPanes::paneCount; ++i) {
            int widest = 0;
            for (const std::wstring& text : UiStatusPanes::sizingTexts(i))
                widest = std::max(widest, textWidth(text));
            // A pane with no measurable sizing text gets room 0 rather than roomFor of 0.
            sizingRooms[i] = widest ? UiStatusPanes::roomFor(i, widest) : 0;
        }
        sizingMeasured = true;
    }
    for (int i = 0; i < UiStatusPanes::paneCount; ++i) {
        // Idle passes come often; a text is measured when it changes.
        if (states[i].text != measuredTexts[i]) {
            measuredTexts[i] = states[i].text;
            // The stretching pane's text (a notice, or the cursor position)
            // at its most compact, which the others make room for.
            const bool stretching = UiStatusPanes::definition(i).style & UiStatusPanes::stretch;
            measuredWidths[i] = textWidth(stretching ? UiStatusPanes::withBlankRuns(states[i].text,
                                                                                     UiStatusPanes::fewestBlanks)
                                                     : states[i].text);
        }
        // A fixed pane keeps at least its sizing room. With a sizing room of 80, a text needing 95
        // gets 95 and a text needing 60 still gets 80, so the pane does not shrink as its text
        // gets shorter. The stretching pane takes only its own text's room.
        const int textRoom = measuredWidths[i] ? UiStatusPanes::roomFor(i, measuredWidths[i]) : 0;
        if (UiStatusPanes::definition(i).style & UiStatusPanes::stretch)
            rooms[i] = textRoom;
        else
            rooms[i] = std::max(sizingRooms[i], textRoom);
    }
}

void UiStatusBar::refresh()
{
    UiStatusPanes::Inputs inputs;
    inputs.commands = UiCommandStates::inputs(frame);
    EdContext& context = EdContext::current();
    inputs.keyboardOctave = context.noteInput().keyboardOctave;
    inputs.keyboardTranspose = context.noteInput().keyboardTranspose;
    if (UiMidi* midi = app.editingContext().midiService()) {
        const BcString& name = midi->input().deviceName();
        // The device name goes through UTF-8 into a wide string for the pane inputs.
        inputs.midiDeviceName = wxString::FromUTF8(name.toNarrow(BcString::utf8CodePage)).ToStdWstring();
    }
    // The saved volume is read only with the player open; otherwise it is 0.
    inputs.savedVolume = inputs.commands.playerOpen ? context.playerSavedVolume() : 0;
    inputs.cursorText = UiStatusPanes::cursorText(context.activeDocument(), context.activeView());

    UiStatusPanes::State next[UiStatusPanes::paneCount];
    UiStatusPanes::states(inputs, next);
    // The notice replaces the cursor text after the states are built, so it reaches the comparison
    // below like any other change.
    if (!noticeText.empty())
        next[UiStatusPanes::cursor].text = noticeText.ToStdWstring();
    bool changed = false;
    for (int i = 0; i < UiStatusPanes::paneCount; ++i) {
        // A kept text is copied in before the comparison, so keeping counts as no change.
        if (next[i].keepText)
            next[i].text = states[i].text;
        if (next[i].text != states[i].text || next[i].enabled != states[i].enabled ||
            next[i].highlighted != states[i].highlighted)
            changed = true;
        states[i] = next[i];
    }
    // The rooms are saved beforehand, because a wider text can move the layout even when no state
    // flag changed.
    int before[UiStatusPanes::paneCount];
    std::copy(std::begin(rooms), std::end(rooms), before);
    measureRooms();
    if (!std::equal(std::begin(rooms), std::end(rooms), before))
        changed = true;
    if (changed)
        Refresh(false);
}

void UiStatusBar::showNotice(const wxString& text)
{
    noticeText = text;
    // -2 matches neither a pane nor the -1 for no pane, so the next motion always sets the tip
    // again, even over the same pane, and picks up the notice.
    tipPane = -2;
    refresh();
}

void UiStatusBar::clearNotice()
{
    // Without a notice there is nothing to clear and no refresh is made.
    if (noticeText.empty())
        return;
    noticeText.clear();
    tipPane = -2;
    refresh();
}

void UiStatusBar::OnInternalIdle()
{
    wxStatusBar::OnInternalIdle();
    // A hidden bar skips the refresh and its measuring.
    if (IsShown())
        refresh();
}

void UiStatusBar::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    draw(dc);
}

void UiStatusBar::draw(wxDC& dc)
{
    wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    wxColour greyed = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
    paneRects(rects);
    for (int i = 0; i < UiStatusPanes::paneCount; ++i) {
        const UiStatusPanes::Rect& r = rects[i];
        if (r.isEmpty())
            continue;
        wxRect area(r.x, r.y, r.width, r.height);
        const UiStatusPanes::State& state = states[i];
        int style = UiStatusPanes::definition(i).style;
        if (state.highlighted) {
            // The highlight fill goes down first so the bevel lines draw over it.
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(UiLook::highlightFill()));
            dc.DrawRectangle(area);
        }
        if (!(style & UiStatusPanes::noBorders)) {
            // Sunken, or raised for a pop-out pane.
            bool raised = (style & UiStatusPanes::popOut) != 0;
            // Top and left edges use one colour, bottom and right the other. Light at top-left
            // looks raised, shadow there looks sunken.
            dc.SetPen(wxPen(raised ? light : shadow));
            dc.DrawLine(area.GetLeft(), area.GetTop(), area.GetRight(), area.GetTop());
            dc.DrawLine(area.GetLeft(), area.GetTop(), area.GetLeft(), area.GetBottom());
            dc.SetPen(wxPen(raised ? shadow : light));
            // The bottom line runs one pixel past the right edge to cover the corner.
            dc.DrawLine(area.GetLeft(), area.GetBottom(), area.GetRight() + 1, area.GetBottom());
            dc.DrawLine(area.GetRight(), area.GetTop(), area.GetRight(), area.GetBottom());
            // Shrinks the area inside the bevel, so the highlight frame and the text do not
            // overwrite it.
            area.Deflate(2, 1);
        }
        if (state.highlighted) {
            dc.SetPen(wxPen(UiLook::highlightFrame()));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(area);
        }
        if (state.text.empty())
            continue;
        dc.SetTextForeground(state.enabled ? text : greyed);
        // Centring is decided from the raw text, before shownText gives what is drawn.
        bool centred = UiStatusPanes::isCentred(state.text);
        std::wstring shown = UiStatusPanes::shownText(state.text);
        // The cursor position's blanks give way where the pane is narrow.
        if (style & UiStatusPanes::stretch)
            shown = UiStatusPanes::fitted(i, shown, r.width,
                                          [&dc](const std::wstring& text) { return dc.GetTextExtent(wxTextOfWide(text)).x; });
        wxString label = wxTextOfWide(shown);
        // Clipping keeps a text that is still too long inside its pane.
        dc.SetClippingRegion(area);
        dc.DrawLabel(label, area, (centred ? wxALIGN_CENTER_HORIZONTAL : wxALIGN_LEFT) | wxALIGN_CENTER_VERTICAL);
        dc.DestroyClippingRegion();
    }
}

void UiStatusBar::onClick(wxMouseEvent& event)
{
    UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
    paneRects(rects);
    // Both the left and the right button arrive here; the pane under the point picks the action.
    int pane = UiStatusPanes::clickedPane(rects, event.GetX(), event.GetY());
    UiStatusPanes::Click click = UiStatusPanes::clickOn(pane);
    EdContext::Toggles& toggles = EdContext::current().toggles();
    switch (click.action) {
    case UiStatusPanes::postCommand: {
        // The command is posted, not run here, so it goes through the normal menu route after this
        // handler returns.
        wxCommandEvent command(wxEVT_MENU, UiMenus::itemId(click.command));
        command.SetEventObject(this);
        wxPostEvent(this, command);
        break;
    }
    case UiStatusPanes::toggleSnap: toggles.snapGuideLines = !toggles.snapGuideLines; break;
    case UiStatusPanes::toggleOrtho: toggles.orthoMode = !toggles.orthoMode; break;
    case UiStatusPanes::nothing: break;
    }
    // Command states are invalidated after any click, even one that does nothing, so the next
    // refresh shows a flipped toggle.
    UiCommandStates::invalidate();
}

void UiStatusBar::onWheel(wxMouseEvent& event)
{
    UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
    paneRects(rects);
    // Only a turn over the volume pane passes a pane; anywhere else -1 goes to wheelCommand.
    int pane = rects[UiStatusPanes::volume].contains(event.GetX(), event.GetY()) ? int(UiStatusPanes::volume) : -1;
    unsigned command =
        UiStatusPanes::wheelCommand(pane, EdContext::current().playerIsOpen(), event.GetWheelRotation());
    if (!command) {
        // No command: the wheel event is skipped on so other handlers can take it.
        event.Skip();
        return;
    }
    wxCommandEvent post(wxEVT_MENU, UiMenus::itemId(command));
    post.SetEventObject(this);
    wxPostEvent(this, post);
}

void UiStatusBar::onMotion(wxMouseEvent& event)
{
    // Skipped first so the default motion handling runs whatever happens to the tip.
    event.Skip();
    UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
    paneRects(rects);
    int pane = -1;
    // The last pane that contains the point wins; -1 means none.
    for (int i = 0; i < UiStatusPanes::paneCount; ++i)
        if (rects[i].contains(event.GetX(), event.GetY()))
            pane = i;
    // The tip is set again only when the pointer enters a different pane, not on every move.
    if (pane == tipPane)
        return;
    tipPane = pane;
    // No pane, or a pane with no tip string, gives no text and so unsets the tip.
    unsigned tip = pane >= 0 ? UiStatusPanes::definition(pane).tipString : 0;
    const wchar_t* text = tip ? app.loadString(tip) : nullptr;
    // A notice may not fit its pane: the tip shows it whole.
    if (pane == UiStatusPanes::cursor && !noticeText.empty())
        SetToolTip(noticeText);
    else if (text)
        SetToolTip(wxString(text));
    else
        UnsetToolTip();
}

void UiStatusBar::onSize(wxSizeEvent& event)
{
    event.Skip();
    // The layout depends on the width, so the whole bar is repainted, without an erase.
    Refresh(false);
}
