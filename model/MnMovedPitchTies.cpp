#include "model/MnMovedPitchTies.h"

#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnTieWatch.h"

namespace
{
// Strikes the tied notes without a note of their pitch before them in the
// chords that a tie from the chord may reach: the next ones of its voice up
// to a rest (unless the next one is looked at for itself, with those after
// it), and, where the chord is the last before a run of endings, the first
// chord of every later ending, whose music goes on from it.
bool endTiesAfter(const MnChord* chord, bool nextLookedAt)
{
    bool ended = false;
    const MnChord* after = nextLookedAt ? nullptr : chord->nextChord();
    for (int step = 0; after && !after->isRest() && step < mnLongestRing; ++step) {
        ended |= mnEndTiesWithoutSource(after);
        after = after->nextChord();
    }
    const MnMeasure* measure = chord->measure();
    const MnChord* next = chord->nextChord();
    if (!measure || measure->voltaMask() > 0 || (next && next->measure() == measure))
        return ended;
    const int voice = chord->voice();
    for (const MnMeasure* ending = measure->nextMeasure(); ending && ending->voltaMask() > 0;
         ending = ending->nextMeasure()) {
        const BcArray<MnChord*>& chords = ending->voiceChords(voice);
        if (mnStartsLaterEnding(ending) && !chords.isEmpty() && !chords[0]->isRest())
            ended |= mnEndTiesWithoutSource(chords[0]);
    }
    return ended;
}
} // namespace

void MnMovedPitchTies::chordMoved(const MnChord* chord)
{
    if (chord && chord->measure() && (chords.empty() || chords.back() != chord))
        chords.push_back(chord);
}

void MnMovedPitchTies::measureMoved(const MnMeasure* measure)
{
    if (measure && (measures.empty() || measures.back() != measure))
        measures.push_back(measure);
}

bool MnMovedPitchTies::movedWhole(const MnMeasure* measure, int told)
{
    // Measures are told in the order of the selection, a staff's one after
    // another as a whole selection takes them.
    if (told >= 0 && told < int(measures.size()) && measures[size_t(told)] == measure)
        return true;
    if (wholeMeasures.empty())
        wholeMeasures.insert(measures.begin(), measures.end());
    return wholeMeasures.count(measure) > 0;
}

bool MnMovedPitchTies::settle()
{
    bool ended = false;
    for (size_t i = 0; i < chords.size(); ++i) {
        const MnChord* chord = chords[i];
        ended |= mnEndTiesWithoutSource(chord);
        // A run of chords told one after another is walked on from its end.
        ended |= endTiesAfter(chord, i + 1 < chords.size() && chord->nextChord() == chords[i + 1]);
    }
    // A measure moved whole keeps the ties within it and those with its
    // neighbours moved whole too: only the ties over its bar lines into a
    // measure that did not move are looked at.
    for (int i = 0; i < int(measures.size()); ++i) {
        const MnMeasure* measure = measures[size_t(i)];
        const MnMeasure* before = measure->previousMeasure();
        const MnMeasure* after = measure->nextMeasure();
        const bool headHeld = !before || (movedWhole(before, i - 1) && !mnStartsLaterEnding(measure));
        const bool tailHeld =
            !after || (movedWhole(after, i + 1) && (measure->voltaMask() > 0 || after->voltaMask() <= 0));
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& voiceChords = measure->voiceChords(voice);
            if (voiceChords.isEmpty())
                continue;
            for (int c = 0; !headHeld && c < voiceChords.count() && c < mnLongestRing && !voiceChords[c]->isRest(); ++c)
                ended |= mnEndTiesWithoutSource(voiceChords[c]);
            if (!tailHeld)
                ended |= endTiesAfter(voiceChords[voiceChords.count() - 1], false);
        }
    }
    chords.clear();
    measures.clear();
    wholeMeasures.clear();
    return ended;
}
