#pragma once

#include <atomic>

// A count, for the whole process and never taken back, of the changes of
// what a staff's record holds in its lines and lyric lines: every change of
// a line (MnLine and its kinds) or of a lyric line (MnLyric, its text and
// style included), every line or lyric line a staff takes, loses or
// reorders (taking a staff's list for a change counts), every staff made,
// read, moved among the staves or deleted. While the count stands where it
// stood, the lines and lyric lines of every staff that lived then write the
// bytes they wrote then: the score's check of its settled frame
// (MnScore::settleColumns) and the undo snapshot compare the rest of the
// frame alone (BcMemoryFiler::leaveLinesOut), and a staff keeps the index
// of its lines (MnStaff::linesAround). A change that counts without
// changing anything costs only a full look at the lines. A debug build
// checks, at every look that the count spares, that the lines still write
// what they wrote.
class MnLineEdits
{
public:
    static void count() { edits.fetch_add(1, std::memory_order_relaxed); }
    static unsigned long long current() { return edits.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<unsigned long long> edits{1};
};
