#include "model/MnCache.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/TestValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A second voice under the first on one staff, as a musician reads it: its
// slurs keep off the staff below and the words.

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

struct SecondVoicePiece
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    MnScore* score = nullptr;

    explicit SecondVoicePiece(int measures)
        : sheet(addTrebleOverBass(document, measures)), score(sheet->score())
    {
    }

    // Notes in one voice, slurred from the first to the last when slurred.
    void write(int staff, int voice, int measure, const std::vector<Written>& notes, bool slurred)
    {
        std::vector<MnChord*> chords;
        for (const Written& note : notes) {
            MnNote* written = score->staff(staff)->measure(measure)->setNote(voice, note.time, note.step, note.octave,
                                                                              MnAccidentalNone, note.duration, false);
            ASSERT_NE(written, nullptr);
            chords.push_back(written->chord());
        }
        for (size_t i = 0; slurred && i + 1 < chords.size(); ++i)
            chords[i]->setArticulation(MnArticulationSlur, true);
    }
};

// Every curve of the upper staff (the lower staff has none) ends above the
// top line of the lower staff's measure under it, with air, and meets no
// syllable.
void expectCurvesClear(SecondVoicePiece& piece, const std::string& name, int expectedCurves)
{
    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(piece.document, piece.sheet, name);
    ASSERT_FALSE(pages.empty());
    int curves = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const RecordingRenderer& recorded = *pages[page];
        const std::vector<SyllableBox> syllables = syllableBoxes(recorded);
        for (const RecordingRenderer::Call* call : recorded.callsNamed("strokeCurve")) {
            const std::vector<CurvePoint> points = pointsAlong(*call);
            if (points.empty())
                continue;
            ++curves;
            for (const CurvePoint& point : points) {
                const double topLine =
                    topLineBelow(recorded, piece.score->staff(1), GeBox2d(GePoint2d(point.x, point.low),
                                                                          GePoint2d(point.x + 1e-6, point.high)));
                if (topLine > -1e9) {
                    EXPECT_GE(point.low, topLine + 1.0 - 1e-6) << "a curve at x " << point.x << " on the staff below";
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
        SecondVoicePiece piece(8);
        for (int m = 0; m < 8; ++m) {
            piece.write(0, 0, m, {{0, 0, 5, Q}, {Q, 1, 5, Q}, {H, 2, 5, Q}, {H + Q, 0, 5, Q}}, false);
            // G3 A3 F3 G3: below the treble staff, stems down.
            piece.write(0, 1, m, {{0, 4, 3, Q}, {Q, 5, 3, Q}, {H, 3, 3, Q}, {H + Q, 4, 3, Q}}, true);
            piece.write(1, 0, m, {{0, 2, 4, H}, {H, 0, 4, H}}, false);
        }
        if (c.words) {
            MnLyric* verse = piece.score->staff(0)->addLyric(0, 0);
            verse->setText(BcString("la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li lo lu la li "
                                    "lo lu la li lo lu"));
        }
        expectCurvesClear(piece, std::string("ReSecondVoice-slurs-") + c.name, 8);
    }
}

// Slurs that stay within the room the staves stand apart by move nothing:
// every system keeps its place and the lower staff its own.
TEST(ReSecondVoice, slursThatKeepClearMoveNoStaff)
{
    SecondVoicePiece piece(8);
    for (int m = 0; m < 8; ++m) {
        piece.write(0, 0, m, {{0, 0, 5, Q}, {Q, 1, 5, Q}, {H, 2, 5, Q}, {H + Q, 0, 5, Q}}, true);
        piece.write(0, 1, m, {{0, 4, 4, Q}, {Q, 5, 4, Q}, {H, 3, 4, Q}, {H + Q, 4, 4, Q}}, true);
        piece.write(1, 0, m, {{0, 2, 3, H}, {H, 0, 3, H}}, true);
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
