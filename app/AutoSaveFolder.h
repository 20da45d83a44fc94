#pragma once

#include <string>
#include <vector>

// The backup folder of one running editor, inside the folder all editors
// share. Beside it stands its lock file ("editor-XXXXXX.lock" beside the
// folder "editor-XXXXXX"), locked (flock) for as long as its editor runs:
// the system lets the lock go when the editor ends, however it ends, so a
// folder whose lock is free is a crashed or killed editor's, and the next
// start takes it, once, to recover its documents. An editor never touches a
// folder whose lock is held.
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
    // False when no lock file could be made and locked.
    bool claimNew(const std::string& shared);
    // The folder of a lock file whose lock is free; false when its editor
    // still runs or another start took it first.
    bool takeFree(const std::string& lockFile);
    // The lock files in shared, held or free.
    static std::vector<std::string> lockFiles(const std::string& shared);

    bool isHeld() const { return descriptor >= 0; }
    const std::string& path() const { return folder; }
    const std::string& lockPath() const { return lock; }

    // The folder with its content, then the lock file; false, the lock file
    // staying for the next start, when the folder could not be deleted.
    // Either way the lock is let go.
    bool remove();
    // Lets the lock go, the files staying.
    void release();

private:
    bool hold(int file, const std::string& lockFile);

    int descriptor = -1;
    std::string lock;
    std::string folder;
};
