#include "BenchConversion.h"
#include "MusicXmlBenchFile.h"

#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "render/ReExportSheets.h"
#include "render/RePDF.h"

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
