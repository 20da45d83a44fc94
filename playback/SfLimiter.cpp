#include "playback/SfLimiter.h"

#include <algorithm>
#include <cmath>

float SfLimiter::limitedLevel(float level)
{
    if (level <= threshold)
        return level;
    const float span = ceiling - threshold;
    return threshold + span * std::tanh((level - threshold) / span);
}

void SfLimiter::process(float* left, float* right, int frames, float rate)
{
    if (!left || frames <= 0)
        return;
    if (rate != releaseRate) {
        releaseFactor = rate > 0.0f ? std::exp(-1.0f / (releaseSeconds * rate)) : 0.0f;
        releaseRate = rate;
    }
    float peak = 0.0f;
    for (int f = 0; f < frames; ++f)
        peak = std::max(peak, std::fabs(left[f]));
    if (right) {
        for (int f = 0; f < frames; ++f)
            peak = std::max(peak, std::fabs(right[f]));
    }
    // Below the threshold the envelope's exact value never matters: the
    // first frame above it sets the envelope to its own level.
    if (envelope <= threshold && peak <= threshold)
        return;
    for (int f = 0; f < frames; ++f) {
        float& l = left[f];
        float level = std::fabs(l);
        if (right)
            level = std::max(level, std::fabs(right[f]));
        envelope = std::max(level, envelope * releaseFactor);
        if (!(envelope > threshold))
            continue;
        // The gain of a slightly higher envelope is a little lower, so it
        // still keeps the frame under the ceiling: while the envelope only
        // falls, the gain is worked out again once it is 1 % lower.
        if (!(envelope <= gainEnvelope && envelope > 0.99f * gainEnvelope)) {
            gainEnvelope = envelope;
            gain = limitedLevel(envelope) / envelope;
        }
        l *= gain;
        if (right)
            right[f] *= gain;
    }
}
