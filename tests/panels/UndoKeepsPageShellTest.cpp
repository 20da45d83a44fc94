/*
 * Tests, in the running wx and GTK application, that undo and redo run from the main frame keep
 * the properties page in front. shownPage and shownTitle read the tab selected in the properties
 * pane, while the free helpers change wx controls as a user would, sending the radio and checkbox
 * events by hand, and find the first dynamic and tuplet of a staff. The first test walks a table
 * of pages, changing one control in each, then undoing and redoing. The second types into a box,
 * undoes, presses a key and checks that the work's title did not take it.
 */
#include "tests/panels/PagesShellFixture.h"

#include "app/ToolkitInput.h"
#include "app/UiWxControlHost.h"
#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"
#include "model/MnWork.h"
#include "common/TestText.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

namespace {

// Command ids that the main frame runs as Undo and Redo.
constexpr unsigned undoId = 57643;
constexpr unsigned redoId = 57644;

class UndoKeepsPageShellTest : public PagesShellTest
{
protected:
    UiPropertiesPage* shownPage()
    {
        UiTab& tabs = pane()->tabs();
        // With no tab selected the page is null and the title empty.
        return tabs.selectedTab() >= 0 ? tabs.tabPage(tabs.selectedTab()) : nullptr;
    }
    std::string shownTitle()
    {
        UiTab& tabs = pane()->tabs();
        return tabs.selectedTab() >= 0 ? tabs.tabTitle(tabs.selectedTab()).utf8_string() : std::string();
    }
};

// The user's change of a control: a text typed over, or a radio clicked.
void typeOver(UiPropertiesPage& page, int id, const char* text)
{
    auto* edit = wxDynamicCast(page.controls()->window(id), wxTextCtrl);
    ASSERT_NE(edit, nullptr) << id;
    // SetValue on a wx text control sends its text event, which is how the page hears of the
    // change.
    edit->SetValue(wxString::FromUTF8(text));
}

void clickRadio(UiPropertiesPage& page, int id)
{
    auto* radio = wxDynamicCast(page.controls()->window(id), wxRadioButton);
    ASSERT_NE(radio, nullptr) << id;
    // In wx, SetValue on a radio button sends no event, so a click event is built and handed to
    // the radio's own handlers.
    radio->SetValue(true);
    wxCommandEvent clicked(wxEVT_RADIOBUTTON, radio->GetId());
    clicked.SetEventObject(radio);
    clicked.SetInt(1);
    radio->HandleWindowEvent(clicked);
}

void clickCheck(UiPropertiesPage& page, int id)
{
    auto* check = wxDynamicCast(page.controls()->window(id), wxCheckBox);
    ASSERT_NE(check, nullptr) << id;
    // The box is toggled first so that the event carries the new state, 1 for checked.
    check->SetValue(!check->GetValue());
    wxCommandEvent clicked(wxEVT_CHECKBOX, check->GetId());
    clicked.SetEventObject(check);
    clicked.SetInt(check->GetValue() ? 1 : 0);
    check->HandleWindowEvent(clicked);
}

MnDynamic* firstDynamic(MnStaff* staff)
{
    // Scans the staff's lines for the first dynamic; null when there is none, which the row's
    // element check catches.
    for (int i = 0; i < staff->lineArray().count(); ++i)
        if (staff->lineArray()[i]->isKindOf(MnDynamic::staticClass()))
            return static_cast<MnDynamic*>(staff->lineArray()[i]);
    return nullptr;
}

MnTuplet* firstTuplet(MnStaff* staff)
{
    // Only the chords of voice 0 are searched, measure by measure, and the first chord with a
    // tuplet gives it.
    for (int m = 0; m < staff->measureCount(); ++m)
        for (int c = 0; c < staff->measure(m)->voiceChords(0).count(); ++c)
            if (MnTuplet* tuplet = staff->measure(m)->voiceChords(0)[c]->tuplet())
                return tuplet;
    return nullptr;
}

}  // namespace

// Each change in a page is one step: its Undo and Redo bring the element's
// values back into the same page, which stays in front with the element.
TEST_F(UndoKeepsPageShellTest, undoAndRedoKeepThePageAndShowTheValueOfTheStep)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    MnSheetMusic* sheet = sheetMusic();
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(score->partGroupCount(), 0);
    ASSERT_GT(sheet->creditCount(), 0);
    MnStaff* violin = score->staff(0);
    ASSERT_GT(violin->lyricArray().count(), 0);
    ASSERT_GT(score->tempoCount(), 0);

    // What is changed is found again after each step: an undo rebuilds the
    // elements.
    struct Row
    {
        const char* title;
        std::function<MnElement*()> element;
        std::function<void(UiPropertiesPage&)> change;
        std::function<std::string()> value;
    };
    auto scoreNow = [this] { return sheetMusic()->score(); };
    auto work = [] { return UiQuorvaneView::activeView()->core()->document()->works()[0]; };
    // Each row gives a page title, a way to fetch its element, one control change by id and the
    // value read back as a string; Score reads its scale as a rounded percent, so 1.2 becomes
    // "120".
    const Row rows[] = {
        {"Part", [&] { return scoreNow()->part(0); }, [](UiPropertiesPage& p) { typeOver(p, 1094, "Viola"); },
         [&] { return narrow(scoreNow()->part(0)->name()); }},
        {"Part Group", [&] { return scoreNow()->partGroup(0); },
         [](UiPropertiesPage& p) { typeOver(p, 1094, "Keys"); },
         [&] { return narrow(scoreNow()->partGroup(0)->name()); }},
        {"Sheet music", [&] { return sheetMusic(); }, [](UiPropertiesPage& p) { typeOver(p, 1119, "300"); },
         [&] { return std::to_string(sheetMusic()->paperWidth()); }},
        {"Score", [&] { return scoreNow(); }, [](UiPropertiesPage& p) { typeOver(p, 1086, "120"); },
         [&] { return std::to_string(int(scoreNow()->scale() * 100 + 0.5)); }},
        {"Credit", [&] { return sheetMusic()->credit(0); },
         [](UiPropertiesPage& p) { typeOver(p, 1094, "Nocturne"); },
         [&] { return narrow(sheetMusic()->credit(0)->text()); }},
        {"Dynamic", [&] { return firstDynamic(scoreNow()->staff(0)); },
         [](UiPropertiesPage& p) { clickRadio(p, 1218); },
         [&] { return std::to_string(firstDynamic(scoreNow()->staff(0))->kind()); }},
        {"Lyrics", [&] { return scoreNow()->staff(0)->lyricArray()[0]; },
         [](UiPropertiesPage& p) { typeOver(p, 1094, "la la"); },
         [&] { return narrow(scoreNow()->staff(0)->lyricArray()[0]->text()); }},
        {"Tuplet", [&] { return firstTuplet(scoreNow()->staff(0)); },
         [](UiPropertiesPage& p) { clickRadio(p, 1108); },
         [&] { return std::to_string(firstTuplet(scoreNow()->staff(0))->bracket()); }},
        {"Tempo", [&] { return scoreNow()->tempo(0); }, [](UiPropertiesPage& p) { typeOver(p, 1167, "120"); },
         [&] { return std::to_string(scoreNow()->tempo(0)->beatsPerMinute()); }},
        // A credit's own page is in front of its text page: the one behind
        // stays in front too.
        {"Text", [&] { return sheetMusic()->credit(0); }, [](UiPropertiesPage& p) { clickCheck(p, 1097); },
         [&] { return std::to_string(sheetMusic()->credit(0)->font()); }},
        {"Project", [&] { return work(); }, [](UiPropertiesPage& p) { typeOver(p, 1171, "Nocturne"); },
         [&] { return narrow(static_cast<MnWork*>(work())->title); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        MnElement* element = row.element();
        ASSERT_NE(element, nullptr);
        // The element's page with this title is brought to front, and pump lets the toolkit
        // deliver the queued events before the value is read back.
        UiPropertiesPage* page = select(element, row.title);
        ASSERT_NE(page, nullptr);
        const std::string before = row.value();
        row.change(*page);
        pump();
        const std::string after = row.value();
        ASSERT_NE(after, before) << "the page changed the element";

        // Undo must bring back the value from before the change and Redo the one after, each time
        // with the same page in front holding only the freshly fetched element, which must also be
        // the view's only selection.
        for (auto [command, expected] : {std::pair{undoId, before}, std::pair{redoId, after}}) {
            ASSERT_TRUE(app().mainFrame()->runCommand(command));
            pump();
            EXPECT_EQ(row.value(), expected);
            EXPECT_EQ(shownTitle(), row.title) << "the page stays in front";
            UiPropertiesPage* shown = shownPage();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown, page);
            ASSERT_EQ(shown->page().elementList().count(), 1);
            EXPECT_EQ(shown->page().elementList().element(0), row.element()) << "with the element of the step";
            ASSERT_EQ(UiQuorvaneView::activeView()->core()->selection().count(), 1);
            EXPECT_EQ(UiQuorvaneView::activeView()->core()->selection().element(0), row.element());
        }
    }
    stop();
}

// An Undo made while typing in a page's box leaves the keys where they
// were or gives them to the score: the next key never lands in another
// page's box, whose whole text the toolkit would have selected.
TEST_F(UndoKeepsPageShellTest, aKeyAfterAnUndoInATextBoxLeavesTheWorksTitleAlone)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    QuorvaneDocument* document = UiQuorvaneView::activeView()->core()->document();
    ASSERT_TRUE(document->works()[0]->isKindOf(MnWork::staticClass()));
    const BcString title = static_cast<MnWork*>(document->works()[0])->title;

    UiPropertiesPage* page = select(score->part(0), "Part");
    ASSERT_NE(page, nullptr);
    auto* name = wxDynamicCast(page->controls()->window(1094), wxTextCtrl);
    ASSERT_NE(name, nullptr);
    // Keyboard focus is read from GTK itself, through the main frame's window.
    GtkWindow* window = GTK_WINDOW(app().mainFrame()->GetHandle());
    name->SetFocus();
    pump();
    ASSERT_EQ(gtk_window_get_focus(window), name->GetHandle()) << "the box has the keys";
    name->SetInsertionPointEnd();
    // One key typed at the end of the part name gives Undo something to take back.
    ASSERT_TRUE(ToolkitInput::type(name, "s"));
    pump();
    ASSERT_TRUE(app().mainFrame()->runCommand(undoId));
    pump();

    // Wherever the keys are now, no text is selected there.
    GtkWidget* focus = gtk_window_get_focus(window);
    // A focus that is not editable, or no focus at all, passes this check.
    if (focus && GTK_IS_EDITABLE(focus)) {
        EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(focus), nullptr, nullptr))
            << "no text selected in the box that has the keys";
    }
    // The q goes to the main frame, so it lands wherever the focus is now.
    ASSERT_TRUE(ToolkitInput::press(app().mainFrame(), GDK_KEY_q));
    pump();
    // The document is fetched again after the undo, and its work's title must equal the one saved
    // before typing.
    document = UiQuorvaneView::activeView()->core()->document();
    EXPECT_EQ(static_cast<MnWork*>(document->works()[0])->title, title);
    stop();
}
