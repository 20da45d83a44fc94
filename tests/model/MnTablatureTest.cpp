#include "model/MnTablature.h"

#include "common/TestPrinters.h"
#include "foundation/BcClass.h"
#include "model/MnCache.h"
#include "model/MnChord.h"
#include "model/MnCodes.h"
#include "model/MnMeasure.h"
#include "model/MnNote.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/RecordBytes.h"
#include "model/MnTicks.h"
#include "model/TextRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

TEST(MnTablature, NewTablatureIsAGuitar)
{
    MnTablature tablature;
    EXPECT_TRUE(tablature.isKindOf(MnText::staticClass()));
    EXPECT_EQ(tablature.stringCount(), 6);
    EXPECT_EQ(tablature.frets(), 19);
    EXPECT_FALSE(tablature.isCapoOn());
    EXPECT_EQ(tablature.capoFret(), 1);
    EXPECT_FALSE(tablature.fretsFromCapo());
    EXPECT_EQ(tablature.distance(), 12.0);
    EXPECT_EQ(tablature.height(), 15.0);
    ASSERT_NE(tablature.label(), nullptr);
    EXPECT_EQ(tablature.label()->size(), 12.0);
    // E5 B4 G4 D4 A3 E3, then two unused A0 strings.
    const int steps[] = {2, 6, 4, 1, 5, 2, 5, 5};
    const int octaves[] = {5, 4, 4, 4, 3, 3, 0, 0};
    for (int i = 0; i < MnTablature::maxStrings; ++i) {
        EXPECT_EQ(tablature.tuning(i).step, steps[i]) << i;
        EXPECT_EQ(tablature.tuning(i).octave, octaves[i]) << i;
        EXPECT_EQ(tablature.tuning(i).accidental, 0) << i;
    }
}

TEST(MnTablature, SettersKeepValuesTheRecordCanHold)
{
    MnTablature tablature;
    tablature.setFrets(99);
    EXPECT_EQ(tablature.frets(), 63);
    tablature.setFrets(-3);
    EXPECT_EQ(tablature.frets(), 0);
    tablature.setCapoFret(70);
    EXPECT_EQ(tablature.capoFret(), 63);
    tablature.setStringCount(0);
    EXPECT_EQ(tablature.stringCount(), 1);
    tablature.setStringCount(12);
    EXPECT_EQ(tablature.stringCount(), 8);
    EXPECT_FALSE(tablature.setTuning(8, 0, 4, 0));
    EXPECT_FALSE(tablature.setTuning(0, 7, 4, 0));
    EXPECT_FALSE(tablature.setTuning(0, 0, 4, 3));
    EXPECT_FALSE(tablature.setTuning(0, 2, 18, 0));
    EXPECT_FALSE(tablature.setTuning(0, 0, -1, 0));
    EXPECT_TRUE(tablature.setTuning(0, 1, 18, -2));
    EXPECT_EQ(tablature.tuning(0).octave, 18);
}

TEST(MnTablature, RecordAlwaysHoldsEightStrings)
{
    MnTablature tablature;
    tablature.setName(BcString("Bass"));
    tablature.setAbbreviation(BcString("B."));
    tablature.setStringCount(4);
    tablature.setTuning(0, 4, 2, 0);
    tablature.setTuning(1, 1, 2, 1);
    tablature.setFrets(24);
    tablature.setFretsFromCapo(true);
    tablature.setCapoOn(true);
    tablature.setCapoFret(3);
    Bytes record = recordOf(tablature);
    Bytes text = textRecordOf(tablature);
    RecordBuilder expected;
    expected.bytes(text).real(12.0).string("Bass").string("B.").byte(4);
    const int values[] = {18, 15, 32, 29, 26, 23, 5, 5};
    const int accidentals[] = {0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        expected.character(values[i]).character(accidentals[i]);
    expected.byteAndFlag(24, true).byteAndFlag(3, true);
    EXPECT_EQ(record, expected.done());

    MnTablature copy;
    ASSERT_TRUE(readRecord(copy, record));
    EXPECT_EQ(copy.stringCount(), 4);
    EXPECT_EQ(copy.tuning(1).step, 1);
    EXPECT_EQ(copy.tuning(1).octave, 2);
    EXPECT_EQ(copy.tuning(1).accidental, 1);
    EXPECT_EQ(copy.frets(), 24);
    EXPECT_TRUE(copy.isCapoOn());
    EXPECT_EQ(copy.capoFret(), 3);
    EXPECT_EQ(recordOf(copy), record);

    for (size_t length = 0; length < record.size(); ++length) {
        MnTablature partial;
        EXPECT_FALSE(readRecord(partial, Bytes(record.begin(), record.begin() + length))) << length;
    }
}

TEST(MnTablature, ReadingClampsWhatIsOnlyDrawnAndRefusesAPitchBelowTheTable)
{
    Bytes text = defaultTextRecord(5);
    auto record = [&](double distance, int count, int pitch, int accidental, int frets, int capo) {
        RecordBuilder builder;
        builder.bytes(text).real(distance).string("").string("").byte((unsigned char)count);
        builder.character(pitch).character(accidental);
        for (int i = 1; i < 8; ++i)
            builder.character(28).character(0);
        builder.byteAndFlag(frets, false).byteAndFlag(capo, false);
        return builder.done();
    };
    struct Row
    {
        const char* what;
        double distance;
        int count;
        int pitch;
        int accidental;
        int frets;
        int capo;
        bool ok;
        double readDistance;
        int readCount;
        int readAccidental;
        int readFrets;
        int readCapo;
    };
    const Row rows[] = {
        {"no strings reads as one", 12.0, 0, 30, 0, 19, 1, true, 12.0, 1, 0, 19, 1},
        {"nine strings read as eight", 12.0, 9, 30, 0, 19, 1, true, 12.0, 8, 0, 19, 1},
        {"255 strings read as eight", 12.0, 255, 30, 0, 19, 1, true, 12.0, 8, 0, 19, 1},
        {"negative frets read as none", 12.0, 6, 30, 0, -5, -64, true, 12.0, 6, 0, 0, 0},
        {"unknown accidental reads as natural", 12.0, 6, 30, 7, 19, 1, true, 12.0, 6, 0, 19, 1},
        {"distance closer than the least", 3.0, 6, 30, -2, 19, 1, true, 12.0, 6, -2, 19, 1},
        {"distance not a number", std::nan(""), 6, 30, 0, 19, 1, true, 12.0, 6, 0, 19, 1},
        {"larger distance kept", 20.5, 6, 30, 0, 63, 63, true, 20.5, 6, 0, 63, 63},
        {"pitch below C0", 12.0, 6, -1, 0, 19, 1, false, 12.0, 6, 0, 19, 1},
    };
    for (const Row& row : rows) {
        MnTablature tablature;
        EXPECT_EQ(readRecord(tablature, record(row.distance, row.count, row.pitch, row.accidental, row.frets,
                                               row.capo)),
                  row.ok)
            << row.what;
        EXPECT_EQ(tablature.distance(), row.readDistance) << row.what;
        EXPECT_EQ(tablature.stringCount(), row.readCount) << row.what;
        EXPECT_EQ(tablature.tuning(0).accidental, row.readAccidental) << row.what;
        EXPECT_EQ(tablature.frets(), row.readFrets) << row.what;
        EXPECT_EQ(tablature.capoFret(), row.readCapo) << row.what;
        if (row.ok) {
            EXPECT_EQ(tablature.tuning(0).octave, 4) << row.what;
            EXPECT_EQ(tablature.tuning(0).step, 2) << row.what;
        }
    }
}

TEST(MnTablature, DistanceFromTheStaff)
{
    MnScore score;
    MnStaff* staff = score.staff(0);
    MnTablature* tablature = new MnTablature(staff);
    staff->setTablature(tablature);
    EXPECT_EQ(tablature->parent(), staff);
    double staffHeight = staff->height();
    EXPECT_DOUBLE_EQ(tablature->position().y, -staffHeight - 12.0);
    EXPECT_EQ(tablature->width(), staff->width());

    // Up beyond the staff the distance stays 12.
    EXPECT_TRUE(tablature->moveTo(GePoint2d(0.0, 5.0)));
    EXPECT_EQ(tablature->distance(), 12.0);
    EXPECT_TRUE(tablature->moveTo(GePoint2d(7.0, -staffHeight - 30.0)));
    EXPECT_DOUBLE_EQ(tablature->distance(), 30.0);
    EXPECT_FALSE(tablature->moveTo(tablature->position()));
}

// The tablature stands clear of what its staff draws lowest: a stem down
// from the open low E pushes it (and the staves below) down; the distance
// the user set is kept, and a drag still moves it down from where it
// stands, but never up into the notation.
TEST(MnTablature, standsClearOfTheLowestNotationOfItsStaff)
{
    MnScore score;
    score.insertStaff(-1);
    MnStaff* staff = score.staff(0);
    MnTablature* tablature = new MnTablature(staff);
    staff->setTablature(tablature);
    const double below = score.staff(1)->position().y;
    const double staffHeight = staff->height();

    // E3 lies seven steps below the bottom line; its stem down ends seven
    // steps lower, at -22: the top string goes four steps below that.
    MnNote* low = staff->measure(0)->setNote(0, 0, 2, 3, MnAccidentalNone, MnTicksQuarter, false);
    ASSERT_NE(low, nullptr);
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 12.0) << "a stem up leaves the tablature where it was";
    ASSERT_TRUE(low->chord()->setStemDirection(-1));
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 18.0);
    EXPECT_DOUBLE_EQ(tablature->distance(), 12.0);
    EXPECT_DOUBLE_EQ(tablature->position().y, -staffHeight - 18.0);
    EXPECT_DOUBLE_EQ(score.staff(1)->position().y, below - 6.0) << "the staff below moves with it";

    // Down from where it stands; up, it stays clear.
    EXPECT_TRUE(tablature->moveTo(GePoint2d(0.0, tablature->position().y - 2.0)));
    EXPECT_DOUBLE_EQ(tablature->distance(), 20.0);
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 20.0);
    EXPECT_TRUE(tablature->moveTo(GePoint2d(0.0, tablature->position().y + 5.0)));
    EXPECT_DOUBLE_EQ(tablature->distance(), 15.0);
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 18.0);

    ASSERT_TRUE(low->chord()->setStemDirection(1));
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 15.0);

    // The notes stand by the clef: in the bass clef E3 stands in the staff
    // and its stem down keeps clear of the tablature, in the treble clef
    // again it reaches it; the measure's record stays the same throughout.
    ASSERT_TRUE(low->chord()->setStemDirection(-1));
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 18.0);
    ASSERT_TRUE(staff->setClef(MnClefBass));
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 15.0);
    ASSERT_TRUE(staff->setClef(MnClefTreble));
    EXPECT_DOUBLE_EQ(tablature->shownDistance(), 18.0);
}

// A pass that lays a column out anew measures there the ink of the column's
// measures over a tablature, while it has their chords at hand: the walk
// over the staff's measures then finds them kept, so each changed measure
// is measured once, and the tablature stands where it stands on a score
// made anew with the music as edited. Each edit changes what the kept ink
// reads: the measure's record (a stem, a pitch) and the clef it is read in.
TEST(MnTablature, aColumnLaidOutAnewMeasuresTheInkOfItsMeasuresOnce)
{
    struct Music
    {
        int step = 2; // E3
        int stem = 0;
        int clef = MnClefTreble;
    };
    struct Staves
    {
        MnScore score;
        MnTablature* tablature = nullptr;
        MnNote* low = nullptr;
        explicit Staves(const Music& music)
        {
            score.insertStaff(-1);
            for (int m = 0; m < 3; ++m)
                score.insertMeasure(-1);
            MnStaff* staff = score.staff(0);
            tablature = new MnTablature(staff);
            staff->setTablature(tablature);
            low = staff->measure(1)->setNote(0, 0, music.step, 3, MnAccidentalNone, MnTicksQuarter, false);
            low->chord()->setStemDirection(music.stem);
            staff->setClef(music.clef);
        }
        // What pagination does: every column, then the tablature's place;
        // with the measures measured for it.
        double pass(long long& inks) const
        {
            MnCache scope;
            const long long before = MnTablature::inkMeasurementCount();
            for (int m = 0; m < score.staff(0)->measureCount(); ++m)
                score.columnLayout(m);
            const double distance = tablature->shownDistance();
            inks = MnTablature::inkMeasurementCount() - before;
            return distance;
        }
    };
    Music music;
    Staves edited(music);
    MnStaff* staff = edited.score.staff(0);
    const int measures = staff->measureCount();
    long long inks = 0;
    EXPECT_DOUBLE_EQ(edited.pass(inks), 12.0);
    EXPECT_EQ(inks, measures) << "every measure once";

    struct Edit
    {
        const char* name;
        std::function<bool(Music&)> apply;
        long long inks;
    };
    const Edit edits[] = {
        {"a stem down from E3", [&](Music& m) { m.stem = -1; return edited.low->chord()->setStemDirection(-1); }, 1},
        {"the bass clef", [&](Music& m) { m.clef = MnClefBass; return staff->setClef(MnClefBass); }, measures},
        // Both kept: the layouts and inks of the treble clef come back.
        {"the treble clef again", [&](Music& m) { m.clef = MnClefTreble; return staff->setClef(MnClefTreble); }, 0},
        {"the note a third lower", [&](Music& m) { m.step = 0; return edited.low->setStep(0); }, 1},
        {"a stem up", [&](Music& m) { m.stem = 1; return edited.low->chord()->setStemDirection(1); }, 1},
    };
    double previous = 12.0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(edit.apply(music));
        const double distance = edited.pass(inks);
        EXPECT_EQ(inks, edit.inks);
        EXPECT_NE(distance, previous) << "the edit moves the tablature";
        long long freshInks = 0;
        EXPECT_DOUBLE_EQ(distance, Staves(music).pass(freshInks));
        edited.pass(inks);
        EXPECT_EQ(inks, 0) << "nothing changed since";
        previous = distance;
    }
}
