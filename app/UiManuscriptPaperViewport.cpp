#include "app/UiManuscriptPaperViewport.h"

#include "model/MnCache.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "render/ReGLHost.h"
#include "render/ReSystem.h"

#include <algorithm>

#include <GL/gl.h>

BC_IMPLEMENT_CREATABLE_CLASS(UiManuscriptPaperViewport)

UiManuscriptPaperViewport::UiManuscriptPaperViewport() = default;

UiManuscriptPaperViewport::~UiManuscriptPaperViewport() = default;

void UiManuscriptPaperViewport::fitPage(const MnSheetMusic* sheet, int clientWidth, int clientHeight)
{
    if (!sheet || !host() || clientWidth <= 0 || clientHeight <= 0)
        return;
    const double pageWidth = sheet->pageWidth();
    const double pageHeight = sheet->pageHeight();
    if (!(pageWidth > 0) || !(pageHeight > 0))
        return;
    GePoint2d p = sheet->position();
    centreX = p.x + pageWidth / 2;
    centreY = p.y - pageHeight / 2;
    const double aspect = double(clientWidth) / double(clientHeight);
    width = pageWidth / pageHeight > aspect ? pageWidth * 1.1 : pageHeight * 1.1 * aspect;
}

bool UiManuscriptPaperViewport::redraw(MnSheetMusic* sheet, int clefMode, int barCount, int clientWidth,
                                       int clientHeight)
{
    if (!sheet || !host() || clientWidth <= 0 || clientHeight <= 0 || !(width > 0))
        return false;
    if (!host()->isCurrent() && !host()->makeCurrent())
        return false;
    // As renderSheetPage, but the page is shrunk to the window: no staff or
    // bar line is drawn thinner than a pixel, where one of the paper's own
    // thickness would fall between the pixels. The lines are drawn in the
    // score's units, which its scale shrinks.
    MnCache cache;
    setView(centreX, centreY, width, clientWidth, clientHeight);
    mouseX = 0;
    mouseY = 0;
    extrusionHeight = 0.0;
    if (!begin(nullptr, centreX, centreY, clientWidth, clientHeight))
        return false;
    ReSystem system(this);
    const double scale = sheet->score() ? sheet->score()->scale() : 0.0;
    if (scale > 0)
        system.staffLineThickness = std::max(system.staffLineThickness, width / clientWidth / scale);
    system.composeSheetPage(sheet, clefMode, barCount);
    end(clientWidth, clientHeight);
    return true;
}

void UiManuscriptPaperViewport::end(double, double)
{
    glFlush();
    if (host())
        host()->swapBuffers();
}
