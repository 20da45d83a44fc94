/*
 * Tests the import, export and open-failure commands by putting recorders in place of the format
 * table's readers and writers. Each recorder logs its call into the shared Calls record that
 * `recorded` points to, so a test can check which reader or writer ran, with what path, sheets,
 * score and options. It also checks how many undo steps followed and which messages the context
 * showed. SetUp builds a main score and a sheet music with its own score, then installs the
 * recorders; TearDown puts the default formats back and clears the pointer. Later tests put the
 * defaults back themselves and write real files in temporary folders: round trips, links,
 * read-only files, FIFOs, multi-page PNG and names that are not UTF-8.
 */
#include "EdCommandFixture.h"

#include "common/TestFiles.h"
#include "common/TestOutput.h"
#include "common/TestFifo.h"

#include "commands/EdFileCommands.h"
#include "foundation/BcClass.h"
#include "model/MnCredit.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "render/ReBitmap.h"
#include "common/TestText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the commands asked of the readers and writers.
struct Calls
{
    // The names of the recorders that ran, in order. choose clears it before each command, so a
    // test can compare it with a one-name vector. A reader and a writer of one format log the same
    // name; the command that ran tells them apart.
    std::vector<std::string> calls;
    // The path given to the latest recorder; each call overwrites it.
    BcString path;
    // The sheets given to the PDF or PNG writer. Tests compare their count with the number of
    // elements selected.
    BcArray<MnSheetMusic*> sheets;
    bool transparent = false;
    // Set by the MIDI writer; work and sheet below are set by the MusicXML writer.
    MnScore* score = nullptr;
    MnWork* work = nullptr;
    MnSheetMusic* sheet = nullptr;
    // The staves of the score on the sheet music written, as it was written.
    int sheetStaves = -1;
    // What every recorder answers. False makes each import and export fail at once.
    bool succeed = true;
    // Copied into the reader's error even when the reader succeeds; a test then uses it as the
    // account of what an import left out.
    BcString error;
    // The parts a MusicXML reader names as held at concert pitch.
    BcString shown;
    // What a reader adds to the active document before it answers.
    bool addsWork = true;
    // The page's file a failed PNG export names.
    BcString failedPage;
};

// Recorders are capture-free lambdas, so they reach the test's state only through this pointer.
// SetUp sets it and TearDown clears it, so a recorder may run only between the two.
Calls* recorded = nullptr;

// Every recorder ends here, so the one succeed flag decides the outcome of all of them.
bool note(const char* name, const BcString& path)
{
    recorded->calls.push_back(name);
    recorded->path = path;
    return recorded->succeed;
}

// Adds a score to the active document before answering, even when it is about to fail. The
// failed-import test then checks that the document's bytes are still as they were.
bool readInto(const char* name, const BcString& path, BcString& error)
{
    // The document the command made active, which need not be the fixture's; the test that imports
    // without a document relies on this.
    if (recorded->addsWork)
        EdContext::current().activeDocument()->addWork(makeScore(1, 1));
    // Set before note, so the command sees the error whichever way the reader answers.
    error = recorded->error;
    return note(name, path);
}

// The lambdas follow the member order of Formats: MusicXML reader, MIDI reader, PDF writer, PNG
// writer, MIDI writer, MusicXML writer.
const EdFileCommands::Formats recorders{
    [](const BcString& path, BcString& error, BcString& shown) {
        // Lets a test make the reader report parts held at concert pitch, which the command tells
        // apart from what was left out.
        shown = recorded->shown;
        return readInto("musicxml", path, error);
    },
    [](const BcString& path, BcString& error) { return readInto("mid", path, error); },
    [](const BcString& path, QuorvaneDocument*, const BcArray<MnSheetMusic*>& sheets) {
        recorded->sheets = sheets;
        return note("pdf", path);
    },
    [](const BcString& path, QuorvaneDocument*, const BcArray<MnSheetMusic*>& sheets, bool transparent,
       BcString& failedFile) {
        recorded->sheets = sheets;
        recorded->transparent = transparent;
        // Empty unless a test sets failedPage, so a failed PNG export names no page by default.
        failedFile = recorded->failedPage;
        return note("png", path);
    },
    [](const BcString& path, MnScore* score) {
        recorded->score = score;
        return note("mid", path);
    },
    [](const BcString& path, MnWork* work, MnSheetMusic* sheet) {
        recorded->work = work;
        recorded->sheet = sheet;
        // Counted while the writer runs, so a test can check the staves of a sheet it never holds,
        // such as one the export made for itself.
        recorded->sheetStaves = sheet ? sheet->score()->staffCount() : -1;
        return note("musicxml", path);
    },
};

// A main score, then a sheet music with a score of its own; the commands
// reach the recorders.
class EdFileCommandsTest : public EdCommandFixture
{
protected:
    // Leaves the document holding the main score and then the sheet music. restartHistory makes
    // steps() count from zero.
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        ASSERT_TRUE(document.addWork(score = makeScore(1, 2)));
        sheet = new MnSheetMusic();
        sheet->setScore(makeScore(1, 2));
        ASSERT_TRUE(document.addWork(sheet));
        restartHistory();
        // Must be set before the first command, since the recorders read it.
        recorded = &calls;
        EdFileCommands::formats() = recorders;
        // With this on, file dialogs answer fileAnswer and filterAnswer; turned off, they are
        // cancelled.
        context.confirmDialogs = true;
    }

    // Puts the real formats back, so a test that runs after this one does not reach recorders
    // whose Calls is gone.
    void TearDown() override
    {
        EdFileCommands::formats() = EdFileCommands::defaultFormats();
        recorded = nullptr;
    }

    // Sets the dialog's answers and clears the log and the messages, so each check sees only the
    // next command. The selection and the questions asked are left as they were.
    void choose(const char16_t* path, int filter)
    {
        context.fileAnswer = BcString(path);
        context.filterAnswer = filter;
        calls.calls.clear();
        context.messageTexts.clear();
    }

    MnScore* score = nullptr;
    MnSheetMusic* sheet = nullptr;
    Calls calls;
};

}

// Filters are description|patterns pairs ended by "||". A filter index counts entries from 0; in
// the export filter, 0 is PDF, 1 PNG, 2 MIDI and 3 MusicXML.
TEST_F(EdFileCommandsTest, filtersNamesAndExtensions)
{
    EXPECT_EQ(narrow(EdFileCommands::importFilter()),
              "MusicXML Files (*.musicxml;*.xml;*.mxl)|*.musicxml;*.xml;*.mxl|MIDI Files (*.mid)|*.mid||");
    EXPECT_EQ(narrow(EdFileCommands::exportFilter()),
              "PDF Files (*.pdf)|*.pdf|PNG Files (*.png)|*.png|MIDI Files (*.mid)|*.mid|"
              "MusicXML Files (*.musicxml)|*.musicxml||");

    // The default name drops a trailing "*" and a ".qrv" in any case. ".qrv" alone stays whole,
    // and "a.qrv.pdf" keeps its name because its last extension is not ".qrv".
    const std::pair<const char16_t*, const char*> titles[] = {
        {u"Sonata.qrv*", "Sonata"}, {u"A.qrv", "A"}, {u".qrv", ".qrv"}, {u"Étude.QRV", "Étude"},
        {u"Notes*", "Notes"}, {u"a.qrv.pdf", "a.qrv.pdf"},
    };
    for (const auto& [title, expected] : titles)
        EXPECT_EQ(narrow(EdFileCommands::defaultExportName(BcString(title))), expected);

    // Two rules are checked side by side. "/tmp/song.v2" with filter 0 keeps its extension under
    // withFilterExtension, but exportPathFor adds ".pdf" because v2 is no export format.
    // "/tmp/v1.2/Score" shows that a dot in a folder is no extension. Filter 9 is out of range and
    // changes nothing, and a path ending in "/" stays as it is.
    const BcString filter = EdFileCommands::exportFilter();
    // A name without extension takes the filter's; what export writes keeps
    // a typed extension of one of its formats, whatever the filter shows,
    // and gives any other name the filter's.
    struct Case
    {
        const char16_t* path;
        int filter;
        const char* withFilter;
        const char* exported;
    } cases[] = {
        {u"/tmp/Score", 0, "/tmp/Score.pdf", "/tmp/Score.pdf"},
        {u"/tmp/Score", 3, "/tmp/Score.musicxml", "/tmp/Score.musicxml"},
        {u"/tmp/Score", 1, "/tmp/Score.png", "/tmp/Score.png"},
        {u"/tmp/v1.2/Score", 2, "/tmp/v1.2/Score.mid", "/tmp/v1.2/Score.mid"},
        {u"/tmp/Score.png", 0, "/tmp/Score.png", "/tmp/Score.png"},
        {u"/tmp/x.musicxml", 0, "/tmp/x.musicxml", "/tmp/x.musicxml"},
        {u"/tmp/x.Png", 3, "/tmp/x.Png", "/tmp/x.Png"},
        {u"/tmp/song.v2", 0, "/tmp/song.v2", "/tmp/song.v2.pdf"},
        {u"/tmp/song.xml", 3, "/tmp/song.xml", "/tmp/song.xml.musicxml"},
        {u"/tmp/song.", 0, "/tmp/song.", "/tmp/song.pdf"},
        {u"/tmp/Score", 9, "/tmp/Score", "/tmp/Score"},
        {u"/tmp/", 0, "/tmp/", "/tmp/"},
    };
    for (const Case& c : cases) {
        const BcString path(c.path);
        EXPECT_EQ(narrow(EdFileCommands::withFilterExtension(path, filter, c.filter)), c.withFilter);
        EXPECT_EQ(narrow(EdFileCommands::exportPathFor(path, filter, c.filter)), c.exported);
    }
    // Of an entry with several patterns, the first.
    EXPECT_EQ(narrow(EdFileCommands::withFilterExtension(BcString(u"/tmp/Score"), EdFileCommands::importFilter(), 0)),
              "/tmp/Score.musicxml");
    // The case is kept, and the dot in the folder "a.b" is not taken as the file's extension.
    EXPECT_EQ(narrow(EdFileCommands::extensionOf(BcString(u"/a.b/X.MusicXML"))), "MusicXML");
    EXPECT_EQ(narrow(EdFileCommands::extensionOf(BcString(u"/a.b/X"))), "");
}

// In the import filter, 0 is MusicXML and 1 is MIDI. A known extension wins over the filter:
// "X.MUSICXML" under filter 1 goes to the MusicXML reader. A name without an extension goes by the
// filter, and ".midi" or ".txt" reaches no reader, adds no step and shows no message.
TEST_F(EdFileCommandsTest, importDispatchesOnTheExtensionAsOneStep)
{
    struct Case
    {
        const char16_t* path;
        int filter;
        const char* reader;
    } cases[] = {
        {u"/tmp/X.MUSICXML", 1, "musicxml"},
        {u"/tmp/X.mid", 0, "mid"},
        {u"/tmp/X", 1, "mid"},
        {u"/tmp/X.midi", 1, nullptr},
        {u"/tmp/X.xml", 0, "musicxml"},
        {u"/tmp/X.Mxl", 0, "musicxml"},
        {u"/tmp/X", 0, "musicxml"},
        {u"/tmp/X.txt", 0, nullptr},
    };
    // Rises by one for each case that reaches a reader: an import is exactly one undo step.
    int expectedSteps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(BcString(c.path)));
        choose(c.path, c.filter);
        EdFileCommands::cmdImport();
        // Import shows an Open dialog, never a Save dialog.
        EXPECT_FALSE(context.fileDialogSaves);
        if (c.reader) {
            ASSERT_EQ(calls.calls, std::vector<std::string>{c.reader});
            ++expectedSteps;
        } else {
            EXPECT_TRUE(calls.calls.empty());
        }
        EXPECT_EQ(steps(), expectedSteps);
    }
    EXPECT_TRUE(context.messageTexts.empty());
}

// In the first case the reader adds a score and then fails; the byte comparison shows none of it
// stays.
TEST_F(EdFileCommandsTest, failedImportsLeaveTheDocumentAndSayWhy)
{
    const BcArray<unsigned char> before = bytes();
    calls.succeed = false;
    calls.error = BcString(u"Not a partwise MusicXML file");
    choose(u"/tmp/X.musicxml", 0);
    EdFileCommands::cmdImport();
    EXPECT_TRUE(sameBytes(bytes(), before));
    ASSERT_EQ(context.messageTexts.size(), 1u);
    EXPECT_EQ(narrow(context.messageTexts[0]),
              "MusicXML file could not be imported due to the following problem:\n\n- Not a partwise MusicXML file");

    // The MIDI reader adds nothing when it fails; its message names MIDI.
    calls.addsWork = false;
    // addsWork was just cleared, so this reader fails without touching the document.
    calls.error = BcString(u"Unable to read the MIDI data");
    choose(u"/tmp/X.mid", 1);
    EdFileCommands::cmdImport();
    EXPECT_TRUE(sameBytes(bytes(), before));
    ASSERT_EQ(context.messageTexts.size(), 1u);
    EXPECT_EQ(narrow(context.messageTexts[0]),
              "MIDI file could not be imported due to the following problem:\n\n- Unable to read the MIDI data");
    // Neither failed import left an undo step.
    EXPECT_EQ(steps(), 0);

    // Cancelled: nothing at all.
    context.confirmDialogs = false;
    // confirmDialogs is off, so the dialog is cancelled before any reader runs.
    choose(u"/tmp/X.mid", 1);
    EdFileCommands::cmdImport();
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_TRUE(context.messageTexts.empty());
}

// An import that succeeds but left music out says what, once it is done,
// and stays one undoable step; a dropped file is imported the same way.
TEST_F(EdFileCommandsTest, whatAnImportLeftOutIsSaidAfterIt)
{
    // succeed is still true, so this error reads as an account of what was left out, not as a
    // failure.
    calls.error = BcString(u"5/4 in measures 1-2 of Flute: 2 notes left out");
    choose(u"/tmp/X.xml", 0);
    EdFileCommands::cmdImport();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(document.works().count(), 4);
    ASSERT_EQ(context.messageTexts.size(), 1u);
    EXPECT_EQ(narrow(context.messageTexts[0]),
              "The MusicXML file was imported, but the score cannot hold all of it:\n\n"
              "5/4 in measures 1-2 of Flute: 2 notes left out");

    // Parts held at concert pitch lost nothing: they are told as what was
    // imported, and what was left out follows under its own words.
    const std::string clarinet = "Clarinet in B-flat: shown at concert pitch";
    const std::string leftOut = "5/4 in measures 1-2 of Flute: 2 notes left out";
    // Parts shown at concert pitch are reported as imported. Only when notes were also left out
    // does a second section follow, under "The score cannot hold all of it".
    struct Case
    {
        const char* name;
        const char* path;
        std::string shown, error;
        std::string said;
    } cases[] = {
        {"concert pitch alone", "/tmp/X.musicxml", clarinet, "",
         "The MusicXML file was imported:\n\n" + clarinet},
        {"concert pitch and notes left out", "/tmp/X.musicxml", clarinet, leftOut,
         "The MusicXML file was imported:\n\n" + clarinet + "\n\nThe score cannot hold all of it:\n\n" + leftOut},
        {"a MIDI file", "/tmp/X.mid", "", "2 later time signatures were not kept",
         "The MIDI file was imported, but the score cannot hold all of it:\n\n2 later time signatures were not kept"},
    };
    context.messageTexts.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.shown = BcString(c.shown.c_str());
        calls.error = BcString(c.error.c_str());
        // The entry point for a dropped file: no dialog is shown, so only the recorder fields need
        // setting for each case.
        EdFileCommands::importPath(BcString(c.path));
        ASSERT_EQ(context.messageTexts.size(), 1u);
        EXPECT_EQ(narrow(context.messageTexts[0]), c.said);
        context.messageTexts.clear();
    }

    calls.calls.clear();
    context.messageTexts.clear();
    calls.error = BcString();
    calls.shown = BcString();
    const int stepsBefore = steps();
    // Decides whether a dropped file goes to import; a ".qrv" file does not.
    EXPECT_TRUE(EdFileCommands::isImportName(BcString(u"/tmp/Dropped.musicxml")));
    EXPECT_FALSE(EdFileCommands::isImportName(BcString(u"/tmp/Dropped.qrv")));
    EdFileCommands::importPath(BcString(u"/tmp/Dropped.musicxml"));
    EXPECT_EQ(calls.calls, std::vector<std::string>{"musicxml"});
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_TRUE(context.messageTexts.empty());
}

// File/Open reads score files only: a file that File/Import reads is named
// as one, so that the user knows where to take it; any other file is one
// that did not open.
TEST_F(EdFileCommandsTest, aFileThatOpenDoesNotReadNamesImportWhenImportReadsIt)
{
    // Added for the MusicXML and MIDI extensions in any case; every other name, ".qrv" included,
    // ends in a plain period.
    const std::string imports = ": it is not a Quorvane score. File > Import reads MusicXML and MIDI files.";
    struct Row
    {
        const char16_t* path;
        std::string said;
    };
    const std::vector<Row> rows = {
        {u"/tmp/Song.musicxml", "Unable to open the file /tmp/Song.musicxml" + imports},
        {u"/tmp/Song.XML", "Unable to open the file /tmp/Song.XML" + imports},
        {u"/tmp/Song.mxl", "Unable to open the file /tmp/Song.mxl" + imports},
        {u"/tmp/Song.mid", "Unable to open the file /tmp/Song.mid" + imports},
        {u"/tmp/Song.qrv", "Unable to open the file /tmp/Song.qrv."},
        {u"/tmp/Song.txt", "Unable to open the file /tmp/Song.txt."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(narrow(EdFileCommands::openFailureText(BcString(row.path))), row.said);
}

// With no document, the command calls makeDocument to make one and imports into that one.
TEST_F(EdFileCommandsTest, importWithoutADocumentMakesOneFirst)
{
    QuorvaneDocument fresh;
    context.document = nullptr;
    context.makeDocument = [&] {
        if (!fresh.OnNewDocument())
            return false;
        // The fresh document starts with one snapshot, so the import's step makes snapshotCount 2.
        fresh.clearUndo();
        fresh.pushUndoSnapshot();
        context.activate(&fresh);
        return true;
    };
    choose(u"/tmp/X.musicxml", 0);
    EdFileCommands::cmdImport();
    // makeDocument ran once.
    EXPECT_EQ(context.newDocuments, 1);
    EXPECT_EQ(fresh.works().count(), 2);
    EXPECT_EQ(fresh.snapshotCount(), 2);
    EXPECT_EQ(document.works().count(), 3);

    // File/New that gives no document ends the command.
    context.document = nullptr;
    // With no makeDocument, no document can be made, so the command ends before any reader runs.
    context.makeDocument = nullptr;
    choose(u"/tmp/X.musicxml", 0);
    EdFileCommands::cmdImport();
    EXPECT_TRUE(calls.calls.empty());
    // Makes the fixture's document active again for TearDown and for the checks that follow.
    context.activate(&document);
}

// The title "Sonata.qrv*" with no saved path makes the proposed name "Sonata". Each case clears
// the selection, then selects its elements in order before exporting.
TEST_F(EdFileCommandsTest, exportChoosesWhatToWrite)
{
    document.setTitle(BcString(u"Sonata.qrv*"));
    MnNote* note = score->staff(0)->measure(0)->voiceChords(0)[0]->note(0);
    struct Case
    {
        const char* name;
        const char16_t* path;
        int filter;
        std::vector<MnElement*> selected;
        bool yes;
        const char* writer;
        const char* writtenPath;
    } cases[] = {
        {"a name without extension takes the filter's", u"/tmp/Score", 0, {}, false, "pdf", "/tmp/Score.pdf"},
        {"PNG, No: the paper colour", u"/tmp/S.png", 0, {}, false, "png", "/tmp/S.png"},
        {"PNG, Yes: transparent", u"/tmp/S.PNG", 0, {sheet}, true, "png", "/tmp/S.PNG"},
        {"MIDI, nothing selected", u"/tmp/S.mid", 0, {}, false, "mid", "/tmp/S.mid"},
        {"MIDI, a sheet music", u"/tmp/S.mid", 0, {sheet}, false, "mid", "/tmp/S.mid"},
        {"MIDI, a sheet then a note", u"/tmp/S.mid", 0, {sheet, note}, false, "mid", "/tmp/S.mid"},
        {"MusicXML", u"/tmp/S", 3, {}, false, "musicxml", "/tmp/S.musicxml"},
        {"a typed format wins over the filter's", u"/tmp/x.musicxml", 0, {}, false, "musicxml", "/tmp/x.musicxml"},
        {"MIDI typed with the filter on PNG", u"/tmp/x.MID", 1, {}, false, "mid", "/tmp/x.MID"},
        {"an extension of no format takes the filter's", u"/tmp/S.txt", 0, {}, false, "pdf", "/tmp/S.txt.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.path, c.filter);
        // answerYes answers any question the command asks; questions logs their resource numbers.
        context.answerYes = c.yes;
        context.questions.clear();
        select({});
        for (MnElement* element : c.selected)
            selection().add(element);
        EdFileCommands::cmdExport();
        EXPECT_TRUE(context.fileDialogSaves);
        EXPECT_EQ(narrow(context.fileDefaultName), "Sonata");
        if (!c.writer) {
            EXPECT_TRUE(calls.calls.empty());
            continue;
        }
        ASSERT_EQ(calls.calls, std::vector<std::string>{c.writer});
        EXPECT_EQ(narrow(calls.path), c.writtenPath);
        if (std::string(c.writer) == "png") {
            // PNG asks exactly one question, and its answer becomes the transparent flag.
            EXPECT_EQ(context.questions, std::vector<unsigned>{10070});
            EXPECT_EQ(calls.transparent, c.yes);
        }
        if (std::string(c.writer) == "png" || std::string(c.writer) == "pdf") {
            // The PDF and PNG writers get as many sheets as the case selected: none when nothing
            // is selected, one when the sheet is.
            ASSERT_EQ(calls.sheets.count(), int(c.selected.size()));
        }
    }
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(context.messageTexts.empty());
}

// A saved document proposes its own folder and its title without ".qrv" or "*"; a document never
// saved proposes its title alone. The dialog is cancelled in every case.
TEST_F(EdFileCommandsTest, exportProposesTheDocumentsFolder)
{
    struct Case
    {
        const char* name;
        const char16_t* file;
        const char16_t* title;
        const char* proposed;
    } cases[] = {
        {"a saved document: its folder", u"/home/ann/songs/Ballad.qrv", u"Ballad.qrv", "/home/ann/songs/Ballad"},
        {"modified since", u"/home/ann/songs/Ballad.qrv", u"Ballad.qrv*", "/home/ann/songs/Ballad"},
        {"a file at the root", u"/Ballad.qrv", u"Ballad.qrv", "/Ballad"},
        {"never saved: the name alone", u"", u"New 1", "New 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.setPathName(BcString(c.file));
        document.setTitle(BcString(c.title));
        context.confirmDialogs = false;
        EdFileCommands::cmdExport();
        EXPECT_EQ(narrow(context.fileDefaultName), c.proposed);
    }
    // A cancelled export reaches no writer.
    EXPECT_TRUE(calls.calls.empty());
}

// For MIDI, nothing selected writes the main score and a selected sheet writes that sheet's score.
// A selection of the sheet plus a staff of the main score writes the main score.
TEST_F(EdFileCommandsTest, exportFindsTheScoreAndTheSheetMusic)
{
    MnNote* note = score->staff(0)->measure(0)->voiceChords(0)[0]->note(0);
    choose(u"/tmp/S.mid", 0);
    EdFileCommands::cmdExport();
    EXPECT_EQ(calls.score, score);
    select({sheet});
    EdFileCommands::cmdExport();
    EXPECT_EQ(calls.score, sheet->score());
    select({sheet, score->staff(0)});
    EdFileCommands::cmdExport();
    EXPECT_EQ(calls.score, score);

    // MusicXML: the selected sheet, else the main work when a sheet, else
    // the first sheet drawn.
    MnSheetMusic* second = new MnSheetMusic();
    // The document's works are now the main score, the sheet and this second sheet.
    second->setScore(makeScore(1, 1));
    ASSERT_TRUE(document.addWork(second));
    choose(u"/tmp/S.musicxml", 0);
    select({second});
    EdFileCommands::cmdExport();
    EXPECT_EQ(calls.sheet, second);
    // The work passed along is the document's first work, the main score here, whichever sheet is
    // written.
    EXPECT_EQ(calls.work, document.works()[0]);
    select({});
    EdFileCommands::cmdExport();
    // The main work is a free score, so the first sheet drawn is written.
    EXPECT_EQ(calls.sheet, sheet);
    ASSERT_TRUE(document.setMainScoreIndex(document.works().indexOf(second)));
    EdFileCommands::cmdExport();
    EXPECT_EQ(calls.sheet, second);

    // Anything selected on a sheet counts for that sheet: a note of its
    // score, its score, a credit; MIDI writes the sheet's score.
    MnNote* secondNote = second->score()->staff(0)->measure(0)->voiceChords(0)[0]->note(0);
    // The main score is chosen again, so only the selection can pick the second sheet below.
    ASSERT_TRUE(document.setMainScoreIndex(document.works().indexOf(score)));
    // Each of these lies on the second sheet: a note, a staff, its score and a credit.
    const std::vector<MnElement*> onSecond = {secondNote, second->score()->staff(0), second->score(), second->credit(0)};
    for (MnElement* element : onSecond) {
        select({element});
        choose(u"/tmp/S.musicxml", 0);
        EdFileCommands::cmdExport();
        EXPECT_EQ(calls.sheet, second) << narrow(element->dynamicClass()->name());
        choose(u"/tmp/S.mid", 0);
        EdFileCommands::cmdExport();
        EXPECT_EQ(calls.score, second->score()) << narrow(element->dynamicClass()->name());
    }
    // A note of the free main score chooses that score for MIDI; MusicXML,
    // which writes sheets, writes it on a sheet music of its own, leaving
    // the document as it was.
    score->insertStaff(-1);
    // Taken after insertStaff, so steps() counts only what the exports do.
    restartHistory();
    const int works = document.works().count();
    select({note});
    // choose still holds the MIDI path from the loop, so this export goes to the MIDI writer.
    EdFileCommands::cmdExport();
    EXPECT_EQ(calls.score, score);
    choose(u"/tmp/S.musicxml", 0);
    EdFileCommands::cmdExport();
    ASSERT_EQ(calls.calls, std::vector<std::string>{"musicxml"});
    EXPECT_NE(calls.sheet, sheet);
    EXPECT_NE(calls.sheet, second);
    // The sheet made for the export holds the main score's staves, counted as they were when
    // written.
    EXPECT_EQ(calls.sheetStaves, 2);
    // The sheet made for the export was not added to the document, and no undo step was left.
    EXPECT_EQ(document.works().count(), works);
    EXPECT_EQ(steps(), 0);

    // Without a main score or a selection MIDI has nothing to write.
    select({});
    // No main score and nothing selected: the MIDI writer is not reached.
    ASSERT_TRUE(document.setMainScoreIndex(-1));
    choose(u"/tmp/S.mid", 0);
    EdFileCommands::cmdExport();
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(EdFileCommandsTest, aFailedWriteSaysSoAndChangesNothing)
{
    const BcArray<unsigned char> before = bytes();
    calls.succeed = false;
    for (const char16_t* path : {u"/tmp/S.pdf", u"/tmp/S.png", u"/tmp/S.mid", u"/tmp/S.musicxml"}) {
        choose(path, 0);
        EdFileCommands::cmdExport();
        ASSERT_EQ(context.messageTexts.size(), 1u);
        // The same message for every format, with the path as chosen.
        EXPECT_EQ(narrow(context.messageTexts[0]), "The file " + narrow(BcString(path)) + " could not be written.");
    }
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_EQ(steps(), 0);

    // No document: no dialog.
    context.document = nullptr;
    // Counts the file dialogs shown; with no document the command returns before showing one.
    const int dialogs = context.fileDialogs;
    EdFileCommands::cmdExport();
    EXPECT_EQ(context.fileDialogs, dialogs);
    context.activate(&document);
}

TEST_F(EdFileCommandsTest, theRealWritersAndReadersRoundTrip)
{
    // The real writers and readers from here on; TearDown still resets them.
    EdFileCommands::formats() = EdFileCommands::defaultFormats();
    char folder[] = "/tmp/qrv-files-XXXXXX";
    // mkdtemp replaces the XXXXXX in the array itself and makes a folder no other run shares.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string base = folder;

    context.fileAnswer = BcString((base + "/Round").c_str());
    // Filter 2 is MIDI, so "Round" without an extension is written as "Round.mid".
    context.filterAnswer = 2;
    EdFileCommands::cmdExport();
    std::ifstream midi(base + "/Round.mid", std::ios::binary);
    char head[4] = {};
    midi.read(head, 4);
    EXPECT_EQ(std::string(head, 4), "MThd");

    // Filter 3 writes "Round.musicxml", which the next step imports back.
    context.filterAnswer = 3;
    EdFileCommands::cmdExport();
    EXPECT_TRUE(context.messageTexts.empty());

    const int works = document.works().count();
    context.fileAnswer = BcString((base + "/Round.musicxml").c_str());
    EdFileCommands::cmdImport();
    EXPECT_EQ(document.works().count(), works + 1);
    // The import is the first undo step; the exports added none.
    EXPECT_EQ(steps(), 1);

    // A file that is not there: the reader's reason, the document as it was.
    const BcArray<unsigned char> before = bytes();
    context.fileAnswer = BcString((base + "/Missing.musicxml").c_str());
    EdFileCommands::cmdImport();
    EXPECT_TRUE(sameBytes(bytes(), before));
    ASSERT_EQ(context.messageTexts.size(), 1u);
    // The failed import adds no step, so the count stays at 1.
    EXPECT_EQ(steps(), 1);

    std::remove((base + "/Round.mid").c_str());
    std::remove((base + "/Round.musicxml").c_str());
    rmdir(folder);
}

// An import into a document that holds work already puts what it reads
// beside that work, not over it: a sheet music (MusicXML) or a free score
// (MIDI) at the default place would cover the sheet standing there, on the
// desk and in every page exported from it.
TEST_F(EdFileCommandsTest, anImportedWorkStandsClearOfTheWorksOnTheDesk)
{
    // Each pass exports the selected sheet to a real file, then imports that same file, since
    // fileAnswer still names it.
    EdFileCommands::formats() = EdFileCommands::defaultFormats();
    const std::string base = testOutputDir();
    for (const char* name : {"Beside.mid", "Beside.musicxml"}) {
        SCOPED_TRACE(name);
        const std::string path = base + "/" + name;
        std::filesystem::remove(path);
        select({sheet});
        context.fileAnswer = BcString(path.c_str());
        context.filterAnswer = 0;
        context.messageTexts.clear();
        EdFileCommands::cmdExport();
        ASSERT_TRUE(std::filesystem::exists(path));

        const int works = document.works().count();
        EdFileCommands::cmdImport();
        ASSERT_TRUE(context.messageTexts.empty()) << narrow(context.messageTexts[0]);
        ASSERT_EQ(document.works().count(), works + 1);
        // The imported work is appended after the works already there.
        MnElement* imported = document.works()[works];
        EXPECT_FALSE(document.overlapsOtherWork(imported));
        GePoint2d topLeft, bottomRight;
        ASSERT_TRUE(document.worksExtents(topLeft, bottomRight, imported));
        GePoint2d from, to;
        QuorvaneDocument::workExtents(imported, from, to);
        // Its left edge lies to the right of the extents worksExtents reports for the document in
        // this call, so it stands beside them and covers none.
        EXPECT_GT(from.x, bottomRight.x);
    }
    // One step per import; the exports leave none.
    EXPECT_EQ(steps(), 2);
}

// An export keeps what it replaces, in every format: a link keeps pointing
// at the file it names, which gets the music; a FIFO and a read-only file
// are refused with a message and left as they were; a file shared with the
// group stays so.
TEST_F(EdFileCommandsTest, anExportWritesThroughLinksAndRefusesWhatItMustNotReplace)
{
    EdFileCommands::formats() = EdFileCommands::defaultFormats();
    char pattern[] = "/tmp/qrv-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // Every file starts as "old", so only a file that got the export begins with its format's
    // bytes.
    const auto put = [](const std::string& path, mode_t mode) {
        std::ofstream(path, std::ios::binary) << "old";
        ::chmod(path.c_str(), mode);
    };

    struct Format
    {
        const char* extension;
        const char* start;  // the first bytes of the format
    };
    const Format formats[] = {
        {"musicxml", "<?xml"},
        {"pdf", "%PDF"},
        {"png", "\x89PNG"},
        {"mid", "MThd"},
    };
    struct Case
    {
        const char* name;
        const char* message;  // with the path for %ls; null: none
    };
    // A link or a group-shared file is written without a word; a read-only file or a FIFO gets a
    // message naming its path.
    const Case cases[] = {
        {"link", nullptr},
        {"shared", nullptr},
        {"locked", "The file %ls is read-only."},
        {"pipe", "The file %ls cannot be replaced: it is not a regular file."},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string extension = std::string(".") + format.extension;
        put(folder + "/real" + extension, 0644);
        // The link's target is relative to its own folder, so it resolves to "real" beside it.
        ASSERT_EQ(::symlink(("real" + extension).c_str(), (folder + "/link" + extension).c_str()), 0);
        put(folder + "/locked" + extension, 0444);
        put(folder + "/shared" + extension, 0640);
        // Under POSIX, opening a FIFO for writing blocks until a reader comes. The export for
        // every case runs inside answersAtOnce, which must answer true.
        TestFifo fifo(folder + "/pipe" + extension);
        ASSERT_TRUE(fifo.made);

        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = folder + "/" + c.name + extension;
            choose(BcString(path.c_str()).chars(), 0);
            bool answer = false;
            EXPECT_TRUE(fifo.answersAtOnce(
                [&] {
                    EdFileCommands::cmdExport();
                    return true;
                },
                answer));
            if (!c.message) {
                EXPECT_TRUE(context.messageTexts.empty());
                continue;
            }
            ASSERT_EQ(context.messageTexts.size(), 1u);
            std::string expected = c.message;
            expected.replace(expected.find("%ls"), 3, path);
            EXPECT_EQ(narrow(context.messageTexts[0]), expected);
        }
        // The link is still a link, so the export wrote through it instead of replacing it;
        // S_ISLNK needs a mode read from the link itself.
        EXPECT_EQ(S_ISLNK(entryMode(folder + "/link" + extension)), true);
        EXPECT_EQ(fileText(folder + "/real" + extension).rfind(format.start, 0), 0u);
        EXPECT_EQ(fileText(folder + "/shared" + extension).rfind(format.start, 0), 0u);
        // The shared file got the music and kept its group-read mode; the read-only file kept both
        // its text and its mode.
        EXPECT_EQ(entryMode(folder + "/shared" + extension) & 07777, 0640u);
        EXPECT_EQ(fileText(folder + "/locked" + extension), "old");
        EXPECT_EQ(entryMode(folder + "/locked" + extension) & 07777, 0444u);
        EXPECT_TRUE(S_ISFIFO(entryMode(fifo.path)));
    }
    EXPECT_EQ(steps(), 0);
    std::filesystem::remove_all(folder);
}

// An image export of several pages checks every page's file before it
// writes any: a second page's file that is read-only or a FIFO is named in
// the message with its reason, and the first page's file stays as it was.
TEST_F(EdFileCommandsTest, anImageExportOfSeveralPagesWritesNoneWhenOnePageIsRefused)
{
    // Two more sheets with a score each; the assertion below checks that the document's pages come
    // to three.
    EdFileCommands::formats() = EdFileCommands::defaultFormats();
    for (int i = 0; i < 2; ++i) {
        auto* more = new MnSheetMusic();
        more->setScore(makeScore(1, 2));
        ASSERT_TRUE(document.addWork(more));
    }
    int pages = 0;
    for (int i = 0; i < document.works().count(); ++i)
        if (document.works()[i]->isKindOf(MnSheetMusic::staticClass()))
            pages += static_cast<MnSheetMusic*>(document.works()[i])->pageCount();
    ASSERT_EQ(pages, 3);
    char pattern[] = "/tmp/qrv-pages-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/Pages.png";
    // The name of each page's file, built from the chosen path, the page number from 0 and the
    // page count.
    const auto page = [&](int number) {
        return narrow(ReBitmap::pageFileName(BcString(path.c_str()), number, pages));
    };

    struct Case
    {
        const char* name;
        const char* message;  // with the second page's path for %ls
    };
    const Case cases[] = {
        {"read-only", "The file %ls is read-only."},
        {"FIFO", "The file %ls cannot be replaced: it is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left at the second page's place, whether a read-only file
        // or a FIFO.
        std::filesystem::remove(page(1));
        std::ofstream(page(0), std::ios::binary) << "first";
        std::unique_ptr<TestFifo> fifo;
        if (std::string(c.name) == "FIFO") {
            fifo = std::make_unique<TestFifo>(page(1));
            ASSERT_TRUE(fifo->made);
        } else {
            std::ofstream(page(1), std::ios::binary) << "second";
            ::chmod(page(1).c_str(), 0444);
        }
        // Filter 1 is PNG, which the ".png" name picks anyway.
        choose(BcString(path.c_str()).chars(), 1);
        EdFileCommands::cmdExport();
        ASSERT_EQ(context.messageTexts.size(), 1u);
        std::string expected = c.message;
        expected.replace(expected.find("%ls"), 3, page(1));
        EXPECT_EQ(narrow(context.messageTexts[0]), expected);
        // The first page's file still holds "first" and the third page's file was never made:
        // nothing was written once the second was refused.
        EXPECT_EQ(fileText(page(0)), "first");
        EXPECT_FALSE(std::filesystem::exists(page(2)));
    }
    std::filesystem::remove_all(folder);
}

// A name that is not UTF-8 is written under exactly its bytes in every
// format, never under a name with replacement characters.
TEST_F(EdFileCommandsTest, anExportToANameThatIsNotUtf8WritesThatName)
{
    EdFileCommands::formats() = EdFileCommands::defaultFormats();
    char pattern[] = "/tmp/qrv-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const char* const extensions[] = {"musicxml", "pdf", "png", "mid"};
    for (const char* extension : extensions) {
        SCOPED_TRACE(extension);
        // The bytes \xe9 and \xff make the name invalid as UTF-8; fromFileName keeps them as they
        // are.
        const std::string path = folder + "/Caf\xe9 \xff." + extension;
        choose(BcString::fromFileName(path.c_str()).chars(), 0);
        EdFileCommands::cmdExport();
        EXPECT_TRUE(context.messageTexts.empty());
        // The file exists under exactly these bytes.
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    // One file per format and no other, so no format wrote under a changed name as well.
    EXPECT_EQ(files, 4) << "no file under another name";
    std::filesystem::remove_all(folder);
}
