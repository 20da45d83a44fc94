#include "ShellFixture.h"

#include "app/UiDialogTemplates.h"
#include "app/UiStringResources.h"
#include "app/UiWxControlHost.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

namespace {

class TemplateSizesTest : public ShellTest
{
};

// The texts of the language being tried, for the control host.
UiStringResources* shownStrings = nullptr;

wxString shownText(const char* context, const char* english)
{
    return wxString(shownStrings->shellText(context, english));
}

bool overlap(const wxRect& a, const wxRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The template rectangle a stands in b, from its top left corner on.
bool startsIn(const UiControlTemplate& a, const UiControlTemplate& b)
{
    return a.x >= b.x && a.x < b.x + b.width && a.y >= b.y && a.y < b.y + b.height;
}

}

static void checkTemplateSizes();

// Every dialog and page as the toolkit draws it, in each language: a text
// shows in full, a number edit holds as many digits as can be typed,
// controls that stood apart in the template still do, a group box holds
// what stands in it, and a button grows no wider than its text needs.
TEST_F(TemplateSizesTest, everyControlIsAtLeastAsWideAsTheToolkitNeedsForItsText)
{
    for (int language : {UiStringResources::english, UiStringResources::french, UiStringResources::spanish,
                         UiStringResources::catalan}) {
        UiStringResources strings;
        if (language != UiStringResources::english) {
            ASSERT_TRUE(strings.setLanguage(language, QRV_LOCALE_DIR));
        }
        shownStrings = &strings;
        SCOPED_TRACE("language " + std::to_string(language));
        checkTemplateSizes();
    }
    shownStrings = nullptr;
}

static void checkTemplateSizes()
{
    for (const UiDialogTemplate* const* t = UiDialogTemplates::all(); *t; ++t) {
        const UiDialogTemplate& layout = **t;
        SCOPED_TRACE("template " + std::to_string(layout.id));
        wxDialog window(nullptr, wxID_ANY, "Sizes");
        UiWxControlHost host(&window, layout, &shownText);
        for (int i = 0; i < layout.controlCount; ++i) {
            const UiControlTemplate& c = layout.controls[i];
            wxWindow* control = c.id ? host.window(c.id) : nullptr;
            if (control && c.kind == UiControlKind::edit && !(c.style & uiMultiLine))
                host.setTextLimit(c.id, 3);
        }
        for (int i = 0; i < layout.controlCount; ++i) {
            const UiControlTemplate& c = layout.controls[i];
            wxWindow* control = host.windowAt(i);
            if (!control)
                continue;
            SCOPED_TRACE("control " + std::to_string(c.id) + " #" + std::to_string(i) +
                         (c.text ? std::string(" ") + c.text : std::string()));
            if (UiWxControlHost::showsTextWhole(c)) {
                EXPECT_GE(control->GetSize().x, control->GetBestSize().x);
            }
            // A button grows for its text, not to the toolkit's standard
            // button width: a one-letter button keeps about its letter's room
            // (a button's padding is less than its height on either side).
            const bool isButton = c.kind == UiControlKind::button || c.kind == UiControlKind::defaultButton ||
                                  c.kind == UiControlKind::pushCheck;
            if (isButton && c.text) {
                const wxSize drawn = window.ConvertDialogToPixels(wxSize(c.width, c.height));
                char context[64];
                layout.context(i, context, sizeof context);
                const int room = control->GetTextExtent(shownText(context, c.text)).x + 2 * drawn.y;
                EXPECT_LE(control->GetSize().x, std::max(drawn.x, room));
            }
            if (c.kind == UiControlKind::edit && !(c.style & uiMultiLine)) {
                auto* edit = static_cast<wxTextCtrl*>(control);
                EXPECT_GE(edit->GetSize().x, edit->GetSizeFromTextSize(edit->GetTextExtent("000").x).x);
            }
            for (int k = i + 1; k < layout.controlCount; ++k) {
                const UiControlTemplate& d = layout.controls[k];
                wxWindow* other = host.windowAt(k);
                if (!other || overlap(wxRect(c.x, c.y, c.width, c.height), wxRect(d.x, d.y, d.width, d.height)))
                    continue;
                EXPECT_FALSE(overlap(control->GetRect(), other->GetRect())) << "with " << d.id << " #" << k;
            }
            if (c.kind != UiControlKind::groupBox)
                continue;
            const wxRect box = control->GetRect();
            for (int k = 0; k < layout.controlCount; ++k) {
                const UiControlTemplate& d = layout.controls[k];
                wxWindow* inner = host.windowAt(k);
                if (inner && k != i && startsIn(d, c)) {
                    EXPECT_LE(inner->GetRect().GetRight(), box.GetRight()) << d.id << " stands out of the box";
                }
            }
        }
        const wxSize fitted = host.fittedClientSize(&window);
        for (int i = 0; i < layout.controlCount; ++i) {
            if (wxWindow* control = host.windowAt(i)) {
                EXPECT_LE(control->GetRect().GetRight(), fitted.x) << i;
            }
        }
    }
}
