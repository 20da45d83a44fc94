#include "editing/EdSelectionState.h"

EdSelectionState::EdSelectionState() : foldedItems(8) {}

void EdSelectionState::clear()
{
    selectedPaths.clear();
    otherPaths.removeAll();
    cursorStaff = EdNotePath();
    cursorVoice = -1;
    cursorTime = 0;
    foldedItems.removeAll();
    foldsKnown = false;
}
