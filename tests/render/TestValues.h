#pragma once

#include "model/MnTicks.h"

// Note values in ticks, short for tables of written notes.
constexpr int Q = MnTicksQuarter, H = MnTicksHalf, E = MnTicksEighth, W = MnTicksPerWhole;

// A note as a test writes it: its time in the measure, pitch and value.
struct Written
{
    int time, step, octave, duration;
};

// The staff-line thickness of every composer.
const double t = 0.2;
