#pragma once

#include "model/MnCodes.h"

#include <limits>

// Note values in ticks, as the tests write them (both spellings are in use).
constexpr int Whole = 241920;
constexpr int Half = 120960;
constexpr int Quarter = 60480;
constexpr int Eighth = 30240;
constexpr int Sixteenth = 15120;
constexpr int half = Half;
constexpr int dottedQuarter = 90720;
constexpr int quarter = Quarter;
constexpr int eighth = Eighth;

// The steps of the scale from C, as a note's step counts them.
constexpr int C = 0, D = 1, E = 2, F = 3, G = 4, A = 5, B = 6;

// No accidental written.
constexpr int None = MnAccidentalNone;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
