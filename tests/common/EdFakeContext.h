/*
 * Fakes that stand in for the shell in editor tests: a windowless view, a selection observer that
 * counts its calls, and an editor context that owns the view. The context installs itself as the
 * current EdContext when constructed and puts the previous one back when destroyed, so it must
 * live exactly as long as the test that relies on it. Most overrides only count calls or store
 * their arguments in public fields. Tests steer the answers by setting public fields and
 * std::function hooks before acting. The view's pendingTool and pendingInterface are changed
 * together by startTool, placeElement, confirmPendingTool, discardPendingTool and releaseTool, so
 * both describe the same pending tool.
 */
#pragma once

#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdNotePath.h"
#include "editing/EdSelection.h"
#include "editing/EdSelectionObserver.h"
#include "editing/EdTool.h"
#include "editing/EdView.h"
#include "foundation/BcString.h"
#include "foundation/GeMatrix2d.h"
#include "foundation/GePoint2d.h"

#include <functional>
#include <vector>

// A score view with no window: a selection, a cursor, a camera and a pending
// tool, and counters of what editing asked of it.
class EdFakeView : public EdView
{
public:
    // The document stays null until EdFakeContext::activate sets it.
    explicit EdFakeView(QuorvaneDocument* document = nullptr) : shownDocument(document) {}
    // A tool still pending at destruction is ended and deleted like a discarded one, but it is
    // neither marked as cancelled nor counted in toolsDiscarded.
    ~EdFakeView() override
    {
        if (pendingInterface)
            pendingInterface->end();
        delete pendingTool;
    }

    QuorvaneDocument* document() override { return shownDocument; }
    EdSelection& selection() override { return viewSelection; }
    EdCursor& cursor() override { return viewCursor; }
    bool hasPendingTool() override { return pendingTool != nullptr; }
    // placeElement calls markModified on its command, so a placed element counts as a change until
    // it is confirmed or discarded.
    bool pendingToolHasChange() override { return pendingTool && pendingTool->modified; }
    unsigned pendingToolModifiers() override
    {
        // A tool begun through startTool reports its own modifier keys. A command from
        // placeElement has no interface, so the test's toolModifiers apply. With no pending tool
        // the answer is 0.
        if (pendingInterface)
            return pendingInterface->modifierKeys();
        return pendingTool ? toolModifiers : 0;
    }

    // As the shell's view does: out of the view first, then cancelled and
    // deleted, so the tool's transaction reloads the current snapshot.
    bool discardPendingTool() override
    {
        // With nothing pending this returns false and counts nothing.
        if (!pendingTool)
            return false;
        EdCommand* tool = pendingTool;
        EdTool* interface = pendingInterface;
        // The fields are cleared before end() and delete. Anything end() calls back into, such as
        // releaseTool or hasPendingTool, then already sees no pending tool.
        pendingTool = nullptr;
        pendingInterface = nullptr;
        // The cancel flag is set before end() runs, so the tool ends as cancelled.
        tool->cancel = true;
        ++toolsDiscarded;
        if (interface)
            interface->end();
        delete tool;
        return true;
    }

    bool redraw(bool markActivity) override
    {
        // This always returns true. When marking activity it copies activityMark into
        // activityTick, so with the defaults the tick goes from 0 to 5000.
        ++redraws;
        if (markActivity)
            activityTick = activityMark;
        if (onRedraw)
            onRedraw();
        return true;
    }

    void camera(GePoint2d& scroll, double& zoom) override
    {
        // This reports the fixed scroll and zoom held in the fields, (120, -20) at 300 unless a
        // test changes them.
        scroll = scrollPosition;
        zoom = zoomValue;
    }

    void goTo(MnMeasure* measure, EdCommand* edit, bool markActivity) override
    {
        // Only the latest target and edit are kept; goTos counts every call.
        lastGoTo = measure;
        lastGoToEdit = edit;
        ++goTos;
        if (markActivity)
            activityTick = activityMark;
    }

    unsigned long long lastActivityTick() const override { return activityTick; }
    void setLastActivityTick(unsigned long long tick) override { activityTick = tick; }

    // As the shell's placing tool: a transaction that holds the new element
    // as a change until it is confirmed (committed) or discarded (reloaded).
    bool placeElement(MnElement* element, const GeMatrix2d& placement) override
    {
        // The element and placement are stored first. Any earlier pending tool is then discarded
        // (and counted), and a fresh modified command becomes pending with no interface.
        placedElement = element;
        placedWith = placement;
        discardPendingTool();
        EdCommand* tool = new EdCommand;
        tool->markModified();
        pendingTool = tool;
        return true;
    }

    // Ends the pending tool as a click that places its element does.
    bool confirmPendingTool()
    {
        // Unlike discardPendingTool, this neither sets cancel nor counts toolsDiscarded.
        if (!pendingTool)
            return false;
        EdCommand* tool = pendingTool;
        EdTool* interface = pendingInterface;
        pendingTool = nullptr;
        pendingInterface = nullptr;
        if (interface)
            interface->end();
        delete tool;
        return true;
    }

    // As the shell's view: the tool pending in place of any other, begun,
    // with the keyboard focus.
    bool startTool(EdTool* tool) override
    {
        // A null tool is refused before anything already pending is touched.
        if (!tool)
            return false;
        // The old tool is discarded and counted first. The new tool's fields are set before
        // begin(), so begin() already finds itself pending.
        discardPendingTool();
        pendingTool = &tool->transaction();
        pendingInterface = tool;
        ++toolsStarted;
        tool->begin();
        ++focusTaken;
        return true;
    }

    void releaseTool(EdTool* tool) override
    {
        // Only the pending tool can release itself. Both fields are cleared without calling end()
        // or deleting, so the transaction stays with the tool.
        if (!tool || tool != pendingInterface)
            return;
        pendingTool = nullptr;
        pendingInterface = nullptr;
    }

    // The test says which chord lies where: the fake's model points are
    // its client pixels.
    MnChord* chordAtPoint(const GePoint2d& point, double& height) override
    {
        // Without a pointAt hook there is no chord, and height is left as the caller passed it.
        return pointAt ? pointAt(point, height) : nullptr;
    }
    GePoint2d clientToModel(int x, int y) override { return modelAt ? modelAt(x, y) : GePoint2d(x, y); }
    void screenToClient(int& x, int& y) override
    {
        // Client coordinates are screen ones less the origin: with origin (10, 5), screen (110,
        // 55) becomes (100, 50).
        x -= clientOriginX;
        y -= clientOriginY;
    }
    void setDragRectangle(const GePoint2d& from, const GePoint2d& to) override
    {
        dragFrom = from;
        dragTo = to;
    }
    void showGuideLinesOnce(const BcArray<EdGuideLine*>& lines) override
    {
        // Only the frame count and the number of lines are kept; the lines themselves are not
        // stored.
        ++guideLineFrames;
        guideLinesShown = lines.count();
    }

    QuorvaneDocument* shownDocument;
    EdSelection viewSelection;
    EdCursor viewCursor;
    // Owned; a tool is an open transaction.
    EdCommand* pendingTool = nullptr;
    // The same tool as a tool, when it came through startTool.
    EdTool* pendingInterface = nullptr;
    unsigned toolModifiers = 0;
    int toolsStarted = 0;
    int focusTaken = 0;
    // Set by a test to say which chord lies at a model point and what height to report.
    std::function<MnChord*(const GePoint2d&, double&)> pointAt;
    // Replaces the identity from client pixels to model points.
    std::function<GePoint2d(int, int)> modelAt;
    GePoint2d dragFrom;
    GePoint2d dragTo;
    int clientOriginX = 0;
    int clientOriginY = 0;
    int guideLineFrames = 0;
    int guideLinesShown = 0;
    GePoint2d scrollPosition{120.0, -20.0};
    double zoomValue = 300.0;
    int redraws = 0;
    int toolsDiscarded = 0;
    MnMeasure* lastGoTo = nullptr;
    MnElement* placedElement = nullptr;
    GeMatrix2d placedWith;
    // What marking activity records, and the tick now.
    unsigned long long activityMark = 5000;
    unsigned long long activityTick = 0;
    // Called at each redraw, to look at what the view would draw.
    std::function<void()> onRedraw;
    // The edit passed with the latest goTo.
    EdCommand* lastGoToEdit = nullptr;
    int goTos = 0;
};

// Counts how often it was told of a change.
class EdFakeObserver : public EdSelectionObserver
{
public:
    // Each change notice adds one to calls.
    void selectionChanged() override { ++calls; }
    int calls = 0;
};

// The editor context of a test: installs itself for its lifetime and records
// what editing asked of the shell and the player.
class EdFakeContext : public EdContext
{
public:
    // install returns the context it replaces, which the destructor installs again. Nested fakes
    // therefore unwind in reverse order. Copying is deleted because two copies would each restore
    // the same previous context.
    EdFakeContext() { previous = EdContext::install(this); }
    ~EdFakeContext() override { EdContext::install(previous); }
    EdFakeContext(const EdFakeContext&) = delete;
    EdFakeContext& operator=(const EdFakeContext&) = delete;

    // Shows the document in the fake view and makes both active.
    void activate(QuorvaneDocument* doc)
    {
        // Selection, cursor and counters are left as they are; only the document and the view's
        // presence change.
        document = doc;
        view.shownDocument = doc;
        activeViewPresent = true;
    }

    QuorvaneDocument* activeDocument() override { return document; }
    // Until activate runs, editing code sees no active view at all.
    EdView* activeView() override { return activeViewPresent ? &view : nullptr; }
    void updateAllViews(QuorvaneDocument*, EdView*) override { ++allViewsUpdates; }

    bool playerIsPlaying() override { return playing; }
    // This is a pointer comparison: it is true only while playing and only for the very document
    // in playedDocument.
    bool playerPlays(const QuorvaneDocument* doc) override { return playing && doc == playedDocument; }
    bool playerPosition(int lookAheadMilliseconds, EdNotePath& position) override
    {
        // The look-ahead is ignored. While playing, the position is a copy of playerReports.
        if (!playing)
            return false;
        position = playerReports;
        return true;
    }
    void playerUpdate(MnElement* position) override
    {
        ++playerUpdates;
        playerUpdatedAt = position;
    }
    void playerStop() override
    {
        playing = false;
        ++playerStops;
    }
    void setToolbarTempo(int beatsPerMinute) override { toolbarTempos.push_back(beatsPerMinute); }
    void adoptScoreTuning(MnScore* score) override { adoptedTunings.push_back(score); }

    void refreshProjectBrowser() override { ++browserRefreshes; }
    bool projectBrowserHasFocus() override { return browserFocus; }
    // The deleteVoice hook runs only when the caret is on a voice. Without the hook the answer is
    // false.
    bool deleteSelectedVoice() override { return browserCaretOnVoice && deleteVoice && deleteVoice(); }
    void showHint(unsigned int commandId) override { hints.push_back(commandId); }
    void showNotice(unsigned int stringId) override { noticeIds.push_back(stringId); }
    void showInformation(unsigned int stringId) override { messages.push_back(stringId); }
    void showInformationText(const BcString& text) override { messageTexts.push_back(text); }
    void showNotice(const BcString& text) override { notices.push_back(text); }
    bool askYesNo(unsigned int stringId) override
    {
        // Every question is recorded; the answer is always the one in answerYes.
        questions.push_back(stringId);
        return answerYes;
    }

    bool isShiftDown() override { return shift; }
    bool isCtrlDown() override { return ctrl; }
    // Keys outside 0 to heldKeyCount-1 read as not held instead of indexing past the held array.
    bool isHeld(HeldKey key) override { return key >= 0 && key < heldKeyCount && held[key]; }
    bool pointerPosition(int& x, int& y) override
    {
        // This always succeeds and reads the same array that movePointer writes.
        x = pointer[0];
        y = pointer[1];
        return true;
    }
    // Each read advances the clock by clockStep.
    unsigned long long clockMilliseconds() override
    {
        // The value before the step is returned. With clock 1000 and clockStep 10, reads give
        // 1000, 1010, 1020. With the default step of 0, time stands still.
        const unsigned long long now = clock;
        clock += clockStep;
        return now;
    }

    bool runGoToDialog(int highestMeasure, int& measureNumber) override
    {
        // The call is recorded, including the measure number passed in, before the dialog is
        // answered. If it is cancelled, measureNumber keeps its incoming value.
        ++goToDialogs;
        goToHighest = highestMeasure;
        goToInitial = measureNumber;
        if (!confirmDialogs)
            return false;
        measureNumber = goToAnswer;
        return true;
    }
    bool runTransposeDialog(TransposeChoice& choice) override
    {
        // This dialog is not counted; when cancelled, choice is left untouched.
        if (!confirmDialogs)
            return false;
        choice = transposeAnswer;
        return true;
    }
    bool chooseFile(bool save, const BcString& filter, const BcString& defaultName, BcString& path,
                    int& filterIndex) override
    {
        // The request is recorded even when cancelled; path and filterIndex are written only when
        // confirmed.
        ++fileDialogs;
        fileDialogSaves = save;
        fileFilter = filter;
        fileDefaultName = defaultName;
        if (!confirmDialogs)
            return false;
        path = fileAnswer;
        filterIndex = filterAnswer;
        return true;
    }
    void runSelectionObserver() override
    {
        ++selectionObserverRuns;
        if (onSelectionObserver)
            onSelectionObserver();
    }

    bool visibleFretboardTuning(VisibleFretboard& tuning) override
    {
        // Without a shown fretboard, tuning is left untouched.
        if (!fretboardShown)
            return false;
        tuning = fretboard;
        return true;
    }

    bool playerIsOpen() override { return playerOpen; }
    // Pausing counts only while the player is open.
    bool playerIsPaused() override { return playerOpen && paused; }
    void playerPlay(MnScore* score, int startTime, int displayFloor) override
    {
        // The arguments are stored on every call, but only an open player starts playing, and
        // starting also clears any pause.
        ++plays;
        playedScore = score;
        playedStart = startTime;
        playedFloor = displayFloor;
        if (playerOpen) {
            playing = true;
            paused = false;
        }
    }
    void playerPause() override
    {
        ++pauses;
        paused = true;
    }
    void playerResume() override
    {
        ++resumes;
        paused = false;
    }
    void playerNoteOffAll() override { ++notesOffAll; }
    unsigned playerVolume() override { return volume; }
    void setPlayerVolume(unsigned value) override
    {
        // While the player is closed the volume setters change nothing.
        if (playerOpen)
            volume = value;
    }
    unsigned playerSavedVolume() override { return savedVolume; }
    void setPlayerSavedVolume(unsigned value) override
    {
        if (playerOpen)
            savedVolume = value;
    }
    // Only the low 16 bits of volume are tested. With volume 0xFFFF0000 and the default
    // savedVolume 0xFFFFFFFF the player is muted; with both at their defaults it is not.
    bool playerIsMuted() override { return playerOpen && (volume & 0xFFFFu) == 0 && savedVolume != 0; }

    bool recorderIsRecording() override { return recording; }
    void recorderStart(unsigned long long tick) override
    {
        recording = true;
        recordStartTick = tick;
    }
    void recorderStop() override { recording = false; }
    MnScore* recorderTakeScore() override
    {
        // The recorded score is handed out once; the next call returns null.
        MnScore* score = recordedScore;
        recordedScore = nullptr;
        return score;
    }

    int midiInputState() override { return midiState; }
    bool midiInputOpen(BcString& failure) override
    {
        ++midiOpenTries;
        // failure is written only when opening fails; success sets the state to on.
        if (!midiOpens) {
            failure = midiFailure;
            return false;
        }
        midiState = midiInputOn;
        return true;
    }
    bool midiInputStart() override
    {
        // Only the off state can start, and only when midiStartWorks. From the closed state the
        // call leaves the state as it is and returns false.
        if (midiState == midiInputOff && midiStartWorks)
            midiState = midiInputOn;
        return midiState == midiInputOn;
    }
    bool midiInputReset() override
    {
        // Every reset is counted. Only the on state is turned off, and only when midiResetWorks;
        // the result says whether the input is off afterwards.
        ++midiResets;
        if (midiState == midiInputOn && midiResetWorks)
            midiState = midiInputOff;
        return midiState == midiInputOff;
    }
    void releaseMidiInputKeys() override { ++midiKeyReleases; }

    bool hasMainWindow() override { return mainWindow; }
    void refreshInstrumentPanes() override { ++paneRefreshes; }
    void redrawPianoKeyboard() override { ++pianoRedraws; }

    bool fretboardTuning(FretboardTuning& out) override
    {
        if (!mainWindow)
            return false;
        out = tuning;
        return true;
    }
    bool setFretboardTuning(const FretboardTuning& value) override
    {
        // Without a main window, or with a value equal to the current tuning, nothing changes and
        // nothing is counted.
        if (!mainWindow || value.equals(tuning))
            return false;
        tuning = value;
        ++tuningChanges;
        return true;
    }
    bool fretboardCapo(FretboardCapo& out) override
    {
        if (!mainWindow)
            return false;
        out = capo;
        return true;
    }
    void setFretboardCapo(const FretboardCapo& value) override
    {
        // Unlike the other fretboard calls, this applies even without a main window.
        capo = value;
        ++capoRepaints;
    }
    bool fretboardScreenRect(int& left, int& top, int& right, int& bottom) override
    {
        if (!mainWindow)
            return false;
        // paneRect holds left, top, right and bottom in that order: 100, 200, 600, 300 by default.
        left = paneRect[0];
        top = paneRect[1];
        right = paneRect[2];
        bottom = paneRect[3];
        return true;
    }
    void movePointer(int x, int y) override
    {
        pointer[0] = x;
        pointer[1] = y;
        ++pointerMoves;
    }
    void runFretboardTuningDialog(const FretboardTuning& start) override { tuningDialogs.push_back(start); }

    bool newDocument() override
    {
        // Every request is counted. Without a makeDocument hook the answer is false.
        ++newDocuments;
        return makeDocument && makeDocument();
    }
    void runParallaxScore(MnScore* score, int startTime, int cursorTime) override
    {
        parallaxScore = score;
        parallaxStart = startTime;
        parallaxCursor = cursorTime;
        ++parallaxRuns;
    }
    bool run3dPrinting() override
    {
        ++printingRuns;
        // Every run is counted; whether it succeeds is given by meshBuilds.
        return meshBuilds;
    }
    void runManuscriptPaper(MnScore* score) override { manuscriptScores.push_back(score); }

    EdFakeView view;
    bool activeViewPresent = false;
    QuorvaneDocument* document = nullptr;
    int allViewsUpdates = 0;

    bool playing = false;
    const QuorvaneDocument* playedDocument = nullptr;
    EdNotePath playerReports;
    int playerUpdates = 0;
    int playerStops = 0;
    MnElement* playerUpdatedAt = nullptr;
    std::vector<int> toolbarTempos;
    std::vector<MnScore*> adoptedTunings;

    int browserRefreshes = 0;
    bool browserFocus = false;
    bool browserCaretOnVoice = false;
    // What the browser does to the caret's voice.
    std::function<bool()> deleteVoice;
    std::vector<unsigned int> hints;
    std::vector<unsigned int> messages;
    std::vector<unsigned int> noticeIds;
    std::vector<BcString> messageTexts;
    std::vector<BcString> notices;
    std::vector<unsigned int> questions;
    bool answerYes = false;

    bool shift = false;
    bool ctrl = false;
    // One flag per held key, read by isHeld.
    bool held[heldKeyCount] = {};
    unsigned long long clock = 1000;

    bool confirmDialogs = false;
    int goToAnswer = 1;
    int goToDialogs = 0;
    int goToHighest = 0;
    int goToInitial = 0;
    TransposeChoice transposeAnswer;
    // What the command opened the transpose dialog with.
    BcString fileAnswer;
    int selectionObserverRuns = 0;
    // What the application's observer does when run.
    std::function<void()> onSelectionObserver;

    bool fretboardShown = false;
    VisibleFretboard fretboard;
    int filterAnswer = 0;
    int fileDialogs = 0;
    bool fileDialogSaves = false;
    BcString fileFilter;
    BcString fileDefaultName;
    unsigned long long clockStep = 0;

    bool playerOpen = false;
    bool paused = false;
    int plays = 0;
    int pauses = 0;
    int resumes = 0;
    int notesOffAll = 0;
    MnScore* playedScore = nullptr;
    int playedStart = 0;
    int playedFloor = 0;
    // All bits set, so the mute test in playerIsMuted fails until a test clears the low 16 bits.
    unsigned volume = 0xFFFFFFFFu;
    unsigned savedVolume = 0xFFFFFFFFu;

    bool recording = false;
    unsigned long long recordStartTick = 0;
    // Handed over by the next recorderTakeScore.
    MnScore* recordedScore = nullptr;

    // MIDI input starts closed, so midiInputStart cannot turn it on before midiInputOpen succeeds.
    int midiState = midiInputClosed;
    bool midiOpens = false;
    BcString midiFailure;
    bool midiStartWorks = true;
    bool midiResetWorks = true;
    int midiOpenTries = 0;
    int midiResets = 0;
    int midiKeyReleases = 0;

    bool mainWindow = true;
    int paneRefreshes = 0;
    int pianoRedraws = 0;
    // The tuning that fretboardTuning reports and that setFretboardTuning compares against.
    FretboardTuning tuning = FretboardTuning::preset(0);
    int tuningChanges = 0;
    FretboardCapo capo;
    int capoRepaints = 0;
    int paneRect[4] = {100, 200, 600, 300};
    int pointer[2] = {20, 20};
    int pointerMoves = 0;
    std::vector<FretboardTuning> tuningDialogs;

    int newDocuments = 0;
    // What File/New does; without it no document comes.
    std::function<bool()> makeDocument;
    MnScore* parallaxScore = nullptr;
    int parallaxStart = 0;
    int parallaxCursor = 0;
    int parallaxRuns = 0;
    bool meshBuilds = false;
    int printingRuns = 0;
    std::vector<MnScore*> manuscriptScores;

private:
    // The context this one replaced, installed again by the destructor.
    EdContext* previous = nullptr;
};
