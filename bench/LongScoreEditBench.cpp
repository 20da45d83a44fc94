#include "BenchEditing.h"
#include "BenchScores.h"

#include "commands/EdFretNotice.h"
#include "commands/EdNoteInputCommands.h"
#include "commands/EdSelectCommands.h"
#include "commands/EdTransposeCommands.h"
#include "editing/EdCommand.h"
#include "editing/EdUndoRedo.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcString.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "tests/common/DocumentSheets.h"
#include "tests/common/RecordingRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Edits of a long score, each timed as the user waits for it: the command
// with its transaction and undo snapshot (or the undo or redo step), then
// the pagination that the views ask for next and the page in view laid out
// and composed. Goals on 10 staves x 4,000 measures: one note, the first
// after opening the score included, its undo and its redo under 4 ms each;
// select all under 50 ms; a semitone up of every note and its undo under
// 150 ms each; 4/4 -> 3/4 (or 6/8) from the first measure under 150 ms, its undo
// under 100 ms. On 10 x 2,000 the note under 12 ms, its undo and redo
// under 16; on 10 x 500 under 4 and 6 ms. Notes, undo and redo go into the
// benchmark sheet; select all, transposing and the meter change work on a
// sheet of quarter notes (every measure 4/4). Each step is measured again,
// with the same goals, on a score as users write it (makeRealisticSheet:
// slurs, dynamics, hairpins, tuplets, two voices, words on every staff and
// tablatures): the "Real" benchmarks. The counters are the pages, the
// column layouts computed per step and the systems measured for the room
// of their words per step.

namespace {

using SheetMaker = std::unique_ptr<MnSheetMusic> (*)(int staves, int measures);

// A document holding one sheet music, shown in the benchmarks' view.
class LongScore
{
public:
    explicit LongScore(std::unique_ptr<MnSheetMusic> sheet)
    {
        document.OnNewDocument();
        document.addWork(sheet.release());
        document.clearUndo();
        document.pushUndoSnapshot();
        context.view.shown = &document;
        show();
    }
    // Opened from a score file, as File/Open does.
    explicit LongScore(const std::string& path)
    {
        opened = document.OnOpenDocument(BcString(path.c_str()));
        context.view.shown = &document;
        show();
    }
    ~LongScore()
    {
        context.view.shown = nullptr;
        context.view.selection().clear();
    }

    // The sheet of the current model: an undo or a redo may read a new one.
    MnSheetMusic* sheet() const { return firstSheetOf(document); }
    EdSelection& selection() { return context.view.selection(); }
    MnStaff* staff(int index) const { return sheet()->score()->staff(index); }

    // What the view does after a step: the pagination that the views ask
    // for, then the page in view (that of the measure in focus, else the
    // first) laid out and composed. Answers the page count.
    int show()
    {
        int pages = 0;
        int page = 0;
        {
            MnCache scope;
            MnSheetMusic* shown = sheet();
            pages = shown->pageCount();
            if (focus >= 0)
                page = shown->locateMeasure(focus, nullptr, nullptr, nullptr);
        }
        composePage(&document, sheet(), page, renderer);
        return pages;
    }

    // A note at the start of a measure in the middle of the score, which
    // takes the place of the chord there; the cursor is put there first,
    // and the view follows it.
    void enterNote(int key)
    {
        MnStaff* staff = this->staff(5);
        focus = staff->measureCount() / 2;
        context.view.cursor().setAtMeasureStart(staff->measure(focus), 0);
        EdNoteInputCommands::enterNote(key, false);
    }

    // A dynamic on the second beat of a measure in the middle of the
    // score, as Staff/Dynamic puts one there; the view follows it.
    void addDynamic()
    {
        MnStaff* staff = this->staff(5);
        focus = staff->measureCount() / 2;
        EdCommand command;
        if (staff->addLine<MnDynamic>(staff->measureStartTime(focus) + MnTicksQuarter))
            command.markModified();
    }

    // The time signature of the first measure, as the staff's properties
    // set it.
    void setFirstMeter(int type)
    {
        EdCommand command;
        if (staff(0)->setTime(type))
            command.markModified();
    }

    bool opened = true;
    // The measure whose page is in view; -1 for the first page.
    int focus = -1;

private:
    BenchContext context;
    QuorvaneDocument document;
    RecordingRenderer renderer;
};

// The systems measured for the room of their words in the timed steps
// since the last report.
long long measuredRooms = 0;

// Times the step and what the view does after it; the columns laid out
// are added to columns. Kept out of line, so that a profile can collect
// the timed steps alone (callgrind's --toggle-collect=*timeStep*).
template <typename Step>
[[gnu::noinline]] void timeStep(Step step, LongScore& score, long long& columns)
{
    const long long before = MnScore::columnLayoutCount();
    const long long roomsBefore = MnSheetMusic::roomMeasurementCount();
    step();
    benchmark::DoNotOptimize(score.show());
    columns += MnScore::columnLayoutCount() - before;
    measuredRooms += MnSheetMusic::roomMeasurementCount() - roomsBefore;
}

// Runs the step untimed, with what the view does after it.
template <typename Step>
void untimed(benchmark::State& state, Step step, LongScore& score)
{
    state.PauseTiming();
    step();
    score.show();
    state.ResumeTiming();
}

void report(benchmark::State& state, LongScore& score, long long columns)
{
    state.counters["pages"] = score.show();
    state.counters["columns_laid_out"] = state.iterations() > 0 ? double(columns) / double(state.iterations()) : 0.0;
    state.counters["systems_measured"] =
        state.iterations() > 0 ? double(measuredRooms) / double(state.iterations()) : 0.0;
    measuredRooms = 0;
}

// The processor time of this thread, in milliseconds.
double threadMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
}

// The G above middle C, and the A above it.
constexpr int enteredKey = 46;
constexpr int secondKey = 48;

void runEnterNote(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    for (auto _ : state) {
        timeStep([&] { score.enterNote(enteredKey); }, score, columns);
        untimed(state, [] { EdUndoRedo::undo(); }, score);
    }
    report(state, score, columns);
}
void BM_EnterNoteLong(benchmark::State& state) { runEnterNote(state, makeBenchSheet); }
BENCHMARK(BM_EnterNoteLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);
void BM_EnterNoteRealLong(benchmark::State& state) { runEnterNote(state, makeRealisticSheet); }
BENCHMARK(BM_EnterNoteRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

void runUndo(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    for (auto _ : state) {
        untimed(state, [&] { score.enterNote(enteredKey); }, score);
        timeStep([] { EdUndoRedo::undo(); }, score, columns);
    }
    report(state, score, columns);
}
void BM_UndoLong(benchmark::State& state) { runUndo(state, makeBenchSheet); }
BENCHMARK(BM_UndoLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);
void BM_UndoRealLong(benchmark::State& state) { runUndo(state, makeRealisticSheet); }
BENCHMARK(BM_UndoRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

void runRedo(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    score.enterNote(enteredKey);
    score.show();
    EdUndoRedo::undo();
    score.show();
    long long columns = 0;
    for (auto _ : state) {
        timeStep([] { EdUndoRedo::redo(); }, score, columns);
        untimed(state, [] { EdUndoRedo::undo(); }, score);
    }
    report(state, score, columns);
}
void BM_RedoLong(benchmark::State& state) { runRedo(state, makeBenchSheet); }
BENCHMARK(BM_RedoLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);
void BM_RedoRealLong(benchmark::State& state) { runRedo(state, makeRealisticSheet); }
BENCHMARK(BM_RedoRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

// A dynamic added, as musicians add them by the hundred: what it costs
// beyond the note's pagination and page is what it reads of the staves'
// other lines and words.
void runAddDynamic(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    for (auto _ : state) {
        timeStep([&] { score.addDynamic(); }, score, columns);
        untimed(state, [] { EdUndoRedo::undo(); }, score);
    }
    report(state, score, columns);
}
void BM_AddDynamicRealLong(benchmark::State& state) { runAddDynamic(state, makeRealisticSheet); }
BENCHMARK(BM_AddDynamicRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

// The first note entered after the score was opened from its file and its
// page shown; second_note_ms is the note after it.
void BM_EnterFirstNoteLong(benchmark::State& state)
{
    const std::string path =
        "/tmp/qrv-first-note-" + std::to_string(::getpid()) + "-" + std::to_string(state.range(0)) + ".qrv";
    {
        QuorvaneDocument saved;
        saved.OnNewDocument();
        saved.addWork(makeBenchSheet(10, int(state.range(0))).release());
        if (!saved.saveScore(BcString(path.c_str()))) {
            state.SkipWithError("the score was not written");
            return;
        }
    }
    long long columns = 0;
    double second = 0.0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto score = std::make_unique<LongScore>(path);
        if (!score->opened) {
            state.SkipWithError("the score did not open");
            break;
        }
        score->focus = score->staff(5)->measureCount() / 2;
        score->show();
        state.ResumeTiming();
        timeStep([&] { score->enterNote(enteredKey); }, *score, columns);
        state.PauseTiming();
        const double start = threadMilliseconds();
        score->enterNote(secondKey);
        pages = score->show();
        second += threadMilliseconds() - start;
        score.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    const double iterations = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    state.counters["pages"] = pages;
    state.counters["columns_laid_out"] = double(columns) / iterations;
    state.counters["second_note_ms"] = second / iterations;
}
BENCHMARK(BM_EnterFirstNoteLong)->Arg(4000)->Iterations(6)->Unit(benchmark::kMillisecond);

void runSelectAll(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    double selected = 0.0;
    for (auto _ : state) {
        timeStep([] { EdSelectCommands::cmdSelectAll(); }, score, columns);
        state.PauseTiming();
        selected = score.selection().count();
        score.selection().clear();
        score.show();
        state.ResumeTiming();
    }
    report(state, score, columns);
    state.counters["selected"] = selected;
}
void BM_SelectAllLong(benchmark::State& state) { runSelectAll(state, makeQuarterSheet); }
BENCHMARK(BM_SelectAllLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);
void BM_SelectAllRealLong(benchmark::State& state) { runSelectAll(state, makeRealisticSheet); }
BENCHMARK(BM_SelectAllRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

// Select all with everything selected already, as a second Ctrl+A finds
// it: the selection it takes is the one it found.
void runSelectAllAgain(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    EdSelectCommands::cmdSelectAll();
    score.show();
    long long columns = 0;
    for (auto _ : state)
        timeStep([] { EdSelectCommands::cmdSelectAll(); }, score, columns);
    report(state, score, columns);
    state.counters["selected"] = score.selection().count();
}
void BM_SelectAllAgainLong(benchmark::State& state) { runSelectAllAgain(state, makeQuarterSheet); }
BENCHMARK(BM_SelectAllAgainLong)->Arg(4000)->Unit(benchmark::kMillisecond);
void BM_SelectAllAgainRealLong(benchmark::State& state) { runSelectAllAgain(state, makeRealisticSheet); }
BENCHMARK(BM_SelectAllAgainRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

// Each iteration moves the score a semitone further up and is not undone:
// a transposition undone and made again would find the layouts of the first
// one kept, which the first transposition after an edit never does.
void runTransposeAll(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    for (auto _ : state) {
        untimed(state, [] { EdSelectCommands::cmdSelectAll(); }, score);
        timeStep([] { EdTransposeCommands::cmdTransposeSemitoneUp(); }, score, columns);
    }
    report(state, score, columns);
}
void BM_TransposeAllLong(benchmark::State& state) { runTransposeAll(state, makeQuarterSheet); }
BENCHMARK(BM_TransposeAllLong)->Arg(4000)->Unit(benchmark::kMillisecond);
void BM_TransposeAllRealLong(benchmark::State& state) { runTransposeAll(state, makeRealisticSheet); }
BENCHMARK(BM_TransposeAllRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

// What a drag of every note keeps an eye on: the tablatures' necks, the
// notes looked at as the drag starts and told of as it ends, with the
// watch's own reach, as the drag's selection command keeps it (the notes
// themselves not moved).
void runDragNeckWatch(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    EdSelectCommands::cmdSelectAll();
    std::vector<const MnNote*> notes;
    const BcArray<MnElement*>& selected = score.selection().elementArray();
    for (int i = 0; i < selected.count(); ++i) {
        if (const MnNote* note = mnAs<MnNote>(selected[i]))
            notes.push_back(note);
    }
    for (auto _ : state) {
        EdFretNotice::Moves watch;
        watch.watch(notes);
        benchmark::DoNotOptimize(watch.tell(&score.selection()));
    }
    state.counters["notes"] = double(notes.size());
}
void BM_DragNeckWatchRealLong(benchmark::State& state) { runDragNeckWatch(state, makeRealisticSheet); }
BENCHMARK(BM_DragNeckWatchRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

// Select all, then a semitone up of what it took.
void selectAllAndTranspose()
{
    EdSelectCommands::cmdSelectAll();
    EdTransposeCommands::cmdTransposeSemitoneUp();
}

void runUndoTransposeAll(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    for (auto _ : state) {
        untimed(state, selectAllAndTranspose, score);
        timeStep([] { EdUndoRedo::undo(); }, score, columns);
    }
    report(state, score, columns);
}
void BM_UndoTransposeAllLong(benchmark::State& state) { runUndoTransposeAll(state, makeQuarterSheet); }
BENCHMARK(BM_UndoTransposeAllLong)->Arg(4000)->Unit(benchmark::kMillisecond);
void BM_UndoTransposeAllRealLong(benchmark::State& state) { runUndoTransposeAll(state, makeRealisticSheet); }
BENCHMARK(BM_UndoTransposeAllRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

// The layout part of the transposition above alone: the pagination and the
// page in view after every column changed; selecting and transposing
// untimed.
void runRelayoutTransposed(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    for (auto _ : state) {
        untimed(state, [] { EdSelectCommands::cmdSelectAll(); }, score);
        state.PauseTiming();
        EdTransposeCommands::cmdTransposeSemitoneUp();
        state.ResumeTiming();
        timeStep([] {}, score, columns);
    }
    report(state, score, columns);
}
void BM_RelayoutTransposedLong(benchmark::State& state) { runRelayoutTransposed(state, makeQuarterSheet); }
BENCHMARK(BM_RelayoutTransposedLong)->Arg(4000)->Unit(benchmark::kMillisecond);
void BM_RelayoutTransposedRealLong(benchmark::State& state) { runRelayoutTransposed(state, makeRealisticSheet); }
BENCHMARK(BM_RelayoutTransposedRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

// The command's own part of the transposition and of its undo: from the
// transaction's opening to its close (the undo step with its selection put
// back), the layout that the view asks for after it untimed.
void runTransposeCommand(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    for (auto _ : state) {
        untimed(state, [] { EdSelectCommands::cmdSelectAll(); }, score);
        EdTransposeCommands::cmdTransposeSemitoneUp();
        untimed(state, [] {}, score);
    }
}
void BM_TransposeCommandRealLong(benchmark::State& state) { runTransposeCommand(state, makeRealisticSheet); }
BENCHMARK(BM_TransposeCommandRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

void runUndoTransposeStep(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    for (auto _ : state) {
        untimed(state, selectAllAndTranspose, score);
        EdUndoRedo::undo();
        untimed(state, [] {}, score);
    }
}
void BM_UndoTransposeStepRealLong(benchmark::State& state) { runUndoTransposeStep(state, makeRealisticSheet); }
BENCHMARK(BM_UndoTransposeStepRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

// The meters the meter-change benchmarks set in turn, each undone after:
// 3/4 and 6/8 bar the score into as many measures, and neither finds the
// layouts of the one before it kept, as one meter set again after its undo
// would.
int nextMeter(int& iteration)
{
    return iteration++ % 2 == 0 ? MnTime3_4 : MnTime6_8;
}

void runMeterChange(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    double measures = 0.0;
    int iteration = 0;
    for (auto _ : state) {
        const int meter = nextMeter(iteration);
        timeStep([&] { score.setFirstMeter(meter); }, score, columns);
        state.PauseTiming();
        measures = score.staff(0)->measureCount();
        state.ResumeTiming();
        untimed(state, [] { EdUndoRedo::undo(); }, score);
    }
    report(state, score, columns);
    state.counters["measures_after"] = measures;
}
void BM_MeterChangeLong(benchmark::State& state) { runMeterChange(state, makeQuarterSheet); }
BENCHMARK(BM_MeterChangeLong)->Arg(4000)->Unit(benchmark::kMillisecond);
void BM_MeterChangeRealLong(benchmark::State& state) { runMeterChange(state, makeRealisticSheet); }
BENCHMARK(BM_MeterChangeRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

// The command part of the meter change alone: the re-barring with its
// transaction and undo snapshot; the layout after it and the undo untimed.
void BM_MeterChangeCommandRealLong(benchmark::State& state)
{
    LongScore score(makeRealisticSheet(10, int(state.range(0))));
    int iteration = 0;
    for (auto _ : state) {
        const int meter = nextMeter(iteration);
        score.setFirstMeter(meter);
        state.PauseTiming();
        score.show();
        EdUndoRedo::undo();
        score.show();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MeterChangeCommandRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

// The layout part of the meter change alone: the pagination and the page
// in view after every measure was barred again; the command and its undo
// untimed.
void BM_RelayoutMeterChangedRealLong(benchmark::State& state)
{
    LongScore score(makeRealisticSheet(10, int(state.range(0))));
    long long columns = 0;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        score.setFirstMeter(nextMeter(iteration));
        state.ResumeTiming();
        timeStep([] {}, score, columns);
        untimed(state, [] { EdUndoRedo::undo(); }, score);
    }
    report(state, score, columns);
}
BENCHMARK(BM_RelayoutMeterChangedRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

void runUndoMeterChange(benchmark::State& state, SheetMaker make)
{
    LongScore score(make(10, int(state.range(0))));
    long long columns = 0;
    for (auto _ : state) {
        untimed(state, [&] { score.setFirstMeter(MnTime3_4); }, score);
        timeStep([] { EdUndoRedo::undo(); }, score, columns);
    }
    report(state, score, columns);
}
void BM_UndoMeterChangeLong(benchmark::State& state) { runUndoMeterChange(state, makeQuarterSheet); }
BENCHMARK(BM_UndoMeterChangeLong)->Arg(4000)->Unit(benchmark::kMillisecond);
void BM_UndoMeterChangeRealLong(benchmark::State& state) { runUndoMeterChange(state, makeRealisticSheet); }
BENCHMARK(BM_UndoMeterChangeRealLong)->Arg(4000)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond);

// The Undo step of a meter change alone: the whole works read back from
// the snapshot before the change; the change and the layouts untimed.
void BM_UndoMeterChangeStepRealLong(benchmark::State& state)
{
    LongScore score(makeRealisticSheet(10, int(state.range(0))));
    for (auto _ : state) {
        untimed(state, [&] { score.setFirstMeter(MnTime3_4); }, score);
        EdUndoRedo::undo();
        untimed(state, [] {}, score);
    }
}
BENCHMARK(BM_UndoMeterChangeStepRealLong)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
