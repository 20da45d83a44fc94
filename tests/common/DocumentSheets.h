#pragma once

#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <vector>

// The document's first sheet music in works order; null when it has none.
// An undo, a redo or an import puts new works in, so callers ask again
// after each.
inline MnSheetMusic* firstSheetOf(const QuorvaneDocument& document)
{
    const BcArray<MnElement*>& works = document.works();
    for (int i = 0; i < works.count(); ++i) {
        if (works[i]->isKindOf(MnSheetMusic::staticClass()))
            return static_cast<MnSheetMusic*>(works[i]);
    }
    return nullptr;
}

// What `of` answers for a fresh copy of the sheet, which keeps no layout;
// an empty answer when the sheet does not copy.
template <typename Of>
auto ofFreshCopy(const MnSheetMusic& sheet, Of of) -> decltype(of(sheet))
{
    MnSheetMusic fresh;
    if (!fresh.copyFrom(&sheet))
        return {};
    return of(fresh);
}

// The pages of the sheet as a view lays them out: the systems of each page
// with their tops, and per system where its staves and their tablatures
// stand.
inline std::vector<double> sheetPages(const MnSheetMusic& sheet)
{
    std::vector<double> values;
    MnCache scope;
    const int pages = sheet.pageCount();
    values.push_back(pages);
    for (int page = 0; page < pages; ++page) {
        for (int slot = 0; slot < sheet.systemsOnPage(page); ++slot)
            values.push_back(sheet.systemTop(page, slot));
    }
    const MnScore* score = sheet.score();
    for (int first = 0; first < score->staff(0)->measureCount();) {
        int slot = -1;
        int count = 0;
        values.push_back(sheet.locateMeasure(first, &slot, nullptr, &count));
        values.push_back(slot);
        values.push_back(first);
        for (int k = 0; k < score->staffCount(); ++k) {
            values.push_back(sheet.staffDrop(first, k));
            values.push_back(sheet.tablatureDrop(first, k));
        }
        first += std::max(count, 1);
    }
    return values;
}

// The same of a fresh copy of the sheet, which keeps no layout.
inline std::vector<double> freshSheetPages(const MnSheetMusic& sheet)
{
    return ofFreshCopy(sheet, sheetPages);
}
