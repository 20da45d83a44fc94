/*
 * Checks MnLyric on its own, without a staff. It covers the defaults, how setText and appendText
 * split text into syllables with their offsets and separators, and the record that packs voice and
 * pass-through into one byte. It also covers the checks made on reading, vertical dragging, which
 * side of the staff a line sings on, and the caching of syllable widths. Widths come from
 * whichever MnMeasurer is installed, so the last case installs a counting measurer and puts back
 * the previous one when done.
 */
#include "model/MnLyric.h"
#include "model/MnMeasurer.h"

#include "common/TestPrinters.h"
#include "foundation/BcClass.h"
#include "model/RecordBytes.h"
#include "model/TextRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MnLyric, NewLyricLine)
{
    MnLyric lyric;
    // A lyric is a kind of MnText, and a new one has no text, so it has no syllables and zero
    // width.
    EXPECT_TRUE(lyric.isKindOf(MnText::staticClass()));
    EXPECT_EQ(lyric.position().x, 0.0);
    EXPECT_EQ(lyric.position().y, -12.0);
    EXPECT_EQ(lyric.size(), 10.0);
    EXPECT_EQ(lyric.passThrough(), 1);
    EXPECT_EQ(lyric.voice(), 0);
    EXPECT_EQ(lyric.start(), 0);
    EXPECT_EQ(lyric.syllableCount(), 0);
    EXPECT_EQ(lyric.width(), 0.0);
}

TEST(MnLyric, TextSplitsIntoSyllables)
{
    struct Row
    {
        const char* what;
        const char* text;
        std::vector<const char*> syllables;
        std::vector<int> starts;
        std::u16string separators;
    };
    // starts are character offsets into the text, and separator(i) is what follows syllable i: a
    // hyphen, a middle dot or a blank, with a blank after the last syllable unless a hyphen trails
    // it. In "Glo - ri - a", ri begins at offset 6 and a at 11, and the CR LF pair counts as one
    // blank, which puts two at offset 5.
    const Row rows[] = {
        {"hyphen between blanks", "Glo - ri - a", {"Glo", "ri", "a"}, {0, 6, 11}, u"-- "},
        {"hyphen between syllables", "Glo-ri-a", {"Glo", "ri", "a"}, {0, 4, 7}, u"-- "},
        {"line feed is a blank", "one\ntwo", {"one", "two"}, {0, 4}, u"  "},
        {"carriage return and line feed", "one\r\ntwo", {"one", "two"}, {0, 5}, u"  "},
        {"middle dot joins", "a \u00B7 b", {"a", "b"}, {0, 4}, u"\u00B7 "},
        {"blank after hyphen is ignored", "a- b", {"a", "b"}, {0, 3}, u"- "},
        {"second hyphen is ignored", "a--b", {"a", "b"}, {0, 3}, u"- "},
        {"leading separators", "  -x", {"x"}, {3}, u" "},
        {"trailing hyphen", "x -", {"x"}, {0}, u"-"},
        {"separators only", " - ", {}, {}, u""},
    };
    for (const Row& row : rows) {
        MnLyric lyric;
        EXPECT_TRUE(lyric.setText(BcString(row.text))) << row.what;
        ASSERT_EQ(lyric.syllableCount(), int(row.syllables.size())) << row.what;
        for (int i = 0; i < lyric.syllableCount(); ++i) {
            EXPECT_EQ(lyric.syllable(i), BcString(row.syllables[i])) << row.what << " " << i;
            EXPECT_EQ(lyric.syllableStart(i), row.starts[i]) << row.what << " " << i;
            EXPECT_EQ(lyric.separator(i), row.separators[i]) << row.what << " " << i;
        }
    }
}

// Appending splits again only from the last syllable on: after every piece
// the line must hold the syllables that a split of its whole text makes.
TEST(MnLyric, AppendedTextSplitsAsTheWholeText)
{
    struct Row
    {
        const char* what;
        std::vector<const char*> pieces;
    };
    const Row rows[] = {
        {"words and hyphens", {"Hal", "-le", "-lu", "-ja", " sing", " on"}},
        {"hyphen among blanks joins the last syllable", {"Glo", " -", " ri", " - ", "a"}},
        {"middle dot among blanks", {"a", " \u00B7", " b"}},
        {"lone separators on an empty line", {" - ", "x", " ", "-", "y"}},
        {"line break and second hyphen", {"one", "\r\n", "two", "--", "three"}},
        {"piece that is only a syllable's end", {"lo", "ng", "er", " word"}},
    };
    for (const Row& row : rows) {
        MnLyric appended;
        std::string whole;
        for (const char* piece : row.pieces) {
            // The line built piece by piece is compared, after every append, with a line given the
            // whole text so far through setText.
            appended.appendText(BcString(piece));
            whole += piece;
            MnLyric split;
            split.setText(BcString(whole.c_str()));
            const std::string at = std::string(row.what) + " after \"" + whole + "\"";
            EXPECT_EQ(appended.text(), split.text()) << at;
            ASSERT_EQ(appended.syllableCount(), split.syllableCount()) << at;
            for (int i = 0; i < split.syllableCount(); ++i) {
                EXPECT_EQ(appended.syllableStart(i), split.syllableStart(i)) << at << " " << i;
                EXPECT_EQ(appended.syllableLength(i), split.syllableLength(i)) << at << " " << i;
                EXPECT_EQ(appended.separator(i), split.separator(i)) << at << " " << i;
            }
        }
    }
}

TEST(MnLyric, EmptyTextIsRefusedAndKeepsTheSplit)
{
    MnLyric lyric;
    ASSERT_TRUE(lyric.setText(BcString("La la")));
    // An empty text returns false and leaves both the text and its split as they were.
    EXPECT_FALSE(lyric.setText(BcString()));
    EXPECT_EQ(lyric.text(), BcString("La la"));
    EXPECT_EQ(lyric.syllableCount(), 2);
}

TEST(MnLyric, VoiceAndPassThroughShareOneByte)
{
    MnLyric lyric;
    ASSERT_TRUE(lyric.setText(BcString("Ky - ri - e")));
    lyric.setStart(60480);
    ASSERT_TRUE(lyric.setVoice(1));
    ASSERT_TRUE(lyric.setPassThrough(2));
    // Voice 2 is refused, and so is pass-through 16, which would not fit a nibble.
    EXPECT_FALSE(lyric.setVoice(2));
    EXPECT_FALSE(lyric.setPassThrough(16));
    Bytes record = recordOf(lyric);
    // The record ends with the shared byte: pass-through 2 in the high nibble and voice 1 in the
    // low nibble give 0x21.
    EXPECT_EQ(record.back(), 0x21);

    MnLyric copy;
    ASSERT_TRUE(readRecord(copy, record));
    EXPECT_EQ(copy.voice(), 1);
    EXPECT_EQ(copy.passThrough(), 2);
    EXPECT_EQ(copy.start(), 60480);
    // The text read is split at once.
    ASSERT_EQ(copy.syllableCount(), 3);
    EXPECT_EQ(copy.syllable(2), BcString("e"));
    // Writing the copy gives the same bytes again.
    EXPECT_EQ(recordOf(copy), record);
}

TEST(MnLyric, ReadingRefusesAVoiceTheMeasuresDoNotHave)
{
    Bytes text = defaultTextRecord(5);
    for (unsigned char byte : {0x02, 0x1F}) {
        MnLyric bad;
        // Each record is the text part, the start as an integer, then the shared byte. 0x02
        // carries voice 2 and 0x1F carries voice 15; both reads fail and leave the defaults.
        EXPECT_FALSE(readRecord(bad, RecordBuilder().bytes(text).integer(0).byte(byte).done())) << int(byte);
        EXPECT_EQ(bad.voice(), 0);
        EXPECT_EQ(bad.passThrough(), 1);
    }
    MnLyric negative;
    // A negative start fails the read and leaves the start at 0.
    EXPECT_FALSE(readRecord(negative, RecordBuilder().bytes(text).integer(-60480).byte(0x10).done()));
    EXPECT_EQ(negative.start(), 0);
    // Pass-through 0 and 15 are both kept.
    MnLyric edge;
    // 0xF1 reads as pass-through 15 and voice 1.
    ASSERT_TRUE(readRecord(edge, RecordBuilder().bytes(text).integer(0).byte(0xF1).done()));
    EXPECT_EQ(edge.passThrough(), 15);
    EXPECT_EQ(edge.voice(), 1);
}

TEST(MnLyric, EveryPrefixFails)
{
    MnLyric lyric;
    lyric.setText(BcString("Glo - ri - a"));
    Bytes record = recordOf(lyric);
    for (size_t length = 0; length < record.size(); ++length) {
        MnLyric partial;
        // Every length from 0 up to one byte short of the whole record must fail to read.
        EXPECT_FALSE(readRecord(partial, Bytes(record.begin(), record.begin() + length))) << length;
    }
}

TEST(MnLyric, VerticalDragOnly)
{
    MnLyric lyric;
    // The x asked for is dropped, and y -30 is stored as -28.
    EXPECT_TRUE(lyric.moveTo(GePoint2d(40.0, -30.0)));
    EXPECT_EQ(lyric.position().x, 0.0);
    EXPECT_EQ(lyric.position().y, -28.0);
    // Asking for the y the line already has, with only a new x, returns false.
    EXPECT_FALSE(lyric.moveTo(GePoint2d(5.0, -28.0)));
    EXPECT_TRUE(lyric.moveTo(GePoint2d(0.0, 1.0)));
    // A y of 1 lands at 2.
    EXPECT_EQ(lyric.position().y, 2.0);
}

// The layout, the clearance of marks and the syllable drag all ask which
// side the words sing on: from the staff's middle line down, under it. A
// drag never leaves a line near the middle line; a record may.
TEST(MnLyric, SingsUnderItsStaffFromTheMiddleLineDown)
{
    // Opens the protected storePosition, so a row can place the line at any offset, such as -3.99,
    // which a drag would not leave it at.
    struct PlacedLyric : MnLyric
    {
        using MnText::storePosition;
    };
    const struct
    {
        double offset;
        bool under;
    } rows[] = {{-12.0, true}, {-4.0, true}, {-3.99, false}, {0.0, false}, {6.0, false}};
    for (const auto& row : rows) {
        PlacedLyric lyric;
        lyric.storePosition(GePoint2d(0.0, row.offset));
        ASSERT_EQ(lyric.position().y, row.offset);
        EXPECT_EQ(lyric.singsUnderStaff(), row.under) << row.offset;
    }
}

// Widths of 10 per character, + 1 for an underline, + the font number /
// 100, x the size / 10; counting the calls.
class CountingMeasurer : public MnMeasurer
{
public:
    double textWidth(const BcString& text, int font, double size, bool underline) const override
    {
        ++calls;
        // For "Glo" at font 0 and size 10: (30 + 0 + 0) × 10 / 10 = 30.
        return (10.0 * text.length() + (underline ? 1.0 : 0.0) + font / 100.0) * size / 10.0;
    }
    // Mutable, so that the const override can count its calls.
    mutable int calls = 0;
};

// Each syllable is measured once while the text, the style and the measurer
// stay, and again once any of them changes.
TEST(MnLyric, SyllableWidthsFollowTheTextTheStyleAndTheMeasurer)
{
    CountingMeasurer measurer;
    // install returns the measurer it replaces, and that one is installed again at the end so that
    // later cases keep it.
    const MnMeasurer* previous = MnMeasurer::install(&measurer);
    MnLyric lyric;
    ASSERT_TRUE(lyric.setText(BcString("Glo - ri - am")));
    EXPECT_EQ(lyric.syllableWidth(0), 30.0);
    EXPECT_EQ(lyric.syllableWidth(2), 20.0);
    EXPECT_EQ(lyric.syllableWidth(0), 30.0);
    // Indexes outside the syllables give 0 without calling the measurer, so only Glo and am are
    // measured: two calls.
    EXPECT_EQ(lyric.syllableWidth(3), 0.0);
    EXPECT_EQ(lyric.syllableWidth(-1), 0.0);
    EXPECT_EQ(measurer.calls, 2);

    lyric.setFont(11);
    // Font 11 adds 0.11 before scaling: 30.11.
    EXPECT_DOUBLE_EQ(lyric.syllableWidth(0), 30.11);
    lyric.setUnderline(true);
    EXPECT_DOUBLE_EQ(lyric.syllableWidth(1), 21.11);
    ASSERT_TRUE(lyric.setSize(20.0));
    // Size 20 doubles the ri width of 21.11 (20 + 1 + 0.11) to 42.22. Each of the three style
    // changes cost one new measurement, which makes five calls in all.
    EXPECT_DOUBLE_EQ(lyric.syllableWidth(1), 42.22);
    EXPECT_EQ(measurer.calls, 5);

    // A new text is measured afresh, syllable by syllable.
    ASSERT_TRUE(lyric.setText(BcString("a bcd")));
    // bcd gives (30 + 1 + 0.11) × 2 = 62.22 and a gives (10 + 1 + 0.11) × 2 = 22.22, because the
    // font, underline and size set earlier still apply to the new text.
    EXPECT_DOUBLE_EQ(lyric.syllableWidth(1), 62.22);
    EXPECT_DOUBLE_EQ(lyric.syllableWidth(0), 22.22);
    EXPECT_EQ(lyric.syllableWidth(2), 0.0);
    EXPECT_EQ(measurer.calls, 7);

    // Another measurer installed measures again.
    CountingMeasurer other;
    MnMeasurer::install(&other);
    // The width is unchanged, but the newly installed measurer is called to get it.
    EXPECT_DOUBLE_EQ(lyric.syllableWidth(1), 62.22);
    EXPECT_EQ(other.calls, 1);
    MnMeasurer::install(previous);
}
