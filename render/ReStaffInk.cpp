#include "render/ReStaffInk.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "render/ReBeam.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// Grace chords are drawn at 0.6 of the size, their beams one step thick at
// that size.
constexpr double graceScale = 0.6;

// The stem of a chord outside a beam group, as the measure pass draws it:
// seven steps from its lowest note down, at least to the middle line; a
// grace chord's four steps, at least to the line above it.
double lowestStemEnd(int lowestNote, bool grace)
{
    return grace ? std::min(lowestNote - 4, -2) : std::min(lowestNote - 7, -4);
}

}

double ReStaffInk::lowest(const MnStaff* staff, int firstMeasure, int measureCount)
{
    double lowest = bottomLine;
    if (!staff)
        return lowest;
    const int first = std::max(firstMeasure, 0);
    const int end = std::min(staff->measureCount(), first + std::max(measureCount, 0));
    // The beams are laid out as the measure pass lays them out; nothing is
    // drawn.
    ReSystem scratch(nullptr);
    ReBeam beam(&scratch);
    ReBeam graceBeam(&scratch);
    for (int m = first; m < end; ++m) {
        MnMeasure* measure = staff->measure(m);
        for (int v = 0; v < MnMeasure::voiceCount; ++v) {
            beam.reset();
            graceBeam.reset();
            const BcArray<MnChord*>& chords = measure->voiceChords(v);
            for (int i = 0; i < chords.count(); ++i) {
                const MnChord* chord = chords[i];
                if (chord->noteCount() == 0)
                    continue;
                int lowestNote = int(std::lround(chord->note(0)->position().y));
                for (int n = 1; n < chord->noteCount(); ++n)
                    lowestNote = std::min(lowestNote, int(std::lround(chord->note(n)->position().y)));
                // A notehead reaches a step below its position.
                lowest = std::min(lowest, lowestNote - 1.0);

                const bool grace = chord->isGrace();
                ReBeam& group = grace ? graceBeam : beam;
                const int link = measure->beamLink(v, i);
                if (link == 0)
                    group.layout(measure, v, i);
                else if (link == 2)
                    group.reset();
                if (group.chords.count() > 0) {
                    const int j = group.chords.indexOf(i);
                    if (j >= 0 && group.beamY.count() == group.chords.count() && group.direction < 0)
                        lowest = std::min(lowest, group.beamY[j] - (grace ? graceScale : 1.0));
                    continue;
                }
                if (chord->undottedDuration() != MnTicksPerWhole && chord->autoStemDirection() < 0)
                    lowest = std::min(lowest, lowestStemEnd(lowestNote, grace));
            }
        }
    }
    return lowest;
}
