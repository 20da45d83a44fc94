/*
 * Drives the editor's main frame, started through ShellTest, and checks what a user sees. The
 * covered areas are pane docking and saved layouts, View commands, the menu bar, recent files,
 * drops, help links, the Windows dialog, save failures, byte-exact file names, GL context
 * handover, key routing and MusicXML import. Commands run through frame().runCommand with numeric
 * ids. pump() lets deferred work such as closes, drops and layout finish before checks. The
 * fixture's boxes object answers message boxes with a preset choice and records their texts, and
 * launcher records the addresses handed out. The helpers below reach a pane's dock record by its
 * window and force a fresh menu update pass before reading an item's state.
 */
#include "ShellFixture.h"

#include "app/UiAboutDialog.h"
#include "app/UiCommandStates.h"
#include "app/UiDocument.h"
#include "app/UiMainFrame.h"
#include "app/UiMenus.h"
#include "app/UiWindowsDialog.h"
#include "commands/EdFileCommands.h"
#include "common/ReadOnlyFolder.h"
#include "common/TestFiles.h"
#include "common/TestOutput.h"
#include "editing/QuorvaneDocument.h"
#include "platform/gui/UiFileName.h"
#include "platform/gui/UiScale.h"
#include "render/ReGLHost.h"

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/imagpng.h>
#include <wx/statusbr.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// Adds lookups over the running app so tests can read layout, menu state and the document count
// without repeating the paths.
class MainFrameTest : public ShellTest
{
protected:
    UiMainFrame& frame() { return *app().mainFrame(); }
    // Returns the live wxAuiPaneInfo found by the pane's window. Edits through this reference
    // change the real layout once layout().Update() runs.
    wxAuiPaneInfo& pane(UiMainFrame::Pane which) { return frame().layout().GetPane(frame().paneWindow(which)); }

    // The state the menus would show for a command, as the toolkit asks it.
    wxMenuItem* updatedItem(unsigned commandId)
    {
        // A new update pass: what changed since the last one shows.
        UiCommandStates::invalidate();
        // Every top menu gets UpdateUI with the frame as source, so the frame's update handlers
        // set enable and check states before the item is read.
        wxMenuBar* bar = frame().GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            bar->GetMenu(i)->UpdateUI(&frame());
        // itemId maps a command number to the menu item's id; FindItem gives null when no such
        // item is in the bar.
        return bar->FindItem(UiMenus::itemId(commandId));
    }
    size_t documentCount() { return app().documentManager()->GetDocumentsVector().size(); }
    void activeDocumentModify(bool modified) { app().documentManager()->GetCurrentDocument()->Modify(modified); }
};

// A mask with the low paneCount+1 bits set, one per pane. If paneCount were 5, this is (1<<6)-1 =
// 63.
constexpr unsigned allPanes = (1u << (UiMainFrame::paneCount + 1)) - 1;

}

TEST_F(MainFrameTest, theFirstStartDocksThePanesAtTheirSides)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(frame().visiblePanes(), allPanes);
    EXPECT_EQ(pane(UiMainFrame::properties).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(pane(UiMainFrame::projectBrowser).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(pane(UiMainFrame::contextPalette).dock_direction, wxAUI_DOCK_LEFT);
    // Below the project browser, in the same dock.
    EXPECT_EQ(pane(UiMainFrame::contextPalette).dock_row, pane(UiMainFrame::projectBrowser).dock_row);
    // Both the dock record and the real window positions are checked, so "below" holds on screen
    // as well as in the layout data.
    EXPECT_GT(pane(UiMainFrame::contextPalette).dock_pos, pane(UiMainFrame::projectBrowser).dock_pos);
    EXPECT_GT(frame().paneWindow(UiMainFrame::contextPalette)->GetPosition().y,
              frame().paneWindow(UiMainFrame::projectBrowser)->GetPosition().y);
    EXPECT_EQ(pane(UiMainFrame::pianoKeyboard).dock_direction, wxAUI_DOCK_TOP);
    EXPECT_EQ(pane(UiMainFrame::fretboard).dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(pane(UiMainFrame::properties).caption.utf8_string(), "Properties");
    // The fretboard caption carries the name of its tuning after a separator.
    EXPECT_EQ(pane(UiMainFrame::fretboard).caption.utf8_string(), "Fretboard  \xC2\xB7  Guitar") << "the tuning is named";
}

TEST_F(MainFrameTest, aSavedLayoutComesBackAndOneWithoutTheFretboardIsDiscarded)
{
    ASSERT_TRUE(start());
    // Moving Properties to left row 1 is applied by Update, and stop() must write it into the
    // Workspace section.
    pane(UiMainFrame::properties).Direction(wxAUI_DOCK_LEFT).Row(1);
    frame().layout().Update();
    stop();
    ASSERT_TRUE(readUser().hasSection("Workspace"));

    ASSERT_TRUE(start());
    EXPECT_EQ(pane(UiMainFrame::properties).dock_direction, wxAUI_DOCK_LEFT);
    stop();

    PlConfigFile file = readUser();
    // Without the fretboard's key the whole saved layout is refused: Properties returns to the
    // right, and the section is already gone before this run stops.
    file.removeValue("Workspace", UiMainFrame::paneKey(UiMainFrame::fretboard));
    ASSERT_TRUE(file.save(userFile()));
    ASSERT_TRUE(start());
    EXPECT_EQ(pane(UiMainFrame::properties).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_FALSE(readUser().hasSection("Workspace"));
}

TEST_F(MainFrameTest, showAllHideAllAndResetLayout)
{
    ASSERT_TRUE(start());
    // With every pane showing, Show All is greyed.
    EXPECT_FALSE(updatedItem(UiMainFrame::showAllId)->IsEnabled());
    frame().runCommand(UiMainFrame::hideAllId);
    EXPECT_EQ(frame().visiblePanes(), 0u);
    // Hide All also hides the status bar.
    EXPECT_FALSE(frame().GetStatusBar()->IsShown());
    EXPECT_TRUE(updatedItem(UiMainFrame::showAllId)->IsEnabled());
    EXPECT_FALSE(updatedItem(UiMainFrame::hideAllId)->IsEnabled());
    EXPECT_FALSE(updatedItem(32806)->IsChecked());

    frame().runCommand(32806);  // View/Properties
    // Only Properties is shown, and it is bit 0 of the mask.
    EXPECT_EQ(frame().visiblePanes(), 1u);
    EXPECT_TRUE(updatedItem(32806)->IsChecked());
    frame().runCommand(UiMainFrame::showAllId);
    EXPECT_EQ(frame().visiblePanes(), allPanes);

    // At scale 2.0 in a 1600x1200 frame, Reset Layout must give the side panes at least 400 pixels
    // of width and the top and bottom panes at least 200 of height.
    UiScale::setForTests(2.0);
    frame().SetSize(1600, 1200);
    frame().runCommand(UiMainFrame::hideAllId);
    frame().runCommand(UiMainFrame::resetLayoutId);
    pump();
    EXPECT_EQ(frame().visiblePanes(), allPanes);
    EXPECT_GE(frame().paneWindow(UiMainFrame::properties)->GetSize().x, 400);
    EXPECT_GE(frame().paneWindow(UiMainFrame::projectBrowser)->GetSize().x, 400);
    EXPECT_GE(frame().paneWindow(UiMainFrame::pianoKeyboard)->GetSize().y, 200);
    EXPECT_GE(frame().paneWindow(UiMainFrame::fretboard)->GetSize().y, 200);
    EXPECT_EQ(pane(UiMainFrame::properties).dock_direction, wxAUI_DOCK_RIGHT);
    UiScale::setForTests(0.0);
}

TEST_F(MainFrameTest, menusSwapWithTheActiveDocumentWindow)
{
    ASSERT_TRUE(start());
    wxMenuBar* documentMenu = frame().GetMenuBar();
    // Ten menus while a document is open; after the last one closes, the bar drops to five and the
    // title is the bare app name.
    EXPECT_EQ(documentMenu->GetMenuCount(), 10u);
    wxMenuItem* newItem = documentMenu->FindItem(UiMenus::itemId(57600));
    ASSERT_NE(newItem, nullptr);
    // The label carries its accelerator after a tab.
    EXPECT_EQ(newItem->GetItemLabel().utf8_string(), "&New\tCtrl+N");
    // Save follows the document's modified flag; Modify(true) is enough to enable it.
    EXPECT_FALSE(updatedItem(57603)->IsEnabled());  // Save: nothing changed
    activeDocumentModify(true);
    EXPECT_TRUE(updatedItem(57603)->IsEnabled());
    activeDocumentModify(false);
    // Record stays greyed: no row yet, as every editing command until it has one.
    EXPECT_FALSE(updatedItem(33025)->IsEnabled());

    frame().runCommand(57602);  // File/Close
    pump();
    EXPECT_EQ(documentCount(), 0u);
    EXPECT_EQ(frame().GetMenuBar()->GetMenuCount(), 5u);
    EXPECT_EQ(frame().GetTitle().utf8_string(), "Quorvane");
}

TEST_F(MainFrameTest, recentFilesSurviveARestart)
{
    std::vector<std::string> paths;
    // Five files are opened one at a time, but only four are remembered, newest first. After the
    // restart, entry 0 is paths[4] and entry 3 is paths[1].
    for (int i = 0; i < 5; ++i)
        paths.push_back(writeScore("Piece" + std::to_string(i) + ".qrv"));
    ASSERT_TRUE(start());
    for (const std::string& path : paths) {
        wxArrayString one;
        one.Add(wxString::FromUTF8(path));
        app().openFiles(one);
    }
    stop();

    ASSERT_TRUE(start());
    ASSERT_EQ(app().recentFiles().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(app().recentFiles()[i].utf8_string(), paths[4 - i]);
    wxMenuItem* first = frame().GetMenuBar()->FindItem(UiMenus::itemId(UiMenus::firstRecentFile));
    ASSERT_NE(first, nullptr);
    // Recent entries are numbered with a mnemonic before the full path.
    EXPECT_EQ(first->GetItemLabel().utf8_string(), "&1 " + paths[4]);
    // Opening a recent file from the menu.
    frame().runCommand(UiMenus::firstRecentFile + 3);
    EXPECT_EQ(documentCount(), 2u);
}

TEST_F(MainFrameTest, aDroppedScoreOpens)
{
    std::string path = writeScore("Dropped.qrv");
    ASSERT_TRUE(start());
    // The event owns the list of files.
    wxString* files = new wxString[1]{wxString::FromUTF8(path)};
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    frame().GetEventHandler()->ProcessEvent(drop);
    pump();
    ASSERT_EQ(documentCount(), 2u);
    EXPECT_EQ(app().documentManager()->GetCurrentDocument()->GetUserReadableName().utf8_string(), "Dropped.qrv");
}

TEST_F(MainFrameTest, helpCommandsHandTheLauncherTheirAddresses)
{
    // The stored French setting does not change the manual or support addresses, while the About
    // home page follows each of the four language numbers. launcher keeps all six in call order.
    storeUser("Settings", "Language", "1");
    ASSERT_TRUE(start());
    frame().runCommand(32955);
    frame().runCommand(32950);
    for (int language : {0, 1, 2, 3}) {
        app().settings.language = language;
        UiAboutDialog dialog(&frame(), app());
        dialog.openHomePage();
    }
    EXPECT_EQ(launcher.opened,
              (std::vector<std::string>{"https://quorvane.invalid/manual", "mailto:support@quorvane.invalid",
                                        "https://quorvane.invalid", "https://quorvane.invalid/fr",
                                        "https://quorvane.invalid/es", "https://quorvane.invalid/ca"}));
}

TEST_F(MainFrameTest, theWindowsDialogListsTheOpenDocuments)
{
    ASSERT_TRUE(start());
    frame().runCommand(57600);
    pump();
    // The dialog lists New 1 and the document just made. Closing the selected row also refreshes
    // its list down to one row.
    UiWindowsDialog dialog(&frame(), app());
    ASSERT_EQ(dialog.list()->GetCount(), 2u);
    EXPECT_EQ(dialog.list()->GetString(0).utf8_string(), "New 1");
    dialog.list()->SetSelection(0);
    dialog.closeSelected();
    pump();
    EXPECT_EQ(documentCount(), 1u);
    EXPECT_EQ(dialog.list()->GetCount(), 1u);
}

TEST_F(MainFrameTest, closingAModifiedDocumentAsksFirst)
{
    ASSERT_TRUE(start());
    activeDocumentModify(true);
    pump();
    // A modified document shows an asterisk before " - Quorvane".
    EXPECT_EQ(frame().GetTitle().utf8_string(), "New 1* - Quorvane");
    // Cancel keeps the document open after a single question; answering No closes it without
    // saving.
    boxes.answer = UiMessageBoxes::cancel;
    frame().runCommand(57602);
    pump();
    EXPECT_EQ(documentCount(), 1u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Save changes to New 1?");
    EXPECT_EQ(app().documentManager()->GetCurrentDocument()->GetUserReadableName().utf8_string(), "New 1*");

    boxes.answer = UiMessageBoxes::no;
    frame().runCommand(57602);
    pump();
    EXPECT_EQ(documentCount(), 0u);
}

TEST_F(MainFrameTest, aFailedSaveSaysSoAndKeepsTheDocumentModified)
{
    ASSERT_TRUE(start());
    wxDocument* document = app().documentManager()->GetCurrentDocument();
    document->Modify(true);
    std::string folder = root + "/locked";
    std::filesystem::create_directories(folder);
    // works() is false where permissions are not enforced, for example when running as root, and
    // the test then skips.
    ReadOnlyFolder locked(folder);
    if (!locked.works())
        GTEST_SKIP() << "this file system lets the folder be written";
    // The failure leaves the modified flag and the asterisk, and raises one box naming the full
    // path.
    EXPECT_FALSE(document->OnSaveDocument(wxString::FromUTF8(folder + "/Song.qrv")));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->GetUserReadableName().utf8_string(), "New 1*");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unable to save the file " + folder + "/Song.qrv.");
}

// A score file made read-only is not replaced, though its folder would take
// the new file: the message names the file and says why.
TEST_F(MainFrameTest, aSaveOverAReadOnlyFileSaysSoAndKeepsTheFile)
{
    const std::string path = writeScore("Locked.qrv");
    const std::string before = fileText(path);
    ASSERT_FALSE(before.empty());
    // After the refused save, both the bytes and the 0444 mode must be unchanged, so the file was
    // neither rewritten nor replaced.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(start());
    wxDocument* document = app().documentManager()->GetCurrentDocument();
    document->Modify(true);
    EXPECT_FALSE(document->OnSaveDocument(wxString::FromUTF8(path)));
    EXPECT_TRUE(document->IsModified());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The file " + path + " is read-only.");
    EXPECT_EQ(fileText(path), before);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// A name that is not UTF-8 is the name of its file all the same: opened
// from the command line, saved under exactly that name, remembered as it is.
TEST_F(MainFrameTest, aFileNameThatIsNotUtf8KeepsItsBytes)
{
    const std::string opened = writeScore("Caf\xe9.qrv");
    ASSERT_TRUE(std::filesystem::exists(opened));
    ASSERT_TRUE(start({opened}));
    ASSERT_EQ(documentCount(), 1u);
    wxDocument* document = app().documentManager()->GetCurrentDocument();
    EXPECT_EQ(UiFileName::bytes(document->GetFilename()), opened);

    // The literal is split after \xe8 because a hex escape would otherwise go on to swallow the
    // following "ce".
    const std::string saved = root + "/Pi\xe8" "ce \xff.qrv";
    document->Modify(true);
    // UiFileName::fromBytes and bytes carry the name without conversion: no box appears, and the
    // file exists under exactly these bytes.
    EXPECT_TRUE(document->OnSaveDocument(UiFileName::fromBytes(saved)));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(std::filesystem::is_regular_file(saved));
    int files = 0;
    // Only the opened file and the saved file may exist; a third .qrv would mean the name was
    // converted on the way.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root))
        files += entry.path().extension() == ".qrv";
    EXPECT_EQ(files, 2) << "no file under another name";
    stop();

    ASSERT_TRUE(start());
    ASSERT_FALSE(app().recentFiles().empty());
    // After the restart the first recent entry is byte-equal to the non-UTF-8 name that was
    // opened.
    EXPECT_EQ(UiFileName::bytes(app().recentFiles()[0]), opened);
}

// Image export draws on an offscreen context while the score view's window
// context is current on the same thread. The two come from different
// window-system interfaces, which a thread cannot hold at once: the view's
// context lets go for the export and comes back after it.
TEST_F(MainFrameTest, anImageExportDrawsWhileTheViewHoldsItsContextAndTheViewGetsItBack)
{
    ASSERT_TRUE(start({writeScore("Song.qrv")}));
    pump();
    // current() is the host whose context is current. The export must leave the same host current,
    // and a fresh makeCurrent must still succeed.
    ReGLHost* view = ReGLHost::current();
    ASSERT_NE(view, nullptr) << "the view drew";
    QuorvaneDocument* document = EdContext::current().activeDocument();
    ASSERT_NE(document, nullptr);
    const std::string path = root + "/Song.png";
    const BcArray<MnSheetMusic*> everySheet;
    BcString failedPage;
    EXPECT_TRUE(EdFileCommands::defaultFormats().exportPng(BcString(path.c_str()), document, everySheet, false,
                                                           failedPage));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(ReGLHost::current(), view) << "the view's context is back";
    EXPECT_TRUE(view->makeCurrent());
}

TEST_F(MainFrameTest, keysGoToTheMainFrameWhileNoDocumentWindowIsActive)
{
    ASSERT_TRUE(start());
    int received = 0;
    // Skip lets the key go on to the frame's other handlers after it is counted.
    frame().Bind(wxEVT_KEY_DOWN, [&received](wxKeyEvent& event) {
        ++received;
        event.Skip();
    });
    auto press = [](wxWindow* window) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.SetEventObject(window);
        key.m_keyCode = 'A';
        window->GetEventHandler()->ProcessEvent(key);
    };
    wxWindow* browser = frame().paneWindow(UiMainFrame::projectBrowser);
    press(browser);
    // While a document window is active, the project browser's key never reaches the frame's
    // handler.
    EXPECT_EQ(received, 0);  // the document window takes its own keys

    frame().runCommand(57602);
    pump();
    press(browser);
    // Once File/Close leaves no document window, each key from a pane reaches the frame exactly
    // once, so the count rises by one per press.
    EXPECT_EQ(received, 1);
    // The instrument panes pass their keys on themselves: once, not twice.
    press(frame().paneWindow(UiMainFrame::pianoKeyboard));
    EXPECT_EQ(received, 2);
    press(frame().paneWindow(UiMainFrame::fretboard));
    EXPECT_EQ(received, 3);
}

TEST_F(MainFrameTest, aPictureOfTheWindowForAPersonToLookAt)
{
    std::string path = writeScore("Sonata.qrv");
    ASSERT_TRUE(start({path}));
    frame().SetSize(1000, 700);
    pump(10);
    wxScreenDC screen;
    wxRect area = frame().GetScreenRect();
    // The picture is copied from the screen area the frame covers. Only the PNG save is checked,
    // not what was drawn.
    wxBitmap picture(area.width, area.height);
    {
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    std::filesystem::create_directories(testOutputDir());
    // The PNG handler is added only when missing, so repeated runs in one process do not register
    // it twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(picture.SaveFile(testOutputDir() + "/main-frame.png", wxBITMAP_TYPE_PNG));
}

// A MusicXML file dropped on the window (or named on the command line) is
// imported into the active document, with the message of what the score
// could not hold; a score file still opens as a document.
TEST_F(MainFrameTest, droppedMusicXmlFilesAreImported)
{
    const std::string source = std::string(QRV_SOURCE_DIR) + "/tests/data/musicxml-faults/time-5-4.musicxml";
    const std::string dropped = root + "/Excerpt.xml";
    {
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(dropped, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_TRUE(start());
    ASSERT_EQ(documentCount(), 1u);
    auto* document = wxDynamicCast(app().documentManager()->GetCurrentDocument(), UiDocument);
    ASSERT_NE(document, nullptr);
    const int works = document->document().works().count();
    boxes.texts.clear();

    wxArrayString files;
    files.Add(wxString::FromUTF8(dropped));
    // openFiles counts one file handled. The import adds a work to the active document rather than
    // opening a new one, and reports the time signature it could not hold.
    EXPECT_EQ(app().openFiles(files), 1);
    pump();
    EXPECT_EQ(documentCount(), 1u);
    EXPECT_EQ(document->document().works().count(), works + 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("5/4 in measures 1-2 of Voice is shown as common time; every note is kept"),
              std::string::npos)
        << boxes.texts[0];

    wxArrayString score;
    score.Add(wxString::FromUTF8(writeScore("Piece.qrv")));
    // A .qrv still opens as its own document, which becomes current and receives the next import.
    EXPECT_EQ(app().openFiles(score), 1);
    EXPECT_EQ(documentCount(), 2u);

    // A name that is not UTF-8 names its file all the same.
    const std::string latin = root + "/Extrait d'\xe9t\xe9.xml";
    ASSERT_TRUE(std::filesystem::copy_file(dropped, latin));
    auto* piece = wxDynamicCast(app().documentManager()->GetCurrentDocument(), UiDocument);
    ASSERT_NE(piece, nullptr);
    const int pieceWorks = piece->document().works().count();
    boxes.texts.clear();
    wxArrayString named;
    // fromBytes carries the Latin-1 name unchanged, so the import finds its file.
    named.Add(UiFileName::fromBytes(latin));
    EXPECT_EQ(app().openFiles(named), 1);
    pump();
    EXPECT_EQ(piece->document().works().count(), pieceWorks + 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("is shown as common time"), std::string::npos) << boxes.texts[0];
}
