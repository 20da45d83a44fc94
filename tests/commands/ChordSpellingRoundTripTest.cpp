/*
 * Checks that chords pairing a note with another spelling near it keep their MIDI keys through
 * MusicXML import, MusicXML export and reimport, and a MIDI file round trip. onsetsOf reduces any
 * score to sorted key lists per start time, which each test compares with a map it builds
 * alongside its input. The fixture adds two round trips: exportAndImport writes a .musicxml file
 * under outputDir and imports it again, and throughMidi builds MIDI bytes and imports them into
 * the fixture's document. Input is written either as MusicXML text or as a MIDI track.
 */
#include "editing/QuorvaneDocument.h"
#include "interchange/IeMIDIImporter.h"
#include "interchange/IeMusicXmlExporter.h"
#include "interchange/IeMusicXmlImportSupport.h"
#include "interchange/MidiFileBuilder.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "playback/MpMIDI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// A letter and another alteration of it (its sharp, flat, natural or a
// double accidental) struck together: the score holds both at one staff
// position, where one note's accidental would carry onto the other. Every
// way into the score and out of it must keep the pitches the file has.

namespace {

// The MIDI keys that start at each time of a score, over all its staves.
using Onsets = std::map<long long, std::vector<int>>;

// Visits every staff, measure, voice and chord. Times are absolute, the measure's start time plus
// the chord's time.
Onsets onsetsOf(const MnScore* score)
{
    Onsets onsets;
    for (int s = 0; s < score->staffCount(); ++s) {
        const MnStaff* staff = score->staff(s);
        for (int m = 0; m < staff->measureCount(); ++m) {
            const MnMeasure* measure = staff->measure(m);
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = 0; n < chords[c]->noteCount(); ++n) {
                        // A tied note is left out so that a held pitch counts only at its first
                        // onset. Adding 21 to keyNumber gives the MIDI numbers the expectations
                        // use, where 60 is C4.
                        if (!chords[c]->note(n)->isTied())
                            onsets[measure->startTime() + chords[c]->time()].push_back(
                                chords[c]->note(n)->keyNumber() + 21);
                    }
                }
            }
        }
    }
    // Sorting makes the lists independent of note order within a chord and of staff order,
    // matching the sorted expected vectors.
    for (auto& [time, keys] : onsets)
        std::sort(keys.begin(), keys.end());
    return onsets;
}

class ChordSpelling : public MusicXmlImport
{
protected:
    // The path is widened one char at a time. The export uses EXPECT rather than ASSERT, so the
    // import is still tried after a failed export.
    MnSheetMusic* exportAndImport(MnSheetMusic* sheet, const std::string& name)
    {
        const std::string path = outputDir() + "/" + name + ".musicxml";
        const std::wstring wide(path.begin(), path.end());
        IeMusicXmlExporter exporter;
        EXPECT_TRUE(exporter.exportFile(wide.c_str(), nullptr, sheet));
        return importPath(path);
    }

    // The score through a MIDI file and back: a new score of the document.
    MnScore* throughMidi(MnScore* score)
    {
        // importBytes appends a work to the document, so the new score is the last work. A
        // non-score result returns nullptr, which callers assert against.
        MpMIDI writer;
        BcArray<unsigned char> bytes;
        EXPECT_TRUE(writer.buildFile(score, bytes));
        IeMIDIImporter reader;
        EXPECT_TRUE(reader.importBytes(bytes.data(), bytes.count(), document));
        const BcArray<MnElement*>& works = document.works();
        MnElement* last = works[works.count() - 1];
        return last->isKindOf(MnScore::staticClass()) ? static_cast<MnScore*>(last) : nullptr;
    }
};

} // namespace

TEST_F(ChordSpelling, EveryLetterWithEachOfItsAlterationsInOneChord)
{
    static const char* const letters = "CDEFGAB";
    static const int semitones[7] = {0, 2, 4, 5, 7, 9, 11};
    static const char* const accidentals[5] = {"flat-flat", "flat", "natural", "sharp", "double-sharp"};
    // With written false, only <alter> carries the pitch; with it true, an <accidental> element is
    // added too.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "with accidentals" : "alters alone");
        // Every ordered pair of alterations -2..2 of every letter, one
        // quarter-note chord each, four to a 4/4 measure.
        std::string measures;
        Onsets expected;
        int chord = 0;
        // A member note gets <chord/>, so it sounds with the note before it. Alter 0 writes no
        // <alter>. accidentals is indexed by alter+2, so -2 maps to flat-flat and 2 to
        // double-sharp.
        auto note = [&](int letter, int alter, bool member) {
            std::string text = std::string("<note>") + (member ? "<chord/>" : "") + "<pitch><step>" +
                               letters[letter] + "</step>" +
                               (alter != 0 ? "<alter>" + std::to_string(alter) + "</alter>" : "") +
                               "<octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>";
            if (written)
                text += std::string("<accidental>") + accidentals[alter + 2] + "</accidental>";
            return text + "</note>";
        };
        for (int letter = 0; letter < 7; ++letter) {
            for (int first = -2; first <= 2; ++first) {
                for (int second = -2; second <= 2; ++second) {
                    // Equal alterations are skipped, leaving 20 ordered pairs per letter: 140
                    // chords in 35 measures.
                    if (first == second)
                        continue;
                    // Every fourth chord closes the open measure and starts the next one. Only the
                    // first measure has attributes: divisions 1 makes duration 1 a quarter, plus
                    // no key and 4/4.
                    if (chord % 4 == 0)
                        measures += (chord > 0 ? "</measure>" : "") + std::string("<measure number=\"") +
                                    std::to_string(chord / 4 + 1) + "\">" +
                                    (chord == 0 ? "<attributes><divisions>1</divisions><key><fifths>0</fifths></key>"
                                                  "<time><beats>4</beats><beat-type>4</beat-type></time></attributes>"
                                                : "");
                    measures += note(letter, first, false) + note(letter, second, true);
                    // Example: letter E (4) with first -2 and second 1 gives 62 and 65.
                    std::vector<int> keys = {60 + semitones[letter] + first, 60 + semitones[letter] + second};
                    std::sort(keys.begin(), keys.end());
                    // Chord 5 starts at 5 quarters.
                    expected[(long long)chord * MnTicksQuarter] = keys;
                    ++chord;
                }
            }
        }
        measures += "</measure>";
        MnSheetMusic* sheet = importText(onePart(measures));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(onsetsOf(sheet->score()), expected) << "imported";
        MnSheetMusic* back = exportAndImport(sheet, written ? "spelled-written" : "spelled-altered");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(onsetsOf(back->score()), expected) << "exported and imported again";
        // The MIDI trip starts from the first import, not from the reimported sheet.
        MnScore* played = throughMidi(sheet->score());
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(onsetsOf(played), expected) << "through a MIDI file";
    }
}

TEST_F(ChordSpelling, KeysAStepApartStruckTogether)
{
    // Each key with the one a semitone and a whole tone above, struck lower
    // first and higher first, in a key of sharps (none) and one of flats.
    for (const int fifths : {0, -3}) {
        SCOPED_TRACE(fifths);
        MidiTrack track;
        track.keySignature(0, fifths);
        Onsets expected;
        std::uint32_t rest = 0;
        long long time = 0;
        // 12 lows, each with 2 steps and 2 strike orders, make 48 pairs.
        for (int low = 60; low < 72; ++low) {
            for (const int step : {1, 2}) {
                for (const bool lowFirst : {true, false}) {
                    const int first = lowFirst ? low : low + step;
                    const int second = lowFirst ? low + step : low;
                    // rest is always 0 here because each pair starts where the previous one ends.
                    track.noteOn(rest, 0, first).noteOn(0, 0, second);
                    // Both keys stop 480 ticks on, the value also passed to MidiFileBuilder,
                    // matching the expected times advancing one MnTicksQuarter per pair.
                    track.noteOff(480, 0, first).noteOff(0, 0, second);
                    rest = 0;
                    // The expectation lists the low key first whichever key was struck first.
                    expected[time] = {low, low + step};
                    time += MnTicksQuarter;
                }
            }
        }
        track.endOfTrack();
        const std::vector<unsigned char> file = MidiFileBuilder(0, 480).track(track).bytes();
        IeMIDIImporter reader;
        ASSERT_TRUE(reader.importBytes(file.data(), int(file.size()), document));
        const BcArray<MnElement*>& works = document.works();
        // The import must have appended a score as its last work before it can be cast.
        ASSERT_TRUE(works[works.count() - 1]->isKindOf(MnScore::staticClass()));
        MnScore* score = static_cast<MnScore*>(works[works.count() - 1]);
        EXPECT_EQ(onsetsOf(score), expected) << "imported";
        MnScore* again = throughMidi(score);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(onsetsOf(again), expected) << "exported and imported again";
    }
}
