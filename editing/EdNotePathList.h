#pragma once

#include "editing/EdNotePath.h"
#include "foundation/BcArray.h"

#include <cstddef>
#include <memory>

// Note paths in order, each kept as its difference from the path before it:
// a byte naming the levels that differ, then each difference in as few bytes
// as it needs. The paths of a selected score differ from one to the next in
// a level or two, so they take about a tenth of the memory of plain levels.
// An undo step keeps the paths of a selection twice, before and after, and a
// whole score selected runs to hundreds of thousands of them. A copy shares
// the bytes until either list is added to: the selection one step ends with
// is mostly the one the next starts with.
class EdNotePathList
{
public:
    int count() const { return pathCount; }
    bool isEmpty() const { return pathCount == 0; }
    // The bytes the paths take.
    int byteCount() const { return bytes ? bytes->count() : 0; }

    void add(const EdNotePath::Levels& path);
    // Forgets the paths; the memory stays for the next ones.
    void clear();
    // Holds the other's paths in a block of just their size: a list filled
    // in a large reused block is kept so, by the step that holds it.
    void assignCompact(const EdNotePathList& other);

    bool operator==(const EdNotePathList& other) const;
    bool operator!=(const EdNotePathList& other) const { return !(*this == other); }

    // Goes through the paths from the first; the list must not change
    // meanwhile.
    class Reader
    {
    public:
        explicit Reader(const EdNotePathList& list);
        bool atEnd() const { return at == end; }
        // The next path; only while not at the end.
        EdNotePath::Levels next();

    private:
        const unsigned char* at;
        const unsigned char* end;
        EdNotePath::Levels last;
    };

private:
    std::shared_ptr<BcArray<unsigned char>> bytes;
    int pathCount = 0;
    // The path added last, which the next one is told from.
    EdNotePath::Levels last;
};
