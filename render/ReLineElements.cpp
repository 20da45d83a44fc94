#include "foundation/BcString.h"
#include "model/EdPath.h"
#include "model/MnDynamic.h"
#include "model/MnMeasure.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "render/ReGlyph.h"
#include "render/ReLine.h"
#include "render/ReRenderer.h"
#include "render/ReStaffInk.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cmath>

// The drawings of the time-attached elements that ReLine::composeStaff
// places: each maps its start onto the system's layout, draws in the colour
// set for it (voltas and jump marks choose their own) and marks its handles.

static void drawGlyph(ReRenderer* renderer, const ReGlyph& glyph, double x, double y, double scale)
{
    renderer->fillMesh(glyph.vertices, glyph.vertexCount, glyph.triangles, glyph.triangleCount, x, y, scale, scale);
}

// A wedge beside a mark keeps at least this length, in staff steps, even
// where the hairpin is hardly longer than the mark.
static constexpr double shortestWedge = 3.0;
// A mark with the hairpin that starts with it is cleared as one: over the
// widest mark's reach left of their start, from the lowest letters' bottom
// to the tallest's top round their line.
static constexpr double pairReach = 4.3;
static constexpr double pairBelow = 2.3;
static constexpr double pairAbove = 2.5;

namespace {
// A dynamic mark: its hit box (origin, width, height from the anchor x and
// y) and up to three letters at x offsets.
struct DynamicMark
{
    double boxLeft, boxTop, boxWidth, boxHeight;
    const ReGlyph* letters[3];
    double letterX[3];
};
}

static const DynamicMark dynamicMarks[] = {
    {-4.3, 1.1, 8.6, -3.1, {&ReGlyph::dynamicP, &ReGlyph::dynamicP, &ReGlyph::dynamicP}, {-2.5, 0.0, 2.5}},
    {-3.05, 1.1, 6.1, -3.1, {&ReGlyph::dynamicP, &ReGlyph::dynamicP, nullptr}, {-1.25, 1.25, 0}},
    {-1.8, 1.1, 3.6, -3.1, {&ReGlyph::dynamicP, nullptr, nullptr}, {0.0, 0, 0}},
    {-3.1, 1.1, 6.2, -3.1, {&ReGlyph::dynamicM, &ReGlyph::dynamicP, nullptr}, {-1.4, 1.3, 0}},
    {-3.15, 2.5, 6.3, -4.8, {&ReGlyph::dynamicM, &ReGlyph::dynamicF, nullptr}, {-1.45, 1.15, 0}},
    {-2.0, 2.5, 4.0, -4.8, {&ReGlyph::dynamicF, nullptr, nullptr}, {0.0, 0, 0}},
    {-3.1, 2.5, 6.2, -4.8, {&ReGlyph::dynamicF, &ReGlyph::dynamicF, nullptr}, {-1.1, 1.1, 0}},
    {-4.2, 2.5, 8.4, -4.8, {&ReGlyph::dynamicF, &ReGlyph::dynamicF, &ReGlyph::dynamicF}, {-2.2, 0.0, 2.2}},
};

// Word dynamics ("cresc.") are set at 12 points in Times italic.
static constexpr double wordDynamicSize = 12.0;
static constexpr int wordDynamicFont = 2;

static const char* wordDynamic(int kind)
{
    switch (kind) {
    case 11: return "decresc.";
    case 12: return "dim.";
    case 13: return "mor.";
    case 20: return "cresc. molto";
    case 21: return "decresc. molto";
    case 22: return "dim. molto";
    case 23: return "mor. molto";
    case 30: return "poco cresc.";
    case 31: return "poco decresc.";
    case 32: return "poco dim.";
    case 33: return "poco mor.";
    default: return "cresc.";
    }
}

// The room a mark ppp .. fff that starts with the hairpin takes right of
// their common start, with a gap before the wedge; 0 without one.
double ReLine::markClearance(const MnDynamic* hairpin) const
{
    const MnStaff* staff = hairpin->staff();
    if (!staff)
        return 0.0;
    constexpr double gap = 0.8;
    const BcArray<MnLine*>& lines = staff->lineArray();
    int from = 0;
    int to = 0;
    staff->linesAround(hairpin->start(), hairpin->start() + 1, from, to);
    for (int i = from; i < to; ++i) {
        const MnLine* line = lines[i];
        if (line->start() != hairpin->start() || !line->isKindOf(MnDynamic::staticClass()) ||
            !MnDynamic::isLevel(line->kind()))
            continue;
        const DynamicMark& mark = dynamicMarks[line->kind()];
        return mark.boxLeft + mark.boxWidth + gap;
    }
    return 0.0;
}

void ReLine::markDynamic(MnDynamic* dynamic, int lineIndex, int first, int last)
{
    // A mark is marked wherever drawn, a hairpin on the systems of its
    // start and of its end, a word where it measures.
    const int kind = dynamic->kind();
    const GePoint2d nowhere(0.0, 0.0);
    auto mark = [&](int handle) {
        setLinePath(dynamic, lineIndex, handle);
        renderer->markRect(nowhere, 0.0, 0.0, dynamic);
        resetPath();
    };
    if (kind >= 0 && kind <= 7) {
        mark(0);
        return;
    }
    if (MnDynamic::isHairpin(kind)) {
        const int s = dynamic->start();
        if (gridTimes[first] == s)
            mark(0);
        if (gridTimes[last] == s + dynamic->length())
            mark(1);
        return;
    }
    if (kind < 10)
        return;
    double bx = 0, by = 0, w = 0, h = 0;
    if (renderer->measureText(BcString(wordDynamic(kind)), wordDynamicSize, wordDynamicFont, false, &bx, &by, &w, &h))
        mark(0);
}

void ReLine::drawDynamic(MnDynamic* dynamic, int lineIndex, GePoint2d at, double width, int first, int last)
{
    if (system->picksMarksOnly()) {
        markDynamic(dynamic, lineIndex, first, last);
        return;
    }
    const double x = compensated(at.x);
    width *= horizontalFactor();
    const double offset = dynamic->offset();
    const bool above = offset > -4.0;
    double y = above ? at.y + offset + 2.3 : at.y + offset - 2.5;
    const int kind = dynamic->kind();
    // A mark and the hairpin that starts with it keep one line: both clear
    // the music under the mark and over the span they share.
    const double shared = MnDynamic::isLevel(kind) && dynamic->hairpin() ? width : 0.0;

    if (kind >= 0 && kind <= 7) {
        const DynamicMark& mark = dynamicMarks[kind];
        if (shared > 0.0)
            y += awayFromInk(x - pairReach, std::max(x + mark.boxLeft + mark.boxWidth, x + shared), y - pairBelow,
                             y + pairAbove, above);
        else
            y += awayFromInk(x + mark.boxLeft, x + mark.boxLeft + mark.boxWidth, y + mark.boxTop + mark.boxHeight,
                             y + mark.boxTop, above);
        if (!above)
            y += aboveNextStaff(y + mark.boxTop + mark.boxHeight);
        setLinePath(dynamic, lineIndex, 0);
        renderer->markRect(GePoint2d(x + mark.boxLeft, y + mark.boxTop), mark.boxWidth, mark.boxHeight, dynamic);
        resetPath();
        const double bottom = y + mark.boxTop + mark.boxHeight;
        const double top = y + mark.boxTop;
        if (shared > 0.0)
            notePairInk(dynamic, dynamic->hairpin(), x + mark.boxLeft, x + mark.boxLeft + mark.boxWidth, bottom, bottom,
                        top, top);
        else
            noteInk(x + mark.boxLeft, x + mark.boxLeft + mark.boxWidth, bottom, top);
        for (int i = 0; i < 3; ++i) {
            if (mark.letters[i])
                drawGlyph(renderer, *mark.letters[i], x + mark.letterX[i], y, 2.0);
        }
        return;
    }

    if (MnDynamic::isHairpin(kind)) {
        const int s = dynamic->start();
        const int L = dynamic->length();
        const int Tf = gridTimes[first];
        const int Tl = gridTimes[last];
        // A damaged file may hold a hairpin without length: it opens nowhere.
        double h0 = 0.0;
        double h1 = 0.0;
        if (L > 0) {
            const double f0 = double(Tf - s) / L;
            const double f1 = double(Tl - s) / L;
            const bool crescendo = kind == MnDynamicCrescendoHairpin;
            h0 = crescendo ? 2 * f0 : 2 * (1 - f0);
            h1 = crescendo ? 2 * f1 : 2 * (1 - f1);
        }
        // A hairpin that starts with a mark ("p" and its crescendo) opens
        // right of the mark's letters; one hardly longer than the mark runs
        // on past its end rather than over the letters.
        double from = x;
        if (Tf == s) {
            from += markClearance(dynamic);
            width = std::max(width - (from - x), from > x ? shortestWedge : 0.0);
        }
        if (Tf == s && from > x) {
            y += awayFromInk(x - pairReach, from + width, y - pairBelow, y + pairAbove, above);
        } else {
            const double reach = std::max(h0, h1) + staffLineThickness;
            y += awayFromInk(from, from + width, y - reach, y + reach, above);
        }
        if (!above)
            y += aboveNextStaff(y - std::max({h0, h1, pairBelow}) - staffLineThickness);
        drawHairpin(GePoint2d(from, y), width, h0, h1);
        if (width > 0) {
            const double t = staffLineThickness;
            if (Tf == s && from > x)
                notePairInk(dynamic, nullptr, from, from + width, y - h0 - t, y - h1 - t, y + h0 + t, y + h1 + t);
            else
                noteInkSloped(from, from + width, y - h0 - t, y - h1 - t, y + h0 + t, y + h1 + t);
        }
        const double H = kind == MnDynamicCrescendoHairpin ? h1 : h0;
        if (Tf == s) {
            setLinePath(dynamic, lineIndex, 0);
            renderer->markRect(GePoint2d(from, y + H), width / 2, -2 * H, dynamic);
            resetPath();
        }
        if (Tl == s + L) {
            setLinePath(dynamic, lineIndex, 1);
            renderer->markRect(GePoint2d(from + width, y + H), -width / 2, -2 * H, dynamic);
            resetPath();
        }
        return;
    }

    if (kind < 10)
        return;
    const BcString text(wordDynamic(kind));
    const double size = wordDynamicSize;
    const int font = wordDynamicFont;
    double bx = 0, by = 0, w = 0, h = 0;
    if (!renderer->measureText(text, size, font, false, &bx, &by, &w, &h))
        return;
    const double tx = x - 1.5;
    y += awayFromInk(tx, tx + w, y + h / 2, y - h / 2, above);
    if (!above)
        y += aboveNextStaff(y - std::fabs(h) / 2);
    const double ty = y - h / 2;
    renderer->drawText(text, tx - bx, ty - by, size, font, false);
    setLinePath(dynamic, lineIndex, 0);
    renderer->markRect(GePoint2d(tx, ty), w, h, dynamic);
    resetPath();
    noteInk(tx, tx + w, ty + h, ty);
}

void ReLine::drawPedal(MnPedal* pedal, int lineIndex, GePoint2d at, double width, bool continued, bool open)
{
    const double x = compensated(at.x);
    width *= horizontalFactor();
    const double t = staffLineThickness;
    const int kind = pedal->kind();
    // A pedal held over a system break goes on: the first system shows no
    // release and the next no new pedal, only the line running through.
    const bool startSign = !continued && kind >= 0 && kind <= 4;
    const bool releaseSign = !open && (kind == 2 || kind == 3);
    const bool startHook = !continued && kind >= 5;
    const bool endHook = !open && (kind == 0 || kind == 1 || (kind >= 5 && kind <= 8));
    const bool slantedStart = kind >= 7;
    const bool slantedEnd = kind == 1 || kind == 6 || kind == 8;
    // A pedal held for a short time releases after its sign, not on it.
    const double releaseX = startSign ? std::max(x + width, x + 2.826 + 0.5 + 1.854) : x + width;
    const double left = x - (startSign ? 2.826 : 0.0);
    const double right = releaseSign ? releaseX + 1.854 : x + width;
    double y = at.y + pedal->offset() +
               awayFromInk(left, right, at.y + pedal->offset() - 1.8, at.y + pedal->offset() + 1.8 + t, pedal->isAbove());
    if (!pedal->isAbove())
        y += aboveNextStaff(y - 1.8);
    const double y0 = y - 1.8;  // the line
    double xL = x;
    double xR = x + width;
    const double u = 1.8 / std::sqrt(6.48);  // along the diagonal (1.8, 1.8)
    const double ut = u * t;
    // The signs reach 1.8 above and below the offset, the line and hooks
    // from the line up 1.8.
    const bool drawsLine = kind == 0 || kind == 1 || kind == 2 || (kind >= 5 && kind <= 8);
    if (startSign || releaseSign || drawsLine)
        noteInk(left, right, y0, y + 1.8 + ut);

    if (startSign) {
        drawGlyph(renderer, ReGlyph::pedalMark, x, y, 1.8);
        setLinePath(pedal, lineIndex, 0);
        renderer->markRect(GePoint2d(x - 2.826, y + 1.8), 5.652, -3.6, pedal);
        resetPath();
        // The dashes of kind 2 touch the marks.
        xL += 2.826 + (kind == 2 ? 0.0 : 0.5);
    }
    if (releaseSign) {
        drawGlyph(renderer, ReGlyph::pedalRelease, releaseX, y, 1.8);
        setLinePath(pedal, lineIndex, 1);
        renderer->markRect(GePoint2d(releaseX - 1.854, y + 1.8), 3.708, -3.6, pedal);
        resetPath();
        xR = releaseX - 1.854 - (kind == 2 ? 0.0 : 0.5);
    }
    if (startHook && !slantedStart) {
        renderer->fillQuad(xL, y0, xL, y0 + 1.8, xL + t, y0 + 1.8, xL + t, y0);
        setLinePath(pedal, lineIndex, 0);
        renderer->markRect(GePoint2d(xL, y0), 1.8, 1.8, pedal);
        resetPath();
    } else if (startHook) {
        renderer->fillQuad(xL, y0 + 1.8, xL + ut, y0 + 1.8 + ut, xL + 1.8 + ut, y0 + ut, xL + 1.8, y0);
        setLinePath(pedal, lineIndex, 0);
        renderer->markRect(GePoint2d(xL, y0), 1.8, 1.8, pedal);
        resetPath();
        xL += 1.8;
    }
    if (endHook && slantedEnd) {
        renderer->fillQuad(xR - 1.8, y0, xR - 1.8 - ut, y0 + ut, xR - ut, y0 + 1.8 + ut, xR, y0 + 1.8);
        setLinePath(pedal, lineIndex, 1);
        renderer->markRect(GePoint2d(xR, y0), -1.8, 1.8, pedal);
        resetPath();
        xR -= 1.8;
    } else if (endHook) {
        renderer->fillQuad(xR - t, y0, xR - t, y0 + 1.8, xR, y0 + 1.8, xR, y0);
        setLinePath(pedal, lineIndex, 1);
        renderer->markRect(GePoint2d(xR, y0), -1.8, 1.8, pedal);
        resetPath();
    }
    if (drawsLine && kind != 2) {
        renderer->fillQuad(xL, y0, xL, y0 + t, xR, y0 + t, xR, y0);
        setLinePath(pedal, lineIndex, -1);
    } else if (kind == 2) {
        drawDashes(GePoint2d(xL, y0), xR - xL, false, -1);
        setLinePath(pedal, lineIndex, 0);
    } else {
        return;
    }
    renderer->markRect(GePoint2d(xL, y0), xR - xL, 1.8, pedal);
    resetPath();
}

void ReLine::drawOctave(MnOctave* octave, int lineIndex, GePoint2d at, double width, bool continued, bool open,
                        int first, int last)
{
    double x = compensated(at.x);
    width *= horizontalFactor();
    // Drawn as it sounds: an 8va whose offset lies under the staff plays an
    // octave lower, and shows so.
    const int kind = octave->pitchShift();
    const int side = octave->isDrawnAbove() ? 1 : -1;
    const int staffIndex = octave->staff() ? octave->staff()->index() : 0;
    if (!continued) {
        x -= 1.5;
        width += 1.5;
    }

    // Clear of the chords under it, and of an earlier octave line on the
    // same grid points, which it then covers in the extents.
    double y;
    const bool spans = first < last && staffIndex >= 0 && staffIndex < staffCount;
    if (side > 0) {
        if (spans) {
            double m = 2.0;
            for (int g = first; g < last && g < extentCount(); ++g)
                m = std::max(m, topExtents[g * staffCount + staffIndex]);
            const double level = m + 4.0;
            y = at.y + level;
            for (int g = first; g < last && g < extentCount(); ++g)
                topExtents[g * staffCount + staffIndex] = level;
        } else {
            y = at.y + 6.0;
        }
    } else {
        if (spans) {
            double m = -10.0;
            for (int g = first; g < last && g < extentCount(); ++g)
                m = std::min(m, bottomExtents[g * staffCount + staffIndex]);
            const double level = m - 4.0;
            y = at.y + level;
            for (int g = first; g < last && g < extentCount(); ++g)
                bottomExtents[g * staffCount + staffIndex] = level;
        } else {
            y = at.y - 14.0;
        }
    }

    const char* label = "";
    if (kind == -1 || kind == 1)
        label = continued ? "(8" : "8";
    else if (kind == -2 || kind == 2)
        label = continued ? "(15" : "15";
    else if (kind == 0)
        label = continued ? "(loco" : "loco";
    const char* suffix = kind == -2 ? "mb" : kind == -1 ? "vb" : kind == 1 ? "va" : kind == 2 ? "ma" : nullptr;
    const int font = 2;  // Times italic

    double bx = 0, by = 0, w = 0, h = 0;
    if (renderer->measureText(BcString(label), 12.0, font, false, &bx, &by, &w, &h)) {
        const double lx = x;
        const double ly = y;
        const double labelHeight = h;
        if (side < 0)
            y -= h;
        auto drawPart = [&](const BcString& text, double size) {
            double px = 0, py = 0, pw = 0, ph = 0;
            if (!renderer->measureText(text, size, font, false, &px, &py, &pw, &ph))
                return;
            renderer->drawText(text, x - px, y - py, size, font, false);
            x += pw;
            width -= pw;
        };
        drawPart(BcString(label), 12.0);
        if (suffix)
            drawPart(BcString(suffix), 10.0);
        if (continued)
            drawPart(BcString(")"), 12.0);
        if (side < 0)
            y += labelHeight;
        if (!continued)
            setLinePath(octave, lineIndex, 0);
        renderer->markRect(GePoint2d(lx, ly), x - lx, side * labelHeight, octave);
        resetPath();
    }

    // The label and the dashes from the level away from the staff, the end
    // hook toward it.
    noteInk(compensated(at.x) - (continued ? 0.0 : 1.5), x + std::max(width, 0.0), std::min(y - 4.0 * side, y + 3.0 * side),
            std::max(y - 4.0 * side, y + 3.0 * side));
    if (kind == 0)
        return;
    drawDashes(GePoint2d(x, y), width, false, side);
    renderer->markRect(GePoint2d(x, y), width, -2.0 * side, octave);
    if (open)
        return;
    drawDashes(GePoint2d(x + width, y), 4.0, true, side);
    setLinePath(octave, lineIndex, 1);
    renderer->markRect(GePoint2d(x + width, y), -2.0, -4.0 * side, octave);
    resetPath();
}

// Air between a mark and the music it keeps clear of, in staff steps.
static constexpr double markGap = 1.0;

double ReLine::awayFromInk(double left, double right, double bottom, double top, bool above) const
{
    if (!ink || inkStaff < 0)
        return 0.0;
    double edge = 0.0;
    if (above) {
        if (!ink->highestBetween(inkStaff, left, right, edge))
            return 0.0;
        return std::max(0.0, edge + markGap - (bottom - inkStaffY));
    }
    if (!ink->lowestBetween(inkStaff, left, right, edge))
        return 0.0;
    return -std::max(0.0, (top - inkStaffY) - (edge - markGap));
}

double ReLine::aboveNextStaff(double bottom) const
{
    if (!std::isfinite(nextStaffY) || inkStaff < 0)
        return 0.0;
    return std::max(0.0, nextStaffY + markGap - bottom);
}

void ReLine::noteInk(double left, double right, double bottom, double top)
{
    noteInkSloped(left, right, bottom, bottom, top, top);
}

void ReLine::noteInkSloped(double left, double right, double bottomLeft, double bottomRight, double topLeft,
                           double topRight)
{
    if (inkStaff < 0)
        return;
    for (ReStaffInk* record : {ink, marks}) {
        if (record)
            record->addSloped(inkStaff, left, right, bottomLeft - inkStaffY, bottomRight - inkStaffY,
                              topLeft - inkStaffY, topRight - inkStaffY);
    }
}

void ReLine::notePairInk(const MnLine* self, const MnLine* partner, double left, double right, double bottomLeft,
                         double bottomRight, double topLeft, double topRight)
{
    // The other one held its ink back for this one, now placed: both join
    // the staff's ink.
    for (size_t i = 0; i < heldPairInk.size(); ++i) {
        const HeldInk& held = heldPairInk[i];
        if (held.partner == self || (partner && held.self == partner)) {
            noteInkSloped(held.left, held.right, held.bottomLeft, held.bottomRight, held.topLeft, held.topRight);
            heldPairInk.erase(heldPairInk.begin() + std::ptrdiff_t(i));
            noteInkSloped(left, right, bottomLeft, bottomRight, topLeft, topRight);
            return;
        }
    }
    heldPairInk.push_back({self, partner, left, right, bottomLeft, bottomRight, topLeft, topRight});
}

void ReLine::flushPairInk()
{
    for (const HeldInk& held : heldPairInk)
        noteInkSloped(held.left, held.right, held.bottomLeft, held.bottomRight, held.topLeft, held.topRight);
    heldPairInk.clear();
}

void ReLine::setMeasureColour(MnMeasure* measure)
{
    bool selected = false;
    MnStaff* staff = measure->staff();
    MnScore* score = staff ? staff->score() : nullptr;
    const int index = staff ? staff->measureArray().indexOf(measure) : -1;
    if (score && index >= 0) {
        for (int s = 0; s < score->staffCount() && !selected; ++s) {
            MnStaff* other = score->staff(s);
            selected = index < other->measureCount() && renderer->contains(other->measure(index));
        }
    } else {
        selected = renderer->contains(measure);
    }
    setColorMode(selected ? 3 : 2);
}

void ReLine::drawVolta(MnMeasure* first, MnMeasure* last, GePoint2d at, double width)
{
    setMeasureColour(first);
    const double x = compensated(at.x);
    const double length = width * horizontalFactor() - 0.6;
    const double half = staffLineThickness / 2;
    const double y0 = at.y + 1.0;
    const MnMeasure* after = last->nextMeasure();
    const bool goesOn = first->continuesVolta();
    if (!goesOn)
        fillBar(x - half, y0 - half, x + half, y0 + 4 + half);
    fillBar(x - half, y0 + 4 - half, x + length + half, y0 + 4 + half);
    if (last->isVoltaClosed() && !(after && after->continuesVolta()))
        fillBar(x + length - half, y0 - half, x + length + half, y0 + 4 + half);
    if (goesOn)
        return;
    const BcString text = first->voltaText(false);
    double bx = 0, by = 0, w = 0, h = 0;
    if (!renderer->measureText(text, 8.0, 0, false, &bx, &by, &w, &h))
        return;
    renderer->drawText(text, x + 1.5 - bx, y0 - by - h, 8.0, 0, false);
    renderer->markRect(GePoint2d(x, y0), w + 1.5, 4.0, first);
}

static const char* jumpText(int jump)
{
    switch (jump) {
    case 2: return "To Coda";
    case 3: return "D.C. al Fine";
    case 4: return "D.S. al Fine";
    case 5: return "D.C. al Coda";
    case 6: return "D.S. al Coda";
    default: return "Fine";
    }
}

void ReLine::drawJumpMarks(MnMeasure* measure, GePoint2d at, double width)
{
    setMeasureColour(measure);
    const double ax = compensated(at.x);
    const double ay = at.y + 8.0;
    const int marker = measure->repeatMarker();
    if (marker == 1 || marker == 2) {
        drawGlyph(renderer, marker == 1 ? ReGlyph::segno : ReGlyph::coda, ax, ay, 1.0);
        renderer->markRect(GePoint2d(ax - 2.5, ay - 3.0), 5.0, 6.0, measure);
    }
    if (measure->repeatJump() == 0)
        return;
    const BcString text(jumpText(measure->repeatJump()));
    double bx = 0, by = 0, w = 0, h = 0;
    if (!renderer->measureText(text, 12.0, 0, false, &bx, &by, &w, &h))
        return;
    // Right-aligned 1.0 before the measure's end.
    const double tx = ax + (width * horizontalFactor() - w) - 1.0;
    const double ty = ay - h / 2;
    renderer->drawText(text, tx - bx, ty - by, 12.0, 0, false);
    renderer->markRect(GePoint2d(tx, ty), w, h, measure);
}
