/*
 * Builds the benchmarks' score fixtures: a varied half-size sheet with key and time changes, a
 * realistic one with dynamics, slurs, lyrics and tablatures, a sheet of plain quarters, a score of
 * rests, and measures refilled with evenly spaced notes. writeBeat and lyricText supply the notes
 * and words of the first two makers. emptySheet gives the 4/4 skeleton that the realistic and
 * quarter sheets fill.
 */
#include "BenchScores.h"

#include "foundation/BcString.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTicks.h"

#include <string>

namespace {

// One beat of voice 0 from the time on, by pattern: a triad, two eighths, a
// triplet of eighths, or a chord with accidentals.
void writeBeat(MnMeasure* measure, int time, int pattern, int octave)
{
    // Any pattern above 2 falls through to the default, the chord with accidentals.
    switch (pattern) {
    case 0:
        measure->addNote(0, time, 0, octave, MnAccidentalNone, MnTicksQuarter, false);
        measure->addNote(0, time, 2, octave, MnAccidentalNone, MnTicksQuarter, false);
        measure->addNote(0, time, 4, octave, MnAccidentalNone, MnTicksQuarter, false);
        break;
    case 1:
        measure->addNote(0, time, 3, octave, MnAccidentalNone, MnTicksEighth, false);
        measure->addNote(0, time + MnTicksEighth, 5, octave, MnAccidentalNone, MnTicksEighth, false);
        break;
    case 2:
        // The tuplet over one quarter is made before its notes; these start a third of a quarter
        // apart, at steps 0, 2 and 4.
        measure->makeTuplet(0, time, MnTicksQuarter, 3, false);
        for (int k = 0; k < 3; ++k)
            measure->addNote(0, time + k * (MnTicksQuarter / 3), k * 2, octave, MnAccidentalNone, MnTicksEighth,
                             false);
        break;
    default:
        measure->addNote(0, time, 1, octave, MnAccidentalSharp, MnTicksQuarter, false);
        measure->addNote(0, time, 3, octave, MnAccidentalSharp, MnTicksQuarter, false);
        measure->addNote(0, time, 5, octave, MnAccidentalFlat, MnTicksQuarter, false);
        measure->addNote(0, time, 6, octave, MnAccidentalNatural, MnTicksQuarter, false);
        break;
    }
}

std::string lyricText(int syllables)
{
    // The nine syllables repeat. A syllable ending in a hyphen joins the next with no space, so
    // four syllables give "la li-ra lo ", trailing space kept.
    static const char* const words[] = {"la", "li-", "ra", "lo", "mu-", "sic", "sing", "a-", "long"};
    std::string text;
    for (int i = 0; i < syllables; ++i) {
        text += words[i % 9];
        if (text.back() != '-')
            text += ' ';
    }
    return text;
}

// Staves x measures of 4/4, empty, at full size.
std::unique_ptr<MnSheetMusic> emptySheet(int staves, int measures)
{
    std::unique_ptr<MnSheetMusic> sheet(new MnSheetMusic);
    MnScore* score = sheet->score();
    // Appending with -1 until the counts are reached; the measure loop tests only staff 0's count.
    while (score->staffCount() < staves)
        score->insertStaff(-1);
    while (score->staff(0)->measureCount() < measures)
        score->insertMeasure(-1);
    return sheet;
}

} // namespace

std::unique_ptr<MnSheetMusic> makeBenchSheet(int staves, int measures)
{
    std::unique_ptr<MnSheetMusic> sheet(new MnSheetMusic);
    MnScore* score = sheet->score();
    while (score->staffCount() < staves)
        score->insertStaff(-1);
    // At half size a page of A4 holds a few measures of ten staves per
    // system, and two systems.
    score->setScale(0.5);
    // Twelve measures put the key change at measure 4 and the time change at measure 8; measures
    // from 8 on are inserted in 3/4.
    const int keyChange = measures / 3;
    const int timeChange = 2 * measures / 3;
    for (int s = 0; s < staves; ++s) {
        MnStaff* staff = score->staff(s);
        while (staff->measureCount() < measures)
            staff->insertMeasure(-1, staff->measureCount() < timeChange ? MnTime4_4 : MnTime3_4);
        // A change is set only when insertStaffChange succeeds, and the new change is taken to be
        // the staff's last.
        if (staff->insertStaffChange(staff->measure(keyChange)->startTime()))
            staff->change(staff->changeCount() - 1)->setKey(-3);
        if (staff->insertStaffChange(staff->measure(timeChange)->startTime()))
            staff->change(staff->changeCount() - 1)->setTimeType(MnTime3_4);
    }

    for (int s = 0; s < staves; ++s) {
        MnStaff* staff = score->staff(s);
        // Odd staves sit an octave above even ones.
        const int octave = 4 + s % 2;
        for (int i = 0; i < measures; ++i) {
            MnMeasure* measure = staff->measure(i);
            for (int beat = 0; beat < measure->beats(); ++beat)
                writeBeat(measure, beat * measure->beatTicks(), (i + beat + s) % 4, octave);
            if (i % 2 == 0) {
                // Voice 1 gets one note on even measures: three quarters long in 3/4, a half
                // otherwise.
                const int value = measure->beats() == 3 ? 3 * MnTicksQuarter : MnTicksHalf;
                measure->addNote(1, 0, 4, octave - 1, MnAccidentalNone, value, false);
            }
        }
        // Only every third staff carries words, six syllables per measure: staves 0, 3, 6 and 9 of
        // ten.
        if (s % 3 == 0) {
            MnLyric* lyric = staff->addLyric(0, 0);
            lyric->setText(BcString(lyricText(6 * measures).c_str()));
        }
    }
    return sheet;
}

std::unique_ptr<MnSheetMusic> makeRealisticSheet(int staves, int measures)
{
    std::unique_ptr<MnSheetMusic> sheet = emptySheet(staves, measures);
    MnScore* score = sheet->score();
    // At half size, as the benchmark sheet: a page of A4 holds a system of
    // the ten staves with their words and tablatures.
    score->setScale(0.5);
    static const int marks[] = {MnDynamicP, MnDynamicMF, MnDynamicF, MnDynamicPP};
    for (int s = 0; s < staves; ++s) {
        MnStaff* staff = score->staff(s);
        const int octave = 4 + s % 2;
        for (int m = 0; m < measures; ++m) {
            MnMeasure* measure = staff->measure(m);
            // Every measure opens with a chord; the other beats vary.
            writeBeat(measure, 0, (m + s) % 2 == 0 ? 0 : 3, octave);
            for (int beat = 1; beat < measure->beats(); ++beat)
                writeBeat(measure, beat * measure->beatTicks(), (m + beat + s) % 4, octave);
            if (m % 2 == 0)
                measure->addNote(1, 0, 4, octave - 1, MnAccidentalNone, MnTicksHalf, false);
            // A slur from the first chord to the first of the third beat.
            if (m % 2 == 1) {
                const BcArray<MnChord*>& chords = measure->voiceChords(0);
                for (int c = 0; c < chords.count() && chords[c]->time() < MnTicksHalf; ++c) {
                    if (c == 0)
                        chords[c]->setSlurStart(true);
                    chords[c]->setArticulation(MnArticulationSlur, true);
                }
            }
            // Every fourth measure gets a dynamic, its kind cycling by measure group and staff. If
            // insertLine refuses it, the mark is deleted and the loop moves on.
            if (m % 4 == 0) {
                MnDynamic* mark = new MnDynamic(staff);
                mark->setKind(marks[(m / 4 + s) % 4]);
                if (!staff->insertLine(mark, measure->startTime())) {
                    delete mark;
                    continue;
                }
                // The mark is placed with a length of one quarter. On every eighth measure it is
                // then stretched to a whole and made a crescendo hairpin.
                mark->setLength(MnTicksQuarter);
                staff->placeAsNew(mark);
                if (m % 8 == 0) {
                    mark->setLength(MnTicksPerWhole);
                    mark->setHairpin(MnDynamicCrescendoHairpin);
                }
            }
        }
        // Every staff of this sheet has words, and even staves also get a tablature.
        MnLyric* lyric = staff->addLyric(0, 0);
        lyric->setText(BcString(lyricText(6 * measures).c_str()));
        if (s % 2 == 0)
            staff->setTablature(new MnTablature(staff));
    }
    return sheet;
}

std::unique_ptr<MnSheetMusic> makeQuarterSheet(int staves, int measures)
{
    std::unique_ptr<MnSheetMusic> sheet = emptySheet(staves, measures);
    MnScore* score = sheet->score();
    for (int s = 0; s < staves; ++s) {
        for (int m = 0; m < measures; ++m) {
            MnMeasure* measure = score->staff(s)->measure(m);
            for (int q = 0; q < 4; ++q)
                measure->setNote(0, q * MnTicksQuarter, (s + m + q) % 7, 4, MnAccidentalNone, MnTicksQuarter, false);
        }
    }
    return sheet;
}

std::unique_ptr<MnScore> makeRestScore(int staves, int measures)
{
    std::unique_ptr<MnScore> score(new MnScore());
    // The loops insert staves - 1 staves and measures - 1 measures; a count of 1 or less inserts
    // none.
    for (int s = 1; s < staves; ++s)
        score->insertStaff(-1);
    for (int m = 1; m < measures; ++m)
        score->insertMeasure(-1);
    return score;
}

void writeEvenNotes(MnMeasure* measure, int count, int value, int firstKey, int keyStep, int keySpan)
{
    // The chords already in voice 0 are deleted and the array emptied, so the measure holds only
    // the new notes in that voice.
    BcArray<MnChord*>& chords = measure->editableVoiceChords(0);
    for (int i = 0; i < chords.count(); ++i)
        delete chords[i];
    chords.removeAll();
    // Chord i starts at i * value; firstKey 60, keyStep 2 and keySpan 7 give keys 60, 62, 64, 66,
    // 61.
    for (int i = 0; i < count; ++i) {
        MnChord* chord = new MnChord(measure, 0, i * value, value);
        chord->addNoteByKey(firstKey + (i * keyStep) % keySpan, false);
        chords.add(chord);
    }
}
