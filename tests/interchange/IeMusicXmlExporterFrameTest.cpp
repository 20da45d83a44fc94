/*
 * Tests the document frame that the MusicXML exporter writes. This covers the XML declaration and
 * the score-partwise root, the work and identification texts, page defaults in tenths, credits,
 * and the part list with its part groups. Most tests build an ExportTestSheet, export it through
 * ExportedMusicXml, and query the parsed result with select, childNames and compactContent. Clock
 * objects pin the encoding date, so text and byte-for-byte comparisons hold. The save-failure test
 * calls exportFile directly, to check that a failed write answers false and leaves the old file
 * and its folder as they were.
 */
#include "interchange/IeMusicXmlExporter.h"

#include "foundation/BcClass.h"
#include "foundation/BcString.h"
#include "model/MnCredit.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnWork.h"

#include "interchange/ExportTestSheet.h"
#include "interchange/ExportedMusicXml.h"
#include "tests/common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <limits>
#include <memory>
#include <sys/stat.h>

// True when stat succeeds on the path, whatever kind of entry it names.
static bool fileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Lists the folder's names, each followed by a newline, leaving out . and .. entries. readdir's
// order is unspecified, so the listing is only compared for a folder holding a single entry. A
// folder that cannot be opened gives an empty listing.
static std::string folderListing(const std::string& folder)
{
    std::string listing;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                listing += name + "\n";
        }
        closedir(dir);
    }
    return listing;
}

TEST(IeMusicXmlExporter, IsRegisteredWithAFactory)
{
    ASSERT_NE(IeMusicXmlExporter::staticClass(), nullptr);
    // The class object builds an instance through its factory. The result is owned here and
    // checked to be an exporter whose scale starts at 1.0.
    std::unique_ptr<BcObject> made(IeMusicXmlExporter::staticClass()->createObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isKindOf(IeMusicXmlExporter::staticClass()));
    EXPECT_EQ(static_cast<IeMusicXmlExporter*>(made.get())->scale, 1.0);
}

TEST(IeMusicXmlExporter, WritesTheFrameInOrder)
{
    // Fixes the time the exporter reads, so the encoding date in the identification is known.
    FixedExportClock clock;
    ExportTestSheet sheet(3);
    MnWork work;
    // The markup characters in the title must come back as the same text after parsing, which
    // means they are escaped in the file.
    work.title = "Ständchen & <Lied>";
    work.subtitle = "for three";
    work.composer = "A. Composer";
    work.arranger = "B. Arranger";
    work.lyricist = "C. Lyricist";
    work.copyright = "© 2024";
    ExportedMusicXml file(&sheet.sheet, &work, "frame");

    // rfind at position 0 checks that the file begins with the declaration.
    EXPECT_EQ(readWholeFile(file.path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u);
    ASSERT_NE(file.root(), nullptr);
    EXPECT_STREQ(file.root()->Value(), "score-partwise");
    EXPECT_STREQ(file.root()->Attribute("version"), "3.1");
    // Children appear in this order, with one part element per staff and ids P1 to P3.
    EXPECT_EQ(childNames(file.root()), "work identification defaults credit credit part-list part part part");
    EXPECT_EQ(compactContent(file.select("work")[0]), "work-title=Ständchen & <Lied>");
    EXPECT_EQ(compactContent(file.select("identification")[0]),
              "creator[type=composer]=A. Composer creator[type=arranger]=B. Arranger "
              "creator[type=lyricist]=C. Lyricist rights=© 2024 "
              "encoding(software=Quorvane 1.5.1 encoding-date=2024-03-07)");
    std::vector<const TiXmlElement*> parts = file.select("part");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_STREQ(parts[0]->Attribute("id"), "P1");
    EXPECT_STREQ(parts[2]->Attribute("id"), "P3");
}

TEST(IeMusicXmlExporter, EmptyWorkTextsLeaveOnlyTheEncoding)
{
    FixedExportClock clock;
    MnWork empty;
    // A work whose texts are all empty and no work at all must write the same frame: no work
    // element, and only the encoding inside identification.
    const struct
    {
        const char* name;
        MnWork* work;
    } rows[] = {{"empty-work", &empty}, {"no-work", nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTestSheet sheet;
        ExportedMusicXml file(&sheet.sheet, row.work, row.name);
        // The two credits come from the sheet's defaults, not from the work.
        EXPECT_EQ(childNames(file.root()), "identification defaults credit credit part-list part");
        EXPECT_EQ(compactContent(file.select("identification")[0]),
                  "encoding(software=Quorvane 1.5.1 encoding-date=2024-03-07)");
    }
}

TEST(IeMusicXmlExporter, AClockThatCannotBeReadWritesNoDate)
{
    // The largest time_t is a time the clock cannot turn into a date. The encoding then leaves out
    // its date element and keeps only the software.
    TestClock clock(std::numeric_limits<time_t>::max());
    ExportTestSheet sheet;
    ExportedMusicXml file(&sheet.sheet, nullptr, "no-date");
    EXPECT_EQ(compactContent(file.select("identification")[0]), "encoding(software=Quorvane 1.5.1)");
}

TEST(IeMusicXmlExporter, WritesThePageLayoutInTenths)
{
    ExportTestSheet sheet;
    // The tenths below depend on the default 210 mm paper and 16 mm top margin.
    ASSERT_EQ(sheet.sheet.paperWidth(), 210);
    ASSERT_EQ(sheet.sheet.storedTopMargin(), 16);
    ExportedMusicXml file(&sheet.sheet, nullptr, "a4");
    // Scaling sets 40 tenths to 6.35 mm, so one tenth is 0.15875 mm. The 210 mm width becomes
    // 1322.834646 tenths and the 16 mm top margin 100.787402.
    EXPECT_EQ(compactContent(file.select("defaults")[0]),
              "scaling(millimeters=6.350000 tenths=40.000000) "
              "page-layout(page-height=1870.866142 page-width=1322.834646 page-margins[type=both]("
              "left-margin=62.992126 right-margin=62.992126 top-margin=100.787402 bottom-margin=100.787402))");

    // Turned, the page is as wide as the paper is tall.
    sheet.sheet.setLandscape(true);
    ExportedMusicXml turned(&sheet.sheet, nullptr, "a4-landscape");
    const TiXmlElement* layout = turned.select("defaults/page-layout")[0];
    EXPECT_EQ(childText(layout, "page-width"), "1870.866142");
    EXPECT_EQ(childText(layout, "page-height"), "1322.834646");
}

TEST(IeMusicXmlExporter, TwoExportsWithOneClockAreIdentical)
{
    FixedExportClock clock;
    // Two staves of three measures plus one half note, so the identical output covers part and
    // measure content, not only the frame.
    ExportTestSheet sheet(2, 3);
    sheet.measure(0, 1)->addNote(0, 0, 0, 4, MnAccidentalNone, MnTicksHalf, false);
    MnWork work;
    work.title = "Twice";
    ExportedMusicXml first(&sheet.sheet, &work, "twice-1");
    ExportedMusicXml second(&sheet.sheet, &work, "twice-2");
    const std::string bytes = readWholeFile(first.path);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, readWholeFile(second.path));
}

TEST(IeMusicXmlExporter, AFailedSaveAnswersFalseAndKeepsWhatWasThere)
{
    ExportTestSheet sheet;
    IeMusicXmlExporter exporter;

    // A path inside a folder that does not exist: the export fails and creates nothing.
    const std::string missing = exportOutputPath("no-such-folder/score.musicxml");
    EXPECT_FALSE(exporter.exportFile(widePath(missing).c_str(), nullptr, &sheet.sheet));
    EXPECT_FALSE(fileExists(missing));

    // A file that cannot grow past a few bytes: the write fails as on a full
    // disk, which even root meets.
    const std::string folder = exportOutputPath("full-disk");
    // The folder may remain from an earlier run, so mkdir's result is not checked.
    mkdir(folder.c_str(), 0777);
    const std::string path = folder + "/score.musicxml";
    FILE* old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("old", old);
    std::fclose(old);
    bool saved = false;
    {
        // The size limit lasts only for this block, so reading the file afterwards is not limited.
        FileSizeLimit fullDisk(256);
        ASSERT_TRUE(fullDisk.works());
        saved = exporter.exportFile(widePath(path).c_str(), nullptr, &sheet.sheet);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readWholeFile(path), "old");
    // Only the old file remains, so the failed export left no other file behind in the folder.
    EXPECT_EQ(folderListing(folder), "score.musicxml\n");

    // A null path or a null sheet also answers false and leaves the file untouched.
    EXPECT_FALSE(exporter.exportFile(nullptr, nullptr, &sheet.sheet));
    EXPECT_FALSE(exporter.exportFile(widePath(path).c_str(), nullptr, nullptr));
    EXPECT_EQ(readWholeFile(path), "old");
}

TEST(IeMusicXmlExporter, WritesToAPathOutsideAscii)
{
    ExportTestSheet sheet;
    // The name mixes accented Latin, CJK and an emoji, each of which takes several UTF-8 bytes,
    // and the export must still write and find the file.
    ExportedMusicXml file(&sheet.sheet, nullptr, "Übung 楽譜 😀");
    EXPECT_TRUE(file.exported);
    EXPECT_TRUE(fileExists(file.path));
    EXPECT_EQ(childNames(file.root()), "identification defaults credit credit part-list part");
}

TEST(IeMusicXmlExporter, WritesEachCreditWithItsPlaceAndAlignment)
{
    ExportTestSheet sheet;
    // What a new sheet starts with: the title centred at the top margin, the
    // composer right-aligned 25 mm below it.
    MnCredit* free = sheet.sheet.addCredit(1);
    ASSERT_NE(free, nullptr);
    free->setText("Free text");
    free->setType(MnCreditRights);
    // Per the expected third credit, credit alignment -1 is written as halign center, and size
    // 9.75 appears as font-size 9.
    free->setCreditAlignment(-1);
    free->setAlignment(10); // baseline row
    free->setSize(9.75);
    // x counts from the left margin, so 30 mm becomes 40 mm from the page edge. y counts up from
    // the top margin, so -100 lies 100 mm below it, 181 mm above the bottom: 1140.157480 tenths.
    free->moveTo(GePoint2d(30.0, -100.0));
    ExportedMusicXml file(&sheet.sheet, nullptr, "credits");

    std::vector<const TiXmlElement*> credits = file.select("credit");
    ASSERT_EQ(credits.size(), 3u);
    // Each at the point the page draws it from, measured from the page's
    // left edge: the middle between the margins (105 mm), the right margin
    // (200 mm), and the free credit's x after the left margin (40 mm), its
    // text centred there.
    const char* const expected[] = {
        "credit-words[default-x=661.417323,default-y=1770.078740,font-size=16,justify=center,valign=top]=Untitled",
        "credit-words[default-x=1259.842520,default-y=1612.598425,font-size=8,justify=right,valign=top]=Unknown",
        "credit-type=rights credit-words[default-x=251.968504,default-y=1140.157480,font-size=9,halign=center,"
        "valign=baseline]=Free text",
    };
    const char* const pages[] = {"1", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(credits[i]->Attribute("page"), pages[i]);
        EXPECT_EQ(compactContent(credits[i]), expected[i]);
    }
}

// A score part as the exporter writes it: its names, and no program, as a
// new part names no instrument.
static std::string scorePart(const std::string& id, const std::string& name = "",
                             const std::string& abbreviation = "")
{
    // An empty name writes part-name and instrument-name without text, while an empty abbreviation
    // leaves out its element entirely.
    const std::string named = name.empty() ? "" : "=" + name;
    return "score-part[id=" + id + "](part-name" + named +
           (abbreviation.empty() ? "" : " part-abbreviation=" + abbreviation) + " score-instrument[id=" + id +
           "-I1](instrument-name" + named + "))";
}

// Each group takes the lowest number not open at its start. Side-by-side groups both use 1, nested
// ones use 1 and 2, and a group starting after a nested one closes takes 2 again. Bracket types 0
// to 3 are written as brace, bracket, square and line.
TEST(IeMusicXmlExporter, NumbersPartGroupsByNesting)
{
    struct Group
    {
        int first;
        int count;
        int bracket;
        const char* name;
    };
    const struct
    {
        const char* name;
        std::vector<Group> groups;
        std::string partList;
    } rows[] = {
        {"two groups side by side reuse number 1",
         {{0, 2, 0, ""}, {2, 2, 1, "Strings"}},
         "part-group[number=1,type=start](group-symbol=brace) " + scorePart("P1") + " " +
         scorePart("P2") + " part-group[number=1,type=stop] "
         "part-group[number=1,type=start](group-name=Strings group-symbol=bracket) " + scorePart("P3") + " " +
         scorePart("P4") + " part-group[number=1,type=stop]"},
        {"two groups starting at one staff open in group order",
         {{0, 4, 2, ""}, {0, 2, 3, ""}},
         "part-group[number=1,type=start](group-symbol=square) part-group[number=2,type=start](group-symbol=line) " +
         scorePart("P1") + " " + scorePart("P2") + " part-group[number=2,type=stop] " +
         scorePart("P3") + " " + scorePart("P4") + " part-group[number=1,type=stop]"},
        {"a group after a nested one takes the freed number",
         {{0, 4, 0, ""}, {0, 2, 0, ""}, {2, 2, 0, ""}},
         "part-group[number=1,type=start](group-symbol=brace) part-group[number=2,type=start](group-symbol=brace) " +
         scorePart("P1") + " " + scorePart("P2") + " part-group[number=2,type=stop] "
         "part-group[number=2,type=start](group-symbol=brace) " + scorePart("P3") + " " +
         scorePart("P4") + " part-group[number=1,type=stop] part-group[number=2,type=stop]"},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExportTestSheet sheet(4);
        for (const Group& spec : row.groups) {
            // A group spans count staves starting at staff first, and its parts are enclosed by
            // start and stop elements in the part list.
            MnPartGroup* group = sheet.score->addPartGroup(spec.first, spec.count);
            ASSERT_NE(group, nullptr);
            group->setBracketType(spec.bracket);
            group->setName(spec.name);
        }
        ExportedMusicXml file(&sheet.sheet, nullptr, "part-groups-" + std::to_string(index++));
        EXPECT_EQ(compactContent(file.select("part-list")[0]), row.partList);
    }
}

TEST(IeMusicXmlExporter, WritesPartNamesAndAbbreviations)
{
    ExportTestSheet sheet(3);
    sheet.score->part(0)->setName("Violin");
    sheet.score->part(0)->setAbbreviation("Vl.");
    sheet.score->part(2)->setName("Cello");
    MnPartGroup* group = sheet.score->addPartGroup(0, 3);
    ASSERT_NE(group, nullptr);
    group->setName("Trio");
    group->setAbbreviation("Tr.");
    ExportedMusicXml file(&sheet.sheet, nullptr, "part-names");
    // A part's name and abbreviation go into its score-part. The group writes group-name and
    // group-abbreviation before group-symbol, and the unnamed part 2 keeps empty names.
    EXPECT_EQ(compactContent(file.select("part-list")[0]),
              "part-group[number=1,type=start](group-name=Trio group-abbreviation=Tr. group-symbol=brace) " +
              scorePart("P1", "Violin", "Vl.") + " " + scorePart("P2") + " " +
              scorePart("P3", "Cello") + " part-group[number=1,type=stop]");
}
