// The layouts a QuorvaneDocument's works keep from one edit to the next.
#include "editing/QuorvaneDocument.h"

#include "editing/EdUndoSnapshot.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <climits>
#include <memory>

// Beyond this many changed measures the columns are all checked again: it
// costs about what sorting out so many would.
static const int mostChangesMarked = 256;

void QuorvaneDocument::scoresInWriteOrder(BcArray<const MnScore*>& scores) const
{
    for (int w = 0; w < workList.count(); ++w) {
        const MnElement* work = workList[w];
        if (work->isKindOf(MnSheetMusic::staticClass())) {
            const auto* sheet = static_cast<const MnSheetMusic*>(work);
            if (sheet->ownsScore())
                scores.add(sheet->score());
        } else if (work->isKindOf(MnScore::staticClass())) {
            scores.add(static_cast<const MnScore*>(work));
        }
    }
}

void QuorvaneDocument::stavesInWriteOrder(BcArray<MnStaff*>& staves, BcArray<int>* firstRecords) const
{
    BcArray<const MnScore*> scores;
    scoresInWriteOrder(scores);
    int records = 0;
    for (int i = 0; i < scores.count(); ++i) {
        for (int s = 0; s < scores[i]->staffCount(); ++s) {
            MnStaff* staff = scores[i]->staff(s);
            staves.add(staff);
            if (firstRecords)
                firstRecords->add(records);
            records += staff->measureCount();
        }
    }
    if (firstRecords)
        firstRecords->add(records);
}

void QuorvaneDocument::locateRecord(const BcArray<MnStaff*>& staves, const BcArray<int>& firstRecords, int record,
                                    MnStaff*& staff, int& index)
{
    // The last staff whose first record is at or before the record; staves
    // without measures share their first record with the next one.
    const int* first = firstRecords.data();
    const int at = int(std::upper_bound(first, first + staves.count(), record) - first) - 1;
    staff = staves[at];
    index = record - firstRecords[at];
}

// The measure whose record the bytes hold, read apart from any staff; null
// when they do not read as one.
static std::unique_ptr<MnMeasure> recordedMeasure(const unsigned char* bytes, int size)
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    filer.bytes().assign(bytes, size);
    return std::unique_ptr<MnMeasure>(MnMeasure::readNew(nullptr, 1, filer));
}

// A chord whose notes are all tied may carry on the syllable of the chord
// before it, which only the whole walk of the words can tell.
static bool mayContinueSyllable(const MnChord* chord)
{
    if (chord->noteCount() == 0)
        return false;
    for (int n = 0; n < chord->noteCount(); ++n) {
        if (!chord->note(n)->isTied())
            return false;
    }
    return true;
}

// The syllables the voice of the measure takes: one per chord with notes
// that is no grace chord; -1 when a chord may carry a syllable on.
static int syllablesTaken(const MnMeasure& measure, int voice)
{
    const BcArray<MnChord*>& chords = measure.voiceChords(voice);
    int taken = 0;
    for (int i = 0; i < chords.count(); ++i) {
        if (mayContinueSyllable(chords[i]))
            return -1;
        if (!chords[i]->isGrace() && chords[i]->noteCount() > 0)
            ++taken;
    }
    return taken;
}

// Whether the words of the staff may fall on other chords after the measure
// at the index now that it stands in place of the one read from the
// record. Each syllable stands on the next chord with notes, and on the
// chords tied on from it: where neither measure has a chord that may carry
// a syllable on, the chord after the measure begins a syllable of its own,
// and both measures take as many syllables, every later syllable stays on
// its chord.
static bool syllablesMayMoveAfter(const MnStaff& staff, int index, const MnMeasure& before)
{
    const BcArray<MnLyric*>& lyrics = staff.lyricArray();
    if (lyrics.isEmpty())
        return false;
    const MnMeasure* now = staff.measure(index);
    const int start = staff.measureStartTime(index);
    const int end = start + now->length();
    for (int i = 0; i < lyrics.count(); ++i) {
        const MnLyric* lyric = lyrics[i];
        // A line that starts in the measure begins on one of its chords.
        if (lyric->start() >= start && lyric->start() <= end)
            return true;
        const int voice = lyric->voice();
        const int taken = syllablesTaken(*now, voice);
        if (taken < 0 || taken != syllablesTaken(before, voice))
            return true;
        // The chord after the measure, past a few measures without chords.
        const MnChord* after = nullptr;
        for (int m = index + 1; !after && m < staff.measureCount(); ++m) {
            if (m > index + 4)
                return true;
            const BcArray<MnChord*>& chords = staff.measure(m)->voiceChords(voice);
            if (!chords.isEmpty())
                after = chords[0];
        }
        if (after && mayContinueSyllable(after))
            return true;
    }
    return false;
}

void QuorvaneDocument::beginEdit()
{
    ++openEdits;
    BcArray<const MnScore*> scores;
    scoresInWriteOrder(scores);
    for (int i = 0; i < scores.count(); ++i)
        scores[i]->unsettleColumns();
}

void QuorvaneDocument::endEdit()
{
    if (openEdits == 0)
        return;
    if (--openEdits > 0)
        return;
    forgetStatedPaths();
    BcArray<const MnScore*> scores;
    scoresInWriteOrder(scores);
    for (int i = 0; i < scores.count(); ++i)
        scores[i]->settleColumns();
}

void QuorvaneDocument::settleLayouts(int from, int to, const BcArray<int>* changed, bool pitchesOnly)
{
    BcArray<const MnScore*> scores;
    scoresInWriteOrder(scores);
    BcArray<MnStaff*> staves;
    BcArray<int> firstRecords;
    bool marked = changed && changed->count() <= mostChangesMarked && from >= 0 && from < snapshots.count() &&
                  to >= 0 && to < snapshots.count();
    if (marked) {
        stavesInWriteOrder(staves, &firstRecords);
        const int records = firstRecords[firstRecords.count() - 1];
        marked = records == snapshots[to]->recordCount() && snapshots[from]->recordCount() == records;
    }
    for (int i = 0; i < scores.count(); ++i) {
        const MnScore* score = scores[i];
        BcArray<int> columns;
        int restFrom = marked ? INT_MAX : 0;
        for (int c = 0; marked && c < changed->count(); ++c) {
            const int record = (*changed)[c];
            MnStaff* staff = nullptr;
            int column = 0;
            locateRecord(staves, firstRecords, record, staff, column);
            if (staff->score() != score)
                continue;
            columns.add(column);
            // Notes moved to other pitches leave the words where no tie
            // meets them on their chords.
            if (pitchesOnly && staff->syllablesHoldOverPitchMoves())
                continue;
            // The columns after the measure read it too when its length
            // moves the staff's later times (and with them the changes of
            // clef, key and time that fall in each measure), or when the
            // staff's lyrics may fall on other chords from it on; else only
            // the syllables sung in the measure are measured again.
            // The works stand as the snapshot at to: the measure in place is
            // the one recorded there; the one recorded at from is read back.
            const EdUndoSnapshot::Record& recorded = snapshots[from]->record(record);
            const std::unique_ptr<MnMeasure> before = recordedMeasure(recorded.bytes, recorded.size);
            if (!before || before->length() != staff->measure(column)->length() ||
                syllablesMayMoveAfter(*staff, column, *before)) {
                staff->unsettleSyllables();
                restFrom = std::min(restFrom, column);
            } else {
                staff->unsettleSyllablesIn(column);
            }
        }
        score->markColumnsChanged(columns, restFrom, pitchesOnly);
        // Outside an edit (a document opened, a snapshot pushed by its
        // owner) the works now stand as followed; an edit's end settles.
        if (openEdits == 0)
            score->settleColumns();
    }
}
