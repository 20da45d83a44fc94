#include "model/MnPartGroup.h"

#include "model/EdPath.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"

#include <cmath>

// A group's bracket runs from the top line of its first staff down to the
// bottom line of its last staff, or on down over that staff's tablature.
// Its two handles drag the ends of the bracket from staff to staff.

bool MnPartGroup::hasValidRange() const
{
    return groupScore && groupStaffCount >= 1 && groupFirstStaff >= 0 && lastStaff() < groupScore->staffCount();
}

static bool isGroupHandlePath(const EdPath* path)
{
    return path && !path->isUnset() && path->kind() == EdPath::KindPartGroup;
}

// How much further down than stored a staff, and its tablature under it,
// stand in the system a picked half of the bracket names: pages move the
// staves apart where their words need room. None for a path that names no
// system, or a score not on pages.
namespace {
struct MnGroupSystemDrops
{
    MnGroupSystemDrops(const MnScore* score, const EdPath* path)
        : sheet(score->sheetMusic()), firstMeasure(path && !path->isUnset() ? path->level(6) : -1)
    {
        if (!sheet || score->staffCount() == 0 || firstMeasure >= score->staff(0)->measureCount())
            firstMeasure = -1;
    }
    double staff(int k) const { return firstMeasure >= 0 ? sheet->staffDrop(firstMeasure, k) : 0.0; }
    double tablature(int k) const { return firstMeasure >= 0 ? sheet->tablatureDrop(firstMeasure, k) : 0.0; }

    const MnSheetMusic* sheet;
    int firstMeasure;
};
} // namespace

GePoint2d MnPartGroup::dragPosition(const EdPath* path) const
{
    if (!isGroupHandlePath(path) || !hasValidRange())
        return position();
    const MnGroupSystemDrops drops(groupScore, path);
    const int last = lastStaff();
    GePoint2d top = groupScore->staff(groupFirstStaff)->position();
    top.y -= drops.staff(groupFirstStaff);
    if (path->level(5) != 0) {
        // The bracket as the system draws it (ReSystem::composeGroupLabel).
        double drawn = height() + drops.staff(last) - drops.staff(groupFirstStaff);
        if (groupCoversTablature && groupScore->staff(last)->tablature())
            drawn += drops.tablature(last);
        top.y -= drawn;
    }
    return top;
}

void MnPartGroup::staffAtHeight(double y, const EdPath* path, int& staffIndex, bool& inTablature) const
{
    // Each staff owns the band down to halfway between its bottom (or its
    // tablature's) and the next staff's top line; a staff with a tablature
    // gives the lower half of its own band, from halfway between its bottom
    // line and the tablature's top, to the tablature.
    const MnGroupSystemDrops drops(groupScore, path);
    auto staffTop = [&](int k) { return groupScore->staff(k)->position().y - drops.staff(k); };
    auto tablatureTop = [&](int k, const MnTablature* tablature) {
        return staffTop(k) + tablature->position().y * groupScore->staff(k)->partScale() - drops.tablature(k);
    };
    const int count = groupScore->staffCount();
    int index = count - 1;
    for (int i = 0; i + 1 < count; ++i) {
        const MnStaff* staff = groupScore->staff(i);
        const MnTablature* tablature = staff->tablature();
        const double bottom = tablature ? tablatureTop(i, tablature) - tablature->height() * staff->partScale()
                                        : staffTop(i) - staff->height();
        if (y > (bottom + staffTop(i + 1)) / 2) {
            index = i;
            break;
        }
    }
    const MnStaff* staff = groupScore->staff(index);
    inTablature = false;
    if (const MnTablature* tablature = staff->tablature())
        inTablature = y < (staffTop(index) - staff->height() + tablatureTop(index, tablature)) / 2;
    staffIndex = index;
}

bool MnPartGroup::dragTo(const GePoint2d& point, const EdPath* path)
{
    if (!isGroupHandlePath(path) || !hasValidRange())
        return false;
    int staff = 0;
    bool inTablature = false;
    staffAtHeight(point.y, path, staff, inTablature);
    const int first = groupFirstStaff;
    const int last = lastStaff();

    if (path->level(5) != 0) {
        // Bottom handle: the nearest range from the first staff down to the
        // point's staff, or back toward the current end, that the score
        // allows.
        for (int end = staff; (end > first || (end == first && inTablature)) && end != last;
             end += end < last ? 1 : -1) {
            if (groupScore->canGroupStaves(first, end - first + 1)) {
                groupStaffCount = end - first + 1;
                groupCoversTablature = inTablature;
                return true;
            }
        }
        if (groupCoversTablature == inTablature || (groupStaffCount == 1 && !inTablature))
            return false;
        groupCoversTablature = inTablature;
        return true;
    }

    // Top handle: the nearest range from the point's staff down to the
    // current last staff that the score allows.
    const bool lastTablature = groupCoversTablature && groupScore->staff(last)->tablature();
    for (int begin = staff; (begin < last || (begin == last && lastTablature)) && begin != first;
         begin += begin < first ? 1 : -1) {
        if (groupScore->canGroupStaves(begin, last - begin + 1)) {
            groupFirstStaff = begin;
            groupStaffCount = last - begin + 1;
            return true;
        }
    }
    return false;
}
