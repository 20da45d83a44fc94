#include "app/AutoSave.h"

#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcXmlFiler.h"
#include "platform/PlPaths.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const indexName = "index.xml";
const char* const stagingSuffix = ".new";
// Numbers form file names of at most six digits.
constexpr int highestNumber = 999999;
bool renameFails = false;

BcString toBc(const std::string& text)
{
    return BcString(text.c_str());
}

std::string toUtf8(const BcString& text)
{
    return text.toNarrow(BcString::utf8CodePage);
}

bool isRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The last step of every write: the staging file takes the final name.
bool renameIntoPlace(const std::string& staging, const std::string& path)
{
    if (renameFails)
        return false;
    return std::rename(staging.c_str(), path.c_str()) == 0;
}

// The folder and its missing parents; the folder itself only for the user.
bool makeFolder(const std::string& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    fs::create_directories(fs::path(folder).parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, error))
        return false;
    return true;
}

// "id" as a decimal integer; what is no digit ends the number, none at all
// reads as 0.
int readNumber(const char* text)
{
    long long value = 0;
    for (const char* c = text; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > highestNumber)
            return highestNumber + 1;
    }
    return int(value);
}

// The files that earlier versions kept in the shared folder itself: the
// index, the numbered backups, and their staging files.
bool isSharedBackupName(const std::string& name)
{
    std::string base = name;
    if (base.size() > std::strlen(stagingSuffix) &&
        base.compare(base.size() - std::strlen(stagingSuffix), std::string::npos, stagingSuffix) == 0)
        base.resize(base.size() - std::strlen(stagingSuffix));
    if (base == indexName)
        return true;
    const size_t dot = base.find(".qrv");
    if (dot == 0 || dot == std::string::npos || dot + 4 != base.size())
        return false;
    return base.find_first_not_of("0123456789") == dot;
}

// A restored backup joins this editor's folder: linked where the file
// system allows, else copied.
bool adoptBackup(const std::string& from, const std::string& to)
{
    std::remove(to.c_str());
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    std::error_code error;
    return fs::copy_file(from, to, error) && !error;
}

// The file-name part of a path; a title without slash stays whole.
BcString fileNamePart(const std::string& text)
{
    size_t slash = text.find_last_of('/');
    return toBc(slash == std::string::npos ? text : text.substr(slash + 1));
}

}

AutoSave::Workspace::~Workspace() = default;

AutoSave::AutoSave(Workspace& workspace) : workspace(workspace) {}

AutoSave::~AutoSave() = default;

std::string AutoSave::defaultFolder()
{
    return PlPaths::dataHome() + "/Tolmarin/Quorvane/AutoSave";
}

std::string AutoSave::fileName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%03d.qrv", number);
    return name;
}

void AutoSave::failBeforeRename(bool fail)
{
    renameFails = fail;
}

int AutoSave::numberOf(QuorvaneDocument* document)
{
    for (const Known& k : known)
        if (k.document == document)
            return k.number;
    if (nextNumber > highestNumber)
        return 0;
    known.push_back({document, nextNumber});
    return nextNumber++;
}

bool AutoSave::writeBackup(QuorvaneDocument* document, int number)
{
    std::string path = backupFolder + "/" + fileName(number);
    std::string staging = path + stagingSuffix;
    workspace.keepCamera(document);
    if (!document->saveScore(toBc(staging))) {
        std::remove(staging.c_str());
        return false;
    }
    return renameIntoPlace(staging, path);
}

void AutoSave::saveBackups(int minutes)
{
    if (backupFolder.empty())
        return;
    const unsigned long long period = static_cast<unsigned long long>(std::max(minutes, 1)) * 60000ull;
    const unsigned long long now = EdContext::current().tickCount();
    if (now < lastPassTick || now - lastPassTick <= period)
        return;
    pass(now);
}

long long AutoSave::millisecondsUntilDue(int minutes) const
{
    const unsigned long long period = static_cast<unsigned long long>(std::max(minutes, 1)) * 60000ull;
    const unsigned long long now = EdContext::current().tickCount();
    if (backupFolder.empty() || now < lastPassTick)
        return static_cast<long long>(period);
    const unsigned long long passed = now - lastPassTick;
    // The pass wants more than a whole period.
    return passed > period ? 0 : static_cast<long long>(period - passed) + 1;
}

void AutoSave::keepForNextStart()
{
    if (backupFolder.empty())
        return;
    pass(EdContext::current().tickCount());
    backupFolder.clear();
    listed.clear();
}

void AutoSave::pass(unsigned long long now)
{
    std::vector<QuorvaneDocument*> documents;
    workspace.documents(documents);
    std::vector<Entry> next;
    bool folderReady = false;
    for (QuorvaneDocument* document : documents) {
        if (!document->IsModified())
            continue;
        if (!folderReady && !(folderReady = makeFolder(backupFolder)))
            break;
        int number = numberOf(document);
        if (number == 0)
            continue;
        bool wasCurrent = false;
        for (const Entry& e : listed)
            if (e.document == document)
                wasCurrent = true;
        std::string path = backupFolder + "/" + fileName(number);
        // A backup that failed stays due: its entry is not current.
        if (!wasCurrent || document->lastModifiedTick() >= lastPassTick || !isRegularFile(path)) {
            if (!writeBackup(document, number)) {
                stale.push_back(document);
            } else {
                stale.erase(std::remove(stale.begin(), stale.end(), document), stale.end());
            }
        } else if (std::find(stale.begin(), stale.end(), document) != stale.end()) {
            if (writeBackup(document, number))
                stale.erase(std::remove(stale.begin(), stale.end(), document), stale.end());
        }
        next.push_back({document, number});
    }
    listed = next;
    // The files of the documents left out go only once the index no longer
    // names them.
    if (writeIndex())
        deleteUnlisted();
    lastPassTick = now;
}

void AutoSave::removeBackup(QuorvaneDocument* document, bool closed)
{
    if (closed) {
        known.erase(std::remove_if(known.begin(), known.end(), [document](const Known& k) { return k.document == document; }),
                    known.end());
        stale.erase(std::remove(stale.begin(), stale.end(), document), stale.end());
    }
    if (backupFolder.empty())
        return;
    auto found = std::find_if(listed.begin(), listed.end(), [document](const Entry& e) { return e.document == document; });
    if (found == listed.end())
        return;
    int number = found->number;
    listed.erase(found);
    // The index first: a crash in between leaves a file that nothing names,
    // never a name without its file.
    writeIndex();
    std::remove((backupFolder + "/" + fileName(number)).c_str());
}

bool AutoSave::writeIndex()
{
    if (backupFolder.empty())
        return false;
    std::error_code error;
    if (listed.empty() && !fs::is_directory(backupFolder, error))
        return true;
    if (!makeFolder(backupFolder))
        return false;
    BcXmlFiler xml;
    bool ok = xml.addElement("QuorvaneBackup");
    for (const Entry& e : listed) {
        BcString text = e.document->pathName();
        if (text.isEmpty())
            text = QuorvaneDocument::titleWithoutStar(e.document->title());
        ok = ok && xml.addElement("Document") && xml.setAttribute("id", e.number) && xml.setElementText(text) &&
             xml.goToParent();
    }
    std::string path = backupFolder + "/" + indexName;
    std::string staging = path + stagingSuffix;
    xml.fileName = toBc(staging);
    if (!ok || !xml.save()) {
        std::remove(staging.c_str());
        return false;
    }
    return renameIntoPlace(staging, path);
}

void AutoSave::deleteUnlisted()
{
    std::error_code error;
    fs::directory_iterator it(backupFolder, error);
    if (error)
        return;
    std::vector<std::string> doomed;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        bool keep = name == indexName;
        for (const Entry& e : listed)
            keep = keep || name == fileName(e.number);
        if (!keep)
            doomed.push_back(entry.path().string());
    }
    for (const std::string& path : doomed)
        fs::remove_all(path, error);
}

void AutoSave::finish()
{
    if (!backupFolder.empty() && own.remove())
        ::rmdir(sharedFolder.c_str());  // only when no other editor's is there
    own.release();
    backupFolder.clear();
    listed.clear();
}

void AutoSave::recover()
{
    recover(defaultFolder());
}

void AutoSave::recover(const std::string& shared)
{
    own.release();
    sharedFolder = shared;
    backupFolder.clear();
    listed.clear();
    known.clear();
    stale.clear();
    nextNumber = 1;
    if (!shared.empty() && own.claimNew(shared)) {
        backupFolder = own.path();
        recoverShared(shared);
        for (const std::string& lockFile : AutoSaveFolder::lockFiles(shared)) {
            AutoSaveFolder left;
            if (lockFile == own.lockPath() || !left.takeFree(lockFile))
                continue;
            if (recoverFolder(left.path()))
                left.remove();
        }
    }
    lastPassTick = EdContext::current().tickCount();
}

void AutoSave::recoverShared(const std::string& shared)
{
    const std::string index = std::string("/") + indexName;
    if (!isRegularFile(shared + index))
        return;
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(shared, error), end; !error && it != end; it.increment(error))
        if (isSharedBackupName(it->path().filename().string()) && it->is_regular_file(error))
            found.push_back(it->path().filename().string());
    // The backups move into a folder of their own, held like this editor's:
    // the index first, so that of two starts only one takes them, and a
    // crash halfway leaves them to the next start.
    AutoSaveFolder earlier;
    if (!earlier.claimNew(shared))
        return;
    if (!makeFolder(earlier.path()) || std::rename((shared + index).c_str(), (earlier.path() + index).c_str()) != 0) {
        earlier.remove();
        return;
    }
    for (const std::string& name : found)
        if (name != indexName)
            std::rename((shared + "/" + name).c_str(), (earlier.path() + "/" + name).c_str());
    if (recoverFolder(earlier.path()))
        earlier.remove();
}

bool AutoSave::recoverFolder(const std::string& from)
{
    const size_t before = listed.size();
    const std::string indexPath = from + "/" + indexName;
    BcXmlFiler xml;
    if (isRegularFile(indexPath) && xml.open(toBc(indexPath)) && xml.findElement(BcString("QuorvaneBackup"), 0)) {
        std::vector<int> seen;
        for (TiXmlElement* e = xml.current->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* id = e->Attribute("id");
            if (std::strcmp(e->Value(), "Document") != 0 || !id)
                continue;
            int number = readNumber(id);
            if (number < 1 || number > highestNumber || std::find(seen.begin(), seen.end(), number) != seen.end())
                continue;
            seen.push_back(number);
            const char* text = e->GetText();
            restoreEntry(from, number, toBc(text ? text : ""));
        }
    }
    // The index names the restored documents before their old folder goes.
    return listed.size() == before || writeIndex();
}

bool AutoSave::restoreEntry(const std::string& from, int number, const BcString& text)
{
    std::string backup = from + "/" + fileName(number);
    if (!isRegularFile(backup))
        return false;
    std::string named = toUtf8(text);
    std::vector<QuorvaneDocument*> before;
    workspace.documents(before);
    // The empty document of a start without files makes way for a restored
    // one, once the backup has loaded: a failed restore leaves it.
    // (At start-up its window may not be active yet.)
    QuorvaneDocument* active = workspace.activeDocument();
    QuorvaneDocument* emptyStart = before.size() == 1 ? before[0] : nullptr;
    if (emptyStart && ((active && active != emptyStart) || emptyStart->IsModified() || !emptyStart->pathName().isEmpty()))
        emptyStart = nullptr;
    QuorvaneDocument* document = nullptr;
    bool ours = true;
    if (!named.empty() && isRegularFile(named)) {
        document = workspace.openFile(text);
        if (document && std::find(before.begin(), before.end(), document) != before.end()) {
            // Already open, from the command line say: the backup is newer
            // unless the user changed the document since.
            ours = false;
            for (const Entry& e : listed)
                if (e.document == document)
                    return false;
            if (document->IsModified())
                return false;
        }
    }
    if (!document) {
        document = workspace.newDocument();
        if (!document)
            return false;
        if (!named.empty())
            workspace.setTitle(document, fileNamePart(named));
    }
    if (!document->loadScore(toBc(backup), true)) {
        if (ours)
            workspace.closeDocument(document);
        return false;
    }
    workspace.restored(document);
    if (emptyStart && emptyStart != document) {
        std::vector<QuorvaneDocument*> now;
        workspace.documents(now);
        if (std::find(now.begin(), now.end(), emptyStart) != now.end() && !emptyStart->IsModified())
            workspace.closeDocument(emptyStart);
    }
    // Its number in this editor's folder. Without its backup there, it is
    // not listed: the next pass writes one.
    const int kept = numberOf(document);
    if (kept == 0 || !makeFolder(backupFolder) || !adoptBackup(backup, backupFolder + "/" + fileName(kept)))
        return true;
    listed.push_back({document, kept});
    return true;
}
