#pragma once

#include <string>

// MusicXML to PDF as the import and export commands run it, in one call:
// import into a new document, lay it out, write every page. pages receives
// the page count when not null.
bool convertMusicXmlToPdf(const std::string& musicXmlPath, const std::string& pdfPath, int* pages = nullptr);

// The argument with which the benchmark program runs one conversion alone,
// in a process of its own, so that its peak memory can be read:
//     qrv_bench --convert-once <MusicXML file> <PDF file>
constexpr const char* convertOnceArgument = "--convert-once";

// The conversion of a process of its own, which then writes the peak of its
// resident memory since it started its program (not the memory of the
// process it was forked from) to standard output as "peak_kb <kilobytes>";
// answers the exit status.
int convertOnceAndReportPeak(const char* musicXmlPath, const char* pdfPath);
