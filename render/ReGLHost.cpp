/*
 * Keeps, in file statics, the host whose context is current and the offscreen factory. makeCurrent
 * releases any other current host before activating this one. newOffscreen releases whatever is
 * current before calling the factory. A destroyed host only clears the record of itself and does
 * not call release.
 */
#include "render/ReGLHost.h"

// The renderers draw on the interface thread only; these are read and
// written there.
static ReGLHost* currentHost = nullptr;
static ReGLHost::OffscreenFactory offscreenFactory = nullptr;

ReGLHost::~ReGLHost()
{
    if (currentHost == this)
        currentHost = nullptr;
}

bool ReGLHost::makeCurrent()
{
    if (currentHost != this)
        releaseCurrent();
    if (!activate())
        return false;
    currentHost = this;
    return true;
}

void ReGLHost::releaseCurrent()
{
    if (!currentHost)
        return;
    currentHost->release();
    currentHost = nullptr;
}

ReGLHost* ReGLHost::current()
{
    return currentHost;
}

void ReGLHost::installOffscreenFactory(OffscreenFactory factory)
{
    offscreenFactory = factory;
}

ReGLHost* ReGLHost::newOffscreen(int width, int height)
{
    if (!offscreenFactory)
        return nullptr;
    releaseCurrent();
    return offscreenFactory(width, height);
}
