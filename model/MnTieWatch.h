#pragma once

#include "model/MnTieSpan.h"

#include <vector>

class MnChord;
class MnStaff;

// Keeps the ties sound around an edit that re-pitches notes, takes them away
// or moves them to another voice: watch the chords before the edit, settle
// once it is done. A note tied from a note that its chord no longer holds is
// struck again, and a watched note that is still tied but has no note of its
// pitch before it to be held on from is tied no more. Settling after the
// whole edit lets notes moved together (both notes of a tie, say) keep their
// tie. Chords are found again by their place, not held: the edit may remake
// them.
class MnTieWatch
{
public:
    void watch(const MnChord* chord);
    void settle();

private:
    struct Watched
    {
        MnStaff* staff = nullptr;
        int staffTime = 0;
        int voice = 0;
        std::vector<MnTieIntoNote> ties;
    };
    std::vector<Watched> chords;
};

// Whether a tied note has a note of its pitch to be held on from: one
// before it in its voice, or, in a later ending, before the run of endings.
bool mnTieHasSource(const MnChord* chord, const MnNote* note);
// Strikes the chord's tied notes that have no note of their pitch to be
// held on from; true when it struck any.
bool mnEndTiesWithoutSource(const MnChord* chord);
