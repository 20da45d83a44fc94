#include "app/AutoSave.h"

#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "foundation/BcXmlFiler.h"
#include "platform/PlPaths.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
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
    if (::mkdir(folder.c_str(), 0700) == 0)
        return true;
    const int failure = errno;
    if (fs::is_directory(folder, error))
        return true;
    errno = failure == EEXIST ? ENOTDIR : failure;  // EEXIST: a file in its place
    return false;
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

// The number of a backup file's name ("007.qrv", "1234.qrv"), 0 for any
// other name.
int backupNumber(const std::string& name)
{
    const size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
    if (dot == 0 || name.compare(dot, std::string::npos, ".qrv") != 0 ||
        name.find_first_not_of("0123456789") != dot)
        return 0;
    const int number = readNumber(name.c_str());
    return number >= 1 && number <= highestNumber && AutoSave::fileName(number) == name ? number : 0;
}

// The files that earlier versions kept in the shared folder itself: the
// index, the numbered backups, and their staging files.
bool isSharedBackupName(const std::string& name)
{
    std::string base = name;
    if (base.size() > std::strlen(stagingSuffix) &&
        base.compare(base.size() - std::strlen(stagingSuffix), std::string::npos, stagingSuffix) == 0)
        base.resize(base.size() - std::strlen(stagingSuffix));
    return base == indexName || backupNumber(base) != 0;
}

// The numbers of the backup files in a folder, in increasing order.
std::vector<int> backupNumbers(const std::string& folder)
{
    std::vector<int> numbers;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (const int number = backupNumber(it->path().filename().string()))
            numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// A string of the table with its place holders filled.
BcString message(unsigned id, const BcString& first, const BcString& second = BcString())
{
    BcString text = BcStringResources::current().loadString(id);
    text.replaceAll(BcString("%1"), first);
    text.replaceAll(BcString("%2"), second);
    return text;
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

static unsigned long long periodOf(int minutes, long long minuteMilliseconds)
{
    return static_cast<unsigned long long>(std::max(minutes, 1)) * static_cast<unsigned long long>(minuteMilliseconds);
}

void AutoSave::setMinuteLength(long long milliseconds)
{
    minuteMilliseconds = std::max(milliseconds, 1LL);
}

long long AutoSave::minuteLengthFromEnvironment()
{
    const char* text = std::getenv("QUORVANE_BACKUP_MINUTE_MS");
    if (!text || !*text)
        return 60000;
    long long value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > 60000)
        return 60000;
    return value;
}

void AutoSave::saveBackups(int minutes)
{
    if (backupFolder.empty())
        return;
    const unsigned long long period = periodOf(minutes, minuteMilliseconds);
    const unsigned long long now = EdContext::current().tickCount();
    if (now < lastPassTick || now - lastPassTick <= period)
        return;
    pass(now);
}

long long AutoSave::millisecondsUntilDue(int minutes) const
{
    const unsigned long long period = periodOf(minutes, minuteMilliseconds);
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
    std::vector<Entry> due;
    bool folderReady = false;
    bool failed = false;
    for (QuorvaneDocument* document : documents) {
        if (!document->IsModified())
            continue;
        if (!folderReady && !(folderReady = makeFolder(backupFolder))) {
            backupsFailed(backupFolder, errno);
            failed = true;
            break;
        }
        int number = numberOf(document);
        if (number == 0)
            continue;
        bool wasCurrent = false;
        for (const Entry& e : listed)
            if (e.document == document)
                wasCurrent = true;
        // A backup that failed stays due although its document did not
        // change.
        const bool failedBefore = std::find(stale.begin(), stale.end(), document) != stale.end();
        if (!wasCurrent || failedBefore || document->lastModifiedTick() >= lastPassTick ||
            !isRegularFile(backupFolder + "/" + fileName(number)))
            due.push_back({document, number});
        next.push_back({document, number});
    }
    listed = next;
    // The index names every backup before its file is written: an end in
    // between leaves a name without its file, never a file without its name.
    const bool indexed = writeIndex();
    if (!indexed) {
        backupsFailed(backupFolder + "/" + indexName, errno);
        failed = true;
    }
    for (const Entry& e : due) {
        stale.erase(std::remove(stale.begin(), stale.end(), e.document), stale.end());
        errno = 0;
        if (!writeBackup(e.document, e.number)) {
            stale.push_back(e.document);
            backupsFailed(backupFolder + "/" + fileName(e.number), errno);
            failed = true;
        }
    }
    // The files of the documents left out go only once the index no longer
    // names them.
    if (indexed)
        deleteUnlisted();
    if (!failed)
        failureTold = false;
    lastPassTick = now;
}

void AutoSave::backupsFailed(const std::string& where, int error)
{
    if (failureTold)
        return;
    failureTold = true;
    notice = message(10231, toBc(where), toBc(std::strerror(error ? error : EIO)));
}

BcString AutoSave::takeNotice()
{
    BcString told = notice;
    notice = BcString();
    return told;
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
    notice = BcString();
    failureTold = false;
    keptTold = false;
    if (own.claimNew(shared))
        backupFolder = own.path();
    else
        backupsFailed(own.failedPath(), own.failedError());
    std::error_code error;
    if (fs::is_directory(shared, error)) {
        AutoSaveFolder::removeLeftClaims(shared);
        recoverShared(shared);
        for (const std::string& lockFile : AutoSaveFolder::lockFiles(shared)) {
            AutoSaveFolder left;
            if (lockFile == own.lockPath() || !left.takeFree(lockFile))
                continue;
            const std::string kept = left.path();
            if (recoverFolder(kept) && !left.remove()) {
                // Its documents are back: a folder that cannot be deleted
                // (another user's, read-only) is given out no more, and the
                // user learns where it stays.
                if (AutoSaveFolder::retire(lockFile)) {
                    const BcString told = message(10233, toBc(kept));
                    notice = notice.isEmpty() ? told : notice + BcString("  ") + told;
                }
            }
        }
    }
    lastPassTick = EdContext::current().tickCount();
}

void AutoSave::recoverShared(const std::string& shared)
{
    std::vector<std::string> found;
    bool backups = false;
    std::error_code error;
    for (fs::directory_iterator it(shared, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (isSharedBackupName(name) && it->is_regular_file(error)) {
            found.push_back(name);
            backups = backups || backupNumber(name) != 0;
        }
    }
    if (!backups)
        return;
    // The backups move into a folder of their own, held like this editor's,
    // the index first: a rename moves each file to one start only, and an
    // end halfway leaves them to the next start.
    AutoSaveFolder earlier;
    if (!earlier.claimNew(shared) || !makeFolder(earlier.path())) {
        earlier.remove();
        recoverFolder(shared);
        return;
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return (a == indexName) > (b == indexName) || ((a == indexName) == (b == indexName) && a < b);
    });
    for (const std::string& name : found)
        std::rename((shared + "/" + name).c_str(), (earlier.path() + "/" + name).c_str());
    if (recoverFolder(earlier.path()))
        earlier.remove();
}

bool AutoSave::recoverFolder(const std::string& from)
{
    struct Named
    {
        int number;
        BcString text;
    };
    std::vector<Named> named;
    const std::string indexPath = from + "/" + indexName;
    BcXmlFiler xml;
    if (isRegularFile(indexPath) && xml.open(toBc(indexPath)) && xml.findElement(BcString("QuorvaneBackup"), 0)) {
        for (TiXmlElement* e = xml.current->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* id = e->Attribute("id");
            if (std::strcmp(e->Value(), "Document") != 0 || !id)
                continue;
            const int number = readNumber(id);
            if (number < 1 || number > highestNumber ||
                std::any_of(named.begin(), named.end(), [number](const Named& n) { return n.number == number; }))
                continue;
            const char* text = e->GetText();
            named.push_back({number, toBc(text ? text : "")});
        }
    }
    bool all = true;
    for (const Named& n : named)
        all = restoreEntry(from, n.number, n.text, true) && all;
    // What no index names (every backup, when the index cannot be read) is
    // still someone's edit.
    for (int number : backupNumbers(from))
        if (std::none_of(named.begin(), named.end(), [number](const Named& n) { return n.number == number; }))
            all = restoreEntry(from, number, BcString(), false) && all;
    return all;
}

BcString AutoSave::distinctTitle(const BcString& title, QuorvaneDocument* document, const std::string& folder)
{
    std::vector<QuorvaneDocument*> open;
    workspace.documents(open);
    auto taken = [&](const BcString& candidate) {
        for (QuorvaneDocument* other : open)
            if (other != document && QuorvaneDocument::titleWithoutStar(other->title()) == candidate)
                return true;
        std::error_code error;
        return !folder.empty() && fs::exists(fs::symlink_status(folder + "/" + toUtf8(candidate), error));
    };
    if (!taken(title))
        return title;
    // The mark goes before the file type, so that the name a save proposes
    // keeps it.
    const std::string text = toUtf8(title);
    const size_t dot = text.size() > 4 && text.compare(text.size() - 4, 4, ".qrv") == 0 ? text.size() - 4
                                                                                         : text.size();
    for (int mark = 2; mark <= highestNumber; ++mark) {
        const BcString candidate =
            toBc(text.substr(0, dot) + " (" + std::to_string(mark) + ")" + text.substr(dot));
        if (!taken(candidate))
            return candidate;
    }
    return title;
}

bool AutoSave::restoreEntry(const std::string& from, int number, const BcString& text, bool named)
{
    std::string backup = from + "/" + fileName(number);
    if (!isRegularFile(backup))
        return true;
    const std::string path = toUtf8(text);
    std::vector<QuorvaneDocument*> before;
    workspace.documents(before);
    auto isListed = [this](QuorvaneDocument* d) {
        return std::any_of(listed.begin(), listed.end(), [d](const Entry& e) { return e.document == d; });
    };
    // The empty document of a start without files makes way for a restored
    // one, once the backup has loaded: a failed restore leaves it.
    // (At start-up its window may not be active yet.)
    QuorvaneDocument* active = workspace.activeDocument();
    QuorvaneDocument* emptyStart = before.size() == 1 ? before[0] : nullptr;
    if (emptyStart && ((active && active != emptyStart) || emptyStart->IsModified() || !emptyStart->pathName().isEmpty()))
        emptyStart = nullptr;
    QuorvaneDocument* document = nullptr;
    bool ours = true;
    // The index holds full paths; a title is no path, whatever the folder
    // the editor was started in holds.
    if (path.size() > 1 && path[0] == '/' && isRegularFile(path)) {
        QuorvaneDocument* open = nullptr;
        for (QuorvaneDocument* d : before)
            if (d->pathName() == text)
                open = d;
        if (!open) {
            document = workspace.openFile(text);
            if (document && std::find(before.begin(), before.end(), document) != before.end()) {
                open = document;
                document = nullptr;
            }
        }
        // The file as it was opened (from the command line, say) takes the
        // backup; one that holds another backup or the user's edits keeps
        // them, and this backup comes back beside it.
        if (open && !open->IsModified() && !isListed(open)) {
            document = open;
            ours = false;
        }
    }
    if (!document) {
        document = workspace.newDocument();
        if (!document)
            return false;
        BcString title = named ? (path.empty() ? BcString() : fileNamePart(path))
                               : message(10230, toBc(std::to_string(number)));
        // A second copy of a file belongs beside it: saving it starts in
        // the file's folder, under a name no file there has.
        const size_t slash = path.find_last_of('/');
        const std::string folder = named && path.size() > 1 && path[0] == '/' && slash != std::string::npos
                                       ? (slash == 0 ? std::string("/") : path.substr(0, slash))
                                       : std::string();
        if (!title.isEmpty())
            workspace.setTitle(document, distinctTitle(title, document, folder), folder);
    }
    if (!document->loadScore(toBc(backup), true)) {
        if (ours)
            workspace.closeDocument(document);
        // Kept where it is, for a version that reads it; the user learns
        // where.
        if (!keptTold) {
            keptTold = true;
            BcString kept = message(10232, toBc(from));
            notice = notice.isEmpty() ? kept : notice + BcString("  ") + kept;
        }
        return false;
    }
    workspace.restored(document);
    if (emptyStart && emptyStart != document) {
        std::vector<QuorvaneDocument*> now;
        workspace.documents(now);
        if (std::find(now.begin(), now.end(), emptyStart) != now.end() && !emptyStart->IsModified())
            workspace.closeDocument(emptyStart);
    }
    return adopt(document, backup);
}

bool AutoSave::adopt(QuorvaneDocument* document, const std::string& backup)
{
    // Without a folder of its own the editor has nowhere to keep the
    // backup: it stays where it is, for the next start.
    const int kept = backupFolder.empty() ? 0 : numberOf(document);
    if (kept == 0)
        return false;
    listed.push_back({document, kept});
    const std::string copy = backupFolder + "/" + fileName(kept);
    if (!makeFolder(backupFolder) || !writeIndex() || !adoptBackup(backup, copy)) {
        // Not listed, the next pass writes its backup.
        listed.pop_back();
        writeIndex();
        std::remove(copy.c_str());
        return false;
    }
    std::remove(backup.c_str());
    return true;
}
