#pragma once

// The normal count of a tuplet of count chords (2..9) over a plain or a
// dotted span, with the alternative ratio or not; 0 for another count.
// These are the only ratios a tuplet of the score has.
int mnTupletNormal(int count, bool dotted, bool alternative);
