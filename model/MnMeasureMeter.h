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

// The meter of its own length that a bar of the code's sign is written
// under, as beats over a power-of-two denominator: only a bar shorter than
// the sign that no pickup rule keeps under it. A bar that holds the sign or
// more is written under the sign the score shows (a file's bar may outlast
// its meter; a meter of its own length would be a change the score does not
// show), and so is one whose length no written meter is: false for both.
bool mnOwnLengthMeter(const MnMeasure* measure, int timeSignatureType, int& beats, int& denominator);
