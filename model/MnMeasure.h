#pragma once

#include "foundation/BcSmallBlocks.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "model/MnElement.h"
#include "model/MnLayoutKey.h"
#include "model/MnTicks.h"

#include <cstddef>
#include <memory>

class MnChord;
struct MnColumnLayout;
class MnNote;
class MnStaff;
class MnTuplet;

// One answer of MnMeasure::chordPlayedAt: the chord that playback starts at
// the time (relative to the measure), and how long it sounds.
struct MnPlayedChord
{
    int time;
    int length;
    MnChord* chord;
};

// One measure of one staff: its meter as beats x beat ticks, two voices of
// chords, the bar line at its end, the volta brackets over it, the repeat
// marker and jump written at it, a system or page break after it and the
// width the user added. Every staff of a score has the same number of
// measures, and measure i has the same meter in every staff.
//
// Every voice always holds at least one chord, and the sounding durations
// of its non-grace chords fill the measure exactly.
class MnMeasure : public MnElement
{
    BC_DECLARE_CLASS(MnMeasure)
public:
    static constexpr int voiceCount = 2;

    // A score holds measures by the ten thousand, and an undo over a
    // re-barring frees every one and reads as many back: they live in small
    // blocks, as their chords' notes do.
    static void* operator new(std::size_t size) { return BcSmallBlocks::take(size); }
    static void operator delete(void* memory, std::size_t size) { BcSmallBlocks::give(memory, size); }

    // A measure of the meter of the time-signature code, both voices filled
    // with rests. index is the 1-based number in the staff.
    MnMeasure(MnStaff* staff, int index, int timeSignatureType);
    // A measure of beats x beatTicks (the caller checks them against the
    // range rules), both voices filled with rests.
    MnMeasure(MnStaff* staff, int index, int beats, int beatTicks);
    ~MnMeasure() override;
    // The same measure of the meter of the code with its voices still
    // empty: the caller fills them with rests (fillGapsWithRests) before
    // anything reads them. A re-barring fills each new measure only when
    // it writes there, in the memory that the old measures gave back.
    static MnMeasure* newUnfilled(MnStaff* staff, int index, int timeSignatureType);
    // A measure read from its record, or null when the record is damaged:
    // its voices are read as they are, with no rests made first only to be
    // replaced.
    static MnMeasure* readNew(MnStaff* staff, int index, BcFiler& filer);

    MnElement* parent() const override;
    // Deletes a grace chord of one of its voices; false for anything else.
    bool removeChild(MnElement* child) override;
    bool read(BcFiler& filer) override;
    // Reads a record into this measure in its place, as readNew would read
    // it into a new one, keeping the chord and note objects it has where
    // the record holds as many (an undo reads back thousands of measures
    // where as many stood). The values cached for its layout are dropped;
    // the kept column layout stays, to be checked against its key.
    bool readAgain(BcFiler& filer);
    bool write(BcFiler& filer) const override;
    // Asks for the memory of its chords at once, for a write of many
    // measures that has not asked for them ahead
    // (MnStaff::prefetchMeasuresAhead): a re-barred score's chords lie far
    // apart in memory.
    void prefetchChords() const;
    GePoint2d position() const override;
    double width() const override;
    double height() const override;
    bool moveTo(const GePoint2d& point) override;

    MnStaff* staff() const { return owner; }
    int index() const { return number; }
    void setIndex(int index) { number = index; }
    // beats x beat ticks.
    int length() const { return beatCount * ticksPerBeat; }
    // The sum of the lengths of the measures before it in its staff.
    int startTime() const;
    MnMeasure* nextMeasure() const;
    MnMeasure* previousMeasure() const;

    // The chords of a voice, in time order, grace chords directly before the
    // chord they precede.
    const BcArray<MnChord*>& voiceChords(int voice) const { return voices[voice]; }
    // The same array for an editing operation, which works on it directly
    // and keeps the voice filling the measure: taking it counts as a change
    // of the measure's record (recordChanged).
    BcArray<MnChord*>& editableVoiceChords(int voice)
    {
        recordChanged();
        return voices[voice];
    }

    // Puts the chord, moved here whole from another measure, in the place
    // of the chord at the index of the voice, at that chord's time, and
    // hands that chord back in exchange (a re-barring moves chords so).
    void exchangeChord(int voice, int index, MnChord*& chord);
    // A re-barring that writes a voice from its start, in time order, puts
    // its rests and chords at the voice's end: a rest of the value at the
    // time, in no tuplet, as filling a gap makes it; and the chord at the
    // index of another measure's voice, moved here whole at the time, its
    // place there left empty (null) until that measure dies, which is all
    // that measure is read for after.
    void appendRest(int voice, int time, int value);
    void appendChordFrom(MnMeasure* from, int voice, int index, int time);

    // Every change of what the measure's record holds (its own settings,
    // the chords of its voices, their notes and tuplet numbers) calls this:
    // the record is then no longer the one the undo history kept, and the
    // staff hears of it. The history writes again, for its next snapshot,
    // only the records that changed (MnStaff::markMeasureRecordsKept).
    void recordChanged();
    bool isRecordKept() const { return recordKept; }
    // A number that no other state of any measure's record shares: it is
    // new for every measure made and after every change of its record, so
    // a value kept from a measure holds while the measure and the number
    // stay the same.
    unsigned long long recordSerial() const { return serial; }
    // The measure was read from a record that a measure wrote while it had
    // that serial: both stand in the same state, which the serial names
    // again. 0 (a writer not known) keeps the measure's own.
    void takeRecordSerial(unsigned long long recorded)
    {
        if (recorded != 0)
            serial = recorded;
    }
    void markRecordKept() { recordKept = true; }

    // Without the visible switch, the voice's chords. With it, a whole-measure
    // rest counts as one chord, grace chords are skipped, and hidden rests are
    // skipped unless nothing has been counted yet.
    int chordCount(int voice, bool visible) const;
    MnChord* chordAt(int index, int voice, bool visible) const;
    // The chord of the voice that is not a grace chord and starts at the
    // time; null when none does.
    MnChord* mainChordAt(int voice, int time) const;
    // The voice holds only a whole-measure rest.
    bool isMeasureRest(int voice) const;
    // The second voice is unused: it holds nothing, one rest alone, or the
    // rests that fill a voice without notes (in a measure shorter than its
    // meter as in a full one). Such a voice is never drawn, so its rests are
    // not music a user chose, and it has nothing to swap, paste or export.
    bool isSecondVoiceUnused() const;

    // The chord of a voice that playback starts at the time (relative to the
    // measure) with the length it sounds; the inverse of
    // MnChord::playbackTime, except that a chord followed by grace chords is
    // shortened by them. next is the measure that plays after this one, or
    // null for the staff's next measure. Null when no chord starts there.
    MnChord* chordPlayedAt(int time, int voice, MnMeasure* next, int& length) const;
    // Every answer that chordPlayedAt gives for the voice and next measure,
    // ascending by time, in one pass over the voice. The list grows only
    // when its capacity is below the voice's chord count plus that of the
    // same voice in the measure that plays next.
    void playedChords(int voice, MnMeasure* next, BcArray<MnPlayedChord>& played) const;

    // Room in staff steps that this measure's bar line takes at its end,
    // inside a system or at its end.
    double barlineSpace(bool systemEnd) const;
    // Room that the previous measure's bar line leaves at the start of this
    // one, inside a system or at its start; 0 for the first measure.
    double leadingBarlineSpace(bool systemStart) const;
    // The largest part scale among this staff and the staves that its bar
    // line runs through at this measure.
    double barlineStaffScale() const;

    // Geometry (MnMeasureGeometry.cpp), in the score's unscaled units. A
    // measure column has the first staff's widths; x counts from the start
    // of the unbroken system. Cached within one MnCache scope.
    // The natural width of the column's spacing.
    double contentWidth() const;
    // The room that the column layout adds to the natural width.
    double headerWidth() const;
    // Whether some note of the column, in any staff, has an arpeggio. Every
    // chord of a column laid out asks: the answer kept for the scope is
    // read inline.
    bool columnHasArpeggio() const
    {
        return MnCache::isCurrent(columnArpeggioStamp) ? columnArpeggioCached : findColumnArpeggio();
    }
    // Keeps for the scope whether some note of the measure has an arpeggio,
    // as a walk over all its notes for another purpose found it.
    void keepArpeggioNotes(bool found) const;
    // The layout of the column that the first staff's measure keeps across
    // scopes (MnScore::layoutMeasureColumn).
    MnColumnLayout& columnLayout() const;
    // Takes the other measure's kept column layout over, to be checked
    // against its key before its next use.
    void keepColumnLayoutOf(const MnMeasure& other) const;
    // Gives the kept column layout away (null when none), or takes one
    // over, to be checked against its key before its next use.
    std::unique_ptr<MnColumnLayout> releaseColumnLayout() const;
    void keepColumnLayout(std::unique_ptr<MnColumnLayout> layout) const;
    // The kept column layout, if any, is checked against its key before its
    // next use even in a settled score.
    void unsettleColumnLayout() const;
    // The part of its column's layout key that the measure's record decides
    // (MnScore::columnKey), as last found under the record serial the
    // measure has now; null when it was not. The part of the record before
    // the last change is kept too: an undo that brings that record back
    // (with its serial) finds its part without reading the chords again.
    const MnLayoutKey* keptColumnKeyPart() const;
    void keepColumnKeyPart(const MnLayoutKey& part) const;

    // Into how many equal slots the measure divides so that every chord of
    // its voices starts on one, tuplets included: for this staff (cached
    // within an MnCache scope), or the least common multiple over the
    // measures of this number in every staff of the score.
    int divisions(bool thisStaff) const;

    // Appends the largest power-of-two fractions of a whole note (241920,
    // 120960, ... halving) that add up to a positive length.
    static void splitIntoValues(int ticks, BcArray<int>& values);

    // Fills the gaps between the non-grace chords of a voice, and the rest of
    // the measure after them, with rests of the ratio actual:normal.
    void fillGapsWithRests(int voice, int actual, int normal);
    // Undoes the tuplet whose first chord starts at the time: the chords of
    // its run after the first are deleted and the first takes the span as
    // its value. The tuplet is handed to detached, or deleted when that is null.
    bool removeTuplet(int voice, int time, MnTuplet** detached);

    // Measure editing (MnMeasureEditing.cpp). Times are ticks from the start
    // of the measure, durations written values, voices 0 or 1. Every
    // operation tests its preconditions first and changes nothing when one
    // fails; a value that runs past the bar line is split into standard
    // values tied into the following measures. A tuplet stops what is
    // carried where a piece would start inside it (its chords stay as they
    // are), and the staff's end stops it too: the operations that carry
    // answer through cut, when given, whether the value came out shorter
    // than asked for.

    // The first chord of the voice at or before the time whose tuplet's span
    // reaches past it; null when no tuplet covers the time.
    MnChord* tupletChordAt(int voice, int time) const;
    // An onset of the edit grid; inside a tuplet the grid counts written time
    // from the tuplet's first chord.
    bool isOnGrid(int voice, int time) const;
    // The index of the chord that now starts at the time with that written
    // value, splitting and merging chords around it; -1 when the voice
    // cannot hold that value there.
    int makeChordSlot(int voice, int time, int duration);
    MnNote* addNote(int voice, int time, int step, int octave, int accidental, int duration, bool tied,
                    bool* cut = nullptr);
    // As addNote, but the chord at the time holds only the new note.
    MnNote* setNote(int voice, int time, int step, int octave, int accidental, int duration, bool tied,
                    bool* cut = nullptr);
    MnNote* addNoteByKey(int voice, int time, int key, int duration, bool tied, bool* cut = nullptr);
    MnNote* setNoteByKey(int voice, int time, int key, int duration, bool tied, bool* cut = nullptr);
    // True once the rest at the time is made; the rests carried past the
    // bar line go as far as the following measures let them.
    bool setRest(int voice, int time, int duration, bool* cut = nullptr);
    // Gives the chord at the time a new written value; its notes stay.
    bool setChordDuration(int voice, int time, int duration, bool* cut = nullptr);
    // Count chords in the time of the span; the normal count follows from
    // the count, whether the span is dotted, and the alternative flag.
    bool makeTuplet(int voice, int time, int span, int count, bool alternative);
    MnNote* addGraceNote(MnChord* mainChord, int step, int octave, int accidental, int duration);
    MnNote* addGraceNoteByKey(MnChord* mainChord, int key, int duration);
    MnNote* addNoteToGraceChord(MnChord* graceChord, int step, int octave, int accidental, int duration);
    MnNote* addNoteToGraceChordByKey(MnChord* graceChord, int key, int duration);
    // Takes the listed beats (0-based) out of this measure in every staff.
    // False, with nothing changed, for an empty list, a repeated or
    // out-of-range beat, a list that would leave no beat, or a voice that
    // cannot be cut at the beats.
    bool removeBeats(const BcArray<int>& beats);
    // Whether removeBeats would take these beats; changes nothing.
    bool canRemoveBeats(const BcArray<int>& beats);
    // Adds beats of rests at the end of this measure in every staff; what
    // the staves anchor after it (changes, lines, lyric lines) moves on with
    // the music. False, with nothing changed, for a count below 1 and where
    // a measure would pass MnMaxBeats or its staff MnMaxStaffTicks.
    bool appendBeats(int count);
    // Counts this measure, in every staff, in beats of the given length: the
    // same length, so nothing moves (four quarters become eight eighths,
    // which a beat can then be taken from). False, with nothing changed,
    // where the length is no beat value (mnIsBeatTicks) or a measure's
    // length is no whole number of such beats up to MnMaxBeats.
    bool regroupBeats(int beatTicks);
    bool swapVoices();
    // Exchanges the chord with its neighbour in the voice, each with the
    // grace chords before it; refused across the edge of a tuplet, and for a
    // grace chord, which moves with the chord it precedes.
    bool moveChordLeft(MnChord* chord);
    bool moveChordRight(MnChord* chord);

    // Beam groups (MnBeamGroups.cpp), per voice and chord index; they never
    // cross the bar line. Links: 0 begins a beam, 1 continues the beam of the
    // chord before, 2 not beamed.
    int beamLinkOf(const MnChord* chord) const;
    // The link in context of the neighbouring chords; 2 past the end.
    int beamLink(int voice, int index) const;
    // False when the chord is not beamed; otherwise its group's index range.
    bool beamGroup(int voice, int index, int& first, int& last) const;

    // The custom text, or the endings of the mask ("1. 2.") when customOnly
    // is clear and there is none.
    BcString voltaText(bool customOnly) const;
    // Sets the custom volta text of this measure number in every staff.
    bool setVoltaText(const BcString& text);
    // This measure alone takes the other's endings: its mask, its custom
    // text and whether its bracket is closed.
    void takeEndingsOf(const MnMeasure& other);

    // The setters refuse, with nothing changed, what the record reader
    // refuses: a code outside its MnCodes range, a repeat count outside
    // 1..63, beats outside 1..255, a beat that is no note value up to a
    // whole, a length that would take the staff past MnMaxStaffTicks.
    int barline() const { return barlineType; }
    bool setBarline(int barline);
    bool isToNextStaff() const { return toNextStaff; }
    void setToNextStaff(bool on)
    {
        recordChanged();
        toNextStaff = on;
    }
    bool isToTablature() const { return toTablature; }
    void setToTablature(bool on)
    {
        recordChanged();
        toTablature = on;
    }
    int repeatCount() const { return repeats; }
    bool setRepeatCount(int count);
    static bool isRepeatCount(int count);
    int beats() const { return beatCount; }
    bool setBeats(int beats);
    int beatTicks() const { return ticksPerBeat; }
    bool setBeatTicks(int ticks);
    // Bit k: the measure belongs to ending k + 1 (1..10).
    int voltaMask() const { return voltas; }
    bool setVoltaMask(int mask);
    bool isVoltaClosed() const { return voltaClosed; }
    // Whether the measure goes on with the ending of the measure before it:
    // the same endings under the same text. An ending of several measures
    // marks each of them and is one bracket, closed or open as its last
    // measure is.
    bool continuesVolta() const;
    void setVoltaClosed(bool closed)
    {
        recordChanged();
        voltaClosed = closed;
    }
    int repeatMarker() const { return marker; }
    bool setRepeatMarker(int repeatMarker);
    int repeatJump() const { return jump; }
    bool setRepeatJump(int repeatJump);
    int systemBreak() const { return breakAfter; }
    bool setSystemBreak(int systemBreak);
    double userWidth() const { return extraWidth; }
    // Negative widths and NaN become 0, longer ones MnMaxCoordinate.
    void setUserWidth(double width);
    static double clampedUserWidth(double width);

private:
    bool holdsFillingRests(int voice) const;
    // beamLinkOf with the beat grouping's length found once for a walk:
    // -1 until the first chord that needs it looks it up.
    int ownBeamLink(const MnChord* chord, int& groupLength) const;
    // The links in context of the voice's chords, kept in them within a
    // scope; answers that of the chord at index.
    int voiceBeamLinks(int voice, int index) const;
    // Both voices empty, until read fills them.
    MnMeasure(MnStaff* staff, int index);
    void deleteChords(int voice);
    // Whether the staff stays within MnMaxStaffTicks with this measure at
    // the length.
    bool fitsStaff(long long newLength) const;
    // After a voice was read, its chords ending at end: rests fill what
    // they leave of the measure, a voice of rests that overruns the measure
    // is filled anew, grace chords after the last chord take the measure's
    // length. False for a voice of notes that overruns the measure.
    bool restoreVoice(int voice, int end, bool hasNotes);
    // Measure editing helpers (MnMeasureEditing.cpp).
    void refitStaff();
    bool fitsTupletAt(int voice, int time, int duration, int& sounding) const;
    void deleteChordAt(int voice, int index);
    bool splitChordAt(int voice, int index);
    bool removeBeatsHere(const BcArray<int>& sortedBeats);
    // removeBeats' checks and its trial cut of every staff's measure: the
    // beats sorted, and the measures of this number, when the cut holds.
    bool beatCutHolds(const BcArray<int>& beats, BcArray<int>& sorted, BcArray<MnMeasure*>& measures);
    // The measure of this number in every staff of the score, this one
    // included.
    void sameNumberInEveryStaff(BcArray<MnMeasure*>& measures);
    bool swapWithNextChord(int voice, int index);
    // A pitch to enter: a step, octave and written accidental, or a key
    // index spelled in the key of the chord that receives it.
    struct NotePitch
    {
        bool byKey = false;
        int step = 0;
        int octave = 4;
        int accidental = 3;
        int key = 0;

        static NotePitch written(int step, int octave, int accidental)
        {
            NotePitch pitch;
            pitch.step = step;
            pitch.octave = octave;
            pitch.accidental = accidental;
            return pitch;
        }
        static NotePitch ofKey(int key)
        {
            NotePitch pitch;
            pitch.byKey = true;
            pitch.key = key;
            return pitch;
        }
    };
    static NotePitch pitchOf(const MnNote* note, bool byKey);
    static MnNote* addPitch(MnChord* chord, const NotePitch& pitch, bool tied);
    MnNote* placeNote(int voice, int time, const NotePitch& pitch, int duration, bool tied, bool alone, bool* cut);
    // A tuplet of the voice reaches past the time.
    bool holdsTupletFrom(int voice, int time) const;
    // Whether makeDottedSlot succeeds on a copy of the measure, outside the
    // staff.
    bool dottedSlotFitsCopy(int voice, int time, int duration) const;
    int makeDottedSlot(int voice, int time, int duration);
    // The ticks filled from the time on, up to the length: fewer where a
    // tuplet stands in the way or a piece cannot be placed.
    int carryNotes(int voice, int time, int length, const BcArray<NotePitch>& pitches);
    // Whether the whole value was carried.
    bool carryAcrossBarlines(int voice, int time, int value, const BcArray<NotePitch>& pitches);
    MnNote* addGraceChord(MnChord* mainChord, const NotePitch& pitch, int duration);
    MnNote* addToGraceChord(MnChord* graceChord, const NotePitch& pitch, int duration);
    // read and readAgain: reuse keeps the chord objects of each voice.
    bool readRecord(BcFiler& filer, bool reuse);
    bool readVoice(BcFiler& filer, int voice, bool reuse);
    void growVoicesInSmallSteps();

    // A score holds measures by the thousand: the codes are kept in the
    // narrowest fields their setters and the record reader allow, and the
    // members are ordered so that no padding lies between them.
    MnStaff* owner;
    BcArray<MnChord*> voices[voiceCount];
    BcString customVoltaText;
    double extraWidth = 0.0;
    int number;
    int beatCount = 4;
    int ticksPerBeat = MnTicksQuarter;
    unsigned short voltas = 0;       // MnVoltaMaskBits
    unsigned char barlineType = 0;   // an MnBarline code
    unsigned char repeats = 2;       // 1..MnMaxRepeatCount
    unsigned char marker = 0;        // an MnRepeatMarker code
    unsigned char jump = 0;          // an MnRepeatJump code
    unsigned char breakAfter = 0;    // an MnSystemBreak code
    bool toNextStaff = true;
    bool toTablature = true;
    bool voltaClosed = false;
    // False from the start: a new measure's record is not kept yet.
    bool recordKept = false;
    unsigned long long serial = newSerial();
    static unsigned long long newSerial();

    mutable int divisionStamp = 0;
    mutable int divisionCached = 1;

    // The record's part of the column's key under the serial it was found
    // for: that of the record now first, then the one before (0: none).
    struct KeptKeyPart
    {
        unsigned long long serial = 0;
        MnLayoutKey part;
    };
    mutable KeptKeyPart keyParts[2];

    // Geometry (MnMeasureGeometry.cpp).
    const MnMeasure* columnLead() const;
    int arrayIndex() const;
    double leadX() const;
    bool hasArpeggioNotes() const;
    mutable double positionCached = 0.0;
    mutable double widthCached = 0.0;
    mutable double headerCached = 0.0;
    mutable double contentCached = 0.0;
    mutable std::unique_ptr<MnColumnLayout> column;
    mutable int positionStamp = 0;
    mutable int widthStamp = 0;
    mutable int headerStamp = 0;
    mutable int contentStamp = 0;
    mutable int arpeggioStamp = 0;
    mutable bool arpeggioCached = false;
    // The column's answer, kept by the column's first measure.
    mutable bool columnArpeggioCached = false;
    mutable int columnArpeggioStamp = 0;
    bool findColumnArpeggio() const;
};
