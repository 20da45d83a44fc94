#pragma once

#include "app/AutoSaveFolder.h"
#include "foundation/BcString.h"

#include <string>
#include <vector>

class QuorvaneDocument;

// Crash-recovery backups. While the program runs, every modified document is
// copied at a fixed period into the backup folder as "%03d.qrv", and
// "index.xml" pairs each number with the document's path or title. Each
// running editor has a folder of its own, held by a lock, inside the folder
// all share (AutoSaveFolder). A normal end deletes the editor's folder;
// finding one whose lock is free at the next start means its editor ended
// abnormally, and recovery brings its documents back.
//
// A document keeps the number it first got for the whole run, and no number
// is given twice, so a file never holds another document's backup. Backups
// and index are written under a staging name and renamed into place: a crash
// while writing keeps the last good copy. The index names a new number
// before its file is written, so a backup is never without its entry.
//
// A backup is deleted only once its content is in an open document and in a
// backup of this editor's own; a folder goes only when nothing loadable is
// left in it, and otherwise stays for a later start.
class AutoSave
{
public:
    // The documents and windows of the program, as the backups need them;
    // the shell's are the framework's documents, tests put in fakes.
    class Workspace
    {
    public:
        virtual ~Workspace();
        // Every open document, in the framework's order.
        virtual void documents(std::vector<QuorvaneDocument*>& out) = 0;
        // Copies the camera of the document's score view into it.
        virtual void keepCamera(QuorvaneDocument* document) = 0;
        virtual QuorvaneDocument* activeDocument() = 0;
        // Opens a file as a document (an open one is activated); null when
        // it does not open.
        virtual QuorvaneDocument* openFile(const BcString& path) = 0;
        virtual QuorvaneDocument* newDocument() = 0;
        virtual void closeDocument(QuorvaneDocument* document) = 0;
        // A title of its own for a document that has no file; a folder, when
        // not empty, is where saving it first looks.
        virtual void setTitle(QuorvaneDocument* document, const BcString& title, const std::string& folder) = 0;
        // A backup was loaded into the document: one edit step that marks it
        // modified, its view taking the stored camera.
        virtual void restored(QuorvaneDocument* document) = 0;
    };

    explicit AutoSave(Workspace& workspace);
    virtual ~AutoSave();
    AutoSave(const AutoSave&) = delete;
    AutoSave& operator=(const AutoSave&) = delete;

    // $XDG_DATA_HOME/Tolmarin/Quorvane/AutoSave: the folder all editors
    // share.
    static std::string defaultFolder();
    // This editor's own folder; empty when there is no autosave in this run.
    const std::string& folder() const { return backupFolder; }

    // At start-up: takes a folder of this editor's own in the shared one,
    // and reopens the documents of every folder whose editor ended
    // abnormally, and of the backups that earlier versions kept in the
    // shared folder itself. Restored documents keep their backups, moved
    // into this editor's folder; the folders they came from go once every
    // backup in them is back. A second backup of a file already restored
    // comes back as a document of its own, and a backup that no index names
    // as one titled after its number. Without a folder of its own the
    // editor still recovers, and keeps what it recovered from in place. The
    // period starts now.
    void recover();
    // The same over another shared folder (tests).
    void recover(const std::string& shared);

    // Called at every idle moment: a pass once the period has passed since
    // the last, which writes the backups of documents changed since, the
    // index, and deletes the files of documents no longer modified. Minutes
    // below 1 count as 1.
    void saveBackups(int minutes);

    // Milliseconds until the pass of saveBackups(minutes) is due; a whole
    // period when there is no autosave in this run.
    long long millisecondsUntilDue(int minutes) const;

    // After a document was saved or closed: its file and entry go. A saved
    // document keeps its number for its next backup; a closed one's number
    // is not given again.
    void removeBackup(QuorvaneDocument* document, bool closed);

    // An end the user did not choose (a signal): the pass runs now, whatever
    // the period, and the folder stays for the next start to recover; no
    // backup is written or removed after.
    void keepForNextStart();
    // A normal end: this editor's folder goes (and the shared one when it
    // is empty then), and no backup is written any more.
    void finish();

    // Rewrites the index from the listed documents; false when it could not
    // be written (the earlier index stays).
    bool writeIndex();

    // What the user must be told and was not yet: that backups are off, and
    // why, or that a backup could not be restored and where it is kept.
    // Empty when there is nothing new; each text is given once.
    BcString takeNotice();

    // The listed documents and their numbers, in pass order.
    struct Entry
    {
        QuorvaneDocument* document;
        int number;
    };
    const std::vector<Entry>& entries() const { return listed; }
    static std::string fileName(int number);

    // The length of the period's minute in milliseconds: 60000, but for
    // tests of the editor, which would otherwise wait out whole minutes.
    // Values below one count as one.
    void setMinuteLength(long long milliseconds);
    long long minuteLength() const { return minuteMilliseconds; }
    // The minute a test gives the editor program, from
    // QUORVANE_BACKUP_MINUTE_MS; 60000 when it is unset or not a positive
    // number.
    static long long minuteLengthFromEnvironment();

    // Tests: a crash between writing a file under its staging name and
    // renaming it into place.
    static void failBeforeRename(bool fail);

private:
    struct Known
    {
        QuorvaneDocument* document;
        int number;
    };
    void pass(unsigned long long now);
    int numberOf(QuorvaneDocument* document);
    bool writeBackup(QuorvaneDocument* document, int number);
    void recoverShared(const std::string& shared);
    // Restores the documents of another folder's index; false when the
    // index of this editor's folder could not take them (the other folder
    // must then stay).
    // True when every backup in the folder is back (or nothing loadable
    // was there), so that the folder may go.
    bool recoverFolder(const std::string& from);
    // True when the backup is in an open document and in this editor's
    // folder, its file in the other folder then deleted, or when there is
    // no such file.
    bool restoreEntry(const std::string& from, int number, const BcString& text, bool named);
    bool adopt(QuorvaneDocument* document, const std::string& backup);
    // A title no other open document has, nor a file in the folder (when
    // not empty): the mark " (2)", " (3)" ... before the file type, when
    // another has it.
    BcString distinctTitle(const BcString& title, QuorvaneDocument* document, const std::string& folder);
    void deleteUnlisted();
    // Backups cannot be written: the user is told once, until they can.
    void backupsFailed(const std::string& where, int error);

    Workspace& workspace;
    AutoSaveFolder own;
    std::string sharedFolder;
    std::string backupFolder;
    unsigned long long lastPassTick = 0;
    long long minuteMilliseconds = 60000;
    std::vector<Entry> listed;
    std::vector<Known> known;  // every document numbered in this run
    std::vector<QuorvaneDocument*> stale;  // whose last backup failed
    int nextNumber = 1;
    BcString notice;          // not yet told
    bool failureTold = false;  // since the last pass that wrote everything
    bool keptTold = false;
};
