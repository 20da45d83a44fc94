#include "commands/EdDeleteCommand.h"

#include "commands/EdCommandTable.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdNotePath.h"
#include "editing/EdPointer.h"
#include "editing/EdSelection.h"
#include "editing/EdSyllableKeeper.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnChord.h"
#include "model/MnLine.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTieSpan.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Whether deleting the element changes a time signature, which re-bars its
// staff: a time-changing staff change, or a measure (not the staff's first)
// that starts where one stands.
static bool changesTime(MnElement* element)
{
    if (element->isKindOf(MnStaffChange::staticClass()))
        return static_cast<MnStaffChange*>(element)->changesTime();
    if (!element->isKindOf(MnMeasure::staticClass()))
        return false;
    MnMeasure* measure = static_cast<MnMeasure*>(element);
    MnStaff* staff = measure->staff();
    if (!staff || staff->measureCount() == 0 || staff->measure(0) == measure)
        return false;
    const MnStaffDefinition* change = staff->definitionAt(measure->startTime(), true);
    return change && change != staff && change->changesTime();
}

// Re-barring deletes and remakes measures, so every time change goes after
// the other elements: measures before staff changes, each in selection
// order, so that a measure and the change that starts it go measure first.
static void putTimeChangesLast(EdSelection& selection)
{
    BcArray<MnElement*> measures;
    BcArray<MnElement*> changes;
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* element = selection.element(i);
        if (!changesTime(element))
            continue;
        if (element->isKindOf(MnMeasure::staticClass()))
            measures.add(element);
        else
            changes.add(element);
    }
    for (int i = 0; i < measures.count(); ++i) {
        selection.remove(measures[i]);
        selection.add(measures[i]);
    }
    for (int i = 0; i < changes.count(); ++i) {
        selection.remove(changes[i]);
        selection.add(changes[i]);
    }
}

// The note to select when a grace chord goes with its last note: the first
// note of the grace chord before it, else of the chord after it.
static MnNote* noteAfterGraceChord(const MnChord* grace)
{
    const MnChord* before = grace->previousChord();
    if (before && before->isGrace() && before->noteCount() > 0)
        return before->note(0);
    const MnChord* after = grace->nextChord();
    if (after && after->noteCount() > 0)
        return after->note(0);
    return nullptr;
}

// The chords that go when the tuplet does: those after its first chord in
// its span, whose time the first chord takes back.
static void addChordsUndoneWith(const MnTuplet& tuplet, std::unordered_set<const MnChord*>& silent)
{
    const MnChord* first = mnAs<MnChord>(tuplet.parent());
    const MnMeasure* measure = first ? first->measure() : nullptr;
    if (!measure)
        return;
    const BcArray<MnChord*>& chords = measure->voiceChords(first->voice());
    const int end = first->time() + tuplet.span();
    for (int c = 0; c < chords.count() && chords[c]->time() < end; ++c)
        if (chords[c] != first && chords[c]->time() >= first->time() && !chords[c]->isGrace() &&
            chords[c]->noteCount() > 0)
            silent.insert(chords[c]);
}

using MeasuresGoing = std::unordered_map<MnScore*, std::vector<int>>;

// The 0-based indices of the selected measures of each score, in selection
// order, each once.
static MeasuresGoing measuresGoing(const EdSelection& selection)
{
    MeasuresGoing going;
    for (int i = 0; i < selection.count(); ++i) {
        const MnMeasure* measure = mnAs<MnMeasure>(selection.element(i));
        MnScore* score = measure && measure->staff() ? measure->staff()->score() : nullptr;
        if (!score)
            continue;
        std::vector<int>& indices = going[score];
        if (std::find(indices.begin(), indices.end(), measure->index() - 1) == indices.end())
            indices.push_back(measure->index() - 1);
    }
    return going;
}

// The measures of the staff that go: of all its measures selected, the
// last one tried is refused.
static std::vector<const MnMeasure*> measuresGoingFrom(const MnStaff* staff, const std::vector<int>& going)
{
    std::vector<const MnMeasure*> measures;
    const size_t goes = going.size() < size_t(staff->measureCount()) ? going.size() : going.size() - 1;
    for (size_t m = 0; m < goes; ++m)
        if (going[m] >= 0 && going[m] < staff->measureCount())
            measures.push_back(staff->measure(going[m]));
    return measures;
}

// The dynamics, octave and pedal lines that lie wholly within the measures
// going: they go with them.
static int linesGoingWith(const MeasuresGoing& going)
{
    int lines = 0;
    for (const auto& [score, indices] : going) {
        for (int s = 0; s < score->staffCount(); ++s) {
            const MnStaff* staff = score->staff(s);
            // The spans of the measures, neighbours joined: a line over two
            // measures that both go goes too.
            std::vector<std::pair<int, int>> spans;
            for (const MnMeasure* measure : measuresGoingFrom(staff, indices))
                spans.emplace_back(measure->startTime(), measure->startTime() + measure->length());
            std::sort(spans.begin(), spans.end());
            std::vector<std::pair<int, int>> joined;
            for (const auto& span : spans) {
                if (!joined.empty() && joined.back().second >= span.first)
                    joined.back().second = std::max(joined.back().second, span.second);
                else
                    joined.push_back(span);
            }
            const BcArray<MnLine*>& staffLines = staff->lineArray();
            for (int l = 0; l < staffLines.count(); ++l) {
                const MnLine* line = staffLines[l];
                for (const auto& [from, to] : joined)
                    if (line->start() >= from && line->end() <= to) {
                        ++lines;
                        break;
                    }
            }
        }
    }
    return lines;
}

// The chords that the deletion leaves without notes: every one of their
// notes is selected, or their measure goes (from every staff of its score).
// A tuplet takes the chords of its span after the first. Grace chords go
// whole and carry no syllable. A staff's last measure stays:
// of all its measures selected, the last one tried is refused.
static std::unordered_set<const MnChord*> chordsFallingSilent(const EdSelection& selection,
                                                              const MeasuresGoing& measuresGoing,
                                                              std::unordered_set<const MnChord*>& resting)
{
    std::unordered_map<const MnChord*, int> selectedNotes;
    std::unordered_set<const MnChord*> silent;
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* element = selection.element(i);
        if (const MnTuplet* tuplet = mnAs<MnTuplet>(element)) {
            addChordsUndoneWith(*tuplet, silent);
            continue;
        }
        const MnNote* note = mnAs<MnNote>(element);
        const MnChord* chord = note ? note->chord() : nullptr;
        if (chord && !chord->isGrace())
            ++selectedNotes[chord];
    }
    // A chord whose every note goes stays in its place as a rest.
    for (const auto& [chord, count] : selectedNotes) {
        if (count == chord->noteCount()) {
            silent.insert(chord);
            resting.insert(chord);
        }
    }
    for (const auto& [score, going] : measuresGoing) {
        for (int s = 0; s < score->staffCount(); ++s) {
            for (const MnMeasure* measure : measuresGoingFrom(score->staff(s), going)) {
                for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                    for (int c = 0; c < chords.count(); ++c)
                        if (!chords[c]->isGrace() && chords[c]->noteCount() > 0)
                            silent.insert(chords[c]);
                }
            }
        }
    }
    return silent;
}

// The notes tied from the notes that the deletion takes away (selected, in
// measures that go, or in the chords a tuplet takes with it): the note they
// were held on from is gone, and each is struck again, unless it goes too.
static void holdNotesTiedFromGoing(const EdSelection& selection, const std::unordered_set<const MnChord*>& silent,
                                   const std::unordered_set<const MnChord*>& resting, EdSelection& tiedOn)
{
    auto hold = [&](const MnChord* chord, const MnNote* note) {
        if (MnNote* target = mnTieTargetNote(chord, note))
            tiedOn.add(target);
    };
    for (int i = 0; i < selection.count(); ++i)
        if (const MnNote* note = mnAs<MnNote>(selection.element(i)))
            if (note->chord() && !note->chord()->isGrace())
                hold(note->chord(), note);
    for (const MnChord* chord : silent)
        if (resting.count(chord) == 0)
            for (int n = 0; n < chord->noteCount(); ++n)
                hold(chord, chord->note(n));
}

// What one counted deletion does to the transaction and the note input.
static void countDeletion(EdCommand& edit, EdContext& context, const EdNotePath& path,
                          const EdPointer<MnElement>& parent, EdSelection& keep)
{
    edit.markModified();
    edit.playbackPosition.adjustForRemoval(path);
    MnElement* held = parent.element();
    if (held && held->isKindOf(MnStaff::staticClass())) {
        // A measure leaves every staff of its score.
        MnScore* score = static_cast<MnStaff*>(held)->score();
        const int staves = score ? score->staffCount() : 0;
        for (int s = 0; s < staves; ++s) {
            EdNotePath inStaff = path;
            inStaff.staffIndex = s;
            edit.playbackPosition.adjustForRemoval(inStaff);
        }
    }
    edit.keepPlaybackPosition = true;
    context.noteInput().inputDuration = 0;
    if (held && held->isKindOf(MnChord::staticClass()) && static_cast<MnChord*>(held)->isRest())
        keep.add(held);
}

void EdDeleteCommand::cmdDelete()
{
    EdContext& context = EdContext::current();
    if (context.projectBrowserHasFocus() && context.deleteSelectedVoice())
        return;
    QuorvaneDocument* document = context.activeDocument();
    if (!document)
        return;
    EdCommand edit;
    EdView* view = context.activeView();
    if (!view)
        return;
    EdSelection& selection = view->selection();
    putTimeChangesLast(selection);
    // Before any note goes, while the lines still sing on their chords.
    const MeasuresGoing going = measuresGoing(selection);
    std::unordered_set<const MnChord*> resting;
    const std::unordered_set<const MnChord*> silent = chordsFallingSilent(selection, going, resting);
    // The words and marks that go with the music they stood on, told once
    // it went: a note deleted by itself takes its syllable in plain sight.
    int lost = linesGoingWith(going);
    if (!silent.empty())
        lost += EdSyllableKeeper::takeOffSyllables(silent, resting);
    EdSelection tiedOn;
    holdNotesTiedFromGoing(selection, silent, resting, tiedOn);

    EdSelection keep;
    // Every pass takes its element out of the selection, deleted or kept,
    // so the loop ends; elements that die on the way leave it by themselves.
    while (!selection.isEmpty()) {
        MnElement* element = selection.element(0);
        EdNotePath path(element, document->works());
        EdPointer<MnElement> parent;
        parent.set(element->parent());
        EdPointer<MnElement> alive;
        alive.set(element);

        MnElement* owner = element->parent();
        if (!owner) {
            selection.remove(element);
            if (document->removeWork(element)) {
                delete element;
                countDeletion(edit, context, path, parent, keep);
            } else {
                keep.add(element);
            }
            continue;
        }

        EdPointer<MnNote> chosen;
        if (owner->isKindOf(MnChord::staticClass())) {
            MnChord* chord = static_cast<MnChord*>(owner);
            if (chord->isGrace() && chord->noteCount() == 1)
                chosen.set(noteAfterGraceChord(chord));
        }

        if (owner->removeChild(element)) {
            if (alive.element())
                selection.remove(element);
            keep.add(chosen.element());
            countDeletion(edit, context, path, parent, keep);
            continue;
        }

        if (element->isKindOf(MnStaff::staticClass()) && owner->isKindOf(MnScore::staticClass())
            && static_cast<MnScore*>(owner)->staffCount() == 1) {
            const EdNotePath scorePath(owner, document->works());
            if (document->removeWork(owner)) {
                delete owner;
                countDeletion(edit, context, scorePath, parent, keep);
                continue;
            }
        }

        // Refused, and the only staff of a sheet's score too, which is no
        // work of its own: it stays selected.
        selection.remove(element);
        keep.add(element);
    }
    selection.addAll(keep);
    if (edit.modified) {
        // Those that went with the deletion have left the selection.
        for (int i = 0; i < tiedOn.count(); ++i)
            static_cast<MnNote*>(tiedOn.element(i))->setTied(false);
    }
    if (lost > 0 && edit.modified) {
        BcString text = BcStringResources::current().loadString(BcStringResources::wordsDeletedWithMusic);
        text.replaceAll(BcString("%1"), BcString(lost));
        context.showNotice(text);
    }
}

void EdDeleteCommand::addRows()
{
    EdCommandTable::add({57632, [](unsigned) { cmdDelete(); }, &EdCommandTable::whenSelection});
}
