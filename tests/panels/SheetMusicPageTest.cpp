/*
 * Tests the sheet music page: the paper size list and width edit, orientation, mixed sizes and
 * colours, linked margins and the book layout boxes. A local fixture adds sheets of a given paper
 * size to the document and restarts the history, so only page edits count as steps. A fixed colour
 * picker replaces the colour dialog through setColorPicker, and the test puts the previous picker
 * back afterwards. Controls are driven through the memory control host, and a FakePageWindow
 * records frame colours where they matter.
 */
#include "model/MnSheetMusic.h"
#include "panels/UiSheetMusicDlg.h"
#include "tests/panels/PageFixture.h"

namespace {

class SheetPageFixture : public PageFixture
{
protected:
    // The history restarts after the sheet is added, so the setup is not an undo step.
    MnSheetMusic* addSheet(int width, int height)
    {
        auto* sheet = new MnSheetMusic();
        EXPECT_TRUE(sheet->setPaperSize(width, height));
        EXPECT_TRUE(document.addWork(sheet));
        restartHistory();
        return sheet;
    }
};

int pickedColor = 0;
// Colour picker for the tests: it reports pickedColor as chosen and always succeeds.
bool pickFixed(int& color)
{
    color = pickedColor;
    return true;
}

}

TEST_F(SheetPageFixture, thePaperSizeFollowsWidthAndHeightInEitherOrientation)
{
    MnSheetMusic* sheet = addSheet(297, 210);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiSheetMusicDlg>(controls);
    ASSERT_TRUE(load(*page, {sheet}));
    // 297 by 210 still selects the A4 entry: the list matches a size in either orientation.
    EXPECT_EQ(controls->selection(1113), 1) << "A4 on its side";

    ASSERT_TRUE(sheet->setPaperSize(200, 300));
    ASSERT_TRUE(load(*page, {sheet}));
    EXPECT_EQ(controls->itemCount(1113), 4);
    // A size with no entry appends a Custom item, making four, and selects it.
    EXPECT_EQ(controls->selection(1113), 3) << "Custom";

    // Choosing A5 keeps the sheet upright, so its width is 148 and its height 210.
    controls->choose(1113, 2);  // A5
    EXPECT_EQ(sheet->paperWidth(), 148);
    EXPECT_EQ(sheet->paperHeight(), 210);
    EXPECT_EQ(controls->itemCount(1113), 4) << "Custom stays until the next load";
    ASSERT_TRUE(load(*page, {sheet}));
    EXPECT_EQ(controls->itemCount(1113), 3);

    // A width of 0 is refused, yet the size list moves to index 3.
    controls->type(1119, "0");
    EXPECT_EQ(sheet->paperWidth(), 148) << "a width of 0 is not stored";
    EXPECT_EQ(controls->selection(1113), 3);
}

TEST_F(SheetPageFixture, mixedSizesAndColoursStayUntilChosen)
{
    MnSheetMusic* a4 = addSheet(210, 297);
    MnSheetMusic* a3 = addSheet(297, 420);
    a4->setPaperColor(0x00FFEEDD);
    a3->setPaperColor(0x01112233);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiSheetMusicDlg>(controls);
    ASSERT_TRUE(load(*page, {a4, a3}));
    EXPECT_EQ(controls->text(1119), "*Various*");
    EXPECT_EQ(controls->text(1087), "*Various*");
    EXPECT_EQ(controls->selection(1113), -1);
    // The two colours differ in their top byte, the texture flag, so the check box takes its mixed
    // state 2.
    EXPECT_EQ(controls->check(1084), 2) << "texture flags differ";

    controls->click(1136);  // mirroring: nothing else changes
    EXPECT_EQ(a4->paperColor(), 0x00FFEEDD);
    EXPECT_EQ(a3->paperColor(), 0x01112233);
    EXPECT_EQ(a3->paperWidth(), 297);

    // Choosing A4 writes both sides to every loaded sheet, so the A3 sheet becomes 210 by 297.
    controls->choose(1113, 1);
    EXPECT_EQ(a3->paperWidth(), 210);
    EXPECT_EQ(a3->paperHeight(), 297);

    pickedColor = 0x00ABCDEF;
    // The previous picker is kept so it can be put back after the click.
    UiSheetMusicDlg::ColorPicker old = UiSheetMusicDlg::setColorPicker(&pickFixed);
    controls->click(1125);
    UiSheetMusicDlg::setColorPicker(old);
    EXPECT_EQ(a4->paperColor(), 0x00ABCDEF);
    // Only the low 24 bits come from the picker. Each sheet keeps its own top byte, so 0x01112233
    // becomes 0x01ABCDEF.
    EXPECT_EQ(a3->paperColor(), 0x01ABCDEF) << "each keeps its texture flag";
}

TEST_F(SheetPageFixture, spinningTheWidthUpTurnsTheSheetOnceButTypingDoesNot)
{
    MnSheetMusic* sheet = addSheet(210, 297);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiSheetMusicDlg>(controls);
    ASSERT_TRUE(load(*page, {sheet}));
    // A width of 296 under a height of 297 leaves the sheet upright.
    controls->type(1119, "296");
    EXPECT_FALSE(sheet->isLandscape());
    int before = steps();
    // One step up reaches 297, a square sheet, which the up-down counts as turned. The edit's
    // change and the turn are two undo steps.
    controls->clickUpDown(1115, 1);
    EXPECT_EQ(sheet->paperWidth(), 297);
    EXPECT_TRUE(sheet->isLandscape()) << "equal sides count as turned over";
    EXPECT_EQ(steps(), before + 2) << "the buddy's change and the up-down's";
    controls->clickUpDown(1115, -1);
    EXPECT_EQ(sheet->paperWidth(), 296);
    EXPECT_TRUE(sheet->isLandscape()) << "back below square, it stays";

    ASSERT_TRUE(sheet->setPaperSize(210, 297));
    sheet->setLandscape(false);
    ASSERT_TRUE(load(*page, {sheet}));
    // Typing 297 does not turn the sheet; only the up-down turns it.
    controls->type(1119, "297");
    EXPECT_FALSE(sheet->isLandscape());
}

TEST_F(SheetPageFixture, linkedMarginsShowWhatTheyFollowGreyed)
{
    MnSheetMusic* sheet = addSheet(210, 297);
    sheet->setMargins(12, 20, 16, 16);
    sheet->setMarginLinks(true, false, false, true);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiSheetMusicDlg>(controls);
    ASSERT_TRUE(load(*page, {sheet}));
    // The right margin shows 12, the left margin it follows, and both it and its up-down are
    // disabled.
    EXPECT_EQ(controls->text(1130), "12");
    EXPECT_FALSE(controls->isEnabled(1130));
    EXPECT_FALSE(controls->isEnabled(1132)) << "its arrows greyed with it";
    EXPECT_TRUE(controls->isEnabled(1134));
    EXPECT_TRUE(controls->isEnabled(1135));

    // Typing the left margin shows at once in the right one that follows it.
    controls->type(1127, "25");
    EXPECT_EQ(controls->text(1130), "25");
    EXPECT_EQ(sheet->storedLeftMargin(), 25);
    // Clicking the disabled up-down changes neither margin.
    controls->clickUpDown(1132, 1);
    EXPECT_EQ(controls->text(1130), "25") << "a greyed margin does not step";
    EXPECT_EQ(controls->text(1127), "25");

    // Unlinking enables the right margin and shows its own stored 20 again.
    controls->click(1147);
    EXPECT_TRUE(controls->isEnabled(1130));
    EXPECT_EQ(controls->text(1130), "20") << "its own stored margin";
    EXPECT_FALSE(sheet->rightEqualsLeft());
}

TEST_F(SheetPageFixture, bookBoxesHighlightAndTheFirstPageRightMovesTheCurrentPage)
{
    MnSheetMusic* sheet = addSheet(210, 297);
    FakePageWindow window(*UiDialogTemplates::find(UiSheetMusicDlg::pageTemplateId));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiSheetMusicDlg>(controls, &window);
    ASSERT_TRUE(load(*page, {sheet}));
    // The chosen pages-per-row box gets a frame in the highlight colour, and the others get none.
    controls->click(1138);  // three pages per row
    EXPECT_EQ(sheet->pagesPerRow(), 3);
    EXPECT_EQ(window.frames[1138], UiSheetMusicDlg::highlightColor);
    EXPECT_EQ(window.frames[1139], 0);

    sheet->setCurrentPage(2);
    // With the current page at 2, book mode hides some controls and highlights boxes 1 and 2.
    controls->click(1131);  // book
    EXPECT_FALSE(controls->isShown(1124));
    EXPECT_FALSE(controls->isShown(1139));
    EXPECT_TRUE(page->highlighted[1] && page->highlighted[2]);
    EXPECT_FALSE(page->highlighted[4]);
    // Starting the book on a right page highlights box 4 and moves the current page from 2 to 1.
    controls->click(1140);
    EXPECT_TRUE(sheet->isFirstPageRight());
    EXPECT_TRUE(page->highlighted[4]);
    EXPECT_EQ(sheet->currentPage(), 1);
    // The highlight colour's value is pinned here.
    EXPECT_EQ(UiSheetMusicDlg::highlightColor, 16765572);
}
