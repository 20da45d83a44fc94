#pragma once

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnNote.h"

// Which earlier written sign a note of a measure takes: the latest sign read
// before the note wins, in its own voice the last one before its chord (or
// in its chord, where the chord's own notes count), in another voice the
// last one up to its moment, and at one moment the upper voice's; within a
// chord, its first note's. A sign before a key change inside the measure
// does not carry over the change.
//
// A walker hands each voice's chords to visit(), from the voice's last
// chord back, and may leave out chords without a note at the position: in
// the note's own voice it visits the note's chord first and then only the
// chords before it. Whether the measure is walked whole or through an index
// of its positions, the rule is this one.
class MnCarriedSign
{
public:
    MnCarriedSign(const MnNote* self, const MnChord* owner, int step, int octave, bool ownChord, int searchStart)
        : self(self), owner(owner), ownMoment(moment(owner)), ownVoice(owner->voice()), step(step),
          octave(octave), searchStart(searchStart), ownChord(ownChord)
    {
    }

    // MnNote::readingMoment, inline for the walks that ask it of every
    // chord they visit.
    static long long moment(const MnChord* chord)
    {
        return static_cast<long long>(chord->time()) * 2 + (chord->isGrace() ? 0 : 1);
    }

    void beginVoice(int voice)
    {
        currentVoice = voice;
        ownReached = false;
    }

    // False once nothing earlier in the voice can count.
    bool visit(const MnChord* chord)
    {
        if (chord->time() < searchStart)
            return false;
        const long long moment = MnCarriedSign::moment(chord);
        if (moment > ownMoment)
            return true;
        if (currentVoice == ownVoice && !ownReached) {
            // The grace chords after the note's own at its moment come
            // after it.
            ownReached = chord == owner;
            if (!ownReached && moment == ownMoment)
                return true;
            ownReached = true;
            if (chord == owner && !ownChord)
                return true;
        }
        // Nothing earlier in this voice outranks what is found.
        if (moment <= carriedMoment)
            return false;
        const int notesInChord = chord->noteCount();
        for (int n = 0; n < notesInChord; ++n) {
            const MnNote* note = chord->note(n);
            if (note->accidental() == MnAccidentalNone || note->step() != step || note->octave() != octave ||
                note == self)
                continue;
            carried = note->accidental();
            carriedMoment = moment;
            return false;
        }
        return true;
    }

    // The sign carried, MnAccidentalNone when none.
    int sign() const { return carried; }

private:
    const MnNote* self;
    const MnChord* owner;
    long long ownMoment;
    int ownVoice;
    int step;
    int octave;
    int searchStart;
    bool ownChord;
    int currentVoice = 0;
    bool ownReached = false;
    int carried = MnAccidentalNone;
    long long carriedMoment = -1;
};
