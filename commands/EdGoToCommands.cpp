/*
 * Registers a go-to-measure command and two switch toggles. Go-to takes a score, and sometimes one
 * staff, from the selection, else from the cursor, else from the document's main score. It asks
 * for a measure number, then selects that measure or its whole column, and brings the cursor and
 * view there. The toggles flip shared context flags, and their state functions show each flag as a
 * drag would apply it.
 */
#include "commands/EdGoToCommands.h"

#include "commands/EdCommandTable.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

namespace {

// A score to go to, and its staff, or null for every staff.
struct Target
{
    MnScore* score = nullptr;
    MnStaff* staff = nullptr;
};

// The first selected score, sheet music or staff decides; a sheet or staff
// without a score ends the search in the selection.
bool targetFromSelection(const EdSelection& selection, Target& target)
{
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* element = selection.element(i);
        if (element->isKindOf(MnScore::staticClass()) || element->isKindOf(MnSheetMusic::staticClass())) {
            // Staff stays null here, so the measure is later selected in every staff.
            target.score = MnSheetMusic::scoreOfWork(element);
            return target.score != nullptr;
        }
        if (element->isKindOf(MnStaff::staticClass())) {
            MnStaff* staff = static_cast<MnStaff*>(element);
            target.score = staff->score();
            // A staff is kept only together with its score, so target never holds a staff without
            // one.
            target.staff = target.score ? staff : nullptr;
            return target.score != nullptr;
        }
    }
    return false;
}

Target findTarget(EdContext& context)
{
    Target target;
    EdView* view = context.activeView();
    if (view && targetFromSelection(view->selection(), target))
        return target;
    if (view) {
        EdCursor& cursor = view->cursor();
        MnStaff* staff = cursor.staff();
        // A cursor at or past the staff's totalTicks, such as one left after the last entered
        // note, does not count and falls through to the main score.
        if (staff && cursor.time() < staff->totalTicks() && staff->score()) {
            target.score = staff->score();
            target.staff = staff;
            return target;
        }
    }
    QuorvaneDocument* document = context.activeDocument();
    // -1 with no document fails the range check, leaving target empty, so the command shows its
    // hint.
    const int main = document ? document->mainScoreIndex() : -1;
    if (main >= 0 && main < document->works().count())
        target.score = MnSheetMusic::scoreOfWork(document->works()[main]);
    return target;
}

}

void EdGoToCommands::cmdGoTo()
{
    EdContext& context = EdContext::current();
    EdCommand edit;
    Target target = findTarget(context);
    if (!target.score || target.score->staffCount() == 0) {
        context.showHint(goToId);
        return;
    }
    // The dialog's bound comes from the first staff even when another staff is the target; the
    // check after the dialog also holds the number to that staff.
    const int highest = target.score->staff(0)->measureCount();
    int number = 1;
    if (!context.runGoToDialog(highest, number))
        return;
    // A number the dialog should not have let through, or a measure the
    // chosen staff lacks, goes nowhere.
    MnStaff* staff = target.staff ? target.staff : target.score->staff(0);
    if (number < 1 || number > highest || number > staff->measureCount())
        return;
    // Numbers count from 1 and indices from 0: number 5 selects measure(4).
    const int index = number - 1;
    MnMeasure* measure = staff->measure(index);

    EdView* view = context.activeView();
    if (!view)
        return;
    EdSelection& selection = view->selection();
    selection.clear();
    if (target.staff) {
        selection.add(measure);
    } else {
        // Staves with no measure at the index are skipped: index 9 passes over a staff of 9
        // measures.
        for (int s = 0; s < target.score->staffCount(); ++s) {
            MnStaff* each = target.score->staff(s);
            if (index < each->measureCount())
                selection.add(each->measure(index));
        }
    }
    // The cursor goes to the start of the measure in the target staff, or the first staff, in the
    // current input voice.
    view->cursor().setAtMeasureStart(measure, context.noteInput().inputVoice);
    view->goTo(measure, &edit, true);
}

void EdGoToCommands::cmdSnapGuideLines()
{
    EdCommand edit;
    EdContext::Toggles& toggles = EdContext::current().toggles();
    toggles.snapGuideLines = !toggles.snapGuideLines;
}

void EdGoToCommands::cmdOrthoMode()
{
    EdCommand edit;
    EdContext::Toggles& toggles = EdContext::current().toggles();
    toggles.orthoMode = !toggles.orthoMode;
}

// The check mark shows the switch as a drag would use it now: a tool that
// takes the modifier inverts it while the key is down.
static EdCommandState snapState(unsigned, const EdCommandInputs& inputs)
{
    // != works as exclusive or: with snapping on, modifier bit 1 set and Ctrl down, the mark shows
    // unchecked.
    const bool inverted = (inputs.toolModifiers & 1u) != 0 && inputs.ctrlDown;
    return EdCommandState{true, inputs.toggles.snapGuideLines != inverted};
}

static EdCommandState orthoState(unsigned, const EdCommandInputs& inputs)
{
    const bool inverted = (inputs.toolModifiers & 2u) != 0 && inputs.shiftDown;
    return EdCommandState{true, inputs.toggles.orthoMode != inverted};
}

void EdGoToCommands::addRows()
{
    EdCommandTable::add({goToId, [](unsigned) { cmdGoTo(); }, &EdCommandTable::whenScore});
    EdCommandTable::add({snapGuideLinesId, [](unsigned) { cmdSnapGuideLines(); }, &snapState});
    EdCommandTable::add({orthoModeId, [](unsigned) { cmdOrthoMode(); }, &orthoState});
}
