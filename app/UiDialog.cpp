/*
 * Gives the program's dialogs a common base. The constructor sets the application icon and hooks
 * the keys so that Escape or Enter closes a dialog that has no OK or Cancel button.
 * loadScaledBitmap paints a picture resource at the display scale into a picture control.
 */
#include "app/UiDialog.h"

#include "app/UiImages.h"
#include "platform/gui/UiScale.h"

#include <wx/anybutton.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/statbmp.h>

UiDialog::UiDialog(wxWindow* parent, unsigned templateId, const wxString& title)
    : wxDialog(parent, wxID_ANY, title), dialogTemplate(templateId)
{
    wxIcon icon = UiImages::icon(128);
    if (icon.IsOk())
        SetIcon(icon);
    closeWithKeys(*this);
}

void UiDialog::closeWithKeys(wxDialog& dialog)
{
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool escape = key == WXK_ESCAPE;
        const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
        // With those buttons the toolkit's own handling presses them.
        if ((!escape && !enter) || event.HasAnyModifiers() || dialog.FindWindow(wxID_OK) ||
            dialog.FindWindow(wxID_CANCEL) || (enter && dynamic_cast<wxAnyButton*>(wxWindow::FindFocus()))) {
            event.Skip();
            return;
        }
        // Outside a modal loop there is no return code to set, so the dialog is closed instead.
        const int answer = escape ? wxID_CANCEL : wxID_OK;
        if (dialog.IsModal())
            dialog.EndModal(answer);
        else
            dialog.Close();
    });
}

bool UiDialog::loadScaledBitmap(int controlId, unsigned bitmapId)
{
    wxStaticBitmap* control = wxDynamicCast(FindWindow(controlId), wxStaticBitmap);
    if (!control)
        return false;
    double s = UiScale::s();
    wxSize size = control->GetSize();
    // Example: a 100 by 40 control at scale 1.5 gets a 150 by 60 bitmap; a control of zero size
    // gives false before anything is drawn.
    int width = int(size.x * s);
    int height = int(size.y * s);
    if (width <= 0 || height <= 0)
        return false;
    wxBitmap target(width, height, 24);
    {
        // The memory DC lives in its own block so that it releases target before SetBitmap uses
        // it.
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxBitmap picture = UiImages::bitmap(bitmapId);
        if (picture.IsOk()) {
            wxImage image = picture.ConvertToImage();
            image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
            dc.DrawBitmap(wxBitmap(image), 0, 0, true);
        }
    }
    control->SetBitmap(target);
    // A missing picture still leaves the white ground in the control.
    return UiImages::bitmap(bitmapId).IsOk();
}
