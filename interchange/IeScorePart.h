#pragma once

#include "foundation/BcString.h"

#include <climits>
#include <vector>

// One part of the part list, as the MusicXML importer learns it: the part
// list gives its id and names, the part's first attributes its staves, and
// every divisions element the time base of its later durations.
struct IeScorePart
{
    BcString id;
    BcString name;
    BcString abbreviation;
    // 0 until the part's first attributes element made its staves.
    int staffCount = 0;
    // Index in the score of the part's first staff.
    int firstStaff = 0;
    // The most staves a part may number.
    static constexpr int maxFileStaves = 16;
    // The staves the file numbers in the part: staffCount, and one more
    // for each tablature of a staff of the part.
    int fileStaves = 0;
    // Per file staff number, bit n for staff n: the staves of the TAB clef,
    // and among them those that are the tablature of a staff of the part
    // (the staff numbered before it, else the one after it, when that is
    // no tablature and shows no other) and repeat its notes. A TAB staff
    // without such a staff is a staff of its own, shown with its tablature.
    unsigned tablatures = 0;
    unsigned pairedTablatures = 0;
    // Per file staff number, the 1-based staff among the part's staves in
    // the score that it stands for, a paired tablature standing for its
    // staff; 0 for a number the part does not have.
    int scoreStaves[maxFileStaves + 1] = {};
    int staffInScore(int number) const
    {
        if (number < 1 || number > fileStaves || number > maxFileStaves)
            return 0;
        return scoreStaves[number];
    }
    bool isTablature(int number) const
    {
        return number >= 1 && number <= maxFileStaves && (tablatures >> number & 1u) != 0;
    }
    // A tablature beside its staff: its notes and marks are that staff's again.
    bool repeatsStaff(int number) const
    {
        return number >= 1 && number <= maxFileStaves && (pairedTablatures >> number & 1u) != 0;
    }
    // Sets the staves the part numbers, and its TAB staves as the mask
    // (bit n for staff n) gives; answers the staves the score gives it.
    int setFileStaves(int count, unsigned tabMask);
    // MusicXML divisions per quarter note in force for the part, as the
    // fraction divisions / divisionsDenominator: a file may write 1.5.
    int divisions = 1;
    int divisionsDenominator = 1;
    // The ticks of a duration in those divisions: multiplied first, so no
    // remainder is lost (a 4/4 bar at 1024 divisions would miss 256 ticks).
    // Within 64 bits for any int duration and denominator up to 1000.
    long long ticksOf(long long duration, int ticksPerQuarter) const
    {
        return duration * ticksPerQuarter * divisionsDenominator / divisions;
    }
    // The General MIDI program (0..127) its midi-instrument names; -1 for
    // none.
    int program = -1;
    // A part element of this entry was read.
    bool read = false;
    // The interval its transpose element gives from the written to the
    // sounding pitch, in steps of the scale and in semitones (octaves
    // included). The score has no transposing instruments: the part's
    // notes and keys are read at the pitch they sound.
    int transposeSteps = 0;
    int transposeSemitones = 0;
    // Per file staff number, the last key signature the file wrote for
    // that staff (a key without a number writes every staff's), as
    // written, so that a later transposition re-pitches the key in force;
    // C major where the file wrote none.
    int writtenFifths[maxFileStaves + 1] = {};
    // The part was moved to concert pitch somewhere.
    bool shownAtConcertPitch = false;
    // Per staff of the part in the score (0-based), the sounding key that a
    // key written after its measure's music gives the next measure;
    // noKeyWaiting where none waits.
    static constexpr int noKeyWaiting = INT_MIN;
    std::vector<int> keysForNextMeasure;
};
