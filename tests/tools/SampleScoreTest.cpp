/*
 * Checks the sample score that an external tool writes: each test opens its own copy with
 * openSample, draws the first page or every exported page into a RecordingRenderer, and judges the
 * layout from the boxes that the marking calls record for each element. renderFirstPage needs the
 * sheet that openSample found. Assertions inside the two helpers only leave the helper, so every
 * caller wraps them in ASSERT_NO_FATAL_FAILURE to stop the test as well. The syllable and
 * collision checks come from the InkBoxes helpers.
 */
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTuplet.h"
#include "model/MnWork.h"
#include "render/ReExportSheets.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestOutput.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/InkBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample score that the README's run command opens, written by the tool
// and read back as the editor reads it; its sheet music.
void openSample(QuorvaneDocument& document, MnSheetMusic*& sheet)
{
    const std::string path = testOutputDir() + "/sample.qrv";
    // Both paths are wrapped in single quotes for the shell, and the tool must exit with status 0
    // before the file is opened.
    ASSERT_EQ(std::system(("'" + std::string(QRV_SAMPLE_TOOL) + "' '" + path + "'").c_str()), 0);
    ASSERT_TRUE(document.OnOpenDocument(BcString(path.c_str())));
    sheet = nullptr;
    // The loop stops at the first work that is sheet music, so if there are several, the earlier
    // one is used.
    for (int i = 0; i < document.works().count() && !sheet; ++i) {
        if (document.works()[i]->isKindOf(MnSheetMusic::staticClass()))
            sheet = static_cast<MnSheetMusic*>(document.works()[i]);
    }
    ASSERT_NE(sheet, nullptr);
}

// The first page as every output composes it; each element marks the box
// it is drawn in.
void renderFirstPage(QuorvaneDocument& document, MnSheetMusic* sheet, RecordingRenderer& page)
{
    GePoint2d origin;
    // These objects stay alive for the whole render call below, because they are scoped to this
    // function.
    MnCache scope;
    ReSpreadOut spreadOut(sheet);
    ASSERT_TRUE(ReExportSheets::pageOrigin(sheet, 0, origin));
    const double width = sheet->pageWidth();
    const double height = sheet->pageHeight();
    // The first two numbers put the centre of the page half a width right of the page origin and
    // half a height below it, since y grows upward.
    page.render(&document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
}

}

TEST(SampleScore, firstPageShowsTheTitleSubtitleAndComposerEachInABoxOfItsOwn)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSample(document, sheet));
    // The static_cast relies on the first work being the MnWork whose title, subtitle and composer
    // are checked below.
    const MnWork* work = static_cast<const MnWork*>(document.works()[0]);

    RecordingRenderer page;
    ASSERT_NO_FATAL_FAILURE(renderFirstPage(document, sheet, page));

    // No drawn text may equal the placeholder strings, which shows that the credits come from the
    // work's own fields.
    const BcString untitled = BcStringResources::current().loadString(BcStringResources::untitled);
    const BcString unknown = BcStringResources::current().loadString(BcStringResources::unknown);
    for (const RecordingRenderer::Call* text : page.callsNamed("drawText")) {
        EXPECT_FALSE(text->text == untitled);
        EXPECT_FALSE(text->text == unknown);
    }

    struct Expected {
        const char* what;
        // This is a reference into the work, so it stays valid only while the document lives.
        const BcString& text;
    };
    const Expected credits[] = {{"title", work->title}, {"subtitle", work->subtitle}, {"composer", work->composer}};
    std::vector<GeBox2d> boxes;
    for (const Expected& expected : credits) {
        const MnCredit* found = nullptr;
        for (int i = 0; i < sheet->creditCount(); ++i) {
            // If several credits on page 0 match, the last one wins.
            if (sheet->credit(i)->page() == 0 && sheet->credit(i)->text() == expected.text)
                found = sheet->credit(i);
        }
        ASSERT_NE(found, nullptr) << expected.what;
        EXPECT_FALSE(expected.text.isEmpty()) << expected.what;
        const RecordingRenderer::Call* mark = nullptr;
        for (const RecordingRenderer::Call* call : page.callsNamed("markRect")) {
            if (call->element == found)
                mark = call;
        }
        ASSERT_NE(mark, nullptr) << expected.what << " is not drawn";
        const std::vector<double>& a = mark->args;
        // markRect's arguments are x, y, width and height, so the box runs from the origin corner
        // to the opposite corner after the call's transform.
        GeBox2d box(mark->transform.transform(GePoint2d(a[0], a[1])),
                    mark->transform.transform(GePoint2d(a[0] + a[2], a[1] + a[3])));
        EXPECT_GT(std::abs(box.a.x - box.b.x), 1.0) << expected.what;
        // Each credit is compared only with the credits before it, so every pair is checked once.
        // The boxes are pushed in the same order as credits, which keeps credits[other] naming the
        // right one.
        for (size_t other = 0; other < boxes.size(); ++other)
            EXPECT_FALSE(box.intersects(boxes[other])) << expected.what << " overlaps " << credits[other].what;
        boxes.push_back(box);
    }
    // The words stand clear of the music's marks: the triplet's number, the
    // dynamic.
    auto boxOf = [](const RecordingRenderer::Call* call) {
        const std::vector<double>& a = call->args;
        // A markSpan carries two corners, while a markRect carries a corner and a size. For
        // example, a markRect of (10, 20, 5, 3) spans (10, 20) to (15, 23) before the transform.
        if (call->name == "markSpan")
            return GeBox2d(call->transform.transform(GePoint2d(a[0], a[1])),
                           call->transform.transform(GePoint2d(a[2], a[3])));
        return GeBox2d(call->transform.transform(GePoint2d(a[0], a[1])),
                       call->transform.transform(GePoint2d(a[0] + a[2], a[1] + a[3])));
    };
    std::vector<GeBox2d> words;
    for (const RecordingRenderer::Call* call : page.callsNamed("markRect")) {
        if (call->element && call->element->isKindOf(MnLyric::staticClass()))
            words.push_back(boxOf(call));
    }
    // One box is expected for each of the eight syllables of the verse.
    ASSERT_EQ(words.size(), 8u) << "Sing a new song to the morn-ing";
    int marks = 0;
    for (const char* name : {"markRect", "markSpan"}) {
        for (const RecordingRenderer::Call* call : page.callsNamed(name)) {
            if (!call->element
                || !(call->element->isKindOf(MnTuplet::staticClass())
                     || call->element->isKindOf(MnDynamic::staticClass())))
                continue;
            ++marks;
            const GeBox2d mark = boxOf(call);
            for (const GeBox2d& word : words)
                EXPECT_FALSE(mark.intersects(word))
                    << (call->element->isKindOf(MnTuplet::staticClass()) ? "the triplet" : "the dynamic");
        }
    }
    // At least the triplet and the dynamic must have been checked; a count of zero would mean the
    // loop tested nothing.
    EXPECT_GE(marks, 2);

    // Nothing but these three credits on the first page.
    int onFirstPage = 0;
    for (int i = 0; i < sheet->creditCount(); ++i)
        onFirstPage += sheet->credit(i)->page() == 0;
    EXPECT_EQ(onFirstPage, 3);
}

// The music as a musician reads it: the C held over the first bar line by
// the one tie drawn, the violin's mf nearer the violin than the piano, and
// nothing after the final bar line.
TEST(SampleScore, itsMusicHasOneTieTheViolinsDynamicAndEndsAtTheFinalBarLine)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSample(document, sheet));
    MnScore* score = sheet->score();
    ASSERT_EQ(score->staffCount(), 3);

    std::vector<const MnNote*> tied;
    for (int s = 0; s < score->staffCount(); ++s) {
        const MnStaff* staff = score->staff(s);
        // Every staff must have four measures and end with a final bar line.
        EXPECT_EQ(staff->measureCount(), 4) << "staff " << s;
        EXPECT_EQ(staff->measure(staff->measureCount() - 1)->barline(), MnBarlineFinal) << "staff " << s;
        for (int m = 0; m < staff->measureCount(); ++m) {
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c)
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        if (chords[c]->note(n)->isTied())
                            tied.push_back(chords[c]->note(n));
            }
        }
    }
    // Exactly one note is tied, counted across all staves, measures and voices.
    ASSERT_EQ(tied.size(), 1u);
    // Tied from the same pitch in the chord before.
    const MnChord* previous = tied[0]->chord()->previousChord();
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(previous->noteCount(), 1);
    // The tie joins the same key number in a single-note chord just before it.
    EXPECT_EQ(previous->note(0)->keyNumber(), tied[0]->keyNumber());

    RecordingRenderer page;
    ASSERT_NO_FATAL_FAILURE(renderFirstPage(document, sheet, page));
    EXPECT_EQ(page.countOf("strokeCurve"), 1) << "the tie is drawn";

    // On the page, y up: a staff's lines as its first measure marks them,
    // and the dynamic's box.
    auto boxOf = [](const RecordingRenderer::Call* call) {
        const std::vector<double>& a = call->args;
        const GePoint2d to = call->name == "markSpan" ? GePoint2d(a[2], a[3]) : GePoint2d(a[0] + a[2], a[1] + a[3]);
        return GeBox2d(call->transform.transform(GePoint2d(a[0], a[1])), call->transform.transform(to));
    };
    auto staffLines = [&](int s) {
        GeBox2d lines;
        // The starting value of 1e9 means that nothing has been found yet. The shortest box marked
        // for the staff's first measure is taken as its lines. If none is marked, the EXPECT fails
        // and an empty box is returned.
        double height = 1e9;
        for (const RecordingRenderer::Call* call : page.callsNamed("markRect")) {
            const GeBox2d box = boxOf(call);
            const double h = std::abs(box.a.y - box.b.y);
            if (call->element == score->staff(s)->measure(0) && h < height) {
                lines = box;
                height = h;
            }
        }
        EXPECT_LT(height, 1e9) << "staff " << s << " is drawn";
        return lines;
    };
    auto gap = [](const GeBox2d& a, const GeBox2d& b) {
        const double aTop = std::fmax(a.a.y, a.b.y), aBottom = std::fmin(a.a.y, a.b.y);
        const double bTop = std::fmax(b.a.y, b.b.y), bBottom = std::fmin(b.a.y, b.b.y);
        // This is the vertical distance between two boxes, or 0 when they overlap. For example, if
        // a spans y 10 to 12 and b spans 15 to 20, the values are 10 − 20 = −10 and 15 − 12 = 3,
        // so the gap is 3.
        return std::fmax(0.0, std::fmax(aBottom - bTop, bBottom - aTop));
    };
    const GeBox2d violin = staffLines(0);
    const GeBox2d piano = staffLines(1);
    int dynamics = 0;
    for (const char* name : {"markRect", "markSpan"}) {
        for (const RecordingRenderer::Call* call : page.callsNamed(name)) {
            if (!call->element || !call->element->isKindOf(MnDynamic::staticClass()))
                continue;
            ++dynamics;
            const GeBox2d mf = boxOf(call);
            // The mf must be more than 2 units nearer the violin's lines than the piano's.
            EXPECT_LT(gap(mf, violin) + 2.0, gap(mf, piano)) << "the mf reads as the violin's";
        }
    }
    EXPECT_GE(dynamics, 1);
}

// Measured by the boxes of what the first page draws: no syllable of the
// words meets the ink of anything else, notes, stems, beams, the triplet
// and the dynamic among it.
TEST(SampleScore, noSyllableMeetsTheInkOfAnythingElse)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSample(document, sheet));
    RecordingRenderer page;
    ASSERT_NO_FATAL_FAILURE(renderFirstPage(document, sheet, page));
    EXPECT_EQ(syllableBoxes(page).size(), 8u);
    // Each collision that syllableCollisions reports with a tolerance of 0.02 becomes its own
    // failure message.
    for (const std::string& collision : syllableCollisions(page, 0.02))
        ADD_FAILURE() << collision;
}

TEST(SampleScore, aFifteenthBelowUnderTheVersePushesTheWordsDownButNotOntoThePiano)
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSample(document, sheet));
    MnScore* score = sheet->score();
    MnStaff* violin = score->staff(0);
    ASSERT_GT(violin->lyricArray().count(), 0);
    const MnLyric* verse = violin->lyricArray()[0];
    MnOctave* line = violin->addLine<MnOctave>(0);
    ASSERT_NE(line, nullptr);
    // An octave line starting at the violin's first position is added with kind −2.
    line->setKind(-2);
    {
        // The cache exists only around setLength, which gives the line the duration of the whole
        // verse.
        MnCache scope;
        line->setLength(verse->duration());
    }
    // The piano staff's spacing is taken before export so that it can be checked afterwards.
    const double spacing = score->staff(1)->spacing();

    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(document, sheet, "SampleScore-fifteenth-below");
    ASSERT_FALSE(pages.empty());
    size_t syllables = 0;
    size_t octaveMarks = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        RecordingRenderer& page = *pages[p];
        for (const std::string& collision : syllableCollisions(page, 0.02))
            ADD_FAILURE() << collision;
        // y grows upward, so a box whose a corner lies above the top piano line found below it
        // clears the piano.
        auto pianoTop = [&](const GeBox2d& box) { return topLineBelow(page, score->staff(1), box); };
        const std::vector<SyllableBox> words = syllableBoxes(page);
        syllables += words.size();
        for (const SyllableBox& word : words)
            EXPECT_GT(word.box.a.y, pianoTop(word.box)) << word.text.toNarrow(BcString::utf8CodePage);
        for (const RecordingRenderer::Call* call : page.callsNamed("markRect")) {
            if (call->element != line)
                continue;
            ++octaveMarks;
            const GeBox2d box = markBox(*call);
            EXPECT_GT(box.a.y, pianoTop(box)) << "the 15mb on the piano";
            for (const SyllableBox& word : words)
                EXPECT_FALSE(overlaps(box, word.box, 0.0)) << word.text.toNarrow(BcString::utf8CodePage);
        }
    }
    // The syllables counted across all pages must equal the verse's count, so none may be lost or
    // repeated at a page break.
    EXPECT_EQ(syllables, size_t(verse->syllableCount()));
    // The octave line must be marked on at least one page, or its checks above would not have run.
    EXPECT_GT(octaveMarks, 0u);
    // A cache is held again while the spacing is read back.
    MnCache scope;
    EXPECT_EQ(score->staff(1)->spacing(), spacing) << "the file keeps its distances";
}
