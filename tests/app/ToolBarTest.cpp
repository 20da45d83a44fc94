/*
 * Tests the main frame's toolbar, from its static tables of button ids, sizes and right-click
 * rules to the bar the running application builds. The fixture sends mouse events straight to the
 * bar at a tool's position, and finds the first chord of the active document for selection tests.
 * Tempo tests check that the spin box clamps to its range and reports to the sink set through
 * UiToolBar::setTempoSink, the application and the score's starting tempo. Other tests check key
 * filtering for text fields, that check buttons match what the menus check, and how the bar's art
 * paints checked and hovered faces.
 */
#include "ShellFixture.h"
#include "ToolkitInput.h"

#include "app/UiCommandStates.h"
#include "app/UiDocument.h"
#include "app/UiLook.h"
#include "app/UiMainFrame.h"
#include "app/UiMenus.h"
#include "app/UiQuorvaneView.h"
#include "app/UiToolBar.h"
#include "commands/EdCommandTable.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"

#include <wx/dcmemory.h>
#include <wx/spinctrl.h>

#include <algorithm>

namespace {

class ToolBarTest : public ShellTest
{
protected:
    // The sink is a static hook; clearing it here stops a lambda that captured a finished test's
    // locals from being called by a later test.
    ~ToolBarTest() override { UiToolBar::setTempoSink(nullptr); }
    UiMainFrame& frame() { return *app().mainFrame(); }
    UiToolBar& bar() { return *frame().toolBar(); }

    wxPoint centreOf(int index)
    {
        // The point is 4 pixels in from the tool rectangle's top-left corner, not its true centre:
        // a tool at (100, 2) gives (104, 6); an index with no item gives (-1, -1).
        wxAuiToolBarItem* item = bar().FindToolByIndex(index);
        return item ? bar().GetToolRect(item->GetId()).GetPosition() + wxPoint(4, 4) : wxPoint(-1, -1);
    }
    void mouse(wxEventType type, int index)
    {
        wxMouseEvent event(type);
        wxPoint at = centreOf(index);
        event.SetPosition(at);
        event.SetEventObject(&bar());
        event.m_rightDown = type == wxEVT_RIGHT_DOWN;
        // The event goes straight to the bar's own handler, not through the toolkit's dispatch;
        // m_rightDown is set only on the press, so the release reports the button as up.
        bar().GetEventHandler()->ProcessEvent(event);
    }
    void rightClick(int down, int up)
    {
        mouse(wxEVT_RIGHT_DOWN, down);
        // Pressing and releasing over different indices lets a test check that the release, not
        // the press, decides what happens.
        mouse(wxEVT_RIGHT_UP, up);
        pump();
    }
    MnChord* firstChord()
    {
        // Null when no document is active or no work has a score with a staff; otherwise the first
        // chord of voice 0, measure 0, staff 0 of the first such score.
        QuorvaneDocument* document = EdContext::current().activeDocument();
        if (!document)
            return nullptr;
        for (int i = 0; i < document->works().count(); ++i) {
            MnElement* work = document->works()[i];
            MnScore* score = nullptr;
            // A sheet-music work holds its score, while a score work is the score itself, so both
            // kinds are searched.
            if (work->isKindOf(MnSheetMusic::staticClass()))
                score = static_cast<MnSheetMusic*>(work)->score();
            else if (work->isKindOf(MnScore::staticClass()))
                score = static_cast<MnScore*>(work);
            if (score && score->staffCount() > 0)
                return score->staff(0)->measure(0)->voiceChords(0)[0];
        }
        return nullptr;
    }
};

// Records the commands a row receives in place of its handler.
std::vector<unsigned> received;
// Set by the replacement Play handler from the editor's pause request as it stood when the command
// ran.
bool pauseRequested = false;

}

TEST(ToolBarLayout, buttonsAndSizes)
{
    int separators = 0;
    // Separators are the zero entries of the button table.
    for (unsigned id : UiToolBar::buttons)
        separators += id == 0;
    EXPECT_EQ(separators, 9);
    EXPECT_EQ(UiToolBar::buttons[19], 32791u);
    EXPECT_EQ(UiToolBar::buttons[UiToolBar::tempoIndex], 32830u);
    EXPECT_EQ(UiToolBar::buttons[UiToolBar::playIndex], 32786u);

    struct Row
    {
        int icon, image, height, button;
        unsigned strip;
    };
    // 96, 120, 144 and 192 dpi.
    const Row rows[] = {{32, 24, 40, 28, 130}, {40, 32, 53, 37, 180}, {48, 32, 53, 37, 180}, {64, 48, 80, 56, 180}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.icon);
        int c = UiToolBar::imageSize(row.icon);
        EXPECT_EQ(c, row.image);
        EXPECT_EQ(UiToolBar::barHeight(c), row.height);
        EXPECT_EQ(UiToolBar::buttonSize(c), row.button);
        EXPECT_EQ(UiToolBar::stripFor(c), row.strip);
    }

    // Indices that take a right click; all of them clear the selection on release except 40.
    const int taking[] = {7, 12, 13, 17, 18, 19, 20, 21, 22, 23, 33, 34, 35, 40};
    for (int i = 0; i < UiToolBar::buttonCount; ++i) {
        bool listed = std::find(std::begin(taking), std::end(taking), i) != std::end(taking);
        EXPECT_EQ(UiToolBar::takesRightClick(i), listed) << i;
        EXPECT_EQ(UiToolBar::clearsOnRightRelease(i), listed && i != 40) << i;
    }
}

TEST_F(ToolBarTest, theBarHoldsItsButtonsAndTheTempoBox)
{
    ASSERT_TRUE(start());
    ASSERT_EQ(bar().GetToolCount(), size_t(UiToolBar::buttonCount));
    for (int i = 0; i < UiToolBar::buttonCount; ++i) {
        wxAuiToolBarItem* item = bar().FindToolByIndex(i);
        ASSERT_NE(item, nullptr);
        // The tempo box is also a tool item, so its id is checked against the table like any
        // button's.
        if (UiToolBar::buttons[i] == 0)
            EXPECT_EQ(item->GetKind(), wxITEM_SEPARATOR) << i;
        else
            EXPECT_EQ(UiMenus::commandId(item->GetId()), UiToolBar::buttons[i]) << i;
    }
    wxSpinCtrl* tempo = bar().tempoBox();
    ASSERT_NE(tempo, nullptr);
    // The box starts at 80 within 40 to 208, and the application reports the same tempo before any
    // change.
    EXPECT_EQ(tempo->GetTextValue(), "80");
    EXPECT_EQ(tempo->GetMin(), 40);
    EXPECT_EQ(tempo->GetMax(), 208);
    EXPECT_EQ(app().toolbarTempo(), 80);
    EXPECT_TRUE(frame().layout().GetPane(&bar()).IsShown());
}

TEST_F(ToolBarTest, theTempoBoxFeedsThePlayer)
{
    std::vector<int> tempos;
    // The sink is set before start, so the bar that start builds reports to it from the beginning.
    UiToolBar::setTempoSink([&](int bpm) { tempos.push_back(bpm); });
    ASSERT_TRUE(start());
    wxSpinCtrl* tempo = bar().tempoBox();
    // Typed: the text changes and the box says so.
    tempos.clear();
    tempo->SetValue("300");
    // SetValue does not send a text event, so one is sent by hand, as typing would; the reported
    // value 300 is clamped to the box's maximum of 208.
    wxCommandEvent typed(wxEVT_TEXT, tempo->GetId());
    typed.SetEventObject(tempo);
    tempo->GetEventHandler()->ProcessEvent(typed);
    pump();
    ASSERT_FALSE(tempos.empty());
    EXPECT_EQ(tempos.back(), 208);
    EXPECT_EQ(app().toolbarTempo(), 208);

    // Set from code, the value reaches the player too.
    tempos.clear();
    // A tempo set from code reaches the sink with no pump, and is clamped as well: 12 becomes 40,
    // and the box shows 40.
    app().setToolbarTempo(132);
    ASSERT_FALSE(tempos.empty());
    EXPECT_EQ(tempos.back(), 132);
    app().setToolbarTempo(12);
    EXPECT_EQ(tempos.back(), 40);
    EXPECT_EQ(tempo->GetTextValue(), "40");
}

// What the box shows is the score's starting tempo: once the score is
// opened, and again when its mark changes.
TEST_F(ToolBarTest, theTempoBoxShowsTheStartingTempoOfTheScore)
{
    const std::string path = root + "/Tempo.qrv";
    {
        QuorvaneDocument document;
        document.OnNewDocument();
        auto* sheet = new MnSheetMusic;
        document.addWork(sheet);
        // The score is saved with tempo 72 and started from that file, so 72 has to come from the
        // score, not from the box's default of 80.
        ASSERT_TRUE(sheet->score()->tempo(0)->setBeatUnit(90720));
        ASSERT_TRUE(sheet->score()->tempo(0)->setBeatsPerMinute(72));
        ASSERT_TRUE(document.saveScore(BcString::fromFileName(path.c_str())));
    }
    ASSERT_TRUE(start({path}));
    pump();
    EXPECT_EQ(app().toolbarTempo(), 72);

    MnChord* chord = firstChord();
    ASSERT_NE(chord, nullptr);
    MnTempo* mark = chord->measure()->staff()->score()->tempo(0);
    {
        // As the tempo page writes it.
        EdCommand edit;
        // The mark is changed inside the scope of an EdCommand marked modified; after the pump the
        // box shows 999 clamped to 208.
        ASSERT_TRUE(mark->setBeatsPerMinute(999));
        edit.modified = true;
    }
    pump();
    EXPECT_EQ(app().toolbarTempo(), 208);
}

TEST_F(ToolBarTest, aRightClickOnADurationClearsTheSelectionFirst)
{
    ASSERT_TRUE(start({writeScore("Score.qrv")}));
    EdView* view = EdContext::current().activeView();
    ASSERT_NE(view, nullptr);
    MnChord* chord = firstChord();
    ASSERT_NE(chord, nullptr);
    // The duration starts at half, so a right click on Quarter that sets a quarter shows a change.
    EdContext::current().noteInput().inputDuration = MnTicksHalf;
    view->selection().add(chord);
    pump();
    rightClick(19, 19);  // Quarter
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(EdContext::current().noteInput().inputDuration, MnTicksQuarter);

    // Pressed on Quarter, released over Whole: the clearing follows the
    // release; the bar completes no click across buttons.
    view->selection().add(firstChord());
    pump();
    // Both 19 and 17 are right-click buttons, so the release over 17 clears the selection, but no
    // duration is set because the press and release hit different buttons.
    rightClick(19, 17);
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(EdContext::current().noteInput().inputDuration, 0);

    // Released over New, which clears nothing.
    view->selection().add(firstChord());
    pump();
    // Index 0 is not in the right-click list, so a release over it leaves the selection alone.
    rightClick(19, 0);
    EXPECT_FALSE(view->selection().isEmpty());
    view->selection().clear();

    // A right click on a button not listed stays a right click.
    EdContext::current().noteInput().inputDuration = 0;
    // Index 25 is not in the list, so the right click does not turn on dotted input.
    rightClick(25, 25);  // Dotted
    EXPECT_FALSE(EdContext::current().noteInput().inputDotted);
}

TEST_F(ToolBarTest, aRightClickOnPlayAsksForAPause)
{
    ASSERT_TRUE(start({writeScore("Score.qrv")}));
    // The real Play row is saved here and restored at the end; the replacement records each call
    // and resets the pause request, so every click reports only its own request.
    EdCommandTable::Row original = *EdCommandTable::find(32786);
    received.clear();
    EdCommandTable::add({32786,
                         [](unsigned id) {
                             received.push_back(id);
                             pauseRequested = EdContext::current().pauseToggleRequest();
                             EdContext::current().pauseToggleRequest() = false;
                         },
                         &EdCommandTable::always});
    // Wide enough for every button.
    frame().SetSize(1600, 800);
    pump();
    rightClick(UiToolBar::playIndex, UiToolBar::playIndex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(pauseRequested);

    // A left click plays without the request.
    mouse(wxEVT_LEFT_DOWN, UiToolBar::playIndex);
    mouse(wxEVT_LEFT_UP, UiToolBar::playIndex);
    pump();
    // The left click runs the same command, and the request read this time is false.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(pauseRequested);
    EdCommandTable::add(original);
}

TEST_F(ToolBarTest, plainKeysTypedIntoATextFieldStayThere)
{
    ASSERT_TRUE(start());
    // Runs 57602 until the document manager has no current document, leaving only the frame to
    // take keys.
    while (app().documentManager()->GetCurrentDocument()) {
        frame().runCommand(57602);
        pump();
    }
    // With no document window the frame takes the keys of any window, but
    // not what a text field types.
    int reached = 0;
    frame().Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        ++reached;
        event.Skip();
    });
    wxWindow* tempo = bar().tempoBox();
    // The tempo box counts as a text field, the bar itself does not.
    EXPECT_TRUE(UiCommandStates::textFieldHasFocus(tempo));
    EXPECT_FALSE(UiCommandStates::textFieldHasFocus(&bar()));
    wxWindow* pane = frame().paneWindow(UiMainFrame::properties);
    struct Row
    {
        const char* name;
        wxWindow* target;
        int key;
        bool ctrl, alt;
        int reaches;
    };
    // Plain keys aimed at the tempo box never reach the frame, while Ctrl combinations and
    // function keys reach it once; the same digit aimed at a pane reaches it.
    const Row rows[] = {
        {"digit into the tempo box", tempo, '1', false, false, 0},
        {"Delete", tempo, WXK_DELETE, false, false, 0},
        {"an arrow", tempo, WXK_UP, false, false, 0},
        {"keypad plus", tempo, WXK_NUMPAD_ADD, false, false, 0},
        {"P", tempo, 'P', false, false, 0},
        {"Ctrl+S stays global", tempo, 'S', true, false, 1},
        {"Ctrl+Alt+C stays global", tempo, 'C', true, true, 1},
        {"a function key stays global", tempo, WXK_F5, false, false, 1},
        {"a digit over a pane", pane, '1', false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reached = 0;
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = row.key;
        event.SetControlDown(row.ctrl);
        event.SetAltDown(row.alt);
        event.SetEventObject(row.target);
        // FilterEvent is called directly; the handler bound on the frame counts each key that gets
        // there and skips it on.
        app().FilterEvent(event);
        EXPECT_EQ(reached, row.reaches);
    }
}

// A button of a mode or a choice shows whether it is on, as the Note and
// Play menus check their items: the state is the editor's, whether a menu
// command, a key or an Undo changed it.
TEST_F(ToolBarTest, modeButtonsShowTheStateTheMenusShow)
{
    ASSERT_TRUE(start({writeScore("Score.qrv")}));
    frame().SetSize(1600, 800);
    pump();
    // Ids of the buttons that show an on or off state; these must be check items and every other
    // non-zero entry a normal item.
    const std::vector<unsigned> modes = {32789, 32790, 32791, 32792, 32809, 32810, 32811,
                                         32833, 32813, 32851, 32786};
    for (int i = 0; i < UiToolBar::buttonCount; ++i) {
        const unsigned id = UiToolBar::buttons[i];
        const bool mode = std::find(modes.begin(), modes.end(), id) != modes.end();
        // The tempo box is neither a check nor a normal button, so its index is skipped.
        if (i == UiToolBar::tempoIndex)
            continue;  // the tempo box
        EXPECT_EQ(bar().FindToolByIndex(i)->GetKind(), id == 0 ? wxITEM_SEPARATOR : mode ? wxITEM_CHECK : wxITEM_NORMAL)
            << "button " << i;
    }
    // Every mode button pressed exactly where the menus check their item.
    auto agree = [&](const char* when) {
        SCOPED_TRACE(when);
        // The inputs are gathered from the frame just as the menus use them, so each mode button's
        // toggle must equal the table's checked state for its id.
        const EdCommandInputs inputs = UiCommandStates::gather(&frame());
        for (unsigned id : modes)
            EXPECT_EQ(bar().GetToolToggled(UiMenus::itemId(id)), EdCommandTable::state(id, inputs).checked) << id;
    };
    auto pressed = [&](unsigned id) { return bar().GetToolToggled(UiMenus::itemId(id)); };

    frame().runCommand(32851);  // Note/Second voice
    frame().runCommand(32792);  // Note/Duration/Eighth
    pump();
    agree("after the menu");
    EXPECT_TRUE(pressed(32851));
    EXPECT_TRUE(pressed(32792));
    EXPECT_FALSE(pressed(32833));

    // F8 (Dotted) in the score view.
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    // F8 goes through the canvas widget's own key handling, not through a frame command, so the
    // button must follow editor state whatever changed it.
    ASSERT_TRUE(ToolkitInput::press(view->canvas(), GDK_KEY_F8));
    pump();
    agree("after F8");
    EXPECT_TRUE(pressed(32833));

    // A click on a pressed button turns its mode off; the button follows.
    frame().runCommand(32851);
    pump();
    agree("after Second voice again");
    EXPECT_FALSE(pressed(32851));

    // The whole rest selected gives its value; the Quarter command makes it
    // a quarter, and Undo brings back the whole rest and its value.
    MnChord* rest = firstChord();
    ASSERT_NE(rest, nullptr);
    EdContext::current().activeView()->selection().add(rest);
    // The selection change is announced explicitly so the bar refreshes from the new selection.
    app().selectionChanged();
    pump();
    agree("with the rest selected");
    EXPECT_TRUE(pressed(32789));
    EXPECT_TRUE(pressed(32813));
    frame().runCommand(32791);
    pump();
    agree("after Quarter");
    EXPECT_TRUE(pressed(32791));
    // Undo must restore both the whole rest and the pressed state of its duration button.
    ASSERT_TRUE(frame().runCommand(57643));  // Edit/Undo
    pump();
    agree("after Undo");
    EXPECT_TRUE(pressed(32789));
    EXPECT_FALSE(pressed(32791));
}

// A mode button under the pointer never looks checked when it is not: the
// face of each state as the bar's art paints it, a pixel inside its frame.
TEST_F(ToolBarTest, aHoveredButtonDoesNotLookChecked)
{
    ASSERT_TRUE(start({writeScore("Score.qrv")}));
    pump();
    // The art draws a stand-alone check item onto a white 24 by 24 bitmap, so only the state bits
    // differ between the four paintings.
    UiToolBarArt art;
    wxAuiToolBarItem item;
    item.SetKind(wxITEM_CHECK);
    const wxRect rect(0, 0, 24, 24);
    auto inside = [&](int state) {
        wxBitmap painted(rect.width, rect.height, 24);
        wxMemoryDC dc(painted);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        item.SetState(state);
        art.DrawButton(dc, &bar(), item, rect);
        wxColour colour;
        // The pixel at (3, 3) lies inside the button's frame, where a fill shows but a hover frame
        // alone does not.
        dc.GetPixel(3, 3, &colour);
        return colour;
    };
    const wxColour plain = inside(0);
    const wxColour hovered = inside(wxAUI_BUTTON_STATE_HOVER);
    const wxColour checked = inside(wxAUI_BUTTON_STATE_CHECKED);
    // With checked and hover both set, the face must equal the checked one, so hovering never
    // hides the checked fill.
    const wxColour both = inside(wxAUI_BUTTON_STATE_CHECKED | wxAUI_BUTTON_STATE_HOVER);
    EXPECT_EQ(hovered, plain) << "hovered: framed only";
    EXPECT_NE(checked, plain) << "checked: filled";
    EXPECT_EQ(both, checked) << "checked stays filled under the pointer";
}
