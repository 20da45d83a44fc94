#include "model/MnMeasureMeter.h"

#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"

namespace
{
bool fillsItsSign(const MnMeasure* measure)
{
    const MnStaff* staff = measure->staff();
    int signBeats = 0;
    int signBeatTicks = 0;
    mnTimeSignatureMeter(staff->definitionAt(measure->startTime(), false)->time(), signBeats, signBeatTicks);
    return (long long)measure->length() == (long long)signBeats * signBeatTicks;
}

// A bar whose meter the piece is in: it fills its sign, or a bar beside
// it has its length (a run of 7/8 shown under common time).
bool keepsTheMeter(const MnMeasure* measure)
{
    const MnMeasure* before = measure->previousMeasure();
    const MnMeasure* after = measure->nextMeasure();
    return fillsItsSign(measure) || (before && before->length() == measure->length()) ||
           (after && after->length() == measure->length());
}

// The bound only keeps a damaged staff of ever shorter bars from walking
// long.
constexpr int longestWalk = 64;

bool isShortBar(const MnMeasure* measure, int depth)
{
    if (!measure || !measure->staff() || fillsItsSign(measure) || depth > longestWalk)
        return false;
    const MnMeasure* before = measure->previousMeasure();
    const MnMeasure* after = measure->nextMeasure();
    // A single bar of another meter (3+2/8, then 3/8+2/4) is no short bar
    // of the one after it.
    if (!before)
        return after && measure->length() < after->length() && keepsTheMeter(after);
    return measure->length() < before->length() && (!after || after->length() != measure->length()) &&
           (keepsTheMeter(before) || isShortBar(before, depth + 1));
}
} // namespace

bool mnIsShortBar(const MnMeasure* measure)
{
    return isShortBar(measure, 0);
}

const MnMeasure* mnMeterMeasure(const MnMeasure* measure)
{
    // Each step goes to a longer bar, or from the first bar to the second,
    // which is no short bar after a shorter one: the walk ends.
    const MnMeasure* bar = measure;
    for (int step = 0; bar && step < longestWalk && mnIsShortBar(bar); ++step) {
        const MnMeasure* before = bar->previousMeasure();
        bar = before ? before : bar->nextMeasure();
    }
    return bar;
}

bool mnOwnLengthMeter(const MnMeasure* measure, int timeSignatureType, int& beats, int& denominator)
{
    int signBeats = 0;
    int signBeatTicks = 0;
    mnTimeSignatureMeter(timeSignatureType, signBeats, signBeatTicks);
    return (long long)measure->length() < (long long)signBeats * signBeatTicks &&
           mnWrittenMeter(timeSignatureType, measure->beats(), measure->beatTicks(), beats, denominator);
}
