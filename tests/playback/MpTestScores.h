#pragma once

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"

#include <initializer_list>
#include <memory>

// Small scores for the performer's tests, built straight on the model.

// Piano keys of a few pitches (A0 = 0).
constexpr int keyC4 = 39;
constexpr int keyD4 = 41;
constexpr int keyE4 = 43;
constexpr int keyF4 = 44;
constexpr int keyG4 = 46;
constexpr int keyC5 = 51;

constexpr int whole = MnTicksPerWhole;
constexpr int quarter = MnTicksQuarter;

// Staves x measures of 4/4 whose voices hold whole rests.
inline std::unique_ptr<MnScore> restScore(int measures, int staves = 1)
{
    std::unique_ptr<MnScore> score(new MnScore());
    for (int s = 1; s < staves; ++s)
        score->insertStaff(-1);
    for (int m = 1; m < measures; ++m)
        score->insertMeasure(-1);
    return score;
}

// Writes a voice of a measure from time 0: chords of written values with
// notes given by piano key, appended one after the other. The caller keeps
// the voice filling the measure.
class MpVoiceWriter
{
public:
    MpVoiceWriter(MnMeasure* measure, int voice) : measure(measure), voice(voice)
    {
        BcArray<MnChord*>& chords = measure->editableVoiceChords(voice);
        for (int i = 0; i < chords.count(); ++i)
            delete chords[i];
        chords.removeAll();
    }

    MnChord* rest(int value) { return append(value, false, {}); }
    MnChord* chord(int value, std::initializer_list<int> keys) { return append(value, false, keys); }
    // Every note tied from the chord before.
    MnChord* tied(int value, std::initializer_list<int> keys)
    {
        MnChord* made = append(value, false, keys);
        for (int n = 0; n < made->noteCount(); ++n)
            made->note(n)->setTied(true);
        return made;
    }
    // A grace chord before the next chord appended (or at the bar line).
    MnChord* grace(int value, std::initializer_list<int> keys) { return append(value, true, keys); }

private:
    MnChord* append(int value, bool grace, std::initializer_list<int> keys)
    {
        MnChord* made = new MnChord(measure, voice, running, value);
        made->setGrace(grace);
        for (int key : keys)
            made->addNoteByKey(key, false);
        measure->editableVoiceChords(voice).add(made);
        running += made->soundingDuration();
        // Grace chords stand at the time of the chord they precede.
        BcArray<MnChord*>& chords = measure->editableVoiceChords(voice);
        for (int i = chords.count() - 2; i >= 0 && chords[i]->isGrace(); --i)
            chords[i]->setTime(made->isGrace() ? running : made->time());
        return made;
    }

    MnMeasure* measure;
    int voice;
    int running = 0;
};

// A line as the line tools place it: inserted at its start, then given its
// length (which stops at the next line of its class).
template <typename Line>
Line* addLine(MnStaff* staff, int start, int length, int kind)
{
    Line* line = new Line();
    line->setKind(kind);
    if (!staff->insertLine(line, start)) {
        delete line;
        return nullptr;
    }
    line->setLength(length);
    return line;
}

inline MnDynamic* addDynamic(MnStaff* staff, int start, int length, int kind)
{
    return addLine<MnDynamic>(staff, start, length, kind);
}

inline MnPedal* addPedal(MnStaff* staff, int start, int length)
{
    return addLine<MnPedal>(staff, start, length, MnPedalSignLineHook);
}

// Sets the written marks of a measure (1-based) of every staff.
struct MeasureMarks
{
    int measure;
    int barline = MnBarlineSingle;
    int repeats = 2;
    int voltas = 0;
    int marker = MnRepeatMarkerNone;
    int jump = MnRepeatJumpNone;
};

inline void applyMarks(MnScore& score, std::initializer_list<MeasureMarks> marks)
{
    for (const MeasureMarks& mark : marks) {
        for (int s = 0; s < score.staffCount(); ++s) {
            MnMeasure* measure = score.staff(s)->measure(mark.measure - 1);
            measure->setBarline(mark.barline);
            measure->setRepeatCount(mark.repeats);
            measure->setVoltaMask(mark.voltas);
            measure->setRepeatMarker(mark.marker);
            measure->setRepeatJump(mark.jump);
        }
    }
}

// Two measures: a piano's C4 quarter on the first beat under a pedal through
// the first measure (staff 0), and a flute's C4 quarter on the third beat
// (staff 1), while the pedal still holds the piano's.
inline std::unique_ptr<MnScore> pianoAndFluteOnOneKeyUnderThePedal()
{
    std::unique_ptr<MnScore> score = restScore(2, 2);
    score->part(0)->setInstrument(MnInstrumentPiano);
    score->part(1)->setInstrument(MnInstrumentFlute);
    MpVoiceWriter piano(score->staff(0)->measure(0), 0);
    piano.chord(quarter, {keyC4});
    piano.rest(quarter);
    piano.rest(2 * quarter);
    MpVoiceWriter flute(score->staff(1)->measure(0), 0);
    flute.rest(2 * quarter);
    flute.chord(quarter, {keyC4});
    flute.rest(quarter);
    addPedal(score->staff(0), 0, whole);
    return score;
}

// Two measures of piano under one pedal line each: C D E F quarters, then a
// whole G.
inline std::unique_ptr<MnScore> pedalledMeasures()
{
    std::unique_ptr<MnScore> score = restScore(2);
    score->part(0)->setInstrument(MnInstrumentPiano);
    MnStaff* staff = score->staff(0);
    MpVoiceWriter first(staff->measure(0), 0);
    for (int key : {keyC4, keyD4, keyE4, keyF4})
        first.chord(quarter, {key});
    MpVoiceWriter(staff->measure(1), 0).chord(whole, {keyG4});
    addPedal(staff, 0, whole);
    addPedal(staff, whole, whole);
    return score;
}

// Those measures, the second going back to the first by a D.C. al Fine
// (Fine at the first measure) or by an end repeat.
inline std::unique_ptr<MnScore> pedalledMeasuresPlayedAgain(bool daCapo)
{
    std::unique_ptr<MnScore> score = pedalledMeasures();
    if (daCapo)
        applyMarks(*score, {{.measure = 1, .jump = MnRepeatJumpFine}, {.measure = 2, .jump = MnRepeatJumpDaCapoAlFine}});
    else
        applyMarks(*score, {{.measure = 2, .barline = MnBarlineEndRepeat}});
    return score;
}
