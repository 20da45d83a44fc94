/*
 * Exports each page of a document as a PNG file by drawing it into an offscreen framebuffer in
 * horizontal bands, usually at twice the size and then averaged down. exportImages checks every
 * file name first, makes the offscreen host current and loads the framebuffer entry points, then
 * picks a supersample factor for each page and hands it to drawPage. drawPage starts the PNG
 * writer and renders the page band by band. begin binds a framebuffer large enough for the band,
 * sets the projection and clears to the paper. end reads the band back, averages each block and
 * writes the image rows. The members supersample, transparent, paperColor, the page box,
 * bandFailed, pngWriter and imageRow carry each page's state from drawPage through begin and end.
 */
#include "render/ReBitmap.h"

#include "editing/EdScoreFile.h"
#include "foundation/BcClassManager.h"
#include "foundation/BcOutputFile.h"
#include "model/MnCache.h"
#include "model/MnSheetMusic.h"
#include "render/ReExportSheets.h"
#include "render/ReGLHost.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <vector>

BC_IMPLEMENT_CREATABLE_CLASS(ReBitmap)

// Framebuffer pixels of one band: some four megabytes, so the memory of an
// export stays small and each band is drawn without a second pass.
static constexpr int bandPixelCount = 1 << 20;

// The framebuffer entry points, fetched by name through the host the
// first time a page needs them.
struct ReFramebufferCalls
{
    // Each stays null until fetched. Because framebufferCalls is static, a call found once is kept
    // for every later export and instance.
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLDRAWBUFFERSPROC drawBuffers = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERTEXTUREPROC framebufferTexture = nullptr;

    // Only when all six entry points were found; otherwise loadFramebufferCalls reports failure
    // and no page is drawn.
    bool complete() const
    {
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && drawBuffers && checkFramebufferStatus
            && framebufferTexture;
    }
};

static ReFramebufferCalls framebufferCalls;

template <class Call>
static void fetch(ReGLHost* host, Call& call, const char* name)
{
    // A call already set is not looked up again. One the host returned as null stays null and is
    // asked for again next time.
    if (!call)
        call = reinterpret_cast<Call>(host->procAddress(name));
}

ReBitmap::ReBitmap()
{
    outputKind = 1;
}

ReBitmap::~ReBitmap()
{
    // GL objects can only be deleted with a context current, so the framebuffer is left alone
    // without one.
    if (framebuffer && hasCurrentContext())
        deleteFramebuffer();
    if (!offscreenHost)
        return;
    // A context frees its drawing target only while current; the host
    // current before comes back after.
    ReGLHost* earlier = ReGLHost::current() != offscreenHost ? ReGLHost::current() : nullptr;
    offscreenHost->makeCurrent();
    delete offscreenHost;
    if (earlier)
        earlier->makeCurrent();
}

bool ReBitmap::loadFramebufferCalls()
{
    ReGLHost* gl = host();
    fetch(gl, framebufferCalls.genFramebuffers, "glGenFramebuffers");
    fetch(gl, framebufferCalls.bindFramebuffer, "glBindFramebuffer");
    fetch(gl, framebufferCalls.deleteFramebuffers, "glDeleteFramebuffers");
    fetch(gl, framebufferCalls.drawBuffers, "glDrawBuffers");
    fetch(gl, framebufferCalls.checkFramebufferStatus, "glCheckFramebufferStatus");
    fetch(gl, framebufferCalls.framebufferTexture, "glFramebufferTexture");
    return framebufferCalls.complete();
}

// A positive textureLimit takes the place of the GL limit. Otherwise GL_MAX_TEXTURE_SIZE is
// queried, which needs a current context.
int ReBitmap::largestSide()
{
    GLint largest = textureLimit;
    if (largest <= 0)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest;
}

// One page keeps the path as given. Otherwise a space and the page number go before the extension:
// with a total of 12, digits is 2, and page 3 of "out/score.png" is built from "out/score", " ",
// the number formatted with 2 digits, and ".png".
BcString ReBitmap::pageFileName(const BcString& path, int number, int total)
{
    if (total <= 1)
        return path;
    // The extension is what follows the last dot of the file's own name.
    int dot = -1;
    // The scan stops at a path separator, so a dot in a directory name is never taken as the
    // extension.
    for (int i = path.length() - 1; i >= 0; --i) {
        char16_t c = path[i];
        if (c == u'/' || c == u'\\')
            break;
        if (c == u'.') {
            dot = i;
            break;
        }
    }
    int digits = total <= 10 ? 1 : total <= 100 ? 2 : 3;
    // A name that is only an extension, with the dot at 0, leaves an empty stem.
    BcString stem = dot >= 0 ? (dot > 0 ? path.midRange(0, dot - 1) : BcString()) : path;
    BcString name = stem + BcString(" ") + BcString(number, digits);
    if (dot >= 0)
        name.append(path.mid(dot));
    return name;
}

bool ReBitmap::exportImages(const BcString& path, QuorvaneDocument* document, bool transparentBackground,
                            double scale)
{
    ReExportSheets sheets(*this, document);
    // Cleared so that afterwards it names only the first file refused or not written in this
    // export.
    failedFile = BcString();
    if (sheets.count() == 0)
        return false;
    MnCache cache;
    const int total = sheets.totalPages();
    // Every page's file is checked before any is written: a refused one
    // leaves all of them as they were.
    for (int number = 0; number < total; ++number) {
        BcString name = pageFileName(path, number, total);
        if (BcOutputFile::refusal(name) != BcOutputFile::accepted) {
            failedFile = name;
            return false;
        }
    }

    // Remembered so the host current before the export is made current again at the end.
    ReGLHost* earlier = ReGLHost::current();
    if (!offscreenHost)
        offscreenHost = ReGLHost::newOffscreen(1, 1);
    // A scale that is zero, negative, NaN or infinite fails the whole export after the context is
    // set up.
    bool ok = offscreenHost && createContext(offscreenHost) && loadFramebufferCalls() && scale > 0
           && std::isfinite(scale);
    if (ok) {
        const double largest = largestSide();
        int number = 0;
        sheets.forEachPage(*this, [&](MnSheetMusic* sheet, const GePoint2d& origin) {
            transparent = transparentBackground;
            // The low 24 bits are the paper's colour; a nonzero top byte asks begin for the
            // textured paper.
            paperColor = sheet->paperColor() & 0xFFFFFF;
            paperTextured = (sheet->paperColor() >> 24) & 0xFF;
            const double width = sheet->pageWidth();
            const double height = sheet->pageHeight();
            fileName = pageFileName(path, number++, total);
            pageWritten = false;
            // Twice the size for smooth edges, else the size itself; a
            // page too large even for that is given up.
            for (supersample = 2; supersample >= 1; --supersample) {
                // The floor comes before the factor, so the pixel size is always a multiple of
                // supersample. A page 595 units wide at scale 2 gives 1190 pixels, and 2380 pixels
                // at factor 2. Only if 2380 exceeds the limit is 1190 tried.
                double pixelWidth = supersample * std::floor(width * scale);
                double pixelHeight = supersample * std::floor(height * scale);
                if (pixelWidth >= 1 && pixelHeight >= 1 && pixelWidth <= largest && pixelHeight <= largest) {
                    pageWritten = drawPage(document, origin, width, height, int(pixelWidth), int(pixelHeight));
                    break;
                }
            }
            if (!pageWritten && failedFile.isEmpty())
                failedFile = fileName;
            // A failed page does not stop the loop; the remaining pages are still drawn, but the
            // export reports false.
            ok = ok && pageWritten;
        });
        // The framebuffer is freed after the last page, while the offscreen host is kept.
        deleteFramebuffer();
    }
    if (earlier && earlier != offscreenHost)
        earlier->makeCurrent();
    return ok;
}

bool ReBitmap::drawPage(QuorvaneDocument* document, const GePoint2d& origin, double width, double height,
                        int pixelWidth, int pixelHeight)
{
    const int n = supersample;
    const int channels = transparent ? 4 : 3;
    // The PNG is written at the final size, the drawn size divided by the factor.
    if (!pngWriter.start(pixelWidth / n, pixelHeight / n, channels))
        return false;
    imageRow.reset(new unsigned char[size_t(pixelWidth / n) * size_t(channels)]);
    pageLeft = origin.x;
    pageRight = origin.x + width;
    pageTop = origin.y;
    pageBottom = origin.y - height;
    pageBoxSet = true;

    // Bands of whole image rows, top down; each is one frame.
    const int bandRows = std::max(n, bandPixelCount / pixelWidth / n * n);
    const double unitsPerPixel = width / pixelWidth;
    bandFailed = false;
    bool drawn = true;
    for (int top = 0; top < pixelHeight && drawn && !bandFailed; top += bandRows) {
        const int rows = std::min(bandRows, pixelHeight - top);
        // The band's centre in page units, counted down from the page's top. It uses the
        // horizontal units per pixel, so pixels are square.
        const double centreY = origin.y - (top + rows / 2.0) * unitsPerPixel;
        drawn = render(document, origin.x + width / 2, centreY, width, pixelWidth, rows, 0, 0);
    }
    // Cleared so that a begin outside a page export textures the paper over its own view.
    pageBoxSet = false;
    std::vector<unsigned char> png;
    return drawn && !bandFailed && pngWriter.finish(png) && EdScoreFile::writeFile(fileName, png.data(), int(png.size()));
}

bool ReBitmap::bindFramebuffer(int width, int height)
{
    const ReFramebufferCalls& gl = framebufferCalls;
    // A framebuffer at least as large is reused for a smaller band, since end reads back only the
    // band's width and height from the origin.
    if (framebuffer && framebufferWidth >= width && framebufferHeight >= height) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return true;
    }
    deleteFramebuffer();
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &colorTexture);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    // RGBA whether or not the image keeps alpha: it is what the rasteriser
    // draws into and reads back without conversion.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.framebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colorTexture, 0);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    gl.drawBuffers(1, &attachment);
    // An incomplete framebuffer is deleted at once, so the next call builds a new one.
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        deleteFramebuffer();
        return false;
    }
    framebufferWidth = width;
    framebufferHeight = height;
    return true;
}

void ReBitmap::deleteFramebuffer()
{
    const ReFramebufferCalls& gl = framebufferCalls;
    if (!framebuffer)
        return;
    // The binding saved by begin before any framebuffer existed is restored before deleting, so
    // drawing goes back to the earlier target.
    gl.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glDeleteTextures(1, &colorTexture);
    gl.deleteFramebuffers(1, &framebuffer);
    colorTexture = 0;
    framebuffer = 0;
    framebufferWidth = 0;
    framebufferHeight = 0;
}

bool ReBitmap::begin(QuorvaneDocument*, double centreX, double centreY, double pixelWidth, double pixelHeight)
{
    if (!hasCurrentContext() || !loadFramebufferCalls())
        return false;
    const double largest = largestSide();
    if (!(pixelWidth >= 1 && pixelHeight >= 1 && pixelWidth <= largest && pixelHeight <= largest))
        return false;
    // Saved only while no framebuffer exists, so it records the outside binding and not this
    // object's own.
    if (!framebuffer)
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    if (!bindFramebuffer(int(pixelWidth), int(pixelHeight)))
        return false;

    setFrameProjection(centreX, centreY, pixelWidth, pixelHeight, 0.0, 1.0);
    resetDrawingState();
    if (transparent) {
        // Around the music the image stays clear.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    // Red sits in the low byte, blue in the third.
    int r = paperColor & 0xFF;
    int g = (paperColor >> 8) & 0xFF;
    int b = (paperColor >> 16) & 0xFF;
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (paperTextured > 0) {
        // Over the whole page, so the grain runs on from band to band.
        double left = centreX - viewWidth / 2, right = centreX + viewWidth / 2;
        double bottom = centreY - viewHeight / 2, top = centreY + viewHeight / 2;
        // During a page export the texture covers the whole page, not just this band's view.
        if (pageBoxSet) {
            left = pageLeft;
            right = pageRight;
            bottom = pageBottom;
            top = pageTop;
        }
        setColor(r, g, b, 255);
        fillTexturedQuad(left, top, left, bottom, right, bottom, right, top);
    }
    return true;
}

void ReBitmap::end(double pixelWidth, double pixelHeight)
{
    const int width = int(pixelWidth);
    const int height = int(pixelHeight);
    const int n = supersample >= 1 ? supersample : 1;
    const int channels = transparent ? 4 : 3;
    const int imageWidth = width / n;

    // The buffer only grows and is kept from band to band and page to page.
    const size_t needed = size_t(width) * size_t(height) * 4;
    if (needed > bandCapacity) {
        bandPixels.reset(new unsigned char[needed]);
        bandCapacity = needed;
    }
    // With alignment 1 each read row is exactly width times 4 bytes, which the stride below
    // depends on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bandPixels.get());
    // Made here in case end runs without drawPage having set it up.
    if (!imageRow)
        imageRow.reset(new unsigned char[size_t(imageWidth) * size_t(channels)]);

    // Each image pixel is the mean of its n x n block; the framebuffer's
    // highest rows are the band's top.
    const unsigned divisor = unsigned(n * n);
    const size_t stride = size_t(width) * 4;
    for (int row = 0; row < height / n && !bandFailed; ++row) {
        // GL returns rows bottom up. Image row 0 therefore averages the band's top n rows: for a
        // height of 440 at n 2, it starts at row 438.
        const unsigned char* block = bandPixels.get() + size_t(height - n * (row + 1)) * stride;
        unsigned char* out = imageRow.get();
        if (n == 2) {
            // The usual case, without the inner loops.
            const unsigned char* lower = block;
            const unsigned char* upper = block + stride;
            for (int column = 0; column < imageWidth; ++column, lower += 8, upper += 8, out += channels) {
                for (int c = 0; c < channels; ++c)
                    out[c] = (unsigned char)((lower[c] + lower[c + 4] + upper[c] + upper[c + 4]) >> 2);
            }
        } else {
            for (int column = 0; column < imageWidth; ++column) {
                unsigned sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < n; ++dy) {
                    const unsigned char* in = block + size_t(dy) * stride + size_t(column * n) * 4;
                    for (int dx = 0; dx < n; ++dx, in += 4) {
                        for (int c = 0; c < 4; ++c)
                            sum[c] += in[c];
                    }
                }
                for (int c = 0; c < channels; ++c)
                    *out++ = (unsigned char)(sum[c] / divisor);
            }
        }
        // A failed row stops this band, and drawPage's loop then stops at the band's end.
        bandFailed = !pngWriter.writeRow(imageRow.get());
    }
}
