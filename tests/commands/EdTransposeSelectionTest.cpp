#include "EdCommandFixture.h"

#include "commands/EdCommandRows.h"
#include "commands/EdCommandTable.h"
#include "commands/EdTransposeCommands.h"
#include "model/MnStaffChange.h"

#include <vector>

namespace {

// One staff of two 4/4 measures: voice 0 quarter chords of C4, voice 1
// half notes of C4.
class EdTransposeSelectionTest : public EdCommandFixture
{
protected:
    void SetUp() override
    {
        EdCommandFixture::SetUp();
        EdCommandTable::clear();
        EdCommandRows::install();
        score = addScore(makeScore(1, 2));
        staff = score->staff(0);
    }

    void press(unsigned id) { EdCommandTable::execute(id, EdCommandTable::gather()); }

    MnScore* score = nullptr;
    MnStaff* staff = nullptr;
};

const unsigned pitchCommands[] = {33002, 33005, 33008, 33004, 33013, 33014};

}

// The six pitch moves take notes (and the staff-position moves rests): with
// measures selected each tells the user so with its own hint, which points
// to Transpose key/interval, and changes nothing; with a note among the
// selection, or a rest for the staff-position moves, none is shown.
TEST_F(EdTransposeSelectionTest, pitchMovesOfMeasuresSayTheyTakeNotes)
{
    const BcArray<unsigned char> before = bytes();
    for (unsigned id : pitchCommands) {
        select({staff->measure(0), staff->measure(1)});
        press(id);
    }
    EXPECT_EQ(context.hints, std::vector<unsigned>(std::begin(pitchCommands), std::end(pitchCommands)));
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(sameBytes(bytes(), before));

    context.hints.clear();
    MnChord* rest = staff->measure(1)->voiceChords(0)[3];
    rest->clearNotes();
    restartHistory();
    for (unsigned id : pitchCommands) {
        select({staff->measure(0), staff->measure(0)->voiceChords(0)[0]->note(0)});
        press(id);
    }
    for (unsigned id : {33002u, 33005u}) {
        select({staff->measure(0), rest});
        press(id);
    }
    EXPECT_TRUE(context.hints.empty());
    EXPECT_EQ(steps(), 8);
}
