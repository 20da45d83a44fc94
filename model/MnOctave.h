#pragma once

#include "model/MnLine.h"

class MnChord;
class MnMeasure;

// Kind of an octave line: the shift it writes.
enum MnOctaveKind
{
    MnOctaveTwoDown = -2,
    MnOctaveOneDown = -1,
    MnOctaveLoco = 0,
    MnOctaveOneUp = 1,  // 8va
    MnOctaveTwoUp = 2,  // 15ma
};

// An octave line. A line of kind 1 or 2 whose offset lies below the staff
// (as older files may hold) sounds one or two octaves down, and is drawn
// as what it plays: below the staff, as an 8vb or 15mb.
class MnOctave : public MnLine
{
    BC_DECLARE_CLASS(MnOctave)
public:
    explicit MnOctave(MnStaff* staff = nullptr) : MnLine(staff) {}
    ~MnOctave() override = default;

    bool read(BcFiler& filer) override;
    bool write(BcFiler& filer) const override;
    // Octave lines show no guide lines while they are dragged.
    bool addGuideLines(BcArray<EdGuideLine*>& lines, const EdPath* path) override;
    bool isAbove() const override;
    bool isValidKind(int kind) const override;
    // A drag moves the line along its own side of the staff only: taking
    // an 8va under the staff would silently make it play an octave lower.
    bool moveTo(const GePoint2d& point) override;

    // The octaves that the line shifts a note by; also the kind it is
    // drawn as.
    int pitchShift() const;
    // Whether the line stands above the staff on the page: where what it
    // plays puts it. A loco line stands below.
    bool isDrawnAbove() const { return pitchShift() > 0; }
    // Makes the line play and show the shift: its kind becomes the shift,
    // and an upward line whose offset lies under the staff is brought over
    // it, where an upward line plays up. False when the shift is no kind.
    bool setShift(int shift);
    // The octaves that the octave lines of the chord's staff shift its sound
    // by: the last line in the staff's order that covers the chord decides.
    static int shiftAt(const MnChord* chord);
    // Whether an octave line of the measure's staff reaches into it: where
    // none does, shiftAt is 0 for each of its chords.
    static bool reachesInto(const MnMeasure* measure);
};
