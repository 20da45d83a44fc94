/*
 * Hit-tests marks against a pick point held in world units and in the current local coordinates.
 * The local point is mapped again after every push and pop, and all drawing calls do nothing.
 * setPickPoint maps through the top transform, so it belongs after the transform stack is set; it
 * also clears the hit and the clip. Each mark that contains the point overwrites the hit, so the
 * last matching mark wins.
 */
#include "render/RePicker.h"

#include "foundation/BcClassManager.h"

BC_IMPLEMENT_CREATABLE_CLASS(RePicker)

RePicker::RePicker() = default;

RePicker::~RePicker() = default;

void RePicker::setPickPoint(const GePoint2d& point)
{
    pickPoint = point;
    updateLocalPickPoint();
    hitElement = nullptr;
    hitPath = EdPath();
    clipOn = false;
    clipX = 0.0;
}

bool RePicker::begin(QuorvaneDocument*, double, double, double, double)
{
    return true;
}

void RePicker::end(double, double) {}

bool RePicker::isClipped() const
{
    // clipX and pickPoint are both world x, so the comparison ignores any transform pushed since
    // the clip was set.
    return clipOn && clipX > pickPoint.x;
}

void RePicker::hit(MnElement* element)
{
    hitElement = element;
    // Takes the path the composer set just before this mark.
    hitPath = pickPath;
}

void RePicker::markFrame(const GeBox2d& outer, const GeBox2d& inner, MnElement* element)
{
    if (isClipped())
        return;
    // Hits only the ring between the two boxes; a point inside the inner box misses.
    if (outer.contains(localPickPoint) && !inner.contains(localPickPoint))
        hit(element);
}

void RePicker::markRect(const GePoint2d& corner, double width, double height, MnElement* element)
{
    if (isClipped())
        return;
    if (localPickPoint.isInRect(corner, width, height))
        hit(element);
}

void RePicker::markSpan(const GePoint2d& from, const GePoint2d& to, MnElement* element)
{
    // The qualified call skips virtual dispatch, so a subclass markRect that forwards to markSpan,
    // as RePartExtents does, cannot loop back through here.
    RePicker::markRect(from, to.x - from.x, to.y - from.y, element);
}

bool RePicker::takesMark(const MnElement*) const
{
    return true;
}

bool RePicker::isVisibleX(double, double, double)
{
    return true;
}

bool RePicker::isVisible(double, double, double, double, double)
{
    return true;
}

void RePicker::updateLocalPickPoint()
{
    // Marks without geometry need no point to test.
    if (marksOnly)
        return;
    // The inverse of the top transform maps the world point into the local coordinates that marks
    // use.
    localPickPoint = topTransform().inverse().transform(pickPoint);
}

void RePicker::pushScale(double centreX, double centreY, double factor)
{
    // Marks without geometry need neither a local point nor a visible box:
    // the transform alone is kept, for the composers that read it.
    if (marksOnly) {
        // Leaves the visible box and the local point untouched, matching the early return in
        // updateLocalPickPoint.
        transforms.add(topTransform() * GeMatrix2d::scaling(centreX, centreY, factor));
        return;
    }
    ReRenderer::pushScale(centreX, centreY, factor);
    updateLocalPickPoint();
}

void RePicker::pushYRotation(double pivotX, double degrees)
{
    ReRenderer::pushYRotation(pivotX, degrees);
    updateLocalPickPoint();
}

void RePicker::popTransform()
{
    if (marksOnly) {
        // Keeps the identity at the bottom, as ReRenderer::popTransform does.
        if (transforms.count() > 1)
            transforms.removeAt(transforms.count() - 1);
        return;
    }
    ReRenderer::popTransform();
    updateLocalPickPoint();
}

void RePicker::setColor(int, int, int, int) {}

void RePicker::fillQuad(double, double, double, double, double, double, double, double) {}

void RePicker::fillMesh(const double*, int, const int*, int, double, double, double, double) {}

void RePicker::fillEllipse(double, double, double, double, double, int) {}

void RePicker::strokeCurve(const GeSpline2d*, double, double) {}

void RePicker::strokeArc(double, double, double, double, double, double, double) {}

void RePicker::drawDashedRect(double, double, double, double) {}

void RePicker::drawText(const BcString&, double, double, double, int, bool) {}

void RePicker::setClip(bool on, double minimumX)
{
    clipOn = on;
    // Converts the clip line to world x once, when it is set, so later pushes do not move it.
    clipX = on ? topTransform().transform(GePoint2d(minimumX, 0.0)).x : 0.0;
}
