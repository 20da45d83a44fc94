/*
 * Drives a wx dialog built from a two-control template, a number edit with an up-down beside it,
 * through simulated clicks and checks what the edit shows after each one. The first test sets a
 * range and clicks the upper and lower halves of the arrows. It checks that the number stops at
 * both ends of the range, that the handler hears the edit before the up-down, and that a disabled
 * up-down steps nothing. The second test gives the edit too little width for "-12" and checks that
 * the host widens it and moves the arrows over. It then checks that a disabled buddy is left as it
 * is.
 */
#include "ShellFixture.h"
#include "ToolkitInput.h"

#include "app/UiDialogTemplates.h"
#include "app/UiWxControlHost.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

using K = UiControlKind;

// A number edit with its up-down at the narrow size the dialogs give them.
const UiControlTemplate upDownControls[] = {
    {10, K::edit, 0, 0, 30, 12, nullptr, 0},
    {11, K::upDown, 30, 0, 10, 12, nullptr, 0},
};
// The trailing 2 is the number of entries in upDownControls.
const UiDialogTemplate upDownSample = {902, 60, 20, "Up-down", upDownControls, 2};

class UpDownTest : public ShellTest
{
};

}

TEST_F(UpDownTest, theUpperHalfRaisesTheBuddyAndTheLowerHalfLowersItWithinTheRange)
{
    wxDialog window(nullptr, wxID_ANY, "Up-down");
    UiWxControlHost host(&window, upDownSample);
    window.Show();
    pump();
    // With the range 1 to 3 and a start of 2, one up gives 3 and a second up is held at 3. Three
    // downs then give 2, 1 and 1, which is what the steps table below expects.
    host.setRange(11, 1, 3);
    host.setText(10, "2");
    std::vector<std::string> told;
    // Each notification is logged with the edit's text at that moment, so the log shows both the
    // order of the notifications and the value each one saw.
    host.setHandler([&](int id, UiControlHost::Notification what) {
        told.push_back(std::to_string(id) + (what == UiControlHost::textChanged ? " text " : " scrolled ") +
                       host.text(10));
    });
    wxWindow* arrows = host.window(11);
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(arrows->GetSize(), window.ConvertDialogToPixels(wxSize(10, 12))) << "the template's size";
    const wxSize size = arrows->GetClientSize();
    // Clicks land at a quarter and at three quarters of the client height, well away from the
    // middle where the two arrows meet.
    const wxPoint upper(size.x / 2, size.y / 4);
    const wxPoint lower(size.x / 2, size.y * 3 / 4);

    struct Step
    {
        const char* name;
        wxPoint at;
        const char* number;
    };
    const Step steps[] = {
        {"up", upper, "3"},
        {"up at the top of the range", upper, "3"},
        {"down", lower, "2"},
        {"down", lower, "1"},
        {"down at the bottom of the range", lower, "1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(ToolkitInput::click(arrows, step.at));
        pump(1);
        EXPECT_EQ(host.text(10), step.number);
    }
    // Only the first up is checked: the edit reports its change first, then the up-down reports
    // its scroll, and both already see 3.
    EXPECT_EQ(told.front(), "10 text 3");
    EXPECT_EQ(told[1], "11 scrolled 3") << "the buddy tells first, then the up-down";

    told.clear();
    host.enable(11, false);
    ASSERT_TRUE(ToolkitInput::click(arrows, upper));
    pump(1);
    // The edit still holds 1 from the table's last step; an enabled up would have made it 2.
    EXPECT_EQ(host.text(10), "1") << "a disabled up-down steps nothing";
    EXPECT_TRUE(told.empty());
    // The click on the disabled control must not leave the mouse captured.
    EXPECT_FALSE(arrows->HasCapture());
    window.Hide();
}

// A buddy narrower than its numbers grows to hold the widest the arrows can
// reach, the arrows moving over with it; a greyed buddy is not stepped.
TEST_F(UpDownTest, theBuddyHoldsEveryNumberOfTheRangeAndAGreyedOneStaysAsItIs)
{
    const UiControlTemplate narrow[] = {
        {10, K::edit, 0, 0, 8, 12, nullptr, 0},
        {11, K::upDown, 8, 0, 10, 12, nullptr, 0},
    };
    const UiDialogTemplate layout = {903, 60, 20, "Up-down", narrow, 2};
    wxDialog window(nullptr, wxID_ANY, "Up-down");
    UiWxControlHost host(&window, layout);
    host.setRange(11, -12, 12);
    // The cast relies on the host creating an edit control as a wxTextCtrl.
    auto* edit = static_cast<wxTextCtrl*>(host.window(10));
    wxWindow* arrows = host.window(11);
    // "-12" is the widest text the range -12 to 12 can reach, because of its sign.
    // GetSizeFromTextSize turns its text width into the control width needed to show it.
    EXPECT_GE(edit->GetSize().x, edit->GetSizeFromTextSize(edit->GetTextExtent("-12").x).x);
    EXPECT_GE(arrows->GetPosition().x, edit->GetRect().GetRight() + 1) << "the arrows stand beside it";
    // The fitted client size has to reach past the moved arrows, or the dialog would cut them off.
    EXPECT_GE(host.fittedClientSize(&window).x, arrows->GetRect().GetRight() + 1);

    window.Show();
    pump();
    host.setText(10, "5");
    int told = 0;
    host.setHandler([&](int, UiControlHost::Notification) { ++told; });
    host.enable(10, false);
    // Two pixels from the top lies in the upper half, so an enabled buddy would go from 5 to 6.
    ASSERT_TRUE(ToolkitInput::click(arrows, wxPoint(arrows->GetClientSize().x / 2, 2)));
    pump(1);
    EXPECT_EQ(host.text(10), "5");
    EXPECT_EQ(told, 0);
    host.enable(10, true);
    ASSERT_TRUE(ToolkitInput::click(arrows, wxPoint(arrows->GetClientSize().x / 2, 2)));
    pump(1);
    // Once re-enabled, the same click steps 5 up to 6.
    EXPECT_EQ(host.text(10), "6");
    window.Hide();
}
