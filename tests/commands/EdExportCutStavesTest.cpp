// A system taller than its paper: its lower staves run off the page. Export
// and printing never leave them out without a word: the message names the
// sheet, the page and how many staves are cut.
#include "EdCommandFixture.h"

#include "common/TestOutput.h"

#include "commands/EdFileCommands.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReExportSheets.h"
#include "common/TestText.h"

#include <filesystem>
#include <string>

namespace {

class EdExportCutStaves : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        EdFileCommands::formats() = EdFileCommands::defaultFormats();
        context.confirmDialogs = true;
    }

    // A new sheet music grown to the staves, at full size, as File > New
    // and Staff > New make it.
    MnSheetMusic* addSheet(int staves)
    {
        auto* sheet = new MnSheetMusic;
        while (sheet->score()->staffCount() < staves)
            sheet->score()->insertStaff(-1);
        EXPECT_TRUE(document.addWork(sheet));
        restartHistory();
        return sheet;
    }

    void exportTo(const std::string& name)
    {
        const std::string path = testOutputDir() + "/" + name;
        std::filesystem::remove(path);
        context.fileAnswer = BcString(path.c_str());
        context.filterAnswer = 0;
        context.messageTexts.clear();
        EdFileCommands::cmdExport();
    }
};

}

TEST_F(EdExportCutStaves, theStavesPastThePagesBottomEdgeAreCounted)
{
    MnSheetMusic* sheet = addSheet(25);
    MnCache scope;
    int staves = 0;
    const int cut = ReExportSheets::stavesPastBottom(sheet, 0, &staves);
    EXPECT_EQ(staves, 25);
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, 25) << "the first staves are on the page";
    // Drawn at four tenths of its size the system fits.
    sheet->score()->setScale(0.4);
    EXPECT_EQ(ReExportSheets::stavesPastBottom(sheet, 0, &staves), 0);
    EXPECT_EQ(ReExportSheets::stavesPastBottom(sheet, sheet->pageCount(), &staves), 0) << "no such page";
}

TEST_F(EdExportCutStaves, exportingSuchAPageNamesItAndTheStavesCut)
{
    MnSheetMusic* sheet = addSheet(25);
    sheet->score()->setName(BcString("Choir"));
    int cut = 0;
    {
        MnCache scope;
        cut = ReExportSheets::stavesPastBottom(sheet, 0);
    }
    std::string line = narrow(BcStringResources::current().loadString(10242));
    line.replace(line.find("%1"), 2, "Choir");
    line.replace(line.find("%2"), 2, "1");
    line.replace(line.find("%3"), 2, std::to_string(cut));
    line.replace(line.find("%4"), 2, "25");
    for (const char* name : {"Choir.pdf", "Choir.png"}) {
        SCOPED_TRACE(name);
        exportTo(name);
        ASSERT_EQ(context.messageTexts.size(), 1u);
        EXPECT_NE(narrow(context.messageTexts[0]).find(line), std::string::npos) << narrow(context.messageTexts[0]);
    }
    EXPECT_EQ(narrow(EdFileCommands::pagesCutText(&document, BcArray<MnSheetMusic*>())),
              narrow(context.messageTexts[0]));

    // A score that fits says nothing.
    sheet->score()->setScale(0.4);
    exportTo("Choir.pdf");
    EXPECT_TRUE(context.messageTexts.empty());
    EXPECT_EQ(steps(), 0);
}
