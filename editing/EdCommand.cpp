#include "editing/EdCommand.h"

#include "editing/EdContext.h"
#include "editing/EdSelectionObserver.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcClassManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

BC_IMPLEMENT_CREATABLE_CLASS(EdCommand)

namespace {

// The block that the last transaction of this thread held its opening
// selection in: a whole score selected takes megabytes, which fresh memory
// would make the system clear page by page at every edit. A transaction
// opened inside another finds it taken and gets its own.
BcArray<MnElement*>& spareSelectionBlock()
{
    thread_local BcArray<MnElement*> spare;
    return spare;
}

}  // namespace

EdCommand::EdCommand()
{
    open(true);
}

EdCommand::EdCommand(HistoryStep)
{
    noUndo = true;
    open(false);
}

EdCommand::EdCommand(PathsStatedByEdit)
{
    movesPitchesOnly = true;
    open(true, true);
}

EdCommand::EdCommand(SelectionOnly)
{
    selectionOnly = true;
    open(false);
}

void EdCommand::open(bool keepStartState, bool pathsStatedByEdit)
{
    EdContext& context = EdContext::current();
    if (EdView* view = context.activeView()) {
        // A running tool is cancelled first, so what this transaction records
        // is the model after the tool's changes were undone.
        view->discardPendingTool();
        // Copied whole: a large selection's list is not cleared first.
        const BcArray<MnElement*>& selected = view->selection().elementArray();
        BcArray<MnElement*>& spare = spareSelectionBlock();
        const int count = selected.count();
        if (spare.capacity() >= count)
            selectionAtStart = std::move(spare);
        else
            selectionAtStart.setCapacity(count);
        selectionAtStart.setSizeWithin(count);
        if (count > 0)
            std::memcpy(static_cast<void*>(selectionAtStart.data()), selected.data(), sizeof(MnElement*) * size_t(count));
    }
    if (context.playerIsPlaying())
        context.playerPosition(0, playbackPosition);
    if (QuorvaneDocument* document = context.activeDocument()) {
        BcArray<MnElement*> folded;
        document->browserItems(folded, true);
        for (int i = 0; i < folded.count(); ++i)
            collapsedAtStart.add(folded[i]);
        if (keepStartState)
            document->captureOpeningState(pathsStatedByEdit);
        document->beginEdit();
        editedDocument = document;
    }
}

EdCommand::~EdCommand()
{
    close();
    BcArray<MnElement*>& spare = spareSelectionBlock();
    if (selectionAtStart.capacity() > spare.capacity())
        spare = std::move(selectionAtStart);
}

bool EdCommand::close()
{
    if (closed)
        return recorded;
    closed = true;
    EdContext& context = EdContext::current();
    QuorvaneDocument* document = context.activeDocument();
    if (!document)
        return true;
    EdView* view = context.activeView();
    // A whole score's selection is compared element by element: only where
    // the answer decides something. A step of the history, say, redraws and
    // tells the observers for its change of the works all the same.
    const bool selectionDecides = !modified || !noUndo || !(refreshViews || layoutChanged);
    bool selectionChanged = view && selectionDecides && selectionDiffersFromStart();

#ifndef NDEBUG
    if (selectionOnly && modified && !noUndo) {
        // Its step would put back a selection captured for another edit.
        std::fprintf(stderr, "A transaction opened for the selection alone changed the model\n");
        std::abort();
    }
#endif
    if (modified && !noUndo) {
        bool pushed = true;
        // The snapshot, and the step's state that redo puts back, keep the
        // folded items under the paths they have after the edit.
        if (!cancel)
            rebuildCollapsedItems();
        if (!cancel && !(joinsCurrentStep ? document->joinUndoSnapshotIfChanged(pushed)
                                          : document->pushUndoSnapshotIfChanged(
                                                pushed, movesPitchesOnly, view && !selectionChanged))) {
            // Without its snapshot the edit could be neither undone nor
            // redone: it is taken back as if cancelled.
            recorded = false;
            cancel = true;
        }
        if (cancel) {
            document->reloadCurrentSnapshot();
        } else if (pushed) {
            document->SetModifiedFlag(true);
        } else {
            // The command left the model as it was: no undo step that
            // changes nothing, and the document stays as saved.
            modified = false;
        }
    }
    if (editedDocument == document)
        document->endEdit();
    editedDocument = nullptr;

    if (refreshViews || layoutChanged || selectionChanged) {
        if (view)
            view->redraw(true);
        context.updateAllViews(document, view);
    }

    if ((selectionChanged || modified) && view)
        view->selection().notifyObservers();

    if (modified)
        context.refreshProjectBrowser();

    if (modified && !cancel && context.playerPlays(document)) {
        if (!keepPlaybackPosition) {
            EdNotePath now;
            context.playerPosition(0, now);
            playbackPosition = now;
        }
        context.playerUpdate(playbackPosition.resolve(document->works()));
    }
    return recorded;
}

bool EdCommand::selectionDiffersFromStart() const
{
    EdView* view = EdContext::current().activeView();
    if (!view)
        return false;
    // Compared as copied at the start, whole: a whole score's selection
    // asked element by element would cost a call per element.
    const BcArray<MnElement*>& selected = view->selection().elementArray();
    const int count = selected.count();
    if (count != selectionAtStart.count())
        return true;
    return count > 0 &&
           std::memcmp(selected.data(), selectionAtStart.data(), sizeof(MnElement*) * size_t(count)) != 0;
}

// Folded items are kept by element identity, because inserting or removing
// works, parts or groups shifts their paths.
void EdCommand::rebuildCollapsedItems()
{
    QuorvaneDocument* document = EdContext::current().activeDocument();
    if (!document)
        return;
    BcArray<MnElement*> items;
    document->browserItems(items, false);
    BcArray<MnElement*> folded;
    for (int i = 0; i < items.count(); ++i) {
        if (collapsedAtStart.contains(items[i]))
            folded.add(items[i]);
    }
    // Paths that did not move stay as they were, in their order: an edit
    // that changed nothing else must not look like one in the snapshot.
    const BcArray<EdPath>& kept = document->collapsedItems();
    bool same = kept.count() == folded.count();
    for (int i = 0; i < folded.count() && same; ++i)
        same = document->isCollapsed(folded[i]);
    if (same)
        return;
    document->clearCollapsed();
    for (int i = 0; i < folded.count(); ++i)
        document->addCollapsed(folded[i]);
}
