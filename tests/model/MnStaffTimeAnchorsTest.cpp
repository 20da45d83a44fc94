#include "model/MnStaff.h"

#include "foundation/BcMemoryFiler.h"
#include "foundation/BcString.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnStaffChange.h"
#include "common/NoteValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {


// A score of one 4/4 staff with the given number of measures.
struct Staff
{
    explicit Staff(int measures)
    {
        staff = score.staff(0);
        while (staff->measureCount() < measures)
            score.insertMeasure(-1);
    }
    // A line of the class appended at the start with the length; the tests
    // add lines in time order.
    template <typename Line>
    Line* line(int start, int length)
    {
        Line* line = new Line(staff);
        line->setStart(start, true);
        line->setLength(length);
        staff->editableLineArray().add(line);
        return line;
    }
    MnStaffChange* change(int time, int clef)
    {
        if (!staff->insertStaffChange(time))
            return nullptr;
        MnStaffChange* change = static_cast<MnStaffChange*>(staff->definitionAt(time, true));
        change->setClef(clef);
        return change;
    }
    MnScore score;
    MnStaff* staff = nullptr;
};

} // namespace

TEST(MnStaffTimeAnchors, ChangedChordsCarryTheirLinesAndChanges)
{
    Staff fixture(2);
    MnStaff* staff = fixture.staff;
    MnMeasure* measure = staff->measure(0);
    for (int beat = 0; beat < 4; ++beat)
        ASSERT_NE(measure->addNote(0, beat * Quarter, beat, 4, None, Quarter, false), nullptr);
    MnOctave* octave = fixture.line<MnOctave>(0, Quarter + Quarter / 2);
    MnDynamic* onSecondBeat = fixture.line<MnDynamic>(Quarter, Quarter);
    MnPedal* pedal = fixture.line<MnPedal>(Half, Half);
    MnStaffChange* clef = fixture.change(Quarter, MnClefBass);
    ASSERT_NE(clef, nullptr);
    MnLyric* words = new MnLyric(staff);
    words->setStart(Quarter);
    staff->editableLyricArray().add(words);
    MnLyric* later = new MnLyric(staff);
    later->setStart(3 * Quarter);
    staff->editableLyricArray().add(later);

    // The first quarter becomes a half: the second beat's chord is gone.
    ASSERT_TRUE(measure->setChordDuration(0, 0, Half));
    // The dynamic on it goes; the octave line that ended inside the longer
    // chord now ends with it; the pedal on the third beat stays.
    ASSERT_EQ(staff->lineArray().count(), 2);
    EXPECT_EQ(staff->lineArray()[0], octave);
    EXPECT_EQ(octave->end(), Half);
    EXPECT_EQ(staff->lineArray()[1], pedal);
    EXPECT_EQ(pedal->start(), Half);
    EXPECT_EQ(pedal->end(), Whole);
    (void)onSecondBeat;
    // The clef change moves on to the next onset.
    ASSERT_EQ(staff->changeCount(), 1);
    EXPECT_EQ(staff->change(0), clef);
    EXPECT_EQ(clef->startTime(), Half);
    // The lyric line on it moves to the chord that now sounds there; the
    // one on the fourth beat keeps its chord.
    EXPECT_EQ(words->start(), 0);
    EXPECT_EQ(later->start(), 3 * Quarter);
}

TEST(MnStaffTimeAnchors, AChangeAtTheBarlineStaysWhenTheMeasureEmpties)
{
    Staff fixture(3);
    MnStaff* staff = fixture.staff;
    MnMeasure* second = staff->measure(1);
    MnNote* note = second->addNote(0, 0, 0, 4, None, Whole, false);
    ASSERT_NE(note, nullptr);
    MnStaffChange* clef = fixture.change(Whole, MnClefBass);
    ASSERT_NE(clef, nullptr);
    // Removing the last note leaves both voices whole-measure rests; the
    // clef at the bar line stays there.
    ASSERT_TRUE(note->chord()->removeChild(note));
    ASSERT_TRUE(second->isMeasureRest(0));
    ASSERT_EQ(staff->changeCount(), 1);
    EXPECT_EQ(clef->startTime(), Whole);
    EXPECT_EQ(staff->definitionAt(Whole, false)->clef(), MnClefBass);
}

TEST(MnStaffTimeAnchors, RemovedBeatsTakeTheirTimeOutOfTheStaff)
{
    Staff fixture(2);
    MnStaff* staff = fixture.staff;
    MnMeasure* measure = staff->measure(0);
    for (int beat = 0; beat < 4; ++beat)
        ASSERT_NE(measure->addNote(0, beat * Quarter, beat, 4, None, Quarter, false), nullptr);
    MnPedal* across = fixture.line<MnPedal>(0, 3 * Quarter);
    MnDynamic* inside = fixture.line<MnDynamic>(Quarter, Quarter);
    MnDynamic* after = fixture.line<MnDynamic>(3 * Quarter, Quarter);
    MnOctave* next = fixture.line<MnOctave>(Whole, Half);
    MnStaffChange* clef = fixture.change(Whole, MnClefAlto);
    MnLyric* lyric = new MnLyric(staff);
    lyric->setStart(Whole + Quarter);
    staff->editableLyricArray().add(lyric);

    BcArray<int> beats;
    beats.add(1);
    ASSERT_TRUE(measure->removeBeats(beats));
    ASSERT_EQ(staff->lineArray().count(), 3);
    EXPECT_EQ(staff->lineArray()[0], across);
    EXPECT_EQ(across->start(), 0);
    EXPECT_EQ(across->length(), 2 * Quarter);
    EXPECT_EQ(staff->lineArray()[1], after);
    EXPECT_EQ(after->start(), 2 * Quarter);
    EXPECT_EQ(staff->lineArray()[2], next);
    EXPECT_EQ(next->start(), 3 * Quarter);
    EXPECT_EQ(next->length(), Half);
    (void)inside;
    EXPECT_EQ(clef->startTime(), 3 * Quarter);
    EXPECT_EQ(lyric->start(), Whole);
}

TEST(MnStaffTimeAnchors, RemovingAMeasureSpan)
{
    Staff fixture(3);
    MnStaff* staff = fixture.staff;
    MnStaffChange* clef = fixture.change(Whole, MnClefBass);
    ASSERT_NE(clef, nullptr);
    clef->setKey(-3);
    MnStaffChange* later = fixture.change(2 * Whole, MnClefTenor);
    MnDynamic* halves = fixture.line<MnDynamic>(Half, Whole);
    MnLyric* lastLyric = new MnLyric(staff);
    lastLyric->setStart(2 * Whole + Half);
    staff->editableLyricArray().add(lastLyric);

    // The span of the first measure: the change at the second measure's
    // start arrives at time 0 and becomes the staff's own definition; a
    // line from the middle of the span keeps its part after it.
    staff->removeTimeSpan(0, Whole);
    EXPECT_EQ(staff->clef(), MnClefBass);
    EXPECT_EQ(staff->key(), -3);
    ASSERT_EQ(staff->changeCount(), 1);
    EXPECT_EQ(staff->change(0), later);
    EXPECT_EQ(later->startTime(), Whole);
    ASSERT_EQ(staff->lineArray().count(), 1);
    EXPECT_EQ(halves->start(), 0);
    EXPECT_EQ(halves->length(), Half);
    EXPECT_EQ(lastLyric->start(), Whole + Half);

    // A change inside the span goes; the later one moves back onto the
    // span's start.
    MnStaffChange* inside = fixture.change(Half + Quarter, MnClefAlto);
    ASSERT_NE(inside, nullptr);
    staff->removeTimeSpan(Half, Half);
    ASSERT_EQ(staff->changeCount(), 1);
    EXPECT_EQ(staff->change(0), later);
    EXPECT_EQ(later->startTime(), Half);
}

TEST(MnStaffTimeAnchors, AMeterChangeStaysAtItsBarline)
{
    Staff fixture(3);
    MnStaff* staff = fixture.staff;
    MnStaffChange* meter = fixture.change(Whole, MnClefTreble);
    ASSERT_NE(meter, nullptr);
    meter->setTimeType(MnTime4_4);
    ASSERT_TRUE(meter->changesTime());
    BcArray<int> beats;
    beats.add(0);
    ASSERT_TRUE(staff->measure(1)->removeBeats(beats));
    ASSERT_EQ(staff->changeCount(), 1);
    EXPECT_EQ(meter->startTime(), Whole);
    EXPECT_EQ(staff->measure(2)->startTime(), 2 * Whole - Quarter);
}

TEST(MnStaffTimeAnchors, ALyricLinePastTheEndGoesWithItsMeasure)
{
    Staff fixture(3);
    MnStaff* staff = fixture.staff;
    MnLyric* kept = new MnLyric(staff);
    kept->setStart(Quarter);
    staff->editableLyricArray().add(kept);
    MnLyric* last = new MnLyric(staff);
    last->setStart(2 * Whole + Half);
    staff->editableLyricArray().add(last);
    ASSERT_TRUE(fixture.score.removeMeasure(2));
    ASSERT_EQ(staff->lyricArray().count(), 1);
    EXPECT_EQ(staff->lyricArray()[0], kept);
}

// A line made long after it was added still ends on a chord of the far
// measure it ends in when that measure's chords change: the walk near a
// measure looks back as far as the longest line lasts.
TEST(MnStaffTimeAnchors, ALineLengthenedAcrossMeasuresKeepsItsEndOnAChord)
{
    Staff fixture(8);
    MnStaff* staff = fixture.staff;
    for (int m = 0; m < 8; ++m) {
        for (int beat = 0; beat < 4; ++beat)
            ASSERT_NE(staff->measure(m)->addNote(0, beat * Quarter, beat, 4, None, Quarter, false), nullptr);
    }
    ASSERT_NE(staff->addLine<MnDynamic>(0), nullptr);
    MnPedal* pedal = staff->addLine<MnPedal>(0);
    ASSERT_NE(pedal, nullptr);
    ASSERT_NE(staff->addLine<MnDynamic>(6 * Whole), nullptr);
    pedal->setLength(5 * Whole + Quarter + Eighth);
    // The second quarter of measure 6 becomes a half, over the pedal's end.
    ASSERT_TRUE(staff->measure(5)->setChordDuration(0, Quarter, Half));
    EXPECT_EQ(pedal->end(), 5 * Whole + 3 * Quarter);
}

namespace {

// The bytes of the staff's record.
std::vector<unsigned char> staffBytes(const MnStaff& staff)
{
    BcMemoryFiler filer;
    staff.write(filer);
    return std::vector<unsigned char>(filer.bytes().data(), filer.bytes().data() + filer.bytes().count());
}

// Every line and lyric line that starts in from..to - 1 lies in the range
// the staff names for the walk.
void expectRangesHoldEveryStart(const MnStaff& staff, int from, int to)
{
    int first = 0;
    int end = 0;
    staff.linesStartingIn(from, to, first, end);
    const BcArray<MnLine*>& lines = staff.lineArray();
    for (int i = 0; i < lines.count(); ++i) {
        if (lines[i]->start() >= from && lines[i]->start() < to) {
            EXPECT_TRUE(i >= first && i < end) << "line " << i << " at " << lines[i]->start();
        }
    }
    staff.lyricsStartingIn(from, to, first, end);
    const BcArray<MnLyric*>& lyrics = staff.lyricArray();
    for (int i = 0; i < lyrics.count(); ++i) {
        if (lyrics[i]->start() >= from && lyrics[i]->start() < to) {
            EXPECT_TRUE(i >= first && i < end) << "lyric line " << i << " at " << lyrics[i]->start();
        }
    }
}

} // namespace

// The walks of a measure's edit read only the lines and lyric lines near
// it, by what the staff keeps of their order and lengths from edit to edit.
// Model answer: a twin staff that is made to look at its whole lists again
// before every edit; both take the same random edits and must write the
// same record after each.
TEST(MnStaffTimeAnchors, WalksNearAMeasureMeetWhatAFreshLookAtTheWholeStaffMeets)
{
    constexpr int measures = 12;
    Staff kept(measures);
    Staff fresh(measures);
    for (Staff* fixture : {&kept, &fresh}) {
        for (int m = 0; m < measures; ++m) {
            for (int beat = 0; beat < 4; ++beat)
                ASSERT_NE(fixture->staff->measure(m)->addNote(0, beat * Quarter, (m + beat) % 7, 4, None, Quarter,
                                                              false),
                          nullptr);
        }
    }
    unsigned int seed = 86;
    auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(below));
    };
    for (int step = 0; step < 600; ++step) {
        // The twin forgets what it knew of its lists' order.
        fresh.staff->editableLineArray();
        fresh.staff->editableLyricArray();
        const int what = next(11);
        const int total = kept.staff->totalTicks();
        const int time = next(std::max(1, total / Eighth)) * Eighth;
        const int length = next(3 * Whole);
        const int pick = next(1000);
        const int measure = next(kept.staff->measureCount());
        for (Staff* fixture : {&kept, &fresh}) {
            MnStaff* staff = fixture->staff;
            const BcArray<MnLine*>& lines = staff->lineArray();
            MnLine* line = lines.isEmpty() ? nullptr : lines[pick % lines.count()];
            switch (what) {
            case 0:
                staff->addLine<MnDynamic>(time);
                break;
            case 1:
                if (MnLine* added = pick % 2 ? static_cast<MnLine*>(staff->addLine<MnPedal>(time))
                                             : static_cast<MnLine*>(staff->addLine<MnOctave>(time)))
                    added->setLength(length);
                break;
            case 2:
                if (line)
                    line->setLength(length);
                break;
            case 3:
                if (line)
                    line->setStart(time, false);
                break;
            case 4:
                // A start forced and put back in place, as an import moves
                // a mark to the chord after it.
                if (line) {
                    line->setStart(time, true);
                    staff->keepLineSorted(line);
                }
                break;
            case 5:
                if (line)
                    staff->removeChild(line);
                break;
            case 6:
                if (MnLyric* lyric = staff->addLyric(time, 0))
                    lyric->setText(BcString("la li lo"));
                break;
            case 7:
                // New beats under the lines: a quarter becomes an eighth.
                staff->measure(measure)->setChordDuration(0, (pick % 4) * Quarter, Eighth);
                break;
            case 8:
                if (staff->measureCount() < 20)
                    fixture->score.insertMeasure(measure);
                break;
            case 9:
                // Lines out of order, as a file may hold them.
                if (pick % 8 == 0) {
                    MnDynamic* first = new MnDynamic(staff);
                    first->setStart(time, true);
                    first->setLength(length);
                    staff->editableLineArray().insertAt(0, first);
                }
                break;
            default:
                if (staff->measureCount() > 4)
                    fixture->score.removeMeasure(measure);
                break;
            }
        }
        ASSERT_EQ(staffBytes(*kept.staff), staffBytes(*fresh.staff)) << "step " << step << ", edit " << what;
        for (int probe = 0; probe < 4; ++probe) {
            const int from = next(kept.staff->totalTicks() + 1);
            expectRangesHoldEveryStart(*kept.staff, from, from + next(2 * Whole));
        }
    }
}
