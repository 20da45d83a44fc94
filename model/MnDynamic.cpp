/*
 * Files a dynamic through its line's kind record and tells marks from hairpins by kind. It pairs a
 * level mark ppp .. fff with a hairpin at the same start on its staff, either found among the
 * staff's lines or newly inserted.
 */
#include "model/MnDynamic.h"

#include "model/MnStaff.h"

BC_IMPLEMENT_CLASS(MnDynamic)

bool MnDynamic::read(BcFiler& filer)
{
    return readKindRecord(filer);
}

bool MnDynamic::write(BcFiler& filer) const
{
    return writeKindRecord(filer);
}

bool MnDynamic::addSnapPoints(BcArray<GePoint2d>& points)
{
    // Where the text of a mark stands against its offset: 2.3 steps higher
    // above the staff, 2.5 steps lower below it.
    points.add(GePoint2d(0.0, isAbove() ? 2.0 * 1.15 : 2.0 * -1.25));
    return true;
}

bool MnDynamic::isMark() const
{
    return !isHairpin(kind());
}

bool MnDynamic::isValidKind(int kind) const
{
    // Three bands are valid: 0..13, 20..23 and 30..33; every kind in the gaps between them is
    // refused.
    return (kind >= MnDynamicPPP && kind <= MnDynamicMor) ||
           (kind >= MnDynamicCrescMolto && kind <= MnDynamicMorMolto) ||
           (kind >= MnDynamicPocoCresc && kind <= MnDynamicPocoMor);
}

MnDynamic* MnDynamic::hairpin() const
{
    MnStaff* owner = staff();
    if (!owner || !isLevel(kind()))
        return nullptr;
    const BcArray<MnLine*>& lines = static_cast<const MnStaff*>(owner)->lineArray();
    int from = 0;
    int to = 0;
    // Only the lines around the mark's start are searched, and each of them is still checked for
    // the exact start and a hairpin kind.
    owner->linesAround(start(), start() + 1, from, to);
    for (int i = from; i < to; ++i) {
        MnLine* line = lines[i];
        if (line != this && line->start() == start() && line->isKindOf(MnDynamic::staticClass()) &&
            isHairpin(line->kind()))
            return static_cast<MnDynamic*>(line);
    }
    return nullptr;
}

MnDynamic* MnDynamic::setHairpin(int hairpinKind)
{
    MnStaff* owner = staff();
    if (!owner || !isLevel(kind()) || !isHairpin(hairpinKind))
        return nullptr;
    // An existing hairpin changes kind in place, so this call never adds a second one to the mark.
    if (MnDynamic* existing = hairpin()) {
        existing->setKind(hairpinKind);
        return existing;
    }
    MnDynamic* made = new MnDynamic(owner);
    made->setKind(hairpinKind);
    if (!owner->insertLine(made, start())) {
        delete made;
        return nullptr;
    }
    // Length and offset are copied once the staff has taken the line, so the hairpin spans what
    // the mark governs, at the mark's height.
    made->setLength(length());
    made->setOffset(offset());
    return made;
}
