/*
 * Copies a chord's beam, stem, slur and articulation settings, and a note's spelling, tie and
 * arpeggio, into the byte fields of a clip record, and writes the chord settings back onto a chord
 * when pasting.
 */
#include "editing/EdClipNote.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnNote.h"

EdClipNote::ChordSettings EdClipNote::ChordSettings::of(const MnChord* chord)
{
    ChordSettings settings;
    settings.stemDirection = static_cast<signed char>(chord->stemSetting());
    settings.stemInverted = chord->isStemInverted();
    settings.beamMode = static_cast<signed char>(chord->beamMode());
    settings.graceSlash = chord->hasGraceSlash();
    settings.slurPlacement = static_cast<signed char>(chord->slurPlacement());
    settings.slurStart = chord->isSlurStart();
    settings.articulations = static_cast<unsigned char>(chord->articulations());
    return settings;
}

void EdClipNote::ChordSettings::applyTo(MnChord* chord) const
{
    // Articulations other than the slur; bit 0x80 is not the source's to give.
    static const int ownBits = MnArticulationStaccatissimo | MnArticulationStaccato | MnArticulationTenuto |
                               MnArticulationAccent | MnArticulationStrongAccent | MnArticulationFermata;
    // Beam, stem, inversion and grace slash are set together in one call, before the slur
    // placement and slur start.
    chord->setBeamAndStem(beamMode, stemDirection, stemInverted, graceSlash);
    chord->setSlurPlacement(slurPlacement);
    chord->setSlurStart(slurStart);
    // The slur bit is set on its own, before the other articulations.
    chord->setArticulation(MnArticulationSlur, (articulations & MnArticulationSlur) != 0);
    // Target bits outside ownBits, such as 0x80, are kept. The bits in ownBits are replaced by the
    // record's.
    chord->setArticulations((chord->articulations() & ~ownBits) | (articulations & ownBits));
}

void EdClipNote::takeWritingOf(const MnNote* note)
{
    step = static_cast<signed char>(note->step());
    octave = static_cast<signed char>(note->octave());
    accidental = static_cast<signed char>(note->accidental());
    tiePlacement = static_cast<signed char>(note->tiePlacement());
    arpeggio = note->hasArpeggio();
    arpeggioType = static_cast<signed char>(note->arpeggioType());
}
