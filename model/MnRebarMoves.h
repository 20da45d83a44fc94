#pragma once

#include "foundation/BcArray.h"

#include <functional>

class MnChord;
class MnMeasure;
class MnStaff;

// A re-barring that moves the chord objects of the old measures into the
// measures of the new meter, where that makes what lifting the music out
// through a copy and pasting it back makes: a chord within one new measure,
// and a tuplet with its chords, take the place of the rests a paste would
// fill; only a chord that a new bar line splits is written anew, in tied
// values. The moved chords keep their memory, their neighbours in it, and
// every pointer to them.
class MnRebarMoves
{
public:
    // Whether the chords of the old measures first..last of the staff,
    // which span runStart..runEnd, go into new measures of newLength so:
    // no staff change inside the run, no grace chord, no slur placed by
    // hand in or next to it, every chord with the settings of a new chord
    // and on the edit grid of its new measure, and every tuplet as a
    // measure makes it and within one new measure. If so, the keys the
    // notes sound there are kept for move.
    bool plan(const MnStaff* staff, int first, int last, int runStart, int runEnd, int newLength,
              const BcArray<MnMeasure*>& old);
    // Moves the planned chords into the newCount new measures from the
    // measure index of the staff on, which stand in the staff with their
    // voices still empty (MnMeasure::newUnfilled): each takes its rests
    // when the chords reach it. The chords go in the order a copy of them
    // is written back, so that every step meets the measures a paste
    // meets; each note keeps its key. Each old measure is handed to done
    // once its chords are moved and read no more: what it still holds can
    // go, and the rests made after it take its memory, beside the chords.
    void move(MnStaff* staff, int measureIndex, int newCount, const BcArray<MnMeasure*>& old,
              const std::function<void(int)>& done) const;

    // A key that plan leaves unknown: the note sounds by its own sign or
    // the key signature, wherever the new bar lines put it, unless a sign
    // of its new measure reaches it.
    static constexpr int unknownKey = -1;

    // The articulations that a chord written back from a copy takes from
    // the copy: the slur and bit 0x80 are not among them.
    static const int copiedArticulations;
    // The written value a copy records: undotted, plus half of it when
    // dotted.
    static int copiedValue(const MnChord* chord);
    // Whether the chord's settings are those of a new chord of the voice,
    // which a copy written back makes: no hidden flag, rest position, stem
    // or beam setting of its own (written back, they would set the
    // neighbours of its beam group), and a value the copy records as it
    // stands.
    static bool hasNewChordSettings(const MnChord* chord, int voice);
    // Whether the chord's notes carry no arpeggio and stand in the order
    // and at the pitches a chord takes them, with a sign only where signs
    // are let.
    static bool notesWrittenBackAsTheyStand(const MnChord* chord, bool signs);

private:
    int newLength = 0;
    BcArray<int> keys;
};
