#pragma once

// Pages of PDF files rasterised by poppler's pdftoppm, in grey, and the
// comparison of the ink of two pictures. The rasteriser inherits the test
// program's font configuration (tests/common/TestFonts.h), which shows it
// the faces the project measures with and none of the machine's other
// fonts, so a picture never depends on the fonts a machine has.

#include "tests/common/CommandOutput.h"

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

// The number in an attribute name="..." of an XML line; -1 without one.
inline double attribute(const std::string& line, const std::string& name)
{
    size_t at = line.find(name + "=\"");
    return at == std::string::npos ? -1.0 : std::stod(line.substr(at + name.size() + 2));
}

struct GreyImage {
    int width = 0, height = 0;
    std::vector<unsigned char> grey;  // rows from the top

    // Column x, row y from the top; white outside the picture.
    unsigned char at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 255;
        return grey[size_t(y) * size_t(width) + size_t(x)];
    }
};

// A PNG file read as grey; false, with the image untouched, when it cannot
// be read.
inline bool readGreyPng(const std::string& path, GreyImage* image)
{
    png_image header = {};
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str()))
        return false;
    header.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> grey(PNG_IMAGE_SIZE(header));
    if (!png_image_finish_read(&header, nullptr, grey.data(), 0, nullptr))
        return false;
    image->width = int(header.width);
    image->height = int(header.height);
    image->grey.swap(grey);
    return true;
}

// One page (from 1) of a PDF file at dpi dots per inch, written beside the
// file and read back; false when it could not be made.
inline bool rasterisePdfPage(const std::string& pdf, int page, double dpi, GreyImage* image)
{
    const std::string stem = pdf + "-" + std::to_string(page) + "-" + std::to_string(int(dpi));
    const std::string n = std::to_string(page);
    commandOutput("pdftoppm -r " + std::to_string(dpi) + " -gray -f " + n + " -l " + n + " -singlefile -png '" + pdf +
                  "' '" + stem + "'");
    return readGreyPng(stem + ".png", image);
}

// The share of the dark pixels of one picture that have no dark pixel of
// the other within reach pixels, in a box of the picture (pixels, rows from
// the top), or over all of it when the box is empty. Both pictures are
// width x height.
inline double unmatchedShare(const std::vector<unsigned char>& from, const std::vector<unsigned char>& to, int width,
                             int height, int reach, int left = 0, int top = 0, int right = -1, int bottom = -1)
{
    if (right < 0) {
        right = width - 1;
        bottom = height - 1;
    }
    long dark = 0, unmatched = 0;
    for (int y = std::max(0, top); y <= std::min(height - 1, bottom); ++y) {
        for (int x = std::max(0, left); x <= std::min(width - 1, right); ++x) {
            if (from[size_t(y) * size_t(width) + size_t(x)] >= 128)
                continue;
            ++dark;
            bool matched = false;
            for (int dy = -reach; dy <= reach && !matched; ++dy) {
                for (int dx = -reach; dx <= reach && !matched; ++dx) {
                    const int u = x + dx, v = y + dy;
                    matched = u >= 0 && v >= 0 && u < width && v < height
                           && to[size_t(v) * size_t(width) + size_t(u)] < 128;
                }
            }
            unmatched += !matched;
        }
    }
    return dark == 0 ? 0.0 : double(unmatched) / double(dark);
}
