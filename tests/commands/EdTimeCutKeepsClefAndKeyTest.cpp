#include "EdCommandFixture.h"

#include "commands/EdClipboardCommands.h"
#include "commands/EdDeleteCommand.h"
#include "commands/EdVoiceCommands.h"
#include "editing/EdUndoRedo.h"
#include "model/MnCodes.h"
#include "model/MnStaffChange.h"

#include <functional>
#include <vector>

namespace {

constexpr int Whole = 4 * Quarter;

class EdTimeCutKeepsClefAndKeyTest : public EdCommandFixture
{
protected:
    MnScore* score() { return static_cast<MnScore*>(document.works()[1]); }
};

// A change of clef and key at the staff time; the change takes the staff's
// definition before it and the codes given.
void change(MnStaff* staff, int time, int clef, int key)
{
    ASSERT_TRUE(staff->insertStaffChange(time));
    MnStaffDefinition* made = staff->definitionAt(time, true);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->setClef(clef));
    ASSERT_TRUE(made->setKey(key));
}

struct ClefAndKey
{
    int clef;
    int key;
    bool operator==(const ClefAndKey& other) const { return clef == other.clef && key == other.key; }
};

ClefAndKey inForceAt(const MnStaff* staff, int time)
{
    const MnStaffDefinition* definition = staff->definitionAt(time, false);
    return {definition->clef(), definition->key()};
}

void PrintTo(const ClefAndKey& value, std::ostream* out)
{
    *out << "clef " << value.clef << ", key " << value.key;
}

} // namespace

// Three staves of four 4/4 measures: the first changes to B flat at the
// second measure and to the bass clef on its third beat; the second, in a
// key of its own, changes to the alto clef and C major on the second beat of
// the second measure; the third changes nothing. Each command takes time out
// of the second measure; the music after it must stay written in the clef and
// key it was written in, in every staff, and Undo and Redo give back the
// bytes before and after.
TEST_F(EdTimeCutKeepsClefAndKeyTest, theMusicAfterACutKeepsItsClefAndKey)
{
    struct Row
    {
        const char* name;
        std::function<void(MnScore*, EdSelection&)> cut;
        // Staff times: before the cut, and where that music stands after.
        std::vector<std::pair<int, int>> moves;
    };
    const Row rows[] = {
        {"delete the second measure",
         [](MnScore* s, EdSelection& selected) {
             selected.add(s->staff(0)->measure(1));
             EdDeleteCommand::cmdDelete();
         },
         {{2 * Whole, Whole}, {3 * Whole, 2 * Whole}}},
        {"cut the second measure",
         [](MnScore* s, EdSelection& selected) {
             selected.add(s->staff(0)->measure(1));
             EdClipboardCommands::cmdCut();
         },
         {{2 * Whole, Whole}, {3 * Whole, 2 * Whole}}},
        {"delete the first two measures",
         [](MnScore* s, EdSelection& selected) {
             selected.add(s->staff(0)->measure(0));
             selected.add(s->staff(0)->measure(1));
             EdDeleteCommand::cmdDelete();
         },
         {{2 * Whole, 0}, {3 * Whole, Whole}}},
        {"remove the first three beats of the second measure",
         [](MnScore* s, EdSelection& selected) {
             const MnMeasure* measure = s->staff(0)->measure(1);
             for (int beat = 0; beat < 3; ++beat)
                 selected.add(measure->voiceChords(0)[beat]->note(0));
             EdVoiceCommands::cmdRemoveBeat();
         },
         {{Whole + 3 * Quarter, Whole}, {2 * Whole, Whole + Quarter}}},
        {"remove the middle two beats of the second measure",
         [](MnScore* s, EdSelection& selected) {
             const MnMeasure* measure = s->staff(0)->measure(1);
             for (int beat = 1; beat < 3; ++beat)
                 selected.add(measure->voiceChords(0)[beat]->note(0));
             EdVoiceCommands::cmdRemoveBeat();
         },
         {{Whole, Whole}, {Whole + 3 * Quarter, Whole + Quarter}, {2 * Whole, Whole + 2 * Quarter}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(document.OnNewDocument());
        addScore(makeScore(3, 4));
        MnStaff* first = score()->staff(0);
        change(first, Whole, MnClefTreble, -2);
        change(first, Whole + 2 * Quarter, MnClefBass, -2);
        MnStaff* second = score()->staff(1);
        ASSERT_TRUE(second->setKey(2));
        change(second, Whole + Quarter, MnClefAlto, 0);
        restartHistory();
        const BcArray<unsigned char> before = bytes();
        std::vector<std::vector<ClefAndKey>> expected(3);
        for (int s = 0; s < 3; ++s)
            for (const auto& [from, to] : row.moves)
                expected[size_t(s)].push_back(inForceAt(score()->staff(s), from));

        selection().clear();
        row.cut(score(), selection());
        ASSERT_EQ(steps(), 1);
        const BcArray<unsigned char> after = bytes();
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message() << "staff " << s);
            for (size_t m = 0; m < row.moves.size(); ++m)
                EXPECT_EQ(inForceAt(score()->staff(s), row.moves[m].second), expected[size_t(s)][m])
                    << "at " << row.moves[m].second;
        }
        EXPECT_EQ(score()->staff(2)->changeCount(), 0) << "a staff without changes gains none";

        ASSERT_TRUE(EdUndoRedo::undo());
        EXPECT_TRUE(sameBytes(bytes(), before)) << "Undo";
        ASSERT_TRUE(EdUndoRedo::redo());
        EXPECT_TRUE(sameBytes(bytes(), after)) << "Redo";
    }
}
