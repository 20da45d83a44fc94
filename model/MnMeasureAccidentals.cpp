/*
 * Indexes one measure's chords by voice and staff position, so a note's pitch rules can visit only
 * the chords that share its position. gather() resets the lists and fills them in one pass: each
 * list is a chain in entries, headed by first[], that holds chord indices in falling order. walk()
 * and forEachChordAt() read those chains. The note queries and edits pass this object to the note
 * only when its chord lies in the gathered measure; otherwise they pass null. noteMoved() adds a
 * note's new position to the lists but leaves its old entry in place.
 */
#include "model/MnMeasureAccidentals.h"

#include "model/MnCarriedSign.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnStaff.h"

MnMeasureAccidentals::MnMeasureAccidentals()
{
    // A head of -1 marks an empty list; gather() resets only the lists recorded in used, so every
    // list must start empty here.
    for (int list = 0; list < listCount; ++list)
        first[list] = -1;
    entries.useSmallBlocks();
    used.useSmallBlocks();
}

MnMeasureAccidentals::MnMeasureAccidentals(const MnMeasure* measure) : MnMeasureAccidentals()
{
    gather(measure);
}

int MnMeasureAccidentals::positionOf(int step, int octave)
{
    // For example, step 2 in octave 4 gives 30. An out-of-range step or octave gives -1, and
    // callers then skip the note.
    if (step < 0 || step > 6 || octave < 0 || octave > MnHighestOctave)
        return -1;
    return octave * 7 + step;
}

void MnMeasureAccidentals::add(int list, int index)
{
    // Gathered in walk order, a chord's next note at a position finds its
    // chord at the head of the list.
    int before = -1;
    int e = first[list];
    // The list is recorded in used only when it becomes non-empty, so each list appears there
    // once.
    if (e < 0)
        used.add(list);
    // Lists keep chord indices in falling order. The scan stops at the first smaller index, and an
    // equal index means that chord is already listed, as with two of its notes at one position.
    for (; e >= 0 && entries[e].index >= index; before = e, e = entries[e].next) {
        if (entries[e].index == index)
            return;
    }
    // Links the new entry between before and e; for example, adding 3 to 5→2 gives 5→3→2.
    if (before >= 0)
        entries[before].next = entries.count();
    else
        first[list] = entries.count();
    entries.add(Entry{index, e});
}

void MnMeasureAccidentals::gather(const MnMeasure* measure)
{
    for (int i = 0; i < used.count(); ++i)
        first[used[i]] = -1;
    used.removeAll();
    entries.removeAll();
    gathered = measure;
    // A cached chord index from the previous measure would be wrong now.
    lastChord = nullptr;
    plainStaff = true;
    wholeKey = 0;
    noOctaveLine = true;
    if (!measure)
        return;
    if (const MnStaff* staff = measure->staff()) {
        // Without a staff, plainStaff stays true and the key stays 0.
        plainStaff = staff->changeCount() == 0;
        wholeKey = staff->key();
        noOctaveLine = !MnOctave::reachesInto(measure);
    }
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            for (int n = 0; n < chord->noteCount(); ++n) {
                const MnNote* note = chord->note(n);
                const int position = positionOf(note->step(), note->octave());
                if (position >= 0)
                    add(voice * positionCount + position, i);
            }
        }
    }
}

int MnMeasureAccidentals::octaveShift(const MnChord* chord) const
{
    // Chords of other measures always ask MnOctave::shiftAt.
    return noOctaveLine && holds(chord) ? 0 : MnOctave::shiftAt(chord);
}

void MnMeasureAccidentals::noteMoved(const MnNote* note)
{
    const MnChord* chord = note->chord();
    const int position = positionOf(note->step(), note->octave());
    // The old entry stays in its list until the next gather(), so the lists only grow.
    if (!holds(chord) || position < 0)
        return;
    const int index = indexInVoice(chord);
    if (index >= 0)
        add(chord->voice() * positionCount + position, index);
}

void MnMeasureAccidentals::walk(const MnChord* owner, int step, int octave, MnCarriedSign& rule) const
{
    const int position = positionOf(step, octave);
    const int ownVoice = owner->voice();
    const int ownIndex = indexInVoice(owner);
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = gathered->voiceChords(voice);
        // Without a usable position or owner index, the rule visits every chord of the voice, from
        // last to first.
        if (position < 0 || ownIndex < 0) {
            rule.beginVoice(voice);
            for (int i = chords.count() - 1; i >= 0; --i)
                if (!rule.visit(chords[i]))
                    break;
            continue;
        }
        const int head = first[voice * positionCount + position];
        // A voice with no chord at the position has nothing to hand over
        // but the note's own chord.
        if (head < 0 && voice != ownVoice)
            continue;
        rule.beginVoice(voice);
        // A false return here skips the voice's other chords.
        if (voice == ownVoice && !rule.visit(owner))
            continue;
        for (int e = head; e >= 0; e = entries[e].next) {
            const int index = entries[e].index;
            // Falling order hands over the owner's earlier chords from the nearest one backwards.
            if (voice == ownVoice && index >= ownIndex)
                continue;
            if (!rule.visit(chords[index]))
                break;
        }
    }
}

int MnMeasureAccidentals::indexInVoice(const MnChord* chord) const
{
    // The pitch rules of one note ask for its chord several times in a row.
    if (chord != lastChord) {
        lastChord = chord;
        lastChordIndex = gathered->voiceChords(chord->voice()).indexOf(const_cast<MnChord*>(chord));
    }
    return lastChordIndex;
}

int MnMeasureAccidentals::effectiveAccidental(const MnNote* note) const
{
    // A note of another measure receives null and answers on its own.
    return note->effectiveAccidental(holds(note->chord()) ? this : nullptr);
}

int MnMeasureAccidentals::keyNumber(const MnNote* note) const
{
    return note->keyNumber(holds(note->chord()) ? this : nullptr);
}

bool MnMeasureAccidentals::setKeyNumber(MnNote* note, int key)
{
    return note->spellKey(key, true, holds(note->chord()) ? this : nullptr);
}

bool MnMeasureAccidentals::setAlteration(MnNote* note, int alteration) const
{
    return note->setAlteration(alteration, holds(note->chord()) ? this : nullptr);
}
