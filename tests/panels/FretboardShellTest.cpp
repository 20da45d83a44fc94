/*
 * Shell tests that start the full application and exercise the fretboard pane. The pane's caption
 * in the main frame's AUI layout names the current tuning, and the tuning survives a stop and
 * restart. In the tuning dialog, the frets box keeps only the digits typed. The dialog test queues
 * its input with CallAfter before running the dialog, so the input runs inside the dialog's modal
 * loop.
 */
#include "app/ShellFixture.h"
#include "app/ToolkitInput.h"

#include "app/UiFretboardTuningDialog.h"
#include "app/UiMainFrame.h"
#include "app/UiTuningControls.h"
#include "panels/UiFretboard.h"

#include <wx/aui/aui.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace {

class FretboardShellTest : public ShellTest
{
protected:
    UiFretboard* fretboard() { return app().mainFrame()->fretboardPane(); }
    std::string caption()
    {
        // The caption is read from the AUI pane info that the layout holds for the fretboard
        // window.
        return app().mainFrame()->layout().GetPane(fretboard()).caption.utf8_string();
    }
};

}

TEST_F(FretboardShellTest, theCaptionNamesTheTuningFromTheFirstStartAndAfterARestart)
{
    ASSERT_TRUE(start({}));
    pump();
    ASSERT_NE(fretboard(), nullptr);
    // With no settings file the caption names the default tuning, and preset 4 changes the name.
    EXPECT_EQ(caption(), "Fretboard  \xC2\xB7  Guitar") << "no settings file yet";
    ASSERT_TRUE(fretboard()->setTuning(FretboardTuning::preset(4)));
    EXPECT_EQ(caption(), "Fretboard  \xC2\xB7  Banjo");
    stop();

    // The second start reads what the first run saved at stop, so both the tuning and its caption
    // must come back.
    ASSERT_TRUE(start({}));
    pump();
    EXPECT_TRUE(fretboard()->tuning().equals(FretboardTuning::preset(4)));
    EXPECT_EQ(caption(), "Fretboard  \xC2\xB7  Banjo") << "the saved layout does not name the pane plainly";
    stop();
}

TEST_F(FretboardShellTest, theTuningDialogsFretsBoxKeepsTheDigitsInTheOrderTyped)
{
    ASSERT_TRUE(start({}));
    pump();
    ASSERT_NE(fretboard(), nullptr);
    std::string typed;
    bool ended = false;
    // Inside the dialog's modal loop: type, then OK; whatever happens the
    // dialog ends, so the test never waits on it.
    wxTheApp->CallAfter([&] {
        wxDialog* dialog = nullptr;
        // The open dialog is found as the modal one among the top-level windows.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* candidate = dynamic_cast<wxDialog*>(window); candidate && candidate->IsModal())
                dialog = candidate;
        if (!dialog)
            return;
        auto* frets = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(UiTuningControls::fretsEdit));
        if (frets) {
            frets->SelectAll();
            // Typing 1a9 over the selected text must leave 19: the letter is dropped and the
            // digits keep their order.
            ToolkitInput::type(frets, "1a9");
            typed = frets->GetValue().utf8_string();
            if (auto* ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK))) {
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                click.SetEventObject(ok);
                ok->ProcessWindowEvent(click);
            }
        }
        // The callback records whether OK closed the dialog, then ends it with Cancel if it is
        // still modal, so run below returns.
        ended = !dialog->IsModal();
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    // run blocks in the dialog's modal loop until the queued callback ends it.
    UiFretboardTuningDialog::run(app(), *fretboard());
    EXPECT_EQ(typed, "19");
    EXPECT_TRUE(ended) << "OK closes the dialog";
    EXPECT_EQ(fretboard()->tuning().frets, 19);
    stop();
}
