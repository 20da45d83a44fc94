#include "bench/BenchScores.h"
#include "editing/QuorvaneDocument.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "render/ReMeasurer.h"
#include "render/ReStaffInk.h"
#include "tests/common/EdFakeContext.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/ShowcaseSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The room a system needs for its words, as pagination measures it, is
// exactly the room that the whole composition of the system finds: the
// measurement leaves out only what leaves no ink.

namespace {

struct ComparedRooms
{
    int systems = 0;
    int grown = 0;  // systems whose staves move apart for their words
};

// Every system of the sheet as its pages fit them, and each again from the
// measure after its first, so that systems also start inside what a slur,
// a tie, a hairpin or a word holds over.
ComparedRooms expectComposedRoomOfEverySystem(MnSheetMusic& sheet)
{
    ComparedRooms compared;
    MnCache scope;
    const MnScore& score = *sheet.score();
    const ReMeasurer measurer;
    const int measures = score.staff(0)->measureCount();
    auto compare = [&](int first, int count, double stretch) {
        SCOPED_TRACE("system of " + std::to_string(count) + " measures from " + std::to_string(first));
        BcArray<double> measured;
        BcArray<double> composed;
        const bool any = measurer.systemRoom(score, first, count, stretch, measured);
        ASSERT_EQ(any, ReMeasurer::composedSystemRoom(score, first, count, stretch, composed));
        ASSERT_EQ(measured.count(), composed.count());
        bool grown = false;
        for (int k = 0; k < measured.count(); ++k) {
            EXPECT_EQ(measured[k], composed[k]) << "room " << k;
            grown = grown || (k + 1 < score.staffCount() && composed[k] > 0.0);
        }
        ++compared.systems;
        compared.grown += grown ? 1 : 0;
    };
    for (int first = 0; first < measures;) {
        double stretch = 1.0;
        const int count = std::max(1, sheet.fitSystem(first, stretch));
        compare(first, count, stretch);
        if (count > 1)
            compare(first + 1, count - 1, stretch);
        first += count;
    }
    return compared;
}

MnChord* roomNoteAt(MnStaff* staff, int measure, int voice, int time, int step, int octave, int duration)
{
    MnNote* note = staff->measure(measure)->setNote(voice, time, step, octave, MnAccidentalNone, duration, false);
    return note ? note->chord() : nullptr;
}

MnLyric* sungVerse(MnStaff* staff, int number, int start, const char* text)
{
    MnLyric* lyric = staff->addLyric(start, 0);
    if (!lyric)
        return nullptr;
    lyric->setText(BcString(text));
    if (number > 1)
        lyric->setPassThrough(number);
    return lyric;
}

// The drops of every system, as pagination keeps them, against those the
// measurer's own room of the system gives: a staff goes down by the room
// under every staff above it (or that staff's tablature drop, if more).
void expectDropsOfTheMeasuredRoom(const MnSheetMusic& sheet)
{
    MnCache scope;
    const MnScore& score = *sheet.score();
    const ReMeasurer measurer;
    const int staves = score.staffCount();
    for (int page = 0; page < sheet.pageCount(); ++page) {
        int start = sheet.firstMeasureOfPage(page);
        for (int slot = 0; slot < sheet.systemsOnPage(page); ++slot) {
            int count = 0;
            sheet.locateMeasure(start, nullptr, nullptr, &count);
            double stretch = 1.0;
            sheet.fitSystem(start, stretch);
            BcArray<double> room;
            ASSERT_TRUE(measurer.systemRoom(score, start, count, stretch, room));
            ASSERT_EQ(room.count(), 2 * staves + 1);
            double drop = 0.0;
            for (int k = 0; k < staves; ++k) {
                const double tablature = room[staves + 1 + k];
                EXPECT_EQ(sheet.staffDrop(start, k), drop) << "system at " << start << ", staff " << k;
                EXPECT_EQ(sheet.tablatureDrop(start, k), tablature) << "system at " << start << ", staff " << k;
                drop += std::max(room[k], tablature);
            }
            start += count;
        }
    }
}

} // namespace

TEST(ReSystemRoom, theRealisticSheetMeasuresAsItComposes)
{
    std::unique_ptr<MnSheetMusic> sheet = makeRealisticSheet(10, 40);
    const ComparedRooms compared = expectComposedRoomOfEverySystem(*sheet);
    EXPECT_GE(compared.systems, 10);
    EXPECT_GE(compared.grown, 1) << "some system grows for its words";
}

TEST(ReSystemRoom, aPageOfOneSystemMeasuresItsRoomWhenItsDropsAreAskedFor)
{
    // A page of A4 holds one system of the realistic sheet's ten staves:
    // where its pages end reads no room.
    std::unique_ptr<MnSheetMusic> alone = makeRealisticSheet(10, 24);
    {
        MnCache scope;
        const long long before = MnSheetMusic::roomMeasurementCount();
        ASSERT_GE(alone->pageCount(), 3);
        for (int page = 0; page < alone->pageCount(); ++page)
            ASSERT_EQ(alone->systemsOnPage(page), 1);
        EXPECT_EQ(MnSheetMusic::roomMeasurementCount(), before) << "fitting the pages measures no system";
        alone->staffDrop(alone->firstMeasureOfPage(1), 3);
        EXPECT_EQ(MnSheetMusic::roomMeasurementCount(), before + 1) << "the page asked for measures its system";
    }
    expectDropsOfTheMeasuredRoom(*alone);
    // Two staves: a page holds several systems, and where it ends reads
    // their room.
    std::unique_ptr<MnSheetMusic> several = makeRealisticSheet(2, 60);
    {
        MnCache scope;
        ASSERT_GT(several->systemsOnPage(0), 1);
    }
    expectDropsOfTheMeasuredRoom(*several);
}

TEST(ReSystemRoom, theShowcaseSheetMeasuresAsItComposes)
{
    std::unique_ptr<MnSheetMusic> sheet = makeShowcaseSheet();
    EXPECT_GE(expectComposedRoomOfEverySystem(*sheet).systems, 4);
}

TEST(ReSystemRoom, importedSamplesMeasureAsTheyCompose)
{
    const char* files[] = {"musicxml/61a-Lyrics.xml",       "musicxml/32a-Notations.xml",
                           "musicxml/33b-Spanners-Tie.xml", "musicxml/43a-PianoStaff.xml",
                           "musicxml/24a-GraceNotes.xml",   "musicxml/31a-Directions.xml",
                           "musicxml-faults/lyric-two-verses.musicxml"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EdFakeContext context;
        QuorvaneDocument document;
        ASSERT_TRUE(document.OnNewDocument());
        context.activate(&document);
        IeMusicXmlImporter importer;
        const std::string path = std::string(QRV_TEST_DATA_DIR) + "/" + file;
        ASSERT_TRUE(importer.importFile(BcString(path.c_str())));
        auto* sheet = static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
        EXPECT_GE(expectComposedRoomOfEverySystem(*sheet).systems, 1);
    }
}

// What reaches across the staves and across the systems: a slur and a
// hairpin over a system break, ties under the staff into the next system, an octave line
// and a pedal, two verses over a second voice with a fermata under the
// staff, notes far below the staff, a triplet, words under the lower staff
// as well, and a tablature under it.
TEST(ReSystemRoom, whatCrossesSystemsAndStavesMeasuresAsItComposes)
{
    const int Q = MnTicksQuarter, H = MnTicksHalf, W = MnTicksPerWhole;
    QuorvaneDocument document;
    MnSheetMusic* sheet = addTrebleOverBass(document, 12);
    MnScore* score = sheet->score();
    MnStaff* upper = score->staff(0);
    MnStaff* lower = score->staff(1);
    for (int m = 0; m < 12; ++m) {
        for (int beat = 0; beat < 4; ++beat) {
            // Every third measure sinks far below the staff.
            const int octave = m % 3 == 2 ? 2 : 4 + beat % 2;
            roomNoteAt(upper, m, 0, beat * Q, (m + 2 * beat) % 7, octave, Q);
        }
        roomNoteAt(lower, m, 0, 0, m % 7, 3, H);
        roomNoteAt(lower, m, 0, H, (m + 3) % 7, m % 4 == 1 ? 1 : 3, H);
        if (m % 4 == 3)
            roomNoteAt(upper, m, 1, 0, 2, 3, W);
    }
    for (int m = 2; m < 12; m += 3) {
        for (int s = 0; s < 2; ++s)
            score->staff(s)->measure(m)->setSystemBreak(MnSystemBreakSystem);
    }
    // A slur over the break after measure 2, a tie into measure 6.
    for (int m = 1; m < 4; ++m) {
        const BcArray<MnChord*>& chords = upper->measure(m)->voiceChords(0);
        for (int i = 0; i < chords.count(); ++i)
            chords[i]->setArticulation(MnArticulationSlur, m < 3 || i < 2);
    }
    // Ties under the staff: over the break after measure 5, and inside
    // measure 8.
    roomNoteAt(upper, 5, 0, 3 * Q, 0, 2, Q);
    roomNoteAt(upper, 6, 0, 0, 0, 2, Q)->note(0)->setTied(true);
    roomNoteAt(upper, 8, 0, Q, 1, 2, Q);
    roomNoteAt(upper, 8, 0, 2 * Q, 1, 2, Q)->note(0)->setTied(true);
    if (MnChord* held = upper->measure(7)->voiceChords(1).isEmpty() ? nullptr : upper->measure(7)->voiceChords(1)[0])
        held->setArticulation(MnArticulationFermata, true);
    upper->measure(9)->makeTuplet(0, 0, Q, 3, false);
    for (int i = 0; i < 3; ++i)
        roomNoteAt(upper, 9, 0, i * Q / 3, 1 + i, 3, MnTicksEighth);

    addLine<MnDynamic>(upper, MnDynamicP, 0, Q, -12.0);
    addLine<MnDynamic>(upper, MnDynamicCrescendoHairpin, 0, 5 * W, -12.0);
    addLine<MnDynamic>(upper, MnDynamicDim, 7 * W, H, -14.0);
    addLine<MnOctave>(upper, 1, 4 * W, 3 * W, 0.0);
    addLine<MnPedal>(lower, 0, W, 4 * W, -12.0);

    sungVerse(upper, 1, 0, "Ky-ri-e e-le-i-son Chri-ste e-le-i-son Ky-ri-e e-le-i-son a-men a-men");
    sungVerse(upper, 2, 0, "Glo-ri-a in ex-cel-sis De-o et in ter-ra pax ho-mi-ni-bus bo-nae vo-lun-ta-tis");
    sungVerse(lower, 1, W, "San-ctus San-ctus San-ctus Do-mi-nus De-us Sa-ba-oth ple-ni sunt cae-li");
    lower->setTablature(new MnTablature(lower));

    const ComparedRooms compared = expectComposedRoomOfEverySystem(*sheet);
    EXPECT_GE(compared.systems, 8);
    EXPECT_GE(compared.grown, 1) << "some system grows for its words";
}

// Pieces come mostly in order, some out of it (a second voice, the words
// after the music), between the questions of a pass; an ink made after
// another on the same thread starts empty.
TEST(ReStaffInk, answersAsAPlainListWhilePiecesComeBetweenQuestions)
{
    struct Piece
    {
        double left, right, lowLeft, lowRight, highLeft, highRight;
    };
    auto along = [](double left, double right, double atLeft, double atRight, double x) {
        if (right - left < 1e-12)
            return std::min(atLeft, atRight);
        return atLeft + (atRight - atLeft) * (x - left) / (right - left);
    };
    std::mt19937 random(86);
    auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("ink " + std::to_string(round + 1));
        ReStaffInk ink(1);
        std::vector<Piece> plain;
        double x = 0.0;
        for (int step = 0; step < 400; ++step) {
            const bool outOfOrder = step % 7 == 3;
            const double left = outOfOrder ? uniform(0.0, x) : (x += uniform(0.0, 3.0));
            const double right = left + (step % 23 == 0 ? uniform(16.0, 60.0) : uniform(0.0, 4.0));
            const Piece piece{left, right, uniform(-20.0, -4.0), uniform(-20.0, -4.0), uniform(-4.0, 6.0),
                              uniform(-4.0, 6.0)};
            ink.addSloped(0, piece.left, piece.right, piece.lowLeft, piece.lowRight, piece.highLeft, piece.highRight);
            plain.push_back(piece);
            if (step % 5 != 0)
                continue;
            const double from = uniform(-5.0, x + 5.0);
            const double to = from + uniform(0.0, 10.0);
            double lowest = std::numeric_limits<double>::infinity();
            double highest = -lowest;
            for (const Piece& p : plain) {
                if (p.right < from || p.left > to)
                    continue;
                const double a = std::max(from, p.left);
                const double b = std::min(to, p.right);
                lowest = std::min({lowest, along(p.left, p.right, p.lowLeft, p.lowRight, a),
                                   along(p.left, p.right, p.lowLeft, p.lowRight, b)});
                highest = std::max({highest, along(p.left, p.right, p.highLeft, p.highRight, a),
                                    along(p.left, p.right, p.highLeft, p.highRight, b)});
            }
            double foundLowest = 0.0;
            double foundHighest = 0.0;
            const bool any = std::isfinite(lowest);
            ASSERT_EQ(ink.lowestBetween(0, from, to, foundLowest), any) << "step " << step;
            ASSERT_EQ(ink.highestBetween(0, from, to, foundHighest), any) << "step " << step;
            if (any) {
                EXPECT_EQ(foundLowest, lowest) << "step " << step;
                EXPECT_EQ(foundHighest, highest) << "step " << step;
            }
        }
    }
}

// A staff sung a phrase at a time holds a lyric line per phrase: once a
// scope has asked about enough systems, the staff finds the lines a system
// sings through its index of the measures they sing in. Every system
// measures as it does when asked alone, where every line is asked.
TEST(ReSystemRoom, aSystemAmongManyPhrasesMeasuresAsWhenAskedAlone)
{
    const int measures = 24;
    QuorvaneDocument document;
    MnSheetMusic* sheet = addTrebleOverBass(document, measures);
    MnScore* score = sheet->score();
    for (int k = 0; k < 2; ++k) {
        MnStaff* staff = score->staff(k);
        for (int m = 0; m < measures; ++m) {
            for (int q = 0; q < 4; ++q)
                ASSERT_TRUE(roomNoteAt(staff, m, 0, q * MnTicksQuarter, q, k == 0 ? 3 : 4, MnTicksQuarter));
        }
        // Notes below the upper staff and above the lower one, so that the
        // words need room. Phrases of three measures on the upper staff, of
        // two on the lower; every fifth one has a descender on its last
        // syllable.
        const int length = k == 0 ? 3 : 2;
        for (int m = 0, phrase = 0; m < measures; m += length, ++phrase) {
            std::string text;
            for (int s = 0; s < 4 * length; ++s)
                text += s + 1 == 4 * length && phrase % 5 == 0 ? "gyp " : "la ";
            ASSERT_TRUE(sungVerse(staff, 1, staff->measureStartTime(m), text.c_str()));
        }
    }
    std::string verse;
    for (int s = 0; s < 4 * measures; ++s)
        verse += "a ";
    ASSERT_TRUE(sungVerse(score->staff(1), 2, 0, verse.c_str()));
    const ReMeasurer measurer;
    struct Span
    {
        int first;
        int count;
        double stretch;
    };
    std::vector<Span> spans;
    std::vector<std::vector<double>> together;
    {
        MnCache scope;
        for (int first = 0; first < measures;) {
            double stretch = 1.0;
            const int count = std::max(1, sheet->fitSystem(first, stretch));
            for (int from = first; from < first + count; ++from)
                spans.push_back({from, first + count - from, stretch});
            first += count;
        }
        for (const Span& span : spans) {
            BcArray<double> room;
            measurer.systemRoom(*score, span.first, span.count, span.stretch, room);
            together.emplace_back(room.data(), room.data() + room.count());
        }
    }
    ASSERT_GE(spans.size(), size_t(measures));
    for (size_t i = 0; i < spans.size(); ++i) {
        SCOPED_TRACE("system of " + std::to_string(spans[i].count) + " measures from " +
                     std::to_string(spans[i].first));
        MnCache scope;
        BcArray<double> room;
        measurer.systemRoom(*score, spans[i].first, spans[i].count, spans[i].stretch, room);
        EXPECT_EQ(std::vector<double>(room.data(), room.data() + room.count()), together[i]);
    }
    EXPECT_GE(expectComposedRoomOfEverySystem(*sheet).grown, 1) << "some system grows for its words";
}
