#pragma once

class MnChord;
class MnMeasureAccidentals;
class MnNote;

// Notes of a chord, each with the alteration it sounds now, held while a
// note at their staff position is written or moved there: a chord is one
// time of its measure, so an accidental written on one of its notes carries
// to the others at its position.
class MnSoundingMates
{
public:
    MnSoundingMates() = default;
    // The notes' pitch rules read their measure through the index of its
    // positions, where it holds their chord.
    explicit MnSoundingMates(const MnMeasureAccidentals* index) : index(index) {}
    MnSoundingMates(const MnSoundingMates&) = delete;
    MnSoundingMates& operator=(const MnSoundingMates&) = delete;

    // Adds the chord's notes at the position, but the one given.
    void hold(const MnChord* chord, const MnNote* except, int step, int octave);
    // Whether a held note has a written accidental.
    bool anyWritten() const;
    // Writes back the alteration of each held note that no longer sounds it.
    void keepSounding() const;

private:
    static constexpr int capacity = 255;  // MnChord::maxNotes
    MnNote* notes[capacity];
    int alterations[capacity];
    int count = 0;
    const MnMeasureAccidentals* index = nullptr;
};
