/*
 * Binds a Settings object to the options dialog's controls through a UiControlHost. Dialog state
 * lives in plain int members; exchange moves it between members and controls in either direction,
 * validating when it reads. initDialog fills the members from the settings and pushes them out,
 * and control clicks reach notified, which rereads, picks colours, restores defaults or commits.
 * ok writes the members back into the settings and saves them. Each colour setting packs a flag
 * byte above a 24-bit colour, and the dialog splits the two into colors and flags.
 */
#include "app/UiOptionsDialog.h"

#include "app/Quorvane.h"
#include "app/Settings.h"
#include "app/UiColorCtrl.h"
#include "app/UiDataExchange.h"
#include "app/UiDialog.h"
#include "app/UiMainFrame.h"
#include "app/UiWxControlHost.h"
#include "commands/EdFileCommands.h"
#include "foundation/BcStringResources.h"
#include "platform/PlPaths.h"
#include "platform/gui/UiMessageBoxes.h"

namespace {

// "The file %ls could not be written."
constexpr unsigned settingsNotWrittenString = 10116;

// Ids of the controls in the dialog's layout, as the host addresses them in every exchange, enable
// and notification call.
enum Control
{
    languageGroup = 1000,
    panGroup = 1256,
    dragEdit = 1251,
    chordEdit = 1253,
    textureCheck = 1086,
    antialiasingList = 1292,
    autoSaveCheck = 1085,
    minutesEdit = 1258,
    minutesUpDown = 1343,
    updatesCheck = 1084,
    defaultsButton = 1252,
    okButton = 1,
    cancelButton = 2,
};

// One picker shared by every dialog in the file; setColorPicker swaps it, and a null swap puts the
// toolkit picker back.
UiOptionsDialog::ColorPicker picker = &UiColorCtrl::pickWithToolkit;

// Index i maps to the same setting that swatchIds[i] shows; callers keep i in 0..4, which each
// loop here does.
int* colorSetting(Settings& settings, int index)
{
    int* fields[5] = {&settings.backgroundColor, &settings.paperDefaultColor, &settings.selectionColor,
                      &settings.selectionVoice2Color, &settings.playingColor};
    return fields[index];
}

}

// Swatch i displays colors[i], so this order must match the field order in colorSetting.
const int UiOptionsDialog::swatchIds[5] = {1268, 1126, 1127, 1129, 1128};

UiOptionsDialog::UiOptionsDialog(UiControlHost& host, Settings& settings, int runningLanguage, int installedLanguage)
    : host(host), settings(settings), runningLanguage(runningLanguage), installedLanguage(installedLanguage)
{
}

// Returns the picker it replaces, so a caller can put it back later.
UiOptionsDialog::ColorPicker UiOptionsDialog::setColorPicker(ColorPicker newPicker)
{
    ColorPicker old = picker;
    picker = newPicker ? newPicker : &UiColorCtrl::pickWithToolkit;
    return old;
}

void UiOptionsDialog::initDialog()
{
    // Every member gets a defined value, language from the installed one, before the current
    // settings overwrite the ones copied below.
    restoreDefaults();
    language = settings.language;
    panButton = settings.useRightButtonToPan ? 1 : 0;
    dragThreshold = settings.dragThreshold;
    chordThreshold = settings.chordThreshold;
    for (int i = 0; i < 5; ++i) {
        // The top byte is kept apart as the flag and the rest as the colour: 0x01FF8000 gives
        // colour 0xFF8000 and flag 1.
        unsigned value = unsigned(*colorSetting(settings, i));
        colors[i] = int(value & 0xFFFFFF);
        flags[i] = int(value >> 24);
    }
    antialiasing = settings.antialiasing;
    autoSave = settings.autoSave ? 1 : 0;
    autoSaveMinutes = settings.autoSaveMinutes;
    checkForUpdates = settings.checkForUpdates ? 1 : 0;
    exchange(false);

    std::vector<std::string> levels;
    // The three level names go into the list in order, so the selected index is the stored
    // antialiasing value.
    for (unsigned id : {10077u, 10078u, 10079u})
        levels.push_back(BcStringResources::current().loadString(id).toNarrow(BcString::utf8CodePage));
    host.setItems(antialiasingList, levels);
    host.setSelection(antialiasingList, antialiasing);
    host.setRange(minutesUpDown, 1, 10);
    // The handler goes in only after the controls hold their values, so filling them does not
    // trigger notified.
    host.setHandler([this](int id, UiControlHost::Notification what) { notified(id, what); });
}

// With fromControls true, reads controls into members and range-checks them; with false, writes
// members into controls. Returns dx.ok(), which the callers use to refuse the next step.
bool UiOptionsDialog::exchange(bool fromControls)
{
    UiDataExchange dx(host, fromControls);
    dx.radio(languageGroup, language);
    dx.radio(panGroup, panButton);
    dx.unsignedInteger(dragEdit, dragThreshold);
    dx.range(dragEdit, dragThreshold, 1, Settings::maxDragThreshold);
    dx.unsignedInteger(chordEdit, chordThreshold);
    dx.range(chordEdit, chordThreshold, 0, Settings::maxChordThreshold);
    // Swatches are painted only when writing, and only if the fields before them passed.
    if (dx.ok() && !fromControls)
        for (int i = 0; i < 5; ++i)
            host.setColor(swatchIds[i], colors[i]);
    // The texture check stands for the flag of colour 1. Reading keeps a non-zero flag as it is,
    // sets 1 when newly checked and 0 when unchecked: flag 3 checked stays 3, flag 0 checked
    // becomes 1.
    int texture = flags[1] != 0 ? 1 : 0;
    dx.check(textureCheck, texture);
    if (dx.ok() && fromControls)
        flags[1] = texture == 1 ? (flags[1] != 0 ? flags[1] : 1) : 0;
    dx.listIndex(antialiasingList, antialiasing);
    dx.check(autoSaveCheck, autoSave);
    dx.unsignedInteger(minutesEdit, autoSaveMinutes);
    dx.range(minutesEdit, autoSaveMinutes, 1, 10);
    dx.check(updatesCheck, checkForUpdates);
    // A failed field leaves the enabling as it was.
    if (dx.ok())
        enableMinutes();
    return dx.ok();
}

void UiOptionsDialog::enableMinutes()
{
    host.enable(minutesEdit, autoSave == 1);
    host.enable(minutesUpDown, autoSave == 1);
}

// Defaults come from a default-built Settings, except language, which is the installed language;
// every flag is cleared, so the texture check shows unchecked.
void UiOptionsDialog::restoreDefaults()
{
    Settings defaults;
    language = installedLanguage;
    panButton = defaults.useRightButtonToPan ? 1 : 0;
    dragThreshold = defaults.dragThreshold;
    chordThreshold = defaults.chordThreshold;
    for (int i = 0; i < 5; ++i) {
        colors[i] = *colorSetting(defaults, i) & 0xFFFFFF;
        flags[i] = 0;
    }
    antialiasing = defaults.antialiasing;
    autoSave = defaults.autoSave ? 1 : 0;
    autoSaveMinutes = defaults.autoSaveMinutes;
    checkForUpdates = defaults.checkForUpdates ? 1 : 0;
    exchange(false);
}

void UiOptionsDialog::pickColor(int index)
{
    // Controls are read first, so that the exchange(false) after picking does not overwrite what
    // the user typed; an invalid field stops the picker from opening.
    if (index < 0 || index >= 5 || !exchange(true))
        return;
    int color = colors[index];
    // The picker edits color in place and returns false when the user cancels, which leaves the
    // swatch as it was.
    if (!picker(color))
        return;
    colors[index] = color & 0xFFFFFF;
    exchange(false);
}

// Commits on valid input only: false keeps the dialog open with the settings untouched.
bool UiOptionsDialog::ok()
{
    if (!exchange(true))
        return false;
    bool languageChanged = language != settings.language;
    settings.language = language;
    settings.useRightButtonToPan = panButton == 1;
    // The unsigned compare also turns away negative values, because -1 becomes a very large
    // number.
    if (unsigned(dragThreshold) <= unsigned(Settings::maxDragThreshold))
        settings.dragThreshold = dragThreshold;
    if (unsigned(chordThreshold) <= unsigned(Settings::maxChordThreshold))
        settings.chordThreshold = chordThreshold;
    for (int i = 0; i < 5; ++i)
        *colorSetting(settings, i) = int((unsigned(flags[i] & 0xFF) << 24) | (unsigned(colors[i]) & 0xFFFFFF));
    settings.antialiasing = antialiasing;
    settings.autoSave = autoSave == 1;
    settings.autoSaveMinutes = autoSaveMinutes;
    settings.checkForUpdates = checkForUpdates == 1;
    if (!settings.save()) {
        // The values hold for this run; the user hears that the file did not
        // take them, and why when it is read-only or no regular file.
        const BcString path = BcString::fromFileName(PlPaths::userSettingsFile().c_str());
        const BcString text = EdFileCommands::writeFailureText(path, settingsNotWrittenString);
        UiMessageBoxes::current().information(wxString::FromUTF8(text.toNarrow(BcString::utf8CodePage)), "Quorvane");
    }
    // Shown only when the saved language changed and differs from the running one; changing back
    // to the running language shows nothing.
    if (languageChanged && language != runningLanguage)
        UiMessageBoxes::current().information(wxString::FromUTF8(languageChangeMessage(language)), "Quorvane");
    return true;
}

// UTF-8 text for language ids 1 to 3, and English for any other id.
const char* UiOptionsDialog::languageChangeMessage(int language)
{
    switch (language) {
    case 1:
        return "Le changement de la langue sera pris en compte lorsque vous red\xC3\xA9marrez Quorvane";
    case 2:
        return "El cambio de idioma se aplicar\xC3\xA1 cuando reinicie Quorvane";
    case 3:
        return "El canvi d'idioma s'aplicar\xC3\xA0 quan reinic\xC3\xAFis Quorvane";
    default:
        return "The language change will take effect when you restart Quorvane";
    }
}

void UiOptionsDialog::notified(int id, UiControlHost::Notification what)
{
    if (what != UiControlHost::clicked)
        return;
    // Rereading after the auto-save check is clicked runs enableMinutes, so the minutes controls
    // follow the check at once.
    if (id == autoSaveCheck) {
        exchange(true);
        return;
    }
    for (int i = 0; i < 5; ++i) {
        if (swatchIds[i] == id) {
            pickColor(i);
            return;
        }
    }
    if (id == defaultsButton) {
        restoreDefaults();
    } else if (id == okButton) {
        // ending runs only after a successful ok, so a failed validation or a missing callback
        // leaves the window open.
        if (ok() && ending)
            ending(true);
    } else if (id == cancelButton) {
        if (ending)
            ending(false);
    }
}

// Returns without showing anything when the layout template is not found. The host's text lookup
// falls back to the English text when no application instance exists.
void UiOptionsDialog::run(Quorvane& app)
{
    const UiDialogTemplate* layout = UiDialogTemplates::find(templateId);
    if (!layout)
        return;
    UiDialog window(app.mainFrame(), templateId, app.shellText("dialog 117", layout->caption));
    UiWxControlHost host(&window, *layout, [](const char* context, const char* english) {
        return Quorvane::exists() ? Quorvane::instance().shellText(context, english) : wxString::FromUTF8(english);
    });
    UiOptionsDialog dialog(host, app.settings, app.interfaceLanguage, Quorvane::readInstallLanguage());
    // The end callback is registered before initDialog installs the handler that may call it.
    dialog.onEnd([&window](bool confirmed) { window.EndModal(confirmed ? wxID_OK : wxID_CANCEL); });
    dialog.initDialog();
    // The window is sized after the controls are filled, so it fits them.
    window.SetClientSize(host.fittedClientSize(&window));
    window.CentreOnParent();
    window.ShowModal();
}
