#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnNote.h"
#include "model/MnTablature.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/DrawnShapes.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/TestValues.h"
#include "tests/render/TwoStaves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A second voice under the first on one staff, as a musician reads it: its
// slurs keep off the staff below and the words, and its heads off the
// first voice's.

namespace {

// The points of a stroked curve on the page, its width either side added
// below and above: (x, lowest, highest) along it.
struct CurvePoint
{
    double x, low, high;
};

std::vector<CurvePoint> pointsAlong(const RecordingRenderer::Call& call)
{
    std::vector<CurvePoint> points;
    const std::vector<double>& a = call.args;
    if (a.size() < 10)
        return points;
    const double half = std::max(a[0], a[1]) / 2;
    GePoint2d p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = call.transform.transform(GePoint2d(a[2 + 2 * i], a[3 + 2 * i]));
    for (int i = 0; i <= 64; ++i) {
        const double u = i / 64.0;
        const double v = 1 - u;
        const double x = v * v * v * p[0].x + 3 * v * v * u * p[1].x + 3 * v * u * u * p[2].x + u * u * u * p[3].x;
        const double y = v * v * v * p[0].y + 3 * v * v * u * p[1].y + 3 * v * u * u * p[2].y + u * u * u * p[3].y;
        points.push_back({x, y - half, y + half});
    }
    return points;
}

// Slurs every chord of the voice of the staff's measure to the next.
void slurThrough(TwoStaves& piece, int staff, int voice, int measure)
{
    const BcArray<MnChord*>& chords = piece.score->staff(staff)->measure(measure)->voiceChords(voice);
    for (int i = 0; i + 1 < chords.count(); ++i)
        chords[i]->setArticulation(MnArticulationSlur, true);
}

// Every curve of the slurred staff (the other has none) keeps air from the
// other staff's measure beside it, above the lower staff's top line or
// below the upper staff's bottom line, and meets no syllable.
void expectCurvesClear(TwoStaves& piece, const std::string& name, int expectedCurves, int slurredStaff = 0)
{
    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(piece.document, piece.sheet, name);
    ASSERT_FALSE(pages.empty());
    int curves = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const RecordingRenderer& recorded = *pages[page];
        const std::vector<SyllableBox> syllables = syllableBoxes(recorded);
        // The marks of the upper staff's notes: their heads, and their frets
        // on its tablature.
        std::vector<GeBox2d> upperNotes;
        for (const RecordingRenderer::Call* mark : recorded.callsNamed("markRect")) {
            if (mark->element && mark->element->isKindOf(MnNote::staticClass()) &&
                static_cast<const MnNote*>(mark->element)->chord()->staff() == piece.score->staff(0))
                upperNotes.push_back(markBox(*mark));
        }
        for (const RecordingRenderer::Call* call : recorded.callsNamed("strokeCurve")) {
            const std::vector<CurvePoint> points = pointsAlong(*call);
            if (points.empty())
                continue;
            ++curves;
            for (const CurvePoint& point : points) {
                const GeBox2d at(GePoint2d(point.x, point.low), GePoint2d(point.x + 1e-6, point.high));
                if (slurredStaff == 0) {
                    const double topLine = topLineBelow(recorded, piece.score->staff(1), at);
                    if (topLine > -1e9) {
                        EXPECT_GE(point.low, topLine + 1.0 - 1e-6)
                            << "a curve at x " << point.x << " on the staff below";
                    }
                } else {
                    const double bottomLine = bottomLineAbove(recorded, piece.score->staff(0), at);
                    if (bottomLine < 1e9) {
                        EXPECT_LE(point.high, bottomLine - 1.0 + 1e-6)
                            << "a curve at x " << point.x << " on the staff above";
                    }
                    // Of the notes above the curve's own staff, none of
                    // another system.
                    const double ownTopLine = topLineBelow(recorded, piece.score->staff(1), at);
                    for (const GeBox2d& note : upperNotes) {
                        if (point.x > note.a.x && point.x < note.b.x && note.a.y > ownTopLine) {
                            EXPECT_LE(point.high, note.a.y) << "a curve at x " << point.x << " on a note above";
                        }
                    }
                }
                for (const SyllableBox& syllable : syllables) {
                    const bool on = point.x > syllable.box.a.x && point.x < syllable.box.b.x &&
                                    point.low < syllable.box.b.y && point.high > syllable.box.a.y;
                    EXPECT_FALSE(on) << "a curve at x " << point.x << " on \""
                                     << syllable.text.toNarrow(BcString::utf8CodePage) << "\"";
                }
            }
        }
    }
    EXPECT_EQ(curves, expectedCurves) << "every slur drawn";
}

}

// A low second voice, its stems down into the ledger lines under the
// treble staff, slurred over each measure under a first voice high above:
// the slurs hang lower than anything else of the staff, and the bass staff
// and the words go down for them.
TEST(ReSecondVoice, slursUnderALowSecondVoiceKeepOffTheStaffAndTheWordsBelow)
{
    struct Case
    {
        const char* name;
        bool words;
    } cases[] = {{"without-words", false}, {"with-words", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoStaves piece(8);
        for (int m = 0; m < 8; ++m) {
            piece.write(0, 0, m, {{0, 0, 5, Q}, {Q, 1, 5, Q}, {H, 2, 5, Q}, {H + Q, 0, 5, Q}});
            // G3 A3 F3 G3: below the treble staff, stems down.
            piece.write(0, 1, m, {{0, 4, 3, Q}, {Q, 5, 3, Q}, {H, 3, 3, Q}, {H + Q, 4, 3, Q}});
            slurThrough(piece, 0, 1, m);
            piece.write(1, 0, m, {{0, 2, 4, H}, {H, 0, 4, H}});
        }
        if (c.words)
            piece.verse(1, "la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li "
                           "lo lu");
        expectCurvesClear(piece, std::string("ReSecondVoice-slurs-") + c.name, 8);
    }
}

// Slurs that stay within the room the staves stand apart by move nothing:
// every system keeps its place and the lower staff its own.
TEST(ReSecondVoice, slursThatKeepClearMoveNoStaff)
{
    TwoStaves piece(8);
    for (int m = 0; m < 8; ++m) {
        piece.write(0, 0, m, {{0, 0, 5, Q}, {Q, 1, 5, Q}, {H, 2, 5, Q}, {H + Q, 0, 5, Q}});
        slurThrough(piece, 0, 0, m);
        piece.write(0, 1, m, {{0, 4, 4, Q}, {Q, 5, 4, Q}, {H, 3, 4, Q}, {H + Q, 4, 4, Q}});
        slurThrough(piece, 0, 1, m);
        piece.write(1, 0, m, {{0, 2, 3, H}, {H, 0, 3, H}});
        slurThrough(piece, 1, 0, m);
    }
    MnCache scope;
    ASSERT_TRUE(piece.score->hasSlurs());
    for (int page = 0; page < piece.sheet->pageCount(); ++page) {
        int measure = piece.sheet->firstMeasureOfPage(page);
        for (int slot = 0; slot < piece.sheet->systemsOnPage(page); ++slot) {
            EXPECT_DOUBLE_EQ(piece.sheet->systemTop(page, slot), slot * piece.sheet->systemDistance(page));
            EXPECT_EQ(piece.sheet->staffDrop(measure, 1), 0.0) << "system at " << measure;
            double stretch = 1.0;
            measure += piece.sheet->fitSystem(measure, stretch);
        }
    }
}

namespace {

// A notehead as drawn: a filled ellipse (its centre, radii and tilt) or,
// for the open heads, the box of its glyph.
struct DrawnHead
{
    const MnNote* note = nullptr;
    bool filled = false;
    GePoint2d centre;
    double rx = 0, ry = 0, tilt = 0;
    GeBox2d box;
};

// The head of every note marked: the last head drawn before the note's
// mark (the accidental comes before the head, the dot after it).
std::vector<DrawnHead> drawnHeads(RecordingRenderer& renderer)
{
    std::vector<DrawnHead> heads;
    const RecordingRenderer::Call* head = nullptr;
    const size_t drawn = renderer.calls.size();
    for (size_t i = 0; i < drawn; ++i) {
        const RecordingRenderer::Call& call = renderer.calls[i];
        if (call.name == "fillEllipse" && call.args[2] >= 1.0) {
            head = &call;
        } else if (call.name == "fillMesh" && glyphName(call).find("Notehead") != std::string::npos) {
            head = &call;
        } else if (call.name == "markRect" && head && call.element && call.element->isKindOf(MnNote::staticClass())) {
            DrawnHead found;
            found.note = static_cast<const MnNote*>(call.element);
            double left = 0, bottom = 0, right = 0, top = 0;
            if (head->name == "fillEllipse") {
                found.filled = true;
                found.centre = head->transform.transform(GePoint2d(head->args[0], head->args[1]));
                found.rx = head->args[2] * head->transform.m00;
                found.ry = head->args[3] * head->transform.m11;
                found.tilt = head->args[4];
            }
            if (found.filled) {
                // The box of the turned oval itself.
                const double angle = found.tilt * M_PI / 180.0;
                const double halfWidth = std::hypot(found.rx * std::cos(angle), found.ry * std::sin(angle));
                const double halfHeight = std::hypot(found.rx * std::sin(angle), found.ry * std::cos(angle));
                found.box = GeBox2d(GePoint2d(found.centre.x - halfWidth, found.centre.y - halfHeight),
                                    GePoint2d(found.centre.x + halfWidth, found.centre.y + halfHeight));
            } else if (localInkBox(renderer, *head, left, bottom, right, top)) {
                found.box = transformedBox(*head, left, bottom, right, top);
            }
            heads.push_back(found);
            head = nullptr;
        }
    }
    return heads;
}

// Whether two heads share ink: two filled heads (alike, at one tilt) meet
// where the step between their centres lies inside the ellipse of twice
// their radii; an open head meets what its glyph's box meets.
bool headsMeet(const DrawnHead& a, const DrawnHead& b)
{
    if (a.filled && b.filled && std::abs(a.rx - b.rx) < 1e-9 && std::abs(a.ry - b.ry) < 1e-9 &&
        std::abs(a.tilt - b.tilt) < 1e-9) {
        const double angle = a.tilt * M_PI / 180.0;
        const double dx = b.centre.x - a.centre.x;
        const double dy = b.centre.y - a.centre.y;
        const double u = dx * std::cos(angle) + dy * std::sin(angle);
        const double v = -dx * std::sin(angle) + dy * std::cos(angle);
        return (u / (2 * a.rx)) * (u / (2 * a.rx)) + (v / (2 * a.ry)) * (v / (2 * a.ry)) < 1.0 - 1e-9;
    }
    return overlaps(a.box, b.box, 0.0);
}

}

// Two voices at one time a step apart, or in a unison, on one staff: no
// head of one voice covers a head of the other, whichever voice is higher,
// whatever their values and dots; a unison of like heads is one head. With
// both stems up the two voices share the columns of one chord.
TEST(ReSecondVoice, headsOfTwoVoicesAStepApartStandSideBySide)
{
    const int DQ = Q + E, DH = H + Q;
    enum Heads { Apart, Shared, ChordSecond };
    struct Case
    {
        const char* name;
        Written upper;  // voice 0
        Written lower;  // voice 1
        bool bothUp;    // both stems up, else each away from the other voice
        Heads heads;
    } cases[] = {
        {"second C5 over B4", {0, 0, 5, Q}, {0, 6, 4, Q}, false, Apart},
        {"second E4 over D4", {0, 2, 4, Q}, {0, 1, 4, Q}, false, Apart},
        {"second of eighths", {0, 5, 4, E}, {0, 4, 4, E}, false, Apart},
        {"second of dotted quarters", {0, 5, 4, DQ}, {0, 4, 4, DQ}, false, Apart},
        {"second of a half over a quarter", {0, 5, 4, H}, {0, 4, 4, Q}, false, Apart},
        {"second of a quarter over a half", {0, 5, 4, Q}, {0, 4, 4, H}, false, Apart},
        {"second of dotted halves", {0, 5, 4, DH}, {0, 4, 4, DH}, false, Apart},
        {"second of wholes", {0, 5, 4, W}, {0, 4, 4, W}, false, Apart},
        {"second of a whole over a quarter", {0, 5, 4, W}, {0, 4, 4, Q}, false, Apart},
        {"crossed: B4 under C5", {0, 6, 4, Q}, {0, 0, 5, Q}, false, Apart},
        {"crossed wholes", {0, 4, 4, W}, {0, 5, 4, W}, false, Apart},
        {"unison of quarters", {0, 4, 4, Q}, {0, 4, 4, Q}, false, Shared},
        {"unison of a half and a quarter", {0, 4, 4, H}, {0, 4, 4, Q}, false, Apart},
        {"unison of a whole and a quarter", {0, 4, 4, W}, {0, 4, 4, Q}, false, Apart},
        {"both up: unison of quarters", {0, 4, 4, Q}, {0, 4, 4, Q}, true, Shared},
        {"both up: unison of eighths", {0, 4, 4, E}, {0, 4, 4, E}, true, Shared},
        {"both up: second", {0, 5, 4, Q}, {0, 4, 4, Q}, true, ChordSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoneScore piece(1, 2);
        // The two voices meet at the second measure, after a measure of
        // their own.
        piece.note(0, 0, 2, 5, W, 0);
        piece.note(0, 0, 2, 4, W, 1);
        MnChord* upperChord = piece.note(1, 0, c.upper.step, c.upper.octave, c.upper.duration, 0);
        MnChord* lowerChord = piece.note(1, 0, c.lower.step, c.lower.octave, c.lower.duration, 1);
        ASSERT_NE(upperChord, nullptr);
        ASSERT_NE(lowerChord, nullptr);
        if (c.bothUp) {
            upperChord->setStemDirection(1);
            lowerChord->setStemDirection(1);
            lowerChord->setStemInverted(false);
        }
        RecordingRenderer renderer;
        renderFrame(renderer, piece.document, 60.0, -10.0, 160.0);
        const std::vector<DrawnHead> heads = drawnHeads(renderer);
        ASSERT_EQ(heads.size(), 4u);
        const DrawnHead* upper = nullptr;
        const DrawnHead* lower = nullptr;
        for (const DrawnHead& head : heads) {
            if (head.note->chord() == upperChord)
                upper = &head;
            else if (head.note->chord() == lowerChord)
                lower = &head;
        }
        ASSERT_TRUE(upper && lower);
        switch (c.heads) {
        case Shared:
            EXPECT_NEAR(upper->box.a.x, lower->box.a.x, 1e-9) << "one head for both voices";
            break;
        case ChordSecond:
            EXPECT_NEAR(std::abs(upper->box.a.x - lower->box.a.x), 2 * (1.5 * std::sin(74.0 * M_PI / 180.0) - 0.15),
                        1e-9)
                << "a head's width apart, as in a chord";
            break;
        case Apart:
            EXPECT_FALSE(headsMeet(*upper, *lower))
                << "heads from x " << upper->box.a.x << " and " << lower->box.a.x;
            break;
        }
        // The measure before stands clear of both.
        double before = -1e9;
        for (const DrawnHead& head : heads) {
            if (head.note->chord()->measure() == piece.measure(0))
                before = std::max(before, head.box.b.x);
        }
        EXPECT_LT(before, std::min(upper->box.a.x, lower->box.a.x));
    }
}

// A high first voice on the bass staff, above its lines with its stems
// down, slurred over each measure: the slurs rise higher than anything else
// of the staff, and the bass staff goes down until they clear the treble
// staff's bottom line, the words under it, or its tablature and its frets.
TEST(ReSecondVoice, slursRisingFromTheLowerStaffKeepOffTheStaffAndTheWordsAbove)
{
    struct Case
    {
        const char* name;
        bool words, tablature;
    } cases[] = {{"without-words", false, false}, {"with-words", true, false}, {"under-a-tablature", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoStaves piece(8);
        if (c.tablature)
            piece.score->staff(0)->setTablature(new MnTablature(piece.score->staff(0)));
        for (int m = 0; m < 8; ++m) {
            // Over a tablature, the open low E and A frets stand on its
            // lowest strings.
            if (c.tablature)
                piece.write(0, 0, m, {{0, 2, 3, Q}, {Q, 5, 3, Q}, {H, 2, 3, Q}, {H + Q, 5, 3, Q}});
            else
                piece.write(0, 0, m, {{0, 2, 4, Q}, {Q, 3, 4, Q}, {H, 4, 4, Q}, {H + Q, 2, 4, Q}});
            // E5 G5 F5 A5: far above the bass staff, stems down.
            piece.write(1, 0, m, {{0, 2, 5, Q}, {Q, 4, 5, Q}, {H, 3, 5, Q}, {H + Q, 5, 5, Q}});
            slurThrough(piece, 1, 0, m);
        }
        if (c.words)
            piece.verse(1, "la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li "
                           "lo lu");
        expectCurvesClear(piece, std::string("ReSecondVoice-rising-slurs-") + c.name, 8, 1);
    }
}
