/*
 * Turns the toolkit's key events into the note keyboard's key codes and feeds them to
 * UiComputerKeyboard, after the menu bar's mnemonics and the menus' shortcuts have taken the keys
 * they own. As the keyboard's host it hands its requests on to the application: preview notes go
 * to the player, and it also supplies the MIDI recorder, the chord threshold setting, note entry
 * and the panels' redraw. The layout's language is kept in app.keyboardLanguage and each key code
 * is made with it. That language is read at construction and again whenever the keymap reports a
 * change.
 */
#include "app/UiFrameKeyboard.h"

#include "app/Quorvane.h"
#include "app/UiMainFrame.h"
#include "app/UiMidi.h"
#include "app/UiViewInput.h"
#include "commands/EdNoteInputCommands.h"
#include "editing/EdContext.h"
#include "panels/UiGdkKeymap.h"
#include "panels/UiKeyCodes.h"
#include "playback/MpPlayer.h"

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/textentry.h>
#include <wx/utils.h>
#include <wx/window.h>

UiFrameKeyboard::UiFrameKeyboard(Quorvane& app) : app(app), keymap(std::make_unique<UiGdkKeymap>())
{
    // Read before the watch is set up, so the language is right from the first key.
    app.keyboardLanguage = UiNoteKeys::languageFromKeymap(*keymap);
    UiGdkKeymap::watch([this] { readKeyboardLanguage(); });
}

UiFrameKeyboard::~UiFrameKeyboard()
{
    // The watch callback holds this, so it is cleared before the object goes.
    UiGdkKeymap::watch(nullptr);
    keyboard.releaseAll();
}

void UiFrameKeyboard::readKeyboardLanguage()
{
    // Nothing is redrawn when the language stayed the same, and the piano keyboard is redrawn only
    // when a main window exists to show it.
    const int language = UiNoteKeys::languageFromKeymap(*keymap);
    if (language == app.keyboardLanguage)
        return;
    app.keyboardLanguage = language;
    EdContext& context = EdContext::current();
    if (context.hasMainWindow())
        context.redrawPianoKeyboard();
}

void UiFrameKeyboard::useKeymap(std::unique_ptr<UiKeymap> replacement)
{
    // A null keymap is ignored and the current one kept.
    if (!replacement)
        return;
    keymap = std::move(replacement);
    readKeyboardLanguage();
}

unsigned UiFrameKeyboard::codeOf(const wxKeyEvent& event) const
{
    return UiKeyCodes::fromEvent(event.GetRawKeyFlags(), event.GetKeyCode(), app.keyboardLanguage);
}

unsigned UiFrameKeyboard::modifiersNow()
{
    const UiViewKeys& keys = UiViewKeys::shared();
    unsigned modifiers = 0;
    // A modifier counts as held when either the view's own held-key state or the toolkit's live
    // key state says so; Shift is not read.
    if (keys.isDown(UiViewKeys::leftControl) || keys.isDown(UiViewKeys::rightControl) || wxGetKeyState(WXK_CONTROL))
        modifiers |= UiComputerKeyboard::ctrl;
    if (keys.isDown(UiViewKeys::leftAlt) || keys.isDown(UiViewKeys::rightAlt) || wxGetKeyState(WXK_ALT))
        modifiers |= UiComputerKeyboard::alt;
    return modifiers;
}

namespace {

bool menuHasShortcut(const wxMenu* menu, int flags, int code)
{
    // Searches depth first, descending into each submenu; the flags must match exactly, so a
    // Ctrl+Shift shortcut does not match a press with Ctrl alone.
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) {
            if (menuHasShortcut(item->GetSubMenu(), flags, code))
                return true;
            continue;
        }
        // GetAccel hands back a new entry owned by the caller, hence the unique_ptr; an item
        // without a shortcut gives null.
        std::unique_ptr<wxAcceleratorEntry> shortcut(item->GetAccel());
        if (shortcut && shortcut->GetKeyCode() == code && shortcut->GetFlags() == flags)
            return true;
    }
    return false;
}

}  // namespace

bool UiFrameKeyboard::isMenuShortcut(const wxKeyEvent& event) const
{
    UiMainFrame* frame = app.mainFrame();
    const wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar)
        return false;
    const int flags = (event.ControlDown() ? wxACCEL_CTRL : 0) | (event.AltDown() ? wxACCEL_ALT : 0) |
                      (event.ShiftDown() ? wxACCEL_SHIFT : 0);
    // Letters are compared in upper case: 'a' (97) plus 'A' - 'a' (-32) gives 'A' (65).
    int code = event.GetKeyCode();
    if (code >= 'a' && code <= 'z')
        code += 'A' - 'a';
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        if (menuHasShortcut(bar->GetMenu(i), flags, code))
            return true;
    }
    return false;
}

bool UiFrameKeyboard::goesToMenuBar(const wxKeyEvent& event)
{
    // A release still ends what its press started, Alt or not.
    if (!event.AltDown() || event.ControlDown() || event.GetEventType() == wxEVT_KEY_UP)
        return false;
    switch (event.GetKeyCode()) {
    case WXK_ALT:
    case WXK_CONTROL:
    case WXK_SHIFT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_WINDOWS_MENU:
        // The modifiers' own presses and releases keep the held-key state right.
        return false;
    default:
        return true;
    }
}

void UiFrameKeyboard::onKey(wxKeyEvent& event)
{
    if (goesToMenuBar(event)) {
        event.Skip();
        return;
    }
    // Only presses are checked against the shortcuts, so a release still reaches the keyboard
    // below.
    if (event.GetEventType() == wxEVT_KEY_DOWN && isMenuShortcut(event)) {
        event.Skip();
        return;
    }
    // Shift is not passed on; only Ctrl and Alt reach the keyboard.
    unsigned modifiers = 0;
    if (event.ControlDown())
        modifiers |= UiComputerKeyboard::ctrl;
    if (event.AltDown())
        modifiers |= UiComputerKeyboard::alt;
    // Skipping lets the toolkit pass the event on when the keyboard did not take it.
    if (!key(codeOf(event), modifiers, event.GetEventType() == wxEVT_KEY_DOWN, (unsigned long)event.GetTimestamp()))
        event.Skip();
}

bool UiFrameKeyboard::key(unsigned code, unsigned modifiers, bool down, unsigned long eventTime)
{
    // A code of 0 is a key with no code in the layout; it is declined.
    if (code == 0)
        return false;
    return down ? keyboard.keyDown(code, modifiers, eventTime) : keyboard.keyUp(code, eventTime);
}

void UiFrameKeyboard::keyDown(int key)
{
    // Without a player the preview note is dropped.
    if (MpPlayer* player = app.playback())
        player->keyDown(key);
}

void UiFrameKeyboard::keyUp(int key)
{
    if (MpPlayer* player = app.playback())
        player->keyUp(key);
}

MrRecorder* UiFrameKeyboard::recorder()
{
    // Null when MIDI is not set up.
    UiMidi* midi = app.midi();
    return midi ? midi->recorder() : nullptr;
}

int UiFrameKeyboard::chordThreshold()
{
    return app.settings.chordThreshold;
}

void UiFrameKeyboard::enterNote(int key, bool addToChord)
{
    EdNoteInputCommands::enterNote(key, addToChord);
}

void UiFrameKeyboard::invalidatePanels()
{
    EdContext::current().refreshInstrumentPanes();
}

int UiFrameKeyboard::keyboardLanguage()
{
    return app.keyboardLanguage;
}

bool UiFrameKeyboard::textFieldHasFocus()
{
    // FindFocus gives null when no window has focus, and the cast of null is null, so the answer
    // is then false.
    return dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()) != nullptr;
}
