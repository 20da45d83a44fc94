/*
 * Draws the document's works and the paper they stand on. compose walks the display order, keeps
 * only scores and sheet music (and only the one sheet when the renderer is limited to it), and
 * numbers each by its place in works order. A score is drawn whole as one system; sheet music goes
 * page by page, either as a book with turning pages drawn last or as a grid culled by halving.
 * Each page draws its paper, its frame, the systems fitted by the pagination, its credits and its
 * page number. composeSheetPage and composeBlankSystem draw empty manuscript paper instead: staff
 * lines, clefs chosen by a clef mode, and barlines split into a set number of segments per
 * measure.
 */
#include "editing/QuorvaneDocument.h"
#include "foundation/GeBox2d.h"
#include "model/EdPath.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnMeasure.h"
#include "model/MnPageNumber.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "render/ReRenderer.h"
#include "render/ReSystem.h"
#include "render/ReTablature.h"

#include <algorithm>
#include <memory>

// The composition above one system: a document's works, the pages of a
// sheet music and blank manuscript paper.

static bool isScoreOrSheet(const MnElement* work)
{
    // A null work is neither; both kinds count, and so both share one numbering.
    return work && (work->isKindOf(MnScore::staticClass()) || work->isKindOf(MnSheetMusic::staticClass()));
}

// The index of a work among the document's scores and sheets in works
// order, the index every note path and pick path counts.
static int workIndexOf(const MnElement* work, const BcArray<MnElement*>& works)
{
    // Only scores and sheets before the work are counted. For works [score, text, sheet], the
    // sheet gets 1 because the text is skipped.
    int index = 0;
    for (int i = 0; i < works.count(); ++i) {
        if (works[i] == work)
            return index;
        if (isScoreOrSheet(works[i]))
            ++index;
    }
    // A work not found in works gets -1.
    return -1;
}

void ReSystem::compose(QuorvaneDocument* document)
{
    MnCache cache;
    // The pick path is reset before the null check, so even a call without a document clears it.
    renderer->pickPath = EdPath::unset();
    if (!document)
        return;
    const BcArray<MnElement*>& order = document->displayOrder();
    const BcArray<MnElement*>& works = document->works();
    // Works are drawn in display order, but their index comes from works order, so paths stay the
    // same when the display order changes.
    for (int i = 0; i < order.count(); ++i) {
        MnElement* work = order[i];
        if (!isScoreOrSheet(work))
            continue;
        if (renderer->onlySheet && work != renderer->onlySheet)
            continue;
        const int workIndex = workIndexOf(work, works);
        if (work->isKindOf(MnSheetMusic::staticClass())) {
            composeSheetMusic(static_cast<MnSheetMusic*>(work), workIndex);
            continue;
        }
        MnScore* score = static_cast<MnScore*>(work);
        if (score->staffCount() == 0)
            continue;
        const GePoint2d position = score->position();
        // A score outside sheet music has no pagination: all its measures go into one system,
        // stretched by 2.0.
        composeScore(score, 0, score->staff(0)->measureCount(), position, 2.0, workIndex);
        // The starting tempo is drawn after the score, in the score's scale at its origin; each
        // pushScale is paired with a popTransform.
        if (score->showsStartingTempo() && score->tempoCount() > 0) {
            renderer->pushScale(position.x, position.y, score->scale());
            setColorBySelection(score->tempo(0));
            composeText(score->tempo(0), position, nullptr);
            renderer->popTransform();
        }
    }
}

void ReSystem::composeSheetMusic(MnSheetMusic* sheet, int workIndex)
{
    if (!sheet)
        return;
    const int pageCount = sheet->pageCount();
    // Any presentation other than a book goes to the grid route with its culling by halving.
    if (sheet->presentation() != MnSheetMusic::Book) {
        composeSheetMusicPages(sheet, pageCount, workIndex);
        return;
    }
    // Turning pages are drawn last, on top, the higher page first.
    const bool turns = sheet->turnAngle() > 0;
    // A page goes to exactly one of the two loops, so each page is drawn once. A sheet whose turn
    // angle is not positive has no turning pages.
    BcArray<int> turning;
    for (int page = 0; page < pageCount; ++page) {
        if (turns && sheet->pageTurnAngle(page) != 0) {
            turning.add(page);
            continue;
        }
        composeSheetMusicPage(sheet, page, workIndex);
    }
    for (int i = turning.count() - 1; i >= 0; --i)
        composeSheetMusicPage(sheet, turning[i], workIndex);
}

void ReSystem::composeSheetMusicPages(MnSheetMusic* sheet, int pageCount, int workIndex)
{
    // A request for one page skips the halving; a page number past the end draws nothing.
    if (renderer->onlySheet == sheet && renderer->onlyPage >= 0) {
        if (renderer->onlyPage < pageCount)
            composeSheetMusicPage(sheet, renderer->onlyPage, workIndex);
        return;
    }
    // A long sheet has a thousand pages and few in view, and a small edit
    // composes the page in view again: the pages are found by halving the
    // sheet, each half passed over whole when its box lies out of view, so
    // that the pages out of view cost no test each. The pages stand in rows
    // of a grid, in order, each row starting at the first page's left: the
    // pages of a range lie between its first and last page, and those of a
    // range of one row between their left and right edges.
    const double width = sheet->pageWidth();
    const double height = sheet->pageHeight();
    GePoint2d firstOrigin;
    // Without the first page's origin there is no grid to cull against, so nothing is drawn.
    if (!sheet->pageOrigin(0, firstOrigin, false))
        return;
    // The lambda takes itself as self, since a lambda cannot name itself to recurse.
    auto compose = [&](auto& self, int first, int last) -> void {
        if (first == last) {
            composeSheetMusicPage(sheet, first, workIndex);
            return;
        }
        GePoint2d from;
        GePoint2d to;
        // If either origin is unknown, the range is not culled and is split further.
        if (sheet->pageOrigin(first, from, false) && sheet->pageOrigin(last, to, false)) {
            const bool oneRow = from.y == to.y;
            const double left = oneRow ? from.x : firstOrigin.x;
            // A range over several rows takes the full grid width from the first page's left. For
            // pages in one row at x 0, 210, 420 and 630, each 210 wide, the box runs from 0 to
            // 840.
            const double right = oneRow ? to.x + width : firstOrigin.x + pageCount * width;
            // Rows go down in y, so the box reaches from the first page's top by the rows between
            // plus one page height, with a margin of nine line thicknesses.
            if (!renderer->isVisible(left, from.y, right - left, from.y - to.y + height, 9 * staffLineThickness))
                return;
        }
        // Splitting in halves keeps the recursion depth near log2 of the page count.
        const int middle = first + (last - first) / 2;
        self(self, first, middle);
        self(self, middle + 1, last);
    };
    // With no pages, last would be -1.
    if (pageCount > 0)
        compose(compose, 0, pageCount - 1);
}

void ReSystem::composeSheetMusicPage(MnSheetMusic* sheet, int page, int workIndex)
{
    // The book route calls here directly, so the one-page limit is checked here as well.
    if (renderer->onlySheet == sheet && renderer->onlyPage >= 0 && page != renderer->onlyPage)
        return;
    const double pageWidth = sheet->pageWidth();
    const double pageHeight = sheet->pageHeight();
    const double angle = sheet->pageTurnAngle(page);
    GePoint2d origin;
    if (!sheet->pageOrigin(page, origin, false))
        return;
    // A page out of view draws nothing at all, not even its credits.
    if (!renderer->isVisible(origin.x, origin.y, pageWidth, pageHeight, 9 * staffLineThickness))
        return;
    double x = origin.x;
    const double y = origin.y;
    // A positive angle turns the page about its left edge, a negative one about its right edge;
    // after the push, x is measured from that pivot, so it becomes 0 or -pageWidth.
    if (angle != 0) {
        const double pivot = angle > 0 ? origin.x : origin.x + pageWidth;
        renderer->pushYRotation(pivot, -angle);
        x = angle > 0 ? 0.0 : -pageWidth;
    }
    const int paper = sheet->paperColor();
    // The low 24 bits of the paper colour are its RGB and the top byte is passed on separately; a
    // selected sheet passes 3 instead of 2.
    drawPaper(x, y, pageWidth, pageHeight, paper & 0xFFFFFF, (paper >> 24) & 0xFF, isSelected(sheet) ? 3 : 2,
              angle >= 0);
    // The outer box lies 3 units outside the page edges and the inner one 3 units inside; the page
    // runs down from y to y - pageHeight.
    renderer->markFrame(GeBox2d(GePoint2d(x - 3, y + 3), GePoint2d(x + pageWidth + 3, y - pageHeight - 3)),
                        GeBox2d(GePoint2d(x + 3, y - 3), GePoint2d(x + pageWidth - 3, y - pageHeight + 3)), sheet);

    // A sheet without a score or staves still shows its paper and credits.
    MnScore* score = sheet->score();
    // Without a score or staves, measures is 0 and the system loop never runs.
    const int measures = score && score->staffCount() > 0 ? score->staff(0)->measureCount() : 0;
    // The pagination knows where the page starts: only the systems of the
    // pages in view are fitted again.
    int first = std::min(sheet->firstMeasureOfPage(page), measures);
    const int systems = sheet->systemsOnPage(page);
    const GePoint2d content = sheet->pageContentOrigin(page);
    // The loop also stops early once the measures run out, even if the page has room for more
    // systems.
    for (int s = 0; s < systems && first < measures; ++s) {
        double stretch = 1.0;
        // fitSystem gives the measure count of the system and sets its stretch.
        const int count = sheet->fitSystem(first, stretch);
        // Only the first system of the first page starts at the content origin; the others move
        // left by the parts' left extent, at the score's scale.
        const double xOffset = page == 0 && s == 0 ? content.x : -score->partsLeftExtent(true) * score->scale();
        const GePoint2d systemOrigin(sheet->leftMargin(page) + xOffset + x,
                                     content.y - sheet->topMargin() - sheet->systemTop(page, s) + y);
        // composeScore culls each system itself, so systems out of view cost little.
        composeScore(score, first, count, systemOrigin, stretch, workIndex);
        if (first == 0 && score->showsStartingTempo() && score->tempoCount() > 0) {
            // Over the first system, wherever it stands, and over what
            // reaches above its first staff.
            const GePoint2d at(systemOrigin.x, systemOrigin.y + sheet->startingTempoLift() * score->scale());
            renderer->pushScale(at.x, at.y, score->scale());
            setColorBySelection(score->tempo(0));
            composeText(score->tempo(0), at, nullptr);
            renderer->popTransform();
        }
        first += count;
    }

    // Credits are placed from the page's corner, and only those of this page are drawn.
    for (int c = 0; c < sheet->creditCount(); ++c) {
        MnCredit* credit = sheet->credit(c);
        if (credit && credit->page() == page)
            composeText(credit, GePoint2d(x, y), nullptr);
    }
    // The page number takes its colour and its layout from the sheet's template.
    if (MnText* number = sheet->pageNumberText(page)) {
        setColorBySelection(sheet->pageNumberTemplate());
        composeText(number, GePoint2d(x, y), sheet->pageNumberTemplate());
    }
    // The rotation is popped only if one was pushed.
    if (angle != 0)
        renderer->popTransform();
}

// Uses only the first page's layout, with systems spaced evenly by systemDistance(0) rather than
// each placed by systemTop.
void ReSystem::composeSheetPage(MnSheetMusic* sheet, int clefMode, int measuresPerSystem)
{
    MnScore* score = sheet ? sheet->score() : nullptr;
    if (!score || score->staffCount() == 0)
        return;
    GePoint2d origin;
    if (!sheet->pageOrigin(0, origin, false))
        return;
    const double pageWidth = sheet->pageWidth();
    const double pageHeight = sheet->pageHeight();
    if (!renderer->isVisible(origin.x, origin.y, pageWidth, pageHeight, 9 * staffLineThickness))
        return;
    const int paper = sheet->paperColor();
    // The paper here is never turned, so the last flag is always true.
    drawPaper(origin.x, origin.y, pageWidth, pageHeight, paper & 0xFFFFFF, (paper >> 24) & 0xFF,
              isSelected(sheet) ? 3 : 2, true);
    const double x = origin.x;
    const double y = origin.y;
    renderer->markFrame(GeBox2d(GePoint2d(x - 3, y + 3), GePoint2d(x + pageWidth + 3, y - pageHeight - 3)),
                        GeBox2d(GePoint2d(x + 3, y - 3), GePoint2d(x + pageWidth - 3, y - pageHeight + 3)), sheet);

    const int measures = score->staff(0)->measureCount();
    const GePoint2d content = sheet->pageContentOrigin(0);
    int first = 0;
    const int systems = sheet->systemsOnPage(0);
    for (int i = 0; i < systems && first < measures; ++i) {
        double stretch = 1.0;
        const int count = sheet->fitSystem(first, stretch);
        const double xOffset = i == 0 ? content.x : -score->partsLeftExtent(true) * score->scale();
        const GePoint2d systemOrigin(sheet->leftMargin(0) + xOffset + x,
                                     content.y - sheet->topMargin() - sheet->systemDistance(0) * i + y);
        composeBlankSystem(clefMode, measuresPerSystem, score, first, count, systemOrigin, stretch);
        first += count;
    }
}

// With clef mode 3 a clef marks only the staves of a grand staff: a brace
// over two staves, treble above bass.
static bool isGrandStaffPart(const MnScore* score, int staffIndex, int time)
{
    // Any staff in the group qualifies, upper or lower, since the test looks only at the group.
    const MnPartGroup* group = score->innermostPartGroup(staffIndex);
    if (!group || group->staffCount() != 2 || group->bracketType() != 0)
        return false;
    const int upper = group->firstStaff();
    // The bound check keeps a group that reaches past the last staff from reading a staff that is
    // not there.
    if (upper < 0 || upper + 1 >= score->staffCount())
        return false;
    return score->staff(upper)->definitionAt(time, false)->clef() == 0 &&
           score->staff(upper + 1)->definitionAt(time, false)->clef() == 1;
}

void ReSystem::composeBlankSystem(int clefMode, int measuresPerSystem, MnScore* score, int firstMeasure,
                                  int measureCount, GePoint2d origin, double stretch)
{
    if (!score || score->staffCount() == 0)
        return;
    MnStaff* staff0 = score->staff(0);
    const int measures = staff0->measureCount();
    if (firstMeasure < 0 || firstMeasure >= measures || measureCount < 1)
        return;
    // The count is clamped so the last measure exists.
    measureCount = std::min(measureCount, measures - firstMeasure);
    const int lastMeasure = firstMeasure + measureCount - 1;

    renderer->pushScale(origin.x, origin.y, score->scale());
    renderer->extrusionHeight = symbolDepth;
    const int start = staff0->measureStartTime(firstMeasure);
    const double clef = score->clefWidth();
    const double time = score->timeSignatureWidth(start, 0.0);
    const double key = score->keyColumnWidth(start, time > 0.0);
    const double restart = firstMeasure > 0 ? score->startChangesWidth(start) : 0.0;
    // The header is measured as for a system of music; in a system after the first, the restart
    // width is taken back off.
    const double header = clef + key + time + score->scaledByLargestPart(staff0->measure(firstMeasure)->leadingBarlineSpace(true));
    double width = header - restart;
    for (int m = firstMeasure; m <= lastMeasure; ++m) {
        const MnMeasure* measure = staff0->measure(m);
        width += measure->headerWidth() + measure->contentWidth() * stretch;
    }
    width += score->scaledByLargestPart(staff0->measure(lastMeasure)->barlineSpace(true));
    // Culled with the same margins as a system of music: 20 above the origin and 40 added to the
    // height.
    if (!renderer->isVisible(origin.x, origin.y + 20, width, score->height() + 40, 10)) {
        renderer->popTransform();
        return;
    }

    const int staffCount = score->staffCount();
    std::unique_ptr<ReTablature[]> tablatures = std::make_unique<ReTablature[]>(staffCount);
    for (int k = 0; k < staffCount; ++k)
        tablatures[k].init(renderer, this, score->staff(k)->tablature());
    // Part names are drawn with the flag for a system after the first when firstMeasure is above
    // zero.
    composePartNames(score, 1, 0, staffCount, origin, origin.x, firstMeasure > 0);

    const double topY = staff0->position().y;
    // Staves keep their offsets below the first staff, measured from the system's origin.
    auto staffY = [&](int k) { return origin.y + score->staff(k)->position().y - topY; };
    // Mode 1 draws clefs on every system, mode 2 on the first system only, and mode 3 on grand
    // staves only.
    const bool showClef = clefMode == 1 || (clefMode == 2 && firstMeasure == 0);
    for (int i = 0; i < staffCount; ++i) {
        MnStaff* staff = score->staff(i);
        const double y = staffY(i);
        const double s = staff->partScale();
        const bool clefHere = clefMode == 3 ? isGrandStaffPart(score, i, start) : showClef;
        openStaffScope(i, origin.x, y, s);
        setColorMode(2);
        drawStaffLines(origin.x, y, width);
        if (clefHere) {
            const BcArray<MnChord*>& chords = staff->measure(firstMeasure)->voiceChords(0);
            // The clef comes from the first chord of voice 0 when there is one, else from the
            // staff's definition at the start time.
            const int clefCode = chords.isEmpty() ? staff->definitionAt(start, false)->clef() : chords[0]->clef();
            drawClef(origin.x + clef * 0.5, y, clefCode, 1.0, true);
        }
        closeStaffScope();
        // The system's left barline is drawn once, after the first staff, across the whole score
        // height, and only when there is more than one staff.
        if (i == 0 && staffCount > 1) {
            setColorMode(2);
            drawBarline(origin.x, origin.y, score->height(), 0, false, false, score->scaledByLargestPart(1.0),
                        score->staff(0)->partScale(), score->staff(staffCount - 1)->partScale(), 5, 2.0);
        }
        if (MnTablature* tablature = staff->tablature()) {
            // The tablature's top is its offset within the staff, scaled by the part.
            const double tabTop = y + tablature->position().y * s;
            openStaffScope(i, origin.x, tabTop, s);
            tablatures[i].drawHeader(GePoint2d(origin.x, tabTop), width, false);
            closeStaffScope();
        }
    }

    double measureX = origin.x + header;
    // A count of zero or less draws no barlines at all.
    for (int m = firstMeasure; m <= lastMeasure && measuresPerSystem > 0; ++m) {
        BcArray<int> onsets;
        BcArray<double> xs;
        score->layoutMeasureColumn(m, onsets, xs, stretch);
        // The last x of the layout is the measure's width; an empty layout gives 0.
        double measureWidth = xs.isEmpty() ? 0.0 : xs[xs.count() - 1];
        if (m == firstMeasure)
            measureWidth -= restart;
        const bool last = m == lastMeasure;
        // For a header of 10, a measure width of 40, a clef of 4 shown and 2 segments, each
        // segment is 23, so barlines fall at measureX + 40 and measureX + 17.
        const double segment = (header + measureWidth - (showClef ? clef : 0.0)) / measuresPerSystem;
        for (int j = 0; j < staffCount; ++j) {
            // The first staff is always drawn; the other staves are skipped when the column is out
            // of view horizontally.
            if (j > 0 && !renderer->isVisibleX(measureX, measureWidth, 10))
                continue;
            MnStaff* staff = score->staff(j);
            MnMeasure* measure = staff->measure(m);
            const double y = staffY(j);
            const double s = staff->partScale();
            const int code = measure->barline();
            const bool lastStaff = j == staffCount - 1;
            // The last staff never connects downward, whatever its measure says.
            const bool down = measure->isToNextStaff() && !lastStaff;
            const bool fromAbove = j > 0 && score->staff(j - 1)->measure(m)->isToNextStaff();
            double shift = 0.0;
            // On the last measure, a barline that stands alone is shifted so that its end offset
            // follows the largest part's scale rather than the staff's own.
            if (last && !down && !fromAbove) {
                const double J = endOfSystemOffset(code);
                shift = score->scaledByLargestPart(J) - J * s;
            }
            const double a = measure->barlineStaffScale();
            // Lower staves have smaller y, so the distance to the next staff is positive.
            const double toNext = lastStaff ? 0.0 : y - staffY(j + 1);
            MnTablature* tablature = staff->tablature();
            for (int l = 1; l <= measuresPerSystem; ++l) {
                const double x = measureX + measureWidth - (l - 1) * segment + shift;
                if (!tablature) {
                    drawBarline(x, y, down ? toNext : staff->height(), code, false, last, a, s, s, 5, 2.0);
                    continue;
                }
                const double tabTop = y + tablature->position().y * s;
                // A staff with a tablature draws two barlines at each position. The staff's
                // barline reaches down to the tablature when the measure asks for it; the
                // tablature's barline spans its strings, or runs on to the next staff.
                drawBarline(x, y, measure->isToTablature() ? -tablature->position().y * s : staff->height(), code,
                            false, last, a, s, s, 5, 2.0);
                drawBarline(x, tabTop, down ? tabTop - staffY(j + 1) : tablature->height() * s, code, false, last, a,
                            s, s, tablature->stringCount(), 3.0);
            }
        }
        // Columns follow one another without gaps, so the next measure starts where this one ends.
        measureX += measureWidth;
    }
    renderer->popTransform();
}
