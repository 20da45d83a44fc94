/*
 * Tests the update check against a local HTTP server. It covers the strict reading of the version
 * file, which answers lead to a message box or to opening the download page, and that failed or
 * stalled fetches show nothing. It also checks that the start-up check follows the stored setting,
 * and that MIDI data posted from another thread arrive in order during a modal dialog. The fixture
 * points the check at the local server and restores the defaults in its destructor, after waiting
 * for the workers. Each check runs a background worker; the test waits for runningWorkers to fall
 * to zero, then calls onIdle, where the result is taken.
 */
#include "ShellFixture.h"

#include "LocalHttpServer.h"
#include "app/UiHandOff.h"
#include "app/UiUpdateCheck.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>

#include <chrono>
#include <thread>

namespace {

std::string versionFile(const std::string& attributes)
{
    // Wraps the attributes in one self-closing version element after an XML declaration, the shape
    // parseVersionFile accepts.
    return "<?xml version=\"1.0\"?><version " + attributes + "/>";
}

// Waits, letting the toolkit work, until the workers ended.
void waitForWorkers()
{
    // Polls every 10 ms for up to patientSeconds. The assertion fails the test instead of hanging
    // when a worker never ends, and it only returns from this function.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(patientSeconds);
    while (UiUpdateCheck::runningWorkers() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(UiUpdateCheck::runningWorkers(), 0);
}

class UpdateCheckTest : public ShellTest
{
protected:
    UpdateCheckTest()
    {
        UiUpdateCheck::setServer("http://", server.host());
        // The application's own update-check hook is replaced by a direct call to
        // checkUpdateResult(true, true).
        Quorvane::setUpdateCheck([](Quorvane& app) { app.checkUpdateResult(true, true); });
    }
    ~UpdateCheckTest() override
    {
        // The workers must end before the server member is destroyed, which happens after this
        // destructor body. The server is then set back to an .invalid host name, which never
        // resolves, and the limits are set back to their defaults.
        waitForWorkers();
        Quorvane::setUpdateCheck(nullptr);
        UiUpdateCheck::setServer("https://", "quorvane.invalid");
        UiUpdateCheck::setLimits(PlHttp::Limits());
    }
    // Answers with the version file, checks through Help and lets idle work
    // take the answer.
    void checkAgainst(const std::string& version, bool manual)
    {
        server.body = versionFile("file=\"quorvane.msi\" " + version);
        // Clearing both logs first means the caller sees only what this answer produced.
        boxes.texts.clear();
        launcher.opened.clear();
        // The manual flag chooses the command path, the only one that reports when this is already
        // the newest version.
        app().checkUpdateResult(true, manual);
        waitForWorkers();
        app().onIdle();
    }

    LocalHttpServer server;
};

}

TEST_F(UpdateCheckTest, theVersionFileIsReadStrictly)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool read;
        UpdateResult expected;
    };
    // "other case" shows that the file name is compared case-sensitively. "x as 0" shows that a
    // non-numeric part reads as 0. "-1" parses here, although a later test shows that such a
    // result is never taken.
    const Case cases[] = {
        {"valid", versionFile("file=\"quorvane.msi\" major=\"2\" minor=\"1\" revision=\"0\" build=\"17\""), true,
         {2, 1, 0, 17}},
        {"other case", versionFile("file=\"Quorvane.msi\" major=\"2\" minor=\"1\" revision=\"0\" build=\"17\""), false, {}},
        {"no file", versionFile("major=\"2\" minor=\"1\" revision=\"0\" build=\"17\""), false, {}},
        {"no build", versionFile("file=\"quorvane.msi\" major=\"2\" minor=\"1\" revision=\"0\""), false, {}},
        {"x as 0", versionFile("file=\"quorvane.msi\" major=\"x\" minor=\"1\" revision=\"0\" build=\"17\""), true,
         {0, 1, 0, 17}},
        {"-1", versionFile("file=\"quorvane.msi\" major=\"-1\" minor=\"1\" revision=\"0\" build=\"17\""), true,
         {-1, 1, 0, 17}},
        {"not XML", "version 2.0", false, {}},
        {"other element", "<release file=\"quorvane.msi\" major=\"2\" minor=\"1\" revision=\"0\" build=\"1\"/>", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateResult result;
        // For files that are read, only major and build are compared against the expected values.
        EXPECT_EQ(UiUpdateCheck::parseVersionFile(c.text, result), c.read);
        if (c.read) {
            EXPECT_EQ(result.major, c.expected.major);
            EXPECT_EQ(result.build, c.expected.build);
        }
    }
    std::string server;
    std::string object;
    // The port stays with the host in server and the path goes to object; a URL without a scheme
    // is refused.
    EXPECT_TRUE(PlHttp::splitUrl("https://example.org:8443/download/version.xml", server, object));
    EXPECT_EQ(server, "example.org:8443");
    EXPECT_EQ(object, "/download/version.xml");
    EXPECT_FALSE(PlHttp::splitUrl("example.org/download", server, object));
}

TEST_F(UpdateCheckTest, onlyANewerVersionAsksAndTheCommandSaysWhenThisIsTheNewest)
{
    ASSERT_TRUE(start());
    struct Case
    {
        const char* version;
        bool manual;
        bool asks;
        bool newest;
    };
    const Case cases[] = {
        {"major=\"1\" minor=\"5\" revision=\"1\" build=\"803\"", false, false, false},
        {"major=\"1\" minor=\"5\" revision=\"1\" build=\"803\"", true, false, true},
        {"major=\"1\" minor=\"5\" revision=\"1\" build=\"804\"", false, true, false},
        {"major=\"1\" minor=\"5\" revision=\"2\" build=\"0\"", false, true, false},
        {"major=\"2\" minor=\"0\" revision=\"0\" build=\"0\"", true, true, false},
        {"major=\"1\" minor=\"4\" revision=\"9\" build=\"999\"", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Answering no keeps the download page from being opened, so the launcher log stays empty.
        boxes.answer = UiMessageBoxes::no;
        checkAgainst(c.version, c.manual);
        if (c.asks) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_NE(boxes.texts[0].find("Current installed version: 1.5.1.803"), std::string::npos);
        } else if (c.newest) {
            EXPECT_EQ(boxes.texts, std::vector<std::string>{"Your version is the newest available."});
        } else {
            EXPECT_TRUE(boxes.texts.empty());
        }
        EXPECT_TRUE(launcher.opened.empty());
        // Taken once.
        boxes.texts.clear();
        // A second idle pass shows nothing, so the first pass consumed the result.
        app().onIdle();
        EXPECT_TRUE(boxes.texts.empty());
    }
    // Yes opens the page of the language chosen now.
    app().settings.language = 2;
    boxes.answer = UiMessageBoxes::yes;
    checkAgainst("major=\"1\" minor=\"6\" revision=\"0\" build=\"0\"", false);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"http://" + server.host() + "/es/download/"});
    // Confirms the path the worker requested from the server.
    EXPECT_NE(server.lastRequest.find("GET /download/version.xml"), std::string::npos);
}

TEST_F(UpdateCheckTest, failedFetchesShowNothing)
{
    ASSERT_TRUE(start());
    struct Case
    {
        const char* name;
        int status;
        std::string body;
    };
    // 404 is ignored even with a newer version. An empty body is refused. A major of -1 parses but
    // is dropped. A body preceded by 2 << 20 = 2,097,152 spaces is refused as too long.
    const Case cases[] = {
        {"404", 404, versionFile("file=\"quorvane.msi\" major=\"9\" minor=\"0\" revision=\"0\" build=\"0\"")},
        {"empty", 200, ""},
        {"-1 is never taken", 200, versionFile("file=\"quorvane.msi\" major=\"-1\" minor=\"9\" revision=\"0\" build=\"0\"")},
        {"too long", 200, std::string(2 << 20, ' ') + versionFile("file=\"quorvane.msi\" major=\"9\" minor=\"0\" revision=\"0\" build=\"0\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.status = c.status;
        server.body = c.body;
        boxes.texts.clear();
        // Every check here is manual, so even a "newest" message would appear if any result were
        // taken; an empty log means each one was dropped.
        app().checkUpdateResult(true, true);
        waitForWorkers();
        app().onIdle();
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST_F(UpdateCheckTest, aStalledServerEndsTheWorkerByTimeOutAndIdleNeverWaits)
{
    ASSERT_TRUE(start());
    server.stalled = true;
    // The server holds the worker until the test lets it go, and no time
    // limit ends it before: the idle pass comes back while the worker
    // still runs, however long the pass takes on a loaded machine.
    PlHttp::Limits limits;
    limits.connectSeconds = patientSeconds;
    limits.totalSeconds = patientSeconds;
    UiUpdateCheck::setLimits(limits);
    app().checkUpdateResult(true, true);
    // onIdle must return while the worker is still held by the server, so exactly one worker is
    // counted as still running.
    app().onIdle();
    EXPECT_EQ(UiUpdateCheck::runningWorkers(), 1);
    // Releasing the server lets the worker finish on its own.
    server.stalled = false;
    waitForWorkers();
    app().onIdle();
    EXPECT_TRUE(boxes.texts.empty());

    // A server that never answers: the time limit alone ends the worker.
    server.stalled = true;
    // Only the total limit is shortened to 2 seconds, so it alone ends the worker while the server
    // stays stalled.
    limits.totalSeconds = 2;
    UiUpdateCheck::setLimits(limits);
    app().checkUpdateResult(true, true);
    waitForWorkers();
    app().onIdle();
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(UpdateCheckTest, theStartUpCheckRunsOnlyWhenTheSettingSaysSo)
{
    for (bool check : {false, true}) {
        SCOPED_TRACE(check);
        // The setting is stored before start, when the start-up check reads it.
        storeUser("Settings", "CheckForUpdates", check ? "1" : "0");
        server.body = versionFile("file=\"quorvane.msi\" major=\"1\" minor=\"5\" revision=\"1\" build=\"803\"");
        // Counting requests relative to before makes each loop pass independent of the earlier
        // one: the difference is 1 with the setting on and 0 with it off.
        int before = server.requests;
        ASSERT_TRUE(start());
        waitForWorkers();
        EXPECT_EQ(server.requests - before, check ? 1 : 0);
        // The application is stopped so the next pass starts afresh with its own setting.
        stop();
    }
}

// --- The MIDI data's hand-off -------------------------------------------------

TEST_F(UpdateCheckTest, dataPostedFromAThreadDuringAModalDialogArriveInOrder)
{
    ASSERT_TRUE(start());
    std::vector<unsigned> arrived;
    app().setMidiDataReceiver([&](unsigned timestamp, unsigned message) {
        // The low byte and the second byte mirror how the driver packs each message, so a message
        // paired with the wrong timestamp fails here.
        EXPECT_EQ(message & 0xFFu, 0x90u);
        EXPECT_EQ((message >> 8) & 0xFFu, timestamp % 128);
        arrived.push_back(timestamp);
    });
    wxDialog dialog(nullptr, wxID_ANY, "Modal");
    std::thread driver;
    dialog.Bind(wxEVT_INIT_DIALOG, [&](wxInitDialogEvent& event) {
        event.Skip();
        // The thread starts only once the dialog has been initialised, so all 1000 posts happen
        // while ShowModal's loop runs.
        driver = std::thread([&] {
            for (unsigned i = 0; i < 1000; ++i)
                app().midiHandOff().post(i, 0x90u | ((i % 128) << 8) | (100u << 16));
        });
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(patientSeconds);
    dialog.Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
        // RequestMore keeps idle events coming, so the count and the deadline are checked even
        // when no other event arrives.
        event.RequestMore();
        if ((arrived.size() >= 1000 || std::chrono::steady_clock::now() > deadline) && dialog.IsModal())
            dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    // The thread captures by reference and must be joined before the dialog and the vector go out
    // of scope.
    driver.join();
    ASSERT_EQ(arrived.size(), 1000u);
    // Arrival order must equal posting order: the i-th element received is timestamp i.
    for (unsigned i = 0; i < 1000; ++i)
        ASSERT_EQ(arrived[i], i);
}
