// The stem, inversion, grace slash and beam mode of a chord. A beamed chord
// shares its stem with its beam group, so these act on every chord of the
// group that has the chord's grace state (a grace chord embedded in a beamed
// group of normal chords keeps its own).

#include "model/MnChord.h"

#include "model/MnCodes.h"
#include "model/MnMeasure.h"

// Applies the stem setting to the chords it reaches: the chord's beam
// group's chords of the same grace state, or the chord alone. Applying
// changes no voice's list of chords.
template <class Apply>
static void applyToStemGroup(MnChord* chord, Apply apply)
{
    MnMeasure* measure = chord->measure();
    const int voice = chord->voice();
    if (measure && voice >= 0 && voice < MnMeasure::voiceCount) {
        const BcArray<MnChord*>& chords = measure->voiceChords(voice);
        const int index = chords.indexOf(chord);
        int first = 0;
        int last = 0;
        if (index >= 0 && measure->beamGroup(voice, index, first, last)) {
            for (int i = first; i <= last; ++i) {
                if (chords[i]->isGrace() == chord->isGrace())
                    apply(chords[i]);
            }
            return;
        }
    }
    apply(chord);
}

bool MnChord::setStemDirection(int direction)
{
    if (!mnIsPlacement(direction))
        return false;
    applyToStemGroup(this, [direction](MnChord* each) {
        each->recordChanged();
        each->stem = direction;
    });
    return true;
}

bool MnChord::setStemInverted(bool inverted)
{
    applyToStemGroup(this, [inverted](MnChord* each) {
        each->recordChanged();
        each->stemInverted = inverted;
    });
    return true;
}

bool MnChord::setGraceSlash(bool slash)
{
    if (!grace)
        return false;
    applyToStemGroup(this, [slash](MnChord* each) {
        each->recordChanged();
        each->graceSlash = slash;
    });
    return true;
}

bool MnChord::setBeamMode(int mode)
{
    recordChanged();
    if (!mnIsBeamMode(mode))
        return false;
    beam = mode;
    // A chord that joins a group takes the group's stem.
    MnMeasure* measure = owner;
    if (!measure || voiceIndex < 0 || voiceIndex >= MnMeasure::voiceCount)
        return true;
    const int index = indexInVoice();
    int first = 0;
    int last = 0;
    if (index < 0 || !measure->beamGroup(voiceIndex, index, first, last))
        return true;
    MnChord* leader = measure->voiceChords(voiceIndex)[first];
    leader->setStemDirection(leader->stem);
    leader->setStemInverted(leader->stemInverted);
    if (leader->grace)
        leader->setGraceSlash(leader->graceSlash);
    return true;
}

void MnChord::setBeamAndStem(int mode, int direction, bool inverted, bool slash)
{
    if (!mnIsPlacement(direction)) {
        setBeamMode(mode);
        setStemDirection(direction);
        setStemInverted(inverted);
        setGraceSlash(slash);
        return;
    }
    // What setBeamMode gives the group from its first chord, the stem
    // setters after it overwrite on the same chords: the group's first chord
    // has this chord's grace state, and its group lies within this one's.
    recordChanged();
    if (mnIsBeamMode(mode))
        beam = mode;
    const bool withSlash = grace;
    // Finding the beam group weighs the whole measure's values; where every
    // chord of the voice that the group could hold has these settings
    // already, no chord of it would change. The group lies in this measure,
    // whose record has just been marked changed.
    auto holds = [direction, inverted, slash, withSlash](const MnChord* each) {
        return each->stem == direction && each->stemInverted == inverted && (!withSlash || each->graceSlash == slash);
    };
    if (owner && voiceIndex >= 0 && voiceIndex < MnMeasure::voiceCount) {
        const BcArray<MnChord*>& chords = owner->voiceChords(voiceIndex);
        bool held = holds(this);
        for (int i = 0; i < chords.count() && held; ++i)
            held = chords[i]->grace != grace || holds(chords[i]);
        if (held)
            return;
    }
    applyToStemGroup(this, [direction, inverted, slash, withSlash](MnChord* each) {
        each->recordChanged();
        each->stem = direction;
        each->stemInverted = inverted;
        if (withSlash)
            each->graceSlash = slash;
    });
}
