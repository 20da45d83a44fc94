/*
 * Checks that the MusicXML export writes measure attributes and barlines as expected: divisions,
 * key, time and clef from the staff, staff changes inside the score, and repeats, endings, segno
 * and coda. Each case builds an ExportTestSheet, edits its staff or measures, and exports it
 * through ExportedMusicXml under a name of its own. It then compares the one-line forms of the
 * selected elements with expected strings.
 */
#include "interchange/IeMusicXmlExporter.h"

#include "foundation/BcString.h"
#include "model/MnStaffChange.h"

#include "interchange/ExportTestSheet.h"
#include "interchange/ExportedMusicXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The attributes of the part's measures, one line each, in file order.
std::vector<std::string> attributeLines(const ExportedMusicXml& file, int part)
{
    std::vector<std::string> lines;
    // part counts from 1, so part 1 is index 0 of the selected parts; it must lie between 1 and
    // the number of parts.
    const TiXmlElement* element = file.select("part")[part - 1];
    for (const TiXmlElement* attributes : file.select("measure/attributes", element))
        lines.push_back(elementLine(attributes));
    return lines;
}

} // namespace

TEST(IeMusicXmlExporterAttributes, TheStaffDefinitionWritesItAll)
{
    // Each row sets the time type, clef and key of a single staff and gives the only attributes
    // element its first measure should carry.
    const struct
    {
        int timeType;
        int clef;
        int key;
        const char* attributes;
    } rows[] = {
        {MnTimeCommon, MnClefTreble, 0,
         "attributes(divisions=1 key(fifths=0) time[symbol=common](beats=4 beat-type=4) "
         "clef[number=1](sign=G line=2))"},
        {MnTime4_4, MnClefBass, -3,
         "attributes(divisions=1 key(fifths=-3) time(beats=4 beat-type=4) clef[number=1](sign=F line=4))"},
        {MnTimeCut, MnClefAlto, 7,
         "attributes(divisions=1 key(fifths=7) time[symbol=cut](beats=2 beat-type=2) clef[number=1](sign=C line=3))"},
        {MnTime6_8, MnClefTenor, 2,
         "attributes(divisions=1 key(fifths=2) time(beats=6 beat-type=8) clef[number=1](sign=C line=4))"},
        {MnTime12_8, MnClefTreble, 0,
         "attributes(divisions=1 key(fifths=0) time(beats=12 beat-type=8) clef[number=1](sign=G line=2))"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attributes);
        // One staff and one measure, with the row's time type.
        ExportTestSheet sheet(1, 1, row.timeType);
        MnStaff* staff = sheet.score->staff(0);
        ASSERT_TRUE(staff->setClef(row.clef));
        ASSERT_TRUE(staff->setKey(row.key));
        // The name carries the time type, so each row exports to a file of its own.
        ExportedMusicXml file(&sheet.sheet, nullptr, "attributes-" + std::to_string(row.timeType));
        // Divisions 1 and up: the rest that fills the measure is whole.
        std::vector<std::string> lines = attributeLines(file, 1);
        ASSERT_EQ(lines.size(), 1u);
        std::string expected = row.attributes;
        // The exporter chooses the divisions, so they are read back from the file and patched into
        // the expected line, and only the other fields are compared.
        const std::string divisions = childText(file.select("part/measure/attributes")[0], "divisions");
        // "divisions=1" is 11 characters; if the file says 4, it becomes "divisions=4". Every row
        // contains that text, so find never misses.
        expected.replace(expected.find("divisions=1"), 11, "divisions=" + divisions);
        EXPECT_EQ(lines[0], expected);
    }
}

TEST(IeMusicXmlExporterAttributes, AStaffChangeWritesOnlyWhatItChanges)
{
    // One staff with three measures in the default time, which the four quarters per measure below
    // fill.
    ExportTestSheet sheet(1, 3);
    MnStaff* staff = sheet.score->staff(0);
    // Voice 0 gets four quarter notes in every measure.
    for (int i = 0; i < 3; ++i) {
        for (int beat = 0; beat < 4; ++beat)
            addNote(sheet.measure(0, i), 0, beat * MnTicksQuarter, MnTicksQuarter);
    }
    // A key at measure 2; a clef at the third beat of measure 3, where the
    // second voice also starts a chord.
    addNote(sheet.measure(0, 2), 1, 0, MnTicksHalf);
    // Voice 1 in measure 3 holds two half notes, so a chord of that voice starts at the third
    // beat.
    addNote(sheet.measure(0, 2), 1, MnTicksHalf, MnTicksHalf);
    // The first change inserted is change(0) and the second is change(1); here their times are
    // also in that order.
    ASSERT_TRUE(staff->insertStaffChange(sheet.measure(0, 1)->startTime()));
    ASSERT_TRUE(staff->change(0)->setKey(-2));
    // Half a measure after the start of measure 3 is its third beat.
    ASSERT_TRUE(staff->insertStaffChange(sheet.measure(0, 2)->startTime() + MnTicksHalf));
    ASSERT_TRUE(staff->change(1)->setClef(MnClefBass));
    ExportedMusicXml file(&sheet.sheet, nullptr, "attributes-changes");

    std::vector<const TiXmlElement*> measures = file.select("part/measure");
    ASSERT_EQ(measures.size(), 3u);
    // The key is the only thing that changes, so clef and time stay out of measure 2's attributes.
    EXPECT_EQ(childLines(measures[1], "attributes"), "attributes(key(fifths=-2))");
    // The attributes come before the notes, and the barline comes last.
    EXPECT_EQ(childNames(measures[1]), "attributes note note note note barline");
    // Both voices tell it at their chord of that time.
    EXPECT_EQ(childLines(measures[2], "attributes"),
              "attributes(clef[number=1](sign=F line=4)) | attributes(clef[number=1](sign=F line=4))");
    // Voice 0 writes two notes, the clef, and two more notes. The backup returns to the start of
    // the measure, then voice 1 writes a half note, the clef, and its second half note.
    EXPECT_EQ(childNames(measures[2]), "note note attributes note note backup note attributes note barline");
}

TEST(IeMusicXmlExporterAttributes, ATimeChangeWritesItsTime)
{
    // Two measures in the default time, with 3/4 from measure 2 on.
    ExportTestSheet sheet(1, 2);
    MnStaff* staff = sheet.score->staff(0);
    ASSERT_TRUE(staff->insertStaffChange(sheet.measure(0, 1)->startTime()));
    ASSERT_TRUE(staff->change(0)->setTime(MnTime3_4));
    ExportedMusicXml file(&sheet.sheet, nullptr, "attributes-time");
    // The 4/4 measure from there on is re-barred into 3/4 ones.
    std::vector<const TiXmlElement*> measures = file.select("part/measure");
    // Re-barring can add measures, so only a lower bound is checked.
    ASSERT_GE(measures.size(), 2u);
    // Only the time is written, not key or clef.
    EXPECT_EQ(childLines(measures[1], "attributes"), "attributes(time(beats=3 beat-type=4))");
}

namespace {

// One barline case: a traced name, the staff and measure counts, an edit applied to the sheet, and
// the expected barlines. Each expected entry is one measure's barlines joined by " | ", or empty
// when it has none.
struct BarlineRow
{
    const char* name;
    int staves;
    int measures;
    std::function<void(ExportTestSheet&)> write;
    // The barlines of each measure of each part, part by part.
    std::vector<std::string> barlines;
};

// Sets the same on the measure of every staff, as the editor does.
void forColumn(ExportTestSheet& sheet, int index, const std::function<void(MnMeasure*)>& apply)
{
    // Without this, only the measure of staff 0 would carry the setting.
    for (int s = 0; s < sheet.score->staffCount(); ++s)
        apply(sheet.measure(s, index));
}

} // namespace

TEST(IeMusicXmlExporterAttributes, BarlinesRepeatsEndingsSegnoAndCoda)
{
    // The plain right barline that closes a measure with nothing else on it.
    const std::string regular = "barline[location=right](bar-style=regular)";
    // A start repeat writes this on the left of the measure after the one that holds it.
    const std::string forward = "barline[location=left](bar-style=heavy-light repeat[direction=forward])";
    const BarlineRow rows[] = {
        {"a plain measure", 1, 1, [](ExportTestSheet&) {}, {regular}},
        {"double and final", 1, 2,
         [](ExportTestSheet& s) {
             // Double gives light-light and final gives light-heavy, both on the right.
             s.measure(0, 0)->setBarline(MnBarlineDouble);
             s.measure(0, 1)->setBarline(MnBarlineFinal);
         },
         {"barline[location=right](bar-style=light-light)", "barline[location=right](bar-style=light-heavy)"}},
        {"a start repeat opens the next measure", 1, 2,
         [](ExportTestSheet& s) { s.measure(0, 0)->setBarline(MnBarlineStartRepeat); }, {"", forward + " | " + regular}},
        {"an end repeat, then an end and start repeat", 1, 3,
         [](ExportTestSheet& s) {
             // An end repeat puts a backward repeat on the right. An end-and-start repeat adds a
             // forward repeat at the left of the next measure.
             s.measure(0, 0)->setBarline(MnBarlineEndRepeat);
             s.measure(0, 1)->setBarline(MnBarlineEndStartRepeat);
         },
         {"barline[location=right](bar-style=light-heavy repeat[direction=backward])",
          "barline[location=right](bar-style=light-heavy repeat[direction=backward])", forward + " | " + regular}},
        {"a closed first-time bar, then an open second-time bar, in the first part only", 2, 2,
         [](ExportTestSheet& s) {
             forColumn(s, 0, [](MnMeasure* m) {
                 // Mask 1 is ending 1; closed makes it stop, while the open second ending below
                 // gets discontinue. The second part gets no ending at all.
                 m->setVoltaMask(1);
                 m->setVoltaClosed(true);
             });
             forColumn(s, 1, [](MnMeasure* m) { m->setVoltaMask(2); });
         },
         {"barline[location=left](ending[number=1,type=start]=1.) | "
          "barline[location=right](bar-style=regular ending[number=1,type=stop])",
          "barline[location=left](ending[number=2,type=start]=2.) | "
          "barline[location=right](bar-style=regular ending[number=2,type=discontinue])",
          regular, regular}},
        {"endings 1 and 2 with a text of their own, endings 1 and 3", 1, 2,
         [](ExportTestSheet& s) {
             // Mask 3 covers endings 1 and 2, and mask 5 covers 1 and 3. With no text of its own,
             // the default text reads "1. 3.".
             s.measure(0, 0)->setVoltaMask(3);
             s.measure(0, 0)->setVoltaClosed(true);
             ASSERT_TRUE(s.measure(0, 0)->setVoltaText(BcString("1.-2.")));
             s.measure(0, 1)->setVoltaMask(5);
         },
         {"barline[location=left](ending[number=1, 2,type=start]=1.-2.) | "
          "barline[location=right](bar-style=regular ending[number=1, 2,type=stop])",
          "barline[location=left](ending[number=1, 3,type=start]=1. 3.) | "
          "barline[location=right](bar-style=regular ending[number=1, 3,type=discontinue])"}},
        {"an ending of two measures starts at its first and stops at its last", 1, 4,
         [](ExportTestSheet& s) {
             // Ending 1 spans measures 1 and 2, so the start goes at the left of measure 1 and the
             // stop at the right of measure 2, with only a regular barline in between.
             s.measure(0, 0)->setVoltaMask(1);
             s.measure(0, 1)->setVoltaMask(1);
             s.measure(0, 1)->setVoltaClosed(true);
             s.measure(0, 2)->setVoltaMask(2);
             s.measure(0, 3)->setVoltaMask(2);
         },
         {"barline[location=left](ending[number=1,type=start]=1.) | " + regular,
          "barline[location=right](bar-style=regular ending[number=1,type=stop])",
          "barline[location=left](ending[number=2,type=start]=2.) | " + regular,
          "barline[location=right](bar-style=regular ending[number=2,type=discontinue])"}},
        {"an ending over a start repeat keeps its right barline", 1, 2,
         [](ExportTestSheet& s) {
             // The ending's right barline carries its discontinue with no bar style, and the
             // repeat moves to measure 2.
             s.measure(0, 0)->setVoltaMask(1);
             s.measure(0, 0)->setBarline(MnBarlineStartRepeat);
         },
         {"barline[location=left](ending[number=1,type=start]=1.) | "
          "barline[location=right](ending[number=1,type=discontinue])",
          forward + " | " + regular}},
        {"segno and coda in the first part only, with a repeat", 2, 3,
         [](ExportTestSheet& s) {
             // The forward repeat lands at the left of measure 2, where the first part joins it
             // with the segno. The coda goes on measure 3's left in that part only.
             forColumn(s, 0, [](MnMeasure* m) { m->setBarline(MnBarlineStartRepeat); });
             forColumn(s, 1, [](MnMeasure* m) { m->setRepeatMarker(MnRepeatMarkerSegno); });
             forColumn(s, 2, [](MnMeasure* m) { m->setRepeatMarker(MnRepeatMarkerCoda); });
         },
         {"", "barline[location=left,segno=segno](bar-style=heavy-light segno repeat[direction=forward]) | " + regular,
          "barline[location=left,coda=coda](coda) | " + regular, "", forward + " | " + regular, regular}},
    };
    // Gives each row's export a distinct file name.
    int index = 0;
    for (const BarlineRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTestSheet sheet(row.staves, row.measures);
        row.write(sheet);
        ExportedMusicXml file(&sheet.sheet, nullptr, "barlines-" + std::to_string(index++));
        std::vector<std::string> barlines;
        // Part by part, then measure by measure, matching the order of row.barlines.
        for (const TiXmlElement* part : file.select("part")) {
            for (const TiXmlElement* measure : file.select("measure", part))
                barlines.push_back(childLines(measure, "barline"));
        }
        EXPECT_EQ(barlines, row.barlines);
        // The left barline opens the measure, the right one closes it.
        for (const TiXmlElement* measure : file.select("part/measure")) {
            for (const TiXmlElement* barline : file.select("barline", measure)) {
                const std::string location = barline->Attribute("location");
                EXPECT_EQ(barline == measure->FirstChildElement() ? "left" : barline == measure->LastChild()
                                                                                    ? "right"
                                                                                    : "inside",
                          location);
            }
        }
    }
}
