#include "playback/SfVoice.h"

#include "playback/SfRegion.h"
#include "playback/SfWideVectors.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr double fixedOne = 4294967296.0;    // 2^32
constexpr float fractionUnit = 1.0f / 4294967296.0f;
// The most cache lines of points fetched ahead for a block: 64 frames a
// little over two octaves up.
constexpr int prefetchLines = 20;

// The low half of a 32.32 position: its fraction.
int fractionOf(unsigned long long position)
{
    return static_cast<int>(static_cast<unsigned>(position));
}

// Reads the points of frames k to count - 1 of a run that neither wraps nor
// ends, from the 32.32 position at, stepFixed apart: four at a time, then
// one by one. Inlined into the wide reading as well, so both read the same.
[[gnu::always_inline]] inline void readFours(const float* samples, float* values, int k, int count,
                                             unsigned long long at, unsigned long long stepFixed)
{
#if defined(__SSE2__)
    // Each frame's point and the one after it are fetched together; the
    // fractions, the low halves of the positions, step on side by side, as
    // wrapping 32-bit sums keep exactly the low half of the 64-bit ones.
    if (count - k >= 4) {
        const unsigned long long step2 = 2 * stepFixed, step3 = 3 * stepFixed, step4 = 4 * stepFixed;
        const __m128 fractionScale = _mm_set1_ps(fractionUnit * 256.0f);
        const __m128i fractionStep = _mm_set1_epi32(fractionOf(step4));
        __m128i fractions = _mm_setr_epi32(fractionOf(at), fractionOf(at + stepFixed), fractionOf(at + step2),
                                           fractionOf(at + step3));
        for (; k + 4 <= count; k += 4) {
            const float* s0 = samples + (at >> 32);
            const float* s1 = samples + ((at + stepFixed) >> 32);
            const float* s2 = samples + ((at + step2) >> 32);
            const float* s3 = samples + ((at + step3) >> 32);
            at += step4;
            // here0 next0 here1 next1, and the same of frames 2 and 3.
            __m128 pairs01 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0))),
                                          reinterpret_cast<const __m64*>(s1));
            __m128 pairs23 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s2))),
                                          reinterpret_cast<const __m64*>(s3));
            __m128 here = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
            __m128 next = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
            // The top 24 bits of each fraction, exact in a float.
            __m128 alpha = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fractions, 8)), fractionScale);
            fractions = _mm_add_epi32(fractions, fractionStep);
            _mm_storeu_ps(values + k, _mm_add_ps(here, _mm_mul_ps(_mm_sub_ps(next, here), alpha)));
        }
    }
#endif
    for (; k < count; ++k) {
        unsigned i = static_cast<unsigned>(at >> 32);
        float alpha = static_cast<float>(static_cast<long long>(at & 0xFFFFFFFFu)) * fractionUnit;
        values[k] = samples[i] + (samples[i + 1] - samples[i]) * alpha;
        at += stepFixed;
    }
}

#if defined(QRV_WIDE_VECTORS)
// Eight frames of a run from the 32.32 position at: each frame's fraction,
// and how many points its own lies past the first frame's.
struct EightFrames
{
    __m256i fractions;
    __m256i offsets;
};

__attribute__((target("avx2"))) inline EightFrames eightFrames(unsigned long long at, __m256i evenSteps,
                                                               __m256i oddSteps)
{
    // The positions less the first one's point, of frames 0 1 | 4 5 and of
    // frames 2 3 | 6 7; their low halves are the fractions, their high
    // halves the offsets, of frames 0 1 2 3 | 4 5 6 7.
    const __m256i start = _mm256_set1_epi64x(static_cast<long long>(at & 0xFFFFFFFFu));
    const __m256 first = _mm256_castsi256_ps(_mm256_add_epi64(start, evenSteps));
    const __m256 second = _mm256_castsi256_ps(_mm256_add_epi64(start, oddSteps));
    return {_mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))),
            _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)))};
}

// The same reading eight frames at a time, lane for lane as four at a time.
// Below two points a frame, the eight frames' points lie among the 16
// after the first one's, fetched at once and picked out in registers;
// faster, each frame's two points are fetched on their own. Reads up to
// SfVoice::guardPoints past a run's last point.
__attribute__((target("avx2"))) void readRunWide(const float* samples, float* values, int count,
                                                 unsigned long long at, unsigned long long stepFixed)
{
    int k = 0;
    if (count >= 8) {
        const unsigned long long step8 = 8 * stepFixed;
        const long long s = static_cast<long long>(stepFixed);
        const __m256i evenSteps = _mm256_setr_epi64x(0, s, 4 * s, 5 * s);
        const __m256i oddSteps = _mm256_setr_epi64x(2 * s, 3 * s, 6 * s, 7 * s);
        const __m256 fractionScale = _mm256_set1_ps(fractionUnit * 256.0f);
        const unsigned long long onePoint = 1ULL << 32;
        for (; k + 8 <= count; k += 8) {
            const EightFrames frames = eightFrames(at, evenSteps, oddSteps);
            const float* from = samples + (at >> 32);
            __m256 here;
            __m256 next;
            if (stepFixed < onePoint) {
                // Offsets 0..7.
                here = _mm256_permutevar8x32_ps(_mm256_loadu_ps(from), frames.offsets);
                next = _mm256_permutevar8x32_ps(_mm256_loadu_ps(from + 1), frames.offsets);
            } else if (stepFixed < 2 * onePoint) {
                // Offsets 0..15: those of 8 and over, whose bit 3 the shift
                // moves to the sign, take the upper eight.
                const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(frames.offsets, 28));
                here = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(from), frames.offsets),
                                        _mm256_permutevar8x32_ps(_mm256_loadu_ps(from + 8), frames.offsets), upper);
                next = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(from + 1), frames.offsets),
                                        _mm256_permutevar8x32_ps(_mm256_loadu_ps(from + 9), frames.offsets), upper);
            } else {
                __m128 pairs[4];
                for (int i = 0; i < 4; ++i) {
                    const float* a = samples + ((at + 2 * i * stepFixed) >> 32);
                    const float* b = samples + ((at + (2 * i + 1) * stepFixed) >> 32);
                    pairs[i] = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                                            reinterpret_cast<const __m64*>(b));
                }
                // Frames 0 1 | 4 5 and 2 3 | 6 7, each as its point and the next.
                const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(pairs[0]), pairs[2], 1);
                const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(pairs[1]), pairs[3], 1);
                here = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
                next = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
            }
            at += step8;
            const __m256 alpha =
                _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(frames.fractions, 8)), fractionScale);
            _mm256_storeu_ps(values + k, _mm256_add_ps(here, _mm256_mul_ps(_mm256_sub_ps(next, here), alpha)));
        }
    }
    readFours(samples, values, k, count, at, stepFixed);
}
#endif

// Adds count values into left at gainLeft and, unless right is null, into
// right at gainRight. Inlined into the wide mixing as well.
[[gnu::always_inline]] inline void mixPlain(const float* __restrict values, int count, float gainLeft,
                                            float gainRight, float* __restrict left, float* __restrict right)
{
    if (right) {
        for (int f = 0; f < count; ++f) {
            left[f] += values[f] * gainLeft;
            right[f] += values[f] * gainRight;
        }
    } else {
        for (int f = 0; f < count; ++f)
            left[f] += values[f] * gainLeft;
    }
}

#if defined(QRV_WIDE_VECTORS)
__attribute__((target("avx2"))) void mixWide(const float* values, int count, float gainLeft, float gainRight,
                                             float* left, float* right)
{
    mixPlain(values, count, gainLeft, gainRight, left, right);
}
#endif

void mix(const float* values, int count, float gainLeft, float gainRight, float* left, float* right)
{
#if defined(QRV_WIDE_VECTORS)
    if (sfWideVectors)
        return mixWide(values, count, gainLeft, gainRight, left, right);
#endif
    mixPlain(values, count, gainLeft, gainRight, left, right);
}

// Reads count points of a run that neither wraps nor ends into values.
void readRun(const float* samples, float* values, int count, unsigned long long at, unsigned long long stepFixed)
{
#if defined(QRV_WIDE_VECTORS)
    if (sfWideVectors)
        return readRunWide(samples, values, count, at, stepFixed);
#endif
    readFours(samples, values, 0, count, at, stepFixed);
}

float decibelsToGain(double decibels)
{
    return decibels <= -100.0 ? 0.0f : static_cast<float>(std::pow(10.0, 0.05 * decibels));
}

} // namespace

void SfVoice::start(const SfRegion& playing, int preset, int key, float velocity, unsigned index, float rate,
                    float globalGainDb)
{
    region = &playing;
    playingPreset = preset;
    playingKey = key;
    playIndex = index;
    noteGainDb = globalGainDb - playing.attenuation + 20.0f * std::log10(velocity);
    fixedGain = decibelsToGain(noteGainDb);

    double note = (key + playing.transpose + playing.tune / 100.0 - playing.rootKey) * playing.keyTracking / 100.0 +
                  playing.rootKey;
    pitchInputTimecents = note * 100.0;
    pitchOutputFactor = playing.sampleRate / (std::exp2(playing.rootKey / 12.0) * rate);
    fixedStep = std::exp2(pitchInputTimecents / 1200.0) * pitchOutputFactor;

    panFactorLeft = std::sqrt(0.5f - playing.pan);
    panFactorRight = std::sqrt(0.5f + playing.pan);
    sourceSamplePosition = playing.offset;
    bool looping = playing.loopMode != SfRegion::noLoop && playing.loopStart < playing.loopEnd;
    loopStart = looping ? static_cast<unsigned>(playing.loopStart) : 0;
    loopEnd = looping ? static_cast<unsigned>(playing.loopEnd) : 0;

    int midiVelocity = static_cast<int>(velocity * 127.0f);
    volumeEnvelope.start(playing.volumeEnvelope, key, midiVelocity, true, rate);
    modulationEnvelope.start(playing.modulationEnvelope, key, midiVelocity, false, rate);
    lowPass.start(playing.filterQ, playing.filterCutoff, rate);
    modLfo.start(playing.modLfoDelay, playing.modLfoFrequency, rate);
    vibLfo.start(playing.vibLfoDelay, playing.vibLfoFrequency, rate);
}

void SfVoice::release(float rate)
{
    volumeEnvelope.release(rate);
    modulationEnvelope.release(rate);
    if (region && region->loopMode == SfRegion::loopUntilRelease)
        loopEnd = loopStart;
}

void SfVoice::cut(float rate)
{
    volumeEnvelope.parameters.release = 0.0f;
    modulationEnvelope.parameters.release = 0.0f;
    release(rate);
}

void SfVoice::beginBlock(const float* samples, int frames, float rate, Block& block)
{
    const SfRegion& playing = *region;
    if (playing.modLfoToFilterCutoff != 0 || playing.modEnvToFilterCutoff != 0) {
        double cutoff = playing.filterCutoff + modLfo.level * playing.modLfoToFilterCutoff +
                        modulationEnvelope.level * playing.modEnvToFilterCutoff;
        lowPass.active = cutoff <= SfLowPass::highestCutoff;
        if (lowPass.active)
            lowPass.setCutoff(cutoff, rate);
    }
    double step = fixedStep;
    if (playing.modLfoToPitch != 0 || playing.vibLfoToPitch != 0 || playing.modEnvToPitch != 0) {
        double cents = pitchInputTimecents + modLfo.level * playing.modLfoToPitch +
                       vibLfo.level * playing.vibLfoToPitch + modulationEnvelope.level * playing.modEnvToPitch;
        step = std::exp2(cents / 1200.0) * pitchOutputFactor;
    }
    float gain = fixedGain;
    if (playing.modLfoToVolume != 0)
        gain = decibelsToGain(noteGainDb + modLfo.level * playing.modLfoToVolume * 0.1);
    block.gain = volumeEnvelope.level * gain;

    volumeEnvelope.process(frames, rate);
    if (playing.modEnvToPitch != 0 || playing.modEnvToFilterCutoff != 0)
        modulationEnvelope.process(frames, rate);
    if (modLfo.delta != 0.0f &&
        (playing.modLfoToPitch != 0 || playing.modLfoToFilterCutoff != 0 || playing.modLfoToVolume != 0))
        modLfo.process(frames);
    if (vibLfo.delta != 0.0f && playing.vibLfoToPitch != 0)
        vibLfo.process(frames);

    block.count = interpolate(samples, block.values, frames, step);

}

void SfVoice::endBlock(const Block& block, const Output& output)
{
    const float gainLeft = output.right ? block.gain * panFactorLeft : block.gain;
    const float gainRight = block.gain * panFactorRight;
    mix(block.values, block.count, gainLeft, gainRight, output.left, output.right);
    if (!(sourceSamplePosition < region->end) || volumeEnvelope.segment == SfEnvelope::finished)
        playingPreset = -1;
}

int SfVoice::interpolate(const float* samples, float* values, int frames, double step)
{
    const double end = region->end;
    const bool looping = loopStart < loopEnd;
    const double wrapAt = loopEnd + 1.0;
    const double loopLength = static_cast<double>(loopEnd - loopStart) + 1.0;
    // Until the read position reaches this, the next point is simply the
    // following one: no loop to wrap, no end to stop at.
    const double plainLimit = looping ? std::min(end, static_cast<double>(loopEnd)) : end;
    // With a step this small, rounding could carry a position past a limit
    // it was counted to stop short of.
    const bool plainRuns = step >= 1e-3;
    double position = sourceSamplePosition;
    int f = 0;
    while (f < frames) {
        int plain = 0;
        if (plainRuns) {
            double room = (plainLimit - position) / step;
            if (room >= 1.0)
                plain = room >= frames - f ? frames - f : static_cast<int>(room);
        }
        // In 32.32 fixed point a frame's point and fraction are a shift and
        // a mask away, where a double needs three conversions.
        const double runStart = position;
        if (plain > 0) {
            const unsigned long long at = static_cast<unsigned long long>(runStart * fixedOne);
            const unsigned long long stepFixed = static_cast<unsigned long long>(step * fixedOne);
            readRun(samples, values + f, plain, at, stepFixed);
        }
        f += plain;
        position = runStart + plain * step;
        if (f == frames)
            break;
        // Also stops on a position that is not a number.
        if (!(position < end))
            break;
        unsigned i = static_cast<unsigned>(position);
        float alpha = static_cast<float>(position - i);
        unsigned j = looping && i >= loopEnd ? loopStart : i + 1;
        values[f++] = samples[i] + (samples[j] - samples[i]) * alpha;
        position += step;
        if (looping && position >= wrapAt)
            position -= loopLength;
    }
    sourceSamplePosition = position;
#if defined(__SSE__)
    // The points of the voice's next block are asked for now: by the time
    // the other voices have had their turn they are in the cache, where a
    // block of each of a hundred voices would otherwise start by waiting on
    // memory.
    if (position >= 0.0 && position < end && plainRuns) {
        const double reach = std::min(end, position + step * blockFrames + 2.0);
        const char* from = reinterpret_cast<const char*>(samples + static_cast<unsigned>(position));
        const char* to = reinterpret_cast<const char*>(samples + static_cast<unsigned>(reach));
        for (int line = 0; line < prefetchLines && from <= to; ++line, from += 64)
            _mm_prefetch(from, _MM_HINT_T0);
    }
#endif
    return f;
}
