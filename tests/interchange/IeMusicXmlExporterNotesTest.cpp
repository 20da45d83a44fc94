/*
 * Checks how the MusicXML exporter writes single notes: pitch under key and written accidentals,
 * octave lines, chords, tuplets, beams, dots, grace notes, rest display positions and hidden
 * rests. The table test fills the first measure of a default ExportTestSheet for each row and
 * exports it. It then compares the file's first notes, read through compactContent, with the row's
 * strings. The other tests build one measure each and check chosen attributes and children of the
 * exported notes.
 */
#include "interchange/IeMusicXmlExporter.h"

#include "model/MnChord.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"

#include "interchange/ExportTestSheet.h"
#include "interchange/ExportedMusicXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Scans the voice's chords in order for the first non-grace chord starting at time, and returns
// null when none matches; callers use it only where their row has made that chord.
MnChord* nonGraceChordAt(MnMeasure* measure, int voice, int time)
{
    BcArray<MnChord*>& chords = measure->editableVoiceChords(voice);
    for (int i = 0; i < chords.count(); ++i) {
        if (!chords[i]->isGrace() && chords[i]->time() == time)
            return chords[i];
    }
    return nullptr;
}

// A failed ASSERT here returns only from this helper, not from the test, as gtest's fatal
// assertions do in void functions. The length is set after the line is inserted into the staff at
// index 0, then read back.
void addOctaveLine(MnMeasure* measure, int kind, double offset)
{
    MnOctave* line = new MnOctave();
    ASSERT_TRUE(line->setKind(kind));
    ASSERT_TRUE(line->setOffset(offset));
    ASSERT_TRUE(measure->staff()->insertLine(line, 0));
    line->setLength(MnTicksPerWhole);
    ASSERT_EQ(line->length(), MnTicksPerWhole);
}

void addFirstVoiceNote(MnMeasure* measure, int time, int step, int octave, int duration, int accidental = MnAccidentalNone)
{
    // Always uses voice 0 and untied notes; the accidental is the written one, and the staff's key
    // supplies the rest, so a plain F in G major gets alter=1 with no accidental shown.
    ASSERT_NE(measure->addNote(0, time, step, octave, accidental, duration, false), nullptr);
}

struct NoteRow
{
    const char* name;
    std::function<void(MnMeasure*)> write;
    // The first notes of the measure, each as compactContent reads it.
    std::vector<std::string> notes;
};

} // namespace

// Durations in the expected strings are in divisions per quarter, which vary by file. A quarter is
// 1 in the triad row, where a half is 2 and a whole is 4. It is 2 in the dotted-quarter row, where
// the dotted quarter is 3 and the eighth 1. It is 3 in the triplet row and 4 in the sixteenth
// rows.
TEST(IeMusicXmlExporterNotes, WritesPitchValueAndNotationOfEachNote)
{
    const NoteRow rows[] = {
        {"a triad: chord on the second and third note",
         [](MnMeasure* m) {
             // Three notes at one time form one chord; only the second and third carry the chord
             // element.
             addFirstVoiceNote(m, 0, 0, 4, MnTicksQuarter);
             addFirstVoiceNote(m, 0, 2, 4, MnTicksQuarter);
             addFirstVoiceNote(m, 0, 4, 4, MnTicksQuarter);
         },
         {"pitch(step=C octave=4) duration=1 voice=1 type=quarter stem=up",
          "chord pitch(step=E octave=4) duration=1 voice=1 type=quarter stem=up",
          "chord pitch(step=G octave=4) duration=1 voice=1 type=quarter stem=up"}},
        {"G major: the key alters, a written natural shows",
         [](MnMeasure* m) {
             m->staff()->setKey(1);
             addFirstVoiceNote(m, 0, 3, 4, MnTicksQuarter);
             // The written natural cancels the key's sharp and shows as accidental=natural; the
             // plain F after it also comes out with no alter and no accidental.
             addFirstVoiceNote(m, MnTicksQuarter, 3, 4, MnTicksQuarter, MnAccidentalNatural);
             addFirstVoiceNote(m, MnTicksHalf, 3, 4, MnTicksQuarter);
         },
         {"pitch(step=F alter=1 octave=4) duration=1 voice=1 type=quarter stem=up",
          "pitch(step=F octave=4) duration=1 voice=1 type=quarter accidental=natural stem=up",
          "pitch(step=F octave=4) duration=1 voice=1 type=quarter stem=up"}},
        {"written flats and sharps alter and show",
         [](MnMeasure* m) {
             addFirstVoiceNote(m, 0, 6, 4, MnTicksHalf, MnAccidentalFlat);
             addFirstVoiceNote(m, MnTicksHalf, 0, 5, MnTicksHalf, MnAccidentalDoubleSharp);
         },
         {"pitch(step=B alter=-1 octave=4) duration=2 voice=1 type=half accidental=flat stem=down",
          "pitch(step=C alter=2 octave=5) duration=2 voice=1 type=half accidental=double-sharp stem=down"}},
        {"8va above the staff sounds an octave up",
         [](MnMeasure* m) {
             addFirstVoiceNote(m, 0, 0, 4, MnTicksPerWhole);
             // Kind and offset together set the direction: with the same MnOctaveOneUp kind,
             // offset 2.0 lifts the C4 to C5, and offset -12.0 in the next row lowers it to C3.
             addOctaveLine(m, MnOctaveOneUp, 2.0);
         },
         {"pitch(step=C octave=5) duration=4 voice=1 type=whole stem=up"}},
        {"8va below the staff sounds an octave down",
         [](MnMeasure* m) {
             addFirstVoiceNote(m, 0, 0, 4, MnTicksPerWhole);
             addOctaveLine(m, MnOctaveOneUp, -12.0);
         },
         {"pitch(step=C octave=3) duration=4 voice=1 type=whole stem=up"}},
        {"15ma over octave 9 stays in octave 9",
         [](MnMeasure* m) {
             addFirstVoiceNote(m, 0, 0, 7, MnTicksPerWhole);
             // The note is moved to octave 9 after being added in octave 7; two octaves up would
             // pass 9, yet the expected pitch stays in octave 9.
             ASSERT_TRUE(nonGraceChordAt(m, 0, 0)->note(0)->setOctave(9));
             addOctaveLine(m, MnOctaveTwoUp, 2.0);
         },
         {"pitch(step=C octave=9) duration=4 voice=1 type=whole stem=down"}},
        {"a triplet of eighths, a rest among them",
         [](MnMeasure* m) {
             // The triplet over the first quarter has three slots of a third of a quarter each.
             // Notes fill slots one and two, at time MnTicksQuarter / 3. The third slot is left as
             // a rest, which carries the tuplet stop. A quarter is 3 divisions here, so each
             // triplet eighth is 1 and the following quarter is 3.
             ASSERT_TRUE(m->makeTuplet(0, 0, MnTicksQuarter, 3, false));
             addFirstVoiceNote(m, 0, 0, 5, MnTicksEighth);
             addFirstVoiceNote(m, MnTicksQuarter / 3, 1, 5, MnTicksEighth);
             addFirstVoiceNote(m, MnTicksQuarter, 2, 5, MnTicksQuarter);
         },
         {"pitch(step=C octave=5) duration=1 voice=1 type=eighth time-modification(actual-notes=3 normal-notes=2) "
          "stem=down beam=begin notations(tuplet[type=start])",
          "pitch(step=D octave=5) duration=1 voice=1 type=eighth time-modification(actual-notes=3 normal-notes=2) "
          "stem=down beam=end",
          "rest duration=1 voice=1 type=eighth time-modification(actual-notes=3 normal-notes=2) "
          "notations(tuplet[type=stop])",
          "pitch(step=E octave=5) duration=3 voice=1 type=quarter stem=down"}},
        {"four beamed sixteenths",
         [](MnMeasure* m) {
             // Each sixteenth starts at i * MnTicksSixteenth; the four share one beam, and a
             // second-level beam takes the same begin, continue, end shape.
             for (int i = 0; i < 4; ++i)
                 addFirstVoiceNote(m, i * MnTicksSixteenth, 4, 4, MnTicksSixteenth);
         },
         {"pitch(step=G octave=4) duration=1 voice=1 type=16th stem=up beam=begin beam[number=2]=begin",
          "pitch(step=G octave=4) duration=1 voice=1 type=16th stem=up beam=continue beam[number=2]=continue",
          "pitch(step=G octave=4) duration=1 voice=1 type=16th stem=up beam=continue beam[number=2]=continue",
          "pitch(step=G octave=4) duration=1 voice=1 type=16th stem=up beam=end beam[number=2]=end"}},
        {"an eighth and two sixteenths: no secondary begin",
         [](MnMeasure* m) {
             addFirstVoiceNote(m, 0, 4, 4, MnTicksEighth);
             addFirstVoiceNote(m, MnTicksEighth, 4, 4, MnTicksSixteenth);
             // The eighth opens only the primary beam, so the second-level beam starts as continue
             // on the first sixteenth and has no begin.
             addFirstVoiceNote(m, MnTicksEighth + MnTicksSixteenth, 4, 4, MnTicksSixteenth);
         },
         {"pitch(step=G octave=4) duration=2 voice=1 type=eighth stem=up beam=begin",
          "pitch(step=G octave=4) duration=1 voice=1 type=16th stem=up beam=continue beam[number=2]=continue",
          "pitch(step=G octave=4) duration=1 voice=1 type=16th stem=up beam=end beam[number=2]=end"}},
        {"a dotted quarter and an eighth",
         [](MnMeasure* m) {
             addFirstVoiceNote(m, 0, 5, 4, 90720);
             addFirstVoiceNote(m, 90720, 5, 4, MnTicksEighth);
         },
         {"pitch(step=A octave=4) duration=3 voice=1 type=quarter dot stem=up",
          "pitch(step=A octave=4) duration=1 voice=1 type=eighth stem=up"}},
        {"a slashed grace note before a quarter",
         [](MnMeasure* m) {
             addFirstVoiceNote(m, 0, 2, 4, MnTicksQuarter);
             // The grace note goes before the quarter at time 0; the slash is set on its chord,
             // and the expected output gives it no duration.
             MnNote* grace = m->addGraceNote(nonGraceChordAt(m, 0, 0), 1, 4, MnAccidentalNone, MnTicksEighth);
             ASSERT_NE(grace, nullptr);
             ASSERT_TRUE(grace->chord()->setGraceSlash(true));
         },
         {"grace[slash=yes] pitch(step=D octave=4) voice=1 type=eighth stem=up",
          "pitch(step=E octave=4) duration=1 voice=1 type=quarter stem=up"}},
        {"rests by their place on the staff",
         [](MnMeasure* m) {
             for (int i = 0; i < 4; ++i)
                 ASSERT_TRUE(m->setRest(0, i * MnTicksQuarter, MnTicksQuarter));
             // In the expected lines, position 0 gives display F5, while -41 and 32, like the
             // unset first rest, give a rest with no display pitch.
             ASSERT_TRUE(nonGraceChordAt(m, 0, MnTicksQuarter)->setRestPosition(0));
             ASSERT_TRUE(nonGraceChordAt(m, 0, MnTicksHalf)->setRestPosition(-41));
             ASSERT_TRUE(nonGraceChordAt(m, 0, 3 * MnTicksQuarter)->setRestPosition(32));
         },
         {"rest duration=1 voice=1 type=quarter", "rest(display-step=F display-octave=5) duration=1 voice=1 type=quarter",
          "rest duration=1 voice=1 type=quarter", "rest duration=1 voice=1 type=quarter"}},
        {"rests at the lowest and highest places that have a display pitch",
         [](MnMeasure* m) {
             ASSERT_TRUE(m->setRest(0, 0, MnTicksHalf));
             ASSERT_TRUE(m->setRest(0, MnTicksHalf, MnTicksHalf));
             // Positions -38 and 31 come out as C0 and B9.
             ASSERT_TRUE(nonGraceChordAt(m, 0, 0)->setRestPosition(-38));
             ASSERT_TRUE(nonGraceChordAt(m, 0, MnTicksHalf)->setRestPosition(31));
         },
         {"rest(display-step=C display-octave=0) duration=2 voice=1 type=half",
          "rest(display-step=B display-octave=9) duration=2 voice=1 type=half"}},
    };
    int index = 0;
    for (const NoteRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTestSheet sheet;
        row.write(sheet.measure(0, 0));
        ExportedMusicXml file(&sheet.sheet, nullptr, "notes-" + std::to_string(index++));
        std::vector<const TiXmlElement*> notes = file.notes();
        // ASSERT_GE stops a row whose file has fewer notes than expected before any indexing; only
        // the first row.notes.size() notes are compared.
        ASSERT_GE(notes.size(), row.notes.size());
        for (size_t i = 0; i < row.notes.size(); ++i)
            EXPECT_EQ(compactContent(notes[i]), row.notes[i]) << "note " << i;
    }
}

TEST(IeMusicXmlExporterNotes, AHiddenRestIsNotPrinted)
{
    ExportTestSheet sheet;
    MnMeasure* measure = sheet.measure(0, 0);
    ASSERT_TRUE(measure->setRest(0, 0, MnTicksHalf));
    // Only the half rest at time 0 is hidden; the note after it must carry no print-object
    // attribute.
    nonGraceChordAt(measure, 0, 0)->setHidden(true);
    ExportedMusicXml file(&sheet.sheet, nullptr, "hidden-rest");
    std::vector<const TiXmlElement*> notes = file.notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_STREQ(notes[0]->Attribute("print-object"), "no");
    EXPECT_EQ(compactContent(notes[0]), "rest duration=2 voice=1 type=half");
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[1]->Attribute("print-object"), nullptr);
}

TEST(IeMusicXmlExporterNotes, ATripletThatBeginsWithARestKeepsItsRatio)
{
    ExportTestSheet sheet(1, 1, MnTime2_4);
    MnMeasure* measure = sheet.measure(0, 0);
    // Only the third triplet slot, at 2 * MnTicksQuarter / 3, gets a note; the first two slots
    // stay rests, and all three must still be eighths with the 3:2 ratio although the tuplet opens
    // on a rest.
    ASSERT_TRUE(measure->makeTuplet(0, 0, MnTicksQuarter, 3, false));
    addFirstVoiceNote(measure, 2 * MnTicksQuarter / 3, 0, 5, MnTicksEighth);
    ExportedMusicXml file(&sheet.sheet, nullptr, "triplet-rest-first");
    std::vector<const TiXmlElement*> notes = file.notes();
    ASSERT_GE(notes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(childText(notes[i], "type"), "eighth") << i;
        EXPECT_EQ(compactContent(notes[i]->FirstChildElement("time-modification")),
                  "actual-notes=3 normal-notes=2")
            << i;
    }
    // The first note must be a rest, confirming that the triplet begins with one.
    EXPECT_EQ(notes[0]->FirstChildElement("rest") != nullptr, true);
}
