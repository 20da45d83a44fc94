#include "BenchConversion.h"
#include "MusicXmlBenchFile.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Converting the import benchmark's MusicXML file (10 parts x 500 measures)
// to a PDF: the import, the pagination and the PDF together, from a cold
// start, should take under 200 ms and peak under 48 MB of resident memory,
// growing in step with the score's length.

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

// What a finished conversion process used: the peak of its resident memory
// since its program started, as it reported it, and its processor time.
struct ProcessUsage
{
    long peakKilobytes = 0;
    double cpuMilliseconds = 0.0;
};

// Runs one conversion as a program of its own; false when it failed. The
// peak is the one the program reports: the maximum resident set size that
// the system keeps for a child would also count the pages of this process
// that the child held between its fork and its exec.
bool convertInProcess(const char* program, const std::vector<const char*>& arguments, ProcessUsage& used)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    int output[2];
    if (::pipe(output) != 0)
        return false;
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    std::string said;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got > 0) {
            said.append(buffer, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(output[0]);
    int status = 0;
    struct rusage usage = {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    const size_t at = said.rfind("peak_kb ");
    if (at == std::string::npos)
        return false;
    used.peakKilobytes = std::strtol(said.c_str() + at + 8, nullptr, 10);
    used.cpuMilliseconds = 1000.0 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    return used.peakKilobytes > 0;
}

// One conversion in a fresh process. max_rss_mb is the peak of a program
// that holds only what the conversion uses; max_rss_mb_in_bench_program
// the same conversion in this program, which also loads the editor's
// toolkit, OpenGL and network libraries (about 30 MB before any work).
void BM_MusicXmlToPdfPeakMemory(benchmark::State& state)
{
    const int measures = int(state.range(0));
    const std::string xml = scratchPath("convert-memory", measures, ".musicxml");
    const std::string pdf = scratchPath("convert-memory", measures, ".pdf");
    if (!writeMusicXmlBenchFile(xml, 10, measures)) {
        state.SkipWithError("the MusicXML file was not written");
        return;
    }
    ProcessUsage lean;
    ProcessUsage inBenchProgram;
    for (auto _ : state) {
        if (!convertInProcess(QRV_CONVERT_ONCE, {xml.c_str(), pdf.c_str()}, lean) ||
            !convertInProcess("/proc/self/exe", {convertOnceArgument, xml.c_str(), pdf.c_str()}, inBenchProgram)) {
            state.SkipWithError("the conversion process failed");
            break;
        }
    }
    state.counters["max_rss_mb"] = double(lean.peakKilobytes) / 1024.0;
    state.counters["max_rss_mb_in_bench_program"] = double(inBenchProgram.peakKilobytes) / 1024.0;
    // The processor time of the cold conversion process, its start-up
    // included.
    state.counters["process_cpu_ms"] = lean.cpuMilliseconds;
    std::remove(xml.c_str());
    std::remove(pdf.c_str());
}
BENCHMARK(BM_MusicXmlToPdfPeakMemory)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
