#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnCache.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnSheetMusic.h"
#include "model/MnTuplet.h"
#include "model/MnWork.h"
#include "render/ReExportSheets.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The sample score that the README's run command opens, written by the tool
// and read back as the editor reads it.
TEST(SampleScore, firstPageShowsTheTitleSubtitleAndComposerEachInABoxOfItsOwn)
{
    const std::string path = testOutputDir() + "/sample.qrv";
    ASSERT_EQ(std::system(("'" + std::string(QRV_SAMPLE_TOOL) + "' '" + path + "'").c_str()), 0);
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnOpenDocument(BcString(path.c_str())));
    MnSheetMusic* sheet = nullptr;
    for (int i = 0; i < document.works().count() && !sheet; ++i) {
        if (document.works()[i]->isKindOf(MnSheetMusic::staticClass()))
            sheet = static_cast<MnSheetMusic*>(document.works()[i]);
    }
    ASSERT_NE(sheet, nullptr);
    const MnWork* work = static_cast<const MnWork*>(document.works()[0]);

    // The first page as every output composes it; each credit marks the
    // box it is drawn in.
    RecordingRenderer page;
    GePoint2d origin;
    {
        MnCache scope;
        ReSpreadOut spreadOut(sheet);
        ASSERT_TRUE(ReExportSheets::pageOrigin(sheet, 0, origin));
        const double width = sheet->pageWidth();
        const double height = sheet->pageHeight();
        page.render(&document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
    }

    const BcString untitled = BcStringResources::current().loadString(BcStringResources::untitled);
    const BcString unknown = BcStringResources::current().loadString(BcStringResources::unknown);
    for (const RecordingRenderer::Call* text : page.callsNamed("drawText")) {
        EXPECT_FALSE(text->text == untitled);
        EXPECT_FALSE(text->text == unknown);
    }

    struct Expected {
        const char* what;
        const BcString& text;
    };
    const Expected credits[] = {{"title", work->title}, {"subtitle", work->subtitle}, {"composer", work->composer}};
    std::vector<GeBox2d> boxes;
    for (const Expected& expected : credits) {
        const MnCredit* found = nullptr;
        for (int i = 0; i < sheet->creditCount(); ++i) {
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
        GeBox2d box(mark->transform.transform(GePoint2d(a[0], a[1])),
                    mark->transform.transform(GePoint2d(a[0] + a[2], a[1] + a[3])));
        EXPECT_GT(std::abs(box.a.x - box.b.x), 1.0) << expected.what;
        for (size_t other = 0; other < boxes.size(); ++other)
            EXPECT_FALSE(box.intersects(boxes[other])) << expected.what << " overlaps " << credits[other].what;
        boxes.push_back(box);
    }
    // The words stand clear of the music's marks: the triplet's number, the
    // dynamic.
    auto boxOf = [](const RecordingRenderer::Call* call) {
        const std::vector<double>& a = call->args;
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
    EXPECT_GE(marks, 2);

    // Nothing but these three credits on the first page.
    int onFirstPage = 0;
    for (int i = 0; i < sheet->creditCount(); ++i)
        onFirstPage += sheet->credit(i)->page() == 0;
    EXPECT_EQ(onFirstPage, 3);
}
