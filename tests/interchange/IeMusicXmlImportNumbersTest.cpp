// Every numeric field of the MusicXML reader takes a text that is no number
// as it takes a missing value, but for divisions: every duration of its part
// is counted in them, so a file whose divisions are no number is refused.
#include "IeMusicXmlImportSupport.h"

#include "foundation/BcMemoryFiler.h"
#include "interchange/IeMusicXmlImporter.h"
#include "model/MnSheetMusic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A two-part score with a number in every field the reader reads one from.
// Each field is marked [[...]] around what a missing field leaves out, with
// its number between bars: [[<octave>|5|</octave>]], [[ number="|1|"]].
const char* const markedScore =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">"
    "<work><work-title>Numbers</work-title></work>"
    "<defaults><scaling>[[<millimeters>|7|</millimeters>]][[<tenths>|40|</tenths>]]</scaling>"
    "<page-layout>[[<page-height>|1760|</page-height>]][[<page-width>|1360|</page-width>]]"
    "<page-margins type=\"both\">[[<left-margin>|80|</left-margin>]][[<right-margin>|120|</right-margin>]]"
    "[[<top-margin>|100|</top-margin>]][[<bottom-margin>|80|</bottom-margin>]]</page-margins></page-layout>"
    "</defaults>"
    "<credit[[ page=\"|2|\"]]><credit-words[[ default-x=\"|600|\"]][[ default-y=\"|1500|\"]]"
    "[[ font-size=\"|24|\"]] justify=\"center\">Numbers</credit-words></credit>"
    "<part-list><part-group type=\"start\"[[ number=\"|2|\"]]><group-symbol>bracket</group-symbol></part-group>"
    "<score-part id=\"P1\"><part-name>Piano</part-name></score-part>"
    "<score-part id=\"P2\"><part-name>Drums</part-name></score-part>"
    "<part-group type=\"stop\"/></part-list>"
    // Staff 2 has its first voice when the marked note comes, so that its
    // voice and staff decide where it goes.
    "<part id=\"P1\"><measure number=\"1\"><attributes>[[<divisions>|2|</divisions>]]"
    "<key[[ number=\"|2|\"]]>[[<fifths>|2|</fifths>]]</key>"
    "<time>[[<beats>|3|</beats>]][[<beat-type>|4|</beat-type>]]</time>[[<staves>|2|</staves>]]"
    "<clef[[ number=\"|2|\"]]><sign>C</sign>[[<line>|4|</line>]]</clef></attributes>"
    "<direction><direction-type><metronome><beat-unit>quarter</beat-unit>[[<per-minute>|72|</per-minute>]]"
    "</metronome></direction-type></direction>"
    "<direction><direction-type><octave-shift type=\"down\"[[ size=\"|15|\"]]/></direction-type>"
    "[[<staff>|2|</staff>]]</direction>"
    "<note><pitch><step>G</step><octave>3</octave></pitch><duration>2</duration><voice>1</voice>"
    "<type>quarter</type><staff>2</staff></note>"
    "<backup><duration>2</duration></backup>"
    "<note><pitch><step>C</step>[[<alter>|1|</alter>]][[<octave>|5|</octave>]]</pitch>"
    "[[<duration>|2|</duration>]][[<voice>|2|</voice>]]<type>quarter</type>[[<staff>|2|</staff>]]"
    "<beam[[ number=\"|2|\"]]>begin</beam>"
    "<lyric[[ number=\"|2|\"]]><syllabic>single</syllabic><text>la</text></lyric></note>"
    "<note><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice>"
    "<type>eighth</type>"
    "<time-modification>[[<actual-notes>|3|</actual-notes>]][[<normal-notes>|2|</normal-notes>]]"
    "</time-modification><notations><slur type=\"start\"[[ number=\"|2|\"]]/></notations></note>"
    "<note><pitch><step>E</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice>"
    "<type>quarter</type><notations><slur type=\"stop\" number=\"2\"/></notations></note>"
    "<direction><direction-type><octave-shift type=\"stop\" size=\"15\"/></direction-type>"
    "<staff>2</staff></direction>"
    "<forward>[[<duration>|1|</duration>]]</forward>"
    "<backup>[[<duration>|4|</duration>]]</backup>"
    "<note><rest><display-step>E</display-step>[[<display-octave>|4|</display-octave>]]</rest>"
    "<duration>2</duration><voice>1</voice><staff>2</staff></note>"
    "</measure></part>"
    "<part id=\"P2\"><measure number=\"1\"><attributes><divisions>1</divisions>"
    "<clef><sign>percussion</sign></clef></attributes>"
    "<note><unpitched><display-step>E</display-step>[[<display-octave>|4|</display-octave>]]</unpitched>"
    "<duration>1</duration></note>"
    "</measure></part></score-partwise>";

// The marked fields, in the order they stand.
struct Field
{
    size_t open;
    size_t firstBar;
    size_t secondBar;
    size_t close;
};

std::vector<Field> fieldsOf(const std::string& marked)
{
    std::vector<Field> fields;
    for (size_t at = marked.find("[["); at != std::string::npos; at = marked.find("[[", at + 2)) {
        Field field;
        field.open = at;
        field.firstBar = marked.find('|', at);
        field.secondBar = marked.find('|', field.firstBar + 1);
        field.close = marked.find("]]", field.secondBar);
        fields.push_back(field);
    }
    return fields;
}

// The score with field `changed` written with `number`, or left out when
// number is null; every other field keeps its own.
std::string scoreWith(const std::string& marked, const std::vector<Field>& fields, size_t changed,
                      const char* number)
{
    std::string text;
    size_t from = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        text += marked.substr(from, field.open - from);
        from = field.close + 2;
        if (i == changed && !number)
            continue;
        text += marked.substr(field.open + 2, field.firstBar - field.open - 2);
        if (i == changed)
            text += number;
        else
            text += marked.substr(field.firstBar + 1, field.secondBar - field.firstBar - 1);
        text += marked.substr(field.secondBar + 1, field.close - field.secondBar - 1);
    }
    return text + marked.substr(from);
}

// What an import made of a file: its verdict, its messages and the record
// of the sheet it added.
struct Outcome
{
    bool imported = false;
    std::string error;
    std::string leftOut;
    std::vector<unsigned char> sheet;

    bool operator==(const Outcome& other) const
    {
        return imported == other.imported && error == other.error && leftOut == other.leftOut &&
               sheet == other.sheet;
    }
};

class MusicXmlImportNumbers : public MusicXmlImport
{
protected:
    Outcome outcomeOf(const std::string& xml)
    {
        Outcome outcome;
        IeMusicXmlImporter importer;
        outcome.imported = importer.importFile(BcString(writeFile(xml).c_str()));
        outcome.error = utf8(importer.errorText);
        outcome.leftOut = utf8(importer.leftOutText);
        if (outcome.imported) {
            const auto* sheet = static_cast<const MnSheetMusic*>(document.works()[document.works().count() - 1]);
            BcMemoryFiler filer;
            EXPECT_TRUE(sheet->write(filer));
            outcome.sheet.assign(filer.bytes().data(), filer.bytes().data() + filer.bytes().count());
        }
        return outcome;
    }
};

// Texts that are no number, and a fraction that an integer field cuts.
const char* const noNumbers[] = {"NaN", "1e999", "4x", "-inf", "0x10", ""};
} // namespace

// Each field changes what the import builds when it goes missing, so that
// the test below compares readings that the field decides.
TEST_F(MusicXmlImportNumbers, EveryMarkedFieldIsRead)
{
    const std::string marked = markedScore;
    const std::vector<Field> fields = fieldsOf(marked);
    const Outcome whole = outcomeOf(scoreWith(marked, fields, fields.size(), nullptr));
    ASSERT_TRUE(whole.imported) << whole.error;
    EXPECT_EQ(whole.leftOut, "");
    std::vector<std::string> unread;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (outcomeOf(scoreWith(marked, fields, i, nullptr)) == whole)
            unread.push_back(marked.substr(fields[i].open, fields[i].close + 2 - fields[i].open));
    }
    EXPECT_EQ(unread, std::vector<std::string>{});
}

TEST_F(MusicXmlImportNumbers, NoNumberReadsAsAMissingOneInEveryField)
{
    const std::string marked = markedScore;
    const std::vector<Field> fields = fieldsOf(marked);
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string field = marked.substr(fields[i].open, fields[i].close + 2 - fields[i].open);
        const Outcome missing = outcomeOf(scoreWith(marked, fields, i, nullptr));
        for (const char* number : noNumbers) {
            SCOPED_TRACE(field + " as \"" + number + "\"");
            const Outcome outcome = outcomeOf(scoreWith(marked, fields, i, number));
            if (field.rfind("[[<divisions>", 0) == 0) {
                EXPECT_FALSE(outcome.imported);
                EXPECT_NE(outcome.error.find(std::string("divisions ") + number + " in part P1"), std::string::npos)
                    << outcome.error;
            } else {
                EXPECT_TRUE(outcome == missing);
            }
        }
    }
}

TEST_F(MusicXmlImportNumbers, AnOctaveThatIsNoNumberLeavesTheNoteOutAndSaysSo)
{
    for (const char* octave : {"NaN", "1e999", "4x"}) {
        SCOPED_TRACE(octave);
        const Outcome outcome = outcomeOf(onePart(
            std::string("<measure number=\"1\"><attributes><divisions>1</divisions></attributes>"
                        "<note><pitch><step>C</step><octave>") +
            octave + "</octave></pitch><duration>4</duration></note></measure>"));
        ASSERT_TRUE(outcome.imported) << outcome.error;
        EXPECT_EQ(outcome.leftOut, "Notes without a step or octave in measure 1 of Flute: 1 note left out");
    }
}
