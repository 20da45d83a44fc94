// A syllable held over several notes is entered by hand with Staff/Lyrics:
// the words up to the held syllable start at its note, and the words after
// it start, again with Staff/Lyrics, at the note that sings them next. The
// notes between them sing nothing. The verse keeps its number and its row,
// a word that goes on past the held notes keeps its hyphen, and MusicXML
// writes and reads the verse back as it was entered.

#include "EdCommandFixture.h"

#include "commands/EdStaffCommands.h"
#include "interchange/IeMusicXmlExporter.h"
#include "interchange/IeMusicXmlImportSupport.h"
#include "model/MnLyric.h"
#include "model/MnSheetMusic.h"

#include <map>
#include <string>
#include <vector>

using HeldSyllableEntryTest = EdCommandFixture;

TEST_F(HeldSyllableEntryTest, wordsAfterAHeldSyllableStartAtTheNoteThatSingsThemNext)
{
    // Where the user chose Staff/Lyrics (a quarter of the two measures of
    // quarters) and the text typed into the line it made.
    struct Entry
    {
        int quarter;
        const char* text;
    };
    struct Row
    {
        const char* name;
        std::vector<Entry> entries;
        // Quarters whose notes are tied on from the note before.
        std::vector<int> tied;
        const char* sung;
        const char* written;
    };
    const Row rows[] = {
        {"a word held on its first syllable", {{0, "Glo-"}, {3, "ri-a"}}, {}, "Glo-0 ri-3 a4",
         "Glo:begin ri:middle a:end"},
        {"a word held on its last syllable", {{0, "Ah"}, {3, "men"}}, {}, "Ah0 men3", "Ah:single men:single"},
        {"two held syllables in one verse", {{0, "Ky-"}, {2, "ri-e"}, {5, "e-lei-son"}}, {},
         "Ky-0 ri-2 e3 e-5 lei-6 son7", "Ky:begin ri:middle e:end e:begin lei:middle son:end"},
        {"a syllable held over tied notes, in one line", {{0, "Ah men"}}, {1, 2}, "Ah0 men3",
         "Ah:single men:single"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(document.OnNewDocument());
        MnSheetMusic* sheet = new MnSheetMusic();
        sheet->setScore(makeScore(1, 2));
        ASSERT_TRUE(document.addWork(sheet));
        MnStaff* staff = sheet->score()->staff(0);
        for (int m = 0; m < 2; ++m)
            fillVoice(staff->measure(m), 1, 0, 2 * Quarter);
        auto chordAtQuarter = [&](int quarter) { return staff->measure(quarter / 4)->voiceChords(0)[quarter % 4]; };
        for (int quarter : row.tied)
            tieEveryNote(chordAtQuarter(quarter));
        restartHistory();

        std::vector<const MnLyric*> made;
        for (const Entry& entry : row.entries) {
            select({chordAtQuarter(entry.quarter)->note(0)});
            EdStaffCommands::cmdLyrics();
            ASSERT_EQ(selection().count(), 1);
            ASSERT_TRUE(selection().element(0)->isKindOf(MnLyric::staticClass()));
            MnLyric* lyric = static_cast<MnLyric*>(selection().element(0));
            ASSERT_TRUE(lyric->setText(BcString(entry.text)));
            made.push_back(lyric);
        }
        for (const MnLyric* lyric : made) {
            EXPECT_EQ(lyric->passThrough(), 1) << "the held notes leave the verse's number";
            EXPECT_EQ(lyric->position().y, made[0]->position().y) << "and its row";
        }
        EXPECT_EQ(versesText(staff, Quarter), (std::map<int, std::string>{{1, row.sung}}));

        const std::string path = outputDir() + "/held-syllable-" + std::to_string(&row - rows) + ".musicxml";
        IeMusicXmlExporter exporter;
        ASSERT_TRUE(exporter.exportFile(std::wstring(path.begin(), path.end()).c_str(), nullptr, sheet));
        EXPECT_EQ(writtenVerses(readFile(path)), (std::map<int, std::string>{{1, row.written}}));

        const MnScore* back = importedSheetScore(path);
        ASSERT_TRUE(back && back->staffCount() == 1);
        EXPECT_EQ(versesText(back->staff(0), Quarter), (std::map<int, std::string>{{1, row.sung}})) << "read back";
    }
}
