#include "model/MnTieSpan.h"
#include "render/ReGlyph.h"
#include "tests/common/TestServices.h"
#include "tests/model/ModelBuilders.h"
#include "tests/model/VoiceBuilder.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ScorePass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The chords, rests and ties of a measure as the score composer draws them.

// The x of every notehead drawn (filled heads and the open heads' glyphs),
// in drawing order, in the system's coordinates.
static std::vector<double> headXs(const RecordingRenderer& renderer)
{
    std::vector<double> xs;
    for (const RecordingRenderer::Call& call : renderer.calls) {
        const bool filled = call.name == "fillEllipse";
        const bool open = call.name == "fillMesh" &&
                          (glyphName(call) == "halfNotehead" || glyphName(call) == "wholeNotehead");
        if (filled || open)
            xs.push_back(call.transform.transform(GePoint2d(call.args[filled ? 0 : 2], 0)).x);
    }
    return xs;
}

TEST(ReSystemChords, theSecondOfASecondStandsOneHeadColumnRight)
{
    struct Row {
        const char* name;
        int duration;
        double column;
    };
    const Row rows[] = {{"half note", MnTicksHalf, 2.75}, {"quarter", MnTicksQuarter, 2.583785}};
    for (const Row& row : rows) {
        LoneScore fixture(1, 1);
        // C5 and D5, low on the staff: the stem goes up, D5 moves right.
        MnMeasure* measure = fixture.measure(0);
        measure->setNote(0, 0, 0, 5, MnAccidentalNone, row.duration, false);
        measure->addNote(0, 0, 1, 5, MnAccidentalNone, row.duration, false);
        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        const std::vector<double> xs = headXs(pass.renderer);
        ASSERT_EQ(xs.size(), 2u) << row.name;
        EXPECT_NEAR(xs[1] - xs[0], row.column, 1e-6) << row.name;
    }
}

// The left and right ends of a drawn glyph's ink, in the system's
// coordinates.
static std::pair<double, double> glyphInk(const RecordingRenderer::Call& mesh)
{
    const ReGlyph* glyph = nullptr;
    for (int i = 0; i < ReGlyph::count() && !glyph; ++i) {
        if (ReGlyph::at(i)->triangles == mesh.triangles)
            glyph = ReGlyph::at(i);
    }
    double left = 1e9, right = -1e9;
    for (int v = 0; glyph && v < glyph->vertexCount; ++v) {
        const double x = mesh.args[2] + glyph->vertices[2 * v] * mesh.args[4];
        const double drawn = mesh.transform.transform(GePoint2d(x, mesh.args[3])).x;
        left = std::min(left, drawn);
        right = std::max(right, drawn);
    }
    return {left, right};
}

static double glyphInkLeft(const RecordingRenderer::Call& mesh)
{
    return glyphInk(mesh).first;
}

// The last chord of a measure, dotted, before a clef and key change: its
// dot, right of its head (a head column further where the stem has heads
// either side, right of a rest), stays clear of the bar line and of the
// clef standing before it.
TEST(ReSystemChords, theDotOfTheLastChordBeforeAChangeStandsClearOfIt)
{
    const int dotted = 3 * MnTicks32nd / 2;
    const int last = MnTicksPerWhole - dotted;
    struct Row {
        const char* name;
        std::vector<std::pair<int, int>> pitches; // step, octave; none for a rest
        int voice;
    };
    const Row rows[] = {
        {"a note", {{6, 4}}, 0},
        {"a second with an up stem", {{2, 4}, {3, 4}}, 0},
        {"a rest", {}, 0},
        {"a note of the second voice", {{2, 4}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoneScore fixture(1, 2);
        MnMeasure* measure = fixture.measure(0);
        // A half, a quarter, then an eighth, a sixteenth, a sixty-fourth
        // and the dotted thirty-second beamed in the last beat.
        fixture.note(0, 0, 4, 5, MnTicksHalf);
        fixture.note(0, MnTicksHalf, 4, 5, MnTicksQuarter);
        fixture.note(0, MnTicksHalf + MnTicksQuarter, 4, 5, MnTicksEighth);
        fixture.note(0, MnTicksHalf + MnTicksQuarter + MnTicksEighth, 4, 5, MnTicksSixteenth);
        fixture.note(0, last - MnTicks64th, 4, 5, MnTicks64th);
        if (row.pitches.empty()) {
            ASSERT_TRUE(measure->setRest(row.voice, last, dotted));
        } else {
            for (size_t i = 0; i < row.pitches.size(); ++i) {
                const auto [step, octave] = row.pitches[i];
                MnNote* note = i == 0 ? measure->setNote(row.voice, last, step, octave, MnAccidentalNone, dotted,
                                                          false)
                                      : measure->addNote(row.voice, last, step, octave, MnAccidentalNone, dotted,
                                                         false);
                ASSERT_NE(note, nullptr);
            }
        }
        MnStaff* staff = fixture.staff();
        staff->insertStaffChange(staff->measure(1)->startTime());
        staff->change(0)->setKey(4);
        staff->change(0)->setClef(1);

        OneSystem pass;
        pass.compose(fixture.score, 0, 2);
        // The dots: the small round ellipses.
        double dotRight = -1e9;
        for (const RecordingRenderer::Call* call : pass.renderer.callsNamed("fillEllipse")) {
            const std::vector<double>& a = call->args;
            if (a[2] == a[3] && a[2] < 1.0)
                dotRight = std::max(dotRight, call->transform.transform(GePoint2d(a[0] + a[2], 0)).x);
        }
        ASSERT_GT(dotRight, -1e9) << "a dot drawn";
        double clefLeft = 1e9;
        for (const RecordingRenderer::Call* call : pass.renderer.callsNamed("fillMesh")) {
            if (glyphName(*call) == "fClef")
                clefLeft = std::min(clefLeft, glyphInkLeft(*call));
        }
        ASSERT_LT(clefLeft, 1e9) << "the clef drawn";
        const std::vector<std::vector<double>> bars = barlineStrokes(pass.renderer);
        ASSERT_GE(bars.size(), 2u);
        EXPECT_GT(bars[bars.size() - 2][0] - dotRight, 1.0) << "the dot clear of the bar line";
        EXPECT_GT(clefLeft - dotRight, 1.0) << "the dot clear of the clef";
    }
}

TEST(ReSystemChords, graceChordsAreDrawnAtSixTenthsAndSlashedWhenAsked)
{
    auto compose = [](bool slash, int* slashQuads) {
        LoneScore fixture(1, 1);
        MnMeasure* measure = fixture.measure(0);
        VoiceBuilder voice(measure, 0);
        voice.grace(MnTicksEighth, slash)->addNote(4, 5, MnAccidentalNone, false);
        voice.note(MnTicksPerWhole, 2, 5);
        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        // Quads drawn inside a 0.6 scale: the grace stem, and its slash.
        int quads = 0;
        int graceScales = 0;
        for (const RecordingRenderer::Call& call : pass.renderer.calls) {
            if (call.name == "pushScale" && call.args[2] == 0.6)
                ++graceScales;
            const double scale = call.transform.transform(GePoint2d(1, 0)).x - call.transform.transform(GePoint2d(0, 0)).x;
            if (call.name == "fillQuad" && std::fabs(scale - 0.6) < 1e-9)
                ++quads;
        }
        *slashQuads = quads;
        return graceScales;
    };
    int plainQuads = 0, slashedQuads = 0;
    EXPECT_EQ(compose(false, &plainQuads), 2);  // the stem and flag, then the head
    EXPECT_EQ(compose(true, &slashedQuads), 2);
    EXPECT_EQ(slashedQuads, plainQuads + 1);
}

TEST(ReSystemChords, coloursOfPlayingSelectedAndSecondVoiceNotesAndRests)
{
    TestSettings settings;
    settings.set(BcSettings::selectionColor, 0x0000FF);
    settings.set(BcSettings::selectionVoice2Color, 0x00FF00);
    settings.set(BcSettings::playingColor, 0xFF0000);
    TestServices player;

    LoneScore fixture(1, 1);
    MnMeasure* measure = fixture.measure(0);
    MnChord* upper = fixture.note(0, 0, 2, 5, MnTicksHalf);
    MnChord* lower = fixture.note(0, 0, 0, 4, MnTicksHalf, 1);
    ASSERT_TRUE(upper && lower);
    MnChord* rest2 = measure->voiceChords(1)[1];
    ASSERT_TRUE(rest2->isRest());

    struct Row {
        const char* name;
        bool selectUpper, playUpper, selectLower, selectRest;
        std::vector<int> upperColour, lowerColour, restColour;
    };
    const std::vector<int> black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    const Row rows[] = {
        {"nothing", false, false, false, false, black, black, black},
        {"selected in both voices", true, false, true, true, red, green, green},
        {"playing beats selection", true, true, false, false, blue, black, black},
    };
    for (const Row& row : rows) {
        OneSystem pass;
        if (row.selectUpper)
            pass.renderer.add(upper->note(0));
        if (row.selectLower)
            pass.renderer.add(lower->note(0));
        if (row.selectRest)
            pass.renderer.add(rest2);
        TestServices services;
        if (row.playUpper)
            services.setPlaying(upper);
        pass.compose(fixture.score, 0, 1);
        auto colourOfMark = [&](MnElement* element, const char* name) {
            std::vector<int> colour;
            const RecordingRenderer::Call* drawn = nullptr;
            for (const RecordingRenderer::Call& call : pass.renderer.calls) {
                if (call.name == name)
                    drawn = &call;
                if (call.name == "markRect" && call.element == element && drawn)
                    return std::vector<int>{drawn->color[0], drawn->color[1], drawn->color[2]};
            }
            return colour;
        };
        EXPECT_EQ(colourOfMark(upper->note(0), "fillMesh"), row.upperColour) << row.name;
        EXPECT_EQ(colourOfMark(lower->note(0), "fillMesh"), row.lowerColour) << row.name;
        EXPECT_EQ(colourOfMark(rest2, "fillMesh"), row.restColour) << row.name;
    }
}

TEST(ReSystemChords, wholeMeasureRests)
{
    struct Row {
        const char* name;
        int restPosition;
        bool ledger;
    };
    const Row rows[] = {{"inside the staff", -2, false}, {"above the staff", 2, true}};
    for (const Row& row : rows) {
        LoneScore fixture(1, 1);
        MnMeasure* measure = fixture.measure(0);
        ASSERT_TRUE(measure->isMeasureRest(0));
        ASSERT_TRUE(measure->voiceChords(0)[0]->setRestPosition(row.restPosition));
        fixture.note(0, 0, 0, 5, MnTicksHalf, 1);  // voice 2 in use, then a rest
        ASSERT_TRUE(measure->setRest(1, 0, MnTicksPerWhole));
        ASSERT_TRUE(measure->isMeasureRest(1));
        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        // Only the first voice's rest is marked and drawn.
        EXPECT_EQ(marksOf(pass.renderer, measure->voiceChords(0)[0]).size(), 1u) << row.name;
        EXPECT_TRUE(marksOf(pass.renderer, measure->voiceChords(1)[0]).empty()) << row.name;
        const double line = row.restPosition + 2.0;
        bool block = false, ledger = false;
        for (const std::vector<double>& box : quadBoxes(pass.renderer)) {
            const double w = box[2] - box[0], h = box[3] - box[1];
            block = block || (std::fabs(w - 3.0) < 1e-9 && std::fabs(h - 1.2) < 1e-9 && std::fabs(box[3] - line) < 1e-9);
            ledger = ledger || (std::fabs(w - 4.5) < 1e-9 && std::fabs(h - 0.3) < 1e-9);
        }
        EXPECT_TRUE(block) << row.name;
        EXPECT_EQ(ledger, row.ledger) << row.name;
    }
}

// A whole-measure rest stands in the middle of the room that its measure
// gives the music: clear of the key and time signatures that the measure
// changes to, and, where the measure begins a system, whose header draws
// them, in the middle of the measure.
TEST(ReSystemChords, aWholeMeasureRestStandsInTheRoomAfterTheChangesOfItsMeasure)
{
    LoneScore fixture(1, 3);
    MnStaff* staff = fixture.staff();
    staff->insertStaffChange(staff->measure(1)->startTime());
    ASSERT_EQ(staff->changeCount(), 1);
    staff->change(0)->setKey(4);
    staff->change(0)->setTime(4);
    const MnMeasure* changed = fixture.measure(1);
    ASSERT_TRUE(changed->isMeasureRest(0));
    struct Row {
        const char* name;
        int first;  // the system's first measure
    };
    const Row rows[] = {{"inside a system", 0}, {"beginning a system", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OneSystem pass;
        pass.compose(fixture.score, row.first, 3 - row.first);
        // The rest blocks, left to right, and the measure's span.
        std::vector<std::pair<double, double>> rests;
        for (const std::vector<double>& box : quadBoxes(pass.renderer)) {
            if (std::fabs(box[2] - box[0] - 3.0) < 1e-9 && std::fabs(box[3] - box[1] - 1.2) < 1e-9)
                rests.push_back({box[0], box[2]});
        }
        std::sort(rests.begin(), rests.end());
        ASSERT_EQ(rests.size(), size_t(3 - row.first));
        const std::vector<const RecordingRenderer::Call*> marks = marksOf(pass.renderer, changed);
        ASSERT_FALSE(marks.empty());
        const double left = marks[0]->args[0];
        const double right = left + marks[0]->args[2];
        const auto [restLeft, restRight] = rests[size_t(1 - row.first)];
        // The key and time signatures drawn in the measure (or, beginning
        // the system, in its header).
        double inkRight = -1e9;
        for (const RecordingRenderer::Call* call : pass.renderer.callsNamed("fillMesh")) {
            const std::string name = glyphName(*call);
            const auto [inkLeft, inkEnd] = glyphInk(*call);
            if ((name == "sharp" || name.rfind("figure", 0) == 0) && inkLeft < right)
                inkRight = std::max(inkRight, inkEnd);
        }
        ASSERT_GT(inkRight, -1e9) << "the signatures drawn";
        EXPECT_GT(restLeft - inkRight, 1.0) << "clear of the signatures";
        if (row.first == 1)
            // The measure's mark also covers the stroke of its bar line.
            EXPECT_NEAR(restLeft - left, right - restRight, 0.25) << "in the middle of the measure";
        else
            EXPECT_GT(restLeft - left, right - restRight) << "right of the measure's middle";
    }
}

// The start and end x of the curves drawn (ties here).
static std::vector<std::pair<double, double>> curveEnds(const RecordingRenderer& renderer)
{
    std::vector<std::pair<double, double>> ends;
    for (const RecordingRenderer::Call* call : renderer.callsNamed("strokeCurve")) {
        const GePoint2d p0 = call->transform.transform(GePoint2d(call->args[2], call->args[3]));
        const GePoint2d p3 = call->transform.transform(GePoint2d(call->args[8], call->args[9]));
        ends.push_back({p0.x, p3.x});
    }
    return ends;
}

static double measureStart(const RecordingRenderer& renderer, const MnMeasure* measure)
{
    std::vector<const RecordingRenderer::Call*> marks = marksOf(renderer, measure);
    return marks.empty() ? NAN : marks[0]->args[0];
}

TEST(ReSystemChords, tiesIntoAndOutOfSystemsAndEndings)
{
    // Two half notes a measure, each tied from the last of the measure
    // before: measure 1 to 2 across a system break, 3 in a second ending.
    LoneScore fixture(1, 4);
    for (int m = 0; m < 4; ++m) {
        fixture.note(m, 0, 2, 5, MnTicksHalf);
        fixture.note(m, MnTicksHalf, 2, 5, MnTicksHalf);
        if (m > 0)
            fixture.measure(m)->voiceChords(0)[0]->note(0)->setTied(true);
    }
    fixture.measure(3)->setVoltaMask(2);

    OneSystem pass;
    pass.compose(fixture.score, 0, 2);
    std::vector<std::pair<double, double>> ends = curveEnds(pass.renderer);
    // Into measure 1 from measure 0, and out of the system's last chord to
    // the measure's end.
    ASSERT_EQ(ends.size(), 2u);
    const double end = measureStart(pass.renderer, fixture.measure(1)) +
                       marksOf(pass.renderer, fixture.measure(1))[0]->args[2];
    EXPECT_NEAR(ends[1].second, end - 0.5, 0.6);

    pass.compose(fixture.score, 2, 2);
    ends = curveEnds(pass.renderer);
    // Into the system's first chord from its content start, and into the
    // second ending from that measure's start.
    ASSERT_EQ(ends.size(), 2u);
    const double systemStart = measureStart(pass.renderer, fixture.measure(2));
    EXPECT_GT(ends[0].first, systemStart);
    EXPECT_LT(ends[0].first, systemStart + 2.0);
    const double endingStart = measureStart(pass.renderer, fixture.measure(3));
    EXPECT_GT(ends[1].first, endingStart - 0.3);
    EXPECT_LT(ends[1].first, endingStart + 2.0);

    // A tie whose previous chord holds no such note is not drawn.
    fixture.measure(0)->setNote(0, MnTicksHalf, 3, 5, MnAccidentalNone, MnTicksHalf, false);
    pass.compose(fixture.score, 0, 2);
    ends = curveEnds(pass.renderer);
    EXPECT_EQ(ends.size(), 1u);  // only the one out of the system

    // Nor is one into the first chord of a system when the system above
    // ends on a rest: no tie hangs in from the margin.
    fixture.measure(1)->voiceChords(0)[1]->clearNotes();
    pass.compose(fixture.score, 2, 2);
    ends = curveEnds(pass.renderer);
    ASSERT_EQ(ends.size(), 1u);  // only the one into the second ending
    EXPECT_GT(ends[0].first, endingStart - 0.3);

    // With measure 2 the first ending, the second ending's tie comes from
    // before the endings (the rest again), not from the first ending's end.
    fixture.measure(2)->setVoltaMask(1);
    pass.compose(fixture.score, 2, 2);
    EXPECT_TRUE(curveEnds(pass.renderer).empty());
    // Held from before the endings, both endings take the tie, whatever
    // the first ending ends on.
    fixture.measure(1)->setNote(0, MnTicksHalf, 2, 5, MnAccidentalNone, MnTicksHalf, false);
    fixture.measure(2)->setNote(0, MnTicksHalf, 3, 5, MnAccidentalNone, MnTicksHalf, false);
    pass.compose(fixture.score, 2, 2);
    EXPECT_EQ(curveEnds(pass.renderer).size(), 2u);
}

TEST(ReSystemChords, aTieInsideAnEndingOfTwoMeasuresComesFromTheMeasureBefore)
{
    // Two half notes a measure, each measure's first tied: a first ending
    // on measure 1, a second on measures 2 and 3. The note before the
    // endings is another pitch, so only the tie within the second ending,
    // from the end of measure 2 into measure 3, is drawn.
    LoneScore fixture(1, 4);
    for (int m = 0; m < 4; ++m) {
        fixture.note(m, 0, 2, 5, MnTicksHalf);
        fixture.note(m, MnTicksHalf, m == 0 ? 3 : 2, 5, MnTicksHalf);
        if (m > 0)
            fixture.measure(m)->voiceChords(0)[0]->note(0)->setTied(true);
    }
    fixture.measure(1)->setVoltaMask(1);
    fixture.measure(1)->setVoltaClosed(true);
    fixture.measure(2)->setVoltaMask(2);
    fixture.measure(3)->setVoltaMask(2);

    OneSystem pass;
    pass.compose(fixture.score, 0, 4);
    const std::vector<std::pair<double, double>> ends = curveEnds(pass.renderer);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_LT(ends[0].first, measureStart(pass.renderer, fixture.measure(3)));
    EXPECT_GT(ends[0].second, measureStart(pass.renderer, fixture.measure(3)));
    // The tie rule of note writing agrees with the page.
    const MnChord* from = fixture.measure(2)->voiceChords(0)[1];
    EXPECT_EQ(mnTieTargetNote(from, from->note(0)), fixture.measure(3)->voiceChords(0)[0]->note(0));
}

TEST(ReSystemChords, aChordAtNoColumnOfADamagedMeasureStandsAtTheMeasureEnd)
{
    LoneScore fixture(1, 2);
    for (int i = 0; i < 4; ++i)
        fixture.note(0, i * MnTicksQuarter, 6, 4);
    OneSystem sound;
    sound.compose(fixture.score, 0, 2);
    const std::vector<double> before = headXs(sound.renderer);
    ASSERT_EQ(before.size(), 4u);
    // The measure's end: its barline, the first quad the height of the
    // staff right of the last head.
    double barline = 0.0;
    for (const std::vector<double>& box : quadBoxes(sound.renderer)) {
        if (box[0] > before[3] && std::fabs(box[3] - box[1] - 8.0) < 0.5) {
            barline = box[0];
            break;
        }
    }
    ASSERT_GT(barline, before[3]);

    // Only a damaged model holds a chord past its measure's length.
    fixture.measure(0)->voiceChords(0)[3]->setTime(5 * MnTicksQuarter);
    OneSystem damaged;
    damaged.compose(fixture.score, 0, 2);
    const std::vector<double> after = headXs(damaged.renderer);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NEAR(after[2], before[2], 1e-9);
    EXPECT_GT(after[3], before[3]);
    EXPECT_LE(after[3], barline + 1e-9);
}

namespace {

// A box of the page: left, bottom, right, top.
struct MarkBox
{
    double left, bottom, right, top;
    bool meets(const MarkBox& other) const
    {
        const double slack = 1e-9;
        return left < other.right - slack && other.left < right - slack && bottom < other.top - slack &&
               other.bottom < top - slack;
    }
};

MarkBox markBoxOf(const RecordingRenderer::Call& mark)
{
    const std::vector<double>& a = mark.args;
    const GePoint2d p = mark.transform.transform(GePoint2d(a[0], a[1]));
    const GePoint2d q = mark.transform.transform(GePoint2d(a[0] + a[2], a[1] + a[3]));
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// The direction of the stem drawn at a notehead: of the upright bars of a
// stem's thickness that reach the head, the one nearest to it; 1 when it
// goes up from the head, -1 down, 0 when there is none.
int drawnStemAt(const RecordingRenderer& renderer, const MnNote* note)
{
    const std::vector<const RecordingRenderer::Call*> marks = marksOf(renderer, note);
    if (marks.empty())
        return 0;
    const MarkBox head = markBoxOf(*marks.back());
    const double x = (head.left + head.right) / 2;
    const double y = (head.bottom + head.top) / 2;
    int direction = 0;
    double nearest = 3.0;
    for (const RecordingRenderer::Call* quad : renderer.callsNamed("fillQuad")) {
        const std::vector<double> raw = quadBox(*quad);
        const GePoint2d p = quad->transform.transform(GePoint2d(raw[0], raw[1]));
        const GePoint2d q = quad->transform.transform(GePoint2d(raw[2], raw[3]));
        const MarkBox bar{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
        if (bar.right - bar.left > 0.35 || bar.top - bar.bottom < 4.0 || bar.bottom > y + 1.5 || bar.top < y - 1.5)
            continue;
        const double distance = std::fabs((bar.left + bar.right) / 2 - x);
        if (distance < nearest) {
            nearest = distance;
            direction = bar.top - y > y - bar.bottom ? 1 : -1;
        }
    }
    return direction;
}

} // namespace

// Two voices on one staff as the page shows them: the stems of notes that
// sound together point apart, and a rest stands clear of the other voice's
// heads.
TEST(ReSystemChords, twoVoicesStemApartAndTheirRestsClearTheOtherVoice)
{
    struct Note
    {
        int voice, time, duration, step, octave;
        int stem; // the direction expected
    };
    struct Row
    {
        const char* name;
        std::vector<Note> notes;
    };
    const int q = MnTicksQuarter, e = MnTicksEighth, h = MnTicksHalf;
    const Row rows[] = {
        {"voices apart, E5 over G4", {{0, 0, q, 2, 5, 1}, {1, 0, q, 4, 4, -1}}},
        {"crossing, E4 over G4", {{0, 0, q, 2, 4, 1}, {1, 0, q, 4, 4, -1}}},
        {"both above the middle line, A5 over D5", {{0, 0, q, 5, 5, 1}, {1, 0, q, 1, 5, -1}}},
        {"beamed eighths A5 and B5 over G4", {{0, 0, e, 5, 5, 1}, {0, e, e, 6, 5, 1}, {1, 0, q, 4, 4, -1}}},
        {"against rests: C5 and A4, then G4, then D5 over a half rest",
         {{0, 0, q, 0, 5, 1}, {0, 0, q, 5, 4, 1}, {1, q, q, 4, 4, -1}, {0, h, h, 1, 5, 1}}},
        {"a second voice of eighths under a half note",
         {{0, 0, h, 1, 5, 1}, {1, 0, e, 2, 4, -1}, {1, e, e, 4, 4, -1}, {1, q, q, 0, 5, -1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoneScore fixture(1, 1);
        MnMeasure* measure = fixture.measure(0);
        std::vector<MnNote*> notes;
        for (const Note& n : row.notes)
            notes.push_back(measure->addNote(n.voice, n.time, n.step, n.octave, MnAccidentalNone, n.duration, false));
        OneSystem pass;
        pass.compose(fixture.score, 0, 1);
        for (size_t i = 0; i < notes.size(); ++i) {
            ASSERT_NE(notes[i], nullptr);
            EXPECT_EQ(drawnStemAt(pass.renderer, notes[i]), row.notes[i].stem) << "note " << i;
        }
        std::vector<MarkBox> heads;
        std::vector<MarkBox> rests;
        for (const RecordingRenderer::Call* mark : pass.renderer.callsNamed("markRect")) {
            const bool note = mark->element && mark->element->isKindOf(MnNote::staticClass());
            const bool rest = mark->element && mark->element->isKindOf(MnChord::staticClass());
            if (note)
                heads.push_back(markBoxOf(*mark));
            else if (rest)
                rests.push_back(markBoxOf(*mark));
        }
        EXPECT_FALSE(rests.empty());
        for (const MarkBox& rest : rests) {
            for (const MarkBox& head : heads)
                EXPECT_FALSE(rest.meets(head)) << "rest at " << rest.bottom << ".." << rest.top << ", head at "
                                               << head.bottom << ".." << head.top;
        }
    }
}

// A measure cut short of its meter (a pickup, a short last bar) shows the
// rests of a voice the music fills, but a second voice that holds nothing
// but the rests that fill it is not drawn, as in a full measure.
TEST(ReSystemChords, aShortMeasureDrawsItsSecondVoiceOnlyWhereItHoldsMusic)
{
    const struct
    {
        const char* name;
        std::vector<int> second;  // the second voice's rests; empty: as the cut leaves it
        bool secondDrawn;
    } rows[] = {
        {"as the cut leaves it", {}, false},
        {"the rests that fill it", {MnTicksHalf, MnTicksQuarter}, false},
        {"rests the user wrote of other values", {MnTicksQuarter, MnTicksQuarter, MnTicksQuarter}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoneScore fixture(1, 2);
        MnMeasure* last = fixture.measure(1);
        ASSERT_TRUE(fixture.note(1, 0, 0, 5, MnTicksQuarter) != nullptr);
        last->setBeats(3);
        if (!row.second.empty())
            setVoice(last, 1, row.second);
        ASSERT_EQ(last->length(), 3 * MnTicksQuarter);
        OneSystem pass;
        pass.compose(fixture.score, 0, 2);
        // The first voice's rests after its note are drawn.
        const BcArray<MnChord*>& first = last->voiceChords(0);
        ASSERT_GE(first.count(), 2);
        for (int i = 1; i < first.count(); ++i)
            EXPECT_EQ(marksOf(pass.renderer, first[i]).size(), 1u) << i;
        const BcArray<MnChord*>& second = last->voiceChords(1);
        ASSERT_GE(second.count(), 1);
        for (int i = 0; i < second.count(); ++i)
            EXPECT_EQ(marksOf(pass.renderer, second[i]).size(), row.secondDrawn ? 1u : 0u) << i;
    }
}
