#pragma once

#include "editing/EdNotePath.h"
#include "foundation/BcArray.h"

class EdSelectionState;
class MnElement;
class MnMeasure;
class MnStaff;

// The elements that the paths of a selection state name in the measures an
// undo or redo step reads again, found while the step reads each measure:
// its chords and notes are then in the processor's cache, which they have
// left again by the time the step puts the selection back, and a whole
// score's selection would fetch each from memory a second time. The paths
// that lie in no measure the step reads are resolved in the works after it.
class EdResolvedPaths
{
public:
    // Readies the paths of the state that lie in the measures of the records
    // changed, when the step reads enough of them to pay for sorting the
    // paths by measure; false, with nothing readied, when not. The staves
    // are in the order of the records, each starting at its first record.
    bool prepare(const EdSelectionState& state, const BcArray<MnElement*>& works, const BcArray<MnStaff*>& staves,
                 const BcArray<int>& firstRecords, int recordCount, const BcArray<int>& changed);
    // The measure of changed record `read` (its place in the changed list)
    // was read: its paths are resolved in it. The measures may be read in any
    // order, but none may change after its paths were resolved.
    void measureRead(int read, MnMeasure* measure);
    // Back to nothing readied; the memory stays for the next step.
    void forget();

    // Readied for this state, whose paths it holds in order, with every
    // measure read that any of them lies in.
    bool isFor(const EdSelectionState& state) const { return readiedFor == &state && readsLeft == 0; }
    int count() const { return found.count(); }
    // The element path index names (its note path, or the element path the
    // state keeps in its place), when it lies in a measure read; null when it
    // is to be resolved in the works.
    MnElement* element(int index) const { return found[index]; }
    // The note path index, to be resolved in the works, where element gave
    // null: a path outside the measures read, or unset for one in them that
    // names nothing there. The paths are asked in order, `outside` starting
    // at 0, which this moves past those given.
    const EdNotePath::Levels& pathOutside(int index, int& outside) const;

private:
    // What a path in a measure read names there: the levels below the
    // measure, in a word, for the path or, for an element that no note path
    // names, its owner's.
    struct InMeasure
    {
        int chordIndex;
        signed char voice;
        signed char noteStep;
        signed char noteOctave;
        bool owned;
    };
    // Paths in a row of the selection that lie in one measure read: a
    // selection holds the elements of a measure together, so a whole score's
    // paths make a run per measure, however the measures follow each other.
    struct Run
    {
        int firstPath = 0;
        int pathCount = 0;
        // The first of the state's others placed at or after firstPath.
        int firstOther = 0;
        // Its place in the changed list.
        int read = 0;
    };

    const EdSelectionState* readiedFor = nullptr;
    // The reads that some run lies in and that are still to come.
    int readsLeft = 0;
    BcArray<MnElement*> found;
    // Per path, what it names in its measure, for the paths of the runs.
    BcArray<InMeasure> inMeasure;
    // The paths outside the runs, in order, with their places.
    BcArray<int> outsideIndex;
    BcArray<EdNotePath::Levels> outsidePaths;
    BcArray<Run> runs;
    // The runs by changed record: those of record changed[r] are
    // runs[byRecord[k]] for k from firstOfRecord[r] up to firstOfRecord[r + 1].
    BcArray<int> firstOfRecord;
    BcArray<int> byRecord;
    // Per record, its place in the changed list, or -1.
    BcArray<int> changedPlace;
    // Per changed record, whether its measure was read.
    BcArray<unsigned char> readDone;
    // Where the next run of each changed record goes while they are sorted.
    BcArray<int> nextOfRecord;
};
