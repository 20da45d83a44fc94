#pragma once

#include "editing/QuorvaneDocument.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "render/ReExportSheets.h"
#include "tests/common/RecordingRenderer.h"

// Adds a sheet of width x height millimetres of paper to a document, turned
// so that it shows at that size. Its score is drawn at a twentieth of its
// size at the top of the printable area, so that even the smallest paper
// holds it on one page. The default credits are taken off: they stand at
// full size and would cover the paper the tests look at.
inline MnSheetMusic* addSheet(QuorvaneDocument& document, int width = 210, int height = 297)
{
    MnSheetMusic* sheet = new MnSheetMusic;
    sheet->setPaperSize(width, height);
    sheet->setLandscape(width > height);
    sheet->score()->setScale(0.05);
    sheet->score()->moveTo(GePoint2d(0.0, 0.0));
    while (sheet->creditCount() > 0)
        sheet->removeChild(sheet->credit(0));
    document.addWork(sheet);
    return sheet;
}

// Records the composing of a sheet's first page as the export draws it,
// for finding where things are on the page; origin receives the page's
// top-left corner. False when the page has no place.
inline bool recordFirstPage(QuorvaneDocument& document, MnSheetMusic* sheet, RecordingRenderer& recorder,
                            GePoint2d& origin)
{
    ReSpreadOut spreadOut(sheet);
    if (!ReExportSheets::pageOrigin(sheet, 0, origin))
        return false;
    const double width = sheet->pageWidth();
    const double height = sheet->pageHeight();
    return recorder.render(&document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
}

// Two sheets that lie over each other on the desk, as a sheet placed or
// wrapped over another may: "Alpha" at the origin, "Omega" moved 60 right
// and 80 down, so its page covers most of Alpha's. Each has its own title
// and a measure of notes. Built with alone = 1 or 2, the document holds
// that sheet only, where it would stand among both: what its pages must
// look like when the other one is exported beside it.
struct OverlappingSheets {
    QuorvaneDocument document;
    MnSheetMusic* alpha = nullptr;
    MnSheetMusic* omega = nullptr;

    explicit OverlappingSheets(int alone = 0)
    {
        if (alone != 2)
            alpha = addTitled("Alpha", GePoint2d(0.0, 0.0), 0);
        if (alone != 1)
            omega = addTitled("Omega", GePoint2d(60.0, -80.0), 2);
    }

private:
    MnSheetMusic* addTitled(const char* title, const GePoint2d& at, int step)
    {
        MnSheetMusic* sheet = new MnSheetMusic;
        document.addWork(sheet);
        sheet->credit(0)->setText(BcString(title));
        sheet->moveTo(at);
        MnMeasure* measure = sheet->score()->staff(0)->measure(0);
        for (int i = 0; i < 4; ++i)
            measure->setNote(0, i * MnTicksQuarter, step + i, 4, MnAccidentalNone, MnTicksQuarter, false);
        return sheet;
    }
};
