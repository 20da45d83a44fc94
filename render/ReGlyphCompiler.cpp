/*
 * Tessellates a flattened glyph outline with GLU while a display list is being compiled. The
 * callbacks pass the tessellator's primitives straight to glBegin, glVertex3dv and glEnd, so its
 * triangles are recorded into the list, followed by a translation by the advance. Vertices made
 * where contours cross go into a deque owned by the polygon's ReTessellation and die with it after
 * the polygon ends.
 */
#include "render/ReGlyphCompiler.h"

#include "render/ReGlyphOutline.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstddef>
#include <deque>

// Vertices the tessellator makes where outlines cross; they must live
// until the polygon ends.
struct ReTessellation
{
    std::deque<GLdouble> combined;
};

static void GLAPIENTRY tessBegin(GLenum type)
{
    glBegin(type);
}

static void GLAPIENTRY tessVertex(void* vertex)
{
    glVertex3dv(static_cast<const GLdouble*>(vertex));
}

static void GLAPIENTRY tessEnd()
{
    glEnd();
}

static void GLAPIENTRY tessCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** out, void* polygon)
{
    // The deque's push_back leaves earlier elements in place, so pointers handed out for earlier
    // crossings stay valid.
    std::deque<GLdouble>& store = static_cast<ReTessellation*>(polygon)->combined;
    store.push_back(coordinates[0]);
    store.push_back(coordinates[1]);
    store.push_back(coordinates[2]);
    *out = &store[store.size() - 3];
}

ReGlyphCompiler::ReGlyphCompiler() : tessellator(gluNewTess())
{
    if (!tessellator)
        return;
    gluTessCallback(tessellator, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&tessBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&tessVertex));
    gluTessCallback(tessellator, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&tessEnd));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&tessCombine));
    // Nonzero winding fills overlapping contours as one shape. The normal (0, 0, 1) fixes the
    // orientation in the xy plane.
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tessellator, 0, 0, 1);
}

ReGlyphCompiler::~ReGlyphCompiler()
{
    if (tessellator)
        gluDeleteTess(tessellator);
}

void ReGlyphCompiler::compile(const ReGlyphOutline& glyph, double advance, unsigned list)
{
    glNewList(list, GL_COMPILE);
    std::size_t total = 0;
    for (const auto& contour : glyph.contours)
        total += contour.size() / 2;
    // gluTessVertex keeps the pointers until the polygon ends: no
    // reallocation from here on.
    points.clear();
    // There are three doubles per point, so the push_backs below never reallocate while the
    // tessellator holds vertex pointers.
    points.reserve(total * 3);
    if (tessellator && total > 0) {
        ReTessellation tessellation;
        gluTessBeginPolygon(tessellator, &tessellation);
        for (const auto& contour : glyph.contours) {
            // Fewer than six values is under three points, which enclose no area.
            if (contour.size() < 6)
                continue;
            gluTessBeginContour(tessellator);
            for (std::size_t i = 0; i + 1 < contour.size(); i += 2) {
                points.push_back(contour[i]);
                points.push_back(contour[i + 1]);
                points.push_back(0.0);
                GLdouble* vertex = &points[points.size() - 3];
                gluTessVertex(tessellator, vertex, vertex);
            }
            gluTessEndContour(tessellator);
        }
        gluTessEndPolygon(tessellator);
    }
    // The translation is recorded even for an empty outline, so a glyph with no contours still
    // moves the pen.
    glTranslated(advance, 0, 0);
    glEndList();
}
