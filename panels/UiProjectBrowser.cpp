/*
 * Shows the active document's contents as a tree and turns clicks, double clicks, label edits,
 * keys and the context menu on it into selections, view navigation, renames, deletions and editing
 * commands. The nested Tree adapter exposes the wxTreeCtrl through UiBrowserTree, so the content
 * model can rebuild and query it. Each item may carry an IndexData holding an index into the
 * model's elements, which itemData reads back as -1 when absent. Changes made from the pane run
 * inside a local EdCommand, which is marked modified or told to refresh views when something
 * changed. The flags doubleClicked and editing carry state between handlers: a double click is
 * recorded before the activation it raises, and key handling stops while a label is edited.
 */
#include "panels/UiProjectBrowser.h"

#include "app/Quorvane.h"
#include "app/UiImages.h"
#include "app/UiMainFrame.h"
#include "app/UiMenus.h"
#include "app/UiQuorvaneView.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdView.h"
#include "model/MnChord.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>

namespace {

// The editing commands the pane's keys and menu reach.
constexpr unsigned deleteCommand = 57632;
constexpr unsigned copyCommand = 57634;
constexpr unsigned pasteCommand = 57637;
constexpr unsigned undoCommand = 57643;
constexpr unsigned redoCommand = 57644;

// Ties a tree item to its index among the model's elements; items appended with negative data get
// none.
class IndexData : public wxTreeItemData
{
public:
    explicit IndexData(int index) : index(index) {}
    int index;
};

wxString wxLabelOf(const BcString& text)
{
    // Labels pass through UTF-8 in both directions, here and in fromWx.
    return wxString::FromUTF8(text.toNarrow(BcString::utf8CodePage));
}

BcString fromWx(const wxString& text)
{
    return BcString(text.utf8_str().data());
}

void runCommand(unsigned id)
{
    // Does nothing when the application object or its main frame is missing.
    UiMainFrame* frame = Quorvane::exists() ? Quorvane::instance().mainFrame() : nullptr;
    if (frame)
        frame->runCommand(id);
}

}  // namespace

// The toolkit's tree as the browser's logic sees it. The toolkit's tree has
// one root: it is hidden, and its children are the top-level items.
class UiProjectBrowser::Tree : public UiBrowserTree
{
public:
    explicit Tree(wxTreeCtrl& tree) : tree(tree) {}

    // The Freeze here pairs with the Thaw in endRebuild.
    void beginRebuild() override { tree.Freeze(); }
    // Drawn with the next frame, not at once: drawing now would draw the
    // whole window before the toolkit has laid out what the same change
    // added elsewhere (a new tab of the properties pane), which it refuses.
    void endRebuild() override
    {
        tree.Thaw();
        tree.Refresh(true);
    }
    void deleteAll() override
    {
        // Deleting all items removes the hidden root too, so a new one is added at once for append
        // to hang top-level items on.
        tree.DeleteAllItems();
        tree.AddRoot(wxString());
    }
    Item append(Item parent, const BcString& text, int image, int data) override
    {
        // A null parent means top level, that is, the hidden root's children.
        wxTreeItemId under = parent ? wxTreeItemId(parent) : root();
        // An IndexData is attached only when data >= 0; the tree control owns it and deletes it
        // along with the item.
        wxTreeItemId item =
            tree.AppendItem(under, wxLabelOf(text), image, image, data >= 0 ? new IndexData(data) : nullptr);
        // The item's id pointer serves as the adapter's Item handle.
        return item.GetID();
    }
    void setBold(Item item) override { tree.SetItemBold(wxTreeItemId(item), true); }
    void expand(Item item, bool expanded) override
    {
        if (expanded)
            tree.Expand(wxTreeItemId(item));
        else
            tree.Collapse(wxTreeItemId(item));
    }
    Item firstChild(Item parent) override
    {
        wxTreeItemId under = parent ? wxTreeItemId(parent) : root();
        // A parent without children gives an invalid id as well, whose handle is null.
        if (!under.IsOk())
            return nullptr;
        wxTreeItemIdValue cookie;
        return tree.GetFirstChild(under, cookie).GetID();
    }
    Item nextSibling(Item item) override { return tree.GetNextSibling(wxTreeItemId(item)).GetID(); }
    int data(Item item) override
    {
        IndexData* held = static_cast<IndexData*>(tree.GetItemData(wxTreeItemId(item)));
        return held ? held->index : -1;
    }
    BcString text(Item item) override { return fromWx(tree.GetItemText(wxTreeItemId(item))); }
    void setText(Item item, const BcString& text) override { tree.SetItemText(wxTreeItemId(item), wxLabelOf(text)); }
    int image(Item item) override { return tree.GetItemImage(wxTreeItemId(item)); }
    void setImage(Item item, int image) override
    {
        // The same image is set for the selected state, so a selected item keeps its icon.
        tree.SetItemImage(wxTreeItemId(item), image, wxTreeItemIcon_Normal);
        tree.SetItemImage(wxTreeItemId(item), image, wxTreeItemIcon_Selected);
    }
    Item selectedItem() override
    {
        wxTreeItemId item = tree.GetSelection();
        // The hidden root never counts as a selection.
        return item.IsOk() && item != tree.GetRootItem() ? item.GetID() : nullptr;
    }
    void selectItem(Item item) override { tree.SelectItem(wxTreeItemId(item)); }

private:
    wxTreeItemId root()
    {
        wxTreeItemId top = tree.GetRootItem();
        // Adds the root again when the tree has none.
        return top.IsOk() ? top : tree.AddRoot(wxString());
    }

    wxTreeCtrl& tree;
};

UiProjectBrowser::UiProjectBrowser(wxWindow* parent, wxWindowID id) : UiPanel(parent, id)
{
    // Labels are editable, the root is hidden and one item at a time can be selected; onSize keeps
    // the tree the size of the client area.
    tree = new wxTreeCtrl(this, 1, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT | wxTR_SINGLE);
    // The hidden root exists before the adapter or the content touches the tree.
    tree->AddRoot(wxString());
    adapter = std::make_unique<Tree>(*tree);
    // The image list is filled before the tree is given it; SetImageList leaves ownership with the
    // pane, which is why the destructor detaches it first.
    makeImages();
    tree->SetImageList(&images);

    Bind(wxEVT_SIZE, &UiProjectBrowser::onSize, this);
    Bind(wxEVT_SET_FOCUS, &UiProjectBrowser::onSetFocus, this);
    // Expansion and collapse share one handler, which tells them apart by event type.
    tree->Bind(wxEVT_TREE_ITEM_EXPANDED, &UiProjectBrowser::onExpanded, this);
    tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, &UiProjectBrowser::onExpanded, this);
    tree->Bind(wxEVT_TREE_SEL_CHANGED, &UiProjectBrowser::onSelChanged, this);
    tree->Bind(wxEVT_LEFT_DOWN, &UiProjectBrowser::onLeftDown, this);
    tree->Bind(wxEVT_LEFT_DCLICK, &UiProjectBrowser::onLeftDoubleClick, this);
    tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &UiProjectBrowser::onActivated, this);
    tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &UiProjectBrowser::onBeginLabelEdit, this);
    tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &UiProjectBrowser::onEndLabelEdit, this);
    tree->Bind(wxEVT_KEY_DOWN, &UiProjectBrowser::onKeyDown, this);
    tree->Bind(wxEVT_CONTEXT_MENU, &UiProjectBrowser::onContextMenu, this);
    // Fills the tree from the active document.
    refresh();
}

UiProjectBrowser::~UiProjectBrowser()
{
    // The tree goes before its image list.
    tree->SetImageList(nullptr);
    tree->Destroy();
    tree = nullptr;
}

// Square icons of the small-icon size, 16 or 24 below 28 pixels. A picture
// that cannot be had leaves an empty square in its place, so the icons
// after it keep their indices.
void UiProjectBrowser::makeImages()
{
    // A reported 20 gives 24-pixel icons and 32 stays 32; anything up to 19 gives 16.
    const int small = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, this);
    iconSize = small <= 19 ? 16 : small <= 27 ? 24 : small;
    // Created with a mask and room for UiBrowserModel::iconCount icons.
    images.Create(iconSize, iconSize, true, UiBrowserModel::iconCount);
    for (unsigned resource : UiBrowserModel::iconResources) {
        wxBitmap picture = UiImages::iconBitmap(resource);
        wxImage image;
        if (picture.IsOk())
            image = picture.ConvertToImage();
        if (!image.IsOk()) {
            image.Create(iconSize, iconSize);
            image.InitAlpha();
            // The substitute square is fully transparent.
            std::fill(image.GetAlpha(), image.GetAlpha() + iconSize * iconSize, 0);
        }
        // Pictures of another size are scaled to the square.
        if (image.GetWidth() != iconSize || image.GetHeight() != iconSize)
            image.Rescale(iconSize, iconSize, wxIMAGE_QUALITY_HIGH);
        images.Add(wxBitmap(image));
    }
}

void UiProjectBrowser::onSize(wxSizeEvent& event)
{
    event.Skip();
    // The tree fills the pane's client area.
    tree->SetSize(GetClientSize());
}

void UiProjectBrowser::onSetFocus(wxFocusEvent& event)
{
    event.Skip();
    // Focus given to the pane passes on to its tree.
    tree->SetFocus();
}

bool UiProjectBrowser::hasFocusInside() const
{
    // True when the focused window is the pane or any window inside it, found by walking up the
    // parent chain from the focused window.
    for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
        if (window == this)
            return true;
    return false;
}

int UiProjectBrowser::itemData(const wxTreeItemId& item) const
{
    // An invalid item, or one without IndexData, gives -1.
    if (!item.IsOk())
        return -1;
    IndexData* held = static_cast<IndexData*>(tree->GetItemData(item));
    return held ? held->index : -1;
}

void UiProjectBrowser::refresh()
{
    EdContext& context = EdContext::current();
    // No rebuild happens while the active view has a pending tool; the tree keeps its old contents
    // until a later refresh.
    if (EdView* view = context.activeView())
        if (view->hasPendingTool())
            return;
    // The model rebuilds the tree through the adapter.
    content.refresh(context.activeDocument(), *adapter);
}

void UiProjectBrowser::onExpanded(wxTreeEvent& event)
{
    event.Skip();
    // The model records the fold state for the item's element index.
    content.itemExpanded(EdContext::current().activeDocument(), itemData(event.GetItem()),
                         event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED);
}

void UiProjectBrowser::selectItemElement(const wxTreeItemId& item)
{
    EdContext& context = EdContext::current();
    EdView* view = context.activeView();
    if (!view)
        return;
    // The item's element is selected in the active view with the note input's current voice;
    // without an active view nothing happens.
    UiBrowserModel::selectElement(content.element(itemData(item)), *view, context.noteInput().inputVoice);
}

void UiProjectBrowser::onSelChanged(wxTreeEvent& event)
{
    event.Skip();
    // Selection changes raised while the model rebuilds the tree select no elements.
    if (content.isRebuilding())
        return;
    EdCommand edit;
    selectItemElement(event.GetItem());
}

// A click on the caret item changes no selection in the tree, so the tree
// says nothing: its elements are selected again here.
void UiProjectBrowser::onLeftDown(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    wxTreeItemId hit = tree->HitTest(event.GetPosition(), flags);
    // Only a click on the item already selected is handled here; a click on any other item is left
    // to the selection-change event.
    if (!hit.IsOk() || hit != tree->GetSelection())
        return;
    EdCommand edit;
    selectItemElement(hit);
}

void UiProjectBrowser::onLeftDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    // Recorded for onActivated, which the same double click raises next; the position is where
    // activateAt will hit test.
    doubleClicked = true;
    doubleClickAt = event.GetPosition();
}

// The tree folds or unfolds an item on its activation unless the
// activation is handled: a double click that counts is.
void UiProjectBrowser::onActivated(wxTreeEvent& event)
{
    // The flag is cleared at once, so a later keyboard activation is not taken for a mouse one.
    const bool fromMouse = doubleClicked;
    doubleClicked = false;
    // A keyboard activation, or a double click that activateAt rejects, is skipped and so folds or
    // unfolds the item.
    if (!fromMouse || !activateAt(doubleClickAt))
        event.Skip();
}

bool UiProjectBrowser::activateAt(const wxPoint& point)
{
    EdCommand edit;
    int flags = 0;
    wxTreeItemId hit = tree->HitTest(point, flags);
    // Only a hit on an item's icon, label or state icon counts; a double click elsewhere on the
    // row folds as usual.
    if (!hit.IsOk() ||
        !(flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMSTATEICON)))
        return false;
    const int index = itemData(hit);
    // Items without a valid element index fall through to folding.
    if (index < 0 || index >= content.elementCount())
        return false;
    selectItemElement(hit);
    MnElement* element = content.element(index);
    if (!element)
        return false;
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    // With a view that has a core, the view flies to the element's box when one is found, with
    // factor 1.1, and views are refreshed; without one the double click still counts as handled.
    if (view && view->core()) {
        GePoint2d corner1;
        GePoint2d corner2;
        if (UiBrowserModel::itemBox(element, corner1, corner2))
            view->core()->view.flyTo(corner1, corner2, 1.1, true);
        edit.refreshViews = true;
    }
    return true;
}

void UiProjectBrowser::onBeginLabelEdit(wxTreeEvent& event)
{
    event.Skip();
    // While this is set, onKeyDown leaves keys to the label's edit control.
    editing = true;
}

void UiProjectBrowser::onEndLabelEdit(wxTreeEvent& event)
{
    // Cleared whether the edit commits or is cancelled.
    editing = false;
    if (event.IsEditCancelled()) {
        // A cancelled edit leaves the label as it was.
        event.Skip();
        return;
    }
    renameItem(event.GetItem(), event.GetLabel());
    // The item shows the model's text, set when it changed, never what was
    // typed.
    event.Veto();
}

bool UiProjectBrowser::renameItem(const wxTreeItemId& item, const wxString& text)
{
    EdCommand edit;
    // A rejected rename changes nothing and leaves the document unmodified.
    if (!UiBrowserModel::rename(content.element(itemData(item)), fromWx(text)))
        return false;
    edit.markModified();
    // The label is reread from the model, since the typed text is vetoed afterwards.
    content.refreshItemText(*adapter, item.GetID());
    return true;
}

bool UiProjectBrowser::handleKey(int keyCode, bool ctrl)
{
    // Returns true when the key was handled; F2 and Delete are handled with or without Ctrl.
    switch (keyCode) {
    case WXK_F2: {
        // F2 edits the focused item's label and reports handled even when there is no focused
        // item.
        wxTreeItemId caret = tree->GetFocusedItem();
        if (caret.IsOk())
            tree->EditLabel(caret);
        return true;
    }
    case WXK_DELETE:
        // Delete removes the focused chord's voice when that applies, otherwise it runs the
        // general delete command.
        if (!deleteSelectedVoice())
            runCommand(deleteCommand);
        return true;
    default:
        break;
    }
    if (!ctrl)
        return false;
    switch (keyCode) {
    case 'C':
        runCommand(copyCommand);
        return true;
    case 'V':
        runCommand(pasteCommand);
        return true;
    // Cut is a copy followed by a delete.
    case 'X':
        runCommand(copyCommand);
        runCommand(deleteCommand);
        return true;
    case 'Y':
        runCommand(redoCommand);
        return true;
    case 'Z':
        runCommand(undoCommand);
        return true;
    default:
        return false;
    }
}

void UiProjectBrowser::onKeyDown(wxKeyEvent& event)
{
    // While a label is edited its own control has the keys: Enter commits,
    // Escape cancels.
    if (editing || !handleKey(event.GetKeyCode(), event.ControlDown()))
        event.Skip();
}

// Acts on the focused item, not the selection; only chords qualify, and any false return lets
// Delete fall back to the general command.
bool UiProjectBrowser::deleteSelectedVoice()
{
    EdCommand edit;
    MnElement* element = content.element(itemData(tree->GetFocusedItem()));
    if (!element || !element->isKindOf(MnChord::staticClass()))
        return false;
    if (!UiBrowserModel::deleteVoice(static_cast<MnChord*>(element)))
        return false;
    edit.markModified();
    return true;
}

void UiProjectBrowser::onContextMenu(wxContextMenuEvent& event)
{
    // The default position means the menu was asked for from the keyboard.
    wxPoint at = event.GetPosition();
    // Frozen so that the selection change below is drawn once, after Thaw.
    tree->Freeze();
    if (at != wxDefaultPosition) {
        // A mouse request arrives in screen coordinates and the hit test needs client ones.
        at = tree->ScreenToClient(at);
        int flags = 0;
        wxTreeItemId hit = tree->HitTest(at, flags);
        if (hit.IsOk()) {
            // Selecting the item in the tree selects its elements too
            // (when it is not the caret already); once is enough.
            if (hit != tree->GetSelection()) {
                tree->SelectItem(hit);
            } else {
                EdCommand edit;
                selectItemElement(hit);
            }
        }
    } else {
        // From the keyboard the menu opens below the focused item's label, or at the tree's corner
        // when there is none.
        wxTreeItemId caret = tree->GetFocusedItem();
        wxRect box;
        if (caret.IsOk() && tree->GetBoundingRect(caret, box, true))
            at = box.GetBottomLeft();
        else
            at = wxPoint(0, 0);
    }
    tree->Thaw();
    tree->Refresh();
    tree->SetFocus();
    // No menu is shown without a focused item or without the application.
    if (!tree->GetFocusedItem().IsOk() || !Quorvane::exists())
        return;
    UiMainFrame* frame = Quorvane::instance().mainFrame();
    wxMenu* menu = UiMenus::buildPopup(contextMenuId, Quorvane::instance());
    // Shows the menu modally and returns the chosen id, or wxID_NONE; the menu is deleted right
    // after.
    const int chosen = tree->GetPopupMenuSelectionFromUser(*menu, at);
    delete menu;
    // Menu ids are mapped back to command ids; nothing runs without a main frame.
    if (chosen != wxID_NONE && frame)
        frame->runCommand(UiMenus::commandId(chosen));
}
