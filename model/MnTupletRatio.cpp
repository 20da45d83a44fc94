#include "model/MnTupletRatio.h"

#include "model/MnTicks.h"

int mnTupletNormal(int count, bool dotted, bool alternative)
{
    // The normal count of each count: for a plain span, a dotted span, and a
    // dotted span with the alternative ratio.
    static const int normalCounts[8][3] = {
        {2, 3, 3}, {2, 2, 2}, {4, 3, 3}, {4, 4, 3}, {4, 4, 4}, {4, 4, 6}, {8, 6, 6}, {8, 8, 6},
    };
    if (count < 2 || count > 9)
        return 0;
    return normalCounts[count - 2][dotted ? (alternative ? 2 : 1) : 0];
}

bool mnTupletDividesSpan(int span, int count, bool alternative)
{
    if (count < 2 || count > 9 || !mnIsStandardDuration(span))
        return false;
    const bool dotted = mnIsDottedDuration(span);
    const int normal = mnTupletNormal(count, dotted, alternative);
    int shortest = normal <= 3 ? MnTicks32nd : normal <= 6 ? MnTicksSixteenth : MnTicksEighth;
    if (dotted && !alternative)
        shortest *= 2;
    const int undotted = dotted ? (2 * span) / 3 : span;
    return undotted >= shortest;
}
