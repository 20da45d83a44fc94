/*
 * Clicks through the running application shell with real mouse events. clickInTheSample generates
 * a sample file with an external tool, may edit and save it again, then starts the application on
 * it. It finds the chosen element's mark with NoteFinder, zooms the camera onto it and turns that
 * drawing position into client pixels. It then moves and clicks the mouse with wxUIActionSimulator
 * and waits until the view's selection holds the element. The tests cover: a notehead selecting
 * its note, the context palette listing what its builder makes and highlighting the hovered entry,
 * rests selecting, clicks after the dynamic tool, and a closed window taking its note value with
 * it.
 */
#include "ShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiQuorvaneView.h"
#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "panels/UiContextMenu.h"
#include "panels/UiContextPalette.h"
#include "panels/UiContextPaletteBuilder.h"
#include "panels/UiProperties.h"
#include "panels/UiPropertiesPage.h"
#include "panels/UiTab.h"
#include "render/RePicker.h"

#include <wx/dcmemory.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class ViewClickShellTest : public ShellTest
{
protected:
    MnElement* clickInTheSample(const std::function<MnElement*(MnSheetMusic*)>& choose,
                                const std::function<void(MnSheetMusic*)>& change = nullptr,
                                const std::function<void()>& beforeClick = nullptr, int clicks = 1);
    MnNote* clickFirstNoteOfTheSample();
};

// The centre of the first mark of an element, in drawing coordinates.
class NoteFinder : public RePicker
{
public:
    // Only the first rectangle marked for the wanted element is kept; spans and frames are
    // ignored, so an element drawn only as spans is never found.
    explicit NoteFinder(const MnElement* wanted) : wanted(wanted) {}
    void markRect(const GePoint2d& corner, double width, double height, MnElement* element) override
    {
        if (found || element != wanted)
            return;
        found = true;
        centre = topTransform().transform(GePoint2d(corner.x + width / 2, corner.y + height / 2));
    }
    void markSpan(const GePoint2d&, const GePoint2d&, MnElement*) override {}
    void markFrame(const GeBox2d&, const GeBox2d&, MnElement*) override {}

    const MnElement* wanted;
    bool found = false;
    GePoint2d centre;
};

}  // namespace

// Opens the sample, brings the camera close to the element the choice
// makes of its sheet music, so that a pixel is a fraction of a notehead,
// and clicks the centre of its mark through the display. Answers the
// element, null when a step failed. The sample may be changed first.
MnElement* ViewClickShellTest::clickInTheSample(const std::function<MnElement*(MnSheetMusic*)>& choose,
                                                const std::function<void(MnSheetMusic*)>& change,
                                                const std::function<void()>& beforeClick, int clicks)
{
    std::string sample = root + "/sample.qrv";
    // Any non-zero exit of the sample tool ends the helper with null; its console output is
    // discarded.
    if (std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()) != 0)
        return nullptr;
    if (change) {
        // The edit goes through a separate document loaded from the file and saved back to it
        // before start, so the application opens the changed sample.
        QuorvaneDocument changed;
        if (!changed.loadScore(BcString(sample.c_str()), true))
            return nullptr;
        // change runs once for every sheet-music work in the file.
        for (int i = 0; i < changed.works().count(); ++i)
            if (auto* sheet = dynamic_cast<MnSheetMusic*>(changed.works()[i]))
                change(sheet);
        if (!changed.saveScore(BcString(sample.c_str())))
            return nullptr;
    }
    if (!start({sample}))
        return nullptr;
    app().mainFrame()->SetSize(1000, 800);
    pump(10);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    if (!view)
        return nullptr;
    UiViewCore* core = view->core();
    QuorvaneDocument* document = core->document();
    MnSheetMusic* sheet = nullptr;
    // The first sheet-music work of the document is the one searched.
    for (int i = 0; i < document->works().count() && !sheet; ++i)
        sheet = dynamic_cast<MnSheetMusic*>(document->works()[i]);
    if (!sheet)
        return nullptr;
    MnElement* element = choose(sheet);
    if (!element)
        return nullptr;

    UiViewCamera& camera = core->view;
    NoteFinder finder(element);
    {
        MnCache cache;
        // The first render uses the camera's current scroll and zoom at 800 by 600, only to locate
        // the mark in drawing coordinates.
        finder.render(document, camera.scrollX, camera.scrollY, camera.zoom, 800, 600, -1, -1);
    }
    if (!finder.found)
        return nullptr;
    camera.setCamera(finder.centre.x, finder.centre.y, 60);
    // The frame must be drawn so that clientToModel below uses the new camera.
    if (!camera.drawFrame(-1, -1))
        return nullptr;
    const GePoint2d o = core->clientToModel(0, 0);
    const GePoint2d e = core->clientToModel(100, 100);
    // The scale comes from where client pixels 0 and 100 map to. For example, if they map 5 units
    // apart, one pixel is 0.05 units, and a centre 2 units right of o lands at pixel 40.
    const int x = int(std::lround((finder.centre.x - o.x) / ((e.x - o.x) / 100)));
    const int y = int(std::lround((finder.centre.y - o.y) / ((e.y - o.y) / 100)));

    if (beforeClick)
        beforeClick();
    wxUIActionSimulator simulator;
    if (!simulator.MouseMove(view->canvas()->ClientToScreen(wxPoint(x, y))))
        return nullptr;
    pump(5);
    for (int click = 0; click < clicks; ++click) {
        if (!simulator.MouseClick())
            return nullptr;
        pump(5);
    }
    // The result of the wait is not checked, so the element is returned either way; callers assert
    // on the selection themselves.
    pumpUntil([&] { return core->selection().contains(element); });
    return element;
}

MnNote* ViewClickShellTest::clickFirstNoteOfTheSample()
{
    // Picks the first non-grace chord with notes in voice 0 of the top staff, scanning the
    // measures in order, and returns its first note.
    MnElement* clicked = clickInTheSample([](MnSheetMusic* sheet) -> MnElement* {
        MnStaff* staff = sheet->score()->staff(0);
        for (int m = 0; m < staff->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
            for (int c = 0; c < chords.count(); ++c)
                if (chords[c]->noteCount() > 0 && !chords[c]->isGrace())
                    return chords[c]->note(0);
        }
        return nullptr;
    });
    return static_cast<MnNote*>(clicked);
}

TEST_F(ViewClickShellTest, aClickOnANoteheadOfTheSampleSelectsItsNote)
{
    MnNote* note = clickFirstNoteOfTheSample();
    ASSERT_NE(note, nullptr);
    UiViewCore* core = UiQuorvaneView::activeView()->core();
    ASSERT_EQ(1, core->selection().count());
    EXPECT_EQ(note, core->selection().element(0));
    // A plain click must leave no tool waiting for further clicks.
    EXPECT_FALSE(core->hasPendingTool());
}

TEST_F(ViewClickShellTest, aClickOnANoteheadListsItsEntriesInTheContextPalette)
{
    MnNote* note = clickFirstNoteOfTheSample();
    ASSERT_NE(note, nullptr);
    UiViewCore* core = UiQuorvaneView::activeView()->core();
    ASSERT_EQ(1, core->selection().count());
    ASSERT_EQ(note, core->selection().element(0));

    auto* palette = dynamic_cast<UiContextPalette*>(app().mainFrame()->paneWindow(UiMainFrame::contextPalette));
    ASSERT_NE(palette, nullptr);
    // The pane is found by its id and must be visible, since it is read below.
    ASSERT_TRUE(app().mainFrame()->isPaneVisible(UiMainFrame::contextPalette));
    UiContextMenu* menu = palette->list();
    std::vector<int> listed;
    for (int i = 0; i < menu->list().count(); ++i)
        listed.push_back(menu->list().item(i)->command);
    // Whatever stands around it, one note offers the lines, the grace note,
    // the beat and the lyrics, and the pane shows exactly what the providers
    // make of the view's selection.
    for (int command : {32893, 32854, 32932, 33082, 32995, 33092})
        EXPECT_NE(std::find(listed.begin(), listed.end(), command), listed.end()) << command;
    UiContextPaletteBuilder builder;
    UiContextMenuList expected;
    // A builder run now over the same selection must give the pane's entries exactly: the same
    // count, and the same command and text in the same order.
    ASSERT_TRUE(builder.rebuild(expected));
    ASSERT_EQ(expected.count(), menu->list().count());
    for (int i = 0; i < expected.count(); ++i) {
        EXPECT_EQ(expected.item(i)->command, menu->list().item(i)->command);
        EXPECT_EQ(expected.item(i)->text, menu->list().item(i)->text);
    }
    const int lyrics = menu->list().indexOfCommand(33092);
    EXPECT_EQ(menu->list().item(lyrics)->text, BcString("Add Lyrics"));

    // The pointer over an entry of the pane highlights it.
    const int width = menu->GetClientSize().x;
    // Hovering entry 1 leaves entry 0 plain, for the background check at the end.
    const int target = 1;
    const UiContextMenuList::Rect entry = menu->list().entryRect(target, width);
    // An entry below the pane's visible height could not be hovered by the mouse.
    ASSERT_LT(entry.bottom, menu->GetClientSize().y) << "the entry is in sight";
    const wxPoint inside((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
    wxUIActionSimulator simulator;
    ASSERT_TRUE(simulator.MouseMove(menu->ClientToScreen(inside)));
    pumpUntil([&] { return menu->list().hovered() == target; });
    ASSERT_EQ(target, menu->list().hovered());
    // The pane paints into a 24-bit bitmap that is read back pixel by pixel. Each sample is taken
    // 3 pixels inside the entry's left edge at its vertical middle.
    wxBitmap painted(menu->GetClientSize().x, menu->GetClientSize().y, 24);
    {
        wxMemoryDC dc(painted);
        menu->paint(dc, menu->GetClientSize());
    }
    wxMemoryDC reader;
    reader.SelectObjectAsSource(painted);
    wxColour fill;
    reader.GetPixel(entry.left + 3, inside.y, &fill);
    EXPECT_EQ(fill, wxColour(UiContextMenu::highlightFill[0], UiContextMenu::highlightFill[1],
                             UiContextMenu::highlightFill[2]));
    const UiContextMenuList::Rect first = menu->list().entryRect(0, width);
    wxColour plain;
    reader.GetPixel(first.left + 3, (first.top + first.bottom) / 2, &plain);
    EXPECT_EQ(plain, wxColour(UiContextMenu::background[0], UiContextMenu::background[1],
                              UiContextMenu::background[2]));
}

// A rest is clicked and selected as a note is: a rest of a tuplet, and the
// rest that fills a bar.
TEST_F(ViewClickShellTest, aClickOnARestSelectsIt)
{
    // The triplet of the sample's second bar, its middle note made a rest.
    auto tupletRest = [](MnSheetMusic* sheet) -> MnChord* {
        const BcArray<MnChord*>& chords = sheet->score()->staff(0)->measure(1)->voiceChords(0);
        // Returns the chord after the bar's first tuplet chord; the same lambda picks both the
        // chord to clear and the chord to click.
        for (int c = 0; c + 1 < chords.count(); ++c)
            if (chords[c]->tuplet())
                return chords[c + 1];
        return nullptr;
    };
    // The whole note of the left hand's first bar made a rest: one rest
    // fills the bar.
    auto barRest = [](MnSheetMusic* sheet) -> MnChord* {
        const BcArray<MnChord*>& chords = sheet->score()->staff(2)->measure(0)->voiceChords(0);
        // Only a bar holding exactly one chord qualifies; otherwise null makes the click helper
        // fail.
        return chords.count() == 1 ? chords[0] : nullptr;
    };
    struct Row
    {
        const char* name;
        std::function<MnChord*(MnSheetMusic*)> rest;
        std::function<void(MnSheetMusic*)> change;
    };
    const Row rows[] = {
        {"a rest of a tuplet", tupletRest,
         [&](MnSheetMusic* sheet) {
             if (MnChord* chord = tupletRest(sheet))
                 chord->clearNotes();
         }},
        {"a whole-bar rest", barRest,
         [&](MnSheetMusic* sheet) {
             if (MnChord* chord = barRest(sheet))
                 chord->clearNotes();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnElement* rest = clickInTheSample([&](MnSheetMusic* sheet) -> MnElement* { return row.rest(sheet); },
                                           row.change);
        ASSERT_NE(rest, nullptr);
        ASSERT_TRUE(static_cast<MnChord*>(rest)->isRest());
        UiViewCore* core = UiQuorvaneView::activeView()->core();
        ASSERT_EQ(core->selection().count(), 1);
        EXPECT_EQ(core->selection().element(0), rest);
        // Stopping between rows lets the next row start again on a freshly generated and changed
        // sample.
        stop();
    }
}

// Staff/Dynamic with nothing selected starts the tool that places a
// dynamic with the clicks; once it has placed it, a click selects again,
// and the pane never shows a page for no element.
TEST_F(ViewClickShellTest, theViewTakesClicksAfterTheDynamicTool)
{
    MnElement* note = clickInTheSample(
        [](MnSheetMusic* sheet) -> MnElement* {
            return sheet->score()->staff(0)->measure(2)->voiceChords(0)[0]->note(0);
        },
        nullptr,
        [this] {
            UiQuorvaneView::activeView()->core()->selection().clear();
            ASSERT_TRUE(app().mainFrame()->runCommand(32854));  // Staff/Dynamic
            pump();
        },
        3);
    ASSERT_NE(note, nullptr);
    UiViewCore* core = UiQuorvaneView::activeView()->core();
    EXPECT_FALSE(core->hasPendingTool());
    ASSERT_EQ(core->selection().count(), 1);
    EXPECT_EQ(core->selection().element(0), note);
    auto* pane = wxDynamicCast(app().mainFrame()->paneWindow(UiMainFrame::properties), UiProperties);
    ASSERT_NE(pane, nullptr);
    // Each tab of the properties pane must list at least one element.
    for (int tab = 0; tab < pane->tabs().tabCount(); ++tab)
        EXPECT_GT(pane->tabs().tabPage(tab)->page().elementList().count(), 0) << tab;
}

// A note value chosen in a window that then closed is not the value of the
// window now in front: its first click selects rather than enters a note.
TEST_F(ViewClickShellTest, theNoteValueOfAClosedWindowGoesWithIt)
{
    int notesBefore = -1;
    MnElement* note = clickInTheSample(
        [&](MnSheetMusic* sheet) -> MnElement* {
            MnMeasure* measure = sheet->score()->staff(0)->measure(2);
            // The count is taken in the running application's document before any click, so the
            // comparison at the end shows whether a click entered a note.
            notesBefore = measure->voiceChords(0).count();
            return measure->voiceChords(0)[0]->note(0);
        },
        nullptr,
        [this] {
            ASSERT_TRUE(app().mainFrame()->runCommand(57600));  // File/New
            pump();
            ASSERT_TRUE(app().mainFrame()->runCommand(32791));  // Note/Duration/Quarter
            pump();
            ASSERT_NE(EdContext::current().noteInput().inputDuration, 0);
            ASSERT_TRUE(app().mainFrame()->runCommand(57602));  // closes its window
            // More pumping lets the window close fully, so the sample's window is in front again
            // when the click comes.
            pump(10);
            EXPECT_EQ(EdContext::current().noteInput().inputDuration, 0);
        });
    ASSERT_NE(note, nullptr);
    UiViewCore* core = UiQuorvaneView::activeView()->core();
    ASSERT_EQ(core->selection().count(), 1);
    EXPECT_EQ(core->selection().element(0), note);
    EXPECT_EQ(static_cast<MnNote*>(note)->chord()->measure()->voiceChords(0).count(), notesBefore);
}
