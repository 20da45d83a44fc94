/*
 * Copies music in two forms. A selection of notes and chords becomes EdClipNote records, with
 * times counted from the earliest record and staff indices counted from the first record's staff.
 * Any other element makes the clipboard own a copy of its sheet music or a cropped clone of its
 * score, with selected holding the clone's counterparts of the chosen elements. copyMeasures
 * appends records for whole measures that keep their time, and pasteItems hands out fresh copies
 * of the owned works. A ModelClipboard adapter wraps an EdClipboard and is installed for the model
 * to use.
 */
#include "editing/EdClipboard.h"

#include "editing/EdCursor.h"
#include "editing/EdNotePath.h"
#include "model/MnChord.h"
#include "model/MnClipboard.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureAccidentals.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <climits>

BC_IMPLEMENT_CREATABLE_CLASS(EdClipboard)

EdClipboard::EdClipboard() = default;

EdClipboard::~EdClipboard()
{
    // Clearing on destruction drops the records, the owned clones and the selection of their
    // elements together.
    clear();
}

void EdClipboard::clear()
{
    records.removeAll();
    // The clones' elements leave the live selection as they die.
    owned.clear();
    // The selection is emptied after the clones go, so it holds no element of a dead clone.
    selected.clear();
}

// The written value: undotted, plus half of it when dotted.
static int writtenValue(const MnChord* chord)
{
    const int undotted = chord->undottedDuration();
    // For example, an undotted 480 that is dotted gives 720.
    return chord->isDotted() ? undotted + undotted / 2 : undotted;
}

// The tuplet a chord begins, or its distance from the first chord of the
// tuplet that covers it, in sounding and in written ticks.
static void setTupletFields(EdClipNote& record, const MnChord* chord)
{
    // A chord that starts a tuplet records the tuplet itself and no offset.
    if (const MnTuplet* tuplet = chord->tuplet()) {
        record.startsTuplet = true;
        record.tupletSpan = tuplet->span();
        record.tupletNumber = tuplet->number();
        record.tupletAlternative = tuplet->isAlternative();
        return;
    }
    // Otherwise the record looks for the voice's tuplet chord covering this time, if there is one.
    const MnChord* first = chord->measure()->tupletChordAt(chord->voice(), chord->time());
    // A normal below 1 is skipped, so the scaling below never divides by zero.
    if (!first || first->normal() < 1)
        return;
    record.tupletOffset = chord->time() - first->time();
    // Sounding ticks are scaled by actual / normal, widened to long long for the product. For
    // example, actual 3 and normal 2 turn 320 into 480.
    record.tupletNotatedOffset = int((long long)record.tupletOffset * first->actual() / first->normal());
}

EdClipNote EdClipboard::recordOf(const MnChord* chord, const MnNote* note, int line)
{
    EdClipNote record;
    // A record with no note stands for a whole selected chord: it is a rest, untied, with key 39.
    record.isRest = !note;
    record.tied = note && note->isTied();
    record.key = note ? note->keyNumber() : 39;
    record.duration = writtenValue(chord);
    // Absolute staff time: the measure's start plus the chord's time within it.
    record.time = chord->measure()->startTime() + chord->time();
    // A grace chord counts back from the main chord it precedes; one that
    // ends the staff stands alone at its own time.
    const MnChord* main = nullptr;
    const int distance = EdCursor::graceRun(chord, &main);
    if (distance > 0 && main) {
        record.time = main->measure()->startTime() + main->time();
        record.graceIndex = distance;
    }
    record.voice = chord->voice();
    // The line is the staff index given by the caller; copy() later rebases it.
    record.line = line;
    setTupletFields(record, chord);
    if (note)
        record.takeWritingOf(note);
    record.chord = EdClipNote::ChordSettings::of(chord);
    return record;
}

bool EdClipboard::copy(const EdSelection& selection)
{
    // Clearing first means a failed copy leaves the clipboard empty.
    clear();
    // Notes and chords become records in one walk, so each element is
    // fetched from memory once; any other element makes the copy a clone of
    // its work instead.
    // One record at most per selected element: one block, filled once.
    records.setCapacity(selection.count());
    const MnScore* score = nullptr;
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* element = selection.element(i);
        const MnNote* note = nullptr;
        const MnChord* chord = nullptr;
        if (element->isKindOf(MnNote::staticClass())) {
            note = static_cast<const MnNote*>(element);
            chord = note->chord();
        } else if (element->isKindOf(MnChord::staticClass())) {
            chord = static_cast<const MnChord*>(element);
        } else {
            // One element that is neither a note nor a chord discards the records gathered so far
            // and switches the whole copy to clones.
            records.removeAll();
            return copyOthers(selection);
        }
        const MnStaff* staff = chord ? chord->staff() : nullptr;
        // A chord without a staff gives no record.
        if (!staff)
            continue;
        // The first score met wins. Notes and chords from other scores are skipped without failing
        // the copy.
        if (!score)
            score = staff->score();
        else if (staff->score() != score)
            continue;
        // A selected chord gives one record with a null note, so it is copied as a rest.
        records.add(recordOf(chord, note, staff->index()));
    }
    if (records.isEmpty())
        return false;

    // Records are ordered by staff, then time, then grace index.
    const auto before = [](const EdClipNote& a, const EdClipNote& b) {
        if (a.line != b.line)
            return a.line < b.line;
        if (a.time != b.time)
            return a.time < b.time;
        return a.graceIndex < b.graceIndex;
    };
    // A selection made in score order is mostly sorted already.
    if (!std::is_sorted(records.data(), records.data() + records.count(), before))
        std::stable_sort(records.data(), records.data() + records.count(), before);
    // After sorting, records[0] has the lowest line. The earliest time still needs a scan, because
    // another staff may start sooner.
    int earliest = records[0].time;
    int lowestLine = records[0].line;
    for (int i = 1; i < records.count(); ++i)
        earliest = std::min(earliest, records[i].time);
    for (int i = 0; i < records.count(); ++i) {
        records[i].time -= earliest;
        records[i].line -= lowestLine;
    }
    return true;
}

bool EdClipboard::copyOthers(const EdSelection& selection)
{
    EdSelection others;
    // Notes and chords are left out of the clone's selection.
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* element = selection.element(i);
        if (!element->isKindOf(MnNote::staticClass()) && !element->isKindOf(MnChord::staticClass()))
            others.add(element);
    }
    return copyElements(others);
}

// The nearest element of the class at or above the element.
template <class T>
static T* atOrAbove(MnElement* element)
{
    // The walk starts with the element itself, so a score passed in returns that score.
    for (MnElement* walk = element; walk; walk = walk->parent()) {
        if (walk->isKindOf(T::staticClass()))
            return static_cast<T*>(walk);
    }
    return nullptr;
}

bool EdClipboard::copyElements(const EdSelection& elements)
{
    // The works the elements lie in: sheet musics first, then scores that
    // no sheet of the list shows as its own.
    BcArray<MnElement*> candidates;
    for (int i = 0; i < elements.count(); ++i) {
        MnElement* element = elements.element(i);
        if (element->isKindOf(MnSheetMusic::staticClass()) && candidates.indexOf(element) < 0)
            candidates.add(element);
    }
    for (int i = 0; i < elements.count(); ++i) {
        MnScore* score = atOrAbove<MnScore>(elements.element(i));
        if (!score || candidates.indexOf(score) >= 0)
            continue;
        // A score whose parent is already a candidate sheet is left to that sheet.
        if (score->parent() && candidates.indexOf(score->parent()) >= 0)
            continue;
        candidates.add(score);
    }
    if (candidates.isEmpty())
        return false;

    // Only the first candidate is copied. A sheet music is copied whole, and selected stays empty
    // for it.
    MnElement* work = candidates[0];
    if (work->isKindOf(MnSheetMusic::staticClass())) {
        std::unique_ptr<MnSheetMusic> sheet(new MnSheetMusic());
        if (!sheet->copyFrom(work))
            return false;
        owned.emplace_back(std::move(sheet));
        return true;
    }
    return copyScore(static_cast<MnScore*>(work), elements);
}

bool EdClipboard::copyScore(MnScore* score, const EdSelection& elements)
{
    std::unique_ptr<MnScore> clone(new MnScore());
    if (!clone->copyFrom(score))
        return false;

    // One-element root lists let an EdNotePath found in the original resolve to the same place in
    // the clone.
    BcArray<MnElement*> original;
    original.add(score);
    BcArray<MnElement*> copied;
    copied.add(clone.get());
    for (int i = 0; i < elements.count(); ++i) {
        MnElement* element = elements.element(i);
        // Elements of other scores are ignored.
        if (atOrAbove<MnScore>(element) != score)
            continue;
        const EdNotePath path(element, original);
        if (!path.isUnset()) {
            selected.add(path.resolve(copied));
            continue;
        }
        // A staff change with no path of its own is replaced by the measures and chords it
        // governs, except those already in the selection.
        if (!element->isKindOf(MnStaffChange::staticClass()))
            continue;
        BcArray<MnElement*> span;
        collectStaffChangeSpan(static_cast<MnStaffChange*>(element), span);
        for (int k = 0; k < span.count(); ++k) {
            if (!elements.contains(span[k]))
                selected.add(EdNotePath(span[k], original).resolve(copied));
        }
    }
    // If cropping fails, the clone and the counterparts found in it are dropped, and the copy
    // returns false.
    if (!cropScore(clone.get(), selected)) {
        clone.reset();
        selected.clear();
        return false;
    }
    owned.emplace_back(std::move(clone));
    return true;
}

bool EdClipboard::pasteItems(EdSelection* made) const
{
    // Without a collection no one would own the works.
    if (!made)
        return false;
    bool any = false;
    for (const std::unique_ptr<MnElement>& clone : owned) {
        std::unique_ptr<MnElement> work;
        // Each paste gets a new work of the clone's class, copied from the clone, so the clipboard
        // keeps its clones for later pastes.
        if (clone->isKindOf(MnSheetMusic::staticClass()))
            work.reset(new MnSheetMusic());
        else if (clone->isKindOf(MnScore::staticClass()))
            work.reset(new MnScore());
        // Owned elements of any other class are skipped.
        if (!work || !work->copyFrom(clone.get()))
            continue;
        // made takes ownership through release().
        made->add(work.release());
        any = true;
    }
    return any;
}

void EdClipboard::collectStaffChangeSpan(MnStaffChange* change, BcArray<MnElement*>& out)
{
    MnStaff* staff = change ? change->staff() : nullptr;
    if (!staff)
        return;
    // The change governs from its time up to the next change of its staff.
    const int from = change->startTime();
    int to = INT_MAX;
    const int index = staff->changeArray().indexOf(change);
    // The last change of the staff governs up to INT_MAX.
    if (index >= 0 && index + 1 < staff->changeCount())
        to = staff->change(index + 1)->startTime();
    for (int m = 0; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        const int start = staff->measureStartTime(m);
        const int lastTick = start + measure->length() - 1;
        // lastTick is inclusive. For example, a measure starting at 1920 with length 1920 ends at
        // tick 3839, so a change at 3840 leaves it out.
        if (lastTick < from || start >= to)
            continue;
        // A measure that lies wholly inside the span is added as a whole; otherwise each of its
        // chords is tested against [from, to).
        if (start >= from && lastTick < to) {
            out.add(measure);
            continue;
        }
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const int time = start + chords[i]->time();
                if (time >= from && time < to)
                    out.add(chords[i]);
            }
        }
    }
}

static void widen(int* start, int* end, int from, int to)
{
    // A negative bound means none has been set yet, and the first span sets it.
    if (*start < 0 || from < *start)
        *start = from;
    if (*end < 0 || to > *end)
        *end = to;
}

void EdClipboard::selectedTimeSpan(MnStaff* staff, const EdSelection& selected, int* start, int* end)
{
    if (!staff || !start || !end)
        return;
    // A selected staff spans from 0 to its total ticks, and its measures are not looked at.
    if (selected.contains(staff)) {
        widen(start, end, 0, staff->totalTicks());
        return;
    }
    for (int m = 0; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        const int measureStart = staff->measureStartTime(m);
        if (selected.contains(measure)) {
            widen(start, end, measureStart, measureStart + measure->length());
            continue;
        }
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const MnChord* chord = chords[i];
                // A chord counts when it, or any one of its notes, is selected.
                bool chosen = selected.contains(chord);
                for (int n = 0; n < chord->noteCount() && !chosen; ++n)
                    chosen = selected.contains(chord->note(n));
                if (!chosen)
                    continue;
                const int time = measureStart + chord->time();
                // Grace chords take no time. Others sound duration * normal / actual, so a triplet
                // chord written as 480 with normal 2 and actual 3 spans 320.
                const int length = chord->isGrace() || chord->actual() < 1
                                       ? 0
                                       : int((long long)chord->duration() * chord->normal() / chord->actual());
                widen(start, end, time, time + length);
            }
        }
    }
}

// Keeps the lyric lines of a staff to the syllables sung in [from, to): a
// line that begins earlier loses its syllables before from and starts at
// the first one it keeps.
static void cropLyrics(MnStaff* staff, int from, int to)
{
    // The walk runs backward because lines may be removed from the array during it.
    for (int i = staff->lyricArray().count() - 1; i >= 0; --i) {
        MnLyric* lyric = staff->lyricArray()[i];
        const int start = lyric->start();
        // A line starting inside the span is cut to end at to.
        if (start >= from && start < to) {
            lyric->truncate(to - start);
            continue;
        }
        int dropped = 0;
        int firstKept = -1;
        // For a line starting before from, leading syllables are counted until one sounds at or
        // after from. For example, with from 1920 and onsets 0, 960 and 2400, dropped is 2 and
        // firstKept is 2400.
        if (start < from) {
            MnLyricIterator walk(lyric);
            for (walk.begin(); !walk.atEnd(); walk.next()) {
                const int onset = walk.start->measure()->startTime() + walk.start->time();
                if (onset >= from) {
                    firstKept = onset;
                    break;
                }
                ++dropped;
            }
        }
        // The line is removed when it starts at or after to, when no syllable reaches from, or
        // when the leading syllables cannot be removed.
        if (firstKept < 0 || (dropped > 0 && !lyric->removeLeadingSyllables(dropped))) {
            staff->removeChild(lyric);
            continue;
        }
        lyric->setStart(firstKept);
        lyric->truncate(to - firstKept);
    }
}

// Crops the clone to the measures first..last.
static void cropToMeasures(MnScore* clone, int first, int last)
{
    MnStaff* firstStaff = clone->staff(0);
    // The span is taken from the first staff's measure start times and applied to every staff.
    const int from = firstStaff->measureStartTime(first);
    const int to = firstStaff->measureStartTime(last + 1);
    for (int s = 0; s < clone->staffCount(); ++s) {
        MnStaff* staff = clone->staff(s);
        // The clef and key in effect at from become the staff's own, as the definitions before
        // from may be removed with their measures.
        const MnStaffDefinition* inEffect = staff->definitionAt(from, false);
        const int clef = inEffect->clef();
        const int key = inEffect->key();
        staff->setClef(clef);
        staff->setKey(key);
        cropLyrics(staff, from, to);
    }
    // Removing from the back keeps the indices of the measures not yet visited valid.
    for (int m = firstStaff->measureCount() - 1; m >= 0; --m) {
        if (m >= first && m <= last)
            continue;
        // A meter that begins with a removed measure still holds for the
        // measures after it.
        const int start = firstStaff->measureStartTime(m);
        const MnStaffDefinition* here = start > 0 ? firstStaff->definitionAt(start, true) : nullptr;
        // Each staff lacking a definition at the next measure's start gets a staff change inserted
        // there.
        if (here && here->changesTime() && m + 1 < firstStaff->measureCount()) {
            const int next = firstStaff->measureStartTime(m + 1);
            for (int s = 0; s < clone->staffCount(); ++s) {
                MnStaff* staff = clone->staff(s);
                if (!staff->definitionAt(next, true))
                    staff->insertStaffChange(next);
            }
        }
        firstStaff->removeChild(firstStaff->measure(m));
    }
}

// Takes out of every measure column the beats that lie wholly before start
// or from end on; the beats are found before any is removed.
static void trimBeats(MnScore* clone, int start, int end)
{
    MnStaff* firstStaff = clone->staff(0);
    BcArray<MnMeasure*> measures;
    BcArray<BcArray<int>> cuts;
    for (int m = 0; m < firstStaff->measureCount(); ++m) {
        MnMeasure* measure = firstStaff->measure(m);
        // long long keeps beat products from overflowing int.
        const long long measureStart = firstStaff->measureStartTime(m);
        const long long beat = measure->beatTicks();
        const bool endsAfter = measureStart + measure->length() > end;
        BcArray<int> beats;
        for (int w = 0; w < measure->beats(); ++w) {
            // Beat w covers the ticks from measureStart + w * beat up to (w + 1) * beat. For
            // example, with start 600 and beats of 480, beat 0 ends at 480 and is cut, while beat
            // 1 ends at 960 and stays.
            if (measureStart + (w + 1) * beat <= start || (endsAfter && measureStart + w * beat >= end))
                beats.add(w);
        }
        if (!beats.isEmpty()) {
            measures.add(measure);
            cuts.add(beats);
        }
    }
    for (int i = 0; i < measures.count(); ++i)
        measures[i]->removeBeats(cuts[i]);
}

bool EdClipboard::cropScore(MnScore* clone, const EdSelection& selected)
{
    if (!clone)
        return false;
    // A clone that is selected as a whole keeps everything.
    if (selected.contains(clone))
        return true;

    bool staffSelected = false;
    // When any staff is selected, the crop keeps the range of selected staves; otherwise it keeps
    // the range of measures.
    for (int s = 0; s < clone->staffCount() && !staffSelected; ++s)
        staffSelected = selected.contains(clone->staff(s));
    if (!staffSelected) {
        const MnStaff* firstStaff = clone->staff(0);
        if (firstStaff->measureCount() == 0)
            return false;
        int first = -1;
        int last = -1;
        for (int i = 0; i < selected.count(); ++i) {
            const MnMeasure* measure = atOrAbove<MnMeasure>(selected.element(i));
            if (!measure || !measure->staff() || measure->staff()->score() != clone)
                continue;
            // index() counts from 1, and the crop works on 0-based measure positions.
            const int index = measure->index() - 1;
            if (first < 0 || index < first)
                first = index;
            last = std::max(last, index);
        }
        // No measure of the clone found, or one past the first staff's end, fails the crop.
        if (first < 0 || last >= firstStaff->measureCount())
            return false;
        cropToMeasures(clone, first, last);
    } else {
        int lowest = -1;
        int highest = -1;
        for (int i = 0; i < selected.count(); ++i) {
            const MnStaff* staff = atOrAbove<MnStaff>(selected.element(i));
            if (!staff || staff->score() != clone)
                continue;
            if (lowest < 0 || staff->index() < lowest)
                lowest = staff->index();
            highest = std::max(highest, staff->index());
        }
        if (lowest < 0)
            return false;
        // Staves outside lowest..highest are removed from the back, so the indices left to test
        // stay valid.
        for (int s = clone->staffCount() - 1; s >= 0; --s) {
            if (s < lowest || s > highest)
                clone->removeChild(clone->staff(s));
        }
    }

    int start = -1;
    int end = -1;
    // The time span is gathered over the staves that remain after the crop. With nothing chosen in
    // them, the crop fails.
    for (int s = clone->staffCount() - 1; s >= 0; --s)
        selectedTimeSpan(clone->staff(s), selected, &start, &end);
    if (start < 0 || end < 0)
        return false;
    trimBeats(clone, start, end);
    return true;
}

bool EdClipboard::copyMeasures(MnStaff* staff, int first, int last)
{
    if (!staff)
        return false;
    const int count = staff->measureCount();
    // A negative first starts at measure 0, and a last that is negative or too large ends at the
    // final measure.
    if (first < 0)
        first = 0;
    if (last < 0 || last >= count)
        last = count - 1;
    // The chords of a long staff lie far apart in memory: those of the next
    // measure are fetched while this one's are read.
    auto prefetchChords = [staff, last](int m) {
        if (m > last)
            return;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                __builtin_prefetch(chords[i]);
        }
    };
    // A record a chord at least, to start with: counting the notes would
    // fetch every chord of the staff twice, and a clipboard that re-bars
    // one staff after another keeps the block that the first one grew.
    long long chordCount = records.count();
    for (int m = first; m <= last; ++m) {
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
            chordCount += staff->measure(m)->voiceChords(voice).count();
    }
    // The capacity only grows, and only while the count fits in an int.
    if (chordCount > records.capacity() && chordCount <= INT_MAX)
        records.setCapacity(int(chordCount));
    // offset adds up the lengths of the measures already copied, so times count from the start of
    // measure first.
    int offset = 0;
    for (int m = first; m <= last; ++m) {
        const MnMeasure* measure = staff->measure(m);
        prefetchChords(m + 1);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                chords[i]->prefetchNotes();
        }
        // The key number is read through the measure's accidentals, not from the note alone.
        const MnMeasureAccidentals accidentals(measure);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const MnChord* chord = chords[i];
                // A rest that begins a tuplet carries the tuplet back.
                if (chord->isRest() && !chord->tuplet())
                    continue;
                EdClipNote record;
                record.duration = writtenValue(chord);
                record.time = offset + chord->time();
                // Only the grace distance is taken here. A grace chord keeps its own time, unlike
                // in recordOf.
                record.graceIndex = EdCursor::graceRun(chord);
                record.voice = voice;
                // Each record made here returns to its own time and tuplet when pasted.
                record.keepsTime = true;
                setTupletFields(record, chord);
                record.chord = EdClipNote::ChordSettings::of(chord);
                if (chord->isRest()) {
                    record.isRest = true;
                    records.add(record);
                    continue;
                }
                // One record is made per note. The chord fields are shared, and the note fields
                // are overwritten before each add.
                for (int n = 0; n < chord->noteCount(); ++n) {
                    const MnNote* note = chord->note(n);
                    record.tied = note->isTied();
                    record.key = accidentals.keyNumber(note);
                    record.takeWritingOf(note);
                    records.add(record);
                }
            }
        }
        offset += measure->length();
    }
    return true;
}

namespace
{
// The clipboard the model lifts music through: a stack clipboard that gives
// the music back as it was written.
class ModelClipboard : public MnClipboard
{
public:
    // Pastes through the model give back the music as it was written.
    ModelClipboard() { clipboard.setRestoresWriting(true); }

    bool copyNotes(const BcArray<MnNote*>& notes) override
    {
        // The notes are wrapped in a selection, so copy() takes the record path for them.
        EdSelection selection;
        for (int i = 0; i < notes.count(); ++i)
            selection.add(notes[i]);
        return clipboard.copy(selection);
    }
    bool copyMeasures(MnStaff* staff, int first, int last) override
    {
        return clipboard.copyMeasures(staff, first, last);
    }
    // The model's paste passes nullptr as the last argument.
    bool paste(MnStaff* staff, int time) override { return clipboard.paste(staff, time, nullptr); }
    bool cutShort() const override { return clipboard.cutShort(); }
    void clear() override { clipboard.clear(); }

private:
    EdClipboard clipboard;
};

std::unique_ptr<MnClipboard> makeModelClipboard()
{
    // Each call gives a new adapter with its own EdClipboard.
    return std::make_unique<ModelClipboard>();
}
} // namespace

void EdClipboard::installModelClipboard()
{
    // From here on, the model makes its clipboards through makeModelClipboard.
    MnClipboard::install(&makeModelClipboard);
}
