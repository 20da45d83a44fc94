#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcMemoryFiler.h"
#include "foundation/BcObject.h"
#include "foundation/BcString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MnScore;
class QuorvaneDocument;

// Reads a Standard MIDI File (formats 0 and 1, ticks per quarter) and builds
// a new score from it: a staff per channel, a treble and bass pair for piano
// and organ programs, notes quantised to plain values in the first voice,
// the first tempo and time signature, key signatures and instrument names.
// The score becomes a new work of the document only when the whole file was
// read; a failed import leaves the document as it was and says why in
// errorText.
class IeMIDIImporter : public BcObject
{
    BC_DECLARE_CREATABLE_CLASS(IeMIDIImporter)
public:
    IeMIDIImporter();
    ~IeMIDIImporter() override;
    IeMIDIImporter(const IeMIDIImporter&) = delete;
    IeMIDIImporter& operator=(const IeMIDIImporter&) = delete;

    // The largest file the importer opens.
    static constexpr long long maxFileSize = 64LL << 20;

    // Imports the file into the active document (EdContext). On false,
    // errorText holds the reason.
    virtual bool importFile(const BcString& path);
    // The same for a whole file already in memory, into the given document.
    // An importer serves one import; a second call fails.
    bool importBytes(const unsigned char* data, int size, QuorvaneDocument& document);

    const BcString& errorText() const { return error; }
    // After a successful import: what the score did not keep, one line per
    // reason ("2 later time signatures and 4 tempo changes were not kept");
    // empty when it kept everything it reads.
    const BcString& leftOutText() const { return leftOut; }

private:
    // A note (length > 0, pitch a key index) or a key signature (length 0,
    // pitch the fifths) waiting for its measures. The staves are made as the
    // file names their channels, but the measures only once the whole file
    // was read: a staff made late would otherwise copy every measure made
    // so far. A note keeps the time and length it was played with; the
    // values it is written with are chosen beat by beat once every note of
    // its staff is known.
    struct Placement
    {
        int staff;  // a pair's upper staff until the hands are parted
        int time;   // model ticks
        int pitch;
        int length; // model ticks
        int track;
        int voice;  // chosen with the values
    };

    // A note as the score writes it.
    struct WrittenNote
    {
        int staff;
        int voice;
        int time;   // model ticks, on the grid of its beat
        int pitch;
        int value;    // written value
        int sounding; // ticks it sounds, a third less than written in a triplet
        bool tied;    // from the note before: the rest of a note held past a whole
        // The start of the beat whose notes are triplets, -1 for plain ones,
        // and the triplet's step (a third of a quarter or of an eighth).
        int tripletBeat;
        int tripletStep;
    };

    struct MidiOpenNote
    {
        int channel;
        int key;          // MIDI note number
        long long start;  // file ticks
    };

    // Parts the notes of a keyboard channel between its two staves. Where
    // the file plays the channel in two tracks, each track is a hand, the
    // higher of the two the upper one. Otherwise each hand follows the notes
    // it played last, so that a left hand reaching above middle C stays on
    // the lower staff and a melody dipping below it on the upper one; notes
    // struck together are parted where the hands meet.
    static void partHands(int upper, std::vector<Placement*>& notes);
    // The voice of each note of a staff: the first voice, or the second
    // where a note of the first still sounds (a held note under a moving
    // one, notes struck together that end apart). A note that finds both
    // voices sounding goes to the first.
    static void chooseVoices(const std::vector<Placement*>& notes);
    // A note held past the start of the next note of its voice ends there:
    // a melody whose notes overlap becomes a sequence, and notes struck
    // together stay a chord. Answers how many were held on well past it.
    static int endAtNextOnset(std::vector<Placement*>& notes);

    // The first failure wins; answers false so callers can return it.
    bool fail(unsigned stringId);

    // The file's structure.
    bool readChunkId(std::string& id);
    bool readHeader();
    bool readTrack();
    bool readMetaEvent();
    bool readSystemExclusive();
    bool readChannelEvent(unsigned char first);
    bool readDataByte(int& value);
    // Reads a length and checks it against the bytes left, so that nothing
    // is allocated or skipped for bytes the file does not have.
    bool readLength(int& length);
    bool skipBytes(int count);
    bool readText(int length, std::string& text);

    // The music.
    bool noteOn(int key);
    bool noteOff(int key);
    // Ends the notes still sounding at the end of a track, there.
    bool endOpenNotes();
    bool setKeySignature(int channel, int fifths);
    // The channel's first staff, creating its staves (and the score) on
    // first use; -1 only when the score cannot take a staff.
    int staffIndex(int channel);
    int findStaff(int channel) const;
    // Whether the staff is the upper one of its channel's pair.
    bool isPairUpper(int staff) const;
    bool createScore(int channel);
    // Model ticks of a file time; false when beyond the longest staff.
    bool modelTime(long long fileTime, int& ticks) const;
    // Makes the measures that the music reaches, then places the notes and
    // key signatures in the order they came.
    bool placeMusic();
    // The values the notes of each staff are written with: beat by beat,
    // the onsets go to the coarsest grid they lie on, of plain values or of
    // triplets, and the lengths to the values of that grid.
    bool writeNotes(int measureTicks, std::vector<WrittenNote>& written);
    // The same for the notes of one voice of a staff, in time order.
    bool writeVoice(int staff, int voice, int measureTicks, std::vector<Placement*>& notes,
                    std::vector<WrittenNote>& written);
    // Places the notes, making each beat of triplets before its notes.
    void placeNotes(const std::vector<WrittenNote>& written);
    bool hasNotes() const;
    void finishScore();

    static int quantisedDuration(long long ticks);
    static bool isKeyboardProgram(int program);
    static int timeSignatureType(int numerator, int denominatorPower);

    BcMemoryFiler filer;
    bool started = false;
    int trackCount = 0;
    int trackIndex = -1;
    int division = 0;
    bool endOfTrack = false;
    long long trackTime = 0;
    int channelPrefix = 0;
    // A tempo or time signature as the file gives it, and when.
    struct MetaValue
    {
        long long time;   // file ticks
        std::uint32_t value;
    };
    // The score keeps the first of each in time: the piece's opening meter
    // and tempo. Kept in file order; the tracks may give them in any.
    BcArray<MetaValue> tempos;
    BcArray<MetaValue> meters;   // numerator << 8 | denominator power
    // The first of the values in time, and how many later ones change it.
    static bool firstInTime(const BcArray<MetaValue>& values, std::uint32_t& first, int& changes);
    // Note-ons of a key still sounding on their channel, dropped.
    int repeatedNoteOns = 0;
    // Notes ended where they began, and notes of keys the score has not:
    // dropped.
    int notesWithoutLength = 0;
    int notesOffTheKeyboard = 0;
    // Notes that their track ended, as no note off did.
    int unreleasedNotes = 0;
    // Notes that both voices of their staff sounded over, ended early.
    int notesEndedEarly = 0;
    void composeLeftOutText(int meterChanges, int tempoChanges);
    BcString leftOut;
    int runningChannel = 0;
    int runningKind = 0;
    bool hasTrackName = false;
    std::string trackName;
    bool hasInstrumentName[16] = {};
    std::string instrumentNames[16];
    int programs[16] = {};
    // Owned until handed to the document.
    std::unique_ptr<MnScore> score;
    // The channel of each staff, twice in a row for a pair.
    BcArray<int> staffChannels;
    BcArray<MidiOpenNote> openNotes;
    BcArray<Placement> placements{1024};
    // The latest time the measures must hold; -1 for none.
    int reachedTime = -1;
    BcString error;
};
