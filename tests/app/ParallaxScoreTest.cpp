/*
 * Checks the parallax score window against a small stepped score. The camera follows playback by
 * gliding between onsets at the tempo's pace and never moving back. The renderer places each staff
 * on its own depth plane, and the mouse wheel moves the view. The tool command opens the window
 * and draws with the score view's sample count. `columnOf` rebuilds each measure's onset positions
 * so that expected camera positions can be computed outside the window.
 */
#include "GLFrame.h"
#include "ShellFixture.h"

#include "../playback/MpTestScores.h"
#include "app/UiGLPane.h"
#include "app/UiParallaxScore.h"
#include "app/UiQuorvaneView.h"
#include "commands/EdToolCommands.h"
#include "model/MnCache.h"
#include "model/MnTempo.h"
#include "render/ReGLHost.h"
#include "render/ReParallax.h"


#include <cmath>
#include <memory>
#include <vector>

namespace {

using ParallaxScoreTest = ShellTest;

// Two measures of four quarters, then a measure of a whole note, then one more.
std::unique_ptr<MnScore> steppedScore()
{
    // Four measures of rests: measures 0 and 1 get four rising quarters from C4, measure 2 a whole
    // note, and measure 3 keeps its rest.
    std::unique_ptr<MnScore> score = restScore(4);
    for (int m = 0; m < 2; ++m) {
        MpVoiceWriter voice(score->staff(0)->measure(m), 0);
        for (int i = 0; i < 4; ++i)
            voice.chord(quarter, {keyC4 + i});
    }
    MpVoiceWriter held(score->staff(0)->measure(2), 0);
    held.chord(whole, {keyC4});
    return score;
}

// Where the camera stands at each onset of a measure, and the measure's end.
struct Column
{
    // Scene x where the measure starts.
    double base = 0.0;
    // One entry per onset, then one for the measure's end, so a measure of four quarters gives
    // five.
    std::vector<double> x;
};

Column columnOf(MnScore* score, int measure)
{
    Column column;
    const MnStaff* staff = score->staff(0);
    // Measure 0 starts at the staff's x plus its own offset. Each earlier measure then adds its
    // header and twice its natural width, the same factor of 2.0 passed to `layoutMeasureColumn`.
    column.base = staff->position().x + staff->measure(0)->position().x;
    for (int m = 0; m < measure; ++m)
        column.base += staff->measure(m)->headerWidth() + 2 * score->measureNaturalWidth(m);
    BcArray<int> onsets;
    BcArray<double> offsets;
    score->layoutMeasureColumn(measure, onsets, offsets, 2.0);
    for (int i = 0; i < offsets.count(); ++i)
        column.x.push_back(column.base + offsets[i]);
    return column;
}

}

TEST_F(ParallaxScoreTest, theCameraGlidesBetweenOnsetsCatchesUpAndNeverStepsBack)
{
    std::unique_ptr<MnScore> source = steppedScore();
    UiParallaxScore* window = new UiParallaxScore(nullptr, source.get(), 0, 0, nullptr);
    ASSERT_NE(window->score(), nullptr);
    window->initCamera(800, 400);
    MnScore* score = window->score();
    Column first = columnOf(score, 0);
    Column second = columnOf(score, 1);
    Column held = columnOf(score, 2);
    Column last = columnOf(score, 3);
    ASSERT_EQ(first.x.size(), 5u);  // four onsets and the end
    // Start time of playback, in milliseconds.
    const unsigned long long t = 100000;
    // A quarter at 96 beats a minute lasts 625 ms.
    struct Case
    {
        const char* name;
        int tick;
        unsigned long long now;
        double x;
    } cases[] = {
        {"on the first onset", 0, t, first.x[0]},
        {"half way to the second", 0, t + 312, first.x[0] + 312.0 / 625 * (first.x[1] - first.x[0])},
        {"two onsets behind: caught up", 0, t + 1250 + 100, first.x[2] + 100.0 / 625 * (first.x[3] - first.x[2])},
        {"over the bar line", 3 * quarter, t + 500,
         first.x[3] + 0.8 * (first.x[4] - first.x[3] + (second.x[0] - second.base))},
        {"the glide ends on the next onset", 3 * quarter, t + 5000, first.x[4] + (second.x[0] - second.base)},
        {"a whole note: 2,500 ms", 8 * quarter, t + 1250,
         held.x[0] + 0.5 * (held.x[1] - held.x[0] + (last.x[0] - last.base))},
    };
    for (const Case& c : cases) {
        // Resets the furthest point and the last offset so that each case starts fresh, not held
        // by the position the previous case reached.
        window->furthestX = 0;
        window->lastOffset = -1;
        ASSERT_TRUE(window->follow(c.tick, t, c.now)) << c.name;
        EXPECT_NEAR(window->centreX, c.x, 1e-6) << c.name;
    }

    // Later in the same step the camera goes on; an earlier look keeps it.
    window->furthestX = 0;
    window->lastOffset = -1;
    // 600 ms into the third quarter; the later call at 100 ms would lie behind this, so `centreX`
    // must stay where it is.
    ASSERT_TRUE(window->follow(2 * quarter, t, t + 600));
    double reached = window->centreX;
    ASSERT_TRUE(window->follow(2 * quarter, t, t + 100));
    EXPECT_DOUBLE_EQ(window->centreX, reached);

    // A fast tempo and long gaps neither overflow nor divide by zero.
    ASSERT_TRUE(score->tempo(0)->setBeatsPerMinute(999));
    ASSERT_TRUE(window->follow(8 * quarter, t, t + 100));
    EXPECT_TRUE(std::isfinite(window->centreX));
    // A start time of zero gets false.
    EXPECT_FALSE(window->follow(0, 0, t));
    // The window was made with `new` and no parent; `Destroy` ends it.
    window->Destroy();
}

TEST_F(ParallaxScoreTest, stavesLieOnDepthPlanesAndTheWheelMovesTheView)
{
    std::unique_ptr<MnScore> source = steppedScore();
    const int width = 400, height = 200;
    std::unique_ptr<ReGLHost> host(ReGLHost::newOffscreen(width, height));
    ASSERT_NE(host, nullptr);
    // Staves are appended until there are 1, then 4; each pass uses a new context on the same
    // offscreen host.
    for (int staves : {1, 4}) {
        while (source->staffCount() < staves)
            source->insertStaff(-1);
        ReParallax parallax;
        ASSERT_TRUE(parallax.createContext(host.get()));
        GePoint2d p = source->position();
        ASSERT_TRUE(parallax.render(source.get(), p.x + 40, p.y - source->height() / 2, 120, width, height));
        // Each staff lies 10 units deeper than the one before: 0 for one staff, −30 for four.
        EXPECT_DOUBLE_EQ(parallax.deepestDepth(), -10.0 * (staves - 1));
        // For one staff √3 × 24 × 2 ≈ 83.14, for four √3 × 54 × 2 ≈ 187.06.
        EXPECT_NEAR(parallax.visibleHalfWidth(), std::sqrt(3.0) * (24 + 10.0 * (staves - 1)) * 2.0, 1e-9);
        EXPECT_TRUE(frameVaries(readFrame(width, height))) << staves;
    }
    // An empty client draws nothing.
    ReParallax idle;
    // A client width of zero draws nothing and reports false.
    EXPECT_FALSE(idle.render(source.get(), 0, 0, 100, 0, 100));

    UiParallaxScore* window = new UiParallaxScore(nullptr, source.get(), 0, 0, nullptr);
    window->initCamera(800, 400);
    const double x = window->centreX, y = window->centreY, w = window->viewWidth;
    window->wheel(120, false, 800, 400);
    // One notch of 120 without the flag moves the centre right by a twentieth of the view width;
    // −120 moves it back.
    EXPECT_DOUBLE_EQ(window->centreX, x + w / 20);
    window->wheel(-120, false, 800, 400);
    EXPECT_DOUBLE_EQ(window->centreX, x);
    window->wheel(120, true, 800, 400);
    EXPECT_DOUBLE_EQ(window->centreY, y + 0.5 * w / 11);
    // With a client width of zero the wheel leaves the centre where it was.
    window->wheel(120, true, 0, 400);
    EXPECT_DOUBLE_EQ(window->centreY, y + 0.5 * w / 11);
    window->Destroy();
}

TEST_F(ParallaxScoreTest, theCommandOpensAWindowThatDrawsTheScore)
{
    // Builds a sample score with the sample tool and opens it at start.
    std::string sample = root + "/sample.qrv";
    ASSERT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
    ASSERT_TRUE(start({sample}));
    pump(5);
    bool opened = false;
    bool varied = false;
    int samples = -1;
    UiParallaxScore::setOpenedHook([&](UiParallaxScore& window) {
        opened = true;
        // Waits up to 20 yields for the canvas to show before drawing and reading its pixels.
        for (int round = 0; round < 20 && !window.canvas()->IsShownOnScreen(); ++round)
            wxYield();
        wxSize size = window.canvas()->GetClientSize();
        if (window.draw() && size.x > 0 && size.y > 0)
            varied = frameVaries(readWindowFrame(size.x, size.y));
        // Drawn with as many samples as the score view, so thin lines show.
        samples = window.canvas()->samples();
        // Ends the window's modal loop so that `cmdParallaxScore` returns.
        window.EndModal(wxID_CANCEL);
    });
    EdToolCommands::cmdParallaxScore();
    // The hook is cleared so that later openings run unwatched.
    UiParallaxScore::setOpenedHook(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(varied);
    ASSERT_NE(UiQuorvaneView::activeView(), nullptr);
    EXPECT_GT(UiQuorvaneView::activeView()->samples(), 0);
    EXPECT_EQ(samples, UiQuorvaneView::activeView()->samples());
    stop();
}
