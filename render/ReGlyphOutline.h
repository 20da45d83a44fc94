#pragma once

#include <vector>

struct FT_Outline_;

// The outline of one glyph of a text font as closed contours of points in
// em units (the em height is 1), its curves flattened: what the GL back end
// tessellates into a display list.
class ReGlyphOutline
{
public:
    // x, y pairs, one vector per contour.
    std::vector<std::vector<double>> contours;

    // Reads a FreeType outline in font units; false, with the contours
    // emptied, when it cannot be walked.
    bool read(FT_Outline_* outline, double unitsPerEm);

    // Flattening steps of one curve: fine enough for a title at print size.
    static constexpr int curveSteps = 8;

private:
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void conicTo(double controlX, double controlY, double x, double y);
    void cubicTo(double control1X, double control1Y, double control2X, double control2Y, double x, double y);

    double unitsPerEm = 1.0;
    double lastX = 0.0, lastY = 0.0;  // the pen, in font units
};
