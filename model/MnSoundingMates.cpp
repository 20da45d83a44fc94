/*
 * Records which notes of a chord share a staff position, and what alteration each currently
 * sounds, so it can be restored after an edit. hold must run before the edit; keepSounding runs
 * after it and writes back any alteration that changed. The alteration is read through the measure
 * index when one was given, and from the note otherwise.
 */
#include "model/MnSoundingMates.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasureAccidentals.h"
#include "model/MnNote.h"

// The held arrays have 255 slots, so no chord at this bound loses a mate to the capacity check.
static_assert(MnChord::maxNotes <= 255, "a chord's notes fit the held list");

void MnSoundingMates::hold(const MnChord* chord, const MnNote* except, int step, int octave)
{
    if (!chord)
        return;
    for (int n = 0; n < chord->noteCount(); ++n) {
        MnNote* mate = chord->note(n);
        if (mate == except || mate->step() != step || mate->octave() != octave)
            continue;
        bool held = false;
        // Holding the same chord again adds none of its notes twice.
        for (int i = 0; i < count && !held; ++i)
            held = notes[i] == mate;
        if (held || count >= capacity)
            continue;
        notes[count] = mate;
        alterations[count++] = index ? index->effectiveAccidental(mate) : mate->effectiveAccidental();
    }
}

bool MnSoundingMates::anyWritten() const
{
    for (int i = 0; i < count; ++i) {
        // Only an accidental written on the note counts here, not an alteration it sounds from
        // elsewhere.
        if (notes[i]->accidental() != MnAccidentalNone)
            return true;
    }
    return false;
}

void MnSoundingMates::keepSounding() const
{
    for (int i = 0; i < count; ++i) {
        if (index) {
            if (index->effectiveAccidental(notes[i]) != alterations[i])
                index->setAlteration(notes[i], alterations[i]);
        } else if (notes[i]->effectiveAccidental() != alterations[i]) {
            notes[i]->setAlteration(alterations[i]);
        }
    }
}
