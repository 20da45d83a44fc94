#include "foundation/BcInputFile.h"

#include "foundation/BcString.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

int BcInputFile::open(const BcString& path, long long maxSize, long long& size)
{
    return open(std::string(path.toNarrow(BcString::systemCodePage)), maxSize, size);
}

int BcInputFile::open(const std::string& name, long long maxSize, long long& size)
{
    if (name.empty())
        return -1;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    // Checked on the descriptor, so the file checked is the file read.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<long long>(info.st_size) > maxSize) {
        ::close(fd);
        return -1;
    }
    // Reads of a regular file block as usual; the flag was only for the open.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<long long>(info.st_size);
    return fd;
}

long long BcInputFile::readAt(int fd, long long offset, void* into, long long count)
{
    if (offset < 0 || count < 0 || count > LLONG_MAX - offset)
        return -1;
    unsigned char* const bytes = static_cast<unsigned char*>(into);
    long long done = 0;
    while (done < count) {
        long long want = count - done;
        if (want > (1LL << 30))
            want = 1LL << 30;
        const ssize_t got = ::pread(fd, bytes + done, static_cast<size_t>(want), static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Reads the file's size bytes from its start; false when a read fails or
// the file is longer or shorter. A file that grew or shrank while it was
// read is not the file checked.
static bool readWhole(int fd, unsigned char* into, long long size)
{
    unsigned char extra = 0;
    return BcInputFile::readAt(fd, 0, into, size) == size && BcInputFile::readAt(fd, size, &extra, 1) == 0;
}

// A descriptor for reading the whole file, whose length must fit an int.
static int openWhole(const std::string& path, long long maxSize, long long& size)
{
    return BcInputFile::open(path, maxSize > INT_MAX ? INT_MAX : maxSize, size);
}

bool BcInputFile::readAll(const BcString& path, long long maxSize, BcArray<unsigned char>& bytes)
{
    return readAll(std::string(path.toNarrow(BcString::systemCodePage)), maxSize, bytes);
}

bool BcInputFile::readAll(const BcString& path, long long maxSize, std::string& bytes)
{
    long long size = 0;
    int fd = openWhole(std::string(path.toNarrow(BcString::systemCodePage)), maxSize, size);
    if (fd < 0)
        return false;
    const bool read = readAll(fd, size, bytes);
    ::close(fd);
    return read;
}

bool BcInputFile::readAll(int fd, long long size, std::string& bytes)
{
    if (size < 0)
        return false;
    std::string content(static_cast<size_t>(size), '\0');
    if (!readWhole(fd, reinterpret_cast<unsigned char*>(content.data()), size))
        return false;
    bytes = std::move(content);
    return true;
}

bool BcInputFile::readAll(int fd, long long size, std::unique_ptr<char[]>& bytes)
{
    if (size < 0 || static_cast<unsigned long long>(size) >= SIZE_MAX)
        return false;
    std::unique_ptr<char[]> content(new char[static_cast<size_t>(size) + 1]);
    if (!readWhole(fd, reinterpret_cast<unsigned char*>(content.get()), size))
        return false;
    content[static_cast<size_t>(size)] = '\0';
    bytes = std::move(content);
    return true;
}

bool BcInputFile::readAll(const std::string& path, long long maxSize, BcArray<unsigned char>& bytes)
{
    long long size = 0;
    int fd = openWhole(path, maxSize, size);
    if (fd < 0)
        return false;

    BcArray<unsigned char> content(1024);
    content.setCapacity(static_cast<int>(size));
    if (content.capacity() != static_cast<int>(size)) {
        ::close(fd);
        return false;
    }
    const bool read = readWhole(fd, content.data(), size);
    ::close(fd);
    if (!read)
        return false;
    content.setSize(static_cast<int>(size));
    bytes = std::move(content);
    return true;
}
