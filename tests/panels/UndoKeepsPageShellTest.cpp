#include "tests/panels/PagesShellFixture.h"

#include "app/ToolkitInput.h"
#include "app/UiWxControlHost.h"
#include "model/MnPart.h"
#include "model/MnWork.h"

#include <wx/textctrl.h>

namespace {

constexpr unsigned undoId = 57643;

class UndoKeepsPageShellTest : public PagesShellTest
{
};

}  // namespace

// An Undo made while typing in a page's box leaves the keys where they
// were or gives them to the score: the next key never lands in another
// page's box, whose whole text the toolkit would have selected.
TEST_F(UndoKeepsPageShellTest, aKeyAfterAnUndoInATextBoxLeavesTheWorksTitleAlone)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    QuorvaneDocument* document = UiQuorvaneView::activeView()->core()->document();
    ASSERT_TRUE(document->works()[0]->isKindOf(MnWork::staticClass()));
    const BcString title = static_cast<MnWork*>(document->works()[0])->title;

    UiPropertiesPage* page = select(score->part(0), "Part");
    ASSERT_NE(page, nullptr);
    auto* name = wxDynamicCast(page->controls()->window(1094), wxTextCtrl);
    ASSERT_NE(name, nullptr);
    GtkWindow* window = GTK_WINDOW(app().mainFrame()->GetHandle());
    name->SetFocus();
    pump();
    ASSERT_EQ(gtk_window_get_focus(window), name->GetHandle()) << "the box has the keys";
    name->SetInsertionPointEnd();
    ASSERT_TRUE(ToolkitInput::type(name, "s"));
    pump();
    ASSERT_TRUE(app().mainFrame()->runCommand(undoId));
    pump();

    // Wherever the keys are now, no text is selected there.
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus && GTK_IS_EDITABLE(focus)) {
        EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(focus), nullptr, nullptr))
            << "no text selected in the box that has the keys";
    }
    ASSERT_TRUE(ToolkitInput::press(app().mainFrame(), GDK_KEY_q));
    pump();
    document = UiQuorvaneView::activeView()->core()->document();
    EXPECT_EQ(static_cast<MnWork*>(document->works()[0])->title, title);
    stop();
}
