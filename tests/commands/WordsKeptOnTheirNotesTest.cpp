// Edits that silence sung chords without deleting them (a longer value, a
// paste, a note moved to the other voice, a beat or a tuplet taken away)
// take the syllables of those chords out of every verse, so that the words
// after them stay on the notes that sang them.

#include "EdCommandFixture.h"

#include "commands/EdClipboardCommands.h"
#include "commands/EdDeleteCommand.h"
#include "commands/EdMoveCommands.h"
#include "commands/EdNoteInputCommands.h"
#include "commands/EdStructureCommands.h"
#include "commands/EdVoiceCommands.h"
#include "editing/EdClipboard.h"
#include "editing/EdCursor.h"
#include "foundation/BcStringResources.h"
#include "interchange/IeMusicXmlExporter.h"
#include "interchange/IeMusicXmlImportSupport.h"
#include "model/MnLyric.h"
#include "model/MnCache.h"
#include "model/MnDynamic.h"
#include "model/MnLyricIterator.h"
#include "model/MnOctave.h"
#include "model/MnSheetMusic.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class WordsKeptOnTheirNotesTest : public EdCommandFixture
{
public:
    // The table's edits reach the fixture through it.
    using EdCommandFixture::context;
    using EdCommandFixture::document;
    using EdCommandFixture::select;

    static constexpr int keyD4 = 41;
    static constexpr int Eighth = Quarter / 2;

    // Four measures of 4/4: quarters in the first two, a half and two
    // quarters in the third, rests in the fourth; the second voice rests.
    // Two verses sing from the first note, eleven syllables each.
    void makeSong()
    {
        ASSERT_TRUE(document.OnNewDocument());
        score = addScore(makeScore(1, 4));
        staff = score->staff(0);
        for (int m = 0; m < 4; ++m)
            fillVoice(staff->measure(m), 1, 0, 2 * Quarter);
        ASSERT_NE(putNote(staff->measure(2), 0, 0, 2 * Quarter, 0, 4), nullptr);
        fillVoice(staff->measure(3), 0, 0);
        MnLyric* first = staff->addLyric(0, 0);
        MnLyric* second = staff->addLyric(0, 0);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(first->setText(BcString("a b-c d e f g h i j k")));
        ASSERT_TRUE(second->setText(BcString("A B-C D E F G H I J K")));
    }

    MnChord* chord(int measure, int index) { return staff->measure(measure)->voiceChords(0)[index]; }

    // Each syllable of a verse with the eighth (from the staff's start) of
    // the chord that sings it: "a0 b2 ...".
    static std::string sung(const MnLyric* lyric)
    {
        std::string out;
        MnLyricIterator walk(lyric);
        for (walk.begin(); !walk.atEnd(); walk.next()) {
            const BcString syllable = lyric->syllable(walk.syllable);
            if (!out.empty())
                out += ' ';
            for (int i = 0; i < syllable.length(); ++i)
                out += char(syllable[i]);
            out += std::to_string(walk.start->staffTime() / Eighth);
        }
        return out;
    }

    // Undo gives the bytes from before the edit back, and Redo makes the
    // edit again; the works are read anew. False when a step failed.
    bool undoThenRedo(const BcArray<unsigned char>& before, const char* undoGives = "Undo")
    {
        if (!document.stepUndo()) {
            ADD_FAILURE() << "Undo failed";
            return false;
        }
        EXPECT_TRUE(sameBytes(bytes(), before)) << undoGives;
        if (!document.stepRedo()) {
            ADD_FAILURE() << "Redo failed";
            return false;
        }
        staff = static_cast<MnScore*>(document.works()[1])->staff(0);
        return true;
    }

    // One verse over all its lines, in time order: the first verse sings
    // lower case, the second upper case.
    std::string verse(bool second) const
    {
        std::vector<std::pair<int, std::string>> byStart;
        const BcArray<MnLyric*>& lines = staff->lyricArray();
        for (int l = 0; l < lines.count(); ++l)
            if ((std::isupper((unsigned char)lines[l]->syllable(0)[0]) != 0) == second)
                byStart.emplace_back(lines[l]->start(), sung(lines[l]));
        std::sort(byStart.begin(), byStart.end());
        std::string out;
        for (const auto& [start, text] : byStart)
            out += (out.empty() ? "" : " ") + text;
        return out;
    }

    static std::string upper(std::string text)
    {
        for (char& c : text)
            c = char(std::toupper((unsigned char)c));
        return text;
    }

    MnScore* score = nullptr;
    MnStaff* staff = nullptr;
};

}

TEST_F(WordsKeptOnTheirNotesTest, editsThatSilenceSungNotesTakeTheirWords)
{
    struct Case
    {
        const char* name;
        std::function<void(WordsKeptOnTheirNotesTest&)> prepare;  // before the history starts
        std::function<void(WordsKeptOnTheirNotesTest&)> edit;
        std::string sung;
        // The syllables that the status bar says left the words (of both
        // verses); -1 where the deletion's own notice tells of them.
        int told;
    };
    const Case cases[] = {
        {"the Note Value command: a half swallows the next quarter", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(0, 1)->note(0)});
             EdNoteInputCommands::applyDuration(2 * Quarter, false);
         },
         "a0 b2 d6 e8 f10 g12 h14 i16 j20 k22", 2},
        {"a half typed over two sung quarters", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.context.noteInput().inputDuration = 2 * Quarter;
             ASSERT_TRUE(t.context.view.cursor().setAtChord(t.chord(0, 1), 0, false));
             EdNoteInputCommands::enterNote(WordsKeptOnTheirNotesTest::keyD4, false);
         },
         "a0 b2 d6 e8 f10 g12 h14 i16 j20 k22", 2},
        {"a half typed on the last beat ties over the next measure's first note", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.context.noteInput().inputDuration = 2 * Quarter;
             ASSERT_TRUE(t.context.view.cursor().setAtChord(t.chord(0, 3), 0, false));
             EdNoteInputCommands::enterNote(WordsKeptOnTheirNotesTest::keyD4, false);
         },
         "a0 b2 c4 d6 f10 g12 h14 i16 j20 k22", 2},
        {"a copied half pasted over two sung quarters", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(2, 0)->note(0)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(t.context.view.cursor().setAtChord(t.chord(0, 1), 0, false));
             EdClipboardCommands::cmdPaste();
         },
         "a0 b2 d6 e8 f10 g12 h14 i16 j20 k22", 2},
        {"a copied half pasted on the last beat ties over the next measure's first note", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(2, 0)->note(0)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(t.context.view.cursor().setAtChord(t.chord(0, 3), 0, false));
             EdClipboardCommands::cmdPaste();
         },
         "a0 b2 c4 d6 f10 g12 h14 i16 j20 k22", 2},
        {"a copied measure of rests pasted over the first", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.staff->measure(3)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(t.context.view.cursor().setAtMeasureStart(t.staff->measure(0), 0));
             EdClipboardCommands::cmdPaste();
         },
         "e8 f10 g12 h14 i16 j20 k22", 8},
        {"a copied measure of notes pasted over sung notes keeps their words",
         [](WordsKeptOnTheirNotesTest& t) { fillVoice(t.staff->measure(1), 0, 2); },
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.staff->measure(1)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(t.context.view.cursor().setAtMeasureStart(t.staff->measure(0), 0));
             EdClipboardCommands::cmdPaste();
         },
         "a0 b2 c4 d6 e8 f10 g12 h14 i16 j20 k22", 0},
        {"a sung note moved to the second voice", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(0, 1)->note(0)});
             EdNoteInputCommands::cmdSecondVoice();
         },
         "a0 c4 d6 e8 f10 g12 h14 i16 j20 k22", 2},
        {"the beat of a sung note removed", nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(0, 1)->note(0)});
             EdVoiceCommands::cmdRemoveBeat();
         },
         "a0 c2 d4 e6 f8 g10 h12 i14 j18 k20", 2},
        {"the beat of a sung note held on into the next beat removed: the held note sings its word",
         [](WordsKeptOnTheirNotesTest& t) { tieEveryNote(t.chord(0, 2)); },
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(0, 1)->note(0)});
             EdVoiceCommands::cmdRemoveBeat();
         },
         "a0 b2 c4 d6 e8 f10 g12 h14 i18 j20", 0},
        {"a beat removed beside a measure whose every beat would go keeps that measure's words",
         nullptr,
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(0, 1)->note(0), t.chord(1, 0)->note(0), t.chord(1, 1)->note(0), t.chord(1, 2)->note(0),
                       t.chord(1, 3)->note(0)});
             EdVoiceCommands::cmdRemoveBeat();
         },
         "a0 c2 d4 e6 f8 g10 h12 i14 j18 k20", 2},
        {"a measure deleted whose last note is held on into the next: the held note sings its word",
         [](WordsKeptOnTheirNotesTest& t) { tieEveryNote(t.chord(1, 0)); },
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.staff->measure(0)});
             EdDeleteCommand::cmdDelete();
         },
         "d0 e2 f4 g6 h8 i12 j14", -1},
        {"a tuplet of sung notes deleted",
         [](WordsKeptOnTheirNotesTest& t) {
             MnMeasure* second = t.staff->measure(1);
             ASSERT_TRUE(second->makeTuplet(0, 0, Quarter, 3, false));
             ASSERT_NE(putNote(second, 0, Quarter / 3, Quarter / 2, 1, 4), nullptr);
             ASSERT_NE(putNote(second, 0, 2 * Quarter / 3, Quarter / 2, 2, 4), nullptr);
         },
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(1, 0)->tuplet()});
             EdDeleteCommand::cmdDelete();
         },
         "a0 b2 c4 d6 e8 h10 i12 j14 k16", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSong();
        if (c.prepare)
            c.prepare(*this);
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        const std::string original = sung(staff->lyricArray()[0]);
        context.noteInput().inputVoice = 0;

        context.notices.clear();
        context.noticeIds.clear();
        c.edit(*this);

        ASSERT_EQ(steps(), 1);
        const std::string taken = "Syllables taken out of the words: ";
        if (c.told == 0) {
            for (const BcString& notice : context.notices)
                EXPECT_NE(std::string(notice.toNarrow(BcString::utf8CodePage)).rfind(taken, 0), 0u) << "no word went";
        } else if (c.told > 0) {
            ASSERT_EQ(context.notices.size(), 1u);
            const std::string said = context.notices[0].toNarrow(BcString::utf8CodePage);
            EXPECT_EQ(said.rfind(taken + std::to_string(c.told) + ".", 0), 0u) << said;
        }
        ASSERT_EQ(staff->lyricArray().count(), 2);
        const std::string one = sung(staff->lyricArray()[0]);
        const std::string other = sung(staff->lyricArray()[1]);
        EXPECT_EQ(std::max(one, other), c.sung);
        EXPECT_EQ(std::min(one, other), upper(c.sung)) << "the second verse alike";
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo gives the notes back with their words";
        // Undo reads the works anew.
        staff = static_cast<MnScore*>(document.works()[1])->staff(0);
        EXPECT_EQ(sung(staff->lyricArray()[0]), original);
        context.noteInput().inputDuration = 0;
    }
}

// Copied measures with words paste their notes only; the paste says that
// the words stayed behind, and the staff's own words stay on their notes.
TEST_F(WordsKeptOnTheirNotesTest, aPasteOfMeasuresWithWordsTellsTheyStayBehind)
{
    makeSong();
    fillVoice(staff->measure(1), 0, 2);
    select({staff->measure(1)});
    EdClipboardCommands::cmdCopy();
    ASSERT_EQ(context.clipboard().cloneCount(), 1);
    ASSERT_TRUE(context.clipboard().clone(0)->isKindOf(MnScore::staticClass()));
    ASSERT_EQ(static_cast<MnScore*>(context.clipboard().clone(0))->staff(0)->lyricArray().count(), 2);
    restartHistory();
    ASSERT_TRUE(context.view.cursor().setAtMeasureStart(staff->measure(0), 0));
    EdClipboardCommands::cmdPaste();
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(context.noticeIds, std::vector<unsigned>{BcStringResources::copiedWordsNotPasted});
    ASSERT_EQ(staff->lyricArray().count(), 2);
    EXPECT_EQ(std::max(sung(staff->lyricArray()[0]), sung(staff->lyricArray()[1])),
              "a0 b2 c4 d6 e8 f10 g12 h14 i16 j20 k22");

    context.noticeIds.clear();
    select({staff->measure(3)});
    EdClipboardCommands::cmdCopy();
    ASSERT_TRUE(context.view.cursor().setAtMeasureStart(staff->measure(2), 0));
    EdClipboardCommands::cmdPaste();
    EXPECT_TRUE(context.noticeIds.empty()) << "measures without words";
}

// An entry reads the lines near it from where the layout's walk of the
// words stood at each measure. The syllables moved one note on since that
// walk (a note entered on a rest, and its Undo), or a line changed, so a
// kept point that no longer holds would take the words of the wrong notes:
// a half over two quarters of measure 2 takes those of the second.
TEST_F(WordsKeptOnTheirNotesTest, anEntryNeverReadsTheWordsFromAWalkThatNoLongerHolds)
{
    auto layOut = [](WordsKeptOnTheirNotesTest& t) {
        MnCache scope;
        t.staff->measureSyllables();
    };
    auto enter = [](WordsKeptOnTheirNotesTest& t, MnChord* at, int duration) {
        t.context.noteInput().inputDuration = duration;
        ASSERT_TRUE(t.context.view.cursor().setAtChord(at, 0, false));
        EdNoteInputCommands::enterNote(WordsKeptOnTheirNotesTest::keyD4, false);
    };
    // The song's second note is a rest here: "a0 b4 c6 d8 e10 ...".
    const std::string moved = "a0 b4 c6 d8 f12 g14 h16 i20 j22";
    struct Case
    {
        const char* name;
        std::function<void(WordsKeptOnTheirNotesTest&)> before;
        std::string sung;
        bool walkStands;  // the entry may resume the kept walk
        int lines;  // each verse breaks at a note entered on its rest
    };
    const Case cases[] = {
        {"laid out as it stands", [&](WordsKeptOnTheirNotesTest& t) { layOut(t); }, moved, true, 2},
        {"a note entered on the rest, laid out, undone and laid out again",
         [&](WordsKeptOnTheirNotesTest& t) {
             enter(t, t.chord(0, 1), Quarter);
             layOut(t);
             ASSERT_TRUE(t.document.stepUndo());
             t.staff = static_cast<MnScore*>(t.document.works()[1])->staff(0);
             layOut(t);
         },
         moved, true, 2},
        {"a note entered on the rest, laid out and undone",
         [&](WordsKeptOnTheirNotesTest& t) {
             enter(t, t.chord(0, 1), Quarter);
             layOut(t);
             ASSERT_TRUE(t.document.stepUndo());
             t.staff = static_cast<MnScore*>(t.document.works()[1])->staff(0);
         },
         moved, false, 2},
        {"laid out, then undone back to the rest and redone",
         [&](WordsKeptOnTheirNotesTest& t) {
             enter(t, t.chord(0, 1), Quarter);
             ASSERT_TRUE(t.document.stepUndo());
             t.staff = static_cast<MnScore*>(t.document.works()[1])->staff(0);
             layOut(t);
             ASSERT_TRUE(t.document.stepRedo());
             t.staff = static_cast<MnScore*>(t.document.works()[1])->staff(0);
         },
         moved, false, 4},
        {"laid out, then the verses started a note later",
         [&](WordsKeptOnTheirNotesTest& t) {
             layOut(t);
             EdCommand edit;
             for (MnLyric* lyric : {t.staff->lyricArray()[0], t.staff->lyricArray()[1]})
                 ASSERT_TRUE(lyric->setStart(2 * Quarter));
             edit.markModified();
         },
         "a4 b6 c8 e12 f14 g16 h20 i22", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSong();
        ASSERT_TRUE(chord(0, 1)->clearNotes());
        restartHistory();
        context.noteInput().inputVoice = 0;
        c.before(*this);
        EXPECT_EQ(staff->syllableWalkStands(), c.walkStands);

        // Inside the entry's own command, with the music not yet changed.
        enter(*this, chord(1, 0), 2 * Quarter);

        ASSERT_EQ(staff->lyricArray().count(), c.lines);
        EXPECT_EQ(verse(false), c.sung);
        EXPECT_EQ(verse(true), upper(c.sung)) << "the second verse alike";
        context.noteInput().inputDuration = 0;
    }
}

// A rest put into a held note: the words after it stay on their notes. The
// note held over three quarters of the first measure sings "b" of "b-c"; a
// rest in its middle leaves its last quarter struck again, which no word
// may take, so each verse breaks after "b" (keeping its hyphen) and goes on
// in a line of its own; a rest on its first chord moves "b" on to the note
// held from it.
TEST_F(WordsKeptOnTheirNotesTest, aRestInAHeldNoteKeepsTheWordsAfterItOnTheirNotes)
{
    // Every syllable of every line with the eighth it is sung on, in time
    // order: the first verse sings lower case, the second upper case.
    auto verses = [](const MnStaff* staff) {
        std::vector<std::pair<int, std::string>> lower;
        std::vector<std::pair<int, std::string>> upper;
        const BcArray<MnLyric*>& lines = staff->lyricArray();
        for (int l = 0; l < lines.count(); ++l) {
            const MnLyric* lyric = lines[l];
            MnLyricIterator walk(lyric);
            for (walk.begin(); !walk.atEnd(); walk.next()) {
                const BcString syllable = lyric->syllable(walk.syllable);
                std::string text;
                for (int i = 0; i < syllable.length(); ++i)
                    text += char(syllable[i]);
                const int eighth = walk.start->staffTime() / Eighth;
                (std::islower((unsigned char)text[0]) ? lower : upper).emplace_back(eighth, text);
            }
        }
        std::string out[2];
        int verse = 0;
        for (auto* sung : {&lower, &upper}) {
            std::sort(sung->begin(), sung->end());
            for (const auto& [eighth, text] : *sung)
                out[verse] += (out[verse].empty() ? "" : " ") + text + std::to_string(eighth);
            ++verse;
        }
        return std::make_pair(out[0], out[1]);
    };
    struct Case
    {
        const char* name;
        int chord;  // of the first measure, rested
        bool command;  // the Rest command, else Delete
        std::string sung;
        int lines;
    };
    const Case cases[] = {
        {"Delete in the middle of the held note", 2, false, "a0 b2 c8 d10 e12 f14 g16 h20 i22", 4},
        {"the Rest command in the middle of the held note", 2, true, "a0 b2 c8 d10 e12 f14 g16 h20 i22", 4},
        {"Delete on the held note's first chord", 1, false, "a0 b4 c8 d10 e12 f14 g16 h20 i22", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSong();
        // "b" is held from the second quarter to the measure's end.
        chord(0, 2)->note(0)->setTied(true);
        chord(0, 3)->note(0)->setTied(true);
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        ASSERT_EQ(verses(staff).first, "a0 b2 c8 d10 e12 f14 g16 h20 i22");

        select({chord(0, c.chord)->note(0)});
        if (c.command)
            EdNoteInputCommands::cmdRest();
        else
            EdDeleteCommand::cmdDelete();

        ASSERT_EQ(steps(), 1);
        ASSERT_TRUE(chord(0, c.chord)->isRest());
        const auto [first, second] = verses(staff);
        EXPECT_EQ(first, c.sung);
        EXPECT_EQ(second, upper(c.sung)) << "the second verse alike";
        ASSERT_EQ(staff->lyricArray().count(), c.lines);
        const BcArray<MnLyric*>& lines = staff->lyricArray();
        for (int l = 0; l < lines.count(); ++l) {
            const MnLyric* lyric = lines[l];
            const bool broken = lyric->syllableCount() == 2;
            if (broken) {
                EXPECT_EQ(lyric->separator(1), u'-') << "\"b\" keeps the hyphen to \"c\"";
                continue;
            }
            // The words after the break stand where their verse stood.
            const bool lower = std::islower((unsigned char)lyric->syllable(0)[0]);
            const MnLyric* verse = nullptr;
            for (int v = 0; v < lines.count(); ++v)
                if (lines[v]->syllable(0) == BcString(lower ? "a" : "A"))
                    verse = lines[v];
            ASSERT_NE(verse, nullptr);
            EXPECT_DOUBLE_EQ(lyric->position().y, verse->position().y);
            EXPECT_EQ(lyric->passThrough(), verse->passThrough());
            EXPECT_EQ(lyric->voice(), verse->voice());
        }
        ASSERT_TRUE(undoThenRedo(before, "Undo gives the held note back with its words"));
        EXPECT_EQ(verses(staff).first, c.sung) << "after Redo";
    }
}

// The verse broken by a rest inside a held note is still one verse in a
// MusicXML file: the syllable after the break ends the word that the line
// before it leaves open, and the file read back sings every verse's
// syllables, hyphens kept, on the same notes.
TEST_F(WordsKeptOnTheirNotesTest, aVerseBrokenByARestGoesOutAndComesBackWhole)
{
    MnSheetMusic* sheet = new MnSheetMusic();
    sheet->setScore(makeScore(1, 4));
    ASSERT_TRUE(document.addWork(sheet));
    score = sheet->score();
    staff = score->staff(0);
    for (int m = 0; m < 4; ++m)
        fillVoice(staff->measure(m), 1, 0, 2 * Quarter);
    ASSERT_NE(putNote(staff->measure(2), 0, 0, 2 * Quarter, 0, 4), nullptr);
    fillVoice(staff->measure(3), 0, 0);
    for (const int verse : {1, 2}) {
        MnLyric* line = staff->addLyric(0, 0);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->setText(BcString(verse == 1 ? "a b-c d e f g h i j k" : "A B-C D E F G H I J K")));
        ASSERT_TRUE(line->setPassThrough(verse));
    }
    // "b" held over the rest of the first measure, a rest put in its middle.
    chord(0, 2)->note(0)->setTied(true);
    chord(0, 3)->note(0)->setTied(true);
    restartHistory();
    select({chord(0, 2)->note(0)});
    EdDeleteCommand::cmdDelete();
    ASSERT_EQ(steps(), 1);
    const std::map<int, std::string> broken = {{1, "a0 b-2 c8 d10 e12 f14 g16 h20 i22"},
                                               {2, "A0 B-2 C8 D10 E12 F14 G16 H20 I22"}};
    ASSERT_EQ(versesText(staff, Eighth), broken);
    ASSERT_EQ(staff->lyricArray().count(), 4) << "each verse in two lines";

    const std::string path = outputDir() + "/broken-verse.musicxml";
    IeMusicXmlExporter exporter;
    ASSERT_TRUE(exporter.exportFile(std::wstring(path.begin(), path.end()).c_str(), nullptr, sheet));
    // Every verse's syllables in file order, with their syllabic values.
    std::map<int, std::string> written = writtenVerses(readFile(path));
    EXPECT_EQ(written[1], "a:single b:begin c:end d:single e:single f:single g:single h:single i:single");
    EXPECT_EQ(written[2], "A:single B:begin C:end D:single E:single F:single G:single H:single I:single");

    const MnScore* back = importedSheetScore(path);
    ASSERT_TRUE(back && back->staffCount() == 1);
    EXPECT_EQ(versesText(back->staff(0), Eighth), broken) << "read back";
}

// A note that an edit makes sound between two sung notes sings nothing: the
// words after it stay on the notes that sang them, and each verse goes on
// after it in a line of its own, as after a rest inside a held note.
TEST_F(WordsKeptOnTheirNotesTest, aNoteThatNowSoundsBetweenSungNotesSingsNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(WordsKeptOnTheirNotesTest&)> prepare;  // before the history starts
        std::function<void(WordsKeptOnTheirNotesTest&)> edit;
    };
    const Case cases[] = {
        {"a note typed on a rest of the triplet that a sung note begins",
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(0, 1)->note(0)});
             EdNoteInputCommands::cmdTuplet();
             ASSERT_NE(t.chord(0, 1)->tuplet(), nullptr);
             ASSERT_TRUE(t.chord(0, 2)->isRest());
         },
         [](WordsKeptOnTheirNotesTest& t) {
             t.context.noteInput().inputDuration = Eighth;
             ASSERT_TRUE(t.context.view.cursor().setAtChord(t.chord(0, 2), 0, false));
             EdNoteInputCommands::enterNote(WordsKeptOnTheirNotesTest::keyD4, false);
             ASSERT_FALSE(t.chord(0, 2)->isRest());
         }},
        {"a note pasted on a rest between sung notes",
         [](WordsKeptOnTheirNotesTest& t) { ASSERT_TRUE(t.staff->measure(1)->setRest(0, Quarter, Quarter)); },
         [](WordsKeptOnTheirNotesTest& t) {
             t.select({t.chord(0, 0)->note(0)});
             EdClipboardCommands::cmdCopy();
             ASSERT_TRUE(t.context.view.cursor().setAtChord(t.chord(1, 1), 0, false));
             EdClipboardCommands::cmdPaste();
             ASSERT_FALSE(t.chord(1, 1)->isRest());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSong();
        c.prepare(*this);
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        const std::string original = verse(false);
        context.noteInput().inputVoice = 0;

        c.edit(*this);

        ASSERT_EQ(steps(), 1);
        // Both verses, each now in two lines; "b" keeps its hyphen.
        const BcArray<MnLyric*>& lines = staff->lyricArray();
        ASSERT_EQ(lines.count(), 4);
        for (int l = 0; l < lines.count(); ++l) {
            const MnLyric* line = lines[l];
            const int last = line->syllableCount() - 1;
            if (line->syllable(last) == BcString("b") || line->syllable(last) == BcString("B")) {
                EXPECT_EQ(line->separator(last), u'-') << "the word goes on after the new note";
            }
        }
        EXPECT_EQ(verse(false), original);
        EXPECT_EQ(verse(true), upper(original));
        ASSERT_TRUE(undoThenRedo(before));
        EXPECT_EQ(staff->lyricArray().count(), 4) << "after Redo";
    }
}

// A measure inserted inside a note held over the bar line: the note is
// struck again after the new measure, and sings nothing; the words after it
// stay on their notes, one measure later.
TEST_F(WordsKeptOnTheirNotesTest, aMeasureInsertedInsideAHeldNoteKeepsTheWordsOnTheirNotes)
{
    makeSong();
    // "d" held from the last quarter of measure 1 over the bar line.
    chord(1, 0)->note(0)->setTied(true);
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    ASSERT_EQ(verse(false), "a0 b2 c4 d6 e10 f12 g14 h16 i20 j22");

    select({staff->measure(1)});
    EdStructureCommands::cmdNewMeasure();

    ASSERT_EQ(steps(), 1);
    ASSERT_EQ(staff->measureCount(), 5);
    EXPECT_EQ(verse(false), "a0 b2 c4 d6 e18 f20 g22 h24 i28 j30");
    EXPECT_EQ(verse(true), "A0 B2 C4 D6 E18 F20 G22 H24 I28 J30");
    EXPECT_EQ(staff->lyricArray().count(), 4);
    ASSERT_TRUE(undoThenRedo(before));
    EXPECT_EQ(verse(false), "a0 b2 c4 d6 e18 f20 g22 h24 i28 j30") << "after Redo";
}

// Measures that change places take their words with them: each verse breaks
// at their bar lines, and every word stays on its note.
TEST_F(WordsKeptOnTheirNotesTest, measuresThatChangePlacesTakeTheirWords)
{
    makeSong();
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    ASSERT_EQ(verse(false), "a0 b2 c4 d6 e8 f10 g12 h14 i16 j20 k22");

    select({staff->measure(1)});
    EdMoveCommands::cmdMeasureMoveLeft();

    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(verse(false), "e0 f2 g4 h6 a8 b10 c12 d14 i16 j20 k22");
    EXPECT_EQ(verse(true), "E0 F2 G4 H6 A8 B10 C12 D14 I16 J20 K22");
    ASSERT_TRUE(undoThenRedo(before));
    EXPECT_EQ(verse(false), "e0 f2 g4 h6 a8 b10 c12 d14 i16 j20 k22") << "after Redo";
}

// A measure's voices swapped: its words go into the other voice with their
// notes, and the words after it stay on theirs.
TEST_F(WordsKeptOnTheirNotesTest, swappedVoicesTakeTheirWords)
{
    makeSong();
    // The second voice sings a whole note of its own in the first measure.
    ASSERT_NE(putNote(staff->measure(0), 1, 0, 4 * Quarter, 5, 3), nullptr);
    restartHistory();
    const BcArray<unsigned char> before = bytes();

    select({staff->measure(0)});
    EdVoiceCommands::cmdSwapVoices();

    ASSERT_EQ(steps(), 1);
    ASSERT_EQ(staff->measure(0)->voiceChords(1).count(), 4) << "the quarters went to the second voice";
    EXPECT_EQ(verse(false), "a0 b2 c4 d6 e8 f10 g12 h14 i16 j20 k22");
    EXPECT_EQ(verse(true), "A0 B2 C4 D6 E8 F10 G12 H14 I16 J20 K22");
    for (int l = 0; l < staff->lyricArray().count(); ++l) {
        const MnLyric* line = staff->lyricArray()[l];
        EXPECT_EQ(line->voice(), line->start() < 8 * Eighth ? 1 : 0) << "the first measure's words in the second voice";
    }
    ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
}

// Measures deleted or cut take the words sung in them and the marks set
// wholly within them: the status bar says how many went, and Undo gives
// them back. A note deleted by itself takes its syllable in plain sight.
TEST_F(WordsKeptOnTheirNotesTest, deletedMeasuresTellTheWordsAndMarksThatGoWithThem)
{
    struct Row {
        const char* name;
        std::vector<int> measures;  // selected; none: the second note
        bool cut;
        int told;  // 0: nothing told
    };
    const Row rows[] = {
        {"the second measure deleted: four syllables a verse and its forte", {1}, false, 9},
        {"the second and third cut: seven syllables a verse, the forte and the octave line over both", {1, 2}, true,
         16},
        {"a measure of rests", {3}, false, 0},
        {"a sung note deleted by itself", {}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeSong();
        MnDynamic* forte = new MnDynamic(staff);
        forte->setKind(MnDynamicF);
        ASSERT_TRUE(staff->insertLine(forte, 8 * Eighth + Quarter));
        MnOctave* octave = new MnOctave(staff);
        ASSERT_TRUE(staff->insertLine(octave, 8 * Eighth));
        ASSERT_TRUE(octave->setLength(8 * Quarter));
        restartHistory();
        context.noticeIds.clear();
        context.notices.clear();
        const BcArray<unsigned char> before = bytes();

        std::vector<MnElement*> selected;
        for (int m : row.measures)
            selected.push_back(staff->measure(m));
        if (selected.empty())
            selected.push_back(chord(0, 1)->note(0));
        selection().clear();
        for (MnElement* element : selected)
            selection().add(element);
        if (row.cut)
            EdClipboardCommands::cmdCut();
        else
            EdDeleteCommand::cmdDelete();

        ASSERT_EQ(steps(), 1);
        if (row.told == 0) {
            EXPECT_TRUE(context.notices.empty());
        } else {
            ASSERT_EQ(context.notices.size(), 1u);
            const std::string told = context.notices[0].toNarrow(BcString::utf8CodePage);
            EXPECT_EQ(told.rfind("Words and marks deleted with their music: " + std::to_string(row.told) + ".", 0), 0u)
                << told;
        }
        ASSERT_TRUE(document.stepUndo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
    }
}

// A note held over a measure that is deleted is struck again after it:
// it sings nothing, and the words after it stay on their notes.
TEST_F(WordsKeptOnTheirNotesTest, aNoteHeldOverADeletedMeasureLeavesTheWordsAfterItInPlace)
{
    makeSong();
    for (int c = 0; c < 4; ++c)
        tieEveryNote(chord(1, c));
    tieEveryNote(chord(2, 0));
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    ASSERT_EQ(verse(false), "a0 b2 c4 d6 e20 f22");

    select({staff->measure(1)});
    EdDeleteCommand::cmdDelete();

    ASSERT_EQ(steps(), 1);
    EXPECT_FALSE(chord(1, 0)->note(0)->isTied()) << "the half is struck again";
    EXPECT_EQ(verse(false), "a0 b2 c4 d6 e12 f14");
    EXPECT_EQ(verse(true), "A0 B2 C4 D6 E12 F14");
    ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
}

// A held note given a shorter value rests before the chord it was held
// into, which is struck again: that chord sings nothing, and the words
// after it stay on their notes.
TEST_F(WordsKeptOnTheirNotesTest, aHeldNoteMadeShorterLeavesTheWordsAfterItInPlace)
{
    makeSong();
    tieEveryNote(chord(2, 1));
    restartHistory();
    const BcArray<unsigned char> before = bytes();
    ASSERT_EQ(verse(false), "a0 b2 c4 d6 e8 f10 g12 h14 i16 j22");

    select({chord(2, 0)->note(0)});
    EdNoteInputCommands::applyDuration(Quarter, false);

    ASSERT_EQ(steps(), 1);
    ASSERT_EQ(chord(2, 0)->duration(), Quarter);
    EXPECT_EQ(verse(false), "a0 b2 c4 d6 e8 f10 g12 h14 i16 j22");
    EXPECT_EQ(verse(true), "A0 B2 C4 D6 E8 F10 G12 H14 I16 J22");
    ASSERT_TRUE(document.stepUndo());
    EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
}

// A line with more syllables than its notes sings the last ones on
// nothing: the music after it rests to the staff's end. Measures that
// change places bring notes after it, sung by another line of its verse;
// the syllables that sang no note still sing none, and never land on the
// words of another line. The status bar says how many were taken out.
TEST_F(WordsKeptOnTheirNotesTest, syllablesWithoutANoteStayOffOtherWordsWhenMeasuresMove)
{
    struct Row {
        const char* name;
        bool left;  // the second measure moves left; else the first moves right
    };
    for (const Row& row : {Row{"the second measure moved left", true}, Row{"the first moved right", false}}) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(document.OnNewDocument());
        score = addScore(makeScore(1, 3));
        staff = score->staff(0);
        for (int m = 0; m < 3; ++m)
            fillVoice(staff->measure(m), 1, 0, 2 * Quarter);
        fillVoice(staff->measure(2), 0, 0);
        // "w x y z" on the first measure; "a b c d e f" on the second, whose
        // "e" and "f" find no note: the third measure rests.
        MnLyric* first = staff->addLyric(0, 0);
        MnLyric* second = staff->addLyric(4 * Quarter, 0);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(first->setText(BcString("w x y z")));
        ASSERT_TRUE(second->setText(BcString("a b-c d e-f")));
        restartHistory();
        context.notices.clear();
        const BcArray<unsigned char> before = bytes();
        ASSERT_EQ(verse(false), "w0 x2 y4 z6 a8 b10 c12 d14");

        select({staff->measure(row.left ? 1 : 0)});
        if (row.left)
            EdMoveCommands::cmdMeasureMoveLeft();
        else
            EdMoveCommands::cmdMeasureMoveRight();

        ASSERT_EQ(steps(), 1);
        EXPECT_EQ(verse(false), "a0 b2 c4 d6 w8 x10 y12 z14");
        ASSERT_EQ(context.notices.size(), 1u);
        const std::string told = context.notices[0].toNarrow(BcString::utf8CodePage);
        EXPECT_EQ(told.rfind("Syllables that sang no note taken out of the moved words: 2.", 0), 0u) << told;
        ASSERT_TRUE(undoThenRedo(before));
        EXPECT_EQ(verse(false), "a0 b2 c4 d6 w8 x10 y12 z14") << "after Redo";
    }
}
