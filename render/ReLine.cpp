#include "render/ReLine.h"

#include "foundation/BcClassManager.h"
#include "foundation/BcString.h"
#include "model/EdPath.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnStaff.h"
#include "render/ReFontMetrics.h"
#include "render/RePicker.h"
#include "render/ReRenderer.h"
#include "render/ReServices.h"
#include "render/ReStaffInk.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

BC_IMPLEMENT_CLASS(ReLine)

static constexpr double middleLine = -4.0;
static constexpr char16_t blank = u' ';
static constexpr char16_t middleDot = u'\u00B7';

ReLine::ReLine(ReSystem* system, int startTime, int duration, int staffCount, int workIndex, int firstMeasure,
               int measureCount)
    : ReComposer(system->renderer), system(system), startTime(startTime), duration(duration),
      staffCount(staffCount), workIndex(workIndex), firstMeasure(firstMeasure), measureCount(measureCount)
{
    staffLineThickness = system->staffLineThickness;
    stemThickness = system->stemThickness;
    paperDepth = system->paperDepth;
    staffDepth = system->staffDepth;
    symbolDepth = system->symbolDepth;
}

ReLine::~ReLine() = default;

double ReLine::compensated(double x) const
{
    return system->compensated(x);
}

double ReLine::horizontalFactor() const
{
    return system->horizontalScale;
}

void ReLine::addMeasure(int measureStart, double measureX, const BcArray<int>& onsets, const BcArray<double>& offsets)
{
    const int count = std::min(onsets.count(), offsets.count());
    if (gridTimes.isEmpty()) {
        // Room for the system's measures if they hold about as many onsets
        // as its first: a grid grown step by step is copied several times
        // over, on every system of a whole score.
        const int expected = 1 + count * std::max(1, measureCount);
        gridTimes.setCapacity(expected);
        gridX.setCapacity(expected);
        if (keepsExtents) {
            topExtents.setCapacity(expected * staffCount);
            bottomExtents.setCapacity(expected * staffCount);
        }
        gridTimes.add(measureStart);
        gridX.add(measureX);
    }
    for (int i = 0; i < count; ++i) {
        const int time = measureStart + onsets[i];
        const double x = measureX + offsets[i];
        if (time < gridTimes[gridTimes.count() - 1])
            gridUnordered = true;
        if (x < gridX[gridX.count() - 1])
            gridXUnordered = true;
        gridTimes.add(time);
        gridX.add(x);
        for (int s = 0; s < staffCount && keepsExtents; ++s) {
            topExtents.add(middleLine);
            bottomExtents.add(middleLine);
        }
    }
}

// A system of a whole score has a grid of thousands of points and asks it
// for every syllable, line and chord: the grid's times only grow, so the
// lookups search it by halves. A grid out of order is scanned as before.

int ReLine::upperIndex(int time) const
{
    const int n = gridTimes.count();
    if (n == 0)
        return -1;
    if (gridUnordered) {
        int found = -1;
        for (int i = 0; i < n && gridTimes[i] <= time; ++i)
            found = i;
        return found;
    }
    const int* times = &gridTimes[0];
    return int(std::upper_bound(times, times + n, time) - times) - 1;
}

int ReLine::lowerIndex(int time) const
{
    const int n = gridTimes.count();
    if (n == 0)
        return -1;
    if (gridUnordered) {
        int found = -1;
        for (int i = 0; i < n && gridTimes[i] <= time; ++i) {
            if (gridTimes[i] == time)
                return i;
            found = i;
        }
        return found;
    }
    const int* times = &gridTimes[0];
    const int at = int(std::lower_bound(times, times + n, time) - times);
    return at < n && times[at] == time ? at : at - 1;
}

void ReLine::recordChordExtent(int time, int staffIndex, double lowest, double highest)
{
    if (topExtents.isEmpty())
        return;
    const int g = upperIndex(time);
    if (g < 0 || g >= extentCount() || staffIndex < 0 || staffIndex >= staffCount)
        return;
    const int entry = g * staffCount + staffIndex;
    bottomExtents[entry] = std::min(bottomExtents[entry], lowest);
    topExtents[entry] = std::max(topExtents[entry], highest);
}

void ReLine::setLinePath(MnElement* line, int lineIndex, int handle)
{
    int staffIndex = -1;
    if (line && line->isKindOf(MnLine::staticClass()) && static_cast<MnLine*>(line)->staff())
        staffIndex = static_cast<MnLine*>(line)->staff()->index();
    renderer->pickPath = EdPath(EdPath::KindLine, workIndex, staffIndex, lineIndex, firstMeasure, measureCount, handle);
}

void ReLine::resetPath()
{
    renderer->pickPath = EdPath::unset();
}

void ReLine::composeStaff(MnStaff* staff, double y)
{
    if (!staff || gridTimes.isEmpty())
        return;
    // The lyric rows under the staff stand below the ink of the notes and of
    // the marks above them, at one height along the system; the marks put
    // beneath the rows go down with them.
    // The line elements that may reach into the system, for the words and
    // both passes over the lines.
    staff->linesAround(startTime, startTime + duration, linesFrom, linesTo);
    std::vector<LyricRow> rows;
    if (system->picksMarksOnly()) {
        collectLyricMarks(staff, rows);
    } else {
        collectLyrics(staff, rows);
        separateVerses(rows);
    }
    // The top of the words under the staff, from its top line.
    double rowsTop = -std::numeric_limits<double>::infinity();
    for (const LyricRow& row : rows) {
        if (!row.below)
            continue;
        for (const LyricOp& op : row.ops)
            rowsTop = std::max(rowsTop, row.baseline + op.top);
    }
    inkStaff = staff->index();
    inkStaffY = y;
    composeLines(staff, y, rowsTop, false, 0.0);
    inkStaff = -1;
    // Voltas and jump marks leave no ink.
    if (staff->index() == 0 && !system->roomInkOnly)
        composeVoltasAndJumps(staff, y);
    // How far the words go down places them and the marks beneath them,
    // and decides no mark.
    const double drop = system->picksMarksOnly() ? 0.0 : lyricRowsDrop(staff->index(), rows);
    drawLyricRows(staff, y, rows, drop);
    // The marks beneath the words go down with them, and on below them where
    // they would touch them.
    inkStaff = staff->index();
    composeLines(staff, y, rowsTop, true, drop);
    inkStaff = -1;
}

// Dynamics and pedals under the staff whose middle lies below the top of
// the words are beneath them: the words stand right under their notes, and
// only marks wholly between the staff and the words keep them down. A
// dynamic hangs 2.5 under its offset, a pedal's sign is centred on it.
static bool mayBeBeneathLyrics(const MnLine* line)
{
    return !line->isKindOf(MnOctave::staticClass()) && !line->isAbove();
}

static double lineMiddle(const MnLine* line)
{
    return line->offset() - (line->isKindOf(MnDynamic::staticClass()) ? 2.5 : 0.0);
}

static bool isBeneathLyrics(const MnLine* line, double rowsTop)
{
    return mayBeBeneathLyrics(line) && lineMiddle(line) < rowsTop;
}

void ReLine::composeLines(MnStaff* staff, double y, double rowsTop, bool beneathLyrics, double drop)
{
    const int S = startTime;
    const int E = startTime + duration;
    // Read through the const staff: taking the lines for a change would
    // drop the octave lines every note's pitch asks for.
    const BcArray<MnLine*>& lines = static_cast<const MnStaff*>(staff)->lineArray();
    // A picker of marks alone is spared the lines it took already.
    const RePicker* picker = system->picksMarksOnly() ? static_cast<const RePicker*>(renderer) : nullptr;
    for (int i = linesFrom; i < linesTo; ++i) {
        MnLine* line = lines[i];
        if (!line || isBeneathLyrics(line, rowsTop) != beneathLyrics || (picker && !picker->takesMark(line)))
            continue;
        const int s = line->start();
        const int e = line->start() + line->length();
        int first;
        if (s >= S) {
            if (s >= E)
                continue;
            first = upperIndex(s);
        } else {
            if (e <= S)
                continue;
            first = lowerIndex(S);
        }
        if (first < 0)
            continue;
        int last;
        bool open;
        if (S < e && e <= E) {
            last = lowerIndex(e);
            open = false;
        } else {
            last = gridCount() - 1;
            open = true;
        }
        if (last < 0)
            continue;
        const double x0 = gridX[first];
        // An element that ends inside the system stops halfway to the grid
        // point of its end.
        const double x1 = last > first && last != gridCount() - 1 ? (gridX[last - 1] + gridX[last]) / 2 : gridX[last];
        setColorMode(renderer->contains(line) ? 3 : 2);
        const GePoint2d at(x0, y - drop);
        if (line->isKindOf(MnDynamic::staticClass()))
            drawDynamic(static_cast<MnDynamic*>(line), i, at, x1 - x0, first, last);
        else if (line->isKindOf(MnPedal::staticClass()))
            drawPedal(static_cast<MnPedal*>(line), i, at, x1 - x0, s < S, open);
        else if (line->isKindOf(MnOctave::staticClass()))
            drawOctave(static_cast<MnOctave*>(line), i, at, x1 - x0, first == 0, open, first, last);
    }
    // A mark whose hairpin was not drawn here (or the other way) keeps its ink.
    flushPairInk();
}

void ReLine::composeVoltasAndJumps(MnStaff* staff, double y)
{
    const int S = startTime;
    const int E = startTime + duration;
    // One bracket for each ending on the system: the measures that go on
    // with an ending widen its bracket.
    struct Placed
    {
        MnMeasure* measure;
        MnMeasure* last;
        double x;
        double width;
    };
    BcArray<Placed> voltas;
    double running = 1.0;  // voltas never stand lower than this
    // Measures start in time order: those before the system's first one
    // that starts inside it are skipped unread, so a long score is not
    // walked from its start for every system.
    int from = std::clamp(firstMeasure, 0, staff->measureCount());
    while (from > 0 && staff->measureStartTime(from - 1) >= S)
        --from;
    for (int m = from; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        const int ms = staff->measureStartTime(m);
        if (ms >= E)
            break;
        if (measure->voltaMask() == 0 || ms < S)
            continue;
        const int a = lowerIndex(ms);
        const int b = lowerIndex(ms + measure->length());
        if (a < 0 || b < 0)
            continue;
        double h = a < extentCount() ? topExtents[a * staffCount] : middleLine;
        for (int g = a + 1; g < b && g < extentCount(); ++g)
            h = std::max(h, topExtents[g * staffCount]);
        running = std::max(running, h);
        Placed* before = voltas.count() > 0 ? &voltas[voltas.count() - 1] : nullptr;
        if (before && measure->continuesVolta() && before->last->nextMeasure() == measure) {
            before->last = measure;
            before->width = gridX[b] - before->x;
        } else {
            voltas.add({measure, measure, gridX[a], gridX[b] - gridX[a]});
        }
    }
    for (int i = 0; i < voltas.count(); ++i)
        drawVolta(voltas[i].measure, voltas[i].last, GePoint2d(voltas[i].x, y + running), voltas[i].width);

    for (int m = from; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        const int ms = staff->measureStartTime(m);
        if (ms >= E)
            break;
        if (ms < S || (measure->repeatMarker() == 0 && measure->repeatJump() == 0))
            continue;
        const int a = lowerIndex(ms);
        const int b = lowerIndex(ms + measure->length());
        if (a < 0 || b < 0)
            continue;
        double height;
        if (measure->voltaMask() != 0)
            height = running + 0.5;
        else
            height = b >= 1 && b - 1 < extentCount() ? std::max(0.0, topExtents[(b - 1) * staffCount] - 4.0) : 0.0;
        drawJumpMarks(measure, GePoint2d(gridX[a], y + height), gridX[b] - gridX[a]);
    }
}

double ReLine::widestSyllable(const MnLyric* lyric, double size, int font, bool underline) const
{
    double widest = 0.0;
    for (int k = 0; k < lyric->syllableCount(); ++k) {
        double bx = 0, by = 0, w = 0, h = 0;
        if (renderer->measureText(lyric->syllable(k), size, font, underline, &bx, &by, &w, &h))
            widest = std::max(widest, std::fabs(w) + std::fabs(bx));
    }
    return widest;
}

// The line after the lyric's that sings the same verse in its voice; null
// when none follows.
static const MnLyric* nextLineOfVerse(const BcArray<MnLyric*>& lyrics, int index)
{
    const MnLyric* lyric = lyrics[index];
    for (int i = index + 1; i < lyrics.count(); ++i) {
        const MnLyric* other = lyrics[i];
        if (other && other->voice() == lyric->voice() && other->passThrough() == lyric->passThrough() &&
            other->start() > lyric->start())
            return other;
    }
    return nullptr;
}

// Room a hyphen keeps from a barline's ink, a quarter of a staff space.
static constexpr double separatorBarlineGap = 0.5;

void ReLine::barlineKeepOut(const MnStaff* staff, int X, double* from, double* to) const
{
    const int g = std::max(0, X < staff->measureCount() ? lowerIndex(staff->measureStartTime(X)) : gridCount() - 1);
    const MnMeasure* before = staff->measure(X - 1);
    const double scale = before->barlineStaffScale();
    double left = 0.0, right = 0.0;
    ReSystem::barlineReach(before->barline(), scale, staffLineThickness * scale, &left, &right);
    // The barline is drawn outside the staff's scale, the words inside it.
    const double x = compensated(gridX[g]);
    *from = x - (left + separatorBarlineGap) * horizontalFactor();
    *to = x + (right + separatorBarlineGap) * horizontalFactor();
}

double ReLine::separatorCentre(const MnStaff* staff, double left, double right, int fromTime, int toTime,
                               double width) const
{
    const double middle = (left + right) / 2;
    const int E = startTime + duration;
    if (fromTime < 0 || fromTime >= toTime || gridCount() == 0 || gridUnordered)
        return middle;
    // A word seldom reaches over more than one barline: the barlines are
    // those of the measures begun after the first syllable, up to the
    // second. Where the halfway point is taken, the hyphen keeps to the
    // first syllable, as it does at a system's end, if it fits there.
    bool blocked = false;
    double pieceStart = left;
    double chosenLeft = 0.0, chosenWidth = -1.0;
    // The first stretch from the left that the hyphen fits, else the widest.
    auto consider = [&](double pieceLeft, double pieceRight) {
        const double pieceWidth = pieceRight - pieceLeft;
        if (chosenWidth < width && pieceWidth > chosenWidth) {
            chosenLeft = pieceLeft;
            chosenWidth = pieceWidth;
        }
    };
    for (int X = staff->measureIndexHolding(fromTime) + 1; X < staff->measureCount(); ++X) {
        const int t = staff->measureStartTime(X);
        if (t > toTime || t >= E)
            break;
        if (t <= startTime)
            continue;
        double from = 0.0, to = 0.0;
        barlineKeepOut(staff, X, &from, &to);
        if (middle + width / 2 > from && middle - width / 2 < to)
            blocked = true;
        consider(pieceStart, std::min(from, right));
        pieceStart = std::max(pieceStart, to);
    }
    if (!blocked)
        return middle;
    consider(pieceStart, right);
    return chosenWidth >= width ? chosenLeft + chosenWidth / 2 : middle;
}

bool ReLine::closingSeparatorCentre(const MnStaff* staff, double left, double width, double* centre) const
{
    const int X = firstMeasure + measureCount;
    if (gridCount() == 0 || gridUnordered || X <= 0 || X > staff->measureCount() ||
        staff->measureStartTime(X) != startTime + duration)
        return false;
    double from = 0.0, to = 0.0;
    barlineKeepOut(staff, X, &from, &to);
    if (from - left < width)
        return false;
    *centre = (left + from) / 2;
    return true;
}

bool ReLine::leftOfFirstSyllable(const MnLyric* lyric, double& left) const
{
    const int g = upperIndex(lyric->start());
    double bx = 0, by = 0, w = 0, h = 0;
    if (g < 0 || lyric->syllableCount() == 0 ||
        !renderer->measureText(lyric->syllable(0), lyric->size(), lyric->font(), lyric->isUnderlined(), &bx, &by, &w,
                               &h))
        return false;
    left = compensated(lyric->position().x + gridX[g]) - w / 2;
    return true;
}

// The box of the lyric's syllable k, measured from its text in place, as the
// renderers measure a text unless they measure otherwise: what a picker
// that wants the marks only measures, without a copy of every syllable.
static bool measureSyllableInPlace(const MnLyric* lyric, int k, double size, int font, bool underline, double* x,
                                   double* y, double* width, double* height)
{
    // The units that MnLyric::syllable cuts out.
    const BcString& text = lyric->text();
    const int from = lyric->syllableStart(k);
    const int to = std::min(from + lyric->syllableLength(k) - 1, text.length() - 1);
    if (from < 0 || to < from)
        return false;
    return ReFontMetrics::shared().measure(text.chars() + from, to - from + 1, size, font, underline, x, y, width,
                                           height);
}

// The texts that place a lyric's row (an "a") and draw its separators,
// made once per thread: every lyric of every system measures them.
namespace {
struct LyricSampleTexts
{
    BcString a{"a"};
    BcString hyphen{"-"};
    BcString dot{u"\u00B7"};
};

const LyricSampleTexts& lyricSampleTexts()
{
    static thread_local const LyricSampleTexts texts;
    return texts;
}
} // namespace

const ReLine::LyricType& ReLine::lyricType(double size, int font, bool underline, bool reuse)
{
    if (!reuse)
        lyricTypes.clear();
    for (const LyricType& type : lyricTypes) {
        if (type.size == size && type.font == font && type.underline == underline)
            return type;
    }
    const LyricSampleTexts& texts = lyricSampleTexts();
    LyricType type;
    type.size = size;
    type.font = font;
    type.underline = underline;
    TextBox& a = type.a;
    TextBox& h = type.hyphen;
    TextBox& d = type.dot;
    type.measured = renderer->measureText(texts.a, size, font, underline, &a.x, &a.y, &a.w, &a.h) &&
                    renderer->measureText(texts.hyphen, size, font, underline, &h.x, &h.y, &h.w, &h.h) &&
                    renderer->measureText(texts.dot, size, font, underline, &d.x, &d.y, &d.w, &d.h);
    lyricTypes.push_back(type);
    return lyricTypes.back();
}

void ReLine::collectLyrics(MnStaff* staff, std::vector<LyricRow>& rows, const LyricMarkNeeds* needs)
{
    // Only which rows hold a syllable, and how high the rows' words reach,
    // decide marks: a picker that wants the marks only is spared the
    // syllables' texts and whether their notes are playing.
    const bool marksOnly = system->picksMarksOnly();
    // Measuring a system's room draws nothing: its words are only boxes,
    // measured in place and coloured by nothing. The measurer's picker
    // measures texts as the renderers do by default (ReMeasurer::systemRoom).
    const bool boxesOnly = marksOnly || system->measuredRoom != nullptr;
    const int S = startTime;
    const int E = startTime + duration;
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    std::vector<int> sung;
    staff->lyricsSungIn(S, E, sung);
    for (const int li : sung) {
        MnLyric* lyric = lyrics[li];
        // A picker of marks alone needs a row for its mark while it still
        // takes the lyric, and the top of a row under the staff while that
        // places lines. The walk stops once it has both, where the next
        // system finds its start among the lyric's kept walk points.
        bool wantsMark = true;
        bool wantsTop = true;
        bool mayCut = false;
        if (needs) {
            wantsMark = static_cast<const RePicker*>(renderer)->takesMark(lyric);
            wantsTop = needs->rowsPlaceLines && lyric->singsUnderStaff();
            MnLyricIterator probe(lyric);
            mayCut = lyric->resumeWalkAt(S, probe);
            if (mayCut && !wantsMark && !wantsTop) {
                system->lyricResumes[lyric].stamp = 0;
                continue;
            }
        }
        bool cut = false;
        double rowTop = -std::numeric_limits<double>::infinity();
        size_t opsOnTop = 0;
        const bool selected = renderer->contains(lyric);
        const double size = lyric->size();
        const int font = lyric->font();
        const bool underline = lyric->isUnderlined();
        // A renderer that draws is asked for every lyric's boxes, as it may
        // note what it measures.
        const LyricType& type = lyricType(size, font, underline, boxesOnly);
        if (!type.measured)
            continue;
        const TextBox& a = type.a;
        const TextBox& hyphen = type.hyphen;
        const TextBox& dot = type.dot;
        const GePoint2d position = lyric->position();
        LyricRow row;
        row.lyric = lyric;
        row.index = li;
        // The row's baseline centres an "a" on the lyric's offset.
        row.baseline = position.y - a.h / 2 - a.y;
        row.below = lyric->singsUnderStaff();
        const int selectionMode = 3 + (lyric->voice() != 0 ? 1 : 0);
        // Separators take the selection colour, never the playing one.
        auto separatorBox = [&](char16_t separator) -> const TextBox& {
            return separator == middleDot ? dot : hyphen;
        };
        auto addSeparator = [&](char16_t separator, double x, bool rightAligned) {
            const bool isDot = separator == middleDot;
            const TextBox& box = separatorBox(separator);
            LyricOp op;
            if (!boxesOnly)
                op.text = isDot ? lyricSampleTexts().dot : lyricSampleTexts().hyphen;
            op.left = rightAligned ? x - box.w : x - box.w / 2;
            op.width = box.w;
            op.drawX = op.left - box.x;
            op.top = box.y;
            op.height = box.h;
            op.colorMode = selected ? selectionMode : 2;
            row.ops.push_back(std::move(op));
        };
        // A separator between two syllables keeps clear of the barlines
        // between them; one that ends the system, of the closing barline.
        auto addSeparatorBetween = [&](char16_t separator, double left, double right, int fromTime, int toTime) {
            const double width = separatorBox(separator).w;
            addSeparator(separator, separatorCentre(staff, left, right, fromTime, toTime, width), false);
        };
        auto addClosingSeparator = [&](char16_t separator, double left) {
            double centre = 0.0;
            if (closingSeparatorCentre(staff, left, separatorBox(separator).w, &centre))
                addSeparator(separator, centre, false);
            else
                addSeparator(separator, compensated(gridX[gridCount() - 1]), true);
        };

        const int syllables = lyric->syllableCount();
        double prevRight = 0.0;
        int prevTime = -1;
        int reached = 0;
        // The depth view draws the whole score as one system, and the walk
        // would go on through thousands of syllables right of the view. It
        // stops once a syllable, the separator before it and all that
        // follows lie past the view's right edge: later syllables stand
        // further right, and none reaches further left than the lyric's
        // widest syllable allows (measured when first needed).
        const bool mayStop = system->depthMode && !gridUnordered && !gridXUnordered;
        const double farRight = std::numeric_limits<double>::max() / 4;
        double reach = -1.0;
        MnLyricIterator walk(lyric);
        ReSystem::LyricResume& resume = system->lyricResumes[lyric];
        if (MnCache::isCurrent(resume.stamp) && resume.stoppedAt <= S) {
            walk.start = resume.start;
            walk.end = resume.end;
            walk.syllable = resume.syllable;
        } else if (!lyric->resumeWalkAt(S, walk)) {
            walk.begin();
        }
        for (; !walk.atEnd(); walk.next()) {
            const int k = walk.syllable;
            MnChord* first = walk.start;
            MnChord* lastChord = walk.end ? walk.end : first;
            const int T1 = first->measure()->startTime() + first->time();
            if (T1 >= E)
                break;
            if (T1 < S)
                continue;
            bool playing = false;
            for (MnChord* chord = first; chord && !playing && !boxesOnly;
                 chord = chord == lastChord ? nullptr : chord->nextChord())
                playing = ReServices::current().isNotePlaying(chord, lyric->passThrough());

            const int g = upperIndex(T1);
            if (g < 0)
                continue;
            double X = compensated(position.x + gridX[g]);
            if (mayStop) {
                const double left = reached > 0 ? std::min(X, prevRight) : X;
                if (!renderer->isVisibleX(left, farRight, 0.0)) {
                    if (reach < 0.0)
                        reach = widestSyllable(lyric, size, font, underline) + hyphen.w + dot.w + std::fabs(size);
                    if (!renderer->isVisibleX(left - reach, farRight, 0.0))
                        break;
                }
            }
            const char16_t prev = k > 0 ? lyric->separator(k - 1) : blank;
            const char16_t next = k < syllables - 1 ? lyric->separator(k) : blank;

            BcString text;
            double bx = 0, by = 0, w = 0, h = 0;
            bool measured = false;
            if (boxesOnly) {
                measured = measureSyllableInPlace(lyric, k, size, font, underline, &bx, &by, &w, &h);
            } else {
                text = lyric->syllable(k);
                measured = renderer->measureText(text, size, font, underline, &bx, &by, &w, &h);
            }
            if (measured) {
                X -= w / 2;
                if (prev != blank && reached > 0 && k > 0)
                    addSeparatorBetween(prev, prevRight, X, prevTime, T1);
                LyricOp op;
                op.text = std::move(text);
                op.left = X;
                op.width = w;
                op.drawX = X - bx;
                op.top = by;
                op.height = h;
                op.colorMode = playing ? 5 : selected ? selectionMode : 2;
                op.syllable = k;
                row.ops.push_back(std::move(op));
                prevRight = X + w;
                prevTime = T1;

                // A word that goes on in the next system gets its hyphen at
                // this system's end, also when the syllable is held on over
                // the break by a tie.
                const int T2 = lastChord->measure()->startTime() + lastChord->time() + lastChord->soundingDuration();
                if (T2 >= E && next != blank && staff->totalTicks() > E)
                    addClosingSeparator(next, prevRight);
                // A word whose last syllable the verse's next line sings,
                // after notes sung to nothing: its hyphen stands between the
                // two, or at this system's end when the next line starts in
                // a later system.
                const char16_t open = k == syllables - 1 ? lyric->separator(k) : blank;
                const MnLyric* after = open != blank ? nextLineOfVerse(lyrics, li) : nullptr;
                double nextLeft = 0.0;
                if (after && after->start() < E && leftOfFirstSyllable(after, nextLeft))
                    addSeparatorBetween(open, prevRight, nextLeft, T1, after->start());
                else if (after && after->start() >= E)
                    addClosingSeparator(open, prevRight);
                if (mayCut) {
                    for (; opsOnTop < row.ops.size(); ++opsOnTop)
                        rowTop = std::max(rowTop, row.baseline + row.ops[opsOnTop].top);
                    cut = !wantsTop || rowTop > needs->highestLineMiddle;
                }
            }
            ++reached;
            if (cut)
                break;
        }
        if (cut) {
            resume.stamp = 0;
            rows.push_back(std::move(row));
            continue;
        }
        resume.stamp = MnCache::currentStamp();
        resume.stoppedAt = E;
        resume.start = walk.start;
        resume.end = walk.end;
        resume.syllable = walk.syllable;
        rows.push_back(std::move(row));
    }
}

void ReLine::collectLyricMarks(MnStaff* staff, std::vector<LyricRow>& rows)
{
    const RePicker* picker = static_cast<const RePicker*>(renderer);
    const int S = startTime;
    const int E = startTime + duration;
    // Marks made in composeStaff: lines in their order, above the words
    // first and beneath them last, with the words' marks in between. Where
    // no more than one of them can still be marked, their order is the same
    // wherever the words stand.
    const BcArray<MnLine*>& lines = static_cast<const MnStaff*>(staff)->lineArray();
    int taken = 0;
    LyricMarkNeeds needs;
    needs.highestLineMiddle = -std::numeric_limits<double>::infinity();
    bool placed = false;
    for (int i = linesFrom; i < linesTo; ++i) {
        const MnLine* line = lines[i];
        if (!line || !picker->takesMark(line))
            continue;
        ++taken;
        if (!mayBeBeneathLyrics(line))
            continue;
        placed = true;
        needs.highestLineMiddle = std::max(needs.highestLineMiddle, lineMiddle(line));
    }
    int rowsUnder = 0;
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    for (int li = 0; li < lyrics.count(); ++li) {
        const MnLyric* lyric = lyrics[li];
        if (!lyric || lyric->start() >= E || lyric->start() + lyric->duration() < S)
            continue;
        if (picker->takesMark(lyric))
            ++taken;
        if (lyric->singsUnderStaff())
            ++rowsUnder;
    }
    needs.rowsPlaceLines = placed && taken >= 2;
    // Rows under the staff push each other down (separateVerses): their top
    // is known only once all are whole.
    if (needs.rowsPlaceLines && rowsUnder >= 2) {
        collectLyrics(staff, rows);
        separateVerses(rows);
        return;
    }
    collectLyrics(staff, rows, &needs);
}

// Air between two rows of words, in staff steps.
static constexpr double rowGap = 0.6;

void ReLine::separateVerses(std::vector<LyricRow>& rows)
{
    struct Extent
    {
        size_t row;
        double left, right;  // the row's words on this system
        double top, bottom;  // from the baseline
    };
    std::vector<Extent> under;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LyricRow& row = rows[i];
        if (!row.below || row.ops.empty())
            continue;
        Extent extent{i, row.ops.front().left, row.ops.front().left, -1e300, 1e300};
        for (const LyricOp& op : row.ops) {
            extent.left = std::min(extent.left, op.left);
            extent.right = std::max(extent.right, op.left + op.width);
            extent.top = std::max(extent.top, op.top);
            extent.bottom = std::min(extent.bottom, op.top + op.height);
        }
        under.push_back(extent);
    }
    if (under.size() < 2)
        return;
    // From the highest row down; rows on one height in verse order.
    auto verseOf = [&](const Extent& extent) {
        const MnLyric* lyric = rows[extent.row].lyric;
        return std::make_pair(lyric->passThrough(), lyric->voice());
    };
    std::stable_sort(under.begin(), under.end(), [&](const Extent& a, const Extent& b) {
        if (rows[a.row].baseline != rows[b.row].baseline)
            return rows[a.row].baseline > rows[b.row].baseline;
        return verseOf(a) < verseOf(b);
    });
    for (size_t i = 1; i < under.size(); ++i) {
        LyricRow& row = rows[under[i].row];
        // Lowered below each row it meets until it meets none: every row
        // placed before it stands at least as high.
        for (bool moved = true; moved;) {
            moved = false;
            for (size_t j = 0; j < i; ++j) {
                const LyricRow& placed = rows[under[j].row];
                const bool sameVerse = verseOf(under[i]) == verseOf(under[j]);
                if (sameVerse && (under[i].right <= under[j].left || under[j].right <= under[i].left))
                    continue;
                const double placedBottom = placed.baseline + under[j].bottom;
                const double top = row.baseline + under[i].top;
                const double bottom = row.baseline + under[i].bottom;
                // A row moved right under another stands there to rounding.
                if (top + rowGap <= placedBottom + 1e-9 || bottom >= placed.baseline + under[j].top + rowGap)
                    continue;
                row.baseline -= top + rowGap - placedBottom;
                moved = true;
            }
        }
    }
}

// Syllables keep this much air, in staff steps, below the lowest ink above
// them and beside it.
static constexpr double lyricGap = 1.0;
static constexpr double lyricSideGap = 0.3;

double ReLine::dropBelowInk(int staffIndex, const LyricRow& row, const LyricOp& op) const
{
    double lowest = 0.0;
    if (!ink || !ink->lowestBetween(staffIndex, op.left - lyricSideGap, op.left + op.width + lyricSideGap, lowest))
        return 0.0;
    const double top = row.baseline + op.top;
    return std::max(0.0, top - (lowest - lyricGap));
}

double ReLine::lyricRowsDrop(int staffIndex, const std::vector<LyricRow>& rows) const
{
    double drop = 0.0;
    for (const LyricRow& row : rows) {
        if (!row.below)
            continue;
        for (const LyricOp& op : row.ops)
            drop = std::max(drop, dropBelowInk(staffIndex, row, op));
    }
    return drop;
}

void ReLine::drawLyricRows(MnStaff* staff, double y, const std::vector<LyricRow>& rows, double drop)
{
    const int staffIndex = staff->index();
    // The words join the staff's ink once all are placed, each placed by
    // the music alone.
    struct Drawn
    {
        double left, right, bottom, top;
    };
    if (system->picksMarksOnly()) {
        // A row marks its lyric at each syllable, one after another: once
        // tells the same, and the words are neither drawn nor inked.
        for (const LyricRow& row : rows) {
            for (const LyricOp& op : row.ops) {
                if (op.syllable < 0)
                    continue;
                renderer->pickPath = EdPath(EdPath::KindLyric, workIndex, staffIndex, row.index, firstMeasure,
                                            measureCount, op.syllable);
                renderer->markRect(GePoint2d(op.left, y + row.baseline + op.top), op.width, op.height,
                                   const_cast<MnLyric*>(row.lyric));
                resetPath();
                break;
            }
        }
        return;
    }
    // Measuring the room, the words are their ink alone.
    const bool draws = !system->roomInkOnly;
    std::vector<Drawn> drawn;
    for (const LyricRow& row : rows) {
        const MnLyric* lyric = row.lyric;
        for (const LyricOp& op : row.ops) {
            // The depth view has no system to keep a row level along: each
            // syllable goes below the ink near it.
            const double own = !row.below ? 0.0 : system->depthMode ? dropBelowInk(staffIndex, row, op) : drop;
            const double baseline = y + row.baseline - own;
            drawn.push_back({op.left, op.left + op.width, baseline + op.top + op.height - y, baseline + op.top - y});
            if (!draws)
                continue;
            setColorMode(op.colorMode);
            renderer->drawText(op.text, op.drawX, baseline, lyric->size(), lyric->font(), lyric->isUnderlined());
            if (op.syllable < 0)
                continue;
            renderer->pickPath = EdPath(EdPath::KindLyric, workIndex, staffIndex, row.index, firstMeasure,
                                        measureCount, op.syllable);
            renderer->markRect(GePoint2d(op.left, baseline + op.top), op.width, op.height,
                               const_cast<MnLyric*>(lyric));
            resetPath();
        }
    }
    if (!ink)
        return;
    for (const Drawn& piece : drawn)
        ink->add(staffIndex, piece.left, piece.right, piece.bottom, piece.top);
}

void ReLine::drawHairpin(GePoint2d at, double width, double h0, double h1)
{
    if (width <= 0)
        return;
    const double half = staffLineThickness / 2;
    auto stroke = [&](double ya, double yb, double normalX, double normalY) {
        const double length = std::hypot(normalX, normalY);
        if (length >= 1e-10) {
            normalX /= length;
            normalY /= length;
        }
        const double ox = normalX * half;
        const double oy = normalY * half;
        renderer->fillQuad(at.x + ox, ya + oy, at.x - ox, ya - oy, at.x + width - ox, yb - oy, at.x + width + ox,
                           yb + oy);
    };
    stroke(at.y + h0, at.y + h1, -(h1 - h0), width);
    stroke(at.y - h0, at.y - h1, h1 - h0, width);
}

void ReLine::drawDashes(GePoint2d at, double length, bool vertical, int side)
{
    const int n = int(length / 2);
    if (n <= 0)
        return;
    double gap = 0.75;
    if (n > 1)
        gap += (length - 2 * n) / n;
    const double dash = 1.25;
    const double t = staffLineThickness;
    for (int i = 0; i < n; ++i) {
        if (vertical) {
            const double y0 = at.y - i * (gap + dash) * side;
            const double y1 = y0 - dash * side;
            fillBar(at.x - t, std::min(y0, y1), at.x, std::max(y0, y1));
        } else {
            const double x0 = at.x + gap + i * (gap + dash);
            const double y1 = at.y - side * t;
            fillBar(x0, std::min(at.y, y1), x0 + dash, std::max(at.y, y1));
        }
    }
}
