#include "ShellFixture.h"
#include "ToolkitWarnings.h"

#include "app/UiBackSideDialog.h"
#include "app/UiDialogTemplates.h"
#include "app/UiDocument.h"
#include "app/UiFretboardTuningDialog.h"
#include "app/UiGoToDialog.h"
#include "app/UiMainFrame.h"
#include "app/UiOptionsDialog.h"
#include "app/UiQuorvaneView.h"
#include "app/UiToolBar.h"
#include "app/UiTransposeDialog.h"
#include "app/UiWxControlHost.h"
#include "commands/EdToolCommands.h"
#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/spinctrl.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string lines(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += "\n  " + text;
    return all;
}

// Every shown check box, radio and spin box under `window` that has less
// room than the toolkit needs at the least to draw it: the toolkit refuses
// such a size with a warning (other controls are only clipped).
void underSized(wxWindow* window, std::vector<std::string>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        GtkWidget* widget = child->GetHandle();
        if (widget && (GTK_IS_CHECK_BUTTON(widget) || GTK_IS_SPIN_BUTTON(widget))) {
            int leastWidth = 0;
            int leastHeight = 0;
            gtk_widget_get_preferred_width(widget, &leastWidth, nullptr);
            gtk_widget_get_preferred_height(widget, &leastHeight, nullptr);
            const wxSize size = child->GetSize();
            if (size.x < leastWidth || size.y < leastHeight)
                found.push_back(std::string(G_OBJECT_TYPE_NAME(widget)) + " '" + child->GetLabel().utf8_string() +
                                "' " + std::to_string(size.x) + "x" + std::to_string(size.y) + ", needs " +
                                std::to_string(leastWidth) + "x" + std::to_string(leastHeight));
        }
        underSized(child, found);
    }
}

// Ends each modal dialog once it shows, noting its title and its controls
// that are smaller than the toolkit draws them.
class EndEachDialog : public wxModalDialogHook
{
public:
    EndEachDialog() { Register(); }
    ~EndEachDialog() override { Unregister(); }
    std::vector<std::string> shown;
    std::vector<std::string> small;

protected:
    int Enter(wxDialog* dialog) override
    {
        dialog->CallAfter([this, dialog] {
            for (int round = 0; round < 20 && !dialog->IsShownOnScreen(); ++round)
                wxYield();
            for (int round = 0; round < 5; ++round)
                wxYield();
            shown.push_back(dialog->GetTitle().utf8_string());
            underSized(dialog, small);
            dialog->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class ToolkitWarningsTest : public ShellTest
{
protected:
    ToolkitWarningsTest() { ToolkitWarnings::clear(); }

    UiMainFrame& frame() { return *app().mainFrame(); }

    std::string sample()
    {
        const std::string path = root + "/sample.qrv";
        EXPECT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + path + " > /dev/null").c_str()));
        return path;
    }

    // The first note of the active score, selected: the Properties pane
    // shows the note's pages.
    void selectFirstNote()
    {
        UiQuorvaneView* view = UiQuorvaneView::activeView();
        ASSERT_NE(view, nullptr);
        QuorvaneDocument* document = view->core()->document();
        for (int i = 0; i < document->works().count(); ++i) {
            auto* sheet = dynamic_cast<MnSheetMusic*>(document->works()[i]);
            if (!sheet)
                continue;
            MnChord* chord = sheet->score()->staff(0)->measure(0)->voiceChords(0)[0];
            ASSERT_GE(chord->noteCount(), 1);
            view->core()->selection().add(chord->note(0));
            view->core()->selection().notifyObservers();
            pump(5);
            return;
        }
        FAIL() << "no sheet music";
    }
};

}  // namespace

// The first start (no layout saved, a window narrower than the toolbar) and
// the next one with the layout the first saved, each showing a note's
// properties in a window made narrower and wider: the toolkit is never
// given a control smaller than it draws it, nor a top-level window's work
// for a document tab.
TEST_F(ToolkitWarningsTest, startsAndANotesPropertiesGiveTheToolkitNothingItRefuses)
{
    const std::string score = sample();
    for (const char* run : {"first start", "with the saved layout"}) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(start({score}));
        pump(5);
        selectFirstNote();
        for (int width : {800, 1200, 1600, 1024}) {
            frame().SetSize(width, 768);
            pump(3);
            std::vector<std::string> small;
            underSized(&frame(), small);
            EXPECT_TRUE(small.empty()) << "at " << width << lines(small);
        }
        const std::vector<std::string> logged = ToolkitWarnings::logged();
        EXPECT_TRUE(logged.empty()) << lines(logged);
        stop();
        ToolkitWarnings::clear();
    }
}

// Past the bar's end the tempo box would be squeezed below the width of
// its buttons: it shows only where the whole of it fits.
TEST_F(ToolkitWarningsTest, theTempoBoxShowsOnlyWhereTheToolbarHoldsAllOfIt)
{
    ASSERT_TRUE(start());
    UiToolBar* bar = frame().toolBar();
    ASSERT_NE(bar, nullptr);
    wxSpinCtrl* tempo = bar->tempoBox();
    ASSERT_NE(tempo, nullptr);
    int shownAt = 0;
    int hiddenAt = 0;
    for (int width : {700, 900, 1100, 1300, 1600, 1000, 1900}) {
        SCOPED_TRACE(width);
        frame().SetSize(width, 700);
        pump(3);
        if (!bar->tempoBoxShown()) {
            hiddenAt = width;
            continue;
        }
        shownAt = width;
        const wxRect box = tempo->GetRect();
        EXPECT_GE(box.width, tempo->GetMinSize().x);
        EXPECT_LE(box.GetRight(), bar->GetClientSize().x);
    }
    EXPECT_EQ(hiddenAt, 1000);
    EXPECT_EQ(shownAt, 1900);
    // Hidden, it still holds the tempo the player is given.
    tempo->SetValue(120);
    EXPECT_EQ(app().toolbarTempo(), 120);
    const std::vector<std::string> logged = ToolkitWarnings::logged();
    EXPECT_TRUE(logged.empty()) << lines(logged);
}

// Every dialog and property page as the toolkit shows it: check boxes,
// radios and spin boxes, with or without text, have the room the toolkit
// draws them in.
TEST_F(ToolkitWarningsTest, everyTemplateGivesItsChecksRadiosAndSpinBoxesTheRoomTheToolkitNeeds)
{
    for (const UiDialogTemplate* const* t = UiDialogTemplates::all(); *t; ++t) {
        const UiDialogTemplate& layout = **t;
        SCOPED_TRACE("template " + std::to_string(layout.id));
        wxDialog window(nullptr, wxID_ANY, "Sizes");
        UiWxControlHost host(&window, layout);
        window.SetClientSize(host.fittedClientSize(&window));
        window.Show();
        pump(2);
        std::vector<std::string> small;
        underSized(&window, small);
        EXPECT_TRUE(small.empty()) << lines(small);
        window.Hide();
    }
    pump(2);
    const std::vector<std::string> logged = ToolkitWarnings::logged();
    EXPECT_TRUE(logged.empty()) << lines(logged);
}

// The tool dialogs, each opened once as its command opens it.
TEST_F(ToolkitWarningsTest, theMainDialogsGiveTheToolkitNothingItRefuses)
{
    ASSERT_TRUE(start({sample()}));
    pump(5);
    selectFirstNote();
    ToolkitWarnings::clear();
    EndEachDialog ender;
    UiOptionsDialog::run(app());
    EdContext::TransposeChoice choice;
    UiTransposeDialog::run(choice);
    int measure = 1;
    UiGoToDialog::run(&frame(), 12, measure);
    ASSERT_NE(frame().fretboardPane(), nullptr);
    UiFretboardTuningDialog::run(app(), *frame().fretboardPane());
    EdToolCommands::cmdManuscriptPaper();
    EdToolCommands::cmdParallaxScore();
    EdToolCommands::cmd3dPrinting();
    UiBackSideDialog::run(app());
    pump(5);
    EXPECT_EQ(ender.shown.size(), 8u) << lines(ender.shown);
    EXPECT_TRUE(ender.small.empty()) << lines(ender.small);
    const std::vector<std::string> logged = ToolkitWarnings::logged();
    EXPECT_TRUE(logged.empty()) << lines(logged);
    stop();
}

namespace {

// The test process's standard error goes into a file while this lives.
class StandardErrorFile
{
public:
    explicit StandardErrorFile(const std::string& path) : path(path)
    {
        std::fflush(stderr);
        saved = ::dup(2);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file >= 0) {
            ::dup2(file, 2);
            ::close(file);
        }
    }
    ~StandardErrorFile() { restore(); }
    // Standard error back where it was; what went into the file.
    std::string restore()
    {
        if (saved >= 0) {
            std::fflush(stderr);
            ::dup2(saved, 2);
            ::close(saved);
            saved = -1;
        }
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string path;
    int saved = -1;
};

}  // namespace

// Standard error stays empty through the editor's other everyday paths: a
// document made while the window shows, Staff > Tablature bringing up the
// Tablature page, closing the last document, and a start that imports the
// MusicXML file it is given.
TEST_F(ToolkitWarningsTest, aTablatureANewDocumentClosingTheLastAndAnImportWriteNothing)
{
    const std::string score = sample();
    const std::string imported = writeMusicXml("Imported.musicxml");
    StandardErrorFile error(root + "/stderr.txt");
    ASSERT_TRUE(start({score}));
    pump(5);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    auto* sheet = dynamic_cast<MnSheetMusic*>(view->core()->document()->works()[1]);
    ASSERT_NE(sheet, nullptr);
    MnStaff* violin = sheet->score()->staff(0);
    view->core()->selection().add(violin);
    view->core()->selection().notifyObservers();
    pump(5);
    ASSERT_TRUE(frame().runCommand(33095));
    pump(5);
    EXPECT_NE(violin->tablature(), nullptr);

    ASSERT_TRUE(frame().runCommand(57600));
    pump(5);
    EXPECT_EQ(app().documentManager()->GetDocumentsVector().size(), 2u);
    // The sample is not saved with its tablature.
    boxes.answer = UiMessageBoxes::no;
    for (int closing = 0; closing < 2; ++closing) {
        ASSERT_TRUE(frame().runCommand(57602));
        pump(5);
    }
    EXPECT_TRUE(app().documentManager()->GetDocumentsVector().empty());
    stop();

    ASSERT_TRUE(start({imported}));
    pump(5);
    EXPECT_EQ(app().documentManager()->GetDocumentsVector().size(), 1u);
    boxes.answer = UiMessageBoxes::no;
    stop();

    const std::string written = error.restore();
    EXPECT_EQ(written, "");
    EXPECT_EQ(lines(ToolkitWarnings::logged()), "");
}
