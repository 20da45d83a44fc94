#pragma once

class MnPartGroup;
class MnScore;
class MnStaff;

// An instrument written on several staves, a keyboard's two hands above
// all, or an organ's two manuals and its pedal: the staves joined by a
// brace that carries the instrument's name, the staves' own parts unnamed
// and playing the same sound. Under a named brace it is one instrument
// whatever that sound is (a harp, a marimba, or a piano read from a file
// that names no sound at all), and the reader of a part of several staves
// builds it so; under an unnamed one only a keyboard's. A brace over staves
// with names of their own, or of two sounds, is a group of instruments.

// Whether the instrument code is written on two staves (piano, organs, and
// the General MIDI pianos and organs).
bool mnIsKeyboardInstrument(int instrument);

// The brace of the staves of the instrument that the staff is one of; null
// when the staff is no staff of an instrument on several staves.
MnPartGroup* mnGrandStaffOf(const MnScore* score, int staffIndex);

// Below the staff of a keyboard instrument that has no second staff yet, a
// new staff for the lower hand: bass clef, the keys of the staff above, the
// same instrument, volume and scale, and a brace over both that takes the
// part's name and abbreviation. Null, with nothing changed, when the staff
// is no keyboard instrument's, is a hand already, or the score refuses.
MnStaff* mnAddLowerHand(MnScore* score, int staffIndex);
