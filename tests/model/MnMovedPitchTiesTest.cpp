#include "model/MnMovedPitchTies.h"

#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTieSpan.h"
#include "model/MnTieWatch.h"
#include "model/MnTicks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// The settling as plainly as it can be written: every chord and measure told
// is read again once every note moved. What it leaves is what the settling
// must leave, whatever it reads as the chords are told.
class PlainSettle
{
public:
    void chordMoved(MnChord* chord)
    {
        if (chord && chord->measure() && (chords.empty() || chords.back() != chord))
            chords.push_back(chord);
    }
    void measureMoved(const MnMeasure* measure)
    {
        if (measure && (measures.empty() || measures.back() != measure))
            measures.push_back(measure);
    }

    bool settle()
    {
        bool settled = false;
        for (size_t i = 0; i < chords.size(); ++i) {
            settled |= settleChord(chords[i]);
            const bool nextLookedAt = i + 1 < chords.size() && chords[i]->nextChord() == chords[i + 1];
            settled |= endTiesAfter(chords[i], nextLookedAt);
        }
        const std::set<const MnMeasure*> whole(measures.begin(), measures.end());
        for (const MnMeasure* measure : measures) {
            const MnMeasure* before = measure->previousMeasure();
            const MnMeasure* after = measure->nextMeasure();
            const bool headHeld = !before || (whole.count(before) > 0 && !mnStartsLaterEnding(measure));
            const bool tailHeld =
                !after || (whole.count(after) > 0 && (measure->voltaMask() > 0 || after->voltaMask() <= 0));
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& voiceChords = measure->voiceChords(voice);
                if (voiceChords.isEmpty())
                    continue;
                for (int c = 0; !headHeld && c < voiceChords.count() && c < mnLongestRing && !voiceChords[c]->isRest();
                     ++c)
                    settled |= settleChord(voiceChords[c]);
                if (!tailHeld)
                    settled |= endTiesAfter(voiceChords[voiceChords.count() - 1], false);
            }
        }
        return settled;
    }

private:
    static bool settleChord(MnChord* chord)
    {
        bool settled = false;
        for (int n = 0; n < chord->noteCount(); ++n) {
            MnNote* note = chord->note(n);
            if (!note->isTied() || mnTieHasSource(chord, note))
                continue;
            if (!mnSpellLikeTieSource(chord, note))
                note->setTied(false);
            settled = true;
        }
        return settled;
    }

    static bool endTiesAfter(const MnChord* chord, bool nextLookedAt)
    {
        bool ended = false;
        const MnChord* after = nextLookedAt ? nullptr : chord->nextChord();
        for (int step = 0; after && !after->isRest() && step < mnLongestRing; ++step) {
            ended |= mnEndTiesWithoutSource(after);
            after = after->nextChord();
        }
        return ended;
    }

    std::vector<MnChord*> chords;
    std::vector<const MnMeasure*> measures;
};

// A score of a few staves whose voices hold few pitches, many of them tied
// on, some rests between; the same seed writes the same score.
std::unique_ptr<MnScore> tiedScore(unsigned seed, int staves, int measures)
{
    std::mt19937 random(seed);
    std::unique_ptr<MnScore> score(new MnScore());
    for (int s = 1; s < staves; ++s)
        score->insertStaff(-1);
    for (int m = 1; m < measures; ++m)
        score->insertMeasure(-1);
    const int steps[] = {0, 2, 4};
    for (int s = 0; s < staves; ++s) {
        for (int m = 0; m < measures; ++m) {
            MnMeasure* measure = score->staff(s)->measure(m);
            // Quarters, some left out for rests, and a half note below.
            for (int beat = 0; beat < 4; ++beat) {
                if (random() % 6 == 0)
                    continue;
                measure->addNote(0, beat * MnTicksQuarter, steps[random() % 3], 5, MnAccidentalNone, MnTicksQuarter,
                                 random() % 2 == 0);
            }
            if (random() % 2 == 0)
                measure->addNote(1, 0, steps[random() % 3], 3, MnAccidentalNone, MnTicksHalf, random() % 2 == 0);
        }
    }
    return score;
}

// Each note's pitch and tie, staff by staff.
std::vector<std::pair<int, bool>> notesOf(const MnScore& score)
{
    std::vector<std::pair<int, bool>> notes;
    for (int s = 0; s < score.staffCount(); ++s) {
        const MnStaff* staff = score.staff(s);
        for (int m = 0; m < staff->measureCount(); ++m) {
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c) {
                    for (int n = 0; n < chords[c]->noteCount(); ++n) {
                        const MnNote* note = chords[c]->note(n);
                        const int pitch = (note->octave() * 7 + note->step()) * 8 + note->accidental();
                        notes.emplace_back(pitch, note->isTied());
                    }
                }
            }
        }
    }
    return notes;
}

// Moves a semitone up, column by column as a whole selection takes them,
// some measures whole and told so, of others some chords, each told; the
// same seed moves the same notes of the same score.
template <typename Settle>
void moveColumns(MnScore& score, unsigned seed, Settle& ties)
{
    std::mt19937 random(seed);
    const int measures = score.staff(0)->measureCount();
    for (int m = 0; m < measures; ++m) {
        for (int s = 0; s < score.staffCount(); ++s) {
            MnMeasure* measure = score.staff(s)->measure(m);
            const unsigned how = random() % 3;  // 0 none, 1 whole, 2 some chords
            if (how == 0)
                continue;
            for (int voice = 0; voice < MnMeasure::voiceCount; ++voice) {
                const BcArray<MnChord*>& chords = measure->voiceChords(voice);
                for (int c = 0; c < chords.count(); ++c) {
                    if (chords[c]->isRest() || (how == 2 && random() % 2 == 0))
                        continue;
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        chords[c]->note(n)->setKeyNumber(chords[c]->note(n)->keyNumber() + 1);
                    if (how == 2)
                        ties.chordMoved(chords[c]);
                }
            }
            if (how == 1)
                ties.measureMoved(measure);
        }
    }
}

} // namespace

// The settling reads what it needs of a chord or measure as it is told and
// finds the chords told again by their places: it must end and keep the
// ties that reading every chord and measure again after the move does, on
// scores of many ties, rests and measures moved whole next to measures moved
// chord by chord.
TEST(MnMovedPitchTiesTest, settlesAsReadingEveryChordAgainDoes)
{
    int ended = 0;
    int kept = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::unique_ptr<MnScore> settled = tiedScore(seed, 3, 12);
        std::unique_ptr<MnScore> plain = tiedScore(seed, 3, 12);
        ASSERT_EQ(notesOf(*settled), notesOf(*plain));
        MnMovedPitchTies ties;
        PlainSettle model;
        moveColumns(*settled, seed * 7919u, ties);
        moveColumns(*plain, seed * 7919u, model);
        const bool settledAny = model.settle();
        EXPECT_EQ(ties.settle(), settledAny);
        const std::vector<std::pair<int, bool>> notes = notesOf(*plain);
        EXPECT_EQ(notesOf(*settled), notes);
        ended += settledAny;
        for (const auto& [pitch, tied] : notes)
            kept += tied;
    }
    // The scores show both: ties ended, and ties kept.
    EXPECT_GT(ended, 20);
    EXPECT_GT(kept, 200);
}
