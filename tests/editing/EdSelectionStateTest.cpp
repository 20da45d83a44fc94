#include "common/DocumentSheets.h"
#include "common/EdFakeContext.h"

#include "editing/EdCommand.h"
#include "editing/EdNotePathList.h"
#include "editing/EdResolvedPaths.h"
#include "editing/EdSelection.h"
#include "editing/EdSelectionState.h"
#include "editing/EdTestScores.h"
#include "editing/EdUndoRedo.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTuplet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

using Levels = EdNotePath::Levels;

bool sameLevels(const Levels& a, const Levels& b)
{
    return EdNotePath(a) == EdNotePath(b);
}

std::vector<Levels> readAll(const EdNotePathList& list)
{
    std::vector<Levels> out;
    EdNotePathList::Reader reader(list);
    while (!reader.atEnd())
        out.push_back(reader.next());
    return out;
}

// Paths that move by every size in both directions, to and from the
// extremes of an int, and that repeat.
TEST(EdNotePathList, GivesBackEveryPathInOrder)
{
    std::vector<Levels> paths = {
        Levels(),
        Levels{0, 0, 0, 0, 0, 0, 4},
        Levels{0, 0, 0, 0, 0, 0, 4},
        Levels{0, 0, 0, 0, 1, 6, 3},
        Levels{0, 9, 3999, 1, 1, -1, -1},
        Levels{INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0, -1, INT_MAX},
        Levels{INT_MIN, INT_MAX, -1, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
        Levels{0, -1, -1, -1, -1, -1, -1},
        Levels(),
        Levels{3, 127, 128, 16383, 16384, 2097151, 2097152},
        Levels{3, 128, 127, 16384, 16383, 2097152, 2097151},
    };
    std::mt19937 random(86);
    for (int i = 0; i < 2000; ++i) {
        Levels path = paths.back();
        int* fields[] = {&path.scoreIndex, &path.staffIndex, &path.measureIndex, &path.voice,
                         &path.chordIndex, &path.noteStep,   &path.noteOctave};
        for (int* field : fields) {
            if (random() % 3 == 0)
                *field = int(random() % 40000) - 1;
        }
        paths.push_back(path);
    }

    EdNotePathList list;
    for (const Levels& path : paths)
        list.add(path);
    ASSERT_EQ(list.count(), int(paths.size()));
    const std::vector<Levels> read = readAll(list);
    ASSERT_EQ(read.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(sameLevels(read[i], paths[i])) << "path " << i;

    EdNotePathList copy;
    copy.add(Levels{1, 2, 3, 4, 5, 6, 0});
    copy.assignCompact(list);
    EXPECT_EQ(copy, list);
    EXPECT_EQ(copy.byteCount(), list.byteCount());
    EXPECT_EQ(readAll(copy).size(), paths.size());

    // Added to after the copy, each is told from its own last path.
    copy.add(paths[1]);
    list.add(paths[1]);
    EXPECT_EQ(copy, list);

    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(readAll(list).empty());
    EXPECT_NE(list, copy);
    list.add(paths[3]);
    const std::vector<Levels> again = readAll(list);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(sameLevels(again[0], paths[3]));
}

// The notes of a measure come chord after chord in one voice, and are
// written and read in short: they code as any other path does, whether the
// list writes in place or copies its shared bytes first, and read back the
// same, the pitches of one byte and escaped alike.
TEST(EdNotePathList, NotesOfOneVoiceCodeAsAnyPath)
{
    std::vector<Levels> paths = {Levels{0, 2, 7, 0, 0, 3, 4}};
    std::mt19937 random(18);
    for (int i = 0; i < 3000; ++i) {
        Levels path = paths.back();
        switch (random() % 8) {
        case 0:
            path.chordIndex += int(random() % 70);  // past a byte's reach too
            break;
        case 1:
            path.chordIndex -= int(random() % 3);
            break;
        case 2:
            path.voice = int(random() % 4);
            path.chordIndex = 0;
            break;
        case 3:
            ++path.measureIndex;
            path.chordIndex = 0;
            break;
        default:
            path.chordIndex += int(random() % 2);
            break;
        }
        // Now and then a pitch that a byte does not hold.
        path.noteStep = random() % 50 == 0 ? 9 : int(random() % 7);
        path.noteOctave = random() % 50 == 0 ? 40 : int(random() % 9);
        paths.push_back(path);
    }
    EdNotePathList inPlace;
    EdNotePathList copied;
    for (const Levels& path : paths) {
        inPlace.add(path);
        // A copy held meanwhile makes the list copy its bytes before it adds.
        const EdNotePathList held = copied;
        copied.add(path);
    }
    EXPECT_EQ(inPlace, copied);
    EXPECT_EQ(inPlace.byteCount(), copied.byteCount());
    const std::vector<Levels> read = readAll(inPlace);
    ASSERT_EQ(read.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(sameLevels(read[i], paths[i])) << "path " << i;
}

// A copy shares the bytes: adding to or clearing either leaves the other.
TEST(EdNotePathList, ACopyStaysAsItWasWhenTheOriginalChanges)
{
    EdNotePathList original;
    original.add(Levels{0, 1, 2, 0, 3, 4, 5});
    original.add(Levels{0, 1, 2, 0, 3, 6, 5});
    EdNotePathList copy = original;
    EXPECT_EQ(copy, original);
    original.add(Levels{0, 1, 2, 1, 0, -1, -1});
    EXPECT_EQ(copy.count(), 2);
    EXPECT_EQ(original.count(), 3);
    const std::vector<Levels> kept = readAll(copy);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(sameLevels(kept[1], Levels{0, 1, 2, 0, 3, 6, 5}));
    EdNotePathList second = copy;
    copy.clear();
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(readAll(second).size(), 2u);
    copy.add(Levels{9, 9, 9, 9, 9, 9, 9});
    EXPECT_EQ(readAll(second).size(), 2u);
    EXPECT_EQ(readAll(copy).size(), 1u);
}

TEST(EdNotePathList, ListsDifferingInOneLevelDiffer)
{
    EdNotePathList a;
    EdNotePathList b;
    a.add(Levels{0, 1, 2, 0, 3, 4, 5});
    b.add(Levels{0, 1, 2, 0, 3, 4, 5});
    EXPECT_EQ(a, b);
    a.add(Levels{0, 1, 2, 0, 4, 4, 5});
    b.add(Levels{0, 1, 2, 0, 4, 5, 5});
    EXPECT_NE(a, b);
}

// The paths of a list with other pitches, the placing levels shared: they
// read back as the list's places with the new pitches, equal a list of those
// paths added one by one (pitches out of the one-byte range among them), and
// stay as they were when either list is added to or cleared.
TEST(EdNotePathList, PathsWithOtherPitchesKeepThePlacesTheyShare)
{
    std::mt19937 random(14);
    EdNotePathList places;
    EdNotePathList::Pitches pitches;
    EdNotePathList added;
    std::vector<Levels> expected;
    for (int i = 0; i < 3000; ++i) {
        Levels path{int(random() % 2), int(random() % 10), int(random() % 4000), int(random() % 4),
                    int(random() % 12), int(random() % 8) - 1, int(random() % 10) - 1};
        places.add(path);
        static const int farPitches[][2] = {{7, 4}, {-2, 4}, {3, 30}, {3, -2}, {INT_MIN, INT_MAX}, {6, 29}};
        if (i % 500 == 7) {
            path.noteStep = farPitches[i / 500][0];
            path.noteOctave = farPitches[i / 500][1];
        } else {
            path.noteStep = int(random() % 8) - 1;
            path.noteOctave = int(random() % 31) - 1;
        }
        pitches.add(path.noteStep, path.noteOctave);
        added.add(path);
        expected.push_back(path);
    }

    EdNotePathList moved;
    ASSERT_TRUE(moved.assignPitches(places, pitches));
    EXPECT_EQ(moved, added);
    EXPECT_EQ(moved.count(), places.count());
    const std::vector<Levels> read = readAll(moved);
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(sameLevels(read[i], expected[i])) << "path " << i;

    // Kept compact with the places of another list placed alike.
    EdNotePathList kept;
    kept.assignCompact(moved, &places);
    EXPECT_EQ(kept, added);
    EdNotePathList keptApart;
    keptApart.assignCompact(moved, &added);
    EXPECT_EQ(keptApart, added);

    // Each goes on from its own last path.
    const Levels next{1, 0, 0, 0, 0, 2, 5};
    moved.add(next);
    added.add(next);
    EXPECT_EQ(moved, added);
    EXPECT_EQ(readAll(places).size(), expected.size());
    EXPECT_EQ(kept.count(), int(expected.size()));
    places.clear();
    pitches.clear();
    EXPECT_EQ(readAll(kept).size(), expected.size());
    EXPECT_TRUE(sameLevels(readAll(moved).back(), next));

    // Pitches that are not as many as the paths are refused.
    EdNotePathList::Pitches fewer;
    fewer.add(1, 4);
    EdNotePathList refused = kept;
    EXPECT_FALSE(refused.assignPitches(kept, fewer));
    EXPECT_EQ(refused, kept);
}

// A sheet of two staves whose measures hold chords of two and three notes
// in the first voice and one in the second, a chord of a letter with its
// sharp (two notes of one path), dynamics, words, a tablature, a tuplet, a
// credit and a part group, shown in the active view.
class EdSelectionStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(document.OnNewDocument());
        auto* sheet = new MnSheetMusic;
        MnScore* score = sheet->score();
        score->insertStaff(-1);
        score->insertMeasure(-1);
        score->insertMeasure(-1);
        for (int s = 0; s < 2; ++s) {
            MnStaff* staff = score->staff(s);
            for (int m = 0; m < staff->measureCount(); ++m) {
                fillVoice(staff->measure(m), 0, 2 + (m + s) % 2);
                fillVoice(staff->measure(m), 1, 1, 2 * Quarter);
            }
            ASSERT_NE(staff->addLine<MnDynamic>(0), nullptr);
            ASSERT_NE(staff->addLine<MnDynamic>(4 * Quarter), nullptr);
            auto* lyric = new MnLyric(staff);
            lyric->setText(BcString("la la la"));
            staff->editableLyricArray().add(lyric);
        }
        MnChord* unison = score->staff(1)->measure(2)->voiceChords(0)[3];
        unison->clearNotes();
        unison->addNote(0, 4, MnAccidentalNone, false);
        unison->addNote(0, 4, MnAccidentalSharp, false);
        score->staff(0)->setTablature(new MnTablature(score->staff(0)));
        MnChord* tupletChord = score->staff(0)->measure(1)->voiceChords(0)[1];
        tupletChord->setTuplet(new MnTuplet(tupletChord, Quarter, 3, false));
        ASSERT_NE(score->addPartGroup(0, 2), nullptr);
        ASSERT_NE(sheet->addCredit(0), nullptr);
        ASSERT_TRUE(document.addWork(sheet));
        document.clearUndo();
        ASSERT_TRUE(document.pushUndoSnapshot());
        context.activate(&document);
    }

    MnSheetMusic* sheet() const { return firstSheetOf(document); }
    MnScore* score() const { return sheet()->score(); }
    MnChord* chord(int staff, int measure, int voice, int index) const
    {
        return score()->staff(staff)->measure(measure)->voiceChords(voice)[index];
    }
    EdSelection& selection() { return context.view.selection(); }

    void select(const std::vector<MnElement*>& elements)
    {
        selection().clear();
        for (MnElement* element : elements)
            selection().add(element);
    }
    std::vector<MnElement*> selected()
    {
        std::vector<MnElement*> out;
        for (int i = 0; i < selection().count(); ++i)
            out.push_back(selection().element(i));
        return out;
    }

    // The measure, then the notes, the tuplet and the chord of each chord.
    static void addMeasure(MnMeasure* measure, std::vector<MnElement*>& out)
    {
        out.push_back(measure);
        for (int v = 0; v < MnMeasure::voiceCount; ++v) {
            const BcArray<MnChord*>& chords = measure->voiceChords(v);
            for (int c = 0; c < chords.count(); ++c) {
                for (int n = 0; n < chords[c]->noteCount(); ++n)
                    out.push_back(chords[c]->note(n));
                if (chords[c]->tuplet())
                    out.push_back(chords[c]->tuplet());
                out.push_back(chords[c]);
            }
        }
    }

    // Every element a note path or an element path names, staff after
    // staff and measure after measure, as a whole score selected holds
    // them, the containers included.
    std::vector<MnElement*> everything() const
    {
        std::vector<MnElement*> all = {sheet(), sheet()->credit(0), score()->partGroup(0)};
        for (int s = 0; s < score()->staffCount(); ++s) {
            MnStaff* staff = score()->staff(s);
            all.push_back(staff);
            all.push_back(score()->part(s));
            for (int m = 0; m < staff->measureCount(); ++m)
                addMeasure(staff->measure(m), all);
            for (int i = 0; i < staff->lineArray().count(); ++i)
                all.push_back(staff->lineArray()[i]);
            all.push_back(staff->lyricArray()[0]);
            if (staff->tablature())
                all.push_back(staff->tablature());
        }
        return all;
    }

    // What putting the state back must give: each path resolved alone, in
    // order, added one by one after the elements already selected.
    std::vector<MnElement*> eachPathAlone(const EdSelectionState& state, const std::vector<MnElement*>& start)
    {
        const BcArray<MnElement*>& works = document.works();
        EdSelection expected;
        for (MnElement* element : start)
            expected.add(element);
        const std::vector<Levels> paths = readAll(state.selectedPaths);
        for (int i = 0; i < int(paths.size()); ++i) {
            MnElement* element = EdNotePath(paths[i]).resolve(works);
            for (int o = 0; o < state.otherPaths.count() && !element; ++o) {
                if (state.otherPaths[o].position != i)
                    continue;
                EdNotePath::Resolver resolver(works);
                element = state.otherPaths[o].path.resolve(works, resolver);
            }
            expected.add(element);
        }
        std::vector<MnElement*> out;
        for (int i = 0; i < expected.count(); ++i)
            out.push_back(expected.element(i));
        return out;
    }

    // Puts the state back into an empty selection and into one holding
    // start, and compares each with the paths resolved alone.
    void expectPutBackAsEachPathAlone(const EdSelectionState& state, const std::vector<MnElement*>& start)
    {
        select({});
        document.restoreSelectionState(state);
        EXPECT_EQ(selected(), eachPathAlone(state, {})) << "into an empty selection";
        select(start);
        document.restoreSelectionState(state);
        EXPECT_EQ(selected(), eachPathAlone(state, start)) << "after a selection";
    }

    // The measures of the score with their notes, tuplets and chords,
    // measure after measure across the staves; shape changes each measure
    // (given with its index) before its elements are taken.
    template <typename Shape>
    static std::vector<MnElement*> measureContents(MnScore* score, Shape shape)
    {
        std::vector<MnElement*> elements;
        for (int m = 0; m < score->staff(0)->measureCount(); ++m) {
            for (int s = 0; s < score->staffCount(); ++s) {
                MnMeasure* measure = score->staff(s)->measure(m);
                shape(measure, m);
                addMeasure(measure, elements);
            }
        }
        return elements;
    }

    EdFakeContext context;
    QuorvaneDocument document;
};

// A selection recorded and put back on the same works is the same
// selection, element for element and in order, however it was made; two
// notes of one pitch in a chord are one path, which names the last.
TEST_F(EdSelectionStateTest, ASelectionPutBackOnTheSameWorksIsTheSame)
{
    MnStaff* second = score()->staff(1);
    MnChord* unison = chord(1, 2, 0, 3);
    std::vector<MnElement*> everythingBack = everything();
    everythingBack.erase(std::find(everythingBack.begin(), everythingBack.end(), unison->note(0)));
    struct Row
    {
        const char* name;
        std::vector<MnElement*> elements;
        std::vector<MnElement*> expected;  // empty: the elements
    };
    const Row rows[] = {
        {"a few notes, the later first", {chord(1, 2, 0, 1)->note(1), chord(0, 0, 1, 0)->note(0), chord(0, 0, 0, 0)->note(1)}, {}},
        {"every element, containers and marks included", everything(), everythingBack},
        {"marks, words, the tablature, a tuplet, a credit and a part group",
         {second->lineArray()[1], score()->staff(0)->lineArray()[0], second->lyricArray()[0],
          score()->staff(0)->tablature(), chord(0, 1, 0, 1)->tuplet(), sheet()->credit(0), score()->partGroup(0),
          score()->part(1)},
         {}},
        {"chords and the measures and staves that hold them",
         {chord(0, 2, 1, 1), score()->staff(0)->measure(2), chord(0, 2, 1, 0), score()->staff(0), sheet()},
         {}},
        {"two notes of one pitch", {unison->note(0), unison->note(1), chord(1, 2, 0, 2)},
         {unison->note(1), chord(1, 2, 0, 2)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        select(row.elements);
        EdSelectionState state;
        document.captureSelectionState(&state, nullptr);
        EXPECT_EQ(state.selectedPaths.count(), int(row.elements.size()));
        select({});
        document.restoreSelectionState(state);
        EXPECT_EQ(selected(), row.expected.empty() ? row.elements : row.expected);
        expectPutBackAsEachPathAlone(state, {chord(0, 1, 0, 0), row.elements.back()});
    }
}

// A selection put back after an edit that removed some of its elements
// gives what each path alone gives: the owner that is left in place of a
// note, a chord or a measure that is gone, once.
TEST_F(EdSelectionStateTest, ASelectionPutBackAfterItsElementsWereRemovedIsWhatEachPathGives)
{
    select(everything());
    EdSelectionState state;
    document.captureSelectionState(&state, nullptr);
    // Notes of two chords, a whole chord, a dynamic and a measure go.
    MnChord* thinned = chord(0, 0, 0, 1);
    ASSERT_TRUE(thinned->removeChild(thinned->note(0)));
    MnChord* emptied = chord(1, 1, 0, 0);
    while (emptied->noteCount() > 0)
        ASSERT_TRUE(emptied->removeChild(emptied->note(0)));
    BcArray<MnChord*>& chords = score()->staff(1)->measure(1)->editableVoiceChords(0);
    delete chords[2];
    chords.removeAt(2);
    MnStaff* first = score()->staff(0);
    MnElement* mark = first->lineArray()[0];
    first->editableLineArray().removeAt(0);
    delete mark;
    ASSERT_TRUE(score()->removeMeasure(2));

    expectPutBackAsEachPathAlone(state, {chord(0, 0, 0, 0), chord(0, 0, 0, 1)});
    select({});
    document.restoreSelectionState(state);
    const std::vector<MnElement*> back = selected();
    EXPECT_LT(back.size(), everything().size());
    EXPECT_GT(back.size(), everything().size() / 2);
}

// Two edits of one selection, the first moving its notes up, the second
// changing no path: each step shares paths with the one before, and every
// undo and redo gives back the selection that its step recorded.
TEST_F(EdSelectionStateTest, EditsOfOneSelectionGiveItBackAtEveryStep)
{
    auto paths = [this] {
        std::vector<EdNotePath> out;
        for (int i = 0; i < selection().count(); ++i)
            out.emplace_back(selection().element(i), document.works());
        return out;
    };
    select({chord(0, 1, 0, 2)->note(1), chord(1, 0, 0, 0)->note(0), chord(0, 2, 1, 0), score()->staff(1)->lineArray()[0]});
    const std::vector<EdNotePath> start = paths();
    {
        EdCommand edit;
        for (int i = 0; i < selection().count(); ++i) {
            MnNote* note = mnAs<MnNote>(selection().element(i));
            if (!note)
                continue;
            ASSERT_TRUE(note->setKeyNumber(note->keyNumber() + 2));
        }
        edit.markModified();
    }
    const std::vector<EdNotePath> moved = paths();
    ASSERT_NE(moved, start);
    {
        EdCommand edit;
        ASSERT_TRUE(chord(0, 2, 1, 0)->setStemDirection(-1));
        edit.markModified();
    }
    ASSERT_EQ(paths(), moved);
    const std::vector<std::vector<EdNotePath>> back = {moved, start};
    for (const std::vector<EdNotePath>& expected : back) {
        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_EQ(paths(), expected);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_EQ(paths(), moved);
    }
}

// An edit that moves only pitches keeps for its step the paths it opened
// with, the notes' pitches read again; one whose selection changed, even to
// as many elements in the same places, captures its own. Either way Undo and Redo give back
// the selections that captures afresh at the two ends of the step give,
// with the marks, the words, the tablature, the tuplet and the unison of a
// whole sheet.
TEST_F(EdSelectionStateTest, AChangeOfPitchesOnlyGivesBackWhatCapturesAfreshGive)
{
    auto putBack = [this](const EdSelectionState& state) {
        select({});
        document.restoreSelectionState(state);
        return selected();
    };
    for (bool swapsANote : {false, true}) {
        SCOPED_TRACE(swapsANote ? "a note swapped for another" : "the selection kept");
        MnNote* left = chord(1, 0, 1, 0)->note(0);
        MnNote* swapped = chord(0, 0, 0, 0)->note(0);
        // The swapped note last, so that the one taking its place takes its
        // place in the order too.
        std::vector<MnElement*> elements = everything();
        elements.erase(std::find(elements.begin(), elements.end(), left));
        elements.erase(std::find(elements.begin(), elements.end(), swapped));
        elements.push_back(swapped);
        select(elements);
        EdSelectionState before;
        document.captureSelectionState(&before, nullptr);
        {
            EdCommand edit;
            edit.movesPitchesOnly = true;
            for (int i = 0; i < selection().count(); ++i) {
                MnNote* note = mnAs<MnNote>(selection().element(i));
                if (note) {
                    ASSERT_TRUE(note->setKeyNumber(note->keyNumber() + 1));
                }
            }
            if (swapsANote) {
                ASSERT_TRUE(selection().remove(swapped));
                selection().add(left);
            }
            edit.markModified();
        }
        EdSelectionState after;
        document.captureSelectionState(&after, nullptr);
        ASSERT_NE(after.selectedPaths, before.selectedPaths);

        ASSERT_TRUE(EdUndoRedo::undo());
        const std::vector<MnElement*> undone = selected();
        EXPECT_EQ(undone, putBack(before));
        ASSERT_TRUE(EdUndoRedo::redo());
        const std::vector<MnElement*> redone = selected();
        EXPECT_EQ(redone, putBack(after));
        EXPECT_EQ(std::find(redone.begin(), redone.end(), swapped) == redone.end(), swapsANote);
    }
}

// A selection of thousands of elements is put back whole rather than one
// element at a time: the same elements in the same order, with the
// unisons and the elements an edit removed as each path alone gives them.
TEST_F(EdSelectionStateTest, AWholeScoreSelectedIsPutBackAsEachPathAlone)
{
    MnScore* large = makeScore(3, 160, 3);
    ASSERT_TRUE(document.addWork(large));
    std::vector<MnElement*> elements = measureContents(large, [](MnMeasure* measure, int m) {
        if (m % 7 != 3)
            return;
        MnChord* unison = measure->voiceChords(0)[1];
        unison->clearNotes();
        unison->addNote(2, 4, MnAccidentalNone, false);
        unison->addNote(2, 4, MnAccidentalFlat, false);
    });
    // The second half in reverse, back and forth between staves.
    std::reverse(elements.begin() + long(elements.size() / 2), elements.end());
    elements.push_back(score()->staff(1)->lineArray()[0]);
    select(elements);
    ASSERT_GT(selection().count(), 10000);
    EdSelectionState state;
    document.captureSelectionState(&state, nullptr);

    select({});
    document.restoreSelectionState(state);
    EXPECT_EQ(selected(), eachPathAlone(state, {})) << "on the same works";

    for (int m = 10; m < 150; m += 20) {
        MnChord* thinned = large->staff(m % 3)->measure(m)->voiceChords(0)[0];
        ASSERT_TRUE(thinned->removeChild(thinned->note(1)));
    }
    ASSERT_TRUE(large->removeMeasure(40));
    expectPutBackAsEachPathAlone(state, {large->staff(0)->measure(0)});
}

// An undo or a redo of an edit of every measure resolves the paths of a
// whole score's selection as it reads each measure again: the selection it
// puts back is what each path alone gives in the works it leaves, with the
// notes the edit moved, removed or doubled and the chords it removed.
TEST_F(EdSelectionStateTest, AStepOverEveryMeasurePutsAWholeScoreBackAsEachPathAlone)
{
    MnScore* large = makeScore(3, 160, 3);
    ASSERT_TRUE(document.addWork(large));
    // The steps then read the measures in place, as after any edit.
    document.clearUndo();
    ASSERT_TRUE(document.pushUndoSnapshot());
    std::vector<MnElement*> elements = measureContents(large, [](MnMeasure* measure, int m) {
        if (m % 3 != 0)
            return;
        MnChord* tupletChord = measure->voiceChords(0)[2];
        tupletChord->setTuplet(new MnTuplet(tupletChord, Quarter, 3, false));
    });
    std::reverse(elements.begin() + long(elements.size() / 3), elements.end());
    elements.push_back(score()->staff(0)->measure(1));
    elements.push_back(score()->staff(1)->lineArray()[0]);
    select(elements);
    ASSERT_GT(selection().count(), 10000);
    EdSelectionState before;
    document.captureSelectionState(&before, nullptr);
    {
        EdCommand edit;
        for (int s = 0; s < large->staffCount(); ++s) {
            for (int m = 0; m < large->staff(s)->measureCount(); ++m) {
                MnMeasure* measure = large->staff(s)->measure(m);
                BcArray<MnChord*>& chords = measure->editableVoiceChords(0);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = chords[c]->noteCount() - 1; n >= 0; --n) {
                        MnNote* note = chords[c]->note(n);
                        ASSERT_TRUE(note->setKeyNumber(note->keyNumber() + 1 + (m + n) % 2));
                    }
                }
                if (m % 6 == 3)
                    chords[2]->setTuplet(nullptr);
                if (m % 5 == 1) {
                    ASSERT_TRUE(chords[0]->removeChild(chords[0]->note(1)));
                } else if (m % 5 == 2) {
                    delete chords[chords.count() - 1];
                    chords.removeAt(chords.count() - 1);
                } else if (m % 5 == 3) {
                    MnNote* note = chords[1]->note(0);
                    chords[1]->addNote(note->step(), note->octave(), MnAccidentalFlat, false);
                }
            }
        }
        edit.markModified();
    }
    EdSelectionState after;
    document.captureSelectionState(&after, nullptr);
    ASSERT_NE(after.selectedPaths, before.selectedPaths);

    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(selected(), eachPathAlone(before, {})) << "undone";
    ASSERT_TRUE(EdUndoRedo::redo());
    EXPECT_EQ(selected(), eachPathAlone(after, {})) << "redone";
    ASSERT_TRUE(EdUndoRedo::undo());
    EXPECT_EQ(selected(), eachPathAlone(before, {})) << "undone again";
}

// Paths resolved in the measures a step reads, in whatever order it reads
// them, and the rest in the works after it, give what each path alone gives:
// for a selection that goes across the staves measure by measure and then
// back (not in the order of the records), with notes, chords and a measure
// gone since it was captured, and reads of every measure or of some.
TEST_F(EdSelectionStateTest, PathsResolvedAsTheirMeasuresAreReadGiveWhatEachPathAloneGives)
{
    MnScore* large = makeScore(3, 160, 3);
    ASSERT_TRUE(document.addWork(large));
    std::vector<MnElement*> elements = measureContents(large, [](MnMeasure* measure, int m) {
        if (m % 4 != 1)
            return;
        MnChord* tupletChord = measure->voiceChords(0)[1];
        tupletChord->setTuplet(new MnTuplet(tupletChord, Quarter, 3, false));
    });
    std::reverse(elements.begin() + long(elements.size() * 2 / 3), elements.end());
    elements.push_back(large->staff(2)->measure(159));
    elements.push_back(score()->staff(0)->lineArray()[1]);
    select(elements);
    EdSelectionState state;
    document.captureSelectionState(&state, nullptr);

    for (int m = 3; m < 160; m += 9) {
        MnMeasure* measure = large->staff(m % 3)->measure(m);
        BcArray<MnChord*>& chords = measure->editableVoiceChords(0);
        ASSERT_TRUE(chords[0]->removeChild(chords[0]->note(2)));
        delete chords[chords.count() - 1];
        chords.removeAt(chords.count() - 1);
    }
    ASSERT_TRUE(large->removeMeasure(70));

    // The staves of the large score as records, measure after measure.
    BcArray<MnStaff*> staves;
    BcArray<int> firstRecords;
    firstRecords.add(0);
    for (int s = 0; s < large->staffCount(); ++s) {
        staves.add(large->staff(s));
        firstRecords.add(firstRecords[s] + large->staff(s)->measureCount());
    }
    const int recordCount = firstRecords[staves.count()];
    struct Reads
    {
        const char* name;
        int every;
        bool backwards;
        // The records read end at the first of this staff.
        int endStaff;
    };
    const Reads rows[] = {
        {"every measure in record order", 1, false, 3},
        {"every other measure backwards", 2, true, 3},
        {"the measures of the first two staves", 1, false, 2},
    };
    const std::vector<MnElement*> expected = eachPathAlone(state, {});
    for (const Reads& row : rows) {
        BcArray<int> changed;
        for (int r = 0; r < firstRecords[row.endStaff]; r += row.every)
            changed.add(r);
        EdResolvedPaths resolved;
        ASSERT_TRUE(resolved.prepare(state, document.works(), staves, firstRecords, recordCount, changed)) << row.name;
        for (int k = 0; k < changed.count(); ++k) {
            const int read = row.backwards ? changed.count() - 1 - k : k;
            int s = 0;
            while (changed[read] >= firstRecords[s + 1])
                ++s;
            resolved.measureRead(read, staves[s]->measure(changed[read] - firstRecords[s]));
        }
        select({});
        document.restoreSelectionState(state, &resolved);
        EXPECT_EQ(selected(), expected) << row.name;
    }
}

}  // namespace
