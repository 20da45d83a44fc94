#include "render/ReStaffDepth.h"

#include "foundation/BcScratchUse.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"
#include "render/ReBeam.h"
#include "render/RePicker.h"
#include "render/ReSystem.h"

#include <algorithm>
#include <vector>

namespace {

// Half the height of the largest dot or line mark below the notes.
constexpr double markHalfHeight = 0.5;

// The stem of a chord outside a beam group, as the measure pass draws it:
// seven steps from its lowest note down, at least to the middle line; a
// grace chord's four steps, at least to the line above it.
double lowestStemEnd(int lowestNote, bool grace)
{
    return grace ? std::min(lowestNote - 4, -2) : std::min(lowestNote - 7, -4);
}

// The composers of a measurement, kept on the thread (BcScratchUse): a pass
// that lays out a column measures its measures one by one
// (MnTablature::keepInkOfMeasure), and the beams' arrays keep their room
// from measure to measure.
struct DepthComposers
{
    RePicker nothing;
    ReSystem system{&nothing};
    ReBeam beam{&system};
    ReBeam graceBeam{&system};
};

}

double ReStaffDepth::lowest(const MnStaff* staff, int firstMeasure, int measureCount)
{
    double lowest = bottomLine;
    if (!staff)
        return lowest;
    const int first = std::max(firstMeasure, 0);
    const int end = std::min(staff->measureCount(), first + std::max(measureCount, 0));
    if (end <= first)
        return lowest;
    std::vector<double> each(size_t(end - first));
    lowestOfEach(staff, first, end - first, each.data());
    for (double low : each)
        lowest = std::min(lowest, low);
    return lowest;
}

void ReStaffDepth::lowestOfEach(const MnStaff* staff, int firstMeasure, int measureCount, double* lowestOfMeasure)
{
    for (int i = 0; i < measureCount; ++i)
        lowestOfMeasure[i] = bottomLine;
    if (!staff || firstMeasure < 0)
        return;
    const int first = firstMeasure;
    const int end = std::min(staff->measureCount(), first + std::max(measureCount, 0));
    // The beams and the articulation marks are laid out as the measure pass
    // lays them out, through a renderer that draws nothing.
    const BcScratchUse<DepthComposers> use;
    ReSystem& scratch = use->system;
    ReBeam& beam = use->beam;
    ReBeam& graceBeam = use->graceBeam;
    for (int m = first; m < end; ++m) {
        MnMeasure* measure = staff->measure(m);
        double& lowest = lowestOfMeasure[m - firstMeasure];
        for (int v = 0; v < MnMeasure::voiceCount; ++v) {
            beam.reset();
            graceBeam.reset();
            const BcArray<MnChord*>& chords = measure->voiceChords(v);
            // Asked of the voice once, at its first rest.
            bool voiceRead = false;
            bool measureRest = false;
            bool implied = false;
            for (int i = 0; i < chords.count(); ++i) {
                MnChord* chord = chords[i];
                if (chord->noteCount() == 0) {
                    // The second voice's whole-measure rest is implied, and
                    // a whole-measure rest is drawn once.
                    if (!voiceRead) {
                        measureRest = measure->isMeasureRest(v);
                        implied = v == 1 && measure->isSecondVoiceUnused();
                        voiceRead = true;
                    }
                    if (!chord->isHidden() && !implied && (!measureRest || i == 0))
                        lowest = std::min(lowest, chord->restPosition() +
                                                      ReSystem::restBottom(chord->undottedDuration(), measureRest));
                    continue;
                }
                int lowestNote = chord->note(0)->staffPosition();
                int highestNote = lowestNote;
                for (int n = 1; n < chord->noteCount(); ++n) {
                    const int position = chord->note(n)->staffPosition();
                    lowestNote = std::min(lowestNote, position);
                    highestNote = std::max(highestNote, position);
                }
                // A notehead reaches a step below its position.
                double low = lowestNote - 1.0;
                double high = highestNote + 1.0;

                const bool grace = chord->isGrace();
                ReBeam& group = grace ? graceBeam : beam;
                const int link = measure->beamLink(v, i);
                if (link == 0) {
                    // Only a beam under its notes reaches down: a group
                    // whose stems go up needs no beam line.
                    if (chord->stemDirection() < 0)
                        group.layout(measure, v, i);
                    else
                        group.collect(measure, v, i);
                } else if (link == 2) {
                    group.reset();
                }
                // A beamed chord's stem goes the beam's way: its own is not
                // asked for.
                int stem = 0;
                if (group.chords.count() > 0) {
                    stem = group.direction;
                    const int j = group.chords.indexOf(i);
                    if (j >= 0 && group.beamY.count() == group.chords.count() && group.direction < 0)
                        low = std::min(low, group.beamY[j] - (grace ? ReSystem::graceScale : 1.0));
                } else {
                    // The column's layout most often asked the chord for
                    // its stem already.
                    if (!chord->keptAloneStem(stem))
                        stem = chord->autoStemDirection();
                    if (chord->undottedDuration() != MnTicksPerWhole && stem < 0)
                        low = std::min(low, double(lowestStemEnd(lowestNote, grace)));
                }
                // Marks below the notes stand where the pass puts them; a
                // dot or a line is drawn about its place.
                const double before = low;
                scratch.drawArticulations(chord, GePoint2d(0.0, 0.0), stem, &low, &high);
                if (low < before)
                    low -= markHalfHeight;
                lowest = std::min(lowest, low);
            }
        }
    }
}
