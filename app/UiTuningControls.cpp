/*
 * Edits a fretboard tuning (how many strings, each string's letter and octave, and the fret count)
 * on the controls of a host, and keeps the preset list matched to it. init fills the lists and
 * pushes the starting tuning into the controls. notified routes each control change to the tuning,
 * and exchange copies between the controls and the tuning, keeping the result only when every
 * field passes, then shows the used strings, enables plus and minus and reselects the preset. The
 * preset list holds a custom entry only while the tuning matches no preset. The changed callback
 * runs after each user edit that is taken.
 */
#include "app/UiTuningControls.h"

#include "app/UiDataExchange.h"
#include "foundation/BcStringResources.h"
#include "panels/UiPropertiesDlg.h"

#include <algorithm>

// Control ids by string index; the label, letter and octave tables share that order.
const int UiTuningControls::labelIds[FretboardTuning::maxStrings] = {1355, 1356, 1357, 1358, 1370, 1371, 1372, 1373};
const int UiTuningControls::letterIds[FretboardTuning::maxStrings] = {1347, 1348, 1349, 1350, 1351, 1352, 1366, 1368};
const int UiTuningControls::octaveIds[FretboardTuning::maxStrings] = {1359, 1360, 1361, 1362, 1363, 1364, 1367, 1369};

namespace {

// A string resource as UTF-8 text.
std::string tuningText(unsigned id)
{
    return BcStringResources::current().loadString(id).toNarrow(BcString::utf8CodePage);
}

constexpr unsigned customNameId = 10111;

}

UiTuningControls::UiTuningControls(UiControlHost& host) : host(host) {}

// One name per preset in preset order, so a list index is the preset index; the custom name, when
// asked for, comes last.
std::vector<std::string> UiTuningControls::presetNames(bool withCustom) const
{
    std::vector<std::string> names;
    for (int i = 0; i < FretboardTuning::presetCount; ++i)
        names.push_back(tuningText(FretboardTuning::presetNameId(i)));
    if (withCustom)
        names.push_back(tuningText(customNameId));
    return names;
}

void UiTuningControls::init(const FretboardTuning& start)
{
    host.setItems(presetList, presetNames(true));
    // A string's pitch is the index of its letter here, as exchange reads the list index into
    // pitch.
    static const char* const letters[FretboardTuning::letterCount] = {
        "A",   "B",   "C",   "D",   "E",   "F",   "G",   "A b", "B b", "C b", "D b",
        "E b", "F b", "G b", "A #", "B #", "C #", "D #", "E #", "F #", "G #"};
    const std::vector<std::string> letterItems(letters, letters + FretboardTuning::letterCount);
    std::vector<std::string> octaveItems;
    // Octaves 0 to maxOctave, so an item's index is its octave.
    for (int octave = 0; octave <= FretboardTuning::maxOctave; ++octave)
        octaveItems.push_back(std::to_string(octave));
    for (int s = 0; s < FretboardTuning::maxStrings; ++s) {
        host.setItems(letterIds[s], letterItems);
        host.setItems(octaveIds[s], octaveItems);
    }
    host.setTextLimit(fretsEdit, 2);
    host.setRange(fretsUpDown, 1, fretLimit);
    tuning = start;
    // No preset is assumed until the first exchange works it out from the tuning.
    presetIndex = -1;
    exchange(false);
    initialised = true;
}

bool UiTuningControls::exchange(bool fromControls)
{
    UiDataExchange dx(host, fromControls);
    return exchange(dx);
}

bool UiTuningControls::exchange(UiDataExchange& dx)
{
    // Work is done on copies, so a refused field leaves tuning and presetIndex as they were.
    FretboardTuning edited = tuning;
    int preset = presetIndex;
    dx.listIndex(presetList, preset);
    int frets = edited.frets;
    // A count that is not one value shows UiPropertiesDlg::various and is never read; with
    // checksFields the box must hold 1 to fretLimit; otherwise one or two digits are taken and
    // anything else keeps the old count.
    if (fretsMixed) {
        if (!dx.fromControls())
            host.setText(fretsEdit, UiPropertiesDlg::various);
    } else if (checksFields) {
        dx.unsignedInteger(fretsEdit, frets);
        dx.range(fretsEdit, frets, 1, fretLimit);
    } else if (!dx.fromControls()) {
        host.setText(fretsEdit, std::to_string(frets));
    } else {
        const std::string typed = host.text(fretsEdit);
        if (!typed.empty() && typed.size() <= 2 && std::all_of(typed.begin(), typed.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            frets = std::stoi(typed);
    }
    for (int s = 0; s < FretboardTuning::maxStrings; ++s) {
        dx.listIndex(letterIds[s], edited.pitch[s]);
        dx.listIndex(octaveIds[s], edited.octave[s]);
    }
    if (!dx.ok())
        return false;
    edited.frets = frets;
    tuning = edited;
    presetIndex = preset;
    // Strings past the count are hidden and their labels disabled; while stringsMixed all of them
    // are, and plus and minus are off.
    const int strings = tuning.strings;
    for (int s = 0; s < FretboardTuning::maxStrings; ++s) {
        const bool used = !stringsMixed && s < strings;
        host.enable(labelIds[s], used);
        host.show(letterIds[s], used);
        host.show(octaveIds[s], used);
    }
    host.enable(plusButton, !stringsMixed && strings < FretboardTuning::maxStrings);
    host.enable(minusButton, !stringsMixed && strings > minStrings);
    updatePresetSelection();
    return true;
}

bool UiTuningControls::updatePresetSelection()
{
    const int before = presetIndex;
    // Strings past the count are not part of the tuning: a mixed one there
    // does not hide the preset the used strings make.
    bool unset = stringsMixed || fretsMixed;
    // Any used string with a pitch or octave below 0 leaves no preset selected.
    for (int s = 0; s < tuning.strings && s < FretboardTuning::maxStrings; ++s)
        unset = unset || tuning.pitch[s] < 0 || tuning.octave[s] < 0;
    if (unset) {
        presetIndex = -1;
    } else {
        const int preset = FretboardTuning::presetIndex(tuning);
        // A tuning no preset makes selects the custom entry.
        presetIndex = preset >= 0 ? preset : customIndex;
    }
    // The list is remade only when the custom entry must appear or go.
    const int items = host.itemCount(presetList);
    if (presetIndex != customIndex && items > FretboardTuning::presetCount)
        host.setItems(presetList, presetNames(false));
    else if (presetIndex == customIndex && items == FretboardTuning::presetCount)
        host.setItems(presetList, presetNames(true));
    // Remaking the list clears its selection: it is set again either way.
    host.setSelection(presetList, presetIndex);
    return presetIndex != before;
}

void UiTuningControls::choosePreset(int index)
{
    // The preset's strings; those past its count keep what they held.
    const FretboardTuning chosen = FretboardTuning::preset(index);
    // The fret count is the preset's too, and both counts stop being mixed.
    tuning.strings = chosen.strings;
    for (int s = 0; s < chosen.strings; ++s) {
        tuning.pitch[s] = chosen.pitch[s];
        tuning.octave[s] = chosen.octave[s];
    }
    tuning.frets = chosen.frets;
    stringsMixed = false;
    fretsMixed = false;
}

void UiTuningControls::userChanged()
{
    if (changed)
        changed();
}

bool UiTuningControls::notified(int id, UiControlHost::Notification what)
{
    if (id == presetList && what == UiControlHost::selectionChanged) {
        const int chosen = host.selection(presetList);
        // Reselecting the shown entry does nothing.
        if (chosen == presetIndex)
            return true;
        // Picking the custom entry changes nothing; the exchange below puts back the selection the
        // tuning makes, and only a real preset is reported as a change.
        const bool isPreset = chosen >= 0 && chosen < FretboardTuning::presetCount;
        if (isPreset)
            choosePreset(chosen);
        exchange(false);
        if (isPreset)
            userChanged();
        return true;
    }
    for (int s = 0; s < FretboardTuning::maxStrings; ++s) {
        if ((id == letterIds[s] || id == octaveIds[s]) && what == UiControlHost::selectionChanged) {
            // A letter or octave change is reported only when the exchange takes it.
            if (exchange(true))
                userChanged();
            return true;
        }
    }
    if (id == plusButton && what == UiControlHost::clicked) {
        if (!stringsMixed && tuning.strings < FretboardTuning::maxStrings) {
            // The new string shows the letter and octave it held before it was removed.
            ++tuning.strings;
            exchange(false);
            userChanged();
        }
        return true;
    }
    if (id == minusButton && what == UiControlHost::clicked) {
        if (!stringsMixed && tuning.strings > minStrings) {
            --tuning.strings;
            exchange(false);
            userChanged();
        }
        return true;
    }
    if (id == fretsEdit && what == UiControlHost::textChanged) {
        fretsChanged();
        return true;
    }
    // Notifications from the up-down are claimed and otherwise ignored; other ids report false so
    // the caller can handle them.
    return id == fretsUpDown;
}

void UiTuningControls::fretsChanged()
{
    if (!initialised)
        return;
    // Typing a count ends a mixed one; non-digits are dropped, so "1a2" becomes "12", and the box
    // is rewritten only when something was dropped.
    fretsMixed = false;
    const std::string typed = host.text(fretsEdit);
    std::string digits;
    for (char c : typed)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits != typed)
        host.setText(fretsEdit, digits);
    // A count the neck cannot have waits for OK to be refused; the letters
    // and octaves are taken meanwhile.
    if (digits.empty() || digits.size() > 2 || std::stoi(digits) < 1)
        return;
    if (exchange(true))
        userChanged();
}
