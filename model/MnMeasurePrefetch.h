#pragma once

#include "foundation/BcArray.h"
#include "foundation/BcPrefetch.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnTuplet.h"

// Asks for the memory of the measures after the one at the index, their
// chords and notes, a link of the chain per measure ahead, for a walk that
// reads them in order: a long score's measures, chords and notes lie apart
// in memory, and a walk that waits for each of them in turn spends most of
// its time waiting. A walk that marks the notes by their addresses alone
// (forMarks) asks for the chords' tuplets instead of the notes, which it
// would read a cache line each of for nothing. The measures may be a
// staff's, or measures taken out of it (MnStaff::prefetchMeasuresAhead).
class MnMeasurePrefetch
{
public:
    static void ahead(const BcArray<MnMeasure*>& measures, int index, bool forMarks = false)
    {
        // The compiler takes a prefetch for no effect at all and drops every
        // call of a function that does nothing else: the empty volatile
        // statement keeps the calls.
        asm volatile("");
        const int count = measures.count();
        if (index + 5 < count)
            BcPrefetch::wholeObject(measures[index + 5]);
        if (index + 4 < count) {
            const MnMeasure* measure = measures[index + 4];
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice)
                __builtin_prefetch(measure->voiceChords(voice).data());
        }
        if (index + 3 < count) {
            const MnMeasure* measure = measures[index + 3];
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                for (int i = 0; i < chords.count(); ++i)
                    BcPrefetch::wholeObject(chords[i]);
            }
        }
        if (index + 2 < count) {
            const MnMeasure* measure = measures[index + 2];
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                for (int i = 0; i < chords.count(); ++i) {
                    // Marks read the notes' addresses, not the notes: where
                    // the chord keeps them in a block of their own, the block.
                    if (forMarks)
                        __builtin_prefetch(chords[i]->noteList().data());
                    else
                        chords[i]->prefetchNotes();
                }
            }
        }
        if (index + 1 >= count)
            return;
        const MnMeasure* measure = measures[index + 1];
        for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
            const BcArray<MnChord*>& chords = measure->voiceChords(voice);
            const MnTuplet* asked = nullptr;
            for (int i = 0; i < chords.count(); ++i) {
                if (forMarks) {
                    const MnTuplet* tuplet = chords[i]->tuplet();
                    if (tuplet && tuplet != asked)
                        BcPrefetch::wholeObject(tuplet);
                    asked = tuplet;
                    continue;
                }
                for (const MnNote* note : chords[i]->noteList())
                    __builtin_prefetch(note);
            }
        }
    }
};
