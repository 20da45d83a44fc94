#pragma once

class MnChord;
class MnNote;

// Where a tie runs. A tied note ties from the last earlier note of its
// pitch in its voice, which need not stand in the chord just before it:
// single notes that ring on into a later chord (C, then E, then the chord
// C-E-G, each tied) hold their keys over the notes between, as a reader
// that pairs ties by pitch takes them. A rest ends every such tie, and the
// walk looks a few chords back at most.

// The chord holding the note a tied note ties from; null when the note is
// not tied or none of its pitch sounds before it.
const MnChord* mnTieSource(const MnChord* chord, const MnNote* note);
// The chord whose tied note of the note's pitch the note ties into; null
// when none does.
const MnChord* mnTieTarget(const MnChord* chord, const MnNote* note);
