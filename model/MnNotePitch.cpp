// The pitch rules of a note: what it sounds with the accidentals of its
// measure, the key signature and the octave lines of its staff, and how a
// sounding key index is written back in the key of its chord.

#include "model/MnNote.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnOctave.h"
#include "model/MnSoundingMates.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"

static int clampedStep(int step)
{
    return step < 0 ? 0 : (step > 6 ? 6 : step);
}

int mnKeySignatureAlteration(int fifths, int step)
{
    // The order in which key signatures add their flats and sharps.
    static const int flatSteps[7] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
    static const int sharpSteps[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    const int count = fifths < 0 ? -fifths : fifths;
    const int* order = fifths < 0 ? flatSteps : sharpSteps;
    for (int i = 0; i < count && i < 7; ++i) {
        if (order[i] == step)
            return fifths < 0 ? -1 : 1;
    }
    return 0;
}

// The accidental to write for a wanted one (3 when the alteration is
// natural) against what the measure carries and what the key gives.
static int writtenAccidentalFor(int wanted, int carried, int keyAlteration)
{
    int written = wanted;
    if (carried == MnAccidentalNone) {
        if (written == keyAlteration)
            written = MnAccidentalNone;
        else if (written == MnAccidentalNone && keyAlteration != 0)
            written = MnAccidentalNatural;
    } else if (carried != MnAccidentalNatural) {
        if (written == MnAccidentalNone)
            written = MnAccidentalNatural;
        else if (written == carried)
            written = MnAccidentalNone;
    }
    return written;
}

int MnNote::accidentalInMeasure(int step, int octave, int& key) const
{
    return carriedAccidental(step, octave, key, true);
}

int MnNote::alterationBeforeChord() const
{
    int key = 0;
    const int carried = carriedAccidental(noteStep, noteOctave, key, false);
    if (carried != MnAccidentalNone)
        return carried;
    return mnKeySignatureAlteration(key, noteStep);
}

int MnNote::carriedAccidental(int step, int octave, int& key, bool ownChord) const
{
    const MnMeasure* measure = owner ? owner->measure() : nullptr;
    if (!measure) {
        key = 0;
        return MnAccidentalNone;
    }
    const int chordTime = owner->time();
    // An accidental before a key change inside the measure does not carry
    // over the change.
    int searchStart = 0;
    key = 0;
    if (const MnStaff* staff = measure->staff()) {
        // Most staves never change key or clef: their own definition holds
        // everywhere, and the measure's start need not be found.
        if (staff->changeCount() == 0) {
            key = staff->key();
        } else {
            const int measureStart = measure->startTime();
            const MnStaffDefinition* definition = staff->definitionAt(measureStart + chordTime, false);
            key = definition->key();
            // Any definition but the staff's own is one of its changes.
            if (definition != staff) {
                const int changeTime = static_cast<const MnStaffChange*>(definition)->startTime();
                if (changeTime > measureStart)
                    searchStart = changeTime - measureStart;
            }
        }
    }

    int carried = MnAccidentalNone;
    int carriedTime = -1;
    const MnChord* excluded = ownChord ? nullptr : owner;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        const int count = chords.count();
        for (int i = 0; i < count; ++i) {
            const MnChord* chord = chords[i];
            const int time = chord->time();
            // The latest time wins; at equal times the first one visited.
            if (time < searchStart || time > chordTime || time <= carriedTime || chord == excluded)
                continue;
            const int notesInChord = chord->noteCount();
            for (int n = 0; n < notesInChord; ++n) {
                const MnNote* note = chord->note(n);
                if (note->noteAccidental == MnAccidentalNone || note->noteStep != step ||
                    note->noteOctave != octave || note == this)
                    continue;
                carried = note->noteAccidental;
                carriedTime = time;
                break;
            }
        }
    }
    return carried;
}

int MnNote::effectiveAccidental() const
{
    if (noteAccidental != MnAccidentalNone)
        return noteAccidental;
    int key = 0;
    const int carried = accidentalInMeasure(noteStep, noteOctave, key);
    if (carried != MnAccidentalNone)
        return carried;
    return mnKeySignatureAlteration(key, noteStep);
}

int MnNote::keyNumber() const
{
    return soundingKey(noteStep, noteOctave + MnOctave::shiftAt(owner), effectiveAccidental());
}

int MnNote::soundingKey(int step, int octave, int alteration)
{
    const long long key = MnStepSemitones[clampedStep(step)] + 12LL * ((long long)octave - 1) + alteration;
    if (key < 0)
        return 0;
    return key > MnHighestKey ? MnHighestKey : int(key);
}

bool MnNote::setAlteration(int alteration)
{
    recordChanged();
    if (alteration < MnAccidentalDoubleFlat || alteration > MnAccidentalDoubleSharp)
        return false;
    int key = 0;
    const int carried = accidentalInMeasure(noteStep, noteOctave, key);
    const int wanted = alteration == 0 ? MnAccidentalNone : alteration;
    const int written = writtenAccidentalFor(wanted, carried, mnKeySignatureAlteration(key, noteStep));
    if (written != noteAccidental) {
        noteAccidental = written;
        if (owner)
            owner->sortNotes();
    }
    return true;
}

bool MnNote::setKeyNumber(int key)
{
    return spellKey(key, true);
}

bool MnNote::spellKey(int key, bool keepOldPitch)
{
    recordChanged();
    if (key < 0 || key > MnHighestKey)
        return false;
    const int fifths = owner ? owner->keySignature() : 0;
    const int octave = (key >= 3 ? (key - 3) / 12 + 1 : 0) - MnOctave::shiftAt(owner);
    const int pitchClass = (key + 9) % 12;
    // Every step of the octave must be a pitch the record reads back.
    if (!mnIsWrittenPitch(0, octave))
        return false;

    // White keys are their step; black keys are flats in a key with flats
    // and sharps in any other key.
    static const int whiteStep[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    static const int flatStep[12] = {0, 1, 0, 2, 0, 0, 4, 0, 5, 0, 6, 0};
    static const int sharpStep[12] = {0, 0, 0, 1, 0, 0, 3, 0, 4, 0, 5, 0};
    int step = whiteStep[pitchClass];
    int alteration = 0;
    if (step < 0) {
        step = fifths < 0 ? flatStep[pitchClass] : sharpStep[pitchClass];
        alteration = fifths < 0 ? -1 : 1;
    }

    int measureKey = 0;
    const int carried = accidentalInMeasure(step, octave, measureKey);
    const int written = writtenAccidentalFor(alteration == 0 ? MnAccidentalNone : alteration, carried,
                                             mnKeySignatureAlteration(measureKey, step));

    // The chord's other notes at the new staff position (and at the old one,
    // when the note moves) keep sounding as they do: the chord would carry
    // this note's accidental onto them.
    MnSoundingMates mates;
    mates.hold(owner, this, step, octave);
    if (keepOldPitch)
        mates.hold(owner, this, noteStep, noteOctave);

    // Later notes of the old and of the new pitch keep sounding as they do:
    // remember the first of each before the note changes.
    MnNote* oldPitchNote = nullptr;
    int oldPitchAlteration = 0;
    MnNote* newPitchNote = nullptr;
    int newPitchAlteration = 0;
    if (owner && owner->measure())
        firstLaterNotesOf(step, octave, keepOldPitch, oldPitchNote, newPitchNote);
    if (oldPitchNote)
        oldPitchAlteration = oldPitchNote->effectiveAccidental();
    if (newPitchNote)
        newPitchAlteration = newPitchNote->effectiveAccidental();

    noteAccidental = written;
    noteStep = step;
    noteOctave = octave;
    if (owner)
        owner->sortNotes();
    mates.keepSounding();
    if (oldPitchNote)
        oldPitchNote->setAlteration(oldPitchAlteration);
    if (newPitchNote && newPitchNote != oldPitchNote)
        newPitchNote->setAlteration(newPitchAlteration);
    return true;
}

void MnNote::firstLaterNotesOf(int step, int octave, bool oldPitchToo, MnNote*& oldPitchNote,
                               MnNote*& newPitchNote) const
{
    // The onsets of both voices from the note's own on, in time order, and
    // at one time voice by voice: a note of one voice may start under a
    // longer note of the other. Found in one pass: of the chords after the
    // note's own, the earliest by time, voice and place in the voice.
    const MnMeasure* measure = owner->measure();
    const int ownVoice = owner->voice();
    const int ownTime = owner->time();
    const int chordIndex = measure->voiceChords(ownVoice).indexOf(owner);
    const int measureLength = measure->length();
    int oldTime = measureLength;
    int oldVoice = MnMeasure::voiceCount;
    int newTime = measureLength;
    int newVoice = MnMeasure::voiceCount;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* chord = chords[i];
            const int time = chord->time();
            if (time < ownTime || time >= measureLength || (voice == ownVoice && i <= chordIndex))
                continue;
            // Of one voice and time, the chord visited first comes first.
            const bool beforeOld = oldPitchToo && (time < oldTime || (time == oldTime && voice < oldVoice));
            const bool beforeNew = time < newTime || (time == newTime && voice < newVoice);
            for (int n = 0; n < chord->noteCount() && (beforeOld || beforeNew); ++n) {
                MnNote* note = chord->note(n);
                if (beforeOld && note->noteStep == noteStep && note->noteOctave == noteOctave &&
                    (oldTime != time || oldVoice != voice)) {
                    oldPitchNote = note;
                    oldTime = time;
                    oldVoice = voice;
                }
                if (beforeNew && note->noteStep == step && note->noteOctave == octave &&
                    (newTime != time || newVoice != voice)) {
                    newPitchNote = note;
                    newTime = time;
                    newVoice = voice;
                }
            }
        }
    }
}
