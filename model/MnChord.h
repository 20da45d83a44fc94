#pragma once

#include "foundation/BcInlineArray.h"
#include "model/MnCache.h"
#include "model/MnElement.h"
#include "model/MnLimits.h"
#include "model/MnNoteLayout.h"
#include "model/MnTicks.h"

class MnMeasure;
class MnNote;
class MnStaff;
class MnTuplet;

// One event of one voice of a measure: a chord of notes or, without notes, a
// rest, with its written value, its time in the measure, its stem, beam, slur
// and articulation settings and its tuplet ratio. The first chord of a tuplet
// owns the tuplet's number text. Grace chords are chords too, flagged, with
// the time of the chord they precede (or the measure's length when they
// precede the next measure's first chord).
class MnChord final : public MnElement
{
    BC_DECLARE_CLASS(MnChord)
public:
    static constexpr int maxNotes = 255;
    // A rest at the middle line has not been placed by the user: beside
    // notes of the other voice the layout moves it clear of them.
    static constexpr int defaultRestPosition = -4;

    MnChord(MnMeasure* measure, int voice, int time, int duration);
    // Deletes the notes, then the tuplet.
    ~MnChord() override;

    MnElement* parent() const override;
    // A note: deleted; a chord left without notes loses its grace chords, and
    // a grace chord left without notes is removed from its measure (which
    // deletes this chord). The tuplet: undone in the measure.
    bool removeChild(MnElement* child) override;
    // The chord's time is not filed: the measure reader accumulates it.
    bool read(BcFiler& filer) override;
    // Reads a record into this chord as a new chord of its measure and
    // voice would read it, keeping the note objects it has where the record
    // holds as many: an undo reads chords back by the ten thousand where as
    // many stood. Nothing it held or cached for its layout before stays.
    bool readAgain(BcFiler& filer);
    // read, or readAgain when again, for the measure that reads its voices:
    // it marked its record changed once for all of its chords, which would
    // each mark it again.
    bool readInMeasure(BcFiler& filer, bool again);
    bool write(BcFiler& filer) const override;
    // write, for a writer that holds a memory filer: a measure writes each
    // of its chords so, without asking the filer for its kind every time.
    bool writeTo(BcMemoryFiler& filer) const;
    GePoint2d position() const override;
    double width() const override;
    double height() const override;
    // Drags the rest symbol by whole staff lines, within -14..6, from where
    // it is drawn.
    bool moveTo(const GePoint2d& point) override;

    MnMeasure* measure() const { return owner; }
    MnStaff* staff() const;
    // Every change of what the chord's record holds (its settings, its
    // notes, its tuplet number) tells its measure (MnMeasure::recordChanged).
    void recordChanged();

    // The existing note of that pitch and accidental, or a new one; null at
    // 255 notes and for a pitch or accidental that a note cannot keep. The
    // chord's notes at that staff position keep sounding as they did, and a
    // new note without an accidental beside them sounds what it would
    // without them, written with its accidental: a chord is one time of its
    // measure, so an accidental of one of its notes carries to the others.
    MnNote* addNote(int step, int octave, int accidental, bool tied);
    // The existing note that sounds the key (0..87), or a new one spelled in
    // the chord's key; null at 255 notes and for a key that cannot be written.
    MnNote* addNoteByKey(int key, bool tied);
    // Ascending by diatonic position, then by written alteration (a note
    // without an accidental counts as natural); notes equal in both keep
    // their order. Sorting again, or after a save and a load, changes
    // nothing, whatever order a file stored the notes in.
    void sortNotes();
    // Whether a comes before b in the order of sortNotes.
    static bool precedes(const MnNote* a, const MnNote* b);
    // Deletes every note; false for a grace chord.
    bool clearNotes();
    int noteCount() const { return notes.count(); }
    MnNote* note(int index) const { return notes[index]; }
    // The notes, ascending, for a loop over all of them: where they live is
    // decided once for the loop, not at every note.
    MnNoteList noteList() const { return notes.values(); }
    bool isRest() const { return notes.isEmpty(); }
    // Asks the processor for what reaching the notes reads first: the
    // notes themselves while the chord holds their addresses, else the
    // block of the addresses, which a triad already takes. A walk asks it
    // a measure ahead and the notes one measure later; a measure deleting
    // its chords asks it for the next chord.
    void prefetchNotes() const
    {
        if (notes.usesBlock()) {
            __builtin_prefetch(notes.data());
            return;
        }
        for (MnNote* note : notes.values())
            __builtin_prefetch(note, 1);
    }

    // The neighbours in the voice, across bar lines, grace chords included;
    // null before the first and after the last measure.
    MnChord* previousChord() const;
    MnChord* nextChord() const;

    // The clef and key signature of the definition in effect at the chord.
    // The clef's kept answer inline: every note's staff place asks for it.
    int clef() const { return isCached(CachedClef) ? clefCached : computeClef(); }
    int keySignature() const;

    // Inline, as the layout asks them of every chord several times a pass.
    bool isDotted() const { return mnIsDottedDuration(writtenDuration); }
    int undottedDuration() const { return isDotted() ? (2 * writtenDuration) / 3 : writtenDuration; }
    // 0 for a grace chord; the written value in the tuplet ratio otherwise.
    int soundingDuration() const
    {
        if (grace)
            return 0;
        // Most chords are in no tuplet: their ratio 1:1 spares the division.
        if (ratioActual <= 0 || ratioActual == ratioNormal)
            return writtenDuration;
        return int((long long)ratioNormal * writtenDuration / ratioActual);
    }

    // When the chord sounds in playback, relative to its measure, and for how
    // long. A single unslashed grace chord (an appoggiatura) takes the first
    // half of the chord after it; other grace chords sound before their main
    // chord for a quarter of its undotted value each, before the bar line
    // for grace chords at the start of a measure. next is the measure that
    // plays after this one (under repeats not always the following one), or
    // null for the staff's order.
    int playbackTime(MnMeasure* next, int& length) const;
    // An unslashed grace chord, not at the end of its measure, with no grace
    // chord before or after it: it sounds on the beat of the chord after it.
    bool isSingleAppoggiatura() const;

    // Stem, inversion and grace slash apply to every chord of the chord's
    // beam group that has its grace state, or to the chord alone when it is
    // not beamed (MnChordBeamSetters.cpp). A stem outside -1..1 is refused.
    bool setStemDirection(int direction);
    bool setStemInverted(bool inverted);
    // False for a chord that is not a grace chord.
    bool setGraceSlash(bool slash);
    // A mode outside -1..3 is refused; a chord that then lies in a beam
    // group takes the stem, inversion and slash of the group's first chord.
    bool setBeamMode(int mode);
    // setBeamMode, setStemDirection, setStemInverted and setGraceSlash in
    // turn, as a paste gives a chord its settings back, with one walk of the
    // beam group instead of one per setter.
    void setBeamAndStem(int mode, int direction, bool inverted, bool slash);
    // Sets or clears an articulation bit. A chord that becomes slurred takes
    // the placement of the slur it joins.
    bool setArticulation(int bit, bool on);
    // Sets the placement of the whole slur that the chord belongs to; a
    // placement outside -1..1 is refused.
    bool setSlurPlacement(int placement);

    int voice() const { return voiceIndex; }
    int time() const { return chordTime; }
    // The time from the staff's start: the measure's start time and the
    // chord's time in it. The chord must be in a measure.
    int staffTime() const;
    int duration() const { return writtenDuration; }
    int restPosition() const { return restY; }
    bool isHidden() const { return hidden; }
    // The stored stem setting: 1 up, -1 down, 0 automatic.
    int stemSetting() const { return stem; }
    bool isStemInverted() const { return stemInverted; }
    bool hasGraceSlash() const { return graceSlash; }
    // -1 automatic, 0 begins a beam, 1 continues it, 2 no beam, 3 continues
    // it with a break of the secondary beams.
    int beamMode() const { return beam; }
    int articulations() const { return articulationBits; }
    bool hasArticulation(int bit) const { return (articulationBits & bit) != 0; }
    // 0 automatic, 1 above, -1 below.
    int slurPlacement() const { return slur; }
    bool isSlurStart() const { return slurStart; }
    MnTuplet* tuplet() const { return tupletText; }
    int actual() const { return ratioActual; }
    int normal() const { return ratioNormal; }
    bool isGrace() const { return grace; }

    // Plain field setters for the measure's editing operations, the readers
    // and the property pages; callers keep the voice filling its measure.
    // Each refuses, with nothing changed, what the record reader refuses: a
    // duration that is no note value (mnIsNoteValue), a rest position
    // outside -64..63, a ratio outside 1..15 : 1..15.
    // A voice of the measure, 0..MnMeasure::voiceCount - 1.
    // The voice and the time are no part of the record, but what lays the
    // measure out reads them.
    void setVoice(int voice)
    {
        recordChanged();
        voiceIndex = static_cast<signed char>(voice);
    }
    void setTime(int time)
    {
        recordChanged();
        chordTime = time;
    }
    bool setDuration(int duration);
    bool setRestPosition(int position);
    void setHidden(bool isHidden)
    {
        recordChanged();
        hidden = isHidden;
    }
    void setArticulations(int bits)
    {
        recordChanged();
        articulationBits = bits & 0xFF;
    }
    void setSlurStart(bool start)
    {
        recordChanged();
        slurStart = start;
    }
    void setGrace(bool isGrace)
    {
        recordChanged();
        grace = isGrace;
    }
    bool setRatio(int actual, int normal);
    static bool isRatio(int actual, int normal)
    {
        return actual >= 1 && actual <= MnMaxTupletRatio && normal >= 1 && normal <= MnMaxTupletRatio;
    }
    // Takes the tuplet over, deleting the one the chord had.
    void setTuplet(MnTuplet* tuplet);
    // Hands the tuplet out without deleting it.
    MnTuplet* detachTuplet();
    // The chord, with its notes and tuplet, now stands at the time in the
    // measure (a re-barring moves whole chords into the new measures): what
    // it kept about its old place and neighbours is forgotten.
    void relocate(MnMeasure* measure, int time);

    // Layout (MnChordLayout.cpp). Distances in staff steps, x to the right,
    // y up; the cached values hold within one MnCache scope.
    enum LeftExtentKind
    {
        ExtentHeads = 0,    // noteheads and accidentals
        ExtentArpeggio = 1, // and the arpeggio line across the staves
        ExtentGrace = 2,    // and the grace chords before it
        ExtentChanges = 3,  // and a clef or key change at it
    };
    // Room right and left of the chord's position.
    double rightExtent() const;
    double leftExtent(int kind) const;
    // Where a measure column's layout met the chord: its index in its voice
    // and the first normal chord of the other voice at its time (null when
    // none), which the extents would otherwise search the measure for.
    struct ColumnPlace
    {
        int index;
        const MnChord* otherVoice;
    };
    // leftExtent of a chord whose place in its measure the caller found.
    double leftExtentAt(int kind, const ColumnPlace& place) const;
    // x of a grace chord (drawn at 0.6) from its main chord's position; 0
    // for a normal chord.
    double graceOffset() const;
    // The lowest and highest note positions; both the middle line for a rest.
    void noteRange(int& low, int& high) const;
    bool hasSeconds() const;
    // The direction of the stem of the chord alone: 1 up, -1 down. While
    // the other voice takes part during the chord (with notes, or with a
    // rest in a measure where it has notes), an automatic stem takes
    // the voice's side: up, and down once inverted (as a chord of the second
    // voice is made).
    int autoStemDirection() const;
    // The direction in context, shared by a beam group; alone tells whether
    // the chord decided it by itself.
    int stemDirection(bool* alone = nullptr) const;
    // Where the rest is drawn, in staff steps: its rest position, but for a
    // rest at the default position while the other voice has notes during
    // it, which stands clear of their heads (the first voice's rest above
    // them, the second voice's below) by whole staff spaces. The y of the
    // chord's position.
    int layoutRestPosition() const;
    // The notehead, accidental and dot columns of the chord for the stem
    // direction (-2: its own), with a chord of the other voice at its time:
    // the x shifts of its heads, accidentals and dots, and the smallest head
    // shift of the records (at most 0). Records are filled for the notes.
    // Within an MnCache scope the layout is kept for the last direction
    // asked, so that a system measured and then drawn in one scope lays its
    // chords out once (the extents use a kept layout but keep none).
    void layoutNoteHeads(double& headOffset, double& accidentalOffset, double& dotOffset, int& smallestHeadShift,
                         BcArray<MnNoteLayout>& records, int direction) const;
    // The notes of this chord and the other one in one list, ascending; each
    // note of voice 1 goes before the first note of voice 0 at or above it.
    // ownFlags marks this chord's notes.
    void mergeVoiceNotes(const MnChord* other, BcArray<MnNote*>& notes, BcArray<bool>& ownFlags) const;
    double headHalfWidth() const;
    // The widest syllable that a lyric line of the staff sings on the chord,
    // as the staff's last walk of its lyrics measured it while that walk is
    // current; 0 when none (MnStaff::measureSyllables).
    double syllableWidth() const;
    // The same, for a reader that asked the staff once for the stamp of its
    // walk that holds (MnStaff::currentSyllableStamp): a column layout
    // reads every chord's width, and the staff's answer is one for all.
    double syllableWidthUnder(int walkStamp) const
    {
        return walkStamp != 0 && syllableStamp == walkStamp ? syllableCached : 0.0;
    }
    // Keeps the larger of the width and the one already measured in the
    // current scope.
    void raiseSyllableWidth(double width) const;
    // The same for the walk of the scope with the stamp, which a later scope
    // amends (MnStaff::unsettleSyllablesIn); clearing, none measured yet.
    void raiseSyllableWidth(double width, int stamp) const;
    void clearSyllableWidth(int stamp) const
    {
        syllableStamp = stamp;
        syllableCached = 0.0;
    }
    // The chord's beam link in context (MnMeasure::beamLink) as kept in the
    // current MnCache scope: the stems and beams of a group ask for the
    // links of all its chords for each of them. False when none is kept.
    bool keptBeamLink(int& link) const
    {
        if (!isCached(CachedBeamLink))
            return false;
        link = beamLinkCached;
        return true;
    }
    // The stem direction that stemDirection kept in the current scope when
    // the chord decided it alone, which is autoStemDirection's. False when
    // none is kept or a beam group decided it.
    bool keptAloneStem(int& direction) const
    {
        if (!isCached(CachedStem) || !stemAlone)
            return false;
        direction = stemCached;
        return true;
    }
    void keepBeamLink(int link) const
    {
        beamLinkCached = static_cast<signed char>(link);
        markCached(CachedBeamLink);
    }

private:
    // Keeps its answer for the scope: each chord of a beam group asks it of
    // every chord of the group.
    friend bool otherVoiceTakesPartDuring(const MnChord* chord);
    // read and write, through the filer's own class: an undo writes and
    // reads the whole score through a BcMemoryFiler, whose calls then
    // inline.
    template <class Filer>
    bool readRecord(Filer& filer, bool reuseNotes = false);
    // Back to the settings of a new chord of its measure and voice, with its
    // notes and its tuplet (which the record overwrites whole or deletes),
    // and with none of its layout's cached values.
    void forgetForReading();
    // The order of sortNotes, the record not marked changed.
    void orderNotes();
    template <class Filer>
    bool writeRecord(Filer& filer) const;
    // The bytes of the record that gather several settings each.
    unsigned char layoutByte() const;
    unsigned char flagsByte() const;
    // Removes the grace chords directly before this chord in its measure,
    // nearest first, looking each up afresh.
    void removeGraceChordsBefore();
    // The neighbours that a slur joins: grace chords only with grace chords
    // next to them, normal chords past any grace chords.
    MnChord* previousSlurChord() const;
    MnChord* nextSlurChord() const;
    bool isSlurred() const { return (articulationBits & 0x20) != 0; }
    int indexInVoice() const;
    int computeClef() const;
    // Layout helpers (MnChordLayout.cpp).
    int contextStemDirection(bool& alone) const;
    // Keeps a beam group's direction, decided from chords[first] on, for the
    // chords before end that would decide it alike.
    void shareGroupStem(int first, int end, int direction) const;
    int computeRestPosition() const;
    // leftExtent, with the chord's place when the caller knows it.
    double leftExtentFrom(int kind, const ColumnPlace* place) const;
    // The extents above the heads, each from that of the kind below: the
    // arpeggio line of a column that has one, the grace chords before the
    // normal chord at the index of its voice, and a staff change at a
    // normal chord after the measure's start.
    double arpeggioLeftExtent(double own) const;
    double graceLeftExtent(double below, int index) const;
    double changesLeftExtent(double below, const MnStaff& ownerStaff) const;
    // Lays out the heads once and caches both what they take right of the
    // position and the heads' left extent: a column asks every chord for
    // both.
    void cacheHeadExtents(const ColumnPlace* place = nullptr) const;
    // layoutNoteHeads, keeping what it lays out for the scope only when
    // asked to.
    void headLayout(double& headOffset, double& accidentalOffset, double& dotOffset, int& smallestHeadShift,
                    BcArray<MnNoteLayout>& records, int direction, bool keep) const;
    // layoutNoteHeads for a resolved direction, without the scope's copy.
    void computeNoteHeads(double& headOffset, double& accidentalOffset, double& dotOffset, int& smallestHeadShift,
                          BcArray<MnNoteLayout>& records, int stemUp) const;
    // Keeps a layout for the scope; false, keeping nothing, when a record
    // does not fit the notes' packed fields.
    bool keepNoteHeads(double headOffset, double accidentalOffset, double dotOffset, int smallestHeadShift,
                       const BcArray<MnNoteLayout>& records, int stemUp) const;

    // A score holds chords by the ten thousand: each setting is kept in the
    // narrowest field that holds every value its setter and the record
    // reader accept, and the members are ordered so that no padding lies
    // between them. What the record and the walks over a voice's times
    // read lies together in the first 64 bytes: a snapshot's walk over the
    // score's chords waits on memory for little else. The layout's cached
    // values follow.
    MnMeasure* owner;
    // Most chords hold one or two notes: their pointers stay in the chord,
    // and only a larger chord takes a block for its list.
    BcInlineArray<MnNote*, 2> notes;
    MnTuplet* tupletText = nullptr;
    int chordTime;
    int writtenDuration;
    signed char voiceIndex;         // 0..MnMeasure::voiceCount - 1
    signed char restY = -4;         // -64..63, a byte-and-flag value
    unsigned char articulationBits = 0;
    unsigned char ratioActual = 1;  // 1..MnMaxTupletRatio
    unsigned char ratioNormal = 1;  // 1..MnMaxTupletRatio
    signed char stem : 2 = 0;       // -1..1
    signed char beam : 3 = -1;      // -1..3
    signed char slur : 2 = 0;       // -1..1
    bool hidden : 1 = false;
    bool stemInverted : 1;
    bool graceSlash : 1 = false;
    bool slurStart : 1 = false;
    bool grace : 1 = false;

    // Values cached within one MnCache scope. They share the scope's stamp:
    // a bit for each value stored under it, and all of them are dropped once
    // the stamp is another.
    enum CachedValue : unsigned short
    {
        CachedPrevious = 1 << 0,
        CachedNext = 1 << 1,
        CachedClef = 1 << 2,
        CachedKey = 1 << 3,
        CachedSeconds = 1 << 4,
        CachedStem = 1 << 5,
        CachedRight = 1 << 6,
        CachedPosition = 1 << 7,
        CachedExtent = 1 << 8, // and the next three bits, one for each kind
        CachedRest = 1 << 12,
        CachedBeamLink = 1 << 13,
        CachedHeads = 1 << 14,
        CachedOtherVoice = 1 << 15,
    };
    bool isCached(unsigned value) const { return MnCache::isCurrent(cacheStamp) && (cachedValues & value) != 0; }
    void markCached(unsigned value) const
    {
        const int stamp = MnCache::currentStamp();
        if (stamp != cacheStamp) {
            cacheStamp = stamp;
            cachedValues = 0;
        }
        cachedValues = static_cast<unsigned short>(cachedValues | value);
    }

    // The cached values; the small ones in a byte of their own.
    mutable bool stemAlone = true;
    mutable MnChord* previousCached = nullptr;
    mutable MnChord* nextCached = nullptr;
    mutable double positionX = 0.0;
    mutable double rightCached = 0.0;
    mutable double syllableCached = 0.0;
    mutable double extents[4] = {};
    // The head layout for the stem direction kept with it: the offsets
    // here, each note's record in the note.
    mutable double headOffsetCached = 0.0;
    mutable double accidentalOffsetCached = 0.0;
    mutable double dotOffsetCached = 0.0;
    mutable int cacheStamp = 0;
    mutable int syllableStamp = 0;
    mutable unsigned short cachedValues = 0;
    mutable signed char clefCached = 0; // an MnClef code
    mutable signed char keyCached = 0;  // -7..7 fifths
    mutable signed char stemCached = 0; // -1 or 1
    mutable signed char restCached = defaultRestPosition; // -64..63
    mutable signed char beamLinkCached = 2; // MnMeasure::beamLink
    mutable bool secondsCached = false;
    mutable bool otherVoiceCached = false;
    mutable signed char headsDirectionCached = 0;
    mutable signed char smallestShiftCached = 0;
};
