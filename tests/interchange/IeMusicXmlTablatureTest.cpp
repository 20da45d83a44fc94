#include "interchange/ExportTestSheet.h"
#include "interchange/ExportedMusicXml.h"
#include "interchange/IeMusicXmlImportSupport.h"

#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTablature.h"
#include "model/MnTicks.h"
#include "render/ReTablature.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

// A tablature goes out as the part's second staff (a TAB clef, its strings
// and tuning in the staff details, each note's string and fret) and comes
// back as the tablature of the staff above it.

namespace
{

// The tablature as one line: strings, tuning from string 1, capo.
std::string describeTablature(const MnTablature* tablature)
{
    if (!tablature)
        return "none";
    static const char* const steps = "CDEFGAB";
    std::string text = std::to_string(tablature->stringCount()) + " strings:";
    for (int s = 0; s < tablature->stringCount(); ++s) {
        const MnTablature::Tuning& tuning = tablature->tuning(s);
        text += std::string(" ") + steps[tuning.step] + (tuning.accidental < 0 ? "b" : tuning.accidental > 0 ? "#" : "") +
                std::to_string(tuning.octave);
    }
    if (tablature->isCapoOn())
        text += " capo " + std::to_string(tablature->capoFret());
    return text;
}

// Every fret the tablature shows, measure by measure: "string/fret" of each
// note in the order the strings give them.
std::string shownFrets(MnTablature* tablature)
{
    MnCache scope;
    std::string text;
    MnStaff* staff = tablature->staff();
    for (int m = 0; m < staff->measureCount(); ++m) {
        std::vector<ReTablature::Fret> frets;
        int notes = 0;
        ReTablature::fretsOfMeasure(tablature, staff->measure(m), frets, notes);
        text += m > 0 ? " |" : "";
        for (const ReTablature::Fret& fret : frets)
            text += " " + std::to_string(fret.note->chord()->time() / MnTicksEighth) + ":" +
                    std::to_string(fret.string + 1) + "/" + std::to_string(fret.fret);
    }
    return text;
}

class MusicXmlTablature : public MusicXmlImport
{
};

} // namespace

// Drop-D tuning of seven strings under a capo, a chord, two voices, a grace
// note and a rest: the file carries what the page shows, and the import
// gives back the staff with the same tablature, frets and notes, naming
// nothing (a second voice's attributes repeat the staff details, which
// change nothing).
TEST_F(MusicXmlTablature, ATablatureComesBackUnderItsStaff)
{
    ExportTestSheet sheet(2, 2, MnTimeCommon);
    MnStaff* guitar = sheet.score->staff(0);
    MnTablature* tablature = new MnTablature(guitar);
    guitar->setTablature(tablature);
    tablature->setStringCount(7);
    ASSERT_TRUE(tablature->setTuning(5, 1, 3, 0));             // D3 for the sixth string
    ASSERT_TRUE(tablature->setTuning(6, 0, 3, 1));             // C#3 for a seventh
    ASSERT_TRUE(tablature->setTuning(2, 4, 4, 0));             // G4 stays
    tablature->setCapoOn(true);
    tablature->setCapoFret(2);
    MnMeasure* first = guitar->measure(0);
    addNote(first, 0, 0, 2, 3, MnTicksQuarter);                // E3: the sixth string at the capo
    addNote(first, 0, 0, 5, 3, MnTicksQuarter);                // A3 in the same chord
    addNote(first, 0, MnTicksQuarter, 2, 5, MnTicksQuarter);   // E5
    addNote(first, 0, MnTicksHalf, 4, 4, MnTicksHalf, false, MnAccidentalSharp);
    ASSERT_NE(first->addGraceNote(first->mainChordAt(0, MnTicksHalf), 2, 4, MnAccidentalNone, MnTicksEighth),
              nullptr);
    // A second voice repeats the attributes of the measure's start.
    addNote(first, 1, MnTicksHalf, 1, 4, MnTicksHalf);
    MnMeasure* second = guitar->measure(1);
    addNote(second, 0, 0, 0, 4, MnTicksHalf);
    addNote(second, 1, 0, 4, 3, MnTicksQuarter);
    addNote(second, 1, MnTicksHalf, 6, 3, MnTicksQuarter);
    addQuarters(sheet.measure(1, 0));
    const std::string frets = shownFrets(tablature);
    ASSERT_FALSE(frets.empty());

    ExportedMusicXml file(&sheet.sheet, nullptr, "tablature");
    ASSERT_TRUE(file.exported);
    const std::vector<const TiXmlElement*> attributes = file.select("part/measure/attributes");
    ASSERT_FALSE(attributes.empty());
    EXPECT_EQ(childText(attributes[0], "staves"), "2");
    EXPECT_EQ(childLines(attributes[0], "clef"), "clef[number=1](sign=G line=2) | clef[number=2](sign=TAB line=5)");
    EXPECT_EQ(childLines(attributes[0], "staff-details"),
              "staff-details[number=2](staff-lines=7 staff-tuning[line=1](tuning-step=C tuning-alter=1 "
              "tuning-octave=3) staff-tuning[line=2](tuning-step=D tuning-octave=3) staff-tuning[line=3]"
              "(tuning-step=A tuning-octave=3) staff-tuning[line=4](tuning-step=D tuning-octave=4) "
              "staff-tuning[line=5](tuning-step=G tuning-octave=4) staff-tuning[line=6](tuning-step=B "
              "tuning-octave=4) staff-tuning[line=7](tuning-step=E tuning-octave=5) capo=2)");
    // The part of the staff without a tablature has one staff.
    const std::vector<const TiXmlElement*> parts = file.select("part");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(file.select("measure/attributes/staves", parts[1]).size(), 0u);
    // Each note of the staff again on the tablature's staff, with its fret.
    int staffNotes = 0;
    int tabNotes = 0;
    for (const TiXmlElement* note : file.notes(1)) {
        if (note->FirstChildElement("rest"))
            continue;
        if (childText(note, "staff") == "2") {
            ++tabNotes;
            EXPECT_NE(file.select("notations/technical/fret", note).size(), 0u) << elementLine(note);
        } else {
            ++staffNotes;
        }
    }
    EXPECT_EQ(tabNotes, staffNotes);

    std::string message;
    MnSheetMusic* back = importWithMessage(file.path, message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(message, "");
    ASSERT_EQ(back->score()->staffCount(), 2);
    MnStaff* backGuitar = back->score()->staff(0);
    EXPECT_EQ(staffPitches(backGuitar), staffPitches(guitar));
    EXPECT_EQ(staffPitches(back->score()->staff(1)), staffPitches(sheet.score->staff(1)));
    EXPECT_EQ(back->score()->staff(1)->tablature(), nullptr);
    ASSERT_NE(backGuitar->tablature(), nullptr);
    EXPECT_EQ(describeTablature(backGuitar->tablature()), describeTablature(tablature));
    EXPECT_EQ(shownFrets(backGuitar->tablature()), frets);
}

// Tablatures written by hand as the format has them: beside the staff of
// the part, before it, and alone in a part. Frets the staff shows
// otherwise, and tunings the tablature cannot hold, are named.
TEST_F(MusicXmlTablature, TablatureStavesOfOtherFiles)
{
    // A note on both staves: the staff's in voice 1, the tablature's in
    // voice 5 with its string and fret.
    auto notePair = [](const std::string& step, int octave, int string, int fret, int tabStaff, int noteStaff) {
        const std::string pitch =
            "<pitch><step>" + step + "</step><octave>" + std::to_string(octave) + "</octave></pitch>";
        return std::make_pair("<note>" + pitch + "<duration>1</duration><voice>1</voice><type>quarter</type><staff>" +
                                  std::to_string(noteStaff) + "</staff></note>",
                              "<note>" + pitch + "<duration>1</duration><voice>5</voice><type>quarter</type><staff>" +
                                  std::to_string(tabStaff) +
                                  "</staff><notations><technical><string>" + std::to_string(string) +
                                  "</string><fret>" + std::to_string(fret) + "</fret></technical></notations></note>");
    };
    // A guitar's sounding tuning, line 1 the lowest string.
    const std::string tuning =
        "<staff-lines>6</staff-lines>"
        "<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"2\"><tuning-step>A</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"3\"><tuning-step>D</tuning-step><tuning-octave>3</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"4\"><tuning-step>G</tuning-step><tuning-octave>3</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"5\"><tuning-step>B</tuning-step><tuning-octave>3</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"6\"><tuning-step>E</tuning-step><tuning-octave>4</tuning-octave></staff-tuning>";
    struct Row
    {
        const char* name;
        int tabStaff;   // the file's number of the TAB staff
        int noteStaff;  // of the staff of notes; 0 for none
        int wrongFret;  // a fret for the third note that its pitch does not have; 0 for none
        std::string frets;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"below its staff", 2, 1, 0, " 6:1/3 4:3/0 2:5/2 0:6/0", ""},
        {"above its staff", 1, 2, 0, " 6:1/3 4:3/0 2:5/2 0:6/0", ""},
        {"alone in its part", 1, 0, 0, " 6:1/3 4:3/0 2:5/2 0:6/0", ""},
        {"a fret the pitch does not have", 2, 1, 5, " 6:1/3 4:3/0 2:5/2 0:6/0",
         "Tablature notes in measure 1 of Guitar: 1 shown on another string or fret"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto e = notePair("E", 2, 6, 0, row.tabStaff, row.noteStaff);
        const auto b = notePair("B", 2, 5, 2, row.tabStaff, row.noteStaff);
        const auto g = notePair("G", 3, 3, row.wrongFret ? row.wrongFret : 0, row.tabStaff, row.noteStaff);
        const auto high = notePair("G", 4, 1, 3, row.tabStaff, row.noteStaff);
        std::string staffNotes = e.first + b.first + g.first + high.first;
        std::string tabNotes = e.second + b.second + g.second + high.second;
        std::string attributes = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                 "</time>";
        std::string content;
        if (row.noteStaff == 0) {
            attributes += "<clef><sign>TAB</sign><line>5</line></clef><staff-details>" + tuning +
                          "</staff-details></attributes>";
            content = attributes + tabNotes;
        } else {
            attributes += "<staves>2</staves><clef number=\"" + std::to_string(row.noteStaff) +
                          "\"><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change></clef>"
                          "<clef number=\"" +
                          std::to_string(row.tabStaff) + "\"><sign>TAB</sign><line>5</line></clef>" +
                          "<staff-details number=\"" + std::to_string(row.tabStaff) + "\">" + tuning +
                          "</staff-details></attributes>";
            content = attributes + staffNotes + backup(4) + tabNotes;
        }
        std::string message;
        MnSheetMusic* sheet = importWithMessage(
            writeFile(scoreText("", "<score-part id=\"P1\"><part-name>Guitar</part-name></score-part>",
                                "<part id=\"P1\">" + measure("1", content) + "</part>")),
            message);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->score()->staffCount(), 1);
        MnStaff* staff = sheet->score()->staff(0);
        EXPECT_EQ(staff->clef(), MnClefTreble);
        EXPECT_EQ(staffPitches(staff), " E2 B2 G3 G4");
        ASSERT_NE(staff->tablature(), nullptr);
        EXPECT_EQ(describeTablature(staff->tablature()), "6 strings: E4 B3 G3 D3 A2 E2");
        EXPECT_EQ(shownFrets(staff->tablature()), row.frets);
        // The guitar's treble clef an octave down has no place in the score.
        std::string said = row.noteStaff == 0 ? "" : "Clefs an octave down or up, shown without the octave in "
                                                     "measure 1 of Guitar: 1 not kept";
        if (!said.empty() && !row.message.empty())
            said += "\n";
        EXPECT_EQ(message, said + row.message);
    }
}

// The frets of a capoed tablature count from the nut or from the capo, as
// the user set it; the file says which only through its fret numbers, and
// the import reads them the way they fit.
TEST_F(MusicXmlTablature, CapoCountComesBackFromTheFrets)
{
    for (const bool fromCapo : {false, true}) {
        SCOPED_TRACE(fromCapo ? "from the capo" : "from the nut");
        ExportTestSheet sheet(1, 2, MnTimeCommon);
        MnStaff* guitar = sheet.score->staff(0);
        MnTablature* tablature = new MnTablature(guitar);
        guitar->setTablature(tablature);
        tablature->setCapoOn(true);
        tablature->setCapoFret(3);
        tablature->setFretsFromCapo(fromCapo);
        // Nothing to tell in the first measure: the count shows in the second.
        addNote(guitar->measure(1), 0, 0, 0, 4, MnTicksHalf);                // C4
        addNote(guitar->measure(1), 0, MnTicksHalf, 4, 4, MnTicksHalf);      // G4
        const std::string frets = shownFrets(tablature);

        ExportedMusicXml file(&sheet.sheet, nullptr, fromCapo ? "capo-count" : "nut-count");
        ASSERT_TRUE(file.exported);
        std::string message;
        MnSheetMusic* back = importWithMessage(file.path, message);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(message, "");
        MnTablature* backTablature = back->score()->staff(0)->tablature();
        ASSERT_NE(backTablature, nullptr);
        EXPECT_EQ(describeTablature(backTablature), describeTablature(tablature));
        EXPECT_EQ(backTablature->fretsFromCapo(), fromCapo);
        EXPECT_EQ(shownFrets(backTablature), frets);
    }
}

// A part of several TAB staves: each is the tablature of the staff of notes
// beside it, and one with no such staff is a staff of its own under its
// tablature.
TEST_F(MusicXmlTablature, EveryTablatureStaffOfAPart)
{
    const std::string tuning =
        "<staff-lines>4</staff-lines>"
        "<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>1</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"2\"><tuning-step>A</tuning-step><tuning-octave>1</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"3\"><tuning-step>D</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>"
        "<staff-tuning line=\"4\"><tuning-step>G</tuning-step><tuning-octave>2</tuning-octave></staff-tuning>";
    auto note = [](const std::string& step, int octave, int staff, const std::string& fret) {
        return "<note><pitch><step>" + step + "</step><octave>" + std::to_string(octave) +
               "</octave></pitch><duration>4</duration><type>whole</type><staff>" + std::to_string(staff) +
               "</staff>" + fret + "</note>";
    };
    auto fret = [](int string, int number) {
        return "<notations><technical><string>" + std::to_string(string) + "</string><fret>" +
               std::to_string(number) + "</fret></technical></notations>";
    };
    struct Row
    {
        const char* name;
        std::string clefs;  // the sign of each file staff in order, T for TAB
        std::string music;  // what each file staff plays: g for G2, a for A1
        std::vector<std::string> pitches;  // of each staff of the score
    };
    const std::vector<Row> rows = {
        {"two staves, each with its tablature below", "GTFT", "ggaa", {" G2", " A1"}},
        {"a tablature above its staff and one below", "TGFT", "ggaa", {" G2", " A1"}},
        {"two tablatures alone", "TT", "ga", {" G2", " A1"}},
        {"a staff between two tablatures", "TGT", "gga", {" G2", " A1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int count = int(row.clefs.size());
        std::string attributes = "<attributes><divisions>1</divisions><staves>" + std::to_string(count) + "</staves>";
        for (int n = 1; n <= count; ++n) {
            const char sign = row.clefs[size_t(n - 1)];
            attributes += "<clef number=\"" + std::to_string(n) + "\"><sign>" +
                          (sign == 'T' ? std::string("TAB") : std::string(1, sign)) + "</sign><line>" +
                          (sign == 'T' ? "5" : sign == 'F' ? "4" : "2") + "</line></clef>";
        }
        for (int n = 1; n <= count; ++n) {
            if (row.clefs[size_t(n - 1)] == 'T')
                attributes += "<staff-details number=\"" + std::to_string(n) + "\">" + tuning + "</staff-details>";
        }
        attributes += "</attributes>";
        // G2 is the open top string, A1 the open third.
        std::string notes;
        for (int n = 1; n <= count; ++n) {
            const bool g = row.music[size_t(n - 1)] == 'g';
            notes += (n > 1 ? backup(4) : "") +
                     note(g ? "G" : "A", g ? 2 : 1, n, row.clefs[size_t(n - 1)] == 'T' ? fret(g ? 1 : 3, 0) : "");
        }
        std::string message;
        MnSheetMusic* sheet = importWithMessage(
            writeFile(scoreText("", "<score-part id=\"P1\"><part-name>Guitars</part-name></score-part>",
                                "<part id=\"P1\">" + measure("1", attributes + notes) + "</part>")),
            message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(message, "");
        ASSERT_EQ(sheet->score()->staffCount(), int(row.pitches.size()));
        for (int s = 0; s < sheet->score()->staffCount(); ++s) {
            SCOPED_TRACE(s);
            const MnStaff* staff = sheet->score()->staff(s);
            EXPECT_EQ(staffPitches(staff), row.pitches[size_t(s)]);
            EXPECT_NE(staff->tablature(), nullptr);
        }
    }
}

// A key written for a tablature that stands alone is its staff's key; one
// written for the tablature beside a staff yields to that staff's own.
TEST_F(MusicXmlTablature, KeysOfTablatureStaves)
{
    const std::string details = "<staff-lines>6</staff-lines>";
    auto key = [](int number, int fifths) {
        return std::string("<key") + (number > 0 ? " number=\"" + std::to_string(number) + "\"" : "") +
               "><fifths>" + std::to_string(fifths) + "</fifths></key>";
    };
    auto note = [](int staff) {
        return "<note><pitch><step>A</step><octave>2</octave></pitch><duration>4</duration><type>whole</type>"
               "<staff>" +
               std::to_string(staff) + "</staff></note>";
    };
    struct Row
    {
        const char* name;
        bool paired;        // a staff of notes above the tablature
        std::string keys1;  // the keys of measure 1
        std::string keys2;  // of measure 2
        int key1;           // the score staff's key in measure 1
        int key2;           // in measure 2
    };
    const std::vector<Row> rows = {
        {"alone, numbered", false, key(1, 2), key(1, 3), 2, 3},
        {"alone, for the part", false, key(0, -1), key(0, -4), -1, -4},
        {"beside its staff, numbered", true, key(1, 2) + key(2, 2), key(1, -1) + key(2, -1), 2, -1},
        {"beside its staff, differing", true, key(1, 2) + key(2, 5), key(2, -3), 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string tab = row.paired ? "2" : "1";
        std::string attributes = "<attributes><divisions>1</divisions>" + row.keys1 +
                                 "<time><beats>4</beats><beat-type>4</beat-type></time>";
        if (row.paired)
            attributes += "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>";
        attributes += "<clef number=\"" + tab + "\"><sign>TAB</sign><line>5</line></clef><staff-details number=\"" +
                      tab + "\">" + details + "</staff-details></attributes>";
        const std::string notes = row.paired ? note(1) + backup(4) + note(2) : note(1);
        MnSheetMusic* sheet = importText(
            scoreText("", "<score-part id=\"P1\"><part-name>Guitar</part-name></score-part>",
                      "<part id=\"P1\">" + measure("1", attributes + notes) +
                          measure("2", "<attributes>" + row.keys2 + "</attributes>" + notes) + "</part>"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->score()->staffCount(), 1);
        const MnStaff* staff = sheet->score()->staff(0);
        EXPECT_NE(staff->tablature(), nullptr);
        EXPECT_EQ(staff->definitionAt(0, false)->key(), row.key1);
        EXPECT_EQ(staff->definitionAt(staff->measureStartTime(1), false)->key(), row.key2);
    }
}
