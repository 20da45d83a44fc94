#pragma once

#include "editing/EdNotePath.h"
#include "editing/EdSelection.h"
#include "foundation/BcArray.h"
#include "foundation/BcObject.h"

class MnElement;
class QuorvaneDocument;

// The edit transaction and unit of undo. A command opens one on the stack
// before it touches the model and sets the flags for what it did; closing
// commits the edit (an undo snapshot, the modified flag, the folded browser
// items) when the model now differs from the last snapshot, redraws the
// views, tells the selection observers, refreshes the project browser and
// lets a playing player take the edited score. An
// interactive tool of the view is a transaction that stays open while it runs;
// cancelling it reloads the last snapshot. An edit whose snapshot cannot be
// written is undone: the last snapshot is read back and the modified flag
// stays as it was, so the model never holds a change that undo cannot reach.
class EdCommand : public BcObject
{
    BC_DECLARE_CREATABLE_CLASS(EdCommand)
public:
    EdCommand();
    // A transaction that steps through the undo history: it pushes no undo
    // step, so the selection it opens with is not kept as one.
    struct HistoryStep
    {
    };
    explicit EdCommand(HistoryStep);
    // A transaction of an edit that moves only the pitches of selected
    // notes (movesPitchesOnly) and finds the paths of its selection itself
    // as it goes through it (EdMovedPitchPaths), stating them before it
    // closes: the selection is not captured at the opening.
    struct PathsStatedByEdit
    {
    };
    explicit EdCommand(PathsStatedByEdit);
    // A transaction of a command that changes the selection and nothing
    // else (the select commands): it records no undo step, so the
    // selection it opens with, which only a step keeps, is not captured.
    // A whole score selected costs tens of milliseconds to capture.
    struct SelectionOnly
    {
    };
    explicit EdCommand(SelectionOnly);
    ~EdCommand() override;
    EdCommand(const EdCommand&) = delete;
    EdCommand& operator=(const EdCommand&) = delete;

    // Closes the transaction before the end of its scope, so that the caller
    // learns whether the edit was recorded: false when its undo snapshot could
    // not be written (the edit is then undone). Closing again, or the
    // destructor after it, does nothing.
    bool close();

    // Marks a change of the model: take a snapshot and lay out again.
    void markModified()
    {
        modified = true;
        layoutChanged = true;
        noUndo = false;
    }

    // The elements of the active view's selection when the transaction opened.
    BcArray<MnElement*> selectionAtStart;

    bool modified = false;       // the model changed: commit it
    bool layoutChanged = false;  // lay out and redraw the views
    bool noUndo = false;         // the model came from the history: push nothing
    bool cancel = false;         // discard the edit: reload the current snapshot
    bool refreshViews = false;   // redraw even when nothing else asks for it
    // The edit moved notes to other pitches and did nothing else that names
    // an element (no element added, removed or put elsewhere): the paths
    // the step keeps of a selection it leaves as it was are those it opened
    // with, the notes' pitches read again. Nor did it change a chord, a tie
    // or a length (it may have moved rests and set keys): the words stay on
    // the chords they were on wherever no tie meets them.
    bool movesPitchesOnly = false;
    // The edit goes on the one the current undo step holds (the next letter
    // of a word typed into a box): the step takes it where it can.
    bool joinsCurrentStep = false;

    // Where the player was when the transaction opened; unset when it was not
    // playing. A command that adjusts it sets keepPlaybackPosition.
    EdNotePath playbackPosition;
    bool keepPlaybackPosition = false;

    // The folded browser items at the start. Held in a live selection, so an
    // item that dies during the edit is forgotten and a new element born at
    // its address is not taken for it.
    EdSelection collapsedAtStart;

private:
    void open(bool keepStartState, bool pathsStatedByEdit = false);
    bool selectionDiffersFromStart() const;
    // The document whose edit this transaction opened (never dereferenced
    // unless it is still the active one).
    QuorvaneDocument* editedDocument = nullptr;
    bool closed = false;
    bool recorded = true;
    bool selectionOnly = false;
    void rebuildCollapsedItems();
};
