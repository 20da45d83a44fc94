// The parts of a MusicXML export: one part per staff, or per instrument
// on several staves, walked system by system as the pagination lays
// it out, its measures with their widths, the part's divisions and the two
// voices with a backup between them.

#include "interchange/IeMusicXmlExporter.h"

#include "foundation/BcArray.h"
#include "foundation/BcString.h"
#include "foundation/BcXmlFiler.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnGrandStaff.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureMeter.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTicks.h"

#include <numeric>

// The fewest divisions per quarter in which the ticks are a whole number:
// a divisor of the quarter's ticks.
static long long divisionsHolding(long long ticks)
{
    return MnTicksQuarter / std::gcd(ticks, (long long)MnTicksQuarter);
}

int IeMusicXmlExporter::partDivisions(const MnScore* score, int staffIndex)
{
    if (!score || staffIndex < 0 || staffIndex >= score->staffCount())
        return 1;
    MnCache scope;
    if (score != divisionsScore || !MnCache::isCurrent(divisionsStamp)) {
        // Per measure, the slots of the finest grid on which any staff starts
        // a chord there must be whole divisions: with w slots in a measure
        // of length L, w x quarter / gcd(w x quarter, L). Kept to a divisor of
        // the quarter's ticks, which loses no slot of whole ticks and keeps
        // every later multiple in range.
        long long divisions = 1;
        const MnStaff* lead = score->staff(0);
        for (int i = 0; i < lead->measureCount(); ++i) {
            const MnMeasure* measure = lead->measure(i);
            const long long length = measure->length();
            if (length <= 0)
                continue;
            const long long slots = (long long)measure->divisions(false) * MnTicksQuarter;
            const long long perQuarter = slots / std::gcd(slots, length);
            divisions = std::lcm(divisions, std::gcd(perQuarter, (long long)MnTicksQuarter));
            divisions = std::lcm(divisions, divisionsHolding(length));
        }
        columnDivisions = int(divisions);
        divisionsScore = score;
        divisionsStamp = MnCache::currentStamp();
        divisionsStaff = -1;
    }
    if (staffIndex == divisionsStaff)
        return staffDivisions;
    // The part's own durations come out whole whether or not the grid
    // caught every onset, on each of its staves.
    long long divisions = columnDivisions;
    const int staves = partStaves(score, staffIndex);
    for (int s = staffIndex; s < staffIndex + staves; ++s) {
        const MnStaff* staff = score->staff(s);
        for (int i = 0; i < staff->measureCount(); ++i) {
            const MnMeasure* measure = staff->measure(i);
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c) {
                    const int ticks = chords[c]->soundingDuration();
                    if (ticks > 0)
                        divisions = std::lcm(divisions, divisionsHolding(ticks));
                }
            }
        }
        // So are the times of the directions written between the notes.
        std::vector<long long> times;
        directionTimesIn(staff, 0, (long long)staff->totalTicks() + 1, times);
        for (const long long time : times)
            divisions = std::lcm(divisions, divisionsHolding(time));
    }
    divisionsStaff = staffIndex;
    staffDivisions = int(divisions);
    return staffDivisions;
}

int IeMusicXmlExporter::partStaves(const MnScore* score, int staffIndex)
{
    const MnPartGroup* brace = mnGrandStaffOf(score, staffIndex);
    // More staves than a reader takes for one part go out as parts of
    // their own, which it reads back.
    if (!brace || brace->firstStaff() != staffIndex || brace->staffCount() > IeMusicXmlImporter::maxStavesPerPart)
        return 1;
    // A tablature is the second staff of its own part.
    for (int s = brace->firstStaff(); s <= brace->lastStaff(); ++s) {
        if (score->staff(s)->tablature())
            return 1;
    }
    return brace->staffCount();
}

bool IeMusicXmlExporter::isInnerStaff(const MnScore* score, int staffIndex)
{
    const MnPartGroup* brace = mnGrandStaffOf(score, staffIndex);
    return brace && brace->firstStaff() < staffIndex && partStaves(score, brace->firstStaff()) > 1;
}

void IeMusicXmlExporter::writePart(BcXmlFiler& filer, MnSheetMusic* sheet, int staffIndex)
{
    MnScore* score = sheet ? sheet->score() : nullptr;
    if (!score || staffIndex < 0 || staffIndex >= score->staffCount())
        return;
    if (!filer.addElement("part"))
        return;
    filer.setAttribute(BcString("id"), BcString("P") + BcString(staffIndex + 1));
    MnCache scope;
    const int measures = score->staff(0)->measureCount();
    int first = 0;
    const int pages = sheet->pageCount();
    for (int page = 0; page < pages; ++page) {
        const int systems = sheet->systemsOnPage(page);
        for (int system = 0; system < systems && first < measures; ++system) {
            double stretch = 1.0;
            const int count = sheet->fitSystem(first, stretch);
            writeMeasure(filer, score, staffIndex, first, count, stretch);
            first += count;
        }
    }
    filer.goToParent();
}

void IeMusicXmlExporter::writeMove(BcXmlFiler& filer, const char* name, long long duration)
{
    if (duration <= 0 || !filer.addElement(name))
        return;
    filer.addTextElementInt("duration", int(duration));
    filer.goToParent();
}

void IeMusicXmlExporter::writeDirectionsBetweenChords(BcXmlFiler& filer, MnStaff* staff, const MnMeasure* measure,
                                                      bool last, long long position, int divisions)
{
    // The measure's times at which the first voice starts no chord; the
    // piece's end belongs to the last measure.
    const long long start = measure->startTime();
    const long long end = start + measure->length();
    std::vector<long long> times;
    directionTimesIn(staff, start, last ? end + 1 : end, times);
    const BcArray<MnChord*>& chords = measure->voiceChords(0);
    int c = 0;
    for (const long long time : times) {
        while (c < chords.count() && start + chords[c]->time() < time)
            ++c;
        if (c < chords.count() && start + chords[c]->time() == time)
            continue;
        // A backup to the time and a forward back: the voice's notes stay
        // whole, and the direction still lands at its time.
        const long long at = (time - start) * divisions / MnTicksQuarter;
        writeMove(filer, "backup", position - at);
        writeMove(filer, "forward", at - position);
        writeDirections(filer, staff, int(time));
        writeMove(filer, "backup", at - position);
        writeMove(filer, "forward", position - at);
    }
}

void IeMusicXmlExporter::writeMeasure(BcXmlFiler& filer, MnScore* score, int staffIndex, int firstMeasure,
                                      int measureCount, double stretch)
{
    if (!score || staffIndex < 0 || staffIndex >= score->staffCount())
        return;
    MnCache scope;
    MnStaff* staff = score->staff(staffIndex);
    const MnStaff* lead = score->staff(0);
    const int divisions = partDivisions(score, staffIndex);
    // A key or time change at a system's start shows in the system's header,
    // so its first measure lacks the room the column keeps for it.
    double headerRoom = 0.0;
    if (firstMeasure > 0 && firstMeasure < lead->measureCount()) {
        const int start = lead->measure(firstMeasure)->startTime();
        headerRoom = score->keySignatureWidth(start, true, 2.0) + score->timeSignatureWidth(start, 2.0);
    }
    BcArray<int> onsets;
    BcArray<double> offsets;
    const int staves = partStaves(score, staffIndex);
    const long long end = (long long)firstMeasure + measureCount;
    for (int i = firstMeasure < 0 ? 0 : firstMeasure; i < end; ++i) {
        if (i >= staff->measureCount() || i >= lead->measureCount())
            break;
        MnMeasure* measure = staff->measure(i);
        score->layoutMeasureColumn(i, onsets, offsets, stretch);
        double width = offsets.isEmpty() ? 0.0 : offsets[offsets.count() - 1];
        if (i == firstMeasure)
            width -= headerRoom;
        if (!filer.addElement("measure"))
            return;
        filer.setAttribute("number", lead->measure(i)->index());
        // A pickup is not counted as a bar of the piece.
        if (i == 0 && mnIsShortBar(lead->measure(0)))
            filer.setAttribute("implicit", "yes");
        filer.setAttribute("width", width / scale);
        writeBarlineSide(filer, measure, true);
        staffNumber = staves > 1 ? 1 : 0;
        stavesInPart = staves;
        writeVoices(filer, staff, i, divisions);
        // Each further staff from the measure's start again, in the same
        // part.
        for (int s = 1; s < staves; ++s) {
            MnStaff* further = score->staff(staffIndex + s);
            if (i >= further->measureCount())
                continue;
            writeMove(filer, "backup", (long long)measure->length() * divisions / MnTicksQuarter);
            staffNumber = s + 1;
            writeVoices(filer, further, i, divisions);
        }
        staffNumber = 0;
        stavesInPart = 1;
        writeTablature(filer, measure, divisions);
        // Last: a reader that takes a new meter at the measure's attributes
        // re-bars what it has read so far, and would carry a bar line read
        // before them to the end of the re-barred run.
        writeBarlineSide(filer, measure, false);
        filer.goToParent();
    }
}

void IeMusicXmlExporter::writeVoices(BcXmlFiler& filer, MnStaff* staff, int i, int divisions)
{
    MnMeasure* measure = staff->measure(i);
    const int start = measure->startTime();
    // The time signature the measure is written with, where it is not
    // the previous measure's.
    const WrittenTime time = writtenTime(measure);
    const bool timeChanges = i > 0 && !(time == writtenTime(staff->measure(i - 1)));
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        if (voice > 0) {
            if (measure->isSecondVoiceUnused())
                continue;
            writeMove(filer, "backup", int((long long)measure->length() * divisions / MnTicksQuarter));
        }
        // Where the voice has got to, in divisions from the measure's
        // start.
        long long position = 0;
        for (int c = 0; c < chords.count(); ++c) {
            MnChord* chord = chords[c];
            const int at = start + chord->time();
            MnStaffDefinition* definition = staff->definitionAt(at, true);
            // At the measure's start a time signature is the measure's own.
            const bool definesTime =
                definition && (!definition->isKindOf(MnStaffChange::staticClass()) || definition->changesTime());
            const bool newTime = chord->time() == 0 && (definesTime || (timeChanges && voice == 0 && c == 0));
            if (definition || newTime)
                writeAttributes(filer, divisions, definition, newTime ? &time : nullptr);
            // Once per time: a grace chord takes its main chord's
            // directions ahead of it.
            if (voice == 0 && (c == 0 || chords[c - 1]->time() != chord->time()))
                writeDirections(filer, staff, at);
            writeChord(filer, chord, c, divisions);
            if (!chord->isGrace())
                position += (long long)chord->soundingDuration() * divisions / MnTicksQuarter;
        }
        if (voice == 0) {
            writeDirectionsBetweenChords(filer, staff, measure, i + 1 == staff->measureCount(), position, divisions);
            writeJump(filer, measure);
        }
    }
}
