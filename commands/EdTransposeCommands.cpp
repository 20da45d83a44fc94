#include "commands/EdTransposeCommands.h"

#include "commands/EdCommandTable.h"
#include "commands/EdFretNotice.h"
#include "commands/EdNoteInputCommands.h"
#include "commands/EdSelectCommands.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdMovedPitchPaths.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureAccidentals.h"
#include "model/MnMeasureSpelling.h"
#include "model/MnMovedPitchTies.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnSoundingMates.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

const int stepSizes[7] = {2, 2, 1, 2, 2, 2, 1};
const int stepPitchClasses[7] = {0, 2, 4, 5, 7, 9, 11};

// Cb Gb Db Ab Eb Bb F C G D A E B F# C#, from -7 flats to 7 sharps.
const int tonicLetters[15] = {0, 4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6, 3, 0};
const int tonicPitchClasses[15] = {11, 6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1};
const int pitchClassKeys[12] = {0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};

struct IntervalEntry
{
    int number;
    int semitones;
};

const IntervalEntry intervalEntries[25] = {
    {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 4}, {4, 5}, {4, 6}, {5, 6},
    {5, 7}, {5, 8}, {6, 7}, {6, 8}, {6, 9}, {6, 10}, {7, 9}, {7, 10}, {7, 11}, {7, 12}, {8, 11}, {8, 12},
};

int modulo12(int value)
{
    return ((value % 12) + 12) % 12;
}

// The piano key of a written pitch with its alteration: A0 = 0, C8 = 87.
int keyOf(int octave, int step, int alteration)
{
    return octave * 12 + stepPitchClasses[step] + alteration - 9;
}

MnStaff* staffOf(const MnNote* note)
{
    const MnChord* chord = note->chord();
    return chord && chord->measure() ? chord->measure()->staff() : nullptr;
}

MnScore* scoreOfNote(const MnNote* note)
{
    MnStaff* staff = staffOf(note);
    return staff ? staff->score() : nullptr;
}

// The score that a selected element lies in; null for other elements.
MnScore* scoreOfElement(MnElement* element)
{
    if (element->isKindOf(MnScore::staticClass()))
        return static_cast<MnScore*>(element);
    if (element->isKindOf(MnSheetMusic::staticClass()))
        return static_cast<MnSheetMusic*>(element)->score();
    if (element->isKindOf(MnStaff::staticClass()))
        return static_cast<MnStaff*>(element)->score();
    if (element->isKindOf(MnStaffChange::staticClass())) {
        MnStaff* staff = static_cast<MnStaffChange*>(element)->staff();
        return staff ? staff->score() : nullptr;
    }
    if (element->isKindOf(MnMeasure::staticClass())) {
        MnStaff* staff = static_cast<MnMeasure*>(element)->staff();
        return staff ? staff->score() : nullptr;
    }
    if (element->isKindOf(MnChord::staticClass())) {
        MnMeasure* measure = static_cast<MnChord*>(element)->measure();
        return measure && measure->staff() ? measure->staff()->score() : nullptr;
    }
    if (element->isKindOf(MnNote::staticClass()))
        return scoreOfNote(static_cast<MnNote*>(element));
    return nullptr;
}

void addChordNotes(const MnChord* chord, EdTransposeCommands::NoteList& list)
{
    for (int n = 0; n < chord->noteCount(); ++n)
        list.add(chord->note(n));
}

// The notes of the staff's chords whose staff time lies in [from, to).
void collectStaffSpan(MnStaff* staff, long long from, long long to, EdTransposeCommands::NoteList& list)
{
    for (int m = 0; m < staff->measureCount(); ++m) {
        const MnMeasure* measure = staff->measure(m);
        const long long start = staff->measureStartTime(m);
        if (start >= to)
            break;
        if (start + measure->length() < from)
            continue;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const long long time = start + chords[i]->time();
                if (time >= from && time < to)
                    addChordNotes(chords[i], list);
            }
        }
    }
}

void collectStaff(MnStaff* staff, EdTransposeCommands::NoteList& list)
{
    collectStaffSpan(staff, LLONG_MIN, staff->changeCount() > 0 ? staff->change(0)->startTime() : LLONG_MAX, list);
}

void collectStaffChange(MnStaffChange* change, EdTransposeCommands::NoteList& list)
{
    MnStaff* staff = change->staff();
    if (!staff)
        return;
    const int index = staff->changeArray().indexOf(change);
    if (index < 0)
        return;
    const long long to = index + 1 < staff->changeCount() ? staff->change(index + 1)->startTime() : LLONG_MAX;
    collectStaffSpan(staff, change->startTime(), to, list);
}

// Whether the selection holds what the pitch commands move: a note, or,
// for the staff-position moves, a rest.
bool holdsPitches(EdSelection& selection, bool restsToo)
{
    // A whole score's selection answers at its first element.
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* element = selection.element(i);
        if (mnAs<MnNote>(element))
            return true;
        const MnChord* chord = restsToo ? mnAs<MnChord>(element) : nullptr;
        if (chord && chord->isRest())
            return true;
    }
    return false;
}

// How many semitones a pitch command moves a note's sound at most.
int reachOf(unsigned commandId)
{
    using T = EdTransposeCommands;
    switch (commandId) {
    case T::semitoneUpId:
    case T::semitoneDownId:
        return 1;
    case T::staffPositionUpId:
    case T::staffPositionDownId:
        // A step to a written key without an accidental.
        return 2;
    default:
        return 12;
    }
}

// The frame of the six pitch commands: nothing without an active view;
// the command's hint when the selection holds nothing they move (measures
// alone, say, which Transpose key/interval takes); otherwise one
// transaction, marked when the work changed anything. The work goes through
// the selection in its order with forEachSelected, which finds the paths of
// the selection for the undo step as it goes, and shows the watch each
// measure before it moves a note of it. It tells the ties each chord or
// measure whose notes it moved; the ties left across two pitches are ended
// once every note has moved.
using PitchWork = std::function<bool(EdSelection&, EdMovedPitchPaths&, EdFretNotice::Moves&, MnMovedPitchTies&)>;
void runPitchWork(unsigned commandId, const PitchWork& work)
{
    EdContext& context = EdContext::current();
    if (!context.activeView())
        return;
    const bool restsToo = commandId == EdTransposeCommands::staffPositionUpId ||
                          commandId == EdTransposeCommands::staffPositionDownId;
    if (!holdsPitches(context.activeView()->selection(), restsToo)) {
        context.showHint(commandId);
        return;
    }
    EdCommand edit{EdCommand::PathsStatedByEdit{}};
    EdView* view = context.activeView();
    if (!view)
        return;
    static const BcArray<MnElement*> noWorks;
    QuorvaneDocument* document = context.activeDocument();
    EdMovedPitchPaths paths(document ? document->works() : noWorks);
    EdFretNotice::Moves moves(reachOf(commandId));
    MnMovedPitchTies ties;
    if (work(view->selection(), paths, moves, ties)) {
        edit.markModified();
        // A tie ended is more than a pitch moved: the words sung over the
        // notes may fall otherwise, and a note spelled anew has another path.
        if (ties.settle())
            edit.movesPitchesOnly = false;
        moves.tell();
    }
    if (document)
        document->stateMovedPitchPaths(paths);
}

// Calls f for every selected element, in the selection's order, the paths
// told of each before f and after it; true when any call changed its
// element. f moves no element but the one it is given.
template <typename F>
bool forEachSelected(EdSelection& selection, EdMovedPitchPaths& paths, F f)
{
    // A whole score's elements lie apart in memory: those a few places
    // ahead are fetched while one is worked on.
    constexpr int ahead = 8;
    const BcArray<MnElement*>& elements = selection.elementArray();
    const int count = elements.count();
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count)
            __builtin_prefetch(elements[i + ahead]);
        MnElement* element = elements[i];
        paths.before(element);
        changed |= f(element);
        paths.after(element);
    }
    return changed;
}

// Calls f for every selected note, its measure shown to the watch before;
// true when any call changed its note.
bool forEachNote(EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch, MnMovedPitchTies& ties,
                 const std::function<bool(MnNote*)>& f)
{
    return forEachSelected(selection, paths, [&](MnElement* element) {
        MnNote* note = mnAs<MnNote>(element);
        if (!note)
            return false;
        watch.watchMeasure(note->chord() ? note->chord()->measure() : nullptr);
        if (!f(note))
            return false;
        ties.chordMoved(note->chord());
        return true;
    });
}

bool moveStaffPosition(EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                       MnMovedPitchTies& ties, bool up)
{
    if (selection.countOfClass(MnNote::staticClass()) == 0) {
        // Only rests: they move by a staff line.
        return forEachSelected(selection, paths, [up](MnElement* element) {
            MnChord* rest = mnAs<MnChord>(element);
            if (!rest || !rest->isRest())
                return false;
            // From where the rest is drawn: one the layout moved clear of
            // the other voice moves on from there.
            const int position = rest->layoutRestPosition() + (up ? 2 : -2);
            return position >= -14 && position <= 6 && rest->setRestPosition(position);
        });
    }
    return forEachNote(selection, paths, watch, ties, [up](MnNote* note) {
        int step = note->step();
        int octave = note->octave();
        if (up) {
            if (step == 6)
                step = 0, ++octave;
            else if (octave > 7)
                return false;
            else
                ++step;
        } else {
            if (step == 0)
                step = 6, --octave;
            else if (octave < 1 && step != 6)
                return false;
            else
                --step;
        }
        const int oldStep = note->step();
        const int oldOctave = note->octave();
        if (!note->setOctave(octave) || !note->setStep(step)) {
            note->setOctave(oldOctave);
            note->setStep(oldStep);
            return false;
        }
        note->setAccidental(MnAccidentalNone);
        note->chord()->sortNotes();
        return true;
    });
}

// The note that the element is, else null; a note's class has no
// subclass.
MnNote* noteOf(MnElement* element)
{
    return element->dynamicClass() == MnNote::staticClass() ? static_cast<MnNote*>(element) : nullptr;
}

// Whether the elements from the index on hold every note of the measure,
// one after another in the measure's order (voice, chord, note), with other
// elements between them.
bool holdsMeasureFrom(const BcArray<MnElement*>& elements, int from, const MnMeasure* measure)
{
    int at = from;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c) {
            for (int n = 0; n < chords[c]->noteCount(); ++n) {
                // The note itself mostly: its class is asked only of others.
                const MnNote* note = chords[c]->note(n);
                while (at < elements.count() && elements[at] != note && !noteOf(elements[at]))
                    ++at;
                if (at == elements.count() || elements[at] != note)
                    return false;
                ++at;
            }
        }
    }
    return true;
}

// Calls f for every selected note, in the selection's order, with the index
// of the positions of the note's measure, the paths told of each selected
// element before f and after it, as forEachSelected does; true when any call
// changed its note. A note's spelling reaches no other measure, so one index
// serves each run of notes of one measure, and every note's measure is read
// once whatever its length, not once per note. Where plan is given, the
// notes of a measure that the selection holds whole and in the measure's
// order, as Select all takes them, are moved by the spelling it plans for
// the measure instead, where it plans one; their paths are those of the
// measure's first note with their own voice, chord and pitch. The watch is
// shown each measure before any note of it moves.
bool forEachNoteOfMeasure(EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                          MnMovedPitchTies& ties, const std::function<bool(MnNote*, MnMeasureAccidentals&)>& f,
                          const std::function<bool(const MnMeasure*, MnMeasureSpelling&)>& plan = nullptr)
{
    // A whole score's elements lie apart in memory: those a few places
    // ahead are fetched while one is worked on.
    constexpr int ahead = 8;
    const BcArray<MnElement*>& elements = selection.elementArray();
    const int count = elements.count();
    MnMeasureAccidentals accidentals;
    MnMeasureSpelling spelling;
    // The path of the first note of the measure planned, when it names the
    // note.
    EdNotePath::Levels planned;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count)
            __builtin_prefetch(elements[i + ahead]);
        MnElement* element = elements[i];
        MnNote* next = spelling.next();
        if (element == next && planned.noteStep >= 0) {
            EdNotePath::Levels path = planned;
            path.voice = spelling.nextVoice();
            path.chordIndex = spelling.nextChordIndex();
            path.noteStep = next->step();
            path.noteOctave = next->octave();
            paths.beforeNote(path);
            spelling.moveNext();
            paths.afterNote(next);
            changed = true;
            continue;
        }
        const EdNotePath::Levels& path = paths.before(element);
        MnNote* note = noteOf(element);
        if (!note) {
            paths.after(element);
            continue;
        }
        if (note == next) {
            spelling.moveNext();
            paths.afterNote(note);
            changed = true;
            continue;
        }
        const MnMeasure* measure = note->chord() ? note->chord()->measure() : nullptr;
        if (measure != accidentals.measure()) {
            // A whole selection takes a staff's measures in order: the
            // memory of those ahead is asked for while this one is spelled.
            if (measure && measure->staff())
                measure->staff()->prefetchMeasuresAhead(measure->index() - 1);
            watch.watchMeasure(measure);
            if (plan && measure && holdsMeasureFrom(elements, i, measure) && plan(measure, spelling)) {
                ties.measureMoved(measure, spelling.holdsTie());
                // A note of the measure met again later is moved through
                // an index gathered anew.
                accidentals.gather(nullptr);
                planned = path;
                spelling.moveNext();
                paths.afterNote(note);
                changed = true;
                continue;
            }
            accidentals.gather(measure);
        }
        if (f(note, accidentals)) {
            ties.chordMoved(note->chord());
            changed = true;
        }
        paths.afterNote(note);
    }
    return changed;
}

// Moves the note by the semitones from the key it sounds, to no further
// than the ends of the piano.
bool moveKeyWithin(MnNote* note, int semitones, MnMeasureAccidentals& accidentals)
{
    const int sounding = accidentals.keyNumber(note);
    const int key = std::clamp(sounding + semitones, 0, 87);
    return key != sounding && accidentals.setKeyNumber(note, key);
}

bool moveOctave(MnNote* note, bool up, MnMeasureAccidentals& accidentals)
{
    const int octave = note->octave();
    const int key = accidentals.keyNumber(note);
    // C7 goes to C8 by its octave; above it the key stops at C8. The same
    // down to A0.
    const bool byOctave = up ? (octave < 7 || (octave == 7 && key == 75)) : (octave > 1 || (octave == 1 && key > 11));
    if (!byOctave)
        return moveKeyWithin(note, up ? 12 : -12, accidentals);
    if (!note->setOctave(up ? octave + 1 : octave - 1))
        return false;
    accidentals.noteMoved(note);
    note->chord()->sortNotes();
    return true;
}

// The notes of both voices of the measure.
int noteCountOf(const MnMeasure* measure)
{
    int count = 0;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c)
            count += chords[c]->noteCount();
    }
    return count;
}

// Tells the ties the notes a transposition moved: a measure whose every
// note moved as a whole, else each moved note's chord.
void tellMoved(const BcArray<MnNote*>& notes, MnMovedPitchTies& ties)
{
    std::vector<const MnMeasure*> measures;
    std::unordered_map<const MnMeasure*, int> movedIn;
    for (int i = 0; i < notes.count(); ++i) {
        const MnChord* chord = notes[i]->chord();
        const MnMeasure* measure = chord ? chord->measure() : nullptr;
        if (measure && movedIn[measure]++ == 0)
            measures.push_back(measure);
    }
    std::unordered_set<const MnMeasure*> whole;
    for (const MnMeasure* measure : measures) {
        if (noteCountOf(measure) == movedIn[measure]) {
            ties.measureMoved(measure);
            whole.insert(measure);
        }
    }
    for (int i = 0; i < notes.count(); ++i) {
        MnChord* chord = notes[i]->chord();
        if (chord && whole.count(chord->measure()) == 0)
            ties.chordMoved(chord);
    }
}

bool validChoice(const EdContext::TransposeChoice& choice)
{
    return choice.mode >= 0 && choice.mode <= 2 && choice.keyEntry >= 0 && choice.keyEntry <= 14 &&
           choice.intervalEntry >= 0 && choice.intervalEntry <= 24 && choice.semitones >= -32 &&
           choice.semitones <= 32 && choice.direction >= 0 && choice.direction <= 2;
}

// How many semitones the dialog's choice moves a note's sound at most:
// within an octave, and by semitones the whole octaves of the count too.
int reachOfChoice(const EdContext::TransposeChoice& choice)
{
    return choice.mode == 2 ? 12 + 12 * (std::abs(choice.semitones) / 12) : 12;
}

// One score's notes by the dialog's choice; true when any changed.
bool transposeByChoice(const EdContext::TransposeChoice& choice, const BcArray<MnNote*>& notes)
{
    using T = EdTransposeCommands;
    const bool keys = choice.changeKeySignatures;
    const bool doubles = choice.useDoubleAccidentals;
    switch (choice.mode) {
    case 0:
        return T::transposeToKey(choice.keyEntry - 7, choice.direction, keys, doubles, notes);
    case 1: {
        int number = 0;
        int semitones = 0;
        if (!T::intervalOfEntry(choice.intervalEntry, number, semitones))
            return false;
        if (choice.direction == 1)
            number = -number, semitones = -semitones;
        return T::transposeNotes(number, semitones, keys, T::noTarget, doubles, notes);
    }
    default: {
        // The key from the count within the octave; the whole octaves of
        // the count move the notes on by their octave.
        const int reference = T::transposeReferenceKey(notes);
        const int pitchClass = modulo12(choice.semitones + T::tonicPitchClass(reference));
        const int octaves = choice.semitones / 12;
        return T::transposeToKey(T::keyOfPitchClass(pitchClass), choice.semitones < 0 ? 1 : 0, keys, doubles, notes,
                                 octaves);
    }
    }
}

}

int EdTransposeCommands::stepSize(int step)
{
    return step >= 0 && step <= 6 ? stepSizes[step] : 0;
}

int EdTransposeCommands::tonicLetter(int key)
{
    return key >= -7 && key <= 7 ? tonicLetters[key + 7] : 0;
}

int EdTransposeCommands::tonicPitchClass(int key)
{
    return key >= -7 && key <= 7 ? tonicPitchClasses[key + 7] : 0;
}

int EdTransposeCommands::keyOfPitchClass(int pitchClass)
{
    return pitchClass >= 0 && pitchClass <= 11 ? pitchClassKeys[pitchClass] : 0;
}

bool EdTransposeCommands::intervalOfEntry(int entry, int& number, int& semitones)
{
    if (entry < 0 || entry > 24)
        return false;
    number = intervalEntries[entry].number;
    semitones = intervalEntries[entry].semitones;
    return true;
}

bool EdTransposeCommands::NoteList::add(MnNote* note)
{
    if (!note || !members.insert(note).second)
        return false;
    collected.add(note);
    sorted = false;
    return true;
}

const BcArray<MnNote*>& EdTransposeCommands::NoteList::notes()
{
    if (sorted)
        return collected;
    // Reversed, then one stable sort: among equal times the later first.
    std::vector<std::pair<int, MnNote*>> timed;
    timed.reserve(size_t(collected.count()));
    for (int i = collected.count() - 1; i >= 0; --i)
        timed.emplace_back(staffTimeOf(collected[i]), collected[i]);
    std::stable_sort(timed.begin(), timed.end(),
                     [](const std::pair<int, MnNote*>& a, const std::pair<int, MnNote*>& b) { return a.first < b.first; });
    for (int i = 0; i < collected.count(); ++i)
        collected[i] = timed[size_t(i)].second;
    sorted = true;
    return collected;
}

int EdTransposeCommands::staffTimeOf(const MnNote* note)
{
    const MnChord* chord = note->chord();
    if (!chord || !chord->measure())
        return 0;
    return chord->measure()->startTime() + chord->time();
}

bool EdTransposeCommands::transposePitch(int& octave, int& step, int& alteration, int semitones, int diatonicSteps,
                                         bool allowDouble)
{
    if (step < 0 || step > 6)
        return false;
    int n = step + diatonicSteps;
    int o = octave;
    while (n > 6)
        n -= 7, ++o;
    while (n < 0)
        n += 7, --o;
    int covered = 0;
    for (int i = 0; i < diatonicSteps; ++i)
        covered += stepSizes[(step + i) % 7];
    for (int i = 1; i <= -diatonicSteps; ++i)
        covered -= stepSizes[((step - i) % 7 + 7) % 7];

    const int limit = allowDouble ? 2 : 1;
    int a = alteration + semitones - covered;
    // Each letter moves the alteration by one or two towards the limit.
    for (int guard = 0; guard < 64 && (a > limit || a < -limit); ++guard) {
        if (a > limit) {
            covered += stepSizes[n];
            if (++n > 6)
                n = 0, ++o;
        } else {
            if (--n < 0)
                n = 6, --o;
            covered -= stepSizes[n];
        }
        a = alteration + semitones - covered;
    }
    if (a > limit || a < -limit)
        return false;
    octave = o;
    step = n;
    alteration = a;
    return true;
}

void EdTransposeCommands::collectTransposedNotes(MnElement* element, MnScore* score, NoteList& list)
{
    if (!element || !score)
        return;
    if (MnNote* note = mnAs<MnNote>(element)) {
        if (scoreOfNote(note) == score)
            list.add(note);
    } else if (MnMeasure* measure = mnAs<MnMeasure>(element)) {
        if (!measure->staff() || measure->staff()->score() != score)
            return;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                addChordNotes(chords[i], list);
        }
    } else if (MnStaff* staff = mnAs<MnStaff>(element)) {
        if (staff->score() == score)
            collectStaff(staff, list);
    } else if (MnStaffChange* change = mnAs<MnStaffChange>(element)) {
        if (change->staff() && change->staff()->score() == score)
            collectStaffChange(change, list);
    } else if (element == score) {
        for (int s = 0; s < score->staffCount(); ++s) {
            MnStaff* each = score->staff(s);
            collectStaff(each, list);
            for (int c = 0; c < each->changeCount(); ++c)
                collectStaffChange(each->change(c), list);
        }
    } else if (MnSheetMusic* sheet = mnAs<MnSheetMusic>(element)) {
        if (sheet->score() == score)
            collectTransposedNotes(score, score, list);
    }
}

int EdTransposeCommands::transposeReferenceKey(const BcArray<MnNote*>& notes)
{
    if (notes.isEmpty())
        return 0;
    MnStaff* highest = nullptr;
    for (int i = 0; i < notes.count(); ++i) {
        MnStaff* staff = staffOf(notes[i]);
        if (staff && (!highest || staff->index() < highest->index()))
            highest = staff;
    }
    if (!highest)
        return 0;
    const MnStaffDefinition* definition = highest->definitionAt(staffTimeOf(notes[0]), false);
    return definition ? definition->key() : highest->key();
}

// Writes the alteration the note had, keeping its letter, or, where that no
// longer gives the key, spells the key anew. The key number alone cannot
// tell: it stops at the ends of the piano.
static void keepSounding(MnNote* note, int alteration, int key)
{
    if (note->effectiveAccidental() == alteration && note->keyNumber() == key)
        return;
    if (!note->setAlteration(alteration) || note->keyNumber() != key)
        note->setKeyNumber(key);
}

bool EdTransposeCommands::transposeNotes(int intervalNumber, int semitones, bool changeKeySignatures, int targetKey,
                                         bool allowDouble, const BcArray<MnNote*>& notes, int octaves)
{
    if (notes.isEmpty())
        return false;
    // Read before anything moves: the key signatures and the earlier notes
    // of a measure decide how a note sounds.
    std::vector<int> alterations(size_t(notes.count()));
    std::vector<int> soundingKeys(size_t(notes.count()));
    std::vector<int> times(size_t(notes.count()));
    for (int i = 0; i < notes.count(); ++i) {
        alterations[size_t(i)] = notes[i]->effectiveAccidental();
        soundingKeys[size_t(i)] = notes[i]->keyNumber();
        times[size_t(i)] = staffTimeOf(notes[i]);
    }
    std::vector<int> order(size_t(notes.count()));
    for (int i = 0; i < notes.count(); ++i)
        order[size_t(i)] = i;
    if (!std::is_sorted(times.begin(), times.end()))
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[size_t(a)] < times[size_t(b)]; });

    // The notes that are not transposed but may sound otherwise once the
    // others moved: those of the measures the moving notes lie in, which an
    // accidental written there would carry onto, and those under a moved
    // key signature. What they sound is read before anything changes.
    NoteList unmoved;
    std::unordered_set<const MnNote*> moving;
    auto isMoving = [&](const MnNote* note) {
        if (moving.empty())
            moving.insert(notes.data(), notes.data() + notes.count());
        return moving.count(note) > 0;
    };
    {
        // A measure whose every note moves has none to look for.
        std::vector<const MnMeasure*> touched;
        std::unordered_map<const MnMeasure*, int> movingIn;
        for (int i = 0; i < notes.count(); ++i) {
            const MnChord* chord = notes[i]->chord();
            const MnMeasure* measure = chord ? chord->measure() : nullptr;
            if (measure && movingIn[measure]++ == 0)
                touched.push_back(measure);
        }
        for (const MnMeasure* measure : touched) {
            if (noteCountOf(measure) == movingIn[measure])
                continue;
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = 0; n < chords[c]->noteCount(); ++n) {
                        if (!isMoving(chords[c]->note(n)))
                            unmoved.add(chords[c]->note(n));
                    }
                }
            }
        }
    }

    std::vector<std::pair<MnStaffDefinition*, int>> moved;
    if (changeKeySignatures) {
        std::vector<MnStaffDefinition*> definitions;
        std::unordered_set<MnStaffDefinition*> seen;
        for (int i = 0; i < notes.count(); ++i) {
            MnStaff* staff = staffOf(notes[i]);
            MnStaffDefinition* definition = staff ? staff->definitionAt(times[size_t(i)], false) : nullptr;
            if (definition && seen.insert(definition).second)
                definitions.push_back(definition);
        }
        const bool hasTarget = targetKey >= -7 && targetKey <= 7;
        // The moving notes first: what the definitions add beyond them stays.
        NoteList under;
        for (int i = 0; i < notes.count(); ++i)
            under.add(notes[i]);
        const int movingCount = under.count();
        for (MnStaffDefinition* definition : definitions) {
            int key = keyOfPitchClass(modulo12(semitones + tonicPitchClass(definition->key())));
            if (hasTarget && tonicPitchClass(key) == tonicPitchClass(targetKey))
                key = targetKey;
            if (key == definition->key())
                continue;
            moved.emplace_back(definition, key);
            MnStaff* staff = mnAs<MnStaff>(definition);
            if (MnStaffChange* change = mnAs<MnStaffChange>(definition))
                staff = change->staff();
            collectTransposedNotes(definition, staff ? staff->score() : nullptr, under);
        }
        if (under.count() > movingCount) {
            const BcArray<MnNote*>& byTime = under.notes();
            for (int i = 0; i < byTime.count(); ++i) {
                if (!isMoving(byTime[i]))
                    unmoved.add(byTime[i]);
            }
        }
    }

    // What a note must sound once the transposition is done.
    struct Sounding
    {
        MnNote* note;
        int time, alteration, key;
    };
    std::vector<Sounding> staying;
    {
        const BcArray<MnNote*>& byTime = unmoved.notes();
        staying.reserve(size_t(byTime.count()));
        for (int i = 0; i < byTime.count(); ++i) {
            MnNote* note = byTime[i];
            staying.push_back({note, staffTimeOf(note), note->effectiveAccidental(), note->keyNumber()});
        }
    }
    for (const auto& [definition, key] : moved)
        definition->setKey(key);

    // Each note is written against the notes before it in its measure, so
    // the notes take their turn by time, the staying ones after the moving
    // ones of their time: an accidental of a moved note carries onto them.
    // Notes of one time in different voices carry onto one another both
    // ways, so a time's notes that share a staff position are written again
    // until each sounds what it must.
    std::vector<Sounding> written;
    auto settleTime = [&]() {
        bool shared = false;
        for (size_t a = 0; a < written.size() && !shared; ++a) {
            for (size_t b = a + 1; b < written.size() && !shared; ++b) {
                const MnNote* x = written[a].note;
                const MnNote* y = written[b].note;
                // The notes' own fields first: most pairs differ there.
                shared = x->step() == y->step() && x->octave() == y->octave() && x->chord() != y->chord() &&
                         x->chord()->measure() == y->chord()->measure();
            }
        }
        // Each round leaves one more note with its accidental written.
        for (size_t round = 0; shared && round < written.size(); ++round) {
            bool again = false;
            for (const Sounding& s : written) {
                if (s.note->effectiveAccidental() != s.alteration || s.note->keyNumber() != s.key) {
                    keepSounding(s.note, s.alteration, s.key);
                    again = true;
                }
            }
            shared = again;
        }
        written.clear();
    };
    size_t nextStaying = 0;
    const int steps = intervalNumber > 0 ? intervalNumber - 1 : intervalNumber < 0 ? intervalNumber + 1 : 0;
    for (size_t o = 0; o < order.size() || nextStaying < staying.size();) {
        const int time = std::min(o < order.size() ? times[size_t(order[o])] : INT_MAX,
                                  nextStaying < staying.size() ? staying[nextStaying].time : INT_MAX);
        for (; o < order.size() && times[size_t(order[o])] == time; ++o) {
            const int i = order[o];
            MnNote* note = notes[i];
            int octave = note->octave();
            int step = note->step();
            int alteration = alterations[size_t(i)];
            bool moves = transposePitch(octave, step, alteration, semitones, steps, allowDouble);
            octave += octaves;
            const int key = keyOf(octave, step, alteration);
            if (!moves || key < 0 || key > 87) {
                // A note that would leave the piano stays where it sounds, under
                // the new key signature and the notes moved before it.
                keepSounding(note, alterations[size_t(i)], soundingKeys[size_t(i)]);
                written.push_back({note, time, alterations[size_t(i)], soundingKeys[size_t(i)]});
                continue;
            }
            MnChord* chord = note->chord();
            // A chord is one time of its measure: an accidental written on the
            // note would carry onto the chord's other notes at its old or new
            // staff position, and make a unison of C and C sharp moved alike.
            MnSoundingMates mates;
            mates.hold(chord, note, note->step(), note->octave());
            mates.hold(chord, note, step, octave);
            if (octave != note->octave() && note->setOctave(octave))
                chord->sortNotes();
            if (step != note->step() && note->setStep(step))
                chord->sortNotes();
            note->setAlteration(alteration);
            mates.keepSounding();
            written.push_back({note, time, note->effectiveAccidental(), note->keyNumber()});
        }
        for (; nextStaying < staying.size() && staying[nextStaying].time == time; ++nextStaying) {
            const Sounding& s = staying[nextStaying];
            keepSounding(s.note, s.alteration, s.key);
            written.push_back(s);
        }
        settleTime();
    }
    return true;
}

bool EdTransposeCommands::transposeToKey(int targetKey, int direction, bool changeKeySignatures, bool allowDouble,
                                         const BcArray<MnNote*>& notes, int octaves)
{
    if (targetKey < -7 || targetKey > 7 || notes.isEmpty())
        return false;
    const int reference = transposeReferenceKey(notes);
    const int distance = modulo12(tonicPitchClass(targetKey) - tonicPitchClass(reference));
    if (distance == 0) {
        // The same tonic: only whole octaves move, in the key as it is.
        return octaves != 0 && transposeNotes(1, 0, false, noTarget, allowDouble, notes, octaves);
    }
    int semitones = distance;
    if (direction == 1 || (direction == 2 && distance > 6))
        semitones = distance - 12;
    int letters = ((tonicLetter(targetKey) - tonicLetter(reference)) % 7 + 7) % 7;
    if (semitones < 0 && letters > 0)
        letters -= 7;
    const int number = letters >= 0 ? letters + 1 : letters - 1;
    return transposeNotes(number, semitones, changeKeySignatures, targetKey, allowDouble, notes, octaves);
}

void EdTransposeCommands::cmdTransposeStaffPositionUp()
{
    runPitchWork(staffPositionUpId, [](EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                                          MnMovedPitchTies& ties) {
        return moveStaffPosition(selection, paths, watch, ties, true);
    });
}

void EdTransposeCommands::cmdTransposeStaffPositionDown()
{
    runPitchWork(staffPositionDownId, [](EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                                          MnMovedPitchTies& ties) {
        return moveStaffPosition(selection, paths, watch, ties, false);
    });
}

void EdTransposeCommands::cmdTransposeSemitoneUp()
{
    runPitchWork(semitoneUpId, [](EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                                          MnMovedPitchTies& ties) {
        return forEachNoteOfMeasure(
            selection, paths, watch, ties,
            [](MnNote* note, MnMeasureAccidentals& accidentals) { return moveKeyWithin(note, 1, accidentals); },
            [](const MnMeasure* measure, MnMeasureSpelling& spelling) { return spelling.plan(measure, 1); });
    });
}

void EdTransposeCommands::cmdTransposeSemitoneDown()
{
    runPitchWork(semitoneDownId, [](EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                                          MnMovedPitchTies& ties) {
        return forEachNoteOfMeasure(
            selection, paths, watch, ties,
            [](MnNote* note, MnMeasureAccidentals& accidentals) { return moveKeyWithin(note, -1, accidentals); },
            [](const MnMeasure* measure, MnMeasureSpelling& spelling) { return spelling.plan(measure, -1); });
    });
}

void EdTransposeCommands::cmdTransposeOctaveUp()
{
    runPitchWork(octaveUpId, [](EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                                          MnMovedPitchTies& ties) {
        return forEachNoteOfMeasure(selection, paths, watch, ties, [](MnNote* note, MnMeasureAccidentals& accidentals) {
            return moveOctave(note, true, accidentals);
        });
    });
}

void EdTransposeCommands::cmdTransposeOctaveDown()
{
    runPitchWork(octaveDownId, [](EdSelection& selection, EdMovedPitchPaths& paths, EdFretNotice::Moves& watch,
                                          MnMovedPitchTies& ties) {
        return forEachNoteOfMeasure(selection, paths, watch, ties, [](MnNote* note, MnMeasureAccidentals& accidentals) {
            return moveOctave(note, false, accidentals);
        });
    });
}

void EdTransposeCommands::cmdTransposeKeyInterval()
{
    EdContext& context = EdContext::current();
    EdView* view = context.activeView();
    if (!view)
        return;
    bool selectedHere = false;
    if (view->selection().isEmpty()) {
        EdSelectCommands::cmdSelectAllOfClass(MnNote::staticClass());
        selectedHere = true;
    }
    bool confirmed = false;
    {
        EdCommand edit;
        edit.movesPitchesOnly = true;
        view = context.activeView();
        if (!view)
            return;
        EdSelection& selection = view->selection();
        std::vector<MnScore*> scores;
        for (int i = 0; i < selection.count(); ++i) {
            MnScore* score = scoreOfElement(selection.element(i));
            if (score && std::find(scores.begin(), scores.end(), score) == scores.end())
                scores.push_back(score);
        }
        if (scores.empty()) {
            context.showHint(keyIntervalId);
        } else {
            EdContext::TransposeChoice choice;
            choice.mode = 0;
            choice.keyEntry = 0;
            choice.intervalEntry = 0;
            choice.semitones = 1;
            choice.direction = 2;
            choice.changeKeySignatures = true;
            choice.useDoubleAccidentals = true;
            confirmed = context.runTransposeDialog(choice) && validChoice(choice);
            EdFretNotice::Moves moves(reachOfChoice(choice));
            MnMovedPitchTies ties;
            for (size_t s = 0; confirmed && s < scores.size(); ++s) {
                NoteList list;
                for (int i = 0; i < selection.count(); ++i)
                    collectTransposedNotes(selection.element(i), scores[s], list);
                const BcArray<MnNote*>& notes = list.notes();
                moves.watch(std::vector<const MnNote*>(notes.data(), notes.data() + notes.count()));
                if (list.count() > 0 && transposeByChoice(choice, notes)) {
                    edit.markModified();
                    tellMoved(notes, ties);
                }
            }
            if (ties.settle())
                edit.movesPitchesOnly = false;
            moves.tell();
        }
    }
    if (selectedHere && !confirmed)
        EdNoteInputCommands::cmdClearInput();
}

void EdTransposeCommands::addRows()
{
    using T = EdCommandTable;
    T::add({staffPositionUpId, [](unsigned) { cmdTransposeStaffPositionUp(); }, &T::whenScore});
    T::add({staffPositionDownId, [](unsigned) { cmdTransposeStaffPositionDown(); }, &T::whenScore});
    T::add({semitoneUpId, [](unsigned) { cmdTransposeSemitoneUp(); }, &T::whenScore});
    T::add({semitoneDownId, [](unsigned) { cmdTransposeSemitoneDown(); }, &T::whenScore});
    T::add({octaveUpId, [](unsigned) { cmdTransposeOctaveUp(); }, &T::whenScore});
    T::add({octaveDownId, [](unsigned) { cmdTransposeOctaveDown(); }, &T::whenScore});
    T::add({keyIntervalId, [](unsigned) { cmdTransposeKeyInterval(); }, &T::whenScore});
}
