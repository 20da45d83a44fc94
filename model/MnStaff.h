#pragma once

#include "foundation/BcUniqueCounts.h"
#include "model/MnCache.h"
#include "model/MnLineEdits.h"
#include "model/MnStaffDefinition.h"
#include "model/MnSungLines.h"

#include <algorithm>
#include <climits>

class EdPath;
class MnChord;
class MnClipboard;
class MnLine;
class MnLyric;
class MnMeasure;
class MnScore;
class MnStaffChange;
class MnTablature;

// One line of music of a score: its measures (and through them the chords
// and notes), the staff changes of clef, key and time signature, the lines
// that span time (dynamics and hairpins, octave lines, pedals), the lyric
// lines and an optional tablature below it. The staff itself is the
// definition in effect from time 0. Staff i of a score belongs with part i.
class MnStaff : public MnStaffDefinition
{
    BC_DECLARE_CLASS(MnStaff)
public:
    // Class codes of the lines in the staff record.
    enum LineCode
    {
        LineOctave = 0,
        LineDynamic = 1,
        LinePedal = 2,
        LineOther = 255,
    };

    // Treble clef, no key, the given meter and one measure of it.
    MnStaff(MnScore* score, int index, int timeSignatureType);
    // Deletes the changes, measures, lines, lyrics and the tablature.
    ~MnStaff() override;

    MnElement* parent() const override;
    bool removeChild(MnElement* child) override;
    bool read(BcFiler& filer) override;
    bool write(BcFiler& filer) const override;
    // The part of the record that the lines and lyric lines hold, as the
    // record writes it with their counts before each.
    void writeLinesAndLyrics(BcFiler& filer) const;
    // The top line of the staff: staff 0 at the score's position, each later
    // staff below the previous one (and its tablature) by its spacing.
    GePoint2d position() const override;
    // 8 x the part's scale.
    double height() const override;
    // The part's scale times the score's scale.
    double scale() const override;

    // Geometry and dragging (MnStaffGeometry.cpp). A path counts only when
    // it names a system of the score (isSystemPath); any other is unset.
    // The width of the staff as one unbroken line.
    double width() const override;
    // Staff 0 moves the score; any other staff changes its spacing, keeping
    // 6 steps per part scale clear of the staff (or tablature) above.
    bool moveTo(const GePoint2d& point) override;
    // The staff as it stands in the system of the path, on its page.
    GePoint2d dragPosition(const EdPath* path) const override;
    // By the staff and system grabbed: moves the score or a page's layout,
    // or changes a staff's spacing or the spacing of a page's systems.
    bool dragTo(const GePoint2d& point, const EdPath* path) override;
    // Staff 0 only: one guide line per system of the neighbouring pages that
    // stand beside its page.
    bool addGuideLines(BcArray<EdGuideLine*>& lines, const EdPath* path) override;
    // The score, a page's layout or the staff, by what a drag would move.
    MnElement* selectionTarget(const EdPath* path) override;
    GePoint2d toPageCoordinates(const GePoint2d& point, const EdPath* path) const override;
    // A set kind-0 path whose staff and first measure lie in the score.
    bool isSystemPath(const EdPath* path) const;
    // The page of the sheet music and the system on it that the path names;
    // false, with both untouched, for a path that names none.
    bool locateSystem(const EdPath* path, int& page, int& system) const;
    // Measures the syllables that the staff's lyric lines sing on their
    // chords (MnChord::syllableWidth), walking each line once per MnCache
    // scope; while the walk holds but for measures marked changed in place
    // (unsettleSyllablesIn), only the syllables of those are walked again.
    void measureSyllables() const;
    // Asks for the memory of the measures after the one at the index, their
    // chords and notes, a link of the chain per measure ahead, for a walk
    // that reads them in order. A walk that marks the notes by their
    // addresses alone (forMarks) asks for the chords' tuplets instead of
    // the notes, which it would read a cache line each of for nothing.
    void prefetchMeasuresAhead(int index, bool forMarks = false) const;
    // Whether the widths a walk of measureSyllables measured under the stamp
    // are current: in that walk's scope, and in later ones while the score
    // is settled (MnScore::settleColumns) and no measure of the staff has
    // been marked changed since. Inline: a column layout asks it for every
    // chord.
    bool syllablesCurrent(int stamp) const
    {
        // A marked measure may hold chords whose widths are not measured
        // yet: nothing holds until measureSyllables has walked it again.
        if (stamp == 0 || stamp != syllableStamp || !syllableMeasures.isEmpty())
            return false;
        return MnCache::isCurrent(syllableStamp) || syllableWalkHolds();
    }
    // The stamp of the last walk while the widths it measured are current
    // (syllablesCurrent), else 0: what MnChord::syllableWidthUnder reads.
    int currentSyllableStamp() const { return syllablesCurrent(syllableStamp) ? syllableStamp : 0; }
    // Whether the points that the last walk kept on the lyric lines
    // (MnLyric::keepWalkPoint) hold now, whatever the scope: in that walk's
    // scope, and later while the score stands as it was settled when the
    // walk or its amends ran (MnScore::standsAsLastSettled), an open edit
    // that has changed nothing yet included. It writes the score's frame:
    // ask it once per staff for a batch of reads before an edit.
    bool syllableWalkStands() const;
    // The scope of that walk: a line's kept points are its own when they
    // were kept under it (MnLyric::keptWalkPointsHold).
    int syllableWalkStamp() const { return syllableStamp; }
    // A measure of the staff changed: the next scope walks the lyrics again.
    void unsettleSyllables() const
    {
        syllablesSettled = false;
        syllableMeasures.removeAll();
    }
    // Whether the syllables stay on their chords, and so their widths, when
    // notes move to other pitches and nothing else changes: the last walk
    // (and its amends) met no chord holding a tied note, where alone the
    // pitches decide which chords a syllable spans.
    bool syllablesHoldOverPitchMoves() const { return !syllablesMetTies; }
    // The measure at the index changed, and every syllable sung after it
    // stays on the chord it was on: the next scope walks again only the
    // syllables sung in it (a few hundred such measures at most; past that,
    // as unsettleSyllables).
    void unsettleSyllablesIn(int measureIndex) const;
    // The indices, ascending, of the lyric lines that sing in the time
    // start..end - 1 (ticks from the staff's start): those that start
    // before the end and whose last syllable's chords end at the start or
    // later (MnSungLines).
    void lyricsSungIn(int start, int end, std::vector<int>& lines) const { sungLines.find(*this, start, end, lines); }

    MnScore* score() const { return owner; }
    int index() const { return staffIndex; }
    void setIndex(int index) { staffIndex = index; }

    // The definition in effect at the time: the last change at or before it,
    // else the staff. With exactOnly, only a change exactly at the time (the
    // staff itself for time 0 and before), else null.
    MnStaffDefinition* definitionAt(int time, bool exactOnly);
    const MnStaffDefinition* definitionAt(int time, bool exactOnly) const;
    // A new change at the time that copies the definition in effect just
    // before it; false at time 0 and below, past MnMaxStaffTicks, where a
    // change stands and when the staff holds MnMaxRecordCount changes.
    bool insertStaffChange(int time);
    // Moves a change that does not change the time signature to a free time.
    bool moveStaffChange(MnStaffChange* change, int time);
    // The clef (key) of the staff itself or of one of its changes, as the
    // user sets it: the later changes that only carried the old one on take
    // the new one too, up to the first that has one of its own. Every change
    // stores all three settings, so a change made for a key or a time
    // signature would otherwise bring the old clef (key) back. False, with
    // nothing changed, for a definition of another staff and a code the
    // setter refuses. The file readers store each value as it is.
    bool setClefOnward(MnStaffDefinition* definition, int clef);
    bool setKeyOnward(MnStaffDefinition* definition, int key);
    // Inserts a new measure of the meter at index (any negative index
    // appends); later measures are renumbered and the changes, lines and
    // lyric lines from its start on move later by its length. False for an
    // index past the end, and when the staff would pass MnMaxRecordCount
    // measures or MnMaxStaffTicks.
    bool insertMeasure(int index, int timeSignatureType);
    // The same with the meter given as beats x beat ticks; false also for a
    // meter a measure cannot have.
    bool insertMeasure(int index, int beats, int beatTicks);
    // Keeps the changes, lines and lyrics on the chords of a measure whose
    // chords changed. Nothing happens while reconciling is suspended.
    void reconcileWithMeasure(MnMeasure* measure);
    // Shifts the changes, lines and lyrics after a span of time that was
    // taken out of the staff; a time signature that begins in the span takes
    // its meter with it, re-barring what follows to the meter before it,
    // while the clef and key the span left in force hold on after it.
    // keepAtStart: the span is cut out of a measure that stays, and the
    // changes at its start stay with it.
    void removeTimeSpan(int time, int length, bool keepAtStart = false);
    // Moves the changes, lines and lyric lines from the time on later by
    // the length: room made at the time, by a new measure or by beats added
    // to a measure that ends there.
    void insertTimeSpan(int time, int length);

    // Time signature edits (MnStaffTime.cpp). They refuse, with nothing
    // changed, a code outside 0..10 and a measure outside the staff.
    // The time signature of every staff of the score from time 0 on.
    bool setTime(int type) override;
    bool timeCutsTuplet(int type) const override;
    // Rebuilds the bar lines of the run of measures from the index that share
    // its meter for the new one, keeping the music, its spelling and the
    // measures' attributes where bar lines stay; what follows moves by the
    // length the run gains. False, with nothing changed, when the music
    // cannot be lifted (no MnClipboard installed).
    bool rebar(int measureIndex, int type);
    // Whether rebar(measureIndex, type) would put a new bar line inside a
    // tuplet.
    bool rebarCutsTuplet(int measureIndex, int type) const;
    // Whether rebar lifts every chord out and writes it back, as it does
    // where a chord crosses a new bar line or carries what a copy rewrites,
    // even where the chords could move into the new measures as they are.
    // Both ways make the same measures; the tests compare them.
    static void setRebarAlwaysCopies(bool always);
    // Takes out a change of the time signature: the score goes back to the
    // meter before it, and the copies made with it in the other staves go
    // when they repeat what is in effect before them.
    bool removeTimeChange(int changeIndex);
    // Exchanges the measure with the one before it, with what is anchored in
    // them; refused for the first measure and between meters. With
    // syncAttributes the two measures' bar lines, voltas and breaks are
    // copied to every staff of the score.
    bool swapWithPreviousMeasure(int index, bool syncAttributes);

    // The measure whose span holds the time; null outside the staff.
    MnMeasure* measureAtTime(int time) const;
    // The index of the last measure starting at or before the time: the
    // first measure for a time before the staff, the last for one past it
    // (0 for a staff of no measures).
    int measureIndexHolding(int time) const;
    // The first chord of the voice that is not a grace chord and starts at
    // the time; null when none does.
    MnChord* chordAt(int time, int voice) const;
    // chordAt of every voice, appended in voice order.
    void chordsAt(int time, BcArray<MnChord*>& chords) const;
    // The latest onset among the chords that sound directly before the
    // chords at the time (grace chords skipped); false when there is none.
    bool latestOnsetBefore(int time, int& onset) const;
    // A vertical drag of a line or lyric line: above the middle line it
    // stays 2 to 20 steps above the highest note of the chords (a rest
    // counts as the middle line, the top line as the least), below it 2 to
    // 20 steps below the lowest (the bottom line at least).
    static double clampClearOfChords(double y, const BcArray<MnChord*>& chords);
    // The offset of a dynamic or pedal of the staff kept clear of the lyric
    // rows sung during its span: under the staff below the lowest row, over
    // it above the highest; octave lines and offsets clear already as they
    // are.
    double clearOfLyrics(const MnLine* line, double offset) const;
    // Words of the staff are sung under it during the line's span.
    bool hasLyricsUnder(const MnLine* line) const;
    // A point of a line or lyric line (x along the staff, y its offset in
    // staff steps) on the page: in the system that a drag path of the given
    // kind names, else at the staff's own position; scaled by the score's
    // scale, and y also by the part's.
    GePoint2d contentToPageCoordinates(const GePoint2d& point, const EdPath* path, int pathKind) const;

    // Attaches a line at a start time, taking it out of the staff it was in.
    // A line of its class that covers the time refuses it, unless it is a
    // mark starting before the time, which is cut short to end there. The
    // new line lasts as long as the shortest chord at its start. False, with
    // nothing changed, when refused, when the line is already here and when
    // the staff holds MnMaxRecordCount lines.
    bool insertLine(MnLine* line, int startTime);
    // A new line of the class (MnOctave, MnDynamic or MnPedal) at the time,
    // with the kind and the place above or below the notes that the line
    // tools give it (8va above, p and the pedal sign with release below;
    // above, where words are sung under the staff at the time), lasting as
    // long as the shortest chord there. Null where insertLine
    // refuses: an octave line never starts inside another, while an earlier
    // mark of the class is cut where the new one starts.
    template <typename T>
    T* addLine(int time);
    // Places a line where addLine places a new one of its class: below the
    // staff, or above it where words are sung under the staff during the
    // line, clear of the notes at its start and of the words.
    void placeAsNew(MnLine* line);
    // Places a dynamic or pedal as a new one stands on the side asked for,
    // above or below the staff, clear of the notes at its start and of the
    // words on that side.
    void placeOnSide(MnLine* line, bool above);
    // Keeps the lines sorted by start after a line's start changed.
    void keepLineSorted(MnLine* line);
    // A new empty lyric line of the voice at the time, after the lyrics that
    // start earlier; null for a time outside 0..MnMaxStaffTicks, a voice
    // the measures lack, or a staff that holds MnMaxRecordCount lyrics.
    MnLyric* addLyric(int startTime, int voice);

    // 1, plus 1 when the second voice is used somewhere.
    int voiceCount() const;
    // The sum of the lengths of all measures.
    int totalTicks() const;

    int measureCount() const { return measures.count(); }
    MnMeasure* measure(int index) const { return measures[index]; }
    // Reads a record into the measure at the index in its place
    // (MnMeasure::readAgain): the measures keep their places, so the undo
    // history has only that measure's record to take anew, and one of the
    // same length leaves every start time where it was. False when the
    // index is out of range or the record does not read; the measure then
    // holds what it read so far.
    bool readMeasureAgain(int index, BcFiler& filer);
    // The start of the measure at the index (0..count): the sum of the
    // lengths before it. The sums are kept until the measures change, so
    // that editing a measure of a long staff does not add up the staff.
    int measureStartTime(int index) const;
    // Every change of the measures' order or lengths calls this (the
    // measures' constructor, destructor and meter setters do, and so does
    // taking the measure array for a change).
    void measureTimesChanged()
    {
        lowestChangedMeasure = -1;
        startTimesValid = false;
        measuresRearranged = true;
        measureEdits = nextMeasureEdit();
    }
    // What befell the measures since the undo history last kept their
    // records (markMeasureRecordsKept): whether they were rearranged
    // (measureTimesChanged), and whether the record of any of them changed
    // (MnMeasure::recordChanged). Both hold for a new staff. The history
    // takes the record of every other measure over from its last snapshot.
    bool measuresRearrangedSinceKept() const { return measuresRearranged; }
    bool measureRecordsChangedSinceKept() const { return measureRecordsChanged; }
    // index is the measure's own (MnMeasure::index).
    void measureRecordChanged(int index)
    {
        lowestChangedMeasure = std::min(lowestChangedMeasure, index);
        measureRecordsChanged = true;
        measureEdits = nextMeasureEdit();
        const int listed = changedMeasures.count();
        if (!changedMeasuresListed || (listed > 0 && changedMeasures[listed - 1] == index))
            return;
        if (listed < mostChangedMeasuresListed)
            changedMeasures.add(index);
        else
            changedMeasuresListed = false;
    }
    // Whether the measures whose records changed since they were kept are
    // listed, as their indices when they changed (in no order, some perhaps
    // twice): a few hundred are; beyond that, or for a new staff, only the
    // flag tells.
    bool listsChangedMeasures() const { return changedMeasuresListed; }
    const BcArray<int>& changedMeasureIndices() const { return changedMeasures; }
    // Moves on at both kinds of change, never back while one thread edits
    // (a count is only ever compared for equality): what has not changed
    // since a count was read needs no new look (MnScore::settleColumns). The
    // counts come from one count of the whole process, so no two staves
    // ever show the same one, and a staff made where another died shows
    // none the dead one showed: a count read with a staff's address keys
    // what was found of that staff alone.
    unsigned long long measureEditCount() const { return measureEdits; }
    // Whether a chord of the measures from firstMeasure to lastMeasure (both
    // included, clipped to the staff) is slurred to the next.
    bool hasSlursIn(int firstMeasure, int lastMeasure) const;
    // What the chords of the measures from firstMeasure to lastMeasure hold
    // that may reach into a neighbouring staff, as bits: a slur
    // (reachesBySlur), a note further out than farOutSteps beyond the
    // staff's top or bottom line (reachesBelow, reachesAbove). Stops
    // looking once every bit of wanted is found.
    static constexpr int reachesBySlur = 1;
    static constexpr int reachesBelow = 2;
    static constexpr int reachesAbove = 4;
    static constexpr int farOutSteps = 4;
    int reachIn(int firstMeasure, int lastMeasure, int wanted) const;
    // The lowest index of a measure whose record changed since the last
    // call (a measure appended counts as its own change), -1 when the
    // measures were rearranged otherwise (or the staff is new), and INT_MAX
    // when none changed: for a reader that builds the staff in time order
    // and keeps what it found in the measures it has left.
    int takeLowestChangedMeasure()
    {
        const int lowest = lowestChangedMeasure;
        lowestChangedMeasure = INT_MAX;
        return lowest;
    }
    void markMeasureRecordsKept()
    {
        measuresRearranged = false;
        measureRecordsChanged = false;
        changedMeasures.removeAll();
        changedMeasuresListed = true;
    }
    int changeCount() const { return changes.count(); }
    MnStaffChange* change(int index) const { return changes[index]; }
    // The owned lists; editing operations keep them sorted by time.
    BcArray<MnMeasure*>& measureArray()
    {
        measureTimesChanged();
        return measures;
    }
    BcArray<MnStaffChange*>& changeArray() { return changes; }
    // Taking the lines for a change forgets the octave lines picked from
    // them, and counts as a change (MnLineEdits).
    BcArray<MnLine*>& editableLineArray()
    {
        linesChanged();
        linesOrdered = Order::Unknown;
        return lines;
    }
    const BcArray<MnLine*>& lineArray() const { return lines; }
    // The octave lines among the lines, in the lines' order. Every note's
    // pitch asks for them, so they are picked out once and kept until the
    // lines change, not looked for among all the marks of a long staff.
    const BcArray<MnLine*>& octaveLines() const;
    // Where a walk of the lines in time order may start and stop to meet
    // every line that reaches into the time from..to: lines before first
    // end at or before from, lines from end on start at or after to. Within
    // a cache scope the bounds come from an index kept until a line changes
    // (MnLineEdits), so a pass over the systems of a long staff does not
    // walk every mark of it for each system, nor each pass after an edit of
    // its notes; outside one, or when the lines are not in time order (a
    // file may hold them so), the bounds are the whole list.
    void linesAround(int from, int to, int& first, int& end) const;
    // Taking the lyric lines for a change counts as one (MnLineEdits).
    BcArray<MnLyric*>& editableLyricArray()
    {
        lyricsChanged();
        lyricsOrdered = Order::Unknown;
        return lyrics;
    }
    const BcArray<MnLyric*>& lyricArray() const { return lyrics; }
    // Where a walk of the lines (lyric lines) in index order may start and
    // stop to meet every one that starts in the time from..to - 1: none
    // before first or from end on does. While the list is in order of
    // start, found by halving it, so that an edit of one measure does not
    // read every line of a long staff; otherwise the whole list.
    void linesStartingIn(int from, int to, int& first, int& end) const;
    void lyricsStartingIn(int from, int to, int& first, int& end) const;
    // What those walks rely on, told by the lines and lyric lines of the
    // staff: a line took the length (no line is longer than the longest
    // length told since the lines were last looked at whole); a line's
    // start was set outside the order its staff keeps (the staff's own
    // edits put it back in place, keepLineSorted); a lyric line's start was
    // set.
    void lineLengthSet(int length) const { lineLengthBound = std::max(lineLengthBound, length); }
    void lineStartForced(const MnLine* line) const;
    void lyricStartSet() const
    {
        lyricsOrdered = Order::Unknown;
        ++lyricPlaceEdits;
    }
    // Counts the changes of which lyric lines the staff holds, of their
    // order and of their starts: while it stands, so do they.
    unsigned long long lyricPlaceEditCount() const { return lyricPlaceEdits; }
    MnTablature* tablature() const { return tab; }
    // Takes the tablature over, deleting the one the staff had.
    void setTablature(MnTablature* tablature);
    // Distance from the previous staff (top line to top line at scale 1).
    double spacing() const { return staffSpacing; }
    // False, with nothing changed, unless 0 < spacing <= MnMaxCoordinate.
    bool setSpacing(double spacing);
    bool isReconcilingSuspended() const { return reconcilingSuspended; }
    void setReconcilingSuspended(bool suspended) { reconcilingSuspended = suspended; }

    // The scale of the part at the staff's index; 1 without one.
    double partScale() const;

private:
    // rebar through the clipboard given, which it empties first: the staves
    // of a score re-barred one after another lift their music through one.
    bool rebarThrough(int measureIndex, int type, MnClipboard& clipboard);
    // After a span was taken out: the meter that a change of the span brought
    // to the cut (or the span's, carried) goes, re-barring what follows to
    // the meter before the cut.
    void revertMeterAtCut(int cut, MnStaffChange* meter, int carriedMeter);
    // The clef and key the span left in force hold from the cut on, on the
    // change at the cut or on a new one.
    void carryClefAndKey(int cut, int clef, int key);
    // setClefOnward and setKeyOnward, through the definition's getter and
    // setter of the one setting.
    bool setOnward(MnStaffDefinition* definition, int value, int (MnStaffDefinition::*get)() const,
                   bool (MnStaffDefinition::*set)(int));
    void deleteContent();
    // Every change of the lines' membership or order calls this.
    void linesChanged()
    {
        octaveLinesValid = false;
        MnLineEdits::count();
    }
    // And of the lyric lines'.
    void lyricsChanged()
    {
        MnLineEdits::count();
        ++lyricPlaceEdits;
    }
    void writeLines(BcFiler& filer) const;
    void writeLyrics(BcFiler& filer) const;
    // The changes, measures and lines: what every version of the record holds.
    void deleteTimeContent();
    bool readChanges(BcFiler& filer);
    bool readMeasures(BcFiler& filer);
    bool readLines(BcFiler& filer);
    bool readLyrics(BcFiler& filer);

    MnScore* owner;
    int staffIndex;
    BcArray<MnStaffChange*> changes;
    BcArray<MnMeasure*> measures;
    BcArray<MnLine*> lines;
    BcArray<MnLyric*> lyrics;
    double staffSpacing = 20.0;
    MnTablature* tab = nullptr;
    bool reconcilingSuspended = false;
    // Start times of the measures and the total at the end; the copy of a
    // score that the player uses is touched by the audio thread alone.
    mutable BcArray<int> startTimes;
    mutable bool startTimesValid = false;
    bool measuresRearranged = true;
    bool measureRecordsChanged = true;
    static constexpr int mostChangedMeasuresListed = 256;
    BcArray<int> changedMeasures;
    bool changedMeasuresListed = false;
    // A re-barring changes records by the million: a count costs no locked
    // instruction.
    static unsigned long long nextMeasureEdit() { return BcUniqueCounts<MnStaff>::next(); }
    unsigned long long measureEdits = nextMeasureEdit();
    int lowestChangedMeasure = -1;
    mutable int syllableStamp = 0;
    mutable bool syllablesSettled = false;
    // Whether the last walk or its amends met a chord holding a tied note.
    mutable bool syllablesMetTies = true;
    // The measures marked by unsettleSyllablesIn since the last walk, and
    // how many measures the staff had when the first was marked.
    static constexpr int mostSyllableMeasures = 256;
    mutable BcArray<int> syllableMeasures;
    mutable int syllableMeasureCount = 0;
    // Whether the last walk's widths hold in this scope, the measures
    // marked since aside.
    bool syllableWalkHolds() const;
    // Walks again the syllables sung in the marked measures; false, with
    // the marks gone, when the walk that they amend no longer holds there.
    bool remeasureMarkedSyllables() const;
    mutable BcArray<MnLine*> octaves;
    // The index of linesAround: each line's start and the latest end among
    // the lines up to each one, and whether the lines are in time order, as
    // they stood when MnLineEdits stood at the count. The starts are
    // searched there, not through the lines: a long staff's lines lie
    // apart in memory, and every system of every page asks.
    mutable BcArray<int> lineStarts;
    mutable BcArray<int> lineReach;
    mutable unsigned long long lineReachEdits = 0;
    mutable bool linesInOrder = false;
    mutable bool octaveLinesValid = false;
    MnSungLines sungLines;
    // Whether the lines and the lyric lines are in order of start, with
    // Unknown until a look at the whole list; a line whose start was forced
    // while the lines were in order (lineOutOfPlace) is the one line that
    // may stand out of place until keepLineSorted puts it back.
    enum class Order : signed char { Unknown, Unordered, Ordered };
    mutable Order linesOrdered = Order::Unknown;
    mutable Order lyricsOrdered = Order::Unknown;
    mutable unsigned long long lyricPlaceEdits = 0;
    mutable const MnLine* lineOutOfPlace = nullptr;
    // No line is longer, while the lines' order is known.
    mutable int lineLengthBound = 0;
    bool linesInTimeOrder() const;
    bool lyricsInTimeOrder() const;
};
