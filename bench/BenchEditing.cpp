#include "BenchEditing.h"

#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdSelection.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnCache.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "render/ReExportSheets.h"
#include "tests/common/RecordingRenderer.h"

#include <memory>

namespace {

void writeQuarters(MnScore* score, int measures)
{
    while (score->staffCount() < 10)
        score->insertStaff(-1);
    while (score->staff(0)->measureCount() < measures)
        score->insertMeasure(-1);
    for (int s = 0; s < score->staffCount(); ++s) {
        for (int m = 0; m < measures; ++m) {
            MnMeasure* measure = score->staff(s)->measure(m);
            for (int q = 0; q < 4; ++q)
                measure->setNote(0, q * 60480, (s + m + q) % 7, 4, 3, 60480, false);
        }
    }
}

// What the score view does once an edit is done: it lays out and composes
// the page in view, its first page here.
void composeFirstPage(QuorvaneDocument* document, MnSheetMusic* sheet, RecordingRenderer& renderer)
{
    MnCache scope;
    GePoint2d origin;
    if (!ReExportSheets::pageOrigin(sheet, 0, origin))
        return;
    const double width = sheet->pageWidth();
    const double height = sheet->pageHeight();
    renderer.clear();
    renderer.render(document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
}

} // namespace

void runOnEveryNote(benchmark::State& state, void (*command)())
{
    const int measures = int(state.range(0));
    BenchContext context;
    RecordingRenderer renderer;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<QuorvaneDocument>();
        document->OnNewDocument();
        auto* sheet = new MnSheetMusic;
        MnScore* score = sheet->score();
        writeQuarters(score, measures);
        document->addWork(sheet);
        document->clearUndo();
        document->pushUndoSnapshot();
        context.view.shown = document.get();
        EdSelection& selection = context.view.selection();
        for (int s = 0; s < score->staffCount(); ++s) {
            for (int m = 0; m < measures; ++m) {
                const BcArray<MnChord*>& chords = score->staff(s)->measure(m)->voiceChords(0);
                for (int c = 0; c < chords.count(); ++c)
                    selection.add(chords[c]->note(0));
            }
        }
        // The view showed the page before the edit, so its layout is warm.
        composeFirstPage(document.get(), sheet, renderer);
        state.ResumeTiming();

        command();
        composeFirstPage(document.get(), sheet, renderer);

        state.PauseTiming();
        benchmark::DoNotOptimize(document->snapshotCount());
        context.view.shown = nullptr;
        selection.clear();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["notes"] = 40.0 * measures;
}
