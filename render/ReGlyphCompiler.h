#pragma once

#include <vector>

class ReGlyphOutline;
class GLUtesselator;

// Compiles glyph outlines into OpenGL display lists on the current
// context: each list fills its outline (nonzero winding, as fonts are
// drawn) and then moves the pen on by the glyph's advance, so that a text
// is drawn by calling the lists of its characters in order.
class ReGlyphCompiler
{
public:
    ReGlyphCompiler();
    ~ReGlyphCompiler();
    ReGlyphCompiler(const ReGlyphCompiler&) = delete;
    ReGlyphCompiler& operator=(const ReGlyphCompiler&) = delete;

    // Whether the tessellator could be made.
    bool isReady() const { return tessellator != nullptr; }

    // Compiles the outline (em units) followed by a move of the pen by
    // advance into the list.
    void compile(const ReGlyphOutline& glyph, double advance, unsigned list);

private:
    GLUtesselator* tessellator;
    // The vertices of the outline in tessellation; kept from glyph to glyph.
    std::vector<double> points;
};
