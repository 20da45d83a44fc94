// The re-barring's move of whole chords into the measures of the new meter,
// and what it shares with the re-barring's other ways of writing the music
// back: which chords a copy gives back as they stand.

#include "model/MnRebarMoves.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureAccidentals.h"
#include "model/MnMeasurePrefetch.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTicks.h"
#include "model/MnTuplet.h"
#include "model/MnTupletRatio.h"

#include <algorithm>

const int MnRebarMoves::copiedArticulations = MnArticulationStaccatissimo | MnArticulationStaccato |
                                              MnArticulationTenuto | MnArticulationAccent |
                                              MnArticulationStrongAccent | MnArticulationFermata;

int MnRebarMoves::copiedValue(const MnChord* chord)
{
    const int undotted = chord->undottedDuration();
    return chord->isDotted() ? undotted + undotted / 2 : undotted;
}

bool MnRebarMoves::hasNewChordSettings(const MnChord* chord, int voice)
{
    return !chord->isHidden() && chord->restPosition() == MnChord::defaultRestPosition && chord->stemSetting() == 0 &&
           chord->isStemInverted() == (voice == 1) && chord->beamMode() == -1 && !chord->hasGraceSlash() &&
           copiedValue(chord) == chord->duration() && mnIsNoteValue(chord->duration());
}

bool MnRebarMoves::notesWrittenBackAsTheyStand(const MnChord* chord, bool signs)
{
    for (int i = 0; i < chord->noteCount(); ++i) {
        const MnNote* note = chord->note(i);
        const int position = note->octave() * 7 + note->step();
        if (!mnIsAccidental(note->accidental()) || (!signs && note->accidental() != MnAccidentalNone) ||
            note->hasArpeggio() || note->arpeggioType() != 0 || note->step() < 0 || note->step() > 6 ||
            position < 5 || position > 56)
            return false;
        if (i > 0) {
            const MnNote* before = chord->note(i - 1);
            if (MnChord::precedes(note, before) ||
                (note->step() == before->step() && note->octave() == before->octave()))
                return false;
        }
    }
    return true;
}

namespace
{
// Whether the chord can move whole into the measures of the new meter, or
// have its notes written there anew where a new bar line splits it, and
// come out as writing it back from a copy would make it: a main chord with
// the settings of a new chord and no slur placed by hand. Its slur bits
// and its notes' signs are what the copy gives back. A rest is never
// copied: the new measures make their own.
bool movesWhole(const MnChord* chord, int voice)
{
    if (chord->isGrace() || chord->voice() != voice)
        return false;
    if (chord->isRest())
        return true;
    return MnRebarMoves::hasNewChordSettings(chord, voice) && chord->slurPlacement() == 0 &&
           (chord->articulations() & ~(MnRebarMoves::copiedArticulations | MnArticulationSlur)) == 0 &&
           MnRebarMoves::notesWrittenBackAsTheyStand(chord, true);
}

// The number of chords of the tuplet that the chord at the index begins,
// where they stand as making the tuplet anew lays out its rests (so many
// chords of one value in its ratio, one after another) and as a measure
// takes it anew; 0 for any other tuplet.
int wholeTupletLength(const BcArray<MnChord*>& chords, int index)
{
    const MnChord* first = chords[index];
    const MnTuplet* tuplet = first->tuplet();
    const int span = tuplet->span();
    const int count = tuplet->number();
    const bool alternative = tuplet->isAlternative();
    if (!mnTupletDividesSpan(span, count, alternative) || index + count > chords.count())
        return 0;
    const int normal = mnTupletNormal(count, mnIsDottedDuration(span), alternative);
    const int value = span / normal;
    for (int j = 0; j < count; ++j) {
        const MnChord* chord = chords[index + j];
        if (chord->isGrace() || (j > 0 && chord->tuplet()) || chord->duration() != value ||
            chord->actual() != count || chord->normal() != normal ||
            (long long)chord->time() != (long long)first->time() + (long long)j * ((normal * value) / count))
            return 0;
    }
    if (index + count < chords.count() && (long long)chords[index + count]->time() < (long long)first->time() + span)
        return 0;
    return count;
}

bool holdsSlurPlacement(const MnMeasure* measure)
{
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            if (chords[i]->slurPlacement() != 0)
                return true;
        }
    }
    return false;
}

// Whether the chord carries a sign on any note.
bool carriesSign(const MnChord* chord)
{
    for (int n = 0; n < chord->noteCount(); ++n) {
        if (chord->note(n)->accidental() != MnAccidentalNone)
            return true;
    }
    return false;
}

// The bit of a note's staff position among the positions a moved chord's
// notes take (MnRebarMoves::notesWrittenBackAsTheyStand keeps them within
// 5..56); 0 outside them.
unsigned long long positionBit(const MnNote* note)
{
    const int position = note->octave() * 7 + note->step();
    return position >= 0 && position < 64 && note->step() >= 0 && note->step() <= 6 ? 1ULL << position : 0;
}

// The positions of the chord's notes that carry a sign.
unsigned long long signedPositions(const MnChord* chord)
{
    unsigned long long positions = 0;
    for (int n = 0; n < chord->noteCount(); ++n) {
        if (chord->note(n)->accidental() != MnAccidentalNone)
            positions |= positionBit(chord->note(n));
    }
    return positions;
}

// The keys that the notes of the run's chords sound, in the order they are
// moved, where any of them carries a sign: its meaning may change with the
// bar lines, and each note keeps its key as a copy written back does.
// Without a sign every note sounds by the key signature, which holds over
// the run, and none is needed. A note that carries its own sign, or that
// no other note of its measure carries one for, sounds by its own sign or
// the key signature, wherever the bar lines fall (the octave lines and key
// signatures stay at its time): its key is left unknown, to be read where
// the note arrives only if a sign there reaches it. Each old measure is
// read for its keys right after its chords were checked, while they are
// still in the cache: a long run's chords and notes lie apart in memory,
// and a second walk would wait for each of them again.
class RunKeys
{
public:
    explicit RunKeys(BcArray<int>& keys) : keys(keys) {}

    // The old measure at the index was checked; signs tells whether a
    // chord of it carries one. The measures before the first sign are read
    // once it is found.
    void checked(const BcArray<MnMeasure*>& old, int index, bool signs)
    {
        if (!signsFound && !signs)
            return;
        signsFound = true;
        for (; read <= index; ++read)
            gather(old[read]);
    }

private:
    void gather(const MnMeasure* measure)
    {
        unsigned long long signs = 0;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                signs |= signedPositions(chords[i]);
        }
        bool gathered = false;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                for (int n = 0; n < chords[i]->noteCount(); ++n) {
                    const MnNote* note = chords[i]->note(n);
                    const unsigned long long bit = positionBit(note);
                    if (note->accidental() != MnAccidentalNone || (bit != 0 && (signs & bit) == 0)) {
                        keys.add(MnRebarMoves::unknownKey);
                        continue;
                    }
                    if (!gathered)
                        accidentals.gather(measure);
                    gathered = true;
                    keys.add(accidentals.keyNumber(note));
                }
            }
        }
    }

    BcArray<int>& keys;
    MnMeasureAccidentals accidentals;
    bool signsFound = false;
    // The old measures whose keys are in.
    int read = 0;
};

// Whether every chord of the old measures moves whole, or is written anew
// where a new bar line crosses it, as writing a copy back would place it.
// Gathers the keys of the run's notes on the way.
bool chordsMoveWhole(const MnStaff* staff, int first, int last, int runStart, int runEnd, int newLength,
                     const BcArray<MnMeasure*>& old, RunKeys& keys)
{
    for (int i = 0; i < staff->changeCount(); ++i) {
        const int at = staff->change(i)->startTime();
        if (at > runStart && at < runEnd)
            return false;
    }
    if ((first > 0 && holdsSlurPlacement(staff->measure(first - 1))) ||
        (last + 1 < staff->measureCount() && holdsSlurPlacement(staff->measure(last + 1))))
        return false;
    long long offset = 0;
    for (int m = 0; m < old.count(); ++m) {
        MnMeasurePrefetch::ahead(old, m);
        bool signs = false;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = old[m]->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const MnChord* chord = chords[i];
                const long long at = offset + chord->time();
                const long long slot = at % newLength;
                if (chord->tuplet()) {
                    const int count = wholeTupletLength(chords, i);
                    if (count == 0 || slot % MnEditGrid != 0 || slot + chord->tuplet()->span() > newLength)
                        return false;
                    for (int j = 0; j < count; ++j) {
                        const MnChord* each = chords[i + j];
                        if (!movesWhole(each, voice))
                            return false;
                        signs = signs || carriesSign(each);
                    }
                    i += count - 1;
                    continue;
                }
                if (!movesWhole(chord, voice) || chord->actual() != 1 || chord->normal() != 1)
                    return false;
                if (chord->isRest())
                    continue;
                if (slot % MnEditGrid != 0)
                    return false;
                signs = signs || carriesSign(chord);
            }
        }
        keys.checked(old, m, signs);
        offset += old[m]->length();
    }
    return true;
}

// The key the note is to keep where it arrives, under the signs of the
// positions there (signs): the key read before the move, or where that was
// left unknown and a sign there may reach the note, the key it sounded by
// its own sign or the key signature; unknownKey where it sounds as before
// anyway.
int keyToKeep(const MnNote* note, int known, unsigned long long signs)
{
    if (known != MnRebarMoves::unknownKey)
        return known;
    if (note->accidental() != MnAccidentalNone || (signs & positionBit(note)) == 0)
        return MnRebarMoves::unknownKey;
    return note->keyNumberWithoutCarriedSign();
}

// Gives the notes of the chord, from the key at keyIndex on, the keys they
// sounded before the re-barring; signs are the positions of the chord's
// new measure that a note carries a sign at, the chord's own added.
void keepKeys(MnChord* chord, const BcArray<int>& keys, int& keyIndex, unsigned long long& signs)
{
    if (keys.isEmpty()) {
        keyIndex += chord->noteCount();
        return;
    }
    signs |= signedPositions(chord);
    for (int n = 0; n < chord->noteCount(); ++n) {
        MnNote* note = chord->note(n);
        const int key = keyToKeep(note, keys[keyIndex], signs);
        ++keyIndex;
        if (key != MnRebarMoves::unknownKey) {
            note->keepKey(key);
            if (note->accidental() != MnAccidentalNone)
                signs |= positionBit(note);
        }
    }
}

// Writes the chord's notes anew at the slot of the measure, split at the
// bar lines it crosses into values tied across them, as a copy written
// back does: the first note makes the chord, which then takes the slur
// bits and articulations, and the others join it.
// signs are the positions of the measure that a note carries a sign at,
// the chord's own among them.
void writeAnew(const MnChord* chord, MnMeasure* measure, int slot, const BcArray<int>& keys, int& keyIndex,
               unsigned long long signs)
{
    const int voice = chord->voice();
    for (int n = 0; n < chord->noteCount(); ++n) {
        const MnNote* from = chord->note(n);
        MnNote* note = n == 0 ? measure->setNote(voice, slot, from->step(), from->octave(), from->accidental(),
                                                 chord->duration(), from->isTied())
                              : measure->addNote(voice, slot, from->step(), from->octave(), from->accidental(),
                                                 chord->duration(), from->isTied());
        const int known = keys.isEmpty() ? MnRebarMoves::unknownKey : keys[keyIndex];
        ++keyIndex;
        if (!note)
            continue;
        const int key = keys.isEmpty() ? MnRebarMoves::unknownKey : keyToKeep(note, known, signs);
        if (key != MnRebarMoves::unknownKey)
            note->keepKey(key);
        note->setTiePlacement(from->tiePlacement());
        if (n == 0) {
            MnChord* made = note->chord();
            made->setSlurStart(chord->isSlurStart());
            made->setArticulation(MnArticulationSlur, (chord->articulations() & MnArticulationSlur) != 0);
            made->setArticulations((made->articulations() & ~MnRebarMoves::copiedArticulations) |
                                   (chord->articulations() & MnRebarMoves::copiedArticulations));
        }
    }
}

// Moves the chord at the index of the old measure's voice into the rest at
// the index of the new measure's voice; the rest takes its place in the
// old measure, to go with it.
void moveInto(MnMeasure* old, int voice, int oldIndex, MnMeasure* into, int index)
{
    MnChord* chord = old->voiceChords(voice)[oldIndex];
    into->exchangeChord(voice, index, chord);
    old->exchangeChord(voice, oldIndex, chord);
}

int indexAt(const MnMeasure* measure, int voice, int time)
{
    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
    for (int i = 0; i < chords.count(); ++i) {
        if (!chords[i]->isGrace() && chords[i]->time() == time)
            return i;
    }
    return -1;
}

// Whether the chord of the new measure at the index is the rest that the
// old chord can take the place of.
bool restTakes(const MnMeasure* into, int voice, int index, const MnChord* chord, int time)
{
    if (index < 0 || index >= into->voiceChords(voice).count())
        return false;
    const MnChord* rest = into->voiceChords(voice)[index];
    return rest->isRest() && !rest->isGrace() && rest->time() == time && rest->duration() == chord->duration() &&
           rest->actual() == chord->actual() && rest->normal() == chord->normal();
}

// Moves the chords of the old measures into the new measures of newLength
// from the measure index on, record by record in the order a copy of them
// is written back, so that every step meets the measures a paste of the
// copy meets: a chord within one new measure takes the place of the rest
// that writing it would make; a tuplet is made as a paste makes it and its
// chords take the places of its rests, the first with the new tuplet; a
// chord across a new bar line is written anew. Each note keeps its key.
// Each old measure is handed to done once its chords are moved, and read no
// more: what it still holds, rests, can go, and the new rests made after it
// take its memory, beside the chords that moved.
void moveChords(MnStaff* staff, int measureIndex, int newCount, int newLength, const BcArray<MnMeasure*>& old,
                const BcArray<int>& keys, const std::function<void(int)>& done)
{
    // The new measures take their rests in order, up to the one after the
    // last that a chord reaches, whose first chord its neighbour may ask.
    int filled = 0;
    auto fillThrough = [&](long long end) {
        const int through = std::min(newCount - 1, int(end / newLength) + 1);
        for (; filled <= through; ++filled) {
            MnMeasure* measure = staff->measure(measureIndex + filled);
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
                measure->fillGapsWithRests(voice, 1, 1);
        }
    };
    int keyIndex = 0;
    // Per new measure, the positions that a note there may carry a sign
    // at, which may reach a later note at the same position.
    BcArray<unsigned long long> signs;
    signs.setCapacity(newCount);
    signs.setSize(newCount);
    std::fill(signs.data(), signs.data() + newCount, 0ULL);
    // A chord written anew lays its notes into the measures it reaches,
    // tied across their bar lines.
    auto writeChordAnew = [&](const MnChord* chord, int first, MnMeasure* into, int slot) {
        unsigned long long positions = 0;
        for (int n = 0; n < chord->noteCount(); ++n)
            positions |= positionBit(chord->note(n));
        const long long reach = 2LL * std::max(chord->duration(), chord->soundingDuration()) / newLength + 1;
        const int last = int(std::min<long long>(newCount - 1, first + reach));
        for (int n = first; n <= last; ++n)
            signs[n] |= positions;
        writeAnew(chord, into, slot, keys, keyIndex, signs[first]);
    };
    long long offset = 0;
    for (int m = 0; m < old.count(); ++m) {
        MnMeasurePrefetch::ahead(old, m);
        MnMeasure* from = old[m];
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = from->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                // A chord moved out leaves a rest at its index.
                const MnChord* chord = chords[i];
                const int chordTime = chord->time();
                const long long at = offset + chordTime;
                fillThrough(at + std::max(chord->soundingDuration(), 1));
                const int intoIndex = int(at / newLength);
                MnMeasure* into = staff->measure(measureIndex + intoIndex);
                const int slot = int(at % newLength);
                if (const MnTuplet* tuplet = chord->tuplet()) {
                    const int count = tuplet->number();
                    into->makeTuplet(voice, slot, tuplet->span(), count, tuplet->isAlternative());
                    const int first = indexAt(into, voice, slot);
                    for (int j = 0; j < count; ++j) {
                        MnChord* each = chords[i + j];
                        if (each->isRest())
                            continue;
                        const int time = slot + (each->time() - chordTime);
                        if (first < 0 || !restTakes(into, voice, first + j, each, time) ||
                            (j == 0 && !into->voiceChords(voice)[first]->tuplet())) {
                            writeChordAnew(each, intoIndex, into, time);
                            continue;
                        }
                        if (j == 0)
                            each->setTuplet(into->voiceChords(voice)[first]->detachTuplet());
                        moveInto(from, voice, i + j, into, first + j);
                        keepKeys(each, keys, keyIndex, signs[intoIndex]);
                    }
                    i += count - 1;
                    continue;
                }
                if (chord->isRest())
                    continue;
                if (slot + chord->soundingDuration() > newLength) {
                    writeChordAnew(chord, intoIndex, into, slot);
                    continue;
                }
                const int index = into->makeChordSlot(voice, slot, chord->duration());
                if (!restTakes(into, voice, index, chord, slot)) {
                    writeChordAnew(chord, intoIndex, into, slot);
                    continue;
                }
                MnChord* moved = chords[i];
                moveInto(from, voice, i, into, index);
                keepKeys(moved, keys, keyIndex, signs[intoIndex]);
            }
        }
        offset += from->length();
        done(m);
    }
    fillThrough((long long)newCount * newLength);
}
} // namespace

bool MnRebarMoves::plan(const MnStaff* staff, int first, int last, int runStart, int runEnd, int length,
                        const BcArray<MnMeasure*>& old)
{
    keys.removeAll();
    RunKeys runKeys(keys);
    if (length < 1 || !chordsMoveWhole(staff, first, last, runStart, runEnd, length, old, runKeys)) {
        keys.removeAll();
        return false;
    }
    newLength = length;
    return true;
}

void MnRebarMoves::move(MnStaff* staff, int measureIndex, int newCount, const BcArray<MnMeasure*>& old,
                        const std::function<void(int)>& done) const
{
    moveChords(staff, measureIndex, newCount, newLength, old, keys, done);
}
