/*
 * End-to-end test of renaming a part from the project browser inside the running application
 * shell. The fixture helpers find the active document's score, search the real wx tree control
 * depth first, render the whole document into a recording renderer to see which texts get drawn,
 * and read the part's name back from the Properties pane. The test renames the item, pumps events,
 * and then checks the model, the drawing, the tree item and the properties page, along with the
 * snapshot count. It then runs the undo command and checks that every one of those views shows the
 * old name again.
 */
#include "app/ShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "app/UiQuorvaneViewCore.h"
#include "app/UiWxControlHost.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "panels/UiProjectBrowser.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"
#include "tests/common/RecordingRenderer.h"

#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cstdlib>

namespace {

class BrowserRenameShellTest : public ShellTest
{
protected:
    // Every helper goes through the active view, so they only work after start() has opened a
    // document.
    QuorvaneDocument* document() { return UiQuorvaneView::activeView()->core()->document(); }
    MnScore* score()
    {
        // Returns the score of the first work that is sheet music, or nullptr when there is none.
        const BcArray<MnElement*>& works = document()->works();
        for (int i = 0; i < works.count(); ++i)
            if (works[i]->isKindOf(MnSheetMusic::staticClass()))
                return static_cast<MnSheetMusic*>(works[i])->score();
        return nullptr;
    }
    // The first item below `from` with that text, depth first.
    wxTreeItemId find(wxTreeCtrl* tree, const wxTreeItemId& from, const wxString& text)
    {
        // Children are visited in order, and each child's subtree is searched before the next
        // sibling; an invalid id means no match.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(from, cookie); item.IsOk();
             item = tree->GetNextChild(from, cookie)) {
            if (tree->GetItemText(item) == text)
                return item;
            wxTreeItemId found = find(tree, item, text);
            if (found.IsOk())
                return found;
        }
        return wxTreeItemId();
    }
    // Whether the score draws the text, the whole sheet in view.
    bool drawn(const char* text)
    {
        RecordingRenderer renderer;
        const GePoint2d centre = score()->position();
        // Renders the document centred on the score's position, then searches only the recorded
        // drawText calls for an exact match.
        renderer.render(document(), centre.x, centre.y, 4000.0, 1000.0, 1000.0, 0, 0);
        for (const RecordingRenderer::Call* call : renderer.callsNamed("drawText"))
            if (call->text == BcString(text))
                return true;
        return false;
    }
    // The text of the Part page's name field with the part selected alone.
    std::string partPageName(MnPart* part)
    {
        EdSelection& selection = UiQuorvaneView::activeView()->core()->selection();
        // The selection is cleared first so that the part is selected on its own, and the pane is
        // then told directly that the selection changed.
        selection.clear();
        selection.add(part);
        auto* pane = wxDynamicCast(app().mainFrame()->paneWindow(UiMainFrame::properties), UiProperties);
        pane->selectionChanged();
        UiTab& tabs = pane->tabs();
        for (int tab = 0; tab < tabs.tabCount(); ++tab)
            if (tabs.tabTitle(tab) == "Part")
                return tabs.tabPage(tab)->controls()->text(1094);
        return "(no Part page)";
    }
};

}

TEST_F(BrowserRenameShellTest, aRenamedPartShowsItsNewNameInTheScoreAndOneUndoTakesItBack)
{
    std::string sample = root + "/sample.qrv";
    // The sample file is produced by an external tool and its output is discarded; the tool must
    // exit with status 0.
    ASSERT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
    ASSERT_TRUE(start({sample}));
    pump();
    ASSERT_NE(score(), nullptr);
    ASSERT_EQ(score()->part(0)->name(), BcString("Violin"));
    ASSERT_TRUE(drawn("Violin")) << "the sample's label";
    UiProjectBrowser* browser = app().mainFrame()->projectBrowserPane();
    wxTreeCtrl* tree = browser->treeControl();
    wxTreeItemId violin = find(tree, tree->GetRootItem(), "Violin");
    ASSERT_TRUE(violin.IsOk());
    // Taken before the rename so the test can check that it added exactly one undo snapshot.
    const int snapshots = document()->snapshotCount();

    ASSERT_TRUE(browser->renameItem(violin, "Fiddle"));
    pump();
    // The part is fetched again after the events are pumped, rather than reusing a pointer from
    // before the rename.
    MnPart* part = score()->part(0);
    EXPECT_EQ(part->name(), BcString("Fiddle"));
    EXPECT_TRUE(drawn("Fiddle")) << "the part's label";
    EXPECT_FALSE(drawn("Violin"));
    // The same item id must now show the new text, so the item was renamed in place.
    EXPECT_EQ(tree->GetItemText(violin), "Fiddle");
    EXPECT_EQ(partPageName(part), "Fiddle");
    EXPECT_EQ(document()->snapshotCount(), snapshots + 1) << "one undo step";

    ASSERT_TRUE(app().mainFrame()->runCommand(57643));  // Undo
    pump();
    // Fetched again after the undo, so the check does not depend on whether the part object
    // survived it.
    part = score()->part(0);
    EXPECT_EQ(part->name(), BcString("Violin"));
    // Searched again rather than using the old id, so the check holds whether or not the browser
    // rebuilt its items.
    EXPECT_TRUE(find(tree, tree->GetRootItem(), "Violin").IsOk());
    EXPECT_EQ(partPageName(part), "Violin");
    EXPECT_TRUE(drawn("Violin"));
    EXPECT_FALSE(drawn("Fiddle"));
    stop();
}
