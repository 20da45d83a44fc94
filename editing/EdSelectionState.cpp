#include "editing/EdSelectionState.h"

EdSelectionState::EdSelectionState() : selectedPaths(32) {}

void EdSelectionState::clear()
{
    selectedPaths.removeAll();
    otherPaths.removeAll();
    cursorStaff = EdNotePath();
    cursorVoice = -1;
    cursorTime = 0;
}
