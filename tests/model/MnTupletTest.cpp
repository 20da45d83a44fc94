/*
 * Tests that a tuplet shows its number as a text of size 10 that cannot be moved, and that it
 * files its span, number and alternative flag compactly, converting version-1 spans when read.
 * Other tests check that removing a tuplet from its chord undoes it in the measure, and that
 * setNumber refits its run. The renumbering tests build runs with MnMeasure::makeTuplet and
 * setNote, then compare chord times, written values and spellings, or whole measure and staff
 * records, before and after the change. A refused renumbering must leave the staff as it was, byte
 * for byte, and report Refit::wouldLoseNotes.
 */
#include "model/MnTuplet.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/ModelBuilders.h"
#include "model/RecordBytes.h"
#include "model/VoiceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(MnTuplet, ATripletShowsItsNumberAtSize10AndNeverMoves)
{
    // The chord has no measure; here it only serves as the tuplet's parent.
    MnChord chord(nullptr, 0, 0, MnTicksEighth);
    MnTuplet tuplet(&chord, MnTicksQuarter, 3, false);
    EXPECT_EQ(tuplet.text(), BcString("3"));
    EXPECT_EQ(tuplet.size(), 10.0);
    EXPECT_EQ(tuplet.parent(), &chord);
    EXPECT_EQ(tuplet.height(), 8.0);
    // moveTo refuses any point, so the x position stays at 0.
    EXPECT_FALSE(tuplet.moveTo(GePoint2d(3.0, 3.0)));
    EXPECT_EQ(tuplet.position().x, 0.0);
}

TEST(MnTuplet, RecordKeepsNumberAndAlternativeInOneInt)
{
    MnChord chord(nullptr, 0, 0, MnTicksSixteenth);
    MnTuplet tuplet(&chord, MnTicksQuarter, 5, true);
    tuplet.setHidden(true);
    tuplet.setBracket(2);
    tuplet.setDirection(-1);
    MnText text;
    text.setText(BcString("5"));
    text.setSize(10.0);
    // The span files as 60480, a quarter. The second integer, 261, is the number 5 plus 256, bit 8
    // standing for the alternative flag. Then come the bracket code with the hidden flag, and the
    // direction as a signed character.
    const Bytes expected = RecordBuilder().record(text).integer(60480).integer(261).byteAndFlag(2, true).character(-1).done();
    EXPECT_EQ(recordOf(tuplet), expected);

    // The copy starts from other values (span 1, number 3), so each expectation below proves that
    // the reader overwrote them.
    MnTuplet copy(&chord, 1, 3, false);
    ASSERT_TRUE(readRecord(copy, expected));
    EXPECT_EQ(copy.span(), MnTicksQuarter);
    EXPECT_EQ(copy.number(), 5);
    EXPECT_TRUE(copy.isAlternative());
    EXPECT_TRUE(copy.isHidden());
    EXPECT_EQ(copy.bracket(), 2);
    EXPECT_EQ(copy.direction(), -1);

    // Any of bits 8-15 sets the alternative flag; the span of version 1 counts
    // 384 ticks to the whole note; a span of 0 is a damaged record.
    MnTuplet old(&chord, 1, 3, false);
    // Worked example: a span of 96 out of 384 per whole note is a quarter, which reads back as
    // 60480. 0x8003 carries the number 3 with bit 15 set, which lands in the alternative flag.
    ASSERT_TRUE(readRecord(old, RecordBuilder(1).real(0).real(0).integer(0).string("3").integer(0).real(10.0).integer(96)
                                    .integer(0x8003).byteAndFlag(0, false).character(0).done(), 1));
    EXPECT_EQ(old.span(), 60480);
    EXPECT_TRUE(old.isAlternative());
    MnTuplet empty(&chord, 1, 3, false);
    // This is the same record as the first one but with a span of 0, so it must be refused.
    EXPECT_FALSE(readRecord(empty, RecordBuilder().record(text).integer(0).integer(3).byteAndFlag(0, false).character(0).done()));
}

TEST(MnTuplet, RemovingItFromItsChordUndoesTheTupletInTheMeasure)
{
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    // Three eighths and a dotted half fill the 4/4 measure once the eighths sound as a triplet.
    MnChord* first = setVoice(measure, 0, {MnTicksEighth, MnTicksEighth, MnTicksEighth, MnTicksQuarter + MnTicksHalf});
    for (int i = 0; i < 3; ++i) {
        // A 3:2 ratio makes each eighth of 30240 sound 20160, so the chords start at 0, 20160 and
        // 40320 and together take one quarter.
        measure->voiceChords(0)[i]->setRatio(3, 2);
        measure->voiceChords(0)[i]->setTime(i * 20160);
    }
    // The dotted half starts where the triplet ends.
    measure->voiceChords(0)[3]->setTime(MnTicksQuarter);
    MnTuplet* tuplet = new MnTuplet(first, MnTicksQuarter, 3, false);
    first->setTuplet(tuplet);
    first->addNote(0, 5, 3, false);

    // Removing the tuplet merges the run into its first chord. Two chords remain: the first is now
    // a plain quarter at ratio 1:1 that keeps its one note. No tuplet is left at time 0 for
    // removeTuplet to find.
    EXPECT_TRUE(first->removeChild(tuplet));
    ASSERT_EQ(measure->chordCount(0, false), 2);
    EXPECT_EQ(measure->voiceChords(0)[0], first);
    EXPECT_EQ(first->duration(), MnTicksQuarter);
    EXPECT_EQ(first->actual(), 1);
    EXPECT_EQ(first->normal(), 1);
    EXPECT_EQ(first->tuplet(), nullptr);
    EXPECT_EQ(first->noteCount(), 1);
    EXPECT_FALSE(measure->removeTuplet(0, 0, nullptr));
}

// A triplet of eighths at the time of the measure, holding C5 D5 E5 with the
// last one written E sharp, and its first chord.
static MnChord* writeTriplet(MnMeasure* measure, int time)
{
    // makeTuplet refuses when the voice cannot take a run at that time, and the caller then gets
    // null.
    if (!measure->makeTuplet(0, time, MnTicksQuarter, 3, false))
        return nullptr;
    measure->setNote(0, time, 0, 5, MnAccidentalNone, MnTicksEighth, false);
    // The slots lie a third of a quarter apart, 20160 ticks each.
    measure->setNote(0, time + 20160, 1, 5, MnAccidentalNone, MnTicksEighth, false);
    measure->setNote(0, time + 40320, 2, 5, MnAccidentalSharp, MnTicksEighth, false);
    // The run's first chord is found by its time rather than by its index, because chords before
    // that time shift the index.
    for (int i = 0; i < measure->voiceChords(0).count(); ++i) {
        if (measure->voiceChords(0)[i]->time() == time)
            return measure->voiceChords(0)[i];
    }
    return nullptr;
}

TEST(MnTuplet, SetNumberRefusesTheNumberItHas)
{
    StaffFixture fixture(1);
    MnChord* first = writeTriplet(fixture.measure(0), 0);
    ASSERT_NE(first, nullptr);
    // Renumbering to the number the tuplet already has is refused. The three run chords and the
    // two chords after them stay, at ratio 3.
    EXPECT_FALSE(first->tuplet()->setNumber(3, false));
    EXPECT_EQ(fixture.measure(0)->voiceChords(0).count(), 3 + 2);
    EXPECT_EQ(first->actual(), 3);
}

TEST(MnTuplet, SetNumberRefitsTheRunAndPastesTheNotesBackFromItsSecondChord)
{
    StaffFixture fixture(1);
    MnMeasure* measure = fixture.measure(0);
    MnChord* first = writeTriplet(measure, 0);
    ASSERT_NE(first, nullptr);
    // A staccato on the first chord and a stem down on the second show whether per-chord settings
    // survive the refit.
    first->setArticulation(MnArticulationStaccato, true);
    measure->voiceChords(0)[1]->setStemDirection(-1);
    MnTuplet* tuplet = first->tuplet();
    // Worked example: at 5:4 a slot is 60480 / 5 = 12096 ticks. C5 fills the first slot as a
    // sixteenth (15120 written, 12096 sounding). D5 and E sharp come back as eighths sounding
    // 24192 each, at 12096 and 36288, so the run ends at 60480, where the quarter rest follows.
    ASSERT_TRUE(tuplet->setNumber(5, false));

    EXPECT_EQ(first->tuplet(), tuplet);
    EXPECT_EQ(tuplet->number(), 5);
    EXPECT_EQ(tuplet->span(), MnTicksQuarter);
    const struct
    {
        int time;
        int duration;
        int step; // -1 for a rest
        int accidental;
    } expected[] = {
        {0, 15120, 0, MnAccidentalNone},
        {12096, MnTicksEighth, 1, MnAccidentalNone},
        {36288, MnTicksEighth, 2, MnAccidentalSharp},
        {60480, MnTicksQuarter, -1, 0},
    };
    const BcArray<MnChord*>& chords = measure->voiceChords(0);
    ASSERT_GE(chords.count(), 4);
    for (int i = 0; i < 4; ++i) {
        const MnChord* chord = chords[i];
        EXPECT_EQ(chord->time(), expected[i].time) << i;
        EXPECT_EQ(chord->duration(), expected[i].duration) << i;
        if (expected[i].step < 0) {
            EXPECT_TRUE(chord->isRest()) << i;
            continue;
        }
        ASSERT_EQ(chord->noteCount(), 1) << i;
        EXPECT_EQ(chord->note(0)->step(), expected[i].step) << i;
        EXPECT_EQ(chord->note(0)->accidental(), expected[i].accidental) << i << ": spelt as before";
        EXPECT_EQ(chord->actual(), 5) << i;
        EXPECT_EQ(chord->normal(), 4) << i;
    }
    EXPECT_TRUE(first->hasArticulation(MnArticulationStaccato));
    EXPECT_EQ(chords[1]->stemSetting(), -1) << "the chord's settings come back";
}

TEST(MnTuplet, SetNumberOfATripletEndingAtTheBarLineLeavesTheNextMeasureAlone)
{
    StaffFixture fixture(2);
    MnMeasure* next = fixture.measure(1);
    next->setNote(0, 0, 4, 4, MnAccidentalNone, MnTicksHalf, false);
    next->setNote(0, MnTicksHalf, 5, 4, MnAccidentalNone, MnTicksHalf, false);
    // The triplet takes the last beat, from 181440 to 241920, so its run ends exactly at the bar
    // line.
    MnChord* first = writeTriplet(fixture.measure(0), 3 * MnTicksQuarter);
    ASSERT_NE(first, nullptr);
    // The refit must place the pasted notes inside the last beat rather than spill them into
    // measure 1, whose two half notes are checked unchanged.
    ASSERT_TRUE(first->tuplet()->setNumber(5, false));
    ASSERT_EQ(next->voiceChords(0).count(), 2);
    EXPECT_EQ(next->voiceChords(0)[0]->note(0)->step(), 4);
    EXPECT_EQ(next->voiceChords(0)[1]->note(0)->step(), 5);
    EXPECT_EQ(next->voiceChords(0)[1]->time(), MnTicksHalf);
    // The notes across the first measure's voice are counted; three means no note was dropped or
    // doubled.
    int notes = 0;
    const BcArray<MnChord*>& chords = fixture.measure(0)->voiceChords(0);
    for (int i = 0; i < chords.count(); ++i)
        notes += chords[i]->noteCount();
    EXPECT_EQ(notes, 3);
}

namespace {

// The pitches of the voice's notes from the time up to the end, in time
// order; a note tied on from the chord before is the same note.
std::vector<int> keysIn(const MnMeasure* measure, int voice, int from, int to)
{
    // Only chords whose time lies in [from, to) are walked. A note counts as tied on when the
    // previous chord taken holds a tied note of the same key number, so a pitch split into tied
    // pieces is listed once.
    std::vector<int> keys;
    const MnChord* before = nullptr;
    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
    for (int i = 0; i < chords.count(); ++i) {
        const MnChord* chord = chords[i];
        if (chord->time() < from || chord->time() >= to)
            continue;
        for (int n = 0; n < chord->noteCount(); ++n) {
            const int key = chord->note(n)->keyNumber();
            bool tiedOn = false;
            for (int b = 0; before && b < before->noteCount(); ++b)
                tiedOn = tiedOn || (before->note(b)->isTied() && before->note(b)->keyNumber() == key);
            if (!tiedOn)
                keys.push_back(key);
        }
        before = chord;
    }
    return keys;
}

std::string voiceFrom(const MnMeasure* measure, int voice, int from)
{
    // Joins chordText of every chord from the time on, each followed by a space, so the tail of a
    // voice compares as one string.
    std::string text;
    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
    for (int i = 0; i < chords.count(); ++i) {
        if (chords[i]->time() >= from)
            text += chordText(chords[i]) + " ";
    }
    return text;
}

} // namespace

// Bar 2 of three holds a run of 3, 5 or 7 notes over its first beat, then a
// quarter and a half; bars 1 and 3 hold notes too. Every other number the
// tuplet page offers either keeps every note of the run, in order, inside
// the run, with everything after the run as it was, or is refused with the
// staff unchanged to the byte.
TEST(MnTuplet, ANewNumberKeepsEveryNoteOrChangesNothing)
{
    // The page's ratio for each number (MnMeasure::makeTuplet reads the
    // flag only for dotted spans).
    const bool alternativeOf[10] = {false, false, true, false, true, false, false, false, true, false};
    // Which changes keep the notes: the run's later notes come back as the
    // values they were written with, from the second slot of the new run,
    // so the new run needs room for them (3 to 4 would push the last eighth
    // past the beat, 7 to anything lacks the room for six sixteenths).
    struct Row
    {
        int from;
        std::vector<int> kept;
    };
    const Row rows[] = {
        {3, {5, 6, 7, 9}},
        {5, {3, 6, 7, 9}},
        {7, {}},
    };
    // Each from/to pair gets a fresh three-bar fixture, so accepted and refused cases never share
    // state.
    for (const Row& row : rows) {
        for (int to = 2; to <= 9; ++to) {
            if (to == row.from)
                continue;
            SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(to));
            StaffFixture fixture(3);
            MnMeasure* bar = fixture.measure(1);
            // Bar 1 gets four quarter E4s and bar 3 a whole G sharp 4; their records must come
            // through the renumbering untouched.
            for (int beat = 0; beat < 4; ++beat)
                ASSERT_NE(fixture.measure(0)->setNote(0, beat * MnTicksQuarter, 2, 4, MnAccidentalNone,
                                                      MnTicksQuarter, false), nullptr);
            ASSERT_NE(fixture.measure(2)->setNote(0, 0, 4, 4, MnAccidentalSharp, MnTicksPerWhole, false), nullptr);
            // The triplet holds eighths; the runs of 5 and 7 hold sixteenths.
            const int value = row.from == 3 ? MnTicksEighth : MnTicksSixteenth;
            ASSERT_TRUE(bar->makeTuplet(0, 0, MnTicksQuarter, row.from, alternativeOf[row.from]));
            // A slot is 20160, 12096 or 8640 ticks for a run of 3, 5 or 7.
            const int slot = MnTicksQuarter / row.from;
            // Steps cycle from 0 to 6 in octave 5, and the second note is flat, so both order and
            // spelling show in the key numbers.
            for (int i = 0; i < row.from; ++i)
                ASSERT_NE(bar->setNote(0, i * slot, i % 7, 5, i == 1 ? MnAccidentalFlat : MnAccidentalNone, value,
                                       false), nullptr);
            ASSERT_NE(bar->setNote(0, MnTicksQuarter, 4, 4, MnAccidentalNone, MnTicksQuarter, false), nullptr);
            ASSERT_NE(bar->setNote(0, MnTicksHalf, 0, 4, MnAccidentalNone, MnTicksHalf, false), nullptr);
            const std::vector<int> run = keysIn(bar, 0, 0, MnTicksQuarter);
            ASSERT_EQ(run.size(), size_t(row.from));
            const std::string after = voiceFrom(bar, 0, MnTicksQuarter);
            // The neighbouring bars and the whole staff are recorded before the change, for byte
            // comparisons afterwards.
            const Bytes first = recordOf(*fixture.measure(0));
            const Bytes last = recordOf(*fixture.measure(2));
            const Bytes staffBefore = recordOf(*fixture.staff);

            MnTuplet* tuplet = bar->voiceChords(0)[0]->tuplet();
            ASSERT_NE(tuplet, nullptr);
            // The outcome is seeded with done, so a refusal shows only if setNumber itself writes
            // wouldLoseNotes.
            MnTuplet::Refit outcome = MnTuplet::Refit::done;
            const bool changed = tuplet->setNumber(to, alternativeOf[to], &outcome);
            // A change is expected exactly for the numbers in the row's kept list. For example, 3
            // to 5 is kept, while 3 to 2 is refused.
            const bool expected = std::find(row.kept.begin(), row.kept.end(), to) != row.kept.end();
            EXPECT_EQ(changed, expected);
            if (!changed) {
                EXPECT_EQ(outcome, MnTuplet::Refit::wouldLoseNotes);
                EXPECT_EQ(recordOf(*fixture.staff), staffBefore) << "refused: the staff as it was";
                continue;
            }
            // The run is rebuilt, so its tuplet is read again from the voice's first chord.
            const MnChord* remade = bar->voiceChords(0)[0];
            ASSERT_NE(remade->tuplet(), nullptr);
            EXPECT_EQ(remade->tuplet()->number(), to);
            EXPECT_EQ(keysIn(bar, 0, 0, MnTicksQuarter), run) << "every note of the run, in order, inside it";
            EXPECT_EQ(voiceFrom(bar, 0, MnTicksQuarter), after);
            EXPECT_EQ(recordOf(*fixture.measure(0)), first);
            EXPECT_EQ(recordOf(*fixture.measure(2)), last);
        }
    }
}
