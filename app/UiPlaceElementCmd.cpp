/*
 * A pointer-driven command that places a newly made element: begin selects it and gathers guide
 * lines from the document and the element. Each mouse move converts the pointer into model space,
 * may snap it to those lines, and moves the element there; a left click finishes the command.
 */
#include "app/UiPlaceElementCmd.h"

#include "app/UiQuorvaneViewCore.h"
#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "model/EdGuideLine.h"
#include "model/MnCache.h"

#include <cmath>

UiPlaceElementCmd::UiPlaceElementCmd(UiViewCore& view, MnElement* element, const GeMatrix2d& placement)
    : UiCommand(&view), core(view), placement(placement)
{
    placed.set(element);
}

void UiPlaceElementCmd::begin()
{
    // The guide lines are gathered once, before any move needs them.
    collectGuideLines();
    // The element was made outside any snapshot: this transaction owns it.
    markModified();
    EdSelection& selection = core.selection();
    selection.clear();
    if (MnElement* element = placed.element())
        selection.add(element);
    selection.notifyObservers();
    // The new element shows where it stands before the pointer first moves:
    // no transaction closes to draw it while the tool runs.
    core.redraw(false);
}

void UiPlaceElementCmd::collectGuideLines()
{
    MnCache cache;
    MnElement* element = placed.element();
    if (!element)
        return;
    if (QuorvaneDocument* document = core.document())
        document->addGuideLines(guideLines, element);
    element->addGuideLines(guideLines, nullptr);
}

bool UiPlaceElementCmd::onMouseMove(unsigned flags, Point point)
{
    GePoint2d p = core.clientToModel(point.x, point.y);
    MnElement* element = placed.element();
    if (element) {
        // Holding Control inverts the snap toggle for this move.
        const bool snap = EdContext::current().toggles().snapGuideLines != ((flags & controlFlag) != 0);
        BcArray<GePoint2d> points;
        if (snap && !guideLines.isEmpty() && element->addSnapPoints(points) && !points.isEmpty()) {
            GePoint2d scroll;
            double zoom = 1.0;
            core.camera(scroll, zoom);
            bool snappedX = false;
            bool snappedY = false;
            // Each snap point may shift p, and later lines and points test against the shifted p.
            for (int g = 0; g < guideLines.count(); ++g) {
                EdGuideLine* line = guideLines[g];
                line->visible = false;
                line->snapped = false;
                for (int s = 0; s < points.count(); ++s) {
                    const GePoint2d q(p.x + points[s].x, p.y + points[s].y);
                    const GePoint2d r = line->snap(q, &snappedX, &snappedY, zoom, 0);
                    if (std::hypot(r.x - q.x, r.y - q.y) > 1e-10)
                        p = GePoint2d(r.x - points[s].x, r.y - points[s].y);
                }
            }
        }
        // Only a move that changed something marks the transaction modified.
        if (element->moveTo(placement.transform(p)))
            markModified();
    }
    core.redraw(true);
    return true;
}

bool UiPlaceElementCmd::onLButtonDown(unsigned, Point)
{
    finish();
    return true;
}
