#include "BenchScores.h"
#include "MusicXmlBenchFile.h"

#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReBitmap.h"
#include "render/ReExportSheets.h"
#include "render/RePDF.h"
#include "tests/common/DocumentSheets.h"
#include "tests/common/RecordingRenderer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Composing and exporting the score of the MusicXML import benchmark (10
// parts x 500 measures, imported as the import command does: 84 pages), cold
// (a document just imported, nothing laid out yet) and warm (the same
// document again); the same score at 750 measures (126 pages) shows how the
// time grows with the page count. Goals, for the 500 measures: every page
// composed through a recording renderer, one frame a page in one cache
// scope, under 300 ms; the whole score as one PDF under 250 ms; one page of
// the benchmark sheet as a 300-dpi PNG under 500 ms.

static std::unique_ptr<QuorvaneDocument> documentOf(std::unique_ptr<MnSheetMusic> sheet)
{
    std::unique_ptr<QuorvaneDocument> document(new QuorvaneDocument);
    document->addWork(sheet.release());
    return document;
}

static MnSheetMusic* onlySheet(QuorvaneDocument& document)
{
    return static_cast<MnSheetMusic*>(document.works()[0]);
}

// The sheet music that an import added to a new document.
static MnSheetMusic* importedSheet(QuorvaneDocument& document)
{
    return firstSheetOf(document);
}

namespace
{
// The imported score, and a fresh copy of it for each cold pass.
class ImportedScore
{
public:
    explicit ImportedScore(int measures)
        : path("/tmp/qrv-export-bench-" + std::to_string(::getpid()) + ".musicxml")
    {
        if (writeMusicXmlBenchFile(path, 10, measures))
            document = importMusicXml(path);
    }
    ~ImportedScore() { std::remove(path.c_str()); }

    // Outside the timing: a cold pass gets a document nothing has laid out.
    bool next(benchmark::State& state, bool cold)
    {
        if (cold && !first) {
            state.PauseTiming();
            document.reset();
            document = importMusicXml(path);
            state.ResumeTiming();
        }
        first = false;
        if (!document || !importedSheet(*document)) {
            state.SkipWithError("the MusicXML file was not imported");
            return false;
        }
        return true;
    }

    std::string path;
    std::unique_ptr<QuorvaneDocument> document;

private:
    bool first = true;
};
} // namespace

static void BM_ComposeEveryPage(benchmark::State& state, bool cold)
{
    ImportedScore score(int(state.range(0)));
    RecordingRenderer renderer;
    int pages = 0;
    long calls = 0;
    for (auto _ : state) {
        if (!score.next(state, cold))
            break;
        MnSheetMusic* sheet = importedSheet(*score.document);
        MnCache scope;
        ReSpreadOut spreadOut(sheet);
        pages = ReExportSheets::pageCount(sheet);
        const double width = sheet->pageWidth();
        const double height = sheet->pageHeight();
        calls = 0;
        for (int page = 0; page < pages; ++page) {
            GePoint2d origin;
            if (!ReExportSheets::pageOrigin(sheet, page, origin))
                continue;
            renderer.clear();
            renderer.render(score.document.get(), origin.x + width / 2, origin.y - height / 2, width, width, height,
                            0, 0);
            calls += renderer.countOf("fillQuad") + renderer.countOf("fillMesh") + renderer.countOf("drawText");
        }
    }
    state.counters["pages"] = pages;
    state.counters["fills per pass"] = double(calls);
}
BENCHMARK_CAPTURE(BM_ComposeEveryPage, cold, true)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComposeEveryPage, warm, false)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);

static void BM_PdfOfTheWholeSheet(benchmark::State& state, bool cold)
{
    ImportedScore score(int(state.range(0)));
    std::string path = "/tmp/qrv-bench-" + std::to_string(::getpid()) + ".pdf";
    for (auto _ : state) {
        if (!score.next(state, cold))
            break;
        RePDF pdf;
        if (!pdf.exportDocument(BcString(path.c_str()), score.document.get())) {
            state.SkipWithError("the file was not written");
            break;
        }
    }
    if (score.document) {
        MnCache scope;
        MnSheetMusic* sheet = importedSheet(*score.document);
        ReSpreadOut spreadOut(sheet);
        state.counters["pages"] = ReExportSheets::pageCount(sheet);
    }
    struct stat status;
    state.counters["pdf_bytes"] = ::stat(path.c_str(), &status) == 0 ? double(status.st_size) : 0.0;
    std::remove(path.c_str());
}
BENCHMARK_CAPTURE(BM_PdfOfTheWholeSheet, cold, true)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PdfOfTheWholeSheet, warm, false)->Arg(500)->Arg(750)->Unit(benchmark::kMillisecond);

// The measures the first page of the benchmark sheet holds.
static int measuresOnTheFirstPage()
{
    std::unique_ptr<MnSheetMusic> sheet = makeBenchSheet();
    MnCache scope;
    const int measures = sheet->score()->staff(0)->measureCount();
    int measure = 0;
    for (int s = 0; s < sheet->systemsOnPage(0) && measure < measures; ++s) {
        double stretch = 1.0;
        measure += sheet->fitSystem(measure, stretch);
    }
    return measure;
}

// One A4 page of the benchmark sheet at 300 dots per inch: drawn twice the
// size in bands, read back, averaged, encoded and written. The sheet is cut
// to the measures of its first page, so the export writes that page alone.
static void BM_PngPageAt300Dpi(benchmark::State& state)
{
    std::unique_ptr<QuorvaneDocument> document = documentOf(makeBenchSheet(10, measuresOnTheFirstPage()));
    {
        MnCache scope;
        if (onlySheet(*document)->pageCount() != 1) {
            state.SkipWithError("the cut sheet is not one page");
            return;
        }
    }
    std::string path = "/tmp/qrv-bench-" + std::to_string(::getpid()) + ".png";
    for (auto _ : state) {
        ReBitmap bitmap;
        if (!bitmap.exportImages(BcString(path.c_str()), document.get(), false, 300 / 25.4)) {
            state.SkipWithError("the page was not written");
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_PngPageAt300Dpi)->Unit(benchmark::kMillisecond);
