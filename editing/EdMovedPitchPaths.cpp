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
    // The list after shares the others' bytes: let go first, they are
    // filled again in their own memory.
    gathered.after.clear();
    gathered.before.clear();
    gathered.afterPitches.clear();
    gathered.others.removeAll();
}

EdMovedPitchPaths::~EdMovedPitchPaths()
{
    spareLists() = std::move(gathered);
}

const EdNotePathList& EdMovedPitchPaths::pathsAfter()
{
    if (!gathered.after.assignPitches(gathered.before, gathered.afterPitches))
        gathered.after.clear();
    return gathered.after;
}

bool EdMovedPitchPaths::addPitchAfter(EdNotePathList::Pitches& pitches, const EdNotePath::Levels& before,
                                      const MnElement* element)
{
    // Only a note found in its chord has its pitch in its path.
    if (before.noteStep < 0) {
        pitches.add(before.noteStep, before.noteOctave);
        return true;
    }
    if (element->dynamicClass() != MnNote::staticClass())
        return false;
    const MnNote* note = static_cast<const MnNote*>(element);
    pitches.add(note->step(), note->octave());
    return true;
}
