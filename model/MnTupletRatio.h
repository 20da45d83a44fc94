#pragma once

// The normal count of a tuplet of count chords (2..9) over a plain or a
// dotted span, with the alternative ratio or not; 0 for another count.
// These are the only ratios a tuplet of the score has.
int mnTupletNormal(int count, bool dotted, bool alternative);
// Whether a tuplet of count chords (2..9) can be made over the span: a
// standard value whose plain part is no shorter than the shortest chord
// the ratio is written with.
bool mnTupletDividesSpan(int span, int count, bool alternative);
