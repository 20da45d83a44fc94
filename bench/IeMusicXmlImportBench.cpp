#include "BenchScores.h"
#include "MusicXmlBenchFile.h"

#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "interchange/IeMusicXmlExporter.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnSheetMusic.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

// MusicXML import: 10 parts x 500 measures (about 4 MB) should import in
// under 120 ms, and the cost per measure should not grow with the length.

namespace
{
void runMusicXmlImport(benchmark::State& state, const std::string& path, int measures)
{
    BenchImportContext context;
    for (auto _ : state) {
        state.PauseTiming();
        auto* document = new QuorvaneDocument();
        document->OnNewDocument();
        context.document = document;
        state.ResumeTiming();
        IeMusicXmlImporter importer;
        if (!importer.importFile(BcString(path.c_str())))
            state.SkipWithError("import failed");
        state.PauseTiming();
        context.document = nullptr;
        delete document;
        state.ResumeTiming();
    }
    state.counters["per_measure_us"] =
        benchmark::Counter(static_cast<double>(measures), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_MusicXmlImport(benchmark::State& state)
{
    const int measures = static_cast<int>(state.range(0));
    const std::string path = "/tmp/qrv-import-bench-" + std::to_string(::getpid()) + "-" +
                             std::to_string(measures) + ".musicxml";
    const std::string text = musicXmlBenchFile(10, measures);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    runMusicXmlImport(state, path, measures);
    std::remove(path.c_str());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MusicXmlImport)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The realistic sheet as exported: each staff sings one line of words from
// its first measure to its last. Adding a syllable should cost the same
// wherever the line stands, so the cost per measure should not grow with
// the length.
void BM_MusicXmlImportLongWords(benchmark::State& state)
{
    const int measures = static_cast<int>(state.range(0));
    const std::string path = "/tmp/qrv-import-words-bench-" + std::to_string(::getpid()) + "-" +
                             std::to_string(measures) + ".musicxml";
    {
        std::unique_ptr<MnSheetMusic> sheet = makeRealisticSheet(10, measures);
        const std::wstring wide(path.begin(), path.end());
        IeMusicXmlExporter exporter;
        if (!exporter.exportFile(wide.c_str(), nullptr, sheet.get())) {
            state.SkipWithError("export failed");
            return;
        }
    }
    runMusicXmlImport(state, path, measures);
    std::remove(path.c_str());
}
BENCHMARK(BM_MusicXmlImportLongWords)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
