#include "model/MnMovedPitchTies.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTieWatch.h"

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
// chords that a tie from the chord may reach: the next ones of its voice up
// to a rest (unless the next one is looked at for itself, with those after
// it), and, where the chord is the last before a run of endings, the first
// chord of every later ending, whose music goes on from it.
bool endTiesAfter(const MnChord* chord, bool nextLookedAt)
{
    bool ended = false;
    const MnChord* after = nextLookedAt ? nullptr : chord->nextChord();
    for (int step = 0; after && !after->isRest() && step < mnLongestRing; ++step) {
        ended |= mnEndTiesWithoutSource(after);
        after = after->nextChord();
    }
    const MnMeasure* measure = chord->measure();
    const MnChord* next = chord->nextChord();
    if (!measure || measure->voltaMask() > 0 || (next && next->measure() == measure))
        return ended;
    const int voice = chord->voice();
    for (const MnMeasure* ending = measure->nextMeasure(); ending && ending->voltaMask() > 0;
         ending = ending->nextMeasure()) {
        const BcArray<MnChord*>& chords = ending->voiceChords(voice);
        if (mnStartsLaterEnding(ending) && !chords.isEmpty() && !chords[0]->isRest())
            ended |= mnEndTiesWithoutSource(chords[0]);
    }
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
    if (chord && chord->measure() && (chords.empty() || chords.back() != chord))
        chords.push_back(chord);
}

void MnMovedPitchTies::measureMoved(const MnMeasure* measure)
{
    if (measure && (measures.empty() || measures.back() != measure))
        measures.push_back(measure);
}

bool MnMovedPitchTies::movedWhole(const MnMeasure* measure, int told)
{
    // Measures are told in the order of the selection, a staff's one after
    // another as a whole selection takes them.
    if (told >= 0 && told < int(measures.size()) && measures[size_t(told)] == measure)
        return true;
    if (wholeMeasures.empty()) {
        for (const MnMeasure* each : measures) {
            StaffMeasures* staff = measuresOf(each->staff());
            const int index = each->index() - 1;
            if (staff && index >= 0 && index < int(staff->told.size()))
                staff->told[size_t(index)] = true;
        }
    }
    const StaffMeasures* staff = measuresOf(measure->staff());
    const int index = measure->index() - 1;
    return staff && index >= 0 && index < int(staff->told.size()) && staff->told[size_t(index)];
}

MnMovedPitchTies::StaffMeasures* MnMovedPitchTies::measuresOf(const MnStaff* staff)
{
    if (!staff)
        return nullptr;
    // A whole selection asks of one staff's measures one after another.
    if (lastStaff < wholeMeasures.size() && wholeMeasures[lastStaff].staff == staff)
        return &wholeMeasures[lastStaff];
    for (size_t i = 0; i < wholeMeasures.size(); ++i) {
        if (wholeMeasures[i].staff == staff) {
            lastStaff = i;
            return &wholeMeasures[i];
        }
    }
    lastStaff = wholeMeasures.size();
    wholeMeasures.push_back({staff, std::vector<bool>(size_t(staff->measureCount()))});
    return &wholeMeasures.back();
}

bool MnMovedPitchTies::settle()
{
    bool settled = false;
    for (size_t i = 0; i < chords.size(); ++i) {
        MnChord* chord = chords[i];
        settled |= settleMovedChord(chord);
        // A run of chords told one after another is walked on from its end.
        settled |= endTiesAfter(chord, i + 1 < chords.size() && chord->nextChord() == chords[i + 1]);
    }
    // A measure moved whole keeps the ties within it and those with its
    // neighbours moved whole too: only the ties over its bar lines into a
    // measure that did not move are looked at.
    for (int i = 0; i < int(measures.size()); ++i) {
        const MnMeasure* measure = measures[size_t(i)];
        const MnMeasure* before = measure->previousMeasure();
        const MnMeasure* after = measure->nextMeasure();
        // A key signature between two measures moved whole may spell a
        // tied note otherwise than the note it is held on from.
        const bool keyChanges = keyChangesAt(measure);
        const bool headHeld = !before || (movedWhole(before, i - 1) && !mnStartsLaterEnding(measure) && !keyChanges);
        const bool tailHeld =
            !after || (movedWhole(after, i + 1) && (measure->voltaMask() > 0 || after->voltaMask() <= 0));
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
                settled |= endTiesAfter(voiceChords[voiceChords.count() - 1], false);
        }
    }
    chords.clear();
    measures.clear();
    wholeMeasures.clear();
    lastStaff = 0;
    return settled;
}
