#include "IeMusicXmlImportSupport.h"

#include "interchange/ExportedMusicXml.h"
#include "playback/MpMIDI.h"
#include "playback/MpMidiTrack.h"

#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnTicks.h"
#include "render/ReTablature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Small files of tests/data read as a user meets them: imported, exported
// to MusicXML (which must validate) and imported again, and played through
// our MIDI export read back. What the user hears and sees must agree at
// every step.

namespace
{
std::string faultFile(const std::string& name)
{
    return std::string(QRV_TEST_DATA_DIR) + "/musicxml-faults/" + name;
}

// The notes our MIDI export sounds, as "quarter:key" (quarters from the
// start, MIDI keys) in time and key order, over every channel.
std::vector<std::string> midiNotes(MnScore* score)
{
    BcArray<unsigned char> bytes;
    EXPECT_TRUE(MpMIDI().buildFile(score, bytes));
    MpMidiFile file;
    EXPECT_TRUE(readMidiFile(bytes, file)) << file.error;
    std::vector<std::pair<long long, int>> sorted;
    for (const MpMidiNote& note : file.notes())
        sorted.emplace_back(note.on, note.key);
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> notes;
    for (const auto& [on, key] : sorted) {
        const long long quarters = on / MpMIDI::division;
        const long long rest = on % MpMIDI::division;
        notes.push_back(std::to_string(quarters) + (rest ? "+" + std::to_string(rest) : "") + ":" +
                        std::to_string(key));
    }
    return notes;
}

// The time signatures our MIDI export writes, as "quarter:3/4".
std::vector<std::string> midiMeters(MnScore* score)
{
    BcArray<unsigned char> bytes;
    EXPECT_TRUE(MpMIDI().buildFile(score, bytes));
    MpMidiFile file;
    EXPECT_TRUE(readMidiFile(bytes, file)) << file.error;
    std::vector<std::string> meters;
    for (const MpMidiEvent& event : file.metaEvents(0x58))
        meters.push_back(std::to_string(event.time / MpMIDI::division) + ":" + std::to_string(event.bytes[3]) + "/" +
                         std::to_string(1 << event.bytes[4]));
    return meters;
}

// The lengths of the staff's measures in eighths.
std::vector<int> measureEighths(const MnStaff* staff)
{
    std::vector<int> eighths;
    for (int m = 0; m < staff->measureCount(); ++m)
        eighths.push_back(staff->measure(m)->length() / (MnTicksQuarter / 2));
    return eighths;
}

int keyAt(const MnStaff* staff, int measureIndex)
{
    return staff->definitionAt(staff->measureStartTime(measureIndex), false)->key();
}

// Per measure: each chord's ratio, "-" outside a tuplet, and its onset in
// 1/420 of a quarter; with values, its written value in the same unit and
// "r" for a rest.
std::string tupletsOf(const MnStaff* staff, bool values = false)
{
    std::string text;
    for (int m = 0; m < staff->measureCount(); ++m) {
        const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
        text += m > 0 ? " |" : "";
        for (int c = 0; c < chords.count(); ++c) {
            const MnChord* chord = chords[c];
            text += " " + (chord->actual() > 1 ? std::to_string(chord->actual()) + ":" + std::to_string(chord->normal())
                                               : std::string("-"));
            if (values)
                text += "/" + std::to_string(chord->duration() * 420LL / MnTicksQuarter) + (chord->isRest() ? "r" : "");
            text += "@" + std::to_string(chord->time() * 420LL / MnTicksQuarter);
        }
    }
    return text;
}

class InterchangeFixtures : public MusicXmlImport
{
protected:
    // The sheet exported (and checked against the schema) and read back;
    // the message of the second import in message.
    MnSheetMusic* exportedAndBack(MnSheetMusic* sheet, const std::string& name, std::string& message)
    {
        ExportedMusicXml file(sheet, nullptr, name);
        if (!file.exported)
            return nullptr;
        return importWithMessage(file.path, message);
    }
};
} // namespace

// A clarinet in B-flat sounds a tone below its written notes, a horn in F a
// fifth below: the score holds them at concert pitch, keys included, and
// the export and the MIDI file sound what the composer wrote.
TEST_F(InterchangeFixtures, TransposingPartsComeInAtConcertPitch)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultFile("transposing-parts.musicxml"), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "Clarinet in B-flat: shown at concert pitch\nHorn in F: shown at concert pitch");
    const std::vector<std::string> sounding = {" D4 E4 F#4 B4 | G#4", " F4 C4 | F4", " D4 | G#4"};
    // Written D major and F major for the clarinet, C major for the horn.
    const std::vector<std::vector<int>> keys = {{0, -3}, {-1, -1}, {0, 0}};
    auto expectConcert = [&](MnScore* score) {
        ASSERT_EQ(score->staffCount(), 3);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(staffPitches(score->staff(s)), sounding[s]) << "staff " << s;
            for (int m = 0; m < 2; ++m)
                EXPECT_EQ(keyAt(score->staff(s), m), keys[s][m]) << "staff " << s << " measure " << m;
        }
    };
    expectConcert(sheet->score());
    EXPECT_EQ(midiNotes(sheet->score()), (std::vector<std::string>{"0:62", "0:62", "0:65", "1:64", "2:60", "2:66",
                                                                     "3:71", "4:65", "4:68", "4:68"}));

    // Our export writes concert pitch, and reads back so, without a word.
    MnSheetMusic* back = exportedAndBack(sheet, "transposing-parts", message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(message, "");
    expectConcert(back->score());
}

// A player who changes from a clarinet in B-flat to one in A keeps the key
// each staff wrote, now sounding a minor third below it: a key written for
// one staff by its number counts as much as one written for the part.
TEST_F(InterchangeFixtures, AChangedTranspositionKeepsEachStaffsWrittenKey)
{
    const std::string bFlat = "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
    const std::string inA = "<attributes><transpose><diatonic>-2</diatonic><chromatic>-3</chromatic></transpose>"
                            "</attributes>";
    const std::string meter = "<time><beats>1</beats><beat-type>4</beat-type></time>";
    auto quarter = [](int staff) {
        return "<note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration><staff>" +
               std::to_string(staff) + "</staff></note>";
    };
    // Written D major; on two staves, G major above and F major below.
    const std::string clarinet =
        measure("1", "<attributes><divisions>1</divisions><key number=\"1\"><fifths>2</fifths></key>" + meter +
                         bFlat + "</attributes>" + quarter(1)) +
        measure("2", inA + quarter(1));
    const std::string twoStaves =
        measure("1", "<attributes><divisions>1</divisions><key number=\"1\"><fifths>1</fifths></key>"
                     "<key number=\"2\"><fifths>-1</fifths></key>" +
                         meter + "<staves>2</staves>" + bFlat +
                         "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>" + quarter(1) +
                         backup(1) + quarter(2)) +
        measure("2", inA + quarter(1) + backup(1) + quarter(2));
    MnSheetMusic* sheet = importText(scoreText(
        "", "<score-part id=\"P1\"><part-name>Clarinet</part-name></score-part>"
            "<score-part id=\"P2\"><part-name>Bass clarinet</part-name></score-part>",
        "<part id=\"P1\">" + clarinet + "</part><part id=\"P2\">" + twoStaves + "</part>"));
    ASSERT_NE(sheet, nullptr);
    MnScore* score = sheet->score();
    ASSERT_EQ(score->staffCount(), 3);
    // Concert C then B major; E-flat then E major; A-flat then D major.
    const std::vector<std::vector<int>> keys = {{0, 5}, {-1, 4}, {-3, 2}};
    for (int s = 0; s < 3; ++s) {
        for (int m = 0; m < 2; ++m)
            EXPECT_EQ(keyAt(score->staff(s), m), keys[s][m]) << "staff " << s << " measure " << m;
    }
}

// Players of a section named by number alone are named by their staves
// too, so the message says which parts moved to concert pitch.
TEST_F(InterchangeFixtures, PartsNamedByNumberAreNamedByTheirStaves)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultFile("horns-named-by-number.musicxml"), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "Staff 2 (1): shown at concert pitch\nStaff 3 (2): shown at concert pitch");
    ASSERT_EQ(sheet->score()->staffCount(), 3);
    EXPECT_EQ(staffPitches(sheet->score()->staff(1)), " C4");
    EXPECT_EQ(staffPitches(sheet->score()->staff(2)), " A3");
}

// Intervals no instrument plays are damage: the file is refused with the
// value named, rather than read at a pitch the file does not mean.
TEST_F(InterchangeFixtures, TransposeValuesThatAreNoInterval)
{
    for (const char* chromatic : {"-2.5", "200", "x"}) {
        SCOPED_TRACE(chromatic);
        const std::string xml = onePart(
            std::string("<measure number=\"1\"><attributes><divisions>1</divisions><transpose><chromatic>") +
            chromatic +
            "</chromatic></transpose></attributes><note><pitch><step>C</step><octave>4</octave></pitch>"
            "<duration>4</duration></note></measure>");
        IeMusicXmlImporter importer;
        EXPECT_FALSE(importer.importFile(BcString(writeFile(xml).c_str())));
        EXPECT_NE(utf8(importer.errorText).find(std::string("transpose ") + chromatic + " in part P1"),
                  std::string::npos)
            << utf8(importer.errorText);
    }
}

// A quarter of one and a half divisions: every duration is read in that
// unit, not in whole divisions.
TEST_F(InterchangeFixtures, FractionalDivisionsKeepEveryNoteAtItsTime)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultFile("divisions-fraction.musicxml"), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "");
    auto expectHalves = [](MnScore* score) {
        const MnStaff* staff = score->staff(0);
        EXPECT_EQ(staffPitches(staff), " C5 D5 | E5 | F5");
        ASSERT_EQ(staff->measureCount(), 3);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(staff->measure(m)->length(), 4 * MnTicksQuarter) << "measure " << m;
    };
    expectHalves(sheet->score());
    EXPECT_EQ(midiNotes(sheet->score()), (std::vector<std::string>{"0:72", "2:74", "4:76", "10:77"}));
    MnSheetMusic* back = exportedAndBack(sheet, "divisions-fraction", message);
    ASSERT_NE(back, nullptr);
    expectHalves(back->score());
}

// A pickup and the short bar that completes it belong to the piece's
// meter: the export writes that meter once, marks the pickup as no bar of
// its own, and our MIDI export writes no meter of the pickup's length.
TEST_F(InterchangeFixtures, PickupsStayShortBarsUnderThePiecesMeter)
{
    struct Row
    {
        const char* file;
        std::vector<int> eighths;
        std::string time;   // beats/beat-type of the one time element
        std::vector<std::string> midi;
    };
    const std::vector<Row> rows = {
        {"pickup-3-4.musicxml", {2, 6, 6, 4}, "3/4", {"0:3/4"}},
        {"pickup-7-8.musicxml", {1, 7, 7}, "7/8", {"0:7/8"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string message;
        MnSheetMusic* sheet = importWithMessage(faultFile(row.file), message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(measureEighths(sheet->score()->staff(0)), row.eighths);
        EXPECT_EQ(midiMeters(sheet->score()), row.midi);

        ExportedMusicXml file(sheet, nullptr, std::string("pickup-") + row.file);
        ASSERT_TRUE(file.exported);
        const std::vector<const TiXmlElement*> times = file.select("part/measure/attributes/time");
        ASSERT_EQ(times.size(), 1u);
        EXPECT_EQ(childText(times[0], "beats") + "/" + childText(times[0], "beat-type"), row.time);
        const std::vector<const TiXmlElement*> measures = file.select("part/measure");
        ASSERT_EQ(measures.size(), row.eighths.size());
        for (size_t m = 0; m < measures.size(); ++m) {
            const char* implicit = measures[m]->Attribute("implicit");
            EXPECT_EQ(implicit ? std::string(implicit) : "", m == 0 ? "yes" : "") << "measure " << m;
        }
        MnSheetMusic* back = importWithMessage(file.path, message);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(measureEighths(back->score()->staff(0)), row.eighths);
        EXPECT_EQ(staffPitches(back->score()->staff(0)), staffPitches(sheet->score()->staff(0)));
    }
}

// The tuplets the score holds come in with their ratios, and our own export
// of them reads back: a program reads what it writes.
TEST_F(InterchangeFixtures, TupletsOfEveryCountTheScoreHolds)
{
    const std::string expected =
        " 5:4@0 5:4@84 5:4@168 5:4@252 5:4@336 6:4@420 6:4@490 6:4@560 6:4@630 6:4@700 6:4@770 7:4@840 7:4@900 "
        "7:4@960 7:4@1020 7:4@1080 7:4@1140 7:4@1200 3:2@1260 3:2@1400 3:2@1540 | 2:3@0 2:3@315 2:3@630 2:3@945";
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultFile("tuplets-of-every-count.musicxml"), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "");
    EXPECT_EQ(tupletsOf(sheet->score()->staff(0)), expected);
    EXPECT_EQ(staffPitches(sheet->score()->staff(0)),
              " C5 D5 E5 F5 G5 C5 D5 E5 F5 G5 A5 C5 D5 E5 F5 G5 A5 B5 C5 D5 E5 | C5 D5 E5 F5");

    MnSheetMusic* back = exportedAndBack(sheet, "tuplets-of-every-count", message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(message, "");
    EXPECT_EQ(tupletsOf(back->score()->staff(0)), expected);
}

// A tuplet comes in in the file's ratio, or an equal one the score holds,
// with every note at its written value. Another ratio of up to nine notes
// comes in over the same time in the ratio the score has for that count,
// its notes written with other values but sounding as the file's, and the
// user is told; the tuplets that read back from our export are the same.
TEST_F(InterchangeFixtures, TupletsOfEveryRatioComeInOrAreNamed)
{
    // Durations in 1/420 of a quarter.
    auto n = [](const char* step, int duration, int actual, int normal, const std::string& more = "",
                const char* type = "eighth") {
        return "<note><pitch><step>" + std::string(step) + "</step><octave>5</octave></pitch><duration>" +
               std::to_string(duration) + "</duration><type>" + type + "</type><time-modification><actual-notes>" +
               std::to_string(actual) + "</actual-notes><normal-notes>" + std::to_string(normal) +
               "</normal-notes>" + more + "</time-modification></note>";
    };
    auto plain = [](const char* step, int duration) {
        return "<note><pitch><step>" + std::string(step) + "</step><octave>4</octave></pitch><duration>" +
               std::to_string(duration) + "</duration></note>";
    };
    auto meter = [](int beats, int beatType) {
        return "<attributes><divisions>420</divisions><time><beats>" + std::to_string(beats) + "</beats><beat-type>" +
               std::to_string(beatType) + "</beat-type></time></attributes>";
    };
    auto repeated = [](int count, const std::function<std::string(const char*)>& one) {
        static const char* const steps[] = {"C", "D", "E", "F", "G", "A", "B", "C", "D", "E"};
        std::string notes;
        for (int i = 0; i < count; ++i)
            notes += one(steps[i]);
        return notes;
    };
    const std::string eighthType = "<normal-type>eighth</normal-type>";
    // The note with a tuplet mark of the type.
    auto marked = [](const std::string& note, const char* type) {
        return note.substr(0, note.size() - 7) + "<notations><tuplet type=\"" + type + "\"/></notations></note>";
    };
    struct Row
    {
        const char* name;
        std::string music;
        std::string tuplets; // tupletsOf with values
        std::string message;
    };
    const std::vector<Row> rows = {
        {"4:2 quarters: plain eighths",
         meter(2, 4) + repeated(4, [&](const char* s) { return n(s, 105 * 2, 4, 2, "", "quarter"); }),
         " -/210@0 -/210@210 -/210@420 -/210@630",
         "4:2 tuplets in measure 1 of Flute: 4 notes written with other values, sounding as written"},
        {"4:1 quarters: plain sixteenths",
         meter(2, 4) + repeated(4, [&](const char* s) { return n(s, 105, 4, 1, "", "quarter"); }) + plain("C", 420),
         " -/105@0 -/105@105 -/105@210 -/105@315 -/420@420",
         "4:1 tuplets in measure 1 of Flute: 4 notes written with other values, sounding as written"},
        {"7:3 quarters: seven eighths in the time of six",
         meter(3, 4) + repeated(7, [&](const char* s) { return n(s, 180, 7, 3, "", "quarter"); }),
         " 7:6/210@0 7:6/210@180 7:6/210@360 7:6/210@540 7:6/210@720 7:6/210@900 7:6/210@1080",
         "7:3 tuplets in measure 1 of Flute: 7 notes written with other values, sounding as written"},
        {"6:2 quarters: a sextuplet of eighths",
         meter(2, 4) + repeated(6, [&](const char* s) { return n(s, 140, 6, 2, "", "quarter"); }),
         " 6:4/210@0 6:4/210@140 6:4/210@280 6:4/210@420 6:4/210@560 6:4/210@700",
         "6:2 tuplets in measure 1 of Flute: 6 notes written with other values, sounding as written"},
        {"7:8 thirty-seconds: seven sixteenths in the time of four",
         meter(2, 4) + repeated(7, [&](const char* s) { return n(s, 60, 7, 8, "", "32nd"); }) + plain("C", 420),
         " 7:4/105@0 7:4/105@60 7:4/105@120 7:4/105@180 7:4/105@240 7:4/105@300 7:4/105@360 -/420@420",
         "7:8 tuplets in measure 1 of Flute: 7 notes written with other values, sounding as written"},
        {"10:8 sixteenths: two quintuplets, as written",
         meter(2, 4) + repeated(10, [&](const char* s) { return n(s, 84, 10, 8, "", "16th"); }),
         " 5:4/105@0 5:4/105@84 5:4/105@168 5:4/105@252 5:4/105@336 5:4/105@420 5:4/105@504 5:4/105@588 "
         "5:4/105@672 5:4/105@756",
         ""},
        {"3:3 eighths: no tuplet",
         meter(2, 4) + repeated(3, [&](const char* s) { return n(s, 210, 3, 3); }) + plain("C", 210),
         " -/210@0 -/210@210 -/210@420 -/210@630", ""},
        {"5:4 sixteenths",
         meter(2, 4) + repeated(5, [&](const char* s) { return n(s, 84, 5, 4, "", "16th"); }) + plain("C", 420),
         " 5:4/105@0 5:4/105@84 5:4/105@168 5:4/105@252 5:4/105@336 -/420@420", ""},
        {"3:2 eighths in 6/8",
         meter(6, 8) + repeated(3, [&](const char* s) { return n(s, 140, 3, 2); }) + plain("C", 210) +
             plain("D", 630),
         " 3:2/210@0 3:2/210@140 3:2/210@280 -/210@420 -/630@630", ""},
        {"a quarter and an eighth in a triplet of eighths",
         meter(2, 4) + n("C", 280, 3, 2, eighthType, "quarter") + n("D", 140, 3, 2, eighthType) + plain("C", 420),
         " 3:2/420@0 3:2/210@280 -/420@420", ""},
        // The score has one ratio to a chord: the notes of the inner tuplet
        // are named, their time stays a rest of the outer one.
        {"a triplet of eighths within a triplet of quarters",
         "<attributes><divisions>1260</divisions><time><beats>2</beats><beat-type>4</beat-type></time></attributes>" +
             n("C", 840, 3, 2, "", "quarter") +
             repeated(3, [&](const char* s) { return n(s, 280, 9, 4, eighthType); }) +
             n("D", 840, 3, 2, "", "quarter"),
         " 3:2/420@0 3:2/420r@280 3:2/420@560",
         "Tuplets within tuplets in measure 1 of Flute: 3 notes left out"},
        {"a grace note in a triplet takes no time",
         meter(2, 4) +
             "<note><grace/><pitch><step>B</step><octave>4</octave></pitch><type>eighth</type>"
             "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>"
             "</note>" +
             repeated(3, [&](const char* s) { return n(s, 140, 3, 2); }) + plain("C", 420),
         " -/210@0 3:2/210@0 3:2/210@140 3:2/210@280 -/420@420", ""},
        // Without a normal type, the tuplet's mark tells its span: the
        // time its notes take up to its stop, whatever its first note is.
        {"a quarter and an eighth in a marked triplet of eighths",
         meter(2, 4) + marked(n("C", 280, 3, 2, "", "quarter"), "start") + marked(n("D", 140, 3, 2), "stop") +
             plain("C", 420),
         " 3:2/420@0 3:2/210@280 -/420@420", ""},
        {"two sixteenths first in a marked triplet of eighths",
         meter(2, 4) + marked(n("C", 70, 3, 2, "", "16th"), "start") + n("D", 70, 3, 2, "", "16th") +
             n("E", 140, 3, 2) + marked(n("F", 140, 3, 2), "stop") + plain("C", 420),
         " 3:2/105@0 3:2/105@70 3:2/210@140 3:2/210@280 -/420@420", ""},
        {"a triplet across a gap of its voice",
         meter(2, 4) + n("C", 140, 3, 2) + "<forward><duration>140</duration></forward>" + n("E", 140, 3, 2) + plain("C", 420),
         " 3:2/210@0 3:2/210r@140 3:2/210@280 -/420@420", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string message;
        MnSheetMusic* sheet = importWithMessage(writeFile(onePart(measure("1", row.music))), message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(message, row.message);
        const MnStaff* staff = sheet->score()->staff(0);
        EXPECT_EQ(tupletsOf(staff, true).substr(0, tupletsOf(staff, true).find(" |")), row.tuplets);
        MnSheetMusic* back = exportedAndBack(sheet, "tuplet-ratios", message);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(message, "");
        EXPECT_EQ(tupletsOf(back->score()->staff(0), true), tupletsOf(staff, true));
    }
}

// Single notes tied on into the notes of a later chord: every tie is
// written with its start, and playback holds each note into the chord
// rather than striking it again there.
TEST_F(InterchangeFixtures, TiesFromSingleNotesIntoALaterChord)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultFile("ties-into-a-chord.musicxml"), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "");
    // The tied notes as "pitch:onset-end" in quarters.
    BcArray<unsigned char> bytes;
    ASSERT_TRUE(MpMIDI().buildFile(sheet->score(), bytes));
    MpMidiFile midi;
    ASSERT_TRUE(readMidiFile(bytes, midi)) << midi.error;
    std::vector<std::string> sounded;
    for (const MpMidiNote& note : midi.notes())
        sounded.push_back(std::to_string(note.key) + ":" + std::to_string(note.on / MpMIDI::division) + "-" +
                          std::to_string(note.off / MpMIDI::division));
    EXPECT_EQ(sounded, (std::vector<std::string>{"60:0-8", "64:1-8", "67:2-8", "74:3-4"}));

    ExportedMusicXml file(sheet, nullptr, "ties-into-a-chord");
    ASSERT_TRUE(file.exported);
    std::vector<std::string> ties;
    for (const TiXmlElement* note : file.notes()) {
        for (const TiXmlElement* tie : file.select("notations/tied", note))
            ties.push_back(childText(note->FirstChildElement("pitch"), "step") + " " + tie->Attribute("type"));
    }
    EXPECT_EQ(ties, (std::vector<std::string>{"C start", "E start", "G start", "C stop", "E stop", "G stop"}));
    // The sounding ties agree with the drawn ones.
    std::vector<std::string> sounding;
    for (const TiXmlElement* note : file.notes()) {
        for (const TiXmlElement* tie : file.select("tie", note))
            sounding.push_back(childText(note->FirstChildElement("pitch"), "step") + " " + tie->Attribute("type"));
    }
    EXPECT_EQ(sounding, ties);
    MnSheetMusic* back = importWithMessage(file.path, message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(staffPitches(back->score()->staff(0)), staffPitches(sheet->score()->staff(0)));
}

// What another program needs to play and group the music goes out with it:
// the tempo's words beside its figure and the tempo to play, the part's
// instrument and program, the tuplet's bracket, and the sounds of the jumps
// our playback follows.
TEST_F(InterchangeFixtures, ExportCarriesWhatOtherProgramsPlay)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultFile("waltz-with-tempo-words.musicxml"), message);
    ASSERT_NE(sheet, nullptr);
    MnScore* score = sheet->score();
    EXPECT_EQ(utf8(score->tempo(0)->text()), "Tempo di valse");
    EXPECT_EQ(score->tempo(0)->beatsPerMinute(), 160);
    EXPECT_EQ(score->part(0)->instrument(), 6); // the violin
    MnStaff* staff = score->staff(0);
    ASSERT_EQ(staff->measureCount(), 3);
    staff->measure(1)->setRepeatJump(MnRepeatJumpFine);
    staff->measure(2)->setRepeatJump(MnRepeatJumpDaCapoAlFine);

    ExportedMusicXml file(sheet, nullptr, "waltz-with-tempo-words");
    ASSERT_TRUE(file.exported);
    std::vector<std::string> directions;
    for (const TiXmlElement* direction : file.select("part/measure/direction"))
        directions.push_back(compactContent(direction));
    EXPECT_EQ(directions,
              (std::vector<std::string>{
                  "direction-type(words=Tempo di valse) direction-type(metronome(beat-unit=quarter per-minute=160)) "
                  "sound[tempo=160]",
                  "direction-type(words=Fine) sound[fine=yes]",
                  "direction-type(words=D.C. al Fine) sound[dacapo=yes]"}));
    EXPECT_EQ(childLines(file.select("part-list")[0], "score-part"),
              "score-part[id=P1](part-name=Violin score-instrument[id=P1-I1](instrument-name=Violin) "
              "midi-instrument[id=P1-I1](midi-program=41))");
    std::vector<std::string> tuplets;
    for (const TiXmlElement* note : file.notes()) {
        for (const TiXmlElement* tuplet : file.select("notations/tuplet", note))
            tuplets.push_back(childText(note->FirstChildElement("pitch"), "step") + " " + tuplet->Attribute("type"));
    }
    EXPECT_EQ(tuplets, (std::vector<std::string>{"C start", "E stop"}));

    MnSheetMusic* back = importWithMessage(file.path, message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(utf8(back->score()->tempo(0)->text()), "Tempo di valse");
    EXPECT_EQ(back->score()->tempo(0)->beatsPerMinute(), 160);
    EXPECT_EQ(back->score()->part(0)->instrument(), 6);
    EXPECT_EQ(staffPitches(back->score()->staff(0)), staffPitches(staff));
}

namespace
{
// What a musician reads of the score: each staff's notes, its lines of
// words, the endings over each measure, and the frets of its tablature.
std::string scoreReading(MnScore* score)
{
    std::string text;
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        text += "staff " + std::to_string(s + 1) + ":" + staffPitches(staff) + "\n";
        const BcArray<MnLyric*>& lines = staff->lyricArray();
        for (int i = 0; i < lines.count(); ++i)
            text += "  words " + std::to_string(lines[i]->passThrough()) + ": " + utf8(lines[i]->text()) + "\n";
        if (MnTablature* tablature = staff->tablature()) {
            MnCache scope;
            text += "  frets:";
            for (int m = 0; m < staff->measureCount(); ++m) {
                std::vector<ReTablature::Fret> frets;
                int notes = 0;
                ReTablature::fretsOfMeasure(tablature, staff->measure(m), frets, notes);
                text += m > 0 ? " |" : "";
                for (const ReTablature::Fret& fret : frets)
                    text += " " + std::to_string(fret.string + 1) + "/" + std::to_string(fret.fret);
            }
            text += "\n";
        }
    }
    text += "endings:";
    for (int m = 0; m < score->staff(0)->measureCount(); ++m)
        text += " " + std::to_string(score->staff(0)->measure(m)->voltaMask());
    return text;
}
} // namespace

// A file written by hand from the format's definition: a sung line with a
// grace note, two verses and an elision, cue notes and endings (one
// numbered 12); a piano with chords in two voices of a staff; a guitar with
// its tablature. What the score cannot hold is named; exported and read
// again, the score reads the same and nothing more is named.
TEST_F(InterchangeFixtures, AHandWrittenSongComesBackAsRead)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultFile("hand-written-song.musicxml"), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "Cue notes in measure 2 of Voice: 2 notes left out\n"
                       "Endings numbered above 10 in measure 4 of Voice: 1 not kept\n"
                       "Clefs an octave down or up, shown without the octave in measure 1 of Guitar: 1 not kept");
    const std::string read = scoreReading(sheet->score());
    EXPECT_EQ(read, "staff 1: (B4) C5 D5 E5 | C5 B4 | C5 | D5\n"
                    "  words 2: Glo-ri-a\n"
                    // The elided syllables share a note, joined by a no-break
                    // space; the left-out cue notes part the line.
                    "  words 1: Hel-lo my\u00A0own dear\n"
                    "  words 1: friend\n"
                    "staff 2: C5+E5 D5+F5 F4+A4 G4+A4 A4+B4 G4+A4 | C5+E5 D5+F5 F4+A4 G4+A4 A4+B4 G4+A4 | "
                    "C5+E5 D5+F5 F4+A4 G4+A4 A4+B4 G4+A4 | C5+E5 D5+F5 F4+A4 G4+A4 A4+B4 G4+A4\n"
                    "staff 3: C3+G3 | C3+G3 | C3+G3 | C3+G3\n"
                    "staff 4: E2 B2 E3 G#3 | A2+E3+A3 C4 E4 A3 | D3 F#3 A3 D4 | E2+B2+E3+G#3+B3+E4\n"
                    "  frets: 3/1 4/2 5/2 6/0 | 1/0 2/1 3/2 3/2 4/2 5/0 | 2/3 3/2 4/0 4/4 | "
                    "1/0 2/0 3/1 4/2 5/2 6/0\n"
                    "endings: 0 1 6 0");
    MnSheetMusic* back = exportedAndBack(sheet, "hand-written-song", message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(message, "");
    EXPECT_EQ(scoreReading(back->score()), read);
}
