/*
 * Lets the user choose a transposition: to a key, by an interval or by a count of semitones, in a
 * direction, and whether key signatures change and double accidentals are used. run copies an
 * EdContext::TransposeChoice into the dialog's fields with load, and initDialog fills the lists
 * and pushes the fields into the controls through exchange. After that, each control notification
 * reaches notified, which keeps only the mode's own control shown and the direction in step with
 * the sign of the semitones. OK closes the dialog through the onEnd callback only when the
 * controls pass the exchange, and run writes the fields back with store only when confirmed. With
 * a driver set, the same dialog runs on a control host held in memory instead of a window.
 */
#include "app/UiTransposeDialog.h"

#include "app/Quorvane.h"
#include "app/UiBitmapComboBox.h"
#include "app/UiDataExchange.h"
#include "app/UiDialog.h"
#include "app/UiImages.h"
#include "app/UiMainFrame.h"
#include "app/UiMemoryControlHost.h"
#include "app/UiWxControlHost.h"
#include "foundation/BcStringResources.h"
#include "platform/gui/UiScale.h"

#include <wx/bitmap.h>
#include <wx/image.h>

namespace {

// When set, run hands the dialog and a memory control host to this instead of showing a window;
// setDriver replaces it.
UiTransposeDialog::Driver driver;

// The entries of a string resource split at each semicolon: an empty string gives none, and a
// trailing semicolon gives a last empty entry, so "C;G;" gives "C", "G" and "".
std::vector<std::string> splitEntries(unsigned id)
{
    std::string all = BcStringResources::current().loadString(id).toNarrow(BcString::utf8CodePage);
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= all.size() && !all.empty()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        entries.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Ids of the interval and semitones mode radios, compared in notified alongside toKeyRadio.
enum
{
    intervalRadio = 1070,
    semitonesRadio = 1001,
};

}

UiTransposeDialog::UiTransposeDialog(UiControlHost& host, UiBitmapComboBox* keyCombo) : host(host), keyCombo(keyCombo)
{
}

std::vector<std::string> UiTransposeDialog::keyEntries()
{
    return splitEntries(10089);
}

std::vector<std::string> UiTransposeDialog::intervalEntries()
{
    return splitEntries(10090);
}

// The two flags become 1 or 0, the values the check boxes exchange.
void UiTransposeDialog::load(const EdContext::TransposeChoice& choice)
{
    mode = choice.mode;
    key = choice.keyEntry;
    interval = choice.intervalEntry;
    semitones = choice.semitones;
    direction = choice.direction;
    changeKeySignatures = choice.changeKeySignatures ? 1 : 0;
    doubleAccidentals = choice.useDoubleAccidentals ? 1 : 0;
}

void UiTransposeDialog::store(EdContext::TransposeChoice& choice) const
{
    choice.mode = mode;
    choice.keyEntry = key;
    choice.intervalEntry = interval;
    choice.semitones = semitones;
    choice.direction = direction;
    choice.changeKeySignatures = changeKeySignatures == 1;
    choice.useDoubleAccidentals = doubleAccidentals == 1;
}

void UiTransposeDialog::initDialog()
{
    // Loaded before the branch, as both the picture combo and the plain list take them.
    std::vector<std::string> keys = keyEntries();
    // Only the window run passes a picture combo; the memory host gets the key names as plain list
    // items.
    if (keyCombo) {
        int h = int(42 * UiScale::s());
        keyCombo->imageWidth = h;
        keyCombo->itemHeight = h;
        keyCombo->recolourMode = 1;
        keyCombo->keyColour = UiBitmapComboBox::white;
        keyCombo->Clear();
        for (const std::string& text : keys) {
            // Each item's picture is chosen by its own index, the item count before it is added.
            wxBitmap picture = UiImages::bitmap(keyPicture(int(keyCombo->GetCount())));
            keyCombo->addItem(wxString::FromUTF8(text), picture.IsOk() ? picture.ConvertToImage() : wxImage());
        }
        // The combo is made at least one item tall so the key pictures are not cut.
        wxSize size = keyCombo->GetSize();
        if (size.y < h)
            keyCombo->SetSize(size.x, h);
    } else {
        host.setItems(keyList, keys);
    }
    host.setItems(intervalList, intervalEntries());
    host.setRange(semitonesUpDown, -12, 12);
    // initialized is set only after this first exchange, so onSemitonesChanged ignores the text
    // the exchange itself puts in the box.
    exchange(false);
    initialized = true;
    host.setHandler([this](int id, UiControlHost::Notification what) { notified(id, what); });
}

bool UiTransposeDialog::exchange(bool fromControls)
{
    bool ok = false;
    {
        UiDataExchange dx(host, fromControls);
        dx.radio(toKeyRadio, mode);
        dx.listIndex(keyList, key);
        dx.listIndex(intervalList, interval);
        dx.integer(semitonesEdit, semitones);
        // Typed counts from -32 to 32 pass, wider than the -12 to 12 the up-down steps through.
        dx.range(semitonesEdit, semitones, -32, 32);
        dx.radio(upRadio, direction);
        dx.check(keySignaturesCheck, changeKeySignatures);
        dx.check(doubleAccidentalsCheck, doubleAccidentals);
        ok = dx.ok();
    }
    // Mode 0 shows the key list, 1 the interval list, 2 the semitones box and its up-down; this
    // follows mode even when the exchange failed.
    host.show(keyList, mode == 0);
    host.show(intervalList, mode == 1);
    host.show(semitonesEdit, mode == 2);
    host.show(semitonesUpDown, mode == 2);
    return ok;
}

// The automatic direction radio shows only in key mode. Entering key mode shows it and selects
// automatic; leaving it hides it and turns automatic into up, or into down for a negative count in
// semitone mode, so -3 semitones gives down.
void UiTransposeDialog::onModeChanged()
{
    exchange(true);
    bool autoShown = host.isShown(autoRadio);
    if (mode == 0) {
        if (!autoShown) {
            host.show(autoRadio, true);
            direction = automatic;
            exchange(false);
        }
    } else if (autoShown) {
        host.show(autoRadio, false);
        if (direction == automatic)
            direction = mode == 2 && semitones < 0 ? down : up;
        exchange(false);
    } else if (mode == 2) {
        int wanted = semitones < 0 ? down : up;
        if (wanted != direction) {
            direction = wanted;
            exchange(false);
        }
    }
}

void UiTransposeDialog::onSemitonesChanged()
{
    if (!initialized)
        return;
    // A count being typed that has no digit yet is not refused: the
    // refusal would select the text, and the next digit would replace the
    // minus sign, so -5 could never be typed.
    const std::string typed = host.text(semitonesEdit);
    if (typed.empty() || typed == "-")
        return;
    // A refused count, such as one out of range, leaves the direction as it was.
    if (!exchange(true))
        return;
    // The direction follows the sign; a count of 0 counts as up.
    int wanted = semitones < 0 ? down : up;
    if (wanted != direction) {
        direction = wanted;
        exchange(false);
    }
}

void UiTransposeDialog::onDirectionChanged()
{
    if (!exchange(true) || mode != 2)
        return;
    // In semitone mode a direction against the sign flips the count: choosing up with -5 makes it
    // 5.
    if ((direction == up && semitones < 0) || (direction == down && semitones > 0)) {
        semitones = -semitones;
        exchange(false);
    }
}

bool UiTransposeDialog::ok()
{
    // A refused exchange keeps the dialog open; otherwise ending(true) closes it.
    if (!exchange(true))
        return false;
    if (ending)
        ending(true);
    return true;
}

void UiTransposeDialog::notified(int id, UiControlHost::Notification what)
{
    // Text changes matter only for the semitones box; notifications other than text changes and
    // clicks are ignored.
    if (what == UiControlHost::textChanged) {
        if (id == semitonesEdit)
            onSemitonesChanged();
        return;
    }
    if (what != UiControlHost::clicked)
        return;
    if (id == toKeyRadio || id == intervalRadio || id == semitonesRadio)
        onModeChanged();
    else if (id == upRadio || id == downRadio)
        onDirectionChanged();
    else if (id == okButton)
        ok();
    else if (id == cancelButton && ending)
        ending(false);
}

void UiTransposeDialog::setDriver(Driver newDriver)
{
    driver = std::move(newDriver);
}

bool UiTransposeDialog::run(EdContext::TransposeChoice& choice)
{
    // No layout, or no application in the window path, gives false and leaves choice untouched.
    const UiDialogTemplate* layout = UiDialogTemplates::find(templateId);
    if (!layout)
        return false;
    bool confirmed = false;
    if (driver) {
        UiMemoryControlHost host(*layout);
        UiTransposeDialog dialog(host);
        dialog.load(choice);
        // confirmed stays false unless the driver reaches OK or the ending callback gets true.
        dialog.onEnd([&confirmed](bool answer) { confirmed = answer; });
        dialog.initDialog();
        driver(dialog, host);
        if (confirmed)
            dialog.store(choice);
        return confirmed;
    }
    if (!Quorvane::exists())
        return false;
    Quorvane& app = Quorvane::instance();
    UiDialog window(app.mainFrame(), templateId, app.shellText("dialog 122", layout->caption));
    // Control texts are translated through the application while it exists, else the English text
    // is used as it is.
    UiWxControlHost host(&window, *layout, [](const char* context, const char* english) {
        return Quorvane::exists() ? Quorvane::instance().shellText(context, english) : wxString::FromUTF8(english);
    });
    UiTransposeDialog dialog(host, static_cast<UiBitmapComboBox*>(host.window(keyList)));
    dialog.load(choice);
    // OK and Cancel end the modal loop with wxID_OK or wxID_CANCEL.
    dialog.onEnd([&window](bool answer) { window.EndModal(answer ? wxID_OK : wxID_CANCEL); });
    dialog.initDialog();
    window.SetClientSize(host.fittedClientSize(&window));
    window.CentreOnParent();
    confirmed = window.ShowModal() == wxID_OK;
    if (confirmed)
        dialog.store(choice);
    return confirmed;
}
