#include "model/MnStaff.h"

#include "foundation/BcClass.h"
#include "model/EdPath.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnDynamic.h"
#include "model/MnLimits.h"
#include "model/MnLine.h"
#include "model/MnLineEdits.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnMeasurer.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Lines and lyric lines hang on the chords of the staff: they start at the
// onset of a chord, and their vertical drag keeps them clear of the notes of
// the chords they start at.

MnMeasure* MnStaff::measureAtTime(int time) const
{
    if (time < 0 || measures.isEmpty() || time >= measureStartTime(measures.count()))
        return nullptr;
    return measures[measureIndexHolding(time)];
}

int MnStaff::measureIndexHolding(int time) const
{
    // Every measure has a length, so the starts ascend: the measure is the
    // last one starting at or before the time. Performances ask at every
    // step, so a long staff is searched, not walked.
    int low = 0;
    int high = measures.count() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (measureStartTime(middle) <= time)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

MnChord* MnStaff::chordAt(int time, int voice) const
{
    if (voice < 0 || voice >= MnMeasure::voiceCount)
        return nullptr;
    const MnMeasure* measure = measureAtTime(time);
    return measure ? measure->mainChordAt(voice, time - measure->startTime()) : nullptr;
}

void MnStaff::chordsAt(int time, BcArray<MnChord*>& chords) const
{
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        if (MnChord* chord = chordAt(time, voice))
            chords.add(chord);
    }
}

bool MnStaff::latestOnsetBefore(int time, int& onset) const
{
    BcArray<MnChord*> chords;
    chordsAt(time, chords);
    bool found = false;
    int latest = 0;
    for (int i = 0; i < chords.count(); ++i) {
        // Grace chords share the onset of the chord they precede: the chord
        // that sounds before is the last one that is not a grace chord.
        const MnChord* previous = chords[i]->previousChord();
        while (previous && previous->isGrace())
            previous = previous->previousChord();
        if (!previous)
            continue;
        const int previousOnset = previous->measure()->startTime() + previous->time();
        if (!found || previousOnset > latest)
            latest = previousOnset;
        found = true;
    }
    if (!found)
        return false;
    onset = latest;
    return true;
}

GePoint2d MnStaff::contentToPageCoordinates(const GePoint2d& point, const EdPath* path, int pathKind) const
{
    GePoint2d origin;
    if (path && !path->isUnset() && path->kind() == pathKind) {
        // The staff as it stands in the system that the path names.
        const EdPath staffPath(EdPath::KindStaff, path->level(1), path->level(2), path->level(4));
        origin = toPageCoordinates(dragPosition(&staffPath), &staffPath);
    } else {
        origin = toPageCoordinates(position(), nullptr);
    }
    const double scoreScale = score() ? score()->scale() : 1.0;
    return GePoint2d(origin.x + scoreScale * point.x, origin.y + partScale() * scoreScale * point.y);
}

double MnStaff::clampClearOfChords(double y, const BcArray<MnChord*>& chords)
{
    // The staff's own lines count as notes: a mark never comes closer to the
    // staff than to its top or bottom line.
    double top = 0.0;
    double bottom = -8.0;
    for (int i = 0; i < chords.count(); ++i) {
        const MnChord* chord = chords[i];
        if (chord->isRest()) {
            top = std::fmax(top, -4.0);
            bottom = std::fmin(bottom, -4.0);
            continue;
        }
        for (int n = 0; n < chord->noteCount(); ++n) {
            const double position = chord->note(n)->position().y;
            top = std::fmax(top, position);
            bottom = std::fmin(bottom, position);
        }
    }
    if (y > -4.0)
        return std::fmin(std::fmax(y, top + 2.0), top + 20.0);
    return std::fmin(std::fmax(y, bottom - 20.0), bottom - 2.0);
}

// What a mark's ink covers round its offset, in staff steps: a dynamic
// hangs 2.5 under its offset (its letters up to 2.5 above that, 2.3 below)
// or stands 2.3 over it; a pedal's signs reach 1.8 either way.
static void markReach(const MnLine* line, double offset, double& below, double& above)
{
    if (line->isKindOf(MnPedal::staticClass())) {
        below = 1.8;
        above = 2.0;
        return;
    }
    const bool over = offset > -4.0;
    below = over ? 0.0 : 4.8;
    above = over ? 4.8 : 0.0;
}

// The heights a lyric row's words reach, from the staff's top line: the
// composers centre an "a" of the row's style on its offset.
static void lyricRowHeights(const MnLyric* lyric, double& top, double& bottom)
{
    const double offset = lyric->position().y;
    top = bottom = offset;
    const MnMeasurer& measurer = MnMeasurer::current();
    double aTop = 0.0, aBottom = 0.0, textTop = 0.0, textBottom = 0.0;
    if (!measurer.textHeights(BcString("a"), lyric->font(), lyric->size(), lyric->isUnderlined(), aTop, aBottom) ||
        !measurer.textHeights(lyric->text(), lyric->font(), lyric->size(), lyric->isUnderlined(), textTop, textBottom))
        return;
    const double baseline = offset - (aTop + aBottom) / 2;
    top = baseline + std::fmax(textTop, textBottom);
    bottom = baseline + std::fmin(textTop, textBottom);
}

// The lowest bottom (under the staff) or the highest top (over it) of the
// lyric rows of the staff on that side sung during the line's span; false
// when there are none.
static bool lyricRowsReach(const MnStaff* staff, const MnLine* line, bool under, double& reach)
{
    if (staff->score() && staff->score()->isLyricClearanceDeferred())
        return false;
    const int from = line->start();
    const int to = std::max(line->end(), from + 1);
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    std::vector<int> sung;
    staff->lyricsSungIn(from, to, sung);
    bool found = false;
    for (const int i : sung) {
        const MnLyric* lyric = lyrics[i];
        // A line whose words end where the mark begins is not sung under it.
        if (lyric->singsUnderStaff() != under || lyric->start() + lyric->duration() <= from)
            continue;
        double top = 0.0, bottom = 0.0;
        lyricRowHeights(lyric, top, bottom);
        const double edge = under ? bottom : top;
        reach = !found ? edge : under ? std::fmin(reach, edge) : std::fmax(reach, edge);
        found = true;
    }
    return found;
}

double MnStaff::clearOfLyrics(const MnLine* line, double offset) const
{
    if (!line || line->isKindOf(MnOctave::staticClass()))
        return offset;
    // Air between the words and a mark, in staff steps.
    constexpr double gap = 1.0;
    const bool under = offset <= -4.0;
    double reach = 0.0;
    if (!lyricRowsReach(this, line, under, reach))
        return offset;
    double below = 0.0, above = 0.0;
    markReach(line, offset, below, above);
    return under ? std::fmin(offset, reach - gap - above) : std::fmax(offset, reach + gap + below);
}

bool MnStaff::hasLyricsUnder(const MnLine* line) const
{
    double reach = 0.0;
    return line && lyricRowsReach(this, line, true, reach);
}

// A dynamic mark and a hairpin may start together ("p" and its crescendo):
// neither cuts the other short. Two marks or two hairpins never do.
static bool startsWithMark(const MnLine* line, const MnLine* other, int startTime)
{
    return line->isKindOf(MnDynamic::staticClass()) && other->start() == startTime &&
           line->isMark() != other->isMark();
}

bool MnStaff::insertLine(MnLine* line, int startTime)
{
    // A line already in the array would be owned twice; a line must end
    // within the longest staff.
    if (!line || lines.indexOf(line) >= 0 || lines.count() >= MnMaxRecordCount || !mnIsStaffTime(startTime) ||
        line->length() > MnMaxStaffTicks - startTime)
        return false;

    // Every refusal is known before anything changes: a mark of the class
    // that covers the time is cut short only when the insertion goes ahead.
    const BcClass* lineClass = line->dynamicClass();
    BcArray<MnLine*> marksToShorten;
    // Only a line that starts at the time, or before it by no more than the
    // longest line lasts, covers it.
    int first = 0;
    int last = 0;
    linesInTimeOrder();
    linesStartingIn(startTime - lineLengthBound, startTime + 1, first, last);
    for (int i = first; i < last; ++i) {
        MnLine* other = lines[i];
        if (!other->isKindOf(lineClass))
            continue;
        if (other->start() > startTime || startTime >= other->start() + other->length())
            continue;
        if (startsWithMark(line, other, startTime))
            continue;
        if (!other->isMark() || other->start() == startTime)
            return false;
        marksToShorten.add(other);
    }
    for (int i = 0; i < marksToShorten.count(); ++i)
        marksToShorten[i]->setLength(startTime - marksToShorten[i]->start());

    // After the last line that starts earlier: in ordered lines, before the
    // first that starts at the time or later.
    int place = 0;
    if (linesInTimeOrder()) {
        linesStartingIn(startTime, startTime, first, last);
        place = first;
    } else {
        for (int i = 0; i < lines.count(); ++i) {
            if (lines[i]->start() < startTime)
                place = i + 1;
        }
    }
    if (MnStaff* previous = line->staff(); previous && previous != this) {
        const int index = previous->lines.indexOf(line);
        if (index >= 0)
            previous->lines.removeAt(index);
        previous->linesChanged();
    }
    // Another kind of line leaves the octave lines picked out as they were.
    const bool octavesHold = octaveLinesValid && !line->isKindOf(MnOctave::staticClass());
    lines.insertAt(place, line);
    linesChanged();
    octaveLinesValid = octavesHold;
    line->setStaff(this);
    line->setStart(startTime, true);
    // Where the line went, its start keeps the lines' order.
    if (lineOutOfPlace == line)
        lineOutOfPlace = nullptr;
    line->setLength(0);
    lineLengthSet(line->length());
    return true;
}

// What a new line of each class is: its kind, and the offset asked for,
// which moveTo keeps clear of the notes at the line's start.
template <typename T>
struct MnNewLine;

template <>
struct MnNewLine<MnOctave>
{
    static constexpr int kind = MnOctaveOneUp;
    static constexpr double offset = 10.0;
};

template <>
struct MnNewLine<MnDynamic>
{
    static constexpr int kind = MnDynamicP;
    static constexpr double offset = -10.0;
};

template <>
struct MnNewLine<MnPedal>
{
    static constexpr int kind = MnPedalSignRelease;
    static constexpr double offset = -10.0;
};

template <typename T>
T* MnStaff::addLine(int time)
{
    T* line = new T(this);
    line->setKind(MnNewLine<T>::kind);
    if (!insertLine(line, time)) {
        delete line;
        return nullptr;
    }
    placeAsNew(line);
    return line;
}

void MnStaff::placeAsNew(MnLine* line)
{
    if (line->isKindOf(MnOctave::staticClass())) {
        line->moveTo(GePoint2d(0.0, MnNewLine<MnOctave>::offset));
        return;
    }
    // Where words are sung under the staff, the room below it is theirs: a
    // new dynamic or pedal stands above the staff instead.
    placeOnSide(line, hasLyricsUnder(line));
}

void MnStaff::placeOnSide(MnLine* line, bool above)
{
    static_assert(MnNewLine<MnDynamic>::offset == MnNewLine<MnPedal>::offset);
    // As far above the top line as a new mark stands below the bottom one.
    const double below = MnNewLine<MnDynamic>::offset;
    line->moveTo(GePoint2d(0.0, above ? -8.0 - below : below));
}

template MnOctave* MnStaff::addLine<MnOctave>(int time);
template MnDynamic* MnStaff::addLine<MnDynamic>(int time);
template MnPedal* MnStaff::addLine<MnPedal>(int time);

const BcArray<MnLine*>& MnStaff::octaveLines() const
{
    if (!octaveLinesValid) {
        octaves.removeAll();
        for (int i = 0; i < lines.count(); ++i) {
            if (lines[i]->isKindOf(MnOctave::staticClass()))
                octaves.add(lines[i]);
        }
        octaveLinesValid = true;
    }
    return octaves;
}

void MnStaff::linesAround(int from, int to, int& first, int& end) const
{
    first = 0;
    end = lines.count();
    if (MnCache::currentStamp() == 0 || lines.isEmpty())
        return;
    // Every change of a line's time or of the lines' order counts
    // (MnLineEdits): the index holds from scope to scope until one does.
    const unsigned long long edits = MnLineEdits::current();
    if (lineReachEdits != edits || lineReach.count() != lines.count()) {
        lineReachEdits = edits;
        linesInOrder = true;
        lineStarts.setSize(lines.count());
        lineReach.setSize(lines.count());
        int reach = std::numeric_limits<int>::min();
        for (int i = 0; i < lines.count(); ++i) {
            lineStarts[i] = lines[i]->start();
            if (i > 0 && lineStarts[i] < lineStarts[i - 1])
                linesInOrder = false;
            reach = std::max(reach, lines[i]->end());
            lineReach[i] = reach;
        }
    }
    if (!linesInOrder)
        return;
    // Lines before the first that reaches past from, or starts at or after
    // it, all end at or before from.
    const int* reach = lineReach.data();
    const int reaching = int(std::upper_bound(reach, reach + lines.count(), from) - reach);
    const int* starts = lineStarts.data();
    auto startsBefore = [&](int time) { return int(std::lower_bound(starts, starts + lines.count(), time) - starts); };
    first = std::min(reaching, startsBefore(from));
    end = std::max(first, startsBefore(to));
}

void MnStaff::keepLineSorted(MnLine* line)
{
    const int index = lines.indexOf(line);
    if (index < 0)
        return;
    // In place again, the line leaves the others' order as it was.
    if (lineOutOfPlace == line)
        lineOutOfPlace = nullptr;
    const int start = line->start();
    const bool afterPrevious = index == 0 || lines[index - 1]->start() <= start;
    const bool beforeNext = index + 1 == lines.count() || start <= lines[index + 1]->start();
    if (afterPrevious && beforeNext)
        return;
    lines.removeAt(index);
    int place = 0;
    for (int i = 0; i < lines.count(); ++i) {
        if (lines[i]->start() <= start)
            place = i + 1;
    }
    lines.insertAt(place, line);
    linesChanged();
}

MnLyric* MnStaff::addLyric(int startTime, int voice)
{
    if (!mnIsStaffTime(startTime) || voice < 0 || voice >= MnMeasure::voiceCount || lyrics.count() >= MnMaxRecordCount)
        return nullptr;
    // Put after the lyrics that start earlier, the new line keeps their order.
    const Order order = lyricsOrdered;
    MnLyric* lyric = new MnLyric(this);
    lyric->setStart(startTime);
    lyricsOrdered = order;
    lyric->setVoice(voice);
    // After the last line that starts earlier. Looked for from the end: a
    // song is read from its start, so a new line mostly goes last.
    int place = lyrics.count();
    while (place > 0 && lyrics[place - 1]->start() >= startTime)
        --place;
    lyrics.insertAt(place, lyric);
    lyricsChanged();
    return lyric;
}

void MnStaff::lineStartForced(const MnLine* line) const
{
    if (linesOrdered == Order::Ordered && (!lineOutOfPlace || lineOutOfPlace == line)) {
        lineOutOfPlace = line;
        return;
    }
    if (linesOrdered == Order::Ordered)
        linesOrdered = Order::Unknown;
    lineOutOfPlace = nullptr;
}

// Whether the starts of the elements never fall, found again when unknown.
template <typename T>
static bool inStartOrder(const BcArray<T*>& elements)
{
    for (int i = 1; i < elements.count(); ++i) {
        if (elements[i]->start() < elements[i - 1]->start())
            return false;
    }
    return true;
}

// The index of the first element of ordered ones that starts at the time or
// later.
template <typename T>
static int firstStartingFrom(const BcArray<T*>& elements, int time)
{
    int low = 0;
    int high = elements.count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (elements[middle]->start() < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool MnStaff::linesInTimeOrder() const
{
    if (linesOrdered == Order::Unknown || lineOutOfPlace) {
        linesOrdered = inStartOrder(lines) ? Order::Ordered : Order::Unordered;
        lineOutOfPlace = nullptr;
        lineLengthBound = 0;
        for (int i = 0; i < lines.count(); ++i)
            lineLengthBound = std::max(lineLengthBound, lines[i]->length());
    }
    return linesOrdered == Order::Ordered;
}

bool MnStaff::lyricsInTimeOrder() const
{
    if (lyricsOrdered == Order::Unknown)
        lyricsOrdered = inStartOrder(lyrics) ? Order::Ordered : Order::Unordered;
    return lyricsOrdered == Order::Ordered;
}

// Where the elements that start in the time from..to - 1 lie: found by
// halving ordered ones, anywhere in others.
template <typename T>
static void rangeStartingIn(const BcArray<T*>& elements, bool ordered, int from, int to, int& first, int& end)
{
    first = 0;
    end = elements.count();
    if (!ordered)
        return;
    first = firstStartingFrom(elements, from);
    end = std::max(first, firstStartingFrom(elements, to));
}

void MnStaff::linesStartingIn(int from, int to, int& first, int& end) const
{
    rangeStartingIn(lines, !lines.isEmpty() && linesInTimeOrder(), from, to, first, end);
}

void MnStaff::lyricsStartingIn(int from, int to, int& first, int& end) const
{
    rangeStartingIn(lyrics, !lyrics.isEmpty() && lyricsInTimeOrder(), from, to, first, end);
}
