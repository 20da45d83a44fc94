#pragma once

#include "editing/EdNotePath.h"
#include "editing/EdNotePathList.h"
#include "editing/EdSelectionPathFinder.h"
#include "editing/EdSelectionState.h"
#include "foundation/BcArray.h"
#include "model/MnNote.h"

class MnElement;

// The paths of the selection before and after an edit that moves only the
// pitches of selected notes, found by the edit as it goes through the
// selection in its order, while each element is at hand: before it touches
// the element, and once it is done with it. Captured apart, before the edit
// and after it, the paths of a whole score would fetch its elements from
// memory twice more. They hold only where nothing but the element at hand
// moves meanwhile: the edit moves no note but the one it is at, and adds,
// removes or rearranges nothing.
class EdMovedPitchPaths
{
public:
    explicit EdMovedPitchPaths(const BcArray<MnElement*>& works);
    ~EdMovedPitchPaths();
    EdMovedPitchPaths(const EdMovedPitchPaths&) = delete;
    EdMovedPitchPaths& operator=(const EdMovedPitchPaths&) = delete;

    // The selection's next element, which the edit has not touched yet;
    // answers its note path.
    const EdNotePath::Levels& before(const MnElement* element)
    {
        last = finder.add(element);
        return last;
    }
    // The selection's next element, a note of a chord, whose note path the
    // edit knows: the one before would find.
    void beforeNote(const EdNotePath::Levels& path)
    {
        gathered.before.add(path);
        last = path;
    }
    // The element told last by before, which the edit is done with.
    void after(const MnElement* element)
    {
        if (!addPitchAfter(gathered.afterPitches, last, element))
            gathered.afterPitches.add(last.noteStep, last.noteOctave);
    }

    // The element told last, a note, which the edit is done with.
    void afterNote(const MnNote* note)
    {
        if (last.noteStep >= 0)
            gathered.afterPitches.add(note->step(), note->octave());
        else
            gathered.afterPitches.add(last.noteStep, last.noteOctave);
    }

    // The elements told so far.
    int count() const { return gathered.afterPitches.count(); }
    const EdNotePathList& pathsBefore() const { return gathered.before; }
    // The paths before with the pitches after: the edit moved no element.
    const EdNotePathList& pathsAfter();
    // The elements that no note path names, which no pitch moves.
    const BcArray<EdSelectionState::Other>& others() const { return gathered.others; }

    // Adds the pitch levels of the element's path once only pitches moved,
    // its path before them given: those of the note where the path names a
    // note; false, with nothing added, where it names a note and the
    // element is none.
    static bool addPitchAfter(EdNotePathList::Pitches& pitches, const EdNotePath::Levels& before,
                              const MnElement* element);
private:
    // The lists of the last edit of this thread, whose memory the next one
    // fills again: a whole score's paths take megabytes.
    struct Lists
    {
        EdNotePathList before;
        EdNotePathList::Pitches afterPitches;
        EdNotePathList after;
        BcArray<EdSelectionState::Other> others;
    };
    static Lists& spareLists();

    Lists gathered;
    EdSelectionPathFinder finder;
    EdNotePath::Levels last;
};
