/*
 * Tests the score page. It covers the static duration formatter, the note, chord and staff counts
 * gathered from a score, the statistics a loaded sheet shows, and how the scale edit, slider and
 * reset write to one or several scores. The fixture tests add scores to the fixture's document,
 * build a page on a memory control host and load elements into it. They then drive controls by id
 * and read the model back, with undo steps counted through the fixture's steps().
 */
#include "model/MnSheetMusic.h"
#include "model/MnTempo.h"
#include "panels/UiScoreDlg.h"
#include "tests/panels/PageFixture.h"

TEST(ScorePageStatisticsTest, theDurationIsShownInSecondsOrMinutesAtTheStartingTempo)
{
    // A measure here is four beats of 60480 ticks, the beat unit most rows use.
    constexpr long long measure = 4 * 60480;
    struct Row
    {
        const char* name;
        long long ticks;
        int beatUnit, beatsPerMinute;
        const char* shown;
    };
    // Worked: 4 measures are 16 beats, and 16 beats at 96 per minute take 10 s, shown 10:000. 32
    // measures are 128 beats, 80 s, shown 1:20:000 once a minute is reached. 95 beats at 96 take
    // 59.375 s. The 64-bit row has 241920000000 one-tick beats at 120 per minute, 2016000000
    // minutes. A zero beat unit or tempo shows a dash.
    const Row rows[] = {
        {"4 measures at 96", 4 * measure, 60480, 96, "10:000"},
        {"4 measures at 48", 4 * measure, 60480, 48, "20:000"},
        {"32 measures at 96", 32 * measure, 60480, 96, "1:20:000"},
        {"just under a minute", 95 * 60480, 60480, 96, "59:375"},
        {"long enough to need 64 bits", 1000000LL * measure, 1, 120, "2016000000:00:000"},
        {"no beat unit", measure, 0, 96, "-"},
        {"no tempo", measure, 60480, 0, "-"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UiScoreDlg::duration(row.ticks, row.beatUnit, row.beatsPerMinute), row.shown) << row.name;
}

TEST_F(PageFixture, tiedNotesCountOnceAndChordsCountTheirOnsetsAcrossStaves)
{
    MnScore* score = addScore(makeScore(2, 1, 0));
    MnMeasure* top = score->staff(0)->measure(0);
    MnMeasure* bottom = score->staff(1)->measure(0);
    fillVoice(top, 1, 0, 120960);
    fillVoice(bottom, 1, 0, 120960);
    ASSERT_NE(putNote(top, 0, 0, 60480, 0, 4), nullptr);
    MnNote* tied = putNote(top, 0, 60480, 60480, 0, 4);
    ASSERT_NE(tied, nullptr);
    tied->setTied(true);
    UiScoreDlg::Statistics counts = UiScoreDlg::statistics(*score);
    // Both placed notes count as untied, but the second is tied on, so it adds no note and no
    // chord of its own.
    EXPECT_EQ(counts.untied, 2);
    EXPECT_EQ(counts.notes, 1);
    EXPECT_EQ(counts.chords, 1);

    // A three-note chord and a note of the other staff at its time.
    MnChord* chord = chordAt(top, 0, 60480 * 2);
    ASSERT_NE(putNote(top, 0, 60480 * 2, 60480, 0, 5), nullptr);
    chord = chordAt(top, 0, 60480 * 2);
    ASSERT_NE(chord, nullptr);
    chord->addNote(2, 5, 3, false);
    chord->addNote(4, 5, 3, false);
    ASSERT_NE(putNote(bottom, 0, 60480 * 2, 60480, 0, 3), nullptr);
    counts = UiScoreDlg::statistics(*score);
    // The three-note chord adds three notes and the bottom staff's note one more; all sound at one
    // time, so together they add a single chord.
    EXPECT_EQ(counts.notes, 1 + 4);
    EXPECT_EQ(counts.chords, 1 + 1);
    EXPECT_EQ(counts.staves, 2);
    EXPECT_EQ(counts.measures, 1);
    EXPECT_EQ(counts.systems, 1) << "a free score";
    // 2:500 is what duration gives for one measure of four 60480-tick beats at 96 per minute: 4/96
    // of a minute, 2.5 s.
    EXPECT_EQ(counts.duration, "2:500");
}

TEST_F(PageFixture, theScorePageShowsItsScoresStatisticsAndASheetsSystems)
{
    auto* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    // Restarting the history after adding the sheet leaves only the page's own edits in steps().
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiScoreDlg>(controls);
    ASSERT_TRUE(load(*page, {sheet->score()}));
    EXPECT_EQ(controls->text(1191), std::to_string(sheet->systemCount()));
    EXPECT_EQ(controls->text(1184), "4");
    // The same texts as the first two duration rows, before and after the tempo drops to 48.
    EXPECT_EQ(controls->text(1180), "10:000");
    sheet->score()->tempo(0)->setBeatsPerMinute(48);
    ASSERT_TRUE(load(*page, {sheet->score()}));
    EXPECT_EQ(controls->text(1180), "20:000");
}

TEST_F(PageFixture, mixedScalesStayUntilTheScaleItselfChanges)
{
    MnScore* a = addScore(makeScore(1, 1));
    MnScore* b = addScore(makeScore(1, 1));
    ASSERT_TRUE(a->setScale(0.8));
    ASSERT_TRUE(b->setScale(1.2));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiScoreDlg>(controls);
    ASSERT_TRUE(load(*page, {a, b}));
    // Scores at different scales show the Various text instead of a number.
    EXPECT_EQ(controls->text(1086), "*Various*");

    controls->click(1194);  // show staff
    // A change through another control leaves the mixed scales unwritten.
    EXPECT_DOUBLE_EQ(a->scale(), 0.8);
    EXPECT_DOUBLE_EQ(b->scale(), 1.2);

    controls->moveSlider(1329, 90);
    EXPECT_DOUBLE_EQ(a->scale(), 0.9);
    EXPECT_DOUBLE_EQ(b->scale(), 0.9);
    EXPECT_EQ(controls->text(1086), "90");

    // A typed 200 is held at 150 in each score, while the edit keeps the typed text.
    controls->type(1086, "200");
    EXPECT_DOUBLE_EQ(a->scale(), 1.5) << "held in 50..150";
    EXPECT_EQ(controls->text(1086), "200");
    // 30 is below the range but could still grow into a valid number, so nothing is written until
    // the edit is left; leaving then clamps it to 50 and shows 50.
    controls->type(1086, "30");
    EXPECT_DOUBLE_EQ(b->scale(), 1.5) << "below the range, it waits for more digits";
    controls->leave(1086);
    EXPECT_DOUBLE_EQ(b->scale(), 0.5);
    EXPECT_EQ(controls->text(1086), "50");

    // Reset writes both scores in a single undo step.
    int before = steps();
    controls->click(1330);  // reset
    EXPECT_EQ(steps(), before + 1);
    EXPECT_DOUBLE_EQ(a->scale(), 1.0);
    EXPECT_DOUBLE_EQ(b->scale(), 1.0);

    ASSERT_TRUE(a->setScale(0.8));
    // Reloading a single score shows its own scale as a percentage.
    ASSERT_TRUE(load(*page, {a}));
    EXPECT_EQ(controls->text(1086), "80");
}

TEST_F(PageFixture, aScaleBelowTheRangeStaysUntilTheScaleItselfChanges)
{
    // As an imported score taller than its page is drawn.
    MnScore* score = addScore(makeScore(1, 1));
    ASSERT_TRUE(score->setScale(0.43));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiScoreDlg>(controls);
    ASSERT_TRUE(load(*page, {score}));
    EXPECT_EQ(controls->text(1086), "43");
    // Clicking another control must not pull a scale of 0.43 up into the 50..150 range; only
    // moving the slider writes it.
    controls->click(1178);  // show starting tempo
    EXPECT_FALSE(score->showsStartingTempo());
    EXPECT_DOUBLE_EQ(score->scale(), 0.43);
    controls->moveSlider(1329, 60);
    EXPECT_DOUBLE_EQ(score->scale(), 0.6);
}
