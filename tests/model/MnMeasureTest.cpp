/*
 * Tests for the measure model, covering the rests a new measure holds, gap filling, start times
 * and volta texts, visible chord counts, record reading and writing, value ranges, the unused
 * second voice and re-reading a measure in place. Most tests build a score or a StaffFixture,
 * shape a measure through setVoice, addNote or the record helpers, then check it through accessors
 * or by writing it back with recordOf. Records travel through readRecord for a standalone measure
 * and through readAgain, which feeds MnStaff::readMeasureAgain from a memory filer. The last test
 * lays out a measure under an MnCache scope and compares it with a fresh one, so it needs each
 * read to fully replace what the measure held and cached.
 */
#include "model/MnMeasure.h"

#include "foundation/BcMemoryFiler.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTuplet.h"
#include "model/ModelBuilders.h"
#include "model/RecordBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

// Lists the written durations of every chord in one voice, grace chords and hidden chords
// included, because chordCount and chordAt are called with the visible-only flag off.
static std::vector<int> durationsOf(const MnMeasure& measure, int voice)
{
    std::vector<int> values;
    for (int i = 0; i < measure.chordCount(voice, false); ++i)
        values.push_back(measure.chordAt(i, voice, false)->duration());
    return values;
}

// Each meter row gives the beats, the beat length and the rests both voices start with: 3/4 is 3 ×
// 60480 = 181440 ticks, so it is filled as a half (120960) plus a quarter (60480), and 9/8 is 9 ×
// 30240 = 272160, so it gets a whole (241920) plus an eighth (30240). Type 42 is not a listed
// meter and falls back to the 4/4 row.
TEST(MnMeasure, ANewMeasureIsFilledWithRestsForItsMeter)
{
    const struct
    {
        int type;
        int beats;
        int beatTicks;
        std::vector<int> rests;
    } cases[] = {
        {MnTime4_4, 4, 60480, {241920}},
        {MnTime3_4, 3, 60480, {120960, 60480}},
        {MnTime6_8, 6, 30240, {120960, 60480}},
        {MnTime9_8, 9, 30240, {241920, 30240}},
        {MnTime12_8, 12, 30240, {241920, 120960}},
        {MnTime2_2, 2, 120960, {241920}},
        {42, 4, 60480, {241920}},
    };
    MnScore score;
    for (const auto& c : cases) {
        MnMeasure measure(score.staff(0), 1, c.type);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(measure.beats(), c.beats);
        EXPECT_EQ(measure.beatTicks(), c.beatTicks);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            EXPECT_EQ(durationsOf(measure, voice), c.rests);
            // Rests follow one another without gaps, so each start time is the sum of the sounding
            // durations before it.
            int time = 0;
            for (int i = 0; i < measure.chordCount(voice, false); ++i) {
                const MnChord* rest = measure.chordAt(i, voice, false);
                EXPECT_TRUE(rest->isRest());
                EXPECT_EQ(rest->time(), time);
                EXPECT_EQ(rest->voice(), voice);
                EXPECT_EQ(rest->parent(), &measure);
                time += rest->soundingDuration();
            }
        }
    }
    // Both voices of a new 3/4 measure are whole-measure rests.
    score.staff(0)->setTimeType(MnTime3_4);
    MnMeasure threeFour(score.staff(0), 1, MnTime3_4);
    EXPECT_TRUE(threeFour.isMeasureRest(0));
    EXPECT_TRUE(threeFour.isMeasureRest(1));
    // A 4/4 measure cut to three beats is no whole-measure rest.
    score.staff(0)->setTimeType(MnTime4_4);
    // The staff is switched back to 4/4 before this measure is built, so the cut to three beats
    // differs from the staff's meter.
    MnMeasure shortened(score.staff(0), 1, MnTime4_4);
    shortened.setBeats(3);
    EXPECT_FALSE(shortened.isMeasureRest(0));
}

// Only one quarter is set in voice 0 and then moved to start at a quarter, which leaves one gap
// before it and one after it.
TEST(MnMeasure, FillingGapsUsesTheRatioAndTheLongestValues)
{
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    BcArray<MnChord*>& chords = measure->editableVoiceChords(0);
    setVoice(measure, 0, {MnTicksQuarter});
    chords[0]->setTime(MnTicksQuarter);
    // With a ratio of 1:1, the gap of 60480 before the quarter takes a quarter rest, and the
    // 120960 left after it, up to 241920, takes a half.
    measure->fillGapsWithRests(0, 1, 1);
    EXPECT_EQ(durationsOf(*measure, 0), (std::vector<int>{60480, 60480, 120960}));
    EXPECT_EQ(chords[2]->time(), MnTicksHalf);

    // In a triplet ratio, an eighth triplet slot of 20160 ticks takes an eighth.
    setVoice(measure, 1, {});
    // Under a 3:2 ratio a written value sounds two thirds of its length: the whole rest sounds
    // 161280, which is why the next rest starts there, and the half rest sounds 80640, so together
    // they fill 241920.
    measure->fillGapsWithRests(1, 3, 2);
    EXPECT_EQ(durationsOf(*measure, 1), (std::vector<int>{241920, 120960}));
    EXPECT_EQ(measure->voiceChords(1)[0]->actual(), 3);
    EXPECT_EQ(measure->voiceChords(1)[1]->time(), 161280);
}

TEST(MnMeasure, StartTimesNumbersAndVoltaTexts)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    ASSERT_TRUE(staff->insertMeasure(-1, MnTime3_4));
    ASSERT_TRUE(staff->insertMeasure(-1, MnTime4_4));
    // Start times add the lengths of the measures before: 241920 for the first 4/4 measure plus
    // 181440 for the 3/4 one gives 423360. index() counts from 1, so the third measure reports 3.
    EXPECT_EQ(staff->measure(2)->startTime(), 423360);
    EXPECT_EQ(staff->measure(2)->index(), 3);
    EXPECT_EQ(staff->measure(1)->nextMeasure(), staff->measure(2));
    EXPECT_EQ(staff->measure(2)->nextMeasure(), nullptr);
    EXPECT_EQ(staff->totalTicks(), 241920 * 2 + 181440);

    MnMeasure* measure = staff->measure(0);
    // The expected text shows how the mask is read: bits 0, 1 and 9 of 0x203 stand for endings 1,
    // 2 and 10.
    measure->setVoltaMask(0x203);
    EXPECT_EQ(measure->voltaText(false), BcString("1. 2. 10."));
    EXPECT_TRUE(measure->voltaText(true).isEmpty());
    ASSERT_NE(score.insertStaff(-1), nullptr);
    // The volta text set on staff 0 is then read from the measure of staff 1 that was just
    // inserted, so it is shared by the whole column of measures.
    EXPECT_TRUE(measure->setVoltaText(BcString("1.-3.")));
    EXPECT_EQ(score.staff(1)->measure(0)->voltaText(false), BcString("1.-3."));
}

TEST(MnMeasure, VisibleChordCountsSkipGraceChordsAndLaterHiddenRests)
{
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    // Voice 0 becomes a quarter note, a hidden quarter rest and a half rest, and a grace chord is
    // then put in at index 2. Only the note and the half rest count as visible: the grace chord
    // never does, and the hidden rest is left out because the note was counted before it.
    setVoice(measure, 0, {MnTicksQuarter, MnTicksQuarter, MnTicksHalf});
    measure->voiceChords(0)[0]->addNote(0, 5, 3, false);
    measure->voiceChords(0)[1]->setHidden(true);
    insertGraceChord(measure, 0, 2, MnTicksEighth);
    EXPECT_EQ(measure->chordCount(0, false), 4);
    EXPECT_EQ(measure->chordCount(0, true), 2);
    // Inserting the grace chord moved the half rest from index 2 to index 3, so the second visible
    // chord sits at raw index 3.
    EXPECT_EQ(measure->chordAt(1, 0, true), measure->voiceChords(0)[3]);
    EXPECT_EQ(measure->chordAt(2, 0, true), nullptr);
    // Voice 1 still holds only the whole rest a new measure starts with.
    EXPECT_EQ(measure->chordCount(1, true), 1);
    EXPECT_EQ(measure->chordAt(0, 1, true), measure->voiceChords(1)[0]);
}

TEST(MnMeasure, RecordsRoundTripAndOldOnesScaleTheirTicks)
{
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    setVoice(measure, 0, {MnTicksHalf, MnTicksHalf});
    measure->voiceChords(0)[0]->addNote(0, 5, 3, false);
    insertGraceChord(measure, 0, 2, MnTicksSixteenth);
    measure->setBarline(MnBarlineEndRepeat);
    measure->setRepeatCount(3);
    measure->setToTablature(false);
    measure->setVoltaMask(0x3);
    measure->setVoltaText(BcString("1, 2"));
    measure->setVoltaClosed(true);
    measure->setRepeatMarker(MnRepeatMarkerSegno);
    measure->setRepeatJump(MnRepeatJumpDalSegnoAlCoda);
    measure->setSystemBreak(MnSystemBreakPage);
    measure->setUserWidth(2.5);
    const Bytes record = recordOf(*measure);

    // The copy starts as a 3/4 measure, so reading 4 beats back shows that the record decides the
    // meter.
    MnMeasure copy(score.staff(0), 1, MnTime3_4);
    ASSERT_TRUE(readRecord(copy, record));
    // Writing the read measure again must give the same bytes, so no field is lost or changed on
    // the way through.
    EXPECT_EQ(recordOf(copy), record);
    EXPECT_EQ(copy.beats(), 4);
    ASSERT_EQ(copy.chordCount(0, false), 3);
    // Times are rebuilt from the values; a grace chord at the end gets the
    // measure's length.
    EXPECT_EQ(copy.voiceChords(0)[1]->time(), MnTicksHalf);
    EXPECT_EQ(copy.voiceChords(0)[2]->time(), MnTicksPerWhole);
    EXPECT_EQ(copy.repeatCount(), 3);
    EXPECT_EQ(copy.repeatJump(), MnRepeatJumpDalSegnoAlCoda);
    EXPECT_EQ(copy.userWidth(), 2.5);
}

TEST(MnMeasure, ARecordWithFewerVoicesRefillsTheOthers)
{
    MnScore score;
    MnMeasure measure(score.staff(0), 1, MnTime4_4);
    setVoice(&measure, 1, {MnTicksHalf, MnTicksHalf});
    // Laid out like the records built in DamagedRecordsFail, this record gives beats 2, beat ticks
    // 120960 and a voice count of 1, followed by a single voice holding one chord of 241920. The
    // two halves placed in voice 1 beforehand must not survive the read.
    const Bytes record = RecordBuilder().byteAndFlag(0, true).byteAndFlag(2, true).integer(2).integer(120960).integer(1)
                             .integer(1).integer(241920).byteAndFlag(-4, false).byte(0).byte(0x05).byte(0).byte(0).byte(0x11)
                             .shortValue(0).string("").boolean(false).byte(0).character(0).real(0).done();
    ASSERT_TRUE(readRecord(measure, record));
    EXPECT_EQ(durationsOf(measure, 0), (std::vector<int>{241920}));
    EXPECT_EQ(durationsOf(measure, 1), (std::vector<int>{241920}));
}

TEST(MnMeasure, DamagedRecordsFail)
{
    // A valid 4/4 record with one whole rest per voice; each case replaces
    // one value.
    auto build = [](int barline, int repeatCount, int beats, int beatTicks, int voices, int chords, int markerAndJump,
                    int systemBreak) {
        RecordBuilder record;
        record.byteAndFlag(barline, true).byteAndFlag(repeatCount, true).integer(beats).integer(beatTicks).integer(voices);
        for (int voice = 0; voice < 2; ++voice) {
            record.integer(chords);
            record.integer(241920).byteAndFlag(-4, false).byte(0).byte(0x05).byte(0).byte(0).byte(0x11);
        }
        record.shortValue(0).string("").boolean(false).byte((unsigned char)markerAndJump).character(systemBreak).real(0);
        return record.done();
    };
    const struct
    {
        const char* name;
        Bytes record;
        bool ok;
    } cases[] = {
        {"valid", build(0, 2, 4, 60480, 2, 1, 0, 0), true},
        {"a measure of 0 beats", build(0, 2, 0, 60480, 2, 1, 0, 0), false},
        {"negative beat ticks", build(0, 2, 4, -60480, 2, 1, 0, 0), false},
        {"more beats than a measure may hold", build(0, 2, 300, 60480, 2, 1, 0, 0), false},
        {"three voices", build(0, 2, 4, 60480, 3, 1, 0, 0), false},
        {"a chord count near 2^31", build(0, 2, 4, 60480, 2, 0x7FFFFFF0, 0, 0), false},
        {"a negative chord count", build(0, 2, 4, 60480, 2, -1, 0, 0), false},
        {"an unknown bar line", build(6, 2, 4, 60480, 2, 1, 0, 0), false},
        {"a repeat count of 0", build(0, 0, 4, 60480, 2, 1, 0, 0), false},
        {"an unknown jump", build(0, 2, 4, 60480, 2, 1, 0x07, 0), false},
        {"an unknown marker", build(0, 2, 4, 60480, 2, 1, 0x30, 0), false},
        {"an unknown system break", build(0, 2, 4, 60480, 2, 1, 0, 3), false},
    };
    MnScore score;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh 4/4 measure so a failed read cannot leave anything behind for the
        // next case.
        MnMeasure measure(score.staff(0), 1, MnTime4_4);
        EXPECT_EQ(readRecord(measure, c.record), c.ok);
        // Whatever failed, every voice still holds a chord.
        EXPECT_GE(measure.chordCount(0, false), 1);
        EXPECT_GE(measure.chordCount(1, false), 1);
    }
}

// The codes are kept in fields no wider than their ranges: the ends of every
// range come back unchanged from the accessors, from the record and from a
// copy.
TEST(MnMeasure, EverySettingKeepsTheEndsOfItsRange)
{
    const struct
    {
        int barline;
        int repeats;
        int beats;
        int voltas;
        int marker;
        int jump;
        int systemBreak;
    } cases[] = {
        {MnBarlineSingle, 1, 1, 0, MnRepeatMarkerNone, MnRepeatJumpNone, MnSystemBreakNone},
        {MnBarlineEndStartRepeat, MnMaxRepeatCount, MnMaxBeats, MnVoltaMaskBits, MnRepeatMarkerCoda,
         MnRepeatJumpDalSegnoAlCoda, MnSystemBreakPage},
        {MnBarlineFinal, 2, 128, 0x200, MnRepeatMarkerSegno, MnRepeatJumpDaCapoAlCoda, MnSystemBreakSystem},
    };
    MnScore score;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beats);
        MnMeasure measure(score.staff(0), 1, MnTime4_4);
        ASSERT_TRUE(measure.setBarline(c.barline));
        ASSERT_TRUE(measure.setRepeatCount(c.repeats));
        ASSERT_TRUE(measure.setBeats(c.beats));
        ASSERT_TRUE(measure.setVoltaMask(c.voltas));
        ASSERT_TRUE(measure.setRepeatMarker(c.marker));
        ASSERT_TRUE(measure.setRepeatJump(c.jump));
        ASSERT_TRUE(measure.setSystemBreak(c.systemBreak));

        // The read measure and the copy start as 3/4, so every value they report must come from
        // the 4/4 source and not from their own meter.
        MnMeasure read(score.staff(0), 1, MnTime3_4);
        ASSERT_TRUE(readRecord(read, recordOf(measure)));
        MnMeasure copy(score.staff(0), 1, MnTime3_4);
        ASSERT_TRUE(copy.copyFrom(&measure));
        for (const MnMeasure* each : std::vector<const MnMeasure*>{&measure, &read, &copy}) {
            EXPECT_EQ(each->barline(), c.barline);
            EXPECT_EQ(each->repeatCount(), c.repeats);
            EXPECT_EQ(each->beats(), c.beats);
            EXPECT_EQ(each->voltaMask(), c.voltas);
            EXPECT_EQ(each->repeatMarker(), c.marker);
            EXPECT_EQ(each->repeatJump(), c.jump);
            EXPECT_EQ(each->systemBreak(), c.systemBreak);
        }
    }
}

// The second voice is unused where it holds one rest alone or the rests
// that fill a voice without notes: a measure cut short (a pickup, an
// imported short last bar) has nothing in that voice either.
TEST(MnMeasure, TheSecondVoiceIsUnusedWhereItHoldsOnlyRestsOfTheWholeMeasure)
{
    const struct
    {
        const char* name;
        int type;
        // When this is 0 the measure keeps the full length of its meter; any other value cuts it
        // with setBeats before the second voice is set.
        int beats;  // 0: the meter's
        std::vector<int> second;
        bool noteFirst;
        bool unused;
    } cases[] = {
        {"one whole rest", MnTime4_4, 0, {MnTicksPerWhole}, false, true},
        {"a half and a quarter rest of 3/4", MnTime3_4, 0, {MnTicksHalf, MnTicksQuarter}, false, true},
        {"two dotted quarter rests of 6/8", MnTime6_8, 0, {90720, 90720}, false, true},
        {"one rest of a measure cut to three beats", MnTime4_4, 3, {181440}, false, true},
        {"a half and a quarter rest of a measure cut to three beats", MnTime4_4, 3, {MnTicksHalf, MnTicksQuarter},
         false, true},
        {"three quarter rests of a measure cut to three beats", MnTime4_4, 3,
         {MnTicksQuarter, MnTicksQuarter, MnTicksQuarter}, false, false},
        {"a whole note", MnTime4_4, 0, {MnTicksPerWhole}, true, false},
        {"a quarter note and rests", MnTime4_4, 0, {MnTicksQuarter, MnTicksQuarter, MnTicksHalf}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StaffFixture fixture(1, c.type);
        MnMeasure* measure = fixture.measure(0);
        if (c.beats > 0)
            measure->setBeats(c.beats);
        // setVoice returns the first chord it placed; adding a note to it turns that rest into a
        // note.
        MnChord* first = setVoice(measure, 1, c.second);
        if (c.noteFirst) {
            ASSERT_NE(first->addNote(0, 4, MnAccidentalNone, false), nullptr);
        }
        EXPECT_EQ(measure->isSecondVoiceUnused(), c.unused);
        // The staff's voice count follows whether the second voice is in use: 1 when it is unused,
        // 2 when it is not.
        EXPECT_EQ(fixture.staff->voiceCount(), c.unused ? 1 : 2);
    }
}

namespace {

// Measures of different shapes, each made by its builder in the middle
// measure of a three-measure staff.
using MeasureMaker = std::function<void(MnMeasure*)>;
// The shapes are built once in a static vector and returned by reference, so the record loop and
// each SCOPED_TRACE label index the same list in the same order.
const std::vector<std::pair<const char*, MeasureMaker>>& measureShapes()
{
    constexpr int quarter = MnTicksQuarter;
    static const std::vector<std::pair<const char*, MeasureMaker>> shapes = {
        {"rests", [](MnMeasure*) {}},
        {"four quarters",
         [](MnMeasure* measure) {
             for (int q = 0; q < 4; ++q)
                 measure->addNote(0, q * quarter, q + 1, 4, MnAccidentalNone, quarter, false);
         }},
        {"a chord, a tuplet, a grace chord and a second voice",
         [](MnMeasure* measure) {
             measure->addNote(0, 0, 0, 4, MnAccidentalNone, 2 * quarter, false);
             measure->addNote(0, 0, 2, 4, MnAccidentalSharp, 2 * quarter, false);
             MnNote* top = measure->addNote(0, 0, 4, 4, MnAccidentalNone, 2 * quarter, false);
             top->chord()->setArticulation(MnArticulationAccent, true);
             top->chord()->setStemDirection(-1);
             // The triplet covers the third beat with three eighths in the time of a quarter, so
             // each starts quarter / 3 = 20160 ticks after the one before it.
             measure->makeTuplet(0, 2 * quarter, quarter, 3, false);
             for (int i = 0; i < 3; ++i)
                 measure->addNote(0, 2 * quarter + i * quarter / 3, 5 - i, 4, MnAccidentalNone, quarter / 2, false);
             measure->addGraceNote(top->chord(), 6, 4, MnAccidentalFlat, quarter / 2);
             measure->addNote(1, 0, 3, 3, MnAccidentalNone, 4 * quarter, false);
         }},
        // Read over the tuplet of the shape before, it must take every
        // value of its own.
        {"a quintuplet styled apart from the triplet",
         [](MnMeasure* measure) {
             // The quintuplet spans the first half of the measure.
             measure->makeTuplet(0, 0, 2 * quarter, 5, true);
             MnTuplet* tuplet = measure->voiceChords(0)[0]->tuplet();
             tuplet->setHidden(true);
             tuplet->setBracket(2);
             tuplet->setDirection(-1);
             tuplet->setFont(3);
             tuplet->setUnderline(true);
             tuplet->setSize(14.0);
         }},
        // More notes than a chord keeps room for at first, read over chords
        // of one and three notes and back.
        {"a whole-note chord of six notes",
         [](MnMeasure* measure) {
             for (int n = 0; n < 6; ++n)
                 measure->addNote(0, 0, (2 * n) % 7, 3 + n / 3, n == 4 ? MnAccidentalFlat : MnAccidentalNone,
                                  4 * quarter, false);
         }},
        {"eighths with accidentals, the last tied on",
         [](MnMeasure* measure) {
             for (int e = 0; e < 8; ++e)
                 measure->addNote(0, e * quarter / 2, e % 7, 5, e % 2 ? MnAccidentalSharp : MnAccidentalNone,
                                  quarter / 2, e == 7);
         }},
    };
    return shapes;
}

// What the layout asks of the middle measure and its chords.
std::vector<double> laidOut(const MnMeasure& measure)
{
    // The values compared are widths, the division count, and for every chord its time, stem
    // direction, extents, rest position and clef. These are the values a stale cache would show.
    std::vector<double> values = {measure.width(), measure.contentWidth(), double(measure.divisions(true))};
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure.voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            values.insert(values.end(), {double(chord->time()), double(chord->stemDirection()),
                                         chord->rightExtent(), chord->leftExtent(MnChord::ExtentGrace),
                                         double(chord->layoutRestPosition()), double(chord->clef())});
        }
    }
    return values;
}

bool readAgain(MnStaff* staff, int index, const Bytes& record)
{
    BcMemoryFiler filer;
    fillFiler(filer, record);
    // Success also needs the reader to have used up the whole record, so a read that stops early
    // fails as well.
    return staff->readMeasureAgain(index, filer) && filer.position() == int(record.size());
}

} // namespace

// A measure read again in its place, with chords and notes more, fewer or
// as many as it held, holds what a new measure reads from the record, and
// answers its layout as a new one does even in the scope that laid out what
// it held before.
TEST(MnMeasure, AMeasureReadAgainHoldsWhatANewOneReadsAndNothingItCachedBefore)
{
    // One record is made from the middle measure of a new three-measure staff for each shape.
    std::vector<Bytes> records;
    for (const auto& shape : measureShapes()) {
        StaffFixture made(3);
        shape.second(made.measure(1));
        records.push_back(recordOf(*made.measure(1)));
    }
    for (size_t from = 0; from < records.size(); ++from) {
        for (size_t to = 0; to < records.size(); ++to) {
            SCOPED_TRACE(std::string(measureShapes()[from].first) + " -> " + measureShapes()[to].first);
            StaffFixture fresh(3);
            ASSERT_TRUE(readAgain(fresh.staff, 1, records[to]));
            std::vector<double> expected;
            {
                // The expected layout is taken from a measure that was only ever read once, in its
                // own cache scope, which is closed before the second staff is laid out.
                MnCache scope;
                expected = laidOut(*fresh.measure(1));
            }

            StaffFixture fixture(3);
            ASSERT_TRUE(readAgain(fixture.staff, 1, records[from]));
            MnMeasure* measure = fixture.measure(1);
            // This scope stays open across the second read, so anything kept from laying out the
            // first shape would show in the comparison below.
            MnCache scope;
            laidOut(*measure);
            ASSERT_TRUE(readAgain(fixture.staff, 1, records[to]));
            // The measure must be refilled in place: the staff still holds the same object.
            EXPECT_EQ(fixture.measure(1), measure);
            EXPECT_EQ(recordOf(*measure), records[to]);
            EXPECT_EQ(laidOut(*measure), expected);
            // The start of the next measure must follow the new length of the measure that was
            // read again.
            EXPECT_EQ(fixture.staff->measureStartTime(2), fresh.staff->measureStartTime(2));
        }
    }
    // A record that does not read is refused.
    StaffFixture fixture(2);
    // The third shape's record is cut in half, so reading runs out of bytes partway through.
    Bytes cut = records[2];
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(readAgain(fixture.staff, 1, cut));
    // A two-measure staff has only indices 0 and 1, so reading again at index 2 is refused.
    EXPECT_FALSE(readAgain(fixture.staff, 2, records[1]));
}
