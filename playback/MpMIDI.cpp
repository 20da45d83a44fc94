#include "playback/MpMIDI.h"

#include "editing/EdCursor.h"
#include "editing/EdScoreFile.h"
#include "foundation/BcMidiBytes.h"
#include "foundation/BcString.h"
#include "model/MnCodes.h"
#include "model/MnGeneralMidi.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureMeter.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTempo.h"
#include "model/MnTicks.h"

#include <algorithm>

BC_IMPLEMENT_CREATABLE_CLASS(MpMIDI)

namespace {

constexpr int noteOffKind = 0x8;
constexpr int noteOnKind = 0x9;
constexpr int programKind = 0xC;
constexpr int releaseVelocity = 64;
constexpr int percussionChannel = 9;
constexpr std::uint32_t maxTempo = 0xFFFFFF;
// A meta event of type text with no text.
constexpr unsigned char emptyTextEvent[] = {0xFF, 0x01, 0x00};

} // namespace

MpMIDI::MpMIDI() = default;

MpMIDI::~MpMIDI() = default;

int MpMIDI::channelOfSlot(int slot)
{
    if (slot < 0)
        return 0;
    const int owned = slot % ownedChannels;
    return owned < percussionChannel ? owned : owned + 1;
}

std::uint32_t MpMIDI::tempoMicroseconds(int beatUnit, int beatsPerMinute)
{
    // Per quarter: a beat of beatUnit ticks lasts 60000000 / bpm microseconds.
    // Worked out whole, so that no beat unit divides by zero.
    if (beatUnit < 1 || beatsPerMinute < 1)
        return 500000;
    const unsigned long long value =
        (unsigned long long)MnTicksQuarter * 60000000ULL / ((unsigned long long)beatUnit * (unsigned)beatsPerMinute);
    if (value < 1)
        return 1;
    return value > maxTempo ? maxTempo : std::uint32_t(value);
}

void MpMIDI::timeSignatureBytes(int type, int& numerator, int& denominatorPower, int& clocks)
{
    numerator = 4;
    denominatorPower = 2;
    clocks = 24;
    switch (type) {
    case MnTime2_2:
    case MnTimeCut:
        numerator = 2;
        denominatorPower = 1;
        clocks = 48;
        break;
    case MnTime2_4:
        numerator = 2;
        break;
    case MnTime3_4:
        numerator = 3;
        break;
    case MnTime6_8:
        numerator = 6;
        denominatorPower = 3;
        clocks = 36;
        break;
    case MnTime9_8:
        numerator = 9;
        denominatorPower = 3;
        clocks = 36;
        break;
    case MnTime3_8:
        numerator = 3;
        denominatorPower = 3;
        clocks = 36;
        break;
    case MnTime6_4:
        numerator = 6;
        clocks = 36;
        break;
    case MnTime12_8:
        numerator = 12;
        denominatorPower = 3;
        clocks = 36;
        break;
    default:
        break;
    }
}

void MpMIDI::measureMeterBytes(const MnMeasure* measure, int& numerator, int& denominatorPower, int& clocks)
{
    // A pickup or another short bar sounds under the meter around it: no
    // time signature of its own length.
    measure = mnMeterMeasure(measure);
    const MnStaff* staff = measure->staff();
    const int code = staff ? staff->definitionAt(measure->startTime(), false)->time() : MnTimeCommon;
    timeSignatureBytes(code, numerator, denominatorPower, clocks);
    int beats = 0;
    int denominator = 0;
    // A measure shorter than its sign is written as the meter it is (7/8
    // under common time), so that every later bar line falls in place; one
    // longer stays under the sign the score shows, as in MusicXML.
    if (!mnOwnLengthMeter(measure, code, beats, denominator))
        return;
    numerator = beats;
    denominatorPower = 0;
    while ((1 << denominatorPower) < denominator)
        ++denominatorPower;
    // A click on each beat: a dotted one in a compound meter (15/8).
    const int beatClocks = std::max(1, 96 / denominator);
    clocks = denominator >= 8 && beats > 3 && beats % 3 == 0 ? 3 * beatClocks : beatClocks;
}

void MpMIDI::writeTimeSignatureEvent(BcFiler& track, std::uint32_t delta, int numerator, int denominatorPower,
                                     int clocks)
{
    writeDelta(track, delta);
    static const unsigned char timeSignature[] = {0xFF, 0x58, 0x04};
    track.writeBytes(timeSignature, int(sizeof timeSignature));
    writeByte(track, numerator);
    writeByte(track, denominatorPower);
    writeByte(track, clocks);
    writeByte(track, 8); // 32nd notes per quarter
    writtenNumerator = numerator;
    writtenDenominatorPower = denominatorPower;
}

void MpMIDI::writeMeterAtBarline()
{
    if (!exportedScore || !cursor())
        return;
    const MnStaff* staff = exportedScore->staff(0);
    const int staffTime = cursor()->time();
    const MnMeasure* measure = staff->measureAtTime(staffTime);
    if (!measure || measure->startTime() != staffTime)
        return;
    int numerator = 4;
    int power = 2;
    int clocks = 24;
    measureMeterBytes(measure, numerator, power, clocks);
    if (numerator != writtenNumerator || power != writtenDenominatorPower)
        writeTimeSignatureEvent(*trackBuffer, takeDelta(), numerator, power, clocks);
}

void MpMIDI::writeByte(BcFiler& filer, int value)
{
    if (!filer.writeByte(static_cast<unsigned char>(value)))
        failed = true;
}

void MpMIDI::writeDelta(BcFiler& filer, std::uint32_t delta)
{
    if (!BcMidiBytes::writeQuantity(filer, delta))
        failed = true;
}

std::uint32_t MpMIDI::takeDelta()
{
    // File times are taken whole and then subtracted, so that odd steps of
    // the grid never add up to a drift.
    const long long now = currentTime / deltaQuantum;
    const long long last = lastEventTime / deltaQuantum;
    lastEventTime = currentTime;
    long long delta = now - last;
    if (delta < 0) {
        failed = true;
        return 0;
    }
    // A silence longer than one delta time can say (a few long measures of
    // rest) is bridged by empty text events, each as far on as a delta
    // reaches; players and readers pass over them.
    while (delta > (long long)BcMidiBytes::maxQuantity && !failed) {
        writeDelta(*trackBuffer, BcMidiBytes::maxQuantity);
        for (unsigned char byte : emptyTextEvent)
            writeByte(*trackBuffer, byte);
        delta -= BcMidiBytes::maxQuantity;
    }
    return std::uint32_t(delta);
}

void MpMIDI::writeChannelEvent(BcFiler& track, std::uint32_t delta, int kind, int channel, int data1, int data2)
{
    writeDelta(track, delta);
    // The status byte goes with every event: running status is never used.
    writeByte(track, (kind << 4) | (channel & 0x0F));
    writeByte(track, data1 & 0x7F);
    if (kind != programKind)
        writeByte(track, data2 & 0x7F);
}

void MpMIDI::writeKeySignatureEvent(BcFiler& track, std::uint32_t delta, int channel, int key)
{
    writeDelta(track, delta);
    writeByte(track, 0xFF);
    writeByte(track, 0x20);
    writeByte(track, 0x01);
    writeByte(track, channel & 0x0F);
    writeDelta(track, 0);
    writeByte(track, 0xFF);
    writeByte(track, 0x59);
    writeByte(track, 0x02);
    writeByte(track, static_cast<signed char>(key) & 0xFF);
    writeByte(track, 0x00); // major
}

int MpMIDI::slotOf(int instrumentType) const
{
    const int code = instrumentType < 0 ? 0 : instrumentType;
    for (int i = 0; i < instruments.count(); ++i) {
        if (instruments[i] == code)
            return i;
    }
    return 0;
}

// Keyed by the code the performer passes, so that a part without an
// instrument (-1) meets the piano's channel, not whichever channel came first.
void MpMIDI::collectChannels(const MnScore* score)
{
    instruments.removeAll();
    channelKeys.removeAll();
    staffSlots.removeAll();
    for (int s = 0; s < score->staffCount(); ++s) {
        const int stored = score->part(s)->instrument();
        const int code = stored < 0 ? 0 : stored;
        int slot = instruments.indexOf(code);
        if (slot < 0) {
            slot = instruments.count();
            instruments.add(code);
            channelKeys.add(score->staff(s)->key());
        }
        staffSlots.add(slot);
    }
}

void MpMIDI::collectKeyChanges(const MnScore* score)
{
    keyChanges.removeAll();
    keyChanges.setSize(score->staffCount());
    for (int s = 0; s < score->staffCount(); ++s) {
        const MnStaff* staff = score->staff(s);
        BcArray<KeyChange>& changes = keyChanges[s];
        changes.removeAll();
        int keyBefore = staff->key();
        for (int c = 0; c < staff->changeCount(); ++c) {
            const MnStaffChange* change = staff->change(c);
            if (change->key() != keyBefore)
                changes.add(KeyChange{change->startTime(), change->key()});
            keyBefore = change->key();
        }
    }
}

void MpMIDI::writeHeader(BcFiler& file) const
{
    static const unsigned char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    file.writeBytes(header, int(sizeof header));
    BcMidiBytes::writeBigEndian(file, division, 2);
    static const unsigned char track[] = {'M', 'T', 'r', 'k'};
    file.writeBytes(track, int(sizeof track));
}

void MpMIDI::writeTrackStart(const MnScore* score)
{
    BcFiler& track = *trackBuffer;
    int numerator = 4;
    int power = 2;
    int clocks = 24;
    const MnStaff* first = score->staff(0);
    if (first->measureCount() > 0)
        measureMeterBytes(first->measure(0), numerator, power, clocks);
    else
        timeSignatureBytes(first->time(), numerator, power, clocks);
    writeTimeSignatureEvent(track, 0, numerator, power, clocks);

    int beatUnit = MnTicksQuarter;
    int beatsPerMinute = 96;
    if (score->tempoCount() > 0) {
        beatUnit = score->tempo(0)->beatUnit();
        beatsPerMinute = score->tempo(0)->beatsPerMinute();
    }
    static const unsigned char tempo[] = {0x00, 0xFF, 0x51, 0x03};
    track.writeBytes(tempo, int(sizeof tempo));
    BcMidiBytes::writeBigEndian(track, tempoMicroseconds(beatUnit, beatsPerMinute), 3);

    const int owned = instruments.count() < ownedChannels ? instruments.count() : ownedChannels;
    for (int slot = 0; slot < owned; ++slot)
        writeChannelEvent(track, 0, programKind, channelOfSlot(slot), instrumentToProgram(instruments[slot]), 0);
    for (int slot = 0; slot < owned; ++slot)
        writeKeySignatureEvent(track, 0, channelOfSlot(slot), channelKeys[slot]);
}

int MpMIDI::keyInForce(int staffIndex, int staffTime) const
{
    int key = exportedScore->staff(staffIndex)->key();
    const BcArray<KeyChange>& changes = keyChanges[staffIndex];
    for (int c = 0; c < changes.count() && changes[c].time <= staffTime; ++c)
        key = changes[c].key;
    return key;
}

// Key changes go before the first note event at or after their time (a
// change under a tied note waits for the next event), at most once per
// channel; a staff sharing another instrument's channel writes none. Times
// are those of the walked staff, so a change is found again after a repeat.
void MpMIDI::writeKeySignatureChanges()
{
    if (currentTime == lastEventTime || !exportedScore || !cursor())
        return;
    const int staffTime = cursor()->time();
    // Staff time runs with performance time unless a jump or repeat moved
    // the cursor: then each channel takes the key in force where it landed.
    const bool jumped = (long long)staffTime - lastStaffTime != currentTime - lastInstant;
    // The changes passed since the last event are due; after a jump only
    // one at the very time landed on.
    const int dueAfter = jumped ? staffTime - 1 : lastStaffTime;
    lastStaffTime = staffTime;
    lastInstant = currentTime;
    int writtenChannels = 0;
    if (jumped) {
        for (int s = 0; s < keyChanges.count(); ++s) {
            const int slot = staffSlots[s];
            if (slot >= ownedChannels)
                continue;
            const int channel = channelOfSlot(slot);
            // The channel's key is that of its first staff.
            if ((writtenChannels & (1 << channel)) != 0 || staffSlots.indexOf(slot) != s)
                continue;
            writtenChannels |= 1 << channel;
            const int key = keyInForce(s, staffTime);
            if (key != writtenKeys[channel])
                writeKeyOfSlot(slot, key);
        }
        writtenChannels = 0;
    }
    for (int s = 0; s < keyChanges.count(); ++s) {
        const int slot = staffSlots[s];
        if (slot >= ownedChannels)
            continue;
        // The last change at or before the staff time.
        const BcArray<KeyChange>& changes = keyChanges[s];
        int low = 0;
        int high = changes.count();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (changes[middle].time <= staffTime)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == 0 || changes[low - 1].time <= dueAfter)
            continue;
        const KeyChange& due = changes[low - 1];
        const int channel = channelOfSlot(slot);
        if ((writtenChannels & (1 << channel)) != 0)
            continue;
        writtenChannels |= 1 << channel;
        if (writtenKeys[channel] == due.key)
            continue;
        writeKeyOfSlot(slot, due.key);
    }
}

void MpMIDI::writeKeyOfSlot(int slot, int key)
{
    const int own = channelOfSlot(slot);
    for (int channel = 0; channel < channelCount; ++channel) {
        if (channel != own && lentTo[channel] != slot)
            continue;
        writtenKeys[channel] = key;
        writeKeySignatureEvent(*trackBuffer, takeDelta(), channel, key);
    }
}

int MpMIDI::channelForNote(int slot, int staff, int midiKey)
{
    auto heldByOthers = [&](int channel) {
        for (int holder : holders[channel][midiKey]) {
            if (holder != staff)
                return true;
        }
        return false;
    };
    const int own = channelOfSlot(slot);
    if (!heldByOthers(own))
        return own;
    for (int channel = 0; channel < channelCount; ++channel) {
        if (lentTo[channel] == slot && !heldByOthers(channel))
            return channel;
    }
    // A channel that no instrument owns: its program and key first.
    const int owned = instruments.count();
    if (slot >= ownedChannels || owned + lentCount >= ownedChannels)
        return own;
    const int channel = channelOfSlot(owned + lentCount);
    ++lentCount;
    lentTo[channel] = slot;
    writtenKeys[channel] = writtenKeys[own];
    writeChannelEvent(*trackBuffer, takeDelta(), programKind, channel, instrumentToProgram(instruments[slot]), 0);
    writeKeySignatureEvent(*trackBuffer, takeDelta(), channel, writtenKeys[own]);
    return channel;
}

void MpMIDI::noteOn(int instrumentType, int key, double velocity)
{
    if (!trackBuffer)
        return;
    writeKeySignatureChanges();
    int data = int(velocity * 127.0);
    data = data < 0 ? 0 : (data > 127 ? 127 : data);
    const int staff = soundingStaff();
    const int midiKey = (key + 21) & 0x7F;
    const int slot = slotOf(instrumentType);
    // A key that the pedal holds is let go when the piano strikes it again,
    // on each of the piano's channels: the performer gives its earlier
    // strikes no end of their own. Another instrument's note of the key
    // leaves the piano's sounding.
    if (instrumentType == pedalInstrument && isPedalHeld(key)) {
        const int own = channelOfSlot(slot);
        for (int channel = 0; channel < channelCount; ++channel) {
            if ((channel != own && lentTo[channel] != slot) || pedalled[channel][midiKey] == 0)
                continue;
            pedalled[channel][midiKey] = 0;
            if (holders[channel][midiKey].empty())
                writeChannelEvent(*trackBuffer, takeDelta(), noteOffKind, channel, midiKey, releaseVelocity);
        }
    }
    const int channel = channelForNote(slot, staff, midiKey) & 0x0F;
    std::vector<int>& held = holders[channel][midiKey];
    long long& struck = struckAt[channel][midiKey];
    if (!held.empty() && struck == currentTime) {
        // Struck already at this instant (a unison within the staff, or no
        // channel left to lend): one note.
        held.push_back(staff);
        return;
    }
    if (!held.empty())
        writeChannelEvent(*trackBuffer, takeDelta(), noteOffKind, channel, midiKey, releaseVelocity);
    held.push_back(staff);
    struck = currentTime;
    writeChannelEvent(*trackBuffer, takeDelta(), noteOnKind, channel, midiKey, data);
}

void MpMIDI::noteOff(int instrumentType, int key)
{
    if (!trackBuffer)
        return;
    writeKeySignatureChanges();
    const int slot = slotOf(instrumentType);
    const int own = channelOfSlot(slot);
    const int staff = soundingStaff();
    const int midiKey = (key + 21) & 0x7F;
    for (int channel = 0; channel < channelCount; ++channel) {
        if (channel != own && lentTo[channel] != slot)
            continue;
        std::vector<int>& held = holders[channel][midiKey];
        // The pedal lets go of what it held; a staff, of its own note.
        if (staff < 0) {
            if (pedalled[channel][midiKey] == 0)
                continue;
            pedalled[channel][midiKey] = 0;
        } else {
            auto holder = std::find(held.begin(), held.end(), staff);
            if (holder == held.end())
                continue;
            held.erase(holder);
        }
        // Another note of the key still sounds: the key stays down for it.
        if (held.empty() && pedalled[channel][midiKey] == 0)
            writeChannelEvent(*trackBuffer, takeDelta(), noteOffKind, channel, midiKey, releaseVelocity);
        if (staff >= 0)
            return;
    }
}

void MpMIDI::keyHeldByPedal(int key)
{
    if (!trackBuffer)
        return;
    const int staff = soundingStaff();
    const int midiKey = (key + 21) & 0x7F;
    for (int channel = 0; channel < channelCount; ++channel) {
        std::vector<int>& held = holders[channel][midiKey];
        auto holder = std::find(held.begin(), held.end(), staff);
        if (holder == held.end())
            continue;
        held.erase(holder);
        ++pedalled[channel][midiKey];
        return;
    }
}

bool MpMIDI::buildFile(MnScore* score, BcArray<unsigned char>& out)
{
    if (!score || score->staffCount() == 0)
        return false;
    failed = false;
    collectChannels(score);
    collectKeyChanges(score);
    for (int c = 0; c < channelCount; ++c) {
        writtenKeys[c] = 0;
        lentTo[c] = -1;
        for (int k = 0; k < midiKeys; ++k) {
            holders[c][k].clear();
            pedalled[c][k] = 0;
            struckAt[c][k] = 0;
        }
    }
    lentCount = 0;
    const int owned = instruments.count() < ownedChannels ? instruments.count() : ownedChannels;
    for (int slot = 0; slot < owned; ++slot)
        writtenKeys[channelOfSlot(slot)] = channelKeys[slot];

    BcMemoryFiler track;
    track.bytes().setGrowBy(1 << 16);
    exportedScore = score;
    trackBuffer = &track;
    writeTrackStart(score);

    // Leading grace notes sound before the first bar line: the performance
    // starts there, and the file counts its time from there.
    EdCursor performanceCursor;
    performanceCursor.setAtStaffStart(score->staff(0), -1);
    performanceCursor.setPosition(firstGridTime(score), 0, false);
    currentTime = 0;
    lastEventTime = 0;
    lastStaffTime = performanceCursor.time();
    lastInstant = 0;
    start(this, &performanceCursor, true);
    while (!isFinished() && !failed) {
        const int step = perform();
        // A performance that stands still would never end.
        if (step <= 0) {
            failed = true;
            break;
        }
        // The grid meets every bar line: a measure of another meter is
        // entered at a step.
        writeMeterAtBarline();
        currentTime += step;
    }
    reset();
    exportedScore = nullptr;
    trackBuffer = nullptr;

    static const unsigned char endOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
    track.writeBytes(endOfTrack, int(sizeof endOfTrack));
    if (failed)
        return false;

    BcMemoryFiler file;
    writeHeader(file);
    const BcArray<unsigned char>& trackBytes = track.bytes();
    if (!BcMidiBytes::writeBigEndian(file, std::uint32_t(trackBytes.count()), 4) ||
        !file.writeBytes(trackBytes.data(), trackBytes.count()))
        return false;
    const BcArray<unsigned char>& fileBytes = file.bytes();
    if (out.capacity() < out.count() + fileBytes.count())
        out.setCapacity(out.count() + fileBytes.count());
    for (int i = 0; i < fileBytes.count(); ++i)
        out.add(fileBytes[i]);
    return true;
}

bool MpMIDI::exportScore(const BcString& path, MnScore* score)
{
    BcArray<unsigned char> bytes;
    if (!buildFile(score, bytes))
        return false;
    return EdScoreFile::writeFile(path, bytes.data(), bytes.count());
}
