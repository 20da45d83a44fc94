/*
 * Holds a note's written pitch, accidental, tie and arpeggio settings, reads and writes its
 * three-byte record, and drags it by staff steps. Every change first tells the owning chord
 * through recordChanged, even a setter call that then refuses its value. read and write use the
 * memory-filer instantiation of the templated record code when the filer offers one. Records from
 * version 2 on pack the tie and arpeggio settings into one flag byte; older ones hold a tied bool
 * and a placement char.
 */
#include "model/MnNote.h"

#include "foundation/BcFiler.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnLimits.h"

#include <cmath>

BC_IMPLEMENT_CLASS(MnNote)

MnNote::MnNote(MnChord* chord) : owner(chord) {}

MnNote::MnNote(MnChord* chord, int step, int octave, int accidental, bool tied)
    : owner(chord), noteStep(step), noteOctave(octave), noteAccidental(accidental), tied(tied)
{
}

MnElement* MnNote::parent() const
{
    return owner;
}

void MnNote::recordChanged()
{
    if (owner)
        owner->recordChanged();
}

bool MnNote::read(BcFiler& filer)
{
    recordChanged();
    if (BcMemoryFiler* memory = filer.memoryFiler())
        return readRecord(*memory);
    return readRecord(filer);
}

template <class Filer>
bool MnNote::readRecord(Filer& filer)
{
    char position = 0;
    if (!filer.readChar(position))
        return false;
    // The step indexes the tables of the pitch rules, and the octave places
    // the notehead and its ledger lines.
    const int diatonic = static_cast<signed char>(position);
    // Floor division by 7 for non-negative positions: 30 gives octave 4, step 2. Any negative
    // position gets octave -1 and step diatonic + 7 (for -3, step 4), left for the pitch check to
    // judge.
    const int octave = diatonic >= 0 ? diatonic / 7 : -1;
    const int step = diatonic - 7 * octave;
    if (!mnIsWrittenPitch(step, octave))
        return false;
    noteOctave = octave;
    noteStep = step;

    char accidental = 0;
    if (!filer.readChar(accidental))
        return false;
    const int code = static_cast<signed char>(accidental);
    // The accidental chooses the glyph that is drawn.
    if (!mnIsAccidental(code))
        return false;
    noteAccidental = code;

    if (filer.version() >= 2) {
        unsigned char flags = 0;
        if (!filer.readByte(flags))
            return false;
        // Bit 0 tied, bits 1 and 2 placement plus 1, bit 3 arpeggio, bits 5 to 7 type, the inverse
        // of recordFlags: 0x2D reads as tied, placement 1 (above), arpeggio on, type 1.
        const int placement = ((flags >> 1) & 0x03) - 1;
        const int type = (flags >> 5) & 0x07;
        // The composers draw the tie and the arpeggio's arrow by these codes.
        if (!mnIsPlacement(placement) || !mnIsArpeggioType(type))
            return false;
        tied = (flags & 0x01) != 0;
        tiePlacementCode = placement;
        arpeggio = (flags & 0x08) != 0;
        arpeggioTypeCode = type;
    } else {
        // Older records carry no arpeggio settings, so those fields keep what the note already
        // held.
        bool isTied = false;
        if (!filer.readBool(isTied))
            return false;
        tied = isTied;
        char placement = 0;
        if (!filer.readChar(placement))
            return false;
        if (!mnIsPlacement(static_cast<signed char>(placement)))
            return false;
        tiePlacementCode = static_cast<signed char>(placement);
    }
    return filer.isOk();
}

template bool MnNote::readRecord(BcFiler& filer);
template bool MnNote::readRecord(BcMemoryFiler& filer);

void MnNote::forgetForReading()
{
    noteStep = 0;
    noteOctave = 4;
    noteAccidental = 3;
    tiePlacementCode = 0;
    arpeggioTypeCode = 0;
    tied = false;
    arpeggio = false;
    chainStamp = 0;
    chainIndex = 0;
    chainFirst = nullptr;
    chainLast = nullptr;
}

bool MnNote::setStep(int step)
{
    recordChanged();
    // Checked against the current octave, so reaching a pitch that needs both fields changed may
    // require setting the octave first.
    if (!mnIsWrittenPitch(step, noteOctave))
        return false;
    noteStep = step;
    return true;
}

bool MnNote::setOctave(int octave)
{
    recordChanged();
    if (!mnIsWrittenPitch(noteStep, octave))
        return false;
    noteOctave = octave;
    return true;
}

bool MnNote::setAccidental(int accidental)
{
    recordChanged();
    if (!mnIsAccidental(accidental))
        return false;
    noteAccidental = accidental;
    return true;
}

bool MnNote::setTiePlacement(int placement)
{
    recordChanged();
    if (!mnIsPlacement(placement))
        return false;
    tiePlacementCode = placement;
    return true;
}

bool MnNote::write(BcFiler& filer) const
{
    if (BcMemoryFiler* memory = filer.memoryFiler())
        return writeRecord(*memory);
    return writeRecord(filer);
}

template <class Filer>
bool MnNote::writeRecord(Filer& filer) const
{
    // Always writes the flag-byte layout, the same three bytes putRecord lays out.
    filer.writeChar(char(diatonicPosition()));
    filer.writeChar(char(noteAccidental));
    filer.writeByte(recordFlags());
    return filer.isOk();
}

template bool MnNote::writeRecord(BcFiler& filer) const;
template bool MnNote::writeRecord(BcMemoryFiler& filer) const;


GePoint2d MnNote::position() const
{
    return GePoint2d(0.0, double(staffPosition()));
}


double MnNote::height() const
{
    return 8.0;
}

bool MnNote::moveTo(const GePoint2d& point)
{
    recordChanged();
    // Half away from zero; a drag never needs more steps than the range holds.
    double offset = point.y - position().y;
    if (std::isnan(offset))
        return false;
    // Clamping keeps the conversion to int in range.
    if (offset < -1000.0)
        offset = -1000.0;
    if (offset > 1000.0)
        offset = 1000.0;
    // 2.5 gives 3, -2.5 gives -3, 0.4 gives 0 and nothing moves.
    int steps = int(offset < 0.0 ? std::ceil(offset - 0.5) : std::floor(offset + 0.5));
    bool moved = false;
    while (steps != 0) {
        // Steps beyond the A0..C8 limits are still consumed, so the loop ends with the note at the
        // limit. Crossing an octave wraps the step: one step down from C4 (step 0, octave 4) gives
        // B3.
        if (steps < 0) {
            ++steps;
            if (noteOctave <= 0 && noteStep <= 5)
                continue; // A0 is the lowest written note
            if (noteStep == 0) {
                --noteOctave;
                noteStep = 6;
            } else {
                --noteStep;
            }
        } else {
            --steps;
            if (noteOctave >= 8)
                continue; // C8 is the highest written note
            if (noteStep == 6) {
                ++noteOctave;
                noteStep = 0;
            } else {
                ++noteStep;
            }
        }
        noteAccidental = MnAccidentalNone;
        moved = true;
        // Each step drops the written accidental and re-sorts the owner's notes; moved stays false
        // when every step hit a limit or the offset rounded to 0.
        if (owner)
            owner->sortNotes();
    }
    return moved;
}
