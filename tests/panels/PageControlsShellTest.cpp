#include "app/ToolkitEvents.h"
#include "app/ToolkitInput.h"
#include "app/ToolkitWarnings.h"
#include "tests/panels/PagesShellFixture.h"

#include "app/UiWxControlHost.h"
#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"

#include <wx/textctrl.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The property pages as the toolkit draws them in the running editor.
class PageControlsShellTest : public PagesShellTest
{
protected:
    // A number box of a page with its up-down, and what shows it: the
    // elements selected and the tab.
    struct NumberBox
    {
        const char* name;
        std::vector<MnElement*> elements;
        const char* tab;
        int edit;
        int upDown;
        int digits;  // how many can be typed: 2 or 3
    };

    // Every number box that keeps only the digits typed into it, on the
    // sample with a tablature (its capo on) under the first staff and a
    // repeat at the end of its second measure.
    std::vector<NumberBox> numberBoxes(MnScore* score)
    {
        MnSheetMusic* sheet = sheetMusic();
        MnStaff* staff = score->staff(0);
        if (!staff->tablature())
            staff->setTablature(new MnTablature(staff));
        staff->tablature()->setCapoOn(true);
        MnMeasure* measure = staff->measure(1);
        measure->setBarline(3);  // an end repeat: the count shows
        MnElement* tempo = score->tempo(0);
        MnElement* tablature = staff->tablature();
        MnElement* part = score->part(0);
        MnElement* bar = measure;
        const std::vector<MnElement*> sheetAndScore = {sheet, score};
        return {
            {"beats per minute", {tempo}, "Tempo", 1167, 1168, 3},
            {"text height", {tempo}, "Text", 1088, 1101, 2},
            {"score scale", sheetAndScore, "Score", 1086, 1333, 3},
            {"sheet width", sheetAndScore, "Sheet music", 1119, 1115, 3},
            {"sheet height", sheetAndScore, "Sheet music", 1087, 1116, 3},
            {"left margin", sheetAndScore, "Sheet music", 1127, 1128, 3},
            {"top margin", sheetAndScore, "Sheet music", 1134, 1135, 3},
            {"repeat count", {bar}, "Measure", 1387, 1388, 2},
            {"part volume", {part}, "Part", 1087, 1336, 3},
            {"part scale", {part}, "Part", 1086, 1333, 3},
            {"frets", {tablature}, "Tablature", 1375, 1377, 2},
            {"capo", {tablature}, "Tablature", 1380, 1381, 2},
        };
    }

    // Runs the check on each number box of the sample with its page in
    // front; the score when the sample opened.
    MnScore* forEachNumberBox(const std::function<void(const NumberBox&, UiPropertiesPage&, wxTextCtrl&)>& check)
    {
        MnScore* score = openSample();
        if (!score)
            return nullptr;
        for (const NumberBox& box : numberBoxes(score)) {
            SCOPED_TRACE(box.name);
            UiPropertiesPage* page = select(box.elements, box.tab);
            auto* entry = page ? wxDynamicCast(page->controls()->window(box.edit), wxTextCtrl) : nullptr;
            EXPECT_TRUE(entry && entry->IsEnabled() && entry->IsShown());
            if (entry)
                check(box, *page, *entry);
        }
        return score;
    }

    // A selection for each page the sample can bring up, its violin given a
    // tablature; none when the sample lacks one of the elements.
    std::vector<std::vector<MnElement*>> everyPageSelection(MnScore* score)
    {
        MnStaff* violin = score->staff(0);
        if (!violin->tablature())
            violin->setTablature(new MnTablature(violin));
        MnChord* triplet = violin->measure(1)->voiceChords(0)[1];
        if (score->partGroupCount() == 0 || violin->lineArray().isEmpty() || violin->lyricArray().isEmpty() ||
            sheetMusic()->creditCount() == 0 || !triplet->tuplet() || !firstNote(score))
            return {};
        return {
            {},
            {sheetMusic(), score},
            {score->part(0)},
            {score->partGroup(0)},
            {violin},
            {violin->tablature()},
            {violin->measure(1)},
            {firstNote(score)},
            {score->tempo(0)},
            {violin->lineArray()[0]},
            {violin->lyricArray()[0]},
            {triplet->tuplet()},
            {sheetMusic()->credit(0)},
        };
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

    // One wheel step down over the page: the content rises 24 pixels,
    // the controls the page hides with it, and the toolkit is given no
    // hidden control to lay out (which it refuses with a warning).
    wxWindow* first = page->GetChildren().GetFirst()->GetData();
    const int top = first->GetPosition().y;
    wxWindow* hidden = nullptr;
    for (wxWindow* child : page->GetChildren())
        if (!child->IsShown() && !hidden)
            hidden = child;
    ASSERT_NE(hidden, nullptr) << "the Note page hides some of its controls";
    const int hiddenTop = hidden->GetPosition().y;
    ToolkitWarnings::clear();
    ASSERT_TRUE(ToolkitInput::wheel(page, wxPoint(10, 10), true));
    pump();
    EXPECT_EQ(dialog.scrollPosition(), 24);
    EXPECT_EQ(page->GetScrollPos(wxVERTICAL), 24);
    EXPECT_EQ(first->GetPosition().y, top - 24);
    EXPECT_EQ(hidden->GetPosition().y, hiddenTop - 24);
    ASSERT_TRUE(ToolkitInput::wheel(page, wxPoint(10, 10), false));
    pump();
    EXPECT_EQ(dialog.scrollPosition(), 0);
    EXPECT_EQ(first->GetPosition().y, top);
    EXPECT_EQ(hidden->GetPosition().y, hiddenTop);
    std::string logged;
    for (const std::string& line : ToolkitWarnings::logged())
        logged += "\n  " + line;
    EXPECT_EQ(logged, "");
    stop();
}

// The keys as the toolkit's entry takes them, at its caret: a letter taken
// out leaves the caret after the digits before it, wherever it was typed,
// and a selection typed over is replaced.
TEST_F(PageControlsShellTest, everyNumberBoxKeepsTheCaretWhereTheUserTypes)
{
    MnScore* score = forEachNumberBox([](const NumberBox& box, UiPropertiesPage&, wxTextCtrl& entry) {
        struct Step
        {
            const char* name;
            long from, to;  // the selection before; -1 selects all
            const char* keys;
            const char* text;
            long caret;
        };
        std::vector<Step> steps = {
            {"a letter between digits", -1, -1, "1a0", "10", 2},
            {"a letter in the middle", 1, 1, "x", "10", 1},
            {"over a selection", 1, 2, "y5", "15", 2},
            {"a new first digit", -1, -1, "5", "5", 1},
            {"in front of the digits", 0, 0, "a4", "45", 1},
        };
        if (box.digits == 3) {
            steps.push_back({"three digits", -1, -1, "12a3", "123", 3});
            steps.push_back({"a letter first", -1, -1, "1a05", "105", 3});
            steps.push_back({"into the middle", -1, -1, "19", "19", 2});
            steps.push_back({"...of two digits", 1, 1, "a5", "159", 2});
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.from < 0)
                entry.SelectAll();
            else
                entry.SetSelection(step.from, step.to);
            ASSERT_TRUE(ToolkitInput::type(&entry, step.keys));
            pump(1);
            EXPECT_EQ(entry.GetValue().utf8_string(), step.text);
            EXPECT_EQ(entry.GetInsertionPoint(), step.caret);
        }
    });
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->tempo(0)->beatsPerMinute(), 159) << "the bpm box's last number is the tempo's";
    stop();
}

// In the pane as the toolkit lays it out: each number box shows the widest
// number its arrows reach whole (its first digit not scrolled away), and
// its arrows count up with the upper half and down with the lower.
TEST_F(PageControlsShellTest, everyNumberBoxShowsItsWidestNumberAndItsArrowsCountBothWays)
{
    MnScore* score = forEachNumberBox([](const NumberBox& box, UiPropertiesPage& page, wxTextCtrl& entry) {
        UiWxControlHost& host = *page.controls();
        wxWindow* arrows = host.window(box.upDown);
        ASSERT_NE(arrows, nullptr);
        EXPECT_GE(page.GetClientSize().x, page.page().anchorList().initialClientWidth())
            << "the pane holds the page as laid out";
        int low = 0, high = 0;
        ASSERT_TRUE(host.range(box.upDown, low, high));
        const std::string lowest = std::to_string(low);
        const std::string highest = std::to_string(high);
        const std::string widest = highest.size() >= lowest.size() ? highest : lowest;
        host.setText(box.edit, widest);
        entry.SetInsertionPointEnd();
        pump(1);
        EXPECT_GE(entry.GetSize().x, entry.GetSizeFromTextSize(entry.GetTextExtent(widest).x).x);
        gint scrolled = -1;
        g_object_get(G_OBJECT(entry.GetHandle()), "scroll-offset", &scrolled, nullptr);
        EXPECT_EQ(scrolled, 0) << widest << " shows whole";

        const int middle = (low + high) / 2;
        host.setText(box.edit, std::to_string(middle));
        const wxSize size = arrows->GetClientSize();
        ASSERT_TRUE(ToolkitInput::click(arrows, wxPoint(size.x / 2, size.y / 4)));
        pump(1);
        EXPECT_EQ(host.text(box.edit), std::to_string(middle + 1)) << "up";
        ASSERT_TRUE(ToolkitInput::click(arrows, wxPoint(size.x / 2, size.y * 3 / 4)));
        pump(1);
        EXPECT_EQ(host.text(box.edit), std::to_string(middle)) << "down";
    });
    EXPECT_NE(score, nullptr);
    stop();
}

// Every page the sample's elements bring up, as the toolkit draws it after
// the page has filled its controls (texts, list items, icons): a control
// that shows text, a picture or a list item is at least as wide as the
// toolkit needs to show it whole. Labels of more than one line wrap, and a
// number box's width follows its character limit (the test above).
TEST_F(PageControlsShellTest, everyControlOfEveryPageIsAtLeastAsWideAsTheToolkitNeeds)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    const std::vector<std::vector<MnElement*>> selections = everyPageSelection(score);
    ASSERT_FALSE(selections.empty());
    using K = UiControlKind;
    int checked = 0;
    for (const std::vector<MnElement*>& elements : selections) {
        select(elements, "");
        UiTab& tabs = pane()->tabs();
        for (int tab = 0; tab < tabs.tabCount(); ++tab) {
            SCOPED_TRACE(tabs.tabTitle(tab).utf8_string());
            tabs.notebook()->SetSelection(size_t(tab));
            pump(1);
            UiPropertiesPage* page = tabs.tabPage(tab);
            ASSERT_NE(page, nullptr);
            const UiDialogTemplate& layout = page->controls()->dialogTemplate();
            for (int i = 0; i < layout.controlCount; ++i) {
                const UiControlTemplate& c = layout.controls[i];
                wxWindow* control = c.id ? page->controls()->window(c.id) : nullptr;
                const bool wraps = c.kind == K::label && !UiWxControlHost::showsTextWhole(c);
                const bool showsContent = c.kind == K::label || c.kind == K::button || c.kind == K::defaultButton ||
                                          c.kind == K::checkBox || c.kind == K::threeStateCheck ||
                                          c.kind == K::pushCheck || c.kind == K::radio || c.kind == K::dropList ||
                                          c.kind == K::pictureList;
                if (!control || !control->IsShown() || wraps || !showsContent)
                    continue;
                EXPECT_GE(control->GetSize().x, control->GetBestSize().x)
                    << "control " << c.id << " " << control->GetLabel().utf8_string();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 300) << "the pages were made";
    stop();
}

// A page wider than the pane makes the pane grow; the toolkit never draws
// the pane's tabs at the width they had before, narrower than the page
// (which it refuses with a warning). Each selection in turn, as a click in
// the score makes it.
TEST_F(PageControlsShellTest, aPageWiderThanThePaneGivesTheToolkitNothingItRefuses)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    const std::vector<std::vector<MnElement*>> selections = everyPageSelection(score);
    ASSERT_FALSE(selections.empty());
    ToolkitWarnings::clear();
    for (const std::vector<MnElement*>& elements : selections) {
        select(elements, "");
        pump();
        std::string logged;
        for (const std::string& line : ToolkitWarnings::logged())
            logged += "\n  " + line;
        EXPECT_EQ(logged, "") << "with the page " << pane()->tabs().tabTitle(pane()->tabs().tabCount() - 1);
        ToolkitWarnings::clear();
    }
    stop();
}

// Done with a number box, the user sees the number the score took: the
// least tempo where 0 was below it (left with Tab), the part's 150 % where
// 200 was held to it (left with Enter), its least volume for -80. While
// typing, the box kept the keys.
TEST_F(PageControlsShellTest, aNumberBoxLeftShowsTheNumberTheScoreTook)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    // The main window has the keyboard focus, as a window manager gives it.
    GtkWidget* top = gtk_widget_get_toplevel(app().mainFrame()->GetHandle());
    GdkEvent* focusIn = gdk_event_new(GDK_FOCUS_CHANGE);
    focusIn->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
    focusIn->focus_change.send_event = TRUE;
    focusIn->focus_change.in = TRUE;
    gtk_widget_send_focus_change(top, focusIn);
    gdk_event_free(focusIn);

    struct Row
    {
        const char* name;
        MnElement* element;
        const char* tab;
        int edit;
        const char* typed;
        guint leaveKey;
        const char* shown;
    };
    const Row rows[] = {
        {"beats per minute", score->tempo(0), "Tempo", 1167, "0", GDK_KEY_Tab, "1"},
        {"part scale", score->part(0), "Part", 1086, "200", GDK_KEY_Return, "150"},
        {"part volume", score->part(0), "Part", 1087, "-80", GDK_KEY_Tab, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UiPropertiesPage* page = select(row.element, row.tab);
        ASSERT_NE(page, nullptr);
        auto* entry = wxDynamicCast(page->controls()->window(row.edit), wxTextCtrl);
        ASSERT_NE(entry, nullptr);
        entry->SetFocus();
        pump(2);
        entry->SelectAll();
        ASSERT_TRUE(ToolkitInput::type(entry, row.typed));
        pump(1);
        EXPECT_EQ(entry->GetValue().utf8_string(), row.typed);
        EXPECT_EQ(entry->GetInsertionPoint(), long(std::string(row.typed).size())) << "the caret stays";
        ToolkitEvents::key(entry, row.leaveKey, 0);
        pump(2);
        EXPECT_EQ(entry->GetValue().utf8_string(), row.shown);
    }
    EXPECT_EQ(score->tempo(0)->beatsPerMinute(), 1);
    EXPECT_DOUBLE_EQ(score->part(0)->partScale(), 1.5);
    EXPECT_EQ(score->part(0)->volume(), 0);
    stop();
}

// Each page the sample's elements bring up, scrolled to every position that
// brings a control to its top edge and back, stands as it was laid out, and shows each control inside the
// group box its template puts it in, whichever page was scrolled before.
// A control that a scroll put at y = -1 once stayed there, as the toolkit
// reads -1 as "where it is": the Measure page showed "To next staff" and "To
// tablature" below their group, over the volta brackets.
TEST_F(PageControlsShellTest, everyPageScrolledAndBackKeepsEachControlInItsGroup)
{
    MnScore* score = openSample();
    ASSERT_NE(score, nullptr);
    const std::vector<std::vector<MnElement*>> selections = everyPageSelection(score);
    ASSERT_FALSE(selections.empty());
    std::set<UiPropertiesPage*> scrolled;
    int checked = 0;
    for (const std::vector<MnElement*>& elements : selections) {
        select(elements, "");
        UiTab& tabs = pane()->tabs();
        for (int tab = 0; tab < tabs.tabCount(); ++tab) {
            const std::string title = tabs.tabTitle(tab).utf8_string();
            SCOPED_TRACE(title);
            tabs.notebook()->SetSelection(size_t(tab));
            pump(1);
            UiPropertiesPage* page = tabs.tabPage(tab);
            ASSERT_NE(page, nullptr);
            UiPropertiesDlg& dialog = page->page();
            if (page->scrollBarShown() && dialog.scrollPosition() == 0 && scrolled.insert(page).second) {
                // Every position that brings a control to the top edge or
                // just past it, and the end.
                std::vector<wxRect> before;
                const int room = dialog.contentHeight() - page->GetClientSize().y;
                std::set<int> positions = {room};
                for (wxWindow* child : page->GetChildren()) {
                    before.push_back(child->GetRect());
                    for (int past = 0; past <= 1; ++past)
                        if (child->GetRect().y + past >= 1 && child->GetRect().y + past <= room)
                            positions.insert(child->GetRect().y + past);
                }
                for (int position : positions)
                    dialog.scroll(UiPropertiesDlg::thumbTrack, position);
                dialog.scroll(UiPropertiesDlg::top);
                pump(1);
                size_t i = 0;
                for (wxWindow* child : page->GetChildren()) {
                    const wxRect now = child->GetRect();
                    const wxRect then = before[i++];
                    EXPECT_TRUE(now == then) << child->GetLabel().utf8_string() << " at " << now.x << "," << now.y
                                             << ", laid out at " << then.x << "," << then.y;
                }
            }
            const UiDialogTemplate& layout = page->controls()->dialogTemplate();
            for (int i = 0; i < layout.controlCount; ++i) {
                const UiControlTemplate& c = layout.controls[i];
                wxWindow* control = c.id ? page->controls()->window(c.id) : nullptr;
                if (!control || !control->IsShown() || c.kind == UiControlKind::groupBox)
                    continue;
                // The innermost group box the template puts it in.
                const UiControlTemplate* group = nullptr;
                for (int g = 0; g < layout.controlCount; ++g) {
                    const UiControlTemplate& b = layout.controls[g];
                    const bool holds = b.kind == UiControlKind::groupBox && b.x <= c.x && b.y <= c.y &&
                                       c.x + c.width <= b.x + b.width && c.y + c.height <= b.y + b.height;
                    if (holds && (!group || b.width * b.height < group->width * group->height))
                        group = &b;
                }
                wxWindow* box = group && group->id ? page->controls()->window(group->id) : nullptr;
                if (!box)
                    continue;
                const wxRect inner = control->GetRect();
                const wxRect outer = box->GetRect();
                EXPECT_TRUE(inner.y >= outer.y && inner.GetBottom() <= outer.GetBottom())
                    << "control " << c.id << " " << control->GetLabel().utf8_string() << " at y " << inner.y
                    << ".." << inner.GetBottom() << ", its group " << group->id << " at " << outer.y << ".."
                    << outer.GetBottom();
                ++checked;
            }
            if (title == "Measure") {
                wxWindow* toTablature = page->controls()->window(1100);
                EXPECT_TRUE(toTablature && toTablature->IsShown()) << "the violin has a tablature";
            }
        }
    }
    EXPECT_GE(scrolled.size(), 2u) << "the pane is shorter than the Note and Measure pages";
    EXPECT_GT(checked, 100) << "the pages were made";
    stop();
}
