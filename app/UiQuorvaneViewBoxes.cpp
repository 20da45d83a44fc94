/*
 * Finds the rectangle to highlight around a document point: a staff's measure, its tablature, a
 * bracketed group of staves, a measure column, the part names, a whole system or a page.
 * findElementBox walks the document's works from the end of its display order, splits sheet music
 * into pages and fitted systems, and hands each system, with its origin and stretch, to
 * findSystemElementBox. That function hit-tests in the score's unscaled units and scales the
 * corners back. With a measure given, the box is the whole system holding it. When nothing
 * matches, the document's works extents are returned.
 */
#include "app/UiQuorvaneViewBoxes.h"

#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnMeasure.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "render/ReScorePass.h"

#include <vector>

namespace {

// Y grows upwards here: top is the upper edge, the box reaches height below it, and points on the
// edges count as inside.
bool inside(const GePoint2d& p, double left, double top, double width, double height)
{
    return p.x >= left && p.x <= left + width && p.y <= top && p.y >= top - height;
}

// The narrowest part group that holds both staves, else the innermost group
// of the lower staff when it does not start there.
MnPartGroup* groupAcross(MnScore* score, int upper)
{
    MnPartGroup* narrowest = nullptr;
    for (int i = 0; i < score->partGroupCount(); ++i) {
        MnPartGroup* group = score->partGroup(i);
        if (!group || upper < group->firstStaff() || upper >= group->firstStaff() + group->staffCount())
            continue;
        if (!narrowest || group->staffCount() < narrowest->staffCount())
            narrowest = group;
    }
    // The narrowest group counts only if it also reaches the lower staff; otherwise the lower
    // staff's innermost group is used, and only when it begins on an earlier staff.
    const int lower = upper + 1;
    if (narrowest && lower < narrowest->firstStaff() + narrowest->staffCount())
        return narrowest;
    MnPartGroup* innermost = score->innermostPartGroup(lower);
    return innermost && innermost->firstStaff() != lower ? innermost : nullptr;
}

}  // namespace

bool UiElementBoxes::findSystemElementBox(GePoint2d& corner1, GePoint2d& corner2, const GePoint2d& point,
                                          MnMeasure* measure, MnScore* score, int firstMeasure, int measureCount,
                                          const GePoint2d& origin, double stretch)
{
    if (!score || score->staffCount() == 0)
        return false;
    const int measures = score->staff(0)->measureCount();
    if (firstMeasure < 0 || firstMeasure >= measures || measureCount < 1)
        return false;
    // With 10 measures, firstMeasure 8 and measureCount 5, only measures 8 and 9 are tested.
    if (measureCount > measures - firstMeasure)
        measureCount = measures - firstMeasure;
    // A non-positive scale counts as 1. Example: origin (100, 50), point (120, 40) and scale 2
    // give p (110, 45); the corners go back the same way at the end.
    const double scale = score->scale() > 0 ? score->scale() : 1.0;
    // In the score's own units about the system origin.
    const GePoint2d p(origin.x + (point.x - origin.x) / scale, origin.y + (point.y - origin.y) / scale);
    ReScorePass pass(nullptr, score, firstMeasure, measureCount, origin, stretch, 0);
    const int staves = pass.staffCount;

    // Each width comes from the first staff, so every staff shares the same columns; the first
    // column loses the pass's firstChanges.
    std::vector<double> widths;
    for (int m = firstMeasure; m <= pass.last; ++m) {
        const MnMeasure* column = pass.staff0->measure(m);
        widths.push_back(column->headerWidth() + column->contentWidth() * stretch);
    }
    widths[0] -= pass.firstChanges;
    const double total = pass.systemEnd;

    bool holds = false;
    bool found = false;
    GePoint2d a;
    GePoint2d b;
    // Staves are tested top to bottom and measures left to right, stopping at the first hit; holds
    // records whether any staff visited owns the given measure.
    for (int j = 0; j < staves && !found; ++j) {
        MnStaff* staff = score->staff(j);
        const double y = pass.staffY(j);
        const double ps = pass.partScale[j];
        const double room = margin * ps;
        const double staffHeight = staff->height();
        MnTablature* tablature = staff->tablature();
        const double tabTop = tablature ? pass.tablatureTop(j, y, tablature) : 0.0;
        const double tabHeight = tablature ? ps * tablature->height() : 0.0;
        MnPartGroup* group = j > 0 ? groupAcross(score, j - 1) : nullptr;
        double x = origin.x + pass.headerWidth;
        for (int i = 0; i < measureCount && !found; ++i) {
            const double w = widths[i];
            if (staff->measure(firstMeasure + i) == measure)
                holds = true;
            // Without a measure, four boxes are tried in order: the staff's measure padded by the
            // part-scaled margin, the tablature's measure, the gap between staff and tablature
            // (boxing both), and the gap above this staff when a group crosses it (boxing the
            // group from its top staff's top to its bottom staff's bottom).
            if (!measure) {
                if (inside(p, x, y, w, staffHeight)) {
                    a = GePoint2d(x, y + room);
                    b = GePoint2d(x + w, y - staffHeight - room);
                    found = true;
                } else if (tablature && inside(p, x, tabTop, w, tabHeight)) {
                    a = GePoint2d(x, tabTop + room);
                    b = GePoint2d(x + w, tabTop - tabHeight - room);
                    found = true;
                } else if (tablature && inside(p, x, y - staffHeight, w, y - staffHeight - tabTop)) {
                    a = GePoint2d(x, y + room);
                    b = GePoint2d(x + w, tabTop - tabHeight - room);
                    found = true;
                } else if (group && inside(p, x, pass.staffY(j - 1), w, pass.staffY(j - 1) - y)) {
                    const int top = group->firstStaff();
                    const int bottom = group->firstStaff() + group->staffCount() - 1;
                    // A group reaching past this pass's staves gives no box, and the search goes
                    // on.
                    if (top >= 0 && bottom < staves && top <= bottom) {
                        a = GePoint2d(x, pass.staffY(top) + margin * pass.partScale[top]);
                        b = GePoint2d(x + w, pass.staffY(bottom) - score->staff(bottom)->height() -
                                                 margin * pass.partScale[bottom]);
                        found = true;
                    }
                }
            }
            x += w;
        }
    }

    // With a measure given, nothing is ever found in the loop: the measure must be on some staff,
    // and the box is then the full system, systemEnd wide and the score's height tall, padded by
    // the top and bottom staves' margins.
    if (!found) {
        const double G = margin * pass.partScale[0];
        const double F = margin * pass.partScale[staves - 1];
        const double E = score->height();
        if (measure && !holds)
            return false;
        a = GePoint2d(origin.x, origin.y + G);
        b = GePoint2d(origin.x + total, origin.y - E - F);
        if (!measure) {
            // A point outside the system may still be on the part names left of the origin; the
            // box then widens left by their extent.
            if (!inside(p, origin.x, origin.y, total, E)) {
                // The labels reach left of the origin: their extent's x is negative.
                const double names = -score->partsExtents(firstMeasure > 0).x;
                if (!(names > 0) || !inside(p, origin.x - names, origin.y, names, E))
                    return false;
                a.x -= names;
            } else {
                // A point inside the system but on no staff box narrows the system box to the
                // measure column under it, at full height; a point in the header keeps the full
                // width.
                double x = origin.x + pass.headerWidth;
                for (double w : widths) {
                    if (p.x >= x && p.x <= x + w) {
                        a.x = x;
                        b.x = x + w;
                        break;
                    }
                    x += w;
                }
            }
        }
    }
    corner1 = GePoint2d(origin.x + (a.x - origin.x) * scale, origin.y + (a.y - origin.y) * scale);
    corner2 = GePoint2d(origin.x + (b.x - origin.x) * scale, origin.y + (b.y - origin.y) * scale);
    return true;
}

bool UiElementBoxes::findElementBox(QuorvaneDocument* document, GePoint2d& corner1, GePoint2d& corner2,
                                    const GePoint2d& point, MnMeasure* measure)
{
    if (!document)
        return false;
    MnCache cache;
    const BcArray<MnElement*>& order = document->displayOrder();
    // Works are tried from the last in the display order back, and the first hit ends the search.
    for (int i = order.count() - 1; i >= 0; --i) {
        MnElement* work = order[i];
        if (!work)
            continue;
        if (work->isKindOf(MnSheetMusic::staticClass())) {
            MnSheetMusic* sheet = static_cast<MnSheetMusic*>(work);
            MnScore* score = sheet->score();
            // first counts measures across every page, so each system fits on from where the
            // previous one ended; an unplaced page still uses up its systems' measures.
            const int measures = score && score->staffCount() > 0 ? score->staff(0)->measureCount() : 0;
            const bool book = sheet->presentation() == MnSheetMusic::Book;
            int first = 0;
            for (int page = 0; page < sheet->pageCount(); ++page) {
                GePoint2d pageOrigin;
                const bool placed = sheet->pageOrigin(page, pageOrigin, false);
                const GePoint2d content = sheet->pageContentOrigin(page);
                const int systems = sheet->systemsOnPage(page);
                for (int k = 0; k < systems && first < measures; ++k) {
                    double stretch = 1.0;
                    // fitSystem returns the system's measure count and sets its stretch; a count
                    // below 1 ends this page.
                    const int count = sheet->fitSystem(first, stretch);
                    if (count < 1)
                        break;
                    if (placed) {
                        // The first system of the first page is indented by the content origin;
                        // every later one by the part labels' extent, which is negative, times the
                        // score's scale.
                        const double indent =
                            page == 0 && k == 0 ? content.x : -score->partsExtents(true).x * score->scale();
                        const GePoint2d origin(pageOrigin.x + sheet->leftMargin(page) + indent,
                                               pageOrigin.y + content.y - sheet->topMargin() -
                                                   sheet->systemTop(page, k));
                        if (findSystemElementBox(corner1, corner2, point, measure, score, first, count, origin,
                                                 stretch))
                            return true;
                    }
                    first += count;
                }
                // A point on a page but on none of its systems boxes the page; in the book
                // presentation the box starts at the sheet's position and is two pages wide.
                if (placed && !measure &&
                    inside(point, pageOrigin.x, pageOrigin.y, sheet->pageWidth(), sheet->pageHeight())) {
                    corner1 = book ? sheet->position() : pageOrigin;
                    corner2 = GePoint2d(corner1.x + sheet->pageWidth() * (book ? 2 : 1),
                                        corner1.y - sheet->pageHeight());
                    return true;
                }
            }
        } else if (work->isKindOf(MnScore::staticClass())) {
            MnScore* score = static_cast<MnScore*>(work);
            if (score->staffCount() == 0)
                continue;
            // A score on the desk is a single system of all its measures, at its own position with
            // a stretch of 2.
            if (findSystemElementBox(corner1, corner2, point, measure, score, 0, score->staff(0)->measureCount(),
                                     score->position(), 2.0))
                return true;
        }
    }
    return document->worksExtents(corner1, corner2);
}
