#pragma once

#include <cstddef>
#include <string>

class BcString;

// Writing the files a user names. Every writer of the program goes through
// here: the bytes go to a new file in the target's folder, which is renamed
// over the target once every byte is on disk, so a failure at any point
// leaves the old file as it was. A symbolic link is written through to the
// file it names and stays a link; the file replaced keeps its permissions,
// its owner where the user may give it and its group where the user is a
// member. A target that is not a regular file (a FIFO, a device, a folder)
// or that is read-only is refused before anything is written.
//
// The new file has no name while it is written, where the file system
// allows (a save killed then leaves nothing); elsewhere it is named after
// the target, and the next save of the same target removes what a killed
// save left.
//
// Paths are the system's bytes; a BcString path is taken through its
// system code page.
class BcOutputFile
{
public:
    enum Refusal
    {
        accepted,        // no file there, or a regular file that may be replaced
        notRegularFile,  // a FIFO, a device, a folder or a socket
        readOnly         // a file the user may not write, or on a read-only mount
    };

    // Why the file at path may not be replaced; accepted when it may (a
    // missing file included: whether it can be made shows when it is).
    static Refusal refusal(const std::string& path);
    static Refusal refusal(const BcString& path);

    // Replaces the file at path by the bytes; false, the old file as it was,
    // when the target is refused or a step fails.
    static bool write(const std::string& path, const void* bytes, size_t size);
    static bool write(const BcString& path, const void* bytes, size_t size);

    // The same in pieces: open, append as often as needed, commit. A file
    // destroyed or abandoned before commit leaves no trace.
    BcOutputFile() = default;
    ~BcOutputFile();
    BcOutputFile(const BcOutputFile&) = delete;
    BcOutputFile& operator=(const BcOutputFile&) = delete;

    // Makes the new file for the target; false when the target is refused or
    // its folder takes no new file.
    bool open(const std::string& path);
    bool open(const BcString& path);
    // False once any append failed; commit then fails too.
    bool append(const void* bytes, size_t size);
    // Syncs the new file and renames it over the target.
    bool commit();
    // Removes the new file; the target stays as it was.
    void abandon();
    bool isOpen() const { return descriptor >= 0; }
    // The path given to open.
    const std::string& path() const { return given; }

    // Tests: false makes every new file a named one, as on a file system
    // without unnamed files.
    static void allowUnnamed(bool allow);

private:
    int descriptor = -1;
    bool failed = false;
    std::string given;
    std::string target;
    std::string prefix;     // of the temporary file's name
    std::string temporary;  // its name; empty while it has none
    static bool unnamedAllowed;
};
