/*
 * A tool window's OpenGL canvas. The pixel format is chosen by trying the requested multisample
 * counts in turn. The context shares with the score views' context when asked and possible, and is
 * private otherwise. Each paint event calls the paint function, and the nested Host makes the
 * context current for a renderer and reports the share group.
 */
#include "app/UiGLPane.h"

#include "app/Quorvane.h"
#include "app/UiQuorvaneView.h"
#include "platform/gui/UiCanvasContext.h"
#include "render/ReOpenGL.h"

#include <wx/dcclient.h>

namespace {

wxGLAttributes attributesFor(const int* samples, int count, int& chosen)
{
    // Counts are tried in list order, best first, and a count of 0 or less asks for no
    // multisampling: with {8, 4, 0} and no support for 8, the 4 is taken.
    for (int i = 0; i < count; ++i) {
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24);
        if (samples[i] > 0)
            attributes.SampleBuffers(1).Samplers(samples[i]);
        attributes.EndList();
        if (wxGLCanvas::IsDisplaySupported(attributes)) {
            chosen = samples[i];
            return attributes;
        }
    }
    // No count was supported: a plain format without multisampling is tried, and failing that the
    // toolkit's defaults are used.
    chosen = 0;
    wxGLAttributes plain;
    plain.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    if (wxGLCanvas::IsDisplaySupported(plain))
        return plain;
    wxGLAttributes fallback;
    fallback.Defaults().EndList();
    return fallback;
}

wxGLAttributes chosenAttributes(const int* samples, int count, int& chosen)
{
    // A null or empty list makes one try without multisampling.
    static const int none[] = {0};
    return samples && count > 0 ? attributesFor(samples, count, chosen) : attributesFor(none, 1, chosen);
}

}

UiGLPane::UiGLPane(wxWindow* parent, int id, bool shareWithViews, const int* samples, int count)
    : wxGLCanvas(parent, chosenAttributes(samples, count, sampleCount), id, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE)
{
    // chosenAttributes ran before the members were initialised: ask again.
    chosenAttributes(samples, count, sampleCount);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxGLContext* shared = shareWithViews ? UiQuorvaneView::sharedGLContext() : nullptr;
    if (shared) {
        context = new wxGLContext(this, shared);
        if (context->IsOK()) {
            // group records whose lists and textures this context shares: the views' context, or
            // its own.
            group = shared;
        } else {
            delete context;
            context = nullptr;
        }
    }
    if (!context) {
        context = new wxGLContext(this);
        if (context->IsOK()) {
            group = context;
        } else {
            // Both contexts failed: context stays null, hasContext is false and activate fails.
            delete context;
            context = nullptr;
        }
    }
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        if (paint)
            paint();
    });
}

int UiGLPane::viewSampleCounts(int counts[4])
{
    return ReOpenGL::sampleCounts(Quorvane::exists() ? Quorvane::instance().settings.antialiasing : 2, counts);
}

UiGLPane::~UiGLPane()
{
    delete context;
}

bool UiGLPane::Host::activate()
{
    return pane.context && pane.IsShownOnScreen() && pane.context->SetCurrent(pane);
}

void UiGLPane::Host::release()
{
    UiCanvasContext::release();
}
