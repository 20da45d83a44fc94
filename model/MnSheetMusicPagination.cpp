// How the score's measure columns fall into systems and the systems into
// pages, and where the pages lie in the document: spread out in rows, or as
// a book of two-page spreads with a page that turns.

#include "model/MnSheetMusic.h"

#include "model/MnCache.h"
#include "model/MnColumnLayout.h"
#include "model/MnCredit.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnMeasurer.h"
#include "model/MnPageLayout.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

// Air kept between the words under a staff and the next staff's ink, in
// staff steps, where the systems' room is measured.
static constexpr double airBetweenSystems = 2.0;
// And between the starting tempo and the ink under it.
static constexpr double airUnderTempo = 2.0;

static thread_local long long roomMeasurements = 0;

long long MnSheetMusic::roomMeasurementCount()
{
    return roomMeasurements;
}

double MnSheetMusic::usableWidth() const
{
    return pageWidth() - leftMargin(0) - rightMargin(0);
}

double MnSheetMusic::usableHeight() const
{
    return pageHeight() - topMargin() - bottomMargin();
}

const MnPageLayout* MnSheetMusic::lastPageLayout(int page) const
{
    for (int i = pageLayouts.count() - 1; i >= 0; --i) {
        if (pageLayouts[i]->page() == page)
            return pageLayouts[i];
    }
    return nullptr;
}

double MnSheetMusic::systemDistance(int page) const
{
    return systemDistance(page, sheetScore ? sheetScore->height() : 0.0);
}

double MnSheetMusic::systemDistance(int page, double scoreHeight) const
{
    const MnPageLayout* layout = page > 0 ? lastPageLayout(page) : nullptr;
    const double spacing = layout ? layout->systemSpacing() : sheetSystemSpacing;
    if (!sheetScore)
        return 20.0 + spacing;
    return (scoreHeight + 20.0 + spacing) * sheetScore->scale();
}

GePoint2d MnSheetMusic::pageContentOrigin(int page) const
{
    if (page == 0)
        return sheetScore ? sheetScore->position() : GePoint2d(0.0, 0.0);
    const MnPageLayout* layout = lastPageLayout(page);
    return layout ? layout->position() : GePoint2d(0.0, 0.0);
}

double MnSheetMusic::changeRoomAfter(int measure) const
{
    const MnStaff* staff = sheetScore->staff(0);
    const MnMeasure* ending = staff->measure(measure);
    const int end = ending->startTime() + ending->length();
    const double key = sheetScore->keySignatureWidth(end, true, 4.0);
    const double time = sheetScore->timeSignatureWidth(end, key > 0.0 ? 2.0 : 4.0);
    if (key + time <= 0.0)
        return 0.0;
    // Before a single bar line or a start repeat the courtesy signature
    // stands in the old system.
    const bool courtesy = ending->barline() == 0 || ending->barline() == 4;
    return key + time + (courtesy ? sheetScore->scaledByLargestPart(1.2) : 0.0);
}

int MnSheetMusic::fitSystem(int firstMeasure, double& stretch) const
{
    MnCache scope;
    const MnStaff* staff = sheetScore ? sheetScore->staff(0) : nullptr;
    const int measures = staff ? staff->measureCount() : 0;
    if (firstMeasure < 0 || firstMeasure >= measures) {
        stretch = 1.0;
        return 1;
    }
    // A system fitted in another scope is fitted again: each first measure
    // keeps the scope it was fitted in, so that a scope that fits a few
    // systems does not clear what every measure kept.
    if (fitStamps.count() != measures) {
        fitStamps.setSize(measures);
        fitCounts.setSize(measures);
        fitStretches.setSize(measures);
        for (int i = 0; i < measures; ++i)
            fitStamps[i] = 0;
    }
    if (MnCache::isCurrent(fitStamps[firstMeasure])) {
        stretch = fitStretches[firstMeasure];
        return fitCounts[firstMeasure];
    }
    // The pages of this scope fitted their systems already: drawing every
    // page fits none again.
    if (MnCache::isCurrent(paginationStamp)) {
        const int system = systemStartingAt(firstMeasure);
        if (system >= 0 && system < paginated.systemStretches.count()) {
            const int end = system + 1 < paginated.systems ? paginated.systemStarts[system + 1] : measures;
            stretch = paginated.systemStretches[system];
            return end - firstMeasure;
        }
    }

    // The room for measures: the usable width less the indent of the
    // labels and the header of clef, key and time signature.
    const double scale = sheetScore->scale();
    const double indent = firstMeasure == 0 ? sheetScore->position().x : -sheetScore->partsLeftExtent(true) * scale;
    double room = (usableWidth() - indent) / scale;
    const MnMeasure* first = staff->measure(firstMeasure);
    const int start = first->startTime();
    const double time = sheetScore->timeSignatureWidth(start, 0.0);
    room -= sheetScore->keyColumnWidth(start, time > 0.0) + sheetScore->clefWidth() + time;
    // A change at the system's start shows in the header, not in the
    // measure's own room for it.
    if (firstMeasure > 0)
        room += sheetScore->keySignatureWidth(start, true, 2.0) + sheetScore->timeSignatureWidth(start, 2.0);

    // Where each measure starts from the system's start, summed from the
    // system's own widths alone, so that a system fits the same whatever
    // stands before it.
    double offset = sheetScore->scaledByLargestPart(first->leadingBarlineSpace(true)) + first->width();
    int next = firstMeasure + 1;
    for (; next < measures; ++next) {
        if (staff->measure(next - 1)->systemBreak() != 0)
            break;
        const MnMeasure* measure = staff->measure(next);
        const double need =
            measure->width() + sheetScore->scaledByLargestPart(measure->barlineSpace(true)) + changeRoomAfter(next);
        if (room < offset + need)
            break;
        offset += measure->width();
    }

    double fixed = 0.0;
    double content = 0.0;
    for (int i = firstMeasure; i < next; ++i) {
        fixed += staff->measure(i)->headerWidth();
        content += staff->measure(i)->contentWidth();
    }
    if (firstMeasure > 0)
        fixed += sheetScore->scaledByLargestPart(first->leadingBarlineSpace(true));
    fixed += sheetScore->scaledByLargestPart(staff->measure(next - 1)->barlineSpace(true));
    if (next < measures)
        fixed += changeRoomAfter(next - 1);
    const double fitted = (room - fixed) / content;
    stretch = std::isfinite(fitted) ? fitted : 1.0;
    fitCounts[firstMeasure] = next - firstMeasure;
    fitStretches[firstMeasure] = stretch;
    fitStamps[firstMeasure] = MnCache::currentStamp();
    return next - firstMeasure;
}

double MnSheetMusic::pageRoom(int page, double scoreHeight) const
{
    return usableHeight() + pageContentOrigin(page).y - scoreHeight;
}

MnLayoutKey MnSheetMusic::pageRoomsKey(double height) const
{
    // What pageRoom and systemDistance read for every page.
    MnLayoutKey key;
    key.add(usableHeight());
    key.add(height);
    key.add(sheetScore->scale());
    key.add(sheetScore->position().y);
    key.add(sheetSystemSpacing);
    key.add(pageLayouts.count());
    for (int i = 0; i < pageLayouts.count(); ++i) {
        key.add(pageLayouts[i]->page());
        key.add(pageLayouts[i]->position().y);
        key.add(pageLayouts[i]->systemSpacing());
    }
    return key;
}

MnLayoutKey MnSheetMusic::fittingKey() const
{
    MnLayoutKey key;
    key.add(usableWidth());
    key.add(sheetScore->scale());
    key.add(sheetScore->position().x);
    key.add(sheetScore->partsLeftExtent(true));
    key.add(sheetScore->clefWidth());
    key.add(sheetScore->scaledByLargestPart(1.0));
    key.add(sheetScore->staffCount());
    // The room systems need for their words reads the staves' lines and
    // lyrics besides the columns.
    if (sheetScore->measuresRoom()) {
        key.add(sheetScore->frameKey());
        // The first page's first system stands clear of the title block.
        double floor = 0.0;
        const bool found = titleFloor(floor);
        key.add(found);
        key.add(found ? floor : 0.0);
        // The starting tempo stands over that system, clear of its ink.
        if (sheetScore->showsStartingTempo() && sheetScore->tempoCount() > 0 && sheetScore->tempo(0)) {
            const GeBox2d box = sheetScore->tempo(0)->extents();
            key.add(box.a.y);
            key.add(box.b.y);
        }
    }
    return key;
}

bool MnSheetMusic::titleFloor(double& floor) const
{
    // What the credits' boxes are laid out from: their texts, looks and
    // places, and the margins and measurer that place them on the page.
    MnLayoutKey key;
    key.add((long long)MnMeasurer::generation());
    key.add(topMargin());
    key.add(leftMargin(0), rightMargin(0));
    key.add(pageWidth());
    key.add(pageContentOrigin(0).y);
    for (int c = 0; c < credits.count(); ++c) {
        const MnCredit* credit = credits[c];
        if (!credit || credit->page() != 0)
            continue;
        key.add(c);
        key.add(credit->creditAlignment(), credit->alignment());
        key.add(credit->font(), credit->isUnderlined() ? 1 : 0);
        key.add(credit->size());
        key.add(credit->position().x);
        key.add(credit->position().y);
        const BcString& text = credit->text();
        key.add(text.length());
        for (int i = 0; i < text.length(); ++i)
            key.add((long long)text[i]);
    }
    if (!titleFloorKept || titleFloorKey != key) {
        // The score's top line on the page, as the page composer places
        // the first system before any room is made over it.
        const double topLine = pageContentOrigin(0).y - topMargin();
        titleFloorFound = false;
        titleFloorY = 0.0;
        for (int c = 0; c < credits.count(); ++c) {
            const MnCredit* credit = credits[c];
            if (!credit || credit->page() != 0 || credit->text().isEmpty())
                continue;
            const GeBox2d box = credit->extents();
            const double bottom = std::min(box.a.y, box.b.y);
            if (!std::isfinite(bottom) || bottom < topLine || (box.a.x == box.b.x && box.a.y == box.b.y))
                continue;
            titleFloorY = titleFloorFound ? std::min(titleFloorY, bottom) : bottom;
            titleFloorFound = true;
        }
        titleFloorKey = key;
        titleFloorKept = true;
    }
    floor = titleFloorY;
    return titleFloorFound;
}

// Per staff, the first syllable each lyric line sings in a measure. A pass
// that prints a few columns asks each line there; one that prints many
// reads every line's kept walk once instead: a staff holds lines by the
// hundred, and asking every line at every column would grow with the
// square of the score.
struct MnSheetMusic::ColumnSyllables
{
    struct Sung
    {
        int measure;
        int line;
        int syllable;
    };
    std::vector<unsigned char> read;
    // Per staff, the lines asked so far, against its measures.
    std::vector<long long> asked;
    std::vector<std::vector<Sung>> sung;
    std::vector<Sung> column;

    // What resumeWalkAt at the end of each measure finds of every line of
    // the staff, when the point found starts in the measure: by measure,
    // then line.
    static void readStaff(const MnStaff* staff, std::vector<Sung>& sung);
};

void MnSheetMusic::ColumnSyllables::readStaff(const MnStaff* staff, std::vector<Sung>& sung)
{
    // The walk keeps where each line stood at the first syllable of every
    // measure it sings in.
    staff->measureSyllables();
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    const int end = staff->measureStartTime(staff->measureCount());
    std::vector<MnLyric::KeptPoint> points;
    for (int i = 0; i < lyrics.count(); ++i) {
        if (!lyrics[i])
            continue;
        points.clear();
        lyrics[i]->appendKeptPoints(points);
        for (const MnLyric::KeptPoint& point : points) {
            if (point.time < 0 || point.time >= end)
                continue;
            const int measure = staff->measureIndexHolding(point.time);
            const bool starts = point.start && point.start->measure() &&
                                point.start->staffTime() >= staff->measureStartTime(measure);
            // The last point of a measure is the one found there.
            if (!sung.empty() && sung.back().line == i && sung.back().measure == measure) {
                if (starts)
                    sung.back().syllable = point.syllable;
                else
                    sung.pop_back();
            } else if (starts) {
                sung.push_back({measure, i, point.syllable});
            }
        }
    }
    std::stable_sort(sung.begin(), sung.end(), [](const Sung& a, const Sung& b) { return a.measure < b.measure; });
}

MnLayoutKey MnSheetMusic::columnPrint(int measure, ColumnSyllables& syllables) const
{
    const MnColumnLayout* layout = sheetScore->columnLayout(measure);
    MnLayoutKey print = layout ? layout->key : MnLayoutKey();
    print.add(sheetScore->staff(0)->measure(measure)->systemBreak());
    // The room for words reads the ink of every measure of the column, more
    // than its layout does (a fermata, a tie), and the syllables themselves,
    // where the layout reads only their widths.
    if (sheetScore->measuresRoom()) {
        addRecordSerials(print, measure, 1);
        addSyllablesOfColumn(print, measure, syllables);
    }
    return print;
}

// A system's measured room as MnMeasurer::systemRoom gives it: the room
// under each staff but the last, under the last and over the first, then
// each staff's tablature drop. Null for a measurement of another shape.
const BcArray<double>* MnSheetMusic::validRoom(const BcArray<double>* measured) const
{
    return measured && measured->count() == 2 * sheetScore->staffCount() + 1 ? measured : nullptr;
}

// A staff's tablature goes down as far as the staff's words need, and every
// staff below it with it: the staff below goes down by that or by what its
// own ink needs against the words, whichever is more. The last staff's
// tablature makes the system taller.
static double roomTablatureDrop(const BcArray<double>* measured, int staves, int k)
{
    return measured ? (*measured)[staves + 1 + k] : 0.0;
}

static double roomDropBelow(const BcArray<double>& measured, int staves, int k)
{
    return std::max(measured[k], roomTablatureDrop(&measured, staves, k));
}

static void dropsOfSystem(const BcArray<double>* measured, int staves, double* staffDrops, double* tablatureDrops)
{
    double drop = 0.0;
    for (int k = 0; k < staves; ++k) {
        staffDrops[k] = drop;
        tablatureDrops[k] = roomTablatureDrop(measured, staves, k);
        if (measured && k + 1 < staves)
            drop += roomDropBelow(*measured, staves, k);
    }
}

// The drops of a system not measured yet: no measured drop is NaN.
static void markDropsUnmeasured(double* staffDrops, double* tablatureDrops, int staves)
{
    for (int k = 0; k < staves; ++k)
        staffDrops[k] = tablatureDrops[k] = std::numeric_limits<double>::quiet_NaN();
}

// Puts the values of fresh in the place of those of to in first..end - 1,
// the ones after them moved up or down to follow: a pass that fitted a few
// pages again writes those alone.
template <typename T>
static void replaceRange(BcArray<T>& to, int first, int end, const BcArray<T>& fresh)
{
    const int tail = to.count() - end;
    const int freshEnd = first + fresh.count();
    if (freshEnd > end) {
        to.setSize(freshEnd + tail);
        std::move_backward(to.data() + end, to.data() + end + tail, to.data() + freshEnd + tail);
    } else if (freshEnd < end) {
        std::move(to.data() + end, to.data() + end + tail, to.data() + freshEnd);
        to.setSize(freshEnd + tail);
    }
    std::copy(fresh.data(), fresh.data() + fresh.count(), to.data() + first);
}

int MnSheetMusic::paginateFrom(double scoreHeight, int measure, int page, int& lastFirst, MnPagination& fresh,
                              int lastChanged, int lastStale) const
{
    const MnPagination& last = paginated;
    const MnStaff* staff = sheetScore->staff(0);
    const int measures = staff->measureCount();
    const int staves = sheetScore->staffCount();
    const double scale = sheetScore->scale();
    // Asked for at every page: the staves are not walked for each.
    const double height = sheetScore->height();
    // The room a system needs for its words reads the measure before it too
    // (MnSheetMusic::systemRoom).
    const int lastRead = lastChanged < INT_MAX && sheetScore->measuresRoom() ? lastChanged + 1 : lastChanged;
    while (measure < measures) {
        // Nothing from here on differs: the pages come out as before.
        if (page < last.pages && page > lastStale && measure > lastRead && last.systemStarts[lastFirst] == measure)
            return page;
        const double room = pageRoom(page, scoreHeight);
        // A page whose systems cannot be counted (no distance between them)
        // takes every system up to a page break. One whose first system does
        // not fit at all still holds that one system, so that the next ones
        // get pages of their own instead of running off this one.
        const double distance = systemDistance(page, height);
        const double quotient = room / distance;
        int fits = 0;
        if (std::isfinite(quotient) && std::fabs(quotient) < 1e9)
            fits = int(quotient) + 1;
        if (fits <= 0 && distance > 0.0 && room < 0.0)
            fits = 1;
        // The staves' gap between two systems, which the words under the
        // last staff and what stands over the next system's first share.
        const double gap = distance / scale - height;
        int onPage = 0;
        // Once a system on the page grows for its words, the systems are
        // fitted by where they stand instead of by their count.
        bool grown = false;
        double top = 0.0;
        double lastInner = 0.0;
        double lastBelow = 0.0;
        // The first page's title block, which its first system stands clear of.
        double floor = 0.0;
        const bool underTitle = page == 0 && sheetScore->measuresRoom() && titleFloor(floor);
        for (;;) {
            double stretch = 1.0;
            const int count = fitSystem(measure, stretch);
            // A page's first system that the page holds alone reads no room
            // for where the page ends: its drops are measured when first
            // asked for (systemStaffValue), mostly for the pages in view, and
            // so is its room under the title (systemTop).
            const bool alone = fits == 1 || measure + count >= measures ||
                               staff->measure(measure + count - 1)->systemBreak() == 2;
            const bool deferred = onPage == 0 && alone && sheetScore->measuresRoom();
            const BcArray<double>* measured = deferred ? nullptr : validRoom(systemRoom(measure, count, stretch));
            double inner = 0.0;
            double below = 0.0;
            double above = 0.0;
            if (measured) {
                for (int k = 0; k + 1 < staves; ++k)
                    inner += roomDropBelow(*measured, staves, k);
                inner += roomTablatureDrop(measured, staves, staves - 1);
                below = (*measured)[staves - 1];
                above = (*measured)[staves];
            }
            double systemTop = 0.0;
            if (onPage == 0 && underTitle) {
                systemTop = deferred ? std::numeric_limits<double>::quiet_NaN() : dropUnderTitle(above, floor);
                grown = systemTop > 0.0;
            } else if (onPage > 0) {
                // What reaches under the system before and over this one,
                // either alone, keeps air between them.
                const double between = std::max(0.0, lastBelow + above + airBetweenSystems - gap);
                const double extra = lastInner + (lastBelow > 0.0 || above > 0.0 ? between : 0.0);
                systemTop = top + distance + extra * scale;
                grown = grown || extra > 0.0 || inner > 0.0;
                if (fits > 0 && grown && systemTop + inner * scale > room + 1e-9 * std::fabs(room))
                    break;
            }
            fresh.systemStarts.add(measure);
            fresh.systemPages.add(page);
            fresh.systemSlots.add(onPage);
            fresh.systemStretches.add(stretch);
            fresh.systemTops.add(systemTop);
            const int drops = fresh.staffDrops.count();
            fresh.staffDrops.setSize(drops + staves);
            fresh.tablatureDrops.setSize(drops + staves);
            if (deferred)
                markDropsUnmeasured(&fresh.staffDrops[drops], &fresh.tablatureDrops[drops], staves);
            else
                dropsOfSystem(measured, staves, &fresh.staffDrops[drops], &fresh.tablatureDrops[drops]);
            top = systemTop;
            lastInner = inner;
            lastBelow = below;
            measure += count;
            ++onPage;
            if (measure >= measures || staff->measure(measure - 1)->systemBreak() == 2)
                break;
            if (!grown && onPage == fits)
                break;
        }
        fresh.systemsPerPage.add(onPage);
        fresh.pageRooms.add(room);
        fresh.pageDistances.add(distance);
        fresh.systems += onPage;
        ++fresh.pages;
        if (page < last.pages)
            lastFirst += last.systemsPerPage[page];
        ++page;
    }
    lastFirst = last.systems;
    return last.pages;
}

void MnSheetMusic::readLyricSpans(BcArray<int>& spans, const BcArray<int>* last, int& firstChanged,
                                  int& lastChanged) const
{
    const int measures = sheetScore->staff(0)->measureCount();
    for (int k = 0; k < sheetScore->staffCount(); ++k) {
        const MnStaff* staff = sheetScore->staff(k);
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        for (int i = 0; i < lyrics.count(); ++i) {
            const MnLyric* lyric = lyrics[i];
            const int at = spans.count();
            spans.add(lyric ? lyric->start() : -1);
            spans.add(lyric ? lyric->start() + lyric->duration() : -1);
            if (!last || at + 1 >= last->count() || staff->measureCount() == 0)
                continue;
            // A start or end that moved changes which systems between its
            // two places sing the line, and a line that ends where a system
            // starts is sung on it: the measures from just before the
            // earlier place to the later one read it anew.
            for (int e = at; e <= at + 1; ++e) {
                const int was = (*last)[e];
                const int is = spans[e];
                if (was == is)
                    continue;
                firstChanged = std::min(firstChanged, staff->measureIndexHolding(std::max(0, std::min(was, is) - 1)));
                lastChanged = std::max(lastChanged, staff->measureIndexHolding(std::max(was, is)));
            }
        }
    }
    // Lines added or taken away: every measure reads them anew.
    if (last && last->count() != spans.count()) {
        firstChanged = 0;
        lastChanged = measures - 1;
    }
}

void MnSheetMusic::addRecordSerials(MnLayoutKey& key, int firstMeasure, int count) const
{
    for (int k = 0; k < sheetScore->staffCount(); ++k) {
        const MnStaff* staff = sheetScore->staff(k);
        for (int m = firstMeasure; m < firstMeasure + count; ++m)
            key.add((long long)(m >= 0 && m < staff->measureCount() ? staff->measure(m)->recordSerial() : 0));
    }
}

void MnSheetMusic::addWordsOfSystem(MnLayoutKey& key, int firstMeasure, int count) const
{
    std::vector<int> sung;
    for (int k = 0; k < sheetScore->staffCount(); ++k) {
        const MnStaff* staff = sheetScore->staff(k);
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        if (lyrics.isEmpty() || firstMeasure < 0 || firstMeasure + count > staff->measureCount())
            continue;
        // The system's span of time, which the lines' starts and ends are
        // compared with.
        const int start = staff->measureStartTime(firstMeasure);
        const int end = staff->measureStartTime(firstMeasure + count);
        key.add(start, end);
        // A staff holds lines by the hundred: only those sung in the system
        // are walked, and a line left out sings nothing there.
        staff->lyricsSungIn(start, end, sung);
        key.add(lyrics.count(), int(sung.size()));
        for (const int i : sung) {
            const MnLyric* lyric = lyrics[i];
            MnLyricIterator walk(lyric);
            if (!lyric->resumeWalkAt(start, walk))
                walk.begin();
            while (!walk.atEnd() && walk.start->measure()->startTime() + walk.start->time() < start)
                walk.next();
            key.add(i, walk.atEnd() ? -1 : walk.syllable);
        }
    }
}

void MnSheetMusic::addSyllablesOfColumn(MnLayoutKey& key, int measure, ColumnSyllables& syllables) const
{
    const size_t staves = size_t(sheetScore->staffCount());
    if (syllables.read.size() != staves) {
        syllables.read.assign(staves, 0);
        syllables.asked.assign(staves, 0);
        syllables.sung.assign(staves, {});
    }
    for (size_t k = 0; k < staves; ++k) {
        const MnStaff* staff = sheetScore->staff(int(k));
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        if (lyrics.isEmpty() || measure < 0 || measure >= staff->measureCount())
            continue;
        // The lines that sing in the measure, with their syllables, in the
        // same form either way: a line left out sings nothing there.
        const ColumnSyllables::Sung* first = nullptr;
        const ColumnSyllables::Sung* last = nullptr;
        if (!syllables.read[k] && (syllables.asked[k] += lyrics.count()) <= staff->measureCount()) {
            // The walk kept where each line stood at the first syllable of
            // every measure it sings in.
            staff->measureSyllables();
            const int start = staff->measureStartTime(measure);
            const int end = start + staff->measure(measure)->length();
            syllables.column.clear();
            for (int i = 0; i < lyrics.count(); ++i) {
                if (!lyrics[i])
                    continue;
                MnLyricIterator walk(lyrics[i]);
                if (lyrics[i]->resumeWalkAt(end - 1, walk) && walk.start->measure() &&
                    walk.start->staffTime() >= start)
                    syllables.column.push_back({measure, i, walk.syllable});
            }
            first = syllables.column.data();
            last = first + syllables.column.size();
        } else {
            std::vector<ColumnSyllables::Sung>& sung = syllables.sung[k];
            if (!syllables.read[k]) {
                syllables.read[k] = 1;
                ColumnSyllables::readStaff(staff, sung);
            }
            auto from = std::lower_bound(sung.begin(), sung.end(), measure,
                                         [](const ColumnSyllables::Sung& s, int m) { return s.measure < m; });
            auto to = from;
            while (to != sung.end() && to->measure == measure)
                ++to;
            first = sung.data() + (from - sung.begin());
            last = sung.data() + (to - sung.begin());
        }
        key.add(int(last - first));
        for (const ColumnSyllables::Sung* s = first; s != last; ++s)
            key.add(s->line, s->syllable);
    }
}

const BcArray<double>* MnSheetMusic::systemRoom(int firstMeasure, int count, double stretch) const
{
    if (!sheetScore || !sheetScore->measuresRoom())
        return nullptr;
    MeasuredRoom& entry = measuredRooms[firstMeasure];
    if (!MnCache::isCurrent(entry.stamp)) {
        // What the measurement reads: the system's measures (and the one
        // before, whose ties and slurs run into it, and the one after, where
        // those that leave it end), how they are spread, and all the score
        // holds beside its measures.
        MnLayoutKey key;
        key.add(count);
        key.add(stretch);
        key.add((long long)MnMeasurer::generation());
        key.add(sheetScore->frameKey());
        addRecordSerials(key, firstMeasure - 1, count + 2);
        addWordsOfSystem(key, firstMeasure, count);
        // A tablature stands below all the notes of its staff, of every
        // measure: its place moves the staves under it and its own drop.
        for (int k = 0; k < sheetScore->staffCount(); ++k) {
            if (const MnTablature* tablature = sheetScore->staff(k)->tablature())
                key.add(tablature->position().y);
        }
        const auto matches = [&key](const MeasuredRoom::Kept& kept) { return kept.measured && kept.key == key; };
        if (!matches(entry.kept[entry.current])) {
            // The other measurement is the older one: it is found again or
            // measured over.
            entry.current = 1 - entry.current;
            MeasuredRoom::Kept& kept = entry.kept[entry.current];
            if (!matches(kept)) {
                kept.room.removeAll();
                if (!MnMeasurer::current().systemRoom(*sheetScore, firstMeasure, count, stretch, kept.room))
                    kept.room.removeAll();
                kept.measured = true;
                kept.key = key;
                ++roomMeasurements;
            }
        }
        entry.stamp = MnCache::currentStamp();
    }
    const BcArray<double>& room = entry.kept[entry.current].room;
    return room.isEmpty() ? nullptr : &room;
}

int MnSheetMusic::systemStartingAt(int measure) const
{
    const BcArray<int>& starts = paginated.systemStarts;
    if (starts.isEmpty())
        return -1;
    const int* first = &starts[0];
    const int at = int(std::lower_bound(first, first + starts.count(), measure) - first);
    return at < starts.count() && starts[at] == measure ? at : -1;
}

double MnSheetMusic::tempoLiftOver(double above, double& top) const
{
    top = 0.0;
    if (!sheetScore->showsStartingTempo() || sheetScore->tempoCount() == 0 || !sheetScore->tempo(0))
        return 0.0;
    const GeBox2d box = sheetScore->tempo(0)->extents();
    const double bottom = std::min(box.a.y, box.b.y);
    top = std::max(box.a.y, box.b.y);
    if (!std::isfinite(bottom) || !std::isfinite(top) || (box.a.x == box.b.x && box.a.y == box.b.y)) {
        top = 0.0;
        return 0.0;
    }
    // A tempo put on or under the staff stays where it was put.
    if (bottom < 0.0)
        return 0.0;
    const double lift = std::max(0.0, std::max(0.0, above) + airUnderTempo - bottom);
    top += lift;
    return lift;
}

double MnSheetMusic::startingTempoLift() const
{
    if (!sheetScore || sheetScore->staffCount() == 0 || !sheetScore->measuresRoom())
        return 0.0;
    MnCache scope;
    pageCount();
    if (paginated.systems == 0)
        return 0.0;
    const int end = paginated.systems > 1 ? paginated.systemStarts[1] : sheetScore->staff(0)->measureCount();
    double stretch = 1.0;
    fitSystem(0, stretch);
    const BcArray<double>* measured = validRoom(systemRoom(0, end, stretch));
    double top = 0.0;
    return measured ? tempoLiftOver((*measured)[sheetScore->staffCount()], top) : 0.0;
}

double MnSheetMusic::dropUnderTitle(double above, double floor) const
{
    // The starting tempo stands over the first system, clear of its ink.
    double tempoTop = 0.0;
    tempoLiftOver(above, tempoTop);
    above = std::max(above, tempoTop);
    // What reaches over the first system keeps air under the title block:
    // the system stands lower by what it lacks.
    const double inkTop =
        pageContentOrigin(0).y - topMargin() + (std::max(0.0, above) + airBetweenSystems) * sheetScore->scale();
    return std::max(0.0, inkTop - floor);
}

double MnSheetMusic::systemTop(int page, int slot) const
{
    MnCache scope;
    pageCount();
    const int first = firstMeasureOfPage(page);
    const int system = systemStartingAt(first);
    if (system < 0 || slot < 0 || system + slot >= paginated.systems || paginated.systemPages[system + slot] != page)
        return slot * systemDistance(page);
    double& top = paginated.systemTops[system + slot];
    if (std::isnan(top)) {
        // The first page's first system, alone on it, left unmeasured by
        // the pass: its room under the title is measured when first asked.
        const int end = system + 1 < paginated.systems ? paginated.systemStarts[system + 1]
                                                        : sheetScore->staff(0)->measureCount();
        double stretch = 1.0;
        fitSystem(first, stretch);
        const BcArray<double>* measured = validRoom(systemRoom(first, end - first, stretch));
        double floor = 0.0;
        top = measured && titleFloor(floor) ? dropUnderTitle((*measured)[sheetScore->staffCount()], floor) : 0.0;
    }
    return top;
}

// The value of the staff in the system that starts at the measure, from
// values kept per system and staff; 0 for a measure that starts no system.
double MnSheetMusic::systemStaffValue(const BcArray<double> MnPagination::*values, int firstMeasureOfSystem,
                                      int staff) const
{
    if (!sheetScore || staff < 0 || staff >= sheetScore->staffCount())
        return 0.0;
    MnCache scope;
    pageCount();
    const int system = systemStartingAt(firstMeasureOfSystem);
    const int staves = sheetScore->staffCount();
    const BcArray<double>& kept = paginated.*values;
    if (system < 0 || kept.count() < (system + 1) * staves)
        return 0.0;
    if (std::isnan(kept[system * staves + staff]))
        measureDropsOfSystem(system);
    return kept[system * staves + staff];
}

void MnSheetMusic::measureDropsOfSystem(int system) const
{
    const int staves = sheetScore->staffCount();
    const int measures = sheetScore->staff(0)->measureCount();
    const int first = paginated.systemStarts[system];
    const int end = system + 1 < paginated.systems ? paginated.systemStarts[system + 1] : measures;
    // Fitted as the pass fitted it: a system fits the same whatever stands
    // before it.
    double stretch = 1.0;
    fitSystem(first, stretch);
    const BcArray<double>* measured = validRoom(systemRoom(first, end - first, stretch));
    dropsOfSystem(measured, staves, &paginated.staffDrops[system * staves], &paginated.tablatureDrops[system * staves]);
}

double MnSheetMusic::tablatureDrop(int firstMeasureOfSystem, int staff) const
{
    return systemStaffValue(&MnPagination::tablatureDrops, firstMeasureOfSystem, staff);
}

double MnSheetMusic::staffDrop(int firstMeasureOfSystem, int staff) const
{
    return systemStaffValue(&MnPagination::staffDrops, firstMeasureOfSystem, staff);
}

int MnSheetMusic::pageCount() const
{
    if (MnCache::isCurrent(paginationStamp))
        return paginated.pages;
    MnCache scope;
    const MnStaff* staff = sheetScore ? sheetScore->staff(0) : nullptr;
    const int measures = staff ? staff->measureCount() : 0;
    // The pass before, which this one puts right where it differs: what it
    // read and fitted stays in place, and only the pages fitted again are
    // written.
    MnPagination& last = paginated;
    if (measures == 0) {
        // A sheet without measures still shows its paper.
        last = MnPagination();
        last.systemsPerPage.add(0);
        last.pageRooms.add(0.0);
        last.pageDistances.add(0.0);
        last.pages = 1;
        paginationStamp = MnCache::currentStamp();
        return last.pages;
    }
    // What this pass reads, against what the last one read: the columns
    // whose layout or break differ, and the pages whose room or distance
    // between systems differ.
    const MnLayoutKey sheetKey = fittingKey();
    const unsigned long long columnsEpoch = sheetScore->settledEpoch();
    const bool comparable = last.kept && last.sheetKey == sheetKey;
    const int lastColumns = last.columns.count();
    int firstChanged = comparable ? std::min(measures, lastColumns) : 0;
    int lastChanged = comparable && lastColumns == measures ? -1 : measures - 1;
    const BcArray<int>* marked = nullptr;
    ColumnSyllables syllables;
    int markedFrom = 0;
    // Reprints the column, and widens the changed ones to it when its print
    // differs from the last pass's.
    auto reprint = [&](int i) {
        if (i < 0 || i >= measures)
            return;
        const MnLayoutKey print = columnPrint(i, syllables);
        if (comparable && i < lastColumns && print != last.columns[i]) {
            firstChanged = std::min(firstChanged, i);
            lastChanged = std::max(lastChanged, i);
        }
        last.columns[i] = print;
    };
    if (comparable && columnsEpoch != 0 && columnsEpoch == last.columnsEpoch && lastColumns == measures) {
        // A pass of the same settling read every column: nothing they hold
        // has changed since.
    } else if (comparable && lastColumns == measures &&
               sheetScore->columnsChangedSince(last.columnsEpoch, marked, markedFrom)) {
        // A pass of the settling before read every column: only those the
        // edit since marked may hold something else.
        for (int c = 0; c < marked->count(); ++c)
            reprint((*marked)[c]);
        for (int i = std::max(0, markedFrom); i < measures; ++i)
            reprint(i);
    } else {
        last.columns.setSize(measures);
        for (int i = 0; i < measures; ++i)
            reprint(i);
    }
    last.sheetKey = sheetKey;
    last.columnsEpoch = columnsEpoch;
    if (sheetScore->hasLyrics()) {
        BcArray<int> spans;
        readLyricSpans(spans, comparable ? &last.lyricSpans : nullptr, firstChanged, lastChanged);
        last.lyricSpans = std::move(spans);
    } else {
        last.lyricSpans.removeAll();
    }
    const double height = sheetScore->height();
    const double scoreHeight = height * sheetScore->scale();
    const MnLayoutKey roomsKey = pageRoomsKey(height);
    int restart = 0;
    int lastStale = -1;
    if (comparable) {
        // The page of the first system whose fitting read a changed column:
        // it reads up to the first measure of the next system.
        restart = last.pages;
        if (firstChanged < measures || lastColumns != measures) {
            const int* starts = &last.systemStarts[0];
            const int at = std::max(0, firstChanged - 1);
            const int system = int(std::upper_bound(starts, starts + last.systems, at) - starts) - 1;
            restart = last.systemPages[std::max(0, system)];
        }
        // Every page's room and distance are the last pass's while what
        // they read is.
        for (int page = 0; roomsKey != last.roomsKey && page < last.pages; ++page) {
            if (pageRoom(page, scoreHeight) != last.pageRooms[page] ||
                systemDistance(page, height) != last.pageDistances[page]) {
                restart = std::min(restart, page);
                lastStale = page;
            }
        }
    }
    int system = 0;
    for (int page = 0; page < restart; ++page)
        system += last.systemsPerPage[page];
    MnPagination fresh;
    if (!comparable) {
        // Nothing of the last pass holds, nor need its arrays have the
        // shape of this one's.
        int lastFirst = 0;
        paginateFrom(scoreHeight, 0, 0, lastFirst, fresh, measures, INT_MAX);
        fresh.sheetKey = last.sheetKey;
        fresh.columnsEpoch = last.columnsEpoch;
        fresh.columns = std::move(last.columns);
        fresh.lyricSpans = std::move(last.lyricSpans);
        last = std::move(fresh);
    } else {
        const int from = system < last.systems ? last.systemStarts[system] : measures;
        int lastFirst = system;
        const int endPage = paginateFrom(scoreHeight, from, restart, lastFirst, fresh, lastChanged, lastStale);
        const int staves = sheetScore->staffCount();
        replaceRange(last.systemsPerPage, restart, endPage, fresh.systemsPerPage);
        replaceRange(last.pageRooms, restart, endPage, fresh.pageRooms);
        replaceRange(last.pageDistances, restart, endPage, fresh.pageDistances);
        replaceRange(last.systemStarts, system, lastFirst, fresh.systemStarts);
        replaceRange(last.systemPages, system, lastFirst, fresh.systemPages);
        replaceRange(last.systemSlots, system, lastFirst, fresh.systemSlots);
        replaceRange(last.systemStretches, system, lastFirst, fresh.systemStretches);
        replaceRange(last.systemTops, system, lastFirst, fresh.systemTops);
        replaceRange(last.staffDrops, system * staves, lastFirst * staves, fresh.staffDrops);
        replaceRange(last.tablatureDrops, system * staves, lastFirst * staves, fresh.tablatureDrops);
        last.pages += fresh.pages - (endPage - restart);
        last.systems += fresh.systems - (lastFirst - system);
    }
    last.roomsKey = roomsKey;
    last.kept = true;
    paginationStamp = MnCache::currentStamp();
    return last.pages;
}

int MnSheetMusic::systemsOnPage(int page) const
{
    MnCache scope;
    const int pages = pageCount();
    return page >= 0 && page < pages ? paginated.systemsPerPage[page] : 0;
}

int MnSheetMusic::firstMeasureOfPage(int page) const
{
    MnCache scope;
    const int pages = pageCount();
    const int measures = sheetScore && sheetScore->staffCount() > 0 ? sheetScore->staff(0)->measureCount() : 0;
    if (page < 0 || page >= pages || paginated.systems == 0)
        return measures;
    // The systems' pages rise: the page's first system is the first one on
    // it or after it.
    const int* first = &paginated.systemPages[0];
    const int system = int(std::lower_bound(first, first + paginated.systems, page) - first);
    if (system >= paginated.systems || paginated.systemPages[system] != page)
        return measures;
    return paginated.systemStarts[system];
}

int MnSheetMusic::systemCount() const
{
    MnCache scope;
    pageCount();
    return paginated.systems;
}

int MnSheetMusic::locateMeasure(int measure, int* systemOnPage, int* firstMeasureOfSystem, int* measureCount) const
{
    MnCache scope;
    const int pages = pageCount();
    const int measures = sheetScore ? sheetScore->staff(0)->measureCount() : 0;
    const BcArray<int>& starts = paginated.systemStarts;
    if (measure < 0 || measure >= measures || starts.isEmpty())
        return pages;
    // The last system that starts at or before the measure; the first one
    // starts at measure 0.
    const int* first = &starts[0];
    const int low = int(std::upper_bound(first, first + starts.count(), measure) - first) - 1;
    if (systemOnPage)
        *systemOnPage = paginated.systemSlots[low];
    if (firstMeasureOfSystem)
        *firstMeasureOfSystem = starts[low];
    if (measureCount)
        *measureCount = (low + 1 < starts.count() ? starts[low + 1] : measures) - starts[low];
    return paginated.systemPages[low];
}

bool MnSheetMusic::startsSpread(int page) const
{
    return firstPageRight ? page % 2 != 0 : page % 2 == 0;
}

void MnSheetMusic::bringCurrentPageIn()
{
    const int pages = pageCount();
    while (sheetCurrentPage >= pages && sheetCurrentPage > 0)
        sheetCurrentPage = std::max(0, sheetCurrentPage - (startsSpread(sheetCurrentPage) ? 2 : 1));
}

int MnSheetMusic::bookSlot(int page) const
{
    int slot = page - sheetCurrentPage;
    if (firstPageRight && sheetCurrentPage % 2 == 0)
        slot += 1;
    return slot;
}

int MnSheetMusic::pageColumns() const
{
    const int pages = pageCount();
    if (sheetPagesPerRow < 5 && pages >= sheetPagesPerRow && sheetPagesPerRow > 0)
        return sheetPagesPerRow;
    return pages;
}

bool MnSheetMusic::pageOrigin(int page, GePoint2d& origin, bool pageRelative)
{
    MnCache scope;
    GePoint2d at;
    if (sheetPresentation == Book) {
        bringCurrentPageIn();
        const int slot = bookSlot(page);
        bool shown = slot == 0;
        if (sheetTurnAngle == 0.0)
            shown = shown || slot == 1;
        else if (sheetTurnAngle > 0.0)
            shown = shown || slot == 3 || (slot == 1 && sheetTurnAngle <= 90.0) || (slot == 2 && sheetTurnAngle > 90.0);
        if (!shown)
            return false;
        at = GePoint2d(slot % 2 != 0 ? pageWidth() : 0.0, 0.0);
    } else {
        const int columns = std::max(1, pageColumns());
        at = GePoint2d((page % columns) * pageWidth(), -(page / columns) * pageHeight());
    }
    if (!pageRelative)
        at = GePoint2d(at.x + sheetPosition.x, at.y + sheetPosition.y);
    origin = at;
    return true;
}

double MnSheetMusic::pageTurnAngle(int page)
{
    if (sheetPresentation != Book)
        return 0.0;
    MnCache scope;
    bringCurrentPageIn();
    const int slot = bookSlot(page);
    if (slot == 1)
        return sheetTurnAngle;
    if (slot == 2)
        return sheetTurnAngle - 180.0;
    return 0.0;
}

int MnSheetMusic::spreadFirstPage() const
{
    if (firstPageRight)
        return sheetCurrentPage % 2 != 0 ? sheetCurrentPage : sheetCurrentPage - 1;
    return sheetCurrentPage % 2 == 0 ? sheetCurrentPage : sheetCurrentPage - 1;
}

bool MnSheetMusic::nextSpread()
{
    MnCache scope;
    if (sheetCurrentPage >= pageCount() - 1)
        return false;
    sheetCurrentPage += startsSpread(sheetCurrentPage) ? 2 : 1;
    return true;
}

double MnSheetMusic::width() const
{
    MnCache scope;
    if (sheetPresentation == Book)
        return 2.0 * pageWidth();
    return pageWidth() * pageColumns();
}

double MnSheetMusic::height() const
{
    if (sheetPresentation == Book)
        return pageHeight();
    MnCache scope;
    const int columns = std::max(1, pageColumns());
    const int pages = pageCount();
    const int rows = pages / columns + (pages % columns != 0 ? 1 : 0);
    return pageHeight() * rows;
}

bool MnSheetMusic::addSnapPoints(BcArray<GePoint2d>& points)
{
    MnCache scope;
    auto addPoint = [&points](const GePoint2d& point) {
        for (int i = 0; i < points.count(); ++i) {
            const double dx = points[i].x - point.x;
            const double dy = points[i].y - point.y;
            if (std::sqrt(dx * dx + dy * dy) <= 1e-10)
                return;
        }
        points.add(point);
    };
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        GePoint2d origin;
        if (!pageOrigin(page, origin, true))
            continue;
        addPoint(origin);
        addPoint(GePoint2d(origin.x + pageWidth(), origin.y - pageHeight()));
    }
    return true;
}

void MnSheetMusic::releaseLayouts(KeptLayouts& kept) const
{
    kept.hasColumns = sheetScore && ownsScore();
    if (kept.hasColumns)
        sheetScore->releaseColumnLayouts(kept.columns);
    kept.paginated = std::move(paginated);
    paginated = MnPagination();
    kept.measuredRooms = std::move(measuredRooms);
    measuredRooms.clear();
}

void MnSheetMusic::takeLayouts(KeptLayouts& kept)
{
    if (kept.hasColumns && sheetScore && ownsScore())
        sheetScore->takeColumnLayouts(kept.columns);
    // Compared with what the next pass reads before any of it is used.
    paginated = std::move(kept.paginated);
    kept.paginated = MnPagination();
    measuredRooms = std::move(kept.measuredRooms);
    kept.measuredRooms.clear();
    paginationStamp = 0;
    fitStamps.removeAll();
}
