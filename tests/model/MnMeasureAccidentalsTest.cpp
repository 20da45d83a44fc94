#include "model/MnMeasureAccidentals.h"
#include "model/MnMeasureSpelling.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"

#include "model/VoiceBuilder.h"
#include "common/NoteValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Fills both voices of the measure with chords of a few neighbouring
// positions, so that accidentals carry often: written and plain notes,
// unisons inside a chord, grace chords at a main chord's time, and the
// second voice at the same onsets as the first. The voices given stay
// empty: a walk of a position then finds nothing in them.
void fillWithAccidentals(MnMeasure* measure, std::mt19937& random, int voices = 2)
{
    static const int values[] = {Quarter, Eighth, Half, Eighth};
    static const int accidentals[] = {None, None, None, -1, 0, 1, 2, -2};
    for (int voice = 0; voice < voices; ++voice) {
        VoiceBuilder builder(measure, voice);
        while (builder.time() < measure->length()) {
            const int left = measure->length() - builder.time();
            int value = values[random() % 4];
            while (value > left)
                value /= 2;
            if (random() % 5 == 0) {
                MnChord* grace = builder.grace(Eighth);
                grace->addNote(int(random() % 3), 4, accidentals[random() % 8], false);
            }
            MnChord* chord = builder.chord(value);
            const int notes = int(random() % 4);
            for (int n = 0; n < notes; ++n)
                chord->addNote(int(random() % 3), 4 + int(random() % 2), accidentals[random() % 8], false);
        }
    }
}

// An octave line of the kind over a whole note's time from the second beat
// of the second measure.
void addOctaveLine(MnStaff* staff, int kind)
{
    MnOctave* line = new MnOctave(staff);
    line->setStart(staff->measure(1)->startTime() + Quarter, true);
    line->setLength(Whole);
    line->setOffset(6.0);
    line->setKind(kind);
    staff->editableLineArray().add(line);
}

// The sounding key of every note of the staff, each found by walking its
// measure and found from the measure's gathered accidentals.
void expectSameKeys(const MnStaff* staff)
{
    int notes = 0;
    for (int m = 0; m < staff->measureCount(); ++m) {
        const MnMeasure* measure = staff->measure(m);
        const MnMeasureAccidentals accidentals(measure);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i) {
                for (int n = 0; n < chords[i]->noteCount(); ++n) {
                    const MnNote* note = chords[i]->note(n);
                    EXPECT_EQ(accidentals.keyNumber(note), note->keyNumber())
                        << "measure " << m << " voice " << voice << " chord " << i << " note " << n;
                    ++notes;
                }
            }
        }
    }
    EXPECT_GT(notes, 0);
}

} // namespace

// The keys a copy of many measures reads in one walk per measure are the
// keys each note gives alone: in a key with sharps or flats, under an
// octave line, and on a staff whose key changes inside a measure.
TEST(MnMeasureAccidentals, EveryNoteSoundsTheKeyItGivesAlone)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        MnScore score;
        for (int m = 1; m < 4; ++m)
            score.insertMeasure(-1);
        MnStaff* staff = score.staff(0);
        staff->setKey(int(random() % 9) - 4);
        for (int m = 0; m < staff->measureCount(); ++m)
            fillWithAccidentals(staff->measure(m), random);
        if (seed % 3 == 0)
            addOctaveLine(staff, 1 + int(seed % 2));
        if (seed % 4 == 0) {
            const int at = staff->measure(2)->startTime() + Half;
            ASSERT_TRUE(staff->insertStaffChange(at));
            staff->change(staff->changeCount() - 1)->setKey(-2);
        }
        expectSameKeys(staff);
    }
}

namespace {

// A staff of three measures filled at random from the seed, the same for
// the same seed: a key, ties, and now and then an octave line and a key
// change inside a measure.
void fillStaff(MnScore& score, unsigned seed)
{
    std::mt19937 random(seed);
    for (int m = 1; m < 3; ++m)
        score.insertMeasure(-1);
    MnStaff* staff = score.staff(0);
    staff->setKey(int(random() % 15) - 7);
    for (int m = 0; m < staff->measureCount(); ++m) {
        MnMeasure* measure = staff->measure(m);
        // Now and then a measure of the first voice alone.
        fillWithAccidentals(measure, random, seed % 5 == 0 && m != 1 ? 1 : 2);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                for (int n = 0; n < chords[i]->noteCount(); ++n)
                    chords[i]->note(n)->setTied(random() % 4 == 0);
        }
    }
    if (seed % 3 == 0)
        addOctaveLine(staff, 1 + int(seed % 2));
    if (seed % 4 == 0) {
        ASSERT_TRUE(staff->insertStaffChange(staff->measure(1)->startTime() + Half));
        staff->change(staff->changeCount() - 1)->setKey(int(seed % 5) - 2);
    }
}

// The staff's notes in walk order: measure, voice, chord, note.
std::vector<MnNote*> notesOf(const MnStaff* staff)
{
    std::vector<MnNote*> notes;
    for (int m = 0; m < staff->measureCount(); ++m) {
        const MnMeasure* measure = staff->measure(m);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                for (int n = 0; n < chords[i]->noteCount(); ++n)
                    notes.push_back(chords[i]->note(n));
        }
    }
    return notes;
}

// One edit of a note, as the transposition commands make them.
struct PitchEdit
{
    enum Kind { BySemitones, ByOctave, ToAlteration } kind;
    size_t note;
    int amount;
};

void applyAlone(MnNote* note, const PitchEdit& edit)
{
    switch (edit.kind) {
    case PitchEdit::BySemitones: {
        const int key = note->keyNumber();
        note->setKeyNumber(std::clamp(key + edit.amount, 0, 87));
        break;
    }
    case PitchEdit::ByOctave:
        if (note->setOctave(note->octave() + edit.amount))
            note->chord()->sortNotes();
        break;
    case PitchEdit::ToAlteration:
        note->setAlteration(edit.amount);
        break;
    }
}

void applyIndexed(MnNote* note, const PitchEdit& edit, MnMeasureAccidentals& accidentals)
{
    const MnMeasure* measure = note->chord()->measure();
    if (measure != accidentals.measure())
        accidentals.gather(measure);
    switch (edit.kind) {
    case PitchEdit::BySemitones: {
        const int key = accidentals.keyNumber(note);
        accidentals.setKeyNumber(note, std::clamp(key + edit.amount, 0, 87));
        break;
    }
    case PitchEdit::ByOctave:
        if (note->setOctave(note->octave() + edit.amount)) {
            accidentals.noteMoved(note);
            note->chord()->sortNotes();
        }
        break;
    case PitchEdit::ToAlteration:
        accidentals.setAlteration(note, edit.amount);
        break;
    }
}

} // namespace

// Runs of pitch edits on the notes of a measure, made through the index of
// its positions, leave every note of the staff written and ordered in its
// chord as the same edits made note by note: by semitones and by whole
// octaves up and down, and to an alteration, in both voices, on unisons,
// grace notes and tied notes, under octave lines and key changes.
TEST(MnMeasureAccidentals, EditsThroughTheIndexWriteWhatNoteByNoteEditsWrite)
{
    static const int semitones[] = {1, -1, 2, -2, 3, 5, -7, 11, 12, -12, 13};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        MnScore alone;
        MnScore indexed;
        fillStaff(alone, seed);
        fillStaff(indexed, seed);
        const std::vector<MnNote*> aloneNotes = notesOf(alone.staff(0));
        const std::vector<MnNote*> indexedNotes = notesOf(indexed.staff(0));
        ASSERT_EQ(aloneNotes.size(), indexedNotes.size());
        if (aloneNotes.empty())
            continue;

        // Runs of edits on one measure, the notes of a run in any order,
        // as a selection may hold them.
        std::mt19937 random(seed * 7919);
        std::vector<PitchEdit> edits;
        for (int run = 0; run < 12; ++run) {
            const size_t from = random() % aloneNotes.size();
            const MnMeasure* measure = aloneNotes[from]->chord()->measure();
            std::vector<size_t> inMeasure;
            for (size_t i = 0; i < aloneNotes.size(); ++i)
                if (aloneNotes[i]->chord()->measure() == measure)
                    inMeasure.push_back(i);
            std::shuffle(inMeasure.begin(), inMeasure.end(), random);
            const int kind = int(random() % 3);
            const int amount = kind == 0   ? semitones[random() % 11]
                               : kind == 1 ? (random() % 2 ? 1 : -1)
                                           : int(random() % 5) - 2;
            for (size_t i : inMeasure) {
                // Mostly one edit for the whole run, as a command makes.
                if (random() % 4 == 0)
                    edits.push_back({PitchEdit::Kind(random() % 3), i, int(random() % 5) - 2});
                else
                    edits.push_back({PitchEdit::Kind(kind), i, amount});
            }
        }

        MnMeasureAccidentals accidentals;
        for (const PitchEdit& edit : edits) {
            EXPECT_EQ(accidentals.measure() == indexedNotes[edit.note]->chord()->measure()
                          ? accidentals.keyNumber(indexedNotes[edit.note])
                          : indexedNotes[edit.note]->keyNumber(),
                      aloneNotes[edit.note]->keyNumber());
            applyAlone(aloneNotes[edit.note], edit);
            applyIndexed(indexedNotes[edit.note], edit, accidentals);
        }

        const std::vector<MnNote*> aloneAfter = notesOf(alone.staff(0));
        const std::vector<MnNote*> indexedAfter = notesOf(indexed.staff(0));
        ASSERT_EQ(aloneAfter.size(), indexedAfter.size());
        for (size_t i = 0; i < aloneAfter.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "note " << i);
            EXPECT_EQ(aloneAfter[i]->step(), indexedAfter[i]->step());
            EXPECT_EQ(aloneAfter[i]->octave(), indexedAfter[i]->octave());
            EXPECT_EQ(aloneAfter[i]->accidental(), indexedAfter[i]->accidental());
            EXPECT_EQ(aloneAfter[i]->keyNumber(), indexedAfter[i]->keyNumber());
        }
    }
}

namespace {

// Fills the measure as the one walk of a measure's notes takes it: the first
// voice's chords from the fourth octave up, the second voice's from the
// second, each chord's notes one to three positions apart, so that a
// semitone moves some onto another's position, and grace chords; signs of
// every kind written, also where the key or an earlier sign gives them
// anyway.
void fillForOneWalk(MnMeasure* measure, std::mt19937& random)
{
    static const int values[] = {Quarter, Eighth, Half, Eighth};
    static const int accidentals[] = {None, None, None, -1, 0, 1, 2, -2};
    for (int voice = 0; voice < 2; ++voice) {
        VoiceBuilder builder(measure, voice);
        const int lowest = voice == 0 ? 4 * 7 : 2 * 7;
        while (builder.time() < measure->length()) {
            const int left = measure->length() - builder.time();
            int value = values[random() % 4];
            while (value > left)
                value /= 2;
            if (random() % 4 == 0) {
                const int position = lowest + int(random() % 7);
                builder.grace(Eighth)->addNote(position % 7, position / 7, accidentals[random() % 8], false);
            }
            MnChord* chord = builder.chord(value);
            int position = lowest + int(random() % 3);
            const int notes = int(random() % 4);
            for (int n = 0; n < notes; ++n, position += 1 + int(random() % 3))
                chord->addNote(position % 7, position / 7, accidentals[random() % 8], false);
        }
    }
}

} // namespace

// Every note of a measure moved by semitones in the one walk writes what
// moving the notes one by one in the measure's order writes, and stands in
// its chord where that puts it: in keys of flats and sharps, with grace
// chords, tied notes, signs the key gives anyway, under octave lines and on
// a tablature staff, with chords whose notes move onto one another's
// positions. The walk declines a measure it would write otherwise: a key
// change in the staff, voices at one staff position, a chord whose notes
// meet where an earlier chord reached them, a note at an end of the piano.
TEST(MnMeasureSpelling, AMeasureSpelledInOneWalkWritesWhatNoteByNoteWrites)
{
    static const int semitones[] = {1, -1, 1, -1, 2, -2, 12, -13, 90};
    int walked = 0;
    int declined = 0;
    // One spelling for every seed: what it worked out for one key, octave
    // line and amount must not serve another.
    MnMeasureSpelling spelling;
    for (unsigned seed = 1; seed <= 160; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        MnScore alone;
        MnScore inOneWalk;
        for (MnScore* score : {&alone, &inOneWalk}) {
            std::mt19937 random(seed);
            for (int m = 1; m < 4; ++m)
                score->insertMeasure(-1);
            MnStaff* staff = score->staff(0);
            staff->setKey(int(random() % 15) - 7);
            for (int m = 0; m < staff->measureCount(); ++m)
                fillForOneWalk(staff->measure(m), random);
            // Now and then the voices meet at a position.
            if (seed % 7 == 0) {
                const BcArray<MnChord*>& low = staff->measure(2)->voiceChords(1);
                low[low.count() - 1]->addNote(int(random() % 7), 4, None, false);
            }
            for (MnNote* note : notesOf(staff))
                note->setTied(random() % 4 == 0);
            if (seed % 3 == 0)
                addOctaveLine(staff, 1 + int(seed % 2));
            if (seed % 5 == 0)
                staff->setTablature(new MnTablature(staff));
            if (seed % 11 == 0) {
                ASSERT_TRUE(staff->insertStaffChange(staff->measure(2)->startTime()));
                staff->change(staff->changeCount() - 1)->setKey(-3);
            }
        }
        const int amount = semitones[seed % 9];
        for (int m = 0; m < alone.staff(0)->measureCount(); ++m) {
            SCOPED_TRACE(testing::Message() << "measure " << m);
            const MnMeasure* aloneMeasure = alone.staff(0)->measure(m);
            const MnMeasure* walkedMeasure = inOneWalk.staff(0)->measure(m);
            // In the order taken before the first note moves.
            std::vector<MnNote*> aloneNotes;
            std::vector<MnNote*> walkedNotes;
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& aloneChords = aloneMeasure->voiceChords(voice);
                const BcArray<MnChord*>& walkedChords = walkedMeasure->voiceChords(voice);
                for (int c = 0; c < aloneChords.count(); ++c)
                    for (int n = 0; n < aloneChords[c]->noteCount(); ++n)
                        aloneNotes.push_back(aloneChords[c]->note(n));
                for (int c = 0; c < walkedChords.count(); ++c)
                    for (int n = 0; n < walkedChords[c]->noteCount(); ++n)
                        walkedNotes.push_back(walkedChords[c]->note(n));
            }
            for (MnNote* note : aloneNotes)
                applyAlone(note, {PitchEdit::BySemitones, 0, amount});
            if (!spelling.plan(walkedMeasure, amount)) {
                EXPECT_EQ(spelling.next(), nullptr);
                for (MnNote* note : walkedNotes)
                    applyAlone(note, {PitchEdit::BySemitones, 0, amount});
                ++declined;
                continue;
            }
            for (MnNote* note : walkedNotes) {
                ASSERT_EQ(spelling.next(), note);
                spelling.moveNext();
            }
            EXPECT_EQ(spelling.next(), nullptr);
            ++walked;
        }
        const std::vector<MnNote*> aloneAfter = notesOf(alone.staff(0));
        const std::vector<MnNote*> walkedAfter = notesOf(inOneWalk.staff(0));
        ASSERT_EQ(aloneAfter.size(), walkedAfter.size());
        for (size_t i = 0; i < aloneAfter.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "note " << i);
            EXPECT_EQ(aloneAfter[i]->step(), walkedAfter[i]->step());
            EXPECT_EQ(aloneAfter[i]->octave(), walkedAfter[i]->octave());
            EXPECT_EQ(aloneAfter[i]->accidental(), walkedAfter[i]->accidental());
        }
    }
    // Both ways are taken, each many times.
    EXPECT_GT(walked, 100);
    EXPECT_GT(declined, 100);
}
