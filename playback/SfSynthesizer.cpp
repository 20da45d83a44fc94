/*
 * Loads a bank into presets and float samples, keeps a pool of voices that grows up to maxVoices,
 * and mixes the voices block by block. A note on starts one voice per matching region, and all of
 * them share one play index. noteOff and voice stealing use that index to tell notes apart by age.
 * Rendering collects voices whose low-pass is active and filters up to SfLowPass::lanes of them
 * side by side in finishFiltered before they add into the mix. The mix then goes through the
 * limiter into the caller's layout.
 */
#include "playback/SfSynthesizer.h"

#include "foundation/BcString.h"
#include "playback/SfBankFile.h"
#include "playback/SfPresetBuilder.h"

#include <algorithm>

std::unique_ptr<SfSynthesizer> SfSynthesizer::load(const Stream& stream, BcString& reason)
{
    SfBankFile bank;
    if (!bank.read(stream, SfBankFile::SampleFormat::floats, reason) || !bank.checkSamples(reason))
        return nullptr;
    std::unique_ptr<SfSynthesizer> synthesizer(new SfSynthesizer());
    if (!SfPresetBuilder::build(bank, synthesizer->presets, reason))
        return nullptr;
    synthesizer->presetCount = bank.presetCount();
    synthesizer->samples = std::move(bank.samples);
    // The bank has one guard point; the voices read further ahead.
    synthesizer->samples.resize(synthesizer->samples.size() + SfVoice::guardPoints - 1, 0.0f);
    // Growing the pool within this capacity never reallocates, so voices keep their addresses
    // while pointers to them are held.
    synthesizer->voices.reserve(maxVoices);
    return synthesizer;
}

int SfSynthesizer::activeVoiceCount() const
{
    int active = 0;
    for (const SfVoice& voice : voices)
        active += voice.isFree() ? 0 : 1;
    return active;
}

SfVoice& SfSynthesizer::freeVoice()
{
    for (SfVoice& voice : voices) {
        if (voice.isFree())
            return voice;
    }
    // With no free voice, the pool grows by growStep, capped at maxVoices, and the first new voice
    // is handed out.
    if (voiceCount() < maxVoices) {
        size_t first = voices.size();
        voices.resize(std::min<size_t>(first + growStep, maxVoices));
        return voices[first];
    }
    // All busy: the oldest note gives way, a released one before a held one.
    SfVoice* oldest = &voices[0];
    // A released voice replaces a held one; between voices in the same state, the lower play index
    // wins. With A held at index 3, B released at 7 and C released at 5, B replaces A, and C then
    // replaces B.
    for (SfVoice& voice : voices) {
        if (voice.isReleased() != oldest->isReleased()) {
            if (voice.isReleased())
                oldest = &voice;
        } else if (voice.playIndex < oldest->playIndex) {
            oldest = &voice;
        }
    }
    return *oldest;
}

void SfSynthesizer::noteOn(int presetIndex, int key, float velocity)
{
    if (presetIndex < 0 || presetIndex >= static_cast<int>(presets.size()))
        return;
    // A zero, negative or NaN velocity acts as a note off.
    if (!(velocity > 0.0f)) {
        noteOff(presetIndex, key);
        return;
    }
    velocity = std::min(velocity, 1.0f);
    // The product is truncated, so 0.5 gives MIDI velocity 63, which is tested against each
    // region's velocity range.
    int midiVelocity = static_cast<int>(velocity * 127.0f);
    unsigned playIndex = voicePlayIndex++;
    for (const SfRegion& region : presets[presetIndex].regions) {
        if (key < region.loKey || key > region.hiKey || midiVelocity < region.loVel || midiVelocity > region.hiVel)
            continue;
        if (region.exclusiveClass != 0) {
            // Voices of this same note on are spared: the two sides of a
            // stereo sample share their class.
            for (SfVoice& voice : voices) {
                if (!voice.isFree() && voice.playingPreset == presetIndex && voice.playIndex != playIndex &&
                    voice.region->exclusiveClass == region.exclusiveClass)
                    voice.cut(outputSampleRate);
            }
        }
        freeVoice().start(region, presetIndex, key, velocity, playIndex, outputSampleRate, globalGainDb);
    }
}

void SfSynthesizer::noteOff(int presetIndex, int key)
{
    bool found = false;
    // Only the oldest held note on this key is released, so two note ons of one key need two note
    // offs. Every voice of that note on, one per region, is released together.
    unsigned oldest = 0;
    for (const SfVoice& voice : voices) {
        if (voice.isFree() || voice.playingPreset != presetIndex || voice.playingKey != key || voice.isReleased())
            continue;
        if (!found || voice.playIndex < oldest)
            oldest = voice.playIndex;
        found = true;
    }
    if (!found)
        return;
    for (SfVoice& voice : voices) {
        if (!voice.isFree() && voice.playingPreset == presetIndex && voice.playingKey == key &&
            voice.playIndex == oldest && !voice.isReleased())
            voice.release(outputSampleRate);
    }
}

void SfSynthesizer::noteOffAll()
{
    for (SfVoice& voice : voices) {
        if (!voice.isFree() && !voice.isReleased())
            voice.release(outputSampleRate);
    }
}

void SfSynthesizer::renderFloat(float* buffer, int frames)
{
    if (!buffer || frames <= 0)
        return;
    const bool stereo = outputMode != mono;
    // Block by block, every voice in turn, so that the filters of several
    // voices can run side by side. The voices add into one block of each
    // channel, which goes through the limiter into the buffer's layout.
    SfVoice::Output mix;
    mix.left = mixLeft;
    mix.right = stereo ? mixRight : nullptr;
    for (int done = 0; done < frames; done += SfVoice::blockFrames) {
        const int n = std::min(SfVoice::blockFrames, frames - done);
        std::fill(mixLeft, mixLeft + n, 0.0f);
        if (stereo)
            std::fill(mixRight, mixRight + n, 0.0f);
        // waiting counts the voices whose blocks wait in blocks and filtered. It is flushed at
        // SfLowPass::lanes, the most that processSideBySide takes.
        int waiting = 0;
        for (SfVoice& voice : voices) {
            if (voice.isFree())
                continue;
            SfVoice::Block& block = blocks[waiting];
            voice.beginBlock(samples.data(), n, outputSampleRate, block);
            if (!voice.lowPass.active) {
                voice.endBlock(block, mix);
                continue;
            }
            filtered[waiting++] = &voice;
            if (waiting == SfLowPass::lanes) {
                finishFiltered(waiting, mix);
                waiting = 0;
            }
        }
        finishFiltered(waiting, mix);
        // The limiter runs only after every voice has added in, so it sees the whole mix.
        limiter.process(mix.left, mix.right, n, outputSampleRate);
        if (outputMode == interleavedStereo) {
            // The offset is computed in long, so twice a large frame index stays in range.
            float* out = buffer + 2 * static_cast<long>(done);
            for (int f = 0; f < n; ++f) {
                out[2 * f] = mixLeft[f];
                out[2 * f + 1] = mixRight[f];
            }
        } else {
            // In the planar layout, left fills the first frames values and, when stereo, right
            // fills the next frames.
            std::copy(mixLeft, mixLeft + n, buffer + done);
            if (stereo)
                std::copy(mixRight, mixRight + n, buffer + frames + done);
        }
    }
}

void SfSynthesizer::finishFiltered(int waiting, const SfVoice::Output& output)
{
    if (waiting == 0)
        return;
    SfLowPass* filters[SfLowPass::lanes] = {};
    float* values[SfLowPass::lanes] = {};
    int counts[SfLowPass::lanes] = {};
    // Lane i pairs filtered[i] with blocks[i], the block that voice's beginBlock filled.
    for (int lane = 0; lane < waiting; ++lane) {
        filters[lane] = &filtered[lane]->lowPass;
        values[lane] = blocks[lane].values;
        counts[lane] = blocks[lane].count;
    }
    SfLowPass::processSideBySide(filters, values, counts, waiting);
    // Voices add into the output only after every lane has been filtered.
    for (int lane = 0; lane < waiting; ++lane)
        filtered[lane]->endBlock(blocks[lane], output);
}
