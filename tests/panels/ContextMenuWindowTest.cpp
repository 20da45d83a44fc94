/*
 * Drives a real context menu window through the toolkit's input simulator. A three-entry menu is
 * shown in a frame, and the pointer is moved to the centre of the second entry. Once that entry is
 * hovered, the menu is painted into a bitmap and three pixels are compared with fixed colours. A
 * click then has to deliver the second entry's command to the command sink. settle pumps the event
 * loop until a condition holds or time runs out, because the display answers asynchronously.
 */
#include "app/ShellFixture.h"
#include "panels/UiContextMenu.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <vector>

namespace {

// Commands handed to the sink, in the order they arrived; cleared at the start of the test.
std::vector<int> sent;

void record(int command)
{
    sent.push_back(command);
}

// Lets the toolkit deliver what the display sent, until the condition
// holds or the time allowed has passed: an X server on a loaded machine
// may take long to answer.
template <class Condition>
bool settle(Condition done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(patientSeconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    // The condition is checked once more after the loop, so the state at the deadline decides the
    // result.
    return done();
}

wxColour pixel(const wxBitmap& bitmap, int x, int y)
{
    wxMemoryDC dc;
    dc.SelectObjectAsSource(bitmap);
    wxColour c;
    dc.GetPixel(x, y, &c);
    return c;
}

}  // namespace

TEST(ContextMenuWindowTest, thePointerHighlightsAnEntryAndTheReleaseSendsIt)
{
    sent.clear();
    // Sends every command the menu issues into the sent vector instead of to the application.
    UiContextMenu::setCommandSink(&record);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(50, 50), wxSize(240, 300));
    UiContextMenu* menu = new UiContextMenu(frame, 1);
    menu->SetSize(0, 0, 200, 200);
    for (int command : {32890, 32891, 32893})
        menu->list().addItem(new UiContextMenuItem(BcString("entry"), -1, command));
    menu->updateScroll(200, true);
    frame->Show();
    frame->Raise();
    ASSERT_TRUE(settle([&] { return menu->IsShownOnScreen(); }));

    const UiContextMenuList::Rect second = menu->list().entryRect(1, 200);
    // The centre of the second entry in the menu's client coordinates; it is converted to screen
    // coordinates for the simulator.
    const wxPoint inside((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    wxUIActionSimulator simulator;
    ASSERT_TRUE(simulator.MouseMove(menu->ClientToScreen(inside)));
    ASSERT_TRUE(settle([&] { return menu->list().hovered() == 1; })) << "hovered " << menu->list().hovered();

    wxBitmap painted(200, 200, 24);
    {
        // The inner scope ends the memory DC before the pixels are read, so the bitmap is no
        // longer held by it.
        wxMemoryDC dc(painted);
        menu->paint(dc, wxSize(200, 200));
    }
    const UiContextMenuList::Rect first = menu->list().entryRect(0, 200);
    // The hovered entry's left edge and a point three pixels inside it, compared with the same
    // spot on the unhovered first entry.
    const wxColour frameEdge = pixel(painted, second.left, inside.y);
    const wxColour fill = pixel(painted, second.left + 3, inside.y);
    const wxColour plain = pixel(painted, first.left + 3, (first.top + first.bottom) / 2);
    EXPECT_EQ(frameEdge, wxColour(242, 149, 54));
    EXPECT_EQ(fill, wxColour(255, 227, 149));
    EXPECT_EQ(plain, wxColour(240, 240, 240));

    ASSERT_TRUE(simulator.MouseClick());
    // The result is not checked here; the comparison below reports when nothing was sent.
    settle([&] { return !sent.empty(); });
    EXPECT_EQ(sent, std::vector<int>{32891});

    // Removes the sink so that commands issued after this test no longer reach the recording
    // function.
    UiContextMenu::setCommandSink(nullptr);
    frame->Destroy();
    // Destroy only schedules the frame's deletion; these yields let it finish before the next test
    // starts.
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}
