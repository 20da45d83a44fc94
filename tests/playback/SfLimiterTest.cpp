#include "playback/SfTestBanks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SfTestBanks;

namespace {

struct Note
{
    int preset;
    int key;
    float velocity;
};

// Plays the notes together from a fresh synthesizer for frames frames.
std::vector<float> play(const std::vector<Note>& notes, int frames, int outputMode)
{
    std::unique_ptr<SfSynthesizer> synthesizer = load(sineBank());
    synthesizer->outputMode = outputMode;
    for (const Note& note : notes)
        synthesizer->noteOn(note.preset, note.key, note.velocity);
    return render(*synthesizer, frames);
}

// What the mix was before it was limited: voices add up, so it is the sum
// of each note rendered alone (each far below full scale).
std::vector<float> bareMix(const std::vector<Note>& notes, int frames, int outputMode)
{
    std::vector<float> sum;
    for (const Note& note : notes) {
        std::vector<float> alone = play({note}, frames, outputMode);
        sum.resize(alone.size(), 0.0f);
        for (size_t i = 0; i < alone.size(); ++i)
            sum[i] += alone[i];
    }
    return sum;
}

double rmsOf(const std::vector<float>& signal, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, signal.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(signal[i]) * signal[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double decibels(double level, double reference)
{
    return 20.0 * std::log10(level / reference);
}

// Ten presets, three keys each, at full velocity: thirty voices.
std::vector<Note> denseChord()
{
    std::vector<Note> notes;
    for (int preset = 0; preset < presetsInSineBank; ++preset) {
        for (int key : {48, 55, 64})
            notes.push_back({preset, key, 1.0f});
    }
    return notes;
}

} // namespace

TEST(SfLimiter, ADenseChordThatWouldClipPeaksBelowFullScaleInEveryOutputMode)
{
    const std::vector<Note> chord = denseChord();
    for (int mode : {SfSynthesizer::interleavedStereo, SfSynthesizer::separateChannels, SfSynthesizer::mono}) {
        std::vector<float> bare = bareMix(chord, second, mode);
        ASSERT_GT(peakOf(bare), 2.0) << mode;
        std::vector<float> limited = play(chord, second, mode);
        EXPECT_LT(peakOf(limited), 1.0) << mode;
        // Limited, not silenced: it still comes close to full scale.
        EXPECT_GT(peakOf(limited), 0.95) << mode;
    }
}

TEST(SfLimiter, QuietPassagesKeepTheirLevel)
{
    // Two soft notes, alone and a second after the dense chord was
    // released: within 1 dB of the bare mix in both cases.
    const std::vector<Note> quiet = {{2, 60, 0.3f}, {5, 64, 0.3f}};
    const std::vector<float> bare = bareMix(quiet, second, SfSynthesizer::interleavedStereo);
    const double bareLevel = rmsOf(bare);
    ASSERT_GT(bareLevel, 0.01);

    EXPECT_NEAR(decibels(rmsOf(play(quiet, second, SfSynthesizer::interleavedStereo)), bareLevel), 0.0, 1.0);

    std::unique_ptr<SfSynthesizer> synthesizer = load(sineBank());
    for (const Note& note : denseChord())
        synthesizer->noteOn(note.preset, note.key, note.velocity);
    render(*synthesizer, second / 2);
    synthesizer->noteOffAll();
    render(*synthesizer, second);
    ASSERT_EQ(synthesizer->activeVoiceCount(), 0);
    for (const Note& note : quiet)
        synthesizer->noteOn(note.preset, note.key, note.velocity);
    EXPECT_NEAR(decibels(rmsOf(render(*synthesizer, second)), bareLevel), 0.0, 1.0);
}
