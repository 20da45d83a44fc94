/*
 * Runs the sheet-music properties page, which holds the paper size, orientation, colour and
 * texture, margins and page layout of one or more selected sheets in its own members. loadElement
 * fills the members from the first sheet and merges each further one, marking values that differ
 * as mixed. exchange moves the members to and from the controls, and notified changes members on
 * each click, scroll, edit or selection. Most handlers then call finish, which exchanges the
 * members to the controls and applies them at once. matchPaperSize keeps paperSize and the size
 * list's optional custom entry in step with width and height.
 */
#include "panels/UiSheetMusicDlg.h"

#include "app/UiColorCtrl.h"
#include "app/UiDataExchange.h"
#include "foundation/BcStringResources.h"
#include "model/MnSheetMusic.h"
#include "panels/UiPageAnchors.h"

#include <string>
#include <vector>

namespace {

// Ids of the controls this page reads or drives directly, used both in exchange and in the switch
// in notified.
enum Control
{
    presentationGroup = 1070,
    sizeList = 1113,
    widthEdit = 1119,
    widthUpDown = 1115,
    heightEdit = 1087,
    heightUpDown = 1116,
    paperSwatch = 1125,
    textureCheck = 1084,
    orientationGroup = 1000,
    portraitPicture = 1122,
    landscapePicture = 1123,
    rightLink = 1147,
    topLink = 1086,
    bottomLink = 1148,
    mirrorCheck = 1136,
};

// The five page boxes; in presentation 0 clicking box i sets pagesPerRow to i + 1, otherwise box 4
// toggles firstPageRight.
const int pageBoxes[5] = {1124, 1137, 1138, 1139, 1140};
// Margin edits and up-downs in the order left, right, top, bottom, the same order as the margins
// members and the sheet's stored margins.
const int marginEdits[4] = {1127, 1130, 1134, 1141};
const int marginUpDowns[4] = {1128, 1132, 1135, 1142};

// Standard sizes in portrait, millimetres.
const int standardSizes[3][2] = {{297, 420}, {210, 297}, {148, 210}};
// Both the list index of the custom entry and the number of standard sizes, so indexes below it
// map into standardSizes.
constexpr int customSize = 3;
// The paper's sides as the up-downs take them, and the margins.
constexpr int shortestSide = 1;
constexpr int longestSide = 999;
constexpr int widestMargin = 999;
// The paper colour keeps its RGB in the low 24 bits and the texture flag from bit 24 up, e.g.
// 0x01FFFFFF is white with texture 1.
constexpr int textureShift = 24;

// Shared by every page instance; setColorPicker swaps it.
UiSheetMusicDlg::ColorPicker picker = &UiColorCtrl::pickWithToolkit;

constexpr int utf8 = BcString::utf8CodePage;

// Turns a sheet's bool into the 0 or 1 that check members hold, leaving 2 free for mixed.
int bit(bool on)
{
    return on ? 1 : 0;
}

}

// A null picker restores the toolkit picker; the previous one is returned so a caller can put it
// back.
UiSheetMusicDlg::ColorPicker UiSheetMusicDlg::setColorPicker(ColorPicker newPicker)
{
    ColorPicker old = picker;
    picker = newPicker ? newPicker : &UiColorCtrl::pickWithToolkit;
    return old;
}

BcString UiSheetMusicDlg::title() const
{
    return BcStringResources::current().loadString(10018);
}

const BcClass* UiSheetMusicDlg::elementClass() const
{
    return MnSheetMusic::staticClass();
}

void UiSheetMusicDlg::setupAnchors()
{
    addAnchors(UiPageAnchors::sheetMusic, UiPageAnchors::sheetMusicCount);
}

void UiSheetMusicDlg::initDialog()
{
    // The list starts with the three standard sizes only; matchPaperSize appends the custom entry
    // when the size matches none of them. The three-character limits fit the largest value, 999.
    UiControlHost& h = host();
    h.setItems(sizeList, {"A3", "A4", "A5"});
    h.setTextLimit(widthEdit, 3);
    h.setTextLimit(heightEdit, 3);
    for (int id : marginEdits)
        h.setTextLimit(id, 3);
    h.setRange(widthUpDown, shortestSide, longestSide);
    h.setRange(heightUpDown, shortestSide, longestSide);
    for (int id : marginUpDowns)
        h.setRange(id, 0, widestMargin);
    frameControl(portraitPicture, 0);
    frameControl(landscapePicture, 0);
}

// More than three entries means the custom entry has been appended.
bool UiSheetMusicDlg::hasCustomItem()
{
    return host().itemCount(sizeList) > customSize;
}

// Returns whether paperSize changed, so callers refresh the controls only then. A mixed width or
// height gives -1 and leaves the list as it is.
bool UiSheetMusicDlg::matchPaperSize()
{
    int before = paperSize;
    if (widthMixed || heightMixed) {
        paperSize = -1;
        return paperSize != before;
    }
    UiControlHost& h = host();
    for (int i = 0; i < 3; ++i) {
        const int* size = standardSizes[i];
        // Either orientation matches, e.g. 297 x 210 gives index 1, and a custom entry is dropped
        // again.
        if ((width == size[0] && height == size[1]) || (width == size[1] && height == size[0])) {
            paperSize = i;
            if (hasCustomItem())
                h.setItems(sizeList, {"A3", "A4", "A5"});
            return paperSize != before;
        }
    }
    // No standard size fits: the custom entry is appended once and selected.
    if (!hasCustomItem())
        h.setItems(sizeList, {"A3", "A4", "A5", BcStringResources::current().loadString(10111).toNarrow(utf8)});
    paperSize = customSize;
    return paperSize != before;
}

// Without merge the members take the sheet's values and clear every mixed flag; with merge choices
// become -1 and checks 2 where sheets differ, and a number's mixed flag, once set, stays set.
bool UiSheetMusicDlg::loadElement(MnElement* element, bool merge)
{
    MnSheetMusic* sheet = static_cast<MnSheetMusic*>(element);
    int color = sheet->paperColor() & 0xFFFFFF;
    int flag = int(unsigned(sheet->paperColor()) >> textureShift);
    const int stored[4] = {sheet->storedLeftMargin(), sheet->storedRightMargin(), sheet->storedTopMargin(),
                           sheet->storedBottomMargin()};
    if (!merge) {
        presentation = sheet->presentation();
        pagesPerRow = sheet->pagesPerRow();
        firstPageRight = bit(sheet->isFirstPageRight());
        width = sheet->paperWidth();
        height = sheet->paperHeight();
        widthMixed = heightMixed = false;
        landscape = bit(sheet->isLandscape());
        paperColor = color;
        paperColorMixed = false;
        texture = flag;
        for (int i = 0; i < 4; ++i) {
            margins[i] = stored[i];
            marginMixed[i] = false;
        }
        rightEqualsLeft = bit(sheet->rightEqualsLeft());
        bottomEqualsTop = bit(sheet->bottomEqualsTop());
        topEqualsRight = bit(sheet->topEqualsRight());
        mirror = bit(sheet->isMirrored());
    } else {
        mergeChoice(presentation, sheet->presentation());
        mergeChoice(pagesPerRow, sheet->pagesPerRow());
        mergeCheck(firstPageRight, bit(sheet->isFirstPageRight()));
        widthMixed = widthMixed || width != sheet->paperWidth();
        heightMixed = heightMixed || height != sheet->paperHeight();
        mergeChoice(landscape, bit(sheet->isLandscape()));
        // Each sheet keeps its own colour until one is picked.
        paperColorMixed = paperColorMixed || paperColor != color;
        mergeCheck(texture, flag);
        for (int i = 0; i < 4; ++i)
            marginMixed[i] = marginMixed[i] || margins[i] != stored[i];
        mergeCheck(rightEqualsLeft, bit(sheet->rightEqualsLeft()));
        mergeCheck(bottomEqualsTop, bit(sheet->bottomEqualsTop()));
        mergeCheck(topEqualsRight, bit(sheet->topEqualsRight()));
        mergeCheck(mirror, bit(sheet->isMirrored()));
    }
    // paperSize is derived, not stored on the sheet, so it is recomputed after every load.
    matchPaperSize();
    return true;
}

// Mixed members (-1 for choices, 2 for checks, or a set mixed flag) leave each sheet's own value
// in place.
bool UiSheetMusicDlg::applyToElement(MnElement* element)
{
    MnSheetMusic* sheet = static_cast<MnSheetMusic*>(element);
    if (presentation != -1)
        sheet->setPresentation(presentation);
    if (pagesPerRow != -1)
        sheet->setPagesPerRow(pagesPerRow);
    if (landscape != -1)
        sheet->setLandscape(landscape == 1);
    if (firstPageRight != 2 && (firstPageRight == 1) != sheet->isFirstPageRight()) {
        sheet->setFirstPageRight(firstPageRight == 1);
        // The current page goes back to the start of its spread.
        int page = sheet->currentPage();
        // Example: turning firstPageRight on with page 4 moves to page 3; turning it off with page
        // 3 moves to page 2.
        if ((firstPageRight == 1 && page > 0 && page % 2 == 0) || (firstPageRight == 0 && page % 2 == 1))
            sheet->setCurrentPage(page - 1);
    }
    // Only what the up-downs allow is stored: a typed 0 would leave a sheet
    // without size.
    int newWidth = !widthMixed && width >= shortestSide && width <= longestSide ? width : sheet->paperWidth();
    int newHeight = !heightMixed && height >= shortestSide && height <= longestSide ? height : sheet->paperHeight();
    sheet->setPaperSize(newWidth, newHeight);
    int stored[4] = {sheet->storedLeftMargin(), sheet->storedRightMargin(), sheet->storedTopMargin(),
                     sheet->storedBottomMargin()};
    for (int i = 0; i < 4; ++i)
        if (!marginMixed[i] && margins[i] >= 0 && margins[i] <= widestMargin)
            stored[i] = margins[i];
    sheet->setMargins(stored[0], stored[1], stored[2], stored[3]);
    int color = paperColorMixed ? sheet->paperColor() & 0xFFFFFF : paperColor & 0xFFFFFF;
    // A mixed texture keeps the sheet's own flag, which is then packed back above the colour bits.
    int flag = texture != 2 ? texture : int(unsigned(sheet->paperColor()) >> textureShift);
    sheet->setPaperColor(int((unsigned(flag) << textureShift) | unsigned(color)));
    // Each link passed is either the page's choice or, when mixed, the sheet's current value.
    sheet->setMarginLinks(rightEqualsLeft != 2 ? rightEqualsLeft == 1 : sheet->rightEqualsLeft(),
                          bottomEqualsTop != 2 ? bottomEqualsTop == 1 : sheet->bottomEqualsTop(),
                          topEqualsRight != 2 ? topEqualsRight == 1 : sheet->topEqualsRight(),
                          mirror != 2 ? mirror == 1 : sheet->isMirrored());
    return true;
}

// Runs in both directions; the steps guarded by fromControls only push member state to the
// controls.
void UiSheetMusicDlg::exchange(UiDataExchange& dx)
{
    UiControlHost& h = host();
    // Remembered before the controls are read, so upDownMoved can tell whether a size change
    // crossed from portrait to landscape; a zero height counts as square.
    previousAspect = height != 0 ? double(width) / height : 1.0;
    dx.radio(presentationGroup, presentation);
    if (!dx.fromControls()) {
        // Presentation 0 highlights the first pagesPerRow boxes; otherwise boxes 1 and 2, and 4
        // when the first page is on the right.
        for (int i = 0; i < 5; ++i) {
            if (presentation != 0)
                highlighted[i] = i == 1 || i == 2 || (i == 4 && firstPageRight == 1);
            else
                highlighted[i] = i < pagesPerRow;
            frameControl(pageBoxes[i], highlighted[i] ? highlightColor : 0);
        }
    }
    dx.listIndex(sizeList, paperSize);
    exchangeNumber(dx, widthEdit, width, widthMixed, shortestSide, longestSide);
    exchangeNumber(dx, heightEdit, height, heightMixed, shortestSide, longestSide);
    dx.radio(orientationGroup, landscape);
    if (!dx.fromControls())
        h.setColor(paperSwatch, paperColor);
    dx.check(textureCheck, texture);
    exchangeNumber(dx, marginEdits[0], margins[0], marginMixed[0], 0, widestMargin);
    // Margin i follows margin i - 1: right follows left, top follows right, bottom follows top.
    const int links[3] = {rightEqualsLeft, topEqualsRight, bottomEqualsTop};
    for (int i = 1; i < 4; ++i) {
        // A linked margin shows the one it follows, also while that one is
        // typed into.
        if (links[i - 1] != 0) {
            // A mixed link (2) also copies the text, though the edit stays enabled below, as only
            // a link of exactly 1 greys it.
            h.setText(marginEdits[i], h.text(marginEdits[i - 1]));
        } else {
            exchangeNumber(dx, marginEdits[i], margins[i], marginMixed[i], 0, widestMargin);
        }
    }
    dx.check(rightLink, rightEqualsLeft);
    dx.check(bottomLink, bottomEqualsTop);
    dx.check(topLink, topEqualsRight);
    dx.check(mirrorCheck, mirror);
    // A margin that follows another is greyed with its arrows.
    const int follows[3] = {rightEqualsLeft, topEqualsRight, bottomEqualsTop};
    for (int i = 1; i < 4; ++i) {
        h.enable(marginEdits[i], follows[i - 1] != 1);
        h.enable(marginUpDowns[i], follows[i - 1] != 1);
    }
    // Boxes 0 and 3 exist only for presentation 0, where up to five pages can share a row.
    h.show(pageBoxes[0], presentation == 0);
    h.show(pageBoxes[3], presentation == 0);
}

// Shared tail of the handlers that changed members: the controls are exchanged first, then
// apply(true) writes to the elements.
void UiSheetMusicDlg::finish()
{
    updateData(false);
    apply(true);
}

// A moved width or height up-down sets a single value for every sheet, so its mixed flag is
// cleared before the size is matched.
void UiSheetMusicDlg::upDownMoved(int upDownId)
{
    if (upDownId == widthUpDown)
        widthMixed = false;
    else if (upDownId == heightUpDown)
        heightMixed = false;
    bool changed = matchPaperSize();
    double aspect = height != 0 ? double(width) / height : 1.0;
    // Example: 210 x 297 has aspect 0.71; raising width to 300 gives 1.01, which crosses 1.0 and
    // flips landscape. An aspect of exactly 1.0 counts as crossed when reached from either side.
    bool turned = (aspect >= 1.0 && previousAspect < 1.0) || (aspect <= 1.0 && previousAspect > 1.0);
    if (!widthMixed && !heightMixed && turned) {
        landscape = landscape == 1 ? 0 : 1;
        finish();
    } else if (changed) {
        finish();
    } else {
        // Nothing the controls show has changed, so the elements are applied without exchanging
        // first.
        apply(true);
    }
}

// Dispatches by notification kind; any control or kind not handled returns without applying.
void UiSheetMusicDlg::notified(int controlId, UiControlHost::Notification what)
{
    UiControlHost& h = host();
    if (what == UiControlHost::scrolled) {
        bool ours = controlId == widthUpDown || controlId == heightUpDown;
        for (int id : marginUpDowns)
            ours = ours || id == controlId;
        if (ours)
            upDownMoved(controlId);
        return;
    }
    if (what == UiControlHost::textChanged) {
        if (controlId == widthEdit || controlId == heightEdit) {
            // A typed width or height refreshes the controls only when the list selection must
            // change.
            numberTyped(controlId, controlId == widthEdit ? widthMixed : heightMixed);
            if (matchPaperSize())
                updateData(false);
            return;
        }
        for (int i = 0; i < 4; ++i)
            if (marginEdits[i] == controlId)
                numberTyped(controlId, marginMixed[i]);
        return;
    }
    if (what == UiControlHost::selectionChanged) {
        if (controlId != sizeList)
            return;
        int index = h.selection(sizeList);
        // Reselecting the current size, no selection and the custom entry are all ignored.
        if (index == paperSize || index < 0 || index >= customSize)
            return;
        paperSize = index;
        widthMixed = heightMixed = false;
        // Always the portrait pair, e.g. A5 gives 148 x 210, whatever landscape holds.
        width = standardSizes[index][0];
        height = standardSizes[index][1];
        finish();
        return;
    }
    if (what != UiControlHost::clicked)
        return;
    // Flips a check between 0 and 1; a mixed 2 becomes 1.
    auto turnOn = [](int& member) { member = member == 1 ? 0 : 1; };
    switch (controlId) {
    case 1070:
        presentation = 0;
        break;
    case 1131:
        presentation = 1;
        break;
    case 1000:
    case portraitPicture:
        landscape = 0;
        break;
    case 1001:
    case landscapePicture:
        landscape = 1;
        break;
    case textureCheck:
        turnOn(texture);
        break;
    case rightLink:
        turnOn(rightEqualsLeft);
        break;
    case topLink:
        turnOn(topEqualsRight);
        break;
    case bottomLink:
        turnOn(bottomEqualsTop);
        break;
    case mirrorCheck:
        turnOn(mirror);
        break;
    // A cancelled picker returns before finish, so nothing is applied; a picked colour loses any
    // bits above 24 and ends the mixed state.
    case paperSwatch: {
        int color = paperColor;
        if (!picker(color))
            return;
        paperColor = color & 0xFFFFFF;
        paperColorMixed = false;
        break;
    }
    default: {
        int box = -1;
        for (int i = 0; i < 5; ++i)
            if (pageBoxes[i] == controlId)
                box = i;
        if (box < 0)
            return;
        // In presentations other than 0, box 4 toggles the first-page side instead of setting five
        // pages per row.
        if (box == 4 && presentation != 0)
            firstPageRight = firstPageRight == 0 ? 1 : 0;
        else
            pagesPerRow = box + 1;
        break;
    }
    }
    finish();
}
