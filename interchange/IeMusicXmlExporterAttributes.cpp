// The furniture of a measure in a MusicXML export: the "attributes" of a
// staff definition (divisions, key, time, clef) and the measure's left and
// right barlines with repeats, endings, segno and coda.

#include "interchange/IeMusicXmlExporter.h"

#include "foundation/BcString.h"
#include "foundation/BcXmlFiler.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureMeter.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"

namespace
{
struct TimeSymbol
{
    const char* symbol;
    int beats;
    int beatType;
};

// By time-signature code; the two signs name their meter with a symbol.
const TimeSymbol timeSymbols[] = {
    {"common", 4, 4}, {nullptr, 4, 4}, {nullptr, 2, 2}, {"cut", 2, 2}, {nullptr, 2, 4},  {nullptr, 3, 4},
    {nullptr, 6, 8},  {nullptr, 9, 8}, {nullptr, 3, 8}, {nullptr, 6, 4}, {nullptr, 12, 8},
};

struct ClefSign
{
    const char* sign;
    int line;
};

// By clef code: treble, bass, alto, tenor, percussion (on no line).
const ClefSign clefSigns[] = {{"G", 2}, {"F", 4}, {"C", 3}, {"C", 4}, {"percussion", 0}};

// Bar style at the right of a measure by its barline code; a start repeat
// shows at the start of the next measure instead.
const char* const rightBarStyles[] = {"regular", "light-light", "light-heavy", "light-heavy", nullptr, "light-heavy"};

const char* const stepNames[7] = {"C", "D", "E", "F", "G", "A", "B"};

bool opensRepeatAfter(int barline)
{
    return barline == MnBarlineStartRepeat || barline == MnBarlineEndStartRepeat;
}

// "1, 2" for a mask of the endings 1 and 2.
BcString endingNumbers(int mask)
{
    BcString numbers;
    for (int ending = 1; ending <= 10; ++ending) {
        if (!(mask & (1 << (ending - 1))))
            continue;
        if (!numbers.isEmpty())
            numbers.append(BcString(", "));
        numbers.append(BcString(ending));
    }
    return numbers;
}

void addEmpty(BcXmlFiler& filer, const char* name)
{
    if (filer.addElement(name))
        filer.goToParent();
}
} // namespace

IeMusicXmlExporter::WrittenTime IeMusicXmlExporter::writtenTime(const MnMeasure* measure)
{
    // A pickup or another short bar is written under the meter around it,
    // not as a meter of its own length; so is a bar longer than its sign.
    if (measure)
        measure = mnMeterMeasure(measure);
    const MnStaff* staff = measure ? measure->staff() : nullptr;
    const int code = staff ? staff->definitionAt(measure->startTime(), false)->time() : MnTimeCommon;
    const TimeSymbol& shown = timeSymbols[mnIsTimeSignatureType(code) ? code : MnTimeCommon];
    if (!measure)
        return {shown.beats, shown.beatType, shown.symbol};
    int codeBeats = 0;
    int codeBeatTicks = 0;
    mnTimeSignatureMeter(code, codeBeats, codeBeatTicks);
    // A first or last measure in the sign's own beats is a pickup or its
    // complement, written under the sign.
    const bool edge = staff && (measure->index() == 1 || measure->index() == staff->measureCount()) &&
                      measure->beatTicks() == codeBeatTicks;
    int beats = 0;
    int beatType = 0;
    if (edge || !mnOwnLengthMeter(measure, code, beats, beatType))
        return {shown.beats, shown.beatType, shown.symbol};
    return {beats, beatType, nullptr};
}

int IeMusicXmlExporter::partKeyNumber(const MnStaffDefinition* definition) const
{
    if (staffNumber < 1 || stavesInPart < 2)
        return 0;
    const bool change = definition->isKindOf(MnStaffChange::staticClass());
    const MnStaff* staff = change ? static_cast<const MnStaffChange*>(definition)->staff()
                                  : static_cast<const MnStaff*>(definition);
    const MnScore* score = staff ? staff->score() : nullptr;
    const int first = staff ? staff->index() - (staffNumber - 1) : -1;
    if (!score || first < 0 || first + stavesInPart > score->staffCount())
        return 0;
    const int time = change ? static_cast<const MnStaffChange*>(definition)->startTime() : 0;
    bool agree = true;
    for (int s = first; s < first + stavesInPart; ++s)
        agree = agree && score->staff(s)->definitionAt(time, false)->key() == definition->key();
    if (!agree)
        return staffNumber;
    if (staffNumber == 1)
        return 0;
    // The first staff's key, written without a number, stands for this one
    // too where it is written at the same time.
    const MnStaffDefinition* top = score->staff(first)->definitionAt(time, true);
    const bool topWritesKey = top && (!top->isKindOf(MnStaffChange::staticClass()) || top->changesKey());
    return topWritesKey ? -1 : staffNumber;
}

void IeMusicXmlExporter::writeAttributes(BcXmlFiler& filer, int divisions, MnStaffDefinition* definition,
                                         const WrittenTime* time)
{
    const bool initial = definition && !definition->isKindOf(MnStaffChange::staticClass());
    const int clef = definition ? definition->clef() : MnClefTreble;
    const bool clefShown = definition && (initial || definition->changesClef()) && mnIsClef(clef);
    // The further staves of a part take the part's divisions and meters from
    // its first staff, and its key where they share it: they say their
    // clefs, and a key of their own.
    const bool lowerStaff = staffNumber >= 2;
    const int keyNumber = definition && (initial || definition->changesKey()) ? partKeyNumber(definition) : -1;
    const bool keyShown = definition && (initial || definition->changesKey()) && keyNumber >= 0;
    if ((!definition && !time) || (lowerStaff && !clefShown && !keyShown) || !filer.addElement("attributes"))
        return;
    if (initial && !lowerStaff)
        filer.addTextElementInt("divisions", divisions);
    if (keyShown) {
        filer.addElement("key");
        if (keyNumber > 0)
            filer.setAttribute("number", keyNumber);
        filer.addTextElementInt("fifths", definition->key());
        filer.goToParent();
    }
    const int code = definition ? definition->time() : MnTimeCommon;
    const bool timeChanges = !lowerStaff && (time || (definition && (initial || definition->changesTime())));
    if (timeChanges && (time || mnIsTimeSignatureType(code)) && filer.addElement("time")) {
        const WrittenTime row = time ? *time : WrittenTime{timeSymbols[code].beats, timeSymbols[code].beatType,
                                                           timeSymbols[code].symbol};
        if (row.symbol)
            filer.setAttribute("symbol", row.symbol);
        filer.addTextElementInt("beats", row.beats);
        filer.addTextElementInt("beat-type", row.beatType);
        filer.goToParent();
    }
    const MnStaff* staff = initial && definition->isKindOf(MnStaff::staticClass())
                               ? static_cast<const MnStaff*>(definition)
                               : nullptr;
    const bool tablature = staff && staff->tablature();
    if (tablature)
        filer.addTextElementInt("staves", 2);
    else if (initial && staffNumber == 1)
        filer.addTextElementInt("staves", stavesInPart);
    if (clefShown && filer.addElement("clef")) {
        filer.setAttribute("number", lowerStaff ? staffNumber : 1);
        filer.addTextElement("sign", clefSigns[clef].sign);
        if (clefSigns[clef].line > 0)
            filer.addTextElementInt("line", clefSigns[clef].line);
        filer.goToParent();
    }
    if (tablature)
        writeTablatureDetails(filer, staff);
    filer.goToParent();
}

void IeMusicXmlExporter::writeTablatureDetails(BcXmlFiler& filer, const MnStaff* staff)
{
    const MnTablature* tablature = staff->tablature();
    if (filer.addElement("clef")) {
        filer.setAttribute("number", 2);
        filer.addTextElement("sign", "TAB");
        filer.addTextElementInt("line", 5);
        filer.goToParent();
    }
    if (!filer.addElement("staff-details"))
        return;
    filer.setAttribute("number", 2);
    const int strings = tablature->stringCount();
    filer.addTextElementInt("staff-lines", strings);
    // The file counts lines from the bottom: its line 1 is the lowest
    // string, the tablature's last.
    for (int line = 1; line <= strings; ++line) {
        const MnTablature::Tuning& tuning = tablature->tuning(strings - line);
        if (!filer.addElement("staff-tuning"))
            continue;
        filer.setAttribute("line", line);
        filer.addTextElement("tuning-step", stepNames[tuning.step >= 0 && tuning.step < 7 ? tuning.step : 0]);
        if (tuning.accidental != 0)
            filer.addTextElementInt("tuning-alter", tuning.accidental);
        filer.addTextElementInt("tuning-octave", tuning.octave);
        filer.goToParent();
    }
    if (tablature->isCapoOn())
        filer.addTextElementInt("capo", tablature->capoFret());
    filer.goToParent();
}

void IeMusicXmlExporter::writeBarline(BcXmlFiler& filer, MnMeasure* measure)
{
    writeBarlineSide(filer, measure, true);
    writeBarlineSide(filer, measure, false);
}

void IeMusicXmlExporter::writeBarlineSide(BcXmlFiler& filer, MnMeasure* measure, bool left)
{
    const MnStaff* staff = measure ? measure->staff() : nullptr;
    if (!staff)
        return;
    // Segno, coda and endings belong to the whole score: the first part
    // carries them.
    const bool first = staff->index() == 0;
    const int mask = measure->voltaMask() & MnVoltaMaskBits;
    // An ending of several measures starts at its first and stops at its
    // last.
    const MnMeasure* after = measure->nextMeasure();
    const bool ending = first && mask != 0 &&
                        (left ? !measure->continuesVolta() : !(after && after->continuesVolta()));
    const BcString numbers = ending ? endingNumbers(mask) : BcString();

    if (left) {
        const bool segno = first && measure->repeatMarker() == MnRepeatMarkerSegno;
        const bool coda = first && measure->repeatMarker() == MnRepeatMarkerCoda;
        const MnMeasure* before = measure->previousMeasure();
        const bool repeatStarts = before && opensRepeatAfter(before->barline());
        if (!(ending || coda || segno || repeatStarts) || !filer.addElement("barline"))
            return;
        filer.setAttribute("location", "left");
        // The names the jumps' sounds go to.
        if (segno)
            filer.setAttribute("segno", "segno");
        if (coda)
            filer.setAttribute("coda", "coda");
        if (repeatStarts)
            filer.addTextElement("bar-style", "heavy-light");
        if (segno)
            addEmpty(filer, "segno");
        if (coda)
            addEmpty(filer, "coda");
        if (ending && filer.addElement("ending")) {
            filer.setAttribute(BcString("number"), numbers);
            filer.setAttribute("type", "start");
            filer.setElementText(measure->voltaText(false));
            filer.goToParent();
        }
        if (repeatStarts && filer.addElement("repeat")) {
            filer.setAttribute("direction", "forward");
            filer.goToParent();
        }
        filer.goToParent();
        return;
    }

    const int barline = measure->barline();
    const char* style = mnIsBarline(barline) ? rightBarStyles[barline] : "regular";
    if ((!style && !ending) || !filer.addElement("barline"))
        return;
    filer.setAttribute("location", "right");
    if (style)
        filer.addTextElement("bar-style", style);
    if (ending && filer.addElement("ending")) {
        filer.setAttribute(BcString("number"), numbers);
        filer.setAttribute("type", measure->isVoltaClosed() ? "stop" : "discontinue");
        filer.goToParent();
    }
    if ((barline == MnBarlineEndRepeat || barline == MnBarlineEndStartRepeat) && filer.addElement("repeat")) {
        filer.setAttribute("direction", "backward");
        // Twice, unless the file says otherwise.
        if (measure->repeatCount() != 2)
            filer.setAttribute("times", measure->repeatCount());
        filer.goToParent();
    }
    filer.goToParent();
}
