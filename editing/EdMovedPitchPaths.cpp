#include "editing/EdMovedPitchPaths.h"

#include "model/MnNote.h"

#include <utility>

EdMovedPitchPaths::Lists& EdMovedPitchPaths::spareLists()
{
    thread_local Lists spare;
    return spare;
}

EdMovedPitchPaths::EdMovedPitchPaths(const BcArray<MnElement*>& works)
    : gathered(std::move(spareLists())), finder(works, gathered.before, gathered.others)
{
    gathered.before.clear();
    gathered.after.clear();
    gathered.others.removeAll();
}

EdMovedPitchPaths::~EdMovedPitchPaths()
{
    spareLists() = std::move(gathered);
}

void EdMovedPitchPaths::after(const MnElement* element)
{
    // Only a note found in its chord has its pitch in its path.
    EdNotePath::Levels path = last;
    if (path.noteStep >= 0 && element->dynamicClass() == MnNote::staticClass()) {
        const MnNote* note = static_cast<const MnNote*>(element);
        path.noteStep = note->step();
        path.noteOctave = note->octave();
    }
    gathered.after.add(path);
}
