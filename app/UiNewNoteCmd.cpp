/*
 * Drives the mouse tool that writes one note or rest per click. Moving the pointer hit-tests the
 * works for the chord column and staff step under it, keeps the result as noteTarget and hands it
 * to the renderer as a preview. A left click writes at that target through the measure's model
 * calls. hitTest walks the works from the end of the display order and maps the pointer into a
 * score or into each system of a sheet. computeNotePath then turns the point into staff, measure,
 * voice, chord index, step and octave. insertNote resolves the path again by counting only scores
 * and sheet musics in works order, the same count worksIndex uses, so scoreIndex means the same in
 * both.
 */
#include "app/UiNewNoteCmd.h"

#include "app/UiQuorvaneViewCore.h"
#include "commands/EdNoteInputCommands.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdPointer.h"
#include "editing/EdSyllableKeeper.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"

#include <algorithm>
#include <cmath>

namespace {

// Passed as the accidental of every note this tool writes.
constexpr int accidentalNone = 3;

bool countsAsScore(const MnElement* work)
{
    // A null work never counts.
    return work && (work->isKindOf(MnScore::staticClass()) || work->isKindOf(MnSheetMusic::staticClass()));
}

MnScore* scoreOfWork(MnElement* work)
{
    // Callers pass only works that countsAsScore accepts. A sheet's score may be null.
    if (work->isKindOf(MnSheetMusic::staticClass()))
        return static_cast<MnSheetMusic*>(work)->score();
    return static_cast<MnScore*>(work);
}

// The position of a work among the scores and sheet musics, in works order.
int worksIndex(const QuorvaneDocument* document, const MnElement* work)
{
    // Returns -1 for a work not among the document's works. Other kinds of work are skipped, so
    // with works [score, text, sheet] the sheet is at index 1.
    int counted = 0;
    const BcArray<MnElement*>& works = document->works();
    for (int i = 0; i < works.count(); ++i) {
        if (!countsAsScore(works[i]))
            continue;
        if (works[i] == work)
            return counted;
        ++counted;
    }
    return -1;
}

int floorDiv(int a, int b)
{
    // Rounds toward negative infinity for positive b: floorDiv(-1, 7) = -((1 + 6) / 7) = -1, and
    // floorDiv(-8, 7) = -2.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The cursor of the active view at a position of a staff, from the staff,
// the voice and the time alone: the insertion may have replaced the chord
// that the target named.
void placeCursor(MnStaff* staff, int voice, int time, int graceIndex)
{
    EdView* active = EdContext::current().activeView();
    if (!active || !staff)
        return;
    EdCursor& cursor = active->cursor();
    // The position is set only when the staff start could be taken.
    if (cursor.setAtStaffStart(staff, voice))
        cursor.setPosition(time, graceIndex, false);
}

// The cursor where entry goes on after what was written at the position:
// the next note, from the keys or the mouse, follows it.
void goOnAfter(MnStaff* staff, int voice, int time, int graceIndex)
{
    placeCursor(staff, voice, time, graceIndex);
    // Entry continues from the cursor just placed at the written position.
    if (EdView* active = EdContext::current().activeView())
        EdNoteInputCommands::goOnAfterEntry(active->cursor(), voice);
}

// The cursor of the active view, held over the commit of the tool's step:
// the observers that the commit tells move a cursor that no selection
// covers to its staff's end, and the mouse selects nothing.
struct HeldCursor
{
    // Snapshots staff, voice, time and grace index. restore rebuilds the cursor from these values,
    // not from a chord.
    HeldCursor()
    {
        if (EdView* active = EdContext::current().activeView()) {
            staff.set(active->cursor().staff());
            voice = active->cursor().voice();
            time = active->cursor().time();
            graceIndex = active->cursor().graceIndex();
        }
    }
    void restore() const { placeCursor(staff.element(), voice, time, graceIndex); }

    EdPointer<MnStaff> staff;
    int voice = -1;
    int time = 0;
    int graceIndex = 0;
};

}  // namespace

UiNewNoteCmd::UiNewNoteCmd(UiViewCore& view) : UiCommand(&view), core(view)
{
}

void UiNewNoteCmd::end()
{
    // Clearing both target and preview means nothing stays previewed once the tool ends.
    noteTarget = EdNotePath();
    core.renderer.previewNotePath = EdNotePath();
    UiCommand::end();
}

bool UiNewNoteCmd::onMouseMove(unsigned, Point point)
{
    EdNotePath fresh;
    hitTest(fresh, point);
    // Redraws only when the target changed, not on every move.
    if (fresh != noteTarget) {
        noteTarget = fresh;
        core.renderer.previewNotePath = fresh;
        core.redraw(true);
    }
    return true;
}

bool UiNewNoteCmd::onLButtonDown(unsigned, Point)
{
    EdContext::NoteInput& input = EdContext::current().noteInput();
    int duration = input.inputDuration;
    bool rest = input.inputRest;
    bool dotted = input.inputDotted;
    // With no target, the values restored after finish are cleared, so a click on nothing leaves
    // no value chosen.
    if (noteTarget.isUnset()) {
        duration = 0;
        rest = false;
        dotted = false;
    }
    // A note is written only with a target, a positive value and a successful insertNote.
    const bool written = !noteTarget.isUnset() && duration > 0 && insertNote();
    if (written)
        markModified();
    // Taken after insertNote has moved the cursor past the written note, and before finish, whose
    // observers move it again.
    const HeldCursor wentOn;
    UiViewCore& view = core;
    finish();
    // The commit told the observers, which end note input on an empty
    // selection: the value stays chosen for the next note, and entry goes
    // on after the note written.
    EdContext::NoteInput& after = EdContext::current().noteInput();
    after.inputDuration = duration;
    after.inputRest = rest;
    after.inputDotted = dotted;
    if (written) {
        // Without a note written, the cursor stays where the observers put it.
        wentOn.restore();
        view.redraw(false);
    }
    return true;
}

bool UiNewNoteCmd::hitTest(EdNotePath& target, Point point)
{
    MnCache cache;
    QuorvaneDocument* document = core.document();
    if (!document) {
        // No document means no target: scoreIndex -1 marks the path unset for insertNote.
        target.scoreIndex = -1;
        return false;
    }
    const GePoint2d p = core.clientToModel(point.x, point.y);
    const BcArray<MnElement*>& order = document->displayOrder();
    // Runs from the last work in the display order back to the first, and the first hit wins.
    for (int i = order.count() - 1; i >= 0; --i) {
        MnElement* work = order[i];
        if (!countsAsScore(work))
            continue;
        bool found = false;
        if (work->isKindOf(MnScore::staticClass())) {
            MnScore* score = static_cast<MnScore*>(work);
            // A plain score is one system: all measures of its first staff, at its own position,
            // with a fixed stretch of 2.0.
            const int count = score->staffCount() > 0 ? score->staff(0)->measureCount() : 0;
            found = computeNotePath(target, p, score, 0, count, score->position(), 2.0);
        } else {
            MnSheetMusic* sheet = static_cast<MnSheetMusic*>(work);
            MnScore* score = sheet->score();
            if (!score)
                continue;
            // Systems after the first are indented by the parts' left extent times the scale. The
            // first uses the page content's x.
            const double indentLater = -score->partsExtents(true).x * score->scale();
            int firstMeasure = 0;
            int system = 0;
            const int pages = sheet->pageCount();
            // firstMeasure and system advance through every page, even those not under the
            // pointer, so each system starts at its right measure.
            for (int page = 0; page < pages && !found; ++page) {
                GePoint2d origin;
                const bool placed = sheet->pageOrigin(page, origin, false);
                const bool under = placed && p.isInRect(origin, sheet->pageWidth(), -sheet->pageHeight());
                const int systems = sheet->systemsOnPage(page);
                const GePoint2d content = under ? sheet->pageContentOrigin(page) : GePoint2d();
                for (int k = 0; k < systems; ++k) {
                    double stretch = 1.0;
                    // fitSystem gives the system's measure count and its stretch, and is called
                    // for each system to keep firstMeasure in step.
                    const int count = sheet->fitSystem(firstMeasure, stretch);
                    if (under) {
                        const double indent = system == 0 ? content.x : indentLater;
                        const GePoint2d o(origin.x + sheet->leftMargin(page) + indent,
                                          origin.y + content.y - sheet->topMargin() - sheet->systemTop(page, k));
                        if (computeNotePath(target, p, score, firstMeasure, count, o, stretch)) {
                            found = true;
                            break;
                        }
                    }
                    firstMeasure += count;
                    ++system;
                }
                // A page under the pointer with no hit ends the whole search, so works lower in
                // the order are not tried.
                if (under && !found) {
                    // A page hides what lies below it.
                    target.scoreIndex = -1;
                    return false;
                }
            }
        }
        if (found) {
            // computeNotePath set scoreIndex to 0; it is replaced by the work's index among scores
            // and sheets.
            target.scoreIndex = worksIndex(document, work);
            return target.scoreIndex >= 0;
        }
    }
    target.scoreIndex = -1;
    return false;
}

bool UiNewNoteCmd::computeNotePath(EdNotePath& target, const GePoint2d& pointer, MnScore* score, int firstMeasure,
                                   int measureCount, const GePoint2d& o, double stretch)
{
    const int staves = score->staffCount();
    if (staves <= 0 || measureCount <= 0)
        return false;
    MnStaff* first = score->staff(0);
    if (firstMeasure < 0 || firstMeasure + measureCount > first->measureCount())
        return false;
    // A non-positive scale is read as 1.
    const double scale = score->scale() > 0 ? score->scale() : 1.0;
    // Undoes the score's scale about the system origin: o.x = 100, pointer.x = 160 and scale 1.5
    // give 100 + 60 / 1.5 = 140.
    const GePoint2d p(o.x + (pointer.x - o.x) / scale, o.y + (pointer.y - o.y) / scale);

    const int t0 = first->measure(firstMeasure)->startTime();
    const double timeWidth = score->timeSignatureWidth(t0, 0.0);
    double keyColumn = 0.0;
    double gap = 0.0;
    for (int i = 0; i < staves; ++i) {
        MnStaff* staff = score->staff(i);
        // The key column fits the widest key signature over all staves, |key| · 2 · partScale: key
        // -3 at part scale 1 takes 6.
        const double term = std::abs(staff->definitionAt(t0, false)->key()) * 2 * staff->partScale();
        keyColumn = std::max(keyColumn, term);
        if (term > 0)
            gap = std::max(gap, staff->partScale() * (timeWidth > 0 ? 2.0 : 0.0));
    }
    // The header is where the first measure's columns begin: clef, time signature, key column, gap
    // and leading barline space.
    const double header = score->clefWidth() + timeWidth + keyColumn + gap +
                          score->scaledByLargestPart(first->measure(firstMeasure)->leadingBarlineSpace(true));
    const double room =
        firstMeasure == 0 ? 0.0 : score->keySignatureWidth(t0, true, 2.0) + score->timeSignatureWidth(t0, 2.0);

    double systemWidth = 0.0;
    for (int j = firstMeasure; j < firstMeasure + measureCount; ++j)
        systemWidth += first->measure(j)->headerWidth() + score->measureNaturalWidth(j) * stretch;
    systemWidth += score->scaledByLargestPart(first->measure(firstMeasure + measureCount - 1)->barlineSpace(true));
    systemWidth -= room;
    const double topScale = first->partScale();
    const double bottomScale = score->staff(staves - 1)->partScale();
    // A quick rejection: the pointer must lie within the system's width and its height plus 6
    // staff units per outer part scale.
    if (!p.isInRect(GePoint2d(o.x + header, o.y + 6 * topScale), systemWidth,
                    -(score->height() + 6 * topScale + 6 * bottomScale)))
        return false;

    // Read here for the grace-chord test at the end.
    const bool rest = EdContext::current().noteInput().inputRest;
    double x = o.x + header;
    BcArray<int> onsets;
    BcArray<double> positions;
    for (int j = firstMeasure; j < firstMeasure + measureCount; ++j) {
        onsets.removeAll();
        positions.removeAll();
        score->layoutMeasureColumn(j, onsets, positions, stretch);
        // A measure with no columns is skipped without advancing x.
        if (positions.isEmpty())
            continue;
        const double shift = j == firstMeasure ? room : 0.0;
        const double end = positions[positions.count() - 1];
        const double E = end - shift;
        // D tracks each staff's origin, stepped by the difference between consecutive staff
        // positions.
        double D = o.y;
        for (int i = 0; i < staves; ++i) {
            MnStaff* staff = score->staff(i);
            if (i > 0)
                D += staff->position().y - score->staff(i - 1)->position().y;
            // D has already advanced, so a staff shorter than the first still leaves the following
            // staves in their places.
            if (j >= staff->measureCount())
                continue;
            MnMeasure* measure = staff->measure(j);
            const double partScale = staff->partScale() > 0 ? staff->partScale() : 1.0;
            // The pointer's y is unscaled by the part scale about the staff origin, like x about
            // the system origin.
            const GePoint2d q(p.x, D + (p.y - D) / partScale);
            // The measure's box is offset 6 from D and made 12 taller than the measure.
            const double boxHeight = -(measure->height() + 12);
            if (!q.isInRect(GePoint2d(x, D + 6), E, boxHeight))
                continue;
            // A chord's x comes from the column with its onset, or from the measure end when none
            // matches, moved by its grace offset at part scale.
            auto chordX = [&](const MnChord* chord) {
                double at = end;
                for (int k = 0; k < onsets.count() && k < positions.count(); ++k) {
                    if (onsets[k] == chord->time()) {
                        at = positions[k];
                        break;
                    }
                }
                return at + chord->graceOffset() * partScale - shift;
            };
            int bestVoice = -1;
            int bestIndex = -1;
            double bestDistance = 0.0;
            for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                const BcArray<MnChord*>& chords = measure->voiceChords(v);
                const int n = chords.count();
                for (int c = 0; c < n; ++c) {
                    const double cx = chordX(chords[c]);
                    // Each chord owns the span between the midpoints to its neighbours; the first
                    // starts at 0 and the last ends at E.
                    const double left = c == 0 ? 0.0 : (chordX(chords[c - 1]) + cx) / 2;
                    const double right = c + 1 == n ? E : (cx + chordX(chords[c + 1])) / 2;
                    if (!q.isInRect(GePoint2d(x + left, D + 6), right - left, boxHeight))
                        continue;
                    const double distance = std::abs(p.x - (x + cx));
                    // Within one voice, only the first chord whose span holds the pointer is
                    // weighed. Across voices, the nearest wins, and the earlier voice wins a tie.
                    if (bestVoice < 0 || distance < bestDistance) {
                        bestVoice = v;
                        bestIndex = c;
                        bestDistance = distance;
                        break;
                    }
                }
            }
            if (bestVoice < 0)
                continue;
            MnChord* chord = measure->voiceChords(bestVoice)[bestIndex];
            const int time = measure->startTime() + chord->time();
            const int offset = middleCPosition(staff->definitionAt(time, false)->clef());
            // The pointer's height is taken from the clef's middleCPosition offset and rounded
            // half away from zero: 2.5 gives 3, -2.5 gives -3.
            const double height = q.y - D - offset;
            const int n = int(height > 0 ? height + 0.5 : height - 0.5);
            target.scoreIndex = 0;
            target.staffIndex = i;
            target.measureIndex = j;
            target.voice = bestVoice;
            target.chordIndex = bestIndex;
            // Splits n into a step 0..6 and an octave from 4: n = -1 gives step 6, octave 3; n = 9
            // gives step 2, octave 5.
            target.noteStep = n - 7 * floorDiv(n, 7);
            target.noteOctave = 4 + floorDiv(n, 7);
            // A rest cannot be written on a grace chord.
            return !(rest && chord->isGrace());
        }
        // The next measure starts after this one's column width E.
        x += E;
    }
    return false;
}

bool UiNewNoteCmd::insertNote()
{
    QuorvaneDocument* document = core.document();
    if (!document || noteTarget.scoreIndex < 0)
        return false;
    MnScore* score = nullptr;
    int counted = 0;
    const BcArray<MnElement*>& works = document->works();
    // Counts as worksIndex does, so the scoreIndex from hitTest finds the same work.
    for (int i = 0; i < works.count() && !score; ++i) {
        if (!countsAsScore(works[i]))
            continue;
        if (counted++ == noteTarget.scoreIndex)
            score = scoreOfWork(works[i]);
    }
    if (!score || noteTarget.staffIndex < 0 || noteTarget.staffIndex >= score->staffCount())
        return false;
    MnStaff* staff = score->staff(noteTarget.staffIndex);
    if (noteTarget.measureIndex < 0 || noteTarget.measureIndex >= staff->measureCount())
        return false;
    MnMeasure* measure = staff->measure(noteTarget.measureIndex);
    if (noteTarget.voice < 0 || noteTarget.voice >= MnMeasure::voiceCount)
        return false;
    const BcArray<MnChord*>& chords = measure->voiceChords(noteTarget.voice);
    if (noteTarget.chordIndex < 0 || noteTarget.chordIndex >= chords.count())
        return false;
    MnChord* chord = chords[noteTarget.chordIndex];
    EdContext& context = EdContext::current();
    const EdContext::NoteInput& input = context.noteInput();
    // A dot adds half the value: 3780 dotted becomes 3780 + 1890 = 5670.
    const int duration = input.inputDuration + (input.inputDotted ? input.inputDuration / 2 : 0);
    const int start = measure->startTime();
    const int time = chord->time();
    if (chord->isGrace()) {
        // Taken before the note is added, so the cursor goes on at this grace chord's place in the
        // run.
        const int graceIndex = EdCursor::graceRun(chord);
        MnNote* note =
            measure->addNoteToGraceChord(chord, noteTarget.noteStep, noteTarget.noteOctave, accidentalNone, duration);
        if (!note)
            return false;
        goOnAfter(staff, noteTarget.voice, start + time, graceIndex);
        core.previewKey(note->keyNumber());
        return true;
    }
    // The note goes into the input voice at the target chord's time, not into the voice whose
    // chord was hit.
    const int voice = input.inputVoice;
    bool cut = false;
    // A rest, or a value longer than the chords it lands on, silences them.
    EdSyllableKeeper words;
    // The keeper looks at the span before the change. keepWordsOnTheirNotes runs after it, even
    // when the change failed, and gives the count of words taken out.
    words.watchValue(staff, start + time, duration);
    int wordsOut = 0;
    if (!input.inputRest) {
        MnNote* note = measure->addNote(voice, time, noteTarget.noteStep, noteTarget.noteOctave, accidentalNone,
                                        duration, false, &cut);
        wordsOut = words.keepWordsOnTheirNotes();
        if (!note)
            return false;
        goOnAfter(staff, voice, start + time, 0);
        core.previewKey(note->keyNumber());
    } else {
        const bool made = measure->setRest(voice, time, duration, &cut);
        wordsOut = words.keepWordsOnTheirNotes();
        if (!made)
            return false;
        goOnAfter(staff, voice, start + time, 0);
    }
    // Reports the words taken out together with whether the write cut a value short.
    EdSyllableKeeper::tellTakenOut(wordsOut, cut, BcStringResources::valueCutShort);
    return true;
}
