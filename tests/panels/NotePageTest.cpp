#include "model/MnCache.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "panels/UiNoteDlg.h"
#include "tests/panels/PageFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

MnChord* firstVoiceChord(MnScore* score, int measure, int index)
{
    return score->staff(0)->measure(measure)->voiceChords(0)[index];
}

}

TEST(NotePageValueTest, dottedValuesCountAsTwoThirdsForBeaming)
{
    struct Row
    {
        const char* name;
        int duration;
        int undotted;
        bool beamable;
    };
    const Row rows[] = {
        {"quarter", 60480, 60480, false},
        {"dotted quarter", 90720, 60480, false},
        {"eighth", 30240, 30240, true},
        {"dotted eighth", 45360, 30240, true},
        {"dotted sixteenth", 22680, 15120, true},
        {"half", 120960, 120960, false},
    };
    for (const Row& row : rows) {
        MnChord chord(nullptr, 0, 0, row.duration);
        EXPECT_EQ(UiNoteDlg::undottedValue(chord), row.undotted) << row.name;
        EXPECT_EQ(UiNoteDlg::isBeamable(chord), row.beamable) << row.name;
    }
}

TEST_F(PageFixture, theNotePageLoadsTheValuesOfTheNoteAndItsChord)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnChord* chord = firstVoiceChord(score, 0, 1);
    MnNote* note = chord->note(0);
    ASSERT_TRUE(note->setAccidental(-1));
    ASSERT_TRUE(chord->setStemDirection(-1));
    ASSERT_TRUE(chord->setBeamMode(2));
    note->setTied(true);
    ASSERT_TRUE(note->setTiePlacement(1));
    chord->setArticulations(0x01 | 0x40);
    note->setArpeggio(true);
    ASSERT_TRUE(note->setArpeggioType(2));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);
    ASSERT_TRUE(load(*page, {note}));
    struct Row
    {
        const char* name;
        int member;
        int shown;
        int expected;
    };
    const Row rows[] = {
        {"flat", page->accidental, controls->radioIndex(1002), 1},
        {"stem down", page->stem, controls->radioIndex(1005), 2},
        {"no beam", page->beam, controls->radioIndex(1008), 3},
        {"tied", page->tie, controls->check(1090), 1},
        {"tie above", page->tieSide, controls->radioIndex(1014), 2},
        {"staccatissimo", page->articulations[0], controls->check(1092), 1},
        {"staccato", page->articulations[1], controls->check(1093), 0},
        {"fermata", page->articulations[5], controls->check(1091), 1},
        {"arpeggio", page->arpeggio, controls->check(1104), 1},
        {"arrow down", page->arpeggioType, controls->radioIndex(1016), 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.member, row.expected) << row.name;
        EXPECT_EQ(row.shown, row.expected) << row.name;
    }
    EXPECT_FALSE(controls->isEnabled(1077)) << "a quarter takes no beam";
    EXPECT_FALSE(controls->isShown(1108)) << "no slash for a normal chord";
    EXPECT_TRUE(controls->isEnabled(1012)) << "tied: the side can be chosen";
    EXPECT_FALSE(controls->isEnabled(1020)) << "no slur: no side";
}

TEST_F(PageFixture, graceNotesAloneLoseTieAndArpeggioAndMixedSelectionsTieOnlyNormalNotes)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnMeasure* measure = score->staff(0)->measure(0);
    addGraceChords(measure, 0, 1, 1);
    MnNote* grace = measure->voiceChords(0)[1]->note(0);
    MnNote* normal = measure->voiceChords(0)[2]->note(0);
    ASSERT_TRUE(grace->chord()->isGrace());
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);

    ASSERT_TRUE(load(*page, {grace}));
    for (int id : {1085, 1083, 1090, 1094, 1103, 1104})
        EXPECT_FALSE(controls->isEnabled(id)) << id;
    EXPECT_TRUE(controls->isShown(1108));

    ASSERT_TRUE(load(*page, {grace, normal}));
    EXPECT_EQ(page->grace, 2);
    EXPECT_TRUE(controls->isShown(1108)) << "the slash box for the grace notes";
    EXPECT_TRUE(controls->isEnabled(1090));
    controls->click(1090);
    controls->click(1104);
    EXPECT_TRUE(normal->isTied());
    EXPECT_TRUE(normal->hasArpeggio());
    EXPECT_FALSE(grace->isTied());
    EXPECT_FALSE(grace->hasArpeggio());
}

TEST_F(PageFixture, aBeamChangeReachesOnlyTheBeamableNotesOfAMixedSelection)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnMeasure* measure = score->staff(0)->measure(0);
    fillVoice(measure, 0, 1, 30240);
    MnChord* eighth = measure->voiceChords(0)[0];
    MnScore* other = addScore(makeScore(1, 1));
    MnChord* quarterChord = firstVoiceChord(other, 0, 0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);
    ASSERT_TRUE(load(*page, {eighth->note(0), quarterChord->note(0)}));
    EXPECT_TRUE(controls->isEnabled(1077)) << "beamable mixed";
    controls->click(1011);  // no beam
    EXPECT_EQ(eighth->beamMode(), 2);
    EXPECT_EQ(quarterChord->beamMode(), -1);
}

TEST_F(PageFixture, accidentalNoneStoresThreeAndTheStoredOneChosenAgainChangesNothing)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnChord* chord = firstVoiceChord(score, 0, 0);
    MnNote* low = chord->note(0);
    MnNote* high = chord->addNote(4, 4, 3, false);
    ASSERT_TRUE(high->setAccidental(1));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);

    ASSERT_TRUE(load(*page, {high}));
    controls->click(1067);  // the sharp's picture: already stored
    EXPECT_EQ(high->accidental(), 1);
    EXPECT_EQ(chord->note(1), high) << "not sorted again";

    ASSERT_TRUE(load(*page, {low}));
    controls->click(1001);  // natural
    EXPECT_EQ(low->accidental(), 0);
    controls->click(1070);  // none
    EXPECT_EQ(low->accidental(), 3);
}

TEST_F(PageFixture, aMixedArticulationClickClearsItEverywhere)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnChord* a = firstVoiceChord(score, 0, 0);
    MnChord* b = firstVoiceChord(score, 0, 1);
    a->setArticulations(0x08);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);
    ASSERT_TRUE(load(*page, {a->note(0), b->note(0)}));
    EXPECT_EQ(controls->check(1096), 2);
    controls->click(1096);
    EXPECT_FALSE(a->hasArticulation(0x08));
    EXPECT_FALSE(b->hasArticulation(0x08));
    EXPECT_EQ(controls->check(1096), 0);
    controls->click(1075);  // its picture
    EXPECT_TRUE(a->hasArticulation(0x08) && b->hasArticulation(0x08));
}

// An accidental chosen on the page moves the note's sound as a transposition
// would: a flat on a guitar's open low E takes it off the neck, and the
// later E of the measure that the flat carries onto with it; both are told.
// Taking the flat off again, or a double sharp, leaves every note a fret.
TEST_F(PageFixture, anAccidentalThatTakesNotesOffTheNeckIsTold)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnStaff* staff = score->staff(0);
    staff->setTablature(new MnTablature(staff));
    MnMeasure* measure = staff->measure(0);
    constexpr int lowE = 31;  // the open low string, written an octave up
    MnNote* first = putNote(measure, 0, 0, MnTicksQuarter, 2, 3);
    MnNote* later = putNote(measure, 0, 2 * MnTicksQuarter, MnTicksQuarter, 2, 3);
    ASSERT_TRUE(first && later);
    ASSERT_EQ(later->keyNumber(), lowE);
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);
    ASSERT_TRUE(load(*page, {first}));
    struct Step
    {
        const char* name;
        int picture;
        int laterKey;
        const char* notice;  // null: none
    };
    const Step steps[] = {
        {"a flat", 1064, lowE - 1, "Notes without a fret on the tablature: 2, the first in measure 1"},
        {"no accidental", 1070, lowE, nullptr},
        {"a double sharp", 1068, lowE + 2, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        context.notices.clear();
        controls->click(step.picture);
        EXPECT_EQ(later->keyNumber(), step.laterKey);
        std::vector<std::string> told;
        for (const BcString& text : context.notices)
            told.push_back(text.toNarrow(BcString::utf8CodePage));
        EXPECT_EQ(told, step.notice ? std::vector<std::string>{step.notice} : std::vector<std::string>{});
    }
}

// The page's tie box and accidentals keep a tie between two notes of one
// pitch: a tie asked for where no note of the pitch comes before is not
// written; a note that takes another pitch ends the tie into the next, and
// its own tie from the note before, unless both notes take the same pitch.
// Each click is one undo step that Undo and Redo give back.
TEST_F(PageFixture, theTieBoxAndTheAccidentalsTieOnlyNotesOfOnePitch)
{
    // Quarter notes D4 E4 F4 C4 | C4 C4 C4 G4, no pitch of the first three
    // or the last twice, so that no tie rings on from further back. The
    // notes looked at: the staff's first, the last of the first measure, the
    // first two of the second (a sign carries from the one to the other)
    // and the G.
    MnScore* score = addScore(makeScore(1, 2));
    for (int chord = 0; chord < 3; ++chord)
        ASSERT_TRUE(firstVoiceChord(score, 0, chord)->note(0)->setStep(chord + 1));
    ASSERT_TRUE(firstVoiceChord(score, 1, 3)->note(0)->setStep(4));
    restartHistory();
    const std::pair<int, int> places[] = {{0, 0}, {0, 3}, {1, 0}, {1, 1}, {1, 3}};
    auto note = [&](int place) {
        MnScore* now = static_cast<MnScore*>(document.works()[1]);
        return firstVoiceChord(now, places[place].first, places[place].second)->note(0);
    };
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);
    constexpr int tieCheck = 1090, natural = 1001, sharp = 1003;

    struct Step
    {
        const char* name;
        std::vector<int> selected;
        int control;
        // Tied flags of the five notes afterwards.
        std::vector<bool> tied;
    };
    const Step clicks[] = {
        {"a tie from the C before, over the bar line", {2}, tieCheck, {false, false, true, false, false}},
        {"no tie with nothing before", {0}, tieCheck, {false, false, true, false, false}},
        {"no tie from another pitch", {4}, tieCheck, {false, false, true, false, false}},
        {"the C held on from a note made C sharp is struck", {1}, sharp, {false, false, false, false, false}},
        {"a C sharp after the C sharp", {2}, sharp, {false, false, false, false, false}},
        {"a tie from the C sharp", {2}, tieCheck, {false, false, true, false, false}},
        {"a C that the sharp carries onto, tied", {3}, tieCheck, {false, false, true, true, false}},
        {"made natural, it is held on from no C sharp", {3}, natural, {false, false, true, false, false}},
        {"both notes of the tie made natural keep it", {1, 2}, natural, {false, false, true, false, false}},
    };
    for (const Step& step : clicks) {
        SCOPED_TRACE(step.name);
        const BcArray<unsigned char> before = bytes();
        const int recorded = steps();
        if (step.selected.size() == 1) {
            ASSERT_TRUE(load(*page, {note(step.selected[0])}));
        } else {
            ASSERT_TRUE(load(*page, {note(step.selected[0]), note(step.selected[1])}));
        }
        controls->click(step.control);
        std::vector<bool> tied;
        for (int place = 0; place < 5; ++place)
            tied.push_back(note(place)->isTied());
        EXPECT_EQ(tied, step.tied);
        if (steps() > recorded) {
            const BcArray<unsigned char> after = bytes();
            ASSERT_TRUE(document.stepUndo());
            EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
            ASSERT_TRUE(document.stepRedo());
            EXPECT_TRUE(sameBytes(bytes(), after)) << "Redo";
        }
    }
    EXPECT_EQ(note(1)->keyNumber(), note(2)->keyNumber());
}

// A note tied on to the one before sings no syllable of its own: the tie box
// takes the syllable of the note it ties off its line, so that the words
// after it stay on the notes that sang them, and the box cleared again
// strikes the note, which then sings nothing. Undo gives each step back.
TEST_F(PageFixture, theTieBoxKeepsTheWordsOnTheirNotes)
{
    // Quarter notes D4 E4 F4 C4 | C4 C4 C4 G4, a syllable on each.
    MnScore* score = addScore(makeScore(1, 2));
    for (int chord = 0; chord < 3; ++chord)
        ASSERT_TRUE(firstVoiceChord(score, 0, chord)->note(0)->setStep(chord + 1));
    ASSERT_TRUE(firstVoiceChord(score, 1, 3)->note(0)->setStep(4));
    MnLyric* verse = score->staff(0)->addLyric(0, 0);
    ASSERT_TRUE(verse && verse->setText(BcString("a b c d e f g h")));
    restartHistory();
    // Each syllable sung with the quarter (from the staff's start) of its
    // first chord, over all the lines of the verse.
    auto sung = [&] {
        MnCache scope;
        const MnStaff* staff = static_cast<MnScore*>(document.works()[1])->staff(0);
        std::string out;
        for (int l = 0; l < staff->lyricArray().count(); ++l) {
            const MnLyric* lyric = staff->lyricArray()[l];
            MnLyricIterator walk(lyric);
            for (walk.begin(); !walk.atEnd(); walk.next()) {
                const BcString syllable = lyric->syllable(walk.syllable);
                out += (out.empty() ? "" : " ") + std::string(1, char(syllable[0])) +
                       std::to_string(walk.start->staffTime() / 60480);
            }
        }
        return out;
    };
    auto firstOfSecondMeasure = [&] {
        return firstVoiceChord(static_cast<MnScore*>(document.works()[1]), 1, 0)->note(0);
    };
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiNoteDlg>(controls);
    constexpr int tieCheck = 1090;

    const BcArray<unsigned char> untied = bytes();
    ASSERT_TRUE(load(*page, {firstOfSecondMeasure()}));
    context.notices.clear();
    controls->click(tieCheck);
    ASSERT_TRUE(firstOfSecondMeasure()->isTied());
    EXPECT_EQ(sung(), "a0 b1 c2 d3 f5 g6 h7") << "tied over the bar line";
    // The word it sang is gone from the verse: the status bar says so.
    ASSERT_EQ(context.notices.size(), 1u);
    const std::string said = context.notices[0].toNarrow(BcString::utf8CodePage);
    EXPECT_EQ(said.rfind("Syllables taken out of the words: 1.", 0), 0u) << said;
    const BcArray<unsigned char> tied = bytes();

    ASSERT_TRUE(load(*page, {firstOfSecondMeasure()}));
    context.notices.clear();
    controls->click(tieCheck);
    ASSERT_FALSE(firstOfSecondMeasure()->isTied());
    EXPECT_EQ(sung(), "a0 b1 c2 d3 f5 g6 h7") << "struck again, the note sings nothing";
    EXPECT_TRUE(context.notices.empty()) << "no word went";

    ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(bytes(), tied));
    ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(bytes(), untied));
    EXPECT_EQ(sung(), "a0 b1 c2 d3 e4 f5 g6 h7");
}
