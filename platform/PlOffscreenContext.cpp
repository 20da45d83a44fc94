/*
 * Creates desktop OpenGL contexts on EGL's surfaceless Mesa platform and gives each one its own
 * renderbuffer-backed framebuffer object to draw into. A single process-wide PlOffscreenDisplay,
 * built on first use, initialises the display, makes a root context that every new context shares
 * with, and fetches the framebuffer entry points. PlCurrentContextSwitch makes a context current
 * just long enough to create or delete its GL objects, then puts back whatever the thread had
 * before. GL calls act on the calling thread's current context, so each GL step here runs inside
 * such a switch or after makeCurrent.
 */
#include "platform/PlOffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

// The framebuffer entry points, fetched by name once a context exists.
struct PlFramebufferCalls
{
    // Each pointer stays null until load runs, and a name EGL cannot resolve leaves its pointer
    // null.
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    bool load()
    {
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        deleteFramebuffers =
            reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        deleteRenderbuffers =
            reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(eglGetProcAddress("glDeleteRenderbuffers"));
        renderbufferStorage =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
        checkFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
        // True only when all nine entry points were found; create and the destructor call them
        // without checking each one.
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && genRenderbuffers && bindRenderbuffer
            && deleteRenderbuffers && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus;
    }
};

// The process's surfaceless display and the context every offscreen
// context shares with. The root is never made current for drawing and
// lives as long as the process, so the shared lists and textures outlive
// any one export.
struct PlOffscreenDisplay
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext root = EGL_NO_CONTEXT;
    PlFramebufferCalls calls;
    // Set only when the display initialised, the root context exists and every framebuffer entry
    // point loaded; create refuses to make contexts otherwise.
    bool usable = false;

    PlOffscreenDisplay()
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Without this lookup there is no way to ask for the surfaceless platform, so the display
        // stays unusable.
        if (!getPlatformDisplay)
            return;
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
            return;
        // The root is made first because every later context shares with it, and the entry points
        // are fetched once it exists.
        root = newContext(EGL_NO_CONTEXT);
        usable = root != EGL_NO_CONTEXT && calls.load();
    }

    // The API bound is the calling thread's: a thread other than the one
    // that made the display would ask for an OpenGL ES context.
    EGLContext newContext(EGLContext shareWith) const
    {
        static const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        if (!eglBindAPI(EGL_OPENGL_API))
            return EGL_NO_CONTEXT;
        // No config is passed: these contexts draw only into framebuffer objects, never to an EGL
        // surface.
        return eglCreateContext(display, EGL_NO_CONFIG_KHR, shareWith, attributes);
    }

    static PlOffscreenDisplay& instance()
    {
        // Built on the first call and kept for the life of the process; every later call gets the
        // same object.
        static PlOffscreenDisplay shared;
        return shared;
    }
};

// Makes a context current for a moment and puts the earlier one back.
class PlCurrentContextSwitch
{
public:
    // The earlier display, context and both surfaces are captured in the initialiser list, before
    // the constructor body changes them.
    PlCurrentContextSwitch(EGLDisplay display, EGLContext context)
        : display(display), earlierDisplay(eglGetCurrentDisplay()), earlier(eglGetCurrentContext()),
          earlierDraw(eglGetCurrentSurface(EGL_DRAW)), earlierRead(eglGetCurrentSurface(EGL_READ))
    {
        // ok reports whether the switch took; the destructor restores the earlier state either
        // way.
        ok = eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    }
    ~PlCurrentContextSwitch()
    {
        // A thread that had a context gets it back with its own display and surfaces; a thread
        // that had none is left with none.
        if (earlier != EGL_NO_CONTEXT)
            eglMakeCurrent(earlierDisplay, earlierDraw, earlierRead, earlier);
        else
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    bool ok = false;

private:
    EGLDisplay display;
    EGLDisplay earlierDisplay;
    EGLContext earlier;
    EGLSurface earlierDraw;
    EGLSurface earlierRead;
};

PlOffscreenContext* PlOffscreenContext::create(int width, int height)
{
    PlOffscreenDisplay& shared = PlOffscreenDisplay::instance();
    // The shared state must be usable and both sizes at least 1, so a 0 x 100 request gives null.
    if (!shared.usable || width < 1 || height < 1)
        return nullptr;
    // Sharing with the root puts every offscreen context into one share group.
    EGLContext context = shared.newContext(shared.root);
    if (context == EGL_NO_CONTEXT)
        return nullptr;

    // From here result owns the context, so every failure path below deletes result and lets the
    // destructor free the context.
    PlOffscreenContext* result = new PlOffscreenContext;
    result->context = context;
    result->targetWidth = width;
    result->targetHeight = height;

    bool complete = false;
    {
        PlCurrentContextSwitch current(shared.display, context);
        // largest stays 0 when the switch failed, which also makes the size test below fail.
        GLint largest = 0;
        if (current.ok) {
            glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        }
        // Sizes beyond the renderbuffer limit stop here: with a limit of 16384, a 20000 x 100
        // request returns null before any GL object is made.
        if (current.ok && width <= largest && height <= largest) {
            const PlFramebufferCalls& gl = shared.calls;
            gl.genFramebuffers(1, &result->framebuffer);
            gl.bindFramebuffer(GL_FRAMEBUFFER, result->framebuffer);
            gl.genRenderbuffers(1, &result->colorBuffer);
            gl.bindRenderbuffer(GL_RENDERBUFFER, result->colorBuffer);
            // Eight bits per channel of RGBA colour is the only attachment; no depth or stencil
            // buffer is made.
            gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, result->colorBuffer);
            complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            // The binding is undone before the switch ends; makeCurrent binds the framebuffer
            // again each time the context is used.
            gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    if (!complete) {
        // The destructor deletes only the names that were generated, so a failure before or after
        // genFramebuffers is cleaned up the same way.
        delete result;
        return nullptr;
    }
    return result;
}

PlOffscreenContext::~PlOffscreenContext()
{
    PlOffscreenDisplay& shared = PlOffscreenDisplay::instance();
    if (context == EGL_NO_CONTEXT)
        return;
    // Asked before the switch, because the switch makes this context current whether or not it
    // was.
    bool wasCurrent = isCurrent();
    {
        // The GL names can only be deleted while their context is current on this thread.
        PlCurrentContextSwitch current(shared.display, context);
        if (current.ok) {
            if (framebuffer)
                shared.calls.deleteFramebuffers(1, &framebuffer);
            if (colorBuffer)
                shared.calls.deleteRenderbuffers(1, &colorBuffer);
        }
    }
    // A context that dies while current leaves none current, rather than
    // staying alive until it is released.
    if (wasCurrent)
        eglMakeCurrent(shared.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Destroyed last, after its GL objects are gone and after this thread has let go of it.
    eglDestroyContext(shared.display, context);
}

bool PlOffscreenContext::makeCurrent()
{
    PlOffscreenDisplay& shared = PlOffscreenDisplay::instance();
    // When EGL refuses the switch, false comes back before any GL state is touched.
    if (!eglMakeCurrent(shared.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return false;
    // Without this bind, drawing would go to the default framebuffer, which a context made current
    // without surfaces does not have.
    shared.calls.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The viewport is reset to the whole colour buffer on every makeCurrent.
    glViewport(0, 0, targetWidth, targetHeight);
    return true;
}

void PlOffscreenContext::release()
{
    // Only this context is let go; a different context current on the thread stays current.
    if (isCurrent())
        eglMakeCurrent(PlOffscreenDisplay::instance().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool PlOffscreenContext::isCurrent() const
{
    // Compares against the calling thread's current context, so use of this context on another
    // thread does not count.
    return context != EGL_NO_CONTEXT && eglGetCurrentContext() == context;
}

void PlOffscreenContext::swapBuffers()
{
    // glFinish blocks until all drawing is done, so a read afterwards sees finished pixels; on a
    // thread where this context is not current, nothing happens.
    if (isCurrent())
        glFinish();
}

void* PlOffscreenContext::procAddress(const char* name) const
{
    // A null name gives null without asking EGL.
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

const void* PlOffscreenContext::shareGroup() const
{
    // Returns the root context's handle, which is identical for every offscreen context because
    // all of them share with it.
    return PlOffscreenDisplay::instance().root;
}
