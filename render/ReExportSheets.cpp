/*
 * Gathers the sheet music that an export walks, and answers page questions about it. It takes the
 * sheets of the selection in order, or else those among the document's works. It gives page counts
 * and origins with range checks, and the number of staves that a page's composed systems push
 * below its paper's bottom edge. ReSpreadOut swaps a sheet's presentation for as long as it lives.
 */
#include "render/ReExportSheets.h"

#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

// Null for a null element or for one that is not sheet music, so callers skip both in one test.
static MnSheetMusic* asSheet(MnElement* element)
{
    if (!element || !element->isKindOf(MnSheetMusic::staticClass()))
        return nullptr;
    return static_cast<MnSheetMusic*>(element);
}

ReExportSheets::ReExportSheets(const EdSelection& selection, QuorvaneDocument* document)
{
    for (int i = 0; i < selection.count(); ++i) {
        if (MnSheetMusic* sheet = asSheet(selection.element(i)))
            sheets.add(sheet);
    }
    // The document is a fallback only: a selection with even one sheet keeps it out. With no
    // sheets and no document the list stays empty.
    if (sheets.count() > 0 || !document)
        return;
    const BcArray<MnElement*>& works = document->works();
    for (int i = 0; i < works.count(); ++i) {
        if (MnSheetMusic* sheet = asSheet(works[i]))
            sheets.add(sheet);
    }
}

int ReExportSheets::totalPages() const
{
    int total = 0;
    for (int i = 0; i < sheets.count(); ++i)
        total += pageCount(sheets[i]);
    return total;
}

int ReExportSheets::pageCount(MnSheetMusic* sheet)
{
    return sheet ? sheet->pageCount() : 0;
}

bool ReExportSheets::pageOrigin(MnSheetMusic* sheet, int page, GePoint2d& origin)
{
    // A negative or too large page answers false before the sheet is asked.
    if (!sheet || page < 0 || page >= pageCount(sheet))
        return false;
    return sheet->pageOrigin(page, origin, false);
}

int ReExportSheets::stavesPastBottom(MnSheetMusic* sheet, int page, int* staves)
{
    // Zeroed first, so every early return reports no staves.
    if (staves)
        *staves = 0;
    MnScore* score = sheet ? sheet->score() : nullptr;
    if (!score || score->staffCount() == 0 || page < 0 || page >= sheet->pageCount())
        return 0;
    const int measures = score->staff(0)->measureCount();
    // The systems of the page, laid out from its top as the composer does.
    int first = 0;
    // Replays the fitting of every earlier page's systems to find the first measure on this page.
    // For example, pages of 3 and 2 systems fitting 4 measures each start page 2 at measure 20.
    for (int before = 0; before < page; ++before) {
        for (int s = 0; s < sheet->systemsOnPage(before) && first < measures; ++s) {
            double stretch = 1.0;
            first += sheet->fitSystem(first, stretch);
        }
    }
    const double scale = score->scale();
    const double topY = score->staff(0)->position().y;
    const double bottomEdge = -sheet->pageHeight();
    const GePoint2d content = sheet->pageContentOrigin(page);
    int cut = 0;
    for (int s = 0; s < sheet->systemsOnPage(page) && first < measures; ++s) {
        double stretch = 1.0;
        const int systemStart = first;
        first += sheet->fitSystem(first, stretch);
        const double systemTop = content.y - sheet->topMargin() - sheet->systemTop(page, s);
        for (int k = 0; k < score->staffCount(); ++k) {
            const MnStaff* staff = score->staff(k);
            // The staff's offset from the first staff, lowered by its drop in this system and by
            // its height, then scaled. For example, scale 0.5, 20 below, drop 4 and height 8 gives
            // 16 below the system top.
            const double bottomLine =
                systemTop + scale * (staff->position().y - topY - sheet->staffDrop(systemStart, k) - staff->height());
            // Y grows upward and the paper's bottom lies at minus its height, so any line lower
            // than that is cut.
            if (bottomLine < bottomEdge)
                ++cut;
        }
        // Counts every staff of a laid-out system, whether it is cut or not.
        if (staves)
            *staves += score->staffCount();
    }
    return cut;
}

// The presentation is remembered before switching, so that the destructor can put it back.
ReSpreadOut::ReSpreadOut(MnSheetMusic* sheet)
    : sheet(sheet), presentation(sheet->presentation())
{
    sheet->setPresentation(MnSheetMusic::PagesInRows);
}

ReSpreadOut::~ReSpreadOut()
{
    sheet->setPresentation(presentation);
}
