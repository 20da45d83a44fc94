/*
 * Checks the shared font metrics and measureTextExtent without a display. Every font must be built
 * from a file, the text scale is fixed by the height of one glyph, and a string's measured box
 * comes from per-glyph metrics multiplied by size times textScale. Outputs are preset to untouched
 * so that a failed measure can be shown to leave them as they were. Characters beyond 255 go
 * through faceFor, which answers the font's own face or another installed TrueType face. Unknown
 * font numbers measure like font 0, while glyph answers zeros for them.
 */
#include "render/ReFontMetrics.h"

#include "foundation/BcString.h"

#include <gtest/gtest.h>

// A value no real measure yields, preset into the outputs to detect any write.
static const double untouched = 12345.0;

TEST(ReFontMetrics, readsAllTwelveFontsWithoutADisplay)
{
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    for (int font = 0; font < ReFontMetrics::fontCount; ++font) {
        EXPECT_TRUE(metrics.isBuilt(font)) << font;
        EXPECT_FALSE(metrics.fontFile(font).empty()) << font;
    }
    // Families differ: the monospaced "i" is as wide as its "m".
    EXPECT_FLOAT_EQ(metrics.glyph(8, 'i').cellIncrementX, metrics.glyph(8, 'm').cellIncrementX);
    EXPECT_LT(metrics.glyph(0, 'i').cellIncrementX, metrics.glyph(0, 'm').cellIncrementX);
    EXPECT_GT(metrics.glyph(1, 'a').blackBoxWidth, metrics.glyph(0, 'a').blackBoxWidth);
    EXPECT_GT(metrics.textScale(), 0.0);
}

// The text scale makes the "a" of font 0 at size 11 exactly 2 units high.
TEST(ReFontMetrics, lowercaseAOfFontZeroAtSizeElevenIsTwoUnitsHigh)
{
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    const ReFontMetrics::Glyph& a = metrics.glyph(0, 'a');
    // By this formula, 11 times textScale times the blackBoxHeight of a comes to exactly 2.
    EXPECT_DOUBLE_EQ(metrics.textScale(), (2.0 / 11.0) / a.blackBoxHeight);

    double x = untouched, y = untouched, width = untouched, height = untouched;
    ASSERT_TRUE(measureTextExtent(BcString("a"), 11, 0, false, &x, &y, &width, &height));
    // The height is negative: the box runs downward from its top at y.
    EXPECT_NEAR(height, -2.0, 1e-9);
    // Every measure multiplies glyph units by size times textScale.
    double scale = 11 * metrics.textScale();
    EXPECT_NEAR(x, a.originX * scale, 1e-9);
    EXPECT_NEAR(y, a.originY * scale, 1e-9);
    EXPECT_NEAR(width, a.blackBoxWidth * scale, 1e-9);
}

TEST(ReFontMetrics, textWithoutGlyphsAnswersFalseAndLeavesTheOutputs)
{
    struct Row {
        const char* name;
        BcString text;
    };
    const Row rows[] = {
        {"empty", BcString("")},
        {"only characters no face holds", BcString(u"\u0378\u0379")},
        {"a surrogate pair no face holds", BcString("\xF4\x8F\xBF\xBD")},
    };
    for (const Row& row : rows) {
        // Each output starts at the sentinel, and a false answer must leave all four as they were.
        double x = untouched, y = untouched, width = untouched, height = untouched;
        EXPECT_FALSE(measureTextExtent(row.text, 12, 0, false, &x, &y, &width, &height)) << row.name;
        EXPECT_EQ(x, untouched) << row.name;
        EXPECT_EQ(y, untouched) << row.name;
        EXPECT_EQ(width, untouched) << row.name;
        EXPECT_EQ(height, untouched) << row.name;
    }
}

TEST(ReFontMetrics, charactersBeyond255MeasureWithTheFacesThatHoldThem)
{
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    double x1, y1, w1, h1, x2, y2, w2, h2;
    ASSERT_TRUE(measureTextExtent(BcString("ab"), 12, 4, false, &x1, &y1, &w1, &h1));
    // A character that no face holds takes no room.
    ASSERT_TRUE(measureTextExtent(BcString(u"a\u0378b"), 12, 4, false, &x2, &y2, &w2, &h2));
    EXPECT_DOUBLE_EQ(x1, x2);
    EXPECT_DOUBLE_EQ(w1, w2);
    EXPECT_DOUBLE_EQ(h1, h2);

    // The font's own face holds Greek, Cyrillic and Polish: a Greek Delta
    // widens the text by about its advance.
    ReFontMetrics::Face own{metrics.fontFile(4), metrics.faceIndex(4)}, face;
    for (char32_t code : {char32_t(0x0394), char32_t(0x0416), char32_t(0x0142)}) {
        ASSERT_TRUE(metrics.faceFor(4, code, &face)) << unsigned(code);
        EXPECT_TRUE(face == own) << unsigned(code);
    }
    ASSERT_TRUE(measureTextExtent(BcString(u"a\u0394b"), 12, 4, false, &x2, &y2, &w2, &h2));
    // The Delta must widen the text by more than half the size in text units, 12 * textScale *
    // 0.5, while the left edge stays put.
    EXPECT_GT(w2, w1 + 12 * metrics.textScale() * 0.5);
    EXPECT_DOUBLE_EQ(x1, x2);

    // What the family lacks comes from a TrueType face that holds it.
    ReFontMetrics::Face before = face;
    // A character that no face holds answers false and leaves face as it was.
    EXPECT_FALSE(metrics.faceFor(4, 0x0378, &face));
    EXPECT_TRUE(face == before) << "untouched";
    // Japanese comes from the faces of fonts-ipafont-mincho and -gothic,
    // which scripts/packages.txt installs.
    ASSERT_TRUE(metrics.faceFor(4, 0x685C, &face))
        << "no installed TrueType face holds Japanese; install fonts-ipafont-mincho (scripts/packages.txt)";
    // Japanese must come from a face other than the font's own.
    EXPECT_FALSE(face == own);
    ASSERT_TRUE(measureTextExtent(BcString(u"\u685C"), 12, 4, false, &x2, &y2, &w2, &h2));
    EXPECT_GT(w2, 12 * metrics.textScale() * 0.5);
}

TEST(ReFontMetrics, widthAddsTheAdvancesBetweenTheBlackBoxes)
{
    const ReFontMetrics& metrics = ReFontMetrics::shared();
    const ReFontMetrics::Glyph& h = metrics.glyph(4, 'H');
    const ReFontMetrics::Glyph& i = metrics.glyph(4, 'i');
    const ReFontMetrics::Glyph& g = metrics.glyph(4, 'g');
    double x, y, width, height;
    ASSERT_TRUE(measureTextExtent(BcString("Hig"), 10, 4, false, &x, &y, &width, &height));
    double scale = 10 * metrics.textScale();
    // Every glyph but the last adds its advance, and the last adds only its black box, so the sum
    // reduces to the cellIncrementX of H and i plus the blackBoxWidth of g.
    double expectedWidth = double(h.blackBoxWidth) + h.cellIncrementX - h.blackBoxWidth + i.blackBoxWidth
        + i.cellIncrementX - i.blackBoxWidth + g.blackBoxWidth;
    EXPECT_NEAR(width, expectedWidth * scale, 1e-9);
    // The box runs from the tallest top to the lowest descender.
    double top = std::max({h.originY, i.originY, g.originY});
    double bottom = std::min({h.originY - h.blackBoxHeight, i.originY - i.blackBoxHeight, g.originY - g.blackBoxHeight});
    // Top is the highest originY and bottom the lowest black-box bottom, so the height, bottom
    // minus top, is negative.
    EXPECT_NEAR(y, top * scale, 1e-6);
    EXPECT_NEAR(height, (bottom - top) * scale, 1e-6);
}

TEST(ReFontMetrics, underlineExtendsTheBoxDownToTheLineItDraws)
{
    struct Row {
        const char* name;
        int font;
        double thickness;  // of the underline relative to size 0.01 per side
    };
    const Row rows[] = {{"regular", 0, 1.0}, {"bold", 1, 1.5}, {"italic sans", 6, 1.0}, {"bold italic mono", 11, 1.5}};
    for (const Row& row : rows) {
        double x, y, width, height, ux, uy, uwidth, uheight;
        ASSERT_TRUE(measureTextExtent(BcString("ace"), 20, row.font, false, &x, &y, &width, &height)) << row.name;
        ASSERT_TRUE(measureTextExtent(BcString("ace"), 20, row.font, true, &ux, &uy, &uwidth, &uheight)) << row.name;
        EXPECT_EQ(ux, x) << row.name;
        EXPECT_EQ(uy, y) << row.name;
        EXPECT_EQ(uwidth, width) << row.name;
        EXPECT_LT(uheight, height) << row.name;
        // The underline's lower edge lies at underlineTop minus twice size * 0.01 * thickness: at
        // size 20 that is 0.4 units below for regular and 0.6 for bold. The underlined box must
        // end exactly there while x, y and width stay the same.
        double lowerEdge = ReFontMetrics::shared().underlineTop(20, row.font) - 2 * 20 * 0.01 * row.thickness;
        EXPECT_NEAR(uy + uheight, lowerEdge, 1e-9) << row.name;
    }
    // A descender that already reaches below the line keeps the box.
    double x, y, width, height, ux, uy, uwidth, uheight;
    ASSERT_TRUE(measureTextExtent(BcString("g"), 20, 0, false, &x, &y, &width, &height));
    ASSERT_TRUE(measureTextExtent(BcString("g"), 20, 0, true, &ux, &uy, &uwidth, &uheight));
    // The g already reaches below the underline, so the box keeps its height.
    EXPECT_EQ(uheight, height);
}

TEST(ReFontMetrics, fontNumbersOutsideTheTableMeasureLikeFontZero)
{
    double x0, y0, w0, h0;
    ASSERT_TRUE(measureTextExtent(BcString("Tempo"), 12, 0, true, &x0, &y0, &w0, &h0));
    // Negative numbers, numbers just past the table and both ends of int all measure like font 0,
    // while glyph answers zero metrics for them; glyph also answers zeros for the codes 256 and
    // -1.
    for (int font : {-1, 12, 13, 1000, -2147483647 - 1, 2147483647}) {
        double x, y, width, height;
        ASSERT_TRUE(measureTextExtent(BcString("Tempo"), 12, font, true, &x, &y, &width, &height)) << font;
        EXPECT_EQ(x, x0) << font;
        EXPECT_EQ(y, y0) << font;
        EXPECT_EQ(width, w0) << font;
        EXPECT_EQ(height, h0) << font;
        EXPECT_FLOAT_EQ(ReFontMetrics::shared().glyph(font, 'a').blackBoxWidth, 0.0f) << font;
    }
    EXPECT_FLOAT_EQ(ReFontMetrics::shared().glyph(0, 256).cellIncrementX, 0.0f);
    EXPECT_FLOAT_EQ(ReFontMetrics::shared().glyph(0, -1).cellIncrementX, 0.0f);
}

TEST(ReFontMetrics, measuresScaleWithTheSize)
{
    double x1, y1, w1, h1, x2, y2, w2, h2;
    ASSERT_TRUE(measureTextExtent(BcString("Allegro"), 10, 2, false, &x1, &y1, &w1, &h1));
    ASSERT_TRUE(measureTextExtent(BcString("Allegro"), 30, 2, false, &x2, &y2, &w2, &h2));
    // Every edge of the box scales linearly with the size, so size 30 gives three times the box of
    // size 10.
    EXPECT_NEAR(x2, 3 * x1, 1e-9);
    EXPECT_NEAR(y2, 3 * y1, 1e-9);
    EXPECT_NEAR(w2, 3 * w1, 1e-9);
    EXPECT_NEAR(h2, 3 * h1, 1e-9);
}
