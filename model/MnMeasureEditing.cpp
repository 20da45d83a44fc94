// Changes of the rhythm of a voice: entering notes and rests of a value at a
// time, changing a chord's value, tuplets, grace notes, removing beats,
// swapping the voices and moving a chord. Every voice keeps filling its
// measure without gaps or overlaps, onsets stay on the edit grid, tuplets are
// never cut, and a value that runs past the bar line is split into standard
// values tied into the following measures.

#include "model/MnMeasure.h"

#include "foundation/BcMemoryFiler.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnTieSpan.h"
#include "model/MnTuplet.h"
#include "model/MnTupletRatio.h"

#include <algorithm>
#include <memory>

// makeChordSlot merges and splits by halving and doubling, which ends after a
// few dozen steps for any value the editor makes; the bound only stops a
// voice of values from a damaged file from looping.
static constexpr int MnMaxSlotSteps = 4096;

void MnMeasure::refitStaff()
{
    recordChanged();
    if (owner)
        owner->reconcileWithMeasure(this);
}

MnChord* MnMeasure::tupletChordAt(int voice, int time) const
{
    if (voice < 0 || voice >= voiceCount)
        return nullptr;
    const BcArray<MnChord*>& chords = voices[voice];
    for (int i = 0; i < chords.count(); ++i) {
        MnChord* chord = chords[i];
        if (chord->time() > time)
            break;
        if (chord->tuplet() && (long long)chord->time() + chord->tuplet()->span() > time)
            return chord;
    }
    return nullptr;
}

bool MnMeasure::isOnGrid(int voice, int time) const
{
    if (voice < 0 || voice >= voiceCount || time < 0 || time >= length())
        return false;
    const MnChord* first = tupletChordAt(voice, time);
    if (!first)
        return time % MnEditGrid == 0;
    // Inside a tuplet the grid counts the tuplet's written time; an offset
    // that the ratio does not turn into whole ticks is off the grid.
    const long long written = (long long)(time - first->time()) * first->actual();
    if (first->normal() < 1 || written % first->normal() != 0)
        return false;
    return (written / first->normal()) % MnEditGrid == 0;
}

// The tuplet test: a value entered inside a tuplet sounds in its ratio and may
// not reach past the tuplet's end.
bool MnMeasure::fitsTupletAt(int voice, int time, int duration, int& sounding) const
{
    const MnChord* first = tupletChordAt(voice, time);
    if (!first) {
        sounding = duration;
        return true;
    }
    if (first->actual() < 1)
        return false;
    const long long inTuplet = (long long)first->normal() * duration / first->actual();
    if ((long long)first->time() + first->tuplet()->span() < time + inTuplet)
        return false;
    sounding = int(inTuplet);
    return true;
}

void MnMeasure::deleteChordAt(int voice, int index)
{
    recordChanged();
    BcArray<MnChord*>& chords = voices[voice];
    MnChord* chord = chords[index];
    chords.removeAt(index);
    delete chord;
}

void MnMeasure::exchangeChord(int voice, int index, MnChord*& chord)
{
    // The chord's relocation marks this measure's record changed.
    MnChord* there = voices[voice][index];
    chord->relocate(this, there->time());
    voices[voice][index] = chord;
    chord = there;
}

void MnMeasure::appendRest(int voice, int time, int value)
{
    recordChanged();
    // A new chord is outside any tuplet (1:1): the record changed once.
    voices[voice].add(new MnChord(this, voice, time, value));
}

void MnMeasure::appendChordFrom(MnMeasure* from, int voice, int index, int time)
{
    // The chord's relocation marks this measure's record changed; the
    // measure it leaves is written no more, only deleted.
    MnChord*& there = from->voices[voice][index];
    MnChord* chord = there;
    there = nullptr;
    chord->relocate(this, time);
    voices[voice].add(chord);
}

// Halves the chord (a dotted value loses its dot) and puts a rest of the
// remaining value, in the chord's ratio, after it; the notes stay in the
// first part.
bool MnMeasure::splitChordAt(int voice, int index)
{
    recordChanged();
    BcArray<MnChord*>& chords = voices[voice];
    MnChord* chord = chords[index];
    const int value = chord->duration();
    const int first = chord->isDotted() ? (2 * value) / 3 : value / 2;
    const int rest = value - first;
    if (!mnIsNoteValue(first) || !mnIsNoteValue(rest))
        return false;
    chord->setDuration(first);
    const int sounding = chord->soundingDuration();
    if (sounding < 1) {
        chord->setDuration(value);
        return false;
    }
    MnChord* after = new MnChord(this, voice, chord->time() + sounding, rest);
    after->setRatio(chord->actual(), chord->normal());
    chords.insertAt(index + 1, after);
    return true;
}

bool MnMeasure::holdsTupletFrom(int voice, int time) const
{
    const BcArray<MnChord*>& chords = voices[voice];
    for (int i = 0; i < chords.count(); ++i) {
        const MnTuplet* tuplet = chords[i]->tuplet();
        if (tuplet && (long long)chords[i]->time() + tuplet->span() > time)
            return true;
    }
    return false;
}

bool MnMeasure::dottedSlotFitsCopy(int voice, int time, int duration) const
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    if (!write(filer))
        return false;
    filer.rewind();
    // Outside the staff: the trial moves none of the staff's changes or lines.
    std::unique_ptr<MnMeasure> copy(readNew(nullptr, number, filer));
    return copy && copy->makeDottedSlot(voice, time, duration) >= 0;
}

// The plain value and its dot are made as two slots and merged.
int MnMeasure::makeDottedSlot(int voice, int time, int duration)
{
    recordChanged();
    BcArray<MnChord*>& chords = voices[voice];
    const int firstIndex = makeChordSlot(voice, time, (2 * duration) / 3);
    if (firstIndex < 0)
        return -1;
    MnChord* first = chords[firstIndex];
    const int secondIndex = makeChordSlot(voice, time + first->soundingDuration(), duration / 3);
    if (secondIndex < 0)
        return -1;
    const MnChord* second = chords[secondIndex];
    int last = secondIndex;
    const bool hadTuplet = second->tuplet() != nullptr;
    first->setDuration(duration);
    if (hadTuplet) {
        // The dot's slot is a tuplet's first chord: the tuplet goes whole,
        // and so does what follows a tuplet shorter than the dot under it.
        long long end = std::max((long long)first->time() + first->soundingDuration(),
                                 (long long)second->time() + second->tuplet()->span());
        while (last + 1 < chords.count() && chords[last + 1]->time() < end) {
            ++last;
            if (const MnTuplet* tuplet = chords[last]->tuplet())
                end = std::max(end, (long long)chords[last]->time() + tuplet->span());
        }
    }
    const int index = chords.indexOf(first);
    for (int i = last; i > index; --i)
        deleteChordAt(voice, i);
    if (hadTuplet)
        fillGapsWithRests(voice, first->actual(), first->normal());
    refitStaff();
    return index;
}

int MnMeasure::makeChordSlot(int voice, int time, int duration)
{
    recordChanged();
    if (voice < 0 || voice >= voiceCount || !mnIsNoteValue(duration))
        return -1;
    int sounding = 0;
    if (time < 0 || !fitsTupletAt(voice, time, duration, sounding) || (long long)time + sounding > length())
        return -1;
    BcArray<MnChord*>& chords = voices[voice];

    if (mnIsDottedDuration(duration)) {
        // The dot's slot is made once the plain value's is, and a tuplet
        // that starts where the plain value ends can still refuse it: with a
        // tuplet ahead in the voice the slots are made on a copy first, so
        // that a refusal leaves this measure as it was.
        if (holdsTupletFrom(voice, time) && !dottedSlotFitsCopy(voice, time, duration))
            return -1;
        return makeDottedSlot(voice, time, duration);
    }

    for (int step = 0; step < MnMaxSlotSteps; ++step) {
        int index = -1;
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            if (chord->isGrace())
                continue;
            if (chord->time() <= time && time < chord->time() + chord->soundingDuration()) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return -1;
        MnChord* chord = chords[index];
        const int value = chord->duration();
        if (chord->time() < time || duration < value) {
            if (!splitChordAt(voice, index))
                return -1;
            refitStaff();
            continue;
        }
        if (value == duration)
            return index;

        // Longer: the chord doubles and swallows what now lies under it.
        const int grown = 2 * chord->undottedDuration();
        if (grown > duration)
            return -1; // a value that halving and doubling cannot reach
        chord->setDuration(grown);
        long long end = (long long)chord->time() + chord->soundingDuration();
        while (index + 1 < chords.count() && chords[index + 1]->time() < end) {
            const MnChord* inside = chords[index + 1];
            // A tuplet goes as a whole.
            if (inside->tuplet())
                end = std::max(end, (long long)inside->time() + inside->tuplet()->span());
            deleteChordAt(voice, index + 1);
        }
        fillGapsWithRests(voice, chord->actual(), chord->normal());
        refitStaff();
    }
    return -1;
}

// A pitch that a note can be written at: a key of the piano, or a step and
// octave from A0 to C8 with a written accidental or none.
static bool isWritable(bool byKey, int step, int octave, int accidental, int key)
{
    if (byKey)
        return key >= 0 && key <= 87;
    if (step < 0 || step > 6 || accidental < MnAccidentalDoubleFlat || accidental > MnAccidentalNone)
        return false;
    const long long position = (long long)octave * 7 + step;
    return position >= 5 && position <= 56;
}

MnMeasure::NotePitch MnMeasure::pitchOf(const MnNote* note, bool byKey)
{
    if (byKey)
        return NotePitch::ofKey(note->keyNumber());
    return NotePitch::written(note->step(), note->octave(), note->accidental());
}

MnNote* MnMeasure::addPitch(MnChord* chord, const NotePitch& pitch, bool tied)
{
    if (pitch.byKey)
        return chord->addNoteByKey(pitch.key, tied);
    return chord->addNote(pitch.step, pitch.octave, pitch.accidental, tied);
}

// Fills the length from the time on with pieces of standard values, each
// carrying the pitches tied from the piece before, or rests without pitches.
// A piece that would start inside a tuplet would sound in its ratio and
// overwrite its chords: the carry stops before it.
int MnMeasure::carryNotes(int voice, int time, int length, const BcArray<NotePitch>& pitches)
{
    recordChanged();
    BcArray<int> pieces;
    splitIntoValues(length, pieces);
    int running = time;
    for (int i = 0; i < pieces.count(); ++i) {
        if (tupletChordAt(voice, running))
            break;
        if (pitches.isEmpty()) {
            if (!setRest(voice, running, pieces[i]))
                break;
        } else {
            if (!placeNote(voice, running, pitches[0], pieces[i], true, true, nullptr))
                break;
            for (int p = 1; p < pitches.count(); ++p)
                placeNote(voice, running, pitches[p], pieces[i], true, false, nullptr);
        }
        running += pieces[i];
    }
    return running - time;
}

// Carries a value from a time of this measure on, through the bar lines into
// the following measures; what runs past the staff's last measure is dropped.
bool MnMeasure::carryAcrossBarlines(int voice, int time, int value, const BcArray<NotePitch>& pitches)
{
    recordChanged();
    const int here = std::min(value, length() - time);
    if (here > 0 && carryNotes(voice, time, here, pitches) < here)
        return false;
    int remaining = value - here;
    for (MnMeasure* next = nextMeasure(); next && remaining > 0; next = next->nextMeasure()) {
        const int there = std::min(remaining, next->length());
        if (next->carryNotes(voice, 0, there, pitches) < there)
            return false;
        remaining -= there;
    }
    return remaining == 0;
}

MnNote* MnMeasure::placeNote(int voice, int time, const NotePitch& pitch, int duration, bool tied, bool alone,
                             bool* cut)
{
    recordChanged();
    int sounding = 0;
    if (!isWritable(pitch.byKey, pitch.step, pitch.octave, pitch.accidental, pitch.key))
        return nullptr;
    if (duration < 1 || !isOnGrid(voice, time) || !fitsTupletAt(voice, time, duration, sounding))
        return nullptr;
    if ((long long)time + sounding <= length()) {
        const std::vector<MnTieIntoNote> ties = mnTiesOutOf(this, voice, time, time + sounding);
        const int index = makeChordSlot(voice, time, duration);
        if (index < 0)
            return nullptr;
        MnChord* chord = voices[voice][index];
        // A rest has nothing to clear (and clearing asks the meter, which
        // sums the staff before the measure).
        if (alone && !chord->isRest())
            chord->clearNotes();
        MnNote* note = addPitch(chord, pitch, tied);
        mnEndTiesNotHeld(chord, ties);
        if (note && cut)
            *cut = false;
        return note;
    }

    // Past the bar line (no tuplet reaches it): the first piece answers, the
    // others carry its chord's notes, or only this note, tied.
    BcArray<int> pieces;
    splitIntoValues(length() - time, pieces);
    MnNote* note = placeNote(voice, time, pitch, pieces[0], tied, alone, nullptr);
    if (!note)
        return nullptr;
    BcArray<NotePitch> carried;
    if (alone) {
        carried.add(pitchOf(note, pitch.byKey));
    } else {
        const MnChord* chord = note->chord();
        for (int i = 0; i < chord->noteCount(); ++i)
            carried.add(pitchOf(chord->note(i), pitch.byKey));
    }
    const bool whole = carryAcrossBarlines(voice, time + pieces[0], duration - pieces[0], carried);
    if (cut)
        *cut = !whole;
    return note;
}

MnNote* MnMeasure::addNote(int voice, int time, int step, int octave, int accidental, int duration, bool tied,
                           bool* cut)
{
    return placeNote(voice, time, NotePitch::written(step, octave, accidental), duration, tied, false, cut);
}

MnNote* MnMeasure::setNote(int voice, int time, int step, int octave, int accidental, int duration, bool tied,
                           bool* cut)
{
    return placeNote(voice, time, NotePitch::written(step, octave, accidental), duration, tied, true, cut);
}

MnNote* MnMeasure::addNoteByKey(int voice, int time, int key, int duration, bool tied, bool* cut)
{
    return placeNote(voice, time, NotePitch::ofKey(key), duration, tied, false, cut);
}

MnNote* MnMeasure::setNoteByKey(int voice, int time, int key, int duration, bool tied, bool* cut)
{
    return placeNote(voice, time, NotePitch::ofKey(key), duration, tied, true, cut);
}

bool MnMeasure::setRest(int voice, int time, int duration, bool* cut)
{
    recordChanged();
    int sounding = 0;
    if (duration < 1 || !isOnGrid(voice, time) || !fitsTupletAt(voice, time, duration, sounding))
        return false;
    // Past the bar line the rest up to it answers, as a note's first piece
    // does: once it is made the measure has changed, and a refusal of a
    // later piece (a tuplet in the next measure) must not report that
    // change as none.
    const bool fits = (long long)time + sounding <= length();
    BcArray<int> pieces;
    if (!fits)
        splitIntoValues(length() - time, pieces);
    const std::vector<MnTieIntoNote> ties = mnTiesOutOf(this, voice, time, time + (fits ? sounding : pieces[0]));
    const int index = makeChordSlot(voice, time, fits ? duration : pieces[0]);
    if (index < 0)
        return false;
    MnChord* chord = voices[voice][index];
    if (!chord->isRest())
        chord->clearNotes();
    mnEndTiesNotHeld(chord, ties);
    const bool whole =
        fits || carryAcrossBarlines(voice, time + pieces[0], duration - pieces[0], BcArray<NotePitch>());
    if (cut)
        *cut = !whole;
    return true;
}

bool MnMeasure::setChordDuration(int voice, int time, int duration, bool* cut)
{
    recordChanged();
    // The dot of a 64th lies off the edit grid.
    if (duration < 1 || duration == 5670)
        return false;
    int sounding = 0;
    if (!isOnGrid(voice, time) || !fitsTupletAt(voice, time, duration, sounding))
        return false;
    if ((long long)time + sounding <= length()) {
        const std::vector<MnTieIntoNote> ties = mnTiesOutOf(this, voice, time, time + sounding);
        const int index = makeChordSlot(voice, time, duration);
        if (index < 0)
            return false;
        mnEndTiesNotHeld(voices[voice][index], ties);
        if (cut)
            *cut = false;
        return true;
    }

    BcArray<int> pieces;
    splitIntoValues(length() - time, pieces);
    const std::vector<MnTieIntoNote> ties = mnTiesOutOf(this, voice, time, time + pieces[0]);
    const int index = makeChordSlot(voice, time, pieces[0]);
    if (index < 0)
        return false;
    const MnChord* chord = voices[voice][index];
    mnEndTiesNotHeld(chord, ties);
    BcArray<NotePitch> carried;
    for (int i = 0; i < chord->noteCount(); ++i)
        carried.add(pitchOf(chord->note(i), true));
    const bool whole = carryAcrossBarlines(voice, time + pieces[0], duration - pieces[0], carried);
    if (cut)
        *cut = !whole;
    return true;
}

bool MnMeasure::makeTuplet(int voice, int time, int span, int count, bool alternative)
{
    recordChanged();
    if (voice < 0 || voice >= voiceCount || count < 2 || count > 9)
        return false;
    // Only a standard span divides into whole chords of standard values.
    if (!mnTupletDividesSpan(span, count, alternative) || !isOnGrid(voice, time))
        return false;
    const int normal = mnTupletNormal(count, mnIsDottedDuration(span), alternative);
    // Tested before a tuplet at the time is undone, so that a refusal leaves
    // the measure as it was.
    if ((long long)time + span > length())
        return false;

    MnTuplet* kept = nullptr;
    MnChord* covering = tupletChordAt(voice, time);
    if (covering) {
        if (covering->time() != time || time % MnEditGrid != 0)
            return false;
        const MnTuplet* current = covering->tuplet();
        if (current->span() == span && current->number() == count && current->isAlternative() == alternative)
            return true;
        removeTuplet(voice, time, &kept);
    }
    if (!setChordDuration(voice, time, span)) {
        delete kept;
        return false;
    }

    BcArray<MnChord*>& chords = voices[voice];
    int index = -1;
    for (int i = 0; i < chords.count(); ++i) {
        if (!chords[i]->isGrace() && chords[i]->time() == time) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        delete kept;
        return false;
    }
    MnChord* first = chords[index];
    if (kept) {
        first->setTuplet(kept);
        kept->setSpan(span);
        kept->assignNumber(count);
        kept->setAlternative(alternative);
    } else if (MnTuplet* own = first->tuplet()) {
        own->setSpan(span);
        own->assignNumber(count);
        own->setAlternative(alternative);
    } else {
        first->setTuplet(new MnTuplet(first, span, count, alternative));
    }
    const int value = span / normal;
    first->setDuration(value);
    first->setRatio(count, normal);
    for (int j = 1; j < count; ++j) {
        MnChord* rest = new MnChord(this, voice, time + j * ((normal * value) / count), value);
        rest->setRatio(count, normal);
        chords.insertAt(index + j, rest);
    }
    refitStaff();
    return true;
}

MnNote* MnMeasure::addGraceChord(MnChord* mainChord, const NotePitch& pitch, int duration)
{
    recordChanged();
    if (!mainChord || !mnIsStandardDuration(duration) ||
        !isWritable(pitch.byKey, pitch.step, pitch.octave, pitch.accidental, pitch.key))
        return nullptr;
    const int voice = mainChord->voice();
    if (voice < 0 || voice >= voiceCount)
        return nullptr;
    BcArray<MnChord*>& chords = voices[voice];
    MnChord* grace = nullptr;
    if (mainChord->measure() == this) {
        const int index = chords.indexOf(mainChord);
        if (index < 0)
            return nullptr;
        grace = new MnChord(this, voice, mainChord->time(), duration);
        grace->setGrace(true);
        chords.insertAt(index, grace);
    } else if (mainChord->measure() && mainChord->measure() == nextMeasure() && mainChord->time() == 0) {
        // Before the next measure's first chord: at the end of this voice,
        // sounding before the bar line.
        grace = new MnChord(this, voice, length(), duration);
        grace->setGrace(true);
        chords.add(grace);
    } else {
        return nullptr;
    }
    MnNote* note = addPitch(grace, pitch, false);
    if (!note) {
        deleteChordAt(voice, chords.indexOf(grace));
        return nullptr;
    }
    refitStaff();
    return note;
}

MnNote* MnMeasure::addToGraceChord(MnChord* graceChord, const NotePitch& pitch, int duration)
{
    recordChanged();
    if (!graceChord || !graceChord->isGrace() || graceChord->measure() != this || !mnIsStandardDuration(duration) ||
        !isWritable(pitch.byKey, pitch.step, pitch.octave, pitch.accidental, pitch.key))
        return nullptr;
    const int voice = graceChord->voice();
    if (voice < 0 || voice >= voiceCount || voices[voice].indexOf(graceChord) < 0)
        return nullptr;
    MnNote* note = addPitch(graceChord, pitch, false);
    if (note)
        graceChord->setDuration(duration);
    return note;
}

MnNote* MnMeasure::addGraceNote(MnChord* mainChord, int step, int octave, int accidental, int duration)
{
    return addGraceChord(mainChord, NotePitch::written(step, octave, accidental), duration);
}

MnNote* MnMeasure::addGraceNoteByKey(MnChord* mainChord, int key, int duration)
{
    return addGraceChord(mainChord, NotePitch::ofKey(key), duration);
}

MnNote* MnMeasure::addNoteToGraceChord(MnChord* graceChord, int step, int octave, int accidental, int duration)
{
    return addToGraceChord(graceChord, NotePitch::written(step, octave, accidental), duration);
}

MnNote* MnMeasure::addNoteToGraceChordByKey(MnChord* graceChord, int key, int duration)
{
    return addToGraceChord(graceChord, NotePitch::ofKey(key), duration);
}

// Cuts the beats (ascending, distinct, in range) out of this measure alone:
// the tuplets over them are undone, each beat of each voice becomes one rest,
// and the rests go with the grace chords before them while the later chords
// move back.
bool MnMeasure::removeBeatsHere(const BcArray<int>& sortedBeats)
{
    recordChanged();
    const int beat = ticksPerBeat;
    const bool secondVoiceUnused = isSecondVoiceUnused();
    for (int voice = 0; voice < voiceCount; ++voice) {
        BcArray<MnChord*>& chords = voices[voice];
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            if (!chord->tuplet())
                continue;
            const long long start = chord->time();
            const long long end = start + chord->tuplet()->span();
            for (int b = 0; b < sortedBeats.count(); ++b) {
                const long long beatStart = (long long)sortedBeats[b] * beat;
                if (start < beatStart + beat && beatStart < end) {
                    removeTuplet(voice, chord->time(), nullptr);
                    break;
                }
            }
        }
    }

    BcArray<MnChord*> cut;
    for (int b = 0; b < sortedBeats.count(); ++b) {
        const int time = sortedBeats[b] * beat;
        for (int voice = 0; voice < voiceCount; ++voice) {
            if (!setRest(voice, time, beat))
                return false;
            MnChord* rest = nullptr;
            const BcArray<MnChord*>& chords = voices[voice];
            for (int i = 0; i < chords.count() && !rest; ++i) {
                if (!chords[i]->isGrace() && chords[i]->time() == time)
                    rest = chords[i];
            }
            if (!rest)
                return false;
            cut.add(rest);
        }
    }

    for (int c = 0; c < cut.count(); ++c) {
        MnChord* rest = cut[c];
        const int voice = rest->voice();
        BcArray<MnChord*>& chords = voices[voice];
        int index = chords.indexOf(rest);
        for (int i = index + 1; i < chords.count(); ++i)
            chords[i]->setTime(chords[i]->time() - beat);
        const int time = rest->time();
        deleteChordAt(voice, index);
        while (index > 0 && chords[index - 1]->isGrace() && chords[index - 1]->time() == time) {
            deleteChordAt(voice, index - 1);
            --index;
        }
    }
    beatCount -= sortedBeats.count();
    if (owner)
        owner->measureTimesChanged();
    // A second voice that no one wrote stays unwritten: the rests left of
    // its whole-measure rest become the one rest of the shorter measure
    // where a value holds it, as a pickup's second voice is. Left split,
    // they would stand on the page as rests of a voice the measure lacks.
    if (secondVoiceUnused && voices[1].count() > 1 && mnIsStandardDuration(length()))
        setRest(1, 0, length());
    refitStaff();
    return true;
}

bool MnMeasure::canRemoveBeats(const BcArray<int>& beats)
{
    BcArray<int> sorted;
    BcArray<MnMeasure*> measures;
    return beatCutHolds(beats, sorted, measures);
}

bool MnMeasure::beatCutHolds(const BcArray<int>& beats, BcArray<int>& sorted, BcArray<MnMeasure*>& measures)
{
    if (beats.isEmpty() || beats.count() >= beatCount)
        return false;
    for (int i = 0; i < beats.count(); ++i) {
        const int beat = beats[i];
        if (beat < 0 || beat >= beatCount)
            return false;
        int place = 0;
        while (place < sorted.count() && sorted[place] < beat)
            ++place;
        if (place < sorted.count() && sorted[place] == beat)
            return false;
        sorted.insertAt(place, beat);
    }

    sameNumberInEveryStaff(measures);

    // Every measure must take the cut before any of them changes: a trial on
    // a copy of each, which no staff sees.
    for (int i = 0; i < measures.count(); ++i) {
        const MnMeasure* measure = measures[i];
        if (sorted.count() >= measure->beatCount || sorted[sorted.count() - 1] >= measure->beatCount)
            return false;
        MnMeasure trial(nullptr, measure->number, MnTimeCommon);
        if (!trial.copyFrom(measure) || !trial.removeBeatsHere(sorted))
            return false;
    }
    return true;
}

bool MnMeasure::removeBeats(const BcArray<int>& beats)
{
    recordChanged();
    BcArray<int> sorted;
    BcArray<MnMeasure*> measures;
    if (!beatCutHolds(beats, sorted, measures))
        return false;

    for (int i = 0; i < measures.count(); ++i) {
        MnMeasure* measure = measures[i];
        const int start = measure->startTime();
        const int beat = measure->ticksPerBeat;
        measure->removeBeatsHere(sorted);
        if (MnStaff* staff = measure->owner) {
            // From the last beat back, so that the earlier times still hold.
            // The measure stays, and so do the changes at its start.
            for (int b = sorted.count() - 1; b >= 0; --b)
                staff->removeTimeSpan(start + sorted[b] * beat, beat, sorted[b] == 0);
        }
    }
    return true;
}

void MnMeasure::sameNumberInEveryStaff(BcArray<MnMeasure*>& measures)
{
    const MnScore* score = owner ? owner->score() : nullptr;
    if (score) {
        for (int i = 0; i < score->staffCount(); ++i) {
            const MnStaff* staff = score->staff(i);
            if (number >= 1 && number <= staff->measureCount())
                measures.add(staff->measure(number - 1));
        }
    }
    if (measures.indexOf(this) < 0)
        measures.add(this);
}

bool MnMeasure::regroupBeats(int beatTicks)
{
    if (!mnIsBeatTicks(beatTicks))
        return false;
    BcArray<MnMeasure*> measures;
    sameNumberInEveryStaff(measures);
    for (int i = 0; i < measures.count(); ++i) {
        const int measureLength = measures[i]->length();
        if (measureLength % beatTicks != 0 || measureLength / beatTicks > MnMaxBeats)
            return false;
    }
    for (int i = 0; i < measures.count(); ++i) {
        MnMeasure* measure = measures[i];
        measure->recordChanged();
        measure->beatCount = measure->length() / beatTicks;
        measure->ticksPerBeat = beatTicks;
        if (measure->owner)
            measure->owner->measureTimesChanged();
    }
    return true;
}

bool MnMeasure::appendBeats(int count)
{
    recordChanged();
    if (count < 1)
        return false;
    BcArray<MnMeasure*> measures;
    sameNumberInEveryStaff(measures);
    for (int i = 0; i < measures.count(); ++i) {
        const MnMeasure* measure = measures[i];
        const long long beats = (long long)measure->beatCount + count;
        if (beats > MnMaxBeats || !measure->fitsStaff(beats * measure->ticksPerBeat))
            return false;
    }
    for (int i = 0; i < measures.count(); ++i) {
        MnMeasure* measure = measures[i];
        const int oldLength = measure->length();
        const int end = measure->startTime() + oldLength;
        measure->recordChanged();
        measure->beatCount += count;
        for (int voice = 0; voice < voiceCount; ++voice) {
            // A voice of plain rests is filled anew, so that it stays one
            // whole-measure rest; grace chords at the end of a voice stay
            // at its end.
            BcArray<MnChord*>& chords = measure->voices[voice];
            bool plainRests = true;
            for (int c = 0; c < chords.count(); ++c) {
                const MnChord* chord = chords[c];
                plainRests = plainRests && chord->isRest() && !chord->isGrace() && !chord->isHidden() &&
                             chord->soundingDuration() == chord->duration();
                if (chords[c]->isGrace() && chords[c]->time() == oldLength)
                    chords[c]->setTime(measure->length());
            }
            if (plainRests)
                measure->deleteChords(voice);
            measure->fillGapsWithRests(voice, 1, 1);
        }
        if (MnStaff* staff = measure->owner) {
            staff->measureTimesChanged();
            staff->insertTimeSpan(end, measure->length() - oldLength);
        }
    }
    return true;
}

bool MnMeasure::swapVoices()
{
    recordChanged();
    if (voiceCount < 2)
        return false;
    BcArray<MnChord*> first = std::move(voices[0]);
    voices[0] = std::move(voices[1]);
    voices[1] = std::move(first);
    for (int voice = 0; voice < 2; ++voice) {
        BcArray<MnChord*>& chords = voices[voice];
        for (int i = 0; i < chords.count(); ++i)
            chords[i]->setVoice(voice);
    }
    return true;
}

bool MnMeasure::moveChordLeft(MnChord* chord)
{
    recordChanged();
    // A grace chord belongs to the chord it precedes and moves with it.
    if (!chord || chord->measure() != this || chord->voice() < 0 || chord->voice() >= voiceCount || chord->isGrace())
        return false;
    const BcArray<MnChord*>& chords = voices[chord->voice()];
    int before = chords.indexOf(chord) - 1;
    while (before >= 0 && chords[before]->isGrace())
        --before;
    if (before < 0)
        return false;
    return swapWithNextChord(chord->voice(), before);
}

bool MnMeasure::moveChordRight(MnChord* chord)
{
    recordChanged();
    if (!chord || chord->measure() != this || chord->voice() < 0 || chord->voice() >= voiceCount || chord->isGrace())
        return false;
    const int index = voices[chord->voice()].indexOf(chord);
    if (index < 0)
        return false;
    return swapWithNextChord(chord->voice(), index);
}

// The next chord (past its grace chords) takes the earlier one's time and
// its tuplet, the earlier one follows it; each keeps its grace chords in
// front of it. False when only grace chords follow.
bool MnMeasure::swapWithNextChord(int voice, int index)
{
    recordChanged();
    BcArray<MnChord*>& chords = voices[voice];
    MnChord* first = chords[index];
    int next = index + 1;
    while (next < chords.count() && chords[next]->isGrace())
        ++next;
    if (next >= chords.count())
        return false;
    MnChord* second = chords[next];
    if (tupletChordAt(voice, first->time()) != tupletChordAt(voice, second->time()))
        return false;
    int lead = index;
    while (lead > 0 && chords[lead - 1]->isGrace())
        --lead;
    std::rotate(chords.data() + lead, chords.data() + index + 1, chords.data() + next + 1);
    const int start = first->time();
    const int later = start + second->soundingDuration();
    const int secondEnd = lead + (next - index);
    for (int i = lead; i <= next; ++i)
        chords[i]->setTime(i < secondEnd ? start : later);
    if (first->tuplet())
        second->setTuplet(first->detachTuplet());
    refitStaff();
    return true;
}
