#include "common/DocumentSheets.h"
#include "common/EdFakeContext.h"
#include "model/MnCache.h"
#include "model/MnDynamic.h"
#include "model/MnLyric.h"
#include "model/MnPartGroup.h"
#include "model/MnTablature.h"
#include "render/ReExportSheets.h"
#include "render/RePicker.h"
#include "tests/render/ComposeFixtures.h"
#include "tests/render/ExportedPages.h"
#include "tests/render/InkBoxes.h"
#include "tests/render/TestValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The words sung on a staff that has a tablature stand between the staff
// and the tablature: where they, or the marks beneath them, reach down to
// the tablature, it goes down in that system, and everything below it with
// it; where they do not, nothing moves.

namespace {

// The air the layout keeps under the words, in staff steps.
constexpr double airUnderWords = 2.0;

// A new document with one sheet of treble over bass, as the history wants
// it.
MnSheetMusic* newSheet(QuorvaneDocument& document, int measures)
{
    document.OnNewDocument();
    return addTrebleOverBass(document, measures);
}

// A voice with a guitar tablature over a bass staff, whole notes in the
// bass.
struct SongWithTablature
{
    QuorvaneDocument document;
    MnSheetMusic* sheet = nullptr;
    MnScore* score = nullptr;
    MnTablature* tablature = nullptr;

    explicit SongWithTablature(int measures) : sheet(newSheet(document, measures)), score(sheet->score())
    {
        tablature = new MnTablature(score->staff(0));
        score->staff(0)->setTablature(tablature);
        for (int m = 0; m < measures; ++m)
            score->staff(1)->measure(m)->setNote(0, 0, 0, 3, MnAccidentalNone, W, false);
    }

    // Four quarters a measure on the voice's staff, from the step and
    // octave up by a step each.
    void sing(int step, int octave)
    {
        MnStaff* voice = score->staff(0);
        for (int m = 0; m < voice->measureCount(); ++m) {
            for (int q = 0; q < 4; ++q)
                voice->measure(m)->setNote(0, q * Q, (step + q) % 7, octave + (step + q) / 7, MnAccidentalNone, Q,
                                           false);
        }
    }

    MnLyric* verse(int number)
    {
        std::string text;
        for (int i = 0; i < score->staff(0)->measureCount(); ++i)
            text += number == 1 ? "Ah, vous di- rai " : "Twin- kle, twin- kle ";
        MnLyric* lyric = score->staff(0)->addLyric(0, 0);
        lyric->setText(BcString(text.c_str()));
        if (number > 1)
            lyric->setPassThrough(number);
        return lyric;
    }

    // A dynamic under the words of the first measure.
    void markBeneathTheWords()
    {
        MnDynamic* mark = score->staff(0)->addLine<MnDynamic>(0);
        ASSERT_NE(mark, nullptr);
        mark->setKind(MnDynamicMF);
        mark->moveTo(GePoint2d(0.0, -40.0));
    }
};

// What a page shows of the tablature and the staves around it, in page
// units: per system, from its left, the top and bottom of the tablature,
// the top line of the staff over it and of the staff under it.
struct DrawnSystem
{
    GeBox2d tablature;
    double staffTop = 0.0;
    double staffBelowTop = -1e9;
};

std::vector<DrawnSystem> drawnSystems(const RecordingRenderer& page, const SongWithTablature& song)
{
    std::vector<DrawnSystem> systems;
    for (const RecordingRenderer::Call* mark : page.callsNamed("markRect")) {
        // The strings of every measure mark the tablature; its header
        // marks it first in each system.
        if (mark->element != song.tablature)
            continue;
        const GeBox2d box = markBox(*mark);
        bool known = false;
        for (const DrawnSystem& system : systems)
            known = known || std::abs(system.tablature.b.y - box.b.y) < 1.0;
        if (known)
            continue;
        DrawnSystem system;
        system.tablature = box;
        system.staffTop = 1e9;
        for (const RecordingRenderer::Call* measure : page.callsNamed("markRect")) {
            if (!measure->element || !measure->element->isKindOf(MnMeasure::staticClass()) ||
                static_cast<MnMeasure*>(measure->element)->staff() != song.score->staff(0))
                continue;
            const double top = markBox(*measure).b.y;
            if (top > box.b.y && top - box.b.y < system.staffTop - box.b.y)
                system.staffTop = top;
        }
        system.staffBelowTop = topLineBelow(page, song.score->staff(1), box);
        systems.push_back(system);
    }
    return systems;
}

// The system whose tablature lies right below the box, or null.
const DrawnSystem* systemUnder(const std::vector<DrawnSystem>& systems, const GeBox2d& box)
{
    const DrawnSystem* found = nullptr;
    for (const DrawnSystem& system : systems) {
        if (system.staffTop > box.a.y && system.tablature.b.y < box.b.y &&
            (!found || system.tablature.b.y > found->tablature.b.y))
            found = &system;
    }
    return found;
}

} // namespace

TEST(ReSungTablature, wordsThatReachTheTablaturePushItAndTheStaffBelowDown)
{
    struct Case
    {
        const char* name;
        int step, octave;
        int verses;
        bool markBeneath;
    } cases[] = {
        {"two verses under notes around middle C", 0, 4, 2, false},
        {"one verse under notes low enough to push it down", 4, 3, 1, false},
        {"one verse with a dynamic beneath it", 0, 4, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongWithTablature song(8);
        song.sing(c.step, c.octave);
        for (int v = 1; v <= c.verses; ++v)
            song.verse(v);
        if (c.markBeneath)
            song.markBeneathTheWords();

        const double scale = song.score->scale();
        double storedGap = 0.0;
        double storedTop = 0.0;
        {
            MnCache scope;
            // Where the stored layout puts the tablature under its staff,
            // and the staff below under the tablature.
            const MnStaff* voice = song.score->staff(0);
            storedTop = -song.tablature->position().y * voice->partScale() * scale;
            storedGap = (voice->position().y +
                         (song.tablature->position().y - song.tablature->height()) * voice->partScale() -
                         song.score->staff(1)->position().y) *
                        scale;
            EXPECT_GT(song.sheet->tablatureDrop(0, 0), 0.0) << "the first system's tablature goes down";
            EXPECT_GE(song.sheet->staffDrop(0, 1), song.sheet->tablatureDrop(0, 0)) << "and the staff below with it";
        }

        const std::vector<std::unique_ptr<RecordingRenderer>> pages =
            recordExportedPages(song.document, song.sheet, "ReSungTablature-" + std::to_string(&c - cases));
        ASSERT_FALSE(pages.empty());
        int measured = 0;
        for (const std::unique_ptr<RecordingRenderer>& page : pages) {
            const std::vector<DrawnSystem> systems = drawnSystems(*page, song);
            ASSERT_FALSE(systems.empty());
            for (const DrawnSystem& system : systems) {
                EXPECT_LT(system.tablature.b.y, system.staffTop - storedTop + 1e-9) << "never higher than stored";
                EXPECT_LE(system.staffBelowTop, system.tablature.a.y - storedGap + 1e-6)
                    << "the staff below keeps its distance from the tablature";
            }
            for (const SyllableBox& syllable : syllableBoxes(*page)) {
                const DrawnSystem* system = systemUnder(systems, syllable.box);
                ASSERT_NE(system, nullptr);
                EXPECT_GE(syllable.box.a.y - system->tablature.b.y, airUnderWords * scale - 1e-6)
                    << "\"" << syllable.text.toNarrow(BcString::utf8CodePage) << "\" keeps its air";
                ++measured;
            }
            for (const RecordingRenderer::Call* mark : page->callsNamed("markRect")) {
                if (!mark->element || !mark->element->isKindOf(MnDynamic::staticClass()))
                    continue;
                const GeBox2d box = markBox(*mark);
                const DrawnSystem* system = systemUnder(systems, box);
                ASSERT_NE(system, nullptr);
                EXPECT_GT(box.a.y, system->tablature.b.y) << "the dynamic stays off the tablature";
            }
            for (const std::string& collision : syllableCollisions(*page, 0.02))
                ADD_FAILURE() << collision;
        }
        EXPECT_GT(measured, 0);
    }
}

// A guitar part sings nothing, but a dynamic under its staff may reach its
// tablature: the tablature goes down in that system, clear of the mark, and
// the staff below with it. A dynamic put under the strings is kept near the
// notes, on the strings, and pushes them down too; one well clear of them
// moves nothing.
TEST(ReSungTablature, aDynamicUnderAStaffThatSingsNothingKeepsOffTheTablature)
{
    struct Case
    {
        const char* name;
        double markY;  // in staff steps from the top line
        bool drops;
    } cases[] = {
        {"clear above the top string", -12.0, false},
        {"just over the top string", -17.0, true},
        {"on the top string", -20.0, true},
        {"put under the lowest string", -45.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongWithTablature song(8);
        song.sing(0, 4);
        MnDynamic* mark = song.score->staff(0)->addLine<MnDynamic>(0);
        ASSERT_NE(mark, nullptr);
        mark->setKind(MnDynamicP);
        mark->moveTo(GePoint2d(0.0, c.markY));
        {
            MnCache scope;
            EXPECT_EQ(song.sheet->tablatureDrop(0, 0) > 0.0, c.drops);
            EXPECT_GE(song.sheet->staffDrop(0, 1), song.sheet->tablatureDrop(0, 0)) << "the staff below goes too";
        }
        const std::vector<std::unique_ptr<RecordingRenderer>> pages =
            recordExportedPages(song.document, song.sheet, "ReSungTablature-mark-" + std::to_string(&c - cases));
        ASSERT_FALSE(pages.empty());
        int marks = 0;
        for (const RecordingRenderer::Call* drawn : pages[0]->callsNamed("markRect")) {
            if (drawn->element != mark)
                continue;
            const GeBox2d box = markBox(*drawn);
            for (const DrawnSystem& system : drawnSystems(*pages[0], song)) {
                const bool apart = box.a.y > system.tablature.b.y || box.b.y < system.tablature.a.y;
                EXPECT_TRUE(apart) << "the dynamic from " << box.a.y << " to " << box.b.y
                                   << " stays off the tablature from " << system.tablature.a.y << " to "
                                   << system.tablature.b.y;
            }
            ++marks;
        }
        EXPECT_GT(marks, 0);
    }
}

TEST(ReSungTablature, wordsThatStayClearOfTheTablatureMoveNothing)
{
    SongWithTablature song(8);
    // High on the staff: one row of words fits under it.
    song.sing(0, 5);
    song.verse(1);
    MnCache scope;
    double stretch = 1.0;
    for (int first = 0; first < song.score->staff(0)->measureCount(); first += song.sheet->fitSystem(first, stretch)) {
        EXPECT_EQ(song.sheet->tablatureDrop(first, 0), 0.0) << "system at measure " << first + 1;
        EXPECT_EQ(song.sheet->staffDrop(first, 1), 0.0) << "system at measure " << first + 1;
    }
    const double storedTop = -song.tablature->position().y * song.score->staff(0)->partScale() * song.score->scale();
    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(song.document, song.sheet, "ReSungTablature-clear");
    ASSERT_FALSE(pages.empty());
    for (const std::unique_ptr<RecordingRenderer>& page : pages) {
        for (const DrawnSystem& system : drawnSystems(*page, song))
            EXPECT_NEAR(system.tablature.b.y, system.staffTop - storedTop, 1e-9) << "the tablature where it stood";
    }
}

// Where the words push the tablature and the staff below it down, a group's
// bracket is drawn longer or lower than the stored staves stand: a click on
// it picks it, with the system it is drawn in, and its handles stand where
// it is drawn, so that a drag starts from the bracket seen.
TEST(ReSungTablature, aBracketPickedInASystemHasItsHandlesWhereTheSystemDrawsIt)
{
    SongWithTablature song(8);
    song.sing(0, 4);
    song.verse(1);
    song.verse(2);
    // A third staff, and two brackets: the voice with its tablature, and the
    // two staves under it, which go down with the tablature.
    ASSERT_TRUE(song.score->insertStaff(-1));
    MnPartGroup* voiceGroup = song.score->addPartGroup(0, 1);
    MnPartGroup* lowerGroup = song.score->addPartGroup(1, 2);
    ASSERT_NE(voiceGroup, nullptr);
    ASSERT_NE(lowerGroup, nullptr);
    ASSERT_TRUE(voiceGroup->coversTablature());
    const double scale = song.score->scale();
    MnCache scope;
    ASSERT_GT(song.sheet->tablatureDrop(0, 0), 0.0);
    ASSERT_GT(song.sheet->staffDrop(0, 1), 0.0);

    const std::vector<std::unique_ptr<RecordingRenderer>> pages =
        recordExportedPages(song.document, song.sheet, "ReSungTablature-brackets");
    ASSERT_FALSE(pages.empty());
    // Per group, the boxes of the bracket's two halves in the first system.
    struct Halves
    {
        const MnPartGroup* group;
        GeBox2d box[2];
        EdPath path[2];
        int found = 0;
    } halves[] = {{voiceGroup, {}, {}}, {lowerGroup, {}, {}}};
    for (const RecordingRenderer::Call* mark : pages[0]->callsNamed("markRect")) {
        for (Halves& drawn : halves) {
            const int half = mark->pickPath.level(5);
            if (mark->element != drawn.group || mark->pickPath.kind() != EdPath::KindPartGroup ||
                mark->pickPath.level(6) != 0 || half < 0 || half > 1)
                continue;
            drawn.box[half] = markBox(*mark);
            drawn.path[half] = mark->pickPath;
            ++drawn.found;
        }
    }
    for (const Halves& drawn : halves)
        ASSERT_EQ(drawn.found, 2) << "both halves of each bracket in the first system";
    const Halves& voice = halves[0];
    const Halves& lower = halves[1];

    // The handles as far apart as the brackets drawn, and the lower one's
    // top as far below the voice's as drawn.
    EXPECT_NEAR(voiceGroup->dragPosition(&voice.path[0]).y - voiceGroup->dragPosition(&voice.path[1]).y,
                (voice.box[0].b.y - voice.box[1].a.y) / scale, 1e-6);
    EXPECT_NEAR(lowerGroup->dragPosition(&lower.path[0]).y - voiceGroup->dragPosition(&voice.path[0]).y,
                (lower.box[0].b.y - voice.box[0].b.y) / scale, 1e-6);
    EXPECT_NEAR(lowerGroup->dragPosition(&lower.path[0]).y - lowerGroup->dragPosition(&lower.path[1]).y,
                (lower.box[0].b.y - lower.box[1].a.y) / scale, 1e-6);

    const double width = song.sheet->pageWidth();
    const double height = song.sheet->pageHeight();
    GePoint2d origin;
    ASSERT_TRUE(ReExportSheets::pageOrigin(song.sheet, 0, origin));
    auto pick = [&](const GePoint2d& point) {
        RePicker picker;
        picker.setPickPoint(point);
        picker.render(&song.document, origin.x + width / 2, origin.y - height / 2, width, width, height, 0, 0);
        return std::make_pair(picker.hitElement, picker.hitPath);
    };
    // The lower bracket's top half where it is drawn, and where its staves
    // are stored, above it.
    const GePoint2d drawn((lower.box[0].a.x + lower.box[0].b.x) / 2, lower.box[0].b.y - 0.5 * scale);
    const auto hit = pick(drawn);
    EXPECT_EQ(hit.first, lowerGroup);
    EXPECT_EQ(hit.second, lower.path[0]);
    const GePoint2d stored(drawn.x, drawn.y + song.sheet->staffDrop(0, 1) * scale);
    ASSERT_GT(stored.y, lower.box[0].b.y) << "the stored place lies above the bracket drawn";
    EXPECT_NE(pick(stored).first, lowerGroup);
}

namespace {

// Whether a tablature of the sheet stands lower than stored in any system.
bool anyTablatureDropped(const MnSheetMusic& sheet)
{
    MnCache scope;
    const MnScore* score = sheet.score();
    double stretch = 1.0;
    for (int first = 0; first < score->staff(0)->measureCount(); first += sheet.fitSystem(first, stretch)) {
        for (int k = 0; k < score->staffCount(); ++k) {
            if (sheet.tablatureDrop(first, k) > 0.0)
                return true;
        }
    }
    return false;
}

// The history started again from the document as it stands, the document
// active as the editor's: false when its first step cannot be kept.
bool startHistory(QuorvaneDocument& document, EdFakeContext& context)
{
    document.clearUndo();
    if (!document.pushUndoSnapshot())
        return false;
    context.activate(&document);
    return true;
}

// One step run as an edit of the document, as a command runs it.
bool asEditOf(QuorvaneDocument& document, const std::function<bool()>& step)
{
    document.beginEdit();
    const bool done = step();
    document.endEdit();
    return done;
}

} // namespace

// The pages kept from before an edit that makes the words reach the
// tablature, and from before its undo and its redo, are those of a fresh
// layout.
TEST(ReSungTablature, keptPagesEqualAFreshLayoutWhenTheWordsComeToReachTheTablature)
{
    EdFakeContext context;
    SongWithTablature song(32);
    song.sheet->setPaperSize(148, 148);
    song.sing(0, 5);
    song.verse(1);
    QuorvaneDocument& document = song.document;
    ASSERT_TRUE(startHistory(document, context));
    auto asEdit = [&](const std::function<bool()>& step) { return asEditOf(document, step); };
    auto voice = [&] { return firstSheetOf(document)->score()->staff(0); };

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a second verse", [&] {
             MnLyric* lyric = voice()->addLyric(0, 0);
             lyric->setText(BcString("Twin- kle, twin- kle, lit- tle star, how I won- der what you are"));
             lyric->setPassThrough(2);
         }},
        {"low notes in a measure of a later page", [&] {
             for (int q = 0; q < 4; ++q)
                 voice()->measure(20)->setNote(0, q * Q, 4 + q % 2, 3, MnAccidentalNone, Q, false);
         }},
        {"a dynamic beneath the words of a later page", [&] {
             MnDynamic* mark = voice()->addLine<MnDynamic>(voice()->measureStartTime(24));
             mark->setKind(MnDynamicF);
             mark->moveTo(GePoint2d(mark->position().x, -40.0));
         }},
    };
    {
        const MnSheetMusic* sheet = firstSheetOf(document);
        ASSERT_GT(sheet->pageCount(), 2);
        ASSERT_FALSE(anyTablatureDropped(*sheet));
    }
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.first);
        const std::vector<double> before = sheetPages(*firstSheetOf(document));
        ASSERT_TRUE(asEdit([&] {
            edit.second();
            return document.pushUndoSnapshot();
        }));
        const std::vector<double> edited = sheetPages(*firstSheetOf(document));
        EXPECT_TRUE(anyTablatureDropped(*firstSheetOf(document)));
        EXPECT_NE(edited, before);
        EXPECT_EQ(edited, freshSheetPages(*firstSheetOf(document)));

        ASSERT_TRUE(asEdit([&] { return document.stepUndo(); }));
        EXPECT_EQ(sheetPages(*firstSheetOf(document)), before);
        EXPECT_EQ(sheetPages(*firstSheetOf(document)), freshSheetPages(*firstSheetOf(document)));
        EXPECT_FALSE(anyTablatureDropped(*firstSheetOf(document)));

        ASSERT_TRUE(asEdit([&] { return document.stepRedo(); }));
        EXPECT_EQ(sheetPages(*firstSheetOf(document)), edited);
        EXPECT_EQ(sheetPages(*firstSheetOf(document)), freshSheetPages(*firstSheetOf(document)));

        // The next edit starts from the sheet without it.
        ASSERT_TRUE(asEdit([&] { return document.stepUndo(); }));
    }
}

// Two verses under low notes push the tablature down; one does not. The
// second verse ends on the first chord of a later page, and a note written
// into a rest of the first page moves each of its syllables back by one
// chord: the verse now ends right where that page starts, and its system
// sings one verse only. The first verse sings on every chord, wider, so no
// column's layout changes but that of the note, and page breaks keep every
// page's first measure. The kept pages, and those of the undo and the redo,
// are those of a fresh layout.
TEST(ReSungTablature, keptPagesEqualAFreshLayoutWhenAVerseComesToEndWhereAPageStarts)
{
    EdFakeContext context;
    SongWithTablature song(24);
    song.sheet->setPaperSize(148, 148);
    song.sing(4, 3);
    MnStaff* voice = song.score->staff(0);
    ASSERT_TRUE(voice->measure(1)->setRest(0, Q, Q));
    for (int m = 1; m < 24; m += 2)
        voice->measure(m)->setSystemBreak(MnSystemBreakPage);
    std::string wide;
    std::string narrow;
    for (int i = 0; i < 4 * 24; ++i)
        wide += "Laa ";
    // The chords before the fourth page, less the rest, and its first.
    const int pageStart = 6;
    for (int i = 0; i < 4 * pageStart; ++i)
        narrow += "a ";
    voice->addLyric(0, 0)->setText(BcString(wide.c_str()));
    MnLyric* second = voice->addLyric(0, 0);
    second->setText(BcString(narrow.c_str()));
    second->setPassThrough(2);
    auto endOfSecondVerse = [](const QuorvaneDocument& document) {
        MnCache scope;
        const BcArray<MnLyric*>& lyrics = firstSheetOf(document)->score()->staff(0)->lyricArray();
        const MnLyric* verse = lyrics[0]->passThrough() == 2 ? lyrics[0] : lyrics[1];
        return verse->start() + verse->duration() - verse->staff()->measureStartTime(pageStart);
    };
    QuorvaneDocument& document = song.document;
    {
        MnCache scope;
        ASSERT_EQ(song.sheet->firstMeasureOfPage(3), pageStart);
        ASSERT_GT(song.sheet->tablatureDrop(pageStart, 0), 0.0) << "two verses at the page's start";
        ASSERT_EQ(endOfSecondVerse(document), Q);
    }
    ASSERT_TRUE(startHistory(document, context));
    auto asEdit = [&](const std::function<bool()>& step) { return asEditOf(document, step); };
    const std::vector<double> before = sheetPages(*firstSheetOf(document));
    ASSERT_TRUE(asEdit([&] {
        MnStaff* staff = firstSheetOf(document)->score()->staff(0);
        staff->measure(1)->setNote(0, Q, 5, 3, MnAccidentalNone, Q, false);
        return document.pushUndoSnapshot();
    }));
    ASSERT_EQ(endOfSecondVerse(document), 0);
    const std::vector<double> edited = sheetPages(*firstSheetOf(document));
    EXPECT_EQ(edited, freshSheetPages(*firstSheetOf(document)));
    EXPECT_NE(edited, before);

    ASSERT_TRUE(asEdit([&] { return document.stepUndo(); }));
    EXPECT_EQ(sheetPages(*firstSheetOf(document)), before);
    EXPECT_EQ(sheetPages(*firstSheetOf(document)), freshSheetPages(*firstSheetOf(document)));
    ASSERT_TRUE(asEdit([&] { return document.stepRedo(); }));
    EXPECT_EQ(sheetPages(*firstSheetOf(document)), edited);
    EXPECT_EQ(sheetPages(*firstSheetOf(document)), freshSheetPages(*firstSheetOf(document)));
}
