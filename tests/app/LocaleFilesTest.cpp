#include "ShellFixture.h"

#include "app/Settings.h"
#include "commands/EdFileCommands.h"
#include "common/EdFakeContext.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcDate.h"
#include "foundation/BcXmlFiler.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "platform/PlConfigFile.h"
#include "platform/PlPaths.h"
#include "common/TestFiles.h"

#include <clocale>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using LocaleFilesTest = ShellTest;

// Every file under the folder by its name there.
std::map<std::string, std::string> filesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = fileText(entry.path().string());
    return files;
}

time_t fixedNow()
{
    return 1718000000;
}

MnSheetMusic* firstSheet(QuorvaneDocument& document)
{
    for (int i = 0; i < document.works().count(); ++i)
        if (document.works()[i]->isKindOf(MnSheetMusic::staticClass()))
            return static_cast<MnSheetMusic*>(document.works()[i]);
    return nullptr;
}

// The sample score read, saved and exported in every format into the
// folder, its MusicXML read back into a second score, the settings and an
// XML index written and read: all under the locale in force.
void writeEverything(const std::string& sample, const std::string& folder)
{
    fs::create_directories(folder + "/png");
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnOpenDocument(BcString(sample.c_str())));
    MnSheetMusic* sheet = firstSheet(document);
    ASSERT_NE(sheet, nullptr);
    const EdFileCommands::Formats& formats = EdFileCommands::defaultFormats();
    const BcArray<MnSheetMusic*> everySheet;
    auto path = [&](const char* name) { return BcString((folder + "/" + name).c_str()); };
    EXPECT_TRUE(document.saveScore(path("score.qrv")));
    EXPECT_TRUE(formats.exportPdf(path("score.pdf"), &document, everySheet));
    BcString failedPage;
    EXPECT_TRUE(formats.exportPng(path("png/score.png"), &document, everySheet, false, failedPage));
    EXPECT_TRUE(formats.exportMidi(path("score.mid"), sheet->score()));
    const BcArray<MnElement*>& order = document.displayOrder();
    ASSERT_TRUE(!order.isEmpty() && order[0]->isKindOf(MnWork::staticClass()));
    EXPECT_TRUE(formats.exportMusicXml(path("score.musicxml"), static_cast<MnWork*>(order[0]), sheet));

    QuorvaneDocument imported;
    imported.OnNewDocument();
    EdFakeContext context;
    context.activate(&imported);
    BcString error;
    BcString shown;
    EXPECT_TRUE(formats.importMusicXml(path("score.musicxml"), error, shown)) << error.toNarrow(BcString::utf8CodePage);
    EXPECT_TRUE(imported.saveScore(path("imported.qrv")));

    Settings settings;
    settings.dragThreshold = 7;
    settings.chordThreshold = 150;
    EXPECT_TRUE(settings.save());
    Settings read;
    read.load();
    EXPECT_EQ(read.chordThreshold, 150);
    fs::copy_file(PlPaths::userSettingsFile(), folder + "/settings.conf");

    // The backups' index is written through the same XML writer.
    BcXmlFiler index;
    EXPECT_TRUE(index.addElement("QuorvaneBackup") && index.addElement("Document") && index.setAttribute("id", 3) &&
                index.setAttribute("scale", 0.75) && index.goToParent());
    index.fileName = BcString((folder + "/index.xml").c_str());
    EXPECT_TRUE(index.save());
}

}

// Files are written and read alike whatever the locale: the number 0.75 is
// never "0,75" in a file, and "0.75" in a file is never read as 0.
TEST_F(LocaleFilesTest, aScoreSavedAndExportedUnderFrenchIsByteForByteAsUnderThePlainLocale)
{
    // The French locale the build made, as the machine may have none.
    ScopedVariable locales("LOCPATH", QRV_TEST_LOCALE_DIR);
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr)
        << "No French locale in " QRV_TEST_LOCALE_DIR ": the build makes it with localedef from the definitions "
           "of Debian's \"locales\" package (scripts/install-deps.sh installs it).";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_ALL, before.c_str());

    BcDate::setClock(&fixedNow);
    const std::string sample = root + "/sample.qrv";
    ASSERT_EQ(std::system(("'" QRV_SAMPLE_TOOL "' '" + sample + "'").c_str()), 0);

    std::setlocale(LC_ALL, "C");
    writeEverything(sample, root + "/plain");
    std::setlocale(LC_ALL, "fr_FR.UTF-8");
    writeEverything(sample, root + "/french");
    std::setlocale(LC_ALL, before.c_str());
    BcDate::setClock(nullptr);

    const std::map<std::string, std::string> plain = filesIn(root + "/plain");
    const std::map<std::string, std::string> french = filesIn(root + "/french");
    // The score, its PDF, a PNG page, MIDI, MusicXML, the score read back
    // from it, the settings and the index.
    ASSERT_GE(plain.size(), 8u);
    ASSERT_EQ(plain.size(), french.size());
    for (const auto& [name, bytes] : plain) {
        auto other = french.find(name);
        ASSERT_NE(other, french.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs under the French locale";
    }
    EXPECT_NE(plain.at("score.musicxml").find("<millimeters>"), std::string::npos);
}
