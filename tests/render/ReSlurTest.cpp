/*
 * Composes small one-staff scores through `OneSystem` and reads each recorded `strokeCurve` back
 * as a cubic curve in page coordinates, to check which side a slur takes, where its ends sit, how
 * it splits at a system break and what colour it is drawn in. `slurredQuarters` builds the usual
 * fixture: quarters placed by staff step, slurred from the first to the last. Each test composes,
 * collects curves with `curves`, and compares their end and control points with heights measured
 * in staff steps, where the top line is at 0 and the bottom line at -8.
 */
#include "tests/common/TestServices.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ScorePass.h"

#include <gtest/gtest.h>

#include <cmath>

// Slurs as the score composer draws them: side, ends, breaks and colour.

struct Curve
{
    // The ends are `p0` and `p3` and the inner control points are `c1` and `c2`; `c1.y` above
    // `p0.y` means the curve bows upward.
    GePoint2d p0, c1, c2, p3;
    // The stroke's red, green and blue components, copied from the recorded call.
    int color[3];
};

static std::vector<Curve> curves(const RecordingRenderer& renderer)
{
    std::vector<Curve> found;
    for (const RecordingRenderer::Call* call : renderer.callsNamed("strokeCurve")) {
        // Arguments 2 to 9 hold the four points as x, y pairs, and the call's transform maps each
        // one onto the page.
        auto point = [&](int i) { return call->transform.transform(GePoint2d(call->args[2 + 2 * i], call->args[3 + 2 * i])); };
        found.push_back({point(0), point(1), point(2), point(3), {call->color[0], call->color[1], call->color[2]}});
    }
    return found;
}

// A slur over quarter notes of one measure at the given positions (staff
// steps from the top line, treble clef).
static LoneScore* slurredQuarters(std::vector<int> positions, int placement = 0)
{
    LoneScore* fixture = new LoneScore(1, 3);
    for (size_t i = 0; i < positions.size(); ++i) {
        // The step 38 is F5 on the top line, so position 0 gives step 3 in octave 5; position -8
        // gives 30, which is step 2 in octave 4, E4 on the bottom line.
        const int diatonic = positions[i] + 38;
        fixture->note(0, int(i) * MnTicksQuarter, diatonic % 7, diatonic / 7, MnTicksQuarter);
    }
    BcArray<MnChord*>& chords = fixture->measure(0)->editableVoiceChords(0);
    // Each flag slurs a chord to the next one, so n positions set n-1 flags, and a single position
    // sets none.
    for (size_t i = 0; i + 1 < positions.size(); ++i)
        chords[int(i)]->setArticulation(MnArticulationSlur, true);
    // This indexes the first chord, so at least one position is needed. Placement 0 leaves the
    // side to the composer, 1 forces the slur above and -1 forces it below.
    chords[0]->setSlurPlacement(placement);
    // The caller owns the fixture; the tests hold it in a `unique_ptr`.
    return fixture;
}

TEST(ReSlur, automaticSideIsBelowUnlessAStemPointsDown)
{
    struct Row {
        const char* name;
        std::vector<int> positions;
        bool above;
    };
    const Row rows[] = {
        {"all stems up", {-8, -7, -6, -7}, false},
        {"one stem down", {-8, 0, -6, -7}, true},
    };
    for (const Row& row : rows) {
        std::unique_ptr<LoneScore> fixture(slurredQuarters(row.positions));
        OneSystem pass;
        pass.compose(fixture->score, 0, 3);
        const std::vector<Curve> drawn = curves(pass.renderer);
        ASSERT_EQ(drawn.size(), 1u) << row.name;
        // All heads below the middle line get up stems and a slur below. The head on the top line
        // (position 0) turns its stem down, which lifts the slur above.
        EXPECT_EQ(drawn[0].c1.y > drawn[0].p0.y, row.above) << row.name;
        // The inner control points stay within the ends.
        EXPECT_GE(drawn[0].c1.x, drawn[0].p0.x) << row.name;
        EXPECT_LE(drawn[0].c2.x, drawn[0].p3.x) << row.name;
    }
}

TEST(ReSlur, withTwoVoicesAnAutomaticSlurKeepsToItsVoicesSide)
{
    // Slurred quarters in each voice: the upper voice's stems all point up,
    // which alone would put its slur under the notes, through the lower
    // voice; its slur goes over them, the lower voice's under its own.
    std::unique_ptr<LoneScore> fixture(slurredQuarters({-4, -3, -2, -3}));
    // These sit one step or more under the bottom line, below every head of the upper voice (-4 to
    // -2).
    const int low[] = {-9, -8, -7, -8};
    for (int i = 0; i < 4; ++i) {
        const int diatonic = low[i] + 38;
        fixture->note(0, i * MnTicksQuarter, diatonic % 7, diatonic / 7, MnTicksQuarter, 1);
    }
    BcArray<MnChord*>& lower = fixture->measure(0)->editableVoiceChords(1);
    ASSERT_EQ(lower.count(), 4);
    for (int i = 0; i < 3; ++i)
        lower[i]->setArticulation(MnArticulationSlur, true);

    OneSystem pass;
    pass.compose(fixture->score, 0, 3);
    const std::vector<Curve> drawn = curves(pass.renderer);
    ASSERT_EQ(drawn.size(), 2u);
    // The curve whose start is higher is taken as the upper voice's.
    const Curve& upper = drawn[0].p0.y > drawn[1].p0.y ? drawn[0] : drawn[1];
    const Curve& under = drawn[0].p0.y > drawn[1].p0.y ? drawn[1] : drawn[0];
    EXPECT_GT(upper.c1.y, upper.p0.y) << "the upper voice's slur bows up";
    // Over -2, the upper voice's highest head, and under -9 for the lower voice's lowest.
    EXPECT_GT(std::min(upper.p0.y, upper.p3.y), -2.0) << "from over its heads";
    EXPECT_LT(under.c1.y, under.p0.y) << "the lower voice's slur bows down";
    EXPECT_LT(std::max(under.p0.y, under.p3.y), -9.0) << "from under its heads";

    // A placement chosen by hand still holds.
    fixture->measure(0)->voiceChords(0)[0]->setSlurPlacement(-1);
    pass.compose(fixture->score, 0, 3);
    const std::vector<Curve> placed = curves(pass.renderer);
    ASSERT_EQ(placed.size(), 2u);
    int bowingDown = 0;
    for (const Curve& curve : placed)
        bowingDown += curve.c1.y < curve.p0.y ? 1 : 0;
    EXPECT_EQ(bowingDown, 2);
}

TEST(ReSlur, aboveAnUpStemItStartsBesideTheStemEnd)
{
    struct Row {
        const char* name;
        bool beamed;
        double dx;  // from the head's centre
        double dy;  // from the stem end
    };
    const Row rows[] = {{"unbeamed", false, 2.5, -2.5}, {"beamed", true, 1.5, 1.0}};
    for (const Row& row : rows) {
        // E4 and F4, eighths or quarters, both with up stems, slur above.
        LoneScore fixture(1, 1);
        const int value = row.beamed ? MnTicksEighth : MnTicksQuarter;
        fixture.note(0, 0, 2, 4, value);
        fixture.note(0, value, 3, 4, value);
        BcArray<MnChord*>& chords = fixture.measure(0)->editableVoiceChords(0);
        chords[0]->setArticulation(MnArticulationSlur, true);
        chords[0]->setSlurPlacement(1);
        if (!row.beamed) {
            chords[0]->setBeamMode(MnBeamNone);
            chords[1]->setBeamMode(MnBeamNone);
        }
        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        const std::vector<Curve> drawn = curves(pass.renderer);
        ASSERT_EQ(drawn.size(), 1u) << row.name;
        // The first filled ellipse is taken as the head of E4, the first note.
        const std::vector<const RecordingRenderer::Call*> heads = pass.renderer.callsNamed("fillEllipse");
        ASSERT_FALSE(heads.empty());
        const double headX = heads[0]->args[0];
        EXPECT_NEAR(drawn[0].p0.x - headX, row.dx, 1e-9) << row.name;
        if (!row.beamed) {
            // The stem rises seven steps from E4 at -8, ending at -1. In the unbeamed row the slur
            // must start 2.5 right of the head and 2.5 below that point, at -3.5.
            const double stemEnd = -8 + 7;  // E4 is on the bottom line
            EXPECT_NEAR(drawn[0].p0.y - stemEnd, row.dy, 1e-9) << row.name;
        }
    }
}

TEST(ReSlur, aSlurAcrossASystemBreakIsCutAndContinuedClearOfTheStaff)
{
    LoneScore fixture(1, 4);
    for (int m = 0; m < 4; ++m)
        fixture.note(m, 0, 4, 4, MnTicksPerWhole);  // G4, inside the staff
    fixture.measure(1)->voiceChords(0)[0]->setArticulation(MnArticulationSlur, true);
    fixture.measure(1)->voiceChords(0)[0]->setSlurPlacement(1);

    OneSystem pass;
    pass.compose(fixture.score, 0, 2);
    std::vector<Curve> drawn = curves(pass.renderer);
    ASSERT_EQ(drawn.size(), 1u);
    // A measure's mark spans `args[0]` to `args[0] + args[2]`, so this sum is the right edge of
    // measure 1, the last one on the first system.
    const std::vector<const RecordingRenderer::Call*> marks = marksOf(pass.renderer, fixture.measure(1));
    const double systemEnd = marks[0]->args[0] + marks[0]->args[2];
    EXPECT_NEAR(drawn[0].p3.x, systemEnd, 0.2);
    EXPECT_GE(drawn[0].p3.y, 1.0 + 1.0);  // at least one step above the top line, and the slur's lift

    // Measures 2 and 3 form the next system, where the continued slur must start at the left edge
    // of measure 2's content.
    pass.compose(fixture.score, 2, 2);
    drawn = curves(pass.renderer);
    ASSERT_EQ(drawn.size(), 1u);
    const double contentStart = marksOf(pass.renderer, fixture.measure(2))[0]->args[0];
    EXPECT_NEAR(drawn[0].p0.x, contentStart, 0.2);
    EXPECT_GE(drawn[0].p0.y, 1.0 + 1.0);

    // Below, the bound is one step under the bottom line.
    fixture.measure(1)->voiceChords(0)[0]->setSlurPlacement(-1);
    pass.compose(fixture.score, 2, 2);
    drawn = curves(pass.renderer);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_LE(drawn[0].p0.y, -9.0 - 1.0);
}

TEST(ReSlur, aOneChordSlurDrawsNothingAndSlursStayBlack)
{
    std::unique_ptr<LoneScore> single(slurredQuarters({-6}));
    // With a single position `slurredQuarters` sets no flag, so the flag is set here on a chord
    // that has no following chord to slur to.
    single->measure(0)->voiceChords(0)[0]->setArticulation(MnArticulationSlur, true);
    OneSystem pass;
    pass.compose(single->score, 0, 1);
    EXPECT_EQ(pass.renderer.countOf("strokeCurve"), 0);

    TestSettings settings;
    settings.set(BcSettings::selectionColor, 0x0000FF);
    settings.set(BcSettings::playingColor, 0xFF0000);
    TestServices player;
    std::unique_ptr<LoneScore> fixture(slurredQuarters({-6, -5, -4}));
    MnChord* first = fixture->measure(0)->voiceChords(0)[0];
    // The first chord is marked as playing and handed, with its note, to the renderer, while
    // selection and playing have their own colours; the slur's stroke must still be black.
    player.setPlaying(first);
    pass.renderer.add(first->note(0));
    pass.renderer.add(first);
    pass.compose(fixture->score, 0, 1);
    const std::vector<Curve> drawn = curves(pass.renderer);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(std::vector<int>(drawn[0].color, drawn[0].color + 3), (std::vector<int>{0, 0, 0}));
}
