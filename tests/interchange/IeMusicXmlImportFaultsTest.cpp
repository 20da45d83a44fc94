#include "IeMusicXmlImportSupport.h"

#include "interchange/ExportedMusicXml.h"

#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnCodes.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTicks.h"
#include "model/MnWork.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Small files that each once lost or changed music on import, and the
// samples: every note comes in at the pitch the file gives, or the message
// at the end of the import names what was left out.

namespace
{
std::string faultDir()
{
    return std::string(QRV_TEST_DATA_DIR) + "/musicxml-faults";
}

// The notes of a score as "measure@time key" (the time in ticks from the
// measure's start, MIDI keys; grace notes as "grace key", since one after
// the last note of a measure may go before the next measure's first), over
// all staves.
std::multiset<std::string> importedNotes(const MnScore* score)
{
    std::multiset<std::string> notes;
    for (int s = 0; s < score->staffCount(); ++s) {
        for (int m = 0; m < score->staff(s)->measureCount(); ++m) {
            const MnMeasure* measure = score->staff(s)->measure(m);
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c) {
                    const std::string place = chords[c]->isGrace()
                                                  ? std::string("grace")
                                                  : std::to_string(m + 1) + "@" + std::to_string(chords[c]->time());
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        notes.insert(place + " " + std::to_string(chords[c]->note(n)->keyNumber() + 21));
                }
            }
        }
    }
    return notes;
}

// The same of the file, read on its own: the measures of each part the
// part list names, in document order; every note with a pitch, or with a
// display position, at the time its durations, backups and forwards give
// it (the notes of a chord start with its first and take its length).
std::multiset<std::string> importedFileNotes(const std::string& path)
{
    std::multiset<std::string> notes;
    TiXmlDocument file;
    if (!file.LoadFile(path.c_str()))
        return notes;
    const TiXmlElement* root = file.RootElement();
    std::set<std::string> listed;
    if (const TiXmlElement* list = root->FirstChildElement("part-list")) {
        for (const TiXmlElement* part = list->FirstChildElement("score-part"); part;
             part = part->NextSiblingElement("score-part")) {
            if (part->Attribute("id"))
                listed.insert(part->Attribute("id"));
        }
    }
    auto text = [](const TiXmlElement* element, const char* name) {
        const TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
        return child && child->GetText() ? std::string(child->GetText()) : std::string();
    };
    for (const TiXmlElement* part = root->FirstChildElement("part"); part; part = part->NextSiblingElement("part")) {
        if (!part->Attribute("id") || listed.count(part->Attribute("id")) == 0)
            continue;
        int m = 0;
        // Divisions per quarter as written, a fraction in thousandths.
        long long divisions = 1000;
        // The semitones a transposing part sounds from what it writes.
        int transposition = 0;
        // The staff of a TAB clef beside the part's staff of notes: its
        // notes are those of the staff again.
        std::string tablatureStaff;
        for (const TiXmlElement* measure = part->FirstChildElement("measure"); measure;
             measure = measure->NextSiblingElement("measure")) {
            ++m;
            long long position = 0;
            long long chordStart = 0;
            long long chordLength = 0;
            for (const TiXmlElement* child = measure->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                const std::string name = child->Value();
                const std::string duration = text(child, "duration");
                if (name == "attributes" && child->FirstChildElement("divisions")) {
                    // A divisions that is no number leaves the times unknown.
                    const std::string written = text(child, "divisions");
                    char* end = nullptr;
                    const double value = written.empty() ? 0.0 : std::strtod(written.c_str(), &end);
                    divisions = std::llround(value * 1000);
                    if (!end || *end != '\0' || divisions <= 0 || std::fabs(value * 1000 - divisions) > 1e-6)
                        divisions = 0;
                }
                if (name == "attributes" && std::atoi(text(child, "staves").c_str()) > 1) {
                    for (const TiXmlElement* clef = child->FirstChildElement("clef"); clef;
                         clef = clef->NextSiblingElement("clef")) {
                        if (text(clef, "sign") == "TAB" && clef->Attribute("number"))
                            tablatureStaff = clef->Attribute("number");
                    }
                }
                if (name == "attributes" && child->FirstChildElement("transpose")) {
                    const TiXmlElement* transpose = child->FirstChildElement("transpose");
                    const std::string chromatic = text(transpose, "chromatic");
                    const std::string octaves = text(transpose, "octave-change");
                    transposition = (chromatic.empty() ? 0 : std::stoi(chromatic)) +
                                    12 * (octaves.empty() ? 0 : std::stoi(octaves));
                } else if ((name == "backup" || name == "forward") && !duration.empty()) {
                    position = std::max(0LL, position + (name == "backup" ? -1 : 1) * std::atoll(duration.c_str()));
                }
                if (name != "note")
                    continue;
                const TiXmlElement* note = child;
                const bool grace = note->FirstChildElement("grace") != nullptr;
                if (!grace && note->FirstChildElement("chord") == nullptr) {
                    chordStart = position;
                    chordLength = std::atoll(duration.c_str());
                }
                if (!grace)
                    position = chordStart + chordLength;
                const TiXmlElement* pitch = note->FirstChildElement("pitch");
                const TiXmlElement* unpitched = note->FirstChildElement("unpitched");
                if ((!pitch && !unpitched) || (!tablatureStaff.empty() && text(note, "staff") == tablatureStaff))
                    continue;
                const std::string step = text(pitch ? pitch : unpitched, pitch ? "step" : "display-step");
                const int octave = std::stoi(text(pitch ? pitch : unpitched, pitch ? "octave" : "display-octave"));
                const std::string alter = pitch ? text(pitch, "alter") : "";
                const int key = 12 * (octave + 1) + std::string("C D EF G A B").find(step[0]) +
                                (alter.empty() ? 0 : std::stoi(alter)) + (pitch ? transposition : 0);
                const std::string place =
                    grace ? std::string("grace")
                    : divisions == 0 ? std::to_string(m) + "@unknown"
                                     : std::to_string(m) + "@" + std::to_string(chordStart * 60480 * 1000 / divisions);
                notes.insert(place + " " + std::to_string(key));
            }
        }
    }
    return notes;
}

std::multiset<std::string> without(const std::multiset<std::string>& from, const std::multiset<std::string>& less)
{
    std::multiset<std::string> rest;
    std::set_difference(from.begin(), from.end(), less.begin(), less.end(), std::inserter(rest, rest.begin()));
    return rest;
}

std::string listed(const std::multiset<std::string>& notes)
{
    std::string text;
    for (const std::string& note : notes)
        text += "[" + note + "] ";
    return text;
}

// The syllables of the staff's lyric lines under the chords they fall on,
// by the chord's time: "0 one", "60480 two three"; a no-break space shows
// as a blank.
std::vector<std::string> sung(const MnStaff* staff)
{
    std::vector<std::string> syllables;
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    for (int i = 0; i < lyrics.count(); ++i) {
        MnLyricIterator walk(lyrics[i]);
        for (walk.begin(); !walk.atEnd(); walk.next()) {
            std::string text = utf8(lyrics[i]->syllable(walk.syllable));
            for (size_t at = text.find("\u00A0"); at != std::string::npos; at = text.find("\u00A0"))
                text.replace(at, 2, " ");
            syllables.push_back(std::to_string(walk.start->measure()->startTime() + walk.start->time()) + " " + text);
        }
    }
    return syllables;
}

// The notes a message says were left out: the sum of its "N note(s) left
// out" (syllables left out are no notes).
int notesLeftOut(const std::string& message)
{
    int count = 0;
    for (const char* said : {" note left out", " notes left out"}) {
        for (size_t at = message.find(said); at != std::string::npos; at = message.find(said, at + 1)) {
            const size_t numberStart = message.rfind(' ', at - 1) + 1;
            count += std::stoi(message.substr(numberStart, at - numberStart));
        }
    }
    return count;
}
} // namespace

class MusicXmlImportFaults : public MusicXmlImport
{
protected:
    // A Flute of one measure of four quarters holding the content, checked
    // for what the import tells of it.
    MnSheetMusic* importCommonTimeMeasure(const std::string& content, const std::string& told)
    {
        const std::string quarters =
            "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
        std::string message;
        MnSheetMusic* sheet = importWithMessage(writeFile(onePart(measure("1", quarters + content))), message);
        EXPECT_EQ(message, told);
        return sheet;
    }
};

TEST_F(MusicXmlImportFaults, EachFileImportsSoundly)
{
    struct Row
    {
        const char* file;
        std::vector<std::string> staves; // the pitches of each staff
        std::string message;
    };
    auto pitched = [](const char* step, int octave, int duration, const std::string& more = "") {
        return std::string("<note>") + (duration == 0 ? "<grace/>" : "") + "<pitch><step>" + step +
               "</step><octave>" + std::to_string(octave) + "</octave></pitch>" +
               (duration > 0 ? "<duration>" + std::to_string(duration) + "</duration>" : "") + more + "</note>";
    };
    const std::string piano = "<attributes><divisions>1</divisions><staves>2</staves><clef number=\"2\"><sign>F"
                              "</sign><line>4</line></clef></attributes>";
    const std::string graceOnTheOtherStaff = scoreText(
        "", "<score-part id=\"P1\"><part-name>Piano</part-name></score-part>",
        "<part id=\"P1\"><measure number=\"1\">" + piano + pitched("C", 5, 4, "<staff>1</staff>") +
            "<backup><duration>4</duration></backup>" + pitched("C", 3, 2, "<staff>2</staff>") +
            pitched("D", 5, 0, "<staff>1</staff>") + pitched("C", 3, 2, "<staff>2</staff>") +
            "</measure><measure number=\"2\">" + pitched("E", 5, 4, "<staff>1</staff>") +
            "<backup><duration>4</duration></backup>" + pitched("C", 3, 4, "<staff>2</staff>") + "</measure></part>");
    const std::string graceAtTheEnd =
        onePart("<measure number=\"1\"><attributes><divisions>1</divisions></attributes>" + pitched("C", 5, 4) +
                pitched("D", 5, 0) + "</measure>");
    auto altered = [](const char* alter) {
        return std::string("<note><pitch><step>C</step><alter>") + alter +
               "</alter><octave>5</octave></pitch><duration>1</duration></note>";
    };
    // 4/3 lasts five quarters and a third: no note value counts it, so each
    // bar gains the rest up to whole quarters, and the message says so.
    const std::string thirdsBar = pitched("C", 5, 12) + "<forward><duration>4</duration></forward>";
    const std::string fourThirds = onePart(
        "<measure number=\"1\"><attributes><divisions>3</divisions><time><beats>4</beats><beat-type>3</beat-type>"
        "</time></attributes>" +
        thirdsBar + "</measure><measure number=\"2\">" + thirdsBar + "</measure>");
    const std::string quarterTones =
        onePart("<measure number=\"1\"><attributes><divisions>1</divisions></attributes>" + altered("0.5") +
                altered("1.5") + pitched("D", 5, 2) + "</measure>");
    const std::vector<Row> rows = {
        {"measure-number-84.musicxml", {" C4 D4 E4 F4 | G4"}, ""},
        {"measure-number-repeated.musicxml", {" C4 D4 E4 F4 | G4 A4 B4 C5"}, ""},
        {"measure-number-nonnumeric.musicxml", {" C4 | D4 E4 F4 G4 | A4 B4 | C5 B4"}, ""},
        {"time-5-4.musicxml",
         {" C4 D4 E4 F4 G4 | G4 F4 E4 D4 C4"},
         "5/4 in measures 1-2 of Voice is shown as common time; every note is kept"},
        {"time-16-2.musicxml",
         {" C4 D4 E4 F4 G4 A4 B4 C5 | G4 G4 G4 G4 E4 E4 E4 E4 C5 D5 E5 F5 G5 A5 B5 C5"},
         "16/2 in measures 1-2 of Voice is shown as common time; every note is kept"},
        {"time-common-symbol.musicxml", {" C4"}, ""},
        {"octave-shift-one-note.musicxml", {" A4 A6 C5 B4"}, ""},
        {"key-for-one-staff.musicxml", {" F4", " F#3"}, ""},
        {"key-for-one-staff-after-backup.musicxml", {" F4", " F#3"}, ""},
        {"lyric-text-with-blank.musicxml", {" C4 D4 E4 F4"}, ""},
        {"lyric-elision.musicxml", {" C4 D4 E4 F4"}, ""},
        {"grace-at-measure-end.musicxml", {" E5 E5 | (G5) (G5) C5"}, ""},
        {"unpitched.musicxml", {" C5 C5 C5 C5"}, ""},
        {"alter-without-accidental.musicxml", {" F#4 | F#4 A#4"}, ""},
        {"part-keys.musicxml", {" E4", " E4"}, "Clarinet in B flat: shown at concert pitch"},
        {"measure-numbers-across-parts.musicxml",
         {" C5 D5 E5 F5 | G5 A5 B5 C5 | D5 E5 F5 G5 | A5", " C4 | D4 | |"},
         ""},
        {"time-composite.musicxml",
         {" C5 D5 E5 F5 G5 | G5 F5 E5 D5 C5 D5 E5"},
         "3+2/8 in measure 1 of Flute is shown as common time; every note is kept\n"
         "3/8+2/4 in measure 2 of Flute is shown as common time; every note is kept"},
        // The second part's meter must not re-bar the first part's notes.
        {"time-per-part.musicxml",
         {" C5 D5 E5 F5 | G5 A5 B5 C5", " C4 D4 E4 | F4 G4 A4"},
         "3/4 in measures 1-2 of Oboe is shown as 4/4; every note is kept"},
        {"key-number-one-staff.musicxml", {" F#4 C#5 G4 F#4 | A#4 F4 C5 E4"}, ""},
        {"lyric-elisions.musicxml", {" C4 D4 E4 F4"}, ""},
        {"lyric-verse-names.musicxml", {" C4 D4 E4 F4"}, ""},
        {"lyric-hyphen-in-text.musicxml", {" C4 D4 E4 F4"}, ""},
        {"lyric-word-over-unsung-notes.musicxml", {" C4 D4 E4 F4"}, ""},
        {"lyric-two-verses.musicxml", {" C4 D4 E4 F4"}, ""},
        // Two strings sounding A2: the score's chord holds the pitch once.
        // The guitar's clef an octave down is named too.
        {"chord-unison.musicxml",
         {" A2+E3 C3+E3"},
         "Clefs an octave down or up, shown without the octave in measure 1 of Guitar: 1 not kept\n"
         "Notes that repeat a pitch of their chord in measure 1 of Guitar: 1 note left out"},
        {"page-landscape.musicxml", {" C5"}, ""},
        {"pedal-line.musicxml", {" C3 E3 G3 C4 | C3 G2"}, ""},
        {"dynamics-under-low-notes.musicxml", {" G3 C5 E3+A3 E4"}, ""},
        {"tie-without-tied.musicxml", {" G4 G4 | G4 | G4 A4"}, ""},
        // A letter and its sharp (or flat, natural, double) in one chord,
        // in either order, with and without a written accidental.
        {"chord-letter-and-its-sharp.musicxml",
         {" C4+C#4 D4+D#4 G4+G#4 A4+A#4 | C5+C#5 A#4+B4 F4+F#4 D4+F4"},
         ""},
        // Meters of eighths keep measures of their length: no bar gains a rest.
        {"time-7-8.musicxml",
         {" C5 D5 E5 F5 G5 A5 B5 | C6 B5 A5 | G5 F5"},
         "7/8 in measures 1-3 of Flute is shown as common time; every note is kept"},
        {"time-15-8.musicxml",
         {" C5 D5 E5 F5 G5 | G5 F5 E5 D5 C5 D5 E5 F5 G5 A5 B5 A5 G5 F5 E5"},
         "15/8 in measures 1-2 of Flute is shown as common time; every note is kept"},
        // The meter written after the backup to the lower staff is the first
        // measure's.
        {"time-after-backup.musicxml", {" E5 D5 C5 | F5 G5", " C3 G3 E3 | C3"}, ""},
        {"time-change-after-backup.musicxml", {" C5 | E5 D5 C5 | F5 G5", " C3 | G3 | C3"}, ""},
        {"lyric-on-rest.musicxml",
         {" C5 E5 F5 | G5 A5 B5"},
         "Syllables under rests in measure 1 of Voice: 1 syllable left out"},
        // The score draws no extender line: each is named once, with the
        // measures it runs through, its syllable kept (the syllable tests).
        {"lyric-extender.musicxml",
         {" C5 D5 E5 F5 | G5 A5 B5"},
         "Extender lines after held syllables in measures 1-2 of Voice: 2 lines left out"},
        {"lyric-extender-stop-only.musicxml",
         {" C5 D5 E5 F5"},
         "Extender lines after held syllables in measure 1 of Voice: 1 line left out"},
        {"lyric-extender-one-verse.musicxml",
         {" C4 D4 E4 F4"},
         "Extender lines after held syllables in measure 1 of Voice: 1 line left out"},
        {"tie-export.musicxml", {" C4 C4+E4+G4+C5+E5 (G4) (G4) A4 | D4 E4 F4"}, ""},
        {"page-a4-in-tenths.musicxml", {" C5"}, ""},
        {"title-without-credit.musicxml", {" C5"}, ""},
        {"movement-title-without-credit.musicxml", {" C5"}, ""},
        {"accidental-other-voice.musicxml", {" C5 F4 F4 F#4 D4 D4"}, ""},
        {"chord-note-lengths.musicxml", {" C4+E4+G4 D5"}, ""},
        {"part-id-twice.musicxml", {" C5 D5 E5 F5", " C4 D4 E4 F4"}, "A second part P1: 1 note left out"},
        {"part-without-attributes.musicxml", {" C5 D5 E5 F5", " C6 D6 E6 F6"}, ""},
        {"octave-shift-after-backup.musicxml", {" E5 C7 D7 E7 C4 C6 | F7 D6"}, ""},
        {"time-after-notes.musicxml", {" C5 D5 E5 F5 | G5 A5 B5 C6 | D6 E6 F6"}, ""},
        // An alter of 3 is spelled in the key: F triple sharp is G sharp.
        {"pitch-range.musicxml", {" A0 G#4"}, "Pitches the score cannot hold in measure 1 of Flute: 2 notes left out"},
        // A grace note of the upper staff before a main note of the lower
        // one, where no chord of its own staff starts: it goes before the
        // next chord of its staff.
        {graceOnTheOtherStaff.c_str(), {" C5 | (D5) E5", " C3 C3 | C3"}, ""},
        // One left at the end of the part is counted.
        {graceAtTheEnd.c_str(), {" C5"}, "Grace notes after the last note in measure 1 of Flute: 1 note left out"},
        {fourThirds.c_str(),
         {" C5 | C5"},
         "4/3 in measures 1-2 of Flute is shown as common time; each bar gains a rest of 2/3 of a quarter"},
        // A quarter tone sharp or flat is kept a quarter tone nearer the
        // natural, and said.
        {quarterTones.c_str(),
         {" C5 C#5 D5"},
         "Quarter tones in measure 1 of Flute: 2 notes kept at the nearest semitone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string message;
        const std::string path = row.file[0] == '<' ? writeFile(row.file) : faultDir() + "/" + row.file;
        MnSheetMusic* sheet = importWithMessage(path, message);
        ASSERT_NE(sheet, nullptr);
        const MnScore* score = sheet->score();
        ASSERT_EQ(score->staffCount(), static_cast<int>(row.staves.size()));
        for (int s = 0; s < score->staffCount(); ++s)
            EXPECT_EQ(staffPitches(score->staff(s)), row.staves[s]) << "staff " << s;
        EXPECT_EQ(message, row.message);
    }
}

// A part the part list does not name is left out, and named at the end;
// the rest of the file comes in.
TEST_F(MusicXmlImportFaults, PartsTheListDoesNotName)
{
    const std::string note = "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>";
    const std::string measure = "<measure number=\"1\"><attributes><divisions>1</divisions></attributes>" + note +
                                "</measure>";
    const std::string p1 = "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>";
    const std::string flute = "<part id=\"P1\">" + measure + "</part>";
    struct Row
    {
        const char* name;
        std::string xml;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"a part the list lacks", scoreText("", p1, flute + "<part id=\"P9\">" + measure + measure + "</part>"),
         "Part P9, not named in the part list: 2 notes left out"},
        {"a part before the list",
         "<score-partwise><part id=\"P1\">" + measure + "</part><part-list>" + p1 + "</part-list>" + flute +
             "</score-partwise>",
         "Part P1, not named in the part list: 1 note left out"},
        {"a score part without id",
         scoreText("", p1 + "<score-part><part-name>Oboe</part-name></score-part>",
                   flute + "<part id=\"P2\">" + measure + "</part>"),
         "Part P2, not named in the part list: 1 note left out"},
        {"a part without id", scoreText("", p1, flute + "<part>" + measure + "</part>"),
         "A part without an id: 1 note left out"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string message;
        MnSheetMusic* sheet = importWithMessage(writeFile(row.xml), message);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->score()->staffCount(), 1);
        EXPECT_EQ(staffPitches(sheet->score()->staff(0)), " C4");
        EXPECT_EQ(message, row.message);
    }
}

// Every note of every sample and fault file is in the score, or the
// message counts it; a file the importer refuses says where.
TEST_F(MusicXmlImportFaults, EveryFileKeepsEveryNoteOrSaysWhatWasLeftOut)
{
    std::vector<std::string> paths;
    for (const std::string& dir : {sampleDir(), faultDir()}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".xml" || extension == ".musicxml"))
                paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    ASSERT_GE(paths.size(), 50u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        IeMusicXmlImporter importer;
        if (!importer.importFile(BcString(path.c_str()))) {
            // A refusal says where: the measure, or the part.
            const std::string error = utf8(importer.errorText);
            EXPECT_TRUE(error.find(" in measure ") != std::string::npos || error.find(" in part ") != std::string::npos)
                << error;
            continue;
        }
        const std::string message = utf8(importer.leftOutText);
        const auto* sheet = static_cast<MnSheetMusic*>(document.works()[document.works().count() - 1]);
        const std::multiset<std::string> inFile = importedFileNotes(path);
        const std::multiset<std::string> inScore = importedNotes(sheet->score());
        // No note the file lacks (no wrong pitch, no note moved to another
        // measure), and every one missing counted.
        EXPECT_EQ(listed(without(inScore, inFile)), "") << message;
        EXPECT_EQ(static_cast<int>(without(inFile, inScore).size()), notesLeftOut(message))
            << listed(without(inFile, inScore)) << message;
    }
    // Its measures take the length of their meters: only the breves, longs
    // and the values below a 64th are left out, and named; the meters are
    // named with what the score shows for them.
    std::string message;
    ASSERT_NE(importWithMessage(sampleDir() + "/03a-Rhythm-Durations.xml", message), nullptr);
    EXPECT_EQ(message, "Note values the score cannot hold in measures 1-6 of MusicXML Part: 32 notes left out\n"
                       "16/2 in measures 1-2 of MusicXML Part is shown as common time\n"
                       "24/2 in measures 3-4 of MusicXML Part is shown as common time\n"
                       "28/2 in measures 5-6 of MusicXML Part is shown as common time");
}

TEST_F(MusicXmlImportFaults, LyricsStayWithTheirNotes)
{
    const int q = 60480;
    auto sungNote = [](const char* step, const std::string& lyric) {
        return std::string("<note><pitch><step>") + step + "</step><octave>4</octave></pitch><duration>1</duration>" +
               lyric + "</note>";
    };
    auto syllable = [](const char* syllabic, const char* text) {
        return std::string("<lyric number=\"1\"><syllabic>") + syllabic + "</syllabic><text>" + text +
               "</text></lyric>";
    };
    // A word whose syllables lie on either side of an unsung note.
    const std::string hyphenated = onePart(
        "<measure number=\"1\"><attributes><divisions>1</divisions></attributes>" +
        sungNote("C", syllable("begin", "to")) + sungNote("D", "") + sungNote("E", syllable("end", "ther")) +
        sungNote("F", syllable("single", "now")) + "</measure>");
    // Syllables on grace notes: one before a note with its own, one before
    // a note without.
    auto graceNote = [](const char* step, const std::string& lyric) {
        return std::string("<note><grace/><pitch><step>") + step + "</step><octave>5</octave></pitch>" + lyric +
               "</note>";
    };
    const std::string onGraceNotes = onePart(
        "<measure number=\"1\"><attributes><divisions>1</divisions></attributes>" +
        sungNote("C", syllable("begin", "Hal")) + graceNote("E", syllable("middle", "le")) +
        sungNote("D", syllable("middle", "lu")) + graceNote("G", syllable("end", "jah")) + sungNote("E", "") +
        sungNote("F", syllable("single", "now")) + "</measure>");
    struct Row
    {
        const char* name;
        std::string path;
        std::vector<std::string> syllables;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"a text with a blank", faultDir() + "/lyric-text-with-blank.musicxml",
         {"0 one", std::to_string(q) + " two three", std::to_string(2 * q) + " four", std::to_string(3 * q) + " five"},
         {"one two\u00A0three four five"}},
        {"an elision", faultDir() + "/lyric-elision.musicxml",
         {"0 a", std::to_string(q) + " b c", std::to_string(2 * q) + " d", std::to_string(3 * q) + " e"},
         {"a b\u00A0c d e"}},
        {"a hyphen over an unsung note", writeFile(hyphenated),
         {"0 to", std::to_string(2 * q) + " ther", std::to_string(3 * q) + " now"},
         {"to-", "ther now"}},
        {"syllables on grace notes", writeFile(onGraceNotes),
         {"0 Hal", std::to_string(q) + " le lu", std::to_string(2 * q) + " jah", std::to_string(3 * q) + " now"},
         {"Hal-le\u00A0lu-jah now"}},
        // The elision's own sign joins, else a blank; a word that an elided
        // syllable goes on with keeps its hyphen.
        {"several elisions", faultDir() + "/lyric-elisions.musicxml",
         {"0 a\u203Fb c", std::to_string(q) + " d", std::to_string(2 * q) + " e f", std::to_string(3 * q) + " g"},
         {"a\u203Fb\u00A0c d e\u00A0f-g"}},
        // A hyphen within one text stays in its syllable, as a soft hyphen.
        {"a hyphen within a syllable", faultDir() + "/lyric-hyphen-in-text.musicxml",
         {"0 major\u00ADseventh", std::to_string(q) + " chord", std::to_string(2 * q) + " detached\u00ADlegato",
          std::to_string(3 * q) + " now"},
         {"major\u00ADseventh chord detached\u00ADlegato now"}},
        // So does the middle dot of a Catalan word, as the ano teleia.
        {"a middle dot within a syllable", faultDir() + "/lyric-middle-dot-in-text.musicxml",
         {"0 col\u0387le", std::to_string(q) + " gues", std::to_string(2 * q) + " il\u0387lu",
          std::to_string(3 * q) + " si\u00F3"},
         {"col\u0387le-gues il\u0387lu-si\u00F3"}},
        {"a word over unsung notes", faultDir() + "/lyric-word-over-unsung-notes.musicxml",
         {"0 A", std::to_string(3 * q) + " men"},
         {"A-", "men"}},
        {"two verses", faultDir() + "/lyric-two-verses.musicxml",
         {"0 Glo", std::to_string(q) + " ry", std::to_string(2 * q) + " be", std::to_string(3 * q) + " high", "0 Sing",
          std::to_string(q) + " we", std::to_string(2 * q) + " all", std::to_string(3 * q) + " now"},
         {"Glo-ry be high", "Sing we all now"}},
        // A syllable under a rest is left out: the notes after it keep
        // their own, on the verse's row.
        {"a syllable under a rest", faultDir() + "/lyric-on-rest.musicxml",
         {"0 one", std::to_string(2 * q) + " three", std::to_string(3 * q) + " four", std::to_string(4 * q) + " five",
          std::to_string(5 * q) + " six", std::to_string(6 * q) + " sev'n"},
         {"one", "three-four five six sev'n"}},
        // A held syllable stays on its note; the next one opens a line.
        {"a syllable held across the bar line", faultDir() + "/lyric-extender.musicxml",
         {"0 Ah", std::to_string(5 * q) + " men"},
         {"Ah", "men"}},
        {"a lyric holding only an extender's stop", faultDir() + "/lyric-extender-stop-only.musicxml",
         {std::to_string(q) + " one", std::to_string(2 * q) + " two", std::to_string(3 * q) + " three"},
         {"one two three"}},
        {"two verses, one held", faultDir() + "/lyric-extender-one-verse.musicxml",
         {"0 Ah", std::to_string(2 * q) + " be", std::to_string(3 * q) + " high", "0 Sing", std::to_string(q) + " we",
          std::to_string(2 * q) + " all", std::to_string(3 * q) + " now"},
         {"Ah", "be high", "Sing we all now"}},
        // Verses named by tokens are lines of their own.
        {"verses named, not numbered", faultDir() + "/lyric-verse-names.musicxml",
         {"0 one", std::to_string(q) + " two", std::to_string(2 * q) + " three", std::to_string(3 * q) + " four",
          "0 uno", std::to_string(q) + " dos", std::to_string(2 * q) + " tres", std::to_string(3 * q) + " cuatro"},
         {"one two three four", "uno dos tres cuatro"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string message;
        MnSheetMusic* sheet = importWithMessage(row.path, message);
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        // Lines in no particular order.
        auto sorted = [](std::vector<std::string> texts) {
            std::sort(texts.begin(), texts.end());
            return texts;
        };
        auto linesOf = [](const MnStaff* of) {
            std::vector<std::string> lines;
            for (int i = 0; i < of->lyricArray().count(); ++i)
                lines.push_back(utf8(of->lyricArray()[i]->text()));
            return lines;
        };
        EXPECT_EQ(sorted(sung(staff)), sorted(row.syllables));
        EXPECT_EQ(sorted(linesOf(staff)), sorted(row.lines));

        // Exported and imported again, the same syllables and lines.
        ExportedMusicXml file(sheet, nullptr, "lyrics");
        ASSERT_TRUE(file.exported);
        MnSheetMusic* back = importWithMessage(file.path, message);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(sorted(sung(back->score()->staff(0))), sorted(row.syllables));
        EXPECT_EQ(sorted(linesOf(back->score()->staff(0))), sorted(row.lines));
    }
}

// What the export writes of the lyrics of a file: each syllable with its
// verse and its place in its word, as "number syllabic text".
TEST_F(MusicXmlImportFaults, VersesAndWordsAsTheExportWritesThem)
{
    struct Row
    {
        const char* file;
        std::vector<std::string> lyrics;
    };
    const std::vector<Row> rows = {
        {"lyric-hyphen-in-text.musicxml",
         {"1 single major-seventh", "1 single chord", "1 single detached-legato", "1 single now"}},
        {"lyric-middle-dot-in-text.musicxml",
         {"1 begin col\u00B7le", "1 end gues", "1 begin il\u00B7lu", "1 end si\u00F3"}},
        // The word's end keeps its place after the notes sung to nothing.
        {"lyric-word-over-unsung-notes.musicxml", {"1 begin A", "1 end men"}},
        {"lyric-two-verses.musicxml",
         {"1 begin Glo", "2 single Sing", "1 end ry", "2 single we", "1 single be", "2 single all", "1 single high",
          "2 single now"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string message;
        MnSheetMusic* sheet = importWithMessage(faultDir() + "/" + row.file, message);
        ASSERT_NE(sheet, nullptr);
        ExportedMusicXml file(sheet, nullptr, std::string("verses-") + row.file);
        ASSERT_TRUE(file.exported);
        std::vector<std::string> lyrics;
        for (const TiXmlElement* note : file.notes()) {
            for (const TiXmlElement* lyric = note->FirstChildElement("lyric"); lyric;
                 lyric = lyric->NextSiblingElement("lyric"))
                lyrics.push_back(std::string(lyric->Attribute("number")) + " " + childText(lyric, "syllabic") + " " +
                                 childText(lyric, "text"));
        }
        EXPECT_EQ(lyrics, row.lyrics);
    }

    // Verse 2 stands a row under verse 1, each of its lines alike.
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/lyric-two-verses.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnLyric*>& lines = sheet->score()->staff(0)->lyricArray();
    ASSERT_EQ(lines.count(), 2);
    const MnLyric* first = lines[0]->passThrough() == 1 ? lines[0] : lines[1];
    const MnLyric* second = first == lines[0] ? lines[1] : lines[0];
    EXPECT_EQ(second->passThrough(), 2);
    EXPECT_EQ(first->position().y, MnLyric(nullptr).position().y);
    EXPECT_LE(second->position().y, first->position().y - first->size() / 2);
}

// The signs and lines the file writes come back as such.
TEST_F(MusicXmlImportFaults, TimeSignAndOctaveLine)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/time-common-symbol.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->score()->staff(0)->time(), MnTimeCommon);

    // A meter written after the notes of a measure starts with the next one.
    sheet = importWithMessage(faultDir() + "/time-after-notes.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    ASSERT_EQ(staff->measureCount(), 3);
    EXPECT_EQ(staff->measure(1)->length(), 4 * 60480);
    EXPECT_EQ(staff->measure(2)->length(), 3 * 60480);
    EXPECT_EQ(staff->definitionAt(staff->measureStartTime(2), false)->time(), MnTime3_4);

    // One written after the backup to the lower staff, at the measure's
    // start, is the first measure's meter: no rest added, none in a second
    // voice.
    sheet = importWithMessage(faultDir() + "/time-after-backup.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    for (int s = 0; s < 2; ++s) {
        staff = sheet->score()->staff(s);
        EXPECT_EQ(staff->time(), MnTime3_4);
        ASSERT_EQ(staff->measureCount(), 2);
        for (int m = 0; m < 2; ++m) {
            EXPECT_EQ(staff->measure(m)->length(), 3 * 60480);
            EXPECT_TRUE(staff->measure(m)->isMeasureRest(1)) << s << " " << m;
        }
    }
    // So is a later change of meter written there: from its own measure
    // on, in both staves.
    sheet = importWithMessage(faultDir() + "/time-change-after-backup.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "");
    for (int s = 0; s < 2; ++s) {
        staff = sheet->score()->staff(s);
        ASSERT_EQ(staff->measureCount(), 3);
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(staff->measure(m)->length(), (m == 0 ? 4 : 3) * 60480) << s << " " << m;
            EXPECT_EQ(staff->definitionAt(staff->measureStartTime(m), false)->time(), m == 0 ? MnTime4_4 : MnTime3_4)
                << s << " " << m;
            EXPECT_TRUE(staff->measure(m)->isMeasureRest(1)) << s << " " << m;
        }
    }

    // The 15ma covers the one note it stands before, and no other.
    sheet = importWithMessage(faultDir() + "/octave-shift-one-note.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnLine*>& octaves = sheet->score()->staff(0)->octaveLines();
    ASSERT_EQ(octaves.count(), 1);
    EXPECT_EQ(static_cast<const MnOctave*>(octaves[0])->pitchShift(), 2);
    EXPECT_EQ(octaves[0]->start(), 60480);
    EXPECT_EQ(octaves[0]->length(), 60480);

    // Thirty staves of one system: every one of them comes in.
    sheet = importWithMessage(faultDir() + "/thirty-staves.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->score()->staffCount(), 30);
    EXPECT_EQ(message, "");
}

// A chord's notes do not move the time on: the note after the chord starts
// where its first note ends, and the chord keeps that note's length.
TEST_F(MusicXmlImportFaults, ChordNotesTakeTheirChordsLength)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/chord-note-lengths.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    const BcArray<MnChord*>& chords = sheet->score()->staff(0)->measure(0)->voiceChords(0);
    ASSERT_EQ(chords.count(), 2);
    EXPECT_EQ(chords[0]->noteCount(), 3);
    EXPECT_EQ(chords[0]->duration(), 2 * 60480);
    EXPECT_EQ(chords[1]->time(), 2 * 60480);
    EXPECT_EQ(chords[1]->duration(), 2 * 60480);
    EXPECT_EQ(message, "");
}

// Words and marks of a direction, chord symbols and fermatas over bar
// lines, that the score shows nowhere, are named with their measure; the words of the first tempo and of a jump are kept,
// and so the one dynamic mark the score reads.
TEST_F(MusicXmlImportFaults, DirectionsTheScoreShowsNowhereAreNamed)
{
    auto direction = [](const std::string& types, const std::string& more = "") {
        return "<direction>" + types + more + "</direction>";
    };
    auto type = [](const std::string& content) { return "<direction-type>" + content + "</direction-type>"; };
    const std::string whole = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration></note>";
    struct Row
    {
        const char* name;
        std::string measure;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"words", direction(type("<words>dolce</words>")) + whole, "Words in measure 1 of Flute: 1 not kept"},
        {"the first tempo's words",
         direction(type("<words>Allegro</words>") +
                   type("<metronome><beat-unit>quarter</beat-unit><per-minute>132</per-minute></metronome>")) +
             whole,
         ""},
        {"a jump's words", whole + direction(type("<words>D.C. al Fine</words>")), ""},
        {"a rehearsal mark", direction(type("<rehearsal>A</rehearsal>")) + whole,
         "Rehearsal marks in measure 1 of Flute: 1 not kept"},
        {"chord symbols", "<harmony><root><root-step>G</root-step></root><kind>major</kind></harmony>" + whole,
         "Chord symbols in measure 1 of Flute: 1 not kept"},
        {"fermatas over the bar line",
         whole + "<barline location=\"right\"><bar-style>light-heavy</bar-style><fermata type=\"upright\"/>"
                 "<fermata type=\"inverted\"/></barline>",
         "Fermatas on bar lines in measure 1 of Flute: 2 not kept"},
        {"a mark the score has", direction(type("<dynamics><p/></dynamics>")) + whole, ""},
        {"a mark the score has not", direction(type("<dynamics><sfz/></dynamics>")) + whole,
         "Dynamics the score has no mark for in measure 1 of Flute: 1 not kept"},
        {"a second mark after the one read",
         direction(type("<dynamics><p/></dynamics>") + type("<dynamics><f/></dynamics>")) + whole,
         "Dynamics the score has no mark for in measure 1 of Flute: 1 not kept"},
        {"a mark among a note's notations",
         "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
         "<notations><dynamics><f/></dynamics></notations></note>",
         "Dynamics written with a note in measure 1 of Flute: 1 not kept"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnSheetMusic* sheet = importCommonTimeMeasure(row.measure, row.message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(staffPitches(sheet->score()->staff(0)), " C5");
    }
}

// Marks of a note the score has no sign for are named with their measure,
// a mark with a start and a stop once; the ones it has are kept silently.
TEST_F(MusicXmlImportFaults, NoteMarksTheScoreHasNoSignForAreNamed)
{
    auto note = [](const std::string& notations) {
        return "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><notations>" + notations +
               "</notations></note>";
    };
    struct Row
    {
        const char* name;
        std::string measure;
        std::string message;
        int articulations;
    };
    const std::vector<Row> rows = {
        {"marks the score has",
         note("<articulations><staccato/><accent/></articulations><fermata/>") +
             note("<technical><string>2</string><fret>1</fret></technical>"),
         "", MnArticulationStaccato | MnArticulationAccent | MnArticulationFermata},
        {"a detached legato is a tenuto with a staccato",
         note("<articulations><detached-legato/></articulations>") + note(""), "",
         MnArticulationTenuto | MnArticulationStaccato},
        {"an articulation the score has not",
         note("<articulations><breath-mark/><accent/></articulations>") + note(""),
         "Articulations in measure 1 of Flute: 1 not kept", MnArticulationAccent},
        {"ornaments, their accidental marks counted with them",
         note("<ornaments><trill-mark/><accidental-mark>sharp</accidental-mark></ornaments>") +
             note("<ornaments><wavy-line type=\"start\"/><mordent/></ornaments>"),
         "Ornaments in measure 1 of Flute: 3 not kept", 0},
        {"bends and fingerings apart",
         note("<technical><string>2</string><fret>8</fret><bend><bend-alter>2</bend-alter></bend>"
              "<fingering>3</fingering></technical>") +
             note("<technical><hammer-on type=\"start\">H</hammer-on></technical>"),
         "Fingerings and playing techniques in measure 1 of Flute: 2 not kept\n"
         "Bends in measure 1 of Flute: 1 not kept",
         0},
        {"a slide counted at its start", note("<slide type=\"start\"/>") + note("<slide type=\"stop\"/>"),
         "Glissandos and slides in measure 1 of Flute: 1 not kept", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MnSheetMusic* sheet = importCommonTimeMeasure(row.measure, row.message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(staffPitches(sheet->score()->staff(0)), " C5 C5");
        const MnChord* first = sheet->score()->staff(0)->measure(0)->voiceChords(0)[0];
        for (int bit = 1; bit <= MnArticulationFermata; bit <<= 1)
            EXPECT_EQ(first->hasArticulation(bit), (row.articulations & bit) != 0) << bit;
    }
}

// A rest over several measures drawn as one comes in as its measures, each
// with its rest, and the user is told.
TEST_F(MusicXmlImportFaults, AMultiMeasureRestIsNamedAndKeepsItsMeasures)
{
    const std::string rest = "<note><rest measure=\"yes\"/><duration>4</duration></note>";
    const std::string first = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                              "</time><measure-style><multiple-rest>3</multiple-rest></measure-style></attributes>";
    std::string message;
    MnSheetMusic* sheet = importWithMessage(
        writeFile(onePart(measure("1", first + rest) + measure("2", rest) + measure("3", rest) +
                          measure("4", "<note><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
                                       "</note>"))),
        message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(message, "Multi-measure rests, shown measure by measure in measure 1 of Flute: 1 not kept");
    const MnStaff* staff = sheet->score()->staff(0);
    ASSERT_EQ(staff->measureCount(), 4);
    for (int m = 0; m < 3; ++m) {
        const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
        ASSERT_EQ(chords.count(), 1) << m;
        EXPECT_EQ(chords[0]->noteCount(), 0) << m;
        EXPECT_FALSE(chords[0]->isHidden()) << m;
    }
    EXPECT_EQ(staffPitches(staff), " | | | C5");
}

// Ties that only sound, pedal lines, landscape paper and dynamics under low
// notes come in as the file means them.
TEST_F(MusicXmlImportFaults, TiesPedalLinesPaperAndDynamics)
{
    std::string message;
    // A tie written only as it sounds is drawn too.
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/tie-without-tied.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    auto tiedAt = [&](int measure, int chord) {
        return staff->measure(measure)->voiceChords(0)[chord]->note(0)->isTied();
    };
    EXPECT_FALSE(tiedAt(0, 0));
    EXPECT_FALSE(tiedAt(0, 1));
    EXPECT_TRUE(tiedAt(1, 0));
    EXPECT_TRUE(tiedAt(2, 0));
    EXPECT_FALSE(tiedAt(2, 1));

    // line="yes": a line from the sign, or from a hook without it.
    sheet = importWithMessage(faultDir() + "/pedal-line.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> pedals;
    const BcArray<MnLine*>& lines = static_cast<const MnStaff*>(sheet->score()->staff(0))->lineArray();
    for (int i = 0; i < lines.count(); ++i) {
        pedals.push_back(std::to_string(lines[i]->kind()) + " " + std::to_string(lines[i]->start()) + "+" +
                         std::to_string(lines[i]->length()));
    }
    const int q = 60480;
    EXPECT_EQ(pedals, (std::vector<std::string>{"0 0+" + std::to_string(4 * q),
                                                "5 " + std::to_string(4 * q) + "+" + std::to_string(4 * q)}));

    // Paper wider than tall is turned paper.
    sheet = importWithMessage(faultDir() + "/page-landscape.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isLandscape());
    EXPECT_EQ(sheet->pageWidth(), 160);
    EXPECT_EQ(sheet->pageHeight(), 90);
    EXPECT_EQ(sheet->storedLeftMargin(), 10);

    // A mark stands below the staff and below the lowest note at its time,
    // 2 steps clear: G3 is at -13, E3 at -15; the staff's bottom line at -8.
    sheet = importWithMessage(faultDir() + "/dynamics-under-low-notes.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    std::vector<double> offsets;
    const BcArray<MnLine*>& marks = static_cast<const MnStaff*>(sheet->score()->staff(0))->lineArray();
    for (int i = 0; i < marks.count(); ++i)
        offsets.push_back(marks[i]->position().y);
    EXPECT_EQ(offsets, (std::vector<double>{-15.0, -10.0, -17.0, -10.0}));
}

// Over sung measures a mark whose side the file leaves open stands above
// the staff, whether its words were read before it or after; a mark where
// the words have ended stands below. A mark the file puts below stays
// below, under the words. A "p" and the crescendo that starts with it both
// come in, and go out and back the same.
TEST_F(MusicXmlImportFaults, MarksKeepOffTheWordsAndAMarkKeepsItsHairpin)
{
    auto linesOf = [](const MnScore* score) {
        std::vector<std::string> lines;
        const BcArray<MnLine*>& all = score->staff(0)->lineArray();
        for (int i = 0; i < all.count(); ++i) {
            const MnLine* line = all[i];
            lines.push_back(std::to_string(line->start() / MnTicksPerWhole) + (line->isMark() ? " mark " : " hairpin ") +
                            (line->position().y >= 0.0 ? "above" : "below"));
        }
        // A mark and the hairpin starting with it stand in either order.
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::string written = readFile(faultDir() + "/dynamics-with-lyrics.musicxml");
    std::string unplaced = written;
    for (size_t at = 0; (at = unplaced.find(" placement=\"below\"")) != std::string::npos;)
        unplaced.erase(at, std::string(" placement=\"below\"").size());
    const struct
    {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    } rows[] = {
        {"side left open", unplaced,
         {"0 mark above", "1 mark above", "2 hairpin above", "2 mark above", "3 mark below"}},
        {"placed below", written,
         {"0 mark below", "1 mark below", "2 hairpin below", "2 mark below", "3 mark below"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string message;
        MnSheetMusic* sheet = importWithMessage(writeFile(row.text), message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(linesOf(sheet->score()), row.expected);
        const MnStaff* staff = sheet->score()->staff(0);
        const BcArray<MnLine*>& lines = staff->lineArray();
        ASSERT_EQ(lines.count(), 5);
        // The crescendo runs to its stop and stands on the line of its mark.
        EXPECT_EQ(lines[2]->length(), MnTicksPerWhole);
        EXPECT_EQ(lines[2]->position().y, lines[3]->position().y);
        // Under the staff, a mark over sung notes goes down below the words,
        // further than it stands without them.
        for (int i = 0; i < lines.count(); ++i) {
            const double y = lines[i]->position().y;
            if (!lines[i]->isAbove() && staff->hasLyricsUnder(lines[i])) {
                EXPECT_LT(y, -12.0) << "line " << i;
                EXPECT_EQ(staff->clearOfLyrics(lines[i], y), y) << "line " << i << " on the words";
            }
        }

        ExportedMusicXml file(sheet, nullptr, "marks-and-words");
        ASSERT_TRUE(file.exported);
        MnSheetMusic* back = importWithMessage(file.path, message);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(linesOf(back->score()), row.expected);
    }
}

// The staff holds one dynamic at a time: a hairpin written past a later
// mark ends at the mark, and the message says so; one that ends where a
// mark starts is whole, whichever of the two the file writes first.
TEST_F(MusicXmlImportFaults, AHairpinRunningPastAMarkIsNamed)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/hairpin-past-a-mark.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> hairpins;
    const BcArray<MnLine*>& lines = sheet->score()->staff(0)->lineArray();
    for (int i = 0; i < lines.count(); ++i) {
        if (!lines[i]->isMark())
            hairpins.push_back(std::to_string(lines[i]->start() / MnTicksPerWhole) + "-" +
                               std::to_string((lines[i]->start() + lines[i]->length()) / MnTicksPerWhole));
    }
    EXPECT_EQ(hairpins, (std::vector<std::string>{"0-1", "2-3", "4-5"}));
    EXPECT_NE(message.find("Hairpins running past a dynamic mark in measure 2 of Flute: 1 hairpin ends at the mark"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("measure 4"), std::string::npos) << message;
    EXPECT_EQ(message.find("measure 6"), std::string::npos) << message;
}

// A meter the score shows as another keeps its measures' lengths, in beats
// of the longest note value that holds them (no bar gains a rest). The
// export writes a measure shorter than the sign shown under a time
// signature of its length, and one longer under the sign the score shows,
// with no meter change the score does not show: such a measure holds more
// than its time signature says, as a file's measure may. Imported again,
// the same notes in measures of the same lengths.
TEST_F(MusicXmlImportFaults, ForeignMetersComeBackFromAnExportTheSame)
{
    struct Row
    {
        const char* file;
        std::vector<std::string> meters;  // per measure, beats/beat
        std::vector<std::string> written; // per measure, the time signature written
    };
    const std::vector<Row> rows = {
        {"time-5-4.musicxml", {"5/4", "5/4"}, {"4/4", "4/4"}},
        {"time-16-2.musicxml", {"32/4", "32/4"}, {"4/4", "4/4"}},
        {"time-composite.musicxml", {"5/8", "7/8"}, {"5/8", "7/8"}},
        {"time-7-8.musicxml", {"7/8", "7/8", "7/8"}, {"7/8", "7/8", "7/8"}},
        {"time-15-8.musicxml", {"15/8", "15/8"}, {"4/4", "4/4"}},
    };
    auto metersOf = [](const MnStaff* staff) {
        std::vector<std::string> meters;
        for (int m = 0; m < staff->measureCount(); ++m) {
            const MnMeasure* measure = staff->measure(m);
            meters.push_back(std::to_string(measure->beats()) + "/" +
                             std::to_string(MnTicksPerWhole / measure->beatTicks()));
        }
        return meters;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string message;
        MnSheetMusic* sheet = importWithMessage(faultDir() + "/" + row.file, message);
        ASSERT_NE(sheet, nullptr);
        const MnStaff* staff = sheet->score()->staff(0);
        EXPECT_EQ(metersOf(staff), row.meters);
        EXPECT_EQ(staff->time(), MnTimeCommon);

        ExportedMusicXml file(sheet, nullptr, std::string("foreign-meter-") + row.file);
        ASSERT_TRUE(file.exported);
        // The time signature in force at each measure, and what its first
        // voice holds, in divisions.
        std::vector<std::string> written;
        std::string time = "?";
        long long divisions = 1;
        for (const TiXmlElement* measure : file.select("part/measure")) {
            long long held = 0;
            for (const TiXmlElement* child = measure->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                const std::string name = child->Value();
                if (name == "attributes" && child->FirstChildElement("divisions"))
                    divisions = std::stoll(childText(child, "divisions"));
                if (name == "attributes" && child->FirstChildElement("time")) {
                    const TiXmlElement* signature = child->FirstChildElement("time");
                    time = childText(signature, "beats") + "/" + childText(signature, "beat-type");
                }
                if (name == "backup")
                    break;
                if (name == "note" && !child->FirstChildElement("chord") && !child->FirstChildElement("grace"))
                    held += std::stoll(childText(child, "duration"));
            }
            written.push_back(time);
            const size_t slash = time.find('/');
            ASSERT_NE(slash, std::string::npos);
            // The measure holds its own length, whatever the sign says.
            const std::string& meter = row.meters[std::min(written.size(), row.meters.size()) - 1];
            const size_t meterSlash = meter.find('/');
            EXPECT_EQ(held * std::stoll(meter.substr(meterSlash + 1)),
                      4 * divisions * std::stoll(meter.substr(0, meterSlash)))
                << "measure " << written.size();
        }
        EXPECT_EQ(written, row.written);

        MnSheetMusic* back = importWithMessage(file.path, message);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(staffPitches(back->score()->staff(0)), staffPitches(staff));
        EXPECT_EQ(metersOf(back->score()->staff(0)), row.meters);
        EXPECT_EQ(importedNotes(back->score()), importedNotes(sheet->score()));
    }
}

// Every tie the score holds is exported: into a chord's other notes, between
// grace notes, and one that comes from no note of its pitch; imported again,
// the same notes are tied.
TEST_F(MusicXmlImportFaults, EveryTieIsExported)
{
    auto tiedNotes = [](const MnScore* score) {
        std::vector<std::string> tied;
        const MnStaff* staff = score->staff(0);
        for (int m = 0; m < staff->measureCount(); ++m) {
            const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(0);
            for (int c = 0; c < chords.count(); ++c) {
                for (int n = 0; n < chords[c]->noteCount(); ++n) {
                    if (chords[c]->note(n)->isTied())
                        tied.push_back(pitchName(chords[c]->note(n)));
                }
            }
        }
        return tied;
    };
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/tie-export.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    const std::vector<std::string> tied = {"C4", "E4", "G4", "C5", "E5", "(G4)", "E4"};
    EXPECT_EQ(tiedNotes(sheet->score()), tied);

    ExportedMusicXml file(sheet, nullptr, "every-tie");
    ASSERT_TRUE(file.exported);
    std::vector<std::string> ties;
    for (const TiXmlElement* note : file.notes()) {
        for (const TiXmlElement* tie : file.select("notations/tied", note))
            ties.push_back(childText(note->FirstChildElement("pitch"), "step") + " " + tie->Attribute("type"));
    }
    // The E of the second measure ties from the chord's E over the notes
    // between, as a reader pairing ties by pitch takes it.
    EXPECT_EQ(ties, (std::vector<std::string>{"C start", "C stop", "E stop", "E start", "G stop", "C stop", "E stop",
                                              "G start", "G stop", "E stop"}));
    MnSheetMusic* back = importWithMessage(file.path, message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(tiedNotes(back->score()), tied);
}

// A percussion staff comes in with its clef and goes out as the import
// reads it: unpitched notes at their display places under the percussion
// clef.
TEST_F(MusicXmlImportFaults, PercussionGoesOutUnpitched)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/unpitched.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->score()->staff(0)->clef(), MnClefPercussion);

    ExportedMusicXml file(sheet, nullptr, "percussion");
    ASSERT_TRUE(file.exported);
    const std::vector<const TiXmlElement*> clefs = file.select("part/measure/attributes/clef");
    ASSERT_EQ(clefs.size(), 1u);
    EXPECT_EQ(compactContent(clefs[0]), "sign=percussion");
    for (const TiXmlElement* note : file.notes()) {
        EXPECT_EQ(note->FirstChildElement("pitch"), nullptr);
        EXPECT_EQ(compactContent(note->FirstChildElement("unpitched")), "display-step=C display-octave=5");
    }
    MnSheetMusic* back = importWithMessage(file.path, message);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->score()->staff(0)->clef(), MnClefPercussion);
    EXPECT_EQ(staffPitches(back->score()->staff(0)), " C5 C5 C5 C5");
}

// A page given in tenths comes in at the nearest millimetre, and goes out
// as that; a file without credits shows its title and composer as a new
// sheet does.
TEST_F(MusicXmlImportFaults, PaperAndTitlesAsWritten)
{
    std::string message;
    MnSheetMusic* sheet = importWithMessage(faultDir() + "/page-a4-in-tenths.musicxml", message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->paperWidth(), 210);
    EXPECT_EQ(sheet->paperHeight(), 297);
    EXPECT_EQ(sheet->storedLeftMargin(), 10);
    EXPECT_EQ(sheet->storedTopMargin(), 16);
    ExportedMusicXml file(sheet, nullptr, "a4-in-tenths");
    ASSERT_TRUE(file.exported);
    EXPECT_EQ(childText(file.select("defaults/page-layout")[0], "page-height"), "1870.866142");

    struct Row
    {
        const char* file;
        std::vector<std::string> credits; // type, alignment, size, text
        const char* title;
    };
    const std::vector<Row> rows = {
        {"title-without-credit.musicxml", {"0 1 16 Evening Song", "2 2 8 Ada Writer"}, "Evening Song"},
        {"movement-title-without-credit.musicxml", {"0 1 16 Morning Song"}, "Morning Song"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        QuorvaneDocument fresh;
        ASSERT_TRUE(fresh.OnNewDocument());
        context.activate(&fresh);
        IeMusicXmlImporter importer;
        ASSERT_TRUE(importer.importFile(BcString((faultDir() + "/" + row.file).c_str())));
        const auto* imported = static_cast<MnSheetMusic*>(fresh.works()[fresh.works().count() - 1]);
        std::vector<std::string> credits;
        for (int i = 0; i < imported->creditCount(); ++i) {
            const MnCredit* credit = imported->credit(i);
            credits.push_back(std::to_string(credit->type()) + " " + std::to_string(credit->creditAlignment()) + " " +
                              std::to_string(int(credit->size())) + " " + utf8(credit->text()));
        }
        EXPECT_EQ(credits, row.credits);
        EXPECT_EQ(utf8(static_cast<MnWork*>(fresh.works()[0])->title), row.title);
        context.activate(&document);
    }

    // A file with credits of its own shows those alone.
    sheet = importWithMessage(sampleDir() + "/51a-Header-Credits.xml", message);
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(sheet->creditCount(), 0);
    for (int i = 0; i < sheet->creditCount(); ++i)
        EXPECT_EQ(sheet->credit(i)->type(), MnCreditNone);
}

// A value tied from beat 4 toward a triplet in the next measure is never
// cut short at the bar line: its measure grows to hold it whole, and the
// triplet stays as written.
TEST_F(MusicXmlImportFaults, AValueTiedTowardATupletKeepsItsLength)
{
    auto note = [](const char* step, int duration, const std::string& extra) {
        return std::string("<note><pitch><step>") + step + "</step><octave>4</octave></pitch><duration>" +
               std::to_string(duration) + "</duration>" + extra + "</note>";
    };
    const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                "</time-modification>";
    const std::string xml = onePart(
        "<measure number=\"1\"><attributes><divisions>6</divisions><time><beats>4</beats><beat-type>4</beat-type>"
        "</time></attributes>" +
        note("C", 6, "") + note("C", 6, "") + note("C", 6, "") + note("D", 12, "<tie type=\"start\"/>") +
        "</measure><measure number=\"2\">" + note("E", 2, triplet) + note("E", 2, triplet) + note("E", 2, triplet) +
        note("F", 6, "") + note("G", 12, "") + "</measure>");
    std::string message;
    MnSheetMusic* sheet = importWithMessage(writeFile(xml), message);
    ASSERT_NE(sheet, nullptr);
    const MnStaff* staff = sheet->score()->staff(0);
    ASSERT_EQ(staff->measureCount(), 2);
    const MnChord* tied = staff->measure(0)->mainChordAt(0, 181440);
    ASSERT_NE(tied, nullptr);
    EXPECT_EQ(tied->duration(), 120960);
    EXPECT_EQ(staff->measure(0)->length(), 302400);
    const MnChord* first = staff->measure(1)->mainChordAt(0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->tuplet(), nullptr);
    EXPECT_EQ(message.find("cut short"), std::string::npos) << message;
}
