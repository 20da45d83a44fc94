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
    const MnMeasure* measure = chord->measure();
    const MnChord* next = chord->nextChord();
    chords.push_back({chord, next, staffSlotOf(measure->staff()), measure->index(), tied, next && next->isRest(),
                      next && next->measure() != measure, lastBeforeEndings(chord, next)});
}

void MnMovedPitchTies::measureMoved(const MnMeasure* measure)
{
    tellMeasure(measure, -1);
}

void MnMovedPitchTies::measureMoved(const MnMeasure* measure, bool holdsTie)
{
    tellMeasure(measure, holdsTie ? 1 : 0);
}

void MnMovedPitchTies::tellMeasure(const MnMeasure* measure, signed char tied)
{
    if (!measure || (!measures.empty() && measures.back().measure == measure))
        return;
    const int staff = staffSlotOf(measure->staff());
    const int number = measure->index();
    if (staff >= 0 && number >= 1 && number <= int(wholeMeasures[size_t(staff)].told.size()))
        wholeMeasures[size_t(staff)].told[size_t(number - 1)] = int(measures.size());
    const MnMeasure* after = measure->nextMeasure();
    measures.push_back({measure,
                        staff,
                        number,
                        measure->previousMeasure() == nullptr,
                        after == nullptr,
                        keyChangesAt(measure),
                        mnStartsLaterEnding(measure),
                        measure->voltaMask() > 0,
                        after && after->voltaMask() > 0,
                        chords.size(),
                        -1,
                        tied});
    // Read while the measure is at hand: a settle that read every measure's
    // voices again would wait on memory for each.
    voicesOf(measures.back());
}

const MnMovedPitchTies::ToldVoices& MnMovedPitchTies::voicesOf(ToldMeasure& told)
{
    if (told.voices >= 0)
        return readVoices[size_t(told.voices)];
    told.voices = int(readVoices.size());
    ToldVoices& read = readVoices.emplace_back();
    // Ties are only ever struck until the settle ends: a measure without a
    // tied note holds none later.
    read.tied = told.tied > 0;
    static_assert(MnMeasure::voiceCount == 2, "a told measure keeps each voice");
    const MnMeasure* after = told.last ? nullptr : told.measure->nextMeasure();
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& voiceChords = told.measure->voiceChords(voice);
        if (voiceChords.isEmpty())
            continue;
        ToldVoice& kept = read.voices[voice];
        kept.first = voiceChords[0];
        kept.last = voiceChords[voiceChords.count() - 1];
        // The next chord of the voice's last one (MnChord::nextChord): the
        // first of the voice in the measure after.
        const BcArray<MnChord*>* outChords = after ? &after->voiceChords(voice) : nullptr;
        kept.out = outChords && !outChords->isEmpty() ? (*outChords)[0] : nullptr;
        kept.outRest = kept.out && kept.out->isRest();
        kept.beforeEndings = !told.inEnding && told.afterInEnding;
        while (kept.run < voiceChords.count() && !voiceChords[kept.run]->isRest())
            ++kept.run;
        kept.restAfterRun = kept.run < voiceChords.count();
        for (int c = 0; told.tied < 0 && c < voiceChords.count() && !read.tied; ++c) {
            for (int n = 0; n < voiceChords[c]->noteCount() && !read.tied; ++n)
                read.tied = voiceChords[c]->note(n)->isTied();
        }
    }
    return read;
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
    const bool nextLookedAt = told + 1 < chords.size() && from.next == chords[told + 1].chord;
    bool ended = false;
    if (!nextLookedAt && !from.nextRest)
        ended = endTiesFrom(from.next, from.staff, from.number, from.nextStartsMeasure, told + 1);
    if (from.beforeEndings)
        ended |= endTiesInEndings(from.chord);
    return ended;
}

// Strikes the tied notes without a note of their pitch before them in the
// chords from the one given on, which a tie from the chord before it may
// reach: the next ones of its voice up to a rest. Where the chord before the
// one at hand lies (its staff's place, its measure's number), and whether
// the one at hand starts the measure after it, find the measures told
// whole; the chords told are looked for from the place given on.
bool MnMovedPitchTies::endTiesFrom(const MnChord* after, int staff, int number, bool startsMeasure, size_t lookFrom)
{
    bool ended = false;
    // Past a chord not told, the chords after it are read.
    bool lookUp = true;
    for (int step = 0; after && step < mnLongestRing;) {
        const int index = lookUp ? toldIndexOf(after, lookFrom) : -1;
        if (index >= 0) {
            const ToldChord& known = chords[size_t(index)];
            if (known.tied)
                ended |= mnEndTiesWithoutSource(after);
            after = known.nextRest ? nullptr : known.next;
            staff = known.staff;
            number = known.number;
            startsMeasure = known.nextStartsMeasure;
            lookFrom = size_t(index) + 1;
            ++step;
            continue;
        }
        // A voice of a measure told whole without a tied note ends no tie:
        // the walk goes on after it, or stops in it.
        const ToldVoice* voice = lookUp && startsMeasure ? untiedVoiceFrom(after, staff, number + 1) : nullptr;
        if (voice) {
            if (step + voice->run >= mnLongestRing || voice->restAfterRun)
                break;
            step += voice->run;
            after = voice->outRest ? nullptr : voice->out;
            ++number;
            continue;
        }
        lookUp = false;
        if (after->isRest())
            break;
        ended |= mnEndTiesWithoutSource(after);
        after = after->nextChord();
        ++step;
    }
    return ended;
}

const MnMovedPitchTies::ToldVoice* MnMovedPitchTies::untiedVoiceFrom(const MnChord* chord, int staff, int number)
{
    if (staff < 0)
        return nullptr;
    const std::vector<int>& told = wholeMeasures[size_t(staff)].told;
    if (number < 1 || number > int(told.size()) || told[size_t(number - 1)] < 0)
        return nullptr;
    const ToldVoices& read = voicesOf(measures[size_t(told[size_t(number - 1)])]);
    if (read.tied)
        return nullptr;
    for (const ToldVoice& voice : read.voices) {
        if (voice.first == chord)
            return &voice;
    }
    return nullptr;
}

bool MnMovedPitchTies::toldWhole(int staff, int number) const
{
    if (staff < 0)
        return false;
    const std::vector<int>& told = wholeMeasures[size_t(staff)].told;
    return number >= 1 && number <= int(told.size()) && told[size_t(number - 1)] >= 0;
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
    wholeMeasures.push_back({staff, std::vector<int>(size_t(staff->measureCount()), -1)});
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
    for (ToldMeasure& told : measures) {
        // A key signature between two measures moved whole may spell a
        // tied note otherwise than the note it is held on from.
        const bool keyChanges = told.keyChanges;
        const bool headHeld =
            told.first || (toldWhole(told.staff, told.number - 1) && !told.startsLaterEnding && !keyChanges);
        const bool tailHeld =
            told.last || (toldWhole(told.staff, told.number + 1) && (told.inEnding || !told.afterInEnding));
        if (headHeld && tailHeld)
            continue;
        // A copy: the walks below may read more measures' voices.
        const ToldVoices read = voicesOf(told);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const ToldVoice& kept = read.voices[voice];
            if (!kept.first)
                continue;
            // Only a tied note is settled: a measure without one is not read.
            if (!headHeld && read.tied) {
                const BcArray<MnChord*>& voiceChords = told.measure->voiceChords(voice);
                // Under a change of key in the measure, its later chords too.
                const int head = keyChanges ? voiceChords.count() : mnLongestRing;
                for (int c = 0; c < voiceChords.count() && c < head && (keyChanges || !voiceChords[c]->isRest()); ++c)
                    settled |= settleMovedChord(voiceChords[c]);
            }
            if (tailHeld)
                continue;
            if (!kept.outRest)
                settled |= endTiesFrom(kept.out, told.staff, told.number, true, told.chordsBefore);
            if (kept.beforeEndings)
                settled |= endTiesInEndings(kept.last);
        }
    }
    chords.clear();
    measures.clear();
    readVoices.clear();
    wholeMeasures.clear();
    lastStaff = 0;
    return settled;
}
