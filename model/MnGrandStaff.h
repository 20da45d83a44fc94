#pragma once

class MnPartGroup;
class MnScore;
class MnStaff;

// A keyboard instrument written on two staves: the upper and the lower hand
// joined by a brace that carries the instrument's name, the staves' own
// parts unnamed and playing the same keyboard instrument. It is one
// instrument, and the reader of a two-staff part builds it so. A brace over
// two staves of any other sound is a group of two instruments.

// Whether the instrument code is written on two staves (piano, organs, and
// the General MIDI pianos and organs).
bool mnIsKeyboardInstrument(int instrument);

// The brace of the two staves that the staff is one of; null when the
// staff is no hand of a keyboard instrument.
MnPartGroup* mnGrandStaffOf(const MnScore* score, int staffIndex);

// Below the staff of a keyboard instrument that has no second staff yet, a
// new staff for the lower hand: bass clef, the keys of the staff above, the
// same instrument, volume and scale, and a brace over both that takes the
// part's name and abbreviation. Null, with nothing changed, when the staff
// is no keyboard instrument's, is a hand already, or the score refuses.
MnStaff* mnAddLowerHand(MnScore* score, int staffIndex);
