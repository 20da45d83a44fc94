#pragma once

#include <gtk/gtk.h>
#include <wx/window.h>

#include <initializer_list>

// Key and pointer events handed to GTK as the X server's would come: they
// pass through the toolkit's own dispatch (grabs, the top-level window's
// key handling and its mnemonics) before any handler of ours sees them.
namespace ToolkitEvents {

inline GdkDevice* device(bool keyboard)
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    if (!seat)
        return nullptr;
    return keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

// A key pressed (or released) in the top-level window of `window`, with
// the modifiers of `state` (GDK_MOD1_MASK for Alt) held.
inline void keyEvent(wxWindow* window, guint keyval, guint state, GdkEventType type)
{
    GtkWidget* top = gtk_widget_get_toplevel(window->GetHandle());
    GdkWindow* target = gtk_widget_get_window(top);
    guint16 keycode = 0;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0)
        keycode = guint16(keys[0].keycode);
    g_free(keys);
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    event->key.string = g_strdup("");
    gdk_event_set_device(event, device(true));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// A key pressed and released with the same modifiers held.
inline void key(wxWindow* window, guint keyval, guint state)
{
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
        keyEvent(window, keyval, state, type);
}

// The pointer moved to (x, y) of the window's client area.
inline void motion(wxWindow* window, int x, int y)
{
    GdkWindow* target = gtk_widget_get_window(window->GetHandle());
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    event->motion.window = GDK_WINDOW(g_object_ref(target));
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    gint originX = 0;
    gint originY = 0;
    gdk_window_get_origin(target, &originX, &originY);
    event->motion.x_root = originX + x;
    event->motion.y_root = originY + y;
    gdk_event_set_device(event, device(false));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

}  // namespace ToolkitEvents
