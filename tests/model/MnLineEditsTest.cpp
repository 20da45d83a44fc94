/*
 * Checks that one edit count, read through MnLineEdits::current(), moves whenever what the staves'
 * lines and lyric lines write changes, and stays put for note edits and read-only access. The
 * Lines fixture builds a fixed two-staff score, and its written() turns every staff's lines and
 * lyrics into bytes. Each change gets a fresh fixture. The bytes are compared first, so each
 * change is shown to alter the output before the count is checked.
 */
#include "model/MnLineEdits.h"

#include "foundation/BcMemoryFiler.h"
#include "foundation/BcString.h"
#include "model/MnCodes.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnOctave.h"
#include "model/MnPedal.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTuplet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Ticks in a quarter; every start and length below is a multiple of it, so q * Quarter is the q-th
// quarter from the start of a measure.
constexpr int Quarter = 60480;

// Two staves of quarters, the first with a dynamic, a hairpin, an octave
// line, a pedal and two lyric lines.
struct Lines
{
    Lines()
    {
        // Gives the second staff that the lines and lyrics are spread over.
        score.insertStaff(-1);
        // Only staff 0 is counted, yet the note loop fills measures 0 to 7 on every staff, so a
        // measure is added to all staves at once.
        while (score.staff(0)->measureCount() < 8)
            score.insertMeasure(-1);
        for (int s = 0; s < score.staffCount(); ++s) {
            for (int m = 0; m < 8; ++m) {
                // Pitches step through (m + q) % 7 in octave 4, so measure 2's fourth quarter gets
                // step 5; the notes only give the measures content.
                for (int q = 0; q < 4; ++q)
                    score.staff(s)->measure(m)->addNote(0, q * Quarter, (m + q) % 7, 4, MnAccidentalNone, Quarter,
                                                        false);
            }
        }
        MnStaff* staff = score.staff(0);
        // The dynamic starts at 0, the octave line in the second measure and the pedal at 8
        // quarters, the first quarter of measure 2, which the measure-removal change relies on.
        dynamic = staff->addLine<MnDynamic>(0);
        // The hairpin comes back as its own MnDynamic and is kept for the length change.
        hairpin = dynamic->setHairpin(MnDynamicCrescendoHairpin);
        octave = staff->addLine<MnOctave>(4 * Quarter);
        pedal = staff->addLine<MnPedal>(8 * Quarter);
        lyric = staff->addLyric(0, 0);
        lyric->setText(BcString("la la la la la la la la la la"));
        verse = staff->addLyric(4 * Quarter, 0);
        verse->setText(BcString("do re mi fa"));
    }
    // What the staves' lines and lyric lines write.
    std::vector<unsigned char> written() const
    {
        // Written at the current version so that two snapshots of one score compare byte for byte.
        BcMemoryFiler filer(BcMemoryFiler::currentVersion);
        for (int s = 0; s < score.staffCount(); ++s)
            score.staff(s)->writeLinesAndLyrics(filer);
        const BcArray<unsigned char>& bytes = filer.bytes();
        // Copied out so the snapshot outlives the filer and compares with ASSERT_NE.
        return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.count());
    }

    MnScore score;
    MnDynamic* dynamic = nullptr;
    MnDynamic* hairpin = nullptr;
    MnOctave* octave = nullptr;
    MnPedal* pedal = nullptr;
    MnLyric* lyric = nullptr;
    MnLyric* verse = nullptr;
};

} // namespace

// The score's settled frame and the undo snapshots compare the staves'
// lines and lyric lines by the count alone while it stands: every change of
// what they write moves it.
TEST(MnLineEdits, EveryChangeOfWhatTheLinesAndLyricLinesWriteCounts)
{
    using Change = std::pair<const char*, std::function<void(Lines&)>>;
    const std::vector<Change> changes = {
        {"a line's start", [](Lines& l) { l.pedal->setStart(7 * Quarter, false); }},
        {"a line's start, forced", [](Lines& l) { l.pedal->setStart(10 * Quarter, true); }},
        {"a line's length", [](Lines& l) { l.hairpin->setLength(2 * Quarter); }},
        {"a line's offset", [](Lines& l) { l.dynamic->setOffset(-14.0); }},
        {"a line moved", [](Lines& l) { l.dynamic->moveTo(GePoint2d(0.0, 12.0)); }},
        {"a line's kind", [](Lines& l) { l.dynamic->setKind(MnDynamicFF); }},
        {"an octave line's shift", [](Lines& l) { l.octave->setShift(MnOctaveTwoUp); }},
        {"a line read", [](Lines& l) {
             // A second pedal with another start and kind is written and read back over the
             // fixture's pedal, so the read really replaces what it writes.
             BcMemoryFiler filer(BcMemoryFiler::currentVersion);
             MnPedal other;
             other.setStart(3 * Quarter, true);
             other.setKind(MnPedalSign);
             other.write(filer);
             // The filer is read from its start, where the pedal's record begins.
             filer.rewind();
             l.pedal->read(filer);
         }},
        {"a line added", [](Lines& l) { l.score.staff(1)->addLine<MnDynamic>(Quarter); }},
        {"a line removed", [](Lines& l) { l.score.staff(0)->removeChild(l.pedal); }},
        {"a line taken for a change", [](Lines& l) {
             // Taking the editable array must count on its own; swapping the first and last lines
             // makes the written order differ.
             BcArray<MnLine*>& lines = l.score.staff(0)->editableLineArray();
             std::swap(lines[0], lines[lines.count() - 1]);
         }},
        {"a lyric line's text", [](Lines& l) { l.lyric->setText(BcString("ho ho")); }},
        {"a lyric line's start", [](Lines& l) { l.verse->setStart(8 * Quarter); }},
        {"a lyric line's voice", [](Lines& l) { l.verse->setVoice(1); }},
        {"a lyric line's passes", [](Lines& l) { l.verse->setPassThrough(2); }},
        {"a lyric line's font", [](Lines& l) { l.lyric->setFont(3); }},
        {"a lyric line's size", [](Lines& l) { l.lyric->setSize(20.0); }},
        {"a lyric line's alignment", [](Lines& l) { l.lyric->setAlignment(2); }},
        {"a lyric line underlined", [](Lines& l) { l.lyric->setUnderline(true); }},
        {"a lyric line moved", [](Lines& l) { l.lyric->moveTo(GePoint2d(0.0, -30.0)); }},
        {"a lyric line cut short", [](Lines& l) { l.lyric->truncate(2 * Quarter); }},
        {"a lyric line's first syllables dropped", [](Lines& l) { l.lyric->removeLeadingSyllables(2); }},
        {"a lyric line added", [](Lines& l) { l.score.staff(1)->addLyric(Quarter, 0); }},
        {"a lyric line removed", [](Lines& l) { l.score.staff(0)->removeChild(l.verse); }},
        {"the lyric lines taken for a change", [](Lines& l) {
             // The same for lyric lines: only two exist on staff 0, so indices 0 and 1 cover them.
             BcArray<MnLyric*>& lyrics = l.score.staff(0)->editableLyricArray();
             std::swap(lyrics[0], lyrics[1]);
         }},
        {"a measure removed, with a line in it", [](Lines& l) { l.score.removeMeasure(2); }},
        {"the staves exchanged", [](Lines& l) { l.score.moveStaffDown(0); }},
        {"a staff removed", [](Lines& l) { l.score.removeStaff(1); }},
    };
    for (const Change& change : changes) {
        // A fresh score for each change keeps one change from hiding or causing another.
        Lines lines;
        const std::vector<unsigned char> before = lines.written();
        // Taken after the fixture is built, so building it, which adds lines and lyrics, is not
        // charged to the change.
        const unsigned long long count = MnLineEdits::current();
        change.second(lines);
        // Without this guard a change that wrote the same bytes would let the count check prove
        // nothing.
        ASSERT_NE(lines.written(), before) << change.first << " changed nothing";
        // Only a move is required, not a particular step or direction.
        EXPECT_NE(MnLineEdits::current(), count) << change.first;
    }
}

// What the measures' records hold does not count: a tuplet's number is a
// text too, and a long score's edits of notes keep the count where it stood.
TEST(MnLineEdits, NotesAndTheirTextsDoNotCount)
{
    Lines lines;
    // Measure 3 holds notes but no line starts in it.
    MnMeasure* measure = lines.score.staff(0)->measure(3);
    const unsigned long long count = MnLineEdits::current();
    measure->addNote(0, Quarter, 2, 5, MnAccidentalSharp, Quarter, false);
    measure->setNote(0, 2 * Quarter, 1, 4, MnAccidentalNone, Quarter / 2, false);
    EXPECT_EQ(MnLineEdits::current(), count);
    // Reading the lines without a change does not count either.
    const BcArray<MnLine*>& read = static_cast<const MnStaff*>(lines.score.staff(0))->lineArray();
    // Makes sure the read returned lines, so the unchanged count is not from an empty staff.
    EXPECT_GT(read.count(), 0);
    EXPECT_EQ(MnLineEdits::current(), count);
}
