#include "foundation/BcOutputFile.h"

#include "common/TestFiles.h"
#include "common/TestFifo.h"
#include "foundation/BcString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

    // The names in the folder other than the one given.
    std::vector<std::string> othersThan(const std::string& name) const
    {
        std::vector<std::string> others;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != name)
                others.push_back(entry.path().filename().string());
        return others;
    }

    std::string folder;
};

// A user and a group number that no account of the machine has.
uid_t unusedNumber(uid_t from)
{
    for (uid_t n = from; n < from + 1000; ++n)
        if (!::getpwuid(n) && !::getgrgid(n))
            return n;
    return from;
}

// Runs the work in a child process as the user, a member of the group, who
// may not give files away; its answer.
bool asAnotherUser(uid_t user, gid_t group, const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {group};
        const bool dropped = ::setgroups(1, groups) == 0 && ::setresgid(user, user, user) == 0 &&
                             ::setresuid(user, user, user) == 0;
        ::_exit(dropped && work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Owner
{
    uid_t user;
    gid_t group;
    mode_t mode;
    bool operator==(const Owner& other) const
    {
        return user == other.user && group == other.group && mode == other.mode;
    }
};

std::ostream& operator<<(std::ostream& out, const Owner& owner)
{
    return out << owner.user << ":" << owner.group << " " << std::oct << owner.mode << std::dec;
}

Owner ownerOf(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return {uid_t(-1), gid_t(-1), 0};
    return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

}

// A new file gets the mode the process's mask leaves, whatever the mask.
TEST_F(BcOutputFileTest, aNewFileTakesTheModeTheMaskLeaves)
{
    const mode_t before = ::umask(0);
    for (mode_t mask : {mode_t(022), mode_t(027), mode_t(077), mode_t(0), mode_t(0777)}) {
        ::umask(mask);
        const std::string name = "masked-" + std::to_string(mask) + ".txt";
        EXPECT_TRUE(write(name, "new")) << std::oct << mask;
        EXPECT_EQ(modeOf(name), 0666 & ~mask) << std::oct << mask;
    }
    ::umask(before);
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

// A file shared through its group (0664, another user's) stays shared when
// it is saved: the superuser keeps its owner, group and mode; a member of
// the group, who may not give the file away, keeps its group and mode. Run
// as a user without the superuser's rights, the second half is what can be
// shown, with a group of the user's own.
TEST_F(BcOutputFileTest, aReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0) {
        std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)));
        groups.resize(size_t(::getgroups(int(groups.size()), groups.data())));
        gid_t other = ::getegid();
        for (gid_t group : groups)
            if (group != ::getegid())
                other = group;
        if (other == ::getegid())
            GTEST_SKIP() << "the user is a member of one group only";
        put("ours.txt", "old", 0664);
        ASSERT_EQ(::chown(at("ours.txt").c_str(), uid_t(-1), other), 0);
        EXPECT_TRUE(write("ours.txt", "new"));
        EXPECT_EQ(ownerOf(at("ours.txt")), (Owner{::geteuid(), other, 0664}));
        return;
    }
    const uid_t owner = unusedNumber(61000);
    const gid_t shared = unusedNumber(owner + 1);
    const uid_t member = unusedNumber(shared + 1);
    ASSERT_NE(owner, shared);
    ASSERT_NE(shared, member);
    // The member may make files in the folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const Owner before{owner, shared, 0664};
    for (const char* name : {"root.txt", "member.txt"}) {
        put(name, "old", 0664);
        ASSERT_EQ(::chown(at(name).c_str(), owner, shared), 0);
        ASSERT_EQ(ownerOf(at(name)), before);
    }

    EXPECT_TRUE(write("root.txt", "new"));
    EXPECT_EQ(read("root.txt"), "new");
    EXPECT_EQ(ownerOf(at("root.txt")), before);

    EXPECT_TRUE(asAnotherUser(member, shared, [&] { return write("member.txt", "new"); }));
    EXPECT_EQ(read("member.txt"), "new");
    EXPECT_EQ(ownerOf(at("member.txt")), (Owner{member, shared, 0664}));
    // The owner can still write the file through its group.
    EXPECT_TRUE(asAnotherUser(owner, shared, [&] { return write("member.txt", "owner's"); }));
    EXPECT_EQ(read("member.txt"), "owner's");
    EXPECT_EQ(entries(), 2);
}

// Whether the folder's file system makes unnamed files, as the writer asks
// for them: not every one does (an overlay file system before Linux 6.6,
// say), and the writer then names its files.
bool takesUnnamedFiles(const std::string& folder)
{
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) != 0)
        return false;
    const int file = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    ::close(file);
    return true;
#else
    (void)folder;
    return false;
#endif
}

// A save killed while it writes: where the system gives unnamed files it
// leaves nothing; where it does not, its named file stays until the next
// save of the target removes it. The save is killed at a known moment,
// half its bytes written, so the test holds however fast the machine is.
TEST_F(BcOutputFileTest, aSaveKilledWhileWritingLeavesNothingTheNextSaveKeeps)
{
    const bool systemMakesUnnamed = takesUnnamedFiles(folder);
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "named files");
        const std::string target = unnamed ? "unnamed.qrv" : "named.qrv";
        ASSERT_TRUE(write(target, "old"));
        int written[2];
        ASSERT_EQ(::pipe(written), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            BcOutputFile::allowUnnamed(unnamed);
            BcOutputFile file;
            const bool half = file.open(at(target)) && file.append("new ", 4);
            const char answer = half ? 'y' : 'n';
            (void)!::write(written[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        ::close(written[1]);
        char answer = 0;
        const bool told = ::read(written[0], &answer, 1) == 1;
        ::close(written[0]);
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        ASSERT_TRUE(told && answer == 'y') << "the save could not begin";

        EXPECT_EQ(read(target), "old");
        const std::vector<std::string> others = othersThan(target);
        if (unnamed && systemMakesUnnamed) {
            EXPECT_EQ(others, std::vector<std::string>());
        } else {
            ASSERT_EQ(others.size(), 1u);
            EXPECT_EQ(others[0].rfind("." + target + ".qrv-save-", 0), 0u) << others[0];
        }
        EXPECT_TRUE(write(target, "last"));
        EXPECT_EQ(read(target), "last");
        EXPECT_EQ(othersThan(target), std::vector<std::string>());
        std::filesystem::remove(at(target));
    }
}

// Saves killed at random moments, again and again: the target is always
// a whole file, old or new, and a killed save leaves at most its own file,
// named after the target, which the next save of the target removes, so
// they never pile up. (How often a kill lands between a file's naming and
// its rename depends on the machine's file system and load, so that is not
// counted here: the test above shows the save that writes leaves nothing.)
TEST_F(BcOutputFileTest, savesKilledAtRandomMomentsLeaveNothingButTheTarget)
{
    constexpr size_t size = size_t(4) << 20;
    constexpr int kills = 50;
    std::mt19937 random(57);
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "named files");
        const std::string target = unnamed ? "unnamed.qrv" : "named.qrv";
        for (int kill = 0; kill < kills; ++kill) {
            const pid_t child = ::fork();
            if (child == 0) {
                BcOutputFile::allowUnnamed(unnamed);
                // Each save writes a file of one letter throughout.
                for (char letter = 'a';; letter = letter == 'z' ? 'a' : char(letter + 1)) {
                    const std::string bytes(size, letter);
                    BcOutputFile::write(at(target), bytes.data(), bytes.size());
                }
            }
            ASSERT_GT(child, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, nullptr, 0), child);

            const std::string text = read(target);
            if (!text.empty()) {
                ASSERT_EQ(text.size(), size);
                ASSERT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "a broken file";
            }
            const std::vector<std::string> others = othersThan(target);
            ASSERT_LE(others.size(), 1u) << others[0] << " " << others[1];
            if (!others.empty()) {
                EXPECT_EQ(others[0].rfind("." + target + ".qrv-save-", 0), 0u) << others[0];
            }
        }
        // The next save removes what the last kill may have left.
        EXPECT_TRUE(write(target, "last"));
        EXPECT_EQ(othersThan(target), std::vector<std::string>());
        std::filesystem::remove(at(target));
    }
}

// A save in progress is not stale: another save of the same target, at the
// same time, leaves its file alone, and both commit.
TEST_F(BcOutputFileTest, aSaveInProgressKeepsItsFileWhileAnotherSaveOfTheTargetRuns)
{
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "named files");
        BcOutputFile::allowUnnamed(unnamed);
        BcOutputFile first;
        ASSERT_TRUE(first.open(at("both.txt")));
        EXPECT_TRUE(first.append("first", 5));
        EXPECT_TRUE(write("both.txt", "second"));
        EXPECT_EQ(read("both.txt"), "second");
        EXPECT_TRUE(first.commit());
        EXPECT_EQ(read("both.txt"), "first");
        EXPECT_EQ(entries(), 1);
    }
    BcOutputFile::allowUnnamed(true);
}
