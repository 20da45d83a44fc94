/*
 * Edits lyric elements: it loads the text and pass-through choice from one element, or merges them
 * across several, and exchanges them with the dialog's controls. It then writes changed values
 * back to each element. initDialog fills the choice list from a semicolon-separated resource
 * string.
 */
#include "panels/UiLyricDlg.h"

#include "app/UiDataExchange.h"
#include "foundation/BcStringResources.h"
#include "model/MnLyric.h"

#include <vector>

namespace {

enum Control
{
    textEdit = 1094,
    passList = 1292,
};

// Each row pairs a control id with a move or size rule along x and a share value, used when the
// dialog is resized.
const UiAnchorSpec pageAnchors[] = {
    {1094, UiAnchorSpec::sizeX, 100},
    {1344, UiAnchorSpec::sizeX, 40},
    {1292, UiAnchorSpec::moveX, 40},
    {1292, UiAnchorSpec::sizeX, 60},
};

}

BcString UiLyricDlg::title() const
{
    return BcStringResources::current().loadString(10103);
}

const BcClass* UiLyricDlg::elementClass() const
{
    return MnLyric::staticClass();
}

void UiLyricDlg::setupAnchors()
{
    addAnchors(pageAnchors, int(sizeof pageAnchors / sizeof pageAnchors[0]));
}

void UiLyricDlg::initDialog()
{
    std::string all = BcStringResources::current().loadString(10104).toNarrow(BcString::utf8CodePage);
    std::vector<std::string> items;
    size_t start = 0;
    // Splits on ';'. "a;b" gives "a" and "b", a trailing ';' adds an empty last item, and an empty
    // string gives one empty item.
    for (;;) {
        size_t end = all.find(';', start);
        items.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    host().setItems(passList, items);
}

bool UiLyricDlg::loadElement(MnElement* element, bool merge)
{
    MnLyric* lyric = static_cast<MnLyric*>(element);
    std::string shown = lyric->text().toNarrow(BcString::utf8CodePage);
    // The first element sets the fields directly; later elements are merged into them with
    // mergeText and mergeChoice.
    if (!merge) {
        text = shown;
        pass = lyric->passThrough();
        return true;
    }
    mergeText(text, shown);
    mergeChoice(pass, lyric->passThrough());
    return true;
}

bool UiLyricDlg::applyToElement(MnElement* element)
{
    MnLyric* lyric = static_cast<MnLyric*>(element);
    // An empty text is refused: the line keeps its syllables.
    if (text != various)
        lyric->setText(BcString(text.c_str()));
    // A negative index leaves the element's setting alone, and an equal one skips the setter.
    if (pass >= 0 && pass != lyric->passThrough())
        lyric->setPassThrough(pass);
    return true;
}

void UiLyricDlg::exchange(UiDataExchange& dx)
{
    dx.text(textEdit, text);
    dx.listIndex(passList, pass);
}

// Only typing in the text box and selection in the list are handled; other notifications are
// ignored.
void UiLyricDlg::notified(int controlId, UiControlHost::Notification what)
{
    if (controlId == textEdit && what == UiControlHost::textChanged)
        onTextTyped(textEdit);
    else if (controlId == passList && what == UiControlHost::selectionChanged)
        onControlChange();
}
