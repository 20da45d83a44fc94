/*
 * Lists the full paths where the bank file may lie: beside the executable, under its install
 * prefix and under each data folder, then opens the first one that opens. Paths are joined from
 * folders that asFolder makes end in exactly one slash, and addPlace drops any path already listed
 * while keeping first-seen order.
 */
#include "playback/MpBankPlaces.h"

#include "playback/SfFileStream.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {

const char* const bankFile = "Instruments.sf2";
const char* const defaultDataDirs = "/usr/local/share:/usr/share";

// The folder with exactly one final slash.
std::string asFolder(std::string folder)
{
    // Trailing slashes are trimmed but a lone "/" is kept: "/usr/share//" becomes "/usr/share/",
    // "/" stays "/", and "" becomes "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The folder above an absolute folder ("/" stays "/"), found from the text:
// the executable's path comes resolved, so its folder is no link.
std::string parentFolder(const std::string& folder)
{
    std::string parent = asFolder(folder);
    parent.pop_back();
    const size_t slash = parent.rfind('/');
    // For "/opt/app/bin" the last slash is at index 8, giving "/opt/app/"; "/" has nothing left
    // after trimming and stays "/".
    return slash == std::string::npos ? std::string("/") : parent.substr(0, slash + 1);
}

void addPlace(std::vector<std::string>& places, const std::string& place)
{
    if (std::find(places.begin(), places.end(), place) == places.end())
        places.push_back(place);
}

} // namespace

std::vector<std::string> MpBankPlaces::forProgram(const std::string& programFolder, const char* dataDirs)
{
    std::vector<std::string> places;
    // A relative or empty programFolder adds no executable-based places.
    if (!programFolder.empty() && programFolder[0] == '/') {
        addPlace(places, asFolder(programFolder) + "voices/" + bankFile);
        addPlace(places, parentFolder(programFolder) + "share/quorvane/voices/" + bankFile);
    }
    // A null list and an empty list both take the default list.
    const std::string list = dataDirs && *dataDirs ? dataDirs : defaultDataDirs;
    size_t start = 0;
    // A trailing or doubled colon gives an empty field, which is skipped like a relative one.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/')
            addPlace(places, asFolder(folder) + "quorvane/voices/" + bankFile);
        start = end + 1;
    }
    return places;
}

std::vector<std::string> MpBankPlaces::forThisProgram()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string folder;
    if (length > 0) {
        folder.assign(path, size_t(length));
        // Keeps the final slash: "/opt/app/bin/player" becomes "/opt/app/bin/".
        folder.erase(folder.rfind('/') + 1);
    }
    return forProgram(folder, std::getenv("XDG_DATA_DIRS"));
}

int MpBankPlaces::openFirst(const std::vector<std::string>& places, SfFileStream& file)
{
    for (size_t i = 0; i < places.size(); ++i) {
        // Stops at the first place whose open succeeds; the returned index tells the caller which
        // place it was.
        if (file.open(places[i].c_str()))
            return int(i);
    }
    return -1;
}

std::string MpBankPlaces::listed(const std::vector<std::string>& places)
{
    std::string text;
    for (const std::string& place : places) {
        // The separator goes only between entries: {a, b} gives "a, b", and no places gives empty.
        if (!text.empty())
            text += ", ";
        text += place;
    }
    return text;
}
