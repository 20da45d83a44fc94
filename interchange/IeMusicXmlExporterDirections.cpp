// The directions of a MusicXML export: the starting tempo's metronome,
// dynamic marks, hairpins, octave lines, pedals and the repeat-jump words,
// each in a "direction" of its own.

#include "interchange/IeMusicXmlExporter.h"

#include "foundation/BcString.h"
#include "foundation/BcXmlFiler.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnMeasure.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTempo.h"
#include "model/MnTicks.h"

#include <algorithm>

namespace
{
// Staff position of the middle line: marks above it are placed above.
constexpr double middleLine = -4.0;

const char* const dynamicMarks[] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};

const char* const jumpWords[] = {nullptr, "Fine", "To Coda", "D.C. al Fine", "D.S. al Fine", "D.C. al Coda",
                                 "D.S. al Coda"};

// The sound of each jump as the score's playback takes it: the end of the
// piece after a jump back, the jumps back to the start or to the segno, and
// the jump ahead to the coda, named as the bar lines name the signs.
const struct
{
    const char* attribute;
    const char* value;
} jumpSounds[] = {{nullptr, nullptr},    {"fine", "yes"},        {"tocoda", "coda"},
                  {"dacapo", "yes"},     {"dalsegno", "segno"},  {"dacapo", "yes"},
                  {"dalsegno", "segno"}};

// The name of an undotted beat for the metronome; null for a length that
// no note value names.
const char* beatName(int ticks)
{
    static const struct
    {
        int ticks;
        const char* name;
    } names[] = {
        {4 * MnTicksPerWhole, "long"}, {2 * MnTicksPerWhole, "breve"}, {MnTicksPerWhole, "whole"},
        {MnTicksHalf, "half"},         {MnTicksQuarter, "quarter"},    {MnTicksEighth, "eighth"},
        {MnTicksSixteenth, "16th"},    {MnTicks32nd, "32nd"},          {MnTicks64th, "64th"},
    };
    for (const auto& row : names) {
        if (row.ticks == ticks)
            return row.name;
    }
    return nullptr;
}

// What a line of the staff writes where it starts and where it ends.
enum LineTimes
{
    writesNothing = 0,
    writesAtStart = 1,
    writesAtEnd = 2,
};

// The octave shift as the file names it: a line below the staff counts
// down however its kind reads.
int octaveShiftOf(const MnLine* line)
{
    return static_cast<const MnOctave*>(line)->pitchShift();
}

int lineTimesOf(const MnLine* line)
{
    if (line->isKindOf(MnDynamic::staticClass())) {
        if (line->kind() >= MnDynamicPPP && line->kind() <= MnDynamicFFF)
            return writesAtStart;
        return MnDynamic::isHairpin(line->kind()) ? writesAtStart | writesAtEnd : writesNothing;
    }
    if (line->isKindOf(MnOctave::staticClass()))
        return octaveShiftOf(line) != 0 ? writesAtStart | writesAtEnd : writesNothing;
    if (line->isKindOf(MnPedal::staticClass()))
        return writesAtStart | writesAtEnd;
    return writesNothing;
}

// Where a line's stop is written. A pedal's stands at the last note it
// holds, where files mark the release and where a reader lets the pedal go
// after that note: at the first voice's chord that ends with the pedal, when
// one does and it starts in the pedal without grace notes ahead of it (which
// would take the stop and hold nothing). Any other stop stands at the end.
long long stopTimeOf(const MnLine* line)
{
    const long long end = (long long)line->start() + line->length();
    const MnStaff* staff = line->staff();
    if (!line->isKindOf(MnPedal::staticClass()) || line->length() <= 0 || !staff)
        return end;
    const MnMeasure* measure = staff->measureAtTime(int(end - 1));
    if (!measure)
        return end;
    const long long start = measure->startTime();
    const BcArray<MnChord*>& chords = measure->voiceChords(0);
    for (int c = 0; c < chords.count(); ++c) {
        const MnChord* chord = chords[c];
        const long long at = start + chord->time();
        if (chord->isGrace() || at + chord->soundingDuration() != end)
            continue;
        const bool graced = c > 0 && chords[c - 1]->isGrace() && chords[c - 1]->time() == chord->time();
        return at >= line->start() && !graced ? at : end;
    }
    return end;
}

const char* placementOf(const MnLine* line)
{
    return line->position().y > middleLine ? "above" : "below";
}

// Opens "direction" with its placement and its "direction-type"; true when
// both were added, the cursor then on the type.
bool openDirection(BcXmlFiler& filer, const char* placement)
{
    if (!filer.addElement("direction"))
        return false;
    filer.setAttribute("placement", placement);
    if (filer.addElement("direction-type"))
        return true;
    filer.goToParent();
    return false;
}

// Closes the type and the direction; a direction of a staff of a part of
// two (0 for none) names its staff.
void closeDirection(BcXmlFiler& filer, int staffNumber = 0)
{
    filer.goToParent();
    if (staffNumber > 0)
        filer.addTextElementInt("staff", staffNumber);
    filer.goToParent();
}

// The starting tempo: the words of the mark ("Tempo di valse") beside its
// metronome figure, and the tempo a player plays it at, in quarters per
// minute, as our own playback does whether the figure shows or not.
void writeTempo(BcXmlFiler& filer, const MnTempo* tempo)
{
    const int beat = tempo->beatUnit();
    const char* name = tempo->showsMetronome() ? beatName(beat) : nullptr;
    bool dotted = false;
    if (tempo->showsMetronome() && !name && beat % 3 == 0) {
        name = beatName(beat / 3 * 2);
        dotted = name != nullptr;
    }
    // A metronome without its beat is not one the file can hold.
    const bool hasWords = tempo->term() >= 0 || !tempo->customText().isEmpty();
    const bool direction = (hasWords || name) && openDirection(filer, "above");
    if (direction && hasWords)
        filer.addTextElementString("words", tempo->text());
    // Words and a metronome take a direction-type each.
    if (direction && name && (!hasWords || (filer.goToParent() && filer.addElement("direction-type"))) &&
        filer.addElement("metronome")) {
        filer.addTextElement("beat-unit", name);
        if (dotted && filer.addElement("beat-unit-dot"))
            filer.goToParent();
        filer.addTextElementInt("per-minute", tempo->beatsPerMinute());
        filer.goToParent();
    }
    if (direction)
        filer.goToParent();
    // Without words or a figure the sound stands alone in the measure.
    if (filer.addElement("sound")) {
        const long long perQuarter = (long long)tempo->beatsPerMinute() * beat;
        if (perQuarter % MnTicksQuarter == 0)
            filer.setAttribute("tempo", int(perQuarter / MnTicksQuarter));
        else
            filer.setAttribute("tempo", double(perQuarter) / MnTicksQuarter);
        filer.goToParent();
    }
    if (direction)
        filer.goToParent();
}

void writeLine(BcXmlFiler& filer, const MnLine* line, bool atStart, bool atEnd, int staffNumber)
{
    if (line->isKindOf(MnDynamic::staticClass())) {
        const int kind = line->kind();
        if (kind >= MnDynamicPPP && kind <= MnDynamicFFF) {
            if (!atStart || !openDirection(filer, placementOf(line)))
                return;
            if (filer.addElement("dynamics")) {
                if (filer.addElement(dynamicMarks[kind]))
                    filer.goToParent();
                filer.goToParent();
            }
            closeDirection(filer, staffNumber);
            return;
        }
        if (!MnDynamic::isHairpin(kind) || !openDirection(filer, placementOf(line)))
            return;
        const bool crescendo = kind == MnDynamicCrescendoHairpin;
        if (filer.addElement("wedge")) {
            filer.setAttribute("type", atStart ? (crescendo ? "crescendo" : "diminuendo") : "stop");
            // The open end of the hairpin.
            if (crescendo ? atEnd : atStart)
                filer.setAttribute("spread", 20);
            filer.goToParent();
        }
        closeDirection(filer, staffNumber);
    } else if (line->isKindOf(MnOctave::staticClass())) {
        const int shift = octaveShiftOf(line);
        if (shift == 0 || !openDirection(filer, shift > 0 ? "above" : "below"))
            return;
        if (filer.addElement("octave-shift")) {
            filer.setAttribute("type", !atStart ? "stop" : shift > 0 ? "down" : "up");
            if (atStart)
                filer.setAttribute("size", shift == 1 || shift == -1 ? 8 : 15);
            filer.goToParent();
        }
        closeDirection(filer, staffNumber);
    } else if (line->isKindOf(MnPedal::staticClass())) {
        if (!openDirection(filer, placementOf(line)))
            return;
        if (filer.addElement("pedal")) {
            filer.setAttribute("type", atStart ? "start" : "stop");
            // A reader draws the line from the start to the stop only when
            // both say so.
            const int kind = line->kind();
            const bool drawsLine = kind != MnPedalSignRelease && kind != MnPedalSign;
            if (atStart || drawsLine)
                filer.setAttribute("line", drawsLine ? "yes" : "no");
            if (atStart)
                filer.setAttribute("sign", kind <= MnPedalSign ? "yes" : "no");
            filer.goToParent();
        }
        closeDirection(filer, staffNumber);
    }
}
} // namespace

void IeMusicXmlExporter::indexDirections(const MnStaff* staff)
{
    if (staff == directionsStaff && MnCache::isCurrent(directionsStamp))
        return;
    directionsStaff = staff;
    directionsStamp = MnCache::currentStamp();
    lineTimes.clear();
    directionTimes.clear();
    octaveSpans.clear();
    const BcArray<MnLine*>& lines = staff->lineArray();
    for (int i = 0; i < lines.count(); ++i) {
        const MnLine* line = lines[i];
        if (line->isKindOf(MnOctave::staticClass()))
            octaveSpans.push_back({line->start(), (long long)line->start() + line->length(), octaveShiftOf(line)});
        const int times = lineTimesOf(line);
        if (times & writesAtStart)
            lineTimes.push_back({line->start(), i});
        // A line whose stop falls at its start writes both at once.
        const long long stop = stopTimeOf(line);
        if ((times & writesAtEnd) && stop != line->start())
            lineTimes.push_back({stop, i});
    }
    std::sort(lineTimes.begin(), lineTimes.end());
    for (const auto& entry : lineTimes)
        directionTimes.push_back(entry.first);
    const MnScore* score = staff->score();
    if (staff->index() == 0 && score && score->tempoCount() > 0 && score->tempo(0)->showsMetronome())
        directionTimes.push_back(0);
    std::sort(directionTimes.begin(), directionTimes.end());
    directionTimes.erase(std::unique(directionTimes.begin(), directionTimes.end()), directionTimes.end());
}

int IeMusicXmlExporter::octaveShiftAt(const MnChord* chord)
{
    const MnMeasure* measure = chord ? chord->measure() : nullptr;
    const MnStaff* staff = measure ? measure->staff() : nullptr;
    if (!staff)
        return 0;
    indexDirections(staff);
    const long long time = (long long)measure->startTime() + chord->time();
    int shift = 0;
    for (const OctaveSpan& span : octaveSpans) {
        if (span.start <= time && time < span.end)
            shift = span.shift;
    }
    return shift;
}

void IeMusicXmlExporter::directionTimesIn(const MnStaff* staff, long long from, long long to,
                                          std::vector<long long>& times)
{
    times.clear();
    if (!staff)
        return;
    indexDirections(staff);
    for (auto at = std::lower_bound(directionTimes.begin(), directionTimes.end(), from);
         at != directionTimes.end() && *at < to; ++at)
        times.push_back(*at);
}

void IeMusicXmlExporter::writeDirections(BcXmlFiler& filer, MnStaff* staff, int time)
{
    if (!staff)
        return;
    indexDirections(staff);
    const MnScore* score = staff->score();
    const bool first = staff->index() == 0;
    if (time == 0 && first && score && score->tempoCount() > 0)
        writeTempo(filer, score->tempo(0));

    const BcArray<MnLine*>& lines = staff->lineArray();
    const std::pair<long long, int> from{time, -1};
    for (auto at = std::lower_bound(lineTimes.begin(), lineTimes.end(), from);
         at != lineTimes.end() && at->first == time; ++at) {
        const MnLine* line = lines[at->second];
        const bool atStart = line->start() == time;
        const bool atEnd = stopTimeOf(line) == time;
        // A hairpin, octave line or pedal of no length still closes, or
        // the file would leave it open; so does a pedal of one note.
        if (atStart && atEnd && (lineTimesOf(line) & writesAtEnd)) {
            writeLine(filer, line, true, false, staffNumber);
            writeLine(filer, line, false, true, staffNumber);
        } else {
            writeLine(filer, line, atStart, atEnd, staffNumber);
        }
    }
}

void IeMusicXmlExporter::writeJump(BcXmlFiler& filer, const MnMeasure* measure)
{
    // The score's jumps: the first part carries them.
    const int jump = measure->repeatJump();
    if (measure->staff()->index() == 0 && jump != MnRepeatJumpNone && mnIsRepeatJump(jump) &&
        openDirection(filer, "above")) {
        filer.addTextElement("words", jumpWords[jump]);
        filer.goToParent();
        // What a player follows: the words are only for the eye.
        if (filer.addElement("sound")) {
            filer.setAttribute(jumpSounds[jump].attribute, jumpSounds[jump].value);
            filer.goToParent();
        }
        filer.goToParent();
    }
}
