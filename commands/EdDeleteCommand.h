#pragma once

#include <unordered_set>

class MnChord;

// Edit/Delete: deletes every selected element of the active score view in
// one edit transaction. What an element turns into is its parent's
// business (MnElement::removeChild); the command itself tells apart only
// works, a score's last staff and everything else. What is refused stays
// selected.
class EdDeleteCommand
{
public:
    static void cmdDelete();

    // Before the chords lose all their notes or go with their measure (to
    // Delete and Cut, to the Rest command, to Backspace in note entry): their
    // syllables leave the lyric lines that sing on them, so
    // that the other words stay on their notes instead of each moving on to
    // the next one; a line left without syllables goes.
    static void takeOffSyllables(const std::unordered_set<const MnChord*>& silent);

    // Adds the row of Delete (57632).
    static void addRows();
};
