/*
 * Tests the command table's enabled states and the structure commands: new sheet music, unfolding
 * repeats, credits, new staves and new measures. Some commands change the document at once. Others
 * leave a pending tool and a placed element in `context.view`, which are then confirmed or
 * discarded. Discarding reloads the document, so the tests look scores up again from
 * `document.works()` after it. Most tests restart the history after setup and compare `steps()`
 * and saved bytes, which shows exactly what a command recorded.
 */
#include "EdCommandFixture.h"

#include "commands/EdCommandRows.h"
#include "commands/EdCommandTable.h"
#include "commands/EdStructureCommands.h"
#include "editing/EdUndoRedo.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnPart.h"
#include "model/MnCredit.h"
#include "model/MnGrandStaff.h"
#include "model/MnPartGroup.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"

#include <string>
#include <vector>

namespace {

using EdStructureCommandsTest = EdCommandFixture;

}

TEST_F(EdStructureCommandsTest, statesFollowDocumentScoreAndSelection)
{
    // Clearing before `install` leaves the table with only the rows `install` adds, whatever
    // earlier tests registered.
    EdCommandTable::clear();
    EdCommandRows::install();
    const std::vector<unsigned> documentIds = {32819, 32817};
    const std::vector<unsigned> scoreIds = {33086, 32840, 32818, 33095, 32839, 32893, 32854, 32932, 33092};
    // Each id gives one character, in the order of the list. The checked state is tested before
    // the enabled state.
    auto states = [](const EdCommandInputs& inputs, const std::vector<unsigned>& ids) {
        std::string out;
        for (unsigned id : ids) {
            const EdCommandState state = EdCommandTable::state(id, inputs);
            out += state.checked ? '?' : state.enabled ? 'E' : '-';
        }
        return out;
    };
    struct Case
    {
        const char* name;
        EdCommandInputs inputs;
        const char* documents;
        const char* scores;
        const char* moves; // staff up, down, measure left, right, note left, right
    };
    // `none` keeps every default, so no document is open.
    EdCommandInputs none;
    EdCommandInputs empty;
    empty.document = true;
    // Each input set copies the one before it and changes only its selection counts. This isolates
    // what each kind of selection enables.
    EdCommandInputs staves = empty;
    staves.score = true;
    staves.selectedStaves = 1;
    staves.selectionCount = 1;
    EdCommandInputs measures = staves;
    measures.selectedStaves = 0;
    measures.selectedMeasures = 2;
    EdCommandInputs notes = staves;
    notes.selectedStaves = 0;
    notes.selectedNotes = 1;
    EdCommandInputs chords = staves;
    chords.selectedStaves = 0;
    chords.selectedChords = 1;
    // Document commands need only a document, and the listed score commands need a score with a
    // selection. The move commands follow the selection's kind: a staff enables the staff moves,
    // measures the measure moves, and a note or a chord the note moves.
    const Case cases[] = {
        {"nothing open", none, "--", "---------", "------"},
        {"a document without a score", empty, "EE", "---------", "------"},
        {"a staff", staves, "EE", "EEEEEEEEE", "EE----"},
        {"measures", measures, "EE", "EEEEEEEEE", "--EE--"},
        {"a note", notes, "EE", "EEEEEEEEE", "----EE"},
        {"a chord", chords, "EE", "EEEEEEEEE", "----EE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(states(c.inputs, documentIds), c.documents);
        EXPECT_EQ(states(c.inputs, scoreIds), c.scores);
        EXPECT_EQ(states(c.inputs, {32846, 32845, 32887, 32886, 32890, 32891}), c.moves);
    }
}

TEST_F(EdStructureCommandsTest, newSheetMusicWrapsOneSelectedFreeScoreWhereItStands)
{
    MnScore* score = addScore(makeScore(2, 2));
    // The free score is moved off the origin first, so the check below shows the sheet wraps it
    // where it stands.
    ASSERT_TRUE(score->moveTo(GePoint2d(-130.0, 75.0)));
    restartHistory();
    select({score});
    EdStructureCommands::cmdNewSheetMusic();
    ASSERT_EQ(document.works().count(), 2);
    ASSERT_TRUE(document.works()[1]->isKindOf(MnSheetMusic::staticClass()));
    MnSheetMusic* sheet = static_cast<MnSheetMusic*>(document.works()[1]);
    EXPECT_EQ(sheet->score(), score);
    EXPECT_EQ(score->sheetMusic(), sheet);
    EXPECT_TRUE(sheet->ownsScore());
    // The sheet's position, its first page's margin corner and the score's
    // place in it add up to where the free score stood.
    EXPECT_NEAR(sheet->position().x + sheet->leftMargin(0) + score->position().x, -130.0, 1e-9);
    EXPECT_NEAR(sheet->position().y - sheet->topMargin() + score->position().y, 75.0, 1e-9);
    // The score is wrapped in place, so no placing tool is left pending and the cursor goes to its
    // first staff.
    EXPECT_EQ(context.view.cursor().staff(), score->staff(0));
    EXPECT_EQ(context.view.pendingTool, nullptr);
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdStructureCommandsTest, aScoreWrappedOverAnotherSheetGoesClearOfEveryWork)
{
    // A sheet at the origin, a second free score standing on its page, and
    // a third free score far below, well clear of both.
    MnSheetMusic* first = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(first));
    MnScore* below = addScore(makeScore(1, 2));
    ASSERT_TRUE(below->moveTo(GePoint2d(0.0, -2000.0)));
    MnScore* score = addScore(makeScore(1, 2));
    ASSERT_TRUE(score->moveTo(GePoint2d(40.0, -60.0)));
    restartHistory();
    select({score});
    EdStructureCommands::cmdNewSheetMusic();
    ASSERT_EQ(document.works().count(), 4);
    MnSheetMusic* wrapped = score->sheetMusic();
    ASSERT_NE(wrapped, nullptr);
    // Neither the new sheet nor the first one may overlap another work.
    EXPECT_FALSE(document.overlapsOtherWork(wrapped));
    EXPECT_FALSE(document.overlapsOtherWork(first));

    // Right of everything else, top level with where it would have stood.
    GePoint2d topLeft, bottomRight;
    // The extents of the other works give the right edge the new sheet must pass.
    ASSERT_TRUE(document.worksExtents(topLeft, bottomRight, wrapped));
    EXPECT_GT(wrapped->position().x, bottomRight.x);
    // The y sum mirrors the one in the previous test. The score keeps its height and only moves
    // sideways.
    EXPECT_NEAR(wrapped->position().y - wrapped->topMargin() + score->position().y, -60.0, 1e-9);
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdStructureCommandsTest, newSheetMusicOtherwiseGoesToThePlacingTool)
{
    addScore(makeScore(1, 2));
    const auto before = bytes();
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "placed" : "cancelled");
        // Cancelling reloads the document: the score is looked up afresh.
        MnScore* score = static_cast<MnScore*>(document.works()[1]);
        // A score together with its own staff is not one lone free score. The command therefore
        // places a new sheet whose score is not the selected one.
        select({score, score->staff(0)});
        EdStructureCommands::cmdNewSheetMusic();
        ASSERT_NE(context.view.pendingTool, nullptr);
        ASSERT_NE(context.view.placedElement, nullptr);
        ASSERT_TRUE(context.view.placedElement->isKindOf(MnSheetMusic::staticClass()));
        MnSheetMusic* sheet = static_cast<MnSheetMusic*>(context.view.placedElement);
        EXPECT_NE(sheet->score(), score);
        EXPECT_EQ(context.view.cursor().staff(), sheet->score()->staff(0));
        if (confirm) {
            ASSERT_TRUE(context.view.confirmPendingTool());
            // Confirming adds the new sheet beside the old score and records one step.
            EXPECT_EQ(document.works().count(), 3);
            EXPECT_EQ(steps(), 1);
        } else {
            ASSERT_TRUE(context.view.discardPendingTool());
            EXPECT_EQ(steps(), 0);
            // Discarding records nothing and leaves the saved bytes as they were.
            EXPECT_TRUE(sameBytes(before, bytes()));
        }
    }
}

TEST_F(EdStructureCommandsTest, undoWhilePlacingTakesAwayThePlacedElementAlone)
{
    MnScore* score = addScore(makeScore(1, 2));
    restartHistory();
    // An edit the user made before: a note taken out of a chord.
    {
        EdCommand edit;
        ASSERT_TRUE(score->staff(0)->measure(0)->voiceChords(0)[0]->clearNotes());
        // A scoped `EdCommand` marked modified leaves one undo step, as the assert below checks.
        edit.markModified();
    }
    ASSERT_EQ(steps(), 1);
    const auto edited = bytes();

    select({});
    // An empty selection also goes to the placing tool.
    EdStructureCommands::cmdNewSheetMusic();
    ASSERT_NE(context.view.pendingTool, nullptr);
    // Undo while placing drops only the pending tool. The undo index stays at the earlier edit,
    // and the bytes match the ones saved after it.
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(context.view.pendingTool, nullptr);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(document.undoIndex(), 1);
    EXPECT_TRUE(sameBytes(edited, bytes()));

    // With nothing being placed, Undo steps back as ever.
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(document.undoIndex(), 0);
    // After the second undo the score is looked up again, and its chord has its note back.
    EXPECT_EQ(static_cast<MnScore*>(document.works()[1])->staff(0)->measure(0)->voiceChords(0)[0]->noteCount(), 1);
}

TEST_F(EdStructureCommandsTest, unfoldRepeatsPlacesAnUnfoldedCopy)
{
    MnScore* score = addScore(makeScore(1, 2));
    ASSERT_TRUE(score->staff(0)->measure(1)->setBarline(MnBarlineEndRepeat));
    restartHistory();

    select({score->staff(0)});
    // A staff alone gives a hint and no tool.
    EdStructureCommands::cmdUnfoldRepeats();
    EXPECT_EQ(context.hints, std::vector<unsigned>{33086});
    EXPECT_EQ(context.view.pendingTool, nullptr);

    // With the score selected as well, the unfolded copy becomes the document's third work before
    // placing is confirmed. The end repeat on the second measure gives it four measures.
    select({score->staff(0), score});
    EdStructureCommands::cmdUnfoldRepeats();
    ASSERT_NE(context.view.pendingTool, nullptr);
    ASSERT_EQ(document.works().count(), 3);
    ASSERT_TRUE(document.works()[2]->isKindOf(MnScore::staticClass()));
    const MnScore* unfolded = static_cast<const MnScore*>(document.works()[2]);
    EXPECT_EQ(context.view.placedElement, unfolded->staff(0));
    EXPECT_EQ(unfolded->staff(0)->measureCount(), 4);
    ASSERT_TRUE(context.view.confirmPendingTool());
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdStructureCommandsTest, aCreditIsPlacedFromTheFirstPagesMarginCorner)
{
    MnSheetMusic* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    // The sheet is moved off the origin, so the mapping below depends on the sheet's real
    // position.
    ASSERT_TRUE(sheet->moveTo(GePoint2d(40.0, -25.0)));
    MnScore* score = addScore(makeScore(1, 1));
    const int credits = sheet->creditCount();

    // The score in the selection does not stop the credit, which goes to the one selected sheet.
    select({score, sheet});
    EdStructureCommands::cmdCredit();
    ASSERT_EQ(sheet->creditCount(), credits + 1);
    MnCredit* credit = sheet->credit(credits);
    EXPECT_EQ(context.view.placedElement, credit);
    EXPECT_TRUE(credit->text() == BcString("New text"));
    EXPECT_EQ(credit->creditAlignment(), -1);
    GePoint2d origin;
    ASSERT_TRUE(sheet->pageOrigin(0, origin, false));
    // The first page's top-left margin corner becomes the origin.
    const GePoint2d corner(origin.x + sheet->leftMargin(0), origin.y - sheet->topMargin());
    // `placedWith` maps the first page's top-left margin corner to (0, 0).
    const GePoint2d mapped = context.view.placedWith.transform(corner);
    EXPECT_NEAR(mapped.x, 0.0, 1e-9);
    EXPECT_NEAR(mapped.y, 0.0, 1e-9);
    ASSERT_TRUE(context.view.confirmPendingTool());
    EXPECT_EQ(steps(), 1);

    MnSheetMusic* second = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(second));
    // Two selected sheets give a hint, and no credit is added.
    select({sheet, second});
    EdStructureCommands::cmdCredit();
    EXPECT_EQ(context.hints, std::vector<unsigned>{32840});
    EXPECT_EQ(sheet->creditCount(), credits + 1);
}

// A book showing a later spread has no first page on screen to place on:
// the credit is kept and recorded where it was made.
TEST_F(EdStructureCommandsTest, aCreditOnABookShowingALaterSpreadIsRecorded)
{
    MnSheetMusic* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    // The inserted measures make the book have at least three pages, so page 2 can be the current
    // one.
    for (int m = 0; m < 160; ++m)
        ASSERT_TRUE(sheet->score()->insertMeasure(-1));
    sheet->setPresentation(MnSheetMusic::Book);
    ASSERT_GE(sheet->pageCount(), 3);
    sheet->setCurrentPage(2);
    GePoint2d origin;
    // Page 0 has no origin while a later spread is shown.
    ASSERT_FALSE(sheet->pageOrigin(0, origin, false));
    restartHistory();
    const int credits = sheet->creditCount();

    select({sheet});
    EdStructureCommands::cmdCredit();
    ASSERT_EQ(sheet->creditCount(), credits + 1);
    // With no tool to place, the credit is recorded at once as one step, and undo takes it away.
    EXPECT_EQ(context.view.pendingTool, nullptr);
    EXPECT_EQ(steps(), 1);
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(static_cast<MnSheetMusic*>(document.works()[1])->creditCount(), credits);
}

TEST_F(EdStructureCommandsTest, newStaffMakesAStaffChangeAStaffOrAFreeScore)
{
    const int q = 60480;
    MnScore* score = addScore(makeScore(2, 2));
    MnStaff* staff = score->staff(0);
    MnMeasure* second = staff->measure(1);

    // Inside the staff: a staff change at the chord.
    select({second->voiceChords(0)[2]->note(0)});
    EdStructureCommands::cmdNewStaff();
    ASSERT_EQ(staff->changeCount(), 1);
    // The staff change starts at the selected note's chord, 6 * q into the staff.
    EXPECT_EQ(staff->change(0)->startTime(), 6 * q);
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), staff->change(0));
    EXPECT_EQ(steps(), 1);

    // Where a change stands: nothing.
    select({second->voiceChords(0)[2]});
    const auto before = bytes();
    EdStructureCommands::cmdNewStaff();
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(sameBytes(before, bytes()));
    EXPECT_EQ(context.view.pendingTool, nullptr);

    // A whole-measure rest of the second voice stands for its measure's start.
    MnChord* rest = new MnChord(second, 1, 0, 4 * q);
    BcArray<MnChord*>& voice = second->editableVoiceChords(1);
    for (int i = 0; i < voice.count(); ++i)
        delete voice[i];
    voice.removeAll();
    voice.add(rest);
    select({second});
    // The input voice is set to 1 so the measure stands for its voice-1 rest. It is reset to 0
    // right after, so later selections read voice 0.
    context.noteInput().inputVoice = 1;
    EdStructureCommands::cmdNewStaff();
    context.noteInput().inputVoice = 0;
    ASSERT_EQ(staff->changeCount(), 2);
    // The new change at 4 * q sorts before the one at 6 * q, so it is now change 0.
    EXPECT_EQ(staff->change(0)->startTime(), 4 * q);
    EXPECT_EQ(steps(), 2);

    // One staff (or a change standing for it): a staff and part below it.
    select({staff->change(1)});
    EdStructureCommands::cmdNewStaff();
    ASSERT_EQ(score->staffCount(), 3);
    EXPECT_EQ(score->staff(2)->measureCount(), 2);
    ASSERT_EQ(selection().count(), 1);
    // The new staff goes at index 1, below the selected staff, and is selected with the cursor on
    // it. It gets the score's two measures.
    EXPECT_EQ(selection().element(0), score->staff(1));
    EXPECT_EQ(context.view.cursor().staff(), score->staff(1));
    EXPECT_EQ(steps(), 3);

    // The first chord of a staff, or two staves: a free score to place.
    // Cancelling it reloads the document, so the score is looked up afresh.
    for (bool twoStaves : {false, true}) {
        SCOPED_TRACE(twoStaves ? "two staves" : "the first chord");
        score = static_cast<MnScore*>(document.works()[1]);
        if (twoStaves)
            select({score->staff(0), score->staff(2)});
        else
            select({score->staff(0)->measure(0)->voiceChords(0)[0]});
        EdStructureCommands::cmdNewStaff();
        ASSERT_NE(context.view.pendingTool, nullptr);
        ASSERT_NE(context.view.placedElement, nullptr);
        ASSERT_TRUE(context.view.placedElement->isKindOf(MnStaff::staticClass()));
        MnStaff* placed = static_cast<MnStaff*>(context.view.placedElement);
        EXPECT_NE(placed->score(), score);
        EXPECT_EQ(document.works().count(), 3);
        // The placed free score does not show a starting tempo.
        EXPECT_FALSE(placed->score()->showsStartingTempo());
        EXPECT_EQ(context.view.cursor().staff(), placed);
        ASSERT_TRUE(context.view.discardPendingTool());
        // Discarding removes the placed score again and leaves the step count unchanged.
        EXPECT_EQ(document.works().count(), 2);
        EXPECT_EQ(steps(), 3);
    }
}

// Folding is no edit: a staff inserted above a folded part leaves that part
// folded, and so do undo, redo and the file, whose paths all name it.
TEST_F(EdStructureCommandsTest, aFoldedPartStaysFoldedThroughUndoRedoAndTheFile)
{
    MnScore* score = addScore(makeScore(2, 2));
    ASSERT_TRUE(score->part(0)->setName(BcString("Flute")));
    ASSERT_TRUE(score->part(1)->setName(BcString("Oboe")));
    restartHistory();
    score = static_cast<MnScore*>(document.works()[1]);
    // The part is folded after the history restart, so the fold is no step.
    ASSERT_TRUE(document.addCollapsed(score->part(1)));
    // The lambda names each item `browserItems` gives with `true`. Any item that is not a part is
    // named "not a part", so stray items fail the comparison.
    auto folded = [&](const QuorvaneDocument& in) {
        std::vector<std::string> names;
        BcArray<MnElement*> items;
        in.browserItems(items, true);
        for (int i = 0; i < items.count(); ++i) {
            const MnPart* part = items[i]->isKindOf(MnPart::staticClass()) ? static_cast<MnPart*>(items[i]) : nullptr;
            names.push_back(part ? part->name().toNarrow(BcString::utf8CodePage) : "not a part");
        }
        return names;
    };
    const std::vector<std::string> oboe{"Oboe"};

    select({score->staff(0)});
    // The new staff goes below staff 0, which is above the Oboe's staff, so the Oboe's index
    // shifts by one.
    EdStructureCommands::cmdNewStaff();
    ASSERT_EQ(static_cast<MnScore*>(document.works()[1])->staffCount(), 3);
    EXPECT_EQ(folded(document), oboe);
    ASSERT_TRUE(EdUndoRedo::undo());
    ASSERT_EQ(static_cast<MnScore*>(document.works()[1])->staffCount(), 2);
    EXPECT_EQ(folded(document), oboe);
    ASSERT_TRUE(EdUndoRedo::redo());
    ASSERT_EQ(static_cast<MnScore*>(document.works()[1])->staffCount(), 3);
    EXPECT_EQ(folded(document), oboe);
    ASSERT_TRUE(EdUndoRedo::undo());
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(folded(document), oboe);

    // The saved bytes are loaded into a second document, so the fold must survive the file as
    // well.
    const BcArray<unsigned char> saved = bytes();
    QuorvaneDocument reopened;
    ASSERT_TRUE(reopened.loadScoreBytes(saved.data(), saved.count(), true));
    EXPECT_EQ(folded(reopened), oboe);
}

TEST_F(EdStructureCommandsTest, newMeasureGoesBeforeTheSelectedMeasureInEveryStaff)
{
    MnScore* score = addScore(makeScore(2, 4));
    std::vector<MnMeasure*> old;
    for (int s = 0; s < 2; ++s)
        old.push_back(score->staff(s)->measure(2));
    // The first measure, staff change, staff or tablature selected decides.
    select({old[0], score->staff(1)->measure(0), score->staff(0)});
    EdStructureCommands::cmdNewMeasure();
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        MnStaff* staff = score->staff(s);
        ASSERT_EQ(staff->measureCount(), 5);
        // The new measure takes index 2 in each staff, and the old measure moves to index 3.
        EXPECT_EQ(staff->measure(3), old[s]);
        EXPECT_EQ(old[s]->index(), 4);
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ(selection().contains(staff->measure(m)), m == 2) << "measure " << m;
    }
    // The selected staff stays selected beside the new measures.
    EXPECT_TRUE(selection().contains(score->staff(0)));
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdStructureCommandsTest, newMeasureForAStaffGoesWhereAChangeFirstGoverns)
{
    MnScore* score = addScore(makeScore(1, 6));
    MnStaff* staff = score->staff(0);
    // A 3/4 change is put at the start of the fifth measure, index 4.
    ASSERT_TRUE(staff->insertStaffChange(staff->measureStartTime(4)));
    ASSERT_TRUE(staff->change(0)->setTime(MnTime3_4));
    restartHistory();
    const int count = staff->measureCount();
    MnMeasure* fifth = staff->measure(4);
    for (MnElement* picked : {static_cast<MnElement*>(staff), static_cast<MnElement*>(staff->change(0))}) {
        select({picked});
        EdStructureCommands::cmdNewMeasure();
    }
    // The staff asks for the new measure 5, the change for the measure after
    // what it governs: the end.
    ASSERT_EQ(staff->measureCount(), count + 2);
    EXPECT_EQ(staff->measure(5), fifth);
    // 241920 is 4 * q, the 4/4 length from before the change.
    EXPECT_EQ(staff->measure(4)->length(), 241920) << "the meter before it";
    EXPECT_EQ(staff->measure(count + 1)->length(), 3 * 60480);
    EXPECT_EQ(staff->measure(count)->length(), 3 * 60480);
    EXPECT_EQ(steps(), 2);
}

TEST_F(EdStructureCommandsTest, newMeasureWithoutASelectionAppendsToTheOnlyScore)
{
    MnScore* score = addScore(makeScore(1, 2));
    selection().clear();
    EdStructureCommands::cmdNewMeasure();
    // With one score and no selection, the command appends a measure and selects it.
    EXPECT_EQ(score->staff(0)->measureCount(), 3);
    EXPECT_TRUE(selection().contains(score->staff(0)->measure(2)));
    EXPECT_EQ(steps(), 1);

    // A second score makes the target unclear, so the command gives a hint and records no step.
    ASSERT_TRUE(document.addWork(makeScore(1, 1)));
    restartHistory();
    selection().clear();
    EdStructureCommands::cmdNewMeasure();
    EXPECT_EQ(context.hints, std::vector<unsigned>{32818});
    EXPECT_EQ(steps(), 0);
}

TEST_F(EdStructureCommandsTest, theMeasureBeingPlayedIsHandedOnAfterANewMeasure)
{
    MnScore* score = addScore(makeScore(2, 5));
    context.playing = true;
    context.playedDocument = &document;
    context.playerReports = EdNotePath(0, 1, 3, 0, 1);
    select({score->staff(0)->measure(2)});
    EdStructureCommands::cmdNewMeasure();
    EXPECT_EQ(score->staff(0)->measureCount(), 6);
    // The player went on from the chord at the position, now in measure 5.
    ASSERT_NE(context.playerUpdatedAt, nullptr);
    // The measure inserted before index 2 moves the played measure up by one, and the player was
    // updated in staff 1.
    EXPECT_EQ(context.playerUpdatedAt, score->staff(1)->measure(4)->voiceChords(0)[1]);
}

TEST_F(EdStructureCommandsTest, aRefusedMeasureChangesNothingAndSaysNothing)
{
    // Long measures fill the staff until no 4/4 measure fits any more.
    MnScore* score = addScore(makeScore(1, 18));
    MnStaff* staff = score->staff(0);
    for (int m = 0; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        ASSERT_TRUE(measure->setBeatTicks(241920));
        // The largest beat count `setBeats` accepts is searched for from 255 downward, which stops
        // at 1.
        int beats = 255;
        while (beats > 1 && !measure->setBeats(beats))
            --beats;
    }
    // The staff holds more than the maximum minus 241920 ticks, so one more measure of 241920
    // ticks cannot fit.
    ASSERT_GT(staff->totalTicks(), MnMaxStaffTicks - 241920);
    restartHistory();
    const auto before = bytes();
    select({staff->measure(1)});
    EdStructureCommands::cmdNewMeasure();
    EXPECT_EQ(staff->measureCount(), 18);
    // The refusal gives no hint.
    EXPECT_TRUE(context.hints.empty());
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(sameBytes(before, bytes()));
}

// Staff/New on the one staff of a piano gives its left hand: one
// instrument on two staves, as a two-staff part reads in (a brace with the
// name, the parts unnamed, the same sound), bass clef below. A staff of
// another instrument, or a piano that has both hands, gets a part of its
// own. Undo gives back the bytes before.
TEST_F(EdStructureCommandsTest, newStaffBelowAPianoIsItsLeftHand)
{
    MnScore* score = addScore(makeScore(2, 2));
    score->part(0)->setName(BcString("Piano"), false);
    score->part(0)->setAbbreviation(BcString("Pno."));
    ASSERT_TRUE(score->part(0)->setInstrument(MnInstrumentPiano));
    ASSERT_TRUE(score->part(1)->setInstrument(MnInstrumentViolin));
    restartHistory();
    const auto before = bytes();

    select({score->staff(0)});
    EdStructureCommands::cmdNewStaff();
    ASSERT_EQ(score->staffCount(), 3);
    EXPECT_EQ(steps(), 1);
    // Staves 0 and 1 share one brace that starts at staff 0.
    MnPartGroup* brace = mnGrandStaffOf(score, 1);
    ASSERT_NE(brace, nullptr);
    EXPECT_EQ(brace, mnGrandStaffOf(score, 0));
    EXPECT_EQ(brace->firstStaff(), 0);
    EXPECT_EQ(brace->name(), BcString("Piano"));
    EXPECT_EQ(brace->abbreviation(), BcString("Pno."));
    // The names move from the parts to the brace, and the new part takes the piano's instrument.
    EXPECT_TRUE(score->part(0)->name().isEmpty());
    EXPECT_TRUE(score->part(1)->name().isEmpty());
    EXPECT_EQ(score->part(1)->instrument(), MnInstrumentPiano);
    EXPECT_EQ(score->staff(1)->clef(), MnClefBass);
    EXPECT_EQ(score->staff(0)->clef(), MnClefTreble);
    EXPECT_EQ(selection().element(0), score->staff(1));

    // Both hands there: a new staff is an instrument of its own.
    MnStaff* leftHand = score->staff(1);
    MnStaff* violin = score->staff(2);
    // Below the left hand and below the violin, the new staff gets no brace and uses the treble
    // clef.
    for (MnStaff* staff : {leftHand, violin}) {
        SCOPED_TRACE(staff == leftHand ? "below the left hand" : "below the violin");
        const int staves = score->staffCount();
        const int index = staff->index();
        select({staff});
        EdStructureCommands::cmdNewStaff();
        ASSERT_EQ(score->staffCount(), staves + 1);
        EXPECT_EQ(mnGrandStaffOf(score, index + 1), nullptr);
        EXPECT_EQ(score->staff(index + 1)->clef(), MnClefTreble);
    }

    // Every step is undone, which returns the document to the bytes saved before the first new
    // staff.
    while (document.undoIndex() > 0)
        ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(before, bytes()));
}
