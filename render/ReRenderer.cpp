/*
 * Holds the transform stack, view box and visibility tests that every back end shares, and runs a
 * frame. setView resets the stack and view, begin may refuse the frame, a ReSystem composes
 * through the virtual drawing calls, then the drag rectangle and guide lines are drawn before end.
 * The visible box is the view box mapped back through the inverse of the top transform, refreshed
 * on each push and pop, so composers can cull in local units. The default mark, depth and
 * guide-line calls do nothing, and textured and 3-D quads fall back to flat quads.
 */
#include "render/ReRenderer.h"

#include "foundation/BcClassManager.h"
#include "foundation/BcSettings.h"
#include "foundation/BcString.h"
#include "model/EdGuideLine.h"
#include "model/MnCache.h"
#include "render/ReFontMetrics.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cmath>

BC_IMPLEMENT_CLASS(ReRenderer)

ReRenderer::ReRenderer()
    : transforms(8)
{
    // topTransform reads the last element, so the stack must never be empty.
    transforms.add(GeMatrix2d::identity);
}

ReRenderer::~ReRenderer() = default;

void ReRenderer::setSettingColor(BcSettings::Key key)
{
    const int color = BcSettings::current().value(key);
    // Example: the value 0x00FF8000 gives r 0x00, g 0x80, b 0xFF.
    setColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

bool ReRenderer::add(MnElement* element)
{
    // An element that is already in the set (the base add answers false) leaves the preview as it
    // was.
    if (!EdSelection::add(element))
        return false;
    previewNotePath = EdNotePath();
    return true;
}

void ReRenderer::takeAll(EdElementList& elements)
{
    // Comparing counts resets the preview only when the take actually added elements.
    const int before = count();
    EdSelection::takeAll(elements);
    if (count() > before)
        previewNotePath = EdNotePath();
}

bool ReRenderer::remove(MnElement* element)
{
    // Removing an element leaves the note-entry preview in place.
    return EdSelection::remove(element);
}

void ReRenderer::markFrame(const GeBox2d&, const GeBox2d&, MnElement*) {}

void ReRenderer::markRect(const GePoint2d&, double, double, MnElement*) {}

void ReRenderer::markSpan(const GePoint2d&, const GePoint2d&, MnElement*) {}

bool ReRenderer::isVisibleX(double x, double width, double margin)
{
    double left = visibleBox.a.x;
    double right = visibleBox.b.x;
    // Example: with a visible x range of 0..100, a box at x 105 of width 10 is hidden with margin
    // 0, but visible with margin 5, because 100 >= 100 and touching counts.
    return right >= x - margin && x + width + margin >= left;
}

bool ReRenderer::isVisible(double x, double y, double width, double height, double margin)
{
    double left = visibleBox.a.x;
    double top = visibleBox.a.y;
    double right = visibleBox.b.x;
    double bottom = visibleBox.b.y;
    // y grows upward: a.y is the top and b.y the bottom, and the box tested spans y - height .. y.
    return right >= x - margin && y + margin >= bottom && x + width + margin >= left && top >= y - height - margin;
}

void ReRenderer::updateVisibleBox()
{
    GeMatrix2d inverse = topTransform().inverse();
    // Maps the fixed view corners back into the current local coordinates.
    visibleBox = GeBox2d(inverse.transform(viewTopLeft), inverse.transform(viewBottomRight));
}

void ReRenderer::pushScale(double centreX, double centreY, double factor)
{
    // The new scaling is composed onto the current top, so nested scales build on one another.
    transforms.add(topTransform() * GeMatrix2d::scaling(centreX, centreY, factor));
    updateVisibleBox();
}

void ReRenderer::pushYRotation(double pivotX, double)
{
    // Only the pivot translation is kept; the angle has no effect here.
    transforms.add(topTransform() * GeMatrix2d::translation(pivotX, 0.0));
    updateVisibleBox();
}

void ReRenderer::popTransform()
{
    // An unbalanced pop must not take the identity away: every later push
    // and visibility test reads the top element.
    if (transforms.count() > 1)
        transforms.removeAt(transforms.count() - 1);
    updateVisibleBox();
}

void ReRenderer::pushDepth(double) {}

void ReRenderer::popDepth() {}

bool ReRenderer::measureText(const BcString& text, double size, int font, bool underline, double* x, double* y,
                             double* width, double* height)
{
    // The default shares the common text measurement, so back ends without their own measurement
    // agree on layout.
    return measureTextExtent(text, size, font, underline, x, y, width, height);
}

void ReRenderer::fillTexturedQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4)
{
    fillQuad(x1, y1, x2, y2, x3, y3, x4, y4);
}

void ReRenderer::fillQuad3d(double x1, double y1, double, double x2, double y2, double, double x3, double y3, double,
                            double x4, double y4, double)
{
    fillQuad(x1, y1, x2, y2, x3, y3, x4, y4);
}

void ReRenderer::drawGuideLine(const EdGuideLine*) {}

void ReRenderer::setView(double centreX, double centreY, double width, double pixelWidth, double pixelHeight)
{
    viewWidth = width;
    // A window without width (minimised, not yet laid out) gets no height
    // rather than an infinite one.
    viewHeight = pixelWidth > 0.0 ? pixelHeight / pixelWidth * width : 0.0;
    viewTopLeft = GePoint2d(centreX - viewWidth / 2, centreY + viewHeight / 2);
    viewBottomRight = GePoint2d(centreX + viewWidth / 2, centreY - viewHeight / 2);
    // Drops any transforms left over from a previous frame.
    transforms.removeAll();
    transforms.add(GeMatrix2d::identity);
    visibleBox = GeBox2d(viewTopLeft, viewBottomRight);
}

bool ReRenderer::render(QuorvaneDocument* document, double centreX, double centreY, double width, double pixelWidth,
                        double pixelHeight, int mouseX, int mouseY)
{
    // The cache lives exactly as long as this frame's composition.
    MnCache cache;
    setView(centreX, centreY, width, pixelWidth, pixelHeight);
    this->mouseX = mouseX;
    this->mouseY = mouseY;
    // The extrusion height is reset so no value carries over from the previous frame.
    extrusionHeight = 0.0;
    if (!begin(document, centreX, centreY, pixelWidth, pixelHeight))
        return false;

    ReSystem system(this);
    system.compose(document);

    // A rectangle is drawn only when the drag corners are more than 1e-10 apart.
    if (std::hypot(dragEnd.x - dragStart.x, dragEnd.y - dragStart.y) > 1e-10)
        drawDashedRect(dragStart.x, dragStart.y, dragEnd.x, dragEnd.y);
    if (guideLines) {
        for (int i = 0; i < guideLines->count(); ++i)
            drawGuideLine((*guideLines)[i]);
        // The tool hands its lines over again before each frame.
        guideLines = nullptr;
    }
    end(pixelWidth, pixelHeight);
    return true;
}

bool ReRenderer::renderSheetPage(MnSheetMusic* sheet, int clefMode, int measuresPerSystem, double centreX,
                                 double centreY, double width, double pixelWidth, double pixelHeight, double leastLine)
{
    MnCache cache;
    setView(centreX, centreY, width, pixelWidth, pixelHeight);
    mouseX = 0;
    mouseY = 0;
    extrusionHeight = 0.0;
    // A sheet page has no document, so begin receives null.
    if (!begin(nullptr, centreX, centreY, pixelWidth, pixelHeight))
        return false;

    ReSystem system(this);
    // leastLine can only thicken the staff lines, never thin them.
    system.staffLineThickness = std::max(system.staffLineThickness, leastLine);
    system.composeSheetPage(sheet, clefMode, measuresPerSystem);
    end(pixelWidth, pixelHeight);
    return true;
}
