/*
 * Tests ReSystem's note drawing through a RecordingRenderer, which records each fill call by name
 * with its numeric args, triangle data and extrusion height, so each test can check glyph choice,
 * positions, ellipse segment counts, stem ends, flags, ledger lines and rest shapes. Most tests
 * loop over a table of rows, draw into a fresh renderer and compare the recorded calls in drawing
 * order. The last test composes notes, rests, ties, articulations, arpeggios and beam groups
 * through ReBeam on four staves, paints them onto a TestCanvas, writes notes.png and compares it
 * with a reference picture.
 */
#include "model/MnTicks.h"
#include "render/ReBeam.h"
#include "render/ReGlyph.h"
#include "render/ReSystem.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestCanvas.h"
#include "tests/common/TestOutput.h"
#include "tests/render/PictureCheck.h"
#include "tests/render/BeamGroupFixture.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/TestValues.h"

#include <gtest/gtest.h>

#include <cmath>

// Draws one head at x 10, y -4 for each row. Filled heads are ellipses, while half and whole heads
// are meshes drawn after the accidental. Accidental code 3 draws nothing. A single accidental sits
// at x 7, 3 left of the head, and the double-flat code -2 draws two flats, at 5 and then 7.
TEST(ReSystemNotes, accidentalsAndHeads)
{
    struct Row {
        const char* name;
        int duration;
        int accidental;
        std::vector<const ReGlyph*> glyphs;  // in drawing order
        std::vector<double> glyphXs;
        int ellipses;
    };
    const Row rows[] = {
        {"quarter without accidental", MnTicksQuarter, 3, {}, {}, 1},
        {"quarter with a natural", MnTicksQuarter, 0, {&ReGlyph::natural}, {7}, 1},
        {"half with a sharp", MnTicksHalf, 1, {&ReGlyph::sharp, &ReGlyph::halfNotehead}, {7, 10}, 0},
        {"whole with a double sharp", MnTicksPerWhole, 2, {&ReGlyph::doubleSharp, &ReGlyph::wholeNotehead}, {7, 10}, 0},
        {"eighth with a flat", MnTicksEighth, -1, {&ReGlyph::flat}, {7}, 1},
        {"quarter with a double flat: two flats 2 apart", MnTicksQuarter, -2, {&ReGlyph::flat, &ReGlyph::flat}, {5, 7}, 1},
    };
    for (const Row& row : rows) {
        RecordingRenderer renderer;
        // The seventh argument is the row's accidental code. The four arguments after the duration
        // are fixed for every row.
        ReSystem(&renderer).drawNote(10, -4, row.duration, false, 0, 0, row.accidental, 0);
        auto meshes = renderer.callsNamed("fillMesh");
        // Accidentals and non-filled heads share fillMesh, so the count covers both, and the order
        // must match the row's glyph list.
        ASSERT_EQ(meshes.size(), row.glyphs.size()) << row.name;
        for (size_t i = 0; i < meshes.size(); ++i) {
            EXPECT_EQ(meshes[i]->triangles, row.glyphs[i]->triangles) << row.name;
            // args[2] and args[3] are the mesh's x and y. Every glyph shares the head's y of -4.
            EXPECT_DOUBLE_EQ(meshes[i]->args[2], row.glyphXs[i]) << row.name;
            EXPECT_DOUBLE_EQ(meshes[i]->args[3], -4) << row.name;
        }
        auto ellipses = renderer.callsNamed("fillEllipse");
        // Rows with a half or whole note expect 0 here, because those heads are meshes.
        ASSERT_EQ(int(ellipses.size()), row.ellipses) << row.name;
        if (row.ellipses) {
            // A filled head tilted by 22.5 degrees; fine segments when zoomed in.
            EXPECT_EQ(ellipses[0]->args, (std::vector<double>{10, -4, 1.5, 1.0, 22.5, 64})) << row.name;
        }
    }
}

// The head's ellipse segment count is chosen from the renderer's output kind and view width. For
// kind 0 it drops from 64 at width 40 to 32 at 80 and 16 at 200. At width 200, kind 1 gives 64 and
// kind 2 gives 32. Kind 3 gives 16 even at width 10.
TEST(ReSystemNotes, headSegmentsFollowTheOutputAndZoom)
{
    struct Row {
        int outputKind;
        double viewWidth;
        double segments;
    };
    const Row rows[] = {{0, 40, 64}, {0, 80, 32}, {0, 200, 16}, {1, 200, 64}, {2, 200, 32}, {3, 10, 16}};
    for (const Row& row : rows) {
        RecordingRenderer renderer;
        renderer.outputKind = row.outputKind;
        renderer.viewWidth = row.viewWidth;
        // With the dot flag set and arguments 1 and 0.5, the dot lands at (3.5, 0.5): 1 plus 2.5
        // across, and the head's y 0 plus 0.5 up.
        ReSystem(&renderer).drawNote(0, 0, MnTicksQuarter, true, 1, 0.5, 3, 0);
        auto ellipses = renderer.callsNamed("fillEllipse");
        ASSERT_EQ(ellipses.size(), 2u);
        // args[5] is the segment count. The dot's count of 24 stays the same whatever the output
        // kind or view width.
        EXPECT_EQ(ellipses[0]->args[5], row.segments);
        // The dot: radius 2t, 24 segments, 2.5 right of the offset.
        EXPECT_EQ(ellipses[1]->args, (std::vector<double>{3.5, 0.5, 0.4, 0.4, 0, 24}));
    }
}

// drawStem writes the stem's end position to *end and widens *lowest / *highest to include it.
// Normal stems run 7 steps from the far note: up from a chord top of -2 gives 5, down from a
// bottom of -6 gives -13. Small stems shown here run 4 steps, as in -8 to -4 and 2 to 6. From -14
// a small stem ends at -6.
TEST(ReSystemNotes, stemEnds)
{
    struct Row {
        const char* name;
        int top, bottom, direction;
        bool small;
        int end;
    };
    const Row rows[] = {
        // A stem is an octave long, and reaches at least the middle line.
        {"up from the bottom line", -8, -8, 1, false, -1},
        {"up from below the staff reaches the middle line", -14, -14, 1, false, -4},
        {"up from a chord's top note", -2, -8, 1, false, 5},
        {"down from the top line", 0, 0, -1, false, -7},
        {"down from above the staff reaches the middle line", 4, 4, -1, false, -4},
        {"down from a chord's bottom note", 0, -6, -1, false, -13},
        {"small up", -8, -8, 1, true, -4},
        {"small up from below the staff", -14, -14, 1, true, -6},
        {"small up high", 2, 0, 1, true, 6},
        {"small down", 0, 0, -1, true, -4},
        {"small down low", -2, -2, -1, true, -6},
    };
    for (const Row& row : rows) {
        RecordingRenderer renderer;
        // 99 is a sentinel, so the test sees that drawStem overwrote it.
        int end = 99;
        // Both bounds start at -1, so the expected values are min/max of -1 and the end. For
        // example, end 5 leaves lowest -1 and raises highest to 5.
        double lowest = -1, highest = -1;
        ReSystem(&renderer).drawStem(0, 0, row.top, row.bottom, row.direction, MnTicksQuarter, row.small, false, &end,
                                     &lowest, &highest);
        EXPECT_EQ(end, row.end) << row.name;
        EXPECT_EQ(lowest, std::min(-1.0, double(row.end))) << row.name;
        EXPECT_EQ(highest, std::max(-1.0, double(row.end))) << row.name;
        // Exactly one quad, the stem, for every row: quarters get no flags or slash.
        EXPECT_EQ(renderer.countOf("fillQuad"), 1) << row.name;
    }
}

// With a whole note and the eighth argument true, drawStem records no calls and leaves end, lowest
// and highest at their sentinels 99, 5 and 6.
TEST(ReSystemNotes, wholeNotesHaveNoStem)
{
    RecordingRenderer renderer;
    int end = 99;
    double lowest = 5, highest = 6;
    ReSystem(&renderer).drawStem(0, 0, 0, 0, 1, MnTicksPerWhole, false, true, &end, &lowest, &highest);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(end, 99);
    EXPECT_EQ(lowest, 5);
    EXPECT_EQ(highest, 6);
}

TEST(ReSystemNotes, stemGeometryAndFlags)
{
    // S is the stem thickness seen in the quads below.
    const double S = 0.3;
    // (dx, dy) is a point on an ellipse with the head's radii 1.5 and 1.0 from the first test. An
    // up stem's right edge and foot are placed from it.
    const double dx = 1.5 * std::sin(1.2915436464758039), dy = std::cos(1.2915436464758039);
    {
        SCOPED_TRACE("eighth up from position -8");
        RecordingRenderer renderer;
        ReSystem(&renderer).drawStem(10, 0, -8, -8, 1, MnTicksEighth, false, false);
        auto quads = renderer.callsNamed("fillQuad");
        ASSERT_EQ(quads.size(), 1u);
        double X = 10 + dx;
        // For the up stem, args[0] and args[4] are its left and right x, one thickness S apart.
        // args[1] is the stem end at -1, 7 steps above -8, and args[3] is the foot at -8 + dy.
        EXPECT_NEAR(quads[0]->args[0], X - S, 1e-12);
        EXPECT_NEAR(quads[0]->args[1], -1, 1e-12);
        EXPECT_NEAR(quads[0]->args[3], -8 + dy, 1e-12);
        EXPECT_NEAR(quads[0]->args[4], X, 1e-12);
        auto flags = renderer.callsNamed("fillMesh");
        ASSERT_EQ(flags.size(), 1u);
        EXPECT_EQ(flags[0]->triangles, ReGlyph::flag.triangles);
        // The flag hangs 0.01 left of the stem's right edge, at the stem end, with scale 1.2 by
        // 1.0.
        EXPECT_NEAR(flags[0]->args[2], X - 0.01, 1e-12);
        EXPECT_EQ(flags[0]->args[3], -1);
        EXPECT_EQ(flags[0]->args[4], 1.2);
        EXPECT_EQ(flags[0]->args[5], 1.0);
    }
    {
        SCOPED_TRACE("half note down: its own offset");
        RecordingRenderer renderer;
        ReSystem(&renderer).drawStem(10, 0, 0, 0, -1, MnTicksHalf, false, false);
        auto quads = renderer.callsNamed("fillQuad");
        ASSERT_EQ(quads.size(), 1u);
        // A down half-note stem starts 1.525 left of the head centre and is S wide. It runs from
        // -0.31 just below the head to -7, 7 steps down, with no flag.
        EXPECT_NEAR(quads[0]->args[0], 10 - 1.525, 1e-12);
        EXPECT_NEAR(quads[0]->args[4], 10 - 1.525 + S, 1e-12);
        EXPECT_NEAR(quads[0]->args[1], -0.31, 1e-12);
        EXPECT_NEAR(quads[0]->args[3], -7, 1e-12);
        EXPECT_EQ(renderer.countOf("fillMesh"), 0);
    }
    // Flag y values are relative to the returned stem end. Down stems get negative vertical
    // scales, which mirror the flag.
    struct FlagRow {
        int duration;
        int direction;
        std::vector<std::vector<double>> flags;  // y offset, sx, sy
    };
    // Sixteenths stack flags 2 apart, 32nds 1.25 apart and 64ths 1 apart, moving into the stem for
    // each direction. The last flag uses sx 1.2 and the others 1.3, and a quarter draws none.
    const FlagRow flagRows[] = {
        {MnTicksSixteenth, 1, {{0, 1.3, 0.8}, {-2, 1.2, 0.8}}},
        {MnTicksSixteenth, -1, {{0, 1.3, -0.65}, {2, 1.2, -0.6}}},
        {MnTicks32nd, -1, {{0, 1.3, -0.5}, {1.25, 1.3, -0.5}, {2.5, 1.2, -0.52}}},
        {MnTicks64th, 1, {{0, 1.3, 0.43}, {-1, 1.3, 0.5}, {-2, 1.3, 0.6}, {-3, 1.2, 0.75}}},
        {MnTicksQuarter, 1, {}},
    };
    for (const FlagRow& row : flagRows) {
        RecordingRenderer renderer;
        int end = 0;
        ReSystem(&renderer).drawStem(0, 0, -4, -4, row.direction, row.duration, false, false, &end);
        auto flags = renderer.callsNamed("fillMesh");
        ASSERT_EQ(flags.size(), row.flags.size()) << row.duration;
        for (size_t i = 0; i < flags.size(); ++i) {
            // end is filled by drawStem itself, so each flag is checked against the actual stem
            // end, not a recomputed one.
            EXPECT_NEAR(flags[i]->args[3], end + row.flags[i][0], 1e-12) << row.duration << " flag " << i;
            EXPECT_EQ(flags[i]->args[4], row.flags[i][1]) << row.duration << " flag " << i;
            EXPECT_EQ(flags[i]->args[5], row.flags[i][2]) << row.duration << " flag " << i;
        }
    }
}

// Small eighth with the eighth argument true: the first quad is the stem and the second the slash.
TEST(ReSystemNotes, graceSlashCrossesTheStem)
{
    RecordingRenderer renderer;
    ReSystem(&renderer).drawStem(0, 0, -8, -8, 1, MnTicksEighth, true, true);
    auto quads = renderer.callsNamed("fillQuad");
    ASSERT_EQ(quads.size(), 2u);
    // The slash rises to the right, from four steps below the stem end.
    const auto& a = quads[1]->args;
    EXPECT_LT(a[0], a[4]);
    EXPECT_LT(a[1], a[5]);
    // Compares the midpoints of the slash's two ends: the right end's mean y is 4 above the left
    // end's mean y.
    EXPECT_NEAR((a[5] + a[7]) / 2 - (a[1] + a[3]) / 2, 4.0, 1e-12);
}

// With scale 0.5 about pivot 100, the head at 120 moves to 100 + (120 - 100) * 0.5 = 110. The
// sharp sits at 107, keeping its full 3-unit offset from the moved head instead of being scaled.
TEST(ReSystemNotes, notesFollowTheHorizontalCompensation)
{
    RecordingRenderer renderer;
    ReSystem system(&renderer);
    system.horizontalScale = 0.5;
    system.horizontalPivot = 100;
    system.drawNote(120, 0, MnTicksQuarter, false, 0, 0, 1, 0);
    auto head = renderer.callsNamed("fillEllipse");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0]->args[0], 110);
    auto sharp = renderer.callsNamed("fillMesh");
    ASSERT_EQ(sharp.size(), 1u);
    EXPECT_EQ(sharp[0]->args[2], 107);
}

// Positions count from the staff's top line at 0 down to -8. Ledger lines fall on even positions
// from 2 up to top and from -10 down to bottom. Lines above are drawn from the outermost down,
// lines below from the outermost up, so bottom -9 gets none and -14 gives -14, -12, -10.
TEST(ReSystemNotes, ledgerLines)
{
    struct Row {
        const char* name;
        int top, bottom;
        bool small;
        std::vector<double> lines;  // positions, in drawing order
    };
    const Row rows[] = {
        {"inside the staff: none", 0, -8, false, {}},
        {"top 3: one line at 2", 3, -2, false, {2}},
        {"top 4: lines at 4 and 2", 4, 4, false, {4, 2}},
        {"bottom -9 sits under the staff: none", -2, -9, false, {}},
        {"bottom -13: lines at -12 and -10", -4, -13, false, {-12, -10}},
        {"both sides", 5, -10, false, {4, 2, -10}},
        {"a chord below the staff", -10, -14, false, {-14, -12, -10}},
        {"grace notes", 2, -10, true, {2, -10}},
    };
    const double x = 20, y = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingRenderer renderer;
        // The renderer starts at a non-default height of 3.0 before the ledger lines are drawn.
        renderer.extrusionHeight = 3.0;
        ReSystem(&renderer).drawLedgerLines(x, y, row.top, row.bottom, row.small);
        // Small (grace) ledger lines shrink by 0.6 in length and thickness.
        const double k = row.small ? 0.6 : 1;
        std::vector<std::vector<double>> expected;
        for (double position : row.lines)
            expected.push_back({x - 2.25 * k, y + position - 0.15 * k, x + 2.25 * k, y + position + 0.15 * k});
        expectBoxes(quadBoxes(renderer), expected);
        if (!row.lines.empty())
            expectDrawnAsStaffFurniture(renderer);
    }
}

// Rests shorter than a quarter are built from hooks 2 apart vertically, each 2-unit step shifting
// x by 0.59. The first hook sits near y, then one above, then those below, so a 64th puts hooks at
// offsets 0, +2, -2, -4 with x shifts of ±0.295 and ±0.885.
TEST(ReSystemNotes, restsWithHooks)
{
    struct Row {
        int duration;
        std::vector<PlacedGlyph> glyphs;
    };
    const double x = 10, y = -4;
    const Row rows[] = {
        {MnTicks64th,
         {{"restHook", x + 0.295, y, 1, 1},
          {"restHook", x + 0.885, y + 2, 1, 1},
          {"restHook", x - 0.295, y - 2, 1, 1},
          {"restHook", x - 0.885, y - 4, 1, 1}}},
        {MnTicks32nd, {{"restHook", x, y, 1, 1}, {"restHook", x + 0.59, y + 2, 1, 1}, {"restHook", x - 0.59, y - 2, 1, 1}}},
        {MnTicksSixteenth, {{"restHook", x + 0.295, y, 1, 1}, {"restHook", x - 0.295, y - 2, 1, 1}}},
        {MnTicksEighth, {{"restHook", x, y, 1, 1}}},
        {MnTicksQuarter, {{"quarterRest", x, y, 1, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.duration);
        RecordingRenderer renderer;
        // The fourth argument turns the dot on, and the last is the rest's staff position.
        ReSystem(&renderer).drawRest(x, y, row.duration, true, -4);
        expectGlyphs(renderer, row.glyphs);
        // Hooked rests and quarter rests are meshes only: no block quads.
        EXPECT_EQ(renderer.countOf("fillQuad"), 0);
        // The dot: 2.5 right of and 1 above the last glyph's point.
        auto dots = renderer.callsNamed("fillEllipse");
        ASSERT_EQ(dots.size(), 1u);
        const PlacedGlyph& last = row.glyphs.back();
        // The rest dot uses 16 segments, unlike the 24 of a note's dot.
        expectNear(dots[0]->args, {last.x + 2.5, last.y + 1, 2 * t, 2 * t, 0, 16});
    }
}

TEST(ReSystemNotes, wholeAndHalfRestBlocks)
{
    struct Row {
        const char* name;
        int duration;
        double position;
        bool ledger;
        double ledgerY;
        double blockBottom, blockTop;
    };
    // y is the staff's top line plus the position, as the caller passes it.
    const Row rows[] = {
        {"whole rest hangs from the line above", MnTicksPerWhole, -2, false, 0, -1.2, 0},
        {"whole rest at 0 hangs from a ledger line", MnTicksPerWhole, 0, true, 2, 0.8, 2},
        {"whole rest low in the staff", MnTicksPerWhole, -10, false, 0, -9.2, -8},
        {"whole rest below the staff", MnTicksPerWhole, -12, true, -10, -11.2, -10},
        {"half rest sits on its line", MnTicksHalf, -4, false, 0, -4, -2.8},
        {"half rest below the staff sits on a ledger line", MnTicksHalf, -10, true, -10, -10, -8.8},
        {"half rest above the staff", MnTicksHalf, 2, true, 2, 2, 3.2},
        {"another value: a block centred on y", 50000, -4, false, 0, -4.6, -3.4},
    };
    const double x = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingRenderer renderer;
        renderer.extrusionHeight = 3.0;
        // Position serves as both y and the staff position, since the staff's top line is at y 0
        // here.
        ReSystem(&renderer).drawRest(x, row.position, row.duration, true, row.position);
        auto quads = renderer.callsNamed("fillQuad");
        ASSERT_EQ(quads.size(), row.ledger ? 2u : 1u);
        if (row.ledger) {
            expectNear(quadBox(*quads[0]), {x - 2.25, row.ledgerY - 0.15, x + 2.25, row.ledgerY + 0.15});
            // The ledger quad is recorded at height 2.0 while the block keeps 3.0, and the
            // renderer's height is back to 3.0 afterward.
            EXPECT_EQ(quads[0]->extrusionHeight, 2.0);
        }
        expectNear(quadBox(*quads.back()), {x - 1.5, row.blockBottom, x + 1.5, row.blockTop});
        EXPECT_EQ(quads.back()->extrusionHeight, 3.0);
        EXPECT_EQ(renderer.extrusionHeight, 3.0);
        auto dots = renderer.callsNamed("fillEllipse");
        ASSERT_EQ(dots.size(), 1u);
        const double blockCentre = (row.blockBottom + row.blockTop) / 2;
        // The dot sits 2.5 right of x and 1 above the block's centre. For a half rest at -4 that
        // is (12.5, -2.4).
        expectNear({dots[0]->args[0], dots[0]->args[1]}, {x + 2.5, blockCentre + 1});
    }
}

namespace {

// Draws a beam group of the fixture's measure as the score composer would:
// heads and ledger lines, then each chord's stem through the beam composer,
// grace chords inside a scale of 0.6 about their stem base.
double drawBeamGroup(ReSystem& system, RecordingRenderer& renderer, GroupFixture& fixture, double x, double staffY,
                     double spacing)
{
    ReBeam beam(&system);
    // Layout runs before any drawing, because the loop reads beam.chords, grace, direction, tops
    // and bottoms from it.
    beam.layout(fixture.measure, 0, 0);
    GePoint2d origin(x, staffY);
    // beam.chords holds indices into this voice's chord list, not chord pointers.
    const BcArray<MnChord*>& chords = fixture.measure->voiceChords(0);
    for (int j = 0; j < beam.chords.count(); ++j) {
        const MnChord* chord = chords[beam.chords[j]];
        const double scale = beam.grace ? 0.6 : 1.0;
        // Grace chords are packed closer together: at spacing 6 the third grace chord is 6 * 2 *
        // 0.6 = 7.2 from x.
        const double xOffset = spacing * j * scale;
        const double chordX = x + xOffset;
        // The scale pivot is the note at the stem's base: the bottom note when the beam direction
        // is up, otherwise the top note.
        const int base = beam.direction >= 1 ? beam.bottoms[j] : beam.tops[j];
        if (beam.grace)
            renderer.pushScale(chordX, staffY + base, scale);
        for (int n = 0; n < chord->noteCount(); ++n) {
            // Note positions are rounded to whole staff steps before being added to the staff's y.
            const double position = std::lround(chord->note(n)->position().y);
            system.drawNote(chordX, staffY + position, MnTicksQuarter, false, 0, 0, MnAccidentalNone, 0);
        }
        // A chord with no notes is drawn as a rest at the staff's middle line, position -4.
        if (chord->noteCount() > 0)
            system.drawLedgerLines(chordX, staffY, beam.tops[j], beam.bottoms[j], false);
        else
            system.drawRest(chordX, staffY - 4, chord->duration(), false, -4);
        beam.drawChord(fixture.measure, beam.chords[j], &origin, xOffset, nullptr, nullptr, nullptr, scale);
        if (beam.grace)
            renderer.popTransform();
    }
    // Returns where the next group may start, using the same spacing and grace scale as the
    // offsets above.
    return x + spacing * beam.chords.count() * (beam.grace ? 0.6 : 1.0);
}

} // namespace

// Notes of every value with accidentals, stems, flags and dots, and the four
// group brackets; rests, ledger lines, ties, articulations and arpeggios;
// beam groups of several shapes, drawn on staff lines for a person to look
// at.
TEST(ReSystemNotes, writesASamplePicture)
{
    RecordingRenderer renderer;
    // The view width is set before drawing, since head segment counts depend on it.
    renderer.viewWidth = 40;
    ReSystem system(&renderer);
    for (double staffY : {0.0, -24.0, -48.0, -72.0})
        system.drawStaffLines(-2, staffY, 198);
    struct Note {
        int duration, position, direction, accidental;
        bool dot;
    };
    const Note notes[] = {
        {MnTicksPerWhole, -6, 1, 3, false},  {MnTicksHalf, -8, 1, 1, true},       {MnTicksHalf, 0, -1, -1, false},
        {MnTicksQuarter, -5, 1, 0, false},   {MnTicksEighth, -7, 1, 2, true},     {MnTicksEighth, 1, -1, -2, false},
        {MnTicksSixteenth, -4, 1, 3, false}, {MnTicksSixteenth, -2, -1, 3, false}, {MnTicks32nd, -6, 1, 3, false},
        {MnTicks32nd, -1, -1, 1, false},     {MnTicks64th, -8, 1, 3, false},       {MnTicks64th, 2, -1, 3, true},
    };
    double x = 6;
    for (const Note& note : notes) {
        // Notes on a line (even position) pass 1 as the dot's vertical offset and notes in a space
        // pass 0. As the segment test shows, the dot lands at the head's y plus this value.
        system.drawNote(x, note.position, note.duration, note.dot, 0, note.position % 2 == 0 ? 1 : 0, note.accidental, 0);
        system.drawStem(x, 0, note.position, note.position, note.direction, note.duration, false, false);
        system.drawLedgerLines(x, 0, note.position, note.position, false);
        x += 8.5;
    }
    // A slashed small eighth, the grace form from graceSlashCrossesTheStem.
    system.drawStem(x, 0, -9, -9, 1, MnTicksEighth, true, true);
    for (int type = 0; type < 4; ++type)
        system.drawGroupBracket(-10 - 6 * type, 10, 28, type, -6 * type - 8);

    // Rests of every value, plain and dotted, and notes on ledger lines.
    double y = -24;
    x = 4;
    // Fourteen rests 7 apart: the seven values plain, then dotted.
    for (bool dot : {false, true}) {
        for (int duration : {MnTicksPerWhole, MnTicksHalf, MnTicksQuarter, MnTicksEighth, MnTicksSixteenth, MnTicks32nd,
                             MnTicks64th}) {
            system.drawRest(x, y - 4, duration, dot, -4);
            x += 7;
        }
    }
    // A whole rest at 2 and a half rest at -12 both fall outside the staff, so each also draws a
    // ledger line.
    system.drawRest(x, y + 2, MnTicksPerWhole, false, 2);
    system.drawRest(x + 7, y - 12, MnTicksHalf, false, -12);
    x += 16;
    for (int position : {3, 6, -11, -14}) {
        system.drawNote(x, y + position, MnTicksQuarter, false, 0, 0, MnAccidentalNone, 0);
        system.drawLedgerLines(x, y, position, position, false);
        x += 7;
    }
    // A grace-sized head at 5, scaled by 0.6 about its own centre, with small ledger lines.
    renderer.pushScale(x, y + 5, 0.6);
    system.drawNote(x, y + 5, MnTicksQuarter, false, 0, 0, MnAccidentalNone, 0);
    system.drawLedgerLines(x, y, 5, 5, true);
    renderer.popTransform();

    // Ties below and above, between outer and inner notes; articulations;
    // arpeggios.
    y = -48;
    x = 4;
    // Draws two equal heads 10 apart and a tie between them. The tie gets direction and then
    // -direction twice, and outer is repeated for its last four flags.
    auto tiedPair = [&](int position, int direction, bool outer) {
        for (double at : {x, x + 10})
            system.drawNote(at, y + position, MnTicksQuarter, false, 0, 0, MnAccidentalNone, 0);
        system.drawTie(x, x + 10, y + position, direction, -direction, -direction, outer, outer, outer, outer);
    };
    tiedPair(-6, -1, true);
    x += 16;
    tiedPair(-2, 1, true);
    x += 16;
    tiedPair(-4, 1, false);
    x += 16;
    const int articulationSets[] = {MnArticulationStaccato,
                                    MnArticulationStaccato | MnArticulationAccent,
                                    MnArticulationTenuto | MnArticulationStaccato,
                                    MnArticulationStaccatissimo,
                                    MnArticulationStrongAccent,
                                    MnArticulationFermata | MnArticulationAccent | MnArticulationTenuto};
    int direction = 1;
    for (int bits : articulationSets) {
        // A chord with no owner, used only to carry the articulation bits.
        MnChord chord(nullptr, 0, 0, MnTicksQuarter);
        chord.setArticulations(bits);
        // Up stems start at -5 and down stems at -3. The direction alternates so each set is drawn
        // on both sides.
        const int position = direction > 0 ? -5 : -3;
        system.drawNote(x, y + position, MnTicksQuarter, false, 0, 0, MnAccidentalNone, 0);
        int end = 0;
        // The bounds start at the note and are widened by drawStem before drawArticulations
        // receives them.
        double lowest = position, highest = position;
        system.drawStem(x, y, position, position, direction, MnTicksQuarter, false, false, &end, &lowest, &highest);
        system.drawArticulations(&chord, GePoint2d(x, y), direction, &lowest, &highest);
        direction = -direction;
        x += 9;
    }
    x += 4;
    for (int type : {0, 1, 2}) {
        GroupFixture fixture({chord(MnTicksQuarter, {-8, -5, -1})});
        MnChord* arpeggioChord = fixture.measure->voiceChords(0)[0];
        MnNote* first = arpeggioChord->note(0);
        MnNote* last = arpeggioChord->note(arpeggioChord->noteCount() - 1);
        // The arpeggio type is set on the chord's first note, and drawArpeggio gets both the first
        // and last notes.
        first->setArpeggioType(type);
        for (int n = 0; n < arpeggioChord->noteCount(); ++n)
            system.drawNote(x, y + arpeggioChord->note(n)->position().y, MnTicksQuarter, false, 0, 0,
                            MnAccidentalNone, 0);
        // The line stands 3.5 left of the heads, whatever room the chord's
        // layout measures for it.
        system.drawArpeggio(GePoint2d(x - 4.5 + arpeggioChord->leftExtent(1), y), first, last);
        x += 10;
    }

    // Beam groups: rising, with hooks, broken by mode 3, of 32nds, concave,
    // with a rest inside, and a slashed grace group before its main note.
    y = -72;
    x = 4;
    // Short names for the beam group table, where chord(S, {-5}, 3) is the group broken by mode 3.
    constexpr int E = MnTicksEighth, S = MnTicksSixteenth, T = MnTicks32nd;
    const std::vector<std::vector<ChordSpec>> groups = {
        {chord(E, {-8}), chord(E, {-6}), chord(E, {-4})},
        {chord(S, {-2}), chord(E, {-1}), chord(S, {1})},
        {chord(S, {-3}), chord(S, {-4}), chord(S, {-5}, 3), chord(S, {-6})},
        {chord(T, {-9}), chord(T, {-8}), chord(T, {-7}), chord(T, {-6})},
        {chord(E, {-6}), chord(E, {-2}), chord(E, {-6})},
        {chord(S, {-1, 3}), chord(S, {}), chord(S, {0, 4}), chord(S, {2})},
        {chord(E * 3 / 2, {-10}), chord(S, {-11})},
    };
    for (const auto& group : groups) {
        GroupFixture fixture(group);
        // Each group starts 6 after the previous one ends.
        x = drawBeamGroup(system, renderer, fixture, x, y, 6) + 6;
    }
    // Three grace sixteenths followed by their main quarter note in one fixture. Only the grace
    // chords form the beam, at spacing 5.
    GroupFixture graceGroup({graceChord(S, {-6}), graceChord(S, {-4}), graceChord(S, {-2}), chord(MnTicksQuarter, {-5})},
                            0, true);
    x = drawBeamGroup(system, renderer, graceGroup, x, y, 5) + 3;
    // A plain quarter is drawn after the grace group.
    system.drawNote(x, y - 5, MnTicksQuarter, false, 0, 0, MnAccidentalNone, 0);
    system.drawStem(x, y, -5, -5, 1, MnTicksQuarter, false, false);

    TestCanvas canvas(1680, 770);
    // Paints the recorded calls onto the 1680 by 770 canvas over the range -40..200 across and
    // 15..-95 down.
    renderer.paint(canvas, -40, 15, 200, -95);
    ASSERT_TRUE(canvas.writePng(testOutputDir() + "/notes.png"));
    // The PNG is written first, so a failed comparison still leaves the picture in the test output
    // directory.
    expectLikeReference(canvas, "notes.png");
}
