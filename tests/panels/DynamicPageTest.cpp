/*
 * Tests for the dynamics properties page. A kind splits into a marking plus a molto or poco
 * qualifier and composes back, and the page's controls are driven through a memory control host.
 * Loading a selection fills the marking radio group, the change group and the qualifier checks,
 * with -1 for a mixed radio and 2 for a mixed check. Each click writes the new kind to every
 * dynamic it applies to and records one undo step. A mark can carry a hairpin that starts with it,
 * and the last test checks the page template's pictures, radio groups and resize anchors.
 */
#include "model/MnDynamic.h"
#include "model/MnTicks.h"
#include "panels/UiDynamicDlg.h"
#include "tests/panels/PageFixture.h"

namespace {

// A dynamic of that kind in the staff at a time.
MnDynamic* addDynamic(MnStaff* staff, int kind, int time)
{
    // Both steps are checked with EXPECT, so a failure is reported without aborting the caller,
    // which still gets the pointer.
    MnDynamic* dynamic = new MnDynamic(staff);
    EXPECT_TRUE(dynamic->setKind(kind));
    EXPECT_TRUE(staff->insertLine(dynamic, time));
    return dynamic;
}

}

TEST(DynamicPageKindTest, everyKindSplitsIntoMarkingAndQualifierAndBack)
{
    MnDynamic probe;
    int valid = 0;
    // The range -1..40 runs past both ends so that invalid kinds are skipped by isValidKind rather
    // than assumed; the number found valid is checked after the loop.
    for (int kind = -1; kind <= 40; ++kind) {
        if (!probe.isValidKind(kind))
            continue;
        ++valid;
        int marking = UiDynamicDlg::markingOf(kind);
        EXPECT_GE(marking, 0) << kind;
        EXPECT_LE(marking, 13) << kind;
        // Round trip: the marking plus the two qualifier flags must rebuild the exact kind, so no
        // valid kind loses or gains a qualifier.
        EXPECT_EQ(UiDynamicDlg::composeKind(marking, UiDynamicDlg::isMolto(kind), UiDynamicDlg::isPoco(kind)), kind)
            << kind;
    }
    EXPECT_EQ(valid, 22);
    // Only words take a qualifier, and molto wins.
    EXPECT_EQ(UiDynamicDlg::composeKind(4, true, false), 4);
    EXPECT_EQ(UiDynamicDlg::composeKind(8, false, true), 8);
    EXPECT_EQ(UiDynamicDlg::composeKind(12, true, true), 22);
    // Poco alone on marking 13 gives 33, a kind outside the 0..13 range of plain markings.
    EXPECT_EQ(UiDynamicDlg::composeKind(13, false, true), 33);
}

TEST_F(PageFixture, aQualifierReachesOnlyTheWordsOfAMixedSelection)
{
    // The word sits a half note after the mark, and restartHistory comes after the setup so that
    // steps() at the end counts the three clicks alone.
    MnScore* score = addScore(makeScore(1, 2));
    MnStaff* staff = score->staff(0);
    MnDynamic* piano = addDynamic(staff, MnDynamicP, 0);
    MnDynamic* word = addDynamic(staff, MnDynamicCrescMolto, MnTicksHalf);
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiDynamicDlg>(controls);
    ASSERT_TRUE(load(*page, {piano, word}));
    // The marking group shows no choice because only one item is a mark, molto shows as mixed
    // because only the word has it, and both qualifier boxes stay enabled because one selected
    // item is a word.
    EXPECT_EQ(controls->radioIndex(1218), -1);
    EXPECT_EQ(controls->check(1279), 2) << "molto mixed";
    EXPECT_EQ(controls->check(1278), 0);
    EXPECT_TRUE(controls->isEnabled(1279));
    EXPECT_TRUE(controls->isEnabled(1278));

    // Poco changes only the word while the mark keeps its kind, and the two qualifiers exclude
    // each other.
    controls->click(1278);  // poco
    EXPECT_EQ(word->kind(), MnDynamicPocoCresc);
    EXPECT_EQ(piano->kind(), MnDynamicP);
    EXPECT_EQ(controls->check(1279), 0) << "poco turns molto off";
    controls->click(1279);  // molto: poco goes
    EXPECT_EQ(word->kind(), MnDynamicCrescMolto);
    EXPECT_EQ(piano->kind(), MnDynamicP);
    EXPECT_EQ(controls->check(1278), 0);
    controls->click(1279);  // molto off
    EXPECT_EQ(word->kind(), MnDynamicCresc);
    EXPECT_EQ(steps(), 3);
}

TEST_F(PageFixture, moltoWaitsDisabledThroughAMarkForTheNextWord)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnDynamic* dynamic = addDynamic(score->staff(0), MnDynamicDim, 0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiDynamicDlg>(controls);
    ASSERT_TRUE(load(*page, {dynamic}));
    EXPECT_EQ(controls->radioIndex(1218), -1);
    EXPECT_EQ(controls->radioIndex(1272), 4) << "a word shows in the change group";
    controls->click(1279);
    EXPECT_EQ(dynamic->kind(), MnDynamicDimMolto);

    controls->click(1093);  // the mezzo-forte picture
    EXPECT_EQ(dynamic->kind(), MnDynamicMF);
    EXPECT_EQ(controls->radioIndex(1218), 4);
    // After a mark replaces the word, the molto check keeps its state but is disabled, and
    // choosing a word again gives that word back with molto.
    EXPECT_EQ(controls->check(1279), 1);
    EXPECT_FALSE(controls->isEnabled(1279));
    EXPECT_FALSE(controls->isEnabled(1278));
    controls->click(1274);  // "Crescendo"
    EXPECT_EQ(dynamic->kind(), MnDynamicCrescMolto);
    EXPECT_TRUE(controls->isEnabled(1279));
}

TEST_F(PageFixture, aHairpinClearsPocoAndEveryPictureAndRadioPicksItsMarking)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnDynamic* dynamic = addDynamic(score->staff(0), MnDynamicPocoDecresc, 0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiDynamicDlg>(controls);
    ASSERT_TRUE(load(*page, {dynamic}));
    EXPECT_EQ(controls->radioIndex(1272), 3);
    EXPECT_EQ(controls->check(1278), 1);
    // A poco diminuendo word replaced by a hairpin drops its poco, so choosing the word again
    // afterwards gives plain Decresc.
    controls->click(1280);  // the crescendo hairpin
    EXPECT_EQ(dynamic->kind(), MnDynamicCrescendoHairpin);
    EXPECT_EQ(controls->check(1278), 0);
    controls->click(1275);
    EXPECT_EQ(dynamic->kind(), MnDynamicDecresc) << "poco went with the hairpin";

    // Both lists are indexed by kind, so entry i must produce kind i; the ten pictures cover kinds
    // 0..9, and kinds 10..13 are reached only through the fourteen radios.
    const int pictures[] = {1212, 1213, 1214, 1083, 1093, 1215, 1216, 1217, 1280, 1281};
    const int radios[] = {1218, 1219, 1220, 1090, 1094, 1221, 1222, 1223, 1272, 1273, 1274, 1275, 1276, 1277};
    for (int i = 0; i < 14; ++i) {
        // A hairpin takes a word's place; a mark ppp .. fff would keep its
        // letters and gain the hairpin beside it (below).
        const int from = MnDynamic::isHairpin(i) ? 1274 : 1218;
        if (i < 10) {
            // The from click first puts a dynamic of the right group in place, so the following
            // click replaces the kind instead of attaching a hairpin to a mark.
            controls->click(from);
            controls->click(pictures[i]);
            EXPECT_EQ(dynamic->kind(), i) << "picture " << i;
        }
        controls->click(from);
        controls->click(radios[i]);
        EXPECT_EQ(dynamic->kind(), i) << "radio " << i;
    }
    // The staff still has one line, so no step of the loop attached a separate hairpin.
    EXPECT_EQ(score->staff(0)->lineArray().count(), 1);
}

TEST_F(PageFixture, aChangeChosenForAMarkStartsWithItAndRunsItsLength)
{
    MnScore* score = addScore(makeScore(1, 2));
    MnStaff* staff = score->staff(0);
    MnDynamic* piano = addDynamic(staff, MnDynamicP, 0);
    // The mark's length of a whole plus a half and its offset of -12.0 are the values the new
    // hairpin must copy.
    piano->setLength(MnTicksPerWhole + MnTicksHalf);
    piano->setOffset(-12.0);
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiDynamicDlg>(controls);
    ASSERT_TRUE(load(*page, {piano}));

    // On a single mark the hairpin picture adds a second dynamic instead of changing the mark; the
    // wedge starts at the mark's time 0 and takes its length and offset, all in one undo step.
    controls->click(1280);  // the crescendo hairpin
    EXPECT_EQ(piano->kind(), MnDynamicP);
    MnDynamic* wedge = piano->hairpin();
    ASSERT_NE(wedge, nullptr);
    EXPECT_EQ(wedge->kind(), MnDynamicCrescendoHairpin);
    EXPECT_EQ(wedge->start(), 0);
    EXPECT_EQ(wedge->length(), MnTicksPerWhole + MnTicksHalf);
    EXPECT_EQ(wedge->offset(), -12.0);
    EXPECT_EQ(piano->length(), MnTicksPerWhole + MnTicksHalf) << "the mark still governs its span";
    EXPECT_EQ(steps(), 1);

    // The other direction retypes the existing wedge in place, so the staff still has two lines
    // and one more step is recorded.
    controls->click(1273);  // the diminuendo radio: the same hairpin turns
    EXPECT_EQ(piano->hairpin(), wedge);
    EXPECT_EQ(wedge->kind(), MnDynamicDiminuendoHairpin);
    EXPECT_EQ(staff->lineArray().count(), 2);
    EXPECT_EQ(steps(), 2);
}

TEST_F(PageFixture, aMarkShowsItsLetterAndTheHairpinThatStartsWithIt)
{
    MnScore* score = addScore(makeScore(1, 2));
    MnDynamic* piano = addDynamic(score->staff(0), MnDynamicP, 0);
    piano->setLength(MnTicksPerWhole);
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiDynamicDlg>(controls);
    ASSERT_TRUE(load(*page, {piano}));
    EXPECT_EQ(controls->radioIndex(1218), 2);
    EXPECT_EQ(controls->radioIndex(1272), -1) << "no hairpin yet";

    // On a bare mark the change group's first radio attaches a hairpin instead of replacing the p.
    controls->click(1272);  // "<"
    ASSERT_NE(piano->hairpin(), nullptr);
    EXPECT_EQ(controls->radioIndex(1218), 2) << "the p stays shown";
    EXPECT_EQ(controls->radioIndex(1272), 0) << "beside its crescendo";

    // Selected again, the mark shows both.
    ASSERT_TRUE(load(*page, {piano}));
    EXPECT_EQ(controls->radioIndex(1218), 2);
    EXPECT_EQ(controls->radioIndex(1272), 0);
    // The hairpin selected by itself shows in the change group alone.
    ASSERT_TRUE(load(*page, {piano->hairpin()}));
    EXPECT_EQ(controls->radioIndex(1218), -1);
    EXPECT_EQ(controls->radioIndex(1272), 0);
    // A mark with a hairpin and one without: the change is mixed.
    MnDynamic* forte = addDynamic(score->staff(0), MnDynamicF, MnTicksPerWhole);
    ASSERT_TRUE(load(*page, {piano, forte}));
    EXPECT_EQ(controls->radioIndex(1218), -1);
    EXPECT_EQ(controls->radioIndex(1272), -1);
}

TEST_F(PageFixture, theDynamicPageLaysOutItsPicturesAndAnchors)
{
    // The fake window is built from the page's dialog template and records the bitmap set on each
    // picture control and the rectangle placed for each control id.
    FakePageWindow window(*UiDialogTemplates::find(UiDynamicDlg::pageTemplateId));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiDynamicDlg>(controls, &window);
    // The page has 28 resize anchors and 10 pictures, and two of the pictures' bitmap resources
    // are checked.
    EXPECT_EQ(page->anchorList().count(), 28);
    EXPECT_EQ(window.bitmaps.size(), 10u);
    EXPECT_EQ(window.bitmaps[1083], 305);
    EXPECT_EQ(window.bitmaps[1281], 321);
    int ids[16];
    // The marking group holds 8 radios and the change group 6, together the 14 radio ids listed in
    // the hairpin test.
    EXPECT_EQ(UiDialogTemplates::find(UiDynamicDlg::pageTemplateId)->radioGroup(1218, ids, 16), 8);
    EXPECT_EQ(UiDialogTemplates::find(UiDynamicDlg::pageTemplateId)->radioGroup(1272, ids, 16), 6);
    // Widening from 420 to 520 adds 100 pixels. Each expected value is twice a base coordinate
    // plus that control's share of the 100: all of it for the width of 1271, and 92, 59 and 40 for
    // the x of the others.
    page->anchorList().setInitialSize(420, 788);
    page->resized(520, 788);
    EXPECT_EQ(window.placed[1271].width, 2 * 202 + 100);
    EXPECT_EQ(window.placed[1223].x, 2 * 184 + 92);
    EXPECT_EQ(window.placed[1276].x, 2 * 112 + 59);
    EXPECT_EQ(window.placed[1278].x, 2 * 80 + 40);
}
