/*
 * Tests the staff commands for grouping staves, adding lyrics and adding a tablature. Each test
 * builds a score through the fixture and restarts the history. It then selects elements and calls
 * one static command. The checks cover the model it changed, what it left selected, the hint ids
 * in `context.hints`, any notices, and the number of undo steps the fixture's `steps()` reports.
 * The `tuning` helper turns a tablature's open strings into text, so each expected tuning reads as
 * one string.
 */
#include "EdCommandFixture.h"

#include "commands/EdStaffCommands.h"
#include "model/MnLyric.h"
#include "model/MnPartGroup.h"
#include "model/MnTablature.h"
#include "model/VoiceBuilder.h"

#include <string>
#include <vector>

namespace {

using EdStaffCommandsTest = EdCommandFixture;

// A tablature's open strings as "E5 B4 G4", sharps and flats after the letter.
std::string tuning(const MnTablature* tablature)
{
    std::string out;
    for (int i = 0; i < tablature->stringCount(); ++i) {
        const MnTablature::Tuning& t = tablature->tuning(i);
        if (!out.empty())
            out += ' ';
        // `step` indexes "CDEFGAB", so step 0 is C. The pane letters in the fretboard test count
        // from A instead. The sign of `accidental` alone chooses "b" or "#", and a natural adds
        // nothing.
        out += "CDEFGAB"[t.step];
        out += t.accidental < 0 ? "b" : t.accidental > 0 ? "#" : "";
        out += std::to_string(t.octave);
    }
    return out;
}

}

TEST_F(EdStaffCommandsTest, groupCoversTheSelectedStavesOfTheLastSelectedStaffsScore)
{
    struct Case
    {
        std::vector<int> staves;
        bool tablatureSelected;
        int first, count, type; // count 0: no group
        bool hint, coversTablature;
    };
    // Per the table, the group spans from the lowest to the highest selected staff whatever the
    // selection order. So {0, 3} and {3, 0} both give first 0 and count 4, including the
    // unselected staves between them. A lone staff gets a group only when its tablature is
    // selected too, and that group covers the tablature. A lone staff or an empty selection gives
    // a hint instead.
    const Case cases[] = {
        {{0, 1}, false, 0, 2, 0, false, false},
        {{0, 3}, false, 0, 4, 1, false, false},
        {{3, 0}, false, 0, 4, 1, false, false},
        {{2}, true, 2, 1, 1, false, true},
        {{2}, false, 0, 0, 0, true, false},
        {{}, false, 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Every case starts from a fresh document, so a group left by an earlier case cannot cross
        // or block the next one.
        ASSERT_TRUE(document.OnNewDocument());
        context.hints.clear();
        MnScore* score = addScore(makeScore(4, 1));
        // Staff 2 always has a tablature, so the case that selects it has one to add.
        score->staff(2)->setTablature(new MnTablature(score->staff(2)));
        // The history restarts after the setup, so `steps()` counts only what `cmdGroup` records.
        restartHistory();
        selection().clear();
        for (int s : c.staves)
            selection().add(score->staff(s));
        if (c.tablatureSelected)
            selection().add(score->staff(2)->tablature());
        EdStaffCommands::cmdGroup();
        // The hint id is compared only as a number.
        EXPECT_EQ(context.hints, c.hint ? std::vector<unsigned>{32839} : std::vector<unsigned>{});
        if (c.count == 0) {
            EXPECT_EQ(score->partGroupCount(), 0);
            // A refused group records no undo step.
            EXPECT_EQ(steps(), 0);
            continue;
        }
        ASSERT_EQ(score->partGroupCount(), 1);
        MnPartGroup* group = score->partGroup(0);
        EXPECT_EQ(group->firstStaff(), c.first);
        EXPECT_EQ(group->staffCount(), c.count);
        EXPECT_EQ(group->bracketType(), c.type);
        EXPECT_EQ(group->coversTablature(), c.coversTablature);
        ASSERT_EQ(selection().count(), 1);
        EXPECT_EQ(selection().element(0), group);
        EXPECT_EQ(steps(), 1);
    }
}

TEST_F(EdStaffCommandsTest, aGroupThatWouldCrossAnotherIsRefusedSilently)
{
    // The existing group covers staves 1 and 2. A group of staves 0 and 1 would share staff 1 with
    // it without containing it.
    MnScore* score = addScore(makeScore(4, 1));
    ASSERT_NE(score->addPartGroup(1, 2), nullptr);
    restartHistory();
    // The byte snapshot is compared afterwards, which shows the refusal changed nothing in the
    // saved document.
    const auto before = bytes();
    select({score->staff(0), score->staff(1)});
    EdStaffCommands::cmdGroup();
    EXPECT_EQ(score->partGroupCount(), 1);
    EXPECT_TRUE(context.hints.empty());
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(sameBytes(before, bytes()));
}

TEST_F(EdStaffCommandsTest, lyricsStartAtTheOneSelectedChordOrNote)
{
    MnScore* score = addScore(makeScore(1, 2, 3));
    MnMeasure* measure = score->staff(0)->measure(1);
    MnChord* chord = measure->voiceChords(0)[2];

    // Three notes of one chord are not one chord or note. The command gives a hint and adds no
    // lyric.
    select({chord->note(0), chord->note(1), chord->note(2)});
    EdStaffCommands::cmdLyrics();
    EXPECT_EQ(context.hints, std::vector<unsigned>{33092});
    EXPECT_EQ(score->staff(0)->lyricArray().count(), 0);

    // The chord itself is picked first, and then one of its notes. Both picks point at the same
    // chord.
    for (MnElement* picked : {static_cast<MnElement*>(chord), static_cast<MnElement*>(chord->note(1))}) {
        select({picked});
        EdStaffCommands::cmdLyrics();
    }
    // The second lyric at the same chord is the staff's to refuse or keep.
    ASSERT_GE(score->staff(0)->lyricArray().count(), 1);
    MnLyric* lyric = score->staff(0)->lyricArray()[0];
    EXPECT_EQ(lyric->start(), measure->startTime() + chord->time());
    EXPECT_EQ(lyric->voice(), 0);
    EXPECT_TRUE(lyric->text() == BcString("La"));
    EXPECT_EQ(lyric->firstChord(), chord);
    ASSERT_EQ(selection().count(), 1);
    EXPECT_TRUE(selection().element(0)->isKindOf(MnLyric::staticClass()));
    // Each accepted lyric is one step, so the step count follows however many lyrics the staff
    // kept.
    EXPECT_EQ(steps(), score->staff(0)->lyricArray().count());
}

TEST_F(EdStaffCommandsTest, lyricsOnNotesThatCarryWordsStartANewVerseOnARowBelow)
{
    MnScore* score = addScore(makeScore(1, 2, 1));
    MnStaff* staff = score->staff(0);
    MnMeasure* measure = staff->measure(0);
    MnChord* first = measure->voiceChords(0)[0];
    MnChord* later = measure->voiceChords(0)[1];
    // The lyric at the first chord carries several syllables. The cases expect `later` to count as
    // a note carrying words.
    MnLyric* sung = staff->addLyric(measure->startTime() + first->time(), 0);
    ASSERT_TRUE(sung->setText(BcString("Glo - ri - a")));
    restartHistory();

    struct Case
    {
        MnChord* chord;
        int verse;
    } cases[] = {{later, 2}, {later, 3}};
    for (const Case& c : cases) {
        select({c.chord});
        EdStaffCommands::cmdLyrics();
        ASSERT_EQ(selection().count(), 1);
        const MnLyric* made = static_cast<const MnLyric*>(selection().element(0));
        EXPECT_EQ(made->passThrough(), c.verse);
        for (int i = 0; i < staff->lyricArray().count(); ++i) {
            const MnLyric* other = staff->lyricArray()[i];
            if (other != made) {
                // A smaller y is lower, so the new lyric must sit under every other lyric row on
                // the staff.
                EXPECT_LT(made->position().y, other->position().y) << "below every row over its notes";
            }
        }
    }
    // Notes without words start verse 1 where a new line stands.
    select({staff->measure(1)->voiceChords(0)[0]});
    EdStaffCommands::cmdLyrics();
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(static_cast<const MnLyric*>(selection().element(0))->passThrough(), 1);
}

TEST_F(EdStaffCommandsTest, aNewTablatureIsTunedLikeTheFretboardPaneWhileItShows)
{
    EdContext::VisibleFretboard bass;
    bass.stringCount = 4;
    const int letters[] = {6, 3, 0, 4}; // G D A E, counted from A
    const int octaves[] = {3, 3, 2, 2};
    for (int i = 0; i < 4; ++i) {
        bass.letter[i] = letters[i];
        bass.octave[i] = octaves[i];
    }
    bass.frets = 20;
    // The capo pane starts as a copy of the bass pane and then overrides its string count,
    // letters, octaves, frets and capo.
    EdContext::VisibleFretboard capo = bass;
    capo.stringCount = 6;
    const int guitar[] = {4, 1, 6, 3, 0, 4};
    const int guitarOctaves[] = {5, 4, 4, 4, 3, 3};
    for (int i = 0; i < 6; ++i) {
        capo.letter[i] = guitar[i];
        capo.octave[i] = guitarOctaves[i];
    }
    capo.letter[2] = 6 + 14; // G sharp
    capo.letter[1] = 1 + 7;  // B flat
    capo.frets = 19;
    capo.capoOn = true;
    capo.capoFret = 3;

    struct Case
    {
        bool shown;
        EdContext::VisibleFretboard pane;
        const char* strings;
        int frets;
        bool capoOn;
        int capoFret;
    };
    // When the pane is hidden, the tablature gets six strings in E5 to E3, 19 frets and no capo
    // with capo fret 1, whatever the pane holds. When the pane is shown, its strings, frets and
    // capo are copied. The expected G#4 and Bb4 show the offsets of 14 and 7 on a pane letter
    // coming out as sharp and flat.
    const Case cases[] = {
        {false, bass, "E5 B4 G4 D4 A3 E3", 19, false, 1},
        {true, bass, "G3 D3 A2 E2", 20, false, 1},
        {true, capo, "E5 Bb4 G#4 D4 A3 E3", 19, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        ASSERT_TRUE(document.OnNewDocument());
        MnScore* score = addScore(makeScore(2, 1));
        context.fretboardShown = c.shown;
        context.fretboard = c.pane;
        select({score->staff(1)});
        EdStaffCommands::cmdTablature();
        MnTablature* tablature = score->staff(1)->tablature();
        ASSERT_NE(tablature, nullptr);
        EXPECT_EQ(tuning(tablature), c.strings);
        EXPECT_EQ(tablature->frets(), c.frets);
        EXPECT_EQ(tablature->isCapoOn(), c.capoOn);
        EXPECT_EQ(tablature->capoFret(), c.capoFret);
        // Only the selected staff gets a tablature.
        EXPECT_EQ(score->staff(0)->tablature(), nullptr);
        ASSERT_EQ(selection().count(), 1);
        EXPECT_EQ(selection().element(0), tablature);
        EXPECT_EQ(steps(), 1);
        EXPECT_TRUE(context.notices.empty()) << "every C4 has its fret";
    }
}

// A new tablature that has no fret for some notes says so; the notes stay.
TEST_F(EdStaffCommandsTest, aNewTablatureTellsOfTheNotesItHasNoFretFor)
{
    MnScore* score = addScore(makeScore(1, 2));
    VoiceBuilder(score->staff(0)->measure(1), 0).note(MnTicksPerWhole, 1, 3);  // D3, below the low E
    restartHistory();
    select({score->staff(0)});
    EdStaffCommands::cmdTablature();
    ASSERT_NE(score->staff(0)->tablature(), nullptr);
    // The notice counts the notes without a fret and names the measure of the first one by its
    // one-based number.
    ASSERT_EQ(context.notices.size(), 1u);
    EXPECT_EQ(std::string(context.notices[0].toNarrow(BcString::utf8CodePage)),
              "Notes without a fret on the tablature: 1, the first in measure 2");
    // The note without a fret stays in its chord.
    EXPECT_EQ(score->staff(0)->measure(1)->voiceChords(0)[0]->noteCount(), 1);
}

TEST_F(EdStaffCommandsTest, aStaffWithATablatureHasItSelectedWithoutAStep)
{
    MnScore* score = addScore(makeScore(2, 1));
    MnTablature* existing = new MnTablature(score->staff(0));
    score->staff(0)->setTablature(existing);
    restartHistory();
    // The same staff selected twice counts as one staff. Its existing tablature becomes the
    // selection and no step is recorded.
    select({score->staff(0), score->staff(0)});
    EdStaffCommands::cmdTablature();
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), existing);
    EXPECT_EQ(steps(), 0);

    // A measure alone is not a staff, so the command gives a hint.
    select({score->staff(0)->measure(0)});
    EdStaffCommands::cmdTablature();
    EXPECT_EQ(context.hints, std::vector<unsigned>{33095});
}
