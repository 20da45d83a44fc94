// The player's life: open and close, the volume, the preview keys and the
// values that other code reads and writes under playbackLock.

#include "playback/MpPlayer.h"

#include "editing/EdContext.h"
#include "foundation/BcMemoryFiler.h"
#include "foundation/BcStringResources.h"
#include "model/MnLimits.h"
#include "model/MnScore.h"
#include "playback/MpAudioOutput.h"
#include "playback/MpBankPlaces.h"
#include "playback/MpPlayerModule.h"
#include "playback/SfFileStream.h"

#include <string>
#include <vector>

BC_IMPLEMENT_CREATABLE_CLASS(MpPlayer)

static thread_local int lockDepth = 0;

// A function-local static, so there is one module for the process, built on first use and shared
// by every MpPlayer. Its owner field says which player may open and close it.
MpPlayerModule& MpPlayerModule::instance()
{
    static MpPlayerModule module;
    return module;
}

// The mutex pointer is read once, with acquire, to pair with the release store in open and
// openSilent. While no player has made the lock, the pointer is null and the Lock holds nothing,
// which is why callers test it before touching shared state.
MpPlayer::Lock::Lock() : mutex(MpPlayerModule::instance().lock.load(std::memory_order_acquire))
{
    if (!mutex)
        return;
    mutex->lock();
    ++lockDepth;
}

MpPlayer::Lock::~Lock()
{
    if (!mutex)
        return;
    --lockDepth;
    mutex->unlock();
}

bool MpPlayer::holdsPlaybackLock()
{
    return lockDepth > 0;
}

MpPlayer::MpPlayer() = default;

MpPlayer::~MpPlayer()
{
    close();
}

// Loads the string, then puts first in place of %1 and second in place of %2; an omitted argument
// empties its placeholder. It returns false so that open can end with return fail(...).
bool MpPlayer::fail(unsigned stringId, const BcString& first, const BcString& second)
{
    BcString text = BcStringResources::current().loadString(stringId);
    text.replaceAll(BcString("%1"), first);
    text.replaceAll(BcString("%2"), second);
    failureReason = text;
    return false;
}

bool MpPlayer::openSilent()
{
    if (isOpen())
        return false;
    // Kept across the close below and put back afterwards, so openFailureReason keeps telling why
    // open did not load a bank.
    const BcString reason = failureReason;
    MpPlayerModule& module = MpPlayerModule::instance();
    // A player that does not own the module is refused without a new reason.
    if (module.owner && module.owner != this)
        return false;
    if (module.owner == this)
        close();
    failureReason = reason;
    module.owner = this;
    preview = 0;
    // The lock is made only when absent and published with release, so a Lock built on another
    // thread sees the finished mutex.
    if (!module.lock.load(std::memory_order_acquire))
        module.lock.store(new std::recursive_mutex(), std::memory_order_release);
    module.output = MpAudioOutput::create();
    BcString error;
    // The steps short-circuit in order: create, initialize, at least one device, then open with
    // the callback. Any failure closes what was made and restores the earlier reason. No
    // synthesizer is loaded on this path.
    if (!module.output || !module.output->initialize(error) || module.output->deviceCount() < 1 ||
        !module.output->open(&MpPlayer::audioCallback, this, error)) {
        close();
        failureReason = reason;
        return false;
    }
    module.output->pause(false);
    savedVolume = module.output->volume();
    silent = true;
    // The opened flag is set last, so isOpen turns true only once the output and the lock exist.
    opened.store(true, std::memory_order_release);
    return true;
}

bool MpPlayer::open()
{
    if (isOpen())
        return false;
    silent = false;
    MpPlayerModule& module = MpPlayerModule::instance();
    if (module.owner && module.owner != this)
        return fail(deviceFailedString, BcString("another player holds the audio output"));
    // What an earlier failed open left goes first.
    if (module.owner == this)
        close();
    // Cleared here, so a successful open leaves the reason empty.
    failureReason = BcString();
    module.owner = this;
    preview = 0;
    if (!module.lock.load(std::memory_order_acquire))
        module.lock.store(new std::recursive_mutex(), std::memory_order_release);

    module.output = MpAudioOutput::create();
    if (!module.output)
        return fail(noDeviceString);
    BcString error;
    if (!module.output->initialize(error))
        return fail(deviceFailedString, error);

    // Either the set bank path alone or the program's default places. openFirst gives the index of
    // the first place that opens, or a negative value. Example: with places {a, b}, a missing and
    // b readable, found is 1 and path is b.
    const std::vector<std::string> places =
        bankPath.isEmpty() ? MpBankPlaces::forThisProgram()
                           : std::vector<std::string>{bankPath.toNarrow(BcString::utf8CodePage)};
    SfFileStream file;
    const int found = MpBankPlaces::openFirst(places, file);
    if (found < 0)
        return fail(noBankString, BcString(MpBankPlaces::listed(places).c_str()));
    const BcString path(places[size_t(found)].c_str());
    BcString reason;
    std::unique_ptr<SfSynthesizer> synthesizer = SfSynthesizer::load(file.stream(), reason);
    file.close();
    if (!synthesizer)
        return fail(damagedBankString, path, reason);
    // Interleaved stereo at sampleRate, matching the float buffer that audioCallback fills.
    synthesizer->outputMode = SfSynthesizer::interleavedStereo;
    synthesizer->outputSampleRate = float(sampleRate);
    synthesizer->globalGainDb = 0.0f;
    {
        // The synthesizer is handed to the module and the performer under playbackLock, because
        // the audio thread reads both under that lock.
        Lock lock;
        module.synthesizer = std::move(synthesizer);
        module.performer->setSynthesizer(module.synthesizer.get());
    }

    // The device is counted and opened only after the bank loads, so a missing or damaged bank is
    // reported as such.
    if (module.output->deviceCount() < 1)
        return fail(noDeviceString);
    if (!module.output->open(&MpPlayer::audioCallback, this, error))
        return fail(deviceFailedString, error);
    module.output->pause(false);
    savedVolume = module.output->volume();
    opened.store(true, std::memory_order_release);
    return true;
}

void MpPlayer::close()
{
    MpPlayerModule& module = MpPlayerModule::instance();
    // This must come before opened is cleared, because isWaveOutMuted is false on a closed player.
    if (isOpen() && isWaveOutMuted())
        module.output->setVolume(savedVolume);
    opened.store(false, std::memory_order_release);

    // The copy, the cursor and the bytes are detached first and freed only at the end, after the
    // output has stopped, so the audio thread never frees them.
    Prepared played{playedCopy, playCursor, playedBytes};
    playedCopy = nullptr;
    playCursor = nullptr;
    playedBytes = nullptr;
    playedScore = nullptr;
    playedDocument = nullptr;
    playPosition = EdNotePath();
    // Only the owner tears down the shared module; any other player clears just its own fields.
    if (module.owner == this) {
        // The callback takes the device lock before playbackLock: the output
        // is closed without holding playbackLock, and closing waits for a
        // callback that still runs.
        if (module.output) {
            module.output->pause(true);
            module.output->close();
            delete module.output;
            module.output = nullptr;
        }
        {
            Lock lock;
            module.performers[0].reset();
            module.performers[1].reset();
            module.performer->setSynthesizer(nullptr);
            module.synthesizer.reset();
            module.playClock = 0.0;
            module.nextEventTime = 0.0;
            module.paused = false;
        }
        // The exchange leaves null behind, so any later Lock holds nothing and the guarded
        // operations quietly do nothing.
        delete module.lock.exchange(nullptr, std::memory_order_acq_rel);
        module.owner = nullptr;
    }
    discard(played);
}

const SfSynthesizer* MpPlayer::synthesizer() const
{
    return isOpen() ? MpPlayerModule::instance().synthesizer.get() : nullptr;
}

unsigned MpPlayer::waveOutVolume() const
{
    MpPlayerModule& module = MpPlayerModule::instance();
    return isOpen() && module.output ? module.output->volume() : 0;
}

void MpPlayer::setWaveOutVolume(unsigned volume)
{
    MpPlayerModule& module = MpPlayerModule::instance();
    if (isOpen() && module.output)
        module.output->setVolume(volume);
}

bool MpPlayer::isWaveOutMuted() const
{
    // Only the low word is tested. Example: with volume 0xFFFF0000 the low word is 0, so the
    // player counts as muted whenever savedVolume is not 0.
    return isOpen() && (waveOutVolume() & 0xFFFFu) == 0 && savedVolume != 0;
}

bool MpPlayer::keyDown(int key)
{
    // Accepts the performer's preview key range, which is wider than keyTap's range of
    // 0..keyCount-1.
    if (!isOpen() || key < SfPerformer::lowestPreviewKey || key > SfPerformer::highestPreviewKey)
        return false;
    Lock lock;
    if (!lock)
        return false;
    MpPlayerModule::instance().performer->keyDown(SfPerformer::instrumentToPreset(preview), key);
    return true;
}

bool MpPlayer::keyUp(int key)
{
    if (!isOpen() || key < SfPerformer::lowestPreviewKey || key > SfPerformer::highestPreviewKey)
        return false;
    Lock lock;
    if (!lock)
        return false;
    MpPlayerModule::instance().performer->keyUp(SfPerformer::instrumentToPreset(preview), key);
    return true;
}

bool MpPlayer::keyTap(int key)
{
    if (!isOpen() || key < 0 || key >= keyCount)
        return false;
    // The tick count is read before the lock is taken. The performer gets it together with
    // tapMilliseconds to time the release of the tapped key.
    const unsigned long long now = EdContext::current().tickCount();
    Lock lock;
    if (!lock)
        return false;
    MpPlayerModule::instance().performer->keyTap(SfPerformer::instrumentToPreset(preview), key, tapMilliseconds,
                                                now);
    return true;
}

void MpPlayer::noteOffAll()
{
    if (!isOpen())
        return;
    Lock lock;
    if (lock && MpPlayerModule::instance().synthesizer)
        MpPlayerModule::instance().synthesizer->noteOffAll();
}

bool MpPlayer::lastOnset(int& time, unsigned long long& tick) const
{
    if (!isOpen())
        return false;
    Lock lock;
    if (!lock)
        return false;
    const SfPerformer& performer = *MpPlayerModule::instance().performer;
    time = performer.lastOnsetTime();
    tick = performer.lastOnsetTick();
    return true;
}

int MpPlayer::playbackTempo() const
{
    // While closed, the Lock holds nothing and the module's value is read unguarded.
    Lock lock;
    return MpPlayerModule::instance().tempo;
}

void MpPlayer::setPlaybackTempo(int beatsPerMinute)
{
    // An out-of-range tempo is dropped without notice. A valid one is also dropped while closed,
    // because the lock is empty then.
    if (!mnIsBeatsPerMinute(beatsPerMinute))
        return;
    Lock lock;
    if (lock)
        MpPlayerModule::instance().tempo = beatsPerMinute;
}

int MpPlayer::previewInstrument() const
{
    Lock lock;
    return preview;
}

void MpPlayer::setPreviewInstrument(int instrument)
{
    // A closed player has no audio thread to race with: the choice is kept
    // for the notes previewed once it opens.
    Lock lock;
    preview = instrument;
}

int MpPlayer::displayFloor() const
{
    Lock lock;
    return MpPlayerModule::instance().displayFloor;
}

double MpPlayer::playClock() const
{
    Lock lock;
    return MpPlayerModule::instance().playClock;
}

double MpPlayer::nextEventTime() const
{
    Lock lock;
    return MpPlayerModule::instance().nextEventTime;
}

bool MpPlayer::isPaused() const
{
    // A closed player is never paused; close also resets the flag.
    if (!isOpen())
        return false;
    Lock lock;
    return MpPlayerModule::instance().paused;
}
