#include "model/MnTupletRatio.h"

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
