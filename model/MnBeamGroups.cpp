// Which chords of a voice are joined by beams. Each chord has its own link
// from its value, beam mode, tuplet and the beat grouping of the meter; the
// link in context looks at the neighbouring chords, and a beam group is the
// run of chords that the links join. The stem setters, the stem direction,
// the beam composer and the MusicXML writer all ask here, so they agree.
// Grace chords are beamed only with grace chords: a normal chord looks past
// them, a grace chord stops at a normal chord.

#include "model/MnMeasure.h"

#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "model/MnTuplet.h"

#include <algorithm>

// The beat grouping of beams: the length from whose multiples a new beam
// starts, in the meter in effect at the measure's start.
static int beamGroupLength(const MnMeasure* measure)
{
    int type = MnTimeCommon;
    if (const MnStaff* staff = measure->staff())
        type = staff->definitionAt(measure->startTime(), false)->time();
    switch (type) {
    case MnTime2_4:
        return MnTicksQuarter;
    case MnTime6_4:
        return 3 * MnTicksHalf / 2;
    case MnTime6_8:
    case MnTime9_8:
    case MnTime12_8:
        return 3 * MnTicksEighth;
    default:
        break;
    }
    const int divisions = measure->divisions(true);
    const int slot = divisions > 0 ? MnTicksPerWhole / divisions : MnTicksPerWhole;
    return 4 * std::max(MnTicksSixteenth, slot);
}

int MnMeasure::beamLinkOf(const MnChord* chord) const
{
    int groupLength = -1;
    return ownBeamLink(chord, groupLength);
}

int MnMeasure::ownBeamLink(const MnChord* chord, int& groupLength) const
{
    const int time = chord->time();
    const int value = chord->duration();
    if (value >= MnTicksQuarter)
        return 2;
    if (!chord->isRest() && chord->beamMode() != -1)
        return chord->beamMode() == 3 ? 1 : chord->beamMode();
    if (chord->isGrace())
        return 1;
    if (chord->actual() != chord->normal())
        return chord->tuplet() ? 0 : 1;
    // The first chord after a tuplet begins a beam of its own.
    if (time > 0 && tupletChordAt(chord->voice(), time - value))
        return 0;
    if (groupLength < 0)
        groupLength = beamGroupLength(this);
    return groupLength > 0 && time % groupLength == 0 ? 0 : 1;
}

// The chord after (step 1) or before (step -1) the one at index that is of the
// same kind and has notes, passing over rests that continue a beam; -1 when
// another rest, a grace chord seen from a grace chord, or the voice's end
// comes first. own holds the chords' own links.
static int neighbourWithNotes(const BcArray<MnChord*>& chords, const BcArray<signed char>& own, int index, int step)
{
    const bool grace = chords[index]->isGrace();
    for (int i = index + step; i >= 0 && i < chords.count(); i += step) {
        const MnChord* chord = chords[i];
        if (chord->isGrace() != grace) {
            if (grace)
                return -1;
            continue;
        }
        if (!chord->isRest())
            return i;
        if (own[i] != 1)
            return -1;
    }
    return -1;
}

// The link in context of the chord at index, from the own links of the
// voice's chords.
static int linkInContext(const BcArray<MnChord*>& chords, const BcArray<signed char>& own, int index)
{
    const MnChord* chord = chords[index];
    const int link = own[index];
    if (link == 2)
        return 2;
    if (link != 0 && link != 1)
        return link; // a beam mode above 3 read from a file
    const bool last = index == chords.count() - 1;

    if (chord->isRest()) {
        // A rest is beamed only inside a beam that goes on after it.
        if (link == 0 || last)
            return 2;
        const int next = neighbourWithNotes(chords, own, index, 1);
        if (next < 0 || own[next] != 1)
            return 2;
    }
    if (link == 1 && index > 0) {
        const int previous = neighbourWithNotes(chords, own, index, -1);
        if (previous >= 0 && own[previous] != 2)
            return 1;
    }
    if (chord->isRest() || last)
        return 2;
    const int next = neighbourWithNotes(chords, own, index, 1);
    return next >= 0 && own[next] == 1 ? 0 : 2;
}

int MnMeasure::beamLink(int voice, int index) const
{
    if (voice < 0 || voice >= voiceCount || index < 0 || index >= voices[voice].count())
        return 2;
    const MnChord* chord = voices[voice][index];
    int kept = 2;
    if (chord->keptBeamLink(kept))
        return kept;
    return voiceBeamLinks(voice, index);
}

int MnMeasure::voiceBeamLinks(int voice, int index) const
{
    // A chord's link depends on its neighbours' own links: the voice's own
    // links are found in one walk, with the beat grouping looked up once,
    // and within a scope every chord keeps its link in context, so that
    // the voice is walked once per scope instead of once per chord.
    const BcArray<MnChord*>& chords = voices[voice];
    thread_local BcArray<signed char> own;
    own.setSize(chords.count());
    int groupLength = -1;
    for (int i = 0; i < chords.count(); ++i)
        own[i] = static_cast<signed char>(ownBeamLink(chords[i], groupLength));
    if (MnCache::currentStamp() == 0)
        return linkInContext(chords, own, index);
    int asked = 2;
    for (int i = 0; i < chords.count(); ++i) {
        const int link = linkInContext(chords, own, i);
        chords[i]->keepBeamLink(link);
        if (i == index)
            asked = link;
    }
    return asked;
}

bool MnMeasure::beamGroup(int voice, int index, int& first, int& last) const
{
    const int link = beamLink(voice, index);
    if (link == 2)
        return false;
    const BcArray<MnChord*>& chords = voices[voice];
    const bool grace = chords[index]->isGrace();

    int begin = index;
    int current = link;
    for (int i = index - 1; current != 0 && i >= 0; --i) {
        if (chords[i]->isGrace() != grace) {
            if (grace)
                break;
            continue;
        }
        begin = i;
        current = beamLink(voice, i);
    }

    // Forward from the chord itself, whatever its own link: the first chord
    // of a group reaches as far as the chords that continue it.
    int end = index;
    for (int i = index + 1; i < chords.count(); ++i) {
        if (chords[i]->isGrace() != grace) {
            if (grace)
                break;
            continue;
        }
        if (beamLink(voice, i) != 1)
            break;
        end = i;
    }
    first = begin;
    last = end;
    return true;
}
