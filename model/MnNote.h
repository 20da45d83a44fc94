#pragma once

#include "foundation/BcSmallBlocks.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnElement.h"

class MnChord;
class MnMeasureAccidentals;

// One written note of a chord: step and octave with a written accidental,
// the flag that it is tied from the previous chord of its voice, the
// placement of that tie, and its link in an arpeggio line. Its pitch rules
// (sounding key index, effective accidental, spelling) follow the key and
// the measure.
class MnNote final : public MnElement
{
    BC_DECLARE_CLASS(MnNote)
public:
    // Notes come by the ten thousand, and an undo makes them all anew.
    static void* operator new(std::size_t size) { return BcSmallBlocks::take(size); }
    static void operator delete(void* memory, std::size_t size) { BcSmallBlocks::give(memory, size); }

    // C4 without accidental; made by its chord.
    explicit MnNote(MnChord* chord);
    MnNote(MnChord* chord, int step, int octave, int accidental, bool tied);
    ~MnNote() override = default;

    MnElement* parent() const override;
    bool read(BcFiler& filer) override;
    bool write(BcFiler& filer) const override;
    // (0, octave x 7 + step + the offset of the clef in effect at the chord).
    GePoint2d position() const override;
    // 3 without a written accidental; wider with one.
    double width() const override
    {
        switch (noteAccidental) {
        case MnAccidentalNone:
            return 3.0;
        case MnAccidentalDoubleFlat:
            return 7.5;
        default:
            return 5.5;
        }
    }
    double height() const override;
    // Drags the note by diatonic steps, within A0..C8; every step that moves
    // drops the written accidental.
    bool moveTo(const GePoint2d& point) override;

    MnChord* chord() const { return owner; }
    int step() const { return noteStep; }
    int octave() const { return noteOctave; }
    // octave x 7 + step: middle C is 28.
    int diatonicPosition() const { return noteOctave * 7 + noteStep; }
    // The diatonic position moved by the offset of the clef in effect at
    // the chord: the staff place, in whole steps, that position() gives.
    // Inline: the stems and heads of a layout pass ask it for every note.
    int staffPosition() const { return diatonicPosition() + mnClefOffset(owner ? owner->clef() : MnClefTreble); }
    int accidental() const { return noteAccidental; }
    // The note is the second note of a tie.
    bool isTied() const { return tied; }
    // 0 automatic, 1 above, -1 below.
    int tiePlacement() const { return tiePlacementCode; }
    // The arpeggio line continues from this note to the next note upward.
    bool hasArpeggio() const { return arpeggio; }
    // 0 plain line, 1 arrow up, 2 arrow down.
    int arpeggioType() const { return arpeggioTypeCode; }

    // Plain field setters; a change of step, octave or accidental is to be
    // followed by MnChord::sortNotes of the owning chord. Each refuses, with
    // nothing changed, what the record reader refuses: a pitch outside
    // octaves 0..MnHighestOctave, an accidental outside -2..3, a placement
    // outside -1..1.
    bool setStep(int step);
    bool setOctave(int octave);
    bool setAccidental(int accidental);
    void setTied(bool isTied)
    {
        recordChanged();
        tied = isTied;
    }
    bool setTiePlacement(int placement);
    void setArpeggio(bool on)
    {
        recordChanged();
        arpeggio = on;
    }
    // Stores the type on this note and on every note of its arpeggio chain;
    // false in a grace chord and for a type other than 0..2.
    bool setArpeggioType(int type);

    // Finds the arpeggio chain that holds the note among the notes of every
    // staff that sound at its chord's time; the chain's first and last note
    // and the note's index in it then stay valid for the current MnCache
    // scope. True when the note is in a chain.
    bool computeArpeggioChain();
    // The same, listing the notes of the score at the chord's time in the
    // caller's list, which grows only when it is shorter than that (the
    // audio thread must not allocate).
    bool computeArpeggioChain(BcArray<MnNote*>& list);
    MnNote* arpeggioChainFirst() const { return chainFirst; }
    MnNote* arpeggioChainLast() const { return chainLast; }
    // Counted from the chain's first note, or from its last under a
    // downward arrow.
    int arpeggioChainIndex() const { return chainIndex; }

    // The piano key (0 = A0 .. 87 = C8) that the note sounds, with its
    // effective accidental and the octave lines of its staff.
    int keyNumber() const;
    // What keyNumber answers where no other note of the measure carries a
    // sign at the note's staff position: its own accidental, else the key
    // signature's, with the octave lines. Reads none of the measure's other
    // chords.
    int keyNumberWithoutCarriedSign() const;
    // The piano key of a step (0 C .. 6 B) in an octave, altered by -2..2,
    // within 0..87.
    static int soundingKey(int step, int octave, int alteration);
    // How setKeyNumber spells a key (0..87) in a key signature of the
    // fifths, under an octave line that shifts by the octaves: white keys
    // are their step, black keys flats in a key with flats and sharps in any
    // other key. False where the record cannot hold every step of the
    // octave.
    static bool spellingOfKey(int key, int fifths, int shift, int& step, int& octave, int& alteration);
    // The accidental to write (3 none) for a note to sound with the
    // alteration (-2..2), against the sign carried to its place (3 none)
    // and the key signature's alteration: only what it needs.
    static int accidentalToWrite(int alteration, int carried, int keyAlteration);
    // Where a chord stands in the order in which its measure is read, as
    // accidentals carry: by time, and at one time the grace chords before
    // the chords they lead to, since they sound before them.
    static long long readingMoment(const MnChord* chord);
    // Spells the key in the key signature of the chord (flats in a key with
    // flats, sharps otherwise) and writes only the accidental needed; later
    // notes of the measure keep sounding as before. False for a key outside
    // 0..87 or a spelling the record cannot hold, with nothing changed.
    bool setKeyNumber(int key);
    // The alteration the note sounds with: its written accidental, else the
    // one carried from earlier in the measure, else the key signature's.
    int effectiveAccidental() const;
    // Writes the accidental that makes the note sound with the alteration
    // (-2..2); false, with nothing changed, for any other value.
    bool setAlteration(int alteration);
    // Writes the key back when the spelling alone no longer sounds it (a
    // sign that carried through the measure the note stood in before, say),
    // keeping the spelling where it can.
    void keepKey(int key);
    // The written accidental carried from earlier in the measure (at or
    // after a key change in it) to a note of that step and octave at this
    // note's chord, 3 when none; key receives the key signature in effect.
    // Grace chords come before the chord whose time they share: its signs
    // do not reach them.
    int accidentalInMeasure(int step, int octave, int& key) const;
    // The alteration a note at this staff position without an accidental
    // takes from before its chord: carried from earlier in the measure, else
    // the key signature's; an accidental of the chord's other notes does not
    // count.
    int alterationBeforeChord() const;

private:
    friend class MnChord;
    // Its answers and edits, the same as the note's own, find the notes of
    // the measure through its index.
    friend class MnMeasureAccidentals;
    // Writes the pitches it spells in one walk of a measure.
    friend class MnMeasureSpelling;
    // Every change of what the note's record holds tells its chord
    // (MnChord::recordChanged).
    void recordChanged();
    // read and write, through the filer's own class: a chord reads and
    // writes its notes through a BcMemoryFiler directly, with the filer's
    // calls inlined.
    template <class Filer>
    bool readRecord(Filer& filer);
    // Back to what a new note of its chord holds, before a record is read
    // into it again: nothing of the note it was, its cached arpeggio chain
    // included, stays.
    void forgetForReading();
    template <class Filer>
    bool writeRecord(Filer& filer) const;
    // The record's bytes, as writeRecord writes them to a memory filer, at
    // the place given (recordSize of them): a chord that took the room for
    // its notes at once puts each there.
    static constexpr int recordSize = 3;
    void putRecord(unsigned char* at) const
    {
        at[0] = (unsigned char)char(diatonicPosition());
        at[1] = (unsigned char)char(noteAccidental);
        at[2] = recordFlags();
    }
    // The tie and arpeggio settings, as the record's third byte holds them.
    unsigned char recordFlags() const
    {
        unsigned char flags = 0;
        if (tied)
            flags |= 0x01;
        flags |= (unsigned char)(((tiePlacementCode + 1) & 0x03) << 1);
        if (arpeggio)
            flags |= 0x08;
        flags |= (unsigned char)((arpeggioTypeCode & 0x07) << 5);
        return flags;
    }
    // setKeyNumber; a note that is being added to its chord has no old
    // pitch whose later notes would need keeping.
    bool spellKey(int key, bool keepOldPitch, MnMeasureAccidentals* index = nullptr);
    // accidentalInMeasure, with or without the notes of the note's own chord.
    int carriedAccidental(int step, int octave, int& key, bool ownChord, const MnMeasureAccidentals* index) const;
    // The public rules, reading the measure through the index of its
    // positions when one is given, else by walking it.
    int effectiveAccidental(const MnMeasureAccidentals* index) const;
    // The same; a note without a sign of its own leaves the sign its measure
    // carries to it and the key signature there in carried and key.
    int effectiveAccidental(const MnMeasureAccidentals* index, int& carried, int& key) const;
    int keyNumber(const MnMeasureAccidentals* index) const;
    bool setAlteration(int alteration, const MnMeasureAccidentals* index);
    // Writes the sign that makes the note sound the alteration, given the
    // sign carried to it in its measure and the key signature there.
    void writeAlteration(int alteration, int carried, int key);

    // In this order a note fills one cache line (64 bytes): a score holds
    // them by the ten thousand.
    MnChord* owner;
    int noteStep = 0;
    int noteOctave = 4;
    int noteAccidental = 3;
    int tiePlacementCode = 0;
    int arpeggioTypeCode = 0;
    bool tied = false;
    bool arpeggio = false;
    // The note's record of its chord's head layout, which the chord keeps
    // for one MnCache scope (MnChord::layoutNoteHeads): the accidental
    // column, and the head shift, side of the stem and dot shift packed.
    mutable signed char keptAccidentalColumn = 0;
    mutable unsigned char keptHeadCodes = 0;
    // Cache of the arpeggio chain that holds the note (MnCache stamp).
    int chainStamp = 0;
    int chainIndex = 0;
    MnNote* chainFirst = nullptr;
    MnNote* chainLast = nullptr;
};

// The alteration (-1, 0, 1) that a key signature of the given fifths gives
// a step (0 C .. 6 B).
int mnKeySignatureAlteration(int fifths, int step);
