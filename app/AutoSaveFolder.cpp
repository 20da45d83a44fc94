#include "app/AutoSaveFolder.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const lockPrefix = "editor-";
const char* const lockSuffix = ".lock";
constexpr int lockSuffixLength = 5;
// A record file before it takes a lock file's name; never listed as a lock.
const char* const claimSuffix = ".claim";
constexpr int claimSuffixLength = 6;
// The first word of a record, so that no other file reads as one.
const char* const recordMark = "quorvane-editor";
constexpr size_t recordLimit = 1024;
constexpr int claimAttempts = 100;
// The lock file of a folder restored that could not be removed.
const char* const retiredSuffix = ".restored";
// Beside a folder being taken, for as long as one start takes it.
const char* const takingSuffix = ".taking";
// A taking mark left this long is a start's that ended while it took.
constexpr long long staleTakingSeconds = 600;

int refusedLockError = 0;

// Who holds a lock file, as its record says.
struct Holder
{
    long long pid = 0;
    unsigned long long started = 0;  // clock ticks after boot
    bool locked = false;             // holds the file's flock as well
    std::string boot;
    std::string host;
};

int lockExclusive(int file)
{
    if (refusedLockError != 0) {
        errno = refusedLockError;
        return -1;
    }
    return ::flock(file, LOCK_EX | LOCK_NB);
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The start time of a process (field 22 of its stat line, counted after
// the command's closing parenthesis, which may itself hold blanks).
bool processStarted(long long pid, unsigned long long& started)
{
    const std::string line = firstLine("/proc/" + (pid > 0 ? std::to_string(pid) : std::string("self")) + "/stat");
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field))
            return false;
    started = std::strtoull(field.c_str(), nullptr, 10);
    return true;
}

const Holder& thisProcess()
{
    static const Holder self = [] {
        Holder h;
        h.pid = ::getpid();
        processStarted(0, h.started);
        h.boot = firstLine("/proc/sys/kernel/random/boot_id");
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) == 0)
            h.host = name;
        return h;
    }();
    return self;
}

std::string recordText(bool locked)
{
    const Holder& self = thisProcess();
    return std::string(recordMark) + " " + std::to_string(self.pid) + " " + std::to_string(self.started) + " " +
           (locked ? "locked" : "unlocked") + "\n" + self.boot + "\n" + self.host + "\n";
}

bool parseRecord(const std::string& text, Holder& holder)
{
    std::istringstream in(text);
    std::string mark;
    std::string mode;
    Holder h;
    if (!(in >> mark >> h.pid >> h.started >> mode) || mark != recordMark || h.pid <= 0 ||
        (mode != "locked" && mode != "unlocked"))
        return false;
    h.locked = mode == "locked";
    in.ignore(1);
    std::getline(in, h.boot);
    std::getline(in, h.host);
    holder = h;
    return true;
}

bool readRecord(int file, Holder& holder)
{
    char bytes[recordLimit];
    const ssize_t size = ::pread(file, bytes, sizeof bytes, 0);
    return size > 0 && parseRecord(std::string(bytes, size_t(size)), holder);
}

// Whether the record's process still runs. An editor of another machine
// sharing the folder cannot be asked: only its own machine recovers it.
// The boot id, new at every boot, tells this machine's records even when
// its name changed.
bool runs(const Holder& holder)
{
    const Holder& self = thisProcess();
    const bool bootsKnown = !holder.boot.empty() && !self.boot.empty();
    if (!(bootsKnown && holder.boot == self.boot)) {
        if (holder.host != self.host)
            return true;
        if (bootsKnown)
            return false;  // an earlier boot of this machine
    }
    if (self.started != 0) {
        unsigned long long started = 0;
        return processStarted(holder.pid, started) && started == holder.started;
    }
    // Without /proc: only whether the number is in use.
    return ::kill(pid_t(holder.pid), 0) == 0 || errno == EPERM;
}

bool writeAll(int file, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(file, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

// A new file in the folder under a claim name, holding this process's
// record, locked where locks work; -1, with errno, when it cannot be made.
int makeRecord(const std::string& shared, std::string& staging)
{
    staging = shared + "/" + lockPrefix + "XXXXXX" + claimSuffix;
    // Close-on-exec: a program the editor starts must not hold the lock
    // after the editor ended.
    const int file = ::mkostemps(staging.data(), claimSuffixLength, O_CLOEXEC);
    if (file < 0)
        return -1;
    const bool locked = lockExclusive(file) == 0;
    if (!writeAll(file, recordText(locked))) {
        const int error = errno ? errno : EIO;
        ::close(file);
        ::unlink(staging.c_str());
        errno = error;
        return -1;
    }
    return file;
}

bool sameFile(int file, const std::string& path)
{
    struct stat opened;
    struct stat named;
    return ::fstat(file, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// The lock file's folder: its path without ".lock".
std::string folderOfLock(const std::string& lockFile)
{
    return lockFile.substr(0, lockFile.size() - lockSuffixLength);
}

bool hasName(const std::string& name, const char* suffix, size_t suffixLength)
{
    const std::string prefix = lockPrefix;
    return name.size() > prefix.size() + suffixLength && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffixLength, suffixLength, suffix) == 0;
}

bool exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Marks the folder of the lock file as being taken by this start: a folder
// made in one step, which of two starts at the same moment only one makes.
// A mark that a start left when it ended halfway goes after a while.
bool markTaking(const std::string& lockFile)
{
    const std::string mark = folderOfLock(lockFile) + takingSuffix;
    if (::mkdir(mark.c_str(), 0700) == 0)
        return true;
    struct stat left;
    if (errno != EEXIST || ::lstat(mark.c_str(), &left) != 0 || !S_ISDIR(left.st_mode) ||
        ::time(nullptr) - left.st_mtime < staleTakingSeconds)
        return false;
    ::rmdir(mark.c_str());
    return ::mkdir(mark.c_str(), 0700) == 0;
}

void unmarkTaking(const std::string& lockFile)
{
    ::rmdir((folderOfLock(lockFile) + takingSuffix).c_str());
}

}

AutoSaveFolder::~AutoSaveFolder()
{
    release();
}

void AutoSaveFolder::refuseLocks(int error)
{
    refusedLockError = error;
}

bool AutoSaveFolder::fail(const std::string& where, int error)
{
    failurePath = where;
    failureError = error;
    return false;
}

void AutoSaveFolder::holdRecord(int file, const std::string& lockFile)
{
    release();
    descriptor = file;
    lock = lockFile;
    folder = folderOfLock(lockFile);
}

bool AutoSaveFolder::claimNew(const std::string& shared)
{
    failurePath.clear();
    failureError = 0;
    std::error_code error;
    fs::create_directories(fs::path(shared).parent_path(), error);
    // Another editor's normal end removes the shared folder whenever it is
    // empty, also between its making here and the lock file's: the lock
    // file is then made in the folder made anew.
    if (::mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(shared, errno);
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        std::string staging;
        const int file = makeRecord(shared, staging);
        if (file < 0 && errno == ENOENT && (::mkdir(shared.c_str(), 0700) == 0 || errno == EEXIST))
            continue;
        if (file < 0)
            return fail(shared, errno);
        // The record is complete before the lock file shows: a start that
        // looks at it in any instant finds its holder running.
        const std::string name = staging.substr(0, staging.size() - claimSuffixLength) + lockSuffix;
        int linked = ::link(staging.c_str(), name.c_str()) == 0 ? 0 : errno;
        if (linked != 0 && linked != EEXIST && linked != ENOENT && !exists(name))
            linked = std::rename(staging.c_str(), name.c_str()) == 0 ? 0 : errno;  // no hard links here
        ::unlink(staging.c_str());
        // A folder left without its lock file is no one's to give out.
        if (linked == 0 && exists(folderOfLock(name))) {
            ::unlink(name.c_str());
            linked = EEXIST;
        }
        if (linked == 0) {
            holdRecord(file, name);
            return true;
        }
        ::close(file);
        if (linked != EEXIST)
            return fail(name, linked);
    }
    return fail(shared, EEXIST);
}

bool AutoSaveFolder::takeFree(const std::string& lockFile)
{
    const int file = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    const int locked = lockExclusive(file) == 0 ? 0 : errno;
    Holder holder;
    // Lock files of earlier versions hold no record: their lock decides.
    const bool known = locked != EWOULDBLOCK && readRecord(file, holder);
    // A holder that could not lock the file counts while its process runs.
    const bool held = locked == EWOULDBLOCK || (known && (locked != 0 || !holder.locked) && runs(holder));
    // The lock counts only while the file is still the one under its name:
    // a start that took it replaced it with its own.
    if (held || !sameFile(file, lockFile)) {
        ::close(file);
        return false;
    }
    // Where locks do not work another start may have found the same holder
    // gone at the same moment: only the start that marks the folder as its
    // own takes it, and only while the lock file is still the one it found
    // free, not one that a start before it put in place.
    if (!markTaking(lockFile)) {
        ::close(file);
        return false;
    }
    std::string staging;
    const int mine = makeRecord(fs::path(lockFile).parent_path().string(), staging);
    const bool replaced =
        mine >= 0 && sameFile(file, lockFile) && std::rename(staging.c_str(), lockFile.c_str()) == 0;
    unmarkTaking(lockFile);
    ::close(file);
    if (!replaced || !sameFile(mine, lockFile)) {
        if (mine >= 0) {
            ::unlink(staging.c_str());
            ::close(mine);
        }
        return false;
    }
    holdRecord(mine, lockFile);
    return true;
}

std::vector<std::string> AutoSaveFolder::lockFiles(const std::string& shared)
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(shared, error), end; !error && it != end; it.increment(error))
        if (hasName(it->path().filename().string(), lockSuffix, lockSuffixLength) && it->is_regular_file(error))
            found.push_back(it->path().string());
    return found;
}

void AutoSaveFolder::removeLeftClaims(const std::string& shared)
{
    std::vector<std::string> left;
    std::error_code error;
    for (fs::directory_iterator it(shared, error), end; !error && it != end; it.increment(error))
        if (hasName(it->path().filename().string(), claimSuffix, claimSuffixLength) && it->is_regular_file(error))
            left.push_back(it->path().string());
    for (const std::string& path : left) {
        const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (file < 0)
            continue;
        Holder holder;
        // One still being written is a running start's.
        if (readRecord(file, holder) && !runs(holder))
            ::unlink(path.c_str());
        ::close(file);
    }
}

bool AutoSaveFolder::remove()
{
    if (descriptor < 0)
        return false;
    std::error_code error;
    fs::remove_all(folder, error);
    const bool removed = !exists(folder);
    if (removed)
        ::unlink(lock.c_str());
    release();
    return removed;
}

bool AutoSaveFolder::retire(const std::string& lockFile)
{
    return std::rename(lockFile.c_str(), (folderOfLock(lockFile) + retiredSuffix).c_str()) == 0;
}

void AutoSaveFolder::release()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    lock.clear();
    folder.clear();
}
