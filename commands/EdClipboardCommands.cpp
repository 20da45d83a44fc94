#include "commands/EdClipboardCommands.h"

#include "commands/EdCommandTable.h"
#include "commands/EdDeleteCommand.h"
#include "commands/EdFretNotice.h"
#include "editing/EdClipboard.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdSelection.h"
#include "editing/EdSyllableKeeper.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "foundation/GeMatrix2d.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTieWatch.h"

#include <vector>

void EdClipboardCommands::cmdCopy()
{
    EdContext& context = EdContext::current();
    EdCommand edit;
    if (EdView* view = context.activeView())
        context.clipboard().copy(view->selection());
}

void EdClipboardCommands::cmdCut()
{
    cmdCopy();
    EdDeleteCommand::cmdDelete();
}

// Whether the copied score the clipboard pastes from has words: a paste
// writes its notes only.
static bool holdsWords(const EdClipboard& clipboard)
{
    for (int i = 0; i < clipboard.cloneCount(); ++i) {
        const MnScore* score = mnAs<MnScore>(clipboard.clone(i));
        if (!score)
            continue;
        for (int s = 0; s < score->staffCount(); ++s)
            if (score->staff(s)->lyricArray().count() > 0)
                return true;
        return false;
    }
    return false;
}

// Tells in the status bar what the last paste could not write as copied:
// the notes it left out, a value it cut short, the notes it squeezed into
// a tuplet and the copied words; true when it told any.
static bool tellPasteLosses(EdContext& context, int wordsOut)
{
    const EdClipboard& clipboard = context.clipboard();
    const int leftOut = clipboard.notesLeftOut();
    const int squeezed = clipboard.notesSqueezed();
    const bool words = holdsWords(clipboard);
    if (wordsOut == 0 && leftOut == 0 && squeezed == 0 && clipboard.cutShort() != words) {
        context.showNotice(words ? BcStringResources::copiedWordsNotPasted : BcStringResources::valueCutShort);
        return true;
    }
    const BcStringResources& strings = BcStringResources::current();
    BcString text;
    auto add = [&](unsigned id, int count) {
        BcString part = strings.loadString(id);
        if (count >= 0)
            part.replaceAll(BcString("%1"), BcString(count));
        if (!text.isEmpty())
            text.append(BcString(" "));
        text.append(part);
    };
    if (leftOut > 0)
        add(BcStringResources::notesLeftOutOfPaste, leftOut);
    if (clipboard.cutShort())
        add(BcStringResources::valueCutShort, -1);
    if (squeezed > 0)
        add(BcStringResources::notesSqueezedIntoTuplet, squeezed);
    if (words)
        add(BcStringResources::copiedWordsNotPasted, -1);
    // The staff's own syllables that the pasted music silenced come first.
    return EdSyllableKeeper::tellTakenOut(wordsOut, text);
}

// The notes of the music pasted that a tablature under it shows no fret
// for are told, when nothing else was.
static void tellPastedWithoutFret(const EdSelection& pasted)
{
    std::vector<MnNote*> notes;
    for (int i = 0; i < pasted.count(); ++i) {
        if (MnNote* note = mnAs<MnNote>(pasted.element(i))) {
            notes.push_back(note);
        } else if (const MnChord* chord = mnAs<MnChord>(pasted.element(i))) {
            for (int n = 0; n < chord->noteCount(); ++n)
                notes.push_back(chord->note(n));
        }
    }
    EdFretNotice::tellOfWrittenNotes(notes);
}

// Watches the words of what a paste at the time can silence: on each staff
// it writes over, from the start of the measure of the paste point (a
// tuplet cut by the paste falls silent whole) to the end of the measure
// where the copied time ends, taken twice as long as copied (a tuplet of
// the target sounds a value at most half as long again, two in the time of
// three).
static void watchPaste(EdSyllableKeeper& words, const EdClipboard& clipboard, MnStaff* staff, int time)
{
    int lines = 0;
    int ticks = 0;
    clipboard.pasteReach(lines, ticks);
    const MnScore* score = staff->score();
    const int first = score ? staff->index() : 0;
    for (int line = 0; line < lines; ++line) {
        MnStaff* target = staff;
        if (line > 0) {
            if (!score || first + line < 1 || first + line >= score->staffCount())
                return;
            target = score->staff(first + line);
        }
        const int total = target->totalTicks();
        const MnMeasure* opening = target->measureAtTime(time);
        if (!opening)
            continue;
        const long long reach = (long long)time + 2LL * ticks;
        const MnMeasure* closing = reach < total ? target->measureAtTime(int(reach)) : nullptr;
        const int end = closing ? closing->startTime() + closing->length() : total;
        words.watch(target, opening->startTime(), end);
    }
}

// A pasted note tied on in the music it was copied from is tied here only
// where a note of its pitch sounds before it: the first note of a copied tie
// may be left behind, and the note before the paste point may have another
// pitch.
static void endTiesWithoutSource(const EdSelection& pasted)
{
    for (int i = 0; i < pasted.count(); ++i) {
        MnNote* note = mnAs<MnNote>(pasted.element(i));
        if (note && note->isTied() && !mnTieHasSource(note->chord(), note))
            note->setTied(false);
    }
}

// Pastes at the cursor when it stands inside its staff; false when nothing
// was written there.
static bool pasteAtCursor(EdContext& context, EdView& view)
{
    EdCursor& cursor = view.cursor();
    MnStaff* staff = cursor.staff();
    if (!staff || cursor.time() >= staff->totalTicks())
        return false;
    EdCommand edit;
    EdSelection pasted;
    // The music pasted writes over that of the staves from the cursor on;
    // the words of what it silences leave their lines.
    EdSyllableKeeper words;
    const int time = cursor.time();
    watchPaste(words, context.clipboard(), staff, time);
    const bool written = context.clipboard().paste(staff, time, &pasted);
    endTiesWithoutSource(pasted);
    const int wordsOut = words.keepWordsOnTheirNotes();
    if (!written) {
        // Copied notes that all found no place are told all the same.
        tellPasteLosses(context, 0);
        return false;
    }
    edit.markModified();
    if (!tellPasteLosses(context, wordsOut))
        tellPastedWithoutFret(pasted);
    EdSelection& selection = view.selection();
    selection.clear();
    selection.addAll(pasted);
    return true;
}

void EdClipboardCommands::cmdPaste()
{
    EdContext& context = EdContext::current();
    EdView* view = context.activeView();
    if (!view || pasteAtCursor(context, *view))
        return;

    EdSelection made;
    if (!context.clipboard().pasteItems(&made))
        return;
    // One work is placed at a time; the others, and every work that finds
    // no document or view to go to, are deleted here, as no one owns them.
    MnElement* first = made.element(0);
    for (int i = made.count() - 1; i >= 1; --i)
        delete made.element(i);
    QuorvaneDocument* document = context.activeDocument();
    view = context.activeView();
    if (!document || !view) {
        delete first;
        return;
    }
    view->discardPendingTool();
    if (!document->addWork(first)) {
        delete first;
        return;
    }
    MnElement* placed = first;
    if (first->isKindOf(MnScore::staticClass())) {
        MnScore* score = static_cast<MnScore*>(first);
        if (score->staffCount() > 0)
            placed = score->staff(0);
    }
    // A view that cannot start the placing tool leaves no unrecorded work.
    if (!view->placeElement(placed, GeMatrix2d::identity) && document->removeWork(first))
        delete first;
}

static EdCommandState pasteState(unsigned, const EdCommandInputs& inputs)
{
    return EdCommandState{inputs.document && (inputs.clipboardRecords > 0 || inputs.clipboardWorks > 0), false};
}

void EdClipboardCommands::addRows()
{
    EdCommandTable::add({57635, [](unsigned) { cmdCut(); }, &EdCommandTable::whenSelection});
    EdCommandTable::add({57634, [](unsigned) { cmdCopy(); }, &EdCommandTable::whenSelection});
    EdCommandTable::add({57637, [](unsigned) { cmdPaste(); }, &pasteState});
}
