#pragma once

#include "model/MnCodes.h"
#include "model/MnTicks.h"

#include <limits>

// Note values in ticks, as the tests write them (both spellings are in use).
constexpr int Whole = MnTicksPerWhole;
constexpr int Half = MnTicksHalf;
constexpr int Quarter = MnTicksQuarter;
constexpr int Eighth = MnTicksEighth;
constexpr int Sixteenth = MnTicksSixteenth;
constexpr int half = Half;
constexpr int dottedQuarter = Quarter + Eighth;
constexpr int quarter = Quarter;
constexpr int eighth = Eighth;

// The steps of the scale from C, as a note's step counts them.
constexpr int C = 0, D = 1, E = 2, F = 3, G = 4, A = 5, B = 6;

// No accidental written.
constexpr int None = MnAccidentalNone;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
