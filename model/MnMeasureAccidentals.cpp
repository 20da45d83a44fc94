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
                    written.add(Written{note, voice, i, MnNote::readingMoment(chord), note->step(), note->octave(),
                                        note->accidental()});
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
        // As MnNote::carriedAccidental reads the measure: in each voice the
        // latest sign read up to the note (in its own voice, up to its own
        // chord), of those the one read last, and at one moment the upper
        // voice's; within a chord, its first note's.
        const int ownVoice = chord->voice();
        const long long ownMoment = MnNote::readingMoment(chord);
        int ownIndex = -1;
        const BcArray<MnChord*>& ownChords = measure->voiceChords(ownVoice);
        for (int i = 0; i < ownChords.count() && ownIndex < 0; ++i)
            if (ownChords[i] == chord)
                ownIndex = i;
        long long carriedMoment = -1;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const Written* found = nullptr;
            for (int i = written.count() - 1; i >= 0; --i) {
                const Written& other = written[i];
                if (other.voice != voice)
                    continue;
                if (found && other.chordIndex != found->chordIndex)
                    break;
                if (other.moment > ownMoment || (voice == ownVoice && other.chordIndex > ownIndex) ||
                    other.note == note || other.step != note->step() || other.octave != note->octave())
                    continue;
                found = &other;
            }
            if (found && found->moment > carriedMoment) {
                alteration = found->accidental;
                carriedMoment = found->moment;
            }
        }
        if (alteration == MnAccidentalNone)
            alteration = mnKeySignatureAlteration(key, note->step());
    }
    return MnNote::soundingKey(note->step(), note->octave() + MnOctave::shiftAt(chord), alteration);
}
