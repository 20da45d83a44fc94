/*
 * Tests how the player builds and searches its list of places for the instrument bank. A table of
 * cases checks MpBankPlaces::forProgram. It expects the folder beside the program first, then the
 * share folder of the program's prefix, then each absolute data folder; standard folders stand in
 * when the data dirs are unset or empty, and a place reached twice appears once. A second test
 * writes a bank into every place in a scratch folder and takes the banks away one by one, so
 * openFirst must report the earliest place still holding one. The last test runs a real MpPlayer
 * with XDG_DATA_DIRS set through ScopedEnvironment, and both helpers undo their changes when they
 * go out of scope.
 */
#include "playback/MpBankPlaces.h"
#include "common/TestOutput.h"
#include "playback/MpPlayerTestSupport.h"
#include "playback/SfFileStream.h"
#include "common/TestText.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string bankName = "Instruments.sf2";

struct PlacesCase
{
    const char* name;
    const char* programFolder;
    // Null and "" both expect /usr/local/share then /usr/share after the two program places.
    const char* dataDirs; // null: unset
    std::vector<std::string> places;
};

class MpBankPlacesListTest : public ::testing::TestWithParam<PlacesCase>
{
};

TEST_P(MpBankPlacesListTest, looksBesideThenInThePrefixThenInTheDataFolders)
{
    const PlacesCase& row = GetParam();
    // Vector equality checks the order of the places as well as their content.
    EXPECT_EQ(MpBankPlaces::forProgram(row.programFolder, row.dataDirs), row.places);
}

// The last argument names each instance after its row. Per the expected lists, "share::./x:/c//"
// keeps only /c: the relative and empty entries drop out, and the trailing slashes fold into one.
INSTANTIATE_TEST_SUITE_P(
    Places, MpBankPlacesListTest,
    ::testing::Values(
        PlacesCase{"installed", "/opt/q/bin", "/a:/b/",
                   {"/opt/q/bin/voices/" + bankName, "/opt/q/share/quorvane/voices/" + bankName,
                    "/a/quorvane/voices/" + bankName, "/b/quorvane/voices/" + bankName}},
        PlacesCase{"dataDirsUnsetMeansTheStandardOnes", "/opt/q/bin/", nullptr,
                   {"/opt/q/bin/voices/" + bankName, "/opt/q/share/quorvane/voices/" + bankName,
                    "/usr/local/share/quorvane/voices/" + bankName, "/usr/share/quorvane/voices/" + bankName}},
        PlacesCase{"dataDirsEmptyMeansTheStandardOnes", "/opt/q/bin", "",
                   {"/opt/q/bin/voices/" + bankName, "/opt/q/share/quorvane/voices/" + bankName,
                    "/usr/local/share/quorvane/voices/" + bankName, "/usr/share/quorvane/voices/" + bankName}},
        PlacesCase{"relativeAndEmptyEntriesAreIgnored", "/opt/q/bin", "share::./x:/c//",
                   {"/opt/q/bin/voices/" + bankName, "/opt/q/share/quorvane/voices/" + bankName,
                    "/c/quorvane/voices/" + bankName}},
        PlacesCase{"aPlaceReachedTwiceIsListedOnce", "/usr/bin", "/usr/share:/usr/local/share:/usr/share/",
                   {"/usr/bin/voices/" + bankName, "/usr/share/quorvane/voices/" + bankName,
                    "/usr/local/share/quorvane/voices/" + bankName}},
        PlacesCase{"programAtTheRoot", "/", "/d",
                   {"/voices/" + bankName, "/share/quorvane/voices/" + bankName, "/d/quorvane/voices/" + bankName}},
        PlacesCase{"unknownProgramFolderLeavesTheDataFolders", "", "/d", {"/d/quorvane/voices/" + bankName}}),
    [](const ::testing::TestParamInfo<PlacesCase>& info) { return std::string(info.param.name); });

// A scratch folder of this test process, removed with everything in it.
class ScratchFolder
{
public:
    // The process id keeps parallel test processes apart, and remove_all first clears what an
    // earlier run with the same id left behind.
    explicit ScratchFolder(const std::string& name)
        : path(testOutputDir() + "/" + std::to_string(::getpid()) + "-" + name)
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    // Without copying, only one object ever removes the folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes the bytes to the file, making its folders.
    void write(const std::string& file, const std::vector<unsigned char>& bytes) const
    {
        // Bank places lie several folders deep, so the folders are made before the file is opened.
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    const std::string path;
};

// With a bank in every place, the earliest place wins; taking the banks
// away one by one walks down the order. A folder where the bank belongs is
// passed over, not taken for a bank.
TEST(MpBankPlaces, theFirstPlaceHoldingABankIsOpened)
{
    ScratchFolder scratch("bank-places");
    const std::string prefix = scratch.path + "/prefix";
    const std::string dataDirs = scratch.path + "/first:" + scratch.path + "/second";
    const std::vector<std::string> places = MpBankPlaces::forProgram(prefix + "/bin", dataDirs.c_str());
    const std::vector<std::string> expected = {
        prefix + "/bin/voices/" + bankName, prefix + "/share/quorvane/voices/" + bankName,
        scratch.path + "/first/quorvane/voices/" + bankName, scratch.path + "/second/quorvane/voices/" + bankName};
    // ASSERT stops the test here, because the loop below relies on places being in this exact
    // order.
    ASSERT_EQ(places, expected);
    const std::vector<unsigned char> bytes = SfTestBanks::bytesOf(SfTestBanks::sineBank());
    for (const std::string& place : places)
        scratch.write(place, bytes);

    // In round n the banks before places[n] are gone, so openFirst must answer n. For example,
    // once places[0] is removed, it answers 1.
    for (size_t taken = 0; taken < places.size(); ++taken) {
        SfFileStream file;
        EXPECT_EQ(MpBankPlaces::openFirst(places, file), int(taken)) << "banks taken away: " << taken;
        EXPECT_TRUE(file.isOpen());
        file.close();
        fs::remove(places[taken]);
        // A folder now stands at places[0], so later rounds check that openFirst passes over it
        // instead of opening it.
        if (taken == 0)
            fs::create_directories(places[0]); // a folder in the bank's place
    }
    SfFileStream file;
    // With every bank removed and places[0] a folder, openFirst returns -1 and leaves the stream
    // closed.
    EXPECT_EQ(MpBankPlaces::openFirst(places, file), -1);
    EXPECT_FALSE(file.isOpen());
}

// Sets an environment variable while it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : name(name)
    {
        // The old value is saved so the destructor restores it rather than unsetting a variable
        // the environment already had.
        if (const char* old = std::getenv(name))
            previous = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // This keeps only the pointer, so the name must outlive the object; here it is a string
    // literal.
    const char* name;
    std::optional<std::string> previous;
};

// The player without a bank path looks where this executable and its
// environment say: without a bank anywhere its reason names every place;
// a bank in a data folder of $XDG_DATA_DIRS is found and plays; a damaged
// bank in an earlier place is reported rather than passed over.
TEST(MpBankPlaces, thePlayerLooksFromItsExecutableAndItsEnvironment)
{
    char executable[4096];
    // readlink writes no terminator and returns -1 on failure. The length it returns bounds the
    // string, and ASSERT_GT catches the failure.
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    const fs::path programFolder = fs::path(std::string(executable, size_t(length))).parent_path();
    const std::string beside = programFolder.string() + "/voices/" + bankName;
    const std::string installed = programFolder.parent_path().string() + "/share/quorvane/voices/" + bankName;
    // A bank in either of the first two places would be opened before the scratch data folders,
    // and the test would mean nothing.
    ASSERT_FALSE(fs::exists(beside)) << "a bank beside the test program hides the data folders";
    ASSERT_FALSE(fs::exists(installed)) << "a bank in the test program's prefix hides the data folders";

    ScratchFolder scratch("player-bank-places");
    const std::string first = scratch.path + "/first/quorvane/voices/" + bankName;
    const std::string second = scratch.path + "/second/quorvane/voices/" + bankName;
    // It is declared before the player, so the player is destroyed while the variable is still
    // set.
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", scratch.path + "/first:" + scratch.path + "/second");
    MpFakeOutputInstalled output;
    MpTestContext context;
    MpPlayer player;
    context.setPlayer(&player);

    EXPECT_FALSE(player.open());
    const std::string reason = narrow(player.openFailureReason());
    // Each search starts where the last match was found, so the places must appear in the reason
    // in this order.
    size_t at = 0;
    for (const std::string& place : {beside, installed, first, second}) {
        at = reason.find(place, at);
        EXPECT_NE(at, std::string::npos) << reason << "\ndoes not name, in its order, " << place;
    }
    player.close();

    const std::vector<unsigned char> bytes = SfTestBanks::bytesOf(SfTestBanks::sineBank());
    scratch.write(second, bytes);
    ASSERT_TRUE(player.open()) << narrow(player.openFailureReason());
    EXPECT_TRUE(player.keyTap(keyC4));
    EXPECT_EQ(soundingVoices(player, midiOf(keyC4)), 1);
    player.close();

    std::vector<unsigned char> damaged = bytes;
    // Halving the bytes cuts the bank short; load must reject it and return its message in damage.
    damaged.resize(damaged.size() / 2);
    std::string damage;
    ASSERT_EQ(SfTestBanks::load(damaged, &damage), nullptr);
    // first comes before second, so the damaged bank must be reported rather than skipped for the
    // good one.
    scratch.write(first, damaged);
    EXPECT_FALSE(player.open());
    BcString expected = BcStringResources::current().loadString(MpPlayer::damagedBankString);
    // The expected text is the damaged-bank resource string, with %1 filled by the path and %2 by
    // load's message.
    expected.replaceAll(BcString("%1"), BcString(first.c_str()));
    expected.replaceAll(BcString("%2"), BcString(damage.c_str()));
    EXPECT_EQ(narrow(player.openFailureReason()), narrow(expected));
    player.close();
    // The context's pointer is cleared before the player goes out of scope.
    context.setPlayer(nullptr);
}

} // namespace
