#include "EdTestScores.h"
#include "common/EdFakeContext.h"
#include "common/TestFiles.h"
#include "common/TestOutput.h"
#include "common/TestPrinters.h"

#include "editing/EdCommand.h"
#include "editing/EdUndoRedo.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcClass.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCodes.h"
#include "model/MnPart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A saved document holding one score of two staves and three measures,
// shown in the active fake view, with an observer on the view's selection.
class EdCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        context.activate(&document);
        context.view.selection().addObserver(&observer);
        {
            EdCommand edit;
            document.addWork(makeScore(2, 3, 2));
            edit.markModified();
        }
        std::string path = testOutputDir() + "/transactions.qrv";
        ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
        resetCounters();
    }

    void resetCounters()
    {
        observer.calls = 0;
        context.view.redraws = 0;
        context.allViewsUpdates = 0;
        context.browserRefreshes = 0;
        context.playerUpdates = 0;
    }

    MnScore* score() const { return static_cast<MnScore*>(document.works()[1]); }
    MnChord* chord(int staff, int measure, int index) const
    {
        return score()->staff(staff)->measure(measure)->voiceChords(0)[index];
    }
    EdSelection& selection() { return context.view.selection(); }

    // An edit that takes one note out of a chord.
    void removeANote()
    {
        EdCommand edit;
        MnChord* target = chord(0, 0, 0);
        ASSERT_TRUE(target->removeChild(target->note(0)));
        edit.markModified();
    }

    EdFakeContext context;
    QuorvaneDocument document;
    EdFakeObserver observer;
};

TEST_F(EdCommandTest, ATransactionThatDoesNothingLeavesNoTrace)
{
    selection().add(chord(0, 1, 1));
    resetCounters();
    {
        EdCommand edit;
    }
    EXPECT_EQ(document.snapshotCount(), 2);
    EXPECT_EQ(context.view.redraws, 0);
    EXPECT_EQ(context.allViewsUpdates, 0);
    EXPECT_EQ(observer.calls, 0);
    EXPECT_EQ(context.browserRefreshes, 0);
    EXPECT_FALSE(document.IsModified());
}

TEST_F(EdCommandTest, ASelectionChangeRedrawsAndTellsTheObserversOnly)
{
    {
        EdCommand edit;
        selection().add(chord(0, 1, 1));
    }
    EXPECT_EQ(context.view.redraws, 1);
    EXPECT_EQ(context.allViewsUpdates, 1);
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(document.snapshotCount(), 2);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(context.browserRefreshes, 0);

    // The same elements in another order count as a change.
    selection().add(chord(0, 1, 2));
    resetCounters();
    {
        EdCommand edit;
        MnElement* first = selection().element(0);
        selection().remove(first);
        selection().add(first);
    }
    EXPECT_EQ(observer.calls, 1);
}

TEST_F(EdCommandTest, UndoAndRedoRestoreWorksSelectionAndCursor)
{
    MnNote* low = chord(1, 2, 3)->note(0);
    MnNote* high = chord(0, 1, 0)->note(1);
    selection().add(high);
    selection().add(low);
    EdNotePath highPath(high, document.works());
    EdNotePath lowPath(low, document.works());
    context.view.cursor().setAtStaffStart(score()->staff(1), 0);
    context.view.cursor().setPosition(120960, 1, false);
    const Bytes before = worksBlock(document);

    {
        EdCommand edit;
        for (int i = selection().count() - 1; i >= 0; --i) {
            MnNote* note = static_cast<MnNote*>(selection().element(i));
            ASSERT_TRUE(note->chord()->removeChild(note));
        }
        context.view.cursor().setAtStaffStart(score()->staff(0), -1);
        edit.markModified();
    }
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.snapshotCount(), 3);
    const Bytes after = worksBlock(document);
    ASSERT_NE(after, before);
    resetCounters();

    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(worksBlock(document), before);
    ASSERT_EQ(selection().count(), 2);
    EXPECT_EQ(EdNotePath(selection().element(0), document.works()), highPath);
    EXPECT_EQ(EdNotePath(selection().element(1), document.works()), lowPath);
    EdCursor& cursor = context.view.cursor();
    EXPECT_EQ(cursor.staff(), score()->staff(1));
    EXPECT_EQ(cursor.voice(), 0);
    EXPECT_EQ(cursor.time(), 120960);
    EXPECT_EQ(cursor.graceIndex(), 0);
    EXPECT_EQ(cursor.anchorTime(), 120960);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.snapshotCount(), 3);
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(context.browserRefreshes, 1);
    EXPECT_EQ(context.view.redraws, 1);

    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(worksBlock(document), after);
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_EQ(cursor.staff(), score()->staff(0));
    EXPECT_EQ(cursor.voice(), -1);
    EXPECT_EQ(cursor.time(), 0);
    EXPECT_TRUE(document.IsModified());
    EXPECT_FALSE(EdUndoRedo::redo());
}

// An undo or redo reads back only the measures the step changed, yet the
// selection it leaves is exactly the one recorded with the step, in its
// order: elements of the measures it kept that were selected since do not
// stay, and the paths recorded before a step taken after an undo are that
// step's own.
TEST_F(EdCommandTest, AStepReadingBackSomeMeasuresLeavesOnlyTheRecordedSelection)
{
    auto paths = [this] {
        std::vector<EdNotePath> out;
        for (int i = 0; i < selection().count(); ++i)
            out.push_back(EdNotePath(selection().element(i), document.works()));
        return out;
    };
    MnChord* kept = chord(1, 2, 0);
    selection().add(kept->note(0));
    selection().add(chord(0, 0, 1));
    selection().add(score()->staff(1)->measure(1));
    const std::vector<EdNotePath> before = paths();
    {
        // Only the first measure of the first staff changes.
        EdCommand edit;
        MnChord* target = chord(0, 0, 0);
        ASSERT_TRUE(target->removeChild(target->note(0)));
        selection().clear();
        selection().add(chord(0, 0, 0));
        selection().add(kept);
        edit.markModified();
    }
    const std::vector<EdNotePath> after = paths();
    ASSERT_EQ(after.size(), 2u);

    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(paths(), before);
    selection().add(chord(1, 2, 1));
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(paths(), after);
    selection().add(chord(1, 0, 0));
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(paths(), before);

    // A new step after the undo records the selection it started from.
    selection().clear();
    selection().add(chord(1, 1, 0));
    const std::vector<EdNotePath> opening = paths();
    removeANote();
    selection().clear();
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(paths(), opening);
}

// Each snapshot's buffer starts with room for the one before: the works
// growing far past that room, shrinking far below it, and the same size
// again must all read back exactly, in both directions.
TEST_F(EdCommandTest, SnapshotsFarLargerOrSmallerThanTheLastUndoAndRedoExactly)
{
    struct Step {
        const char* what;
        int staves;   // a score of this size added; 0 removes the last work
        int measures;
    };
    const Step steps[] = {
        {"a score a hundred times the size", 10, 60},
        {"it removed again", 0, 0},
        {"a small score", 1, 1},
        {"the same size once more", 1, 1},
        {"a large one after the small", 8, 50},
    };
    std::vector<Bytes> blocks{worksBlock(document)};
    std::vector<std::unique_ptr<MnElement>> removed;
    for (const Step& step : steps) {
        EdCommand edit;
        if (step.staves > 0)
            ASSERT_TRUE(document.addWork(makeScore(step.staves, step.measures, 3))) << step.what;
        else {
            removed.emplace_back(document.works()[document.works().count() - 1]);
            ASSERT_TRUE(document.removeWork(removed.back().get())) << step.what;
        }
        edit.markModified();
        ASSERT_TRUE(edit.close()) << step.what;
        blocks.push_back(worksBlock(document));
        ASSERT_NE(blocks.back(), blocks[blocks.size() - 2]) << step.what;
    }
    for (size_t i = blocks.size() - 1; i > 0; --i) {
        ASSERT_TRUE(EdUndoRedo::undo()) << steps[i - 1].what;
        EXPECT_EQ(worksBlock(document), blocks[i - 1]) << steps[i - 1].what;
    }
    for (size_t i = 1; i < blocks.size(); ++i) {
        ASSERT_TRUE(EdUndoRedo::redo()) << steps[i - 1].what;
        EXPECT_EQ(worksBlock(document), blocks[i]) << steps[i - 1].what;
    }
    EXPECT_FALSE(EdUndoRedo::redo());
}

TEST_F(EdCommandTest, TheModifiedFlagFollowsTheSavedStep)
{
    removeANote();
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_FALSE(document.IsModified());

    // Save, undo, new edit: the saved step is gone for good.
    removeANote();
    std::string path = testOutputDir() + "/transactions.qrv";
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    EXPECT_EQ(document.savedIndex(), 2);
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_TRUE(document.IsModified());
    removeANote();
    EXPECT_EQ(document.savedIndex(), -1);
    while (EdUndoRedo::undo())
        EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.undoIndex(), 0);
    while (EdUndoRedo::redo())
        EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.undoIndex(), 2);
    EXPECT_TRUE(document.title().endsWith(BcString("*")));
}

// An edit that joins the newest step is one step with it: Undo goes back to
// before the step's first part, and a saved step that another part joins is
// no longer the saved state. Where the step is not the newest (redo steps
// after it), the edit is a step of its own.
TEST_F(EdCommandTest, AnEditJoiningTheNewestStepIsUndoneWithIt)
{
    auto removeJoined = [this] {
        EdCommand edit;
        edit.joinsCurrentStep = true;
        MnChord* target = chord(0, 0, 0);
        ASSERT_TRUE(target->removeChild(target->note(0)));
        edit.markModified();
    };
    const int before = document.undoIndex();
    ASSERT_EQ(chord(0, 0, 0)->noteCount(), 2);
    removeANote();
    std::string path = testOutputDir() + "/transactions.qrv";
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    removeJoined();
    EXPECT_EQ(document.undoIndex(), before + 1);
    EXPECT_EQ(document.snapshotCount(), before + 2);
    EXPECT_EQ(document.savedIndex(), -1);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(chord(0, 0, 0)->noteCount(), 0);

    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(chord(0, 0, 0)->noteCount(), 2);
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(chord(0, 0, 0)->noteCount(), 0);

    ASSERT_TRUE(EdUndoRedo::undo());
    removeANote();
    ASSERT_TRUE(EdUndoRedo::undo());
    removeJoined();
    EXPECT_EQ(document.undoIndex(), before + 1) << "a step of its own, in place of the redo steps";
    EXPECT_EQ(chord(0, 0, 0)->noteCount(), 1);
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(chord(0, 0, 0)->noteCount(), 2);
}

// A command that marks a change but leaves the works as they were records
// no step: undo would show nothing. The redo steps stay, and the document
// stays as saved.
TEST_F(EdCommandTest, AnEditThatChangesNothingRecordsNoStep)
{
    removeANote();
    ASSERT_TRUE(EdUndoRedo::undo());
    ASSERT_FALSE(document.IsModified());
    resetCounters();
    {
        EdCommand edit;
        MnChord* target = chord(0, 0, 0);
        target->addNote(target->note(0)->step(), target->note(0)->octave(), target->note(0)->accidental(), false);
        edit.markModified();
    }
    EXPECT_EQ(document.snapshotCount(), 3);
    EXPECT_EQ(document.undoIndex(), 1);
    EXPECT_TRUE(document.canRedo());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(context.browserRefreshes, 0);
}

// C4 and C sharp 4 in one chord keep their order through every load: the
// file saved, opened and saved again is the same, and an undo gives the
// chord back as it was.
TEST_F(EdCommandTest, NotesOfOneStaffPositionKeepTheirOrderThroughSaveOpenAndUndo)
{
    {
        EdCommand edit;
        MnChord* target = chord(0, 1, 0);
        ASSERT_TRUE(target->clearNotes());
        ASSERT_NE(target->addNote(0, 4, MnAccidentalSharp, false), nullptr);
        ASSERT_NE(target->addNote(0, 4, MnAccidentalNone, false), nullptr);
        edit.markModified();
    }
    const auto accidentals = [this] {
        const MnChord* target = chord(0, 1, 0);
        std::vector<int> found;
        for (int n = 0; n < target->noteCount(); ++n)
            found.push_back(target->note(n)->accidental());
        return found;
    };
    const std::vector<int> first = accidentals();
    // The plain C beside the C sharp is written natural, so it keeps its own
    // pitch instead of sounding the sharp of its neighbour.
    ASSERT_EQ(first, (std::vector<int>{MnAccidentalNatural, MnAccidentalSharp}));

    const std::string path = testOutputDir() + "/one position.qrv";
    const std::string again = testOutputDir() + "/one position again.qrv";
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    QuorvaneDocument opened;
    ASSERT_TRUE(opened.OnOpenDocument(BcString(path.c_str())));
    ASSERT_TRUE(opened.OnSaveDocument(BcString(again.c_str())));
    EXPECT_EQ(fileText(path), fileText(again));

    removeANote();
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(accidentals(), first);
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(accidentals(), first);
}

TEST_F(EdCommandTest, UndoWithOneSnapshotDoesNothing)
{
    QuorvaneDocument fresh;
    ASSERT_TRUE(fresh.OnNewDocument());
    context.activate(&fresh);
    resetCounters();
    EXPECT_FALSE(EdUndoRedo::undo());
    EXPECT_FALSE(EdUndoRedo::redo());
    EXPECT_EQ(fresh.snapshotCount(), 1);
    EXPECT_FALSE(fresh.IsModified());
    EXPECT_EQ(observer.calls, 0);
    EXPECT_EQ(context.browserRefreshes, 0);
}

// Stands in for the application, which derives the note value from the
// selection: none when nothing is selected.
class InputClearingObserver : public EdSelectionObserver
{
public:
    explicit InputClearingObserver(EdContext& context) : context(context) {}
    void selectionChanged() override
    {
        EdView* view = context.activeView();
        if (view)
            context.noteInput().inputDuration = view->selection().isEmpty() ? 0 : 60480;
    }
    EdContext& context;
};

TEST_F(EdCommandTest, UndoKeepsTheNoteValueChosenWithNothingSelected)
{
    InputClearingObserver application(context);
    selection().addObserver(&application);
    removeANote();
    context.noteInput().inputDuration = 30240;
    context.noteInput().inputDotted = true;
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(context.noteInput().inputDuration, 30240);
    EXPECT_TRUE(context.noteInput().inputDotted);

    // An undo that restores a selection lets the application decide.
    {
        EdCommand edit;
        selection().add(chord(0, 1, 0));
        chord(0, 2, 0)->removeChild(chord(0, 2, 0)->note(0));
        edit.markModified();
    }
    {
        EdCommand edit;
        selection().clear();
        chord(0, 2, 1)->removeChild(chord(0, 2, 1)->note(0));
        edit.markModified();
    }
    context.noteInput().inputDuration = 15120;
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(selection().count(), 1);
    EXPECT_EQ(context.noteInput().inputDuration, 60480);  // derived, not put back
}

TEST_F(EdCommandTest, OpeningATransactionDiscardsARunningTool)
{
    const Bytes before = worksBlock(document);
    selection().add(chord(0, 0, 1));
    EdCommand* tool = new EdCommand;
    MnChord* dragged = chord(0, 0, 1);
    dragged->removeChild(dragged->note(0));
    tool->markModified();
    context.view.pendingTool = tool;
    context.playing = true;
    context.playedDocument = &document;
    resetCounters();
    {
        EdCommand next;
        EXPECT_EQ(context.view.toolsDiscarded, 1);
        EXPECT_EQ(context.view.pendingTool, nullptr);
        EXPECT_EQ(worksBlock(document), before);
        // The reload replaced every element: the selection it records is the
        // one after the reload, which held only dead elements.
        EXPECT_EQ(next.selectionAtStart.count(), 0);
    }
    EXPECT_EQ(document.snapshotCount(), 2);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(context.playerUpdates, 0);
}

TEST_F(EdCommandTest, TheFoldedStateFollowsTheElementNotItsPath)
{
    MnPart* folded = score()->part(1);
    ASSERT_TRUE(document.addCollapsed(folded));
    {
        EdCommand edit;
        ASSERT_NE(score()->insertStaff(0), nullptr);
        edit.markModified();
    }
    ASSERT_EQ(score()->part(2), folded);
    EXPECT_TRUE(document.isCollapsed(folded));
    EXPECT_FALSE(document.isCollapsed(score()->part(1)));
    EXPECT_EQ(document.collapsedItems().count(), 1);
    EXPECT_EQ(context.browserRefreshes, 1);
}

TEST_F(EdCommandTest, ThePlayerTakesTheEditAtTheRightPlace)
{
    // Playing another document: the player is left alone.
    QuorvaneDocument other;
    context.playing = true;
    context.playedDocument = &other;
    removeANote();
    EXPECT_EQ(context.playerUpdates, 0);

    // Playing this one: the position the player reports after the edit.
    context.playedDocument = &document;
    context.playerReports = EdNotePath(0, 1, 2, 0, 3);
    removeANote();
    EXPECT_EQ(context.playerUpdates, 1);
    EXPECT_EQ(context.playerUpdatedAt, chord(1, 2, 3));

    // A delete adjusts the position it recorded and keeps it.
    context.playerReports = EdNotePath(0, 0, 2, 0, 1);
    {
        EdCommand edit;
        EXPECT_EQ(edit.playbackPosition, EdNotePath(0, 0, 2, 0, 1));
        ASSERT_TRUE(score()->removeMeasure(1));
        edit.playbackPosition.adjustForRemoval(EdNotePath(0, 0, 1));
        edit.playbackPosition.adjustForRemoval(EdNotePath(0, 1, 1));
        edit.keepPlaybackPosition = true;
        context.playerReports = EdNotePath(0, 1, 0, 0, 0);
        edit.markModified();
    }
    EXPECT_EQ(context.playerUpdates, 2);
    EXPECT_EQ(context.playerUpdatedAt, chord(0, 1, 1));
}

TEST_F(EdCommandTest, WithoutAViewTheEditIsStillCommitted)
{
    context.activeViewPresent = false;
    removeANote();
    EXPECT_EQ(document.snapshotCount(), 3);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(context.browserRefreshes, 1);
    EXPECT_EQ(context.allViewsUpdates, 1);
    EXPECT_EQ(context.view.redraws, 0);
    EXPECT_EQ(observer.calls, 0);
}

// A score whose record cannot be written, as when the memory for a snapshot
// runs out.
class UnwritableScore : public MnScore
{
public:
    bool write(BcFiler&) const override { return false; }
};

TEST_F(EdCommandTest, AnEditWhoseSnapshotCannotBeWrittenIsTakenBack)
{
    // A redo step that the failed edit must not drop.
    removeANote();
    ASSERT_TRUE(EdUndoRedo::undo());
    ASSERT_FALSE(document.IsModified());
    const Bytes before = worksBlock(document);
    const int snapshots = document.snapshotCount();
    const int index = document.undoIndex();
    context.playing = true;
    context.playedDocument = &document;
    resetCounters();

    bool recorded = true;
    {
        EdCommand edit;
        MnChord* target = chord(0, 0, 0);
        ASSERT_TRUE(target->removeChild(target->note(0)));
        document.addWork(new UnwritableScore());
        edit.markModified();
        recorded = edit.close();
        EXPECT_FALSE(edit.close());
    }

    EXPECT_FALSE(recorded);
    EXPECT_EQ(worksBlock(document), before);
    EXPECT_EQ(document.works().count(), 2);
    EXPECT_EQ(document.snapshotCount(), snapshots);
    EXPECT_EQ(document.undoIndex(), index);
    EXPECT_TRUE(document.canRedo());
    EXPECT_FALSE(document.IsModified());
    // The views show the model taken back; the player keeps what it plays.
    EXPECT_EQ(context.view.redraws, 1);
    EXPECT_EQ(context.playerUpdates, 0);

    // The next edit that can be written is recorded as usual.
    bool next = false;
    {
        EdCommand edit;
        MnChord* target = chord(0, 0, 0);
        ASSERT_TRUE(target->removeChild(target->note(0)));
        edit.markModified();
        next = edit.close();
    }
    EXPECT_TRUE(next);
    EXPECT_EQ(document.snapshotCount(), index + 2);
    EXPECT_TRUE(document.IsModified());
}

TEST(EdCommand, WithoutADocumentNothingHappens)
{
    // The headless context: no document, no view, no player.
    EdCommand* edit = static_cast<EdCommand*>(EdCommand::staticClass()->createObject());
    ASSERT_NE(edit, nullptr);
    edit->markModified();
    edit->cancel = true;
    delete edit;
    EXPECT_EQ(EdContext::current().activeDocument(), nullptr);
    EXPECT_FALSE(EdUndoRedo::undo());
}
