#include "model/MnSpareMeasures.h"

#include "foundation/BcPrefetch.h"
#include "model/MnChord.h"
#include "model/MnNote.h"
#include "model/MnStaff.h"

#include <algorithm>

MnSpareMeasures::~MnSpareMeasures()
{
    clear();
}

void MnSpareMeasures::clear()
{
    MnElement::DeathsUnheardUnlessHeld deaths;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        // Those taken are nulled.
        BcArray<MnChord*>& spare = chords[voice];
        for (int i = 0; i < spare.count(); ++i)
            delete spare[i];
        spare.removeAll();
        nextChord[voice] = 0;
    }
    staffStarts.removeAll();
    staffRead = 0;
    for (int i = nextMeasure; i < measures.count(); ++i)
        delete measures[i];
    measures.removeAll();
    nextMeasure = 0;
}

bool MnSpareMeasures::takeMeasuresOf(MnStaff& staff)
{
    if (MnElement::mayBeHeld())
        return false;
    StaffStart start;
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
        start.chords[voice] = chords[voice].count();
    staffStarts.add(start);
    const int first = measures.count();
    staff.moveMeasuresOut(measures);
    // The measures lie apart from their lists of chords: those a few
    // measures ahead are asked for while one is emptied.
    constexpr int ahead = 4;
    for (int i = first; i < measures.count(); ++i) {
        if (i + 2 * ahead < measures.count())
            __builtin_prefetch(measures[i + 2 * ahead]);
        if (i + ahead < measures.count()) {
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
                __builtin_prefetch(measures[i + ahead]->voiceChords(voice).data());
        }
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
            measures[i]->moveChordsOut(voice, chords[voice]);
    }
    return true;
}

void MnSpareMeasures::startStaff()
{
    // The chords of a staff read before that it did not take stay spare to
    // the end; a staff that took more than its own left those of the next
    // one fewer.
    if (staffRead < staffStarts.count()) {
        const StaffStart& start = staffStarts[staffRead];
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
            nextChord[voice] = std::max(nextChord[voice], start.chords[voice]);
    }
    ++staffRead;
}

MnMeasure* MnSpareMeasures::takeMeasure()
{
    if (nextMeasure >= measures.count())
        return nullptr;
    // Each is written over as it is read, with its lists of chords.
    constexpr int ahead = 4;
    if (nextMeasure + 2 * ahead < measures.count())
        BcPrefetch::wholeObjectForWriting(measures[nextMeasure + 2 * ahead]);
    if (nextMeasure + ahead < measures.count()) {
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
            __builtin_prefetch(measures[nextMeasure + ahead]->voiceChords(voice).data(), 1);
    }
    return measures[nextMeasure++];
}

MnChord* MnSpareMeasures::takeChord(int voice)
{
    BcArray<MnChord*>& spare = chords[voice];
    int& next = nextChord[voice];
    if (next >= spare.count())
        return nullptr;
    // Each is written over as it is read, with its notes.
    constexpr int ahead = 4;
    if (next + 2 * ahead < spare.count())
        BcPrefetch::wholeObjectForWriting(spare[next + 2 * ahead]);
    if (next + ahead < spare.count()) {
        const MnChord* soon = spare[next + ahead];
        for (int n = 0; n < soon->noteCount(); ++n)
            BcPrefetch::wholeObjectForWriting(soon->note(n));
    }
    MnChord* chord = spare[next];
    spare[next++] = nullptr;
    return chord;
}

bool MnSpareMeasures::isEmpty() const
{
    for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
        for (int i = 0; i < chords[voice].count(); ++i) {
            if (chords[voice][i])
                return false;
        }
    }
    return nextMeasure >= measures.count();
}
