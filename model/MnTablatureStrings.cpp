/*
 * Maps a pitch onto the tablature's strings: each open string's key is built from its tuning and
 * capo, and free strings are tried in string order until one reaches the key within its frets.
 */
#include "model/MnTablature.h"

#include "model/MnLimits.h"
#include "model/MnNote.h"

int MnTablature::openStringKey(int string) const
{
    const int step = strings[string].step;
    // A step outside 0..6 counts as C and an accidental outside -2..2 as none, so any tuning still
    // gives a key.
    int key = MnStepSemitones[step >= 0 && step < 7 ? step : 0] + 12 * strings[string].octave - 12;
    const int accidental = strings[string].accidental;
    if (accidental >= -2 && accidental <= 2)
        key += accidental;
    if (tablatureCapoOn)
        key += tablatureCapoFret;
    return key;
}

bool MnTablature::findStringAndFret(const MnNote* note, int& string, int& fret, const BcArray<int>& usedStrings) const
{
    return note && findStringAndFret(note->keyNumber(), string, fret, usedStrings);
}

bool MnTablature::findStringAndFret(int key, int& string, int& fret, const BcArray<int>& usedStrings) const
{
    // The note's own key is compared with every string, also with a string
    // tuned off the keyboard: such a string simply plays what lies on it.
    for (int i = 0; i < tablatureStringCount; ++i) {
        if (usedStrings.indexOf(i) >= 0)
            continue;
        const int open = openStringKey(i);
        // The open key already includes the capo, so the capo is taken back off: nut key 40 with
        // capo 2 gives open 42, and 19 frets reach 42 + 19 - 2 = 59.
        int top = open + tablatureFrets - (tablatureCapoOn ? tablatureCapoFret : 0);
        if (top > MnHighestKey - 1)
            top = MnHighestKey;
        if (key < open || key > top)
            continue;
        string = i;
        // On that string key 45 is fret 5 counted from the nut and fret 3 counted from the capo.
        fret = tablatureCapoOn && !tablatureFretsFromCapo ? key + tablatureCapoFret - open : key - open;
        return true;
    }
    return false;
}
