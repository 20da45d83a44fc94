#pragma once

class BcString;

// A page that the print back end draws on: the shell adapts a printout's
// device context to it for the print preview, tests record what arrives.
//
// Logical units are 0.01 mm with y growing upward; the window origin is
// the logical point that lies at the page's upper left corner.
class RePageDevice
{
public:
    struct Point
    {
        int x;
        int y;
    };

    virtual ~RePageDevice();

    virtual void setWindowOrigin(int x, int y) = 0;
    // Black triangles, three point indices each.
    virtual void fillTriangles(const Point* points, int pointCount, const int* triangles, int triangleCount) = 0;
    // Text on one line in the font of a font number (font / 4 the family:
    // serif, sans, monospace; font % 4 the style: regular, bold, italic,
    // bold italic) whose em is emHeight high, its baseline origin at
    // (x, baseline), as the PDF sets it.
    virtual void drawText(const BcString& text, int x, int baseline, int emHeight, int font) = 0;
};
