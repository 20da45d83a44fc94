#pragma once

// The toolkit's OpenGL canvases draw through GLX contexts (the toolkit here
// is built without EGL canvases), and the toolkit offers no call that lets
// one go. An offscreen context is an EGL one, which a thread cannot make
// current while it holds a GLX context.
class UiCanvasContext
{
public:
    // Leaves this thread without its GLX context, if it has one.
    static void release();
};
