#pragma once

#include "foundation/BcString.h"
#include "model/MnLimits.h"
#include "model/MnMeasureAccidentals.h"

#include <array>
#include <vector>

class EdSelection;
class MnNote;
class MnStaff;
class MnTablature;

// A tablature shows no fret for a note below its capo, past its last fret,
// or beyond the strings its column has free; such notes stay in the
// notation alone. What changes a tablature's tuning, strings, frets or capo,
// or adds one, tells the user here how many notes that leaves without a
// fret and where the first of them stands; so does what moves notes off
// the neck or writes a note that no string plays.
class EdFretNotice
{
public:
    // The notes an edit moves in place, looked at before it: those that a
    // string of their tablature plays then and none after it are told.
    class Moves
    {
    public:
        // Before the edit; a note without a tablature, or one that no
        // string plays already, is not kept.
        void watch(std::vector<const MnNote*> notes);
        // After the edit: shows the notice when some went off their neck;
        // true when it did. The watched notes must still live, or those
        // that do be in living.
        bool tell(const EdSelection* living = nullptr);

    private:
        // Whether a string of the tablature reaches the note, all strings
        // free. Notes are asked measure by measure: each measure is read
        // once.
        bool onTheNeck(const MnTablature* tablature, const MnNote* note);

        std::vector<const MnNote*> watched;
        MnMeasureAccidentals pitches;
        // The written keys of each tablature asked that lie on its neck
        // with any accidental.
        struct Neck
        {
            const MnTablature* of;
            std::array<bool, MnHighestKey + 1> safe;
        };
        std::vector<Neck> necks;
        // The neck and the staff of the note asked before: notes come
        // staff by staff.
        size_t neckAt = 0;
        const MnStaff* lastStaff = nullptr;
        bool lastStaffOctaveFree = false;
    };
    // After an edit that wrote the notes: the notice when their tablatures
    // show no fret for some of them or of the other notes of their chords,
    // whose strings they may have taken; true when it did.
    static bool tellOfWrittenNotes(const std::vector<MnNote*>& notes);

    // Counts over the tablatures and shows the notice when a note is left
    // without a fret; true when it did.
    static bool tell(const std::vector<MnTablature*>& tablatures);
    // The notice for a count of notes and the number of the first measure
    // that holds one.
    static BcString text(int notes, int firstMeasure);
    static constexpr unsigned textId = 10126;

private:
    // The notice for the count, when there is one; true when shown.
    static bool show(int notes, int firstMeasure);
};
