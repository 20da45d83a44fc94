/*
 * Composes what sits outside a system's measures: the clef, key and time header at its left, a
 * grey clef-and-key header that stays at the view's left edge once the view has scrolled past the
 * real one, and the courtesy key and time signatures after the system's last barline. Each routine
 * works staff by staff over a ReScorePass. Each staff's drawing goes inside an
 * openStaffScope/closeStaffScope pair, and marks are placed with markRect outside that pair, so a
 * pick finds the staff definition or tablature behind the drawing. composeStaffHeaders fills
 * pass.headerSelected, which the measure pass later reads to colour barlines and staff lines.
 */
#include "foundation/BcSettings.h"
#include "foundation/BcString.h"
#include "model/EdPath.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureNumber.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "render/ReRenderer.h"
#include "render/ReScorePass.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cmath>

// What stands at the left of a system before its first measure, the grey
// header that floats at the view's left edge over a long lone score, and
// the courtesy signatures at a system's end.

// The first chord of voice 0 of the staff's measure: it knows the clef and
// key in force there.
static MnChord* firstChord(MnStaff* staff, int measure)
{
    // Voice 0 of the measure may hold no chords; then null is returned and callers skip the clef
    // and key.
    MnMeasure* m = staff->measure(measure);
    const BcArray<MnChord*>& chords = m->voiceChords(0);
    return chords.isEmpty() ? nullptr : chords[0];
}

void ReSystem::composeFloatingHeader(ReScorePass& pass)
{
    const GePoint2d origin = pass.origin;
    // At or left of the system origin the real header is still in view, so no floating copy is
    // needed.
    if (!(renderer->viewTopLeft.x > origin.x))
        return;
    MnScore* score = pass.score;
    MnStaff* staff0 = pass.staff0;
    // W is the view's left edge in the top transform's coordinates, so it can be compared with
    // origin-relative widths below.
    const double W = renderer->topTransform().inverse().transform(GePoint2d(renderer->viewTopLeft.x, 0.0)).x;
    auto measureWidth = [&](int i) {
        const MnMeasure* measure = staff0->measure(i);
        return measure->contentWidth() * pass.stretch + measure->headerWidth();
    };

    // The measure at the view's left edge.
    int atEdge = 0;
    double a = pass.timeColumn;
    // At the start of pass i, a is where measure i starts, so atEdge ends as the last measure
    // starting left of the edge. Example: timeColumn 10, widths 100, edge 150 past the origin: i=0
    // gives a=110, i=1 gives a=210, and the loop stops with atEdge 1.
    for (int i = 0; i < staff0->measureCount() && W - origin.x > a; ++i) {
        atEdge = i;
        a += measureWidth(i);
    }
    const int edgeTime = staff0->measureStartTime(atEdge);
    double widestKey = 0.0;
    for (int k = 0; k < pass.staffCount; ++k) {
        const int fifths = score->staff(k)->definitionAt(edgeTime, false)->key();
        // Two units per sharp or flat at the part's scale, taking the widest over all staves so
        // every staff's header has one width; -3 fifths at scale 1 gives 6.
        widestKey = std::max(widestKey, 2.0 * std::abs(fifths) * pass.partScale[k]);
    }
    // The floating header holds clef and key only, no time column.
    const double hw = pass.clefColumn + widestKey;

    // The number of the measure under the header's right edge.
    double b = pass.keyColumn + pass.clefColumn + pass.timeColumn - hw;
    // The number is 1-based (i + 1) and stays 1 when the staff has no measures.
    int number = 1;
    for (int i = 0; i < staff0->measureCount() && W - origin.x > b; ++i) {
        number = i + 1;
        b += measureWidth(i);
    }
    // A header a third or more of the visible width is not drawn.
    if (!(hw < std::fabs(renderer->visibleBox.b.x - renderer->visibleBox.a.x) / 3))
        return;

    renderer->setColor(159, 159, 159, 255);
    const double x = W;
    for (int j = 0; j < pass.staffCount; ++j) {
        MnStaff* staff = score->staff(j);
        const double top = pass.staffY(j);
        const double s = pass.partScale[j];
        if (j == 0) {
            // The number is centred on x + clefColumn above the staff. It is drawn only when its
            // text measures.
            const BcString text(number);
            double bx = 0, by = 0, w = 0, h = 0;
            if (renderer->measureText(text, 8.0, 0, false, &bx, &by, &w, &h))
                renderer->drawText(text, x + pass.clefColumn - 0.5 * w - bx, top + 7.0 - by, 8.0, 0, false);
        }
        MnChord* chord = firstChord(staff, atEdge);
        // The scope is opened at the system origin while drawing happens at W.
        openStaffScope(j, origin.x, top, s);
        drawStaffLines(x, top, hw);
        if (chord) {
            drawClef(x + 0.5 * pass.clefColumn, top, chord->clef(), 1.0, true);
            drawKeySignature(x + pass.clefColumn, top, chord->keySignature(), chord->clef(), false, true);
        }
        closeStaffScope();
        // The negative height extends the mark down from the top line. The mark carries the
        // definition in force at the edge, so a click on the grey header picks it.
        renderer->markRect(GePoint2d(x, top), hw, -staff->height(), staff->definitionAt(edgeTime, false));
        if (MnTablature* tablature = staff->tablature()) {
            const double tabTop = pass.tablatureTop(j, top, tablature);
            openStaffScope(j, origin.x, tabTop, s);
            pass.tablatures[j].drawHeader(GePoint2d(x, tabTop), hw, true);
            closeStaffScope();
            renderer->markRect(GePoint2d(x, tabTop), hw, -s * tablature->height(), tablature);
        }
    }
    // The clip is set at the header's right edge, W + hw, for the drawing that follows.
    renderer->setClip(true, W + hw);
}

void ReSystem::composeStaffHeaders(ReScorePass& pass)
{
    MnScore* score = pass.score;
    const GePoint2d origin = pass.origin;
    const int F = pass.first;
    // The definition at the last measure's start is compared with the one at the system's start to
    // learn whether one definition covers the whole system.
    const int lastStart = pass.staff0->measureStartTime(pass.last);
    // Of a staff's header only the measure number, the staff's definition
    // and the tablature mark anything; the capo marks the tablature right
    // before the tablature's own mark.
    const bool marksOnly = picksMarksOnly();
    for (int j = 0; j < pass.staffCount; ++j) {
        MnStaff* staff = score->staff(j);
        const double top = pass.staffY(j);
        const double s = pass.partScale[j];
        setColorMode(2);

        // A measure number is drawn only on later systems, and only over the first staff.
        if (F > 0 && j == 0) {
            if (MnText* number = score->measureNumberText(F)) {
                setColorBySelection(score->measureNumberTemplate());
                composeText(number, origin, score->measureNumberTemplate());
            }
        }

        // A later system whose first measure leaves negative room for the
        // barline before it starts its content further left; the header's
        // own marks keep the full width.
        double e = 0.0;
        // Example: a leading space of -0.4 that scales to -0.8 gives e = 0.8, which widens each
        // header mark.
        if (F > 0) {
            const double v = pass.scaled(staff->measure(F)->leadingBarlineSpace(true));
            e = v < 0.0 ? -v : 0.0;
        }

        MnStaffDefinition* D0 = staff->definitionAt(pass.t0, false);
        MnStaffDefinition* D1 = staff->definitionAt(lastStart, false);
        const bool d0Selected = isSelected(D0);
        // Only when one selected definition spans the system are all its lines drawn selected
        // (mode 3).
        pass.headerSelected[j] = D0 == D1 && d0Selected;
        MnTablature* tablature = staff->tablature();
        if (marksOnly) {
            // The first system's first staff marks no definition here.
            if (F > 0 || j > 0)
                markHeader(pass, j, D0, top, -staff->height(), e);
            if (tablature)
                markHeader(pass, j, tablature, pass.tablatureTop(j, top, tablature), -s * tablature->height(), e);
            continue;
        }
        openStaffScope(j, origin.x, top, s);
        setColorMode(pass.headerSelected[j] ? 3 : 2);
        drawStaffLines(origin.x, top, pass.systemEnd);
        // The definition is selected but changes within the system, so only the header's stretch
        // is redrawn in the selection colour.
        if (!pass.headerSelected[j] && d0Selected) {
            renderer->setSettingColor(BcSettings::selectionColor);
            drawStaffLines(origin.x, top, e + pass.headerWidth);
        }
        if (MnChord* chord = firstChord(staff, F)) {
            drawClef(origin.x + 0.5 * pass.clefColumn, top, chord->clef(), 1.0, true);
            drawKeySignature(origin.x + pass.clefColumn, top, chord->keySignature(), chord->clef(), false, true);
        }
        // The time signature is drawn only when a time column was reserved, and is centred in it.
        if (pass.timeColumn > 0.0)
            drawTimeSignature(origin.x + pass.clefColumn + pass.keyColumn + 0.5 * pass.timeColumn, top, D0->time());
        closeStaffScope();
        setColorMode(2);

        // Without depth, staff 0 of a multi-staff system gets one barline over the whole score
        // height. A lone staff gets one down to its tablature's bottom, but only if it has a
        // tablature.
        if (!depthMode) {
            if (j == 0 && pass.staffCount >= 2) {
                drawBarline(origin.x, top, score->height() + pass.grownHeight(), 0, false, false, pass.scaled(1.0),
                            pass.partScale[0], pass.partScale[pass.staffCount - 1], 5, 2.0);
            } else if (pass.staffCount == 1 && tablature) {
                drawBarline(origin.x, top,
                            (tablature->height() - tablature->position().y) * s + pass.tablatureDrops[size_t(j)], 0,
                            false, false, pass.scaled(1.0), s, s, 5, 2.0);
            }
        } else {
            // Each staff gets its own depth, 10 units apart, and its own barline that covers its
            // tablature.
            renderer->pushDepth(j * -10.0);
            const double height = tablature ? (tablature->height() - tablature->position().y) * s : staff->height();
            drawBarline(origin.x, top, height, 0, false, false, 1.0, s, s, 5, 2.0);
            if (j < pass.staffCount - 1) {
                const double bottom = top - height;
                // The depth step is (j+1)·-10 - j·-10 = -10, the gap to the next staff's depth.
                drawBarlineLink(origin.x, bottom, bottom - pass.staffY(j + 1), (j + 1) * -10.0 - j * -10.0, 0, false,
                                1.0);
            }
            renderer->popDepth();
        }

        if (F > 0 || j > 0)
            markHeader(pass, j, D0, top, -staff->height(), e);

        if (tablature) {
            const double tabTop = pass.tablatureTop(j, top, tablature);
            openStaffScope(j, origin.x, tabTop, s);
            pass.tablatures[j].drawHeader(GePoint2d(origin.x, tabTop), pass.headerWidth, false);
            // The capo is drawn in the time column's centre, so only when that column exists, in
            // mode 3 when the tablature is selected.
            if (pass.timeColumn > 0.0 && tablature->isCapoOn()) {
                pass.tablatures[j].drawCapo(isSelected(tablature) ? 3 : 2,
                                            origin.x + pass.clefColumn + pass.keyColumn + 0.5 * pass.timeColumn,
                                            tabTop);
            }
            closeStaffScope();
            markHeader(pass, j, tablature, tabTop, -s * tablature->height(), e);
        }
    }
}

void ReSystem::markHeader(ReScorePass& pass, int j, MnElement* element, double top, double height, double e)
{
    // The staff pick path ties the mark to this staff in the system's first measure. It is unset
    // afterwards so that later marks do not carry it.
    renderer->pickPath = EdPath(EdPath::KindStaff, pass.pathIndex, j, pass.first);
    renderer->markRect(GePoint2d(pass.origin.x, top), e + pass.headerWidth, height, element);
    renderer->pickPath = EdPath::unset();
}

void ReSystem::composeCourtesySignatures(ReScorePass& pass)
{
    MnScore* score = pass.score;
    const int tn = pass.tn;
    // These widths use zero padding. If both are zero, nothing changes at tn and no courtesy
    // signature is drawn.
    const double k0 = score->keySignatureWidth(tn, true, 0.0);
    const double t0w = score->timeSignatureWidth(tn, 0.0);
    if (!(k0 + t0w > 0.0))
        return;
    // The time padding is 2 when a key is drawn, else 4.
    const double k = score->keySignatureWidth(tn, true, 4.0);
    const double tw = score->timeSignatureWidth(tn, k > 0.0 ? 2.0 : 4.0);
    // gap is the padding the key gained, or the time signature's when there is no key. Example: k0
    // 6 and k 10 give a gap of 4.
    double gap = k - k0;
    if (gap == 0.0)
        gap = tw - t0w;
    // xEnd is where the system's content ends, past the header.
    const double xEnd = pass.origin.x + pass.headerWidth + pass.contentWidth;

    for (int j = 0; j < pass.staffCount; ++j) {
        MnStaff* staff = score->staff(j);
        const double top = pass.staffY(j);
        const double s = pass.partScale[j];
        MnTablature* tablature = staff->tablature();
        MnStaffDefinition* Dc = staff->definitionAt(tn, false);
        setColorBySelection(Dc);

        double lead = 0.0;
        MnMeasure* ending = staff->measure(pass.last);
        const int code = ending->barline();
        if (code == 0 || code == 4) {
            // A single barline before a change is doubled: the system ends
            // on its own line, the courtesy signatures follow it.
            const double a = ending->barlineStaffScale();
            // The extra barline stands 1.2 staff-scaled units past the end, less half a line
            // thickness. lead then moves the signatures past it.
            const double x = xEnd + 1.2 * a - 0.5 * staffLineThickness * a;
            drawBarline(x, top, staff->height(), 0, false, false, a, s, s, 5, 2.0);
            const bool through = ending->isToNextStaff() && j < pass.staffCount - 1;
            double bottom = top - staff->height();
            if (tablature) {
                const double tabTop = pass.tablatureTop(j, top, tablature);
                drawBarline(x, tabTop, s * tablature->height(), 0, false, false, a, s, s, tablature->stringCount(),
                            3.0);
                if (ending->isToTablature())
                    drawBarlineLink(x, bottom, bottom - tabTop, 0.0, 0, false, a);
                // The link to the next staff then starts under the tablature instead of under the
                // staff.
                bottom = tabTop - s * tablature->height();
            }
            if (through)
                drawBarlineLink(x, bottom, bottom - pass.staffY(j + 1), 0.0, 0, false, a);
            lead = pass.scaled(1.2);
        }

        openStaffScope(j, pass.origin.x, top, s);
        drawStaffLines(xEnd, top, lead + k + tw);
        MnStaffDefinition* change = staff->definitionAt(tn, true);
        // definitionAt may return a definition that is not an MnStaffChange; only a change draws
        // signatures.
        if (change && change->isKindOf(MnStaffChange::staticClass())) {
            if (change->changesKey()) {
                int fifths = change->key();
                bool cancel = false;
                // A change to 0 fifths is drawn as a cancellation of the key before it. Example:
                // after 2 sharps, it draws 2 with cancel set.
                if (fifths == 0) {
                    cancel = true;
                    fifths = staff->definitionAt(tn - 1, false)->key();
                }
                drawKeySignature(xEnd + lead + 0.5 * gap, top, fifths, change->clef(), cancel, true);
            }
            if (change->changesTime()) {
                // x is lead + half gap + key width + half gap when a key exists, + half the time
                // width. With lead 1.2, gap 4, k0 6 and t0w 4, that is 13.2 past xEnd.
                drawTimeSignature(xEnd + lead + 0.5 * gap + k0 + (k0 > 0.0 ? 0.5 * gap : 0.0) + 0.5 * t0w, top,
                                  change->time());
            }
        }
        closeStaffScope();
        // One mark covers the whole courtesy area, staff lines included, and picks the definition
        // in force at tn.
        renderer->markRect(GePoint2d(xEnd, top), lead + k + tw, -staff->height(), Dc);

        if (tablature) {
            const double tabTop = pass.tablatureTop(j, top, tablature);
            openStaffScope(j, pass.origin.x, tabTop, s);
            // The tablature is flushed up to the end of the courtesy area, lead + k + tw past
            // xEnd.
            pass.tablatures[j].flush(Dc, xEnd + lead + k + tw);
            closeStaffScope();
            renderer->markRect(GePoint2d(xEnd, tabTop), lead + k + tw, -s * tablature->height(), Dc);
        }
    }
}
