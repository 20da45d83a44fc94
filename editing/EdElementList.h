#pragma once

#include "foundation/BcArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class MnElement;

// The ordered element list of a selection, without duplicates. Small lists
// are scanned. Large ones keep an index from element to slot, so finding an
// element costs a hash lookup; a removal leaves a hole instead of shifting
// the elements behind it, and a count tree over the slots answers "the i-th
// element" and "the place of an element" past the holes in logarithmic time.
// The holes are closed in one pass once they outnumber the elements. So any
// number of removals in any order, with reads in between, stays far from
// quadratic, and the order of the remaining elements is kept.
class EdElementList
{
public:
    EdElementList();
    EdElementList(const EdElementList& other);
    EdElementList& operator=(const EdElementList& other);
    ~EdElementList();

    int count() const { return slots.count() - holes; }
    // Null outside 0..count-1.
    MnElement* at(int index) const;
    // The elements in order; closes the holes first.
    const BcArray<MnElement*>& elements() const;

    bool contains(const MnElement* element) const;
    // -1 when absent.
    int indexOf(const MnElement* element) const;

    // Appends; false, with nothing changed, when the element is already there
    // or is null.
    bool append(MnElement* element);
    // Appends an element that the caller knows the list does not hold; false,
    // with nothing changed, for null. A list filled so from empty leaves its
    // index behind, and the index catches up in one pass at the next lookup:
    // far cheaper than keeping it up to date one element at a time when a
    // whole score is gathered.
    bool appendNew(MnElement* element);
    // Removes the element, keeping the order of the others; false when absent.
    bool remove(const MnElement* element);
    // Forgets every element; the memory stays for the next ones.
    void clear();

    // Grows the block, and the index of a large list, to hold at least n
    // elements, so a known number of appends allocates once.
    void reserve(int n);
    // The elements the block holds without growing.
    int capacity() const { return slots.capacity(); }
    // Trades elements, block and index with the other list.
    void swap(EdElementList& other);

    // The storage of large lists that ended, kept per thread for the next
    // large list: a whole score's block and index run to megabytes, and
    // memory taken afresh costs more to touch than filling it. Two are
    // kept, as a selection that is replaced whole is still held while its
    // successor is gathered. keepStorage empties the list and trades its
    // storage for a smaller kept one; takeStorage gives an empty list the
    // largest kept one in trade for its own.
    static void keepStorage(EdElementList& list);
    static void takeStorage(EdElementList& list);

private:
    // Lists up to this size are scanned; larger ones are indexed.
    static constexpr int indexThreshold = 16;

    void compact() const;
    void buildIndex() const;
    // Enters the elements appended by appendNew into the index.
    void catchUpIndex() const;
    int slotOf(const MnElement* element) const;

    // The count tree over the slots (1 per element, 0 per hole), one-based.
    void buildTree() const;
    void treeAdd(int slot, int delta) const;
    void treeAppend(int live) const;
    // Elements in the slots before slot.
    int treePrefix(int slot) const;
    // The slot of the element at index.
    int treeFind(int index) const;

    // The index from element to slot, in one flat table: open addressing
    // with linear probing, a removal shifting the entries after it back
    // into its place. A whole score selected adds hundreds of thousands of
    // elements: one block, not one allocation each. An entry is the slot
    // alone (plus one; 0 is a free place), the element read from the list:
    // a quarter of the memory of element and slot side by side, which a
    // large table otherwise spends mostly in first touching its pages and
    // in clearing them.
    class Index
    {
    public:
        Index(const BcArray<MnElement*>& slots, int expected);
        // -1 when absent.
        int find(const MnElement* element) const;
        // Enters the element, which the list holds at slot or is about to
        // add there, unless it is there already; false, with nothing
        // changed, when it is.
        bool insert(const MnElement* element, int slot);
        // Enters an element known to be absent, which the list is about to
        // add at slot.
        void insertNew(const MnElement* element, int slot);
        // Forgets every entry and enters the list's elements, which are
        // distinct, in one pass; the table grows as needed and never shrinks.
        void refill();
        // The element's entry, which names slot from, names slot to: the
        // list moves the element there.
        void move(const MnElement* element, int from, int to);
        // Takes the element, still in its slot, out.
        void erase(const MnElement* element);
        // Forgets every element and keeps the table: a table far larger
        // than the list is cleared entry by entry, so that a small
        // selection after a whole score's costs no pass over all of it.
        void clear();
        // Makes room for n elements, so that as many insertions grow nothing.
        void reserve(std::size_t n);
        // The list whose slots the entries name, after the lists traded.
        void belongTo(const BcArray<MnElement*>& owner) { slots = &owner; }

    private:
        std::size_t home(const MnElement* element) const;
        const MnElement* elementAt(std::uint32_t entry) const { return (*slots)[int(entry - 1)]; }
        void grow();
        void resize(std::size_t size);
        // Puts an entry, known to be absent, at the first free place from its
        // element's home.
        void place(std::uint32_t entry);
        void setSize(std::size_t size);

        const BcArray<MnElement*>* slots;
        std::vector<std::uint32_t> table;
        std::size_t used = 0;
        int shift = 64;
    };

    mutable BcArray<MnElement*> slots;
    mutable std::unique_ptr<Index> index;
    // Kept only while there are holes.
    mutable std::vector<int> tree;
    mutable int holes = 0;
    // The index, when there is one, lacks elements that appendNew added.
    mutable bool indexBehind = false;
};
