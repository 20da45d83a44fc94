#pragma once

#include "editing/EdElementPath.h"
#include "editing/EdNotePath.h"
#include "editing/EdNotePathList.h"
#include "foundation/BcArray.h"
#include "model/EdPath.h"

#include <memory>

// The selection and cursor of the active view as note paths, which survive
// the reload of every element that an undo or redo makes, and the folded
// project-browser items as they stood at the step. A plain record, kept per
// undo step by the document.
class EdSelectionState
{
public:
    EdSelectionState();

    // Back to no paths and no cursor staff.
    void clear();

    // One path per selected element, in selection order; an element that no
    // path can name keeps its place as an unset path.
    EdNotePathList selectedPaths;
    // The selected elements that no note path names (works, parts, texts,
    // lines, tuplets...), with their places in the selection order.
    struct Other
    {
        int position = 0;
        EdElementPath path;

        bool operator==(const Other& other) const;
    };
    // The others' paths, which copies of a state share: a whole score's
    // lines and tuplets run to tens of thousands, and the states before
    // and after a step that moved none of them hold the same.
    class OtherList
    {
    public:
        int count() const { return list ? list->count() : 0; }
        const Other& operator[](int index) const { return (*list)[index]; }
        void assign(const BcArray<Other>& others);
        void removeAll() { list.reset(); }
        bool operator==(const OtherList& other) const;
        bool operator==(const BcArray<Other>& others) const;

    private:
        std::shared_ptr<const BcArray<Other>> list;
    };
    OtherList otherPaths;
    EdNotePath cursorStaff;
    int cursorVoice = -1;
    // Ticks from the start of the staff.
    int cursorTime = 0;
    // Folding is no edit of its own: a step puts back the items folded when
    // the document last stood there, not those its snapshot was written with.
    // A state captured before folding was kept leaves the snapshot's.
    BcArray<EdPath> foldedItems;
    bool foldsKnown = false;
};
