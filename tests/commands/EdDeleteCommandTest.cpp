#include "EdCommandFixture.h"

#include "commands/EdClipboardCommands.h"
#include "commands/EdDeleteCommand.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaffChange.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class EdDeleteCommandTest : public EdCommandFixture
{
};

MnChord* chordOf(MnScore* score, int measure, int index)
{
    return score->staff(0)->measure(measure)->voiceChords(0)[index];
}

std::string lyricLetters(const BcString& text)
{
    std::string out;
    for (int i = 0; i < text.length(); ++i)
        out += char(text[i]);
    return out;
}

// Each syllable of the line with the quarter (counted from the staff's
// start) of the chord that sings it.
std::vector<std::pair<std::string, int>> sungOn(const MnLyric* lyric)
{
    std::vector<std::pair<std::string, int>> sung;
    MnLyricIterator walk(lyric);
    for (walk.begin(); !walk.atEnd(); walk.next())
        sung.emplace_back(lyricLetters(lyric->syllable(walk.syllable)), walk.start->staffTime() / 60480);
    return sung;
}

}

// Each row builds its selection in a fresh one-staff score of two measures,
// deletes, and checks what stays selected and whether a step was recorded.
TEST_F(EdDeleteCommandTest, whatEachDeletionLeavesSelected)
{
    struct Case
    {
        const char* name;
        // Selects and answers the elements expected selected afterwards.
        std::function<std::vector<MnElement*>(MnScore*)> select;
        bool recorded;
        bool scoreGoes;
    };
    auto noteOf = [](MnChord* chord) { return chord->note(0); };
    const Case cases[] = {
        {"a chord's only note leaves its rest selected",
         [&](MnScore* score) {
             MnChord* chord = chordOf(score, 0, 1);
             select({noteOf(chord)});
             return std::vector<MnElement*>{chord};
         },
         true, false},
        {"a grace chord's only note selects the grace chord before",
         [&](MnScore* score) {
             addGraceChords(score->staff(0)->measure(0), 0, 1, 2);
             select({noteOf(chordOf(score, 0, 2))});
             return std::vector<MnElement*>{noteOf(chordOf(score, 0, 1))};
         },
         true, false},
        {"the first grace chord selects the chord after",
         [&](MnScore* score) {
             addGraceChords(score->staff(0)->measure(0), 0, 1, 2);
             select({noteOf(chordOf(score, 0, 1))});
             return std::vector<MnElement*>{noteOf(chordOf(score, 0, 2))};
         },
         true, false},
        {"a plain rest stays selected",
         [&](MnScore* score) {
             MnChord* rest = chordOf(score, 0, 0);
             rest->clearNotes();
             select({rest});
             return std::vector<MnElement*>{rest};
         },
         false, false},
        {"the only staff of a free score takes the score work",
         [&](MnScore* score) {
             select({score->staff(0)});
             return std::vector<MnElement*>{};
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document.OnNewDocument());
        MnScore* score = addScore(makeScore(1, 2));
        std::vector<MnElement*> expected = c.select(score);
        restartHistory();
        context.noteInput().inputDuration = 60480;

        EdDeleteCommand::cmdDelete();
        ASSERT_EQ(selection().count(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(selection().element(int(i)), expected[i]);
        EXPECT_EQ(steps(), c.recorded ? 1 : 0);
        EXPECT_EQ(context.noteInput().inputDuration, c.recorded ? 0 : 60480);
        EXPECT_EQ(document.works().count(), c.scoreGoes ? 1 : 2);
    }
}

TEST_F(EdDeleteCommandTest, theOnlyStaffOfASheetsScoreStaysSelected)
{
    MnSheetMusic* sheet = new MnSheetMusic();
    sheet->setScore(makeScore(1, 1));
    ASSERT_TRUE(document.addWork(sheet));
    restartHistory();
    MnStaff* staff = sheet->score()->staff(0);
    select({staff});
    EdDeleteCommand::cmdDelete();
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), staff);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(sheet->score()->staffCount(), 1);
}

// Re-barring remakes the measures after a time change, so a measure behind
// one, or the measure that starts at it, is deleted before the change,
// whichever was selected first.
TEST_F(EdDeleteCommandTest, aMeasureGoesBeforeATimeChangeInEitherOrder)
{
    auto build = [](MnScore* score) {
        MnStaff* staff = score->staff(0);
        EXPECT_TRUE(staff->insertStaffChange(staff->measureStartTime(2)));
        EXPECT_TRUE(staff->change(0)->setTime(MnTime3_4));
    };
    for (int index : {2, 3}) {
        std::unique_ptr<MnScore> model(makeScore(1, 4));
        build(model.get());
        ASSERT_TRUE(model->staff(0)->removeChild(model->staff(0)->measure(index)));
        // The measure at the change may take the change with it.
        if (model->staff(0)->changeCount() > 0) {
            ASSERT_TRUE(model->staff(0)->removeChild(model->staff(0)->change(0)));
        }
        const int expectedMeasures = model->staff(0)->measureCount();
        const int expectedTicks = model->staff(0)->totalTicks();

        for (bool changeFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "measure " << index << (changeFirst ? ", change first" : ""));
            ASSERT_TRUE(document.OnNewDocument());
            MnScore* score = addScore(makeScore(1, 4));
            build(score);
            restartHistory();
            MnStaff* staff = score->staff(0);
            MnElement* change = staff->change(0);
            MnElement* measure = staff->measure(index);
            if (changeFirst)
                select({change, measure});
            else
                select({measure, change});
            EdDeleteCommand::cmdDelete();
            EXPECT_TRUE(selection().isEmpty());
            EXPECT_EQ(staff->changeCount(), 0);
            EXPECT_EQ(staff->measureCount(), expectedMeasures);
            EXPECT_EQ(staff->totalTicks(), expectedTicks);
            EXPECT_EQ(steps(), 1);
        }
    }
}

TEST_F(EdDeleteCommandTest, focusOnAVoiceOfTheProjectBrowserDeletesThatVoiceOnly)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnMeasure* measure = score->staff(0)->measure(0);
    MnNote* note = chordOf(score, 0, 0)->note(0);
    select({note});
    context.browserFocus = true;
    context.browserCaretOnVoice = true;
    context.deleteVoice = [&] {
        fillVoice(measure, 1, 0, measure->length());
        return true;
    };
    EdDeleteCommand::cmdDelete();
    EXPECT_TRUE(measure->isMeasureRest(1));
    ASSERT_EQ(selection().count(), 1);
    EXPECT_EQ(selection().element(0), note);
    EXPECT_EQ(measure->voiceChords(0)[0]->note(0), note);

    context.browserCaretOnVoice = false;
    EdDeleteCommand::cmdDelete();
    EXPECT_TRUE(measure->voiceChords(0)[0]->isRest()) << "another item: the selection goes";
}

// A measure leaves every staff, so the player's position behind it moves
// back one measure in whichever staff it is, and the player is told.
TEST_F(EdDeleteCommandTest, aPlayingPositionBehindADeletedMeasureMovesBack)
{
    MnScore* score = addScore(makeScore(2, 5));
    context.playing = true;
    context.playedDocument = &document;
    context.playerReports = EdNotePath(0, 1, 3);
    select({score->staff(0)->measure(1)});
    EdDeleteCommand::cmdDelete();
    ASSERT_EQ(score->staff(1)->measureCount(), 4);
    EXPECT_EQ(context.playerUpdates, 1);
    EXPECT_EQ(context.playerUpdatedAt, score->staff(1)->measure(2));
}

// Words sung on notes that a deletion turns into rests leave with them: the
// other syllables stay on the notes they were sung on, where the line would
// otherwise hand each of them on to the next note.
TEST_F(EdDeleteCommandTest, wordsOfDeletedNotesLeaveTheirLine)
{
    using Sung = std::vector<std::pair<std::string, int>>;
    struct Case
    {
        const char* name;
        int notesPerChord;
        // Quarters whose first note is deleted (with all its chord's notes
        // when allNotes).
        std::vector<int> quarters;
        bool allNotes;
        const char* text;  // nullptr: the line goes
        Sung sung;
    };
    const Case cases[] = {
        {"a syllable inside a word", 1, {2}, true, "a b d e f-g h",
         {{"a", 0}, {"b", 1}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}, {"h", 7}}},
        {"the first syllable moves the line's start", 1, {0}, true, "b-c d e f-g h",
         {{"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}, {"h", 7}}},
        {"syllables either side of a bar line", 1, {3, 4}, true, "a b-c f-g h",
         {{"a", 0}, {"b", 1}, {"c", 2}, {"f", 5}, {"g", 6}, {"h", 7}}},
        {"a word's first syllable takes its hyphen", 1, {5}, true, "a b-c d e g h",
         {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"g", 6}, {"h", 7}}},
        {"a chord that keeps a note keeps its syllable", 2, {2}, false, "a b-c d e f-g h",
         {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}, {"h", 7}}},
        {"every sung note deleted takes the line", 1, {0, 1, 2, 3, 4, 5, 6, 7}, true, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document.OnNewDocument());
        MnScore* score = addScore(makeScore(1, 2, c.notesPerChord));
        MnStaff* staff = score->staff(0);
        MnLyric* lyric = staff->addLyric(0, 0);
        ASSERT_NE(lyric, nullptr);
        ASSERT_TRUE(lyric->setText(BcString("a b-c d e f-g h")));
        restartHistory();
        const BcArray<unsigned char> before = bytes();

        selection().clear();
        for (int quarter : c.quarters) {
            MnChord* chord = chordOf(score, quarter / 4, quarter % 4);
            for (int n = 0; n < (c.allNotes ? chord->noteCount() : 1); ++n)
                selection().add(chord->note(n));
        }
        EdDeleteCommand::cmdDelete();

        if (!c.text) {
            EXPECT_EQ(staff->lyricArray().count(), 0);
        } else {
            ASSERT_EQ(staff->lyricArray().count(), 1);
            EXPECT_EQ(lyricLetters(staff->lyricArray()[0]->text()), c.text);
            EXPECT_EQ(sungOn(staff->lyricArray()[0]), c.sung);
        }
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo gives the words back where they were";
    }
}

// Measures that go take the syllables sung in them, in every staff of the
// score: the words after them stay on their notes instead of flowing back
// onto the notes that now follow the cut.
TEST_F(EdDeleteCommandTest, measuresThatGoTakeTheirWords)
{
    using Sung = std::vector<std::pair<std::string, int>>;
    struct Case
    {
        const char* name;
        int staff;  // whose measures are selected
        std::vector<int> measures;
        bool cut;
        const char* verse;  // nullptr: the line goes
        Sung sung;
        bool chorusStays;  // the line sung only in the second measure
    };
    const Sung lastMeasure = {{"i", 0}, {"j", 1}, {"k", 2}, {"l", 3}};
    const Case cases[] = {
        {"a measure between others", 0, {1}, false, "a b c d i j k l",
         {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"i", 4}, {"j", 5}, {"k", 6}, {"l", 7}}, false},
        {"selected in the staff without words", 1, {1}, false, "a b c d i j k l",
         {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"i", 4}, {"j", 5}, {"k", 6}, {"l", 7}}, false},
        {"the first measure moves the line's start", 0, {0}, false, "e f g h-i j k l",
         {{"e", 0}, {"f", 1}, {"g", 2}, {"h", 3}, {"i", 4}, {"j", 5}, {"k", 6}, {"l", 7}}, true},
        {"cut, two measures", 0, {0, 1}, true, "i j k l", lastMeasure, false},
        {"all measures: the one the staff keeps keeps its words", 0, {0, 1, 2}, false, "i j k l", lastMeasure,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document.OnNewDocument());
        MnScore* score = addScore(makeScore(2, 3));
        MnStaff* staff = score->staff(0);
        MnLyric* verse = staff->addLyric(0, 0);
        MnLyric* chorus = staff->addLyric(4 * 60480, 0);
        ASSERT_TRUE(verse && chorus);
        ASSERT_TRUE(verse->setText(BcString("a b c d-e f g h-i j k l")));
        ASSERT_TRUE(chorus->setText(BcString("w x-y z")));
        restartHistory();
        const BcArray<unsigned char> before = bytes();

        selection().clear();
        for (int m : c.measures)
            selection().add(score->staff(c.staff)->measure(m));
        if (c.cut)
            EdClipboardCommands::cmdCut();
        else
            EdDeleteCommand::cmdDelete();

        ASSERT_EQ(staff->lyricArray().count(), c.chorusStays ? 2 : 1);
        EXPECT_EQ(lyricLetters(staff->lyricArray()[0]->text()), c.verse);
        EXPECT_EQ(sungOn(staff->lyricArray()[0]), c.sung);
        if (c.chorusStays) {
            EXPECT_EQ(sungOn(staff->lyricArray()[1]), (Sung{{"w", 0}, {"x", 1}, {"y", 2}, {"z", 3}}));
        }
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo gives the measures back with their words";
    }
}

// A note tied on from a note that the deletion takes away is struck again:
// the note it was held on from is gone, and its tie flag would otherwise
// join it to whatever note of its pitch now stands before it. Undo gives
// the ties back.
TEST_F(EdDeleteCommandTest, aNoteHeldOnFromADeletedNoteIsStruckAgain)
{
    struct Row {
        const char* name;
        std::function<void(MnScore*, EdSelection&)> select;
        int measure, chord;  // the note tied on, after the deletion
    };
    const Row rows[] = {
        // The three measures hold C4 quarters: the last of the second is
        // tied on into the third, which comes after the first once the
        // second goes.
        {"its measure deleted", [](MnScore* score, EdSelection& s) { s.add(score->staff(0)->measure(1)); }, 1, 0},
        {"the note deleted from a chord", [](MnScore* score, EdSelection& s) { s.add(chordOf(score, 1, 3)->note(0)); },
         2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnScore* score = addScore(makeScore(1, 3));
        MnStaff* staff = score->staff(0);
        // The last chord of the second measure holds E4 beside the C4.
        ASSERT_NE(staff->measure(1)->addNote(0, 3 * Quarter, 2, 4, 3, Quarter, false), nullptr);
        chordOf(score, 2, 0)->note(0)->setTied(true);
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        row.select(score, context.view.selection());
        EdDeleteCommand::cmdDelete();
        ASSERT_EQ(steps(), 1);
        score = static_cast<MnScore*>(document.works()[1]);
        EXPECT_FALSE(chordOf(score, row.measure, row.chord)->note(0)->isTied());
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
        score = static_cast<MnScore*>(document.works()[1]);
        document.removeWork(score);
        delete score;
    }
}
