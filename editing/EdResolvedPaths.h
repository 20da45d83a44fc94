#pragma once

#include "editing/EdNotePath.h"
#include "foundation/BcArray.h"

class EdSelectionState;
class MnElement;
class MnMeasure;
class MnStaff;

// The paths of a selection state, each with the element it names in the
// measure it lies in, found while an undo or redo step reads that measure
// again: its chords and notes are then in the processor's cache, which they
// have left again by the time the step puts the selection back, and a whole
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

    // Readied for this state, whose paths it holds in order.
    bool isFor(const EdSelectionState& state) const { return readiedFor == &state; }
    int count() const { return paths.count(); }
    const EdNotePath::Levels& path(int index) const { return paths[index]; }
    // The element path index names (its note path, or the element path the
    // state keeps in its place), when it lies in a measure read; null when it
    // is to be resolved in the works.
    MnElement* element(int index) const { return found[index]; }

private:
    const EdSelectionState* readiedFor = nullptr;
    BcArray<EdNotePath::Levels> paths;
    BcArray<MnElement*> found;
    // The paths by changed record: those of record changed[r] are
    // byRecord[firstOfRecord[r]] up to byRecord[firstOfRecord[r + 1]].
    BcArray<int> firstOfRecord;
    BcArray<int> byRecord;
    // Per record, its place in the changed list, or -1.
    BcArray<int> changedPlace;
    // Per path, its place in the changed list, or -1.
    BcArray<int> placeOfPath;
    // Per path, the element path of the state's others that names its
    // element from a note path, or -1.
    BcArray<int> otherOfPath;
    // Where the next path of each changed record goes while they are sorted.
    BcArray<int> nextOfRecord;
};
