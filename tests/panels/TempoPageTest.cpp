/*
 * Tests of the tempo page, UiTempoDlg, driven by control id through the in-memory control host of
 * PageFixture. A term radio with its molto and ma non troppo checks derives the beats per minute
 * from a table, while a typed number, the Other radio, a custom text and the beat unit pictures
 * change the marks without disturbing the rest. Each test loads one or more MnTempo marks of a
 * one-measure score into the page, then clicks or types and reads back both the marks and the
 * boxes. Undo steps are counted through steps(), after restartHistory() where setup edits must not
 * count.
 */
#include "model/MnScore.h"
#include "model/MnTempo.h"
#include "panels/UiTempoDlg.h"
#include "tests/panels/PageFixture.h"

namespace {

// Control ids of the tempo page.
constexpr int tempoBpmEdit = 1167;
constexpr int quarterPicture = 1154;
constexpr int firstTerm = 1229;
constexpr int otherRadio = 1249;
constexpr int moltoCheck = 1085;
constexpr int troppoCheck = 1087;
constexpr int customEdit = 1086;
constexpr int metronomeCheck = 1088;
// Term indices counted from firstTerm, so firstTerm + allegro is the id of the Allegro radio that
// the clicks below use.
constexpr int andante = 8;
constexpr int allegro = 14;

std::string shown(const MnTempo& mark)
{
    // Reads the mark's shown text as UTF-8 so expectations can compare it with plain string
    // literals.
    return mark.text().toNarrow(BcString::utf8CodePage);
}

// A second mark of the score, at its own tempo; null when refused.
MnTempo* addMark(MnScore* score, int beatsPerMinute)
{
    auto* mark = new MnTempo(score);
    score->tempoArray().add(mark);
    // The mark joins the score's tempo array before its tempo is set, so a refused tempo still
    // leaves it in the score; the null return only tells the caller to give up.
    return mark->setBeatsPerMinute(beatsPerMinute) ? mark : nullptr;
}

}

TEST(TempoPageMarkingTest, aTermAndItsQualifiersGiveTheTypicalBeatsPerMinute)
{
    struct Row
    {
        int term, molto, troppo, expected;
    };
    // Allegro alone gives 138, molto raises it to 156, ma non troppo lowers it to 120, and both
    // give 147; term 0 stays at 24 and term 19 at 200 whatever the qualifiers.
    const Row rows[] = {
        {allegro, 0, 0, 138}, {allegro, 1, 0, 156}, {allegro, 0, 1, 120}, {allegro, 1, 1, 147},
        {allegro, 2, 0, 156},  // a mixed qualifier counts as on
        {0, 0, 0, 24},         {0, 1, 0, 24},       {0, 1, 1, 24},       {19, 0, 0, 200},
        {19, 0, 1, 200},       {19, 1, 1, 200},     {andante, 0, 0, 92},
    };
    for (const Row& row : rows) {
        UiTempoDlg page;
        page.term = row.term;
        page.molto = row.molto;
        page.maNonTroppo = row.troppo;
        // The mixed flag is set beforehand so each row also checks that deriving a tempo clears
        // it.
        page.beatsPerMinuteMixed = true;
        page.tempoFromMarking();
        EXPECT_EQ(page.beatsPerMinute, row.expected) << row.term << " " << row.molto << row.troppo;
        EXPECT_FALSE(page.beatsPerMinuteMixed);
    }
    // otherTerm and -1 have no typical tempo, so tempoFromMarking must leave a preset 77 alone.
    for (int term : {UiTempoDlg::otherTerm, -1}) {
        UiTempoDlg page;
        page.term = term;
        page.beatsPerMinute = 77;
        page.tempoFromMarking();
        EXPECT_EQ(page.beatsPerMinute, 77) << "\"Other\" and a mixed term keep the number";
    }
    // beatUnitIndex must invert beatUnitTicks for every button, so a loaded beat unit selects the
    // button it came from; a tick count with no button maps to -1.
    for (int index = 0; index < UiTempoDlg::beatUnitCount; ++index)
        EXPECT_EQ(UiTempoDlg::beatUnitIndex(UiTempoDlg::beatUnitTicks(index)), index);
    EXPECT_EQ(UiTempoDlg::beatUnitIndex(4 * 60480), -1) << "a whole note has no button";
}

TEST_F(PageFixture, termsQualifiersAndOtherRebuildTheMarksText)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnTempo* mark = score->tempo(0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTempoDlg>(controls);
    ASSERT_TRUE(load(*page, {mark}));
    // A new score's first mark starts with no term, so Other is selected, with a quarter beat and
    // 96 beats per minute.
    EXPECT_EQ(controls->radioIndex(firstTerm), UiTempoDlg::otherTerm);
    EXPECT_EQ(controls->radioIndex(1159), 1) << "a quarter";
    EXPECT_EQ(controls->text(tempoBpmEdit), "96");

    // One click on a term rewrites term, tempo and text, and records a single undo step.
    controls->click(firstTerm + allegro);
    EXPECT_EQ(mark->term(), allegro);
    EXPECT_EQ(mark->beatsPerMinute(), 138);
    EXPECT_EQ(controls->text(tempoBpmEdit), "138");
    EXPECT_EQ(shown(*mark), "Allegro");
    EXPECT_EQ(steps(), 1);

    controls->click(moltoCheck);
    EXPECT_TRUE(mark->isMolto());
    EXPECT_EQ(mark->beatsPerMinute(), 156);
    EXPECT_EQ(shown(*mark), "Molto Allegro");
    controls->click(troppoCheck);
    // With molto already on, ma non troppo takes 156 down to the 147 of the row with both
    // qualifiers.
    EXPECT_EQ(mark->beatsPerMinute(), 147);
    EXPECT_EQ(shown(*mark), "Molto Allegro, ma non troppo");
    EXPECT_EQ(steps(), 3) << "one step per change";

    // Typing the number leaves the term and its qualifiers.
    controls->type(tempoBpmEdit, "100");
    EXPECT_EQ(mark->beatsPerMinute(), 100);
    EXPECT_EQ(mark->term(), allegro);
    EXPECT_TRUE(mark->isMolto());

    // Other sets the term to -1, and the text falls back to the number alone until a custom text
    // replaces it.
    controls->click(otherRadio);
    EXPECT_EQ(mark->term(), -1);
    EXPECT_EQ(mark->beatsPerMinute(), 100) << "\"Other\" keeps the number";
    EXPECT_EQ(shown(*mark), " = 100");
    controls->type(customEdit, "Swing");
    EXPECT_EQ(mark->customText(), BcString("Swing"));
    EXPECT_EQ(shown(*mark), "Swing");

    // The metronome check starts on for a new mark, so one click turns the display off.
    controls->click(metronomeCheck);
    EXPECT_FALSE(mark->showsMetronome());
}

TEST_F(PageFixture, aTermSetsMarksOfDifferentTempiAlike)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnTempo* first = score->tempo(0);
    MnTempo* second = addMark(score, 60);
    ASSERT_NE(second, nullptr);
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTempoDlg>(controls);
    ASSERT_TRUE(load(*page, {first, second}));
    // Marks at 96 and 60 differ, so the box shows *Various* and nothing is written until a number
    // or a term is chosen.
    EXPECT_EQ(controls->text(tempoBpmEdit), "*Various*");

    // Another control leaves each number.
    controls->click(metronomeCheck);
    EXPECT_EQ(first->beatsPerMinute(), 96);
    EXPECT_EQ(second->beatsPerMinute(), 60);

    // A term writes its typical tempo to every loaded mark, so both end at 92 and the box is no
    // longer mixed.
    controls->click(firstTerm + andante);
    EXPECT_EQ(first->beatsPerMinute(), 92);
    EXPECT_EQ(second->beatsPerMinute(), 92);
    EXPECT_EQ(controls->text(tempoBpmEdit), "92");
    EXPECT_EQ(shown(*second), "Andante");
}

TEST_F(PageFixture, aBeatUnitWithoutAButtonSurvivesOtherChanges)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnTempo* mark = score->tempo(0);
    // A whole-note beat has no picture button, so after loading no beat radio is set.
    ASSERT_TRUE(mark->setBeatUnit(4 * 60480));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTempoDlg>(controls);
    ASSERT_TRUE(load(*page, {mark}));
    EXPECT_EQ(controls->radioIndex(1159), -1);
    // A term and a typed number write back only what they change, leaving the buttonless beat unit
    // in the mark.
    controls->click(firstTerm + allegro);
    controls->type(tempoBpmEdit, "80");
    EXPECT_EQ(mark->beatUnit(), 4 * 60480);
    EXPECT_EQ(mark->beatsPerMinute(), 80);

    // Clicking the quarter picture replaces the beat with 60480 ticks and selects its radio again.
    controls->click(quarterPicture);
    EXPECT_EQ(mark->beatUnit(), 60480);
    EXPECT_EQ(controls->radioIndex(1159), 1);
}

TEST_F(PageFixture, typedBeatsPerMinuteAreStoredOnlyWithinOneTo999)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnTempo* mark = score->tempo(0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTempoDlg>(controls);
    ASSERT_TRUE(load(*page, {mark}));
    // The history restarts after loading, so steps() counts only the edits below.
    restartHistory();

    // 0 would divide playback and the score page by zero: while the user
    // types, it waits for more digits; left so, it is the least tempo.
    controls->type(tempoBpmEdit, "0");
    EXPECT_EQ(mark->beatsPerMinute(), 96);
    controls->type(tempoBpmEdit, "");
    EXPECT_EQ(mark->beatsPerMinute(), 96);
    EXPECT_EQ(steps(), 0) << "a number waiting records no undo step";
    // Left in the box, -5 counts as below range and is stored as the least tempo, 1, in one undo
    // step.
    controls->type(tempoBpmEdit, "-5");
    controls->leave(tempoBpmEdit);
    EXPECT_EQ(mark->beatsPerMinute(), 1) << "a minus sign makes the number too small, not positive";
    EXPECT_EQ(controls->text(tempoBpmEdit), "1");
    EXPECT_EQ(steps(), 1);

    // The box drops letters and keeps three digits, so 12a3 becomes 123 and 4567 becomes 456, each
    // stored at once.
    controls->type(tempoBpmEdit, "12a3");
    EXPECT_EQ(controls->text(tempoBpmEdit), "123");
    EXPECT_EQ(mark->beatsPerMinute(), 123);
    controls->type(tempoBpmEdit, "4567");
    EXPECT_EQ(controls->text(tempoBpmEdit), "456") << "three digits fit";
    EXPECT_EQ(mark->beatsPerMinute(), 456);
}

// While the user types, the box keeps the keystrokes; once the user is done
// with it, it shows the tempo the marks hold: the least where the number was
// below it, the old one where nothing was typed, "*Various*" again where they
// differed and nothing was typed.
TEST_F(PageFixture, leavingTheBpmBoxShowsTheTempoTheMarksHold)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnTempo* first = score->tempo(0);
    MnTempo* second = addMark(score, 60);
    ASSERT_NE(second, nullptr);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiTempoDlg>(controls);
    // Only the first mark is loaded at first, so the second keeps its 60 until both are loaded.
    ASSERT_TRUE(load(*page, {first}));

    controls->type(tempoBpmEdit, "0");
    EXPECT_EQ(controls->text(tempoBpmEdit), "0") << "typing keeps what is typed";
    EXPECT_EQ(first->beatsPerMinute(), 96);
    controls->leave(tempoBpmEdit);
    EXPECT_EQ(controls->text(tempoBpmEdit), "1");
    EXPECT_EQ(first->beatsPerMinute(), 1);

    // Enter on an emptied box stores nothing and shows the held tempo, 1, again.
    controls->type(tempoBpmEdit, "");
    controls->pressEnter(tempoBpmEdit);
    EXPECT_EQ(controls->text(tempoBpmEdit), "1");

    controls->type(tempoBpmEdit, "120");
    controls->leave(tempoBpmEdit);
    EXPECT_EQ(first->beatsPerMinute(), 120);
    EXPECT_EQ(controls->text(tempoBpmEdit), "120");

    // Reloading with both marks, at 120 and 60, makes the box mixed; an emptied box left writes
    // nothing, while 0 left writes the least tempo.
    ASSERT_TRUE(load(*page, {first, second}));
    controls->type(tempoBpmEdit, "");
    controls->leave(tempoBpmEdit);
    EXPECT_EQ(controls->text(tempoBpmEdit), "*Various*");
    EXPECT_EQ(first->beatsPerMinute(), 120);
    EXPECT_EQ(second->beatsPerMinute(), 60);
    controls->type(tempoBpmEdit, "0");
    controls->leave(tempoBpmEdit);
    EXPECT_EQ(controls->text(tempoBpmEdit), "1");
    EXPECT_EQ(second->beatsPerMinute(), 1);
}
