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
    // A whole score selected holds a dozen classes many thousand times:
    // each class is tested once.
    struct ClassAnswer
    {
        const BcClass* elementClass;
        bool opensScope;
    };
    BcArray<ClassAnswer> answers;
    const BcArray<MnElement*> none;
    const BcArray<MnElement*>& selected = target ? target->elementArray() : none;
    // The elements lie far apart in memory: those a few places ahead are
    // fetched while one is tested.
    constexpr int ahead = 8;
    for (int i = 0; i < selected.count(); ++i) {
        if (i + ahead < selected.count())
            __builtin_prefetch(selected[i + ahead]);
        MnElement* element = selected[i];
        const BcClass* elementClass = element->dynamicClass();
        int known = 0;
        while (known < answers.count() && answers[known].elementClass != elementClass)
            ++known;
        if (known == answers.count())
            answers.add({elementClass, isContainer(element) && !(cls && element->isKindOf(cls))});
        if (!answers[known].opensScope)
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
    // Only containers are in scope, and an element is marked mostly right
    // after another of its owner's: its owner's answer is kept.
    const MnElement* owner = element->parent();
    if (owner && owner == lastOwner)
        return lastOwnerInScope || contains(element);
    if (owner) {
        lastOwner = owner;
        lastOwnerInScope = isOwnerInScope(owner);
        if (lastOwnerInScope)
            return true;
    }
    return contains(element) || (!owner && scopePageNumbers.indexOf(element) >= 0);
}

bool EdSelectAll::isOwnerInScope(const MnElement* element) const
{
    // Looked up from the work down: with whole works selected the first
    // answers, and a score's elements are a few owners deep.
    constexpr int deepest = 16;
    const MnElement* owners[deepest];
    int depth = 0;
    const MnElement* up = element;
    for (; up && depth < deepest; up = up->parent())
        owners[depth++] = up;
    for (; up; up = up->parent()) {
        if (contains(up))
            return true;
    }
    while (depth > 0) {
        if (contains(owners[--depth]))
            return true;
    }
    return false;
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
    lastOwner = nullptr;
}
