/*
 * Holds a staff's tablature: its string tunings, string and fret counts, capo, name and label, and
 * the distance it hangs below its staff in the staff's unscaled units, stored and restored through
 * BcFiler. The distance drawn is the larger of the stored one and one that clears the lowest ink
 * of the staff's measures. That ink is kept per measure in two slots, keyed by the measure's
 * record serial and clef, trusted for the rest of an MnCache scope once checked, and re-measured
 * in runs of stale measures. Dragging turns a page position back into a stored distance through
 * moveTo, which clamps it.
 */
#include "model/MnTablature.h"

#include "foundation/BcFiler.h"
#include "model/EdPath.h"
#include "model/MnCache.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnMeasurer.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnStaffDefinition.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

BC_IMPLEMENT_CLASS(MnTablature)

// Distance between two strings, in staff steps.
static constexpr double stringSpacing = 3.0;

// The label is owned here and freed by the destructor; the default tunings fill every string slot,
// used or not.
MnTablature::MnTablature(MnStaff* staff)
    : tablatureStaff(staff), tablatureLabel(new MnText()),
      strings{{2, 5, 0}, {6, 4, 0}, {4, 4, 0}, {1, 4, 0}, {5, 3, 0}, {2, 3, 0}, {5, 0, 0}, {5, 0, 0}}
{
}

MnTablature::~MnTablature()
{
    delete tablatureLabel;
}

MnElement* MnTablature::parent() const
{
    return tablatureStaff;
}

static int clampInt(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Reads into locals and assigns only after every field has been read, so a failed read leaves the
// tablature's own fields unchanged, though the MnText part has been read by then.
bool MnTablature::read(BcFiler& filer)
{
    if (!MnText::read(filer))
        return false;
    double distance = 0.0;
    BcString name;
    BcString abbreviation;
    unsigned char count = 0;
    if (!filer.readDouble(distance) || !filer.readString(name) || !filer.readString(abbreviation) ||
        !filer.readByte(count))
        return false;
    // Every string is read, in use or not.
    Tuning tuning[maxStrings];
    for (Tuning& string : tuning) {
        char pitch = 0;
        char accidental = 0;
        if (!filer.readChar(pitch) || !filer.readChar(accidental))
            return false;
        // The pitch byte packs octave * 7 + step, as write stores it: 37 gives step 2, octave 5.
        int value = static_cast<signed char>(pitch);
        // The step picks a semitone from a table of seven.
        if (value < 0)
            return false;
        string.step = value % 7;
        string.octave = value / 7;
        int alteration = static_cast<signed char>(accidental);
        // An accidental outside -2..2 is read as none rather than failing the read.
        string.accidental = alteration >= -2 && alteration <= 2 ? alteration : 0;
    }
    char frets = 0;
    bool fromCapo = false;
    char capoFret = 0;
    bool capoOn = false;
    if (!filer.readByteAndFlag(frets, fromCapo) || !filer.readByteAndFlag(capoFret, capoOn))
        return false;

    tablatureDistance = clampedDistance(distance);
    tablatureName = name;
    tablatureAbbreviation = abbreviation;
    // The setters clamp: count to 1..maxStrings, frets and capo fret to 0..maxFrets.
    setStringCount(count);
    for (int i = 0; i < maxStrings; ++i)
        strings[i] = tuning[i];
    setFrets(frets);
    tablatureFretsFromCapo = fromCapo;
    setCapoFret(capoFret);
    tablatureCapoOn = capoOn;
    return filer.isOk();
}

bool MnTablature::write(BcFiler& filer) const
{
    MnText::write(filer);
    filer.writeDouble(tablatureDistance);
    filer.writeString(tablatureName);
    filer.writeString(tablatureAbbreviation);
    filer.writeByte((unsigned char)tablatureStringCount);
    // Every string slot is written, matching the fixed number that read expects.
    for (const Tuning& string : strings) {
        filer.writeChar(char(string.octave * 7 + string.step));
        filer.writeChar(char(string.accidental));
    }
    filer.writeByteAndFlag(char(tablatureFrets), tablatureFretsFromCapo);
    filer.writeByteAndFlag(char(tablatureCapoFret), tablatureCapoOn);
    return filer.isOk();
}

double MnTablature::staffHeightUnscaled() const
{
    // Dividing by the part scale keeps the tablature in unscaled staff units; a scale of zero or
    // less leaves the height as it is.
    if (!tablatureStaff)
        return 0.0;
    double partScale = tablatureStaff->partScale();
    return partScale > 0.0 ? tablatureStaff->height() / partScale : tablatureStaff->height();
}

GePoint2d MnTablature::position() const
{
    // The y is negative: the tablature sits below the staff's height by the shown distance.
    return GePoint2d(0.0, -staffHeightUnscaled() - shownDistance());
}

double MnTablature::shownDistance() const
{
    if (!tablatureStaff)
        return tablatureDistance;
    // Outside an MnCache scope the stamp is 0 and the clearance is measured on each call; inside
    // one it is measured once per scope. With height 8 and lowest ink at -12, the clearance is 4 +
    // roomBelowInk.
    const int stamp = MnCache::currentStamp();
    if (stamp == 0 || stamp != clearStamp) {
        const double ink = lowestInkOfStaff();
        clearDistance = -staffHeightUnscaled() - ink + roomBelowInk;
        clearStamp = stamp;
    }
    return std::max(tablatureDistance, clearDistance);
}

// Counts the measures measured for ink, per thread; read through inkMeasurementCount.
static thread_local long long inkMeasurements = 0;

long long MnTablature::inkMeasurementCount()
{
    return inkMeasurements;
}

void MnTablature::prepareMeasureInks() const
{
    // A new measurer generation drops every kept ink and clears inkStaff, so the next
    // lowestInkOfStaff goes through all the measures.
    const unsigned int generation = MnMeasurer::generation();
    if (inkMeasurer != generation) {
        measureInks.clear();
        inkMeasurer = generation;
        inkStaff = nullptr;
    }
    // Never shortened: a meter change undone and redone takes the measures
    // past the shorter count back with their inks.
    const int count = tablatureStaff->measureCount();
    if (measureInks.size() < size_t(count))
        measureInks.resize(size_t(count));
}

bool MnTablature::measureInkHolds(int index) const
{
    // True when the kept ink of the measure still holds; otherwise switches to the older slot,
    // labels it with the current serial and clef, and returns false so the caller measures into
    // it. Once checked in a scope, an ink holds for the rest of that scope.
    MeasureInk& ink = measureInks[size_t(index)];
    if (MnCache::isCurrent(ink.stamp))
        return true;
    const MnStaff& staff = *tablatureStaff;
    const MnMeasure* measure = staff.measure(index);
    // Notes stand by the clef at their time: a measure read in one clef
    // throughout is kept under it, one with a clef change in it is
    // measured each time.
    const int start = staff.measureStartTime(index);
    const MnStaffDefinition* atStart = staff.definitionAt(start, false);
    const bool oneClef =
        measure->length() <= 1 || staff.definitionAt(start + measure->length() - 1, false) == atStart;
    const int clef = atStart->clef();
    // The serial names the record's state whichever measure object holds
    // it: a measure read back from the history is a new one.
    const unsigned long long serial = measure->recordSerial();
    const auto matches = [&](const MeasureInk::Kept& kept) {
        return oneClef && kept.holds && kept.serial == serial && kept.clef == clef;
    };
    // With two slots, an undo and redo alternating between two states of a measure find both inks
    // kept and measure neither again.
    if (!matches(ink.kept[ink.current]) && matches(ink.kept[1 - ink.current]))
        ink.current = 1 - ink.current;
    if (matches(ink.kept[ink.current])) {
        ink.stamp = MnCache::currentStamp();
        return true;
    }
    // Measured over the older of the two.
    ink.current = 1 - ink.current;
    MeasureInk::Kept& kept = ink.kept[ink.current];
    // A slot with holds false, from a measure with a clef change, never matches, so such a measure
    // is measured every time.
    kept.holds = oneClef;
    kept.serial = serial;
    kept.clef = clef;
    return false;
}

void MnTablature::keepInkOfMeasure(int index) const
{
    // Measures a single measure apart from the staff-wide walk; it does nothing outside a scope,
    // for an index out of range, or while the kept ink holds.
    if (!tablatureStaff || MnCache::currentStamp() == 0 || index < 0 || index >= tablatureStaff->measureCount())
        return;
    prepareMeasureInks();
    if (measureInkHolds(index))
        return;
    MeasureInk& ink = measureInks[size_t(index)];
    MeasureInk::Kept& kept = ink.kept[ink.current];
    // A measure with a clef change in it is measured by each walk alone.
    if (!kept.holds)
        return;
    double lowest = MnMeasurer::bottomLine;
    MnMeasurer::current().lowestInkOfEach(*tablatureStaff, index, 1, &lowest);
    ++inkMeasurements;
    kept.lowest = lowest;
    ink.stamp = MnCache::currentStamp();
}

double MnTablature::lowestInkOfStaff() const
{
    const MnStaff& staff = *tablatureStaff;
    const MnMeasurer& measurer = MnMeasurer::current();
    // The clefs of the staff, in the order of their changes.
    unsigned long long clefs = 0xCBF29CE484222325ull;
    auto addToClefs = [&clefs](long long value) { clefs = (clefs ^ (unsigned long long)value) * 0x100000001B3ull; };
    addToClefs(staff.clef());
    for (int c = 0; c < staff.changeCount(); ++c) {
        addToClefs(staff.change(c)->startTime());
        addToClefs(staff.change(c)->clef());
    }
    // Called before the shortcut so that a new measurer generation, which clears inkStaff, makes
    // the shortcut fail.
    prepareMeasureInks();
    // No measure's record, order or length and no clef changed since the
    // measures were last gone through: nothing else moves a note.
    if (inkStaff == &staff && inkEdits == staff.measureEditCount() && inkClefs == clefs)
        return inkLowest;
    // One scope for all the measures measured anew.
    MnCache scope;
    // Consecutive stale measures are measured by one call: with measures 2 to 4 stale in six,
    // measures 0, 1 and 5 give their kept ink and one call measures three.
    const int count = staff.measureCount();
    std::vector<double> measured;
    double lowest = MnMeasurer::bottomLine;
    // The measures whose kept ink no longer holds are measured in runs.
    int staleFrom = -1;
    // Measures staleFrom..end - 1, stores each result in the slot measureInkHolds labelled, and
    // folds it into lowest; it does nothing when no run is open.
    auto measureRun = [&](int end) {
        if (staleFrom < 0)
            return;
        measured.resize(size_t(end - staleFrom));
        measurer.lowestInkOfEach(staff, staleFrom, end - staleFrom, measured.data());
        inkMeasurements += end - staleFrom;
        for (int m = staleFrom; m < end; ++m) {
            MeasureInk& ink = measureInks[size_t(m)];
            ink.kept[ink.current].lowest = measured[size_t(m - staleFrom)];
            ink.stamp = MnCache::currentStamp();
            lowest = std::min(lowest, ink.kept[ink.current].lowest);
        }
        staleFrom = -1;
    };
    for (int m = 0; m < count; ++m) {
        if (measureInkHolds(m)) {
            measureRun(m);
            const MeasureInk& ink = measureInks[size_t(m)];
            lowest = std::min(lowest, ink.kept[ink.current].lowest);
            continue;
        }
        if (staleFrom < 0)
            staleFrom = m;
    }
    measureRun(count);
    // The shortcut key: a later call with the same staff, measure edit count and clef hash returns
    // inkLowest without checking any measure.
    inkStaff = &staff;
    inkEdits = staff.measureEditCount();
    inkClefs = clefs;
    inkLowest = lowest;
    return lowest;
}

void MnTablature::releaseMeasureInks(KeptInks& kept) const
{
    // Hands the kept inks and their measurer generation to kept and leaves this tablature empty;
    // the cleared inkStaff forces the next walk.
    kept.inks = std::move(measureInks);
    kept.measurer = inkMeasurer;
    measureInks.clear();
    inkStaff = nullptr;
}

void MnTablature::takeMeasureInks(KeptInks& kept)
{
    // Taken inks are still checked measure by measure, since the serial and clef each carries
    // decide whether it holds.
    measureInks = std::move(kept.inks);
    inkMeasurer = kept.measurer;
    kept.inks.clear();
    // Every measure is gone through again, under its serial.
    inkStaff = nullptr;
}

double MnTablature::width() const
{
    return tablatureStaff ? tablatureStaff->width() : 0.0;
}

double MnTablature::height() const
{
    // One gap of stringSpacing between neighbouring strings: six strings give 5 * 3 = 15.
    return (tablatureStringCount - 1) * stringSpacing;
}

double MnTablature::clampedDistance(double distance)
{
    // A distance that cannot be drawn falls back to the least one.
    if (!(distance > minDistance))
        return minDistance; // also NaN
    return distance > MnMaxCoordinate ? MnMaxCoordinate : distance;
}

bool MnTablature::moveTo(const GePoint2d& point)
{
    // The inverse of position with the staff height, so the stored distance may lie under the
    // clearance, which shownDistance still enforces.
    if (!isMove(position(), point))
        return false;
    tablatureDistance = clampedDistance(-point.y - staffHeightUnscaled());
    return true;
}

GePoint2d MnTablature::dragPosition(const EdPath* path) const
{
    // Lowers the position by the grabbed system's top, in score scale, plus the staff's and the
    // tablature's drops, all times the part scale; without a located system the plain position is
    // returned.
    GePoint2d at = position();
    int page = 0;
    int system = 0;
    if (!tablatureStaff || !tablatureStaff->locateSystem(path, page, system))
        return at;
    MnCache scope;
    const MnScore* score = tablatureStaff->score();
    // The tablature's place is in its staff's scale, below its staff.
    const MnSheetMusic* sheet = score->sheetMusic();
    int first = 0;
    sheet->locateMeasure(path->level(3), nullptr, &first, nullptr);
    const int staff = tablatureStaff->index();
    at.y -= (sheet->systemTop(page, system) / score->scale() + sheet->staffDrop(first, staff) +
             sheet->tablatureDrop(first, staff)) *
            tablatureStaff->partScale();
    return at;
}

bool MnTablature::dragTo(const GePoint2d& point, const EdPath* path)
{
    if (!tablatureStaff || !tablatureStaff->isSystemPath(path) || !std::isfinite(point.y))
        return false;
    const MnScore* score = tablatureStaff->score();
    const MnSheetMusic* sheet = score->sheetMusic();
    if (!sheet)
        return moveTo(point);
    MnCache scope;
    int page = 0;
    int system = 0;
    // Only systems on the first page can be dragged.
    if (!tablatureStaff->locateSystem(path, page, system) || page != 0)
        return false;
    // Every system above grows by the same amount, so the grabbed one
    // moves system + 1 times the change.
    const double shift = (point.y - dragPosition(path).y) / (system + 1);
    if (shift == 0.0)
        return false;
    const double scale = score->scale();
    const double usable = sheet->pageHeight() - sheet->topMargin() - sheet->bottomMargin();
    // The least shift that keeps the score within the page's usable height, spread over system + 1
    // systems and brought into the tablature's scale; the shift is held at or above it.
    const double lowest = -((usable + score->position().y - sheet->systemTop(0, system) -
                             score->height() * scale - 0.1) /
                            (system + 1) / (scale * tablatureStaff->partScale()));
    const GePoint2d at = position();
    return moveTo(GePoint2d(at.x, at.y + std::max(shift, lowest)));
}

void MnTablature::relayout()
{
    MnScore* score = tablatureStaff ? tablatureStaff->score() : nullptr;
    if (score)
        score->moveTo(score->position());
}

bool MnTablature::setTuning(int string, int step, int octave, int accidental)
{
    // Rejects rather than clamps; octave * 7 + step must stay within 127 so the pitch byte is not
    // negative: octave 18, step 2 gives 128 and fails.
    if (string < 0 || string >= maxStrings || step < 0 || step > 6 || accidental < -2 || accidental > 2 ||
        octave < 0 || octave > 127 / 7 || octave * 7 + step > 127)
        return false;
    strings[string] = Tuning{step, octave, accidental};
    return true;
}

void MnTablature::setStringCount(int count)
{
    tablatureStringCount = clampInt(count, 1, maxStrings);
}

void MnTablature::setFrets(int frets)
{
    tablatureFrets = clampInt(frets, 0, maxFrets);
}

void MnTablature::setCapoFret(int fret)
{
    tablatureCapoFret = clampInt(fret, 0, maxFrets);
}

MnText* MnTablature::labelText(bool abbreviated)
{
    MnScore* score = tablatureStaff ? tablatureStaff->score() : nullptr;
    double largest = score ? score->scaledByLargestPart(1.0) : 1.0;
    // The label is reset on each call from the tablature's font, size, underline and name; its
    // size follows the part scale and its offset the score's largest part scale.
    tablatureLabel->moveTo(GePoint2d(-3.0 * largest, 0.0));
    tablatureLabel->setAlignment(5);
    tablatureLabel->setFont(font());
    tablatureLabel->setSize((tablatureStaff ? tablatureStaff->partScale() : 1.0) * size());
    tablatureLabel->setUnderline(isUnderlined());
    tablatureLabel->setText(abbreviated ? tablatureAbbreviation : tablatureName);
    return tablatureLabel;
}
