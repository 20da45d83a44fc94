// The score's measurements of a system's head: how far the labels reach to
// the left of the staves, the part groups that nest, the scale of the
// largest part, and the widths of the clef, key and time columns.

#include "model/MnCache.h"
#include "model/MnMeasurer.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"

#include <algorithm>
#include <cmath>

// Finds the widest group that lies within the parent's staves (or within all staves when there is
// no parent) and holds the staff, skipping the parent itself and any group spanning exactly the
// parent's range. For example, with a parent over staves 0–5 and groups over 1–3 and 2–3, staff 2
// yields the 1–3 group. On a tie in size the group found first is kept, because the comparison is
// strict.
MnPartGroup* MnScore::childPartGroup(int staff, const MnPartGroup* parent) const
{
    int first = parent ? parent->firstStaff() : 0;
    int last = parent ? parent->lastStaff() : staffCount() - 1;
    MnPartGroup* widest = nullptr;
    for (int i = 0; i < groups.count(); ++i) {
        MnPartGroup* group = groups[i];
        if (group == parent || !group->containsStaff(staff))
            continue;
        if (group->firstStaff() < first || group->lastStaff() > last)
            continue;
        if (parent && group->firstStaff() == first && group->lastStaff() == last)
            continue;
        if (!widest || group->staffCount() > widest->staffCount())
            widest = group;
    }
    return widest;
}

double MnScore::scaledByLargestPart(double length) const
{
    // With no parts there is no scale to take, so every scaled length comes out as zero.
    if (parts.isEmpty())
        return 0.0;
    double largest = parts[0]->partScale();
    for (int i = 1; i < parts.count(); ++i)
        largest = std::max(largest, parts[i]->partScale());
    return length * largest;
}

GeVector2d MnScore::partsExtents(bool abbreviated) const
{
    // The y component is the negated height, so the extent runs downward from the score's origin.
    return GeVector2d(partsLeftExtent(abbreviated), -height());
}

double MnScore::partsLeftExtent(bool abbreviated) const
{
    // Pagination asks for the labels of every later system; they are laid
    // out once per pass.
    const int variant = abbreviated ? 1 : 0;
    // Each variant keeps its own stamp, so asking for the abbreviated labels does not throw away
    // the cached full ones, or the other way round.
    if (!MnCache::isCurrent(extentsStamps[variant])) {
        extentsLeft[variant] = MnMeasurer::current().labelsLeftmostX(*this, abbreviated);
        extentsStamps[variant] = MnCache::currentStamp();
    }
    return extentsLeft[variant];
}

double MnScore::clefWidth() const
{
    // Eight units at the largest part's scale: a part at scale 1.25 gives 10.0.
    return scaledByLargestPart(8.0);
}

double MnScore::keySignatureWidth(int time, bool changesOnly, double gap) const
{
    double widest = 0.0;
    double widestGap = 0.0;
    for (int i = 0; i < staves.count(); ++i) {
        const MnStaff* staff = staves[i];
        const MnStaffDefinition* definition = staff->definitionAt(time, changesOnly);
        // When only changes are asked for, staves whose key does not change at this time add
        // nothing to the width.
        if (!definition || (changesOnly && !definition->changesKey()))
            continue;
        int fifths = definition->key();
        // A change to no key shows the naturals that cancel the old one.
        if (fifths == 0 && changesOnly && definition != staff)
            fifths = staff->definitionAt(time - 1, false)->key();
        const double scale = parts[i]->partScale();
        // Each fifth counts two units at the part's scale: three flats (-3) at scale 1.0 give 6.0,
        // and with a gap of 2.0 the result is 8.0.
        const double width = std::abs(fifths) * 2.0 * scale;
        widest = std::max(widest, width);
        if (width > 0.0)
            widestGap = std::max(widestGap, gap * scale);
    }
    // The gap is taken only from staves that show a key, so a column with no key at all has zero
    // width.
    return widest > 0.0 ? widest + widestGap : 0.0;
}

double MnScore::startChangesWidth(int time) const
{
    // The gap of 2.0 is added separately for the key changes and for the time changes.
    return keySignatureWidth(time, true, 2.0) + timeSignatureWidth(time, 2.0);
}

double MnScore::timeSignatureWidth(int time, double gap) const
{
    double widest = 0.0;
    double widestGap = 0.0;
    bool any = false;
    for (int i = 0; i < staves.count(); ++i) {
        const MnStaffDefinition* definition = staves[i]->definitionAt(time, true);
        if (!definition || !definition->changesTime())
            continue;
        const double scale = parts[i]->partScale();
        widest = std::max(widest, definition->timeSignatureWidth() * scale);
        widestGap = std::max(widestGap, gap * scale);
        any = true;
    }
    // The flag rather than the width decides the result, so a changed time signature still
    // contributes its gap even if its own width is zero.
    return any ? widest + widestGap : 0.0;
}

double MnScore::keyColumnWidth(int time, bool withGap) const
{
    double widest = 0.0;
    double keyedScale = 0.0;
    for (int i = 0; i < staves.count(); ++i) {
        const int fifths = staves[i]->definitionAt(time, false)->key();
        const double scale = parts[i]->partScale();
        widest = std::max(widest, std::abs(fifths) * 2.0 * scale);
        if (fifths != 0)
            keyedScale = std::max(keyedScale, scale);
    }
    // The gap follows the largest scale among the keyed staves only. For example, two fifths at
    // scale 0.8 give 3.2, plus 1.6 of gap, for 4.8.
    return widest + (withGap ? 2.0 * keyedScale : 0.0);
}

double MnScore::systemHeaderWidth(int time) const
{
    // The time column is added without a gap, and it is non-zero only where a staff changes time
    // at this point.
    return clefWidth() + keyColumnWidth(time, true) + timeSignatureWidth(time, 0.0);
}
