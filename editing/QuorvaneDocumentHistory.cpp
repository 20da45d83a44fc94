// The whole-document undo history of QuorvaneDocument.
#include "editing/QuorvaneDocument.h"

#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdRecordDiff.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// The view whose selection and cursor belong to this document, if active.
static EdView* viewOf(const QuorvaneDocument* document)
{
    EdView* view = EdContext::current().activeView();
    return view && view->document() == document ? view : nullptr;
}

void QuorvaneDocument::dropHistoryAbove(int index)
{
    while (snapshots.count() > index + 1) {
        int last = snapshots.count() - 1;
        delete[] snapshots[last];
        delete snapshotMarks[last];
        delete afterStates[last];
        delete beforeStates[last];
        snapshots.removeAt(last);
        snapshotSizes.removeAt(last);
        snapshotMarks.removeAt(last);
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

bool QuorvaneDocument::pushUndoSnapshotIfChanged(bool& pushed)
{
    return recordSnapshot(true, pushed);
}

bool QuorvaneDocument::sameAsSnapshot(int index, const BcMemoryFiler& filer) const
{
    if (index < 0 || index >= snapshots.count())
        return false;
    const int size = filer.bytes().count();
    return size == snapshotSizes[index] &&
           (size == 0 || std::memcmp(snapshots[index], filer.bytes().data(), static_cast<size_t>(size)) == 0);
}

bool QuorvaneDocument::worksEqualSnapshot(int index) const
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    return writeWorks(filer) && sameAsSnapshot(index, filer);
}

bool QuorvaneDocument::recordSnapshot(bool onlyWhenChanged, bool& pushed)
{
    // Written before anything is dropped, so a snapshot that cannot be made
    // leaves the whole history, redo steps included, as it was.
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    // The works are written into the buffer of the last snapshot written,
    // which is given back however this ends: a large score's buffer taken
    // anew is cleared and faulted in at every edit.
    filer.bytes() = std::move(writeBuffer);
    filer.bytes().removeAll();
    struct GiveBack
    {
        BcArray<unsigned char>& to;
        BcMemoryFiler& from;
        ~GiveBack() { to = std::move(from.bytes()); }
    } giveBack{writeBuffer, filer};
    // An edit rarely changes the size of the works much: room for the last
    // snapshot and an eighth more is taken at once. Grown from nothing, a
    // large score's buffer is reallocated, cleared and copied a dozen times
    // per edit, and that traffic, not the writing, grows faster than the
    // score once it no longer fits in the processor caches.
    const long long last = currentIndex >= 0 && currentIndex < snapshotSizes.count() ? snapshotSizes[currentIndex]
                                                                                     : lastSnapshotSize;
    const int room = int(std::min(last + last / 8 + 1024, 0x7FFFFFFFLL));
    if (last > 0 && filer.bytes().capacity() < room)
        filer.bytes().setCapacity(room);
    std::unique_ptr<BcArray<int>> marks(new (std::nothrow) BcArray<int>(1024));
    if (!marks)
        return false;
    if (currentIndex >= 0 && currentIndex < snapshotMarks.count() && snapshotMarks[currentIndex])
        marks->setCapacity(snapshotMarks[currentIndex]->count() + 64);
    filer.keepMarks(marks.get());
    const bool written = writeWorks(filer);
    filer.keepMarks(nullptr);
    if (!written)
        return false;
    // An edit that left the works as they were is no step: the redo steps
    // stay too.
    if (onlyWhenChanged && sameAsSnapshot(currentIndex, filer)) {
        BcArray<int> none;
        settleLayouts(currentIndex, currentIndex, &none);
        pushed = false;
        return true;
    }
    int size = filer.bytes().count();
    lastSnapshotSize = size;
    unsigned char* block = new (std::nothrow) unsigned char[size > 0 ? size : 1];
    if (!block)
        return false;
    if (size > 0)
        std::memcpy(block, filer.bytes().data(), static_cast<size_t>(size));

    // The saved state is among the redo steps about to be dropped.
    if (savedSnapshot > currentIndex)
        savedSnapshot = -1;
    dropHistoryAbove(currentIndex);
    snapshots.add(block);
    snapshotSizes.add(size);
    snapshotMarks.add(marks.release());
    afterStates.add(new EdSelectionState());
    beforeStates.add(new EdSelectionState());
    ++currentIndex;
    if (currentIndex > 0)
        *beforeStates[currentIndex - 1] = openingState;
    captureSelectionState(afterStates[currentIndex], nullptr);
    pushed = true;

    // The layouts of the measures the edit left as they were hold.
    const int previous = currentIndex - 1;
    BcArray<int> changed;
    const bool compared = previous >= 0 && snapshotMarks[previous] &&
                          EdRecordDiff::changedRecords(snapshotImage(previous), snapshotImage(currentIndex), changed);
    settleLayouts(previous, currentIndex, compared ? &changed : nullptr);
    return true;
}

EdRecordDiff::Image QuorvaneDocument::snapshotImage(int index) const
{
    EdRecordDiff::Image image;
    image.bytes = snapshots[index];
    image.size = snapshotSizes[index];
    image.marks = snapshotMarks[index];
    return image;
}

bool QuorvaneDocument::readSnapshot(int index)
{
    if (index < 0 || index >= snapshots.count())
        return false;
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    filer.bytes().assign(snapshots[index], snapshotSizes[index]);
    return readWorks(filer);
}

bool QuorvaneDocument::reloadCurrentSnapshot()
{
    if (!readSnapshot(currentIndex))
        return false;
    settleLayouts(currentIndex, currentIndex, nullptr);
    return true;
}

bool QuorvaneDocument::readChangedMeasures(int index, BcArray<int>& changed)
{
    if (currentIndex < 0 || currentIndex >= snapshots.count() || index < 0 || index >= snapshots.count() ||
        !snapshotMarks[currentIndex] || !snapshotMarks[index])
        return false;
    if (!EdRecordDiff::changedRecords(snapshotImage(currentIndex), snapshotImage(index), changed))
        return false;
    const BcArray<int>& marks = *snapshotMarks[index];
    BcArray<MnMeasure*> measures(1024);
    BcArray<int> indices(1024);
    measuresInWriteOrder(measures, indices);
    if (measures.count() * 2 != marks.count())
        return false;

    // Every changed measure is read before any is put in place, so that a
    // record that does not read leaves the works as they were.
    BcArray<MnMeasure*> read;
    for (int i = 0; i < changed.count(); ++i) {
        const int record = changed[i];
        const int start = marks[2 * record];
        const int size = marks[2 * record + 1] - start;
        BcMemoryFiler filer(BcMemoryFiler::currentVersion);
        filer.bytes().assign(snapshots[index] + start, size);
        MnMeasure* measure = MnMeasure::readNew(measures[record]->staff(), indices[record] + 1, filer);
        if (!measure || filer.position() != size) {
            delete measure;
            for (int j = 0; j < read.count(); ++j)
                delete read[j];
            return false;
        }
        read.add(measure);
    }
    for (int i = 0; i < changed.count(); ++i) {
        const int record = changed[i];
        measures[record]->staff()->replaceMeasure(indices[record], read[i]);
    }
    // As after a whole reading, the active view's selection is what the
    // step puts back, and nothing of what was selected before.
    if (EdView* view = viewOf(this))
        view->selection().clear();
    return true;
}

bool QuorvaneDocument::readStep(int index)
{
    // An undo step usually differs from the works in a few measures: those
    // alone are read again, the rest, with the layouts it keeps, stays.
    BcArray<int> changed;
    if (readChangedMeasures(index, changed)) {
        settleLayouts(currentIndex, index, &changed);
        return true;
    }
    if (!readSnapshot(index))
        return false;
    settleLayouts(currentIndex, index, nullptr);
    return true;
}

bool QuorvaneDocument::stepUndo()
{
    if (!canUndo() || !readStep(currentIndex - 1))
        return false;
    --currentIndex;
    restoreSelectionState(*beforeStates[currentIndex]);
    SetModifiedFlag(savedSnapshot != currentIndex);
    return true;
}

bool QuorvaneDocument::stepRedo()
{
    if (!canRedo() || !readStep(currentIndex + 1))
        return false;
    ++currentIndex;
    restoreSelectionState(*afterStates[currentIndex]);
    SetModifiedFlag(savedSnapshot != currentIndex);
    return true;
}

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
    EdView* view = viewOf(this);
    if (!view)
        return;
    const EdSelection& selection = view->selection();
    int count = selection.count();
    out->selectedPaths.setCapacity(count);
    for (int i = 0; i < count; ++i)
        out->selectedPaths.add(EdNotePath(selection.element(i), workList));
    EdCursor& cursor = view->cursor();
    if (MnStaff* staff = cursor.staff())
        out->cursorStaff = EdNotePath(staff, workList);
    out->cursorVoice = cursor.voice();
    out->cursorTime = cursor.time();
}

void QuorvaneDocument::restoreSelectionState(const EdSelectionState& state)
{
    EdView* view = viewOf(this);
    if (!view)
        return;
    EdSelection& selection = view->selection();
    for (int i = 0; i < state.selectedPaths.count(); ++i) {
        if (MnElement* element = state.selectedPaths[i].resolve(workList))
            selection.add(element);
    }
    MnElement* staff = state.cursorStaff.resolve(workList);
    if (!staff || !staff->isKindOf(MnStaff::staticClass()))
        return;
    EdCursor& cursor = view->cursor();
    cursor.setAtStaffStart(static_cast<MnStaff*>(staff), state.cursorVoice);
    cursor.setPosition(state.cursorTime, 0, false);
}
