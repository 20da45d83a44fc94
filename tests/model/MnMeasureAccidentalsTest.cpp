#include "model/MnMeasureAccidentals.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"

#include "model/VoiceBuilder.h"
#include "common/NoteValues.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Fills both voices of the measure with chords of a few neighbouring
// positions, so that accidentals carry often: written and plain notes,
// unisons inside a chord, grace chords at a main chord's time, and the
// second voice at the same onsets as the first.
void fillWithAccidentals(MnMeasure* measure, std::mt19937& random)
{
    static const int values[] = {Quarter, Eighth, Half, Eighth};
    static const int accidentals[] = {None, None, None, -1, 0, 1, 2, -2};
    for (int voice = 0; voice < 2; ++voice) {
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
        if (seed % 3 == 0) {
            MnOctave* line = new MnOctave(staff);
            line->setStart(staff->measure(1)->startTime() + Quarter, true);
            line->setLength(Whole);
            line->setOffset(6.0);
            line->setKind(1 + int(seed % 2));
            staff->editableLineArray().add(line);
        }
        if (seed % 4 == 0) {
            const int at = staff->measure(2)->startTime() + Half;
            ASSERT_TRUE(staff->insertStaffChange(at));
            staff->change(staff->changeCount() - 1)->setKey(-2);
        }
        expectSameKeys(staff);
    }
}
