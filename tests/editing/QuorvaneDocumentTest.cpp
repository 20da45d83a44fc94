/*
 * Exercises QuorvaneDocument with GoogleTest. It covers the score file written byte by byte, round
 * trips through disk, and refusal of damaged, oversized or unreadable input. It also covers works,
 * display order, main score, folded items, extents, titles and default names. Helpers build files
 * by hand as the magic QRV, a little-endian int version, a works block and three camera doubles,
 * so a test can break one field at a time. The fixture starts each test from OnNewDocument and
 * activates the document in a fake context whose view, message list and clock the tests set and
 * read. Refused loads are compared against a works block taken beforehand.
 */
#include "EdTestScores.h"
#include "common/EdFakeContext.h"
#include "common/TestFifo.h"
#include "common/TestOutput.h"
#include "common/TestPrinters.h"

#include "editing/EdCommand.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCredit.h"
#include "model/MnPart.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Appends value as four bytes, lowest first, so 5 becomes 05 00 00 00 and -1 becomes four 0xFF
// bytes; the unsigned cast keeps the shift of a negative value well defined.
static void putInt(Bytes& out, int value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(static_cast<unsigned int>(value) >> (8 * i)));
}

// Copies the double's raw bytes instead of converting them, so special values such as NaN reach
// the file unchanged; the damaged-camera test relies on this.
static void putDouble(Bytes& out, double value)
{
    unsigned char raw[8];
    std::memcpy(raw, &value, 8);  // the build machine is little-endian
    out.insert(out.end(), raw, raw + 8);
}

static void putBytes(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Serializes element through a memory filer at version 5 and copies the filer's bytes, giving the
// exact record the loader reads for a score in a version 5 file.
static Bytes recordAtVersion5(const MnElement& element)
{
    BcMemoryFiler filer(5);
    element.write(filer);
    return Bytes(filer.bytes().data(), filer.bytes().data() + filer.bytes().count());
}

// A score file around a works block.
static Bytes fileOf(int version, const Bytes& body, double x = 120.0, double y = -20.0,
                    double zoom = 300.0)
{
    // Header and camera together take 7 + 24 = 31 bytes around the body, and the damaged-file
    // offsets below count on this layout.
    Bytes file = {'Q', 'R', 'V'};
    putInt(file, version);
    putBytes(file, body);
    putDouble(file, x);
    putDouble(file, y);
    putDouble(file, zoom);
    return file;
}

// The start of the works block of a document that holds the work
// information alone: its six empty texts at display position 0, no main
// score; the folded items follow.
static Bytes workInformationAlone()
{
    // The block stops right after the main score index of -1, so callers append the folded-item
    // count, or for version 3 whatever bytes must be ignored.
    Bytes body;
    putInt(body, 1);
    putBytes(body, Bytes(12, 0));
    putInt(body, 0);
    putInt(body, -1);
    return body;
}

// Loads from memory rather than disk; silent is passed through, and the damaged-file test shows
// that a silent load posts no message.
static bool open(QuorvaneDocument& document, const Bytes& file, bool silent = false)
{
    return document.loadScoreBytes(file.data(), static_cast<int>(file.size()), silent);
}

class QuorvaneDocumentTest : public ::testing::Test
{
protected:
    // Every fixture test begins from a fresh new document with the default camera, and the fake
    // context is activated on it before the test body runs.
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        context.activate(&document);
    }

    // Casts without a check; the new-document test confirms that the first work is an MnWork.
    MnWork* work() const { return static_cast<MnWork*>(document.works()[0]); }

    EdFakeContext context;
    QuorvaneDocument document;
};

TEST_F(QuorvaneDocumentTest, ANewDocumentHoldsTheWorkInformationAndOneSnapshot)
{
    // A new document holds only the work information at display position 0, has no main score, and
    // has one snapshot that is both the undo and the saved point.
    ASSERT_EQ(document.works().count(), 1);
    EXPECT_TRUE(document.works()[0]->isKindOf(MnWork::staticClass()));
    ASSERT_EQ(document.displayOrder().count(), 1);
    EXPECT_EQ(document.displayOrder()[0], document.works()[0]);
    EXPECT_EQ(document.mainScoreIndex(), -1);
    EXPECT_EQ(document.snapshotCount(), 1);
    EXPECT_EQ(document.undoIndex(), 0);
    EXPECT_EQ(document.savedIndex(), 0);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.scrollPosition().x, 120.0);
    EXPECT_EQ(document.scrollPosition().y, -20.0);
    EXPECT_EQ(document.zoom(), 300.0);
}

TEST_F(QuorvaneDocumentTest, TheFileOfANewDocument)
{
    BcArray<unsigned char> image;
    ASSERT_TRUE(document.saveScoreBytes(image));
    // The whole image is 7 + 4 + 12 + 4 + 4 + 4 + 24 = 59 bytes, so any extra or missing field in
    // the writer fails this comparison.
    Bytes expected = {'Q', 'R', 'V', 5, 0, 0, 0};
    putInt(expected, 1);                           // N
    putBytes(expected, Bytes(12, 0));              // the work's six empty texts
    putInt(expected, 0);                           // its display position
    putInt(expected, -1);                          // no main score
    putInt(expected, 0);                           // no folded items
    putDouble(expected, 120.0);
    putDouble(expected, -20.0);
    putDouble(expected, 300.0);
    EXPECT_EQ(Bytes(image.data(), image.data() + image.count()), expected);
}

TEST_F(QuorvaneDocumentTest, ASavedDocumentOpensAsItWas)
{
    // Works become information, score, first, second; bringing score to the front makes the
    // display information, first, second, score.
    work()->title = BcString("Ode");
    MnScore* score = makeScore(2, 3);
    MnSheetMusic* first = new MnSheetMusic;
    MnSheetMusic* second = new MnSheetMusic;
    document.addWork(score);
    document.addWork(first);
    document.addWork(second);
    ASSERT_TRUE(document.bringToFront(score));
    // Index 3 names second, a sheet music, so the main score index counts in works order and may
    // point at a sheet.
    ASSERT_TRUE(document.setMainScoreIndex(3));
    // A part inside a score and a whole sheet can both be folded, and both must come back folded
    // after reopening.
    ASSERT_TRUE(document.addCollapsed(score->part(1)));
    ASSERT_TRUE(document.addCollapsed(first));
    // Saving reads the camera from the fake view, so these values, not the defaults, must appear
    // in the reopened document.
    context.view.scrollPosition = GePoint2d(12.5, -7.25);
    context.view.zoomValue = 44.0;

    std::string path = outputPath("round-trip.qrv");
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));

    // A separate document opens the file, so it shares nothing with the saved one except the bytes
    // on disk.
    QuorvaneDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(BcString(path.c_str())));
    const BcArray<MnElement*>& works = reopened.works();
    ASSERT_EQ(works.count(), 4);
    EXPECT_TRUE(works[1]->isKindOf(MnScore::staticClass()));
    EXPECT_TRUE(works[2]->isKindOf(MnSheetMusic::staticClass()));
    EXPECT_TRUE(works[3]->isKindOf(MnSheetMusic::staticClass()));
    ASSERT_EQ(reopened.displayOrder().count(), 4);
    EXPECT_EQ(reopened.displayOrder()[0], works[0]);
    EXPECT_EQ(reopened.displayOrder()[1], works[2]);
    EXPECT_EQ(reopened.displayOrder()[2], works[3]);
    EXPECT_EQ(reopened.displayOrder()[3], works[1]);
    EXPECT_EQ(reopened.mainScoreIndex(), 3);
    EXPECT_TRUE(reopened.isCollapsed(static_cast<MnScore*>(works[1])->part(1)));
    EXPECT_TRUE(reopened.isCollapsed(works[2]));
    EXPECT_FALSE(reopened.isCollapsed(works[3]));
    EXPECT_EQ(reopened.collapsedItems().count(), 2);
    EXPECT_EQ(reopened.scrollPosition().x, 12.5);
    EXPECT_EQ(reopened.scrollPosition().y, -7.25);
    EXPECT_EQ(reopened.zoom(), 44.0);
    // Comparing whole works blocks checks every record, not just the counts and kinds above.
    EXPECT_EQ(worksBlock(reopened), worksBlock(document));
    // Opening resets history to one snapshot at the saved point, leaves the document unmodified
    // and takes the file name as its title.
    EXPECT_EQ(reopened.snapshotCount(), 1);
    EXPECT_EQ(reopened.savedIndex(), 0);
    EXPECT_FALSE(reopened.IsModified());
    EXPECT_EQ(reopened.title(), BcString("round-trip.qrv"));

    // Bringing a work to the front changes only the display positions.
    Bytes before = fileBytes(path);
    // In works order the positions go from information 0, score 3, first 1, second 2 to 0, 2, 3,
    // 1; each value fits in one byte.
    ASSERT_TRUE(document.bringToFront(first));
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    Bytes after = fileBytes(path);
    ASSERT_EQ(before.size(), after.size());
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    EXPECT_EQ(differing, 3);  // three display positions, each in its low byte
}

TEST_F(QuorvaneDocumentTest, SavingTakesTheCameraOfThisDocumentsView)
{
    // Because the view shows this document, the save copies zoom 3 from the view into the
    // document.
    context.view.scrollPosition = GePoint2d(1.0, 2.0);
    context.view.zoomValue = 3.0;
    std::string path = outputPath("camera.qrv");
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    EXPECT_EQ(document.zoom(), 3.0);

    // A view of another document leaves this document's camera alone.
    QuorvaneDocument other;
    // Once the view shows another document, a save must not take zoom 9 from it.
    context.view.shownDocument = &other;
    context.view.zoomValue = 9.0;
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    EXPECT_EQ(document.zoom(), 3.0);
}

TEST_F(QuorvaneDocumentTest, AVersion3FileHasNoFoldedItems)
{
    // The count 1 and eight ints after it are what a version 5 reader would take as one folded
    // item; at version 3 the load must still succeed with an empty folded list.
    Bytes body = workInformationAlone();
    // What a later version would read as one folded item is not read.
    putInt(body, 1);
    for (int i = 0; i < 8; ++i)
        putInt(body, i == 0 ? 3 : 0);
    // A null element is refused as a folded item.
    EXPECT_FALSE(document.addCollapsed(nullptr));
    ASSERT_TRUE(open(document, fileOf(3, body)));
    EXPECT_EQ(document.works().count(), 1);
    EXPECT_EQ(document.collapsedItems().count(), 0);
}

// Each damaged file is refused, with the newer-version message only where it
// belongs, and the document keeps what it had.
TEST_F(QuorvaneDocumentTest, DamagedFilesAreRefusedAndChangeNothing)
{
    MnScore* score = makeScore(1, 2);
    document.addWork(score);
    Bytes workRecord(12, 0);
    Bytes scoreRecord = recordAtVersion5(*score);
    // keptBlock is taken from the live document before any load, and every refused file below must
    // leave the works block equal to it.
    const Bytes keptBlock = worksBlock(document);

    // Writes the work information as 12 zero bytes and, when withScore is set, a flag byte 0 then
    // the score's version 5 record; positions, main index and folded count go in as given, so each
    // row can break one of them.
    auto block = [&](int count, std::vector<int> positions, int main, int folded, bool withScore) {
        Bytes body;
        putInt(body, count);
        putBytes(body, workRecord);
        putInt(body, positions[0]);
        if (withScore) {
            body.push_back(0);
            putBytes(body, scoreRecord);
            putInt(body, positions[1]);
        }
        putInt(body, main);
        putInt(body, folded);
        return body;
    };
    // Loading good must reproduce keptBlock, showing that the builder matches what the document
    // writes; the loaded score is a new object, so score is taken again.
    Bytes good = fileOf(5, block(2, {0, 1}, 1, 0, true));
    ASSERT_TRUE(open(document, good));  // the builder itself is sound
    ASSERT_EQ(worksBlock(document), keptBlock);
    score = static_cast<MnScore*>(document.works()[1]);

    Bytes truncatedBody = good;
    // Erases from byte 27, right after the information's display position, up to the 24-byte
    // camera: header and camera remain, but the second work's flag and record are gone while the
    // count still says 2.
    truncatedBody.erase(truncatedBody.begin() + 7 + 20, truncatedBody.end() - 24);
    // Eleven bytes, the header and a work count of 1, fewer than the 31 bytes of header plus
    // camera.
    Bytes shortFile = {'Q', 'R', 'V', 5, 0, 0, 0, 1, 0, 0, 0};
    Bytes wrongMagic = good;
    wrongMagic[2] = 'X';
    Bytes badSheetFlag = fileOf(5, block(2, {0, 1}, 1, 0, true));
    // Offset 7 + 4 + 12 + 4 = 27 is the flag byte in front of the second work.
    badSheetFlag[7 + 4 + 12 + 4] = 1;  // a score's record read as a sheet music's

    struct Row
    {
        const char* name;
        Bytes file;
        // Marks whether a loud load must post exactly the one message id checked below; only the
        // two version rows set it.
        bool messageUnlessSilent;
    };
    // Positions {0, 2}, {0, -1} and {0, 0} each break the rule of distinct positions from 0 to
    // N-1, {1, 0} puts another work before the information, and 0x7fffffff works cannot fit in the
    // body.
    const Row rows[] = {
        {"empty file", {}, false},
        {"two bytes", {'Q', 'R'}, false},
        {"wrong magic", wrongMagic, false},
        {"version 6", fileOf(6, block(2, {0, 1}, 1, 0, true)), true},
        {"negative version", fileOf(-1, block(2, {0, 1}, 1, 0, true)), true},
        {"shorter than header and camera", shortFile, false},
        {"truncated body", truncatedBody, false},
        {"no works at all", fileOf(5, block(0, {0}, -1, 0, false)), false},
        {"negative work count", fileOf(5, block(-3, {0}, -1, 0, false)), false},
        {"more works than the body holds", fileOf(5, block(0x7fffffff, {0, 1}, 1, 0, true)), false},
        {"display position past the works", fileOf(5, block(2, {0, 2}, 1, 0, true)), false},
        {"negative display position", fileOf(5, block(2, {0, -1}, 1, 0, true)), false},
        {"two works at one position", fileOf(5, block(2, {0, 0}, 1, 0, true)), false},
        {"work information not first", fileOf(5, block(2, {1, 0}, 1, 0, true)), false},
        {"main score past the works", fileOf(5, block(2, {0, 1}, 2, 0, true)), false},
        {"main score on the work information", fileOf(5, block(2, {0, 1}, 0, 0, true)), false},
        {"main score below -1", fileOf(5, block(2, {0, 1}, -2, 0, true)), false},
        {"negative folded count", fileOf(5, block(2, {0, 1}, 1, -1, true)), false},
        {"more folded items than bytes", fileOf(5, block(2, {0, 1}, 1, 1000, true)), false},
        {"a record of the wrong kind", badSheetFlag, false},
    };
    // Each file is tried both loud and silent, with messages cleared first so only this load's
    // messages are compared.
    for (const Row& row : rows) {
        for (bool silent : {false, true}) {
            context.messages.clear();
            EXPECT_FALSE(open(document, row.file, silent)) << row.name;
            std::vector<unsigned int> expected;
            if (row.messageUnlessSilent && !silent)
                expected.push_back(10066);
            EXPECT_EQ(context.messages, expected) << row.name;
            EXPECT_EQ(worksBlock(document), keptBlock) << row.name;
            // Pointer equality shows that a refused load keeps the existing objects instead of
            // building equal copies.
            EXPECT_EQ(document.works()[1], score) << row.name;
        }
    }
}

TEST_F(QuorvaneDocumentTest, AFailedOpenLeavesOtherDocumentsAlone)
{
    // A second document with its own score is active while another document fails to open; it must
    // keep its block, its single snapshot and its unmodified state.
    QuorvaneDocument other;
    ASSERT_TRUE(other.OnNewDocument());
    other.addWork(makeScore(1, 1));
    const Bytes otherBlock = worksBlock(other);
    context.activate(&other);

    std::string path = outputPath("newer.qrv");
    // Version 6 with 20 zero bytes of body; the version alone must refuse it, with exactly one
    // message.
    Bytes newer = fileOf(6, Bytes(20, 0));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(newer.data()),
                                                static_cast<std::streamsize>(newer.size()));
    QuorvaneDocument opening;
    // opening never had OnNewDocument called, and after the failed open it still holds no works.
    EXPECT_FALSE(opening.OnOpenDocument(BcString(path.c_str())));
    EXPECT_EQ(opening.works().count(), 0);
    EXPECT_EQ(context.messages, std::vector<unsigned int>({10066}));
    EXPECT_EQ(worksBlock(other), otherBlock);
    EXPECT_EQ(other.snapshotCount(), 1);
    EXPECT_FALSE(other.IsModified());
    // A path that does not exist is refused too.
    EXPECT_FALSE(opening.OnOpenDocument(BcString(outputPath("no-such.qrv").c_str())));
}

TEST_F(QuorvaneDocumentTest, WhatIsNotAScoreFileOfAHoldableSizeIsRefusedAtOnce)
{
    document.addWork(makeScore(1, 2));
    const Bytes kept = worksBlock(document);

    // Sparse files: their sizes are checked, never read. The first is one
    // byte more than an int can count, the second wraps to a small int.
    struct Row
    {
        const char* name;
        long long size;
    };
    const Row rows[] = {
        {"2 GiB", 1LL << 31},
        {"4 GiB and 40 bytes", (1LL << 32) + 40},
    };
    std::string path = outputPath("huge.qrv");
    for (const Row& row : rows) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "QRV";
        // truncate grows the three-byte file to the full size as a hole, so no data is written to
        // disk.
        ASSERT_EQ(::truncate(path.c_str(), row.size), 0) << row.name;
        // Each size is refused without a read, and the works block stays as kept.
        EXPECT_FALSE(document.OnOpenDocument(BcString(path.c_str()))) << row.name;
        EXPECT_EQ(worksBlock(document), kept) << row.name;
    }
    ::unlink(path.c_str());

    // A directory path is refused as not a score file.
    EXPECT_FALSE(document.OnOpenDocument(BcString(testOutputDir().c_str())));
    // A FIFO with no writer can block a reader, so the open must come back at once and answer
    // false.
    TestFifo fifo(outputPath("pipe.qrv"));
    ASSERT_TRUE(fifo.made);
    bool answer = true;
    EXPECT_TRUE(fifo.answersAtOnce([&] { return document.OnOpenDocument(BcString(fifo.path.c_str())); },
                                   answer));
    EXPECT_FALSE(answer);
    EXPECT_EQ(worksBlock(document), kept);
    // None of these refusals posts a message.
    EXPECT_TRUE(context.messages.empty());
}

// Run under AddressSanitizer, a sheet that outlived the score it shows is a
// read of freed memory.
TEST(QuorvaneDocumentRelease, ASheetShowingAnEarlierSheetsScoreNeverOutlivesIt)
{
    EdFakeContext context;
    struct Row
    {
        const char* name;
        std::function<void(QuorvaneDocument*&)> release;
    };
    // The save image of a fresh new document, loaded over a document that holds the two sheets.
    const Bytes file = [] {
        QuorvaneDocument saved;
        EXPECT_TRUE(saved.OnNewDocument());
        BcArray<unsigned char> image;
        EXPECT_TRUE(saved.saveScoreBytes(image));
        return Bytes(image.data(), image.data() + image.count());
    }();
    const Row rows[] = {
        {"closing the document", [](QuorvaneDocument*& document) {
             delete document;
             document = nullptr;
         }},
        {"opening a file over it", [&](QuorvaneDocument*& document) { EXPECT_TRUE(open(*document, file)); }},
        {"starting a new document in it", [](QuorvaneDocument*& document) {
             EXPECT_TRUE(document->OnNewDocument());
         }},
    };
    for (const Row& row : rows) {
        QuorvaneDocument* document = new QuorvaneDocument();
        ASSERT_TRUE(document->OnNewDocument());
        MnSheetMusic* owner = new MnSheetMusic();
        MnSheetMusic* viewer = new MnSheetMusic();
        // viewer is set to show owner's score, and owner is added to the document first.
        viewer->setScore(owner->score());
        ASSERT_TRUE(document->addWork(owner));
        ASSERT_TRUE(document->addWork(viewer));
        // After opening or starting anew only the work information remains; after closing,
        // document is null and the final delete does nothing.
        row.release(document);
        if (document) {
            EXPECT_EQ(document->works().count(), 1) << row.name;
        }
        delete document;
    }
}

TEST_F(QuorvaneDocumentTest, ADamagedCameraFallsBackToTheDefaults)
{
    Bytes body = workInformationAlone();
    putInt(body, 0);
    // Zoom 0 alone falls back to the default 300, while scroll x 5 is kept.
    ASSERT_TRUE(open(document, fileOf(5, body, 5.0, 6.0, 0.0)));
    EXPECT_EQ(document.scrollPosition().x, 5.0);
    EXPECT_EQ(document.zoom(), 300.0);
    // A NaN scroll x replaces both coordinates with 120 and -20 while the valid zoom 50 stays, so
    // scroll and zoom are checked separately.
    ASSERT_TRUE(open(document, fileOf(5, body, std::nan(""), 6.0, 50.0)));
    EXPECT_EQ(document.scrollPosition().x, 120.0);
    EXPECT_EQ(document.scrollPosition().y, -20.0);
    EXPECT_EQ(document.zoom(), 50.0);
}

TEST_F(QuorvaneDocumentTest, SavingIntoAnUnwritableFolderKeepsTheOldFile)
{
    // chmod after mkdir sets 0755 even when the folder already exists with other bits, and mkdir's
    // failure on an existing folder is ignored.
    std::string folder = outputPath("unwritable");
    ::mkdir(folder.c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    std::string path = folder + "/score.qrv";
    // A first save must succeed so that there is an old file to keep.
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    const Bytes saved = fileBytes(path);

    // The added work gives the failed save different content to write, and the flag gives a
    // modified state to keep.
    document.addWork(makeScore(1, 2));
    document.SetModifiedFlag(true);
    int savedIndex = document.savedIndex();

    // The superuser writes anywhere; it drops to nobody for the attempt.
    bool superuser = ::geteuid() == 0;
    // Both branches are undone right after the save attempt, before any expectation runs.
    if (superuser)
        ASSERT_EQ(::seteuid(65534), 0);
    else
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    bool written = document.OnSaveDocument(BcString(path.c_str()));
    if (superuser)
        ASSERT_EQ(::seteuid(0), 0);
    else
        ::chmod(folder.c_str(), 0755);

    // The failed save returns false, leaves the old bytes, keeps the document modified and keeps
    // the saved snapshot index.
    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(path), saved);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(document.savedIndex(), savedIndex);
}

// A score file made read-only is not replaced, though its folder takes new
// files; the document stays modified.
TEST_F(QuorvaneDocumentTest, SavingOverAReadOnlyFileKeepsIt)
{
    // The chmod to 0644 comes first so that a file already at 0444 does not make the first save
    // fail.
    std::string path = outputPath("read-only.qrv");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(document.OnSaveDocument(BcString(path.c_str())));
    const Bytes saved = fileBytes(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    document.addWork(makeScore(1, 2));
    document.SetModifiedFlag(true);
    EXPECT_FALSE(document.OnSaveDocument(BcString(path.c_str())));
    EXPECT_EQ(fileBytes(path), saved);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mode must still be 0444, so a refused save does not change the permissions of the file
    // it could not replace.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_TRUE(document.IsModified());
    ::chmod(path.c_str(), 0644);
}

TEST_F(QuorvaneDocumentTest, TheMainScoreFollowsAddingAndRemovingWorks)
{
    // Works become information, a, b, c; adding the first score sets the main index to 1, and
    // adding b again is refused.
    MnScore* a = makeScore(1, 1);
    MnScore* b = makeScore(1, 1);
    MnSheetMusic* c = new MnSheetMusic;
    ASSERT_TRUE(document.addWork(a));
    EXPECT_EQ(document.mainScoreIndex(), 1);
    ASSERT_TRUE(document.addWork(b));
    ASSERT_TRUE(document.addWork(c));
    EXPECT_FALSE(document.addWork(b));  // already a work
    ASSERT_TRUE(document.setMainScoreIndex(3));

    // Removing a at index 1 shifts main 3 down to 2, still c.
    ASSERT_TRUE(document.removeWork(a));  // before the main score
    EXPECT_EQ(document.mainScoreIndex(), 2);
    // removeWork does not delete, so the test deletes each removed work itself.
    delete a;
    // Removing c, the main score, leaves index 1, which is b.
    ASSERT_TRUE(document.removeWork(c));  // the main score itself
    EXPECT_EQ(document.mainScoreIndex(), 1);
    delete c;
    EXPECT_FALSE(document.removeWork(document.works()[0]));  // the work information stays
    EXPECT_FALSE(document.removeWork(b->staff(0)));          // not a work
    ASSERT_TRUE(document.removeWork(b));
    delete b;
    // With only the information left, main is -1, and both 0 (the information) and 1 (past the
    // end) are refused.
    EXPECT_EQ(document.mainScoreIndex(), -1);
    EXPECT_EQ(document.works().count(), 1);
    EXPECT_EQ(document.displayOrder().count(), 1);
    EXPECT_FALSE(document.setMainScoreIndex(0));
    EXPECT_FALSE(document.setMainScoreIndex(1));
}

TEST_F(QuorvaneDocumentTest, BringingToFrontMovesTheWorkOfAnElementLast)
{
    MnScore* a = makeScore(1, 2);
    MnScore* b = makeScore(1, 2);
    document.addWork(a);
    document.addWork(b);
    // A chord inside a resolves to its work a, which moves from display index 1 to last while the
    // works order stays.
    MnChord* chord = a->staff(0)->measure(1)->voiceChords(0)[0];
    EXPECT_TRUE(document.bringToFront(chord));
    EXPECT_EQ(document.displayOrder()[2], a);
    EXPECT_EQ(document.displayOrder()[1], b);
    EXPECT_EQ(document.works()[1], a);  // works order stays
    // Already last, the work information, and an element of a score outside the document all give
    // false.
    EXPECT_FALSE(document.bringToFront(chord));
    EXPECT_FALSE(document.bringToFront(document.works()[0]));
    MnScore* stray = makeScore(1, 1);
    EXPECT_FALSE(document.bringToFront(stray->staff(0)));
    delete stray;
}

// Label hook for the extents test: every score's labels reach 10 units left of its origin, before
// scale.
static GeVector2d labelsTenToTheLeft(const MnScore*)
{
    return GeVector2d(-10.0, 0.0);
}

TEST_F(QuorvaneDocumentTest, WorksExtentsWidenScoresByTheirLabels)
{
    GePoint2d topLeft(1.0, 2.0), bottomRight(3.0, 4.0);
    // With only the work information there are no extents: the call returns false and the outputs
    // keep their old values.
    EXPECT_FALSE(document.worksExtents(topLeft, bottomRight));
    EXPECT_EQ(topLeft.x, 1.0);
    EXPECT_EQ(bottomRight.y, 4.0);

    // Installs the hook and keeps the old one, restored at the end so later tests measure real
    // labels.
    QuorvaneDocument::PartLabelExtents previous =
        QuorvaneDocument::setPartLabelExtents(&labelsTenToTheLeft);
    MnScore* score = makeScore(2, 2);
    score->moveTo(GePoint2d(100.0, 200.0));
    score->setScale(0.5);
    document.addWork(score);
    // Score at (100, 200), scale 0.5: left is 100 + (-10) * 0.5 = 95, width w + 10 scales to (w +
    // 10) * 0.5, and y decreases downward, so bottom is 200 - h * 0.5.
    double w = score->width();
    double h = score->height();
    ASSERT_TRUE(document.worksExtents(topLeft, bottomRight));
    EXPECT_DOUBLE_EQ(topLeft.x, 95.0);
    EXPECT_DOUBLE_EQ(topLeft.y, 200.0);
    EXPECT_DOUBLE_EQ(bottomRight.x, 95.0 + (w + 10.0) * 0.5);
    EXPECT_DOUBLE_EQ(bottomRight.y, 200.0 - h * 0.5);

    MnSheetMusic* sheet = new MnSheetMusic;
    sheet->moveTo(GePoint2d(-50.0, 300.0));
    document.addWork(sheet);
    ASSERT_TRUE(document.worksExtents(topLeft, bottomRight));
    EXPECT_DOUBLE_EQ(topLeft.x, -50.0);
    EXPECT_DOUBLE_EQ(topLeft.y, 300.0);
    // The unscaled sheet at (-50, 300) takes the left and top, while the far corner is the larger
    // right and the lower bottom of the two boxes.
    EXPECT_DOUBLE_EQ(bottomRight.x, std::max(95.0 + (w + 10.0) * 0.5, -50.0 + sheet->width()));
    EXPECT_DOUBLE_EQ(bottomRight.y, std::min(200.0 - h * 0.5, 300.0 - sheet->height()));
    QuorvaneDocument::setPartLabelExtents(previous);
}

TEST_F(QuorvaneDocumentTest, WorksExtentsMeasureTheLabelsAsTheyAreLaidOut)
{
    // Without a measure of its own, the document takes the labels' reach
    // from the score's label layout: a named part stands left of the staves.
    MnScore* score = makeScore(1, 1);
    score->moveTo(GePoint2d(100.0, 200.0));
    ASSERT_TRUE(score->part(0)->setName(BcString("Violoncello")));
    document.addWork(score);
    // The x of partsExtents is negative when labels stand left, so reach is its positive distance,
    // which the document scales like the score.
    double reach = -score->partsExtents(false).x;
    ASSERT_GT(reach, 0.0);
    GePoint2d topLeft, bottomRight;
    ASSERT_TRUE(document.worksExtents(topLeft, bottomRight));
    EXPECT_DOUBLE_EQ(topLeft.x, 100.0 - reach * score->scale());
}

TEST(QuorvaneDocumentTitle, OneStarExactlyWhileModified)
{
    struct Row
    {
        const char* title;
        bool modified;
        const char* expected;
    };
    // A trailing star counts as the modified mark only after another character: "*" keeps its star
    // when unmodified and gains a second when modified, and "Song**" loses one star, not both.
    const Row rows[] = {
        {"Song", true, "Song*"},   {"Song*", true, "Song*"}, {"Song*", false, "Song"},
        {"Song", false, "Song"},   {"Song**", false, "Song*"}, {"*", false, "*"},
        {"*", true, "**"},         {"", true, "*"},          {"", false, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QuorvaneDocument::titleForModified(BcString(row.title), row.modified),
                  BcString(row.expected))
            << row.title << " " << row.modified;
    }
    EXPECT_EQ(QuorvaneDocument::titleWithoutStar(BcString("*")), BcString("*"));
    EXPECT_EQ(QuorvaneDocument::titleWithoutStar(BcString("a*")), BcString("a"));
}

TEST_F(QuorvaneDocumentTest, TheModifiedFlagKeepsTheTitleAndStampsTheTime)
{
    // Setting modified twice still gives one star, and the tick comes from the fake clock at the
    // time of the call.
    document.setTitle(BcString("Song"));
    context.clock = 4242;
    document.SetModifiedFlag(true);
    document.SetModifiedFlag(true);
    EXPECT_EQ(document.title(), BcString("Song*"));
    EXPECT_EQ(document.lastModifiedTick(), 4242u);

    // The close prompt sees the title without its star.
    BcString seen;
    // During SaveModified the prompt callback sees the bare title; afterwards the star returns
    // while the document stays modified.
    EXPECT_TRUE(document.SaveModified([&] {
        seen = document.title();
        return true;
    }));
    EXPECT_EQ(seen, BcString("Song"));
    EXPECT_EQ(document.title(), BcString("Song*"));
    document.SetModifiedFlag(false);
    EXPECT_EQ(document.title(), BcString("Song"));
}

TEST_F(QuorvaneDocumentTest, SavingANeverSavedDocumentOffersItsDefaultName)
{
    // Removing the sheet's first credit makes the next one credit(0), whose text becomes the
    // offered name.
    document.setTitle(BcString("Untitled1"));
    MnSheetMusic* sheet = new MnSheetMusic;
    document.addWork(sheet);
    ASSERT_TRUE(sheet->removeChild(sheet->credit(0)));
    sheet->credit(0)->setText(BcString("Serenade"));
    document.SetModifiedFlag(true);

    // Cancelled: the old title comes back.
    BcString offered;
    // For a never-saved document OnFileSave asks through the callback with the title set to the
    // default name; returning false cancels and restores the old title.
    EXPECT_FALSE(document.OnFileSave([&] {
        offered = document.title();
        return false;
    }));
    EXPECT_EQ(offered, BcString("Serenade"));
    EXPECT_EQ(document.title(), BcString("Untitled1*"));

    // Saved: the file's name is the title, without a star.
    std::string path = outputPath("serenade.qrv");
    // The callback saves through OnSaveDocument; success clears the modified flag and takes the
    // file name as the title.
    EXPECT_TRUE(document.OnFileSaveAs([&] { return document.OnSaveDocument(BcString(path.c_str())); }));
    EXPECT_EQ(document.title(), BcString("serenade.qrv"));
    EXPECT_FALSE(document.IsModified());
}

// Credits never hold an empty text; a sheet without credits offers nothing.
static void removeCredits(MnSheetMusic& sheet)
{
    // Removes from the front until none remain, so no credit is skipped as indices shift.
    while (sheet.creditCount() > 0)
        sheet.removeChild(sheet.credit(0));
}

TEST(QuorvaneDocumentName, TheDefaultFileNameTakesTheFirstNonEmptyText)
{
    MnWork work;
    MnScore score;
    MnSheetMusic blank, mainSheet, shown;
    removeCredits(blank);
    removeCredits(mainSheet);
    mainSheet.addCredit(0)->setText(BcString("Main credit"));
    removeCredits(shown);
    shown.addCredit(0)->setText(BcString("Shown credit"));

    // Works order is work, score, blank, mainSheet, shown, and display order is work, blank,
    // score, shown, mainSheet; main index 3 names mainSheet.
    BcArray<MnElement*> works;
    for (MnElement* element : std::vector<MnElement*>{&work, &score, &blank, &mainSheet, &shown})
        works.add(element);
    BcArray<MnElement*> display;
    for (MnElement* element : std::vector<MnElement*>{&work, &blank, &score, &shown, &mainSheet})
        display.add(element);

    EXPECT_EQ(QuorvaneDocument::defaultFileNameOf(works, display, 3), BcString("Main credit"));
    // When the main work has no text (the score at 1) or there is no main work, display order is
    // searched from its start, where shown comes before mainSheet.
    EXPECT_EQ(QuorvaneDocument::defaultFileNameOf(works, display, 1), BcString("Shown credit"));
    EXPECT_EQ(QuorvaneDocument::defaultFileNameOf(works, display, -1), BcString("Shown credit"));
    removeCredits(mainSheet);
    // With mainSheet emptied, shown is the first work with text in display order.
    EXPECT_EQ(QuorvaneDocument::defaultFileNameOf(works, display, 3), BcString("Shown credit"));
    removeCredits(shown);
    // With no credits left the name is empty, until the work's title gives one.
    EXPECT_EQ(QuorvaneDocument::defaultFileNameOf(works, display, 3), BcString(""));
    work.title = BcString("Title");
    EXPECT_EQ(QuorvaneDocument::defaultFileNameOf(works, display, 3), BcString("Title"));
}

TEST_F(QuorvaneDocumentTest, FoldedItemsAreBrowserPaths)
{
    // A score of three parts; only browser items can be folded, each at most once, and never the
    // work information.
    MnScore* score = makeScore(3, 1);
    document.addWork(score);
    EXPECT_TRUE(document.addCollapsed(score->part(2)));
    EXPECT_FALSE(document.addCollapsed(score->part(2)));
    EXPECT_FALSE(document.addCollapsed(score->staff(0)));  // no browser item
    EXPECT_FALSE(document.addCollapsed(document.works()[0]));
    EXPECT_TRUE(document.isCollapsed(score->part(2)));
    EXPECT_FALSE(document.isCollapsed(score->part(1)));

    BcArray<MnElement*> items;
    // With false the list is every browser item, here the score then its three parts; with true it
    // is only the folded part.
    document.browserItems(items, false);
    ASSERT_EQ(items.count(), 4);
    EXPECT_EQ(items[0], score);
    EXPECT_EQ(items[3], score->part(2));
    document.browserItems(items, true);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items[0], score->part(2));

    // Unfolding an item that is not folded returns false.
    EXPECT_FALSE(document.removeCollapsed(score->part(1)));
    EXPECT_TRUE(document.removeCollapsed(score->part(2)));
    EXPECT_EQ(document.collapsedItems().count(), 0);
}
