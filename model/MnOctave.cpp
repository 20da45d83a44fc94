/*
 * Keeps octave lines on the side of the staff that matches what they play, and answers which
 * octave shift applies at a chord or within a measure. The kind is stored through the kind record,
 * and pitchShift reads it together with the offset. Both setShift and moveTo keep the shift and
 * the drawn side in agreement. The static queries walk the staff's octave lines in their stored
 * order.
 */
#include "model/MnOctave.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"

#include <cmath>

BC_IMPLEMENT_CLASS(MnOctave)

bool MnOctave::read(BcFiler& filer)
{
    return readKindRecord(filer);
}

bool MnOctave::write(BcFiler& filer) const
{
    return writeKindRecord(filer);
}

bool MnOctave::addGuideLines(BcArray<EdGuideLine*>&, const EdPath*)
{
    return true;
}

bool MnOctave::isAbove() const
{
    return kind() > 0;
}

bool MnOctave::moveTo(const GePoint2d& point)
{
    // The staff's middle line parts the two sides; a point across it is
    // taken to the nearest place on the line's own side.
    const double middleLine = -4.0;
    GePoint2d onOwnSide = point;
    // Each move is taken to the nearest point on the line's own side. nextafter puts an above line
    // just over -4, so a point exactly on the middle line still counts as above.
    if (isDrawnAbove() && point.y <= middleLine)
        onOwnSide.y = std::nextafter(middleLine, 0.0);
    else if (!isDrawnAbove() && point.y > middleLine)
        onOwnSide.y = middleLine;
    return MnLine::moveTo(onOwnSide);
}

bool MnOctave::isValidKind(int kind) const
{
    return kind >= MnOctaveTwoDown && kind <= MnOctaveTwoUp;
}

int MnOctave::pitchShift() const
{
    // An upward kind whose offset lies below -4 plays downward. For example, kind 1 at offset -6
    // returns -1.
    if (offset() < -4.0 && kind() > 0)
        return -kind();
    return kind();
}

bool MnOctave::setShift(int shift)
{
    if (!isValidKind(shift))
        return false;
    setKind(shift);
    // Mirrored about the middle line, as far over the staff as it was under.
    if (shift > 0 && offset() < -4.0)
        setOffset(-8.0 - offset());
    return true;
}

bool MnOctave::reachesInto(const MnMeasure* measure)
{
    const MnStaff* staff = measure ? measure->staff() : nullptr;
    if (!staff)
        return false;
    const BcArray<MnLine*>& lines = staff->octaveLines();
    if (lines.isEmpty())
        return false;
    const long long start = measure->startTime();
    const long long end = start + measure->length();
    for (int i = 0; i < lines.count(); ++i) {
        // A line counts when it overlaps the measure at all. A line starting exactly at the
        // measure's end is included.
        if (lines[i]->start() <= end && lines[i]->start() + lines[i]->length() > start)
            return true;
    }
    return false;
}

int MnOctave::shiftAt(const MnChord* chord)
{
    const MnMeasure* measure = chord ? chord->measure() : nullptr;
    const MnStaff* staff = measure ? measure->staff() : nullptr;
    if (!staff)
        return 0;
    const long long time = (long long)measure->startTime() + chord->time();
    int shift = 0;
    const BcArray<MnLine*>& lines = staff->octaveLines();
    for (int i = 0; i < lines.count(); ++i) {
        const MnLine* line = lines[i];
        const long long start = line->start();
        // Each line covers the half-open span [start, start + length). Later lines in the list
        // override earlier ones.
        if (time < start || time >= start + line->length())
            continue;
        shift = static_cast<const MnOctave*>(line)->pitchShift();
    }
    return shift;
}
