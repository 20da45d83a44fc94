/*
 * Tests the MusicXML importer by building small MusicXML texts from the string helpers below and
 * fixture helpers, importing them, and reading the resulting staves, measures, chords, notes,
 * lines, lyrics and messages back from the score model. Most tests are tables of Row or Case
 * structs walked in a loop under SCOPED_TRACE, so a failing row reports its name. The helpers
 * voiceOf, linesOf and lyricLinesOf flatten model objects into values that EXPECT_EQ can compare.
 * Expected times and durations are in ticks: the tables use 60480 for a quarter, 120960 for a half
 * and 241920 for a whole measure of four quarters. Later tests import sample files from disk and
 * check selected measures of them.
 */
#include "ExportedMusicXml.h"
#include "IeMusicXmlImportSupport.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCache.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnPartGroup.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A pitched note: step, octave, duration and whatever else the element holds.
std::string note(const std::string& step, int octave, int duration, const std::string& more = "")
{
    // Builds the note element as pitch, then duration, then `more`, so callers pass voice, stem,
    // chord, beam, notations and lyric elements through `more`, and they land after the duration.
    return "<note><pitch><step>" + step + "</step><octave>" + std::to_string(octave) + "</octave></pitch><duration>" +
           std::to_string(duration) + "</duration>" + more + "</note>";
}

// A rest is a note element with an empty rest child; `more` follows the duration in the same way
// as in note().
std::string rest(int duration, const std::string& more = "")
{
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}

// `type` goes inside direction-type. `more` follows it inside the direction, which is where a
// sound element can be passed.
std::string direction(const std::string& type, const std::string& more = "")
{
    return "<direction><direction-type>" + type + "</direction-type>" + more + "</direction>";
}

// Verse number defaults to "1"; the syllabic element precedes the text, and the number is written
// as an attribute string so tests can pass values such as "2" or "16".
std::string lyric(const std::string& text, const std::string& syllabic, const std::string& number = "1")
{
    return "<lyric number=\"" + number + "\"><syllabic>" + syllabic + "</syllabic><text>" + text + "</text></lyric>";
}

// The lyric lines of the staff as "text/voice/pass-through", sorted.
std::vector<std::string> lyricLinesOf(const MnStaff* staff)
{
    // Each entry joins the line's text, voice and passThrough() with slashes; for example "Tra-la
    // yes/0/1" is a line in voice 0 whose third field is 1.
    const BcArray<MnLyric*>& lines = staff->lyricArray();
    std::vector<std::string> texts;
    for (int i = 0; i < lines.count(); ++i)
        texts.push_back(utf8(lines[i]->text()) + "/" + std::to_string(lines[i]->voice()) + "/" +
                        std::to_string(lines[i]->passThrough()));
    // Sorting makes the comparison independent of the order in which the importer put the lines
    // into the staff's lyric array.
    std::sort(texts.begin(), texts.end());
    return texts;
}


// One chord of a voice reduced to comparable numbers; the defaulted operator== lets EXPECT_EQ
// compare whole vectors of them.
struct Placed
{
    int time;
    // Step index counted from C as 0, as the tables show (D is 1, F is 3, A is 5, B is 6); voiceOf
    // stores -1 here for a rest.
    int step;
    // Octave of the first note; voiceOf stores 0 here for a rest.
    int octave;
    int duration;
    bool operator==(const Placed&) const = default;
};

// The first notes of the voice's chords (rests as step -1).
std::vector<Placed> voiceOf(const MnMeasure* measure, int voice)
{
    std::vector<Placed> placed;
    // Only the first note of each chord is recorded, so a chord of several notes shows as one
    // entry and its other notes are not compared.
    const BcArray<MnChord*>& chords = measure->voiceChords(voice);
    for (int i = 0; i < chords.count(); ++i) {
        const MnChord* chord = chords[i];
        // A rest carries no note, so it is recorded by time and duration alone, with step -1 and
        // octave 0.
        if (chord->isRest())
            placed.push_back({chord->time(), -1, 0, chord->duration()});
        else
            placed.push_back({chord->time(), chord->note(0)->step(), chord->note(0)->octave(), chord->duration()});
    }
    return placed;
}

// Keeps the staff's lines whose class is `cls` or derives from it, in the order of the staff's
// line array; tests index the result and so rely on that order.
std::vector<const MnLine*> linesOf(const MnStaff* staff, const BcClass* cls)
{
    std::vector<const MnLine*> found;
    for (int i = 0; i < staff->lineArray().count(); ++i) {
        if (staff->lineArray()[i]->isKindOf(cls))
            found.push_back(staff->lineArray()[i]);
    }
    return found;
}
} // namespace

// Each row imports one measure whose content follows `quarters`, then compares voices 0 and 1 of
// the first measure; with that setup one division is a quarter, so a duration of 4 gives 241920
// ticks.
TEST_F(MusicXmlImport, NotesRestsAndChords)
{
    struct Row
    {
        const char* name;
        std::string content;
        std::vector<Placed> voice0;
        std::vector<Placed> voice1;
    };
    // The rows cover these cases. First, a note with neither duration nor grace is skipped, so the
    // D takes time 0 as a whole. Second, the A marked chord joins the F at 0 and the C follows at
    // 120960. Third, voice 3's G moves the position to 2 before being dropped, so voice 1's B
    // lands at 120960 and voice 2 gets a rest there. Fourth, at divisions 4 a duration of 7 is a
    // double-dotted quarter, which is not added, and the measure is expected to hold one whole
    // rest. Fifth, at 10080 divisions, 40320 is four quarters.
    const std::vector<Row> rows = {
        {"no duration and not grace changes nothing",
         "<note><pitch><step>C</step><octave>4</octave></pitch></note>" + note("D", 4, 4),
         {{0, 1, 4, 241920}},
         {}},
        {"a chord member keeps the chord start", note("F", 4, 2) + note("A", 4, 2, "<chord/>") + note("C", 5, 2),
         {{0, 3, 4, 120960}, {120960, 0, 5, 120960}},
         {}},
        {"a third voice is dropped after moving the position",
         note("C", 5, 2, "<voice>1</voice>") + backup(2) + note("E", 4, 2, "<voice>2</voice>") + backup(2) +
             note("G", 3, 2, "<voice>3</voice>") + note("B", 4, 2, "<voice>1</voice>"),
         {{0, 0, 5, 120960}, {120960, 6, 4, 120960}},
         {{0, 2, 4, 120960}, {120960, -1, 0, 120960}}},
        {"a double-dotted quarter is not added",
         "<attributes><divisions>4</divisions></attributes>" + note("C", 4, 7) + backup(7) +
             "<forward><duration>16</duration></forward>",
         {{0, -1, 0, 241920}},
         {}},
        {"rests", rest(1) + rest(1) + note("E", 4, 2), {{0, -1, 0, 60480}, {60480, -1, 0, 60480}, {120960, 2, 4, 120960}}, {}},
        {"wholes at divisions 10080",
         "<attributes><divisions>10080</divisions></attributes>" + note("G", 4, 40320),
         {{0, 4, 4, 241920}},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh import; the content is placed in measure "1" of a single part
        // after the `quarters` setup.
        MnSheetMusic* sheet = importText(onePart(measure("1", quarters + row.content)));
        ASSERT_NE(sheet, nullptr);
        const MnMeasure* m = sheet->score()->staff(0)->measure(0);
        EXPECT_EQ(voiceOf(m, 0), row.voice0);
        // An empty voice1 means the row makes no claim about the second voice, so it is not
        // compared rather than being required to be empty.
        if (!row.voice1.empty()) {
            EXPECT_EQ(voiceOf(m, 1), row.voice1);
        }
    }
}

// Each row must make the import fail with the exact error text and must leave the document's
// number of works unchanged.
TEST_F(MusicXmlImport, RefusedNotes)
{
    struct Row
    {
        const char* name;
        std::string content;
        const char* error;
    };
    // The second row uses divisions 1, so 2000000000 quarters at 60480 ticks each is far beyond a
    // 32-bit tick count. The tuplet rows expect messages that name the ratio, the measure number
    // and the part name.
    const std::vector<Row> rows = {
        {"negative duration", note("C", 4, -1), "Invalid MusicXML data: note duration -1 in part P1"},
        {"past 32-bit ticks", "<attributes><divisions>1</divisions></attributes>" + note("C", 4, 2000000000),
         "Invalid MusicXML data: note duration 2000000000 in part P1"},
        {"11:8 tuplet",
         note("C", 4, 1, "<time-modification><actual-notes>11</actual-notes><normal-notes>8</normal-notes>"
                         "</time-modification>"),
         "Unsupported 11:8 tuplet found in measure 1 of Flute"},
        {"5:2 tuplet",
         note("C", 4, 1, "<time-modification><actual-notes>5</actual-notes><normal-notes>2</normal-notes>"
                         "</time-modification>"),
         "Unsupported 5:2 tuplet found in measure 1 of Flute"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The work count is taken before the import so the check at the end of the loop can tell
        // that a failed import added no work.
        const int works = document.works().count();
        IeMusicXmlImporter importer;
        // The importer is made directly, not through importText, so that its errorText can be read
        // after importFile returns false.
        EXPECT_FALSE(importer.importFile(BcString(writeFile(onePart(measure("1", quarters + row.content))).c_str())));
        EXPECT_EQ(utf8(importer.errorText), row.error);
        EXPECT_EQ(document.works().count(), works);
    }
}

TEST_F(MusicXmlImport, PitchSettings)
{
    // Builds a quarter of the given step and alter in octave 4, with `more` after the duration for
    // an accidental element.
    auto altered = [](const std::string& step, int alter, const std::string& more) {
        return "<note><pitch><step>" + step + "</step><alter>" + std::to_string(alter) +
               "</alter><octave>4</octave></pitch><duration>4</duration>" + more + "</note>";
    };
    struct Row
    {
        const char* name;
        std::string content;
        // Written accidental the note keeps: 2 for a double sharp in either spelling, -2 for a
        // double flat, and 0 for a natural.
        int accidental;
        // The value of effectiveAccidental(), the alteration the note sounds with.
        int alteration;
        int key; // the MIDI key it sounds
    };
    // The key column follows from MIDI numbers with C4 as 60: C plus 2 gives 62, C minus 2 gives
    // 58, and F4 plus 1 gives 66. In the last row F4 plus 5 gives 70, which is A sharp, so the
    // expected step changes while the accidental becomes a sharp (1).
    const std::vector<Row> rows = {
        {"sharp-sharp", altered("C", 2, "<accidental>sharp-sharp</accidental>"), 2, 2, 62},
        {"double-sharp", altered("C", 2, "<accidental>double-sharp</accidental>"), 2, 2, 62},
        {"flat-flat", altered("C", -2, "<accidental>flat-flat</accidental>"), -2, -2, 58},
        {"a written natural without alter", altered("C", 0, "<accidental>natural</accidental>"), 0, 0, 60},
        {"alter alone still sounds",
         "<note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch><duration>4</duration></note>", 1,
         1, 66},
        // No accidental writes F and five sharps: the key is spelled in the
        // key signature, A sharp.
        {"alter outside -2..2 sounds, spelled anew",
         "<note><pitch><step>F</step><alter>5</alter><octave>4</octave></pitch><duration>4</duration></note>", 1,
         1, 70},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnSheetMusic* sheet = importText(onePart(measure("1", quarters + row.content)));
        ASSERT_NE(sheet, nullptr);
        const MnChord* chord = sheet->score()->staff(0)->measure(0)->voiceChords(0)[0];
        ASSERT_FALSE(chord->isRest());
        EXPECT_EQ(chord->note(0)->accidental(), row.accidental);
        EXPECT_EQ(chord->note(0)->effectiveAccidental(), row.alteration);
        // keyNumber() counts from MIDI 21, so adding 21 gives the MIDI key; for example F4 is key
        // 44 and MIDI 65.
        EXPECT_EQ(chord->note(0)->keyNumber() + 21, row.key);
    }
}

// The F sharp in measure 2 is written with no accidental element, only a tie stop, so its
// alteration of 1 must come through the tie from measure 1.
TEST_F(MusicXmlImport, TiedSharpAcrossTheBarKeepsItsPitch)
{
    const std::string sharpF = "<pitch><step>F</step><alter>1</alter><octave>4</octave></pitch>";
    MnSheetMusic* sheet = importText(onePart(
        measure("1", quarters + "<note>" + sharpF + "<duration>4</duration><accidental>sharp</accidental>" +
                         "<notations><tied type=\"start\"/></notations></note>") +
        measure("2", "<note>" + sharpF + "<duration>4</duration><notations><tied type=\"stop\"/></notations></note>")));
    ASSERT_NE(sheet, nullptr);
    const MnNote* second = sheet->score()->staff(0)->measure(1)->voiceChords(0)[0]->note(0);
    EXPECT_TRUE(second->isTied());
    EXPECT_EQ(second->effectiveAccidental(), 1);
    // Only the stop end of the tie is expected to report isTied(); the starting note in measure 1
    // does not.
    EXPECT_FALSE(sheet->score()->staff(0)->measure(0)->voiceChords(0)[0]->note(0)->isTied());
}

// Grace notes sound before the note they lead to: its sign does not reach
// back to them, and theirs carries on to it. Each note keeps the pitch the
// file gives, with no sign that the bar does not need, and is written back
// with that pitch.
TEST_F(MusicXmlImport, GraceNotesKeepTheirPitchBesideTheNoteTheyLeadTo)
{
    // Builds an F4 that is either a grace eighth with no duration or a normal note of duration 1,
    // with an optional alter and an optional written accidental.
    auto f = [](bool grace, int alter, const std::string& accidental) {
        return std::string("<note>") + (grace ? "<grace/>" : "") + "<pitch><step>F</step>" +
               (alter != 0 ? "<alter>" + std::to_string(alter) + "</alter>" : "") + "<octave>4</octave></pitch>" +
               (grace ? "<type>eighth</type>" : "<duration>1</duration>") +
               (accidental.empty() ? "" : "<accidental>" + accidental + "</accidental>") + "</note>";
    };
    // The order is: grace F, F sharp written sharp, grace F written natural, plain F, then C5.
    MnSheetMusic* sheet = importText(onePart(measure(
        "1", quarters + f(true, 0, "") + f(false, 1, "sharp") + f(true, 0, "natural") + f(false, 0, "") +
                 note("C", 5, 2, ""))));
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnChord*>& chords = sheet->score()->staff(0)->measure(0)->voiceChords(0);
    ASSERT_GE(chords.count(), 4);
    // F4 is key 44 of the piano.
    const std::vector<int> keys = {44, 45, 44, 44};
    const std::vector<int> written = {MnAccidentalNone, MnAccidentalSharp, MnAccidentalNatural, MnAccidentalNone};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chords[i]->note(0)->keyNumber(), keys[size_t(i)]) << "note " << i;
        EXPECT_EQ(chords[i]->note(0)->accidental(), written[size_t(i)]) << "note " << i;
    }
    // The imported sheet is exported again so that the written pitches can be read back from the
    // MusicXML it produces.
    ExportedMusicXml exported(sheet, nullptr, "GraceNotesKeepTheirPitch");
    ASSERT_TRUE(exported.exported);
    const std::vector<const TiXmlElement*> notes = exported.notes();
    ASSERT_GE(notes.size(), 4u);
    // Only the F sharp is expected to export with an alter of 1; the other three expect "-" from
    // childText.
    const std::vector<std::string> alters = {"-", "1", "-", "-"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(childText(notes[i]->FirstChildElement("pitch"), "alter"), alters[i]) << "note " << i;
}

TEST_F(MusicXmlImport, ChordSettings)
{
    // A grace note in octave 5 with a free-form type string and no duration; "nonsense" is passed
    // to see what duration an unknown type gets.
    auto grace = [](const std::string& step, const std::string& type) {
        return "<note><grace/><pitch><step>" + step + "</step><octave>5</octave></pitch><type>" + type +
               "</type></note>";
    };
    // Divisions 2 make an eighth one division. The E grace note follows a forward of one division
    // after the C, at a time where no chord starts. The backup of one then returns to where the
    // rests begin.
    MnSheetMusic* sheet = importText(onePart(measure(
        "1", "<attributes><divisions>2</divisions></attributes>" + grace("D", "nonsense") +
                 note("C", 5, 2, "<stem>down</stem><beam number=\"1\">continue</beam><beam number=\"2\">begin</beam>") +
                 "<forward><duration>1</duration></forward>" + grace("E", "16th") + backup(1) +
                 rest(2, "<stem>none</stem>") +
                 "<note><rest><display-step>C</display-step><display-octave>5</display-octave></rest>"
                 "<duration>2</duration></note>"
                 "<note><rest><display-step>G</display-step><display-octave>6</display-octave></rest>"
                 "<duration>2</duration></note>")));
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnChord*>& chords = sheet->score()->staff(0)->measure(0)->voiceChords(0);
    // The second grace note stands where no chord starts.
    ASSERT_EQ(chords.count(), 5);
    EXPECT_TRUE(chords[0]->isGrace());
    // 30240 is an eighth, the duration expected for the grace note whose type was not recognised.
    EXPECT_EQ(chords[0]->duration(), 30240);
    EXPECT_FALSE(chords[1]->isGrace());
    // The file's stem "down" gives -1, and beam "continue" on level 1 with "begin" on level 2 is
    // expected as beamMode 3.
    EXPECT_EQ(chords[1]->stemDirection(), -1);
    EXPECT_EQ(chords[1]->beamMode(), 3);
    // C5 in the treble clef lies at (-38 + 35) / 2 x 2 = -2; G6 would lie
    // at 8, above the range, and leaves the rest where rests stand.
    EXPECT_EQ(chords[3]->restPosition(), -2);
    // The rest displayed at G6 is expected at the same position as the rest with no display step
    // (chords[2]).
    EXPECT_EQ(chords[4]->restPosition(), chords[2]->restPosition());
}

// Two voices on a staff: a stem the file gives stands; without one the
// second voice's stem turns down, away from the first voice, as in a score
// written here, so that the two voices never fall into one chord.
TEST_F(MusicXmlImport, SecondVoiceStemsTurnAwayFromTheFirstUnlessTheFileGivesThem)
{
    const std::string voice1 = "<voice>1</voice>";
    const std::string voice2 = "<voice>2</voice>";
    // Voice 1 has C5, E4 and G4 (one, one and two quarters). After a backup of four, voice 2 has
    // B4, D4 with a stem written up, and G4.
    MnSheetMusic* sheet = importText(onePart(measure(
        "1", quarters + note("C", 5, 1, voice1) + note("E", 4, 1, voice1) + note("G", 4, 2, voice1) + backup(4) +
                 note("B", 4, 1, voice2) + note("D", 4, 1, voice2 + "<stem>up</stem>") + note("G", 4, 2, voice2))));
    ASSERT_NE(sheet, nullptr);
    MnMeasure* measure = sheet->score()->staff(0)->measure(0);
    MnCache scope;
    const BcArray<MnChord*>& first = measure->voiceChords(0);
    const BcArray<MnChord*>& second = measure->voiceChords(1);
    ASSERT_EQ(first.count(), 3);
    ASSERT_EQ(second.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first[i]->stemDirection(), 1) << "first voice, chord " << i;
    // Only the second chord, whose stem the file sets to up, points up; the second voice's other
    // chords turn down.
    const int secondStems[] = {-1, 1, -1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second[i]->stemDirection(), secondStems[i]) << "second voice, chord " << i;
}

// An arpeggio joins the marked notes that sound at one time, across the
// parts, into one chain whose type is the one read last; a note read before
// any arpeggio, or at another time, stays out of every chain.
TEST_F(MusicXmlImport, ArpeggiosChainTheMarkedNotesOfOneTime)
{
    // Measure 2 of the Harp part marks C4 and its chord note E4 "down", and the same measure of
    // the Organ part marks G3 "up". Because the Organ part is read after the Harp part, the
    // expected chain type is up.
    const std::string down = "<notations><arpeggiate direction=\"down\"/></notations>";
    const std::string up = "<notations><arpeggiate direction=\"up\"/></notations>";
    // With divisions 1, each duration of 4 fills a whole measure, so the marked notes of both
    // parts start at the same time, at the start of measure 2.
    const std::string divisions = "<attributes><divisions>1</divisions></attributes>";
    const std::string parts =
        "<part id=\"P1\">" +
        measure("1", divisions + note("C", 5, 4)) +
        measure("2", note("C", 4, 4, down) + "<note><chord/><pitch><step>E</step><octave>4</octave></pitch>"
                                              "<duration>4</duration>" + down + "</note>") +
        measure("3", note("G", 4, 4)) + "</part><part id=\"P2\">" +
        measure("1", divisions + note("A", 4, 4)) + measure("2", note("G", 3, 4, up)) +
        measure("3", note("B", 3, 4)) + "</part>";
    MnSheetMusic* sheet = importText(scoreText("",
                                               "<score-part id=\"P1\"><part-name>Harp</part-name></score-part>"
                                               "<score-part id=\"P2\"><part-name>Organ</part-name></score-part>",
                                               parts));
    ASSERT_NE(sheet, nullptr);
    const MnScore* score = sheet->score();
    ASSERT_EQ(score->staffCount(), 2);
    auto firstNote = [&](int staff, int measure, int note) {
        return score->staff(staff)->measure(measure)->voiceChords(0)[0]->note(note);
    };
    // These three notes come from two staves but sound at the same moment, so one chain is
    // expected to join them.
    MnNote* chained[] = {firstNote(0, 1, 0), firstNote(0, 1, 1), firstNote(1, 1, 0)};
    MnNote* first = nullptr;
    for (MnNote* note : chained) {
        EXPECT_TRUE(note->hasArpeggio());
        ASSERT_TRUE(note->computeArpeggioChain());
        // The chain head of the first note becomes the reference that the other two notes must
        // share.
        first = first ? first : note->arpeggioChainFirst();
        EXPECT_EQ(note->arpeggioChainFirst(), first);
        EXPECT_EQ(note->arpeggioType(), MnArpeggioUp);
    }
    // The unmarked notes of measures 1 and 3 in both parts must have no arpeggio, build no chain
    // and keep type 0.
    for (MnNote* note : {firstNote(0, 0, 0), firstNote(1, 0, 0), firstNote(0, 2, 0), firstNote(1, 2, 0)}) {
        EXPECT_FALSE(note->hasArpeggio());
        EXPECT_FALSE(note->computeArpeggioChain());
        EXPECT_EQ(note->arpeggioType(), 0);
    }
}

TEST_F(MusicXmlImport, TupletsAndNotations)
{
    // A full 3:2 time modification for three notes in the time of two.
    const std::string triplet =
        "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
    // Gives actual-notes with no normal-notes, to see that such a note is not made into a tuplet.
    const std::string actualOnly = "<time-modification><actual-notes>3</actual-notes></time-modification>";
    // With divisions 6 a quarter is 6. The triplet eighths take 2 each, filling one quarter. F
    // then takes a quarter (6) and G a half (12). Slur 1 starts on D and stops on G, and slur 2
    // starts on G and stops in measure 2.
    MnSheetMusic* sheet = importText(onePart(
        measure("1", "<attributes><divisions>6</divisions></attributes>" + note("C", 4, 2, triplet) +
                         note("D", 4, 2, triplet + "<notations><slur type=\"start\"/></notations>") +
                         note("E", 4, 2, triplet) + note("F", 4, 6, actualOnly + "<notations><tied orientation=\"under\"/></notations>") +
                         note("G", 4, 12, "<notations><slur type=\"stop\"/><slur type=\"start\" number=\"2\"/>"
                                          "<articulations><spiccato/><accent/></articulations><fermata/>"
                                          "</notations>")) +
        measure("2", note("A", 4, 24, "<notations><slur type=\"stop\" number=\"2\"/></notations>"))));
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnChord*>& chords = sheet->score()->staff(0)->measure(0)->voiceChords(0);
    ASSERT_EQ(chords.count(), 5);
    ASSERT_NE(chords[0]->tuplet(), nullptr);
    // Three triplet eighths fill one quarter, so the tuplet spans 60480 ticks.
    EXPECT_EQ(chords[0]->tuplet()->span(), 60480);
    for (int i = 0; i < 3; ++i) {
        // Triplet chords keep the written eighth of 30240, with actual() giving 3; the tuplet is
        // carried by actual() rather than by a shortened duration.
        EXPECT_EQ(chords[i]->duration(), 30240);
        EXPECT_EQ(chords[i]->actual(), 3);
    }
    EXPECT_EQ(chords[3]->duration(), 60480);
    EXPECT_EQ(chords[3]->tuplet(), nullptr);
    // The tied element gives only an orientation, "under", which is expected as tiePlacement -1,
    // and it gives no type, so the note is not expected to be tied.
    EXPECT_EQ(chords[3]->note(0)->tiePlacement(), -1);
    EXPECT_FALSE(chords[3]->note(0)->isTied());
    const int slur = MnArticulationSlur;
    // The slur articulation runs from D (index 1) through G (index 4). C before the slur start is
    // excluded, and so is the measure 2 note where slur 2 stops.
    EXPECT_FALSE(chords[0]->hasArticulation(slur));
    EXPECT_TRUE(chords[1]->hasArticulation(slur));
    EXPECT_TRUE(chords[2]->hasArticulation(slur));
    EXPECT_TRUE(chords[3]->hasArticulation(slur));
    EXPECT_TRUE(chords[4]->hasArticulation(slur));
    EXPECT_TRUE(chords[4]->isSlurStart());
    // Masking out the slur bit leaves the three bits expected for the spiccato, accent and fermata
    // written on G.
    EXPECT_EQ(chords[4]->articulations() & ~slur, 0x01 | 0x08 | 0x40);
    EXPECT_FALSE(sheet->score()->staff(0)->measure(1)->voiceChords(0)[0]->hasArticulation(slur));
}

TEST_F(MusicXmlImport, SlursOfAnotherVoiceMarkNothing)
{
    // The slur starts in voice 1 and its stop is in voice 2 after the backup, so no stop in the
    // same voice closes it.
    MnSheetMusic* sheet = importText(onePart(measure(
        "1", quarters + note("C", 5, 2, "<voice>1</voice><notations><slur type=\"start\"/></notations>") +
                 note("D", 5, 2, "<voice>1</voice>") + backup(4) +
                 note("C", 4, 4, "<voice>2</voice><notations><slur type=\"stop\"/></notations>"))));
    ASSERT_NE(sheet, nullptr);
    const MnMeasure* m = sheet->score()->staff(0)->measure(0);
    for (int voice = 0; voice < 2; ++voice) {
        for (int i = 0; i < m->voiceChords(voice).count(); ++i)
            EXPECT_FALSE(m->voiceChords(voice)[i]->hasArticulation(MnArticulationSlur));
    }
}

TEST_F(MusicXmlImport, Lyrics)
{
    // Verse 1 reads Tra (begin), la (end) and yes, and verse 2 reads one and two. The third note
    // also carries a verse numbered 16, the fourth note's lyric holds only an extend, and voice 2
    // sings "low".
    MnSheetMusic* sheet = importText(onePart(
        measure("1", quarters + note("C", 5, 1, lyric("Tra", "begin") + lyric("one", "single", "2")) +
                         note("C", 5, 1, lyric("la", "end") + lyric("two", "single", "2")) +
                         note("C", 5, 1, lyric("yes", "single") + lyric("x", "single", "16")) +
                         note("C", 5, 1, "<lyric><extend/></lyric>") + backup(4) +
                         note("C", 4, 4, "<voice>2</voice>" + lyric("low", "single")))));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(lyricLinesOf(sheet->score()->staff(0)),
              (std::vector<std::string>{"Tra-la yes/0/1", "low/1/1", "one two/0/2", "x/0/1"}));
}

TEST_F(MusicXmlImport, Directions)
{
    // A dotted quarter at 120 per minute; the expected beat unit is 60480 × 1.5 = 90720.
    const std::string metronome =
        direction("<metronome><beat-unit>quarter</beat-unit><beat-unit-dot/><per-minute>120</per-minute></metronome>");
    // Measure 1 is built as follows. Voice 1 has a C5 under an octave shift down that stops at the
    // half, then a second C5. Two crescendo wedges and a p come at 0, and f and the wedge stop
    // come at the half. Voice 2 has two E5 notes, and a pedal starts at the end of the measure.
    // Measure 2 stops the pedal after a half. Measure 3 shifts up with no size.
    MnSheetMusic* sheet = importText(onePart(
        measure("1", quarters + metronome + direction("<dynamics><p/></dynamics>") +
                         direction("<wedge type=\"crescendo\"/>") + direction("<wedge type=\"crescendo\"/>") +
                         direction("<octave-shift type=\"down\" size=\"8\"/>") + note("C", 5, 2, "<voice>1</voice>") +
                         direction("<octave-shift type=\"stop\" size=\"8\"/>") + direction("<dynamics><f/></dynamics>") +
                         note("C", 5, 2, "<voice>1</voice>") + direction("<wedge type=\"stop\"/>") + backup(4) +
                         note("E", 5, 2, "<voice>2</voice>") + note("E", 5, 2, "<voice>2</voice>") +
                         direction("<pedal type=\"start\"/>")) +
        measure("2", note("C", 4, 2) + direction("<pedal type=\"stop\"/>") + note("D", 4, 1) + note("E", 4, 1)) +
        measure("3", direction("<octave-shift type=\"up\"/>") + note("C", 4, 4))));
    ASSERT_NE(sheet, nullptr);
    const MnScore* score = sheet->score();
    EXPECT_EQ(score->tempo(0)->beatUnit(), 90720);
    EXPECT_EQ(score->tempo(0)->beatsPerMinute(), 120);
    const MnStaff* staff = score->staff(0);
    // The octave line stops mid-measure: the second voice's first note lies
    // under it, its second note after it.
    EXPECT_EQ(voiceOf(staff->measure(0), 0),
              (std::vector<Placed>{{0, 0, 4, 120960}, {120960, 0, 5, 120960}}));
    EXPECT_EQ(voiceOf(staff->measure(0), 1),
              (std::vector<Placed>{{0, 2, 4, 120960}, {120960, 2, 5, 120960}}));
    // A shift without a size is one of an octave: the line below holds the
    // third measure's C4 written an octave up.
    const std::vector<const MnLine*> octaves = linesOf(staff, MnOctave::staticClass());
    ASSERT_EQ(octaves.size(), 2u);
    // The first octave line runs from 0 to where it stops at the half.
    EXPECT_EQ(octaves[0]->length(), 120960);
    EXPECT_EQ(octaves[1]->kind(), -1);
    // 2 × 241920 is the start of the third measure.
    EXPECT_EQ(octaves[1]->start(), 2 * 241920);
    EXPECT_EQ(voiceOf(staff->measure(2), 0), (std::vector<Placed>{{0, 0, 5, 241920}}));
    const std::vector<const MnLine*> dynamics = linesOf(staff, MnDynamic::staticClass());
    // p at 0 takes the first crescendo there as its own, the second finds
    // one there; f at the half ends it and stands.
    ASSERT_EQ(dynamics.size(), 3u);
    EXPECT_EQ(dynamics[0]->kind(), MnDynamicCrescendoHairpin);
    EXPECT_EQ(dynamics[0]->start(), 0);
    // The crescendo reaches 120960, where the f stands.
    EXPECT_EQ(dynamics[0]->length(), 120960);
    EXPECT_EQ(dynamics[1]->kind(), MnDynamicP);
    EXPECT_EQ(dynamics[2]->kind(), MnDynamicF);
    EXPECT_EQ(dynamics[2]->start(), 120960);
    const std::vector<const MnLine*> pedals = linesOf(staff, MnPedal::staticClass());
    ASSERT_EQ(pedals.size(), 1u);
    EXPECT_EQ(pedals[0]->start(), 241920);
    // The pedal starts at the second measure (241920) and ends three quarters into it: past the
    // stop written at the half, through the D4 chord that starts there.
    EXPECT_EQ(pedals[0]->start() + pedals[0]->length(), 241920 + 181440);
    EXPECT_EQ(pedals[0]->kind(), MnPedalSignRelease);
}

// A direction belongs at its time whichever voice starts a chord there; one
// where no chord starts goes to the next chord of the measure.
TEST_F(MusicXmlImport, DirectionsBeforeTheirChordsKeepTheirTime)
{
    // Divisions 2 make an eighth one division, so 8 divisions fill the whole measure.
    const std::string eighths = "<attributes><divisions>2</divisions></attributes>";
    const std::string v1 = "<voice>1</voice>";
    const std::string v2 = "<voice>2</voice>";
    const std::string f = direction("<dynamics><f/></dynamics>");
    const std::string forward = "<forward><duration>1</duration></forward>";
    // Ticks of a quarter; case times are written as multiples of it, such as 5 * q / 2 for two
    // quarters and an eighth.
    const int q = 60480;
    enum Kind { Dynamic, Octave, Pedal };
    struct Case
    {
        const char* name;
        std::string content;
        Kind kind;
        int start;
        // -1 makes the loop skip the length check for that case.
        int length; // -1: not compared
        // Defaults to -1, so only the last case, which sets MnDynamicF, compares the line's kind.
        int lineKind = -1; // -1: not compared
    };
    // Case by case: the first four place a mark before voice 2's second chord at q while voice 1
    // holds a chord from 0. The fifth puts f at division 5, where D5 starts after a forward,
    // giving 5q/2. In the sixth, backup 7 leaves the position at division 1, where no chord
    // starts, so the mark moves to the chord at 2q. In the seventh, backup 6 leaves it at q, after
    // the last chord's start at 0, so it goes back to 0. The eighth moves p to 2q; f lands there
    // too and replaces it.
    const Case cases[] = {
        {"a mark before a second-voice chord",
         note("C", 5, 8, v1) + backup(8) + note("E", 4, 2, v2) + f + note("E", 4, 2, v2) + note("E", 4, 4, v2),
         Dynamic, q, -1},
        {"a hairpin before a second-voice chord",
         note("C", 5, 4, v1) + note("C", 5, 4, v1) + backup(8) + note("E", 4, 2, v2) +
             direction("<wedge type=\"crescendo\"/>") + note("E", 4, 2, v2) + direction("<wedge type=\"stop\"/>") +
             note("E", 4, 4, v2),
         Dynamic, q, q},
        {"an octave line before a second-voice chord",
         note("C", 5, 8, v1) + backup(8) + note("E", 4, 2, v2) + direction("<octave-shift type=\"down\" size=\"8\"/>") +
             note("E", 5, 2, v2) + direction("<octave-shift type=\"stop\" size=\"8\"/>") + note("E", 4, 4, v2),
         Octave, q, 3 * q}, // ends with the first voice's whole note, as the model keeps lines
        {"a pedal before a second-voice chord",
         note("C", 5, 8, v1) + backup(8) + note("E", 4, 2, v2) + direction("<pedal type=\"start\"/>") +
             note("E", 4, 2, v2) + note("E", 4, 4, v2),
         Pedal, q, -1},
        {"a mark before a first-voice chord inside a rest",
         note("C", 5, 4, v1) + forward + f + note("D", 5, 1, v1) + note("E", 5, 2, v1), Dynamic, 5 * q / 2, -1},
        {"a mark where no chord starts goes to the next one",
         note("C", 5, 4, v1) + note("C", 5, 4, v1) + backup(7) + f, Dynamic, 2 * q, -1},
        {"a mark after the last chord goes back to it", note("C", 5, 8, v1) + backup(6) + f, Dynamic, 0, -1},
        {"of two marks meeting on one chord the later stays",
         note("C", 5, 4, v1) + note("C", 5, 4, v1) + backup(7) + direction("<dynamics><p/></dynamics>") + forward + f,
         Dynamic, 2 * q, -1, MnDynamicF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second measure holding a whole C5 follows each case, so that lines and marks have
        // music after measure 1.
        MnSheetMusic* sheet = importText(onePart(measure("1", eighths + c.content) + measure("2", note("C", 5, 8))));
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        // Chooses which kind of line to collect; each case must produce exactly one line of that
        // kind.
        const BcClass* cls = c.kind == Dynamic  ? MnDynamic::staticClass()
                             : c.kind == Octave ? MnOctave::staticClass()
                                                : MnPedal::staticClass();
        const std::vector<const MnLine*> lines = linesOf(staff, cls);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->start(), c.start);
        if (c.length >= 0) {
            EXPECT_EQ(lines[0]->length(), c.length);
        }
        if (c.lineKind >= 0) {
            EXPECT_EQ(lines[0]->kind(), c.lineKind);
        }
    }
    // The octave line still lowers the note written under it.
    MnSheetMusic* sheet = importText(onePart(measure("1", eighths + cases[2].content)));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(voiceOf(sheet->score()->staff(0)->measure(0), 1),
              (std::vector<Placed>{{0, 2, 4, q}, {q, 2, 4, q}, {2 * q, 2, 4, 2 * q}}));
}

TEST_F(MusicXmlImport, OpenHairpinsAndPedalsKeepLaterMarks)
{
    // The crescendo and the pedal open at 0. f comes at the half, while the crescendo is still
    // open, and before the wedge stop. The pedal stop comes after the third quarter.
    MnSheetMusic* sheet = importText(onePart(measure(
        "1", quarters + direction("<wedge type=\"crescendo\"/>") + direction("<pedal type=\"start\"/>") +
                 note("C", 4, 1) + note("C", 4, 1) + direction("<dynamics><f/></dynamics>") +
                 direction("<wedge type=\"stop\"/>") + note("C", 4, 1) + direction("<pedal type=\"stop\"/>") +
                 note("C", 4, 1))));
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    const std::vector<const MnLine*> dynamics = linesOf(staff, MnDynamic::staticClass());
    ASSERT_EQ(dynamics.size(), 2u);
    EXPECT_EQ(dynamics[0]->kind(), MnDynamicCrescendoHairpin);
    // f is expected as a separate line next to the open hairpin, not in place of it.
    EXPECT_EQ(dynamics[1]->kind(), MnDynamicF);
    const std::vector<const MnLine*> pedals = linesOf(staff, MnPedal::staticClass());
    ASSERT_EQ(pedals.size(), 1u);
    // The pedal stop stands at three quarters, yet the expected length is a full 241920. The line
    // reaches through the chord that starts at the stop, as in Directions.
    EXPECT_EQ(pedals[0]->length(), 241920);
}

TEST_F(MusicXmlImport, PartGroups)
{
    const std::string piano = "<score-part id=\"P1\"/>";
    const std::string violin = "<score-part id=\"P2\"/>";
    // The piano part declares two staves and the violin part declares none, so the piano has
    // staves 0 and 1 and the violin has staff 2.
    const std::string pianoPart = "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
                                  "<staves>2</staves></attributes></measure></part>";
    const std::string violinPart =
        "<part id=\"P2\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes></measure></part>";
    // Builds a part-group with number 1 of the given type; `more` carries children such as
    // group-symbol.
    auto group = [](const char* type, const char* more = "") {
        return std::string("<part-group type=\"") + type + "\" number=\"1\">" + more + "</part-group>";
    };
    struct Row
    {
        const char* name;
        std::string partList;
        // Pairs of first staff and staff count, one pair per part group in the score's order.
        std::vector<int> groups; // first staff, staff count, ...
    };
    // The piano's own brace comes first, made as its staves are.
    const std::vector<Row> rows = {
        {"piano and violin under a brace, the piano under its own",
         group("start", "<group-symbol>brace</group-symbol>") + piano + violin + group("stop"), {0, 2, 0, 3}},
        {"a one-staff part alone; the piano outside has its own",
         piano + group("start") + violin + group("stop"), {0, 2}},
        {"an unstopped group", group("start") + piano + violin, {0, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnSheetMusic* sheet = importText(scoreText("", row.partList, pianoPart + violinPart));
        ASSERT_NE(sheet, nullptr);
        std::vector<int> groups;
        // Each group adds its first staff and staff count in turn, in the form the rows expect.
        for (int i = 0; i < sheet->score()->partGroupCount(); ++i) {
            groups.push_back(sheet->score()->partGroup(i)->firstStaff());
            groups.push_back(sheet->score()->partGroup(i)->staffCount());
        }
        EXPECT_EQ(groups, row.groups);
    }
}

TEST_F(MusicXmlImport, AQuintupletComesInAsOne)
{
    // The file sits in the musicxml-faults folder under QRV_TEST_DATA_DIR; its first measure is
    // expected to hold five chords forming a 5:4 tuplet.
    MnSheetMusic* sheet = importPath(std::string(QRV_TEST_DATA_DIR) + "/musicxml-faults/tuplet-5-4.musicxml");
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnChord*>& chords = sheet->score()->staff(0)->measure(0)->voiceChords(0);
    ASSERT_EQ(chords.count(), 5);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(chords[c]->actual(), 5);
        EXPECT_EQ(chords[c]->normal(), 4);
        EXPECT_EQ(chords[c]->duration(), MnTicksSixteenth);
        // Five sixteenths share one quarter, so chord c starts at c × 60480 / 5, which is c ×
        // 12096 ticks.
        EXPECT_EQ(chords[c]->time(), c * MnTicksQuarter / 5);
    }
}

TEST_F(MusicXmlImport, SampleNotes)
{
    // Returns the first chord of a voice in the given staff and measure; an empty voice would be
    // read out of range.
    auto first = [](const MnSheetMusic* sheet, int staff, int measureIndex, int voice = 0) {
        return sheet->score()->staff(staff)->measure(measureIndex)->voiceChords(voice)[0];
    };
    MnSheetMusic* sheet = importPath(sampleDir() + "/01a-Pitches-Pitches.xml");
    ASSERT_NE(sheet, nullptr);
    const MnNote* g2 = first(sheet, 0, 0)->note(0);
    // The first note is expected as step 4 (G) in octave 2, with accidental value 3 and a
    // quarter's duration.
    EXPECT_EQ(std::vector<int>({g2->step(), g2->octave(), g2->accidental(), first(sheet, 0, 0)->duration()}),
              std::vector<int>({4, 2, 3, 60480}));
    const MnNote* gSharp = first(sheet, 0, 8)->note(0);
    EXPECT_EQ(std::vector<int>({gSharp->step(), gSharp->octave(), gSharp->accidental()}), std::vector<int>({4, 2, 1}));
    std::vector<int> accidentals;
    for (int i = 0; i < sheet->score()->staff(0)->measure(26)->voiceChords(0).count(); ++i)
        accidentals.push_back(sheet->score()->staff(0)->measure(26)->voiceChords(0)[i]->note(0)->accidental());
    // Measure 27 of the pitches sample must contain both a double sharp (2) and a double flat (-2)
    // somewhere among its first notes.
    EXPECT_NE(std::find(accidentals.begin(), accidentals.end(), 2), accidentals.end());
    EXPECT_NE(std::find(accidentals.begin(), accidentals.end(), -2), accidentals.end());

    sheet = importPath(sampleDir() + "/02a-Rests-Durations.xml");
    ASSERT_NE(sheet, nullptr);
    std::vector<int> rests;
    for (const Placed& placed : voiceOf(sheet->score()->staff(0)->measure(3), 0)) {
        // Only the first eight chords of measure 4 count; a chord that is not a rest adds 0, which
        // fails the comparison.
        if (rests.size() < 8)
            rests.push_back(placed.step == -1 ? placed.duration : 0);
    }
    // Each rest is half the one before, from a half of 120960 down to 945 ticks, which is 1/128 of
    // it.
    EXPECT_EQ(rests, (std::vector<int>{120960, 60480, 30240, 15120, 7560, 3780, 1890, 945}));

    sheet = importPath(sampleDir() + "/03b-Rhythm-Backup.xml");
    ASSERT_NE(sheet, nullptr);
    const MnMeasure* m = sheet->score()->staff(0)->measure(0);
    EXPECT_EQ(m->beats(), 3);
    // 03b-Rhythm-Backup: voice 0 has two C4 quarters and a rest. Voice 1, written after a backup,
    // has a rest and then two A3 quarters at the same times.
    EXPECT_EQ(voiceOf(m, 0), (std::vector<Placed>{{0, 0, 4, 60480}, {60480, 0, 4, 60480}, {120960, -1, 0, 60480}}));
    EXPECT_EQ(voiceOf(m, 1), (std::vector<Placed>{{0, -1, 0, 60480}, {60480, 5, 3, 60480}, {120960, 5, 3, 60480}}));

    sheet = importPath(sampleDir() + "/21a-Chord-Basic.xml");
    ASSERT_NE(sheet, nullptr);
    m = sheet->score()->staff(0)->measure(0);
    EXPECT_EQ(m->beats(), 2);
    ASSERT_EQ(m->voiceChords(0).count(), 2);
    ASSERT_EQ(m->voiceChords(0)[0]->noteCount(), 2);
    // The second note of the first chord is step 5, an A, and the chord after it is a rest.
    EXPECT_EQ(m->voiceChords(0)[0]->note(1)->step(), 5);
    EXPECT_TRUE(m->voiceChords(0)[1]->isRest());

    sheet = importPath(sampleDir() + "/24a-GraceNotes.xml");
    ASSERT_NE(sheet, nullptr);
    const MnChord* grace = first(sheet, 0, 0);
    EXPECT_TRUE(grace->isGrace());
    EXPECT_FALSE(grace->hasGraceSlash());
    // The grace note is expected as D5 with 15120 ticks, a sixteenth, and it leads to a chord
    // whose first note is C.
    EXPECT_EQ(std::vector<int>({grace->duration(), grace->note(0)->step(), grace->note(0)->octave()}),
              std::vector<int>({15120, 1, 5}));
    EXPECT_EQ(grace->nextChord()->note(0)->step(), 0);

    sheet = importPath(sampleDir() + "/32a-Notations.xml");
    ASSERT_NE(sheet, nullptr);
    // ORs the articulation bits of every chord in voice 0 of one measure, so each check asks only
    // whether some chord there carries the bit.
    auto bitsOf = [&](int measureIndex) {
        int bits = 0;
        const BcArray<MnChord*>& chords = sheet->score()->staff(0)->measure(measureIndex)->voiceChords(0);
        for (int i = 0; i < chords.count(); ++i)
            bits |= chords[i]->articulations();
        return bits;
    };
    EXPECT_TRUE(bitsOf(0) & 0x40);
    // All four bits in 0x1E must be present among the chords of measure 3.
    EXPECT_EQ(bitsOf(2) & 0x1E, 0x1E);
    EXPECT_TRUE(bitsOf(3) & 0x01);

    sheet = importPath(sampleDir() + "/33b-Spanners-Tie.xml");
    ASSERT_NE(sheet, nullptr);
    // The second measure's first note is the tied end.
    EXPECT_TRUE(first(sheet, 0, 1)->note(0)->isTied());

    sheet = importPath(sampleDir() + "/61a-Lyrics.xml");
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnLyric*>& lyrics = sheet->score()->staff(0)->lyricArray();
    ASSERT_EQ(lyrics.count(), 4);
    EXPECT_EQ(utf8(lyrics[0]->text()), "Tra-la-li Ja!");

    sheet = importPath(sampleDir() + "/41c-StaffGroups.xml");
    ASSERT_NE(sheet, nullptr);
    std::vector<int> groups;
    for (int i = 0; i < sheet->score()->partGroupCount(); ++i) {
        const MnPartGroup* group = sheet->score()->partGroup(i);
        // Each group adds its first staff, staff count and bracket type, giving triples in the
        // score's group order.
        groups.insert(groups.end(), {group->firstStaff(), group->staffCount(), group->bracketType()});
    }
    // The harp of two staves and the organ of three have their braces
    // inside the groups; the bracket around the organ alone gives way to its
    // brace.
    EXPECT_EQ(groups, (std::vector<int>{18, 2, 0, 20, 3, 0, 0, 9, 1, 9, 7, 1, 23, 5, 1}));
}

TEST_F(MusicXmlImport, DirectionsSample)
{
    MnSheetMusic* sheet = importPath(sampleDir() + "/31a-Directions.xml");
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    const int bar = 241920;
    std::vector<std::vector<int>> marks;
    // Keeps the dynamics starting inside the third measure, as pairs of offset within that bar and
    // kind.
    for (const MnLine* line : linesOf(staff, MnDynamic::staticClass())) {
        if (line->start() >= 2 * bar && line->start() < 3 * bar)
            marks.push_back({line->start() - 2 * bar, line->kind()});
    }
    EXPECT_EQ(marks, (std::vector<std::vector<int>>{{0, 2}, {60480, 1}, {120960, 0}}));
    bool hairpin = false;
    // Looks for a crescendo hairpin that starts at measure 9 (8 × bar) and is one quarter long;
    // when several lines match, the last one decides.
    for (const MnLine* line : linesOf(staff, MnDynamic::staticClass())) {
        if (line->kind() == MnDynamicCrescendoHairpin && line->start() == 8 * bar)
            hairpin = line->length() == 60480;
    }
    EXPECT_TRUE(hairpin);
    // The octave shift "up" of no size: an 8vb over its one note.
    const std::vector<const MnLine*> octaves = linesOf(staff, MnOctave::staticClass());
    ASSERT_EQ(octaves.size(), 1u);
    EXPECT_EQ(octaves[0]->kind(), -1);
    // The line starts half a measure into measure 10 and covers one quarter.
    EXPECT_EQ(octaves[0]->start(), 9 * bar + 120960);
    EXPECT_EQ(octaves[0]->length(), 60480);
    const std::vector<const MnLine*> pedals = linesOf(staff, MnPedal::staticClass());
    ASSERT_EQ(pedals.size(), 1u);
    // line="yes" without a sign: a line between two hooks.
    EXPECT_EQ(pedals[0]->kind(), MnPedalHookLineHook);
    EXPECT_EQ(pedals[0]->start(), 10 * bar);
    EXPECT_EQ(pedals[0]->length(), bar);
    // The sample's tempo is 96 with a quarter beat unit (60480).
    EXPECT_EQ(sheet->score()->tempo(0)->beatsPerMinute(), 96);
    EXPECT_EQ(sheet->score()->tempo(0)->beatUnit(), 60480);
}

// The tempo a sound element plays at, alone or in a direction, starts the
// piece where no metronome does; the score keeps one tempo, so each later
// tempo that changes it is named, once however many parts repeat it.
TEST_F(MusicXmlImport, TempoOfASoundAndTheChangesNotKept)
{
    // Four quarters of C5, D5, E5 and F5, one measure's worth under the `quarters` setup.
    const std::string four = note("C", 5, 1) + note("D", 5, 1) + note("E", 5, 1) + note("F", 5, 1);
    auto sound = [](const std::string& tempo) { return "<sound tempo=\"" + tempo + "\"/>"; };
    // A words direction that carries a sound tempo beside its text.
    auto words = [&](const std::string& text, const std::string& tempo) {
        return "<direction><direction-type><words>" + text + "</words></direction-type>" + sound(tempo) +
               "</direction>";
    };
    // Flute: sound 72 at the start; "a tempo" at 72 in measure 2, which changes nothing; "rit." at
    // 60.4 in measure 3; and Presto at 160 in the middle of measure 4.
    const std::string upper = measure("1", quarters + sound("72") + four) +
                              measure("2", words("a tempo", "72") + four) +
                              measure("3", words("rit.", "60.4") + four) +
                              measure("4", note("C", 5, 2) + words("Presto", "160") + note("C", 5, 2));
    // Oboe: the same 72 from a sound inside a direction, then "rit." at 60 in measure 3 and no
    // Presto.
    const std::string lower = measure("1", quarters + "<direction>" + sound("72") + "</direction>" + four) +
                              measure("2", four) + measure("3", words("rit.", "60") + four) + measure("4", four);
    std::string message;
    MnSheetMusic* sheet = importWithMessage(
        writeFile(scoreText("",
                            "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>"
                            "<score-part id=\"P2\"><part-name>Oboe</part-name></score-part>",
                            "<part id=\"P1\">" + upper + "</part><part id=\"P2\">" + lower + "</part>")),
        message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->score()->tempo(0)->beatsPerMinute(), 72);
    EXPECT_EQ(sheet->score()->tempo(0)->beatUnit(), MnTicksQuarter);
    // Only Flute's two changes (measures 3 and 4) are counted. Oboe's rit. in measure 3 reads 60
    // rather than 60.4, yet it is not expected to add a change of its own.
    EXPECT_EQ(message, "Tempo changes in measures 3-4 of Flute: 2 not kept");

    // A metronome at the start is the mark; its direction's sound, or a
    // sound beside it, changes nothing.
    const std::string metronome = "<direction><direction-type><metronome><beat-unit>half</beat-unit>"
                                  "<per-minute>50</per-minute></metronome></direction-type>" +
                                  sound("100") + "</direction>";
    sheet = importWithMessage(writeFile(onePart(measure("1", quarters + metronome + sound("90") + four))), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->score()->tempo(0)->beatsPerMinute(), 50);
    // The metronome's beat unit is a half, twice a quarter, and the sounds of 100 and 90 leave it
    // unchanged.
    EXPECT_EQ(sheet->score()->tempo(0)->beatUnit(), 2 * MnTicksQuarter);
    EXPECT_EQ(message, "");
}

// A key the score cannot hold (of other steps than the fifths give, or of
// more than seven sharps) leaves the key before it in force and is named;
// its notes keep the pitches the file gives them.
TEST_F(MusicXmlImport, KeysTheScoreCannotHoldAreNamed)
{
    auto key = [](const std::string& content) { return "<attributes><key>" + content + "</key></attributes>"; };
    // A note of duration 2 with an explicit alter; note() cannot write an alter.
    auto altered = [](const std::string& step, int octave, int alter) {
        return "<note><pitch><step>" + step + "</step><alter>" + std::to_string(alter) + "</alter><octave>" +
               std::to_string(octave) + "</octave></pitch><duration>2</duration></note>";
    };
    std::string message;
    // Measure 1 sets F major (one flat). Measure 2 writes a key of B flat and F sharp given by
    // steps. Measure 3 asks for nine sharps. The expected message counts measures 2 and 3 as not
    // kept.
    MnSheetMusic* sheet = importWithMessage(
        writeFile(onePart(
            measure("1", quarters + key("<fifths>-1</fifths>") + altered("B", 4, -1) + note("C", 5, 2)) +
            measure("2", key("<key-step>B</key-step><key-alter>-1</key-alter><key-step>F</key-step>"
                             "<key-alter>1</key-alter>") +
                             altered("B", 4, -1) + altered("F", 5, 1)) +
            measure("3", key("<fifths>9</fifths>") + note("C", 5, 4)))),
        message);
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    EXPECT_EQ(staff->key(), -1);
    // Neither key from measures 2 and 3 is kept, so the staff keeps its key of -1 and has no
    // changes.
    EXPECT_EQ(staff->changeCount(), 0);
    // A#4 is the same key as the B flat written in the file; the F sharp of measure 2 sounds as
    // written even though its key signature was not kept.
    EXPECT_EQ(staffPitches(staff), " A#4 C5 | A#4 F#5 | C5");
    EXPECT_EQ(message, "Key signatures the score cannot hold in measures 2-3 of Flute: 2 not kept");
}

// A chord sings one syllable of each verse: the same verse written again on
// another note of the chord is left out and named, and the line goes on
// from the chord; a verse that only another note of the chord carries is
// sung there.
TEST_F(MusicXmlImport, AChordSingsOneSyllableOfAVerse)
{
    const std::string chord = "<chord/>";
    std::string message;
    // The C5 sings "same" in verse 1. Its chord note E5 repeats "same" in verse 1 and adds "two"
    // in verse 2. D5 and E5 then follow.
    MnSheetMusic* sheet = importWithMessage(
        writeFile(onePart(measure(
            "1", quarters + note("C", 5, 1, lyric("same", "single")) +
                     "<note>" + chord + "<pitch><step>E</step><octave>5</octave></pitch><duration>1</duration>" +
                     lyric("same", "single") + lyric("two", "single", "2") + "</note>" +
                     note("D", 5, 1, lyric("next", "single") + lyric("then", "single", "2")) +
                     note("E", 5, 2, lyric("last", "single"))))),
        message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(lyricLinesOf(sheet->score()->staff(0)),
              (std::vector<std::string>{"same next last/0/1", "two then/0/2"}));
    EXPECT_EQ(message,
              "Syllables of a verse written again on another note of their chord in measure 1 of Flute: "
              "1 syllable left out");
}

// The score shows every syllable and sings only texts: hidden syllables are
// shown, and humming or laughing written in the words is not kept; both
// are named.
TEST_F(MusicXmlImport, HiddenSyllablesAndHummingAreNamed)
{
    std::string message;
    // "hid" is marked print-object="no", the E5's lyric holds only humming, and F5's verse 2 holds
    // only laughing.
    MnSheetMusic* sheet = importWithMessage(
        writeFile(onePart(measure(
            "1", quarters + note("C", 5, 1, lyric("seen", "single")) +
                     note("D", 5, 1, "<lyric number=\"1\" print-object=\"no\"><syllabic>single</syllabic>"
                                     "<text>hid</text></lyric>") +
                     note("E", 5, 1, "<lyric number=\"1\"><humming/></lyric>") +
                     note("F", 5, 1, lyric("ha", "single") + "<lyric number=\"2\"><laughing/></lyric>")))),
        message);
    ASSERT_NE(sheet, nullptr);
    // The humming note has no sung text, so "ha" starts a new line after "seen hid". The hidden
    // "hid" is kept and shown.
    EXPECT_EQ(lyricLinesOf(sheet->score()->staff(0)), (std::vector<std::string>{"ha/0/1", "seen hid/0/1"}));
    EXPECT_EQ(message, "Hidden syllables, shown in measure 1 of Flute: 1 not kept\n"
                       "Humming and laughing marked in the words in measure 1 of Flute: 2 not kept");
}

// A hidden key is shown, and a key's mode other than major is not kept:
// the score has no hidden key signature and no mode. Both keys still stand
// and sound; the user is told.
TEST_F(MusicXmlImport, HiddenKeysAndModesAreNamed)
{
    // Builds a key in an attributes element; `attributes` is pasted after the tag name, so it must
    // begin with a space.
    auto key = [](const std::string& content, const std::string& attributes = "") {
        return "<attributes><key" + attributes + ">" + content + "</key></attributes>";
    };
    std::string message;
    MnSheetMusic* sheet = importWithMessage(
        writeFile(onePart(measure("1", quarters + key("<fifths>2</fifths>", " print-object=\"no\"") + note("C", 5, 4)) +
                          measure("2", key("<fifths>-3</fifths><mode>minor</mode>") + note("C", 5, 4)) +
                          measure("3", key("<fifths>1</fifths><mode>major</mode>") + note("C", 5, 4)) +
                          measure("4", key("<fifths>0</fifths><mode>none</mode>") + note("C", 5, 4)))),
        message);
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    std::vector<int> keys;
    // Reads the key in force at the start of each measure; the false argument is passed through to
    // definitionAt as it stands.
    for (int m = 0; m < staff->measureCount(); ++m)
        keys.push_back(staff->definitionAt(staff->measureStartTime(m), false)->key());
    // All four keys stand, hidden or minor included. Only the minor mode is counted; the modes
    // "major" and "none" are not named.
    EXPECT_EQ(keys, (std::vector<int>{2, -3, 1, 0}));
    EXPECT_EQ(message, "Hidden key signatures, shown in measure 1 of Flute: 1 not kept\n"
                       "Modes of keys other than major in measure 2 of Flute: 1 not kept");
}

// The importer resumes the walk of a line's syllables where the last
// syllable left it and appends to the text in place; walking every line
// from its start and setting the whole text (walkLinesWhole) is the model
// answer, which the score must match byte for byte.
TEST_F(MusicXmlImport, LyricLinesGrowAsWalkedWhole)
{
    const std::string tieStart = "<tie type=\"start\"/>";
    const std::string tieStop = "<tie type=\"stop\"/>";
    // A single lyric whose two texts, "to" and "a", are joined by an elision; the row using it
    // expects "to_a".
    const std::string elided = "<lyric number=\"1\"><syllabic>single</syllabic><text>to</text>"
                               "<elision>_</elision><text>a</text></lyric>";
    std::string hymn;
    const char* const words[][2] = {{"Hal", "begin"}, {"le", "middle"}, {"lu", "middle"}, {"ja", "end"}};
    // The hymn has eight measures of four quarters, alternating C5 and E5. Verse 1 repeats
    // Hal-le-lu-ja and verse 2 is named measure x quarter, such as "3x2". The third quarter of
    // measure 5 is a rest.
    for (int m = 1; m <= 8; ++m) {
        std::string content = m == 1 ? quarters : "";
        for (int q = 0; q < 4; ++q) {
            // The rest replaces the third quarter of measure 5, so neither verse has "5x2" or that
            // measure's "lu", and both lines break there.
            if (m == 5 && q == 2) {
                content += rest(1);
                continue;
            }
            const std::string verse2 = std::to_string(m) + "x" + std::to_string(q);
            content += note(q % 2 == 0 ? "C" : "E", 5, 1,
                            lyric(words[q][0], words[q][1]) + lyric(verse2, "single", "2"));
        }
        hymn += measure(std::to_string(m), content);
    }
    struct Row
    {
        const char* what;
        std::string measures;
        std::vector<std::string> texts;
    };
    const Row rows[] = {
        {"hyphenated words across bar lines",
         measure("1", quarters + note("C", 5, 2, lyric("Glo", "begin")) + note("D", 5, 2, lyric("ri", "middle"))) +
             measure("2", note("E", 5, 1, lyric("a", "end")) + note("F", 5, 1, lyric("in", "single")) +
                              note("G", 5, 2, lyric("ex", "begin"))) +
             measure("3", note("A", 5, 4, lyric("cel", "end"))),
         {"Glo-ri-a in ex-cel/0/1"}},
        {"an elision and a chord note after the syllable",
         measure("1", quarters + note("C", 5, 1, lyric("sing", "single")) + note("E", 5, 1, elided) +
                          note("G", 5, 1, "<chord/>") + note("D", 5, 2, lyric("friend", "single"))),
         {"sing to_a friend/0/1"}},
        {"a syllable held over a tie into the next measure",
         measure("1", quarters + note("C", 5, 2, lyric("long", "single")) +
                          note("D", 5, 2, tieStart + lyric("hold", "begin"))) +
             measure("2", note("D", 5, 2, tieStop) + note("E", 5, 2, lyric("ing", "end"))) +
             measure("3", note("F", 5, 4, tieStart + lyric("on", "single"))) + measure("4", note("F", 5, 4, tieStop)),
         {"long hold-ing on/0/1"}},
        {"a rest and an unsung note break the line, the open word keeps its hyphen",
         measure("1", quarters + note("C", 5, 1, lyric("a", "single")) + note("D", 5, 1, lyric("won", "begin")) +
                          rest(1) + note("E", 5, 1, lyric("der", "end"))) +
             measure("2", note("F", 5, 1, lyric("ful", "single")) + note("G", 5, 1) +
                              note("A", 5, 2, lyric("day", "single"))),
         {"a won-/0/1", "day/0/1", "der ful/0/1"}},
        {"a grace note's syllable waits for its main note",
         measure("1", quarters + note("C", 5, 2, lyric("so", "single")) +
                          "<note><grace/><pitch><step>D</step><octave>5</octave></pitch>" +
                          lyric("and", "single") + "</note>" +
                          note("E", 5, 2, lyric("on", "single"))),
         {"so and\u00A0on/0/1"}},
        {"a second voice sings after a backup",
         measure("1", quarters + note("C", 5, 2, lyric("high", "single")) + note("D", 5, 2, lyric("er", "single")) +
                          backup(4) +
                          note("C", 4, 4, "<voice>2</voice>" + lyric("low", "single"))) +
             measure("2", note("E", 5, 4, lyric("still", "single")) + backup(4) +
                              note("D", 4, 4, "<voice>2</voice>" + lyric("down", "single"))),
         {"high er still/0/1", "low down/1/1"}},
        // The backup's note joins the chord tied on from "b": what the walk
        // kept in measure 2 before it no longer holds.
        {"a note put back into a chord that a syllable's tie went through",
         measure("1", quarters + note("C", 5, 1, lyric("x1", "single")) + note("D", 5, 1, lyric("x2", "single")) +
                          note("E", 5, 1, lyric("x3", "single")) + note("G", 5, 1, tieStart + lyric("b", "single"))) +
             measure("2", note("G", 5, 1, tieStop) + note("A", 5, 1, lyric("c", "single")) +
                              note("B", 5, 2, lyric("d", "single")) + backup(4) + note("F", 5, 1)) +
             measure("3", note("C", 5, 4, lyric("e", "single"))),
         {"e/0/1", "x1 x2 x3 b c d/0/1"}},
        {"two verses over eight measures with a rest",
         hymn,
         {"1x0 1x1 1x2 1x3 2x0 2x1 2x2 2x3 3x0 3x1 3x2 3x3 4x0 4x1 4x2 4x3 5x0 5x1/0/2",
          "5x3 6x0 6x1 6x2 6x3 7x0 7x1 7x2 7x3 8x0 8x1 8x2 8x3/0/2",
          "Hal-le-lu-ja Hal-le-lu-ja Hal-le-lu-ja Hal-le-lu-ja Hal-le-/0/1",
          "ja Hal-le-lu-ja Hal-le-lu-ja Hal-le-lu-ja/0/1"}},
    };
    for (const Row& row : rows) {
        const std::string path = writeFile(onePart(row.measures));
        // Serialized bytes of the sheet from each walk mode; index 0 is the resuming walk and
        // index 1 the walk of each whole line.
        std::vector<unsigned char> records[2];
        for (int whole = 0; whole < 2; ++whole) {
            IeMusicXmlImporter importer;
            // Index 1 runs the model walk of each whole line, with which index 0's resuming walk
            // must agree.
            importer.walkLinesWhole = whole == 1;
            ASSERT_TRUE(importer.importFile(BcString(path.c_str()))) << row.what;
            // The import just made is taken as the last work in the document.
            const MnSheetMusic* sheet = static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
            // Writes the sheet to memory so that the two imports can be compared byte for byte,
            // not just by their lyric texts.
            BcMemoryFiler filer;
            ASSERT_TRUE(sheet->write(filer)) << row.what;
            records[whole].assign(filer.bytes().data(), filer.bytes().data() + filer.bytes().count());
            EXPECT_EQ(lyricLinesOf(sheet->score()->staff(0)), row.texts)
                << row.what << (whole ? " walked whole" : "");
        }
        // Lyric texts matching is not enough; every byte written for the two sheets must be equal.
        EXPECT_TRUE(records[0] == records[1]) << row.what;
    }
}

// Cue notes show another part's music small and do not sound; the score
// has no small notes, so they are left out and named, their time kept as
// rest: in the voice of the part's own notes, in a voice of their own, as
// grace notes, and as a chord.
TEST_F(MusicXmlImport, CueNotesAreLeftOutAndNamed)
{
    // Builds a pitched note marked cue, with a duration and optional `more` after it.
    auto cue = [](const std::string& step, int octave, int duration, const std::string& more = "") {
        return "<note><cue/><pitch><step>" + step + "</step><octave>" + std::to_string(octave) +
               "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
    };
    // A cue grace note: no duration, only an eighth type.
    const std::string graceCue = "<note><grace/><cue/><pitch><step>B</step><octave>4</octave></pitch>"
                                 "<type>eighth</type></note>";
    const std::string chordCue = "<note><chord/><cue/><pitch><step>E</step><octave>5</octave></pitch>"
                                 "<duration>1</duration></note>";
    std::string message;
    MnSheetMusic* sheet = importWithMessage(
        writeFile(onePart(
            measure("1", quarters + cue("C", 5, 1) + chordCue + cue("D", 5, 1) + note("E", 4, 1) + note("F", 4, 1)) +
            measure("2", rest(4, "<voice>1</voice>") + backup(4) + cue("G", 5, 2, "<voice>2</voice>") +
                             cue("A", 5, 2, "<voice>2</voice>")) +
            measure("3", graceCue + note("C", 4, 4)))),
        message);
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    // Only the real notes remain: E4 and F4 in measure 1, nothing in measure 2, and C4 in measure
    // 3.
    EXPECT_EQ(staffPitches(staff), " E4 F4 | | C4");
    const MnMeasure* first = staff->measure(0);
    ASSERT_NE(first->mainChordAt(0, 0), nullptr);
    // The time of the left-out cue notes is kept as a rest at 0, so the real notes still start at
    // the half.
    EXPECT_TRUE(first->mainChordAt(0, 0)->isRest());
    ASSERT_NE(first->mainChordAt(0, MnTicksHalf), nullptr);
    EXPECT_FALSE(first->mainChordAt(0, MnTicksHalf)->isRest());
    EXPECT_EQ(staff->measure(0)->length(), MnTicksPerWhole);
    // Six notes are counted: C5, the chord's E5 and D5 in measure 1, the two voice-2 notes in
    // measure 2, and the grace note in measure 3.
    EXPECT_EQ(message, "Cue notes in measures 1-3 of Flute: 6 notes left out");
}
