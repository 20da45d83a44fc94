/*
 * Tests EdNotePath and EdPath, which name an element of a document's works by where it sits rather
 * than by pointer. EdNotePath counts scores across the works, then staff, measure, voice, chord
 * and, for a note, its step and octave. The fixture builds a work information, a free score and a
 * sheet music. The tests build paths from elements and resolve them back, check that a broken path
 * stops at the deepest level that still exists, and check that a shared Finder and Resolver answer
 * as a path alone does. They also cover how adjustForRemoval shifts or cuts a path, and which
 * elements have a browser EdPath.
 */
#include "EdTestScores.h"

#include "editing/EdNotePath.h"
#include "model/MnCodes.h"
#include "model/EdPath.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnSheetMusic.h"
#include "model/MnText.h"
#include "model/MnWork.h"

#include <gtest/gtest.h>

#include <ostream>

// googletest calls a PrintTo overload for the type when it prints a failing EXPECT_EQ. The fields
// come out in the order the seven-argument constructor takes them.
static void PrintTo(const EdNotePath& path, std::ostream* os)
{
    *os << "{" << path.scoreIndex << ", " << path.staffIndex << ", " << path.measureIndex << ", "
        << path.voice << ", " << path.chordIndex << ", " << path.noteStep << ", "
        << path.noteOctave << "}";
}

static void PrintTo(const EdPath& path, std::ostream* os)
{
    *os << "{";
    // Prints all valueCount values, including the ones a short path leaves unset, so two paths
    // that differ only in their tail stay distinguishable.
    for (int i = 0; i < EdPath::valueCount; ++i)
        *os << (i ? ", " : "") << path.values[i];
    *os << "}";
}

// The works of a document: the work information, a free score of two staves
// and four measures, and a sheet music with its own score.
class EdNotePathWorks : public ::testing::Test
{
protected:
    // The order of adding decides the score indices: the work information is no score, so the free
    // score is score 0 and the sheet music is score 1.
    void SetUp() override
    {
        work = new MnWork;
        score = makeScore(2, 4, 3);
        sheet = new MnSheetMusic;
        works.add(work);
        works.add(score);
        works.add(sheet);
    }
    void TearDown() override
    {
        // The fixture owns every work. Elements a test adds to works are deleted here too unless
        // the test removes them first.
        for (int i = works.count() - 1; i >= 0; --i)
            delete works[i];
    }

    MnChord* chord(int staff, int measure, int voice, int index) const
    {
        // Indices are taken as they are, with no range checks, so callers pass only places the
        // fixture's score has.
        return score->staff(staff)->measure(measure)->voiceChords(voice)[index];
    }

    MnWork* work = nullptr;
    MnScore* score = nullptr;
    MnSheetMusic* sheet = nullptr;
    BcArray<MnElement*> works;
};

TEST_F(EdNotePathWorks, PathsOfElementsAndWhatTheyResolveTo)
{
    MnChord* secondVoice = chord(0, 2, 1, 0);
    MnNote* middleNote = chord(1, 3, 0, 2)->note(1);
    MnStaff* sheetStaff = sheet->score()->staff(0);
    struct Row
    {
        const char* name;
        MnElement* element;
        EdNotePath path;
        MnElement* resolvesTo;
    };
    // EdNotePath arguments run score, staff, measure, voice, chord, step, octave, all from 0.
    // Staff -1 names the score itself, so "measure 3, voice 2" is measure 2, voice 1.
    const Row rows[] = {
        {"first chord of voice 2, measure 3, staff 1", secondVoice, EdNotePath(0, 0, 2, 1, 0),
         secondVoice},
        {"a note is named by its pitch", middleNote,
         EdNotePath(0, 1, 3, 0, 2, middleNote->step(), middleNote->octave()), middleNote},
        {"a measure", score->staff(1)->measure(3), EdNotePath(0, 1, 3), score->staff(1)->measure(3)},
        {"a staff", score->staff(1), EdNotePath(0, 1), score->staff(1)},
        {"a free score", score, EdNotePath(0, -1), score},
        {"a sheet music counts as its score", sheet, EdNotePath(1, -1), sheet->score()},
        {"a staff of the sheet's score", sheetStaff, EdNotePath(1, 0), sheetStaff},
        {"the work information is no score", work, EdNotePath(), nullptr},
        {"a part has no note path", score->part(0), EdNotePath(), nullptr},
    };
    for (const Row& row : rows) {
        // Builds the path from the element and the works it is searched in. An element with no
        // note path gives the unset path.
        EdNotePath path(row.element, works);
        EXPECT_EQ(path, row.path) << row.name;
        // A sheet music resolves to its score, not to itself, since the path names only the score
        // index.
        EXPECT_EQ(path.resolve(works), row.resolvesTo) << row.name;
    }
}

TEST_F(EdNotePathWorks, ResolvingStopsAtTheDeepestLevelThatExists)
{
    MnStaff* staff = score->staff(0);
    MnMeasure* measure = staff->measure(1);
    MnChord* target = measure->voiceChords(0)[2];
    struct Row
    {
        const char* name;
        EdNotePath path;
        MnElement* expected;
    };
    // Each row breaks one level. Score 2 is past the two scores, so nothing is found. Staff 2
    // falls back to the score. Measure 4 equals the count and falls back to the staff. A voice is
    // no element, so a bad voice or chord index gives the measure. A missing pitch or an octave of
    // -1 gives the chord.
    const Row rows[] = {
        {"unset", EdNotePath(), nullptr},
        {"a score index past the scores", EdNotePath(2, 0), nullptr},
        {"a staff index past the staves", EdNotePath(0, 2, 0), score},
        {"a measure index equal to the count", EdNotePath(0, 0, 4, 0, 0), staff},
        {"a voice that does not exist", EdNotePath(0, 0, 1, 2, 0), measure},
        {"a chord index past the voice", EdNotePath(0, 0, 1, 0, 4), measure},
        {"a pitch the chord lacks", EdNotePath(0, 0, 1, 0, 2, 6, 9), target},
        {"a note path without its octave", EdNotePath(0, 0, 1, 0, 2, 0, -1), target},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.path.resolve(works), row.expected) << row.name;
}

TEST_F(EdNotePathWorks, ANotePathSurvivesResortingAndFallsBackToItsChord)
{
    MnChord* target = chord(0, 0, 0, 1);
    MnNote* top = target->note(2);
    // Taken from the chord's third note, so the path holds that note's step and octave, not its
    // index.
    EdNotePath path(top, works);
    // A new lowest note shifts the indices; the pitch still finds the note.
    target->addNote(0, 3, 3, false);
    EXPECT_EQ(path.resolve(works), top);
    // With the pitch gone from the chord, resolving falls back one level to the chord.
    ASSERT_TRUE(target->removeChild(top));
    EXPECT_EQ(path.resolve(works), target);
}

TEST_F(EdNotePathWorks, AScoreShownByTwoSheetsCountsAtTheFirst)
{
    MnSheetMusic* second = new MnSheetMusic;
    // Both sheets now show one score. The second sheet's score is counted as score 2 when
    // resolving, while the path of its staff names the first sheet's index.
    second->setScore(sheet->score());
    works.add(second);
    MnStaff* shared = sheet->score()->staff(0);
    EXPECT_EQ(EdNotePath(shared, works), EdNotePath(1, 0));
    EXPECT_EQ(EdNotePath(2, 0).resolve(works), shared);
    // Taken out of works before deleting, so TearDown does not delete it a second time.
    works.removeAt(works.count() - 1);
    delete second;
}

TEST_F(EdNotePathWorks, ElementsOutsideTheWorksHaveNoPath)
{
    MnScore* stray = makeScore(1, 1);
    // A score that is not among the works has no path, and neither has null.
    EXPECT_TRUE(EdNotePath(stray->staff(0)->measure(0), works).isUnset());
    EXPECT_TRUE(EdNotePath(nullptr, works).isUnset());
    delete stray;
}

// One finder and one resolver go through many elements and paths, keeping
// the owners of the last; each answer must be what the element or path
// alone gives, whatever came before it.
TEST_F(EdNotePathWorks, AFinderAndAResolverAnswerAsEachPathAlone)
{
    MnScore* sheetScore = sheet->score();
    MnScore* stray = makeScore(1, 1);
    MnChord* mixed = chord(1, 2, 0, 1);
    // Held by the chord in name only: the chord does not list it.
    MnNote* unlisted = new MnNote(mixed, 2, 4, MnAccidentalNone, false);
    BcArray<MnElement*> elements;
    // Every note and chord, the later staff first, so that each level
    // changes while the others stay.
    for (int s = score->staffCount() - 1; s >= 0; --s) {
        for (int m = 0; m < score->staff(s)->measureCount(); ++m) {
            for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                const BcArray<MnChord*>& chords = score->staff(s)->measure(m)->voiceChords(v);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        elements.add(chords[c]->note(n));
                    elements.add(chords[c]);
                }
            }
        }
    }
    // Back and forth between the scores, their levels and what has no path.
    MnElement* others[] = {sheetScore->staff(0)->measure(0)->voiceChords(0)[0],
                           chord(0, 0, 0, 0)->note(0),
                           sheet,
                           score->staff(1),
                           chord(0, 0, 0, 0),
                           stray->staff(0)->measure(0),
                           chord(0, 0, 0, 0)->note(0),
                           unlisted,
                           mixed,
                           work,
                           score->part(0),
                           score,
                           sheetScore->staff(0),
                           nullptr,
                           score->staff(1)->measure(3),
                           score->staff(0)->measure(3),
                           mixed->note(0)};
    for (MnElement* element : others)
        elements.add(element);

    EdNotePath::Finder finder(works);
    EdNotePath::Resolver resolver(works);
    BcArray<EdNotePath::Levels> found;
    for (int i = 0; i < elements.count(); ++i) {
        // The lone path is the reference. The finder, reused across every element, must agree with
        // it, and so must the resolver.
        const EdNotePath alone(elements[i], works);
        const EdNotePath fromFinder(finder.pathOf(elements[i]));
        EXPECT_EQ(fromFinder, alone) << "element " << i;
        EXPECT_EQ(resolver.resolve(fromFinder.levels()), alone.resolve(works)) << "element " << i;
        // Kept so the second pass can resolve the same paths again, interleaved with broken ones.
        found.add(fromFinder.levels());
    }
    // Paths that stop at every level, between the scores' own.
    const EdNotePath broken[] = {EdNotePath(), EdNotePath(2, 0), EdNotePath(1, 0, 0, 0, 0),
                                 EdNotePath(0, 2, 0), EdNotePath(0, 0, 4, 0, 0), EdNotePath(0, 0, 1, 2, 0),
                                 EdNotePath(1, 0, 0, 0, 0, 6, 9), EdNotePath(0, 0, 1, 0, 4)};
    for (int i = 0; i < found.count(); ++i) {
        // Cycles through the eight broken paths. Each one lands between two found paths, so the
        // resolver keeps switching between the scores and between failing and succeeding levels.
        const EdNotePath& other = broken[i % (sizeof broken / sizeof broken[0])];
        EXPECT_EQ(resolver.resolve(other.levels()), other.resolve(works)) << "path " << i;
        // EdNotePath rebuilt from its levels must resolve as the shared resolver does.
        EXPECT_EQ(resolver.resolve(found[i]), EdNotePath(found[i]).resolve(works)) << "path " << i;
    }
    delete unlisted;
    delete stray;
}

TEST(EdNotePath, AdjustingForARemoval)
{
    struct Row
    {
        const char* name;
        EdNotePath path;
        EdNotePath removed;
        EdNotePath expected;
    };
    // Score 1, staff 2, measure 5, voice 1, chord 3, at step 4 and octave 5.
    const EdNotePath note(1, 2, 5, 1, 3, 4, 5);
    // Removing something before the path's element moves that level down by one: removing chord 1
    // turns chord 3 into 2. Removing the element itself or one of its owners cuts the path to the
    // level above. Removing the score empties it. Later places and other staves leave it as it
    // was.
    const Row rows[] = {
        {"later chord of the voice", note, EdNotePath(1, 2, 5, 1, 1), EdNotePath(1, 2, 5, 1, 2, 4, 5)},
        {"the chord itself", note, EdNotePath(1, 2, 5, 1, 3), EdNotePath(1, 2, 5, 1)},
        {"an earlier chord is untouched", note, EdNotePath(1, 2, 5, 1, 4), note},
        {"a chord of the other voice", note, EdNotePath(1, 2, 5, 0, 0), note},
        {"an earlier voice", note, EdNotePath(1, 2, 5, 0), EdNotePath(1, 2, 5, 0, 3, 4, 5)},
        {"the voice itself", note, EdNotePath(1, 2, 5, 1), EdNotePath(1, 2, 5)},
        {"measure 2 before measure 5", note, EdNotePath(1, 2, 1), EdNotePath(1, 2, 4, 1, 3, 4, 5)},
        {"the measure itself", note, EdNotePath(1, 2, 5), EdNotePath(1, 2)},
        {"a measure of another staff", note, EdNotePath(1, 0, 1), note},
        {"a measure after it", note, EdNotePath(1, 2, 7), note},
        {"an earlier staff", note, EdNotePath(1, 0), EdNotePath(1, 1, 5, 1, 3, 4, 5)},
        {"the staff itself", note, EdNotePath(1, 2), EdNotePath(1, -1)},
        {"an earlier score", note, EdNotePath(0, -1), EdNotePath(0, 2, 5, 1, 3, 4, 5)},
        {"the score itself", note, EdNotePath(1, -1), EdNotePath()},
        {"a later score", note, EdNotePath(2, -1), note},
        {"nothing removed", note, EdNotePath(), note},
        {"a measure path and a removed chord", EdNotePath(1, 2, 5), EdNotePath(1, 2, 5, 1, 0),
         EdNotePath(1, 2, 5)},
        {"a score path and a removed staff", EdNotePath(1, -1), EdNotePath(1, 0), EdNotePath(1, -1)},
    };
    for (const Row& row : rows) {
        EdNotePath path = row.path;
        // adjustForRemoval changes the copy and returns the adjusted path, which is compared here.
        EXPECT_EQ(path.adjustForRemoval(row.removed), row.expected) << row.name;
    }
}

TEST_F(EdNotePathWorks, BrowserPathsOfWorksPartsAndGroups)
{
    MnScore* sheetScore = sheet->score();
    // Two more staves, so the sheet's score has a part at index 2 and a part group can be added
    // with 1 and 2.
    sheetScore->insertStaff(-1);
    sheetScore->insertStaff(-1);
    MnPartGroup* group = sheetScore->addPartGroup(1, 2);
    ASSERT_NE(group, nullptr);
    struct Row
    {
        const char* name;
        const MnElement* element;
        EdPath expected;
    };
    // The sheet's score gives the same path as its sheet. A part extends its score's path with -1,
    // its index and 1. Staves, the work information and null have no browser path.
    const Row rows[] = {
        {"the free score", score, EdPath(3, 0)},
        {"a part of the free score", score->part(1), EdPath(3, 0, -1, 1, 1)},
        {"the sheet music", sheet, EdPath(3, 1)},
        {"the sheet's score names the sheet", sheetScore, EdPath(3, 1)},
        {"a part of the sheet's score", sheetScore->part(2), EdPath(3, 1, -1, 2, 1)},
        {"a part group", group, EdPath(3, 1, 0, 1, 2)},
        {"the work information", work, EdPath()},
        {"a staff is no browser item", score->staff(0), EdPath()},
        {"no element", nullptr, EdPath()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EdPath(row.element, works), row.expected) << row.name;

    // A text element held by no work gets the unset path.
    MnText loose;
    EXPECT_TRUE(EdPath(&loose, works).isUnset());
}
