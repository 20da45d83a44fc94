#include "commands/EdSelectAll.h"

#include "foundation/BcClass.h"
#include "model/MnElement.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReSystem.h"

static bool isContainer(const MnElement* element)
{
    return element->isKindOf(MnSheetMusic::staticClass()) || element->isKindOf(MnScore::staticClass())
        || element->isKindOf(MnStaff::staticClass()) || element->isKindOf(MnMeasure::staticClass());
}

EdSelectAll::EdSelectAll(EdSelection* target, const BcClass* cls) : target(target), wanted(cls)
{
    // Only which elements are marked, and in which order, counts here.
    marksOnly = true;
    for (int i = 0; target && i < target->count(); ++i) {
        MnElement* element = target->element(i);
        if (isContainer(element) && !(cls && element->isKindOf(cls)))
            EdSelection::add(element);
    }
}

EdSelectAll::~EdSelectAll()
{
    handOver();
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
    return false;
}

void EdSelectAll::select(MnElement* element)
{
    if (!element || !target)
        return;
    // The layout marks many elements several times in a row (a measure's
    // lines, a pedal's pieces): the element taken last needs no lookup.
    if (!picked.empty() && picked.back() == element)
        return;
    if (wanted && !element->isKindOf(wanted))
        return;
    if (isInScope(element))
        picked.push_back(element);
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
    if (target) {
        // One allocation for the whole score, not a growing index.
        target->reserve(target->count() + int(picked.size()));
        for (MnElement* element : picked)
            target->add(element);
    }
    std::vector<MnElement*>().swap(picked);
}
