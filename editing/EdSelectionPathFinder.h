#pragma once

#include "editing/EdNotePath.h"
#include "editing/EdNotePathList.h"
#include "editing/EdSelectionState.h"
#include "foundation/BcArray.h"

class MnElement;

// The paths of a selection's elements, found one after another in the
// selection's order, as an undo step keeps them: a note path for each
// element (unset where none names it), and for an element that no note path
// names its element path among the others, with its place. The works must
// not change in their structure meanwhile.
class EdSelectionPathFinder
{
public:
    EdSelectionPathFinder(const BcArray<MnElement*>& works, EdNotePathList& paths,
                          BcArray<EdSelectionState::Other>& others);

    // Adds the path of the selection's next element and answers its note
    // path.
    EdNotePath::Levels add(const MnElement* element);

private:
    const BcArray<MnElement*>& works;
    EdNotePath::Finder finder;
    EdNotePathList& paths;
    BcArray<EdSelectionState::Other>& others;
};
