#pragma once

#include "foundation/BcString.h"

#include <vector>

class MnTablature;

// A tablature shows no fret for a note below its capo, past its last fret,
// or beyond the strings its column has free; such notes stay in the
// notation alone. What changes a tablature's tuning, strings, frets or capo,
// or adds one, tells the user here how many notes that leaves without a
// fret and where the first of them stands.
class EdFretNotice
{
public:
    // Counts over the tablatures and shows the notice when a note is left
    // without a fret; true when it did.
    static bool tell(const std::vector<MnTablature*>& tablatures);
    // The notice for a count of notes and the number of the first measure
    // that holds one.
    static BcString text(int notes, int firstMeasure);
    static constexpr unsigned textId = 10126;
};
