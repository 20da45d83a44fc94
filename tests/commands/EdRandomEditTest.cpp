// Random sequences of editing commands over small scores, each from a seed.
// After every step the document saves, loads and saves to the same bytes, and
// the model equals the current undo snapshot; at the end undo to the start
// gives the first state and redo to the end the last one.
//
// The normal run tries a few hundred sequences. QRV_RANDOM_EDIT_SEQUENCES=n
// runs n (from QRV_RANDOM_EDIT_FIRST_SEED on, 1 by default) and
// QRV_RANDOM_EDIT_STEPS the steps of each; a failure names its seed and
// steps, and the log of the commands it ran (QRV_RANDOM_EDIT_DEBUG prints
// the log of every sequence). A seed that once failed is kept in keptSeeds.

#include "common/EdFakeContext.h"
#include "editing/EdTestScores.h"

#include "commands/EdClipboardCommands.h"
#include "commands/EdCommandTable.h"
#include "commands/EdCursorCommands.h"
#include "commands/EdDeleteCommand.h"
#include "commands/EdIntervalCommands.h"
#include "commands/EdLineCommands.h"
#include "commands/EdMoveCommands.h"
#include "commands/EdNoteInputCommands.h"
#include "commands/EdStructureCommands.h"
#include "commands/EdTransposeCommands.h"
#include "commands/EdVoiceCommands.h"
#include "commands/UiCommand.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcClass.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLine.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaffChange.h"
#include "model/MnTuplet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned undoId = 57643;
constexpr unsigned redoId = 57644;
constexpr unsigned deleteId = 57632;
constexpr unsigned cutId = 57635;
constexpr unsigned copyId = 57634;
constexpr unsigned pasteId = 57637;

// Sequences of the normal run, split over shards that CTest runs side by side.
constexpr int normalSequences = 240;
constexpr int shardCount = 4;
constexpr int normalSteps = 24;

// Seeds that found faults, with the steps they need.
struct KeptSeed
{
    unsigned seed;
    int steps;
};
const std::vector<KeptSeed> keptSeeds = {
    // Moving a chord right swapped it with the grace chord before the next
    // chord, which took its place and its tuplet: the file did not load.
    {11981, 18},
    // A whole rest pasted before a measure that starts with a triplet wrote
    // the half up to the bar line but reported nothing pasted: no undo step.
    {5820, 34},
    // Moving a measure right past an equal one changed no record, and each
    // of the two kept the column layout of the other's place.
    {50735, 74},
    // A dotted half on a chord before a short triplet: the half was made,
    // the triplet refused the dot, and the change was reported as none.
    {71090, 179},
    // A dotted quarter whose dot began a tuplet shorter than the dot kept
    // the chord after the tuplet under the dot: the file did not load.
    {120686, 260},
};

int environmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    return end && *end == '\0' && number >= 0 && number <= 100000000 ? int(number) : fallback;
}

std::string classNameOf(const MnElement* element)
{
    return element->dynamicClass()->name().toNarrow(0);
}

std::vector<unsigned char> bytesOf(const BcArray<unsigned char>& bytes)
{
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.count());
}

// The layout of every score among the document's works as a pass makes it:
// each sheet's systems and pages, each column's onsets and offsets. The
// document keeps its layouts across edits, undo and redo; a document
// loaded anew keeps none.
std::vector<double> layoutOf(const QuorvaneDocument& document)
{
    std::vector<double> values;
    MnCache scope;
    const BcArray<MnElement*>& works = document.works();
    for (int w = 0; w < works.count(); ++w) {
        const MnScore* score = nullptr;
        if (works[w]->isKindOf(MnSheetMusic::staticClass())) {
            const MnSheetMusic* sheet = static_cast<const MnSheetMusic*>(works[w]);
            score = sheet->score();
            values.push_back(sheet->pageCount());
            for (int m = 0; score && score->staffCount() > 0 && m < score->staff(0)->measureCount(); ++m) {
                int slot = -1;
                int first = -1;
                values.push_back(sheet->locateMeasure(m, &slot, &first, nullptr));
                values.push_back(slot);
                values.push_back(first);
            }
        } else if (works[w]->isKindOf(MnScore::staticClass())) {
            score = static_cast<const MnScore*>(works[w]);
        }
        if (!score || score->staffCount() == 0)
            continue;
        for (int m = 0; m < score->staff(0)->measureCount(); ++m) {
            BcArray<int> onsets;
            BcArray<double> x;
            score->layoutMeasureColumn(m, onsets, x, 1.0);
            for (int j = 0; j < x.count(); ++j) {
                values.push_back(onsets[j]);
                values.push_back(x[j]);
            }
        }
    }
    return values;
}

// One sequence: a document with one small score, shown in a fake view, and a
// generator of commands on it.
class RandomEditor
{
public:
    explicit RandomEditor(unsigned seed) : random(seed) {}

    // Runs the steps and the final undo and redo walks; false with the
    // failure described when a check fails.
    bool run(int steps, std::string& failure)
    {
        if (!document.OnNewDocument()) {
            failure = "no new document";
            return false;
        }
        context.activate(&document);
        context.toggles().snapGuideLines = false;
        if (!document.addWork(startingScore())) {
            failure = "the score was not added";
            return false;
        }
        document.clearUndo();
        document.pushUndoSnapshot();
        const std::vector<unsigned char> first = works();
        if (!check("the start", failure))
            return false;
        for (int step = 0; step < steps; ++step) {
            act();
            std::ostringstream where;
            where << "step " << step + 1;
            if (!check(where.str(), failure))
                return false;
        }
        return walkHistory(first, failure);
    }

    std::string log() const
    {
        std::string text;
        for (const std::string& line : actions)
            text += "  " + line + "\n";
        return text;
    }

private:
    int below(int bound) { return bound <= 0 ? 0 : int(random() % unsigned(bound)); }
    bool chance(int percent) { return below(100) < percent; }

    // Chords of one to three notes in quarters, half notes in the second
    // voice, and now and then another meter, clef or key, a key change,
    // rests, longer values, triplets, grace notes and lines.
    MnScore* startingScore()
    {
        MnScore* score = makeScore(1 + below(3), 2 + below(3), 1 + below(3));
        static const int meters[] = {MnTime3_4, MnTime6_8, MnTime2_4};
        if (chance(25))
            score->staff(0)->setTime(meters[below(3)]);
        for (int s = 0; s < score->staffCount(); ++s) {
            MnStaff* staff = score->staff(s);
            if (chance(30))
                staff->setClef(MnClefBass);
            if (chance(40))
                staff->setKey(below(9) - 4);
            if (chance(20) && staff->measureCount() > 1 && staff->insertStaffChange(staff->measureStartTime(1)))
                staff->definitionAt(staff->measureStartTime(1), true)->setKey(below(9) - 4);
            for (int m = 0; m < staff->measureCount(); ++m)
                varyMeasure(staff->measure(m));
            if (chance(30)) {
                const int start = MnTicksQuarter * below(staff->totalTicks() / MnTicksQuarter);
                MnLine* line = nullptr;
                switch (below(3)) {
                case 0: line = staff->addLine<MnPedal>(start); break;
                case 1: line = staff->addLine<MnDynamic>(start); break;
                default: line = staff->addLine<MnOctave>(start); break;
                }
                if (line)
                    line->setLength(MnTicksQuarter * (1 + below(6)));
            }
        }
        return score;
    }

    void varyMeasure(MnMeasure* measure)
    {
        const int quarters = measure->length() / MnTicksQuarter;
        if (quarters < 1)
            return;
        if (chance(30))
            measure->setRest(0, MnTicksQuarter * below(quarters), MnTicksQuarter);
        if (chance(20))
            measure->setChordDuration(0, 0, MnTicksHalf);
        if (chance(20)) {
            const int time = MnTicksQuarter * below(quarters);
            if (measure->makeTuplet(0, time, MnTicksQuarter, 3, false)) {
                for (int j = 0; j < 3; ++j)
                    measure->addNote(0, time + j * MnTicksQuarter / 3, below(7), 4 + below(2), MnAccidentalNone,
                                     MnTicksEighth, false);
            }
        }
        if (chance(15)) {
            const BcArray<MnChord*>& chords = measure->voiceChords(0);
            const int index = below(chords.count());
            if (!chords[index]->isGrace())
                addGraceChords(measure, 0, index, 1 + below(2));
        }
        if (chance(20))
            fillVoice(measure, 1, 0, measure->length() >= MnTicksPerWhole ? MnTicksPerWhole : MnTicksQuarter);
    }

    std::vector<MnScore*> scores()
    {
        std::vector<MnScore*> found;
        const BcArray<MnElement*>& all = document.works();
        for (int i = 0; i < all.count(); ++i) {
            if (all[i]->isKindOf(MnScore::staticClass()))
                found.push_back(static_cast<MnScore*>(all[i]));
        }
        return found;
    }

    // Every element a user could select in the document's scores.
    std::vector<MnElement*> selectable()
    {
        std::vector<MnElement*> found;
        for (MnScore* score : scores()) {
            for (int s = 0; s < score->staffCount(); ++s) {
                MnStaff* staff = score->staff(s);
                found.push_back(staff);
                for (int l = 0; l < staff->lineArray().count(); ++l)
                    found.push_back(staff->lineArray()[l]);
                for (int c = 0; c < staff->changeCount(); ++c)
                    found.push_back(staff->change(c));
                for (int m = 0; m < staff->measureCount(); ++m) {
                    MnMeasure* measure = staff->measure(m);
                    found.push_back(measure);
                    for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                        const BcArray<MnChord*>& chords = measure->voiceChords(v);
                        for (int c = 0; c < chords.count(); ++c) {
                            MnChord* chord = chords[c];
                            found.push_back(chord);
                            if (chord->tuplet())
                                found.push_back(chord->tuplet());
                            for (int n = 0; n < chord->noteCount(); ++n) {
                                // Notes most of all: most commands act on them.
                                found.push_back(chord->note(n));
                                found.push_back(chord->note(n));
                            }
                        }
                    }
                }
            }
        }
        return found;
    }

    std::vector<MnChord*> chords()
    {
        std::vector<MnChord*> found;
        for (MnElement* element : selectable()) {
            if (element->isKindOf(MnChord::staticClass()))
                found.push_back(static_cast<MnChord*>(element));
        }
        return found;
    }

    void note(const std::string& line) { actions.push_back(line); }

    void select()
    {
        EdSelection& selection = context.view.selection();
        if (!chance(25))
            selection.clear();
        const std::vector<MnElement*> all = selectable();
        const int count = 1 + (chance(25) ? below(3) : 0);
        std::ostringstream line;
        line << "select";
        for (int i = 0; i < count && !all.empty(); ++i) {
            MnElement* element = all[size_t(below(int(all.size())))];
            selection.add(element);
            line << " " << classNameOf(element);
            if (const MnElement* parent = element->parent())
                line << "(" << classNameOf(parent) << ")";
        }
        note(line.str());
    }

    void placeCursor()
    {
        std::vector<MnStaff*> staves;
        for (MnScore* score : scores()) {
            for (int s = 0; s < score->staffCount(); ++s)
                staves.push_back(score->staff(s));
        }
        if (staves.empty())
            return;
        MnStaff* staff = staves[size_t(below(int(staves.size())))];
        const int voice = below(2);
        const int total = staff->totalTicks();
        // Mostly on eighths, sometimes anywhere.
        int time = chance(80) ? MnTicksEighth * below(total / MnTicksEighth + 1) : below(total + 1);
        EdCursor& cursor = context.view.cursor();
        cursor.setAtStaffStart(staff, voice);
        cursor.setPosition(time, 0, false);
        std::ostringstream line;
        line << "cursor staff " << staff->index() << " voice " << voice << " time " << time;
        note(line.str());
    }

    void execute(unsigned id, const char* name)
    {
        const bool ran = EdCommandTable::execute(id, EdCommandTable::gather());
        note(std::string(name) + " " + std::to_string(id) + (ran ? "" : " (disabled)"));
    }

    // The line tool: pointed at chords (or at nothing) and clicked.
    void driveLineTool()
    {
        std::vector<MnChord*> targets = chords();
        context.view.pointAt = [&targets, this](const GePoint2d& point, double& height) -> MnChord* {
            height = point.y;
            const int index = int(point.x);
            return index >= 0 && index < int(targets.size()) ? targets[size_t(index)] : nullptr;
        };
        for (int event = 0; event < 4; ++event) {
            UiCommand* tool = static_cast<UiCommand*>(context.view.pendingInterface);
            if (!tool)
                break;
            // Off the chords a quarter of the time.
            const int x = chance(25) ? -1 : below(int(targets.size()));
            const int y = below(30) - 15;
            std::ostringstream line;
            if (chance(60)) {
                tool->onMouseMove(0, UiCommand::Point{x, y});
                line << "  tool move " << x << "," << y;
            } else {
                tool->onLButtonDown(UiCommand::leftButtonFlag, UiCommand::Point{x, y});
                line << "  tool click " << x << "," << y;
            }
            note(line.str());
        }
        context.view.pointAt = nullptr;
    }

    // A tool left pending is confirmed or discarded, as the next click or
    // command would.
    void settleTools()
    {
        if (context.view.pendingInterface)
            driveLineTool();
        if (!context.view.pendingTool)
            return;
        if (chance(50)) {
            context.view.confirmPendingTool();
            note("  tool confirmed");
        } else {
            context.view.discardPendingTool();
            note("  tool discarded");
        }
    }

    void act()
    {
        using N = EdNoteInputCommands;
        using T = EdTransposeCommands;
        using M = EdMoveCommands;
        using V = EdVoiceCommands;
        using S = EdStructureCommands;
        switch (below(34)) {
        case 0: case 1: case 2: case 3: select(); break;
        case 4: case 5: placeCursor(); break;
        case 6: case 7: {
            const int key = 27 + below(36);
            const bool addToChord = chance(25);
            N::enterNote(key, addToChord);
            note("enter key " + std::to_string(key) + (addToChord ? " to chord" : ""));
            break;
        }
        case 8: {
            static const unsigned values[] = {N::wholeId, N::halfId, N::quarterId, N::eighthId, N::sixteenthId};
            execute(values[below(5)], "duration");
            break;
        }
        case 9: execute(N::dottedId, "dotted"); break;
        case 10: execute(N::restId, "rest"); break;
        case 11: execute(N::secondVoiceId, "second voice"); break;
        case 12: execute(N::graceNoteId, "grace note"); break;
        case 13: execute(N::tupletId, "tuplet"); break;
        case 14: execute(deleteId, "delete"); break;
        case 15: execute(cutId, "cut"); break;
        case 16: execute(copyId, "copy"); break;
        case 17: case 18: execute(pasteId, "paste"); break;
        case 19: {
            const unsigned id = chance(50) ? EdIntervalCommands::firstAboveId + unsigned(below(8))
                                           : EdIntervalCommands::firstBelowId + unsigned(below(8));
            execute(id, "interval");
            break;
        }
        case 20: {
            static const unsigned lines[] = {EdLineCommands::octaveId, EdLineCommands::dynamicId,
                                             EdLineCommands::pedalId};
            execute(lines[below(3)], "line");
            break;
        }
        case 21: {
            static const unsigned moves[] = {T::semitoneUpId, T::semitoneDownId, T::staffPositionUpId,
                                             T::staffPositionDownId, T::octaveUpId, T::octaveDownId};
            execute(moves[below(6)], "transpose");
            break;
        }
        case 22: execute(S::newMeasureId, "new measure"); break;
        case 23: execute(S::newStaffId, "new staff"); break;
        case 24: {
            static const unsigned moves[] = {M::measureMoveLeftId, M::measureMoveRightId, M::staffMoveUpId,
                                             M::staffMoveDownId, M::noteMoveLeftId, M::noteMoveRightId};
            execute(moves[below(6)], "move");
            break;
        }
        case 25: execute(V::swapVoicesId, "swap voices"); break;
        case 26: execute(V::removeBeatId, "remove beat"); break;
        case 27: {
            static const unsigned shows[] = {V::hideRestId, V::showAllRestsId, V::hideTupletId, V::showAllTupletsId};
            execute(shows[below(4)], "hide or show");
            break;
        }
        case 28: case 29: case 30: execute(undoId, "undo"); break;
        case 31: case 32: execute(redoId, "redo"); break;
        default:
            if (chance(50))
                EdCursorCommands::moveCursorRight();
            else
                EdCursorCommands::moveCursorLeft();
            note("cursor key");
            break;
        }
        settleTools();
    }

    std::vector<unsigned char> works()
    {
        BcMemoryFiler filer(BcMemoryFiler::currentVersion);
        EXPECT_TRUE(document.writeWorks(filer));
        return bytesOf(filer.bytes());
    }

    bool check(const std::string& where, std::string& failure)
    {
        if (!document.worksEqualSnapshot(document.undoIndex())) {
            failure = where + ": the model differs from the current undo snapshot";
            return false;
        }
        BcArray<unsigned char> saved;
        if (!document.saveScoreBytes(saved)) {
            failure = where + ": the document does not save";
            return false;
        }
        QuorvaneDocument reopened;
        if (!reopened.loadScoreBytes(saved.data(), saved.count(), true)) {
            failure = where + ": the saved document does not load";
            return false;
        }
        BcArray<unsigned char> again;
        if (!reopened.saveScoreBytes(again) || bytesOf(again) != bytesOf(saved)) {
            failure = where + ": saving the loaded document gives other bytes";
            return false;
        }
        if (layoutOf(document) != layoutOf(reopened)) {
            failure = where + ": the kept layouts differ from those of the loaded document";
            return false;
        }
        return true;
    }

    bool walkHistory(const std::vector<unsigned char>& first, std::string& failure)
    {
        while (document.canRedo()) {
            execute(redoId, "redo to the end");
            if (!check("redo to the end", failure))
                return false;
        }
        const std::vector<unsigned char> last = works();
        while (document.canUndo()) {
            execute(undoId, "undo to the start");
            if (!check("undo to the start", failure))
                return false;
        }
        if (works() != first) {
            failure = "undo to the start does not give the first state";
            return false;
        }
        while (document.canRedo())
            execute(redoId, "redo to the end");
        if (works() != last) {
            failure = "redo to the end does not give the last state";
            return false;
        }
        return true;
    }

    std::mt19937 random;
    EdFakeContext context;
    QuorvaneDocument document;
    std::vector<std::string> actions;
};

// Runs the seeds and reports each failing one with its log.
void runSeeds(const std::vector<unsigned>& seeds, int steps)
{
    int failures = 0;
    for (unsigned seed : seeds) {
        std::string failure;
        RandomEditor editor(seed);
        if (editor.run(steps, failure)) {
            if (std::getenv("QRV_RANDOM_EDIT_DEBUG"))
                std::printf("seed %u passed\n%s", seed, editor.log().c_str());
            continue;
        }
        ADD_FAILURE() << "seed " << seed << ", " << steps << " steps: " << failure << "\n" << editor.log();
        // A fault tends to show in many seeds; a few tell enough.
        if (++failures >= 3)
            return;
    }
}

class EdRandomEditTest : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(EdRandomEditTest, everyStepSavesLoadsAndUndoesToTheSameState)
{
    const int shard = GetParam();
    const int sequences = environmentNumber("QRV_RANDOM_EDIT_SEQUENCES", normalSequences);
    const int firstSeed = environmentNumber("QRV_RANDOM_EDIT_FIRST_SEED", 1);
    const int steps = environmentNumber("QRV_RANDOM_EDIT_STEPS", normalSteps);
    std::vector<unsigned> seeds;
    for (int i = shard; i < sequences; i += shardCount)
        seeds.push_back(unsigned(firstSeed + i));
    runSeeds(seeds, steps);
}

INSTANTIATE_TEST_SUITE_P(Shards, EdRandomEditTest, ::testing::Range(0, shardCount));

TEST(EdRandomEditKeptSeeds, seedsThatOnceFailedPass)
{
    for (const KeptSeed& kept : keptSeeds) {
        SCOPED_TRACE(kept.seed);
        runSeeds({kept.seed}, kept.steps);
    }
}
