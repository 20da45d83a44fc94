#pragma once

class MnChord;

// Whether the other voice of the chord's staff takes part during the chord:
// with notes, or with a rest in a measure where it has notes. Then the two
// voices share the staff and each keeps to its own side of it: its stems,
// its marks and its slurs. False for grace chords.
bool otherVoiceTakesPartDuring(const MnChord* chord);
