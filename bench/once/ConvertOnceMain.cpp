#include "../BenchConversion.h"

#include "commands/EdStartup.h"
#include "foundation/BcClassManager.h"

#include <cstdio>

// One MusicXML to PDF conversion in a process of its own that holds only
// what the conversion uses, so that its peak memory is the conversion's:
//     qrv_convert_once <MusicXML file> <PDF file>
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qrv_convert_once <MusicXML file> <PDF file>\n");
        return 2;
    }
    EdStartup::install();
    BcClassManager::instance()->linkClasses();
    return convertOnceAndReportPeak(argv[1], argv[2]);
}
