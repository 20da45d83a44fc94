#include "editing/EdSelectionPathFinder.h"

#include "editing/EdElementPath.h"

EdSelectionPathFinder::EdSelectionPathFinder(const BcArray<MnElement*>& works, EdNotePathList& paths,
                                             BcArray<EdSelectionState::Other>& others)
    : works(works), finder(works), paths(paths), others(others)
{
}

EdNotePath::Levels EdSelectionPathFinder::add(const MnElement* element)
{
    const int position = paths.count();
    // A sheet music's note path names its score: the sheet music is named
    // by its place among the works instead.
    const bool named = EdNotePath::levelOf(element) != EdNotePath::Level::sheetMusic;
    const EdNotePath::Levels path = named ? finder.pathOf(element) : EdNotePath::Levels();
    paths.add(path);
    if (path.scoreIndex >= 0)
        return path;
    EdSelectionState::Other other;
    other.position = position;
    other.path = EdElementPath::of(element, works, finder);
    if (!other.path.isUnset())
        others.add(other);
    return path;
}
