#include "model/MnMovedPitchTies.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTieWatch.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// Whether the key signature changes where the measure starts or within it.
bool keyChangesAt(const MnMeasure* measure)
{
    const MnStaff* staff = measure->staff();
    if (!staff || staff->changeCount() == 0)
        return false;
    const int start = measure->startTime();
    const int key = staff->definitionAt(start, false)->key();
    return (start > 0 && staff->definitionAt(start - 1, false)->key() != key) ||
           staff->definitionAt(start + measure->length() - 1, false)->key() != key;
}

// The chord's notes moved: a tied one without a note of its pitch before it
// is spelled like the note it was held on from, where that one sounds its
// key, else struck. True when a note was spelled anew or struck.
bool settleMovedChord(MnChord* chord)
{
    bool settled = false;
    for (int n = 0; n < chord->noteCount(); ++n) {
        MnNote* note = chord->note(n);
        if (!note->isTied() || mnTieHasSource(chord, note))
            continue;
        if (!mnSpellLikeTieSource(chord, note))
            note->setTied(false);
        settled = true;
    }
    return settled;
}

// Strikes the tied notes without a note of their pitch before them in the
// first chord of every later ending after the chord, where it is the last of
// its voice before a run of endings: their music goes on from it.
bool endTiesInEndings(const MnChord* chord)
{
    const int voice = chord->voice();
    bool ended = false;
    for (const MnMeasure* ending = chord->measure()->nextMeasure(); ending && ending->voltaMask() > 0;
         ending = ending->nextMeasure()) {
        const BcArray<MnChord*>& chords = ending->voiceChords(voice);
        if (mnStartsLaterEnding(ending) && !chords.isEmpty() && !chords[0]->isRest())
            ended |= mnEndTiesWithoutSource(chords[0]);
    }
    return ended;
}

// Whether the chord is the last of its voice in a measure before a run of
// endings.
bool lastBeforeEndings(const MnChord* chord, const MnChord* next)
{
    const MnMeasure* measure = chord->measure();
    if (!measure || measure->voltaMask() > 0 || (next && next->measure() == measure))
        return false;
    const MnMeasure* after = measure->nextMeasure();
    return after && after->voltaMask() > 0;
}

// Strikes the tied notes without a note of their pitch before them in the
// chords that a tie from the chord may reach: the next ones of its voice up
// to a rest, and, where the chord is the last before a run of endings, the
// first chord of every later ending.
bool endTiesAfter(const MnChord* chord)
{
    bool ended = false;
    const MnChord* after = chord->nextChord();
    for (int step = 0; after && !after->isRest() && step < mnLongestRing; ++step) {
        ended |= mnEndTiesWithoutSource(after);
        after = after->nextChord();
    }
    if (lastBeforeEndings(chord, chord->nextChord()))
        ended |= endTiesInEndings(chord);
    return ended;
}
} // namespace

// A moved tied note that sounds the key of a note before it spelled
// otherwise takes that note's spelling: a key signature between them spells
// a black key with a sharp on one side and a flat on the other, yet the two
// notes moved alike. The later notes of its measure keep sounding as they
// did. True when the note is now held on from that note.
bool mnSpellLikeTieSource(MnChord* chord, MnNote* note)
{
    const int key = note->keyNumber();
    const MnNote* source = nullptr;
    const MnChord* before = chord->previousChord();
    for (int step = 0; before && !before->isRest() && step < mnLongestRing && !source; ++step) {
        for (int n = 0; n < before->noteCount() && !source; ++n) {
            if (before->note(n)->keyNumber() == key)
                source = before->note(n);
        }
        if (!source)
            before = before->previousChord();
    }
    if (!source)
        return false;
    std::vector<std::pair<MnNote*, int>> later;
    const MnMeasure* measure = chord->measure();
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c) {
            if (chords[c]->time() < chord->time())
                continue;
            for (int n = 0; n < chords[c]->noteCount(); ++n) {
                if (chords[c]->note(n) != note)
                    later.emplace_back(chords[c]->note(n), chords[c]->note(n)->keyNumber());
            }
        }
    }
    const int oldStep = note->step();
    const int oldOctave = note->octave();
    const int oldAccidental = note->accidental();
    if (!note->setOctave(source->octave()) || !note->setStep(source->step()) ||
        !note->setAlteration(source->effectiveAccidental()) || note->keyNumber() != key) {
        note->setOctave(oldOctave);
        note->setStep(oldStep);
        note->setAccidental(oldAccidental);
        return false;
    }
    chord->sortNotes();
    for (const auto& [other, sounding] : later)
        other->keepKey(sounding);
    return mnSamePitchIn(before, note) != nullptr;
}

void MnMovedPitchTies::chordMoved(MnChord* chord)
{
    if (!chord || !chord->measure() || (!chords.empty() && chords.back().chord == chord))
        return;
    bool tied = false;
    for (int n = 0; n < chord->noteCount() && !tied; ++n)
        tied = chord->note(n)->isTied();
    const MnChord* next = chord->nextChord();
    chords.push_back({chord, next, tied, next && next->isRest(), lastBeforeEndings(chord, next)});
}

void MnMovedPitchTies::measureMoved(const MnMeasure* measure)
{
    if (!measure || (!measures.empty() && measures.back().measure == measure))
        return;
    const int staff = staffSlotOf(measure->staff());
    const int number = measure->index();
    if (staff >= 0 && number >= 1 && number <= int(wholeMeasures[size_t(staff)].told.size()))
        wholeMeasures[size_t(staff)].told[size_t(number - 1)] = true;
    const MnMeasure* after = measure->nextMeasure();
    measures.push_back({measure, staff, number, measure->previousMeasure() == nullptr, after == nullptr,
                        keyChangesAt(measure), mnStartsLaterEnding(measure), measure->voltaMask() > 0,
                        after && after->voltaMask() > 0});
}

int MnMovedPitchTies::toldIndexOf(const MnChord* chord, size_t from) const
{
    // The chord after a told one is told soon after it when told at all:
    // the rest of its voice in the measure, or the other voice between, or,
    // as a whole selection takes a column of measures, the measures of the
    // other staves.
    constexpr size_t reach = 256;
    const size_t end = std::min(chords.size(), from + reach);
    for (size_t i = from; i < end; ++i) {
        if (chords[i].chord == chord)
            return int(i);
    }
    return -1;
}

// Strikes the tied notes without a note of their pitch before them in the
// chords that a tie from the told chord may reach: the next ones of its
// voice up to a rest (unless the next one is told right after it, and looked
// at for itself with those after it), and, where the chord is the last
// before a run of endings, the first chord of every later ending, whose
// music goes on from it. A chord told is known from what was read as it was
// told; only the others are read again.
bool MnMovedPitchTies::endTiesAfterTold(size_t told)
{
    const ToldChord& from = chords[told];
    bool ended = false;
    const bool nextLookedAt = told + 1 < chords.size() && from.next == chords[told + 1].chord;
    const MnChord* after = nextLookedAt || from.nextRest ? nullptr : from.next;
    size_t lookFrom = told + 1;
    // Past a chord not told, the chords after it are read.
    bool lookUp = true;
    for (int step = 0; after && step < mnLongestRing; ++step) {
        const int index = lookUp ? toldIndexOf(after, lookFrom) : -1;
        if (index < 0) {
            lookUp = false;
            if (after->isRest())
                break;
            ended |= mnEndTiesWithoutSource(after);
            after = after->nextChord();
            continue;
        }
        const ToldChord& known = chords[size_t(index)];
        if (known.tied)
            ended |= mnEndTiesWithoutSource(after);
        after = known.nextRest ? nullptr : known.next;
        lookFrom = size_t(index) + 1;
    }
    if (from.beforeEndings)
        ended |= endTiesInEndings(from.chord);
    return ended;
}

bool MnMovedPitchTies::toldWhole(int staff, int number) const
{
    if (staff < 0)
        return false;
    const std::vector<bool>& told = wholeMeasures[size_t(staff)].told;
    return number >= 1 && number <= int(told.size()) && told[size_t(number - 1)];
}

int MnMovedPitchTies::staffSlotOf(const MnStaff* staff)
{
    if (!staff)
        return -1;
    // A whole selection takes the staves of a column in their order.
    for (size_t k = 0; k < wholeMeasures.size(); ++k) {
        const size_t i = (lastStaff + k) % wholeMeasures.size();
        if (wholeMeasures[i].staff == staff) {
            lastStaff = i + 1;
            return int(i);
        }
    }
    wholeMeasures.push_back({staff, std::vector<bool>(size_t(staff->measureCount()))});
    lastStaff = wholeMeasures.size();
    return int(wholeMeasures.size() - 1);
}

bool MnMovedPitchTies::settle()
{
    bool settled = false;
    // A chord that held no tied note when told holds none now: moving notes
    // ties none.
    for (size_t i = 0; i < chords.size(); ++i) {
        if (chords[i].tied)
            settled |= settleMovedChord(chords[i].chord);
        settled |= endTiesAfterTold(i);
    }
    // A measure moved whole keeps the ties within it and those with its
    // neighbours moved whole too: only the ties over its bar lines into a
    // measure that did not move are looked at.
    for (const ToldMeasure& told : measures) {
        // A key signature between two measures moved whole may spell a
        // tied note otherwise than the note it is held on from.
        const bool keyChanges = told.keyChanges;
        const bool headHeld =
            told.first || (toldWhole(told.staff, told.number - 1) && !told.startsLaterEnding && !keyChanges);
        const bool tailHeld =
            told.last || (toldWhole(told.staff, told.number + 1) && (told.inEnding || !told.afterInEnding));
        if (headHeld && tailHeld)
            continue;
        const MnMeasure* measure = told.measure;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& voiceChords = measure->voiceChords(voice);
            if (voiceChords.isEmpty())
                continue;
            // Under a change of key in the measure, its later chords too.
            const int head = keyChanges ? voiceChords.count() : mnLongestRing;
            for (int c = 0; !headHeld && c < voiceChords.count() && c < head && (keyChanges || !voiceChords[c]->isRest());
                 ++c)
                settled |= settleMovedChord(voiceChords[c]);
            if (!tailHeld)
                settled |= endTiesAfter(voiceChords[voiceChords.count() - 1]);
        }
    }
    chords.clear();
    measures.clear();
    wholeMeasures.clear();
    lastStaff = 0;
    return settled;
}
