/*
 * Checks that a score written out as MusicXML and read back keeps what the format carries, by
 * comparing text descriptions of the two models rather than the models themselves. Helpers render
 * each staff's measures and chords, its dynamics, octave lines and pedals, the whole score, and
 * the notes the MIDI export sounds, as lists of strings. Each test builds a sheet in code, or
 * writes MusicXML text with the Note, lyric, direction, attributes, meter and key helpers. It
 * exports with ExportedMusicXml, imports with importPath or importWithMessage, and compares the
 * descriptions, elements selected from the written file, and the importer's messages. Several
 * tests export a second time and check that the second import names nothing new.
 */
#include "interchange/IeMusicXmlExporter.h"

#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnGrandStaff.h"
#include "model/MnLyric.h"
#include "model/MnLyricIterator.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnPedal.h"
#include "model/MnStaffChange.h"
#include "model/MnTempo.h"

#include "interchange/ExportTestSheet.h"
#include "interchange/ExportedMusicXml.h"
#include "interchange/IeMIDIImporter.h"
#include "interchange/IeMusicXmlImportSupport.h"
#include "interchange/MidiFileBuilder.h"
#include "playback/MpMIDI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A score exported and imported again keeps what both sides know. What the
// file does not carry back, and so is not compared: repeat counts, segno,
// coda, jump words, word dynamics, volta texts, credit types, pedal kinds
// and lengths, and automatic tie placement (the export writes the side it
// decides).

namespace {

// Finds the main chord of a voice at a time within the measure. A missing chord is recorded as a
// non-fatal failure and null is still returned, because EXPECT_NE does not stop the caller.
MnChord* checkedChordAt(MnMeasure* measure, int voice, int time)
{
    MnChord* chord = measure->mainChordAt(voice, time);
    EXPECT_NE(chord, nullptr);
    return chord;
}

template <typename T>
T* addStaffLine(MnStaff* staff, int time, int kind, int length, double offset = 0.0)
{
    T* line = staff->addLine<T>(time);
    EXPECT_NE(line, nullptr) << "line at " << time;
    if (!line)
        return nullptr;
    EXPECT_TRUE(line->setKind(kind));
    line->setLength(length);
    if (offset != 0.0) {
        EXPECT_TRUE(line->setOffset(offset));
    }
    return line;
}

// Applies one change to the measure at the same index on every staff, so that barlines, repeats
// and endings stand in the same column of the system. Each staff must have a measure at that
// index.
void forEachColumn(MnScore* score, int index, const std::function<void(MnMeasure*)>& apply)
{
    for (int s = 0; s < score->staffCount(); ++s)
        apply(score->staff(s)->measure(index));
}

// The fixture: two staves in a group, 4/4 then 3/4, with every kind of
// element the export writes.
void buildFixture(ExportTestSheet& sheet)
{
    // The ASSERTs in this void helper return only from the helper, which is why the test calls
    // HasFatalFailure right after buildFixture. Measures are reached through sheet.measure(staff,
    // index).
    MnScore* score = sheet.score;
    MnStaff* upper = score->staff(0);
    MnStaff* lower = score->staff(1);
    ASSERT_TRUE(score->part(0)->setName(BcString("Flute")));
    ASSERT_TRUE(score->part(1)->setName(BcString("Piano")));
    MnPartGroup* group = score->addPartGroup(0, 2);
    ASSERT_NE(group, nullptr);
    group->setBracketType(1);
    group->setName(BcString("Ensemble"));
    // The beat unit is a dotted quarter (one and a half quarters of ticks), at 72 beats a minute.
    // The test reads both values back from the import.
    ASSERT_TRUE(score->tempo(0)->setBeatUnit(MnTicksQuarter * 3 / 2));
    ASSERT_TRUE(score->tempo(0)->setBeatsPerMinute(72));

    // Both staves open with the same key; the lower one also reads in the bass clef until its
    // treble change.
    ASSERT_TRUE(upper->setKey(1));
    ASSERT_TRUE(lower->setKey(1));
    ASSERT_TRUE(lower->setClef(MnClefBass));
    // 3/4 from measure 6 on.
    ASSERT_TRUE(upper->insertStaffChange(sheet.measure(0, 5)->startTime()));
    // change(0) is the only change of the upper staff at this point, so index 0 is the 3/4 change.
    // Once a second change is inserted that index can no longer be relied on, which is why the
    // loop below matches on start time.
    ASSERT_TRUE(upper->change(0)->setTime(MnTime3_4));
    // Later steps address measures up to index 8, so at least nine must remain after the meter
    // change.
    ASSERT_GE(upper->measureCount(), 9);
    // F major from measure 4 on; a treble clef at the third beat of the
    // lower staff's measure 2.
    ASSERT_TRUE(upper->insertStaffChange(sheet.measure(0, 3)->startTime()));
    // Finds the change just inserted at measure 4 by its start time and gives it the key of -1,
    // without assuming where it sits in the change list.
    for (int i = 0; i < upper->changeCount(); ++i) {
        if (upper->change(i)->startTime() == sheet.measure(0, 3)->startTime()) {
            ASSERT_TRUE(upper->change(i)->setKey(-1));
        }
    }
    // A half note past the measure start is the third beat of a 4/4 measure. The lower staff has
    // no other change, so change(0) is this one.
    ASSERT_TRUE(lower->insertStaffChange(sheet.measure(1, 1)->startTime() + MnTicksHalf));
    ASSERT_TRUE(lower->change(0)->setClef(MnClefTreble));

    // Short names for the three values the fixture uses. A third of a quarter is the slot of one
    // triplet eighth, so the triplet's later notes start at 2*q + third and 2*q + 2*third.
    const int q = MnTicksQuarter;
    const int e = MnTicksEighth;
    const int third = MnTicksQuarter / 3;

    // Measure 1: a slurred pair with articulations, a triplet that starts
    // with a rest, a written natural; two verses.
    MnMeasure* m = sheet.measure(0, 0);
    addNote(m, 0, 0, 4, 4, q);
    addNote(m, 0, q, 3, 4, q);
    // The triplet covers the third beat. Its first slot at 2*q gets no note, which leaves the rest
    // that starts it, and the two eighths fill the other two slots.
    ASSERT_TRUE(m->makeTuplet(0, 2 * q, q, 3, false));
    addNote(m, 0, 2 * q + third, 5, 4, e);
    addNote(m, 0, 2 * q + 2 * third, 6, 4, e);
    addNote(m, 0, 3 * q, 3, 5, q, false, MnAccidentalNatural);
    // Articulations are bit flags joined with |. describeStaff prints their sum as one number, so
    // every flag must survive the trip for the lines to match.
    checkedChordAt(m, 0, 0)->setArticulations(MnArticulationSlur | MnArticulationStaccato);
    checkedChordAt(m, 0, q)->setArticulations(MnArticulationTenuto | MnArticulationStaccatissimo);
    checkedChordAt(m, 0, 3 * q)->setArticulations(MnArticulationAccent | MnArticulationFermata);
    // Both verses start on the first chord of the staff. The second is marked as verse 2 through
    // passThrough, which syllablesByChord prints before each syllable.
    MnLyric* verse1 = upper->addLyric(0, 0);
    ASSERT_NE(verse1, nullptr);
    ASSERT_TRUE(verse1->setText(BcString("Sing-ing a long song")));
    MnLyric* verse2 = upper->addLyric(0, 0);
    ASSERT_NE(verse2, nullptr);
    ASSERT_TRUE(verse2->setText(BcString("la la la la-la")));
    ASSERT_TRUE(verse2->setPassThrough(2));
    // A mark put under the words, where a new one stands above them.
    addStaffLine<MnDynamic>(upper, 0, MnDynamicPP, 0, -22.0);

    // Measure 2: a chord, a tie over the bar line into measure 3; a mark and
    // a crescendo; a second voice.
    m = sheet.measure(0, 1);
    // Two notes at the same time in voice 0 make one chord. The half note after them is the start
    // of the tie that the note in measure 3 carries on.
    addNote(m, 0, 0, 1, 5, MnTicksHalf);
    addNote(m, 0, 0, 3, 5, MnTicksHalf);
    addNote(m, 0, MnTicksHalf, 2, 5, MnTicksHalf);
    addNote(m, 1, 0, 6, 4, q);
    addNote(m, 1, q, 5, 4, q);
    addNote(m, 1, MnTicksHalf, 4, 4, MnTicksHalf);
    // The crescendo starts on the downbeat and lasts a half note.
    addStaffLine<MnDynamic>(upper, m->startTime(), MnDynamicCrescendoHairpin, MnTicksHalf);

    // Measure 3: the tied note, a grace chord, a double barline.
    m = sheet.measure(0, 2);
    // The trailing true marks this note as tied, which describeStaff prints as "~" after it.
    addNote(m, 0, 0, 2, 5, q, true);
    addNote(m, 0, q, 0, 5, q);
    addNote(m, 0, MnTicksHalf, 6, 4, MnTicksHalf);
    // The grace note is attached in front of the chord on the second beat, with an eighth as its
    // value.
    ASSERT_NE(m->addGraceNote(checkedChordAt(m, 0, q), 1, 5, MnAccidentalNone, e), nullptr);
    addStaffLine<MnDynamic>(upper, m->startTime(), MnDynamicMF, 0);
    // Barlines are set per staff, so every staff's measure 3 gets the double bar.
    forEachColumn(score, 2, [](MnMeasure* x) { x->setBarline(MnBarlineDouble); });

    // Measure 4 (F major), a start repeat of the next; measure 5 ends the
    // repeat with a sharp and a flat written.
    m = sheet.measure(0, 3);
    // MnTicksPerWhole fills the whole 4/4 measure with one note.
    addNote(m, 0, 0, 3, 4, MnTicksPerWhole);
    forEachColumn(score, 3, [](MnMeasure* x) { x->setBarline(MnBarlineStartRepeat); });
    m = sheet.measure(0, 4);
    addNote(m, 0, 0, 6, 4, MnTicksHalf);
    addNote(m, 0, MnTicksHalf, 3, 5, MnTicksHalf, false, MnAccidentalSharp);
    forEachColumn(score, 4, [](MnMeasure* x) {
        x->setBarline(MnBarlineEndRepeat);
        // The repeat count is set here, but describeStaff never prints it, so this test does not
        // compare it.
        x->setRepeatCount(3);
    });

    // 3/4 from here. Measure 6: an 8va over two measures, slurs in both
    // voices, an end and start repeat.
    m = sheet.measure(0, 5);
    // Three quarters fill the 3/4 measure. The steps 4, 5 and 6 rise one at a time in octave 5.
    for (int beat = 0; beat < 3; ++beat)
        addNote(m, 0, beat * q, 4 + beat, 5, q);
    addNote(m, 1, 0, 2, 5, MnTicksHalf);
    addNote(m, 1, MnTicksHalf, 1, 5, q);
    checkedChordAt(m, 0, 0)->setArticulation(MnArticulationSlur, true);
    checkedChordAt(m, 0, q)->setArticulation(MnArticulationSlur, true);
    checkedChordAt(m, 1, 0)->setArticulation(MnArticulationSlur, true);
    // The length is twice this measure's length, so the octave line covers measures 6 and 7, which
    // are both in 3/4.
    addStaffLine<MnOctave>(upper, m->startTime(), MnOctaveOneUp, 2 * m->length(), 12.0);
    forEachColumn(score, 5, [](MnMeasure* x) {
        x->setBarline(MnBarlineEndStartRepeat);
        x->setRepeatMarker(MnRepeatMarkerSegno);
    });
    m = sheet.measure(0, 6);
    // A dotted half (one and a half halves) fills the 3/4 measure.
    addNote(m, 0, 0, 0, 6, MnTicksHalf * 3 / 2);
    ASSERT_TRUE(m->setRepeatJump(MnRepeatJumpDalSegnoAlCoda));

    // Measures 8 and 9: a first ending, closed, with a text of its own, and
    // an open second ending that ends the piece.
    forEachColumn(score, 7, [](MnMeasure* x) {
        // The volta mask is a bit field. This measure has bit 1, closed, and the next measure has
        // 2 | 4, with no closing.
        x->setVoltaMask(1);
        x->setVoltaClosed(true);
    });
    // The ending text is set only on the first staff. describeStaff prints endings for staff index
    // 0 only, and the text itself is not compared.
    ASSERT_TRUE(sheet.measure(0, 7)->setVoltaText(BcString("1st time")));
    forEachColumn(score, 8, [](MnMeasure* x) { x->setVoltaMask(2 | 4); });
    // The last index is read from the staff and not fixed at 8, because the meter change may have
    // left more measures than the sheet was built with.
    const int last = upper->measureCount() - 1;
    forEachColumn(score, last, [](MnMeasure* x) { x->setBarline(MnBarlineFinal); });
    addNote(sheet.measure(0, 7), 0, 0, 4, 4, q);
    addNote(sheet.measure(0, 8), 0, 0, 4, 4, MnTicksHalf * 3 / 2);
    // MnDynamicCresc is not a mark up to MnDynamicFFF and not a hairpin kind, so describeLines
    // leaves it out of the comparison.
    addStaffLine<MnDynamic>(upper, sheet.measure(0, 7)->startTime(), MnDynamicCresc, 0);

    // The lower staff: whole notes over quarters, an 8vb that ends inside
    // a held note (the quarters after its end sound as written), a
    // diminuendo ending inside one, pedals; a mark and a crescendo where
    // only the second voice starts a chord.
    for (int i = 0; i < 5; ++i) {
        // The first five lower measures are in 4/4. Each holds a whole note in voice 0 over four
        // quarters in voice 1, whose steps 0 to 3 rise in octave 2.
        m = sheet.measure(1, i);
        addNote(m, 0, 0, 4, 2, MnTicksPerWhole);
        for (int beat = 0; beat < 4; ++beat)
            addNote(m, 1, beat * q, beat, 2, q);
    }
    // The octave line starts on measure 3's downbeat and lasts a whole plus a half, so it ends
    // halfway through measure 4's whole note. Its offset is negative.
    addStaffLine<MnOctave>(lower, sheet.measure(1, 2)->startTime(), MnOctaveOneUp, MnTicksPerWhole + MnTicksHalf, -14.0);
    // A quarter-long diminuendo that ends inside the lower staff's first whole note.
    addStaffLine<MnDynamic>(lower, sheet.measure(1, 0)->startTime(), MnDynamicDiminuendoHairpin, q);
    addStaffLine<MnDynamic>(lower, sheet.measure(1, 1)->startTime(), MnDynamicP, 0, 2.0);
    // Pedal lines of two kinds. describeLines compares only their start and side, so the kinds and
    // lengths are not part of this test's comparison.
    addStaffLine<MnPedal>(lower, sheet.measure(1, 1)->startTime(), MnPedalHookLineHook, MnTicksHalf);
    addStaffLine<MnPedal>(lower, sheet.measure(1, 4)->startTime(), MnPedalSign, q);
    // This mark stands a quarter into the measure, where only voice 1's quarter starts a chord,
    // since the whole note began on the downbeat.
    addStaffLine<MnDynamic>(lower, sheet.measure(1, 2)->startTime() + q, MnDynamicF, 0, 2.0);
    addStaffLine<MnDynamic>(lower, sheet.measure(1, 3)->startTime() + q, MnDynamicCrescendoHairpin, MnTicksHalf);
    addStaffLine<MnPedal>(lower, sheet.measure(1, 2)->startTime() + 3 * q, MnPedalSign, q);
    addStaffLine<MnPedal>(lower, sheet.measure(1, 3)->startTime(), MnPedalHookLineHook, q, 2.0);
}

// The syllables sung on each chord, by verse.
std::map<const MnChord*, std::string> syllablesByChord(const MnStaff* staff)
{
    // For each lyric line, every syllable is appended to the chord where it starts as "
    // verse:syllable". For example, the first chord gets " 1:Sing" from verse 1 and then " 2:la"
    // from verse 2.
    std::map<const MnChord*, std::string> sung;
    const BcArray<MnLyric*>& lyrics = staff->lyricArray();
    for (int i = 0; i < lyrics.count(); ++i) {
        MnLyricIterator walk(lyrics[i]);
        for (walk.begin(); !walk.atEnd(); walk.next())
            sung[walk.start] += " " + std::to_string(lyrics[i]->passThrough()) + ":" +
                                utf8(lyrics[i]->syllable(walk.syllable));
    }
    // Splits each entry on spaces, sorts the pieces and joins them again. " 2:la 1:Sing" becomes
    // the pieces "2:la" and "1:Sing", which join as " 1:Sing 2:la".
    for (auto& entry : sung) {
        // Verse order, whatever the order of the lines.
        std::vector<std::string> parts;
        std::string text = entry.second;
        size_t at = 0;
        // The search starts at 1 to skip the leading space. Each loop takes the piece before the
        // next space and keeps the rest, with its own leading space, for the next round. The last
        // piece is taken after the loop.
        while ((at = text.find(' ', 1)) != std::string::npos) {
            parts.push_back(text.substr(1, at - 1));
            text = text.substr(at);
        }
        parts.push_back(text.substr(1));
        std::sort(parts.begin(), parts.end());
        entry.second.clear();
        for (const std::string& part : parts)
            entry.second += " " + part;
    }
    return sung;
}

// Step names by index, so step 0 prints as C and step 6 as B.
const char* const stepNames = "CDEFGAB";

// One line per measure: meter, barline, endings, then every chord of both
// voices with its time, value, tuplet, marks, clef and key, notes and
// syllables.
std::vector<std::string> describeStaff(const MnStaff* staff)
{
    MnCache scope;
    // Builds one string per measure. The line starts with "beats x beatTicks" and the barline
    // code, so a 3/4 measure prints as 3 and the quarter's tick count.
    std::vector<std::string> lines;
    const std::map<const MnChord*, std::string> sung = syllablesByChord(staff);
    for (int i = 0; i < staff->measureCount(); ++i) {
        const MnMeasure* measure = staff->measure(i);
        std::string line = std::to_string(measure->beats()) + "x" + std::to_string(measure->beatTicks()) +
                           " bar " + std::to_string(measure->barline());
        // Endings go on the first staff's lines only. A closed ending adds " closed" after its
        // mask.
        if (staff->index() == 0 && measure->voltaMask())
            line += " volta " + std::to_string(measure->voltaMask()) + (measure->isVoltaClosed() ? " closed" : "");
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            // voiceChords is called through a const_cast, since the walk holds the measure only as
            // const.
            const BcArray<MnChord*>& chords = const_cast<MnMeasure*>(measure)->voiceChords(voice);
            for (int c = 0; c < chords.count(); ++c) {
                const MnChord* chord = chords[c];
                // tupletChordAt returns the tuplet chord that covers this chord's time, or null.
                // Its actual and normal counts are printed as "3:2" style.
                const MnChord* tuplet = measure->tupletChordAt(voice, chord->time());
                // Rests outside tuplets are the filling, which either side
                // may shape its own way.
                if (chord->isRest() && !tuplet)
                    continue;
                line += "\n  v" + std::to_string(voice) + " t" + std::to_string(chord->time()) + " d" +
                        std::to_string(chord->duration());
                if (chord->isGrace())
                    line += " grace";
                if (tuplet)
                    line += " " + std::to_string(tuplet->actual()) + ":" + std::to_string(tuplet->normal());
                if (chord->articulations())
                    line += " marks " + std::to_string(chord->articulations());
                // " new slur" is printed when a slur starts on a chord whose previous chord also
                // carries the slur flag, so one slur beginning where another ends can be told from
                // a single longer slur.
                const MnChord* previous = chord->previousChord();
                if (chord->isSlurStart() && previous && previous->hasArticulation(MnArticulationSlur))
                    line += " new slur";
                // With false, definitionAt returns the definition in force at the chord's absolute
                // time. A clef or key change inside a measure, such as the lower staff's treble
                // clef on beat 3, therefore shows on the chords after it.
                const MnStaffDefinition* definition =
                    staff->definitionAt(measure->startTime() + chord->time(), false);
                line += " clef " + std::to_string(definition->clef()) + " key " + std::to_string(definition->key());
                // Each note prints as step letter and octave, with "acc" and the accidental code
                // when one is written and "~" when tied. The notes keep the chord's own order.
                for (int n = 0; n < chord->noteCount(); ++n) {
                    const MnNote* note = chord->note(n);
                    line += " ";
                    line += stepNames[note->step()];
                    line += std::to_string(note->octave());
                    if (note->accidental() != MnAccidentalNone)
                        line += "acc" + std::to_string(note->accidental());
                    if (note->isTied())
                        line += "~";
                }
                // Chords without syllables print nothing more. Found entries add the verse-sorted
                // syllables made by syllablesByChord.
                if (auto found = sung.find(chord); found != sung.end())
                    line += " sung" + found->second;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// The lines that the file carries back: marks and hairpins with kind,
// start and side of the staff (hairpins with their length), octave lines by
// their shift, pedal starts and sides.
std::vector<std::string> describeLines(const MnStaff* staff)
{
    // Describes only lines the format brings back. Marks are kinds up to MnDynamicFFF and hairpins
    // are the kinds isHairpin accepts; any other dynamic kind is skipped. Octave lines print their
    // pitch shift and length, and pedals print start and side only.
    std::vector<std::string> lines;
    const BcArray<MnLine*>& all = staff->lineArray();
    for (int i = 0; i < all.count(); ++i) {
        const MnLine* line = all[i];
        const std::string at = " at " + std::to_string(line->start());
        const std::string side = line->isAbove() ? " above" : " below";
        if (line->isKindOf(MnDynamic::staticClass())) {
            if (line->kind() <= MnDynamicFFF)
                lines.push_back("mark " + std::to_string(line->kind()) + at + side);
            else if (MnDynamic::isHairpin(line->kind()))
                lines.push_back("hairpin " + std::to_string(line->kind()) + at + side + " for " +
                                std::to_string(line->length()));
        } else if (line->isKindOf(MnOctave::staticClass())) {
            lines.push_back("octave " + std::to_string(static_cast<const MnOctave*>(line)->pitchShift()) + at +
                            " for " + std::to_string(line->length()));
        } else if (line->isKindOf(MnPedal::staticClass())) {
            lines.push_back("pedal" + at + side);
        }
    }
    // Sorted, so the order in which the staff holds its lines does not matter; only the set of
    // descriptions is compared.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The fixture adds nothing of its own. It uses the document, import helpers and file helpers of
// MusicXmlImport.
class MusicXmlRoundTrip : public MusicXmlImport
{
};

} // namespace

TEST_F(MusicXmlRoundTrip, AnExportedScoreImportsBackTheSame)
{
    // Two staves of nine measures each, filled by buildFixture.
    ExportTestSheet sheet(2, 9);
    buildFixture(sheet);
    ASSERT_FALSE(HasFatalFailure());
    // Writes the sheet to a MusicXML file named from the last argument. exported reports whether
    // writing succeeded and path locates the file for import.
    ExportedMusicXml file(&sheet.sheet, nullptr, "round-trip");
    ASSERT_TRUE(file.exported);
    MnSheetMusic* imported = importPath(file.path);
    ASSERT_NE(imported, nullptr);
    MnScore* score = imported->score();
    ASSERT_EQ(score->staffCount(), 2);

    // The reader's notes put the lines where the model keeps them: a line
    // ends with a chord of the first voice that sounds at its end. So does
    // the original, once its measures are reconciled.
    for (int s = 0; s < 2; ++s) {
        MnStaff* staff = sheet.score->staff(s);
        for (int i = 0; i < staff->measureCount(); ++i)
            staff->reconcileWithMeasure(staff->measure(i));
    }
    // Compared measure by measure, so a failure names the measure. The sizes are asserted first so
    // that indexing the imported lines stays in range.
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const std::vector<std::string> expected = describeStaff(sheet.score->staff(s));
        const std::vector<std::string> actual = describeStaff(score->staff(s));
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "measure " << i + 1;
        // The lines of both staves must match as sorted sets, and each part's name must come back.
        EXPECT_EQ(describeLines(score->staff(s)), describeLines(sheet.score->staff(s)));
        EXPECT_EQ(utf8(score->part(s)->name()), utf8(sheet.score->part(s)->name()));
    }
    // The opening tempo keeps its dotted-quarter beat unit and rate of 72.
    const MnTempo* tempo = score->tempo(0);
    EXPECT_EQ(tempo->beatUnit(), MnTicksQuarter * 3 / 2);
    EXPECT_EQ(tempo->beatsPerMinute(), 72);
    // Exactly one group must come back, starting at staff 0 over both staves, with the bracket
    // type and name the fixture gave it.
    ASSERT_EQ(score->partGroupCount(), 1);
    EXPECT_EQ(score->partGroup(0)->firstStaff(), 0);
    EXPECT_EQ(score->partGroup(0)->staffCount(), 2);
    EXPECT_EQ(score->partGroup(0)->bracketType(), 1);
    EXPECT_EQ(utf8(score->partGroup(0)->name()), "Ensemble");

    // Out again, every direction keeps its side of the staff (the pedals'
    // ends, and with them the order of directions, may move).
    ExportedMusicXml again(imported, nullptr, "round-trip-again");
    ASSERT_TRUE(again.exported);
    // Lists, for each direction in a written file, the names of its direction-type children with
    // its placement attribute, or "-" without one. The list is sorted so that a change of order
    // alone does not fail the test.
    auto sides = [](const ExportedMusicXml& xml) {
        std::vector<std::string> found;
        for (const TiXmlElement* direction : xml.select("part/measure/direction")) {
            const char* placement = direction->Attribute("placement");
            found.push_back(childNames(direction->FirstChildElement("direction-type")) + " " +
                            (placement ? placement : "-"));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(sides(again), sides(file));
}

// The signs come back as the signs, the numbers as the numbers.
TEST_F(MusicXmlRoundTrip, TimeSignsComeBackAsWritten)
{
    // Each measure gets its own time code. Common time and 4/4, and cut time and 2/2, have the
    // same length, so only the written sign tells them apart.
    const int codes[] = {MnTimeCommon, MnTime4_4, MnTimeCut, MnTime2_2, MnTime3_4};
    ExportTestSheet sheet(1, 5, MnTimeCommon);
    MnStaff* staff = sheet.score->staff(0);
    // The staff's opening definition takes the first code, and each later measure gets a change at
    // its start that sets the next code.
    ASSERT_TRUE(staff->setTime(codes[0]));
    for (int m = 1; m < 5; ++m) {
        const int start = staff->measureStartTime(m);
        ASSERT_TRUE(staff->insertStaffChange(start));
        ASSERT_TRUE(staff->definitionAt(start, true)->setTime(codes[m]));
    }
    // A half note in every measure gives each one a chord, with steps 0 to 4 rising through octave
    // 4.
    for (int m = 0; m < 5; ++m)
        addNote(staff->measure(m), 0, 0, m, 4, MnTicksHalf);
    ExportedMusicXml file(&sheet.sheet, nullptr, "time-signs");
    ASSERT_TRUE(file.exported);
    MnSheetMusic* imported = importPath(file.path);
    ASSERT_NE(imported, nullptr);
    const MnStaff* back = imported->score()->staff(0);
    ASSERT_EQ(back->measureCount(), staff->measureCount());
    EXPECT_EQ(describeStaff(back), describeStaff(staff));
    // Reads back the time code in force at each measure's start, which describeStaff alone cannot
    // show since it prints beats and beat length only.
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(back->definitionAt(back->measureStartTime(m), false)->time(), codes[m]) << "measure " << m + 1;
}

// Credits come back where the page draws them, with their alignment: the
// title centred and the composer on the right margin, free texts at their
// place on any page, and a justified text whose words stand to another
// side of its point as a free one there.
TEST_F(MusicXmlRoundTrip, CreditsComeBackWhereThePageDrawsThem)
{
    ExportTestSheet sheet;
    // Page margins set before any credit is placed, so the centred credit's expected x below is
    // worked out from them.
    sheet.sheet.setMargins(15, 12, 20, 16);
    // A free credit on page 1, placed at an explicit point, which should come back at the same x.
    MnCredit* free = sheet.sheet.addCredit(1);
    ASSERT_NE(free, nullptr);
    free->setCreditAlignment(-1);
    free->setAlignment(10);
    free->moveTo(GePoint2d(30.0, -100.0));
    MnCredit* left = sheet.sheet.addCredit(0);
    ASSERT_NE(left, nullptr);
    left->setCreditAlignment(-1);
    left->setAlignment(3);
    left->moveTo(GePoint2d(50.0, -40.0));
    // Centred between the margins, its words starting there.
    MnCredit* leaning = sheet.sheet.addCredit(0);
    ASSERT_NE(leaning, nullptr);
    leaning->setCreditAlignment(1);
    leaning->setAlignment(0);
    leaning->moveTo(GePoint2d(0.0, -60.0));
    // The page's margins as the sheet lays them out (mirrored on pages
    // that face left).
    const double middle = (sheet.sheet.pageWidth() - sheet.sheet.leftMargin(0) - sheet.sheet.rightMargin(0)) / 2;

    ExportedMusicXml file(&sheet.sheet, nullptr, "credit-places");
    ASSERT_TRUE(file.exported);
    MnSheetMusic* imported = importPath(file.path);
    ASSERT_NE(imported, nullptr);
    // Credits are compared in the order the sheet holds them, so the import must keep both their
    // count and their order.
    ASSERT_EQ(imported->creditCount(), sheet.sheet.creditCount());
    for (int i = 0; i < imported->creditCount(); ++i) {
        SCOPED_TRACE(i);
        const MnCredit* before = sheet.sheet.credit(i);
        const MnCredit* after = imported->credit(i);
        EXPECT_EQ(utf8(after->text()), utf8(before->text()));
        EXPECT_EQ(after->page(), before->page());
        EXPECT_EQ(after->alignment(), before->alignment());
        EXPECT_DOUBLE_EQ(after->size(), before->size());
        // y must come back within 1e-6 for every credit. x is compared only for free credits, and
        // for the centred one against the middle.
        EXPECT_NEAR(after->position().y, before->position().y, 1e-6);
        if (before == leaning) {
            EXPECT_EQ(after->creditAlignment(), -1);
            EXPECT_NEAR(after->position().x, middle, 1e-6);
            continue;
        }
        EXPECT_EQ(after->creditAlignment(), before->creditAlignment());
        if (before->creditAlignment() == -1) {
            EXPECT_NEAR(after->position().x, before->position().x, 1e-6);
        }
    }
}

// A waltz bass pedalled on each downbeat for a beat, then for a whole bar:
// read back, every pedal lets go where it did, not a note later, and a
// second trip changes nothing more.
TEST_F(MusicXmlRoundTrip, PedalsComeBackWithTheirLengths)
{
    // Three waltz measures, each with three quarters: steps 0 and 4 in octave 3, then step 2 in
    // octave 4.
    const int q = MnTicksQuarter;
    ExportTestSheet sheet(1, 3, MnTime3_4);
    MnStaff* staff = sheet.score->staff(0);
    for (int m = 0; m < 3; ++m) {
        addNote(sheet.measure(0, m), 0, 0, 0, 3, q);
        addNote(sheet.measure(0, m), 0, q, 4, 3, q);
        addNote(sheet.measure(0, m), 0, 2 * q, 2, 4, q);
    }
    // The first two pedals start on the downbeats of measures 1 and 2 and last one beat. The third
    // starts on measure 3's downbeat (6 quarters in) and lasts the whole 3/4 bar, 3 quarters.
    addStaffLine<MnPedal>(staff, 0, MnPedalSignRelease, q);
    addStaffLine<MnPedal>(staff, 3 * q, MnPedalSignRelease, q);
    addStaffLine<MnPedal>(staff, 6 * q, MnPedalHookLineHook, 3 * q);
    // Prints every line of the staff as "start+length kind" in the staff's own order, so start,
    // length, kind and order must all come back.
    auto spans = [](const MnStaff* of) {
        std::vector<std::string> found;
        const BcArray<MnLine*>& lines = of->lineArray();
        for (int i = 0; i < lines.count(); ++i)
            found.push_back(std::to_string(lines[i]->start()) + "+" + std::to_string(lines[i]->length()) + " kind " +
                            std::to_string(lines[i]->kind()));
        return found;
    };
    ExportedMusicXml file(&sheet.sheet, nullptr, "pedals");
    ASSERT_TRUE(file.exported);
    MnSheetMusic* imported = importPath(file.path);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(spans(imported->score()->staff(0)), spans(staff));

    // A second export and import of the imported sheet must still give the original spans, so the
    // trip does not drift.
    ExportedMusicXml again(imported, nullptr, "pedals-again");
    ASSERT_TRUE(again.exported);
    MnSheetMusic* twice = importPath(again.path);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(spans(twice->score()->staff(0)), spans(staff));
}

// A piano on two staves (its left hand added as Staff/New adds it) and a
// violin: two parts, the piano's of two staves whose lower one names its
// clefs, notes and voices as staff 2. Read back, the piano is the same one
// instrument on two staves, and the staves hold what they held.
TEST_F(MusicXmlRoundTrip, APianoOnTwoStavesIsOnePart)
{
    // Two staves of two measures, a piano and a violin. Adding the lower hand inserts a staff at
    // index 1 and moves the violin to index 2, so sheet.measure(2, 1) is the violin's second
    // measure.
    ExportTestSheet sheet(2, 2);
    MnScore* score = sheet.score;
    score->part(0)->setName(BcString("Piano"), false);
    ASSERT_TRUE(score->part(0)->setInstrument(MnInstrumentPiano));
    score->part(1)->setName(BcString("Violin"), false);
    ASSERT_TRUE(score->part(1)->setInstrument(MnInstrumentViolin));
    ASSERT_NE(mnAddLowerHand(score, 0), nullptr);
    MnStaff* lower = score->staff(1);
    addNote(sheet.measure(0, 0), 0, 0, 0, 5, MnTicksHalf);
    addNote(sheet.measure(1, 0), 0, 0, 0, 3, MnTicksPerWhole);
    addNote(sheet.measure(1, 0), 1, 0, 4, 2, MnTicksHalf);
    addNote(sheet.measure(2, 1), 0, 0, 4, 4, MnTicksQuarter);
    // The lower hand changes to treble clef at its second measure. The written clefs are expected
    // to show this as "2G".
    const int second = lower->measureStartTime(1);
    ASSERT_TRUE(lower->insertStaffChange(second));
    ASSERT_TRUE(lower->definitionAt(second, true)->setClef(MnClefTreble));
    addNote(sheet.measure(1, 1), 0, 0, 4, 4, MnTicksHalf);

    ExportedMusicXml file(&sheet.sheet, nullptr, "piano-on-two-staves");
    ASSERT_TRUE(file.exported);
    // Only two score-parts are written, the piano's and the violin's, and no part-group is written
    // for the piano's own two staves.
    const auto parts = file.select("part-list/score-part");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(childText(parts[0], "part-name"), "Piano");
    EXPECT_EQ(childText(parts[1], "part-name"), "Violin");
    EXPECT_TRUE(file.select("part-list/part-group").empty());
    ASSERT_EQ(file.select("part").size(), 2u);
    // The piano part's first attributes element must declare two staves.
    const auto first = file.select("measure/attributes", file.select("part")[0]);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(childText(first[0], "staves"), "2");
    std::vector<std::string> clefs;
    // Each written clef as staff number and sign. std::unique removes only neighbours that repeat,
    // which covers the same clef written again for a second voice.
    for (const TiXmlElement* clef : file.select("measure/attributes/clef", file.select("part")[0]))
        clefs.push_back(std::string(clef->Attribute("number")) + childText(clef, "sign"));
    // A second voice repeats the clef of its time.
    clefs.erase(std::unique(clefs.begin(), clefs.end()), clefs.end());
    EXPECT_EQ(clefs, (std::vector<std::string>{"1G", "2F", "2G"}));
    int lowerNotes = 0;
    // Every note written on staff 2 must use voice 5 or above, and at least the three lower-hand
    // notes must appear there.
    for (const TiXmlElement* note : file.notes(1))
        if (childText(note, "staff") == "2") {
            ++lowerNotes;
            EXPECT_GE(std::stoi(childText(note, "voice")), 5);
        }
    EXPECT_GE(lowerNotes, 3);

    MnSheetMusic* imported = importPath(file.path);
    ASSERT_NE(imported, nullptr);
    MnScore* back = imported->score();
    // Read back, the score has three staves again. The piano's group must end at staff 1, carry
    // the part's name, and give staff 1's part the piano instrument.
    ASSERT_EQ(back->staffCount(), 3);
    const MnPartGroup* hands = mnGrandStaffOf(back, 0);
    ASSERT_NE(hands, nullptr);
    EXPECT_EQ(hands->lastStaff(), 1);
    EXPECT_EQ(utf8(hands->name()), "Piano");
    EXPECT_EQ(back->part(1)->instrument(), MnInstrumentPiano);
    EXPECT_EQ(utf8(back->part(2)->name()), "Violin");
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        EXPECT_EQ(describeStaff(back->staff(s)), describeStaff(score->staff(s)));
    }
}

// A part of two staves is one instrument on two staves whatever the file
// says of its sound, and inside a group of the part list too: it reads in
// under its own brace, and writes out again as one part of two staves
// inside the group.
TEST_F(MusicXmlRoundTrip, APartOfTwoStavesStaysOnePart)
{
    // With divisions 1, a whole note has duration 4. backup(4) returns to the measure's start, so
    // staff 2's whole note sounds under staff 1's.
    const std::string twoStaves = "<attributes><divisions>1</divisions><staves>2</staves>"
                                  "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                  "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                                  "<note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration>"
                                  "<voice>1</voice><type>whole</type><staff>1</staff></note>" +
                                  backup(4) +
                                  "<note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration>"
                                  "<voice>5</voice><type>whole</type><staff>2</staff></note>";
    const std::string oneStaff = quarters + "<note><pitch><step>G</step><octave>4</octave></pitch>"
                                            "<duration>4</duration><voice>1</voice><type>whole</type></note>";
    const std::string keys = "<score-part id=\"P1\"><part-name>Keys</part-name>";
    const std::string violin = "<score-part id=\"P2\"><part-name>Violin</part-name></score-part>";
    const std::string braceStart = "<part-group number=\"1\" type=\"start\"><group-name>Ensemble</group-name>"
                                   "<group-symbol>bracket</group-symbol></part-group>";
    const std::string braceStop = "<part-group number=\"1\" type=\"stop\"/>";
    struct Case
    {
        const char* name;
        std::string partList;
        bool grouped;
    };
    // Three part lists around the same music: no sound named, a midi-program named, and the keys
    // inside a bracket group with the violin.
    const Case cases[] = {
        {"a piano that names no sound", keys + "</score-part>" + violin, false},
        {"a harp", keys + "<midi-instrument id=\"P1-I1\"><midi-program>47</midi-program></midi-instrument>"
                          "</score-part>" + violin, false},
        {"a piano inside a bracket with the violin", braceStart + keys + "</score-part>" + violin + braceStop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = scoreText("", c.partList,
                                           "<part id=\"P1\">" + measure("1", twoStaves) + "</part><part id=\"P2\">" +
                                               measure("1", oneStaff) + "</part>");
        MnSheetMusic* sheet = importText(text);
        ASSERT_NE(sheet, nullptr);
        // Checks a score: three staves, a grand staff over staves 0 and 1 named "Keys", the violin
        // alone on staff 2, and one group, or two when the bracket was in the file. It is run on
        // both the first import and the re-import.
        auto expectKeysAndViolin = [&](MnScore* score) {
            ASSERT_EQ(score->staffCount(), 3);
            const MnPartGroup* hands = mnGrandStaffOf(score, 1);
            ASSERT_NE(hands, nullptr);
            EXPECT_EQ(hands->firstStaff(), 0);
            EXPECT_EQ(utf8(hands->name()), "Keys");
            EXPECT_EQ(mnGrandStaffOf(score, 2), nullptr);
            EXPECT_EQ(utf8(score->part(2)->name()), "Violin");
            EXPECT_EQ(score->partGroupCount(), c.grouped ? 2 : 1);
            EXPECT_EQ(staffPitches(score->staff(1)), " C3");
        };
        expectKeysAndViolin(sheet->score());

        ExportedMusicXml file(sheet, nullptr, "two-staves");
        ASSERT_TRUE(file.exported);
        // Written out, the keys stay one score-part. A bracket case writes one start and one stop
        // part-group element, which makes the count of two.
        ASSERT_EQ(file.select("part-list/score-part").size(), 2u);
        EXPECT_EQ(file.select("part-list/part-group").size(), c.grouped ? 2u : 0u);
        MnSheetMusic* back = importPath(file.path);
        ASSERT_NE(back, nullptr);
        expectKeysAndViolin(back->score());
    }
}

// An organ's manuals and pedal in one part of three staves read in under
// the organ's own brace and write out again as that one part: each staff's
// clefs and notes where they stood. A part that the score cannot keep as
// one says so.
TEST_F(MusicXmlRoundTrip, APartOfThreeStavesStaysOnePart)
{
    // Builds a whole-note element (duration 4 at divisions 1) for a step, octave, voice and staff
    // number.
    auto note = [](const char* step, int octave, int voice, int staff) {
        return "<note><pitch><step>" + std::string(step) + "</step><octave>" + std::to_string(octave) +
               "</octave></pitch><duration>4</duration><voice>" + std::to_string(voice) +
               "</voice><type>whole</type><staff>" + std::to_string(staff) + "</staff></note>";
    };
    // The three staves of the organ use voices 1, 5 and 9, one per staff. backup(4) rewinds a
    // whole measure before each staff's note.
    const std::string firstMeasure = "<attributes><divisions>1</divisions><staves>3</staves>"
                                     "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                     "<clef number=\"2\"><sign>F</sign><line>4</line></clef>"
                                     "<clef number=\"3\"><sign>F</sign><line>4</line></clef></attributes>" +
                                     note("E", 5, 1, 1) + backup(4) + note("C", 3, 5, 2) + backup(4) +
                                     note("C", 2, 9, 3);
    // The pedal alone changes its clef, after the manuals' notes.
    const std::string secondMeasure = note("G", 4, 1, 1) + backup(4) + note("E", 3, 5, 2) + backup(4) +
                                      "<attributes><clef number=\"3\"><sign>C</sign><line>4</line></clef>"
                                      "</attributes>" +
                                      note("D", 3, 9, 3);
    const std::string violinMeasure = quarters + "<note><pitch><step>G</step><octave>4</octave></pitch>"
                                                 "<duration>4</duration><voice>1</voice><type>whole</type></note>";
    const std::string organ = "<score-part id=\"P1\"><part-name>Organ</part-name>";
    const std::string violin = "<score-part id=\"P2\"><part-name>Violin</part-name></score-part>";
    const std::string bracketStart = "<part-group number=\"1\" type=\"start\"><group-symbol>bracket</group-symbol>"
                                     "</part-group>";
    const std::string bracketStop = "<part-group number=\"1\" type=\"stop\"/>";
    struct Case
    {
        const char* name;
        std::string partList;
        bool grouped;
    };
    const Case cases[] = {
        {"a church organ", organ + "<midi-instrument id=\"P1-I1\"><midi-program>20</midi-program></midi-instrument>"
                                   "</score-part>" + violin, false},
        {"an organ that names no sound", organ + "</score-part>" + violin, false},
        {"an organ inside a bracket with the violin", bracketStart + organ + "</score-part>" + violin + bracketStop,
         true},
    };
    // The violin's second measure is written empty, while both organ measures have notes on all
    // three staves.
    const std::string parts = "<part id=\"P1\">" + measure("1", firstMeasure) + measure("2", secondMeasure) +
                              "</part><part id=\"P2\">" + measure("1", violinMeasure) + measure("2") + "</part>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MnSheetMusic* sheet = importText(scoreText("", c.partList, parts));
        ASSERT_NE(sheet, nullptr);
        // Beyond the grouping, the pedal staff must open in the bass clef and have a change at
        // measure 2 whose clef is tenor. With true, definitionAt finds only a change that starts
        // at that time, so null for staff 1 shows the manuals got no change there.
        auto expectOrganAndViolin = [&](MnScore* score) {
            ASSERT_EQ(score->staffCount(), 4);
            const MnPartGroup* organStaves = mnGrandStaffOf(score, 2);
            ASSERT_NE(organStaves, nullptr);
            EXPECT_EQ(organStaves->firstStaff(), 0);
            EXPECT_EQ(organStaves->lastStaff(), 2);
            EXPECT_EQ(utf8(organStaves->name()), "Organ");
            EXPECT_EQ(mnGrandStaffOf(score, 3), nullptr);
            EXPECT_EQ(utf8(score->part(3)->name()), "Violin");
            EXPECT_EQ(score->partGroupCount(), c.grouped ? 2 : 1);
            EXPECT_EQ(staffPitches(score->staff(0)), " E5 | G4");
            EXPECT_EQ(staffPitches(score->staff(1)), " C3 | E3");
            EXPECT_EQ(staffPitches(score->staff(2)), " C2 | D3");
            const MnStaff* pedal = score->staff(2);
            EXPECT_EQ(pedal->clef(), MnClefBass);
            const int second = pedal->measureStartTime(1);
            ASSERT_NE(pedal->definitionAt(second, true), nullptr);
            EXPECT_EQ(pedal->definitionAt(second, true)->clef(), MnClefTenor);
            EXPECT_EQ(score->staff(1)->definitionAt(second, true), nullptr);
        };
        expectOrganAndViolin(sheet->score());

        ExportedMusicXml file(sheet, nullptr, "three-staves");
        ASSERT_TRUE(file.exported);
        ASSERT_EQ(file.select("part-list/score-part").size(), 2u);
        EXPECT_EQ(file.select("part-list/part-group").size(), c.grouped ? 2u : 0u);
        const TiXmlElement* organPart = file.select("part")[0];
        const auto attributes = file.select("measure/attributes", organPart);
        ASSERT_FALSE(attributes.empty());
        EXPECT_EQ(childText(attributes[0], "staves"), "3");
        std::vector<std::string> clefs;
        // The organ part's clefs as staff number and sign, with neighbouring repeats removed.
        // Staff 3 must show both its F clef and the later C clef.
        for (const TiXmlElement* clef : file.select("measure/attributes/clef", organPart))
            clefs.push_back(std::string(clef->Attribute("number")) + childText(clef, "sign"));
        clefs.erase(std::unique(clefs.begin(), clefs.end()), clefs.end());
        EXPECT_EQ(clefs, (std::vector<std::string>{"1G", "2F", "3F", "3C"}));
        std::set<std::string> pedalVoices;
        // Every note written on staff 3 must carry voice 9.
        for (const TiXmlElement* written : file.notes(1))
            if (childText(written, "staff") == "3")
                pedalVoices.insert(childText(written, "voice"));
        EXPECT_EQ(pedalVoices, (std::set<std::string>{"9"}));

        MnSheetMusic* back = importPath(file.path);
        ASSERT_NE(back, nullptr);
        expectOrganAndViolin(back->score());
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE("staff " + std::to_string(s));
            EXPECT_EQ(describeStaff(back->score()->staff(s)), describeStaff(sheet->score()->staff(s)));
        }
    }

    // Neither a name nor a keyboard's sound: the score has no way to tell
    // the staves from players of their own, and the import says so.
    std::string message;
    // An empty part-name and no midi-instrument: the import keeps three separate staves and its
    // message says so.
    MnSheetMusic* unnamed = importWithMessage(
        writeFile(scoreText("", "<score-part id=\"P1\"><part-name/></score-part>",
                            "<part id=\"P1\">" + measure("1", firstMeasure) + "</part>")),
        message);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->score()->staffCount(), 3);
    EXPECT_NE(message.find("Parts of several staves that the score keeps as a part per staff"), std::string::npos)
        << message;

    // A bracket around the organ alone: the score holds one group over
    // those staves, the organ's brace.
    MnSheetMusic* bracketed = importWithMessage(
        writeFile(scoreText("", bracketStart + organ + "</score-part>" + bracketStop,
                            "<part id=\"P1\">" + measure("1", firstMeasure) + "</part>")),
        message);
    // The bracket around the organ alone is not kept. The one group left must be the organ's
    // brace, and the message counts the group that was dropped.
    ASSERT_NE(bracketed, nullptr);
    ASSERT_EQ(bracketed->score()->partGroupCount(), 1);
    EXPECT_EQ(mnGrandStaffOf(bracketed->score(), 0), bracketed->score()->partGroup(0));
    EXPECT_EQ(message,
              "Groups around one part of several staves, shown as its brace in measure 1 of Organ: 1 not kept");
}

// An instrument of more staves than a part may number goes out as a part
// per staff, which reads back, instead of one part that does not.
TEST_F(MusicXmlRoundTrip, AnInstrumentOfMoreStavesThanAPartHoldsIsWrittenStaffByStaff)
{
    // One staff more than the importer accepts in a part. All of them are piano parts, joined by
    // one brace over every staff.
    const int staves = IeMusicXmlImporter::maxStavesPerPart + 1;
    ExportTestSheet sheet(staves, 1);
    for (int s = 0; s < staves; ++s) {
        ASSERT_TRUE(sheet.score->part(s)->setInstrument(MnInstrumentPiano));
        addNote(sheet.measure(s, 0), 0, 0, s % 7, 4, MnTicksPerWhole);
    }
    MnPartGroup* brace = sheet.score->addPartGroup(0, staves);
    ASSERT_NE(brace, nullptr);
    brace->setBracketType(0);
    // Confirms the brace is the grand staff that holds the last staff before exporting, so the
    // test really covers an instrument larger than a part may be.
    ASSERT_EQ(mnGrandStaffOf(sheet.score, staves - 1), brace);

    ExportedMusicXml file(&sheet.sheet, nullptr, "many-staves");
    ASSERT_TRUE(file.exported);
    // The export writes one part per staff, and the import then gives back as many staves, each
    // with the same description.
    EXPECT_EQ(file.select("part").size(), size_t(staves));
    MnSheetMusic* back = importPath(file.path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->score()->staffCount(), staves);
    for (int s = 0; s < staves; ++s)
        EXPECT_EQ(describeStaff(back->score()->staff(s)), describeStaff(sheet.score->staff(s))) << "staff " << s;
}

namespace {

// The whole score as the model holds it: each staff's part, measures,
// chords, notes, words and lines, the groups and the opening tempo.
std::vector<std::string> describeScore(const MnScore* score)
{
    // Joins the per-staff descriptions with a header naming each staff's part, its instrument and
    // any tablature. It adds repeat markers, jumps and counts, the lines of each staff, every
    // group, and the opening tempo's rate.
    std::vector<std::string> lines;
    for (int s = 0; s < score->staffCount(); ++s) {
        const MnStaff* staff = score->staff(s);
        lines.push_back("staff " + std::to_string(s) + " part '" + utf8(score->part(s)->name()) + "' instrument " +
                        std::to_string(score->part(s)->instrument()) + (staff->tablature() ? " with tablature" : ""));
        for (const std::string& line : describeStaff(staff))
            lines.push_back(line);
        // The signs the play order jumps by, and the repeats' counts.
        for (int m = 0; m < staff->measureCount(); ++m) {
            const MnMeasure* measure = staff->measure(m);
            // Only measures with a marker, a jump or an end-repeat barline are listed, so a score
            // without repeats adds nothing here.
            if (measure->repeatMarker() || measure->repeatJump() || measure->barline() == MnBarlineEndRepeat)
                lines.push_back("  measure " + std::to_string(m) + " marker " +
                                std::to_string(measure->repeatMarker()) + " jump " +
                                std::to_string(measure->repeatJump()) + " repeats " +
                                std::to_string(measure->repeatCount()));
        }
        for (const std::string& line : describeLines(staff))
            lines.push_back("  " + line);
    }
    for (int g = 0; g < score->partGroupCount(); ++g) {
        const MnPartGroup* group = score->partGroup(g);
        lines.push_back("group " + std::to_string(group->firstStaff()) + "+" + std::to_string(group->staffCount()) +
                        " '" + utf8(group->name()) + "' bracket " + std::to_string(group->bracketType()));
    }
    lines.push_back("tempo " + std::to_string(score->tempo(0)->beatsPerMinute()));
    return lines;
}

// What a score sounds as our MIDI export writes it: "start key length" in
// model ticks, in time order; "start key" without the lengths.
std::vector<std::string> soundedNotes(MnScore* score, bool lengths = true)
{
    // Builds a MIDI file from the score and parses its notes back from the bytes, so the
    // comparison covers what the MIDI export writes.
    BcArray<unsigned char> bytes;
    EXPECT_TRUE(MpMIDI().buildFile(score, bytes));
    std::vector<std::string> notes;
    const std::vector<unsigned char> file(bytes.data(), bytes.data() + bytes.count());
    for (const MidiFileNote& note : midiFileNotes(file))
        notes.push_back(std::to_string(note.start) + " " + std::to_string(note.key) +
                        (lengths ? " " + std::to_string(note.length) : ""));
    // Sorts by the start number first and then by the whole string. A plain string sort would put
    // "480 ..." before "96 ...", which a numeric start keeps in time order.
    std::sort(notes.begin(), notes.end(), [](const std::string& a, const std::string& b) {
        return std::stoll(a) < std::stoll(b) || (std::stoll(a) == std::stoll(b) && a < b);
    });
    return notes;
}

// The keys a score sounds, each as often as it is struck, lowest first.
std::vector<int> soundedKeys(MnScore* score)
{
    // Uses the descriptions without lengths, "start key", and takes the number after the first
    // space. Sorting the keys makes the list independent of time, so only which keys sound and how
    // often is compared.
    std::vector<int> keys;
    for (const std::string& note : soundedNotes(score, false))
        keys.push_back(std::stoi(note.substr(note.find(' ') + 1)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A note of the file: its pitch as "C5", "F#4" or "Bb3" (empty for a rest),
// its duration and type, and what the format writes around them.
struct Note
{
    // Every field after the type is optional and defaults to empty, so a plain note needs only
    // pitch, duration and type. Voice defaults to "1".
    Note(std::string pitch, int duration, std::string type, std::string voice = "1", std::string first = "",
         std::string ties = "", std::string more = "", std::string notations = "", std::string lyrics = "")
        : pitch(std::move(pitch)), duration(duration), type(std::move(type)), voice(std::move(voice)),
          first(std::move(first)), ties(std::move(ties)), more(std::move(more)), notations(std::move(notations)),
          lyrics(std::move(lyrics))
    {
    }

    // The pitch is a step letter, an optional # or b, and one final digit for the octave; an empty
    // pitch writes a rest.
    std::string pitch;
    int duration;
    std::string type;
    std::string voice;
    // Before the pitch: "<grace/>", "<chord/>"; after the duration: the ties.
    std::string first;
    std::string ties;
    // After the type: dots, time modification, staff.
    std::string more;
    std::string notations;
    std::string lyrics;

    // Writes the note's elements in the order MusicXML expects: grace or chord markers, pitch or
    // rest, duration, ties, voice, type, the extra elements, notations, then lyrics.
    std::string xml() const
    {
        std::string text = "<note>" + first;
        if (pitch.empty()) {
            text += "<rest/>";
        } else {
            // A third character means an alteration. "F#4" has '#' at index 1 and writes alter 1,
            // "Bb3" writes alter -1, and "C5" is two characters and writes none. The octave is
            // taken from the last character only.
            const char alter = pitch.size() > 2 ? pitch[1] : ' ';
            text += "<pitch><step>" + pitch.substr(0, 1) + "</step>" +
                    (alter == '#' ? "<alter>1</alter>" : alter == 'b' ? "<alter>-1</alter>" : "") + "<octave>" +
                    pitch.substr(pitch.size() - 1) + "</octave></pitch>";
        }
        // A grace note is written without a duration, so its duration field is ignored.
        if (first.find("<grace") == std::string::npos)
            text += "<duration>" + std::to_string(duration) + "</duration>";
        text += ties + "<voice>" + voice + "</voice>";
        // An empty type leaves out the type element.
        if (!type.empty())
            text += "<type>" + type + "</type>";
        text += more;
        if (!notations.empty())
            text += "<notations>" + notations + "</notations>";
        return text + lyrics + "</note>";
    }
};

// Builds a lyric of the given verse number, syllabic kind and text. Extra elements, such as an
// extend, follow the text.
std::string lyric(int number, const std::string& syllabic, const std::string& text, const std::string& more = "")
{
    return "<lyric number=\"" + std::to_string(number) + "\"><syllabic>" + syllabic + "</syllabic><text>" + text +
           "</text>" + more + "</lyric>";
}

// Wraps one direction-type body in a direction element. Extras such as sound, offset or staff come
// after it.
std::string direction(const std::string& type, const std::string& more = "")
{
    return "<direction><direction-type>" + type + "</direction-type>" + more + "</direction>";
}

const std::string treble = "<clef><sign>G</sign><line>2</line></clef>";

// Opens an attributes element with its divisions per quarter, followed by key, time, clef or other
// elements in the order the caller passes them.
std::string attributes(int divisions, const std::string& more)
{
    return "<attributes><divisions>" + std::to_string(divisions) + "</divisions>" + more + "</attributes>";
}

std::string meter(int beats, int beatType)
{
    return "<time><beats>" + std::to_string(beats) + "</beats><beat-type>" + std::to_string(beatType) +
           "</beat-type></time>";
}

std::string key(int fifths)
{
    return "<key><fifths>" + std::to_string(fifths) + "</fifths></key>";
}

} // namespace

// What musicians write, in small files of our own: each reads in, writes
// out and reads in again as it was, and sounds the same after a trip
// through our MIDI export and import, as far as the MIDI import can write
// what it hears. What the first import cannot hold it
// names; the file written from it reads back with nothing to name.
TEST_F(MusicXmlRoundTrip, WhatMusiciansWriteComesBackAsItWent)
{
    // A quarter is 12 divisions: 6 an eighth, 4 an eighth of a triplet.
    const std::string opening = attributes(12, key(0) + meter(4, 4) + treble);
    // A two-staff part with the treble and bass clefs, sharing the single-staff opening's
    // divisions, key and meter.
    const std::string piano = attributes(12, key(0) + meter(4, 4) + "<staves>2</staves>" +
                                                 "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                                 "<clef number=\"2\"><sign>F</sign><line>4</line></clef>");
    // Joins the XML of a list of notes in order.
    auto notes = [](std::initializer_list<Note> list) {
        std::string text;
        for (const Note& each : list)
            text += each.xml();
        return text;
    };
    // Takes the note by value, so the list entry is left unchanged. It sets the voice and appends
    // the staff element after what more already holds.
    auto onStaff = [](Note each, int staff, const std::string& voice) {
        each.voice = voice;
        each.more += "<staff>" + std::to_string(staff) + "</staff>";
        return each;
    };
    // One line of a tablature staff's tuning: its line number, step and octave.
    auto tuning = [](int line, const std::string& step, int octave) {
        return "<staff-tuning line=\"" + std::to_string(line) + "\"><tuning-step>" + step +
               "</tuning-step><tuning-octave>" + std::to_string(octave) + "</tuning-octave></staff-tuning>";
    };
    // A note of the guitar's third string, on the staff of its notes (1) or
    // of its tablature (2).
    auto fretted = [](Note each, int fret, const std::string& technique, const std::string& before, int staff) {
        // Replaces the note's notations and extra elements, so what the caller set there is lost.
        // The string number is always 3. Staff 1 gets voice 1 and staff 2 gets voice 5.
        each.notations = before + "<technical><string>3</string><fret>" + std::to_string(fret) + "</fret>" +
                         technique + "</technical>";
        each.voice = staff == 1 ? "1" : "5";
        each.more = "<staff>" + std::to_string(staff) + "</staff>";
        return each;
    };
    const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                "</time-modification>";
    const std::string tieStart = "<tie type=\"start\"/>";
    const std::string tieStop = "<tie type=\"stop\"/>";
    const std::string tiedStart = "<tied type=\"start\"/>";
    const std::string tiedStop = "<tied type=\"stop\"/>";
    // Writes a barline at "left" or "right" around its content, such as a bar-style, repeat or
    // ending.
    auto barline = [](const std::string& location, const std::string& content) {
        return "<barline location=\"" + location + "\">" + content + "</barline>";
    };
    auto ending = [](const std::string& number, const std::string& type) {
        return "<ending number=\"" + number + "\" type=\"" + type + "\"/>";
    };
    // A complete one-part score whose part has the given name. Extra score-part content, such as a
    // midi-instrument, goes after the part-name.
    auto part = [](const std::string& name, const std::string& measures, const std::string& more = "") {
        return scoreText("", "<score-part id=\"P1\"><part-name>" + name + "</part-name>" + more + "</score-part>",
                         "<part id=\"P1\">" + measures + "</part>");
    };
    // What a MIDI import of our MIDI export keeps of a file: every note as it
    // sounded; the onsets only, where a staff's next note ends the one
    // before; the keys only, where no plain or dotted value holds a note.
    enum class Heard
    {
        asItSounded,
        onsets,
        keys
    };
    // The message of the import, and that of the MIDI import of its MIDI
    // export.
    struct Fixture
    {
        // message is the exact text expected from the first import, with several findings joined
        // by newlines. heard is the MIDI import's left-out text, holds a line describeScore must
        // contain, and kept chooses how strictly the sound is compared.
        const char* name;
        std::string xml;
        std::string message;
        std::string heard = "";
        // A line the score must hold, where the file's point is one the
        // comparison could miss on both sides alike.
        std::string holds = "";
        Heard kept = Heard::asItSounded;
    };
    // The cases that name nothing leave message empty. The triplets case compares keys only, and
    // several multi-voice cases compare onsets only.
    const Fixture fixtures[] = {
        {"two verses with melismas, elisions and extenders",
         part("Voice",
              measure("1", opening + notes({
                               {"C5", 12, "quarter", "1", "", "", "", "",
                                lyric(1, "begin", "Glo") + lyric(2, "begin", "Hal")},
                               {"D5", 12, "quarter", "1", "", "", "", "",
                                lyric(1, "middle", "ri") + lyric(2, "middle", "le")},
                               {"E5", 12, "quarter", "1", "", "", "", "<slur type=\"start\"/>",
                                lyric(1, "end", "a", "<extend type=\"start\"/>") + lyric(2, "middle", "lu")},
                               {"F5", 12, "quarter", "1", "", "", "", "<slur type=\"stop\"/>",
                                lyric(2, "end", "jah")},
                           })) +
                  measure("2", notes({
                                   {"G5", 24, "half", "1", "", "", "", "",
                                    "<lyric number=\"1\"><syllabic>single</syllabic><text>o</text><elision/>"
                                    "<syllabic>single</syllabic><text>a</text></lyric>" +
                                        lyric(2, "single", "men")},
                                   {"C5", 24, "half", "1", "", "", "", "", lyric(1, "single", "sing")},
                               }))),
         "Extender lines after held syllables in measure 1 of Voice: 1 line left out"},
        {"words under the second voice",
         part("Alto", measure("1", opening + notes({{"E5", 24, "half"}, {"F5", 24, "half"}}) + backup(48) +
                                       notes({{"C5", 12, "quarter", "2", "", "", "", "", lyric(1, "single", "one")},
                                              {"D5", 12, "quarter", "2", "", "", "", "", lyric(1, "single", "two")},
                                              {"C5", 12, "quarter", "2", "", "", "", "", lyric(1, "begin", "thir")},
                                              {"B4", 12, "quarter", "2", "", "", "", "", lyric(1, "end", "teen")}}))),
         "", "", "", Heard::onsets},
        {"a grand staff with rests in its second voices",
         part("Piano",
              measure("1", piano +
                               notes({onStaff({"C5", 12, "quarter"}, 1, "1"), onStaff({"D5", 12, "quarter"}, 1, "1"),
                                      onStaff({"E5", 24, "half"}, 1, "1")}) +
                               backup(48) +
                               notes({onStaff({"", 12, "quarter"}, 1, "2"), onStaff({"A4", 12, "quarter"}, 1, "2"),
                                      onStaff({"G4", 24, "half"}, 1, "2")}) +
                               backup(48) + notes({onStaff({"C3", 48, "whole"}, 2, "5")}) + backup(48) +
                               notes({onStaff({"", 24, "half"}, 2, "6"), onStaff({"G2", 24, "half"}, 2, "6")}))),
         "", "", "", Heard::onsets},
        {"triplets in both hands",
         part("Piano",
              measure("1", piano +
                               notes({onStaff({"C5", 4, "eighth", "", "", "", triplet, "<tuplet type=\"start\"/>"}, 1,
                                              "1"),
                                      onStaff({"D5", 4, "eighth", "", "", "", triplet}, 1, "1"),
                                      onStaff({"E5", 4, "eighth", "", "", "", triplet, "<tuplet type=\"stop\"/>"}, 1,
                                              "1"),
                                      onStaff({"F5", 12, "quarter"}, 1, "1"), onStaff({"G5", 24, "half"}, 1, "1")}) +
                               backup(48) +
                               notes({onStaff({"C3", 12, "quarter"}, 2, "5"),
                                      onStaff({"E3", 4, "eighth", "", "", "", triplet, "<tuplet type=\"start\"/>"}, 2,
                                              "5"),
                                      onStaff({"G3", 4, "eighth", "", "", "", triplet}, 2, "5"),
                                      onStaff({"C4", 4, "eighth", "", "", "", triplet, "<tuplet type=\"stop\"/>"}, 2,
                                              "5"),
                                      onStaff({"C3", 24, "half"}, 2, "5")}))),
         "", "", "", Heard::keys},
        {"grace notes",
         part("Flute", measure("1", opening + notes({{"D5", 0, "eighth", "1", "<grace slash=\"yes\"/>"},
                                                     {"C5", 12, "quarter"},
                                                     {"F5", 0, "16th", "1", "<grace/>"},
                                                     {"F5", 0, "16th", "1", "<grace/>"},
                                                     {"E5", 12, "quarter"},
                                                     {"D5", 24, "half"}}))),
         ""},
        {"ties across bar lines, into an ending and out of one",
         part("Flute",
              measure("1", barline("left", "<bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>") +
                               opening +
                               notes({{"C5", 24, "half"}, {"E5", 24, "half", "1", "", tieStart, "", tiedStart}})) +
                  measure("2", barline("left", ending("1", "start")) +
                                   notes({{"E5", 24, "half", "1", "", tieStop, "", tiedStop}, {"D5", 24, "half"}}) +
                                   barline("right", "<bar-style>light-heavy</bar-style>" + ending("1", "stop") +
                                                        "<repeat direction=\"backward\"/>")) +
                  measure("3", barline("left", ending("2", "start")) +
                                   notes({{"E5", 48, "whole", "1", "", tieStart, "", tiedStart}}) +
                                   barline("right", ending("2", "stop"))) +
                  measure("4", notes({{"E5", 24, "half", "1", "", tieStop, "", tiedStop}, {"C5", 24, "half"}}) +
                                   barline("right", "<bar-style>light-heavy</bar-style>"))),
         ""},
        {"a da capo to the coda",
         part("Flute",
              measure("1", opening + notes({{"C5", 48, "whole"}})) +
                  measure("2", notes({{"D5", 48, "whole"}}) +
                                   direction("<words>To Coda</words>", "<sound tocoda=\"c\"/>")) +
                  measure("3", notes({{"E5", 48, "whole"}}) +
                                   direction("<words>D.C. al Coda</words>", "<sound dacapo=\"yes\"/>") +
                                   barline("right", "<bar-style>light-light</bar-style>")) +
                  measure("4", direction("<coda/>", "<sound coda=\"c\"/>") + notes({{"G5", 48, "whole"}}) +
                                   barline("right", "<bar-style>light-heavy</bar-style>"))),
         "", "", "  measure 2 marker 0 jump 5 repeats 2"},
        {"keys and meters that change on the way",
         part("Flute", measure("1", opening + notes({{"C5", 48, "whole"}})) +
                           measure("2", attributes(12, key(2)) + notes({{"F#5", 24, "half"}, {"D5", 24, "half"}})) +
                           measure("3", attributes(12, meter(3, 4)) +
                                            notes({{"C#5", 36, "half", "1", "", "", "<dot/>"}})) +
                           measure("4", attributes(12, key(-3) + meter(6, 8)) +
                                            notes({{"Eb5", 6, "eighth"}, {"G5", 6, "eighth"}, {"Bb5", 6, "eighth"},
                                                   {"Bb4", 18, "quarter", "1", "", "", "<dot/>"}}))),
         "", "2 later time signatures were not kept"},
        {"a clarinet in B flat",
         part("Clarinet in Bb",
              measure("1", attributes(12, key(2) + meter(4, 4) + treble +
                                              "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic>"
                                              "</transpose>") +
                               notes({{"D5", 12, "quarter"}, {"E5", 12, "quarter"}, {"F#5", 24, "half"}})),
              "<midi-instrument id=\"P1-I1\"><midi-program>72</midi-program></midi-instrument>"),
         "Clarinet in Bb: shown at concert pitch"},
        {"a guitar's tablature with a bend and a slide",
         part("Guitar",
              measure("1", attributes(12, key(0) + meter(4, 4) + "<staves>2</staves>" +
                                              "<clef number=\"1\"><sign>G</sign><line>2</line>"
                                              "<clef-octave-change>-1</clef-octave-change></clef>"
                                              "<clef number=\"2\"><sign>TAB</sign><line>5</line></clef>"
                                              "<staff-details number=\"2\"><staff-lines>6</staff-lines>" +
                                              tuning(1, "E", 2) + tuning(2, "A", 2) + tuning(3, "D", 3) +
                                              tuning(4, "G", 3) + tuning(5, "B", 3) + tuning(6, "E", 4) +
                                              "</staff-details>") +
                               notes({fretted({"A3", 12, "quarter"}, 2, "<bend><bend-alter>2</bend-alter></bend>", "",
                                              1),
                                      fretted({"C4", 12, "quarter"}, 5, "", "<slide type=\"start\"/>", 1),
                                      fretted({"D4", 24, "half"}, 7, "", "<slide type=\"stop\"/>", 1)}) +
                               backup(48) +
                               notes({fretted({"A3", 12, "quarter"}, 2, "", "", 2),
                                      fretted({"C4", 12, "quarter"}, 5, "", "", 2),
                                      fretted({"D4", 24, "half"}, 7, "", "", 2)}))),
         "Clefs an octave down or up, shown without the octave in measure 1 of Guitar: 1 not kept\n"
         "Bends in measure 1 of Guitar: 1 not kept\n"
         "Glissandos and slides in measure 1 of Guitar: 1 not kept\n"
         "Tablature notes in measure 1 of Guitar: 2 shown on other strings or frets"},
        {"dynamics, hairpins, a pedal and an octave line",
         part("Piano",
              measure("1", piano + direction("<dynamics><p/></dynamics>", "<staff>1</staff>") +
                               direction("<wedge type=\"crescendo\"/>", "<offset>12</offset><staff>1</staff>") +
                               direction("<pedal type=\"start\" line=\"yes\"/>", "<staff>2</staff>") +
                               notes({onStaff({"C5", 12, "quarter"}, 1, "1"), onStaff({"D5", 12, "quarter"}, 1, "1"),
                                      onStaff({"E5", 12, "quarter"}, 1, "1")}) +
                               direction("<wedge type=\"stop\"/>", "<staff>1</staff>") +
                               direction("<dynamics><f/></dynamics>", "<staff>1</staff>") +
                               notes({onStaff({"F5", 12, "quarter"}, 1, "1")}) + backup(48) +
                               notes({onStaff({"C3", 48, "whole"}, 2, "5")})) +
                  measure("2", direction("<pedal type=\"stop\" line=\"yes\"/>", "<staff>2</staff>") +
                                   direction("<octave-shift type=\"down\" size=\"8\"/>", "<staff>1</staff>") +
                                   notes({onStaff({"C7", 24, "half"}, 1, "1"), onStaff({"D7", 24, "half"}, 1, "1")}) +
                                   direction("<octave-shift type=\"stop\" size=\"8\"/>", "<staff>1</staff>") +
                                   backup(48) + notes({onStaff({"C3", 48, "whole"}, 2, "5")}))),
         "", "", "", Heard::onsets},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        std::string message;
        // Each fixture is written to a file and imported with its message, which must match the
        // fixture's text exactly, including an empty one.
        MnSheetMusic* sheet = importWithMessage(writeFile(fixture.xml), message);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(message, fixture.message);
        MnScore* score = sheet->score();
        const std::vector<std::string> read = describeScore(score);
        // When a fixture gives a line to hold, it must be among the description lines, and a
        // failure prints them all.
        if (!fixture.holds.empty()) {
            EXPECT_NE(std::find(read.begin(), read.end(), fixture.holds), read.end())
                << ::testing::PrintToString(read);
        }

        ExportedMusicXml file(sheet, nullptr, "round-trip");
        ASSERT_TRUE(file.exported);
        std::string again;
        // The file written from the first import must read back with an empty message and the same
        // score description.
        MnSheetMusic* back = importWithMessage(file.path, again);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(again, "");
        EXPECT_EQ(describeScore(back->score()), read);

        // The MIDI is built from the first import's score, not from the re-import, and is read by
        // the MIDI importer into the same document.
        BcArray<unsigned char> midi;
        ASSERT_TRUE(MpMIDI().buildFile(score, midi));
        IeMIDIImporter importer;
        ASSERT_TRUE(importer.importBytes(midi.data(), midi.count(), document)) << utf8(importer.errorText());
        EXPECT_EQ(utf8(importer.leftOutText()), fixture.heard);
        // The MIDI import adds its score as the last work of the document, so it is read from
        // there.
        MnScore* heard = static_cast<MnScore*>(document.works()[document.works().count() - 1]);
        // For keys, only the sorted keys are compared. Otherwise the timed notes are compared,
        // with lengths only when the file's sound is expected to come back whole.
        if (fixture.kept == Heard::keys) {
            EXPECT_EQ(soundedKeys(heard), soundedKeys(score));
        } else {
            const bool lengths = fixture.kept == Heard::asItSounded;
            EXPECT_EQ(soundedNotes(heard, lengths), soundedNotes(score, lengths));
        }
    }
}

// The staves of a piano may read in different keys, and one hand may
// change key alone, also inside a measure: each staff keeps the keys its
// own file lines give it, and writes them back under its staff number
// wherever the part's staves differ.
TEST_F(MusicXmlRoundTrip, EachStaffOfAPartKeepsItsOwnKeys)
{
    // A key element with a staff number, so it applies to that staff of the part alone.
    auto numberedKey = [](int number, int fifths) {
        return "<key number=\"" + std::to_string(number) + "\"><fifths>" + std::to_string(fifths) + "</fifths></key>";
    };
    // A two-staff opening at divisions 1, with the given key elements, 4/4, and the treble and
    // bass clefs.
    auto opening = [](const std::string& keys) {
        return attributes(1, keys + meter(4, 4) + "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line>"
                                                  "</clef><clef number=\"2\"><sign>F</sign><line>4</line></clef>");
    };
    // The upper staff's whole note on voice 1, then a backup of a whole measure and the lower
    // staff's notes.
    auto hands = [](const std::string& upper, const std::string& lower) {
        return "<note><pitch><step>" + upper + "</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
               "<staff>1</staff></note>" + backup(4) + lower;
    };
    // A lower-staff note on voice 5 in octave 3. A duration of 2 is half the measure at divisions
    // 1.
    auto low = [](const std::string& step, int duration) {
        return "<note><pitch><step>" + step + "</step><octave>3</octave></pitch><duration>" +
               std::to_string(duration) + "</duration><voice>5</voice><staff>2</staff></note>";
    };
    // The keys of a staff: "time:fifths", from its start on.
    auto keysOf = [](const MnStaff* staff) {
        // The staff's opening key at time 0, then every change that sets a key as "time:fifths". A
        // change that sets something else, such as a clef, is skipped.
        std::string keys = "0:" + std::to_string(staff->key());
        for (int c = 0; c < staff->changeCount(); ++c) {
            const MnStaffChange* change = staff->change(c);
            if (change->changesKey())
                keys += " " + std::to_string(change->startTime()) + ":" + std::to_string(change->key());
        }
        return keys;
    };
    // One 4/4 measure in ticks. Measure 2 starts at bar and the middle of measure 1 is at bar / 2,
    // where the left hand's key change in the third case stands.
    const int bar = MnTicksPerWhole;
    struct Case
    {
        const char* name;
        std::string measures;
        std::string upperKeys;
        std::string lowerKeys;
    };
    const Case cases[] = {
        {"a key for each hand",
         measure("1", opening(numberedKey(1, 2) + numberedKey(2, -3)) + hands("D", low("B", 4))),
         "0:2", "0:-3"},
        {"the right hand changes key alone",
         measure("1", opening(key(0)) + hands("C", low("C", 4))) +
             measure("2", attributes(1, numberedKey(1, -1)) + hands("B", low("C", 4))),
         "0:0 " + std::to_string(bar) + ":-1", "0:0"},
        {"the left hand changes key inside a measure",
         measure("1", opening(key(0)) + hands("C", low("C", 2) + attributes(1, numberedKey(2, 3)) + low("F", 2))),
         "0:0", "0:0 " + std::to_string(bar / 2) + ":3"},
        {"both hands change to keys of their own",
         measure("1", opening(key(1)) + hands("G", low("G", 4))) +
             measure("2", attributes(1, numberedKey(1, -2) + numberedKey(2, 3)) + hands("B", low("A", 4))),
         "0:1 " + std::to_string(bar) + ":-2", "0:1 " + std::to_string(bar) + ":3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MnSheetMusic* sheet = importText(
            scoreText("", "<score-part id=\"P1\"><part-name>Piano</part-name></score-part>",
                      "<part id=\"P1\">" + c.measures + "</part>"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->score()->staffCount(), 2);
        EXPECT_EQ(keysOf(sheet->score()->staff(0)), c.upperKeys);
        EXPECT_EQ(keysOf(sheet->score()->staff(1)), c.lowerKeys);

        // Written out and read back, each staff must have the same keys and the whole score the
        // same description.
        ExportedMusicXml file(sheet, nullptr, "keys-of-each-staff");
        ASSERT_TRUE(file.exported);
        MnSheetMusic* back = importPath(file.path);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->score()->staffCount(), 2);
        EXPECT_EQ(keysOf(back->score()->staff(0)), c.upperKeys);
        EXPECT_EQ(keysOf(back->score()->staff(1)), c.lowerKeys);
        EXPECT_EQ(describeScore(back->score()), describeScore(sheet->score()));
    }
}

// The page keeps rows of words clear of the notes and marks under a staff
// only, so words a file places over the staff are shown under it, and the
// import names them. Words a user drags over the staff are written with
// placement="above".
TEST_F(MusicXmlRoundTrip, WordsOverTheStaffAreShownUnderItAndWrittenOverIt)
{
    // A single syllable with a verse number and an explicit placement attribute.
    auto placed = [](int number, const std::string& text, const std::string& placement) {
        return "<lyric number=\"" + std::to_string(number) + "\" placement=\"" + placement +
               "\"><syllabic>single</syllabic><text>" + text + "</text></lyric>";
    };
    // A note of duration 2, half the 4/4 measure at divisions 1, so two of them fill it.
    auto sung = [](const std::string& step, const std::string& lyrics) {
        return "<note><pitch><step>" + step + "</step><octave>5</octave></pitch><duration>2</duration>"
               "<voice>1</voice>" + lyrics + "</note>";
    };
    const std::string xml = onePart(measure(
        "1", attributes(1, key(0) + meter(4, 4) + treble) +
                 sung("C", placed(1, "over", "above") + placed(2, "higher", "above") + placed(3, "under", "below")) +
                 sung("D", placed(1, "one", "above") + placed(2, "two", "above") + placed(3, "three", "below"))));
    // Maps each lyric line by its verse number, so the lines are listed in verse order whatever
    // order the staff holds them in.
    auto lines = [](const MnStaff* staff) {
        std::map<int, MnLyric*> verses;
        for (int i = 0; i < staff->lyricArray().count(); ++i)
            verses[staff->lyricArray()[i]->passThrough()] = staff->lyricArray()[i];
        return verses;
    };
    // Each verse's full text followed by " under" or " over", depending on where the staff shows
    // it.
    auto sides = [&](const MnStaff* staff) {
        std::vector<std::string> found;
        for (const auto& [verse, lyric] : lines(staff))
            found.push_back(utf8(lyric->text()) + (lyric->singsUnderStaff() ? " under" : " over"));
        return found;
    };
    const std::vector<std::string> allUnder{"over one under", "higher two under", "under three under"};
    std::string message;
    MnSheetMusic* sheet = importWithMessage(writeFile(xml), message);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sides(sheet->score()->staff(0)), allUnder);
    // Verses 1 and 2 are placed above on both notes, making four syllables, and all of them are
    // moved under the staff.
    const std::string named = "Syllables placed over the staff in measure 1 of Flute: 4 shown under the staff";
    EXPECT_EQ(message, named);

    // Moving verse 1 up to y 4.0 puts it over the staff. The export then writes placement="above"
    // for its syllables and no placement for the other verses.
    MnLyric* first = lines(sheet->score()->staff(0)).at(1);
    ASSERT_TRUE(first->moveTo(GePoint2d(0.0, 4.0)));
    ASSERT_FALSE(first->singsUnderStaff());
    ExportedMusicXml file(sheet, nullptr, "words-over-the-staff");
    ASSERT_TRUE(file.exported);
    std::vector<std::string> placements;
    for (const TiXmlElement* lyric : file.select("part/measure/note/lyric")) {
        const char* placement = lyric->Attribute("placement");
        placements.push_back(std::string(lyric->Attribute("number")) + (placement ? placement : "-"));
    }
    EXPECT_EQ(placements, (std::vector<std::string>{"1above", "2-", "3-", "1above", "2-", "3-"}));
    std::string again;
    MnSheetMusic* back = importWithMessage(file.path, again);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(sides(back->score()->staff(0)), allUnder);
    // Read back, verse 1 goes under again, and the message now counts only its two syllables.
    EXPECT_EQ(again, "Syllables placed over the staff in measure 1 of Flute: 2 shown under the staff");
}
