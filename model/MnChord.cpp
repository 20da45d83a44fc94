#include "model/MnChord.h"

#include "foundation/BcFiler.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnSoundingMates.h"
#include "model/MnStaff.h"
#include "model/MnStaffDefinition.h"
#include "model/MnTuplet.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

BC_IMPLEMENT_CLASS(MnChord)

MnChord::MnChord(MnMeasure* measure, int voice, int time, int duration)
    : owner(measure), chordTime(time), writtenDuration(duration), voiceIndex(static_cast<signed char>(voice)),
      stemInverted(voice == 1)
{
}

MnChord::~MnChord()
{
    // A dying score deletes its notes by the ten thousand, and each is far
    // from the last in memory: all of a chord's notes are fetched at once,
    // rather than one after another as each is deleted.
    for (int i = 0; i < notes.count(); ++i)
        __builtin_prefetch(notes[i], 1);
    for (int i = 0; i < notes.count(); ++i)
        delete notes[i];
    notes.removeAll();
    delete tupletText;
    tupletText = nullptr;
}

void MnChord::recordChanged()
{
    if (owner)
        owner->recordChanged();
}

MnElement* MnChord::parent() const
{
    return owner;
}

MnStaff* MnChord::staff() const
{
    return owner ? owner->staff() : nullptr;
}

bool MnChord::removeChild(MnElement* child)
{
    recordChanged();
    if (!child)
        return false;
    if (child == tupletText)
        return owner ? owner->removeTuplet(voiceIndex, chordTime, nullptr) : false;

    const int index = mnIndexOf(notes, child);
    if (index < 0)
        return false;
    delete notes[index];
    notes.removeAt(index);
    sortNotes();
    if (!notes.isEmpty() || !owner)
        return true;
    if (grace)
        return owner->removeChild(this); // deletes this chord
    removeGraceChordsBefore();
    MnStaff* ownerStaff = owner->staff();
    if (ownerStaff && owner->isMeasureRest(voiceIndex))
        ownerStaff->reconcileWithMeasure(owner);
    return true;
}

void MnChord::removeGraceChordsBefore()
{
    recordChanged();
    for (;;) {
        const int index = indexInVoice();
        if (index <= 0)
            return;
        MnChord* before = owner->voiceChords(voiceIndex)[index - 1];
        if (!before->grace || !owner->removeChild(before))
            return;
    }
}

int MnChord::indexInVoice() const
{
    if (!owner)
        return -1;
    return owner->voiceChords(voiceIndex).indexOf(const_cast<MnChord*>(this));
}

bool MnChord::read(BcFiler& filer)
{
    recordChanged();
    if (BcMemoryFiler* memory = filer.memoryFiler())
        return readRecord(*memory);
    return readRecord(filer);
}

bool MnChord::readAgain(BcFiler& filer)
{
    recordChanged();
    return readInMeasure(filer, true);
}

bool MnChord::readInMeasure(BcFiler& filer, bool again)
{
    if (again)
        forgetForReading();
    BcMemoryFiler* memory = filer.memoryFiler();
    if (memory)
        return readRecord(*memory, again);
    return readRecord(filer, again);
}

void MnChord::forgetForReading()
{
    // As the constructor and the member initialisers leave a new chord; the
    // notes and the tuplet stay for the reader to take again.
    restY = defaultRestPosition;
    articulationBits = 0;
    ratioActual = 1;
    ratioNormal = 1;
    stem = 0;
    beam = -1;
    slur = 0;
    hidden = false;
    stemInverted = voiceIndex == 1;
    graceSlash = false;
    slurStart = false;
    grace = false;
    stemAlone = true;
    previousCached = nullptr;
    nextCached = nullptr;
    positionX = 0.0;
    rightCached = 0.0;
    syllableCached = 0.0;
    for (double& extent : extents)
        extent = 0.0;
    cacheStamp = 0;
    syllableStamp = 0;
    cachedValues = 0;
    clefCached = 0;
    keyCached = 0;
    stemCached = 0;
    restCached = defaultRestPosition;
    secondsCached = false;
}

template <class Filer>
bool MnChord::readRecord(Filer& filer, bool reuseNotes)
{
    const int version = filer.version();
    int duration = 0;
    if (!filer.readInt(duration))
        return false;
    if (version < 2) {
        if (duration <= 0 || duration > MnMaxMeasureTicks / MnOldTicksFactor)
            return false;
        duration *= MnOldTicksFactor;
    }
    // The layout draws a notehead and flags for the value, and playback and
    // the division count divide by it.
    if (!mnIsNoteValue(duration))
        return false;
    writtenDuration = duration;

    if (version >= 2) {
        char position = 0;
        bool isHidden = false;
        if (!filer.readByteAndFlag(position, isHidden))
            return false;
        restY = position;
        hidden = isHidden;
    } else {
        hidden = voiceIndex == 1;
    }

    int count = 0;
    if (!readCount(filer, maxNotes, count, CountByte))
        return false;
    // Notes read again take the objects of the first ones the chord holds;
    // the others go.
    const int reused = reuseNotes ? std::min(count, notes.count()) : 0;
    for (int i = reused; i < notes.count(); ++i)
        delete notes[i];
    notes.setSizeWithin(reused);
    // The list is made once, at the chord's size.
    notes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const bool kept = i < reused;
        MnNote* note = kept ? notes[i] : new MnNote(this);
        if (kept)
            note->forgetForReading();
        if (!note->readRecord(filer)) {
            // No note past the one that failed stays, as none would in a
            // new chord.
            for (int j = i; j < notes.count(); ++j)
                delete notes[j];
            if (!kept)
                delete note;
            notes.setSizeWithin(i);
            orderNotes();
            return false;
        }
        if (!kept)
            notes.add(note);
    }
    orderNotes();

    if (version >= 2) {
        unsigned char layout = 0;
        if (!filer.readByte(layout))
            return false;
        const int stemCode = (layout & 0x03) - 1;
        const int beamCode = ((layout >> 3) & 0x07) - 1;
        const int slurCode = ((layout >> 6) & 0x03) - 1;
        // The composers choose the stem, the beams and the slur's side by
        // these codes; the bits hold values that no setter makes.
        if (!mnIsPlacement(stemCode) || !mnIsBeamMode(beamCode) || !mnIsPlacement(slurCode))
            return false;
        stem = stemCode;
        stemInverted = (layout & 0x04) != 0;
        beam = beamCode;
        slur = slurCode;
    } else {
        char stemValue = 0;
        bool inverted = false;
        char beamValue = 0;
        if (!filer.readChar(stemValue))
            return false;
        // Older records kept each code in a byte of its own; a value outside
        // the codes reads as automatic.
        const int stemCode = static_cast<signed char>(stemValue);
        stem = mnIsPlacement(stemCode) ? stemCode : MnPlacementAuto;
        if (!filer.readBool(inverted))
            return false;
        stemInverted = inverted;
        if (!filer.readChar(beamValue))
            return false;
        const int beamCode = static_cast<signed char>(beamValue);
        beam = mnIsBeamMode(beamCode) ? beamCode : MnBeamAuto;
    }

    unsigned char articulations = 0;
    if (!filer.readByte(articulations))
        return false;
    articulationBits = articulations;

    unsigned char flags = 0;
    if (!filer.readByte(flags))
        return false;
    grace = (flags & 0x02) != 0;
    graceSlash = (flags & 0x04) != 0;
    slurStart = (flags & 0x08) != 0;
    if (flags & 0x01) {
        // A chord read again keeps its tuplet object: the record overwrites
        // all that it holds.
        MnTuplet* tuplet = tupletText ? tupletText : new MnTuplet(this);
        tupletText = nullptr;
        if (!tuplet->readRecord(filer)) {
            delete tuplet;
            return false;
        }
        tupletText = tuplet;
    } else {
        delete tupletText;
        tupletText = nullptr;
    }

    int actual = 0;
    int normal = 0;
    if (version >= 2) {
        unsigned char ratio = 0;
        if (!filer.readByte(ratio))
            return false;
        actual = ratio >> 4;
        normal = ratio & 0x0F;
    } else {
        char actualValue = 0;
        char normalValue = 0;
        if (!filer.readChar(actualValue) || !filer.readChar(normalValue))
            return false;
        actual = static_cast<signed char>(actualValue);
        normal = static_cast<signed char>(normalValue);
    }
    // The sounding duration divides by the ratio.
    if (!isRatio(actual, normal))
        return false;
    ratioActual = actual;
    ratioNormal = normal;
    return filer.isOk();
}

bool MnChord::write(BcFiler& filer) const
{
    if (BcMemoryFiler* memory = filer.memoryFiler())
        return writeRecord(*memory);
    return writeRecord(filer);
}

bool MnChord::writeTo(BcMemoryFiler& filer) const
{
    return writeRecord(filer);
}

template <class Filer>
bool MnChord::writeRecord(Filer& filer) const
{
    // A memory filer (the undo history writes every chord of a re-barred
    // score) takes the room for the values before the tuplet at once, and
    // they go there as the writes one by one would put them.
    unsigned char* at = nullptr;
    if constexpr (std::is_same_v<Filer, BcMemoryFiler>)
        at = filer.claim(6 + MnNote::recordSize * notes.count() + 3);
    if (at) {
        BcMemoryFiler::storeInt(at, writtenDuration);
        at[4] = BcMemoryFiler::byteAndFlag(char(restY), hidden);
        at[5] = (unsigned char)notes.count();
        at += 6;
        for (const MnNote* note : notes.values()) {
            note->putRecord(at);
            at += MnNote::recordSize;
        }
        at[0] = layoutByte();
        at[1] = (unsigned char)articulationBits;
        at[2] = flagsByte();
    } else {
        filer.writeInt(writtenDuration);
        filer.writeByteAndFlag(char(restY), hidden);
        filer.writeByte((unsigned char)notes.count());
        for (const MnNote* note : notes.values())
            note->writeRecord(filer);
        filer.writeByte(layoutByte());
        filer.writeByte((unsigned char)articulationBits);
        filer.writeByte(flagsByte());
    }
    if (tupletText)
        tupletText->write(filer);
    filer.writeByte((unsigned char)(((ratioActual & 0x0F) << 4) | (ratioNormal & 0x0F)));
    return filer.isOk();
}

unsigned char MnChord::layoutByte() const
{
    unsigned char layout = (unsigned char)((stem + 1) & 0x03);
    if (stemInverted)
        layout |= 0x04;
    layout |= (unsigned char)(((beam + 1) & 0x07) << 3);
    layout |= (unsigned char)(((slur + 1) & 0x03) << 6);
    return layout;
}

unsigned char MnChord::flagsByte() const
{
    unsigned char flags = 0;
    if (tupletText)
        flags |= 0x01;
    if (grace)
        flags |= 0x02;
    if (graceSlash)
        flags |= 0x04;
    if (slurStart)
        flags |= 0x08;
    return flags;
}

double MnChord::height() const
{
    return 8.0;
}

bool MnChord::moveTo(const GePoint2d& point)
{
    recordChanged();
    // From where the rest stands on the page: a rest that the layout moved
    // clear of the other voice keeps its place at the start of a drag.
    const int drawn = layoutRestPosition();
    double offset = point.y - drawn;
    if (std::isnan(offset))
        return false;
    if (offset > 1000.0 || offset < -1000.0)
        return false; // far out of the range anyway
    const int lines = int(offset >= 0.0 ? offset + 1.0 : offset - 1.0) / 2;
    const int position = drawn + 2 * lines;
    if (position < -14 || position > 6)
        return false;
    restY = position;
    return true;
}

MnNote* MnChord::addNote(int step, int octave, int accidental, bool tied)
{
    recordChanged();
    if (notes.count() >= maxNotes || !mnIsWrittenPitch(step, octave) || !mnIsAccidental(accidental))
        return nullptr;
    for (int i = 0; i < notes.count(); ++i) {
        MnNote* note = notes[i];
        if (note->step() == step && note->octave() == octave && note->accidental() == accidental)
            return note;
    }
    MnSoundingMates mates;
    mates.hold(this, nullptr, step, octave);
    MnNote* note = new MnNote(this, step, octave, accidental, tied);
    notes.add(note);
    // Beside an altered note of its position the plain note would take its
    // accidental: it is written with the one it sounds without it.
    if (accidental == MnAccidentalNone && mates.anyWritten())
        note->setAccidental(note->alterationBeforeChord());
    mates.keepSounding();
    sortNotes();
    return note;
}

// The written alteration that orders notes of one staff position.
static int sortingAlteration(const MnNote* note)
{
    const int accidental = note->accidental();
    return accidental == MnAccidentalNone ? MnAccidentalNatural : accidental;
}

bool MnChord::precedes(const MnNote* a, const MnNote* b)
{
    if (a->diatonicPosition() != b->diatonicPosition())
        return a->diatonicPosition() < b->diatonicPosition();
    return sortingAlteration(a) < sortingAlteration(b);
}

void MnChord::sortNotes()
{
    recordChanged();
    orderNotes();
}

void MnChord::orderNotes()
{
    // A first run already in order (a record's whole chord, mostly) stays as
    // it is.
    int ordered = 1;
    while (ordered < notes.count() && !precedes(notes[ordered], notes[ordered - 1]))
        ++ordered;
    // In place and stable: each note goes after every note already placed
    // that does not come after it.
    for (int i = ordered; i < notes.count(); ++i) {
        MnNote* note = notes[i];
        int place = i;
        while (place > 0 && precedes(note, notes[place - 1]))
            --place;
        for (int k = i; k > place; --k)
            notes[k] = notes[k - 1];
        notes[place] = note;
    }
}

bool MnChord::clearNotes()
{
    recordChanged();
    if (grace)
        return false;
    const bool wasMeasureRest = owner && owner->isMeasureRest(voiceIndex);
    for (int i = 0; i < notes.count(); ++i)
        delete notes[i];
    notes.removeAll();
    if (owner && !wasMeasureRest && owner->isMeasureRest(voiceIndex) && owner->staff())
        owner->staff()->reconcileWithMeasure(owner);
    return true;
}

MnChord* MnChord::previousChord() const
{
    if (isCached(CachedPrevious))
        return previousCached;
    MnChord* found = nullptr;
    const int index = indexInVoice();
    if (index > 0) {
        found = owner->voiceChords(voiceIndex)[index - 1];
    } else if (index == 0) {
        MnMeasure* before = owner->previousMeasure();
        if (before && voiceIndex < MnMeasure::voiceCount) {
            const BcArray<MnChord*>& chords = before->voiceChords(voiceIndex);
            if (!chords.isEmpty())
                found = chords[chords.count() - 1];
        }
    }
    markCached(CachedPrevious);
    previousCached = found;
    return found;
}

MnChord* MnChord::nextChord() const
{
    if (isCached(CachedNext))
        return nextCached;
    MnChord* found = nullptr;
    const int index = indexInVoice();
    if (index >= 0) {
        const BcArray<MnChord*>& chords = owner->voiceChords(voiceIndex);
        if (index + 1 < chords.count()) {
            found = chords[index + 1];
        } else {
            MnMeasure* after = owner->nextMeasure();
            if (after && !after->voiceChords(voiceIndex).isEmpty())
                found = after->voiceChords(voiceIndex)[0];
        }
    }
    markCached(CachedNext);
    nextCached = found;
    return found;
}

int MnChord::computeClef() const
{
    int clefCode = 0;
    const MnStaff* ownerStaff = staff();
    if (ownerStaff && ownerStaff->changeCount() == 0) {
        // A staff without changes is its own definition throughout.
        clefCode = ownerStaff->clef();
    } else if (ownerStaff) {
        int time = owner->startTime() + chordTime;
        // A grace chord at the bar line belongs before a clef change there.
        if (grace && chordTime == owner->length())
            --time;
        clefCode = ownerStaff->definitionAt(time, false)->clef();
    }
    markCached(CachedClef);
    clefCached = clefCode;
    return clefCode;
}

int MnChord::keySignature() const
{
    if (isCached(CachedKey))
        return keyCached;
    int fifths = 0;
    const MnStaff* ownerStaff = staff();
    if (ownerStaff && ownerStaff->changeCount() == 0)
        fifths = ownerStaff->key();
    else if (ownerStaff)
        fifths = ownerStaff->definitionAt(owner->startTime() + chordTime, false)->key();
    markCached(CachedKey);
    keyCached = fifths;
    return fifths;
}

bool MnChord::setRatio(int actual, int normal)
{
    recordChanged();
    if (!isRatio(actual, normal))
        return false;
    ratioActual = actual;
    ratioNormal = normal;
    return true;
}

bool MnChord::setDuration(int duration)
{
    recordChanged();
    if (!mnIsNoteValue(duration))
        return false;
    writtenDuration = duration;
    return true;
}

bool MnChord::setRestPosition(int position)
{
    recordChanged();
    if (!mnIsByteAndFlagValue(position))
        return false;
    restY = position;
    return true;
}

void MnChord::setTuplet(MnTuplet* tuplet)
{
    recordChanged();
    if (tuplet == tupletText)
        return;
    delete tupletText;
    tupletText = tuplet;
    if (tupletText)
        tupletText->setChord(this);
}

void MnChord::relocate(MnMeasure* measure, int time)
{
    owner = measure;
    chordTime = time;
    recordChanged();
    previousCached = nullptr;
    nextCached = nullptr;
    cacheStamp = 0;
    syllableStamp = 0;
    cachedValues = 0;
    for (int i = 0; i < notes.count(); ++i)
        notes[i]->chainStamp = 0;
}

MnTuplet* MnChord::detachTuplet()
{
    recordChanged();
    MnTuplet* tuplet = tupletText;
    tupletText = nullptr;
    return tuplet;
}

int MnChord::staffTime() const
{
    return owner->startTime() + chordTime;
}
