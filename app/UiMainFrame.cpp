/*
 * Builds and runs the main window: a tabbed MDI frame whose client window is the centre pane of a
 * wxAuiManager, with a toolbar pane and five docking panes built from the paneSpecs table. The
 * constructor creates the panes and then applies the default layout. loadLayout can later replace
 * that layout from the settings file, and saveLayout writes each named perspective part back under
 * its pane name. Menu and update-UI events go through the command table, so menus, the toolbar and
 * runCommand share one path. The destructor saves the fretboard's settings and uninitialises the
 * manager before it releases the views' shared context.
 */
#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"

#include "app/Quorvane.h"
#include "app/UiCommandStates.h"
#include "app/UiDocument.h"
#include "app/UiLook.h"
#include "app/UiFrameKeyboard.h"
#include "app/UiMenus.h"
#include "app/UiStatusBar.h"
#include "app/UiTexts.h"
#include "app/UiToolBar.h"
#include "app/UiWindowsDialog.h"
#include "commands/EdCommandTable.h"
#include "panels/UiProperties.h"
#include "panels/UiContextPalette.h"
#include "panels/UiFretboard.h"
#include "panels/UiPianoKeyboard.h"
#include "panels/UiProjectBrowser.h"
#include "platform/PlConfigFile.h"
#include "platform/gui/UiScale.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <set>
#include <vector>

namespace {

// Section of the settings file that holds the layout. saveLayout always clears it first, and
// loadLayout clears it when the fretboard's entry is missing.
const char* const workspace = "Workspace";
// Perspective names of the centre pane and the toolbar pane. saveLayout skips the toolbar's part,
// so the toolbar never enters a saved layout.
const char* const documentsPane = "Documents";
const char* const toolBarPane = "Toolbar";

// Fixed placement of one docking pane, indexed by UiMainFrame::Pane; createPanes and
// applyDefaultLayout both read it.
struct PaneSpec
{
    unsigned caption;  // string id
    int direction;     // wxAUI_DOCK_*
    int position;      // within its dock
    bool wide;         // sized by width (left, right) rather than height
    // True lets the pane dock on any side. False keeps wide panes to the left and right and the
    // others to the top and bottom.
    bool dockAnywhere;
};

// Properties at the right; project browser at the left with the context
// palette below it; piano keyboard at the top; fretboard at the bottom.
const PaneSpec paneSpecs[UiMainFrame::paneCount] = {
    {158, wxAUI_DOCK_RIGHT, 0, true, false},
    {159, wxAUI_DOCK_LEFT, 0, true, true},
    {156, wxAUI_DOCK_LEFT, 1, true, true},
    {157, wxAUI_DOCK_TOP, 0, false, false},
    {10114, wxAUI_DOCK_BOTTOM, 0, false, false},
};

// Default sizes at 96 dpi: the width of a side pane, the height of a top
// or bottom one.
constexpr int sidePaneSize = 200;
constexpr int bandPaneSize = 100;

// Window ids of every item of menus 128 and 130, of each recent-file slot and of each toolbar
// button, with zero ids left out; onUpdateUi answers only for these ids.
std::set<int> menuIds()
{
    std::set<int> ids;
    // Each menu's item list ends at its entry of kind menuEnd.
    for (unsigned menu : {128u, 130u})
        for (const UiMenuItem* item = UiTexts::menu(menu); item->kind != UiMenuItem::menuEnd; ++item)
            if (item->id)
                ids.insert(UiMenus::itemId(item->id));
    for (unsigned i = 0; i < unsigned(UiMenus::recentFileCount); ++i)
        ids.insert(UiMenus::itemId(UiMenus::firstRecentFile + i));
    for (unsigned id : UiToolBar::buttons)
        if (id)
            ids.insert(UiMenus::itemId(id));
    return ids;
}

// Name of one perspective part, the text after "name=" up to the first ';'. For example
// "name=BasePane-32806;caption=..." gives "BasePane-32806"; a part not starting with "name=" gives
// an empty string.
wxString paneName(const wxString& part)
{
    if (!part.StartsWith("name="))
        return wxString();
    return part.Mid(5).BeforeFirst(';');
}

}

// Out-of-line definition of the static array, which is needed before C++17 because paneKey and
// createPanes index it.
constexpr unsigned UiMainFrame::paneIds[];

UiMainFrame::UiMainFrame(UiDocManager* manager, Quorvane& app) : app(app)
{
    Create(manager, nullptr, wxID_ANY, wxString(app.loadString(128)), wxDefaultPosition, wxSize(1024, 768));
    // The document windows have no Window menu: Windows... lives on the tabs.
    SetWindowMenu(nullptr);
    UiLook::installMenuStyle();
    UiLook::freeMenuBarKey();
    // Kept so that recentFilesChanged can update this bar even while a document window's own bar
    // is shown.
    documentlessMenuBar = UiMenus::build(128, app);
    SetMenuBar(documentlessMenuBar);
    status = new UiStatusBar(this, app);
    SetStatusBar(status);
    GetNotebook()->SetWindowStyleFlag(GetNotebook()->GetWindowStyleFlag() | wxAUI_NB_WINDOWLIST_BUTTON |
                                      wxAUI_NB_CLOSE_ON_ACTIVE_TAB);
    aui.SetManagedWindow(this);
    // The MDI client window becomes the centre pane, so the docking panes sit around the tabs.
    aui.AddPane(GetClientWindow(), wxAuiPaneInfo().Name(documentsPane).CenterPane().PaneBorder(false));
    toolbar = new UiToolBar(this, app);
    aui.AddPane(toolbar, wxAuiPaneInfo().Name(toolBarPane).Caption(toolbar->GetName()).ToolbarPane().Top());
    // The panes must exist before applyDefaultLayout, which looks each one up through aui.GetPane.
    createPanes();
    applyDefaultLayout();
    // The fretboard's tuning and capo of the last run, and its caption.
    neck->loadSettings();

    DragAcceptFiles(true);
    Bind(wxEVT_MENU, &UiMainFrame::onMenu, this);
    Bind(wxEVT_UPDATE_UI, &UiMainFrame::onUpdateUi, this);
    Bind(wxEVT_CLOSE_WINDOW, &UiMainFrame::onClose, this);
    Bind(wxEVT_DROP_FILES, &UiMainFrame::onDropFiles, this);
    GetNotebook()->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, &UiMainFrame::onTabRightUp, this);
    toolbar->setCreated();
    keys = std::make_unique<UiFrameKeyboard>(app);
    // Key-down and key-up events both go to the same handler on the keyboard object.
    Bind(wxEVT_KEY_DOWN, &UiFrameKeyboard::onKey, keys.get());
    Bind(wxEVT_KEY_UP, &UiFrameKeyboard::onKey, keys.get());
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        // Losing activation releases every held key, so no key stays down while its key-up event
        // goes to another window.
        if (!event.GetActive())
            keys->releaseAll();
        event.Skip();
    });
}

UiMainFrame::~UiMainFrame()
{
    // Saved while neck still exists, before the manager lets go of the panes.
    neck->saveSettings();
    // The manager must be uninitialised before the frame it manages is destroyed.
    aui.UnInit();
    // The views are gone: the context they shared goes last.
    UiQuorvaneView::releaseSharedContext();
    app.frameDestroyed(this);
}

// Name of a pane in the perspective, and the key of its entry in the Workspace section; for
// example properties gives "BasePane-32806".
std::string UiMainFrame::paneKey(Pane pane)
{
    return "BasePane-" + std::to_string(paneIds[pane]);
}

void UiMainFrame::createPanes()
{
    for (int i = 0; i < paneCount; ++i) {
        const PaneSpec& spec = paneSpecs[i];
        const wxWindowID id = UiMenus::itemId(paneIds[i]);
        // Panes are chosen by index, and the final branch takes projectBrowser, the only index not
        // tested.
        if (i == properties)
            panes[i] = new UiProperties(this, id);
        else if (i == contextPalette)
            panes[i] = new UiContextPalette(this, id);
        else if (i == pianoKeyboard)
            panes[i] = piano = new UiPianoKeyboard(this, id);
        else if (i == fretboard)
            panes[i] = neck = new UiFretboard(this, id);
        else
            panes[i] = browser = new UiProjectBrowser(this, id);
        wxAuiPaneInfo info;
        info.Name(paneKey(Pane(i))).Caption(paneCaption(Pane(i)));
        // DestroyOnClose(false): closing a pane only hides it, so panes[i] and the typed pointers
        // stay valid for togglePane and showAll.
        info.CloseButton(true).Floatable(true).Movable(true).DestroyOnClose(false);
        // The pane keeps the smallest size its window asks for.
        if (panes[i]->GetMinSize().IsFullySpecified())
            info.MinSize(panes[i]->GetMinSize());
        // Only panes with dockAnywhere false are restricted. Properties, which is wide, docks only
        // left or right; the piano keyboard and the fretboard dock only top or bottom.
        if (!spec.dockAnywhere) {
            info.TopDockable(!spec.wide).BottomDockable(!spec.wide);
            info.LeftDockable(spec.wide).RightDockable(spec.wide);
        }
        aui.AddPane(panes[i], info);
    }
}

// The fretboard's caption names its tuning.
wxString UiMainFrame::paneCaption(Pane pane) const
{
    // Falls back to the string table while the fretboard does not exist yet.
    if (pane == fretboard && neck)
        return wxString::FromUTF8(neck->caption());
    return wxString(app.loadString(paneSpecs[pane].caption));
}

// Every pane back at its side and at its default size (at least the pane's
// minimum), shown.
void UiMainFrame::applyDefaultLayout()
{
    // Default sizes scaled from 96 dpi to the screen.
    int side = UiScale::pixels(sidePaneSize);
    int band = UiScale::pixels(bandPaneSize);
    int border = aui.GetArtProvider()->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    int caption = aui.GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
    for (int i = 0; i < paneCount; ++i) {
        const PaneSpec& spec = paneSpecs[i];
        wxAuiPaneInfo& info = aui.GetPane(panes[i]);
        wxSize minimum = panes[i]->GetMinSize();
        int size = spec.wide ? side : band;
        // Layer 0, row 0 and the spec's position, so the two left panes stack as positions 0 and
        // 1.
        info.Dock().Direction(spec.direction).Layer(0).Row(0).Position(spec.position);
        // Both axes take the default size, each raised to the window's minimum in that axis.
        info.BestSize(std::max(size, minimum.x), std::max(size, minimum.y)).Show();
        info.FloatingPosition(wxDefaultPosition);
    }
    // The docks take the sizes: a side dock the pane's width, a band the
    // pane's height with its caption.
    wxString perspective = aui.SavePerspective();
    // The dock_size parts of the current perspective are dropped and one is appended per dock,
    // then loaded back with update on. For example, a 200-pixel side pane with a border of 1 makes
    // its side dock 202 pixels wide.
    wxArrayString parts = wxSplit(perspective, '|', 0);
    wxString rebuilt;
    for (const wxString& part : parts)
        if (!part.empty() && !part.StartsWith("dock_size"))
            rebuilt << part << "|";
    rebuilt << wxString::Format("dock_size(%d,0,0)=%d|", wxAUI_DOCK_RIGHT, side + 2 * border);
    rebuilt << wxString::Format("dock_size(%d,0,0)=%d|", wxAUI_DOCK_LEFT, side + 2 * border);
    // Top and bottom docks also make room for the pane's caption.
    rebuilt << wxString::Format("dock_size(%d,0,0)=%d|", wxAUI_DOCK_TOP, band + caption + 2 * border);
    rebuilt << wxString::Format("dock_size(%d,0,0)=%d|", wxAUI_DOCK_BOTTOM, band + caption + 2 * border);
    aui.LoadPerspective(rebuilt, true);
    // Loading the perspective also set the toolbar's pane state, so the toolbar is docked again
    // afterwards.
    showToolBar();
    aui.Update();
}

// The toolbar is not part of a saved layout: it comes back at the top
// whatever the layout held.
void UiMainFrame::showToolBar()
{
    if (!toolbar)
        return;
    // Layer 10 is outside the panes' layer 0, so the toolbar spans the top above the side docks.
    aui.GetPane(toolbar).Show().Dock().Top().Layer(10).Row(0).Position(0);
}

bool UiMainFrame::isPaneVisible(Pane pane)
{
    return aui.GetPane(panes[pane]).IsShown();
}

// For example, properties and the fretboard shown with the status bar give 1 + 16 + 32 = 49.
unsigned UiMainFrame::visiblePanes()
{
    unsigned bits = 0;
    for (int i = 0; i < paneCount; ++i)
        if (isPaneVisible(Pane(i)))
            bits |= 1u << i;
    if (GetStatusBar() && GetStatusBar()->IsShown())
        bits |= 1u << statusBarBit;
    return bits;
}

void UiMainFrame::togglePane(Pane pane)
{
    wxAuiPaneInfo& info = aui.GetPane(panes[pane]);
    info.Show(!info.IsShown());
    aui.Update();
}

void UiMainFrame::showAll()
{
    // SendSizeEvent lays the client area out again once the status bar's visibility changes.
    if (GetStatusBar() && !GetStatusBar()->IsShown()) {
        GetStatusBar()->Show();
        SendSizeEvent();
    }
    for (int i = 0; i < paneCount; ++i)
        aui.GetPane(panes[i]).Show();
    aui.Update();
}

void UiMainFrame::hideAll()
{
    for (int i = paneCount - 1; i >= 0; --i)
        aui.GetPane(panes[i]).Hide();
    if (GetStatusBar() && GetStatusBar()->IsShown()) {
        GetStatusBar()->Hide();
        SendSizeEvent();
    }
    aui.Update();
}

void UiMainFrame::resetLayout()
{
    // Shows the status bar too; applyDefaultLayout then docks and shows each pane.
    showAll();
    applyDefaultLayout();
}

void UiMainFrame::toggleStatusBar()
{
    if (wxStatusBar* bar = GetStatusBar()) {
        bar->Show(!bar->IsShown());
        SendSizeEvent();
        aui.Update();
    }
}

void UiMainFrame::showWindowsDialog()
{
    UiWindowsDialog dialog(this, app);
    dialog.ShowModal();
}

void UiMainFrame::loadLayout(PlConfigFile& file)
{
    std::string fretboardEntry;
    // The fretboard's entry decides whether any of the saved layout is used.
    if (!file.value(workspace, paneKey(fretboard), fretboardEntry)) {
        // A layout saved without the fretboard would leave it nowhere: the
        // whole layout goes, and the defaults apply.
        file.removeSection(workspace);
        return;
    }
    // The perspective is rebuilt from the header, the documents pane, each pane entry found and
    // the dock sizes; missing pane entries are simply left out.
    wxString perspective = "layout2|";
    std::string entry;
    if (file.value(workspace, documentsPane, entry))
        perspective << wxString::FromUTF8(entry) << "|";
    for (int i = 0; i < paneCount; ++i)
        if (file.value(workspace, paneKey(Pane(i)), entry))
            perspective << wxString::FromUTF8(entry) << "|";
    if (file.value(workspace, "Docks", entry))
        perspective << wxString::FromUTF8(entry) << "|";
    // Loaded without an update: captions and the toolbar are set first, then a single Update runs
    // at the end.
    aui.LoadPerspective(perspective, false);
    // Captions follow the language of this run and the fretboard's tuning,
    // not the saved layout.
    for (int i = 0; i < paneCount; ++i)
        aui.GetPane(panes[i]).Caption(paneCaption(Pane(i)));
    // The status bar stays as it is when no value was saved.
    int statusBar = 1;
    if (file.intValue(workspace, "StatusBar", statusBar) && GetStatusBar())
        GetStatusBar()->Show(statusBar != 0);
    showToolBar();
    aui.Update();
}

void UiMainFrame::saveLayout(PlConfigFile& file)
{
    // Clearing first keeps entries of panes no longer in the perspective from surviving.
    file.removeSection(workspace);
    wxArrayString parts = wxSplit(aui.SavePerspective(), '|', 0);
    wxString docks;
    for (const wxString& part : parts) {
        // Every dock_size part joins one "Docks" value, separated by '|', which loadLayout appends
        // as it is.
        if (part.StartsWith("dock_size")) {
            docks << (docks.empty() ? "" : "|") << part;
            continue;
        }
        wxString name = paneName(part);
        // Each named part is stored under its name, except the toolbar's; parts without a name,
        // such as the header, are dropped.
        if (!name.empty() && name != toolBarPane)
            file.setValue(workspace, name.utf8_string(), part.utf8_string());
    }
    file.setValue(workspace, "Docks", docks.utf8_string());
    file.setIntValue(workspace, "StatusBar", GetStatusBar() && GetStatusBar()->IsShown() ? 1 : 0);
}

void UiMainFrame::documentTitleChanged(wxWindow* childFrame)
{
    // Both casts must succeed: the tab calls need the AUI child, and the document comes from the
    // document-view child.
    wxAuiMDIChildFrame* child = wxDynamicCast(childFrame, wxAuiMDIChildFrame);
    UiChildFrame* docChild = dynamic_cast<UiChildFrame*>(childFrame);
    if (child && docChild && docChild->GetDocument()) {
        wxDocument* document = docChild->GetDocument();
        child->SetTitle(document->GetUserReadableName());
        int page = GetNotebook()->GetPageIndex(child);
        if (page != wxNOT_FOUND) {
            // The full path, once the document has a file.
            wxString path = document->GetDocumentSaved() ? document->GetFilename() : wxString();
            GetNotebook()->SetPageToolTip(size_t(page), path);
        }
    }
    // The frame title follows the active document, whichever child changed. Without a document
    // manager the title is the fixed name.
    UiChildFrame* activeChild = dynamic_cast<UiChildFrame*>(GetActiveChild());
    wxDocument* active = activeChild ? activeChild->GetDocument() : nullptr;
    SetTitle(GetDocumentManager() ? GetDocumentManager()->MakeFrameTitle(active) : wxString("Quorvane"));
}

void UiMainFrame::recentFilesChanged()
{
    // Each document window carries its own menu bar, so every tab's bar is updated as well as the
    // documentless one.
    UiMenus::updateRecentFiles(documentlessMenuBar, app.recentFiles(), app);
    for (size_t i = 0; i < GetNotebook()->GetPageCount(); ++i) {
        wxAuiMDIChildFrame* child = wxDynamicCast(GetNotebook()->GetPage(i), wxAuiMDIChildFrame);
        if (child)
            UiMenus::updateRecentFiles(child->GetMenuBar(), app.recentFiles(), app);
    }
}

bool UiMainFrame::runCommand(unsigned id)
{
    // Command states are gathered for this frame and invalidated after the command runs, because
    // the command may change them.
    bool done = EdCommandTable::execute(id, UiCommandStates::gather(this));
    UiCommandStates::invalidate();
    return done;
}

void UiMainFrame::onMenu(wxCommandEvent& event)
{
    // Window ids map back to command ids. Ids the command table does not know are skipped so that
    // other handlers get them.
    unsigned id = UiMenus::commandId(event.GetId());
    if (!EdCommandTable::find(id)) {
        event.Skip();
        return;
    }
    runCommand(id);
}

void UiMainFrame::onUpdateUi(wxUpdateUIEvent& event)
{
    // Built once, on first use. Other ids are passed on, so controls outside the menus keep their
    // own update handling.
    static const std::set<int> ids = menuIds();
    if (!ids.count(event.GetId())) {
        event.Skip();
        return;
    }
    EdCommandState state = UiCommandStates::state(this, UiMenus::commandId(event.GetId()));
    event.Enable(state.enabled);
    if (event.IsCheckable())
        event.Check(state.checked);
}

void UiMainFrame::onClose(wxCloseEvent& event)
{
    // Clear is forced when the close cannot be vetoed; otherwise a false result vetoes the close
    // and the frame stays open.
    if (GetDocumentManager() && !GetDocumentManager()->Clear(!event.CanVeto())) {
        event.Veto();
        return;
    }
    // Custom state is saved while the frame still exists.
    app.saveCustomState();
    Destroy();
}

void UiMainFrame::onDropFiles(wxDropFilesEvent& event)
{
    wxArrayString paths;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        paths.push_back(event.GetFiles()[i]);
    // All the dropped paths go to the application in a single call.
    app.openFiles(paths);
}

void UiMainFrame::onTabRightUp(wxAuiNotebookEvent& event)
{
    wxMenu menu;
    // The tab's context menu holds only the Windows... item, and its choice comes back as a menu
    // event through onMenu.
    menu.Append(UiMenus::itemId(windowsDialogId), wxString(app.loadString(131)));
    PopupMenu(&menu);
}
