/*
 * Checks where the MusicXML exporter places direction elements among a part's notes, with one
 * table row per case. Each DirectionRow gives a sheet size, a function that edits a fresh
 * ExportTestSheet, and the expected flow of every part. The loop builds the sheet, exports it
 * through ExportedMusicXml under a distinct name, and compares the partFlow of each part. partFlow
 * flattens a part into words such as "note", "backup=3" and "below:dynamics(mf)", so one string
 * states both where each direction falls among the notes and the moves in divisions. Most rows
 * hide the starting metronome first, so the flow shows only what the row adds.
 */
#include "interchange/IeMusicXmlExporter.h"

#include "model/MnDynamic.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnTempo.h"

#include "interchange/ExportTestSheet.h"
#include "interchange/ExportedMusicXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Adds a line of type T to a staff at a tick time and sets its kind. When length is positive it
// also sets the length; a length of 0 leaves the line's own length. Failed steps are reported as
// non-fatal test failures, and a null line is handed back to the caller.
template <typename T>
T* addLine(ExportTestSheet& sheet, int staff, int time, int kind, int length = 0)
{
    T* line = sheet.score->staff(staff)->addLine<T>(time);
    EXPECT_NE(line, nullptr);
    if (!line)
        return nullptr;
    EXPECT_TRUE(line->setKind(kind));
    if (length > 0)
        line->setLength(length);
    EXPECT_EQ(line->length(), length > 0 ? length : line->length());
    return line;
}

// The first tempo otherwise writes a metronome direction with a sound element at the start of part
// 1, which would then show in every flow.
void hideMetronome(ExportTestSheet& sheet)
{
    sheet.score->tempo(0)->setShowMetronome(false);
}

// The notes, moves and directions of each measure of the part: "note",
// "backup=3", "forward=3", or a direction as its placement and content
// ("below:dynamics(mf)"); measures are parted by " | ".
std::string partFlow(const ExportedMusicXml& file, int part)
{
    const std::vector<const TiXmlElement*> parts = file.select("part");
    // Parts are numbered from 1, like the exported ids. An index outside the list answers the text
    // "no part", so a mismatch shows in the compared vector and nothing is indexed past the end.
    if (part < 1 || part > int(parts.size()))
        return "no part";
    std::string flow;
    for (const TiXmlElement* measure : file.select("measure", parts[part - 1])) {
        std::string items;
        for (const TiXmlElement* child = measure->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const std::string name = child->Value();
            std::string item;
            if (name == "note") {
                item = "note";
            } else if (name == "backup" || name == "forward") {
                // Moves show their duration in divisions, not ticks. With divisions of 1, a whole
                // note followed by backup=3 returns to the second beat.
                item = name + "=" + childText(child, "duration");
            } else if (name == "direction") {
                // A direction without a placement attribute shows "?", so its absence stays
                // visible in the expected string.
                const char* placement = child->Attribute("placement");
                item = std::string(placement ? placement : "?") + ":" +
                       compactContent(child->FirstChildElement("direction-type"));
                // The frame holds one direction-type and nothing else.
                if (childNames(child) != "direction-type")
                    item += " [" + childNames(child) + "]";
            }
            // Elements other than note, backup, forward and direction, such as attributes and
            // barline, give no item and are skipped.
            if (!item.empty())
                items += (items.empty() ? "" : " ") + item;
        }
        // An empty measure still adds its separator, so the number of measures stays visible in
        // the flow.
        flow += (flow.empty() ? "" : " | ") + items;
    }
    return flow;
}

// One case. staves and measures size the ExportTestSheet, write edits it before export, and flows
// holds one expected partFlow per staff, since each staff becomes its own part.
struct DirectionRow
{
    const char* name;
    int staves;
    int measures;
    std::function<void(ExportTestSheet&)> write;
    // partFlow of each part.
    std::vector<std::string> flows;
};

} // namespace

TEST(IeMusicXmlExporterDirections, WritesEachDirectionAtItsTime)
{
    // Each expected flow places a direction before the note that starts at its time. A half-note
    // crescendo from 0 stops before the third quarter, with spread=20 on its stop; a diminuendo
    // carries spread on its start. An 8va is written as an octave-shift of type down, above the
    // staff; with offset -12 it goes below as type up. Marks inside a held note are reached by
    // moves: after a whole note, backup=3 goes back to one quarter and forward=3 returns to the
    // end.
    const DirectionRow rows[] = {
        {"a shown metronome of 96 quarters, in part 1 only", 2, 1, [](ExportTestSheet&) {},
         {"above:metronome(beat-unit=quarter per-minute=96) [direction-type sound] note", "note"}},
        {"a dotted quarter beat", 1, 1,
         [](ExportTestSheet& s) {
             // MnTicksQuarter * 3 / 2 is a dotted quarter, which is written as beat-unit quarter
             // plus beat-unit-dot.
             ASSERT_TRUE(s.score->tempo(0)->setBeatUnit(MnTicksQuarter * 3 / 2));
             ASSERT_TRUE(s.score->tempo(0)->setBeatsPerMinute(72));
         },
         {"above:metronome(beat-unit=quarter beat-unit-dot per-minute=72) [direction-type sound] note"}},
        {"a hidden metronome", 1, 1, hideMetronome, {"note"}},
        {"a beat that no note value names", 1, 1,
         [](ExportTestSheet& s) { ASSERT_TRUE(s.score->tempo(0)->setBeatUnit(50000)); }, {"note"}},
        {"marks below and above the staff; a word dynamic is not written", 1, 1,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             addQuarters(s.measure(0, 0));
             // Marks at beats 1, 2 and 3: the plain mf goes below, the f moved by offset 2.0 goes
             // above, and the cresc word has no element in the expected flow.
             addLine<MnDynamic>(s, 0, 0, MnDynamicMF);
             MnDynamic* loud = addLine<MnDynamic>(s, 0, MnTicksQuarter, MnDynamicF);
             ASSERT_TRUE(loud->setOffset(2.0));
             addLine<MnDynamic>(s, 0, MnTicksHalf, MnDynamicCresc);
         },
         {"below:dynamics(mf) note above:dynamics(f) note note note"}},
        {"a crescendo over beats 1 to 3", 1, 1,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             addQuarters(s.measure(0, 0));
             addLine<MnDynamic>(s, 0, 0, MnDynamicCrescendoHairpin, MnTicksHalf);
         },
         {"below:wedge[type=crescendo] note note below:wedge[type=stop,spread=20] note note"}},
        {"a diminuendo over beats 2 to 4", 1, 1,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             addQuarters(s.measure(0, 0));
             addLine<MnDynamic>(s, 0, MnTicksQuarter, MnDynamicDiminuendoHairpin, MnTicksHalf);
         },
         {"note below:wedge[type=diminuendo,spread=20] note note below:wedge[type=stop] note"}},
        {"an 8va over two measures", 1, 3,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             // A length of two whole measures from time 0 ends at the start of measure 3, which is
             // where the stop is written.
             addLine<MnOctave>(s, 0, 0, MnOctaveOneUp, 2 * MnTicksPerWhole);
         },
         {"above:octave-shift[type=down,size=8] note | note | above:octave-shift[type=stop] note"}},
        {"an 8va below the staff, a 15ma", 1, 3,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             MnOctave* low = addLine<MnOctave>(s, 0, 0, MnOctaveOneUp, MnTicksPerWhole);
             ASSERT_TRUE(low->setOffset(-12.0));
             // A half-note 15ma in measure 3, whose single note fills the measure. Its stop at the
             // half is reached by backup=2 and left by forward=2.
             addLine<MnOctave>(s, 0, 2 * MnTicksPerWhole, MnOctaveTwoUp, MnTicksHalf);
         },
         {"below:octave-shift[type=up,size=8] note | below:octave-shift[type=stop] note | "
          "above:octave-shift[type=down,size=15] note backup=2 above:octave-shift[type=stop] forward=2"}},
        // A pedal's stop stands at the last note it holds.
        {"pedals of kinds 5, 3 and 4: a line is said at both ends", 1, 3,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             for (int i = 0; i < 3; ++i)
                 addQuarters(s.measure(0, i));
             const int kinds[] = {MnPedalHookLineHook, MnPedalSignRelease, MnPedalSign};
             for (int i = 0; i < 3; ++i)
                 addLine<MnPedal>(s, 0, i * MnTicksPerWhole, kinds[i], MnTicksHalf);
         },
         {"below:pedal[type=start,line=yes,sign=no] note below:pedal[type=stop,line=yes] note note note | "
          "below:pedal[type=start,line=no,sign=yes] note below:pedal[type=stop] note note note | "
          "below:pedal[type=start,line=no,sign=yes] note below:pedal[type=stop] note note note"}},
        {"D.C. al Fine on an inner measure, in part 1 only", 2, 2,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             for (int staff = 0; staff < 2; ++staff)
                 ASSERT_TRUE(s.measure(staff, 0)->setRepeatJump(MnRepeatJumpDaCapoAlFine));
         },
         {"note above:words=D.C. al Fine [direction-type sound] | note", "note | note"}},
        {"D.S. al Coda on the last measure", 1, 2,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             ASSERT_TRUE(s.measure(0, 1)->setRepeatJump(MnRepeatJumpDalSegnoAlCoda));
         },
         {"note | note above:words=D.S. al Coda [direction-type sound]"}},
        {"a hairpin ending at the piece's end", 1, 1,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             addQuarters(s.measure(0, 0));
             // The crescendo runs from the half to the measure's end, so its stop follows the last
             // note with nothing after it.
             addLine<MnDynamic>(s, 0, MnTicksHalf, MnDynamicCrescendoHairpin, MnTicksHalf);
         },
         {"note note below:wedge[type=crescendo] note note below:wedge[type=stop,spread=20]"}},
        {"a hairpin ending and a mark inside a held note", 1, 1,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             addNote(s.measure(0, 0), 0, 0, MnTicksPerWhole);
             addQuarters(s.measure(0, 0), 1);
             addLine<MnDynamic>(s, 0, 0, MnDynamicCrescendoHairpin, MnTicksQuarter);
             addLine<MnDynamic>(s, 0, MnTicksHalf, MnDynamicMF);
         },
         {"below:wedge[type=crescendo] note backup=3 below:wedge[type=stop,spread=20] forward=3 backup=2 "
          "below:dynamics(mf) forward=2 backup=4 note note note note"}},
        {"a mark at an eighth inside a whole note makes the divisions finer", 1, 1,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             addNote(s.measure(0, 0), 0, 0, MnTicksPerWhole);
             // There is only a whole note, yet a mark at an eighth needs divisions of 2. From the
             // end at 8, backup=7 reaches the eighth at 1.
             addLine<MnDynamic>(s, 0, MnTicksEighth, MnDynamicPP);
         },
         {"note backup=7 below:dynamics(pp) forward=7"}},
        {"a grace chord before a marked chord: the mark and the hairpin once", 1, 1,
         [](ExportTestSheet& s) {
             hideMetronome(s);
             MnMeasure* m = s.measure(0, 0);
             addQuarters(m);
             // A grace note comes before the second quarter. The expected flow writes the pedal
             // start and the p once, ahead of both the grace note and the main note at that time.
             ASSERT_NE(m->addGraceNote(m->mainChordAt(0, MnTicksQuarter), 2, 5, MnAccidentalNone, MnTicksEighth),
                       nullptr);
             addLine<MnDynamic>(s, 0, MnTicksQuarter, MnDynamicP);
             addLine<MnPedal>(s, 0, MnTicksQuarter, MnPedalSignRelease, MnTicksHalf);
         },
         // In the staff's order of the lines.
         {"note below:pedal[type=start,line=no,sign=yes] below:dynamics(p) note note below:pedal[type=stop] note "
          "note"}},
    };
    int index = 0;
    for (const DirectionRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTestSheet sheet(row.staves, row.measures);
        row.write(sheet);
        // The running index gives each row its own output name.
        ExportedMusicXml file(&sheet.sheet, nullptr, "directions-" + std::to_string(index++));
        std::vector<std::string> flows;
        for (int part = 1; part <= row.staves; ++part)
            flows.push_back(partFlow(file, part));
        EXPECT_EQ(flows, row.flows);
    }
}
