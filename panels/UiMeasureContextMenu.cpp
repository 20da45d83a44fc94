/*
 * Gathers counts and flags about a selection as visit() is called on each element, then build()
 * decides from them which context-menu entries to offer. Measures, chords and notes add to
 * overlapping counters, because a note also visits its chord. Staffs, staff changes, sheets and
 * scores only set the hidden and transposable flags. reset() returns every counter to its starting
 * value before a new selection is scanned.
 */
#include "panels/UiMeasureContextMenu.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTuplet.h"
#include "panels/UiContextMenuList.h"

namespace {

// True as soon as any voice holds a chord that is not a rest.
bool hasNotes(const MnMeasure* measure)
{
    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
        const BcArray<MnChord*>& voice = measure->voiceChords(v);
        for (int c = 0; c < voice.count(); ++c)
            if (!voice[c]->isRest())
                return true;
    }
    return false;
}

// Whether a chord with notes sounds in the staff from start (included) to
// end (excluded), in ticks from the staff's start; end < 0 for no end.
bool hasNotesBetween(const MnStaff* staff, int start, int end)
{
    // The loop stops at the first measure starting at or after end, which assumes measures come in
    // time order. For example, with start 0 and end 960, a chord at offset 100 in a measure
    // starting at 480 sounds at 580 and counts.
    for (int m = 0; m < staff->measureCount(); ++m) {
        const MnMeasure* measure = staff->measure(m);
        const int origin = measure->startTime();
        if (end >= 0 && origin >= end)
            break;
        for (int v = 0; v < MnMeasure::voiceCount; ++v) {
            const BcArray<MnChord*>& voice = measure->voiceChords(v);
            for (int c = 0; c < voice.count(); ++c) {
                const int time = origin + voice[c]->time();
                if (!voice[c]->isRest() && time >= start && (end < 0 || time < end))
                    return true;
            }
        }
    }
    return false;
}

bool scoreHasNotes(const MnScore* score)
{
    for (int s = 0; score && s < score->staffCount(); ++s)
        if (hasNotesBetween(score->staff(s), 0, -1))
            return true;
    return false;
}

// Gives -1 when the measure has no staff or no definition is found, so two such measures compare
// as equal.
int timeSignatureAt(MnMeasure* measure)
{
    const MnStaffDefinition* definition =
        measure->staff() ? measure->staff()->definitionAt(measure->startTime(), false) : nullptr;
    return definition ? definition->time() : -1;
}

// A tuplet carried by a chord of the voice at or before the chord that
// runs past the chord's time.
bool isInTuplet(const MnChord* chord)
{
    const MnMeasure* measure = chord->measure();
    const BcArray<MnChord*>& voice = measure->voiceChords(chord->voice());
    for (int c = 0; c < voice.count(); ++c) {
        const MnChord* other = voice[c];
        // Later chords cannot carry a tuplet that covers this one, so the scan ends there. A
        // tuplet at time 0 with span 480 covers a chord at 240, because 0+480 > 240.
        if (other->time() > chord->time())
            break;
        if (other->tuplet() && other->time() + other->tuplet()->span() > chord->time())
            return true;
    }
    return false;
}

}  // namespace

// Assigning a default-built object clears every counter and flag together.
void UiMeasureContextMenu::reset()
{
    *this = UiMeasureContextMenu();
}

void UiMeasureContextMenu::scanHidden(const MnMeasure* measure)
{
    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
        const BcArray<MnChord*>& voice = measure->voiceChords(v);
        for (int c = 0; c < voice.count(); ++c) {
            const MnChord* chord = voice[c];
            if (chord->isRest() && chord->isHidden())
                hiddenRests = true;
            if (chord->tuplet() && chord->tuplet()->isHidden())
                hiddenTuplets = true;
        }
    }
}

void UiMeasureContextMenu::visitMeasure(MnMeasure* measure)
{
    ++measures;
    // A measure starting at tick 0 is the staff's first.
    if (measure->startTime() == 0)
        ++atStaffStart;
    else
        ++laterMeasures;
    if (!measure->isSecondVoiceUnused())
        ++swappable;
    MnMeasure* previous = measure->previousMeasure();
    MnMeasure* next = measure->nextMeasure();
    // A measure can move only next to a neighbour with the same time signature value.
    if (previous && timeSignatureAt(measure) == timeSignatureAt(previous))
        ++canMoveMeasureLeft;
    if (next && timeSignatureAt(measure) == timeSignatureAt(next))
        ++canMoveMeasureRight;
    scanHidden(measure);
    if (hasNotes(measure))
        transposable = true;
}

void UiMeasureContextMenu::visitChord(MnChord* chord)
{
    ++chords;
    const MnMeasure* measure = chord->measure();
    // The chord's absolute time is its measure's start plus its offset; zero means it opens the
    // staff.
    if (measure && measure->startTime() + chord->time() == 0)
        ++atStaffStart;
    if (chord->time() > 0)
        ++notFirstInMeasure;
    // The chord must end before the measure does. Offset 720 plus duration 240 in a measure 960
    // long ends exactly at the end, so it is not counted.
    if (measure && chord->time() + chord->soundingDuration() < measure->length())
        ++notLastInMeasure;
    // Grace chords never count as convertible to a tuplet; other chords count only when no tuplet
    // covers them.
    if (chord->isGrace())
        ++graceChords;
    else if (measure && !isInTuplet(chord))
        ++outsideTuplet;
    if (chord->isRest()) {
        if (chord->isHidden())
            hiddenRests = true;
        else
            ++visibleRests;
    } else {
        transposable = true;
    }
}

void UiMeasureContextMenu::visit(MnElement* element)
{
    // A null element is ignored and not counted in visited.
    if (!element)
        return;
    ++visited;
    if (element->isKindOf(MnMeasure::staticClass())) {
        visitMeasure(static_cast<MnMeasure*>(element));
    } else if (element->isKindOf(MnNote::staticClass())) {
        MnNote* note = static_cast<MnNote*>(element);
        // A note counts as a note and, through its chord, as a chord as well.
        ++notes;
        transposable = true;
        if (MnChord* chord = note->chord())
            visitChord(chord);
    } else if (element->isKindOf(MnChord::staticClass())) {
        visitChord(static_cast<MnChord*>(element));
    } else if (element->isKindOf(MnTuplet::staticClass())) {
        if (static_cast<MnTuplet*>(element)->isHidden())
            hiddenTuplets = true;
        else
            ++visibleTuplets;
    } else if (element->isKindOf(MnStaffChange::staticClass())) {
        MnStaffChange* change = static_cast<MnStaffChange*>(element);
        MnStaff* staff = change->staff();
        if (!staff)
            return;
        // end becomes the nearest later change's start, so only the stretch this change governs is
        // checked, or up to the staff's end when none follows. With changes at 0, 1920 and 3840,
        // the change at 1920 gives end 3840.
        int end = -1;
        for (int i = 0; i < staff->changeCount(); ++i)
            if (staff->change(i)->startTime() > change->startTime() && (end < 0 || staff->change(i)->startTime() < end))
                end = staff->change(i)->startTime();
        if (hasNotesBetween(staff, change->startTime(), end))
            transposable = true;
    } else if (element->isKindOf(MnStaff::staticClass())) {
        MnStaff* staff = static_cast<MnStaff*>(element);
        for (int m = 0; m < staff->measureCount(); ++m)
            scanHidden(staff->measure(m));
        // end is the earliest change's start, so only the ticks before any change are checked. A
        // change at tick 0 makes the range empty.
        int end = -1;
        for (int i = 0; i < staff->changeCount(); ++i)
            if (end < 0 || staff->change(i)->startTime() < end)
                end = staff->change(i)->startTime();
        if (hasNotesBetween(staff, 0, end))
            transposable = true;
    } else if (element->isKindOf(MnSheetMusic::staticClass())) {
        if (scoreHasNotes(static_cast<MnSheetMusic*>(element)->score()))
            transposable = true;
    } else if (element->isKindOf(MnScore::staticClass())) {
        if (scoreHasNotes(static_cast<MnScore*>(element)))
            transposable = true;
    }
}

// Chord moves are offered only when no measure move is, so the two pairs never appear together.
void UiMeasureContextMenu::build(UiContextMenuList& list)
{
    const bool measureMoves = canMoveMeasureLeft > 0 || canMoveMeasureRight > 0;
    if (canMoveMeasureLeft > 0)
        offer(list, 10041, -1, 32887);  // Move left (measure)
    if (canMoveMeasureRight > 0)
        offer(list, 10042, -1, 32886);  // Move right (measure)
    if (!measureMoves && notFirstInMeasure > 0)
        offer(list, 10043, -1, 32890);  // Move left (chord)
    if (!measureMoves && notLastInMeasure > 0)
        offer(list, 10044, -1, 32891);  // Move right (chord)
    if (visibleRests == 1)
        offer(list, 10082, -1, 32971);  // Hide rest
    if (visibleRests > 1)
        offer(list, 10083, -1, 32971);  // Hide rests
    if (hiddenRests)
        offer(list, 10084, -1, 32970);  // Show all rests
    if (visibleTuplets == 1)
        offer(list, 10100, -1, 33087);  // Hide Tuplet
    if (visibleTuplets > 1)
        offer(list, 10101, -1, 33087);  // Hide Tuplets
    if (hiddenTuplets)
        offer(list, 10102, -1, 33088);  // Show all Tuplets
    if (measures > 0)
        offer(list, 10080, 2, 32818);  // Insert Measure
    // A staff change is offered only for a single selected measure or chord that does not open the
    // staff. A single note qualifies too, because its chord is counted.
    if (visited == 1 && atStaffStart == 0 && (measures == 1 || chords == 1))
        offer(list, 10057, 1, 32817);  // Add Staff change
    if (chords + measures > 0) {
        offer(list, 10046, 6, 32893);  // Add Octave
        offer(list, 10047, 7, 32854);  // Add Dynamic
        offer(list, 10058, 8, 32932);  // Add Pedal
    }
    if (outsideTuplet > 0)
        offer(list, 10081, 3, 32852);  // Convert to Tuplet
    if (notes > 0 || laterMeasures > 0)
        offer(list, 10098, 4, 33082);  // Append Grace note
    if (swappable > 0)
        offer(list, 10086, -1, 32973);  // Swap voices
    // Grace chords are subtracted, so the singular or plural beat entry depends on regular chords
    // only.
    if (chords - graceChords == 1)
        offer(list, 10087, -1, 32995);  // Remove beat
    if (chords - graceChords > 1)
        offer(list, 10088, -1, 32995);  // Remove beats
    if (transposable)
        offer(list, 10091, -1, 33015);  // Transpose...
    if (notes == 1)
        offer(list, 10105, 10, 33092);  // Add Lyrics
}
