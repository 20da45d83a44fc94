#pragma once

#include "foundation/BcString.h"
#include "model/MnLimits.h"

#include <array>
#include <deque>
#include <utility>
#include <vector>

class EdSelection;
class MnMeasure;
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
    // The notes an edit moves in place, looked at before it: those that
    // their tablature shows a fret for then and none after it are told.
    // Only notes near the ends of a neck can leave it: a note whose every
    // key within the edit's reach lies on the neck is not kept, so that a
    // whole score's transposition keeps the few notes near the ends alone.
    class Moves
    {
    public:
        // The reach is how many semitones the edit moves a note's sound at
        // most; by default any.
        explicit Moves(int reach = MnHighestKey);

        // Before the edit changes any note of the measure: keeps those of
        // its notes that may leave the neck. A measure watched last is not
        // watched again.
        void watchMeasure(const MnMeasure* measure);
        // Before the edit: keeps those of the notes that may leave the
        // neck.
        void watch(const std::vector<const MnNote*>& notes);
        // After the edit: shows the notice when some went off their neck;
        // true when it did. The kept notes must still live, or those that
        // do be in living.
        bool tell(const EdSelection* living = nullptr);

    private:
        // The written pitches (octave x 7 + step) from which the reach
        // stays on the tablature's neck.
        using SafeKeys = std::array<bool, (MnHighestOctave + 1) * 7>;
        static bool isSafe(const SafeKeys& safe, const MnNote* note);
        // The safe pitches of the staff's tablature, null where it has
        // none; none safe where octave lines move the staff's notes.
        const SafeKeys* safeKeysOf(const MnStaff* staff);
        // Keeps the notes of one measure that are not safe and that its
        // tablature shows a fret for.
        void keepNearTheEnds(const MnMeasure* measure, const std::vector<const MnNote*>& notes);

        struct Neck
        {
            const MnStaff* of;
            bool hasTablature;
            SafeKeys safe;
        };
        Neck neckOf(const MnStaff* staff) const;

        int reach;
        std::vector<const MnNote*> kept;
        std::deque<Neck> necks;
        // The staff asked last and its answer: notes mostly come staff by
        // staff.
        const MnStaff* lastStaff = nullptr;
        const SafeKeys* lastSafe = nullptr;
        const MnMeasure* lastMeasure = nullptr;
        std::vector<const MnNote*> nearTheEnds;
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
    // The notice for those of the notes, each given with its measure, that
    // their tablature shows no fret for.
    using MeasureNote = std::pair<const MnMeasure*, const MnNote*>;
    static bool tellOfNotesWithoutFret(std::vector<MeasureNote>& notes);
    // Puts the notes measure by measure, each note once. They mostly come
    // so already, in a selection's order.
    static void groupByMeasure(std::vector<MeasureNote>& notes);
};
