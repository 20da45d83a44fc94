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
#include <climits>
#include <deque>
#include <memory>
#include <vector>

const int MnRebarMoves::copiedArticulations = MnArticulationStaccatissimo | MnArticulationStaccato |
                                              MnArticulationTenuto | MnArticulationAccent |
                                              MnArticulationStrongAccent | MnArticulationFermata;

int MnRebarMoves::copiedValue(const MnChord* chord)
{
    // As MnChord::undottedDuration reads the value, without the calls that
    // every chord of a run would make.
    const int value = chord->duration();
    if (!mnIsDottedDuration(value))
        return value;
    const int undotted = (2 * value) / 3;
    return undotted + undotted / 2;
}

bool MnRebarMoves::hasNewChordSettings(const MnChord* chord, int voice)
{
    return !chord->isHidden() && chord->restPosition() == MnChord::defaultRestPosition && chord->stemSetting() == 0 &&
           chord->isStemInverted() == (voice == 1) && chord->beamMode() == -1 && !chord->hasGraceSlash() &&
           (!mnIsDottedDuration(chord->duration()) || copiedValue(chord) == chord->duration()) &&
           mnIsNoteValue(chord->duration());
}

namespace
{
// MnRebarMoves::notesWrittenBackAsTheyStand, adding to signedAt the bits of
// the positions (positionBit) of the notes that carry a sign.
bool notesStand(const MnChord* chord, bool signs, unsigned long long& signedAt)
{
    // Each note stands above the one before it: MnChord::precedes orders
    // notes by their diatonic positions first, and two at one position are
    // never taken as they stand.
    int below = INT_MIN;
    for (int i = 0; i < chord->noteCount(); ++i) {
        const MnNote* note = chord->note(i);
        const int position = note->diatonicPosition();
        if (!mnIsAccidental(note->accidental()) || (!signs && note->accidental() != MnAccidentalNone) ||
            note->hasArpeggio() || note->arpeggioType() != 0 || note->step() < 0 || note->step() > 6 ||
            position < 5 || position > 56 || position <= below)
            return false;
        if (note->accidental() != MnAccidentalNone)
            signedAt |= 1ULL << position;
        below = position;
    }
    return true;
}
} // namespace

bool MnRebarMoves::notesWrittenBackAsTheyStand(const MnChord* chord, bool signs)
{
    unsigned long long signedAt = 0;
    return notesStand(chord, signs, signedAt);
}

namespace
{
// Whether the chord can move whole into the measures of the new meter, or
// have its notes written there anew where a new bar line splits it, and
// come out as writing it back from a copy would make it: a main chord with
// the settings of a new chord and no slur placed by hand. Its slur bits
// and its notes' signs are what the copy gives back. A rest is never
// copied: the new measures make their own. The positions of the notes
// that carry a sign are added to signedAt.
bool movesWhole(const MnChord* chord, int voice, unsigned long long& signedAt)
{
    if (chord->isGrace() || chord->voice() != voice)
        return false;
    if (chord->isRest())
        return true;
    return MnRebarMoves::hasNewChordSettings(chord, voice) && chord->slurPlacement() == 0 &&
           (chord->articulations() & ~(MnRebarMoves::copiedArticulations | MnArticulationSlur)) == 0 &&
           notesStand(chord, true, signedAt);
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

// The bit of a note's staff position among the positions a moved chord's
// notes take (MnRebarMoves::notesWrittenBackAsTheyStand keeps them within
// 5..56); 0 outside them.
unsigned long long positionBit(const MnNote* note)
{
    // Asked of every note moved: each range is one unsigned comparison.
    const int step = note->step();
    const unsigned position = unsigned(note->octave() * 7 + step);
    return position < 64 && unsigned(step) <= 6 ? 1ULL << position : 0;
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

    // The old measure at the index was checked; signs are the positions
    // that a note of it carries a sign at. The measures before the first
    // sign, which carry none, are read once it is found.
    void checked(const BcArray<MnMeasure*>& old, int index, unsigned long long signs)
    {
        if (!signsFound && signs == 0)
            return;
        signsFound = true;
        for (; read < index; ++read)
            gather(old[read], 0);
        gather(old[index], signs);
        ++read;
    }

private:
    // A measure of so many chords or fewer reads the key of each note that
    // asks by walking the measure, as the note does: a few of its notes
    // ask, and gathering its positions first costs more than those walks.
    static constexpr int walkedChords = 16;

    void gather(const MnMeasure* measure, unsigned long long signs)
    {
        int chordCount = 0;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
            chordCount += measure->voiceChords(voice).count();
        const bool indexed = chordCount > walkedChords;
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
                    if (!indexed) {
                        keys.add(note->keyNumber());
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
        unsigned long long signs = 0;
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
                        if (!movesWhole(chords[i + j], voice, signs))
                            return false;
                    }
                    i += count - 1;
                    continue;
                }
                if (!movesWhole(chord, voice, signs) || chord->actual() != 1 || chord->normal() != 1)
                    return false;
                if (!chord->isRest() && slot % MnEditGrid != 0)
                    return false;
            }
        }
        keys.checked(old, m, signs);
        offset += old[m]->length();
    }
    return true;
}

// What MnNote::keyNumberWithoutCarriedSign answers for the notes of the
// new measures: on a staff without octave lines it is read from the one key
// signature that holds over the run (no staff change stands inside it, and
// those after it moved on with the growth), instead of being looked up for
// every note.
class SignlessKeys
{
public:
    SignlessKeys(const MnStaff* staff, int measureIndex) : plain(staff->octaveLines().isEmpty())
    {
        if (plain)
            fifths = staff->changeCount() == 0
                         ? staff->key()
                         : staff->definitionAt(staff->measureStartTime(measureIndex), false)->key();
    }

    int keyOf(const MnNote* note) const
    {
        if (!plain)
            return note->keyNumberWithoutCarriedSign();
        const int sign = note->accidental();
        return MnNote::soundingKey(note->step(), note->octave(),
                                   sign != MnAccidentalNone ? sign : mnKeySignatureAlteration(fifths, note->step()));
    }

private:
    bool plain;
    int fifths = 0;
};

// The key the note is to keep where it arrives, under the signs of the
// positions there (signs): the key read before the move, or where that was
// left unknown and a sign there may reach the note, the key it sounded by
// its own sign or the key signature; unknownKey where it sounds as before
// anyway.
int keyToKeep(const MnNote* note, int known, unsigned long long signs, const SignlessKeys& signless)
{
    if (known != MnRebarMoves::unknownKey)
        return known;
    if (note->accidental() != MnAccidentalNone || (signs & positionBit(note)) == 0)
        return MnRebarMoves::unknownKey;
    return signless.keyOf(note);
}

// Gives the note the key (MnNote::keepKey) under the signs of the positions
// of its measure: where none stands at its position, no sign carries to it
// and the note sounds by its own sign or the key signature, which is read
// without walking the measure.
void keepKey(MnNote* note, int key, unsigned long long signs, const SignlessKeys& signless)
{
    const unsigned long long bit = positionBit(note);
    if (bit != 0 && (signs & bit) == 0 && signless.keyOf(note) == key)
        return;
    note->keepKey(key);
}

// Gives the notes of the chord, from the key at keyIndex on, the keys they
// sounded before the re-barring; signs are the positions of the chord's
// new measure that a note carries a sign at, the chord's own added.
void keepKeys(MnChord* chord, const BcArray<int>& keys, int& keyIndex, unsigned long long& signs,
              const SignlessKeys& signless)
{
    if (keys.isEmpty()) {
        keyIndex += chord->noteCount();
        return;
    }
    signs |= signedPositions(chord);
    for (int n = 0; n < chord->noteCount(); ++n) {
        MnNote* note = chord->note(n);
        const int key = keyToKeep(note, keys[keyIndex], signs, signless);
        ++keyIndex;
        if (key != MnRebarMoves::unknownKey) {
            keepKey(note, key, signs, signless);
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
               unsigned long long signs, const SignlessKeys& signless)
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
        const int key = keys.isEmpty() ? MnRebarMoves::unknownKey : keyToKeep(note, known, signs, signless);
        if (key != MnRebarMoves::unknownKey)
            keepKey(note, key, signs, signless);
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


// The rests that the voices of the new measures hold where no chord has
// reached yet, kept as values apart from the measures: filling a voice with
// rests and making the slot of each chord by halving and doubling them, as
// MnMeasure::makeChordSlot does, makes and drops a rest object for every
// chord moved, and most of the splits. Each voice writes its measure from
// its start, in time order: the rests before a chord's slot and the chord
// go to the voice's end, and only the rests after it stay pending. A
// voice's rests are made in the measure (flush) before anything else writes
// there, and it is then written as a measure's voice is.
class PendingRests
{
public:
    PendingRests(MnStaff* staff, int measureIndex, int newLength)
        : staff(staff), measureIndex(measureIndex), newLength(newLength)
    {
        fillGap(emptyVoice, 0, 0, newLength);
    }
    ~PendingRests() { flushThrough(INT_MAX); }
    PendingRests(const PendingRests&) = delete;
    PendingRests& operator=(const PendingRests&) = delete;

    // The new measure at the index, the next after those opened, is filled
    // with rests, as MnMeasure::fillGapsWithRests fills an empty voice.
    void open(int index)
    {
        Measure measure = take();
        measure.index = index;
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            measure.pending[voice] = true;
            measure.rests[voice] = emptyVoice;
        }
        open_.push_back(std::move(measure));
    }

    // Moves the chord at the index of the old measure's voice into the new
    // measure at the index, at the slot, where the voice is pending and the
    // slot for the value is made among its rests; false, with nothing
    // changed, otherwise.
    bool place(MnMeasure* from, int voice, int index, int into, int slot, int value)
    {
        if (!isPending(into, voice))
            return false;
        MnMeasure* target = takeSlot(into, voice, slot, value);
        if (!target)
            return false;
        target->appendChordFrom(from, voice, index, slot);
        return true;
    }

    // Moves the tuplet that the chord at the index of the old measure's
    // voice begins into the new measure at the index, at the slot, as
    // MnMeasure::makeTuplet makes it there and its chords take the places
    // of its rests, the first with the new tuplet: where the voice is
    // pending, the tuplet is one a measure makes, and the slot for its span
    // is made among the rests. Each chord moved is handed to moved. False,
    // with nothing changed, otherwise.
    template <class Moved>
    bool placeTuplet(MnMeasure* from, int voice, int index, int into, int slot, Moved moved)
    {
        if (!isPending(into, voice))
            return false;
        const BcArray<MnChord*>& chords = from->voiceChords(voice);
        const MnChord* head = chords[index];
        const MnTuplet* tuplet = head->tuplet();
        const int span = tuplet->span();
        const int count = tuplet->number();
        const bool alternative = tuplet->isAlternative();
        // makeTuplet's own refusals, and a value its grid refuses.
        if (count < 2 || count > 9 || !mnTupletDividesSpan(span, count, alternative) || span == 5670 ||
            slot % MnEditGrid != 0 || (long long)slot + span > newLength || index + count > chords.count())
            return false;
        const int normal = mnTupletNormal(count, mnIsDottedDuration(span), alternative);
        const int value = span / normal;
        for (int j = 0; j < count; ++j) {
            const MnChord* each = chords[index + j];
            if (each->isRest())
                continue;
            if (each->time() - head->time() != j * ((normal * value) / count) || each->duration() != value ||
                each->actual() != count || each->normal() != normal || each->isGrace())
                return false;
        }
        MnMeasure* target = takeSlot(into, voice, slot, span);
        if (!target)
            return false;
        for (int j = 0; j < count; ++j) {
            MnChord* each = chords[index + j];
            const int time = slot + j * ((normal * value) / count);
            if (!each->isRest()) {
                if (j == 0 && !holdsAsMade(tuplet, madeTuplet(span, count, alternative)))
                    each->setTuplet(new MnTuplet(each, span, count, alternative));
                target->appendChordFrom(from, voice, index + j, time);
                moved(each);
                continue;
            }
            target->appendRest(voice, time, value);
            const BcArray<MnChord*>& made = target->voiceChords(voice);
            MnChord* rest = made[made.count() - 1];
            if (j == 0)
                rest->setTuplet(new MnTuplet(rest, span, count, alternative));
            rest->setRatio(count, normal);
        }
        return true;
    }

    // Makes the pending rests of the voice of the new measure at the index
    // in the measure, which is then written as any measure is.
    void flush(int index, int voice)
    {
        if (Measure* measure = find(index))
            flushVoice(*measure, voice);
    }
    // Makes the pending rests of every open measure.
    void flushAll()
    {
        for (Measure& measure : open_) {
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
                flushVoice(measure, voice);
        }
    }
    // The open measures before the index are written whole: their rests are
    // made and they are no longer kept.
    void flushThrough(int index)
    {
        while (!open_.empty() && open_.front().index < index) {
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
                flushVoice(open_.front(), voice);
            spare.push_back(std::move(open_.front()));
            open_.pop_front();
        }
    }

private:
    struct Rest
    {
        int time;
        int value;
    };
    struct Measure
    {
        int index = 0;
        bool pending[MnMeasure::voiceCount] = {};
        std::vector<Rest> rests[MnMeasure::voiceCount];
    };

    // A tuplet as a measure makes it anew over the span with the number,
    // kept for each kind met.
    const MnTuplet* madeTuplet(int span, int number, bool alternative)
    {
        for (const std::unique_ptr<MnTuplet>& made : madeTuplets) {
            if (made->span() == span && made->number() == number && made->isAlternative() == alternative)
                return made.get();
        }
        madeTuplets.push_back(std::make_unique<MnTuplet>(nullptr, span, number, alternative));
        return madeTuplets.back().get();
    }
    // Whether the tuplet holds all that its record holds as the one made
    // anew does: its first chord keeps it, and no new one need be made for
    // it.
    static bool holdsAsMade(const MnTuplet* tuplet, const MnTuplet* made)
    {
        const GePoint2d at = tuplet->MnText::position();
        const GePoint2d madeAt = made->MnText::position();
        return tuplet->span() == made->span() && tuplet->number() == made->number() &&
               tuplet->isAlternative() == made->isAlternative() && at.x == madeAt.x && at.y == madeAt.y &&
               tuplet->text() == made->text() && tuplet->size() == made->size() &&
               tuplet->alignment() == made->alignment() && tuplet->font() == made->font() &&
               tuplet->isUnderlined() == made->isUnderlined() && tuplet->isHidden() == made->isHidden() &&
               tuplet->bracket() == made->bracket() && tuplet->direction() == made->direction();
    }

    bool isPending(int index, int voice)
    {
        const Measure* measure = find(index);
        return measure && measure->pending[voice];
    }
    // Makes the slot of the value at the time among the pending rests of
    // the voice of the new measure at the index, puts the rests before it
    // into the measure and drops the slot's own, which the caller fills;
    // answers the measure, or null, with nothing changed, where the slot
    // cannot be made so.
    MnMeasure* takeSlot(int index, int voice, int time, int value)
    {
        Measure* measure = find(index);
        std::vector<Rest>& rests = measure->rests[voice];
        int at = restOfSlot(rests, time, value);
        if (at < 0) {
            // Made on a copy, so that a slot refused leaves the rests as
            // they were.
            scratch = rests;
            at = makeSlot(scratch, time, value);
            if (at < 0 || scratch[size_t(at)].time != time || scratch[size_t(at)].value != value)
                return nullptr;
            std::swap(scratch, rests);
        }
        MnMeasure* target = staff->measure(measureIndex + index);
        for (int i = 0; i < at; ++i)
            target->appendRest(voice, rests[size_t(i)].time, rests[size_t(i)].value);
        rests.erase(rests.begin(), rests.begin() + at + 1);
        return target;
    }

    Measure take()
    {
        if (spare.empty())
            return Measure();
        Measure measure = std::move(spare.back());
        spare.pop_back();
        return measure;
    }
    Measure* find(int index)
    {
        if (open_.empty() || index < open_.front().index || index > open_.back().index)
            return nullptr;
        return &open_[size_t(index - open_.front().index)];
    }
    void flushVoice(Measure& measure, int voice)
    {
        if (!measure.pending[voice])
            return;
        measure.pending[voice] = false;
        MnMeasure* target = staff->measure(measureIndex + measure.index);
        for (const Rest& rest : measure.rests[voice])
            target->appendRest(voice, rest.time, rest.value);
        measure.rests[voice].clear();
    }

    // Rests over the gap from the time on, inserted at the place, longest
    // value first, as MnMeasure::fillGapsWithRests fills a gap in no tuplet.
    static void fillGap(std::vector<Rest>& rests, size_t at, int time, int gap)
    {
        long long written = gap;
        while (written >= MnShortestValue) {
            int value = MnTicksPerWhole;
            while (value > written)
                value /= 2;
            rests.insert(rests.begin() + long(at++), Rest{time, value});
            time += value;
            written -= value;
        }
    }

    // The place of a rest of the value at the time, made among the rests as
    // MnMeasure::makeChordSlot makes it among rests in no tuplet; -1 where
    // it would refuse, or take a way these rests do not follow.
    int makeSlot(std::vector<Rest>& rests, int time, int value) const
    {
        if (!mnIsNoteValue(value))
            return -1;
        if (mnIsDottedDuration(value)) {
            const int first = makeSlot(rests, time, (2 * value) / 3);
            if (first < 0)
                return -1;
            const int second = makeSlot(rests, time + rests[size_t(first)].value, value / 3);
            if (second < first)
                return -1;
            rests[size_t(first)].value = value;
            rests.erase(rests.begin() + first + 1, rests.begin() + second + 1);
            return first;
        }
        for (int step = 0; step < maxSteps; ++step) {
            int index = -1;
            for (size_t i = 0; i < rests.size(); ++i) {
                if (rests[i].time <= time && time < rests[i].time + rests[i].value) {
                    index = int(i);
                    break;
                }
            }
            if (index < 0)
                return -1;
            Rest& rest = rests[size_t(index)];
            const int current = rest.value;
            if (rest.time < time || value < current) {
                const int first = mnIsDottedDuration(current) ? (2 * current) / 3 : current / 2;
                const int after = current - first;
                if (!mnIsNoteValue(first) || !mnIsNoteValue(after))
                    return -1;
                rest.value = first;
                const Rest split{rest.time + first, after};
                rests.insert(rests.begin() + index + 1, split);
                continue;
            }
            if (current == value)
                return index;
            // Longer: the rest doubles and swallows what now lies under it.
            const int grown = 2 * (mnIsDottedDuration(current) ? (2 * current) / 3 : current);
            if (grown > value || !mnIsNoteValue(grown))
                return -1;
            rest.value = grown;
            const int end = rest.time + grown;
            size_t next = size_t(index) + 1;
            while (next < rests.size() && rests[next].time < end)
                rests.erase(rests.begin() + long(next));
            const int gapEnd = next < rests.size() ? rests[next].time : newLength;
            if (gapEnd > end)
                fillGap(rests, next, end, gapEnd - end);
        }
        return -1;
    }

    // The place of the rest that is the slot of the value at the time as it
    // stands, where makeSlot would answer it without a change; else -1.
    static int restOfSlot(const std::vector<Rest>& rests, int time, int value)
    {
        if (!mnIsNoteValue(value) || mnIsDottedDuration(value))
            return -1;
        for (size_t i = 0; i < rests.size(); ++i) {
            if (rests[i].time <= time && time < rests[i].time + rests[i].value)
                return rests[i].time == time && rests[i].value == value ? int(i) : -1;
        }
        return -1;
    }

    // makeChordSlot's bound on its steps of halving and doubling.
    static constexpr int maxSteps = 4096;

    MnStaff* staff;
    int measureIndex;
    int newLength;
    std::deque<Measure> open_;
    std::vector<Measure> spare;
    std::vector<Rest> scratch;
    // The rests that fill an empty voice of a new measure.
    std::vector<Rest> emptyVoice;
    std::vector<std::unique_ptr<MnTuplet>> madeTuplets;
};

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
    // last that a chord reaches, whose first chord its neighbour may ask;
    // they stay pending until a chord or the end of the walk needs them.
    PendingRests pending(staff, measureIndex, newLength);
    int filled = 0;
    auto fillThrough = [&](long long end) {
        const int through = std::min(newCount - 1, int(end / newLength) + 1);
        for (; filled <= through; ++filled)
            pending.open(filled);
    };
    int keyIndex = 0;
    const SignlessKeys signless(staff, measureIndex);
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
        for (int n = first; n <= last; ++n) {
            signs[n] |= positions;
            pending.flush(n, chord->voice());
        }
        writeAnew(chord, into, slot, keys, keyIndex, signs[first], signless);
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
                    if (pending.placeTuplet(from, voice, i, intoIndex, slot, [&](MnChord* each) {
                            keepKeys(each, keys, keyIndex, signs[intoIndex], signless);
                        })) {
                        i += count - 1;
                        continue;
                    }
                    pending.flush(intoIndex, voice);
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
                        keepKeys(each, keys, keyIndex, signs[intoIndex], signless);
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
                MnChord* moved = chords[i];
                if (pending.place(from, voice, i, intoIndex, slot, chord->duration())) {
                    keepKeys(moved, keys, keyIndex, signs[intoIndex], signless);
                    continue;
                }
                pending.flush(intoIndex, voice);
                const int index = into->makeChordSlot(voice, slot, chord->duration());
                if (!restTakes(into, voice, index, chord, slot)) {
                    writeChordAnew(chord, intoIndex, into, slot);
                    continue;
                }
                moveInto(from, voice, i, into, index);
                keepKeys(moved, keys, keyIndex, signs[intoIndex], signless);
            }
        }
        offset += from->length();
        done(m);
        pending.flushThrough(int(offset / newLength));
    }
    fillThrough((long long)newCount * newLength);
    pending.flushAll();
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
