#pragma once

#include "editing/EdNotePath.h"

class MnElement;

// Where an element that no note path names lives, so that an undo or redo,
// which rebuilds every element, finds its new self: a work by its place in
// the works, or an element held by a work, a score, a staff or a chord by
// its place in one of that owner's lists (a credit, a part, a part group, a
// tempo mark, a staff change, a line, a lyric line, the tablature, a
// tuplet). The owner is a work index or a note path.
class EdElementPath
{
public:
    enum Slot
    {
        none = -1,  // the work itself
        credit,
        pageNumber,
        part,
        partGroup,
        tempo,
        measureNumber,
        staffChange,
        line,
        lyric,
        tablature,
        tuplet,
    };

    // The path of an element that is a work or one of the kinds above;
    // unset for any other element.
    static EdElementPath of(const MnElement* element, const BcArray<MnElement*>& works,
                            EdNotePath::Finder& finder);

    // The element at the path in the works, or null when its owner or its
    // place is gone, or holds an element of another kind.
    MnElement* resolve(const BcArray<MnElement*>& works, EdNotePath::Resolver& resolver) const;
    // The element at the path, given what its owner's note path resolves to
    // in the works (for a path owned by a note path).
    MnElement* resolveFrom(MnElement* holder) const;

    bool isUnset() const { return workIndex < 0 && owner.scoreIndex < 0; }

    int workIndex = -1;  // the work, or the work that owns the element
    EdNotePath::Levels owner;
    int slot = none;
    int index = -1;
};
