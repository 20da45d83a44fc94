#include "foundation/BcOutputFile.h"

#include "common/TestFiles.h"
#include "common/TestFifo.h"
#include "foundation/BcString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class BcOutputFileTest : public ::testing::Test
{
protected:
    BcOutputFileTest()
    {
        char pattern[] = "/tmp/qrv-output-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~BcOutputFileTest() override { std::filesystem::remove_all(folder); }

    std::string at(const std::string& name) const { return folder + "/" + name; }
    void put(const std::string& name, const std::string& text, mode_t mode)
    {
        std::ofstream(at(name), std::ios::binary) << text;
        ::chmod(at(name).c_str(), mode);
    }
    std::string read(const std::string& name) const { return fileText(at(name)); }
    mode_t modeOf(const std::string& name) const
    {
        struct stat info;
        return ::stat(at(name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    bool isLink(const std::string& name) const { return S_ISLNK(entryMode(at(name))); }
    // Entries of the folder: a write leaves no temporary file behind.
    int entries() const
    {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++count;
        return count;
    }
    bool write(const std::string& name, const std::string& text) const
    {
        return BcOutputFile::write(at(name), text.data(), text.size());
    }

    std::string folder;
};

}

TEST_F(BcOutputFileTest, aReplacedFileKeepsItsModeAndALinkKeepsPointing)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_TRUE(write("new.txt", "new"));
    EXPECT_EQ(read("new.txt"), "new");
    EXPECT_EQ(modeOf("new.txt"), 0666 & ~mask) << "the usual mode of a new file";

    put("shared.txt", "old", 0640);
    EXPECT_TRUE(write("shared.txt", "new"));
    EXPECT_EQ(read("shared.txt"), "new");
    EXPECT_EQ(modeOf("shared.txt"), 0640u);

    put("real.txt", "old", 0600);
    ASSERT_EQ(::symlink("real.txt", at("link.txt").c_str()), 0);
    EXPECT_TRUE(write("link.txt", "through"));
    EXPECT_TRUE(isLink("link.txt"));
    EXPECT_EQ(read("real.txt"), "through");
    EXPECT_EQ(modeOf("real.txt"), 0600u);

    // A link to a file not made yet makes the file it names.
    ASSERT_EQ(::symlink("later.txt", at("dangling.txt").c_str()), 0);
    EXPECT_TRUE(write("dangling.txt", "made"));
    EXPECT_TRUE(isLink("dangling.txt"));
    EXPECT_EQ(read("later.txt"), "made");
    EXPECT_EQ(entries(), 6);
}

TEST_F(BcOutputFileTest, aReadOnlyFileOrOneThatIsNoRegularFileIsRefusedAndKept)
{
    put("locked.txt", "old", 0444);
    EXPECT_EQ(BcOutputFile::refusal(at("locked.txt")), BcOutputFile::readOnly);
    EXPECT_FALSE(write("locked.txt", "new"));
    EXPECT_EQ(read("locked.txt"), "old");
    EXPECT_EQ(modeOf("locked.txt"), 0444u);

    ASSERT_EQ(::symlink("locked.txt", at("to-locked.txt").c_str()), 0);
    EXPECT_EQ(BcOutputFile::refusal(BcString(at("to-locked.txt").c_str())), BcOutputFile::readOnly);
    EXPECT_FALSE(write("to-locked.txt", "new"));
    EXPECT_EQ(read("locked.txt"), "old");

    TestFifo fifo(at("pipe"));
    ASSERT_TRUE(fifo.made);
    EXPECT_EQ(BcOutputFile::refusal(fifo.path), BcOutputFile::notRegularFile);
    bool answer = true;
    EXPECT_TRUE(fifo.answersAtOnce([&] { return write("pipe", "new"); }, answer));
    EXPECT_FALSE(answer);
    struct stat info;
    ASSERT_EQ(::lstat(fifo.path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO stays";

    EXPECT_EQ(BcOutputFile::refusal(folder), BcOutputFile::notRegularFile);
    EXPECT_FALSE(BcOutputFile::write(folder, "x", 1));
    EXPECT_EQ(BcOutputFile::refusal(at("missing.txt")), BcOutputFile::accepted);
    EXPECT_EQ(entries(), 3) << "no temporary file is left";
}

TEST_F(BcOutputFileTest, aFileWrittenInPiecesAppearsOnlyWhenCommitted)
{
    put("piece.txt", "old", 0644);
    {
        BcOutputFile file;
        ASSERT_TRUE(file.open(at("piece.txt")));
        EXPECT_TRUE(file.append("first ", 6));
        EXPECT_EQ(read("piece.txt"), "old");
        // Dropped before commit: the old file stays and nothing else.
    }
    EXPECT_EQ(read("piece.txt"), "old");
    EXPECT_EQ(entries(), 1);

    BcOutputFile file;
    ASSERT_TRUE(file.open(at("piece.txt")));
    EXPECT_TRUE(file.append("first ", 6));
    EXPECT_TRUE(file.append("second", 6));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(read("piece.txt"), "first second");
    EXPECT_FALSE(file.commit()) << "a file commits once";
    EXPECT_EQ(entries(), 1);
}
