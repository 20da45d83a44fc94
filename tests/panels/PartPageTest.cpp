/*
 * Tests the part, part-group and staff property pages without a window system. It checks how a
 * stored instrument code maps to a radio choice and a program, that every control named by the
 * anchor tables exists in its dialog template, and that each picture a page asks for has a PNG in
 * the source tree. It also checks how typing, clicking and sliding in a page's controls reach the
 * loaded parts and groups. The page tests build a page over a UiMemoryControlHost through
 * PageFixture, load elements into it, drive the host's controls and read the model back. They
 * count steps() before and after each change to check how many steps it made.
 */
#include "app/UiImages.h"
#include "model/MnCodes.h"
#include "model/MnPart.h"
#include "model/MnPartGroup.h"
#include "model/MnSheetMusic.h"
#include "panels/UiPartDlg.h"
#include "panels/UiPartGroupDlg.h"
#include "panels/UiPartPageLayouts.h"
#include "panels/UiStaffDlg.h"
#include "tests/panels/PageFixture.h"

#include <filesystem>

namespace {

// Control ids of the part and part-group page templates that the tests drive by name; a few others
// appear below as bare numbers.
enum
{
    nameEdit = 1094,
    instrumentGroup = 1000,
    violinRadio = 1004,
    generalMidiRadio = 1019,
    programList = 1292,
    volumeSlider = 1335,
    volumeEdit = 1087,
    scaleSlider = 1329,
    scaleEdit = 1086,
    resetButton = 1330,
    bracketGroup = 1106,
};

}

// Codes the part keeps map to their own radio. MnInstrumentNone and an unknown code such as 12
// both fall back to the default-sound choice with program 0. MnInstrumentProgram plus n shows
// General MIDI with program n, so MnInstrumentProgram + 42 gives generalMidi and 42.
TEST(PartPageInstrumentTest, storedCodesShowTheirRadioAndProgram)
{
    struct Row
    {
        const char* name;
        int code;
        int choice;
        int program;
    };
    const Row rows[] = {
        {"no instrument", MnInstrumentNone, UiPartDlg::defaultSound, 0},
        {"piano", MnInstrumentPiano, 0, 0},
        {"violin", MnInstrumentViolin, 6, 40},
        {"saxophone", MnInstrumentSaxophone, 11, 64},
        {"a code the part never keeps", 12, UiPartDlg::defaultSound, 0},
        {"General MIDI cello", MnInstrumentProgram + 42, UiPartDlg::generalMidi, 42},
        {"General MIDI gunshot", MnInstrumentProgram + 127, UiPartDlg::generalMidi, 127},
    };
    for (const Row& row : rows) {
        // -5 is neither a choice nor a program, so a row whose outputs instrumentChoice never
        // writes fails instead of passing on leftover values.
        int choice = -5, program = -5;
        UiPartDlg::instrumentChoice(row.code, choice, program);
        EXPECT_EQ(choice, row.choice) << row.name;
        EXPECT_EQ(program, row.program) << row.name;
    }
}

// For each page, the anchor table's size is pinned (61, 12 and 63), and every control id it
// anchors must be found in the page's template, so a table can't name a control its template
// lacks.
TEST(PartPageLayoutTest, everyAnchoredControlAndEveryPictureExists)
{
    struct Page
    {
        unsigned templateId;
        const UiAnchorSpec* anchors;
        int anchorCount;
        int expectedCount;
    };
    const Page pages[] = {
        {UiPartDlg::pageTemplateId, UiPartPageLayouts::partAnchors, UiPartPageLayouts::partAnchorCount, 61},
        {UiPartGroupDlg::pageTemplateId, UiPartPageLayouts::partGroupAnchors,
         UiPartPageLayouts::partGroupAnchorCount, 12},
        {UiStaffDlg::pageTemplateId, UiPartPageLayouts::staffAnchors, UiPartPageLayouts::staffAnchorCount, 63},
    };
    for (const Page& page : pages) {
        const UiDialogTemplate* layout = UiDialogTemplates::find(page.templateId);
        // Without the template, the control lookups below would dereference null, so this stops
        // the test.
        ASSERT_NE(layout, nullptr) << page.templateId;
        EXPECT_EQ(page.anchorCount, page.expectedCount) << page.templateId;
        for (int i = 0; i < page.anchorCount; ++i)
            EXPECT_NE(layout->control(page.anchors[i].controlId), nullptr)
                << page.templateId << " " << page.anchors[i].controlId;
    }
}

TEST_F(PageFixture, thePagesDrawEveryPictureTheyAskForAndAnchorTheirControls)
{
    // The FakePageWindow records in bitmaps, per control id, the picture the page sets. The lambda
    // checks the number of anchored controls and of pictures, and that every picture has a file.
    auto run = [](UiPropertiesDlg& page, FakePageWindow& window, int anchored, int pictures, const char* name) {
        EXPECT_EQ(page.anchorList().count(), anchored) << name;
        EXPECT_EQ(int(window.bitmaps.size()), pictures) << name;
        for (const auto& [control, bitmap] : window.bitmaps) {
            // Ids at or above UiImages::iconBase name icons counted from iconBase, so iconBase +
            // 148 looks for icon-148.png. Lower ids use the number itself, so 279 looks for
            // 279.png.
            std::string name = bitmap >= int(UiImages::iconBase)
                                   ? "icon-" + std::to_string(bitmap - int(UiImages::iconBase))
                                   : std::to_string(bitmap);
            std::string file = std::string(QRV_SOURCE_DIR) + "/resources/images/" + name + ".png";
            EXPECT_TRUE(std::filesystem::exists(file)) << name << ": picture " << bitmap << " of " << control;
        }
    };
    {
        auto* layout = UiDialogTemplates::find(UiPartDlg::pageTemplateId);
        FakePageWindow window(*layout);
        UiMemoryControlHost* controls = nullptr;
        auto page = makePage<UiPartDlg>(controls, &window);
        run(*page, window, 41, 12, "part");
        // Beyond the counts, a few controls are checked for the exact picture they carry.
        EXPECT_EQ(window.bitmaps[1295], int(UiImages::iconBase) + 148) << "the pipe organ";
        EXPECT_EQ(window.bitmaps[1304], int(UiImages::iconBase) + 145) << "the saxophone";
    }
    {
        auto* layout = UiDialogTemplates::find(UiPartGroupDlg::pageTemplateId);
        FakePageWindow window(*layout);
        UiMemoryControlHost* controls = nullptr;
        auto page = makePage<UiPartGroupDlg>(controls, &window);
        run(*page, window, 11, 4, "part group");
        EXPECT_EQ(window.bitmaps[1102], 279) << "the brace";
    }
    {
        auto* layout = UiDialogTemplates::find(UiStaffDlg::pageTemplateId);
        FakePageWindow window(*layout);
        UiMemoryControlHost* controls = nullptr;
        auto page = makePage<UiStaffDlg>(controls, &window);
        run(*page, window, 63, 30, "staff");
        EXPECT_EQ(window.bitmaps[1031], 243) << "seven flats";
        EXPECT_EQ(window.bitmaps[1045], 244) << "seven sharps";
        EXPECT_EQ(window.bitmaps[1046], 258) << "the common-time sign";
    }
}

// A named instrument radio writes its code and shows the matching program in a disabled list.
// Switching to General MIDI enables the list and stores MnInstrumentProgram plus the shown index,
// so the violin's index 40 becomes MnInstrumentProgram + 40.
TEST_F(PageFixture, aNamedInstrumentShowsItsProgramAndGeneralMidiKeepsIt)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnPart* part = score->part(0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiPartDlg>(controls);
    // The program list is filled when the page is made, before any load, with 128 entries numbered
    // from 1, so index 127 reads "128.".
    ASSERT_EQ(controls->itemCount(programList), 128);
    EXPECT_EQ(controls->items(programList)[127], "128. Gunshot");
    ASSERT_TRUE(load(*page, {part}));
    EXPECT_EQ(controls->radioIndex(instrumentGroup), UiPartDlg::defaultSound);
    // A part with no instrument shows the default-sound radio and the first program.
    EXPECT_EQ(controls->items(programList)[size_t(controls->selection(programList))], "1. Acoustic Grand Piano");

    int before = steps();
    controls->click(violinRadio);
    EXPECT_EQ(part->instrument(), MnInstrumentViolin);
    // One click makes exactly one step.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(controls->items(programList)[size_t(controls->selection(programList))], "41. Violin");
    EXPECT_FALSE(controls->isEnabled(programList));

    controls->click(generalMidiRadio);
    EXPECT_TRUE(controls->isEnabled(programList));
    EXPECT_EQ(controls->selection(programList), 40);
    EXPECT_EQ(part->instrument(), MnInstrumentProgram + 40);
    controls->choose(programList, 42);
    EXPECT_EQ(part->instrument(), MnInstrumentProgram + 42);

    // An icon picks its instrument as its radio does.
    controls->click(1303);
    EXPECT_EQ(part->instrument(), MnInstrumentTrumpet);
    // For named instruments the radio index equals the instrument code.
    EXPECT_EQ(controls->radioIndex(instrumentGroup), int(MnInstrumentTrumpet));
    controls->click(1018);
    EXPECT_EQ(part->instrument(), MnInstrumentNone);
}

// Two General MIDI parts with different programs load as the General MIDI radio with no program
// selected (-1). A name edit, or a click on the General MIDI radio that is already shown, must
// leave each part its own program. Only a choice in the list writes one program to both; index 0
// stores MnInstrumentProgram itself.
TEST_F(PageFixture, generalMidiPartsWithDifferentProgramsKeepThemThroughOtherChanges)
{
    MnScore* score = addScore(makeScore(2, 1));
    MnPart* first = score->part(0);
    MnPart* second = score->part(1);
    ASSERT_TRUE(first->setInstrument(MnInstrumentProgram + 40));
    ASSERT_TRUE(second->setInstrument(MnInstrumentProgram + 73));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiPartDlg>(controls);
    ASSERT_TRUE(load(*page, {first, second}));
    EXPECT_EQ(controls->radioIndex(instrumentGroup), UiPartDlg::generalMidi);
    EXPECT_EQ(controls->selection(programList), -1);

    controls->type(nameEdit, "Strings");
    EXPECT_EQ(first->name(), BcString("Strings"));
    EXPECT_EQ(second->name(), BcString("Strings"));
    EXPECT_EQ(first->instrument(), MnInstrumentProgram + 40);
    EXPECT_EQ(second->instrument(), MnInstrumentProgram + 73);
    controls->click(generalMidiRadio);
    EXPECT_EQ(first->instrument(), MnInstrumentProgram + 40);
    EXPECT_EQ(second->instrument(), MnInstrumentProgram + 73);

    // A chosen program goes to both.
    controls->choose(programList, 0);
    EXPECT_EQ(first->instrument(), MnInstrumentProgram);
    EXPECT_EQ(second->instrument(), MnInstrumentProgram);
}

// Volume and scale each edit every loaded part in one step, but only a scale change adds to
// allViewsUpdates. Volumes that differ (default and 80) show *Various*; equal scales show their
// shared percentage.
TEST_F(PageFixture, theVolumeAppliesWithoutANewLayoutAndTheScaleWithOne)
{
    MnScore* score = addScore(makeScore(2, 1));
    MnPart* first = score->part(0);
    MnPart* second = score->part(1);
    ASSERT_TRUE(second->setVolume(80));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiPartDlg>(controls);
    ASSERT_TRUE(load(*page, {first, second}));
    EXPECT_EQ(controls->text(volumeEdit), "*Various*");
    EXPECT_EQ(controls->text(scaleEdit), "100");

    // allViewsUpdates is read before the changes, so each new layout shows as a rise of one.
    int updates = context.allViewsUpdates;
    int before = steps();
    controls->moveSlider(volumeSlider, 60);
    EXPECT_EQ(first->volume(), 60);
    EXPECT_EQ(second->volume(), 60);
    EXPECT_EQ(controls->text(volumeEdit), "60");
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(context.allViewsUpdates, updates) << "no new layout for a volume";

    controls->moveSlider(scaleSlider, 120);
    // The slider is in percent: position 120 stores 120 / 100 = 1.2.
    EXPECT_DOUBLE_EQ(first->partScale(), 1.2);
    EXPECT_DOUBLE_EQ(second->partScale(), 1.2);
    EXPECT_EQ(context.allViewsUpdates, updates + 1);
    EXPECT_EQ(steps(), before + 2);

    controls->click(resetButton);
    EXPECT_DOUBLE_EQ(first->partScale(), 1.0);
    // Reset puts both the scale and its slider back to 100 %.
    EXPECT_EQ(controls->position(scaleSlider), 100);

    // 2, then 20, are below 50 % and may yet grow into the range: they wait
    // for the user to leave the box, and are held to 50 % then.
    controls->type(scaleEdit, "20");
    EXPECT_DOUBLE_EQ(first->partScale(), 1.0);
    EXPECT_EQ(controls->text(scaleEdit), "20");
    controls->leave(scaleEdit);
    // Leaving the box clamps 20 to the 50 % floor, stores 0.5 and rewrites the box.
    EXPECT_DOUBLE_EQ(first->partScale(), 0.5);
    EXPECT_EQ(controls->text(scaleEdit), "50");
    controls->type(scaleEdit, "115");
    // 115 lies within the range and applies at the keystroke.
    EXPECT_DOUBLE_EQ(second->partScale(), 1.15);
    ASSERT_TRUE(load(*page, {first}));
    // Reloading reads 1.15 back; showing 115 rather than 114 checks that 1.15 × 100 is rounded.
    EXPECT_EQ(controls->text(scaleEdit), "115") << "the percentage is rounded, not cut";

    // 10 applies at the second keystroke; 101 is past the loudest volume,
    // which it takes.
    controls->type(volumeEdit, "101");
    // The part stores the clamped 100 while the box keeps the typed 101 until it is left.
    EXPECT_EQ(first->volume(), 100);
    EXPECT_EQ(controls->text(volumeEdit), "101");
}

// A volume stored as the complement ~70, that is -71, shows as 70 on both the box and the slider.
// Edits keep the complemented form: slider 0 stores ~0, which is -1, and one step up on the
// up-down control 1336 stores ~1.
TEST_F(PageFixture, aNegativeVolumeByteShowsItsComplementAndStaysNegative)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnPart* part = score->part(0);
    ASSERT_TRUE(part->setVolume(~70));
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiPartDlg>(controls);
    ASSERT_TRUE(load(*page, {part}));
    EXPECT_EQ(controls->text(volumeEdit), "70");
    EXPECT_EQ(controls->position(volumeSlider), 70);
    controls->moveSlider(volumeSlider, 0);
    EXPECT_EQ(part->volume(), -1);
    controls->clickUpDown(1336, 1);
    EXPECT_EQ(part->volume(), ~1);
}

// Two groups, one with bracket 2 and one with 0, load as a mixed selection with no bracket radio
// checked (-1). Editing another field leaves each bracket as it was. Then each bracket picture and
// each radio sets the bracket to its index, with the pictures taken in reverse order against the
// radios.
TEST_F(PageFixture, aGroupTakesEachBracketAndRelaysOutForItsName)
{
    auto* sheet = new MnSheetMusic();
    ASSERT_TRUE(document.addWork(sheet));
    MnScore* score = sheet->score();
    ASSERT_NE(score->insertStaff(-1), nullptr);
    ASSERT_NE(score->insertStaff(-1), nullptr);
    MnPartGroup* upper = score->addPartGroup(0, 2);
    MnPartGroup* whole = score->addPartGroup(0, 3);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(whole, nullptr);
    upper->setBracketType(2);
    restartHistory();
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiPartGroupDlg>(controls);
    ASSERT_TRUE(load(*page, {upper, whole}));
    EXPECT_EQ(controls->radioIndex(bracketGroup), -1);

    // Control 1111 sets the abbreviation; the mixed brackets must survive this edit.
    controls->type(1111, "Str.");
    EXPECT_EQ(upper->bracketType(), 2) << "a mixed bracket stays";
    EXPECT_EQ(whole->bracketType(), 0);
    EXPECT_EQ(whole->abbreviation(), BcString("Str."));
    const int pictures[4] = {1102, 1103, 1104, 1105};
    const int radios[4] = {1106, 1107, 1108, 1109};
    for (int type = 0; type < 4; ++type) {
        controls->click(pictures[3 - type]);
        EXPECT_EQ(upper->bracketType(), 3 - type);
        controls->click(radios[type]);
        EXPECT_EQ(whole->bracketType(), type);
        EXPECT_EQ(upper->bracketType(), type);
    }

    // The score at the left end its labels allow moves right when a name
    // makes them wider.
    ASSERT_TRUE(load(*page, {whole}));
    // -1000 lies past the left end, so the score stops where its labels allow; left records that
    // end.
    score->moveTo(GePoint2d(-1000.0, score->position().y));
    double left = score->position().x;
    controls->type(nameEdit, "A rather long name for an ensemble");
    EXPECT_EQ(whole->name(), BcString("A rather long name for an ensemble"));
    EXPECT_GT(score->position().x, left);
}

// A number the part holds otherwise (a scale held to 150 %) or not at all
// (a volume above 100) stays in its box while typed and gives way to the
// part's value once the user is done with the box.
TEST_F(PageFixture, leavingANumberBoxOfThePartPageShowsThePartsValue)
{
    MnScore* score = addScore(makeScore(1, 1));
    MnPart* part = score->part(0);
    UiMemoryControlHost* controls = nullptr;
    auto page = makePage<UiPartDlg>(controls);
    ASSERT_TRUE(load(*page, {part}));

    controls->type(scaleEdit, "200");
    // 200 applies at once, held to 1.5, yet the box keeps showing the typed 200.
    EXPECT_DOUBLE_EQ(part->partScale(), 1.5);
    EXPECT_EQ(controls->text(scaleEdit), "200");
    // Enter counts as leaving the box: the box and the slider both take the part's 150.
    controls->pressEnter(scaleEdit);
    EXPECT_EQ(controls->text(scaleEdit), "150");
    EXPECT_EQ(controls->position(scaleSlider), 150);

    controls->type(volumeEdit, "101");
    EXPECT_EQ(part->volume(), 100);
    // Leaving the volume box replaces the typed 101 with the part's stored 100.
    controls->leave(volumeEdit);
    EXPECT_EQ(controls->text(volumeEdit), "100");
}
