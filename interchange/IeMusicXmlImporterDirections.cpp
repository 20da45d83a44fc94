// Directions (the starting tempo, dynamics, hairpins, octave lines and
// pedals) and the part groups' brackets.

#include "interchange/IeMusicXmlImporter.h"

#include "foundation/BcXmlReader.h"
#include "interchange/IeMusicXmlImporterElements.h"
#include "interchange/IePartGroup.h"
#include "interchange/IeScorePart.h"
#include "model/MnChord.h"
#include "model/MnChordOnsets.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnMeasure.h"
#include "model/MnOctave.h"
#include "model/MnPartGroup.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <string>

namespace
{
// The first line of the class in the list on the staff; null for none.
MnLine* firstOpenLine(const EdSelection& lines, const BcClass* lineClass, const MnStaff* staff)
{
    for (int i = 0; i < lines.count(); ++i) {
        MnElement* element = lines.element(i);
        if (element->isKindOf(lineClass) && static_cast<MnLine*>(element)->staff() == staff)
            return static_cast<MnLine*>(element);
    }
    return nullptr;
}

// The metronome of the reader's direction, in the first direction-type that
// has one; null for none.
const BcXmlElement* metronomeOf(const BcXmlElement* direction)
{
    for (const BcXmlElement* type = direction->firstChild("direction-type"); type;
         type = type->nextSibling("direction-type")) {
        if (const BcXmlElement* metronome = type->firstChild("metronome"))
            return metronome;
    }
    return nullptr;
}

// The beat unit and count of the reader's metronome element; false for a
// unit the tempo mark does not count or a count that is no number.
bool readMetronome(BcXmlReader& reader, int& ticks, int& bpm)
{
    BcString unit;
    if (!reader.getElementText("beat-unit", unit) || !ieElementNumber(reader, "per-minute", bpm))
        return false;
    ticks = unit == u"half" ? 120960 : unit == u"quarter" ? 60480 : unit == u"eighth" ? 30240 : 0;
    if (ticks == 0)
        return false;
    if (reader.current->firstChild("beat-unit-dot"))
        ticks = ticks * 3 / 2;
    return true;
}

// The reader stands on a direction at the piece's start: its metronome,
// and the words beside it ("Tempo di valse"), which may each have a
// direction-type of their own, make the starting tempo; without a
// metronome, the tempo its sound plays at (in quarters a minute, 0 for
// none) does. True when a metronome set it.
bool readStartingTempo(BcXmlReader& reader, MnScore* score, double soundQuarters)
{
    BcXmlElement* direction = reader.current;
    BcString words;
    bool hasWords = false;
    for (const BcXmlElement* type = direction->firstChild("direction-type"); type;
         type = type->nextSibling("direction-type")) {
        if (!hasWords && type->firstChild("words")) {
            reader.current = const_cast<BcXmlElement*>(type);
            hasWords = reader.getElementText("words", words) && !words.isEmpty();
            reader.current = direction;
        }
    }
    const BcXmlElement* metronome = metronomeOf(direction);
    int ticks = 0;
    int bpm = 0;
    if (metronome) {
        reader.current = const_cast<BcXmlElement*>(metronome);
        const bool counted = readMetronome(reader, ticks, bpm);
        reader.current = direction;
        if (!counted)
            return false;
    } else if (soundQuarters >= 1.0 && soundQuarters <= MnMaxBeatsPerMinute) {
        ticks = MnTicksQuarter;
        bpm = static_cast<int>(std::lround(soundQuarters));
    } else {
        return false;
    }
    MnTempo* tempo = score->tempo(0);
    const bool unitChanged = tempo->beatUnit() != ticks && tempo->setBeatUnit(ticks);
    const bool bpmChanged = tempo->beatsPerMinute() != bpm && tempo->setBeatsPerMinute(bpm);
    const bool textChanged = hasWords && tempo->customText() != words;
    if (textChanged) {
        tempo->setTerm(-1);
        tempo->setCustomText(words);
    }
    if (unitChanged || bpmChanged || textChanged)
        tempo->buildTempoText();
    return metronome != nullptr;
}

// The jump that a direction's words name ("D.S. al Coda", "To Coda",
// "Fine"), MnRepeatJumpNone for any other words. A jump back without a
// destination ("D.C.") plays to the end, as one to the Fine does where
// there is none; plain, when given, tells those words, which the score shows as a
// jump to the Fine.
int jumpOfWords(const BcString& words, bool* plain = nullptr)
{
    const std::string text = words.toNarrow(BcString::utf8CodePage);
    std::string key;
    for (char c : text) {
        if (c != '.' && c != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const struct
    {
        const char* words;
        int jump;
        bool plain;
    } jumps[] = {
        {"dsalcoda", MnRepeatJumpDalSegnoAlCoda, false}, {"dalsegnoalcoda", MnRepeatJumpDalSegnoAlCoda, false},
        {"dsalfine", MnRepeatJumpDalSegnoAlFine, false}, {"dalsegnoalfine", MnRepeatJumpDalSegnoAlFine, false},
        {"ds", MnRepeatJumpDalSegnoAlFine, true},        {"dalsegno", MnRepeatJumpDalSegnoAlFine, true},
        {"dcalcoda", MnRepeatJumpDaCapoAlCoda, false},   {"dacapoalcoda", MnRepeatJumpDaCapoAlCoda, false},
        {"dcalfine", MnRepeatJumpDaCapoAlFine, false},   {"dacapoalfine", MnRepeatJumpDaCapoAlFine, false},
        {"dc", MnRepeatJumpDaCapoAlFine, true},          {"dacapo", MnRepeatJumpDaCapoAlFine, true},
        {"tocoda", MnRepeatJumpToCoda, false},           {"fine", MnRepeatJumpFine, false},
    };
    for (const auto& entry : jumps) {
        if (key == entry.words) {
            if (plain)
                *plain = entry.plain;
            return entry.jump;
        }
    }
    return MnRepeatJumpNone;
}

int dynamicKindOf(const BcXmlElement* dynamics)
{
    static const char* names[] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
    for (int kind = 0; kind < 8; ++kind) {
        if (dynamics->firstChild(names[kind]))
            return kind;
    }
    return -1;
}
} // namespace

void IeMusicXmlImporter::placeOnSide(MnLine* line, int side)
{
    if (side == sideUnsaid)
        return;
    line->staff()->placeOnSide(line, side == sideAbove);
    sidedLines.add(line);
}

void IeMusicXmlImporter::shortenOpenLines(MnStaff* staff, const BcClass* lineClass, int time)
{
    for (int i = 0; i < openLines.count(); ++i) {
        MnElement* element = openLines.element(i);
        if (!element->isKindOf(lineClass))
            continue;
        auto* line = static_cast<MnLine*>(element);
        if (line->staff() == staff && line->start() < time && time < line->start() + line->length())
            line->setLength(time - line->start());
    }
}

void IeMusicXmlImporter::holdStaves(int partIndex, BcArray<MnStaff*>& held, MnScore* score)
{
    const IeScorePart* part = scoreParts[partIndex];
    for (int s = part->firstStaff; s >= 0 && s < part->firstStaff + part->staffCount && s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        if (!staff->isReconcilingSuspended()) {
            staff->setReconcilingSuspended(true);
            held.add(staff);
        }
    }
}

void IeMusicXmlImporter::settleMeasure(MnStaff* staff, MnMeasure* measure)
{
    const int start = measure->startTime();
    const int end = start + measure->length();
    BcArray<int> onsets;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
        addChordOnsets(measure, voice, onsets);
    const BcArray<MnLine*>& lines = static_cast<const MnStaff*>(staff)->lineArray();
    BcArray<MnLine*> astray;
    int first = 0;
    int last = 0;
    staff->linesStartingIn(start, end, first, last);
    for (int i = first; i < last; ++i) {
        const int time = lines[i]->start();
        if (time >= start && time < end && !onsets.isEmpty() && onsets.indexOf(time) < 0)
            astray.add(lines[i]);
    }
    // The latest first: of two lines of a class that meet on one onset, the
    // one written nearer to it stays.
    for (int i = astray.count() - 1; i >= 0; --i) {
        MnLine* line = astray[i];
        const int time = line->start();
        int target = onsets[onsets.count() - 1];
        for (int k = 0; k < onsets.count(); ++k) {
            if (onsets[k] > time) {
                target = onsets[k];
                break;
            }
        }
        bool taken = false;
        staff->linesStartingIn(target, target + 1, first, last);
        for (int k = first; k < last && !taken; ++k)
            taken = lines[k] != line && lines[k]->isKindOf(line->dynamicClass()) && lines[k]->start() == target;
        if (taken) {
            // An octave line that goes no longer lowers or raises the notes
            // read after it; the one that took its place does.
            if (line->isKindOf(MnOctave::staticClass())) {
                for (OctaveSpan& span : octaveSpans) {
                    if (span.staff == staff->index() + 1 && span.start == time && span.end == LLONG_MAX)
                        span.end = time;
                }
            }
            const int index = lines.indexOf(line);
            if (index >= 0) {
                staff->editableLineArray().removeAt(index);
                delete line;
            }
            continue;
        }
        const int lineEnd = line->end();
        const int length = line->length();
        line->setStart(target, true);
        staff->keepLineSorted(line);
        if (length > 0)
            line->setLength(std::max(lineEnd - target, 0));
    }
    staff->reconcileWithMeasure(measure);
    // The marks were placed before the notes under them were read: they go
    // below the lowest note at their time too, or above the highest, off its
    // ledger lines.
    staff->linesStartingIn(start, end, first, last);
    for (int i = first; i < last; ++i) {
        MnLine* line = lines[i];
        if (line->start() >= start && line->start() < end && line->isKindOf(MnDynamic::staticClass()))
            line->moveTo(line->position());
    }
}

// The mark ppp .. fff that starts at the time on the staff, else null.
static MnDynamic* levelMarkAt(MnStaff* staff, int time)
{
    const BcArray<MnLine*>& lines = staff->lineArray();
    for (int i = 0; i < lines.count(); ++i) {
        if (lines[i]->start() == time && lines[i]->isKindOf(MnDynamic::staticClass())) {
            MnDynamic* mark = static_cast<MnDynamic*>(lines[i]);
            if (MnDynamic::isLevel(mark->kind()))
                return mark;
        }
    }
    return nullptr;
}

void IeMusicXmlImporter::readNavigation(const BcXmlElement* direction, MnScore* score, int partIndex,
                                        int measureIndex, bool atEnd)
{
    // A jump back that names no destination, in words or by its sound
    // alone: the score has none such and shows a jump to the Fine.
    bool plain = false;
    bool segno = false;
    bool coda = false;
    int jump = MnRepeatJumpNone;
    for (const BcXmlElement* type = direction->firstChild("direction-type"); type;
         type = type->nextSibling("direction-type")) {
        segno = segno || type->firstChild("segno");
        coda = coda || type->firstChild("coda");
        for (const BcXmlElement* words = type->firstChild("words"); words && jump == MnRepeatJumpNone;
             words = words->nextSibling("words")) {
            BcString text;
            if (ieFirstText(words, text))
                jump = jumpOfWords(text, &plain);
        }
    }
    // What the sound does tells a coda sign where the music goes to from
    // one that it goes to, and names jumps that no words name.
    const BcXmlElement* sound = direction->firstChild("sound");
    auto soundHas = [&](const char* name) { return sound && sound->attribute(name); };
    if (jump == MnRepeatJumpNone) {
        if (soundHas("dalsegno"))
            jump = MnRepeatJumpDalSegnoAlFine;
        else if (soundHas("dacapo") && sound->attribute("dacapo") == std::string("yes"))
            jump = MnRepeatJumpDaCapoAlFine;
        else if (soundHas("tocoda") || (coda && !soundHas("coda") && atEnd))
            jump = MnRepeatJumpToCoda;
        else if (soundHas("fine"))
            jump = MnRepeatJumpFine;
        plain = jump == MnRepeatJumpDalSegnoAlFine || jump == MnRepeatJumpDaCapoAlFine;
    }
    segno = segno || soundHas("segno");
    const bool codaStarts = soundHas("coda") || (coda && jump != MnRepeatJumpToCoda);
    // A sign at a measure's end marks the next one's start; a jump is
    // made at the end of the measure it stands in.
    const int markedMeasure = atEnd ? measureIndex + 1 : measureIndex;
    if (segno || codaStarts) {
        const int marker = segno ? MnRepeatMarkerSegno : MnRepeatMarkerCoda;
        ieForColumn(score, markedMeasure, [&](MnMeasure* m) { m->setRepeatMarker(marker); });
    }
    if (jump != MnRepeatJumpNone)
        ieForColumn(score, measureIndex, [&](MnMeasure* m) { m->setRepeatJump(jump); });
    if (plain)
        leaveOut(BcString("D.S. and D.C. without a destination, shown as al Fine"), partIndex, measureIndex, 1,
                 LeftOutKind::notKept);
}

double IeMusicXmlImporter::soundTempo(const BcXmlReader& reader)
{
    double quarters = 0.0;
    if (ieIsNamed(reader.current, "sound"))
        return ieAttributeNumber(reader, "tempo", quarters) && quarters > 0.0 ? quarters : 0.0;
    const BcXmlElement* sound = reader.current->firstChild("sound");
    if (!sound)
        return 0.0;
    const char* text = sound->attribute("tempo");
    return text && ieReadNumber(text, quarters) && quarters > 0.0 ? quarters : 0.0;
}

void IeMusicXmlImporter::noteTempo(BcXmlReader& reader, MnScore* score, int partIndex, int measureIndex, int time,
                                   bool firstStaff)
{
    const double sound = soundTempo(reader);
    if (firstStaff && time == 0) {
        if (readStartingTempo(reader, score, startingMetronomeRead ? 0.0 : sound))
            startingMetronomeRead = true;
        return;
    }
    // Later tempos: the score holds one, so they are counted as changes
    // where they change it. Parts that repeat the conductor's tempo count
    // once.
    double quarters = sound;
    if (quarters <= 0.0) {
        const BcXmlElement* metronome = metronomeOf(reader.current);
        if (!metronome)
            return;
        BcXmlElement* direction = reader.current;
        reader.current = const_cast<BcXmlElement*>(metronome);
        int ticks = 0;
        int bpm = 0;
        const bool counted = readMetronome(reader, ticks, bpm);
        reader.current = direction;
        if (!counted)
            return;
        quarters = static_cast<double>(bpm) * ticks / MnTicksQuarter;
    }
    laterTempos.emplace(time, LaterTempo{quarters, partIndex, measureIndex});
}

void IeMusicXmlImporter::noteTempoChanges(MnScore* score)
{
    const MnTempo* tempo = score->tempo(0);
    double inForce = static_cast<double>(tempo->beatsPerMinute()) * tempo->beatUnit() / MnTicksQuarter;
    for (const auto& [time, later] : laterTempos) {
        if (std::fabs(later.quarters - inForce) >= 0.5)
            leaveOut(BcString("Tempo changes"), later.partIndex, later.measureIndex, 1, LeftOutKind::notKept);
        inForce = later.quarters;
    }
}

void IeMusicXmlImporter::nameUnkeptMarks(const BcXmlElement* direction, int partIndex, int measureIndex,
                                         bool tempoWords)
{
    int words = 0;
    int rehearsals = 0;
    int dynamics = 0;
    bool first = true;
    for (const BcXmlElement* type = direction->firstChild("direction-type"); type;
         type = type->nextSibling("direction-type"), first = false) {
        for (const BcXmlElement* w = type->firstChild("words"); w; w = w->nextSibling("words")) {
            BcString text;
            if (ieFirstText(w, text) && !text.isEmpty() && !tempoWords && jumpOfWords(text) == MnRepeatJumpNone)
                ++words;
        }
        for (const BcXmlElement* r = type->firstChild("rehearsal"); r; r = r->nextSibling("rehearsal")) {
            BcString text;
            rehearsals += ieFirstText(r, text) && !text.isEmpty() ? 1 : 0;
        }
        // The first mark of the first direction-type is read.
        for (const BcXmlElement* d = type->firstChild("dynamics"); d; d = d->nextSibling("dynamics"))
            dynamics += first && d == type->firstChild("dynamics") && dynamicKindOf(d) >= 0 ? 0 : 1;
    }
    if (words > 0)
        leaveOut(BcString("Words"), partIndex, measureIndex, words, LeftOutKind::notKept);
    if (rehearsals > 0)
        leaveOut(BcString("Rehearsal marks"), partIndex, measureIndex, rehearsals, LeftOutKind::notKept);
    if (dynamics > 0)
        leaveOut(BcString("Dynamics the score has no mark for"), partIndex, measureIndex, dynamics,
                 LeftOutKind::notKept);
}

void IeMusicXmlImporter::readDirection(BcXmlReader& reader, MnSheetMusic* sheet, int partIndex, int measureIndex,
                                       int position)
{
    MnScore* score = sheet->score();
    // The side of the staff the file puts the direction's marks on; where
    // it names none, the staff's own choice stands.
    const int side = ieAttributeIs(reader, "placement", "above")   ? sideAbove
                     : ieAttributeIs(reader, "placement", "below") ? sideBelow
                                                                   : sideUnsaid;
    int staffNumber = 1;
    ieElementNumber(reader, "staff", staffNumber);
    const IeScorePart* part = scoreParts[partIndex];
    const int inScore = part->staffInScore(staffNumber);
    const long long staffIndex = static_cast<long long>(inScore) + part->firstStaff;
    // A staff the part does not have would be another part's; a tablature
    // beside its staff repeats the staff's marks.
    if (inScore == 0 || staffIndex > score->staffCount() ||
        part->repeatsStaff(staffNumber))
        return;
    MnStaff* staff = score->staff(static_cast<int>(staffIndex) - 1);
    if (measureIndex < 0 || measureIndex >= staff->measureCount())
        return;
    const long long longTime = static_cast<long long>(staff->measure(measureIndex)->startTime()) + position;
    if (longTime > INT_MAX)
        return;
    const int time = static_cast<int>(longTime);
    // Words beside a tempo name it: the first tempo's are its text, and a
    // later one is named as a change where it changes the tempo.
    const bool tempoWords = metronomeOf(reader.current) || soundTempo(reader) >= 1.0;
    noteTempo(reader, score, partIndex, measureIndex, time, staffIndex == 1);
    readNavigation(reader.current, score, partIndex, measureIndex,
                   position >= staff->measure(measureIndex)->length());
    nameUnkeptMarks(reader.current, partIndex, measureIndex, tempoWords);
    if (!reader.findElement("direction-type", 0))
        return;
    const BcXmlElement* type = reader.current;

    if (const BcXmlElement* dynamics = type->firstChild("dynamics")) {
        const int kind = dynamicKindOf(dynamics);
        if (kind >= 0) {
            shortenOpenLines(staff, MnDynamic::staticClass(), time);
            if (MnDynamic* mark = staff->addLine<MnDynamic>(time)) {
                mark->setKind(kind);
                placeOnSide(mark, side);
            }
        }
    }
    if (const BcXmlElement* wedge = type->firstChild("wedge")) {
        reader.current = const_cast<BcXmlElement*>(wedge);
        if (ieAttributeIs(reader, "type", "crescendo") || ieAttributeIs(reader, "type", "diminuendo")) {
            const int kind =
                ieAttributeIs(reader, "type", "crescendo") ? MnDynamicCrescendoHairpin : MnDynamicDiminuendoHairpin;
            shortenOpenLines(staff, MnDynamic::staticClass(), time);
            MnDynamic* hairpin = staff->addLine<MnDynamic>(time);
            if (hairpin)
                hairpin->setKind(kind);
            else if (MnDynamic* mark = levelMarkAt(staff, time); mark && !mark->hairpin())
                hairpin = mark->setHairpin(kind); // "p" and its crescendo
            if (hairpin) {
                placeOnSide(hairpin, side);
                openLines.add(hairpin);
            }
        } else if (ieAttributeIs(reader, "type", "stop")) {
            if (MnLine* hairpin = firstOpenLine(openLines, MnDynamic::staticClass(), staff)) {
                hairpin->setLength(time - hairpin->start());
                openLines.remove(hairpin);
                // The staff holds one dynamic at a time: a hairpin running
                // past a later mark ends where the mark starts.
                const int end = hairpin->start() + hairpin->length();
                if (end < time) {
                    // Measures count from one.
                    const MnMeasure* markMeasure = staff->measureAtTime(end);
                    leaveOut(BcString("Hairpins running past a dynamic mark"), partIndex,
                             markMeasure ? markMeasure->index() - 1 : measureIndex, 1, LeftOutKind::hairpinsAtMark);
                }
            }
        }
        reader.current = const_cast<BcXmlElement*>(type);
    }
    if (const BcXmlElement* shift = type->firstChild("octave-shift")) {
        reader.current = const_cast<BcXmlElement*>(shift);
        const bool up = ieAttributeIs(reader, "type", "up");
        const bool down = ieAttributeIs(reader, "type", "down");
        // An octave shift without a size is one of an octave.
        int size = 8;
        ieAttributeNumber(reader, "size", size);
        if (up || down) {
            int kind = up ? -1 : 1;
            if (size == 15)
                kind *= 2;
            else if (size != 8)
                kind = 1;
            shortenOpenLines(staff, MnOctave::staticClass(), time);
            if (MnOctave* line = staff->addLine<MnOctave>(time)) {
                line->setKind(kind);
                openLines.add(line);
                octaveSpans.push_back({static_cast<int>(staffIndex), time, LLONG_MAX, kind, false});
            }
        } else if (ieAttributeIs(reader, "type", "stop")) {
            MnLine* line = firstOpenLine(openLines, MnOctave::staticClass(), staff);
            OctaveSpan* open = nullptr;
            for (OctaveSpan& span : octaveSpans) {
                if (line && span.staff == staffIndex && span.start == line->start() && span.end == LLONG_MAX &&
                    !span.untilNextNote) {
                    open = &span;
                    break;
                }
            }
            if (line && open && time <= line->start()) {
                // A stop written before the one note the line covers: the
                // line ends with that note.
                open->untilNextNote = true;
            } else if (line) {
                line->setLength(time - line->start());
                openLines.remove(line);
                if (open)
                    open->end = time;
            }
        }
        reader.current = const_cast<BcXmlElement*>(type);
    }
    if (const BcXmlElement* pedalElement = type->firstChild("pedal")) {
        reader.current = const_cast<BcXmlElement*>(pedalElement);
        if (ieAttributeIs(reader, "type", "start")) {
            // A pedal line begins with a hook unless the file asks for the
            // sign; a pedal without a line shows its sign, and the stop adds
            // the release.
            const bool drawsLine = ieAttributeIs(reader, "line", "yes");
            const bool sign = drawsLine ? ieAttributeIs(reader, "sign", "yes") : !ieAttributeIs(reader, "sign", "no");
            if (MnPedal* pedal = staff->addLine<MnPedal>(time)) {
                pedal->setKind(!drawsLine ? MnPedalSign : sign ? MnPedalSignLineHook : MnPedalHookLineHook);
                placeOnSide(pedal, side);
                openLines.add(pedal);
            }
        } else if (ieAttributeIs(reader, "type", "stop")) {
            if (MnLine* pedal = firstOpenLine(openLines, MnPedal::staticClass(), staff)) {
                if (pedal->kind() == MnPedalSign)
                    pedal->setKind(MnPedalSignRelease);
                pedal->setLength(time - pedal->start());
                if (!releasedPedals.contains(pedal))
                    releasedPedals.add(pedal);
            }
        }
        reader.current = const_cast<BcXmlElement*>(type);
    }
    reader.goToParent();
}

void IeMusicXmlImporter::nameGroupsGivingWay()
{
    for (int g = 0; g < partGroups.count(); ++g) {
        const IePartGroup* group = partGroups[g];
        if (group->open || group->partCount != 1 || group->firstPart < 0 || group->firstPart >= scoreParts.count())
            continue;
        // The score holds one group over the same staves: the part's brace,
        // which says all of a brace of the part's name.
        const IeScorePart* part = scoreParts[group->firstPart];
        if (part->staffCount < 2 || (group->symbol == 0 && (group->name.isEmpty() || group->name == part->name)))
            continue;
        leaveOut(BcString("Groups around one part of several staves, shown as its brace"), group->firstPart, 0, 1,
                 LeftOutKind::notKept);
    }
}

void IeMusicXmlImporter::applyPartGroups(MnSheetMusic* sheet)
{
    MnScore* score = sheet->score();
    for (int g = 0; g < partGroups.count(); ++g) {
        const IePartGroup* group = partGroups[g];
        if (group->open || group->firstPart < 0 || group->firstPart >= scoreParts.count())
            continue;
        long long staffCount = 0;
        for (int p = group->firstPart; p < scoreParts.count() && p < group->firstPart + group->partCount; ++p)
            staffCount += scoreParts[p]->staffCount;
        if (staffCount > INT_MAX)
            continue;
        const int firstStaff = scoreParts[group->firstPart]->firstStaff;
        if (!score->canGroupStaves(firstStaff, static_cast<int>(staffCount)))
            continue;
        MnPartGroup* bracket = score->addPartGroup(firstStaff, static_cast<int>(staffCount));
        if (!bracket)
            continue;
        bracket->setBracketType(group->symbol);
        bracket->setName(group->name);
        bracket->relayout();
        bracket->setAbbreviation(group->abbreviation);
    }
}

void IeMusicXmlImporter::endOctaveLinesAt(MnStaff* staff, int staffIndex, long long time, int ticks)
{
    for (OctaveSpan& span : octaveSpans) {
        if (!span.untilNextNote || span.staff != staffIndex || span.start > time)
            continue;
        span.untilNextNote = false;
        span.end = time + ticks;
        for (int i = 0; i < openLines.count(); ++i) {
            MnElement* element = openLines.element(i);
            if (!element->isKindOf(MnOctave::staticClass()))
                continue;
            auto* line = static_cast<MnLine*>(element);
            if (line->staff() != staff || line->start() != span.start)
                continue;
            line->setLength(static_cast<int>(span.end - line->start()));
            openLines.remove(line);
            break;
        }
    }
}
