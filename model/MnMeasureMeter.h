#pragma once

class MnMeasure;

// The meter a bar is written under in every file the score is written to.

// A bar of another length than its sign, shorter than the bar before it
// (the first: than the bar after it) where the next bar does not start a
// run of its length: a pickup, the bar that completes one, a bar parted at
// a repeat. Such a bar keeps the meter of the bars around it.
bool mnIsShortBar(const MnMeasure* measure);

// The bar whose meter the bar is written under: itself, or for a short bar
// the nearest full bar before it (after it, for a pickup).
const MnMeasure* mnMeterMeasure(const MnMeasure* measure);
