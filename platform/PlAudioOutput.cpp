/*
 * Plays 32-bit float samples through one SDL audio device. initialize starts SDL's audio
 * subsystem, and open sets up the device with deliver as SDL's callback. deliver forwards each
 * buffer to the caller's callback and then applies the shared volume. Calls go initialize, then
 * open, then pause(false). close releases both the device and the subsystem.
 */
#include "platform/PlAudioOutput.h"

#include <SDL.h>

#include <atomic>

// One volume for every instance, read on the audio thread: the low 16 bits scale the left channel
// and the high 16 bits the right.
static std::atomic<unsigned> outputVolume{PlAudioOutput::fullVolume};

PlAudioOutput* PlAudioOutput::create()
{
    return new PlAudioOutput();
}

PlAudioOutput::~PlAudioOutput()
{
    close();
}

bool PlAudioOutput::initialize(BcString& error)
{
    // A second call does nothing and reports success.
    if (started)
        return true;
    // SDL would turn SIGINT and SIGTERM into quit events that nobody reads
    // here; the program handles them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Not SDL_AudioInit: that would try the drivers in SDL's own order and
    // lose the one that SDL_AUDIODRIVER chose.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = BcString(SDL_GetError());
        return false;
    }
    started = true;
    return true;
}

int PlAudioOutput::deviceCount() const
{
    // Counts output devices, and gives 0 before initialize.
    return started ? SDL_GetNumAudioDevices(0) : 0;
}

bool PlAudioOutput::open(Callback deliverTo, void* data, BcString& error)
{
    if (!started) {
        error = BcString("audio is not started");
        return false;
    }
    // Each object holds one device, so close it before opening another.
    if (device != 0) {
        error = BcString("the device is open already");
        return false;
    }
    callback = deliverTo;
    userdata = data;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = sampleRate;
    want.format = AUDIO_F32LSB;
    want.channels = channels;
    want.samples = bufferFrames;
    want.callback = &PlAudioOutput::deliver;
    want.userdata = this;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts, so the callback always gets what
    // was asked for.
    SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Device id 0 means failure; callback and userdata are cleared so the object stays as it was
    // before the call.
    if (opened == 0) {
        error = BcString(SDL_GetError());
        callback = nullptr;
        userdata = nullptr;
        return false;
    }
    device = opened;
    return true;
}

void PlAudioOutput::pause(bool paused)
{
    if (device != 0)
        SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

void PlAudioOutput::lockDevice()
{
    // While the device is locked, SDL does not run deliver, so the state it reads can be changed
    // between lockDevice and unlockDevice.
    if (device != 0)
        SDL_LockAudioDevice(device);
}

void PlAudioOutput::unlockDevice()
{
    if (device != 0)
        SDL_UnlockAudioDevice(device);
}

void PlAudioOutput::close()
{
    if (device != 0) {
        // Closing the device first stops deliver before the callback is cleared.
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    callback = nullptr;
    userdata = nullptr;
    if (started) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started = false;
    }
}

unsigned PlAudioOutput::volume()
{
    return outputVolume.load(std::memory_order_relaxed);
}

void PlAudioOutput::setVolume(unsigned volume)
{
    outputVolume.store(volume, std::memory_order_relaxed);
}

// The volume is applied after the callback, as a mixer would.
void PlAudioOutput::deliver(void* self, unsigned char* buffer, int byteLength)
{
    PlAudioOutput* output = static_cast<PlAudioOutput*>(self);
    if (output->callback)
        output->callback(output->userdata, buffer, byteLength);
    else
        SDL_memset(buffer, 0, static_cast<size_t>(byteLength));
    const unsigned volume = outputVolume.load(std::memory_order_relaxed);
    if (volume == fullVolume)
        return;
    // Example: volume 0x8000FFFF gives left 1.0 and right about 0.5.
    const float left = float(volume & 0xFFFFu) / 65535.0f;
    const float right = float(volume >> 16) / 65535.0f;
    float* samples = reinterpret_cast<float*>(buffer);
    // One frame is one float for each channel.
    const int frames = byteLength / int(channels * sizeof(float));
    for (int i = 0; i < frames; ++i) {
        samples[2 * i] *= left;
        samples[2 * i + 1] *= right;
    }
}
