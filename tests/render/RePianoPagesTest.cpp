#include "tests/common/TestOutput.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/TestValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A piano piece as a pianist enters it: a melody, then a passage of two
// voices in the right hand under a slur, with marks in both voices and
// fermatas at its end; half notes in the left hand, and the pedal held
// from measure to measure across the system breaks. On every page the
// export composes, no mark of one staff meets the other staff's ink.

namespace {

constexpr int measures = 16;

struct WrittenPitch {
    int step, octave;
};

struct PianoPiece {
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    MnScore* score = nullptr;
    std::vector<MnPedal*> pedals;

    PianoPiece()
    {
        sheet = addTrebleOverBass(document, measures);
        score = sheet->score();

        MnStaff* right = score->staff(0);
        MnStaff* left = score->staff(1);
        const WrittenPitch melody[] = {{0, 5}, {6, 4}, {4, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}};
        for (int m = 0; m < measures; ++m) {
            MnMeasure* measure = right->measure(m);
            const bool twoVoices = m >= 4 && m < 8;
            for (int beat = 0; beat < 4; ++beat) {
                const WrittenPitch& note = melody[(m + beat) % 8];
                if (!twoVoices) {
                    measure->setNote(0, beat * Q, note.step, note.octave, MnAccidentalNone, Q, false);
                    continue;
                }
                if (m == 7 && beat >= 2)
                    continue;
                const int duration = m == 7 && beat == 1 ? 3 * Q : Q;
                // The upper voice around the top of the staff, the lower one
                // in its lower half.
                measure->setNote(0, beat * Q, (beat + m) % 3 + 3, 5, MnAccidentalNone, duration, false);
                measure->setNote(1, beat * Q, (beat + m) % 3 + 1, 4, MnAccidentalNone, duration, false);
            }
            for (int half = 0; half < 2; ++half)
                left->measure(m)->setNote(0, half * H, half == 0 ? 0 : 4, 3 - half, MnAccidentalNone, H, false);
        }

        // The upper voice slurred from measure 5 into measure 7; marks in
        // the lower voice; a fermata over each voice's last chord.
        for (int m = 4; m < 7; ++m) {
            const BcArray<MnChord*>& upper = right->measure(m)->voiceChords(0);
            for (int i = 0; i < upper.count(); ++i)
                upper[i]->setArticulation(MnArticulationSlur, true);
            const BcArray<MnChord*>& lower = right->measure(m)->voiceChords(1);
            for (int i = 0; i < lower.count(); ++i)
                lower[i]->setArticulations(i % 2 == 0 ? MnArticulationStaccato : MnArticulationAccent);
        }
        for (int voice = 0; voice < 2; ++voice) {
            const BcArray<MnChord*>& last = right->measure(7)->voiceChords(voice);
            last[last.count() - 1]->setArticulation(MnArticulationFermata, true);
        }

        // The pedal, three measures at a time, over every system break.
        for (int m = 0; m + 3 <= measures; m += 3) {
            if (MnPedal* pedal = left->addLine<MnPedal>(m * MnTicksPerWhole)) {
                pedal->setKind(MnPedalSignLineHook);
                pedal->setLength(3 * MnTicksPerWhole);
                pedals.push_back(pedal);
            }
        }
    }

    std::vector<std::unique_ptr<RecordingRenderer>> pages(const std::string& name)
    {
        return recordExportedPages(document, sheet, name);
    }
};

// The staff of what a mark reports: a measure or a note; -1 for others.
int staffOf(const MnElement* element)
{
    if (!element)
        return -1;
    if (element->isKindOf(MnMeasure::staticClass()))
        return static_cast<const MnMeasure*>(element)->staff()->index();
    if (element->isKindOf(MnNote::staticClass())) {
        const MnChord* chord = static_cast<const MnNote*>(element)->chord();
        return chord && chord->measure() ? chord->measure()->staff()->index() : -1;
    }
    return -1;
}

std::string describe(const GeBox2d& box)
{
    return "(" + std::to_string(box.a.x) + ", " + std::to_string(box.a.y) + ")-(" + std::to_string(box.b.x) + ", " +
           std::to_string(box.b.y) + ")";
}

}  // namespace

TEST(RePianoPages, noMarkMeetsTheOtherStaffsInkAndThePedalGoesOnOverTheBreaks)
{
    PianoPiece piece;
    ASSERT_EQ(piece.pedals.size(), 5u);
    // The piece as a file, to open in the editor.
    EXPECT_TRUE(piece.document.OnSaveDocument(BcString((testOutputDir() + "/piano-piece.qrv").c_str())));
    const std::vector<std::unique_ptr<RecordingRenderer>> pages = piece.pages("RePianoPages");
    ASSERT_FALSE(pages.empty());

    int signs = 0, endHooks = 0, lineMarks = 0, fermatas = 0, fermatasBelow = 0, slurs = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        RecordingRenderer& recorded = *pages[page];

        // The staves' ink that marks must keep clear of: the staff lines
        // (the measures' boxes) and the noteheads, by staff.
        std::vector<std::pair<GeBox2d, int>> staffLines, heads;
        std::vector<GeBox2d> pedalBoxes;
        for (const RecordingRenderer::Call* mark : recorded.callsNamed("markRect")) {
            const MnElement* element = mark->element;
            if (element && element->isKindOf(MnMeasure::staticClass()))
                staffLines.push_back({markBox(*mark), staffOf(element)});
            else if (element && element->isKindOf(MnNote::staticClass()))
                heads.push_back({markBox(*mark), staffOf(element)});
            if (!element || !element->isKindOf(MnPedal::staticClass()))
                continue;
            pedalBoxes.push_back(markBox(*mark));
            const int handle = mark->pickPath.kind() == EdPath::KindLine ? mark->pickPath.level(6) : -2;
            if (handle == 1)
                ++endHooks;
            else if (handle == -1)
                ++lineMarks;
        }

        // The right hand's marks: slurs, articulations and fermatas.
        std::vector<std::pair<GeBox2d, std::string>> marks;
        for (const InkBox& ink : inkBoxes(recorded)) {
            const RecordingRenderer::Call& call = *ink.call;
            if (call.name == "strokeCurve") {
                marks.push_back({ink.box, "slur"});
                ++slurs;
            } else if (call.name == "fillEllipse" && std::abs(call.args[2] - 0.3) < 1e-9) {
                marks.push_back({ink.box, "staccato"});
            } else if (call.name == "fillMesh") {
                const std::string name = glyphName(call);
                if (name == "pedalMark")
                    ++signs;
                if (name != "fermata" && name != "accent")
                    continue;
                marks.push_back({ink.box, name});
                if (name == "fermata") {
                    ++fermatas;
                    fermatasBelow += call.args[5] < 0 ? 1 : 0;
                }
            }
        }
        for (const auto& [box, what] : marks) {
            for (const auto& [lines, staff] : staffLines) {
                if (staff == 1) {
                    EXPECT_FALSE(overlaps(box, lines, 0.0))
                        << what << " " << describe(box) << " on the left hand's staff";
                }
            }
            for (const auto& [head, staff] : heads)
                EXPECT_FALSE(overlaps(box, head, 0.0)) << what << " " << describe(box) << " on a note";
        }
        for (const GeBox2d& box : pedalBoxes) {
            for (const auto& [lines, staff] : staffLines) {
                if (staff == 0) {
                    EXPECT_FALSE(overlaps(box, lines, 0.0))
                        << "pedal " << describe(box) << " on the right hand's staff";
                }
            }
            for (const auto& [head, staff] : heads)
                EXPECT_FALSE(overlaps(box, head, 0.0)) << "pedal " << describe(box) << " on a note";
        }
    }
    // Each pedal shows its sign and its end once, however many systems it
    // spans; at least one runs over a break.
    EXPECT_EQ(signs, 5);
    EXPECT_EQ(endHooks, 5);
    EXPECT_GT(lineMarks, 5);
    EXPECT_GE(slurs, 1);
    EXPECT_EQ(fermatas, 2);
    EXPECT_EQ(fermatasBelow, 1) << "the lower voice's fermata, turned under the staff";
}
