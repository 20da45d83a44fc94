// The pitch rules of a note: what it sounds with the accidentals of its
// measure, the key signature and the octave lines of its staff, and how a
// sounding key index is written back in the key of its chord.

#include "model/MnNote.h"

#include "model/MnCarriedSign.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureAccidentals.h"
#include "model/MnOctave.h"
#include "model/MnSoundingMates.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"

#include <algorithm>
#include <vector>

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

int MnNote::accidentalToWrite(int alteration, int carried, int keyAlteration)
{
    int written = alteration == 0 ? MnAccidentalNone : alteration;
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
    return carriedAccidental(step, octave, key, true, nullptr);
}

int MnNote::alterationBeforeChord() const
{
    int key = 0;
    const int carried = carriedAccidental(noteStep, noteOctave, key, false, nullptr);
    if (carried != MnAccidentalNone)
        return carried;
    return mnKeySignatureAlteration(key, noteStep);
}

long long MnNote::readingMoment(const MnChord* chord)
{
    return MnCarriedSign::moment(chord);
}

// The key signature in effect at the chord of a measure into key (left as
// it is on a measure outside a staff); searchStart receives the time in the
// measure from which its signs carry: the key change inside the measure,
// else 0.
static void keySignatureAt(const MnChord* chord, int& key, int& searchStart)
{
    searchStart = 0;
    const MnMeasure* measure = chord->measure();
    const MnStaff* staff = measure->staff();
    if (!staff)
        return;
    // Most staves never change key or clef: their own definition holds
    // everywhere, and the measure's start need not be found.
    if (staff->changeCount() == 0) {
        key = staff->key();
        return;
    }
    const int measureStart = measure->startTime();
    const MnStaffDefinition* definition = staff->definitionAt(measureStart + chord->time(), false);
    key = definition->key();
    // Any definition but the staff's own is one of its changes.
    if (definition != staff) {
        const int changeTime = static_cast<const MnStaffChange*>(definition)->startTime();
        if (changeTime > measureStart)
            searchStart = changeTime - measureStart;
    }
}

int MnNote::carriedAccidental(int step, int octave, int& key, bool ownChord, const MnMeasureAccidentals* index) const
{
    const MnMeasure* measure = owner ? owner->measure() : nullptr;
    if (!measure) {
        key = 0;
        return MnAccidentalNone;
    }
    // An accidental before a key change inside the measure does not carry
    // over the change.
    int searchStart = 0;
    key = 0;
    const bool indexed = index && index->holds(owner);
    // The index read the staff's key once for a measure that one key holds
    // across.
    if (!indexed || !index->keyOfWholeMeasure(key))
        keySignatureAt(owner, key, searchStart);

    MnCarriedSign rule(this, owner, step, octave, ownChord, searchStart);
    if (indexed) {
        index->walk(owner, step, octave, rule);
        return rule.sign();
    }
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        rule.beginVoice(voice);
        for (int i = chords.count() - 1; i >= 0; --i) {
            if (!rule.visit(chords[i]))
                break;
        }
    }
    return rule.sign();
}

int MnNote::effectiveAccidental() const
{
    return effectiveAccidental(nullptr);
}

int MnNote::effectiveAccidental(const MnMeasureAccidentals* index) const
{
    int carried = MnAccidentalNone;
    int key = 0;
    return effectiveAccidental(index, carried, key);
}

int MnNote::effectiveAccidental(const MnMeasureAccidentals* index, int& carried, int& key) const
{
    if (noteAccidental != MnAccidentalNone)
        return noteAccidental;
    carried = carriedAccidental(noteStep, noteOctave, key, true, index);
    if (carried != MnAccidentalNone)
        return carried;
    return mnKeySignatureAlteration(key, noteStep);
}

int MnNote::keyNumber() const
{
    return keyNumber(nullptr);
}

int MnNote::keyNumber(const MnMeasureAccidentals* index) const
{
    const int shift = index ? index->octaveShift(owner) : MnOctave::shiftAt(owner);
    return soundingKey(noteStep, noteOctave + shift, effectiveAccidental(index));
}

int MnNote::keyNumberWithoutCarriedSign() const
{
    int alteration = noteAccidental;
    if (alteration == MnAccidentalNone) {
        int key = 0;
        int searchStart = 0;
        if (owner && owner->measure())
            keySignatureAt(owner, key, searchStart);
        alteration = mnKeySignatureAlteration(key, noteStep);
    }
    return soundingKey(noteStep, noteOctave + MnOctave::shiftAt(owner), alteration);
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
    return setAlteration(alteration, nullptr);
}

bool MnNote::setAlteration(int alteration, const MnMeasureAccidentals* index)
{
    recordChanged();
    if (alteration < MnAccidentalDoubleFlat || alteration > MnAccidentalDoubleSharp)
        return false;
    int key = 0;
    const int carried = carriedAccidental(noteStep, noteOctave, key, true, index);
    writeAlteration(alteration, carried, key);
    return true;
}

void MnNote::writeAlteration(int alteration, int carried, int key)
{
    const int written = accidentalToWrite(alteration, carried, mnKeySignatureAlteration(key, noteStep));
    if (written != noteAccidental) {
        noteAccidental = written;
        if (owner)
            owner->sortNotes();
    }
}

void MnNote::keepKey(int key)
{
    // One walk of the measure tells the sign the note takes and the key
    // signature, for the key it sounds and for the sign to write alike: a
    // re-barred long score keeps the keys of tens of thousands of notes.
    int signature = 0;
    int carried = MnAccidentalNone;
    const bool walked = noteAccidental == MnAccidentalNone;
    const int effective = effectiveAccidental(nullptr, carried, signature);
    const int sounding = soundingKey(noteStep, noteOctave + MnOctave::shiftAt(owner), effective);
    if (sounding == key)
        return;
    // As setAlteration, with what the walk found.
    const int alteration = effective + key - sounding;
    recordChanged();
    if (alteration < MnAccidentalDoubleFlat || alteration > MnAccidentalDoubleSharp) {
        setKeyNumber(key);
        return;
    }
    if (!walked)
        carried = carriedAccidental(noteStep, noteOctave, signature, true, nullptr);
    writeAlteration(alteration, carried, signature);
    if (keyNumber() != key)
        setKeyNumber(key);
}

namespace {

// A note of the measure with the alteration it sounded before an edit, and
// its place in the order the measure is read.
struct HeardNote
{
    MnNote* note;
    long long moment;
    int voice;
    int index;
    int alteration;
};

// The notes of the chord's measure at the staff position that a sign of the
// chord may reach: those of other chords from its moment on, in the order
// the measure is walked, by voice, chord and note.
void heardLaterNotes(const MnChord* owner, int step, int octave, const MnMeasureAccidentals* index,
                     std::vector<HeardNote>& heard)
{
    const long long ownMoment = MnCarriedSign::moment(owner);
    auto hear = [&](MnChord* chord, int voice, int i) {
        const long long moment = MnCarriedSign::moment(chord);
        if (chord == owner || moment < ownMoment)
            return;
        for (int n = 0; n < chord->noteCount(); ++n) {
            MnNote* note = chord->note(n);
            if (note->step() == step && note->octave() == octave)
                heard.push_back({note, moment, voice, i, index ? index->effectiveAccidental(note)
                                                                : note->effectiveAccidental()});
        }
    };
    if (index && index->holds(owner)) {
        index->forEachChordAt(step, octave, hear);
        return;
    }
    const MnMeasure* measure = owner->measure();
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i)
            hear(chords[i], voice, i);
    }
}

// Gives each note that no longer sounds as it did a sign of its own. That
// sign carries on to later notes and, at one moment, to the other voice's:
// each round writes at least one sign, which no later round changes, so
// the rounds end.
void keepHearing(const std::vector<HeardNote>& heard, const MnMeasureAccidentals* index)
{
    for (size_t round = 0; round <= heard.size(); ++round) {
        bool written = false;
        for (const HeardNote& note : heard) {
            const int now = index ? index->effectiveAccidental(note.note) : note.note->effectiveAccidental();
            if (now != note.alteration) {
                if (index)
                    index->setAlteration(note.note, note.alteration);
                else
                    note.note->setAlteration(note.alteration);
                written = true;
            }
        }
        if (!written)
            return;
    }
}

} // namespace

bool MnNote::spellingOfKey(int key, int fifths, int shift, int& step, int& octave, int& alteration)
{
    octave = (key >= 3 ? (key - 3) / 12 + 1 : 0) - shift;
    // Every step of the octave must be a pitch the record reads back.
    if (!mnIsWrittenPitch(0, octave))
        return false;
    const int pitchClass = (key + 9) % 12;
    static const int whiteStep[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    static const int flatStep[12] = {0, 1, 0, 2, 0, 0, 4, 0, 5, 0, 6, 0};
    static const int sharpStep[12] = {0, 0, 0, 1, 0, 0, 3, 0, 4, 0, 5, 0};
    step = whiteStep[pitchClass];
    alteration = 0;
    if (step < 0) {
        step = fifths < 0 ? flatStep[pitchClass] : sharpStep[pitchClass];
        alteration = fifths < 0 ? -1 : 1;
    }
    return true;
}

bool MnNote::setKeyNumber(int key)
{
    return spellKey(key, true);
}

bool MnNote::spellKey(int key, bool keepOldPitch, MnMeasureAccidentals* index)
{
    recordChanged();
    if (key < 0 || key > MnHighestKey)
        return false;
    const int fifths = owner ? owner->keySignature() : 0;
    const int shift = index ? index->octaveShift(owner) : MnOctave::shiftAt(owner);
    int step = 0;
    int octave = 0;
    int alteration = 0;
    if (!spellingOfKey(key, fifths, shift, step, octave, alteration))
        return false;

    int measureKey = 0;
    const int carried = carriedAccidental(step, octave, measureKey, true, index);
    const int written = accidentalToWrite(alteration, carried, mnKeySignatureAlteration(measureKey, step));

    // The chord's other notes at the new staff position (and at the old one,
    // when the note moves) keep sounding as they do: the chord would carry
    // this note's accidental onto them.
    MnSoundingMates mates(index);
    mates.hold(owner, this, step, octave);
    if (keepOldPitch)
        mates.hold(owner, this, noteStep, noteOctave);

    // Later notes of the old and of the new pitch keep sounding as they do:
    // remember what each sounds before the note changes.
    static thread_local std::vector<HeardNote> later;
    later.clear();
    if (owner && owner->measure()) {
        heardLaterNotes(owner, step, octave, index, later);
        if (keepOldPitch && (step != noteStep || octave != noteOctave))
            heardLaterNotes(owner, noteStep, noteOctave, index, later);
        std::sort(later.begin(), later.end(), [](const HeardNote& a, const HeardNote& b) {
            return a.moment != b.moment ? a.moment < b.moment
                                        : (a.voice != b.voice ? a.voice < b.voice : a.index < b.index);
        });
    }

    noteAccidental = written;
    noteStep = step;
    noteOctave = octave;
    if (index)
        index->noteMoved(this);
    if (owner)
        owner->sortNotes();
    mates.keepSounding();
    // The first later note of each position writes what it now needs,
    // dropping a sign the note gives it anyway; then every later note that
    // no longer sounds as it did writes its own.
    bool oldPitchSet = !keepOldPitch;
    bool newPitchSet = false;
    for (const HeardNote& heard : later) {
        const bool atNew = heard.note->noteStep == step && heard.note->noteOctave == octave;
        if (atNew ? newPitchSet : oldPitchSet)
            continue;
        (atNew ? newPitchSet : oldPitchSet) = true;
        heard.note->setAlteration(heard.alteration, index);
    }
    // A sign the later notes took may stand at this note's own moment, in
    // another voice, and reach back to it: the note then writes its own, so
    // that it sounds the key it was given.
    later.push_back(HeardNote{this, 0, 0, 0, alteration});
    keepHearing(later, index);
    return true;
}
