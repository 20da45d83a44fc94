#include "ShellFixture.h"

#include "BackupFolders.h"
#include "common/TestFiles.h"

#include "app/AutoSaveFolder.h"
#include "app/UiDocument.h"
#include "app/UiInstanceServer.h"
#include "app/UiMainFrame.h"
#include "app/UiStatusBar.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The names of the top-level windows on a display; reachable says whether
// the display could be opened at all.
std::vector<std::string> windowNames(const std::string& display, bool* reachable = nullptr)
{
    std::vector<std::string> names;
    Display* x = XOpenDisplay(display.c_str());
    if (reachable)
        *reachable = x != nullptr;
    if (!x)
        return names;
    Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x, children[i], netName, 0, 1024, False, utf8, &type, &format, &items, &after,
                                   &data) == Success &&
                data) {
                names.emplace_back(reinterpret_cast<char*>(data), items);
                XFree(data);
            }
        }
        XFree(children);
    }
    XCloseDisplay(x);
    return names;
}

// The file system's own clock, by the time it stamps on a file written
// now in the folder: a backup's time is told against this, not against the
// machine's clock, which a file system on another machine, or one that
// keeps coarse times, does not follow to the second.
std::time_t fileSystemNow(const std::string& folder)
{
    const std::string mark = folder + "/now.mark";
    std::ofstream(mark, std::ios::trunc) << "now";
    struct stat written;
    if (::stat(mark.c_str(), &written) != 0)
        return std::time(nullptr);
    return written.st_mtime;
}

int stavesOfActiveDocument(Quorvane& app)
{
    UiDocument* document = wxDynamicCast(app.documentManager()->GetCurrentDocument(), UiDocument);
    if (!document)
        return -1;
    for (int i = 0; i < document->document().works().count(); ++i)
        if (auto* sheet = dynamic_cast<MnSheetMusic*>(document->document().works()[i]))
            return sheet->score()->staffCount();
    return -1;
}

// From here on every flock of the process fails as on a file system
// without locks (NFS without its lock daemon); false when the system takes
// no such filter.
bool refuseFlock()
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr unsigned architecture = AUDIT_ARCH_X86_64;
#else
    constexpr unsigned architecture = AUDIT_ARCH_AARCH64;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

const char noFilter[] = "no seccomp filter here\n";

class EditorLifeTest : public ShellTest
{
protected:
    ~EditorLifeTest() override
    {
        for (pid_t pid : started) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    // Starts the editor with the fixture's user folders and the extra
    // variables; -1 when it could not be started.
    pid_t launch(const std::vector<std::string>& arguments, std::vector<std::pair<const char*, const char*>> variables)
    {
        std::vector<std::unique_ptr<ScopedVariable>> scoped;
        for (const auto& [name, value] : variables)
            scoped.push_back(std::make_unique<ScopedVariable>(name, value));
        const pid_t pid = spawnEditor(arguments, root + "/stderr.txt");
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }

    // The editor with every flock refused, as launch starts it otherwise.
    pid_t launchWithoutLocks(const std::vector<std::string>& arguments)
    {
        ArgumentVector argv = editorArguments(arguments);
        const std::string errorFile = root + "/stderr.txt";
        ScopedVariable leaks("LSAN_OPTIONS",
                             "suppressions=" QRV_SOURCE_DIR "/tests/app/lsan.supp:print_suppressions=0");
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only calls that are safe between fork and exec.
            const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (error >= 0)
                ::dup2(error, 2);
            if (!refuseFlock()) {
                (void)!::write(2, noFilter, sizeof noFilter - 1);
                ::_exit(126);
            }
            ::execv(QRV_EDITOR, argv.data());
            ::_exit(127);
        }
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }

    // Waits until the condition holds; false after the time allowed.
    static bool waitUntil(const std::function<bool()>& condition)
    {
        Clock::time_point end = Clock::now() + std::chrono::seconds(patientSeconds);
        while (!condition()) {
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // A folder as an editor killed with an unsaved edit of the file leaves
    // it: its backup holds the file with the given staves.
    std::string leaveEditOf(const std::string& file, const std::string& name, int staves)
    {
        const std::string folder = BackupFolders::leaveFolder(autoSaveFolder(), name, "");
        writeStaves(folder + "/001.qrv", staves);
        std::ofstream(folder + "/index.xml") << "<QuorvaneBackup><Document id=\"1\">" << file
                                             << "</Document></QuorvaneBackup>";
        return folder;
    }

    // The staves of each open document's first sheet, by title.
    std::map<std::string, int> stavesByTitle()
    {
        std::map<std::string, int> staves;
        for (wxDocument* d : app().documentManager()->GetDocumentsVector()) {
            UiDocument* document = wxDynamicCast(d, UiDocument);
            if (!document)
                continue;
            int count = 0;
            for (int i = 0; i < document->document().works().count() && count == 0; ++i)
                if (auto* sheet = dynamic_cast<MnSheetMusic*>(document->document().works()[i]))
                    count = sheet->score()->staffCount();
            staves[document->document().title().toNarrow(BcString::utf8CodePage)] = count;
        }
        return staves;
    }

    // True while an editor started here runs (ended ones are not reaped).
    bool anEditorRuns() const
    {
        for (pid_t pid : started) {
            siginfo_t info{};
            if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0)
                return true;
        }
        return false;
    }

    // Waits until a top-level window on the display has a name holding the
    // text; fails, naming the windows there were and what each editor
    // started here is doing, after the time allowed or as soon as no
    // editor started here runs any more.
    ::testing::AssertionResult waitForWindow(const std::string& display, const std::string& text,
                                             int seconds = patientSeconds)
    {
        Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        std::vector<std::string> seen;
        bool reachable = false;
        bool running = true;
        while (Clock::now() < end && running) {
            // Asked before the windows are looked at, so that a window an
            // editor showed just before its end is still found.
            running = anEditorRuns();
            seen = windowNames(display, &reachable);
            for (const std::string& name : seen)
                if (name.find(text) != std::string::npos)
                    return ::testing::AssertionSuccess();
            if (running)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "no window named \"" << text << "\" on " << display;
        if (running)
            failure << " within " << seconds << " s; ";
        else
            failure << ": no editor started here runs any more; ";
        if (!reachable)
            failure << "the display does not answer; ";
        failure << "the windows:";
        for (const std::string& name : seen)
            failure << " \"" << name << "\"";
        for (pid_t pid : started)
            failure << "\n" << describeProcess(pid);
        return failure;
    }

    std::string errors()
    {
        std::ifstream in(root + "/stderr.txt");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // A score of `staves` staves at root/name.
    std::string writeStaves(const std::string& path, int staves)
    {
        QuorvaneDocument document;
        document.OnNewDocument();
        MnSheetMusic* sheet = new MnSheetMusic;
        document.addWork(sheet);
        while (sheet->score()->staffCount() < staves)
            sheet->score()->insertStaff(-1);
        EXPECT_TRUE(document.saveScore(BcString(path.c_str())));
        return path;
    }

    // What a run that ended abnormally leaves: the backup of Original.qrv
    // with a second staff the file does not have. The next start opens the
    // file, gives it the backup's content and marks it modified.
    std::string leaveAnUnsavedEdit()
    {
        std::string original = writeStaves(root + "/Original.qrv", 1);
        std::filesystem::create_directories(autoSaveFolder());
        writeStaves(autoSaveFolder() + "/001.qrv", 2);
        std::ofstream index(autoSaveFolder() + "/index.xml");
        index << "<QuorvaneBackup><Document id=\"1\">" << original << "</Document></QuorvaneBackup>";
        return original;
    }

    // The index of the one running editor's backups, once its start has
    // moved what it recovered into its own folder and removed the folder
    // that held it; empty when that does not happen in the time allowed.
    std::string settledBackupIndex()
    {
        Clock::time_point end = Clock::now() + std::chrono::seconds(patientSeconds);
        while (Clock::now() < end) {
            int locks = 0;
            std::error_code error;
            for (std::filesystem::directory_iterator it(autoSaveFolder(), error), last; !error && it != last;
                 it.increment(error))
                locks += it->path().extension() == ".lock";
            const std::vector<std::string> indexes = backupIndexes();
            if (locks == 1 && indexes.size() == 1)
                return indexes[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

    // A start in this process offers the edit of leaveAnUnsavedEdit: the
    // file open with the backup's two staves, marked modified.
    void expectTheUnsavedEditBack(const std::string& original)
    {
        ASSERT_TRUE(start());
        EXPECT_EQ(stavesOfActiveDocument(app()), 2);
        UiDocument* document = wxDynamicCast(app().documentManager()->GetCurrentDocument(), UiDocument);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetFilename().utf8_string(), original);
        EXPECT_TRUE(document->IsModified());
    }

    std::string display()
    {
        const char* name = std::getenv("DISPLAY");
        return name ? name : "";
    }

    std::vector<pid_t> started;
};

// A display of its own, from an X server the test starts and ends. The
// server must not reset when its last client leaves: the test looks at its
// windows through short connections, and an editor connecting while one of
// them closes would be shut out by the reset.
class SecondDisplay
{
public:
    // The server's own messages go into logFile.
    explicit SecondDisplay(const std::string& logFile)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        std::string fd = std::to_string(ready[1]);
        ArgumentVector argv({"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                             "-noreset"});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (pid > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (!number.empty())
            name = ":" + number;
    }
    ~SecondDisplay()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string name;

private:
    pid_t pid = -1;
};

}  // namespace

TEST_F(EditorLifeTest, sigtermEndsTheEditorAndTheNextStartRecoversTheUnsavedEdit)
{
    std::string original = leaveAnUnsavedEdit();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        pid_t editor = launch({}, {});
        ASSERT_GT(editor, 0);
        // The restored document is modified: its title is marked.
        ASSERT_TRUE(waitForWindow(display(), "Original.qrv*")) << errors();
        ::kill(editor, signal);
        EXPECT_EQ(waitForExit(editor), 0) << errors();
        // Its backup stays for the next start.
        EXPECT_EQ(backupIndexes().size(), 1u);
    }

    expectTheUnsavedEditBack(original);
}

TEST_F(EditorLifeTest, aStartOnAnotherDisplayOpensItsOwnWindow)
{
    SecondDisplay second(root + "/second-display.log");
    ASSERT_FALSE(second.name.empty()) << "no second X server";
    // One editor on the test's display, holding its lock and socket.
    ASSERT_TRUE(start());
    std::string other = writeStaves(root + "/Elsewhere.qrv", 1);
    pid_t editor = launch({other}, {{"DISPLAY", second.name.c_str()}});
    ASSERT_GT(editor, 0);
    EXPECT_TRUE(waitForWindow(second.name, "Elsewhere.qrv - Quorvane"))
        << errors() << "\nthe second display's server: " << fileText(root + "/second-display.log");
    ::kill(editor, SIGTERM);
    EXPECT_EQ(waitForExit(editor), 0) << errors();
    pump(5);
    // Nothing was handed to the first.
    EXPECT_EQ(app().documentManager()->GetDocumentsVector().size(), 1u);
}

// Two editors, each on a display of its own. The first holds an unsaved
// edit (what a crash before it left); the second starts, takes none of the
// first's documents, and ends normally; the first is killed. The next start
// offers the first editor's edit.
TEST_F(EditorLifeTest, anEditorEndingNormallyLeavesTheBackupsOfAnotherThatRuns)
{
    SecondDisplay second(root + "/second-display.log");
    ASSERT_FALSE(second.name.empty()) << "no second X server";
    const std::string original = leaveAnUnsavedEdit();
    pid_t first = launch({}, {});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitForWindow(display(), "Original.qrv*")) << errors();
    const std::vector<std::string> held = {settledBackupIndex()};
    ASSERT_FALSE(held[0].empty()) << "the first editor's backups did not settle";
    const std::string index = fileText(held[0]);
    ASSERT_NE(index.find(original), std::string::npos) << index;

    pid_t other = launch({}, {{"DISPLAY", second.name.c_str()}, {"QUORVANE_EXIT_AT_IDLE", "1"}});
    ASSERT_GT(other, 0);
    EXPECT_EQ(waitForExit(other), 0) << errors();
    // It opened no document of the first's (a file it opens goes into the
    // recent files it saves at its end) and left the first's backups.
    std::string recent;
    readUser().value("Recent File List", "File1", recent);
    EXPECT_NE(recent, original);
    EXPECT_EQ(backupIndexes(), held);
    EXPECT_EQ(fileText(held[0]), index);

    ::kill(first, SIGKILL);
    EXPECT_EQ(waitForExit(first), 128 + SIGKILL);
    expectTheUnsavedEditBack(original);
}

TEST_F(EditorLifeTest, withoutAnySoundTheStartReachesItsFirstIdle)
{
    std::string sample = root + "/sample.qrv";
    ASSERT_EQ(std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample).c_str()), 0);
    pid_t editor = launch({sample}, {{"SDL_AUDIODRIVER", "no-such-driver"}, {"QUORVANE_EXIT_AT_IDLE", "1"}});
    ASSERT_GT(editor, 0);
    EXPECT_EQ(waitForExit(editor), 0) << errors();
}

TEST_F(EditorLifeTest, theBackupPassComesWithinItsPeriodWithoutAnyInput)
{
    leaveAnUnsavedEdit();
    storeUser("Settings", "AutoSave", "1");
    storeUser("Settings", "AutoSaveMinutes", "1");
    // A minute of five seconds: the test waits for passes, not for minutes.
    pid_t editor = launch({}, {{"QUORVANE_BACKUP_MINUTE_MS", "5000"}});
    ASSERT_GT(editor, 0);
    ASSERT_TRUE(waitForWindow(display(), "Original.qrv*")) << errors();
    // Recovery writes the index as the start ends; each pass writes it
    // anew, one a period. One written well after the start is a pass's.
    // When a pass falls due is told by the clock-driven cases of the backup
    // passes; here it is that one comes with no input at all, so the wait
    // allows for passes that a loaded machine holds back.
    const std::string index = settledBackupIndex();
    ASSERT_FALSE(index.empty()) << "the editor's backups did not settle";
    const std::time_t shown = fileSystemNow(root);
    Clock::time_point end = Clock::now() + std::chrono::seconds(patientSeconds);
    bool passed = false;
    while (!passed && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        struct stat now;
        passed = ::stat(index.c_str(), &now) == 0 && now.st_mtime >= shown + 3;
    }
    EXPECT_TRUE(passed) << "no backup pass within the period";
    ::kill(editor, SIGTERM);
    EXPECT_EQ(waitForExit(editor), 0) << errors();
}

// Standard error holds no warning of the toolkit or its libraries (each
// says a control was given a size or a parent the toolkit cannot use): not
// at a first start, nor at the next with the layout the first saved, nor
// with the sample score open.
TEST_F(EditorLifeTest, theStartWritesNoToolkitWarning)
{
    std::string sample = root + "/sample.qrv";
    ASSERT_EQ(std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()), 0);
    const std::vector<std::vector<std::string>> starts = {{}, {}, {sample}};
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        pid_t editor = launch(starts[i], {{"QUORVANE_EXIT_AT_IDLE", "1"}});
        ASSERT_GT(editor, 0);
        EXPECT_EQ(waitForExit(editor), 0) << errors();
        const std::string text = errors();
        for (const char* mark : {"Gtk-", "Gdk-", "GLib", "WARNING", "CRITICAL"})
            EXPECT_EQ(text.find(mark), std::string::npos) << text;
        // The first start left its layout for the next.
        EXPECT_TRUE(readUser().hasSection("Workspace"));
    }
}

// Nor at a start that imports the MusicXML file it is given or one that
// recovers a backup: each has a modified document, and ends by a signal
// once it shows. A case apart, as every start of the editor under the
// sanitizers may take minutes on a loaded machine.
TEST_F(EditorLifeTest, aStartThatImportsOrRecoversWritesNoToolkitWarning)
{
    const std::string imported = writeMusicXml("Imported.musicxml");
    struct Shown
    {
        const char* what;
        std::vector<std::string> arguments;
        const char* title;
    };
    for (const Shown& shown : {Shown{"an import", {imported}, "New 1*"}, Shown{"a recovery", {}, "Original.qrv*"}}) {
        SCOPED_TRACE(shown.what);
        if (shown.arguments.empty())
            leaveAnUnsavedEdit();
        pid_t editor = launch(shown.arguments, {});
        ASSERT_GT(editor, 0);
        ASSERT_TRUE(waitForWindow(display(), shown.title)) << errors();
        ::kill(editor, SIGTERM);
        EXPECT_EQ(waitForExit(editor), 0) << errors();
        EXPECT_EQ(errors(), "");
    }
}

// Without XDG_RUNTIME_DIR the lock and socket of the running editor go to a
// folder of the user's own that nobody else may enter; a second start on the
// display finds the first there and hands it its file.
TEST_F(EditorLifeTest, withoutARuntimeFolderThePrivateFolderHoldsTheRunningEditor)
{
    const std::string first = writeStaves(root + "/First.qrv", 1);
    const std::string second = writeStaves(root + "/Second.qrv", 1);
    pid_t editor = launch({first}, {{"XDG_RUNTIME_DIR", nullptr}});
    ASSERT_GT(editor, 0);
    ASSERT_TRUE(waitForWindow(display(), "First.qrv - Quorvane")) << errors();
    const std::string folder = "/tmp/quorvane-" + std::to_string(::getuid());
    struct stat info;
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + UiInstanceServer::lockName()));
    pid_t next = launch({second}, {{"XDG_RUNTIME_DIR", nullptr}});
    ASSERT_GT(next, 0);
    EXPECT_EQ(waitForExit(next), 0) << errors();
    EXPECT_TRUE(waitForWindow(display(), "Second.qrv - Quorvane"));
    ::kill(editor, SIGTERM);
    EXPECT_EQ(waitForExit(editor), 0) << errors();
}

// The lock and socket an editor left when it was killed, whether its process
// number is free or now another program's: no editor answers on the socket,
// and the start goes on to open its window.
TEST_F(EditorLifeTest, aLockLeftBehindWithNoEditorLetsTheStartGoOn)
{
    // A process number that was in use and is free again.
    pid_t ended = -1;
    char* const noArguments[] = {const_cast<char*>("true"), nullptr};
    ASSERT_EQ(posix_spawnp(&ended, "true", nullptr, nullptr, noArguments, environ), 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string lock = runtime + "/" + UiInstanceServer::lockName();
    const std::string socket = UiInstanceServer::socketPath();
    ASSERT_EQ(socket.rfind(runtime + "/", 0), 0u);
    for (pid_t holder : {ended, ::getpid()}) {
        SCOPED_TRACE(holder == ended ? "its process ended" : "its number is another program's");
        // As the editor writes it: its process number, only the user may read.
        std::filesystem::remove(lock);
        const int file = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(file, 0);
        const std::string number = std::to_string(holder);
        ASSERT_EQ(::write(file, number.c_str(), number.size() + 1), ssize_t(number.size() + 1));
        ::close(file);
        // A socket bound and never listened on, as a killed editor leaves it.
        std::filesystem::remove(socket);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socket.size(), sizeof address.sun_path);
        std::copy(socket.begin(), socket.end(), address.sun_path);
        int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(left, 0);
        ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(left);
        const std::string path = writeStaves(root + "/Left.qrv", 1);
        pid_t editor = launch({path}, {});
        ASSERT_GT(editor, 0);
        EXPECT_TRUE(waitForWindow(display(), "Left.qrv - Quorvane")) << errors();
        ::kill(editor, SIGTERM);
        EXPECT_EQ(waitForExit(editor), 0) << errors();
    }
}

// A period made shorter in the options counts at once: the wake set for the
// longer one does not hold the pass back. The toolkit's own loop runs
// meanwhile, which sends idle events only after some input: none comes.
TEST_F(EditorLifeTest, aShorterPeriodFromTheOptionsBringsThePassOnTime)
{
    storeUser("Settings", "AutoSave", "1");
    storeUser("Settings", "AutoSaveMinutes", "10");
    // Minutes of ten seconds: the ten minutes' wake comes 100 s after the
    // change, still far beyond the shorter period's pass.
    constexpr int minute = 10;
    ScopedVariable shortMinutes("QUORVANE_BACKUP_MINUTE_MS", "10000");
    ASSERT_TRUE(start({writeStaves(root + "/Period.qrv", 1)}));
    UiDocument* document = wxDynamicCast(app().documentManager()->GetCurrentDocument(), UiDocument);
    ASSERT_NE(document, nullptr);
    document->Modify(true);
    const std::string index = app().autoSave.folder() + "/index.xml";
    std::filesystem::remove(index);
    // What the options dialog leaves when the user chose one minute.
    app().settings.autoSaveMinutes = 1;
    const std::time_t changed = fileSystemNow(root);
    // The loop ends with the pass, or, without it, before the wake of the
    // ten minutes would bring it.
    wxGUIEventLoop loop;
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    giveUp.StartOnce((10 * minute - 5) * 1000);
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (std::filesystem::exists(index))
            loop.Exit();
    });
    look.Start(250);
    loop.Run();
    struct stat written;
    ASSERT_EQ(::stat(index.c_str(), &written), 0) << "no backup pass";
    // The pass came by the minute, not by the wake of the ten minutes.
    EXPECT_LT(written.st_mtime, changed + 10 * minute);
}

// Two editors on displays of their own hold one file, each with an edit of
// its own (the one it recovered at its start), and both end abnormally: one
// by SIGTERM, as at a logout, the other by SIGKILL once its backups were
// written. The next start offers both edits, each once, and keeps nothing of
// them once it ends normally.
TEST_F(EditorLifeTest, twoEditorsOnOneFileBothEndedAbnormallyLeaveBothEdits)
{
    SecondDisplay second(root + "/second-display.log");
    ASSERT_FALSE(second.name.empty()) << "no second X server";
    const std::string file = writeStaves(root + "/Both.qrv", 1);
    const std::string displays[] = {display(), second.name};
    const int signals[] = {SIGTERM, SIGKILL};
    pid_t editors[2];
    for (int i = 0; i < 2; ++i) {
        const std::string left = leaveEditOf(file, std::to_string(i), 2 + i);
        editors[i] = launch({}, {{"DISPLAY", displays[i].c_str()}});
        ASSERT_GT(editors[i], 0);
        ASSERT_TRUE(waitForWindow(displays[i], "Both.qrv*")) << errors();
        // The edit is in the editor's own backups before the next starts.
        ASSERT_TRUE(waitUntil([&] {
            return !std::filesystem::exists(left) && backupIndexes().size() == size_t(i + 1);
        })) << errors();
    }
    for (int i = 0; i < 2; ++i)
        ::kill(editors[i], signals[i]);
    EXPECT_EQ(waitForExit(editors[0]), 0) << errors();
    EXPECT_EQ(waitForExit(editors[1]), 128 + SIGKILL);

    ASSERT_TRUE(start());
    const std::map<std::string, int> expected = {{"Both.qrv*", 2}, {"Both (2).qrv*", 3}};
    const std::map<std::string, int> swapped = {{"Both.qrv*", 3}, {"Both (2).qrv*", 2}};
    const std::map<std::string, int> offered = stavesByTitle();
    EXPECT_TRUE(offered == expected || offered == swapped) << ::testing::PrintToString(offered);
    // Its normal end leaves no backups: a start after it offers nothing.
    stop();
    EXPECT_FALSE(std::filesystem::exists(autoSaveFolder()));
}

// Where every lock is refused (a filter makes flock fail as NFS without its
// lock daemon does) the editor still keeps its backups, and the next start,
// also without locks, tells the killed editor by its process and recovers
// them; no lock file is left over.
TEST_F(EditorLifeTest, withLocksRefusedTheBackupsAreKeptAndRecovered)
{
    const std::string original = leaveAnUnsavedEdit();
    const pid_t editor = launchWithoutLocks({});
    ASSERT_GT(editor, 0);
    const ::testing::AssertionResult shown = waitForWindow(display(), "Original.qrv*");
    if (!shown && errors() == noFilter)
        GTEST_SKIP() << "the system takes no seccomp filter";
    ASSERT_TRUE(shown) << errors();
    ASSERT_FALSE(settledBackupIndex().empty()) << "the editor's backups did not settle";
    const std::vector<std::string> locks = AutoSaveFolder::lockFiles(autoSaveFolder());
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_NE(fileText(locks[0]).find(" unlocked\n"), std::string::npos) << "held by its record alone";
    ::kill(editor, SIGKILL);
    EXPECT_EQ(waitForExit(editor), 128 + SIGKILL);

    struct LocksRefused
    {
        LocksRefused() { AutoSaveFolder::refuseLocks(ENOLCK); }
        ~LocksRefused() { AutoSaveFolder::refuseLocks(0); }
    } refused;
    expectTheUnsavedEditBack(original);
    const std::vector<std::string> now = AutoSaveFolder::lockFiles(autoSaveFolder());
    EXPECT_EQ(now.size(), 1u);
    EXPECT_TRUE(app().mainFrame()->statusPanes()->notice().empty()) << "backups are on";
    stop();
    EXPECT_FALSE(std::filesystem::exists(autoSaveFolder()));
}
