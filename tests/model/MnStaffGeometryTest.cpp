/*
 * Checks where a staff, its tablature, a dynamic and a lyric stand, and where they go when
 * dragged, once a sheet breaks its measures into systems and pages. The pagedSheet helper builds
 * that layout. An EdPath made by staffPath names a staff and the first measure of a system, and
 * that choice picks the system and page for a drag, a drag position, a selection target or a
 * guide-line query. Distances between systems are read while an MnCache is in scope. A drag may
 * change the score's position, a staff's spacing, the sheet's system spacing or a page layout, and
 * the guide lines it returns come back in an array that the test frees.
 */
#include "model/MnStaff.h"

#include "foundation/BcClass.h"
#include "foundation/BcMemoryFiler.h"
#include "model/EdGuideLine.h"
#include "model/EdHorizontalGuideLine.h"
#include "model/EdPath.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnPageLayout.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnTablature.h"
#include "model/LayoutFixtures.h"
#include "common/NoteValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {


// A sheet of `pages` pages of `systems` systems of one measure each, with
// `staves` staves: page p, system s holds measure p x systems + s.
std::unique_ptr<MnSheetMusic> pagedSheet(int pages, int systems, int staves = 2)
{
    std::unique_ptr<MnSheetMusic> sheet(new MnSheetMusic);
    MnScore* score = sheet->score();
    // Staff 0 already exists in a new score, so appending with -1 adds only the missing staves.
    while (score->staffCount() < staves)
        score->insertStaff(-1);
    // Measures are grown through the score and then trimmed from the end, so the count is exactly
    // pages × systems whatever a new sheet starts with.
    while (score->staff(0)->measureCount() < pages * systems)
        score->insertMeasure(-1);
    while (score->staff(0)->measureCount() > pages * systems)
        score->removeMeasure(score->staff(0)->measureCount() - 1);
    // Every measure ends its system, and every systems-th one ends a page: with 3 systems, i = 2,
    // 5 and 8 take MnSystemBreakPage, so page 1 holds measures 3 to 5.
    for (int i = 0; i < pages * systems; ++i)
        score->staff(0)->measure(i)->setSystemBreak((i + 1) % systems == 0 ? MnSystemBreakPage
                                                                          : MnSystemBreakSystem);
    return sheet;
}

// The first measure, counted from 0, picks the system: in pagedSheet(4, 3), firstMeasure 10 is
// page 3, system 1.
EdPath staffPath(int staff, int firstMeasure)
{
    return EdPath(EdPath::KindStaff, 0, staff, firstMeasure);
}

// Keeps the array's order, so comparing whole vectors checks both the heights and the order in
// which the lines were added.
std::vector<double> positionsOf(const BcArray<EdGuideLine*>& lines)
{
    std::vector<double> positions;
    for (int i = 0; i < lines.count(); ++i)
        positions.push_back(lines[i]->position);
    return positions;
}

// The test owns the guide lines that addGuideLines adds; they are deleted and the array emptied so
// it can collect again.
void deleteAll(BcArray<EdGuideLine*>& lines)
{
    for (int i = 0; i < lines.count(); ++i)
        delete lines[i];
    lines.removeAll();
}

} // namespace

TEST(MnStaffGeometry, StavesStandBelowEachOtherByTheirSpacing)
{
    MnScore score;
    score.insertStaff(-1);
    score.insertStaff(-1);
    // Staff 0 takes the score's position, and each staff below stands the default spacing of 20
    // lower (-30, -50, -70), all at the score's x.
    score.moveTo(GePoint2d(5.0, -30.0));
    EXPECT_EQ(score.staff(0)->position().y, -30.0);
    EXPECT_EQ(score.staff(1)->position().y, -50.0);
    EXPECT_EQ(score.staff(2)->position().y, -70.0);
    EXPECT_EQ(score.staff(2)->position().x, 5.0);

    // Six strings (15 high) 12 below staff 0's bottom line.
    score.staff(0)->setTablature(new MnTablature(score.staff(0)));
    // Staff 1 now sits 47 below staff 0: the default 20 plus the tablature's 12 gap and 15 height.
    EXPECT_EQ(score.staff(1)->position().y, -30.0 - 47.0);
}

TEST(MnStaffGeometry, DraggingAStaffChangesItsSpacingButKeepsItClear)
{
    struct Row
    {
        const char* what;
        double lowerScale;
        double y;
        double spacing;
    };
    // Staff 0's top line stands at -80.
    const Row rows[] = {
        {"onto the staff above: 12 steps stay free", 1.0, -80.0, 20.0},
        {"far below", 1.0, -130.0, 50.0},
        {"a larger part keeps more room", 1.5, -80.0, 23.0},
    };
    // Each row builds a fresh two-staff score with staff 0 at -80, so the requested y sets the gap
    // directly: -130 gives 130 - 80 = 50, while -80 is held at 20, or at 23 for a lower part
    // scaled 1.5.
    for (const Row& row : rows) {
        MnScore score;
        score.insertStaff(-1);
        score.moveTo(GePoint2d(0.0, -80.0));
        // The part scale only shows in the row that drags onto the staff above, where it raises
        // the point the drag is stopped at.
        score.part(1)->setScale(row.lowerScale);
        MnStaff* lower = score.staff(1);
        EXPECT_TRUE(lower->moveTo(GePoint2d(0.0, row.y))) << row.what;
        EXPECT_DOUBLE_EQ(lower->spacing(), row.spacing) << row.what;
    }
    // Staff 0 moves the score; a point where the staff stands is no move.
    MnScore score;
    // Dragging staff 0 moves the whole score rather than a spacing, and moveTo returns false when
    // the point already is the position.
    EXPECT_TRUE(score.staff(0)->moveTo(GePoint2d(3.0, -4.0)));
    EXPECT_EQ(xy(score.position()), xy(GePoint2d(3.0, -4.0)));
    EXPECT_FALSE(score.staff(0)->moveTo(GePoint2d(3.0, -4.0)));
}

TEST(MnStaffGeometry, TheDragPositionIsTheStaffInThePickedSystem)
{
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(4, 3);
    MnScore* score = sheet->score();
    MnStaff* lower = score->staff(1);
    const GePoint2d at = lower->position();
    double distance = 0.0;
    {
        // The system distance is read once, inside its own MnCache scope, and reused for every
        // expectation below.
        MnCache scope;
        distance = sheet->systemDistance(0);
    }
    // With no path, the drag position is the staff's own position in the first system.
    EXPECT_DOUBLE_EQ(lower->dragPosition(nullptr).y, at.y);
    const EdPath third = staffPath(1, 2);
    // Measure 2 starts the third system of page 0, which lies two system distances below the
    // first.
    EXPECT_DOUBLE_EQ(lower->dragPosition(&third).y, at.y - 2.0 * distance);
    // On a later page the systems start at the page's layout, which asking
    // creates.
    EXPECT_EQ(sheet->pageLayout(3, false), nullptr);
    // Measure 10 is page 3, system 1. Its point is measured from that page's layout, made at
    // origin by this call, so the staff's offset within the score plus one system distance gives
    // the expected y.
    const EdPath onPage3 = staffPath(1, 10);
    const GePoint2d there = lower->dragPosition(&onPage3);
    ASSERT_NE(sheet->pageLayout(3, false), nullptr);
    EXPECT_DOUBLE_EQ(there.y, at.y - score->position().y - distance);
    EXPECT_DOUBLE_EQ(there.x, at.x - score->position().x);
}

TEST(MnStaffGeometry, DragsBySystemAndPage)
{
    // Three pages of three systems: measures 0-2 are on page 0, 3-5 on page 1 and 6-8 on page 2.
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(3, 3);
    MnScore* score = sheet->score();
    MnStaff* upper = score->staff(0);
    MnStaff* lower = score->staff(1);

    // The first staff of the third system on page 0, 10 down: the two
    // spacings above it grow by 5 each.
    const EdPath third = staffPath(0, 2);
    // The target comes from dragPosition, so the drag is exactly 10 down from where the staff
    // stands in that system.
    EXPECT_TRUE(upper->dragTo(GePoint2d(0.0, upper->dragPosition(&third).y - 10.0), &third));
    EXPECT_DOUBLE_EQ(sheet->systemSpacing(), 25.0);
    // The second staff in the second system: both systems' staves move.
    const EdPath second = staffPath(1, 1);
    // A drag of 6 becomes 3 of spacing, since the spacing grows in both systems above the drag
    // point: 20 + 3 = 23.
    EXPECT_TRUE(lower->dragTo(GePoint2d(0.0, lower->dragPosition(&second).y - 6.0), &second));
    EXPECT_DOUBLE_EQ(lower->spacing(), 23.0);
    // The first staff of a later page's first system moves that page.
    const EdPath nextPage = staffPath(0, 3);
    // A fresh page layout stands at 0, so a drag of 10 down leaves its y at -10.
    EXPECT_TRUE(upper->dragTo(GePoint2d(0.0, upper->dragPosition(&nextPage).y - 10.0), &nextPage));
    ASSERT_NE(sheet->pageLayout(1, false), nullptr);
    EXPECT_DOUBLE_EQ(sheet->pageLayout(1, false)->position().y, -10.0);
    // Its second system changes that page's system spacing only.
    const EdPath later = staffPath(0, 4);
    EXPECT_TRUE(upper->dragTo(GePoint2d(0.0, upper->dragPosition(&later).y - 4.0), &later));
    // Page 1 starts from the sheet's 25 and adds the 4 of this single gap, giving 29, while the
    // sheet's own spacing stays 25.
    EXPECT_DOUBLE_EQ(sheet->pageLayout(1, false)->systemSpacing(), 29.0);
    EXPECT_DOUBLE_EQ(sheet->systemSpacing(), 25.0);
    // Any other staff of a later page does not move.
    const EdPath lowerLater = staffPath(1, 7);
    // Measure 7 is page 2's second system; dragging the second staff there returns false and moves
    // nothing.
    EXPECT_FALSE(lower->dragTo(GePoint2d(0.0, -200.0), &lowerLater));
    // The first staff of the first system follows a measure 0 path only.
    const EdPath first = staffPath(0, 0);
    // Here the point is taken as the score's new position, not as an offset.
    EXPECT_TRUE(upper->dragTo(GePoint2d(20.0, -90.0), &first));
    EXPECT_EQ(xy(score->position()), xy(GePoint2d(20.0, -90.0)));
}

TEST(MnStaffGeometry, DragsKeepTheScoreAboveTheBottomMargin)
{
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(1, 3);
    MnScore* score = sheet->score();
    // Page height less both margins is the room the content may fill below the top margin.
    const double usable = sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin();
    auto lastSystemBottom = [&] {
        MnCache scope;
        // Starts at the score's top, goes down two system distances to the third system, then down
        // the scaled height of one system.
        return score->position().y - 2.0 * sheet->systemDistance(0) - score->height() * score->scale();
    };
    // Pulling staff 1 of the last system far down stops 0.1 above the
    // bottom margin.
    const EdPath third = staffPath(1, 2);
    // A drag far past the page is clamped so the third system ends 0.1 above the bottom margin,
    // and the drag still returns true.
    EXPECT_TRUE(score->staff(1)->dragTo(GePoint2d(0.0, -5000.0), &third));
    EXPECT_NEAR(lastSystemBottom(), -usable + 0.1, 1e-9);
    // With no room left the spacing of the systems cannot grow.
    const EdPath thirdTop = staffPath(0, 2);
    // After that clamp, growing the system spacing would push the last system past the margin, so
    // the drag returns false and the spacing keeps its default 20.
    EXPECT_FALSE(score->staff(0)->dragTo(GePoint2d(0.0, -5000.0), &thirdTop));
    EXPECT_EQ(sheet->systemSpacing(), 20.0);
    // Moved up, it may.
    EXPECT_TRUE(score->moveTo(GePoint2d(score->position().x, score->position().y + 10.0)));
    EXPECT_TRUE(score->staff(0)->dragTo(GePoint2d(0.0, -5000.0), &thirdTop));
    EXPECT_NEAR(lastSystemBottom(), -usable + 0.1, 1e-9);
}

TEST(MnStaffGeometry, AStalePathIsUnset)
{
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(2, 2);
    MnStaff* lower = sheet->score()->staff(1);
    const double spacing = lower->spacing();
    // None of these paths matches this sheet: staff 5 and staff -1 of two staves, measure 40 of
    // four, an unset path, and a path of another kind.
    const EdPath paths[] = {staffPath(5, 0), staffPath(1, 40), staffPath(-1, 0), EdPath::unset(),
                            EdPath(EdPath::KindLine, 0, 1, 0, 0, 1, -1)};
    // For each one the drag must fail, the drag position must stay at the staff's position, and
    // the staff must select itself.
    for (const EdPath& path : paths) {
        EXPECT_FALSE(lower->dragTo(GePoint2d(0.0, -300.0), &path));
        EXPECT_EQ(xy(lower->dragPosition(&path)), xy(lower->position()));
        EXPECT_EQ(lower->selectionTarget(&path), lower);
    }
    // None of the failed drags changed the spacing.
    EXPECT_EQ(lower->spacing(), spacing);
    // With no path at all, dragging staff 1 also returns false.
    EXPECT_FALSE(lower->dragTo(GePoint2d(0.0, -300.0), nullptr));
}

TEST(MnStaffGeometry, SelectionTargets)
{
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(2, 2);
    MnScore* score = sheet->score();
    MnStaff* upper = score->staff(0);
    MnStaff* lower = score->staff(1);
    struct Row
    {
        const char* what;
        MnStaff* staff;
        EdPath path;
        int target; // 0 the score, 1 the staff, 2 page 1's layout
    };
    // Two pages of two systems, so measures 2 and 3 make up page 1.
    const Row rows[] = {
        {"staff 0, no path", upper, EdPath::unset(), 0},
        {"staff 1, no path", lower, EdPath::unset(), 1},
        {"first staff of the first system", upper, staffPath(0, 0), 0},
        {"first staff of a later system", upper, staffPath(0, 1), 1},
        {"second staff of the first system", lower, staffPath(1, 0), 1},
        {"first staff of a later page", upper, staffPath(0, 2), 2},
        {"second system of a later page", upper, staffPath(0, 3), 1},
        {"second staff of a later page", lower, staffPath(1, 2), 1},
        {"a stale path on staff 0", upper, staffPath(0, 99), 0},
    };
    for (const Row& row : rows) {
        // selectionTarget runs first, so any layout it makes for page 1 is the one that
        // pageLayout(1, false) then finds; the NE check shows it was made.
        MnElement* target = row.staff->selectionTarget(&row.path);
        MnElement* expected = row.staff;
        if (row.target == 0)
            expected = score;
        else if (row.target == 2)
            expected = sheet->pageLayout(1, false);
        EXPECT_NE(expected, nullptr) << row.what;
        EXPECT_EQ(target, expected) << row.what;
    }
}

TEST(MnStaffGeometry, GuideLinesAtTheSystemsOfThePagesBeside)
{
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(3, 2);
    MnScore* score = sheet->score();
    // The guide-line tolerance below is scaled by this 0.5.
    score->setScale(0.5);
    MnStaff* upper = score->staff(0);
    // Moving the sheet 10 up shifts every page's top, so the top margin is measured from 10.
    sheet->moveTo(GePoint2d(0.0, 10.0));
    double distance = 0.0;
    {
        MnCache scope;
        distance = sheet->systemDistance(0);
    }
    const double top = 10.0 - sheet->topMargin();
    // Page 2's first system was moved down by its layout.
    const EdPath pageTwo = staffPath(0, 4);
    // Page 2 gets a layout moved 20 down, so its lines must come from that layout rather than from
    // the score.
    ASSERT_TRUE(upper->dragTo(GePoint2d(0.0, upper->dragPosition(&pageTwo).y - 20.0), &pageTwo));
    const double pageTwoY = sheet->pageLayout(2, false)->position().y;

    BcArray<EdGuideLine*> lines;
    const EdPath pageOne = staffPath(0, 2);
    // The path is page 1's first system. Lines come for each system of pages 0 and 2, in page
    // order, and none for page 1's own systems.
    EXPECT_TRUE(upper->addGuideLines(lines, &pageOne));
    const double y0 = score->position().y + top;
    // Page 0's lines hang from the score's position and page 2's from its layout, with each second
    // system one system distance lower.
    EXPECT_EQ(positionsOf(lines),
              (std::vector<double>{y0, y0 - distance, top + pageTwoY, top + pageTwoY - distance}));
    for (int i = 0; i < lines.count(); ++i) {
        EXPECT_TRUE(lines[i]->isKindOf(EdHorizontalGuideLine::staticClass()));
        // A tolerance of 5 at scale 0.5 gives 2.5.
        EXPECT_DOUBLE_EQ(lines[i]->tolerance, 5.0 * 0.5);
    }
    deleteAll(lines);

    // Another staff adds none; pages stacked in a column are not beside.
    const EdPath lowerOnPageOne = staffPath(1, 2);
    // The second staff returns true but adds no line.
    EXPECT_TRUE(score->staff(1)->addGuideLines(lines, &lowerOnPageOne));
    EXPECT_EQ(lines.count(), 0);
    // With one page per row, pages 0 and 2 stand above and below page 1, so no lines are added.
    sheet->setPagesPerRow(1);
    EXPECT_TRUE(upper->addGuideLines(lines, &pageOne));
    EXPECT_EQ(lines.count(), 0);
}

TEST(MnStaffGeometry, PagesReadTheirLastLayout)
{
    // A damaged file gives page 1 two layouts: the drag moves the one the
    // pagination reads.
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(2, 2);
    // Both layouts are made here; after the second is read as page 1, pageLayout(1, false) still
    // finds the first.
    MnPageLayout* first = sheet->pageLayout(1, true);
    MnPageLayout* second = sheet->pageLayout(5, true);
    // Reading this record into the second layout marks it for page 1 and gives it the y of -30, as
    // the origin check below shows.
    BcMemoryFiler filer;
    filer.writeInt(1);
    filer.writeDouble(0.0);
    filer.writeDouble(-30.0);
    filer.writeDouble(20.0);
    // Rewound so the read starts at the first value written.
    filer.rewind();
    ASSERT_TRUE(second->read(filer));
    ASSERT_EQ(sheet->pageLayout(1, false), first);
    {
        MnCache scope;
        // Page 1's content starts at the second layout's -30, not at the first layout's 0.
        EXPECT_EQ(sheet->pageContentOrigin(1).y, -30.0);
    }
    MnStaff* upper = sheet->score()->staff(0);
    const EdPath path = staffPath(0, 2);
    // Measure 2 opens page 1, so the drag position is that layout's y.
    EXPECT_DOUBLE_EQ(upper->dragPosition(&path).y, -30.0);
    EXPECT_TRUE(upper->dragTo(GePoint2d(0.0, -40.0), &path));
    // The drag moved only the layout the pagination reads.
    EXPECT_EQ(second->position().y, -40.0);
    EXPECT_EQ(first->position().y, 0.0);
}

TEST(MnStaffGeometry, PointsOfAStaffOnItsPage)
{
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(3, 2);
    MnScore* score = sheet->score();
    // Score scale 2 doubles every offset from the score's position, while the sheet's 100 and the
    // page's left margin are added unscaled.
    score->setScale(2.0);
    score->moveTo(GePoint2d(20.0, -50.0));
    sheet->moveTo(GePoint2d(100.0, 0.0));
    MnStaff* upper = score->staff(0);
    const double left = sheet->leftMargin(0);
    // Page 0 trace: (23, -51) less the score's (20, -50) is (3, -1), doubled to (6, -2), then
    // placed at 100 + left margin + 20 across and -top - 50 down.
    const double top = sheet->topMargin();
    // Page 0: from the score's position, at the score's scale.
    EXPECT_EQ(xy(upper->toPageCoordinates(GePoint2d(23.0, -51.0), nullptr)),
              xy(GePoint2d(100.0 + left + 20.0 + 6.0, -top - 50.0 - 2.0)));
    // Page 2: from its layout, on its page.
    const EdPath path = staffPath(0, 5);
    MnPageLayout* layout = sheet->pageLayout(2, true);
    layout->moveTo(GePoint2d(0.0, -10.0));
    const GePoint2d at = upper->toPageCoordinates(GePoint2d(3.0, -11.0), &path);
    EXPECT_DOUBLE_EQ(at.x, 100.0 + 2.0 * sheet->pageWidth() + sheet->leftMargin(2) + 6.0);
    EXPECT_DOUBLE_EQ(at.y, -top - 10.0 - 2.0);
}

TEST(MnStaffGeometry, TablatureDragsStayOnTheFirstPage)
{
    // One staff, two pages of three systems, so measures 0-2 are on page 0.
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(2, 3, 1);
    MnScore* score = sheet->score();
    MnStaff* staff = score->staff(0);
    MnTablature* tablature = new MnTablature(staff);
    staff->setTablature(tablature);
    score->moveTo(GePoint2d(10.0, 0.0));
    const double usable = sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin();

    // In the second system the drag is spread over the two systems.
    const EdPath second = staffPath(0, 1);
    double distance = 0.0;
    {
        MnCache scope;
        distance = sheet->systemDistance(0);
    }
    // In the second system, the tablature's drag position lies one system distance below its
    // position in the first system.
    EXPECT_DOUBLE_EQ(tablature->dragPosition(&second).y, tablature->position().y - distance);
    // A drag of 8 down, spread over the gap in both systems, adds 4 to the tablature's distance of
    // 12.
    EXPECT_TRUE(tablature->dragTo(GePoint2d(0.0, tablature->dragPosition(&second).y - 8.0), &second));
    EXPECT_DOUBLE_EQ(tablature->distance(), 12.0 + 4.0);

    // Far down: the last system on page 0 ends 0.1 above the bottom margin.
    const EdPath third = staffPath(0, 2);
    {
        MnCache scope;
        // Makes sure measure 2 is the last system of page 0, which is where the clamp below is
        // measured.
        ASSERT_EQ(sheet->systemsOnPage(0), 3);
    }
    // The clamp limits the tablature's distance so the third system ends 0.1 above the bottom
    // margin.
    EXPECT_TRUE(tablature->dragTo(GePoint2d(0.0, -10000.0), &third));
    // This scope stays alive to the end of the test, so it also covers the later drags.
    MnCache scope;
    EXPECT_NEAR(score->position().y - 2.0 * sheet->systemDistance(0) - score->height() * score->scale(),
                -usable + 0.1, 1e-9);
    // A later page, or no system at all, moves nothing.
    const EdPath later = staffPath(0, 4);
    // Measure 4 is on page 1, where a tablature drag does nothing; a drag with no path does
    // nothing either.
    EXPECT_FALSE(tablature->dragTo(GePoint2d(0.0, -40.0), &later));
    EXPECT_FALSE(tablature->dragTo(GePoint2d(0.0, -40.0), nullptr));
}

TEST(MnStaffGeometry, LinesAndLyricsStandInTheirSystemOnLaterPages)
{
    // One system per page, so measure 2 is page 2's only system.
    std::unique_ptr<MnSheetMusic> sheet = pagedSheet(3, 1, 1);
    sheet->moveTo(GePoint2d(50.0, 0.0));
    MnScore* score = sheet->score();
    MnStaff* staff = score->staff(0);
    // Both dynamics sit in measure 2, a quarter apart, so they belong to page 2's system.
    const int start = staff->measure(2)->startTime();
    MnDynamic* loud = new MnDynamic(staff);
    MnDynamic* soft = new MnDynamic(staff);
    ASSERT_TRUE(staff->insertLine(loud, start));
    ASSERT_TRUE(staff->insertLine(soft, start + Quarter));
    // Their y values, 6 and 9, are taken within the system, as the page coordinates below show.
    loud->moveTo(GePoint2d(0.0, 6.0));
    soft->moveTo(GePoint2d(0.0, 9.0));
    // Two lyric lines start at the same time; only the chorus is moved, to -20.
    MnLyric* verse = staff->addLyric(start, 0);
    MnLyric* chorus = staff->addLyric(start, 0);
    verse->setText(BcString("la"));
    chorus->setText(BcString("lo"));
    chorus->moveTo(GePoint2d(0.0, -20.0));
    // Page 2's layout, moved 30 down, is where that system starts.
    MnPageLayout* layout = sheet->pageLayout(2, true);
    layout->moveTo(GePoint2d(0.0, -30.0));

    // The third page's first system starts at its layout.
    const double pageX = 50.0 + 2.0 * sheet->pageWidth() + sheet->leftMargin(2);
    const double systemY = -sheet->topMargin() - 30.0;
    // The path puts loud in measure 2, so its coordinates are taken in page 2's system.
    const EdPath loudPath(EdPath::KindLine, 0, 0, 0, 2, 1, -1);
    const GePoint2d loudAt = loud->toPageCoordinates(loud->position(), &loudPath);
    // loud's x is 0, so only pageX remains.
    EXPECT_DOUBLE_EQ(loudAt.x, pageX);
    EXPECT_DOUBLE_EQ(loudAt.y, systemY + loud->position().y);
    const EdPath versePath(EdPath::KindLyric, 0, 0, 0, 2, 1);
    const GePoint2d verseAt = verse->toPageCoordinates(verse->position(), &versePath);
    EXPECT_DOUBLE_EQ(verseAt.x, pageX + verse->position().x);
    EXPECT_DOUBLE_EQ(verseAt.y, systemY + verse->position().y);

    // Guide lines at the other marks, at their heights on that page.
    BcArray<EdGuideLine*> lines;
    // Among loud's lines, the loop looks for one at soft's height on that page, offset by 2.0 ×
    // 1.15.
    EXPECT_TRUE(loud->addGuideLines(lines, &loudPath));
    bool atSoft = false;
    for (int i = 0; i < lines.count(); ++i)
        atSoft = atSoft || lines[i]->position == systemY + soft->position().y + 2.0 * 1.15;
    EXPECT_TRUE(atSoft);
    deleteAll(lines);
    EXPECT_TRUE(verse->addGuideLines(lines, &versePath));
    // The verse gets exactly one line, at the chorus's height, and none at its own.
    EXPECT_EQ(positionsOf(lines), (std::vector<double>{systemY + chorus->position().y}));
    deleteAll(lines);
}
