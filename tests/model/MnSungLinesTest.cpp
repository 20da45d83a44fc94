#include "model/MnCache.h"
#include "model/MnCodes.h"
#include "model/MnLyric.h"
#include "model/MnMeasure.h"
#include "model/MnScore.h"
#include "model/MnStaff.h"
#include "model/MnTicks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The lines a staff finds sung in a span of time are those a walk over
// every line finds, whether it asks each line or, once a scope has asked
// enough, reads them through its index of the measures they sing in.

namespace {

constexpr int sungMeasures = 24;

std::string syllables(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "la ";
    return text;
}

// Quarter notes throughout, but for a rest on the first beat of measure 9.
struct SungStaff
{
    SungStaff()
    {
        for (int m = 0; m < sungMeasures; ++m)
            score.insertMeasure(-1);
        staff = score.staff(0);
        for (int m = 0; m < sungMeasures; ++m) {
            for (int q = 0; q < 4; ++q)
                staff->measure(m)->setNote(0, q * MnTicksQuarter, q, 4, MnAccidentalNone, MnTicksQuarter, false);
        }
        staff->measure(9)->setRest(0, 0, MnTicksQuarter);
    }

    MnLyric* addLine(int measure, int beat, int count)
    {
        MnLyric* lyric = staff->addLyric(staff->measureStartTime(measure) + beat * MnTicksQuarter, 0);
        if (lyric)
            lyric->setText(BcString(syllables(count).c_str()));
        return lyric;
    }

    // Every line that starts before the end and ends at the start or later.
    std::vector<int> walked(int start, int end) const
    {
        std::vector<int> lines;
        const BcArray<MnLyric*>& lyrics = staff->lyricArray();
        for (int i = 0; i < lyrics.count(); ++i) {
            if (lyrics[i]->start() < end && lyrics[i]->start() + lyrics[i]->duration() >= start)
                lines.push_back(i);
        }
        return lines;
    }

    // Asks every span of one to five measures, from each measure's start
    // and from its second beat, against the walk.
    void expectEverySpanAsWalked() const
    {
        std::vector<int> sung;
        for (int count = 1; count <= 5; ++count) {
            for (int first = 0; first + count <= sungMeasures; ++first) {
                for (int beat = 0; beat < 2; ++beat) {
                    const int start = staff->measureStartTime(first) + beat * MnTicksQuarter;
                    const int end = staff->measureStartTime(first + count);
                    staff->lyricsSungIn(start, end, sung);
                    EXPECT_EQ(sung, walked(start, end)) << count << " measures from " << first << ", beat " << beat;
                }
            }
        }
    }

    MnScore score;
    MnStaff* staff = nullptr;
};

} // namespace

TEST(MnSungLines, theLinesSungInASpanAreThoseAWalkOverEveryLineFinds)
{
    struct Row
    {
        const char* name;
        void (*sing)(SungStaff&);
    };
    const Row rows[] = {
        {"a line per phrase of two measures, ending where the next begins, and a verse over the staff",
         [](SungStaff& s) {
             for (int m = 0; m + 1 < sungMeasures; m += 2)
                 s.addLine(m, 0, 8);
             s.addLine(0, 0, 4 * sungMeasures)->setPassThrough(2);
         }},
        {"short lines inside measures, one from a rest, one past the last chord",
         [](SungStaff& s) {
             for (int m = 0; m < sungMeasures; m += 3)
                 s.addLine(m, 1, 2);
             s.addLine(9, 0, 3);
             s.addLine(sungMeasures - 1, 3, 5);
         }},
        {"more verses over the whole staff than the index takes",
         [](SungStaff& s) {
             for (int v = 0; v < 12; ++v)
                 s.addLine(v % 2, 0, 4 * sungMeasures);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SungStaff s;
        row.sing(s);
        {
            // Outside a scope every line is asked.
            std::vector<int> sung;
            s.staff->lyricsSungIn(0, s.staff->measureStartTime(1), sung);
            EXPECT_EQ(sung, s.walked(0, s.staff->measureStartTime(1)));
        }
        MnCache scope;
        s.expectEverySpanAsWalked();
        // A line that moves later within the scope is found where it now
        // sings.
        ASSERT_TRUE(s.staff->lyricArray()[0]->setStart(s.staff->measureStartTime(13)));
        s.expectEverySpanAsWalked();
    }
}
