#include "model/MnMeasureAccidentals.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnStaff.h"

MnMeasureAccidentals::MnMeasureAccidentals(const MnMeasure* measure) : measure(measure)
{
    if (!measure)
        return;
    written.useSmallBlocks();
    const MnStaff* staff = measure->staff();
    if (staff && staff->changeCount() > 0)
        return;
    plainStaff = true;
    key = staff ? staff->key() : 0;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            for (int n = 0; n < chord->noteCount(); ++n) {
                const MnNote* note = chord->note(n);
                if (note->accidental() != MnAccidentalNone)
                    written.add(Written{note, chord->time(), note->step(), note->octave(), note->accidental()});
            }
        }
    }
}

int MnMeasureAccidentals::keyNumber(const MnNote* note) const
{
    const MnChord* chord = note->chord();
    if (!plainStaff || !chord || chord->measure() != measure)
        return note->keyNumber();
    int alteration = note->accidental();
    if (alteration == MnAccidentalNone) {
        // As the walk of the measure finds it: the latest time at or before
        // the note's chord wins, and at equal times the first one walked.
        const int chordTime = chord->time();
        int carriedTime = -1;
        for (int i = 0; i < written.count(); ++i) {
            const Written& other = written[i];
            if (other.time > chordTime || other.time <= carriedTime || other.note == note ||
                other.step != note->step() || other.octave != note->octave())
                continue;
            alteration = other.accidental;
            carriedTime = other.time;
        }
        if (alteration == MnAccidentalNone)
            alteration = mnKeySignatureAlteration(key, note->step());
    }
    return MnNote::soundingKey(note->step(), note->octave() + MnOctave::shiftAt(chord), alteration);
}
