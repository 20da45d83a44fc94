/*
 * Gives each shell test a user of its own: a scratch folder holds config, machine, runtime and
 * data folders, the XDG variables point at them, and the destructor removes it all. start() builds
 * the application in this process with the fixture's fakes or the services a test chose, installs
 * it as the toolkit's instance and runs its start-up. stop() closes the main frame, runs shut-down
 * and puts the previous instance back, so every start needs a stop. pump() and the waits drive the
 * toolkit's events by hand. spawnEditor, waitForExit and describeProcess run the editor as a
 * separate process and report on one that hangs.
 */
#include "ShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiMidi.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"

#include <wx/evtloop.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

ShellTest::ShellTest()
{
    // mkdtemp replaces the six X's in place and creates the folder, so the pattern must be a
    // writable array rather than a literal.
    char pattern[] = "/tmp/qrv-shell-XXXXXX";
    root = ::mkdtemp(pattern);
    configHome = root + "/config";
    machineDirs = root + "/machine";
    runtime = root + "/run";
    dataHome = root + "/data";
    // Only these three are created here; dataHome is only pointed at.
    std::filesystem::create_directories(configHome);
    std::filesystem::create_directories(machineDirs);
    std::filesystem::create_directories(runtime);
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", machineDirs.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    localeRoot = QRV_LOCALE_DIR;
}

ShellTest::~ShellTest()
{
    // A test that never called stop() still gets its application shut down, and the toolkit
    // instance restored, before the folders go.
    if (application)
        stop();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root, ignored);
}

ArgumentVector editorArguments(const std::vector<std::string>& arguments)
{
    // The editor's own path comes first, as argv[0].
    std::vector<std::string> all = {QRV_EDITOR};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return ArgumentVector(std::move(all));
}

pid_t spawnEditor(const std::vector<std::string>& arguments, const std::string& errorFile)
{
    ArgumentVector argv = editorArguments(arguments);
    // The child inherits this through environ at spawn time; the destructor restores this
    // process's value when the function returns.
    ScopedVariable leaks("LSAN_OPTIONS", "suppressions=" QRV_SOURCE_DIR "/tests/app/lsan.supp:print_suppressions=0");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is opened only in the child, truncating what an earlier run left in the file.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1; every failure is mapped to -1 so callers
    // test one value.
    if (posix_spawn(&pid, QRV_EDITOR, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

namespace {

std::string firstLineOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The output of a command, its standard error included.
std::string outputOf(const std::string& command)
{
    std::string output;
    // Standard error is merged by the shell; when popen fails the result is empty.
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        ::pclose(pipe);
    }
    return output;
}

}  // namespace

std::string describeProcess(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    std::string state;
    std::ifstream status(folder + "/status");
    // rfind at position 0 tests for a prefix; the last matching line wins.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("State:", 0) == 0)
            state = line;
    // Without a readable status file the process is treated as gone.
    if (state.empty())
        return "";
    std::string text = "process " + std::to_string(pid) + ": " + state + ", waiting in \"" +
                       firstLineOf(folder + "/wchan") + "\"\n";
    // gdb runs only when the shell finds it; timeout bounds the attach, and grep keeps thread
    // headers and frame lines, at most 25 frames per thread.
    if (std::system("command -v gdb >/dev/null 2>&1") == 0)
        text += outputOf("timeout 120 gdb -q -batch -p " + std::to_string(pid) +
                         " -ex 'thread apply all bt 25' | grep -E '^(Thread|#)'");
    return text;
}

std::vector<std::string> ShellTest::backupIndexes() const
{
    std::vector<std::string> indexes;
    std::error_code error;
    // Any error, a missing AutoSave folder included, ends the loop and leaves the list as it
    // stands.
    for (std::filesystem::directory_iterator it(autoSaveFolder(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string index = it->path().string() + "/index.xml";
        if (std::filesystem::is_regular_file(index, error))
            indexes.push_back(index);
    }
    // Sorted, since directory iteration order is unspecified.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void ShellTest::storeUser(const std::string& section, const std::string& name, const std::string& value)
{
    PlConfigFile file;
    // Loaded first so the file's other values survive; a failed save ends only this helper.
    file.load(userFile());
    file.setValue(section, name, value);
    ASSERT_TRUE(file.save(userFile()));
}

void ShellTest::storeMachineLanguage(const std::string& tag)
{
    PlConfigFile file;
    // Unlike storeUser, the machine file is rewritten with this one value.
    file.setValue("", "Language", tag);
    ASSERT_TRUE(file.save(machineDirs + "/Tolmarin/Quorvane.conf"));
}

PlConfigFile ShellTest::readUser() const
{
    PlConfigFile file;
    file.load(userFile());
    return file;
}

std::string ShellTest::writeScore(const std::string& name)
{
    QuorvaneDocument document;
    document.OnNewDocument();
    document.addWork(new MnSheetMusic);
    std::string path = root + "/" + name;
    // EXPECT rather than ASSERT, so the path is still returned.
    EXPECT_TRUE(document.saveScore(BcString::fromFileName(path.c_str())));
    return path;
}

std::string ShellTest::writeMusicXml(const std::string& name)
{
    std::string path = root + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // One part and one measure: divisions 1 and duration 4 make a single whole note.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>"
           "<score-part id=\"P1\"><part-name>Flute</part-name></score-part></part-list><part id=\"P1\">"
           "<measure number=\"1\"><attributes><divisions>1</divisions><clef><sign>G</sign><line>2</line></clef>"
           "</attributes><note><pitch><step>A</step><octave>4</octave></pitch><duration>4</duration>"
           "<type>whole</type></note></measure></part></score-partwise>\n";
    return path;
}

bool ShellTest::start(std::vector<std::string> arguments)
{
    QuorvaneServices services;
    services.player = playerService;
    services.playback = playbackService;
    // The fake MIDI port by default; a test's midiService replaces both input and midi.
    services.midiInput = &midiInput;
    if (midiService) {
        services.midiInput = midiService;
        services.midi = midiService;
    }
    services.localeRoot = localeRoot;
    services.endsProcess = false;
    // As the program's main hands them over.
    services.hasCommandLine = true;
    services.commandLine = arguments;
    // Saved before the swap so stop() can restore it.
    toolkitApp = wxApp::GetInstance();
    application = new Quorvane(services);
    wxApp::SetInstance(application);
    // Kept as a member so the strings behind the char pointers outlive this call.
    argumentStore = {"quorvane"};
    argumentStore.insert(argumentStore.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentStore)
        argv.push_back(argument.data());
    // The toolkit gets what the program's main hands it.
    std::vector<char*> readable = Quorvane::readableArguments(int(argv.size()), argv.data());
    // The count leaves out readable's last entry.
    application->argc = int(readable.size()) - 1;
    application->argv.Init(application->argc, readable.data());
    bool started = application->OnInit();
    // A failed start is undone at once, so the toolkit instance is back for the destructor and
    // later tests.
    if (started)
        pump();
    else
        stop();
    return started;
}

void ShellTest::stop()
{
    if (!application)
        return;
    if (UiMainFrame* frame = application->mainFrame())
        frame->Close(true);
    // Delivers the close events before OnExit runs.
    pump();
    application->OnExit();
    wxApp::SetInstance(toolkitApp);
    delete application;
    application = nullptr;
    // The toolkit's application destructor forgets the current instance,
    // whichever it is; the next test's windows need the plain one back.
    wxApp::SetInstance(toolkitApp);
}

bool ShellTest::pumpUntil(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // A condition already true returns at once; otherwise each try costs a pump round and at least
    // 10 ms.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pump(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int ShellTest::waitForExit(pid_t pid, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // WNOHANG only polls; a child killed by signal 9 reads as 137.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Pumps only while this test's application is the toolkit's instance.
        if (application && wxApp::GetInstance() == application)
            pump(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // ADD_FAILURE lets the test go on; the blocking waitpid after the kill reaps the child.
    ADD_FAILURE() << "still running after " << seconds << " s:\n" << describeProcess(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

void ShellTest::pump(int rounds)
{
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoop> loop;
    // Outside a running main loop none is active; a temporary one lets Pending and Dispatch work
    // and is unset before it is destroyed.
    if (!active) {
        loop = std::make_unique<wxEventLoop>();
        wxEventLoopBase::SetActive(loop.get());
    }
    for (int i = 0; i < rounds; ++i) {
        // Each round: queued handler events, then native events, then idle work.
        wxTheApp->ProcessPendingEvents();
        while (wxEventLoopBase::GetActive()->Pending())
            wxEventLoopBase::GetActive()->Dispatch();
        wxTheApp->ProcessIdle();
    }
    if (loop)
        wxEventLoopBase::SetActive(nullptr);
}
