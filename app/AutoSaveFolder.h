#pragma once

#include <string>
#include <vector>

// The backup folder of one running editor, inside the folder all editors
// share. Beside it stands its lock file ("editor-XXXXXX.lock" beside the
// folder "editor-XXXXXX"), which names its holder (process id, the process's
// start time, the machine's boot id and host name) and is locked (flock)
// for as long as the holder runs: the system lets the lock go when the
// editor ends, however it ends, so a folder whose lock is free is a crashed
// or killed editor's, and the next start takes it, once, to recover its
// documents. Where the file system refuses locks (a home on NFS without a
// lock daemon, say) the holder's record decides instead: a folder whose
// process is gone counts as free. An editor never touches a folder whose
// holder still runs.
class AutoSaveFolder
{
public:
    AutoSaveFolder() = default;
    // Lets the lock go; the files stay.
    ~AutoSaveFolder();
    AutoSaveFolder(const AutoSaveFolder&) = delete;
    AutoSaveFolder& operator=(const AutoSaveFolder&) = delete;

    // A new folder's lock, in shared (made, for the user alone, when
    // missing). The folder itself is made by its user when it is needed.
    // False when no lock file could be made, with failedPath and
    // failedError saying where and why; nothing made stays behind.
    bool claimNew(const std::string& shared);
    // The folder of a lock file whose holder is gone; false when its editor
    // still runs or another start took it first.
    bool takeFree(const std::string& lockFile);
    // The lock files in shared, held or free.
    static std::vector<std::string> lockFiles(const std::string& shared);
    // Removes what a start that was ended while it claimed or took a folder
    // left in shared.
    static void removeLeftClaims(const std::string& shared);

    bool isHeld() const { return descriptor >= 0; }
    const std::string& path() const { return folder; }
    const std::string& lockPath() const { return lock; }
    const std::string& failedPath() const { return failurePath; }
    int failedError() const { return failureError; }

    // The folder with its content, then the lock file; false, the lock file
    // staying for the next start, when the folder could not be deleted.
    // Either way the lock is let go.
    bool remove();
    // The lock file of a folder whose documents came back but which could
    // not be removed takes a name no start looks at, so that it comes back
    // once only; false when it cannot be renamed.
    static bool retire(const std::string& lockFile);
    // Lets the lock go, the files staying.
    void release();

    // Tests: every lock call fails with this error number, as on a file
    // system without locks; 0 lets them through.
    static void refuseLocks(int error);

private:
    bool fail(const std::string& where, int error);
    void holdRecord(int file, const std::string& lockFile);

    int descriptor = -1;
    std::string lock;
    std::string folder;
    std::string failurePath;
    int failureError = 0;
};
