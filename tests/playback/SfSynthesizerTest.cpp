/*
 * Checks SfSynthesizer against banks built in memory by the SfTestBanks helpers, measuring
 * rendered audio: pitch from zero crossings, level from peaks, and exact equality where the
 * expected samples can be computed. Each test loads a fresh synthesizer, calls noteOn or noteOff,
 * renders frames in the chosen output mode, then inspects either the samples or the voice pool
 * through voices, voiceCount and activeVoiceCount. Generators are written as pairs of number and
 * value. Most banks add {54, 1}, which the loop-mode test shows keeps a voice looping while its
 * key is held.
 */
#include "playback/SfTestBanks.h"
#include "playback/SfWideVectors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SfTestBanks;
using Generator = SfBankWriter::Generator;

namespace {

// Returns the pointer even when loading failed, so the failure is reported with the loader's
// reason and the caller decides whether to go on.
std::unique_ptr<SfSynthesizer> loaded(const SfBankWriter& bank)
{
    std::string reason;
    std::unique_ptr<SfSynthesizer> synthesizer = load(bank, &reason);
    EXPECT_TRUE(synthesizer) << reason;
    return synthesizer;
}

// A sample of a looped sine followed by a tail of constant level, for the
// loop modes: the loop is points 0..440, the tail 441..881.
SfBankWriter::Sample sineWithTail()
{
    // Four periods in loopPoints points. The 441 constant points pushed after them make an
    // 882-point sample whose second half only a loop mode that leaves the loop on release reaches.
    SfBankWriter::Sample sample = loopedSine("tail", 4);
    for (int i = 0; i < loopPoints; ++i)
        sample.points.push_back(8000);
    return sample;
}

} // namespace

// Each note is released and given 1024 frames to fade before the next, so the frequency measured
// belongs to that note alone. Through 2^((key-60)/12), key 72 doubles the preset's key-60
// frequency and key 48 halves it.
TEST(SfSynthesizer, KeySixtySoundsThePresetsFrequencyAndAnOctaveUpTwiceIt)
{
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(sineBank());
    ASSERT_TRUE(synthesizer);
    for (int preset : {0, 3, 9}) {
        for (int key : {60, 72, 48}) {
            synthesizer->noteOn(preset, key, 1.0f);
            std::vector<float> left = channel(render(*synthesizer, second / 4), 0);
            double expected = sineFrequency(preset) * std::exp2((key - 60) / 12.0);
            EXPECT_NEAR(frequencyOf(left), expected, expected * 1e-3) << preset << " " << key;
            synthesizer->noteOffAll();
            render(*synthesizer, 1024);
            EXPECT_EQ(synthesizer->activeVoiceCount(), 0);
        }
    }
}

// Every sample here is four periods in 441 points, so it sounds 400 Hz at key 60. The second row
// adds -50 cents to the sample's +10 cents correction, giving -40 cents or -0.4 semitones. The
// third row tracks 50 cents a key, and key 72 is 12 keys up, giving 600 cents or 6 semitones.
TEST(SfSynthesizer, TuningShiftsThePitch)
{
    // +1 semitone, -50 cents over a sample corrected by +10 cents, and a key
    // tracking of 50 cents per key.
    struct Row
    {
        std::vector<Generator> generators;
        int correction;
        int key;
        double semitones;
    } rows[] = {
        {{{51, 1}}, 0, 60, 1.0},
        {{{52, -50}}, 10, 60, -0.4},
        {{{56, 50}}, 0, 72, 6.0},
    };
    for (const Row& row : rows) {
        SfBankWriter::Sample sample = loopedSine("sine", 4);
        sample.pitchCorrection = row.correction;
        std::vector<Generator> generators = row.generators;
        generators.push_back({54, 1});
        std::unique_ptr<SfSynthesizer> synthesizer = loaded(oneRegionBank({}, generators, sample));
        synthesizer->noteOn(0, row.key, 1.0f);
        double expected = 400.0 * std::exp2(row.semitones / 12.0);
        EXPECT_NEAR(frequencyOf(channel(render(*synthesizer, second / 4), 0)), expected, expected * 1e-3);
    }
}

// The mono render serves as the unpanned voice, so the left channel must be it times sqrt(0.5 - p)
// and the right times sqrt(0.5 + p); the squares of the two add to one. For pan -500, p is -0.5,
// which sends everything left and nothing right. For pan 400, the factors are sqrt(0.1) and
// sqrt(0.9).
TEST(SfSynthesizer, PanSplitsAsSquareRoots)
{
    for (int pan : {-500, -300, 0, 400}) {
        std::unique_ptr<SfSynthesizer> synthesizer = loaded(oneRegionBank({}, {{17, pan}, {54, 1}}));
        synthesizer->outputMode = SfSynthesizer::mono;
        synthesizer->noteOn(0, 60, 1.0f);
        std::vector<float> mono = render(*synthesizer, 4096);

        std::unique_ptr<SfSynthesizer> stereo = loaded(oneRegionBank({}, {{17, pan}, {54, 1}}));
        stereo->noteOn(0, 60, 1.0f);
        std::vector<float> frames = render(*stereo, 4096);
        double p = pan / 1000.0;
        for (int i = 0; i < 4096; i += 97) {
            EXPECT_NEAR(frames[2 * i], mono[i] * std::sqrt(0.5 - p), 1e-6) << pan;
            EXPECT_NEAR(frames[2 * i + 1], mono[i] * std::sqrt(0.5 + p), 1e-6) << pan;
        }
    }
}

// A pan of -200 makes the channels differ, so swapped halves would fail the exact comparison. The
// separate layout puts every left frame first, and the right channel starts at index frames.
TEST(SfSynthesizer, SeparateChannelsHoldTheLeftFramesThenTheRight)
{
    std::unique_ptr<SfSynthesizer> interleaved = loaded(oneRegionBank({}, {{17, -200}, {54, 1}}));
    std::unique_ptr<SfSynthesizer> separate = loaded(oneRegionBank({}, {{17, -200}, {54, 1}}));
    separate->outputMode = SfSynthesizer::separateChannels;
    interleaved->noteOn(0, 62, 0.7f);
    separate->noteOn(0, 62, 0.7f);
    const int frames = 1000;
    std::vector<float> a = render(*interleaved, frames);
    std::vector<float> b = render(*separate, frames);
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(a[2 * i], b[i]);
        ASSERT_EQ(a[2 * i + 1], b[frames + i]);
    }
}

// Half the velocity must give half the peak, so velocity scales the gain linearly. The
// half-velocity note is expected in voices[0], and a note on of velocity 0 for the same key
// releases it as a note off would.
TEST(SfSynthesizer, VelocitySetsTheGainAndZeroReleases)
{
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(sineBank());
    synthesizer->noteOn(0, 60, 1.0f);
    double full = peakOf(render(*synthesizer, 2048));
    synthesizer->noteOffAll();
    render(*synthesizer, 1024);
    synthesizer->noteOn(0, 60, 0.5f);
    double half = peakOf(render(*synthesizer, 2048));
    EXPECT_NEAR(half / full, 0.5, 1e-3);

    synthesizer->noteOn(0, 60, 0.0f);
    EXPECT_TRUE(synthesizer->voices[0].isReleased());
    render(*synthesizer, 512);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 0);
}

// The extra zone on preset 2 means 2 + 2 voices for its two note ons, plus 1 for preset 3.
TEST(SfSynthesizer, NoteOffReleasesOnlyTheOldestNoteOnOfTheKey)
{
    // Two regions per note, so each note on has two voices.
    SfBankWriter bank = sineBank();
    bank.instruments[2].zones.push_back(sampleZone(5, {{54, 1}}));
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(bank);
    synthesizer->noteOn(2, 64, 1.0f);
    synthesizer->noteOn(2, 64, 1.0f);
    synthesizer->noteOn(3, 64, 1.0f);
    ASSERT_EQ(synthesizer->activeVoiceCount(), 5);
    synthesizer->noteOff(2, 64);
    for (const SfVoice& voice : synthesizer->voices) {
        if (voice.isFree())
            continue;
        // playIndex separates note ons. The first note on of preset 2 carries index 0, so only its
        // two voices may be released.
        bool first = voice.playingPreset == 2 && voice.playIndex == 0;
        EXPECT_EQ(voice.isReleased(), first) << voice.playingPreset << " " << voice.playIndex;
    }
    // Once the release has faded, three voices remain. The two further note offs end the second
    // note of preset 2, which leaves only preset 3's voice.
    render(*synthesizer, 1024);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 3);
    synthesizer->noteOff(2, 64);
    synthesizer->noteOff(2, 64);
    render(*synthesizer, 1024);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 1);
}

TEST(SfSynthesizer, ReleaseZeroFadesWithinTenMilliseconds)
{
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(sineBank());
    synthesizer->noteOn(4, 60, 1.0f);
    render(*synthesizer, 1000);
    synthesizer->noteOff(4, 60);
    std::vector<float> tail = channel(render(*synthesizer, 1024), 0);
    // 441 frames of release, ended by the block in which they run out.
    EXPECT_GT(peakOf(tail, 0, 64), 0.3);
    // Measured in 64-frame blocks, 441 frames is about 6.9 blocks, so the release runs out in the
    // block from 384 to 448. From frame 448 the channel is exactly zero and the voice is free.
    EXPECT_LT(peakOf(tail, 384, 448), 0.35 * 1e-3);
    EXPECT_EQ(peakOf(tail, 448), 0.0);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 0);
}

// Mode 0 plays the 882 points once, about 20 ms, so the last 4410 frames of the held second are
// silent and the voice is already free. Mode 1 loops while held and after release, so the
// one-second release keeps the voice alive past 4410 frames. Mode 3 loops while held, then on
// release plays on into the constant tail and ends with the sample.
TEST(SfSynthesizer, LoopModesDecideWhatHappensAtTheSamplesEnd)
{
    // Release of one second, so that only the sample can end a voice early.
    struct Row
    {
        int sampleModes;
        bool soundsWhileHeld;
        bool tailAfterRelease;
    } rows[] = {{0, false, false}, {1, true, false}, {3, true, true}};
    for (const Row& row : rows) {
        SfBankWriter::Sample sample = sineWithTail();
        // The loop spans exactly the sine part, so looping alone never reaches the tail.
        sample.loopEnd = loopPoints;
        std::unique_ptr<SfSynthesizer> synthesizer = loaded(oneRegionBank({}, {{54, row.sampleModes}, {38, 0}}, sample));
        synthesizer->noteOn(0, 60, 1.0f);
        std::vector<float> held = channel(render(*synthesizer, second), 0);
        EXPECT_EQ(peakOf(held, second - 4410) > 0.2, row.soundsWhileHeld) << row.sampleModes;
        EXPECT_EQ(synthesizer->activeVoiceCount(), row.soundsWhileHeld ? 1 : 0) << row.sampleModes;
        if (!row.soundsWhileHeld)
            continue;
        synthesizer->noteOff(0, 60);
        std::vector<float> released = channel(render(*synthesizer, 4410), 0);
        // The tail is a constant level: a stretch of equal frames.
        int flat = 0;
        for (size_t i = 1; i < released.size(); ++i)
            flat += released[i] == released[i - 1] && released[i] > 0.1f ? 1 : 0;
        EXPECT_EQ(flat > 300, row.tailAfterRelease) << row.sampleModes;
        // Looping on, the voice lasts as long as its release; with its tail
        // played, it ends with the sample.
        EXPECT_EQ(synthesizer->activeVoiceCount(), row.tailAfterRelease ? 0 : 1) << row.sampleModes;
    }
}

// Zones 0 and 1 both answer key 60, panned hard left and right, and zone 2 answers key 62; all
// three share exclusive class 1. The key-60 note on must not cut its own two voices, but the
// key-62 note on releases both. That leaves one voice, whose five-period sample sounds 500 Hz at
// key 60 and two semitones higher at key 62.
TEST(SfSynthesizer, AnExclusiveClassCutsTheEarlierVoiceButNotItsOwnStereoPartner)
{
    SfBankWriter bank;
    bank.samples.push_back(loopedSine("left", 3));
    bank.samples.push_back(loopedSine("right", 3));
    bank.samples.push_back(loopedSine("other", 5));
    bank.instruments.push_back({"Kit",
                                {sampleZone(0, {SfBankWriter::range(43, 60, 60), {17, -500}, {57, 1}, {54, 1}}),
                                 sampleZone(1, {SfBankWriter::range(43, 60, 60), {17, 500}, {57, 1}, {54, 1}}),
                                 sampleZone(2, {SfBankWriter::range(43, 62, 62), {57, 1}, {54, 1}})}});
    bank.presets.push_back({"Kit", 0, 0, {instrumentZone(0)}});
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(bank);
    synthesizer->noteOn(0, 60, 1.0f);
    ASSERT_EQ(synthesizer->activeVoiceCount(), 2);
    EXPECT_FALSE(synthesizer->voices[0].isReleased());
    EXPECT_FALSE(synthesizer->voices[1].isReleased());
    render(*synthesizer, 256);
    synthesizer->noteOn(0, 62, 1.0f);
    EXPECT_TRUE(synthesizer->voices[0].isReleased());
    EXPECT_TRUE(synthesizer->voices[1].isReleased());
    render(*synthesizer, 512);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 1);
    EXPECT_NEAR(frequencyOf(channel(render(*synthesizer, 4096), 0)), 500.0 * std::exp2(2.0 / 12.0), 1.0);
}

// Voices are allocated four at a time as needed: notes 0 to 3 fit in 4, note 4 grows the pool to
// 8, and note 59 brings it to 60. A nonzero sourceSamplePosition after one render shows that every
// voice was actually read.
TEST(SfSynthesizer, SixtyNotesGrowTheVoicesInStepsOfFourAndAllSound)
{
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(sineBank());
    EXPECT_EQ(synthesizer->voiceCount(), 0);
    for (int note = 0; note < 60; ++note) {
        synthesizer->noteOn(note % presetsInSineBank, 30 + note, 0.5f);
        EXPECT_EQ(synthesizer->voiceCount(), (note / 4 + 1) * 4);
    }
    render(*synthesizer, 128);
    EXPECT_EQ(synthesizer->activeVoiceCount(), 60);
    for (const SfVoice& voice : synthesizer->voices)
        EXPECT_GT(voice.sourceSamplePosition, 0.0);
}

// Presets -1 and presetsInSineBank lie outside the ten presets. Neither the note ons nor the note
// off allocate a voice, and the render is silent.
TEST(SfSynthesizer, APresetIndexOutsideTheBankIsIgnored)
{
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(sineBank());
    synthesizer->noteOn(-1, 60, 1.0f);
    synthesizer->noteOn(presetsInSineBank, 60, 1.0f);
    synthesizer->noteOff(presetsInSineBank, 60);
    EXPECT_EQ(synthesizer->voiceCount(), 0);
    EXPECT_EQ(peakOf(render(*synthesizer, 256)), 0.0);
}

// Note n fills voice n, and then note 7 is released. The next note on takes released voice 7 ahead
// of any held one. The note on after that finds nothing released and takes the oldest, voice 0.
// Voice 1 still holding playIndex 1 shows that only voice 0 was taken.
TEST(SfSynthesizer, WithAllVoicesBusyTheOldestGivesWayAReleasedOneFirst)
{
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(sineBank());
    for (int note = 0; note < SfSynthesizer::maxVoices; ++note)
        synthesizer->noteOn(note % presetsInSineBank, note / presetsInSineBank + 40, 0.5f);
    ASSERT_EQ(synthesizer->activeVoiceCount(), SfSynthesizer::maxVoices);
    synthesizer->noteOff(7 % presetsInSineBank, 7 / presetsInSineBank + 40); // note 7
    synthesizer->noteOn(0, 100, 0.5f);
    synthesizer->noteOn(1, 100, 0.5f);
    EXPECT_EQ(synthesizer->voiceCount(), SfSynthesizer::maxVoices);
    EXPECT_EQ(synthesizer->voices[7].playingKey, 100);
    EXPECT_EQ(synthesizer->voices[7].playingPreset, 0);
    EXPECT_EQ(synthesizer->voices[0].playingKey, 100);
    EXPECT_EQ(synthesizer->voices[0].playingPreset, 1);
    EXPECT_EQ(synthesizer->voices[1].playIndex, 1u);
}

// Mono output keeps the full 0.5 amplitude. Block 10 starts at frame 640, which is 640/4410 of the
// attack, so its peak is 0.5 × 0.145 ≈ 0.073. Block 60 starts at frame 3840, giving about 0.435.
// Past frame 5000 the attack is over.
TEST(SfSynthesizer, AnAttackRisesLinearly)
{
    // Attack of 0.1 s = 4410 frames; the level at the start of each block
    // sets the block's gain.
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(oneRegionBank({}, {{34, -3986}, {54, 1}}));
    synthesizer->outputMode = SfSynthesizer::mono;
    synthesizer->noteOn(0, 60, 1.0f);
    std::vector<float> out = render(*synthesizer, 6400);
    for (int block : {10, 35, 60}) {
        double expected = 0.5 * block * 64 / 4410.0;
        EXPECT_NEAR(peakOf(out, block * 64, block * 64 + 64), expected, 0.01) << block;
    }
    EXPECT_NEAR(peakOf(out, 5000), 0.5, 0.01);
}

TEST(SfSynthesizer, TheLowPassDampsAboveItsCutoff)
{
    // A sine of 1000 Hz through a cutoff of about 200 Hz (5535 cents), and
    // through the filter wide open at 13500 cents.
    std::unique_ptr<SfSynthesizer> damped = loaded(oneRegionBank({}, {{8, 5535}, {54, 1}}, loopedSine("sine", 10)));
    std::unique_ptr<SfSynthesizer> open = loaded(oneRegionBank({}, {{8, 13500}, {54, 1}}, loopedSine("sine", 10)));
    damped->noteOn(0, 60, 1.0f);
    open->noteOn(0, 60, 1.0f);
    double dampedPeak = peakOf(render(*damped, 8192), 8192);
    double openPeak = peakOf(render(*open, 8192), 8192);
    EXPECT_NEAR(openPeak, 0.5 * std::sqrt(0.5), 1e-3);
    // Two poles: about 24 dB down at five times the cutoff.
    EXPECT_LT(dampedPeak / openPeak, 0.1);
    EXPECT_GT(dampedPeak / openPeak, 0.02);
}

// The second is cut into 20 windows of 2205 frames, 50 ms each, so together they cover one full 1
// Hz cycle. Each window averages the pitch over its span, which is why 8 Hz is allowed around 400
// × 2^(±1/12), about 423.8 and 377.5 Hz.
TEST(SfSynthesizer, AVibratoSwingsThePitchByItsDepth)
{
    // 100 cents of vibrato at 1 Hz (-3637 cents; 0 cents is 8.176 Hz): the
    // highest and lowest pitches lie a semitone up and down.
    std::unique_ptr<SfSynthesizer> synthesizer = loaded(oneRegionBank({}, {{6, 100}, {24, -3637}, {54, 1}}));
    synthesizer->noteOn(0, 60, 1.0f);
    std::vector<float> left = channel(render(*synthesizer, second), 0);
    double lowest = 1e9;
    double highest = 0.0;
    for (int at = 0; at + 2205 <= second; at += 2205) {
        double f = frequencyOf(std::vector<float>(left.begin() + at, left.begin() + at + 2205));
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    EXPECT_NEAR(highest, 400.0 * std::exp2(1.0 / 12.0), 8.0);
    EXPECT_NEAR(lowest, 400.0 * std::exp2(-1.0 / 12.0), 8.0);
}

// The reference keeps its own position in points and advances it by 2^((key-60)/12) per frame. For
// key 48 the step is 0.5, so frame 3 reads position 1.5, halfway between points 1 and 2. The point
// after 299 is the loop start, 200, and on reaching 300 the position drops back by the loop's 100
// points.
TEST(SfSynthesizer, ReadingMatchesPlainLinearInterpolationAcrossTheLoop)
{
    // A loop of 100 points inside a sample of 441, read a fifth and a
    // tritone up and an octave down, the filter off: every frame is the
    // straight interpolation at its position, wrapped as the loop says.
    SfBankWriter::Sample sample = loopedSine("sine", 7);
    sample.loopStart = 200;
    sample.loopEnd = 300;
    // Steps below one point a frame, between one and two, and above two
    // are read in different ways by the wide build.
    for (int key : {67, 66, 48, 59, 80}) {
        std::unique_ptr<SfSynthesizer> synthesizer = loaded(oneRegionBank({}, {{8, 13501}, {54, 1}}, sample));
        synthesizer->outputMode = SfSynthesizer::mono;
        synthesizer->noteOn(0, key, 1.0f);
        std::vector<float> out = render(*synthesizer, 2000);
        const std::vector<float>& points = synthesizer->samples;
        double step = std::exp2((key - 60) / 12.0);
        double position = 0.0;
        for (int f = 0; f < 2000; ++f) {
            unsigned i = static_cast<unsigned>(position);
            unsigned j = i >= 299 ? 200 : i + 1;
            double expected = points[i] + (points[j] - points[i]) * (position - i);
            ASSERT_NEAR(out[f], expected, 2e-6) << key << " frame " << f;
            position += step;
            if (position >= 300.0)
                position -= 100.0;
        }
    }
}

#if defined(QRV_WIDE_VECTORS)
// Both paths must agree bit for bit in every output mode, looped and not, over 23000 frames. The
// first 3000 frames run with all forty voices; the next 20000 follow the release of every third
// voice.
TEST(SfSynthesizer, TheWideBuildSoundsTheSameToTheBitAsThePlainOne)
{
    if (!sfWideVectors)
        GTEST_SKIP() << "this processor has no AVX2";
    // Forty voices over five octaves, through a resonant filter that the
    // modulation LFO sweeps, with vibrato and tremolo: every control changes
    // from block to block. Looped, the voices are released and fade out;
    // not looped, they end with their sample, each at a frame of its own.
    for (int loopMode : {1, 0}) {
        const std::vector<Generator> generators = {{8, 6000},   {9, 120},   {5, 300},   {10, 1200},
                                                   {13, 40},    {22, -600}, {6, 30},    {24, -300},
                                                   {26, -1200}, {34, -2000}, {38, -3000}, {54, loopMode}};
        auto play = [&](bool wide, int mode) {
            sfWideVectors = wide;
            std::unique_ptr<SfSynthesizer> synthesizer =
                loaded(oneRegionBank({}, generators, loopedSine("sine", 3)));
            synthesizer->outputMode = mode;
            // The keys 36 + (7v mod 60) are distinct for v below 60, since 7 and 60 share no
            // factor. So each note off releases exactly one voice.
            for (int v = 0; v < 40; ++v)
                synthesizer->noteOn(0, 36 + (v * 7) % 60, 0.3f + 0.01f * v);
            std::vector<float> out = render(*synthesizer, 3000);
            for (int v = 0; v < 40; v += 3)
                synthesizer->noteOff(0, 36 + (v * 7) % 60);
            std::vector<float> rest = render(*synthesizer, 20000);
            out.insert(out.end(), rest.begin(), rest.end());
            // The flag is set back to true after every run, so each run and any later test start
            // from the wide path.
            sfWideVectors = true;
            return out;
        };
        for (int mode : {SfSynthesizer::interleavedStereo, SfSynthesizer::separateChannels, SfSynthesizer::mono}) {
            std::vector<float> wide = play(true, mode);
            std::vector<float> plain = play(false, mode);
            ASSERT_EQ(wide.size(), plain.size());
            int differing = 0;
            for (size_t i = 0; i < wide.size(); ++i)
                differing += wide[i] != plain[i] ? 1 : 0;
            EXPECT_EQ(differing, 0) << "loop mode " << loopMode << ", output mode " << mode;
            EXPECT_GT(peakOf(wide), 0.01);
        }
    }
}
#endif
