/*
 * Maps the renderer's drawing calls onto a page device in integer logical units of 0.01 mm. begin
 * places a view of viewWidth centred on the given point, takes its height from the first
 * sheet-music work, sets the scale so the view spans 21000 units, and moves the device's window
 * origin to the view's top-left corner. Each point passes through topTransform, then scale, then
 * truncation. Quads, meshes, ellipses, curves and arcs all become triangles for fillTriangles;
 * curves and arcs first become a band between two sides of points. The points and fan vectors are
 * reused from shape to shape, and setColor, setClip, drawDashedRect and end have empty bodies.
 */
#include "render/ReGDI.h"

#include "editing/QuorvaneDocument.h"
#include "foundation/BcClassManager.h"
#include "foundation/GeArc.h"
#include "model/MnSheetMusic.h"
#include "render/ReFontMetrics.h"
#include "render/ReShapes.h"

#include <algorithm>
#include <cmath>

BC_IMPLEMENT_CREATABLE_CLASS(ReGDI)

// Logical units are 0.01 mm: the drawn width becomes 210 mm.
static constexpr double logicalWidth = 21000.0;

ReGDI::ReGDI()
{
    outputKind = 1;
}

ReGDI::~ReGDI() = default;

// Truncates towards zero, as the device's integer coordinates do, keeping
// far-off points inside the range of int.
static int truncated(double value)
{
    // NaN is the only value unequal to itself, so a NaN coordinate becomes 0 and never reaches the
    // int conversion.
    if (!(value == value))
        return 0;
    // Clamping to ±1e9 keeps the conversion within int's range; the conversion truncates, so 2.7
    // gives 2 and -2.7 gives -2.
    return int(std::clamp(value, -1e9, 1e9));
}

bool ReGDI::begin(QuorvaneDocument* document, double centreX, double centreY, double, double)
{
    // The test also rejects a NaN width, since scale divides by viewWidth.
    if (!document || !pageDevice || !(viewWidth > 0))
        return false;
    const BcArray<MnElement*>& works = document->works();
    // Only the first sheet-music work sets the view. Without one, viewHeight and the corners keep
    // whatever they held before. Larger y is higher: with centre (0, 0) and page height 297, the
    // top is 148.5 and the bottom -148.5.
    for (int i = 0; i < works.count(); ++i) {
        MnElement* work = works[i];
        if (!work || !work->isKindOf(MnSheetMusic::staticClass()))
            continue;
        viewHeight = static_cast<MnSheetMusic*>(work)->pageHeight();
        viewTopLeft = GePoint2d(centreX - viewWidth / 2, centreY + viewHeight / 2);
        viewBottomRight = GePoint2d(centreX + viewWidth / 2, centreY - viewHeight / 2);
        break;
    }
    // With viewWidth 210, the scale is 100 and one drawing unit becomes 1 mm.
    scale = logicalWidth / viewWidth;
    // The device origin is the scaled top-left corner. In the example above, that is (-10500,
    // 14850).
    pageDevice->setWindowOrigin(truncated(scale * viewTopLeft.x), truncated(scale * viewTopLeft.y));
    return true;
}

void ReGDI::end(double, double) {}

void ReGDI::setColor(int, int, int, int) {}

void ReGDI::drawDashedRect(double, double, double, double) {}

void ReGDI::setClip(bool, double) {}

RePageDevice::Point ReGDI::toLogical(double x, double y) const
{
    // Scaled parts and scores print as they are drawn everywhere else.
    GePoint2d p = topTransform().transform(GePoint2d(x, y));
    return RePageDevice::Point{truncated(scale * p.x), truncated(scale * p.y)};
}

void ReGDI::fillQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    if (!pageDevice)
        return;
    const RePageDevice::Point corners[4] = {toLogical(x1, y1), toLogical(x2, y2), toLogical(x3, y3),
                                            toLogical(x4, y4)};
    // The quad's corners 0 to 3 become triangles (0, 3, 1) and (3, 2, 1), which share the diagonal
    // from 1 to 3.
    static const int triangles[6] = {0, 3, 1, 3, 2, 1};
    pageDevice->fillTriangles(corners, 4, triangles, 2);
}

void ReGDI::fillMesh(const double* vertices, int vertexCount, const int* triangles, int triangleCount, double x,
                     double y, double sx, double sy)
{
    if (!pageDevice || !vertices || !triangles || vertexCount <= 0 || triangleCount <= 0)
        return;
    // vertices holds x, y pairs. Each is scaled by sx, sy and moved by x, y before it is mapped.
    points.resize(size_t(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
        points[size_t(v)] = toLogical(x + sx * vertices[2 * v], y + sy * vertices[2 * v + 1]);
    pageDevice->fillTriangles(points.data(), vertexCount, triangles, triangleCount);
}

void ReGDI::fillEllipse(double centreX, double centreY, double radiusX, double radiusY, double angle,
                        int segmentCount)
{
    // Fewer than three segments enclose no area.
    if (!pageDevice || segmentCount < 3)
        return;
    const int n = segmentCount;
    points.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        GePoint2d p = ReShapes::ellipsePoint(i, n, radiusX, radiusY, angle);
        points[size_t(i)] = toLogical(centreX + p.x, centreY + p.y);
    }
    // The fan pivots on point 0: triangle k is (k+2, k+1, 0), giving n-2 triangles. For n = 4
    // these are (2, 1, 0) and (3, 2, 0). A fan from one vertex covers a convex outline such as an
    // ellipse.
    fan.resize(size_t(3 * (n - 2)));
    for (int k = 0; k < n - 2; ++k) {
        fan[size_t(3 * k)] = k + 2;
        fan[size_t(3 * k + 1)] = k + 1;
        fan[size_t(3 * k + 2)] = 0;
    }
    pageDevice->fillTriangles(points.data(), n, fan.data(), n - 2);
}

void ReGDI::fillBand(const GePoint2d* sideA, const GePoint2d* sideB, int count)
{
    if (!pageDevice || count < 2)
        return;
    // The two sides are interleaved: point k of sideA goes to 2k and point k of sideB to 2k+1.
    points.resize(size_t(2 * count));
    for (int k = 0; k < count; ++k) {
        points[size_t(2 * k)] = toLogical(sideA[k].x, sideA[k].y);
        points[size_t(2 * k + 1)] = toLogical(sideB[k].x, sideB[k].y);
    }
    fan.resize(size_t(6 * (count - 1)));
    // Each step from k to k+1 gives two triangles, (a, b, nextA) and (b, nextB, nextA). So count 3
    // makes 4 triangles.
    for (int k = 0; k < count - 1; ++k) {
        const int a = 2 * k, b = 2 * k + 1, nextA = 2 * k + 2, nextB = 2 * k + 3;
        int* t = &fan[size_t(6 * k)];
        t[0] = a;
        t[1] = b;
        t[2] = nextA;
        t[3] = b;
        t[4] = nextB;
        t[5] = nextA;
    }
    pageDevice->fillTriangles(points.data(), 2 * count, fan.data(), 2 * (count - 1));
}

void ReGDI::strokeCurve(const GeSpline2d* curve, double endWidth, double middleWidth)
{
    if (!pageDevice || !curve)
        return;
    // As many segments as the PDF takes.
    const int maxSegments = 32;
    // The arrays hold n+1 points. Clamping n to maxSegments keeps curveBand within them.
    GePoint2d left[maxSegments + 1];
    GePoint2d right[maxSegments + 1];
    const int n = std::min(ReShapes::curveSegments(viewWidth, *curve, false), maxSegments);
    // When curveBand fails, nothing is drawn.
    if (!ReShapes::curveBand(*curve, n, endWidth, middleWidth, left, right))
        return;
    fillBand(left, right, n + 1);
}

void ReGDI::strokeArc(double x1, double y1, double x2, double y2, double bulge, double endWidth, double middleWidth)
{
    GeArc outer, inner;
    if (!pageDevice || !ReShapes::arcBoundaries(x1, y1, x2, y2, bulge, endWidth, middleWidth, &outer, &inner))
        return;
    // Both boundaries are sampled at the fractions k/last, from 0 to 1, so outer point k faces
    // inner point k.
    const int last = ReShapes::arcPoints - 1;
    GePoint2d outside[ReShapes::arcPoints];
    GePoint2d inside[ReShapes::arcPoints];
    for (int k = 0; k <= last; ++k) {
        outside[k] = ReShapes::arcPoint(outer, double(k) / last);
        inside[k] = ReShapes::arcPoint(inner, double(k) / last);
    }
    fillBand(outside, inside, ReShapes::arcPoints);
}

void ReGDI::drawText(const BcString& text, double x, double y, double size, int font, bool underline)
{
    if (!pageDevice || text.isEmpty())
        return;
    // A font out of range falls back to font 0 for both the device and glyphOf.
    if (font < 0 || font >= ReFontMetrics::fontCount)
        font = 0;
    // At the em the text is measured at, as the PDF sets it.
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    GePoint2d at = topTransform().transform(GePoint2d(x, y));
    // The size goes through the top transform too, so text in a scaled part grows with its shapes.
    double mappedSize = ReShapes::mappedLength(topTransform(), size);
    pageDevice->drawText(text, truncated(scale * at.x), truncated(scale * at.y),
                         truncated(scale * mappedSize * metrics.textScale()), font);
    if (!underline)
        return;
    // Under the advance of the text, as the PDF draws it.
    double advance = 0.0;
    const char16_t* units = text.chars();
    // codeAt moves i past the code it reads.
    for (int i = 0; i < text.length();)
        advance += metrics.glyphOf(font, ReFontMetrics::codeAt(units, text.length(), &i)).cellIncrementX;
    // A text with no advance gets no underline.
    if (advance == 0.0)
        return;
    // The summed cell increments are scaled by size and textScale, the same factors that scale the
    // drawn text.
    const double length = advance * size * metrics.textScale();
    const double r = ReFontMetrics::underlineHalfThickness(size, font);
    const double base = metrics.underlineTop(size, font) + y;
    // The bar runs from x to x+length and goes 2r down from base. It stays in local coordinates
    // because fillQuad applies topTransform itself.
    fillQuad(x, base, x, base - 2 * r, x + length, base - 2 * r, x + length, base);
}
