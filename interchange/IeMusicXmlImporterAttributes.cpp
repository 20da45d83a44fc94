// Attributes of a measure: divisions, the part's staves and their names,
// time signatures, clefs and keys.

#include "interchange/IeMusicXmlImporter.h"

#include "foundation/BcXmlReader.h"
#include "interchange/IeMusicXmlImporterElements.h"
#include "interchange/IeScorePart.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnGeneralMidi.h"
#include "model/MnGrandStaff.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTicks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct TimeRow
{
    int beats;
    int beatType;
    int code;
};

// Every other pair becomes the common-time code.
const TimeRow timeRows[] = {
    {2, 2, MnTime2_2}, {2, 4, MnTime2_4}, {3, 4, MnTime3_4}, {3, 8, MnTime3_8},  {4, 4, MnTime4_4},
    {6, 8, MnTime6_8}, {6, 4, MnTime6_4}, {9, 8, MnTime9_8}, {12, 8, MnTime12_8},
};

int timeCode(int beats, int beatType)
{
    for (const TimeRow& row : timeRows) {
        if (row.beats == beats && row.beatType == beatType)
            return row.code;
    }
    return MnTimeCommon;
}

// The beats of a time: a number, or a sum of them ("3+2").
bool isBeatCount(const BcString& text)
{
    const std::string written = text.toNarrow(BcString::utf8CodePage);
    size_t start = 0;
    for (;;) {
        const size_t plus = written.find('+', start);
        int term = 0;
        if (!BcNumberText::readInteger(written.substr(start, plus - start).c_str(), term))
            return false;
        if (plus == std::string::npos)
            return true;
        start = plus + 1;
    }
}

// The clef of a sign on a staff line (1, the bottom line, to 5); -1 for
// one the score does not hold (a soprano or baritone clef, a treble clef
// on the bottom line).
int clefCode(const BcString& sign, int line)
{
    if (sign == u"percussion")
        return MnClefPercussion;
    if (sign == u"G" && line == 2)
        return MnClefTreble;
    if (sign == u"F" && line == 4)
        return MnClefBass;
    if (sign == u"C" && line == 3)
        return MnClefAlto;
    if (sign == u"C" && line == 4)
        return MnClefTenor;
    return -1;
}

// The line a sign stands on when the file gives none: the treble clef's
// G on the second, the bass clef's F on the fourth, the alto clef's C on
// the third; 0 for a sign without one.
int customaryLine(const BcString& sign)
{
    if (sign == u"G")
        return 2;
    if (sign == u"F")
        return 4;
    if (sign == u"C")
        return 3;
    return 0;
}

std::string trimmed(const BcString& text)
{
    std::string narrow = text.toNarrow(BcString::utf8CodePage);
    const size_t first = narrow.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return narrow.substr(first, narrow.find_last_not_of(" \t\r\n") - first + 1);
}

// The ticks of one pair of a time signature: its beats ("3", or "3+2" for
// a composite beat) of the beat type; 0 for a pair that gives no length
// (no digits, a beat type that is no note value) or one past any measure.
long long meterTicksOf(const std::string& beats, int beatType)
{
    if (beatType <= 0 || MnTicksPerWhole % beatType != 0)
        return 0;
    long long count = 0;
    size_t from = 0;
    while (from <= beats.size()) {
        const size_t plus = std::min(beats.find('+', from), beats.size());
        const std::string term = beats.substr(from, plus - from);
        if (term.empty() || term.size() > 4 || term.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        count += std::stoll(term);
        from = plus + 1;
    }
    const long long ticks = count * (MnTicksPerWhole / beatType);
    return ticks <= MnMaxMeasureTicks ? ticks : 0;
}

// The definition exactly at the time, made when the staff has none there.
MnStaffDefinition* definitionMadeAt(MnStaff* staff, int time)
{
    MnStaffDefinition* there = staff->definitionAt(time, true);
    if (there)
        return there;
    if (!staff->insertStaffChange(time))
        return nullptr;
    return staff->definitionAt(time, true);
}
} // namespace

void IeMusicXmlImporter::readAttributes(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex,
                                        int position)
{
    IeScorePart* part = scoreParts[partIndex];
    BcString text;
    // A divisions that is no number is damage, not a missing value: every
    // duration of the part would be read in another unit. A fraction
    // ("1.5") is a unit of its own, kept exactly.
    if (reader.current->firstChild("divisions")) {
        reader.getElementText("divisions", text);
        int divisions = 0;
        int denominator = 1;
        if (!readDivisions(text, divisions, denominator)) {
            BcString detail("divisions ");
            detail.append(text);
            detail.append(inPart(partIndex));
            refuse(detail);
            return;
        }
        part->divisions = divisions;
        part->divisionsDenominator = denominator;
    }
    if (part->staffCount == 0 && !setUpStaves(reader, sheet, partIndex, measureIndex))
        return;
    // The transposition follows the key in the element's order, but the
    // key it comes with is written for it.
    const bool transposes = reader.current->firstChild("transpose") != nullptr;
    if (transposes && !readTranspose(reader, partIndex))
        return;
    const bool keyGiven = reader.current->firstChild("key") != nullptr;

    ieForEachChild(reader, [&](BcXmlElement* child) {
        if (ieIsNamed(child, "time"))
            readTime(reader, sheet, partIndex, measureIndex, position > 0);
        else if (ieIsNamed(child, "clef"))
            readClef(reader, sheet, partIndex, measureIndex, position);
        else if (ieIsNamed(child, "key"))
            readKey(reader, sheet, partIndex, measureIndex, position);
        else if (ieIsNamed(child, "staff-details"))
            readStaffDetails(reader, sheet, partIndex, measureIndex);
        else if (ieIsNamed(child, "measure-style") && child->firstChild("multiple-rest"))
            // The score shows each measure of the rest as a measure of its
            // own, and says so.
            leaveOut(BcString("Multi-measure rests, shown measure by measure"), partIndex, measureIndex, 1,
                     LeftOutKind::notKept);
        return errorText.isEmpty();
    });
    // A new transposition alone re-pitches the key written before it on
    // each staff (C major where the part wrote none).
    if (transposes && !keyGiven && errorText.isEmpty()) {
        for (int number = 1; number <= part->fileStaves && number <= IeScorePart::maxFileStaves; ++number)
            applyKey(sheet, partIndex, measureIndex, position, part->writtenFifths[number], number);
    }
}

namespace
{
// The steps of the scale that an interval of semitones most often spans,
// for a transpose element that gives no diatonic count.
int stepsOfSemitones(int semitones)
{
    static constexpr int steps[12] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
    const int octaves = semitones >= 0 ? semitones / 12 : -((11 - semitones) / 12);
    return 7 * octaves + steps[semitones - 12 * octaves];
}
} // namespace

bool IeMusicXmlImporter::readTranspose(BcXmlReader& reader, int partIndex)
{
    IeScorePart* part = scoreParts[partIndex];
    BcXmlElement* attributes = reader.current;
    // One interval for the part: the score cannot show its staves at
    // different concert offsets, and a numbered transpose of a part's
    // staves gives each the same interval in practice.
    BcXmlElement* transpose = attributes->firstChild("transpose");
    reader.current = transpose;
    int chromatic = 0;
    int diatonic = 0;
    int octaves = 0;
    BcString chromaticText;
    const bool hasChromatic = reader.getElementText("chromatic", chromaticText);
    double exactChromatic = 0.0;
    const bool wholeChromatic = hasChromatic && BcNumberText::readDecimal(chromaticText, exactChromatic) &&
                                BcNumberText::readInteger(chromaticText, chromatic) && exactChromatic == chromatic;
    const bool hasDiatonic = ieElementNumber(reader, "diatonic", diatonic);
    ieElementNumber(reader, "octave-change", octaves);
    reader.current = attributes;
    // Past four octaves an interval is damage, and a fraction of a
    // semitone is no pitch the score holds: either would re-pitch every
    // note of the part without a word.
    constexpr int widest = 48;
    const bool sane = std::abs(chromatic) <= widest && std::abs(diatonic) <= widest && std::abs(octaves) <= 4;
    if ((hasChromatic && !wholeChromatic) || !sane) {
        BcString detail("transpose ");
        detail.append(hasChromatic ? chromaticText : BcString(chromatic));
        detail.append(inPart(partIndex));
        refuse(detail);
        return false;
    }
    if (!hasDiatonic)
        diatonic = stepsOfSemitones(chromatic);
    part->transposeSemitones = chromatic + 12 * octaves;
    part->transposeSteps = diatonic + 7 * octaves;
    part->shownAtConcertPitch = part->shownAtConcertPitch || part->transposeSemitones != 0;
    return true;
}

bool IeMusicXmlImporter::readDivisions(const BcString& text, int& divisions, int& denominator)
{
    double value = 0.0;
    if (!BcNumberText::readDecimal(text, value) || !(value > 0.0) || value > maxDivisions)
        return false;
    // Up to three decimals: finer fractions are no unit a writer means, and
    // the tick products stay within 64 bits.
    for (int scale = 1; scale <= 1000; scale *= 10) {
        const double scaled = value * scale;
        const double whole = std::round(scaled);
        if (std::fabs(scaled - whole) > 1e-6 * scale || whole < 1.0)
            continue;
        const long long gcd = std::gcd(static_cast<long long>(whole), static_cast<long long>(scale));
        const long long numerator = static_cast<long long>(whole) / gcd;
        if (numerator > maxDivisions)
            return false;
        divisions = static_cast<int>(numerator);
        denominator = static_cast<int>(scale / gcd);
        return true;
    }
    return false;
}

bool IeMusicXmlImporter::setUpStaves(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex)
{
    MnScore* score = sheet->score();
    IeScorePart* part = scoreParts[partIndex];
    int staffCount = 1;
    BcString text;
    bool clamped = false;
    if (reader.getElementText("staves", text) && BcNumberText::readInteger(text, staffCount, &clamped)) {
        if (clamped || staffCount < 1 || staffCount > maxStavesPerPart) {
            BcString detail("staves ");
            detail.append(text);
            detail.append(inPart(partIndex));
            refuse(detail);
            return false;
        }
    }
    // A staff of the TAB clef is the tablature of a staff of the part, not
    // a staff of its own (IeScorePart::setFileStaves).
    static_assert(maxStavesPerPart <= IeScorePart::maxFileStaves, "a tablature mask bit per staff");
    const int fileStaves = staffCount;
    unsigned tablatureMask = 0;
    if (reader.current && ieIsNamed(reader.current, "attributes")) {
        for (const BcXmlElement* clef = reader.current->firstChild("clef"); clef; clef = clef->nextSibling("clef")) {
            const BcXmlElement* sign = clef->firstChild("sign");
            if (!sign || !sign->text() || std::strcmp(sign->text(), "TAB") != 0)
                continue;
            int number = 1;
            if (const char* given = clef->attribute("number"))
                ieReadNumber(given, number);
            if (number >= 1 && number <= fileStaves)
                tablatureMask |= 1u << number;
        }
    }
    staffCount = part->setFileStaves(fileStaves, tablatureMask);
    // The score's first staff goes to the first part that gets staves,
    // whichever part that is; the others append theirs, so no two parts
    // ever share a staff.
    bool anyStaves = false;
    for (int i = 0; i < scoreParts.count(); ++i)
        anyStaves = anyStaves || scoreParts[i]->staffCount > 0;
    const int firstStaff = anyStaves ? score->staffCount() : 0;
    for (int j = 0; j < staffCount; ++j) {
        if (firstStaff + j < score->staffCount())
            continue;
        const long long cells = (long long)(score->staffCount() + 1) * score->staff(0)->measureCount();
        if (score->staffCount() >= MnMaxRecordCount || cells > maxMeasureCells) {
            BcString detail("staves ");
            detail.append(BcString(score->staffCount() + 1));
            detail.append(inPart(partIndex));
            detail.append(BcString(", more measures than the score can hold"));
            refuse(detail);
            return false;
        }
        score->insertStaff(score->staffCount());
        firstVoices.add(-1);
        secondVoices.add(-1);
    }
    part->firstStaff = firstStaff;
    part->staffCount = staffCount;
    for (int number = 1; number <= fileStaves; ++number) {
        if (!part->isTablature(number))
            continue;
        MnStaff* owner = score->staff(firstStaff + part->staffInScore(number) - 1);
        if (!owner->tablature())
            owner->setTablature(new MnTablature(owner));
    }
    if (part->program >= 0) {
        // A program of one of the named instruments is that instrument;
        // any other is kept as the program itself.
        const int instrument = programInstrumentCode(part->program);
        for (int j = 0; j < staffCount; ++j)
            score->part(firstStaff + j)->setInstrument(instrument);
    }

    // A part of several staves (a keyboard's hands, an organ's manuals and
    // pedal) is one instrument on them, whatever its sound, inside a group
    // of the part list or not: its own brace carries its name
    // (MnGrandStaff.h).
    if (staffCount >= 2) {
        MnPartGroup* group = score->addPartGroup(firstStaff, staffCount);
        if (group) {
            group->setBracketType(0);
            group->setName(part->name);
            group->relayout();
            group->setAbbreviation(part->abbreviation);
        }
        // Without a name or a keyboard's sound the brace is a group of
        // players to the score, and the part would be written back as a
        // part per staff.
        if (!group || mnGrandStaffOf(score, firstStaff) != group)
            leaveOut(BcString("Parts of several staves that the score keeps as a part per staff"), partIndex,
                     measureIndex, 1, LeftOutKind::notKept);
        return true;
    }
    // Laid out once all the parts are read: each layout would measure the
    // words of every staff read before.
    MnPart* staffPart = score->part(firstStaff);
    partsNamed = staffPart->setName(part->name, false) || partsNamed;
    staffPart->setAbbreviation(part->abbreviation);
    return true;
}

void IeMusicXmlImporter::readTime(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex,
                                  bool afterNotes)
{
    // A time of several pairs (3/8+2/4) or a composite beat (3+2/8) is one
    // the score cannot hold; its text names it in the message.
    BcString label;
    int pairs = 0;
    bool plain = true;
    int beats = 0;
    int beatType = 0;
    // The length of the whole meter; -1 once a pair gives none.
    long long ticks = 0;
    const BcXmlElement* time = reader.current;
    for (const BcXmlElement* b = time->firstChild("beats"); b; b = b->nextSibling("beats")) {
        const BcXmlElement* t = b->nextSibling("beat-type");
        BcString beatsText;
        BcString typeText;
        // A pair that is no number counts as a missing one.
        int typeNumber = 0;
        if (!t || !ieFirstText(b, beatsText) || !ieFirstText(t, typeText) || !isBeatCount(beatsText) ||
            !BcNumberText::readInteger(typeText, typeNumber))
            break;
        const std::string beatsDigits = trimmed(beatsText);
        plain = plain && !beatsDigits.empty() && beatsDigits.find_first_not_of("0123456789") == std::string::npos;
        const long long pairTicks = meterTicksOf(beatsDigits, typeNumber);
        ticks = pairTicks > 0 && ticks >= 0 ? ticks + pairTicks : -1;
        if (pairs++ == 0) {
            BcNumberText::readInteger(beatsText, beats);
            beatType = typeNumber;
        } else {
            label.append(BcString("+"));
        }
        label.append(BcString((beatsDigits + "/" + trimmed(typeText)).c_str()));
    }
    if (pairs == 0)
        return;
    TimeSignature read;
    read.written = label;
    read.writtenTicks = std::max(ticks, 0LL);
    read.code = pairs == 1 && plain ? timeCode(beats, beatType) : MnTimeCommon;
    if (read.code != MnTimeCommon) {
        // The signs are the symbol of the meter they stand for.
        if (read.code == MnTime4_4 && ieAttributeIs(reader, "symbol", "common"))
            read.code = MnTimeCommon;
        else if (read.code == MnTime2_2 && ieAttributeIs(reader, "symbol", "cut"))
            read.code = MnTimeCut;
    } else {
        read.foreign = label;
    }
    // A meter changes at a bar line: one written after the notes of its
    // measure starts with the next measure, and the notes already read keep
    // their measure. One written at the measure's start (after a backup to
    // it, for the part's other staff) is the measure's own.
    if (afterNotes) {
        if (static_cast<int>(timesForNextMeasure.size()) <= partIndex)
            timesForNextMeasure.resize(static_cast<size_t>(scoreParts.count()));
        read.waiting = true;
        timesForNextMeasure[static_cast<size_t>(partIndex)] = read;
        return;
    }
    applyTime(sheet, partIndex, measureIndex, read, notesInMeasure);
}

void IeMusicXmlImporter::applyTime(MnSheetMusic* sheet, int partIndex, int measureIndex, const TimeSignature& read,
                                   bool keepMeasures)
{
    const int code = read.code;
    const BcString& label = read.foreign;
    const BcString& written = read.written;
    if (static_cast<int>(foreignTimes.size()) <= partIndex)
        foreignTimes.resize(static_cast<size_t>(scoreParts.count()));
    if (static_cast<int>(meterTicks.size()) <= partIndex)
        meterTicks.resize(static_cast<size_t>(scoreParts.count()));
    BcString& foreign = foreignTimes[static_cast<size_t>(partIndex)];
    foreign = label;
    meterTicks[static_cast<size_t>(partIndex)] = read.writtenTicks;

    MnStaff* staff = sheet->score()->staff(scoreParts[partIndex]->firstStaff);
    // Every staff has the meter of its measure's column. Where a part read
    // before holds music, that meter stays: re-barring would move its notes
    // across bar lines. This part's notes that do not fit are counted under
    // its own time signature.
    if (measureIndex < firstFreeMeasure) {
        if (measureIndex < staff->measureCount() && label.isEmpty()) {
            const int held = staff->definitionAt(staff->measureStartTime(measureIndex), false)->time();
            if (!mnIsSameMeter(held, code))
                foreign = written;
        }
        return;
    }
    // Either way the time signature goes to every staff of the score. Where
    // the measure holds notes read already, only the signs change: the
    // measures are fitted to the meter one by one, and no note moves.
    if (keepMeasures) {
        MnScore* score = sheet->score();
        for (int s = 0; s < score->staffCount(); ++s) {
            MnStaff* each = score->staff(s);
            if (measureIndex >= each->measureCount())
                continue;
            const int start = each->measureStartTime(measureIndex);
            if (each->definitionAt(start, false)->time() == code)
                continue;
            if (MnStaffDefinition* there = measureIndex == 0 ? each : definitionMadeAt(each, start))
                there->setTimeType(code);
        }
    } else if (measureIndex == 0) {
        staff->setTime(code);
    } else if (measureIndex < staff->measureCount()) {
        const int start = staff->measureStartTime(measureIndex);
        if (staff->definitionAt(start, false)->time() != code) {
            if (MnStaffDefinition* there = definitionMadeAt(staff, start))
                there->setTime(code);
        }
    }
    fitMeasureToMeter(sheet->score(), partIndex, measureIndex);
}

int IeScorePart::setFileStaves(int count, unsigned tabMask)
{
    fileStaves = count;
    tablatures = tabMask;
    pairedTablatures = 0;
    const auto isTab = [&](int n) { return n >= 1 && n <= count && (tabMask >> n & 1u) != 0; };
    // A tablature beside a staff of notes holds that staff's number, negated,
    // until the staves of the score are counted.
    unsigned partnered = 0;
    for (int n = 1; n <= count; ++n) {
        if (!isTab(n))
            continue;
        for (int partner : {n - 1, n + 1}) {
            if (partner >= 1 && partner <= count && !isTab(partner) && (partnered >> partner & 1u) == 0) {
                partnered |= 1u << partner;
                pairedTablatures |= 1u << n;
                scoreStaves[n] = -partner;
                break;
            }
        }
    }
    int staves = 0;
    for (int n = 1; n <= count; ++n) {
        if (!repeatsStaff(n))
            scoreStaves[n] = ++staves;
    }
    for (int n = 1; n <= count; ++n) {
        if (repeatsStaff(n))
            scoreStaves[n] = scoreStaves[-scoreStaves[n]];
    }
    return staves;
}

void IeMusicXmlImporter::readClef(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex,
                                  int position)
{
    const IeScorePart* part = scoreParts[partIndex];
    int number = 1;
    ieAttributeNumber(reader, "number", number);
    // A clef of a staff the part does not have would land on another part's;
    // a tablature shows its own.
    const int inScore = part->staffInScore(number);
    if (inScore == 0 || part->isTablature(number))
        return;
    BcString sign;
    if (!reader.getElementText("sign", sign))
        return;
    // A line that is missing or no number is the sign's own.
    int line = customaryLine(sign);
    ieElementNumber(reader, "line", line);
    // A clef the score does not hold (a soprano clef, a sign on no line of
    // the staff) is shown as the treble clef, and named: its notes keep
    // their pitches but stand elsewhere on the staff than the file shows.
    int clef = clefCode(sign, line);
    if (clef < 0) {
        leaveOut(BcString("Clefs the score does not hold, shown as treble clefs"), partIndex, measureIndex, 1,
                 LeftOutKind::notKept);
        clef = MnClefTreble;
    }
    // A treble clef an octave down (a guitar's or a tenor's part): the score
    // has no clef an octave off, so its notes stand an octave from where the
    // file shows them.
    int octaveChange = 0;
    if (ieElementNumber(reader, "clef-octave-change", octaveChange) && octaveChange != 0 &&
        clef != MnClefPercussion)
        leaveOut(BcString("Clefs an octave down or up, shown without the octave"), partIndex, measureIndex, 1,
                 LeftOutKind::notKept);
    MnStaff* staff = sheet->score()->staff(part->firstStaff + inScore - 1);
    if (measureIndex == 0 && position == 0) {
        staff->setClef(clef);
        for (int i = 0; i < staff->changeCount(); ++i)
            staff->change(i)->setClef(clef);
        return;
    }
    if (measureIndex >= staff->measureCount())
        return;
    const long long time = (long long)staff->measureStartTime(measureIndex) + position;
    if (!MnStaffChange::isChangeTime(time > INT_MAX ? 0 : static_cast<int>(time)))
        return;
    const int at = static_cast<int>(time);
    const int old = staff->definitionAt(at, false)->clef();
    if (old == clef)
        return;
    // A change made earlier for another reason (a time signature of another
    // part) must not bring the old clef back.
    if (MnStaffDefinition* there = definitionMadeAt(staff, at))
        staff->setClefOnward(there, clef);
}

void IeMusicXmlImporter::readKey(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex,
                                 int position)
{
    int fifths = 0;
    // A key of other steps (a non-traditional key) or of more than seven
    // sharps or flats: the staff keeps the key before it, and the notes
    // their pitches; the user is told.
    const bool counted = ieElementNumber(reader, "fifths", fifths);
    if (!counted || !mnIsKeySignature(fifths)) {
        if (counted || reader.current->firstChild("key-step"))
            leaveOut(BcString("Key signatures the score cannot hold"), partIndex, measureIndex, 1,
                     LeftOutKind::notKept);
        return;
    }
    int number = 0;
    if (ieAttributeNumber(reader, "number", number) && number < 1)
        return;
    IeScorePart* part = scoreParts[partIndex];
    if (number == 0)
        std::fill(std::begin(part->writtenFifths), std::end(part->writtenFifths), fifths);
    else if (number <= IeScorePart::maxFileStaves)
        part->writtenFifths[number] = fifths;
    applyKey(sheet, partIndex, measureIndex, position, fifths, number);
    // The score shows every key it holds, and holds no mode: a major key
    // (or one of no mode) is what it writes back.
    if (ieAttributeIs(reader, "print-object", "no"))
        leaveOut(BcString("Hidden key signatures, shown"), partIndex, measureIndex, 1, LeftOutKind::notKept);
    BcString modeText;
    if (reader.getElementText("mode", modeText)) {
        const std::string mode = trimmed(modeText);
        if (!mode.empty() && mode != "major" && mode != "none")
            leaveOut(BcString("Modes of keys other than major"), partIndex, measureIndex, 1, LeftOutKind::notKept);
    }
}

namespace
{
// Sets the key from the time on (the start of the staff at 0). Notes the
// measure has read already keep their pitch: a key read after a backup
// must not change what the other voice wrote.
void setKeyFrom(MnStaff* staff, int measureIndex, int time, int fifths)
{
    const int old = staff->definitionAt(time, false)->key();
    if (old == fifths)
        return;
    MnMeasure* measure = staff->measure(measureIndex);
    std::vector<std::pair<MnNote*, int>> readNotes;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        for (int c = 0; c < chords.count(); ++c) {
            for (int n = 0; n < chords[c]->noteCount(); ++n)
                readNotes.emplace_back(chords[c]->note(n), chords[c]->note(n)->effectiveAccidental());
        }
    }
    MnStaffDefinition* there = time == 0 ? staff : definitionMadeAt(staff, time);
    if (!there)
        return;
    staff->setKeyOnward(there, fifths);
    for (const auto& [note, alteration] : readNotes) {
        if (note->effectiveAccidental() != alteration)
            note->setAlteration(alteration);
    }
}
} // namespace

void IeMusicXmlImporter::applyKey(MnSheetMusic* sheet, int partIndex, int measureIndex, int position,
                                  int writtenFifths, int number)
{
    IeScorePart* part = scoreParts[partIndex];
    // The key sounds moved by the part's interval: a fifth is four steps
    // and seven semitones, so the interval is 7c - 12d fifths away. Past
    // seven sharps or flats the enharmonic key stands in.
    int fifths = writtenFifths + 7 * part->transposeSemitones - 12 * part->transposeSteps;
    while (fifths > 7)
        fifths -= 12;
    while (fifths < -7)
        fifths += 12;
    if (!mnIsKeySignature(fifths))
        return;
    // A key belongs to its own part: a transposing instrument's key must not
    // re-pitch the parts around it. A number names one staff of the part.
    int first = 0;
    int end = part->staffCount;
    if (number != 0) {
        const int inScore = part->staffInScore(number);
        // A tablature beside its staff takes that staff's key; a tablature
        // of its own is a staff with its key.
        if (inScore == 0 || part->repeatsStaff(number))
            return;
        first = inScore - 1;
        end = inScore;
    }
    for (int s = first; s < end; ++s) {
        MnStaff* staff = sheet->score()->staff(part->firstStaff + s);
        if (measureIndex >= staff->measureCount())
            continue;
        // A key changes where it is written, as a clef does; one written
        // after the measure's music starts the next measure, where a
        // reader that makes that measure later still finds it.
        const int start = measureIndex == 0 ? 0 : staff->measureStartTime(measureIndex);
        if (position > 0 && position >= staff->measure(measureIndex)->length()) {
            part->keysForNextMeasure.resize(static_cast<size_t>(part->staffCount), IeScorePart::noKeyWaiting);
            part->keysForNextMeasure[static_cast<size_t>(s)] = fifths;
            continue;
        }
        const long long time = (long long)start + std::max(position, 0);
        if (time != 0 && !MnStaffChange::isChangeTime(time > INT_MAX ? 0 : static_cast<int>(time)))
            continue;
        setKeyFrom(staff, measureIndex, static_cast<int>(time), fifths);
    }
}

void IeMusicXmlImporter::applyWaitingKeys(MnSheetMusic* sheet, int partIndex, int measureIndex)
{
    IeScorePart* part = scoreParts[partIndex];
    for (size_t s = 0; s < part->keysForNextMeasure.size(); ++s) {
        const int fifths = part->keysForNextMeasure[s];
        part->keysForNextMeasure[s] = IeScorePart::noKeyWaiting;
        MnStaff* staff = sheet->score()->staff(part->firstStaff + static_cast<int>(s));
        if (fifths == IeScorePart::noKeyWaiting || measureIndex >= staff->measureCount())
            continue;
        setKeyFrom(staff, measureIndex, measureIndex == 0 ? 0 : staff->measureStartTime(measureIndex), fifths);
    }
}
