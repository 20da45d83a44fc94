#include "common/DocumentSheets.h"
#include "common/EdFakeContext.h"
#include "model/LayoutFixtures.h"

#include "editing/EdSnapshotBlocks.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcMemoryFiler.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnSheetMusic.h"
#include "model/MnStaff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The blocks kept on the thread, freed before and after each test so that
// no test sees those of another.
class EdSnapshotBlocksTest : public ::testing::Test
{
protected:
    void SetUp() override { EdSnapshotBlocks::release(); }
    void TearDown() override { EdSnapshotBlocks::release(); }
};

TEST_F(EdSnapshotBlocksTest, BlocksOfTheCommonSizeAreKeptUpToTheLimitAndOthersAreFreed)
{
    const std::size_t common = EdSnapshotBlocks::commonSize;
    const std::size_t most = EdSnapshotBlocks::keptLimit / common;
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < most + 5; ++i) {
        blocks.push_back(EdSnapshotBlocks::take(common));
        ASSERT_NE(blocks.back(), nullptr);
    }
    unsigned char* odd = EdSnapshotBlocks::take(common / 2);
    ASSERT_NE(odd, nullptr);
    EdSnapshotBlocks::give(odd, common / 2);
    EXPECT_EQ(EdSnapshotBlocks::keptBytes(), 0u);
    for (unsigned char* block : blocks)
        EdSnapshotBlocks::give(block, common);
    EXPECT_EQ(EdSnapshotBlocks::keptBytes(), EdSnapshotBlocks::keptLimit);

    // A kept block serves the next request of its size, and no other.
    unsigned char* again = EdSnapshotBlocks::take(common);
    EXPECT_EQ(EdSnapshotBlocks::keptBytes(), EdSnapshotBlocks::keptLimit - common);
    unsigned char* larger = EdSnapshotBlocks::take(2 * common);
    EXPECT_EQ(EdSnapshotBlocks::keptBytes(), EdSnapshotBlocks::keptLimit - common);
    EdSnapshotBlocks::give(larger, 2 * common);
    EdSnapshotBlocks::give(again, common);
    EdSnapshotBlocks::give(nullptr, common);
    EXPECT_EQ(EdSnapshotBlocks::keptBytes(), EdSnapshotBlocks::keptLimit);

    EdSnapshotBlocks::release();
    EXPECT_EQ(EdSnapshotBlocks::keptBytes(), 0u);
}

// A score whose snapshots fill several blocks of the common size: four
// staves of chords of three notes.
class SnapshotBlockReuseTest : public EdSnapshotBlocksTest
{
protected:
    static constexpr int staves = 4;
    static constexpr int measures = 700;

    void SetUp() override
    {
        EdSnapshotBlocksTest::SetUp();
        ASSERT_TRUE(document.OnNewDocument());
        auto* sheet = new MnSheetMusic;
        MnScore* score = sheet->score();
        while (score->staffCount() < staves)
            score->insertStaff(-1);
        while (score->staff(0)->measureCount() < measures)
            score->insertMeasure(-1);
        for (int s = 0; s < staves; ++s) {
            for (int i = 0; i < measures; ++i) {
                for (int q = 0; q < 4; ++q) {
                    MnNote* note = score->staff(s)->measure(i)->addNote(0, q * Quarter, (i + q + s) % 7, 4,
                                                                        MnAccidentalNone, Quarter, false);
                    ASSERT_NE(note, nullptr);
                    note->chord()->addNote((i + q + s + 2) % 7, 4, MnAccidentalNone, false);
                    note->chord()->addNote((i + q + s + 4) % 7, 4, MnAccidentalNone, false);
                }
            }
        }
        ASSERT_TRUE(document.addWork(sheet));
        context.activate(&document);
    }

    MnScore* score() const { return firstSheetOf(document)->score(); }

    // Changes every note or chord the change takes, as a command's edit.
    void editEveryChord(const std::function<void(MnMeasure&, MnChord&)>& change)
    {
        document.beginEdit();
        for (int s = 0; s < staves; ++s) {
            MnStaff* staff = score()->staff(s);
            for (int i = 0; i < staff->measureCount(); ++i) {
                MnMeasure* measure = staff->measure(i);
                // Asked again each time: a change may put a new chord in
                // the place of the one it took.
                for (int c = 0; c < measure->voiceChords(0).count(); ++c) {
                    change(*measure, *measure->voiceChords(0)[c]);
                    // In the order a reading gives them, as a command
                    // leaves them.
                    measure->voiceChords(0)[c]->sortNotes();
                }
            }
        }
        document.endEdit();
    }
    bool push()
    {
        document.beginEdit();
        const bool pushed = document.pushUndoSnapshot();
        document.endEdit();
        return pushed;
    }
    bool undo()
    {
        document.beginEdit();
        const bool stepped = document.stepUndo();
        document.endEdit();
        return stepped;
    }
    bool redo()
    {
        document.beginEdit();
        const bool stepped = document.stepRedo();
        document.endEdit();
        return stepped;
    }
    Bytes works() const
    {
        BcMemoryFiler filer(BcMemoryFiler::currentVersion);
        EXPECT_TRUE(document.writeWorks(filer));
        return Bytes(filer.bytes().data(), filer.bytes().data() + filer.bytes().count());
    }

    EdFakeContext context;
    QuorvaneDocument document;
};

// Edits of every measure that grow and shrink the records, each made after
// an undo, so that every snapshot after the first is written while the
// blocks of the redo step it drops, or those of a cleared history, wait for
// reuse. Every step of the history then reads back the works as they stood
// when it was recorded, byte for byte.
TEST_F(SnapshotBlockReuseTest, ReusedBlocksNeverBringAnOlderStepsBytesIntoANewerOne)
{
    ASSERT_TRUE(push());
    // A cleared history keeps the blocks of its snapshots for the next.
    document.clearUndo();
    const std::size_t keptAfterClearing = EdSnapshotBlocks::keptBytes();
    EXPECT_GT(keptAfterClearing, 0u);
    ASSERT_TRUE(push());
    EXPECT_LT(EdSnapshotBlocks::keptBytes(), keptAfterClearing);

    std::vector<Bytes> states{works()};
    struct Edit
    {
        const char* name;
        std::function<void(MnMeasure&, MnChord&)> change;
    };
    const std::vector<Edit> edits = {
        {"every note a step up",
         [](MnMeasure&, MnChord& chord) {
             for (int n = 0; n < chord.noteCount(); ++n)
                 chord.note(n)->setStep((chord.note(n)->step() + 1) % 7);
         }},
        {"a fourth note in every chord (longer records)",
         [](MnMeasure&, MnChord& chord) { chord.addNote(6, 5, MnAccidentalSharp, false); }},
        {"every other chord a rest (shorter records)",
         [](MnMeasure& measure, MnChord& chord) {
             if (chord.time() % (2 * Quarter) == 0)
                 measure.setRest(0, chord.time(), Quarter);
         }},
        {"every note flat", [](MnMeasure&, MnChord& chord) {
             for (int n = 0; n < chord.noteCount(); ++n)
                 chord.note(n)->setAccidental(MnAccidentalFlat);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Made, undone and made again in another way: the step made first
        // is dropped as a redo step, its blocks given back.
        editEveryChord(edit.change);
        ASSERT_TRUE(push());
        ASSERT_TRUE(undo());
        editEveryChord([&](MnMeasure& measure, MnChord& chord) {
            edit.change(measure, chord);
            if (chord.noteCount() > 0)
                chord.note(0)->setOctave(3);
        });
        ASSERT_TRUE(push());
        states.push_back(works());
        ASSERT_TRUE(document.worksEqualSnapshot(document.undoIndex()));
    }
    ASSERT_EQ(document.snapshotCount(), int(states.size()));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        while (document.canUndo()) {
            ASSERT_TRUE(undo());
            EXPECT_EQ(works(), states[size_t(document.undoIndex())]) << "at step " << document.undoIndex();
        }
        while (document.canRedo()) {
            ASSERT_TRUE(redo());
            EXPECT_EQ(works(), states[size_t(document.undoIndex())]) << "at step " << document.undoIndex();
        }
    }
    EXPECT_LE(EdSnapshotBlocks::keptBytes(), EdSnapshotBlocks::keptLimit);
}

} // namespace
