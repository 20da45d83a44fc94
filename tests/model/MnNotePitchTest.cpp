#include "model/MnChord.h"
#include "model/MnDynamic.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"

#include "model/VoiceBuilder.h"
#include "common/NoteValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const int bar = 241920;

const int none = MnAccidentalNone;

struct Spelling
{
    int step;
    int octave;
    int accidental;
};

Spelling spellingOf(const MnNote* note)
{
    return Spelling{note->step(), note->octave(), note->accidental()};
}

bool operator==(const Spelling& a, const Spelling& b)
{
    return a.step == b.step && a.octave == b.octave && a.accidental == b.accidental;
}

std::ostream& operator<<(std::ostream& os, const Spelling& s)
{
    return os << "CDEFGAB"[s.step < 0 || s.step > 6 ? 0 : s.step] << s.octave << " accidental " << s.accidental;
}

// One staff of 4/4 bars in a key.
class Pitch : public ::testing::Test
{
protected:
    Pitch()
    {
        score.insertMeasure(-1);
        staff = score.staff(0);
    }
    MnMeasure* bar1() { return staff->measure(0); }
    void inKey(int fifths) { staff->setKey(fifths); }
    // Measure 1 in the key given: an F4 with the accidental `earlier` (99:
    // a rest) on beat 1, the F4 returned, with the accidental `own`, on
    // beat 2, and a half rest.
    MnNote* secondF(int fifths, int earlier, int own)
    {
        inKey(fifths);
        VoiceBuilder voice(bar1(), 0);
        if (earlier == 99)
            voice.chord(quarter);
        else
            voice.note(quarter, F, 4, earlier);
        MnNote* note = voice.note(quarter, F, 4, own)->note(0);
        voice.chord(half);
        return note;
    }
    MnOctave* addOctaveLine(int start, int length, double offset, int kind)
    {
        MnOctave* line = new MnOctave(staff);
        line->setStart(start, true);
        line->setLength(length);
        line->setOffset(offset);
        line->setKind(kind);
        staff->editableLineArray().add(line);
        return line;
    }

    MnScore score;
    MnStaff* staff;
};

} // namespace

TEST_F(Pitch, KeyIndexOfWrittenNotes)
{
    struct Row
    {
        const char* name;
        int step;
        int octave;
        int accidental;
        int key;
    };
    const Row rows[] = {
        {"A0, the lowest key", A, 0, none, 0},
        {"C8, the highest key", C, 8, none, 87},
        {"middle C", C, 4, none, 39},
        {"C sharp 4", C, 4, 1, 40},
        {"B sharp 3 sounds middle C", B, 3, 1, 39},
        {"C flat 4 sounds B3", C, 4, -1, 38},
        {"E double flat 4", E, 4, -2, 41},
        {"A4", A, 4, none, 48},
        {"G flat 0 lies below the keyboard", G, 0, -1, 0},
        {"C double sharp 8 lies above it", C, 8, 2, 87},
    };
    for (const Row& row : rows) {
        VoiceBuilder voice(bar1(), 0);
        MnNote* note = voice.note(bar, row.step, row.octave, row.accidental)->note(0);
        EXPECT_EQ(note->keyNumber(), row.key) << row.name;
    }
}

TEST_F(Pitch, OctaveLinesShiftTheSound)
{
    VoiceBuilder voice(bar1(), 0);
    MnNote* c4 = voice.note(bar, C, 4)->note(0);
    VoiceBuilder next(staff->measure(1), 0);
    MnNote* later = next.note(bar, C, 4)->note(0);

    addOctaveLine(0, bar, 6.0, 1);
    EXPECT_EQ(c4->keyNumber(), 51);
    EXPECT_EQ(later->keyNumber(), 39); // the line ends at the bar line

    // The same kind drawn below the staff sounds an octave lower.
    staff->lineArray()[0]->setOffset(-10.0);
    EXPECT_EQ(c4->keyNumber(), 27);

    // The last line that covers the chord decides.
    addOctaveLine(0, 2 * bar, 6.0, 2);
    EXPECT_EQ(c4->keyNumber(), 63);
    EXPECT_EQ(later->keyNumber(), 63);

    // Spelling under the line writes the note an octave lower.
    EXPECT_TRUE(later->setKeyNumber(63 - 12));
    EXPECT_EQ(spellingOf(later), (Spelling{C, 3, none}));
}

TEST_F(Pitch, OctaveLinesFollowEveryChangeOfTheStaffsLines)
{
    // The staff keeps its octave lines picked out between changes: each row
    // changes the lines after the row before asked the pitches.
    MnStaff* other = score.insertStaff(-1);
    ASSERT_NE(other, nullptr);
    VoiceBuilder first(bar1(), 0);
    MnNote* one = first.note(bar, C, 4)->note(0);
    VoiceBuilder second(staff->measure(1), 0);
    MnNote* two = second.note(bar, C, 4)->note(0);
    MnOctave* up = nullptr;
    MnOctave* below = nullptr;

    struct Row
    {
        const char* what;
        std::function<void()> change;
        int firstKey;
        int secondKey;
    };
    const Row rows[] = {
        {"no line", [] {}, 39, 39},
        {"a line added on bar 2", [&] { up = staff->addLine<MnOctave>(bar); }, 39, 51},
        {"a line below bar 1 put in the array", [&] { below = addOctaveLine(0, bar, -10.0, 1); }, 27, 51},
        {"a mark added", [&] { staff->addLine<MnDynamic>(0); }, 27, 51},
        {"the line below taken out", [&] { ASSERT_TRUE(staff->removeChild(below)); }, 39, 51},
        {"bar 2 swapped before bar 1, with its line",
         [&] { ASSERT_TRUE(staff->swapWithPreviousMeasure(1, false)); }, 39, 51},
        {"the line moved to the other staff", [&] { ASSERT_TRUE(other->insertLine(up, 0)); }, 39, 39},
        {"a line over both bars", [&] { addOctaveLine(0, 2 * bar, 6.0, 2); }, 63, 63},
        {"a line below the second bar", [&] { addOctaveLine(bar, bar, -10.0, 1); }, 27, 63},
    };
    for (const Row& row : rows) {
        row.change();
        EXPECT_EQ(one->keyNumber(), row.firstKey) << row.what;
        EXPECT_EQ(two->keyNumber(), row.secondKey) << row.what;
    }

    // Removing the second bar deletes the line that lay in it alone.
    ASSERT_TRUE(score.removeMeasure(1));
    EXPECT_EQ(staff->octaveLines().count(), 1);
    EXPECT_EQ(two->keyNumber(), 63);
    EXPECT_EQ(other->octaveLines().count(), 1);
}

TEST_F(Pitch, EffectiveAccidentalThroughTheMeasureAndTheKey)
{
    // In two flats an unmarked E sounds E flat.
    inKey(-2);
    VoiceBuilder voice(bar1(), 0);
    MnNote* first = voice.note(quarter, E, 4)->note(0);
    MnNote* natural = voice.note(quarter, E, 4, 0)->note(0);
    MnNote* after = voice.note(quarter, E, 4)->note(0);
    MnNote* otherOctave = voice.note(quarter, E, 5)->note(0);
    EXPECT_EQ(first->effectiveAccidental(), -1);
    EXPECT_EQ(first->keyNumber(), 42);
    EXPECT_EQ(natural->effectiveAccidental(), 0);
    EXPECT_EQ(after->effectiveAccidental(), 0);
    EXPECT_EQ(after->keyNumber(), 43);
    EXPECT_EQ(otherOctave->effectiveAccidental(), -1);
    int key = 99;
    EXPECT_EQ(after->accidentalInMeasure(E, 4, key), 0);
    EXPECT_EQ(key, -2);

    // After a key change in the middle of the bar the earlier natural no
    // longer counts: the new key decides.
    ASSERT_TRUE(staff->insertStaffChange(half));
    staff->change(0)->setKey(-3);
    EXPECT_EQ(after->effectiveAccidental(), -1);
    EXPECT_EQ(after->accidentalInMeasure(E, 4, key), none);
    EXPECT_EQ(key, -3);
    staff->change(0)->setKey(0);
    EXPECT_EQ(after->effectiveAccidental(), 0);
}

TEST_F(Pitch, CarriedAccidentalsComeFromEveryVoiceAndTheLatestOnset)
{
    VoiceBuilder upper(bar1(), 0);
    MnChord* chord = upper.chord(half);
    MnNote* sharp = chord->addNote(F, 4, 1, false);
    MnNote* plain = upper.note(half, F, 4)->note(0);
    VoiceBuilder lower(bar1(), 1);
    lower.note(quarter, F, 4, -1);
    MnChord* graceChord = lower.grace(eighth);
    MnNote* graceNatural = graceChord->addNote(F, 4, 0, false);
    MnNote* lowerPlain = lower.note(quarter, F, 4)->note(0);
    lower.chord(half);

    // At the same onset the first voice visited wins; later onsets win over
    // earlier ones, grace chords included.
    EXPECT_EQ(lowerPlain->effectiveAccidental(), 0);
    EXPECT_EQ(plain->effectiveAccidental(), 0);
    // A note of the same chord counts, the note itself does not; a plain
    // note added beside the sharp one is written with what it sounds
    // without it, the flat of the other voice, so that it makes no unison.
    MnNote* second = chord->addNote(F, 4, none, false);
    EXPECT_EQ(second->effectiveAccidental(), -1);
    EXPECT_EQ(sharp->effectiveAccidental(), 1);
    int key = 0;
    EXPECT_EQ(second->accidentalInMeasure(F, 4, key), 1);
    EXPECT_EQ(sharp->accidentalInMeasure(F, 4, key), -1); // from the other voice at 0
    (void)graceNatural;
}

// Grace notes sound before the chord whose onset they share: its sign does
// not reach back to them, theirs carries on to it, and of two signs at one
// onset in a voice the later one read holds for the rest of the bar. The
// grace notes and the bar's last note keep sounding when the main note is
// respelled.
TEST_F(Pitch, GraceNotesReadBeforeTheChordTheyLeadTo)
{
    struct Row
    {
        const char* name;
        int graceFirst;   // accidentals of the F4s of up to two grace chords, 99 for none there
        int graceSecond;
        int main;         // of the main F4 in the upper voice at the second beat
        int otherVoice;   // of an F4 in the lower voice at that beat, 99 for none there
        int heardGraces;  // what the grace notes sound (the last one)
        int heardMain;
        int heardLast;    // a plain F4 at the last beat
    };
    const Row rows[] = {
        {"a sharp main note leaves its plain grace note natural", none, 99, 1, 99, 0, 1, 1},
        {"a grace note's sharp carries on to its main note", 1, 99, none, 99, 1, 1, 1},
        {"the main note's natural outlasts the grace note's sharp", 1, 99, 0, 99, 1, 0, 0},
        {"of two grace chords the later one's sign holds", 1, 0, none, 99, 0, 0, 0},
        {"a sign at the onset in the other voice skips the grace notes", none, 99, none, -1, 0, -1, -1},
        {"the upper voice's sign outranks the lower's at one onset", none, 99, 1, -1, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnScore fresh;
        fresh.insertMeasure(-1);
        MnMeasure* measure = fresh.staff(0)->measure(0);
        VoiceBuilder upper(measure, 0);
        upper.chord(quarter);
        std::vector<MnNote*> graces;
        for (int accidental : {row.graceFirst, row.graceSecond}) {
            if (accidental != 99)
                graces.push_back(upper.grace(eighth)->addNote(F, 4, accidental, false));
        }
        MnNote* main = upper.note(quarter, F, 4, row.main)->note(0);
        upper.chord(quarter);
        MnNote* last = upper.note(quarter, F, 4)->note(0);
        if (row.otherVoice != 99) {
            VoiceBuilder lower(measure, 1);
            lower.chord(quarter);
            lower.note(quarter, F, 4, row.otherVoice);
        }
        EXPECT_EQ(graces.back()->effectiveAccidental(), row.heardGraces);
        EXPECT_EQ(main->effectiveAccidental(), row.heardMain);
        EXPECT_EQ(last->effectiveAccidental(), row.heardLast);

        std::vector<int> keys;
        for (const MnNote* grace : graces)
            keys.push_back(grace->keyNumber());
        const int lastKey = last->keyNumber();
        for (int key : {main->keyNumber() + 1, main->keyNumber() - 2, 45 /* F sharp */}) {
            ASSERT_TRUE(main->setKeyNumber(key));
            EXPECT_EQ(main->keyNumber(), key);
            for (size_t i = 0; i < graces.size(); ++i)
                EXPECT_EQ(graces[i]->keyNumber(), keys[i]) << "grace " << i << " after key " << key;
            EXPECT_EQ(last->keyNumber(), lastKey) << "after key " << key;
        }
    }
}

TEST_F(Pitch, SetAlterationWritesOnlyWhatIsNeeded)
{
    struct Row
    {
        const char* name;
        int fifths;
        int earlier; // accidental of an F4 at beat 1, 99 for none
        int alteration;
        int written;
    };
    const Row rows[] = {
        {"sharp in C", 0, 99, 1, 1},
        {"natural in C", 0, 99, 0, none},
        {"sharp given by the key", 1, 99, 1, none},
        {"natural against the key", 1, 99, 0, 0},
        {"flat against the key", 1, 99, -1, -1},
        {"natural after an earlier sharp", 0, 1, 0, 0},
        {"sharp after an earlier sharp", 0, 1, 1, none},
        {"double sharp after an earlier sharp", 0, 1, 2, 2},
        {"natural after an earlier natural", 1, 0, 0, none},
        {"sharp after an earlier natural", 1, 0, 1, 1},
    };
    for (const Row& row : rows) {
        MnNote* note = secondF(row.fifths, row.earlier, -2);
        EXPECT_TRUE(note->setAlteration(row.alteration)) << row.name;
        EXPECT_EQ(note->accidental(), row.written) << row.name;
        EXPECT_EQ(note->effectiveAccidental(), row.alteration) << row.name;
    }
    VoiceBuilder voice(bar1(), 0);
    MnNote* note = voice.note(bar, F, 4, 1)->note(0);
    EXPECT_FALSE(note->setAlteration(3));
    EXPECT_FALSE(note->setAlteration(-3));
    EXPECT_EQ(note->accidental(), 1);
}

TEST_F(Pitch, KeepingAKeyWritesOnlyTheSignItNeeds)
{
    struct Row
    {
        const char* name;
        int fifths;
        int earlier; // accidental of an F4 at beat 1, 99 for none
        int own;     // accidental the F4 at beat 2 carries
        int raise;   // semitones from F4 natural to the key kept
        int written; // accidental the note carries after; 99: respelled
    };
    const Row rows[] = {
        {"the key it sounds already", 0, 99, none, 0, none},
        {"a sharp in C", 0, 99, none, 1, 1},
        {"the sharp the key gives", 1, 99, none, 1, none},
        {"a natural against the key", 1, 99, none, 0, 0},
        {"a natural after an earlier sharp", 0, 1, none, 0, 0},
        {"its own sign where a carried one serves", 0, 1, 0, 1, none},
        {"its own sign kept where it sounds the key", 0, 99, 1, 1, 1},
        {"a double sharp after an earlier sharp", 0, 1, none, 2, 2},
        {"a key beyond the signs of its step", 0, 99, none, 3, 99},
    };
    for (const Row& row : rows) {
        MnNote* note = secondF(row.fifths, row.earlier, row.own);
        const int key = MnNote::soundingKey(F, 4, 0) + row.raise;
        note->keepKey(key);
        EXPECT_EQ(note->keyNumber(), key) << row.name;
        if (row.written != 99)
            EXPECT_EQ(spellingOf(note), (Spelling{F, 4, row.written})) << row.name;
        else
            EXPECT_NE(note->step(), F) << row.name;
    }
}

TEST_F(Pitch, SpellingKeyIndicesByKey)
{
    struct Row
    {
        const char* name;
        int fifths;
        int key;
        Spelling spelling;
    };
    const Row rows[] = {
        {"37 in one flat is B flat, given by the key", -1, 37, {B, 3, none}},
        {"37 in three flats", -3, 37, {B, 3, none}},
        {"37 in C is A sharp", 0, 37, {A, 3, 1}},
        {"37 in two sharps is A sharp", 2, 37, {A, 3, 1}},
        {"39 is middle C", 0, 39, {C, 4, none}},
        {"39 in one sharp", 1, 39, {C, 4, none}},
        {"40 in D major: C sharp by the key", 2, 40, {C, 4, none}},
        {"38 in one flat is B natural", -1, 38, {B, 3, 0}},
        {"0 is A0", 0, 0, {A, 0, none}},
        {"1 in flats is B flat 0", -2, 1, {B, 0, none}},
        {"2 is B0", 0, 2, {B, 0, none}},
        {"87 is C8", 0, 87, {C, 8, none}},
        {"45 in one flat is G flat", -1, 45, {G, 4, -1}},
        {"45 in one sharp is F sharp, given by the key", 1, 45, {F, 4, none}},
        {"44 in one sharp is F natural", 1, 44, {F, 4, 0}},
        {"44 in C is F", 0, 44, {F, 4, none}},
    };
    for (const Row& row : rows) {
        inKey(row.fifths);
        VoiceBuilder voice(bar1(), 0);
        MnNote* note = voice.note(bar, D, 5, 2)->note(0);
        EXPECT_TRUE(note->setKeyNumber(row.key)) << row.name;
        EXPECT_EQ(spellingOf(note), row.spelling) << row.name;
        EXPECT_EQ(note->keyNumber(), row.key) << row.name;
    }

    VoiceBuilder voice(bar1(), 0);
    MnNote* note = voice.note(bar, D, 5, 2)->note(0);
    EXPECT_FALSE(note->setKeyNumber(88));
    EXPECT_FALSE(note->setKeyNumber(-1));
    EXPECT_EQ(spellingOf(note), (Spelling{D, 5, 2}));
}

// In one flat, F sharp 4 re-spelled as G flat 4: a later unmarked F 4 that
// sounded F sharp gets its sharp, a later unmarked G 4 its natural.
TEST_F(Pitch, RespellingKeepsLaterNotesOfTheMeasure)
{
    inKey(-1);
    VoiceBuilder voice(bar1(), 0);
    MnNote* note = voice.note(quarter, F, 4, 1)->note(0);
    MnNote* laterF = voice.note(quarter, F, 4)->note(0);
    MnNote* laterG = voice.note(quarter, G, 4)->note(0);
    MnNote* lastF = voice.note(quarter, F, 4)->note(0);
    ASSERT_EQ(laterF->keyNumber(), 45);
    ASSERT_EQ(laterG->keyNumber(), 46);

    ASSERT_TRUE(note->setKeyNumber(45));
    EXPECT_EQ(spellingOf(note), (Spelling{G, 4, -1}));
    EXPECT_EQ(note->keyNumber(), 45);
    EXPECT_EQ(spellingOf(laterF), (Spelling{F, 4, 1}));
    EXPECT_EQ(spellingOf(laterG), (Spelling{G, 4, 0}));
    EXPECT_EQ(laterF->keyNumber(), 45);
    EXPECT_EQ(laterG->keyNumber(), 46);
    // Only the first later note of each pitch needs a sign; the rest follow it.
    EXPECT_EQ(lastF->accidental(), none);
    EXPECT_EQ(lastF->keyNumber(), 45);
}

// The same when the later notes stand in the second voice at onsets that the
// first voice does not have: under the first voice's longer notes.
TEST_F(Pitch, RespellingKeepsLaterNotesOfTheOtherVoice)
{
    inKey(-1);
    VoiceBuilder upper(bar1(), 0);
    MnNote* note = upper.note(quarter, F, 4, 1)->note(0);
    upper.note(half, C, 5);
    upper.note(quarter, C, 5);
    VoiceBuilder lower(bar1(), 1);
    lower.note(dottedQuarter, C, 4);
    MnNote* hiddenF = lower.note(eighth, F, 4)->note(0);
    MnNote* hiddenG = lower.note(dottedQuarter, G, 4)->note(0);
    lower.note(eighth, C, 4);
    ASSERT_EQ(hiddenF->keyNumber(), 45);
    ASSERT_EQ(hiddenG->keyNumber(), 46);

    ASSERT_TRUE(note->setKeyNumber(45));
    EXPECT_EQ(spellingOf(note), (Spelling{G, 4, -1}));
    EXPECT_EQ(spellingOf(hiddenF), (Spelling{F, 4, 1}));
    EXPECT_EQ(spellingOf(hiddenG), (Spelling{G, 4, 0}));
    EXPECT_EQ(hiddenF->keyNumber(), 45);
    EXPECT_EQ(hiddenG->keyNumber(), 46);
}

TEST_F(Pitch, AddingNotesByKey)
{
    inKey(-2);
    VoiceBuilder voice(bar1(), 0);
    voice.note(quarter, E, 4, 0);
    MnChord* chord = voice.chord(quarter);
    MnNote* laterE = voice.note(half, E, 4)->note(0);

    // E flat after an earlier E natural needs its flat; the later E keeps
    // sounding natural.
    MnNote* eFlat = chord->addNoteByKey(42, true);
    ASSERT_NE(eFlat, nullptr);
    EXPECT_EQ(spellingOf(eFlat), (Spelling{E, 4, -1}));
    EXPECT_TRUE(eFlat->isTied());
    EXPECT_EQ(spellingOf(laterE), (Spelling{E, 4, 0}));
    EXPECT_EQ(laterE->keyNumber(), 43);

    // The same key again is the same note; another key is a new one.
    EXPECT_EQ(chord->addNoteByKey(42, false), eFlat);
    MnNote* bFlat = chord->addNoteByKey(49, false);
    ASSERT_NE(bFlat, nullptr);
    EXPECT_EQ(spellingOf(bFlat), (Spelling{B, 4, none}));
    EXPECT_EQ(chord->note(1), bFlat);
    EXPECT_EQ(chord->addNoteByKey(88, false), nullptr);
    EXPECT_EQ(chord->noteCount(), 2);
}

// A key added to a chord that holds a note of its staff position: the
// chord's note keeps sounding as it did, with a sign of its own where the
// new one's would carry onto it. Either order, sharps and flats alike.
TEST_F(Pitch, AKeyJoiningAChordKeepsTheNoteAtItsPosition)
{
    struct Row
    {
        const char* name;
        int fifths;
        int first;  // key index added first
        int second; // and then
    };
    const Row rows[] = {
        {"C then C sharp", 0, 39, 40},
        {"C sharp then C", 0, 40, 39},
        {"G then G sharp", 0, 46, 47},
        {"B then B flat", -2, 50, 49},
        {"E flat then E", -2, 42, 43},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnScore fresh;
        fresh.insertMeasure(-1);
        MnStaff* freshStaff = fresh.staff(0);
        freshStaff->setKey(row.fifths);
        VoiceBuilder voice(freshStaff->measure(0), 0);
        MnChord* chord = voice.chord(quarter);
        ASSERT_NE(chord->addNoteByKey(row.first, false), nullptr);
        ASSERT_NE(chord->addNoteByKey(row.second, false), nullptr);
        ASSERT_EQ(chord->noteCount(), 2);
        std::vector<int> keys = {chord->note(0)->keyNumber(), chord->note(1)->keyNumber()};
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<int>{std::min(row.first, row.second), std::max(row.first, row.second)}));
    }
}

namespace {

// What a reader of the bar hears for a note without a sign of its own: the
// sign of the latest note of its staff position read before it, but none
// from before a key change in the bar, else the key's. The bar is read by
// onset, grace notes before the chord they lead to; in the note's own voice
// up to its chord, in another voice up to its moment, and at one moment
// the upper voice's sign first.
int heardAlteration(const MnStaff* staff, const MnMeasure* measure, const MnNote* asked)
{
    if (asked->accidental() != MnAccidentalNone)
        return asked->accidental();
    const MnChord* own = asked->chord();
    const int onset = own->time();
    const int barStart = measure->startTime();
    int fifths = staff->key();
    int from = 0;
    for (int c = 0; c < staff->changeCount(); ++c) {
        const MnStaffChange* change = staff->change(c);
        if (change->startTime() > barStart + onset)
            break;
        fifths = change->key();
        from = std::max(0, change->startTime() - barStart);
    }
    auto moment = [](const MnChord* chord) { return 2LL * chord->time() + (chord->isGrace() ? 0 : 1); };
    const int ownIndex = measure->voiceChords(own->voice()).indexOf(const_cast<MnChord*>(own));
    int best = MnAccidentalNone;
    long long bestMoment = -1;
    int bestVoice = 0;
    int bestIndex = 0;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c) {
            const MnChord* chord = chords[c];
            const bool read = voice == own->voice() ? c <= ownIndex : moment(chord) <= moment(own);
            if (!read || chord->time() < from)
                continue;
            const bool later = moment(chord) > bestMoment ||
                               (moment(chord) == bestMoment && voice == bestVoice && c > bestIndex);
            for (int n = 0; n < chord->noteCount() && later; ++n) {
                const MnNote* note = chord->note(n);
                if (note != asked && note->step() == asked->step() && note->octave() == asked->octave() &&
                    note->accidental() != MnAccidentalNone) {
                    best = note->accidental();
                    bestMoment = moment(chord);
                    bestVoice = voice;
                    bestIndex = c;
                    break;
                }
            }
        }
    }
    return best != MnAccidentalNone ? best : mnKeySignatureAlteration(fifths, asked->step());
}

std::vector<MnNote*> notesOf(const MnMeasure* measure)
{
    std::vector<MnNote*> notes;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c) {
            for (int n = 0; n < chords[c]->noteCount(); ++n)
                notes.push_back(chords[c]->note(n));
        }
    }
    return notes;
}

} // namespace

// Notes respelled, given another alteration, added to chords and tied, again
// and again, in keys with sharps and flats and across a key change in the
// bar, with the voices apart or meeting at onsets, and with grace notes: the
// note edited sounds what it was asked to, every note sounds what the bar's
// signs and the keys say, and every other note of both voices keeps
// sounding as it did, but after an alteration set alone.
TEST_F(Pitch, EditedNotesKeepTheWholeBarSounding)
{
    struct Row
    {
        const char* name;
        int fifths;
        int changeFifths; // key from the half bar on; 99 for no change
        bool sharedOnsets;
        bool graces = false;
    };
    const Row rows[] = {
        {"C major", 0, 99, false},
        {"two flats", -2, 99, false},
        {"three sharps", 3, 99, false},
        {"two flats, then two sharps", -2, 2, false},
        {"one sharp, then C major", 1, 0, false},
        {"C major, shared onsets", 0, 99, true},
        {"two flats, then two sharps, shared onsets", -2, 2, true},
        {"one sharp, shared onsets and grace notes", 1, 99, true, true},
        {"C major, grace notes", 0, 99, false, true},
        {"two flats, then C major, shared onsets and grace notes", -2, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnScore fresh;
        fresh.insertMeasure(-1);
        fresh.insertMeasure(-1);
        MnStaff* freshStaff = fresh.staff(0);
        freshStaff->setKey(row.fifths);
        if (row.changeFifths != 99) {
            ASSERT_TRUE(freshStaff->insertStaffChange(bar + half));
            freshStaff->change(0)->setKey(row.changeFifths);
        }
        MnMeasure* measure = freshStaff->measure(1);
        // Grace notes lead to chords of both voices, one at an onset the
        // voices share (where they do), and one closes the bar.
        auto grace = [&row](VoiceBuilder& voice, int step, int accidental) {
            if (row.graces)
                voice.grace(eighth)->addNote(step, 4, accidental, false);
        };
        VoiceBuilder upper(measure, 0);
        grace(upper, F, none);
        MnChord* chord = upper.note(quarter, F, 4, 1);
        chord->addNote(A, 4, none, false);
        upper.note(eighth, G, 4);
        grace(upper, F, 0);
        grace(upper, F, none);
        upper.note(eighth, F, 4);
        upper.note(quarter, B, 4, -1)->addNote(F, 4, none, false);
        upper.note(quarter, G, 4);
        grace(upper, F, none);
        VoiceBuilder lower(measure, 1);
        // A sixteenth's rest moves every onset of the lower voice off the
        // upper one's.
        if (!row.sharedOnsets)
            lower.chord(Sixteenth);
        lower.note(row.sharedOnsets ? dottedQuarter : quarter, F, 4, 0);
        grace(lower, G, none);
        lower.note(eighth, E, 4);
        grace(lower, F, none);
        lower.note(quarter, G, 4, 1);
        lower.note(quarter, F, 4);

        unsigned seed = 7;
        auto next = [&seed](unsigned range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        for (int edit = 0; edit < 80; ++edit) {
            SCOPED_TRACE(edit);
            const std::vector<MnNote*> notes = notesOf(measure);
            MnNote* target = notes[next(unsigned(notes.size()))];
            std::vector<int> before;
            for (MnNote* note : notes)
                before.push_back(note->keyNumber());
            // E4 to B4 and their neighbours: the keys where the bar's notes meet.
            const int key = 42 + int(next(10));
            const int alteration = int(next(5)) - 2;
            MnNote* added = nullptr;
            switch (edit % 4) {
            case 0:
            case 1:
                if (!target->setKeyNumber(key))
                    continue;
                EXPECT_EQ(target->keyNumber(), key);
                break;
            case 2:
                ASSERT_TRUE(target->setAlteration(alteration));
                EXPECT_EQ(target->effectiveAccidental(), alteration);
                break;
            default:
                // A tie changes no sound; a key added to the chord sounds.
                target->setTied(!target->isTied());
                if (target->chord()->noteCount() >= 6)
                    break;
                added = target->chord()->addNoteByKey(key, false);
                ASSERT_NE(added, nullptr);
                EXPECT_EQ(added->keyNumber(), key);
                break;
            }
            for (size_t i = 0; i < notes.size(); ++i) {
                EXPECT_EQ(notes[i]->effectiveAccidental(), heardAlteration(freshStaff, measure, notes[i]))
                    << "note " << i;
                // An alteration set alone leaves the later notes to the signs.
                const bool othersKept = edit % 4 != 2;
                if (notes[i] != target && notes[i] != added && othersKept) {
                    EXPECT_EQ(notes[i]->keyNumber(), before[i]) << "note " << i;
                }
            }
        }
    }
}
