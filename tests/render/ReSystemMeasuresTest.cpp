#include "model/MnLyric.h"
#include "model/MnTablature.h"
#include "tests/model/VoiceBuilder.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ScorePass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The measure pass: culling, barlines at the system's ends and between
// staves, and a clef change at a measure's end.

TEST(ReSystemMeasures, aMeasureOutOfViewIsSkippedUnlessASlurCrossesIt)
{
    LoneScore fixture(1, 10);
    for (int m = 0; m < 10; ++m) {
        fixture.note(m, 0, 0, 5, MnTicksHalf);
        fixture.note(m, MnTicksHalf, 2, 5, MnTicksHalf);
    }
    // The view shows the first two measures only.
    OneSystem pass(20, -4, 60);
    pass.compose(fixture.score, 0, 10);
    EXPECT_EQ(marksOf(pass.renderer, fixture.measure(0)).size(), 1u);
    EXPECT_TRUE(marksOf(pass.renderer, fixture.measure(6)).empty());

    // A slur from the last chord of measure 6 into measure 7 keeps both in.
    fixture.measure(6)->voiceChords(0)[1]->setArticulation(MnArticulationSlur, true);
    pass.compose(fixture.score, 0, 10);
    EXPECT_EQ(marksOf(pass.renderer, fixture.measure(6)).size(), 1u);
    EXPECT_EQ(marksOf(pass.renderer, fixture.measure(7)).size(), 1u);
    EXPECT_TRUE(marksOf(pass.renderer, fixture.measure(8)).empty());
    EXPECT_EQ(pass.renderer.countOf("strokeCurve"), 1);
}

TEST(ReSystemMeasures, aStartRepeatEndingASystemIsASingleLineAndOpensTheNext)
{
    LoneScore fixture(1, 4);
    fixture.measure(1)->setBarline(4);
    OneSystem pass;
    pass.compose(fixture.score, 0, 2);
    // The end of the first system: one thin line, pulled left by the start
    // repeat's end offset against a single barline's.
    const std::vector<std::vector<double>> first = barlineStrokes(pass.renderer);
    ASSERT_FALSE(first.empty());
    const std::vector<double>& last = first.back();
    EXPECT_NEAR(last[2] - last[0], 0.2, 1e-9);
    EXPECT_EQ(pass.renderer.countOf("fillEllipse"), 0);  // no repeat dots

    pass.compose(fixture.score, 2, 2);
    // The next system opens with the thick line and the dots of the repeat.
    const std::vector<std::vector<double>> second = barlineStrokes(pass.renderer);
    bool thick = false;
    for (const std::vector<double>& box : second)
        thick = thick || box[2] - box[0] > 0.5;
    EXPECT_TRUE(thick);
    EXPECT_EQ(pass.renderer.countOf("fillEllipse"), 2);
}

TEST(ReSystemMeasures, barlinesReachTheNextStaffOnlyWhenThroughAndNeverFromTheLastStaff)
{
    struct Row {
        const char* name;
        bool through;
        double staffZeroHeight;  // of its end barlines, without the stroke ends
    };
    for (const Row& row : {Row{"through", true, 0.0}, Row{"not through", false, 8.0}}) {
        LoneScore fixture(2, 2);
        for (int m = 0; m < 2; ++m) {
            for (int s = 0; s < 2; ++s)
                fixture.measure(m, s)->setToNextStaff(row.through);
        }
        const double next = fixture.score->staff(0)->position().y - fixture.score->staff(1)->position().y;
        OneSystem pass;
        pass.compose(fixture.score, 0, 2);
        const std::vector<std::vector<double>> top = barlineStrokes(pass.renderer, 0.0);
        const double expected = row.through ? next : row.staffZeroHeight;
        int matching = 0;
        for (const std::vector<double>& box : top) {
            if (std::fabs(box[3] - box[1] - 0.2 - expected) < 1e-9)
                ++matching;
        }
        EXPECT_EQ(matching, 2) << row.name;  // the end barlines of both measures
        const std::vector<std::vector<double>> bottom = barlineStrokes(pass.renderer, -next);
        ASSERT_EQ(bottom.size(), 2u) << row.name;
        for (const std::vector<double>& box : bottom)
            EXPECT_NEAR(box[3] - box[1], 8.2, 1e-9) << row.name;
    }
}

TEST(ReSystemMeasures, barlinesLeaveTheWordsBetweenTwoStavesUncrossed)
{
    // Two staves whose barlines run through, words sung in the first
    // measure: under the first staff, over the second, and between the
    // first staff and its tablature.
    struct Row {
        const char* name;
        int staff;
        double offset;
        bool tablature;
    };
    const Row rows[] = {
        {"words under the upper staff", 0, -12.0, false},
        {"words over the lower staff", 1, 4.0, false},
        {"words between the upper staff and its tablature", 0, -12.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoneScore fixture(2, 3);
        for (int s = 0; s < 2; ++s) {
            for (int m = 0; m < 3; ++m)
                ASSERT_NE(fixture.note(m, 0, 2, 5, MnTicksPerWhole, 0, s), nullptr);
        }
        MnTablature* tablature = nullptr;
        if (row.tablature) {
            tablature = new MnTablature(fixture.staff(0));
            fixture.staff(0)->setTablature(tablature);
        }
        MnLyric* lyric = fixture.staff(row.staff)->addLyric(0, 0);
        ASSERT_NE(lyric, nullptr);
        ASSERT_TRUE(lyric->setText(BcString("la")));
        lyric->moveTo(GePoint2d(0.0, row.offset));
        ASSERT_TRUE(fixture.measure(0, 0)->isToNextStaff());

        // The system of the sung measure: the upper staff's barlines stop at
        // its bottom line. A later system without words runs through.
        for (int first : {0, 2}) {
            OneSystem pass;
            pass.compose(fixture.score, first, 1);
            const std::vector<std::vector<double>> top = barlineStrokes(pass.renderer, 0.0);
            ASSERT_FALSE(top.empty());
            const double height = top.back()[3] - top.back()[1] - 0.2;
            if (first == 0)
                EXPECT_NEAR(height, 8.0, 1e-9);
            else
                EXPECT_GT(height, 8.5);
            // The words stand over the tablature: its barlines still run on
            // down to the next staff.
            if (tablature) {
                double tallest = 0.0;
                for (const std::vector<double>& box : quadBoxes(pass.renderer))
                    tallest = std::max(tallest, box[3] - box[1]);
                EXPECT_GT(tallest, tablature->height() + 1.0);
            }
        }
    }
}

TEST(ReSystemMeasures, aClefChangeAtAMeasureEndStandsBeforeTheBarlineAndMovesEndChords)
{
    // A whole note and a grace note at the measure's end, before the next
    // measure's clef.
    auto graceX = [](bool clefChange, double* clefX, double* barlineX) {
        LoneScore fixture(1, 2);
        MnMeasure* measure = fixture.measure(0);
        VoiceBuilder voice(measure, 0);
        voice.note(MnTicksPerWhole, 0, 5);
        voice.grace(MnTicksEighth)->addNote(2, 5, MnAccidentalNone, false);
        if (clefChange) {
            MnStaff* staff = fixture.staff();
            staff->insertStaffChange(staff->measure(1)->startTime());
            staff->change(0)->setClef(1);
        }
        OneSystem pass;
        pass.compose(fixture.score, 0, 2);
        std::vector<const RecordingRenderer::Call*> ellipses = pass.renderer.callsNamed("fillEllipse");
        EXPECT_EQ(ellipses.size(), 1u);
        const std::vector<PlacedGlyph> bass = glyphsNamed(pass.renderer, "fClef");
        *clefX = bass.empty() ? NAN : bass[0].x;
        const std::vector<std::vector<double>> bars = barlineStrokes(pass.renderer);
        *barlineX = bars.size() >= 2 ? bars[bars.size() - 2][0] : NAN;
        return ellipses.empty() ? NAN : ellipses[0]->transform.transform(GePoint2d(ellipses[0]->args[0], 0)).x;
    };
    // Measured back from the barline, the chord at the measure's end stands
    // 6 further left.
    double clefX = 0, barlineX = 0, plainBarlineX = 0, unused = 0;
    const double plain = graceX(false, &unused, &plainBarlineX);
    const double moved = graceX(true, &clefX, &barlineX);
    EXPECT_NEAR((barlineX - moved) - (plainBarlineX - plain), 6.0, 1e-9);
    EXPECT_LT(clefX, barlineX);
    EXPECT_GT(clefX, moved);
}
