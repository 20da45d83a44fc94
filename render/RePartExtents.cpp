/*
 * Turns each rectangle into a corner-to-corner span and keeps only rightward spans, lowering
 * leftmostX and storing each kept span's box.
 */
#include "render/RePartExtents.h"

RePartExtents::RePartExtents() = default;

RePartExtents::~RePartExtents() = default;

void RePartExtents::markRect(const GePoint2d& corner, double width, double height, MnElement* element)
{
    markSpan(corner, GePoint2d(corner.x + width, corner.y + height), element);
}

void RePartExtents::markSpan(const GePoint2d& from, const GePoint2d& to, MnElement*)
{
    // A span of zero width counts as leftward.
    if (to.x <= from.x)
        return;
    if (from.x < leftmostX)
        leftmostX = from.x;
    labels.push_back(GeBox2d(from, to));
}
