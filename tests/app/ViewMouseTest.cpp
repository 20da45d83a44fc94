/*
 * Tests how UiViewCore turns mouse presses, moves and releases into panning, context menus,
 * selection, cursor placement, drags and tool handling, on a score from makeScore(3, 6) shown
 * through ViewMouseFixture. Most tests find a note's client point with clientOfElement and call
 * the button and move handlers with button and modifier flags. They then read the selection, the
 * cursor, the current command, and the fixture window's records of menus, preview taps and focus.
 * The static clickSelect is also tested on its own with plain EdSelection objects. A Remove beat
 * test checks the result of mouse selection through undo and redo by comparing saved score bytes.
 */
#include "ViewMouseFixture.h"

#include "app/UiDragSelectionCmd.h"
#include "app/UiNewNoteCmd.h"
#include "app/UiViewInput.h"
#include "commands/EdVoiceCommands.h"
#include "commands/UiCommand.h"
#include "editing/EdUndoRedo.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"

namespace {

using namespace UiViewInput;

class ViewMouseTest : public ViewMouseFixture
{
protected:
    void SetUp() override
    {
        ViewMouseFixture::SetUp();
        score = makeScore(3, 6);
        show(score);
    }
    MnMeasure* measure(int staff, int index) { return score->staff(staff)->measure(index); }
    // Returns the index-th chord of that voice in that measure. note() takes the first note of the
    // index-th chord of voice 0.
    MnChord* chord(int staff, int m, int voice, int index) { return measure(staff, m)->voiceChords(voice)[index]; }
    MnNote* note(int staff, int m, int index) { return chord(staff, m, 0, index)->note(0); }
    // The elements of the selection, in order.
    std::vector<MnElement*> selected()
    {
        std::vector<MnElement*> out;
        for (int i = 0; i < core.selection().count(); ++i)
            out.push_back(core.selection().element(i));
        return out;
    }

    MnScore* score = nullptr;
};

TEST_F(ViewMouseTest, APanStartsPastTheThresholdAndOnlyAnUnmovedRightClickOpensTheMenu)
{
    struct Case
    {
        const char* name;
        bool rightPans;
        int dx, dy;
        bool pans;
        int menus;
    };
    // A right drag must move more than 10 px along one axis to pan. At 10 px both ways it is still
    // a click and opens one menu, while 11 px along either axis pans and opens none. The middle
    // button pans after any move, here 1 px.
    const Case cases[] = {
        {"right, 10 px both ways", true, 10, 10, false, 1},
        {"right, 11 px across", true, 11, 0, true, 0},
        {"right, 11 px down", true, 0, -11, true, 0},
        {"middle, 1 px", false, 1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.rightPans = c.rightPans;
        window.menus.clear();
        // The camera starts at scroll (100, -20), so any change in scrollX or scrollY shows that a
        // pan took place.
        core.view.setCamera(100, -20, 300);
        const unsigned button = c.rightPans ? rightButton : middleButton;
        if (c.rightPans)
            core.rightButtonDown(button, 400, 300);
        else
            core.middleButtonDown(button, 400, 300);
        // mouseMove must return true while a button is reported held, whether it panned or not.
        EXPECT_TRUE(core.mouseMove(button, 400 + c.dx, 300 + c.dy));
        EXPECT_EQ(c.pans, core.view.scrollX != 100 || core.view.scrollY != -20);
        // The release reports no buttons, and panning must be over either way.
        if (c.rightPans)
            core.rightButtonUp(0, 400 + c.dx, 300 + c.dy);
        else
            core.middleButtonUp(0, 400 + c.dx, 300 + c.dy);
        EXPECT_FALSE(core.isPanning());
        EXPECT_EQ(size_t(c.menus), window.menus.size());
    }
    // Released outside and moved back without the button: no pan.
    window.rightPans = true;
    core.view.setCamera(100, -20, 300);
    core.rightButtonDown(rightButton, 400, 300);
    // A move that reports no button held starts no pan and returns false.
    EXPECT_FALSE(core.mouseMove(0, 450, 300));
    EXPECT_EQ(100.0, core.view.scrollX);
    // The pointer outside the window starts no pan.
    window.inside = false;
    core.rightButtonDown(rightButton, 400, 300);
    EXPECT_FALSE(core.isPanning());
}

TEST_F(ViewMouseTest, ClickSelectPlainToggleAndExtend)
{
    MnElement* a = note(0, 0, 0);
    MnElement* b = note(0, 0, 1);
    struct Case
    {
        const char* name;
        std::vector<MnElement*> before;
        MnElement* clicked;
        bool extend, toggle;
        bool changed, already;
        std::vector<MnElement*> after;
    };
    // Each case starts from before, clicks one element with the extend and toggle flags, and
    // checks three things: clickSelect's return (whether the selection changed), the already
    // output, and the selection's order. already starts true, so every case expecting false shows
    // that clickSelect wrote it.
    const Case cases[] = {
        {"plain on unselected", {a}, b, false, false, true, false, {b}},
        {"plain on one of several", {a, b}, b, false, false, false, true, {a, b}},
        {"toggle off", {a, b}, a, false, true, true, false, {b}},
        {"toggle on", {a}, b, false, true, true, false, {a, b}},
        {"extend wins over toggle", {}, b, true, true, true, false, {b}},
        {"note then staff adds the staff", {a}, score->staff(1), true, false, true, false, {a, score->staff(1)}},
        {"staff then tablature row", {score->staff(2)}, score->staff(0), true, false, true, false,
         {score->staff(2), score->staff(0), score->staff(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdSelection selection;
        for (MnElement* e : c.before)
            selection.add(e);
        bool already = true;
        EXPECT_EQ(c.changed, UiViewCore::clickSelect(selection, c.clicked, already, c.extend, c.toggle));
        EXPECT_EQ(c.already, already);
        std::vector<MnElement*> after;
        for (int i = 0; i < selection.count(); ++i)
            after.push_back(selection.element(i));
        EXPECT_EQ(c.after, after);
    }
}

TEST_F(ViewMouseTest, ExtendingSelectsMeasureBlocksAndNoteRangesOverStaves)
{
    // Staff 1 measure 2 to staff 3 measure 5 (1-based): a 3 x 4 block.
    EdSelection block;
    bool already = false;
    block.add(measure(0, 1));
    // Extending from staff 0 measure 1 to staff 2 measure 4 takes every measure of the rectangle:
    // 3 staves x 4 measures = 12.
    EXPECT_TRUE(UiViewCore::clickSelect(block, measure(2, 4), already, true, false));
    EXPECT_EQ(12, block.count());
    for (int s = 0; s < 3; ++s)
        for (int m = 1; m <= 4; ++m)
            EXPECT_TRUE(block.contains(measure(s, m))) << s << " " << m;

    // From the second quarter of staff 1 back to the first of staff 2, in
    // the first measure: both voices' chords at each position.
    EdSelection range;
    range.add(note(0, 0, 1));
    // Extending between notes of two staves takes the chords at each time position covered. On
    // each of staves 0 and 1 that is quarters 0 and 1 of voice 0 plus voice 1's first chord: 2 x 3
    // = 6 notes, and none from staff 2.
    EXPECT_TRUE(UiViewCore::clickSelect(range, note(1, 0, 0), already, true, false));
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(range.contains(note(s, 0, 0)));
        EXPECT_TRUE(range.contains(note(s, 0, 1)));
        EXPECT_FALSE(range.contains(note(s, 0, 2)));
        EXPECT_TRUE(range.contains(chord(s, 0, 1, 0)->note(0)));
    }
    EXPECT_FALSE(range.contains(note(2, 0, 0)));
    EXPECT_EQ(6, range.count());
}

// Three of the four quarters of a 4/4 bar whose second voice is unused,
// chosen as a user chooses them: by Ctrl-clicks, or by a Shift-click either
// way, which takes along the second voice's rest that is never drawn. Remove
// beat takes their three beats from every staff; Undo brings them back and
// Redo takes them again.
TEST_F(ViewMouseTest, RemoveBeatTakesThreeQuartersHoweverTheyWereClicked)
{
    // fillVoice is called for voice 1 of every staff's first measure, from 0 to the measure's
    // length. The history then restarts from this state, so the first undo returns here.
    for (int s = 0; s < 3; ++s)
        fillVoice(measure(s, 0), 1, 0, measure(s, 0)->length());
    document.clearUndo();
    ASSERT_TRUE(document.pushUndoSnapshot());
    // The fourth quarter is the one left after three are removed, so its key is kept to recognise
    // it later.
    const int kept = note(0, 0, 3)->keyNumber();
    // Saves the score to bytes so states can be compared exactly. An empty array gives an empty
    // vector without indexing out[0].
    auto bytes = [this] {
        BcArray<unsigned char> out;
        EXPECT_TRUE(document.saveScoreBytes(out));
        return std::vector<unsigned char>(out.count() ? &out[0] : nullptr, out.count() ? &out[0] + out.count() : nullptr);
    };
    const std::vector<unsigned char> before = bytes();
    // Undo and Redo read the score back from the history.
    auto readBack = [this] { score = static_cast<MnScore*>(document.works()[document.works().count() - 1]); };
    // After removal, each staff's first measure has one beat and a single voice-0 chord with the
    // kept key, while measure 1 keeps its four beats.
    auto expectOneBeatLeft = [&] {
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(measure(s, 0)->beats(), 1);
            ASSERT_EQ(measure(s, 0)->voiceChords(0).count(), 1);
            EXPECT_EQ(note(s, 0, 0)->keyNumber(), kept);
            EXPECT_EQ(measure(s, 1)->beats(), 4);
        }
    };

    struct Case
    {
        const char* name;
        int first;               // the quarter clicked first
        std::vector<int> then;   // the quarters clicked after it
        unsigned flags;
    };
    const Case cases[] = {
        {"Ctrl-clicks", 0, {1, 2}, control},
        {"a Shift-click forward", 0, {2}, shift},
        {"a Shift-click backward", 2, {0}, shift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int snapshots = document.snapshotCount();
        // A click is a left press with the given flags, then a release reporting no buttons, both
        // at the note's client point.
        auto click = [&](int quarter, unsigned flags) {
            int x = 0;
            int y = 0;
            ASSERT_TRUE(clientOfElement(note(0, 0, quarter), x, y));
            core.leftButtonDown(leftButton | flags, x, y);
            core.leftButtonUp(0, x, y);
        };
        click(c.first, 0);
        for (int quarter : c.then)
            click(quarter, c.flags);
        // Notices are cleared so that the check after Remove beat sees only what that command
        // reported. None is expected.
        context.noticeIds.clear();

        EdVoiceCommands::cmdRemoveBeat();
        EXPECT_TRUE(context.noticeIds.empty());
        // Remove beat must add exactly one snapshot, a single undo step.
        ASSERT_EQ(document.snapshotCount(), snapshots + 1);
        expectOneBeatLeft();
        const std::vector<unsigned char> after = bytes();

        ASSERT_TRUE(EdUndoRedo::undo());
        readBack();
        // Undo must restore exactly the bytes saved before, and redo exactly the bytes saved after
        // the removal.
        EXPECT_EQ(bytes(), before);
        ASSERT_TRUE(EdUndoRedo::redo());
        readBack();
        EXPECT_EQ(bytes(), after);
        expectOneBeatLeft();
        // The bar as it was, with a history that starts there again.
        ASSERT_TRUE(EdUndoRedo::undo());
        readBack();
        // Selection and history are cleared so that the next case clicks the restored bar with a
        // single fresh snapshot.
        core.selection().clear();
        document.clearUndo();
        ASSERT_TRUE(document.pushUndoSnapshot());
    }
}

TEST_F(ViewMouseTest, TheCursorFollowsTheClickedElementByItsClass)
{
    // Hits with no voice of their own (measure, staff, staff change) take the input voice 1. A
    // voice-0 note and a voice-1 chord take their own voice.
    context.noteInput().inputVoice = 1;
    ASSERT_TRUE(score->staff(1)->insertStaffChange(60480 * 4 * 2 + 60480));
    MnStaffChange* change = score->staff(1)->change(0);
    struct Case
    {
        const char* name;
        MnElement* hit;
        MnStaff* staff;
        int voice;
        int time;
    };
    // Worked times: note 2 of measure 1 is at 4 * 60480 + 2 * 60480 = 362880, measure 3 starts at
    // 3 * 4 * 60480 = 725760, and a staff puts the cursor at 0.
    const Case cases[] = {
        {"note", note(0, 1, 2), score->staff(0), 0, 4 * 60480 + 2 * 60480},
        {"chord of voice 1", chord(2, 0, 1, 1), score->staff(2), 1, 2 * 60480},
        {"measure", measure(1, 3), score->staff(1), 1, 3 * 4 * 60480},
        {"staff", score->staff(2), score->staff(2), 1, 0},
        {"staff change", change, score->staff(1), 1, change->startTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.placeCursorAt(c.hit);
        EXPECT_EQ(c.staff, core.cursor().staff());
        EXPECT_EQ(c.voice, core.cursor().voice());
        EXPECT_EQ(c.time, core.cursor().time());
        // The anchor must equal the time, so placing the cursor leaves no range.
        EXPECT_EQ(c.time, core.cursor().anchorTime());
    }
}

TEST_F(ViewMouseTest, AClickOnANoteheadSelectsItPreviewsItAndStartsADrag)
{
    MnNote* target = note(0, 0, 2);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(clientOfElement(target, x, y));
    // A press on an unselected notehead selects only it, plays it once into window.taps, moves the
    // cursor to its time and makes a UiDragSelectionCmd current. The release ends that drag.
    EXPECT_TRUE(core.leftButtonDown(leftButton, x, y));
    EXPECT_EQ(std::vector<MnElement*>{target}, selected());
    EXPECT_EQ(std::vector<int>{target->keyNumber()}, window.taps);
    EXPECT_EQ(2 * 60480, core.cursor().time());
    ASSERT_NE(nullptr, dynamic_cast<UiDragSelectionCmd*>(core.currentCommand()));
    EXPECT_TRUE(core.leftButtonUp(0, x, y));
    EXPECT_FALSE(core.hasPendingTool());

    // Again on the only selected element: no change, a preview and a drag.
    core.cursor().setPosition(0, 0, false);
    core.leftButtonDown(leftButton, x, y);
    EXPECT_EQ(0, core.cursor().time());
    EXPECT_EQ(2u, window.taps.size());
    EXPECT_TRUE(core.hasPendingTool());
    core.leftButtonUp(0, x, y);

    // Ctrl on one of two selected notes removes it and starts no drag;
    // outside the window a click selects but starts no drag either.
    core.selection().add(note(0, 0, 0));
    // Ctrl toggles the clicked note off, leaving note 0 as the only selection.
    core.leftButtonDown(leftButton | control, x, y);
    EXPECT_EQ(std::vector<MnElement*>{note(0, 0, 0)}, selected());
    EXPECT_FALSE(core.hasPendingTool());
    // With the pointer outside the window, the press replaces the selection with the target, yet
    // hasPendingTool stays false.
    window.inside = false;
    core.leftButtonDown(leftButton, x, y);
    EXPECT_EQ(std::vector<MnElement*>{target}, selected());
    EXPECT_FALSE(core.hasPendingTool());
}

TEST_F(ViewMouseTest, AClickOnNothingEmptiesTheSelectionUnlessExtendingAndStartsTheWindowSelection)
{
    // The counter is static so the capture-less factory lambda can reach it. It is reset because
    // its value would otherwise persist between runs.
    static int started = 0;
    started = 0;
    UiViewCore::setWindowSelectionFactory([](UiViewCore&, int, int, const GePoint2d&) -> EdTool* {
        ++started;
        return nullptr;
    });
    core.selection().add(note(0, 0, 0));
    // A Ctrl-click on empty space keeps the selection and a plain one empties it. Both start a
    // window selection, so the factory is called twice.
    core.leftButtonDown(leftButton | control, 2, 2);
    EXPECT_EQ(1, core.selection().count());
    core.leftButtonDown(leftButton, 2, 2);
    EXPECT_TRUE(core.selection().isEmpty());
    EXPECT_EQ(2, started);
    // The factory is cleared so that this test's lambda does not reach later tests.
    UiViewCore::setWindowSelectionFactory(nullptr);
}

// A tool that declines the left button after changing the model.
class DecliningTool : public UiCommand
{
public:
    // Only name is overridden, so every press goes to UiCommand's own handling.
    explicit DecliningTool(EdView* view) : UiCommand(view) {}
    const char* name() const override { return "Declining"; }
};

TEST_F(ViewMouseTest, AToolThatDeclinesAPressIsCancelledBeforeThePick)
{
    int x = 0;
    int y = 0;
    ASSERT_TRUE(clientOfElement(note(0, 0, 1), x, y));
    DecliningTool* tool = new DecliningTool(&core);
    ASSERT_TRUE(core.startTool(tool));
    // The model is changed and the tool marked modified, so cancelling the tool on the press must
    // reload the document, bringing the cleared note back.
    score->staff(2)->measure(5)->voiceChords(0)[0]->clearNotes();
    tool->markModified();
    EXPECT_TRUE(core.leftButtonDown(leftButton, x, y));
    // The cancelled tool reloaded the document: the note selected is one of
    // the reloaded score.
    ASSERT_EQ(1, core.selection().count());
    MnScore* reloaded = nullptr;
    for (int i = 0; i < document.works().count(); ++i)
        if (document.works()[i]->isKindOf(MnScore::staticClass()))
            reloaded = static_cast<MnScore*>(document.works()[i]);
    ASSERT_NE(nullptr, reloaded);
    // The selection must hold the note at the clicked point in the reloaded score, and the cleared
    // chord must have its single note again.
    EXPECT_EQ(reloaded->staff(0)->measure(0)->voiceChords(0)[1]->note(0), core.selection().element(0));
    EXPECT_EQ(1, reloaded->staff(2)->measure(5)->voiceChords(0)[0]->noteCount());
}

TEST_F(ViewMouseTest, ARightClickWithAToolCancelsItAndClearsTheNoteValue)
{
    context.noteInput().inputDuration = 60480;
    context.noteInput().inputDotted = true;
    context.noteInput().inputVoice = 1;
    // With a duration set and nothing selected, a move starts a UiNewNoteCmd. mouseMove returns
    // false because no button is held.
    EXPECT_FALSE(core.mouseMove(0, 5, 5));
    ASSERT_NE(nullptr, dynamic_cast<UiNewNoteCmd*>(core.currentCommand()));
    core.selection().add(note(0, 0, 0));
    // A right click with that tool cancels it, empties the selection, zeroes duration and dot but
    // keeps the voice, and opens no menu.
    core.rightButtonDown(rightButton, 5, 5);
    core.rightButtonUp(0, 5, 5);
    EXPECT_FALSE(core.hasPendingTool());
    EXPECT_TRUE(core.selection().isEmpty());
    EXPECT_EQ(0, context.noteInput().inputDuration);
    EXPECT_FALSE(context.noteInput().inputDotted);
    EXPECT_EQ(1, context.noteInput().inputVoice);
    EXPECT_TRUE(window.menus.empty());

    // With something selected a move starts no note entry.
    context.noteInput().inputDuration = 60480;
    core.selection().add(note(0, 0, 0));
    core.mouseMove(0, 6, 6);
    EXPECT_FALSE(core.hasPendingTool());

    // A right click after a left click on an element opens no menu.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(clientOfElement(note(0, 0, 3), x, y));
    // Pressing left while right is held, then releasing both, counts as a left click on the note,
    // so the right release opens no menu. A plain right click at (3, 3) then opens one, recorded
    // by its client point.
    core.rightButtonDown(rightButton, x, y);
    core.leftButtonDown(leftButton | rightButton, x, y);
    core.leftButtonUp(rightButton, x, y);
    core.rightButtonUp(0, x, y);
    EXPECT_TRUE(window.menus.empty());
    core.rightButtonDown(rightButton, 3, 3);
    core.rightButtonUp(0, 3, 3);
    EXPECT_EQ(std::vector<std::string>{"3,3"}, window.menus);
}

TEST_F(ViewMouseTest, TheViewTakesTheFocusFromAPaneThatLetsItGo)
{
    struct Pane : UiFocusPane
    {
        bool release = false;
        bool canReleaseFocus() override { return release; }
    } pane;
    // The move takes focus only when the pane's canReleaseFocus agrees: window.focus stays 0 while
    // release is false and becomes 1 after.
    window.pane = &pane;
    core.mouseMove(0, 1, 1);
    EXPECT_EQ(0, window.focus);
    pane.release = true;
    core.mouseMove(0, 1, 1);
    EXPECT_EQ(1, window.focus);
}

}  // namespace

// A note dragged to another pitch holds no tie of its old pitch: the note
// held on from it is struck again when the drag ends.
TEST_F(ViewMouseTest, ANoteDraggedToAnotherPitchEndsTheTieFromIt)
{
    MnNote* dragged = note(0, 0, 1);
    MnNote* heldOn = note(0, 0, 2);
    // The tie is set on note 2, the note held on. The drag moves up in two steps of 20 px before
    // the release, and the checks read the notes again by index.
    heldOn->setTied(true);
    const int key = dragged->keyNumber();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(clientOfElement(dragged, x, y));
    ASSERT_TRUE(core.leftButtonDown(leftButton, x, y));
    core.mouseMove(leftButton, x, y - 20);
    core.mouseMove(leftButton, x, y - 40);
    core.leftButtonUp(0, x, y - 40);
    ASSERT_NE(note(0, 0, 1)->keyNumber(), key) << "the drag moved the note";
    EXPECT_FALSE(note(0, 0, 2)->isTied());
}
