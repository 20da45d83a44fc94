#include "common/DocumentSheets.h"
#include "common/EdFakeContext.h"

#include "editing/EdCommand.h"
#include "editing/EdElementPath.h"
#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureNumber.h"
#include "model/MnNote.h"
#include "model/MnPageNumber.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"
#include "model/MnWork.h"
#include "editing/EdTestScores.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A sheet of two staves with one element of every kind a note path cannot
// name, each second of its kind where the kind allows, so that a path that
// lost its index would find the wrong one.
class EdElementPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        auto* sheet = new MnSheetMusic;
        MnScore* score = sheet->score();
        score->insertStaff(-1);
        for (int s = 0; s < 2; ++s)
            for (int q = 0; q < 4; ++q)
                score->staff(s)->measure(0)->addNote(0, q * Quarter, q, 4, MnAccidentalNone, Quarter, false);
        MnStaff* staff = score->staff(1);
        ASSERT_NE(score->addPartGroup(0, 2), nullptr);
        ASSERT_NE(sheet->addCredit(0), nullptr);
        ASSERT_NE(staff->addLine<MnDynamic>(0), nullptr);
        ASSERT_NE(staff->addLine<MnDynamic>(2 * Quarter), nullptr);
        for (int i = 0; i < 2; ++i) {
            auto* lyric = new MnLyric(staff);
            lyric->setText(BcString(i == 0 ? "one" : "two"));
            staff->editableLyricArray().add(lyric);
        }
        staff->setTablature(new MnTablature(staff));
        staff->changeArray().add(new MnStaffChange(staff, 2 * Quarter, MnClefBass, 0, 0));
        MnChord* chord = staff->measure(0)->voiceChords(0)[2];
        chord->setTuplet(new MnTuplet(chord, Quarter, 3, false));
        ASSERT_TRUE(document.addWork(sheet));
        document.clearUndo();
        ASSERT_TRUE(document.pushUndoSnapshot());
        context.activate(&document);
    }

    MnScore* score() const { return firstSheetOf(document)->score(); }

    // One step that changes a note of the first staff, which an undo reads
    // back measure by measure, or the name of its part, which makes it read
    // every element anew. It changes the value each time: an edit that
    // leaves the works as they were makes no step, and an undo would go
    // back past it to the selection of the step before.
    void step(bool whole)
    {
        const int before = document.undoIndex();
        {
            EdCommand edit;
            if (whole) {
                MnPart* part = score()->part(0);
                part->setText(BcString(part->text() == BcString("Flute") ? "Oboe" : "Flute"));
            } else {
                MnNote* note = score()->staff(0)->measure(0)->voiceChords(0)[0]->note(0);
                note->setStep(note->step() == 6 ? 5 : 6);
            }
            edit.markModified();
        }
        ASSERT_EQ(document.undoIndex(), before + 1) << "a step of its own";
    }
    bool undo()
    {
        document.beginEdit();
        const bool undone = document.stepUndo();
        document.endEdit();
        return undone;
    }
    bool redo()
    {
        document.beginEdit();
        const bool redone = document.stepRedo();
        document.endEdit();
        return redone;
    }

    EdFakeContext context;
    QuorvaneDocument document;
};

}  // namespace

// Whatever the selection holds, an undo and a redo, which rebuild every
// element, select the elements at the same places again.
TEST_F(EdElementPathTest, undoAndRedoSelectTheElementsAtTheSamePlaces)
{
    struct Row
    {
        const char* name;
        std::function<MnElement*()> element;
    };
    const Row rows[] = {
        {"the work", [&] { return document.works()[0]; }},
        {"the sheet music", [&] { return static_cast<MnElement*>(firstSheetOf(document)); }},
        {"the score", [&] { return static_cast<MnElement*>(score()); }},
        {"a part", [&] { return static_cast<MnElement*>(score()->part(1)); }},
        {"a part group", [&] { return static_cast<MnElement*>(score()->partGroup(0)); }},
        {"a tempo mark", [&] { return static_cast<MnElement*>(score()->tempo(0)); }},
        {"the measure numbers", [&] { return static_cast<MnElement*>(score()->measureNumberTemplate()); }},
        {"a credit",
         [&] {
             MnSheetMusic* sheet = firstSheetOf(document);
             return static_cast<MnElement*>(sheet->credit(sheet->creditCount() - 1));
         }},
        {"the page numbers", [&] { return static_cast<MnElement*>(firstSheetOf(document)->pageNumberTemplate()); }},
        {"a dynamic", [&] { return static_cast<MnElement*>(score()->staff(1)->lineArray()[1]); }},
        {"a lyric line", [&] { return static_cast<MnElement*>(score()->staff(1)->lyricArray()[1]); }},
        {"a tablature", [&] { return static_cast<MnElement*>(score()->staff(1)->tablature()); }},
        {"a staff change", [&] { return static_cast<MnElement*>(score()->staff(1)->change(0)); }},
        {"a tuplet",
         [&] { return static_cast<MnElement*>(score()->staff(1)->measure(0)->voiceChords(0)[2]->tuplet()); }},
    };
    for (const Row& row : rows) {
        for (bool whole : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (whole ? ", every element read anew" : ", one measure read"));
            MnElement* element = row.element();
            ASSERT_NE(element, nullptr);
            EdSelection& selection = context.view.selection();
            selection.clear();
            selection.add(score()->staff(1)->measure(0));
            selection.add(element);
            ASSERT_NO_FATAL_FAILURE(step(whole));
            for (bool forward : {false, true}) {
                ASSERT_TRUE(forward ? redo() : undo());
                ASSERT_EQ(selection.count(), 2) << (forward ? "redo" : "undo");
                EXPECT_EQ(selection.element(0), score()->staff(1)->measure(0)) << "in selection order";
                EXPECT_EQ(selection.element(1), row.element()) << (forward ? "redo" : "undo");
            }
        }
    }
}

// A path names the element's place, not the element: after its owner or
// its place is gone it names nothing rather than another kind of element.
TEST_F(EdElementPathTest, aPathWhoseOwnerIsGoneNamesNothing)
{
    const BcArray<MnElement*>& works = document.works();
    EdNotePath::Finder finder(works);
    const EdElementPath tuplet =
        EdElementPath::of(score()->staff(1)->measure(0)->voiceChords(0)[2]->tuplet(), works, finder);
    const EdElementPath lyric = EdElementPath::of(score()->staff(1)->lyricArray()[1], works, finder);
    const EdElementPath part = EdElementPath::of(score()->part(1), works, finder);
    EXPECT_TRUE(EdElementPath::of(score()->staff(1)->measure(0), works, finder).isUnset()) << "a note path's";

    MnChord* chord = score()->staff(1)->measure(0)->voiceChords(0)[2];
    delete chord->detachTuplet();
    MnLyric* second = score()->staff(1)->lyricArray()[1];
    score()->staff(1)->editableLyricArray().removeAt(1);
    delete second;
    EdNotePath::Resolver resolver(works);
    EXPECT_EQ(tuplet.resolve(works, resolver), nullptr);
    EXPECT_EQ(lyric.resolve(works, resolver), nullptr);
    EXPECT_EQ(part.resolve(works, resolver), score()->part(1));
}

// Select all takes a staff's lines in the order the pages draw them, which is
// not always their list's order: one finder names each line by its place whatever order they come in, the
// list's own, backwards, in swapped pairs or by jumps.
TEST_F(EdElementPathTest, linesTakenOutOfTheirOrderAreNamedByTheirPlaces)
{
    MnStaff* staff = score()->staff(1);
    // Between the two dynamics the staff has, at 0 and at the half.
    for (int eighth : {1, 2, 3, 5, 6, 7})
        ASSERT_NE(staff->addLine<MnDynamic>(eighth * Quarter / 2), nullptr);
    const int count = staff->lineArray().count();
    ASSERT_EQ(count, 8);
    struct Row
    {
        const char* name;
        std::vector<int> places;
    };
    const Row rows[] = {
        {"in the list's order", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"backwards", {7, 6, 5, 4, 3, 2, 1, 0}},
        {"in swapped pairs", {1, 0, 3, 2, 5, 4, 7, 6}},
        {"by jumps", {0, 7, 3, 4, 1, 6, 2, 5}},
        {"the same line again", {2, 2, 6, 6, 0}},
    };
    const BcArray<MnElement*>& works = document.works();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EdNotePath::Finder finder(works);
        EdNotePath::Resolver resolver(works);
        for (const int place : row.places) {
            const MnElement* line = staff->lineArray()[place];
            const EdElementPath path = EdElementPath::of(line, works, finder);
            EXPECT_EQ(path.slot, EdElementPath::line);
            EXPECT_EQ(path.index, place);
            EXPECT_EQ(path.resolve(works, resolver), line);
        }
    }
}
