#pragma once

#include <vector>

class MnChord;
class MnMeasure;
class MnNote;

// Where a tie runs. A tied note ties from the last earlier note of its
// pitch in its voice, which need not stand in the chord just before it:
// single notes that ring on into a later chord (C, then E, then the chord
// C-E-G, each tied) hold their keys over the notes between, as a reader
// that pairs ties by pitch takes them. A rest ends every such tie, and the
// walk looks a few chords back at most.

// How many chords back the walk looks: a figure that rings on into a chord
// spans a handful of notes; further back no reader looks for the start of a
// tie.
constexpr int mnLongestRing = 8;

// The note of the chord with the note's step, octave and key, if any.
MnNote* mnSamePitchIn(const MnChord* chord, const MnNote* note);

// The chord holding the note a tied note ties from; null when the note is
// not tied or none of its pitch sounds before it.
const MnChord* mnTieSource(const MnChord* chord, const MnNote* note);
// The chord whose tied note of the note's pitch the note ties into; null
// when none does.
const MnChord* mnTieTarget(const MnChord* chord, const MnNote* note);
// The chord a tie into the first chord of a later ending comes from: the
// last one before the run of endings, whose music every ending follows.
const MnChord* mnChordBeforeEndings(const MnChord* chord);
// Whether a tie into the chord may come from the earlier chord: the first
// chord of a later ending is held on from the last one before the run of
// endings, whose music every ending follows, not from the ending before it.
bool mnTiesFromEarlier(const MnChord* chord, const MnChord* earlier);
// Whether the measure starts an ending after the first: its music follows
// the music before the endings, not the measure before it. The later
// measures of an ending of several go on from the measure before.
bool mnStartsLaterEnding(const MnMeasure* measure);
// That tied note itself; null when none.
MnNote* mnTieTargetNote(const MnChord* chord, const MnNote* note);
// Before the chord loses its notes (made a rest): the notes tied on from
// them are struck again.
void mnEndTiesFrom(const MnChord* chord);

// A note that a tie runs into from a chord that an edit writes over: where
// it stands (staff ticks of its chord, its voice) and its pitch, found again
// after the edit, which may remake the chords around it.
struct MnTieIntoNote
{
    int staffTime = 0;
    int voice = 0;
    int step = 0;
    int octave = 0;
    int key = 0;
};

// Before an edit that writes over the chords of the voice sounding in
// [from, to) (ticks of the measure): the tied notes after that span that
// their notes tie into.
std::vector<MnTieIntoNote> mnTiesOutOf(const MnMeasure* measure, int voice, int from, int to);
// After it, with the chord the edit wrote there: a note tied from a note
// that the chord no longer holds is struck again. A tie into it from another
// pitch, or rung on from further back over the new note, is none the user
// wrote.
void mnEndTiesNotHeld(const MnChord* chord, const std::vector<MnTieIntoNote>& ties);
