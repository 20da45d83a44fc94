// Time signature edits of a staff: changing the meter of the whole score from
// a time on, re-barring a run of measures for a new meter, taking a time
// change out again and exchanging two measures. What is anchored to times
// (staff changes, lines, lyric lines) follows the music.

#include "model/MnStaff.h"

#include "model/MnChord.h"
#include "model/MnClipboard.h"
#include "model/MnCodes.h"
#include "model/MnElement.h"
#include "model/MnLimits.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnRebarMoves.h"
#include "model/MnScore.h"
#include "model/MnStaffChange.h"
#include "model/MnTicks.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

// The last measure of the run of one meter that the measure at the index
// is in, from there on: the run ends where another meter begins.
static int lastMeasureOfMeter(const MnStaff* staff, int measureIndex)
{
    const int runStart = staff->measureStartTime(measureIndex);
    const int oldType = staff->definitionAt(runStart, false)->time();
    long long otherMeter = LLONG_MAX;
    for (int i = 0; i < staff->changeCount(); ++i) {
        const MnStaffChange* change = staff->change(i);
        if (change->startTime() > runStart && change->time() != oldType) {
            otherMeter = change->startTime();
            break;
        }
    }
    int last = measureIndex;
    while (last + 1 < staff->measureCount() && staff->measureStartTime(last + 1) < otherMeter)
        ++last;
    return last;
}

// The measure the change starts at, or -1 when none but the first does.
static int measureAtChange(const MnStaff* staff, int at)
{
    for (int m = 1; m < staff->measureCount(); ++m) {
        if (staff->measureStartTime(m) == at)
            return m;
    }
    return -1;
}

// Two signs of one meter: common time and 4/4, 2/2 and cut time. Changing
// between them only relabels.
static bool isVariantPair(int first, int second)
{
    return first != second && mnIsSameMeter(first, second);
}

// The staves that a meter change reaches: every staff of the score, or the
// staff alone.
static void stavesOf(MnStaff* staff, BcArray<MnStaff*>& staves)
{
    const MnScore* score = staff->score();
    const int index = staff->index();
    if (!score || index < 0 || index >= score->staffCount() || score->staff(index) != staff) {
        staves.add(staff);
        return;
    }
    for (int i = 0; i < score->staffCount(); ++i)
        staves.add(score->staff(i));
}

// Relabels the changes after the time that carry the old sign, up to the
// first one with another meter.
static void relabelFollowing(MnStaff* staff, int time, int oldType, int newType)
{
    for (int i = 0; i < staff->changeCount(); ++i) {
        MnStaffChange* change = staff->change(i);
        if (change->startTime() <= time)
            continue;
        if (change->time() != oldType)
            break;
        change->setTimeType(newType);
    }
}

bool MnStaff::setTime(int type)
{
    if (!mnIsTimeSignatureType(type))
        return false;
    BcArray<MnStaff*> staves;
    stavesOf(this, staves);
    std::unique_ptr<MnClipboard> clipboard;
    for (int i = 0; i < staves.count(); ++i) {
        MnStaff* staff = staves[i];
        const int old = staff->time();
        if (old == type)
            continue;
        if (isVariantPair(old, type)) {
            relabelFollowing(staff, 0, old, type);
            staff->setTimeType(type);
            continue;
        }
        if (!clipboard)
            clipboard = MnClipboard::make();
        if (clipboard)
            staff->rebarThrough(0, type, *clipboard);
    }
    return true;
}

// The measure that a meter set at the time re-bars from, or -1 when no
// change there can take the meter: the code is outside the table or the
// change's own, or no measure but the first starts there.
static int measureOfMeterChange(const MnStaff* staff, int at, int type, int current)
{
    if (!mnIsTimeSignatureType(type) || type == current || !staff || staff->measureCount() <= 1)
        return -1;
    return measureAtChange(staff, at);
}

// Whether setting the meter at the time, re-barring from the measure at the
// index, would cut a tuplet on a staff of the staff's score.
static bool meterCutsTuplet(MnStaff* staff, int at, int measureIndex, int type)
{
    BcArray<MnStaff*> staves;
    stavesOf(staff, staves);
    for (int i = 0; i < staves.count(); ++i) {
        const int old = staves[i]->definitionAt(at, false)->time();
        if (old != type && !isVariantPair(old, type) && staves[i]->rebarCutsTuplet(measureIndex, type))
            return true;
    }
    return false;
}

bool MnStaffChange::setTime(int type)
{
    MnStaff* staff = owner;
    const int at = changeTime;
    const int measureIndex = measureOfMeterChange(staff, at, type, time());
    if (measureIndex < 0)
        return false;

    BcArray<MnStaff*> staves;
    stavesOf(staff, staves);
    for (int i = 0; i < staves.count(); ++i) {
        MnStaff* each = staves[i];
        MnStaffDefinition* there = each->definitionAt(at, true);
        if (!there || !there->isKindOf(MnStaffChange::staticClass())) {
            if (!each->insertStaffChange(at))
                continue;
            there = each->definitionAt(at, true);
        }
        MnStaffChange* change = static_cast<MnStaffChange*>(there);
        const int old = change->time();
        if (isVariantPair(old, type)) {
            relabelFollowing(each, at, old, type);
            change->setTimeType(type);
        } else {
            each->rebar(measureIndex, type);
        }
    }
    return true;
}

bool MnStaff::timeCutsTuplet(int type) const
{
    return mnIsTimeSignatureType(type) && meterCutsTuplet(const_cast<MnStaff*>(this), 0, 0, type);
}

bool MnStaffChange::timeCutsTuplet(int type) const
{
    const int measureIndex = measureOfMeterChange(owner, changeTime, type, time());
    return measureIndex >= 0 && meterCutsTuplet(owner, changeTime, measureIndex, type);
}

bool MnStaff::rebarCutsTuplet(int measureIndex, int type) const
{
    if (!mnIsTimeSignatureType(type) || measureIndex < 0 || measureIndex >= measures.count())
        return false;
    int beats = 0;
    int beatTicks = 0;
    mnTimeSignatureMeter(type, beats, beatTicks);
    const long long newLength = (long long)beats * beatTicks;
    if (newLength <= 0)
        return false;
    const int last = lastMeasureOfMeter(this, measureIndex);
    long long offset = 0;
    for (int m = measureIndex; m <= last; ++m) {
        const MnMeasure* measure = measures[m];
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const MnTuplet* tuplet = chords[i]->tuplet();
                if (tuplet && (offset + chords[i]->time()) % newLength + tuplet->span() > newLength)
                    return true;
            }
        }
        offset += measure->length();
    }
    return false;
}

namespace
{
// What a measure carries at its start and at its end, besides its music.
struct MeasureEdges
{
    int start;
    int end;
    const MnMeasure* measure;
};

void copyStartAttributes(const MnMeasure* from, MnMeasure* to)
{
    to->takeEndingsOf(*from);
    to->setRepeatMarker(from->repeatMarker());
    to->setUserWidth(from->userWidth());
}

void copyBarline(const MnMeasure* from, MnMeasure* to)
{
    to->setBarline(from->barline());
    to->setRepeatCount(from->repeatCount());
    to->setToNextStaff(from->isToNextStaff());
    to->setToTablature(from->isToTablature());
}

void copyEndAttributes(const MnMeasure* from, MnMeasure* to)
{
    copyBarline(from, to);
    to->setRepeatJump(from->repeatJump());
    to->setSystemBreak(from->systemBreak());
}
} // namespace


namespace
{
std::atomic<bool> rebarCopiesAlways{false};

// Whether writing the chord back from a copy, into a rest of the measures
// of the new meter, would give it back as it stands: a main chord without
// a tuplet, with the settings of a new chord, no slur (which sets
// neighbours when written back), and notes without signs (the pitch then
// follows from the key alone, wherever the bar lines fall). A rest is
// never copied: the new measures make their own.
bool writtenBackAsItStands(const MnChord* chord, int voice)
{
    if (chord->isGrace() || chord->tuplet() || chord->actual() != 1 || chord->normal() != 1 ||
        chord->voice() != voice)
        return false;
    if (chord->isRest())
        return true;
    return MnRebarMoves::hasNewChordSettings(chord, voice) && !chord->isSlurStart() && chord->slurPlacement() == 0 &&
           (chord->articulations() & ~MnRebarMoves::copiedArticulations) == 0 &&
           MnRebarMoves::notesWrittenBackAsTheyStand(chord, false);
}

bool holdsSlur(const MnMeasure* measure)
{
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            if ((chords[i]->articulations() & MnArticulationSlur) != 0 || chords[i]->isSlurStart())
                return true;
        }
    }
    return false;
}

// A chord of the old measures and the rest of a new measure that takes its
// notes.
struct Slot
{
    const MnChord* chord;
    MnChord* rest;
};

// Makes in the new measures of newLength, from the run's start, the rest
// slots that writing the chords of the old measures back from a copy would
// make, in the same order, so that their rests come out as a copy's would;
// the slots go to slots in that order. False when a chord would not be
// written back as it stands or would not lie within one new measure, on
// the edit grid, or when a slot cannot be made. A later slot never splits
// an earlier one: what a slot splits or swallows starts where it starts,
// after every slot made before it in its voice.
bool makeSlots(const BcArray<MnMeasure*>& old, MnMeasure* const* made, int newLength, BcArray<Slot>& slots)
{
    int offset = 0;
    for (int m = 0; m < old.count(); ++m) {
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = old[m]->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const MnChord* chord = chords[i];
                if (!writtenBackAsItStands(chord, voice))
                    return false;
                if (chord->isRest())
                    continue;
                const int at = offset + chord->time();
                const int slot = at % newLength;
                if (slot % MnEditGrid != 0 || (long long)slot + chord->soundingDuration() > newLength)
                    return false;
                MnMeasure* into = made[at / newLength];
                const int index = into->makeChordSlot(voice, slot, chord->duration());
                if (index < 0)
                    return false;
                MnChord* rest = into->voiceChords(voice)[index];
                if (!rest->isRest() || rest->time() != slot || rest->duration() != chord->duration())
                    return false;
                slots.add(Slot{chord, rest});
            }
        }
        offset += old[m]->length();
    }
    return true;
}

// Whether the chords of the measures first..last may go into the new
// measures as they are: no staff change stands inside the run, and no slur
// reaches into it from either side.
bool runMayMoveWhole(const MnStaff* staff, int first, int last, int runStart, int runEnd)
{
    for (int i = 0; i < staff->changeCount(); ++i) {
        const int at = staff->change(i)->startTime();
        if (at > runStart && at < runEnd)
            return false;
    }
    return !(first > 0 && holdsSlur(staff->measure(first - 1))) &&
           !(last + 1 < staff->measureCount() && holdsSlur(staff->measure(last + 1)));
}

// Writes the chord's notes and articulations into its rest slot, as a copy
// written back would.
void fillSlot(const Slot& slot)
{
    const MnChord* chord = slot.chord;
    for (int i = 0; i < chord->noteCount(); ++i) {
        const MnNote* from = chord->note(i);
        MnNote* note = slot.rest->addNote(from->step(), from->octave(), from->accidental(), from->isTied());
        if (note)
            note->setTiePlacement(from->tiePlacement());
    }
    slot.rest->setArticulations(chord->articulations());
}

} // namespace

void MnStaff::setRebarAlwaysCopies(bool always)
{
    rebarCopiesAlways.store(always, std::memory_order_relaxed);
}

bool MnStaff::rebar(int measureIndex, int type)
{
    std::unique_ptr<MnClipboard> clipboard = MnClipboard::make();
    return clipboard && rebarThrough(measureIndex, type, *clipboard);
}

bool MnStaff::rebarThrough(int measureIndex, int type, MnClipboard& clipboard)
{
    if (!mnIsTimeSignatureType(type) || measureIndex < 0 || measureIndex >= measures.count())
        return false;
    const int runStart = measureStartTime(measureIndex);
    const int oldType = definitionAt(runStart, false)->time();
    const int last = lastMeasureOfMeter(this, measureIndex);
    const int runLength = measureStartTime(last + 1) - runStart;

    int beats = 0;
    int beatTicks = 0;
    mnTimeSignatureMeter(type, beats, beatTicks);
    const int newLength = beats * beatTicks;
    const int newCount = std::max(1, (runLength + newLength - 1) / newLength);
    const int growth = newCount * newLength - runLength;
    if ((long long)totalTicks() + growth > MnMaxStaffTicks ||
        measures.count() - (last - measureIndex + 1) + newCount > MnMaxRecordCount)
        return false;
    if (runStart > 0 && !definitionAt(runStart, true) && changes.count() >= MnMaxRecordCount)
        return false;
    clipboard.clear();

    // The chords go straight into the new measures' rests where that makes
    // what writing them back from a copy would; else they are copied out
    // here and written back once the new measures stand.
    BcArray<MnMeasure*> old;
    old.setCapacity(last - measureIndex + 1);
    for (int i = measureIndex; i <= last; ++i)
        old.add(measures[i]);
    // Where every chord moves whole, or is split by the new bar lines, the
    // chord objects themselves go into the new measures once they stand,
    // and each new measure takes its rests only then.
    const bool copiesAlways = rebarCopiesAlways.load(std::memory_order_relaxed);
    MnRebarMoves moves;
    const bool movingWhole =
        !copiesAlways && moves.plan(this, measureIndex, last, runStart, runStart + runLength, newLength, old);
    BcArray<MnMeasure*> made;
    made.setCapacity(newCount);
    for (int n = 0; n < newCount; ++n)
        made.add(movingWhole ? MnMeasure::newUnfilled(this, measureIndex + n + 1, type)
                             : new MnMeasure(this, measureIndex + n + 1, type));
    bool moving = !copiesAlways && !movingWhole &&
                  runMayMoveWhole(this, measureIndex, last, runStart, runStart + runLength);
    BcArray<Slot> slots;
    if (moving) {
        const bool wasSuspended = reconcilingSuspended;
        reconcilingSuspended = true;
        moving = makeSlots(old, made.data(), newLength, slots);
        reconcilingSuspended = wasSuspended;
        if (!moving) {
            slots.removeAll();
            for (int n = 0; n < newCount; ++n) {
                delete made[n];
                made[n] = new MnMeasure(this, measureIndex + n + 1, type);
            }
        }
    }
    if (!moving && !movingWhole && !clipboard.copyMeasures(this, measureIndex, last)) {
        for (int n = 0; n < newCount; ++n)
            delete made[n];
        return false;
    }

    if (runStart > 0 && !definitionAt(runStart, true))
        insertStaffChange(runStart);
    definitionAt(runStart, true)->setTimeType(type);

    // The columns from the run on lay out anew, and so does the one before
    // it, which shows the new meter at its end; what they laid out before
    // serves an undo that reads them back.
    if (owner && owner->staffCount() > 0 && owner->staff(0) == this)
        owner->setAsideColumnLayouts(std::max(0, measureIndex - 1));

    // One new array: the measures before the run, the new ones, the rest.
    BcArray<MnMeasure*> rebuilt;
    rebuilt.setCapacity(measures.count() - (last - measureIndex + 1) + newCount);
    for (int i = 0; i < measureIndex; ++i)
        rebuilt.add(measures[i]);
    for (int n = 0; n < newCount; ++n)
        rebuilt.add(made[n]);
    for (int i = last + 1; i < measures.count(); ++i) {
        rebuilt.add(measures[i]);
        measures[i]->setIndex(rebuilt.count());
    }

    // Where a bar line of the run stays, the measures on either side keep
    // what they carried there; the run keeps its closing bar line.
    int oldIndex = 0;
    int oldStart = 0;
    for (int n = 0; n < newCount; ++n) {
        MnMeasure* made = rebuilt[measureIndex + n];
        const int start = n * newLength;
        const int end = start + newLength;
        while (oldIndex < old.count() && oldStart + old[oldIndex]->length() <= start) {
            oldStart += old[oldIndex]->length();
            ++oldIndex;
        }
        if (oldIndex < old.count() && oldStart == start)
            copyStartAttributes(old[oldIndex], made);
        else if (oldIndex < old.count())
            made->takeEndingsOf(*old[oldIndex]); // an ending keeps all of its music
        int endIndex = oldIndex;
        int endStart = oldStart;
        while (endIndex < old.count() && endStart + old[endIndex]->length() < end) {
            endStart += old[endIndex]->length();
            ++endIndex;
        }
        if (endIndex < old.count() && endStart + old[endIndex]->length() == end)
            copyEndAttributes(old[endIndex], made);
    }
    copyBarline(old[old.count() - 1], rebuilt[measureIndex + newCount - 1]);
    measures = std::move(rebuilt);
    measureTimesChanged();
    for (int i = 0; i < slots.count(); ++i)
        fillSlot(slots[i]);
    if (!movingWhole) {
        MnElement::DeathsUnheardUnlessHeld deaths;
        for (int i = 0; i < old.count(); ++i)
            delete old[i];
    }

    const int runEnd = runStart + runLength;
    for (int i = 0; i < changes.count(); ++i) {
        MnStaffChange* change = changes[i];
        if (change->startTime() <= runStart)
            continue;
        if (change->startTime() < runEnd) {
            if (change->time() == oldType)
                change->setTimeType(type);
        } else {
            change->setStartTime(change->startTime() + growth);
        }
    }
    for (int i = 0; i < lines.count(); ++i) {
        if (lines[i]->start() >= runEnd)
            lines[i]->setStart(lines[i]->start() + growth, true);
    }
    for (int i = 0; i < lines.count(); ++i) {
        MnLine* line = lines[i];
        if (line->start() < runEnd && line->length() >= 0 && line->end() > runEnd)
            line->setLength(line->length() + growth);
    }
    for (int i = 0; i < lyrics.count(); ++i) {
        if (lyrics[i]->start() >= runEnd)
            lyrics[i]->setStart(lyrics[i]->start() + growth);
    }

    // The chords are written where a paste would write them: after the
    // staff changes and lines moved, whose key signatures and octave lines
    // their keys are read under.
    if (!moving) {
        const bool wasSuspended = reconcilingSuspended;
        reconcilingSuspended = true;
        if (movingWhole) {
            // Asked once for the whole run rather than once per measure
            // freed: nothing the move does makes a selection hold more.
            MnElement::DeathsUnheardUnlessHeld deaths;
            // The old measures are out of the array: its start times hold.
            moves.move(this, measureIndex, newCount, old, [this, &old](int m) {
                const bool timesValid = startTimesValid;
                delete old[m];
                old[m] = nullptr;
                startTimesValid = timesValid;
            });
        } else {
            clipboard.paste(this, runStart);
        }
        reconcilingSuspended = wasSuspended;
    }
    for (int i = 0; i < lyrics.count(); ++i) {
        MnLyric* lyric = lyrics[i];
        if (lyric->start() >= runStart && lyric->start() < runEnd + growth && !lyric->firstChord())
            lyric->reanchor();
    }
    return true;
}

bool MnStaff::removeTimeChange(int changeIndex)
{
    if (changeIndex < 0 || changeIndex >= changes.count())
        return false;
    MnStaffChange* change = changes[changeIndex];
    const int at = change->startTime();
    change->setTime(definitionAt(at - 1, false)->time());

    BcArray<MnStaff*> staves;
    stavesOf(this, staves);
    for (int i = 0; i < staves.count(); ++i) {
        MnStaff* staff = staves[i];
        if (staff == this)
            continue;
        MnStaffDefinition* there = staff->definitionAt(at, true);
        if (!there || there == staff)
            continue;
        const MnStaffDefinition* before = staff->definitionAt(at - 1, false);
        if (there->clef() != before->clef() || there->key() != before->key() || there->time() != before->time())
            continue;
        BcArray<MnStaffChange*>& theirs = staff->changeArray();
        const int index = mnIndexOf(theirs, there);
        theirs.removeAt(index);
        delete there;
    }
    const int index = changes.indexOf(change);
    if (index >= 0) {
        changes.removeAt(index);
        delete change;
    }
    return true;
}

// Sorts by start time, keeping the order of equal times.
template <class T, class StartOf>
static void sortByStart(BcArray<T*>& items, StartOf startOf)
{
    std::stable_sort(items.data(), items.data() + items.count(),
                     [&](const T* a, const T* b) { return startOf(a) < startOf(b); });
}

bool MnStaff::swapWithPreviousMeasure(int index, bool syncAttributes)
{
    if (index <= 0 || index >= measures.count())
        return false;
    const int first = measureStartTime(index - 1);
    const int second = measureStartTime(index);
    const int firstLength = second - first;
    const int secondLength = measureStartTime(index + 1) - second;
    const int pairEnd = second + secondLength;
    if (definitionAt(first, false)->time() != definitionAt(second, false)->time())
        return false;

    // Changes inside the measures go with them; those at a bar line stay.
    BcArray<MnStaffChange*> moved;
    for (int i = 0; i < changes.count(); ++i) {
        MnStaffChange* change = changes[i];
        const int time = change->startTime();
        if (time > second && time < pairEnd) {
            change->setStartTime(time - firstLength);
            moved.add(change);
        } else if (time > first && time < second) {
            change->setStartTime(time + secondLength);
            moved.add(change);
        }
    }
    sortByStart(changes, [](const MnStaffChange* change) { return change->startTime(); });
    // A change that arrives where one stayed replaces it: a staff has one
    // change at a time.
    for (int i = changes.count() - 1; i > 0; --i) {
        if (changes[i]->startTime() != changes[i - 1]->startTime())
            continue;
        const int stayed = moved.indexOf(changes[i]) >= 0 ? i - 1 : i;
        MnStaffChange* gone = changes[stayed];
        changes.removeAt(stayed);
        delete gone;
    }

    for (int i = 0; i < lines.count(); ++i) {
        MnLine* line = lines[i];
        const int start = line->start();
        const int end = line->length() >= 0 ? line->end() : start;
        int newStart = start;
        int newEnd = end;
        if (start >= first && start < second) {
            newStart = start + secondLength;
            if (end <= second)
                newEnd = end + secondLength;
            else if (end <= pairEnd)
                newEnd = pairEnd;
        } else if (start >= second && start < pairEnd) {
            newStart = start - firstLength;
            if (end <= pairEnd)
                newEnd = end - firstLength;
        } else if (end > second && end <= pairEnd) {
            newEnd = end - firstLength;
        } else if (end > first && end <= second) {
            newEnd = end + secondLength;
        }
        line->setStart(newStart, true);
        if (line->length() >= 0)
            line->setLength(newEnd - newStart);
    }
    sortByStart(lines, [](const MnLine* line) { return line->start(); });
    linesChanged();
    for (int i = 0; i < lyrics.count(); ++i) {
        MnLyric* lyric = lyrics[i];
        if (lyric->start() >= first && lyric->start() < second)
            lyric->setStart(lyric->start() + secondLength);
        else if (lyric->start() >= second && lyric->start() < pairEnd)
            lyric->setStart(lyric->start() - firstLength);
    }
    sortByStart(lyrics, [](const MnLyric* lyric) { return lyric->start(); });

    MnMeasure* earlier = measures[index - 1];
    MnMeasure* later = measures[index];
    measures[index - 1] = later;
    measures[index] = earlier;
    later->setIndex(index);
    earlier->setIndex(index + 1);
    measureTimesChanged();

    if (syncAttributes && owner) {
        for (int position : {index, index - 1}) {
            const MnMeasure* model = measures[position];
            for (int s = 0; s < owner->staffCount(); ++s) {
                MnStaff* staff = owner->staff(s);
                if (staff == this || position >= staff->measureCount())
                    continue;
                MnMeasure* same = staff->measure(position);
                same->setBarline(model->barline());
                same->setVoltaMask(model->voltaMask());
                same->setVoltaClosed(model->isVoltaClosed());
                same->setSystemBreak(model->systemBreak());
            }
            measures[position]->setVoltaText(model->voltaText(true));
        }
    }
    return true;
}
