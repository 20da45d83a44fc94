/*
 * Tests that a fully built document survives being written and read back: the round trip must be
 * byte-identical and rebuild the same tree, parent links included. Truncated and randomly damaged
 * records must read without crashing, and any damaged record that does read must give a tree whose
 * own record is stable. copyFrom must reproduce records between elements of one class and refuse
 * to copy between different classes. Deleting the document must empty selections that point into
 * it. The undamaged record is built once and shared by every test that reads it.
 */
#include "model/FullDocument.h"

#include "editing/EdSelection.h"
#include "model/MnChord.h"
#include "model/MnLine.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnMeasureNumber.h"
#include "model/MnNote.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnStaffChange.h"
#include "model/MnTablature.h"
#include "model/MnTempo.h"
#include "model/MnTuplet.h"
#include "model/RecordBytes.h"

#include "common/TestPrinters.h"

#include <gtest/gtest.h>

#include <random>

// A failed write is recorded as a test failure, but the bytes written so far are still returned,
// so callers can go on comparing them.
static Bytes recordOfDocument(const FullDocument& document)
{
    BcMemoryFiler filer;
    EXPECT_TRUE(document.write(filer));
    return bytesOf(filer);
}

// A function-local static set by an immediately called lambda, so the document is built and
// written only on the first call; every later caller shares the same bytes.
static const Bytes& fullRecord()
{
    static const Bytes record = [] {
        FullDocument document;
        buildFullDocument(document);
        return recordOfDocument(document);
    }();
    return record;
}

TEST(ModelTree, WriteReadWriteOfEveryClassIsByteIdentical)
{
    // Writing the copy again and comparing bytes catches any field that is read but not written,
    // or read and written in a different order.
    const Bytes& written = fullRecord();
    FullDocument copy;
    ASSERT_TRUE(readDocument(copy, written));
    EXPECT_EQ(recordOfDocument(copy), written);

    // The copy is the tree that was built, parent links included.
    MnScore* score = copy.sheet->score();
    EXPECT_EQ(score->parent(), copy.sheet);
    ASSERT_EQ(score->staffCount(), 2);
    MnStaff* top = score->staff(0);
    EXPECT_EQ(top->parent(), score);
    EXPECT_EQ(top->changeCount(), 3);
    EXPECT_EQ(top->lineArray().count(), 4);
    EXPECT_EQ(top->lyricArray().count(), 2);
    EXPECT_EQ(top->lyricArray()[0]->syllableCount(), 7);
    EXPECT_EQ(top->lyricArray()[0]->parent(), top);
    ASSERT_NE(score->staff(1)->tablature(), nullptr);
    EXPECT_EQ(score->staff(1)->tablature()->parent(), score->staff(1));
    EXPECT_EQ(score->staff(1)->tablature()->stringCount(), 7);
    MnMeasure* first = top->measure(0);
    // The indexes used below (grace at 1, tuplet start at 2, last chord at 5) depend on this count
    // of six chords.
    ASSERT_EQ(first->chordCount(0, false), 6);
    MnChord* grace = first->voiceChords(0)[1];
    EXPECT_TRUE(grace->isGrace());
    EXPECT_EQ(grace->time(), MnTicksQuarter);
    MnChord* tupletStart = first->voiceChords(0)[2];
    ASSERT_NE(tupletStart->tuplet(), nullptr);
    EXPECT_EQ(tupletStart->tuplet()->parent(), tupletStart);
    EXPECT_EQ(first->voiceChords(0)[5]->time(), MnTicksHalf);
    EXPECT_EQ(first->voiceChords(0)[0]->note(0)->parent(), first->voiceChords(0)[0]);
    EXPECT_TRUE(top->measure(1)->voiceChords(0)[0]->note(0)->isTied());
    EXPECT_EQ(top->measure(1)->voiceChords(0)[2]->time(), MnTicksPerWhole);
    EXPECT_EQ(top->measure(3)->length(), 181440);
    EXPECT_EQ(score->partGroupCount(), 2);
    EXPECT_EQ(score->tempoCount(), 2);
    EXPECT_EQ(score->part(1)->partScale(), 0.8);
    EXPECT_EQ(score->measureNumberTemplate()->font(), 4);
    EXPECT_EQ(copy.sheet->creditCount(), 3);
    EXPECT_EQ(copy.work->composer, BcString("A. Composer"));
}

TEST(ModelTree, EveryPrefixOfTheRecordReadsWithoutHarmAndFails)
{
    const Bytes& full = fullRecord();
    // Lengths run from 0 up to one byte short of the full record, so both the empty record and the
    // record missing only its last byte must fail to read.
    for (size_t length = 0; length < full.size(); ++length) {
        FullDocument document;
        ASSERT_FALSE(readDocument(document, Bytes(full.begin(), full.begin() + long(length)))) << length;
        // Whatever was read, the tree is whole enough to write again.
        BcMemoryFiler filer;
        // The result of the write is not checked; the test only requires that a partly read tree
        // can be written without crashing.
        document.write(filer);
    }
}

TEST(ModelTree, RandomlyDamagedRecordsReadWithoutHarm)
{
    const Bytes& full = fullRecord();
    // A fixed seed makes the damaged records the same on every run, so the copy index in a failure
    // message points at a damaged record that can be rebuilt.
    std::mt19937 random(20261210);
    std::uniform_int_distribution<size_t> position(0, full.size() - 1);
    std::uniform_int_distribution<int> byteValue(0, 255);
    std::uniform_int_distribution<int> changes(1, 6);
    int readBack = 0;
    for (int copy = 0; copy < 3000; ++copy) {
        Bytes damaged = full;
        // One to six bytes are overwritten at random positions, and a position may be hit more
        // than once.
        const int count = changes(random);
        for (int i = 0; i < count; ++i)
            damaged[position(random)] = (unsigned char)byteValue(random);
        // Copies 0, 5, 10 and so on are also cut to a random length, which can be anywhere from
        // zero up to one byte short of the full size.
        if (copy % 5 == 0)
            damaged.resize(position(random));
        FullDocument document;
        if (!readDocument(document, damaged))
            continue;
        // A damaged record that reads is a valid tree: its own record reads
        // back into the same record.
        ++readBack;
        // The rewritten record need not equal the damaged input; only the second round trip must
        // reproduce it exactly.
        const Bytes rewritten = recordOfDocument(document);
        FullDocument again;
        ASSERT_TRUE(readDocument(again, rewritten)) << copy;
        ASSERT_EQ(recordOfDocument(again), rewritten) << copy;
    }
    // Guards against every damaged copy failing to read, in which case the round-trip checks above
    // would never have run.
    EXPECT_GT(readBack, 0);
}

TEST(ModelTree, CopyFromReproducesTheRecordOfElementsOfOneClass)
{
    FullDocument source;
    buildFullDocument(source);
    MnScore* score = source.sheet->score();
    MnStaff* staff = score->staff(0);
    MnMeasure* measure = staff->measure(0);
    MnChord* chord = measure->voiceChords(0)[2];

    FullDocument target;
    MnScore* other = target.sheet->score();
    MnStaff* otherStaff = other->staff(0);
    MnMeasure* otherMeasure = otherStaff->measure(1);
    MnChord* otherChord = otherMeasure->voiceChords(1)[0];
    // Both sides of the note pair come from the same chord of the source, copying its first note
    // onto its second.
    MnChord* withNotes = measure->voiceChords(0)[0];
    MnTuplet otherTuplet(otherChord, MnTicksHalf, 5, true);
    MnStaffChange otherChange(otherStaff, 5, 0, 0, 0);

    // Children of a target die when their parent is copied into, so the
    // pairs go from the leaves up.
    const struct
    {
        const char* name;
        MnElement* target;
        const MnElement* source;
    } pairs[] = {
        {"note", withNotes->note(1), withNotes->note(0)},
        {"chord", otherChord, chord},
        {"tuplet", &otherTuplet, chord->tuplet()},
        {"staff change", &otherChange, staff->change(1)},
        {"measure", otherMeasure, measure},
        {"staff", otherStaff, staff},
        {"part", other->part(0), score->part(1)},
        {"tempo", other->tempo(0), score->tempo(1)},
        {"score", other, score},
        {"work", target.work, source.work},
        {"sheet music", target.sheet, source.sheet},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        // Copying between elements of the same class must succeed, and the target must then write
        // exactly the source's record.
        ASSERT_TRUE(pair.target->copyFrom(pair.source));
        EXPECT_EQ(recordOf(*pair.target), recordOf(*pair.source));
    }
}

TEST(ModelTree, CopyFromBetweenATextAndItsSubclassesChangesNothing)
{
    FullDocument document;
    buildFullDocument(document);
    MnScore* score = document.sheet->score();
    MnText text;
    text.setText(BcString("plain"));
    MnChord* chord = score->staff(0)->measure(0)->voiceChords(0)[2];
    const struct
    {
        const char* name;
        MnText* subclass;
    } subclasses[] = {
        {"measure number", score->measureNumberTemplate()},
        {"tuplet", chord->tuplet()},
        {"part", score->part(0)},
        {"tempo", score->tempo(0)},
        {"lyric", score->staff(0)->lyricArray()[0]},
    };
    // The plain text's record is taken before any copy is tried, so each row can check that
    // neither direction of refused copy changed anything.
    const Bytes textRecord = recordOf(text);
    for (const auto& s : subclasses) {
        SCOPED_TRACE(s.name);
        const Bytes subclassRecord = recordOf(*s.subclass);
        // Copying must be refused in both directions between MnText and each subclass, not only
        // from the subclass into the base.
        EXPECT_FALSE(text.copyFrom(s.subclass));
        EXPECT_FALSE(s.subclass->copyFrom(&text));
        EXPECT_EQ(recordOf(text), textRecord);
        EXPECT_EQ(recordOf(*s.subclass), subclassRecord);
    }
    // Two unrelated classes are refused as well.
    EXPECT_FALSE(score->copyFrom(score->staff(0)));
}

TEST(ModelTree, DeletingTheTreeEmptiesEverySelection)
{
    // Held through a raw pointer so the test can delete the tree partway through while the
    // selections outlive it.
    FullDocument* document = new FullDocument;
    buildFullDocument(*document);
    MnScore* score = document->sheet->score();
    EdSelection notes;
    EdSelection mixed;
    for (int s = 0; s < score->staffCount(); ++s) {
        MnStaff* staff = score->staff(s);
        // Staves and chords go into one selection and notes into another, so that both a
        // single-class and a mixed selection are checked.
        mixed.add(staff);
        for (int m = 0; m < staff->measureCount(); ++m) {
            for (int v = 0; v < MnMeasure::voiceCount; ++v) {
                const BcArray<MnChord*>& chords = staff->measure(m)->voiceChords(v);
                for (int c = 0; c < chords.count(); ++c) {
                    mixed.add(chords[c]);
                    for (int n = 0; n < chords[c]->noteCount(); ++n)
                        notes.add(chords[c]->note(n));
                }
            }
        }
    }
    mixed.add(score->tempo(1));
    mixed.add(score->partGroup(0));
    mixed.add(score->staff(0)->lineArray()[2]);
    // Without this guard, an empty notes selection would pass the isEmpty check below even if
    // nothing were ever removed.
    ASSERT_GT(notes.count(), 10);
    // After this, the selections must have dropped every pointer into the tree; the checks only
    // ask whether they are empty and never dereference anything.
    delete document;
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(mixed.isEmpty());
}
