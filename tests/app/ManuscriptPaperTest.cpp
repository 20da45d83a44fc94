/*
 * These tests cover UiManuscriptPaper::buildPage, which turns a score's staves into a separate
 * one-page sheet of identical one-measure systems, and the dialog that previews it, prints it and
 * exports it to PDF. Helpers build sheets with a given staff count, count dark pixels in an
 * offscreen render, read PDF page counts with pdfinfo, and supply the export path through
 * setChooser. The last two tests start the shell on a generated sample document. They check that
 * exporting and printing leave that document's serialized bytes unchanged.
 */
#include "GLFrame.h"
#include "ShellFixture.h"
#include "common/TestFifo.h"

#include "app/UiGLPane.h"
#include "app/UiMainFrame.h"
#include "app/UiManuscriptPaper.h"
#include "app/UiManuscriptPaperViewport.h"
#include "app/UiQuorvaneView.h"
#include "app/UiViewPrint.h"
#include "commands/EdToolCommands.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReGLHost.h"


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace {

using ManuscriptPaperTest = ShellTest;

// A4 portrait with a score of `staves` staves.
std::unique_ptr<MnSheetMusic> sheetWith(int staves)
{
    // Staves are only added until the count is reached; a request at or below the sheet's starting
    // count adds none.
    auto sheet = std::make_unique<MnSheetMusic>();
    while (sheet->score()->staffCount() < staves)
        sheet->score()->insertStaff(-1);
    return sheet;
}

int systemsOf(const MnSheetMusic* paper)
{
    // Each measure ends a system, as oneMeasureSystems checks, so the first staff's measure count
    // is the system count.
    return paper->score()->staff(0)->measureCount();
}

// Every staff's measures each end a system.
bool oneMeasureSystems(const MnSheetMusic* paper)
{
    // Any measure on any staff whose systemBreak is not exactly 1 fails the check.
    const MnScore* score = paper->score();
    for (int s = 0; s < score->staffCount(); ++s)
        for (int m = 0; m < score->staff(s)->measureCount(); ++m)
            if (score->staff(s)->measure(m)->systemBreak() != 1)
                return false;
    return true;
}

// How many dark pixels a render of the page shows.
int darkPixels(MnSheetMusic* paper, int clefMode, int bars)
{
    // The 840 by 1188 frame keeps A4's 210:297 ratio, since 840 * 297 / 210 = 1188, so fitPage
    // fills it without margins of a different shape.
    const int width = 840, height = 1188;
    std::unique_ptr<ReGLHost> host(ReGLHost::newOffscreen(width, height));
    // Any setup or draw failure returns -1, so the tests' positive-count checks also catch a
    // render that never happened.
    if (!host)
        return -1;
    UiManuscriptPaperViewport viewport;
    if (!viewport.createContext(host.get()))
        return -1;
    viewport.fitPage(paper, width, height);
    if (!viewport.redraw(paper, clefMode, bars, width, height))
        return -1;
    const std::vector<unsigned char> pixels = readFrame(width, height);
    int dark = 0;
    // The frame is packed RGB, three bytes per pixel; a pixel counts only when all three channels
    // are below 100.
    for (size_t i = 0; i < pixels.size(); i += 3)
        if (pixels[i] < 100 && pixels[i + 1] < 100 && pixels[i + 2] < 100)
            ++dark;
    return dark;
}

// The page count pdfinfo reads from the file; -1 when it reads none.
int pdfPages(const std::string& path)
{
    // The path is single-quoted for the shell, pdfinfo's errors are discarded, and grep keeps only
    // the "Pages:" line.
    std::string command = "pdfinfo '" + path + "' 2>/dev/null | grep '^Pages:'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[128] = {};
    // Stays -1 when no line comes back or the line does not parse.
    int pages = -1;
    if (fgets(line, sizeof line, pipe))
        std::sscanf(line, "Pages: %d", &pages);
    pclose(pipe);
    return pages;
}

// Set before each export call; chooseGiven hands it to the dialog and always reports a choice
// made.
std::string chosenPath;
bool chooseGiven(std::string& path)
{
    path = chosenPath;
    return true;
}

}

TEST_F(ManuscriptPaperTest, aPageOfIdenticalOneMeasureSystemsFewerForMoreStaves)
{
    auto three = sheetWith(3);
    std::unique_ptr<MnSheetMusic> paper(UiManuscriptPaper::buildPage(three->score()));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->pageCount(), 1);
    EXPECT_EQ(paper->creditCount(), 0);
    EXPECT_EQ(paper->score()->staffCount(), 3);
    // Three staves leave room for at least two systems on the page.
    EXPECT_GE(systemsOf(paper.get()), 2);
    EXPECT_TRUE(oneMeasureSystems(paper.get()));
    // The sheet's own system count must agree with the break on every measure.
    EXPECT_EQ(paper->systemCount(), systemsOf(paper.get()));
    // The source keeps its four measures and its credits.
    EXPECT_EQ(three->score()->staff(0)->measureCount(), 4);
    EXPECT_EQ(three->creditCount(), 2);

    // One staff more, fewer systems.
    auto two = sheetWith(2);
    std::unique_ptr<MnSheetMusic> more(UiManuscriptPaper::buildPage(two->score()));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->pageCount(), 1);
    EXPECT_GT(systemsOf(more.get()), systemsOf(paper.get()));

    // So tall that one measure takes two pages: the one measure stays.
    auto tall = sheetWith(60);
    std::unique_ptr<MnSheetMusic> single(UiManuscriptPaper::buildPage(tall->score()));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(systemsOf(single.get()), 1);

    // A score on no sheet gets a sheet of its own.
    MnScore loose;
    std::unique_ptr<MnSheetMusic> own(UiManuscriptPaper::buildPage(&loose));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->pageCount(), 1);
    EXPECT_GT(systemsOf(own.get()), 2);
    // A null score yields no page.
    EXPECT_EQ(UiManuscriptPaper::buildPage(nullptr), nullptr);
}

TEST_F(ManuscriptPaperTest, aPageThatNeverFillsStopsAtAThousandSystems)
{
    auto sheet = sheetWith(1);
    // A 10000-tall paper with no system spacing and a 0.05 scale never fills, so only maxSystems
    // ends the loop.
    ASSERT_TRUE(sheet->setPaperSize(210, 10000));
    ASSERT_TRUE(sheet->setSystemSpacing(0));
    ASSERT_TRUE(sheet->score()->setScale(0.05));
    std::unique_ptr<MnSheetMusic> paper(UiManuscriptPaper::buildPage(sheet->score()));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(systemsOf(paper.get()), UiManuscriptPaper::maxSystems);
}

TEST_F(ManuscriptPaperTest, clefModesAndBarsShowOnTheOffscreenPreview)
{
    auto sheet = sheetWith(3);
    MnScore* score = sheet->score();
    // A piano pair under a brace below a violin staff.
    score->staff(1)->setClef(MnClefTreble);
    score->staff(2)->setClef(MnClefBass);
    MnPartGroup* piano = score->addPartGroup(1, 2);
    ASSERT_NE(piano, nullptr);
    piano->setBracketType(0);
    std::unique_ptr<MnSheetMusic> paper(UiManuscriptPaper::buildPage(score));
    ASSERT_NE(paper, nullptr);

    // Clef modes rank by ink: 0 shows none, 2 the first system's clefs, 3 adds the brace of the
    // piano pair, 1 clefs on every system.
    int plain = darkPixels(paper.get(), 0, 0);
    ASSERT_GT(plain, 0);
    int grand = darkPixels(paper.get(), 3, 0);
    int first = darkPixels(paper.get(), 2, 0);
    int all = darkPixels(paper.get(), 1, 0);
    EXPECT_GT(first, plain);
    EXPECT_GT(grand, first);
    EXPECT_GT(all, grand);
    // One bar is the system's own end line; each more adds its lines.
    int bars = darkPixels(paper.get(), 0, 1);
    // Bars = 1 only redraws the system's closing line, so it may equal the plain count; 2 to 5 add
    // interior bar lines.
    EXPECT_GE(bars, plain);
    for (int count = 2; count <= 5; ++count)
        EXPECT_GT(darkPixels(paper.get(), 0, count), bars) << count;
}

TEST_F(ManuscriptPaperTest, saveAsPdfAndPrintWriteOnePageAndLeaveTheDocumentAlone)
{
    std::string sample = root + "/sample.qrv";
    // QRV_SAMPLE_TOOL writes a sample document that the shell then opens.
    ASSERT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
    ASSERT_TRUE(start({sample}));
    pump(5);
    UiQuorvaneView* view = UiQuorvaneView::activeView();
    ASSERT_NE(view, nullptr);
    QuorvaneDocument* document = view->core()->document();
    MnSheetMusic* source = nullptr;
    for (int i = 0; i < document->works().count() && !source; ++i)
        source = dynamic_cast<MnSheetMusic*>(document->works()[i]);
    ASSERT_NE(source, nullptr);
    // The source's serialized bytes before any export, compared at the end.
    BcMemoryFiler before;
    ASSERT_TRUE(source->write(before));

    UiManuscriptPaper::Chooser previous = UiManuscriptPaper::setChooser(&chooseGiven);
    {
        UiManuscriptPaper dialog(app().mainFrame(), source->score());
        ASSERT_NE(dialog.sheet(), nullptr);
        struct Case
        {
            const char* chosen;
            const char* written;
        } cases[] = {{"x.PDF", "x.PDF"}, {"y", "y.pdf"}, {"z.txt", nullptr}};
        for (const Case& c : cases) {
            chosenPath = root + "/" + c.chosen;
            dialog.onExportPdf();
            if (c.written)
                EXPECT_EQ(pdfPages(root + "/" + c.written), 1) << c.chosen;
            else
                EXPECT_FALSE(std::filesystem::exists(chosenPath)) << c.chosen;
        }
        // The ".txt" case is refused without a message box.
        EXPECT_TRUE(boxes.texts.empty());
        // A folder that is not there: the user hears which file failed.
        chosenPath = root + "/missing/w.pdf";
        dialog.onExportPdf();
        // A missing folder produces exactly one message, and it names the full chosen path.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(chosenPath), std::string::npos);

        // What the file replaced keeps: a link still names the file that
        // gets the page, a group's file stays the group's, and a read-only
        // file and a FIFO are refused by name and left as they were.
        const auto put = [&](const char* name, mode_t mode) {
            // Each file starts with the text "old" so a refused replacement can be seen
            // afterwards.
            std::ofstream(root + "/" + name) << "old";
            ::chmod((root + "/" + name).c_str(), mode);
        };
        put("real.pdf", 0644);
        ASSERT_EQ(::symlink("real.pdf", (root + "/link.pdf").c_str()), 0);
        put("shared.pdf", 0640);
        put("locked.pdf", 0444);
        TestFifo fifo(root + "/pipe.pdf");
        ASSERT_TRUE(fifo.made);
        struct Kept
        {
            const char* name;
            const char* refusal;  // null: written
        } kept[] = {{"link.pdf", nullptr},
                    {"shared.pdf", nullptr},
                    {"locked.pdf", " is read-only."},
                    {"pipe.pdf", " cannot be replaced: it is not a regular file."}};
        for (const Kept& k : kept) {
            SCOPED_TRACE(k.name);
            boxes.texts.clear();
            chosenPath = root + "/" + k.name;
            // The file is written beside the target and renamed over it:
            // nothing opens the FIFO, so nothing waits on it.
            dialog.onExportPdf();
            if (k.refusal) {
                ASSERT_EQ(boxes.texts.size(), 1u);
                EXPECT_EQ(boxes.texts[0], "The file " + chosenPath + k.refusal);
            } else {
                EXPECT_TRUE(boxes.texts.empty());
            }
        }
        struct stat info;
        // The link itself survives as a link and real.pdf holds the page, so the write went
        // through the link target.
        EXPECT_TRUE(::lstat((root + "/link.pdf").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
        EXPECT_EQ(pdfPages(root + "/real.pdf"), 1);
        EXPECT_EQ(pdfPages(root + "/shared.pdf"), 1);
        // Replacing shared.pdf keeps its 0640 mode instead of the new file's default.
        EXPECT_TRUE(::stat((root + "/shared.pdf").c_str(), &info) == 0 && (info.st_mode & 07777) == 0640);
        std::ifstream locked(root + "/locked.pdf");
        std::string lockedText;
        locked >> lockedText;
        EXPECT_EQ(lockedText, "old");
        EXPECT_TRUE(::lstat(fifo.path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));

        // Printing writes UiViewPrint::filePath and hands it to the launcher, which records a
        // single opened path.
        EXPECT_TRUE(dialog.onPrintPaper());
        ASSERT_EQ(launcher.opened.size(), 1u);
        EXPECT_EQ(launcher.opened[0], UiViewPrint::filePath());
        EXPECT_EQ(pdfPages(launcher.opened[0]), 1);
    }
    // Restored after the dialog's scope closes so later tests get the previous chooser.
    UiManuscriptPaper::setChooser(previous);
    // Removes the print file so it does not outlast the test.
    std::remove(UiViewPrint::filePath().c_str());

    BcMemoryFiler after;
    ASSERT_TRUE(source->write(after));
    // Same length and same bytes: neither export nor print touched the source sheet.
    ASSERT_EQ(before.bytes().count(), after.bytes().count());
    bool same = true;
    for (int i = 0; i < before.bytes().count(); ++i)
        same = same && before.bytes()[i] == after.bytes()[i];
    EXPECT_TRUE(same);
    stop();
}

TEST_F(ManuscriptPaperTest, theCommandOpensAPreviewThatDrawsThePage)
{
    std::string sample = root + "/sample.qrv";
    ASSERT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
    ASSERT_TRUE(start({sample}));
    pump(5);
    bool opened = false;
    bool varied = false;
    int samples = -1;
    // The hook runs while the dialog is modal; it must call EndModal, or cmdManuscriptPaper would
    // not return.
    UiManuscriptPaper::setOpenedHook([&](UiManuscriptPaper& dialog) {
        opened = true;
        // Yields at most 20 times for the canvas to appear before reading its size.
        for (int round = 0; round < 20 && !dialog.canvas()->IsShownOnScreen(); ++round)
            wxYield();
        wxSize size = dialog.canvas()->GetClientSize();
        // A zero-sized client area skips the frame read, leaving varied false.
        if (dialog.redraw() && size.x > 0 && size.y > 0)
            varied = frameVaries(readWindowFrame(size.x, size.y));
        // Drawn with as many samples as the score view, so thin lines show.
        samples = dialog.canvas()->samples();
        dialog.EndModal(wxID_CANCEL);
    });
    EdToolCommands::cmdManuscriptPaper();
    // Cleared so later dialogs open without the hook.
    UiManuscriptPaper::setOpenedHook(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(varied);
    ASSERT_NE(UiQuorvaneView::activeView(), nullptr);
    EXPECT_GT(UiQuorvaneView::activeView()->samples(), 0);
    EXPECT_EQ(samples, UiQuorvaneView::activeView()->samples());
    stop();
}
