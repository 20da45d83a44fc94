/*
 * Checks how the MusicXML exporter writes ties, articulations, fermatas, slurs, arpeggios and
 * lyrics, using tables of rows. Each row sizes an ExportTestSheet, fills it through its write
 * function and exports it with ExportedMusicXml. The file name is made unique by a running index.
 * A compact text form of chosen elements is then compared with the row's expected strings.
 * Notation rows compare the notations of each non-rest note of one part, and each note's sounding
 * ties are also checked against its drawn ties. Lyric rows compare every note's lyric children,
 * rests and grace notes included, and SCOPED_TRACE tags any failure with the row's name.
 */
#include "interchange/IeMusicXmlExporter.h"

#include "foundation/BcString.h"
#include "model/MnChord.h"
#include "model/MnLyric.h"
#include "model/MnNote.h"

#include "interchange/ExportTestSheet.h"
#include "interchange/ExportedMusicXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Four quarters of G4 in the voice.
MnChord* chordAt(MnMeasure* measure, int voice, int time)
{
    // Returns the voice's main chord at that time; rows call it only at times where they have just
    // put notes, because the result is used without a null check.
    return measure->mainChordAt(voice, time);
}

// One table row: staves and measures size the ExportTestSheet, write fills it, and notations holds
// one expected string per non-rest note.
struct NotationRow
{
    const char* name;
    int staves;
    int measures;
    std::function<void(ExportTestSheet&)> write;
    // The notations of every note of part 1 (in file order, rests left
    // out), as compactContent reads them; "" for none.
    std::vector<std::string> notations;
    // Every row below keeps the default part 1, which both notationsOf and the tie check read.
    int part = 1;
};

// Keeps file order and skips rests entirely, so the vector's length is the count of non-rest notes
// and a row's expected list lines up with them.
std::vector<std::string> notationsOf(const ExportedMusicXml& file, int part)
{
    std::vector<std::string> lines;
    for (const TiXmlElement* note : file.notes(part)) {
        if (!note->FirstChildElement("rest"))
            lines.push_back(compactContent(note->FirstChildElement("notations")));
    }
    return lines;
}

} // namespace

TEST(IeMusicXmlExporterNotations, TiesArticulationsSlursAndArpeggios)
{
    // Shared expected forms; every single-voice slur below uses number 1.
    const std::string slurStart = "slur[number=1,type=start]";
    const std::string slurStop = "slur[number=1,type=stop]";
    const NotationRow rows[] = {
        {"two tied halves", 1, 1,
         [](ExportTestSheet& s) {
             // The trailing true marks the second half as tied from the first, which the expected
             // stop on it shows; this row's ties at step 0 come out under, while the next row's
             // ties at step 6 come out over.
             addNote(s.measure(0, 0), 0, 0, 0, 4, MnTicksHalf);
             addNote(s.measure(0, 0), 0, MnTicksHalf, 0, 4, MnTicksHalf, true);
         },
         {"tied[type=start,orientation=under]", "tied[type=stop,orientation=under]"}},
        {"three tied notes over the bar line: the middle one stops and starts", 1, 2,
         [](ExportTestSheet& s) {
             // The middle note is tied from the first and the whole note of measure 1 is tied from
             // it, so the middle note carries a stop and then a start, in that order.
             addNote(s.measure(0, 0), 0, 0, 6, 4, MnTicksHalf);
             addNote(s.measure(0, 0), 0, MnTicksHalf, 6, 4, MnTicksHalf, true);
             addNote(s.measure(0, 1), 0, 0, 6, 4, MnTicksPerWhole, true);
         },
         {"tied[type=start,orientation=over]",
          "tied[type=stop,orientation=over] tied[type=start,orientation=over]", "tied[type=stop,orientation=over]"}},
        {"a chord with its stem up: the upper note over, the lower under; set placements win", 1, 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             // Two-note chords sit at each half. The defaults give the upper note over and the
             // lower under. The placements set on the second chord swap them: above puts the lower
             // note's stop over, and below puts the upper note's stop under, while the starts keep
             // their defaults.
             addNote(m, 0, 0, 0, 4, MnTicksHalf);
             addNote(m, 0, 0, 2, 4, MnTicksHalf);
             addNote(m, 0, MnTicksHalf, 0, 4, MnTicksHalf, true)->setTiePlacement(MnPlacementAbove);
             addNote(m, 0, MnTicksHalf, 2, 4, MnTicksHalf, true)->setTiePlacement(MnPlacementBelow);
         },
         {"tied[type=start,orientation=under]", "tied[type=start,orientation=over]",
          "tied[type=stop,orientation=over]", "tied[type=stop,orientation=under]"}},
        {"a tied note without its first note keeps its tie: a reader keeps it as the score does", 1, 1,
         [](ExportTestSheet& s) {
             addNote(s.measure(0, 0), 0, 0, 0, 4, MnTicksHalf);
             // Step 1 differs from the first note's step 0, so nothing starts the tie, yet the
             // tied flag still yields a stop on this note.
             addNote(s.measure(0, 0), 0, MnTicksHalf, 1, 4, MnTicksHalf, true);
         },
         {"", "tied[type=stop,orientation=under]"}},
        {"a tie from before the endings into both: the first ending's note ties on into nothing", 1, 4,
         [](ExportTestSheet& s) {
             // The volta masks make measure 2 the first ending and measure 3 the second; the note
             // in the second half of measure 1 is the one both endings tie from.
             s.measure(0, 2)->setVoltaMask(1);
             s.measure(0, 3)->setVoltaMask(2);
             addNote(s.measure(0, 1), 0, MnTicksHalf, 0, 4, MnTicksHalf);
             for (int ending = 2; ending <= 3; ++ending) {
                 addNote(s.measure(0, ending), 0, 0, 0, 4, MnTicksHalf, true);
                 // After each ending's tied note comes an untied note on step ending + 1 (3, then
                 // 4), which carries no notations; the expected file order is measure 1, then the
                 // two notes of each ending.
                 addNote(s.measure(0, ending), 0, MnTicksHalf, ending + 1, 4, MnTicksHalf);
             }
         },
         {"tied[type=start,orientation=under]", "tied[type=stop,orientation=under]", "",
          "tied[type=stop,orientation=under]", ""}},
        {"a first ending that ends on the note tied into the second starts no tie", 1, 4,
         [](ExportTestSheet& s) {
             s.measure(0, 2)->setVoltaMask(1);
             s.measure(0, 3)->setVoltaMask(2);
             addNote(s.measure(0, 1), 0, MnTicksHalf, 0, 4, MnTicksHalf);
             // The first ending opens on step 3 and closes on step 0, the pitch the second ending
             // ties from; that closing note gets no tie start, and the start stays on measure 1's
             // note.
             addNote(s.measure(0, 2), 0, 0, 3, 4, MnTicksHalf);
             addNote(s.measure(0, 2), 0, MnTicksHalf, 0, 4, MnTicksHalf);
             addNote(s.measure(0, 3), 0, 0, 0, 4, MnTicksHalf, true);
         },
         {"tied[type=start,orientation=under]", "", "", "tied[type=stop,orientation=under]"}},
        {"articulations in their order, then the fermata", 1, 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             addQuarters(m);
             // The flags form a bitmask. The expected output writes them in the exporter's own
             // order: staccato before accent, then staccatissimo, tenuto and strong-accent.
             // Fermata goes after the articulations element, not inside it.
             chordAt(m, 0, 0)->setArticulations(MnArticulationAccent | MnArticulationStaccato);
             chordAt(m, 0, MnTicksQuarter)
                 ->setArticulations(MnArticulationStrongAccent | MnArticulationTenuto | MnArticulationStaccatissimo |
                                    MnArticulationFermata);
             chordAt(m, 0, MnTicksHalf)->setArticulations(MnArticulationFermata);
         },
         {"articulations(staccato accent)", "articulations(staccatissimo tenuto strong-accent) fermata", "fermata",
          ""}},
        {"three chords, the first two slurred", 1, 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             addQuarters(m);
             // A slur flag joins a chord to the chord after it: flags on chords 1 and 2 make one
             // slur from chord 1 to chord 3, so the stop lands on the first unflagged chord.
             chordAt(m, 0, 0)->setArticulation(MnArticulationSlur, true);
             chordAt(m, 0, MnTicksQuarter)->setArticulation(MnArticulationSlur, true);
         },
         {slurStart, "", slurStop, ""}},
        {"a slurred last chord starts nothing", 1, 1,
         [](ExportTestSheet& s) {
             addQuarters(s.measure(0, 0));
             // The fourth chord has no chord after it in the voice, so its flag yields no start.
             chordAt(s.measure(0, 0), 0, 3 * MnTicksQuarter)->setArticulation(MnArticulationSlur, true);
         },
         {"", "", "", ""}},
        // A triplet made of a slurred quarter: its note, two rests, then notes.
        {"a slur that reaches a rest is not written; one that ends before it is", 1, 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             // Notes at beats 1, 3 and 4 leave a rest at beat 2. The slur from beat 1 would reach
             // that rest, so it is dropped. The slur from beat 3 to beat 4 is kept. The rest is
             // not in the expected list.
             addNote(m, 0, 0, 4, 4, MnTicksQuarter);
             addNote(m, 0, MnTicksHalf, 5, 4, MnTicksQuarter);
             addNote(m, 0, 3 * MnTicksQuarter, 6, 4, MnTicksQuarter);
             chordAt(m, 0, 0)->setArticulation(MnArticulationSlur, true);
             chordAt(m, 0, MnTicksHalf)->setArticulation(MnArticulationSlur, true);
         },
         {"", slurStart, slurStop}},
        {"a slurred rest joins nothing", 1, 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             addQuarters(m);
             MnChord* rest = chordAt(m, 0, MnTicksQuarter);
             rest->setArticulation(MnArticulationSlur, true);
             // clearNotes turns the second chord into a rest, which the expected list leaves out;
             // its slur flag neither stops nor starts anything, so none of the three notes gets a
             // slur.
             ASSERT_TRUE(rest->clearNotes());
         },
         {"", "", ""}},
        {"a slur start ends the slur that reaches it and starts the next", 1, 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             addQuarters(m);
             chordAt(m, 0, 0)->setArticulation(MnArticulationSlur, true);
             chordAt(m, 0, MnTicksQuarter)->setArticulation(MnArticulationSlur, true);
             // setSlurStart on the second flagged chord closes the slur from chord 1 there and
             // opens a new one to chord 3, giving stop then start on one note.
             chordAt(m, 0, MnTicksQuarter)->setSlurStart(true);
         },
         {slurStart, slurStop + " " + slurStart, slurStop, ""}},
        {"a slur in each voice: numbers 1 and 2", 1, 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             addQuarters(m, 0);
             addQuarters(m, 1);
             // All of voice 1's notes follow voice 0's in file order, hence entries five to eight,
             // and the second voice's slur takes number 2.
             for (int voice = 0; voice < 2; ++voice)
                 chordAt(m, voice, 0)->setArticulation(MnArticulationSlur, true);
         },
         {slurStart, slurStop, "", "", "slur[number=2,type=start]", "slur[number=2,type=stop]", "", ""}},
        {"an arpeggio over two staves, upward", 2, 1,
         [](ExportTestSheet& s) {
             // low is kept so that the arpeggio type can be set after all four notes exist; the
             // direction set on it shows on the written arpeggiate.
             MnNote* low = addNote(s.measure(1, 0), 0, 0, 0, 3, MnTicksPerWhole);
             addNote(s.measure(1, 0), 0, 0, 2, 3, MnTicksPerWhole)->setArpeggio(true);
             low->setArpeggio(true);
             addNote(s.measure(0, 0), 0, 0, 0, 5, MnTicksPerWhole)->setArpeggio(true);
             addNote(s.measure(0, 0), 0, 0, 2, 5, MnTicksPerWhole);
             ASSERT_TRUE(low->setArpeggioType(MnArpeggioUp));
         },
         {"arpeggiate[number=1,direction=up]", "arpeggiate[number=1,direction=up]"}},
        {"an arpeggio after a single note of the staff below", 2, 1,
         [](ExportTestSheet& s) {
             addNote(s.measure(1, 0), 0, 0, 0, 3, MnTicksPerWhole);
             addNote(s.measure(0, 0), 0, 0, 0, 5, MnTicksPerWhole)->setArpeggio(true);
             addNote(s.measure(0, 0), 0, 0, 2, 5, MnTicksPerWhole);
             // The type is set through the first note of the upper staff's chord; this row's
             // arpeggio comes out as number 2 with direction down.
             MnNote* first = s.measure(0, 0)->mainChordAt(0, 0)->note(0);
             ASSERT_TRUE(first->setArpeggioType(MnArpeggioDown));
         },
         {"arpeggiate[number=2,direction=down]", "arpeggiate[number=2,direction=down]"}},
        {"20 notes before the chain's first", 1, 1,
         [](ExportTestSheet& s) {
             // Stacks twenty-two distinct pitches in one chord: place gives step place % 7 and
             // octave 2 + place / 7, so place 9 is step 2 in octave 3.
             for (int place = 0; place < 22; ++place)
                 addNote(s.measure(0, 0), 0, 0, place % 7, 2 + place / 7, MnTicksPerWhole);
             // Only note index 20 is flagged, and only the last two notes carry the arpeggiate,
             // numbered 16 in the expected output.
             s.measure(0, 0)->mainChordAt(0, 0)->note(20)->setArpeggio(true);
         },
         {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "arpeggiate[number=16]",
          "arpeggiate[number=16]"}},
    };
    // index gives each exported file its own name.
    int index = 0;
    for (const NotationRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTestSheet sheet(row.staves, row.measures);
        row.write(sheet);
        ExportedMusicXml file(&sheet.sheet, nullptr, "notations-" + std::to_string(index++));
        // The vectors must match in length as well, so a row lists exactly one entry per non-rest
        // note of the part.
        EXPECT_EQ(notationsOf(file, row.part), row.notations);
        // Every tie drawn also sounds: the note holds a "tie" of each type
        // its notations hold a "tied" of, in the same order.
        for (const TiXmlElement* note : file.notes(row.part)) {
            // Both strings collect types in document order with a trailing space each. Equal
            // strings therefore mean the same types in the same order. A note without notations
            // gives an empty drawn string, so it must have no tie.
            std::string sounding;
            std::string drawn;
            for (const TiXmlElement* tie = note->FirstChildElement("tie"); tie; tie = tie->NextSiblingElement("tie"))
                sounding += std::string(tie->Attribute("type")) + " ";
            const TiXmlElement* notations = note->FirstChildElement("notations");
            for (const TiXmlElement* tied = notations ? notations->FirstChildElement("tied") : nullptr; tied;
                 tied = tied->NextSiblingElement("tied"))
                drawn += std::string(tied->Attribute("type")) + " ";
            EXPECT_EQ(sounding, drawn) << elementLine(note);
        }
    }
}

namespace {

MnLyric* addLyric(MnStaff* staff, int time, const char* text, int verse = 1, int voice = 0)
{
    // On a null lyric the helper records a failure and returns null; failures of setText or
    // setPassThrough are recorded, but the lyric is still returned.
    MnLyric* lyric = staff->addLyric(time, voice);
    EXPECT_NE(lyric, nullptr);
    if (!lyric)
        return nullptr;
    EXPECT_TRUE(lyric->setText(BcString(text)));
    // The verse passed here appears as the lyric number: 2 gives number=2, and 0 gives number=0.
    EXPECT_TRUE(lyric->setPassThrough(verse));
    return lyric;
}

struct LyricRow
{
    const char* name;
    int measures;
    std::function<void(ExportTestSheet&)> write;
    // The lyrics of each "note" of part 1 in file order, rests included.
    std::vector<std::string> lyrics;
};

} // namespace

TEST(IeMusicXmlExporterNotations, LyricsFollowTheirChords)
{
    const LyricRow rows[] = {
        {"a hyphenated word and a single word, verse 2", 1,
         [](ExportTestSheet& s) {
             addQuarters(s.measure(0, 0));
             // One lyric line at time 0 spreads its syllables over successive chords. A hyphen
             // splits a word into begin and end. A space ends a word, so song stands alone as
             // single, and the fourth quarter gets no syllable.
             addLyric(s.score->staff(0), 0, "Sing-ing song", 2);
         },
         {"lyric[number=2](syllabic=begin text=Sing)", "lyric[number=2](syllabic=end text=ing)",
          "lyric[number=2](syllabic=single text=song)", ""}},
        {"a middle syllable, the other separators joining", 1,
         [](ExportTestSheet& s) {
             addQuarters(s.measure(0, 0));
             // The middle dot splits a word just as the hyphen does, so le falls between two
             // syllables and is middle.
             addLyric(s.score->staff(0), 0, "a-le\u00b7lu ja", 0);
         },
         {"lyric[number=0](syllabic=begin text=a)", "lyric[number=0](syllabic=middle text=le)",
          "lyric[number=0](syllabic=end text=lu)", "lyric[number=0](syllabic=single text=ja)"}},
        {"nothing on rests and grace chords", 1,
         [](ExportTestSheet& s) {
             MnMeasure* m = s.measure(0, 0);
             addNote(m, 0, 0, 4, 4, MnTicksQuarter);
             addNote(m, 0, MnTicksHalf, 4, 4, MnTicksQuarter);
             addNote(m, 0, 3 * MnTicksQuarter, 4, 4, MnTicksQuarter);
             // The grace note leads the chord at the half and, like the rest at the quarter, gets
             // no syllable, so two and three land on the chords at the half and at three quarters.
             ASSERT_NE(m->addGraceNote(m->mainChordAt(0, MnTicksHalf), 2, 5, MnAccidentalNone, MnTicksEighth),
                       nullptr);
             addLyric(s.score->staff(0), 0, "one two three");
         },
         {"lyric[number=1](syllabic=single text=one)", "", "", "lyric[number=1](syllabic=single text=two)",
          "lyric[number=1](syllabic=single text=three)"}},
        {"a syllable on a note tied over the bar line is written once; two verses", 2,
         [](ExportTestSheet& s) {
             MnMeasure* first = s.measure(0, 0);
             addNote(first, 0, 0, 4, 4, 3 * MnTicksQuarter);
             addNote(first, 0, 3 * MnTicksQuarter, 4, 4, MnTicksQuarter);
             // This note continues measure 1's last note as a tie, so it takes no syllable in
             // either verse; held's second syllable and C skip to the next note.
             addNote(s.measure(0, 1), 0, 0, 4, 4, MnTicksHalf, true);
             addNote(s.measure(0, 1), 0, MnTicksHalf, 5, 4, MnTicksHalf);
             addLyric(s.score->staff(0), 0, "long held-on", 1);
             addLyric(s.score->staff(0), 0, "A B C", 2);
         },
         // Verse 1 first, though the staff keeps the later line of one
         // start first.
         {"lyric[number=1](syllabic=single text=long) | lyric[number=2](syllabic=single text=A)",
          "lyric[number=1](syllabic=begin text=held) | lyric[number=2](syllabic=single text=B)", "",
          "lyric[number=1](syllabic=end text=on) | lyric[number=2](syllabic=single text=C)"}},
    };
    int index = 0;
    for (const LyricRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTestSheet sheet(1, row.measures);
        row.write(sheet);
        ExportedMusicXml file(&sheet.sheet, nullptr, "lyrics-" + std::to_string(index++));
        std::vector<std::string> lyrics;
        for (const TiXmlElement* note : file.notes(1))
            lyrics.push_back(childLines(note, "lyric"));
        EXPECT_EQ(lyrics, row.lyrics);
    }
}
