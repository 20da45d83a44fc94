// The layouts a QuorvaneDocument's works keep from one edit to the next.
#include "editing/QuorvaneDocument.h"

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

void QuorvaneDocument::measuresInWriteOrder(BcArray<MnMeasure*>& measures, BcArray<int>& indices) const
{
    BcArray<const MnScore*> scores;
    scoresInWriteOrder(scores);
    for (int i = 0; i < scores.count(); ++i) {
        for (int s = 0; s < scores[i]->staffCount(); ++s) {
            const MnStaff* staff = scores[i]->staff(s);
            for (int m = 0; m < staff->measureCount(); ++m) {
                measures.add(staff->measure(m));
                indices.add(m);
            }
        }
    }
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
    BcArray<MnMeasure*> measures(1024);
    BcArray<int> indices(1024);
    bool marked = changed && changed->count() <= mostChangesMarked && from >= 0 && from < snapshots.count() &&
                  to >= 0 && to < snapshots.count() && snapshotMarks[from] && snapshotMarks[to];
    if (marked) {
        measuresInWriteOrder(measures, indices);
        marked = measures.count() * 2 == snapshotMarks[to]->count() &&
                 snapshotMarks[from]->count() == snapshotMarks[to]->count();
    }
    for (int i = 0; i < scores.count(); ++i) {
        const MnScore* score = scores[i];
        BcArray<int> columns;
        int restFrom = marked ? INT_MAX : 0;
        for (int c = 0; marked && c < changed->count(); ++c) {
            const int record = (*changed)[c];
            const MnStaff* staff = measures[record]->staff();
            if (staff->score() != score)
                continue;
            const int column = indices[record];
            columns.add(column);
            staff->unsettleSyllables();
            // The columns after the measure read it too when its length
            // moves the staff's later times (and with them the changes of
            // clef, key and time that fall in each measure), or when the
            // staff's lyrics may fall on other chords from it on.
            // The works stand as the snapshot at to: the measure in place is
            // the one recorded there; the one recorded at from is read back.
            const BcArray<int>& a = *snapshotMarks[from];
            const long long before = recordedLength(snapshots[from] + a[2 * record], a[2 * record + 1] - a[2 * record]);
            if (before != measures[record]->length() || before < 0 || !staff->lyricArray().isEmpty())
                restFrom = std::min(restFrom, column);
        }
        score->markColumnsChanged(columns, restFrom);
    }
}
