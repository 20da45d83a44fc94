/*
 * Checks, row by row, which part group mnGrandStaffOf reports for each staff of a newly built
 * score. Each row sets every staff's instrument and whether its part is named, adds part groups of
 * bracket type 0 with a name, then compares the first and last staff of the reported group, or
 * {-1, -1} when none is reported, with the expected pair. The rows expect a group only over
 * unnamed parts of one sound, where the brace is named or the sound is piano or pipe organ, and
 * expect the innermost group when braces nest.
 */
#include "model/MnGrandStaff.h"

#include "foundation/BcString.h"
#include "model/MnCodes.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// Which staves a brace makes one instrument of.

namespace {

// A part group to add: count staves starting at staff first; an empty name leaves the brace
// unnamed.
struct Brace
{
    int first;
    int count;
    const char* name;
};

struct InstrumentRow
{
    const char* name;
    // Per staff: its sound, and whether its own part is named.
    std::vector<int> instruments;
    std::vector<bool> named;
    std::vector<Brace> braces;
    // Per staff: the first and last staff of its instrument; -1 for a
    // staff that is no staff of an instrument on several.
    std::vector<std::pair<int, int>> instrumentOf;
};

} // namespace

TEST(MnGrandStaff, ABraceMakesOneInstrumentOfUnnamedStavesOfOneSound)
{
    const int piano = MnInstrumentPiano;
    const int organ = MnInstrumentPipeOrgan;
    const int violin = MnInstrumentViolin;
    const std::pair<int, int> none{-1, -1};
    const InstrumentRow rows[] = {
        {"a piano's hands under an unnamed brace", {piano, piano}, {false, false}, {{0, 2, ""}}, {{0, 1}, {0, 1}}},
        {"an organ's manuals and pedal", {organ, organ, organ}, {false, false, false}, {{0, 3, ""}},
         {{0, 2}, {0, 2}, {0, 2}}},
        {"three staves of any sound under a named brace", {violin, violin, violin}, {false, false, false},
         {{0, 3, "Strings"}}, {{0, 2}, {0, 2}, {0, 2}}},
        {"an unnamed brace over staves of no keyboard", {violin, violin, violin}, {false, false, false},
         {{0, 3, ""}}, {none, none, none}},
        {"a staff with a name of its own", {organ, organ, organ}, {false, false, true}, {{0, 3, "Organ"}},
         {none, none, none}},
        {"staves of two sounds", {organ, organ, piano}, {false, false, false}, {{0, 3, "Organ"}},
         {none, none, none}},
        {"a brace around two pianos' braces: each piano is its own", {piano, piano, piano, piano},
         {false, false, false, false}, {{0, 4, ""}, {0, 2, "I"}, {2, 2, "II"}}, {{0, 1}, {0, 1}, {2, 3}, {2, 3}}},
    };
    for (const InstrumentRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<MnScore> score(new MnScore());
        // Adds staves until there is one per entry in instruments, whatever count a new score
        // starts with.
        while (score->staffCount() < int(row.instruments.size()))
            score->insertStaff(-1);
        for (int s = 0; s < score->staffCount(); ++s) {
            // The row's part is looked up by the staff's index, so each staff is expected to have
            // its own part.
            ASSERT_TRUE(score->part(s)->setInstrument(row.instruments[s]));
            if (row.named[s])
                score->part(s)->setName(BcString("Staff"), false);
        }
        for (const Brace& brace : row.braces) {
            MnPartGroup* group = score->addPartGroup(brace.first, brace.count);
            ASSERT_NE(group, nullptr);
            // Every group gets bracket type 0, so rows differ only in span, name and the parts
            // beneath.
            group->setBracketType(0);
            group->setName(BcString(brace.name));
        }
        for (int s = 0; s < score->staffCount(); ++s) {
            const MnPartGroup* group = mnGrandStaffOf(score.get(), s);
            // A null result becomes none, so it matches rows that expect no instrument.
            const std::pair<int, int> found =
                group ? std::pair<int, int>{group->firstStaff(), group->lastStaff()} : none;
            EXPECT_EQ(found, row.instrumentOf[s]) << "staff " << s;
        }
    }
}
