#include "EdCommandFixture.h"

#include "commands/EdClipboardCommands.h"
#include "editing/EdClipboard.h"
#include "editing/EdUndoRedo.h"
#include "foundation/BcStringResources.h"
#include "model/MnSheetMusic.h"

#include <string>

namespace {

class EdClipboardCommandsTest : public EdCommandFixture
{
protected:
    MnChord* chord(int staff, int measure, int voice, int index)
    {
        return score->staff(staff)->measure(measure)->voiceChords(voice)[index];
    }

    MnScore* score = nullptr;
};

}

TEST_F(EdClipboardCommandsTest, copyWithNothingSelectedEmptiesTheClipboardAndRecordsNothing)
{
    score = addScore(makeScore(1, 2));
    select({chord(0, 0, 0, 0)->note(0)});
    EdClipboardCommands::cmdCopy();
    ASSERT_EQ(context.clipboard().notes().count(), 1);
    select({});
    EdClipboardCommands::cmdCopy();
    EXPECT_EQ(context.clipboard().notes().count(), 0);
    EXPECT_EQ(context.clipboard().cloneCount(), 0);
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(document.IsModified());
}

TEST_F(EdClipboardCommandsTest, cutOfNotesAndAMeasureCopiesTheMeasureRangeAndDeletesBothInOneStep)
{
    score = addScore(makeScore(1, 4));
    MnChord* first = chord(0, 0, 0, 0);
    select({first->note(0), score->staff(0)->measure(2)});
    EdClipboardCommands::cmdCut();
    ASSERT_EQ(context.clipboard().cloneCount(), 1);
    EXPECT_EQ(context.clipboard().notes().count(), 0);
    const MnScore* clone = static_cast<const MnScore*>(context.clipboard().clone(0));
    EXPECT_EQ(clone->staff(0)->measureCount(), 1) << "the measure; notes beside other elements are not copied";
    EXPECT_EQ(score->staff(0)->measureCount(), 3);
    EXPECT_TRUE(chord(0, 0, 0, 0)->isRest());
    EXPECT_EQ(steps(), 1);
}

TEST_F(EdClipboardCommandsTest, notesPasteAtTheCursorInOneStepAndBecomeTheSelection)
{
    score = addScore(makeScore(1, 2));
    select({chord(0, 0, 0, 0)->note(0), chord(0, 0, 0, 1)->note(0)});
    EdClipboardCommands::cmdCopy();
    MnStaff* staff = score->staff(0);
    fillVoice(staff->measure(1), 0, 0);
    restartHistory();

    EdCursor& cursor = context.view.cursor();
    ASSERT_TRUE(cursor.setAtStaffStart(staff, 0));
    cursor.setPosition(staff->totalTicks(), 0, false);
    EdClipboardCommands::cmdPaste();
    EXPECT_EQ(steps(), 0) << "a cursor at the staff's end pastes nothing";
    EXPECT_EQ(selection().count(), 2);

    cursor.setPosition(staff->measureStartTime(1), 0, false);
    EdClipboardCommands::cmdPaste();
    EXPECT_EQ(steps(), 1);
    MnMeasure* target = staff->measure(1);
    ASSERT_EQ(selection().count(), 2);
    EXPECT_EQ(selection().element(0), chordAt(target, 0, 0)->note(0));
    EXPECT_EQ(selection().element(1), chordAt(target, 0, 60480)->note(0));
    EXPECT_EQ(context.view.pendingTool, nullptr);
}

TEST_F(EdClipboardCommandsTest, aCopiedScoreWritesItsMusicAtTheCursor)
{
    score = addScore(makeScore(1, 2));
    select({score->staff(0)->measure(0)});
    EdClipboardCommands::cmdCopy();
    MnStaff* staff = score->staff(0);
    fillVoice(staff->measure(1), 0, 0);
    restartHistory();
    ASSERT_TRUE(context.view.cursor().setAtMeasureStart(staff->measure(1), 0));
    EdClipboardCommands::cmdPaste();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(document.works().count(), 2);
    EXPECT_FALSE(chordAt(staff->measure(1), 0, 0)->isRest());
}

// Without a usable cursor the score goes to the placing tool as a new work:
// cancelling the tool leaves the document as it was, a click records it.
TEST_F(EdClipboardCommandsTest, aCopiedScoreWithoutAUsableCursorIsPlacedAsANewWork)
{
    struct Case
    {
        const char* name;
        bool cursorInTuplet;
        bool confirm;
    } cases[] = {
        {"no cursor, cancelled", false, false},
        {"no cursor, placed", false, true},
        {"cursor inside a tuplet, placed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document.OnNewDocument());
        score = addScore(makeScore(1, 2));
        select({score->staff(0)->measure(0)});
        EdClipboardCommands::cmdCopy();
        MnMeasure* second = score->staff(0)->measure(1);
        context.view.cursor().staffSelection().clear();
        if (c.cursorInTuplet) {
            fillVoice(second, 0, 0);
            ASSERT_TRUE(second->makeTuplet(0, 0, 60480, 3, false));
            restartHistory();
            ASSERT_TRUE(context.view.cursor().setAtMeasureStart(second, 0));
            context.view.cursor().setPosition(second->startTime() + 20160, 0, false);
        }
        const BcArray<unsigned char> before = bytes();

        EdClipboardCommands::cmdPaste();
        ASSERT_NE(context.view.pendingTool, nullptr);
        ASSERT_EQ(document.works().count(), 3);
        MnScore* made = static_cast<MnScore*>(document.works()[2]);
        EXPECT_EQ(context.view.placedElement, made->staff(0)) << "a score is placed by its first staff";
        if (c.confirm) {
            ASSERT_TRUE(context.view.confirmPendingTool());
            EXPECT_EQ(steps(), 1);
            EXPECT_EQ(document.works().count(), 3);
        } else {
            ASSERT_TRUE(context.view.discardPendingTool());
            EXPECT_EQ(steps(), 0);
            EXPECT_TRUE(sameBytes(bytes(), before));
        }
    }
}

// A rest pasted across the bar line in front of a triplet stops at the bar
// line: what it wrote is one undo step, and undo gives the notes back.
TEST_F(EdClipboardCommandsTest, aRestStoppedAtTheBarlineByATupletIsRecorded)
{
    score = addScore(makeScore(1, 3));
    MnStaff* staff = score->staff(0);
    fillVoice(staff->measure(2), 0, 0, 241920);
    ASSERT_TRUE(staff->measure(1)->makeTuplet(0, 0, 60480, 3, false));
    select({chord(0, 2, 0, 0)});
    EdClipboardCommands::cmdCopy();
    ASSERT_EQ(context.clipboard().notes().count(), 1);
    restartHistory();
    const BcArray<unsigned char> before = bytes();

    ASSERT_TRUE(context.view.cursor().setAtMeasureStart(staff->measure(0), 0));
    context.view.cursor().setPosition(120960, 0, false);
    EdClipboardCommands::cmdPaste();
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(document.worksEqualSnapshot(document.undoIndex()));
    MnChord* rest = chordAt(staff->measure(0), 0, 120960);
    ASSERT_NE(rest, nullptr);
    EXPECT_TRUE(rest->isRest());
    EXPECT_EQ(rest->duration(), 120960);
    EXPECT_NE(chordAt(staff->measure(1), 0, 0)->tuplet(), nullptr) << "the triplet stays";
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), rest);
    EXPECT_EQ(context.view.pendingTool, nullptr);

    ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(bytes(), before));
}

// A pasted value carried over the bar line stops before a tuplet there; the
// status bar tells it once per paste, for copied notes and a copied measure
// alike, and says nothing when every value is carried whole.
TEST_F(EdClipboardCommandsTest, aPastedValueCutShortBeforeATupletIsToldOnce)
{
    for (const bool wholeMeasure : {false, true}) {
        SCOPED_TRACE(wholeMeasure ? "a copied measure" : "copied notes");
        context.noticeIds.clear();
        score = addScore(makeScore(1, 3));
        MnStaff* staff = score->staff(0);
        fillVoice(staff->measure(2), 0, 1, 120960);
        ASSERT_TRUE(staff->measure(1)->makeTuplet(0, 0, 60480, 3, false));
        if (wholeMeasure)
            select({staff->measure(2)});
        else
            select({chord(0, 2, 0, 0)->note(0), chord(0, 2, 0, 1)->note(0)});
        EdClipboardCommands::cmdCopy();
        restartHistory();

        // Two halves from beat 4: the first runs into the triplet.
        EdCursor& cursor = context.view.cursor();
        ASSERT_TRUE(cursor.setAtMeasureStart(staff->measure(0), 0));
        cursor.setPosition(181440, 0, false);
        EdClipboardCommands::cmdPaste();
        EXPECT_EQ(steps(), 1);
        const MnChord* first = chordAt(staff->measure(0), 0, 181440);
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->isRest());
        EXPECT_EQ(first->duration(), 60480);
        EXPECT_NE(chordAt(staff->measure(1), 0, 0)->tuplet(), nullptr) << "the triplet stays";
        EXPECT_EQ(context.noticeIds, std::vector<unsigned>{BcStringResources::valueCutShort});

        // From the start of the staff both fit: nothing more is told.
        cursor.setPosition(0, 0, false);
        EdClipboardCommands::cmdPaste();
        EXPECT_EQ(steps(), 2);
        EXPECT_EQ(context.noticeIds.size(), 1u);
    }
}

// Paste adds no measures or staves: the copied notes that fall past the
// staff's end or below the last staff are counted and told in the status
// bar, for copied notes and copied measures alike, together with a value cut
// short; a paste where everything fits tells nothing.
TEST_F(EdClipboardCommandsTest, notesAPasteLeavesOutAreCountedAndTold)
{
    constexpr int quarter = 60480;
    struct Case
    {
        const char* name;
        int staves;
        // What is copied: the quarters of measure 1 of staff 1 from the
        // first (count of them), on each of the first copiedStaves staves;
        // or measure 1 of those staves whole.
        int quarters;
        int copiedStaves;
        bool wholeMeasure;
        // Where the cursor stands: staff, and the time in measure 2.
        int cursorStaff;
        int cursorTime;
        int leftOut;
        bool cutShort;
    } cases[] = {
        {"notes past the staff's end", 1, 4, 1, false, 0, 2 * quarter, 2, false},
        {"a line below the last staff", 2, 1, 2, false, 1, 0, 1, false},
        {"a measure past the staff's end", 1, 0, 1, true, 0, 2 * quarter, 3, false},
        {"a measure past the end, a half cut short", 1, 0, 1, true, 0, 3 * quarter, 4, true},
        {"two staves' measures at the last staff", 2, 0, 2, true, 1, 0, 6, false},
        {"notes that fit", 1, 4, 1, false, 0, 0, 0, false},
        {"a measure that fits", 2, 0, 2, true, 0, 0, 0, false},
    };
    const std::string cutText = BcStringResources::english(BcStringResources::valueCutShort);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document.OnNewDocument());
        context.notices.clear();
        context.noticeIds.clear();
        score = addScore(makeScore(c.staves, 2));
        selection().clear();
        for (int s = 0; s < c.copiedStaves; ++s) {
            if (c.wholeMeasure)
                selection().add(score->staff(s)->measure(0));
            for (int q = 0; q < c.quarters; ++q)
                selection().add(chord(s, 0, 0, q)->note(0));
        }
        EdClipboardCommands::cmdCopy();
        // Rests where the paste goes, so that what it writes is a change.
        for (int s = 0; s < c.staves; ++s) {
            fillVoice(score->staff(s)->measure(1), 0, 0);
            fillVoice(score->staff(s)->measure(1), 1, 0, 120960);
        }
        restartHistory();

        MnStaff* staff = score->staff(c.cursorStaff);
        EdCursor& cursor = context.view.cursor();
        ASSERT_TRUE(cursor.setAtMeasureStart(staff->measure(1), 0));
        cursor.setPosition(staff->measureStartTime(1) + c.cursorTime, 0, false);
        EdClipboardCommands::cmdPaste();
        EXPECT_EQ(steps(), 1) << "what fits is pasted";
        EXPECT_EQ(context.clipboard().notesLeftOut(), c.leftOut);
        if (c.leftOut == 0) {
            EXPECT_TRUE(context.notices.empty());
            EXPECT_TRUE(context.noticeIds.empty());
            continue;
        }
        EXPECT_TRUE(context.noticeIds.empty()) << "the cut value is told in the same notice";
        ASSERT_EQ(context.notices.size(), 1u);
        const std::string told = context.notices[0].toNarrow(BcString::utf8CodePage);
        const std::string count = "Notes left out of the paste: " + std::to_string(c.leftOut) + ". ";
        EXPECT_EQ(told.substr(0, count.size()), count) << told;
        const bool endsWithCut = told.size() > cutText.size() &&
                                 told.compare(told.size() - cutText.size(), cutText.size(), cutText) == 0;
        EXPECT_EQ(endsWithCut, c.cutShort) << told;
    }
}

// Notes pasted from inside a tuplet of the target take its ratio: the
// status bar tells how many, and a paste beside the tuplet tells nothing.
TEST_F(EdClipboardCommandsTest, notesSqueezedIntoATupletAreTold)
{
    constexpr int quarter = 60480;
    constexpr int tripletEighth = quarter / 3;
    struct Case
    {
        const char* name;
        int quarters;   // copied from measure 3
        int cursorTime; // in measure 2, whose first beat is an eighth triplet
        int squeezed;
    } cases[] = {
        {"a quarter from the triplet's second eighth", 1, tripletEighth, 1},
        {"two quarters from the triplet's second eighth", 2, tripletEighth, 1},
        {"a quarter from the triplet's first eighth", 1, 0, 1},
        {"a quarter after the triplet", 1, quarter, 0},
    };
    const std::string squeezeText = BcStringResources::english(BcStringResources::notesSqueezedIntoTuplet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.notices.clear();
        context.noticeIds.clear();
        score = addScore(makeScore(1, 3));
        MnStaff* staff = score->staff(0);
        fillVoice(staff->measure(1), 0, 0);
        ASSERT_TRUE(staff->measure(1)->makeTuplet(0, 0, quarter, 3, false));
        selection().clear();
        for (int q = 0; q < c.quarters; ++q)
            selection().add(chord(0, 2, 0, q)->note(0));
        EdClipboardCommands::cmdCopy();
        restartHistory();
        const BcArray<unsigned char> before = bytes();

        EdCursor& cursor = context.view.cursor();
        ASSERT_TRUE(cursor.setAtMeasureStart(staff->measure(1), 0));
        cursor.setPosition(staff->measureStartTime(1) + c.cursorTime, 0, false);
        EdClipboardCommands::cmdPaste();
        EXPECT_EQ(steps(), 1);
        EXPECT_EQ(context.clipboard().notesSqueezed(), c.squeezed);
        EXPECT_EQ(context.clipboard().notesLeftOut(), 0);
        if (c.squeezed == 0) {
            EXPECT_TRUE(context.notices.empty());
            EXPECT_TRUE(context.noticeIds.empty());
        } else {
            ASSERT_EQ(context.notices.size(), 1u);
            std::string expected = squeezeText;
            expected.replace(expected.find("%1"), 2, std::to_string(c.squeezed));
            EXPECT_EQ(context.notices[0].toNarrow(BcString::utf8CodePage), expected);
            // The squeezed note stands in the triplet.
            const MnChord* landed = chordAt(score->staff(0)->measure(1), 0, c.cursorTime);
            ASSERT_NE(landed, nullptr);
            EXPECT_FALSE(landed->isRest());
            EXPECT_EQ(landed->normal(), 2);
        }
        const BcArray<unsigned char> after = bytes();
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_TRUE(sameBytes(bytes(), before));
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_TRUE(sameBytes(bytes(), after));
        ASSERT_TRUE(document.OnNewDocument());
    }
}

// A copied score whose tuplets fit nowhere at the cursor pastes nothing:
// the music at the cursor stays, no step is recorded, and the copy goes to
// the placing tool as a new work; cancelled, the document is as it was.
TEST_F(EdClipboardCommandsTest, aCopiedScoreWhoseTupletsFitNowhereLeavesTheMusicAtTheCursor)
{
    score = addScore(makeScore(1, 2));
    MnMeasure* first = score->staff(0)->measure(0);
    fillVoice(first, 0, 0);
    fillVoice(first, 1, 0, 241920);
    for (int half = 0; half < 2; ++half)
        ASSERT_TRUE(first->makeTuplet(0, half * 120960, 120960, 3, false));
    const BcArray<MnChord*>& triplets = first->voiceChords(0);
    ASSERT_EQ(triplets.count(), 6);
    for (int i = 0; i < triplets.count(); ++i)
        triplets[i]->addNote(i % 7, 5, 3, false);
    select({first});
    EdClipboardCommands::cmdCopy();
    restartHistory();

    // At the last beat the first triplet would cross the staff's end.
    MnMeasure* last = score->staff(0)->measure(1);
    ASSERT_TRUE(context.view.cursor().setAtMeasureStart(last, 0));
    context.view.cursor().setPosition(last->startTime() + 181440, 0, false);
    const BcArray<unsigned char> before = bytes();
    EdClipboardCommands::cmdPaste();
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(chordAt(last, 0, 181440)->isRest()) << "the note at the cursor stays";
    ASSERT_NE(context.view.pendingTool, nullptr);
    ASSERT_TRUE(context.view.discardPendingTool());
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_EQ(steps(), 0);
}

// At a cursor between the chords' times no chord of a copied score finds
// its slot: nothing is written and no step recorded, and the copy goes to
// the placing tool as with any paste that pastes nothing at the cursor.
TEST_F(EdClipboardCommandsTest, aCopiedScoreAtACursorBetweenChordTimesPastesNothingThere)
{
    score = addScore(makeScore(1, 2));
    select({score->staff(0)->measure(0)});
    EdClipboardCommands::cmdCopy();
    restartHistory();
    MnMeasure* second = score->staff(0)->measure(1);
    ASSERT_TRUE(context.view.cursor().setAtMeasureStart(second, 0));
    context.view.cursor().setPosition(second->startTime() + 1000, 0, false);
    const BcArray<unsigned char> before = bytes();

    EdClipboardCommands::cmdPaste();
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(document.IsModified());
    ASSERT_NE(context.view.pendingTool, nullptr) << "placed as a new work instead";
    ASSERT_TRUE(context.view.discardPendingTool());
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_EQ(steps(), 0);
}

TEST_F(EdClipboardCommandsTest, aSheetMusicAlwaysBecomesANewWorkAndPastesAgain)
{
    MnSheetMusic* sheet = new MnSheetMusic();
    sheet->setScore(makeScore(1, 2));
    ASSERT_TRUE(document.addWork(sheet));
    restartHistory();
    select({sheet});
    EdClipboardCommands::cmdCopy();
    ASSERT_EQ(context.clipboard().cloneCount(), 1);
    ASSERT_TRUE(context.view.cursor().setAtStaffStart(sheet->score()->staff(0), 0));

    for (int paste = 1; paste <= 2; ++paste) {
        EdClipboardCommands::cmdPaste();
        ASSERT_TRUE(context.view.confirmPendingTool()) << paste;
        ASSERT_EQ(document.works().count(), 2 + paste);
        MnElement* made = document.works()[1 + paste];
        ASSERT_TRUE(made->isKindOf(MnSheetMusic::staticClass()));
        EXPECT_EQ(context.view.placedElement, made);
        EXPECT_NE(static_cast<MnSheetMusic*>(made)->score(), nullptr);
    }
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(context.clipboard().cloneCount(), 1);
}

TEST_F(EdClipboardCommandsTest, pasteItemsCopiesEveryCloneAndKeepsThem)
{
    score = addScore(makeScore(1, 1));
    EdClipboard clipboard;
    EdSelection made;
    EXPECT_FALSE(clipboard.pasteItems(&made)) << "empty";
    select({score->staff(0)});
    ASSERT_TRUE(clipboard.copy(selection()));
    EXPECT_FALSE(clipboard.pasteItems(nullptr)) << "no one would own the works";
    ASSERT_TRUE(clipboard.pasteItems(&made));
    ASSERT_TRUE(clipboard.pasteItems(&made));
    ASSERT_EQ(made.count(), 2);
    EXPECT_NE(made.element(0), made.element(1));
    EXPECT_EQ(static_cast<MnScore*>(made.element(0))->staff(0)->measureCount(), 1);
    delete made.element(1);
    delete made.element(0);
    EXPECT_EQ(clipboard.cloneCount(), 1);
}
