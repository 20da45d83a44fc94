#include "commands/EdSelectAll.h"

#include "editing/EdAddressSet.h"
#include "editing/QuorvaneDocument.h"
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

namespace
{
enum class Container
{
    none,
    sheet,
    score,
    staff,
    measure
};

Container containerKind(const MnElement* element)
{
    return element->isKindOf(MnSheetMusic::staticClass()) ? Container::sheet
           : element->isKindOf(MnScore::staticClass())    ? Container::score
           : element->isKindOf(MnStaff::staticClass())    ? Container::staff
           : element->isKindOf(MnMeasure::staticClass())  ? Container::measure
                                                          : Container::none;
}
} // namespace

// The addresses of the elements picked, kept per thread for the next
// picker, as its blocks run to megabytes for a whole score and memory taken
// afresh costs more to touch than the marking itself. A picker made while
// another holds it has a set of its own.
static std::unique_ptr<EdAddressSet>& idlePickedSet()
{
    thread_local std::unique_ptr<EdAddressSet> idle;
    return idle;
}

EdSelectAll::EdSelectAll(EdSelection* target, const BcClass* cls, const QuorvaneDocument* document)
    : target(target), wanted(cls)
{
    EdElementList::takeStorage(picked);
    if (target)
        target->lendStorage(picked);
    pickedSet = std::move(idlePickedSet());
    if (!pickedSet)
        pickedSet = std::make_unique<EdAddressSet>();
    // Only which elements are marked, and in which order, counts here.
    marksOnly = true;
    // Every sheet in scope leaves nothing out: the scope stays empty, and
    // a whole score selected is not gone through for its containers.
    if (holdsEverySheet(document))
        return;
    // A whole score selected holds a dozen classes many thousand times:
    // each class is tested once.
    struct ClassAnswer
    {
        const BcClass* elementClass;
        // none when the class opens no scope.
        Container container;
    };
    BcArray<ClassAnswer> answers;
    const BcArray<MnElement*> none;
    const BcArray<MnElement*>& selected = target ? target->elementArray() : none;
    // The staves and scores that may lie in scope whole.
    BcArray<MnElement*> wholeStaves;
    BcArray<MnElement*> wholeScores;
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
            answers.add({elementClass, cls && element->isKindOf(cls) ? Container::none : containerKind(element)});
        const Container container = answers[known].container;
        if (container == Container::none)
            continue;
        EdSelection::add(element);
        if (container == Container::sheet)
            scopePageNumbers.add(static_cast<MnSheetMusic*>(element)->pageNumberTemplate());
        else if (container == Container::measure)
            addOnce(wholeStaves, static_cast<MnMeasure*>(element)->staff());
        else if (container == Container::staff)
            addOnce(wholeScores, static_cast<MnStaff*>(element)->score());
    }
    addWholeContainers(wholeStaves, wholeScores);
}

bool EdSelectAll::holdsEverySheet(const QuorvaneDocument* document) const
{
    if (!document || !target)
        return false;
    // The works the layout draws are the sheets and the free scores; the
    // layout marks no free score, which only its staves put in scope.
    const BcArray<MnElement*>& works = document->works();
    BcArray<const MnElement*> missing;
    for (int i = 0; i < works.count(); ++i) {
        const MnElement* work = works[i];
        if (work->isKindOf(MnScore::staticClass()))
            return false;
        if (!work->isKindOf(MnSheetMusic::staticClass()))
            continue;
        if (wanted && work->isKindOf(wanted))
            return false;
        missing.add(work);
    }
    if (missing.isEmpty())
        return false;
    // Looked for in the selection's order, which a whole score selected
    // starts with its sheet, the first element drawn on a page: no index of
    // the whole selection is built for them.
    const BcArray<MnElement*>& selected = target->elementArray();
    for (int i = 0; i < selected.count() && !missing.isEmpty(); ++i) {
        const int at = missing.indexOf(selected[i]);
        if (at >= 0)
            missing.removeAt(at);
    }
    return missing.isEmpty();
}

void EdSelectAll::addOnce(BcArray<MnElement*>& owners, MnElement* owner)
{
    // The measures of a staff come in a row: the last one added answers.
    if (owner && (owners.count() == 0 || owners[owners.count() - 1] != owner) && owners.indexOf(owner) < 0)
        owners.add(owner);
}

void EdSelectAll::addWholeContainers(const BcArray<MnElement*>& staves, BcArray<MnElement*>& scores)
{
    // A staff with every measure in scope is in scope whole, and so is a
    // score with every staff: with what each owns beside them (a staff's
    // words and lines, a score's tempo marks and part names). The layout
    // marks the measures but neither the first staff of a system nor a
    // score that is a work of its own, so a selection of all it marks
    // takes the same again.
    // Only a score that is a work of its own: a sheet's lies inside the
    // sheet, which the layout marks.
    auto opens = [&](const MnElement* container, const MnScore* score) {
        const MnElement* owner = score ? score->parent() : nullptr;
        return !contains(container) && !(wanted && container->isKindOf(wanted)) &&
               !(owner && owner->isKindOf(MnSheetMusic::staticClass()));
    };
    for (int i = 0; i < staves.count(); ++i) {
        auto* staff = static_cast<MnStaff*>(staves[i]);
        if (!opens(staff, staff->score()))
            continue;
        bool whole = true;
        for (int m = 0; m < staff->measureCount() && whole; ++m)
            whole = contains(staff->measure(m));
        if (!whole)
            continue;
        EdSelection::add(staff);
        addOnce(scores, staff->score());
    }
    for (int i = 0; i < scores.count(); ++i) {
        auto* score = static_cast<MnScore*>(scores[i]);
        if (!opens(score, score))
            continue;
        bool whole = true;
        for (int s = 0; s < score->staffCount() && whole; ++s)
            whole = contains(score->staff(s));
        if (whole)
            EdSelection::add(score);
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
