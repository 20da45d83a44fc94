#pragma once

#include <memory>

class MnMeasure;
class MnScore;
class MnSheetMusic;

// The sheet music that the layout, composing, back-end and export
// benchmarks measure: staves x measures of quarters, eighths, triplets and
// chords with accidentals, a second voice in every other measure, lyrics
// under every third staff, a change to three flats after the first third
// and to 3/4 after the second third; the score at half size.
std::unique_ptr<MnSheetMusic> makeBenchSheet(int staves = 10, int measures = 500);

// A sheet music of staves x measures of 4/4 as a user writes it, at half
// size: a chord opens every measure, then quarters, eighths, triplets and
// chords with accidentals; a second voice in every other measure, a slur
// over the first half of every other measure, a dynamic mark every fourth
// measure with a crescendo hairpin every eighth, words under every staff
// and a tablature under every other one.
std::unique_ptr<MnSheetMusic> makeRealisticSheet(int staves, int measures);

// A sheet music of staves x measures of 4/4, each measure four quarter
// notes, at full size.
std::unique_ptr<MnSheetMusic> makeQuarterSheet(int staves, int measures);

// Staves x measures of 4/4 whose voices hold whole rests.
std::unique_ptr<MnScore> makeRestScore(int staves, int measures);
// Voice 0 of the measure as count chords of the value, chord i one note of
// key firstKey + (i x keyStep) mod keySpan.
void writeEvenNotes(MnMeasure* measure, int count, int value, int firstKey, int keyStep, int keySpan);
