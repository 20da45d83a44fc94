/*
 * Converts a MusicXML file to a PDF through the application's own import and export, and can
 * report the peak resident memory of the process afterward. convertOnceAndReportPeak runs
 * convertMusicXmlToPdf before it reads the peak, so the figure it prints includes the conversion.
 */
#include "BenchConversion.h"
#include "MusicXmlBenchFile.h"

#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "render/ReExportSheets.h"
#include "render/RePDF.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool convertMusicXmlToPdf(const std::string& musicXmlPath, const std::string& pdfPath, int* pages)
{
    std::unique_ptr<QuorvaneDocument> document = importMusicXml(musicXmlPath);
    if (!document)
        return false;
    RePDF pdf;
    if (!pdf.exportDocument(BcString(pdfPath.c_str()), document.get())) {
        std::fprintf(stderr, "%s: the PDF could not be written\n", pdfPath.c_str());
        return false;
    }
    // The page count is only worked out when asked for: ReExportSheets is built with an empty
    // selection over the document, while an MnCache lives for the count.
    if (pages) {
        MnCache scope;
        EdSelection none;
        *pages = ReExportSheets(none, document.get()).totalPages();
    }
    return true;
}

// The high-water mark of the resident set of this process's memory, which
// starts anew when a program is executed; -1 when unknown.
static long peakResidentKilobytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long peak = -1;
    char line[256];
    // Reads line by line until the VmHWM entry; strtol skips the spaces after the colon and stops
    // at the unit, so "VmHWM:   51200 kB" gives 51200. If no line matches, peak stays -1.
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return peak;
}

int convertOnceAndReportPeak(const char* musicXmlPath, const char* pdfPath)
{
    if (!convertMusicXmlToPdf(musicXmlPath, pdfPath))
        return 1;
    const long peak = peakResidentKilobytes();
    if (peak < 0)
        return 1;
    std::printf("peak_kb %ld\n", peak);
    // A failed flush counts as a failure, so a peak line that could not be written gives exit
    // status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
