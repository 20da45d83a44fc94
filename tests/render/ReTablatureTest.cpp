/*
 * Composes tablature staves through OneSystem and checks the drawn clef letters, the fret numbers
 * chosen for chords and the gaps in string lines around those numbers. It also checks the count
 * ReTablature::notesWithoutFret reports against what is drawn. TabStaff puts a tablature on a
 * one-staff score and reads fret numbers back from drawText calls in font 5 at size 8. It turns
 * each number's height into a string index from the tablature's top, with strings 3 apart.
 */
#include "render/ReFontMetrics.h"
#include "render/ReTablature.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ScorePass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// Tablature staves: the clef, the strings and frets chosen for the notes,
// and the string lines broken around the numbers.

struct TabStaff
{
    // Attaches a tablature with the given number of strings to the score's staff before any test
    // composes.
    explicit TabStaff(int strings = 6)
    {
        tablature = new MnTablature(fixture.staff());
        tablature->setStringCount(strings);
        fixture.staff()->setTablature(tablature);
    }
    // The drawn texts of the tablature (font 5) with their string index
    // counted from the first string.
    struct Fret
    {
        std::string text;
        int string;
        double x;
    };
    // Picks drawText calls in font 5 at size 8. The vertical centre of each measured box gives the
    // string: a centre 6 below the tablature's top rounds to string 2, and a number above the top
    // gets a negative index. x is the left of the number's ink.
    std::vector<Fret> frets(const RecordingRenderer& renderer, double* top = nullptr) const
    {
        const double tabTop = tablature->position().y;
        if (top)
            *top = tabTop;
        std::vector<Fret> found;
        for (const RecordingRenderer::Call* call : renderer.callsNamed("drawText")) {
            if (call->args[3] != 5 || call->args[2] != 8.0)
                continue;
            double bx = 0, by = 0, w = 0, h = 0;
            measureTextExtent(call->text, 8.0, 5, false, &bx, &by, &w, &h);
            const double centreY = call->args[1] + by + h / 2;
            const int string = int(std::lround((tabTop - centreY) / 3.0));
            found.push_back({call->text.toNarrow(BcString::utf8CodePage), string, call->args[0] + bx});
        }
        // std::sort is not stable, so numbers on one string come in no set order.
        std::sort(found.begin(), found.end(), [](const Fret& a, const Fret& b) { return a.string < b.string; });
        return found;
    }
    // Declared before tablature and built before the constructor body, which uses its staff.
    LoneScore fixture{1, 1};
    MnTablature* tablature;
};

TEST(ReTablature, clefLettersAreSizedByTheStringCount)
{
    struct Row {
        int strings;
        double size;
    };
    // Letter size falls with fewer strings: 14, 11, 9 and 5 for six down to three. Only texts at
    // the row's size in font 5 are taken, and they must be T, A, B in that order.
    for (const Row& row : {Row{6, 14.0}, Row{5, 11.0}, Row{4, 9.0}, Row{3, 5.0}}) {
        TabStaff staff(row.strings);
        OneSystem pass;
        pass.compose(staff.fixture.score, 0, 1);
        std::vector<std::string> letters;
        for (const RecordingRenderer::Call* call : pass.renderer.callsNamed("drawText")) {
            if (call->args[2] == row.size && call->args[3] == 5)
                letters.push_back(call->text.toNarrow(BcString::utf8CodePage));
        }
        EXPECT_EQ(letters, (std::vector<std::string>{"T", "A", "B"})) << row.strings;
    }
}

TEST(ReTablature, anOpenEChordTakesSixStringsWithLinesBrokenAroundTheFrets)
{
    TabStaff staff;
    MnMeasure* measure = staff.fixture.measure(0);
    // E3 B3 E4 G#4 B4 E5.
    measure->setNote(0, 0, 2, 3, MnAccidentalNone, MnTicksPerWhole, false);
    measure->addNote(0, 0, 6, 3, MnAccidentalNone, MnTicksPerWhole, false);
    measure->addNote(0, 0, 2, 4, MnAccidentalNone, MnTicksPerWhole, false);
    measure->addNote(0, 0, 4, 4, MnAccidentalSharp, MnTicksPerWhole, false);
    measure->addNote(0, 0, 6, 4, MnAccidentalNone, MnTicksPerWhole, false);
    measure->addNote(0, 0, 2, 5, MnAccidentalNone, MnTicksPerWhole, false);
    OneSystem pass;
    pass.compose(staff.fixture.score, 0, 1);
    double top = 0;
    const std::vector<TabStaff::Fret> frets = staff.frets(pass.renderer, &top);
    ASSERT_EQ(frets.size(), 6u) << pass.renderer.transcript();
    const char* expected[] = {"0", "0", "1", "2", "2", "0"};  // strings 0 (E5) to 5 (E3)
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frets[i].string, i);
        EXPECT_EQ(frets[i].text, expected[i]) << "string " << i;
    }
    // Each string's line stops 0.5 before its number and goes on 0.5 after.
    for (const TabStaff::Fret& fret : frets) {
        double bx = 0, by = 0, w = 0, h = 0;
        measureTextExtent(BcString(fret.text.c_str()), 8.0, 5, false, &bx, &by, &w, &h);
        const double y = top - 3.0 * fret.string;
        bool before = false, after = false;
        for (const std::vector<double>& box : quadBoxes(pass.renderer)) {
            // Only thin quads, at most 0.25 high, centred on this string's y = top − 3 × string,
            // count as its line. One must end 0.5 left of the number, and another must start 0.5
            // past its measured width.
            if (std::fabs((box[1] + box[3]) / 2 - y) > 1e-9 || box[3] - box[1] > 0.25)
                continue;
            before = before || std::fabs(box[2] - (fret.x - 0.5)) < 1e-9;
            after = after || std::fabs(box[0] - (fret.x + w + 0.5)) < 1e-9;
        }
        EXPECT_TRUE(before) << "string " << fret.string;
        EXPECT_TRUE(after) << "string " << fret.string;
    }
}

TEST(ReTablature, aNoteNoFreeStringCanPlayGetsNoNumber)
{
    TabStaff staff;
    MnMeasure* measure = staff.fixture.measure(0);
    // E3 and F3: only the lowest string reaches either.
    measure->setNote(0, 0, 2, 3, MnAccidentalNone, MnTicksPerWhole, false);
    measure->addNote(0, 0, 3, 3, MnAccidentalNone, MnTicksPerWhole, false);
    OneSystem pass;
    pass.compose(staff.fixture.score, 0, 1);
    const std::vector<TabStaff::Fret> frets = staff.frets(pass.renderer);
    // Only one number, on string 5; which of the two notes gets it is not checked.
    ASSERT_EQ(frets.size(), 1u);
    EXPECT_EQ(frets[0].string, 5);
}

// The notes a tablature leaves without a number, as the user is told of
// them: counted column by column as the measures are drawn, so the count
// is what the drawing leaves out.
TEST(ReTablature, theNotesLeftWithoutAFretAreThoseTheDrawingLeavesOut)
{
    struct Note
    {
        int measure, time, step, octave, voice;
    };
    struct Case
    {
        const char* name;
        std::vector<Note> notes;
        std::function<void(MnTablature&)> setUp;
        // missing is the count notesWithoutFret must return. firstMeasure is the one-based number
        // of the first measure holding such a note, or 0 when none: the capo case loses the open
        // E3 of measures 0 and 2 and reports 1.
        int missing, firstMeasure;
    };
    const int q = MnTicksQuarter;
    const std::vector<Note> study = {{0, 0, 2, 3, 0}, {0, q, 6, 3, 0}, {1, 0, 1, 4, 0}, {2, 0, 2, 3, 0}};
    const Case cases[] = {
        {"every note on a string", study, [](MnTablature&) {}, 0, 0},
        {"the open low E under a capo at 2", study, [](MnTablature& t) {
             t.setCapoOn(true);
             t.setCapoFret(2);
         }, 2, 1},
        {"a capo that is off", study, [](MnTablature& t) { t.setCapoFret(2); }, 0, 0},
        {"D3 in standard tuning", {{0, 0, 4, 4, 0}, {1, 0, 1, 3, 0}}, [](MnTablature&) {}, 1, 2},
        {"D3 in drop D", {{0, 0, 4, 4, 0}, {1, 0, 1, 3, 0}},
         [](MnTablature& t) { t.setTuning(5, 1, 3, 0); }, 0, 0},
        {"E3 and F3 of two voices share the lowest string", {{3, 0, 2, 3, 0}, {3, 0, 3, 3, 1}},
         [](MnTablature&) {}, 1, 4},
        {"past the fifth fret of the first string", {{0, 0, 6, 5, 0}}, [](MnTablature& t) { t.setFrets(5); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabStaff staff;
        // Four measures, so the cases can use measure indices 0 to 3.
        while (staff.fixture.staff()->measureCount() < 4)
            staff.fixture.score->insertMeasure(-1);
        for (const Note& note : c.notes)
            staff.fixture.note(note.measure, note.time, note.step, note.octave, MnTicksQuarter, note.voice);
        c.setUp(*staff.tablature);
        int first = -1;
        // first starts at −1, so the check shows that notesWithoutFret sets it even when no note
        // is missing.
        EXPECT_EQ(ReTablature::notesWithoutFret(staff.tablature, first), c.missing);
        EXPECT_EQ(first, c.firstMeasure);

        OneSystem pass;
        pass.compose(staff.fixture.score, 0, staff.fixture.staff()->measureCount());
        // The capo's own number stands above the first string.
        const std::vector<TabStaff::Fret> drawn = staff.frets(pass.renderer);
        // The capo's number sits above the first string at a negative index and is left out, so
        // only note numbers are counted against notes − missing.
        const auto onStrings =
            std::count_if(drawn.begin(), drawn.end(), [](const TabStaff::Fret& fret) { return fret.string >= 0; });
        EXPECT_EQ(int(onStrings), int(c.notes.size()) - c.missing);
    }
}
