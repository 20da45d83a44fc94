#include "app/AutoSaveFolder.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const lockPrefix = "editor-";
const char* const lockSuffix = ".lock";
constexpr int suffixLength = 5;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock file's folder: its path without ".lock".
std::string folderOfLock(const std::string& lockFile)
{
    return lockFile.substr(0, lockFile.size() - suffixLength);
}

bool isLockName(const std::string& name)
{
    const std::string prefix = lockPrefix;
    return name.size() > prefix.size() + suffixLength && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffixLength, suffixLength, lockSuffix) == 0;
}

}

AutoSaveFolder::~AutoSaveFolder()
{
    release();
}

bool AutoSaveFolder::hold(int file, const std::string& lockFile)
{
    // The lock counts only while the file is still the one under its name:
    // a start that took a free lock removes the file before letting go.
    struct stat opened;
    struct stat named;
    if (::flock(file, LOCK_EX | LOCK_NB) != 0 || ::fstat(file, &opened) != 0 ||
        ::lstat(lockFile.c_str(), &named) != 0 || !sameFile(opened, named)) {
        ::close(file);
        return false;
    }
    release();
    descriptor = file;
    lock = lockFile;
    folder = folderOfLock(lockFile);
    return true;
}

bool AutoSaveFolder::claimNew(const std::string& shared)
{
    std::error_code error;
    fs::create_directories(fs::path(shared).parent_path(), error);
    // Another editor's normal end removes the shared folder whenever it is
    // empty, also between its making here and the lock file's: the lock
    // file is then made in the folder made anew.
    if (::mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = shared + "/" + lockPrefix + "XXXXXX" + lockSuffix;
        // Close-on-exec: a program the editor starts must not hold the lock
        // after the editor ended.
        const int file = ::mkostemps(name.data(), suffixLength, O_CLOEXEC);
        if (file < 0 && errno == ENOENT && (::mkdir(shared.c_str(), 0700) == 0 || errno == EEXIST))
            continue;
        if (file < 0)
            return false;
        // A file that a start took for a free one in the instant before
        // it was locked is that start's to remove.
        if (!hold(file, name))
            continue;
        // A folder left without its lock file is no one's to give out.
        if (!fs::exists(fs::symlink_status(folder, error)))
            return true;
        ::unlink(name.c_str());
        release();
    }
    return false;
}

bool AutoSaveFolder::takeFree(const std::string& lockFile)
{
    const int file = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    return hold(file, lockFile);
}

std::vector<std::string> AutoSaveFolder::lockFiles(const std::string& shared)
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(shared, error), end; !error && it != end; it.increment(error))
        if (isLockName(it->path().filename().string()) && it->is_regular_file(error))
            found.push_back(it->path().string());
    return found;
}

bool AutoSaveFolder::remove()
{
    if (descriptor < 0)
        return false;
    std::error_code error;
    fs::remove_all(folder, error);
    const bool removed = !fs::exists(fs::symlink_status(folder, error));
    if (removed)
        ::unlink(lock.c_str());
    release();
    return removed;
}

void AutoSaveFolder::release()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    lock.clear();
    folder.clear();
}
