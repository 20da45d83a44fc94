#include "editing/EdSelectionState.h"

EdSelectionState::EdSelectionState() : selectedPaths(32), foldedItems(8) {}

void EdSelectionState::clear()
{
    selectedPaths.removeAll();
    otherPaths.removeAll();
    cursorStaff = EdNotePath();
    cursorVoice = -1;
    cursorTime = 0;
    foldedItems.removeAll();
    foldsKnown = false;
}
