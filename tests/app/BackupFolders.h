#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The lock files of editors' backup folders, as an editor writes them, for
// tests that leave a folder behind as a killed editor would.
namespace BackupFolders {

inline std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

inline std::string bootId()
{
    return firstLine("/proc/sys/kernel/random/boot_id");
}

inline std::string hostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Field 22 of the process's stat line: its start time.
inline std::string startOf(pid_t pid)
{
    const std::string line = firstLine("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return field;
}

// A process number that was in use and is free again.
inline pid_t endedProcess()
{
    pid_t ended = -1;
    char* const arguments[] = {const_cast<char*>("true"), nullptr};
    if (posix_spawnp(&ended, "true", nullptr, nullptr, arguments, environ) != 0)
        return -1;
    ::waitpid(ended, nullptr, 0);
    return ended;
}

// What a lock file says of its holder; locked: it holds the file's lock too.
inline std::string record(pid_t pid, const std::string& started, bool locked, const std::string& boot = bootId(),
                          const std::string& host = hostName())
{
    return "quorvane-editor " + std::to_string(pid) + " " + started + " " + (locked ? "locked" : "unlocked") + "\n" +
           boot + "\n" + host + "\n";
}

// The record of an editor that is gone.
inline std::string goneEditor()
{
    return record(endedProcess(), "12345", false);
}

// A backup folder "editor-<name>" in shared with its lock file holding the
// record (an empty one, as earlier versions left); the folder's path.
inline std::string leaveFolder(const std::string& shared, const std::string& name, const std::string& text)
{
    const std::string folder = shared + "/editor-" + name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + ".lock", std::ios::binary | std::ios::trunc) << text;
    return folder;
}

}  // namespace BackupFolders
