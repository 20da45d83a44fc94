/*
 * Runs the score view without a window: input arrives as plain values and goes to the current tool
 * first, while keys the tool declines go on to the window. Frames are drawn through the renderer,
 * which is given the camera's wheel-widget frames. The view owns at most one pending tool.
 * startTool cancels, ends and deletes any earlier tool before installing a new one,
 * discardPendingTool does the same to the current tool, and releaseTool only forgets it. Guide
 * lines passed to showGuideLinesOnce are lent to the renderer for the next frame and dropped after
 * it.
 */
#include "app/UiQuorvaneViewCore.h"

#include "app/UiPlaceElementCmd.h"
#include "app/UiQuorvaneViewBoxes.h"

#include "commands/UiCommand.h"
#include "editing/EdCommand.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"

UiViewCore::UiViewCore(UiViewWindow& window, QuorvaneDocument* document)
    : window(window), bridge(*this, window), view(bridge), shown(document)
{
}

UiViewCore::~UiViewCore()
{
    // Any pending tool is cancelled, ended and deleted while the view it may call back into still
    // exists.
    discardPendingTool();
}

void UiViewCore::takeDocumentCamera()
{
    // With no document the camera keeps its current position and zoom.
    if (shown)
        view.setCamera(shown->scrollPosition().x, shown->scrollPosition().y, shown->zoom());
}

void UiViewCore::renderFrame(const UiViewFrame& frame)
{
    // Reset on every frame, so a frame drawn with no pending lines reports 0 to
    // lastFrameGuideLines.
    framedGuideLines = 0;
    if (guideLinesPending) {
        renderer.guideLines = &onceGuideLines;
        framedGuideLines = onceGuideLines.count();
    }
    renderer.verticalWheelFrame = view.verticalWheelFrame;
    renderer.horizontalWheelFrame = view.horizontalWheelFrame;
    if (shown)
        renderer.render(shown, frame.centreX, frame.centreY, frame.zoom, frame.width, frame.height, frame.pointerX,
                        frame.pointerY);
    // Borrowed for this frame only: the tool may delete them afterwards.
    renderer.guideLines = nullptr;
    // Cleared even when no document was drawn, so pending lines never reach a second frame.
    onceGuideLines.removeAll();
    guideLinesPending = false;
}

UiCommand* UiViewCore::currentCommand() const
{
    // Only a tool that is a UiCommand takes mouse and key events; for any other EdTool this yields
    // null and the handlers below skip the tool.
    return dynamic_cast<UiCommand*>(currentTool);
}

bool UiViewCore::leftButtonUp(unsigned flags, int x, int y)
{
    UiCommand* tool = currentCommand();
    // With no command tool the release is reported as not handled.
    return tool && tool->onLButtonUp(flags, UiCommand::Point{x, y});
}

void UiViewCore::mouseWheel(int x, int y, int delta)
{
    view.wheel(x, y, delta);
}

void UiViewCore::keyDown(unsigned key, unsigned repeat, unsigned flags)
{
    UiCommand* tool = currentCommand();
    if (tool && tool->onKeyDown(key, repeat, flags))
        return;
    window.forwardKey(key, repeat, flags, true);
}

void UiViewCore::keyUp(unsigned key, unsigned repeat, unsigned flags)
{
    UiCommand* tool = currentCommand();
    if (tool && tool->onKeyUp(key, repeat, flags))
        return;
    window.forwardKey(key, repeat, flags, false);
}

bool UiViewCore::idleHover(bool pointerInside)
{
    // While the pointer is inside, mouse moves keep the hover up to date; only its absence needs
    // this check.
    if (pointerInside)
        return false;
    int width = 0;
    int height = 0;
    window.clientSize(width, height);
    // Asks whether a frame with no pointer, given here as (-1, -1), would change the wheel
    // highlight, and draws only when it would.
    if (!renderer.isScrollWheelHoverChanged(width, height, -1, -1))
        return false;
    return view.drawFrame(-1, -1);
}

void UiViewCore::deactivate()
{
    discardPendingTool();
}

void UiViewCore::updateSnap()
{
    if (UiCommand* tool = currentCommand())
        tool->updateSnap();
}

void UiViewCore::toolPanned(int dx, int dy)
{
    if (UiCommand* tool = currentCommand())
        tool->onPan(dx, dy);
}

bool UiViewCore::findElementBox(GePoint2d& corner1, GePoint2d& corner2, const GePoint2d& point, MnMeasure* measure)
{
    return UiElementBoxes::findElementBox(shown, corner1, corner2, point, measure);
}

void UiViewCore::zoomToElementAt(int x, int y)
{
    // The lookup, the flight and the last frame lay out the same unchanged
    // document: one cache scope serves all three.
    MnCache cache;
    GePoint2d corner1;
    GePoint2d corner2;
    // The client point is converted to drawing coordinates and no measure is given, so the box is
    // looked up by point alone.
    if (!findElementBox(corner1, corner2, view.clientToDrawing(x, y), nullptr))
        return;
    view.flyTo(corner1, corner2, 1.1, true);
    redraw(true);
}

unsigned UiViewCore::pendingToolModifiers()
{
    return currentTool ? currentTool->modifierKeys() : 0;
}

bool UiViewCore::pendingToolHasChange()
{
    return currentTool && currentTool->transaction().modified;
}

bool UiViewCore::discardPendingTool()
{
    if (!currentTool)
        return false;
    // Out of the view first: ending may reach the view again.
    EdTool* tool = currentTool;
    // The pointer is cleared before end so that calls from the tool back into the view see no
    // tool, and cannot end or delete it a second time.
    currentTool = nullptr;
    // The transaction is marked cancelled before end, so end sees a discard rather than a finish.
    tool->transaction().cancel = true;
    tool->end();
    delete tool;
    return true;
}

void UiViewCore::camera(GePoint2d& scroll, double& zoom)
{
    scroll = GePoint2d(view.scrollX, view.scrollY);
    zoom = view.zoom;
}

bool UiViewCore::placeElement(MnElement* element, const GeMatrix2d& placement)
{
    if (!element)
        return false;
    // A null element returns false without creating a command; otherwise startTool takes the new
    // command.
    return startTool(new UiPlaceElementCmd(*this, element, placement));
}

bool UiViewCore::startTool(EdTool* tool)
{
    if (!tool)
        return false;
    // Any previous tool is cancelled, ended and deleted first. From here the view owns the tool
    // until discardPendingTool deletes it or releaseTool forgets it without deleting it.
    discardPendingTool();
    currentTool = tool;
    tool->begin();
    window.takeFocus();
    return true;
}

void UiViewCore::releaseTool(EdTool* tool)
{
    // A pointer that is not the current tool is ignored, and nothing is deleted here.
    if (tool && tool == currentTool)
        currentTool = nullptr;
}

void UiViewCore::showGuideLinesOnce(const BcArray<EdGuideLine*>& lines)
{
    // Only the pointers are copied and the lines stay with the caller. A second call before the
    // next frame replaces the first.
    onceGuideLines = lines;
    guideLinesPending = true;
}
