// Exports of a document that holds no sheet music, as a MIDI import makes
// one: every format writes its file or says why not, and the document stays
// as it was.
#include "EdCommandFixture.h"

#include "common/TestFiles.h"
#include "common/TestOutput.h"

#include "commands/EdFileCommands.h"
#include "foundation/BcStringResources.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "playback/MpMIDI.h"
#include "common/TestText.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Format
{
    const char* extension;
    // The first bytes of the format.
    const char* start;
};

const Format formats[] = {
    {"musicxml", "<?xml"},
    {"pdf", "%PDF"},
    {"png", "\x89PNG"},
    {"mid", "MThd"},
};

class EdExportWithoutSheetMusic : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        EdFileCommands::formats() = EdFileCommands::defaultFormats();
        context.confirmDialogs = true;
        folder = testOutputDir();
    }

    // Runs File/Export to the file of the format; answers the file's bytes.
    std::string exportTo(const std::string& name)
    {
        const std::string path = folder + "/" + name;
        std::filesystem::remove(path);
        context.fileAnswer = BcString(path.c_str());
        context.filterAnswer = 0;
        context.messageTexts.clear();
        EdFileCommands::cmdExport();
        return std::filesystem::exists(path) ? fileText(path) : std::string();
    }

    std::string folder;
};

}

TEST_F(EdExportWithoutSheetMusic, aMidiImportExportsToEveryFormat)
{
    std::unique_ptr<MnScore> played(makeScore(2, 3));
    BcArray<unsigned char> midi;
    ASSERT_TRUE(MpMIDI().buildFile(played.get(), midi));
    const std::string imported = folder + "/Imported.mid";
    std::ofstream(imported, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), midi.count());
    context.fileAnswer = BcString(imported.c_str());
    EdFileCommands::cmdImport();
    ASSERT_TRUE(context.messageTexts.empty()) << narrow(context.messageTexts[0]);
    ASSERT_EQ(document.works().count(), 2);
    ASSERT_TRUE(document.works()[1]->isKindOf(MnScore::staticClass()));
    static_cast<MnWork*>(document.works()[0])->title = BcString("Imported tune");
    restartHistory();
    const BcArray<unsigned char> before = bytes();

    for (const Format& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string written = exportTo(std::string("Tune.") + format.extension);
        EXPECT_TRUE(context.messageTexts.empty()) << narrow(context.messageTexts[0]);
        EXPECT_EQ(written.rfind(format.start, 0), 0u);
        if (std::string(format.extension) == "musicxml") {
            EXPECT_NE(written.find("<work-title>Imported tune</work-title>"), std::string::npos);
            EXPECT_NE(written.find("<page-layout>"), std::string::npos);
            EXPECT_NE(written.find("<pitch>"), std::string::npos);
        }
    }
    // The sheet music the pages came from was the export's own.
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(document.works().count(), 2);
}

TEST_F(EdExportWithoutSheetMusic, anExportWithNoScoreToWriteSaysSo)
{
    const std::string message = narrow(BcStringResources::current().loadString(10210));
    // An empty document, then free scores of which none is chosen: no main
    // score and nothing selected.
    for (int scores = 0; scores <= 2; scores += 2) {
        for (int i = 0; i < scores; ++i)
            addScore(makeScore(1, 1));
        ASSERT_TRUE(document.setMainScoreIndex(-1));
        select({});
        for (const Format& format : formats) {
            SCOPED_TRACE(std::string(format.extension) + " of " + std::to_string(scores) + " scores");
            EXPECT_EQ(exportTo(std::string("Nothing.") + format.extension), "");
            ASSERT_EQ(context.messageTexts.size(), 1u);
            EXPECT_EQ(narrow(context.messageTexts[0]), message);
        }
    }
    EXPECT_EQ(steps(), 0);
}
