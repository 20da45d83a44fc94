#include "editing/EdSelection.h"

#include "editing/EdPointer.h"

#include "editing/EdSelectionObserver.h"
#include "foundation/BcClass.h"
#include "model/MnPageNumber.h"
#include "model/MnText.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EdSelection, AddKeepsOrderWithoutDuplicatesAndRemoveKeepsOrder)
{
    MnText a, b, c;
    EdSelection selection;
    EXPECT_TRUE(selection.add(&a));
    EXPECT_TRUE(selection.add(&b));
    EXPECT_TRUE(selection.add(&c));
    EXPECT_FALSE(selection.add(&b));
    ASSERT_EQ(selection.count(), 3);
    EXPECT_TRUE(selection.remove(&a));
    EXPECT_FALSE(selection.remove(&a));
    ASSERT_EQ(selection.count(), 2);
    EXPECT_EQ(selection.element(0), &b);
    EXPECT_EQ(selection.element(1), &c);
}

TEST(EdSelection, EverySelectionIsLiveUntilItDies)
{
    BcArray<EdSelection*>& live = EdSelection::liveSelections();
    const int before = live.count();
    EdSelection* first = new EdSelection;
    {
        EdSelection second;
        ASSERT_EQ(live.count(), before + 2);
        EXPECT_EQ(live[before], first);
        EXPECT_EQ(live[before + 1], &second);
    }
    EXPECT_EQ(live.count(), before + 1);
    delete first;
    EXPECT_EQ(live.count(), before);

    BcObject* made = EdSelection::staticClass()->createObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(live.count(), before + 1);
    delete made;
    EXPECT_EQ(live.count(), before);
}

TEST(EdSelection, ADyingElementLeavesEverySelection)
{
    MnText* dying = new MnText;
    MnText staying;
    EdSelection one, two;
    one.add(dying);
    one.add(&staying);
    two.add(dying);
    delete dying;
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.element(0), &staying);
    EXPECT_TRUE(two.isEmpty());
}

// A selection that drops itself from the list when told of a death, to show
// that the element reads the list's length afresh.
class EdSelectionLeavingOnRemove : public EdSelection
{
public:
    bool remove(MnElement* element) override
    {
        BcArray<EdSelection*>& live = liveSelections();
        live.removeAt(live.indexOf(this));
        registered = false;
        return EdSelection::remove(element);
    }
    ~EdSelectionLeavingOnRemove() override
    {
        if (!registered)
            registerInstance(this); // so that the base destructor finds itself
    }
    bool registered = true;
};

TEST(EdSelection, ListChangesDuringADeathAreSafe)
{
    MnText* dying = new MnText;
    EdSelectionLeavingOnRemove leaving;
    EdSelection after;
    after.add(dying);
    leaving.add(dying);
    delete dying;
    EXPECT_TRUE(after.isEmpty());
    EXPECT_TRUE(leaving.isEmpty());
}

class EdSelectionObserverCounter : public EdSelectionObserver
{
public:
    void selectionChanged() override { ++calls; }
    int calls = 0;
};

TEST(EdSelection, ObserversCountsAndAddAll)
{
    MnText a;
    MnPageNumber page;
    EdSelection selection;
    selection.add(&a);
    selection.add(&page);
    EXPECT_EQ(selection.countOfClass(nullptr), 2);
    EXPECT_EQ(selection.countOfClass(MnText::staticClass()), 2);
    EXPECT_EQ(selection.countOfClass(EdSelection::staticClass()), 0);

    EdSelectionObserverCounter observer;
    EXPECT_TRUE(selection.addObserver(&observer));
    EXPECT_FALSE(selection.addObserver(&observer));
    EXPECT_EQ(selection.observerArray().count(), 1);

    // A selection taking itself, or elements it holds, stays without
    // duplicates: a second copy would outlive its element.
    selection.addAll(selection);
    EXPECT_EQ(selection.count(), 2);
    MnText extra;
    EdSelection other;
    other.add(&extra);
    other.add(&a);
    selection.addAll(other);
    ASSERT_EQ(selection.count(), 3);
    EXPECT_EQ(selection.element(2), &extra);
    EXPECT_EQ(observer.calls, 0);
}

TEST(EdSelection, ManyDeathsKeepTheSurvivorsInOrder)
{
    // Large enough for the indexed path; the deaths run front to back, the
    // order in which a reload deletes what select-all collected.
    const int count = 3000;
    std::vector<MnText*> texts;
    EdSelection all, everyThird;
    for (int i = 0; i < count; ++i) {
        texts.push_back(new MnText);
        all.add(texts.back());
        if (i % 3 == 0)
            everyThird.add(texts.back());
    }
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            delete texts[i];
            texts[i] = nullptr;
        }
    }
    ASSERT_EQ(all.count(), count / 2);
    for (int i = 0; i < all.count(); ++i)
        ASSERT_EQ(all.element(i), texts[2 * i + 1]);
    ASSERT_EQ(everyThird.count(), count / 6);
    for (int i = 0; i < everyThird.count(); ++i)
        ASSERT_EQ(everyThird.element(i), texts[6 * i + 3]);
    EXPECT_EQ(all.indexOf(texts[5]), 2);
    EXPECT_EQ(all.element(all.count()), nullptr);
    for (MnText* text : texts)
        delete text;
    EXPECT_TRUE(all.isEmpty());
    EXPECT_TRUE(everyThird.isEmpty());
}

TEST(EdSelection, ObserversAreToldInOrderButNotWhenTheSelectionDies)
{
    std::vector<int> calls;
    struct Recorder : EdSelectionObserver
    {
        Recorder(std::vector<int>& log, int id) : log(log), id(id) {}
        void selectionChanged() override { log.push_back(id); }
        std::vector<int>& log;
        int id;
    } first(calls, 1), second(calls, 2);
    {
        EdSelection selection;
        selection.addObserver(&first);
        selection.addObserver(&second);
        EXPECT_FALSE(selection.addObserver(nullptr));
        selection.notifyObservers();
    }
    EXPECT_EQ(calls, std::vector<int>({1, 2}));
}

// An element of no registered class of its own: it answers MnElement's.
class PlainElement : public MnElement
{
public:
    MnElement* parent() const override { return nullptr; }
    GePoint2d position() const override { return GePoint2d(); }
    double width() const override { return 0.0; }
    double height() const override { return 0.0; }
    bool moveTo(const GePoint2d&) override { return false; }
};

TEST(EdPointer, HoldsOneElementOfItsClassUntilItDies)
{
    MnText* text = new MnText;
    MnPageNumber pageNumber;  // answers MnText's class
    PlainElement plain;
    EdPointer<MnText> pointer;
    EXPECT_EQ(pointer.element(), nullptr);
    EXPECT_TRUE(pointer.add(text));
    EXPECT_EQ(pointer.element(), text);
    EXPECT_FALSE(pointer.add(&plain));
    EXPECT_FALSE(pointer.add(nullptr));
    EXPECT_EQ(pointer.element(), text);
    EXPECT_TRUE(pointer.add(&pageNumber));
    EXPECT_EQ(pointer.count(), 1);
    EXPECT_EQ(pointer.element(), &pageNumber);
    EXPECT_TRUE(pointer.add(text));
    delete text;
    EXPECT_EQ(pointer.element(), nullptr);
    EXPECT_TRUE(pointer.isEmpty());

    // set takes any element; element() answers only one of the class.
    EXPECT_TRUE(pointer.set(&plain));
    EXPECT_EQ(pointer.count(), 1);
    EXPECT_EQ(pointer.element(), nullptr);
    EXPECT_TRUE(pointer.set(nullptr));
    EXPECT_TRUE(pointer.isEmpty());
    EXPECT_TRUE(pointer.isKindOf(EdSelection::staticClass()));
    EXPECT_FALSE(pointer.isKindOf(MnText::staticClass()));
}

// Whatever was installed before, making a selection puts the hook in place
// through which dying elements leave it.
TEST(EdSelection, ASelectionInstallsTheDeathHook)
{
    MnElement::DeathHook before = MnElement::installDeathHook(nullptr);
    {
        EdSelection selection;
        MnText* dying = new MnText;
        selection.add(dying);
        delete dying;
        EXPECT_TRUE(selection.isEmpty());
    }
    EXPECT_EQ(MnElement::installDeathHook(before), &EdSelection::removeFromLiveSelections);
}

// An edit that frees a run of elements at once lets them die unheard only
// while every selection is empty: one that holds an element still loses it
// as it dies, and holds no pointer to freed memory.
TEST(EdSelection, ARunOfDeathsStillLeavesTheSelectionThatHoldsAnElement)
{
    EdSelection selection;
    MnText* held = new MnText;
    MnText* other = new MnText;
    selection.add(held);
    {
        MnElement::DeathsUnheardUnlessHeld run;
        delete other;
        delete held;
    }
    EXPECT_TRUE(selection.isEmpty());
}

// A list handed to a selection joins it as its elements added one by one
// would: an empty selection takes the list whole, another skips what it
// holds, and a pointer keeps the last element of its class.
TEST(EdSelection, TakingAListAddsItsElementsInOrder)
{
    MnText a, b, c;
    PlainElement plain;
    EdElementList list;
    list.append(&a);
    list.append(&plain);
    list.append(&b);

    EdSelection empty;
    empty.takeAll(list);
    EXPECT_TRUE(list.count() == 0);
    ASSERT_EQ(empty.count(), 3);
    EXPECT_EQ(empty.element(1), &plain);
    EXPECT_EQ(empty.indexOf(&b), 2);

    list.append(&c);
    list.append(&a);
    EdSelection holding;
    holding.add(&a);
    holding.takeAll(list);
    EXPECT_TRUE(list.count() == 0);
    ASSERT_EQ(holding.count(), 2);
    EXPECT_EQ(holding.element(0), &a);
    EXPECT_EQ(holding.element(1), &c);

    list.append(&a);
    list.append(&plain);
    list.append(&b);
    list.append(&plain);
    EdPointer<MnText> pointer;
    pointer.takeAll(list);
    EXPECT_EQ(pointer.count(), 1);
    EXPECT_EQ(pointer.element(), &b);
}

// An emptied selection lends its storage to the list that will replace its
// elements, so a selection replaced whole again and again fills the same
// memory; a selection that holds elements lends nothing.
TEST(EdSelection, AnEmptySelectionLendsItsStorageToItsSuccessor)
{
    std::vector<MnText> texts(40);
    EdSelection selection;
    for (MnText& text : texts)
        selection.add(&text);
    EdElementList list;
    const int before = list.capacity();
    selection.lendStorage(list);
    EXPECT_EQ(list.capacity(), before);
    EXPECT_EQ(selection.count(), 40);
    EXPECT_EQ(list.count(), 0);

    const int held = selection.elementArray().capacity();
    selection.clear();
    selection.lendStorage(list);
    EXPECT_GE(list.capacity(), held);
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(selection.contains(&texts[3]));
    list.appendNew(&texts[3]);
    list.appendNew(&texts[1]);
    selection.takeAll(list);
    ASSERT_EQ(selection.count(), 2);
    EXPECT_EQ(selection.indexOf(&texts[1]), 1);
}
