/*
 * Drags the current selection with the mouse. The constructor records where each selected element
 * starts and watches the chords of any selected notes. Once the pointer leaves the drag threshold,
 * onMouseMove adds each model-space step to currentPoint. It then moves every element still in
 * alive by currentPoint minus startPoint, held to one axis in ortho mode and snapped to guide
 * lines, and moveInTime moves lines, lyrics and staff changes to the chord under the pointer.
 * onLButtonUp settles ties and frets after a drag, or selects the pressed element alone after a
 * click, then finishes the command.
 */
#include "app/UiDragSelectionCmd.h"

#include "app/UiQuorvaneViewCore.h"
#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "model/EdGuideLine.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"

#include <cmath>
#include <cstdlib>

namespace {

int chordTime(const MnChord* chord)
{
    return chord->measure()->startTime() + chord->time();
}

int soundingDuration(const MnChord* chord)
{
    if (chord->isGrace())
        return 0;
    // An actual count of zero or less counts as 1, so the division is always defined, and the
    // product is taken in long long. Example: duration 480, normal 2 and actual 3 give 320.
    const int actual = chord->actual() > 0 ? chord->actual() : 1;
    return int((long long)chord->duration() * chord->normal() / actual);
}

}  // namespace

UiDragSelectionCmd::UiDragSelectionCmd(UiViewCore& view, int x, int y, const GePoint2d& point, MnElement* element,
                                       bool selectAloneOnRelease, const EdPath& handlePath)
    : UiCommand(&view), core(view), lastX(x), lastY(y), startPoint(point), currentPoint(point),
      selectAlone(selectAloneOnRelease), handle(handlePath)
{
    grabbed.set(element);
    const EdPath* path = handle.isUnset() ? nullptr : &handle;
    EdSelection& selection = core.selection();
    starts.reserve(size_t(selection.count()));
    std::vector<const MnNote*> notes;
    for (int i = 0; i < selection.count(); ++i) {
        MnElement* selected = selection.element(i);
        MnElement* target = selected->selectionTarget(path);
        GePoint2d position;
        // Without a selection target the start stays a default point, and moveElement later skips
        // such an element.
        if (target)
            position = path ? target->dragPosition(path) : target->position();
        starts.push_back(Start{selected, position});
        alive.add(selected);
        if (const MnNote* note = mnAs<MnNote>(selected)) {
            notes.push_back(note);
            tieWatch.watch(note->chord());
        }
    }
    fretWatch.watch(std::move(notes));
}

void UiDragSelectionCmd::onPan(int dx, int dy)
{
    lastX += dx;
    lastY += dy;
}

bool UiDragSelectionCmd::onMouseMove(unsigned flags, Point point)
{
    // The release was missed.
    if (!(flags & leftButtonFlag)) {
        // If the left button is no longer down, its release was missed, so the drag ends as if
        // released at this point.
        onLButtonUp(flags, point);
        return true;
    }
    if (!dragging) {
        const int threshold = core.dragThreshold();
        // lastX and lastY stay at the press point until dragging starts. Example: with threshold 4
        // and a press at (100,100), a move to (103,97) is still a click, while a move to (105,100)
        // starts the drag.
        if (std::abs(point.x - lastX) <= threshold && std::abs(point.y - lastY) <= threshold)
            return true;
        dragging = true;
    }
    const GePoint2d now = core.clientToModel(point.x, point.y);
    const GePoint2d before = core.clientToModel(lastX, lastY);
    currentPoint = GePoint2d(currentPoint.x + now.x - before.x, currentPoint.y + now.y - before.y);
    const EdContext::Toggles& toggles = EdContext::current().toggles();
    const bool ortho = toggles.orthoMode != ((flags & shiftFlag) != 0);
    const bool snap = toggles.snapGuideLines != ((flags & controlFlag) != 0);
    {
        MnCache cache;
        for (const Start& start : starts) {
            if (alive.contains(start.element))
                moveElement(start, ortho, snap);
        }
    }
    core.redraw(true);
    lastX = point.x;
    lastY = point.y;
    return true;
}

bool UiDragSelectionCmd::moveElement(const Start& start, bool ortho, bool snap)
{
    MnElement* held = grabbed.element();
    // Only elements of the same class as the grabbed element follow the drag.
    if (held && start.element->dynamicClass() != held->dynamicClass())
        return false;
    const EdPath* path = handle.isUnset() ? nullptr : &handle;
    MnElement* target = start.element->selectionTarget(path);
    if (!target)
        return false;
    const MnElement* parent = target->parent();
    double l = parent ? parent->scale() : 1.0;
    // Steps are divided by the parent's scale, and a scale of zero, below zero or NaN counts as 1.
    // Example: a parent scale of 2 and a pointer offset of 10 move the element by 5.
    if (!(l > 0))
        l = 1.0;
    double x = currentPoint.x;
    double y = currentPoint.y;
    const double F = startPoint.x;
    const double G = startPoint.y;
    // The axis is chosen on the first move that makes axisDecision nonzero, then kept for the rest
    // of the drag. Example: an offset of 6 across and 2 down gives 4, so the axis is horizontal
    // and y stays at the start.
    if (axisDecision == 0.0)
        axisDecision = std::fabs(x - F) - std::fabs(y - G);
    if (ortho) {
        if (axisDecision >= 0)
            y = G;
        else
            x = F;
    }
    // 1 means horizontal, 2 vertical and 0 free; snapPoint and moveInTime both read this value.
    axisCode = ortho ? (axisDecision >= 0 ? 1 : 2) : 0;
    if (start.element == held && snap && !guideLines.isEmpty())
        snapPoint(target, start.position, x, y);
    const GePoint2d to(start.position.x + (x - F) / l, start.position.y + (y - G) / l);
    bool changed = path ? target->dragTo(to, path) : target->moveTo(to);
    changed |= moveInTime(target);
    if (changed) {
        markModified();
        if (QuorvaneDocument* document = core.document())
            document->bringToFront(target);
    }
    return changed;
}

bool UiDragSelectionCmd::snapPoint(MnElement* target, const GePoint2d& start, double& x, double& y)
{
    const EdPath* path = handle.isUnset() ? nullptr : &handle;
    BcArray<GePoint2d> points;
    if (!target->addSnapPoints(points) || points.isEmpty())
        return false;
    GePoint2d scroll;
    double zoom = 1.0;
    core.camera(scroll, zoom);
    const double F = startPoint.x;
    const double G = startPoint.y;
    bool snappedX = false;
    bool snappedY = false;
    bool moved = false;
    for (int g = 0; g < guideLines.count(); ++g) {
        EdGuideLine* line = guideLines[g];
        line->visible = false;
        line->snapped = false;
        for (int s = 0; s < points.count(); ++s) {
            const GePoint2d o =
                target->toPageCoordinates(GePoint2d(points[s].x + start.x, points[s].y + start.y), path);
            // q is where this snap point lands with the current offset. After a snap, later points
            // and lines are tested against the already snapped x and y.
            const GePoint2d q(o.x + x - F, o.y + y - G);
            const GePoint2d r = line->snap(q, &snappedX, &snappedY, zoom, axisCode);
            if (std::hypot(r.x - q.x, r.y - q.y) > 1e-10) {
                x = r.x - o.x + F;
                y = r.y - o.y + G;
                moved = true;
            }
        }
    }
    return moved;
}

bool UiDragSelectionCmd::moveInTime(MnElement* target)
{
    const bool vertical = axisCode == 2;
    if (target->isKindOf(MnLine::staticClass()) && handle.kind() == EdPath::KindLine) {
        const int handleIndex = handle.level(6);
        MnLine* line = static_cast<MnLine*>(target);
        // Handle index 0 sets the line's start and any other index sets its end. An index of -1,
        // or a vertical drag, leaves the timing alone.
        if (handleIndex == -1 || vertical)
            return false;
        MnChord* chord = core.chordAtPoint(currentPoint, nullptr, line->isAbove() ? 1 : -1, true);
        if (!chord || chord->measure()->staff() != line->staff())
            return false;
        if (handleIndex == 0)
            return line->setStart(chordTime(chord), false);
        // The length runs to the end of the chord's sound. Example: a chord at 960 sounding 480,
        // with the line starting at 480, gives a length of 960.
        return line->setLength(chordTime(chord) + soundingDuration(chord) - line->start());
    }
    if (target->isKindOf(MnLyric::staticClass()) && handle.kind() == EdPath::KindLyric) {
        MnLyric* lyric = static_cast<MnLyric*>(target);
        if (vertical)
            return false;
        MnChord* chord = core.chordAtPoint(currentPoint, nullptr, lyric->singsUnderStaff() ? -1 : 1, true);
        if (!chord || chord->measure()->staff() != lyric->staff() || chord->noteCount() == 0)
            return false;
        return landSyllable(lyric, chord, handle.level(6));
    }
    if (target->isKindOf(MnStaffChange::staticClass()) && handle.isUnset()) {
        MnStaffChange* change = static_cast<MnStaffChange*>(target);
        if (change->changesTime())
            return false;
        MnChord* chord = core.chordAtPoint(currentPoint, nullptr, 0, false);
        if (!chord || chord->measure()->staff() != change->staff())
            return false;
        const int time = chordTime(chord);
        if (time == change->startTime())
            return false;
        return change->staff()->moveStaffChange(change, time);
    }
    return false;
}

bool UiDragSelectionCmd::landSyllable(MnLyric* lyric, MnChord* chord, int syllable)
{
    int time = chordTime(chord);
    const int old = lyric->start();
    if (!lyric->setStart(time))
        return false;
    MnLyricIterator walk(lyric, false);
    walk.begin();
    // After placing the lyric's start on the chord, walks the syllables up to the dragged one,
    // taking the time of each walked syllable's end chord. The start is then set again to the last
    // of those times.
    for (int k = 0; k <= syllable && k < lyric->syllableCount() && walk.start; ++k) {
        time = chordTime(walk.end);
        if (k + 1 >= lyric->syllableCount())
            break;
        walk.next();
    }
    lyric->setStart(time);
    // True only when the start now differs from where it was before this move.
    return lyric->start() != old;
}

bool UiDragSelectionCmd::onLButtonUp(unsigned, Point)
{
    MnElement* held = grabbed.element();
    // A click that never became a drag narrows the selection to the pressed element, when the
    // command was made to do so.
    if (!dragging && selectAlone && held) {
        EdSelection& selection = core.selection();
        selection.clear();
        selection.add(held);
    }
    if (dragging) {
        // A note dragged to another pitch holds no tie of its old one.
        tieWatch.settle();
        fretWatch.tell(&alive);
    }
    finish();
    return true;
}

void UiDragSelectionCmd::collectGuideLines()
{
    MnCache cache;
    MnElement* held = grabbed.element();
    if (!held)
        return;
    // Lines come first from the document for the held element, then from the element itself for
    // the handle. With no held element, guideLines stays as it was.
    if (QuorvaneDocument* document = core.document())
        document->addGuideLines(guideLines, held);
    held->addGuideLines(guideLines, handle.isUnset() ? nullptr : &handle);
}
