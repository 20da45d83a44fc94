/*
 * Checks how MusicXML text becomes measures, bar lines, repeats, jumps, endings, system breaks,
 * time signatures, clefs and keys in the score model, and reads a set of sample files. Each test
 * builds MusicXML from small string helpers, imports it through the MusicXmlImport fixture, and
 * inspects the staves, measures and staff definitions that result. Most tests are tables: each row
 * names its case for SCOPED_TRACE, so a failure reports the row that broke. Some tests export the
 * imported sheet and import it again to check that the result survives the round trip. Others
 * compare the message the import returns about what it could not keep.
 */
#include "IeMusicXmlImportSupport.h"
#include "common/MpTestPerformance.h"
#include "interchange/ExportedMusicXml.h"
#include "interchange/IeMusicXmlExporter.h"

#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTicks.h"
#include "model/MnWork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Looks up the staff definition in force at the start of the given measure, which may be the staff
// itself. The tests read a measure's clef, key and time through it.
const MnStaffDefinition* definitionOfMeasure(const MnStaff* staff, int measureIndex)
{
    return staff->definitionAt(staff->measureStartTime(measureIndex), false);
}

// Collects each measure's beat count in measure order, so a whole staff can be compared with one
// vector.
std::vector<int> beatsOf(const MnStaff* staff)
{
    std::vector<int> beats;
    for (int i = 0; i < staff->measureCount(); ++i)
        beats.push_back(staff->measure(i)->beats());
    return beats;
}

// Builds a forward element that moves the position on by the given duration in divisions without
// writing a note. The tests use it to fill measures and to place clefs and keys at a chosen time.
std::string forward(int duration)
{
    return "<forward><duration>" + std::to_string(duration) + "</duration></forward>";
}

// A bar line holding an ending and nothing else.
std::string ending(const char* location, const char* number, const char* type)
{
    // The three arguments go into the attributes exactly as given, so callers pass plain location,
    // number list and type strings.
    return std::string("<barline location=\"") + location + "\"><ending number=\"" + number + "\" type=\"" + type +
           "\"/></barline>";
}

// A part list of two unnamed parts, for tests that need a second part to check what the staves
// share.
const std::string twoParts = "<score-part id=\"P1\"/><score-part id=\"P2\"/>";
} // namespace

TEST_F(MusicXmlImport, MeasureNumbersAndTrimming)
{
    // One case: its trace name, the MusicXML text, and the beats every staff must have, one entry
    // per measure that is kept.
    struct Row
    {
        const char* name;
        std::string xml;
        std::vector<int> beats;
    };
    // In the third row two divisions make a quarter, so forward(3) reaches one and a half quarters
    // and the pickup keeps two beats, with the partial beat rounded up. In the sixth row voice one
    // reaches the fourth beat before voice two backs up, so the pickup stays full. In the eighth
    // row P1's pickup reaches one beat and P2's reaches two, and both staves get two.
    const std::vector<Row> rows = {
        {"numbers 1..3 fill 0..2, the default fourth goes", onePart(measure("1") + measure("2") + measure("3")),
         {4, 4, 4}},
        {"a pickup 0 of one quarter", onePart(measure("0", quarters + forward(1)) + measure("1") + measure("2")),
         {1, 4, 4}},
        {"a partly filled beat stays", onePart(measure("0", "<attributes><divisions>2</divisions></attributes>" +
                                                               forward(3)) +
                                               measure("1")),
         {2, 4}},
        {"a number that skips ahead is a label", onePart(measure("84") + measure("90")), {4, 4}},
        {"repeated, missing and negative numbers",
         onePart(measure("1") + measure("1") + "<measure><forward><duration>4</duration></forward></measure>" +
                 measure("-2")),
         {4, 4, 4, 4}},
        {"a short second voice keeps the beats of the first",
         onePart(measure("0", quarters + forward(4) + backup(4) + forward(1)) + measure("1")), {4, 4}},
        {"a last part of two staves trims too",
         onePart(measure("0", "<attributes><divisions>1</divisions><staves>2</staves></attributes>" + forward(1)) +
                 measure("1")),
         {1, 4}},
        {"the part that reached furthest decides",
         scoreText("", twoParts,
                   "<part id=\"P1\">" + measure("0", quarters + forward(1)) + measure("1") + "</part>" +
                       "<part id=\"P2\">" + measure("0", quarters + forward(2)) + measure("1") + "</part>"),
         {2, 4}},
        {"an empty measure trims nothing", onePart(measure("0") + measure("1")), {4, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null sheet ends the row before any staff is read.
        MnSheetMusic* sheet = importText(row.xml);
        ASSERT_NE(sheet, nullptr);
        // Every staff is checked, because the measure lengths the import settles on must hold in
        // each part alike.
        for (int i = 0; i < sheet->score()->staffCount(); ++i)
            EXPECT_EQ(beatsOf(sheet->score()->staff(i)), row.beats) << "staff " << i;
    }
}

// A number that does not start with a digit is a label like any other: the
// measure takes its place in the part.
TEST_F(MusicXmlImport, NumberStartingWithALetter)
{
    // The double bar marks the two measures whose places are checked. The measure numbered X1 must
    // land third, between measures 2 and 3.
    const std::string doubleBar = "<barline><bar-style>light-light</bar-style></barline>";
    MnSheetMusic* sheet = importText(onePart(measure("1") + measure("2") + measure("X1", doubleBar) +
                                             measure("3", doubleBar)));
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    ASSERT_EQ(staff->measureCount(), 4);
    // Index 2 is the X1 measure and index 3 is measure 3; both must carry the double bar.
    const int barlines[] = {MnBarlineSingle, MnBarlineSingle, MnBarlineDouble, MnBarlineDouble};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(staff->measure(i)->barline(), barlines[i]) << i;
}

// The time where a clef lands shows where backup and forward left the
// measure's position.
TEST_F(MusicXmlImport, BackupAndForwardMoveThePosition)
{
    // divisions is the file's divisions per quarter. moves holds the backup and forward elements
    // written before the clef. time is the offset from the measure's start at which the clef must
    // land.
    struct Row
    {
        const char* name;
        std::string divisions;
        std::string moves;
        int time;
    };
    // These rows put a quarter at 60480 time units. Eleven divisions with forward(11) make one
    // quarter, two divisions with forward(1) make half of one, and 1024 divisions with
    // forward(3072) make three quarters, 181440. In the first row forward(1) reaches one quarter,
    // backup(4) stops at the measure's start, and forward(1) lands the clef at one quarter again.
    // A duration of 2.9 at four divisions reads as 2, which is half a quarter.
    const std::vector<Row> rows = {
        {"a backup past the start stops there", "1", forward(1) + backup(4) + forward(1), 60480},
        {"1024 divisions convert without loss", "1024", forward(3072), 181440},
        {"11 divisions convert without loss", "11", forward(11), 60480},
        {"half a quarter", "2", forward(1), 30240},
        {"a decimal duration reads its whole part", "4", "<forward><duration>2.9</duration></forward>", 30240},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The measure is filled after the clef, so that it keeps its beats.
        const std::string clef = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>" +
                                 backup(1000000) + forward(4 * std::stoi(row.divisions));
        MnSheetMusic* sheet = importText(onePart(
            measure("1", "<attributes><divisions>" + row.divisions + "</divisions></attributes>") + measure("2") +
            measure("3", row.moves + clef) + measure("4")));
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        // The clef sits in the third measure, so the expected time is that measure's start plus
        // the row's offset.
        const int at = staff->measureStartTime(2) + row.time;
        // The lookup at the expected time must find a change that is distinct from the staff
        // itself and holds the bass clef.
        const MnStaffDefinition* change = staff->definitionAt(at, true);
        ASSERT_NE(change, nullptr);
        EXPECT_NE(change, staff);
        EXPECT_EQ(change->clef(), MnClefBass);
        // The measure's own definition is still treble unless the clef landed exactly at the
        // measure's start.
        EXPECT_EQ(definitionOfMeasure(staff, 2)->clef(), row.time == 0 ? MnClefBass : MnClefTreble);
    }
}

// Where a voice writes neither a note nor a rest (a backup to the second
// beat, a forward) the page shows nothing: the rests the score fills in
// there are hidden. Written rests, and a measure that writes nothing, keep
// theirs.
TEST_F(MusicXmlImport, BeatsAVoiceLeavesUncoveredShowNoRest)
{
    // Builds a quarter note lasting one division in the given voice; this test's meter sets one
    // division per quarter.
    auto note = [](const char* step, int octave, int voice) {
        return "<note><pitch><step>" + std::string(step) + "</step><octave>" + std::to_string(octave) +
               "</octave></pitch><duration>1</duration><voice>" + std::to_string(voice) +
               "</voice><type>quarter</type></note>";
    };
    const std::string rest = "<note><rest/><duration>1</duration><voice>1</voice><type>quarter</type></note>";
    const std::string meter =
        "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
    // In measure 1, voice 1 writes C on beats 0 and 1, backup(1) returns to beat 1, and voice 2
    // writes A on beats 1 and 2. That leaves beat 0 of voice 2 and beats 2 and 3 of voice 1
    // unwritten. Measure 2 writes E, a written rest, a forward over beat 2, and then G. Measure 3
    // writes nothing.
    MnSheetMusic* sheet = importText(onePart(
        measure("1", meter + note("C", 4, 1) + note("C", 4, 1) + backup(1) + note("A", 3, 2) + note("A", 3, 2)) +
        measure("2", note("E", 4, 1) + rest + forward(1) + note("G", 4, 1)) + measure("3")));
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    // Each voice's chords as "time:shown" in quarters, n a note, r a rest
    // shown, - a rest hidden.
    auto shown = [&](int m, int voice) {
        std::string text;
        // Voices are indexed from zero, so the file's voice 1 is index 0 and voice 2 is index 1.
        const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(voice);
        for (int i = 0; i < chords.count(); ++i) {
            const MnChord* chord = chords[i];
            // Chord times are divided by a quarter's ticks, so each chord prints as its whole beat
            // number.
            text += " " + std::to_string(chord->time() / MnTicksQuarter) +
                    (!chord->isRest() ? "n" : chord->isHidden() ? "-" : "r");
        }
        return text;
    };
    // Voice 1 leaves the measure's end unwritten, and a single hidden rest from beat 2 fills it.
    EXPECT_EQ(shown(0, 0), " 0n 1n 2-");
    // Voice 2 starts at beat 1, so the rest filling beat 0 before it is hidden.
    EXPECT_EQ(shown(0, 1), " 0- 1n 2n");
    // The written rest on beat 1 stays shown, while the beat the forward passes over gets a hidden
    // one.
    EXPECT_EQ(shown(1, 0), " 0n 1r 2- 3n");
    EXPECT_EQ(shown(2, 0), " 0r");
}

TEST_F(MusicXmlImport, Barlines)
{
    // fourth and fifth are extra content for P1's measures 4 and 5. barlines holds the codes that
    // all six measures must carry on both staves.
    struct Row
    {
        const char* name;
        std::string fourth;
        std::string fifth;
        int barlines[6];
    };
    // Builds a barline element. A null location, style or repeat leaves that part out, so rows can
    // test a repeat with no bar style or a bar line with no location.
    auto barline = [](const char* location, const char* style, const char* repeat) {
        std::string element = "<barline";
        if (location)
            element += std::string(" location=\"") + location + "\"";
        element += ">";
        if (style)
            element += std::string("<bar-style>") + style + "</bar-style>";
        if (repeat)
            element += std::string("<repeat direction=\"") + repeat + "\"/>";
        return element + "</barline>";
    };
    // A left bar line belongs to the measure before it, so the start repeat on measure 5's left
    // lands on index 3. An end repeat on measure 4's right together with that start repeat gives
    // measure 4 one code, different from either of them alone. heavy-heavy, and a forward repeat
    // on a right light-heavy bar line, leave the code at 0.
    const std::vector<Row> rows = {
        {"start repeat at measure 5", "", barline("left", "heavy-light", "forward"), {0, 0, 0, 4, 0, 0}},
        {"start repeat after an end repeat", barline("right", "light-heavy", "backward"),
         barline("left", "heavy-light", "forward"), {0, 0, 0, 5, 0, 0}},
        {"double", "", barline(nullptr, "light-light", nullptr), {0, 0, 0, 0, 1, 0}},
        {"final", "", barline("right", "light-heavy", nullptr), {0, 0, 0, 0, 2, 0}},
        {"a left double ends the measure before", "", barline("left", "light-light", nullptr), {0, 0, 0, 1, 0, 0}},
        {"a repeat without a style", "", barline("right", nullptr, "backward"), {0, 0, 0, 0, 3, 0}},
        {"a start repeat without a style", "", barline("left", nullptr, "forward"), {0, 0, 0, 4, 0, 0}},
        {"heavy-heavy", "", barline("right", "heavy-heavy", nullptr), {0, 0, 0, 0, 0, 0}},
        {"a forward repeat on light-heavy", "", barline("right", "light-heavy", "forward"), {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // P2 holds a single measure. Even so, both staves must come out with six measures carrying
        // the same bar lines.
        MnSheetMusic* sheet = importText(scoreText(
            "", twoParts,
            "<part id=\"P1\">" + measure("1", "<attributes/>") + measure("2") + measure("3") + measure("4", row.fourth) +
                measure("5", row.fifth) + measure("6") + "</part><part id=\"P2\">" + measure("1", "<attributes/>") +
                "</part>"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->score()->staffCount(), 2);
        for (int s = 0; s < 2; ++s) {
            const MnStaff* staff = sheet->score()->staff(s);
            ASSERT_EQ(staff->measureCount(), 6);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(staff->measure(i)->barline(), row.barlines[i]) << "staff " << s << " measure " << i;
        }
    }
    // A left bar line of the first measure has no measure before it.
    MnSheetMusic* sheet = importText(onePart(measure("1", barline("left", "light-light", nullptr))));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->score()->staff(0)->measure(0)->barline(), MnBarlineSingle);
}

// Imported repeats play as they are read: an end repeat without a start
// repeat goes back to the end repeat before it, and endings of two measures
// (marked where they start) are passed over as a whole.
TEST_F(MusicXmlImport, RepeatsPlayInTheOrderMusiciansReadThem)
{
    // A right bar line ending a repeat, used as measure content in the rows below.
    const std::string backward =
        "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/></barline>";
    // measures holds each measure's bar line text in order. entered holds measure numbers, counted
    // from 1, in the order that playback enters them.
    struct Row
    {
        const char* name;
        std::vector<std::string> measures;
        std::vector<int> entered;
    };
    // In the first row the end repeat at measure 1 goes back to the start, and the one at measure
    // 3 goes back only to measure 2, just after the earlier end repeat. In the second row, after 1
    // 1 2 3 4, the return to measure 2 passes over the first ending (measures 3 and 4), plays the
    // second ending (5 and 6), then goes on to 7.
    const std::vector<Row> rows = {
        {"two backward repeats", {backward, "", backward, ""}, {1, 1, 2, 3, 2, 3, 4}},
        {"then endings of two measures",
         {backward, "", ending("left", "1", "start"),
          "<barline location=\"right\"><bar-style>light-heavy</bar-style><ending number=\"1\" type=\"stop\"/>"
          "<repeat direction=\"backward\"/></barline>",
          ending("left", "2", "start"), ending("right", "2", "discontinue"), ""},
         {1, 1, 2, 3, 4, 2, 5, 6, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string measures;
        for (size_t i = 0; i < row.measures.size(); ++i) {
            // A left bar line comes before the music, a right one after it.
            const std::string& bar = row.measures[i];
            // The placement is chosen by searching the bar text for the quoted word left. Only the
            // first measure gets quarters before its content, and every measure is filled with
            // forward(4).
            const bool left = bar.find("\"left\"") != std::string::npos;
            measures += measure(std::to_string(i + 1),
                                (i == 0 ? quarters : "") + (left ? bar : "") + forward(4) + (left ? "" : bar));
        }
        MnSheetMusic* sheet = importText(onePart(measures));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(measuresEntered(*sheet->score()), row.entered);
    }
}

// Segno, coda and the jumps, from their signs, words or sounds, and a
// repeat's count: the score plays them as the file does, and again once
// exported and imported.
TEST_F(MusicXmlImport, SegnoCodaAndJumpsPlayAsWritten)
{
    // Wraps direction types and an optional sound element into one direction.
    auto direction = [](const std::string& types, const std::string& sound = "") {
        return "<direction>" + types + sound + "</direction>";
    };
    auto type = [](const std::string& content) { return "<direction-type>" + content + "</direction-type>"; };
    const std::string segno = type("<segno/>");
    auto words = [&](const char* text) { return type(std::string("<words>") + text + "</words>"); };
    struct Row
    {
        const char* name;
        // Each measure's content before and after its music.
        std::vector<std::pair<std::string, std::string>> measures;
        std::vector<int> entered;
    };
    // In the first row, D.S. at measure 4 returns to the segno at measure 2, and To Coda at
    // measure 3 then jumps to the coda at measure 5, giving 1 2 3 4 2 3 5 6. In the second row,
    // the D.S. given by its sound alone returns to a segno written after measure 1's music, so
    // play resumes at measure 2. In the third row, D.C. returns to measure 1 and Fine stops play
    // after measure 2. In the last row, times 3 plays measures 1 and 2 three times.
    const std::vector<Row> rows = {
        {"D.S. al Coda from signs and words",
         {{"", ""},
          {direction(segno), ""},
          {"", direction(words("To Coda"))},
          {"", direction(words("D.S. al Coda"), "<sound dalsegno=\"s\"/>")},
          {"<barline location=\"left\"><coda/></barline>", ""},
          {"", ""}},
         {1, 2, 3, 4, 2, 3, 5, 6}},
        {"a segno at a measure's end, and D.S. by its sound alone",
         {{"", direction(segno, "<sound segno=\"s\"/>")}, {"", ""}, {"", direction("", "<sound dalsegno=\"s\"/>")}},
         {1, 2, 3, 2, 3}},
        {"D.C. al Fine",
         {{"", ""}, {"", direction(words("Fine"))}, {"", direction(words("D.C. al Fine"))}},
         {1, 2, 3, 1, 2}},
        {"a repeat played three times, without a bar style",
         {{"", ""}, {"", "<barline location=\"right\"><repeat direction=\"backward\" times=\"3\"/></barline>"},
          {"", ""}},
         {1, 2, 1, 2, 1, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string measures;
        for (size_t i = 0; i < row.measures.size(); ++i)
            measures += measure(std::to_string(i + 1), (i == 0 ? quarters : "") + row.measures[i].first +
                                                           forward(4) + row.measures[i].second);
        MnSheetMusic* sheet = importText(onePart(measures));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(measuresEntered(*sheet->score()), row.entered);
        // The process id in the file name keeps concurrent runs from writing the same file.
        const std::string path = outputDir() + "/jumps-" + std::to_string(::getpid()) + ".musicxml";
        IeMusicXmlExporter exporter;
        // The exporter takes the fixture document's first work along with the imported sheet. The
        // reimported score must enter its measures in the same order as the first import.
        ASSERT_TRUE(exporter.exportFile(widePath(path).c_str(), static_cast<MnWork*>(document.displayOrder()[0]),
                                        sheet));
        MnSheetMusic* again = importPath(path);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(measuresEntered(*again->score()), row.entered);
    }
}

// A jump back that names no destination ("D.S.", "D.C.", or a sound
// alone) plays as one to the Fine, which is how the score shows it: the
// user is told. A jump that names its destination is shown as written.
TEST_F(MusicXmlImport, AJumpWithoutADestinationIsNamedAsShownAlFine)
{
    // Builds a direction with optional words and a sound element; empty words write no
    // direction-type.
    auto direction = [](const std::string& words, const std::string& sound) {
        return "<direction>" + (words.empty() ? "" : "<direction-type><words>" + words + "</words></direction-type>") +
               sound + "</direction>";
    };
    // The exact text the import must report for the first three rows, which name no destination.
    const std::string told = "D.S. and D.C. without a destination, shown as al Fine in measure 2 of Flute: 1 not kept";
    struct Row
    {
        const char* name;
        std::string direction;
        int jump;
        std::string message;
    };
    // The first three rows name no destination, including the one with a sound alone, and are read
    // as al Fine. The last two name their destination and keep it, with no destination mentioned
    // in the message.
    const std::vector<Row> rows = {
        {"D.S.", direction("D.S.", ""), MnRepeatJumpDalSegnoAlFine, told},
        {"Da Capo", direction("Da Capo", ""), MnRepeatJumpDaCapoAlFine, told},
        {"a sound alone", direction("", "<sound dacapo=\"yes\"/>"), MnRepeatJumpDaCapoAlFine, told},
        {"D.S. al Fine", direction("D.S. al Fine", "<sound dalsegno=\"s\"/>"), MnRepeatJumpDalSegnoAlFine, ""},
        {"D.C. al Coda", direction("D.C. al Coda", ""), MnRepeatJumpDaCapoAlCoda, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string message;
        // The direction follows measure 2's music, so the jump is read on the second measure,
        // index 1.
        MnSheetMusic* sheet = importWithMessage(
            writeFile(onePart(measure("1", quarters + forward(4)) + measure("2", forward(4) + row.direction))),
            message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->score()->staff(0)->measure(1)->repeatJump(), row.jump);
        // For rows that name a destination, the test checks only that the message does not mention
        // one; it does not require the message to be empty.
        if (row.message.empty())
            EXPECT_EQ(message.find("destination"), std::string::npos) << message;
        else
            EXPECT_NE(message.find(row.message), std::string::npos) << message;
    }
}

// A clef comes in as the one the score holds for its sign and line (the
// sign's own line where the file gives none); an octave mark, or a clef the
// score does not hold, is named, since its notes then stand elsewhere on
// the staff than the file shows them.
TEST_F(MusicXmlImport, ClefsAndWhatTheScoreCannotShowOfThem)
{
    // clef is the content of the second measure's clef element. code is the clef the second
    // measure must show. message is the exact text the import must return.
    struct Row
    {
        const char* name;
        std::string clef;
        int code;
        std::string message;
    };
    const std::string octave = "Clefs an octave down or up, shown without the octave in measure 2 of Flute: 1 not kept";
    const std::string unheld = "Clefs the score does not hold, shown as treble clefs in measure 2 of Flute: 1 not kept";
    const std::vector<Row> rows = {
        {"bass without a line", "<sign>F</sign>", MnClefBass, ""},
        {"alto without a line", "<sign>C</sign>", MnClefAlto, ""},
        {"treble an octave down", "<sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change>",
         MnClefTreble, octave},
        {"bass an octave down", "<sign>F</sign><line>4</line><clef-octave-change>-1</clef-octave-change>",
         MnClefBass, octave},
        {"an octave change of 0", "<sign>F</sign><line>4</line><clef-octave-change>0</clef-octave-change>",
         MnClefBass, ""},
        {"soprano", "<sign>C</sign><line>1</line>", MnClefTreble, unheld},
        {"baritone", "<sign>F</sign><line>3</line>", MnClefTreble, unheld},
        {"French violin", "<sign>G</sign><line>1</line>", MnClefTreble, unheld},
        {"a line off the staff", "<sign>F</sign><line>9</line>", MnClefTreble, unheld},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first measure stands in the bass clef, so that a clef read as
        // the treble clef shows as a change.
        const std::string note = "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration>"
                                 "<type>whole</type></note>";
        std::string message;
        MnSheetMusic* sheet = importWithMessage(
            writeFile(onePart(measure("1", "<attributes><divisions>1</divisions><clef><sign>F</sign><line>4</line>"
                                           "</clef></attributes>" +
                                               note) +
                              measure("2", "<attributes><clef>" + row.clef + "</clef></attributes>" + note) +
                              measure("3", "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>" +
                                               note))),
            message);
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        EXPECT_EQ(definitionOfMeasure(staff, 0)->clef(), MnClefBass);
        EXPECT_EQ(definitionOfMeasure(staff, 1)->clef(), row.code);
        EXPECT_EQ(definitionOfMeasure(staff, 2)->clef(), MnClefBass);
        // The notes keep their pitches whatever clef shows them.
        EXPECT_EQ(staffPitches(staff), " C4 | C4 | C4");
        // The whole message must match, so each row reports exactly one kind of clef problem or
        // none at all.
        EXPECT_EQ(message, row.message);
    }
}

// A measure that holds more than its meter grows at once to the furthest
// time its notes reach: grown note by note, the 64ths that one note ends on
// would count it in more beats than a measure holds once whole notes follow.
TEST_F(MusicXmlImport, AMeasureOutlastingItsMeterHoldsEveryNote)
{
    // A C5 with the given duration in divisions and the given written type.
    auto note = [](int duration, const char* type) {
        return "<note><pitch><step>C</step><octave>5</octave></pitch><duration>" + std::to_string(duration) +
               "</duration><type>" + type + "</type></note>";
    };
    // 16 divisions: a 64th is 1. A whole note fills the 4/4, 64th to eighth
    // notes the fifth quarter, and three whole notes go on to 17 quarters.
    std::string notes = note(64, "whole") + note(1, "64th") + note(1, "64th") + note(2, "32nd") + note(4, "16th") +
                        note(8, "eighth");
    for (int i = 0; i < 3; ++i)
        notes += note(64, "whole");
    std::string message;
    // Measure 1 holds nine notes and measure 2 one whole note, and the pitch text below lists them
    // by measure.
    MnSheetMusic* sheet = importWithMessage(
        writeFile(onePart(measure("1", "<attributes><divisions>16</divisions><time><beats>4</beats><beat-type>4"
                                       "</beat-type></time></attributes>" +
                                           notes) +
                          measure("2", note(64, "whole")))),
        message);
    ASSERT_NE(sheet, nullptr);
    // Growing the measure past its meter is not reported.
    EXPECT_EQ(message, "");
    const MnStaff* staff = sheet->score()->staff(0);
    EXPECT_EQ(staff->measure(0)->length(), 17 * MnTicksQuarter);
    // The beat unit stays a quarter after the measure grows.
    EXPECT_EQ(staff->measure(0)->beatTicks(), MnTicksQuarter);
    EXPECT_EQ(staffPitches(staff), " C5 C5 C5 C5 C5 C5 C5 C5 C5 | C5");
}

// Endings 1..10 go into the volta mask; a number the mask cannot hold is
// named once, however many parts repeat the ending.
TEST_F(MusicXmlImport, Endings)
{
    // barline is measure 2's content. mask is that measure's expected volta mask, closed whether
    // its volta must be closed, and message the exact import text.
    struct Row
    {
        const char* name;
        std::string barline;
        int mask;
        bool closed;
        std::string message;
    };
    const std::string above10 = "Endings numbered above 10 in measure 2 of Flute: ";
    // Ending n sets bit n-1, so "1, 2" gives 0x3 and "10" gives 1 << 9. A comma separates numbers
    // with or without a blank, but "1.2" marks nothing. In "1, 11, 12" ending 1 is kept, and the
    // two numbers above 10 are counted once even though both parts write them. A start on the
    // right or a stop on the left marks nothing, and a discontinue with no start marks nothing
    // either.
    const std::vector<Row> rows = {
        {"1, 2", ending("left", "1, 2", "start"), 0x3, false, ""},
        {"1,2 without a blank", ending("left", "1,2", "start"), 0x3, false, ""},
        {"1.2", ending("left", "1.2", "start"), 0, false, ""},
        {"10", ending("left", "10", "start"), 1 << 9, false, ""},
        {"11", ending("left", "11", "start"), 0, false, above10 + "1 not kept"},
        {"1, 11, 12", ending("left", "1, 11, 12", "start"), 0x1, false, above10 + "2 not kept"},
        {"100", ending("left", "100", "start"), 0, false, above10 + "1 not kept"},
        {"a start on the right", ending("right", "1", "start"), 0, false, ""},
        {"stop closes", ending("right", "1", "stop"), 0, true, ""},
        {"a stop on the left", ending("left", "1", "stop"), 0, false, ""},
        {"discontinue", ending("right", "2", "discontinue"), 0, false, ""},
        {"with a repeat of its own", "<barline location=\"left\"><repeat direction=\"forward\"/>"
                                     "<ending number=\"3\" type=\"start\"/></barline>",
         0x4, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string measures = measure("1") + measure("2", row.barline) + measure("3");
        std::string message;
        MnSheetMusic* sheet = importWithMessage(
            writeFile(scoreText("",
                                "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>"
                                "<score-part id=\"P2\"><part-name>Oboe</part-name></score-part>",
                                "<part id=\"P1\">" + measures + "</part><part id=\"P2\">" + measures + "</part>")),
            message);
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        EXPECT_EQ(staff->measure(1)->voltaMask(), row.mask);
        EXPECT_EQ(staff->measure(1)->isVoltaClosed(), row.closed);
        // Measures 1 and 3 must stay unmarked; even a start that never stops does not spread into
        // the next measure.
        EXPECT_EQ(staff->measure(0)->voltaMask(), 0);
        EXPECT_EQ(staff->measure(2)->voltaMask(), 0);
        EXPECT_EQ(message, row.message);
    }
}

// An ending of several measures is marked in each of them, up to its stop
// or discontinue; the stop closes its last measure alone.
TEST_F(MusicXmlImport, AnEndingOfSeveralMeasuresMarksEachOfThem)
{
    // measures holds each measure's bar line content. masks and closed hold the expected volta
    // mask and closed flag for each measure.
    struct Row
    {
        const char* name;
        // Each measure's bar lines.
        std::vector<std::string> measures;
        std::vector<int> masks;
        std::vector<bool> closed;
    };
    // In the first row, ending 1 spans measures 2 and 3, and only measure 3, which holds the stop,
    // is closed. Ending 2 spans measures 4 and 5 and ends with a discontinue, which closes
    // nothing. In the second row, "1, 2" puts mask 3 on all three measures up to the stop.
    const std::vector<Row> rows = {
        {"a first ending of two measures, a second of two",
         {"", ending("left", "1", "start"), ending("right", "1", "stop"), ending("left", "2", "start"),
          ending("right", "2", "discontinue")},
         {0, 1, 1, 2, 2},
         {false, false, true, false, false}},
        {"endings 1 and 2 over three measures",
         {ending("left", "1, 2", "start"), "", ending("right", "1, 2", "stop"), "", ""},
         {3, 3, 3, 0, 0},
         {false, false, true, false, false}},
        {"a start that never stops marks its own measure alone",
         {"", ending("left", "1", "start"), "", "", ""},
         {0, 1, 0, 0, 0},
         {false, false, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string measures;
        for (size_t i = 0; i < row.measures.size(); ++i)
            measures += measure(std::to_string(i + 1), row.measures[i]);
        MnSheetMusic* sheet = importText(onePart(measures));
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        // The row's vectors must match the measure count before they are compared as a whole.
        ASSERT_EQ(staff->measureCount(), static_cast<int>(row.masks.size()));
        std::vector<int> masks;
        std::vector<bool> closed;
        for (int m = 0; m < staff->measureCount(); ++m) {
            masks.push_back(staff->measure(m)->voltaMask());
            closed.push_back(staff->measure(m)->isVoltaClosed());
        }
        EXPECT_EQ(masks, row.masks);
        EXPECT_EQ(closed, row.closed);
    }
}

TEST_F(MusicXmlImport, NewSystemBreaksTheMeasureBefore)
{
    const std::string newSystem = "<print new-system=\"yes\"/>";
    // new-system in measure 3 puts the break on measure 2, index 1, because the break ends the
    // measure before it. Measure 1 has no measure before it, and new-system="no" sets no break.
    MnSheetMusic* sheet = importText(onePart(measure("1", newSystem) + measure("2") + measure("3", newSystem) +
                                             measure("4", "<print new-system=\"no\"/>")));
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    const int breaks[] = {MnSystemBreakNone, MnSystemBreakSystem, MnSystemBreakNone, MnSystemBreakNone};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(staff->measure(i)->systemBreak(), breaks[i]) << i;
}

TEST_F(MusicXmlImport, TimeSignatures)
{
    struct Row
    {
        // time is the content of the time element, code the expected code, and symbol an optional
        // attribute text added to the time element.
        const char* time;
        int code;
        const char* symbol = "";
    };
    // The time code of a sheet that imports no time, expected for the row whose time has no beat
    // type.
    const int defaultCode = MnSheetMusic().score()->staff(0)->time();
    // 5/4 maps to MnTimeCommon. The common symbol gives MnTimeCommon on 4/4 only, and on 3/4 it
    // leaves MnTime3_4.
    const Row rows[] = {
        {"<beats>4</beats><beat-type>4</beat-type>", MnTime4_4},
        {"<beats>2</beats><beat-type>2</beat-type>", MnTime2_2},
        {"<beats>5</beats><beat-type>4</beat-type>", MnTimeCommon},
        // A composite beat and a time of two pairs are held as common time,
        // not as their first numbers.
        {"<beats>3+2</beats><beat-type>8</beat-type>", MnTimeCommon},
        {"<beats>3</beats><beat-type>8</beat-type><beats>2</beats><beat-type>4</beat-type>", MnTimeCommon},
        {"<beats>3</beats><beat-type>4</beat-type>", MnTime3_4},
        {"<beats>12</beats><beat-type>8</beat-type>", MnTime12_8},
        {"<beats>3</beats>", defaultCode},
        // The signs, only for the meters they stand for.
        {"<beats>4</beats><beat-type>4</beat-type>", MnTimeCommon, " symbol=\"common\""},
        {"<beats>2</beats><beat-type>2</beat-type>", MnTimeCut, " symbol=\"cut\""},
        {"<beats>3</beats><beat-type>4</beat-type>", MnTime3_4, " symbol=\"common\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        const std::string time =
            std::string("<attributes><time") + row.symbol + ">" + row.time + "</time></attributes>";
        // The same time is written in measures 1 and 3. Both the staff's opening time and measure
        // 3's definition are checked, and the count shows that no measure was added or dropped.
        MnSheetMusic* sheet = importText(onePart(measure("1", time) + measure("2") + measure("3", time)));
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        EXPECT_EQ(staff->time(), row.code);
        EXPECT_EQ(definitionOfMeasure(staff, 2)->time(), row.code);
        EXPECT_EQ(staff->measureCount(), 3);
    }
}

TEST_F(MusicXmlImport, Clefs)
{
    struct Row
    {
        const char* name;
        std::string clef;
        int code;
    };
    // Builds a clef element; a null line leaves the line element out.
    auto clef = [](const char* sign, const char* line) {
        std::string element = "<clef><sign>" + std::string(sign) + "</sign>";
        if (line)
            element += std::string("<line>") + line + "</line>";
        return element + "</clef>";
    };
    const std::vector<Row> rows = {
        {"G2", clef("G", "2"), MnClefTreble},       {"F4", clef("F", "4"), MnClefBass},
        {"C3", clef("C", "3"), MnClefAlto},         {"C4", clef("C", "4"), MnClefTenor},
        {"unknown sign", clef("X", "4"), MnClefTreble}, {"F on line 3", clef("F", "3"), MnClefTreble},
        {"no line: the sign's own", clef("F", nullptr), MnClefBass},
        {"another part's staff", "<clef number=\"2\"><sign>F</sign><line>4</line></clef>", MnClefTenor},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Measure 1 sets the tenor clef, so a clef that is ignored shows as tenor in measure 2.
        const std::string tenor = "<attributes><clef><sign>C</sign><line>4</line></clef></attributes>";
        MnSheetMusic* sheet = importText(
            scoreText("", twoParts,
                      "<part id=\"P1\">" + measure("1", tenor) + measure("2", "<attributes>" + row.clef + "</attributes>") +
                          "</part><part id=\"P2\">" + measure("1", "<attributes/>") + "</part>"));
        ASSERT_NE(sheet, nullptr);
        const MnScore* score = sheet->score();
        EXPECT_EQ(definitionOfMeasure(score->staff(0), 1)->clef(), row.code);
        // P2 writes only an empty attributes element, so its staff stays treble in measure 2 and
        // P1's clefs never reach it.
        EXPECT_EQ(definitionOfMeasure(score->staff(1), 1)->clef(), MnClefTreble);
    }
}

// Changes that another part made (here a time signature) take a later
// part's clefs and keys, and a key stays with its own part.
TEST_F(MusicXmlImport, ClefsAndKeysOfALaterPart)
{
    const std::string threeFour = "<attributes><time><beats>3</beats><beat-type>4</beat-type></time></attributes>";
    const std::string first = "<attributes><key><fifths>2</fifths></key><clef><sign>F</sign><line>4</line></clef>"
                              "</attributes>";
    const std::string second = "<attributes><key><fifths>-3</fifths></key><clef><sign>C</sign><line>3</line></clef>"
                               "</attributes>";
    // P1's time change at measure 3 also reaches P2's staff, as the time check below shows. P2's
    // staff must still carry the key and clef it set in measure 2 into measures 3 and 4.
    MnSheetMusic* sheet = importText(
        scoreText("", twoParts,
                  "<part id=\"P1\">" + measure("1", "<attributes/>") + measure("2") + measure("3", threeFour) +
                      measure("4") + "</part><part id=\"P2\">" + measure("1", first) + measure("2", second) +
                      measure("3") + measure("4") + "</part>"));
    ASSERT_NE(sheet, nullptr);
    const MnScore* score = sheet->score();
    ASSERT_EQ(score->staffCount(), 2);
    const int clefs[] = {MnClefBass, MnClefAlto, MnClefAlto, MnClefAlto};
    // Keys are in fifths, as the file writes them: 2 from measure 1, then -3 from measure 2 on.
    const int keys[] = {2, -3, -3, -3};
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        // P1 sets no key or clef, so its staff keeps key 0 and treble throughout, whatever P2
        // writes.
        EXPECT_EQ(definitionOfMeasure(score->staff(0), m)->key(), 0);
        EXPECT_EQ(definitionOfMeasure(score->staff(0), m)->clef(), MnClefTreble);
        EXPECT_EQ(definitionOfMeasure(score->staff(1), m)->key(), keys[m]);
        EXPECT_EQ(definitionOfMeasure(score->staff(1), m)->clef(), clefs[m]);
        EXPECT_EQ(definitionOfMeasure(score->staff(1), m)->time(), m < 2 ? score->staff(0)->time() : MnTime3_4);
    }
    // A key the model cannot show is left out.
    MnSheetMusic* outOfRange =
        importText(onePart(measure("1", "<attributes><key><fifths>-11</fifths></key></attributes>")));
    ASSERT_NE(outOfRange, nullptr);
    EXPECT_EQ(outOfRange->score()->staff(0)->key(), 0);
}

// A key changes where it is written, as a clef does: inside a measure (the
// first too, whose opening key stays) from that beat on, the notes before
// it keeping their pitch; after the measure's music with the next measure.
// Our own export of such a key reads back the same.
TEST_F(MusicXmlImport, KeysWrittenInsideAMeasure)
{
    // The opening key has one fifth, in 4/4 with one division per quarter.
    const std::string opening = "<attributes><divisions>1</divisions><key><fifths>1</fifths></key>"
                                "<time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
    const std::string aMajor = "<attributes><key><fifths>3</fifths></key></attributes>";
    // A quarter note at octave 4 with the given step and alteration; an alteration of 0 writes no
    // alter element.
    auto quarter = [](const std::string& step, int alter) {
        return "<note><pitch><step>" + step + "</step>" +
               (alter ? "<alter>" + std::to_string(alter) + "</alter>" : std::string()) +
               "<octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>";
    };
    const std::string fourFs = quarter("F", 0) + quarter("F", 1) + quarter("F", 0) + quarter("F", 1);
    // Two notes, the change to three fifths, then two more notes, so the change lands on the third
    // beat.
    const std::string twoAndTwo = quarter("F", 0) + quarter("C", 0) + aMajor + quarter("F", 0) + quarter("C", 1);
    // measures holds the content of each measure in order. pitches is the expected staffPitches
    // text.
    struct Row
    {
        const char* name;
        std::vector<std::string> measures;
        int changeAt;  // the time of the change to A major
        std::string pitches;
    };
    const int bar = 4 * MnTicksQuarter;
    // Each pitch follows the note's alter element alone, so F without an alter stays F4 in either
    // key. In the third row, the key written after measure 2's music takes effect at measure 3,
    // two bars in. In the pickup row, measure 1 is cut to its one quarter, so measure 2 and the
    // change both start at one quarter.
    const std::vector<Row> rows = {
        {"in the first measure", {opening + twoAndTwo, fourFs}, 2 * MnTicksQuarter,
         " F4 C4 F4 C#4 | F4 F#4 F4 F#4"},
        {"in a later measure", {opening + fourFs, twoAndTwo}, bar + 2 * MnTicksQuarter,
         " F4 F#4 F4 F#4 | F4 C4 F4 C#4"},
        {"after the measure's music", {opening + fourFs, fourFs + aMajor, fourFs}, 2 * bar,
         " F4 F#4 F4 F#4 | F4 F#4 F4 F#4 | F4 F#4 F4 F#4"},
        {"after a pickup's music", {opening + quarter("F", 1) + aMajor, quarter("C", 1) +
                                                                            quarter("F", 1) + quarter("G", 1) +
                                                                            quarter("D", 0)},
         MnTicksQuarter, " F#4 | C#4 F#4 G#4 D4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string measures;
        for (size_t m = 0; m < row.measures.size(); ++m)
            measures += measure(std::to_string(m + 1), row.measures[m]);
        MnSheetMusic* sheet = importText(onePart(measures));
        ASSERT_NE(sheet, nullptr);
        // The loop runs twice: first on the imported sheet, then, on the null entry, on the sheet
        // read back from its export. Both must agree with the row.
        for (MnSheetMusic* read : {sheet, static_cast<MnSheetMusic*>(nullptr)}) {
            if (!read) {
                ExportedMusicXml file(sheet, nullptr, "key-inside-a-measure");
                ASSERT_TRUE(file.exported);
                read = importPath(file.path);
                ASSERT_NE(read, nullptr);
            }
            const MnStaff* staff = read->score()->staff(0);
            // The opening key stays the staff's own, and exactly one change, to three fifths,
            // follows it.
            EXPECT_EQ(staff->key(), 1);
            ASSERT_EQ(staff->changeCount(), 1);
            EXPECT_EQ(staff->change(0)->startTime(), row.changeAt);
            EXPECT_EQ(staff->change(0)->key(), 3);
            EXPECT_EQ(staffPitches(staff), row.pitches);
        }
    }
}

// A clef written after a measure's music, before its bar line, starts the
// next measure, also where the measure is a pickup or a short bar that the
// import cuts to its notes.
TEST_F(MusicXmlImport, ClefsWrittenBeforeABarLine)
{
    // This lambda hides the quarters string the other tests use. It builds the given number of C
    // quarter notes at the given octave, one division each.
    auto quarters = [](int count, int octave) {
        std::string notes;
        for (int i = 0; i < count; ++i)
            notes += "<note><pitch><step>C</step><octave>" + std::to_string(octave) +
                     "</octave></pitch><duration>1</duration><type>quarter</type></note>";
        return notes;
    };
    const std::string bass = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
    const std::string treble = "<attributes><clef><sign>G</sign><line>2</line></clef></attributes>";
    // The pickup holds one quarter and then a bass clef, and measure 2 holds three quarters and
    // then a treble clef. Each clef must start the following measure at that measure's start time,
    // so the staff ends up with exactly two changes.
    MnSheetMusic* sheet = importText(onePart(
        measure("0", "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                     "</attributes>" +
                         quarters(1, 4) + bass) +
        measure("1", quarters(4, 3)) + measure("2", quarters(3, 3) + treble) + measure("3", quarters(4, 4))));
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    ASSERT_EQ(staff->measureCount(), 4);
    // Measure 0 keeps treble, because the bass clef follows its music.
    const int clefs[] = {MnClefTreble, MnClefBass, MnClefBass, MnClefTreble};
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(definitionOfMeasure(staff, m)->clef(), clefs[m]) << "measure " << m;
    ASSERT_EQ(staff->changeCount(), 2);
    EXPECT_EQ(staff->change(0)->startTime(), staff->measureStartTime(1));
    EXPECT_EQ(staff->change(1)->startTime(), staff->measureStartTime(3));
}

TEST_F(MusicXmlImport, Samples)
{
    // Each sample file, with its staff count and the measure count every staff must have.
    struct Row
    {
        const char* file;
        int staves;
        int measures;
    };
    const Row rows[] = {
        {"01a-Pitches-Pitches.xml", 1, 27},      {"02a-Rests-Durations.xml", 1, 6},
        {"03a-Rhythm-Durations.xml", 1, 6},      {"03b-Rhythm-Backup.xml", 1, 1},
        {"11a-TimeSignatures.xml", 1, 11},       {"12a-Clefs.xml", 1, 17},
        {"13a-KeySignatures.xml", 1, 46},        {"21a-Chord-Basic.xml", 1, 1},
        {"24a-GraceNotes.xml", 1, 3},            {"31a-Directions.xml", 1, 15},
        {"32a-Notations.xml", 1, 24},            {"33b-Spanners-Tie.xml", 1, 2},
        {"41c-StaffGroups.xml", 28, 1},          {"43a-PianoStaff.xml", 2, 1},
        {"45b-RepeatWithAlternatives.xml", 1, 4}, {"46a-Barlines.xml", 1, 13},
        {"51a-Header-Credits.xml", 1, 1},        {"52a-PageLayout.xml", 1, 5},
        {"61a-Lyrics.xml", 1, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        MnSheetMusic* sheet = importPath(sampleDir() + "/" + row.file);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->score()->staffCount(), row.staves);
        // Every staff of a sample must hold the same number of measures.
        for (int i = 0; i < sheet->score()->staffCount(); ++i)
            EXPECT_EQ(sheet->score()->staff(i)->measureCount(), row.measures);
    }
}

TEST_F(MusicXmlImport, SampleContents)
{
    // Time signatures.
    MnSheetMusic* sheet = importPath(sampleDir() + "/11a-TimeSignatures.xml");
    ASSERT_NE(sheet, nullptr);
    // Measure 2 is 4/4 written as the common-time sign; 3/2 and 5/4 are
    // held as common time.
    const int times[] = {2, 0, 2, 0, 4, 5, 1, 0, 8, 6, 10};
    // Each measure's time code is compared with the expected value, for all 11 measures.
    for (int m = 0; m < 11; ++m)
        EXPECT_EQ(definitionOfMeasure(sheet->score()->staff(0), m)->time(), times[m]) << "11a measure " << m + 1;

    // Clefs; percussion names no line.
    sheet = importPath(sampleDir() + "/12a-Clefs.xml");
    ASSERT_NE(sheet, nullptr);
    const int clefs[] = {MnClefTreble, MnClefAlto, MnClefTenor, MnClefBass, MnClefPercussion,
                         MnClefTreble, MnClefBass, MnClefTreble};
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(definitionOfMeasure(sheet->score()->staff(0), m)->clef(), clefs[m]) << "12a measure " << m + 1;

    // Keys beyond seven fifths are left out.
    sheet = importPath(sampleDir() + "/13a-KeySignatures.xml");
    ASSERT_NE(sheet, nullptr);
    // Measure 1 opens with key 0, measure 9 holds -7 and the last measure, 46, holds 7.
    EXPECT_EQ(definitionOfMeasure(sheet->score()->staff(0), 0)->key(), 0);
    EXPECT_EQ(definitionOfMeasure(sheet->score()->staff(0), 8)->key(), -7);
    EXPECT_EQ(definitionOfMeasure(sheet->score()->staff(0), 45)->key(), 7);

    // A piano part without list groups.
    sheet = importPath(sampleDir() + "/43a-PianoStaff.xml");
    ASSERT_NE(sheet, nullptr);
    // The piano part's two staves must form a single part group, with treble above bass.
    ASSERT_EQ(sheet->score()->partGroupCount(), 1);
    EXPECT_EQ(utf8(sheet->score()->partGroup(0)->name()), "MusicXML Part");
    EXPECT_EQ(sheet->score()->staff(0)->clef(), MnClefTreble);
    EXPECT_EQ(sheet->score()->staff(1)->clef(), MnClefBass);

    // Voltas.
    sheet = importPath(sampleDir() + "/45b-RepeatWithAlternatives.xml");
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    // Measure 2 holds the first ending, closed, with an end repeat. Measure 3 holds the second
    // ending, left open, and the final bar falls on measure 4.
    EXPECT_EQ(staff->measure(1)->voltaMask(), 1);
    EXPECT_TRUE(staff->measure(1)->isVoltaClosed());
    EXPECT_EQ(staff->measure(1)->barline(), MnBarlineEndRepeat);
    EXPECT_EQ(staff->measure(2)->voltaMask(), 2);
    EXPECT_FALSE(staff->measure(2)->isVoltaClosed());
    EXPECT_EQ(staff->measure(3)->barline(), MnBarlineFinal);

    // Bar lines.
    sheet = importPath(sampleDir() + "/46a-Barlines.xml");
    ASSERT_NE(sheet, nullptr);
    for (int m = 0; m < 13; ++m) {
        // Only measures 6 and 7 carry a double bar and a final bar; the rest stay single.
        const int expected = m == 5 ? MnBarlineDouble : m == 6 ? MnBarlineFinal : MnBarlineSingle;
        EXPECT_EQ(sheet->score()->staff(0)->measure(m)->barline(), expected) << "46a measure " << m + 1;
    }

    // Page layout.
    sheet = importPath(sampleDir() + "/52a-PageLayout.xml");
    ASSERT_NE(sheet, nullptr);
    // Paper and page sizes are compared as the sheet stores them, with landscape set.
    EXPECT_EQ(sheet->paperWidth(), 160);
    EXPECT_EQ(sheet->paperHeight(), 90);
    EXPECT_TRUE(sheet->isLandscape());
    EXPECT_EQ(sheet->pageWidth(), 160);
    // To the nearest millimetre: 14.996 mm is 15.
    EXPECT_EQ(sheet->storedLeftMargin(), 15);
    EXPECT_EQ(sheet->storedRightMargin(), 20);
    EXPECT_EQ(sheet->storedTopMargin(), 5);
    EXPECT_EQ(sheet->storedBottomMargin(), 7);
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(sheet->score()->staff(0)->measure(m)->systemBreak(), m == 1 ? MnSystemBreakSystem : 0) << m;

    // Credits.
    sheet = importPath(sampleDir() + "/51a-Header-Credits.xml");
    ASSERT_NE(sheet, nullptr);
    // The title's two words make one credit.
    ASSERT_EQ(sheet->creditCount(), 8);
    // Every credit must be on page 0 except the one whose text is 2a, which must be on page 1.
    for (int i = 0; i < 8; ++i) {
        const bool second = utf8(sheet->credit(i)->text()) == "2a";
        EXPECT_EQ(sheet->credit(i)->page(), second ? 1 : 0) << utf8(sheet->credit(i)->text());
    }
}
