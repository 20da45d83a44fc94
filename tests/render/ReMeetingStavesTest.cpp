#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnMeasure.h"
#include "model/MnDynamic.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnTempo.h"
#include "model/MnPedal.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/ShowcaseSheet.h"
#include "tests/render/TwoStaves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Two staves that sing nothing stand as far apart as their notes need: a
// low line under the treble staff and a high one over the bass staff move
// the bass staff down, and the systems after it; notes that stay near their
// staves move nothing.

namespace {

struct Head
{
    GeBox2d box;
    const MnStaff* staff;
    int measure;
};

// The noteheads of every page, as their marks place them.
std::vector<std::vector<Head>> headsOnPages(TwoStaves& piece, const std::string& name)
{
    std::vector<std::vector<Head>> heads;
    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(piece.document, piece.sheet, name);
    for (const std::unique_ptr<RecordingRenderer>& page : pages) {
        heads.emplace_back();
        for (const RecordingRenderer::Call* call : page->callsNamed("markRect")) {
            if (!call->element || !call->element->isKindOf(MnNote::staticClass()))
                continue;
            const MnChord* chord = static_cast<MnNote*>(call->element)->chord();
            heads.back().push_back({markBox(*call), chord->staff(), chord->measure()->index()});
        }
    }
    return heads;
}

// Every system on the first page: where it stands, against where it would
// stand with no staff moved.
void expectSystemsAtTheirDistance(const MnSheetMusic& sheet, bool moved)
{
    MnCache scope;
    for (int slot = 1; slot < sheet.systemsOnPage(0); ++slot) {
        if (moved)
            EXPECT_GT(sheet.systemTop(0, slot), slot * sheet.systemDistance(0)) << "system " << slot;
        else
            EXPECT_DOUBLE_EQ(sheet.systemTop(0, slot), slot * sheet.systemDistance(0)) << "system " << slot;
    }
}

// A whole note on each staff in each of the measures.
void fillWithWholeNotes(TwoStaves& piece, int measures)
{
    for (int m = 0; m < measures; ++m) {
        piece.write(0, 0, m, {{0, 6, 4, W}});
        piece.write(1, 0, m, {{0, 1, 3, W}});
    }
}

// A title whose bottom stands the millimetres over the first system's top
// line.
MnCredit* titleOverTheTopLine(TwoStaves& piece, double millimetres)
{
    MnCredit* title = piece.sheet->addWorkCredit(MnCreditTitle, BcString("A Title"));
    if (!title)
        return nullptr;
    const double topLine = piece.score->position().y - piece.sheet->topMargin();
    const GeBox2d before = title->extents();
    EXPECT_LT(before.a.y, before.b.y);
    title->moveTo(GePoint2d(title->position().x, title->position().y + (topLine + millimetres - before.a.y)));
    return title;
}

}

TEST(ReMeetingStaves, aLowLineOverAHighOneMovesTheLowerStaffApart)
{
    // Measures that alternate: the treble staff down to C3 (under its fifth
    // ledger line) over the bass staff up to G5, then both back in their
    // staves.
    TwoStaves piece(12);
    for (int m = 0; m < 12; ++m) {
        if (m % 2 == 0) {
            piece.write(0, 0, m, {{0, 2, 3, Q}, {Q, 0, 3, Q}, {H, 1, 3, Q}, {H + Q, 3, 3, Q}});
            piece.write(1, 0, m, {{0, 0, 5, Q}, {Q, 2, 5, Q}, {H, 4, 5, Q}, {H + Q, 5, 4, Q}});
        } else {
            piece.write(0, 0, m, {{0, 0, 5, W}});
            piece.write(1, 0, m, {{0, 0, 3, W}});
        }
    }
    {
        MnCache scope;
        ASSERT_TRUE(piece.score->measuresRoom());
        EXPECT_GT(piece.sheet->staffDrop(0, 1), 0.0) << "the bass staff went down";
    }
    expectSystemsAtTheirDistance(*piece.sheet, true);

    const std::vector<std::vector<Head>> pages = headsOnPages(piece, "ReMeetingStaves-low-over-high");
    ASSERT_FALSE(pages.empty());
    const MnStaff* upper = piece.score->staff(0);
    const MnStaff* lower = piece.score->staff(1);
    size_t heads = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        heads += pages[page].size();
        for (const Head& a : pages[page]) {
            for (const Head& b : pages[page]) {
                // Heads of one staff over heads of the other keep air
                // between them (their marks reach half a step past them).
                if (a.staff != upper || b.staff != lower || a.measure != b.measure || a.box.b.x <= b.box.a.x ||
                    b.box.b.x <= a.box.a.x)
                    continue;
                EXPECT_GE(a.box.a.y, b.box.b.y + 0.5) << "a head of the treble staff on one of the bass staff";
            }
        }
    }
    EXPECT_EQ(heads, size_t(6 * 4 * 2 + 6 * 2)) << "every head drawn once";
}

TEST(ReMeetingStaves, notesNearTheirStavesKeepTheStavesWhereTheyStand)
{
    // Down to A3 under the treble staff and up to E4 over the bass staff,
    // two ledger lines each: the staves keep their distance.
    TwoStaves piece(12);
    for (int m = 0; m < 12; ++m) {
        piece.write(0, 0, m, {{0, 5, 3, Q}, {Q, 0, 4, Q}, {H, 4, 4, H}});
        piece.write(1, 0, m, {{0, 2, 4, Q}, {Q, 0, 4, Q}, {H, 4, 3, H}});
    }
    MnCache scope;
    EXPECT_FALSE(piece.score->measuresRoom()) << "nothing to measure";
    EXPECT_EQ(piece.sheet->staffDrop(0, 1), 0.0);
    expectSystemsAtTheirDistance(*piece.sheet, false);
}

TEST(ReMeetingStaves, marksUnderAStaffThatSingsNothingMoveTheStaffBelowApart)
{
    // A treble staff down to A3 whose dynamics, hairpins and pedal stand
    // far under it, over a bass staff that reaches up to D4: neither staff
    // sings, has slurs or notes far out of it. The marks stay where they
    // were put, clear of the treble staff's notes, and the bass staff
    // stands under them.
    TwoStaves piece(8);
    for (int m = 0; m < 8; ++m) {
        piece.write(0, 0, m, {{0, 5, 3, Q}, {Q, 0, 4, Q}, {H, 6, 3, H}});
        piece.write(1, 0, m, {{0, 1, 4, H}, {H, 4, 3, H}});
    }
    MnStaff* upper = piece.score->staff(0);
    struct Row
    {
        int kind;
        int start;
        int length;
    };
    const Row dynamics[] = {{MnDynamicP, 0, Q}, {MnDynamicCrescendoHairpin, W, 2 * W},
                            {MnDynamicFF, 4 * W, Q}, {MnDynamicDim, 5 * W, H}};
    for (const Row& row : dynamics)
        ASSERT_NE(addLine<MnDynamic>(upper, row.kind, row.start, row.length, -26.0), nullptr);
    ASSERT_NE(addLine<MnPedal>(upper, MnPedalSignLineHook, 6 * W, W, -26.0), nullptr);
    {
        MnCache scope;
        ASSERT_TRUE(piece.score->measuresRoom());
        EXPECT_GT(piece.sheet->staffDrop(0, 1), 0.0) << "the bass staff went down";
    }

    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(piece.document, piece.sheet, "ReMeetingStaves-marks-under");
    ASSERT_FALSE(pages.empty());
    const std::vector<std::vector<Head>> heads = headsOnPages(piece, "ReMeetingStaves-marks-under-heads");
    ASSERT_EQ(heads.size(), pages.size());
    int marks = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        for (const RecordingRenderer::Call* call : pages[page]->callsNamed("markRect")) {
            if (!call->element || !call->element->isKindOf(MnLine::staticClass()))
                continue;
            ++marks;
            const GeBox2d box = markBox(*call);
            const double below = topLineBelow(*pages[page], piece.score->staff(1), box);
            ASSERT_GT(below, -1e9) << "the bass staff stands under every mark";
            EXPECT_GT(box.a.y, below + 0.5) << "a mark on the bass staff";
            // Nor on a head of its system, above or below it.
            for (const Head& head : heads[page]) {
                const double apart = (head.box.a.y + head.box.b.y - box.a.y - box.b.y) / 2;
                if (head.box.b.x <= box.a.x || box.b.x <= head.box.a.x || std::abs(apart) > 20.0)
                    continue;
                EXPECT_TRUE(head.box.a.y >= box.b.y || head.box.b.y <= box.a.y)
                    << "a mark on a note of the " << (head.staff == upper ? "treble" : "bass") << " staff";
            }
        }
    }
    EXPECT_GT(marks, 5) << "every mark drawn";
}

TEST(ReMeetingStaves, aHighTopStaffMovesItsSystemAwayFromTheOneAboveAndNoOtherSystem)
{
    // Systems closer together than usual; the third holds a measure of the
    // treble staff's notes up to C8 under an ff over the staff. Nothing
    // else reaches out of its staff.
    TwoStaves piece(48);
    ASSERT_TRUE(piece.sheet->setSystemSpacing(0.0));
    for (int m = 0; m < 48; ++m) {
        piece.write(0, 0, m, {{0, 6, 4, W}});
        piece.write(1, 0, m, {{0, 1, 3, W}});
    }
    int high = 0;
    {
        MnCache scope;
        for (int system = 0; system < 2; ++system) {
            double stretch = 1.0;
            high += piece.sheet->fitSystem(high, stretch);
        }
    }
    ASSERT_LT(high, 40);
    piece.write(0, 0, high, {{0, 0, 8, Q}, {Q, 6, 7, Q}, {H, 0, 8, Q}, {H + Q, 5, 7, Q}});
    MnDynamic* mark = addLine<MnDynamic>(piece.score->staff(0), MnDynamicFF, piece.score->staff(0)->measureStartTime(high),
                                         Q, 2.0);
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->isAbove());

    MnCache scope;
    ASSERT_TRUE(piece.score->measuresRoom());
    int slotOfHigh = -1;
    ASSERT_EQ(piece.sheet->locateMeasure(high, &slotOfHigh, nullptr, nullptr), 0);
    ASSERT_EQ(slotOfHigh, 2);
    const double distance = piece.sheet->systemDistance(0);
    for (int slot = 1; slot < piece.sheet->systemsOnPage(0); ++slot) {
        const double apart = piece.sheet->systemTop(0, slot) - piece.sheet->systemTop(0, slot - 1);
        if (slot == slotOfHigh)
            EXPECT_GT(apart, distance + 1e-9) << "the high system moved down";
        else
            EXPECT_DOUBLE_EQ(apart, distance) << "system " << slot << " stays at its distance";
    }

    // As drawn: the notes and the mark of the treble staff stay under the
    // bass staff of the system above.
    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(piece.document, piece.sheet, "ReMeetingStaves-high-top-staff");
    ASSERT_FALSE(pages.empty());
    int checked = 0;
    for (const RecordingRenderer::Call* call : pages[0]->callsNamed("markRect")) {
        const MnElement* element = call->element;
        const bool note = element && element->isKindOf(MnNote::staticClass()) &&
                          static_cast<const MnNote*>(element)->chord()->staff() == piece.score->staff(0);
        if (!note && element != mark)
            continue;
        const GeBox2d box = markBox(*call);
        const double above = bottomLineAbove(*pages[0], piece.score->staff(1), box);
        if (above > 1e8)
            continue;
        ++checked;
        EXPECT_LT(box.b.y, above - 1.0) << "on the system above";
    }
    EXPECT_GT(checked, 4);
}

TEST(ReMeetingStaves, theFirstSystemStandsClearOfTheTitleWhereItReachesUpToIt)
{
    // The title stands a little over the first system's top line. Notes up
    // to C8 under an ff in the first system reach it; in a later system
    // they move nothing on the first.
    const struct
    {
        const char* name;
        bool highFirst;
    } rows[] = {{"high notes in the first system", true}, {"high notes in a later system only", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TwoStaves piece(24);
        // The starting tempo, which stands over the first system too, is
        // left out here.
        piece.score->setShowStartingTempo(false);
        fillWithWholeNotes(piece, 24);
        int later = 0;
        {
            MnCache scope;
            double stretch = 1.0;
            later = piece.sheet->fitSystem(0, stretch);
        }
        const int high = row.highFirst ? 0 : later;
        piece.write(0, 0, high, {{0, 0, 8, Q}, {Q, 6, 7, Q}, {H, 0, 8, Q}, {H + Q, 5, 7, Q}});
        MnDynamic* mark = addLine<MnDynamic>(piece.score->staff(0), MnDynamicFF,
                                             piece.score->staff(0)->measureStartTime(high), Q, 2.0);
        ASSERT_NE(mark, nullptr);
        ASSERT_TRUE(mark->isAbove());

        // The title's bottom 8 mm over the top line.
        MnCredit* title = titleOverTheTopLine(piece, 8.0);
        ASSERT_NE(title, nullptr);
        const double topLine = piece.score->position().y - piece.sheet->topMargin();
        const GeBox2d titleBox = title->extents();
        ASSERT_NEAR(titleBox.a.y, topLine + 8.0, 1e-6);

        MnCache scope;
        ASSERT_TRUE(piece.score->measuresRoom());
        const double distance = piece.sheet->systemDistance(0);
        const double first = piece.sheet->systemTop(0, 0);
        if (row.highFirst)
            EXPECT_GT(first, 0.0) << "the first system stands lower";
        else
            EXPECT_EQ(first, 0.0) << "the first system stays";
        // The systems after it follow at their distance.
        for (int slot = 1; row.highFirst && slot < piece.sheet->systemsOnPage(0); ++slot)
            EXPECT_DOUBLE_EQ(piece.sheet->systemTop(0, slot) - piece.sheet->systemTop(0, slot - 1), distance) << slot;

        // As drawn: the notes and the mark stay under the title.
        const std::vector<std::unique_ptr<RecordingRenderer>> pages = recordExportedPages(
            piece.document, piece.sheet, std::string("ReMeetingStaves-title-") + (row.highFirst ? "high" : "low"));
        ASSERT_FALSE(pages.empty());
        double titleBottom = 1e9;
        for (const RecordingRenderer::Call* call : pages[0]->callsNamed("markRect")) {
            if (call->element == title)
                titleBottom = std::min(titleBottom, markBox(*call).a.y);
        }
        ASSERT_LT(titleBottom, 1e8) << "the title drawn";
        int checked = 0;
        for (const RecordingRenderer::Call* call : pages[0]->callsNamed("markRect")) {
            const MnElement* element = call->element;
            const bool note = element && element->isKindOf(MnNote::staticClass());
            if (!note && element != mark)
                continue;
            ++checked;
            EXPECT_LT(markBox(*call).b.y, titleBottom - 1.0) << "under the title";
        }
        EXPECT_GT(checked, 4);
    }
}

TEST(ReMeetingStaves, theStartingTempoStandsOverAnOctaveLineOfTheFirstSystem)
{
    // An octave line over notes up to C7 with accents and fermatas in the
    // first measure; the starting tempo at its own place over the first
    // system, and a title a little over the system's top line, or none.
    const struct
    {
        const char* name;
        bool title;
    } rows[] = {{"without a title", false}, {"under a title", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TwoStaves piece(12);
        fillWithWholeNotes(piece, 12);
        piece.write(0, 0, 0, {{0, 0, 7, Q}, {Q, 5, 6, Q}, {H, 0, 7, Q}, {H + Q, 4, 6, Q}});
        // Accents and fermatas over them.
        const BcArray<MnChord*>& high = piece.score->staff(0)->measure(0)->voiceChords(0);
        for (int i = 0; i < high.count(); ++i) {
            high[i]->setArticulation(MnArticulationAccent, true);
            high[i]->setArticulation(MnArticulationFermata, true);
        }
        MnOctave* octave = addLine<MnOctave>(piece.score->staff(0), MnOctaveOneUp, 0, W, 10.0);
        ASSERT_NE(octave, nullptr);
        ASSERT_TRUE(piece.score->showsStartingTempo());
        const MnTempo* tempo = piece.score->tempo(0);
        MnCredit* title = nullptr;
        if (row.title) {
            title = titleOverTheTopLine(piece, 8.0);
            ASSERT_NE(title, nullptr);
        }

        const std::vector<std::unique_ptr<RecordingRenderer>> pages = recordExportedPages(
            piece.document, piece.sheet, std::string("ReMeetingStaves-tempo-") + (row.title ? "title" : "alone"));
        ASSERT_FALSE(pages.empty());
        // The boxes of each element's marks, joined.
        auto marked = [&](const MnElement* element) {
            GeBox2d joined(GePoint2d(1e9, 1e9), GePoint2d(-1e9, -1e9));
            for (const RecordingRenderer::Call* call : pages[0]->callsNamed("markRect")) {
                if (call->element != element)
                    continue;
                const GeBox2d box = markBox(*call);
                joined = GeBox2d(GePoint2d(std::min(joined.a.x, box.a.x), std::min(joined.a.y, box.a.y)),
                                 GePoint2d(std::max(joined.b.x, box.b.x), std::max(joined.b.y, box.b.y)));
            }
            return joined;
        };
        const GeBox2d tempoBox = marked(tempo);
        const GeBox2d octaveBox = marked(octave);
        ASSERT_LT(tempoBox.a.y, tempoBox.b.y) << "the tempo drawn";
        ASSERT_LT(octaveBox.a.y, octaveBox.b.y) << "the octave line drawn";
        EXPECT_GT(tempoBox.a.y, octaveBox.b.y + 1.0) << "the tempo over the octave line";
        if (title) {
            const GeBox2d titleBox = marked(title);
            ASSERT_LT(titleBox.a.y, titleBox.b.y) << "the title drawn";
            EXPECT_LT(tempoBox.b.y, titleBox.a.y - 1.0) << "the tempo under the title";
        }
    }
}
