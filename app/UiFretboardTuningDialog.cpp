/*
 * A modal dialog that edits the fretboard's tuning. run builds the window and control host from
 * the dialog template, tuningControls fill the controls and read them back, and a confirmed end
 * applies the read tuning through the apply callback.
 */
#include "app/UiFretboardTuningDialog.h"

#include "app/Quorvane.h"
#include "app/UiDialog.h"
#include "app/UiMainFrame.h"
#include "app/UiWxControlHost.h"
#include "panels/UiFretboard.h"

UiFretboardTuningDialog::UiFretboardTuningDialog(UiControlHost& host, Apply apply)
    : host(host), tuningControls(host), apply(std::move(apply))
{
}

void UiFretboardTuningDialog::initDialog(const FretboardTuning& start)
{
    tuningControls.init(start);
    host.setHandler([this](int id, UiControlHost::Notification what) { notified(id, what); });
}

bool UiFretboardTuningDialog::ok()
{
    // Reading the controls failed, so the dialog stays open.
    if (!tuningControls.exchange(true))
        return false;
    FretboardTuning tuning = tuningControls.tuning;
    // Only the copy is trimmed; the controls' tuning keeps its strings.
    tuning.clearUnusedStrings();
    if (apply)
        apply(tuning);
    return true;
}

void UiFretboardTuningDialog::notified(int id, UiControlHost::Notification what)
{
    // The tuning controls answer their own notifications first, and past them only clicks matter:
    // id 1 ends the dialog confirmed once ok() succeeds, and id 2 ends it unconfirmed.
    if (tuningControls.notified(id, what) || what != UiControlHost::clicked)
        return;
    if (id == 1) {
        if (ok() && ending)
            ending(true);
    } else if (id == 2) {
        if (ending)
            ending(false);
    }
}

void UiFretboardTuningDialog::run(Quorvane& app, UiFretboard& fretboard)
{
    const UiDialogTemplate* layout = UiDialogTemplates::find(templateId);
    if (!layout)
        return;
    UiDialog window(app.mainFrame(), templateId, app.shellText("dialog 127", layout->caption));
    UiWxControlHost host(&window, *layout, [](const char* context, const char* english) {
        return Quorvane::exists() ? Quorvane::instance().shellText(context, english) : wxString::FromUTF8(english);
    });
    // The fretboard is captured by reference, which holds because the dialog lives only within
    // this call.
    UiFretboardTuningDialog dialog(host, [&fretboard](const FretboardTuning& tuning) { fretboard.setTuning(tuning); });
    dialog.onEnd([&window](bool confirmed) { window.EndModal(confirmed ? wxID_OK : wxID_CANCEL); });
    dialog.initDialog(fretboard.tuning());
    window.SetClientSize(host.fittedClientSize(&window));
    window.CentreOnParent();
    window.ShowModal();
}
