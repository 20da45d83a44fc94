#include "BenchEditing.h"
#include "BenchScores.h"

#include "commands/EdNoteInputCommands.h"
#include "editing/EdUndoRedo.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnCache.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "tests/common/DocumentSheets.h"

#include <benchmark/benchmark.h>

// One note entered in a long score, and the undo and the redo of it, each
// timed from the command to laid-out pages: the transaction with its
// whole-document undo snapshot (or the snapshot read back), then the
// pagination that the views ask for next. The score is the benchmark sheet
// of ten staves with state.range(0) measures. Goals: on 10 x 2,000 the note
// under 12 ms, its undo and its redo under 16 ms each; on 10 x 500 under 4
// and 6 ms. The counters are the pages and the columns laid out per step.

namespace {

class LongScore
{
public:
    explicit LongScore(int measures)
    {
        document.OnNewDocument();
        document.addWork(makeBenchSheet(10, measures).release());
        document.clearUndo();
        document.pushUndoSnapshot();
        context.view.shown = &document;
        paginate();
    }
    ~LongScore() { context.view.shown = nullptr; }

    // The sheet of the current model: an undo or a redo reads a new one.
    MnSheetMusic* sheet() const { return firstSheetOf(document); }

    int paginate() const
    {
        MnCache scope;
        MnSheetMusic* shown = sheet();
        return shown ? shown->pageCount() : 0;
    }

    // A note at the start of a measure in the middle of the score, which
    // takes the place of the chord there; the cursor is put there first.
    void enterNote(int key)
    {
        MnStaff* staff = sheet()->score()->staff(5);
        context.view.cursor().setAtMeasureStart(staff->measure(staff->measureCount() / 2), 0);
        EdNoteInputCommands::enterNote(key, false);
    }

private:
    BenchContext context;
    QuorvaneDocument document;
};

// Times the step and the pagination after it; the columns it laid out are
// added to columns.
template <typename Step>
void timeStep(Step step, const LongScore& score, long long& columns)
{
    const long long before = MnScore::columnLayoutCount();
    step();
    benchmark::DoNotOptimize(score.paginate());
    columns += MnScore::columnLayoutCount() - before;
}

// Runs the step untimed, with the pagination after it.
template <typename Step>
void untimed(benchmark::State& state, Step step, const LongScore& score)
{
    state.PauseTiming();
    step();
    score.paginate();
    state.ResumeTiming();
}

void report(benchmark::State& state, const LongScore& score, long long columns)
{
    state.counters["pages"] = score.paginate();
    state.counters["columns_laid_out"] = state.iterations() > 0 ? double(columns) / double(state.iterations()) : 0.0;
}

// The G above middle C.
constexpr int enteredKey = 46;

void BM_EnterNoteLong(benchmark::State& state)
{
    LongScore score(int(state.range(0)));
    long long columns = 0;
    for (auto _ : state) {
        timeStep([&] { score.enterNote(enteredKey); }, score, columns);
        untimed(state, [] { EdUndoRedo::undo(); }, score);
    }
    report(state, score, columns);
}
BENCHMARK(BM_EnterNoteLong)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_UndoLong(benchmark::State& state)
{
    LongScore score(int(state.range(0)));
    long long columns = 0;
    for (auto _ : state) {
        untimed(state, [&] { score.enterNote(enteredKey); }, score);
        timeStep([] { EdUndoRedo::undo(); }, score, columns);
    }
    report(state, score, columns);
}
BENCHMARK(BM_UndoLong)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_RedoLong(benchmark::State& state)
{
    LongScore score(int(state.range(0)));
    score.enterNote(enteredKey);
    score.paginate();
    EdUndoRedo::undo();
    score.paginate();
    long long columns = 0;
    for (auto _ : state) {
        timeStep([] { EdUndoRedo::redo(); }, score, columns);
        untimed(state, [] { EdUndoRedo::undo(); }, score);
    }
    report(state, score, columns);
}
BENCHMARK(BM_RedoLong)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
