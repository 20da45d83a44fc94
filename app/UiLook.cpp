/*
 * Applies the program's look to the toolkit. A GTK style sheet gives hovered menu items the same
 * yellow and orange as highlightFill and highlightFrame, and the menu bar's key setting is
 * cleared. A toolbar art draws shortened separators and its own button backgrounds, then hands the
 * picture and the text to the default art.
 */
#include "app/UiLook.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <gtk/gtk.h>

const char* UiLook::menuStyleSheet()
{
    // The text keeps the colour it has outside the highlight.
    return "menu menuitem:hover, .menu menuitem:hover, menubar > menuitem:hover {\n"
           "  background-color: rgb(255, 228, 149);\n"
           "  background-image: none;\n"
           "  box-shadow: inset 0 0 0 1px rgb(242, 149, 54);\n"
           "  color: @theme_fg_color;\n"
           "}\n"
           "menu menuitem:hover label, .menu menuitem:hover label, menubar > menuitem:hover label {\n"
           "  color: @theme_fg_color;\n"
           "}\n";
}

bool UiLook::installMenuStyle()
{
    // After one success later calls do nothing; a failed load leaves installed false, so a later
    // call tries again.
    static bool installed = false;
    if (installed)
        return true;
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return false;
    GtkCssProvider* provider = gtk_css_provider_new();
    // A length of -1 has the sheet read up to its terminating NUL.
    bool loaded = gtk_css_provider_load_from_data(provider, menuStyleSheet(), -1, nullptr);
    if (loaded)
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps its own reference to the provider, so this one is dropped.
    g_object_unref(provider);
    installed = loaded;
    return loaded;
}

void UiLook::freeMenuBarKey()
{
    // Without default settings nothing changes.
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-menu-bar-accel", "", nullptr);
}

wxRect UiLook::shortenedSeparator(const wxRect& rect, bool horizontalBar)
{
    wxRect shortened = rect;
    if (horizontalBar) {
        // The cut is a fifteenth of the length, rounded down: height 30 gives 2, so y moves down 2
        // and the height becomes 26; anything under 15 is left as it is.
        int cut = rect.height / 15;
        shortened.y += cut;
        shortened.height -= 2 * cut;
    } else {
        int cut = rect.width / 15;
        shortened.x += cut;
        shortened.width -= 2 * cut;
    }
    return shortened;
}

void UiToolBarArt::DrawSeparator(wxDC& dc, wxWindow*, const wxRect& rect)
{
    bool horizontalBar = !(GetFlags() & wxAUI_TB_VERTICAL);
    wxRect r = UiLook::shortenedSeparator(rect, horizontalBar);
    // Across the bar: a vertical line in a horizontal bar.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    if (horizontalBar) {
        int x = r.x + r.width / 2;
        dc.DrawLine(x, r.y, x, r.y + r.height);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
        dc.DrawLine(x + 1, r.y, x + 1, r.y + r.height);
    } else {
        int y = r.y + r.height / 2;
        dc.DrawLine(r.x, y, r.x + r.width, y);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
        dc.DrawLine(r.x, y + 1, r.x + r.width, y + 1);
    }
}

UiToolBarArt::ButtonFace UiToolBarArt::faceOf(int state)
{
    // Checked in order: disabled wins over all, and pressed wins over checked and hover, so
    // pressed and checked together give pressed.
    if (state & wxAUI_BUTTON_STATE_DISABLED)
        return ButtonFace::plain;
    if (state & wxAUI_BUTTON_STATE_PRESSED)
        return ButtonFace::pressed;
    const bool hovered = (state & wxAUI_BUTTON_STATE_HOVER) != 0;
    if (state & wxAUI_BUTTON_STATE_CHECKED)
        return hovered ? ButtonFace::checkedHovered : ButtonFace::checked;
    return hovered ? ButtonFace::hovered : ButtonFace::plain;
}

void UiToolBarArt::DrawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    // The toolkit's art fills a hovered button as it fills a checked one.
    const ButtonFace face = faceOf(item.GetState());
    const wxColour frame = UiLook::highlightFrame();
    const wxColour fill = UiLook::highlightFill();
    switch (face) {
    case ButtonFace::plain:
        break;
    case ButtonFace::hovered:
        dc.SetPen(wxPen(frame));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        break;
    case ButtonFace::checked:
        dc.SetPen(wxPen(frame));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(rect);
        break;
    case ButtonFace::checkedHovered:
    case ButtonFace::pressed:
        dc.SetPen(wxPen(frame));
        // Pressed uses a darker fill (ChangeLightness 85); both of these faces add an inner frame
        // one pixel in.
        dc.SetBrush(wxBrush(face == ButtonFace::pressed ? fill.ChangeLightness(85) : fill));
        dc.DrawRectangle(rect);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(rect).Deflate(1));
        break;
    }
    // The picture and the text as the toolkit draws them, on that face.
    wxAuiToolBarItem bare = item;
    // With the hover, pressed and checked states and stickiness stripped, the default art draws
    // the item as plain and paints no background over the face drawn here.
    bare.SetState(item.GetState() & ~(wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_PRESSED |
                                      wxAUI_BUTTON_STATE_CHECKED));
    bare.SetSticky(false);
    wxAuiDefaultToolBarArt::DrawButton(dc, window, bare, rect);
}
