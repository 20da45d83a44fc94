#include "app/AutoSaveFolder.h"

#include "common/TestOutput.h"

#include <gtest/gtest.h>

#include <atomic>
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
