#include "app/AutoSaveFolder.h"

#include "BackupFolders.h"
#include "common/TestOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

// An editor that ends normally removes its folder and then the shared one,
// when that is empty. An editor starting in that moment, between making
// the shared folder and its lock file there, still gets a folder of its
// own: without one it would keep no backup for its whole run.
TEST(AutoSaveFolder, aStartBesideAnEditorThatEndsStillGetsAFolderOfItsOwn)
{
    const std::string shared = testOutputDir() + "/shared";
    std::filesystem::remove_all(shared);
    std::atomic<bool> stop{false};
    std::thread ending([&] {
        while (!stop) {
            AutoSaveFolder own;
            if (own.claimNew(shared))
                own.remove();
            ::rmdir(shared.c_str());
        }
    });
    int refused = 0;
    constexpr int starts = 4000;
    for (int i = 0; i < starts; ++i) {
        AutoSaveFolder own;
        if (own.claimNew(shared))
            own.remove();
        else
            ++refused;
    }
    stop = true;
    ending.join();
    EXPECT_EQ(refused, 0) << "of " << starts << " starts";
}

namespace {

namespace fs = std::filesystem;

// Locks refused, as by a file system without a lock daemon, while it lives.
class LocksRefused
{
public:
    explicit LocksRefused(bool refused = true) { AutoSaveFolder::refuseLocks(refused ? ENOLCK : 0); }
    ~LocksRefused() { AutoSaveFolder::refuseLocks(0); }
};

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

// Whether a folder's editor still runs: its lock decides where locks work,
// its record (process, start time, boot, machine) where they do not, or
// where the holder itself could not lock.
TEST(AutoSaveFolder, aFolderIsFreeOnlyWhenItsEditorIsGone)
{
    using namespace BackupFolders;
    const pid_t self = ::getpid();
    const std::string started = startOf(self);
    struct Case
    {
        const char* name;
        std::string record;
        bool locksRefused;
        bool free;
    };
    const Case cases[] = {
        {"an earlier version's, without a record", "", false, true},
        {"an earlier version's, locks refused", "", true, true},
        {"its process gone, locks refused", goneEditor(), true, true},
        {"its number now another process's, locks refused", record(self, "1", false), true, true},
        {"of an earlier boot, locks refused", record(self, started, false, "another boot"), true, true},
        {"a running editor's, locks refused", record(self, started, false), true, false},
        {"a running editor's that could not lock, locks working", record(self, started, false), false, false},
        {"a running editor's that held the lock, now free", record(self, started, true), false, true},
        {"of another machine, locks refused", record(self, started, false, "its boot", "elsewhere"), true, false},
        {"its process gone, this machine renamed since", record(endedProcess(), "1", false, bootId(), "renamed"), true,
         true},
        {"not a record", "#!/bin/sh\n", true, true},
    };
    const std::string shared = testOutputDir() + "/shared";
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocksRefused refused(c.locksRefused);
        const std::string folder = BackupFolders::leaveFolder(shared, std::to_string(i++), c.record);
        AutoSaveFolder taker;
        ASSERT_EQ(taker.takeFree(folder + ".lock"), c.free);
        if (!c.free)
            continue;
        EXPECT_EQ(taker.path(), folder);
        // Taken, it is held by the taker: no other start takes it too.
        AutoSaveFolder another;
        EXPECT_FALSE(another.takeFree(folder + ".lock"));
        EXPECT_TRUE(taker.remove());
        EXPECT_FALSE(fs::exists(folder + ".lock"));
    }
}

// Where the file system refuses locks, claims still give each editor a
// folder of its own, and neither claims nor normal ends leave files behind.
TEST(AutoSaveFolder, withLocksRefusedEachEditorStillGetsAFolderAndNothingIsLeftBehind)
{
    LocksRefused refused;
    const std::string shared = testOutputDir() + "/shared";
    fs::remove_all(shared);
    for (int round = 0; round < 3; ++round) {
        AutoSaveFolder first;
        AutoSaveFolder second;
        ASSERT_TRUE(first.claimNew(shared));
        ASSERT_TRUE(second.claimNew(shared));
        EXPECT_NE(first.path(), second.path());
        EXPECT_FALSE(AutoSaveFolder().takeFree(first.lockPath())) << "its editor runs";
        EXPECT_EQ(AutoSaveFolder::lockFiles(shared).size(), 2u);
        EXPECT_TRUE(first.remove());
        EXPECT_TRUE(second.remove());
        EXPECT_TRUE(namesIn(shared).empty());
    }
    // What a start ended while it claimed a folder leaves goes at the next;
    // a claim that a running start is making stays.
    std::ofstream(shared + "/editor-gone01.claim") << BackupFolders::goneEditor();
    std::ofstream(shared + "/editor-runs01.claim")
        << BackupFolders::record(::getpid(), BackupFolders::startOf(::getpid()), false);
    AutoSaveFolder::removeLeftClaims(shared);
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{"editor-runs01.claim"});
}

TEST(AutoSaveFolder, aClaimThatCannotMakeItsLockFileSaysWhereAndWhyAndLeavesNothing)
{
    const std::string root = testOutputDir();
    fs::remove_all(root + "/file");
    std::ofstream(root + "/file") << "in the folder's place";
    for (const std::string& shared : {root + "/file", root + "/file/AutoSave"}) {
        SCOPED_TRACE(shared);
        AutoSaveFolder folder;
        EXPECT_FALSE(folder.claimNew(shared));
        EXPECT_FALSE(folder.isHeld());
        EXPECT_EQ(folder.failedError(), ENOTDIR);
        EXPECT_EQ(folder.failedPath().rfind(root + "/file", 0), 0u) << folder.failedPath();
    }
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"file"});
}

// Where locks are refused, two starts that find one gone editor's folder
// at the same moment never both take it: one does, the other finds it
// taken. Rounds, since the starts meet only sometimes.
TEST(AutoSaveFolder, withLocksRefusedOnlyOneOfTwoStartsAtOnceTakesAFolder)
{
    LocksRefused refused;
    const std::string shared = testOutputDir() + "/race";
    fs::remove_all(shared);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::string folder =
            BackupFolders::leaveFolder(shared, "gone" + std::to_string(round), BackupFolders::goneEditor());
        AutoSaveFolder takers[2];
        bool took[2] = {};
        std::atomic<int> ready{0};
        auto take = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            took[i] = takers[i].takeFree(folder + ".lock");
        };
        std::thread first(take, 0);
        std::thread second(take, 1);
        first.join();
        second.join();
        ASSERT_EQ(int(took[0]) + int(took[1]), 1);
        EXPECT_FALSE(fs::exists(folder + ".taking")) << "the mark of the take goes with it";
        EXPECT_TRUE(takers[took[0] ? 0 : 1].remove());
    }
}
