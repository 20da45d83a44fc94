/*
 * Keeps a score's staves and their parts in step by index, its part groups as ranges of staff
 * indices, its tempo marks and its measure-number template, and reads and writes them as one
 * record. Read takes the name, origin, scale (past version 2), staves and as many parts, then
 * groups, tempos, a flags byte and the template (past version 0); write puts them in the same
 * order, so the two must change together. Every edit that adds or drops a staff renumbers the
 * staves and parts after it and shifts or resizes the groups. Measure columns are added or removed
 * on every staff at once, so that measure i of each staff stays one column.
 */
#include "model/MnScore.h"

#include "foundation/BcFiler.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnColumnLayout.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureNumber.h"
#include "model/MnPageLayout.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"

BC_IMPLEMENT_CREATABLE_CLASS(MnScore)

// Show starting tempo and hide staves in the flags byte of the record.
static constexpr unsigned char flagShowStartingTempo = 0x01;
static constexpr unsigned char flagHideStaves = 0x04;

MnScore::MnScore()
{
    staves.add(new MnStaff(this, 0, 0));
    parts.add(new MnPart(this, 0));
    tempos.add(new MnTempo(this));
    measureNumber = new MnMeasureNumber(this);
    measureNumberScratch = new MnText;
}

MnScore::~MnScore()
{
    deleteStavesAndParts();
    for (int i = 0; i < groups.count(); ++i)
        delete groups[i];
    groups.removeAll();
    for (int i = 0; i < tempos.count(); ++i)
        delete tempos[i];
    tempos.removeAll();
    delete measureNumber;
    measureNumber = nullptr;
    delete measureNumberScratch;
    measureNumberScratch = nullptr;
}

// Leaves both arrays empty, below the one-staff rule; the destructor and readStavesAndParts, which
// refills them, are its only callers here.
void MnScore::deleteStavesAndParts()
{
    for (int i = 0; i < staves.count(); ++i)
        delete staves[i];
    staves.removeAll();
    for (int i = 0; i < parts.count(); ++i)
        delete parts[i];
    parts.removeAll();
}

MnElement* MnScore::parent() const
{
    return sheet;
}

bool MnScore::removeChild(MnElement* child)
{
    if (!child)
        return false;
    // A staff and a part at the same index go together through removeStaff, which answers false,
    // removing nothing, when only one staff is left.
    int index = mnIndexOf(staves, child);
    if (index < 0)
        index = mnIndexOf(parts, child);
    if (index >= 0)
        return removeStaff(index);
    index = mnIndexOf(groups, child);
    if (index >= 0) {
        delete groups[index];
        groups.removeAt(index);
        return true;
    }
    index = mnIndexOf(tempos, child);
    if (index == 0) {
        // The starting tempo stays: playback and the property page read it.
        showStartingTempo = false;
        return true;
    }
    if (index > 0) {
        delete tempos[index];
        tempos.removeAt(index);
        return true;
    }
    return false;
}

bool MnScore::read(BcFiler& filer)
{
    BcString nameValue;
    if (!filer.readString(nameValue))
        return false;
    scoreName = nameValue;
    if (!readPoint(filer, origin))
        return false;
    // Files of version 2 or less hold no scale, and the score keeps the one it has (1 for a new
    // score).
    if (filer.version() > 2) {
        double scaleValue = 0.0;
        if (!filer.readDouble(scaleValue))
            return false;
        // Positions are divided by the scale when a staff is dragged; a
        // scale out of range reads as 1.
        drawingScale = mnIsScale(scaleValue) ? scaleValue : 1.0;
    }
    // Groups are read after the staves because each group is built against staves.count(); the
    // first reader that fails stops the rest.
    if (!readStavesAndParts(filer) || !readPartGroups(filer) || !readTempos(filer))
        return false;
    unsigned char flags = 0;
    if (!filer.readByte(flags))
        return false;
    showStartingTempo = (flags & flagShowStartingTempo) != 0;
    hideStaves = (flags & flagHideStaves) != 0;
    if (filer.version() > 0 && !measureNumber->read(filer))
        return false;
    return filer.isOk();
}

bool MnScore::readStavesAndParts(BcFiler& filer)
{
    int count = 0;
    // Whatever stood before is deleted only after a count within MnMaxRecordCount was read, so a
    // file that fails on its count leaves the score as it was.
    if (!readCount(filer, MnMaxRecordCount, count))
        return false;
    deleteStavesAndParts();
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        MnStaff* staff = new MnStaff(this, staves.count(), 0);
        if (!staff->read(filer)) {
            delete staff;
            ok = false;
            break;
        }
        staves.add(staff);
    }
    // The layout walks measure i of every staff as one column.
    ok = ok && haveSameMeasures();
    // The parts follow the staves without a count of their own.
    for (int i = 0; ok && i < count; ++i) {
        MnPart* part = new MnPart(this, parts.count());
        if (!part->read(filer)) {
            delete part;
            ok = false;
            break;
        }
        parts.add(part);
    }
    // Staff i and part i belong together, and there is always one of each.
    while (parts.count() > staves.count()) {
        delete parts[parts.count() - 1];
        parts.removeAt(parts.count() - 1);
    }
    // A count of 0, or a first staff that failed to read, leaves no staff, so a default one is
    // added. Example: 3 staves read and part 2 fails; parts stop at 2, one new part makes 3, and
    // false is returned.
    if (staves.isEmpty())
        staves.add(new MnStaff(this, 0, 0));
    while (parts.count() < staves.count())
        parts.add(new MnPart(this, parts.count()));
    return ok;
}

bool MnScore::haveSameMeasures() const
{
    // Staff 0 is the model; a score of one staff passes at once.
    for (int i = 1; i < staves.count(); ++i) {
        const MnStaff* staff = staves[i];
        if (staff->measureCount() != staves[0]->measureCount())
            return false;
        for (int m = 0; m < staff->measureCount(); ++m) {
            const MnMeasure* measure = staff->measure(m);
            const MnMeasure* column = staves[0]->measure(m);
            if (measure->beats() != column->beats() || measure->beatTicks() != column->beatTicks())
                return false;
        }
    }
    return true;
}

bool MnScore::readPartGroups(BcFiler& filer)
{
    int count = 0;
    if (!readCount(filer, MnMaxRecordCount, count))
        return false;
    for (int i = 0; i < groups.count(); ++i)
        delete groups[i];
    groups.removeAll();
    for (int i = 0; i < count; ++i) {
        // Existing groups are deleted first; on a failing group those read before it stay and
        // false is returned.
        MnPartGroup* group = new MnPartGroup(this, 0, staves.count());
        // The group's reader checks that it brackets staves of this score.
        if (!group->read(filer)) {
            delete group;
            return false;
        }
        groups.add(group);
    }
    return true;
}

bool MnScore::readTempos(BcFiler& filer)
{
    int count = 0;
    if (!readCount(filer, MnMaxRecordCount, count))
        return false;
    for (int i = 0; i < tempos.count(); ++i)
        delete tempos[i];
    tempos.removeAll();
    bool ok = true;
    // On a failure the marks read so far stay, and the empty case below still restores mark 0.
    for (int i = 0; i < count; ++i) {
        MnTempo* tempo = new MnTempo(this);
        if (!tempo->read(filer)) {
            delete tempo;
            ok = false;
            break;
        }
        tempos.add(tempo);
    }
    // Playback and the score's properties read the starting tempo, mark 0.
    if (tempos.isEmpty())
        tempos.add(new MnTempo(this));
    return ok;
}

bool MnScore::write(BcFiler& filer) const
{
    filer.writeString(scoreName);
    filer.writeDouble(origin.x);
    filer.writeDouble(origin.y);
    filer.writeDouble(drawingScale);
    // Only the staff count is written; read expects exactly that many parts right after the
    // staves.
    filer.writeInt(staves.count());
    for (int i = 0; i < staves.count(); ++i)
        staves[i]->write(filer);
    for (int i = 0; i < parts.count(); ++i)
        parts[i]->write(filer);
    filer.writeInt(groups.count());
    for (int i = 0; i < groups.count(); ++i)
        groups[i]->write(filer);
    filer.writeInt(tempos.count());
    for (int i = 0; i < tempos.count(); ++i)
        tempos[i]->write(filer);
    unsigned char flags = 0;
    if (showStartingTempo)
        flags |= flagShowStartingTempo;
    if (hideStaves)
        flags |= flagHideStaves;
    filer.writeByte(flags);
    measureNumber->write(filer);
    return filer.isOk();
}

GePoint2d MnScore::position() const
{
    return origin;
}

double MnScore::width() const
{
    return staves.isEmpty() ? 0.0 : staves[0]->width();
}

double MnScore::height() const
{
    if (staves.isEmpty())
        return 0.0;
    const MnStaff* last = staves[staves.count() - 1];
    // y runs downward as it falls, so origin.y minus the last staff's y is how far down that staff
    // starts.
    const double top = origin.y - last->position().y;
    const MnTablature* tablature = last->tablature();
    if (!tablature)
        return top + last->height();
    // With a tablature, the score ends at the tablature's bottom, scaled by the last staff's part
    // scale, not at the staff's own height.
    return top + (tablature->height() - tablature->position().y) * last->partScale();
}

bool MnScore::moveTo(const GePoint2d& point)
{
    if (!isPosition(point))
        return false;
    GePoint2d at = point;
    if (sheet) {
        // The first system stays inside the printable area of the first
        // page: its labels right of the left margin, its first measure left
        // of the right margin, its staves above the bottom margin. A system
        // taller than the page cannot end above the bottom margin: it keeps
        // the place it is given (a new sheet's is under the title), its top
        // never above the top margin, and its last staves run off the page.
        MnCache scope;
        const double usableWidth = sheet->pageWidth() - sheet->leftMargin(0) - sheet->rightMargin(0);
        const double usableHeight = sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin();
        const double labels = partsLeftExtent(false);
        // partsLeftExtent is at most 0. Example: labels reaching -20 at scale 0.5 need at.x of at
        // least 10.
        if (at.x + drawingScale * labels < 0.0)
            at.x = -drawingScale * labels;
        const MnMeasure* first = staves[0]->measure(0);
        const double firstEnd = first->position().x + first->width();
        if (at.x > usableWidth - firstEnd)
            at.x = usableWidth - firstEnd;
        // Example: usable height 250 and scaled height 200 give -50, so the top may go no lower
        // than -50; at 300 the value is 50 and no lower limit applies.
        const double lowest = height() * drawingScale - usableHeight;
        if (lowest <= 0.0 && at.y < lowest)
            at.y = lowest;
        if (at.y > 0.0)
            at.y = 0.0;
    }
    // isMove decides whether the clamped point differs from the current origin; if not, nothing
    // changes and false is returned.
    if (!isMove(origin, at))
        return false;
    origin = at;
    for (int i = 0; i < tempos.count(); ++i)
        tempos[i]->moveTo(tempos[i]->position());
    return true;
}

GePoint2d MnScore::toPageCoordinates(const GePoint2d& point, const EdPath*) const
{
    if (!sheet)
        return point;
    // The page's origin plus the left margin in x, and minus the top margin in y, gives the corner
    // of the printable area that the score's origin is counted from.
    GePoint2d page = sheet->toPageCoordinates(sheet->position(), nullptr);
    return GePoint2d(page.x + sheet->leftMargin(0) + point.x, page.y - sheet->topMargin() + point.y);
}

double MnScore::scale() const
{
    return drawingScale;
}

bool MnScore::setScale(double scale)
{
    if (scale == drawingScale || !mnIsScale(scale))
        return false;
    // Only a growth is re-placed: a smaller score still fits wherever the larger one stood.
    const bool grew = scale > drawingScale;
    drawingScale = scale;
    if (grew) {
        // A larger score may no longer fit where it stands, on the first page
        // nor on the later pages that have layouts of their own.
        moveTo(origin);
        if (sheet) {
            for (int i = 0; i < sheet->pageLayoutCount(); ++i) {
                MnPageLayout* layout = sheet->pageLayoutAt(i);
                layout->moveTo(layout->position());
            }
        }
    }
    return true;
}

MnText* MnScore::measureNumberText(int measureIndex)
{
    if (measureIndex == -1)
        return measureNumber;
    // The one scratch text is reused, so each call overwrites the text the previous call returned.
    // Example: index 4 gives "5".
    measureNumberScratch->setText(BcString(measureIndex + 1));
    measureNumberScratch->setFont(measureNumber->font());
    measureNumberScratch->setSize(measureNumber->size());
    measureNumberScratch->setUnderline(measureNumber->isUnderlined());
    measureNumberScratch->setAlignment(measureNumber->alignment());
    measureNumberScratch->moveTo(measureNumber->position());
    return measureNumberScratch;
}

// A new staff reads in the key of the staff beside it: its own key and a
// change of key wherever that staff changes key.
static void takeKeysOf(MnStaff* staff, const MnStaff* beside)
{
    staff->setKey(beside->key());
    for (int i = 0; i < beside->changeCount(); ++i) {
        const MnStaffChange* change = beside->change(i);
        if (change->changesKey())
            staff->insertStaffChange(change->startTime());
    }
    // The changes made for the time signatures too.
    for (int i = 0; i < staff->changeCount(); ++i) {
        MnStaffChange* change = staff->change(i);
        // definitionAt(..., false) gives the neighbour's definition in effect at that time, so
        // each change of the new staff, key or time, takes the key sounding there.
        change->setKey(beside->definitionAt(change->startTime(), false)->key());
    }
}

MnStaff* MnScore::insertStaff(int index, bool inKeysOfNeighbour)
{
    MnStaff* first = staves[0];
    const int type = first->time();
    MnStaff* staff = nullptr;
    // Any index outside 0..count-1 appends; position is where the new staff ends up.
    const int position = index < 0 || index >= staves.count() ? staves.count() : index;
    if (index < 0 || index >= staves.count()) {
        staff = new MnStaff(this, staves.count(), type);
        staves.add(staff);
        parts.add(new MnPart(this, parts.count()));
    } else {
        staff = new MnStaff(this, index, type);
        staves.insertAt(index, staff);
        parts.insertAt(index, new MnPart(this, index));
        // Later staves and parts move up one, and their indices follow.
        for (int i = index + 1; i < staves.count(); ++i) {
            staves[i]->setIndex(i);
            parts[i]->setStaffIndex(i);
        }
    }

    // Each measure takes the meter of its column at once, so that the new
    // staff never outgrows the first one on the way.
    while (staff->measureCount() < first->measureCount()) {
        const MnMeasure* model = first->measure(staff->measureCount());
        if (!staff->insertMeasure(-1, model->beats(), model->beatTicks()))
            break;
    }

    // The measures were built empty of music; each voice is cleared and filled with rests for the
    // model's meter.
    for (int column = 0; column < first->measureCount(); ++column) {
        const MnMeasure* model = first->measure(column);
        MnMeasure* measure = staff->measure(column);
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            BcArray<MnChord*>& chords = measure->editableVoiceChords(voice);
            for (int i = 0; i < chords.count(); ++i)
                delete chords[i];
            chords.removeAll();
        }
        measure->setBeats(model->beats());
        measure->setBeatTicks(model->beatTicks());
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
            measure->fillGapsWithRests(voice, 1, 1);
        // Read first, because the loop below also writes to the model's own measure (staff 0 is
        // among the staves).
        const BcString volta = model->voltaText(true);
        for (int i = 0; i < staves.count(); ++i) {
            // Bar lines, voltas, repeats and system breaks are set on every staff's measure in the
            // column, the model's included; the volta text is set only on the new staff.
            MnMeasure* same = staves[i]->measure(column);
            same->setBarline(model->barline());
            same->setVoltaMask(model->voltaMask());
            same->setVoltaClosed(model->isVoltaClosed());
            same->setRepeatMarker(model->repeatMarker());
            same->setRepeatJump(model->repeatJump());
            same->setSystemBreak(model->systemBreak());
        }
        measure->setVoltaText(volta);
    }

    // Only time changes of staff 0 are copied; key changes come from takeKeysOf when asked for.
    for (int i = 0; i < first->changeCount(); ++i) {
        const MnStaffChange* change = first->change(i);
        if (!change->changesTime())
            continue;
        staff->insertStaffChange(change->startTime());
        MnStaffDefinition* there = staff->definitionAt(change->startTime(), true);
        // definitionAt may answer the staff itself when no change stands at the time; only a real
        // change takes the time type.
        if (there && there != staff)
            static_cast<MnStaffChange*>(there)->setTimeType(change->time());
    }

    if (inKeysOfNeighbour)
        takeKeysOf(staff, staves[position > 0 ? position - 1 : 1]);

    for (int i = 0; i < groups.count(); ++i) {
        MnPartGroup* group = groups[i];
        const int firstStaff = group->firstStaff();
        // A group strictly around the index grows, one starting at or after it moves down.
        // Example: a group over staves 2–4 grows to 2–5 for an insert at 3, and moves to 3–5 for
        // one at 2. An append (index -1) changes no group.
        if (firstStaff < index && index < firstStaff + group->staffCount())
            group->setStaffCount(group->staffCount() + 1);
        else if (index >= 0 && firstStaff >= index)
            group->setFirstStaff(firstStaff + 1);
    }
    return staff;
}

bool MnScore::removeStaff(int index)
{
    if (staves.count() < 2 || index < 0 || index >= staves.count())
        return false;
    // The staff and part at the index are deleted together, so the pairing by index holds for
    // those after.
    delete staves[index];
    staves.removeAt(index);
    delete parts[index];
    parts.removeAt(index);
    for (int i = index; i < staves.count(); ++i) {
        staves[i]->setIndex(i);
        parts[i]->setStaffIndex(i);
    }
    adjustPartGroupsAfterRemoval(index);
    return true;
}

void MnScore::adjustPartGroupsAfterRemoval(int staff)
{
    // Walks backwards so that removeAt(i) never moves a group not yet visited.
    for (int i = groups.count() - 1; i >= 0; --i) {
        MnPartGroup* group = groups[i];
        const int first = group->firstStaff();
        const int count = group->staffCount();
        if (first > staff) {
            group->setFirstStaff(first - 1);
            continue;
        }
        if (staff >= first + count)
            continue;
        // A group of 1 or 2 staves holding the removed staff would hold too few, so it goes.
        if (count < 3) {
            delete group;
            groups.removeAt(i);
            continue;
        }
        group->setStaffCount(count - 1);
        // A shrunk group that now covers the same staves as another goes. Example: removing staff
        // 3 shrinks a group over 1–3 to 1–2, which a group over 1–2 already covers.
        for (int j = 0; j < groups.count(); ++j) {
            if (j != i && groups[j]->firstStaff() == first && groups[j]->staffCount() == count - 1) {
                delete group;
                groups.removeAt(i);
                break;
            }
        }
    }
}

bool MnScore::canGroupStaves(int first, int count) const
{
    // A group of one staff is only for a staff with a tablature, once per staff.
    if (count == 1) {
        if (first < 0 || first >= staves.count() || !staves[first]->tablature())
            return false;
        for (int i = 0; i < groups.count(); ++i) {
            if (groups[i]->firstStaff() == first && groups[i]->staffCount() == 1)
                return false;
        }
        return true;
    }
    if (count < 2)
        return false;
    const int last = first + count - 1;
    if (first < 0 || last >= staves.count())
        return false;
    for (int i = 0; i < groups.count(); ++i) {
        const int groupFirst = groups[i]->firstStaff();
        const int groupLast = groupFirst + groups[i]->staffCount() - 1;
        // The same range twice is refused, as is any range that crosses an existing one. Nesting
        // is allowed. Example: with a group over 1–3, staves 2–5 are refused and 0–5 are allowed.
        if (groupFirst == first && groupLast == last)
            return false;
        if (groupFirst < first && first <= groupLast && groupLast < last)
            return false;
        if (first < groupFirst && groupFirst <= last && last < groupLast)
            return false;
    }
    return true;
}

MnPartGroup* MnScore::addPartGroup(int first, int count)
{
    if (!canGroupStaves(first, count))
        return nullptr;
    MnPartGroup* group = new MnPartGroup(this, first, count);
    groups.add(group);
    return group;
}

bool MnScore::insertMeasure(int index)
{
    bool all = true;
    for (int i = 0; i < staves.count(); ++i) {
        MnStaff* staff = staves[i];
        int reference = 0;
        // The new measure takes the meter of the measure before it: the last for -1, measure 0
        // itself for index 0.
        if (index < 0)
            reference = staff->measureCount() - 1;
        else if (index > 0)
            reference = index - 1;
        // A staff without measures is skipped, and the call answers false.
        if (reference < 0 || reference >= staff->measureCount()) {
            all = false;
            continue;
        }
        const int type = staff->definitionAt(staff->measure(reference)->startTime(), false)->time();
        if (!staff->insertMeasure(index, type))
            all = false;
    }
    return all;
}

bool MnScore::removeMeasure(int index)
{
    bool all = true;
    for (int i = 0; i < staves.count(); ++i) {
        MnStaff* staff = staves[i];
        if (staff->measureCount() < 2 || index < 0 || index >= staff->measureCount()) {
            all = false;
            continue;
        }
        MnMeasure* measure = staff->measure(index);
        // Start and length are read before the measure is deleted; removeTimeSpan then closes that
        // span in the staff.
        const int start = measure->startTime();
        const int length = measure->length();
        BcArray<MnMeasure*>& measures = staff->measureArray();
        measures.removeAt(index);
        delete measure;
        for (int j = index; j < measures.count(); ++j)
            measures[j]->setIndex(j + 1);
        staff->removeTimeSpan(start, length);
    }
    return all;
}
