/*
 * Edits the six texts of the document's work. loadElement copies them into texts as UTF-8, and
 * exchange binds each one to its edit. applyToElement writes them back and then has each
 * sheet-music work of the active document show them again.
 */
#include "panels/UiWorkDlg.h"

#include "app/UiDataExchange.h"
#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "panels/UiPageAnchors.h"

namespace {

// Edit control for each text index: edits[i] shows work text i.
const int edits[6] = {1171, 1095, 1096, 1097, 1098, 1099};

}

BcString UiWorkDlg::title() const
{
    return BcStringResources::current().loadString(10029);
}

const BcClass* UiWorkDlg::elementClass() const
{
    return MnWork::staticClass();
}

void UiWorkDlg::setupAnchors()
{
    addAnchors(UiPageAnchors::work, UiPageAnchors::workCount);
}

// A document has one work: there is nothing to merge.
bool UiWorkDlg::loadElement(MnElement* element, bool)
{
    MnWork* work = static_cast<MnWork*>(element);
    for (int i = 0; i < 6; ++i)
        texts[i] = work->text(i)->toNarrow(BcString::utf8CodePage);
    return true;
}

bool UiWorkDlg::applyToElement(MnElement* element)
{
    MnWork* work = static_cast<MnWork*>(element);
    for (int i = 0; i < 6; ++i)
        *work->text(i) = BcString(texts[i].c_str());
    QuorvaneDocument* document = EdContext::current().activeDocument();
    // Without an active document the texts are still written; only the refresh of the sheet-music
    // works is skipped.
    if (!document)
        return true;
    // A free credit keeps its own text.
    const BcArray<MnElement*>& works = document->works();
    for (int w = 0; w < works.count(); ++w)
        if (works[w] && works[w]->isKindOf(MnSheetMusic::staticClass()))
            static_cast<MnSheetMusic*>(works[w])->showWorkTexts(*work);
    return true;
}

void UiWorkDlg::exchange(UiDataExchange& dx)
{
    for (int i = 0; i < 6; ++i)
        dx.text(edits[i], texts[i]);
}

void UiWorkDlg::notified(int controlId, UiControlHost::Notification what)
{
    if (what != UiControlHost::textChanged)
        return;
    // A change in any of the six edits goes to onControlChange.
    for (int id : edits)
        if (id == controlId)
            onControlChange();
}
