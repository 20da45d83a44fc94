/*
 * Builds a random score from a seed. make lays out rest measures, then works staff by staff: it
 * writes voice 0 in every measure and sometimes voice 1, then adds grace notes, dynamics and
 * pedals. Repeat marks are set last, across all staves. Each voice is written as rests first and
 * filled with notes afterwards, so its timing is fixed before any pitch is chosen. Every choice
 * comes from one Mersenne Twister through pick and chance, so a seed gives the same score only
 * while the draws keep their order and number.
 */
#pragma once

#include "playback/MpTestScores.h"

#include <memory>
#include <random>

// Random music over a few staves: values from a 64th to a half, triplets,
// chords of up to three notes, ties where a pitch repeats, staccato, grace
// notes of every kind (leading, at the bar line, single appoggiaturas),
// arpeggio lines, a second voice, dynamics, pedals, and repeats, endings and
// jumps.
class RandomScore
{
public:
    explicit RandomScore(unsigned seed) : random(seed) {}

    std::unique_ptr<MnScore> make()
    {
        const int staves = pick(1, 3);
        const int measures = pick(4, 7);
        std::unique_ptr<MnScore> score = restScore(measures, staves);
        for (int s = 0; s < staves; ++s) {
            MnStaff* staff = score->staff(s);
            score->part(s)->setInstrument(chance(3) ? MnInstrumentGuitar : MnInstrumentPiano);
            for (int m = 0; m < measures; ++m) {
                writeVoice(staff->measure(m), 0);
                if (chance(3))
                    writeVoice(staff->measure(m), 1);
            }
            addGraces(staff);
            addLines(staff, measures);
        }
        addMarks(*score, measures);
        return score;
    }

private:
    // Both bounds are inclusive, so pick(1, 3) gives 1, 2 or 3.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // True with odds of one in oneIn: chance(3) holds about a third of the time.
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    void writeVoice(MnMeasure* measure, int voice)
    {
        // Every value is a number of 64ths, so the measure fills exactly.
        static const int values[] = {MnTicksHalf,      MnTicksQuarter, MnTicksEighth, MnTicksSixteenth,
                                     MnTicks32nd,      MnTicks64th,    45360};
        MpVoiceWriter writer(measure, voice);
        int left = measure->length();
        while (left > 0) {
            int value = values[pick(0, 6)];
            // A value longer than what is left is replaced by the first table entry that fits.
            // With a quarter left and a half drawn, values[0] still fails and values[1], the
            // quarter, is taken.
            for (int i = 0; value > left; ++i)
                value = values[i];
            writer.rest(value);
            left -= value;
        }
        // Triplets over some quarters and eighths that start on the grid.
        BcArray<MnChord*>& chords = measure->editableVoiceChords(voice);
        // The chords are still rests here, so tuplets are made over rests before any note is
        // added.
        for (int i = 0; i < chords.count(); ++i) {
            const int value = chords[i]->duration();
            if ((value == MnTicksQuarter || value == MnTicksEighth) && chance(3))
                measure->makeTuplet(voice, chords[i]->time(), value, 3, false);
        }
        // Each chord is still a rest; a quarter of them stay so, the others get one to three notes
        // on C4 plus an even step of up to twelve keys.
        for (int i = 0; i < chords.count(); ++i) {
            MnChord* chord = chords[i];
            if (chance(4))
                continue; // a rest
            const int notes = pick(1, 3);
            for (int n = 0; n < notes; ++n) {
                const int key = keyC4 + 2 * pick(0, 6);
                const MnChord* before = chord->previousChord();
                bool tied = false;
                // A note is tied only if the chord before holds the same key, and then with even
                // odds; once tied is true, the short-circuit makes no further draws for that note.
                for (int k = 0; before && k < before->noteCount(); ++k)
                    tied = tied || (before->note(k)->keyNumber() == key && chance(2));
                chord->addNoteByKey(key, tied);
            }
            if (chance(5))
                chord->setArticulation(chance(2) ? MnArticulationStaccato : MnArticulationStaccatissimo, true);
            if (chord->noteCount() > 1 && chance(4)) {
                // Every note but the last gets the arpeggio flag.
                for (int n = 0; n + 1 < chord->noteCount(); ++n)
                    chord->note(n)->setArpeggio(true);
            }
        }
    }

    void addGraces(MnStaff* staff)
    {
        for (int m = 0; m < staff->measureCount(); ++m) {
            MnMeasure* measure = staff->measure(m);
            BcArray<MnChord*>& chords = measure->editableVoiceChords(0);
            // Walking backward, grace chords added at or after index i leave the chords still to
            // visit at their indices. A main chord gets graces one time in six.
            for (int i = chords.count() - 1; i >= 0; --i) {
                MnChord* main = chords[i];
                if (main->isGrace() || !chance(6))
                    continue;
                const int count = pick(1, 2);
                // Grace notes before a measure's first chord may stand at the
                // end of the measure before.
                MnMeasure* holder = main->time() == 0 && m > 0 && chance(2) ? staff->measure(m - 1) : measure;
                for (int g = 0; g < count; ++g) {
                    // Graces step up from E4 by one key each, and half of those added get a slash;
                    // a null return is passed over.
                    if (MnNote* note = holder->addGraceNoteByKey(main, keyE4 + g, MnTicksSixteenth); note && chance(2))
                        note->chord()->setGraceSlash(true);
                }
            }
        }
    }

    void addLines(MnStaff* staff, int measures)
    {
        // Dynamics are clipped to end, the staff's last tick: in four measures, one starting at
        // sixteenth 60 with 24 drawn keeps 4.
        const int end = measures * whole;
        for (int i = 0; i < 4; ++i) {
            const int start = pick(0, measures * 16 - 1) * MnTicksSixteenth;
            const int length = pick(1, 24) * MnTicksSixteenth;
            // Half the dynamics are a level drawn across the codes from MnDynamicPPP to
            // MnDynamicFFF, the others a crescendo or diminuendo hairpin.
            const int kind = chance(2) ? pick(MnDynamicPPP, MnDynamicFFF)
                                       : (chance(2) ? MnDynamicCrescendoHairpin : MnDynamicDiminuendoHairpin);
            addDynamic(staff, start, length < end - start ? length : end - start, kind);
        }
        for (int i = 0; i < 2; ++i) {
            // Two pedals start on a random quarter and run one to eight quarters.
            const int start = pick(0, measures * 4 - 1) * MnTicksQuarter;
            addPedal(staff, start, pick(1, 8) * MnTicksQuarter);
        }
    }

    void addMarks(MnScore& score, int measures)
    {
        // Measures are numbered from 1, as applyMarks expects. Every measure gets marks on all
        // staves, and fields left undrawn keep their defaults, so its barline is set to single
        // unless a repeat barline is drawn.
        for (int m = 1; m <= measures; ++m) {
            MeasureMarks marks{.measure = m};
            if (chance(4))
                marks.barline = pick(MnBarlineEndRepeat, MnBarlineEndStartRepeat);
            // Drawn for every measure, whether or not a repeat barline was chosen.
            marks.repeats = pick(2, 3);
            if (chance(5))
                marks.voltas = pick(1, 3);
            if (chance(6))
                marks.marker = pick(MnRepeatMarkerSegno, MnRepeatMarkerCoda);
            if (chance(6))
                marks.jump = pick(MnRepeatJumpFine, MnRepeatJumpDalSegnoAlCoda);
            applyMarks(score, {marks});
        }
    }

    // Seeded once in the constructor; every draw advances it.
    std::mt19937 random;
};
