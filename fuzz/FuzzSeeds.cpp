// Writes the seed corpus of the entry points through the project's own API:
// fuzz_seeds <corpus folder> makes one subfolder per entry point. The seeds
// are committed; run it again (target fuzz_corpus) when the records change.
#include "editing/QuorvaneDocument.h"
#include "commands/EdStartup.h"
#include "foundation/BcClassManager.h"
#include "foundation/BcMemoryFiler.h"
#include "foundation/BcXmlFiler.h"
#include "interchange/MidiFileBuilder.h"
#include "model/FullDocument.h"
#include "model/MnPart.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnWork.h"
#include "platform/PlConfigFile.h"
#include "playback/SfTestBanks.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Set by main from its one argument before any seed function runs; every seed path is built under
// it, so each entry point gets its own subfolder here.
static std::filesystem::path corpus;

// Creates the entry's subfolder if needed and truncates any file of that name, so running the tool
// again replaces seeds rather than adding to them. The result is the stream state after the write,
// so a failed open or a short write both give false.
static bool writeSeed(const std::string& entry, const std::string& name, const unsigned char* bytes, int size)
{
    std::filesystem::path folder = corpus / entry;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), size);
    return static_cast<bool>(out);
}

// Uses the same saveScoreBytes image the document entry point is fed; a failed save writes no
// file.
static bool documentSeed(const std::string& name, QuorvaneDocument& document)
{
    BcArray<unsigned char> image;
    return document.saveScoreBytes(image) && writeSeed("qrv_document", name, image.data(), image.count());
}

// A record entry's input: the version byte, then the record.
static bool recordSeed(const std::string& entry, const std::string& name, const MnElement& record)
{
    BcMemoryFiler filer;
    filer.writeByte(BcMemoryFiler::currentVersion);
    return record.write(filer) && writeSeed(entry, name, filer.bytes().data(), filer.bytes().count());
}

// The same file for the filer's entry point and the reader's.
static bool xmlSeed(const std::string& name, BcXmlFiler& filer)
{
    // The filer is saved once per folder by changing its file name, so both entry points start
    // from identical bytes; afterwards fileName is left pointing at the xml_reader copy.
    bool ok = true;
    for (const char* entry : {"xml", "xml_reader"}) {
        std::filesystem::path folder = corpus / entry;
        std::filesystem::create_directories(folder);
        filer.fileName = BcString((folder / name).string().c_str());
        // save() comes first so the second folder is still written after the first fails.
        ok = filer.save() && ok;
    }
    return ok;
}

static bool documentSeeds()
{
    QuorvaneDocument empty;
    bool ok = empty.OnNewDocument() && documentSeed("new-document.qrv", empty);

    // A document with a titled work, a score and a sheet music, one work brought to front and one
    // part collapsed, so the seed carries more than one work and that state.
    QuorvaneDocument several;
    ok = ok && several.OnNewDocument();
    MnWork* work = static_cast<MnWork*>(several.works()[0]);
    work->title = BcString("Seed");
    work->composer = BcString("Quorvane");
    several.addWork(new MnScore());
    several.addWork(new MnSheetMusic());
    several.bringToFront(several.works()[1]);
    ok = ok && several.addCollapsed(static_cast<MnScore*>(several.works()[1])->part(0));
    ok = ok && documentSeed("score-and-sheet.qrv", several);

    FullDocument full;
    buildFullDocument(full);
    QuorvaneDocument everything;
    ok = ok && everything.OnNewDocument();
    // The sheet moves from full into everything; clearing full.sheet first means full no longer
    // refers to it, and it stays usable until everything is destroyed at the function's end.
    MnSheetMusic* sheet = full.sheet;
    full.sheet = nullptr;
    everything.addWork(sheet);
    ok = ok && documentSeed("every-class.qrv", everything);
    full.sheet = new MnSheetMusic();

    // Each record entry gets a default-constructed record and the one built by buildFullDocument.
    ok = ok && recordSeed("score_record", "new-score", MnScore());
    ok = ok && recordSeed("score_record", "every-class", *sheet->score());
    ok = ok && recordSeed("sheet_music_record", "new-sheet", MnSheetMusic());
    ok = ok && recordSeed("sheet_music_record", "every-class", *sheet);
    return ok;
}

static bool xmlSeeds()
{
    BcXmlFiler index;
    index.addDeclaration("1.0", "UTF-8");
    index.addElement("QuorvaneBackup");
    index.addElement("Document");
    index.setAttribute("file", "001.qrv");
    index.addTextElementString("Path", BcString("/home/someone/Caf\xc3\xa9.qrv"));
    index.addTextElementInt("Modified", 1);
    bool ok = xmlSeed("backup-index.xml", index);

    BcXmlFiler score;
    score.addDeclaration("1.0", "UTF-8");
    score.addElement("score-partwise");
    score.setAttribute("version", "3.1");
    score.addElement("part-list");
    score.addElement("score-part");
    score.setAttribute("id", "P1");
    score.addTextElement("part-name", "Flute");
    // Two steps up, from score-part to part-list to score-partwise, so part becomes a sibling of
    // part-list.
    score.goToParent();
    score.goToParent();
    score.addElement("part");
    score.setAttribute("id", "P1");
    score.addElement("measure");
    score.setAttribute("number", "1");
    score.addElement("attributes");
    score.addTextElementInt("divisions", 4);
    // Back to measure, so note follows attributes inside the same measure.
    score.goToParent();
    score.addElement("note");
    score.addElement("pitch");
    score.addTextElement("step", "C");
    score.addTextElementInt("octave", 4);
    // Back to note, so duration and lyric are children of note, not of pitch.
    score.goToParent();
    score.addTextElementDouble("duration", 4.0);
    // Text made of character references, one behind an escaped ampersand.
    score.addTextElement("lyric", "R&#38;#233;sum&#233;");
    ok = ok && xmlSeed("partwise.xml", score);

    // The shape of the update check's answer, here without an XML declaration.
    BcXmlFiler version;
    version.addElement("version");
    version.setAttribute("file", "quorvane.msi");
    version.setAttribute("major", "1");
    ok = ok && xmlSeed("version.xml", version);
    return ok;
}

// For inputs the filers would not produce: the text goes out byte for byte, without a version byte
// or declaration.
static bool textSeed(const std::string& entry, const std::string& name, const std::string& text)
{
    return writeSeed(entry, name, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

// Markup inside a measure that could be taken for its end, and references.
static bool xmlReaderSeeds()
{
    return textSeed("xml_reader", "measure-markup.xml",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise [ <!ENTITY e \"x\"> ]>"
                    "<score-partwise><part id=\"P1\"><measure n=\"a>b\"><!-- </measure> -->"
                    "<text><![CDATA[</measure>]]></text><?pi </measure>?>Caf&#233; &amp;#233;</measure>"
                    "<measure/><measure>\r\n  <note><measure>inner</measure></note>\n</measure></part>"
                    "</score-partwise>");
}

// Answers of the update check: a newer version, one whose file name differs,
// one without a number, and one whose text ends inside a UTF-8 sequence.
static bool updateCheckSeeds()
{
    // Written through the filer like xmlSeed, but only into the update_check folder.
    BcXmlFiler version;
    version.addDeclaration("1.0", "UTF-8");
    version.addElement("version");
    version.setAttribute("file", "quorvane.msi");
    version.setAttribute("major", "2");
    version.setAttribute("minor", "0");
    version.setAttribute("revision", "1");
    version.setAttribute("build", "17");
    std::filesystem::path folder = corpus / "update_check";
    std::filesystem::create_directories(folder);
    version.fileName = BcString((folder / "newer.xml").string().c_str());
    bool ok = version.save();
    // The file name differs from the others only in letter case.
    ok = ok && textSeed("update_check", "other-file.xml",
                        "<version file=\"Quorvane.msi\" major=\"9\" minor=\"0\" revision=\"0\" build=\"0\"/>");
    ok = ok && textSeed("update_check", "no-build.xml", "<version file=\"quorvane.msi\" major=\"1\" minor=\"5\" revision=\"1\"/>");
    ok = ok && textSeed("update_check", "cut-sequence.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<version file=\"quorvane.msi\" major=\"1\" minor=\"5\" revision=\"1\" build=\"9\xF0");
    return ok;
}

// Settings files as the editor writes them: every kind of value, a value
// with blanks at its ends, the values before the first header and a
// repeated section; then one written by hand with an empty header.
static bool settingsSeeds()
{
    PlConfigFile file;
    file.setValue("", "Language", "fr-FR");
    file.setIntValue("Settings", "DragThreshold", 12);
    file.setIntValue("Settings", "BackgroundColor", 0xFFFFFF);
    file.setValue("Recent File List", "File1", " /home/someone/ends in a blank.qrv ");
    // A line break and a backslash inside a value, which must come back unchanged after a save and
    // a load.
    file.setValue("Recent File List", "File2", "/home/someone/line\nbreak\\back.qrv");
    file.setIntValue("Toggles", "SnapGuideLines", 1);
    file.setValue("Workspace", "Docks", "\"quoted\"");
    std::filesystem::path folder = corpus / "settings";
    std::filesystem::create_directories(folder);
    // The file as PlConfigFile's own save writes it.
    bool ok = file.save((folder / "editor.conf").string());
    // Blanks around '=', a value before any header, an empty header, a repeated section, comments
    // with both '#' and ';', a line without '=', a header with blanks, and a backslash as the last
    // character of the file.
    ok = ok && textSeed("settings", "by-hand.conf",
                        "# comment\nLanguage = ca-ES\n[Settings]\nAutoSave=1\n[]\nTop=\"  \"\n[Settings]\n"
                        "ChordThreshold=70\n; other comment\nno equals sign\n[ spaced ]\nkey = value \\\n");
    return ok;
}

// Banks of our own writer: the ten looped sines, and one small bank with a
// global zone at each level, key and velocity splits, an exclusive class,
// every loop mode, the filter and both LFOs.
static bool soundFontSeeds()
{
    using namespace SfTestBanks;
    std::vector<unsigned char> bytes = bytesOf(sineBank());
    // The same vector is filled again by the second bank's writer.
    bool ok = writeSeed("soundfont", "ten-sines.sf2", bytes.data(), static_cast<int>(bytes.size()));

    SfBankWriter bank;
    bank.samples.push_back(loopedSine("low", 2));
    bank.samples.push_back(loopedSine("high", 9));
    bank.samples.back().points.resize(loopPoints + 100, 4000);
    SfBankWriter::Zone instrumentGlobal;
    instrumentGlobal.generators = {{48, 20}, {8, 9000}, {9, 120}, {34, -3000}, {38, -2000}};
    bank.instruments.push_back(
        {"Split",
         {instrumentGlobal, sampleZone(0, {SfBankWriter::range(43, 0, 59), {54, 1}, {57, 1}}),
          sampleZone(1, {SfBankWriter::range(43, 60, 127), SfBankWriter::range(44, 0, 99), {54, 3}, {57, 1}}),
          sampleZone(1, {SfBankWriter::range(44, 100, 127), {54, 0}, {58, 72}})}});
    bank.instruments.push_back(
        {"Wobble", {sampleZone(0, {{5, 50}, {6, 30}, {10, 2000}, {13, 60}, {22, -1000}, {24, -500}, {7, 200},
                                   {11, -1500}, {26, -2000}, {28, -1000}, {29, 300}, {54, 1}})}});
    SfBankWriter::Zone presetGlobal;
    presetGlobal.generators = {{17, -200}, {52, 5}};
    bank.presets.push_back({"Split", 3, 0, {presetGlobal, instrumentZone(0)}});
    bank.presets.push_back({"Wobble", 1, 0, {instrumentZone(1, {SfBankWriter::range(43, 30, 90)})}});
    bank.write(bytes);
    ok = ok && writeSeed("soundfont", "features.sf2", bytes.data(), static_cast<int>(bytes.size()));
    return ok;
}

// Standard MIDI Files: a conductor track and two instruments (running
// status, a system-exclusive event, a key change), and a one-track file.
static bool midiSeeds()
{
    std::vector<unsigned char> bytes = midiSampleFile();
    bool ok = writeSeed("midi", "three-tracks.mid", bytes.data(), static_cast<int>(bytes.size()));

    MidiTrack melody;
    // At a division of 480, a delta of 160 is a third of a quarter, so the three notes are triplet
    // eighths; each note starts at the same time the previous one ends, with the note-on written
    // before that note-off.
    melody.tempo(0, 500000).program(0, 0, 40).noteOn(0, 0, 60).noteOn(160, 0, 62).noteOff(0, 0, 60)
        .noteOn(160, 0, 64).noteOff(0, 0, 62).noteOff(160, 0, 64).endOfTrack();
    // Format 0 with a single track and 480 ticks per quarter.
    bytes = MidiFileBuilder(0, 480).track(melody).bytes();
    return ok && writeSeed("midi", "triplets.mid", bytes.data(), static_cast<int>(bytes.size()));
}

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, apart from the 1 for a failed seed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // The same start-up the fuzz entry points run in LLVMFuzzerInitialize, needed before documents
    // and records are built.
    EdStartup::install();
    BcClassManager::instance()->linkClasses();
    corpus = argv[1];
    // The && chain stops at the first group that fails, so later entry points' folders are then
    // left unwritten.
    bool ok = documentSeeds() && xmlSeeds() && xmlReaderSeeds() && soundFontSeeds() && midiSeeds() &&
              updateCheckSeeds() && settingsSeeds();
    if (!ok)
        std::fprintf(stderr, "fuzz_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
