/*
 * Carries out the playback, tracking, recording and MIDI input commands and registers them with
 * their enabled and checked states. startPosition picks the score and two times for playback: the
 * cursor's time when it lies inside its staff, otherwise the one score of the selection, otherwise
 * the document's main score. A grace-chord cursor is moved to its main chord while sound starts at
 * the grace chord, and a start at zero is pulled back to any grace chords that open the score.
 * cmdPlayScore and cmdPlaybackTracking may move the view inside their transaction and then restart
 * tracking at once.
 */
#include "commands/EdPlaybackCommands.h"

#include "commands/EdCommandTable.h"
#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdNotePath.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "foundation/GeMatrix2d.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

namespace {

// The score an element belongs to: its own score, else the score of its
// sheet music; null for neither.
MnScore* scoreAbove(MnElement* element)
{
    // A score ancestor wins outright; only when none exists does the second walk look for sheet
    // music and ask it for its score.
    for (MnElement* walk = element; walk; walk = walk->parent()) {
        if (walk->isKindOf(MnScore::staticClass()))
            return static_cast<MnScore*>(walk);
    }
    for (MnElement* walk = element; walk; walk = walk->parent()) {
        if (walk->isKindOf(MnSheetMusic::staticClass()))
            return static_cast<MnSheetMusic*>(walk)->score();
    }
    return nullptr;
}

// The measure of the staff that holds the time (the first for a negative
// time); null past the end.
MnMeasure* measureHolding(const MnStaff* staff, int time)
{
    // An empty staff answers null before measure(0) could be reached.
    if (staff->measureCount() == 0)
        return nullptr;
    // A negative time belongs to grace chords sounding before the first bar line, so it maps to
    // the first measure.
    if (time < 0)
        return staff->measure(0);
    return staff->measureAtTime(time);
}

// On a grace chord the user's place is the chord it leads to, while sound
// begins at the grace chord itself.
void placeGraceCursor(const EdCursor& cursor, int& startTime, int& cursorTime)
{
    const int voice = cursor.voice();
    // A graceIndex of 0 or less means the cursor is on the main chord itself; the voice range is
    // checked before voiceChords is indexed.
    if (cursor.graceIndex() <= 0 || voice < 0 || voice >= MnMeasure::voiceCount)
        return;
    MnMeasure* measure = measureHolding(cursor.staff(), cursor.time());
    if (!measure)
        return;
    // Chord times are relative to their measure, so a measure starting at 1920 with the cursor at
    // 2400 gives an offset of 480.
    const int offset = cursor.time() - measure->startTime();
    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
    MnChord* main = nullptr;
    for (int i = 0; i < chords.count() && !main; ++i) {
        if (!chords[i]->isGrace() && chords[i]->time() == offset)
            main = chords[i];
    }
    if (!main)
        return;
    cursorTime = measure->startTime() + main->time();
    int count = 0;
    // Counting runs backwards from the main chord, so graceIndex 1 is the grace chord directly
    // before it; with fewer grace chords than that, startTime keeps the cursor time.
    for (MnChord* walk = main->previousChord(); walk && walk->isGrace(); walk = walk->previousChord()) {
        if (++count == cursor.graceIndex()) {
            int length = 0;
            // Only the start is wanted; the length that playbackTime writes is ignored.
            startTime = walk->measure()->startTime() + walk->playbackTime(nullptr, length);
            return;
        }
    }
}

// The one score the selection's elements belong to, or null.
MnScore* scoreOfSelection(const EdSelection& selection)
{
    MnScore* found = nullptr;
    for (int i = 0; i < selection.count(); ++i) {
        MnScore* score = scoreAbove(selection.element(i));
        // Elements outside any score are skipped; two different scores make the answer null.
        if (!score)
            continue;
        if (found && score != found)
            return nullptr;
        found = score;
    }
    return found;
}

MnScore* mainScore(EdContext& context)
{
    QuorvaneDocument* document = context.activeDocument();
    const int main = document ? document->mainScoreIndex() : -1;
    // With no document main is -1, so the test returns before document is dereferenced; an index
    // below 1 counts as no main score.
    if (main < 1 || main >= document->works().count())
        return nullptr;
    return MnSheetMusic::scoreOfWork(document->works()[main]);
}

// Grace chords that open a voice sound before the bar line.
int earliestStart(MnScore* score)
{
    // Starting from 0 means only a negative start, from grace chords leading the first chord of a
    // voice, can change the answer.
    int earliest = 0;
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        if (staff->measureCount() == 0)
            continue;
        MnMeasure* first = staff->measure(0);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = first->voiceChords(voice);
            if (chords.isEmpty())
                continue;
            int length = 0;
            const int time = chords[0]->playbackTime(nullptr, length);
            if (time < earliest)
                earliest = time;
        }
    }
    return earliest;
}

}

bool EdPlaybackCommands::startPosition(MnScore*& score, int& startTime, int& cursorTime)
{
    score = nullptr;
    startTime = 0;
    cursorTime = 0;
    EdContext& context = EdContext::current();
    EdView* view = context.activeView();
    MnStaff* staff = view ? view->cursor().staff() : nullptr;
    // A cursor at or past the staff's total ticks is treated as having no place, and the selection
    // decides instead.
    if (staff && view->cursor().time() < staff->totalTicks()) {
        score = staff->score();
        startTime = cursorTime = view->cursor().time();
        placeGraceCursor(view->cursor(), startTime, cursorTime);
    } else {
        if (view)
            score = scoreOfSelection(view->selection());
        if (!score)
            score = mainScore(context);
    }
    if (!score)
        return false;
    // Only a start at zero takes in lead-in grace chords: if a voice opens with one sounding at
    // -120, playback starts at -120.
    if (startTime == 0) {
        const int earliest = earliestStart(score);
        if (earliest < 0)
            startTime = earliest;
    }
    return true;
}

void EdPlaybackCommands::cmdPlayScore()
{
    EdContext& context = EdContext::current();
    // The pause request is cleared on every call, so it affects this press only.
    const bool request = context.pauseToggleRequest();
    context.pauseToggleRequest() = false;
    EdCommand edit;
    const bool playing = context.playerIsOpen() && context.playerIsPlaying();
    const bool paused = playing && context.playerIsPaused();
    // While sound is running, the command pauses on a request and stops otherwise.
    if (playing && !paused) {
        if (request)
            context.playerPause();
        else
            context.playerStop();
        return;
    }
    // A paused player with no pending request falls through and starts afresh from the current
    // position.
    if (paused && request) {
        context.playerResume();
        return;
    }
    MnScore* score = nullptr;
    int startTime = 0;
    int cursorTime = 0;
    if (!startPosition(score, startTime, cursorTime))
        return;
    EdView* view = context.activeView();
    bool moved = false;
    // Tracking shows the measure of the first staff that holds the cursor time, before playback
    // begins.
    if (context.toggles().playbackTracking && view && score->staffCount() > 0) {
        if (MnMeasure* measure = measureHolding(score->staff(0), cursorTime)) {
            view->goTo(measure, &edit, true);
            moved = true;
        }
    }
    context.playerPlay(score, startTime, cursorTime);
    // The transaction closes after play starts, so the view move and playback come from one
    // command.
    edit.close();
    // Tracking starts at once rather than after the user's quiet spell.
    if (moved)
        view->setLastActivityTick(0);
}

void EdPlaybackCommands::cmdPlaybackTracking()
{
    EdContext& context = EdContext::current();
    EdCommand edit;
    bool& tracking = context.toggles().playbackTracking;
    tracking = !tracking;
    EdView* view = context.activeView();
    bool moved = false;
    // The view only jumps when tracking was just switched on and the player is actually sounding.
    if (tracking && view && view->document() && context.playerIsOpen() && context.playerIsPlaying()) {
        EdNotePath position;
        if (context.playerPosition(0, position)) {
            // The player's position is resolved against the view's document, and the view moves
            // only if it names a measure.
            MnElement* element = position.resolve(view->document()->works());
            if (element && element->isKindOf(MnMeasure::staticClass())) {
                view->goTo(static_cast<MnMeasure*>(element), &edit, true);
                moved = true;
            }
        }
    }
    edit.close();
    if (moved)
        view->setLastActivityTick(0);
}

void EdPlaybackCommands::cmdRecord()
{
    EdContext& context = EdContext::current();
    if (!context.recorderIsRecording()) {
        // The first press starts recording at the current tick count; the next press stops it and
        // places the result.
        context.recorderStart(context.tickCount());
        return;
    }
    context.recorderStop();
    QuorvaneDocument* document = context.activeDocument();
    EdView* view = context.activeView();
    if (!document || !view)
        return;
    // Any pending tool is dropped so the placing tool can take over the view.
    view->discardPendingTool();
    MnScore* score = context.recorderTakeScore();
    if (!score)
        return;
    // When the document refuses the work it does not keep the score, so it is deleted here.
    if (!document->addWork(score)) {
        delete score;
        return;
    }
    // The placing tool's own transaction commits the new work; cancelling it
    // reloads the document as it was.
    MnElement* placed = score->staffCount() > 0 ? static_cast<MnElement*>(score->staff(0)) : score;
    view->placeElement(placed, GeMatrix2d());
}

void EdPlaybackCommands::cmdMidiInput()
{
    EdContext& context = EdContext::current();
    EdCommand edit;
    // Closed input is opened, showing the failure text if there is any; input that is on is
    // silenced and reset; input that is off is started.
    switch (context.midiInputState()) {
    case EdContext::midiInputClosed: {
        BcString failure;
        if (!context.midiInputOpen(failure) && !failure.isEmpty())
            context.showInformationText(failure);
        break;
    }
    case EdContext::midiInputOn:
        if (context.playerIsOpen())
            context.playerNoteOffAll();
        context.releaseMidiInputKeys();
        context.midiInputReset();
        break;
    case EdContext::midiInputOff:
        context.midiInputStart();
        break;
    default:
        break;
    }
}

static EdCommandState playScoreState(unsigned, const EdCommandInputs& inputs)
{
    // The command stays enabled while sound runs so it can stop or pause, and shows checked only
    // then.
    const bool sounding = inputs.playing && !inputs.paused;
    return EdCommandState{sounding || inputs.score, sounding};
}

static EdCommandState trackingState(unsigned, const EdCommandInputs& inputs)
{
    return EdCommandState{inputs.score, inputs.toggles.playbackTracking};
}

static EdCommandState neverState(unsigned, const EdCommandInputs&)
{
    return EdCommandState{false, false};
}

static EdCommandState midiInputState(unsigned, const EdCommandInputs& inputs)
{
    // MIDI input can be toggled once it is open, and shows checked only while it is on.
    return EdCommandState{inputs.midiInput != EdContext::midiInputClosed, inputs.midiInput == EdContext::midiInputOn};
}

void EdPlaybackCommands::addRows()
{
    EdCommandTable::add({playScoreId, [](unsigned) { cmdPlayScore(); }, &playScoreState});
    EdCommandTable::add({playbackTrackingId, [](unsigned) { cmdPlaybackTracking(); }, &trackingState});
    // Recording has no way in yet: the command is built but stays greyed.
    EdCommandTable::add({recordId, [](unsigned) { cmdRecord(); }, &neverState});
    EdCommandTable::add({midiInputId, [](unsigned) { cmdMidiInput(); }, &midiInputState});
}
