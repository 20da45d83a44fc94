/*
 * Keeps ties sound across an edit in two passes: watch records, for each non-grace chord, its
 * staff, staff ticks and voice, and the tied notes that its notes tie into. settle finds each
 * chord again by that place after the whole edit. It strikes the ties into notes the chord no
 * longer holds, then the chord's own tied notes that have no source, and empties the list.
 */
#include "model/MnTieWatch.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"

bool mnTieHasSource(const MnChord* chord, const MnNote* note)
{
    if (mnTieSource(chord, note))
        return true;
    // A tie with no earlier note of its pitch in its voice may still come from the last chord
    // before the run of endings. That is looked for only in a measure whose volta mask is
    // positive.
    const MnMeasure* measure = chord ? chord->measure() : nullptr;
    if (!measure || measure->voltaMask() <= 0 || !note)
        return false;
    const MnChord* before = mnChordBeforeEndings(chord);
    return before && mnSamePitchIn(before, note);
}

bool mnEndTiesWithoutSource(const MnChord* chord)
{
    bool ended = false;
    for (int n = 0; chord && n < chord->noteCount(); ++n) {
        MnNote* note = chord->note(n);
        if (note->isTied() && !mnTieHasSource(chord, note)) {
            note->setTied(false);
            ended = true;
        }
    }
    return ended;
}

void MnTieWatch::watch(const MnChord* chord)
{
    // Grace chords take part in no tie the watch keeps.
    if (!chord || chord->isGrace() || !chord->staff() || !chord->measure())
        return;
    const int time = chord->time();
    // The span [time, time + 1) holds only the chord's own start tick, so only ties leaving this
    // chord are recorded.
    chords.push_back({chord->staff(), chord->staffTime(), chord->voice(),
                      mnTiesOutOf(chord->measure(), chord->voice(), time, time + 1)});
}

void MnTieWatch::settle()
{
    for (const Watched& watched : chords) {
        const MnMeasure* measure = watched.staff->measureAtTime(watched.staffTime);
        MnChord* chord = measure ? measure->mainChordAt(watched.voice, watched.staffTime - measure->startTime())
                                 : nullptr;
        if (!chord)
            continue;
        mnEndTiesNotHeld(chord, watched.ties);
        mnEndTiesWithoutSource(chord);
    }
    chords.clear();
}
