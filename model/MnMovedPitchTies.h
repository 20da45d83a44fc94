#pragma once

#include <vector>

class MnChord;
class MnMeasure;
class MnNote;
class MnStaff;

// A tied note that sounds the key of a note before it spelled otherwise
// (a key signature between them) takes that note's spelling; the later
// notes of its measure keep sounding as they did. True when the note is
// now held on from that note; false, the note unchanged, where no note
// before it sounds its key.
bool mnSpellLikeTieSource(MnChord* chord, MnNote* note);

// Ends the ties that an edit moving notes to other pitches in place leaves
// across two pitches. Where only one note of a tied pair moves (one note
// selected, or a selection that ends inside a tie), the tie would join two
// pitches: the tied note is struck instead, in the measure before or after
// the moved note too. Ties whose two notes moved alike hold. The edit tells
// each chord whose notes it moved, or each measure whose every note it
// moved, and settles once every note has moved: the tied notes of those
// chords, and of the chords after them that a tie from them may reach, are
// tied only where a note of their pitch sounds before them. What settling
// needs of a chord or measure told, none of which hangs on pitches, is read
// as it is told: the edit may tell one before or after moving its notes,
// but adds, removes or ties no note until it settles.
class MnMovedPitchTies
{
public:
    void chordMoved(MnChord* chord);
    void measureMoved(const MnMeasure* measure);
    // The same, the edit knowing whether a note of the measure is tied.
    void measureMoved(const MnMeasure* measure, bool holdsTie);
    // True when a tie was ended, or a tied note spelled like the note it is
    // held on from (moved alike, they stand under two key signatures).
    bool settle();

private:
    // What settling asks of a chord or measure, read as the edit tells it,
    // while its memory is at hand: a whole score's chords and measures lie
    // apart in memory, and a settle that read them all again once every
    // note moved would cost in proportion to the notes, not to the ties.
    // Moving notes in place changes none of it, nor ties a note.
    struct ToldChord
    {
        MnChord* chord;
        const MnChord* next;
        // Where the chord lies: its staff's place among the staves told, and
        // its measure's number on the staff.
        int staff;
        int number;
        // Holds a tied note.
        bool tied;
        // The next chord is a rest, which no tie passes.
        bool nextRest;
        // The next chord starts the measure after.
        bool nextStartsMeasure;
        // The last of its voice in a measure before a run of endings.
        bool beforeEndings;
    };
    // A voice of a measure told whole, which a walk from the measure before
    // passes over at once where the measure holds no tied note.
    struct ToldVoice
    {
        const MnChord* first = nullptr;
        const MnChord* last = nullptr;
        // The chord after the voice's last one.
        const MnChord* out = nullptr;
        // The chords from the first up to a rest or the voice's end.
        int run = 0;
        bool restAfterRun = false;
        bool outRest = false;
        // The last chord stands before a run of endings.
        bool beforeEndings = false;
    };
    struct ToldMeasure
    {
        const MnMeasure* measure;
        int staff;
        int number;
        bool first;
        bool last;
        bool keyChanges;
        bool startsLaterEnding;
        bool inEnding;
        bool afterInEnding;
        // How many chords were told before it.
        size_t chordsBefore;
        // Its voices' place among those read.
        int voices;
        // Whether it holds a tied note, where the edit told it (else -1).
        signed char tied;
    };
    // The voices of a measure told whole, read as it is told: a walk from
    // a measure moved otherwise passes over them without reading them again.
    struct ToldVoices
    {
        // Holds a tied note.
        bool tied = false;
        ToldVoice voices[2];
    };

    bool endTiesAfterTold(size_t told);
    bool endTiesFrom(const MnChord* after, int staff, int number, bool startsMeasure, size_t lookFrom);
    int toldIndexOf(const MnChord* chord, size_t from) const;
    bool toldWhole(int staff, int number) const;
    const ToldVoice* untiedVoiceFrom(const MnChord* chord, int staff, int number);
    const ToldVoices& voicesOf(ToldMeasure& told);
    void tellMeasure(const MnMeasure* measure, signed char tied);
    int staffSlotOf(const MnStaff* staff);

    std::vector<ToldChord> chords;
    std::vector<ToldMeasure> measures;
    std::vector<ToldVoices> readVoices;
    // The measures told of each staff by their numbers, their places among
    // those told (-1 none): a whole selection takes the measures column by
    // column, a measure's neighbours on its staff told far from it.
    struct StaffMeasures
    {
        const MnStaff* staff = nullptr;
        std::vector<int> told;
    };
    std::vector<StaffMeasures> wholeMeasures;
    size_t lastStaff = 0;
};
