#pragma once

#include "editing/EdScoreFile.h"
#include "editing/EdSelectionState.h"
#include "foundation/BcArray.h"
#include "foundation/BcString.h"
#include "foundation/GePoint2d.h"
#include "foundation/GeVector2d.h"
#include "model/EdPath.h"

#include <functional>

class BcMemoryFiler;
class EdGuideLine;
class EdMovedPitchPaths;
class EdResolvedPaths;
class EdUndoSnapshot;
class EdView;
class MnElement;
class MnMeasure;
class MnScore;
class MnStaff;

// One project: the works laid out on the desk (entry 0 the work information,
// then free-standing scores and sheet musics), the order they are drawn in, the
// main score, the folded project-browser items, the view's camera and the
// whole-document undo history. It owns every element of the project.
//
// The class holds no user-interface code: the shell's document adapter
// forwards the framework's calls to the operations named after them here.
class QuorvaneDocument
{
public:
    QuorvaneDocument();
    QuorvaneDocument(const QuorvaneDocument&) = delete;
    QuorvaneDocument& operator=(const QuorvaneDocument&) = delete;
    ~QuorvaneDocument();

    // --- Framework side ------------------------------------------------------

    // Gives a fresh document its work information and first undo snapshot.
    bool OnNewDocument();

    // Opens a score file into this document; the undo history restarts with
    // one snapshot. A failed open leaves the document as it was.
    bool OnOpenDocument(const BcString& path);

    // Copies the active view's camera, then writes the score file and marks the
    // document saved. A failed save leaves the old file and the flags alone.
    bool OnSaveDocument(const BcString& path);

    // Stops the player when it plays this document.
    void OnCloseDocument();

    // Stores the flag, keeps the title's star in step and stamps the time.
    // A change of the title is told to the observer.
    void SetModifiedFlag(bool modified);
    // The shell shows the title in the window's caption and the document's
    // tab: an edit's star must reach them as the edit happens.
    void setTitleObserver(std::function<void()> observer) { titleObserver = std::move(observer); }
    bool IsModified() const { return modifiedFlag; }

    // The close prompt: the framework's prompt sees the title without its
    // star; the star comes back while the document stays modified.
    bool SaveModified(const std::function<bool()>& frameworkPrompt);

    // File/Save and File/Save As: a never-saved document offers its default
    // file name as the title while the framework asks for a file; a cancelled
    // dialog gets the previous title back.
    bool OnFileSave(const std::function<bool()>& frameworkSave);
    bool OnFileSaveAs(const std::function<bool()>& frameworkSaveAs);

    const BcString& title() const { return documentTitle; }
    void setTitle(const BcString& title) { documentTitle = title; }
    const BcString& pathName() const { return documentPath; }
    void setPathName(const BcString& path) { documentPath = path; }

    // The title rules as pure functions: one trailing "*" exactly while
    // modified; a title that is "*" alone keeps it.
    static BcString titleWithoutStar(const BcString& title);
    static BcString titleForModified(const BcString& title, bool modified);

    // The name offered for a document never saved: the work's title, else the
    // credits of the main sheet music, else those of the sheet musics in
    // display order; empty when all are empty.
    void defaultFileName(BcString& out) const;
    static BcString defaultFileNameOf(const BcArray<MnElement*>& works,
                                      const BcArray<MnElement*>& displayOrder, int mainScoreIndex);

    // --- Works ---------------------------------------------------------------

    const BcArray<MnElement*>& works() const { return workList; }
    const BcArray<MnElement*>& displayOrder() const { return drawingOrder; }
    int mainScoreIndex() const { return mainIndex; }
    // Chooses the main score; false unless index is -1 or a work after entry 0.
    bool setMainScoreIndex(int index);

    // Appends a work; the document owns it from now on. False for a work it
    // holds already and when it holds MnMaxRecordCount works.
    bool addWork(MnElement* work);
    // Takes a work out of the document (not deleted: the caller owns it).
    // False for entry 0, the work information, and for anything not a work.
    bool removeWork(MnElement* work);
    // Moves the work holding the element to the end of the display order.
    bool bringToFront(MnElement* element);
    // Appends the guide lines that the works offer the dragged element: for
    // a sheet music, the edges of the other sheets' pages; for a staff of a
    // score standing free on the desk, the x and y of the other free scores.
    // Anything else gets none. The caller owns the lines.
    bool addGuideLines(BcArray<EdGuideLine*>& lines, MnElement* dragged);
    // The box of every work but the work information, y growing upwards;
    // without the work except, when given. False, with the points
    // untouched, when there is no such work.
    bool worksExtents(GePoint2d& topLeft, GePoint2d& bottomRight, const MnElement* except = nullptr) const;
    // The box of one work on the desk: a sheet music's pages, a free
    // score's staves with its part labels.
    static void workExtents(const MnElement* work, GePoint2d& topLeft, GePoint2d& bottomRight);
    // Whether the work's box meets that of another work of the document.
    bool overlapsOtherWork(const MnElement* work) const;
    // A work whose box meets another's goes right of every other work, with
    // room between, level with where it stood: every page of every sheet
    // stays clear to see and to export. False when it stays where it is.
    bool moveClearOfOtherWorks(MnElement* work);

    // The part-label extents of a score (x at most 0), measured by the
    // score's own label layout; tests may put in their own measure.
    using PartLabelExtents = GeVector2d (*)(const MnScore* score);
    static PartLabelExtents setPartLabelExtents(PartLabelExtents measure);

    // --- Project-browser folding -----------------------------------------------

    void browserItems(BcArray<MnElement*>& out, bool onlyCollapsed) const;
    bool isCollapsed(const MnElement* element) const;
    bool addCollapsed(const MnElement* element);
    bool removeCollapsed(const MnElement* element);
    void clearCollapsed();
    const BcArray<EdPath>& collapsedItems() const { return collapsedPaths; }

    // --- Camera --------------------------------------------------------------

    const GePoint2d& scrollPosition() const { return scroll; }
    double zoom() const { return zoomFactor; }
    void setCamera(const GePoint2d& scrollPosition, double zoom);
    unsigned long long lastModifiedTick() const { return modifiedTick; }

    // --- Score file ------------------------------------------------------------

    bool saveScore(const BcString& path);
    // silent keeps the newer-version message back (autosave recovery).
    bool loadScore(const BcString& path, bool silent);
    // The same over a file image in memory.
    bool saveScoreBytes(BcArray<unsigned char>& out);
    bool loadScoreBytes(const unsigned char* bytes, int size, bool silent);

    // Appends the works block; answers the filer's ok state.
    bool writeWorks(BcMemoryFiler& filer) const;
    // Replaces the works, display order, main score and folded items from a
    // works block. Every value is checked; on failure the document keeps what
    // it had. freeFirst deletes the works before the reading (a step of the
    // history, which has the works' own snapshot to read back on failure):
    // the new ones take their memory; on failure the document has no works.
    bool readWorks(BcMemoryFiler& filer, bool freeFirst = false);

    // --- Undo history ----------------------------------------------------------

    // Appends a snapshot of the works and drops the redo steps. False, with
    // the history untouched, when the works cannot be written.
    bool pushUndoSnapshot();
    // The same for a committed edit, which is a step only when it changed
    // the works: when they equal the current snapshot, nothing is appended
    // or dropped and pushed is false. pitchesOnly tells that the edit moved
    // notes to other pitches and nothing else: the words stay laid out
    // where no tie meets them. With it, selectionKept tells that the
    // selection holds the elements the edit opened with: the state after
    // the step is the one the edit opened with (startState), the notes'
    // pitches read again.
    bool pushUndoSnapshotIfChanged(bool& pushed, bool pitchesOnly = false, bool selectionKept = false);
    // The same for a later part of the edit that made the current step (a
    // word typed on letter by letter): the step takes it in place of a new
    // one when it is the newest of the history, and keeps the state before
    // it; otherwise a step of its own, as above.
    bool joinUndoSnapshotIfChanged(bool& pushed);
    // The works now written are the snapshot's bytes.
    bool worksEqualSnapshot(int index) const;
    // How many measures' records the snapshot wrote itself: it shares the
    // others with the snapshot before it.
    int snapshotRecordsWritten(int index) const;
    void clearUndo();
    int undoIndex() const { return currentIndex; }
    int savedIndex() const { return savedSnapshot; }
    int snapshotCount() const { return snapshots.count(); }
    bool canUndo() const { return currentIndex > 0; }
    bool canRedo() const { return currentIndex >= 0 && currentIndex < snapshots.count() - 1; }

    // One step back or forward: the works are read from the snapshot, the
    // selection and cursor of the active view put back and the modified flag
    // set to whether the step differs from the saved one. False at the ends.
    bool stepUndo();
    bool stepRedo();
    // Reads the current snapshot back over the works (a cancelled edit).
    bool reloadCurrentSnapshot();

    // An edit opens and ends (a command's transaction): while one is open,
    // the works' scores check the key of every kept layout they use; when
    // the last one ends, the next layout of each score uses again without a
    // check the layouts of the columns the edits did not change
    // (MnScore::settleColumns).
    void beginEdit();
    void endEdit();

    void captureSelectionState(EdSelectionState* out, const EdSelectionState* from);
    // The state an edit opens with (startState): captured now, or, for an
    // edit that moves only the pitches of selected notes and finds the
    // paths of its selection as it goes (EdMovedPitchPaths), the folds and
    // the cursor alone, the paths waiting for the edit to state them.
    void captureOpeningState(bool pathsStatedByEdit);
    // The paths such an edit found, before it and after it, for its step to
    // keep. Ignored unless they are as many as the selected elements.
    void stateMovedPitchPaths(EdMovedPitchPaths& paths);
    // resolved, when readied for the state, holds the elements of its paths
    // in the measures a step just read.
    void restoreSelectionState(const EdSelectionState& state, const EdResolvedPaths* resolved = nullptr);
    EdSelectionState& startState() { return openingState; }

private:
    // freeFirst as for readWorks.
    bool readSnapshot(int index, bool freeFirst = false);
    // Reads the snapshot of an undo or redo step over the works; restored,
    // the selection the step puts back, has its paths resolved into resolved
    // as the measures they lie in are read, where that pays.
    bool readStep(int index, const EdSelectionState& restored, EdResolvedPaths& resolved);
    // Reads again only the measures whose records differ between the
    // current snapshot, which the works equal, and the one at the index.
    // False, with the works untouched, when anything else differs.
    // changed receives the indices of the measures' records read.
    bool readChangedMeasures(int index, BcArray<int>& changed, const EdSelectionState* restored = nullptr,
                             EdResolvedPaths* resolved = nullptr);
    // The works' scores and their staves in the order writeWorks writes
    // them; firstRecords receives, per staff, the index of its first
    // measure's record among all of them, and one more entry for the count.
    void scoresInWriteOrder(BcArray<const MnScore*>& scores) const;
    void stavesInWriteOrder(BcArray<MnStaff*>& staves, BcArray<int>* firstRecords = nullptr) const;
    // The staff of a measure's record and the measure's index in it.
    static void locateRecord(const BcArray<MnStaff*>& staves, const BcArray<int>& firstRecords, int record,
                             MnStaff*& staff, int& index);
    // The works now stand as the snapshot at the index, read back whole or
    // in the records that differed: a later snapshot takes the records of
    // the measures now in place over from it.
    void standAsSnapshot(int index, bool whole);
    // The works now stand as the snapshot at index to: marks the columns
    // of the measures whose records differ from the snapshot at from
    // (changed, from EdRecordDiff; every column when null) to be checked
    // again when the scores are next settled. pitchesOnly tells that the
    // works differ in their notes' pitches alone.
    void settleLayouts(int from, int to, const BcArray<int>* changed, bool pitchesOnly = false);
    bool recordSnapshot(bool onlyWhenChanged, bool& pushed, bool pitchesOnly = false, bool selectionKept = false);
    // The state after an edit that moved only pitches, of the selection the
    // state before it was captured from: its paths with the selected notes'
    // pitches now. False, with out not filled, when the selection does not
    // match the paths.
    bool captureMovedPitches(EdSelectionState* out, const EdSelectionState& before);
    // What every capture of a state ends with once the paths are found:
    // they are kept, shared with a standing state's where equal, with the
    // others given (none: out holds them already), and the cursor.
    void finishCapture(EdSelectionState* out, EdView* view, const BcArray<EdSelectionState::Other>* others);
    // The paths of a capture kept in out: shared with a standing state's
    // where equal, else copied in a block of their size, their placing part
    // shared with samePlaces's where placed alike; the others too when
    // given.
    void keepCapturedPaths(EdSelectionState* out, const EdNotePathList& selected,
                           const BcArray<EdSelectionState::Other>* others,
                           const EdNotePathList* samePlaces = nullptr);
    void captureCursor(EdSelectionState* out, EdView* view);
    // Where the build checks itself: the paths an edit stated as those it
    // opened with equal those captured at its opening.
    void checkStatedOpening();
    // Back to no paths awaited or stated by an edit.
    void forgetStatedPaths();
    // Where the build checks itself: the state equals a capture afresh.
    void checkCapture(const EdSelectionState& state);
    // Where the build checks itself: the snapshot equals the works written
    // whole, as the records it took over from the last one must.
    void checkSnapshot(const EdUndoSnapshot& snapshot) const;
    void deleteWorks(BcArray<MnElement*>& list);
    void ensureMainScore();
    void dropHistoryAbove(int index);

    BcArray<MnElement*> workList;
    BcArray<MnElement*> drawingOrder;
    int mainIndex = -1;
    BcArray<EdPath> collapsedPaths;
    GePoint2d scroll;
    double zoomFactor;
    unsigned long long modifiedTick = 0;

    BcArray<EdUndoSnapshot*> snapshots;
    BcArray<EdSelectionState*> afterStates;
    BcArray<EdSelectionState*> beforeStates;
    int currentIndex = -1;
    // Edits open (beginEdit).
    int openEdits = 0;
    int savedSnapshot = -1;
    EdSelectionState openingState;
    // The opening state waits for the edit to state its paths; and, once
    // it did, the paths the edit leaves.
    bool openingPathsAwaited = false;
    bool movedPathsStated = false;
    EdNotePathList statedPathsAfter;
    // What the build checks the stated opening paths against.
    EdSelectionState checkedOpeningState;

    BcString documentTitle;
    std::function<void()> titleObserver;
    BcString documentPath;
    bool modifiedFlag = false;
};
