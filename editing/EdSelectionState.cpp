/*
 * Resets an undo step's selection record and compares the others' lists. Copies of a state share
 * one immutable array, so a comparison first checks whether both hold the same array before
 * comparing entry by entry.
 */
#include "editing/EdSelectionState.h"

#include <utility>

EdSelectionState::EdSelectionState() : foldedItems(8) {}

void EdSelectionState::clear()
{
    selectedPaths.clear();
    otherPaths.removeAll();
    cursorStaff = EdNotePath();
    cursorVoice = -1;
    cursorTime = 0;
    foldedItems.removeAll();
    foldsKnown = false;
}

bool EdSelectionState::Other::operator==(const Other& other) const
{
    // The owner is compared through the note path built from it.
    return position == other.position && path.workIndex == other.path.workIndex && path.slot == other.path.slot &&
           path.index == other.path.index && EdNotePath(path.owner) == EdNotePath(other.path.owner);
}

void EdSelectionState::OtherList::assign(const BcArray<Other>& others)
{
    // An empty selection keeps no array, so count() answers zero just as after removeAll().
    if (others.isEmpty()) {
        list.reset();
        return;
    }
    auto kept = std::make_shared<BcArray<Other>>();
    kept->assign(others.data(), others.count());
    list = std::move(kept);
}

bool EdSelectionState::OtherList::operator==(const BcArray<Other>& others) const
{
    if (count() != others.count())
        return false;
    for (int i = 0; i < others.count(); ++i) {
        if (!((*list)[i] == others[i]))
            return false;
    }
    return true;
}

bool EdSelectionState::OtherList::operator==(const OtherList& other) const
{
    if (list == other.list)
        return true;
    // A null list equals only an empty one.
    return other.list ? *this == *other.list : count() == 0;
}
