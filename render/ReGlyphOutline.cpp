/*
 * Converts a FreeType outline into contours of x, y pairs divided by unitsPerEm. Decomposition
 * drives the private pen methods through callbacks. moveTo starts a contour, and lineTo appends a
 * scaled point and remembers the unscaled pen. conicTo and cubicTo flatten a curve from that pen
 * into curveSteps line points.
 */
#include "render/ReGlyphOutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

void ReGlyphOutline::moveTo(double x, double y)
{
    contours.emplace_back();
    lineTo(x, y);
}

void ReGlyphOutline::lineTo(double x, double y)
{
    // A lineTo before any moveTo opens a contour.
    if (contours.empty())
        contours.emplace_back();
    contours.back().push_back(x / unitsPerEm);
    contours.back().push_back(y / unitsPerEm);
    lastX = x;
    lastY = y;
}

void ReGlyphOutline::conicTo(double controlX, double controlY, double x, double y)
{
    const double fromX = lastX, fromY = lastY;
    // Steps start at 1 because the start point is already on the contour. The last step has t = 1
    // and lands exactly on the end point; curveSteps 8 adds 8 points.
    for (int i = 1; i <= curveSteps; ++i) {
        // This is the quadratic Bézier. From 0 with control 100 to 0, t = 0.5 gives 0.25·0 +
        // 0.5·100 + 0.25·0 = 50.
        const double t = double(i) / curveSteps, u = 1 - t;
        lineTo(u * u * fromX + 2 * u * t * controlX + t * t * x, u * u * fromY + 2 * u * t * controlY + t * t * y);
    }
}

void ReGlyphOutline::cubicTo(double control1X, double control1Y, double control2X, double control2Y, double x,
                             double y)
{
    const double fromX = lastX, fromY = lastY;
    for (int i = 1; i <= curveSteps; ++i) {
        const double t = double(i) / curveSteps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        lineTo(a * fromX + b * control1X + c * control2X + d * x, a * fromY + b * control1Y + c * control2Y + d * y);
    }
}

bool ReGlyphOutline::read(FT_Outline_* outline, double emUnits)
{
    // Clearing first means both failure returns leave the contours empty.
    contours.clear();
    if (!outline || !(emUnits > 0))
        return false;
    // It is stored before decomposing, since lineTo divides by it.
    unitsPerEm = emUnits;
    // Zeroed funcs leave shift and delta at 0, so FreeType passes the coordinates unscaled.
    FT_Outline_Funcs funcs = {};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        static_cast<ReGlyphOutline*>(user)->moveTo(double(to->x), double(to->y));
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<ReGlyphOutline*>(user)->lineTo(double(to->x), double(to->y));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        static_cast<ReGlyphOutline*>(user)->conicTo(double(control->x), double(control->y), double(to->x),
                                                    double(to->y));
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
        static_cast<ReGlyphOutline*>(user)->cubicTo(double(control1->x), double(control1->y), double(control2->x),
                                                    double(control2->y), double(to->x), double(to->y));
        return 0;
    };
    if (FT_Outline_Decompose(outline, &funcs, this) == 0)
        return true;
    // A failed walk drops the contours it had already built.
    contours.clear();
    return false;
}
