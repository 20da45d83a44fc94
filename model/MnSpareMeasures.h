#pragma once

#include "foundation/BcArray.h"
#include "model/MnMeasure.h"

class MnChord;
class MnStaff;

// The measures of works about to be replaced, taken out of their staves with
// their chords, for the reading of the works that replace them to read into
// instead of making new ones (MnMeasure::readNew). An undo step over a
// meter change reads every measure of a long score again: reading into the
// measures and chords it replaces, taken in their order, frees and makes
// hundreds of thousands fewer objects, and the score read lies in memory as
// the one before it did. The chords are handed out per staff and voice in
// the order they stood, so that a chord read mostly takes the object of the
// same chord before the edit, whose notes and tuplet it keeps. What no
// reading took is deleted with the spares.
//
class MnSpareMeasures
{
public:
    MnSpareMeasures() = default;
    ~MnSpareMeasures();
    MnSpareMeasures(const MnSpareMeasures&) = delete;
    MnSpareMeasures& operator=(const MnSpareMeasures&) = delete;

    // Takes every measure out of the staff, which is left without measures
    // (only to die or be read again), and their chords out of them. Takes
    // nothing, answering false, while something may hold an element
    // (MnElement::mayBeHeld): it would not hear that they become others.
    bool takeMeasuresOf(MnStaff& staff);
    // The reading goes on to its next staff: the chords taken from here on
    // are those of the next staff the spares took, and on.
    void startStaff();
    // The next spare measure, left without chords and staff; null when none
    // is left. The taker owns it.
    MnMeasure* takeMeasure();
    // The next spare chord of the voice, null when none is left. The taker
    // owns it, and makes it a chord of its measure (MnChord::takePlace).
    MnChord* takeChord(int voice);
    bool isEmpty() const;

private:
    // Deletes what is left.
    void clear();

    BcArray<MnMeasure*> measures;
    int nextMeasure = 0;
    BcArray<MnChord*> chords[MnMeasure::voiceCount];
    int nextChord[MnMeasure::voiceCount] = {};
    // Per staff taken, where its chords of each voice begin.
    struct StaffStart
    {
        int chords[MnMeasure::voiceCount];
    };
    BcArray<StaffStart> staffStarts;
    // The staves the reading started.
    int staffRead = 0;
};
