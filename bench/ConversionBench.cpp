#include "BenchConversion.h"
#include "MusicXmlBenchFile.h"

#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "render/ReExportSheets.h"
#include "render/RePDF.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Converting the import benchmark's MusicXML file (10 parts x 500 measures)
// to a PDF: the import, the pagination and the PDF together, from a cold
// start, should take under 200 ms and peak under 48 MB of resident memory,
// growing in step with the score's length.

bool convertMusicXmlToPdf(const std::string& musicXmlPath, const std::string& pdfPath, int* pages)
{
    std::unique_ptr<QuorvaneDocument> document = importMusicXml(musicXmlPath);
    if (!document)
        return false;
    RePDF pdf;
    if (!pdf.exportDocument(BcString(pdfPath.c_str()), document.get()))
        return false;
    if (pages) {
        MnCache scope;
        EdSelection none;
        *pages = ReExportSheets(none, document.get()).totalPages();
    }
    return true;
}

namespace
{
std::string scratchPath(const char* name, int measures, const char* extension)
{
    return "/tmp/qrv-" + std::string(name) + "-" + std::to_string(::getpid()) + "-" + std::to_string(measures) +
           extension;
}

double fileSize(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? double(status.st_size) : 0.0;
}

void BM_MusicXmlToPdfCold(benchmark::State& state)
{
    const int measures = int(state.range(0));
    const std::string xml = scratchPath("convert", measures, ".musicxml");
    const std::string pdf = scratchPath("convert", measures, ".pdf");
    if (!writeMusicXmlBenchFile(xml, 10, measures)) {
        state.SkipWithError("the MusicXML file was not written");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        if (!convertMusicXmlToPdf(xml, pdf)) {
            state.SkipWithError("the conversion failed");
            break;
        }
    }
    convertMusicXmlToPdf(xml, pdf, &pages);
    state.counters["pages"] = pages;
    state.counters["pdf_bytes"] = fileSize(pdf);
    std::remove(xml.c_str());
    std::remove(pdf.c_str());
}
BENCHMARK(BM_MusicXmlToPdfCold)->Arg(500)->Unit(benchmark::kMillisecond);

// One conversion in a fresh process of this program: the counter is that
// process's maximum resident set size, everything the conversion needed
// included (the program's own start-up too).
void BM_MusicXmlToPdfPeakMemory(benchmark::State& state)
{
    const int measures = int(state.range(0));
    const std::string xml = scratchPath("convert-memory", measures, ".musicxml");
    const std::string pdf = scratchPath("convert-memory", measures, ".pdf");
    if (!writeMusicXmlBenchFile(xml, 10, measures)) {
        state.SkipWithError("the MusicXML file was not written");
        return;
    }
    long peakKilobytes = 0;
    double processMilliseconds = 0.0;
    for (auto _ : state) {
        pid_t child = ::fork();
        if (child == 0) {
            ::execl("/proc/self/exe", "qrv_bench", convertOnceArgument, xml.c_str(), pdf.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage = {};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the conversion process failed");
            break;
        }
        peakKilobytes = std::max(peakKilobytes, long(usage.ru_maxrss));
        processMilliseconds = 1000.0 * (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    state.counters["max_rss_mb"] = double(peakKilobytes) / 1024.0;
    // The processor time of that cold process, its start-up included.
    state.counters["process_cpu_ms"] = processMilliseconds;
    std::remove(xml.c_str());
    std::remove(pdf.c_str());
}
BENCHMARK(BM_MusicXmlToPdfPeakMemory)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
