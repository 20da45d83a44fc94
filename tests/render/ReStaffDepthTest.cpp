#include "render/ReStaffDepth.h"

#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"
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
TEST(ReStaffDepth, theLowestPointIsWhereTheMeasurePassDrawsLowest)
{
    struct Case
    {
        const char* name;
        std::function<void(LoneScore&)> write;
        double lowest;
        bool stemIsLowest;
    };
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
        {"E4 and C5 eighths beamed up: C5 alone would stem down past E4, in the group it stems up",
         [](LoneScore& f) {
             f.note(0, 0, 2, 4, MnTicksEighth);
             f.note(0, MnTicksEighth, 0, 5, MnTicksEighth);
         },
         -9.0, false},
        {"the low note of the second measure only counts there",
         [&](LoneScore& f) { stemDown(f.note(1, 0, 2, 3)); }, -8.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoneScore fixture(1, 2);
        c.write(fixture);
        {
            MnCache scope;
            EXPECT_DOUBLE_EQ(ReStaffDepth::lowest(fixture.staff(), 0, 1), c.lowest);
        }
        {
            // The same after the column's layout asked every chord for its
            // stem in the scope, as the pagination does before measuring.
            MnCache scope;
            for (int m = 0; m < fixture.staff()->measureCount(); ++m) {
                for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                    for (MnChord* chord : fixture.measure(m)->voiceChords(v).values())
                        chord->stemDirection();
                }
            }
            EXPECT_DOUBLE_EQ(ReStaffDepth::lowest(fixture.staff(), 0, 1), c.lowest) << "stems asked first";
        }
        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        // The bottom staff line is 0.2 thick about -8.
        const double bottomLine = -8.1;
        double drawn = 0.0;
        for (const std::vector<double>& box : quadBoxes(pass.renderer))
            drawn = std::min(drawn, box[1]);
        EXPECT_GE(drawn, std::min(c.lowest, bottomLine) - 1e-9) << "nothing drawn lies lower";
        if (c.stemIsLowest) {
            EXPECT_NEAR(drawn, c.lowest, 1e-9);
        }
    }
}

// Marks under the notes and rests out of the staff are ink too: the lowest
// point takes in the dot or accent the pass draws under a low note and the
// box of a rest dragged below the staff, and nothing drawn lies lower.
TEST(ReStaffDepth, marksUnderTheNotesAndLowRestsCount)
{
    struct Case
    {
        const char* name;
        std::function<MnElement*(LoneScore&)> write;  // what reaches lowest
        double atMost;                                 // the lowest point is at or below
    };
    auto marked = [](MnChord* chord, int bit) {
        EXPECT_TRUE(chord && chord->setArticulation(bit, true));
        return chord;
    };
    const Case cases[] = {
        {"a staccato under E3 with its stem up",
         [&](LoneScore& f) { return marked(f.note(0, 0, 2, 3), MnArticulationStaccato); }, -17.0},
        {"an accent under E3 with its stem up",
         [&](LoneScore& f) { return marked(f.note(0, 0, 2, 3), MnArticulationAccent); }, -19.0},
        {"a quarter rest dragged three lines below the staff",
         [](LoneScore& f) -> MnElement* {
             f.note(0, 0, 2, 5);
             MnChord* rest = f.measure(0)->voiceChords(0)[1];
             EXPECT_EQ(rest->noteCount(), 0);
             EXPECT_EQ(rest->undottedDuration(), MnTicksQuarter);
             EXPECT_TRUE(rest->setRestPosition(-14));
             return rest;
         },
         -16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoneScore fixture(1, 1);
        MnElement* lowestElement = c.write(fixture);
        double lowest = 0.0;
        {
            MnCache scope;
            lowest = ReStaffDepth::lowest(fixture.staff(), 0, 1);
        }
        EXPECT_LE(lowest, c.atMost);

        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        double drawn = 0.0;
        for (const std::vector<double>& box : quadBoxes(pass.renderer))
            drawn = std::min(drawn, box[1]);
        for (const RecordingRenderer::Call* dot : pass.renderer.callsNamed("fillEllipse"))
            drawn = std::min(drawn, dot->args[1] - dot->args[3]);
        for (const RecordingRenderer::Call* mesh : pass.renderer.callsNamed("fillMesh")) {
            const std::string name = glyphName(*mesh);
            if (name == "gClef")
                continue;  // the header, which the tablature's own header stands under
            for (int v = 0; v < int(mesh->args[0]); ++v)
                drawn = std::min(drawn, mesh->args[3] + mesh->args[5] * mesh->vertices[2 * v + 1]);
        }
        EXPECT_GE(drawn, lowest - 1e-9) << "nothing drawn lies lower";
        EXPECT_LE(drawn, lowest + 0.6) << "the lowest point is the ink's";
        // A rest reaches the box it is picked by.
        if (lowestElement && static_cast<MnChord*>(lowestElement)->noteCount() == 0) {
            const std::vector<const RecordingRenderer::Call*> marks = marksOf(pass.renderer, lowestElement);
            ASSERT_FALSE(marks.empty());
            const std::vector<double>& a = marks.back()->args;
            EXPECT_NEAR(std::min(a[1], a[1] + a[3]), lowest, 1e-9);
        }
    }
}
