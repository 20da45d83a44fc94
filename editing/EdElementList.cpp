#include "editing/EdElementList.h"

#include <algorithm>
#include <utility>

EdElementList::EdElementList() : slots(8) {}

EdElementList::EdElementList(const EdElementList& other) : slots(8)
{
    slots = other.elements();
}

EdElementList& EdElementList::operator=(const EdElementList& other)
{
    if (this != &other) {
        slots = other.elements();
        index.reset();
        tree.clear();
        holes = 0;
        indexBehind = false;
    }
    return *this;
}

EdElementList::~EdElementList() = default;

MnElement* EdElementList::at(int position) const
{
    if (position < 0 || position >= count())
        return nullptr;
    if (holes == 0)
        return slots[position];
    return slots[treeFind(position)];
}

const BcArray<MnElement*>& EdElementList::elements() const
{
    compact();
    return slots;
}

bool EdElementList::contains(const MnElement* element) const
{
    return slotOf(element) >= 0;
}

int EdElementList::indexOf(const MnElement* element) const
{
    int slot = slotOf(element);
    if (slot < 0 || holes == 0)
        return slot;
    return treePrefix(slot);
}

bool EdElementList::append(MnElement* element)
{
    if (!element)
        return false;
    catchUpIndex();
    if (!index && slots.count() > indexThreshold)
        buildIndex();
    if (index) {
        // The slot the element will take: the index learns it and answers
        // whether the element is there already in one probe.
        if (!index->insert(element, slots.count()))
            return false;
        slots.add(element);
    } else {
        if (slotOf(element) >= 0)
            return false;
        slots.add(element);
        if (slots.count() > indexThreshold)
            buildIndex();
    }
    if (!tree.empty())
        treeAppend(1);
    return true;
}

bool EdElementList::appendNew(MnElement* element)
{
    if (!element)
        return false;
    // Only a list filled from empty leaves its index behind: a list that
    // alternates such appends with lookups keeps its index up to date.
    if (index && !indexBehind && slots.count() > 0)
        index->insertNew(element, slots.count());
    else if (index)
        indexBehind = true;
    slots.add(element);
    if (!tree.empty())
        treeAppend(1);
    return true;
}

bool EdElementList::remove(const MnElement* element)
{
    int slot = slotOf(element);
    if (slot < 0)
        return false;
    if (!index) {
        // Small lists never hold holes: close the gap at once.
        slots.removeAt(slot);
        return true;
    }
    index->erase(element);
    if (slot == slots.count() - 1) {
        slots.removeAt(slot);
        if (!tree.empty())
            tree.pop_back();
    } else {
        slots[slot] = nullptr;
        // The tree, once built, is kept up to date until the holes are
        // closed, so removals that alternate between the middle and the end
        // do not rebuild it each time.
        if (tree.empty())
            buildTree();
        else
            treeAdd(slot, -1);
        ++holes;
    }
    // Holes at the end cost nothing to close.
    while (holes > 0 && slots[slots.count() - 1] == nullptr) {
        slots.removeAt(slots.count() - 1);
        tree.pop_back();
        --holes;
    }
    if (holes > count())
        compact();
    return true;
}

void EdElementList::clear()
{
    // The block and the index keep their size, as the next selection of a
    // large score tends to be as large: filling them again touches no new
    // memory.
    // An index behind the list holds a part of its elements: clearing from
    // every element's home empties it all the same.
    if (index)
        index->clear();
    slots.removeAll();
    tree.clear();
    holes = 0;
    indexBehind = false;
}

void EdElementList::reserve(int n)
{
    if (n <= slots.capacity())
        return;
    compact();
    slots.setCapacity(n);
    if (n > indexThreshold) {
        if (!index)
            buildIndex();
        index->reserve(std::size_t(n));
    }
}

void EdElementList::swap(EdElementList& other)
{
    if (this == &other)
        return;
    BcArray<MnElement*> ours(std::move(slots));
    slots = std::move(other.slots);
    other.slots = std::move(ours);
    index.swap(other.index);
    if (index)
        index->belongTo(slots);
    if (other.index)
        other.index->belongTo(other.slots);
    tree.swap(other.tree);
    std::swap(holes, other.holes);
    std::swap(indexBehind, other.indexBehind);
}

namespace {

// Below this many elements a list's storage is not worth keeping.
constexpr int keptStorageMinimum = 4096;

// Set when the thread's kept storage is gone: a selection that outlives it
// (a static one, at exit) keeps nothing. A flag without destructor stays
// readable as long as the thread.
thread_local bool keptStorageGone = false;

struct KeptStorage
{
    EdElementList lists[2];
    ~KeptStorage() { keptStorageGone = true; }
};

EdElementList* keptStorage()
{
    if (keptStorageGone)
        return nullptr;
    thread_local KeptStorage kept;
    return kept.lists;
}

}

void EdElementList::keepStorage(EdElementList& list)
{
    list.clear();
    if (list.capacity() < keptStorageMinimum)
        return;
    EdElementList* kept = keptStorage();
    if (!kept)
        return;
    EdElementList& smaller = kept[0].capacity() <= kept[1].capacity() ? kept[0] : kept[1];
    if (list.capacity() > smaller.capacity())
        list.swap(smaller);
}

void EdElementList::takeStorage(EdElementList& list)
{
    if (list.count() > 0)
        return;
    EdElementList* kept = keptStorage();
    if (!kept)
        return;
    EdElementList& larger = kept[0].capacity() >= kept[1].capacity() ? kept[0] : kept[1];
    if (larger.capacity() > list.capacity())
        list.swap(larger);
}

void EdElementList::compact() const
{
    if (holes == 0)
        return;
    catchUpIndex();
    int kept = 0;
    int used = slots.count();
    for (int slot = 0; slot < used; ++slot) {
        MnElement* element = slots[slot];
        if (!element)
            continue;
        if (kept != slot) {
            slots[kept] = element;
            index->move(element, slot, kept);
        }
        ++kept;
    }
    for (int slot = kept; slot < used; ++slot)
        slots[slot] = nullptr;
    slots.setSize(kept);
    holes = 0;
    tree.clear();
}

void EdElementList::buildIndex() const
{
    // The table is sized and filled in one pass.
    index = std::make_unique<Index>(slots, 0);
    index->refill();
    indexBehind = false;
}

void EdElementList::catchUpIndex() const
{
    if (!indexBehind)
        return;
    indexBehind = false;
    index->refill();
}

int EdElementList::slotOf(const MnElement* element) const
{
    // An emptied list may keep a large index: it is not asked in vain.
    if (!element || slots.count() == 0)
        return -1;
    catchUpIndex();
    if (!index && slots.count() > indexThreshold)
        buildIndex();
    if (index)
        return index->find(element);
    for (int slot = 0; slot < slots.count(); ++slot) {
        if (slots[slot] == element)
            return slot;
    }
    return -1;
}

void EdElementList::buildTree() const
{
    int size = slots.count();
    tree.assign(static_cast<size_t>(size) + 1, 0);
    for (int node = 1; node <= size; ++node) {
        tree[node] += slots[node - 1] ? 1 : 0;
        int parent = node + (node & -node);
        if (parent <= size)
            tree[parent] += tree[node];
    }
}

void EdElementList::treeAdd(int slot, int delta) const
{
    int size = static_cast<int>(tree.size()) - 1;
    for (int node = slot + 1; node <= size; node += node & -node)
        tree[node] += delta;
}

void EdElementList::treeAppend(int live) const
{
    int node = static_cast<int>(tree.size());
    // The new node covers the slots (node - lowbit, node]: the ones before it
    // are summed from the nodes already there.
    int covered = live + treePrefix(node - 1) - treePrefix(node - (node & -node));
    tree.push_back(covered);
}

int EdElementList::treePrefix(int slot) const
{
    int sum = 0;
    for (int node = slot; node > 0; node -= node & -node)
        sum += tree[node];
    return sum;
}

int EdElementList::treeFind(int position) const
{
    int size = static_cast<int>(tree.size()) - 1;
    int step = 1;
    while (step * 2 <= size)
        step *= 2;
    // Descends to the last node whose prefix holds at most position elements.
    int node = 0;
    int remaining = position + 1;
    for (; step > 0; step /= 2) {
        int next = node + step;
        if (next <= size && tree[next] < remaining) {
            node = next;
            remaining -= tree[next];
        }
    }
    return node;  // the one-based node + 1, as a zero-based slot
}

EdElementList::Index::Index(const BcArray<MnElement*>& slots, int expected) : slots(&slots)
{
    std::size_t size = 64;
    while (size < std::size_t(expected) * 2)
        size *= 2;
    setSize(size);
}

void EdElementList::Index::setSize(std::size_t size)
{
    table.assign(size, 0);
    shift = 64;
    for (std::size_t bits = size; bits > 1; bits /= 2)
        --shift;
}

std::size_t EdElementList::Index::home(const MnElement* element) const
{
    // The elements of one 4 KiB page of memory go to one run of places
    // from a Fibonacci hash of the page, in address order: elements made
    // one after another, as a score's are, are entered and looked up in a
    // few cache lines instead of one apiece.
    const std::uintptr_t address = std::uintptr_t(element);
    const std::size_t page = std::size_t(((address >> 12) * 0x9E3779B97F4A7C15ull) >> shift);
    return (page + ((address >> 4) & 0xFF)) & (table.size() - 1);
}

int EdElementList::Index::find(const MnElement* element) const
{
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = home(element);; at = (at + 1) & mask) {
        const std::uint32_t entry = table[at];
        if (entry == 0)
            return -1;
        if (elementAt(entry) == element)
            return int(entry - 1);
    }
}

bool EdElementList::Index::insert(const MnElement* element, int slot)
{
    if (2 * (used + 1) > table.size())
        grow();
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = home(element);; at = (at + 1) & mask) {
        std::uint32_t& entry = table[at];
        if (entry == 0) {
            entry = std::uint32_t(slot) + 1;
            ++used;
            return true;
        }
        if (elementAt(entry) == element)
            return false;
    }
}

void EdElementList::Index::place(std::uint32_t entry)
{
    const std::size_t mask = table.size() - 1;
    std::size_t at = home(elementAt(entry));
    while (table[at] != 0)
        at = (at + 1) & mask;
    table[at] = entry;
}

void EdElementList::Index::insertNew(const MnElement* element, int slot)
{
    if (2 * (used + 1) > table.size())
        grow();
    // The entry names a slot the list is about to fill: it is placed by the
    // element's home, which elementAt would read from that slot.
    const std::size_t mask = table.size() - 1;
    std::size_t at = home(element);
    while (table[at] != 0)
        at = (at + 1) & mask;
    table[at] = std::uint32_t(slot) + 1;
    ++used;
}

void EdElementList::Index::refill()
{
    std::size_t size = table.size();
    while (size < 2 * std::size_t(slots->count()))
        size *= 2;
    setSize(size);
    used = 0;
    for (int slot = 0; slot < slots->count(); ++slot) {
        if (!(*slots)[slot])
            continue;
        place(std::uint32_t(slot) + 1);
        ++used;
    }
}

void EdElementList::Index::move(const MnElement* element, int from, int to)
{
    const std::size_t mask = table.size() - 1;
    const std::uint32_t old = std::uint32_t(from) + 1;
    for (std::size_t at = home(element);; at = (at + 1) & mask) {
        if (table[at] == old) {
            table[at] = std::uint32_t(to) + 1;
            return;
        }
        if (table[at] == 0)
            return;
    }
}

void EdElementList::Index::erase(const MnElement* element)
{
    const std::size_t mask = table.size() - 1;
    std::size_t gap = home(element);
    for (;; gap = (gap + 1) & mask) {
        if (table[gap] == 0)
            return;
        if (elementAt(table[gap]) == element)
            break;
    }
    // Entries after the gap move back into it unless they would pass their
    // home: every entry stays reachable from its home without an empty
    // place between.
    for (std::size_t at = (gap + 1) & mask; table[at] != 0; at = (at + 1) & mask) {
        const std::size_t wanted = home(elementAt(table[at]));
        const bool between = gap <= at ? (wanted > gap && wanted <= at) : (wanted > gap || wanted <= at);
        if (between)
            continue;
        table[gap] = table[at];
        gap = at;
    }
    table[gap] = 0;
    --used;
}

void EdElementList::Index::clear()
{
    if (used == 0)
        return;
    if (8 * used >= table.size()) {
        std::fill(table.begin(), table.end(), 0u);
        used = 0;
        return;
    }
    // Every entry lies in the run of taken places from its element's home
    // on: emptying the run from each element's home up to the first free
    // place empties them all, and the runs already emptied end the later
    // walks at once.
    const std::size_t mask = table.size() - 1;
    for (int slot = 0; slot < slots->count(); ++slot) {
        const MnElement* element = (*slots)[slot];
        if (!element)
            continue;
        for (std::size_t at = home(element); table[at] != 0; at = (at + 1) & mask)
            table[at] = 0;
    }
    used = 0;
}

void EdElementList::Index::grow()
{
    resize(table.size() * 2);
}

void EdElementList::Index::reserve(std::size_t n)
{
    std::size_t size = table.size();
    while (size < 2 * n)
        size *= 2;
    if (size > table.size())
        resize(size);
}

void EdElementList::Index::resize(std::size_t size)
{
    std::vector<std::uint32_t> old;
    old.swap(table);
    setSize(size);
    // The entries are distinct: each goes to the first free place from its
    // home, with no comparison.
    for (const std::uint32_t entry : old) {
        if (entry != 0)
            place(entry);
    }
}
