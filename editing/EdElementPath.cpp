#include "editing/EdElementPath.h"

#include "editing/EdClassAnswer.h"

#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnMeasureNumber.h"
#include "model/MnPageNumber.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnText.h"
#include "model/MnTuplet.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename T>
int indexIn(const BcArray<T*>& list, const MnElement* element)
{
    for (int i = 0; i < list.count(); ++i)
        if (list[i] == element)
            return i;
    return -1;
}

// The place of an element in a score's or a staff's list, or -1.
int indexInScore(const MnScore* score, EdElementPath::Slot slot, const MnElement* element)
{
    switch (slot) {
    case EdElementPath::part:
        for (int i = 0; i < score->staffCount(); ++i)
            if (score->part(i) == element)
                return i;
        return -1;
    case EdElementPath::partGroup:
        for (int i = 0; i < score->partGroupCount(); ++i)
            if (score->partGroup(i) == element)
                return i;
        return -1;
    case EdElementPath::tempo:
        for (int i = 0; i < score->tempoCount(); ++i)
            if (score->tempo(i) == element)
                return i;
        return -1;
    case EdElementPath::measureNumber:
        return score->measureNumberTemplate() == element ? 0 : -1;
    default:
        return -1;
    }
}

// Where the element looked for last in one list of a staff stood, kept per
// staff and list: a selection holds each staff's lines and words in their
// list's order, but goes from staff to staff system by system, so that the
// place found last in any list is mostly another staff's. A hint alone: a
// place is tried before it is taken, whatever staff now lies at an address.
int& staffListHint(const MnStaff* staff, EdElementPath::Slot slot)
{
    struct Hint
    {
        const MnStaff* staff = nullptr;
        int slot = -1;
        int place = -1;
    };
    constexpr std::size_t hintCount = 64;
    constexpr std::size_t probes = 8;
    thread_local Hint hints[hintCount];
    // Staves are allocated alike, so that their addresses share their low
    // bits: the address is mixed before it picks a place, and a few places
    // on are tried before a hint is given up, else the staves of a score
    // would take one another's hints at every change of staff.
    const std::uint64_t mixed =
        (std::uint64_t(reinterpret_cast<std::uintptr_t>(staff)) + std::uint64_t(slot)) * 0x9E3779B97F4A7C15ULL;
    const std::size_t first = std::size_t((mixed >> 32) % hintCount);
    for (std::size_t probe = 0; probe < probes; ++probe) {
        Hint& hint = hints[(first + probe) % hintCount];
        if (hint.staff == staff && hint.slot == slot)
            return hint.place;
        if (!hint.staff) {
            hint = Hint{staff, slot, -1};
            return hint.place;
        }
    }
    Hint& hint = hints[first];
    hint = Hint{staff, slot, -1};
    return hint.place;
}

// As indexIn, the places after the hints tried first; the hints become the
// place found. An element stands in its owner's list once. Where neither
// follows, the list is searched outward from the staff's hint: Select all
// takes a staff's lines in the order the pages draw them, near their list's
// order but not always in it, and a search from the list's start would grow
// with the staff for every line out of order.
template <typename T>
int indexAfter(const BcArray<T*>& list, const MnElement* element, int& hint, int& staffHint)
{
    const int count = list.count();
    for (const int next : {hint + 1, staffHint + 1}) {
        if (next >= 0 && next < count && list[next] == element)
            return hint = staffHint = next;
    }
    const int from = staffHint >= 0 && staffHint < count ? staffHint : 0;
    for (int distance = 0; from - distance >= 0 || from + distance < count; ++distance) {
        const int ahead = from + distance;
        if (ahead < count && list[ahead] == element)
            return hint = staffHint = ahead;
        const int behind = from - distance - 1;
        if (behind >= 0 && list[behind] == element)
            return hint = staffHint = behind;
    }
    return -1;
}

int indexInStaff(MnStaff* staff, EdElementPath::Slot slot, const MnElement* element, int& hint)
{
    switch (slot) {
    case EdElementPath::staffChange:
        return indexAfter(staff->changeArray(), element, hint, staffListHint(staff, slot));
    case EdElementPath::line:
        return indexAfter(staff->lineArray(), element, hint, staffListHint(staff, slot));
    case EdElementPath::lyric:
        return indexAfter(staff->lyricArray(), element, hint, staffListHint(staff, slot));
    case EdElementPath::tablature:
        return staff->tablature() == element ? 0 : -1;
    default:
        return -1;
    }
}

// Which list of its owner holds an element of this kind.
EdElementPath::Slot slotOfClass(const MnElement* element)
{
    // The page-number template has no class of its own: a type test would
    // take every text for it. It is the one plain text a work holds.
    if (element->dynamicClass() == MnText::staticClass())
        return EdElementPath::pageNumber;
    if (element->isKindOf(MnCredit::staticClass()))
        return EdElementPath::credit;
    if (element->isKindOf(MnPart::staticClass()))
        return EdElementPath::part;
    if (element->isKindOf(MnPartGroup::staticClass()))
        return EdElementPath::partGroup;
    if (element->isKindOf(MnTempo::staticClass()))
        return EdElementPath::tempo;
    if (element->isKindOf(MnMeasureNumber::staticClass()))
        return EdElementPath::measureNumber;
    if (element->isKindOf(MnStaffChange::staticClass()))
        return EdElementPath::staffChange;
    if (element->isKindOf(MnLine::staticClass()))
        return EdElementPath::line;
    if (element->isKindOf(MnLyric::staticClass()))
        return EdElementPath::lyric;
    if (element->isKindOf(MnTablature::staticClass()))
        return EdElementPath::tablature;
    if (element->isKindOf(MnTuplet::staticClass()))
        return EdElementPath::tuplet;
    return EdElementPath::none;
}

// slotOfClass, kept per class.
EdElementPath::Slot slotOf(const MnElement* element)
{
    return edAnswerOfClass<EdElementPath::Slot, slotOfClass>(element);
}

}  // namespace

EdElementPath EdElementPath::of(const MnElement* element, const BcArray<MnElement*>& works,
                                EdNotePath::Finder& finder)
{
    EdElementPath path;
    if (!element)
        return path;
    const int work = indexIn(works, element);
    if (work >= 0) {
        path.workIndex = work;
        return path;
    }
    const Slot slot = slotOf(element);
    if (slot == none)
        return path;
    // Its owner, found through the owner's fields: the templates and the
    // tuplets do not all know their owners.
    if (slot == credit || slot == pageNumber) {
        for (int w = 0; w < works.count(); ++w) {
            if (!works[w] || !works[w]->isKindOf(MnSheetMusic::staticClass()))
                continue;
            const auto* sheet = static_cast<const MnSheetMusic*>(works[w]);
            int index = -1;
            if (slot == pageNumber) {
                index = sheet->pageNumberTemplate() == element ? 0 : -1;
            } else {
                for (int i = 0; i < sheet->creditCount() && index < 0; ++i)
                    if (sheet->credit(i) == element)
                        index = i;
            }
            if (index >= 0) {
                path.workIndex = w;
                path.slot = slot;
                path.index = index;
                return path;
            }
        }
        return path;
    }
    if (slot == tuplet) {
        const MnElement* chord = element->parent();
        if (!chord || !chord->isKindOf(MnChord::staticClass()) ||
            static_cast<const MnChord*>(chord)->tuplet() != element)
            return path;
        path.owner = finder.pathOf(chord);
        path.slot = slot;
        path.index = 0;
        if (path.owner.chordIndex < 0)
            path.owner = EdNotePath::Levels();
        return path;
    }
    if (slot == part || slot == partGroup || slot == tempo || slot == measureNumber) {
        // The scores of the works: a measure-number template names no owner.
        for (int w = 0; w < works.count(); ++w) {
            const MnElement* work = works[w];
            const MnScore* score = nullptr;
            if (work && work->isKindOf(MnSheetMusic::staticClass()))
                score = static_cast<const MnSheetMusic*>(work)->score();
            else if (work && work->isKindOf(MnScore::staticClass()))
                score = static_cast<const MnScore*>(work);
            if (!score)
                continue;
            const int index = indexInScore(score, slot, element);
            if (index < 0)
                continue;
            path.owner = finder.pathOf(score);
            path.slot = slot;
            path.index = index;
            return path;
        }
        return path;
    }
    const MnElement* owner = element->parent();
    if (!owner || !owner->isKindOf(MnStaff::staticClass()))
        return path;
    const int index =
        indexInStaff(const_cast<MnStaff*>(static_cast<const MnStaff*>(owner)), slot, element, finder.lastListPlace);
    if (index < 0)
        return path;
    path.owner = finder.pathOf(owner);
    path.slot = slot;
    path.index = index;
    return path;
}

MnElement* EdElementPath::resolve(const BcArray<MnElement*>& works, EdNotePath::Resolver& resolver) const
{
    if (workIndex >= 0) {
        if (workIndex >= works.count())
            return nullptr;
        MnElement* work = works[workIndex];
        if (slot == none)
            return work;
        if (!work || !work->isKindOf(MnSheetMusic::staticClass()))
            return nullptr;
        auto* sheet = static_cast<MnSheetMusic*>(work);
        if (slot == pageNumber)
            return index == 0 ? sheet->pageNumberTemplate() : nullptr;
        if (slot == credit && index >= 0 && index < sheet->creditCount())
            return sheet->credit(index);
        return nullptr;
    }
    return resolveFrom(resolver.resolve(owner));
}

MnElement* EdElementPath::resolveFrom(MnElement* holder) const
{
    if (!holder)
        return nullptr;
    // The resolver answers the deepest owner that is left: only the owner
    // itself will do.
    if (slot == tuplet) {
        if (!holder->isKindOf(MnChord::staticClass()) || owner.chordIndex < 0 || owner.noteStep >= 0)
            return nullptr;
        return static_cast<MnChord*>(holder)->tuplet();
    }
    if (slot == part || slot == partGroup || slot == tempo || slot == measureNumber) {
        if (!holder->isKindOf(MnScore::staticClass()) || owner.staffIndex >= 0)
            return nullptr;
        auto* score = static_cast<MnScore*>(holder);
        switch (slot) {
        case part:
            return index >= 0 && index < score->staffCount() ? score->part(index) : nullptr;
        case partGroup:
            return index >= 0 && index < score->partGroupCount() ? score->partGroup(index) : nullptr;
        case tempo:
            return index >= 0 && index < score->tempoCount() ? score->tempo(index) : nullptr;
        default:
            return index == 0 ? score->measureNumberTemplate() : nullptr;
        }
    }
    if (!holder->isKindOf(MnStaff::staticClass()) || owner.measureIndex >= 0)
        return nullptr;
    auto* staff = static_cast<MnStaff*>(holder);
    switch (slot) {
    case staffChange:
        return index >= 0 && index < staff->changeCount() ? staff->change(index) : nullptr;
    case line:
        return index >= 0 && index < staff->lineArray().count() ? staff->lineArray()[index] : nullptr;
    case lyric:
        return index >= 0 && index < staff->lyricArray().count() ? staff->lyricArray()[index] : nullptr;
    case tablature:
        return index == 0 ? staff->tablature() : nullptr;
    default:
        return nullptr;
    }
}
