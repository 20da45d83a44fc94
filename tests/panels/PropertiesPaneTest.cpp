/*
 * Tests UiProperties in a frame of its own, fed by PageFixture's fake context and selection. It
 * checks that one tab is made per selected element class, in a fixed order, that the last selected
 * class's tab is chosen, and that a choice the user made survives a reselection of the same
 * classes. It also checks that a commit reloads every page but the one that applied it, that
 * making a page keeps the keyboard focus, that text tabs come first, and several page controls.
 * The last test runs a table of rows, each editing one value by typing, by a command, then by undo
 * and redo, and checks that the page shows the current value each time.
 */
#include "app/UiWxControlHost.h"
#include "editing/EdCommand.h"
#include "editing/EdUndoRedo.h"
#include "model/MnCredit.h"
#include "model/MnLyric.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "panels/UiMeasureDlg.h"
#include "panels/UiNoteDlg.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"
#include "platform/gui/UiScale.h"
#include "tests/panels/PageFixture.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The pane in a frame of its own, following the fake view's selection.
class PaneFixture : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(500, 600));
        pane = new UiProperties(frame);
        frame->Show();
        // The pane is registered as an observer of the fake view's selection, though `select` also
        // notifies it directly.
        context.view.selection().addObserver(pane);
    }
    void TearDown() override
    {
        // Deleting the frame also deletes the pane, which is its child.
        delete frame;
    }

    // Replaces the whole selection in the order given, so the last element is the one selected
    // last, and then tells the pane.
    void select(std::initializer_list<MnElement*> elements)
    {
        context.view.selection().clear();
        for (MnElement* element : elements)
            context.view.selection().add(element);
        pane->selectionChanged();
    }

    std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        for (int i = 0; i < pane->tabs().tabCount(); ++i)
            out.push_back(pane->tabs().tabTitle(i).utf8_string());
        return out;
    }

    template <typename Page>
    Page& pageOf(int tab)
    {
        // The cast is unchecked: the caller must name the page type that the tab at `tab` holds.
        return static_cast<Page&>(pane->tabs().tabPage(tab)->page());
    }

    wxFrame* frame = nullptr;
    UiProperties* pane = nullptr;
};

using Titles = std::vector<std::string>;

}

TEST_F(PaneFixture, theTabsAreTheSelectedClassesInTheirFixedOrderWithTheLastSelected)
{
    MnScore* score = addScore(makeScore(1, 2));
    MnMeasure* measure = score->staff(0)->measure(1);
    MnNote* note = measure->voiceChords(0)[0]->note(0);

    select({note});
    EXPECT_EQ(titles(), Titles({"Note"}));
    select({note, measure});
    EXPECT_EQ(titles(), Titles({"Measure", "Note"}));
    // The Note tab is chosen because the note was selected last, even though Measure comes first
    // in the fixed order.
    EXPECT_EQ(pane->tabs().selectedTab(), 1);
    EXPECT_TRUE(pane->tabs().tabPage(1)->IsShown());

    // A choice made by the user: with the same classes selected again, the tabs and this choice
    // are kept and only the note page's element changes.
    pane->tabs().notebook()->SetSelection(0);
    select({measure, measure->voiceChords(0)[1]->note(0)});
    EXPECT_EQ(titles(), Titles({"Measure", "Note"})) << "the same classes keep their tabs";
    EXPECT_EQ(pane->tabs().selectedTab(), 0) << "and the selected one";
    EXPECT_EQ(pageOf<UiNoteDlg>(1).elementList().element(0), measure->voiceChords(0)[1]->note(0));

    select({});
    EXPECT_EQ(titles(), Titles({"Project"}));
    // With no document, even the Project tab goes.
    context.document = nullptr;
    select({});
    EXPECT_EQ(titles(), Titles({})) << "no document, no tab";
}

TEST_F(PaneFixture, aCommitReloadsTheOtherPagesButNotTheOneThatApplies)
{
    MnScore* score = addScore(makeScore(1, 2));
    MnMeasure* measure = score->staff(0)->measure(0);
    MnNote* note = measure->voiceChords(0)[0]->note(0);
    select({measure, note});
    UiMeasureDlg& measurePage = pageOf<UiMeasureDlg>(0);
    UiNoteDlg& notePage = pageOf<UiNoteDlg>(1);
    // Values the model does not hold: a reload would replace them.
    notePage.stem = 2;
    measurePage.hasTablature = 1;
    measurePage.barline = 1;
    measurePage.apply(true);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(measure->barline(), 1);
    // The note page was reloaded from the model, so its stem shows the model's 0.
    EXPECT_EQ(notePage.stem, 0) << "reloaded";
    EXPECT_EQ(measurePage.hasTablature, 1) << "not reloaded by its own commit";
    EXPECT_EQ(titles(), Titles({"Measure", "Note"}));
}

TEST_F(PaneFixture, makingAPageLeavesTheKeyboardFocusWhereItWas)
{
    MnScore* score = addScore(makeScore(1, 1));
    auto* edit = new wxTextCtrl(frame, wxID_ANY);
    edit->SetFocus();
    // Yield lets the focus change take effect before the focused window is read.
    wxYield();
    wxWindow* before = wxWindow::FindFocus();
    select({score->staff(0)->measure(0)});
    EXPECT_EQ(wxWindow::FindFocus(), before);
}

TEST_F(PaneFixture, aTempoMarkOrACreditBringsTheTextTabBeforeItsOwn)
{
    MnScore* score = addScore(makeScore(1, 1));
    // The tempo's own tab, at index 1, is the chosen one, even though the Text tab comes first.
    select({score->tempo(0)});
    EXPECT_EQ(titles(), Titles({"Text", "Tempo"}));
    EXPECT_EQ(pane->tabs().selectedTab(), 1);

    auto* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    MnCredit* credit = sheet->addCredit(0);
    ASSERT_NE(credit, nullptr);
    select({credit});
    EXPECT_EQ(titles(), Titles({"Text", "Credit"}));
    EXPECT_EQ(pane->tabs().selectedTab(), 1);
}

TEST_F(PaneFixture, theScorePagesResetButtonShowsItsIcon)
{
    MnScore* score = addScore(makeScore(1, 1));
    select({score});
    ASSERT_EQ(titles(), Titles({"Score"}));
    auto* reset = wxDynamicCast(pane->tabs().tabPage(0)->controls()->window(1330), wxButton);
    ASSERT_NE(reset, nullptr);
    // The button shows only its icon, 16 pixels scaled to the display.
    EXPECT_TRUE(reset->GetLabel().empty());
    ASSERT_TRUE(reset->GetBitmap().IsOk());
    EXPECT_EQ(reset->GetBitmap().GetWidth(), UiScale::pixels(16));
}

TEST_F(PaneFixture, aLyricLineShowsItsTextInAnEditOfSeveralLines)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnLyric* lyric = score->staff(0)->addLyric(0, 0);
    ASSERT_NE(lyric, nullptr);
    select({lyric});
    ASSERT_EQ(titles(), Titles({"Text", "Lyrics"}));
    auto* edit = wxDynamicCast(pane->tabs().tabPage(1)->controls()->window(1094), wxTextCtrl);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsMultiLine());
}

// A page shows what its element holds after every change, wherever it was
// made: typed into the page, made by a command of the view, undone or done
// again. Each row changes one value of one page's element.
TEST_F(PaneFixture, everyPageShowsTheCurrentValuesAfterAnEditFromThePageTheViewUndoOrRedo)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnLyric* lyric = score->staff(0)->addLyric(0, 0);
    ASSERT_NE(lyric, nullptr);
    lyric->setText(BcString("La la"));
    auto* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    MnCredit* credit = sheet->addCredit(0);
    ASSERT_NE(credit, nullptr);
    credit->setText(BcString("Title"));

    // The elements die with every undo: each row finds its own again.
    struct Row
    {
        const char* page;
        std::function<MnElement*()> element;
        const char* tab;
        int control;
        const char* typed;                       // into the page
        std::function<void(MnElement*)> change;  // a command of the view
        const char* changed;                     // what the change shows
    };
    // The sheet is always the last work and the score is work 1; both are looked up again on each
    // call.
    auto sheetOf = [&]() { return static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]); };
    auto scoreOf = [&]() { return static_cast<MnScore*>(document.works()[1]); };
    const Row rows[] = {
        {"lyric", [&]() -> MnElement* { return scoreOf()->staff(0)->lyricArray()[0]; }, "Lyrics", 1094, "Lu lu",
         [](MnElement* e) { static_cast<MnLyric*>(e)->setText(BcString("Glo - ri - a")); }, "Glo - ri - a"},
        {"credit", [&]() -> MnElement* { return sheetOf()->credit(0); }, "Credit", 1094, "Song",
         [](MnElement* e) { static_cast<MnCredit*>(e)->setText(BcString("Gloria")); }, "Gloria"},
        {"text", [&]() -> MnElement* { return sheetOf()->credit(0); }, "Text", 1088, "9",
         [](MnElement* e) { static_cast<MnText*>(e)->setSize(17.0); }, "17"},
        {"part", [&]() -> MnElement* { return scoreOf()->part(0); }, "Part", 1094, "Tenor",
         [](MnElement* e) { static_cast<MnPart*>(e)->setName(BcString("Alto")); }, "Alto"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        // History restarts for each row so that steps() counts only that row's edits.
        restartHistory();
        select({row.element()});
        // The toolkit lays out a new box of several lines when it is idle.
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);
        auto tab = [&]() -> UiPropertiesPage* {
            for (int i = 0; i < pane->tabs().tabCount(); ++i)
                if (pane->tabs().tabTitle(i) == row.tab)
                    return pane->tabs().tabPage(i);
            return nullptr;
        };
        auto shown = [&]() {
            UiPropertiesPage* page = tab();
            auto* box = page ? wxDynamicCast(page->controls()->window(row.control), wxTextCtrl) : nullptr;
            // A missing tab or box shows as "(no box)", so the check fails as a plain mismatch
            // instead of dereferencing null.
            return box ? box->GetValue().utf8_string() : std::string("(no box)");
        };
        // Typed into the page.
        UiPropertiesPage* page = tab();
        ASSERT_NE(page, nullptr) << ::testing::PrintToString(titles());
        // Setting the text does not reach the page by itself; onControlChange is what commits it,
        // as one undo step.
        page->controls()->setText(row.control, row.typed);
        page->page().onControlChange();
        EXPECT_EQ(shown(), row.typed);
        ASSERT_EQ(steps(), 1);

        // A command of the view changes the element: the page follows.
        {
            EdCommand edit;
            row.change(row.element());
            edit.markModified();
        }
        EXPECT_EQ(shown(), row.changed) << "after the view's command";

        // Undo and redo put back other elements, which the view selects.
        auto again = [&]() {
            // After undo or redo the old element is gone, so the row's element is found and
            // selected again before the box is read.
            select({row.element()});
            return shown();
        };
        // The first undo takes back the view's command, so the typed value returns; the second
        // takes back the typing.
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_EQ(again(), row.typed) << "after undo";
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_NE(again(), row.typed) << "after undoing the typing";
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_EQ(again(), row.typed) << "after redoing the typing";
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_EQ(again(), row.changed) << "after redo";
    }
}
