#include "commands/EdFretNotice.h"

#include "editing/EdContext.h"
#include "foundation/BcStringResources.h"
#include "render/ReTablature.h"

bool EdFretNotice::tell(const std::vector<MnTablature*>& tablatures)
{
    int notes = 0;
    int first = 0;
    for (MnTablature* tablature : tablatures) {
        int measure = 0;
        const int missing = ReTablature::notesWithoutFret(tablature, measure);
        if (missing == 0)
            continue;
        notes += missing;
        if (first == 0 || measure < first)
            first = measure;
    }
    if (notes == 0)
        return false;
    EdContext::current().showNotice(text(notes, first));
    return true;
}

BcString EdFretNotice::text(int notes, int firstMeasure)
{
    BcString text = BcStringResources::current().loadString(textId);
    text.replaceAll(BcString("%1"), BcString(notes));
    text.replaceAll(BcString("%2"), BcString(firstMeasure));
    return text;
}
