#pragma once

// The voices' inner loops have a second build for processors with 256-bit
// vectors (AVX2), chosen at run time: the program itself runs on any x86-64.
// Both builds do the same operations on the same values in the same order,
// so they sound the same to the bit.
#if defined(__x86_64__) && defined(__GNUC__)
#define QRV_WIDE_VECTORS 1

// Whether the wide build runs: whether this processor runs AVX2, asked once
// at start-up, never on the audio thread. Tests turn it off to try the
// plain build.
extern bool sfWideVectors;
#endif
