/*
 * Edits the selected notes and, through each note's chord, that chord's values. loadElement reads
 * both into radio and check members and merges later notes into mixed values; exchange and
 * enableGroups show them, and notified turns clicks into member changes followed by apply.
 * applyToElement writes each non-mixed member back. aboutToApply must run before the notes are
 * written, since it compares the chosen accidental and tie with each note's current ones. It
 * records the measures, chords and time spans they affect, which appliedToAll and applied hand on
 * after the writes and then discard.
 */
#include "panels/UiNoteDlg.h"

#include "app/UiDataExchange.h"
#include "foundation/BcStringResources.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "panels/UiPageAnchors.h"

#include <algorithm>

namespace {

// Chord articulation bits of the six boxes, in member order.
constexpr int articulationBits[6] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40};
// The slur bit lies outside the six boxes and is written through the slur check. The articulation
// loops touch only the six bits, so the slur survives them.
constexpr int slurBit = 0x20;
// Eighths and shorter take beams.
constexpr int longestBeamable = 30240;

enum Control
{
    accidentalGroup = 1002,
    stemGroup = 1005,
    invertCheck = 1071,
    slashPicture = 1107,
    slashCheck = 1108,
    beamBox = 1077,
    beamGroup = 1008,
    tieBox = 1085,
    tiePicture = 1083,
    tieCheck = 1090,
    tieSideGroup = 1014,
    slurCheck = 1098,
    slurSideGroup = 1019,
    slurStartPicture = 1110,
    slurStartCheck = 1111,
    arpeggioBox = 1094,
    arpeggioPicture = 1103,
    arpeggioCheck = 1104,
    arpeggioTypeGroup = 1016,
};

// Index i of the check table, the picture table, articulationBits and the articulations member all
// name the same articulation.
const int articulationChecks[6] = {1092, 1093, 1095, 1096, 1097, 1091};
const int articulationPictures[6] = {1072, 1073, 1074, 1075, 1087, 1089};

// The pictures of the page with their bitmaps.
const int pictures[][2] = {
    {1063, 263}, {1064, 261}, {1065, 262}, {1067, 260}, {1068, 264}, {1078, 265}, {1079, 266}, {1107, 342},
    {1080, 267}, {1081, 268}, {1082, 269}, {1109, 343}, {1083, 276}, {1084, 278}, {1086, 277}, {1088, 294},
    {1105, 340}, {1106, 339}, {1110, 344}, {1072, 289}, {1073, 288}, {1074, 291}, {1075, 292}, {1087, 290},
    {1089, 293}, {1103, 338}, {1099, 335}, {1100, 336}, {1101, 337},
};

// Placement codes as radio indexes: 0 automatic, 1 below, 2 above.
int sideIndex(int placement)
{
    // Any negative placement reads as below and any positive as above. placementOf maps back, so
    // index 1 gives -1 and index 2 gives 1.
    return placement < 0 ? 1 : placement > 0 ? 2 : 0;
}

int placementOf(int index)
{
    return index == 1 ? -1 : index == 2 ? 1 : 0;
}

int stemIndex(int setting)
{
    // A positive setting is radio 1 (up), a negative one radio 2 (down) and zero radio 0;
    // applyToElement turns 1 and 2 back into 1 and -1.
    return setting > 0 ? 1 : setting < 0 ? 2 : 0;
}

void setBit(int& bits, int bit, bool on)
{
    bits = on ? bits | bit : bits & ~bit;
}

}

BcString UiNoteDlg::title() const
{
    return BcStringResources::current().loadString(10024);
}

const BcClass* UiNoteDlg::elementClass() const
{
    return MnNote::staticClass();
}

int UiNoteDlg::undottedValue(const MnChord& chord)
{
    // Each listed dotted value becomes two thirds, e.g. 45360 / 3 * 2 = 30240; any other duration
    // is returned unchanged.
    int value = chord.duration();
    for (int dotted : {5670, 11340, 22680, 45360, 90720, 181440})
        if (value == dotted)
            return value / 3 * 2;
    return value;
}

bool UiNoteDlg::isBeamable(const MnChord& chord)
{
    // A dotted 45360 undots to 30240 and is beamable, while a dotted 90720 undots to 60480 and is
    // not.
    return undottedValue(chord) <= longestBeamable;
}

void UiNoteDlg::scaleBitmaps()
{
    for (const auto& picture : pictures)
        setScaledBitmap(picture[0], picture[1]);
}

void UiNoteDlg::setupAnchors()
{
    addAnchors(UiPageAnchors::note, UiPageAnchors::noteCount);
}

bool UiNoteDlg::loadElement(MnElement* element, bool merge)
{
    MnNote* note = static_cast<MnNote*>(element);
    MnChord* chord = note->chord();
    // A note without a chord is not loaded; applyToElement refuses it the same way.
    if (!chord)
        return false;
    // Each entry feeds the member at the same index in radios or checks, and every index has
    // exactly one of the two. Accidental and beam mode are shifted by 2 and 1 to become indexes,
    // e.g. accidental -1 is radio 1.
    int values[] = {note->accidental() + 2,
                    stemIndex(chord->stemSetting()),
                    chord->isStemInverted() ? 1 : 0,
                    chord->hasGraceSlash() ? 1 : 0,
                    chord->beamMode() + 1,
                    note->isTied() ? 1 : 0,
                    sideIndex(note->tiePlacement()),
                    chord->hasArticulation(slurBit) ? 1 : 0,
                    sideIndex(chord->slurPlacement()),
                    chord->isSlurStart() ? 1 : 0,
                    note->hasArpeggio() ? 1 : 0,
                    note->arpeggioType(),
                    chord->isGrace() ? 1 : 0,
                    isBeamable(*chord) ? 1 : 0};
    int* radios[] = {&accidental, &stem, nullptr, nullptr, &beam, nullptr, &tieSide,
                     nullptr, &slurSide, nullptr, nullptr, &arpeggioType, nullptr, nullptr};
    int* checks[] = {nullptr, nullptr, &invertStem, &graceSlash, nullptr, &tie, nullptr,
                     &slur, nullptr, &slurStart, &arpeggio, nullptr, &grace, &beamable};
    for (int i = 0; i < int(sizeof values / sizeof values[0]); ++i) {
        // The first note sets each member outright; later notes merge, so a differing value turns
        // mixed. The read-only grace and beamable flags load the same way and are 2 when mixed.
        if (radios[i])
            merge ? mergeChoice(*radios[i], values[i]) : void(*radios[i] = values[i]);
        else if (merge)
            mergeCheck(*checks[i], values[i]);
        else
            *checks[i] = values[i];
    }
    // The six articulations are read through their own bits, apart from the slur bit.
    for (int i = 0; i < 6; ++i) {
        int on = chord->hasArticulation(articulationBits[i]) ? 1 : 0;
        merge ? mergeCheck(articulations[i], on) : void(articulations[i] = on);
    }
    return true;
}

bool UiNoteDlg::applyToElement(MnElement* element)
{
    MnNote* note = static_cast<MnNote*>(element);
    MnChord* chord = note->chord();
    if (!chord)
        return false;
    // The stored accidental chosen again neither rewrites nor re-sorts.
    if (accidental != -1 && accidental != note->accidental() + 2 && note->setAccidental(accidental - 2))
        chord->sortNotes();
    // Radio 1 becomes stem direction 1, radio 2 becomes -1 and radio 0 becomes 0.
    if (stem != -1)
        chord->setStemDirection(stem == 1 ? 1 : stem == 2 ? -1 : 0);
    if (invertStem != 2)
        chord->setStemInverted(invertStem == 1);
    // The slash is written only on grace chords; other chords in the selection are left as they
    // are.
    if (graceSlash != 2 && chord->isGrace())
        chord->setGraceSlash(graceSlash == 1);
    // Non-beamable chords keep their beam mode, even when the radio is set.
    if (beam != -1 && isBeamable(*chord))
        chord->setBeamMode(beam - 1);
    // Ties and their side are written only on notes of non-grace chords.
    if (!chord->isGrace()) {
        if (tie != 2)
            note->setTied(tie == 1);
        if (tieSide != -1)
            note->setTiePlacement(placementOf(tieSide));
    }
    if (slurSide != -1)
        chord->setSlurPlacement(placementOf(slurSide));
    if (slurStart != 2)
        chord->setSlurStart(slurStart == 1);
    if (slur != 2)
        chord->setArticulation(slurBit, slur == 1);
    // Each non-mixed box sets or clears its bit, while mixed boxes keep the chord's bit. Example:
    // bits 0x21 with accent (0x08) checked, staccatissimo (0x01) unchecked and the rest mixed give
    // (0x21 | 0x08) & ~0x01 = 0x28.
    int bits = chord->articulations();
    for (int i = 0; i < 6; ++i)
        if (articulations[i] != 2)
            setBit(bits, articulationBits[i], articulations[i] == 1);
    chord->setArticulations(bits);
    // Grace chords return here, so their arpeggio and arpeggio type are never written.
    if (chord->isGrace())
        return true;
    if (arpeggio != 2)
        note->setArpeggio(arpeggio == 1);
    if (arpeggioType != -1)
        note->setArpeggioType(arpeggioType);
    return true;
}

void UiNoteDlg::aboutToApply()
{
    // An accidental changes the sound of a written pitch by four semitones
    // at most, which the watch's window around it holds already.
    fretWatch.emplace(0);
    for (int i = 0; i < elementList().count(); ++i) {
        const MnChord* chord = static_cast<const MnNote*>(elementList().element(i))->chord();
        fretWatch->watchMeasure(chord ? chord->measure() : nullptr);
    }
    // A note that sounds another pitch no longer holds the tie into the
    // next, and a tie asked for holds only from a note of the same pitch.
    words.emplace();
    for (int i = 0; i < elementList().count(); ++i) {
        const MnNote* note = static_cast<const MnNote*>(elementList().element(i));
        // repitched uses the same test applyToElement uses before rewriting the accidental. A
        // mixed tie (2) counts as neither tying nor untying.
        const bool repitched = accidental != -1 && accidental != note->accidental() + 2;
        const bool tying = tie == 1 && !note->isTied();
        const bool untying = tie == 0 && note->isTied();
        // The tie watch takes the chord even when it is a grace chord or lies in no measure,
        // unlike the syllable keeper below.
        if (repitched || tying)
            tieWatch.watch(note->chord());
        const MnChord* chord = note->chord();
        // A note with no pitch or tie change, no chord, a grace chord or no measure gives the
        // keeper no span.
        if (!(repitched || tying || untying) || !chord || chord->isGrace() || !chord->measure())
            continue;
        // A note held on from the chord before sings that chord's syllable.
        const MnChord* heldFrom = untying ? chord->previousChord() : nullptr;
        // When untying, the span starts at the previous chord if there is one; otherwise it starts
        // at this chord. By default it ends where this chord stops sounding.
        const int start = heldFrom ? heldFrom->staffTime() : chord->staffTime();
        int end = chord->staffTime() + chord->soundingDuration();
        // Another pitch carries to the bar line and may strike again the
        // notes held on from the ones it reaches, up to the next measure's
        // first.
        if (repitched) {
            // The span runs to the bar line and on through the chord after the voice's last chord
            // in this measure. E.g. a measure starting at 1000 with length 500 ends at 1500; a
            // next chord at 1500 sounding 200 moves the end to 1700.
            const MnMeasure* measure = chord->measure();
            end = measure->startTime() + measure->length();
            const BcArray<MnChord*>& chords = measure->voiceChords(chord->voice());
            // A voice with no chords in the measure gets no extension past the bar line.
            const MnChord* after = chords.isEmpty() ? nullptr : chords[chords.count() - 1]->nextChord();
            if (after)
                end = std::max(end, after->staffTime() + after->soundingDuration());
        }
        // The span is given for the whole staff, not for one voice.
        words->watch(chord->measure()->staff(), start, end);
    }
}

void UiNoteDlg::appliedToAll()
{
    // The chords gathered in aboutToApply are settled here. The keeper's result is passed to
    // tellTakenOut, and the keeper is then dropped so the next round starts empty.
    tieWatch.settle();
    if (words)
        EdSyllableKeeper::tellTakenOut(words->keepWordsOnTheirNotes());
    words.reset();
}

void UiNoteDlg::applied()
{
    // Without a preceding aboutToApply, fretWatch is empty and nothing is told; once told, it is
    // dropped.
    if (fretWatch)
        fretWatch->tell();
    fretWatch.reset();
}

void UiNoteDlg::exchange(UiDataExchange& dx)
{
    dx.radio(accidentalGroup, accidental);
    dx.radio(stemGroup, stem);
    dx.check(invertCheck, invertStem);
    dx.check(slashCheck, graceSlash);
    dx.radio(beamGroup, beam);
    dx.check(tieCheck, tie);
    dx.radio(tieSideGroup, tieSide);
    dx.check(slurCheck, slur);
    dx.radio(slurSideGroup, slurSide);
    dx.check(slurStartCheck, slurStart);
    for (int i = 0; i < 6; ++i)
        dx.check(articulationChecks[i], articulations[i]);
    dx.check(arpeggioCheck, arpeggio);
    dx.radio(arpeggioTypeGroup, arpeggioType);
    // Runs after every exchange, so enabled and shown states follow the values just moved.
    enableGroups();
}

void UiNoteDlg::enableGroups()
{
    UiControlHost& h = host();
    // The slash controls are shown when any selected chord is a grace chord (1, or 2 when mixed).
    h.show(slashPicture, grace != 0);
    h.show(slashCheck, grace != 0);
    // The beam controls are enabled when any chord is beamable, mixed included; applyToElement
    // still skips chords that are not.
    bool beams = beamable != 0;
    for (int id : {int(beamBox), 1080, 1081, 1082, 1109, 1008, 1009, 1010, 1011, 1015})
        h.enable(id, beams);
    // Tie and arpeggio controls are disabled only when every chord is a grace chord. With a mixed
    // selection they stay enabled, and applyToElement skips the grace ones.
    bool graceOnly = grace == 1;
    for (int id : {int(tieBox), int(tiePicture), int(tieCheck)})
        h.enable(id, !graceOnly);
    // Side and type controls stay enabled while their check is on or mixed; only an unchecked
    // value disables them.
    for (int id : {1084, 1086, 1014, 1012, 1013})
        h.enable(id, !graceOnly && tie != 0);
    for (int id : {int(arpeggioBox), int(arpeggioPicture), int(arpeggioCheck)})
        h.enable(id, !graceOnly);
    for (int id : {1099, 1100, 1101, 1016, 1017, 1018})
        h.enable(id, !graceOnly && arpeggio != 0);
    for (int id : {1105, 1106, 1019, 1020, 1021, int(slurStartPicture), int(slurStartCheck)})
        h.enable(id, slur != 0);
}

void UiNoteDlg::notified(int controlId, UiControlHost::Notification what)
{
    if (what != UiControlHost::clicked)
        return;
    // Pictures and radios that pick an index of a radio member.
    struct Choice
    {
        int id;
        // A member pointer lets one static table serve whichever dialog receives the click.
        int UiNoteDlg::*member;
        int index;
    };
    // Each index is reachable from its picture and its radio; accidental index 5 has only the
    // control 1070.
    static const Choice choices[] = {
        {1063, &UiNoteDlg::accidental, 0}, {1002, &UiNoteDlg::accidental, 0},
        {1064, &UiNoteDlg::accidental, 1}, {1000, &UiNoteDlg::accidental, 1},
        {1065, &UiNoteDlg::accidental, 2}, {1001, &UiNoteDlg::accidental, 2},
        {1067, &UiNoteDlg::accidental, 3}, {1003, &UiNoteDlg::accidental, 3},
        {1068, &UiNoteDlg::accidental, 4}, {1004, &UiNoteDlg::accidental, 4},
        {1070, &UiNoteDlg::accidental, 5},
        {1005, &UiNoteDlg::stem, 0}, {1078, &UiNoteDlg::stem, 1}, {1006, &UiNoteDlg::stem, 1},
        {1079, &UiNoteDlg::stem, 2}, {1007, &UiNoteDlg::stem, 2},
        {1008, &UiNoteDlg::beam, 0}, {1080, &UiNoteDlg::beam, 1}, {1009, &UiNoteDlg::beam, 1},
        {1081, &UiNoteDlg::beam, 2}, {1010, &UiNoteDlg::beam, 2}, {1082, &UiNoteDlg::beam, 3},
        {1011, &UiNoteDlg::beam, 3}, {1109, &UiNoteDlg::beam, 4}, {1015, &UiNoteDlg::beam, 4},
        {1014, &UiNoteDlg::tieSide, 0}, {1084, &UiNoteDlg::tieSide, 1}, {1012, &UiNoteDlg::tieSide, 1},
        {1086, &UiNoteDlg::tieSide, 2}, {1013, &UiNoteDlg::tieSide, 2},
        {1019, &UiNoteDlg::slurSide, 0}, {1105, &UiNoteDlg::slurSide, 1}, {1020, &UiNoteDlg::slurSide, 1},
        {1106, &UiNoteDlg::slurSide, 2}, {1021, &UiNoteDlg::slurSide, 2},
        {1099, &UiNoteDlg::arpeggioType, 0}, {1016, &UiNoteDlg::arpeggioType, 0},
        {1100, &UiNoteDlg::arpeggioType, 1}, {1017, &UiNoteDlg::arpeggioType, 1},
        {1101, &UiNoteDlg::arpeggioType, 2}, {1018, &UiNoteDlg::arpeggioType, 2},
    };
    // Pictures and boxes that toggle a check member.
    struct Toggle
    {
        int picture, check;
        int* member;
    };
    // Not static, because the rows point into this dialog's own members. Picture 0 marks a row
    // without a picture, which the test below skips.
    const Toggle toggles[] = {
        {0, invertCheck, &invertStem},       {slashPicture, slashCheck, &graceSlash},
        {tiePicture, tieCheck, &tie},        {1088, slurCheck, &slur},
        {slurStartPicture, slurStartCheck, &slurStart}, {arpeggioPicture, arpeggioCheck, &arpeggio},
        {articulationPictures[0], articulationChecks[0], &articulations[0]},
        {articulationPictures[1], articulationChecks[1], &articulations[1]},
        {articulationPictures[2], articulationChecks[2], &articulations[2]},
        {articulationPictures[3], articulationChecks[3], &articulations[3]},
        {articulationPictures[4], articulationChecks[4], &articulations[4]},
        {articulationPictures[5], articulationChecks[5], &articulations[5]},
    };
    bool handled = false;
    // The first matching choice wins; the toggles are consulted only when no choice matched.
    for (const Choice& choice : choices) {
        if (choice.id == controlId) {
            this->*choice.member = choice.index;
            handled = true;
            break;
        }
    }
    for (const Toggle& toggle : toggles) {
        if (!handled && (toggle.check == controlId || (toggle.picture != 0 && toggle.picture == controlId))) {
            *toggle.member = toggled(*toggle.member);
            handled = true;
        }
    }
    if (!handled)
        return;
    // Members are pushed to the controls, which also reruns enableGroups, before the change is
    // applied.
    updateData(false);
    apply(true);
}
