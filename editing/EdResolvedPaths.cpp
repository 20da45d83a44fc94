#include "editing/EdResolvedPaths.h"

#include "editing/EdElementPath.h"
#include "editing/EdNotePathList.h"
#include "editing/EdSelectionState.h"
#include "model/MnElement.h"

#include <algorithm>
#include <climits>

namespace {

// Below this many paths a selection is put back as fast path by path.
constexpr int fewestPathsSorted = 4096;
// Sorting the paths by measure pays when the step reads at least one of
// their measures per this many paths: a step over a few measures leaves the
// rest of a large selection to be resolved in the works all the same.
constexpr int mostPathsPerMeasureRead = 64;

bool fitsByte(int level)
{
    return level >= SCHAR_MIN && level <= SCHAR_MAX;
}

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
    readDone.setSize(reads);
    for (int read = 0; read < reads; ++read) {
        firstOfRecord[read] = 0;
        readDone[read] = 0;
    }
    firstOfRecord[reads] = 0;

    // The paths are decoded once: a run is opened where a path lies in
    // another measure than the one before, and the staff of a run is found
    // once. What a path of a run names in its measure is kept in a word; the
    // few other paths are kept whole.
    found.setSize(total);
    inMeasure.setSize(total);
    EdNotePath::Resolver staffFinder(works);
    bool afterPath = false;
    // The measure of the path before, and its place in the changed list.
    EdNotePath::Levels runPath;
    int runRead = -1;
    bool opensRun = false;
    int lastScoreIndex = -1;
    int lastStaffIndex = -1;
    int staffPlace = -1;
    EdNotePathList::Reader reader(state.selectedPaths);
    const EdSelectionState::OtherList& others = state.otherPaths;
    int other = 0;
    const int otherCount = others.count();
    // The place of the next other in the selection, past the last path
    // when there is none.
    int nextOtherPosition = otherCount > 0 ? others[0].position : total;
    std::fill(found.data(), found.data() + total, nullptr);
    for (int i = 0; i < total; ++i) {
        const EdNotePath::Levels decoded = reader.next();
        // An element that no note path names is found from its owner's
        // note path, where that names a chord, say, of a tuplet.
        if (nextOtherPosition < i) [[unlikely]] {
            while (other < otherCount && others[other].position < i)
                ++other;
            nextOtherPosition = other < otherCount ? others[other].position : total;
        }
        const bool owned = nextOtherPosition == i && decoded.scoreIndex < 0 && others[other].path.workIndex < 0;
        const EdNotePath::Levels& path = owned ? others[other].path.owner : decoded;
        if (!afterPath || path.measureIndex != runPath.measureIndex || path.staffIndex != runPath.staffIndex ||
            path.scoreIndex != runPath.scoreIndex) [[unlikely]] {
            afterPath = true;
            runPath = path;
            runRead = -1;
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
                    if (path.measureIndex < firstRecords[staffPlace + 1] - first &&
                        first + path.measureIndex < recordCount)
                        runRead = changedPlace[first + path.measureIndex];
                }
            }
            opensRun = true;
        }
        if (runRead >= 0 && fitsByte(path.voice) && fitsByte(path.noteStep) && fitsByte(path.noteOctave))
            [[likely]] {
            if (opensRun) {
                Run run;
                run.firstPath = i;
                run.firstOther = other;
                run.read = runRead;
                runs.add(run);
                ++firstOfRecord[runRead + 1];
                opensRun = false;
            }
            ++runs[runs.count() - 1].pathCount;
            inMeasure[i] = InMeasure{path.chordIndex, static_cast<signed char>(path.voice),
                                     static_cast<signed char>(path.noteStep),
                                     static_cast<signed char>(path.noteOctave), owned};
            continue;
        }
        // Outside the measures read, or with levels beyond a byte, which the
        // works resolve; the next path of the measure opens a run again.
        opensRun = true;
        outsideIndex.add(i);
        outsidePaths.add(decoded);
    }
    for (int read = 0; read < reads; ++read) {
        if (firstOfRecord[read + 1] > 0)
            ++readsLeft;
        firstOfRecord[read + 1] += firstOfRecord[read];
    }

    byRecord.setSize(runs.count());
    nextOfRecord.assign(firstOfRecord.data(), reads);
    for (int r = 0; r < runs.count(); ++r)
        byRecord[nextOfRecord[runs[r].read]++] = r;
    readiedFor = &state;
    return true;
}

void EdResolvedPaths::measureRead(int read, MnMeasure* measure)
{
    if (!readiedFor || !measure || read < 0 || read + 1 >= firstOfRecord.count() || readDone[read])
        return;
    const int end = firstOfRecord[read + 1];
    if (firstOfRecord[read] < end) {
        readDone[read] = 1;
        --readsLeft;
    }
    const EdSelectionState::OtherList& others = readiedFor->otherPaths;
    for (int k = firstOfRecord[read]; k < end; ++k) {
        const Run& run = runs[byRecord[k]];
        int other = run.firstOther;
        const int runEnd = run.firstPath + run.pathCount;
        for (int i = run.firstPath; i < runEnd; ++i) {
            const InMeasure& named = inMeasure[i];
            EdNotePath::Levels path;
            path.voice = named.voice;
            path.chordIndex = named.chordIndex;
            path.noteStep = named.noteStep;
            path.noteOctave = named.noteOctave;
            MnElement* element = EdNotePath::resolveInMeasure(measure, path);
            if (named.owned) {
                while (others[other].position < i)
                    ++other;
                element = others[other].path.resolveFrom(element);
            }
            found[i] = element;
        }
    }
    // The runs of a measure lie apart among those of the others, in the
    // selection's order: those of the measure read next are fetched while
    // it is read.
    if (read + 2 < firstOfRecord.count()) {
        const int nextEnd = firstOfRecord[read + 2];
        for (int k = end; k < nextEnd; ++k) {
            const Run& run = runs[byRecord[k]];
            const int last = run.firstPath + run.pathCount - 1;
            __builtin_prefetch(&inMeasure[run.firstPath]);
            __builtin_prefetch(&inMeasure[last]);
            __builtin_prefetch(&found[run.firstPath], 1);
            __builtin_prefetch(&found[last], 1);
        }
    }
}

const EdNotePath::Levels& EdResolvedPaths::pathOutside(int index, int& outside) const
{
    static const EdNotePath::Levels unset;
    if (outside < outsideIndex.count() && outsideIndex[outside] == index)
        return outsidePaths[outside++];
    return unset;
}

void EdResolvedPaths::forget()
{
    readiedFor = nullptr;
    readsLeft = 0;
    found.removeAll();
    inMeasure.removeAll();
    outsideIndex.removeAll();
    outsidePaths.removeAll();
    runs.removeAll();
}
