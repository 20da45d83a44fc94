#include "app/ShellFixture.h"
#include "app/ToolkitInput.h"

#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "app/UiQuorvaneViewCore.h"
#include "app/UiWxControlHost.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"

#include <wx/textctrl.h>

#include <cstdlib>

namespace {

// The property pages as the toolkit draws them in the running editor.
class PageControlsShellTest : public ShellTest
{
protected:
    UiProperties* pane()
    {
        return wxDynamicCast(app().mainFrame()->paneWindow(UiMainFrame::properties), UiProperties);
    }

    // Opens the sample; its sheet music's score.
    MnScore* openSample()
    {
        std::string sample = root + "/sample.qrv";
        EXPECT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
        EXPECT_TRUE(start({sample}));
        pump();
        UiQuorvaneView* view = UiQuorvaneView::activeView();
        if (!view || !view->core()->document())
            return nullptr;
        const BcArray<MnElement*>& works = view->core()->document()->works();
        for (int i = 0; i < works.count(); ++i)
            if (works[i]->isKindOf(MnSheetMusic::staticClass()))
                return static_cast<MnSheetMusic*>(works[i])->score();
        return nullptr;
    }

    // Selects the element alone; the page of the tab with that title, laid
    // out in the pane.
    UiPropertiesPage* select(MnElement* element, const char* title)
    {
        EdSelection& selection = UiQuorvaneView::activeView()->core()->selection();
        selection.clear();
        selection.add(element);
        pane()->selectionChanged();
        pump();
        UiTab& tabs = pane()->tabs();
        for (int tab = 0; tab < tabs.tabCount(); ++tab)
            if (tabs.tabTitle(tab).utf8_string() == title)
                return tabs.tabPage(tab);
        return nullptr;
    }

    static MnNote* firstNote(MnScore* score)
    {
        for (int m = 0; m < score->staff(0)->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = score->staff(0)->measure(m)->voiceChords(0);
            for (int c = 0; c < chords.count(); ++c)
                if (chords[c]->noteCount() > 0)
                    return chords[c]->note(0);
        }
        return nullptr;
    }
};

}

TEST_F(PageControlsShellTest, digitsTypedAfterALetterKeepTheirOrderInTheBpmBox)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    ASSERT_GT(score->tempoCount(), 0);
    MnTempo* tempo = score->tempo(0);
    UiPropertiesPage* page = select(tempo, "Tempo");
    ASSERT_NE(page, nullptr);
    auto* bpm = wxDynamicCast(page->controls()->window(1167), wxTextCtrl);
    ASSERT_NE(bpm, nullptr);
    bpm->SelectAll();
    ASSERT_TRUE(ToolkitInput::type(bpm, "12a3"));
    pump();
    EXPECT_EQ(bpm->GetValue(), "123");
    EXPECT_EQ(tempo->beatsPerMinute(), 123);
    stop();
}

TEST_F(PageControlsShellTest, aNotePageTallerThanThePaneScrollsWithTheWheel)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    MnNote* note = firstNote(score);
    ASSERT_NE(note, nullptr);
    UiPropertiesPage* page = select(note, "Note");
    ASSERT_NE(page, nullptr);
    UiPropertiesDlg& dialog = page->page();
    const int paneHeight = pane()->GetClientSize().y;
    ASSERT_LT(paneHeight, dialog.contentHeight()) << "the sample's pane is shorter than the Note page";
    EXPECT_LE(page->GetSize().y, paneHeight) << "the page fits in the pane";
    EXPECT_LT(page->GetClientSize().y, dialog.contentHeight());
    EXPECT_TRUE(page->scrollBarShown());
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(page->GetHandle()));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(bar)) << "the toolkit shows the bar";
    EXPECT_EQ(page->GetScrollRange(wxVERTICAL), dialog.contentHeight());
    EXPECT_EQ(page->GetScrollThumb(wxVERTICAL), page->GetClientSize().y);

    // One wheel step down over the page: the content rises 24 pixels.
    wxWindow* first = page->GetChildren().GetFirst()->GetData();
    const int top = first->GetPosition().y;
    ASSERT_TRUE(ToolkitInput::wheel(page, wxPoint(10, 10), true));
    pump();
    EXPECT_EQ(dialog.scrollPosition(), 24);
    EXPECT_EQ(page->GetScrollPos(wxVERTICAL), 24);
    EXPECT_EQ(first->GetPosition().y, top - 24);
    ASSERT_TRUE(ToolkitInput::wheel(page, wxPoint(10, 10), false));
    pump();
    EXPECT_EQ(dialog.scrollPosition(), 0);
    EXPECT_EQ(first->GetPosition().y, top);
    stop();
}
