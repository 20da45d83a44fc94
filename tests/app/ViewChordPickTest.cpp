/*
 * Checks UiViewCore::chordAtPoint, which picks a chord for a point in drawing coordinates, without
 * a real window. StillWindow supplies a fixed 800 by 600 client, a constant tick count and a
 * pointer at -1, -1. The fixture builds one staff of three measures and lays it out with
 * ReScorePass to find where the system's notes start and end and where the staff's top is. walk
 * then moves along a horizontal line in 0.1 steps and records each chord it meets. Further tests
 * cover betweenChords on and off, voice 0 winning between chords of equal span, the reach of band
 * 0, and bands that cross the gap lyrics open between two staves.
 */
#include "app/UiQuorvaneViewCore.h"

#include "editing/EdTestScores.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/RePicker.h"
#include "render/ReScorePass.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <vector>

namespace {

class StillWindow : public UiViewWindow
{
public:
    unsigned long long tickCount() override { return 1; }
    void clientSize(int& w, int& h) override
    {
        w = 800;
        h = 600;
    }
    // A pointer at -1, -1 lies outside the 800 by 600 client.
    void pointer(int& x, int& y) override { x = y = -1; }
    void present(const UiViewFrame&) override {}
};

// One staff of three measures on the desk: voice 0 in quarters, voice 1 in
// halves (or quarters, for ties).
class ViewChordPickTest : public ::testing::Test
{
protected:
    void make(bool quartersInBoth)
    {
        ASSERT_TRUE(document.OnNewDocument());
        score = makeScore(1, 3);
        if (quartersInBoth) {
            for (int m = 0; m < 3; ++m) {
                fillVoice(score->staff(0)->measure(m), 1, 1, 60480);
            }
        }
        ASSERT_TRUE(document.addWork(score));
        MnCache cache;
        // The pass is built only for headerWidth and systemEnd; scaling them by score->scale() and
        // adding position().x turns them into drawing x coordinates.
        ReScorePass pass(nullptr, score, 0, 3, score->position(), 2.0, 0);
        left = score->position().x + pass.headerWidth * score->scale();
        right = score->position().x + pass.systemEnd * score->scale();
        top = score->position().y;
    }

    // The chords met walking right along a line, each once in a row.
    std::vector<MnChord*> walk(double y, bool betweenChords)
    {
        std::vector<MnChord*> met;
        // A step of 0.1 drawing units can skip a chord whose span is narrower than that.
        for (double x = left; x <= right; x += 0.1) {
            MnChord* chord = core.chordAtPoint(GePoint2d(x, y), nullptr, 0, betweenChords);
            // Only repeats in a row are dropped, so a chord met again after another one would
            // appear twice.
            if (chord && (met.empty() || met.back() != chord))
                met.push_back(chord);
        }
        return met;
    }
    MnChord* chord(int measure, int voice, int index)
    {
        return score->staff(0)->measure(measure)->chordAt(index, voice, true);
    }

    QuorvaneDocument document;
    MnScore* score = nullptr;
    StillWindow window;
    UiViewCore core{window, &document};
    double left = 0;
    double right = 0;
    double top = 0;
};

TEST_F(ViewChordPickTest, TheNarrowerSpanWinsAndBetweenChordsCutsHalfway)
{
    make(false);
    // Drawing y falls downward (the staff's bottom is its top minus its height), so this is four
    // unscaled units below the top line, inside the staff.
    const double y = top - 4 * score->scale();
    std::vector<MnChord*> want;
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 4; ++i)
            want.push_back(chord(m, 0, i));
    // With betweenChords on, the twelve voice 0 quarters are met in order and the voice 1 halves
    // never are, since the narrower span wins.
    EXPECT_EQ(want, walk(y, true));
    // The gap before each chord; past a measure's last chord, the next
    // measure's first.
    std::vector<MnChord*> gaps = walk(y, false);
    // Index 3 is the first measure's last quarter; index 4 shows that the gap after it belongs to
    // the second measure's first chord.
    ASSERT_GE(gaps.size(), 5u);
    EXPECT_EQ(chord(0, 0, 0), gaps[0]);
    EXPECT_EQ(chord(0, 0, 3), gaps[3]);
    EXPECT_EQ(chord(1, 0, 0), gaps[4]);

    GePoint2d where;
    ASSERT_NE(core.chordAtPoint(GePoint2d(left + 1, y), &where, 0, true), nullptr);
    // where comes back relative to the staff's top in unscaled units: the query four units below
    // the top gives -4.
    EXPECT_NEAR(-4.0, where.y, 1e-9);
}

TEST_F(ViewChordPickTest, TiesGoToVoiceZero)
{
    make(true);
    const std::vector<MnChord*> met = walk(top - 4 * score->scale(), true);
    // 12 is three measures of four quarters; each pick going to voice 0 shows that voice 0 wins
    // between chords of equal span.
    ASSERT_EQ(12u, met.size());
    for (MnChord* c : met)
        EXPECT_EQ(0, c->voice());
}

TEST_F(ViewChordPickTest, BandZeroCatchesTenUnitsOffTheStaffNotEleven)
{
    make(false);
    const double x = left + 1;
    const double s = score->scale();
    const double bottom = top - score->staff(0)->height() * s;
    struct Case { double y; bool caught; };
    // Both edges are tested: just under 10 units above the top and below the bottom is caught,
    // while 11 units off is not.
    for (const Case& c : {Case{top + 10 * s - 1e-6, true}, Case{top + 11 * s, false},
                          Case{bottom - 10 * s + 1e-6, true}, Case{bottom - 11 * s, false}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(c.caught, core.chordAtPoint(GePoint2d(x, c.y), nullptr, 0, true) != nullptr);
    }
}

// Where a measure's staff is drawn, the widest of its marks (its bar line
// is marked apart): its top and bottom lines and its middle, in drawing
// coordinates.
class SpanFinder : public RePicker
{
public:
    // Only marks of the wanted element count; a rectangle is treated as the span between its
    // corners.
    explicit SpanFinder(const MnElement* wanted) : wanted(wanted) {}
    void markRect(const GePoint2d& corner, double width, double height, MnElement* element) override
    {
        markSpan(corner, GePoint2d(corner.x + width, corner.y + height), element);
    }
    void markFrame(const GeBox2d&, const GeBox2d&, MnElement*) override {}
    void markSpan(const GePoint2d& from, const GePoint2d& to, MnElement* element) override
    {
        if (element != wanted)
            return;
        const GePoint2d a = topTransform().transform(from);
        const GePoint2d b = topTransform().transform(to);
        // A later span of equal or smaller width is ignored, so the widest span, the first among
        // equal ones, sets top, bottom and middleX.
        if (found && std::abs(b.x - a.x) <= width)
            return;
        found = true;
        width = std::abs(b.x - a.x);
        // top and bottom are the larger and smaller transformed y, because drawing y grows upward.
        top = std::max(a.y, b.y);
        bottom = std::min(a.y, b.y);
        middleX = (a.x + b.x) / 2;
    }

    const MnElement* wanted;
    bool found = false;
    double width = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double middleX = 0.0;
};

// A page whose system stands its two staves further apart for the verses
// under the upper one: a band below the upper staff reaches down to the
// lower staff where it is drawn, and a band above the lower staff up to the
// upper one.
TEST(ViewChordPickSheetTest, TheBandsBetweenTwoStavesReachAcrossTheRoomOfTheWords)
{
    QuorvaneDocument document;
    ASSERT_TRUE(document.OnNewDocument());
    auto* sheet = new MnSheetMusic;
    MnScore* score = sheet->score();
    // Inserting at -1 gives the score its second staff.
    score->insertStaff(-1);
    fillVoice(score->staff(0)->measure(0), 0, 1);
    fillVoice(score->staff(1)->measure(0), 0, 1);
    // Four lyric lines under the upper staff widen the room between the two staves.
    for (int verse = 1; verse <= 4; ++verse) {
        MnLyric* lyric = score->staff(0)->addLyric(0, 0);
        ASSERT_NE(lyric, nullptr);
        ASSERT_TRUE(lyric->setText(BcString("la la la la")));
        if (verse > 1)
            lyric->setPassThrough(verse);
    }
    ASSERT_TRUE(document.addWork(sheet));
    StillWindow window;
    UiViewCore core{window, &document};

    struct Span
    {
        double top, bottom, middleX;
    };
    auto spanOf = [&](int staff) {
        SpanFinder finder(score->staff(staff)->measure(0));
        MnCache cache;
        finder.render(&document, 0, 0, 300, 800, 600, -1, -1);
        EXPECT_TRUE(finder.found);
        return Span{finder.top, finder.bottom, finder.middleX};
    };
    const Span upper = spanOf(0);
    const Span lower = spanOf(1);
    const double drop = [&] {
        MnCache cache;
        // The difference between the two staves' drops, times the scale, is the room checked
        // below.
        return sheet->staffDrop(0, 1) - sheet->staffDrop(0, 0);
    }();
    ASSERT_GT(drop * score->scale(), 2.0) << "the words give the staves room";

    const double x = upper.middleX;
    // A point one unit above the lower staff, asked with band -1, still yields the upper staff's
    // chord.
    MnChord* below = core.chordAtPoint(GePoint2d(x, lower.top + 1), nullptr, -1, true);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->measure(), score->staff(0)->measure(0));
    // A point one unit below the upper staff, asked with band 1, yields the lower staff's chord.
    MnChord* above = core.chordAtPoint(GePoint2d(x, upper.bottom - 1), nullptr, 1, true);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->measure(), score->staff(1)->measure(0));
}

}  // namespace
