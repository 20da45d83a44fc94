#pragma once

#include <gtk/gtk.h>
#include <wx/window.h>

#include <string>

// Keys, clicks and wheel steps handed to the toolkit as the display server
// would deliver them: the control's own event handling takes them, with no
// window manager, keyboard focus or pointer position involved, so a test
// gets the same result on every run.
namespace ToolkitInput {

// A time stamp of its own for each event: the toolkit skips an event that
// equals the one it saw last, as a repeat of it.
inline guint32 nextTime()
{
    static guint32 time = 1000;
    return ++time;
}

inline GdkDevice* device(GdkWindow* window, bool keyboard)
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    return keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

// The widget of a window that takes its key events: a window of our own
// takes them in its client area's widget.
inline GtkWidget* keyWidget(wxWindow* control)
{
    if (!control)
        return nullptr;
    return control->m_wxwindow ? control->m_wxwindow : control->GetHandle();
}

inline void fillKey(GdkEvent* event, GdkWindow* window, guint keyval, guint32 time)
{
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = time;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), keyval, &keys,
                                          &count) &&
        count > 0) {
        event->key.hardware_keycode = guint16(keys[0].keycode);
        event->key.group = guint8(keys[0].group);
    }
    g_free(keys);
    gdk_event_set_device(event, device(window, true));
}

// One key event on a window as the display server stamps it: a press or a
// release at the server's time in milliseconds. Events stamped before the
// program handles them arrive in one burst, as after a busy moment.
inline bool keyAt(wxWindow* control, guint keyval, bool pressed, guint32 time)
{
    GtkWidget* widget = keyWidget(control);
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window)
        return false;
    GdkEvent* event = gdk_event_new(pressed ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    fillKey(event, window, keyval, time);
    gtk_widget_event(widget, event);
    gdk_event_free(event);
    return true;
}

// A key pressed and released on the control itself.
inline bool press(wxWindow* control, guint keyval)
{
    GtkWidget* widget = control ? control->GetHandle() : nullptr;
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window)
        return false;
    GdkEvent* events[2] = {gdk_event_new(GDK_KEY_PRESS), gdk_event_new(GDK_KEY_RELEASE)};
    for (GdkEvent* event : events) {
        fillKey(event, window, keyval, nextTime());
        gtk_widget_event(widget, event);
    }
    for (GdkEvent* event : events)
        gdk_event_free(event);
    return true;
}

// Each character of UTF-8 text as its key; '\b' is Backspace.
inline bool type(wxWindow* control, const std::string& text)
{
    for (wxUniChar c : wxString::FromUTF8(text)) {
        guint keyval = c == '\b' ? GDK_KEY_BackSpace : gdk_unicode_to_keyval(c.GetValue());
        if (!press(control, keyval))
            return false;
    }
    return true;
}

// The control's own drawing window, where its pointer events arrive; the
// point in client pixels.
inline GdkWindow* pointerWindow(wxWindow* control)
{
    if (!control || !control->GetHandle() || !gtk_widget_get_realized(control->GetHandle()))
        return nullptr;
    // A window of our own draws in its client area (inside its scroll bars);
    // a native control in its widget's window.
    if (GdkWindow* drawing = control->GTKGetDrawingWindow())
        return drawing;
    return gtk_widget_get_window(control->GetHandle());
}

// The left button pressed and released at the point.
inline bool click(wxWindow* control, const wxPoint& point)
{
    GdkWindow* window = pointerWindow(control);
    if (!window)
        return false;
    const wxPoint screen = control->ClientToScreen(point);
    // Both events live to the end: the toolkit tells an event it has seen
    // by its address, and a release in the press's freed memory would be
    // taken for the press.
    GdkEvent* events[2] = {gdk_event_new(GDK_BUTTON_PRESS), gdk_event_new(GDK_BUTTON_RELEASE)};
    for (GdkEvent* event : events) {
        const GdkEventType type = event->type;
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.send_event = TRUE;
        event->button.time = nextTime();
        event->button.x = point.x;
        event->button.y = point.y;
        event->button.x_root = screen.x;
        event->button.y_root = screen.y;
        event->button.button = 1;
        event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
        gdk_event_set_device(event, device(window, false));
        gtk_main_do_event(event);
    }
    for (GdkEvent* event : events)
        gdk_event_free(event);
    return true;
}

// One step of the mouse wheel at the point, down (toward the user) or up.
inline bool wheel(wxWindow* control, const wxPoint& point, bool down)
{
    GdkWindow* window = pointerWindow(control);
    if (!window)
        return false;
    const wxPoint screen = control->ClientToScreen(point);
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.send_event = TRUE;
    event->scroll.time = nextTime();
    event->scroll.x = point.x;
    event->scroll.y = point.y;
    event->scroll.x_root = screen.x;
    event->scroll.y_root = screen.y;
    event->scroll.direction = down ? GDK_SCROLL_DOWN : GDK_SCROLL_UP;
    gdk_event_set_device(event, device(window, false));
    gtk_main_do_event(event);
    gdk_event_free(event);
    return true;
}

}
