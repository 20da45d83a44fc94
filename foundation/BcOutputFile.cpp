#include "foundation/BcOutputFile.h"

#include "foundation/BcString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool BcOutputFile::open(const std::string& path)
{
    abandon();
    given = path;
    failed = false;
    if (path.empty() || refusal(path) != accepted)
        return false;
    target = resolved(path);

    // mkstemp makes the file private; it gets the mode of the file it
    // replaces, or the usual mode of a new file.
    mode_t mode = 0;
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // In the target's folder, so that the rename stays on one file system
    // and replaces the target in one step.
    temporary = folderOf(target) + "/.qrv-save-XXXXXX";
    descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        temporary.clear();
        return false;
    }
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
    ok = ::close(descriptor) == 0 && ok;
    descriptor = -1;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    temporary.clear();
    return ok;
}

void BcOutputFile::abandon()
{
    if (descriptor >= 0) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
    }
    descriptor = -1;
    temporary.clear();
}
