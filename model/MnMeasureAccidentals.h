#pragma once

#include "foundation/BcArray.h"

class MnMeasure;
class MnNote;

// The accidentals written in one measure, gathered in one walk over it, so
// that the sounding keys of all its notes are found without walking the
// measure again for each note, as a copy of a whole staff would. It answers
// only while the measure's notes stay as they were when it was made.
class MnMeasureAccidentals
{
public:
    explicit MnMeasureAccidentals(const MnMeasure* measure);

    // What note->keyNumber() answers, for a note of the measure.
    int keyNumber(const MnNote* note) const;

private:
    struct Written
    {
        const MnNote* note;
        int voice;
        // The chord's place in its voice.
        int chordIndex;
        // Where the chord is read in the measure: see MnNote::carriedAccidental.
        long long moment;
        int step;
        int octave;
        int accidental;
    };

    const MnMeasure* measure;
    // One key signature holds across the measure and accidentals carry from
    // its start: the staff changes nowhere. Else each note answers itself.
    bool plainStaff = false;
    int key = 0;
    // In the order the measure is walked: by voice, chord and note.
    BcArray<Written> written;
};
