/*
 * Drives the line commands for octaves, dynamics and pedals, and the NewLine tool they fall back
 * to, against a score of two staves of three measures. When the selection gives one staff's time
 * span, the command writes the line at once, selects it and records one undo step. Otherwise it
 * starts the tool, which a fake view feeds with mouse moves and clicks. A waiting line follows the
 * pointer from chord to chord, and a click places or anchors it. Cancelling the tool reloads the
 * document, so tests look lines up through the document afresh rather than through the kept score
 * pointer.
 */
#include "EdCommandFixture.h"

#include "commands/EdCommandRows.h"
#include "commands/EdCommandTable.h"
#include "commands/EdLineCommands.h"
#include "commands/EdMoveCommands.h"
#include "commands/UiNewLineCmd.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class EdLineCommandsTest : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        // The kept pointer holds only until a tool is cancelled; after that reload, go through
        // lines() or the document's works.
        score = addScore(makeScore(2, 3));
    }

    // Of the score in the document now: a cancelled tool reloads it.
    const BcArray<MnLine*>& lines(int staff)
    {
        // Reads the work through the document on every call, so the staff is still found after a
        // cancelled tool has replaced the score that `score` points to.
        return static_cast<MnScore*>(document.works()[1])->staff(staff)->lineArray();
    }

    // Null when no tool is pending; the cast assumes the pending interface is a UiCommand.
    UiCommand* tool() { return static_cast<UiCommand*>(context.view.pendingInterface); }

    MnScore* score = nullptr;
};

}

TEST_F(EdLineCommandsTest, staffTimeSpanCoversTheSelectedMusicOfOneStaff)
{
    MnStaff* staff = score->staff(0);
    MnMeasure* second = staff->measure(1);
    // A rest of a whole measure (241920 ticks, four quarters of 60480) in voice 1, at the
    // measure's time 0.
    MnChord* rest = new MnChord(second, 1, 0, 241920);
    BcArray<MnChord*>& voice = second->editableVoiceChords(1);
    // The measure's own voice-1 chords are deleted before the array is emptied, so the rest
    // becomes the voice's only chord.
    for (int i = 0; i < voice.count(); ++i)
        delete voice[i];
    voice.removeAll();
    voice.add(rest);

    struct Case
    {
        const char* name;
        std::vector<MnElement*> selected;
        bool found;
        int start, end;
    };
    const int q = 60480;
    // Times count in quarters from the staff's start, each measure being four quarters. Traced:
    // the note of measure 2's fourth chord ends at 8q + 4q = 12q and measure 0's second chord
    // starts at q, giving q..12q. Beside measure 1's third chord the span is only that chord's
    // 6q..7q, so the voice-1 rest does not widen it.
    const Case cases[] = {
        {"a measure", {second}, true, 4 * q, 8 * q},
        {"a note and a chord", {staff->measure(2)->voiceChords(0)[3]->note(0), staff->measure(0)->voiceChords(0)[1]},
         true, q, 12 * q},
        {"the second voice's whole rest alone", {rest}, false, 0, 0},
        {"that rest beside a chord", {rest, second->voiceChords(0)[2]}, true, 6 * q, 7 * q},
        {"two staves", {second, score->staff(1)->measure(1)}, false, 0, 0},
        {"a staff", {staff}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selection().clear();
        for (MnElement* element : c.selected)
            selection().add(element);
        MnStaff* found = nullptr;
        // Set to -1 so that a successful case that leaves them untouched fails the comparisons.
        int start = -1;
        int end = -1;
        EXPECT_EQ(selection().staffTimeSpan(found, start, end), c.found);
        if (!c.found) {
            // A refused selection must leave the staff pointer unset.
            EXPECT_EQ(found, nullptr);
            continue;
        }
        EXPECT_EQ(found, staff);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(EdLineCommandsTest, aSpanGetsItsLineAtOnceAndSelected)
{
    const int q = 60480;
    MnStaff* bass = score->staff(1);
    ASSERT_TRUE(bass->setClef(MnClefBass));
    // Drops the clef change from the history so that steps() counts only the commands below.
    restartHistory();

    select({bass->measure(1)});
    EdLineCommands::cmdOctave();
    ASSERT_EQ(lines(1).count(), 1);
    EXPECT_EQ(lines(1)[0]->kind(), -1) << "an octave under a bass clef goes down";
    // Measure 1 of the bass staff runs from 4q to 8q, so the octave starts at 4q and lasts one
    // measure.
    EXPECT_EQ(lines(1)[0]->start(), 4 * q);
    EXPECT_EQ(lines(1)[0]->length(), 4 * q);
    EXPECT_EQ(selection().element(0), lines(1)[0]);
    EXPECT_EQ(steps(), 1);

    MnChord* chord = score->staff(0)->measure(0)->voiceChords(0)[2];
    select({chord->note(0)});
    EdLineCommands::cmdDynamic();
    ASSERT_EQ(lines(0).count(), 1);
    EXPECT_TRUE(lines(0)[0]->isKindOf(MnDynamic::staticClass()));
    EXPECT_EQ(lines(0)[0]->kind(), MnDynamicP);
    // The note belongs to the third quarter chord, so the dynamic covers exactly 2q to 3q.
    EXPECT_EQ(lines(0)[0]->start(), 2 * q);
    EXPECT_EQ(lines(0)[0]->length(), q);
    EXPECT_EQ(steps(), 2);
    // Both selections gave a span, so neither command fell back to the tool.
    EXPECT_EQ(context.view.toolsStarted, 0);
}

TEST_F(EdLineCommandsTest, anOctaveNeverStartsInsideAnotherWhileAnEarlierMarkIsCut)
{
    const int q = 60480;
    MnStaff* staff = score->staff(0);
    MnOctave* octave = staff->addLine<MnOctave>(0);
    ASSERT_NE(octave, nullptr);
    // The octave now covers measures 0 and 1 (0..8q), so a span over measure 1 would start inside
    // it.
    octave->setLength(8 * q);
    EXPECT_EQ(octave->kind(), MnOctaveOneUp);
    restartHistory();
    const auto before = bytes();
    select({staff->measure(1)});
    EdLineCommands::cmdOctave();
    EXPECT_EQ(lines(0).count(), 1);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(sameBytes(before, bytes()));
    EXPECT_EQ(context.view.toolsStarted, 0) << "a span that was refused starts no tool";

    // A dynamic over measure 0, then one from the second chord at q, which starts inside the
    // first: that one is not refused.
    select({staff->measure(0)});
    EdLineCommands::cmdDynamic();
    select({staff->measure(0)->voiceChords(0)[1]});
    EdLineCommands::cmdDynamic();
    std::vector<MnLine*> dynamics;
    for (int i = 0; i < lines(0).count(); ++i) {
        if (lines(0)[i]->isKindOf(MnDynamic::staticClass()))
            dynamics.push_back(lines(0)[i]);
    }
    ASSERT_EQ(dynamics.size(), 2u);
    EXPECT_EQ(dynamics[0]->start(), 0);
    EXPECT_EQ(dynamics[0]->length(), q) << "the earlier mark ends where the new one starts";
    EXPECT_EQ(dynamics[1]->start(), q);
}

TEST_F(EdLineCommandsTest, pedalsGoOnePerSelectedMeasure)
{
    MnStaff* staff = score->staff(0);
    // Measures selected out of score order and across both staves; the pedals come back in the
    // selection's order, as the checks on elements 0 and 2 show.
    select({staff->measure(2), staff->measure(0), score->staff(1)->measure(1)});
    EdLineCommands::cmdPedal();
    ASSERT_EQ(selection().count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(selection().element(i)->isKindOf(MnPedal::staticClass()));
        MnLine* pedal = static_cast<MnLine*>(selection().element(i));
        // Each pedal spans its whole measure, 241920 ticks.
        EXPECT_EQ(pedal->length(), 241920);
        EXPECT_EQ(pedal->kind(), MnPedalSignRelease);
    }
    // The first selected measure was measure 2, which starts at 2 × 241920.
    EXPECT_EQ(static_cast<MnLine*>(selection().element(0))->start(), 2 * 241920);
    EXPECT_EQ(static_cast<MnLine*>(selection().element(2))->staff(), score->staff(1));
    // All three pedals go in together as a single undo step.
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdLineCommandsTest, withoutASpanTheLineToolStarts)
{
    // Rebuilds the table so commands can be run by id through execute.
    EdCommandTable::clear();
    EdCommandRows::install();
    // Each command cancels the tool before it, which reloads the document:
    // the elements are looked up afresh.
    auto current = [this] { return static_cast<MnScore*>(document.works()[1]); };
    struct Case
    {
        unsigned id;
        std::function<std::vector<MnElement*>(MnScore*)> selected;
    };
    // None of these selections gives one staff's span: two staves, nothing, and a whole staff.
    const Case cases[] = {
        {EdLineCommands::octaveId, [](MnScore* s) { return std::vector<MnElement*>{s->staff(0)->measure(0),
                                                                                  s->staff(1)->measure(0)}; }},
        {EdLineCommands::dynamicId, [](MnScore*) { return std::vector<MnElement*>{}; }},
        {EdLineCommands::pedalId, [](MnScore* s) { return std::vector<MnElement*>{s->staff(0)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        selection().clear();
        for (MnElement* element : c.selected(current()))
            selection().add(element);
        const int started = context.view.toolsStarted;
        ASSERT_TRUE(EdCommandTable::execute(c.id, EdCommandTable::gather()));
        EXPECT_EQ(context.view.toolsStarted, started + 1);
        ASSERT_NE(tool(), nullptr);
        EXPECT_STREQ(tool()->name(), "NewLine");
        // The tool's modifier mask is what gather() hands to the command table as toolModifiers.
        EXPECT_EQ(tool()->modifierKeys(), 1u);
        EXPECT_EQ(EdCommandTable::gather().toolModifiers, 1u);
        // Focus is taken once per started tool, so both counters advance together from the same
        // value.
        EXPECT_EQ(context.view.focusTaken, started + 1);
    }
    // Discarding the last tool must leave no step and no line on either staff.
    context.view.discardPendingTool();
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(current()->staff(0)->lineArray().count() + current()->staff(1)->lineArray().count(), 0);
}

// The tool against a fake view that says which chord lies under a point:
// x / 100 picks a quarter of staff 0's first measure (0..3) or of staff 1's
// (4..7); the height is the point's y in staff steps.
class UiNewLineCmdTest : public EdLineCommandsTest
{
protected:
    void SetUp() override
    {
        EdLineCommandsTest::SetUp();
        // Traced: x = 250 gives slot 2, staff 0's third quarter chord at 2q; x = 550 gives slot 5,
        // staff 1's second chord. The x < 0 test is needed because int division rounds toward
        // zero, so -40 / 100 would be slot 0.
        context.view.pointAt = [this](const GePoint2d& point, double& height) -> MnChord* {
            const int slot = int(point.x) / 100;
            if (point.x < 0 || slot > 7)
                return nullptr;
            height = point.y;
            return score->staff(slot / 4)->measure(0)->voiceChords(0)[slot % 4];
        };
        // Snapping is off, so the line's height is the pointer's unless a test switches it on.
        context.toggles().snapGuideLines = false;
    }

    // The fake view reports y as the height, so the default -12 is the height every line takes.
    void move(int x, int y = -12, unsigned flags = 0)
    {
        ASSERT_NE(tool(), nullptr);
        EXPECT_TRUE(tool()->onMouseMove(flags, UiCommand::Point{x, y}));
    }

    void click(int x, int y = -12)
    {
        ASSERT_NE(tool(), nullptr);
        EXPECT_TRUE(tool()->onLButtonDown(UiCommand::leftButtonFlag, UiCommand::Point{x, y}));
    }
};

TEST_F(UiNewLineCmdTest, aMarkIsPlacedWithOneClick)
{
    selection().clear();
    EdLineCommands::cmdDynamic();
    ASSERT_NE(tool(), nullptr);
    ASSERT_EQ(selection().count(), 1) << "the waiting line is selected";
    // x = 150 is slot 1, the chord at q, so the waiting line sits there one quarter long before
    // any click.
    move(150);
    ASSERT_EQ(lines(0).count(), 1);
    EXPECT_EQ(lines(0)[0]->start(), 60480);
    EXPECT_EQ(lines(0)[0]->length(), 60480);
    click(150);
    // A dynamic takes a single click, which ends the tool and records one step.
    EXPECT_EQ(context.view.pendingTool, nullptr);
    ASSERT_EQ(lines(0).count(), 1);
    EXPECT_EQ(lines(0)[0]->kind(), MnDynamicP);
    EXPECT_EQ(steps(), 1);
}

// The pointer may come from the menu straight to the click, with no move
// in the view before it.
TEST_F(UiNewLineCmdTest, aClickWithNoMoveBeforeItPlacesTheMarkAtTheClickedChord)
{
    selection().clear();
    EdLineCommands::cmdDynamic();
    // x = 250 is slot 2, so the mark starts at 2q.
    click(250);
    EXPECT_EQ(context.view.pendingTool, nullptr);
    ASSERT_EQ(lines(0).count(), 1);
    EXPECT_EQ(lines(0)[0]->start(), 2 * 60480);
    EXPECT_EQ(steps(), 1);
}

TEST_F(UiNewLineCmdTest, anOctaveIsAnchoredByTheFirstClickAndEndedByTheSecond)
{
    EdLineCommands::cmdOctave();
    // The first click at x = 50 (chord 0, time 0) anchors the start; the tool stays.
    move(50, 12);
    click(50, 12);
    ASSERT_NE(tool(), nullptr) << "anchored, not ended";
    // x = 250 is slot 2, the chord from 2q to 3q, so the line runs from 0 to 3q.
    move(250, 12);
    ASSERT_EQ(lines(0).count(), 1);
    EXPECT_EQ(lines(0)[0]->start(), 0);
    EXPECT_EQ(lines(0)[0]->length(), 3 * 60480) << "it ends with the pointed chord";
    click(250, 12);
    EXPECT_EQ(context.view.pendingTool, nullptr);
    EXPECT_EQ(lines(0).count(), 1);
    EXPECT_EQ(steps(), 1);
}

TEST_F(UiNewLineCmdTest, aClickOnNoChordEndsTheToolWithAnUnchangedDocument)
{
    const auto before = bytes();
    EdFakeObserver observer;
    selection().addObserver(&observer);
    EdLineCommands::cmdPedal();
    move(50);
    // x = 550 is slot 5, a chord of staff 1, so the waiting line moves to the second staff.
    move(550);
    EXPECT_EQ(lines(0).count(), 0);
    EXPECT_EQ(lines(1).count(), 1) << "moved across to the second staff";
    // A negative x finds no chord, so the line leaves both line arrays while it waits.
    move(-40);
    EXPECT_EQ(lines(0).count() + lines(1).count(), 0) << "back on the waiting staff";
    const int told = observer.calls;
    click(-40);
    EXPECT_EQ(context.view.pendingTool, nullptr);
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_GT(observer.calls, told) << "the pages hear that the waiting line went";
    EXPECT_EQ(steps(), 0) << "a tool that changed nothing records no step";
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(sameBytes(before, bytes()));
}

TEST_F(UiNewLineCmdTest, anotherCommandCancelsTheTool)
{
    const auto before = bytes();
    EdLineCommands::cmdDynamic();
    move(50);
    EXPECT_EQ(lines(0).count(), 1);
    selection().clear();
    // Running another command discards the tool together with the line it had put into staff 0.
    EdMoveCommands::cmdStaffMoveUp();
    EXPECT_EQ(context.view.pendingTool, nullptr);
    EXPECT_EQ(context.view.toolsDiscarded, 1);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(sameBytes(before, bytes()));
    EXPECT_EQ(lines(0).count(), 0);
}

// The line's own guide lines are the heights of the other lines of its
// class in the system; Ctrl, re-sent as a mouse move, inverts the switch.
TEST_F(UiNewLineCmdTest, aDynamicSnapsToAnotherDynamicsHeightUnlessCtrlInvertsIt)
{
    MnStaff* staff = score->staff(0);
    MnDynamic* other = staff->addLine<MnDynamic>(2 * 60480);
    ASSERT_NE(other, nullptr);
    // Shifts the other dynamic by 3 so its offset, taken as the guide height, is away from where a
    // new line starts.
    other->moveTo(GePoint2d(0.0, other->offset() - 3.0));
    const double guide = other->offset();
    // A pointer height a quarter step off the guide, close enough to snap to it.
    const double near = guide + 0.25;
    restartHistory();

    EdLineCommands::cmdDynamic();
    ASSERT_NE(tool(), nullptr);
    // Every point now reports the height near; x / 100 % 2 picks one of staff 0's first two
    // chords, so x = 50 finds chord 0 at time 0.
    context.view.pointAt = [this, near](const GePoint2d& point, double& height) -> MnChord* {
        if (point.x < 0)
            return nullptr;
        height = near;
        return score->staff(0)->measure(0)->voiceChords(0)[int(point.x) / 100 % 2];
    };
    // A handled key re-sends the pointer as a mouse move in client coordinates: 1050 − 1000 = 50,
    // which this view maps to chord 0.
    context.view.clientOriginX = 1000;
    context.pointer[0] = 1050;
    // Keys that do not matter, and the auto-repeat, are declined.
    EXPECT_FALSE(tool()->onKeyDown(UiCommand::shiftKey, 1, 0));
    EXPECT_FALSE(tool()->onKeyDown(UiCommand::controlKey, 1, UiCommand::repeatFlag));
    EXPECT_FALSE(tool()->onKeyUp(UiCommand::controlKey, 1, 0));
    // Only the other dynamic is in the array; the declined keys did not bring the waiting line in.
    EXPECT_EQ(staff->lineArray().count(), 1);

    struct Case
    {
        bool snapToggle;
        bool ctrl;
        double expected;
    };
    // The line snaps when exactly one of the toggle and Ctrl is on: toggle on with Ctrl up, or
    // toggle off with Ctrl down.
    const Case cases[] = {
        {true, false, guide},
        {true, true, near},
        {false, true, guide},
        {false, false, near},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "snap " << c.snapToggle << ", ctrl " << c.ctrl);
        context.toggles().snapGuideLines = c.snapToggle;
        context.held[EdContext::LeftCtrl] = c.ctrl;
        // x = -50 finds no chord, so the line is placed only by the key event's re-sent move, at x
        // = 50 and time 0.
        move(-50);
        // With Ctrl held a key-down is sent, otherwise a key-up flagged as repeat; either must be
        // handled.
        EXPECT_TRUE(c.ctrl ? tool()->onKeyDown(UiCommand::controlKey, 1, 0)
                           : tool()->onKeyUp(UiCommand::controlKey, 1, UiCommand::repeatFlag));
        auto* lineTool = static_cast<UiNewLineCmd<MnDynamic>*>(context.view.pendingInterface);
        ASSERT_NE(lineTool, nullptr);
        MnLine* line = lineTool->line();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->staff(), staff);
        EXPECT_EQ(line->start(), 0);
        EXPECT_NEAR(line->offset(), c.expected, 1e-9);

        const int frames = context.view.guideLineFrames;
        tool()->updateSnap();
        // updateSnap draws one more guide-line frame only when snapping is in effect.
        EXPECT_EQ(context.view.guideLineFrames, frames + (c.snapToggle != c.ctrl ? 1 : 0));
    }
}
