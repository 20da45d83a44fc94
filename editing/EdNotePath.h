#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcObject.h"

class MnChord;
class MnElement;
class MnMeasure;
class MnScore;
class MnStaff;

// A path of indices from a score down to a note that survives an undo
// reload, which rebuilds every element. A path is set down to some level and
// -1 from there on: a score path has only the score index, a chord path sets
// voice and chord index, a note path all seven. A note is found by its pitch.
class EdNotePath : public BcObject
{
    BC_DECLARE_CREATABLE_CLASS(EdNotePath)
public:
    EdNotePath() = default;
    EdNotePath(int scoreIndex, int staffIndex, int measureIndex = -1, int voice = -1,
               int chordIndex = -1, int noteStep = -1, int noteOctave = -1);
    EdNotePath(const EdNotePath& other);
    EdNotePath& operator=(const EdNotePath& other);
    ~EdNotePath() override = default;

    // The path of a score, a sheet music (its score), a staff, a measure, a
    // chord or a note among the works; unset for any other element.
    EdNotePath(const MnElement* element, const BcArray<MnElement*>& works);

    // The seven levels as plain values: what an undo step keeps for each
    // element of a selection, by the hundred thousand.
    struct Levels
    {
        int scoreIndex = -1;
        int staffIndex = -1;
        int measureIndex = -1;
        int voice = -1;
        int chordIndex = -1;
        int noteStep = -1;
        int noteOctave = -1;
    };
    explicit EdNotePath(const Levels& levels);
    Levels levels() const;

    // The level of the path that names an element of this class: the
    // element's class alone decides.
    enum class Level
    {
        none,  // no note path names the element
        sheetMusic,  // named by its score
        score,
        staff,
        measure,
        chord,
        note,
    };
    // The level an element of this class stands at; none for any other.
    static Level levelOf(const MnElement* element);

    // The paths of many elements of works that do not change meanwhile, as
    // EdNotePath(element, works) gives them: the owners an element shares
    // with the one before are not looked up again.
    class Finder
    {
    public:
        explicit Finder(const BcArray<MnElement*>& works) : works(works) {}
        Levels pathOf(const MnElement* element);

        // Where EdElementPath::of last found an element in one of a staff's
        // lists: a selection holds the lines of a staff in their list's
        // order, so the next one is looked for first just after it.
        int lastListPlace = -1;

    private:
        const BcArray<MnElement*>& works;
        const MnScore* lastScore = nullptr;
        int lastScoreIndex = -1;
        const MnStaff* lastStaff = nullptr;
        int lastStaffIndex = -1;
        const MnMeasure* lastMeasure = nullptr;
        int lastMeasureIndex = -1;
        const MnChord* lastChord = nullptr;
        int lastVoice = -1;
        int lastChordIndex = -1;
    };

    // Many paths resolved in works that do not change meanwhile, as
    // resolve(works) does: the owners a path shares with the one before are
    // not looked up again.
    class Resolver
    {
    public:
        explicit Resolver(const BcArray<MnElement*>& works) : works(works) {}
        MnElement* resolve(const Levels& path);

    private:
        const BcArray<MnElement*>& works;
        int lastScoreIndex = -1;
        MnScore* lastScore = nullptr;
        // Each level is kept for the levels above it as they were last;
        // a change above forgets the levels below.
        int lastStaffIndex = -1;
        MnStaff* lastStaff = nullptr;
        int lastMeasureIndex = -1;
        MnMeasure* lastMeasure = nullptr;
        int lastVoice = -1;
        int lastChordIndex = -1;
        MnChord* lastChord = nullptr;
    };

    // What the path's levels below the measure give in the measure, as
    // resolve does once it has found the measure: the chord, its note, or
    // the measure itself where the chord is gone.
    static MnElement* resolveInMeasure(MnMeasure* measure, const Levels& path);

    // The deepest element of the path that still exists in the works: a path
    // to a deleted measure gives its staff, to a deleted note its chord. Null
    // when the score level is unset or names no score.
    MnElement* resolve(const BcArray<MnElement*>& works) const;

    // Corrects this path after the element at removed was deleted: a later
    // sibling of the removed element moves down by one, and a path into the
    // removed element loses its levels from there on. Paths elsewhere stay.
    EdNotePath& adjustForRemoval(const EdNotePath& removed);

    bool isUnset() const;
    bool operator==(const EdNotePath& other) const;
    bool operator!=(const EdNotePath& other) const { return !(*this == other); }

    // The process-wide unset note path.
    static const EdNotePath& unset();

    // Counted over the works that are scores or sheet music, in works order.
    int scoreIndex = -1;
    int staffIndex = -1;
    int measureIndex = -1; // 0-based
    int voice = -1;
    int chordIndex = -1;   // index in the voice
    int noteStep = -1;     // 0..6
    int noteOctave = -1;
};
