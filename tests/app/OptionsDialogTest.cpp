/*
 * Tests the options dialog through an in-memory control host made from dialog template 117. Tests
 * check what initDialog shows, what OK (control 1) and Cancel (control 2) write into Settings and
 * the user settings file, and which message boxes appear. For the fixture's life a counting stub
 * replaces the colour picker and always returns pickedColor. open() builds a fresh dialog over the
 * fixture's settings and records its end in `ended`: 1 when confirmed, 2 when cancelled, and 0
 * while still open. The last test runs the same dialog over the wx toolkit host on a real
 * wxDialog.
 */
#include "ShellFixture.h"

#include "app/Settings.h"
#include "app/UiMemoryControlHost.h"
#include "app/UiOptionsDialog.h"
#include "app/UiWxControlHost.h"
#include "common/TestFiles.h"

#include <wx/dialog.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sstream>

namespace {

int pickedColor = 0;
int pickerRuns = 0;
// Always accepts and returns pickedColor; pickerRuns lets a test check whether a swatch opened the
// picker at all.
bool pickColor(int& color)
{
    ++pickerRuns;
    color = pickedColor;
    return true;
}

class OptionsDialogTest : public ShellTest
{
protected:
    OptionsDialogTest()
    {
        host = std::make_unique<UiMemoryControlHost>(*UiDialogTemplates::find(117));
        // The previous picker is kept so the destructor can put it back for later tests.
        previousPicker = UiOptionsDialog::setColorPicker(&pickColor);
        pickerRuns = 0;
    }
    ~OptionsDialogTest() override { UiOptionsDialog::setColorPicker(previousPicker); }

    // A dialog over `settings`, run by the English program installed in
    // Spanish unless told otherwise.
    UiOptionsDialog& open(int running = 0, int installed = 2)
    {
        dialog = std::make_unique<UiOptionsDialog>(*host, settings, running, installed);
        // The callback stores 1 for OK and 2 for Cancel, so 0 means the dialog is still open.
        dialog->onEnd([this](bool confirmed) { ended = confirmed ? 1 : 2; });
        dialog->initDialog();
        return *dialog;
    }

    Settings settings;
    std::unique_ptr<UiMemoryControlHost> host;
    std::unique_ptr<UiOptionsDialog> dialog;
    int ended = 0;
    UiOptionsDialog::ColorPicker previousPicker = nullptr;
};

}

TEST_F(OptionsDialogTest, okKeepsEveryValueAndEveryFlagByte)
{
    settings.language = 1;
    settings.useRightButtonToPan = false;
    settings.dragThreshold = 7;
    settings.chordThreshold = 200;
    // The high byte of each colour carries flags. Swatch 1268 shows only the low 24 bits,
    // 0x12345678 becoming 0x345678, yet OK must hand back all 32 bits unchanged.
    settings.backgroundColor = int(0x12345678u);
    settings.paperDefaultColor = int(0x80FFEEDDu);
    settings.selectionColor = int(0xFF000001u);
    settings.selectionVoice2Color = 0x01020304;
    settings.playingColor = int(0xA0111111u);
    settings.antialiasing = 0;
    settings.autoSave = false;
    settings.autoSaveMinutes = 10;
    settings.checkForUpdates = false;
    // The running language is 1, the same as the stored one, so OK shows no language message.
    open(1);
    EXPECT_EQ(host->radioIndex(1000), 1);
    EXPECT_EQ(host->radioIndex(1256), 0);
    EXPECT_EQ(host->text(1251), "7");
    EXPECT_EQ(host->color(1268), 0x345678);
    EXPECT_EQ(host->check(1086), 1);
    EXPECT_EQ(host->items(1292), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(host->selection(1292), 0);
    // Auto save is off, so the minutes box 1258 and its spin 1343 start greyed.
    EXPECT_FALSE(host->isEnabled(1258));
    EXPECT_FALSE(host->isEnabled(1343));
    Settings before = settings;

    host->click(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(settings.backgroundColor, before.backgroundColor);
    EXPECT_EQ(settings.paperDefaultColor, before.paperDefaultColor);
    EXPECT_EQ(settings.selectionColor, before.selectionColor);
    EXPECT_EQ(settings.selectionVoice2Color, before.selectionVoice2Color);
    EXPECT_EQ(settings.playingColor, before.playingColor);
    EXPECT_EQ(settings.dragThreshold, 7);
    EXPECT_FALSE(settings.useRightButtonToPan);
    EXPECT_EQ(settings.autoSaveMinutes, 10);
    Settings stored;
    // OK also writes the settings file, which a fresh Settings reads back.
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.paperDefaultColor, before.paperDefaultColor);
    EXPECT_FALSE(stored.checkForUpdates);
    EXPECT_TRUE(boxes.texts.empty());
}

// The values hold for the run when the settings file does not take them;
// the user hears which file and why.
TEST_F(OptionsDialogTest, okTellsWhenTheSettingsFileIsReadOnlyOrNoRegularFile)
{
    std::filesystem::create_directories(std::filesystem::path(userFile()).parent_path());
    struct Case
    {
        const char* name;
        const char* message;  // after "The file <path>"
    };
    const Case cases[] = {
        {"read-only", " is read-only."},
        {"FIFO", " cannot be replaced: it is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is removed first, since mkfifo fails on an existing path.
        std::filesystem::remove(userFile());
        if (std::string(c.name) == "FIFO") {
            ASSERT_EQ(::mkfifo(userFile().c_str(), 0600), 0);
        } else {
            // The file is written before it is made read-only at mode 0444.
            std::ofstream(userFile()) << "[Settings]\nDragThreshold=3\n";
            ::chmod(userFile().c_str(), 0444);
        }
        boxes.texts.clear();
        settings.dragThreshold = 3;
        open();
        // Control 1251 holds the drag threshold: typing 9 there must reach the settings even when
        // the file cannot be written.
        host->setText(1251, "9");
        host->click(1);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(settings.dragThreshold, 9) << "for this run";
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "The file " + userFile() + c.message);
    }
    struct stat info;
    // The failed save leaves the FIFO in place rather than putting a regular file there.
    EXPECT_TRUE(::lstat(userFile().c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO stays";
    std::filesystem::remove(userFile());
}

TEST_F(OptionsDialogTest, restoreDefaultsThenOkClearsTheFlagsAndTakesTheInstalledLanguage)
{
    settings.paperDefaultColor = int(0x80FFEEDDu);
    settings.playingColor = int(0xA0111111u);
    settings.dragThreshold = 55;
    open(0, 2);
    // Restore defaults (1252) selects the radio of the installed language, 2, and clears check
    // 1086.
    host->click(1252);
    EXPECT_EQ(host->radioIndex(1000), 2);
    EXPECT_EQ(host->check(1086), 0);
    host->click(1);
    EXPECT_EQ(ended, 1);
    Settings defaults;
    EXPECT_EQ(settings.paperDefaultColor, defaults.paperDefaultColor);
    EXPECT_EQ(settings.playingColor, defaults.playingColor);
    // The defaults bring the drag threshold from 55 back to 10. The language becomes the installed
    // 2, which differs from the running 0, so one language message follows.
    EXPECT_EQ(settings.dragThreshold, 10);
    EXPECT_EQ(settings.language, 2);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], UiOptionsDialog::languageChangeMessage(2));
}

TEST_F(OptionsDialogTest, outOfRangeValuesKeepTheDialogOpen)
{
    struct Case
    {
        int control;
        const char* text;
    };
    // Each text must fail: 0, 101 and -5 for the drag threshold, 201 and a word for 1253, and 0
    // and 11 for the minutes, which lie outside 1..10.
    const Case cases[] = {
        {1251, "0"}, {1251, "101"}, {1251, "-5"}, {1253, "201"}, {1253, "ten"}, {1258, "0"}, {1258, "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.text);
        Settings before = settings;
        open();
        boxes.texts.clear();
        ended = 0;
        // After a failed OK, the dialog stays open, shows one message, focuses the bad control,
        // and leaves both the settings and the file untouched.
        host->type(c.control, c.text);
        host->click(1);
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(host->focused(), c.control);
        EXPECT_EQ(settings.dragThreshold, before.dragThreshold);
        EXPECT_FALSE(std::filesystem::exists(userFile()));
        // Nor does a swatch open its picker.
        host->click(1268);
        EXPECT_EQ(pickerRuns, 0);
    }
}

TEST_F(OptionsDialogTest, uncheckingAutoSaveGreysTheMinutesAtOnce)
{
    open();
    EXPECT_TRUE(host->isEnabled(1258));
    // Control 1085 is the auto save check; unchecking it greys both the minutes box and its spin
    // at once.
    host->click(1085);
    EXPECT_FALSE(host->isEnabled(1258));
    EXPECT_FALSE(host->isEnabled(1343));
    // The spin steps the minutes within 1..10 once enabled again.
    host->click(1085);
    // From the default of 2 shown at start, one step up gives 3.
    host->clickUpDown(1343, 1);
    EXPECT_EQ(host->text(1258), "3");
    // A bad number elsewhere leaves the enabling as it was.
    host->type(1251, "x");
    host->click(1085);
    EXPECT_TRUE(host->isEnabled(1258));
    EXPECT_EQ(host->check(1085), 0);
}

TEST_F(OptionsDialogTest, theLanguageMessageOnlyForANewLanguageUnlikeTheRunningOne)
{
    struct Case
    {
        int stored;
        int running;
        int chosen;  // radio index clicked
        const char* message;
    };
    // A message appears only when the chosen language differs from both the stored and the running
    // one, and it is written in the chosen language. Choosing back the running language, or
    // keeping the stored one, shows nothing.
    const Case cases[] = {
        {0, 0, 1, "Le changement de la langue sera pris en compte lorsque vous red\xC3\xA9marrez Quorvane"},
        {1, 0, 0, nullptr},  // back to the running language
        {1, 1, 2, "El cambio de idioma se aplicar\xC3\xA1 cuando reinicie Quorvane"},
        {2, 1, 3, "El canvi d'idioma s'aplicar\xC3\xA0 quan reinic\xC3\xAFis Quorvane"},
        {3, 0, 3, nullptr},  // unchanged
        {3, 3, 0, "The language change will take effect when you restart Quorvane"},
    };
    // Maps each language index 0 to 3 to its radio control.
    const int radios[] = {1000, 1070, 1254, 1255};
    for (const Case& c : cases) {
        // The three values are packed into one number so the trace names the case.
        SCOPED_TRACE(c.stored * 100 + c.running * 10 + c.chosen);
        settings.language = c.stored;
        open(c.running);
        boxes.texts.clear();
        host->click(radios[c.chosen]);
        host->click(1);
        EXPECT_EQ(settings.language, c.chosen);
        if (c.message) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], c.message);
        } else {
            EXPECT_TRUE(boxes.texts.empty());
        }
    }
}

TEST_F(OptionsDialogTest, cancelAfterAColourPickChangesNothing)
{
    // The file is saved and read first, so Cancel can be checked to leave its text unchanged.
    settings.save();
    std::string file = fileText(userFile());
    open();
    pickedColor = 0x123456;
    host->click(1127);
    EXPECT_EQ(pickerRuns, 1);
    EXPECT_EQ(host->color(1127), 0x123456);
    // Swatch 1127 stores its pick in colors[2] of the dialog, not yet in the settings.
    EXPECT_EQ(dialog->colors[2], 0x123456);
    host->click(2);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(settings.selectionColor, Settings().selectionColor);
    EXPECT_EQ(fileText(userFile()), file);

    // The same pick then OK keeps the flag byte and stores the colour.
    settings.selectionColor = int(0x7F000000u | 0xFF7F00);
    open();
    host->click(1127);
    host->click(1);
    EXPECT_EQ(unsigned(settings.selectionColor), 0x7F123456u);
}

TEST_F(OptionsDialogTest, theToolkitDialogShowsNoneForAnUnstoredLanguage)
{
    // The toolkit keeps a radio checked; the hidden one stands for none.
    wxDialog window(nullptr, wxID_ANY, "Options");
    UiWxControlHost toolkit(&window, *UiDialogTemplates::find(117));
    // Language 9 matches none of the radios. The toolkit needs one radio checked, so the hidden
    // 1256 is, and the visible group reads -1.
    settings.language = 9;
    UiOptionsDialog options(toolkit, settings, 0, 9);
    options.initDialog();
    EXPECT_EQ(toolkit.radioIndex(1000), -1);
    EXPECT_EQ(toolkit.radioIndex(1256), 1);
    EXPECT_EQ(toolkit.text(1258), "2");
    EXPECT_EQ(toolkit.selection(1292), 2);
    // Reading the controls back yields language -1 rather than 9.
    ASSERT_TRUE(options.exchange(true));
    EXPECT_EQ(options.language, -1);
}
