/*
 * A mouse tool that places a new line element of type T on the score. The line is made first in a
 * private parking score. As the pointer hovers over chords, it is moved into the hovered chord's
 * staff at that chord's time. A first click anchors it, and later moves stretch its length to the
 * end of the chord under the pointer. The next click ends the tool. The members placed, hovered,
 * anchored, path and guideLines carry this state between events, and begin() must run before any
 * pointer event.
 */
#include "commands/UiNewLineCmd.h"

#include "editing/EdContext.h"
#include "editing/EdNotePath.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/EdGuideLine.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnDynamic.h"
#include "model/MnMeasure.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <cmath>

template <class T>
UiNewLineCmd<T>::UiNewLineCmd(EdView* view) : UiCommand(view), parking(std::make_unique<MnScore>())
{
}

template <class T>
UiNewLineCmd<T>::~UiNewLineCmd()
{
    parking.reset();
}

template <class T>
bool UiNewLineCmd<T>::isInScore() const
{
    // True only when the line sits in a staff whose score is not the parking one, that is, once it
    // has been placed in the document.
    MnLine* held = placed.element();
    return held && held->staff() && held->staff()->score() != parking.get();
}

template <class T>
void UiNewLineCmd<T>::begin()
{
    UiCommand::begin();
    // The line starts on the parking score's first staff at time 0, so it exists and can be
    // selected before the pointer meets any chord.
    placed.set(parking->staff(0)->addLine<T>(0));
    // From here on the tool commits when it finishes; one that leaves the
    // document as it was records no step.
    markModified();
    // Selecting the waiting line tells the pages about it while it is still off the score;
    // onLButtonDown undoes this when nothing is placed.
    if (view) {
        EdSelection& selection = view->selection();
        selection.clear();
        if (MnLine* held = placed.element())
            selection.add(held);
        selection.notifyObservers();
    }
    // An empty path, so no address from an earlier placement is used for snapping.
    path = EdPath();
}

template <class T>
void UiNewLineCmd<T>::setSystemPath(MnLine* held, int measureIndex)
{
    MnStaff* staff = held->staff();
    MnScore* score = staff->score();
    // Builds an address for the line: level 0 is the kind, 1 the score's index in the document's
    // works (-1 without a document), 2 the staff, 3 the line's place in the staff's line array,
    // and 4 and 5 the first measure and measure count of the span it lies in.
    path = EdPath();
    path.setLevel(0, EdPath::KindLine);
    QuorvaneDocument* document = view ? view->document() : nullptr;
    const int scoreIndex = document ? EdNotePath(staff, document->works()).scoreIndex : -1;
    path.setLevel(1, scoreIndex);
    path.setLevel(2, staff->index());
    path.setLevel(3, staff->lineArray().indexOf(held));
    // By default the span is the whole staff, from measure 0 through measureCount.
    path.setLevel(4, 0);
    path.setLevel(5, staff->measureCount());
    if (MnSheetMusic* sheet = score->sheetMusic()) {
        int first = 0;
        int count = 0;
        // A page index at or past pageCount means no page holds the measure, and the whole-staff
        // span stays.
        if (sheet->locateMeasure(measureIndex, nullptr, &first, &count) < sheet->pageCount()) {
            path.setLevel(4, first);
            path.setLevel(5, count);
        }
    }
    path.setLevel(7, 0);
}

template <class T>
void UiNewLineCmd<T>::snapTarget(GePoint2d& target, MnLine* held)
{
    // Without guide lines the target stays exactly where the pointer put it.
    if (guideLines.isEmpty())
        return;
    BcArray<GePoint2d> points;
    // The snap points are offsets from the line's position, so each one is added to the target
    // before conversion to page coordinates.
    held->addSnapPoints(points);
    GePoint2d scroll;
    double zoom = 1.0;
    view->camera(scroll, zoom);
    // The snapped flags are cleared before each pass.
    for (int g = 0; g < guideLines.count(); ++g)
        guideLines[g]->snapped = false;
    for (int g = 0; g < guideLines.count(); ++g) {
        for (int p = 0; p < points.count(); ++p) {
            // The target is re-read for every point, so a shift made by one guide or point is
            // already applied when the next one is tested.
            const GePoint2d page = held->toPageCoordinates(
                GePoint2d(points[p].x + target.x, points[p].y + target.y), &path);
            bool snappedX = false;
            bool snappedY = false;
            const GePoint2d moved = guideLines[g]->snap(page, &snappedX, &snappedY, zoom, 0);
            const double dx = moved.x - page.x;
            const double dy = moved.y - page.y;
            // Moves of 1e-10 or less count as no snap.
            if (std::fabs(dx) > 1e-10 || std::fabs(dy) > 1e-10) {
                const double scale = held->scale();
                if (scale > 0.0) {
                    // The page-space shift is divided by the line's scale to give model units. For
                    // example, with scale 2, a page dy of 4 moves target.y by 2. A scale of zero
                    // or less would leave the target unchanged.
                    target.x += dx / scale;
                    target.y += dy / scale;
                }
            }
        }
    }
}

template <class T>
bool UiNewLineCmd<T>::follow(MnLine* held, MnChord* chord, double height, bool snapping)
{
    // Keeps the line's current x and takes the hovered height as y.
    GePoint2d target(held->position().x, height);
    if (snapping) {
        // The MnCache lives only for this block, across the path, guide and snap work.
        MnCache scope;
        // Passes index() - 1 as the measure's position, the same conversion the clipboard code
        // makes before comparing with measureCount.
        setSystemPath(held, chord->measure()->index() - 1);
        collectGuideLines();
        snapTarget(target, held);
    }
    // The result of moveTo tells the caller whether a redraw is needed.
    return held->moveTo(target);
}

template <class T>
bool UiNewLineCmd<T>::onMouseMove(unsigned flags, Point point)
{
    MnLine* held = placed.element();
    if (!view || !held)
        return true;
    const GePoint2d model = view->clientToModel(point.x, point.y);
    path = EdPath();
    bool snapping = EdContext::current().toggles().snapGuideLines;
    // Holding Control inverts the global snap toggle for this move only.
    if (flags & controlFlag)
        snapping = !snapping;

    double height = 0.0;
    MnChord* chord = view->chordAtPoint(model, height);
    // Work is done only when the hovered chord changes, or when it stays the same and the line is
    // not yet anchored.
    if (chord != hovered.element()) {
        clearGuideLines();
        if (!anchored) {
            // Before any re-insertion, the line goes back to the parking staff, so it belongs to
            // one staff at a time.
            if (isInScore())
                parking->staff(0)->insertLine(held, 0);
            if (chord) {
                MnMeasure* measure = chord->measure();
                // The insertion time is the chord's absolute staff time. If the insertion fails,
                // the line stays in parking and isInScore() stays false.
                if (measure->staff()->insertLine(held, measure->startTime() + chord->time())) {
                    held->setLength(chord->soundingDuration());
                    follow(held, chord, height, snapping);
                }
            }
        } else if (chord) {
            // Stretches the anchored line to the end of the hovered chord. For example, with a
            // line start of 960 and a chord at 1920 + 480 lasting 480, the end is 2880 and the
            // length 1920.
            const int end = chord->measure()->startTime() + chord->time() + chord->soundingDuration();
            held->setLength(end - held->start());
        }
        hovered.set(chord);
        view->redraw(true);
    } else if (!anchored && chord) {
        clearGuideLines();
        // Same chord, not anchored: only the height is re-followed, and a redraw happens only when
        // the line really moved.
        if (isInScore() && follow(held, chord, height, snapping))
            view->redraw(true);
    }
    if (anchored && held->isMark())
        finish();
    return true;
}

template <class T>
bool UiNewLineCmd<T>::onLButtonDown(unsigned flags, Point point)
{
    // A click with no move before it (the pointer came straight from the
    // menu) finds the chord under it as a move would.
    if (!anchored && !isInScore())
        onMouseMove(flags, point);
    MnLine* held = placed.element();
    // The first click on a placed line anchors it and keeps the tool running. A mark is not
    // anchored, so a click on a mark goes on to finish().
    if (!anchored && held && isInScore() && !held->isMark()) {
        anchored = true;
        return true;
    }
    // A click on no chord places nothing: the waiting line goes with the
    // tool. The pages were told of it when the tool began, and the
    // transaction finds the selection as empty as it found it, so they are
    // told here that it went, or a page would stay for no element.
    if (held && !isInScore() && view && view->selection().remove(held))
        view->selection().notifyObservers();
    finish();
    return true;
}

template <class T>
void UiNewLineCmd<T>::collectGuideLines()
{
    MnLine* held = placed.element();
    // Guides are gathered only for a line placed in the document and only with a view.
    if (!held || !isInScore() || !view)
        return;
    MnCache scope;
    if (QuorvaneDocument* document = view->document())
        document->addGuideLines(guideLines, held);
    // The line's own guides are found through the path built by setSystemPath.
    held->addGuideLines(guideLines, &path);
}

// These explicit instantiations are the only T types for which the members defined here exist.
template class UiNewLineCmd<MnOctave>;
template class UiNewLineCmd<MnDynamic>;
template class UiNewLineCmd<MnPedal>;
