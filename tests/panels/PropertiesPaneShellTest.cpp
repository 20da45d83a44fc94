/*
 * Runs the whole application and checks the docked properties pane. The first test checks the
 * pane's minimum size in the docking layout and that its tabs follow the active view's selection.
 * It also checks that a note page's picture is drawn at the display scale, and that typing a title
 * on the Project page changes both the work and a title credit. The second test docks the project
 * browser beside the pane and checks that the shared dock keeps its minimum extent.
 */
#include "app/ShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "app/UiQuorvaneViewCore.h"
#include "app/UiWxControlHost.h"
#include "editing/EdSelection.h"
#include "editing/EdTestScores.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnCredit.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"
#include "platform/gui/UiScale.h"

#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

class PropertiesPaneShellTest : public ShellTest
{
protected:
    UiProperties* pane()
    {
        // wxDynamicCast gives null when the pane window is missing or is not a UiProperties;
        // callers assert on that.
        return wxDynamicCast(app().mainFrame()->paneWindow(UiMainFrame::properties), UiProperties);
    }
};

}

TEST_F(PropertiesPaneShellTest, thePaneFollowsTheViewAndItsPagesEditTheDocument)
{
    std::string path = writeScore("Pane.qrv");
    ASSERT_TRUE(start({path}));
    pump();
    ASSERT_NE(pane(), nullptr);
    wxAuiPaneInfo& info = app().mainFrame()->layout().GetPane(pane());
    // 350 square, and as wide as the widest page made (the Project page's
    // labels and fields here): narrower, the page would squeeze them.
    const int widest = pane()->tabs().widestPageWidth();
    EXPECT_GT(widest, 0);
    // The minimum width is the larger of 350 scaled pixels and the widest page, and the height is
    // 350 scaled pixels: at scale 1 with a widest page of 420, this gives 420 by 350.
    EXPECT_EQ(info.min_size, wxSize(std::max(UiScale::pixels(350), widest), UiScale::pixels(350)));
    EXPECT_GE(pane()->GetSize().x, info.min_size.x);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    QuorvaneDocument* document = view->core()->document();
    ASSERT_NE(document, nullptr);
    MnSheetMusic* sheet = nullptr;
    // When several sheet music works exist, the last one wins.
    for (int i = 0; i < document->works().count(); ++i)
        if (document->works()[i]->isKindOf(MnSheetMusic::staticClass()))
            sheet = static_cast<MnSheetMusic*>(document->works()[i]);
    ASSERT_NE(sheet, nullptr);
    // The credit is made a title so that the later title edit can be seen to reach it.
    MnCredit* titleCredit = sheet->addCredit(0);
    ASSERT_NE(titleCredit, nullptr);
    titleCredit->setType(MnCreditTitle);

    // A note clicked: its page, with its pictures at the display's scale.
    MnNote* note = putNote(sheet->score()->staff(0)->measure(0), 0, 0, 60480, 2, 4);
    ASSERT_NE(note, nullptr);
    EdSelection& selection = view->core()->selection();
    selection.clear();
    selection.add(note);
    // The pane is told about the new selection by a direct call.
    pane()->selectionChanged();
    UiTab& tabs = pane()->tabs();
    ASSERT_EQ(tabs.tabCount(), 1);
    EXPECT_EQ(tabs.tabTitle(0).utf8_string(), "Note");
    UiPropertiesPage* notePage = tabs.tabPage(0);
    auto* sharp = wxDynamicCast(notePage->controls()->window(1067), wxStaticBitmap);
    ASSERT_NE(sharp, nullptr);
    // The picture's pixel width is its control's width times the display scale: a control 20 wide
    // at scale 1.5 needs a picture 30 pixels wide.
    EXPECT_EQ(sharp->GetBitmap().GetWidth(), int(sharp->GetSize().x * UiScale::s()));

    // Nothing selected: the work, whose title the title credits follow.
    selection.clear();
    pane()->selectionChanged();
    ASSERT_EQ(tabs.tabCount(), 1);
    EXPECT_EQ(tabs.tabTitle(0).utf8_string(), "Project");
    auto* title = wxDynamicCast(tabs.tabPage(0)->controls()->window(1171), wxTextCtrl);
    ASSERT_NE(title, nullptr);
    title->SetValue("Fugue");
    // SetValue raises the text event; pumping lets the page commit the edit before the work is
    // read.
    pump();
    MnWork* work = static_cast<MnWork*>(document->works()[0]);
    EXPECT_EQ(work->title, BcString("Fugue"));
    EXPECT_EQ(titleCredit->text(), BcString("Fugue"));
    stop();
}

TEST_F(PropertiesPaneShellTest, panesDockedWithThePropertiesPaneKeepTheirDockAtLeast320Square)
{
    ASSERT_TRUE(start({}));
    pump();
    UiMainFrame* frame = app().mainFrame();
    wxAuiManager& layout = frame->layout();
    wxWindow* browser = frame->paneWindow(UiMainFrame::projectBrowser);
    ASSERT_NE(pane(), nullptr);
    ASSERT_NE(browser, nullptr);
    // The browser docked below the properties pane, in its dock.
    wxAuiPaneInfo& properties = layout.GetPane(pane());
    // Same direction, layer and row, at the next position, puts the browser in the properties
    // pane's dock after it. The small best size keeps the browser's own size request from being
    // what makes the dock large.
    layout.GetPane(browser).Show().Dock().Direction(properties.dock_direction).Layer(properties.dock_layer)
        .Row(properties.dock_row).Position(properties.dock_pos + 1).BestSize(100, 100);
    layout.Update();
    pump();
    ASSERT_TRUE(browser->IsShown());
    // The dock's extent is the union of the two panes' screen rectangles.
    wxRect dock = pane()->GetScreenRect().Union(browser->GetScreenRect());
    EXPECT_GE(dock.width, 320);
    EXPECT_GE(dock.height, 320);
    EXPECT_GE(pane()->GetSize().x, UiScale::pixels(350));
    stop();
}
