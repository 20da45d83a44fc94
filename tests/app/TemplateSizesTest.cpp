#include "ShellFixture.h"

#include "app/UiDialogTemplates.h"
#include "app/UiWxControlHost.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

namespace {

class TemplateSizesTest : public ShellTest
{
};

bool showsText(const UiControlTemplate& c)
{
    switch (c.kind) {
    case UiControlKind::label:
        return c.text && c.height <= 10;
    case UiControlKind::button:
    case UiControlKind::defaultButton:
    case UiControlKind::checkBox:
    case UiControlKind::threeStateCheck:
    case UiControlKind::pushCheck:
    case UiControlKind::radio:
        return c.text != nullptr;
    default:
        return false;
    }
}

bool overlap(const wxRect& a, const wxRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}

// Every dialog and page as the toolkit draws it: a text shows in full, a
// number edit holds as many digits as can be typed, and controls that stood
// apart in the template still do.
TEST_F(TemplateSizesTest, everyControlIsAtLeastAsWideAsTheToolkitNeedsForItsText)
{
    for (const UiDialogTemplate* const* t = UiDialogTemplates::all(); *t; ++t) {
        const UiDialogTemplate& layout = **t;
        SCOPED_TRACE("template " + std::to_string(layout.id));
        wxDialog window(nullptr, wxID_ANY, "Sizes");
        UiWxControlHost host(&window, layout);
        for (int i = 0; i < layout.controlCount; ++i) {
            const UiControlTemplate& c = layout.controls[i];
            wxWindow* control = c.id ? host.window(c.id) : nullptr;
            if (control && c.kind == UiControlKind::edit && !(c.style & uiMultiLine))
                host.setTextLimit(c.id, 3);
        }
        for (int i = 0; i < layout.controlCount; ++i) {
            const UiControlTemplate& c = layout.controls[i];
            wxWindow* control = c.id ? host.window(c.id) : nullptr;
            if (!control)
                continue;
            SCOPED_TRACE("control " + std::to_string(c.id) + (c.text ? std::string(" ") + c.text : std::string()));
            if (showsText(c))
                EXPECT_GE(control->GetSize().x, control->GetBestSize().x);
            if (c.kind == UiControlKind::edit && !(c.style & uiMultiLine)) {
                auto* edit = static_cast<wxTextCtrl*>(control);
                EXPECT_GE(edit->GetSize().x, edit->GetSizeFromTextSize(edit->GetTextExtent("000").x).x);
            }
            for (int k = i + 1; k < layout.controlCount; ++k) {
                const UiControlTemplate& d = layout.controls[k];
                wxWindow* other = d.id ? host.window(d.id) : nullptr;
                if (!other || overlap(wxRect(c.x, c.y, c.width, c.height), wxRect(d.x, d.y, d.width, d.height)))
                    continue;
                EXPECT_FALSE(overlap(control->GetRect(), other->GetRect())) << "with " << d.id;
            }
        }
        const wxSize fitted = host.fittedClientSize(&window);
        for (int i = 0; i < layout.controlCount; ++i)
            if (wxWindow* control = layout.controls[i].id ? host.window(layout.controls[i].id) : nullptr)
                EXPECT_LE(control->GetRect().GetRight(), fitted.x) << layout.controls[i].id;
    }
}
