/*
 * Builds the program's file and folder paths from the XDG environment variables, the user's home
 * and /proc/self/exe. configHome, dataHome and runtimeDir fall back when their variable is unset
 * or relative, and the settings files are built from configHome and configDirs.
 */
#include "platform/PlPaths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Appended directly to a folder, so it starts with the slash.
static const char* const makerAndProduct = "/Tolmarin/Quorvane.conf";

static std::string absoluteVariable(const char* name)
{
    const char* text = std::getenv(name);
    // An unset value and a relative value both give empty, which callers treat as absent.
    return text && text[0] == '/' ? std::string(text) : std::string();
}

std::string PlPaths::configHome()
{
    std::string home = absoluteVariable("XDG_CONFIG_HOME");
    if (!home.empty())
        return home;
    const char* user = std::getenv("HOME");
    // An unset or empty HOME falls back to /tmp, giving /tmp/.config.
    return std::string(user && user[0] ? user : "/tmp") + "/.config";
}

std::string PlPaths::dataHome()
{
    std::string home = absoluteVariable("XDG_DATA_HOME");
    if (!home.empty())
        return home;
    const char* user = std::getenv("HOME");
    return std::string(user && user[0] ? user : "/tmp") + "/.local/share";
}

std::vector<std::string> PlPaths::configDirs()
{
    std::vector<std::string> dirs;
    const char* text = std::getenv("XDG_CONFIG_DIRS");
    std::string all = text ? text : "";
    size_t start = 0;
    // The <= bound lets an empty last field be seen: "/etc/xdg:rel::/opt/xdg" yields /etc/xdg and
    // /opt/xdg, with the relative and empty fields dropped.
    while (start <= all.size()) {
        size_t colon = all.find(':', start);
        if (colon == std::string::npos)
            colon = all.size();
        std::string dir = all.substr(start, colon - start);
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(dir);
        start = colon + 1;
    }
    if (dirs.empty())
        dirs.push_back("/etc/xdg");
    return dirs;
}

std::string PlPaths::userSettingsFile()
{
    return configHome() + makerAndProduct;
}

std::string PlPaths::machineSettingsFile()
{
    for (const std::string& dir : configDirs()) {
        std::string path = dir + makerAndProduct;
        struct stat info;
        // stat follows links; a folder or any other non-regular file of that name is passed over.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return path;
    }
    return std::string();
}

std::string PlPaths::runtimeDir()
{
    std::string dir = absoluteVariable("XDG_RUNTIME_DIR");
    if (!dir.empty())
        return dir;
    // Not /tmp itself: anyone may put a file there under the name we look for.
    dir = "/tmp/quorvane-" + std::to_string(::getuid());
    // EEXIST is accepted because the folder may be left from an earlier run; the checks below
    // decide whether it can be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat info;
    // lstat does not follow links, so a symbolic link at the name is rejected, as is a folder
    // owned by another user or one with any group or other permission bit set.
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return std::string();
    return dir;
}

std::string PlPaths::executableDir()
{
    char buffer[4096];
    // One byte is held in reserve; readlink writes no terminator, so the returned length builds
    // the string.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    std::string path(buffer, size_t(length));
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
