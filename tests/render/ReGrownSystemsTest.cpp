#include "model/MnCache.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/TestValues.h"
#include "tests/render/TwoStaves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The staves of a system stand as far apart as its words need: the rows of
// every verse and the marks under them stay clear of the next staff's
// music, each verse on its own row, and the pages hold the systems as
// they have grown.

namespace {

// On every page: no syllable meets other ink (the notes of the staff below
// among it, and the words of another verse); every syllable is drawn once;
// rows of different lyric lines that stand on one system never share a
// height; the marks of the upper staff stay above the lower staff and off
// the words; nothing runs off the paper.
void expectSingable(TwoStaves& piece, const std::string& name, const std::vector<MnLyric*>& verses)
{
    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(piece.document, piece.sheet, name);
    ASSERT_FALSE(pages.empty());
    size_t drawn = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        RecordingRenderer& recorded = *pages[page];
        for (const std::string& collision : syllableCollisions(recorded, 0.02))
            ADD_FAILURE() << collision;
        const std::vector<SyllableBox> syllables = syllableBoxes(recorded);
        drawn += syllables.size();
        for (const SyllableBox& a : syllables) {
            EXPECT_GT(a.box.a.y, -piece.sheet->pageHeight()) << "on the paper";
            for (const SyllableBox& b : syllables) {
                if (a.lyric == b.lyric || std::abs(a.box.a.y - b.box.a.y) > 12.0)
                    continue;
                const bool apart = a.box.b.y <= b.box.a.y || b.box.b.y <= a.box.a.y;
                EXPECT_TRUE(apart) << "\"" << a.text.toNarrow(BcString::utf8CodePage) << "\" and \""
                                   << b.text.toNarrow(BcString::utf8CodePage) << "\" on one row";
            }
        }
        for (const RecordingRenderer::Call* call : recorded.callsNamed("markRect")) {
            if (!call->element || !call->element->isKindOf(MnLine::staticClass()) ||
                static_cast<MnLine*>(call->element)->staff() != piece.score->staff(0))
                continue;
            const GeBox2d box = markBox(*call);
            const double below = topLineBelow(recorded, piece.score->staff(1), box);
            if (below > -1e9) {
                EXPECT_GT(box.a.y, below) << "a mark of the upper staff on the lower one";
            }
            for (const SyllableBox& syllable : syllables)
                EXPECT_FALSE(overlaps(box, syllable.box, 0.0))
                    << "a mark on \"" << syllable.text.toNarrow(BcString::utf8CodePage) << "\"";
        }
    }
    size_t syllables = 0;
    for (const MnLyric* verse : verses)
        syllables += size_t(verse->syllableCount());
    EXPECT_EQ(drawn, syllables) << "every syllable drawn once";
}

// A hymn in close score: soprano and alto on the upper staff, tenor and
// bass on the lower, the tenor's notes above the bass staff (or, an octave
// down, in it), fermatas in every voice, two verses under the upper staff,
// both lines made where a new lyric line stands.
TwoStaves* makeHymn(int tenorOctave = 4)
{
    auto* hymn = new TwoStaves(8);
    for (int m = 0; m < 8; ++m) {
        hymn->write(0, 0, m, {{0, 4, 5, Q}, {Q, 3, 5, Q}, {H, 2, 5, Q}, {H + Q, 1, 5, Q}});
        hymn->write(0, 1, m, {{0, 0, 4, Q}, {Q, 6, 3, Q}, {H, 0, 4, H}});
        // Tenor from C4 to F4: above the bass staff's top line, A3.
        hymn->write(1, 0, m,
                    {{0, 2, tenorOctave, Q}, {Q, 3, tenorOctave, Q}, {H, 0, tenorOctave, Q}, {H + Q, 1, tenorOctave, Q}});
        hymn->write(1, 1, m, {{0, 0, 3, H}, {H, 4, 2, H}});
        if (m % 4 == 3) {
            for (int staff = 0; staff < 2; ++staff) {
                for (int voice = 0; voice < 2; ++voice) {
                    const BcArray<MnChord*>& chords = hymn->score->staff(staff)->measure(m)->voiceChords(voice);
                    chords[chords.count() - 1]->setArticulation(MnArticulationFermata, true);
                }
            }
        }
    }
    return hymn;
}

const char* const hymnVerse1 = "Praise to the morn - ing, praise for the sing - ing, praise for the sweet - ness "
                               "of the wet gar - den, sprung in com - plete - ness where his feet pass, one by one";
const char* const hymnVerse2 = "Mine is the sun - light, mine is the morn - ing born of the one light E - den saw "
                               "play, praise with glad - ness, praise ev - ery dawn, God's re - cre - a - tion";

}

TEST(ReGrownSystems, aHymnInCloseScoreKeepsBothVersesOffTheTenorAndEachOther)
{
    std::unique_ptr<TwoStaves> hymn(makeHymn());
    MnLyric* one = hymn->verse(1, hymnVerse1);
    MnLyric* two = hymn->verse(2, hymnVerse2);
    const double spacing = hymn->score->staff(1)->spacing();
    expectSingable(*hymn, "ReGrownSystems-hymn", {one, two});

    MnCache scope;
    EXPECT_EQ(hymn->score->staff(1)->spacing(), spacing) << "the stored distance stays the least one";
    EXPECT_GT(hymn->sheet->staffDrop(0, 1), 0.0) << "the bass staff went down for the words";
    EXPECT_GT(hymn->sheet->systemTop(0, 1), hymn->sheet->systemDistance(0)) << "and the next system with it";
}

TEST(ReGrownSystems, aSongOfThreeVersesOverACelloKeepsItsHairpinAndWordsOffTheCello)
{
    TwoStaves song(12);
    for (int m = 0; m < 12; ++m) {
        // Low notes under the treble staff, with ledger lines.
        song.write(0, 0, m, {{0, 4, 3, Q}, {Q, 5, 3, Q}, {H, 6, 3, Q}, {H + Q, 0, 4, Q}});
        // The cello high, above the bass staff, stems down.
        song.write(1, 0, m, {{0, 2, 4, H}, {H, 4, 4, H}});
    }
    std::vector<MnLyric*> verses;
    verses.push_back(song.verse(1, "When the riv - er runs to morn - ing and the hills are gray with rain, "
                                   "I will walk the road to - mor - row and I will not turn a - gain"));
    verses.push_back(song.verse(2, "When the lamp is low and gold - en and the fire is burn - ing slow, "
                                   "I will sing the songs of sum - mer that my moth - er used to know"));
    verses.push_back(song.verse(3, "When the year has turned to win - ter and the wind is at the door, "
                                   "I will hold the light a - bove me as I held it once be - fore"));
    // A hairpin under the words through the first system.
    MnStaff* voice = song.score->staff(0);
    MnDynamic* hairpin = voice->addLine<MnDynamic>(0);
    ASSERT_NE(hairpin, nullptr);
    hairpin->setKind(MnDynamicCrescendoHairpin);
    hairpin->setLength(3 * W);
    hairpin->moveTo(GePoint2d(0.0, -40.0));
    ASSERT_LT(hairpin->offset(), -12.0) << "under the words";

    expectSingable(song, "ReGrownSystems-song", verses);
}

TEST(ReGrownSystems, aSystemWithoutWordsKeepsTheSpacingAndPagesHoldTheGrownSystems)
{
    // The tenor's stems up from over the bass staff would meet the alto's
    // down: here it sings in the staff, and only the words part the staves.
    std::unique_ptr<TwoStaves> plain(makeHymn(3));
    std::unique_ptr<TwoStaves> sung(makeHymn(3));
    for (int m = 8; m < 64; ++m) {
        plain->score->insertMeasure(-1);
        sung->score->insertMeasure(-1);
        for (TwoStaves* piece : {plain.get(), sung.get()}) {
            piece->write(0, 0, m, {{0, 2, 5, W}});
            piece->write(1, 0, m, {{0, 2, 4, W}});
        }
    }
    std::string words;
    for (int i = 0; i < 64; ++i)
        words += "la ";
    sung->verse(1, words.c_str());
    sung->verse(2, words.c_str());

    MnCache scope;
    const MnSheetMusic* grown = sung->sheet;
    const MnSheetMusic* same = plain->sheet;
    for (int slot = 0; slot < same->systemsOnPage(0); ++slot)
        EXPECT_DOUBLE_EQ(same->systemTop(0, slot), slot * same->systemDistance(0)) << "system " << slot;
    EXPECT_EQ(same->staffDrop(0, 1), 0.0);
    EXPECT_GT(grown->pageCount(), same->pageCount()) << "the grown systems need more pages";
    // Each page holds its systems down to its bottom margin, and one more
    // would not fit.
    for (int page = 0; page < grown->pageCount(); ++page) {
        const int systems = grown->systemsOnPage(page);
        ASSERT_GT(systems, 0);
        const int first = grown->firstMeasureOfPage(page);
        int measure = first;
        int last = first;
        for (int slot = 0; slot < systems; ++slot) {
            double stretch = 1.0;
            last = measure;
            measure += grown->fitSystem(measure, stretch);
        }
        const double scale = sung->score->scale();
        const double bottom = grown->systemTop(page, systems - 1) +
                              (sung->score->height() + grown->staffDrop(last, 1)) * scale;
        const double usable = grown->pageHeight() - grown->topMargin() - grown->bottomMargin();
        EXPECT_LE(bottom, usable + grown->pageContentOrigin(page).y + 1e-6) << "page " << page + 1;
    }
}

TEST(ReGrownSystems, aSystemIsMeasuredOnceUntilWhatItReadsChanges)
{
    // Never settled, the score stands as while an edit is open: every
    // scope checks what it reads.
    std::unique_ptr<TwoStaves> hymn(makeHymn());
    for (int m = 8; m < 40; ++m) {
        hymn->score->insertMeasure(-1);
        hymn->write(0, 0, m, {{0, 2, 5, W}});
        hymn->write(1, 0, m, {{0, 2, 4, W}});
    }
    hymn->verse(1, hymnVerse1);
    hymn->verse(2, hymnVerse2);
    const MnSheetMusic* sheet = hymn->sheet;
    auto measuredIn = [&](auto step) {
        const long long before = MnSheetMusic::roomMeasurementCount();
        step();
        MnCache scope;
        for (int page = 0; page < sheet->pageCount(); ++page) {
            for (int slot = 0; slot < sheet->systemsOnPage(page); ++slot)
                sheet->systemTop(page, slot);
        }
        return MnSheetMusic::roomMeasurementCount() - before;
    };
    const long long systems = measuredIn([] {});
    ASSERT_GT(systems, 2);
    {
        MnCache scope;
        ASSERT_EQ(systems, sheet->systemCount()) << "each system once";
    }
    EXPECT_EQ(measuredIn([] {}), 0) << "a redraw measures nothing again";

    // The first measures of two later systems of more than one measure: the
    // system reads only the last measure before it, and the system before
    // reads only the first measure after it, where the ties and slurs that
    // leave it end.
    std::vector<int> firsts;
    {
        MnCache scope;
        for (int m = 8; m < 40 && firsts.size() < 2; ++m) {
            int first = 0, count = 0;
            sheet->locateMeasure(m, nullptr, &first, &count);
            if (first == m && count > 1)
                firsts.push_back(m);
        }
    }
    ASSERT_EQ(firsts.size(), 2u);

    struct Case
    {
        const char* name;
        std::function<void()> edit;
        long long measured;
    } cases[] = {
        {"a note of one system", [&] { hymn->write(1, 0, firsts[0], {{0, 4, 4, W}}); }, 2},
        {"a fermata, which the columns' layout does not read",
         [&] { hymn->score->staff(1)->measure(firsts[1])->voiceChords(0)[0]->setArticulation(MnArticulationFermata, true); },
         2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measuredIn(c.edit), c.measured) << c.name;
    // The words stand beside the measures: a verse changed is measured
    // again wherever it is sung.
    EXPECT_GE(measuredIn([&] { hymn->score->staff(0)->lyricArray()[0]->setText(BcString("Glo - ry")); }), 1);
}

TEST(ReGrownSystems, aHymnWithoutWordsKeepsTheAltosStemsOffTheTenorsStems)
{
    // The alto's stems down under the upper staff and the tenor's up over
    // the bass staff meet at the stored distance: the bass staff goes down
    // as far as they need, and no further than with the words.
    std::unique_ptr<TwoStaves> plain(makeHymn());
    std::unique_ptr<TwoStaves> sung(makeHymn());
    sung->verse(1, hymnVerse1);
    sung->verse(2, hymnVerse2);
    MnCache scope;
    EXPECT_GT(plain->sheet->staffDrop(0, 1), 0.0);
    EXPECT_LT(plain->sheet->staffDrop(0, 1), sung->sheet->staffDrop(0, 1));
}
