/*
 * Drives ReSystem's staff-change drawing against a RecordingRenderer and checks the recorded
 * glyphs, marked rectangles and spans, and fill colours. ChangeFixture gives each test a
 * three-measure staff in key 3 with one change at the start of the second measure. Each test sets
 * the change's clef, key or time, then calls drawStaffChange, drawKeyTimeChange or drawClefChange
 * directly. Selection is shown by adding the change to the renderer, which turns its ink to (0,
 * 127, 255). The last test composes whole systems instead and checks that the change's ink stays
 * clear of every other piece except the staff lines.
 */
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTicks.h"
#include "render/ReSystem.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/model/ModelBuilders.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/ScorePass.h"
#include "tests/render/TestValues.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {


// A staff of three measures in A major and 4/4 with a change at the second
// measure; the test sets what the change changes.
struct ChangeFixture {
    // The staff's key 3 is what a change to key 0 cancels in aChangeToNoKeyCancelsTheKeyBefore,
    // giving three naturals; change(0) is the change just inserted and the staff's only one.
    ChangeFixture() : staffFixture(3)
    {
        staff = staffFixture.staff;
        staff->setKey(3);
        staff->insertStaffChange(changeTime);
        change = staff->change(0);
    }
    StaffFixture staffFixture;
    MnStaff* staff = nullptr;
    MnStaffChange* change = nullptr;
    MnScore& score() { return staffFixture.score; }
    // Also passed to keySignatureWidth and timeSignatureWidth, so the tests ask the score about
    // the same time the change stands at.
    static constexpr int changeTime = MnTicksPerWhole;
};

} // namespace

TEST(ReSystemStaffChanges, clefChangeColumnAndKeyAfterIt)
{
    ChangeFixture fixture;
    fixture.change->setClef(MnClefBass);
    fixture.change->setKey(-2);
    RecordingRenderer renderer;
    ReSystem system(&renderer);
    system.horizontalScale = 0.5;
    system.horizontalPivot = 100;
    // Compensation about the pivot maps 120 to 100 + (120 − 100) × 0.5 = 110, and the offset 4
    // takes it to the 106 of the comment below; elementSpansAreCompensated checks the same mapping
    // on its own.
    system.drawStaffChange(fixture.change, 120, 0, 4);

    // h = compensated x - offset = 106; the clef at 0.75 in the middle of
    // its 6-wide column, then the flats from h + 6 + 1.
    expectGlyphs(renderer, {{"fClef", 109.5, -2, 0.75, 0.75}, {"flat", 114, -6, 1, 1.1}, {"flat", 116, -3, 1, 1.1}});
    // Two rectangles, both naming the change: the clef column from 106, 6 wide and 8 down, then
    // the key from 106 + 6 = 112. The flats at 114 and 116 stand 2 and 4 past that key corner.
    auto marks = renderer.callsNamed("markRect");
    ASSERT_EQ(marks.size(), 2u);
    expectNear(marks[0]->args, {106, 0, 6, -8});
    EXPECT_EQ(marks[0]->element, fixture.change);
    const double keyWidth = fixture.score().keySignatureWidth(ChangeFixture::changeTime, true, 2);
    expectNear(marks[1]->args, {112, 0, keyWidth, -8});
    EXPECT_EQ(marks[1]->element, fixture.change);
}

TEST(ReSystemStaffChanges, aChangeToNoKeyCancelsTheKeyBefore)
{
    ChangeFixture fixture;
    fixture.change->setKey(0);
    RecordingRenderer renderer;
    // With no clef column and offset 0, the naturals fall at 52, 54 and 56. They are two apart,
    // like the flats at 114 and 116, and the first is 2 past x, as the first flat was 2 past the
    // column's end.
    ReSystem(&renderer).drawStaffChange(fixture.change, 50, 0, 0);
    // Only the key changes: no clef column; three naturals where the sharps
    // of A major stood.
    expectGlyphs(renderer, {{"natural", 52, 0, 1, 1}, {"natural", 54, -3, 1, 1}, {"natural", 56, 1, 1, 1}});
    // Only the key's rectangle is marked; a clef column would add a second.
    ASSERT_EQ(renderer.countOf("markRect"), 1);
}

TEST(ReSystemStaffChanges, colourBySelection)
{
    ChangeFixture fixture;
    fixture.change->setClef(MnClefAlto);
    // Each pass has a fresh renderer, so the selection made in the second pass is not seen by the
    // first.
    for (bool selected : {false, true}) {
        RecordingRenderer renderer;
        if (selected)
            renderer.add(fixture.change);
        ReSystem(&renderer).drawStaffChange(fixture.change, 50, 0, 0);
        auto meshes = renderer.callsNamed("fillMesh");
        ASSERT_EQ(meshes.size(), 1u);
        // The alto clef is the only mesh drawn: black unless the change is in the renderer's
        // selection, then (0, 127, 255).
        const int expected[3] = {0, selected ? 127 : 0, selected ? 255 : 0};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(meshes[0]->color[i], expected[i]) << selected;
    }
}

TEST(ReSystemStaffChanges, keyAndTimeChangeInTheirRoom)
{
    ChangeFixture fixture;
    fixture.change->setKey(-2);
    fixture.change->setTimeType(MnTime3_4);
    const int time = ChangeFixture::changeTime;
    MnScore& score = fixture.score();
    // Widths for 0 and for 2 at the change's time; the drawing is checked against these rather
    // than fixed numbers.
    const double key0 = score.keySignatureWidth(time, true, 0), key2 = score.keySignatureWidth(time, true, 2);
    const double time0 = score.timeSignatureWidth(time, 0), time2 = score.timeSignatureWidth(time, 2);

    RecordingRenderer renderer;
    // Here 30 is the room between key and time. The span checked below runs from the point across
    // key2, the 30 and time2, and 8 down from −20 to −28.
    ReSystem(&renderer).drawKeyTimeChange(fixture.change, GePoint2d(100, -20), 30);
    // The key starts key2 − key0 past 130, and its flats stand 1 and 3 past that, as in the first
    // test.
    const double keyX = 30 + 100 + (key2 - key0);
    // The figures are centred time0 / 2 into the time signature, which starts after the key, the
    // room and time2 − time0.
    const double timeX = 30 + 100 + key2 + (time2 - time0) + time0 / 2;
    expectGlyphs(renderer, {{"flat", keyX + 1, -24, 1, 1.1},
                            {"flat", keyX + 3, -21, 1, 1.1},
                            {"figure3", timeX, -22, 1, 1},
                            {"figure4", timeX, -26 - t / 2, 1, 0.95}});
    auto spans = renderer.callsNamed("markSpan");
    ASSERT_EQ(spans.size(), 1u);
    expectNear(spans[0]->args, {100, -20, 100 + key2 + 30 + time2, -28});
    EXPECT_EQ(spans[0]->element, fixture.change);
}

TEST(ReSystemStaffChanges, aTimeChangeAloneDrawsNoKey)
{
    ChangeFixture fixture;
    fixture.change->setTimeType(MnTime6_8);
    RecordingRenderer renderer;
    // Only a time change: two figures and no key glyphs, so placedGlyphs holds exactly two.
    ReSystem(&renderer).drawKeyTimeChange(fixture.change, GePoint2d(0, 0), 0);
    auto glyphs = placedGlyphs(renderer);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].name, "figure6");
    EXPECT_EQ(glyphs[1].name, "figure8");
    // The staff itself is no change.
    RecordingRenderer staffRenderer;
    // Handing the staff rather than a change records no call at all.
    ReSystem(&staffRenderer).drawKeyTimeChange(fixture.staff, GePoint2d(0, 0), 0);
    EXPECT_TRUE(staffRenderer.calls.empty());
}

TEST(ReSystemStaffChanges, clefChangeBeforeTheBarline)
{
    ChangeFixture fixture;
    fixture.change->setClef(MnClefTenor);
    fixture.score().part(0)->setScale(0.5);
    // The part's scale 0.5 shrinks the 6-wide clef column to 3.
    const double d = 6 * 0.5;
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected: selection-coloured staff lines under it" : "not selected");
        RecordingRenderer renderer;
        if (selected)
            renderer.add(fixture.change);
        // 2 is kept between the column and x = 80, so the column spans 75 to 78 and the clef sits
        // at its middle, 76.5.
        ReSystem(&renderer).drawClefChange(fixture.change, 80, -10, 2);
        const double left = 80 - 2 - d;
        auto lines = quadBoxes(renderer);
        if (selected) {
            // Selected, five selection-coloured staff lines run from the column's left edge over
            // the column and the gap, 75 to 80.
            ASSERT_EQ(lines.size(), 5u);
            EXPECT_DOUBLE_EQ(lines[0][0], left);
            EXPECT_DOUBLE_EQ(lines[0][2], left + d + 2);
            for (const auto* line : renderer.callsNamed("fillQuad"))
                EXPECT_EQ(line->color[2], 255);
        } else {
            EXPECT_TRUE(lines.empty());
        }
        expectGlyphs(renderer, {{"cClef", left + d / 2, -12, 0.75, 0.75}});
        auto mesh = renderer.callsNamed("fillMesh");
        EXPECT_EQ(mesh[0]->color[2], selected ? 255 : 0);
        auto spans = renderer.callsNamed("markSpan");
        ASSERT_EQ(spans.size(), 1u);
        // The span covers the column alone, 75 to 78, from −10 down to −18.
        expectNear(spans[0]->args, {left, -10, left + d, -18});
    }
    // A change that keeps its clef has no clef change to draw.
    fixture.change->setClef(MnClefTreble);
    // Setting a key shows that a key change alone does not make drawClefChange draw anything.
    fixture.change->setKey(1);
    RecordingRenderer renderer;
    ReSystem(&renderer).drawClefChange(fixture.change, 80, -10, 2);
    EXPECT_TRUE(renderer.calls.empty());
}

TEST(ReSystemStaffChanges, elementSpansAreCompensated)
{
    RecordingRenderer renderer;
    ReSystem system(&renderer);
    system.horizontalScale = 0.5;
    system.horizontalPivot = 100;
    MnScore score;
    // At scale 0.5 about pivot 100, x 120 maps to 110 and the width 40 to 20, so the span ends at
    // 130. y is left as it is, and the height −8 takes 5 to −3. The span's arguments are two
    // corners, not a corner and a size.
    system.markElementSpan(GePoint2d(120, 5), 40, -8, &score);
    auto spans = renderer.callsNamed("markSpan");
    ASSERT_EQ(spans.size(), 1u);
    expectNear(spans[0]->args, {110, 5, 130, -3});
    EXPECT_EQ(spans[0]->element, &score);
}

namespace {

// True for the colour the renderer gives selected elements, (0, 127, 255), as colourBySelection
// checks.
bool isSelectionColoured(const RecordingRenderer::Call& call)
{
    return call.color[0] == 0 && call.color[1] == 127 && call.color[2] == 255;
}

} // namespace

// A clef, key or time change, wherever it stands in the measure, keeps room
// before the next chord, its accidentals and its ledger lines, as the head
// of a system does: nothing but staff lines comes within half a staff space
// of what the change draws.
TEST(ReSystemStaffChanges, aChangeKeepsClearOfTheNotesAfterIt)
{
    constexpr int q = MnTicksQuarter;
    constexpr int bar = MnTicksPerWhole;
    // Times are in ticks, so bar + 2 * q is the third beat of the second measure and bar is its
    // first.
    const struct
    {
        const char* name;
        int time;  // of the change
        int clef;  // -1: kept
        int key;   // 99: kept
        int meter; // -1: kept
        int step, octave, accidental;  // the note at the change
    } rows[] = {
        {"four flats inside a measure before a plain note", bar + 2 * q, -1, -4, -1, 0, 5, MnAccidentalNone},
        {"four flats inside a measure before a flat", bar + 2 * q, -1, -4, -1, 1, 5, MnAccidentalFlat},
        {"three sharps inside a measure before a low sharp", bar + 2 * q, -1, 3, -1, 5, 3, MnAccidentalSharp},
        {"seven sharps inside a measure before a natural", bar + 2 * q, -1, 7, -1, 4, 4, MnAccidentalNatural},
        {"naturals inside a measure", bar + 2 * q, -1, 0, -1, 6, 4, MnAccidentalNone},
        {"a clef and a key inside a measure", bar + 2 * q, MnClefBass, -2, -1, 0, 2, MnAccidentalSharp},
        {"a clef alone inside a measure", bar + 2 * q, MnClefBass, 99, -1, 2, 2, MnAccidentalFlat},
        {"a key and a time at the bar line", bar, -1, -6, MnTime3_4, 5, 3, MnAccidentalNatural},
        {"a key at the bar line before a low note", bar, -1, 5, -1, 0, 4, MnAccidentalSharp},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh score for each row, so no change from an earlier row stays behind.
        LoneScore fixture(1, 3);
        MnStaff* staff = fixture.staff();
        // The change must be insertable at the row's time; change(0) is then the staff's only
        // change.
        ASSERT_TRUE(staff->insertStaffChange(row.time));
        MnStaffChange* change = staff->change(0);
        if (row.clef >= 0)
            change->setClef(row.clef);
        if (row.key != 99)
            change->setKey(row.key);
        if (row.meter >= 0)
            change->setTimeType(row.meter);
        // The naturals row needs something to cancel, so the staff gets key −3 and the change to 0
        // has accidentals to draw.
        if (row.key == 0)
            staff->setKey(-3);
        MnMeasure* measure = fixture.measure(1);
        // The change's offset inside the second measure: 2 * q for rows inside a measure, 0 at the
        // bar line.
        const int at = row.time - bar;
        const int length = measure->length();
        // Quarters fill the measure whatever its length after a time change. The note at the
        // change takes the row's pitch; earlier notes take step 4 in octave 4, later ones step 4
        // in the row's octave.
        for (int t = 0; t < length; t += q) {
            MnNote* note = t == at ? measure->setNote(0, t, row.step, row.octave, row.accidental, q, false)
                                   : measure->setNote(0, t, 4, t < at ? 4 : row.octave, MnAccidentalNone, q, false);
            ASSERT_NE(note, nullptr) << t;
        }
        OneSystem pass(100, -20, 400);
        // The change joins the selection before composing, so its ink alone is selection-coloured
        // and can be told from everything else.
        pass.renderer.add(change);
        pass.compose(fixture.score, 0, 3);

        const std::vector<InkBox> ink = inkBoxes(pass.renderer);
        double left = 1e9, right = -1e9;
        // Only selection-coloured meshes set the change's left and right; selection-coloured
        // quads, such as staff lines under a selected change, are left out of the extent.
        for (const InkBox& piece : ink) {
            if (piece.call->name != "fillMesh" || !isSelectionColoured(*piece.call))
                continue;
            left = std::min(left, piece.box.a.x);
            right = std::max(right, piece.box.b.x);
        }
        ASSERT_LT(left, right) << "no change drawn";
        constexpr double air = 1.0;
        // Every other piece must stay 1 clear of the change on both sides, tested as the overlap
        // of a.x..b.x with left − 1..right + 1.
        for (const InkBox& piece : ink) {
            if (isSelectionColoured(*piece.call))
                continue;
            const double width = piece.box.b.x - piece.box.a.x;
            const double height = piece.box.b.y - piece.box.a.y;
            // Quads wider than 6 and under 0.5 high count as staff lines and may run under the
            // change.
            if (piece.call->name == "fillQuad" && width > 6.0 && height < 0.5)
                continue;  // a staff line
            EXPECT_FALSE(piece.box.b.x > left - air && piece.box.a.x < right + air)
                << piece.call->name << " " << glyphName(*piece.call) << " at " << piece.box.a.x << ".."
                << piece.box.b.x << " meets the change at " << left << ".." << right;
        }
    }
}
