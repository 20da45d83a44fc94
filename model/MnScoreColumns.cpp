// The horizontal layout of a measure column, shared by all staves: one list
// of onsets and one of x offsets. It starts from a fixed spacing per
// duration, is widened for collisions, key and time changes, bar lines, the
// user's width and lyric syllables, and is finally stretched to fill a
// system. The first staff's measure keeps the unstretched layout across
// MnCache scopes under the key of everything it was computed from, so a
// pass after an edit lays out only the columns the edit touched.

#include "model/MnScore.h"

#include "foundation/BcScratchUse.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnColumnLayout.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTablature.h"
#include "model/MnTicks.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <cstddef>
#include <memory>

static thread_local long long columnLayouts = 0;
static thread_local long long columnKeys = 0;
static thread_local long long columnKeyParts = 0;

long long MnScore::columnLayoutCount()
{
    return columnLayouts;
}

long long MnScore::columnKeyCount()
{
    return columnKeys;
}

long long MnScore::columnKeyPartCount()
{
    return columnKeyParts;
}

double durationSpacing(int ticks)
{
    switch (ticks) {
    case 241920:
        return 10.0;
    case 181440:
        return 12.5; // a half and a quarter for its dot
    case 120960:
        return 7.5;
    case 90720:
        return 8.125; // a quarter and 3.125 for its dot
    case 60480:
        return 5.0;
    case 45360:
    case 22680:
    case 11340:
    case 5670:
        return 6.25;
    default:
        return 3.125;
    }
}

// Sorts and drops repeated values.
static void sortUnique(BcArray<int>& values)
{
    if (values.isEmpty())
        return;
    int* begin = &values[0];
    std::sort(begin, begin + values.count());
    values.setSize(int(std::unique(begin, begin + values.count()) - begin));
}

// Sorts and drops repeated values of times that lie on the grid of the step
// from 0 to below the length: a column's grid is most often a few dozen
// points, marked off in one pass instead of sorted.
static void sortUniqueOnGrid(BcArray<int>& times, BcArray<char>& marks, int step, int length)
{
    const int points = (length + step - 1) / step;
    constexpr int mostMarked = 1024;
    if (points > mostMarked || times.count() < 2) {
        sortUnique(times);
        return;
    }
    marks.setSize(points);
    for (int j = 0; j < points; ++j)
        marks[j] = 0;
    for (int i = 0; i < times.count(); ++i)
        marks[times[i] / step] = 1;
    int count = 0;
    for (int j = 0; j < points; ++j) {
        if (marks[j])
            times[count++] = j * step;
    }
    times.setSize(count);
}

// The index of the last onset at or before the time; 0 before the first.
static int onsetIndexAtOrBefore(const BcArray<int>& onsets, int time)
{
    const int* first = &onsets[0];
    const int after = int(std::upper_bound(first, first + onsets.count(), time) - first);
    return after > 0 ? after - 1 : 0;
}

// onsetIndexAtOrBefore for a time at or after that of the onset index
// from: a voice's chords come in time order, and each most often starts at
// the next onset or the one after. Found afresh where the time goes back.
static int onsetIndexFrom(const BcArray<int>& onsets, int from, int time)
{
    if (from < 0 || onsets[from] > time)
        return onsetIndexAtOrBefore(onsets, time);
    while (from + 1 < onsets.count() && onsets[from + 1] <= time)
        ++from;
    return from;
}

static void shiftFrom(BcArray<double>& x, int from, double by)
{
    for (int j = from; j < x.count(); ++j)
        x[j] += by;
}

// Pagination keys the columns in order, and a long score's measures, chords
// and notes lie far from the cache: while one column is keyed, the memory of
// the next ones is asked for (MnStaff::prefetchMeasuresAhead).
void MnScore::prefetchColumnsAhead(int index, bool forMarks) const
{
    for (int s = 0; s < staves.count(); ++s)
        staves[s]->prefetchMeasuresAhead(index, forMarks);
}

const MnColumnLayout* MnScore::columnLayout(int measureIndex) const
{
    if (staves.isEmpty() || measureIndex < 0 || measureIndex >= staves[0]->measureCount())
        return nullptr;
    MnColumnLayout& layout = staves[0]->measure(measureIndex)->columnLayout();
    const int stamp = MnCache::currentStamp();
    if (stamp != 0 && layout.stamp == stamp)
        return &layout;
    const bool settled = columnsAreSettled();
    if (settled && layout.settled && layout.computed && layout.column == measureIndex) {
        layout.stamp = stamp;
        return &layout;
    }
    prefetchColumnsAhead(measureIndex);
    MnLayoutKey key;
    columnKey(measureIndex, key, settled, layout);
    ++columnKeys;
    if (!layout.computed || layout.key != key) {
        // The layout before the last one serves again when the column's
        // music is as it was then (an undo).
        if (!layout.computed || !layout.takeEarlier(key)) {
            layout.keepAsEarlier();
            computeColumnLayout(measureIndex, layout);
            layout.key = key;
            layout.computed = true;
            ++columnLayouts;
            keepTablatureInksOfColumn(measureIndex);
        }
        // Laid out from music that an unsettled score may still change.
        layout.settled = false;
    }
    if (settled)
        layout.settled = true;
    layout.stamp = stamp;
    layout.column = measureIndex;
    return &layout;
}

// A column laid out anew has most often changed for its tablatures too, and
// its chords were just read: their inks are measured now, while the chords
// are at hand, rather than in a walk over every measure of each staff.
void MnScore::keepTablatureInksOfColumn(int index) const
{
    for (int s = 0; s < staves.count(); ++s) {
        if (const MnTablature* tablature = staves[s]->tablature())
            tablature->keepInkOfMeasure(index);
    }
}

void MnScore::markColumnsChanged(const BcArray<int>& columns, int restFrom, bool pitchesOnly) const
{
    if (staves.isEmpty())
        return;
    // The measures of every staff: a staff that comes first again after an
    // edit that changed no record brings the layouts its measures kept.
    const int count = staves[0]->measureCount();
    auto mark = [&](int index) {
        if (index < 0 || index >= count)
            return;
        for (int s = 0; s < staves.count(); ++s) {
            if (index < staves[s]->measureCount())
                staves[s]->measure(index)->unsettleColumnLayout();
        }
    };
    for (int i = 0; i < columns.count(); ++i) {
        mark(columns[i]);
        mark(columns[i] + 1);
    }
    for (int index = std::max(0, restFrom); index < count; ++index)
        mark(index);
    if (markingFrom != 0) {
        if (markedColumns.count() + 2 * columns.count() > mostColumnsMarked) {
            markedRestFrom = 0;
        } else {
            for (int i = 0; i < columns.count(); ++i) {
                markedColumns.add(columns[i]);
                markedColumns.add(columns[i] + 1);
            }
        }
        markedRestFrom = std::min(markedRestFrom, std::max(0, restFrom));
    }
    if (restFrom > 0)
        return;
    for (int s = 0; s < staves.count(); ++s) {
        if (!pitchesOnly || !staves[s]->syllablesHoldOverPitchMoves())
            staves[s]->unsettleSyllables();
    }
}

void MnScore::releaseColumnLayouts(MnKeptColumns& kept) const
{
    kept.columns.clear();
    kept.setAside = std::move(setAside);
    kept.setAsideFrom = setAsideFrom;
    kept.setAsideColumns = setAsideColumns;
    setAside.clear();
    setAsideColumns = -1;
    if (staves.isEmpty())
        return;
    const MnStaff* first = staves[0];
    kept.columns.reserve(size_t(first->measureCount()));
    for (int i = 0; i < first->measureCount(); ++i)
        kept.columns.push_back(first->measure(i)->releaseColumnLayout());
}

void MnScore::takeColumnLayouts(MnKeptColumns& kept)
{
    if (staves.isEmpty())
        return;
    const MnStaff* to = staves[0];
    const int fromCount = int(kept.columns.size());
    const int toCount = to->measureCount();
    if (kept.setAsideColumns != toCount || kept.setAsideFrom > std::min(fromCount, toCount)) {
        const int count = std::min(fromCount, toCount);
        for (int i = 0; i < count; ++i)
            to->measure(i)->keepColumnLayout(std::move(kept.columns[size_t(i)]));
        return;
    }
    // This score has the columns the previous one had before it rearranged
    // its measures: the columns before the rearrangement are its own, those
    // from it on were set aside.
    const int first = kept.setAsideFrom;
    for (int i = 0; i < first; ++i)
        to->measure(i)->keepColumnLayout(std::move(kept.columns[size_t(i)]));
    for (int i = first; i < toCount && i - first < int(kept.setAside.size()); ++i)
        to->measure(i)->keepColumnLayout(std::move(kept.setAside[size_t(i - first)]));
    // The previous score's own layouts from there on serve the way back.
    setAside.clear();
    setAside.reserve(size_t(fromCount - first));
    for (int i = first; i < fromCount; ++i)
        setAside.push_back(std::move(kept.columns[size_t(i)]));
    setAsideFrom = first;
    setAsideColumns = fromCount;
}

void MnScore::setAsideColumnLayouts(int from) const
{
    setAside.clear();
    setAsideColumns = -1;
    if (staves.isEmpty() || from < 0 || from > staves[0]->measureCount())
        return;
    const MnStaff* staff = staves[0];
    const int count = staff->measureCount();
    setAside.reserve(size_t(count - from));
    for (int i = from; i < count; ++i)
        setAside.push_back(staff->measure(i)->releaseColumnLayout());
    setAsideFrom = from;
    setAsideColumns = count;
}

double MnScore::measureNaturalWidth(int measureIndex) const
{
    MnCache scope;
    const MnColumnLayout* layout = columnLayout(measureIndex);
    return layout ? layout->naturalWidth : 0.0;
}

void MnScore::layoutMeasureColumn(int measureIndex, BcArray<int>& onsets, BcArray<double>& x, double stretch) const
{
    onsets.removeAll();
    x.removeAll();
    MnCache scope;
    const MnColumnLayout* layout = columnLayout(measureIndex);
    if (!layout)
        return;
    onsets = layout->onsets;
    x = layout->x;
    // The stretch spreads the column's natural width, each onset by its
    // share of the natural spacing; the widenings stay as they are.
    if (!(stretch > 1.0) || x.isEmpty())
        return;
    const double last = x[x.count() - 1];
    const double target = layout->naturalWidth * stretch + (last - layout->naturalWidth);
    if (target - last <= 0.0)
        return;
    for (int j = 0; j < x.count(); ++j)
        x[j] += (target - last) * layout->weights[j];
}

// What the layout of a column reads of one measure's record: its meter,
// bar line and user width, and every chord and note of its voices. The
// walk over the notes also tells the measure, for the scope, whether one
// has an arpeggio, which every chord's extent asks of its column.
static void addRecordPart(const MnMeasure& measure, MnLayoutKey& key)
{
    bool arpeggio = false;
    key.add(measure.beats());
    key.add(measure.beatTicks());
    key.add(measure.barline());
    key.add(measure.userWidth());
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure.voiceChords(voice);
        key.add(chords.count());
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            // The small codes share a word: each keeps its own bits.
            const int codes = (chord->isGrace() ? 1 : 0) | (chord->isStemInverted() ? 2 : 0) |
                              ((chord->stemSetting() + 1) & 0xF) << 2 | ((chord->beamMode() + 1) & 0xF) << 6 |
                              (chord->actual() & 0xFF) << 10 | (chord->normal() & 0xFF) << 18;
            key.add(chord->time(), chord->duration());
            key.add(codes, chord->tuplet() ? chord->tuplet()->span() : -1);
            key.add(chord->noteCount());
            for (int n = 0; n < chord->noteCount(); ++n) {
                const MnNote* note = chord->note(n);
                arpeggio = arpeggio || note->hasArpeggio();
                key.add(note->octave(),
                        (note->step() & 0xFF) << 16 | (note->accidental() & 0xFF) << 8 | (note->hasArpeggio() ? 1 : 0));
            }
        }
    }
    measure.keepArpeggioNotes(arpeggio);
}

// Everything the layout of the column reads: the meters, bar lines and
// user widths of its measures, the definition in effect just before it, the
// changes in it by their place in the measure and what it draws for a
// change at its end, every chord and note of its voices with the syllables
// sung on them, and the part scales. Nothing is keyed by the staff's time:
// equal measures at other times lay out alike, while a change at a
// measure's start and the same change at its end key differently.
void MnScore::columnKey(int index, MnLayoutKey& key, bool settled, MnColumnLayout& layout) const
{
    key.add(index);
    key.add(staves.count());
    for (int s = 0; s < staves.count(); ++s) {
        const MnStaff* staff = staves[s];
        staff->measureSyllables();
        key.add(parts[s]->partScale());
        if (index >= staff->measureCount()) {
            key.add(-1);
            continue;
        }
        const MnMeasure* measure = staff->measure(index);
        // The record's part, a hash of its own, stands in the key for it:
        // found once per state of the record while the score is settled
        // (outside an edit, every change of a record gives it a new serial).
        // A measure read back whole takes the part the column kept for the
        // measure that wrote its record.
        const MnLayoutKey* kept = nullptr;
        if (settled) {
            const unsigned long long serial = measure->recordSerial();
            kept = measure->keptColumnKeyPart();
            if (!kept && (kept = layout.recordPart(s, serial)))
                measure->keepColumnKeyPart(*kept);
            else if (kept && !layout.recordPart(s, serial))
                layout.keepRecordPart(s, staves.count(), serial, *kept);
        }
        MnLayoutKey part;
        if (!kept) {
            addRecordPart(*measure, part);
            ++columnKeyParts;
            if (settled) {
                measure->keepColumnKeyPart(part);
                layout.keepRecordPart(s, staves.count(), measure->recordSerial(), part);
            }
            kept = &part;
        }
        key.add(*kept);
        key.add(index > 0 ? staff->measure(index - 1)->barline() : -1);
        const int start = measure->startTime();
        const int end = start + measure->length();
        const MnStaffDefinition* before = staff->definitionAt(start - 1, false);
        key.add(before->clef());
        key.add(before->key());
        key.add(before->time());
        const MnStaffChange* atEnd = nullptr;
        for (int c = 0; c < staff->changeCount(); ++c) {
            const MnStaffChange* change = staff->change(c);
            if (change->startTime() < start)
                continue;
            if (change->startTime() >= end) {
                if (change->startTime() == end)
                    atEnd = change;
                break;
            }
            key.add(change->startTime() - start);
            key.add(change->clef());
            key.add(change->key());
            key.add(change->time());
        }
        // The change at the bar line after the measure: a clef change stands
        // before the bar line, and the fitting of systems keeps room for a
        // courtesy key or time signature there.
        key.add(atEnd != nullptr);
        if (atEnd) {
            const int shows = (atEnd->changesClef() ? 1 : 0) | (atEnd->changesKey() ? 2 : 0) |
                              (atEnd->changesTime() ? 4 : 0);
            key.add(shows, atEnd->clef());
            key.add(atEnd->key(), atEnd->time());
        }
        // The syllables' widths come from the walk of the staff's words
        // (measureSyllables), not from the record.
        const int walkStamp = staff->currentSyllableStamp();
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                key.add(chords[i]->syllableWidthUnder(walkStamp));
        }
    }
}

namespace {

// A chord that starts at an onset of the column, with its place in its
// voice and the nearest earlier chord of that voice in the same measure.
struct OnsetChord
{
    int onset;
    const MnChord* chord;
    const MnChord* previous;
    int previousOnset;
    int staff;
    int voice;
    int index;
    double scale;
};

// The first normal chord of the other voice at the time of the entry: the
// entries of one onset stand staff by staff, voice by voice, and each is
// the first normal chord of its voice there.
const MnChord* otherVoiceAtOnset(const BcArray<OnsetChord>& placed, int at)
{
    const OnsetChord& entry = placed[at];
    const int neighbour = entry.voice == 0 ? at + 1 : at - 1;
    if (neighbour < 0 || neighbour >= placed.count())
        return nullptr;
    const OnsetChord& other = placed[neighbour];
    return other.onset == entry.onset && other.staff == entry.staff && other.voice != entry.voice ? other.chord
                                                                                                   : nullptr;
}

// The working arrays of one column's layout, kept from column to column so
// that laying out every column of a long score does not allocate them anew
// each time. A layout started while another runs on the thread takes arrays
// of its own.
struct ColumnScratch
{
    BcArray<int> starts;
    BcArray<int> onsetTimes;
    BcArray<OnsetChord> placed;
    BcArray<double> sung;
    BcArray<double> syllables;
    BcArray<int> walkStamps;
    BcArray<char> sings;
    BcArray<OnsetChord> byOnset;
    BcArray<int> onsetStarts;
    BcArray<char> gridMarks;
};

// Takes the thread's scratch arrays emptied.
class ScratchUse
{
public:
    ScratchUse()
    {
        ColumnScratch& scratch = *use;
        scratch.starts.removeAll();
        scratch.onsetTimes.removeAll();
        scratch.placed.removeAll();
        scratch.sung.removeAll();
        scratch.syllables.removeAll();
        scratch.walkStamps.removeAll();
        scratch.sings.removeAll();
        scratch.byOnset.removeAll();
        scratch.onsetStarts.removeAll();
        scratch.gridMarks.removeAll();
    }
    ColumnScratch& operator*() const { return *use; }

private:
    BcScratchUse<ColumnScratch> use;
};

// Orders the chords by their onsets, those of one onset as they came
// (staff by staff, voice by voice): counted out onset by onset, with no
// merge buffer to allocate per column.
void sortByOnset(BcArray<OnsetChord>& placed, BcArray<OnsetChord>& sorted, BcArray<int>& starts, int onsetCount)
{
    if (placed.count() < 2)
        return;
    starts.setSize(onsetCount + 1);
    for (int n = 0; n <= onsetCount; ++n)
        starts[n] = 0;
    for (int i = 0; i < placed.count(); ++i)
        ++starts[placed[i].onset + 1];
    for (int n = 1; n <= onsetCount; ++n)
        starts[n] += starts[n - 1];
    sorted.setSize(placed.count());
    for (int i = 0; i < placed.count(); ++i)
        sorted[starts[placed[i].onset]++] = placed[i];
    std::swap(placed, sorted);
}

} // namespace

void MnScore::computeColumnLayout(int index, MnColumnLayout& layout) const
{
    BcArray<int>& onsets = layout.onsets;
    BcArray<double>& x = layout.x;
    BcArray<double>& weights = layout.weights;
    // Small, and kept by the thousand: from the small-block lists, as a
    // chord's notes are (a layout that has its arrays keeps their blocks).
    onsets.useSmallBlocks();
    x.useSmallBlocks();
    weights.useSmallBlocks();
    onsets.removeAll();
    x.removeAll();
    weights.removeAll();
    const MnMeasure* lead = staves[0]->measure(index);
    const int length = lead->length();
    // The grid of the column. Its count is capped at the measure's length,
    // so that the lcm of many staves never makes a step of 0.
    const long long divisions = std::clamp<long long>(lead->divisions(false), 1, std::max(1, length));
    const int step = std::max(1, int(length / divisions));
    const double largestScale = scaledByLargestPart(1.0);

    const ScratchUse use;
    ColumnScratch& scratch = *use;
    // Onsets: the grid points where a chord starts; grace chords count for
    // the natural width only.
    BcArray<int>& starts = scratch.starts;
    BcArray<int>& onsetTimes = scratch.onsetTimes;
    for (int s = 0; s < staves.count(); ++s) {
        if (index >= staves[s]->measureCount())
            continue;
        const MnMeasure* measure = staves[s]->measure(index);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                const int time = chords[i]->time();
                if (time < 0 || time >= length || time % step != 0)
                    continue;
                if (!chords[i]->isGrace())
                    onsetTimes.add(time);
                if (time > 0)
                    starts.add(time);
            }
        }
    }
    sortUniqueOnGrid(starts, scratch.gridMarks, step, length);
    double natural = 0.0;
    int previous = 0;
    for (int i = 0; i < starts.count(); ++i) {
        natural += durationSpacing(starts[i] - previous);
        previous = starts[i];
    }
    layout.naturalWidth = natural + durationSpacing(length - previous);

    // 1, 2: the onsets with the measure's end, spaced by their durations.
    // Gathered apart, so that the kept arrays take their size once.
    sortUniqueOnGrid(onsetTimes, scratch.gridMarks, step, length);
    onsets.setSize(onsetTimes.count() + 1);
    for (int j = 0; j < onsetTimes.count(); ++j)
        onsets[j] = onsetTimes[j];
    onsets[onsetTimes.count()] = length;
    const int last = onsets.count() - 1;
    x.setSize(onsets.count());
    weights.setSize(onsets.count());
    x[0] = 0.0;
    for (int j = 1; j <= last; ++j)
        x[j] = x[j - 1] + durationSpacing(onsets[j] - onsets[j - 1]);
    for (int j = 0; j <= last; ++j)
        weights[j] = x[last] > 0.0 ? x[j] / x[last] : 0.0;

    // The chords at the onsets, with their predecessors in the voice.
    BcArray<OnsetChord>& placed = scratch.placed;
    for (int s = 0; s < staves.count(); ++s) {
        if (index >= staves[s]->measureCount())
            continue;
        const double scale = parts[s]->partScale();
        const MnMeasure* measure = staves[s]->measure(index);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            const MnChord* before = nullptr;
            int beforeAt = -1;
            int lastOnset = -1;
            for (int i = 0; i < chords.count(); ++i) {
                const MnChord* chord = chords[i];
                if (chord->isGrace())
                    continue;
                const int at = onsetIndexFrom(onsets, beforeAt, chord->time());
                if (at < last && onsets[at] == chord->time() && at != lastOnset) {
                    placed.add(OnsetChord{at, chord, before, before ? beforeAt : -1, s, voice, i, scale});
                    lastOnset = at;
                }
                before = chord;
                beforeAt = at;
            }
        }
    }
    sortByOnset(placed, scratch.byOnset, scratch.onsetStarts, onsets.count());

    // 3: collisions, onset by onset; the first onset also makes room after
    // the system's or the bar line's start.
    int cursor = 0;
    for (int n = 0; n <= last; ++n) {
        double widen = n == 0 ? 4.0 + 1.5 * largestScale : 0.0;
        for (; cursor < placed.count() && placed[cursor].onset == n; ++cursor) {
            const OnsetChord& entry = placed[cursor];
            const MnChord::ColumnPlace place{entry.index, otherVoiceAtOnset(placed, cursor)};
            const double needed = (entry.chord->leftExtentAt(MnChord::ExtentChanges, place) + 1.0) * entry.scale;
            double available = x[n];
            if (entry.previous)
                available -= x[entry.previousOnset] + entry.previous->rightExtent();
            widen = std::max(widen, needed - available);
        }
        if (n == last) {
            // Trailing grace chords and a clef change at the bar line stand
            // before it.
            for (int s = 0; s < staves.count(); ++s) {
                if (index >= staves[s]->measureCount())
                    continue;
                const double scale = parts[s]->partScale();
                const MnMeasure* measure = staves[s]->measure(index);
                const BcArray<MnChord*>& chords = measure->voiceChords(0);
                double needed = 0.0;
                int i = chords.count() - 1;
                for (; i >= 0 && chords[i]->isGrace(); --i)
                    needed += chords[i]->width() * 0.6 * scale;
                if (staves[s]->changeCount() > 0) {
                    const int end = measure->startTime() + length;
                    const MnStaffDefinition* change = staves[s]->definitionAt(end, true);
                    if (change && change != staves[s] && change->changesClef())
                        needed += 6.0 * scale;
                }
                double available = x[last];
                if (i >= 0)
                    available -= x[onsetIndexAtOrBefore(onsets, chords[i]->time())] + chords[i]->rightExtent();
                widen = std::max(widen, needed - available);
            }
        }
        if (widen > 0.0)
            shiftFrom(x, n, widen);
    }

    // 4: room for a key or time change at the measure's start.
    if (index >= 1) {
        shiftFrom(x, 0, startChangesWidth(lead->startTime()));
    }
    // 5, 6: the bar lines at both ends.
    shiftFrom(x, 0, scaledByLargestPart(lead->leadingBarlineSpace(false)));
    x[last] += scaledByLargestPart(lead->barlineSpace(false));
    // 7: the width the user added, spread like a stretch.
    if (lead->userWidth() > 0.0) {
        for (int j = 0; j <= last; ++j)
            x[j] += lead->userWidth() * weights[j];
    }

    // 8: room for the syllables, staff by staff: two neighbours' halves and
    // a gap between them. The widths are read once, and only the staves
    // that sing in the column are walked.
    BcArray<double>& syllables = scratch.syllables;
    BcArray<char>& sings = scratch.sings;
    BcArray<int>& walkStamps = scratch.walkStamps;
    syllables.setSize(placed.count());
    sings.setSize(staves.count());
    walkStamps.setSize(staves.count());
    for (int s = 0; s < staves.count(); ++s) {
        sings[s] = 0;
        walkStamps[s] = staves[s]->currentSyllableStamp();
    }
    for (int p = 0; p < placed.count(); ++p) {
        syllables[p] = placed[p].chord->syllableWidthUnder(walkStamps[placed[p].staff]) * placed[p].scale;
        if (syllables[p] > 0.0)
            sings[placed[p].staff] = 1;
    }
    // The widest syllable per staff and onset, gathered in one pass over
    // the chords rather than one per singing staff.
    BcArray<double>& sung = scratch.sung;
    const int onsetCount = onsets.count();
    bool anySung = false;
    for (int s = 0; s < staves.count(); ++s)
        anySung = anySung || sings[s];
    if (anySung) {
        sung.setSize(staves.count() * onsetCount);
        for (int j = 0; j < sung.count(); ++j)
            sung[j] = 0.0;
        for (int p = 0; p < placed.count(); ++p) {
            double& widest = sung[placed[p].staff * onsetCount + placed[p].onset];
            widest = std::max(widest, syllables[p]);
        }
    }
    for (int s = 0; s < staves.count(); ++s) {
        if (!sings[s])
            continue;
        const double scale = parts[s]->partScale();
        const double* staffSung = &sung[s * onsetCount];
        for (int k = 0; k <= last; ++k) {
            const double gap = k > 0 ? x[k] - x[k - 1] : x[0];
            const double left = k > 0 ? staffSung[k - 1] / 2.0 : 0.0;
            double right = staffSung[k] / 2.0;
            if (left > 0.0 && right > 0.0)
                right += 3.0 * scale;
            const double over = right + left - gap;
            if (over > 0.0)
                shiftFrom(x, k, over);
        }
    }
}
