#include "tests/panels/PagesShellFixture.h"

#include "app/ToolkitInput.h"
#include "app/UiWxControlHost.h"
#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnStaff.h"
#include "model/MnTuplet.h"
#include "model/MnWork.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

namespace {

constexpr unsigned undoId = 57643;
constexpr unsigned redoId = 57644;

class UndoKeepsPageShellTest : public PagesShellTest
{
protected:
    UiPropertiesPage* shownPage()
    {
        UiTab& tabs = pane()->tabs();
        return tabs.selectedTab() >= 0 ? tabs.tabPage(tabs.selectedTab()) : nullptr;
    }
    std::string shownTitle()
    {
        UiTab& tabs = pane()->tabs();
        return tabs.selectedTab() >= 0 ? tabs.tabTitle(tabs.selectedTab()).utf8_string() : std::string();
    }
};

// The user's change of a control: a text typed over, or a radio clicked.
void typeOver(UiPropertiesPage& page, int id, const char* text)
{
    auto* edit = wxDynamicCast(page.controls()->window(id), wxTextCtrl);
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString::FromUTF8(text));
}

void clickRadio(UiPropertiesPage& page, int id)
{
    auto* radio = wxDynamicCast(page.controls()->window(id), wxRadioButton);
    ASSERT_NE(radio, nullptr) << id;
    radio->SetValue(true);
    wxCommandEvent clicked(wxEVT_RADIOBUTTON, radio->GetId());
    clicked.SetEventObject(radio);
    clicked.SetInt(1);
    radio->HandleWindowEvent(clicked);
}

std::string narrow(const BcString& text)
{
    return text.toNarrow(BcString::utf8CodePage);
}

MnDynamic* firstDynamic(MnStaff* staff)
{
    for (int i = 0; i < staff->lineArray().count(); ++i)
        if (staff->lineArray()[i]->isKindOf(MnDynamic::staticClass()))
            return static_cast<MnDynamic*>(staff->lineArray()[i]);
    return nullptr;
}

MnTuplet* firstTuplet(MnStaff* staff)
{
    for (int m = 0; m < staff->measureCount(); ++m)
        for (int c = 0; c < staff->measure(m)->voiceChords(0).count(); ++c)
            if (MnTuplet* tuplet = staff->measure(m)->voiceChords(0)[c]->tuplet())
                return tuplet;
    return nullptr;
}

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
