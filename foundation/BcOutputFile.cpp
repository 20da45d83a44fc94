#include "foundation/BcOutputFile.h"

#include "foundation/BcString.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file a path names after its links are followed: the file itself when
// it exists, else where a dangling link points. Links are followed by hand
// only that far; a loop or a link too deep answers the path as it is.
std::string resolved(const std::string& path)
{
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string answer(real);
        std::free(real);
        return answer;
    }
    std::string at = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return at;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), link, sizeof link - 1);
        if (length <= 0)
            return at;
        const std::string pointed(link, size_t(length));
        at = pointed[0] == '/' ? pointed : folderOf(at) + "/" + pointed;
    }
    return path;
}

// A new file's name while it is written: ".<target's name>.qrv-save-"
// and random letters, so that the next save of the same target knows the
// files that a killed save left behind.
const char* const temporaryMark = ".qrv-save-";
constexpr size_t randomLetters = 6;

std::string temporaryPrefix(const std::string& target)
{
    std::string name = target.substr(target.find_last_of('/') + 1);
    // The whole name, with its random letters, must still be a valid name.
    const size_t room = NAME_MAX - std::strlen(temporaryMark) - randomLetters - 1;
    if (name.size() > room)
        name.resize(room);
    return folderOf(target) + "/." + name + temporaryMark;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process's file creation mask. Setting the mask to read it would give
// a file that another thread makes meanwhile the mode of no mask at all, so
// it is read from the kernel's account of the process where that has it.
mode_t creationMask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found && mask <= 0777)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Takes the lock of a new temporary file: false only when another save
// holds it. A file system without locks (some network and user-space ones)
// answers every attempt with an error; there no save can take another's
// file for a stale one either, so the new file is the writer's unlocked.
bool lockNewFile(int file)
{
    return ::flock(file, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// The writer of a temporary file holds a lock on it until the file is the
// target or gone. A file of the prefix whose lock is free was left by a
// save that ended before it could remove it (killed, say): it goes.
void removeStale(const std::string& prefix)
{
    const size_t slash = prefix.find_last_of('/');
    const std::string folder = prefix.substr(0, slash);
    const std::string start = prefix.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == start.size() + randomLetters && name.compare(0, start.size(), start) == 0)
            found.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& path : found) {
        int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            file = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat opened;
        struct stat named;
        // Still the file under that name: it may have become a target or
        // been removed while the lock was taken.
        if (::flock(file, LOCK_EX | LOCK_NB) == 0 && ::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::lstat(path.c_str(), &named) == 0 && sameFile(opened, named))
            ::unlink(path.c_str());
        ::close(file);
    }
}

// A file without a name in the folder, where the file system has them: a
// save killed while writing leaves nothing. Its name comes when it is
// complete (linkUnnamed), through /proc.
int openUnnamed(const std::string& folder)
{
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const int file = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file < 0)
        return -1;
    if (!lockNewFile(file)) {
        ::close(file);
        return -1;
    }
    return file;
#else
    (void)folder;
    return -1;
#endif
}

// A named new file, locked before anyone can take it for a stale one: a
// file that removeStale took in between is given up for another.
int openNamed(const std::string& prefix, std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + std::string(randomLetters, 'X');
        const int file = ::mkostemp(name.data(), O_CLOEXEC);
        if (file < 0)
            return -1;
        struct stat opened;
        struct stat named;
        if (lockNewFile(file) && ::fstat(file, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            sameFile(opened, named)) {
            path = name;
            return file;
        }
        // Whoever holds it removes it.
        ::close(file);
    }
    return -1;
}

std::string randomName(const std::string& prefix)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[randomLetters];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        const unsigned long long seed = std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid();
        for (size_t i = 0; i < randomLetters; ++i)
            bytes[i] = static_cast<unsigned char>(seed >> (i * 8));
    }
    std::string name = prefix;
    for (unsigned char byte : bytes)
        name += letters[byte % (sizeof letters - 1)];
    return name;
}

// Gives the unnamed file a name of the prefix, for the rename that follows.
bool linkUnnamed(int file, const std::string& prefix, std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = randomName(prefix);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            path = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The new file takes the owner and group of the file it replaces. Only the
// superuser may give a file away; anyone else keeps at least the group,
// which a member may give: a file shared through its group stays shared.
void keepOwner(int file, const struct stat& existing)
{
    struct stat made;
    if (::fstat(file, &made) != 0 || (made.st_uid == existing.st_uid && made.st_gid == existing.st_gid))
        return;
    if (::fchown(file, existing.st_uid, existing.st_gid) != 0)
        (void)::fchown(file, static_cast<uid_t>(-1), existing.st_gid);
}

bool writeAll(int descriptor, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

}

BcOutputFile::Refusal BcOutputFile::refusal(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return accepted;
    if (!S_ISREG(info.st_mode))
        return notRegularFile;
    if (::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return readOnly;
    // The permission check lets the superuser write anything; a file that no
    // one may write is still read-only for the editor.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return readOnly;
    return accepted;
}

BcOutputFile::Refusal BcOutputFile::refusal(const BcString& path)
{
    return refusal(std::string(path.toNarrow(BcString::systemCodePage)));
}

bool BcOutputFile::write(const std::string& path, const void* bytes, size_t size)
{
    if (size > 0 && !bytes)
        return false;
    BcOutputFile file;
    return file.open(path) && file.append(bytes, size) && file.commit();
}

bool BcOutputFile::write(const BcString& path, const void* bytes, size_t size)
{
    return write(std::string(path.toNarrow(BcString::systemCodePage)), bytes, size);
}

BcOutputFile::~BcOutputFile()
{
    abandon();
}

bool BcOutputFile::unnamedAllowed = true;

void BcOutputFile::allowUnnamed(bool allow)
{
    unnamedAllowed = allow;
}

bool BcOutputFile::open(const BcString& path)
{
    return open(std::string(path.toNarrow(BcString::systemCodePage)));
}

bool BcOutputFile::open(const std::string& path)
{
    abandon();
    given = path;
    failed = false;
    if (path.empty() || refusal(path) != accepted)
        return false;
    target = resolved(path);

    // The new file gets the mode of the file it replaces, or the usual mode
    // of a new file.
    mode_t mode = 0;
    struct stat existing;
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    if (replacing) {
        mode = existing.st_mode & 07777;
    } else {
        mode = 0666 & ~creationMask();
    }
    // The target is replaced by a new file, never written in place, so that
    // a failure at any moment leaves the old file whole. Its other hard
    // links, if it has any, go on naming the old file: a broken link is the
    // price of never leaving a half-written one.
    prefix = temporaryPrefix(target);
    removeStale(prefix);
    descriptor = unnamedAllowed ? openUnnamed(folderOf(target)) : -1;
    if (descriptor < 0)
        descriptor = openNamed(prefix, temporary);
    if (descriptor < 0)
        return false;
    if (replacing)
        keepOwner(descriptor, existing);
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(descriptor, mode) != 0) {
        abandon();
        return false;
    }
    return true;
}

bool BcOutputFile::append(const void* bytes, size_t size)
{
    if (descriptor < 0 || failed)
        return false;
    if (size > 0 && !writeAll(descriptor, static_cast<const char*>(bytes), size))
        failed = true;
    return !failed;
}

bool BcOutputFile::commit()
{
    if (descriptor < 0)
        return false;
    bool ok = !failed && ::fsync(descriptor) == 0;
    // An unnamed file gets its name only now, for the moment of the rename.
    if (ok && temporary.empty())
        ok = linkUnnamed(descriptor, prefix, temporary);
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok && !temporary.empty())
        ::unlink(temporary.c_str());
    // The lock goes last, once the name is the target's.
    ok = ::close(descriptor) == 0 && ok;
    descriptor = -1;
    temporary.clear();
    return ok;
}

void BcOutputFile::abandon()
{
    if (descriptor >= 0) {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        ::close(descriptor);
    }
    descriptor = -1;
    temporary.clear();
}
