/*
 * Unbinds the thread's GLX context so EGL contexts can become current.
 */
#include "platform/gui/UiCanvasContext.h"

#include <GL/glx.h>

void UiCanvasContext::release()
{
    if (glXGetCurrentContext())
        glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr);
}
