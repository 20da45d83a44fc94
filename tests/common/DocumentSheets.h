#pragma once

#include "editing/QuorvaneDocument.h"
#include "model/MnSheetMusic.h"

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
