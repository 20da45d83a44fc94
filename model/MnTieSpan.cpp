#include "model/MnTieSpan.h"

#include "model/MnChord.h"
#include "model/MnNote.h"

namespace
{
// A figure that rings on into a chord spans a handful of notes; further
// back no reader looks for the start of a tie.
constexpr int longestRing = 8;

const MnNote* samePitchIn(const MnChord* chord, const MnNote* note)
{
    const int key = note->keyNumber();
    for (int i = 0; i < chord->noteCount(); ++i) {
        const MnNote* other = chord->note(i);
        if (other->step() == note->step() && other->octave() == note->octave() && other->keyNumber() == key)
            return other;
    }
    return nullptr;
}
} // namespace

const MnChord* mnTieSource(const MnChord* chord, const MnNote* note)
{
    if (!chord || !note || !note->isTied())
        return nullptr;
    const MnChord* before = chord->previousChord();
    for (int step = 0; before && !before->isRest() && step < longestRing; ++step) {
        if (samePitchIn(before, note))
            return before;
        before = before->previousChord();
    }
    return nullptr;
}

const MnChord* mnTieTarget(const MnChord* chord, const MnNote* note)
{
    if (!chord || !note)
        return nullptr;
    const MnChord* after = chord->nextChord();
    for (int step = 0; after && !after->isRest() && step < longestRing; ++step) {
        if (const MnNote* same = samePitchIn(after, note))
            return same->isTied() ? after : nullptr;
        after = after->nextChord();
    }
    return nullptr;
}
