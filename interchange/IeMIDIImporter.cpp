#include "interchange/IeMIDIImporter.h"

#include "editing/EdContext.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcInputFile.h"
#include "foundation/BcMidiBytes.h"
#include "foundation/BcStringResources.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnGeneralMidi.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTempo.h"
#include "model/MnWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>
#include <unistd.h>

BC_IMPLEMENT_CREATABLE_CLASS(IeMIDIImporter)

namespace {

constexpr unsigned unableToOpen = 10067;      // "Unable to open the MIDI file"
constexpr unsigned unableToRead = 10068;      // "Unable to read the MIDI data"
constexpr unsigned unsupportedFormat = 10069; // "Unsupported MIDI format"

constexpr int channelCount = 16;
// MIDI note number of middle C: the lowest note of a pair's treble staff.
constexpr int middleC = 60;
// Key indices count piano keys from A0, MIDI note 21.
constexpr int lowestPianoNote = 21;
// A note held on this little past the next onset is played legato, and
// ends there.
constexpr long long legato = MnTicksSixteenth;

// Channel message kinds (the high nibble of a status byte).
constexpr int kindNoteOff = 0x8;
constexpr int kindNoteOn = 0x9;
constexpr int kindPolyPressure = 0xA;
constexpr int kindControlChange = 0xB;
constexpr int kindProgramChange = 0xC;
constexpr int kindChannelPressure = 0xD;
constexpr int kindPitchBend = 0xE;
constexpr int kindSystem = 0xF;

// Meta event types the importer reads.
constexpr int metaTrackName = 0x03;
constexpr int metaInstrumentName = 0x04;
constexpr int metaChannelPrefix = 0x20;
constexpr int metaEndOfTrack = 0x2F;
constexpr int metaTempo = 0x51;
constexpr int metaTimeSignature = 0x58;
constexpr int metaKeySignature = 0x59;

} // namespace

IeMIDIImporter::IeMIDIImporter() : staffChannels(8), openNotes(8) {}

IeMIDIImporter::~IeMIDIImporter() = default;

bool IeMIDIImporter::fail(unsigned stringId)
{
    if (error.isEmpty())
        error = BcStringResources::current().loadString(stringId);
    return false;
}

bool IeMIDIImporter::importFile(const BcString& path)
{
    BcArray<unsigned char> bytes;
    if (started)
        return fail(unableToRead);
    if (!BcInputFile::readAll(path, maxFileSize, bytes)) {
        // A file that opens but does not read whole is damaged, not missing.
        long long size = 0;
        const int descriptor = BcInputFile::open(path, maxFileSize, size);
        if (descriptor < 0)
            return fail(unableToOpen);
        ::close(descriptor);
        return fail(unableToRead);
    }
    QuorvaneDocument* document = EdContext::current().activeDocument();
    if (!document)
        return fail(unableToRead);
    return importBytes(bytes.data(), bytes.count(), *document);
}

bool IeMIDIImporter::importBytes(const unsigned char* data, int size, QuorvaneDocument& document)
{
    // One importer reads one file: what it gathered would mix into another.
    if (started || size < 0 || (size > 0 && !data))
        return fail(unableToRead);
    started = true;
    BcArray<unsigned char>& bytes = filer.bytes();
    bytes.setCapacity(size);
    if (bytes.capacity() < size)
        return fail(unableToRead);
    bytes.setSize(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size_t(size));
    filer.rewind();

    if (!readHeader())
        return fail(unableToRead);
    for (int track = 0; track < trackCount; ++track) {
        if (!readTrack())
            return fail(unableToRead);
    }
    if (!placeMusic())
        return fail(unableToRead);
    // A score without a single note is no import: no note ended, all were
    // dropped, or only key signatures came.
    if (!score || !hasNotes())
        return fail(unableToRead);

    finishScore();
    if (!document.addWork(score.get()))
        return fail(unableToRead);
    score.release();
    const BcArray<MnElement*>& order = document.displayOrder();
    if (!trackName.empty() && order.count() > 0 && order[0]->isKindOf(MnWork::staticClass()))
        static_cast<MnWork*>(order[0])->title = BcString(trackName.c_str());
    return true;
}

// ---------------------------------------------------------------------------
// The file's structure

bool IeMIDIImporter::readChunkId(std::string& id)
{
    // Four bytes as text; a zero byte ends it early.
    return readText(4, id);
}

bool IeMIDIImporter::readHeader()
{
    std::string id;
    std::uint32_t length = 0;
    std::uint32_t format = 0;
    std::uint32_t tracks = 0;
    std::uint32_t ticks = 0;
    if (!readChunkId(id) || id != "MThd")
        return false;
    if (!BcMidiBytes::readBigEndian(filer, 4, length) || length != 6)
        return false;
    if (!BcMidiBytes::readBigEndian(filer, 2, format))
        return false;
    if (format > 1)
        return fail(unsupportedFormat);
    if (!BcMidiBytes::readBigEndian(filer, 2, tracks) || !BcMidiBytes::readBigEndian(filer, 2, ticks))
        return false;
    // Frames per second and ticks per frame instead of ticks per quarter.
    if (ticks & 0x8000)
        return fail(unsupportedFormat);
    // Every time divides by it.
    if (ticks == 0)
        return false;
    trackCount = int(tracks);
    division = int(ticks);
    return true;
}

bool IeMIDIImporter::readTrack()
{
    std::string id;
    std::uint32_t length = 0;
    if (!readChunkId(id) || id != "MTrk")
        return false;
    // Lengths written wrong are common; the track ends at its end-of-track
    // event, or where the data ends. A length that leads exactly to the end
    // of the data or to the next track is right, though: a track that lacks
    // its end-of-track event ends there rather than read the next one as
    // its events, and one that ends early goes on there.
    if (!BcMidiBytes::readBigEndian(filer, 4, length))
        return false;
    const BcArray<unsigned char>& bytes = filer.bytes();
    const long long declaredEnd = (long long)filer.position() + length;
    const bool endIsKnown =
        declaredEnd == bytes.count() ||
        (declaredEnd + 4 <= bytes.count() && std::memcmp(bytes.data() + declaredEnd, "MTrk", 4) == 0);
    trackTime = 0;
    endOfTrack = false;
    ++trackIndex;
    while (!endOfTrack && !filer.isAtEnd() && !(endIsKnown && filer.position() >= declaredEnd)) {
        std::uint32_t delta = 0;
        unsigned char first = 0;
        if (!BcMidiBytes::readQuantity(filer, delta) || !filer.readByte(first))
            return false;
        // At most four bytes a delta and one event per byte of the file:
        // the sum stays far inside 64 bits.
        trackTime += delta;
        bool ok = true;
        if (first == 0xFF)
            ok = readMetaEvent();
        else if (first == 0xF0 || first == 0xF7)
            ok = readSystemExclusive(); // F7: a packet of a divided message, or an escape
        else
            ok = readChannelEvent(first);
        if (!ok)
            return false;
    }
    if (endIsKnown && filer.position() < declaredEnd && !skipBytes(int(declaredEnd - filer.position())))
        return false;
    return endOpenNotes();
}

bool IeMIDIImporter::readLength(int& length)
{
    std::uint32_t value = 0;
    if (!BcMidiBytes::readQuantity(filer, value))
        return false;
    const long long left = (long long)filer.bytes().count() - filer.position();
    if ((long long)value > left)
        return false;
    length = int(value);
    return true;
}

bool IeMIDIImporter::skipBytes(int count)
{
    unsigned char byte = 0;
    for (int i = 0; i < count; ++i) {
        if (!filer.readByte(byte))
            return false;
    }
    return true;
}

bool IeMIDIImporter::readText(int length, std::string& text)
{
    std::string value;
    value.reserve(size_t(length));
    bool ended = false;
    for (int i = 0; i < length; ++i) {
        unsigned char byte = 0;
        if (!filer.readByte(byte))
            return false;
        if (byte == 0)
            ended = true;
        if (!ended)
            value.push_back(char(byte));
    }
    text = std::move(value);
    return true;
}

bool IeMIDIImporter::readSystemExclusive()
{
    int length = 0;
    return readLength(length) && skipBytes(length);
}

bool IeMIDIImporter::readMetaEvent()
{
    unsigned char type = 0;
    int length = 0;
    if (!filer.readByte(type) || !readLength(length))
        return false;
    switch (type) {
    case metaTrackName: {
        std::string text;
        if (!readText(length, text))
            return false;
        // Only the file's first name counts; an empty event names nothing.
        if (length > 0 && !hasTrackName) {
            trackName = std::move(text);
            hasTrackName = true;
        }
        return true;
    }
    case metaInstrumentName: {
        std::string text;
        if (!readText(length, text))
            return false;
        if (length > 0 && !hasInstrumentName[channelPrefix]) {
            instrumentNames[channelPrefix] = std::move(text);
            hasInstrumentName[channelPrefix] = true;
        }
        return true;
    }
    case metaChannelPrefix: {
        std::uint32_t channel = 0;
        if (length != 1 || !BcMidiBytes::readBigEndian(filer, 1, channel))
            return false;
        // A channel the format does not have leaves the prefix in force.
        if (channel < channelCount)
            channelPrefix = int(channel);
        return true;
    }
    case metaEndOfTrack:
        if (length != 0)
            return false;
        endOfTrack = true;
        return true;
    case metaTempo: {
        std::uint32_t tempo = 0;
        if (length != 3 || !BcMidiBytes::readBigEndian(filer, 3, tempo))
            return false;
        // A track that states its tempo again changes nothing; only the
        // changes need keeping, however many events a file holds.
        if (tempos.isEmpty() || tempos[tempos.count() - 1].value != tempo || tempos[tempos.count() - 1].time > trackTime)
            tempos.add(MetaValue{trackTime, tempo});
        return true;
    }
    case metaTimeSignature: {
        std::uint32_t numerator = 0;
        std::uint32_t power = 0;
        if (length != 4 || !BcMidiBytes::readBigEndian(filer, 1, numerator) ||
            !BcMidiBytes::readBigEndian(filer, 1, power) || !skipBytes(2))
            return false;
        const std::uint32_t meter = numerator << 8 | power;
        if (meters.isEmpty() || meters[meters.count() - 1].value != meter || meters[meters.count() - 1].time > trackTime)
            meters.add(MetaValue{trackTime, meter});
        return true;
    }
    case metaKeySignature: {
        std::uint32_t fifths = 0;
        if (length != 2 || !BcMidiBytes::readBigEndian(filer, 1, fifths) || !skipBytes(1))
            return false;
        return setKeySignature(channelPrefix, int(static_cast<signed char>(fifths)));
    }
    default:
        return skipBytes(length);
    }
}

bool IeMIDIImporter::readDataByte(int& value)
{
    unsigned char byte = 0;
    if (!filer.readByte(byte))
        return false;
    value = byte & 0x7F;
    return true;
}

bool IeMIDIImporter::readChannelEvent(unsigned char first)
{
    int data = 0;
    if (first & 0x80) {
        // Meta (FF) and system-exclusive (F0) events are read elsewhere;
        // every other system message is outside what a file may hold here.
        if ((first >> 4) == kindSystem)
            return false;
        runningKind = first >> 4;
        runningChannel = first & 0x0F;
        if (!readDataByte(data))
            return false;
    } else {
        // A data byte with no status to run on.
        if (runningKind == 0)
            return false;
        data = first;
    }

    int second = 0;
    switch (runningKind) {
    case kindNoteOff:
        return readDataByte(second) && noteOff(data);
    case kindNoteOn:
        if (!readDataByte(second))
            return false;
        return second > 0 ? noteOn(data) : noteOff(data);
    case kindPolyPressure:
    case kindControlChange:
    case kindPitchBend:
        return readDataByte(second);
    case kindProgramChange:
        programs[runningChannel] = data;
        return true;
    case kindChannelPressure:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// The music

bool IeMIDIImporter::modelTime(long long fileTime, int& ticks) const
{
    // Beyond this the product would not matter: no division brings it back
    // under the longest staff.
    if (fileTime < 0 || fileTime > (1LL << 32))
        return false;
    const long long value = fileTime * MnTicksQuarter / division;
    if (value > MnMaxStaffTicks)
        return false;
    ticks = int(value);
    return true;
}

int IeMIDIImporter::quantisedDuration(long long ticks)
{
    // The longest value the score holds that the note fills: plain or
    // dotted (a note held three beats is a dotted half, not a half), no
    // tuplets.
    static const int values[] = {MnTicksPerWhole,       MnTicksHalf * 3 / 2,    MnTicksHalf,
                                 MnTicksQuarter * 3 / 2, MnTicksQuarter,         MnTicksEighth * 3 / 2,
                                 MnTicksEighth,         MnTicksSixteenth * 3 / 2, MnTicksSixteenth,
                                 MnTicks32nd * 3 / 2,   MnTicks32nd,            MnTicks64th * 3 / 2,
                                 MnTicks64th};
    for (int value : values) {
        if (ticks >= value)
            return value;
    }
    // Shorter than a sixty-fourth: written as a quarter.
    return MnTicksQuarter;
}

bool IeMIDIImporter::isKeyboardProgram(int program)
{
    // The pianos and the organs of the General MIDI programs.
    return (program >= 0 && program <= 7) || (program >= 16 && program <= 20);
}

int IeMIDIImporter::timeSignatureType(int numerator, int denominatorPower)
{
    struct Meter
    {
        int numerator;
        int power;
        int type;
    };
    static const Meter meters[] = {
        {2, 1, MnTime2_2}, {2, 2, MnTime2_4}, {3, 2, MnTime3_4}, {3, 3, MnTime3_8},  {4, 2, MnTime4_4},
        {6, 3, MnTime6_8}, {6, 2, MnTime6_4}, {9, 3, MnTime9_8}, {12, 3, MnTime12_8},
    };
    for (const Meter& meter : meters) {
        if (meter.numerator == numerator && meter.power == denominatorPower)
            return meter.type;
    }
    return -1;
}

int IeMIDIImporter::findStaff(int channel) const
{
    return staffChannels.indexOf(channel);
}

bool IeMIDIImporter::isPairUpper(int staff) const
{
    return staff >= 0 && staff + 1 < staffChannels.count() && staffChannels[staff + 1] == staffChannels[staff] &&
           (staff == 0 || staffChannels[staff - 1] != staffChannels[staff]);
}

bool IeMIDIImporter::createScore(int channel)
{
    score = std::make_unique<MnScore>();
    if (isKeyboardProgram(programs[channel])) {
        MnStaff* bass = score->insertStaff(1);
        if (!bass)
            return false;
        bass->setClef(MnClefBass);
        staffChannels.add(channel);
    }
    return true;
}

int IeMIDIImporter::staffIndex(int channel)
{
    const int found = findStaff(channel);
    if (found >= 0)
        return found;
    staffChannels.add(channel);
    if (!score) {
        if (!createScore(channel))
            return -1;
    } else {
        if (!score->insertStaff(-1))
            return -1;
        if (isKeyboardProgram(programs[channel])) {
            MnStaff* bass = score->insertStaff(-1);
            if (!bass)
                return -1;
            bass->setClef(MnClefBass);
            staffChannels.add(channel);
        }
    }
    // The channel's program plays its staves, in the score and in what it
    // is written to.
    if (programs[channel] >= 0 && programs[channel] <= 127) {
        const int instrument = programInstrumentCode(programs[channel]);
        for (int s = 0; s < staffChannels.count() && s < score->staffCount(); ++s) {
            if (staffChannels[s] == channel)
                score->part(s)->setInstrument(instrument);
        }
    }
    return findStaff(channel);
}

bool IeMIDIImporter::noteOn(int key)
{
    // The key sounds already: the second strike has no note of its own to
    // end, so it is dropped and counted.
    for (int i = 0; i < openNotes.count(); ++i) {
        if (openNotes[i].channel == runningChannel && openNotes[i].key == key) {
            ++repeatedNoteOns;
            return true;
        }
    }
    // A melody's next note ends the one still sounding on a channel of one
    // staff, so that the key may sound again; the hands of a pair are
    // parted, and their notes ended, once the whole file is read.
    for (int i = 0; i < openNotes.count();) {
        const MidiOpenNote& open = openNotes[i];
        if (open.channel == runningChannel && open.start < trackTime) {
            const int staff = staffIndex(runningChannel);
            if (staff < 0)
                return fail(unableToRead);
            if (!isPairUpper(staff)) {
                if (!noteOff(open.key))
                    return false;
                continue; // noteOff took the record out
            }
        }
        ++i;
    }
    openNotes.add(MidiOpenNote{runningChannel, key, trackTime});
    return true;
}

bool IeMIDIImporter::noteOff(int key)
{
    int index = -1;
    for (int i = 0; i < openNotes.count() && index < 0; ++i) {
        if (openNotes[i].channel == runningChannel && openNotes[i].key == key)
            index = i;
    }
    if (index < 0)
        return true;
    const long long start = openNotes[index].start;
    openNotes.removeAt(index);

    // A note off in a later track may come before its note started.
    const long long length = trackTime - start;
    if (length <= 0) {
        ++notesWithoutLength;
        return true;
    }
    // The score's keys are the piano's.
    if (key < lowestPianoNote || key > lowestPianoNote + MnHighestKey) {
        ++notesOffTheKeyboard;
        return true;
    }
    int onset = 0;
    if (!modelTime(start, onset))
        return fail(unableToRead);
    // Anything from a whole note up is written in tied wholes as far as the
    // longest staff; the cap keeps the product in range.
    const long long clipped = length < (1LL << 32) ? length : (1LL << 32);
    const long long duration = std::min<long long>(clipped * MnTicksQuarter / division, MnMaxStaffTicks);
    if (duration <= 0)
        return true;
    const int staff = staffIndex(runningChannel);
    if (staff < 0)
        return fail(unableToRead);
    placements.add(Placement{staff, onset, key - lowestPianoNote, int(duration), trackIndex, 0});
    return true;
}

bool IeMIDIImporter::endOpenNotes()
{
    const int channel = runningChannel;
    while (!openNotes.isEmpty()) {
        runningChannel = openNotes[0].channel;
        if (openNotes[0].start < trackTime)
            ++unreleasedNotes;
        if (!noteOff(openNotes[0].key))
            return false;
    }
    runningChannel = channel;
    return true;
}

bool IeMIDIImporter::setKeySignature(int channel, int fifths)
{
    // The model's key tables go no further.
    if (!mnIsKeySignature(fifths))
        return true;
    int time = 0;
    if (!modelTime(trackTime, time))
        return fail(unableToRead);
    const int first = staffIndex(channel);
    if (first < 0)
        return fail(unableToRead);
    if (time > reachedTime)
        reachedTime = time;
    // The channel's staves: one, or the two of a pair side by side.
    const int last = isPairUpper(first) ? first + 1 : first;
    for (int staff = first; staff <= last; ++staff)
        placements.add(Placement{staff, time, fifths, 0, trackIndex, 0});
    return true;
}

bool IeMIDIImporter::firstInTime(const BcArray<MetaValue>& values, std::uint32_t& first, int& changes)
{
    if (values.isEmpty())
        return false;
    // In time order, file order among equal times: the file's own order
    // decides which of two events at one time is in force.
    std::vector<MetaValue> sorted(values.data(), values.data() + values.count());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MetaValue& a, const MetaValue& b) { return a.time < b.time; });
    first = sorted.front().value;
    changes = 0;
    for (size_t i = 1; i < sorted.size(); ++i)
        changes += sorted[i].value != sorted[i - 1].value ? 1 : 0;
    return true;
}

void IeMIDIImporter::partHands(int upper, std::vector<Placement*>& notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const Placement* a, const Placement* b) {
        return a->time < b->time || (a->time == b->time && a->pitch < b->pitch);
    });
    // Two tracks of the channel: a hand each.
    int tracks[2] = {-1, -1};
    long long pitchSums[2] = {0, 0};
    long long counts[2] = {0, 0};
    bool twoTracks = true;
    for (const Placement* note : notes) {
        int slot = -1;
        if (tracks[0] < 0 || note->track == tracks[0])
            slot = 0;
        else if (tracks[1] < 0 || note->track == tracks[1])
            slot = 1;
        if (slot < 0) {
            twoTracks = false;
            break;
        }
        tracks[slot] = note->track;
        pitchSums[slot] += note->pitch;
        ++counts[slot];
    }
    if (twoTracks && counts[1] > 0) {
        const bool firstIsUpper = pitchSums[0] * counts[1] >= pitchSums[1] * counts[0];
        for (Placement* note : notes)
            note->staff = upper + ((note->track == tracks[0]) == firstIsUpper ? 0 : 1);
        return;
    }

    // Chord by chord (the notes struck together), the lowest notes go to the
    // lower hand and the rest to the upper, split where the cost is least:
    // each note costs its distance from where its hand played last (or
    // rests, about an octave either side of middle C, when it has been
    // silent a while) and a little more on the far side of middle C; a
    // hand still holding a note costs more, as striking it would end that
    // note, and a hand cannot stretch past its span.
    struct Hand
    {
        double reference;
        long long lastTime = -1;
        long long soundingUntil = -1;
    };
    const double home[2] = {67.0, 52.0};
    Hand hand[2] = {{home[0], -1, -1}, {home[1], -1, -1}};
    constexpr long long restingAfter = 2LL * MnTicksPerWhole;
    // A note held on this far past a new onset is a note the hand still holds.
    constexpr long long holding = MnTicksSixteenth;
    constexpr double otherSide = 4.0;
    constexpr double held = 16.0;
    constexpr int handSpan = 14;
    constexpr double beyondSpan = 1000.0;
    for (size_t i = 0; i < notes.size();) {
        size_t end = i;
        while (end < notes.size() && notes[end]->time == notes[i]->time)
            ++end;
        const long long time = notes[i]->time;
        double reference[2];
        bool busy[2];
        for (int h = 0; h < 2; ++h) {
            const bool resting = hand[h].soundingUntil <= time &&
                                 (hand[h].lastTime < 0 || time - hand[h].lastTime > restingAfter);
            reference[h] = resting ? home[h] : hand[h].reference;
            busy[h] = hand[h].soundingUntil > time + holding;
        }
        auto keyOf = [&](size_t n) { return notes[n]->pitch + lowestPianoNote; };
        size_t bestSplit = i;
        double bestCost = 0.0;
        size_t belowMiddleC = i;
        while (belowMiddleC < end && keyOf(belowMiddleC) < middleC)
            ++belowMiddleC;
        // What the notes below each split cost in the lower hand, and those
        // from it on in the upper: one pass each, however large the chord.
        std::vector<double> lowerUpTo(end - i + 1, 0.0);
        std::vector<double> upperFrom(end - i + 1, 0.0);
        for (size_t n = i; n < end; ++n)
            lowerUpTo[n - i + 1] = lowerUpTo[n - i] + std::abs(keyOf(n) - reference[1]) +
                                   (keyOf(n) >= middleC ? otherSide : 0.0);
        for (size_t n = end; n-- > i;)
            upperFrom[n - i] = upperFrom[n - i + 1] + std::abs(keyOf(n) - reference[0]) +
                               (keyOf(n) < middleC ? otherSide : 0.0);
        for (size_t split = i; split <= end; ++split) {
            double cost = lowerUpTo[split - i] + upperFrom[split - i];
            if (split > i) {
                cost += busy[1] ? held : 0.0;
                cost += keyOf(split - 1) - keyOf(i) > handSpan ? beyondSpan : 0.0;
            }
            if (split < end) {
                cost += busy[0] ? held : 0.0;
                cost += keyOf(end - 1) - keyOf(split) > handSpan ? beyondSpan : 0.0;
            }
            // Equal costs part at middle C.
            const auto fromMiddle = [&](size_t at) {
                return at > belowMiddleC ? at - belowMiddleC : belowMiddleC - at;
            };
            if (split == i || cost < bestCost || (cost == bestCost && fromMiddle(split) < fromMiddle(bestSplit))) {
                bestCost = cost;
                bestSplit = split;
            }
        }
        double sums[2] = {0.0, 0.0};
        int counts[2] = {0, 0};
        for (size_t n = i; n < end; ++n) {
            const int h = n < bestSplit ? 1 : 0;
            notes[n]->staff = upper + h;
            sums[h] += keyOf(n);
            ++counts[h];
            hand[h].soundingUntil = std::max<long long>(hand[h].soundingUntil, time + notes[n]->length);
        }
        for (int h = 0; h < 2; ++h) {
            if (counts[h] == 0)
                continue;
            hand[h].reference = sums[h] / counts[h];
            hand[h].lastTime = time;
        }
        i = end;
    }
}

void IeMIDIImporter::chooseVoices(const std::vector<Placement*>& notes)
{
    struct Voice
    {
        long long start = -1;
        long long end = -1;
        int length = 0;
    };
    Voice voices[MnMeasure::voiceCount];
    for (Placement* note : notes) {
        int chosen = 0;
        for (int v = MnMeasure::voiceCount - 1; v >= 0; --v) {
            const Voice& voice = voices[v];
            const bool free = voice.end <= note->time + legato ||
                              (voice.start == note->time && std::abs(voice.length - note->length) <= legato);
            if (free)
                chosen = v;
        }
        note->voice = chosen;
        voices[chosen] = Voice{note->time, (long long)note->time + note->length, note->length};
    }
}

int IeMIDIImporter::endAtNextOnset(std::vector<Placement*>& notes)
{
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Placement* a, const Placement* b) { return a->time < b->time; });
    int endedEarly = 0;
    long long nextOnset = -1;
    for (size_t i = notes.size(); i-- > 0;) {
        // The onset after this note's time: the chord of this time keeps
        // the one after it.
        if (i + 1 < notes.size() && notes[i + 1]->time > notes[i]->time)
            nextOnset = notes[i + 1]->time;
        const long long end = (long long)notes[i]->time + notes[i]->length;
        if (nextOnset >= 0 && end > nextOnset) {
            endedEarly += end - nextOnset > legato ? 1 : 0;
            notes[i]->length = int(nextOnset - notes[i]->time);
        }
    }
    return endedEarly;
}

namespace {

// The beat that holds a time: a quarter from the start of its measure, or
// what is left of the measure after its last whole quarter.
struct Beat
{
    long long start;
    int length;
};

Beat beatAt(long long time, int measureTicks)
{
    const long long measureStart = time / measureTicks * measureTicks;
    const long long start = measureStart + (time - measureStart) / MnTicksQuarter * MnTicksQuarter;
    const long long left = measureStart + measureTicks - start;
    return Beat{start, int(left < MnTicksQuarter ? left : MnTicksQuarter)};
}

// The nearest multiple of the step.
long long nearestStep(long long ticks, int step)
{
    const long long shifted = ticks + step / 2;
    return (shifted >= 0 ? shifted / step : -((-shifted + step - 1) / step)) * step;
}

// Steps of plain values and of triplets, coarsest first; the edit grid
// takes any onset.
constexpr int grids[] = {MnTicksQuarter, MnTicksEighth, MnTicksQuarter / 3, MnTicksSixteenth,
                         MnTicksEighth / 3, MnTicks32nd, MnTicks64th, MnEditGrid};

bool isTripletStep(int step)
{
    return step == MnTicksQuarter / 3 || step == MnTicksEighth / 3;
}

// The coarsest step whose multiples every onset of the beat lies close to
// (a sixth of the step either way), as played music lies off any grid.
// Triplets only fill a whole quarter, and their onsets stay inside it.
int beatStep(const Beat& beat, const std::vector<int>& onsets)
{
    for (const int step : grids) {
        if (step == MnEditGrid)
            return step;
        const bool triplet = isTripletStep(step);
        if (step > beat.length || (triplet && beat.length != MnTicksQuarter))
            continue;
        bool fits = true;
        for (size_t i = 0; i < onsets.size() && fits; ++i) {
            const long long relative = onsets[i] - beat.start;
            const long long nearest = nearestStep(relative, step);
            fits = std::abs(relative - nearest) <= step / 6 && nearest >= 0 &&
                   (triplet ? nearest < beat.length : nearest <= beat.length);
        }
        if (fits)
            return step;
    }
    return MnEditGrid;
}

} // namespace

bool IeMIDIImporter::writeNotes(int measureTicks, std::vector<WrittenNote>& written)
{
    std::vector<std::vector<Placement*>> staves(size_t(score->staffCount()));
    for (int i = 0; i < placements.count(); ++i) {
        Placement& placement = placements[i];
        if (placement.length > 0 && placement.staff >= 0 && placement.staff < score->staffCount())
            staves[size_t(placement.staff)].push_back(&placement);
    }
    for (int s = 0; s + 1 < score->staffCount(); ++s) {
        if (!isPairUpper(s))
            continue;
        partHands(s, staves[size_t(s)]);
        std::vector<Placement*>& upper = staves[size_t(s)];
        auto lower = std::stable_partition(upper.begin(), upper.end(),
                                           [s](const Placement* note) { return note->staff == s; });
        staves[size_t(s) + 1].assign(lower, upper.end());
        upper.erase(lower, upper.end());
    }

    for (int s = 0; s < score->staffCount(); ++s) {
        std::vector<Placement*>& staffNotes = staves[size_t(s)];
        std::stable_sort(staffNotes.begin(), staffNotes.end(),
                         [](const Placement* a, const Placement* b) { return a->time < b->time; });
        chooseVoices(staffNotes);
        for (int v = 0; v < MnMeasure::voiceCount; ++v) {
            std::vector<Placement*> notes;
            for (Placement* note : staffNotes) {
                if (note->voice == v)
                    notes.push_back(note);
            }
            if (!writeVoice(s, v, measureTicks, notes, written))
                return false;
        }
    }
    return true;
}

bool IeMIDIImporter::writeVoice(int s, int v, int measureTicks, std::vector<Placement*>& notes,
                                std::vector<WrittenNote>& written)
{
    // A note this close before a beat is played early: it belongs to it.
    constexpr int early = MnTicks64th;
    notesEndedEarly += endAtNextOnset(notes);
    // Each beat's step, in time order.
    struct BeatStep
    {
        Beat beat;
        int step;
        size_t first;
        size_t end;
    };
    std::vector<BeatStep> beats;
    std::vector<int> onsets;
    for (size_t i = 0; i < notes.size();) {
        const Beat beat = beatAt((long long)notes[i]->time + early, measureTicks);
        size_t end = i;
        onsets.clear();
        while (end < notes.size() && beatAt((long long)notes[end]->time + early, measureTicks).start == beat.start)
            onsets.push_back(notes[end++]->time);
        beats.push_back(BeatStep{beat, beatStep(beat, onsets), i, end});
        i = end;
    }
    // A plain note ends where the next beat of triplets starts.
    std::vector<long long> tripletsFrom(beats.size(), -1);
    for (size_t b = beats.size(); b-- > 1;)
        tripletsFrom[b - 1] = isTripletStep(beats[b].step) ? beats[b].beat.start : tripletsFrom[b];
    for (size_t b = 0; b < beats.size(); ++b) {
        const BeatStep& each = beats[b];
        const bool triplet = isTripletStep(each.step);
        for (size_t i = each.first; i < each.end; ++i) {
            const Placement* note = notes[i];
            const long long at = each.beat.start + nearestStep(note->time - each.beat.start, each.step);
            if (triplet) {
                // Three notes in the time of two: each step is written
                // as half again as long, and a note holds at most the
                // steps left in its triplet.
                const int slot = int((at - each.beat.start) / each.step);
                const int left = 3 - slot % 3;
                const long long steps = std::max<long long>(1, nearestStep(note->length, each.step) / each.step);
                const int held = int(std::min<long long>({steps, left, 2}));
                written.push_back(WrittenNote{s, v, int(at), note->pitch, held * each.step * 3 / 2,
                                              held * each.step, false, int(each.beat.start), each.step});
                continue;
            }
            long long left = note->length;
            if (tripletsFrom[b] > at && at + left > tripletsFrom[b])
                left = tripletsFrom[b] - at;
            // A note held longer than a whole goes on in tied values, as
            // long as it lasts to the nearest value the score holds.
            long long from = at;
            for (bool tied = false; left > 0; tied = true) {
                if (tied && left < MnTicks64th)
                    break;
                const int value = quantisedDuration(left);
                if (from + value > MnMaxStaffTicks)
                    return false;
                written.push_back(WrittenNote{s, v, int(from), note->pitch, value, value, tied, -1, 0});
                left -= value;
                from += value;
                if (value < MnTicksPerWhole)
                    break;
            }
        }
    }
    return true;
}

// The model carries a value past the bar line spelled in the key of each
// measure it reaches; a tie joins one written note, so the pieces tied on
// take the spelling the note started with.
static void keepSpellingTiedOn(const MnNote* first)
{
    const int key = first->keyNumber();
    const int alteration = first->effectiveAccidental();
    for (MnChord* next = first->chord()->nextChord(); next; next = next->nextChord()) {
        MnNote* tiedOn = nullptr;
        for (int n = 0; n < next->noteCount() && !tiedOn; ++n) {
            MnNote* note = next->note(n);
            if (note->isTied() && note->keyNumber() == key)
                tiedOn = note;
        }
        if (!tiedOn)
            return;
        if (tiedOn->step() != first->step() || tiedOn->octave() != first->octave()) {
            tiedOn->setStep(first->step());
            tiedOn->setOctave(first->octave());
            tiedOn->setAlteration(alteration);
            next->sortNotes();
        }
    }
}

void IeMIDIImporter::placeNotes(const std::vector<WrittenNote>& written)
{
    // The beats of triplets made so far, and those the score refused.
    std::set<std::pair<int, int>> made;
    std::set<std::pair<int, int>> refused;
    for (const WrittenNote& note : written) {
        MnStaff* staff = score->staff(note.staff);
        // The measure holding the onset, by the kept start times.
        int low = 0;
        int high = staff->measureCount() - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (staff->measureStartTime(middle) <= note.time)
                low = middle;
            else
                high = middle - 1;
        }
        MnMeasure* measure = staff->measure(low);
        const int measureStart = staff->measureStartTime(low);
        int time = note.time;
        int value = note.value;
        if (note.tripletBeat >= 0) {
            const std::pair<int, int> beat{note.staff * MnMeasure::voiceCount + note.voice, note.tripletBeat};
            if (!made.count(beat) && !refused.count(beat)) {
                // Triplets of eighths fill the quarter; of sixteenths, each
                // eighth of it.
                const int span = note.tripletStep * 3 / 2 * 2;
                bool all = true;
                for (int from = note.tripletBeat; from < note.tripletBeat + MnTicksQuarter && all; from += span)
                    all = measure->makeTuplet(note.voice, from - measureStart, span, 3, false);
                (all ? made : refused).insert(beat);
            }
            if (refused.count(beat)) {
                // Kept as the nearest plain values.
                time = (time + MnEditGrid / 2) / MnEditGrid * MnEditGrid;
                value = quantisedDuration(note.sounding);
            }
        }
        // A key off the piano is lost, as the model cannot write it. A note
        // of two steps of a triplet that the score will not join keeps the
        // first.
        const bool inTriplet =
            note.tripletBeat >= 0 && made.count({note.staff * MnMeasure::voiceCount + note.voice, note.tripletBeat});
        const int step = note.tripletStep * 3 / 2;
        MnNote* placed = measure->addNoteByKey(note.voice, time - measureStart, note.pitch, value, note.tied);
        if (!placed && inTriplet && value > step)
            measure->addNoteByKey(note.voice, time - measureStart, note.pitch, step, note.tied);
        else if (placed && time + value > measureStart + measure->length())
            keepSpellingTiedOn(placed);
    }
}

bool IeMIDIImporter::placeMusic()
{
    if (!score)
        return true;
    int meterChanges = 0;
    int tempoChanges = 0;
    std::uint32_t tempo = 0;
    if (firstInTime(tempos, tempo, tempoChanges) && tempo != 0) {
        MnTempo* mark = score->tempo(0);
        mark->setBeatUnit(MnTicksQuarter);
        // A tempo the mark cannot count keeps the mark's own.
        mark->setBeatsPerMinute(int(60000000u / tempo));
        mark->buildTempoText();
    }
    std::uint32_t meter = 0;
    if (firstInTime(meters, meter, meterChanges)) {
        const int type = timeSignatureType(int(meter >> 8), int(meter & 0xFF));
        if (type >= 0)
            score->staff(0)->setTime(type);
    }
    MnStaff* first = score->staff(0);
    const int measureTicks = first->measure(0)->length();
    if (measureTicks <= 0)
        return false;
    std::vector<WrittenNote> written;
    if (!writeNotes(measureTicks, written))
        return false;
    composeLeftOutText(meterChanges, tempoChanges);
    // The measures must reach every note's end, so that a value crossing
    // the last bar line is tied into the next measure rather than cut there.
    for (const WrittenNote& note : written)
        reachedTime = std::max(reachedTime, note.time + note.sounding - 1);
    while (reachedTime >= first->totalTicks()) {
        // Each column takes the meter in force at the staff's last measure.
        if (!score->insertMeasure(-1))
            return false;
    }
    for (int i = 0; i < placements.count(); ++i) {
        const Placement& placement = placements[i];
        if (placement.length > 0)
            continue;
        MnStaff* staff = score->staff(placement.staff);
        // A change already at the time keeps its key.
        if (placement.time == 0)
            staff->setKey(placement.pitch);
        else if (staff->insertStaffChange(placement.time))
            staff->definitionAt(placement.time, true)->setKey(placement.pitch);
    }
    placeNotes(written);
    return true;
}

void IeMIDIImporter::composeLeftOutText(int meterChanges, int tempoChanges)
{
    auto counted = [](int count, const char* one, const char* many) {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    };
    std::string text;
    if (meterChanges > 0 || tempoChanges > 0) {
        std::string kinds;
        if (meterChanges > 0)
            kinds = counted(meterChanges, "later time signature", "later time signatures");
        if (tempoChanges > 0)
            kinds += (kinds.empty() ? "" : " and ") + counted(tempoChanges, "tempo change", "tempo changes");
        text = kinds + (meterChanges + tempoChanges == 1 ? " was not kept" : " were not kept");
    }
    auto addLine = [&](int count, const char* what, const char* one, const char* many) {
        if (count == 0)
            return;
        text += text.empty() ? "" : "\n";
        text += counted(count, "note", "notes") + " " + what + " " + (count == 1 ? one : many);
    };
    addLine(repeatedNoteOns, "struck again while still sounding", "was left out", "were left out");
    addLine(notesWithoutLength, "of no length", "was left out", "were left out");
    addLine(notesOffTheKeyboard, "off the piano's keyboard", "was left out", "were left out");
    addLine(unreleasedNotes, "never released", "was ended at the end of its track",
            "were ended at the end of their tracks");
    addLine(notesEndedEarly, "held on while both voices of the staff moved", "was ended early",
            "were ended early");
    leftOut = BcString(text.c_str());
}

static bool staffHasNotes(const MnStaff* staff)
{
    for (int m = 0; m < staff->measureCount(); ++m) {
        const MnMeasure* measure = staff->measure(m);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            for (int c = 0; c < chords.count(); ++c) {
                if (!chords[c]->isRest())
                    return true;
            }
        }
    }
    return false;
}

bool IeMIDIImporter::hasNotes() const
{
    for (int s = 0; s < score->staffCount(); ++s) {
        if (staffHasNotes(score->staff(s)))
            return true;
    }
    return false;
}

void IeMIDIImporter::finishScore()
{
    for (int s = score->staffCount() - 1; s >= 0; --s) {
        if (!staffHasNotes(score->staff(s)) && score->removeStaff(s))
            staffChannels.removeAt(s);
    }

    for (int s = 0; s < score->staffCount(); ++s) {
        const int channel = staffChannels[s];
        const bool named = hasInstrumentName[channel] && !instrumentNames[channel].empty();
        const BcString name = named ? BcString(instrumentNames[channel].c_str()) : BcString();
        if (s > 0 && staffChannels[s - 1] == channel) {
            MnPartGroup* group = score->addPartGroup(s - 1, 2);
            if (group && named) {
                group->setName(name);
                group->relayout();
            }
        } else if (s + 1 < score->staffCount() && staffChannels[s + 1] == channel) {
            // The group made at the next staff names both.
        } else if (named) {
            score->part(s)->setName(name);
        }
    }

    const int last = score->staff(0)->measureCount() - 1;
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        if (last < staff->measureCount())
            staff->measure(last)->setBarline(MnBarlineFinal);
    }
}
