/*
 * Drives UiMIDIInput through a fake driver and a fake host. The driver injects or delivers
 * timestamped MIDI messages on its own thread. There the input sounds notes through the host at
 * once and posts them to an MpMidiHandOffQueue. Draining the queue on the test thread hands them
 * back to the input, which lights keys, enters notes and chords, or records. Opening tries the
 * driver's devices in turn, and pollDevices, run against the fake context's clock, closes the
 * input when its device is gone or silent and reopens it when a device is found. The last test
 * checks the queue alone.
 */
#include "common/EdFakeContext.h"
#include "common/MpFakeMidiInput.h"
#include "foundation/BcStringResources.h"
#include "playback/MpMidiHandOff.h"
#include "playback/UiMIDIInput.h"
#include "common/TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Driver = MpFakeMidiInputDriver;
using Device = MpFakeMidiInputDriver::Device;
using Entered = MpFakeMidiInputHost::Entered;

constexpr int noteC4 = 60;
// Keys number the piano from MIDI note 21, so C4, note 60, is key 39.
constexpr int keyC4 = noteC4 - 21;

// Builds the expected failure text by putting the device name where %1 stands.
std::string reasonText(unsigned id, const char* device = "")
{
    BcString text = BcStringResources::current().loadString(id);
    text.replaceAll(BcString("%1"), BcString(device));
    return narrow(text);
}

class UiMIDIInputTest : public ::testing::Test
{
protected:
    // Each test starts with one device and the input wired to the driver, host and queue. Opening
    // is left to each test, so a test can change the device list first.
    UiMIDIInputTest()
    {
        driver->devices = {Device{"Keyboard"}};
        input.setDriver(driver);
        input.setHost(&host);
        input.setHandOff(&queue);
    }

    // Opens the first device, as start-up does.
    void openKeyboard() { ASSERT_TRUE(input.open()) << narrow(input.openFailureReason()); }
    // Sends from the driver's thread, then hands everything to onData.
    void play(const std::vector<Driver::Timed>& messages)
    {
        driver->inject(messages);
        queue.drain(input);
    }
    void pollAt(unsigned long long tick)
    {
        context.clock = tick;
        input.pollDevices();
    }

    EdFakeContext context;
    // Kept as a raw pointer so tests can change devices and failure flags after the input has
    // taken ownership.
    Driver* driver = new Driver; // owned by the input
    MpFakeMidiInputHost host;
    MpMidiHandOffQueue queue;
    // Declared last so it is destroyed first, before the host, queue and context it refers to.
    UiMIDIInput input;
};

// available false makes the driver unavailable as a whole. reason is the string id expected in
// openFailureReason.
struct OpenCase
{
    const char* name;
    std::vector<Device> devices;
    bool available;
    bool opens;
    const char* device;  // the device open, or the one named in the reason
    unsigned reason;     // 0: none
};

class UiMIDIInputOpenTest : public UiMIDIInputTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(UiMIDIInputOpenTest, usesTheFirstDeviceThatWorks)
{
    const OpenCase& row = GetParam();
    driver->devices = row.devices;
    driver->available = row.available;
    EXPECT_EQ(input.open(), row.opens);
    EXPECT_EQ(input.isOpen(), row.opens);
    EXPECT_EQ(input.isStarted(), row.opens);
    EXPECT_EQ(driver->isOpen(), row.opens);
    if (row.opens) {
        EXPECT_EQ(narrow(input.deviceName()), row.device);
        EXPECT_EQ(driver->openDeviceName(), row.device);
        EXPECT_TRUE(input.openFailureReason().isEmpty());
    } else {
        EXPECT_TRUE(input.deviceName().isEmpty());
        EXPECT_EQ(narrow(input.openFailureReason()), reasonText(row.reason, row.device));
        EXPECT_FALSE(input.openFailureReason().isEmpty());
    }
    // Nothing is ever left open but the device in use.
    EXPECT_TRUE(input.close());
    EXPECT_FALSE(driver->isOpen());
}

// The flags after a device name make it fail its capabilities query, its open or its start, as the
// names caps, open and start show. open passes over such devices. The reason names the first
// device that failed to open or start, and no device when none was readable.
INSTANTIATE_TEST_SUITE_P(
    Devices, UiMIDIInputOpenTest,
    ::testing::Values(
        OpenCase{"theFirst", {Device{"A"}, Device{"B"}}, true, true, "A", 0},
        OpenCase{"pastFailuresAtEachStep",
                 {Device{"caps", true}, Device{"open", false, true}, Device{"start", false, false, true}, Device{"D"}},
                 true, true, "D", 0},
        OpenCase{"noDevice", {}, true, false, "", UiMIDIInput::noDeviceString},
        OpenCase{"noReadableDevice", {Device{"caps", true}}, true, false, "", UiMIDIInput::noDeviceString},
        OpenCase{"noSequencer", {Device{"A"}}, false, false, "", UiMIDIInput::unavailableString},
        OpenCase{"noneOpensOrStarts", {Device{"First", false, false, true}, Device{"Second", false, true}}, true, false,
                 "First", UiMIDIInput::deviceFailedString}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// The call log shows that a device which opened but would not start is closed before the next one
// is opened.
TEST_F(UiMIDIInputTest, aDeviceThatWouldNotStartIsClosedBeforeTheNext)
{
    driver->devices = {Device{"A", false, false, true}, Device{"B"}};
    openKeyboard();
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"open 0", "start", "close", "open 1", "start"}));
}

// inject returns the id of the thread that sent the message, and the host heard the note on that
// thread. Lighting the key, redrawing and entering the note all wait for drain, which handles the
// one posted message.
TEST_F(UiMIDIInputTest, aNoteSoundsOnTheDriversThreadAndLightsItsKeyOnlyWhenHandled)
{
    openKeyboard();
    const std::thread::id sender = driver->inject({{Driver::noteOn(noteC4), 1000}});
    const std::vector<MpFakeMidiInputHost::Sound> sounds = host.soundsSoFar();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0].down);
    EXPECT_EQ(sounds[0].key, keyC4);
    EXPECT_EQ(sounds[0].thread, sender);
    EXPECT_NE(sender, std::this_thread::get_id());
    EXPECT_FALSE(host.heldKey(keyC4));
    EXPECT_TRUE(host.entered.empty());
    EXPECT_EQ(queue.pending(), 1);

    EXPECT_EQ(queue.drain(input), 1);
    EXPECT_TRUE(host.heldKey(keyC4));
    EXPECT_EQ(host.invalidations, 1);
    EXPECT_EQ(host.entered, (std::vector<Entered>{{keyC4, false}}));
}

TEST_F(UiMIDIInputTest, aNoteOnOfVelocityZeroEndsTheNote)
{
    // Each pass builds its own host, driver and input, so no held note carries over from the
    // previous pass.
    for (bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "entering notes");
        MpFakeMidiInputHost fresh;
        Driver* keyboard = new Driver;
        keyboard->devices = {Device{"Keyboard"}};
        UiMIDIInput other;
        other.setDriver(keyboard);
        other.setHost(&fresh);
        other.setHandOff(&queue);
        ASSERT_TRUE(other.open());
        if (recording)
            fresh.recording.start(context.clock);
        context.clock += 100;
        keyboard->inject({{Driver::noteOn(noteC4), 1000}});
        queue.drain(other);
        context.clock += 250;
        keyboard->inject({{Driver::noteOn(noteC4, 0), 1250}});
        queue.drain(other);

        const std::vector<MpFakeMidiInputHost::Sound> sounds = fresh.soundsSoFar();
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_FALSE(sounds[1].down) << "the synthesizer note is released";
        EXPECT_EQ(sounds[1].key, keyC4);
        EXPECT_FALSE(fresh.heldKey(keyC4));
        EXPECT_EQ(fresh.invalidations, 2);
        if (recording) {
            EXPECT_TRUE(fresh.entered.empty());
            ASSERT_EQ(fresh.recording.events().count(), 1);
            // The event spans the clock's steps, 100 to 350, not the driver's timestamps 1000 and
            // 1250.
            EXPECT_EQ(fresh.recording.events()[0], (MrEvent{100, 350, keyC4}));
        } else {
            EXPECT_EQ(fresh.entered, (std::vector<Entered>{{keyC4, false}}));
        }
    }
}

// The driver posts while the interface drains: every message arrives, in
// the order posted.
TEST_F(UiMIDIInputTest, messagesAreHandledInTheOrderPosted)
{
    openKeyboard();
    // A threshold of 0 keeps any note from joining a chord, so every expected entry is a single
    // note.
    host.threshold = 0;
    std::vector<Driver::Timed> messages;
    std::vector<Entered> expected;
    for (int i = 0; i < 3000; ++i) {
        const int key = (i * 7) % 88;
        messages.push_back({Driver::noteOn(key + 21), unsigned(i)});
        messages.push_back({Driver::noteOff(key + 21), unsigned(i)});
        expected.push_back(Entered{key, false});
    }
    std::atomic<bool> done{false};
    std::thread sender([&] {
        driver->deliver(messages);
        done = true;
    });
    // Drains run while the sender posts. One last drain after join picks up whatever arrived after
    // the loop's final drain.
    while (!done)
        queue.drain(input);
    sender.join();
    queue.drain(input);
    EXPECT_EQ(host.entered, expected);
    EXPECT_EQ(host.heldCount(), 0);
}

// timestamps are the driver's times for successive note ons. addToChord is the chord flag the host
// should receive for each.
struct ChordCase
{
    const char* name;
    std::vector<unsigned> timestamps;
    std::vector<bool> addToChord;
};

class UiMIDIInputChordTest : public UiMIDIInputTest, public ::testing::WithParamInterface<ChordCase>
{
};

// With threshold 64, gaps of 30 and 63 join the chord and gaps of 100 and 64 do not, so a gap must
// be below the threshold. The first note is measured from 0, so a note at 40 joins and a note at
// 64 does not.
TEST_P(UiMIDIInputChordTest, notesCloserThanTheThresholdFormAChord)
{
    const ChordCase& row = GetParam();
    host.threshold = 64;
    openKeyboard();
    std::vector<Entered> expected;
    for (size_t i = 0; i < row.timestamps.size(); ++i) {
        // Each note gets its own key, from 30 upward, so the entries can be told apart.
        const int key = 30 + int(i);
        play({{Driver::noteOn(key + 21), row.timestamps[i]}});
        expected.push_back(Entered{key, row.addToChord[i]});
    }
    EXPECT_EQ(host.entered, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Timestamps, UiMIDIInputChordTest,
    ::testing::Values(ChordCase{"30msApart", {1000, 1030}, {false, true}},
                      ChordCase{"100msApart", {1000, 1100}, {false, false}},
                      ChordCase{"63and64msApart", {1000, 1063, 1127}, {false, true, false}},
                      // The time before the first note is 0, the start.
                      ChordCase{"firstNoteBelowTheThreshold", {40}, {true}},
                      ChordCase{"firstNoteAtTheThreshold", {64}, {false}}),
    [](const ::testing::TestParamInfo<ChordCase>& info) { return std::string(info.param.name); });

// After reset and start the timing begins again, so the second note's timestamp of 30, far below
// the first note's 5000, still makes it join the chord.
TEST_F(UiMIDIInputTest, aStopAndStartBeginsTheChordTimingAfresh)
{
    openKeyboard();
    play({{Driver::noteOn(noteC4), 5000}});
    ASSERT_TRUE(input.reset());
    ASSERT_TRUE(input.start());
    play({{Driver::noteOn(noteC4 + 2), 30}});
    EXPECT_EQ(host.entered, (std::vector<Entered>{{keyC4, false}, {keyC4 + 2, true}}));
}

// Both notes are recorded from clock 40 to clock 540 and none is entered. After stop, a note is
// entered again and the recording keeps its two events.
TEST_F(UiMIDIInputTest, whileRecordingNotesGoOnlyToTheRecorder)
{
    openKeyboard();
    host.recording.start(context.clock);
    context.clock += 40;
    play({{Driver::noteOn(noteC4), 40}, {Driver::noteOn(noteC4 + 4), 45}});
    context.clock += 500;
    play({{Driver::noteOff(noteC4), 540}, {Driver::noteOff(noteC4 + 4), 540}});
    EXPECT_TRUE(host.entered.empty());
    ASSERT_EQ(host.recording.events().count(), 2);
    EXPECT_EQ(host.recording.events()[0], (MrEvent{40, 540, keyC4}));
    EXPECT_EQ(host.recording.events()[1], (MrEvent{40, 540, keyC4 + 4}));

    // Once it stops, notes are entered again.
    host.recording.stop();
    play({{Driver::noteOn(noteC4), 600}});
    EXPECT_EQ(host.entered, (std::vector<Entered>{{keyC4, false}}));
    EXPECT_EQ(host.recording.events().count(), 2);
}

// Notes off the piano sound; the key table, note entry and the recorder
// never see them (the fake host fails the test on any key outside 0..87).
TEST_F(UiMIDIInputTest, notesOffThePianoSoundButTouchNoTable)
{
    openKeyboard();
    host.recording.start(context.clock);
    // Notes 0 and 20 fall below key 0, and 109 and 127 above key 87. The first pass ends each note
    // with a note off while recording; the second ends it with a zero-velocity note on. Each note
    // therefore sounds four times, and sound i belongs to note (i / 2) mod 4.
    const std::vector<int> notes = {0, 20, 109, 127};
    for (int note : notes)
        play({{Driver::noteOn(note), 1}, {Driver::noteOff(note), 2}});
    host.recording.stop();
    for (int note : notes)
        play({{Driver::noteOn(note), 1}, {Driver::noteOn(note, 0), 2}});

    const std::vector<MpFakeMidiInputHost::Sound> sounds = host.soundsSoFar();
    ASSERT_EQ(sounds.size(), 4 * notes.size());
    for (size_t i = 0; i < sounds.size(); ++i)
        EXPECT_EQ(sounds[i].key, notes[(i / 2) % notes.size()] - 21) << i;
    EXPECT_EQ(host.heldCount(), 0);
    EXPECT_EQ(host.invalidations, 0);
    EXPECT_TRUE(host.entered.empty());
    EXPECT_EQ(host.recording.events().count(), 0);
}

TEST_F(UiMIDIInputTest, otherMessagesSoundNothingAndAreNotPosted)
{
    openKeyboard();
    // Control change, program change, timing clock and pitch bend, each packed with its status in
    // the low byte and its data bytes above it.
    driver->inject({{0xB0u | 64u << 8 | 127u << 16, 1}, {0xC0u | 5u << 8, 2}, {0xF8u, 3}, {0xE0u | 0x40u << 16, 4}});
    EXPECT_TRUE(host.soundsSoFar().empty());
    EXPECT_EQ(queue.pending(), 0);
    // Active sensing is posted, and sounds nothing.
    driver->inject({{Driver::activeSensing, 5}});
    EXPECT_TRUE(host.soundsSoFar().empty());
    EXPECT_EQ(queue.pending(), 1);
}

// The drained messages arrive at clock 2000. After 3999 ms of silence the device stays open; at
// 4000 it is closed, its notes are turned off and the lit key is released.
TEST_F(UiMIDIInputTest, silenceAfterActiveSensingClosesTheDevice)
{
    context.clock = 1000;
    openKeyboard();
    context.clock = 2000;
    play({{Driver::activeSensing, 1000}, {Driver::noteOn(noteC4), 1001}});
    ASSERT_TRUE(host.heldKey(keyC4));
    pollAt(5999);
    EXPECT_TRUE(input.isOpen()) << "3999 ms of silence";
    pollAt(6000);
    EXPECT_FALSE(input.isOpen());
    EXPECT_FALSE(driver->isOpen());
    EXPECT_EQ(host.notesOff, 1);
    EXPECT_EQ(host.releases, 1);
    EXPECT_FALSE(host.heldKey(keyC4));
}

// Without active sensing, a minute of polls with no messages never closes the device.
TEST_F(UiMIDIInputTest, withoutActiveSensingSilenceKeepsTheDeviceOpen)
{
    context.clock = 1000;
    openKeyboard();
    for (unsigned long long tick = 2000; tick < 60000; tick += 1000)
        pollAt(tick);
    EXPECT_TRUE(input.isOpen());
    EXPECT_EQ(host.notesOff, 0);
}

struct UnplugCase
{
    const char* name;
    std::vector<Device> devices;
    const char* pulled;
};

class UiMIDIInputUnplugTest : public UiMIDIInputTest, public ::testing::WithParamInterface<UnplugCase>
{
};

// A poll finding no device, or no longer finding the open one, closes the
// input; a device still there is opened at the poll 4 s later.
TEST_P(UiMIDIInputUnplugTest, aPollClosesAGoneDeviceAndOpensAPresentOne)
{
    const UnplugCase& row = GetParam();
    driver->devices = row.devices;
    context.clock = 1000;
    openKeyboard();
    // Polls fall 4000 ticks apart here, at 4000, 8000 and 12000, so the unplugged device is missed
    // only when the 8000 poll runs.
    pollAt(4000);
    ASSERT_TRUE(input.isOpen()) << "a poll that finds the device";
    play({{Driver::noteOn(noteC4), 10}});
    driver->unplug(row.pulled);
    pollAt(7999);
    EXPECT_TRUE(input.isOpen()) << "no poll yet";
    pollAt(8000);
    EXPECT_FALSE(input.isOpen());
    EXPECT_EQ(host.notesOff, 1);
    EXPECT_FALSE(host.heldKey(keyC4));

    pollAt(11999);
    EXPECT_FALSE(input.isOpen());
    pollAt(12000);
    // If a keyboard is still listed, the 12000 poll opens the first one; if none is, the input
    // stays closed.
    EXPECT_EQ(input.isOpen(), !driver->devices.empty());
    if (input.isOpen()) {
        EXPECT_EQ(driver->openDeviceName(), driver->devices[0].name);
    }
    EXPECT_TRUE(input.openFailureReason().isEmpty() || driver->devices.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, UiMIDIInputUnplugTest,
                         ::testing::Values(UnplugCase{"theOnlyDevice", {Device{"A"}}, "A"},
                                           UnplugCase{"besideASecondKeyboard", {Device{"A"}, Device{"B"}}, "A"}),
                         [](const ::testing::TestParamInfo<UnplugCase>& info) { return std::string(info.param.name); });

// The failed open at 1000 leaves the input closed. The poll at 4000 finds nothing, and the poll at
// 8000 finds the device added in between and opens it.
TEST_F(UiMIDIInputTest, aClosedInputOpensAtTheNextPollThatFindsADevice)
{
    driver->devices.clear();
    context.clock = 1000;
    EXPECT_FALSE(input.open());
    pollAt(4000); // due: the first poll finds nothing
    driver->devices = {Device{"Late"}};
    pollAt(7999);
    EXPECT_FALSE(input.isOpen()) << "not yet due";
    pollAt(8000);
    EXPECT_TRUE(input.isOpen());
    EXPECT_EQ(narrow(input.deviceName()), "Late");
}

// With reset failing, close still returns true but leaves the device open and started, while notes
// are turned off anyway. reset called alone reports the failure. Once reset works, close does
// close the device.
TEST_F(UiMIDIInputTest, aFailedResetLeavesTheDeviceOpenAndStarted)
{
    openKeyboard();
    driver->failReset = true;
    EXPECT_TRUE(input.close());
    EXPECT_TRUE(input.isOpen());
    EXPECT_TRUE(input.isStarted());
    EXPECT_TRUE(driver->isStarted());
    EXPECT_EQ(host.notesOff, 1);
    EXPECT_FALSE(input.reset());
    EXPECT_TRUE(input.isStarted());

    driver->failReset = false;
    EXPECT_TRUE(input.close());
    EXPECT_FALSE(input.isOpen());
}

// A failed close still stops the device, as the reset in the call log shows. The second close
// succeeds, and the third, on a closed input, makes no driver call and returns true.
TEST_F(UiMIDIInputTest, closeTwiceIsSafeAndAFailedCloseKeepsTheDevice)
{
    openKeyboard();
    driver->failClose = true;
    EXPECT_FALSE(input.close());
    EXPECT_TRUE(input.isOpen());
    EXPECT_FALSE(input.isStarted());
    driver->failClose = false;
    EXPECT_TRUE(input.close());
    EXPECT_TRUE(input.close());
    EXPECT_FALSE(input.isOpen());
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"open 0", "start", "reset", "close", "close"}));
    // Nothing reaches the closed input.
    driver->inject({{Driver::noteOn(noteC4), 1}});
    EXPECT_TRUE(host.soundsSoFar().empty());
}

// reset stops the device and turns its notes off. A message injected while stopped sounds nothing;
// after start, the same message sounds.
TEST_F(UiMIDIInputTest, aStoppedDeviceDeliversNothingUntilStarted)
{
    openKeyboard();
    play({{Driver::noteOn(noteC4), 1}});
    ASSERT_TRUE(input.reset());
    EXPECT_FALSE(input.isStarted());
    EXPECT_EQ(host.notesOff, 1);
    EXPECT_FALSE(host.heldKey(keyC4)) << "lit keys released";
    driver->inject({{Driver::noteOn(noteC4 + 1), 2}});
    EXPECT_EQ(host.soundsSoFar().size(), 1u);
    EXPECT_TRUE(input.start());
    driver->inject({{Driver::noteOn(noteC4 + 1), 3}});
    EXPECT_EQ(host.soundsSoFar().size(), 2u);
}

// Without a driver, open fails with the unavailable text and names no device. Polling and closing
// leave the input closed.
TEST_F(UiMIDIInputTest, withoutADriverOpenFailsQuietly)
{
    UiMIDIInput bare;
    EXPECT_FALSE(bare.open());
    EXPECT_EQ(narrow(bare.openFailureReason()), reasonText(UiMIDIInput::unavailableString));
    bare.pollDevices();
    EXPECT_FALSE(bare.isOpen());
    EXPECT_TRUE(bare.close());
}

} // namespace

namespace {

// The shell's event loop learns of every post on the posting thread, and
// what it drains arrives in order even when posts outrun the drains.
TEST(MpMidiHandOffQueueTest, wakesAfterEveryPostAndKeepsEverything)
{
    // The wake callback receives the data pointer registered with it. It records the thread it ran
    // on and counts its calls.
    struct Woken
    {
        std::atomic<int> count{0};
        std::thread::id thread;
    } woken;
    MpMidiHandOffQueue queue;
    queue.setWake(
        [](void* data) {
            Woken& w = *static_cast<Woken*>(data);
            w.thread = std::this_thread::get_id();
            ++w.count;
        },
        &woken);
    std::thread::id poster;
    std::thread sender([&] {
        poster = std::this_thread::get_id();
        // Each post carries timestamp i and a note-on message for key i mod 128, so take can check
        // the order.
        for (unsigned i = 0; i < 500; ++i)
            queue.post(i, 0x90u | (i % 128) << 8);
    });
    // Joining before the checks ensures all 500 wakes have run, each on the posting thread.
    sender.join();
    EXPECT_EQ(woken.count, 500);
    EXPECT_EQ(woken.thread, poster);
    EXPECT_EQ(queue.pending(), 500);
    unsigned timestamp = 0;
    unsigned message = 0;
    for (unsigned i = 0; i < 500; ++i) {
        ASSERT_TRUE(queue.take(timestamp, message));
        EXPECT_EQ(timestamp, i);
        EXPECT_EQ(message, 0x90u | (i % 128) << 8);
    }
    // take returns false once every message has been taken.
    EXPECT_FALSE(queue.take(timestamp, message));
}

} // namespace
