/*
 * Tests a reader and writer of INI-style settings files: sections and top-level keys on load,
 * round trips through save, the 32-bit number parser, failed saves, saves through links and onto
 * read-only files, removal of values and sections, and loads that must fail without touching the
 * content. Every test runs in a fresh temporary folder that the fixture makes and deletes. Tests
 * write their input files with write and compare saved files as text with read.
 */
#include "platform/PlConfigFile.h"

#include "common/ReadOnlyFolder.h"
#include "common/TestFiles.h"
#include "common/TestFifo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PlConfigFileTest : public ::testing::Test
{
protected:
    PlConfigFileTest()
    {
        // mkdtemp rewrites the trailing Xs in the array itself, which is why the pattern is a
        // local char array and not a string literal.
        char pattern[] = "/tmp/qrv-config-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    // remove_all also takes away whatever the tests created below the folder, such as sub/dir from
    // the save test.
    ~PlConfigFileTest() override { std::filesystem::remove_all(folder); }

    void write(const std::string& name, const std::string& text)
    {
        // Binary mode writes each "\n" exactly as given, so the file holds the bytes the test
        // spells out.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) { return fileText(folder + "/" + name); }

    std::string folder;
};

}

TEST_F(PlConfigFileTest, readsSectionsValuesAndTopLevelKeys)
{
    // The input mixes a key before any header, a comment, a blank line, a line with no '=' and a
    // second [Settings] header, so one file covers each kind of line the reader must accept or
    // skip.
    write("a.conf", "Language = fr-FR\n# a comment\n[Settings]\nDragThreshold=12\n\n[Recent File List]\n"
                    "File1=/home/a b/c.qrv\n[Settings]\nChordThreshold=70\nno equals sign\n");
    PlConfigFile file;
    ASSERT_TRUE(file.load(folder + "/a.conf"));
    std::string text;
    // The empty section name reaches the keys that come before the first header.
    ASSERT_TRUE(file.value("", "Language", text));
    EXPECT_EQ(text, "fr-FR");
    ASSERT_TRUE(file.value("Recent File List", "File1", text));
    EXPECT_EQ(text, "/home/a b/c.qrv");
    int number = 0;
    EXPECT_TRUE(file.intValue("Settings", "DragThreshold", number));
    EXPECT_EQ(number, 12);
    // A section named twice is one section.
    EXPECT_TRUE(file.intValue("Settings", "ChordThreshold", number));
    EXPECT_EQ(number, 70);
    // A missing key and a key asked for in the wrong section both answer false.
    EXPECT_FALSE(file.value("Settings", "missing", text));
    EXPECT_FALSE(file.value("Other", "DragThreshold", text));
}

TEST_F(PlConfigFileTest, savesWhatItLoadsAndKeepsLineBreaksInValues)
{
    PlConfigFile file;
    file.setValue("", "Language", "ca-ES");
    file.setIntValue("Settings", "BackgroundColor", 0xFFFFFF);
    file.setValue("Recent File List", "File1", "/odd\nname\\with breaks.qrv");
    // The folders sub/dir do not exist yet, so this save is expected to create them.
    ASSERT_TRUE(file.save(folder + "/sub/dir/b.conf"));
    PlConfigFile again;
    ASSERT_TRUE(again.load(folder + "/sub/dir/b.conf"));
    std::string text;
    ASSERT_TRUE(again.value("Recent File List", "File1", text));
    // The newline and the backslash come back unchanged, so the writer must encode both in a way
    // the reader undoes.
    EXPECT_EQ(text, "/odd\nname\\with breaks.qrv");
    ASSERT_TRUE(again.value("", "Language", text));
    EXPECT_EQ(text, "ca-ES");
    ASSERT_TRUE(again.save(folder + "/c.conf"));
    // Saving what was loaded gives the same bytes as the first save, so load followed by save
    // changes nothing.
    EXPECT_EQ(read("sub/dir/b.conf"), read("c.conf"));
}

// Signed decimal with blanks around it is accepted; anything up to 4294967295 fits by wrapping
// into int, so "4294967295" reads as -1, while 4294967296, anything below -2147483648, hex,
// fractions and stray letters are refused.
TEST_F(PlConfigFileTest, numbersMustBeDecimalAndFit32Bits)
{
    struct Case
    {
        const char* text;
        bool read;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"150", true, 150},
        {"-1", true, -1},
        {"+7", true, 7},
        {" 42 ", true, 42},
        {"16777215", true, 0xFFFFFF},
        {"4294967295", true, -1},  // the colour 0xFFFFFFFF
        {"-2147483648", true, -2147483647 - 1},
        {"4294967296", false, 0},
        {"1099511627776", false, 0},  // 2^40
        {"-2147483649", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        // The value 12345 is a marker: a refused text must leave out exactly as it was.
        int out = 12345;
        EXPECT_EQ(PlConfigFile::parseInt32(c.text, out), c.read) << '"' << c.text << '"';
        EXPECT_EQ(out, c.read ? c.value : 12345) << '"' << c.text << '"';
    }
}

TEST_F(PlConfigFileTest, aFailedSaveLeavesTheOldFileAsItWas)
{
    write("d.conf", "[Settings]\nDragThreshold=5\n");
    std::string before = read("d.conf");
    PlConfigFile file;
    ASSERT_TRUE(file.load(folder + "/d.conf"));
    file.setIntValue("Settings", "DragThreshold", 99);
    // Only the folder is locked; d.conf itself stays writable, and the save is still expected to
    // fail with the old text untouched.
    ReadOnlyFolder locked(folder);
    if (!locked.works())
        GTEST_SKIP() << "this file system lets the folder be written";
    EXPECT_FALSE(file.save(folder + "/d.conf"));
    EXPECT_EQ(read("d.conf"), before);
}

// A settings file kept elsewhere and linked into the settings folder stays
// linked and gets the values; one shared with the group alone stays so; one
// made read-only is not replaced.
TEST_F(PlConfigFileTest, aSaveKeepsTheLinkTheModeAndAReadOnlyFile)
{
    // S_ISLNK on this result below shows that entryMode reports the link itself and not the file
    // it points to.
    const auto modeOf = [&](const std::string& name) { return entryMode(folder + "/" + name); };
    PlConfigFile file;
    file.setIntValue("Settings", "DragThreshold", 9);

    write("kept.conf", "[Settings]\nDragThreshold=5\n");
    ASSERT_EQ(::chmod((folder + "/kept.conf").c_str(), 0640), 0);
    // The link target is relative, so it resolves to kept.conf in the same folder.
    ASSERT_EQ(::symlink("kept.conf", (folder + "/linked.conf").c_str()), 0);
    ASSERT_TRUE(file.save(folder + "/linked.conf"));
    EXPECT_TRUE(S_ISLNK(modeOf("linked.conf")));
    // The target holds exactly the new content and the link is still a link, so the save writes
    // through the link and does not replace it.
    EXPECT_EQ(read("kept.conf"), "[Settings]\nDragThreshold=9\n");
    // Masking with 07777 drops the file-type bits, leaving only the permission and special bits to
    // compare.
    EXPECT_EQ(modeOf("kept.conf") & 07777, 0640u);

    write("locked.conf", "[Settings]\nDragThreshold=5\n");
    ASSERT_EQ(::chmod((folder + "/locked.conf").c_str(), 0444), 0);
    // Mode 0444 makes the save fail, and the test then checks that neither the text nor the mode
    // changed.
    EXPECT_FALSE(file.save(folder + "/locked.conf"));
    EXPECT_EQ(read("locked.conf"), "[Settings]\nDragThreshold=5\n");
    EXPECT_EQ(modeOf("locked.conf") & 07777, 0444u);
}

TEST_F(PlConfigFileTest, aFileThatCannotBeReadLeavesTheContent)
{
    PlConfigFile file;
    file.setValue("Settings", "AutoSave", "1");
    EXPECT_FALSE(file.load(folder + "/missing.conf"));
    // Both failed loads leave the value set before in place.
    EXPECT_FALSE(file.load(folder));  // a folder is no settings file
    std::string text;
    EXPECT_TRUE(file.value("Settings", "AutoSave", text));
}

TEST_F(PlConfigFileTest, sectionsAndValuesCanBeRemoved)
{
    PlConfigFile file;
    file.setValue("Workspace", "BasePane-32806", "x");
    file.setValue("Workspace", "Docks", "y");
    file.setValue("Toggles", "OrthoMode", "1");
    file.removeValue("Workspace", "Docks");
    EXPECT_EQ(file.names("Workspace"), std::vector<std::string>{"BasePane-32806"});
    file.removeSection("Workspace");
    EXPECT_FALSE(file.hasSection("Workspace"));
    EXPECT_TRUE(file.hasSection("Toggles"));
}

// What a file says survives a load and a save: values with blanks at either
// end or quotes of their own, and the values after an empty header, which
// belong to the section before the first header.
TEST_F(PlConfigFileTest, aSavedFileReadsBackExactlyAsItWasLoaded)
{
    // The "[]" line switches back to the unnamed section, so TopLevel joins Language there, and
    // the quoted value keeps a blank at each end.
    write("e.conf", "Language=fr-FR\n[Recent File List]\nFile1=\" /home/a/ends in a blank.qrv \"\n"
                    "[]\nTopLevel=1\n[Settings]\nDragThreshold=12\n");
    PlConfigFile file;
    ASSERT_TRUE(file.load(folder + "/e.conf"));
    std::string text;
    ASSERT_TRUE(file.value("", "TopLevel", text));
    EXPECT_EQ(text, "1");
    EXPECT_FALSE(file.value("Recent File List", "TopLevel", text));

    // Each value is one that a plain key=value line would lose or misread: blanks at either end,
    // quotes, an empty value and a trailing backslash.
    const std::string values[] = {
        " leading", "trailing ", "\tboth\t", "\"quoted\"", "\"", "  ", "", "end\\", "a \"middle\" quote",
    };
    for (size_t i = 0; i < std::size(values); ++i)
        file.setValue("Recent File List", "File" + std::to_string(i + 2), values[i]);
    // A value given to the unnamed section after the others stays in it.
    file.setValue("", "Later", "x");
    ASSERT_TRUE(file.save(folder + "/f.conf"));

    PlConfigFile again;
    ASSERT_TRUE(again.load(folder + "/f.conf"));
    EXPECT_EQ(again.sectionNames(), file.sectionNames());
    ASSERT_TRUE(again.value("Recent File List", "File1", text));
    EXPECT_EQ(text, " /home/a/ends in a blank.qrv ");
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        ASSERT_TRUE(again.value("Recent File List", "File" + std::to_string(i + 2), text));
        EXPECT_EQ(text, values[i]);
    }
    // Keys keep their order of arrival, with Later after the two keys that came from the file.
    EXPECT_EQ(again.names(""), (std::vector<std::string>{"Language", "TopLevel", "Later"}));
    EXPECT_EQ(again.names("Settings"), (std::vector<std::string>{"DragThreshold"}));
    ASSERT_TRUE(again.save(folder + "/g.conf"));
    EXPECT_EQ(read("f.conf"), read("g.conf"));
}

TEST_F(PlConfigFileTest, aFifoInPlaceOfTheFileIsRefusedAtOnce)
{
    // Opening a FIFO for reading waits until a writer appears, so answersAtOnce checks that load
    // returns without waiting and stores what it returned in answer.
    TestFifo fifo(folder + "/fifo.conf");
    ASSERT_TRUE(fifo.made);
    PlConfigFile file;
    file.setValue("Settings", "AutoSave", "1");
    // answer starts true, so a false can only come from load.
    bool answer = true;
    EXPECT_TRUE(fifo.answersAtOnce([&] { return file.load(fifo.path); }, answer));
    EXPECT_FALSE(answer);
    EXPECT_FALSE(file.save(fifo.path));
    EXPECT_TRUE(file.hasSection("Settings"));
}
