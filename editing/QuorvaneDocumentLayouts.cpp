// The layouts a QuorvaneDocument's works keep from one edit to the next.
#include "editing/QuorvaneDocument.h"

#include "editing/EdUndoSnapshot.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnMeasure.h"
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

// The length of the measure whose record the bytes hold; -1 when they do
// not read as one.
static long long recordedLength(const unsigned char* bytes, int size)
{
    BcMemoryFiler filer(BcMemoryFiler::currentVersion);
    filer.bytes().assign(bytes, size);
    std::unique_ptr<MnMeasure> measure(MnMeasure::readNew(nullptr, 1, filer));
    return measure ? measure->length() : -1;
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
    BcArray<const MnScore*> scores;
    scoresInWriteOrder(scores);
    for (int i = 0; i < scores.count(); ++i)
        scores[i]->settleColumns();
}

void QuorvaneDocument::settleLayouts(int from, int to, const BcArray<int>* changed)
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
            staff->unsettleSyllables();
            // The columns after the measure read it too when its length
            // moves the staff's later times (and with them the changes of
            // clef, key and time that fall in each measure), or when the
            // staff's lyrics may fall on other chords from it on.
            // The works stand as the snapshot at to: the measure in place is
            // the one recorded there; the one recorded at from is read back.
            const EdUndoSnapshot::Record& recorded = snapshots[from]->record(record);
            const long long before = recordedLength(recorded.bytes, recorded.size);
            if (before != staff->measure(column)->length() || before < 0 || !staff->lyricArray().isEmpty())
                restFrom = std::min(restFrom, column);
        }
        score->markColumnsChanged(columns, restFrom);
        // Outside an edit (a document opened, a snapshot pushed by its
        // owner) the works now stand as followed; an edit's end settles.
        if (openEdits == 0)
            score->settleColumns();
    }
}
