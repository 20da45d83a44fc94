// The geometry of a chord: where it stands in its measure, how far its
// heads, accidentals, dots, flags, arpeggio line, grace chords and changes
// reach to either side, the direction of its stem alone and in its beam
// group (each voice taking its side while the other voice sounds), the
// columns of its heads, accidentals and dots beside a chord of the other
// voice at the same time, and where a rest stands clear of the other voice.

#include "model/MnChord.h"

#include "model/MnCache.h"
#include "model/MnChordVoices.h"
#include "model/MnLayoutKey.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTicks.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Arrays that the layout refills many times per pass. They are per thread:
// the performer measures its private score on the audio thread.
struct MnHeadScratch
{
    BcArray<MnNote*> merged;
    BcArray<bool> own;
    BcArray<MnNoteLayout> mergedRecords;
    BcArray<MnNoteLayout> upRecords;
    BcArray<MnNoteLayout> downRecords;
};

static MnHeadScratch& headScratch()
{
    thread_local MnHeadScratch scratch;
    return scratch;
}

// What layoutNoteHeads answers besides the records.
struct MnHeadOffsets
{
    double head = 0.0;
    double accidentals = 0.0;
    double dots = 0.0;
    int smallestShift = 0;
};

static int smallestShift(const BcArray<MnNoteLayout>& records)
{
    int smallest = 0;
    for (int i = 0; i < records.count(); ++i)
        smallest = std::min(smallest, records[i].headShift);
    return smallest;
}

// The middle line decides: a chord whose notes reach farther below it than
// above it takes an up stem.
static int stemFromExtremes(int low, int high, double average)
{
    const int below = std::abs(low + 4);
    const int above = std::abs(high + 4);
    const double deciding = below != above ? (below > above ? low : high) : average;
    return deciding < -4.0 ? 1 : -1;
}

// The first non-grace chord of the other voice that starts with the chord.
static const MnChord* otherVoiceChord(const MnChord* chord)
{
    const MnMeasure* measure = chord->measure();
    if (!measure || chord->voice() < 0 || chord->voice() >= MnMeasure::voiceCount)
        return nullptr;
    const BcArray<MnChord*>& chords = measure->voiceChords(chord->voice() == 0 ? 1 : 0);
    for (int i = 0; i < chords.count(); ++i) {
        if (!chords[i]->isGrace() && chords[i]->time() == chord->time())
            return chords[i];
    }
    return nullptr;
}

// Whether notes of the voice other than the chord's sound between the
// times (ticks in the measure), and the lowest and highest of their rounded
// positions.
static bool otherVoiceNotesDuring(const MnChord* chord, long long from, long long to, int& low, int& high)
{
    const MnMeasure* measure = chord->measure();
    if (!measure || chord->voice() < 0 || chord->voice() >= MnMeasure::voiceCount)
        return false;
    const BcArray<MnChord*>& others = measure->voiceChords(chord->voice() == 0 ? 1 : 0);
    bool any = false;
    for (int i = 0; i < others.count(); ++i) {
        const MnChord* other = others[i];
        if (other->isGrace() || other->isRest())
            continue;
        const long long start = other->time();
        if (start >= to || start + other->soundingDuration() <= from)
            continue;
        int otherLow = 0;
        int otherHigh = 0;
        other->noteRange(otherLow, otherHigh);
        low = any ? std::min(low, otherLow) : otherLow;
        high = any ? std::max(high, otherHigh) : otherHigh;
        any = true;
    }
    return any;
}

// Whether the other voice takes part while the chord sounds: with notes, or
// with a rest beside the chord in a measure where that voice has notes (the
// rest then stands on the other side). A voice that rests through the whole
// measure leaves the chord alone. Grace chords take no time and meet
// nothing. Only what the measure's column layout is keyed by may decide
// (the hidden flag is not).
static bool computeOtherVoiceTakesPart(const MnChord* chord)
{
    const MnMeasure* measure = chord->measure();
    if (!measure || chord->isGrace() || chord->voice() < 0 || chord->voice() >= MnMeasure::voiceCount)
        return false;
    const long long from = chord->time();
    const long long to = from + chord->soundingDuration();
    const BcArray<MnChord*>& others = measure->voiceChords(chord->voice() == 0 ? 1 : 0);
    bool restDuring = false;
    bool notesInMeasure = false;
    for (int i = 0; i < others.count(); ++i) {
        const MnChord* other = others[i];
        if (other->isGrace())
            continue;
        notesInMeasure = notesInMeasure || !other->isRest();
        const long long start = other->time();
        if (start >= to || start + other->soundingDuration() <= from)
            continue;
        if (!other->isRest())
            return true;
        restDuring = true;
    }
    return restDuring && notesInMeasure;
}

bool otherVoiceTakesPartDuring(const MnChord* chord)
{
    if (chord->isCached(MnChord::CachedOtherVoice))
        return chord->otherVoiceCached;
    const bool takesPart = computeOtherVoiceTakesPart(chord);
    chord->otherVoiceCached = takesPart;
    chord->markCached(MnChord::CachedOtherVoice);
    return takesPart;
}

double MnChord::headHalfWidth() const
{
    return mnNoteHeadHalfWidth(undottedDuration());
}

bool MnChord::hasSeconds() const
{
    if (isCached(CachedSeconds))
        return secondsCached;
    secondsCached = mnHasSeconds(notes.values());
    markCached(CachedSeconds);
    return secondsCached;
}

void MnChord::noteRange(int& low, int& high) const
{
    if (notes.isEmpty()) {
        low = -4;
        high = -4;
        return;
    }
    low = notes[0]->staffPosition();
    high = low;
    for (const MnNote* note : notes.values().subspan(1)) {
        const int position = note->staffPosition();
        low = std::min(low, position);
        high = std::max(high, position);
    }
}

int MnChord::autoStemDirection() const
{
    int direction = stem;
    if (direction == 0) {
        if (grace) {
            direction = 1;
        } else if (notes.isEmpty()) {
            direction = -1;
        } else if (otherVoiceTakesPartDuring(this)) {
            // Two voices on the staff: each stem points away from the other
            // voice, so that neither crosses it, its rests or its stems.
            direction = 1;
        } else {
            int low = notes[0]->staffPosition();
            int high = low;
            long long sum = low;
            for (int i = 1; i < notes.count(); ++i) {
                const int position = notes[i]->staffPosition();
                low = std::min(low, position);
                high = std::max(high, position);
                sum += position;
            }
            direction = stemFromExtremes(low, high, double(sum) / notes.count());
        }
    }
    return stemInverted ? -direction : direction;
}

int MnChord::stemDirection(bool* alone) const
{
    if (!isCached(CachedStem)) {
        bool decidedAlone = true;
        stemCached = contextStemDirection(decidedAlone);
        stemAlone = decidedAlone;
        markCached(CachedStem);
    }
    if (alone)
        *alone = stemAlone;
    return stemCached;
}

int MnChord::contextStemDirection(bool& alone) const
{
    alone = true;
    // Chords that take no beam decide alone, before the walk that finds the
    // chord in its voice.
    if (undottedDuration() >= MnTicksQuarter || beam == 2)
        return autoStemDirection();
    const int index = indexInVoice();
    int first = 0;
    int last = 0;
    if (index < 0 || !owner->beamGroup(voiceIndex, index, first, last))
        return autoStemDirection();

    // The group's notes decide together: from its first chord on, through
    // the chords of this chord's grace state that continue the beam.
    const BcArray<MnChord*>& chords = owner->voiceChords(voiceIndex);
    int low = 0;
    int high = 0;
    bool anyExtreme = false;
    long long sum = 0;
    int counted = 0;
    bool againstOtherVoice = false;
    int end = first;
    for (int i = first; i < chords.count(); ++i, end = i) {
        const MnChord* chord = chords[i];
        if (i > first) {
            if (chord->grace != grace) {
                if (grace)
                    break;
                continue;
            }
            if (owner->beamLink(voiceIndex, i) != 1)
                break;
        }
        int chordLow = -4;
        int chordHigh = -4;
        chord->noteRange(chordLow, chordHigh);
        low = anyExtreme ? std::min(low, chordLow) : chordLow;
        high = anyExtreme ? std::max(high, chordHigh) : chordHigh;
        anyExtreme = true;
        againstOtherVoice = againstOtherVoice || otherVoiceTakesPartDuring(chord);
        for (int n = 0; n < chord->notes.count(); ++n) {
            sum += chord->notes[n]->staffPosition();
            ++counted;
        }
    }

    const MnChord* lead = chords[first];
    int direction = lead->stem;
    if (direction == 0) {
        if (grace || againstOtherVoice) {
            direction = 1;
        } else {
            // On a tie the group's average, rounded, decides; a group of
            // rests stands on the middle line.
            const double average = counted > 0 ? std::round(double(sum) / counted) : -4.0;
            direction = stemFromExtremes(low, high, average);
        }
    }
    alone = false;
    if (lead->stemInverted)
        direction = -direction;
    shareGroupStem(first, end, direction);
    return direction;
}

void MnChord::shareGroupStem(int first, int end, int direction) const
{
    // Every chord of this grace state that the group walk went through finds
    // the same group from the same first chord, walks the same chords and
    // so decides alike: the group is decided once instead of once per chord.
    // The first chord only shares it when it is beamed on (a link of 2 of
    // its own decides alone), and each chord only when it would ask its
    // group at all.
    if (MnCache::currentStamp() == 0)
        return;
    const BcArray<MnChord*>& chords = owner->voiceChords(voiceIndex);
    for (int i = first; i < end; ++i) {
        const MnChord* chord = chords[i];
        if (chord == this || chord->grace != grace || chord->undottedDuration() >= MnTicksQuarter || chord->beam == 2)
            continue;
        if (i == first && owner->beamLink(voiceIndex, i) == 2)
            continue;
        chord->stemCached = static_cast<signed char>(direction);
        chord->stemAlone = false;
        chord->markCached(CachedStem);
    }
}

void MnChord::mergeVoiceNotes(const MnChord* other, BcArray<MnNote*>& merged, BcArray<bool>& ownFlags) const
{
    merged.removeAll();
    ownFlags.removeAll();
    const MnChord* first = this;
    const MnChord* second = other;
    if (other && voiceIndex != 0 && other->voiceIndex == 0)
        std::swap(first, second);
    for (int i = 0; i < first->notes.count(); ++i) {
        merged.add(first->notes[i]);
        ownFlags.add(first == this);
    }
    if (!second)
        return;
    for (int i = 0; i < second->notes.count(); ++i) {
        MnNote* note = second->notes[i];
        int place = 0;
        while (place < merged.count() && merged[place]->diatonicPosition() < note->diatonicPosition())
            ++place;
        merged.insertAt(place, note);
        ownFlags.insertAt(place, second == this);
    }
}

// Whether two chords' heads are drawn alike: the filled head serves every
// value up to the quarter.
static bool headsAlike(const MnChord* a, const MnChord* b)
{
    return a->undottedDuration() == b->undottedDuration() ||
           (a->undottedDuration() <= MnTicksQuarter && b->undottedDuration() <= MnTicksQuarter);
}

// A unison of like heads in two voices is one head: the other voice's note
// leaves the merged list, where the chord's own stands for both.
static void shareUnisons(BcArray<MnNote*>& merged, BcArray<bool>& own)
{
    for (int i = merged.count() - 1; i >= 0; --i) {
        if (own[i])
            continue;
        for (int j = 0; j < merged.count(); ++j) {
            if (own[j] && merged[j]->diatonicPosition() == merged[i]->diatonicPosition() &&
                merged[j]->keyNumber() == merged[i]->keyNumber()) {
                merged.removeAt(i);
                own.removeAt(i);
                break;
            }
        }
    }
}

// How far the ink of a head reaches either side of its centre: the filled
// oval (radii 1.5 and 1, turned 22.5 degrees), the open half-note head and
// the wider whole-note head, as they are drawn.
static double headInkHalfWidth(int undottedDuration)
{
    static const double tilt = 22.5 * 3.14159265358979323846 / 180.0;
    static const double filledHead = std::hypot(1.5 * std::cos(tilt), std::sin(tilt));
    if (undottedDuration >= MnTicksPerWhole)
        return 1.8018;
    return undottedDuration == MnTicksHalf ? 1.5249 : filledHead;
}

// How far apart the heads of two voices stand side by side: 3, where their
// ink leaves air between them (two filled heads, a filled and a half-note
// head); wider heads (two open half-note heads, a whole-note head) stand as
// far apart as their ink reaches, with the air two filled heads keep at 3.
static double sideBySide(const MnChord* up, const MnChord* down)
{
    const double reach = headInkHalfWidth(up->undottedDuration()) + headInkHalfWidth(down->undottedDuration());
    if (reach < 3.0)
        return 3.0;
    return reach + 3.0 - 2.0 * headInkHalfWidth(MnTicksQuarter);
}

// How far the heads of the up-stem chord stand right (t > 0) or left (t <=
// -3) of the down-stem chord's heads; 0 when they do not meet or share one
// head.
static double voiceDistance(const MnChord* up, const MnChord* down, const BcArray<MnNoteLayout>& upRecords,
                            const BcArray<MnNoteLayout>& downRecords)
{
    const int upCount = up->noteCount();
    const int downCount = down->noteCount();
    const int upLowest = up->note(0)->diatonicPosition();
    const int downHighest = down->note(downCount - 1)->diatonicPosition();
    const int apart = upLowest - downHighest;
    const bool otherShapes = !headsAlike(up, down);
    if (apart >= 2 || (apart == 0 && !otherShapes))
        return 0.0;
    const double besides = sideBySide(up, down);
    if (apart == 1) {
        const bool downClear = downCount == 1 || down->note(downCount - 2)->diatonicPosition() < downHighest;
        const bool upClear = upCount == 1 || up->note(1)->diatonicPosition() > upLowest;
        if (downClear && upClear)
            return -besides;
    } else if (apart == 0) {
        const bool downClear = downCount == 1 || downHighest - down->note(downCount - 2)->diatonicPosition() >= 2;
        const bool upClear = upCount == 1 || up->note(1)->diatonicPosition() - upLowest >= 2;
        if (downClear && upClear)
            return -besides;
    }
    // The voices overlap: the up-stem heads stand right of the down-stem
    // heads, far enough for the closest pair that stays on its stem's side.
    double distance = 0.75;
    for (int u = 0; u < upCount; ++u) {
        if (upRecords[u].headShift != 0)
            continue;
        for (int d = 0; d < downCount; ++d) {
            if (downRecords[d].headShift != 0)
                continue;
            const int k = down->note(d)->diatonicPosition() - up->note(u)->diatonicPosition();
            double needed = 0.75;
            if (k == -2 || k == 1)
                needed = 2.5;
            else if (k == -1 || k == 0)
                needed = 3.5;
            // Heads a step apart or level make room for wider heads too.
            if (k >= -1 && k <= 1 && besides > 3.0)
                needed = std::max(needed, besides);
            distance = std::max(distance, needed);
        }
    }
    return distance;
}

// Copies this chord's entries of a merged layout into its own records, note
// by note (a voice's own unisons may come out of the merge reordered).
static void takeOwnRecords(MnNoteList ownNotes, const BcArray<MnNote*>& merged,
                           const BcArray<bool>& own, const BcArray<MnNoteLayout>& mergedRecords,
                           BcArray<MnNoteLayout>& records, bool accidentalsOnly)
{
    for (int i = 0; i < merged.count(); ++i) {
        if (!own[i])
            continue;
        const auto found = std::find(ownNotes.begin(), ownNotes.end(), merged[i]);
        const int index = int(found - ownNotes.begin());
        if (found == ownNotes.end() || index >= records.count())
            continue;
        if (accidentalsOnly)
            records[index].accidentalColumn = mergedRecords[i].accidentalColumn;
        else
            records[index] = mergedRecords[i];
    }
}

// Copies the records into the block the target already has: a copy
// assignment would make a new one for every chord beside another voice.
static void copyRecords(const BcArray<MnNoteLayout>& from, BcArray<MnNoteLayout>& to)
{
    to.setSize(from.count());
    for (int i = 0; i < from.count(); ++i)
        to[i] = from[i];
}

// A record's head shift, side of the stem and dot shift in one byte, each
// field kept if it fits; the accidental column has a byte of its own.
static bool packHeadCodes(const MnNoteLayout& record, unsigned char& codes)
{
    if (record.headShift < -1 || record.headShift > 1 || record.leftOfStem < 0 || record.leftOfStem > 1 ||
        record.dotShift < -1 || record.dotShift > 1)
        return false;
    codes = static_cast<unsigned char>((record.headShift + 1) | record.leftOfStem << 2 | (record.dotShift + 1) << 3);
    return true;
}

static MnNoteLayout unpackHeadCodes(int accidentalColumn, unsigned char codes)
{
    MnNoteLayout record;
    record.accidentalColumn = accidentalColumn;
    record.headShift = (codes & 3) - 1;
    record.leftOfStem = (codes >> 2) & 1;
    record.dotShift = ((codes >> 3) & 3) - 1;
    return record;
}

void MnChord::layoutNoteHeads(double& headOffset, double& accidentalOffset, double& dotOffset,
                              int& smallestHeadShift, BcArray<MnNoteLayout>& records, int direction) const
{
    headLayout(headOffset, accidentalOffset, dotOffset, smallestHeadShift, records, direction, true);
}

void MnChord::headLayout(double& headOffset, double& accidentalOffset, double& dotOffset, int& smallestHeadShift,
                         BcArray<MnNoteLayout>& records, int direction, bool keep) const
{
    headOffset = 0.0;
    accidentalOffset = 0.0;
    dotOffset = 0.0;
    smallestHeadShift = 0;
    records.removeAll();
    if (notes.isEmpty())
        return;
    const int stemUp = direction == -2 ? stemDirection() : direction;
    if (isCached(CachedHeads) && headsDirectionCached == stemUp) {
        headOffset = headOffsetCached;
        accidentalOffset = accidentalOffsetCached;
        dotOffset = dotOffsetCached;
        smallestHeadShift = smallestShiftCached;
        const MnNoteList list = notes.values();
        records.setSize(int(list.size()));
        for (int i = 0; i < int(list.size()); ++i)
            records[i] = unpackHeadCodes(list[i]->keptAccidentalColumn, list[i]->keptHeadCodes);
        return;
    }
    computeNoteHeads(headOffset, accidentalOffset, dotOffset, smallestHeadShift, records, stemUp);
    if (keep)
        keepNoteHeads(headOffset, accidentalOffset, dotOffset, smallestHeadShift, records, stemUp);
}

bool MnChord::keepNoteHeads(double headOffset, double accidentalOffset, double dotOffset, int smallestHeadShift,
                            const BcArray<MnNoteLayout>& records, int stemUp) const
{
    // Outside any scope nothing is kept.
    if (MnCache::currentStamp() == 0 || records.count() != notes.count() || stemUp < -1 || stemUp > 1 ||
        smallestHeadShift < -1)
        return false;
    const MnNoteList list = notes.values();
    for (int i = 0; i < int(list.size()); ++i) {
        unsigned char codes = 0;
        if (records[i].accidentalColumn < -127 || records[i].accidentalColumn > 0 || !packHeadCodes(records[i], codes))
            return false;
        list[i]->keptAccidentalColumn = static_cast<signed char>(records[i].accidentalColumn);
        list[i]->keptHeadCodes = codes;
    }
    headOffsetCached = headOffset;
    accidentalOffsetCached = accidentalOffset;
    dotOffsetCached = dotOffset;
    smallestShiftCached = static_cast<signed char>(smallestHeadShift);
    headsDirectionCached = static_cast<signed char>(stemUp);
    markCached(CachedHeads);
    return true;
}

void MnChord::computeNoteHeads(double& headOffset, double& accidentalOffset, double& dotOffset,
                               int& smallestHeadShift, BcArray<MnNoteLayout>& records, int stemUp) const
{
    const MnChord* other = otherVoiceChord(this);
    if (!other || other->notes.isEmpty()) {
        layoutNoteColumns(notes.values(), records, stemUp, true, true);
        smallestHeadShift = smallestShift(records);
        return;
    }

    const int otherStem = other->stemDirection();
    MnHeadScratch& scratch = headScratch();
    if (otherStem == stemUp) {
        // Both stems on one side: the two voices share one set of columns.
        mergeVoiceNotes(other, scratch.merged, scratch.own);
        if (headsAlike(this, other))
            shareUnisons(scratch.merged, scratch.own);
        scratch.mergedRecords.removeAll();
        layoutNoteColumns(scratch.merged.values(), scratch.mergedRecords, stemUp, true, true);
        smallestHeadShift = smallestShift(scratch.mergedRecords);
        records.setSize(notes.count());
        takeOwnRecords(notes.values(), scratch.merged, scratch.own, scratch.mergedRecords, records, false);
        if (undottedDuration() == MnTicksHalf && other->undottedDuration() < MnTicksHalf) {
            // The wider open head is centred on the filled heads' column.
            bool movedLeft = false;
            bool leftOfStem = false;
            for (int i = 0; i < scratch.mergedRecords.count(); ++i) {
                movedLeft = movedLeft || scratch.mergedRecords[i].headShift == -1;
                leftOfStem = leftOfStem || scratch.mergedRecords[i].leftOfStem != 0;
            }
            const double shift = (2.75 - 2.0 * mnNoteHeadHalfWidth(MnTicksQuarter)) / 2.0;
            if (stemUp == -1) {
                headOffset = shift;
                accidentalOffset = movedLeft ? shift : -shift;
                dotOffset = -shift;
            } else if (stemUp == 1) {
                headOffset = -shift;
                accidentalOffset = shift;
                dotOffset = leftOfStem ? -shift : shift;
            }
        }
        return;
    }

    // Opposite stems: each chord keeps its own heads, and the up-stem chord
    // stands aside when the voices meet.
    const MnChord* up = this;
    const MnChord* down = other;
    if (stemUp == -1 || (stemUp != 1 && otherStem == 1)) {
        up = other;
        down = this;
    }
    scratch.upRecords.removeAll();
    scratch.downRecords.removeAll();
    layoutNoteColumns(up->notes.values(), scratch.upRecords, 1, true, false);
    layoutNoteColumns(down->notes.values(), scratch.downRecords, -1, true, false);
    const double distance = voiceDistance(up, down, scratch.upRecords, scratch.downRecords);
    bool downMoved = false;
    for (int i = 0; i < scratch.downRecords.count(); ++i)
        downMoved = downMoved || scratch.downRecords[i].headShift == -1;
    bool upLeftOfStem = false;
    for (int i = 0; i < scratch.upRecords.count(); ++i)
        upLeftOfStem = upLeftOfStem || scratch.upRecords[i].leftOfStem != 0;
    const double upWidth = up->headHalfWidth();
    const double downWidth = down->headHalfWidth();
    if (up == this) {
        headOffset = distance;
        if (distance >= 0.0)
            accidentalOffset = downMoved ? -distance - 2.0 * downWidth : -distance;
        else
            dotOffset = upLeftOfStem ? -distance - 2.0 * upWidth : -distance;
        copyRecords(scratch.upRecords, records);
    } else {
        if (distance < 0.0)
            accidentalOffset = downMoved ? distance + 2.0 * downWidth : distance;
        else
            dotOffset = upLeftOfStem ? distance + 2.0 * upWidth : distance;
        copyRecords(scratch.downRecords, records);
    }
    smallestHeadShift = smallestShift(records);

    // Both voices share the accidental columns.
    mergeVoiceNotes(other, scratch.merged, scratch.own);
    scratch.mergedRecords.removeAll();
    layoutNoteColumns(scratch.merged.values(), scratch.mergedRecords, 1, false, true);
    takeOwnRecords(notes.values(), scratch.merged, scratch.own, scratch.mergedRecords, records, true);
}

double MnChord::rightExtent() const
{
    if (!isCached(CachedRight))
        cacheHeadExtents();
    return rightCached;
}

// Whether the chord takes part in a beam group, as contextStemDirection
// finds it, from the links alone. The index in the voice is searched for
// when not known (-1), and only when the scope has not kept the link.
static bool inBeamGroup(const MnChord* chord, int index)
{
    const MnMeasure* measure = chord->measure();
    if (chord->undottedDuration() >= MnTicksQuarter || chord->beamMode() == 2 || !measure)
        return false;
    int link = 2;
    if (chord->keptBeamLink(link))
        return link != 2;
    if (index < 0)
        index = measure->voiceChords(chord->voice()).indexOf(const_cast<MnChord*>(chord));
    return index >= 0 && measure->beamLink(chord->voice(), index) != 2;
}

// The columns of a chord's heads, accidentals and dots beside the other
// voice or with seconds, as cacheHeadExtents reads them, kept by what they
// are laid out from rather than by the chord: a re-barring, an undo or a
// column laid out again meets the same chords over and over, and most
// chords of a score stand as many others do. Per thread, as the performer
// lays out its own score on the audio thread.
struct MnKeptHeadColumns
{
    MnLayoutKey key;
    bool holds = false;
    int column = 0;
    int dotColumn = 0;
    MnHeadOffsets offsets;
};

// A score holds few shapes of such chords, each many times: a table of
// this many layouts, each in the slot its inputs spread to, where the last
// one laid out stays.
constexpr int keptHeadSlots = 1024;

static MnKeptHeadColumns& keptHeadColumnsSlot(unsigned slot)
{
    thread_local std::vector<MnKeptHeadColumns> kept(keptHeadSlots);
    return kept[slot % keptHeadSlots];
}

// What a chord's notes give the layout of heads: their places and signs,
// in order.
static void addHeadInputs(const MnChord* chord, MnLayoutKey& key, unsigned& slot)
{
    key.add(chord->noteCount());
    slot = slot * 31u + unsigned(chord->noteCount());
    for (int n = 0; n < chord->noteCount(); ++n) {
        const MnNote* note = chord->note(n);
        key.add(note->diatonicPosition(), note->accidental());
        slot = slot * 31u + unsigned(note->diatonicPosition());
    }
}

// Everything computeNoteHeads reads for the stem direction: the chord's
// and the other voice's notes, head shapes, voices and stems, and for
// unisons that may share a head whether they sound alike. The slot is any
// spread of the same inputs.
static MnLayoutKey headColumnsKey(const MnChord* chord, const MnChord* other, int stemUp, unsigned& slot)
{
    MnLayoutKey key;
    slot = unsigned(stemUp + 2);
    key.add(stemUp, chord->undottedDuration());
    addHeadInputs(chord, key, slot);
    if (!other || other->noteCount() == 0) {
        key.add(-1);
        return key;
    }
    const int otherStem = other->stemDirection();
    key.add(otherStem, other->undottedDuration());
    key.add(chord->voice(), other->voice());
    slot = slot * 31u + unsigned(otherStem + 2);
    addHeadInputs(other, key, slot);
    if (otherStem != stemUp || !headsAlike(chord, other))
        return key;
    for (int i = 0; i < chord->noteCount(); ++i) {
        for (int j = 0; j < other->noteCount(); ++j) {
            if (chord->note(i)->diatonicPosition() == other->note(j)->diatonicPosition())
                key.add(chord->note(i)->keyNumber() == other->note(j)->keyNumber());
        }
    }
    return key;
}

void MnChord::cacheHeadExtents(const ColumnPlace* place) const
{
    // The extents need the heads' columns only: the records are not kept,
    // since the pass that asks every chord for its extents draws few of
    // them, and whatever draws a chord lays its heads out and keeps them.
    thread_local BcArray<MnNoteLayout> records;
    MnHeadOffsets offsets;
    int column = 0;
    int dotColumn = 0;
    bool alone = true;
    int direction = 0;
    // Each value is asked several times below, and finding the dot is a
    // walk over the dotted values.
    const bool dotted = isDotted();
    const int undotted = undottedDuration();
    const MnChord* other = notes.isEmpty() ? nullptr : place ? place->otherVoice : otherVoiceChord(this);
    if (hasSeconds() || (other && !other->notes.isEmpty())) {
        direction = stemDirection(&alone);
        unsigned slot = 0;
        const MnLayoutKey key = headColumnsKey(this, other, direction, slot);
        MnKeptHeadColumns& kept = keptHeadColumnsSlot(slot);
        if (kept.holds && kept.key == key) {
            offsets = kept.offsets;
            column = kept.column;
            dotColumn = kept.dotColumn;
        } else {
            headLayout(offsets.head, offsets.accidentals, offsets.dots, offsets.smallestShift, records, direction,
                       false);
            // Read before anything else may lay out another chord into the
            // records.
            for (int i = 0; i < records.count(); ++i) {
                column = std::min(column, records[i].accidentalColumn);
                // A head right of the stem puts every dot a head further right.
                if (records[i].headShift + records[i].leftOfStem > 0)
                    dotColumn = 1;
            }
            kept.key = key;
            kept.holds = true;
            kept.offsets = offsets;
            kept.column = column;
            kept.dotColumn = dotColumn;
        }
    } else {
        // No head moves aside, for a second or for the other voice: the
        // heads stand alike whichever way the stem points, and only their
        // accidentals stack. The stem matters only to a flag, which a beamed
        // chord does not take.
        if (undotted <= MnTicksEighth && (isCached(CachedStem) || !inBeamGroup(this, place ? place->index : -1)))
            direction = stemDirection(&alone);
        else
            alone = false;
        const MnNoteList list = notes.values();
        const bool anyAccidental = std::any_of(list.begin(), list.end(), [](const MnNote* note) {
            return note->accidental() != MnAccidentalNone;
        });
        if (anyAccidental && notes.count() > 1) {
            records.removeAll();
            layoutNoteColumns(notes.values(), records, 1, false, true);
            for (int i = 0; i < records.count(); ++i)
                column = std::min(column, records[i].accidentalColumn);
        }
    }

    const double headWidth = mnNoteHeadHalfWidth(undotted);
    double room = 1.5;
    if (hasSeconds() && direction > 0)
        room = 2.0 * headWidth + 1.5;
    bool upFlag = false;
    if (undotted <= MnTicksEighth && alone && direction > 0) {
        room += 2.0; // the flag of an up stem
        upFlag = true;
    }
    double heads = offsets.head;
    if (grace) {
        heads += 1.0;
        if (dotted && !upFlag)
            heads += 0.84; // the dot of a grace chord beside its stem
    }
    double right = heads + room;
    if (dotted && !grace) {
        // The dot's centre stands 2.5 right of its head's (of a rest's);
        // its ink, with a little air, reaches half a step further.
        right = std::max(right, offsets.head + offsets.dots + 2.0 * headWidth * dotColumn + 3.0);
    }
    rightCached = std::max(0.0, right);
    markCached(CachedRight);

    double widest = 3.0;
    for (const MnNote* note : notes.values())
        widest = std::max(widest, note->width());
    extents[ExtentHeads] = std::max(0.0, widest - (2.0 * headWidth * offsets.smallestShift + offsets.accidentals +
                                                   2.0 * column) - 1.5 - offsets.head);
    markCached(CachedExtent << ExtentHeads);
}

double MnChord::leftExtent(int kind) const
{
    return leftExtentFrom(kind, nullptr);
}

double MnChord::leftExtentAt(int kind, const ColumnPlace& place) const
{
    return leftExtentFrom(kind, &place);
}

double MnChord::leftExtentFrom(int kind, const ColumnPlace* place) const
{
    kind = std::clamp(kind, int(ExtentHeads), int(ExtentChanges));
    // Each kind is the one below it and what it adds: from the widest one
    // kept in the scope, the kinds up to the one asked are found in turn and
    // kept together.
    const unsigned kept = MnCache::isCurrent(cacheStamp) ? cachedValues : 0u;
    if ((kept & (CachedExtent << kind)) != 0)
        return extents[kind];
    int from = kind - 1;
    while (from >= int(ExtentHeads) && (kept & (CachedExtent << from)) == 0)
        --from;
    double extent = 0.0;
    if (from < int(ExtentHeads)) {
        cacheHeadExtents(place);
        extent = extents[ExtentHeads];
        from = ExtentHeads;
    } else {
        extent = extents[from];
    }
    // Most chords have no arpeggio in their column (asking the measures
    // first spares every chord the walk over the staves), no grace chord
    // before them and no staff change at them: those answers, read inline,
    // spare the calls.
    unsigned found = 0;
    if (from < int(ExtentArpeggio) && kind >= int(ExtentArpeggio)) {
        if (owner && owner->columnHasArpeggio())
            extent = arpeggioLeftExtent(extent);
        extents[ExtentArpeggio] = extent;
        found |= CachedExtent << ExtentArpeggio;
    }
    if (from < int(ExtentGrace) && kind >= int(ExtentGrace)) {
        if (!grace && owner) {
            const int index = place ? place->index : indexInVoice();
            if (index > 0 && owner->voiceChords(voiceIndex)[index - 1]->grace)
                extent = graceLeftExtent(extent, index);
        }
        extents[ExtentGrace] = extent;
        found |= CachedExtent << ExtentGrace;
    }
    if (kind == int(ExtentChanges)) {
        const MnStaff* ownerStaff = owner ? owner->staff() : nullptr;
        // Only a change of the staff stands at a chord's onset.
        if (!grace && chordTime > 0 && ownerStaff && ownerStaff->changeCount() > 0)
            extent = changesLeftExtent(extent, *ownerStaff);
        extents[ExtentChanges] = extent;
        found |= CachedExtent << ExtentChanges;
    }
    markCached(found);
    return extent;
}

double MnChord::graceLeftExtent(double below, int index) const
{
    double extent = below;
    const BcArray<MnChord*>& chords = owner->voiceChords(voiceIndex);
    for (int i = index - 1; i >= 0 && chords[i]->grace; --i)
        extent += 0.6 * chords[i]->width(); // grace chords are drawn at 0.6
    return extent;
}

double MnChord::changesLeftExtent(double below, const MnStaff& ownerStaff) const
{
    const int time = owner->startTime() + chordTime;
    const MnStaffDefinition* change = ownerStaff.definitionAt(time, true);
    if (!change || change == &ownerStaff)
        return below;
    const bool clefChange = change->changesClef();
    double keyRoom = 0.0;
    const MnScore* score = ownerStaff.score();
    const double scale = ownerStaff.partScale();
    if (change->changesKey() && score && scale > 0.0)
        keyRoom = score->keySignatureWidth(time, true, 2.0) / scale;
    const double clefRoom = clefChange ? 7.0 : (keyRoom > 0.0 ? 1.0 : 0.0);
    return below + clefRoom + keyRoom;
}

double MnChord::arpeggioLeftExtent(double own) const
{
    const MnStaff* ownerStaff = owner->staff();
    const MnScore* score = ownerStaff ? ownerStaff->score() : nullptr;
    if (!score)
        return own;
    const MnNote* first = nullptr;
    const MnNote* last = nullptr;
    for (int i = 0; i < notes.count() && !first; ++i) {
        if (notes[i]->computeArpeggioChain()) {
            first = notes[i]->arpeggioChainFirst();
            last = notes[i]->arpeggioChainLast();
        }
    }
    if (!first || !last)
        return own;

    BcArray<MnNote*> sounding;
    score->notesAtTime(owner->index() - 1, chordTime, sounding);
    const double scale = ownerStaff->partScale();
    const double firstScale = first->chord()->staff() ? first->chord()->staff()->partScale() : 1.0;
    if (!(scale > 0.0))
        return own;
    double extent = 0.0;
    bool inChain = false;
    for (int i = 0; i < sounding.count(); ++i) {
        const MnNote* note = sounding[i];
        inChain = inChain || note == first;
        if (!inChain)
            continue;
        const MnStaff* noteStaff = note->chord()->staff();
        const double noteScale = noteStaff ? noteStaff->partScale() : 1.0;
        // The line stands left of the widest chord it joins, measured in
        // this chord's scale.
        extent = std::max(extent, 2.0 * firstScale / scale +
                                      (noteScale / scale) * (note->chord()->leftExtent(ExtentHeads) + 1.0));
        if (note == last)
            break;
    }
    return extent;
}

double MnChord::graceOffset() const
{
    if (!grace || !owner)
        return 0.0;
    double offset = -0.6 * rightExtent();
    const BcArray<MnChord*>& chords = owner->voiceChords(voiceIndex);
    for (int i = indexInVoice() + 1; i > 0 && i < chords.count(); ++i) {
        const MnChord* chord = chords[i];
        if (!chord->grace) {
            offset -= chord->leftExtent(ExtentArpeggio);
            break;
        }
        offset -= 0.6 * chord->width();
    }
    return offset;
}

GePoint2d MnChord::position() const
{
    if (!isCached(CachedPosition)) {
        double x = 0.0;
        if (owner) {
            const double content = owner->width() - owner->headerWidth();
            if (!notes.isEmpty() || writtenDuration != MnTicksPerWhole) {
                // The chord's share of the measure's equal slots.
                const int slots = std::max(owner->divisions(false), owner->beats());
                if (slots > 1) {
                    const double slotTicks = double(owner->beats()) * owner->beatTicks() / slots;
                    x = (chordTime / slotTicks) * (content / (slots - 1));
                }
            } else {
                x = content / 2.0; // a whole rest in the middle of the measure
            }
        }
        positionX = x;
        markCached(CachedPosition);
    }
    return GePoint2d(positionX, double(layoutRestPosition()));
}

int MnChord::layoutRestPosition() const
{
    if (!notes.isEmpty() || grace || restY != defaultRestPosition)
        return restY;
    if (!isCached(CachedRest)) {
        restCached = static_cast<signed char>(computeRestPosition());
        markCached(CachedRest);
    }
    return restCached;
}

int MnChord::computeRestPosition() const
{
    if (!owner)
        return restY;
    // A whole-measure rest stands for the whole measure, whatever rests it
    // is made of.
    const bool measureRest = owner->isMeasureRest(voiceIndex);
    const long long from = measureRest ? 0 : chordTime;
    const long long to = measureRest ? owner->length() : (long long)chordTime + soundingDuration();
    int low = 0;
    int high = 0;
    if (!otherVoiceNotesDuring(this, from, to, low, high))
        return restY;
    const MnRestBox* box = measureRest ? &mnMeasureRestBox() : mnRestBox(undottedDuration());
    if (!box)
        return restY;
    // A head reaches a step and a half around its position, as far as its
    // pick box: the rest keeps at least that much from its centre.
    constexpr double headReach = 1.5;
    // Whole staff spaces (two steps) at a time, no further than needed, and
    // never out of what a rest position holds.
    int position = restY;
    if (voiceIndex == 0) {
        while (position + box->bottom < high + headReach && mnIsByteAndFlagValue(position + 2))
            position += 2;
    } else {
        while (position + box->bottom + box->height > low - headReach && mnIsByteAndFlagValue(position - 2))
            position -= 2;
    }
    return position;
}

double MnChord::width() const
{
    return leftExtent(ExtentChanges) + rightExtent();
}

double MnChord::syllableWidth() const
{
    const MnStaff* staff = owner ? owner->staff() : nullptr;
    return staff ? syllableWidthUnder(staff->currentSyllableStamp()) : 0.0;
}

void MnChord::raiseSyllableWidth(double width, int stamp) const
{
    if (syllableStamp != stamp) {
        syllableStamp = stamp;
        syllableCached = width;
        return;
    }
    syllableCached = std::max(syllableCached, width);
}

void MnChord::raiseSyllableWidth(double width) const
{
    const int stamp = MnCache::currentStamp();
    if (syllableStamp != stamp || stamp == 0) {
        syllableStamp = stamp;
        syllableCached = width;
        return;
    }
    syllableCached = std::max(syllableCached, width);
}
