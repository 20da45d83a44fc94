/*
 * Places a lyric line on its staff's chords and answers the staff's syllable walks. duration walks
 * the syllables with an MnLyricIterator and keeps the answer under an MnCache stamp, or takes the
 * result of the staff's own walk through keepDuration. keepWalkPoint records, once per measure,
 * where such a walk stood. resumeKeptWalk finds the latest point at or before a time by binary
 * search, so a later walk need not start from syllable 0. The kept duration and the kept points
 * are used only while their stamps match the current scope or the staff's syllablesCurrent or
 * syllableWalkStamp.
 */
#include "model/MnLyric.h"

#include "model/EdPath.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnGuideLineCollector.h"
#include "model/MnLineEdits.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <cmath>

// Where a lyric line stands in time (on the chords of its voice) and on the
// page (a vertical offset from its staff that stays clear of the notes of
// its first chord).

MnChord* MnLyric::firstChord() const
{
    return lyricStaff ? lyricStaff->chordAt(lyricStart, lyricVoice) : nullptr;
}

static int chordEnd(const MnChord* chord)
{
    // The tick just past the chord's sound, from the staff's start: a chord at 480 in a measure
    // starting at 1920, sounding 240 ticks, ends at 2640.
    return chord->measure()->startTime() + chord->time() + chord->soundingDuration();
}

void MnLyric::reanchor()
{
    if (!lyricStaff || lyricStaff->measureCount() == 0 || lyricVoice >= MnMeasure::voiceCount)
        return;
    const BcArray<MnChord*>& chords = lyricStaff->measure(0)->voiceChords(lyricVoice);
    if (chords.isEmpty())
        return;
    // Follows nextChord from measure 0's first chord. The first chord still sounding after the
    // start becomes the anchor, so a start inside a chord snaps back to its onset: with a start of
    // 500 and a chord at 480 ending at 720, the start becomes 480. When no chord ends past the
    // start, nothing changes.
    for (const MnChord* chord = chords[0]; chord; chord = chord->nextChord()) {
        if (chordEnd(chord) > lyricStart) {
            lyricStart = chord->measure()->startTime() + chord->time();
            MnLineEdits::count();
            lyricStaff->lyricStartSet();
            return;
        }
    }
}

bool MnLyric::keepsDuration() const
{
    // Kept by the staff's walk of its syllables, the duration holds as long
    // as the widths that walk measured: a composer asks for it at every
    // system, and a walk covers the whole line.
    return MnCache::isCurrent(durationStamp) || (lyricStaff && lyricStaff->syllablesCurrent(durationStamp));
}

int MnLyric::durationThrough(const MnChord* last) const
{
    // A null last means the walk found no syllable, which gives 0.
    return last ? chordEnd(last) - lyricStart : 0;
}

int MnLyric::duration() const
{
    if (keepsDuration())
        return durationCached;
    MnLyricIterator walk(this);
    const MnChord* last = nullptr;
    for (walk.begin(); !walk.atEnd(); walk.next())
        last = walk.end;
    // An empty walk is kept as well, so its 0 is also answered from the cache.
    keepDuration(last);
    return durationCached;
}

void MnLyric::keepDuration(const MnChord* last) const
{
    keepDuration(last, MnCache::currentStamp());
}

void MnLyric::keepDuration(const MnChord* last, int stamp) const
{
    durationCached = durationThrough(last);
    durationStamp = stamp;
}

void MnLyric::keepWalkPoint(const MnLyricIterator& walk) const
{
    if (!walk.start || !walk.start->measure())
        return;
    const int stamp = MnCache::currentStamp();
    // Points from another scope are dropped all at once; the points always come from a single
    // stamp.
    if (walkPointsStamp != stamp) {
        walkPoints.removeAll();
        walkPointsStamp = stamp;
    }
    const MnMeasure* measure = walk.start->measure();
    // Only the first syllable of each measure is kept. Comparing with the last point's measure is
    // enough because the walk adds points in time order.
    if (!walkPoints.isEmpty() && walkPoints[walkPoints.count() - 1].start->measure() == measure)
        return;
    walkPoints.add(WalkPoint{measure->startTime() + walk.start->time(), walk.syllable, walk.start, walk.end});
}

void MnLyric::forgetWalkPoints() const
{
    walkPoints.removeAll();
    // Stamped now, so keptWalkPointsHold answers true for this scope even before any point is
    // added.
    walkPointsStamp = MnCache::currentStamp();
}

bool MnLyric::resumeWalkAt(int time, MnLyricIterator& walk) const
{
    if (!lyricStaff || !lyricStaff->syllablesCurrent(walkPointsStamp))
        return false;
    return resumeKeptWalk(time, walk);
}

bool MnLyric::resumeStandingWalkAt(int time, MnLyricIterator& walk) const
{
    return lyricStaff && keptWalkPointsHold(lyricStaff->syllableWalkStamp()) && resumeKeptWalk(time, walk);
}

void MnLyric::appendKeptPoints(std::vector<KeptPoint>& points) const
{
    if (!lyricStaff || !lyricStaff->syllablesCurrent(walkPointsStamp))
        return;
    for (int i = 0; i < walkPoints.count(); ++i)
        points.push_back(KeptPoint{walkPoints[i].time, walkPoints[i].syllable, walkPoints[i].start});
}

void MnLyric::replaceWalkPoints(int from, int to, const MnLyricIterator* walk) const
{
    // The points are in time order: those in the span lie together, found
    // by halving, as a line over a long score keeps a point per measure.
    const auto earlier = [](const WalkPoint& point, int time) { return point.time < time; };
    const WalkPoint* begin = walkPoints.data();
    const WalkPoint* last = begin + walkPoints.count();
    // first is the first point at or after from, and end is the first at or after to. With points
    // at 0, 1920 and 3840, from 1920 and to 3840 give first 1 and end 2.
    const int first = int(std::lower_bound(begin, last, from, earlier) - begin);
    const int end = int(std::lower_bound(begin + first, last, to, earlier) - begin);
    const bool kept = walk && walk->start && walk->start->measure();
    const WalkPoint point =
        kept ? WalkPoint{walk->start->measure()->startTime() + walk->start->time(), walk->syllable, walk->start,
                         walk->end}
             : WalkPoint{};
    // The span's one point replaced where it stands: none after it moves.
    if (kept && end == first + 1) {
        // Exactly one point in the span with a replacement: it is overwritten where it stands, and
        // no element shifts.
        walkPoints[first] = point;
        return;
    }
    // Removing from the back keeps the lower indices valid.
    for (int i = end - 1; i >= first; --i)
        walkPoints.removeAt(i);
    if (kept)
        walkPoints.insertAt(first, point);
}

bool MnLyric::resumeKeptWalk(int time, MnLyricIterator& walk) const
{
    // The points were kept by a forward walk of this line, so only such a walk can take them up.
    if (walkPoints.isEmpty() || walk.lyric != this || !walk.forward)
        return false;
    const WalkPoint* first = walkPoints.data();
    // upper_bound gives the first point strictly after the time; the one before it is the latest
    // at or before it. With points at 0 and 1920, a time of 1919 resumes at 0, and 1920 resumes at
    // 1920.
    const WalkPoint* after = std::upper_bound(first, first + walkPoints.count(), time,
                                              [](int at, const WalkPoint& point) { return at < point.time; });
    if (after == first)
        return false;
    const WalkPoint& point = after[-1];
    walk.syllable = point.syllable;
    walk.start = point.start;
    walk.end = point.end;
    return true;
}

bool MnLyric::moveTo(const GePoint2d& point)
{
    BcArray<MnChord*> chords;
    if (MnChord* first = firstChord())
        chords.add(first);
    // Only the first chord's notes bound the offset; without a first chord the array stays empty.
    const double y = MnStaff::clampClearOfChords(point.y, chords);
    const GePoint2d current = position();
    // An unchanged y reports false, so the caller knows nothing moved; x is never changed.
    if (y == current.y)
        return false;
    storePosition(GePoint2d(current.x, y));
    return true;
}

GePoint2d MnLyric::toPageCoordinates(const GePoint2d& point, const EdPath* path) const
{
    return lyricStaff ? lyricStaff->contentToPageCoordinates(point, path, EdPath::KindLyric) : point;
}

bool MnLyric::addGuideLines(BcArray<EdGuideLine*>& guideLines, const EdPath* path)
{
    const MnStaff* staff = lyricStaff;
    // Unset paths, paths of other kinds and staves outside the path's system add no lines.
    if (!staff || !path || path->isUnset() || path->kind() != EdPath::KindLyric)
        return true;
    double systemStart = 0.0;
    double systemEnd = 0.0;
    if (!MnGuideLineCollector::systemTimes(staff, *path, systemStart, systemEnd))
        return true;

    // A lyric line has no handles: the drag is always about its body.
    const double reference =
        MnGuideLineCollector::bodyReference(lyricStart, lyricStart + duration(), systemStart, systemEnd);

    MnGuideLineCollector collector(staff->scale());
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    for (int i = 0; i < lyrics.count(); ++i) {
        MnLyric* other = lyrics[i];
        const double otherStart = other->start();
        const double otherEnd = otherStart + other->duration();
        if (other == this || !MnGuideLineCollector::showsInSystem(otherStart, otherEnd, systemStart, systemEnd))
            continue;
        // Each candidate copies the drag's path, with level 2 set to the staff index and level 3
        // set to the other line's index in lyricArray. It ranks by whichever of that line's start
        // and end lies nearer to the reference.
        EdPath otherPath(*path);
        otherPath.setLevel(2, staff->index());
        otherPath.setLevel(3, i);
        collector.addCandidate(other, otherPath,
                               std::fmin(std::fabs(otherStart - reference), std::fabs(otherEnd - reference)));
    }
    collector.appendGuideLines(guideLines);
    return true;
}
