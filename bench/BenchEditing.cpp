/*
 * Benchmarks an editing command applied to every note of a freshly built score, and composes a
 * page the way the score view does after an edit. runOnEveryNote rebuilds the document on every
 * iteration with timing paused, so only the command and the page composed after it are measured.
 * composePage runs once before the timed part so the layout is already warm.
 */
#include "BenchEditing.h"
#include "BenchScores.h"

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

void composePage(QuorvaneDocument* document, MnSheetMusic* sheet, int page, RecordingRenderer& renderer)
{
    MnCache scope;
    GePoint2d origin;
    // A page the sheet has no origin for leaves the renderer untouched.
    if (!ReExportSheets::pageOrigin(sheet, page, origin))
        return;
    const double width = sheet->pageWidth();
    const double height = sheet->pageHeight();
    renderer.clear();
    // The centre lies half a page right of and below the page origin, y growing upward: an origin
    // of (0, 0) on a 210 by 297 page gives the centre (105, -148.5).
    renderer.render(document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
}

void runOnEveryNote(benchmark::State& state, void (*command)())
{
    const int measures = int(state.range(0));
    BenchContext context;
    RecordingRenderer renderer;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<QuorvaneDocument>();
        document->OnNewDocument();
        MnSheetMusic* sheet = makeQuarterSheet(10, measures).release();
        MnScore* score = sheet->score();
        document->addWork(sheet);
        // Undo is emptied and one snapshot pushed, so the command starts from a single baseline;
        // snapshotCount is read once the command has run.
        document->clearUndo();
        document->pushUndoSnapshot();
        context.view.shown = document.get();
        EdSelection& selection = context.view.selection();
        // Selects note 0 of every chord in voice 0 of every staff and measure; on
        // makeQuarterSheet's score that is four notes per measure of each staff.
        for (int s = 0; s < score->staffCount(); ++s) {
            for (int m = 0; m < measures; ++m) {
                const BcArray<MnChord*>& chords = score->staff(s)->measure(m)->voiceChords(0);
                for (int c = 0; c < chords.count(); ++c)
                    selection.add(chords[c]->note(0));
            }
        }
        // The view showed the page before the edit, so its layout is warm.
        composePage(document.get(), sheet, 0, renderer);
        state.ResumeTiming();

        command();
        composePage(document.get(), sheet, 0, renderer);

        state.PauseTiming();
        // DoNotOptimize keeps the snapshot count observed; the teardown runs with timing paused,
        // so destroying the document is not measured.
        benchmark::DoNotOptimize(document->snapshotCount());
        context.view.shown = nullptr;
        selection.clear();
        document.reset();
        state.ResumeTiming();
    }
    // The counter takes ten staves of four notes, 40 notes a measure: 16 measures give 640.
    state.counters["notes"] = 40.0 * measures;
}
