#include "tests/editing/EdTestScores.h"

#include "editing/EdSelection.h"
#include "editing/QuorvaneDocument.h"

#include <benchmark/benchmark.h>

// Two staves of 1250 measures, four chords of five notes a measure in the
// first voice: 50,000 notes, plus the half notes of the second voice.
static MnScore* makeFiftyThousandNoteScore()
{
    return makeScore(2, 1250, 5);
}

// One committed edit writes the whole document.
static void BM_UndoSnapshotWrite(benchmark::State& state)
{
    QuorvaneDocument document;
    document.OnNewDocument();
    document.addWork(makeFiftyThousandNoteScore());
    for (auto _ : state) {
        document.pushUndoSnapshot();
        state.PauseTiming();
        document.clearUndo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoSnapshotWrite)->Unit(benchmark::kMillisecond);

// One undo step read back: whole, as a cancelled edit reloads the
// snapshot, or the path an undo takes, which reads again only the measures
// whose records differ (one changed note; every note moved a step).
enum class SnapshotRead
{
    Whole,
    OneMeasure,
    EveryMeasure,
};

static void BM_UndoSnapshotRead(benchmark::State& state, SnapshotRead read)
{
    QuorvaneDocument document;
    document.OnNewDocument();
    MnScore* score = makeFiftyThousandNoteScore();
    document.addWork(score);
    document.clearUndo();
    document.pushUndoSnapshot();
    if (read != SnapshotRead::Whole) {
        for (int s = 0; s < score->staffCount(); ++s) {
            for (int m = 0; m < score->staff(s)->measureCount(); ++m) {
                if (read == SnapshotRead::OneMeasure && (s != 1 || m != 625))
                    continue;
                MnNote* note = score->staff(s)->measure(m)->voiceChords(0)[0]->note(0);
                note->setStep(note->step() == 6 ? 0 : note->step() + 1);
            }
        }
        document.pushUndoSnapshot();
    }
    for (auto _ : state) {
        const bool done = read == SnapshotRead::Whole ? document.reloadCurrentSnapshot() : document.stepUndo();
        if (!done) {
            state.SkipWithError("the snapshot was not read");
            break;
        }
        if (read != SnapshotRead::Whole) {
            state.PauseTiming();
            document.stepRedo();
            state.ResumeTiming();
        }
    }
}
BENCHMARK_CAPTURE(BM_UndoSnapshotRead, whole, SnapshotRead::Whole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UndoSnapshotRead, one_changed_measure, SnapshotRead::OneMeasure)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UndoSnapshotRead, every_measure_changed, SnapshotRead::EveryMeasure)
    ->Unit(benchmark::kMillisecond);

// Collects every note of the score into the selection, in score order, as
// select-all does.
static void selectAllNotes(MnScore* score, EdSelection& selection)
{
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        for (int m = 0; m < staff->measureCount(); ++m) {
            MnMeasure* measure = staff->measure(m);
            for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                const BcArray<MnChord*>& chords = measure->voiceChords(v);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        selection.add(chords[c]->note(n));
                }
            }
        }
    }
}

// Select all, then the whole score dies, as an undo reload deletes it: each
// dying note leaves the selection in score order, front first.
static void BM_SelectAllThenDeleteTheScore(benchmark::State& state)
{
    EdSelection selection;
    for (auto _ : state) {
        state.PauseTiming();
        MnScore* score = makeFiftyThousandNoteScore();
        state.ResumeTiming();
        selectAllNotes(score, selection);
        delete score;
        benchmark::DoNotOptimize(selection.count());
    }
}
BENCHMARK(BM_SelectAllThenDeleteTheScore)->Unit(benchmark::kMillisecond);

// Select all, then delete the notes one by one from the first, reading the
// selection between deletions as a command walking it would.
static void BM_SelectAllThenDeleteEachNote(benchmark::State& state)
{
    EdSelection selection;
    for (auto _ : state) {
        state.PauseTiming();
        MnScore* score = makeFiftyThousandNoteScore();
        state.ResumeTiming();
        selectAllNotes(score, selection);
        while (!selection.isEmpty()) {
            MnNote* note = static_cast<MnNote*>(selection.element(0));
            note->chord()->removeChild(note);
        }
        state.PauseTiming();
        delete score;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAllThenDeleteEachNote)->Unit(benchmark::kMillisecond);
