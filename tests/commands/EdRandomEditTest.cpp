// Random sequences of editing commands over small scores, each from a seed.
// After every step the document saves, loads and saves to the same bytes, the
// model equals the current undo snapshot, and the layouts the document kept
// (columns, and the systems and pages of its sheets) are those of the
// document loaded from the saved bytes; at the end undo to the start gives
// the first state and redo to the end the last one, with the same check
// after every undo and redo.
//
// Three kinds of sequences: free scores, and sheet music of several small
// pages (with a second sheet beside it) on which meters and keys change as
// the staff page changes them, measures get breaks and bar lines as the
// measure page gives them, and values are entered across bar lines and
// into tuplets: such a value comes out as long as entered, or the status
// bar tells that it was cut short. The third kind edits such sheets written
// as users write music: slurs, dynamic marks with hairpins, words under
// the staves and tablatures under some of them.
//
// The normal run tries a few hundred sequences of each kind.
// QRV_RANDOM_EDIT_SEQUENCES=n runs n (from QRV_RANDOM_EDIT_FIRST_SEED on, 1
// by default) and QRV_RANDOM_EDIT_STEPS the steps of each;
// QRV_RANDOM_EDIT_KIND=free, sheets or real runs only that kind. A failure names
// its kind, seed and steps, and the log of the commands it ran
// (QRV_RANDOM_EDIT_DEBUG prints the log of every sequence). A seed that once
// failed is kept in keptSeeds.

#include "common/EdFakeContext.h"
#include "editing/EdTestScores.h"
#include "tests/commands/SelectAllCheck.h"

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
#include "editing/EdCommand.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcClass.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLimits.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaffChange.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTablature.h"
#include "model/MnTuplet.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// What a sequence edits: free scores on the desk, or sheet music.
enum class Kind
{
    freeScores,
    sheets,
    // Sheets with the content of real music.
    realSheets,
};

const char* nameOf(Kind kind)
{
    return kind == Kind::realSheets ? "real" : kind == Kind::sheets ? "sheets" : "free";
}

// Sequences of the normal run, split over shards that CTest runs side by side.
constexpr int normalSequences = 240;
constexpr int shardCount = 4;
constexpr int normalSteps = 24;
// Sheets cost more per step: every check lays out the pages twice.
constexpr int normalSheetSequences = 96;
constexpr int normalSheetSteps = 24;
constexpr int normalRealSheetSequences = 48;

// Seeds that found faults, with the steps they need.
struct KeptSeed
{
    unsigned seed;
    int steps;
    Kind kind = Kind::freeScores;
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
    // A meter over the first measures made one measure more of them, and the
    // later measures moved up one index at the same times: after the undo,
    // the measure that starts with a key change took the layout of the one
    // that had ended there, without room for the signature.
    {13, 24, Kind::sheets},
    {285, 24, Kind::sheets},
    {885, 24, Kind::sheets},
    {963, 24, Kind::sheets},
    {1111, 24, Kind::sheets},
    // The measure a 6/8 began in was deleted where a key change of the
    // second staff arrived at its bar line: the first staff went back to
    // 4/4, the second kept 6/8, and the file did not load.
    {128, 8, Kind::sheets},
    // A value carried past the bar line into a triplet was placed in the
    // triplet's ratio while the carry counted written ticks: a half came out
    // a tied quarter and a triplet quarter, a quarter an eighth and a triplet
    // eighth, and nothing told the user.
    {22, 2, Kind::sheets},
    {37, 8, Kind::sheets},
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
// each sheet's pages with their systems, each measure's system with the x
// positions of its column stretched as its system stretches it, and each
// column's onsets and natural offsets. The document keeps its layouts
// across edits, undo and redo; a document loaded anew keeps none.
std::vector<double> layoutOf(const QuorvaneDocument& document)
{
    std::vector<double> values;
    MnCache scope;
    const BcArray<MnElement*>& works = document.works();
    BcArray<int> onsets;
    BcArray<double> x;
    auto addColumn = [&](const MnScore* score, int measure, double stretch) {
        score->layoutMeasureColumn(measure, onsets, x, stretch);
        for (int j = 0; j < x.count(); ++j) {
            values.push_back(onsets[j]);
            values.push_back(x[j]);
        }
    };
    for (int w = 0; w < works.count(); ++w) {
        const MnScore* score = nullptr;
        if (works[w]->isKindOf(MnSheetMusic::staticClass())) {
            const MnSheetMusic* sheet = static_cast<const MnSheetMusic*>(works[w]);
            score = sheet->score();
            const int pages = sheet->pageCount();
            values.push_back(pages);
            for (int page = 0; page < pages; ++page)
                values.push_back(sheet->systemsOnPage(page));
            const int measures = score && score->staffCount() > 0 ? score->staff(0)->measureCount() : 0;
            for (int m = 0; m < measures; ++m) {
                int slot = -1;
                int first = -1;
                int count = -1;
                const int page = sheet->locateMeasure(m, &slot, &first, &count);
                values.push_back(page);
                values.push_back(slot);
                values.push_back(first);
                values.push_back(count);
                if (first == m) {
                    // Where the system and its staves stand, grown for
                    // their words.
                    values.push_back(sheet->systemTop(page, slot));
                    for (int k = 0; k < score->staffCount(); ++k) {
                        values.push_back(sheet->staffDrop(first, k));
                        values.push_back(sheet->tablatureDrop(first, k));
                    }
                }
                double stretch = 1.0;
                if (first >= 0)
                    sheet->fitSystem(first, stretch);
                values.push_back(stretch);
                addColumn(score, m, stretch);
            }
        } else if (works[w]->isKindOf(MnScore::staticClass())) {
            score = static_cast<const MnScore*>(works[w]);
        }
        if (!score || score->staffCount() == 0)
            continue;
        for (int m = 0; m < score->staff(0)->measureCount(); ++m)
            addColumn(score, m, 1.0);
    }
    return values;
}

// One sequence: a document with one small score, or with sheet music, shown
// in a fake view, and a generator of commands on it.
class RandomEditor
{
public:
    RandomEditor(unsigned seed, Kind kind) : random(seed), kind(kind) {}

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
        if (kind != Kind::freeScores) {
            if (!addSheets()) {
                failure = "the sheets were not added";
                return false;
            }
        } else if (!document.addWork(startingScore())) {
            failure = "the score was not added";
            return false;
        }
        document.clearUndo();
        document.pushUndoSnapshot();
        const std::vector<unsigned char> first = works();
        if (!check("the start", failure) || !checkSelectAll("the start", failure))
            return false;
        for (int step = 0; step < steps; ++step) {
            act();
            std::ostringstream where;
            where << "step " << step + 1;
            if (!check(where.str(), failure))
                return false;
        }
        // Select all on the first and the last state and after the walks
        // through the history; a layout of every page each time.
        if (!checkSelectAll("the last step", failure) || !walkHistory(first, failure))
            return false;
        return checkSelectAll("redone to the end", failure);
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
    // rests, longer values, triplets, grace notes and lines. A score for a
    // sheet has more measures, and now and then more key changes, a triplet
    // that opens a measure and a break.
    MnScore* startingScore(int measures = 0)
    {
        const bool forSheet = measures > 0;
        const int notes = forSheet ? 1 + below(2) : 0;
        MnScore* score = forSheet ? makeScore(1 + below(2), measures, notes)
                                  : makeScore(1 + below(3), 2 + below(3), 1 + below(3));
        static const int meters[] = {MnTime3_4, MnTime6_8, MnTime2_4};
        if (chance(25))
            score->staff(0)->setTime(meters[below(3)]);
        // Another meter from a measure on ends the run of measures that a
        // meter set before it re-bars.
        if (forSheet && chance(50)) {
            static const int others[] = {MnTime3_4, MnTime2_2, MnTime6_8, MnTime2_4};
            const int at = score->staff(0)->measureStartTime(1 + below(std::min(3, score->staff(0)->measureCount() / 2)));
            if (score->staff(0)->insertStaffChange(at))
                score->staff(0)->definitionAt(at, true)->setTime(others[below(4)]);
        }
        for (int s = 0; s < score->staffCount(); ++s) {
            MnStaff* staff = score->staff(s);
            if (chance(30))
                staff->setClef(MnClefBass);
            if (chance(40))
                staff->setKey(below(9) - 4);
            if (chance(20) && staff->measureCount() > 1 && staff->insertStaffChange(staff->measureStartTime(1)))
                staff->definitionAt(staff->measureStartTime(1), true)->setKey(below(9) - 4);
            for (int m = 2; forSheet && m < staff->measureCount(); ++m) {
                if (chance(20) && staff->insertStaffChange(staff->measureStartTime(m)))
                    staff->definitionAt(staff->measureStartTime(m), true)->setKey(below(15) - 7);
            }
            for (int m = 0; m < staff->measureCount(); ++m) {
                // Measures of a sheet are often alike, as those of real
                // music are, so that one may stand in for another: in
                // another meter too, where re-barring tied the music over.
                MnMeasure* measure = staff->measure(m);
                if (forSheet) {
                    fillVoice(measure, 0, notes);
                    fillVoice(measure, 1, 1, mnIsNoteValue(measure->length()) ? measure->length() : MnTicksQuarter);
                }
                if (!forSheet || chance(25))
                    varyMeasure(measure);
                if (forSheet && chance(10) && !staff->measure(m)->tupletChordAt(0, 0) &&
                    staff->measure(m)->makeTuplet(0, 0, MnTicksQuarter, 3, false)) {
                    for (int j = 0; j < 3; ++j)
                        staff->measure(m)->addNote(0, j * MnTicksQuarter / 3, below(7), 4 + below(2),
                                                   MnAccidentalNone, MnTicksEighth, false);
                }
            }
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
            if (forSheet && kind == Kind::realSheets)
                addRealContent(staff);
        }
        MnStaff* first = score->staff(0);
        for (int m = 0; forSheet && m + 1 < first->measureCount(); ++m) {
            if (!chance(8))
                continue;
            const int breakCode = chance(50) ? MnSystemBreakSystem : MnSystemBreakPage;
            for (int s = 0; s < score->staffCount(); ++s)
                score->staff(s)->measure(m)->setSystemBreak(breakCode);
        }
        return score;
    }

    // What real music has besides notes: slurs over some chords, dynamic
    // marks now and then with a hairpin, words sung along, and now and then
    // a tablature under the staff.
    void addRealContent(MnStaff* staff)
    {
        for (int m = 0; m < staff->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
            if (chords.count() > 1 && chance(40)) {
                const int first = below(chords.count() - 1);
                chords[first]->setSlurStart(true);
                for (int c = first; c < chords.count() - 1 && (c == first || chance(60)); ++c)
                    chords[c]->setArticulation(MnArticulationSlur, true);
            }
            if (chance(30)) {
                static const int levels[] = {MnDynamicP, MnDynamicMF, MnDynamicF};
                const int at = staff->measureStartTime(m) + MnTicksQuarter * below(2);
                MnDynamic* mark = staff->addLine<MnDynamic>(at);
                if (mark && mark->setKind(levels[below(3)]) && chance(50)) {
                    mark->setLength(MnTicksQuarter * (2 + below(6)));
                    mark->setHairpin(chance(50) ? MnDynamicCrescendoHairpin : MnDynamicDiminuendoHairpin);
                }
            }
        }
        if (chance(80)) {
            static const char* const texts[] = {"la li- ra lo mu- sic sing a- long ", "Ah, vous di- rai- je ma- man "};
            std::string text;
            while (text.size() < size_t(8 * staff->measureCount()))
                text += texts[below(2)];
            if (MnLyric* lyric = staff->addLyric(0, 0))
                lyric->setText(BcString(text.c_str()));
        }
        if (chance(40))
            staff->setTablature(new MnTablature(staff));
    }

    // A score taken over by a new sheet, where the sheet's own score stood.
    MnSheetMusic* sheetOf(MnScore* score)
    {
        MnSheetMusic* sheet = new MnSheetMusic();
        const GePoint2d inSheet = sheet->score()->position();
        sheet->setScore(score);
        score->moveTo(inSheet);
        return sheet;
    }

    // A sheet of small pages, so that a dozen measures fill several, and
    // beside it a second sheet with a short score of its own; now and then
    // a free score too.
    bool addSheets()
    {
        static const int widths[] = {105, 148, 210};
        static const int heights[] = {105, 148, 210};
        MnSheetMusic* sheet = sheetOf(startingScore(6 + below(9)));
        sheet->setPaperSize(widths[below(3)], heights[below(3)]);
        if (!document.addWork(sheet))
            return false;
        MnSheetMusic* second = sheetOf(startingScore(2 + below(3)));
        second->setPaperSize(widths[below(3)], heights[below(3)]);
        second->moveTo(GePoint2d(sheet->width() + 20.0, 0.0));
        if (!document.addWork(second))
            return false;
        if (chance(30)) {
            MnScore* free = startingScore();
            free->moveTo(GePoint2d(0.0, -sheet->height() - 40.0));
            if (!document.addWork(free))
                return false;
        }
        return true;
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
            else if (all[i]->isKindOf(MnSheetMusic::staticClass()) && static_cast<MnSheetMusic*>(all[i])->score())
                found.push_back(static_cast<MnSheetMusic*>(all[i])->score());
        }
        return found;
    }

    std::vector<MnStaff*> staves()
    {
        std::vector<MnStaff*> found;
        for (MnScore* score : scores()) {
            for (int s = 0; s < score->staffCount(); ++s)
                found.push_back(score->staff(s));
        }
        return found;
    }

    MnStaff* someStaff()
    {
        const std::vector<MnStaff*> all = staves();
        return all.empty() ? nullptr : all[size_t(below(int(all.size())))];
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

    // The staff page: a staff or one of its changes selected and given
    // another key, and another meter where the page takes one (a staff, or a
    // change at a bar line), in one transaction as the page makes it.
    void staffPage()
    {
        std::vector<MnStaffDefinition*> definitions;
        for (MnStaff* staff : staves()) {
            definitions.push_back(staff);
            for (int c = 0; c < staff->changeCount(); ++c) {
                // Changes most of all: that is where meters and keys change.
                definitions.push_back(staff->change(c));
                definitions.push_back(staff->change(c));
            }
        }
        if (definitions.empty())
            return;
        MnStaffDefinition* definition = definitions[size_t(below(int(definitions.size())))];
        EdSelection& selection = context.view.selection();
        selection.clear();
        selection.add(definition);
        const bool changesKey = chance(70);
        const int key = below(15) - 7;
        const bool changesMeter = chance(50);
        const int meter = meterFor(definition);
        std::ostringstream line;
        line << "staff page on " << classNameOf(definition);
        if (definition->isKindOf(MnStaffChange::staticClass()))
            line << " at " << static_cast<MnStaffChange*>(definition)->startTime();
        EdCommand command;
        if (changesKey) {
            definition->setKey(key);
            line << " key " << key;
        }
        if (changesMeter && takesMeter(definition)) {
            definition->setTime(meter);
            line << " meter " << meter;
        }
        command.modified = true;
        command.layoutChanged = true;
        command.noUndo = false;
        command.close();
        note(line.str());
    }

    // Any meter, or half the time one that re-bars the definition's run of
    // measures into one measure more or one fewer, so that the measures
    // after the run stand at the same times one index further on or back.
    int meterFor(const MnStaffDefinition* definition)
    {
        static const int meters[] = {MnTime4_4, MnTime3_4, MnTime6_8, MnTime2_4, MnTime3_8, MnTime6_4, MnTime2_2};
        const int any = meters[below(7)];
        if (!chance(50))
            return any;
        const MnStaff* staff = definition->isKindOf(MnStaffChange::staticClass())
                                   ? static_cast<const MnStaffChange*>(definition)->staff()
                                   : static_cast<const MnStaff*>(definition);
        if (!staff)
            return any;
        const int start = definition == staff ? 0 : static_cast<const MnStaffChange*>(definition)->startTime();
        int end = staff->totalTicks();
        for (int c = 0; c < staff->changeCount(); ++c) {
            const MnStaffChange* change = staff->change(c);
            if (change->startTime() > start && change->time() != definition->time()) {
                end = change->startTime();
                break;
            }
        }
        int count = 0;
        for (int m = 0; m < staff->measureCount(); ++m) {
            const int at = staff->measureStartTime(m);
            if (at >= start && at < end)
                ++count;
        }
        std::vector<int> shifting;
        for (int meter : meters) {
            int beats = 0;
            int beatTicks = 0;
            mnTimeSignatureMeter(meter, beats, beatTicks);
            const int length = beats * beatTicks;
            if (length > 0 && (end - start) % length == 0 && std::abs((end - start) / length - count) == 1)
                shifting.push_back(meter);
        }
        return shifting.empty() ? any : shifting[size_t(below(int(shifting.size())))];
    }

    static bool takesMeter(const MnStaffDefinition* definition)
    {
        if (!definition->isKindOf(MnStaffChange::staticClass()))
            return true;
        const MnStaffChange* change = static_cast<const MnStaffChange*>(definition);
        const MnMeasure* measure = change->staff() ? change->staff()->measureAtTime(change->startTime()) : nullptr;
        return measure && measure->startTime() == change->startTime();
    }

    // Staff/New on the first chord of a measure: a change at its bar line.
    void changeAtBarline()
    {
        MnStaff* staff = someStaff();
        if (!staff || staff->measureCount() < 2)
            return;
        const int index = 1 + below(staff->measureCount() - 1);
        const BcArray<MnChord*>& chords = staff->measure(index)->voiceChords(0);
        if (chords.isEmpty())
            return;
        EdSelection& selection = context.view.selection();
        selection.clear();
        selection.add(chords[0]);
        note("select the first chord of measure " + std::to_string(index) + " of staff " +
             std::to_string(staff->index()));
        execute(EdStructureCommands::newStaffId, "new staff");
    }

    // The measure page: a break or a bar line after a measure, in every staff.
    void measurePage()
    {
        MnStaff* staff = someStaff();
        if (!staff || staff->measureCount() == 0)
            return;
        const int index = below(staff->measureCount());
        MnMeasure* measure = staff->measure(index);
        MnScore* score = staff->score();
        const bool breaks = chance(60);
        const int code = breaks ? below(3) : below(6);
        EdSelection& selection = context.view.selection();
        selection.clear();
        selection.add(measure);
        EdCommand command;
        for (int s = 0; s < score->staffCount(); ++s) {
            if (index >= score->staff(s)->measureCount())
                continue;
            MnMeasure* same = score->staff(s)->measure(index);
            if (breaks)
                same->setSystemBreak(code);
            else
                same->setBarline(code);
        }
        command.modified = true;
        command.layoutChanged = true;
        command.noUndo = false;
        command.close();
        note(std::string("measure page on measure ") + std::to_string(index) + " of staff " +
             std::to_string(staff->index()) +
             (breaks ? " break " : " bar line ") + std::to_string(code));
    }

    // A long value entered near a bar line: it carries into the next
    // measure, where a tuplet may wait.
    void enterAcrossBarline()
    {
        using N = EdNoteInputCommands;
        MnStaff* staff = someStaff();
        if (!staff || staff->measureCount() == 0)
            return;
        const MnMeasure* measure = staff->measure(below(staff->measureCount()));
        static const int before[] = {MnTicksEighth, MnTicksQuarter, MnTicksQuarter, MnTicksHalf};
        const int time = std::max(measure->startTime(), measure->startTime() + measure->length() - before[below(4)]);
        const int voice = below(4) == 0 ? 1 : 0;
        EdCursor& cursor = context.view.cursor();
        cursor.setAtStaffStart(staff, voice);
        cursor.setPosition(time, 0, false);
        context.view.selection().clear();
        static const int values[] = {MnTicksPerWhole, MnTicksHalf, MnTicksHalf, MnTicksQuarter};
        EdContext::NoteInput& input = context.noteInput();
        input.inputDuration = values[below(4)];
        input.inputDotted = chance(30);
        input.inputRest = chance(15);
        input.inputVoice = voice;
        const int key = 27 + below(36);
        std::ostringstream line;
        line << "cursor staff " << staff->index() << " voice " << voice << " time " << time << ", input "
             << input.inputDuration << (input.inputDotted ? " dotted" : "") << (input.inputRest ? " rest" : "")
             << ", enter key " << key;
        note(line.str());
        // The value chosen, with its dot.
        const int duration = input.inputDuration + (input.inputDotted ? input.inputDuration / 2 : 0);
        const size_t notices = context.noticeIds.size();
        // A value cut short is told in words of its own when the notes it
        // covered gave up their syllables too.
        const size_t texts = context.notices.size();
        MnMeasure* at = staff->measureAtTime(time);
        const int inMeasure = at ? time - at->startTime() : 0;
        const bool inTuplet = at && at->tupletChordAt(voice, inMeasure);
        N::enterNote(key, false);
        // What was entered is as long as asked for, or the user was told.
        if (!at || inTuplet || context.noticeIds.size() != notices || context.notices.size() != texts)
            return;
        const MnChord* first = at->mainChordAt(voice, inMeasure);
        if (!first || !holdsKey(first, key, false))
            return; // refused
        // A tie that an earlier entry left on the chord after the value is
        // not this value's: the chain is followed only as far as asked for.
        int entered = first->soundingDuration();
        for (const MnChord* next = first->nextChord(); next && entered < duration; next = next->nextChord()) {
            if (next->isGrace())
                continue;
            if (!holdsKey(next, key, true))
                break;
            entered += next->soundingDuration();
        }
        if (entered != duration) {
            std::ostringstream fault;
            fault << "a value of " << duration << " came out " << entered << " long, and nothing told it";
            entryFault = fault.str();
        }
    }

    static bool holdsKey(const MnChord* chord, int key, bool tied)
    {
        for (int n = 0; n < chord->noteCount(); ++n) {
            if (chord->note(n)->keyNumber() == key && chord->note(n)->isTied() == tied)
                return true;
        }
        return false;
    }

    // Tuplet on the first chord of a measure, so that what a value carries
    // past the bar line before meets it.
    void tupletAtBarline()
    {
        MnStaff* staff = someStaff();
        if (!staff || staff->measureCount() < 2)
            return;
        const int index = 1 + below(staff->measureCount() - 1);
        const BcArray<MnChord*>& chords = staff->measure(index)->voiceChords(0);
        if (chords.isEmpty() || chords[0]->isGrace())
            return;
        EdSelection& selection = context.view.selection();
        selection.clear();
        selection.add(chords[0]);
        note("select the first chord of measure " + std::to_string(index) + " of staff " +
             std::to_string(staff->index()));
        execute(EdNoteInputCommands::tupletId, "tuplet");
    }

    void act()
    {
        using N = EdNoteInputCommands;
        using T = EdTransposeCommands;
        using M = EdMoveCommands;
        using V = EdVoiceCommands;
        using S = EdStructureCommands;
        // Free scores keep the commands (and so the sequences of their
        // kept seeds) they always had.
        switch (below(kind != Kind::freeScores ? 44 : 34)) {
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
        case 34: case 35: case 36: staffPage(); break;
        case 37: changeAtBarline(); break;
        case 38: measurePage(); break;
        case 39: case 40: enterAcrossBarline(); break;
        case 41: tupletAtBarline(); break;
        case 42: execute(undoId, "undo"); break;
        case 43: execute(redoId, "redo"); break;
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
        if (!entryFault.empty()) {
            failure = where + ": " + entryFault;
            return false;
        }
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

    bool checkSelectAll(const std::string& where, std::string& failure)
    {
        const std::string fault = selectAllAgainstTheComposer(document);
        if (fault.empty())
            return true;
        failure = where + ": " + fault;
        return false;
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
    Kind kind;
    // What the last entry did otherwise than asked without telling.
    std::string entryFault;
    EdFakeContext context;
    QuorvaneDocument document;
    std::vector<std::string> actions;
};

// Runs the seeds and reports each failing one with its log.
void runSeeds(const std::vector<unsigned>& seeds, int steps, Kind kind)
{
    int failures = 0;
    for (unsigned seed : seeds) {
        std::string failure;
        RandomEditor editor(seed, kind);
        if (editor.run(steps, failure)) {
            if (std::getenv("QRV_RANDOM_EDIT_DEBUG"))
                std::printf("%s seed %u passed\n%s", nameOf(kind), seed, editor.log().c_str());
            continue;
        }
        ADD_FAILURE() << nameOf(kind) << " seed " << seed << ", " << steps << " steps: " << failure << "\n"
                      << editor.log();
        // A fault tends to show in many seeds; a few tell enough.
        if (++failures >= 3)
            return;
    }
}

// Runs the shard's share of the sequences of a kind, unless the
// environment asks for the other kind alone.
void runShard(int shard, Kind kind, int normalCount, int normalLength)
{
    const char* only = std::getenv("QRV_RANDOM_EDIT_KIND");
    if (only && *only && std::string(only) != nameOf(kind))
        return;
    const int sequences = environmentNumber("QRV_RANDOM_EDIT_SEQUENCES", normalCount);
    const int firstSeed = environmentNumber("QRV_RANDOM_EDIT_FIRST_SEED", 1);
    const int steps = environmentNumber("QRV_RANDOM_EDIT_STEPS", normalLength);
    std::vector<unsigned> seeds;
    for (int i = shard; i < sequences; i += shardCount)
        seeds.push_back(unsigned(firstSeed + i));
    runSeeds(seeds, steps, kind);
}

class EdRandomEditTest : public ::testing::TestWithParam<int>
{
};

class EdRandomSheetEditTest : public ::testing::TestWithParam<int>
{
};

class EdRandomRealSheetEditTest : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(EdRandomEditTest, everyStepSavesLoadsAndUndoesToTheSameState)
{
    runShard(GetParam(), Kind::freeScores, normalSequences, normalSteps);
}

INSTANTIATE_TEST_SUITE_P(Shards, EdRandomEditTest, ::testing::Range(0, shardCount));

TEST_P(EdRandomSheetEditTest, everyStepAndUndoKeepsThePagesOfAFreshLayout)
{
    runShard(GetParam(), Kind::sheets, normalSheetSequences, normalSheetSteps);
}

INSTANTIATE_TEST_SUITE_P(Shards, EdRandomSheetEditTest, ::testing::Range(0, shardCount));

TEST_P(EdRandomRealSheetEditTest, everyStepAndUndoKeepsThePagesOfAFreshLayout)
{
    runShard(GetParam(), Kind::realSheets, normalRealSheetSequences, normalSheetSteps);
}

INSTANTIATE_TEST_SUITE_P(Shards, EdRandomRealSheetEditTest, ::testing::Range(0, shardCount));

TEST(EdRandomEditKeptSeeds, seedsThatOnceFailedPass)
{
    for (const KeptSeed& kept : keptSeeds) {
        SCOPED_TRACE(std::string(nameOf(kept.kind)) + " seed " + std::to_string(kept.seed));
        runSeeds({kept.seed}, kept.steps, kept.kind);
    }
}
