#include "editing/EdResolvedPaths.h"

#include "editing/EdElementPath.h"
#include "editing/EdNotePathList.h"
#include "editing/EdSelectionState.h"
#include "model/MnElement.h"

namespace {

// Below this many paths a selection is put back as fast path by path.
constexpr int fewestPathsSorted = 4096;
// Sorting the paths by measure pays when the step reads at least one of
// their measures per this many paths: a step over a few measures leaves the
// rest of a large selection to be resolved in the works all the same.
constexpr int mostPathsPerMeasureRead = 64;

}  // namespace

bool EdResolvedPaths::prepare(const EdSelectionState& state, const BcArray<MnElement*>& works,
                              const BcArray<MnStaff*>& staves, const BcArray<int>& firstRecords, int recordCount,
                              const BcArray<int>& changed)
{
    forget();
    const int total = state.selectedPaths.count();
    const int reads = changed.count();
    if (total < fewestPathsSorted || reads == 0 || reads * mostPathsPerMeasureRead < total ||
        firstRecords.count() != staves.count() + 1 || recordCount <= 0)
        return false;

    changedPlace.setSize(recordCount);
    for (int r = 0; r < recordCount; ++r)
        changedPlace[r] = -1;
    for (int read = 0; read < reads; ++read) {
        if (changed[read] >= 0 && changed[read] < recordCount)
            changedPlace[changed[read]] = read;
    }
    firstOfRecord.setSize(reads + 1);
    for (int read = 0; read <= reads; ++read)
        firstOfRecord[read] = 0;

    // The paths are decoded once, and each counted for the measure it lies
    // in; the staff of a run of paths is found once.
    paths.setSize(total);
    found.setSize(total);
    placeOfPath.setSize(total);
    otherOfPath.setSize(total);
    EdNotePath::Resolver staffFinder(works);
    int lastScoreIndex = -1;
    int lastStaffIndex = -1;
    int staffPlace = -1;
    EdNotePathList::Reader reader(state.selectedPaths);
    const EdSelectionState::OtherList& others = state.otherPaths;
    int other = 0;
    for (int i = 0; i < total; ++i) {
        paths[i] = reader.next();
        found[i] = nullptr;
        // An element that no note path names is found from its owner's
        // note path, where that names a chord, say, of a tuplet.
        while (other < others.count() && others[other].position < i)
            ++other;
        const bool owned = paths[i].scoreIndex < 0 && other < others.count() && others[other].position == i &&
                           others[other].path.workIndex < 0;
        const EdNotePath::Levels& path = owned ? others[other].path.owner : paths[i];
        int place = -1;
        if (path.scoreIndex >= 0 && path.staffIndex >= 0 && path.measureIndex >= 0) {
            if (path.scoreIndex != lastScoreIndex || path.staffIndex != lastStaffIndex) {
                lastScoreIndex = path.scoreIndex;
                lastStaffIndex = path.staffIndex;
                EdNotePath::Levels staffPath;
                staffPath.scoreIndex = path.scoreIndex;
                staffPath.staffIndex = path.staffIndex;
                const MnElement* staff = staffFinder.resolve(staffPath);
                staffPlace = -1;
                for (int s = 0; s < staves.count() && staffPlace < 0; ++s) {
                    if (static_cast<const MnElement*>(staves[s]) == staff)
                        staffPlace = s;
                }
            }
            if (staffPlace >= 0) {
                const int first = firstRecords[staffPlace];
                if (path.measureIndex < firstRecords[staffPlace + 1] - first && first + path.measureIndex < recordCount)
                    place = changedPlace[first + path.measureIndex];
            }
        }
        placeOfPath[i] = place;
        if (place >= 0)
            ++firstOfRecord[place + 1];
        otherOfPath[i] = owned ? other : -1;
    }
    for (int read = 0; read < reads; ++read)
        firstOfRecord[read + 1] += firstOfRecord[read];

    byRecord.setSize(firstOfRecord[reads]);
    nextOfRecord.assign(firstOfRecord.data(), reads);
    for (int i = 0; i < total; ++i) {
        if (placeOfPath[i] >= 0)
            byRecord[nextOfRecord[placeOfPath[i]]++] = i;
    }
    readiedFor = &state;
    return true;
}

void EdResolvedPaths::measureRead(int read, MnMeasure* measure)
{
    if (!readiedFor || !measure || read < 0 || read + 1 >= firstOfRecord.count())
        return;
    const int end = firstOfRecord[read + 1];
    const EdSelectionState::OtherList& others = readiedFor->otherPaths;
    for (int k = firstOfRecord[read]; k < end; ++k) {
        const int index = byRecord[k];
        const int other = otherOfPath[index];
        if (other < 0) {
            found[index] = EdNotePath::resolveInMeasure(measure, paths[index]);
        } else {
            const EdElementPath& owned = others[other].path;
            found[index] = owned.resolveFrom(EdNotePath::resolveInMeasure(measure, owned.owner));
        }
    }
    // The paths of a measure lie apart among those of the others, in the
    // selection's order: those of the measure read next are fetched while
    // it is read.
    if (read + 2 < firstOfRecord.count()) {
        const int nextEnd = firstOfRecord[read + 2];
        for (int k = end; k < nextEnd; ++k) {
            const int index = byRecord[k];
            __builtin_prefetch(&paths[index]);
            __builtin_prefetch(&otherOfPath[index]);
            __builtin_prefetch(&found[index], 1);
        }
    }
}

void EdResolvedPaths::forget()
{
    readiedFor = nullptr;
    paths.removeAll();
    found.removeAll();
}
