/*
 * Keeps a project's works in workList, where entry 0 is the work information that removeWork never
 * takes out, and mirrors them in drawingOrder, which adding, removing and bringing to front keep
 * in step. mainIndex names a later entry or is -1: removals shift or clear it, and ensureMainScore
 * falls back to entry 1. The framework hooks restart or stamp the undo history around opening,
 * creating and saving, and keep the title's trailing star matching modifiedFlag, taking it off
 * while a framework prompt runs. Desk geometry builds each work's box from its position and size,
 * widened for a score's part labels, then uses the boxes to find overlaps and move a work clear.
 * Folded browser items are kept as EdPaths built against workList.
 */
#include "editing/QuorvaneDocument.h"

#include "editing/EdContext.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCredit.h"
#include "model/MnElement.h"
#include "model/MnLimits.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"

#include <algorithm>
#include <optional>

// The full part and group labels, as the score composer lays them out.
static GeVector2d measurePartLabels(const MnScore* score)
{
    return score->partsExtents(false);
}

// The measure that workExtents calls for every score. Tests may replace it; it starts as the
// score's own layout.
static QuorvaneDocument::PartLabelExtents partLabelExtents = &measurePartLabels;

QuorvaneDocument::PartLabelExtents QuorvaneDocument::setPartLabelExtents(PartLabelExtents measure)
{
    PartLabelExtents previous = partLabelExtents;
    // A null measure restores the default, so a test can put back the returned previous one
    // whatever it was.
    partLabelExtents = measure ? measure : &measurePartLabels;
    return previous;
}

QuorvaneDocument::QuorvaneDocument()
    : workList(8), drawingOrder(8), collapsedPaths(8), scroll(120.0, -20.0), zoomFactor(300.0),
      snapshots(8), afterStates(8), beforeStates(8)
{
}

QuorvaneDocument::~QuorvaneDocument()
{
    // The history goes first, while the works are still alive.
    clearUndo();
    // Emptied before the deletes so the display order holds no pointer to a deleted work.
    drawingOrder.removeAll();
    deleteWorks(workList);
}

static bool showsAnotherSheetsScore(const MnElement* work)
{
    if (!work->isKindOf(MnSheetMusic::staticClass()))
        return false;
    const MnSheetMusic* sheet = static_cast<const MnSheetMusic*>(work);
    return sheet->score() && !sheet->ownsScore();
}

void QuorvaneDocument::deleteWorks(BcArray<MnElement*>& list)
{
    // Emptied before the deletes, so nothing reads a dying work through it.
    BcArray<MnElement*> dying = std::move(list);
    // The list stays usable, empty, for any work added afterwards.
    list = BcArray<MnElement*>(8);
    // A whole score dies by the hundred thousand elements, each of which
    // the live selections would look for: with every selection empty (an
    // undo step empties the view's before it frees the works), none does.
    std::optional<MnElement::UnheardDeaths> unheard;
    if (!EdSelection::anyMayHoldElements())
        unheard.emplace();
    // A sheet that shows another sheet's score looks at that score when it
    // dies, so every such sheet goes before any owner of a score.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < dying.count(); ++i) {
            // Pass 0 deletes only the sheets that show another sheet's score, pass 1 everything
            // else. Nulling each entry keeps pass 1 from deleting it a second time.
            if (dying[i] && showsAnotherSheetsScore(dying[i]) == (pass == 0)) {
                delete dying[i];
                dying[i] = nullptr;
            }
        }
    }
}

// --- Framework side ------------------------------------------------------------

bool QuorvaneDocument::OnNewDocument()
{
    drawingOrder.removeAll();
    deleteWorks(workList);
    MnElement* work = static_cast<MnElement*>(MnWork::newInstance());
    workList.add(work);
    drawingOrder.add(work);
    // The new document has only the work information, so no main score can exist.
    mainIndex = -1;
    collapsedPaths.removeAll();
    clearUndo();
    if (!pushUndoSnapshot())
        return false;
    // The first snapshot counts as the saved state, so undoing back to it clears the modified
    // mark.
    savedSnapshot = currentIndex;
    return true;
}

static BcString fileNameOf(const BcString& path)
{
    int start = 0;
    for (int i = 0; i < path.length(); ++i) {
        if (path[i] == u'/' || path[i] == u'\\')
            start = i + 1;
    }
    return path.mid(start);
}

bool QuorvaneDocument::OnOpenDocument(const BcString& path)
{
    // A failed load returns before the history is touched.
    if (!loadScore(path, false))
        return false;
    clearUndo();
    if (!pushUndoSnapshot())
        return false;
    savedSnapshot = currentIndex;
    documentPath = path;
    documentTitle = fileNameOf(path);
    SetModifiedFlag(false);
    return true;
}

bool QuorvaneDocument::OnSaveDocument(const BcString& path)
{
    // The camera of the document's own view goes into the file; another
    // document's view says nothing about this one.
    GePoint2d keptScroll = scroll;
    double keptZoom = zoomFactor;
    EdView* view = EdContext::current().activeView();
    if (view && view->document() == this) {
        GePoint2d viewScroll = scroll;
        double viewZoom = zoomFactor;
        // camera fills in the view's values. The document's own values seed it, in case the view
        // leaves them unchanged.
        view->camera(viewScroll, viewZoom);
        setCamera(viewScroll, viewZoom);
    }
    if (!saveScore(path)) {
        // The camera taken from the view goes back to what the document had, so a failed save
        // changes nothing.
        setCamera(keptScroll, keptZoom);
        return false;
    }
    documentPath = path;
    documentTitle = fileNameOf(path);
    SetModifiedFlag(false);
    // From here, reaching this step by undo or redo reads as unmodified.
    savedSnapshot = currentIndex;
    return true;
}

void QuorvaneDocument::OnCloseDocument()
{
    EdContext& context = EdContext::current();
    // Another document's playback goes on.
    if (context.playerPlays(this))
        context.playerStop();
}

BcString QuorvaneDocument::titleWithoutStar(const BcString& title)
{
    if (title.length() > 1 && title.endsWith(BcString("*")))
        return title.midRange(0, title.length() - 2);
    return title;
}

BcString QuorvaneDocument::titleForModified(const BcString& title, bool modified)
{
    BcString result = titleWithoutStar(title);
    if (modified)
        result.append(BcString("*"));
    return result;
}

void QuorvaneDocument::SetModifiedFlag(bool modified)
{
    modifiedFlag = modified;
    const BcString before = documentTitle;
    documentTitle = titleForModified(documentTitle, modified);
    modifiedTick = EdContext::current().tickCount();
    // The observer is called only when the star actually appeared or went, not on every call.
    if (titleObserver && !(documentTitle == before))
        titleObserver();
}

// After the framework's prompt or dialog: the star comes back while modified.
static void restoreStar(BcString& title, bool modified)
{
    if (modified && !title.isEmpty() && !title.endsWith(BcString("*")))
        title.append(BcString("*"));
}

bool QuorvaneDocument::SaveModified(const std::function<bool()>& frameworkPrompt)
{
    // The prompt sees the bare title; restoreStar puts the star back afterwards only while
    // modifiedFlag still holds.
    documentTitle = titleWithoutStar(documentTitle);
    bool result = frameworkPrompt ? frameworkPrompt() : true;
    restoreStar(documentTitle, modifiedFlag);
    return result;
}

bool QuorvaneDocument::OnFileSave(const std::function<bool()>& frameworkSave)
{
    BcString oldTitle;
    // Only a never-saved document swaps in its default name, and only when that name is not empty.
    if (documentPath.isEmpty()) {
        BcString name;
        defaultFileName(name);
        if (!name.isEmpty()) {
            oldTitle = documentTitle;
            documentTitle = name;
        }
    }
    documentTitle = titleWithoutStar(documentTitle);
    bool result = frameworkSave ? frameworkSave() : false;
    restoreStar(documentTitle, modifiedFlag);
    // The path is still empty when the dialog was cancelled or failed: the name offered goes and
    // the earlier title comes back. After a successful save the title set by OnSaveDocument stays.
    if (documentPath.isEmpty() && !oldTitle.isEmpty())
        documentTitle = oldTitle;
    return result;
}

bool QuorvaneDocument::OnFileSaveAs(const std::function<bool()>& frameworkSaveAs)
{
    return OnFileSave(frameworkSaveAs);
}

static bool appendCreditTexts(const MnElement* work, BcString& out)
{
    if (!work || !work->isKindOf(MnSheetMusic::staticClass()))
        return false;
    const MnSheetMusic* sheet = static_cast<const MnSheetMusic*>(work);
    for (int i = 0; i < sheet->creditCount(); ++i) {
        const BcString& text = sheet->credit(i)->text();
        if (!text.isEmpty()) {
            // Takes the first non-empty credit text of the sheet and stops there; out is left
            // alone when every credit is empty.
            out = text;
            return true;
        }
    }
    return false;
}

BcString QuorvaneDocument::defaultFileNameOf(const BcArray<MnElement*>& works,
                                             const BcArray<MnElement*>& displayOrder,
                                             int mainScoreIndex)
{
    BcString name;
    if (works.count() > 0 && works[0] && works[0]->isKindOf(MnWork::staticClass())) {
        const BcString& title = static_cast<const MnWork*>(works[0])->title;
        if (!title.isEmpty())
            return title;
    }
    // Index 0 is the work information, so only a later main index is tried.
    if (mainScoreIndex > 0 && mainScoreIndex < works.count() &&
        appendCreditTexts(works[mainScoreIndex], name))
        return name;
    // Starts at 1, skipping the first drawn entry.
    for (int i = 1; i < displayOrder.count(); ++i) {
        if (appendCreditTexts(displayOrder[i], name))
            return name;
    }
    return BcString();
}

void QuorvaneDocument::defaultFileName(BcString& out) const
{
    out = defaultFileNameOf(workList, drawingOrder, mainIndex);
}

// --- Works ------------------------------------------------------------------------

void QuorvaneDocument::ensureMainScore()
{
    if (mainIndex == -1 && workList.count() >= 2)
        mainIndex = 1;
}

bool QuorvaneDocument::setMainScoreIndex(int index)
{
    // -1 clears the main score; otherwise entry 0 and indices past the end are refused.
    if (index != -1 && (index < 1 || index >= workList.count()))
        return false;
    mainIndex = index;
    return true;
}

bool QuorvaneDocument::addWork(MnElement* work)
{
    // A document whose file lists more works could not be opened again.
    if (!work || workList.indexOf(work) >= 0 || workList.count() >= MnMaxRecordCount)
        return false;
    workList.add(work);
    drawingOrder.add(work);
    ensureMainScore();
    return true;
}

bool QuorvaneDocument::removeWork(MnElement* work)
{
    int index = work ? workList.indexOf(work) : -1;
    // Entry 0, the work information, stays for the document's life.
    if (index <= 0)
        return false;
    // Removing an entry before the main score moves the main score one place down. For example,
    // with main 3, removing entry 2 leaves main 2. Removing the main score itself clears it, and
    // ensureMainScore then picks entry 1 if one remains.
    if (index < mainIndex)
        --mainIndex;
    else if (index == mainIndex)
        mainIndex = -1;
    workList.removeAt(index);
    int drawn = drawingOrder.indexOf(work);
    if (drawn >= 0)
        drawingOrder.removeAt(drawn);
    ensureMainScore();
    return true;
}

bool QuorvaneDocument::bringToFront(MnElement* element)
{
    int found = -1;
    // Walks up from the element through its parents until one of them is in the display order, so
    // any element inside a work brings that whole work forward.
    for (MnElement* up = element; up && found < 0; up = up->parent())
        found = drawingOrder.indexOf(up);
    // Not found, the first entry, or already drawn last: nothing moves.
    if (found <= 0 || found == drawingOrder.count() - 1)
        return false;
    MnElement* work = drawingOrder[found];
    drawingOrder.removeAt(found);
    drawingOrder.add(work);
    return true;
}

void QuorvaneDocument::workExtents(const MnElement* work, GePoint2d& topLeft, GePoint2d& bottomRight)
{
    const GePoint2d position = work->position();
    double x = position.x;
    double w = work->width();
    double h = work->height();
    if (work->isKindOf(MnScore::staticClass())) {
        const MnScore* score = static_cast<const MnScore*>(work);
        // The label extents have x at most 0, so labels is a width of 0 or more. Labels and staves
        // are scaled together. For example, position x 10, width 100, labels 15 and scale 0.5 give
        // x 2.5 and w 57.5.
        double labels = -partLabelExtents(score).x;
        double scale = score->scale();
        x -= labels * scale;
        w = (w + labels) * scale;
        h *= scale;
    }
    topLeft = GePoint2d(x, position.y);
    // y grows upwards, so the bottom edge lies h below the position.
    bottomRight = GePoint2d(x + w, position.y - h);
}

bool QuorvaneDocument::worksExtents(GePoint2d& topLeft, GePoint2d& bottomRight, const MnElement* except) const
{
    bool found = false;
    GePoint2d low, high;
    // Entry 0, the work information, has no box.
    for (int i = 1; i < workList.count(); ++i) {
        MnElement* work = workList[i];
        if (work == except)
            continue;
        GePoint2d from, to;
        workExtents(work, from, to);
        if (!found) {
            low = from;
            high = to;
            found = true;
            continue;
        }
        // low keeps the leftmost x and highest y, and high keeps the rightmost x and lowest y,
        // giving the top-left and bottom-right corners of the union.
        low = GePoint2d(std::min(low.x, from.x), std::max(low.y, from.y));
        high = GePoint2d(std::max(high.x, to.x), std::min(high.y, to.y));
    }
    if (!found)
        return false;
    topLeft = low;
    bottomRight = high;
    return true;
}

bool QuorvaneDocument::overlapsOtherWork(const MnElement* work) const
{
    GePoint2d from, to;
    workExtents(work, from, to);
    for (int i = 1; i < workList.count(); ++i) {
        if (workList[i] == work)
            continue;
        GePoint2d otherFrom, otherTo;
        workExtents(workList[i], otherFrom, otherTo);
        // Boxes that only touch leave every page free.
        if (from.x < otherTo.x && otherFrom.x < to.x && to.y < otherFrom.y && otherTo.y < from.y)
            return true;
    }
    return false;
}

bool QuorvaneDocument::moveClearOfOtherWorks(MnElement* work)
{
    // Room between the work moved clear and the work on its left, in
    // millimetres of paper.
    constexpr double spacing = 20.0;
    GePoint2d topLeft, bottomRight;
    if (!overlapsOtherWork(work) || !worksExtents(topLeft, bottomRight, work))
        return false;
    // The box may reach left of the work's position (a free score's part
    // labels): the box's left edge is what goes right of the others.
    GePoint2d from, to;
    workExtents(work, from, to);
    const GePoint2d position = work->position();
    // Puts the box's left edge spacing right of the others' right edge. For example, with position
    // x 10, box left 2.5 and the others ending at 300, the new x is 327.5, so the box starts at
    // 320.
    return work->moveTo(GePoint2d(position.x + bottomRight.x + spacing - from.x, position.y));
}

// --- Project-browser folding --------------------------------------------------------

void QuorvaneDocument::browserItems(BcArray<MnElement*>& out, bool onlyCollapsed) const
{
    out.removeAll();
    auto offer = [&](MnElement* item) {
        // With onlyCollapsed, only items whose path is folded are kept. Otherwise every work, part
        // and part group is offered.
        if (!onlyCollapsed || isCollapsed(item))
            out.add(item);
    };
    for (int i = 1; i < workList.count(); ++i) {
        MnElement* work = workList[i];
        offer(work);
        MnScore* score = nullptr;
        if (work->isKindOf(MnScore::staticClass()))
            score = static_cast<MnScore*>(work);
        else if (work->isKindOf(MnSheetMusic::staticClass()))
            score = static_cast<MnSheetMusic*>(work)->score();
        if (!score)
            continue;
        for (int p = 0; p < score->staffCount(); ++p)
            offer(score->part(p));
        for (int g = 0; g < score->partGroupCount(); ++g)
            offer(score->partGroup(g));
    }
}

bool QuorvaneDocument::isCollapsed(const MnElement* element) const
{
    EdPath path(element, workList);
    // An element that no path of the works reaches is never folded.
    if (path.isUnset())
        return false;
    for (int i = 0; i < collapsedPaths.count(); ++i) {
        if (collapsedPaths[i] == path)
            return true;
    }
    return false;
}

bool QuorvaneDocument::addCollapsed(const MnElement* element)
{
    EdPath path(element, workList);
    // Refuses duplicates, so each path is listed at most once.
    if (path.isUnset() || isCollapsed(element))
        return false;
    collapsedPaths.add(path);
    return true;
}

bool QuorvaneDocument::removeCollapsed(const MnElement* element)
{
    EdPath path(element, workList);
    if (path.isUnset())
        return false;
    int found = collapsedPaths.indexOf(path);
    if (found < 0)
        return false;
    collapsedPaths.removeAt(found);
    return true;
}

void QuorvaneDocument::clearCollapsed()
{
    collapsedPaths.removeAll();
}

// --- Camera -----------------------------------------------------------------------

void QuorvaneDocument::setCamera(const GePoint2d& scrollPosition, double zoom)
{
    scroll = scrollPosition;
    zoomFactor = zoom;
}
