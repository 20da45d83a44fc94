#pragma once

// The soft limiter on the synthesizer's master output. Up to the threshold
// it passes the mix untouched, so quiet and moderate passages sound exactly
// as mixed; above it, a peak follower with an instant attack and a smooth
// release sets a gain that bends the level towards full scale without ever
// reaching it, so a dense passage peaks below 1.0 and never clips in the
// conversion to 16-bit output. Both channels share one gain, so the stereo
// image stays where it was. It holds no buffers: processing allocates
// nothing.
struct SfLimiter
{
    static constexpr float threshold = 0.6f;    // about -4.4 dB of full scale
    static constexpr float ceiling = 0.9999f;   // the output never reaches 1.0
    static constexpr float releaseSeconds = 0.1f;

    float envelope = 0.0f;      // the followed peak; only its value above the threshold counts
    float releaseFactor = 0.0f; // the envelope's decay per frame at rate
    float releaseRate = 0.0f;   // the output rate releaseFactor was worked out for
    float gainEnvelope = 0.0f;  // the envelope that gain was worked out for
    float gain = 1.0f;

    // Limits frames frames in place: left[f] and, unless right is null
    // (mono), right[f].
    void process(float* left, float* right, int frames, float rate);

    // The level that an envelope above the threshold is brought to: rises
    // with slope 1 at the threshold and bends towards the ceiling.
    static float limitedLevel(float level);
};
