/*
 * Tests of the text, credit and lyric pages and of the anchors and pictures each text page sets
 * up. TextPages adds helpers that build sheet music with credits, or a score with one lyric line,
 * restarting the history where setup should not count as undo steps. The tests load elements into
 * a page made by PageFixture, drive its controls by id and check the stored font, size, alignment,
 * credit type, lyric pass and text, and how many undo steps the changes recorded. One test walks
 * undo and redo over lyrics typed key by key.
 */
#include "model/MnCredit.h"
#include "editing/EdUndoRedo.h"
#include "model/MnLyric.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnWork.h"
#include "panels/UiCreditDlg.h"
#include "panels/UiLyricDlg.h"
#include "panels/UiTempoDlg.h"
#include "panels/UiTextDlg.h"
#include "tests/panels/PageFixture.h"

namespace {

// Control ids.
constexpr int fontList = 1093;
constexpr int heightEdit = 1088;
constexpr int boldCheck = 1097;
constexpr int underlineCheck = 1099;
constexpr int creditText = 1094;
constexpr int typeList = 1170;
// creditText and lyricText share an id because they sit on different pages.
constexpr int lyricText = 1094;
constexpr int passList = 1292;

class TextPages : public PageFixture
{
protected:
    MnSheetMusic* addSheet()
    {
        auto* sheet = new MnSheetMusic();
        // A refused addWork fails the test, but the sheet is still returned.
        EXPECT_TRUE(document.addWork(sheet));
        return sheet;
    }
    MnCredit* addCredit(MnSheetMusic* sheet, const char* text)
    {
        MnCredit* credit = sheet->addCredit(0);
        EXPECT_NE(credit, nullptr);
        EXPECT_TRUE(credit->setText(BcString(text)));
        return credit;
    }
    // A score of one measure with a lyric line of the text, the history
    // starting there.
    MnLyric* addLyricLine(const char* text)
    {
        MnScore* score = addScore(makeScore(1, 1));
        // When addLyric gives null, setText is skipped and the null reaches the caller, which
        // asserts on it.
        MnLyric* lyric = score->staff(0)->addLyric(0, 0);
        EXPECT_NE(lyric, nullptr);
        if (lyric) {
            EXPECT_TRUE(lyric->setText(BcString(text)));
        }
        restartHistory();
        return lyric;
    }
};

}

TEST_F(TextPages, theFontIsTheFamilyTimesFourPlusItalicAndBold)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnText* text = score->tempo(0);
    text->setFont(7);  // bold italic Arial
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTextDlg>(controls);
    ASSERT_EQ(controls->items(fontList), (std::vector<std::string>{"Times New Roman", "Arial", "Courier New"}));
    ASSERT_TRUE(load(*page, {text}));
    EXPECT_EQ(controls->selection(fontList), 1);
    EXPECT_EQ(controls->check(boldCheck), 1);
    EXPECT_EQ(controls->check(1098), 1);

    // 7 is Arial, 1 × 4, plus italic 2 plus bold 1; clearing bold gives 6, and choosing Courier
    // New keeps italic, 2 × 4 + 2 = 10.
    controls->click(boldCheck);
    EXPECT_EQ(text->font(), 6);
    controls->choose(fontList, 2);
    EXPECT_EQ(text->font(), 10);
    controls->click(underlineCheck);
    EXPECT_TRUE(text->isUnderlined());
    // Underline is a third step although it is held outside the font code.
    EXPECT_EQ(steps(), 3);
}

TEST_F(TextPages, mixedHeightsShowVariousUntilAHeightIsTyped)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnText* a = score->tempo(0);
    auto* b = new MnTempo(score);
    score->tempoArray().add(b);
    ASSERT_TRUE(a->setSize(12.0));
    ASSERT_TRUE(b->setSize(14.0));
    b->setFont(4);  // Arial
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTextDlg>(controls);
    ASSERT_TRUE(load(*page, {a, b}));
    EXPECT_EQ(controls->text(heightEdit), "*Various*");
    // The two texts have families 0 and 1, so no font is selected.
    EXPECT_EQ(controls->selection(fontList), -1);

    // Bold is added to each text's own code, so 0 becomes 1 and 4 becomes 5, while the mixed sizes
    // are left.
    controls->click(boldCheck);
    EXPECT_EQ(a->font(), 1);
    EXPECT_EQ(b->font(), 5) << "each keeps its family";
    EXPECT_DOUBLE_EQ(a->size(), 12.0);
    EXPECT_DOUBLE_EQ(b->size(), 14.0);

    controls->type(heightEdit, "16");
    EXPECT_DOUBLE_EQ(a->size(), 16.0);
    EXPECT_DOUBLE_EQ(b->size(), 16.0);

    // A height of 0 is not stored; three digits do not fit.
    controls->type(heightEdit, "0");
    EXPECT_DOUBLE_EQ(a->size(), 16.0);
    // The height box keeps two digits, so 123 becomes 12 and is stored.
    controls->type(heightEdit, "123");
    EXPECT_EQ(controls->text(heightEdit), "12");
    EXPECT_DOUBLE_EQ(b->size(), 12.0);
}

// A text holds whole sizes, as its file does: a size between whole points
// is held as the whole size below it, which the box shows and another
// change on the page keeps.
TEST_F(TextPages, aSizeBetweenWholePointsIsHeldWholeAndSurvivesOtherChanges)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnText* text = score->tempo(0);
    ASSERT_TRUE(text->setSize(10.5));
    EXPECT_DOUBLE_EQ(text->size(), 10.0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTextDlg>(controls);
    ASSERT_TRUE(load(*page, {text}));
    EXPECT_EQ(controls->text(heightEdit), "10");
    // An unrelated change writes back the held 10, not the 10.5 that was asked for.
    controls->click(boldCheck);
    EXPECT_DOUBLE_EQ(text->size(), 10.0);
    controls->type(heightEdit, "11");
    EXPECT_DOUBLE_EQ(text->size(), 11.0);
}

TEST_F(TextPages, aCreditTypeFillsTheWorksTextAndTypingMakesItACreditOfItsOwn)
{
    MnWork* work = static_cast<MnWork*>(document.works()[0]);
    // The work's composer is what the Composer type copies into the credit.
    work->composer = BcString("Clara Schumann");
    MnSheetMusic* sheet = addSheet();
    MnCredit* credit = addCredit(sheet, "Some text");
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiCreditDlg>(controls);
    ASSERT_EQ(controls->itemCount(typeList), 7);
    EXPECT_EQ(controls->items(typeList)[3], "Composer");
    ASSERT_TRUE(load(*page, {credit}));
    // A credit with its own text shows index 0, which is MnCreditNone.
    EXPECT_EQ(controls->selection(typeList), 0);

    // Choosing Composer, index 3, copies the work's composer into both the credit and the box in
    // one step.
    controls->choose(typeList, 3);
    EXPECT_EQ(credit->text(), BcString("Clara Schumann"));
    EXPECT_EQ(credit->type(), MnCreditComposer);
    EXPECT_EQ(controls->text(creditText), "Clara Schumann");
    EXPECT_EQ(steps(), 1);

    // Typing makes the credit's text its own, so its type goes back to none.
    controls->type(creditText, "Robert");
    EXPECT_EQ(credit->text(), BcString("Robert"));
    EXPECT_EQ(credit->type(), MnCreditNone);
    EXPECT_EQ(controls->selection(typeList), 0);

    // An emptied box leaves the credit's text.
    controls->type(creditText, "");
    EXPECT_EQ(credit->text(), BcString("Robert"));
    EXPECT_EQ(controls->text(creditText), "");
}

TEST_F(TextPages, aCreditsAlignmentSetsItsTextsAlignmentUnlessItStandsFree)
{
    MnSheetMusic* sheet = addSheet();
    MnCredit* a = addCredit(sheet, "a");
    MnCredit* b = addCredit(sheet, "b");
    // a starts with text alignment 4 and b with credit alignment 2, so the radios and the text box
    // both load as mixed.
    a->setAlignment(4);
    b->setCreditAlignment(2);
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiCreditDlg>(controls);
    ASSERT_TRUE(load(*page, {a, b}));
    EXPECT_EQ(controls->radioIndex(1000), -1);
    EXPECT_EQ(controls->text(creditText), "*Various*");

    GePoint2d at = a->position();
    controls->click(1092);  // none
    EXPECT_EQ(a->creditAlignment(), -1);
    EXPECT_EQ(b->creditAlignment(), -1);
    EXPECT_EQ(a->alignment(), 4) << "a free credit keeps how its text hangs";
    EXPECT_EQ(a->position().x, at.x);
    EXPECT_EQ(a->text(), BcString("a")) << "a mixed text is not written";

    // The three radios stand for credit alignments 0 to 2; each click sets both the credit
    // alignment and the text alignment of every loaded credit to k.
    const int radios[3] = {1000, 1070, 1091};
    for (int k = 0; k < 3; ++k) {
        controls->click(radios[k]);
        EXPECT_EQ(a->creditAlignment(), k);
        EXPECT_EQ(b->creditAlignment(), k);
        EXPECT_EQ(a->alignment(), k);
        EXPECT_EQ(b->alignment(), k);
    }
}

TEST_F(TextPages, aLyricsPassIsItsListIndexAndAnEmptyTextIsNotStored)
{
    MnLyric* lyric = addLyricLine("la la");
    ASSERT_NE(lyric, nullptr);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiLyricDlg>(controls);
    // Eleven passes are listed and index 3 reads "3. Third", so a list index is the stored pass.
    ASSERT_EQ(controls->itemCount(passList), 11);
    EXPECT_EQ(controls->items(passList)[3], "3. Third");
    ASSERT_TRUE(load(*page, {lyric}));
    // A new lyric starts on pass 1.
    EXPECT_EQ(controls->selection(passList), 1);

    controls->choose(passList, 0);
    EXPECT_EQ(lyric->passThrough(), 0);
    controls->choose(passList, 3);
    EXPECT_EQ(lyric->passThrough(), 3);

    // An empty text is refused, keeping the text and its two syllables; Ky-ri-e then counts three,
    // one per hyphenated part.
    controls->type(lyricText, "");
    EXPECT_EQ(lyric->text(), BcString("la la"));
    EXPECT_EQ(lyric->syllableCount(), 2);
    controls->type(lyricText, "Ky-ri-e");
    EXPECT_EQ(lyric->text(), BcString("Ky-ri-e"));
    EXPECT_EQ(lyric->syllableCount(), 3);
    EXPECT_EQ(lyric->passThrough(), 3);
}

// The letters typed into the lyrics box are one undo step until the user
// leaves the box, while the score follows each of them; another change of
// the page between them, or leaving the box, starts a step of its own.
TEST_F(TextPages, lettersTypedIntoTheLyricsAreOneUndoStepUntilTheBoxIsLeft)
{
    MnLyric* lyric = addLyricLine("la la");
    ASSERT_NE(lyric, nullptr);
    // The index of the lyric's score among the works is kept so textNow can look the lyric up
    // again after each undo.
    const int work = document.works().count() - 1;
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiLyricDlg>(controls);
    ASSERT_TRUE(load(*page, {lyric}));

    // A caret after the fifth character appends the typed word to la la, giving 2 + 3 = 5
    // syllables.
    controls->selectText(lyricText, 5, 5);
    controls->press(lyricText, " Ky-ri-e");
    EXPECT_EQ(lyric->text(), BcString("la la Ky-ri-e"));
    EXPECT_EQ(lyric->syllableCount(), 5);
    EXPECT_EQ(steps(), 1);
    controls->choose(passList, 2);
    controls->press(lyricText, " e");
    EXPECT_EQ(steps(), 3) << "the pass between is a step, and the letters after it one more";
    controls->leave(lyricText);
    controls->press(lyricText, "\b\b");
    EXPECT_EQ(lyric->text(), BcString("la la Ky-ri-e"));
    EXPECT_EQ(steps(), 4) << "back in the box, a new step";

    // Fetches the lyric afresh from the document instead of using a pointer held from before the
    // undo.
    auto textNow = [&]() {
        MnScore* now = static_cast<MnScore*>(document.works()[work]);
        return now->staff(0)->lyricArray()[0]->text();
    };
    // Undo goes back through the backspaces, then the " e" run, then the pass change, which leaves
    // the text as it is, then the first run, leaving nothing to undo.
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(textNow(), BcString("la la Ky-ri-e e"));
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(textNow(), BcString("la la Ky-ri-e"));
    ASSERT_TRUE(EdUndoRedo::undo());
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(textNow(), BcString("la la")) << "one Undo takes back the whole word";
    EXPECT_FALSE(document.canUndo());
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(textNow(), BcString("la la Ky-ri-e"));
}

TEST_F(PageFixture, theTextPagesAnchorEveryControlOfTheirTablesAndDrawTheBeatUnits)
{
    struct Row
    {
        const char* name;
        unsigned templateId;
        int anchored;  // controls, two entries of one control making one anchor
    };
    const Row rows[] = {
        {"tempo", UiTempoDlg::pageTemplateId, 39},
        {"text", UiTextDlg::pageTemplateId, 8},
        {"credit", UiCreditDlg::pageTemplateId, 7},
        {"lyric", UiLyricDlg::pageTemplateId, 3},
    };
    for (const Row& row : rows) {
        // Each page is built on a fake window made from its own dialog template, so anchoring sees
        // that template's controls.
        FakePageWindow window(*UiDialogTemplates::find(row.templateId));
        UiMemoryControlHost* controls = nullptr;
        std::unique_ptr<UiPropertiesDlg> page;
        switch (row.templateId) {
        case UiTempoDlg::pageTemplateId: page = makePage<UiTempoDlg>(controls, &window); break;
        case UiTextDlg::pageTemplateId: page = makePage<UiTextDlg>(controls, &window); break;
        case UiCreditDlg::pageTemplateId: page = makePage<UiCreditDlg>(controls, &window); break;
        default: page = makePage<UiLyricDlg>(controls, &window); break;
        }
        EXPECT_EQ(page->anchorList().count(), row.anchored) << row.name;
        // Only the tempo page puts pictures on controls: six beat-unit bitmaps, keyed by control
        // id.
        if (row.templateId == UiTempoDlg::pageTemplateId)
            EXPECT_EQ(window.bitmaps, (std::map<int, int>{{1153, 282}, {1154, 284}, {1155, 286}, {1156, 281},
                                                          {1157, 283}, {1158, 285}}));
        else
            EXPECT_TRUE(window.bitmaps.empty()) << row.name;
    }
}
