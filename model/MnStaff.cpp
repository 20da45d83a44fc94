#include "model/MnStaff.h"

#include "foundation/BcFiler.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLimits.h"
#include "model/MnLine.h"
#include "model/MnLineEdits.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureRecords.h"
#include "model/MnOctave.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"

#include <algorithm>

BC_IMPLEMENT_CLASS(MnStaff)

// The most measures a staff's record reserves room for before reading them.
static constexpr int reservedMeasures = 4096;

MnStaff::MnStaff(MnScore* score, int index, int timeSignatureType)
    : MnStaffDefinition(0, 0, timeSignatureType), owner(score), staffIndex(index)
{
    measures.add(new MnMeasure(this, 1, timeSignatureType));
    // A staff made where another died holds other lines.
    MnLineEdits::count();
}

MnStaff::~MnStaff()
{
    deleteContent();
}

void MnStaff::deleteContent()
{
    deleteTimeContent();
    for (int i = 0; i < lyrics.count(); ++i)
        delete lyrics[i];
    lyrics.removeAll();
    lyricsChanged();
    delete tab;
    tab = nullptr;
}

void MnStaff::deleteTimeContent()
{
    for (int i = 0; i < changes.count(); ++i)
        delete changes[i];
    changes.removeAll();
    // Deleting a measure reads each of its chords and notes, which lie far
    // apart in a long score: the memory of those ahead is asked for first.
    for (int i = 0; i < measures.count(); ++i) {
        prefetchMeasuresAhead(i);
        delete measures[i];
    }
    measures.removeAll();
    for (int i = 0; i < lines.count(); ++i)
        delete lines[i];
    lines.removeAll();
    linesChanged();
}

MnElement* MnStaff::parent() const
{
    return owner;
}

bool MnStaff::removeChild(MnElement* child)
{
    if (!child)
        return false;
    int index = mnIndexOf(changes, child);
    if (index >= 0) {
        if (changes[index]->changesTime())
            return removeTimeChange(index);
        delete changes[index];
        changes.removeAt(index);
        return true;
    }
    index = mnIndexOf(measures, child);
    if (index >= 0)
        return owner ? owner->removeMeasure(index) : false;
    index = mnIndexOf(lines, child);
    if (index >= 0) {
        delete lines[index];
        lines.removeAt(index);
        linesChanged();
        return true;
    }
    index = mnIndexOf(lyrics, child);
    if (index >= 0) {
        delete lyrics[index];
        lyrics.removeAt(index);
        lyricsChanged();
        return true;
    }
    if (child != tab || !tab)
        return false;
    delete tab;
    tab = nullptr;
    if (!owner)
        return true;
    // A group that ends with this staff no longer reaches over a tablature;
    // a one-staff group existed only to bracket the staff with it.
    for (int i = owner->partGroupCount() - 1; i >= 0; --i) {
        MnPartGroup* group = owner->partGroup(i);
        if (group->firstStaff() + group->staffCount() != staffIndex + 1)
            continue;
        if (group->staffCount() >= 2)
            group->setCoversTablature(false);
        else
            owner->removeChild(group);
    }
    return true;
}

bool MnStaff::read(BcFiler& filer)
{
    // The staff's own definition carries its time byte in every version.
    if (!readDefinition(filer, true))
        return false;
    // Records before version 5 have no lyrics and no tablature: a staff
    // keeps its own when it reads one.
    deleteTimeContent();
    const bool ok = readChanges(filer) && readMeasures(filer) && readLines(filer) && readLyrics(filer);
    if (measures.isEmpty())
        measures.add(new MnMeasure(this, 1, time()));
    if (!ok)
        return false;
    double spacingValue = 0.0;
    if (!filer.readDouble(spacingValue))
        return false;
    // Staves are stacked by their spacing; the layout divides by the
    // heights they make.
    if (!mnIsStaffSpacing(spacingValue))
        return false;
    staffSpacing = spacingValue;
    return filer.isOk();
}

bool MnStaff::readChanges(BcFiler& filer)
{
    int count = 0;
    if (!readCount(filer, MnMaxRecordCount, count))
        return false;
    for (int i = 0; i < count; ++i) {
        MnStaffChange* change = new MnStaffChange(this, 1, clef(), key(), time());
        if (!change->read(filer)) {
            delete change;
            return false;
        }
        // Lookups walk the changes in time order and stop at the first later
        // one, so the order is part of the record's meaning.
        if (!changes.isEmpty() && changes[changes.count() - 1]->startTime() >= change->startTime()) {
            delete change;
            return false;
        }
        changes.add(change);
    }
    return true;
}

bool MnStaff::readMeasureAgain(int index, BcFiler& filer)
{
    if (index < 0 || index >= measures.count())
        return false;
    MnMeasure* measure = measures[index];
    const int oldLength = measure->length();
    const bool rearranged = measuresRearranged;
    const bool timesValid = startTimesValid;
    if (!measure->readAgain(filer)) {
        measureTimesChanged();
        return false;
    }
    measuresRearranged = rearranged;
    startTimesValid = timesValid && measure->length() == oldLength;
    return true;
}

bool MnStaff::readMeasures(BcFiler& filer)
{
    int count = 0;
    if (!readCount(filer, MnMaxRecordCount, count))
        return false;
    // Room for the measures at once, up to a bound: a damaged count can
    // still claim a million.
    const int room = measures.count() + std::min(count, reservedMeasures);
    if (measures.capacity() < room)
        measures.setCapacity(room);
    measureTimesChanged();
    MnMeasureRecords* apart = MnMeasureRecords::active();
    long long total = 0;
    for (int i = 0; i < count; ++i) {
        const int index = measures.count() + 1;
        MnMeasure* measure = apart ? apart->readNext(this, index) : MnMeasure::readNew(this, index, filer);
        if (!measure)
            return false;
        measures.add(measure);
        // Staff times are 32-bit: a staff must not outgrow them.
        total += measure->length();
        if (total > MnMaxStaffTicks)
            return false;
    }
    return true;
}

bool MnStaff::readLines(BcFiler& filer)
{
    int count = 0;
    if (!readCount(filer, MnMaxRecordCount, count))
        return false;
    for (int i = 0; i < count; ++i) {
        unsigned char code = 0;
        if (!filer.readByte(code))
            return false;
        MnLine* line = nullptr;
        switch (code) {
        case LineOctave:
            line = new MnOctave(this);
            break;
        case LineDynamic:
            line = new MnDynamic(this);
            break;
        case LinePedal:
            line = new MnPedal(this);
            break;
        default:
            // A line of a class this version does not know has no record.
            continue;
        }
        if (!line->read(filer)) {
            delete line;
            return false;
        }
        lines.add(line);
        linesChanged();
        linesOrdered = Order::Unknown;
    }
    return true;
}

bool MnStaff::readLyrics(BcFiler& filer)
{
    if (filer.version() < 5)
        return true;
    int count = 0;
    if (!readCount(filer, MnMaxRecordCount, count))
        return false;
    for (int i = 0; i < lyrics.count(); ++i)
        delete lyrics[i];
    lyrics.removeAll();
    lyricsChanged();
    for (int i = 0; i < count; ++i) {
        MnLyric* lyric = new MnLyric(this);
        if (!lyric->read(filer)) {
            delete lyric;
            return false;
        }
        lyrics.add(lyric);
        lyricsOrdered = Order::Unknown;
    }
    bool hasTablature = false;
    if (!filer.readBool(hasTablature))
        return false;
    delete tab;
    tab = nullptr;
    if (hasTablature) {
        MnTablature* tablature = new MnTablature(this);
        if (!tablature->read(filer)) {
            delete tablature;
            return false;
        }
        tab = tablature;
    }
    return true;
}

bool MnStaff::write(BcFiler& filer) const
{
    writeDefinition(filer);
    filer.writeInt(changes.count());
    for (int i = 0; i < changes.count(); ++i)
        changes[i]->write(filer);
    filer.writeInt(measures.count());
    // A memory filer may mark where each measure's record begins and ends:
    // an undo step compares its records one by one.
    BcMemoryFiler* memory = filer.memoryFiler();
    const bool recordsLeftOut = memory && memory->leavesRecordsOut();
    // Left out and unmarked, the records write nothing at all.
    const int written = recordsLeftOut && !memory->keepsMarks() ? 0 : measures.count();
    for (int i = 0; i < written; ++i) {
        if (memory)
            memory->mark();
        if (!recordsLeftOut) {
            measures[i]->prefetchChords();
            measures[i]->write(filer);
        }
        if (memory)
            memory->mark();
    }
    // Their counts alone when the caller knows them unchanged (MnLineEdits).
    const bool linesLeftOut = memory && memory->leavesLinesOut();
    filer.writeInt(lines.count());
    if (!linesLeftOut)
        writeLines(filer);
    filer.writeInt(lyrics.count());
    if (!linesLeftOut)
        writeLyrics(filer);
    filer.writeBool(tab != nullptr);
    if (tab)
        tab->write(filer);
    filer.writeDouble(staffSpacing);
    return filer.isOk();
}

void MnStaff::writeLines(BcFiler& filer) const
{
    for (int i = 0; i < lines.count(); ++i) {
        const MnLine* line = lines[i];
        if (line->isKindOf(MnOctave::staticClass()))
            filer.writeByte(LineOctave);
        else if (line->isKindOf(MnDynamic::staticClass()))
            filer.writeByte(LineDynamic);
        else if (line->isKindOf(MnPedal::staticClass()))
            filer.writeByte(LinePedal);
        else {
            filer.writeByte(LineOther);
            continue;
        }
        line->write(filer);
    }
}

void MnStaff::writeLyrics(BcFiler& filer) const
{
    for (int i = 0; i < lyrics.count(); ++i)
        lyrics[i]->write(filer);
}

void MnStaff::writeLinesAndLyrics(BcFiler& filer) const
{
    filer.writeInt(lines.count());
    writeLines(filer);
    filer.writeInt(lyrics.count());
    writeLyrics(filer);
}

GePoint2d MnStaff::position() const
{
    if (!owner)
        return GePoint2d(0.0, 0.0);
    GePoint2d at = owner->position();
    for (int i = 1; i <= staffIndex && i < owner->staffCount(); ++i) {
        const MnStaff* above = owner->staff(i - 1);
        const MnStaff* staff = owner->staff(i);
        double gap = 0.0;
        if (above->tab) {
            const MnTablature* tablature = above->tab;
            gap = (tablature->height() - tablature->position().y) * above->partScale();
        } else {
            gap = above->height();
        }
        at.y -= gap + staff->staffSpacing - 8.0;
    }
    return at;
}

double MnStaff::height() const
{
    return 8.0 * partScale();
}

double MnStaff::scale() const
{
    return owner ? partScale() * owner->scale() : 1.0;
}

double MnStaff::partScale() const
{
    if (!owner || staffIndex < 0 || staffIndex >= owner->staffCount())
        return 1.0;
    return owner->part(staffIndex)->partScale();
}

MnStaffDefinition* MnStaff::definitionAt(int time, bool exactOnly)
{
    return const_cast<MnStaffDefinition*>(static_cast<const MnStaff*>(this)->definitionAt(time, exactOnly));
}

const MnStaffDefinition* MnStaff::definitionAt(int time, bool exactOnly) const
{
    // The changes are in strictly rising time order (the reader refuses
    // any other): the last one at or before the time is the one in effect.
    // Asked per chord and per column, so found by halving.
    int low = 0;
    int high = changes.count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (changes[middle]->startTime() <= time)
            low = middle + 1;
        else
            high = middle;
    }
    const MnStaffDefinition* found = nullptr;
    if (low > 0 && (!exactOnly || changes[low - 1]->startTime() == time))
        found = changes[low - 1];
    if (found)
        return found;
    if (exactOnly && time > 0)
        return nullptr;
    return this;
}

bool MnStaff::insertStaffChange(int time)
{
    if (!MnStaffChange::isChangeTime(time) || changes.count() >= MnMaxRecordCount)
        return false;
    int after = -1;
    for (int i = 0; i < changes.count(); ++i) {
        if (changes[i]->startTime() == time)
            return false;
        if (changes[i]->startTime() < time)
            after = i;
    }
    const MnStaffDefinition* before = after >= 0 ? static_cast<const MnStaffDefinition*>(changes[after]) : this;
    changes.insertAt(after + 1, new MnStaffChange(this, time, before->clef(), before->key(), before->time()));
    return true;
}

bool MnStaff::moveStaffChange(MnStaffChange* change, int time)
{
    const int index = changes.indexOf(change);
    if (index < 0 || !MnStaffChange::isChangeTime(time) || change->changesTime() || definitionAt(time, true))
        return false;
    changes.removeAt(index);
    change->setStartTime(time);
    change->setTimeType(definitionAt(time, false)->time());
    int after = -1;
    for (int i = 0; i < changes.count(); ++i) {
        if (changes[i]->startTime() < time)
            after = i;
    }
    changes.insertAt(after + 1, change);
    return true;
}

bool MnStaff::setClefOnward(MnStaffDefinition* definition, int clef)
{
    return setOnward(definition, clef, &MnStaffDefinition::clef, &MnStaffDefinition::setClef);
}

bool MnStaff::setKeyOnward(MnStaffDefinition* definition, int key)
{
    return setOnward(definition, key, &MnStaffDefinition::key, &MnStaffDefinition::setKey);
}

bool MnStaff::setOnward(MnStaffDefinition* definition, int value, int (MnStaffDefinition::*get)() const,
                        bool (MnStaffDefinition::*set)(int))
{
    int later = 0;
    if (definition != this) {
        while (later < changes.count() && changes[later] != definition)
            ++later;
        if (later == changes.count())
            return false;
        ++later;
    }
    const int old = (definition->*get)();
    if (!(definition->*set)(value))
        return false;
    if (value == old)
        return true;
    // A later change that held the old value had not set it itself: the
    // value before it was the same.
    for (; later < changes.count() && (changes[later]->*get)() == old; ++later)
        (changes[later]->*set)(value);
    return true;
}

bool MnStaff::insertMeasure(int index, int timeSignatureType)
{
    int beats = 0;
    int beatTicks = 0;
    mnTimeSignatureMeter(timeSignatureType, beats, beatTicks);
    return insertMeasure(index, beats, beatTicks);
}

bool MnStaff::insertMeasure(int index, int beats, int beatTicks)
{
    // The staff must stay one that its record reader reads back.
    if (index > measures.count() || measures.count() >= MnMaxRecordCount || beats < 1 || beats > MnMaxBeats ||
        !mnIsBeatTicks(beatTicks) || (long long)totalTicks() + (long long)beats * beatTicks > MnMaxStaffTicks)
        return false;
    MnMeasure* measure = nullptr;
    if (index < 0) {
        // Appending extends the start times in place: recounting them for
        // every new measure would make building a long staff quadratic.
        const bool extendStartTimes = startTimesValid && startTimes.count() == measures.count() + 1;
        // Nor does it change a measure before it.
        const int lowestChanged = lowestChangedMeasure;
        measure = new MnMeasure(this, measures.count() + 1, beats, beatTicks);
        measures.add(measure);
        lowestChangedMeasure = std::min(lowestChanged, measure->index());
        if (extendStartTimes) {
            startTimes.add(startTimes[startTimes.count() - 1] + measure->length());
            // The new measure's constructor announced the change this extends.
            startTimesValid = true;
        }
    } else {
        measure = new MnMeasure(this, index + 1, beats, beatTicks);
        measures.insertAt(index, measure);
        for (int i = index + 1; i < measures.count(); ++i)
            measures[i]->setIndex(i + 1);
    }
    insertTimeSpan(measure->startTime(), measure->length());
    return true;
}

void MnStaff::insertTimeSpan(int time, int length)
{
    if (length <= 0)
        return;
    for (int i = 0; i < changes.count(); ++i) {
        if (changes[i]->startTime() >= time)
            changes[i]->setStartTime(changes[i]->startTime() + length);
    }
    // Every line from the time on moves by the same length: their order
    // holds, and so does the lyric lines'. A measure added at the end of a
    // long staff reads none of them but the last.
    int first = 0;
    int end = 0;
    linesStartingIn(time, MnMaxStaffTicks + 1, first, end);
    const Order lineOrder = linesOrdered;
    const MnLine* outOfPlace = lineOutOfPlace;
    for (int i = first; i < end; ++i) {
        if (lines[i]->start() >= time)
            lines[i]->setStart(lines[i]->start() + length, true);
    }
    linesOrdered = lineOrder;
    lineOutOfPlace = outOfPlace;
    // A line across the time spans the new time too; the later lines have
    // moved first, so that none of them cuts it short.
    linesInTimeOrder();
    linesStartingIn(time - lineLengthBound, time, first, end);
    for (int i = first; i < end; ++i) {
        MnLine* line = lines[i];
        if (line->start() < time && line->length() >= 0 && line->end() > time)
            line->setLength(line->length() + length);
    }
    // Lyric lines stay with the notes they are sung to.
    lyricsStartingIn(time, MnMaxStaffTicks + 1, first, end);
    const Order lyricOrder = lyricsOrdered;
    for (int i = first; i < end; ++i) {
        if (lyrics[i]->start() >= time)
            lyrics[i]->setStart(lyrics[i]->start() + length);
    }
    lyricsOrdered = lyricOrder;
}

int MnStaff::voiceCount() const
{
    // Measures hold exactly two voices, so no voice beyond the second counts.
    for (int i = 0; i < measures.count(); ++i) {
        if (!measures[i]->isSecondVoiceUnused())
            return 2;
    }
    return 1;
}

int MnStaff::measureStartTime(int index) const
{
    // An array of another length means measures came or went unannounced.
    if (!startTimesValid || startTimes.count() != measures.count() + 1) {
        startTimes.setSize(measures.count() + 1);
        int start = 0;
        for (int i = 0; i < measures.count(); ++i) {
            startTimes[i] = start;
            start += measures[i]->length();
        }
        startTimes[measures.count()] = start;
        startTimesValid = true;
    }
    if (index < 0)
        return 0;
    return startTimes[index < measures.count() ? index : measures.count()];
}

int MnStaff::totalTicks() const
{
    return measureStartTime(measures.count());
}

bool MnStaff::hasSlursIn(int firstMeasure, int lastMeasure) const
{
    return reachIn(firstMeasure, lastMeasure, reachesBySlur) != 0;
}

int MnStaff::reachIn(int firstMeasure, int lastMeasure, int wanted) const
{
    // The bottom line stands 8 steps under the top one.
    const int lowest = -8 - farOutSteps;
    const int highest = farOutSteps;
    int found = 0;
    for (int m = std::max(firstMeasure, 0); m <= lastMeasure && m < measureCount(); ++m) {
        const MnMeasure* measure = this->measure(m);
        for (int v = 0; v < MnMeasure::voiceCount; ++v) {
            const BcArray<MnChord*>& chords = measure->voiceChords(v);
            for (int c = 0; c < chords.count(); ++c) {
                const MnChord* chord = chords[c];
                if (chord->hasArticulation(MnArticulationSlur))
                    found |= reachesBySlur;
                if ((wanted & (reachesBelow | reachesAbove)) && chord->noteCount() > 0) {
                    int low = 0;
                    int high = 0;
                    chord->noteRange(low, high);
                    if (low < lowest)
                        found |= reachesBelow;
                    if (high > highest)
                        found |= reachesAbove;
                }
                if ((found & wanted) == wanted)
                    return found & wanted;
            }
        }
    }
    return found & wanted;
}

bool MnStaff::setSpacing(double spacing)
{
    if (!mnIsStaffSpacing(spacing))
        return false;
    staffSpacing = spacing;
    return true;
}

void MnStaff::setTablature(MnTablature* tablature)
{
    if (tablature == tab)
        return;
    delete tab;
    tab = tablature;
}
