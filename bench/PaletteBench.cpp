#include "BenchEditing.h"
#include "BenchScores.h"

#include "commands/EdSelectAll.h"
#include "commands/UiSelectWindowCmd.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnSheetMusic.h"
#include "panels/UiContextMenuList.h"
#include "panels/UiContextPaletteBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>

// The rubber band over a document of about 100 pages: each movement lays
// out the whole document through the band's picker. Goal: under 30 ms a
// movement. The context palette rebuilt after Select All on 20 staves of
// 500 measures. Goal: under 50 ms.

static void BM_WindowSelectionMove(benchmark::State& state)
{
    BenchContext context;
    QuorvaneDocument document;
    document.OnNewDocument();
    MnSheetMusic* sheet = makeBenchSheet(10, int(state.range(0))).release();
    document.addWork(sheet);
    context.view.shown = &document;
    sheet->pageOrigin(0, context.view.origin, false);
    context.view.origin = GePoint2d(context.view.origin.x + 20.0, context.view.origin.y - 20.0);
    UiSelectWindowCmd::start(context.view, UiCommand::Point{0, 0});
    UiSelectWindowCmd* tool = static_cast<UiSelectWindowCmd*>(context.view.tool);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over the first systems of the first page.
        const int reach = 60 + (step++ % 2) * 40;
        tool->onMouseMove(UiCommand::leftButtonFlag, UiCommand::Point{reach, reach});
    }
    state.counters["pages"] = sheet->pageCount();
    state.counters["selected"] = context.view.viewSelection.count();
    context.view.discardPendingTool();
}
BENCHMARK(BM_WindowSelectionMove)->Arg(650)->Unit(benchmark::kMillisecond);

static void BM_PaletteAfterSelectAll(benchmark::State& state)
{
    BenchContext context;
    QuorvaneDocument document;
    document.OnNewDocument();
    MnSheetMusic* sheet = makeBenchSheet(20, 500).release();
    document.addWork(sheet);
    context.view.shown = &document;
    {
        EdSelectAll all(&context.view.viewSelection, nullptr);
        all.composeDocument(&document);
    }
    UiContextPaletteBuilder builder;
    UiContextMenuList list;
    for (auto _ : state) {
        builder.rebuild(list);
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["selected"] = context.view.viewSelection.count();
    state.counters["entries"] = list.count();
}
BENCHMARK(BM_PaletteAfterSelectAll)->Unit(benchmark::kMillisecond);
