#pragma once

#include "editing/EdSelection.h"
#include "foundation/BcArray.h"
#include "foundation/BcObject.h"
#include "foundation/BcString.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Where on a title page a credit without a height of its own stands: the
// bands from the top, or the foot.
enum class IeCreditBand
{
    title,
    subtitle,
    authors,
    foot
};

class BcXmlReader;
class MnCredit;
class MnChord;
class MnLine;
class MnLyric;
class MnMeasure;
class MnNote;
class MnScore;
class MnStaff;
class MnTablature;
class MnSheetMusic;
class MnWork;
class BcXmlElement;
struct IeOpenSlur;
struct IePartGroup;
struct IeScorePart;

// Reads a partwise MusicXML file into a new sheet music and adds it as a new
// work of the active document; it never merges into an existing score. Made
// on the stack for one call of importFile. The first problem met goes into
// errorText and ends the reading; a failed import leaves the document
// exactly as it was.
//
// Each part's measures are read in the order the file gives them (their
// number attribute is only a label), and the parts are lined up by that
// order: the n-th measure of every part forms one column across the staves.
// What the score cannot hold is left out and said in leftOutText, which
// the caller shows once the import has succeeded.
class IeMusicXmlImporter : public BcObject
{
    BC_DECLARE_CREATABLE_CLASS(IeMusicXmlImporter)
public:
    // Ticks of a quarter note, the time base durations convert to.
    static constexpr int ticksPerQuarter = 60480;
    // Limits beyond which a value is taken for damage rather than music.
    static constexpr int maxDivisions = 10000000;
    static constexpr int maxStavesPerPart = 16;
    // Measures of all staves together: a few bytes of a hostile file must
    // not make the score grow without bound.
    static constexpr long long maxMeasureCells = 1 << 18;
    // The semitones of the steps above C.
    static constexpr int stepSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
    // The piano keys the score sounds: 0 = A0 .. 87 = C8, MIDI 21 .. 108.
    static constexpr int lowestMidiKey = 21;
    static constexpr int highestKey = 87;

    IeMusicXmlImporter();
    ~IeMusicXmlImporter() override;
    IeMusicXmlImporter(const IeMusicXmlImporter&) = delete;
    IeMusicXmlImporter& operator=(const IeMusicXmlImporter&) = delete;

    // True when the file became a new work of the active document. False
    // with errorText empty when there is no active document.
    virtual bool importFile(const BcString& path);

    // The reading steps, in the order readScore runs them. Each works on the
    // reader's current element and leaves the cursor where it found it.
    void readScore(BcXmlReader& reader, MnWork* work, MnSheetMusic* sheet);
    // Fills scoreParts and partGroups; the model gets nothing from it.
    void readPartList(BcXmlReader& reader);
    void readPart(BcXmlReader& reader, MnSheetMusic* sheet);
    void readMeasure(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex);
    void readAttributes(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex, int position);
    void readNote(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex, int* chordStart,
                  int* position);
    void readDirection(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex, int position);
    // The tempo of the reader's direction or sound element at the time: at
    // the start of the first staff it is the score's starting tempo; later
    // ones are kept in laterTempos, for noteTempoChanges to name.
    void noteTempo(BcXmlReader& reader, MnScore* score, int partIndex, int measureIndex, int time, bool firstStaff);
    // The quarters a minute of the reader's sound element, or of the sound
    // of its direction; 0 for none.
    static double soundTempo(const BcXmlReader& reader);
    void noteTempoChanges(MnScore* score);
    // The segno, coda and jumps of a direction in the measure: their signs
    // and words, and what its sound does; atEnd for a direction behind the
    // measure's last note. A jump back without a destination is named, as
    // the score shows it as a jump to the Fine.
    void readNavigation(const BcXmlElement* direction, MnScore* score, int partIndex, int measureIndex, bool atEnd);
    // Counts for leftOutText what of the direction the score shows nowhere:
    // its words (but those beside a tempo and those of a jump), its
    // rehearsal marks, and dynamics that are no mark of the score's or that
    // follow the one it reads.
    void nameUnkeptMarks(const BcXmlElement* direction, int partIndex, int measureIndex, bool tempoWords);
    void applyPartGroups(MnSheetMusic* sheet);
    // Counts for leftOutText the groups of the part list around one part of
    // several staves whose bracket or name its own brace takes the place of.
    void nameGroupsGivingWay();

    // Numbers go through BcNumberText: a text that is no number ("NaN",
    // "1e999", "4x") counts as a missing value, in every field.
    // A length in the nearest whole millimetres, so that lengths written in
    // tenths or with six decimals come back as the page they measure. Kept
    // inside the int range.
    static int wholeMillimetres(double length);

    BcArray<IeScorePart*> scoreParts;
    BcArray<IePartGroup*> partGroups;
    // Per staff of the score: the MusicXML voice that model voice 0 (1)
    // takes in the measure being read; -1 free.
    BcArray<int> firstVoices;
    BcArray<int> secondVoices;
    // The times the measure being read writes a note or a rest at, per
    // staff and voice: the rests the score fills in elsewhere in a voice
    // stand where the file writes nothing, and are not shown.
    struct WrittenSpan
    {
        int staff;
        int voice;
        long long start;
        long long end;
    };
    std::vector<WrittenSpan> writtenSpans;
    // Hides the rests of the measure's voices that stand where the file
    // wrote none in them.
    void hideUnwrittenRests(MnStaff* staff, MnMeasure* measure) const;
    // Lines begun by directions and not finished yet.
    EdSelection openLines;
    BcArray<IeOpenSlur*> openSlurs;
    // The index the part's next measure element fills.
    int nextMeasureIndex = 0;
    // The ticks of the chord the last note without chord opened: the notes
    // of a chord take its length, and do not move the time on.
    int chordTicks = 0;
    // The first problem met; empty means success.
    BcString errorText;
    // For tests: each syllable walks its line from the start and sets the
    // whole text again, the answer that the kept walks must give.
    bool walkLinesWhole = false;
    // After a successful import: what was left out or shown otherwise, one
    // line per reason and part ("Pitches the score cannot hold in measure 3
    // of Flute: 2 notes left out", "5/4 in measures 1-12 of Flute is shown
    // as common time; every note is kept"); empty when everything was kept
    // as the file writes it.
    BcString leftOutText;
    // After a successful import: the parts that sound as the file writes
    // them but are written otherwise, one line each ("Clarinet in B-flat:
    // shown at concert pitch"); nothing of them was left out, so they are
    // told apart from leftOutText. Empty when there are none.
    BcString concertPitchText;

private:
    // The texts of the work that the file gives, kept apart until the import
    // succeeds.
    struct WorkTexts
    {
        bool hasTitle = false;
        bool hasComposer = false;
        bool hasLyricist = false;
        bool hasArranger = false;
        bool hasRights = false;
        BcString title;
        BcString composer;
        BcString lyricist;
        BcString arranger;
        BcString rights;
        // The file's movement-title, empty when it has none.
        BcString movementTitle;
    };
    // The title and composer credits of a new sheet, for a file that has no
    // credit of its own.
    // Keeps the marks of staves with words off the words, once every word
    // is read.
    void placeMarksOffLyrics(MnScore* score);
    void showTitleWithoutCredits(MnSheetMusic* sheet);

    void readWork(BcXmlReader& reader);
    void readIdentification(BcXmlReader& reader);
    void readDefaults(BcXmlReader& reader, MnSheetMusic* sheet);
    void readPageLayout(BcXmlReader& reader, MnSheetMusic* sheet);
    // Makes a credit of each line of the credit's words. Words without a
    // place of their own follow the words before them, on their line or, after
    // a line break, below it; words the file gives no height are placed by
    // placeCreditsWithoutHeight.
    void readCredit(BcXmlReader& reader, MnSheetMusic* sheet);
    // The lines of words whose file gives them no height on the page, and
    // where their kind sets them: a title page's bands from the top (title,
    // then subtitle, then the authors on their sides), rights at the foot.
    struct CreditWithoutHeight
    {
        // Null for an empty line, which keeps its room.
        std::vector<MnCredit*> lines;
        IeCreditBand band;
    };
    std::vector<CreditWithoutHeight> creditsWithoutHeight;
    // Places those credits once every credit is read, each band below the
    // ones above it on its page.
    void placeCreditsWithoutHeight(MnSheetMusic* sheet);
    void readPartGroup(BcXmlReader& reader);
    void readScorePart(BcXmlReader& reader);
    void readBarline(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex);
    // The measures whose endings above 10 were named.
    std::unordered_set<int> unheldEndings;
    // Of each part, the measure where its ending still going on started.
    std::unordered_map<int, int> openEndings;
    // Moves position by a backup (direction -1) or forward (1).
    void moveByDuration(BcXmlReader& reader, int partIndex, int direction, int& position);
    // Makes the part's staves at its first attributes (in the measure of
    // that index); false with errorText set when the file asks for what the
    // score cannot hold.
    bool setUpStaves(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex);
    // A time signature as read: its code, the text it is written with
    // ("3+2/8"), and that text again when the score cannot hold it.
    struct TimeSignature
    {
        bool waiting = false;
        int code = 0;
        BcString written;
        BcString foreign;
        // The ticks a measure of the written meter lasts; 0 when the text
        // gives no length.
        long long writtenTicks = 0;
    };
    // afterNotes: it stands after the start of its measure's music, so it
    // waits for the next measure.
    void readTime(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex, bool afterNotes);
    // keepMeasures: the measure holds notes already, which must not be
    // re-barred.
    void applyTime(MnSheetMusic* sheet, int partIndex, int measureIndex, const TimeSignature& read,
                   bool keepMeasures = false);
    // Per part: the ticks a measure of the meter in force lasts (0 unknown).
    std::vector<long long> meterTicks;
    // A measure that holds only this part's music takes the length its
    // written meter needs, in whole beats of the meter the score shows.
    void fitMeasureToMeter(MnScore* score, int partIndex, int measureIndex);
    // The furthest time, in ticks from the measure's start, that the part's
    // notes reach from the note that ends at end on to the end of its
    // measure element, read at the divisions in force; end at least. A
    // change of divisions further on ends the look ahead there.
    long long furthestTimeFrom(const BcXmlElement* note, int partIndex, long long end) const;
    // Gives the measure column whole beats that hold the ticks: only more
    // beats, or also fewer; false where the score cannot hold them.
    static bool fitColumn(MnScore* score, int measureIndex, long long ticks, bool mayShorten);
    // Per part: a time signature that starts with the part's next measure.
    std::vector<TimeSignature> timesForNextMeasure;
    // A note of the measure being read was met.
    bool notesInMeasure = false;
    void readClef(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex, int position);
    void readKey(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex, int position);
    // The strings, tuning and capo of the part's tablature.
    void readStaffDetails(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex);
    std::unordered_set<const MnTablature*> tablaturesTuned;
    // A note of a tablature staff: the string (1 the highest) and fret the
    // file gives it, checked against the frets the staff shows once the
    // measure is read.
    struct FretCheck
    {
        int partIndex;
        int staffIndex;
        int measureIndex;
        int time;
        int string;
        int fret;
    };
    std::vector<FretCheck> fretChecks;
    // Tablatures with a capo whose file has shown, by a fret that reads
    // otherwise, whether its frets count from the nut or from the capo.
    std::unordered_set<const MnTablature*> capoCountsKnown;
    // Notes of a tablature staff that the file gives no fret: the staff
    // shows them where its tuning plays them.
    void checkFrets(MnScore* score, int measureIndex);
    // Keeps the string and fret of a note of a tablature staff for the check.
    void noteFret(const BcXmlElement* note, int partIndex, int measureIndex, int staffIndex, int time);
    // Sets the key the written one sounds as in the part (number 0) or in
    // its staff of that number, from the position in the measure on: one
    // written after the measure's music waits for the next measure.
    void applyKey(MnSheetMusic* sheet, int partIndex, int measureIndex, int position, int writtenFifths,
                  int number);
    // The part's keys that wait for the measure, set at its start.
    void applyWaitingKeys(MnSheetMusic* sheet, int partIndex, int measureIndex);
    // A divisions text as the fraction it writes ("1.5" is 3/2); false for
    // no number, none above zero, past maxDivisions or finer than
    // thousandths.
    static bool readDivisions(const BcString& text, int& divisions, int& denominator);
    // Takes the part's interval from written to sounding pitch; false with
    // errorText set for an interval that is no music.
    bool readTranspose(BcXmlReader& reader, int partIndex);
    // Trims the incomplete measures and drops the score's measures after
    // the last one the file addressed, once every part is read.
    void finishMeasures(MnSheetMusic* sheet);
    void freeRecords();

    // What a note's notations hand back to the note reader.
    struct NoteMarks
    {
        bool tied = false;
        int tiePlacement = 0;
        bool arpeggio = false;
        int arpeggioType = 0;
        BcArray<int> articulations;
        // Marks of the note the score has no sign for, by kind (the
        // reasons of unkeptNoteMarks).
        int unkept[5] = {};
    };
    // Names the marks of the note that the score does not keep.
    void leaveOutNoteMarks(const NoteMarks& marks, int partIndex, int measureIndex);
    // The written ticks of a note of a tuplet, making the tuplet when none
    // covers the chord's start: in the file's ratio or an equal one the
    // score holds, else over the same time in the score's ratio for its
    // count, the note written with another value and counted for
    // leftOutText. False with errorText set, naming the part and measure,
    // for a ratio the score holds in neither way; false with errorText
    // empty for a note the score cannot hold within the tuplet that covers
    // it, counted for leftOutText.
    // The written value of the normal note of the tuplet the note starts,
    // where its time modification names none: the time the notes of its
    // voice take up to its tuplet mark's stop, shared by the normal count.
    // 0 where the file marks no tuplet's start and stop.
    long long tupletUnitFrom(const BcXmlElement* note, int partIndex, int normal) const;
    bool readTimeModification(BcXmlReader& reader, MnMeasure* measure, int voice, int chordStart, int& ticks,
                              bool sounding, int partIndex, int measureIndex);
    void refuseTuplet(const BcString& ratio, int partIndex, int measureIndex);
    // A tuplet ratio's numbers beyond this are taken for damage.
    static constexpr int maxTupletNotes = 1000;
    void readNotations(BcXmlReader& reader, MnMeasure* measure, int measureIndex, int staffIndex, int voice,
                       int chordStart, NoteMarks& marks);
    void endSlur(MnMeasure* measure, int staffIndex, int voice, int chordStart, int number);
    // One syllable as a lyric element gives it.
    struct Syllable
    {
        BcString text;
        int number = 1;
        // It goes on with the word before; the word goes on after it.
        bool continuesWord = false;
        bool leavesWordOpen = false;
    };
    void readLyrics(BcXmlReader& reader, MnMeasure* measure, int voice, int chordStart, bool grace, int partIndex,
                    int measureIndex);
    // The score draws no extender line after a syllable held over several
    // notes: the syllable is kept, and each line is counted once, from the
    // note that starts it (or, for a line whose start the file lacks, from
    // the note that continues or ends it) through the measure it ends in.
    void countExtenderLines(const BcXmlElement* note, int staffIndex, int voice, int partIndex, int measureIndex);
    // The lines counted and not yet ended, by staff, voice and lyric number.
    std::unordered_set<std::string> openExtenders;
    // False, placing nothing, where the verse has a syllable at the time
    // already: a chord sings one syllable of a verse.
    bool placeSyllable(MnStaff* staff, int voice, int time, const Syllable& sung);
    // By the keys of lastLyrics: the time of the last syllable placed.
    std::unordered_map<long long, int> lastSungTimes;
    // By the keys of lastLyrics: syllables of grace notes waiting for the
    // main note after them.
    std::unordered_map<long long, Syllable> graceSyllables;
    // The octaves that the octave lines of the staff covering the time
    // shift a written pitch by.
    int octaveShiftAt(int staffIndex, long long time) const;
    // Lets a line start inside a line of its class that is still waiting
    // for its stop: the length addLine gave such a line is only a
    // placeholder.
    void shortenOpenLines(MnStaff* staff, const BcClass* lineClass, int time);
    // A direction's "placement": the side of its staff it puts its marks on.
    enum Side
    {
        sideUnsaid,
        sideAbove,
        sideBelow,
    };
    // Puts a dynamic, hairpin or pedal on the side the file names (nothing
    // for sideUnsaid) and keeps it there (sidedLines).
    void placeOnSide(MnLine* line, int side);
    // The model keeps lines on chord onsets and drops the others whenever a
    // measure's chords change. A direction may come before the notes that
    // start at its time (those of a later voice), or at a time where no
    // chord starts, so the staves of the part wait with that until the
    // measure is read; settleMeasure then moves each line that starts on no
    // chord to the next onset of the measure (the last one before it when
    // none follows), and lets the staff follow the measure's chords.
    void holdStaves(int partIndex, BcArray<MnStaff*>& held, MnScore* score);
    void settleMeasure(MnStaff* staff, MnMeasure* measure);

    // Sets errorText to the invalid-data message naming what was found.
    void refuse(const BcString& detail);
    // What became of the notes counted under a reason.
    enum class LeftOutKind
    {
        leftOut,
        // Kept at the nearest pitch the score holds.
        rounded,
        // Syllables, not notes, left out.
        syllables,
        // Kept, but shorter than written.
        cutShort,
        // Hairpins, not notes, ended at a mark before their written end.
        hairpinsAtMark,
        // Marks, not notes, that the score does not keep.
        notKept,
        // Extender lines, not notes, left out; their syllables are kept.
        extenders,
        // Frets of a tablature staff that the staff's notes show on another
        // string or fret, or do not hold.
        otherFret,
        // Kept, sounding as written, but written with another value (a
        // tuplet ratio the score writes otherwise).
        rewritten,
        // Syllables, not notes, shown under the staff where the file puts
        // them over it.
        shownUnder
    };
    // The tail of the line that names what became of them: ": 2 notes cut short".
    static BcString leftOutCount(LeftOutKind kind, int count);
    // Counts notes of the part's measure that the score cannot hold, under
    // the reason ("5/4", "a third voice in a staff").
    void leaveOut(const BcString& reason, int partIndex, int measureIndex, int notes = 1,
                  LeftOutKind kind = LeftOutKind::leftOut);
    // Names a part that is read not at all and the notes it holds.
    void leaveOutPart(BcXmlReader& reader, const BcString& why, BcXmlElement* part);
    // The depth of the measures in a partwise file, whose content the
    // reader leaves out until each is read.
    static constexpr int measureDepth = 3;
    // Makes the measure's elements; false with errorText set when its
    // content is not well-formed.
    bool expandMeasure(BcXmlReader& reader, BcXmlElement* measure);
    void composeLeftOutText();
    // "<reason> in measures 3-5 of <part>".
    BcString measuresLine(const BcString& reason, int partIndex, int firstMeasure, int lastMeasure) const;
    // The part's name for the messages, its id when it has none.
    BcString partLabel(int partIndex) const;
    // " in part <id>".
    BcString inPart(int partIndex) const;

    // Millimetres per tenth; 1 until a scaling element gives both values.
    double scale = 1.0;
    WorkTexts workTexts;
    // Per measure index: the furthest time any part reached in it (-1 for
    // a measure no measure element addressed).
    BcArray<int> reachedTimes;
    int highestMeasure = -1;
    // Whether any note read so far was marked with an arpeggio: until one
    // is, no arpeggio chain joins a new note to the notes sounding with it.
    bool arpeggioRead = false;
    // Whether a part was given a name whose layout waits for the end.
    bool partsNamed = false;
    // The tempos after the start, by time, in quarters a minute: the first
    // part that gives one at a time names it.
    struct LaterTempo
    {
        double quarters;
        int partIndex;
        int measureIndex;
    };
    std::map<int, LaterTempo> laterTempos;
    // Whether a metronome at the start set the starting tempo: a sound's
    // tempo there sets it only without one.
    bool startingMetronomeRead = false;
    // The pedals of openLines whose stop was read: the next note on their
    // staff releases them.
    EdSelection releasedPedals;
    // The dynamics, hairpins and pedals whose side the file named: the words
    // read later move them off the words on that side, never to the other.
    EdSelection sidedLines;
    // Every octave line made, by staff and time, so that a pitch is
    // corrected by the lines that cover its time whatever order the voices
    // come in; end is past every time while the stop is missing.
    struct OctaveSpan
    {
        int staff;
        long long start;
        long long end;
        int kind;
        // The stop came before any note: the line covers the next note
        // read on its staff, and ends with it.
        bool untilNextNote;
    };
    // Ends the octave lines waiting for the note (of the ticks) at the time.
    void endOctaveLinesAt(MnStaff* staff, int staffIndex, long long time, int ticks);
    std::vector<OctaveSpan> octaveSpans;
    // Per staff, voice and lyric number: the line that the last syllable
    // went to, the only one a following syllable can continue.
    std::unordered_map<long long, MnLyric*> lastLyrics;
    // The same keys: the last syllable began or went on with a word that
    // its next syllable continues.
    std::unordered_map<long long, bool> openWords;
    // The same keys: where the walk of the last line's syllables stood at
    // the first syllable of each measure, so that the next syllable's walk
    // resumes there instead of at the line's start. A point holds while no
    // measure up to its own changed, and the line is as the importer left it.
    struct SungPoint
    {
        int syllable;
        MnChord* start;
        int measure;
    };
    struct SungWalk
    {
        MnLyric* line = nullptr;
        int start = 0;
        int voice = 0;
        int textLength = -1;
        std::vector<SungPoint> points;
    };
    std::unordered_map<long long, SungWalk> sungWalks;
    // The line's duration, as MnLyric::duration answers it.
    int sungDuration(MnLyric* line, long long key);
    // The measures of the staff changed from the index on.
    void forgetSungPoints(int staffIndex, int changedFrom);
    void keepSungText(MnLyric* line, long long key);

    struct LeftOut
    {
        BcString reason;
        int partIndex;
        int firstMeasure;
        int lastMeasure;
        int notes;
        LeftOutKind kind;
    };
    std::vector<LeftOut> leftOut;
    // The entry of each part and reason.
    std::unordered_map<std::string, size_t> leftOutIndex;
    static std::string reasonKey(const BcString& reason, int partIndex);
    // Whole lines: parts that were not read.
    std::vector<BcString> skippedParts;
    // Per part: the time signature in force that the score holds as another
    // one ("5/4"); empty while the score holds the file's.
    std::vector<BcString> foreignTimes;
    // The measures before this index hold the music of parts read before
    // the current one: a time signature of the current part must not re-bar
    // them, so there it only decides whether the part's meter is foreign.
    int firstFreeMeasure = 0;
    // The measures of each part in which a foreign time signature was in
    // force, named in the message when no note of them was left out.
    struct ForeignSpan
    {
        BcString label;
        int partIndex;
        int firstMeasure;
        int lastMeasure;
        // The meter the score shows in its place ("common time", "4/4").
        BcString shown;
        // The ticks of rest each measure gained where the score holds no
        // measure of the meter's length.
        long long gain = 0;
    };
    std::vector<ForeignSpan> foreignSpans;
    void noteForeignTime(MnScore* score, int partIndex, int measureIndex);
    // The meter shown in place of the part's foreign one at the measure;
    // empty when none stands there.
    BcString shownInPlaceOf(const BcString& label, int partIndex, int measureIndex) const;
    // Notes added in the measure being read, with the MIDI key they must
    // sound: a note read later (in another voice, say) may carry its
    // accidental onto one read before, and an octave line read later may
    // cover it, so each is checked once the measure is read.
    struct PitchCheck
    {
        int staffIndex;
        int voice;
        int time;
        bool grace;
        int step;
        int octave;
        int sounding;
        // The key it is written with, under the octave lines at its time.
        int written;
    };
    std::vector<PitchCheck> pitchChecks;
    void checkPitches(MnScore* score, int measureIndex);
    // Per part: the line number that each lyric number text that is not a
    // plain number ("part1verse2") stands for, in the order they are met.
    std::unordered_map<std::string, int> lyricNumbers;
    std::unordered_set<int> usedLyricNumbers;
    int nextLyricNumber = 1;
    int lyricNumberOf(const BcString& text);
    // A pitch as the staff writes it, under its octave lines.
    struct WrittenPitch
    {
        int step = 0;
        int octave = 0;
        int accidental = 0;
        // The alteration the file gives; noAlter for a display position.
        int alter = 0;
        // The MIDI key as written, and as it sounds under the octave lines.
        int key = 0;
        int sounding = 0;
        // Added by the sounding key, spelled in the key signature: no
        // accidental writes the alteration.
        bool byKey = false;
    };
    static constexpr int noAlter = 99;
    // Whether a note of the pitch can join the chord (null: none stands
    // there yet): false when the chord sounds that key already. The pitch
    // writes its alteration where the chord holds a note written alike.
    static bool canJoin(const MnChord* chord, WrittenPitch& pitch);
    // The alterations the chord's notes sound with before a note joins it,
    // and each given back where the new note's accidental now carries onto
    // a note of its staff position.
    static void keepAlterations(const MnChord* chord, std::vector<std::pair<MnNote*, int>>& kept);
    static void restoreAlterations(const std::vector<std::pair<MnNote*, int>>& kept);
    // Their list, kept for the next note.
    std::vector<std::pair<MnNote*, int>> keptAlterations;
    // Adds a grace note to the grace chord, or before the main chord when
    // that is null.
    MnNote* addGrace(MnMeasure* measure, MnChord* mainChord, MnChord* graceChord, const WrittenPitch& pitch,
                     int ticks);
    // Gives the added note the file's alteration and keeps it for the
    // measure's pitch check.
    void settlePitch(MnNote* note, const WrittenPitch& pitch, int staffIndex);
    // Grace notes waiting for the next chord of their staff: those after
    // the last note of a measure, or whose main note is elsewhere.
    struct PendingGrace
    {
        int partIndex;
        int staffIndex;
        int measureIndex;
        WrittenPitch pitch;
        int ticks;
        bool chordMember;
        bool slash;
        bool tied;
    };
    std::vector<PendingGrace> pendingGraces;
    // Per staff: how many of them wait for it.
    std::unordered_map<int, int> pendingGraceCounts;
    void attachPendingGraces(int staffIndex, MnMeasure* measure, MnChord* mainChord);
    void leaveOutPendingGraces(int partIndex);
};
