#pragma once

#include "foundation/BcString.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MnChord;
class MnLyric;
class MnStaff;

// Keeps the words of a staff's lyric lines on the notes that sing them
// through an edit that silences chords. A line lays its syllables on the
// chords with notes one after the other, so a chord that falls silent
// (turned into a rest, swallowed by a longer value, written over, tied on
// to the note before it, taken away) would hand its syllable to the next
// chord and every later syllable one note on. A syllable whose notes no
// longer sing leaves its line instead; a line whose first syllable went
// starts on its first kept one, and a line left without syllables goes.
//
// Before the edit, watch each span of each staff that the edit may silence;
// after it, keepWordsOnTheirNotes. A syllable keeps its place when a chord
// that begins a sung note still starts where its notes sounded: the words
// of chords written over with other notes stay on the new notes.
class EdSyllableKeeper
{
public:
    // Before the edit: the syllables that start on chords in [from, to),
    // ticks from the staff's start. Spans may overlap.
    void watch(MnStaff* staff, int from, int to);
    // The same for the time that a value entered (or given to a chord) at
    // the time can reach, whatever tuplet it lies in.
    void watchValue(MnStaff* staff, int time, int duration);
    // After the edit: the watched syllables that no chord sings any more
    // leave their lines, and a note the edit makes sound between two sung
    // syllables breaks the line there, singing nothing; but for a line that
    // sang more syllables than its notes into the next line of its verse,
    // whose words the new note takes back. The number of syllables that
    // left their lines.
    int keepWordsOnTheirNotes();

    // Tells the user in the status bar how many syllables an edit took out
    // of the words, followed by what else the edit has to say (besides).
    // Without syllables, besides is said alone, and nothing when it is
    // empty too. Whether a notice was shown.
    static bool tellTakenOut(int syllables, const BcString& besides = BcString());
    // The same with the string resource besides, where the edit has it to
    // say (also); said alone, it is shown by its id.
    static bool tellTakenOut(int syllables, bool also, unsigned int besidesId);

    // Before an edit that leaves exactly these chords without notes, or
    // takes them away with their measures: their syllables leave the lines
    // now, while the lines still sing on them. They may break a held note,
    // whether they stay as rests or go (the edit then unties the note held
    // on from them): a syllable whose first chord falls silent moves on to
    // what sounds on of its held note, and a held note struck again after
    // them would take the next syllable, so the line breaks after its
    // syllable and the words after it go on in a line of their own, on the
    // notes that sing them. The number of syllables that left with chords
    // taken away.
    static int takeOffSyllables(const std::unordered_set<const MnChord*>& silent,
                                 const std::unordered_set<const MnChord*>& resting = {});

    // Before an edit that moves the music either side of the times
    // (ascending, staff ticks) apart: each line of the staff breaks between
    // two syllables sung either side of one of them, so that the words on
    // each side go with their notes. With heldOnly, only after a syllable
    // whose note is held over the time: new time put in there (a measure
    // inserted) strikes the note again after it, which would take the next
    // syllable. Whether a line broke.
    static bool breakLinesAt(MnStaff* staff, const std::vector<int>& times, bool heldOnly);

    // A line whose last syllables sing no note: the music after its notes
    // rests to the staff's end, where its walk runs out of chords.
    struct UnsungTail
    {
        MnLyric* lyric = nullptr;
        int sung = 0;  // the syllables it sings
    };
    // Before an edit that moves the music of staff ticks [from, to)
    // elsewhere: the lines starting there that end so.
    static std::vector<UnsungTail> unsungTails(MnStaff* staff, int from, int to);
    // After it: a syllable that sang no note sings none, where the edit
    // brought notes after its line, sung by another line of its verse or
    // by none: a line of those gives up the syllables it would now sing
    // past its own notes. The number of syllables taken out.
    static int keepTailsUnsung(MnStaff* staff, const std::vector<UnsungTail>& tails);

private:
    // One syllable as the line sang it before the edit.
    struct Sung
    {
        int start = 0;  // staff ticks of its first chord
        int end = 0;    // and of the end of its last (tied) one
        int voice = 0;
        const MnChord* chord = nullptr;
        const MnChord* last = nullptr;  // the last chord tied on from it
        bool watched = false;  // in a watched span; else the last before one or the first after it
    };
    struct Line
    {
        MnStaff* staff = nullptr;
        std::map<int, Sung> sung;  // by syllable index
    };

    // walkStands: the staff's walk, as the layout kept it, holds.
    void readLine(MnStaff* staff, MnLyric* lyric, int from, int to, bool walkStands);
    // Takes out the syllables dropped (indices in ascending order), and
    // starts the line on its first kept syllable, which now starts at the
    // time in its Sung. With trailing, the separator after the last syllable
    // stays.
    static void settle(MnLyric* lyric, Line& line, const std::vector<int>& dropped, bool trailing = false);
    // Breaks the line after each syllable of breaks (ascending): the
    // syllables after one go on in a new line of the same verse, from the
    // time the first of them is sung (starts, staff ticks by syllable).
    // Whether the line broke.
    static bool breakLine(MnLyric* lyric, const std::vector<int>& breaks, const std::vector<int>& dropped,
                          const std::vector<int>& starts);
    // Where the line sings each of its syllables now: staff ticks of its
    // first chord, -1 for one that no chord sings.
    static std::vector<int> sungStarts(const MnLyric* lyric);

    std::unordered_map<MnLyric*, Line> lines;
    // Per staff watched, whether the walk the layout kept holds.
    std::unordered_map<const MnStaff*, bool> walkStands;
};
