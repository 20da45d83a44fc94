#pragma once

#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReExportSheets.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestCanvas.h"
#include "tests/common/TestOutput.h"

#include <memory>
#include <string>
#include <vector>

// A sheet music of two staves, treble over bass, of the given measures,
// added to the document.
inline MnSheetMusic* addTrebleOverBass(QuorvaneDocument& document, int measures)
{
    auto* sheet = new MnSheetMusic;
    MnScore* score = sheet->score();
    score->insertStaff(-1);
    while (score->staff(0)->measureCount() < measures)
        score->insertMeasure(-1);
    score->staff(1)->setClef(MnClefBass);
    document.addWork(sheet);
    return sheet;
}

// Every page of a sheet as the export composes it, recorded: alone, without
// what its neighbours on the desk reach into its area; each also painted
// into a picture to look at, named after the page.
inline std::vector<std::unique_ptr<RecordingRenderer>> recordExportedPages(QuorvaneDocument& document,
                                                                           MnSheetMusic* sheet,
                                                                           const std::string& name)
{
    std::vector<std::unique_ptr<RecordingRenderer>> recorded;
    MnCache scope;
    ReSpreadOut spreadOut(sheet);
    for (int page = 0; page < sheet->pageCount(); ++page) {
        GePoint2d origin;
        if (!ReExportSheets::pageOrigin(sheet, page, origin))
            continue;
        auto recorder = std::make_unique<RecordingRenderer>();
        const double width = sheet->pageWidth();
        const double height = sheet->pageHeight();
        ReOnlyPage only(*recorder, sheet, page);
        recorder->render(&document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
        TestCanvas canvas(int(width * 4), int(height * 4));
        recorder->paint(canvas, origin.x, origin.y, origin.x + width, origin.y - height);
        canvas.writePng(testOutputDir() + "/" + name + "-page" + std::to_string(page + 1) + ".png");
        recorded.push_back(std::move(recorder));
    }
    return recorded;
}
