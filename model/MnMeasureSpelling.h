#pragma once

#include "foundation/BcArray.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"

class MnMeasure;
class MnNote;

// Every note of one measure moved by the same semitones in one walk through
// the measure's time, with the accidentals in force at each staff position
// as the walk goes on: what moving the notes one at a time in the measure's
// order (voice, chord, note), each from the key it sounds, writes. Moved
// one at a time, each note's spelling keeps the notes after it sounding as
// they did, walking the measure several times per note.
//
// The walk takes the measures where a note's sign reaches only later notes
// of its own voice, which is what makes the one walk write the same: one
// key signature over the staff, each voice's chords in the order they are
// read, and the voices apart on the staff (no staff position that the notes
// of both take, before or after the move). A chord whose notes move onto
// one another's positions is spelled note by note, as the rest of the
// measure would be, where no earlier chord of its voice reaches its notes
// (so that they are still as written when it is spelled) and it has its
// time of the voice to itself. Any other measure is not planned, and is
// moved note by note.
class MnMeasureSpelling
{
public:
    MnMeasureSpelling() = default;
    MnMeasureSpelling(const MnMeasureSpelling&) = delete;
    MnMeasureSpelling& operator=(const MnMeasureSpelling&) = delete;

    // Plans the move of every note of the measure, true when the walk takes
    // the measure and each of its notes moves (no note at an end of the
    // piano stays); false, with nothing planned, otherwise.
    bool plan(const MnMeasure* measure, int semitones);
    // Whether a note of the measure planned is tied, read as the plan
    // reads the notes.
    bool holdsTie() const { return tied; }
    // The note the plan moves next, null when none is left.
    MnNote* next() const { return nextMove < moves.count() ? moves[nextMove].note : nullptr; }
    // Where the next note lies in the measure: its voice, and its chord's
    // index among the voice's chords.
    int nextVoice() const { return moves[nextMove].voice; }
    int nextChordIndex() const { return moves[nextMove].chordIndex; }
    // Writes the next note as planned; the last note of a chord sorts the
    // chord's notes.
    void moveNext();

private:
    struct Move
    {
        MnNote* note;
        int chordIndex;
        signed char voice;
        signed char step;
        signed char octave;
        signed char alteration;
        // The first note of its voice.
        bool startsVoice;
        // The last note of its chord.
        bool endsChord;
        // Of a chord spelled note by note.
        bool alone;
    };

    // Where a note moves from a staff position with an alteration, under
    // the key signature and octave shift at hand: the same for every note
    // that sounds alike, so worked out once while they hold.
    struct Spelled
    {
        signed char step;
        signed char octave;
        signed char alteration;
        // Not worked out yet (0), moves (1), or stays where it is or has
        // no spelling (-1).
        signed char known;
    };
    static constexpr int alterationCount = MnAccidentalDoubleSharp - MnAccidentalDoubleFlat + 1;
    const Spelled& spelledMove(int step, int octave, int alteration, int shift);

    BcArray<Move> moves;
    int nextMove = 0;
    int semitones = 0;
    bool tied = false;
    // The key signature over the staff.
    int key = 0;
    // The written sign in force at each staff position of the voice at hand
    // as the moves go on (3 none).
    signed char signs[(MnHighestOctave + 1) * 7];
    Spelled spelled[(MnHighestOctave + 1) * 7 * alterationCount];
    // The key, shift and semitones that spelled holds moves for; a key
    // signature never reaches 100 sharps.
    int spelledKey = 100;
    int spelledShift = 0;
    int spelledSemitones = 0;
};
