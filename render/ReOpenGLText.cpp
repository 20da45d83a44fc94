// Text on OpenGL: the glyph outlines of the measured faces, tessellated
// into display lists once per share group (characters 0 to 255 of a font
// all at once, the others when a text first draws them), and the paper
// texture.

#include "foundation/BcString.h"
#include "render/ReFontMetrics.h"
#include "render/ReGLHost.h"
#include "render/ReGLShareGroup.h"
#include "render/ReGlyphCompiler.h"
#include "render/ReGlyphOutline.h"
#include "render/ReOpenGL.h"
#include "render/RePaperTexture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdint>

static int builtFonts = 0;

int ReOpenGL::fontListBuilds()
{
    return builtFonts;
}

bool ReOpenGL::buildFontLists(int font)
{
    if (font < 0 || font >= ReFontMetrics::fontCount || !hasCurrentContext() || group->tableLists == 0)
        return false;
    if (group->fontBuilt[font])
        return true;
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    if (!metrics.isBuilt(font))
        return false;
    ReGlyphCompiler compiler;
    if (!compiler.isReady())
        return false;
    for (int code = 0; code < ReFontMetrics::codeCount; ++code) {
        // A character the face lacks keeps its (empty) place in the table.
        ReGlyphOutline glyph;
        metrics.outline(font, char32_t(code), &glyph);
        compiler.compile(glyph, metrics.glyph(font, code).cellIncrementX, group->listBase(font) + unsigned(code));
    }
    group->fontBuilt[font] = true;
    ++builtFonts;
    return true;
}

unsigned ReOpenGL::wideGlyphList(int font, char32_t code)
{
    const std::uint64_t key = ReGLShareGroup::wideKey(font, code);
    auto known = group->wideLists.find(key);
    if (known != group->wideLists.end())
        return known->second;
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    const ReFontMetrics::Glyph metric = metrics.glyphOf(font, code);
    ReGlyphOutline glyph;
    unsigned list = 0;
    // A character no face holds takes no room, as it measures.
    const bool held = (metric.cellIncrementX != 0 || metric.blackBoxWidth != 0) && metrics.outline(font, code, &glyph);
    ReGlyphCompiler compiler;
    if (held && compiler.isReady())
        list = glGenLists(1);
    if (list != 0)
        compiler.compile(glyph, metric.cellIncrementX, list);
    group->wideLists[key] = list;
    return list;
}

bool ReOpenGL::loadPaperTexture()
{
    if (!hasCurrentContext())
        return false;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!texture)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, RePaperTexture::size, RePaperTexture::size, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 RePaperTexture::pixels());
    glBindTexture(GL_TEXTURE_2D, 0);
    group->paperTexture = texture;
    return true;
}

void ReOpenGL::drawText(const BcString& text, double x, double y, double size, int font, bool underline)
{
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    // A font outside the twelve draws as font 0, as it measures.
    if (font < 0 || font >= ReFontMetrics::fontCount)
        font = 0;
    if (!group)
        return;
    // A font whose outlines could not be made draws as font 0.
    if (!group->fontBuilt[font] && !buildFontLists(font))
        font = 0;

    double left = 0, top = 0, width = 0, height = 0;
    if (!measureTextExtent(text, size, font, false, &left, &top, &width, &height))
        return;  // nothing with a glyph
    // The underline reaches down and to the right a little further.
    double margin = std::fabs(size);
    if (isOutsideView(x + left - margin, y + top + height - margin, x + left + width + margin, y + top + margin))
        return;
    // Asked only for text in view: with some drivers the question is a
    // system call, and a whole score's lyrics ask it thousands of times.
    if (!hasCurrentContext() || !group->fontBuilt[font])
        return;

    double scale = size * metrics.textScale();
    glPushMatrix();
    glTranslated(x, y, 0);
    glScaled(scale, scale, 1);
    glListBase(0);
    // The lists go in chunks, so no text needs memory of its own.
    GLuint lists[256];
    int pending = 0;
    const char16_t* units = text.chars();
    const int length = text.length();
    for (int i = 0; i < length;) {
        const char32_t code = ReFontMetrics::codeAt(units, length, &i);
        const unsigned list = code < char32_t(ReFontMetrics::codeCount) ? group->listBase(font) + unsigned(code)
                                                                        : wideGlyphList(font, code);
        if (list == 0)
            continue;
        lists[pending++] = list;
        if (pending == int(sizeof lists / sizeof lists[0])) {
            glCallLists(pending, GL_UNSIGNED_INT, lists);
            pending = 0;
        }
    }
    if (pending > 0)
        glCallLists(pending, GL_UNSIGNED_INT, lists);
    glPopMatrix();

    if (!underline)
        return;
    double r = ReFontMetrics::underlineHalfThickness(size, font);
    double base = metrics.underlineTop(size, font) + y;
    double right = x + 2 * left + width;
    fillQuad(x, base, x, base - 2 * r, right, base - 2 * r, right, base);
}
