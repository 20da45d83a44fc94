/*
 * Tests UiNoteInput::selectionChanged and UiNoteInput::tempoOfText. selectionChanged reads the
 * view's selection into the shared note-input values (duration, dot, rest, voice), into the
 * cursor, and into the list of tempos shown on the toolbar. The fixture gives each test one sheet
 * music of at least two measures, activates the fake context on that document, and forgets the
 * shown tempo so no earlier test's tempo carries over. select() replaces the selection and then
 * calls selectionChanged, as the application's observer would.
 */
#include "app/UiNoteInput.h"

#include "common/EdFakeContext.h"
#include "editing/EdCommand.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"
#include "model/VoiceBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class NoteInputTest : public ::testing::Test
{
protected:
    NoteInputTest()
    {
        document.OnNewDocument();
        sheet = new MnSheetMusic;
        document.addWork(sheet);
        staff = sheet->score()->staff(0);
        // A new sheet may have fewer measures; -1 appends until there are two.
        while (staff->measureCount() < 2)
            sheet->score()->insertMeasure(-1);
        context.activate(&document);
        context.view.selection().clear();
        // Without this, a tempo shown by an earlier test could make the first selection here show
        // nothing.
        UiNoteInput::forgetShownTempo();
    }
    // The selection is emptied in the body, which runs before the document member is destroyed, so
    // it never points at freed elements.
    ~NoteInputTest() override { context.view.selection().clear(); }

    void select(std::initializer_list<MnElement*> elements)
    {
        context.view.selection().clear();
        for (MnElement* e : elements)
            context.view.selection().add(e);
        UiNoteInput::selectionChanged(context);
    }
    EdContext::NoteInput& input() { return context.noteInput(); }

    EdFakeContext context;
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    MnStaff* staff = nullptr;
};

}

TEST_F(NoteInputTest, theSelectedChordsGiveTheirCommonValue)
{
    VoiceBuilder one(staff->measure(0), 0);
    MnChord* dottedQuarter = one.note(90720, 0, 4);
    MnChord* rest = one.chord(60480);
    MnChord* note = one.note(60480, 2, 4);
    VoiceBuilder two(staff->measure(1), 1);
    MnChord* wholeAndHalf = two.note(362880, 1, 4);
    MnChord* secondA = two.note(30240, 1, 4);
    MnChord* secondB = two.note(30240, 3, 4);

    struct Case
    {
        const char* name;
        std::vector<MnElement*> selected;
        int duration, dotted, rest, voice;  // voice -1: as before (set to 0)
    };
    // A dotted quarter of 90720 reads as 60480 with the dot. 362880 has no dotted reading here and
    // is taken as it is. Mixed values give 0, and any note in the selection clears the rest flag
    // set before each case.
    const Case cases[] = {
        {"dotted quarter", {dottedQuarter}, 60480, true, false, 0},
        {"a note selects its chord", {dottedQuarter->note(0)}, 60480, true, false, 0},
        {"dotted whole stands for itself", {wholeAndHalf}, 362880, false, false, 1},
        {"rest and note: no rest", {rest, note}, 60480, false, false, 0},
        {"dotted and undotted quarters", {dottedQuarter, note}, 60480, false, false, 0},
        {"values differ", {wholeAndHalf, note}, 0, false, false, 0},
        {"two chords of voice 2 keep the voice", {secondA, secondB}, 30240, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input().inputVoice = 0;
        input().inputRest = true;
        context.view.selection().clear();
        for (MnElement* e : c.selected)
            context.view.selection().add(e);
        UiNoteInput::selectionChanged(context);
        EXPECT_EQ(input().inputDuration, c.duration);
        EXPECT_EQ(input().inputDotted, bool(c.dotted));
        EXPECT_EQ(input().inputRest, bool(c.rest));
        EXPECT_EQ(input().inputVoice, c.voice);
    }
}

TEST_F(NoteInputTest, anEmptySelectionClearsTheInputUnlessAToolRuns)
{
    // Each case starts from a full input; only an empty selection with no pending tool clears it,
    // and the voice is never touched.
    for (bool tool : {false, true}) {
        SCOPED_TRACE(tool);
        input().inputDuration = 30240;
        input().inputRest = true;
        input().inputDotted = true;
        input().inputVoice = 1;
        if (tool)
            context.view.pendingTool = new EdCommand;
        select({});
        EXPECT_EQ(input().inputDuration, tool ? 30240 : 0);
        EXPECT_EQ(input().inputRest, tool);
        EXPECT_EQ(input().inputDotted, tool);
        EXPECT_EQ(input().inputVoice, 1);
        // Drops the tool set above so the next pass runs without one.
        context.view.discardPendingTool();
    }
}

TEST_F(NoteInputTest, aSelectedScoreShowsItsTempoUnlessItPlays)
{
    // 300 beats per minute is shown as 208, the highest value shown; selecting the score itself
    // shows its tempo too.
    sheet->score()->tempo(0)->setBeatsPerMinute(300);
    select({sheet});
    EXPECT_EQ(context.toolbarTempos, std::vector<int>{208});
    sheet->score()->tempo(0)->setBeatsPerMinute(96);
    select({sheet->score()});
    EXPECT_EQ(context.toolbarTempos, (std::vector<int>{208, 96}));
    // While playing, a selection adds no entry to the toolbar list.
    context.playing = true;
    select({sheet});
    EXPECT_EQ(context.toolbarTempos.size(), 2u);

    struct Case
    {
        const char* text;
        int tempo;
    };
    // Text without a number, a negative, or an empty string gives 40. A leading space, trailing
    // letters and a plus sign are allowed, and 300 is again clamped to 208.
    const Case texts[] = {{"abc", 40}, {"300", 208}, {" 120x", 120}, {"-5", 40}, {"+96", 96}, {"", 40}};
    for (const Case& c : texts)
        EXPECT_EQ(UiNoteInput::tempoOfText(c.text), c.tempo) << c.text;
}

// The box shows the starting tempo of the score the selection is in (else
// the main score) whenever that score or its first mark changes; a tempo
// the user typed stays while neither does.
TEST_F(NoteInputTest, theTempoBoxFollowsTheStartingTempoOfTheSelectedScore)
{
    MnSheetMusic* other = new MnSheetMusic;
    document.addWork(other);
    VoiceBuilder voice(staff->measure(0), 0);
    MnChord* first = voice.note(60480, 0, 4);
    MnChord* second = voice.note(60480, 2, 4);
    MnChord* elsewhere = VoiceBuilder(other->score()->staff(0)->measure(0), 0).note(60480, 0, 4);
    MnTempo* mark = sheet->score()->tempo(0);
    mark->setBeatsPerMinute(72);
    other->score()->tempo(0)->setBeatsPerMinute(999);

    struct Step
    {
        const char* name;
        std::function<void()> act;
        // The act must either leave the list unchanged or add exactly one entry with this value.
        int shows;  // 0: the box is left as it is
    };
    // A second note of the same score shows nothing new. A changed mark is shown again at the next
    // selection; the other score's 999 is clamped to 208; an empty selection falls back to the
    // main score.
    const Step steps[] = {
        {"a note of the score", [&] { select({first}); }, 72},
        {"another note of it", [&] { select({second}); }, 0},
        {"its mark changed", [&] {
             mark->setBeatsPerMinute(80);
             select({second});
         }, 80},
        {"the mark itself", [&] { select({mark}); }, 0},
        {"a note of another score, clamped", [&] { select({elsewhere}); }, 208},
        {"nothing: the main score", [&] { select({}); }, 80},
        {"the sheet music: always shown", [&] { select({sheet}); }, 80},
        {"while it plays", [&] {
             context.playing = true;
             mark->setBeatsPerMinute(60);
             select({first});
         }, 0},
        {"stopped again", [&] {
             context.playing = false;
             select({first});
         }, 60},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::vector<int> before = context.toolbarTempos;
        step.act();
        if (step.shows == 0) {
            EXPECT_EQ(context.toolbarTempos, before);
        } else {
            ASSERT_EQ(context.toolbarTempos.size(), before.size() + 1);
            EXPECT_EQ(context.toolbarTempos.back(), step.shows);
        }
    }
}

TEST_F(NoteInputTest, theCursorStaysWhereTheSelectionCoversIt)
{
    VoiceBuilder voice(staff->measure(0), 0);
    MnChord* first = voice.note(60480, 0, 4);
    MnChord* second = voice.note(60480, 2, 4);
    VoiceBuilder next(staff->measure(1), 0);
    MnChord* later = next.note(60480, 4, 4);
    // The staff's total ticks, where an uncovered cursor is sent.
    const int end = staff->totalTicks();
    MnSheetMusic* other = new MnSheetMusic;
    document.addWork(other);
    struct Case
    {
        const char* name;
        std::vector<MnElement*> selected;
        bool stays;
    };
    const Case cases[] = {
        {"its chord", {second}, true},
        {"a note of its chord", {second->note(0)}, true},
        {"its measure", {staff->measure(0)}, true},
        {"its staff", {staff}, true},
        // A new sheet is placed selected, its cursor at the first staff's start.
        {"its score", {sheet->score()}, true},
        {"the sheet that shows its score", {sheet}, true},
        {"another sheet", {other}, false},
        {"another chord", {first}, false},
        {"a chord of another measure", {later}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdCursor& cursor = context.view.cursor();
        // Each case starts with the cursor on the second chord. It stays when the selection
        // contains that chord or something holding it; otherwise both cursor ends go to the
        // staff's end on the same staff.
        ASSERT_TRUE(cursor.setAtChord(second, 0, false));
        const int at = cursor.time();
        context.view.selection().clear();
        for (MnElement* e : c.selected)
            context.view.selection().add(e);
        UiNoteInput::selectionChanged(context);
        EXPECT_EQ(cursor.time(), c.stays ? at : end);
        EXPECT_EQ(cursor.anchorTime(), c.stays ? at : end);
        EXPECT_EQ(cursor.staff(), staff);
    }
}
