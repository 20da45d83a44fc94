#pragma once

#include "editing/EdCommand.h"
#include "editing/EdContext.h"
#include "editing/EdCursor.h"
#include "editing/EdSelection.h"
#include "editing/EdTool.h"
#include "editing/EdView.h"
#include "foundation/GePoint2d.h"

#include <benchmark/benchmark.h>

class MnSheetMusic;
class RecordingRenderer;

// The active view of the benchmarks' context: it shows one document, with
// a selection and a cursor of its own, and draws nothing. It keeps the tool
// started in it, and maps a client pixel to a millimetre of the document
// from its origin, y upward.
class BenchView : public EdView
{
public:
    ~BenchView() override { discardPendingTool(); }
    QuorvaneDocument* document() override { return shown; }
    EdSelection& selection() override { return viewSelection; }
    EdCursor& cursor() override { return viewCursor; }
    bool hasPendingTool() override { return tool != nullptr; }
    bool discardPendingTool() override
    {
        if (!tool)
            return false;
        EdTool* dropped = tool;
        tool = nullptr;
        dropped->transaction().cancel = true;
        dropped->end();
        delete &dropped->transaction();
        return true;
    }
    bool startTool(EdTool* started) override
    {
        discardPendingTool();
        tool = started;
        tool->begin();
        return true;
    }
    void releaseTool(EdTool* released) override
    {
        if (released == tool)
            tool = nullptr;
    }
    GePoint2d clientToModel(int x, int y) override { return GePoint2d(origin.x + x, origin.y - y); }
    bool redraw(bool) override { return true; }
    void camera(GePoint2d&, double&) override {}
    void goTo(MnMeasure*, EdCommand*, bool) override {}
    bool placeElement(MnElement*, const GeMatrix2d&) override { return false; }

    QuorvaneDocument* shown = nullptr;
    EdSelection viewSelection;
    EdCursor viewCursor;
    EdTool* tool = nullptr;
    GePoint2d origin;
};

// The editing context of a benchmark, installed for its lifetime.
class BenchContext : public EdContext
{
public:
    BenchContext() { previous = EdContext::install(this); }
    ~BenchContext() override { EdContext::install(previous); }
    QuorvaneDocument* activeDocument() override { return view.shown; }
    EdView* activeView() override { return &view; }
    bool runTransposeDialog(TransposeChoice& choice) override
    {
        choice.mode = 0;
        choice.keyEntry = 7 + 2;
        choice.direction = 0;
        return true;
    }

    BenchView view;

private:
    EdContext* previous = nullptr;
};

// Runs an editing command on every note of a score of ten staves of four
// quarter notes a measure (state.range(0) measures), all selected in a view
// of their document, with the transaction and its undo snapshot included in
// the time, and the layout and composing of the page in view that follow
// it in the editor. A transpose dialog the command opens answers C major to D major,
// upward.
void runOnEveryNote(benchmark::State& state, void (*command)());

// What the score view does once an edit is done: it lays out and composes
// the page in view, here the sheet's page at the index, spread out in rows.
void composePage(QuorvaneDocument* document, MnSheetMusic* sheet, int page, RecordingRenderer& renderer);
