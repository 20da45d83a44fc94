#pragma once

#include "foundation/BcArray.h"
#include "model/MnChord.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"

class MnCarriedSign;
class MnNote;

// The chords of one measure by the staff positions of their notes, gathered
// in one walk over it, so that the pitch rules of its notes read only the
// chords at a note's position instead of walking the whole measure for each
// note, as a copy of a whole staff or the transposition of all its notes
// would. Its answers and edits are those of the notes' own (keyNumber,
// setKeyNumber...); a note of another measure answers itself. It stays
// right while the measure keeps its chords: notes may change their pitch
// and accidental through it, or through the notes with noteMoved() told.
class MnMeasureAccidentals
{
public:
    MnMeasureAccidentals();
    explicit MnMeasureAccidentals(const MnMeasure* measure);

    // Gathers the measure anew (null: none), keeping the memory.
    void gather(const MnMeasure* measure);
    const MnMeasure* measure() const { return gathered; }

    // What note->keyNumber() and note->effectiveAccidental() answer.
    int keyNumber(const MnNote* note) const;
    int effectiveAccidental(const MnNote* note) const;
    // What note->setKeyNumber() and note->setAlteration() do.
    bool setKeyNumber(MnNote* note, int key);
    // The note changes; the index stays as it is.
    bool setAlteration(MnNote* note, int alteration) const;
    // After a note of the measure was given another step or octave.
    void noteMoved(const MnNote* note);

    // Whether the chord lies in the gathered measure.
    bool holds(const MnChord* chord) const { return gathered && chord && chord->measure() == gathered; }
    // The key signature over the whole measure, where one holds across it
    // and signs carry from its start: false on a staff that changes.
    bool keyOfWholeMeasure(int& key) const
    {
        key = wholeKey;
        return plainStaff;
    }
    // MnOctave::shiftAt for a chord of the measure.
    int octaveShift(const MnChord* chord) const;
    // Hands the rule the chords at its position (see MnCarriedSign).
    void walk(const MnChord* owner, int step, int octave, MnCarriedSign& rule) const;
    // Calls f(chord, voice, index in voice) for every chord with a note at
    // the position, by voice and in voice order; it may call it for a chord
    // that had one there.
    template <class F>
    void forEachChordAt(int step, int octave, F f) const;

private:
    static constexpr int positionCount = (MnHighestOctave + 1) * 7;
    static constexpr int listCount = MnMeasure::voiceCount * positionCount;
    // A chord of a voice at a position, with the next entry of the list,
    // which runs from the voice's last chord back.
    struct Entry
    {
        int index;
        int next;
    };

    static int positionOf(int step, int octave);
    void add(int list, int index);
    // The chord's index in its voice of the gathered measure, -1 if not
    // there.
    int indexInVoice(const MnChord* chord) const;

    const MnMeasure* gathered = nullptr;
    // The chord asked for last and its index: the measure keeps its chords
    // while gathered.
    mutable const MnChord* lastChord = nullptr;
    mutable int lastChordIndex = -1;
    bool plainStaff = false;
    int wholeKey = 0;
    // No octave line reaches into the measure.
    bool noOctaveLine = true;
    // By voice and position.
    int first[listCount];
    BcArray<Entry> entries;
    // The lists that are not empty, to clear them again.
    BcArray<int> used;
};

template <class F>
void MnMeasureAccidentals::forEachChordAt(int step, int octave, F f) const
{
    const int position = positionOf(step, octave);
    if (position < 0)
        return;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        // The list runs backwards; the walk goes forwards.
        int at[64];
        int count = 0;
        int e = first[voice * positionCount + position];
        for (; e >= 0 && count < 64; e = entries[e].next)
            at[count++] = entries[e].index;
        const BcArray<MnChord*>& chords = gathered->voiceChords(voice);
        if (e >= 0) {
            for (int i = 0; i < chords.count(); ++i)
                f(chords[i], voice, i);
            continue;
        }
        while (count > 0) {
            const int index = at[--count];
            f(chords[index], voice, index);
        }
    }
}
