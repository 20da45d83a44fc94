#include "foundation/BcMemoryFiler.h"
#include "foundation/BcString.h"
#include "model/MnClipboard.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnStaffChange.h"
#include "model/MnTuplet.h"
#include "model/ModelBuilders.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <ostream>
#include <memory>
#include <vector>

// A score of the staves, each with the measures of 4/4.
static std::unique_ptr<MnScore> makeScore(int staves, int measures)
{
    std::unique_ptr<MnScore> score(new MnScore());
    score->staff(0)->setTimeType(MnTime4_4);
    for (int s = 1; s < staves; ++s)
        score->insertStaff(-1);
    for (int m = 1; m < measures; ++m)
        score->insertMeasure(-1);
    return score;
}

// The notes of voice 0 from the staff's start, in order.
static void staffNotesOf(const MnStaff* staff, BcArray<const MnNote*>& notes)
{
    for (int m = 0; m < staff->measureCount(); ++m) {
        const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
        for (int i = 0; i < chords.count(); ++i) {
            for (int n = 0; n < chords[i]->noteCount(); ++n)
                notes.add(chords[i]->note(n));
        }
    }
}

static int staffTime(const MnChord* chord)
{
    return chord->measure()->startTime() + chord->time();
}

TEST(MnStaffTime, CommonTimeTo44RelabelsUpToTheNextMeter)
{
    StaffFixture fixture(4, MnTimeCommon);
    MnStaff* staff = fixture.staff;
    ASSERT_TRUE(staff->insertStaffChange(MnTicksPerWhole));
    staff->change(0)->setClef(MnClefBass);
    ASSERT_TRUE(staff->insertStaffChange(2 * MnTicksPerWhole));
    staff->change(1)->setTimeType(MnTime3_4);
    ASSERT_TRUE(staff->insertStaffChange(3 * MnTicksPerWhole));
    staff->change(2)->setTimeType(MnTimeCommon);

    ASSERT_TRUE(staff->setTime(MnTime4_4));
    EXPECT_EQ(staff->time(), MnTime4_4);
    EXPECT_EQ(staff->change(0)->time(), MnTime4_4);
    EXPECT_EQ(staff->change(1)->time(), MnTime3_4);
    EXPECT_EQ(staff->change(2)->time(), MnTimeCommon) << "after another meter";
    EXPECT_EQ(staff->measureCount(), 4);
}

TEST(MnStaffTime, RebarringKeepsTheMusicAndMovesWhatFollows)
{
    StaffFixture fixture(5);
    MnStaff* staff = fixture.staff;
    // Sixteen quarters; the G of the fourth is sharp through the third's
    // accidental, which a new bar line between them no longer carries.
    for (int i = 0; i < 16; ++i) {
        const int accidental = i == 2 ? MnAccidentalSharp : (i == 9 ? MnAccidentalFlat : MnAccidentalNone);
        const int step = i == 2 || i == 3 ? 4 : i % 7;
        ASSERT_NE(fixture.measure(i / 4)->setNote(0, (i % 4) * MnTicksQuarter, step, 4 + i / 7, accidental,
                                                  MnTicksQuarter, false),
                  nullptr);
    }
    BcArray<const MnNote*> before;
    staffNotesOf(staff, before);
    BcArray<int> keys;
    BcArray<int> steps;
    for (int i = 0; i < before.count(); ++i) {
        keys.add(before[i]->keyNumber());
        steps.add(before[i]->diatonicPosition());
    }
    ASSERT_EQ(keys[3], keys[2]);
    fixture.measure(1)->voiceChords(0)[2]->setStemDirection(-1);
    fixture.measure(0)->setRepeatMarker(MnRepeatMarkerSegno);
    fixture.measure(2)->setVoltaMask(1);
    fixture.measure(2)->setSystemBreak(MnSystemBreakSystem);
    fixture.measure(3)->setBarline(MnBarlineFinal);
    fixture.measure(4)->setNote(0, 0, 0, 5, MnAccidentalNone, MnTicksPerWhole, false);
    ASSERT_TRUE(staff->insertStaffChange(4 * MnTicksPerWhole));
    staff->change(0)->setTimeType(MnTime2_4);
    MnDynamic* dynamic = new MnDynamic(staff);
    ASSERT_TRUE(staff->insertLine(dynamic, 4 * MnTicksPerWhole));
    MnPedal* pedal = new MnPedal(staff);
    ASSERT_TRUE(staff->insertLine(pedal, 3 * MnTicksPerWhole + MnTicksHalf));
    pedal->setLength(MnTicksPerWhole);
    MnLyric* inside = staff->addLyric(5 * MnTicksQuarter, 0);
    ASSERT_TRUE(inside->setText(BcString("in side")));
    MnLyric* after = staff->addLyric(4 * MnTicksPerWhole, 0);
    ASSERT_TRUE(after->setText(BcString("af ter")));

    ASSERT_TRUE(staff->rebar(0, MnTime3_4));

    const int growth = 120960;
    ASSERT_EQ(staff->measureCount(), 7);
    for (int m = 0; m < 7; ++m) {
        EXPECT_EQ(staff->measure(m)->index(), m + 1);
        EXPECT_EQ(staff->measure(m)->length(), m < 6 ? 181440 : MnTicksPerWhole) << m;
        EXPECT_EQ(staff->measure(m)->barline(), m == 5 ? MnBarlineFinal : MnBarlineSingle) << m;
    }
    EXPECT_EQ(staff->time(), MnTime3_4);
    // Bar lines that stay keep what the measures carried there.
    EXPECT_EQ(staff->measure(0)->repeatMarker(), MnRepeatMarkerSegno);
    for (int m = 0; m < 7; ++m) {
        // The new measure that starts inside the ending is in it.
        EXPECT_EQ(staff->measure(m)->voltaMask(), m == 3 ? 1 : 0) << m;
        EXPECT_EQ(staff->measure(m)->systemBreak(), m == 3 ? MnSystemBreakSystem : MnSystemBreakNone) << m;
    }
    BcArray<const MnNote*> notes;
    staffNotesOf(staff, notes);
    ASSERT_EQ(notes.count(), 17);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(staffTime(notes[i]->chord()), i * MnTicksQuarter) << i;
        EXPECT_EQ(notes[i]->keyNumber(), keys[i]) << i;
        EXPECT_EQ(notes[i]->diatonicPosition(), steps[i]) << i << ": spelt as before";
    }
    EXPECT_EQ(notes[3]->accidental(), MnAccidentalSharp) << "the sharp is written where it no longer carries";
    EXPECT_EQ(notes[6]->chord()->stemSetting(), -1);
    EXPECT_EQ(notes[7]->chord()->stemSetting(), 0);
    EXPECT_EQ(staffTime(notes[16]->chord()), 4 * MnTicksPerWhole + growth);

    ASSERT_EQ(staff->changeCount(), 1);
    EXPECT_EQ(staff->change(0)->startTime(), 4 * MnTicksPerWhole + growth);
    EXPECT_EQ(dynamic->start(), 4 * MnTicksPerWhole + growth);
    EXPECT_EQ(pedal->start(), 3 * MnTicksPerWhole + MnTicksHalf);
    EXPECT_EQ(pedal->end(), 4 * MnTicksPerWhole + MnTicksHalf + growth);
    EXPECT_EQ(after->start(), 4 * MnTicksPerWhole + growth);
    EXPECT_EQ(after->firstChord(), notes[16]->chord());
    EXPECT_EQ(inside->start(), 5 * MnTicksQuarter);
    EXPECT_EQ(inside->firstChord(), notes[5]->chord());
}

// 4/4 -> 2/4 over a first ending that closes with a repeat and a second
// ending with its own text: each ending covers both halves of its measure,
// one bracket that closes as it did, and the repeat stays at its end.
TEST(MnStaffTime, AnEndingKeepsAllItsMusicWhenTheBarsAreRedrawn)
{
    StaffFixture fixture(5);
    MnStaff* staff = fixture.staff;
    fixture.measure(2)->setVoltaMask(1);
    fixture.measure(2)->setVoltaClosed(true);
    ASSERT_TRUE(fixture.measure(2)->setBarline(MnBarlineEndRepeat));
    fixture.measure(3)->setVoltaMask(2);
    ASSERT_TRUE(fixture.measure(3)->setVoltaText(BcString("2. - 4.")));

    ASSERT_TRUE(staff->rebar(0, MnTime2_4));

    ASSERT_EQ(staff->measureCount(), 10);
    struct Expected
    {
        int mask;
        bool closed;
        const char* text;
        int barline;
    };
    const Expected expected[] = {
        {0, false, "", MnBarlineSingle}, {0, false, "", MnBarlineSingle},
        {0, false, "", MnBarlineSingle}, {0, false, "", MnBarlineSingle},
        {1, true, "", MnBarlineSingle},  {1, true, "", MnBarlineEndRepeat},
        {2, false, "2. - 4.", MnBarlineSingle}, {2, false, "2. - 4.", MnBarlineSingle},
        {0, false, "", MnBarlineSingle}, {0, false, "", MnBarlineSingle},
    };
    for (int m = 0; m < 10; ++m) {
        const MnMeasure* measure = staff->measure(m);
        EXPECT_EQ(measure->voltaMask(), expected[m].mask) << m;
        EXPECT_EQ(measure->isVoltaClosed(), expected[m].closed) << m;
        EXPECT_EQ(measure->voltaText(true), BcString(expected[m].text)) << m;
        EXPECT_EQ(measure->barline(), expected[m].barline) << m;
    }
    EXPECT_FALSE(staff->measure(4)->continuesVolta());
    EXPECT_TRUE(staff->measure(5)->continuesVolta()) << "one bracket over both halves";
    EXPECT_FALSE(staff->measure(6)->continuesVolta());
    EXPECT_TRUE(staff->measure(7)->continuesVolta());
}

TEST(MnStaffTime, RebarringRefusesWhatItCannotDo)
{
    StaffFixture fixture(2);
    MnStaff* staff = fixture.staff;
    EXPECT_FALSE(staff->rebar(0, 11));
    EXPECT_FALSE(staff->rebar(0, -1));
    EXPECT_FALSE(staff->rebar(2, MnTime3_4));
    EXPECT_FALSE(staff->rebar(-1, MnTime3_4));
    EXPECT_FALSE(staff->setTime(11));
    EXPECT_FALSE(staff->swapWithPreviousMeasure(0, false));
    EXPECT_FALSE(staff->swapWithPreviousMeasure(2, false));
    // Without a clipboard the music cannot be lifted.
    const MnClipboard::Factory installed = MnClipboard::install(nullptr);
    EXPECT_FALSE(staff->rebar(0, MnTime3_4));
    MnClipboard::install(installed);
    EXPECT_EQ(staff->measureCount(), 2);
    EXPECT_EQ(staff->time(), MnTime4_4);
    EXPECT_EQ(staff->measure(0)->length(), MnTicksPerWhole);
}

TEST(MnStaffTime, AChangeOfMeterReachesEveryStaffAndGoesAgainWithItsCopies)
{
    std::unique_ptr<MnScore> score = makeScore(3, 4);
    MnStaff* first = score->staff(0);
    ASSERT_TRUE(first->insertStaffChange(2 * MnTicksPerWhole));
    ASSERT_TRUE(score->staff(2)->insertStaffChange(2 * MnTicksPerWhole));
    score->staff(2)->change(0)->setClef(MnClefBass);
    ASSERT_TRUE(first->insertStaffChange(MnTicksHalf));
    EXPECT_FALSE(first->change(0)->setTime(MnTime3_4)) << "not at a bar line";

    MnStaffChange* change = first->change(1);
    EXPECT_FALSE(change->setTime(MnTime4_4)) << "its own meter";
    ASSERT_TRUE(change->setTime(MnTime3_4));
    for (int s = 0; s < 3; ++s) {
        const MnStaff* staff = score->staff(s);
        const MnStaffDefinition* there = staff->definitionAt(2 * MnTicksPerWhole, true);
        ASSERT_NE(there, nullptr) << s;
        EXPECT_EQ(there->time(), MnTime3_4) << s;
        ASSERT_EQ(staff->measureCount(), 5) << s;
        EXPECT_EQ(staff->measure(4)->length(), 181440) << s;
    }

    ASSERT_TRUE(first->removeChild(change));
    EXPECT_EQ(first->definitionAt(2 * MnTicksPerWhole, true), nullptr);
    EXPECT_EQ(score->staff(1)->definitionAt(2 * MnTicksPerWhole, true), nullptr) << "a copy that repeats";
    const MnStaffDefinition* kept = score->staff(2)->definitionAt(2 * MnTicksPerWhole, true);
    ASSERT_NE(kept, nullptr) << "a copy that changes the clef";
    EXPECT_EQ(kept->clef(), MnClefBass);
    for (int s = 0; s < 3; ++s) {
        const MnStaff* staff = score->staff(s);
        EXPECT_EQ(staff->definitionAt(3 * MnTicksPerWhole, false)->time(), MnTime4_4) << s;
        EXPECT_EQ(staff->measure(staff->measureCount() - 1)->length(), MnTicksPerWhole) << s;
    }
}

TEST(MnStaffTime, RemovingTheBarAMeterBeginsGivesWhatFollowsTheMeterBefore)
{
    std::unique_ptr<MnScore> score = makeScore(1, 4);
    MnStaff* staff = score->staff(0);
    ASSERT_TRUE(staff->insertStaffChange(2 * MnTicksPerWhole));
    ASSERT_TRUE(staff->change(0)->setTime(MnTime3_4));
    ASSERT_EQ(staff->measureCount(), 5);
    for (int m = 2; m < 5; ++m)
        staff->measure(m)->setNote(0, 0, m, 4, MnAccidentalNone, MnTicksQuarter, false);

    ASSERT_TRUE(score->removeMeasure(2));
    EXPECT_EQ(staff->changeCount(), 0);
    ASSERT_EQ(staff->measureCount(), 4);
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(staff->measure(m)->length(), MnTicksPerWhole) << m;
    BcArray<const MnNote*> notes;
    staffNotesOf(staff, notes);
    ASSERT_EQ(notes.count(), 2);
    EXPECT_EQ(staffTime(notes[0]->chord()), 2 * MnTicksPerWhole);
    EXPECT_EQ(notes[0]->step(), 3);
    EXPECT_EQ(staffTime(notes[1]->chord()), 2 * MnTicksPerWhole + 181440);
    EXPECT_EQ(notes[1]->step(), 4);

    // Without a clipboard to re-bar with, the meter stays with its measures.
    ASSERT_TRUE(staff->insertStaffChange(2 * MnTicksPerWhole));
    ASSERT_TRUE(staff->change(0)->setTime(MnTime3_4));
    const int count = staff->measureCount();
    const MnClipboard::Factory installed = MnClipboard::install(nullptr);
    ASSERT_TRUE(score->removeMeasure(2));
    MnClipboard::install(installed);
    ASSERT_EQ(staff->changeCount(), 1);
    EXPECT_EQ(staff->change(0)->startTime(), 2 * MnTicksPerWhole);
    EXPECT_EQ(staff->change(0)->time(), MnTime3_4);
    EXPECT_EQ(staff->measureCount(), count - 1);
    EXPECT_EQ(staff->measure(2)->length(), 181440);
}

// Where a key change of one staff arrives at the removed bar, it carried the
// meter on and does not keep it: every staff goes back to the meter before,
// alike, and the arrived change keeps its key.
TEST(MnStaffTime, RemovingTheBarAMeterBeginsReachesAStaffWhoseKeyChangeArrivesThere)
{
    std::unique_ptr<MnScore> score = makeScore(2, 5);
    MnStaff* upper = score->staff(0);
    MnStaff* lower = score->staff(1);
    ASSERT_TRUE(upper->insertStaffChange(2 * MnTicksPerWhole));
    ASSERT_TRUE(upper->change(0)->setTime(MnTime6_8));
    const int secondSixEight = 2 * MnTicksPerWhole + 181440;
    ASSERT_TRUE(lower->insertStaffChange(secondSixEight));
    lower->definitionAt(secondSixEight, true)->setKey(4);

    ASSERT_TRUE(score->removeMeasure(2));
    for (MnStaff* staff : {upper, lower}) {
        SCOPED_TRACE(staff->index());
        for (int m = 0; m < staff->measureCount(); ++m)
            EXPECT_EQ(staff->measure(m)->length(), MnTicksPerWhole) << m;
        for (int c = 0; c < staff->changeCount(); ++c)
            EXPECT_EQ(staff->change(c)->time(), MnTime4_4) << c;
    }
    EXPECT_EQ(lower->measureCount(), upper->measureCount());
    ASSERT_EQ(lower->changeCount(), 1);
    EXPECT_EQ(lower->change(0)->startTime(), 2 * MnTicksPerWhole);
    EXPECT_EQ(lower->change(0)->key(), 4);
    EXPECT_EQ(upper->changeCount(), 0);
}

TEST(MnStaffTime, SwappingMeasuresTakesWhatLiesInThem)
{
    std::unique_ptr<MnScore> score = makeScore(2, 4);
    MnStaff* staff = score->staff(0);
    for (int m = 0; m < 4; ++m)
        staff->measure(m)->setNote(0, 0, m, 4, MnAccidentalNone, MnTicksQuarter, false);
    score->staff(1)->measure(1)->setBarline(MnBarlineDouble);
    MnDynamic* dynamic = new MnDynamic(staff);
    ASSERT_TRUE(staff->insertLine(dynamic, 2 * MnTicksPerWhole));
    MnPedal* pedal = new MnPedal(staff);
    ASSERT_TRUE(staff->insertLine(pedal, MnTicksHalf));
    pedal->setLength(3 * MnTicksPerWhole);
    const int pedalEnd = pedal->end();
    MnLyric* lyric = staff->addLyric(2 * MnTicksPerWhole, 0);
    ASSERT_TRUE(lyric->setText(BcString("moved")));

    ASSERT_TRUE(staff->swapWithPreviousMeasure(2, false));
    ASSERT_TRUE(score->staff(1)->swapWithPreviousMeasure(2, true));
    EXPECT_EQ(staff->measure(1)->voiceChords(0)[0]->note(0)->step(), 2);
    EXPECT_EQ(staff->measure(2)->voiceChords(0)[0]->note(0)->step(), 1);
    EXPECT_EQ(staff->measure(1)->index(), 2);
    EXPECT_EQ(staff->measure(2)->index(), 3);
    EXPECT_EQ(dynamic->start(), MnTicksPerWhole);
    EXPECT_EQ(pedal->start(), MnTicksHalf);
    EXPECT_EQ(pedal->end(), pedalEnd);
    EXPECT_EQ(lyric->start(), MnTicksPerWhole);
    EXPECT_EQ(lyric->firstChord(), staff->measure(1)->voiceChords(0)[0]);
    EXPECT_EQ(score->staff(1)->measure(2)->barline(), MnBarlineDouble);
    EXPECT_EQ(staff->measure(2)->barline(), MnBarlineDouble) << "the last staff's attributes reach every staff";
    EXPECT_EQ(staff->measure(1)->barline(), MnBarlineSingle);
}

TEST(MnStaffTime, ALyricAfterAnInsertedMeasureKeepsItsNotes)
{
    std::unique_ptr<MnScore> score = makeScore(1, 2);
    MnStaff* staff = score->staff(0);
    staff->measure(1)->setNote(0, 0, 4, 4, MnAccidentalNone, MnTicksHalf, false);
    MnLyric* lyric = staff->addLyric(MnTicksPerWhole, 0);
    ASSERT_TRUE(lyric->setText(BcString("la")));
    const MnChord* sung = lyric->firstChord();
    ASSERT_NE(sung, nullptr);
    ASSERT_TRUE(score->insertMeasure(1));
    EXPECT_EQ(lyric->start(), 2 * MnTicksPerWhole);
    EXPECT_EQ(lyric->firstChord(), sung);
}

TEST(MnStaffTime, ATupletThatBeginsWithARestComesBackWhole)
{
    StaffFixture fixture(1);
    MnMeasure* measure = fixture.measure(0);
    ASSERT_TRUE(measure->makeTuplet(0, MnTicksHalf, MnTicksQuarter, 3, false));
    measure->setNote(0, MnTicksHalf + 20160, 1, 5, MnAccidentalNone, MnTicksEighth, false);
    measure->setNote(0, MnTicksHalf + 40320, 2, 5, MnAccidentalNone, MnTicksEighth, false);

    ASSERT_TRUE(fixture.staff->rebar(0, MnTime2_4));
    ASSERT_EQ(fixture.staff->measureCount(), 2);
    const BcArray<MnChord*>& chords = fixture.staff->measure(1)->voiceChords(0);
    ASSERT_EQ(chords.count(), 4);
    EXPECT_TRUE(chords[0]->isRest());
    ASSERT_NE(chords[0]->tuplet(), nullptr);
    EXPECT_EQ(chords[0]->tuplet()->number(), 3);
    EXPECT_EQ(chords[1]->time(), 20160);
    EXPECT_EQ(chords[1]->note(0)->step(), 1);
    EXPECT_EQ(chords[2]->time(), 40320);
    EXPECT_EQ(chords[2]->actual(), 3);
    EXPECT_EQ(chords[3]->time(), MnTicksQuarter);
}

namespace
{
// The score's record, as a file holds it.
std::vector<unsigned char> recordOf(const MnScore& score)
{
    BcMemoryFiler filer;
    EXPECT_TRUE(score.write(filer));
    const BcArray<unsigned char>& bytes = filer.bytes();
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.count());
}

// Three staves of 4/4 with music drawn from the seed: values from a
// sixteenth to a dotted half, chords, ties, staccatos and a second voice.
// Now and then a staff takes what only a copy writes back right: an
// accidental, a stem or beam setting, a slur, a grace note, a triplet.
std::unique_ptr<MnScore> makeMusic(unsigned seed, int measures)
{
    std::unique_ptr<MnScore> score = makeScore(3, measures);
    unsigned state = seed * 2654435761u + 1;
    auto below = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % unsigned(n));
    };
    static const int values[] = {MnTicksSixteenth, MnTicksEighth, MnTicksEighth + MnTicksSixteenth, MnTicksQuarter,
                                 MnTicksQuarter,   MnTicksQuarter + MnTicksEighth, MnTicksHalf, MnTicksHalf + MnTicksQuarter};
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        // Even seeds keep to eighths and sixteenths, which no bar line of
        // these meters crosses, and mostly to what moves whole.
        const bool plain = seed % 2 == 0;
        const int odd = plain && seed % 4 != 0 ? 0 : below(4);
        for (int m = 0; m < measures; ++m) {
            MnMeasure* measure = staff->measure(m);
            for (int voice = 0; voice < 2; ++voice) {
                if (voice == 1 && below(3) != 0)
                    continue;
                for (int time = 0; time < measure->length();) {
                    const int value = plain ? values[below(2)] : values[below(8)];
                    if (time + value > measure->length() || below(5) == 0) {
                        time += MnTicksSixteenth;
                        continue;
                    }
                    MnNote* note = measure->setNote(voice, time, below(7), 4 + below(2), MnAccidentalNone, value,
                                                    below(6) == 0);
                    if (note && below(3) == 0)
                        note->chord()->addNote(below(7), 3, MnAccidentalNone, false);
                    if (note && below(6) == 0)
                        note->chord()->setArticulation(MnArticulationStaccato, true);
                    time += value;
                }
            }
            if (m == measures / 2) {
                MnMeasure* there = staff->measure(m);
                MnChord* chord = there->voiceChords(0)[0];
                switch (odd) {
                case 1:
                    there->setNote(0, 0, 3, 4, MnAccidentalSharp, MnTicksQuarter, false);
                    break;
                case 2:
                    if (!chord->isRest())
                        chord->setStemDirection(1);
                    break;
                case 3:
                    there->makeTuplet(0, 0, MnTicksQuarter, 3, false);
                    break;
                default:
                    break;
                }
            }
        }
    }
    return score;
}

// The installed clipboard, counting the runs of measures copied out of a
// staff.
MnClipboard::Factory realClipboard = nullptr;
int measureCopies = 0;

class CountingClipboard : public MnClipboard
{
public:
    bool copyNotes(const BcArray<MnNote*>& notes) override { return real->copyNotes(notes); }
    bool copyMeasures(MnStaff* staff, int first, int last) override
    {
        ++measureCopies;
        return real->copyMeasures(staff, first, last);
    }
    bool paste(MnStaff* staff, int time) override { return real->paste(staff, time); }
    bool cutShort() const override { return real->cutShort(); }
    void clear() override { real->clear(); }

private:
    std::unique_ptr<MnClipboard> real = realClipboard();
};

std::unique_ptr<MnClipboard> makeCountingClipboard()
{
    return std::make_unique<CountingClipboard>();
}

// For every seed up to seeds, meter and first measure: re-bars every staff
// of two scores that make(seed) gives, one always through a copy and one
// moving its chords where it can, and compares their records. Counts the
// staves and those whose chords moved without a copy.
template <class Make>
void expectMovingMakesWhatCopyingMakes(Make make, unsigned seeds, std::initializer_list<int> meters,
                                       std::initializer_list<int> firsts, int& cases, int& moved)
{
    realClipboard = MnClipboard::install(&makeCountingClipboard);
    ASSERT_NE(realClipboard, nullptr);
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        for (int meter : meters) {
            for (int from : firsts) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " meter " << meter << " from " << from);
                std::unique_ptr<MnScore> copying = make(seed);
                std::unique_ptr<MnScore> moving = make(seed);
                EXPECT_EQ(recordOf(*copying), recordOf(*moving));
                const int staves = copying->staffCount();

                MnStaff::setRebarAlwaysCopies(true);
                bool copied = true;
                for (int s = 0; s < staves; ++s)
                    copied = copying->staff(s)->rebar(from, meter) && copied;
                MnStaff::setRebarAlwaysCopies(false);
                EXPECT_TRUE(copied);
                measureCopies = 0;
                for (int s = 0; s < staves; ++s)
                    EXPECT_TRUE(moving->staff(s)->rebar(from, meter));
                EXPECT_EQ(recordOf(*copying), recordOf(*moving));
                cases += staves;
                moved += staves - measureCopies;
            }
        }
    }
    MnClipboard::install(realClipboard);
}
} // namespace

// Moving the chords into the new measures must make what copying them out
// and writing them back makes, record for record: every meter from the
// first measure and from a later one, on music that moves whole, crosses
// the new bar lines, or holds what only a copy writes back.
TEST(MnStaffTime, MovingTheChordsMakesWhatCopyingThemMakes)
{
    int moved = 0;
    int cases = 0;
    expectMovingMakesWhatCopyingMakes([](unsigned seed) { return makeMusic(seed, 8); }, 12,
                                      {MnTime3_4, MnTime6_8, MnTime2_4, MnTime2_2, MnTime3_8, MnTime6_4, MnTime12_8},
                                      {0, 3}, cases, moved);
    // Both ways were taken, each many times.
    EXPECT_GT(moved, cases / 10);
    EXPECT_LT(moved, cases);
}

namespace
{
// Three staves of 4/4 as a user writes them, drawn from the seed: beats of
// chords with signs (sharps that carry through the measure and plain notes
// after them), eighths, triplets and quintuplets with rests in them, dotted
// values and half notes across the beats, ties, slurs across the bar
// lines, staccatos, and a second voice of long notes.
std::unique_ptr<MnScore> makeWrittenMusic(unsigned seed, int measures)
{
    std::unique_ptr<MnScore> score = makeScore(3, measures);
    unsigned state = seed * 2246822519u + 7;
    auto below = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % unsigned(n));
    };
    static const int signs[] = {MnAccidentalNone, MnAccidentalNone, MnAccidentalSharp, MnAccidentalFlat,
                                MnAccidentalNatural};
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        for (int m = 0; m < measures; ++m) {
            MnMeasure* measure = staff->measure(m);
            for (int beat = 0; beat < 4;) {
                const int time = beat * MnTicksQuarter;
                const int step = below(7);
                switch (below(7)) {
                case 0: {
                    MnNote* note = measure->setNote(0, time, step, 4, signs[below(5)], MnTicksQuarter, below(5) == 0);
                    if (note && below(2) == 0)
                        note->chord()->addNote((step + 2) % 7, 4, signs[below(5)], false);
                    ++beat;
                    break;
                }
                case 1:
                    measure->setNote(0, time, step, 4, signs[below(5)], MnTicksEighth, false);
                    measure->setNote(0, time + MnTicksEighth, (step + 1) % 7, 4, MnAccidentalNone, MnTicksEighth,
                                     below(4) == 0);
                    ++beat;
                    break;
                case 2:
                case 3: {
                    const int count = below(3) == 0 ? 5 : 3;
                    const int value = count == 3 ? MnTicksEighth : MnTicksSixteenth;
                    measure->makeTuplet(0, time, MnTicksQuarter, count, false);
                    for (int k = 0; k < count; ++k) {
                        if (below(5) != 0)
                            measure->setNote(0, time + k * (MnTicksQuarter / count), (step + k) % 7, 5,
                                             signs[below(5)], value, false);
                    }
                    ++beat;
                    break;
                }
                case 4:
                    if (beat < 3) {
                        measure->setNote(0, time, step, 4, signs[below(5)], MnTicksQuarter + MnTicksEighth, false);
                        measure->setNote(0, time + MnTicksQuarter + MnTicksEighth, step, 4, MnAccidentalNone,
                                         MnTicksEighth, false);
                        beat += 2;
                    } else {
                        ++beat;
                    }
                    break;
                case 5:
                    if (beat < 3) {
                        measure->setNote(0, time, step, 4, signs[below(5)], MnTicksHalf, below(3) == 0);
                        beat += 2;
                    } else {
                        ++beat;
                    }
                    break;
                default:
                    ++beat;
                    break;
                }
            }
            if (below(2) == 0) {
                const int value = below(2) == 0 ? MnTicksHalf : MnTicksPerWhole;
                const int time = value == MnTicksHalf ? MnTicksQuarter * below(3) : 0;
                measure->setNote(1, time, below(7), 3, signs[below(5)], value, below(4) == 0);
            }
            // Slurs and staccatos on some chords of voice 0.
            const BcArray<MnChord*>& chords = measure->voiceChords(0);
            for (int c = 0; c < chords.count(); ++c) {
                MnChord* chord = chords[c];
                if (chord->isRest())
                    continue;
                if (below(4) == 0) {
                    chord->setSlurStart(below(2) == 0);
                    chord->setArticulation(MnArticulationSlur, true);
                }
                if (below(8) == 0)
                    chord->setArticulation(MnArticulationStaccato, true);
            }
        }
        MnLyric* lyric = staff->addLyric(0, 0);
        lyric->setText(BcString("la li- ra lo mu- sic sing a- long la li- ra lo"));
    }
    return score;
}
} // namespace

// The same on music as a user writes it, where the chords of many staves
// move whole: signs whose meaning changes with the bar lines, tuplets,
// values split by the new bar lines, ties and slurs.
TEST(MnStaffTime, MovingWrittenMusicMakesWhatCopyingItMakes)
{
    int moved = 0;
    int cases = 0;
    expectMovingMakesWhatCopyingMakes([](unsigned seed) { return makeWrittenMusic(seed, 7); }, 10,
                                      {MnTime3_4, MnTime6_8, MnTime2_4, MnTime3_8, MnTime9_8, MnTime6_4, MnTime12_8},
                                      {0, 2}, cases, moved);
    EXPECT_GT(moved, cases / 4);
}

namespace
{
// A staff of 4/4 quarter notes without a sign up to the measure firstSign,
// whose second beat is an F sharp that the F of its last beat still
// sounds; plain notes, F among them, follow.
std::unique_ptr<MnScore> makeLateSign(int firstSign)
{
    std::unique_ptr<MnScore> score = makeScore(1, 6);
    for (int m = 0; m < 6; ++m) {
        MnMeasure* measure = score->staff(0)->measure(m);
        for (int beat = 0; beat < 4; ++beat) {
            const int sign = m == firstSign && beat == 1 ? MnAccidentalSharp : MnAccidentalNone;
            const int step = m == firstSign && (beat == 1 || beat == 3) ? 3 : (m + beat * 2) % 7;
            measure->setNote(0, beat * MnTicksQuarter, step, 4, sign, MnTicksQuarter, false);
        }
    }
    return score;
}

std::vector<int> soundingKeys(const MnStaff* staff)
{
    std::vector<int> keys;
    for (int m = 0; m < staff->measureCount(); ++m) {
        const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
        for (int i = 0; i < chords.count(); ++i) {
            for (int n = 0; n < chords[i]->noteCount(); ++n)
                keys.push_back(chords[i]->note(n)->keyNumber());
        }
    }
    return keys;
}
} // namespace

// The keys that moved chords keep are read from the measure where the
// first sign stands back to the run's start: every note before that sign,
// and after it, keeps the key it sounded.
TEST(MnStaffTime, NotesBeforeTheFirstSignKeepTheirKeysWhenTheirChordsMove)
{
    for (int firstSign : {0, 1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "first sign in measure " << firstSign);
        std::unique_ptr<MnScore> score = makeLateSign(firstSign);
        const std::vector<int> before = soundingKeys(score->staff(0));
        ASSERT_TRUE(score->staff(0)->setTime(MnTime3_4));
        EXPECT_EQ(soundingKeys(score->staff(0)), before);
    }
    int moved = 0;
    int cases = 0;
    expectMovingMakesWhatCopyingMakes([](unsigned seed) { return makeLateSign(int(seed) - 1); }, 5,
                                      {MnTime3_4, MnTime2_4, MnTime3_8, MnTime6_4}, {0, 1}, cases, moved);
    EXPECT_EQ(moved, cases);
}

namespace
{
// Two measures of 4/4 quarters, the notes of the second without a sign,
// and a sign of the first that the new bar lines bring into the measure of
// a plain F of the second, by case: 0, an F sharp on the last beat of the
// first measure; 1, an F sharp half note over its last two beats, split by
// a new bar line and tied on; 2, an F sharp in the second voice; 3, the
// plain F's own measure also holding an F sharp before it, in the second
// voice.
std::unique_ptr<MnScore> makeSignBroughtIn(int which)
{
    std::unique_ptr<MnScore> score = makeScore(1, 3);
    MnMeasure* first = score->staff(0)->measure(0);
    MnMeasure* second = score->staff(0)->measure(1);
    for (int beat = 0; beat < 4; ++beat) {
        first->setNote(0, beat * MnTicksQuarter, beat, 4, MnAccidentalNone, MnTicksQuarter, false);
        second->setNote(0, beat * MnTicksQuarter, beat == 0 || beat == 2 ? 3 : 4, 4, MnAccidentalNone,
                        MnTicksQuarter, false);
    }
    switch (which) {
    case 0:
        first->setNote(0, 3 * MnTicksQuarter, 3, 4, MnAccidentalSharp, MnTicksQuarter, false);
        break;
    case 1:
        first->setNote(0, MnTicksHalf, 3, 4, MnAccidentalSharp, MnTicksHalf, false);
        break;
    case 2:
        first->setNote(1, MnTicksHalf, 3, 4, MnAccidentalSharp, MnTicksHalf, false);
        break;
    default:
        second->setNote(1, MnTicksQuarter, 3, 4, MnAccidentalSharp, MnTicksQuarter, false);
        break;
    }
    return score;
}

// The keys of voice 0 by the staff time of their chords, the first note
// of each chord.
std::map<int, int> keysByTime(const MnStaff* staff)
{
    std::map<int, int> keys;
    for (int m = 0; m < staff->measureCount(); ++m) {
        const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
        for (int i = 0; i < chords.count(); ++i) {
            if (chords[i]->noteCount() > 0)
                keys[staff->measureStartTime(m) + chords[i]->time()] = chords[i]->note(0)->keyNumber();
        }
    }
    return keys;
}

// Every key of before stands at its time in after: a value that new bar
// lines split goes on tied from a time of its own.
void expectKeysKept(const std::map<int, int>& before, const std::map<int, int>& after)
{
    for (const auto& [time, key] : before) {
        ASSERT_EQ(after.count(time), 1u) << time;
        EXPECT_EQ(after.at(time), key) << time;
    }
}
} // namespace

// A note whose key was not read before the move, since nothing carried a
// sign to it in its old measure, keeps its key where a sign of its new
// measure reaches it: it is written with the sign it now needs.
TEST(MnStaffTime, APlainNoteKeepsItsKeyWhereTheNewBarLinesBringASignToIt)
{
    for (int which = 0; which < 4; ++which) {
        for (int meter : {MnTime3_4, MnTime6_4, MnTime9_8, MnTime12_8}) {
            SCOPED_TRACE(testing::Message() << "case " << which << " meter " << meter);
            std::unique_ptr<MnScore> score = makeSignBroughtIn(which);
            const std::map<int, int> before = keysByTime(score->staff(0));
            ASSERT_TRUE(score->staff(0)->setTime(meter));
            expectKeysKept(before, keysByTime(score->staff(0)));
        }
    }
    int moved = 0;
    int cases = 0;
    expectMovingMakesWhatCopyingMakes([](unsigned seed) { return makeSignBroughtIn(int(seed) - 1); }, 4,
                                      {MnTime3_4, MnTime6_4, MnTime9_8, MnTime12_8}, {0}, cases, moved);
    EXPECT_EQ(moved, cases);
}

namespace
{
// Four measures of 4/4 whose F, C and B carry signs to the plain notes after
// them, by the case's bits: 1, sixteenths instead of eighths (more chords
// than a measure's keys are read by walking it for); 2, a key change of
// three sharps at the second measure; 4, an octave line over the first two
// measures. The second voice holds an F sharp half note in every other
// measure, which carries to the first voice's later Fs.
std::unique_ptr<MnScore> makeCarriedSigns(int which)
{
    std::unique_ptr<MnScore> score = makeScore(1, 4);
    MnStaff* staff = score->staff(0);
    const int value = (which & 1) != 0 ? MnTicksSixteenth : MnTicksEighth;
    static const int steps[] = {3, 0, 6, 3, 0};
    static const int signs[] = {MnAccidentalSharp, MnAccidentalFlat, MnAccidentalNatural};
    int written = 0;
    for (int m = 0; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        for (int time = 0; time < MnTicksPerWhole; time += value, ++written) {
            const int sign = written % 7 == 2 ? signs[(written / 7) % 3] : MnAccidentalNone;
            measure->setNote(0, time, steps[written % 5], 4, sign, value, false);
        }
        if (m % 2 == 0)
            measure->setNote(1, MnTicksQuarter, 3, 4, MnAccidentalSharp, MnTicksHalf, false);
    }
    if ((which & 2) != 0 && staff->insertStaffChange(MnTicksPerWhole))
        staff->change(staff->changeCount() - 1)->setKey(3);
    if ((which & 4) != 0) {
        MnOctave* octave = new MnOctave(staff);
        octave->setKind(1);
        if (staff->insertLine(octave, 0))
            octave->setLength(2 * MnTicksPerWhole);
        else
            delete octave;
    }
    return score;
}
} // namespace

// Notes that a sign of their measure reaches keep their keys when their
// chords move, in measures of few chords and of many, under a key change
// and an octave line, and come out as copying them out and back writes
// them.
TEST(MnStaffTime, CarriedSignsKeepTheirKeysInMeasuresOfFewAndManyChords)
{
    for (int which = 0; which < 8; ++which) {
        for (int meter : {MnTime3_4, MnTime3_8, MnTime6_4}) {
            SCOPED_TRACE(testing::Message() << "case " << which << " meter " << meter);
            std::unique_ptr<MnScore> score = makeCarriedSigns(which);
            const std::map<int, int> before = keysByTime(score->staff(0));
            ASSERT_TRUE(score->staff(0)->rebar(1, meter));
            expectKeysKept(before, keysByTime(score->staff(0)));
        }
    }
    int moved = 0;
    int cases = 0;
    expectMovingMakesWhatCopyingMakes([](unsigned seed) { return makeCarriedSigns(int(seed) - 1); }, 8,
                                      {MnTime3_4, MnTime2_4, MnTime3_8, MnTime6_4, MnTime12_8}, {0, 1}, cases,
                                      moved);
    EXPECT_GT(moved, cases / 2);
}

// A chord that moves whole is the same object in its new measure, with its
// notes: what points at it (a selection, a syllable's walk) stays good.
TEST(MnStaffTime, AChordThatMovesWholeStaysTheSameObject)
{
    std::unique_ptr<MnScore> score = makeScore(1, 4);
    MnNote* note = score->staff(0)->measure(1)->setNote(0, MnTicksQuarter, 3, 4, MnAccidentalSharp, MnTicksQuarter,
                                                        false);
    ASSERT_NE(note, nullptr);
    MnChord* chord = note->chord();
    const int key = note->keyNumber();
    ASSERT_TRUE(score->staff(0)->setTime(MnTime3_4));

    // Five beats in: the third beat of the second measure of 3/4.
    const MnMeasure* now = score->staff(0)->measure(1);
    EXPECT_EQ(chord->measure(), now);
    EXPECT_EQ(chord->time(), 2 * MnTicksQuarter);
    EXPECT_GE(now->voiceChords(0).indexOf(chord), 0);
    ASSERT_EQ(chord->noteCount(), 1);
    EXPECT_EQ(chord->note(0), note);
    EXPECT_EQ(note->keyNumber(), key);
}

// The staves of a score re-barred by one time signature lift their music
// through one clipboard: each must come out as it does re-barred alone,
// with nothing of the staff before it written into it.
TEST(MnStaffTime, EveryStaffOfTheScoreComesOutAsReBarredAlone)
{
    for (unsigned seed : {1u, 3u, 6u}) {
        for (int meter : {MnTime3_4, MnTime6_8, MnTime2_2, MnTime3_8}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " meter " << meter);
            std::unique_ptr<MnScore> together = makeMusic(seed, 6);
            std::unique_ptr<MnScore> alone = makeMusic(seed, 6);
            ASSERT_TRUE(together->staff(0)->setTime(meter));
            for (int s = 0; s < alone->staffCount(); ++s)
                ASSERT_TRUE(alone->staff(s)->rebar(0, meter));
            EXPECT_EQ(recordOf(*together), recordOf(*alone));
        }
    }
}

namespace
{
// A note as it sounds: its onset in the staff, and its length summed over
// the tied pieces that carry it on.
struct Sounding
{
    int time;
    int length;
    int key;
    bool operator==(const Sounding&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sounding& note)
{
    return out << "{" << note.time << ", " << note.length << ", key " << note.key << "}";
}

std::vector<Sounding> soundingNotesOf(const MnStaff* staff)
{
    std::vector<Sounding> notes;
    for (int m = 0; m < staff->measureCount(); ++m) {
        const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            const int time = staffTime(chord);
            for (int n = 0; n < chord->noteCount(); ++n) {
                const MnNote* note = chord->note(n);
                bool carried = false;
                for (Sounding& before : notes) {
                    if (note->isTied() && before.key == note->keyNumber() && before.time + before.length == time) {
                        before.length += chord->soundingDuration();
                        carried = true;
                        break;
                    }
                }
                if (!carried)
                    notes.push_back(Sounding{time, chord->soundingDuration(), note->keyNumber()});
            }
        }
    }
    return notes;
}

// Writes music into a staff of measures of 4/4 (write) and bars it anew
// for the meter from its first measure, once copying the chords and once
// moving them: the notes sound as they did before either way, the chords
// move, and they give the records that copying gave.
template <class Write>
void expectRebarKeepsNotesBothWays(const char* name, int measures, int meter, Write write)
{
    std::vector<unsigned char> copied;
    for (bool copying : {true, false}) {
        SCOPED_TRACE(testing::Message() << name << (copying ? ", copied" : ", moved"));
        StaffFixture fixture(measures);
        write(fixture);
        if (testing::Test::HasFatalFailure())
            return;
        const std::vector<Sounding> before = soundingNotesOf(fixture.staff);
        MnStaff::setRebarAlwaysCopies(copying);
        measureCopies = 0;
        const bool rebarred = fixture.staff->rebar(0, meter);
        MnStaff::setRebarAlwaysCopies(false);
        EXPECT_TRUE(rebarred);
        EXPECT_EQ(soundingNotesOf(fixture.staff), before);
        if (copying) {
            copied = recordOf(fixture.score);
        } else {
            EXPECT_EQ(measureCopies, 0) << "the chords move";
            EXPECT_EQ(recordOf(fixture.score), copied);
        }
    }
}
} // namespace

// A meter change moves bar lines only: a tuplet that ends in rests keeps
// the notes after it where they sounded, instead of drawing them into its
// rests by its ratio. Each row writes one tuplet into 4/4 (a note where
// the mask has a bit, a rest elsewhere) and the notes after it; the notes
// must sound at the same times for the same lengths after the change,
// and moving the chords must make what copying them makes.
TEST(MnStaffTime, NotesAfterATupletThatEndsInRestsKeepTheirTimes)
{
    struct Follower
    {
        int time;
        int value;
    };
    struct Row
    {
        const char* name;
        int meter;
        int tupletTime;
        int count;
        unsigned notes;
        std::vector<Follower> after;
    };
    const int Q = MnTicksQuarter;
    const int E = MnTicksEighth;
    const int S = MnTicksSixteenth;
    const std::vector<Row> rows = {
        {"a triplet ending in two rests, then two sixteenths", MnTime3_4, 0, 3, 0x1, {{Q, S}, {Q + S, S}}},
        {"a triplet ending in one rest, then sixteenths and a half across the new bar line", MnTime3_4, 0, 3, 0x3,
         {{Q, S}, {Q + S, S}, {Q + E, E}, {2 * Q, MnTicksHalf}}},
        {"a triplet ending in rests, then a sixteenth rest and a note", MnTime3_4, Q, 3, 0x1,
         {{2 * Q + S, S}, {2 * Q + E, E}}},
        {"a quintuplet ending in two rests", MnTime3_4, 0, 5, 0x7, {{Q, S}, {Q + S, S}, {Q + E, Q}}},
        {"a quintuplet ending in rests, then a dotted eighth", MnTime2_4, Q, 5, 0x3, {{2 * Q, E + S}}},
        {"a triplet right before the new bar line", MnTime3_4, 2 * Q, 3, 0x1, {{3 * Q, S}, {3 * Q + S, S}}},
        {"a triplet right before the new bar line of 2/4", MnTime2_4, Q, 3, 0x2, {{2 * Q, S}, {2 * Q + S, E}}},
        {"a triplet at the end of the old measure", MnTime3_4, 3 * Q, 3, 0x1,
         {{4 * Q, S}, {4 * Q + S, S}, {4 * Q + E, Q}}},
        {"a triplet ending in rests in 6/8", MnTime6_8, 0, 3, 0x1, {{Q, S}, {Q + S, S}, {Q + E, E}}},
        {"a triplet ending in rests, then a tuplet of notes", MnTime3_4, 0, 3, 0x1, {}},
    };
    realClipboard = MnClipboard::install(&makeCountingClipboard);
    ASSERT_NE(realClipboard, nullptr);
    for (const Row& row : rows) {
        expectRebarKeepsNotesBothWays(row.name, 3, row.meter, [&](StaffFixture& fixture) {
            MnMeasure* measure = fixture.measure(0);
            const int value = row.count == 3 ? E : S;
            ASSERT_TRUE(measure->makeTuplet(0, row.tupletTime, Q, row.count, false));
            for (int k = 0; k < row.count; ++k) {
                if ((row.notes >> k) & 1u) {
                    ASSERT_NE(measure->setNote(0, row.tupletTime + k * (Q / row.count), k % 7, 5, MnAccidentalNone,
                                               value, false),
                              nullptr);
                }
            }
            if (row.after.empty()) {
                ASSERT_TRUE(measure->makeTuplet(0, row.tupletTime + Q, Q, 3, false));
                for (int k = 0; k < 3; ++k)
                    ASSERT_NE(measure->setNote(0, row.tupletTime + Q + k * (Q / 3), k, 4, MnAccidentalNone, E, false),
                              nullptr);
            }
            for (size_t i = 0; i < row.after.size(); ++i) {
                const Follower& follower = row.after[i];
                MnMeasure* there = fixture.measure(follower.time / MnTicksPerWhole);
                ASSERT_NE(there->setNote(0, follower.time % MnTicksPerWhole, int(i % 7), 4, MnAccidentalNone,
                                         follower.value, false),
                          nullptr);
            }
            ASSERT_EQ(soundingNotesOf(fixture.staff).size(),
                      size_t(__builtin_popcount(row.notes)) + (row.after.empty() ? 3 : row.after.size()));
        });
    }
    MnClipboard::install(realClipboard);
}

// The rests left between the chords that move into a new measure come out
// as writing the chords back from a copy leaves them, however the rests
// had to be split, merged or grown to make each chord's slot: each row
// writes two measures of 4/4 (voice 0, and voice 1 where given) and bars
// them anew; the chords must move, and the records must be the copy's.
TEST(MnStaffTime, TheRestsAroundMovedChordsAreThoseACopyLeaves)
{
    struct Written
    {
        int voice;
        int time;
        int value;
    };
    struct Row
    {
        const char* name;
        int meter;
        std::vector<Written> notes;
        // A triplet of eighths in voice 0 at the time, its first note only
        // where set; -1 for none.
        int tripletTime = -1;
        bool tripletStartsWithNote = true;
    };
    const int W = MnTicksPerWhole;
    const int H = MnTicksHalf;
    const int Q = MnTicksQuarter;
    const int E = MnTicksEighth;
    const int S = MnTicksSixteenth;
    const std::vector<Row> rows = {
        {"a sixteenth late in a long rest", MnTime3_4, {{0, Q + E + S, S}}},
        {"a half after an eighth: the rest grows over the split ones", MnTime3_4, {{0, 0, E}, {0, Q, H}}},
        {"dotted values off the beat", MnTime6_8, {{0, E, Q + E}, {0, H + E, E + S}}},
        {"a dotted half across the old bar line's place", MnTime2_2, {{0, Q, H + Q}, {0, W + E, E}}},
        {"both voices, the second ahead of the first", MnTime3_4,
         {{0, H + Q, Q}, {1, 0, E}, {1, Q, Q + E}, {0, W + S, S}}},
        {"a whole note that a 3/8 bar line splits", MnTime3_8, {{0, W, W}}},
        {"a triplet after a dotted eighth", MnTime3_4, {{0, 0, E + S}}, Q},
        {"a triplet that starts with a rest, then a note", MnTime12_8, {{0, H, Q}}, 0, false},
        {"notes after a triplet in the new measure", MnTime2_4, {{0, W - Q, E}, {0, W - E, E}}, H},
    };
    realClipboard = MnClipboard::install(&makeCountingClipboard);
    ASSERT_NE(realClipboard, nullptr);
    for (const Row& row : rows) {
        expectRebarKeepsNotesBothWays(row.name, 2, row.meter, [&](StaffFixture& fixture) {
            if (row.tripletTime >= 0) {
                MnMeasure* measure = fixture.measure(row.tripletTime / W);
                const int at = row.tripletTime % W;
                ASSERT_TRUE(measure->makeTuplet(0, at, Q, 3, false));
                for (int k = row.tripletStartsWithNote ? 0 : 1; k < 3; ++k)
                    ASSERT_NE(measure->setNote(0, at + k * (Q / 3), k, 5, MnAccidentalNone, E, false), nullptr);
            }
            for (size_t i = 0; i < row.notes.size(); ++i) {
                const Written& note = row.notes[i];
                MnMeasure* measure = fixture.measure(note.time / W);
                ASSERT_NE(measure->setNote(note.voice, note.time % W, int(i % 7), 4, MnAccidentalNone, note.value, false),
                          nullptr);
            }
        });
    }
    MnClipboard::install(realClipboard);
}

// A meter whose bar lines would fall inside a tuplet is told apart before
// anything changes: re-barring cannot keep such a tuplet's notes. Each row
// writes a triplet of eighths into 4/4 and asks about a meter; where the
// staff says nothing is cut, re-barring must keep every note as it sounds,
// and where it says a tuplet is cut, re-barring would indeed lose or move
// some, which is why the editor refuses that meter.
TEST(MnStaffTime, AMeterThatWouldCutATupletIsToldApartFromOneThatKeepsItsNotes)
{
    struct Row
    {
        int tupletTime;
        int meter;
        bool cut;
        int measure = 1;
    };
    const int Q = MnTicksQuarter;
    const int E = MnTicksEighth;
    // The triplet stands in the second measure, four quarters into the run,
    // unless the row says otherwise.
    const Row rows[] = {
        {0, MnTime3_4, false},    {Q, MnTime3_4, false},     {Q + E, MnTime3_4, true}, {3 * Q, MnTime3_4, false},
        {Q, MnTime2_4, false},    {Q + E, MnTime2_4, true},  {E, MnTime3_8, false},    {3 * Q, MnTime3_8, true},
        {0, MnTime6_8, false},    {Q + E, MnTime6_8, true},  {0, MnTime9_8, true},     {2 * Q, MnTime9_8, false},
        {Q + E, MnTime2_2, false},
        {E, MnTime3_8, false, 0}, {E, MnTime3_4, false, 0}, {Q + E, MnTime3_8, false, 0}, {Q, MnTime3_8, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "a triplet at " << row.tupletTime << " of measure " << row.measure
                                        << " re-barred in meter " << row.meter);
        StaffFixture fixture(3);
        MnMeasure* measure = fixture.measure(row.measure);
        ASSERT_TRUE(measure->makeTuplet(0, row.tupletTime, Q, 3, false));
        for (int k = 0; k < 3; ++k)
            ASSERT_NE(measure->setNote(0, row.tupletTime + k * (Q / 3), k, 4, MnAccidentalNone, E, false), nullptr);
        ASSERT_NE(fixture.measure(2)->setNote(0, 0, 2, 4, MnAccidentalNone, Q, false), nullptr);
        const std::vector<Sounding> before = soundingNotesOf(fixture.staff);

        EXPECT_EQ(fixture.staff->rebarCutsTuplet(0, row.meter), row.cut);
        EXPECT_EQ(fixture.staff->timeCutsTuplet(row.meter), row.cut);
        EXPECT_FALSE(fixture.staff->rebarCutsTuplet(2, row.meter)) << "the run from the last measure holds none";

        ASSERT_TRUE(fixture.staff->rebar(0, row.meter));
        if (row.cut)
            EXPECT_NE(soundingNotesOf(fixture.staff), before);
        else
            EXPECT_EQ(soundingNotesOf(fixture.staff), before);
    }
}
