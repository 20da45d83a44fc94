#include "commands/EdSelectAll.h"

#include "editing/EdAddressSet.h"
#include "foundation/BcClass.h"
#include "model/MnElement.h"
#include "model/MnMeasure.h"
#include "model/MnPageNumber.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReSystem.h"

#include <memory>
#include <utility>

static bool isContainer(const MnElement* element)
{
    return element->isKindOf(MnSheetMusic::staticClass()) || element->isKindOf(MnScore::staticClass())
        || element->isKindOf(MnStaff::staticClass()) || element->isKindOf(MnMeasure::staticClass());
}

// The addresses of the elements picked, kept per thread for the next
// picker, as its blocks run to megabytes for a whole score and memory taken
// afresh costs more to touch than the marking itself. A picker made while
// another holds it has a set of its own.
static std::unique_ptr<EdAddressSet>& idlePickedSet()
{
    thread_local std::unique_ptr<EdAddressSet> idle;
    return idle;
}

EdSelectAll::EdSelectAll(EdSelection* target, const BcClass* cls) : target(target), wanted(cls)
{
    EdElementList::takeStorage(picked);
    if (target)
        target->lendStorage(picked);
    pickedSet = std::move(idlePickedSet());
    if (!pickedSet)
        pickedSet = std::make_unique<EdAddressSet>();
    // Only which elements are marked, and in which order, counts here.
    marksOnly = true;
    for (int i = 0; target && i < target->count(); ++i) {
        MnElement* element = target->element(i);
        if (!isContainer(element) || (cls && element->isKindOf(cls)))
            continue;
        EdSelection::add(element);
        if (element->isKindOf(MnSheetMusic::staticClass()))
            scopePageNumbers.add(static_cast<MnSheetMusic*>(element)->pageNumberTemplate());
    }
}

EdSelectAll::~EdSelectAll()
{
    handOver();
    EdElementList::keepStorage(picked);
    std::unique_ptr<EdAddressSet>& idle = idlePickedSet();
    if (!idle)
        idle = std::move(pickedSet);
}

void EdSelectAll::markFrame(const GeBox2d&, const GeBox2d&, MnElement* element)
{
    select(element);
}

void EdSelectAll::markRect(const GePoint2d&, double, double, MnElement* element)
{
    select(element);
}

void EdSelectAll::markSpan(const GePoint2d&, const GePoint2d&, MnElement* element)
{
    select(element);
}

bool EdSelectAll::isInScope(const MnElement* element) const
{
    if (isEmpty())
        return true;
    for (const MnElement* up = element; up; up = up->parent()) {
        if (contains(up))
            return true;
    }
    return !element->parent() && scopePageNumbers.indexOf(element) >= 0;
}

bool EdSelectAll::takesMark(const MnElement* element) const
{
    if (!element || !target || (wanted && !element->isKindOf(wanted)))
        return false;
    return !pickedSet->contains(element) && isInScope(element);
}

void EdSelectAll::select(MnElement* element)
{
    if (!element || !target || element == lastMarked)
        return;
    lastMarked = element;
    if (wanted && !element->isKindOf(wanted))
        return;
    // The list keeps the first mark of each element.
    if (isInScope(element) && pickedSet->insert(element))
        picked.appendNew(element);
}

void EdSelectAll::composeDocument(QuorvaneDocument* document)
{
    collect(document);
    handOver();
}

void EdSelectAll::collect(QuorvaneDocument* document)
{
    ReSystem system(this);
    system.compose(document);
}

void EdSelectAll::handOver()
{
    // The selection, emptied by the command, takes the list whole.
    if (target)
        target->takeAll(picked);
    picked.clear();
    pickedSet->clear();
    lastMarked = nullptr;
}
