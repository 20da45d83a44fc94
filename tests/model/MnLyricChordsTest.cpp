/*
 * Checks how a lyric line on a staff pairs its syllables with chords and measures the music it
 * covers. Every case builds a fresh LyricStaff, a two-measure score with one lyric in voice 0. It
 * then drives MnLyricIterator, firstChord and duration, the MnCache scope that holds durations,
 * truncation and removal of syllables, reanchoring, vertical drags, the staff's sorted lyric array
 * and guide lines. All tick values follow from that layout: a quarter is 60480 and a measure
 * 241920, so the second measure starts at 241920 and its E5 at 302400.
 */
#include "model/MnLyric.h"

#include "common/TestPrinters.h"
#include "model/EdGuideLine.h"
#include "model/EdPath.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/ModelBuilders.h"

#include <gtest/gtest.h>

#include <vector>

// Two measures of 4/4 in voice 0:
//   | C5 half, tied to a C5 quarter, a grace E5, D5 quarter |
//   | quarter rest, E5 quarter, F5 half |
// so "Glo - ri - a" lays Glo over the tied C5s (0), ri over D5 (181440)
// and a over E5 (302400), skipping the grace chord and the rest.
struct LyricStaff
{
    LyricStaff()
    {
        // Appends a measure, so the staff holds the two measures that the layout below uses.
        score.insertMeasure(-1);
        staff = score.staff(0);
        MnMeasure* first = staff->measure(0);
        setVoice(first, 0, {MnTicksHalf, MnTicksQuarter, MnTicksQuarter});
        BcArray<MnChord*>& one = first->editableVoiceChords(0);
        one[0]->addNote(0, 5, MnAccidentalNone, false);
        // The last argument flags this C5 as tied, so the half note and this quarter both carry
        // the first syllable.
        one[1]->addNote(0, 5, MnAccidentalNone, true);
        one[2]->addNote(1, 5, MnAccidentalNone, false);
        // The grace chord goes in at index 2 and pushes the D5 quarter to index 3, which is why
        // the checks name chord(0, 3).
        insertGraceChord(first, 0, 2, MnTicksEighth)->addNote(2, 5, MnAccidentalNone, false);
        MnMeasure* second = staff->measure(1);
        setVoice(second, 0, {MnTicksQuarter, MnTicksQuarter, MnTicksHalf});
        BcArray<MnChord*>& two = second->editableVoiceChords(0);
        // two[0] gets no note and stays a rest, which the iterator passes over.
        two[1]->addNote(2, 5, MnAccidentalNone, false);
        two[2]->addNote(3, 5, MnAccidentalNone, false);
        lyric = staff->addLyric(0, 0);
        // Three syllables: one for the tied C5s, one for the D5 and one for the E5.
        lyric->setText(BcString("Glo - ri - a"));
    }

    // Looks only at voice 0, and the index counts grace chords and rests, so chord(0, 3) is the D5
    // and chord(1, 1) is the E5.
    MnChord* chord(int measure, int index) const { return staff->measure(measure)->voiceChords(0)[index]; }

    MnScore score;
    MnStaff* staff;
    MnLyric* lyric;
};

TEST(MnLyricChords, EachSyllableTakesAChordWithNotesAndItsTies)
{
    LyricStaff s;
    MnLyricIterator walk(s.lyric);
    struct Step
    {
        MnChord* start;
        MnChord* end;
    };
    const std::vector<Step> expected = {
        {s.chord(0, 0), s.chord(0, 1)}, // Glo: the half note and the quarter tied to it
        {s.chord(0, 3), s.chord(0, 3)}, // ri: past the grace chord
        {s.chord(1, 1), s.chord(1, 1)}, // a: past the rest
    };
    int steps = 0;
    for (walk.begin(); !walk.atEnd(); walk.next()) {
        // The count is checked before expected is indexed, so an extra step fails the case instead
        // of reading past the vector.
        ASSERT_LT(steps, int(expected.size()));
        EXPECT_EQ(walk.syllable, steps);
        EXPECT_EQ(walk.start, expected[steps].start) << steps;
        EXPECT_EQ(walk.end, expected[steps].end) << steps;
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    // Once the iterator passes the last syllable, it clears start.
    EXPECT_EQ(walk.start, nullptr);
    // The duration runs from the line's start to the end of the last chord taken: the E5 at 302400
    // plus a quarter of 60480 gives 362880.
    EXPECT_EQ(s.lyric->duration(), 302400 + 60480);

    // Backward, a syllable spans the chords that tie into it.
    MnLyricIterator back(s.lyric, false);
    // With false the iterator walks backward, so spanTiedChords, starting at the tied quarter,
    // extends end back to the half note that the tie comes from.
    back.start = s.chord(0, 1);
    back.spanTiedChords();
    EXPECT_EQ(back.end, s.chord(0, 0));
}

TEST(MnLyricChords, ATieToAnotherPitchEndsTheSyllable)
{
    LyricStaff s;
    // The quarter's note is flagged tied but is not the half note's pitch.
    MnChord* quarter = s.chord(0, 1);
    // The quarter is rebuilt as a D5 flagged tied, so the flag alone does not join it to the half
    // note's C5.
    quarter->clearNotes();
    quarter->addNote(1, 5, MnAccidentalNone, true);
    MnLyricIterator walk(s.lyric);
    walk.begin();
    EXPECT_EQ(walk.end, s.chord(0, 0));
    walk.next();
    EXPECT_EQ(walk.start, quarter);
    // A sharp written on the tied note changes its key: no tie either.
    quarter->clearNotes();
    quarter->addNote(0, 5, MnAccidentalSharp, true);
    // begin can be called again on the same iterator to restart the walk after the chord is
    // edited.
    walk.begin();
    EXPECT_EQ(walk.end, s.chord(0, 0));
}

TEST(MnLyricChords, FirstChordAndDuration)
{
    struct Row
    {
        const char* what;
        int start;
        int voice;
        int firstMeasure;
        int firstIndex;
        int duration;
    };
    // From 181440, the three syllables take the D5, the E5 and the F5, so the duration ends with
    // the F5 at 483840. At 241920, the rest takes Glo. 1890 lies inside the half note, where no
    // chord starts, so the duration is 0.
    const Row rows[] = {
        {"at the half note", 0, 0, 0, 0, 362880},
        {"at the D5 (the grace chord before it does not count)", 181440, 0, 0, 3, 483840 - 181440},
        {"at a rest: the first syllable still takes it", 241920, 0, 1, 0, 483840 - 241920},
        {"between onsets", 1890, 0, -1, -1, 0},
        {"voice 1 holds rests only: one syllable on its first rest", 0, 1, 0, 0, 241920},
    };
    for (const Row& row : rows) {
        LyricStaff s;
        s.lyric->setStart(row.start);
        s.lyric->setVoice(row.voice);
        MnChord* expected = nullptr;
        // A negative measure marks a row in which no first chord is expected.
        if (row.firstMeasure >= 0)
            expected = s.staff->measure(row.firstMeasure)->voiceChords(row.voice)[row.firstIndex];
        EXPECT_EQ(s.lyric->firstChord(), expected) << row.what;
        EXPECT_EQ(s.lyric->duration(), row.duration) << row.what;
        // The staff's walk for the syllable widths keeps the same duration
        // for the rest of its scope.
        MnCache scope;
        s.staff->measureSyllables();
        EXPECT_EQ(s.lyric->duration(), row.duration) << row.what << ", after the staff's walk";
    }
}

TEST(MnLyricChords, DurationIsCachedOnlyInsideAScope)
{
    LyricStaff s;
    {
        MnCache scope;
        // The first read inside the scope works out 362880, and later reads in the scope return
        // it.
        EXPECT_EQ(s.lyric->duration(), 362880);
        s.lyric->setText(BcString("Glo"));
        // Stale inside the scope: the value of the scope's start.
        EXPECT_EQ(s.lyric->duration(), 362880);
    }
    // Out of the scope the duration is worked out again: Glo alone covers the tied C5s, from 0 to
    // 181440.
    EXPECT_EQ(s.lyric->duration(), 181440);
    // A scope that walked the staff first sees the text as it stands then.
    s.lyric->setText(BcString("Glo - ri"));
    MnCache scope;
    s.staff->measureSyllables();
    // ri takes the D5 at 181440, so the line ends a quarter later, at 241920.
    EXPECT_EQ(s.lyric->duration(), 181440 + 60480);
}

TEST(MnLyricChords, TruncatingToARangeOfMusic)
{
    struct Row
    {
        const char* what;
        const char* text;
        int ticks;
        bool cut;
        const char* after;
    };
    // truncate drops every syllable that starts at or after the tick given, together with the text
    // before it back to the previous syllable, and returns whether it dropped any. a starts at
    // 302400, so 302401 keeps it and 302400 cuts it. In the last row, five syllables face four
    // sounding chords, and nothing is cut at the end of the second measure.
    const Row rows[] = {
        {"every syllable starts before the end", "Glo - ri - a", 302401, false, "Glo - ri - a"},
        {"the last syllable starts at the end", "Glo - ri - a", 302400, true, "Glo - ri"},
        {"the cut goes right after the syllable", "Glo-ri-a!", 302400, true, "Glo-ri"},
        {"only the first syllable starts before", "Glo - ri - a", 181440, true, "Glo"},
        {"one tick keeps the first syllable", "Glo - ri - a", 1, true, "Glo"},
        {"nothing starts before 0", "Glo - ri - a", 0, true, ""},
        {"the chords run out before the syllables", "a b c d e", 483840, false, "a b c d e"},
    };
    for (const Row& row : rows) {
        LyricStaff s;
        ASSERT_TRUE(s.lyric->setText(BcString(row.text))) << row.what;
        EXPECT_EQ(s.lyric->truncate(row.ticks), row.cut) << row.what;
        EXPECT_EQ(s.lyric->text(), BcString(row.after)) << row.what;
        MnLyric fresh;
        // setText refuses an empty text, so the empty row compares against a line that was never
        // given one.
        if (*row.after)
            fresh.setText(BcString(row.after));
        // Comparing with a line split from scratch checks that the syllables were split again
        // after the cut.
        EXPECT_EQ(s.lyric->syllableCount(), fresh.syllableCount()) << row.what;
    }
}

TEST(MnLyricChords, RemovingLeadingSyllables)
{
    struct Row
    {
        const char* what;
        int count;
        bool removed;
        const char* after;
    };
    // The text starts with a blank. Removing zero syllables still strips that blank, while
    // removing all three or a negative count returns false and leaves the text as it was.
    const Row rows[] = {
        {"two of three", 2, true, "a"},
        {"one", 1, true, "ri - a"},
        {"none: the text from the first syllable on", 0, true, "Glo - ri - a"},
        {"all of them", 3, false, " Glo - ri - a"},
        {"a negative count", -1, false, " Glo - ri - a"},
    };
    for (const Row& row : rows) {
        MnLyric lyric;
        lyric.setText(BcString(" Glo - ri - a"));
        EXPECT_EQ(lyric.removeLeadingSyllables(row.count), row.removed) << row.what;
        EXPECT_EQ(lyric.text(), BcString(row.after)) << row.what;
    }
}

TEST(MnLyricChords, ReanchoringOnTheChordThatSoundsAtTheStart)
{
    struct Row
    {
        const char* what;
        int start;
        int voice;
        int anchored;
    };
    // reanchor moves the start back to the onset of the chord sounding there. 130000 falls inside
    // the tied quarter, which begins at 120960, and 250000 falls inside the rest from 241920. A
    // start at the end of the measure or on an onset stays as it is.
    const Row rows[] = {
        {"inside the half note", 1890, 0, 0},
        {"inside the tied quarter", 130000, 0, 120960},
        {"on the rest", 250000, 0, 241920},
        {"past the last chord", 483840, 0, 483840},
        {"an onset stays", 181440, 0, 181440},
    };
    for (const Row& row : rows) {
        LyricStaff s;
        s.lyric->setStart(row.start);
        s.lyric->setVoice(row.voice);
        s.lyric->reanchor();
        EXPECT_EQ(s.lyric->start(), row.anchored) << row.what;
    }
}

TEST(MnLyricChords, VerticalDragKeepsClearOfTheFirstChord)
{
    LyricStaff s;
    // The first chord's C5 stands at -3, inside the staff.
    EXPECT_TRUE(s.lyric->moveTo(GePoint2d(7.0, -9.0)));
    EXPECT_EQ(s.lyric->position().y, -10.0);
    EXPECT_EQ(s.lyric->position().x, 0.0);
    // With an E6 added to the first chord, an upward drag to 30 stops at 26, and a further drag to
    // 40 returns false.
    s.chord(0, 0)->addNote(2, 6, MnAccidentalNone, false);
    EXPECT_TRUE(s.lyric->moveTo(GePoint2d(0.0, 30.0)));
    EXPECT_EQ(s.lyric->position().y, 26.0);
    EXPECT_FALSE(s.lyric->moveTo(GePoint2d(0.0, 40.0)));
}

TEST(MnLyricChords, AddedLyricLinesAreSortedByStart)
{
    LyricStaff s;
    // Lines added later at 241920 and 60480 still take their places in start order around the
    // existing line at 0.
    MnLyric* late = s.staff->addLyric(241920, 0);
    MnLyric* middle = s.staff->addLyric(60480, 1);
    ASSERT_NE(late, nullptr);
    ASSERT_NE(middle, nullptr);
    const BcArray<MnLyric*>& lyrics = s.staff->lyricArray();
    ASSERT_EQ(lyrics.count(), 3);
    EXPECT_EQ(lyrics[0], s.lyric);
    EXPECT_EQ(lyrics[1], middle);
    EXPECT_EQ(lyrics[2], late);
    // The new line takes the voice given and the staff as its parent, with the defaults of an
    // MnLyric made on its own: y -12, size 10 and pass-through 1.
    EXPECT_EQ(middle->voice(), 1);
    EXPECT_EQ(middle->parent(), s.staff);
    EXPECT_EQ(middle->position().y, -12.0);
    EXPECT_EQ(middle->size(), 10.0);
    EXPECT_EQ(middle->passThrough(), 1);
    // Voice 2 and a negative start are refused with nullptr and leave the array unchanged.
    EXPECT_EQ(s.staff->addLyric(0, 2), nullptr);
    EXPECT_EQ(s.staff->addLyric(-1, 0), nullptr);
    EXPECT_EQ(lyrics.count(), 3);

    // A line at the start of another goes before it, after the earlier ones.
    MnLyric* sameStart = s.staff->addLyric(60480, 0);
    ASSERT_EQ(lyrics.count(), 4);
    EXPECT_EQ(lyrics[1], sameStart);
    EXPECT_EQ(lyrics[2], middle);
    // A second line at tick 0 goes to the front in the same way, ahead of the line built with the
    // staff.
    EXPECT_EQ(s.staff->addLyric(0, 0), lyrics[0]);
}

TEST(MnLyricChords, GuideLinesAtTheOtherLyricLinesInTheSystem)
{
    LyricStaff s;
    MnLyric* second = s.staff->addLyric(0, 0);
    second->setText(BcString("Lo"));
    second->moveTo(GePoint2d(0.0, -20.0));
    MnLyric* later = s.staff->addLyric(302400, 0);
    later->setText(BcString("a"));
    later->moveTo(GePoint2d(0.0, -24.0));

    // addGuideLines allocates the guides it adds, and they are deleted at the end of the case.
    BcArray<EdGuideLine*> guides;
    const EdPath lines(EdPath::KindLine, 0, 0, 0, 0, 1, 2);
    // A path of the line kind adds no guide, although the call still returns true.
    EXPECT_TRUE(s.lyric->addGuideLines(guides, &lines));
    EXPECT_EQ(guides.count(), 0);

    // The first measure holds "Lo" only; "a" starts in the second.
    const EdPath firstSystem(EdPath::KindLyric, 0, 0, 0, 0, 1);
    EXPECT_TRUE(s.lyric->addGuideLines(guides, &firstSystem));
    ASSERT_EQ(guides.count(), 1);
    // The one guide stands at the Lo line's offset of -20 from the staff, with a tolerance of 1.
    // The lyric's own line and the later line at 302400 add none.
    EXPECT_DOUBLE_EQ(guides[0]->position, s.staff->position().y - 20.0);
    EXPECT_DOUBLE_EQ(guides[0]->tolerance, 1.0);
    for (int i = 0; i < guides.count(); ++i)
        delete guides[i];
}
