/*
 * Tests the project browser pane's tree against a document. The window fixture builds a document
 * with one score of two staves, shows a UiProjectBrowser in a sized frame, and drives its tree
 * with mouse and tree events sent straight to the control. Each test then checks the selection,
 * folding, names and undo snapshots those events leave in the document. `find` and `labelPoint`
 * locate items by label and aim clicks at the label text. The shell fixture runs the whole
 * application on a saved score and checks that the pane follows edits, undo, the Delete key and
 * main-frame commands.
 */
#include "app/ShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "app/UiQuorvaneViewCore.h"
#include "common/EdFakeContext.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "panels/UiProjectBrowser.h"
#include "platform/gui/UiScale.h"
#include "model/MnTicks.h"

#include <wx/evtloop.h>
#include <wx/frame.h>

#include <memory>
#include <string>

namespace {


// Three passes of the shell's pump let tree changes that the browser posts, rather than applies at
// once, land before a test reads the tree.
void pumpEvents()
{
    ShellTest::pump(3);
}

// The pane in a shown frame over a document of one free score "Duet" of two
// staves, the second with music in both voices.
class ProjectBrowserWindowTest : public ::testing::Test
{
protected:
    // Order matters here: the scale is fixed before any window exists so icon sizes are known, and
    // the undo history is reset last so that one snapshot means "no edit yet".
    ProjectBrowserWindowTest()
    {
        UiScale::setForTests(1.0);
        EXPECT_TRUE(document.OnNewDocument());
        score = new MnScore();
        score->setName("Duet");
        score->insertStaff(-1);
        score->part(0)->setName("Flute");
        score->part(1)->setName("Cello");
        MnMeasure* measure = score->staff(1)->measure(0);
        EXPECT_TRUE(measure->addNote(1, 0, 0, 3, 0, MnTicksQuarter, false));
        EXPECT_TRUE(document.addWork(score));
        // Index 1 names the added score as the main score; the first test expects its item in
        // bold.
        EXPECT_TRUE(document.setMainScoreIndex(1));
        document.clearUndo();
        // The baseline is one snapshot: tests read a count of 1 as "nothing edited" and 2 as "one
        // edit".
        EXPECT_TRUE(document.pushUndoSnapshot());
        context.activate(&document);

        frame = new wxFrame(nullptr, wxID_ANY, "browser", wxDefaultPosition, wxSize(400, 500));
        browser = new UiProjectBrowser(frame, wxID_ANY);
        frame->Show();
        // Label rectangles are only meaningful once the tree has a real size, so the size is set
        // and events are pumped before the tree is read.
        browser->SetSize(0, 0, 300, 400);
        pumpEvents();
        tree = browser->treeControl();
    }
    ~ProjectBrowserWindowTest() override
    {
        // Destroy deletes the frame only when events are next processed, so the pump finishes it
        // before the scale is reset.
        frame->Destroy();
        pumpEvents();
        UiScale::setForTests(0);
    }

    // Searches depth first in pre-order below `under`, which defaults to the root, and never
    // matches `under` itself. On duplicate labels the first item found wins. An invalid id means
    // no match, which callers test with IsOk.
    wxTreeItemId find(const wxString& text, wxTreeItemId under = wxTreeItemId())
    {
        if (!under.IsOk())
            under = tree->GetRootItem();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(under, cookie); child.IsOk();
             child = tree->GetNextChild(under, cookie)) {
            if (tree->GetItemText(child) == text)
                return child;
            wxTreeItemId found = find(text, child);
            if (found.IsOk())
                return found;
        }
        return wxTreeItemId();
    }

    // Sends the tree a mouse event at a point, as the toolkit would.
    void mouse(wxEventType type, const wxPoint& at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        // Only down and double-click events claim the left button is held, as the toolkit reports
        // them; an up event has it released.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        event.SetEventObject(tree);
        // ProcessWindowEvent handles the event at once, bypassing the event queue, so its effects
        // are visible on return.
        tree->ProcessWindowEvent(event);
    }

    // Centre of the item's text-only rectangle: a box at (40, 20) that is 30 by 16 gives (55, 28).
    // The item must be visible, or GetBoundingRect fails.
    wxPoint labelPoint(const wxTreeItemId& item)
    {
        wxRect box;
        EXPECT_TRUE(tree->GetBoundingRect(item, box, true));
        return wxPoint(box.x + box.width / 2, box.y + box.height / 2);
    }

    EdFakeContext context;
    QuorvaneDocument document;
    MnScore* score = nullptr;
    wxFrame* frame = nullptr;
    UiProjectBrowser* browser = nullptr;
    wxTreeCtrl* tree = nullptr;
};

}  // namespace

TEST_F(ProjectBrowserWindowTest, theTreeShowsTheDocumentWithItsIcons)
{
    wxTreeItemId duet = find("Duet");
    ASSERT_TRUE(duet.IsOk());
    EXPECT_TRUE(tree->IsBold(duet));
    EXPECT_EQ(tree->GetItemImage(duet), UiBrowserModel::scoreIcon);
    wxTreeItemId cello = find("Cello");
    ASSERT_TRUE(cello.IsOk());
    EXPECT_EQ(tree->GetChildrenCount(cello, false), 2u);
    EXPECT_TRUE(tree->IsExpanded(cello));
    EXPECT_TRUE(find("Voice 2").IsOk());
    EXPECT_EQ(tree->GetChildrenCount(find("Flute"), false), 0u);
    ASSERT_NE(tree->GetImageList(), nullptr);
    EXPECT_EQ(tree->GetImageList()->GetImageCount(), int(UiBrowserModel::iconCount));
    int width = 0;
    int height = 0;
    tree->GetImageList()->GetSize(0, width, height);
    EXPECT_EQ(width, browser->imageSize());
    // Icon sizes between 16 and 24 are rejected, so the image size must be exactly 16 or at least
    // 24.
    EXPECT_TRUE(browser->imageSize() == 16 || browser->imageSize() >= 24);
}

TEST_F(ProjectBrowserWindowTest, choosingAnItemSelectsItsMusic)
{
    tree->SelectItem(find("Flute"));
    pumpEvents();
    // Choosing a part selects both the part and its staff.
    EXPECT_TRUE(context.view.selection().contains(score->part(0)));
    EXPECT_TRUE(context.view.selection().contains(score->staff(0)));
    // A click on the caret item selects its music again.
    context.view.selection().clear();
    // The item is already selected, so the tree raises no selection change here; the music can
    // only be selected again through the click handling.
    mouse(wxEVT_LEFT_DOWN, labelPoint(find("Flute")));
    mouse(wxEVT_LEFT_UP, labelPoint(find("Flute")));
    EXPECT_TRUE(context.view.selection().contains(score->part(0)));
}

// The tree folds an item on a double click of its own unless the browser
// takes it: on the label it selects and does not fold; beside it, it folds.
TEST_F(ProjectBrowserWindowTest, aDoubleClickOnALabelSelectsWithoutFolding)
{
    wxTreeItemId cello = find("Cello");
    const wxPoint label = labelPoint(cello);
    // The order down, up, double-click, up is the order in which the toolkit reports a double
    // click.
    mouse(wxEVT_LEFT_DOWN, label);
    mouse(wxEVT_LEFT_UP, label);
    mouse(wxEVT_LEFT_DCLICK, label);
    mouse(wxEVT_LEFT_UP, label);
    pumpEvents();
    EXPECT_TRUE(tree->IsExpanded(cello));
    EXPECT_TRUE(context.view.selection().contains(score->part(1)));
    EXPECT_FALSE(document.isCollapsed(score->part(1)));

    wxRect box;
    ASSERT_TRUE(tree->GetBoundingRect(cello, box, true));
    const wxPoint beside(box.GetRight() + 40, label.y);
    // A false return means the browser leaves this point to the tree, so the next double click
    // folds the item.
    EXPECT_FALSE(browser->activateAt(beside));
    mouse(wxEVT_LEFT_DCLICK, beside);
    pumpEvents();
    EXPECT_FALSE(tree->IsExpanded(cello));
    // The user's folding is the document's, with no edit.
    EXPECT_TRUE(document.isCollapsed(score->part(1)));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.snapshotCount(), 1);
}

TEST_F(ProjectBrowserWindowTest, aLabelEditRenamesAndTheItemShowsTheModelsText)
{
    wxTreeItemId flute = find("Flute");
    // The event is handled synchronously. IsAllowed then reports whether the browser let the tree
    // keep the typed label (true) or vetoed it to set the label itself from the model (false).
    auto endEdit = [&](const wxString& text, bool cancelled) {
        wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, tree, flute);
        event.SetLabel(text);
        event.SetEditCanceled(cancelled);
        tree->ProcessWindowEvent(event);
        return event.IsAllowed();
    };
    // A cancelled edit is allowed and changes nothing: the label and the snapshot count stay as
    // they were.
    EXPECT_TRUE(endEdit("Piccolo", true));
    EXPECT_EQ(tree->GetItemText(flute), "Flute");
    EXPECT_EQ(document.snapshotCount(), 1);

    // A committed edit is vetoed. The label shown is the one the browser read back from the model,
    // and the rename adds one snapshot.
    EXPECT_FALSE(endEdit("Piccolo", false));
    EXPECT_EQ(tree->GetItemText(flute), "Piccolo");
    EXPECT_EQ(document.snapshotCount(), 2);
    EXPECT_EQ(score->part(0)->name(), BcString("Piccolo")) << "the name the score shows";
    // An empty name shows the default text.
    EXPECT_FALSE(endEdit("", false));
    EXPECT_EQ(tree->GetItemText(flute), "Staff");

    // While a label is edited the pane keeps the focus.
    EXPECT_TRUE(browser->canReleaseFocus());
    wxTreeEvent begin(wxEVT_TREE_BEGIN_LABEL_EDIT, tree, flute);
    tree->ProcessWindowEvent(begin);
    EXPECT_FALSE(browser->canReleaseFocus());
    endEdit("Flute", true);
    EXPECT_TRUE(browser->canReleaseFocus());
}

TEST_F(ProjectBrowserWindowTest, deleteOnAVoiceItemEmptiesThatVoice)
{
    tree->SelectItem(find("Voice 2"));
    pumpEvents();
    // Delete empties the chosen voice: the staff drops from two voices to one in a single undo
    // step.
    EXPECT_TRUE(browser->handleKey(WXK_DELETE, false));
    EXPECT_EQ(score->staff(1)->voiceCount(), 1);
    EXPECT_EQ(document.snapshotCount(), 2);
    // The tree is refreshed before the voice item is looked up again.
    browser->refresh();
    EXPECT_FALSE(find("Voice 2").IsOk());
    // Not a voice: nothing deleted here.
    tree->SelectItem(find("Cello"));
    EXPECT_FALSE(browser->deleteSelectedVoice());
    // A plain letter with no Ctrl is not a key the pane handles.
    EXPECT_FALSE(browser->handleKey('C', false));
}

namespace {

class ProjectBrowserShellTest : public ShellTest
{
protected:
    UiProjectBrowser* pane() { return app().mainFrame()->projectBrowserPane(); }
    // Returns the child at `index` under `parent`, counting from 0, or an invalid id when there
    // are fewer children.
    wxTreeItemId child(const wxTreeItemId& parent, int index)
    {
        wxTreeCtrl* tree = pane()->treeControl();
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(parent, cookie);
        for (int i = 0; i < index && item.IsOk(); ++i)
            item = tree->GetNextChild(parent, cookie);
        return item;
    }
};

}  // namespace

TEST_F(ProjectBrowserShellTest, thePaneFollowsEditsUndoAndTheDeleteCommand)
{
    ASSERT_TRUE(start({writeScore("Browser.qrv")}));
    pump();
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(app().mainFrame()->paneWindow(UiMainFrame::projectBrowser), pane());
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    QuorvaneDocument* document = view->core()->document();
    MnSheetMusic* sheet = static_cast<MnSheetMusic*>(document->works()[1]);
    MnScore* score = sheet->score();
    {
        // The edit is made inside an EdCommand whose lifetime ends at the closing brace, before
        // the tree is read.
        EdCommand edit;
        score->insertStaff(-1);
        score->part(1)->setName("Bass");
        edit.markModified();
    }
    wxTreeCtrl* tree = pane()->treeControl();
    wxTreeItemId sheetItem = child(tree->GetRootItem(), 0);
    ASSERT_TRUE(sheetItem.IsOk());
    EXPECT_EQ(tree->GetItemText(sheetItem), "Sheet music");
    wxTreeItemId bass = child(sheetItem, 1);
    ASSERT_TRUE(bass.IsOk());
    EXPECT_EQ(tree->GetItemText(bass), "Bass");

    // A rename is a text refresh: the same items stay.
    ASSERT_TRUE(pane()->renameItem(bass, "Tuba"));
    // Item ids are compared directly: the same id at index 1 shows that no item was rebuilt.
    EXPECT_EQ(child(sheetItem, 1), bass);
    EXPECT_EQ(tree->GetItemText(bass), "Tuba");
    // Undo replaces the elements: the tree is built again.
    ASSERT_TRUE(app().mainFrame()->runCommand(57643));
    // Old item ids are invalid after the rebuild, so the sheet item is looked up again.
    sheetItem = child(tree->GetRootItem(), 0);
    EXPECT_EQ(tree->GetItemText(child(sheetItem, 1)), "Bass");

    // Delete on a part item deletes what choosing the item selected.
    tree->SelectItem(child(sheetItem, 1));
    pump();
    // The score pointer is fetched again after each step that may replace the elements (undo,
    // delete, Ctrl+Z), because the old pointer may no longer be the document's.
    score = static_cast<MnSheetMusic*>(document->works()[1])->score();
    ASSERT_TRUE(view->core()->selection().contains(score->part(1)));
    EXPECT_TRUE(pane()->handleKey(WXK_DELETE, false));
    score = static_cast<MnSheetMusic*>(document->works()[1])->score();
    EXPECT_EQ(score->staffCount(), 1);
    // Ctrl+Z in the pane is the application's Undo.
    EXPECT_TRUE(pane()->handleKey('Z', true));
    score = static_cast<MnSheetMusic*>(document->works()[1])->score();
    EXPECT_EQ(score->staffCount(), 2);

    // A double click on an item of a sheet music frames the sheet music.
    sheetItem = child(tree->GetRootItem(), 0);
    wxRect box;
    ASSERT_TRUE(tree->GetBoundingRect(child(sheetItem, 0), box, true));
    ASSERT_TRUE(pane()->activateAt(wxPoint(box.x + box.width / 2, box.y + box.height / 2)));
    MnSheetMusic* shown = static_cast<MnSheetMusic*>(document->works()[1]);
    const UiViewCamera& camera = view->core()->view;
    // The camera is centred on the sheet, with y going down by half the height: position (100,
    // 800), width 200 and height 300 give a scroll of (200, 650).
    EXPECT_NEAR(camera.scrollX, shown->position().x + shown->width() / 2, 1e-6);
    EXPECT_NEAR(camera.scrollY, shown->position().y - shown->height() / 2, 1e-6);
    EXPECT_TRUE(view->core()->selection().contains(shown->score()->part(0)));

    // Rename edits the caret item's label; the pane then keeps the focus.
    sheetItem = child(tree->GetRootItem(), 0);
    tree->SelectItem(child(sheetItem, 1));
    pump();
    EXPECT_TRUE(app().mainFrame()->runCommand(33083));
    pump();
    EXPECT_NE(tree->GetEditControl(), nullptr);
    EXPECT_FALSE(pane()->canReleaseFocus());
    // Cancelling the edit ends it without a rename; the pane may then release the focus again.
    tree->EndEditLabel(tree->GetFocusedItem(), true);
    pump();
    EXPECT_TRUE(pane()->canReleaseFocus());
    stop();
}
