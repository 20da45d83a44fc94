/*
 * Checks ReStaffInk::lowest against the ink of a real render. Each case writes notes into a fresh
 * fixture, asks lowest inside an MnCache scope, then composes the same measures with OneSystem and
 * takes the lowest bottom among the drawn quad boxes. Nothing drawn may lie below the computed
 * point, and where a stem or beam is lowest it must be met exactly.
 */
#include "render/ReStaffInk.h"

#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnTicks.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/ScorePass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// How low a staff's notation reaches, which the tablature under it keeps
// clear of: nothing the measure pass draws lies lower, and a stem or beam
// down is met exactly.
TEST(ReStaffInk, theLowestPointIsWhereTheMeasurePassDrawsLowest)
{
    struct Case
    {
        const char* name;
        std::function<void(LoneScore&)> write;
        double lowest;
        // When true the drawn minimum must equal lowest; otherwise lowest is only a bound.
        bool stemIsLowest;
    };
    // ASSERT_TRUE inside this void lambda returns from the lambda only, so a failed stem change is
    // reported and the case still runs on.
    auto stemDown = [](MnChord* chord) { ASSERT_TRUE(chord && chord->setStemDirection(-1)); };
    const Case cases[] = {
        {"rests only: the bottom line", [](LoneScore&) {}, -8.0, false},
        {"E3 with its stem up: the notehead", [](LoneScore& f) { f.note(0, 0, 2, 3); }, -16.0, false},
        {"E3 with its stem down", [&](LoneScore& f) { stemDown(f.note(0, 0, 2, 3)); }, -22.0, true},
        {"a whole E3 has no stem", [&](LoneScore& f) { stemDown(f.note(0, 0, 2, 3, MnTicksPerWhole)); }, -16.0,
         false},
        {"B4 on the middle line: the stem down reaches the middle line's seven steps",
         [](LoneScore& f) { f.note(0, 0, 6, 4); }, -11.0, true},
        {"two E3 eighths beamed down: the beam's outer edge",
         [&](LoneScore& f) {
             stemDown(f.note(0, 0, 2, 3, MnTicksEighth));
             f.note(0, MnTicksEighth, 2, 3, MnTicksEighth);
         },
         -22.0, true},
        {"the low note of the second measure only counts there",
         [&](LoneScore& f) { stemDown(f.note(1, 0, 2, 3)); }, -8.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoneScore fixture(1, 2);
        c.write(fixture);
        {
            MnCache scope;
            EXPECT_DOUBLE_EQ(ReStaffInk::lowest(fixture.staff(), 0, 1), c.lowest);
        }
        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        // The bottom staff line is 0.2 thick about -8.
        const double bottomLine = -8.1;
        // Starting at 0 means only ink below the top of the range counts.
        double drawn = 0.0;
        for (const std::vector<double>& box : quadBoxes(pass.renderer))
            drawn = std::min(drawn, box[1]);
        // For rests only, lowest is -8 but the line's lower edge is at -8.1, so the bound is -8.1.
        EXPECT_GE(drawn, std::min(c.lowest, bottomLine) - 1e-9) << "nothing drawn lies lower";
        if (c.stemIsLowest) {
            EXPECT_NEAR(drawn, c.lowest, 1e-9);
        }
    }
}
