/*
 * Builds one score document that touches most model features, and saves and loads it as a whole.
 * FullDocument owns a work and a sheet music object and writes or reads them in that order, so a
 * read must mirror the write. buildFullDocument sets the work's titles, adds a second staff and
 * then runs the static fillers in sequence: notes per staff, staff changes and measure 4, lines
 * and lyrics, then parts, groups and tempos. The fillers reach chords by index, so each one relies
 * on the voices that setVoice and insertGraceChord left behind.
 */
#include "model/FullDocument.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnCredit.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureNumber.h"
#include "model/MnNote.h"
#include "model/MnOctave.h"
#include "model/MnPageLayout.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"
#include "model/ModelBuilders.h"

// Both members are allocated here and freed only by the destructor.
FullDocument::FullDocument() : work(new MnWork), sheet(new MnSheetMusic) {}

FullDocument::~FullDocument()
{
    delete sheet;
    delete work;
}

// The && stops at the first failure, so the sheet is not written when the work fails; read must
// use the same order.
bool FullDocument::write(BcFiler& filer) const
{
    return work->write(filer) && sheet->write(filer);
}

bool FullDocument::read(BcFiler& filer)
{
    // A failed work read skips the sheet entirely, which leaves the document partly read.
    return work->read(filer) && sheet->read(filer);
}

// Returns the added note, so callers can then set ties or arpeggios on it.
static MnNote* chordNote(MnChord* chord, int step, int octave, int accidental = MnAccidentalNone, bool tied = false)
{
    return chord->addNote(step, octave, accidental, tied);
}

static void fillFirstStaff(MnStaff* staff)
{
    // Measure 1: a quarter chord with an arpeggio, a grace chord before a
    // triplet of eighths, a half note tied into measure 2; a second voice.
    MnMeasure* first = staff->measure(0);
    // The returned chord is the leading quarter; the other four chords are reached by index
    // through editableVoiceChords below.
    MnChord* chord = setVoice(first, 0, {MnTicksQuarter, MnTicksEighth, MnTicksEighth, MnTicksEighth, MnTicksHalf});
    MnNote* low = chordNote(chord, 0, 4, MnAccidentalSharp);
    low->setArpeggio(true);
    low->setArpeggioType(1);
    chordNote(chord, 2, 4);
    chord->setArticulation(MnArticulationAccent, true);
    chord->setStemDirection(1);
    BcArray<MnChord*>& voice = first->editableVoiceChords(0);
    for (int i = 1; i <= 3; ++i) {
        voice[i]->setRatio(3, 2);
        // Times are quarter, quarter+20160 and quarter+40320; with 60480 ticks a quarter, as
        // midiFileNotes assumes, three 20160 steps fill one quarter and end at 120960, the
        // half-note mark given to voice[4].
        voice[i]->setTime(MnTicksQuarter + (i - 1) * 20160);
        chordNote(voice[i], 3 + i, 4, i == 2 ? MnAccidentalFlat : MnAccidentalNone);
        // Only the first triplet chord gets mode 0; only the first two get the slur flag.
        voice[i]->setBeamMode(i == 1 ? 0 : 1);
        voice[i]->setArticulation(MnArticulationSlur, i < 3);
    }
    voice[1]->setSlurPlacement(-1);
    // The tuplet hangs on the first triplet chord and spans a quarter holding three notes.
    MnTuplet* tuplet = new MnTuplet(voice[1], MnTicksQuarter, 3, false);
    tuplet->setBracket(2);
    tuplet->setDirection(1);
    voice[1]->setTuplet(tuplet);
    voice[4]->setTime(MnTicksHalf);
    chordNote(voice[4], 4, 4);
    // This is inserted after the loop because inserting it before index 1 shifts later chords, and
    // voice[1] to voice[4] above would then point at other chords.
    MnChord* grace = insertGraceChord(first, 0, 1, MnTicksEighth);
    chordNote(grace, 1, 5, MnAccidentalDoubleSharp);
    grace->setGraceSlash(true);
    MnChord* second = setVoice(first, 1, {MnTicksHalf, MnTicksHalf});
    chordNote(second, 0, 3, MnAccidentalNatural);
    // This second half of voice 1 gets no note; it is hidden and its rest is given a position.
    first->voiceChords(1)[1]->setHidden(true);
    first->voiceChords(1)[1]->setRestPosition(-8);
    first->setBarline(MnBarlineStartRepeat);
    first->setVoltaMask(0x1);

    // Measure 2: the tied half note, a rest, and a grace chord at the end
    // before measure 3's first chord.
    MnMeasure* middle = staff->measure(1);
    MnChord* tiedTo = setVoice(middle, 0, {MnTicksHalf, MnTicksHalf});
    // Same step and octave as voice[4] of measure 1, with the tie flag set on this note.
    MnNote* tied = chordNote(tiedTo, 4, 4, MnAccidentalNone, true);
    tied->setTiePlacement(1);
    // Index 2 places the grace chord after both halves, at the end of the measure.
    chordNote(insertGraceChord(middle, 0, 2, MnTicksSixteenth), 6, 4, MnAccidentalDoubleFlat);
    middle->setBarline(MnBarlineEndRepeat);
    middle->setRepeatCount(3);
    middle->setVoltaMask(0x2);
    middle->setVoltaText(BcString("2nd time"));
    middle->setVoltaClosed(true);
    middle->setSystemBreak(MnSystemBreakSystem);
    middle->setUserWidth(3.5);

    // Measure 3: dotted values with articulations and a fermata.
    MnMeasure* third = staff->measure(2);
    // 90720 is one and a half quarters at 60480 a quarter; with the eighth of 30240 it reaches
    // 120960, and the half then fills the measure.
    MnChord* dotted = setVoice(third, 0, {90720, MnTicksEighth, MnTicksHalf});
    chordNote(dotted, 5, 4, MnAccidentalFlat);
    dotted->setArticulation(MnArticulationStaccato, true);
    dotted->setArticulation(MnArticulationTenuto, true);
    chordNote(third->voiceChords(0)[1], 6, 4);
    MnChord* last = third->voiceChords(0)[2];
    chordNote(last, 0, 5);
    chordNote(last, 4, 5);
    last->setArticulation(MnArticulationFermata, true);
    last->setStemInverted(true);
    third->setRepeatMarker(MnRepeatMarkerSegno);
    third->setRepeatJump(MnRepeatJumpDalSegnoAlCoda);
}

static void fillSecondStaff(MnStaff* staff)
{
    staff->setClef(MnClefBass);
    staff->setKey(-2);
    // One whole chord fills the first measure of the lower staff.
    MnChord* whole = setVoice(staff->measure(0), 0, {MnTicksPerWhole});
    chordNote(whole, 0, 3);
    chordNote(whole, 4, 3, MnAccidentalSharp);
    MnTablature* tablature = new MnTablature(staff);
    tablature->setName(BcString("Guitar"));
    tablature->setAbbreviation(BcString("Gtr."));
    tablature->setStringCount(7);
    tablature->setTuning(6, 5, 2, 0);
    tablature->setFrets(22);
    tablature->setCapoOn(true);
    tablature->setCapoFret(3);
    staff->setTablature(tablature);
    staff->setSpacing(24.0);
}

static void addLines(MnScore* score)
{
    // Starts at 0, one whole and two wholes fall on measures 1, 2 and 3 when each earlier measure
    // lasts a whole.
    MnStaff* top = score->staff(0);
    MnStaff* bottom = score->staff(1);
    MnOctave* octave = new MnOctave(top);
    octave->setKind(1);
    octave->setStart(0, true);
    octave->setLength(MnTicksPerWhole);
    octave->setOffset(10.0);
    MnDynamic* mark = new MnDynamic(top);
    mark->setKind(4);
    mark->setStart(0, true);
    mark->setLength(MnTicksPerWhole);
    mark->setOffset(-14.0);
    MnDynamic* hairpin = new MnDynamic(top);
    hairpin->setKind(8);
    hairpin->setStart(MnTicksPerWhole, true);
    hairpin->setLength(MnTicksPerWhole);
    hairpin->setOffset(-13.0);
    MnDynamic* words = new MnDynamic(top);
    words->setKind(21);
    words->setStart(2 * MnTicksPerWhole, true);
    words->setLength(MnTicksHalf);
    words->setOffset(-15.0);
    // Lines are added in an order different from their creation, so the array order is not the
    // creation order.
    top->editableLineArray().add(mark);
    top->editableLineArray().add(octave);
    top->editableLineArray().add(hairpin);
    top->editableLineArray().add(words);
    MnPedal* pedal = new MnPedal(bottom);
    pedal->setKind(2);
    pedal->setStart(0, true);
    pedal->setLength(2 * MnTicksPerWhole);
    pedal->setOffset(-20.0);
    bottom->editableLineArray().add(pedal);
    MnOctave* below = new MnOctave(bottom);
    below->setKind(-1);
    below->setStart(MnTicksPerWhole, true);
    below->setLength(MnTicksHalf);
    below->setOffset(-18.0);
    bottom->editableLineArray().add(below);

    MnLyric* lyric = new MnLyric(top);
    // The hyphens and spaces are kept as they stand; the test compares the text itself.
    lyric->setText(BcString("Glo - ri - a in ex-cel-sis"));
    lyric->setStart(0);
    lyric->setPassThrough(2);
    top->editableLyricArray().add(lyric);
    MnLyric* lower = new MnLyric(top);
    lower->setText(BcString("Second verse"));
    lower->setVoice(1);
    lower->setFont(2);
    top->editableLyricArray().add(lower);
}

static void addStaffChanges(MnScore* score)
{
    MnStaff* top = score->staff(0);
    // change(0) and change(1) are taken right after each insert, matching the two changes in time
    // order.
    top->insertStaffChange(MnTicksPerWhole);
    top->change(0)->setClef(MnClefAlto);
    top->insertStaffChange(2 * MnTicksPerWhole + MnTicksHalf);
    top->change(1)->setKey(3);
    // Measure 4 is in 3/4 in both staves.
    for (int i = 0; i < score->staffCount(); ++i) {
        MnStaff* staff = score->staff(i);
        // The voices are emptied after setBeats(3) and then refilled with rests, so measure 4
        // holds no notes from before.
        MnMeasure* fourth = staff->measure(3);
        fourth->setBeats(3);
        setVoice(fourth, 0, {});
        setVoice(fourth, 1, {});
        fourth->fillGapsWithRests(0, 1, 1);
        fourth->fillGapsWithRests(1, 1, 1);
        // The time change at 3 wholes starts measure 4 when the first three measures last a whole
        // each.
        staff->insertStaffChange(3 * MnTicksPerWhole);
        staff->definitionAt(3 * MnTicksPerWhole, true)->setTimeType(MnTime3_4);
        fourth->setBarline(MnBarlineFinal);
    }
}

static void addPartsGroupsAndTempos(MnScore* score)
{
    MnPart* flute = score->part(0);
    flute->setName(BcString("Flute"));
    flute->setAbbreviation(BcString("Fl."));
    flute->setInstrument(MnInstrumentFlute);
    flute->setVolume(90);
    flute->setVoiceName(0, BcString("Solo"));
    flute->setVoiceName(1, BcString("Tutti"));
    flute->setFont(6);
    MnPart* guitar = score->part(1);
    guitar->setName(BcString("Guitar"));
    guitar->setInstrument(MnInstrumentProgram + 25);
    guitar->setScale(0.8);

    // The first group covers parts 0 and 1; the second covers part 1 alone and does not cover the
    // tablature.
    MnPartGroup* group = score->addPartGroup(0, 2);
    group->setName(BcString("Ensemble"));
    group->setAbbreviation(BcString("Ens."));
    group->setBracketType(1);
    group->setUnderline(true);
    MnPartGroup* withTablature = score->addPartGroup(1, 1);
    withTablature->setCoversTablature(false);

    MnTempo* start = score->tempo(0);
    start->setTerm(14);
    start->setMolto(true);
    start->setBeatsPerMinute(132);
    // Called after the term, molto and tempo are set, so the built text reflects them.
    start->buildTempoText();
    MnTempo* later = new MnTempo(score);
    later->setCustomText(BcString("Tempo di valse"));
    // 90720 is a dotted quarter at 60480 ticks a quarter.
    later->setBeatUnit(90720);
    later->setBeatsPerMinute(60);
    later->setShowMetronome(false);
    later->buildTempoText();
    later->moveTo(GePoint2d(60.0, 15.0));
    score->tempoArray().add(later);

    score->setName(BcString("Suite"));
    score->setScale(0.9);
    score->measureNumberTemplate()->setFont(4);
    score->measureNumberTemplate()->moveTo(GePoint2d(0.0, 9.0));
}

void buildFullDocument(FullDocument& document)
{
    document.work->title = BcString("Suite");
    document.work->subtitle = BcString("for flute and guitar");
    document.work->composer = BcString("A. Composer");
    document.work->copyright = BcString("\xC2\xA9 2026");

    MnSheetMusic* sheet = document.sheet;
    MnScore* score = sheet->score();
    // Adds the second staff; fillSecondStaff and the loops over staffCount need it first.
    score->insertStaff(-1);
    fillFirstStaff(score->staff(0));
    fillSecondStaff(score->staff(1));
    // Runs before addLines, so measure 4 already holds its rests and the 3/4 change when the lines
    // are added.
    addStaffChanges(score);
    addLines(score);
    addPartsGroupsAndTempos(score);

    // Also sets page 1's layout, the first-page side and system spacing, so the sheet-level fields
    // are round-tripped too.
    MnCredit* credit = sheet->addCredit(1);
    credit->setText(BcString("Movement II"));
    credit->setType(1);
    credit->setCreditAlignment(-1);
    sheet->pageLayout(1, true)->setSystemSpacing(25.0);
    sheet->setFirstPageRight(true);
    sheet->setSystemSpacing(22.0);
}
