// The division count of a measure: the finest equal grid of the measure on
// which every chord starts, from which the column layout spaces its onsets.

#include "model/MnMeasure.h"

#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnTuplet.h"

#include <utility>

static long long greatestCommonDivisor(long long a, long long b)
{
    if (a > 0 && b > 0) {
        // Shifts and subtractions instead of divisions: every column of a
        // long score asks for several of these per pass.
        unsigned long long u = (unsigned long long)a;
        unsigned long long v = (unsigned long long)b;
        const int shift = __builtin_ctzll(u | v);
        u >>= __builtin_ctzll(u);
        do {
            v >>= __builtin_ctzll(v);
            if (u > v)
                std::swap(u, v);
            v -= u;
        } while (v != 0);
        return (long long)(u << shift);
    }
    while (b != 0) {
        const long long rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// Least common multiple, kept at most `limit`: a measure never needs more
// slots than it has ticks.
static long long commonMultiple(long long a, long long b, long long limit)
{
    const long long multiple = a / greatestCommonDivisor(a, b) * b;
    return multiple > limit ? limit : multiple;
}

// A value cut down until the whole divides into it: a dotted value to its
// third, then halved while it does not divide the whole, down to a 64th.
static long long reducedAgainst(long long value, long long whole)
{
    if (value <= 0 || whole <= 0)
        return 0;
    if (value <= 0x7FFFFFFF && mnIsDottedDuration(int(value)))
        value /= 3;
    while (value > MnTicks64th && whole % value != 0)
        value /= 2;
    return value;
}

int MnMeasure::divisions(bool thisStaff) const
{
    const long long whole = length();
    if (whole <= 0)
        return 1;
    if (!thisStaff) {
        const MnScore* score = owner ? owner->score() : nullptr;
        if (!score)
            return divisions(true);
        long long result = 1;
        // A multiple already taken changes nothing: most staves divide
        // alike, and each multiple costs divisions.
        long long taken = 1;
        for (int i = 0; i < score->staffCount(); ++i) {
            const MnStaff* staff = score->staff(i);
            if (number < 1 || number > staff->measureCount())
                continue;
            const long long own = staff->measure(number - 1)->divisions(true);
            if (own != taken) {
                result = commonMultiple(result, own, whole);
                taken = own;
            }
        }
        return int(result);
    }

    if (MnCache::isCurrent(divisionStamp))
        return divisionCached;
    long long result = 1;
    for (int voice = 0; voice < voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = voices[voice];
        // The tuplet chord at each chord's time, as tupletChordAt finds it,
        // in one walk: a chord whose tuplet does not reach a time reaches no
        // later one, so the walk goes on from the first that may, and starts
        // again only where the times go back.
        int from = 0;
        int previousTime = 0;
        // Most chords of a voice share their value with the chord before:
        // its slots, once found and taken, are neither found nor taken
        // again.
        long long lastValue = -1;
        long long lastValueSlots = 1;
        long long lastSlots = 1;
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            const int time = chord->time();
            if (time < previousTime)
                from = 0;
            previousTime = time;
            for (; from < chords.count() && chords[from]->time() <= time; ++from) {
                const MnChord* candidate = chords[from];
                if (candidate->tuplet() && (long long)candidate->time() + candidate->tuplet()->span() > time)
                    break;
            }
            const MnChord* first = from < chords.count() && chords[from]->time() <= time ? chords[from] : nullptr;
            long long slots = 1;
            if (!chord->isGrace()) {
                // A chord in a tuplet is placed by the tuplet's span.
                const long long sounding = first ? first->tuplet()->span() : chord->soundingDuration();
                if (sounding != lastValue) {
                    const long long value = reducedAgainst(sounding, whole);
                    lastValueSlots = value > 0 ? whole / value : 1;
                    lastValue = sounding;
                }
                slots = lastValueSlots;
            }
            if (first && chord->normal() > 0) {
                // The written length of the tuplet divides further, by the
                // chord's written value.
                const long long written = (long long)first->tuplet()->span() * chord->actual() / chord->normal();
                const long long value = reducedAgainst(chord->duration(), written);
                if (value > 0)
                    slots *= written / value;
            }
            if (slots >= 1 && slots != lastSlots) {
                result = commonMultiple(result, slots, whole);
                lastSlots = slots;
            }
        }
    }
    divisionStamp = MnCache::currentStamp();
    divisionCached = int(result);
    return divisionCached;
}
