#include "ShellFixture.h"
#include "ToolkitEvents.h"

#include "app/Ui3dPrint.h"
#include "app/UiDocument.h"
#include "app/UiMainFrame.h"
#include "app/UiManuscriptPaper.h"
#include "app/UiParallaxScore.h"
#include "app/UiQuorvaneView.h"
#include "app/UiStatusBar.h"
#include "commands/EdPlaybackCommands.h"
#include "commands/EdToolCommands.h"
#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/EdTestScores.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "panels/UiContextMenu.h"
#include "panels/UiContextPalette.h"
#include "panels/UiHeldKeys.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesDlg.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include <string>
#include <vector>

namespace {

// The toolkit's failed assertions, which would otherwise show a modal box.
std::vector<std::string> failedAssertions;

void recordAssertion(const wxString& file, int line, const wxString&, const wxString& condition,
                     const wxString& message)
{
    failedAssertions.push_back(file.utf8_string() + ":" + std::to_string(line) + " " +
                               condition.utf8_string() + " " + message.utf8_string());
}

class ShellEventsTest : public ShellTest
{
protected:
    ShellEventsTest()
    {
        failedAssertions.clear();
        previousHandler = wxSetAssertHandler(&recordAssertion);
    }
    ~ShellEventsTest() override { wxSetAssertHandler(previousHandler); }

    // A score of one staff whose first measure holds notes.
    std::string writeNotes(const std::string& name)
    {
        const std::string path = root + "/" + name;
        QuorvaneDocument document;
        document.OnNewDocument();
        MnSheetMusic* sheet = new MnSheetMusic;
        document.addWork(sheet);
        fillVoice(sheet->score()->staff(0)->measure(0), 0, 1);
        EXPECT_TRUE(document.saveScore(BcString(path.c_str())));
        return path;
    }

    UiMainFrame& frame() { return *app().mainFrame(); }

private:
    wxAssertHandler_t previousHandler = nullptr;
};

MnSheetMusic* sheetOf(QuorvaneDocument* document)
{
    for (int i = 0; i < document->works().count(); ++i)
        if (auto* sheet = dynamic_cast<MnSheetMusic*>(document->works()[i]))
            return sheet;
    return nullptr;
}

// Keys of the piano sounding now, from any source.
int heldKeyCount()
{
    int held = 0;
    for (int key = 0; key < UiHeldKeys::keyCount; ++key)
        held += UiHeldKeys::isHeld(key) ? 1 : 0;
    return held;
}

GtkMenuShell* menuShellOf(wxMenuBar* bar)
{
    GtkWidget* widget = bar ? bar->GetHandle() : nullptr;
    return widget && GTK_IS_MENU_SHELL(widget) ? GTK_MENU_SHELL(widget) : nullptr;
}

}  // namespace

TEST_F(ShellEventsTest, altAndALetterOpensTheMenuInsteadOfEnteringANote)
{
    ASSERT_TRUE(start({writeNotes("Notes.qrv")}));
    frame().SetSize(1200, 800);
    pump(5);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    QuorvaneDocument* document = view->core()->document();
    MnSheetMusic* sheet = sheetOf(document);
    ASSERT_NE(sheet, nullptr);
    MnMeasure* measure = sheet->score()->staff(0)->measure(0);
    ASSERT_GE(measure->voiceChords(0).count(), 1);
    MnChord* chord = measure->voiceChords(0)[0];
    ASSERT_TRUE(view->core()->cursor().setAtChord(chord, 0, false));
    ASSERT_GE(chord->noteCount(), 1);
    view->core()->selection().add(chord->note(0));
    ASSERT_FALSE(document->IsModified());
    GtkMenuShell* menus = menuShellOf(frame().GetMenuBar());
    ASSERT_NE(menus, nullptr);

    // F is a note key, and the first letter of the File menu.
    view->canvas()->SetFocus();
    pump(2);
    ToolkitEvents::key(view->canvas(), GDK_KEY_f, GDK_MOD1_MASK);
    pump(2);
    EXPECT_FALSE(document->IsModified());
    EXPECT_NE(gtk_menu_shell_get_selected_item(menus), nullptr) << "the menu bar did not take Alt+F";
    gtk_menu_shell_cancel(menus);
    pump(2);

    // Without Alt the same key enters its note.
    view->canvas()->SetFocus();
    ToolkitEvents::key(view->canvas(), GDK_KEY_f, 0);
    pump(2);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(gtk_menu_shell_get_selected_item(menus), nullptr);
    stop();
}

// With no document open the main frame takes the note keys, and the
// instrument panes pass theirs on to it: there too Alt and a letter go to
// the menu bar, and no note sounds.
TEST_F(ShellEventsTest, altAndALetterOpensTheMenuFromTheMainFrameAndTheInstrumentPanes)
{
    ASSERT_TRUE(start());
    frame().SetSize(1200, 800);
    frame().runCommand(57602);  // File/Close: the keys go to the main frame
    pump(5);
    ASSERT_EQ(app().documentManager()->GetDocumentsVector().size(), 0u);
    GtkMenuShell* menus = menuShellOf(frame().GetMenuBar());
    ASSERT_NE(menus, nullptr);
    struct Target
    {
        const char* name;
        wxWindow* window;
    } targets[] = {
        {"project browser", frame().paneWindow(UiMainFrame::projectBrowser)},
        {"piano keyboard", frame().paneWindow(UiMainFrame::pianoKeyboard)},
        {"fretboard", frame().paneWindow(UiMainFrame::fretboard)},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        ASSERT_NE(target.window, nullptr);
        target.window->SetFocus();
        pump(2);
        // Without Alt, F sounds its note until it is let go.
        ToolkitEvents::keyEvent(target.window, GDK_KEY_f, 0, GDK_KEY_PRESS);
        pump(1);
        EXPECT_EQ(heldKeyCount(), 1);
        ToolkitEvents::keyEvent(target.window, GDK_KEY_f, 0, GDK_KEY_RELEASE);
        pump(1);
        ASSERT_EQ(heldKeyCount(), 0);

        ToolkitEvents::keyEvent(target.window, GDK_KEY_f, GDK_MOD1_MASK, GDK_KEY_PRESS);
        pump(1);
        EXPECT_EQ(heldKeyCount(), 0);
        if (wxGetTopLevelParent(target.window) == &frame()) {
            EXPECT_NE(gtk_menu_shell_get_selected_item(menus), nullptr) << "the menu bar did not take Alt+F";
        }
        ToolkitEvents::keyEvent(target.window, GDK_KEY_f, GDK_MOD1_MASK, GDK_KEY_RELEASE);
        gtk_menu_shell_cancel(menus);
        pump(2);

        // Ctrl+Alt stays the note keys': F re-anchors the keyboard on itself.
        EdContext::NoteInput& input = EdContext::current().noteInput();
        input.keyboardTranspose = 0;
        target.window->SetFocus();
        pump(2);
        ToolkitEvents::key(target.window, GDK_KEY_f, GDK_CONTROL_MASK | GDK_MOD1_MASK);
        pump(2);
        EXPECT_NE(input.keyboardTranspose, 0);
        EXPECT_EQ(gtk_menu_shell_get_selected_item(menus), nullptr);
        input.keyboardTranspose = 0;
    }
    stop();
}

TEST_F(ShellEventsTest, thePointerAcrossEveryStatusPaneRaisesNoAssertion)
{
    ASSERT_TRUE(start({writeScore("Score.qrv")}));
    frame().SetSize(1400, 700);
    pump(5);
    UiStatusBar* bar = frame().statusPanes();
    ASSERT_NE(bar, nullptr);
    UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
    bar->paneRects(rects);
    int crossed = 0;
    int tipped = 0;
    for (const UiStatusPanes::Rect& r : rects) {
        if (r.isEmpty())
            continue;
        ToolkitEvents::motion(bar, r.x + r.width / 2, r.y + r.height / 2);
        pump(1);
        ++crossed;
        // The bar gives the pane under the pointer its own tip.
        if (bar->GetToolTip() && !bar->GetToolTip()->GetTip().empty())
            ++tipped;
    }
    EXPECT_GE(crossed, 9);
    EXPECT_GT(tipped, 0);
    EXPECT_TRUE(failedAssertions.empty()) << failedAssertions.front();
    stop();
}

TEST_F(ShellEventsTest, noSoundIsToldInTheStatusBarAtStartAndAgainAtPlay)
{
    player.opens = false;
    player.reason = "Quorvane plays no sound: there is no audio output device.";
    ASSERT_TRUE(start({writeNotes("Notes.qrv")}));
    pump(10);
    // No box waits for the user before anything was done.
    EXPECT_TRUE(boxes.texts.empty());
    UiStatusBar* bar = frame().statusPanes();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->paneState(UiStatusPanes::cursor).text, std::wstring(wxString(player.reason).ToStdWstring()));
    // Its pane may be too narrow for it: the tip holds it whole.
    UiStatusPanes::Rect rects[UiStatusPanes::paneCount];
    bar->paneRects(rects);
    const UiStatusPanes::Rect& pane = rects[UiStatusPanes::cursor];
    ToolkitEvents::motion(bar, pane.x + pane.width / 2, pane.y + pane.height / 2);
    pump(1);
    ASSERT_NE(bar->GetToolTip(), nullptr);
    EXPECT_EQ(bar->GetToolTip()->GetTip().utf8_string(), player.reason);

    // The user's next key press lets the pane show the cursor again.
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    view->canvas()->SetFocus();
    ToolkitEvents::key(view->canvas(), GDK_KEY_Right, 0);
    pump(2);
    EXPECT_TRUE(bar->notice().empty());
    EXPECT_NE(bar->paneState(UiStatusPanes::cursor).text, wxString(player.reason).ToStdWstring());

    EdPlaybackCommands::cmdPlayScore();
    pump(2);
    EXPECT_EQ(bar->notice().utf8_string(), player.reason);
    EXPECT_TRUE(boxes.texts.empty());
    stop();
}

TEST_F(ShellEventsTest, closingTheLastDocumentEmptiesThePropertiesPaneAndThePalette)
{
    ASSERT_TRUE(start({writeNotes("Notes.qrv")}));
    frame().SetSize(1400, 900);
    pump(5);
    auto* properties = dynamic_cast<UiProperties*>(frame().paneWindow(UiMainFrame::properties));
    auto* palette = dynamic_cast<UiContextPalette*>(frame().paneWindow(UiMainFrame::contextPalette));
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(palette, nullptr);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    MnSheetMusic* sheet = sheetOf(view->core()->document());
    ASSERT_NE(sheet, nullptr);
    view->core()->selection().add(sheet->score()->staff(0)->measure(0)->voiceChords(0)[0]->note(0));
    view->core()->selection().notifyObservers();
    pump(2);
    ASSERT_GT(properties->tabs().tabCount(), 0);
    ASSERT_GT(palette->list()->list().count(), 0);

    frame().runCommand(57602);  // File/Close
    pump(5);
    ASSERT_EQ(app().documentManager()->GetDocumentsVector().size(), 0u);
    EXPECT_EQ(properties->tabs().tabCount(), 0);
    EXPECT_EQ(palette->list()->list().count(), 0);
    stop();
}

// A document that comes to the front, new or switched to, shows its own
// work in the Properties pane while nothing is selected in it: the pane
// asks the view, not the document manager, which makes it current later.
TEST_F(ShellEventsTest, aDocumentThatComesToTheFrontShowsItsOwnProjectPage)
{
    ASSERT_TRUE(start({writeNotes("Notes.qrv")}));
    pump(5);
    auto* properties = dynamic_cast<UiProperties*>(frame().paneWindow(UiMainFrame::properties));
    ASSERT_NE(properties, nullptr);
    UiQuorvaneView* first = UiQuorvaneView::activeView();
    ASSERT_NE(first, nullptr);
    auto showsWorkOf = [&](UiQuorvaneView* view) {
        if (properties->tabs().tabCount() != 1 || !properties->tabs().tabPage(0))
            return false;
        EdSelection& shown = properties->tabs().tabPage(0)->page().elementList();
        QuorvaneDocument* document = view->core()->document();
        return shown.elementArray().count() == 1 && document && document->works().count() > 0 &&
               shown.elementArray()[0] == document->works()[0];
    };
    EXPECT_TRUE(showsWorkOf(first));

    frame().runCommand(57600);  // File/New
    pump(5);
    UiQuorvaneView* second = UiQuorvaneView::activeView();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_TRUE(showsWorkOf(second));

    auto* firstFrame = dynamic_cast<UiChildFrame*>(first->GetFrame());
    ASSERT_NE(firstFrame, nullptr);
    firstFrame->Activate();
    pump(5);
    ASSERT_EQ(UiQuorvaneView::activeView(), first);
    EXPECT_TRUE(showsWorkOf(first));
    stop();
}

// The tool windows have no OK or Cancel button: Escape closes each all the
// same, and Enter closes the manuscript paper while no button has the focus.
TEST_F(ShellEventsTest, escapeAndEnterCloseTheToolWindows)
{
    std::string sample = root + "/sample.qrv";
    ASSERT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
    ASSERT_TRUE(start({sample}));
    pump(5);
    // Presses the key in the dialog once it shows; ends the dialog itself
    // when the key did not, so that the test goes on.
    auto pressIn = [](wxDialog& dialog, guint key) {
        for (int round = 0; round < 20 && !dialog.IsShownOnScreen(); ++round)
            wxYield();
        ToolkitEvents::key(&dialog, key, 0);
        const bool closed = !dialog.IsModal();
        if (!closed)
            dialog.EndModal(wxID_CANCEL);
        return closed;
    };
    for (guint key : {guint(GDK_KEY_Escape), guint(GDK_KEY_Return)}) {
        SCOPED_TRACE(key == GDK_KEY_Escape ? "Escape" : "Enter");
        bool closed = false;
        UiManuscriptPaper::setOpenedHook([&](UiManuscriptPaper& dialog) { closed = pressIn(dialog, key); });
        EdToolCommands::cmdManuscriptPaper();
        UiManuscriptPaper::setOpenedHook(nullptr);
        EXPECT_TRUE(closed);
    }
    bool closed = false;
    UiParallaxScore::setOpenedHook([&](UiParallaxScore& window) { closed = pressIn(window, GDK_KEY_Escape); });
    EdToolCommands::cmdParallaxScore();
    UiParallaxScore::setOpenedHook(nullptr);
    EXPECT_TRUE(closed);
    closed = false;
    Ui3dPrint::setOpenedHook([&](Ui3dPrint& viewer) { closed = pressIn(viewer, GDK_KEY_Escape); });
    EdToolCommands::cmd3dPrinting();
    Ui3dPrint::setOpenedHook(nullptr);
    EXPECT_TRUE(closed);
    stop();
}

// The window's caption and the document's tab carry the star of a modified
// document from the edit that modified it until undo takes the edit back.
TEST_F(ShellEventsTest, anEditStarsTheCaptionAndTheTabAndUndoTakesTheStarAway)
{
    ASSERT_TRUE(start({writeNotes("Notes.qrv")}));
    pump(5);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    auto tabLabel = [&] {
        wxAuiMDIClientWindow* tabs = frame().GetClientWindow();
        return tabs && tabs->GetSelection() >= 0 ? tabs->GetPageText(size_t(tabs->GetSelection())).utf8_string()
                                                 : std::string();
    };
    EXPECT_EQ(frame().GetTitle().utf8_string(), "Notes.qrv - Quorvane");
    EXPECT_EQ(tabLabel(), "Notes.qrv");
    MnChord* chord = sheetOf(view->core()->document())->score()->staff(0)->measure(0)->voiceChords(0)[0];
    ASSERT_TRUE(view->core()->cursor().setAtChord(chord, 0, false));
    view->core()->selection().add(chord->note(0));
    view->canvas()->SetFocus();
    pump(2);
    ToolkitEvents::key(view->canvas(), GDK_KEY_f, 0);
    pump(2);
    ASSERT_TRUE(view->core()->document()->IsModified());
    EXPECT_EQ(frame().GetTitle().utf8_string(), "Notes.qrv* - Quorvane");
    EXPECT_EQ(tabLabel(), "Notes.qrv*");
    frame().runCommand(57643);  // Edit/Undo
    pump(2);
    ASSERT_FALSE(view->core()->document()->IsModified());
    EXPECT_EQ(frame().GetTitle().utf8_string(), "Notes.qrv - Quorvane");
    EXPECT_EQ(tabLabel(), "Notes.qrv");
    stop();
}

// A note key let go while Alt is down (the user reaching for a menu) still
// ends the note it started: only presses with Alt go to the menu bar.
TEST_F(ShellEventsTest, aNoteKeyReleasedWithAltHeldLetsItsNoteGo)
{
    ASSERT_TRUE(start({writeNotes("Notes.qrv")}));
    pump(5);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    view->canvas()->SetFocus();
    pump(2);
    ASSERT_EQ(heldKeyCount(), 0);
    ToolkitEvents::keyEvent(view->canvas(), GDK_KEY_f, 0, GDK_KEY_PRESS);
    pump(2);
    ASSERT_EQ(heldKeyCount(), 1);
    ToolkitEvents::keyEvent(view->canvas(), GDK_KEY_f, GDK_MOD1_MASK, GDK_KEY_RELEASE);
    pump(2);
    EXPECT_EQ(heldKeyCount(), 0);
    stop();
}

// Closing a document deletes its view at once, while its frame and the
// drawing window in it live until the toolkit is idle: the pointer, the
// keys and the idle time that reach the window meanwhile find no view.
TEST_F(ShellEventsTest, eventsThatReachAClosedDocumentsWindowFindNoView)
{
    ASSERT_TRUE(start({writeNotes("Notes.qrv")}));
    frame().SetSize(1200, 800);
    pump(5);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    wxWeakRef<UiViewCanvas> canvas(view->canvas());
    ASSERT_TRUE(canvas);

    frame().runCommand(57602);  // File/Close, with no idle time after it
    ASSERT_EQ(app().documentManager()->GetDocumentsVector().size(), 0u);
    if (canvas) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(motion);
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(click);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'F';
        key.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(key);
        wxIdleEvent idle;
        idle.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(idle);
    }
    pump(5);
    EXPECT_FALSE(canvas) << "the closed document's window was not destroyed";
    stop();
}
