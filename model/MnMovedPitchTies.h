#pragma once

#include <vector>

class MnChord;
class MnMeasure;
class MnNote;
class MnStaff;

// A tied note that sounds the key of a note before it spelled otherwise
// (a key signature between them) takes that note's spelling; the later
// notes of its measure keep sounding as they did. True when the note is
// now held on from that note; false, the note unchanged, where no note
// before it sounds its key.
bool mnSpellLikeTieSource(MnChord* chord, MnNote* note);

// Ends the ties that an edit moving notes to other pitches in place leaves
// across two pitches. Where only one note of a tied pair moves (one note
// selected, or a selection that ends inside a tie), the tie would join two
// pitches: the tied note is struck instead, in the measure before or after
// the moved note too. Ties whose two notes moved alike hold. The edit tells
// each chord whose notes it moved, or each measure whose every note it
// moved, and settles once every note has moved: the tied notes of those
// chords, and of the chords after them that a tie from them may reach, are
// tied only where a note of their pitch sounds before them.
class MnMovedPitchTies
{
public:
    void chordMoved(MnChord* chord);
    void measureMoved(const MnMeasure* measure);
    // True when a tie was ended, or a tied note spelled like the note it is
    // held on from (moved alike, they stand under two key signatures).
    bool settle();

private:
    bool movedWhole(const MnMeasure* measure, int told);

    std::vector<MnChord*> chords;
    std::vector<const MnMeasure*> measures;
    // Which measures of each staff were told, for those not told next to
    // their neighbours; made when first asked.
    struct StaffMeasures
    {
        const MnStaff* staff = nullptr;
        std::vector<bool> told;
    };
    StaffMeasures* measuresOf(const MnStaff* staff);
    std::vector<StaffMeasures> wholeMeasures;
    size_t lastStaff = 0;
};
