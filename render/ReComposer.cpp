/*
 * Sets the renderer's current colour from a small mode number, and fills axis-aligned bars through
 * the renderer given at construction. Both only forward to that renderer, which the composer never
 * deletes.
 */
#include "render/ReComposer.h"

#include "foundation/BcClassManager.h"
#include "foundation/BcSettings.h"
#include "render/ReRenderer.h"

BC_IMPLEMENT_CLASS(ReComposer)

ReComposer::ReComposer(ReRenderer* renderer)
    : renderer(renderer)
{
}

ReComposer::~ReComposer() = default;

void ReComposer::setColorMode(int mode)
{
    // Modes 0 and 3 to 5 take colours from the settings; 1 is a fixed light grey and 2 opaque
    // black; any other mode leaves the colour as it was.
    switch (mode) {
    case 0:
        renderer->setSettingColor(BcSettings::backgroundColor);
        break;
    case 1:
        renderer->setColor(200, 200, 200, 255);
        break;
    case 2:
        renderer->setColor(0, 0, 0, 255);
        break;
    case 3:
        renderer->setSettingColor(BcSettings::selectionColor);
        break;
    case 4:
        renderer->setSettingColor(BcSettings::selectionVoice2Color);
        break;
    case 5:
        renderer->setSettingColor(BcSettings::playingColor);
        break;
    default:
        break;
    }
}

void ReComposer::fillBar(double left, double bottom, double right, double top)
{
    // The corners go top-left, bottom-left, bottom-right, top-right, so one bar needs only its two
    // opposite edges.
    renderer->fillQuad(left, top, left, bottom, right, bottom, right, top);
}
