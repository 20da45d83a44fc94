#pragma once

#include "foundation/BcArray.h"

#include <memory>
#include <string>

class BcString;

// Opening files that come from outside. Only regular files are read, and the
// open never blocks: a FIFO, a device or a folder is refused at once rather
// than waited on or taken for a file of absurd length. Sizes stay in 64 bits
// until they are checked against what the caller can hold.
class BcInputFile
{
public:
    // A descriptor open for reading on the regular file at path, or -1 when
    // the file cannot be opened, is not a regular file or holds more than
    // maxSize bytes. size receives the file's size on success. The caller
    // closes the descriptor.
    static int open(const BcString& path, long long maxSize, long long& size);
    // The same with the path as the system's bytes.
    static int open(const std::string& path, long long maxSize, long long& size);

    // The whole regular file in bytes, replacing their content. False, with
    // bytes untouched, when open refuses the file, a read fails, or the file
    // changes its length while it is read. maxSize is at most the largest
    // int, the most an array can hold.
    static bool readAll(const BcString& path, long long maxSize, BcArray<unsigned char>& bytes);
    static bool readAll(const std::string& path, long long maxSize, BcArray<unsigned char>& bytes);
    // The same into a text, for readers that work on the bytes in place.
    static bool readAll(const BcString& path, long long maxSize, std::string& bytes);
    // The same from a descriptor that open made, whose size it gave; the
    // descriptor stays open, for a reader that comes back to the file.
    static bool readAll(int fd, long long size, std::string& bytes);
    // The same into new memory of size bytes and a zero after them, which
    // is not cleared first: a large file's memory is written once.
    static bool readAll(int fd, long long size, std::unique_ptr<char[]>& bytes);

    // Reads up to count bytes from offset on, without moving the
    // descriptor's position; answers how many, fewer only where the file
    // ends, or -1 when a read fails or the range is negative or past the
    // largest offset.
    static long long readAt(int fd, long long offset, void* into, long long count);
};
