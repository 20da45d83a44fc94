#include "ShellFixture.h"

#include "BackupFolders.h"
#include "app/AutoSave.h"
#include "app/AutoSaveFolder.h"
#include "app/UiDocument.h"
#include "app/UiMainFrame.h"
#include "app/UiStatusBar.h"
#include "common/EdFakeContext.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnSheetMusic.h"
#include "common/TestFiles.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void writeText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Documents are told apart by how many works they hold.
void giveWorks(QuorvaneDocument& document, int sheets)
{
    while (document.works().count() < sheets + 1)
        document.addWork(new MnSheetMusic);
}

int worksInFile(const std::string& path)
{
    QuorvaneDocument document;
    if (!document.loadScore(BcString(path.c_str()), true))
        return -1;
    return document.works().count() - 1;
}

// The documents of a program without windows.
class FakeWorkspace : public AutoSave::Workspace
{
public:
    QuorvaneDocument* add(const char* title, int sheets)
    {
        auto document = std::make_unique<QuorvaneDocument>();
        document->OnNewDocument();
        document->setTitle(BcString(title));
        giveWorks(*document, sheets);
        open.push_back(std::move(document));
        return open.back().get();
    }
    void documents(std::vector<QuorvaneDocument*>& out) override
    {
        out.clear();
        for (auto& d : open)
            out.push_back(d.get());
    }
    void keepCamera(QuorvaneDocument*) override { ++cameras; }
    QuorvaneDocument* activeDocument() override { return open.empty() ? nullptr : open.back().get(); }
    // An open file's document, or the file opened; null when it does not
    // load.
    QuorvaneDocument* openFile(const BcString& path) override
    {
        for (auto& d : open)
            if (d->pathName() == path)
                return d.get();
        auto document = std::make_unique<QuorvaneDocument>();
        if (!document->loadScore(path, true))
            return nullptr;
        std::string name = path.toNarrow(BcString::utf8CodePage);
        document->setPathName(path);
        document->setTitle(BcString(name.substr(name.rfind('/') + 1).c_str()));
        open.push_back(std::move(document));
        return open.back().get();
    }
    QuorvaneDocument* newDocument() override { return add("New", 0); }
    void closeDocument(QuorvaneDocument* document) override
    {
        for (auto it = open.begin(); it != open.end(); ++it)
            if (it->get() == document) {
                open.erase(it);
                return;
            }
    }
    void setTitle(QuorvaneDocument* document, const BcString& title, const std::string& folder) override
    {
        document->setTitle(title);
        folders[document] = folder;
    }
    void restored(QuorvaneDocument* document) override { document->SetModifiedFlag(true); }

    std::vector<std::unique_ptr<QuorvaneDocument>> open;
    // The folder each titled document's first save starts in.
    std::map<const QuorvaneDocument*, std::string> folders;
    int cameras = 0;
};

class AutoSavePassTest : public ShellTest
{
protected:
    AutoSavePassTest() : autoSave(workspace)
    {
        autoSave.recover(root + "/backups");  // nothing there: the period starts now
        folder = autoSave.folder();
    }
    ~AutoSavePassTest() override { AutoSave::failBeforeRename(false); }

    void modify(QuorvaneDocument* document)
    {
        document->SetModifiedFlag(true);
    }
    // One period and a millisecond on, with the given minutes.
    void pass(int minutes = 2)
    {
        context.clock += (unsigned long long)(minutes < 1 ? 1 : minutes) * 60000 + 1;
        autoSave.saveBackups(minutes);
    }
    std::string file(int number) const { return folder + "/" + AutoSave::fileName(number); }
    std::string index() const { return fileText(folder + "/index.xml"); }

    EdFakeContext context;
    FakeWorkspace workspace;
    AutoSave autoSave;
    std::string folder;
};

}

TEST_F(AutoSavePassTest, theFirstBackupComesAPeriodAfterRecoveryAndUnchangedOnesAreNotRewritten)
{
    QuorvaneDocument* a = workspace.add("New 1", 1);
    modify(a);
    context.clock += 120000;  // exactly the period: not yet
    autoSave.saveBackups(2);
    EXPECT_FALSE(fs::exists(folder));
    context.clock += 1;
    autoSave.saveBackups(2);
    ASSERT_TRUE(fs::exists(file(1)));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(index(), "<QuorvaneBackup>\n    <Document id=\"1\">New 1</Document>\n</QuorvaneBackup>\n");

    // Not edited since: the file stays as it was.
    writeText(file(1), "marker");
    pass();
    EXPECT_EQ(fileText(file(1)), "marker");
    // Edited: written again.
    modify(a);
    pass();
    EXPECT_EQ(worksInFile(file(1)), 1);
    // A missing file is written again too.
    fs::remove(file(1));
    pass();
    EXPECT_EQ(worksInFile(file(1)), 1);
}

TEST_F(AutoSavePassTest, aDocumentKeepsItsNumberAndEachFileHoldsItsEntrysDocument)
{
    QuorvaneDocument* a = workspace.add("New 1", 1);
    QuorvaneDocument* b = workspace.add("New 2", 2);
    QuorvaneDocument* c = workspace.add("New 3", 3);
    for (QuorvaneDocument* d : {a, b, c})
        modify(d);
    pass();
    EXPECT_EQ(autoSave.entries().size(), 3u);

    // b saved: its file and entry go; c keeps number 3.
    b->SetModifiedFlag(false);
    autoSave.removeBackup(b, false);
    EXPECT_FALSE(fs::exists(file(2)));
    EXPECT_EQ(index().find("New 2"), std::string::npos);
    // a stops being modified without a save (undo back to the saved state).
    a->SetModifiedFlag(false);
    pass();
    EXPECT_FALSE(fs::exists(file(1)));
    ASSERT_EQ(autoSave.entries().size(), 1u);
    EXPECT_EQ(autoSave.entries()[0].number, 3);
    EXPECT_EQ(worksInFile(file(3)), 3);

    // Modified again, each comes back under its own number.
    modify(a);
    modify(b);
    pass();
    EXPECT_EQ(worksInFile(file(1)), 1);
    EXPECT_EQ(worksInFile(file(2)), 2);
    EXPECT_EQ(worksInFile(file(3)), 3);

    // Closing drops the file and the number for good: a new document gets 4.
    autoSave.removeBackup(c, true);
    workspace.closeDocument(c);
    EXPECT_FALSE(fs::exists(file(3)));
    QuorvaneDocument* d = workspace.add("New 4", 4);
    modify(d);
    pass();
    EXPECT_EQ(worksInFile(file(4)), 4);
    EXPECT_FALSE(fs::exists(file(3)));
}

TEST_F(AutoSavePassTest, aFailureBetweenWriteAndRenameKeepsTheOldBackupAndIndex)
{
    QuorvaneDocument* a = workspace.add("New 1", 1);
    modify(a);
    pass();
    std::string oldBackup = fileText(file(1));
    std::string oldIndex = index();

    giveWorks(*a, 5);
    modify(a);
    QuorvaneDocument* b = workspace.add("New 2", 2);
    modify(b);
    AutoSave::failBeforeRename(true);
    pass();
    EXPECT_EQ(fileText(file(1)), oldBackup);
    EXPECT_EQ(index(), oldIndex);
    EXPECT_FALSE(fs::exists(file(2)));

    // The failed backup stays due although its document did not change.
    AutoSave::failBeforeRename(false);
    pass();
    EXPECT_EQ(worksInFile(file(1)), 5);
    EXPECT_EQ(worksInFile(file(2)), 2);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension() == ".new", false) << entry.path();
}

// An end the user did not choose (a signal) comes between passes: the edits
// made since the last one are written at once, and neither a later pass nor
// the end of the program removes what the next start is to recover.
TEST_F(AutoSavePassTest, anEndOnASignalWritesTheEditsSinceTheLastPassAndKeepsThem)
{
    QuorvaneDocument* a = workspace.add("New 1", 1);
    modify(a);
    pass();
    ASSERT_EQ(worksInFile(file(1)), 1);
    giveWorks(*a, 4);
    modify(a);
    QuorvaneDocument* b = workspace.add("New 2", 2);
    modify(b);
    context.clock += 1000;  // well within the period
    autoSave.keepForNextStart();
    EXPECT_EQ(worksInFile(file(1)), 4);
    EXPECT_EQ(worksInFile(file(2)), 2);
    EXPECT_NE(index().find("New 2"), std::string::npos);

    giveWorks(*a, 6);
    modify(a);
    pass();
    autoSave.removeBackup(b, true);
    autoSave.finish();
    EXPECT_EQ(worksInFile(file(1)), 4);
    EXPECT_EQ(worksInFile(file(2)), 2);
    EXPECT_NE(index().find("New 2"), std::string::npos);
}

// The editor's tests shorten the minute; the period and the wake follow it,
// and the environment gives it only as a whole number of milliseconds up to
// a real minute.
TEST_F(AutoSavePassTest, aShorterMinuteShortensThePeriodAndTheWake)
{
    QuorvaneDocument* a = workspace.add("New 1", 1);
    autoSave.setMinuteLength(500);
    EXPECT_EQ(autoSave.millisecondsUntilDue(2), 1001);
    modify(a);
    context.clock += 1000;
    autoSave.saveBackups(2);
    EXPECT_FALSE(fs::exists(file(1)));
    context.clock += 1;
    autoSave.saveBackups(2);
    EXPECT_TRUE(fs::exists(file(1)));

    struct Case
    {
        const char* text;
        long long minute;
    };
    for (const Case& c : {Case{nullptr, 60000}, Case{"", 60000}, Case{"2500", 2500}, Case{"1", 1},
                          Case{"0", 60000}, Case{"-5", 60000}, Case{"5s", 60000}, Case{"60001", 60000},
                          Case{"99999999999999999999", 60000}}) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        ScopedVariable minute("QUORVANE_BACKUP_MINUTE_MS", c.text);
        EXPECT_EQ(AutoSave::minuteLengthFromEnvironment(), c.minute);
    }
}

TEST_F(AutoSavePassTest, minutesBelowOneCountAsOne)
{
    QuorvaneDocument* a = workspace.add("New 1", 1);
    for (int minutes : {0, -5, 1}) {
        SCOPED_TRACE(minutes);
        fs::remove_all(folder);
        modify(a);
        context.clock += 30000;
        autoSave.saveBackups(minutes);
        EXPECT_FALSE(fs::exists(file(1)));
        context.clock += 30001;
        autoSave.saveBackups(minutes);
        EXPECT_TRUE(fs::exists(file(1)));
    }
    // A huge period does not wrap to a short one.
    fs::remove_all(folder);
    modify(a);
    context.clock += 10 * 60000;
    autoSave.saveBackups(0x7FFFFFFF);
    EXPECT_FALSE(fs::exists(file(1)));
}

// A pass that cannot write the backups tells the user once, saying where
// and why, and again only after a pass that wrote everything.
TEST_F(AutoSavePassTest, backupsThatCannotBeWrittenAreToldOnce)
{
    QuorvaneDocument* a = workspace.add("New 1", 1);
    modify(a);
    writeText(folder, "a file in the folder's place");
    pass();
    const std::string told = autoSave.takeNotice().toNarrow(BcString::utf8CodePage);
    EXPECT_NE(told.find(folder), std::string::npos) << told;
    EXPECT_NE(told.find("Not a directory"), std::string::npos) << told;
    modify(a);
    pass();
    EXPECT_TRUE(autoSave.takeNotice().isEmpty()) << "told once";

    fs::remove(folder);
    pass();
    EXPECT_EQ(worksInFile(file(1)), 1);
    EXPECT_TRUE(autoSave.takeNotice().isEmpty());
    fs::remove_all(folder);
    writeText(folder, "in the way again");
    modify(a);
    pass();
    EXPECT_FALSE(autoSave.takeNotice().isEmpty()) << "told again after backups worked";
    fs::remove(folder);
}

namespace {

// A folder as a killed editor leaves it, with a backup of the given sheets
// under each number, and the index text when there is one; its path.
std::string leaveBackups(const std::string& shared, const std::string& name,
                         const std::vector<std::pair<int, int>>& backups, const char* index = nullptr)
{
    const std::string folder = BackupFolders::leaveFolder(shared, name, BackupFolders::goneEditor());
    for (const auto& [number, sheets] : backups) {
        QuorvaneDocument document;
        document.OnNewDocument();
        giveWorks(document, sheets);
        EXPECT_TRUE(document.saveScore(BcString((folder + "/" + AutoSave::fileName(number)).c_str())));
    }
    if (index)
        writeText(folder + "/index.xml", index);
    return folder;
}

// The open documents as title (without the mark of a modified one), path
// and works beyond the project.
std::vector<std::string> described(FakeWorkspace& workspace)
{
    std::vector<std::string> all;
    for (auto& d : workspace.open)
        all.push_back(std::string(QuorvaneDocument::titleWithoutStar(d->title()).toNarrow(BcString::utf8CodePage)) +
                      " | " + d->pathName().toNarrow(BcString::utf8CodePage) + " | " +
                      std::to_string(d->works().count() - 1) + (d->IsModified() ? " modified" : ""));
    std::sort(all.begin(), all.end());
    return all;
}

struct Editor
{
    FakeWorkspace documents;
    AutoSave backups{documents};
};

}

// Editors side by side, each with a folder of its own in the shared one: a
// start takes only the folders of editors that ended without finishing
// (killed), each once, and a normal end removes only the editor's own.
TEST_F(AutoSavePassTest, aStartRecoversOnlyTheFoldersOfEditorsThatAreGoneAndEachOnce)
{
    const std::string shared = root + "/shared";
    auto startEditor = [&shared] {
        auto editor = std::make_unique<Editor>();
        editor->backups.recover(shared);
        return editor;
    };
    auto first = startEditor();
    QuorvaneDocument* edited = first->documents.add("New 1", 2);
    modify(edited);
    context.clock += 120001;
    first->backups.saveBackups(2);
    const std::string firstBackup = first->backups.folder() + "/" + AutoSave::fileName(1);
    ASSERT_EQ(worksInFile(firstBackup), 2);

    // While the first runs, a start takes none of its documents, and its
    // normal end leaves the first's backups.
    auto second = startEditor();
    EXPECT_NE(second->backups.folder(), first->backups.folder());
    EXPECT_TRUE(second->documents.open.empty());
    second->backups.finish();
    second.reset();
    EXPECT_EQ(worksInFile(firstBackup), 2);

    // The first is killed: its lock goes, its folder stays. The next start
    // restores its edit, keeping the backup in a folder of its own.
    const std::string firstFolder = first->backups.folder();
    first.reset();
    auto third = startEditor();
    ASSERT_EQ(third->documents.open.size(), 1u);
    EXPECT_EQ(third->documents.open[0]->title(), BcString("New 1*"));
    EXPECT_EQ(third->documents.open[0]->works().count(), 3);
    EXPECT_FALSE(fs::exists(firstFolder));
    EXPECT_EQ(worksInFile(third->backups.folder() + "/" + AutoSave::fileName(1)), 2);
    // Taken once: a start beside it finds nothing.
    auto fourth = startEditor();
    EXPECT_TRUE(fourth->documents.open.empty());
    fourth->backups.finish();
    fourth.reset();

    // Killed in turn, the third hands the edit on to the next start.
    third.reset();
    auto fifth = startEditor();
    EXPECT_EQ(fifth->documents.open.size(), 1u);
    fifth->backups.finish();
    EXPECT_FALSE(fs::exists(shared)) << "the last normal end leaves no folder";
}

// Backups that an earlier version kept in the shared folder itself are
// recovered once, by the first start; a start beside it finds nothing.
TEST_F(AutoSavePassTest, backupsOfAnEarlierVersionInTheSharedFolderAreRecoveredOnce)
{
    const std::string shared = root + "/earlier";
    {
        QuorvaneDocument document;
        document.OnNewDocument();
        giveWorks(document, 3);
        fs::create_directories(shared);
        ASSERT_TRUE(document.saveScore(BcString((shared + "/" + AutoSave::fileName(7)).c_str())));
        writeText(shared + "/index.xml", "<QuorvaneBackup><Document id=\"7\">New 2</Document></QuorvaneBackup>");
        writeText(shared + "/008.qrv.new", "a staging file");
    }
    FakeWorkspace firstDocuments;
    AutoSave first(firstDocuments);
    first.recover(shared);
    ASSERT_EQ(firstDocuments.open.size(), 1u);
    EXPECT_EQ(firstDocuments.open[0]->works().count(), 4);
    for (const char* name : {"index.xml", "007.qrv", "008.qrv.new"})
        EXPECT_FALSE(fs::exists(shared + "/" + name)) << name;

    FakeWorkspace secondDocuments;
    AutoSave second(secondDocuments);
    second.recover(shared);
    EXPECT_TRUE(secondDocuments.open.empty());
}

// Two editors had one file open, each with an edit of its own, and both
// ended without saving: the next start offers both edits, the second as a
// document of its own titled after the file with a mark, without a path,
// whether or not the file was given on the command line; a start after
// that offers none.
TEST_F(AutoSavePassTest, twoBackupsOfOneFileComeBackBothAndEachOnce)
{
    const std::string file = writeScore("Shared.qrv");
    const std::string index = "<QuorvaneBackup><Document id=\"1\">" + file + "</Document></QuorvaneBackup>";
    for (bool given : {false, true}) {
        SCOPED_TRACE(given ? "the file given on the command line" : "no file given");
        const std::string shared = root + (given ? "/given" : "/none");
        leaveBackups(shared, "first", {{1, 2}}, index.c_str());
        leaveBackups(shared, "second", {{1, 3}}, index.c_str());
        Editor next;
        if (given)
            next.documents.openFile(BcString(file.c_str()));
        next.backups.recover(shared);
        // Which folder comes first is the file system's order.
        const std::vector<std::string> offered = described(next.documents);
        const std::vector<std::string> firstOnFile = {"Shared (2).qrv |  | 3 modified",
                                                      "Shared.qrv | " + file + " | 2 modified"};
        const std::vector<std::string> secondOnFile = {"Shared (2).qrv |  | 2 modified",
                                                       "Shared.qrv | " + file + " | 3 modified"};
        EXPECT_TRUE(offered == firstOnFile || offered == secondOnFile) << ::testing::PrintToString(offered);
        // Both are in its own backups; the folders they came from are gone.
        EXPECT_EQ(next.backups.entries().size(), 2u);
        EXPECT_EQ(AutoSaveFolder::lockFiles(shared).size(), 1u);
        next.backups.finish();
        Editor after;
        after.backups.recover(shared);
        EXPECT_TRUE(after.documents.open.empty());
        after.backups.finish();
    }
}

// The second copy of a file is saved beside the file: its first save starts
// in the file's folder, and the name it proposes is none a file there has.
TEST_F(AutoSavePassTest, aSecondCopyOfAFileIsSavedBesideItUnderAFreeName)
{
    const std::string file = writeScore("Shared.qrv");
    writeScore("Shared (2).qrv");
    const std::string index = "<QuorvaneBackup><Document id=\"1\">" + file + "</Document></QuorvaneBackup>";
    const std::string shared = root + "/backups";
    leaveBackups(shared, "first", {{1, 2}}, index.c_str());
    leaveBackups(shared, "second", {{1, 3}}, index.c_str());
    Editor next;
    next.backups.recover(shared);
    QuorvaneDocument* copy = nullptr;
    for (auto& d : next.documents.open)
        if (d->pathName().isEmpty())
            copy = d.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(QuorvaneDocument::titleWithoutStar(copy->title()), BcString("Shared (3).qrv"));
    EXPECT_EQ(next.documents.folders[copy], root);
    next.backups.finish();
}

// The index of a killed editor's folder cannot be read, or does not name
// every backup there (its editor was ended between a backup and its index):
// what no index names comes back titled after its number.
TEST_F(AutoSavePassTest, backupsNoReadableIndexNamesComeBackTitledAfterTheirNumbers)
{
    const std::vector<std::string> unnamed = {"Recovered 12 |  | 5 modified", "Recovered 3 |  | 2 modified"};
    struct Case
    {
        const char* name;
        const char* index;  // null: none; "/": a folder in its place
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {"no index", nullptr, unnamed},
        {"empty", "", unnamed},
        {"truncated", "<QuorvaneBackup><Document id=\"3\">New 4", unnamed},
        {"not XML", "\x89PNG\r\n", unnamed},
        {"wrong root", "<Backup><Document id=\"3\">New 4</Document></Backup>", unnamed},
        {"a folder", "/", unnamed},
        {"names one of two", "<QuorvaneBackup><Document id=\"3\">New 4</Document></QuorvaneBackup>",
         {"New 4 |  | 2 modified", "Recovered 12 |  | 5 modified"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shared = root + "/index" + std::to_string(i++);
        const bool folderIndex = c.index && std::string(c.index) == "/";
        const std::string folder = leaveBackups(shared, "left", {{3, 2}, {12, 5}}, folderIndex ? nullptr : c.index);
        if (folderIndex)
            fs::create_directories(folder + "/index.xml/inside");
        // Not backups: a staging file and a file of another name.
        writeText(folder + "/013.qrv.new", "half a backup");
        writeText(folder + "/notes.qrv", "not a backup");
        Editor next;
        next.backups.recover(shared);
        EXPECT_EQ(described(next.documents), c.offered);
        EXPECT_FALSE(fs::exists(folder));
        next.backups.finish();
    }
}

// A backup that does not open (of a newer version, say) is not thrown away:
// it stays where it is for a start that reads it, and the user is told
// where, at each start. The backups that did open are not offered again.
TEST_F(AutoSavePassTest, aBackupThatDoesNotOpenStaysAndTheUserIsToldWhere)
{
    const std::string shared = root + "/newer";
    const std::string folder = leaveBackups(shared, "newer", {{1, 2}, {2, 3}},
                                            "<QuorvaneBackup><Document id=\"1\">New 4</Document>"
                                            "<Document id=\"2\">New 5</Document></QuorvaneBackup>");
    std::string bytes = fileText(folder + "/001.qrv");
    bytes[3] = 9;  // a format version above ours
    writeText(folder + "/001.qrv", bytes);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Editor next;
        next.backups.recover(shared);
        EXPECT_EQ(described(next.documents),
                  run == 0 ? std::vector<std::string>{"New 5 |  | 3 modified"} : std::vector<std::string>{});
        const std::string told = next.backups.takeNotice().toNarrow(BcString::utf8CodePage);
        EXPECT_NE(told.find(folder), std::string::npos) << told;
        EXPECT_EQ(fileText(folder + "/001.qrv"), bytes);
        EXPECT_FALSE(fs::exists(folder + "/002.qrv"));
        next.backups.finish();
    }
}

// --- Recovery in the running program ----------------------------------------

namespace {

class RecoveryTest : public ShellTest
{
protected:
    // A backup of a document holding the given sheets, under its number.
    void prepareBackup(int number, int sheets)
    {
        QuorvaneDocument document;
        document.OnNewDocument();
        giveWorks(document, sheets);
        fs::create_directories(autoSaveFolder());
        ASSERT_TRUE(document.saveScore(BcString((autoSaveFolder() + "/" + AutoSave::fileName(number)).c_str())));
    }
    void prepareIndex(const std::string& documents)
    {
        writeText(autoSaveFolder() + "/index.xml", "<QuorvaneBackup>" + documents + "</QuorvaneBackup>");
    }
    std::string notice() { return app().mainFrame()->statusPanes()->notice().utf8_string(); }
    std::vector<UiDocument*> documents()
    {
        std::vector<UiDocument*> out;
        for (wxDocument* d : app().documentManager()->GetDocumentsVector())
            out.push_back(wxDynamicCast(d, UiDocument));
        return out;
    }
    // What the shared folder holds, and what the running editor's own lock
    // and folder make of it.
    std::vector<std::string> sharedFolderNames()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(autoSaveFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> ownFolderNames()
    {
        const std::string own = fs::path(app().autoSave.folder()).filename().string();
        std::vector<std::string> names = {own + ".lock"};
        if (fs::exists(app().autoSave.folder()))
            names.push_back(own);
        std::sort(names.begin(), names.end());
        return names;
    }
    UiDocument* withTitle(const std::string& title)
    {
        for (UiDocument* d : documents())
            if (d->document().title().toNarrow(BcString::utf8CodePage) == title)
                return d;
        return nullptr;
    }
};

}

TEST_F(RecoveryTest, pathsReopenTitlesReturnAndTheEmptyStartDocumentMakesWay)
{
    std::string saved = writeScore("saved.qrv");
    std::string unreadable = root + "/broken.qrv";
    writeText(unreadable, "not a score");
    prepareBackup(1, 2);
    prepareBackup(2, 3);
    prepareBackup(3, 4);
    prepareBackup(5, 1);
    prepareIndex("<Document id=\"1\">" + saved + "</Document><Document id=\"2\">New 7</Document>"
                 "<Document id=\"3\">" + unreadable + "</Document><Document id=\"4\">missing</Document>"
                 "<Document>no id</Document><Document id=\"5\">gone/away/old.qrv</Document>");
    ASSERT_TRUE(start());
    pump();
    std::vector<UiDocument*> all = documents();
    ASSERT_EQ(all.size(), 4u);  // the empty "New 1" closed
    EXPECT_EQ(withTitle("New 1"), nullptr);

    UiDocument* fromFile = all[0];
    EXPECT_EQ(fromFile->document().pathName().toNarrow(BcString::utf8CodePage), saved);
    EXPECT_EQ(fromFile->document().works().count(), 3);
    UiDocument* unsaved = withTitle("New 7*");
    ASSERT_NE(unsaved, nullptr);
    EXPECT_EQ(unsaved->document().works().count(), 4);
    // The file that exists but does not open: its backup in a new document
    // named after it, under a name its folder does not hold yet, so that a
    // save keeps the file that is there.
    UiDocument* broken = withTitle("broken (2).qrv*");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->document().works().count(), 5);
    EXPECT_TRUE(broken->document().pathName().isEmpty());
    EXPECT_NE(withTitle("old.qrv*"), nullptr);
    for (UiDocument* d : all) {
        EXPECT_TRUE(d->IsModified());
        EXPECT_EQ(d->document().undoIndex(), 1);  // one step back to what opened
    }
    // The restored backups move into the editor's own folder, under its
    // numbers; nothing else of the earlier folder stays.
    ASSERT_EQ(app().autoSave.entries().size(), 4u);
    for (const AutoSave::Entry& entry : app().autoSave.entries())
        EXPECT_TRUE(fs::exists(app().autoSave.folder() + "/" + AutoSave::fileName(entry.number))) << entry.number;
    EXPECT_EQ(sharedFolderNames(), ownFolderNames());
    stop();
    EXPECT_FALSE(fs::exists(autoSaveFolder()));
}

TEST_F(RecoveryTest, recoverAbortRecoverBringsTheSameDocumentsBack)
{
    prepareBackup(4, 2);
    prepareBackup(9, 3);
    prepareIndex("<Document id=\"4\">New 3</Document><Document id=\"9\">New 5</Document>");
    ASSERT_TRUE(start());
    pump();
    ASSERT_NE(withTitle("New 3*"), nullptr);
    // An abnormal end: the folder is what the next start finds.
    std::string kept = autoSaveFolder() + ".kept";
    fs::copy(autoSaveFolder(), kept, fs::copy_options::recursive);
    stop();
    fs::rename(kept, autoSaveFolder());
    ASSERT_TRUE(start());
    pump();
    ASSERT_NE(withTitle("New 3*"), nullptr);
    ASSERT_NE(withTitle("New 5*"), nullptr);
    EXPECT_EQ(withTitle("New 3*")->document().works().count(), 3);
    EXPECT_EQ(withTitle("New 5*")->document().works().count(), 4);
    EXPECT_EQ(documents().size(), 2u);
}

TEST_F(RecoveryTest, anOpenCommandLineDocumentGetsItsBackup)
{
    std::string path = writeScore("given.qrv");
    prepareBackup(1, 3);
    prepareIndex("<Document id=\"1\">" + path + "</Document>");
    ASSERT_TRUE(start({path}));
    pump();
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0]->document().works().count(), 4);
    EXPECT_TRUE(documents()[0]->IsModified());
}

// Without a folder of its own (a file in the way of the shared one) the
// editor keeps no backups, and says so, and why, once.
TEST_F(RecoveryTest, withoutAFolderOfItsOwnTheUserIsToldBackupsAreOff)
{
    writeText(autoSaveFolder(), "in the way");
    ASSERT_TRUE(start());
    pump();
    EXPECT_TRUE(app().autoSave.folder().empty());
    const std::string told = notice();
    EXPECT_NE(told.find("Backups are off"), std::string::npos) << told;
    EXPECT_NE(told.find(autoSaveFolder()), std::string::npos) << told;
    EXPECT_NE(told.find("Not a directory"), std::string::npos) << told;
    EXPECT_TRUE(boxes.texts.empty());
    stop();
    EXPECT_EQ(fileText(autoSaveFolder()), "in the way");
    fs::remove(autoSaveFolder());
}
