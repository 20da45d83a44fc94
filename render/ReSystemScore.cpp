#include "model/MnCache.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "render/ReRenderer.h"
#include "render/ReScorePass.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <vector>

// One system of a score: its geometry, the culling test, the sub-composers
// and the order of the passes. The header and courtesy signatures, the
// measure pass and the chords of a measure are in their own files.

ReScorePass::ReScorePass(ReSystem* system, MnScore* score, int firstMeasure, int measureCount, GePoint2d origin,
                         double stretch, int pathIndex)
    : score(score), first(firstMeasure), count(measureCount), last(firstMeasure + measureCount - 1), origin(origin),
      stretch(stretch), pathIndex(pathIndex), hideStaves(score->hidesStaves()), staffCount(score->staffCount()),
      staff0(score->staff(0))
{
    const double topY = staff0->position().y;
    // A paginated system's staves stand apart by their spacings, and
    // further where its words need room. Measuring that room, and the
    // depth view's whole score, take the spacings alone. A pass with no
    // system (the view's element boxes) stands where the page draws. A
    // picker of marks alone learns nowhere: the room, measured for the
    // pages in view, is not measured for every page it marks.
    const MnSheetMusic* sheet = score->sheetMusic();
    const bool grows =
        sheet && (!system || (!system->measuredRoom && !system->depthMode && !system->picksMarksOnly()));
    for (int k = 0; k < staffCount; ++k) {
        staffDrops.push_back(grows ? sheet->staffDrop(firstMeasure, k) : 0.0);
        tablatureDrops.push_back(grows ? sheet->tablatureDrop(firstMeasure, k) : 0.0);
        staffOffset.push_back(score->staff(k)->position().y - topY - staffDrops.back());
        partScale.push_back(score->staff(k)->partScale());
    }

    MnMeasure* firstColumn = staff0->measure(first);
    MnMeasure* lastColumn = staff0->measure(last);
    t0 = staff0->measureStartTime(first);
    tn = staff0->measureStartTime(last + 1);
    endsScore = last + 1 >= staff0->measureCount();

    clefColumn = score->clefWidth();
    timeColumn = score->timeSignatureWidth(t0, 0.0);
    keyColumn = score->keyColumnWidth(t0, timeColumn > 0.0);
    if (first > 0)
        firstChanges = score->startChangesWidth(t0);
    headerWidth = keyColumn + clefColumn + timeColumn + scaled(firstColumn->leadingBarlineSpace(true));
    double measures = 0.0;
    for (int m = first; m <= last; ++m) {
        const MnMeasure* measure = staff0->measure(m);
        measures += measure->contentWidth() * stretch + measure->headerWidth();
    }
    contentWidth = measures + scaled(lastColumn->barlineSpace(true)) - firstChanges;
    systemEnd = headerWidth + contentWidth;
    if (!endsScore) {
        const double key = score->keySignatureWidth(tn, true, 4.0);
        courtesyWidth = key + score->timeSignatureWidth(tn, key > 0.0 ? 2.0 : 4.0);
    }
}

double ReScorePass::tablatureTop(int k, double staffTop, const MnTablature* tablature) const
{
    return staffTop + partScale[size_t(k)] * tablature->position().y - tablatureDrops[size_t(k)];
}

double ReScorePass::scaled(double v) const
{
    return score->scaledByLargestPart(v);
}

bool ReScorePass::isCulled(ReSystem* system) const
{
    return !system->renderer->isVisible(origin.x, origin.y + 20.0, systemEnd + courtesyWidth,
                                        score->height() + grownHeight() + 40.0, 10.0);
}

void ReScorePass::buildSubComposers(ReSystem* system)
{
    beam = std::make_unique<ReBeam>(system);
    graceBeam = std::make_unique<ReBeam>(system);
    tuplet = std::make_unique<ReTuplet>(system);
    slurs = std::make_unique<ReSlur[]>(4 * staffCount);
    for (int i = 0; i < 4 * staffCount; ++i) {
        slurs[i].renderer = system->renderer;
        slurs[i].grace = (i % 2) == 1;
    }
    const MnMeasure* lastColumn = staff0->measure(last);
    const int duration = staff0->measureStartTime(last) - t0 + lastColumn->length();
    line = std::make_unique<ReLine>(system, t0, duration, staffCount, pathIndex, first, count);
    // A picker of marks alone places nothing by the chords' extents, and
    // measuring the room draws no voltas: there they are kept for the
    // octave lines alone.
    if (system->picksMarksOnly()) {
        line->keepsExtents = false;
    } else if (system->roomInkOnly) {
        bool octaves = false;
        for (int k = 0; k < staffCount && !octaves; ++k)
            octaves = score->staff(k)->octaveLines().count() > 0;
        line->keepsExtents = octaves;
    }
    ink = std::make_unique<ReStaffInk>(staffCount);
    line->ink = ink.get();
    // The slurs of the system's measures, and of the one before, whose
    // slurs run on into it; where the room is measured, the notes far out
    // of each staff, found in the same walk of its chords.
    const int farOut = MnStaff::reachesBelow | MnStaff::reachesAbove;
    const int wanted = MnStaff::reachesBySlur | (system->measuredRoom ? farOut : 0);
    slurred.assign(size_t(staffCount), 0);
    reaches.assign(size_t(staffCount), 0);
    for (int k = 0; k < staffCount; ++k) {
        const MnStaff* staff = score->staff(k);
        const int found = staff->reachIn(first, last, wanted);
        const bool slurs = (found & MnStaff::reachesBySlur) || (first > 0 && staff->hasSlursIn(first - 1, first - 1));
        slurred[size_t(k)] = slurs ? 1 : 0;
        reaches[size_t(k)] = char(found & farOut);
    }
    // A lyric row keeps one height along its system, so the ink of measures
    // out of view counts as well. The depth view draws a whole score as one
    // system and places each syllable by the ink near it instead.
    inkWanted.assign(size_t(staffCount), 0);
    wordsUnder.assign(size_t(staffCount), 0);
    std::vector<int> sung;
    for (int k = 0; k < staffCount && !system->depthMode; ++k) {
        MnStaff* staff = score->staff(k);
        staff->lyricsSungIn(t0, t0 + duration, sung);
        inkWanted[size_t(k)] = sung.empty() ? 0 : 1;
        // Words under a staff part it from the next one; words over it,
        // from the one before.
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        for (const int li : sung) {
            const bool below = lyrics[li]->singsUnderStaff();
            if (below)
                wordsUnder[size_t(k)] |= ReScorePass::wordsUnderStaff;
            else if (k > 0)
                wordsUnder[size_t(k - 1)] |= ReScorePass::wordsOverNextStaff;
        }
    }
    // The room of a system is measured from the ink of every staff: the
    // words of one against the music of the next.
    sings = inkWanted;
    // The slurs alone are kept apart only for a staff that sings nothing;
    // so are the marks, where the room is measured.
    marked.assign(size_t(staffCount), 0);
    for (int k = 0; k < staffCount && system->measuredRoom; ++k) {
        int from = 0;
        int to = 0;
        score->staff(k)->linesAround(t0, t0 + duration, from, to);
        marked[size_t(k)] = from < to ? 1 : 0;
    }
    for (int k = 0; k < staffCount; ++k) {
        if (slurred[size_t(k)] && !sings[size_t(k)] && !curves)
            curves = std::make_unique<ReStaffInk>(staffCount);
        if (marked[size_t(k)] && !sings[size_t(k)] && !marks)
            marks = std::make_unique<ReStaffInk>(staffCount);
    }
    line->marks = marks.get();
    if (system->measuredRoom)
        inkWanted.assign(size_t(staffCount), 1);
    // The room reads the ink of a staff that sings, of its neighbours and
    // of the first staff alone; of a staff with slurs or marks and the ones
    // either side of it; of two staves whose music may meet, and of the last
    // staff whose notes reach far under it.
    if (system->measuredRoom && system->roomInkOnly) {
        for (int k = 1; k < staffCount; ++k) {
            const bool next = k + 1 < staffCount;
            inkWanted[size_t(k)] = sings[size_t(k)] || sings[size_t(k - 1)] || (next && sings[size_t(k + 1)]) ||
                                   slurred[size_t(k)] || slurred[size_t(k - 1)] ||
                                   (next && slurred[size_t(k + 1)]) || marked[size_t(k)] ||
                                   marked[size_t(k - 1)] || (next && marked[size_t(k + 1)]) || notesMayMeet(k - 1) ||
                                   (next && notesMayMeet(k)) || (!next && (reaches[size_t(k)] & MnStaff::reachesBelow));
        }
    }
    lastX.assign(2 * staffCount, origin.x + headerWidth);
    lastStem.assign(2 * staffCount, 1);
    if (headerSelected.empty())
        headerSelected.assign(staffCount, 0);
}

// Air kept between the words under a staff, its slurs or the marks under
// them, and the ink of the staff below, in staff steps.
static constexpr double airUnderWords = 2.0;
// And between the slurs of a staff that sings nothing and the staff they
// reach, below or above.
static constexpr double airUnderSlurs = 1.0;
// And between the music of two staves that sing nothing.
static constexpr double airBetweenStaves = 2.0;

// How far the frets on a tablature's string reach either side of it, in
// staff steps: half the space between two strings.
static constexpr double fretReach = 1.5;

bool ReScorePass::notesMayMeet(int k) const
{
    return (reaches[size_t(k)] & MnStaff::reachesBelow) || (reaches[size_t(k + 1)] & MnStaff::reachesAbove);
}

double ReScorePass::lowestLine(int k) const
{
    const double s = partScale[size_t(k)];
    const MnTablature* tablature = score->staff(k)->tablature();
    if (!tablature)
        return -8.0 * s;
    return tablatureTop(k, 0.0, tablature) - (tablature->height() + fretReach) * s;
}

void ReScorePass::measureRoom(BcArray<double>& room) const
{
    room.removeAll();
    // Only the neighbours of a staff that sings on this system move for
    // words. Elsewhere slurs move a staff: those of the staff above keep
    // clear of its music and its top line, and its own, rising, of the music
    // of the staff above and its lowest line. Where notes lie far out of
    // either staff, all the music of each keeps clear of the other's and of
    // its lines in the same way.
    for (int k = 0; k + 1 < staffCount; ++k) {
        double need = 0.0;
        const double distance = staffOffset[size_t(k)] - staffOffset[size_t(k + 1)];
        const double upperScale = partScale[size_t(k)];
        const double lowerScale = partScale[size_t(k + 1)];
        if (sings[size_t(k)] || sings[size_t(k + 1)]) {
            need = ink->clearance(k, upperScale, k + 1, lowerScale, origin.x, distance, airUnderWords);
        } else {
            if (curves && slurred[size_t(k)])
                need = curves->clearanceOver(*ink, k, upperScale, k + 1, lowerScale, origin.x, distance,
                                             airUnderSlurs);
            if (curves && slurred[size_t(k + 1)])
                need = std::max(need, curves->clearanceUnder(*ink, k, upperScale, k + 1, lowerScale, lowestLine(k),
                                                             origin.x, distance, airUnderSlurs));
            // Marks under the upper staff keep clear of the lower one's
            // music and top line; marks over the lower staff, of the upper
            // one's music and lowest line.
            if (marks && marked[size_t(k)])
                need = std::max(need, marks->clearanceOver(*ink, k, upperScale, k + 1, lowerScale, origin.x,
                                                           distance, airBetweenStaves));
            if (marks && marked[size_t(k + 1)])
                need = std::max(need, marks->clearanceUnder(*ink, k, upperScale, k + 1, lowerScale, lowestLine(k),
                                                            origin.x, distance, airBetweenStaves));
            if (notesMayMeet(k)) {
                need = std::max(need, ink->clearance(k, upperScale, k + 1, lowerScale, origin.x, distance,
                                                     airBetweenStaves));
                need = std::max(need, ink->clearanceUnder(*ink, k, upperScale, k + 1, lowerScale, lowestLine(k),
                                                          origin.x, distance, airBetweenStaves));
            }
        }
        room.add(need);
    }
    // Between this system and the next, the words (or else the slurs and
    // marks, or the music of notes far under it) under the last staff and
    // what stands over the first.
    const int last = staffCount - 1;
    double lowest = 0.0;
    double below = 0.0;
    bool reachesNext = false;
    if (sings[size_t(last)] || (reaches[size_t(last)] & MnStaff::reachesBelow)) {
        reachesNext = ink->lowest(last, lowest);
    } else {
        for (const ReStaffInk* record : {slurred[size_t(last)] ? curves.get() : nullptr,
                                         marked[size_t(last)] ? marks.get() : nullptr}) {
            double reach = 0.0;
            if (record && record->lowest(last, reach)) {
                lowest = reachesNext ? std::min(lowest, reach) : reach;
                reachesNext = true;
            }
        }
    }
    if (reachesNext)
        below = std::max(0.0, -8.0 - lowest) * partScale[size_t(last)];
    room.add(below);
    double highest = 0.0;
    double above = 0.0;
    if (ink->highest(0, highest))
        above = std::max(0.0, highest) * partScale[0];
    room.add(above);
    // A tablature already stands clear of its staff's notes; the words sung
    // on the staff, and the marks beneath them, may still reach it, and so
    // may the marks under a staff that sings nothing (a mark is kept near
    // the music it marks, so never under the strings).
    for (int k = 0; k < staffCount; ++k) {
        const MnTablature* tablature = score->staff(k)->tablature();
        double lowestInk = 0.0;
        double drop = 0.0;
        if (tablature && sings[size_t(k)] && ink->lowest(k, lowestInk))
            drop = std::max(0.0, tablature->position().y + airUnderWords - lowestInk) * partScale[size_t(k)];
        else if (tablature && marks && marked[size_t(k)] && marks->lowest(k, lowestInk))
            drop = std::max(0.0, tablature->position().y + airBetweenStaves - lowestInk) * partScale[size_t(k)];
        room.add(drop);
    }
}

void ReSystem::openStaffScope(int staffIndex, double originX, double y, double s)
{
    renderer->pushDepth(staffIndex * -10.0);
    renderer->pushScale(originX, y, s);
    horizontalScale = 1.0 / s;
    horizontalPivot = originX;
}

void ReSystem::closeStaffScope()
{
    renderer->popTransform();
    renderer->popDepth();
    horizontalScale = 1.0;
    horizontalPivot = 0.0;
}

double ReSystem::openGraceScope(double x, double y)
{
    const double saved = horizontalPivot;
    renderer->pushScale(x, y, 0.6);
    // Compensated positions stay in place inside the smaller scale.
    if (horizontalScale != 1.0)
        horizontalPivot = x + (horizontalPivot - x) / 0.6;
    return saved;
}

void ReSystem::closeGraceScope(double savedPivot)
{
    renderer->popTransform();
    horizontalPivot = savedPivot;
}

void ReSystem::composeScore(MnScore* score, int firstMeasure, int measureCount, GePoint2d origin, double stretch,
                            int pathIndex)
{
    if (!score || score->staffCount() == 0)
        return;
    const int measures = score->staff(0)->measureCount();
    if (firstMeasure < 0 || firstMeasure >= measures || measureCount < 1)
        return;
    measureCount = std::min(measureCount, measures - firstMeasure);

    renderer->pushScale(origin.x, origin.y, score->scale());
    renderer->extrusionHeight = symbolDepth;
    ReScorePass pass(this, score, firstMeasure, measureCount, origin, stretch, pathIndex);
    const bool measuring = measuredRoom != nullptr;
    if (!measuring && pass.isCulled(this)) {
        renderer->popTransform();
        return;
    }
    staffDrops = pass.staffDrops;
    tablatureDrops = pass.tablatureDrops;
    systemFirstMeasure = firstMeasure;

    // A tablature's strings and frets are ink that no room is measured
    // against: the measurement leaves them out.
    pass.tablatures = std::make_unique<ReTablature[]>(pass.staffCount);
    for (int k = 0; k < pass.staffCount; ++k)
        pass.tablatures[k].init(renderer, this, measuring ? nullptr : score->staff(k)->tablature());

    if (!pass.hideStaves && !depthMode && !score->sheetMusic() && !measuring)
        composeFloatingHeader(pass);
    if (!depthMode && !measuring)
        composePartNames(score, pathIndex, 0, pass.staffCount, origin, origin.x, firstMeasure >= 1);
    pass.headerSelected.assign(pass.staffCount, 0);
    if (!pass.hideStaves && !measuring)
        composeStaffHeaders(pass);

    pass.buildSubComposers(this);
    double cx = origin.x + pass.headerWidth;
    for (int m = pass.first; m <= pass.last; ++m)
        composeMeasureColumn(pass, m, cx);

    if (!pass.hideStaves && !pass.endsScore && !measuring)
        composeCourtesySignatures(pass);

    for (int k = 0; k < pass.staffCount; ++k) {
        if (roomInkOnly && !pass.inkWanted[size_t(k)])
            continue;
        const double y = pass.staffY(k);
        openStaffScope(k, origin.x, y, pass.partScale[k]);
        // The top line of the staff below, in this staff's scale.
        // Measured, the marks stand where they would with all the room.
        const bool below = k + 1 < pass.staffCount && pass.partScale[k] > 0.0 && !measuring;
        pass.line->nextStaffY =
            below ? y + (pass.staffY(k + 1) - y) / pass.partScale[k] : std::numeric_limits<double>::quiet_NaN();
        pass.line->composeStaff(score->staff(k), y);
        closeStaffScope();
    }
    if (measuring)
        pass.measureRoom(*measuredRoom);
    staffDrops.clear();
    tablatureDrops.clear();
    systemFirstMeasure = -1;
    renderer->setClip(false, 0.0);
    renderer->popTransform();
}
