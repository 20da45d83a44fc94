#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnTicks.h"
#include "render/ReSystem.h"
#include "tests/common/RecordingRenderer.h"
#include "tests/common/TestCanvas.h"
#include "tests/common/TestOutput.h"
#include "tests/common/TestPrinters.h"
#include "tests/render/PictureCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

// Three string staves: a bracket over all three, a brace over the first two.
struct StringTrio {
    MnScore score;
    MnPartGroup* strings = nullptr;
    MnPartGroup* upper = nullptr;

    explicit StringTrio(bool grouped = true)
    {
        score.insertStaff(-1);
        score.insertStaff(-1);
        const char* names[3] = {"Violin", "Viola", "Cello"};
        const char* abbreviations[3] = {"Vl.", "Va.", "Vc."};
        for (int i = 0; i < 3; ++i) {
            score.part(i)->setName(BcString(names[i]));
            score.part(i)->setAbbreviation(BcString(abbreviations[i]));
        }
        if (!grouped)
            return;
        strings = score.addPartGroup(0, 3);
        strings->setBracketType(1);
        strings->setName(BcString("Strings"));
        strings->setAbbreviation(BcString("Str."));
        upper = score.addPartGroup(0, 2);
        upper->setBracketType(0);
        upper->setName(BcString("Upper"));
    }
};

static const RecordingRenderer::Call* textCall(const RecordingRenderer& renderer, const char* text)
{
    for (const auto* call : renderer.callsNamed("drawText"))
        if (call->text == BcString(text))
            return call;
    return nullptr;
}

static const RecordingRenderer::Call* markOf(const RecordingRenderer& renderer, const MnElement* element)
{
    for (const auto* call : renderer.callsNamed("markRect"))
        if (call->element == element)
            return call;
    return nullptr;
}

TEST(ReSystemLabels, partLabelsStandRightAlignedAtTheMiddleOfTheirStaves)
{
    MnScore score;
    score.insertStaff(-1);
    score.part(0)->setName(BcString("Flute"));
    score.part(1)->setName(BcString("Oboe"));
    score.part(1)->setAbbreviation(BcString("Ob."));
    score.part(1)->setScale(0.5);
    for (bool abbreviated : {false, true}) {
        SCOPED_TRACE(abbreviated ? "abbreviated" : "names");
        RecordingRenderer renderer;
        ReSystem(&renderer).composePartNames(&score, -1, 0, 2, GePoint2d(100, 50), 100, abbreviated);
        // The flute has no abbreviation: nothing is drawn for it then.
        EXPECT_EQ(textCall(renderer, "Flute") != nullptr, !abbreviated);
        EXPECT_EQ(renderer.countOf("drawText"), abbreviated ? 1 : 2);
        const char* second = abbreviated ? "Ob." : "Oboe";
        ASSERT_NE(textCall(renderer, second), nullptr);
        const auto* mark = markOf(renderer, score.part(1));
        ASSERT_NE(mark, nullptr);
        // Right edge 3 (times the largest part scale) left of the staves.
        EXPECT_NEAR(mark->args[0] + mark->args[2], 100 - 3, 1e-9);
        // Vertically centred on the staff's middle line, 4 x its scale down.
        double staffY = 50 + score.staff(1)->position().y - score.staff(0)->position().y;
        double centre = mark->args[1] + mark->args[3] / 2;
        EXPECT_NEAR(centre, staffY - 4 * 0.5, 0.6);
        EXPECT_EQ(textCall(renderer, second)->args[2], 12 * 0.5);  // the label follows the part's scale
    }
}

TEST(ReSystemLabels, nestedGroupsStandFurtherLeft)
{
    StringTrio trio;
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&trio.score, -1, 0, 3, GePoint2d(100, 50), 100, false);

    // Each group brackets inside its own scale about its origin; the inner
    // one stands 1.5 further left.
    auto scales = renderer.callsNamed("pushScale");
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_EQ(scales[0]->args, (std::vector<double>{100, 50, 1}));
    EXPECT_EQ(scales[1]->args, (std::vector<double>{98.5, 50, 1}));
    EXPECT_EQ(renderer.countOf("popTransform"), 2);

    const auto* outer = markOf(renderer, trio.strings);
    const auto* inner = markOf(renderer, trio.upper);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    // The group labels, right-aligned 5 left of their brackets where
    // nothing stands in their way: the inner one's middle lies between its
    // two staves' labels; the outer one's at the middle staff's label, and
    // it goes further left, clear of it.
    const auto* outerLabel = textCall(renderer, "Strings");
    const auto* innerLabel = textCall(renderer, "Upper");
    ASSERT_NE(outerLabel, nullptr);
    ASSERT_NE(innerLabel, nullptr);
    std::vector<const RecordingRenderer::Call*> labelMarks, bracketMarks;
    for (const auto* call : renderer.callsNamed("markRect"))
        if (call->element == trio.strings || call->element == trio.upper)
            (call->args[2] > 0 ? labelMarks : bracketMarks).push_back(call);
    ASSERT_EQ(labelMarks.size(), 2u);
    ASSERT_EQ(bracketMarks.size(), 2u);
    const auto* outerMark = labelMarks[0]->element == trio.strings ? labelMarks[0] : labelMarks[1];
    const auto* innerMark = labelMarks[0]->element == trio.upper ? labelMarks[0] : labelMarks[1];
    EXPECT_NEAR(innerMark->args[0] + innerMark->args[2], 93.5, 1e-9);
    const auto* viola = markOf(renderer, trio.score.part(1));
    ASSERT_NE(viola, nullptr);
    EXPECT_LT(outerMark->args[0] + outerMark->args[2], viola->args[0]);
    // Every part label appears once.
    for (const char* name : {"Violin", "Viola", "Cello"})
        EXPECT_NE(textCall(renderer, name), nullptr) << name;
    EXPECT_EQ(renderer.countOf("drawText"), 5);
}

// The boxes of the label texts drawn (marks reaching right), each with
// the element it reports.
static std::vector<std::pair<const MnElement*, GeBox2d>> labelBoxes(const RecordingRenderer& renderer)
{
    std::vector<std::pair<const MnElement*, GeBox2d>> boxes;
    for (const auto* call : renderer.callsNamed("markRect")) {
        const std::vector<double>& a = call->args;
        if (a[2] <= 0)
            continue;
        boxes.push_back({call->element, GeBox2d(GePoint2d(a[0], std::min(a[1], a[1] + a[3])),
                                                GePoint2d(a[0] + a[2], std::max(a[1], a[1] + a[3])))});
    }
    return boxes;
}

TEST(ReSystemLabels, aGroupsLabelStandsLeftOfTheLabelsItWouldMeet)
{
    // A group of three staves has its middle where the middle staff's label
    // stands; nested, the inner group's label may stand in its way too.
    struct Row {
        const char* name;
        int first, count;  // a group of its own, or -1
        bool nested;       // the string trio's groups
    };
    const Row rows[] = {
        {"a group of three staves", 0, 3, false},
        {"nested groups", -1, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StringTrio trio(row.nested);
        MnPartGroup* own = nullptr;
        if (row.first >= 0) {
            own = trio.score.addPartGroup(row.first, row.count);
            ASSERT_NE(own, nullptr);
            own->setName(BcString("Solo"));
        }
        for (bool abbreviated : {false, true}) {
            RecordingRenderer renderer;
            ReSystem(&renderer).composePartNames(&trio.score, -1, 0, 3, GePoint2d(100, 50), 100, abbreviated);
            const auto boxes = labelBoxes(renderer);
            EXPECT_EQ(boxes.size(), size_t(renderer.countOf("drawText")));
            for (size_t i = 0; i < boxes.size(); ++i) {
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const GeBox2d& a = boxes[i].second;
                    const GeBox2d& b = boxes[j].second;
                    const bool meet = a.a.x < b.b.x && b.a.x < a.b.x && a.a.y < b.b.y && b.a.y < a.b.y;
                    EXPECT_FALSE(meet) << "labels " << i << " and " << j << (abbreviated ? ", abbreviated" : "");
                }
            }
            // Every group label still stands left of its bracket.
            for (const auto& [element, box] : boxes) {
                if (element && element->isKindOf(MnPartGroup::staticClass())) {
                    EXPECT_LE(box.b.x, 95 + 1e-9);
                }
            }
        }
    }

    // A group whose label meets nothing keeps its place 5 left of its
    // bracket: two staves, its middle between their labels.
    MnScore pair;
    pair.insertStaff(-1);
    pair.part(0)->setName(BcString("Horn"));
    pair.part(1)->setName(BcString("Tuba"));
    MnPartGroup* brass = pair.addPartGroup(0, 2);
    ASSERT_NE(brass, nullptr);
    brass->setName(BcString("Brass"));
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&pair, -1, 0, 2, GePoint2d(100, 50), 100, false);
    const auto* label = textCall(renderer, "Brass");
    ASSERT_NE(label, nullptr);
    for (const auto& [element, box] : labelBoxes(renderer)) {
        if (element == brass) {
            EXPECT_NEAR(box.b.x, 95, 1e-9);
        }
    }
}

TEST(ReSystemLabels, bracketHalvesCarryPickPathsOfTheirWork)
{
    StringTrio trio;
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&trio.score, 4, 0, 3, GePoint2d(0, 0), 0, false);
    std::vector<const RecordingRenderer::Call*> halves;
    for (const auto* call : renderer.callsNamed("markRect"))
        if (call->pickPath.kind() == EdPath::KindPartGroup)
            halves.push_back(call);
    ASSERT_EQ(halves.size(), 4u);
    double height = trio.strings->height();
    EXPECT_EQ(halves[0]->pickPath, EdPath(3, 4, 0, 0, 3, 0, -1, -1));
    EXPECT_EQ(halves[1]->pickPath, EdPath(3, 4, 0, 0, 3, 1, -1, -1));
    EXPECT_EQ(halves[2]->pickPath, EdPath(3, 4, 0, 0, 2, 0, -1, -1));
    EXPECT_EQ(halves[0]->element, trio.strings);
    // The upper half from the top down, the lower half below it; a bracket
    // of type 1 is picked 2 wide to its left, a brace 4.
    EXPECT_EQ(halves[0]->args, (std::vector<double>{0, 0, -2, -height / 2}));
    EXPECT_EQ(halves[1]->args, (std::vector<double>{0, -height / 2, -2, -height / 2}));
    EXPECT_EQ(halves[2]->args[2], -4.0);
    EXPECT_TRUE(renderer.pickPath.isUnset());
    // Labels are marked without a path.
    EXPECT_TRUE(markOf(renderer, trio.score.part(0))->pickPath.isUnset());
}

TEST(ReSystemLabels, withoutAWorkIndexOneMarkCoversTheWholeBracket)
{
    StringTrio trio;
    trio.strings->setName(BcString());
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&trio.score, -1, 0, 3, GePoint2d(0, 0), 0, false);
    const auto* bracket = markOf(renderer, trio.strings);
    ASSERT_NE(bracket, nullptr);
    EXPECT_EQ(bracket->args, (std::vector<double>{0, 0, -2, -trio.strings->height()}));
    EXPECT_TRUE(bracket->pickPath.isUnset());
}

TEST(ReSystemLabels, hiddenStavesHaveNoBrackets)
{
    StringTrio trio;
    trio.score.setHideStaves(true);
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&trio.score, 0, 0, 3, GePoint2d(0, 0), 0, false);
    EXPECT_EQ(renderer.countOf("fillMesh"), 0);
    EXPECT_EQ(renderer.countOf("fillQuad"), 0);
    EXPECT_EQ(renderer.countOf("pushScale"), 0);
    for (const auto* call : renderer.callsNamed("markRect"))
        EXPECT_TRUE(call->pickPath.isUnset());
    EXPECT_NE(textCall(renderer, "Strings"), nullptr);
    EXPECT_NE(textCall(renderer, "Upper"), nullptr);
}

TEST(ReSystemLabels, labelsTakeTheSelectionColour)
{
    StringTrio trio;
    RecordingRenderer renderer;
    renderer.add(trio.score.part(1));
    ReSystem(&renderer).composePartNames(&trio.score, -1, 0, 3, GePoint2d(0, 0), 0, false);
    const auto* viola = textCall(renderer, "Viola");
    const auto* cello = textCall(renderer, "Cello");
    ASSERT_NE(viola, nullptr);
    ASSERT_NE(cello, nullptr);
    EXPECT_EQ(viola->color[2], 255);  // the selection colour is blue 255
    EXPECT_EQ(cello->color[2], 0);
}

TEST(ReSystemLabels, tablatureLabelStandsAtTheMiddleOfTheTablature)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    auto* tablature = new MnTablature(staff);
    tablature->setName(BcString("Guitar"));
    staff->setTablature(tablature);
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&score, -1, 0, 1, GePoint2d(0, 0), 0, false);
    const auto* mark = markOf(renderer, tablature);
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->args[0] + mark->args[2], -3, 1e-9);
    double middle = tablature->position().y - tablature->height() / 2;
    EXPECT_NEAR(mark->args[1] + mark->args[3] / 2, middle, 0.6);
    ASSERT_NE(textCall(renderer, "Guitar"), nullptr);
}

// Two groups over the same staves (a damaged file can hold them) must not
// nest into each other without end.
TEST(ReSystemLabels, duplicateGroupsDoNotNestForever)
{
    StringTrio trio;
    trio.upper->setStaffCount(3);
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&trio.score, -1, 0, 3, GePoint2d(0, 0), 0, false);
    EXPECT_EQ(renderer.countOf("pushScale"), 1);
    EXPECT_NE(textCall(renderer, "Cello"), nullptr);
}

TEST(ReSystemLabels, partsExtentsReachTheLeftmostLabel)
{
    StringTrio trio;
    GeVector2d names = trio.score.partsExtents(false);
    GeVector2d abbreviations = trio.score.partsExtents(true);
    EXPECT_LT(names.x, abbreviations.x);
    EXPECT_LT(abbreviations.x, 0.0);
    EXPECT_DOUBLE_EQ(names.y, -trio.score.height());

    // The leftmost label is the inner group's, 1.5 + 5 left of the staves.
    RecordingRenderer renderer;
    ReSystem(&renderer).composePartNames(&trio.score, -1, 0, 3, GePoint2d(0, 0), 0, false);
    double leftmost = 0;
    for (const auto* call : renderer.callsNamed("markRect"))
        if (call->args[2] > 0)
            leftmost = std::min(leftmost, call->args[0]);
    EXPECT_DOUBLE_EQ(names.x, leftmost);

    // Without label texts the brackets, marked leftward, do not count.
    MnScore plain;
    plain.insertStaff(-1);
    plain.addPartGroup(0, 2);
    EXPECT_EQ(plain.partsExtents(false).x, 0.0);
}

// How far left the labels reach is read without the place of any
// tablature below its staff, which reads the ink of every measure of the
// staff: the answer is the leftmost label of the labels composed where
// they stand, tablatures placed below the notes that reach lowest, with a
// group whose label stands against the labels it meets or without.
TEST(ReSystemLabels, theLabelsLeftExtentIsTheirsWhereverTheTablaturesStand)
{
    struct Row
    {
        const char* name;
        const char* tablatureName;
        bool grouped;
        bool abbreviated;
    };
    const Row rows[] = {
        {"the tablature's label reaches furthest", "Twelve-string guitar", false, false},
        {"a part's label reaches furthest", "Gtr", false, false},
        {"abbreviated", "Twelve-string guitar", false, true},
        {"a group over a tablature", "Twelve-string guitar", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StringTrio trio(row.grouped);
        for (int s = 0; s < 2; ++s) {
            MnStaff* staff = trio.score.staff(s);
            auto* tablature = new MnTablature(staff);
            tablature->setName(BcString(row.tablatureName));
            tablature->setAbbreviation(BcString(row.tablatureName));
            staff->setTablature(tablature);
            // Low enough to move the tablature further down.
            staff->measure(0)->addNote(0, 0, 0, 2 - s, MnAccidentalNone, MnTicksQuarter, false);
        }
        const long long inks = MnTablature::inkMeasurementCount();
        double left = 0.0;
        {
            MnCache scope;
            left = trio.score.partsLeftExtent(row.abbreviated);
        }
        if (!row.grouped) {
            EXPECT_EQ(MnTablature::inkMeasurementCount(), inks) << "no tablature is placed";
        }
        RecordingRenderer renderer;
        ReSystem(&renderer).composePartNames(&trio.score, -1, 0, 3, GePoint2d(0, 0), 0, row.abbreviated);
        double leftmost = 0;
        for (const auto* call : renderer.callsNamed("markRect"))
            if (call->args[2] > 0)
                leftmost = std::min(leftmost, call->args[0]);
        EXPECT_DOUBLE_EQ(left, leftmost);
        EXPECT_LT(left, 0.0);
        EXPECT_GT(trio.score.staff(0)->tablature()->shownDistance(), MnTablature::minDistance)
            << "the notes move the tablature";
    }
}

// Labels, brackets and two tempo marks, with staff lines, for a person to
// look at, checked against its reference.
TEST(ReSystemLabels, writesASamplePicture)
{
    StringTrio trio;
    trio.score.part(2)->setScale(0.75);
    RecordingRenderer renderer;
    renderer.viewWidth = 60;
    ReSystem system(&renderer);
    for (int staff = 0; staff < 3; ++staff) {
        double top = trio.score.staff(staff)->position().y - trio.score.staff(0)->position().y;
        double scale = trio.score.part(staff)->partScale();
        for (int line = 0; line < 5; ++line) {
            double y = top - 2 * line * scale;
            renderer.fillQuad(0, y + 0.1, 0, y - 0.1, 60, y - 0.1, 60, y + 0.1);
        }
    }
    system.composePartNames(&trio.score, 0, 0, 3, GePoint2d(0, 0), 0, false);

    MnTempo allegro(nullptr), plain(nullptr);
    allegro.setTerm(14);
    allegro.setBeatUnit(90720);
    allegro.buildTempoText();
    allegro.moveTo(GePoint2d(5, 8));
    plain.setBeatUnit(30240);
    plain.buildTempoText();
    plain.moveTo(GePoint2d(35, 8));
    system.composeText(&allegro, GePoint2d(0, 0), nullptr);
    system.composeText(&plain, GePoint2d(0, 0), nullptr);

    TestCanvas canvas(1200, 800);
    renderer.paint(canvas, -40, 16, 65, -54);
    ASSERT_TRUE(canvas.writePng(testOutputDir() + "/labels.png"));
    expectLikeReference(canvas, "labels.png");
}
