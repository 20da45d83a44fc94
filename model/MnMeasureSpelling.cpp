#include "model/MnMeasureSpelling.h"

#include "model/MnCarriedSign.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

constexpr int positionCount = (MnHighestOctave + 1) * 7;

// A set of staff positions.
class Positions
{
public:
    void add(int position) { words[position >> 6] |= 1ULL << (position & 63); }
    bool has(int position) const { return (words[position >> 6] >> (position & 63)) & 1; }
    bool meets(const Positions& other) const
    {
        return (words[0] & other.words[0]) != 0 || (words[1] & other.words[1]) != 0;
    }
    void addAll(const Positions& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
    }

private:
    static_assert(positionCount <= 128, "the positions fit two words");
    unsigned long long words[2] = {0, 0};
};

int positionOf(int step, int octave)
{
    return octave * 7 + step;
}

int positionOf(const MnNote* note)
{
    return positionOf(note->step(), note->octave());
}

void clearSigns(signed char* signs)
{
    std::fill(signs, signs + positionCount, static_cast<signed char>(MnAccidentalNone));
}

// The chord's signs, which reach the chords after it: at each position its
// first note's with a sign.
void writeSigns(const MnChord* chord, signed char* signs)
{
    const MnNoteList notes = chord->noteList();
    for (auto at = notes.rbegin(); at != notes.rend(); ++at) {
        const MnNote* note = *at;
        if (note->accidental() != MnAccidentalNone)
            signs[positionOf(note)] = static_cast<signed char>(note->accidental());
    }
}

} // namespace

bool MnMeasureSpelling::plan(const MnMeasure* measure, int semitoneCount)
{
    moves.removeAll();
    nextMove = 0;
    semitones = semitoneCount;
    tied = false;
    const MnStaff* staff = measure ? measure->staff() : nullptr;
    // One key signature over the staff: no sign stops at a change of key.
    if (!staff || staff->changeCount() != 0)
        return false;
    // The key of every chord (MnChord::keySignature).
    key = staff->key();
    const bool octaveLines = MnOctave::reachesInto(measure);
    auto refuse = [this]() {
        moves.removeAll();
        return false;
    };

    // What each note sounds, and its spelling once moved.
    Positions taken[MnMeasure::voiceCount];
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        if (chords.isEmpty())
            continue;
        clearSigns(signs);
        bool voiceStarted = false;
        for (int c = 0; c < chords.count(); ++c) {
            const MnChord* chord = chords[c];
            // A chord read before one that comes earlier in the voice would
            // take signs from later chords.
            const long long moment = MnCarriedSign::moment(chord);
            if (c > 0 && MnCarriedSign::moment(chords[c - 1]) > moment)
                return refuse();
            const bool momentAlone = (c == 0 || MnCarriedSign::moment(chords[c - 1]) < moment) &&
                                     (c + 1 == chords.count() || MnCarriedSign::moment(chords[c + 1]) > moment);
            const int first = moves.count();
            const int shift = octaveLines ? MnOctave::shiftAt(chord) : 0;
            Positions before;
            Positions after;
            bool meet = false;
            const MnNoteList notes = chord->noteList();
            for (int n = 0; n < int(notes.size()); ++n) {
                MnNote* note = notes[n];
                if (!mnIsWrittenPitch(note->step(), note->octave()))
                    return refuse();
                tied = tied || note->isTied();
                const int position = positionOf(note);
                int alteration = note->accidental();
                if (alteration == MnAccidentalNone)
                    alteration = signs[position];
                if (alteration == MnAccidentalNone)
                    alteration = mnKeySignatureAlteration(key, note->step());
                const Spelled& spelling = spelledMove(note->step(), note->octave(), alteration, shift);
                if (spelling.known < 0)
                    return refuse();
                const Move move{note,
                                c,
                                static_cast<signed char>(voice),
                                spelling.step,
                                spelling.octave,
                                spelling.alteration,
                                !voiceStarted,
                                n + 1 == int(notes.size()),
                                false};
                voiceStarted = true;
                // The chord's notes in their order, each at a position of
                // its own: a sign of one then reaches no other before the
                // move.
                if (n > 0 && positionOf(notes[n - 1]) >= position)
                    return refuse();
                const int moved = positionOf(move.step, move.octave);
                meet = meet || before.has(moved) || after.has(position) || after.has(moved);
                before.add(position);
                after.add(moved);
                moves.add(move);
            }
            if (meet) {
                // Spelled note by note: as written when its turn comes, and
                // none of the voice's chords at its time spelled after it.
                if (!momentAlone || taken[voice].meets(before))
                    return refuse();
                for (int m = first; m < moves.count(); ++m)
                    moves[m].alone = true;
            }
            taken[voice].addAll(before);
            taken[voice].addAll(after);
            writeSigns(chord, signs);
        }
    }
    for (int voice = 1; voice < MnMeasure::voiceCount; ++voice) {
        for (int other = 0; other < voice; ++other) {
            if (taken[voice].meets(taken[other]))
                return refuse();
        }
    }
    return true;
}

const MnMeasureSpelling::Spelled& MnMeasureSpelling::spelledMove(int step, int octave, int alteration, int shift)
{
    static const Spelled stays{0, 0, 0, -1};
    if (alteration < MnAccidentalDoubleFlat || alteration > MnAccidentalDoubleSharp)
        return stays;
    if (key != spelledKey || shift != spelledShift || semitones != spelledSemitones) {
        std::fill(std::begin(spelled), std::end(spelled), Spelled{0, 0, 0, 0});
        spelledKey = key;
        spelledShift = shift;
        spelledSemitones = semitones;
    }
    Spelled& move = spelled[positionOf(step, octave) * alterationCount + alteration - MnAccidentalDoubleFlat];
    if (move.known != 0)
        return move;
    const int sounding = MnNote::soundingKey(step, octave + shift, alteration);
    const int target = std::clamp(sounding + semitones, 0, MnHighestKey);
    int movedStep = 0;
    int movedOctave = 0;
    int movedAlteration = 0;
    if (target == sounding || !MnNote::spellingOfKey(target, key, shift, movedStep, movedOctave, movedAlteration)) {
        move.known = -1;
        return move;
    }
    move = Spelled{static_cast<signed char>(movedStep), static_cast<signed char>(movedOctave),
                   static_cast<signed char>(movedAlteration), 1};
    return move;
}

void MnMeasureSpelling::moveNext()
{
    const Move& move = moves[nextMove++];
    MnNote* note = move.note;
    if (move.startsVoice)
        clearSigns(signs);
    if (move.alone) {
        note->setKeyNumber(std::clamp(note->keyNumber() + semitones, 0, MnHighestKey));
        if (move.endsChord)
            writeSigns(note->chord(), signs);
        return;
    }
    // The signs of the voice's moved chords are all that reach the note.
    const int position = positionOf(move.step, move.octave);
    const int accidental =
        MnNote::accidentalToWrite(move.alteration, signs[position], mnKeySignatureAlteration(key, move.step));
    if (accidental != MnAccidentalNone)
        signs[position] = static_cast<signed char>(accidental);
    // As setKeyNumber writes it. The chord's notes move onto positions of
    // their own, which no other note of the chord held or takes: sorted once
    // their last one moved, they stand as sorted after each, and sorting
    // tells the measure of the change.
    note->noteStep = move.step;
    note->noteOctave = move.octave;
    note->noteAccidental = accidental;
    if (move.endsChord)
        note->chord()->sortNotes();
}
