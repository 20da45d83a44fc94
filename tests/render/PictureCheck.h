#pragma once

#include "tests/common/TestCanvas.h"
#include "tests/common/TestOutput.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

// Pictures of the composers checked against their committed references
// (tests/data/pictures): nearly every dark pixel of one must have a dark
// pixel of the other beside it, so a symbol drawn in the wrong place, or
// not at all, fails. A changed picture that is right replaces its
// reference: the test writes it in grey to the output folder under the
// same name.

inline std::vector<unsigned char> greyOf(const TestCanvas& canvas)
{
    std::vector<unsigned char> grey(size_t(canvas.width()) * size_t(canvas.height()));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            uint8_t r, g, b;
            canvas.pixel(x, y, &r, &g, &b);
            grey[size_t(y) * size_t(canvas.width()) + size_t(x)] = uint8_t((r * 30 + g * 59 + b * 11) / 100);
        }
    }
    return grey;
}

// Dark pixels of `from` with no dark pixel of `to` within one pixel.
inline long unmatchedInk(const std::vector<unsigned char>& from, const std::vector<unsigned char>& to, int width,
                         int height)
{
    long unmatched = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (from[size_t(y) * size_t(width) + size_t(x)] >= 128)
                continue;
            bool matched = false;
            for (int v = y - 1; v <= y + 1 && !matched; ++v) {
                for (int u = x - 1; u <= x + 1 && !matched; ++u)
                    matched = u >= 0 && v >= 0 && u < width && v < height
                           && to[size_t(v) * size_t(width) + size_t(u)] < 128;
            }
            unmatched += !matched;
        }
    }
    return unmatched;
}

inline void expectLikeReference(const TestCanvas& canvas, const std::string& name)
{
    const std::vector<unsigned char> grey = greyOf(canvas);
    const std::string current = testOutputDir() + "/reference-" + name;
    png_image written = {};
    written.version = PNG_IMAGE_VERSION;
    written.width = png_uint_32(canvas.width());
    written.height = png_uint_32(canvas.height());
    written.format = PNG_FORMAT_GRAY;
    png_image_write_to_file(&written, current.c_str(), 0, grey.data(), 0, nullptr);

    const std::string path = std::string(QRV_TEST_DATA_DIR) + "/pictures/" + name;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()))
        << "no reference " << path << "; this run's picture is " << current;
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> reference(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr)) << path;
    ASSERT_EQ(int(image.width), canvas.width()) << name;
    ASSERT_EQ(int(image.height), canvas.height()) << name;
    // The pictures are painted the same way every time; a few pixels of give
    // for the rounding of another compiler.
    const long allowed = 8;
    EXPECT_LE(unmatchedInk(grey, reference, canvas.width(), canvas.height()), allowed)
        << name << ": ink where the reference has none; compare " << current << " with " << path;
    EXPECT_LE(unmatchedInk(reference, grey, canvas.width(), canvas.height()), allowed)
        << name << ": ink of the reference missing; compare " << current << " with " << path;
}
