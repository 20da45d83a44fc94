/*
 * Tests the chord model of a score: how notes are added, spelled and sorted, how removing notes or
 * chords clears rests, grace chords and selections, and how chord records are written and read
 * back, including version 1 records, damaged records and records cut short. The helpers setVoice,
 * insertGraceChord, recordOf and readRecord from the builder headers set up voices and produce or
 * read byte records. Other tests cover dragging a rest, derived durations, walking a voice across
 * bar lines with and without an MnCache scope, clef and key lookup across staff changes, and the
 * ends of every setting's range.
 */
#include "model/MnChord.h"

#include "editing/EdSelection.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTuplet.h"
#include "model/ModelBuilders.h"
#include "model/RecordBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(MnChord, AddNoteFindsTheSamePitchAndSpellingAndKeepsTheNotesSorted)
{
    MnScore score;
    // A single whole-bar duration gives one chord, which setVoice returns.
    MnChord* chord = setVoice(score.staff(0)->measure(0), 0, {MnTicksPerWhole});
    MnNote* g4 = chord->addNote(4, 4, MnAccidentalNone, false);
    MnNote* c4sharp = chord->addNote(0, 4, MnAccidentalSharp, true);
    // The same step, octave and accidental return the existing note; its tie from the first add
    // stays even though this call passes false.
    EXPECT_EQ(chord->addNote(0, 4, MnAccidentalSharp, false), c4sharp);
    EXPECT_TRUE(c4sharp->isTied());
    // A different spelling at the same staff position is a separate note.
    MnNote* c4natural = chord->addNote(0, 4, MnAccidentalNatural, false);
    EXPECT_NE(c4natural, c4sharp);
    ASSERT_EQ(chord->noteCount(), 3);
    // Step 4 lies above both step 0 notes, so it sorts last.
    EXPECT_EQ(chord->note(2), g4);
    // One staff position: the natural below the sharp, however they came,
    // and sorting again moves nothing.
    EXPECT_EQ(chord->note(0), c4natural);
    EXPECT_EQ(chord->note(1), c4sharp);
    chord->sortNotes();
    EXPECT_EQ(chord->note(0), c4natural);
    EXPECT_EQ(chord->note(1), c4sharp);
}

// A chord is one time of its measure: an accidental of one note would carry
// to another at its staff position. Two notes of one letter added in either
// order keep the pitches they were written for, under a key and after an
// accidental earlier in the bar.
TEST(MnChord, NotesOfOneLetterAddedTogetherKeepTheirOwnPitches)
{
    struct Case
    {
        const char* name;
        int key;
        int earlierAccidental;  // on C4 in the chord before; 3 for no note
        int firstStep, firstAccidental;
        int secondStep, secondAccidental;
        // Expected key numbers move by one per semitone in this table: C flat 38, C 39, C sharp
        // 40.
        int firstKey, secondKey;
    } cases[] = {
        {"C sharp, then C", 0, 3, 0, MnAccidentalSharp, 0, MnAccidentalNone, 40, 39},
        {"C, then C sharp", 0, 3, 0, MnAccidentalNone, 0, MnAccidentalSharp, 39, 40},
        {"C flat, then C", 0, 3, 0, MnAccidentalFlat, 0, MnAccidentalNone, 38, 39},
        {"F in G major, then F natural", 1, 3, 3, MnAccidentalNone, 3, MnAccidentalNatural, 45, 44},
        {"F natural in G major, then F", 1, 3, 3, MnAccidentalNatural, 3, MnAccidentalNone, 44, 45},
        {"C after a C sharp in the bar, then C natural", 0, MnAccidentalSharp, 0, MnAccidentalNone, 0,
         MnAccidentalNatural, 40, 39},
        {"C sharp, then C after a C flat in the bar", 0, MnAccidentalFlat, 0, MnAccidentalSharp, 0, MnAccidentalNone,
         40, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MnScore score;
        ASSERT_TRUE(score.staff(0)->setKey(c.key));
        MnMeasure* measure = score.staff(0)->measure(0);
        setVoice(measure, 0, {MnTicksQuarter, MnTicksQuarter, MnTicksHalf});
        // A case whose earlierAccidental equals MnAccidentalNone leaves the first chord without a
        // note, so nothing carries in the bar.
        if (c.earlierAccidental != MnAccidentalNone) {
            // The first quarter gets a C4 with the case's accidental, so that accidental is in
            // force when the second chord is filled.
            ASSERT_NE(measure->voiceChords(0)[0]->addNote(0, 4, c.earlierAccidental, false), nullptr);
        }
        // The second quarter, which receives both notes of the case.
        MnChord* chord = measure->voiceChords(0)[1];
        MnNote* first = chord->addNote(c.firstStep, 4, c.firstAccidental, false);
        MnNote* second = chord->addNote(c.secondStep, 4, c.secondAccidental, false);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(chord->noteCount(), 2);
        EXPECT_EQ(first->keyNumber(), c.firstKey);
        EXPECT_EQ(second->keyNumber(), c.secondKey);
    }
}

TEST(MnChord, SortingIsStableByPositionThenAlteration)
{
    // Pitches and accidentals changed after the notes were added, in runs
    // that start sorted or not, with and without equal positions, against a
    // stable sort by position and then by written alteration (none counting
    // as natural); sorting the result again changes nothing.
    std::mt19937 random(51);
    // Treating no accidental as natural makes unmarked and natural notes at one position compare
    // equal, so the stable sort keeps them in their current order.
    const auto alteration = [](const MnNote* note) {
        return note->accidental() == MnAccidentalNone ? MnAccidentalNatural : note->accidental();
    };
    for (int round = 0; round < 200; ++round) {
        MnChord chord(nullptr, 0, 0, MnTicksQuarter);
        // Between 1 and 8 notes per round.
        const int count = 1 + int(random() % 8);
        for (int i = 0; i < count; ++i)
            ASSERT_NE(chord.addNote(i % 7, 3 + i / 7, MnAccidentalNone, false), nullptr);
        std::vector<MnNote*> expected;
        for (int i = 0; i < count; ++i) {
            MnNote* note = chord.note(i);
            // Mostly ascending from a random point on, so that a sorted
            // first run of any length comes up.
            const int position = round % 3 == 0 ? 20 + i : 20 + int(random() % 6);
            // Position 20 gives octave 2 and step 6; positions 20 to 25 span two octaves.
            ASSERT_TRUE(note->setOctave(position / 7));
            ASSERT_TRUE(note->setStep(position % 7));
            // Odd rounds also respell each note with one of six accidentals counted from the
            // double flat, so equal positions then differ by alteration.
            if (round % 2 == 1) {
                ASSERT_TRUE(note->setAccidental(MnAccidentalDoubleFlat + int(random() % 6)));
            }
            expected.push_back(note);
        }
        // The expected order starts from the chord's current note order, so the stable sort
        // matches what sortNotes must keep for ties.
        std::stable_sort(expected.begin(), expected.end(), [&](const MnNote* a, const MnNote* b) {
            if (a->diatonicPosition() != b->diatonicPosition())
                return a->diatonicPosition() < b->diatonicPosition();
            return alteration(a) < alteration(b);
        });
        chord.sortNotes();
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(chord.note(i), expected[size_t(i)]) << "round " << round << ", note " << i;
        // A second sort must leave the order unchanged.
        chord.sortNotes();
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(chord.note(i), expected[size_t(i)]) << "sorted again, round " << round << ", note " << i;
    }
}

TEST(MnChord, AtMost255Notes)
{
    // 255 different notes that a note can keep: every step of octaves
    // 0..10, with a double flat, a flat, a natural and then a sharp.
    MnChord chord(nullptr, 0, 0, MnTicksQuarter);
    // i / 77 runs from 0 to 3, and each block of 77 covers every step of octaves 0 to 10 once; for
    // example i = 254 gives step 2, octave 3 and the fourth accidental.
    for (int i = 0; i < 255; ++i)
        ASSERT_NE(chord.addNote(i % 7, (i / 7) % 11, MnAccidentalDoubleFlat + i / 77, false), nullptr);
    // The 256th note is refused with nullptr, and the count stays at 255.
    EXPECT_EQ(chord.addNote(0, 4, MnAccidentalNone, false), nullptr);
    EXPECT_EQ(chord.noteCount(), 255);
}

TEST(MnChord, RemovingTheLastNoteLeavesARestAndDropsItsGraceChords)
{
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    // setVoice returns the voice's first chord.
    MnChord* quarter = setVoice(measure, 0, {MnTicksQuarter, MnTicksQuarter, MnTicksHalf});
    MnChord* second = measure->voiceChords(0)[1];
    // Both grace chords are inserted before the voice's second chord.
    insertGraceChord(measure, 0, 1, MnTicksEighth)->addNote(1, 5, MnAccidentalNone, false);
    insertGraceChord(measure, 0, 1, MnTicksEighth)->addNote(2, 5, MnAccidentalNone, false);
    MnNote* note = second->addNote(0, 5, MnAccidentalNone, false);
    quarter->addNote(0, 4, MnAccidentalNone, false);
    // Five chords: the three of the voice and the two grace chords.
    ASSERT_EQ(measure->chordCount(0, false), 5);

    // Removing the only note turns the chord into a rest and removes the grace chords before it.
    EXPECT_TRUE(second->removeChild(note));
    EXPECT_TRUE(second->isRest());
    ASSERT_EQ(measure->chordCount(0, false), 3);
    // The rest keeps its place in the voice.
    EXPECT_EQ(measure->voiceChords(0)[1], second);

    // A grace chord without notes goes altogether.
    MnChord* grace = insertGraceChord(measure, 0, 1, MnTicksSixteenth);
    MnNote* graceNote = grace->addNote(3, 5, MnAccidentalNone, false);
    EdSelection selection;
    selection.add(grace);
    // Once its last note goes, the grace chord is removed from the measure, and the selection that
    // held it becomes empty.
    EXPECT_TRUE(grace->removeChild(graceNote));
    EXPECT_EQ(measure->chordCount(0, false), 3);
    EXPECT_TRUE(selection.isEmpty());

    // The measure is not a child of the chord, so removing it returns false; a measure likewise
    // refuses to remove a chord that is not a grace chord.
    EXPECT_FALSE(quarter->removeChild(graceNote == nullptr ? nullptr : measure));
    EXPECT_FALSE(measure->removeChild(quarter));
}

TEST(MnChord, DeletingAChordHeldInTwoSelectionsRemovesItAndItsNotesFromBoth)
{
    MnScore score;
    ASSERT_TRUE(score.insertMeasure(-1));
    MnMeasure* measure = score.staff(0)->measure(0);
    MnChord* chord = setVoice(measure, 0, {MnTicksPerWhole});
    MnChord* grace = insertGraceChord(measure, 0, 0, MnTicksEighth);
    MnNote* graceLow = grace->addNote(1, 4, MnAccidentalNone, false);
    MnNote* graceHigh = grace->addNote(5, 4, MnAccidentalNone, false);
    MnNote* low = chord->addNote(0, 4, MnAccidentalNone, false);
    MnNote* high = chord->addNote(4, 4, MnAccidentalNone, false);
    // This element belongs to no chord, so it must stay in the selection through both removals.
    MnText bystander;
    EdSelection first;
    EdSelection second;
    first.add(graceLow);
    first.add(grace);
    first.add(&bystander);
    first.add(low);
    second.add(grace);
    second.add(graceHigh);
    second.add(chord);
    second.add(high);

    // A grace chord is the one chord a measure removes by itself.
    EXPECT_TRUE(measure->removeChild(grace));
    // The grace chord and both its notes leave both selections, and only the bystander and the
    // main chord's notes remain.
    ASSERT_EQ(first.count(), 2);
    EXPECT_EQ(first.element(0), &bystander);
    EXPECT_EQ(first.element(1), low);
    ASSERT_EQ(second.count(), 2);
    EXPECT_EQ(second.element(0), chord);

    // Other chords die with their measure.
    EXPECT_TRUE(score.removeMeasure(0));
    ASSERT_EQ(first.count(), 1);
    EXPECT_EQ(first.element(0), &bystander);
    // Removing the measure takes the chord and its notes out of both selections.
    EXPECT_TRUE(second.isEmpty());
}

TEST(MnChord, RecordsOfTheCurrentVersionRoundTrip)
{
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    // The voice is 1, so reading back must also keep the voice-dependent state.
    MnChord* chord = setVoice(measure, 1, {MnTicksEighth, MnTicksEighth, MnTicksEighth, MnTicksQuarter + MnTicksHalf})
    ;
    // An eighth under a 3:2 ratio sounds 30240 * 2 / 3 = 20160 ticks, as checked below.
    chord->setDuration(MnTicksEighth);
    chord->setRatio(3, 2);
    chord->setTuplet(new MnTuplet(chord, MnTicksQuarter, 3, false));
    chord->addNote(0, 4, MnAccidentalSharp, false);
    chord->addNote(4, 4, MnAccidentalNone, true);
    chord->setRestPosition(-6);
    chord->setStemDirection(-1);
    chord->setStemInverted(false);
    chord->setBeamMode(3);
    chord->setSlurPlacement(1);
    chord->setArticulation(MnArticulationStaccato, true);
    chord->setArticulation(MnArticulationSlur, true);
    chord->setSlurStart(true);
    const Bytes record = recordOf(*chord);

    // The copy starts as a plain quarter, so every checked value must come from the record.
    MnChord copy(measure, 1, 0, MnTicksQuarter);
    ASSERT_TRUE(readRecord(copy, record));
    EXPECT_EQ(copy.duration(), MnTicksEighth);
    EXPECT_EQ(copy.noteCount(), 2);
    EXPECT_EQ(copy.restPosition(), -6);
    EXPECT_EQ(copy.stemSetting(), -1);
    EXPECT_FALSE(copy.isStemInverted());
    EXPECT_EQ(copy.beamMode(), 3);
    EXPECT_EQ(copy.slurPlacement(), 1);
    EXPECT_EQ(copy.articulations(), MnArticulationStaccato | MnArticulationSlur);
    EXPECT_TRUE(copy.isSlurStart());
    ASSERT_NE(copy.tuplet(), nullptr);
    // The tuplet read from the record is owned by the copy.
    EXPECT_EQ(copy.tuplet()->parent(), &copy);
    EXPECT_EQ(copy.tuplet()->span(), MnTicksQuarter);
    EXPECT_EQ(copy.actual(), 3);
    EXPECT_EQ(copy.normal(), 2);
    EXPECT_EQ(copy.soundingDuration(), 20160);
    // Writing the copy again yields the same bytes, so nothing is lost or changed on the round
    // trip.
    EXPECT_EQ(recordOf(copy), record);
}

// Files written before the order of notes on one staff position was fixed
// may hold them either way round: they read into the fixed order, which
// then writes and reads back unchanged.
TEST(MnChord, NotesOfOnePositionReadIntoTheFixedOrderWhateverTheRecordHolds)
{
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    MnChord* chord = setVoice(measure, 0, {MnTicksPerWhole});
    MnNote* lower = chord->addNote(0, 4, MnAccidentalNone, false);
    MnNote* upper = chord->addNote(0, 4, MnAccidentalSharp, false);
    ASSERT_EQ(chord->note(0), lower);
    // Respelled without sorting: the sharp now stands first, as the old
    // order left such a chord after every other sort.
    ASSERT_TRUE(lower->setAccidental(MnAccidentalSharp));
    ASSERT_TRUE(upper->setAccidental(MnAccidentalNone));
    const Bytes oldOrder = recordOf(*chord);

    MnChord read(measure, 0, 0, MnTicksQuarter);
    ASSERT_TRUE(readRecord(read, oldOrder));
    ASSERT_EQ(read.noteCount(), 2);
    EXPECT_EQ(read.note(0)->accidental(), MnAccidentalNone);
    EXPECT_EQ(read.note(1)->accidental(), MnAccidentalSharp);
    const Bytes fixed = recordOf(read);
    // Reading re-sorted the notes, so the written record differs from the old one.
    EXPECT_NE(fixed, oldOrder);
    MnChord again(measure, 0, 0, MnTicksQuarter);
    ASSERT_TRUE(readRecord(again, fixed));
    EXPECT_EQ(recordOf(again), fixed);
}

TEST(MnChord, OldAndDamagedRecords)
{
    struct Case
    {
        const char* name;
        int version;
        int voice;
        Bytes record;
        bool ok;
        int duration;
        bool hidden;
    };
    // A quarter rest of version 1: 96 ticks, no notes, stem, inversion and
    // beam mode as three values, articulations, flags, then the ratio.
    const Bytes version1 = RecordBuilder(1).integer(96).byte(0).character(1).boolean(true).character(2).byte(0).byte(0)
                               .character(1).character(1).done();
    // A version 1 quarter written as 96 reads as 60480, a factor of 630, so 1 << 29 would pass the
    // int range after scaling. Cases that fail inside the duration keep the starting 241920; cases
    // that fail later keep the duration already read.
    const Case cases[] = {
        {"version 1 in voice 1 is a hidden rest of 60480", 1, 1, version1, true, 60480, true},
        {"version 1 in voice 0 is a shown rest", 1, 0, version1, true, 60480, false},
        {"a negative value fails", 5, 0, RecordBuilder().integer(-60480).done(), false, 241920, false},
        {"a zero value fails", 5, 0, RecordBuilder().integer(0).done(), false, 241920, false},
        {"a value beyond the longest measure fails", 5, 0, RecordBuilder().integer(1 << 30).done(), false, 241920, false},
        {"an old value that would overflow fails", 1, 0, RecordBuilder(1).integer(1 << 29).done(), false, 241920, false},
        {"ratio 0 fails", 5, 0, RecordBuilder().integer(60480).byteAndFlag(-4, false).byte(0).byte(0x20).byte(0).byte(0).byte(0x02).done(),
         false, 60480, false},
        {"an old ratio of 16 fails", 1, 0, RecordBuilder(1).integer(96).byte(0).character(1).boolean(true).character(2).byte(0).byte(0)
                                               .character(16).character(1).done(),
         false, 60480, false},
        {"a failing note fails the chord", 5, 0, RecordBuilder().integer(60480).byteAndFlag(-4, false).byte(1).character(-1).done(), false,
         60480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MnChord chord(nullptr, c.voice, 0, MnTicksPerWhole);
        EXPECT_EQ(readRecord(chord, c.record, c.version), c.ok);
        EXPECT_EQ(chord.duration(), c.duration);
        EXPECT_EQ(chord.isHidden(), c.hidden);
        // No case leaves a note behind, not even the one whose note record fails.
        EXPECT_EQ(chord.noteCount(), 0);
    }

    MnChord chord(nullptr, 1, 0, MnTicksPerWhole);
    // In the version 1 record the values after the note count become stem setting 1, inversion on
    // and beam mode 2, and the slur placement reads as 0.
    ASSERT_TRUE(readRecord(chord, version1, 1));
    EXPECT_EQ(chord.stemSetting(), 1);
    EXPECT_TRUE(chord.isStemInverted());
    EXPECT_EQ(chord.beamMode(), 2);
    EXPECT_EQ(chord.slurPlacement(), 0);
}

TEST(MnChord, ARecordIsWrittenAndReadAlikeThroughAMemoryFilerAndAnyOther)
{
    // Chords and their notes take a faster way through a memory filer; the
    // general way must write them the same, and read every record, whole or
    // cut short, the same.
    MnScore score;
    MnMeasure* measure = score.staff(0)->measure(0);
    MnChord* chord = setVoice(measure, 0, {MnTicksEighth, MnTicksEighth, MnTicksEighth, MnTicksQuarter + MnTicksHalf});
    chord->setRatio(3, 2);
    chord->setTuplet(new MnTuplet(chord, MnTicksQuarter, 3, false));
    chord->addNote(0, 4, MnAccidentalSharp, false);
    chord->addNote(4, 4, MnAccidentalNone, true)->setTiePlacement(1);
    chord->addNote(6, 5, MnAccidentalFlat, false);
    chord->setBeamMode(3);
    chord->setArticulation(MnArticulationStaccato, true);
    const struct
    {
        const char* name;
        int version;
        Bytes record;
    } records[] = {
        {"current", BcMemoryFiler::currentVersion, recordOf(*chord)},
        {"version 1", 1,
         RecordBuilder(1).integer(96).byte(2).character(30).character(MnAccidentalNone).boolean(true).character(1)
             .character(35).character(MnAccidentalSharp).boolean(false).character(0).character(1).boolean(true)
             .character(2).byte(0).byte(0).character(1).character(1).done()},
    };
    for (const auto& r : records) {
        // Every prefix from empty to whole is read, and only the whole record may succeed.
        for (size_t length = 0; length <= r.record.size(); ++length) {
            SCOPED_TRACE(std::string(r.name) + " cut at " + std::to_string(length));
            const Bytes cut(r.record.begin(), r.record.begin() + length);
            MnChord direct(measure, 0, 0, MnTicksPerWhole);
            MnChord forwarded(measure, 0, 0, MnTicksPerWhole);
            const bool ok = readRecord(direct, cut, r.version);
            // The forwarded path must agree with the direct path on success.
            EXPECT_EQ(readRecordForwarded(forwarded, cut, r.version), ok);
            EXPECT_EQ(ok, length == r.record.size());
            // Both paths must also leave the same state behind after a partial read.
            EXPECT_EQ(recordOf(forwarded), recordOf(direct));
            // Writing through the forwarded path must produce the direct bytes.
            EXPECT_EQ(recordOfForwarded(direct), recordOf(direct));
            EXPECT_EQ(forwarded.noteCount(), direct.noteCount());
        }
    }
    // A memory filer takes the record whole where its block has room for
    // it, and value by value, growing the block, where it has not: both
    // write what the general way writes.
    const Bytes whole = recordOfForwarded(*chord);
    const int size = int(whole.size());
    for (int room : {0, 4, size - 1, size, size + 64}) {
        SCOPED_TRACE("room " + std::to_string(room));
        BcMemoryFiler filer;
        // The block is taken at the first write.
        ASSERT_TRUE(filer.writeByte(0));
        // The filler leaves exactly room bytes free in the block; for example, size - 1 leaves the
        // record one byte short, which forces the value-by-value path.
        const int filler = filer.bytes().capacity() - filer.bytes().count() - room;
        ASSERT_GT(filler, 0);
        const std::vector<unsigned char> zeros(size_t(filler), 0);
        ASSERT_TRUE(filer.writeBytes(zeros.data(), filler));
        ASSERT_TRUE(chord->write(filer));
        const Bytes written = bytesOf(filer);
        // The leading byte and the filler are skipped, and the rest must equal the general way's
        // record.
        EXPECT_EQ(Bytes(written.begin() + 1 + filler, written.end()), whole);
    }
}

TEST(MnChord, ATupletRecordThatFailsDropsTheTupletAndFailsTheChord)
{
    MnChord source(nullptr, 0, 0, MnTicksEighth);
    source.setRatio(3, 2);
    source.setTuplet(new MnTuplet(&source, MnTicksQuarter, 3, false));
    Bytes record = recordOf(source);
    record.resize(record.size() - 4); // into the tuplet's span
    MnChord chord(nullptr, 0, 0, MnTicksEighth);
    EXPECT_FALSE(readRecord(chord, record));
    // A tuplet that failed to read is not kept on the chord.
    EXPECT_EQ(chord.tuplet(), nullptr);
}

TEST(MnChord, DraggingARestMovesItByWholeLines)
{
    const struct
    {
        double y;
        bool moved;
        int position;
    } cases[] = {{-1.5, true, -2}, {-3.5, true, -4}, {9.0, false, -4}, {-13.0, true, -14}, {-15.0, false, -4}};
    for (const auto& c : cases) {
        MnChord rest(nullptr, 0, 0, MnTicksQuarter);
        EXPECT_EQ(rest.moveTo(GePoint2d(0.0, c.y)), c.moved) << c.y;
        EXPECT_EQ(rest.restPosition(), c.position) << c.y;
    }
}

TEST(MnChord, DurationRules)
{
    const struct
    {
        int duration;
        int actual, normal;
        bool grace;
        bool dotted;
        int undotted;
        // Dotted values undot by two thirds (5670 to 3780, 181440 to 120960). A 5:4 ratio sounds
        // 30240 * 4 / 5 = 24192, and a grace chord sounds 0.
        int sounding;
    } cases[] = {
        {5670, 1, 1, false, true, 3780, 5670},
        {181440, 1, 1, false, true, 120960, 181440},
        {241920, 1, 1, false, false, 241920, 241920},
        {30240, 5, 4, false, false, 30240, 24192},
        {30240, 1, 1, true, false, 30240, 0},
    };
    for (const auto& c : cases) {
        MnChord chord(nullptr, 0, 0, c.duration);
        chord.setRatio(c.actual, c.normal);
        chord.setGrace(c.grace);
        EXPECT_EQ(chord.isDotted(), c.dotted) << c.duration;
        EXPECT_EQ(chord.undottedDuration(), c.undotted) << c.duration;
        EXPECT_EQ(chord.soundingDuration(), c.sounding) << c.duration;
    }
}

TEST(MnChord, WalkingTheVoiceCrossesBarLinesAndCachesOnlyInAScope)
{
    MnScore score;
    ASSERT_TRUE(score.insertMeasure(-1));
    MnStaff* staff = score.staff(0);
    MnMeasure* first = staff->measure(0);
    MnMeasure* second = staff->measure(1);
    MnChord* last = setVoice(first, 1, {MnTicksHalf, MnTicksHalf});
    last = first->voiceChords(1)[1];
    // Index 2 comes after both halves, so this grace chord stands at the end of the bar.
    MnChord* endGrace = insertGraceChord(first, 1, 2, MnTicksEighth);
    MnChord* opening = second->voiceChords(1)[0];

    // Stepping back from the second bar's first chord crosses the bar line to the grace chord.
    EXPECT_EQ(opening->previousChord(), endGrace);
    EXPECT_EQ(endGrace->nextChord(), opening);
    EXPECT_EQ(last->nextChord(), endGrace);
    // The first chord of the voice has no predecessor, and the last chord has no successor.
    EXPECT_EQ(first->voiceChords(1)[0]->previousChord(), nullptr);
    EXPECT_EQ(opening->nextChord(), nullptr);

    {
        // While this scope lives, lookups are cached.
        MnCache scope;
        EXPECT_EQ(opening->previousChord(), endGrace);
        // The grace chord leaves the list; the test deletes it at the end, because the list no
        // longer holds it.
        first->editableVoiceChords(1).removeAt(2); // the scope now holds a stale value
        EXPECT_EQ(opening->previousChord(), endGrace);
    }
    // With the scope gone, the lookup sees the edited list.
    EXPECT_EQ(opening->previousChord(), last);
    delete endGrace;
}

TEST(MnChord, ClefAndKeyFollowTheStaffChanges)
{
    MnScore score;
    ASSERT_TRUE(score.insertMeasure(-1));
    MnStaff* staff = score.staff(0);
    // The change lands where the second measure's first chord reads its clef and key.
    ASSERT_TRUE(staff->insertStaffChange(MnTicksPerWhole));
    staff->change(0)->setClef(MnClefBass);
    staff->change(0)->setKey(-2);
    MnChord* before = staff->measure(0)->voiceChords(0)[0];
    MnChord* after = staff->measure(1)->voiceChords(0)[0];
    EXPECT_EQ(before->clef(), MnClefTreble);
    EXPECT_EQ(after->clef(), MnClefBass);
    EXPECT_EQ(after->keySignature(), -2);
    // A grace chord at the bar line is written before the change.
    MnChord* endGrace = insertGraceChord(staff->measure(0), 0, 1, MnTicksEighth);
    EXPECT_EQ(endGrace->clef(), MnClefTreble);
    // The grace chord at the end of the first bar reads the treble clef from before the change,
    // yet the key of the change.
    EXPECT_EQ(endGrace->keySignature(), -2);
}

// Each setting is kept in a field no wider than its range: the ends of
// every range come back unchanged from the accessors, from the record and
// from a copy.
TEST(MnChord, EverySettingKeepsTheEndsOfItsRange)
{
    const struct
    {
        int voice;
        int restPosition;
        int stem;
        bool inverted;
        int beam;
        int slur;
        int articulations;
        int actual;
        int normal;
        bool hidden;
        bool grace;
        bool slash;
        bool slurStart;
    } cases[] = {
        {0, -64, -1, false, -1, -1, 0x00, 1, 1, false, false, false, false},
        {1, 63, 1, true, 3, 1, 0xFF, MnMaxTupletRatio, MnMaxTupletRatio, true, true, true, true},
        {1, 0, 0, false, 0, 0, 0x80, 1, MnMaxTupletRatio, true, false, false, true},
        {0, -1, 1, true, 2, -1, 0x7F, MnMaxTupletRatio, 1, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restPosition);
        MnChord chord(nullptr, c.voice, 0, MnTicksEighth);
        ASSERT_TRUE(chord.setRestPosition(c.restPosition));
        ASSERT_TRUE(chord.setStemDirection(c.stem));
        ASSERT_TRUE(chord.setStemInverted(c.inverted));
        ASSERT_TRUE(chord.setBeamMode(c.beam));
        chord.setArticulations(c.articulations);
        ASSERT_TRUE(chord.setSlurPlacement(c.slur));
        ASSERT_TRUE(chord.setRatio(c.actual, c.normal));
        chord.setHidden(c.hidden);
        chord.setGrace(c.grace);
        // A slash is only set on grace chords, and hasGraceSlash is expected only when both flags
        // hold.
        if (c.grace) {
            ASSERT_TRUE(chord.setGraceSlash(c.slash));
        }
        chord.setSlurStart(c.slurStart);

        MnChord read(nullptr, c.voice, 0, MnTicksQuarter);
        ASSERT_TRUE(readRecord(read, recordOf(chord)));
        MnChord copy(nullptr, c.voice, 0, MnTicksQuarter);
        // The copy path must keep every setting the record path keeps.
        ASSERT_TRUE(copy.copyFrom(&chord));
        for (const MnChord* each : std::vector<const MnChord*>{&chord, &read, &copy}) {
            EXPECT_EQ(each->voice(), c.voice);
            EXPECT_EQ(each->restPosition(), c.restPosition);
            EXPECT_EQ(each->stemSetting(), c.stem);
            EXPECT_EQ(each->isStemInverted(), c.inverted);
            EXPECT_EQ(each->beamMode(), c.beam);
            EXPECT_EQ(each->slurPlacement(), c.slur);
            EXPECT_EQ(each->articulations(), c.articulations);
            EXPECT_EQ(each->actual(), c.actual);
            EXPECT_EQ(each->normal(), c.normal);
            EXPECT_EQ(each->isHidden(), c.hidden);
            EXPECT_EQ(each->isGrace(), c.grace);
            EXPECT_EQ(each->hasGraceSlash(), c.grace && c.slash);
            EXPECT_EQ(each->isSlurStart(), c.slurStart);
            // No setting may alter the duration the chord was built with.
            EXPECT_EQ(each->duration(), MnTicksEighth);
        }
    }
}
