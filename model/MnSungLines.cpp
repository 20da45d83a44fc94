#include "model/MnSungLines.h"

#include "model/MnCache.h"
#include "model/MnLineEdits.h"
#include "model/MnLyric.h"
#include "model/MnStaff.h"

#include <algorithm>

static bool singsIn(const MnLyric* lyric, int start, int end)
{
    return lyric && lyric->start() < end && lyric->start() + lyric->duration() >= start;
}

void MnSungLines::find(const MnStaff& staff, int start, int end, std::vector<int>& lines) const
{
    lines.clear();
    const BcArray<MnLyric*>& lyrics = staff.lyricArray();
    const int measures = staff.measureCount();
    if (lyrics.isEmpty())
        return;
    if (!MnCache::isCurrent(stamp)) {
        stamp = MnCache::currentStamp();
        edits = MnLineEdits::current();
        asked = 0;
        way = Way::Asking;
    } else if (edits != MnLineEdits::current()) {
        // A line's start counts among the staff's line edits, which marks
        // and pedals count as well: the index holds while the lines stand
        // where it found them. Their ends are kept per scope
        // (MnLyric::duration).
        edits = MnLineEdits::current();
        if (way == Way::Indexed && !linesStand(staff)) {
            asked = 0;
            way = Way::Asking;
        }
    }
    // Outside any scope nothing is kept.
    if (way == Way::Asking && stamp != 0 && measures > 0 && (asked += lyrics.count()) > measures)
        way = index(staff) ? Way::Indexed : Way::Scanning;
    if (way != Way::Indexed || spanStarts.size() != size_t(lyrics.count()) ||
        firsts.size() != size_t(measures) + 1) {
        for (int i = 0; i < lyrics.count(); ++i) {
            if (singsIn(lyrics[i], start, end))
                lines.push_back(i);
        }
        return;
    }
    // Every line that sings in the span sings in its first measure or
    // starts in one of its later measures: each is read once.
    const int first = staff.measureIndexHolding(start);
    const int last = staff.measureIndexHolding(std::max(start, end - 1));
    for (int m = first; m <= last; ++m) {
        for (int at = firsts[size_t(m)]; at < firsts[size_t(m) + 1]; ++at) {
            const int line = measureLines[size_t(at)];
            if ((m == first || spanStarts[size_t(line)] == m) && singsIn(lyrics[line], start, end))
                lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
}

bool MnSungLines::linesStand(const MnStaff& staff) const
{
    const BcArray<MnLyric*>& lyrics = staff.lyricArray();
    if (indexedLines.size() != size_t(lyrics.count()) || indexedTicks != staff.totalTicks() ||
        firsts.size() != size_t(staff.measureCount()) + 1)
        return false;
    // The marks of a staff with words change one by one as they are kept
    // off the words: the lines are read only when the staff counts a change
    // of theirs.
    if (placesSeen == staff.lyricPlaceEditCount())
        return true;
    for (int i = 0; i < lyrics.count(); ++i) {
        if (indexedLines[size_t(i)] != lyrics[i] || indexedStarts[size_t(i)] != (lyrics[i] ? lyrics[i]->start() : -1))
            return false;
    }
    placesSeen = staff.lyricPlaceEditCount();
    return true;
}

bool MnSungLines::index(const MnStaff& staff) const
{
    const BcArray<MnLyric*>& lyrics = staff.lyricArray();
    const int measures = staff.measureCount();
    indexedLines.assign(lyrics.data(), lyrics.data() + lyrics.count());
    placesSeen = staff.lyricPlaceEditCount();
    indexedStarts.assign(size_t(lyrics.count()), -1);
    indexedTicks = staff.totalTicks();
    spanStarts.assign(size_t(lyrics.count()), 0);
    // The last measure of each line, beside its first.
    std::vector<int> spanEnds(size_t(lyrics.count()), -1);
    long long held = 0;
    for (int i = 0; i < lyrics.count(); ++i) {
        const MnLyric* lyric = lyrics[i];
        if (!lyric)
            continue;
        indexedStarts[size_t(i)] = lyric->start();
        const int from = staff.measureIndexHolding(lyric->start());
        const int to = std::max(from, staff.measureIndexHolding(lyric->start() + lyric->duration()));
        spanStarts[size_t(i)] = from;
        spanEnds[size_t(i)] = to;
        held += to - from + 1;
    }
    if (held > 8LL * (lyrics.count() + measures))
        return false;
    firsts.assign(size_t(measures) + 1, 0);
    for (int i = 0; i < lyrics.count(); ++i) {
        for (int m = spanStarts[size_t(i)]; m <= spanEnds[size_t(i)]; ++m)
            ++firsts[size_t(m) + 1];
    }
    for (int m = 0; m < measures; ++m)
        firsts[size_t(m) + 1] += firsts[size_t(m)];
    measureLines.assign(size_t(firsts[size_t(measures)]), 0);
    std::vector<int> filled(firsts.begin(), firsts.end() - 1);
    for (int i = 0; i < lyrics.count(); ++i) {
        for (int m = spanStarts[size_t(i)]; m <= spanEnds[size_t(i)]; ++m)
            measureLines[size_t(filled[size_t(m)]++)] = i;
    }
    return true;
}
