#include "EdCommandFixture.h"

#include "commands/EdSelectAll.h"
#include "commands/EdSelectCommands.h"
#include "model/MnChord.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnPageNumber.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"
#include "tests/commands/SelectAllCheck.h"
#include "tests/render/ShowcaseSheet.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class EdSelectCommandsTest : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        sheet = new MnSheetMusic();
        sheet->setScore(makeScore(2, 2));
        ASSERT_TRUE(document.addWork(sheet));
        free = addScore(makeScore(1, 1));
    }

    // Every element of the two scores, the order a layout draws them in:
    // sheet, score, then per staff the staff, its measures, chords, notes.
    std::vector<MnElement*> drawn()
    {
        std::vector<MnElement*> out{sheet};
        for (MnScore* score : {sheet->score(), free}) {
            out.push_back(score);
            for (int s = 0; s < score->staffCount(); ++s) {
                MnStaff* staff = score->staff(s);
                out.push_back(staff);
                for (int m = 0; m < staff->measureCount(); ++m) {
                    MnMeasure* measure = staff->measure(m);
                    out.push_back(measure);
                    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                        for (int c = 0; c < measure->voiceChords(v).count(); ++c) {
                            MnChord* chord = measure->voiceChords(v)[c];
                            out.push_back(chord);
                            for (int n = 0; n < chord->noteCount(); ++n)
                                out.push_back(chord->note(n));
                        }
                    }
                }
            }
        }
        return out;
    }

    // The drawn elements that pass the filter, in drawing order.
    std::vector<MnElement*> drawnWhere(const std::function<bool(MnElement*)>& keep)
    {
        std::vector<MnElement*> out;
        for (MnElement* element : drawn()) {
            if (keep(element))
                out.push_back(element);
        }
        return out;
    }

    static bool within(MnElement* element, MnElement* container)
    {
        for (MnElement* up = element; up; up = up->parent()) {
            if (up == container)
                return true;
        }
        return false;
    }

    // The elements of the list that the sheet shows, its page number among
    // them, in the list's order.
    static std::vector<MnElement*> elementsOn(const std::vector<MnElement*>& all, MnSheetMusic* sheet)
    {
        std::vector<MnElement*> on;
        for (MnElement* element : all) {
            if (within(element, sheet) || element == sheet->pageNumberTemplate())
                on.push_back(element);
        }
        return on;
    }

    std::vector<MnElement*> selected()
    {
        std::vector<MnElement*> out;
        for (int i = 0; i < selection().count(); ++i)
            out.push_back(selection().element(i));
        return out;
    }

    MnSheetMusic* sheet = nullptr;
    MnScore* free = nullptr;
};

}

// The picker's marks are fed the drawn elements by hand, so the scope rules
// are seen apart from any layout.
TEST_F(EdSelectCommandsTest, selectedContainersConfineTheNewSelection)
{
    MnMeasure* measure = sheet->score()->staff(1)->measure(0);
    MnStaff* staff = sheet->score()->staff(0);
    MnNote* note = free->staff(0)->measure(0)->voiceChords(0)[0]->note(0);
    auto isNote = [](MnElement* e) { return e->isKindOf(MnNote::staticClass()); };
    auto isMeasure = [](MnElement* e) { return e->isKindOf(MnMeasure::staticClass()); };

    struct Case
    {
        const char* name;
        std::vector<MnElement*> before;
        const BcClass* cls;
        std::vector<MnElement*> expected;
    } cases[] = {
        {"notes of a measure, both voices; the measure goes", {measure}, MnNote::staticClass(),
         drawnWhere([&](MnElement* e) { return isNote(e) && within(e, measure); })},
        {"a note is no container: every note", {note}, MnNote::staticClass(), drawnWhere(isNote)},
        {"everything with a staff: it and what is in it", {staff}, nullptr,
         drawnWhere([&](MnElement* e) { return within(e, staff); })},
        {"measures of a sheet's score", {sheet}, MnMeasure::staticClass(),
         drawnWhere([&](MnElement* e) { return isMeasure(e) && within(e, sheet->score()); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select({});
        for (MnElement* element : c.before)
            selection().add(element);
        {
            EdSelectAll picker(&selection(), c.cls);
            selection().clear();
            int i = 0;
            for (MnElement* element : drawn()) {
                // Every kind of mark hands its element on.
                if (i % 3 == 0)
                    picker.markRect(GePoint2d(), 1.0, 1.0, element);
                else if (i % 3 == 1)
                    picker.markFrame(GeBox2d(), GeBox2d(), element);
                else
                    picker.markSpan(GePoint2d(), GePoint2d(), element);
                picker.markRect(GePoint2d(), 1.0, 1.0, element);  // twice: still once
                ++i;
            }
            picker.markRect(GePoint2d(), 1.0, 1.0, nullptr);
        }
        EXPECT_EQ(selected(), c.expected);
    }
}

TEST_F(EdSelectCommandsTest, selectSimilarNeedsOneSharedClass)
{
    MnChord* rest = free->staff(0)->measure(0)->voiceChords(0)[1];
    rest->clearNotes();
    MnNote* note = free->staff(0)->measure(0)->voiceChords(0)[0]->note(0);
    select({note, rest});
    EdSelectCommands::cmdSelectSimilar();
    EXPECT_EQ(selected(), (std::vector<MnElement*>{note, rest}));
    EXPECT_EQ(steps(), 0);
}

TEST_F(EdSelectCommandsTest, theSubmenuSelectsItsClass)
{
    EXPECT_EQ(EdSelectCommands::classOfCommand(32975), MnNote::staticClass());
    EXPECT_EQ(EdSelectCommands::classOfCommand(32978), MnSheetMusic::staticClass());
    EXPECT_EQ(EdSelectCommands::classOfCommand(57642), nullptr);
}

// Through the document's layout: what the composers draw is selected.
TEST_F(EdSelectCommandsTest, theCommandsSelectWhatTheLayoutDraws)
{
    {
        EdSelection probe;
        EdSelectAll picker(&probe, nullptr);
        picker.composeDocument(&document);
        if (probe.isEmpty())
            GTEST_SKIP() << "the document composer marks nothing yet";
    }
    MnMeasure* measure = sheet->score()->staff(1)->measure(0);
    select({measure});
    EdSelectCommands::cmdSelectAllOfClass(MnNote::staticClass());
    std::vector<MnElement*> notes = selected();
    EXPECT_FALSE(notes.empty());
    for (MnElement* element : notes)
        EXPECT_TRUE(element->isKindOf(MnNote::staticClass()) && within(element, measure));
    for (int v = 0; v < MnMeasure::voiceCount; ++v)
        EXPECT_TRUE(selection().contains(measure->voiceChords(v)[0]->note(0))) << "voice " << v;

    MnNote* note = free->staff(0)->measure(0)->voiceChords(0)[0]->note(0);
    select({note});
    EdSelectCommands::cmdSelectSimilar();
    EXPECT_TRUE(selection().contains(measure->voiceChords(0)[0]->note(0))) << "every note";

    select({sheet});
    EdSelectCommands::cmdSelectAllOfClass(MnMeasure::staticClass());
    EXPECT_EQ(selection().count(), 4) << "two staves of two measures";

    select({});
    EdSelectCommands::cmdSelectAll();
    EXPECT_TRUE(selection().contains(note));
    EXPECT_EQ(steps(), 0);
}

// Select all takes what the composer marks, in its order, on sheet music
// holding every kind of symbol (two pages, a tablature, words, lines,
// voltas, key and time changes) beside a free score; and the command, which
// lays the document out before its transaction opens, selects the same.
TEST_F(EdSelectCommandsTest, selectAllTakesWhatTheComposerMarksInItsOrder)
{
    ASSERT_TRUE(document.addWork(makeShowcaseSheet().release()));
    restartHistory();
    EXPECT_EQ(selectAllAgainstTheComposer(document), "");

    FirstMarks marks;
    {
        ReSystem system(&marks);
        system.compose(&document);
    }
    select({});
    EdSelectCommands::cmdSelectAll();
    EXPECT_EQ(selected(), marks.elements);
    EXPECT_EQ(steps(), 0);
}

// Select all leaves out the layout that decides no mark; what it takes must
// not change with how the tuplets and rests are shown. The showcase's six
// triplets are shown six ways (a tuplet without number or bracket is
// marked nowhere, one without a number only by its bracket), and every
// third rest is hidden.
TEST_F(EdSelectCommandsTest, selectAllTakesTheComposersMarksHoweverTupletsAndRestsAreShown)
{
    std::unique_ptr<MnSheetMusic> showcase = makeShowcaseSheet();
    MnScore* score = showcase->score();
    const std::function<void(MnTuplet*)> shows[] = {
        [](MnTuplet* t) { t->setBracket(1); },
        [](MnTuplet* t) { t->setBracket(2); },
        [](MnTuplet* t) { t->setText(BcString()); },
        [](MnTuplet* t) {
            t->setText(BcString());
            t->setBracket(2);
        },
        [](MnTuplet* t) { t->setHidden(true); },
        [](MnTuplet*) {},
    };
    int tuplets = 0;
    int rests = 0;
    for (int s = 0; s < score->staffCount(); ++s) {
        for (int m = 0; m < score->staff(s)->measureCount(); ++m) {
            MnMeasure* measure = score->staff(s)->measure(m);
            for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                const BcArray<MnChord*>& chords = measure->voiceChords(v);
                for (int c = 0; c < chords.count(); ++c) {
                    MnChord* chord = chords[c];
                    if (MnTuplet* tuplet = chord->tuplet())
                        shows[tuplets++ % 6](tuplet);
                    if (chord->noteCount() == 0 && rests++ % 3 == 0)
                        chord->setHidden(true);
                }
            }
        }
    }
    ASSERT_EQ(tuplets, 6);
    ASSERT_GT(rests, 3);
    ASSERT_TRUE(document.addWork(showcase.release()));
    restartHistory();
    EXPECT_EQ(selectAllAgainstTheComposer(document), "");

    select({});
    EdSelectCommands::cmdSelectAll();
    int marked = 0;
    for (MnElement* element : selected())
        marked += element->isKindOf(MnTuplet::staticClass()) ? 1 : 0;
    EXPECT_EQ(marked, 4);
}

// A mark under a staff with words stands above the words or beneath them by
// where its middle lies against the top of the words on its system, and
// select all takes it first or after the words. The mark is swept through
// the height of the words, whose first syllable on the system ("o") is lower
// than a later one ("Al"), beside a mark above the staff, a hairpin across
// the system break and one that starts off the beat; with one verse and with
// two, which push each other down.
TEST_F(EdSelectCommandsTest, selectAllTakesTheMarksAboveAndBeneathTheWordsInTheComposersOrder)
{
    const int Q = MnTicksQuarter;
    for (int verses = 1; verses <= 2; ++verses) {
        int before = 0;
        int after = 0;
        for (double offset = -13.0; offset <= -6.0; offset += 0.5) {
            SCOPED_TRACE("verses " + std::to_string(verses) + ", offset " + std::to_string(offset));
            std::unique_ptr<MnSheetMusic> made(new MnSheetMusic);
            made->setScore(makeScore(1, 24));
            MnStaff* staff = made->score()->staff(0);
            MnDynamic* swept = addLine<MnDynamic>(staff, MnDynamicP, 0, Q, offset);
            ASSERT_TRUE(addLine<MnDynamic>(staff, MnDynamicF, Q, Q, 6.0));
            ASSERT_TRUE(addLine<MnDynamic>(staff, MnDynamicCrescendoHairpin, 2 * Q, 40 * Q, offset));
            // Off the beat, marked only where it ends, systems later.
            ASSERT_TRUE(addLine<MnDynamic>(staff, MnDynamicDiminuendoHairpin, 42 * Q + Q / 2, 37 * Q + Q / 2, -12.0));
            ASSERT_TRUE(swept);
            std::string words;
            for (int i = 0; i < 48; ++i)
                words += i % 2 == 0 ? "o " : "Al ";
            for (int verse = 1; verse <= verses; ++verse) {
                MnLyric* lyric = staff->addLyric(0, 0);
                ASSERT_TRUE(lyric && lyric->setText(BcString(words.c_str())) && lyric->setPassThrough(verse));
            }
            MnLyric* first = staff->lyricArray()[0];
            MnSheetMusic* added = made.release();
            ASSERT_TRUE(document.addWork(added));
            restartHistory();
            EXPECT_EQ(selectAllAgainstTheComposer(document), "");

            FirstMarks marks;
            {
                ReSystem system(&marks);
                system.compose(&document);
            }
            const auto at = [&](MnElement* element) {
                return std::find(marks.elements.begin(), marks.elements.end(), element) - marks.elements.begin();
            };
            (at(swept) < at(first) ? before : after) += 1;
            ASSERT_TRUE(document.removeWork(added));
            delete added;
        }
        // The sweep meets the mark on both sides of the words.
        EXPECT_GT(before, 0);
        EXPECT_GT(after, 0);
    }
}

// Select all with everything selected, the sheets among them, takes what
// it took with nothing selected: a selected sheet's scope holds every
// element it draws, its page numbers too, which name no owner. The layout
// marks neither a free score nor the first staff of a system: a staff is in
// scope with all its measures, a score with all its staves, so the words of
// the free score's first staff and its tempo mark are taken again. So does
// select all with one sheet alone selected.
TEST_F(EdSelectCommandsTest, selectAllAgainTakesTheSameElements)
{
    ASSERT_TRUE(document.removeWork(free));
    delete free;
    free = addScore(makeScore(2, 1));
    ASSERT_TRUE(free->part(0)->setName(BcString("Alto")));
    ASSERT_TRUE(free->addPartGroup(0, 2));
    MnLyric* words = free->staff(0)->addLyric(0, 0);
    ASSERT_TRUE(words && words->setText(BcString("la la")));
    MnSheetMusic* showcase = makeShowcaseSheet().release();
    ASSERT_TRUE(document.addWork(showcase));
    restartHistory();
    select({});
    EdSelectCommands::cmdSelectAll();
    const std::vector<MnElement*> all = selected();
    ASSERT_TRUE(selection().contains(showcase->pageNumberTemplate())) << "its second page is numbered";
    ASSERT_TRUE(selection().contains(free->tempo(0))) << "the free score shows its tempo";

    EdSelectCommands::cmdSelectAll();
    EXPECT_EQ(selected(), all);
    EXPECT_TRUE(selection().contains(free->tempo(0)));
    EXPECT_TRUE(selection().contains(words));

    // One staff of the free score is not the score: its tempo stays out.
    select({free->staff(1)});
    EdSelectCommands::cmdSelectAll();
    EXPECT_FALSE(selection().contains(free->tempo(0)));
    EXPECT_TRUE(selection().contains(free->staff(1)));

    const std::vector<MnElement*> onTheShowcase = elementsOn(all, showcase);
    select({showcase});
    EdSelectCommands::cmdSelectAll();
    EXPECT_EQ(selected(), onTheShowcase);
    EXPECT_EQ(steps(), 0);
}

// With only sheets among the works, every one of them selected scopes the
// whole document: Select all again takes what the first took, in its order,
// the page numbers among them; a selection missing one sheet still confines
// the next to the other.
TEST_F(EdSelectCommandsTest, selectAllAgainOverSheetsAloneTakesTheSameElements)
{
    ASSERT_TRUE(document.removeWork(free));
    delete free;
    free = nullptr;
    MnSheetMusic* showcase = makeShowcaseSheet().release();
    ASSERT_TRUE(document.addWork(showcase));
    restartHistory();
    select({});
    EdSelectCommands::cmdSelectAll();
    const std::vector<MnElement*> all = selected();
    ASSERT_TRUE(selection().contains(sheet) && selection().contains(showcase));
    ASSERT_TRUE(selection().contains(showcase->pageNumberTemplate()));

    EdSelectCommands::cmdSelectAll();
    EXPECT_EQ(selected(), all);

    const std::vector<MnElement*> onTheShowcase = elementsOn(all, showcase);
    std::vector<MnElement*> allButTheSheet;
    for (MnElement* element : all) {
        if (element != sheet)
            allButTheSheet.push_back(element);
    }
    select({});
    for (MnElement* element : allButTheSheet)
        selection().add(element);
    EdSelectCommands::cmdSelectAll();
    const std::vector<MnElement*> confined = selected();
    EXPECT_NE(confined, all);
    EXPECT_TRUE(std::find(confined.begin(), confined.end(), sheet) == confined.end());
    select({showcase});
    EdSelectCommands::cmdSelectAll();
    EXPECT_EQ(selected(), onTheShowcase);
    EXPECT_EQ(steps(), 0);
}
