#include "model/MnChord.h"

#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnNoteLayout.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/ModelBuilders.h"
#include "model/VoiceBuilder.h"
#include "common/NoteValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {


// Steps and octaves of pitches, e.g. {0, 4} for C4.
using NotePitch = std::pair<int, int>;

// A chord of the pitches in voice 0 of a fresh measure, with the given
// accidental on every note.
MnChord* chordOf(MnMeasure* measure, std::initializer_list<NotePitch> pitches, int accidental = MnAccidentalNone)
{
    VoiceBuilder voice(measure, 0);
    MnChord* chord = voice.chord(Whole);
    for (const NotePitch& pitch : pitches)
        chord->addNote(pitch.first, pitch.second, accidental, false);
    return chord;
}

BcArray<MnNote*> notesOf(const MnChord* chord)
{
    BcArray<MnNote*> notes;
    for (int i = 0; i < chord->noteCount(); ++i)
        notes.add(chord->note(i));
    return notes;
}

// A chord of one note in each voice of the measure at time 0, the upper
// one with an up stem, the lower one with a down stem.
std::pair<MnChord*, MnChord*> opposedVoices(MnMeasure* measure, NotePitch upper, int upperValue, int upperAccidental,
                                            NotePitch lower, int lowerValue, int lowerAccidental)
{
    VoiceBuilder first(measure, 0);
    MnChord* up = first.note(upperValue, upper.first, upper.second, upperAccidental);
    VoiceBuilder second(measure, 1);
    MnChord* down = second.note(lowerValue, lower.first, lower.second, lowerAccidental);
    up->setStemDirection(1);
    down->setStemDirection(-1);
    down->setStemInverted(false);
    return {up, down};
}

std::vector<int> field(const BcArray<MnNoteLayout>& records, int MnNoteLayout::*member)
{
    std::vector<int> values;
    for (int i = 0; i < records.count(); ++i)
        values.push_back(records[i].*member);
    return values;
}

} // namespace

TEST(MnChordLayout, SecondsPutEverySecondHeadOnTheOtherSideOfTheStem)
{
    struct Row
    {
        const char* what;
        std::initializer_list<NotePitch> pitches;
        int direction;
        std::vector<int> shifts;
        std::vector<int> leftOfStem;
    };
    const Row rows[] = {
        {"C4-D4 up: D4 goes right", {{0, 4}, {1, 4}}, 1, {0, 1}, {1, 0}},
        {"C4-D4 down: C4 goes left", {{0, 4}, {1, 4}}, -1, {-1, 0}, {1, 0}},
        {"cluster up: only D4 moves", {{0, 4}, {1, 4}, {2, 4}}, 1, {0, 1, 0}, {1, 0, 1}},
        {"cluster down: only D4 moves", {{0, 4}, {1, 4}, {2, 4}}, -1, {0, -1, 0}, {0, 1, 0}},
        {"a third stays together", {{0, 4}, {2, 4}}, 1, {0, 0}, {0, 0}},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(1);
        const MnChord* chord = chordOf(fixture.measure(0), row.pitches);
        BcArray<MnNoteLayout> records;
        layoutNoteColumns(notesOf(chord).values(), records, row.direction, true, false);
        EXPECT_EQ(field(records, &MnNoteLayout::headShift), row.shifts) << row.what;
        EXPECT_EQ(field(records, &MnNoteLayout::leftOfStem), row.leftOfStem) << row.what;
    }
}

TEST(MnChordLayout, AccidentalsLessThanAnOctaveApartTakeColumnsLeftward)
{
    StaffFixture fixture(1);
    // C5 takes the first column, G4 the second; E4 would open a third, so
    // it takes the second and G4 moves out; C4 lies an octave below C5.
    const MnChord* chord = chordOf(fixture.measure(0), {{0, 4}, {2, 4}, {4, 4}, {0, 5}}, MnAccidentalSharp);
    BcArray<MnNoteLayout> records;
    layoutNoteColumns(notesOf(chord).values(), records, 1, false, true);
    EXPECT_EQ(field(records, &MnNoteLayout::accidentalColumn), (std::vector<int>{0, -1, -2, 0}));
}

TEST(MnChordLayout, DotsOfNotesOnLinesGoToASpace)
{
    struct Row
    {
        const char* what;
        std::initializer_list<NotePitch> pitches;
        std::vector<int> dots;
    };
    // In the treble clef E4 sits on the bottom line, F4 in the space above.
    const Row rows[] = {
        {"on a line: the space above", {{2, 4}}, {1}},
        {"in a space: no shift", {{3, 4}}, {0}},
        {"a line under a second: the space below", {{2, 4}, {3, 4}}, {-1, 0}},
        {"a third: both dots above", {{2, 4}, {4, 4}}, {1, 1}},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(1);
        const MnChord* chord = chordOf(fixture.measure(0), row.pitches);
        BcArray<MnNoteLayout> records;
        layoutNoteColumns(notesOf(chord).values(), records, 1, true, false);
        EXPECT_EQ(field(records, &MnNoteLayout::dotShift), row.dots) << row.what;
    }
}

TEST(MnChordLayout, TheUpStemVoiceStandsAsideWhereTheVoicesMeet)
{
    struct Row
    {
        const char* what;
        NotePitch upper;
        int upperValue;
        NotePitch lower;
        int lowerValue;
        double distance;
    };
    const Row rows[] = {
        {"a second apart: the up stem goes left", {0, 5}, Quarter, {6, 4}, Quarter, -3.0},
        {"crossed voices a third apart", {2, 4}, Quarter, {4, 4}, Quarter, 0.75},
        {"crossed voices a second apart", {0, 5}, Quarter, {1, 5}, Quarter, 2.5},
        {"a unison of two quarters shares its head", {0, 5}, Quarter, {0, 5}, Quarter, 0.0},
        {"a unison of a half and a quarter", {0, 5}, Half, {0, 5}, Quarter, -3.0},
        {"apart by a third", {2, 5}, Quarter, {0, 5}, Quarter, 0.0},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(1);
        const auto [up, down] = opposedVoices(fixture.measure(0), row.upper, row.upperValue, MnAccidentalNone,
                                              row.lower, row.lowerValue, MnAccidentalNone);

        MnCache scope;
        double head = 0.0, accidentals = 0.0, dots = 0.0;
        int smallest = 0;
        BcArray<MnNoteLayout> records;
        up->layoutNoteHeads(head, accidentals, dots, smallest, records, -2);
        EXPECT_DOUBLE_EQ(head, row.distance) << row.what;
        ASSERT_EQ(records.count(), 1) << row.what;
        // The down-stem chord stays where it is.
        down->layoutNoteHeads(head, accidentals, dots, smallest, records, -2);
        EXPECT_DOUBLE_EQ(head, 0.0) << row.what;
    }
}

TEST(MnChordLayout, BothVoicesShareTheAccidentalColumns)
{
    StaffFixture fixture(1);
    const auto [upper, lower] =
        opposedVoices(fixture.measure(0), {0, 5}, Quarter, MnAccidentalSharp, {4, 4}, Quarter, MnAccidentalFlat);

    MnCache scope;
    double head = 0.0, accidentals = 0.0, dots = 0.0;
    int smallest = 0;
    BcArray<MnNoteLayout> records;
    upper->layoutNoteHeads(head, accidentals, dots, smallest, records, -2);
    EXPECT_EQ(records[0].accidentalColumn, 0);
    lower->layoutNoteHeads(head, accidentals, dots, smallest, records, -2);
    EXPECT_EQ(records[0].accidentalColumn, -1);
}

TEST(MnChordLayout, StemDirectionsAloneAndInABeamGroup)
{
    struct Row
    {
        const char* what;
        NotePitch pitch;
        int voice;
        int direction;
    };
    // Treble clef: B4 is the middle line.
    const Row rows[] = {
        {"below the middle line: up", {5, 4}, 0, 1},
        {"on the middle line: down", {6, 4}, 0, -1},
        {"above it: down", {0, 5}, 0, -1},
        {"the second voice inverts", {0, 5}, 1, 1},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(1);
        VoiceBuilder voice(fixture.measure(0), row.voice);
        MnChord* chord = voice.note(Whole, row.pitch.first, row.pitch.second);
        bool alone = false;
        MnCache scope;
        EXPECT_EQ(chord->stemDirection(&alone), row.direction) << row.what;
        EXPECT_TRUE(alone) << row.what;
        EXPECT_EQ(chord->autoStemDirection(), row.direction) << row.what;
    }

    // F4 and A5 beamed: A5 lies farther from the middle line, so both
    // stems go down, although F4 alone would go up.
    StaffFixture fixture(1);
    VoiceBuilder voice(fixture.measure(0), 0);
    MnChord* f4 = voice.note(Eighth, 3, 4);
    MnChord* a5 = voice.note(Eighth, 5, 5);
    voice.chord(Quarter);
    voice.chord(Half);
    MnCache scope;
    bool alone = true;
    EXPECT_EQ(f4->autoStemDirection(), 1);
    EXPECT_EQ(f4->stemDirection(&alone), -1);
    EXPECT_FALSE(alone);
    EXPECT_EQ(a5->stemDirection(&alone), -1);
    EXPECT_FALSE(alone);
    // A beamed eighth has no flag to make room for; a lone one with an up
    // stem has.
    EXPECT_DOUBLE_EQ(f4->rightExtent(), 1.5);
    StaffFixture single(1);
    VoiceBuilder lone(single.measure(0), 0);
    MnChord* flagged = lone.note(Eighth, 3, 4);
    lone.chord(Eighth);
    lone.chord(Quarter);
    lone.chord(Half);
    flagged->setBeamMode(2);
    EXPECT_DOUBLE_EQ(flagged->rightExtent(), 3.5);
}

// Where no head moves aside, for a second or for the other voice, the
// extents are the same whichever way the stem points, but for the flag of a
// lone up-stem eighth: seconds move heads, and the other voice's heads stand
// aside. Asked after the stem in its scope, or before it, each chord answers
// alike.
TEST(MnChordLayout, ExtentsDependOnTheStemOnlyWhereHeadsMoveOrAFlagStands)
{
    struct Row
    {
        const char* what;
        std::vector<NotePitch> pitches;
        int accidental;
        int value;
        bool beamed;
        bool otherVoice;
        bool alike;
    };
    const Row rows[] = {
        {"a triad", {{0, 4}, {2, 4}, {4, 4}}, MnAccidentalNone, Half, false, false, true},
        {"stacked sharps", {{0, 4}, {2, 4}, {4, 4}, {6, 4}}, MnAccidentalSharp, Quarter, false, false, true},
        {"a beamed eighth with a flat", {{1, 4}, {5, 4}}, MnAccidentalFlat, Eighth, true, false, true},
        {"a second", {{0, 4}, {1, 4}}, MnAccidentalNone, Quarter, false, false, false},
        {"a second under sharps", {{3, 4}, {4, 4}}, MnAccidentalSharp, Half, false, false, false},
        {"a lone eighth", {{3, 4}}, MnAccidentalNone, Eighth, false, false, false},
        {"beside the other voice", {{4, 4}}, MnAccidentalNone, Quarter, false, true, false},
    };
    for (const Row& row : rows) {
        // [stem up, stem down][stem asked first, extents asked first]
        double right[2][2] = {};
        double left[2][2] = {};
        for (int way = 0; way < 2; ++way) {
            for (int order = 0; order < 2; ++order) {
                StaffFixture fixture(1);
                VoiceBuilder voice(fixture.measure(0), 0);
                MnChord* chord = voice.chord(row.value);
                for (const NotePitch& pitch : row.pitches)
                    chord->addNote(pitch.first, pitch.second, row.accidental, false);
                if (row.beamed)
                    voice.note(row.value, 4, 4);
                else
                    chord->setBeamMode(2);
                if (row.otherVoice) {
                    VoiceBuilder lower(fixture.measure(0), 1);
                    lower.note(Whole, 3, 4);
                }
                chord->setStemDirection(way == 0 ? 1 : -1);
                MnCache scope;
                if (order == 0) {
                    EXPECT_EQ(chord->stemDirection(), way == 0 ? 1 : -1) << row.what;
                }
                right[way][order] = chord->rightExtent();
                left[way][order] = chord->leftExtent(MnChord::ExtentHeads);
            }
            EXPECT_DOUBLE_EQ(right[way][0], right[way][1]) << row.what;
            EXPECT_DOUBLE_EQ(left[way][0], left[way][1]) << row.what;
        }
        const bool alike = right[0][0] == right[1][0] && left[0][0] == left[1][0];
        EXPECT_EQ(alike, row.alike) << row.what << ": " << right[0][0] << " " << left[0][0] << " / " << right[1][0]
                                    << " " << left[1][0];
    }
}

// A beam group's direction is decided once for its chords: whichever chord
// asks first, every chord answers what it decides in a scope of its own.
// Random measures mix beamed and lone values, rests, grace chords before
// and inside the groups, beam modes, stem settings and a second voice.
TEST(MnChordLayout, ABeamGroupsStemsAreTheSameWhicheverChordAsksFirst)
{
    std::mt19937 random(86);
    const auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    constexpr int measures = 120;
    StaffFixture fixture(measures);
    std::vector<MnChord*> chords;
    const int values[] = {Eighth, Eighth, Sixteenth, Sixteenth, Quarter, Eighth + Sixteenth};
    for (int m = 0; m < measures; ++m) {
        for (int v = 0; v < 2; ++v) {
            if (v == 1 && pick(3) != 0)
                continue;
            VoiceBuilder voice(fixture.measure(m), v);
            while (voice.time() < Whole) {
                if (pick(5) == 0) {
                    for (int g = pick(3); g >= 0; --g) {
                        chords.push_back(voice.grace(pick(2) == 0 ? Eighth : Sixteenth));
                        chords.back()->addNote(pick(7), 4 + pick(2), MnAccidentalNone, false);
                    }
                }
                const int value = std::min(values[pick(6)], Whole - voice.time());
                chords.push_back(pick(6) == 0 ? voice.chord(value) : voice.note(value, pick(7), 4 + pick(2)));
            }
        }
    }
    for (MnChord* chord : chords) {
        if (pick(4) == 0)
            chord->setBeamMode(pick(5) - 1);
        if (pick(8) == 0)
            chord->setStemDirection(pick(3) - 1);
        if (pick(10) == 0)
            chord->setStemInverted(true);
    }

    struct Stem
    {
        int direction;
        bool alone;
        bool operator==(const Stem&) const = default;
    };
    const auto stemOf = [](const MnChord* chord) {
        bool alone = false;
        const int direction = chord->stemDirection(&alone);
        return Stem{direction, alone};
    };
    std::vector<Stem> own;
    int grouped = 0;
    for (const MnChord* chord : chords) {
        MnCache scope;
        own.push_back(stemOf(chord));
        grouped += own.back().alone ? 0 : 1;
    }
    ASSERT_GT(grouped, measures) << "the measures hold too few beam groups to show anything";
    {
        MnCache scope;
        for (size_t i = 0; i < chords.size(); ++i)
            EXPECT_TRUE(stemOf(chords[i]) == own[i]) << "chord " << i << ", first to last";
    }
    MnCache scope;
    for (size_t i = chords.size(); i-- > 0;)
        EXPECT_TRUE(stemOf(chords[i]) == own[i]) << "chord " << i << ", last to first";
}

// Two staves (the lower at part scale 1.5): chords at a clef change, at a
// key change and after a grace chord, and an arpeggio from the lower
// staff's whole note to the first chord.
struct ExtentScore
{
    ExtentScore()
    {
        score.insertStaff(-1);
        score.part(1)->setScale(1.5);
        MnStaff* upper = score.staff(0);
        MnStaff* lower = score.staff(1);
        VoiceBuilder voice(upper->measure(0), 0);
        first = voice.note(Quarter, 0, 5);
        atClef = voice.note(Quarter, 0, 5);
        atKey = voice.note(Quarter, 0, 5);
        afterGrace = voice.note(Quarter, 0, 5);
        insertGraceChord(upper->measure(0), 0, 3, Eighth)->addNote(1, 5, MnAccidentalNone, false);
        VoiceBuilder below(lower->measure(0), 0);
        bass = below.note(Whole, 0, 3);
        first->note(0)->setArpeggio(true);
        bass->note(0)->setArpeggio(true);
        // A clef change at the second chord, a key of three sharps (same
        // clef) at the third.
        EXPECT_TRUE(upper->insertStaffChange(Quarter));
        upper->definitionAt(Quarter, true)->setClef(MnClefBass);
        EXPECT_TRUE(upper->insertStaffChange(Half));
        upper->definitionAt(Half, true)->setKey(3);
    }

    MnScore score;
    MnChord* first = nullptr;
    MnChord* atClef = nullptr;
    MnChord* atKey = nullptr;
    MnChord* afterGrace = nullptr;
    MnChord* bass = nullptr;
};

TEST(MnChordLayout, LeftExtentsAddGraceChordsArpeggiosAndChanges)
{
    const ExtentScore built;
    MnChord* first = built.first;
    MnChord* atClef = built.atClef;
    MnChord* atKey = built.atKey;
    MnChord* afterGrace = built.afterGrace;
    MnChord* bass = built.bass;

    MnCache scope;
    // Kind 0: a plain notehead reaches 1.5 left, a sharp 4.
    EXPECT_DOUBLE_EQ(atClef->leftExtent(MnChord::ExtentHeads), 1.5);
    EXPECT_DOUBLE_EQ(atClef->leftExtent(MnChord::ExtentChanges), 1.5 + 7.0);
    // Three sharps: 6 plus the gap of 2, and 1 before them.
    EXPECT_DOUBLE_EQ(atKey->leftExtent(MnChord::ExtentChanges), 1.5 + 1.0 + 8.0);
    // The grace eighth is 6 wide (1.5 left, 1 + 1.5 + 2 for its flag),
    // drawn at 0.6.
    EXPECT_DOUBLE_EQ(afterGrace->leftExtent(MnChord::ExtentArpeggio), 1.5);
    EXPECT_DOUBLE_EQ(afterGrace->leftExtent(MnChord::ExtentGrace), 1.5 + 0.6 * 6.0);
    EXPECT_DOUBLE_EQ(afterGrace->leftExtent(MnChord::ExtentChanges), 1.5 + 0.6 * 6.0);

    // The arpeggio runs from C3 of the lower staff (part scale 1.5) to C5:
    // in the upper staff's units it stands 2 x 1.5 left of the lower
    // chord's heads, which reach 1.5 x 2.5.
    EXPECT_DOUBLE_EQ(first->leftExtent(MnChord::ExtentHeads), 1.5);
    EXPECT_DOUBLE_EQ(first->leftExtent(MnChord::ExtentArpeggio), 3.0 + 1.5 * 2.5);
    EXPECT_DOUBLE_EQ(bass->leftExtent(MnChord::ExtentArpeggio), 2.0 + 2.5);
    EXPECT_DOUBLE_EQ(first->width(), first->leftExtent(MnChord::ExtentChanges) + first->rightExtent());
}

// Each kind builds on the one below it: asked first in its scope, after
// any other kind, or again, every kind of every chord answers what the
// kinds asked from the heads up answer.
TEST(MnChordLayout, LeftExtentsHoldWhicheverKindIsAskedFirst)
{
    const ExtentScore built;
    const std::vector<MnChord*> chords = {built.first, built.atClef, built.atKey, built.afterGrace, built.bass};
    const int kinds = MnChord::ExtentChanges + 1;
    std::vector<std::vector<double>> inTurn;
    {
        MnCache scope;
        for (MnChord* chord : chords) {
            inTurn.emplace_back();
            for (int kind = 0; kind < kinds; ++kind)
                inTurn.back().push_back(chord->leftExtent(kind));
        }
    }
    for (size_t c = 0; c < chords.size(); ++c) {
        for (int kind = 0; kind < kinds; ++kind) {
            for (int before = 0; before < kinds; ++before) {
                MnCache scope;
                chords[c]->leftExtent(before);
                EXPECT_DOUBLE_EQ(chords[c]->leftExtent(kind), inTurn[c][size_t(kind)])
                    << "chord " << c << ", kind " << kind << " after kind " << before;
                EXPECT_DOUBLE_EQ(chords[c]->leftExtent(kind), inTurn[c][size_t(kind)]);
            }
            // Outside any scope nothing is kept.
            EXPECT_DOUBLE_EQ(chords[c]->leftExtent(kind), inTurn[c][size_t(kind)]);
        }
    }
}

// Every chord of a column asks whether the column has an arpeggio; the
// answer is kept for the scope by the column, whichever staff asks first.
TEST(MnChordLayout, AnArpeggioInOneStaffIsSeenFromEveryStaffOfItsColumnOnly)
{
    MnScore score;
    score.insertStaff(-1);
    ASSERT_TRUE(score.insertMeasure(-1));
    MnChord* upperPlain = VoiceBuilder(score.staff(0)->measure(0), 0).note(Whole, 0, 5);
    MnChord* upperBeside = VoiceBuilder(score.staff(0)->measure(1), 0).note(Whole, 0, 5);
    MnChord* lowerPlain = VoiceBuilder(score.staff(1)->measure(0), 0).note(Whole, 0, 3);
    MnChord* lowerRolled = VoiceBuilder(score.staff(1)->measure(1), 0).note(Whole, 0, 3);
    lowerRolled->note(0)->setArpeggio(true);

    MnCache scope;
    // The upper staff asks first; the line runs up from the lower staff's
    // note through the upper chord of its column, 2 + 1 left of the heads
    // there.
    EXPECT_FALSE(upperPlain->measure()->columnHasArpeggio());
    EXPECT_TRUE(upperBeside->measure()->columnHasArpeggio());
    const double heads = upperBeside->leftExtent(MnChord::ExtentHeads);
    EXPECT_DOUBLE_EQ(upperBeside->leftExtent(MnChord::ExtentArpeggio), 3.0 + heads);
    EXPECT_DOUBLE_EQ(lowerRolled->leftExtent(MnChord::ExtentArpeggio), 3.0 + heads);
    // The other column has none.
    EXPECT_FALSE(lowerPlain->measure()->columnHasArpeggio());
    EXPECT_DOUBLE_EQ(lowerPlain->leftExtent(MnChord::ExtentArpeggio), heads);
    EXPECT_DOUBLE_EQ(upperPlain->leftExtent(MnChord::ExtentArpeggio), heads);
}

// The column layout hands each chord its index in its voice and the other
// voice's chord at its time, found as it walks the measure: with that place
// every extent of every chord is what the chord finds by searching its
// measure itself, for voices that meet, seconds, signs, flags, beams and
// grace chords alike.
TEST(MnChordLayout, ExtentsFromAColumnPlaceEqualThoseTheChordFindsItself)
{
    StaffFixture fixture(1);
    MnMeasure* measure = fixture.measure(0);
    VoiceBuilder upper(measure, 0);
    upper.note(Eighth, 4, 5)->addNote(5, 5, MnAccidentalSharp, false);
    upper.note(Eighth, 2, 5, MnAccidentalFlat);
    upper.note(Quarter, 0, 5);
    upper.note(Eighth, 6, 4);
    upper.chord(Eighth);
    upper.note(Quarter, 1, 5)->addNote(2, 5, MnAccidentalNatural, false);
    insertGraceChord(measure, 0, 2, Eighth)->addNote(3, 5, MnAccidentalNone, false);
    insertGraceChord(measure, 0, 2, Sixteenth)->addNote(4, 5, MnAccidentalNone, false);
    // The eighth after the grace chords and the quarter stands alone, with
    // its flag.
    measure->voiceChords(0)[5]->setBeamMode(2);
    VoiceBuilder lower(measure, 1);
    lower.note(Quarter, 4, 4)->addNote(5, 4, MnAccidentalNone, false);
    lower.note(Eighth, 2, 5);
    lower.note(Eighth, 0, 4);
    lower.chord(Half);

    const BcArray<MnChord*>* voices[] = {&measure->voiceChords(0), &measure->voiceChords(1)};
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = *voices[voice];
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            if (chord->isGrace())
                continue;
            const MnChord* other = nullptr;
            const BcArray<MnChord*>& others = *voices[1 - voice];
            for (int j = 0; j < others.count() && !other; ++j) {
                if (!others[j]->isGrace() && others[j]->time() == chord->time())
                    other = others[j];
            }
            for (int kind = MnChord::ExtentHeads; kind <= MnChord::ExtentChanges; ++kind) {
                double searched = 0.0;
                double searchedRight = 0.0;
                {
                    MnCache scope;
                    searched = chord->leftExtent(kind);
                    searchedRight = chord->rightExtent();
                }
                MnCache scope;
                EXPECT_DOUBLE_EQ(chord->leftExtentAt(kind, MnChord::ColumnPlace{i, other}), searched)
                    << "voice " << voice << ", chord " << i << ", kind " << kind;
                EXPECT_DOUBLE_EQ(chord->rightExtent(), searchedRight) << "voice " << voice << ", chord " << i;
            }
        }
    }
}

TEST(MnChordLayout, AGraceChordStandsLeftOfItsMainChord)
{
    StaffFixture fixture(1);
    MnMeasure* measure = fixture.measure(0);
    VoiceBuilder voice(measure, 0);
    MnChord* main = voice.note(Whole, 0, 5);
    MnChord* early = insertGraceChord(measure, 0, 0, Eighth);
    early->addNote(1, 5, MnAccidentalNone, false);
    MnChord* late = insertGraceChord(measure, 0, 1, Eighth);
    late->addNote(2, 5, MnAccidentalNone, false);

    MnCache scope;
    EXPECT_DOUBLE_EQ(main->graceOffset(), 0.0);
    EXPECT_DOUBLE_EQ(late->graceOffset(), -0.6 * late->rightExtent() - main->leftExtent(MnChord::ExtentArpeggio));
    EXPECT_DOUBLE_EQ(early->graceOffset(),
                     -0.6 * early->rightExtent() - 0.6 * late->width() - main->leftExtent(MnChord::ExtentArpeggio));
}

TEST(MnChordLayout, ChordsStandOnTheMeasuresSlotsAndAWholeRestInTheMiddle)
{
    StaffFixture fixture(1);
    MnMeasure* measure = fixture.measure(0);
    MnCache scope;
    const double content = measure->width() - measure->headerWidth();
    // A new measure holds whole rests.
    EXPECT_DOUBLE_EQ(measure->voiceChords(0)[0]->position().x, content / 2.0);
    EXPECT_EQ(measure->voiceChords(0)[0]->position().y, -4.0);

    StaffFixture quarters(1);
    VoiceBuilder voice(quarters.measure(0), 0);
    for (int i = 0; i < 4; ++i)
        voice.note(Quarter, i, 5);
    const MnMeasure* filled = quarters.measure(0);
    const double width = filled->width() - filled->headerWidth();
    // Four slots: the last chord at the end of the content.
    EXPECT_DOUBLE_EQ(filled->voiceChords(0)[0]->position().x, 0.0);
    EXPECT_DOUBLE_EQ(filled->voiceChords(0)[3]->position().x, width);
}

TEST(MnChordLayout, CachedWithinAScopeAndRecomputedAfterIt)
{
    StaffFixture fixture(1);
    VoiceBuilder voice(fixture.measure(0), 0);
    MnChord* chord = voice.note(Whole, 3, 4);
    {
        MnCache scope;
        EXPECT_EQ(chord->stemDirection(), 1);
        chord->setStemDirection(-1); // against the rule: an edit inside a scope
        EXPECT_EQ(chord->stemDirection(), 1);
    }
    MnCache scope;
    EXPECT_EQ(chord->stemDirection(), -1);
}

namespace {

// One chord of a voice as a test writes it: a value and a pitch, or a rest
// (step -1).
struct Written
{
    int duration;
    int step = -1;
    int octave = 4;
};

std::vector<MnChord*> writeVoice(MnMeasure* measure, int voiceIndex, const std::vector<Written>& chords)
{
    VoiceBuilder voice(measure, voiceIndex);
    std::vector<MnChord*> made;
    for (const Written& chord : chords)
        made.push_back(chord.step < 0 ? voice.chord(chord.duration)
                                      : voice.note(chord.duration, chord.step, chord.octave));
    return made;
}

// The stem directions of the chords with notes, in order.
std::vector<int> stemsOf(const std::vector<MnChord*>& chords)
{
    std::vector<int> stems;
    for (const MnChord* chord : chords) {
        if (!chord->isRest())
            stems.push_back(chord->stemDirection());
    }
    return stems;
}

} // namespace

// Treble clef: B4 is the middle line (-4), E5 -1, D5 -2, C5 -3, A4 -5, G4
// -6, E4 -8, A5 2, B5 3.
TEST(MnChordLayout, TwoVoicesSoundingTogetherTakeOppositeStems)
{
    const int up = 1;
    const int down = -1;
    struct Row
    {
        const char* what;
        std::vector<Written> upper, lower;
        std::vector<int> upperStems, lowerStems;
        // Applied to the first chord of the upper voice.
        int upperSetting = 0;
        bool upperInverted = false;
        // The rests of the lower voice are hidden.
        bool lowerRestsHidden = false;
    };
    const Row rows[] = {
        {"voices apart: E5 over G4 no longer share a down stem",
         {{Quarter, 2, 5}, {Half + Quarter}}, {{Quarter, 4, 4}, {Half + Quarter}}, {up}, {down}},
        {"crossing: E4 over G4",
         {{Quarter, 2, 4}, {Half + Quarter}}, {{Quarter, 4, 4}, {Half + Quarter}}, {up}, {down}},
        {"both above the middle line: the stems no longer cross",
         {{Quarter, 5, 5}, {Half + Quarter}}, {{Quarter, 1, 5}, {Half + Quarter}}, {up}, {down}},
        {"notes that began earlier still sound",
         {{Quarter}, {Quarter, 2, 5}, {Half}}, {{Half, 4, 4}, {Half}}, {up}, {down}},
        {"against the other voice's rests in a measure where it has notes: each voice on its side",
         {{Quarter}, {Quarter, 2, 5}, {Half}}, {{Quarter, 4, 4}, {Quarter}, {Half}}, {up}, {down}},
        {"against a whole-measure rest: today's rule, the second voice inverted",
         {{Whole}}, {{Quarter, 0, 5}, {Quarter, 4, 4}, {Half}}, {}, {up, down}},
        {"against hidden rests in a measure where the voice has notes: still each voice on its side",
         {{Quarter}, {Quarter, 2, 5}, {Half}}, {{Quarter, 4, 4}, {Quarter}, {Half}}, {up}, {down}, 0, false, true},
        {"a beamed group against a note: the whole group up",
         {{Eighth, 5, 5}, {Eighth, 6, 5}, {Quarter, 0, 6}, {Half}}, {{Quarter, 4, 4}, {Quarter + Half}},
         {up, up, up}, {down}},
        {"a beamed group above the middle line, below a note: the whole group down",
         {{Half, 5, 5}, {Half}}, {{Eighth, 1, 5}, {Eighth, 2, 5}, {Quarter + Half}}, {up}, {down, down}},
        {"a stem the user set keeps its direction",
         {{Quarter, 2, 5}, {Half + Quarter}}, {{Quarter, 4, 4}, {Half + Quarter}}, {down}, {down}, -1},
        {"a stem the user inverted turns the voice's side",
         {{Quarter, 2, 5}, {Half + Quarter}}, {{Quarter, 4, 4}, {Half + Quarter}}, {down}, {down}, 0, true},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(1);
        MnMeasure* measure = fixture.measure(0);
        const std::vector<MnChord*> upper = writeVoice(measure, 0, row.upper);
        const std::vector<MnChord*> lower = writeVoice(measure, 1, row.lower);
        if (row.upperSetting != 0)
            upper[0]->setStemDirection(row.upperSetting);
        if (row.upperInverted)
            upper[0]->setStemInverted(true);
        for (MnChord* chord : lower)
            chord->setHidden(row.lowerRestsHidden && chord->isRest());
        MnCache scope;
        EXPECT_EQ(stemsOf(upper), row.upperStems) << row.what;
        EXPECT_EQ(stemsOf(lower), row.lowerStems) << row.what;
    }
}

TEST(MnChordLayout, RestsAtTheDefaultPositionStandClearOfTheOtherVoice)
{
    struct Row
    {
        const char* what;
        std::vector<Written> upper, lower;
        // The rest: its voice and index there.
        int restVoice, restIndex;
        int position;
        // A position the user dragged the rest to, or the default.
        int stored = MnChord::defaultRestPosition;
    };
    const Row rows[] = {
        {"a second-voice quarter under A4", {{Quarter, 5, 4}, {Half + Quarter}}, {{Quarter}, {Half + Quarter}}, 1, 0,
         -10},
        {"a second-voice half under D5", {{Half, 1, 5}, {Half}}, {{Half}, {Half}}, 1, 0, -6},
        {"a first-voice quarter over B4", {{Quarter}, {Half + Quarter}}, {{Quarter, 6, 4}, {Half + Quarter}}, 0, 0,
         2},
        {"a first-voice eighth over E4, clear already", {{Eighth}, {Eighth}, {Half + Quarter}},
         {{Quarter, 2, 4}, {Half + Quarter}}, 0, 0, -4},
        {"a first-voice whole-measure rest over D5", {{Whole}}, {{Quarter}, {Quarter, 1, 5}, {Half}}, 0, 0, 0},
        {"a rest the user dragged keeps its place", {{Quarter, 0, 5}, {Half + Quarter}}, {{Quarter}, {Half + Quarter}},
         1, 0, -6, -6},
        {"against rests only: the middle line", {{Whole}}, {{Quarter}, {Half + Quarter}}, 1, 0, -4},
        {"notes that ended before the rest", {{Quarter, 0, 5}, {Half + Quarter}}, {{Quarter, 2, 4}, {Quarter}, {Half}},
         1, 1, -4},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(1);
        MnMeasure* measure = fixture.measure(0);
        const std::vector<MnChord*> upper = writeVoice(measure, 0, row.upper);
        const std::vector<MnChord*> lower = writeVoice(measure, 1, row.lower);
        MnChord* rest = (row.restVoice == 0 ? upper : lower)[size_t(row.restIndex)];
        ASSERT_TRUE(rest->isRest()) << row.what;
        ASSERT_TRUE(rest->setRestPosition(row.stored)) << row.what;
        MnCache scope;
        EXPECT_EQ(rest->layoutRestPosition(), row.position) << row.what;
        EXPECT_EQ(rest->position().y, row.position) << row.what;
        EXPECT_EQ(rest->restPosition(), row.stored) << row.what << ": nothing stored";
    }

    // A drag starts from where the rest is drawn.
    StaffFixture fixture(1);
    writeVoice(fixture.measure(0), 0, {{Quarter, 5, 4}, {Half + Quarter}});
    MnChord* rest = writeVoice(fixture.measure(0), 1, {{Quarter}, {Half + Quarter}})[0];
    EXPECT_TRUE(rest->moveTo(GePoint2d(0.0, -9.5)));
    EXPECT_EQ(rest->restPosition(), -10);
    EXPECT_TRUE(rest->moveTo(GePoint2d(0.0, -12.5)));
    EXPECT_EQ(rest->restPosition(), -12);
}

// Stems and rests follow the other voice from one scope to the next.
TEST(MnChordLayout, AnEditOfTheOtherVoiceTurnsStemsAndMovesRestsInTheNextScope)
{
    StaffFixture fixture(1);
    MnMeasure* measure = fixture.measure(0);
    writeVoice(measure, 0, {{Quarter, 2, 5}, {Half + Quarter}});
    writeVoice(measure, 1, {{Quarter}, {Half + Quarter}});
    auto first = [&](int voice) { return measure->voiceChords(voice)[0]; };
    {
        MnCache scope;
        EXPECT_EQ(first(0)->stemDirection(), -1) << "E5 alone";
        EXPECT_EQ(first(1)->layoutRestPosition(), -6);
    }
    ASSERT_NE(measure->setNote(1, 0, 4, 4, MnAccidentalNone, Quarter, false), nullptr);
    {
        MnCache scope;
        EXPECT_EQ(first(0)->stemDirection(), 1) << "E5 over G4";
        EXPECT_EQ(first(1)->stemDirection(), -1);
    }
    ASSERT_TRUE(measure->setRest(0, 0, Quarter));
    MnCache scope;
    EXPECT_EQ(first(0)->layoutRestPosition(), 0) << "a quarter rest over G4";
    EXPECT_EQ(first(1)->stemDirection(), -1) << "G4 alone, inverted";
}

namespace {

// What layoutNoteHeads answers for a chord, to compare layouts whole.
struct HeadLayout
{
    double head = 0.0;
    double accidentals = 0.0;
    double dots = 0.0;
    int smallestShift = 0;
    std::vector<std::vector<int>> records;
    bool operator==(const HeadLayout&) const = default;
};

void PrintTo(const HeadLayout& layout, std::ostream* out)
{
    *out << "{" << layout.head << " " << layout.accidentals << " " << layout.dots << " " << layout.smallestShift;
    for (const std::vector<int>& record : layout.records)
        *out << " [" << record[0] << " " << record[1] << " " << record[2] << " " << record[3] << "]";
    *out << "}";
}

HeadLayout headsOf(const MnChord* chord, int direction)
{
    HeadLayout layout;
    BcArray<MnNoteLayout> records;
    chord->layoutNoteHeads(layout.head, layout.accidentals, layout.dots, layout.smallestShift, records, direction);
    for (int i = 0; i < records.count(); ++i)
        layout.records.push_back(
            {records[i].accidentalColumn, records[i].headShift, records[i].leftOfStem, records[i].dotShift});
    return layout;
}

// Outside every scope nothing is kept: the layout as computed afresh.
HeadLayout freshHeadsOf(const MnChord* chord, int direction)
{
    EXPECT_EQ(MnCache::nesting(), 0);
    return headsOf(chord, direction);
}

MnChord* chordWith(VoiceBuilder& voice, int duration, std::initializer_list<NotePitch> pitches,
                   int accidental = MnAccidentalNone)
{
    MnChord* chord = voice.chord(duration);
    for (const NotePitch& pitch : pitches)
        chord->addNote(pitch.first, pitch.second, accidental, false);
    return chord;
}

} // namespace

// A scope keeps each chord's head layout for the column layout and the room
// of its system to share: whatever direction is asked in turn, the layout
// handed out equals one computed afresh.
TEST(MnChordLayout, KeptHeadLayoutsEqualFreshOnesInEveryDirection)
{
    StaffFixture fixture(1);
    MnMeasure* measure = fixture.measure(0);
    VoiceBuilder upper(measure, 0);
    chordWith(upper, Quarter, {{4, 4}, {5, 4}, {0, 5}}, MnAccidentalSharp); // G4 A4 C5, all sharp
    chordWith(upper, Half, {{1, 5}, {2, 5}, {3, 5}});                       // a cluster
    chordWith(upper, Eighth, {{6, 4}});
    chordWith(upper, Eighth, {{0, 5}, {6, 5}}, MnAccidentalFlat);
    VoiceBuilder lower(measure, 1);
    chordWith(lower, Quarter, {{3, 4}, {5, 4}});      // F4 A4: meets the upper voice
    chordWith(lower, Quarter, {{2, 5}}, MnAccidentalNatural); // a unison with the cluster
    chordWith(lower, Half, {{0, 4}, {1, 4}, {2, 4}});

    const int directions[] = {-2, -2, 1, 1, -1, -2, -1};
    std::vector<const MnChord*> chords;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        for (int i = 0; i < measure->voiceChords(voice).count(); ++i)
            chords.push_back(measure->voiceChords(voice)[i]);
    }
    std::vector<std::vector<HeadLayout>> fresh;
    for (const MnChord* chord : chords) {
        fresh.emplace_back();
        for (int direction : directions)
            fresh.back().push_back(freshHeadsOf(chord, direction));
    }
    MnCache scope;
    for (size_t d = 0; d < std::size(directions); ++d) {
        for (size_t c = 0; c < chords.size(); ++c)
            EXPECT_EQ(headsOf(chords[c], directions[d]), fresh[c][d])
                << "chord " << c << ", direction " << directions[d] << ", asked " << d + 1 << ". in the scope";
    }
}

// Everything a chord's head layout reads, edited between two scopes: the
// next scope lays the heads out afresh.
TEST(MnChordLayout, AnEditOfWhatTheHeadsReadLaysThemOutAgainInTheNextScope)
{
    struct Row
    {
        const char* what;
        void (*edit)(MnMeasure* voices, MnMeasure* lone, MnStaff* staff);
    };
    const Row rows[] = {
        {"a note's pitch",
         [](MnMeasure* voices, MnMeasure*, MnStaff*) { voices->voiceChords(0)[0]->note(0)->setStep(2); }},
        {"accidentals",
         [](MnMeasure* voices, MnMeasure*, MnStaff*) {
             voices->voiceChords(0)[0]->note(0)->setAccidental(MnAccidentalSharp);
             voices->voiceChords(0)[0]->note(1)->setAccidental(MnAccidentalSharp);
         }},
        {"the other voice's pitch",
         [](MnMeasure* voices, MnMeasure*, MnStaff*) { voices->voiceChords(1)[0]->note(0)->setStep(3); }},
        {"the other voice's value",
         [](MnMeasure* voices, MnMeasure*, MnStaff*) {
             ASSERT_NE(voices->setNote(1, 0, 4, 4, MnAccidentalNone, Half, false), nullptr);
         }},
        {"the stem the user set",
         [](MnMeasure* voices, MnMeasure*, MnStaff*) { voices->voiceChords(0)[0]->setStemDirection(-1); }},
        {"the other voice's stem",
         [](MnMeasure* voices, MnMeasure*, MnStaff*) { voices->voiceChords(1)[0]->setStemInverted(false); }},
        {"an inverted stem",
         [](MnMeasure*, MnMeasure* lone, MnStaff*) { lone->voiceChords(0)[0]->setStemInverted(true); }},
        {"the clef", [](MnMeasure*, MnMeasure*, MnStaff* staff) { ASSERT_TRUE(staff->setClef(MnClefBass)); }},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(2);
        VoiceBuilder upper(fixture.measure(0), 0);
        chordWith(upper, Quarter, {{4, 4}, {5, 4}, {0, 5}}); // G4 A4 C5
        upper.chord(Half + Quarter);
        VoiceBuilder lower(fixture.measure(0), 1);
        chordWith(lower, Quarter, {{4, 4}}); // G4, a unison
        lower.chord(Quarter);
        lower.chord(Half);
        VoiceBuilder alone(fixture.measure(1), 0);
        chordWith(alone, Whole, {{3, 4}, {4, 4}}); // F4 G4: a second under the middle line

        auto chords = [&] {
            return std::vector<const MnChord*>{fixture.measure(0)->voiceChords(0)[0],
                                               fixture.measure(0)->voiceChords(1)[0],
                                               fixture.measure(1)->voiceChords(0)[0]};
        };
        std::vector<HeadLayout> before;
        {
            MnCache scope;
            for (const MnChord* chord : chords())
                before.push_back(headsOf(chord, -2));
        }
        row.edit(fixture.measure(0), fixture.measure(1), fixture.staff);
        std::vector<HeadLayout> fresh;
        for (const MnChord* chord : chords())
            fresh.push_back(freshHeadsOf(chord, -2));
        EXPECT_NE(fresh, before) << row.what << ": the edit changes no layout";
        MnCache scope;
        std::vector<HeadLayout> after;
        for (const MnChord* chord : chords())
            after.push_back(headsOf(chord, -2));
        EXPECT_EQ(after, fresh) << row.what;
    }
}

namespace {

// How far a chord reaches either side of its position, as a column's
// layout asks it.
std::pair<double, double> extentsOf(const MnChord* chord)
{
    return {chord->leftExtent(MnChord::ExtentHeads), chord->rightExtent()};
}

// The extents laid out on a thread of their own, which has kept no head
// layouts of other chords.
std::vector<std::pair<double, double>> extentsOnAFreshThread(const std::vector<const MnChord*>& chords)
{
    std::vector<std::pair<double, double>> extents;
    std::thread([&] {
        MnCache scope;
        for (const MnChord* chord : chords)
            extents.push_back(extentsOf(chord));
    }).join();
    return extents;
}

} // namespace

// Chords that stand alike lay out their heads alike, and the layout is kept
// for the next chord of that shape: an edit of anything the heads read,
// between two scopes, gives the extents a chord laid out afresh has.
TEST(MnChordLayout, AnEditOfWhatTheHeadsReadGivesTheExtentsOfAFreshLayout)
{
    struct Row
    {
        const char* what;
        int lowerStep;
        bool stemsAlike;
        void (*edit)(MnMeasure* voices);
    };
    // The chords at the second beat: G4 A4 in the upper voice, G4 (or F4)
    // in the lower one.
    const Row rows[] = {
        {"a note's pitch", 4, false, [](MnMeasure* voices) { voices->voiceChords(0)[1]->note(0)->setStep(1); }},
        {"a sign", 4, false,
         [](MnMeasure* voices) { voices->voiceChords(0)[1]->note(1)->setAccidental(MnAccidentalSharp); }},
        {"the other voice's pitch", 4, false,
         [](MnMeasure* voices) { voices->voiceChords(1)[1]->note(0)->setStep(6); }},
        {"the other voice's value", 4, false,
         [](MnMeasure* voices) {
             ASSERT_NE(voices->setNote(1, Quarter, 4, 4, MnAccidentalNone, Half, false), nullptr);
         }},
        {"the chord's value", 4, false,
         [](MnMeasure* voices) {
             MnNote* note = voices->setNote(0, Quarter, 4, 4, MnAccidentalNone, Half, false);
             ASSERT_NE(note, nullptr);
             ASSERT_NE(note->chord()->addNote(5, 4, MnAccidentalNone, false), nullptr);
         }},
        {"the stem the user set", 4, false,
         [](MnMeasure* voices) { voices->voiceChords(0)[1]->setStemDirection(-1); }},
        {"the other voice's stem", 3, false,
         [](MnMeasure* voices) { voices->voiceChords(1)[1]->setStemInverted(false); }},
        {"a sign on the unison with both stems up", 4, true,
         [](MnMeasure* voices) { voices->voiceChords(1)[1]->note(0)->setAccidental(MnAccidentalSharp); }},
    };
    for (const Row& row : rows) {
        StaffFixture fixture(1);
        MnMeasure* measure = fixture.measure(0);
        VoiceBuilder upper(measure, 0);
        upper.chord(Quarter);
        chordWith(upper, Quarter, {{4, 4}, {5, 4}});
        upper.chord(Half);
        VoiceBuilder lower(measure, 1);
        lower.chord(Quarter);
        chordWith(lower, Quarter, {{row.lowerStep, 4}})->setStemInverted(!row.stemsAlike);
        lower.chord(Half);
        auto chords = [&] {
            return std::vector<const MnChord*>{measure->voiceChords(0)[1], measure->voiceChords(1)[1]};
        };
        std::vector<std::pair<double, double>> before;
        {
            MnCache scope;
            for (const MnChord* chord : chords())
                before.push_back(extentsOf(chord));
        }
        row.edit(measure);
        const std::vector<std::pair<double, double>> fresh = extentsOnAFreshThread(chords());
        EXPECT_NE(fresh, before) << row.what << ": the edit changes no extent";
        MnCache scope;
        std::vector<std::pair<double, double>> after;
        for (const MnChord* chord : chords())
            after.push_back(extentsOf(chord));
        EXPECT_EQ(after, fresh) << row.what;
    }
}
