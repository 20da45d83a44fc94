#pragma once

#include "foundation/BcString.h"
#include "foundation/GeVector2d.h"
#include "model/MnElement.h"
#include "model/MnLayoutKey.h"

#include <memory>
#include <vector>

struct MnColumnLayout;
class MnMeasureNumber;
class MnNote;
class MnPart;
class MnPartGroup;
class MnLayoutKey;
class MnSheetMusic;
class MnStaff;
struct MnKeptColumns;
class MnTempo;
class MnText;

// One piece of music: its staves, each with the part at the same index that
// names and voices it, the part groups that bracket runs of staves, the tempo
// marks (mark 0 is the starting tempo, never deleted), and the template of
// its measure numbers. It stands alone as a work or sits on a sheet music,
// which is then its parent. There is always at least one staff and one part.
class MnScore : public MnElement
{
    BC_DECLARE_CREATABLE_CLASS(MnScore)
public:
    // One staff of 4/4 with its part, the starting tempo and the template.
    MnScore();
    ~MnScore() override;

    MnElement* parent() const override;
    // A staff or a part: that staff and part go; a group: deleted; tempo mark
    // 0: only hidden; another tempo mark: deleted.
    bool removeChild(MnElement* child) override;
    bool read(BcFiler& filer) override;
    bool write(BcFiler& filer) const override;
    // Top-left corner of the first system, in the coordinates of the first
    // page's printable area.
    GePoint2d position() const override;
    double width() const override;
    double height() const override;
    bool moveTo(const GePoint2d& point) override;
    GePoint2d toPageCoordinates(const GePoint2d& point, const EdPath* path) const override;
    double scale() const override;

    const BcString& name() const { return scoreName; }
    void setName(const BcString& name) { scoreName = name; }
    MnSheetMusic* sheetMusic() const { return sheet; }
    // Set by the sheet music that places the score.
    void setSheetMusic(MnSheetMusic* sheetMusic) { sheet = sheetMusic; }
    // False when unchanged or outside MnMinScale..MnMaxScale.
    bool setScale(double scale);

    int staffCount() const { return staves.count(); }
    MnStaff* staff(int index) const { return staves[index]; }
    MnPart* part(int index) const { return parts[index]; }
    int partGroupCount() const { return groups.count(); }
    MnPartGroup* partGroup(int index) const { return groups[index]; }
    int tempoCount() const { return tempos.count(); }
    MnTempo* tempo(int index) const { return tempos[index]; }
    BcArray<MnTempo*>& tempoArray() { return tempos; }
    bool showsStartingTempo() const { return showStartingTempo; }
    void setShowStartingTempo(bool show) { showStartingTempo = show; }
    // Draw without staff lines, clefs, signatures and group brackets.
    bool hidesStaves() const { return hideStaves; }
    void setHideStaves(bool hide) { hideStaves = hide; }
    MnMeasureNumber* measureNumberTemplate() const { return measureNumber; }
    // The template for -1; otherwise the scratch text filled with the
    // 1-based number in the template's style.
    MnText* measureNumberText(int measureIndex);

    // A new staff and part at index (appended when out of range) with the
    // measures, meters and measure attributes of staff 0. A staff the user
    // adds beside another also reads in that staff's keys; a reader that
    // builds staves one by one gives each the keys its file says.
    MnStaff* insertStaff(int index, bool inKeysOfNeighbour = false);
    // False when only one staff is left.
    bool removeStaff(int index);
    bool canGroupStaves(int first, int count) const;
    MnPartGroup* addPartGroup(int first, int count);
    // A new measure column at index (-1 appends), each of the meter in
    // effect at the measure before it; true when every staff took it.
    bool insertMeasure(int index);
    // Removes the measure column from every staff with more than one measure.
    bool removeMeasure(int index);

    // Of the groups that hold the staff, the one with the fewest staves (the
    // first on a tie); null when none does.
    MnPartGroup* innermostPartGroup(int staff) const;
    // Moves the staff and its part past the neighbouring staff, or past the
    // whole neighbouring group, without leaving the group that holds it.
    bool moveStaffUp(int index);
    bool moveStaffDown(int index);
    // Of the groups other than parent that lie inside parent's staves (inside
    // all staves without one) and contain the staff, the one with the most
    // staves, the first on a tie; null when none. A group that covers exactly
    // parent's staves is not inside it, so duplicates never nest forever.
    MnPartGroup* childPartGroup(int staff, const MnPartGroup* parent) const;
    // length x the largest part scale; 0 without parts.
    double scaledByLargestPart(double length) const;
    // x: how far left of the staves the part and group labels and brackets
    // reach (at most 0); y: minus the score's height. The installed
    // measurer (MnMeasurer) lays the labels out; x is cached within one
    // MnCache scope.
    GeVector2d partsExtents(bool abbreviated) const;
    // Its x alone: the height reads where each tablature stands, and so
    // the ink of every measure of its staff, which fitting systems across
    // does not need.
    double partsLeftExtent(bool abbreviated) const;

    // System measurement (MnScoreMeasurement.cpp, MnScoreColumns.cpp), in
    // the score's unscaled units; measure indices are 0-based columns.
    // 8 x the largest part scale.
    double clefWidth() const;
    // The widest key signature of the definitions at the time (with
    // changesOnly, of the changes there that change the key; a change to no
    // key makes room for the naturals), plus the gap scaled by the largest
    // part scale among the staves that show one; 0 when none does.
    double keySignatureWidth(int time, bool changesOnly, double gap) const;
    // The widest time signature that changes exactly at the time (the
    // staff's own at 0) plus the scaled gap; 0 when none changes there.
    double timeSignatureWidth(int time, double gap) const;
    // The room a measure starting at the time makes for the key and time
    // changes there, each with its gap of 2; a system's first measure shows
    // them in its header instead.
    double startChangesWidth(int time) const;
    // The key column of a system's header: the widest key signature in
    // effect at the time, plus, with the gap, 2 x the largest part scale
    // among the staves that have one.
    double keyColumnWidth(int time, bool withGap) const;
    // Clef, key and time columns of the header of an unbroken system.
    double systemHeaderWidth(int time) const;
    // The sum of the duration spacings of the column's onsets.
    double measureNaturalWidth(int measureIndex) const;
    // The onsets of the column (ticks from the measure's start, the
    // measure's length last) and their x offsets, widened for collisions,
    // changes, bar lines, the user's width and syllables, and spread by a
    // stretch above 1.
    void layoutMeasureColumn(int measureIndex, BcArray<int>& onsets, BcArray<double>& x, double stretch) const;
    // The column's layout at stretch 1, checked current for this MnCache
    // scope (the caller keeps one open); null for a column outside the
    // first staff.
    const MnColumnLayout* columnLayout(int measureIndex) const;
    // Asks memory for the measures, chords and notes of the columns a few
    // after the index, for a walk over the columns in order; for a walk
    // that marks the notes by address, the tuplets instead of the notes
    // (MnStaff::prefetchMeasuresAhead).
    void prefetchColumnsAhead(int index, bool forMarks = false) const;
    // How many column layouts this thread has computed; the kept layouts
    // spare a pass every column that did not change.
    static long long columnLayoutCount();
    // How many column keys this thread has computed to check a kept layout:
    // a settled score spares them (settleColumns).
    static long long columnKeyCount();
    // How many measures this thread has read the chords of for a column key:
    // a measure whose record is as it was when last read (an undo brings it
    // back) is not read again.
    static long long columnKeyPartCount();
    // Takes the column layouts the score keeps out of it, for the score
    // read in its place (an undo step) to take over.
    void releaseColumnLayouts(MnKeptColumns& kept) const;
    // Takes over the column layouts that the score it replaces kept, column
    // by column; a layout is used only while its key still holds. Where the
    // previous score set aside the layouts of the columns that a
    // rearrangement of its measures displaced, and this score has the
    // columns it had before that, this score takes those instead (an undo
    // of a meter change), and sets aside the previous score's own from
    // there on for the way back.
    void takeColumnLayouts(MnKeptColumns& kept);
    // The first staff's measures from the index on are about to be
    // rearranged (their number and meters change): their column layouts
    // are set aside, by column, with the number of columns they stood
    // among. Replaces what an earlier rearrangement set aside.
    void setAsideColumnLayouts(int from) const;
    // While the score is settled, a kept column layout whose key was found
    // current in a settled scope is used again without a look at the
    // column's music, unless its column was marked changed since or it was
    // found current for another column. The owner of the works (the
    // document) settles a score right after an edit that it followed whole:
    // it unsettles the score when the edit opens and marks the columns that
    // the edit changed. The settling holds from scope to scope until
    // anything that the column layouts read changes otherwise: a measure
    // (MnStaff::measureEditCount), what the score's record holds beside its
    // measures, or the text measurer. The first scope that finds such a
    // change unsettles the score, and every key is checked from then on,
    // as by default (MnScoreSettling.cpp).
    void settleColumns() const;
    void unsettleColumns() const;
    // Whether the current scope uses the settling.
    bool columnsAreSettled() const;
    // Whether the score stands as the last settling left it, whatever the
    // scope: outside an edit, and inside one that opened on the settled
    // score and has changed nothing the settling looks at yet. What was
    // found of the score under that settling holds.
    bool standsAsLastSettled() const;
    // While the score stays settled, the same number from scope to scope,
    // a new one from each settling; 0 when the current scope does not use
    // the settling. What a settled scope read of every column holds in the
    // later scopes of the same number.
    unsigned long long settledEpoch() const { return columnsAreSettled() ? settleEpoch : 0; }
    // Whether the settling of the current scope (settledEpoch) came right
    // after the one of the number, which held until the edit between them
    // opened: then only the columns that edit marked changed (and every
    // column from restFrom on) read anything other than they read under
    // that one. False for the number 0 or any other.
    bool columnsChangedSince(unsigned long long epoch, const BcArray<int>*& columns, int& restFrom) const;
    // A fingerprint of what the score holds beside its measures' records
    // (its staves' lines and lyrics among them): kept from the settling
    // while the score stands settled, else written once per scope.
    const MnLayoutKey& frameKey() const;
    // Whether any staff has a lyric line.
    bool hasLyrics() const;
    // Whether any chord of any staff is slurred. Kept per staff until its
    // measures change.
    bool hasSlurs() const;
    // Whether a note lies far below or far above a staff (MnStaff::reachIn).
    // Kept per staff with the slurs.
    bool hasNotesFarOut() const;
    // Whether any staff has a line element (a dynamic, hairpin, pedal or
    // octave line), which may reach a neighbouring staff or system.
    bool hasMarksOut() const;
    // Whether pagination measures the room of the systems
    // (MnMeasurer::systemRoom): words are sung, or slurs, notes far out of
    // their staff or marks beside it may reach into a neighbouring one.
    bool measuresRoom() const { return hasLyrics() || hasSlurs() || hasNotesFarOut() || hasMarksOut(); }
    // Marks the columns at the indices, and those right after them (which
    // read their bar lines), to be checked again, with every column from
    // restFrom on. pitchesOnly tells that only notes' pitches changed: the
    // staves whose words stay on their chords then (MnStaff::
    // syllablesHoldOverPitchMoves) keep the widths of their syllables.
    void markColumnsChanged(const BcArray<int>& columns, int restFrom, bool pitchesOnly = false) const;
    // The notes of the first non-grace chord starting at the time in each
    // voice of the measure column (0-based), every staff from the last to
    // the first, each staff's notes from low to high; answers their count.
    int notesAtTime(int measureIndex, int time, BcArray<MnNote*>& out) const;
    // While a reader builds the score, the words after a mark are not there
    // yet when it is placed: marks are kept off the words once the reader
    // is done (MnStaff::placeAsNew), not as each is added.
    void deferLyricClearance(bool deferred) { lyricClearanceDeferred = deferred; }
    bool isLyricClearanceDeferred() const { return lyricClearanceDeferred; }

private:
    void adjustPartGroupsAfterRemoval(int staff);
    // Of the groups of at least leastStaves staves that hold the staff, the
    // one with the fewest staves (the first on a tie); null when none does.
    MnPartGroup* innermostGroupOf(int staff, int leastStaves) const;
    const MnPartGroup* enclosingGroup(int staff) const;
    void moveStaffAndPart(int from, int to, const MnPartGroup* innermost);
    void deleteStavesAndParts();
    // Every staff has as many measures as the first, each of the meter of
    // the first staff's measure at its index.
    bool haveSameMeasures() const;
    bool readStavesAndParts(BcFiler& filer);
    bool readPartGroups(BcFiler& filer);
    bool readTempos(BcFiler& filer);
    // Column layout (MnScoreColumns.cpp).
    // In a settled score (settled) the part of each measure's record is
    // taken from what the measure, or else the column's kept layout, kept
    // under its record serial, and kept in both.
    void columnKey(int index, MnLayoutKey& key, bool settled, MnColumnLayout& layout) const;
    void computeColumnLayout(int index, MnColumnLayout& layout) const;
    void keepTablatureInksOfColumn(int index) const;

    BcString scoreName;
    GePoint2d origin;
    double drawingScale = 1.0;
    MnSheetMusic* sheet = nullptr;
    BcArray<MnStaff*> staves;
    BcArray<MnPart*> parts;
    BcArray<MnPartGroup*> groups;
    BcArray<MnTempo*> tempos;
    bool showStartingTempo = true;
    bool hideStaves = false;
    bool lyricClearanceDeferred = false;
    MnMeasureNumber* measureNumber = nullptr;
    MnText* measureNumberScratch = nullptr;
    mutable bool columnsSettled = false;
    // The last scope that used the settling; 0 until one does.
    mutable int settledStamp = 0;
    // What the score stood as when it was settled: its record without the
    // measures' records, its staves with their measure edit counts, and the
    // text measurer's generation. The staves' lines and lyric lines, which
    // a long score holds by the thousand, are written apart (linesHold).
    bool standsAsSettled() const;
    // The score's record without the measures' records and without the
    // lines and lyric lines of its staves (but their counts).
    void writeFrame(BcArray<unsigned char>& bytes) const;
    mutable BcArray<unsigned char> settledFrame;
    // The frame written to compare with it, its block kept from scope to
    // scope.
    mutable BcArray<unsigned char> checkedFrame;
    // Whether the staves' lines and lyric lines still write what
    // linesRecord holds: known at once while MnLineEdits stands where it
    // stood when they last did, else by writing them again. When they do
    // not, linesRecord (with linesKey) takes what they write now.
    bool linesHold() const;
    // Writes the lines and lyric lines of every staff into linesRecord,
    // with their fingerprint, and marks them current.
    void recordLines() const;
    void writeLines(BcArray<unsigned char>& bytes) const;
    mutable BcArray<unsigned char> linesRecord;
    mutable BcArray<unsigned char> checkedLines;
    mutable MnLayoutKey linesKey;
    mutable unsigned long long linesEdits = 0;
    mutable BcArray<const MnStaff*> linesStaves;
    mutable BcArray<const MnStaff*> settledStaves;
    mutable BcArray<unsigned long long> settledEdits;
    mutable unsigned int settledMeasurer = 0;
    // MnStaff::reachIn of each whole staff, with the staff and its measure
    // edit count when it was found.
    mutable BcArray<const MnStaff*> reachStaves;
    mutable BcArray<unsigned long long> reachEdits;
    mutable BcArray<char> reachFound;
    int staffReach(int staff) const;
    bool reachesAnyStaff(int bits) const;
    mutable unsigned long long settleEpoch = 0;
    // The settling that the columns marked since the score was unsettled
    // follow (0 when the score did not stand as that one settled it when
    // the edit opened), with those columns; and the same of the settling
    // before the current one, as columnsChangedSince answers them.
    static constexpr int mostColumnsMarked = 1024;
    mutable unsigned long long markingFrom = 0;
    mutable BcArray<int> markedColumns;
    mutable int markedRestFrom = 0;
    mutable unsigned long long priorEpoch = 0;
    mutable BcArray<int> priorColumns;
    mutable int priorRestFrom = 0;
    mutable MnLayoutKey settledFrameKey;
    // The fingerprint of an unsettled score, in the scope it was written.
    mutable MnLayoutKey unsettledFrameKey;
    mutable int unsettledFrameStamp = 0;
    mutable int extentsStamps[2] = {};
    mutable double extentsLeft[2] = {};
    // Sets aside the staff's column layouts from the measure on, in place
    // of what was set aside before.
    // The column layouts set aside by setAsideColumnLayouts: those of the
    // columns from setAsideFrom on, when the first staff had
    // setAsideColumns measures.
    mutable std::vector<std::unique_ptr<MnColumnLayout>> setAside;
    mutable int setAsideFrom = 0;
    mutable int setAsideColumns = -1;
};

// The horizontal room of the gap between two onsets, by its length in
// ticks: a quarter 5, a half 7.5, a whole 10, shorter and irregular values
// 3.125; a dotted value adds 5 when its dot is a quarter, else 3.125.
double durationSpacing(int ticks);
