#pragma once

class BcString;

// Numbers that files write as text. Every reader of such numbers goes
// through here, so one rule decides what counts as a number: a decimal in
// plain notation ("6.35", "-2", ".5", "7.", "+3"), with an optional
// exponent ("1.5e2"), and white space around it at most. Anything else is
// no number at all: NaN and infinity words, hexadecimal, a value past the
// range of a double ("1e999"), text after the number ("4x", "8 bars").
// A reader treats a text that is no number as it treats a missing value.
class BcNumberText
{
public:
    // False, with value untouched, when the text is no number.
    static bool readDecimal(const char* text, double& value);
    static bool readDecimal(const BcString& text, double& value);

    // The number cut toward zero to a whole one ("12.5" is 12). A whole
    // number past the int range comes back as the nearest end of that range
    // with clamped set, so that range checks refuse it by its sign and the
    // caller can still tell it from the end of the range itself.
    static bool readInteger(const char* text, int& value, bool* clamped = nullptr);
    static bool readInteger(const BcString& text, int& value, bool* clamped = nullptr);
};
