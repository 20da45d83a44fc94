// The whole-document undo history of QuorvaneDocument.
#include "editing/QuorvaneDocument.h"

#include "editing/EdAddressSet.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdMovedPitchPaths.h"
#include "editing/EdRecordDiff.h"
#include "editing/EdResolvedPaths.h"
#include "editing/EdSelection.h"
#include "editing/EdSelectionPathFinder.h"
#include "editing/EdUndoSnapshot.h"
#include "editing/EdView.h"
#include "foundation/BcMemoryFiler.h"
#include "foundation/BcPrefetch.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureRecords.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

// The view whose selection and cursor belong to this document, if active.
static EdView* viewOf(const QuorvaneDocument* document)
{
    EdView* view = EdContext::current().activeView();
    return view && view->document() == document ? view : nullptr;
}

void QuorvaneDocument::dropHistoryAbove(int index)
{
    // Newest first: a snapshot shares the bytes of older ones only.
    while (snapshots.count() > index + 1) {
        int last = snapshots.count() - 1;
        delete snapshots[last];
        delete afterStates[last];
        delete beforeStates[last];
        snapshots.removeAt(last);
        afterStates.removeAt(last);
        beforeStates.removeAt(last);
    }
}

void QuorvaneDocument::clearUndo()
{
    dropHistoryAbove(-1);
    currentIndex = -1;
}

bool QuorvaneDocument::pushUndoSnapshot()
{
    bool pushed = false;
    return recordSnapshot(false, pushed);
}

bool QuorvaneDocument::pushUndoSnapshotIfChanged(bool& pushed, bool pitchesOnly, bool selectionKept)
{
    return recordSnapshot(true, pushed, pitchesOnly, selectionKept);
}

bool QuorvaneDocument::joinUndoSnapshotIfChanged(bool& pushed)
{
    const int joined = currentIndex;
    if (joined <= 0 || joined != snapshots.count() - 1)
        return recordSnapshot(true, pushed);
    if (!recordSnapshot(true, pushed))
        return false;
    if (!pushed)
        return true;
    // The new snapshot stands in the joined one's place; the state before
    // the joined step stays the one before its first part.
    snapshots[joined + 1]->adoptBytesOf(*snapshots[joined]);
    delete snapshots[joined];
    delete afterStates[joined];
    delete beforeStates[joined];
    snapshots.removeAt(joined);
    afterStates.removeAt(joined);
    beforeStates.removeAt(joined);
    currentIndex = joined;
    // The state saved was the joined step's, which is gone.
    if (savedSnapshot >= joined)
        savedSnapshot = -1;
    return true;
}

bool QuorvaneDocument::worksEqualSnapshot(int index) const
{
    if (index < 0 || index >= snapshots.count())
        return false;
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    if (!writeWorks(filer))
        return false;
    BcArray<unsigned char> kept;
    snapshots[index]->assemble(kept);
    const int size = filer.bytes().count();
    return size == kept.count() &&
           (size == 0 || std::memcmp(kept.data(), filer.bytes().data(), static_cast<size_t>(size)) == 0);
}

int QuorvaneDocument::snapshotRecordsWritten(int index) const
{
    return index >= 0 && index < snapshots.count() ? snapshots[index]->writtenRecordCount() : 0;
}

void QuorvaneDocument::checkSnapshot(const EdUndoSnapshot& snapshot) const
{
#ifndef NDEBUG
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    if (!writeWorks(filer))
        return;
    BcArray<unsigned char> kept;
    snapshot.assemble(kept);
    const int size = filer.bytes().count();
    int at = 0;
    while (at < size && at < kept.count() && kept[at] == filer.bytes()[at])
        ++at;
    if (size == kept.count() && at == size)
        return;
    // A change of a measure that did not call MnMeasure::recordChanged: an
    // undo would lose it.
    std::fprintf(stderr, "Undo snapshot differs from the works at byte %d of %d (%d written)\n", at, kept.count(),
                 size);
    std::abort();
#else
    (void)snapshot;
#endif
}

bool QuorvaneDocument::recordSnapshot(bool onlyWhenChanged, bool& pushed, bool pitchesOnly, bool selectionKept)
{
    // Written before anything is dropped, so a snapshot that cannot be made
    // leaves the whole history, redo steps included, as it was.
    std::unique_ptr<EdUndoSnapshot> snapshot(new (std::nothrow) EdUndoSnapshot);
    if (!snapshot)
        return false;
    BcArray<MnStaff*> staves;
    stavesInWriteOrder(staves);
    EdUndoSnapshot* previous =
        currentIndex >= 0 && currentIndex < snapshots.count() ? snapshots[currentIndex] : nullptr;
    if (!snapshot->write([this](BcMemoryFiler& filer) { return writeWorks(filer); }, staves, previous))
        return false;
    checkSnapshot(*snapshot);
    BcArray<int> changed;
    const bool compared =
        previous && previous->changedRecords(*snapshot, changed);
    // An edit that left the works as they were is no step: the redo steps
    // stay too.
    if (onlyWhenChanged && compared && changed.isEmpty()) {
        previous->takeMeasuresOf(*snapshot);
        settleLayouts(currentIndex, currentIndex, &changed);
        pushed = false;
        return true;
    }

    // The saved state is among the redo steps about to be dropped.
    if (savedSnapshot > currentIndex)
        savedSnapshot = -1;
    dropHistoryAbove(currentIndex);
    if (previous)
        previous->forgetMeasures();
    snapshots.add(snapshot.release());
    afterStates.add(new EdSelectionState());
    beforeStates.add(new EdSelectionState());
    ++currentIndex;
    // An edit that was to state the paths it opened with and did not is
    // taken as it ends: its selection moved no element then.
    if (openingPathsAwaited) {
        captureSelectionState(&openingState, nullptr);
        openingPathsAwaited = false;
        checkStatedOpening();
    }
    if (currentIndex > 0)
        *beforeStates[currentIndex - 1] = std::move(openingState);
    // A snapshot pushed without a transaction opened for it (a backup
    // restored, say) has no folds of its own to put back.
    openingState.foldedItems.removeAll();
    openingState.foldsKnown = false;
    // The before state is the one the edit opened with only when the step
    // has one.
    if (!pitchesOnly || !selectionKept || currentIndex == 0 ||
        !captureMovedPitches(afterStates[currentIndex], *beforeStates[currentIndex - 1]))
        captureSelectionState(afterStates[currentIndex], nullptr);
    pushed = true;

    // The layouts of the measures the edit left as they were hold.
    settleLayouts(currentIndex - 1, currentIndex, compared ? &changed : nullptr, pitchesOnly);
    return true;
}

void QuorvaneDocument::standAsSnapshot(int index, bool whole)
{
    BcArray<MnStaff*> staves;
    stavesInWriteOrder(staves);
    snapshots[index]->standFor(staves, whole);
}

bool QuorvaneDocument::readSnapshot(int index, bool freeFirst)
{
    if (index < 0 || index >= snapshots.count())
        return false;
    // The filer holds the frame alone: each staff read takes its measures
    // from the snapshot's records, which are not copied into one block of
    // the whole works first.
    const EdUndoSnapshot& snapshot = *snapshots[index];
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    snapshot.assembleFrame(filer.bytes());
    MnMeasureRecords records(
        snapshot.recordCount(),
        [&snapshot](int record, const unsigned char*& bytes, int& size) {
            bytes = snapshot.record(record).bytes;
            size = snapshot.record(record).size;
        },
        filer.version());
    if (!readWorks(filer, freeFirst) || !records.allRead())
        return false;
    standAsSnapshot(index, true);
    return true;
}

bool QuorvaneDocument::reloadCurrentSnapshot()
{
    if (!readSnapshot(currentIndex))
        return false;
    settleLayouts(currentIndex, currentIndex, nullptr);
    return true;
}

bool QuorvaneDocument::readChangedMeasures(int index, BcArray<int>& changed, const EdSelectionState* restored,
                                           EdResolvedPaths* resolved)
{
    if (currentIndex < 0 || currentIndex >= snapshots.count() || index < 0 || index >= snapshots.count())
        return false;
    const EdUndoSnapshot& target = *snapshots[index];
    if (!snapshots[currentIndex]->changedRecords(target, changed))
        return false;
    BcArray<MnStaff*> staves;
    BcArray<int> firstRecords;
    stavesInWriteOrder(staves, &firstRecords);
    if (firstRecords[firstRecords.count() - 1] != target.recordCount())
        return false;

    // Each record is copied in turn into one filer, of the largest record's
    // size: the records of a step over every measure would take megabytes.
    int largest = 0;
    for (int i = 0; i < changed.count(); ++i)
        largest = std::max(largest, target.record(changed[i]).size);
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    BcArray<unsigned char>& bytes = filer.bytes();
    bytes.setCapacity(largest);
    // As after a whole reading, the active view's selection is what the
    // step puts back, and nothing of what was selected before.
    if (EdView* view = viewOf(this))
        view->selection().clear();
    if (restored && resolved)
        resolved->prepare(*restored, workList, staves, firstRecords, target.recordCount(), changed);
    // Each record is read into the measure in its place, whose chords and
    // notes take the record's where it holds as many: a step over an edit of
    // every measure makes and deletes none of them.
    BcArray<MnMeasure*> read(changed.count() > 0 ? changed.count() : 1);
    // Reading a measure writes over each of its chords, which lie apart in
    // memory: the measures a few records ahead are fetched in stages (the
    // measure, its lists of chords, the chords) so that each chord is in the
    // cache when its measure is read.
    constexpr int fetchedAhead = 4;
    MnMeasure* ahead[fetchedAhead + 1] = {};
    auto measureOfChange = [&](int at) {
        MnStaff* staff = nullptr;
        int index = 0;
        locateRecord(staves, firstRecords, changed[at], staff, index);
        return index < staff->measureCount() ? staff->measure(index) : nullptr;
    };
    for (int at = 0; at < fetchedAhead && at < changed.count(); ++at)
        ahead[at] = measureOfChange(at);
    for (int i = 0; i < changed.count(); ++i) {
        if (i + fetchedAhead < changed.count()) {
            MnMeasure* measure = measureOfChange(i + fetchedAhead);
            ahead[(i + fetchedAhead) % (fetchedAhead + 1)] = measure;
            if (measure)
                BcPrefetch::wholeObject(measure);
        }
        if (const MnMeasure* soon = i + 2 < changed.count() ? ahead[(i + 2) % (fetchedAhead + 1)] : nullptr) {
            for (int v = 0; v < MnMeasure::voiceCount; ++v)
                __builtin_prefetch(soon->voiceChords(v).data());
        }
        if (const MnMeasure* next = i + 1 < changed.count() ? ahead[(i + 1) % (fetchedAhead + 1)] : nullptr) {
            for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                const BcArray<MnChord*>& chords = next->voiceChords(v);
                for (int c = 0; c < chords.count(); ++c)
                    BcPrefetch::wholeObjectForWriting(chords[c]);
            }
        }
        const EdUndoSnapshot::Record& record = target.record(changed[i]);
        bytes.setSizeWithin(record.size);
        if (record.size > 0)
            std::memcpy(bytes.data(), record.bytes, static_cast<size_t>(record.size));
        filer.rewind();
        MnStaff* staff = nullptr;
        int index = 0;
        locateRecord(staves, firstRecords, changed[i], staff, index);
        if (!staff->readMeasureAgain(index, filer) || filer.position() != record.size) {
            // The measures read so far are taken back: the works stand as
            // the snapshot they stood as before the step.
            if (resolved)
                resolved->forget();
            readSnapshot(currentIndex);
            return false;
        }
        MnMeasure* measure = staff->measure(index);
        // Read from the snapshot's record, the measure writes that record
        // again: the next snapshot takes it over. It stands as the measure
        // that wrote the record stood, so what was kept under that
        // measure's serial (the room of its systems) holds again.
        measure->markRecordKept();
        measure->takeRecordSerial(record.serial);
        read.add(measure);
        if (resolved)
            resolved->measureRead(i, measure);
    }
    // The measures that the works stood as pass over, with those read in
    // their places.
    snapshots[index]->standForAfterStep(*snapshots[currentIndex], changed, read, staves);
    return true;
}

bool QuorvaneDocument::readStep(int index, const EdSelectionState& restored, EdResolvedPaths& resolved)
{
    // An undo step usually differs from the works in a few measures: those
    // alone are read again, the rest, with the layouts it keeps, stays.
    BcArray<int> changed;
    if (readChangedMeasures(index, changed, &restored, &resolved)) {
        settleLayouts(currentIndex, index, &changed);
        return true;
    }
    // The works are freed for the reading, which then takes their memory:
    // should the step not read, they are read back from their own snapshot.
    // Their selected elements would leave the selection one by one as they
    // die: it is emptied at once, as the step puts its own back.
    if (EdView* view = viewOf(this))
        view->selection().clear();
    if (!readSnapshot(index, true)) {
        reloadCurrentSnapshot();
        return false;
    }
    settleLayouts(currentIndex, index, nullptr);
    return true;
}

// The paths a step resolves as it reads, kept per thread: a whole score's
// selection fills the same memory again instead of fresh blocks.
static EdResolvedPaths& stepResolvedPaths()
{
    thread_local EdResolvedPaths paths;
    return paths;
}

bool QuorvaneDocument::stepUndo()
{
    if (!canUndo())
        return false;
    EdResolvedPaths& resolved = stepResolvedPaths();
    const EdSelectionState& restored = *beforeStates[currentIndex - 1];
    const bool read = readStep(currentIndex - 1, restored, resolved);
    if (read) {
        --currentIndex;
        restoreSelectionState(restored, &resolved);
        SetModifiedFlag(savedSnapshot != currentIndex);
    }
    resolved.forget();
    return read;
}

bool QuorvaneDocument::stepRedo()
{
    if (!canRedo())
        return false;
    EdResolvedPaths& resolved = stepResolvedPaths();
    const EdSelectionState& restored = *afterStates[currentIndex + 1];
    const bool read = readStep(currentIndex + 1, restored, resolved);
    if (read) {
        ++currentIndex;
        restoreSelectionState(restored, &resolved);
        SetModifiedFlag(savedSnapshot != currentIndex);
    }
    resolved.forget();
    return read;
}

namespace {

// What a capture gathers, kept per thread: a whole score's paths fill the
// same memory again instead of growing fresh blocks, which cost more to
// touch than the paths to find, and each state keeps a copy of just their
// size.
struct CapturedPaths
{
    EdNotePathList selected;
    BcArray<EdSelectionState::Other> others;
};

CapturedPaths& capturedPaths()
{
    thread_local CapturedPaths paths;
    return paths;
}

}  // namespace

void QuorvaneDocument::captureSelectionState(EdSelectionState* out, const EdSelectionState* from)
{
    if (!out)
        return;
    if (from) {
        if (from != out)
            *out = *from;
        return;
    }
    out->clear();
    out->foldedItems = collapsedPaths;
    out->foldsKnown = true;
    EdView* view = viewOf(this);
    if (!view)
        return;
    const BcArray<MnElement*>& selected = view->selection().elementArray();
    const int count = selected.count();
    CapturedPaths& captured = capturedPaths();
    captured.selected.clear();
    captured.others.removeAll();
    // The selected elements of a large selection lie far apart in memory,
    // and a path climbs from each through its owners: the elements a few
    // places ahead, and their owners, are fetched while one is worked on.
    constexpr int ahead = 8;
    EdSelectionPathFinder paths(workList, captured.selected, captured.others);
    for (int i = 0; i < count; ++i) {
        if (i + 2 * ahead < count)
            __builtin_prefetch(selected[i + 2 * ahead]);
        if (i + ahead < count) {
            if (const MnElement* owner = selected[i + ahead]->parent())
                __builtin_prefetch(owner);
        }
        paths.add(selected[i]);
    }
    finishCapture(out, view, &captured.others);
}

void QuorvaneDocument::forgetStatedPaths()
{
    openingPathsAwaited = false;
    movedPathsStated = false;
    // Shared with the lists the edit found them in, which the next such
    // edit fills again in their own memory once they are not.
    statedPathsAfter.clear();
}

void QuorvaneDocument::captureOpeningState(bool pathsStatedByEdit)
{
    forgetStatedPaths();
    if (!pathsStatedByEdit) {
        captureSelectionState(&openingState, nullptr);
        return;
    }
    openingState.clear();
    openingState.foldedItems = collapsedPaths;
    openingState.foldsKnown = true;
    EdView* view = viewOf(this);
    if (!view)
        return;
    captureCursor(&openingState, view);
    openingPathsAwaited = true;
#ifndef NDEBUG
    captureSelectionState(&checkedOpeningState, nullptr);
#endif
}

void QuorvaneDocument::stateMovedPitchPaths(EdMovedPitchPaths& paths)
{
    EdView* view = viewOf(this);
    if (!openingPathsAwaited || !view || paths.count() != view->selection().count() ||
        paths.pathsBefore().count() != paths.count())
        return;
    keepCapturedPaths(&openingState, paths.pathsBefore(), &paths.others());
    openingPathsAwaited = false;
    checkStatedOpening();
    // Kept as found: the step shares them with a standing state or copies
    // them into a block of their size.
    statedPathsAfter = paths.pathsAfter();
    movedPathsStated = true;
}

void QuorvaneDocument::checkStatedOpening()
{
#ifndef NDEBUG
    const EdSelectionState& fresh = checkedOpeningState;
    const EdSelectionState& state = openingState;
    const bool same = fresh.selectedPaths == state.selectedPaths && fresh.otherPaths == state.otherPaths &&
                      fresh.cursorStaff == state.cursorStaff && fresh.cursorVoice == state.cursorVoice &&
                      fresh.cursorTime == state.cursorTime;
    checkedOpeningState.clear();
    if (same)
        return;
    // The edit moved an element before it came to it, or another than the
    // one at hand: its undo step would put back another selection.
    std::fprintf(stderr, "Selection paths stated by a change of pitches differ from those it opened with\n");
    std::abort();
#endif
}

void QuorvaneDocument::finishCapture(EdSelectionState* out, EdView* view,
                                     const BcArray<EdSelectionState::Other>* others)
{
    keepCapturedPaths(out, capturedPaths().selected, others);
    captureCursor(out, view);
}

void QuorvaneDocument::keepCapturedPaths(EdSelectionState* out, const EdNotePathList& selected,
                                         const BcArray<EdSelectionState::Other>* others,
                                         const EdNotePathList* samePlaces)
{
    // The selection an edit starts with is mostly the one the step before
    // ended with, and one that moves nothing ends as it started: equal
    // paths are shared with the state the document stands at, or with the
    // one before the step just made.
    const EdSelectionState* standing[2] = {
        currentIndex >= 0 && currentIndex < afterStates.count() ? afterStates[currentIndex] : nullptr,
        currentIndex > 0 && currentIndex <= beforeStates.count() ? beforeStates[currentIndex - 1] : nullptr};
    bool sharedPaths = false;
    bool sharedOthers = !others;
    for (const EdSelectionState* state : standing) {
        if (!state || state == out)
            continue;
        if (!sharedPaths && state->selectedPaths == selected) {
            out->selectedPaths = state->selectedPaths;
            sharedPaths = true;
        }
        if (!sharedOthers && state->otherPaths == *others) {
            out->otherPaths = state->otherPaths;
            sharedOthers = true;
        }
    }
    if (!sharedPaths)
        out->selectedPaths.assignCompact(selected, samePlaces);
    if (!sharedOthers)
        out->otherPaths.assign(*others);
}

void QuorvaneDocument::captureCursor(EdSelectionState* out, EdView* view)
{
    EdCursor& cursor = view->cursor();
    if (MnStaff* staff = cursor.staff())
        out->cursorStaff = EdNotePath(staff, workList);
    out->cursorVoice = cursor.voice();
    out->cursorTime = cursor.time();
}

bool QuorvaneDocument::captureMovedPitches(EdSelectionState* out, const EdSelectionState& before)
{
    EdView* view = viewOf(this);
    if (!out || !view || &before == out)
        return false;
    const BcArray<MnElement*>& selected = view->selection().elementArray();
    const int count = selected.count();
    if (count != before.selectedPaths.count())
        return false;
    if (movedPathsStated && statedPathsAfter.count() == count) {
        // The edit found them as it moved the notes.
        out->clear();
        out->foldedItems = collapsedPaths;
        out->foldsKnown = true;
        out->otherPaths = before.otherPaths;
        keepCapturedPaths(out, statedPathsAfter, nullptr, &before.selectedPaths);
        captureCursor(out, view);
        forgetStatedPaths();
        checkCapture(*out);
        return true;
    }
    // Every element keeps its place, and the paths tell the notes, whose
    // pitches alone are read, a few places ahead fetched.
    thread_local EdNotePathList::Pitches pitches;
    pitches.clear();
    constexpr int ahead = 8;
    EdNotePathList::Reader paths(before.selectedPaths);
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count)
            __builtin_prefetch(selected[i + ahead]);
        if (!EdMovedPitchPaths::addPitchAfter(pitches, paths.next(), selected[i]))
            return false;
    }
    EdNotePathList after;
    if (!after.assignPitches(before.selectedPaths, pitches))
        return false;
    out->clear();
    out->foldedItems = collapsedPaths;
    out->foldsKnown = true;
    // Moving no other element, the edit leaves their paths as they were.
    out->otherPaths = before.otherPaths;
    keepCapturedPaths(out, after, nullptr, &before.selectedPaths);
    captureCursor(out, view);
    checkCapture(*out);
    return true;
}

void QuorvaneDocument::checkCapture(const EdSelectionState& state)
{
#ifndef NDEBUG
    EdSelectionState fresh;
    captureSelectionState(&fresh, nullptr);
    const bool same = fresh.selectedPaths == state.selectedPaths && fresh.otherPaths == state.otherPaths &&
                      fresh.cursorStaff == state.cursorStaff && fresh.cursorVoice == state.cursorVoice &&
                      fresh.cursorTime == state.cursorTime;
    if (same)
        return;
    // An edit said to move only pitches did more: an undo step would put
    // back another selection than the one the edit left.
    std::fprintf(stderr, "Selection state after a change of pitches differs from a fresh capture\n");
    std::abort();
#else
    (void)state;
#endif
}

// Calls found with each element of the state's selection that the works
// still hold, in the selection's order: an element may come more than once.
template <typename Found>
static void forEachKeptElement(const EdSelectionState& state, const BcArray<MnElement*>& works,
                               const EdResolvedPaths* resolved, Found found)
{
    EdNotePath::Resolver resolver(works);
    if (resolved && (!resolved->isFor(state) || resolved->count() != state.selectedPaths.count()))
        resolved = nullptr;
    EdNotePathList::Reader paths(state.selectedPaths);
    const int count = state.selectedPaths.count();
    int other = 0;
    int outside = 0;
    for (int i = 0; i < count; ++i) {
        MnElement* element = nullptr;
        if (!resolved)
            element = resolver.resolve(paths.next());
        else if (!(element = resolved->element(i)))
            element = resolver.resolve(resolved->pathOutside(i, outside));
        if (!element && other < state.otherPaths.count() && state.otherPaths[other].position == i)
            element = state.otherPaths[other].path.resolve(works, resolver);
        while (other < state.otherPaths.count() && state.otherPaths[other].position <= i)
            ++other;
        if (element)
            found(element);
    }
}

void QuorvaneDocument::restoreSelectionState(const EdSelectionState& state, const EdResolvedPaths* resolved)
{
    if (state.foldsKnown)
        collapsedPaths = state.foldedItems;
    EdView* view = viewOf(this);
    if (!view)
        return;
    EdSelection& selection = view->selection();
    // Past this many paths a selection is filled whole.
    constexpr int filledWhole = 4096;
    if (selection.isEmpty() && state.selectedPaths.count() > filledWhole) {
        // A step empties the selection before it reads: the elements are
        // gathered in the selection's own storage, each kept the first time
        // it comes, and handed over whole, with no lookup in its table per
        // element.
        thread_local EdAddressSet gatheredSet;
        EdElementList gathered;
        selection.lendStorage(gathered);
        forEachKeptElement(state, workList, resolved, [&](MnElement* element) {
            if (gatheredSet.insert(element))
                gathered.appendNew(element);
        });
        gatheredSet.clear();
        selection.takeAll(gathered);
    } else {
        selection.reserve(selection.count() + state.selectedPaths.count());
        forEachKeptElement(state, workList, resolved, [&](MnElement* element) { selection.add(element); });
    }
    MnElement* staff = state.cursorStaff.resolve(workList);
    if (!staff || !staff->isKindOf(MnStaff::staticClass()))
        return;
    EdCursor& cursor = view->cursor();
    cursor.setAtStaffStart(static_cast<MnStaff*>(staff), state.cursorVoice);
    cursor.setPosition(state.cursorTime, 0, false);
}
