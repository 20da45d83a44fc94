/*
 * Holds a selection's ordered element list and ties every selection into one process-wide
 * registry. Each constructor registers its instance and installs MnElement's death hook and held
 * query; the destructor takes the instance off the registry again. When an element dies, the hook
 * walks the registry and removes the element from each selection that may hold it. The remaining
 * methods fill, count or measure the list and notify observers.
 */
#include "editing/EdSelection.h"

#include "editing/EdSelectionObserver.h"
#include "foundation/BcClass.h"
#include "model/MnChord.h"
#include "model/MnElement.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"

BC_IMPLEMENT_CREATABLE_CLASS(EdSelection)

EdSelection::EdSelection()
{
    registerInstance(this);
}

EdSelection::~EdSelection()
{
    EdElementList::keepStorage(list);
    BcArray<EdSelection*>& live = liveSelections();
    // Found by a linear search, so each destruction costs time in the number of live selections.
    int index = live.indexOf(this);
    if (index >= 0)
        live.removeAt(index);
}

BcArray<EdSelection*>& EdSelection::liveSelections()
{
    // Made on first use, that is inside the first selection's constructor,
    // so the list outlives every selection, static ones included.
    static BcArray<EdSelection*> live;
    return live;
}

void EdSelection::registerInstance(EdSelection* selection)
{
    // Installed at every registration, so the hooks are in place before any selection can hold an
    // element.
    MnElement::installDeathHook(&removeFromLiveSelections);
    MnElement::installHeldQuery(&anyMayHoldElements);
    liveSelections().add(selection);
}

void EdSelection::removeFromLiveSelections(MnElement* element)
{
    // A selection's remove may change the list: its length is read afresh,
    // and a selection that left it does not make the walk skip the next one.
    // An edit that rebuilds much of a score kills its elements by the
    // hundred thousand, mostly with every selection empty.
    BcArray<EdSelection*>& live = liveSelections();
    for (int i = 0; i < live.count();) {
        EdSelection* selection = live[i];
        // Selections that answer they hold nothing are passed without a call to remove.
        if (!selection->mayHoldElements()) {
            ++i;
            continue;
        }
        selection->remove(element);
        // If remove took this selection or an earlier one off the list, index i already holds the
        // next selection, so it is not advanced.
        if (i < live.count() && live[i] == selection)
            ++i;
    }
}

bool EdSelection::anyMayHoldElements()
{
    const BcArray<EdSelection*>& live = liveSelections();
    for (int i = 0; i < live.count(); ++i) {
        if (live[i]->mayHoldElements())
            return true;
    }
    return false;
}

bool EdSelection::add(MnElement* element)
{
    return list.append(element);
}

bool EdSelection::remove(MnElement* element)
{
    return list.remove(element);
}

void EdSelection::takeAll(EdElementList& elements)
{
    if (list.count() == 0) {
        // After the swap, elements holds the selection's former storage; clear empties it so the
        // caller gets an empty list back.
        list.swap(elements);
        elements.clear();
        return;
    }
    const int added = elements.count();
    // Room is made for every element offered, even those add will skip as already held.
    list.reserve(list.count() + added);
    for (int i = 0; i < added; ++i)
        add(elements.at(i));
    elements.clear();
}

void EdSelection::lendStorage(EdElementList& elements)
{
    // Trades only when both are empty and the selection's block is larger, so the list about to be
    // filled starts with the bigger block.
    if (list.count() == 0 && elements.count() == 0 && list.capacity() > elements.capacity())
        list.swap(elements);
}

void EdSelection::addAll(const EdSelection& other)
{
    // Every element of this selection is held already, so adding itself would change nothing.
    if (&other == this)
        return;
    const int added = other.count();
    list.reserve(list.count() + added);
    for (int i = 0; i < added; ++i)
        list.append(other.element(i));
}

int EdSelection::countOfClass(const BcClass* cls) const
{
    const int count = list.count();
    if (!cls)
        return count;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (list.at(i)->isKindOf(cls))
            ++found;
    }
    return found;
}

bool EdSelection::addObserver(EdSelectionObserver* observer)
{
    if (!observer || observers.indexOf(observer) >= 0)
        return false;
    observers.add(observer);
    return true;
}

void EdSelection::notifyObservers()
{
    for (int i = 0; i < observers.count(); ++i)
        observers[i]->selectionChanged();
}

bool EdSelection::staffTimeSpan(MnStaff*& staff, int& start, int& end) const
{
    MnStaff* found = nullptr;
    int from = 0;
    int to = 0;
    for (int i = 0; i < list.count(); ++i) {
        MnElement* element = list.at(i);
        MnMeasure* measure = nullptr;
        int first = 0;
        int last = 0;
        // A measure covers its whole length; a chord, or a note through its chord, covers its
        // sounding duration from the measure's start plus the chord's time.
        if (element->isKindOf(MnMeasure::staticClass())) {
            measure = static_cast<MnMeasure*>(element);
            first = measure->startTime();
            last = first + measure->length();
        } else {
            MnChord* chord = nullptr;
            if (element->isKindOf(MnChord::staticClass()))
                chord = static_cast<MnChord*>(element);
            else if (element->isKindOf(MnNote::staticClass()))
                chord = static_cast<MnNote*>(element)->chord();
            if (!chord)
                continue;
            measure = chord->measure();
            // The rests of an unused second voice are never drawn: no
            // music that was chosen.
            if (chord->isRest() && chord->voice() == 1 && measure->isSecondVoiceUnused())
                continue;
            // Example: a chord at time 240, in a measure starting at 1920 and sounding 480 ticks,
            // covers 2160 to 2640.
            first = measure->startTime() + chord->time();
            last = first + chord->soundingDuration();
        }
        // The first element counted fixes the staff. A selection holding only skipped elements
        // leaves found null and answers false.
        if (!found) {
            found = measure->staff();
            from = first;
            to = last;
            continue;
        }
        if (measure->staff() != found)
            return false;
        from = first < from ? first : from;
        to = last > to ? last : to;
    }
    if (!found)
        return false;
    staff = found;
    start = from;
    end = to;
    return true;
}
