/*
 * Turns time-signature codes into meters. mnTimeSignatureMeter looks a code up in a table.
 * mnWrittenMeter starts from that meter and, when the measure's real length differs, searches for
 * a numerator over a power-of-two denominator that is as long.
 */
#include "model/MnCodes.h"

#include "model/MnTicks.h"

void mnTimeSignatureMeter(int timeSignatureType, int& beats, int& beatTicks)
{
    struct Meter
    {
        int beats;
        int beatTicks;
    };
    // The entries stand in the order of the MnTimeSignatureType codes, so a code is its own index.
    static const Meter meters[] = {
        {4, MnTicksQuarter}, {4, MnTicksQuarter}, {2, MnTicksHalf}, {2, MnTicksHalf},
        {2, MnTicksQuarter}, {3, MnTicksQuarter}, {6, MnTicksEighth}, {9, MnTicksEighth},
        {3, MnTicksEighth}, {6, MnTicksQuarter}, {12, MnTicksEighth},
    };
    const int meterCount = int(sizeof meters / sizeof meters[0]);
    if (timeSignatureType < 0 || timeSignatureType >= meterCount) {
        beats = 4;
        beatTicks = MnTicksQuarter;
        return;
    }
    beats = meters[timeSignatureType].beats;
    beatTicks = meters[timeSignatureType].beatTicks;
}

bool mnWrittenMeter(int timeSignatureType, int beats, int beatTicks, int& numerator, int& denominator)
{
    int codeBeats = 0;
    int codeBeatTicks = 0;
    mnTimeSignatureMeter(timeSignatureType, codeBeats, codeBeatTicks);
    numerator = codeBeats;
    denominator = MnTicksPerWhole / codeBeatTicks;
    // Lengths are compared in long long, so that beats times beatTicks cannot overflow an int.
    const long long length = (long long)beats * beatTicks;
    if (length == (long long)codeBeats * codeBeatTicks)
        return true;
    if (length <= 0)
        return false;
    constexpr int largestNumerator = 255;
    if (beats <= largestNumerator && beatTicks > 0 && MnTicksPerWhole % beatTicks == 0) {
        const int count = MnTicksPerWhole / beatTicks;
        // count & (count - 1) is zero for a power of two, and then beats over count is written as
        // it stands.
        if ((count & (count - 1)) == 0) {
            numerator = beats;
            denominator = count;
            return true;
        }
    }
    // Denominators are tried upward, so the smallest one that divides the length wins. Two beats
    // of a dotted quarter, three quarters of a whole, fail at 1 and 2 and give 3/4 at 4.
    for (int count = 1; count <= 256; count *= 2) {
        const long long unit = MnTicksPerWhole / count;
        if (length % unit == 0 && length / unit <= largestNumerator) {
            numerator = int(length / unit);
            denominator = count;
            return true;
        }
    }
    return false;
}

