/*
 * Shows the back-side card, a dialog laid over the main frame's screen area that holds a picture,
 * a name line and a credit line, each centred across the card. The texts come from the dialog text
 * table and are translated through the running application when there is one. The credit's
 * placeholders are filled, among them the version taken from the application's version numbers.
 * place works only from measured sizes and the scale, so the constructor first builds and measures
 * the controls, then moves them. A click on the card or any of its controls, or a closing key,
 * ends it.
 */
#include "app/UiBackSideDialog.h"

#include "app/Quorvane.h"
#include "app/UiDialog.h"
#include "app/UiDialogTemplates.h"
#include "app/UiImages.h"
#include "app/UiMainFrame.h"
#include "app/UiTexts.h"
#include "platform/gui/UiScale.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

wxString cardText(const char* context)
{
    // A missing text becomes empty rather than a null pointer handed on to translation.
    const char* english = UiTexts::dialogText(context);
    if (!english)
        english = "";
    // Without an application object the untranslated text is shown.
    return Quorvane::exists() ? Quorvane::instance().shellText(context, english) : wxString::FromUTF8(english);
}

wxFont cardFont(int pixelHeight)
{
    // Liberation Sans has the metrics of the font the card was drawn for.
    wxFont font(wxFontInfo(wxSize(0, pixelHeight)).FaceName("Liberation Sans"));
    // When that face cannot be made, a generic sans-serif family of the same pixel height is used
    // instead.
    if (!font.IsOk())
        font = wxFont(wxFontInfo(wxSize(0, pixelHeight)).Family(wxFONTFAMILY_SWISS));
    return font;
}

// What the label's text takes in the label's own font: its best size may
// still be the one of the font it was made with.
wxSize labelSize(wxStaticText* label)
{
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetMultiLineTextExtent(label->GetLabel(), &width, &height);
    wxSize best = label->GetBestSize();
    // Each axis takes the larger of the measured extent and the best size, so the label is never
    // smaller than either.
    return wxSize(std::max(width, best.x), std::max(height, best.y));
}

}

// Works from the bottom up: the credit sits 10*s above the card's bottom edge, the name 20*s above
// the credit, and the picture is centred vertically in the space above the name. Example at s = 1
// on a 600x400 card with a 200x20 credit, a 300x40 name and a 300x100 picture: credit at (200,
// 370), name at (150, 310), picture at (150, 105).
UiBackSideDialog::Layout UiBackSideDialog::place(const wxSize& card, const wxSize& pictureSize,
                                                 const wxSize& nameSize, const wxSize& creditSize, double s)
{
    Layout layout;
    layout.credit.SetSize(creditSize);
    layout.credit.x = (card.x - creditSize.x) / 2;
    layout.credit.y = card.y - int(10 * s) - creditSize.y;
    layout.name.SetSize(nameSize);
    layout.name.x = (card.x - nameSize.x) / 2;
    layout.name.y = layout.credit.y - int(20 * s) - nameSize.y;
    layout.picture.SetSize(pictureSize);
    layout.picture.x = (card.x - pictureSize.x) / 2;
    layout.picture.y = (layout.name.y - pictureSize.y) / 2;
    return layout;
}

wxString UiBackSideDialog::fillCredit(const wxString& text)
{
    // Every occurrence of each placeholder is replaced; a text without placeholders is shown
    // unchanged.
    wxString filled = text;
    // The dotted placeholder becomes the four version numbers, here 1.5.1.803.
    filled.Replace("0.0.0.0", wxString::Format("%d.%d.%d.%d", Quorvane::versionMajor, Quorvane::versionMinor,
                                               Quorvane::versionRevision, Quorvane::versionBuild));
    filled.Replace("Month", "March");
    filled.Replace("Year", "2023");
    return filled;
}

UiBackSideDialog::UiBackSideDialog(wxWindow* parent, const wxRect& area, bool maximized)
    : wxDialog(parent, wxID_ANY, wxEmptyString, area.GetPosition(), area.GetSize(),
               maximized ? wxBORDER_NONE : wxBORDER_SIMPLE)
{
    SetBackgroundColour(*wxWHITE);
    const double s = UiScale::s();
    // The template may be missing, and the picture then keeps its default size.
    const UiDialogTemplate* layout = UiDialogTemplates::find(templateId);

    creditFont = cardFont(int(16 * s));
    creditWindow = new wxStaticText(this, creditLine, fillCredit(cardText("dialog 115 1271")), wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    creditWindow->SetFont(creditFont);
    namingFont = cardFont(int(32 * s));
    nameWindow = new wxStaticText(this, nameLine, cardText("dialog 115 1270"), wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL);
    nameWindow->SetFont(namingFont);

    // The picture fills its control, whose size is given at 96 dpi.
    wxSize pictureSize(300, 100);
    // Template units convert to pixels first and the scale applies after, so the 300x100 default
    // becomes 450x150 at s = 1.5.
    if (layout)
        if (const UiControlTemplate* c = layout->control(picture))
            pictureSize = ConvertDialogToPixels(wxSize(c->width, c->height));
    pictureSize = wxSize(int(pictureSize.x * s), int(pictureSize.y * s));
    wxBitmap bitmap = UiImages::bitmap(310);
    // The bitmap is stretched to the control's size; an invalid bitmap or an empty size leaves it
    // as loaded.
    if (bitmap.IsOk() && pictureSize.x > 0 && pictureSize.y > 0) {
        wxImage image = bitmap.ConvertToImage();
        image.Rescale(pictureSize.x, pictureSize.y, wxIMAGE_QUALITY_HIGH);
        bitmap = wxBitmap(image);
    }
    pictureWindow = new wxStaticBitmap(this, picture, bitmap, wxDefaultPosition, pictureSize);

    SetSize(area);
    // The client size is read only after the card has its final size, because place measures every
    // position from it.
    wxSize card = GetClientSize();
    // The labels are measured only after their fonts are set, so their sizes come from the fonts
    // they display.
    Layout placed = place(card, pictureSize, labelSize(nameWindow), labelSize(creditWindow), s);
    creditWindow->SetSize(placed.credit);
    nameWindow->SetSize(placed.name);
    pictureWindow->SetSize(placed.picture);

    // Each window gets its own binding, because mouse clicks go only to the window clicked and do
    // not reach its parent.
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(pictureWindow),
                        static_cast<wxWindow*>(nameWindow), static_cast<wxWindow*>(creditWindow)})
        w->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { close(); });
    UiDialog::closeWithKeys(*this);
}

void UiBackSideDialog::close()
{
    // Ends the modal loop when the card was shown with ShowModal, as run does; otherwise the card
    // is only hidden.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void UiBackSideDialog::run(Quorvane& app)
{
    UiMainFrame* frame = app.mainFrame();
    // Without a main frame there is no area to cover, so no card is shown.
    if (!frame)
        return;
    // The card takes the frame's screen rectangle and has no border when the frame is maximized.
    UiBackSideDialog card(frame, frame->GetScreenRect(), frame->IsMaximized());
    card.ShowModal();
}
