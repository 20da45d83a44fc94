/*
 * Tests the mouse tool that writes a note where the pointer is, over a one-staff, two-measure
 * score. Each test aims by centring the camera on a drawing point taken from the renderer's own
 * layout, then hit-tests or moves the mouse at the view point 400,300. The tool's hitTest fills an
 * EdNotePath target with score, measure, voice, chord, step and octave. A mouse move previews that
 * target in the renderer; a left click writes the note as one undo snapshot, ends the tool and
 * leaves the cursor after the note. Later tests check lyrics, undo bytes and the note input state
 * that the keyboard commands share through the context.
 */
#include "ViewMouseFixture.h"

#include "app/UiNewNoteCmd.h"
#include "app/UiNoteInput.h"
#include "commands/EdNoteInputCommands.h"
#include "editing/EdSelectionObserver.h"
#include "app/UiViewInput.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "render/ReScorePass.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace UiViewInput;

// One free score of one staff and two measures: voice 0 in quarters,
// voice 1 in halves. Points are aimed through the renderer's own layout.
class NewNoteToolTest : public ViewMouseFixture
{
protected:
    void SetUp() override
    {
        ViewMouseFixture::SetUp();
        // The score is made before show so the view draws it. The input duration 60480 is the
        // quarter used throughout this file, so a click writes a quarter unless a test changes it.
        score = makeScore(1, 2);
        show(score);
        context.noteInput().inputDuration = 60480;
    }

    // The drawing x of a chord of the first measure, through the layout.
    double chordX(int voice, int index)
    {
        MnCache cache;
        // The pass is built only for its headerWidth; the column layout below gets the same 2.0
        // argument so both measure alike.
        ReScorePass pass(nullptr, score, 0, 2, score->position(), 2.0, 0);
        BcArray<int> onsets;
        BcArray<double> xs;
        score->layoutMeasureColumn(0, onsets, xs, 2.0);
        MnChord* chord = score->staff(0)->measure(0)->voiceChords(voice)[index];
        // If no onset equals the chord's time, the last column entry stands as the x.
        double x = xs[xs.count() - 1];
        // The loop has no break, so the last matching onset wins. For voice 0 chord 1 at time
        // 60480, x becomes the xs entry whose onset is 60480.
        for (int i = 0; i < onsets.count(); ++i)
            if (onsets[i] == chord->time())
                x = xs[i];
        // The layout x is in staff units after the header, so the header width is added before
        // scaling and offsetting by the score's position.
        return score->position().x + (pass.headerWidth + x) * score->scale();
    }
    double headerX()
    {
        MnCache cache;
        ReScorePass pass(nullptr, score, 0, 2, score->position(), 2.0, 0);
        // The drawing x where the first measure's column begins; anything left of it lies in the
        // header.
        return score->position().x + pass.headerWidth * score->scale();
    }
    // The drawing y of a staff step of the first staff (0 its top line).
    double stepY(double step) { return score->position().y + step * score->scale(); }

    // The target under a drawing point: the camera centred on it, fine
    // enough for a fiftieth of a staff step per pixel.
    EdNotePath aim(UiNewNoteCmd& tool, double x, double y)
    {
        // The zoom of 16 times the scale makes one staff step span many pixels, so a fiftieth of a
        // step still moves the hit. drawFrame refreshes what hitTest reads.
        core.view.setCamera(x, y, 16 * score->scale());
        core.view.drawFrame(-1, -1);
        EdNotePath target;
        // The aimed point sits at the camera's centre, which the tests take as pixel 400,300.
        tool.hitTest(target, UiCommand::Point{400, 300});
        return target;
    }

    MnScore* score = nullptr;
};

TEST_F(NewNoteToolTest, PitchFromHeightByClef)
{
    // The staff change at four quarters is the start of measure 1, so measure 0 keeps its clef and
    // measure 1 reads with clef 1, which the cases show as bass.
    ASSERT_TRUE(score->staff(0)->insertStaffChange(60480 * 4));
    score->staff(0)->change(0)->setClef(1);
    UiNewNoteCmd tool(core);
    struct Case
    {
        const char* name;
        int measure;
        double step;
        int noteStep, octave;  // -1: no target
    };
    // Steps count down one letter each from the top line. For treble, step 0 is F5, step -8 is E4
    // and step -9 is D4. Targets exist from step -14 to 6, so 6.6 lies above and gives none.
    const Case cases[] = {
        {"treble top line F5", 0, 0, 3, 5},
        {"treble bottom line E4", 0, -8, 2, 4},
        {"one step below D4", 0, -9, 1, 4},
        {"lowest F3", 0, -14, 3, 3},
        {"highest E6", 0, 6, 2, 6},
        {"above the box", 0, 6.6, -1, -1},
        {"bass top line A3", 1, 0, 5, 3},
        {"bass lowest A1", 1, -14, 5, 1},
        {"bass highest G4", 1, 6, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = chordX(0, 0);
        // chordX only covers the first measure, so a measure-1 case aims at the drawn head of its
        // first note, found by rendering the view.
        if (c.measure == 1) {
            MarkFinder finder(score->staff(0)->measure(1)->voiceChords(0)[0]->note(0));
            MnCache cache;
            finder.render(&document, core.view.scrollX, core.view.scrollY, core.view.zoom, 800, 600, -1, -1);
            ASSERT_TRUE(finder.found);
            x = finder.centre.x;
        }
        const EdNotePath target = aim(tool, x, stepY(c.step));
        // A negative noteStep marks a case where no target is expected.
        if (c.noteStep < 0) {
            EXPECT_TRUE(target.isUnset());
            continue;
        }
        EXPECT_EQ(0, target.scoreIndex);
        EXPECT_EQ(c.measure, target.measureIndex);
        EXPECT_EQ(c.noteStep, target.noteStep);
        EXPECT_EQ(c.octave, target.noteOctave);
    }
}

TEST_F(NewNoteToolTest, ZonesMidpointsVoicesAndTheHeader)
{
    UiNewNoteCmd tool(core);
    // Step -4 is the middle of the staff, so only the x decides the chord in these cases.
    const double y = stepY(-4);
    struct Case
    {
        const char* name;
        double x;
        int voice, chord;  // -1: no target
    };
    // Where both voices have a chord at the same x, voice 0 wins. The exact midpoint goes to the
    // earlier chord, and 0.05 of a staff unit past it goes to the next.
    const Case cases[] = {
        {"on the first chord: voice 0 wins a tie", chordX(0, 0), 0, 0},
        {"the midpoint goes to the earlier chord", (chordX(0, 0) + chordX(0, 1)) / 2, 0, 0},
        {"just past the midpoint", (chordX(0, 0) + chordX(0, 1)) / 2 + 0.05 * score->scale(), 0, 1},
        {"on the third quarter: voice 0 at the same x", chordX(0, 2), 0, 2},
        {"the header designates nothing", headerX() - 0.5 * score->scale(), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EdNotePath target = aim(tool, c.x, y);
        EXPECT_EQ(c.voice, target.voice);
        EXPECT_EQ(c.chord, target.chordIndex);
    }
    // Voice 1 only when strictly nearer: a voice-1 chord alone at the
    // second quarter wins there.
    MnMeasure* first = score->staff(0)->measure(0);
    // Voice 0's second quarter is removed and its first chord made a half (120960), so at the
    // second quarter only voice 1's chord lies under the pointer.
    fillVoice(first, 1, 1, 60480);
    delete first->voiceChords(0)[1];
    first->editableVoiceChords(0).removeAt(1);
    first->voiceChords(0)[0]->setDuration(120960);
    const EdNotePath target = aim(tool, chordX(1, 1), y);
    EXPECT_EQ(1, target.voice);
    EXPECT_EQ(1, target.chordIndex);
}

TEST_F(NewNoteToolTest, AClickWritesTheChosenValueInTheInputVoiceAsOneUndoStep)
{
    // A dotted quarter is 60480 plus half of it, 90720, which the written chord must last.
    context.noteInput().inputDotted = true;
    context.noteInput().inputVoice = 1;
    const int snapshots = document.snapshotCount();
    UiNewNoteCmd* tool = new UiNewNoteCmd(core);
    ASSERT_TRUE(core.startTool(tool));
    core.view.setCamera(chordX(0, 0), stepY(-6), 16 * score->scale());
    core.view.drawFrame(-1, -1);
    // The move sets the target and hands it to the renderer as the preview. The target is voice
    // 0's chord, yet the note goes into the input voice, 1.
    EXPECT_TRUE(core.mouseMove(0, 400, 300));
    EXPECT_EQ(tool->target(), core.renderer.previewNotePath);
    EXPECT_EQ(0, tool->target().voice);
    // The click ends the tool and clears the preview.
    EXPECT_TRUE(core.leftButtonDown(leftButton, 400, 300));
    EXPECT_FALSE(core.hasPendingTool());
    EXPECT_TRUE(core.renderer.previewNotePath.isUnset());
    MnChord* written = score->staff(0)->measure(0)->voiceChords(1)[0];
    EXPECT_EQ(0, written->time());
    EXPECT_EQ(90720, written->duration());
    // G4, the second line, joins the half note's C4.
    MnNote* g4 = nullptr;
    for (int i = 0; i < written->noteCount(); ++i)
        if (written->note(i)->step() == 4 && written->note(i)->octave() == 4)
            g4 = written->note(i);
    ASSERT_NE(nullptr, g4);
    // The window hears exactly one tap, with the new note's key number.
    EXPECT_EQ(std::vector<int>{g4->keyNumber()}, window.taps);
    EXPECT_EQ(1, core.cursor().voice());
    EXPECT_EQ(90720, core.cursor().time()) << "entry goes on after the note written";
    // The whole write is one snapshot, and the chosen value and dot stay for the next note.
    EXPECT_EQ(snapshots + 1, document.snapshotCount());
    EXPECT_EQ(60480, context.noteInput().inputDuration);
    EXPECT_TRUE(context.noteInput().inputDotted);
    // The next move starts the tool again.
    core.mouseMove(0, 400, 300);
    EXPECT_TRUE(core.hasPendingTool());
}

TEST_F(NewNoteToolTest, AClickOnNothingEndsNoteInputAndARestOverAGraceChordWritesNothing)
{
    context.noteInput().inputVoice = 1;
    context.noteInput().inputDotted = true;
    // The camera is moved far from the score, so nothing lies under the pointer; a move still
    // starts a pending tool.
    core.view.setCamera(-5000, -5000, 100);
    core.view.drawFrame(-1, -1);
    core.mouseMove(0, 400, 300);
    ASSERT_TRUE(core.hasPendingTool());
    // A click on nothing clears the value and the dot but keeps the input voice.
    core.leftButtonDown(leftButton, 400, 300);
    EXPECT_EQ(0, context.noteInput().inputDuration);
    EXPECT_FALSE(context.noteInput().inputDotted);
    EXPECT_EQ(1, context.noteInput().inputVoice);

    addGraceChords(score->staff(0)->measure(0), 0, 1, 1);
    context.noteInput().inputDuration = 60480;
    context.noteInput().inputRest = true;
    const int snapshots = document.snapshotCount();
    UiNewNoteCmd* tool = new UiNewNoteCmd(core);
    ASSERT_TRUE(core.startTool(tool));
    // The drawn head of voice 0's chord 1 is found so the pointer can be put on it.
    MarkFinder finder(score->staff(0)->measure(0)->voiceChords(0)[1]->note(0));
    {
        MnCache cache;
        finder.render(&document, core.view.scrollX, core.view.scrollY, core.view.zoom, 800, 600, -1, -1);
    }
    ASSERT_TRUE(finder.found);
    core.view.setCamera(finder.centre.x, stepY(-4), 16 * score->scale());
    core.view.drawFrame(-1, -1);
    core.mouseMove(0, 400, 300);
    // The target keeps chord index 1 but has no score index. The rest click then adds no snapshot
    // and leaves the input as it was.
    EXPECT_EQ(-1, tool->target().scoreIndex);
    EXPECT_EQ(1, tool->target().chordIndex);
    core.leftButtonDown(leftButton, 400, 300);
    EXPECT_EQ(snapshots, document.snapshotCount());
    EXPECT_EQ(60480, context.noteInput().inputDuration);
    EXPECT_TRUE(context.noteInput().inputRest);
}

// A click in rest mode over a sung note, or of a value longer than the note
// it lands on, silences sung notes: their words leave both verses, the
// later words stay on their notes, and Undo gives back the saved bytes.
TEST_F(NewNoteToolTest, AClickOverSungNotesTakesTheWordsOfTheNotesItSilences)
{
    using Sung = std::vector<std::pair<std::string, int>>;
    // Each syllable with the quarter (from the staff's start) that sings it.
    const auto sungOn = [](const MnLyric* lyric) {
        // Each syllable is reduced to its first character, paired with staffTime divided by 60480.
        // A word starting at staff time 120960 is sung on quarter 2.
        Sung sung;
        MnLyricIterator walk(lyric);
        for (walk.begin(); !walk.atEnd(); walk.next())
            sung.emplace_back(std::string(1, char(lyric->syllable(walk.syllable)[0])),
                              walk.start->staffTime() / 60480);
        return sung;
    };
    MnStaff* staff = score->staff(0);
    // Two verses of eight one-letter words, one per quarter across the two measures.
    ASSERT_TRUE(staff->addLyric(0, 0)->setText(BcString("a b c d e f g h")));
    ASSERT_TRUE(staff->addLyric(0, 0)->setText(BcString("a b c d e f g h")));
    // Undo is cleared and one snapshot pushed, so the single stepUndo in each case returns to
    // exactly the bytes saved next.
    document.clearUndo();
    ASSERT_TRUE(document.pushUndoSnapshot());
    BcArray<unsigned char> before;
    ASSERT_TRUE(document.saveScoreBytes(before));

    const struct
    {
        const char* name;
        bool rest;
        int duration;
        Sung sung;
    } cases[] = {
        {"a rest over the second note", true, 60480, {{"a", 0}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}, {"h", 7}}},
        {"a half over the second and third notes", false, 120960,
         {{"a", 0}, {"b", 1}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}, {"h", 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context.noteInput().inputVoice = 0;
        context.noteInput().inputRest = c.rest;
        context.noteInput().inputDuration = c.duration;
        UiNewNoteCmd* tool = new UiNewNoteCmd(core);
        ASSERT_TRUE(core.startTool(tool));
        core.view.setCamera(chordX(0, 1), stepY(-6), 16 * score->scale());
        core.view.drawFrame(-1, -1);
        core.mouseMove(0, 400, 300);
        ASSERT_EQ(0, tool->target().voice);
        ASSERT_EQ(1, tool->target().chordIndex);
        core.leftButtonDown(leftButton, 400, 300);
        // The staff and chord are read again after the click rather than kept from before it.
        staff = score->staff(0);
        const MnChord* written = staff->measure(0)->voiceChords(0)[1];
        ASSERT_EQ(c.rest, written->isRest());
        ASSERT_EQ(c.duration, written->duration());
        ASSERT_EQ(2, staff->lyricArray().count());
        EXPECT_EQ(c.sung, sungOn(staff->lyricArray()[0]));
        EXPECT_EQ(c.sung, sungOn(staff->lyricArray()[1]));

        // Undo must give back the baseline byte for byte: the same count and the same content.
        ASSERT_TRUE(document.stepUndo());
        BcArray<unsigned char> after;
        ASSERT_TRUE(document.saveScoreBytes(after));
        ASSERT_EQ(before.count(), after.count());
        EXPECT_TRUE(std::equal(before.data(), before.data() + before.count(), after.data()));
        // The score is looked up again after Undo, as the document's work at index 1, before the
        // next case aims at it.
        score = static_cast<MnScore*>(document.works()[1]);
    }
}

// The application's observer runs at each commit, as in the editor: it
// sends a cursor that no selection covers to its staff's end. A note
// written with the mouse leaves the cursor after it, so the keys go on
// from there (and never say that the staff ends); the mouse again then
// writes where it points, and the keys go on after that note.
TEST_F(NewNoteToolTest, KeysGoOnAfterTheNoteTheMouseWrote)
{
    // Forwards each selection change to UiNoteInput, as the application does, so the cursor rule
    // for uncovered selections is in force.
    struct AppObserver : EdSelectionObserver
    {
        explicit AppObserver(EdContext& context) : context(context) {}
        void selectionChanged() override { UiNoteInput::selectionChanged(context); }
        EdContext& context;
    } observer(context);
    core.selection().addObserver(&observer);
    // Starts a fresh tool, aims at x on step -6 and clicks; the tool must be ended by the click.
    auto click = [&](double x) {
        UiNewNoteCmd* tool = new UiNewNoteCmd(core);
        ASSERT_TRUE(core.startTool(tool));
        core.view.setCamera(x, stepY(-6), 16 * score->scale());
        core.view.drawFrame(-1, -1);
        core.mouseMove(0, 400, 300);
        core.leftButtonDown(leftButton, 400, 300);
        ASSERT_FALSE(core.hasPendingTool());
    };
    const double second = chordX(0, 1);
    const int keyD4 = 41;
    const int keyE4 = 43;

    click(chordX(0, 0));
    EXPECT_EQ(60480, core.cursor().time());
    EXPECT_EQ(0, core.cursor().voice());
    // The key after a mouse-written note goes to the next quarter, chord 1, and raises no notice.
    EXPECT_EQ(60480, EdNoteInputCommands::enterNote(keyD4, false));
    EXPECT_TRUE(context.noticeIds.empty());
    MnMeasure* measure = score->staff(0)->measure(0);
    ASSERT_EQ(1, measure->voiceChords(0)[1]->noteCount());
    EXPECT_EQ(keyD4, measure->voiceChords(0)[1]->note(0)->keyNumber());

    // With nothing selected, the observer's rule would send the cursor to the staff's end. The
    // click that follows must still place it after its own note.
    core.selection().clear();
    click(second);
    EdNoteInputCommands::enterNote(keyE4, false);
    EXPECT_TRUE(context.noticeIds.empty());
    measure = score->staff(0)->measure(0);
    EXPECT_EQ(keyE4, measure->voiceChords(0)[2]->note(0)->keyNumber());
    // E4 lands in chord 2 and the cursor moves on to the fourth quarter, 3 times 60480.
    EXPECT_EQ(3 * 60480, core.cursor().time());
}

}  // namespace
