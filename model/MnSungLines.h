#pragma once

#include <vector>

class MnLyric;
class MnStaff;

// Which lyric lines of a staff sing in a span of time. A line sings from
// its start to the end of its last syllable's chords, that end included. A
// staff may hold lines by the hundred (an import makes one per phrase), and
// layout asks at every system: while the lines asked about in an MnCache
// scope do not outnumber the staff's measures, each question asks every
// line; past that, the lines are indexed by the measures they sing in, and
// a question reads only the lines of its measures. The index holds for the
// scope while the lines keep their starts. Lines that each span much of the
// staff are not indexed: every question would read most of them anyway.
class MnSungLines
{
public:
    // Puts into lines the indices, ascending, of the staff's lyric lines
    // that sing in the time start..end - 1 (ticks from the staff's start):
    // those that start before end and end at start or later.
    void find(const MnStaff& staff, int start, int end, std::vector<int>& lines) const;

private:
    // False, with nothing indexed, when the lines' spans hold many more
    // measures than the staff and the lines together.
    bool index(const MnStaff& staff) const;
    // Whether the staff holds the lines indexed, at the starts indexed, on
    // measures as long as those indexed.
    bool linesStand(const MnStaff& staff) const;

    enum class Way : unsigned char { Asking, Indexed, Scanning };
    mutable int stamp = 0;
    mutable unsigned long long edits = 0;
    mutable long long asked = 0;
    mutable Way way = Way::Asking;
    // The lines that sing in measure m are measureLines[firsts[m]] up to
    // measureLines[firsts[m + 1]] (exclusive), in line order; spanStarts
    // holds each line's first measure.
    mutable std::vector<int> firsts;
    mutable std::vector<int> measureLines;
    mutable std::vector<int> spanStarts;
    mutable std::vector<const MnLyric*> indexedLines;
    mutable std::vector<int> indexedStarts;
    mutable int indexedTicks = 0;
    // The staff's count of its lyric lines' changes (MnStaff::lyricPlaceEditCount)
    // when the lines were last found where the index has them.
    mutable unsigned long long placesSeen = 0;
};
