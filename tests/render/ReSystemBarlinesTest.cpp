/*
 * Checks how ReSystem draws barlines into a RecordingRenderer by calling drawBarline or
 * drawBarlineLink once per case and comparing the recorded quads and ellipses with boxes built
 * from the stroke width t. The table tests give, for each barline code and system position, the
 * centres of the thick and thin strokes and the x of the repeat dot columns. The two helpers turn
 * those centres into boxes and the recorded ellipses into columns. Other tests cover where repeat
 * dots sit for each staff line count, the scales of the staves at the two ends, the ellipse
 * segment count for each view width, and the links drawn between staves.
 */
#include "model/MnCodes.h"
#include "render/ReSystem.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/TestValues.h"

#include <gtest/gtest.h>

namespace {


// A vertical stroke of the given width centred on x.
std::vector<double> stroke(double x, double width, double bottom, double top)
{
    // Returned as left, bottom, right, top, the order in which the tests index boxes (box[1]
    // bottom, box[3] top).
    return {x - width / 2, bottom, x + width / 2, top};
}

// The x of each pair of repeat dots.
std::vector<double> dotColumns(const RecordingRenderer& renderer)
{
    std::vector<double> xs;
    auto dots = renderer.callsNamed("fillEllipse");
    // Dots come in pairs, upper then lower, at one x (an end repeat draws exactly two, as
    // repeatDotsByLineCount asserts), so every second call gives one column.
    for (size_t i = 0; i < dots.size(); i += 2)
        xs.push_back(dots[i]->args[0]);
    return xs;
}

} // namespace

TEST(ReSystemBarlines, strokesAndDotsOfEveryCode)
{
    struct Row {
        const char* name;
        int code;
        bool systemStart, systemEnd;
        // Scales both the stroke widths and their offsets from x: at 2, the thin strokes of both
        // repeats move from x±1.2 to x±2.4 and the dots from x±2.2 to x±4.4.
        double s;
        std::vector<double> thick;  // centres
        std::vector<double> thin;
        // Empty wherever no repeat is drawn, which makes the row expect no ellipses at all.
        std::vector<double> dots;
    };
    const double x = 50;
    const Row rows[] = {
        {"single", MnBarlineSingle, false, false, 1, {}, {x}, {}},
        {"double", MnBarlineDouble, false, false, 1, {}, {x - 0.6, x + 0.6}, {}},
        {"final", MnBarlineFinal, false, false, 1, {x}, {x - 1.2}, {}},
        {"end repeat", MnBarlineEndRepeat, false, false, 1, {x}, {x - 1.2}, {x - 2.2}},
        {"start repeat", MnBarlineStartRepeat, false, false, 1, {x}, {x + 1.2}, {x + 2.2}},
        {"both repeats", MnBarlineEndStartRepeat, false, false, 1, {x}, {x - 1.2, x + 1.2}, {x - 2.2, x + 2.2}},
        {"offsets and widths scale", MnBarlineEndStartRepeat, false, false, 2, {x}, {x - 2.4, x + 2.4},
         {x - 4.4, x + 4.4}},
        {"a start repeat at a system's end is one thin line at the thick one's left edge", MnBarlineStartRepeat,
         false, true, 1, {}, {x - 1.5 * t}, {}},
        {"both repeats at a system's end only end", MnBarlineEndStartRepeat, false, true, 1, {x}, {x - 1.2},
         {x - 2.2}},
        {"an end repeat at a system's start draws nothing", MnBarlineEndRepeat, true, false, 1, {}, {}, {}},
        {"a single barline at a system's start draws nothing", MnBarlineSingle, true, false, 1, {}, {}, {}},
        {"both repeats at a system's start only start", MnBarlineEndStartRepeat, true, false, 1, {x}, {x + 1.2},
         {x + 2.2}},
        {"an unknown code draws nothing", 6, false, false, 1, {}, {}, {}},
    };
    const double y = 0, height = 8;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingRenderer renderer;
        // After s, the two 1s are the scales of the staves at the top and bottom ends (see
        // staffScalesAtTheEnds), then 5 lines and a dot scale of 2.
        ReSystem(&renderer).drawBarline(x, y, height, row.code, row.systemStart, row.systemEnd, row.s, 1, 1, 5, 2);
        std::vector<std::vector<double>> expected;
        for (double centre : row.thick)
            expected.push_back(stroke(centre, 4 * t * row.s, y - height - t / 2, y + t / 2));
        for (double centre : row.thin)
            expected.push_back(stroke(centre, t * row.s, y - height - t / 2, y + t / 2));
        expectBoxes(quadBoxes(renderer), expected);
        expectNear(dotColumns(renderer), row.dots);
    }
}

TEST(ReSystemBarlines, repeatDotsByLineCount)
{
    struct Row {
        const char* name;
        int lines;
        double dotScale;
        double upper, lower;  // steps below the top line
    };
    // A count with no row of its own, such as 2, expects offsets 3 and 5 whatever the dot scale,
    // where 3 lines at scale 2 give 1 and 3.
    const Row rows[] = {
        {"staff: the second and third spaces", 5, 2, 3, 5},
        {"six-line tablature", 6, 3, 4.5, 10.5},
        {"four lines", 4, 2, 1, 5},
        {"three lines", 3, 2, 1, 3},
        {"seven lines", 7, 3, 7.5, 10.5},
        {"eight lines", 8, 3, 7.5, 13.5},
        {"another count: fixed rows, not scaled", 2, 3, 3, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingRenderer renderer;
        ReSystem(&renderer).drawBarline(0, 10, 8, MnBarlineEndRepeat, false, false, 1, 1, 1, row.lines, row.dotScale);
        auto dots = renderer.callsNamed("fillEllipse");
        ASSERT_EQ(dots.size(), 2u);
        // With y = 10 and staff scale 1, five lines at dot scale 2 put the dots 1.5·2 and 2.5·2
        // below, at y 7 and 5.
        EXPECT_DOUBLE_EQ(dots[0]->args[1], 10 - row.upper);
        EXPECT_DOUBLE_EQ(dots[1]->args[1], 10 - row.lower);
    }
}

TEST(ReSystemBarlines, staffScalesAtTheEnds)
{
    // A barline from a staff at scale 0.5 down to one at 2: the stroke ends
    // reach over the lines of each, the dots follow the upper staff.
    RecordingRenderer renderer;
    ReSystem(&renderer).drawBarline(0, 0, 30, MnBarlineEndRepeat, false, false, 1, 0.5, 2, 5, 2);
    for (const auto& box : quadBoxes(renderer)) {
        // Top end: t/2 above y = 0 times the upper staff's 0.5; bottom end: t/2 below -30 times
        // the lower staff's 2.
        EXPECT_DOUBLE_EQ(box[3], t / 2 * 0.5);
        EXPECT_DOUBLE_EQ(box[1], -30 - t / 2 * 2);
    }
    auto dots = renderer.callsNamed("fillEllipse");
    ASSERT_EQ(dots.size(), 2u);
    // Arguments are x, y, two sizes, 0 and the segment count; the sizes 2·t·0.5 and the offsets
    // 1.5·2·0.5 and 2.5·2·0.5 follow the upper staff's scale, while x stays at -2.2.
    expectNear(dots[0]->args, {-2.2, -1.5, 2 * t * 0.5, 2 * t * 0.5, 0, 64});
    expectNear(dots[1]->args, {-2.2, -2.5, 2 * t * 0.5, 2 * t * 0.5, 0, 64});
}

TEST(ReSystemBarlines, dotSegmentsFollowTheZoomOnly)
{
    struct Row {
        int outputKind;
        double viewWidth;
        double segments;
    };
    // The count halves from 64 to 32 as the view widens from 40 to 80 and is 16 by 100; kind 2 at
    // width 40 expects the same 64 as kind 0.
    const Row rows[] = {{0, 40, 64}, {0, 80, 32}, {0, 100, 16}, {1, 200, 16}, {2, 40, 64}};
    for (const Row& row : rows) {
        RecordingRenderer renderer;
        renderer.outputKind = row.outputKind;
        renderer.viewWidth = row.viewWidth;
        ReSystem(&renderer).drawBarline(0, 0, 8, MnBarlineStartRepeat, false, false, 1, 1, 1, 5, 2);
        for (const auto* dot : renderer.callsNamed("fillEllipse"))
            EXPECT_EQ(dot->args[5], row.segments) << row.viewWidth;
    }
}

TEST(ReSystemBarlines, barlinesAreStaffFurniture)
{
    RecordingRenderer renderer;
    renderer.extrusionHeight = 3.0;
    ReSystem system(&renderer);
    system.drawBarline(0, 0, 8, MnBarlineEndStartRepeat, false, false, 1, 1, 1, 5, 2);
    system.drawBarlineLink(0, 0, 8, -10, MnBarlineFinal, false, 1);
    // The check runs over the calls of both a repeat barline and a final-barline link drawn into
    // the one renderer.
    expectDrawnAsStaffFurniture(renderer);
}

TEST(ReSystemBarlines, linksBetweenStaves)
{
    struct Row {
        const char* name;
        int code;
        bool systemEnd;
        std::vector<double> thick;
        std::vector<double> thin;
    };
    // At s = 2 the widths scale, the offsets between the strokes do not.
    const double x = 50, s = 2;
    const Row rows[] = {
        {"single", MnBarlineSingle, false, {}, {x}},
        {"double", MnBarlineDouble, false, {}, {x - 0.6, x + 0.6}},
        {"final", MnBarlineFinal, false, {x}, {x - 1.2}},
        {"end repeat", MnBarlineEndRepeat, false, {x}, {x - 1.2}},
        {"start repeat", MnBarlineStartRepeat, false, {x}, {x + 1.2}},
        {"both repeats", MnBarlineEndStartRepeat, false, {x}, {x - 1.2, x + 1.2}},
        {"a start repeat at a system's end", MnBarlineStartRepeat, true, {}, {x - 1.5 * t * s}},
        {"both repeats at a system's end", MnBarlineEndStartRepeat, true, {x}, {x - 1.2}},
    };
    const double y = -8, height = 12, depth = -10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingRenderer renderer;
        // A start repeat at a system's end puts its thin stroke at x - 1.5·t·s, so its left edge,
        // 1.5·t·s + t·s/2 = 2·t·s left of x, meets the left edge of a thick stroke 4·t·s wide.
        ReSystem(&renderer).drawBarlineLink(x, y, height, depth, row.code, row.systemEnd, s);
        EXPECT_EQ(renderer.countOf("fillEllipse"), 0);
        // Unlike drawBarline, the link's ends overhang by t·s/2, taken from s rather than from
        // staff scales.
        const double top = y + t * s / 2, bottom = y - height - t * s / 2;
        std::vector<std::vector<double>> expected;
        for (double centre : row.thick)
            expected.push_back(stroke(centre, 4 * t * s, bottom, top));
        for (double centre : row.thin)
            expected.push_back(stroke(centre, t * s, bottom, top));
        auto quads = renderer.callsNamed("fillQuad3d");
        // Quads are compared by index, so the link must draw its thick strokes before its thin
        // ones, each in the row's order.
        ASSERT_EQ(quads.size(), expected.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            SCOPED_TRACE("stroke " + std::to_string(i));
            const std::vector<double>& a = quads[i]->args;
            // Corners left top, left bottom, right bottom, right top, each
            // (x, y, z): the top at depth 0, the bottom at the given depth.
            const std::vector<double>& box = expected[i];
            expectNear(a, {box[0], box[3], 0, box[0], box[1], depth, box[2], box[1], depth, box[2], box[3], 0});
        }
    }
}
