#include "ShellFixture.h"

#include "app/UiDocument.h"
#include "app/UiMainFrame.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// The editor program itself, started with the fixture's user folders.
class EditorProcessTest : public ShellTest
{
protected:
    // Starts the program; -1 when it could not be started.
    pid_t launch(const std::vector<std::string>& arguments, bool exitAtIdle)
    {
        ScopedVariable exit("QUORVANE_EXIT_AT_IDLE", exitAtIdle ? "1" : nullptr);
        return spawnEditor(arguments, root + "/stderr.txt");
    }

    std::string errors()
    {
        std::ifstream in(root + "/stderr.txt");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

}

TEST_F(EditorProcessTest, startedAsRunShDoesItOpensTheSampleAndExitsCleanly)
{
    std::string sample = root + "/sample.qrv";
    std::string tool = std::string(QRV_SAMPLE_TOOL) + " " + sample;
    ASSERT_EQ(std::system(tool.c_str()), 0);
    pid_t editor = launch({sample}, true);
    ASSERT_GT(editor, 0);
    EXPECT_EQ(waitForExit(editor), 0) << errors();
    std::string reported = errors();
    EXPECT_EQ(reported.find("LeakSanitizer"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("AddressSanitizer"), std::string::npos) << reported;
    // File/Exit went through the normal end: layout and recent files saved.
    PlConfigFile file = readUser();
    EXPECT_TRUE(file.hasSection("Workspace"));
    std::string recent;
    EXPECT_TRUE(file.value("Recent File List", "File1", recent));
    EXPECT_EQ(recent, sample);
}

// A file named on the command line opens whatever its bytes. The toolkit
// reads the arguments in the locale's encoding: one it cannot read (a name
// that is not UTF-8 under a UTF-8 locale) stopped the start with a warning
// box, and one it reads otherwise (UTF-8 under the C locale, read as
// Latin-1) was not found among the files to open.
TEST_F(EditorProcessTest, aFileOnTheCommandLineOpensWhateverItsBytesAndTheLocale)
{
    struct Case
    {
        const char* name;
        const char* locale;
    };
    const Case cases[] = {
        {"Caf\xe9 in Latin-1.qrv", "C.UTF-8"},
        {"Caf\xc3\xa9 in UTF-8.qrv", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeScore(c.name);
        std::filesystem::remove(userFile());
        ScopedVariable locale("LC_ALL", c.locale);
        pid_t editor = launch({path}, true);
        ASSERT_GT(editor, 0);
        EXPECT_EQ(waitForExit(editor), 0) << errors();
        std::string recent;
        EXPECT_TRUE(readUser().value("Recent File List", "File1", recent));
        EXPECT_EQ(recent, path) << "opened under its own name";
    }
}

// A FIFO in the settings file's place neither holds up the start, waiting
// for a writer, nor is replaced by a file when the editor ends.
TEST_F(EditorProcessTest, aFifoInPlaceOfTheSettingsFileLetsTheEditorStartAndEnd)
{
    std::filesystem::create_directories(std::filesystem::path(userFile()).parent_path());
    ASSERT_EQ(::mkfifo(userFile().c_str(), 0600), 0);
    pid_t editor = launch({}, true);
    ASSERT_GT(editor, 0);
    EXPECT_EQ(waitForExit(editor), 0) << errors();
    struct stat info;
    EXPECT_TRUE(::lstat(userFile().c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO stays";
    std::filesystem::remove(userFile());
}

TEST_F(EditorProcessTest, aSecondStartHandsItsFileToTheFirstAndEnds)
{
    std::string path = writeScore("Handed over.qrv");
    ASSERT_TRUE(start());
    ASSERT_EQ(app().documentManager()->GetDocumentsVector().size(), 1u);
    pid_t second = launch({path}, false);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitForExit(second), 0) << errors();
    // Its file opens in the first.
    pumpUntil([&] { return app().documentManager()->GetDocumentsVector().size() >= 2; });
    ASSERT_EQ(app().documentManager()->GetDocumentsVector().size(), 2u);
    EXPECT_EQ(app().documentManager()->GetCurrentDocument()->GetUserReadableName().utf8_string(),
              "Handed over.qrv");
    // The second start wrote nothing of its own.
    EXPECT_FALSE(std::filesystem::exists(userFile()));
}

// A display that cannot be opened is told on the terminal and the start
// ends with a failure, writing nothing: before the toolkit runs no message
// box can be made, and trying one only gave the toolkit's own complaint.
TEST_F(EditorProcessTest, withoutADisplayTheStartSaysSoOnTheTerminalAndEnds)
{
    const std::string path = writeScore("Unseen.qrv");
    for (const char* display : {":65000", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(display ? display : "(unset)");
        ScopedVariable unreachable("DISPLAY", display);
        ScopedVariable noWayland("WAYLAND_DISPLAY", nullptr);
        pid_t editor = launch({path}, true);
        ASSERT_GT(editor, 0);
        EXPECT_NE(waitForExit(editor), 0) << errors();
        const std::string reported = errors();
        EXPECT_NE(reported.find("DISPLAY"), std::string::npos) << reported;
        EXPECT_EQ(reported.find("GtkMessageDialog"), std::string::npos) << reported;
        EXPECT_EQ(reported.find("assert"), std::string::npos) << reported;
        EXPECT_FALSE(std::filesystem::exists(userFile()));
    }
}
