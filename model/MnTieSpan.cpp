/*
 * Finds and ends ties between chords of a voice. A tie is marked on the note that receives it. A
 * note ties forward to the first later chord holding its step, octave and key, if that note is
 * marked, with no rest between and within mnLongestRing chords. A tie into a later volta ending
 * counts only from the chord before the endings. mnTiesOutOf records the ties that leave an edited
 * span, and mnEndTiesNotHeld unmarks those the rewritten chord no longer holds.
 */
#include "model/MnTieSpan.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"

namespace
{
bool isPitchOf(const MnNote* note, const MnTieIntoNote& tie)
{
    return note->step() == tie.step && note->octave() == tie.octave && note->keyNumber() == tie.key;
}
} // namespace

MnNote* mnSamePitchIn(const MnChord* chord, const MnNote* note)
{
    const int key = note->keyNumber();
    for (int i = 0; i < chord->noteCount(); ++i) {
        MnNote* other = chord->note(i);
        // Spelling counts: C sharp and D flat share a key but differ in step, so they do not
        // match.
        if (other->step() == note->step() && other->octave() == note->octave() && other->keyNumber() == key)
            return other;
    }
    return nullptr;
}

bool mnStartsLaterEnding(const MnMeasure* measure)
{
    const int mask = measure->voltaMask();
    // True for a measure that opens an ending other than the first: mask 2 or 4 is, mask 1 or 3 is
    // not, and neither is a measure that carries on an ending begun earlier.
    return mask > 0 && (mask & 1) == 0 && !measure->continuesVolta();
}

const MnChord* mnChordBeforeEndings(const MnChord* chord)
{
    const MnChord* previous = chord->previousChord();
    while (previous && previous->measure()->voltaMask() > 0)
        previous = previous->previousChord();
    return previous;
}

bool mnTiesFromEarlier(const MnChord* chord, const MnChord* earlier)
{
    if (!mnStartsLaterEnding(chord->measure()) || earlier->measure() == chord->measure())
        return true;
    // The last chord of the first ending does not tie into the second ending; only the chord
    // before all the endings does.
    return mnChordBeforeEndings(chord) == earlier;
}

const MnChord* mnTieSource(const MnChord* chord, const MnNote* note)
{
    if (!chord || !note || !note->isTied())
        return nullptr;
    const MnChord* before = chord->previousChord();
    for (int step = 0; before && !before->isRest() && step < mnLongestRing; ++step) {
        if (mnSamePitchIn(before, note))
            return before;
        before = before->previousChord();
    }
    return nullptr;
}

const MnChord* mnTieTarget(const MnChord* chord, const MnNote* note)
{
    if (!chord || !note)
        return nullptr;
    const MnChord* after = chord->nextChord();
    for (int step = 0; after && !after->isRest() && step < mnLongestRing; ++step) {
        if (const MnNote* same = mnSamePitchIn(after, note))
            return same->isTied() ? after : nullptr;
        after = after->nextChord();
    }
    return nullptr;
}

MnNote* mnTieTargetNote(const MnChord* chord, const MnNote* note)
{
    const MnChord* target = mnTieTarget(chord, note);
    return target && mnTiesFromEarlier(target, chord) ? mnSamePitchIn(target, note) : nullptr;
}

void mnEndTiesFrom(const MnChord* chord)
{
    for (int n = 0; chord && n < chord->noteCount(); ++n)
        if (MnNote* target = mnTieTargetNote(chord, chord->note(n)))
            target->setTied(false);
}

std::vector<MnTieIntoNote> mnTiesOutOf(const MnMeasure* measure, int voice, int from, int to)
{
    std::vector<MnTieIntoNote> ties;
    if (!measure || voice < 0 || voice >= MnMeasure::voiceCount)
        return ties;
    const int end = measure->startTime() + to;
    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
    // Chord times are relative to the measure, and end turns the span's end into staff time so
    // that it compares with targets in later measures.
    for (int c = 0; c < chords.count() && chords[c]->time() < to; ++c) {
        const MnChord* chord = chords[c];
        // Grace chords, empty chords and chords that stop sounding before the span begins carry no
        // tie out of it.
        if (chord->isGrace() || chord->noteCount() == 0 || chord->time() + chord->soundingDuration() <= from)
            continue;
        for (int n = 0; n < chord->noteCount(); ++n) {
            const MnNote* note = chord->note(n);
            const MnChord* target = mnTieTarget(chord, note);
            // A chord inside the span is written over with it.
            if (!target || target->isGrace() || target->staffTime() < end || !mnTiesFromEarlier(target, chord))
                continue;
            ties.push_back({target->staffTime(), voice, note->step(), note->octave(), note->keyNumber()});
        }
    }
    return ties;
}

void mnEndTiesNotHeld(const MnChord* chord, const std::vector<MnTieIntoNote>& ties)
{
    const MnStaff* staff = chord ? chord->staff() : nullptr;
    if (!staff)
        return;
    // A rest the edit left after the chord, in its measure, ends every tie
    // from it: a value made shorter no longer reaches the notes it held.
    const MnChord* next = chord->nextChord();
    const bool restAfter = next && next->isRest() && next->measure() == chord->measure();
    for (const MnTieIntoNote& tie : ties) {
        bool held = false;
        for (int n = 0; n < chord->noteCount() && !held; ++n)
            held = isPitchOf(chord->note(n), tie) && !(restAfter && next->staffTime() < tie.staffTime);
        if (held)
            continue;
        const MnMeasure* measure = staff->measureAtTime(tie.staffTime);
        // The target is looked up again by staff time and voice, and only its notes of the
        // recorded pitch are unmarked.
        const MnChord* target = measure ? measure->mainChordAt(tie.voice, tie.staffTime - measure->startTime()) : nullptr;
        for (int n = 0; target && n < target->noteCount(); ++n) {
            MnNote* note = target->note(n);
            if (note->isTied() && isPitchOf(note, tie))
                note->setTied(false);
        }
    }
}
