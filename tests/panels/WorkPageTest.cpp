#include "commands/EdStructureCommands.h"
#include "model/MnCredit.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "panels/UiWorkDlg.h"
#include "tests/panels/PageFixture.h"

namespace {

// A credit of the sheet's first page that shows the work's text of the type.
MnCredit* linkedCredit(MnSheetMusic* sheet, int type)
{
    MnCredit* credit = sheet->addCredit(0);
    if (credit)
        credit->setType(type);
    return credit;
}

}

TEST_F(PageFixture, theWorkPageWritesEachLetterAsOneStepIntoTheWorkAndItsLinkedCredits)
{
    auto* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    MnCredit* composer = linkedCredit(sheet, MnCreditComposer);
    ASSERT_NE(composer, nullptr);
    MnCredit* free = sheet->addCredit(0);
    ASSERT_NE(free, nullptr);
    ASSERT_TRUE(free->setText(BcString("my own")));
    restartHistory();
    MnWork* work = static_cast<MnWork*>(document.works()[0]);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiWorkDlg>(controls);
    ASSERT_TRUE(load(*page, {work}));

    controls->type(1096, "Bach");
    EXPECT_EQ(work->composer, BcString("Bach"));
    EXPECT_EQ(composer->text(), BcString("Bach"));
    EXPECT_EQ(free->text(), BcString("my own")) << "a free credit keeps its text";
    EXPECT_EQ(steps(), 4) << "one step per letter";

    controls->type(1096, "");
    EXPECT_EQ(work->composer, BcString(""));
    EXPECT_EQ(composer->text(), BcString("Bach")) << "a credit is never empty: it keeps its last text";
}

// Each letter typed is a step; Undo takes the letters back one by one, work
// and credits together, down to the bytes before the typing, and the title
// and subtitle credits keep their own sizes through Undo and Redo.
TEST_F(PageFixture, eachLetterTypedIsOneUndoStepOfWorkAndCredits)
{
    auto* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    MnCredit* title = linkedCredit(sheet, MnCreditTitle);
    MnCredit* subtitle = linkedCredit(sheet, MnCreditSubtitle);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(subtitle, nullptr);
    title->setSize(24);
    subtitle->setSize(12);
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    MnWork* work = static_cast<MnWork*>(document.works()[0]);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiWorkDlg>(controls);
    ASSERT_TRUE(load(*page, {work}));

    controls->type(1171, "Wi");
    const BcArray<unsigned char> titled = bytes();
    controls->type(1095, "op");
    EXPECT_EQ(work->subtitle, BcString("op"));
    EXPECT_EQ(steps(), 4);
    const BcArray<unsigned char> both = bytes();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(document.stepUndo());
        work = static_cast<MnWork*>(document.works()[0]);
        EXPECT_EQ(work->subtitle, BcString("o")) << "Undo takes back the last letter";
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), titled));
        ASSERT_TRUE(document.stepUndo());
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), before));
        for (int step = 0; step < 4; ++step)
            ASSERT_TRUE(document.stepRedo());
        EXPECT_TRUE(sameBytes(bytes(), both));
        auto* kept = mnAs<MnSheetMusic>(document.works()[document.works().count() - 1]);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->credit(kept->creditCount() - 2)->size(), 24.0);
        EXPECT_EQ(kept->credit(kept->creditCount() - 1)->size(), 12.0);
    }
}

// A sheet made after a title was typed shows that title, not "Untitled",
// and a composer typed after reaches its composer line; the same sheet
// without a title keeps "Untitled" until one is typed.
TEST_F(PageFixture, aNewSheetShowsTheTitleTypedBeforeAndAfter)
{
    MnWork* work = static_cast<MnWork*>(document.works()[0]);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiWorkDlg>(controls);
    ASSERT_TRUE(load(*page, {work}));
    auto newSheet = [this]() -> MnSheetMusic* {
        EdStructureCommands::cmdNewSheetMusic();
        if (!context.view.confirmPendingTool())
            return nullptr;
        return mnAs<MnSheetMusic>(document.works()[document.works().count() - 1]);
    };

    MnSheetMusic* untitled = newSheet();
    ASSERT_NE(untitled, nullptr);
    ASSERT_EQ(untitled->creditCount(), 2);
    EXPECT_EQ(untitled->credit(0)->text(), BcString("Untitled"));

    controls->type(1171, "Winter Song");
    MnSheetMusic* titled = newSheet();
    ASSERT_NE(titled, nullptr);
    controls->type(1096, "Anna Berg");
    for (MnSheetMusic* sheet : {untitled, titled}) {
        EXPECT_EQ(sheet->credit(0)->type(), MnCreditTitle);
        EXPECT_EQ(sheet->credit(0)->text(), BcString("Winter Song"));
        EXPECT_EQ(sheet->credit(1)->type(), MnCreditComposer);
        EXPECT_EQ(sheet->credit(1)->text(), BcString("Anna Berg"));
    }
}
