/*
 * Keeps the note-input values and the toolbar tempo in step with the selection of the active view.
 * In selectionChanged, an empty selection clears the chosen value unless a tool is pending;
 * otherwise followChords takes value, dot and rest from the selected chords. keepCursor then moves
 * a cursor the selection no longer covers to its staff's end, and followScoreTempo shows a score's
 * starting tempo. The file-level shown record holds the tempo last taken from a score, so the box
 * changes only when the document, the score or that tempo differs. The static helpers convert
 * dotted durations and parse and clamp typed tempos.
 */
#include "app/UiNoteInput.h"

#include "commands/EdPlaybackCommands.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <cstdlib>

UiTempoBox::~UiTempoBox() = default;

namespace {

// Exact dotted durations. undotted takes two thirds of one: 5670 becomes 3780.
const int dottedValues[] = {5670, 11340, 22680, 45360, 90720, 181440};

// The starting tempo the box last took from a score, and whose it was: the
// box follows a score only when that changes, so a tempo the user typed
// stays until another score or another starting tempo comes up. The
// pointers are compared, never followed.
struct ShownTempo
{
    const QuorvaneDocument* document = nullptr;
    const MnScore* score = nullptr;
    int beatsPerMinute = 0;
};
// One record for the whole program: whichever document shows a tempo replaces it.
ShownTempo shown;

int startingTempo(const MnScore* score)
{
    // Callers check hasStartingTempo first, since the first tempo is dereferenced.
    return UiNoteInput::clampTempo(score->tempo(0)->beatsPerMinute());
}

bool hasStartingTempo(const MnScore* score)
{
    return score && score->tempoCount() > 0 && score->tempo(0);
}

void showStartingTempo(EdContext& context, const MnScore* score)
{
    // Recorded before the toolbar is set, so followScoreTempo sees this tempo as already shown.
    shown = {context.activeDocument(), score, startingTempo(score)};
    context.setToolbarTempo(shown.beatsPerMinute);
}

// The chord an element stands for: itself, or a note's chord.
MnChord* inputChordOf(MnElement* element)
{
    if (element->isKindOf(MnChord::staticClass()))
        return static_cast<MnChord*>(element);
    if (element->isKindOf(MnNote::staticClass()))
        return static_cast<MnNote*>(element)->chord();
    return nullptr;
}

MnScore* inputScoreOf(MnElement* element)
{
    if (element->isKindOf(MnScore::staticClass()))
        return static_cast<MnScore*>(element);
    if (element->isKindOf(MnSheetMusic::staticClass()))
        return static_cast<MnSheetMusic*>(element)->score();
    return nullptr;
}

void followChords(EdContext& context, EdSelection& selection)
{
    EdContext::NoteInput& input = context.noteInput();
    const int n = selection.count();
    int chordsSeen = 0;
    bool playing = context.playerIsPlaying();
    for (int i = 0; i < n; ++i) {
        MnElement* element = selection.element(i);
        if (!element)
            continue;
        if (MnChord* chord = inputChordOf(element)) {
            int value = UiNoteInput::undotted(chord->duration());
            bool dotted = UiNoteInput::isDotted(chord->duration());
            bool rest = chord->noteCount() == 0;
            // The first chord sets the values. A later chord that disagrees drops them to 0 or
            // false: chords with two different values leave no value chosen.
            if (chordsSeen == 0) {
                input.inputDuration = value;
                input.inputDotted = dotted;
                input.inputRest = rest;
                // The voice follows only a selection of exactly one element.
                if (n == 1)
                    input.inputVoice = chord->voice();
            } else {
                if (input.inputDuration != value)
                    input.inputDuration = 0;
                if (input.inputDotted != dotted)
                    input.inputDotted = false;
                if (input.inputRest != rest)
                    input.inputRest = false;
            }
            ++chordsSeen;
        } else if (element->isKindOf(MnTuplet::staticClass()) && n == 1) {
            MnTuplet* tuplet = static_cast<MnTuplet*>(element);
            input.inputDuration = UiNoteInput::undotted(tuplet->span());
            input.inputDotted = UiNoteInput::isDotted(tuplet->span());
            input.inputRest = false;
            if (tuplet->chord())
                input.inputVoice = tuplet->chord()->voice();
        } else if (element->isKindOf(MnLyric::staticClass()) && n == 1) {
            input.inputVoice = static_cast<MnLyric*>(element)->voice();
        }
        // A selected score shows its starting tempo, unless it plays:
        // playback runs at the box's tempo.
        if (!playing) {
            MnScore* score = inputScoreOf(element);
            if (hasStartingTempo(score))
                showStartingTempo(context, score);
        }
    }
}

// Whether the selection holds the score of the staff or the sheet that
// shows it: both cover every staff of the score. A new sheet is placed
// selected with the cursor at its first staff's start, ready for the keys.
bool selectsScoreOf(const EdSelection& selection, const MnStaff* staff)
{
    const MnScore* score = staff->score();
    if (!score)
        return false;
    return selection.contains(score) || (score->sheetMusic() && selection.contains(score->sheetMusic()));
}

// The cursor stays while the selection covers it; else it goes to the end
// of its staff, from where note entry appends.
void keepCursor(EdView& view)
{
    EdCursor& cursor = view.cursor();
    MnStaff* staff = cursor.staff();
    if (!staff)
        return;
    const int total = staff->totalTicks();
    // A cursor at or past the staff's end is already where entry appends.
    if (cursor.time() >= total)
        return;
    EdSelection& selection = view.selection();
    MnMeasure* measure = nullptr;
    int measureStart = 0;
    // A negative time falls in the first measure.
    for (int i = 0, start = 0; i < staff->measureCount(); ++i) {
        MnMeasure* m = staff->measure(i);
        int length = m->beats() * m->beatTicks();
        if (cursor.time() < start + length) {
            measure = m;
            measureStart = start;
            break;
        }
        start += length;
    }
    // The cursor stays when the selection holds its measure, its staff or its score, or when it
    // has no voice.
    if (!measure || selection.contains(measure) || selection.contains(staff) || selectsScoreOf(selection, staff) ||
        cursor.voice() < 0)
        return;
    MnChord* chord = nullptr;
    if (cursor.voice() < MnMeasure::voiceCount) {
        const BcArray<MnChord*>& chords = measure->voiceChords(cursor.voice());
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* c = chords[i];
            if (c && !c->isGrace() && c->time() == cursor.time() - measureStart) {
                chord = c;
                break;
            }
        }
    }
    if (chord) {
        // Steps back through the grace chords before the main chord. With fewer grace chords than
        // the grace index, the cursor goes onto the main chord.
        for (int step = 0; step < cursor.graceIndex(); ++step) {
            MnChord* previous = chord->previousChord();
            if (!previous || !previous->isGrace()) {
                cursor.setAtChord(chord, cursor.voice(), false);
                break;
            }
            chord = previous;
        }
        // The cursor stays when the selection holds the chord or any of its notes.
        if (selection.contains(chord))
            return;
        for (int i = 0; i < chord->noteCount(); ++i)
            if (selection.contains(chord->note(i)))
                return;
    }
    // Otherwise it moves to the staff's end, with its anchor there too, so no range is left.
    cursor.setPosition(total, 0, false);
    cursor.setAnchor(total, 0);
}

}

bool UiNoteInput::isDotted(int duration)
{
    // Only an exact entry of the table counts as dotted.
    return std::find(std::begin(dottedValues), std::end(dottedValues), duration) != std::end(dottedValues);
}

int UiNoteInput::undotted(int duration)
{
    // For example 11340 * 2 / 3 = 7560; undotted durations pass through unchanged.
    return isDotted(duration) ? duration * 2 / 3 : duration;
}

int UiNoteInput::clampTempo(int beatsPerMinute)
{
    return std::clamp(beatsPerMinute, slowestTempo, fastestTempo);
}

int UiNoteInput::tempoOfText(const char* text)
{
    // Null text gives the slowest tempo.
    if (!text)
        return slowestTempo;
    const char* c = text;
    while (*c == ' ' || *c == '\t')
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';
    long long value = 0;
    // The cap on each digit keeps a long run of digits from overflowing. Reading stops at the
    // first non-digit, so "120bpm" reads 120, and text with no digits reads 0 and clamps to the
    // slowest tempo.
    for (; *c >= '0' && *c <= '9'; ++c)
        value = std::min(value * 10 + (*c - '0'), 1000000LL);
    // A negative number clamps to the slowest tempo.
    return clampTempo(int(negative ? -value : value));
}

void UiNoteInput::selectionChanged(EdContext& context)
{
    EdView* view = context.activeView();
    if (!view)
        return;
    EdSelection& selection = view->selection();
    if (selection.count() == 0) {
        // A running tool keeps its input; the voice always stays.
        if (!view->hasPendingTool()) {
            context.noteInput().inputDuration = 0;
            context.noteInput().inputRest = false;
            context.noteInput().inputDotted = false;
        }
    } else {
        followChords(context, selection);
    }
    // The active view is read again before the cursor is checked.
    if (EdView* active = context.activeView())
        keepCursor(*active);
    followScoreTempo(context);
}

void UiNoteInput::followScoreTempo(EdContext& context)
{
    if (context.playerIsPlaying())
        return;
    MnScore* score = nullptr;
    int startTime = 0;
    int cursorTime = 0;
    if (!EdPlaybackCommands::startPosition(score, startTime, cursorTime) || !hasStartingTempo(score))
        return;
    // The same document, score and starting tempo as last shown leave the box alone, so a tempo
    // the user typed stays.
    if (shown.document == context.activeDocument() && shown.score == score &&
        shown.beatsPerMinute == startingTempo(score))
        return;
    showStartingTempo(context, score);
}

void UiNoteInput::forgetShownTempo()
{
    // After the reset, the next followScoreTempo shows the score's tempo again.
    shown = ShownTempo();
}
