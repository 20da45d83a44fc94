#pragma once

#include "editing/EdElementPath.h"
#include "editing/EdNotePath.h"
#include "editing/EdNotePathList.h"
#include "foundation/BcArray.h"
#include "model/EdPath.h"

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
    };
    BcArray<Other> otherPaths;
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
