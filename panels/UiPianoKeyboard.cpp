/*
 * Draws a piano keyboard whose 52 white keys share the pane's width, maps clicks and drags on it
 * to keys, and passes them to the instrument services as notes. Geometry comes from keyWidth,
 * hasBlackKey and truncated edges, which keyAt, the rect helpers and paint each compute the same
 * way, so hit tests match what is drawn. Keys are numbered chromatically: white key i gets index n
 * and, when it has a black key, that black key gets n+1. The states array holds a sounding bit and
 * a selected bit per key and is rebuilt by computeKeyStates from paint and refreshKeys. pressed
 * holds the key the mouse is playing, or -1 when none.
 */
#include "panels/UiPianoKeyboard.h"

#include "editing/EdSelection.h"
#include "model/MnNote.h"
#include "panels/UiHeldKeys.h"
#include "panels/UiInstrumentServices.h"
#include "platform/gui/UiScale.h"

#include <cstring>

namespace {

// Drops the fraction toward zero; every pixel edge goes through it, so the same double lands on
// the same pixel in drawing and in hit testing.
int truncated(double value)
{
    return int(value);
}

// The width of a white key of a pane.
double keyWidth(int width)
{
    // One pixel is kept back for the right border, so a pane 521 pixels wide places white keys
    // exactly 10.0 apart.
    return (width - 1) / 52.0;
}

// Encodes one code point as UTF-8 in one to four bytes, chosen by range; for example U+00E9 gives
// 0xC3 0xA9.
std::string utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

void refreshEveryPanel()
{
    UiInstrumentPanel::refreshAll(false);
}

}

UiPianoKeyboard::UiPianoKeyboard(wxWindow* parent, wxWindowID id) : UiInstrumentPanel(parent, id)
{
    // Presses, releases, motion and capture loss together keep pressed in step with the held left
    // button.
    Bind(wxEVT_LEFT_DOWN, &UiPianoKeyboard::onLeftDown, this);
    // The second press of a double click plays nothing.
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_LEFT_UP, &UiPianoKeyboard::onLeftUp, this);
    Bind(wxEVT_MOTION, &UiPianoKeyboard::onMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &UiPianoKeyboard::onCaptureLost, this);
}

// i is a 1-based white-key index, and its black key sits on its right edge. Key 1 has one, key 2
// none, and from key 3 a pattern repeats every seven white keys that skips offsets 2 and 6; keys
// above 51 have none. For example i=5 gives (5-3)%7 = 2, so no black key.
bool UiPianoKeyboard::hasBlackKey(int i)
{
    return i == 1 || (i >= 3 && i <= 51 && (i - 3) % 7 != 2 && (i - 3) % 7 != 6);
}

UiRect UiPianoKeyboard::whiteKeyOutline(int i, int width, int height)
{
    const double w = keyWidth(width);
    // Spans from one pixel past the key's left edge to its right edge, and from y=4 to one above
    // the bottom; with w=10, key 3 covers x from 21 to 30.
    return UiRect{truncated((i - 1) * w + 1), 4, truncated(i * w), height - 1};
}

UiRect UiPianoKeyboard::blackKeyBody(int i, int width, int height)
{
    const double w = keyWidth(width), c = i * w, q = w / 4;
    // Centred on the right edge of white key i, half a white key wide, from y=3 down to two thirds
    // of the height.
    return UiRect{truncated(c - q), 3, truncated(c + q + 1), truncated(2.0 * height / 3)};
}

// Returns the chromatic key under a point, or -1 outside the pane or above the keys at y=4.
int UiPianoKeyboard::keyAt(int x, int y, int width, int height)
{
    if (y < 4 || y >= height || x < 0 || x >= width)
        return -1;
    const double w = keyWidth(width), q = w / 4;
    const int h = truncated(2.0 * height / 3);
    int n = 0;
    for (int i = 1; i <= whiteKeyCount; ++i) {
        const bool black = hasBlackKey(i);
        // The black key is tested before its own white key, and both before the next white key, so
        // wherever a black key overlaps white ones it wins. With w=10 (q=2.5) and y above the
        // two-thirds line, x=11 falls in key 1's black body [7,13) and returns 1 rather than white
        // key 2.
        if (black) {
            const double c = i * w;
            if (x >= truncated(c - q) && x < truncated(c + q + 1) && y < h)
                return n + 1;
        }
        // The one-pixel borders between white keys lie in no range, so below the black keys a
        // point on a border yields -1 once the loop ends.
        if (x >= truncated((i - 1) * w + 1) && x < truncated(i * w))
            return n;
        n += black ? 2 : 1;
    }
    return -1;
}

// out must hold keyCount entries; each entry is overwritten before the selected bits are or-ed in.
void UiPianoKeyboard::computeKeyStates(unsigned char out[keyCount])
{
    UiInstrumentServices& services = UiInstrumentServices::current();
    unsigned char sounding[keyCount] = {};
    services.soundingKeys(sounding);
    for (int k = 0; k < keyCount; ++k)
        out[k] = UiHeldKeys::isHeld(k) || sounding[k] ? soundingBit : 0;
    for (UiInstrumentPanel* panel : panels()) {
        const int key = panel->pressedKey();
        // Keys outside 0..keyCount-1, including -1 for no press, are ignored.
        if (key >= 0 && key < keyCount)
            out[key] |= soundingBit;
    }
    if (const EdSelection* selection = services.activeSelection()) {
        const BcClass* noteClass = MnNote::staticClass();
        for (int i = 0, count = selection->count(); i < count; ++i) {
            MnElement* element = selection->element(i);
            // Only notes in the selection mark keys; null entries and other elements are skipped.
            if (element && element->isKindOf(noteClass)) {
                const int key = static_cast<MnNote*>(element)->keyNumber();
                if (key >= 0 && key < keyCount)
                    out[key] |= selectedBit;
            }
        }
    }
}

// Repaints only when some key's state changed, and only while the pane is shown; updateNow also
// draws at once instead of waiting for the next paint. states is overwritten even when nothing
// changed.
void UiPianoKeyboard::refreshKeys(bool updateNow)
{
    if (!isShowing())
        return;
    unsigned char before[keyCount];
    std::memcpy(before, states, keyCount);
    computeKeyStates(states);
    if (std::memcmp(before, states, keyCount) == 0)
        return;
    Refresh();
    if (updateNow)
        Update();
}

void UiPianoKeyboard::paint(UiPainter& painter, int W, int H)
{
    // States are recomputed here as well, so a paint from any cause shows the current keys.
    computeKeyStates(states);
    const double w = keyWidth(W), q = w / 4;
    const int h = truncated(2.0 * H / 3);
    painter.fill({0, 0, W, H}, backgroundColor);
    // A four-pixel strip along the top, with a second colour from y=1 to 3 inside it; the white
    // keys start just below it at y=4.
    painter.fill({0, 0, W, 4}, outerStripColor);
    painter.fill({0, 1, W, 3}, innerStripColor);

    int n = 0;
    // White keys are drawn first so that the black keys in the second pass lie over them.
    for (int i = 1; i <= whiteKeyCount; ++i) {
        const double x0 = (i - 1) * w, x1 = i * w;
        const unsigned char state = states[n];
        // A black outline the width of the key, then the face inset one pixel on each side, then a
        // black bottom line.
        painter.fill({truncated(x0 + 1), 4, truncated(x1), H - 1}, blackColor);
        // Sounding takes precedence over selected.
        const unsigned face = state & soundingBit ? soundingColor : state & selectedBit ? selectedColor : whiteColor;
        painter.fill({truncated(x0 + 2), 4, truncated(x1 - 1), H - 1}, face);
        painter.fill({truncated(x0 + 2), H - 1, truncated(x1 - 1), H}, blackColor);
        n += hasBlackKey(i) ? 2 : 1;
    }
    // The second pass walks the same numbering to find each black key's index n+1.
    n = 0;
    for (int i = 1; i <= whiteKeyCount; ++i) {
        if (!hasBlackKey(i)) {
            ++n;
            continue;
        }
        const double c = i * w;
        const unsigned char state = states[n + 1];
        painter.fill({truncated(c - q + 1), 2, truncated(c + q), 3}, blackColor);
        painter.fill({truncated(c - q), 3, truncated(c + q + 1), h}, blackColor);
        // A black key in any state is filled with that state's colour, sounding first; an idle one
        // gets only a small highlight near its bottom.
        if (state != 0)
            painter.fill({truncated(c - q + 1), 3, truncated(c + q), h}, state & soundingBit ? soundingColor : selectedColor);
        else
            painter.fill({truncated(c - q + 2), h - 5, truncated(c + q - 1), h - 1}, highlightColor);
        painter.fill({truncated(c - q + 1), h, truncated(c + q), h + 1}, blackColor);
        n += 2;
    }
    paintLabels(painter, W, H);
    painter.blit();
}

// Writes each character of services.keyLabels on the key it stands for: label p goes on the key e
// = p + t semitones above the start of octave o, which is chromatic key 12*(o-1)+e.
void UiPianoKeyboard::paintLabels(UiPainter& painter, int W, int H)
{
    int mx = 0, my = 0;
    painter.measure("M", mx, my);
    const double w = keyWidth(W);
    // Labels are left out when half a white key is narrower than an M, or the keys are shorter
    // than about 3.8 text lines.
    if (w / 2 < mx || H - 4 < truncated(3.8 * my))
        return;
    const double v = UiScale::s();
    const int h = truncated(2.0 * H / 3);
    UiInstrumentServices& services = UiInstrumentServices::current();
    const std::u32string labels = services.keyLabels();
    int o = services.keyboardOctave();
    int t = services.keyboardTranspose();
    // A downward transpose borrows an octave so the label indices p stay in range: o=3, t=-2
    // becomes o=2, t=10. Octave 1 has no octave below it and keeps its negative t.
    if (t < 0 && o > 1) {
        o -= 1;
        t += 12;
    }
    // Indices outside labels give an empty string.
    auto label = [&](int p) { return p >= 0 && p < int(labels.size()) ? utf8Of(labels[size_t(p)]) : std::string(); };
    // Semitone offsets of the seven white keys within each octave of the mapping, counted from its
    // first key.
    static const int whiteSteps[7] = {0, 2, 3, 5, 7, 8, 10};
    // The sharps on the left edge of each white key of the mapping; 99 none.
    static const int blackSteps[7] = {-1, 1, 99, 4, 6, 99, 9};
    // k walks 17 white keys, offsets 0 to 27; only those whose label index p lies in 0..15 and
    // whose key lies in 0..87 are written.
    for (int k = 0; k <= 16; ++k) {
        const int e = whiteSteps[k % 7] + 12 * (k / 7);
        const int p = e - t;
        const int key = 12 * (o - 1) + e;
        // With o=4 and t=0, k=2 gives e=3, p=3 and key 39, drawn a quarter key in from x = 23*w.
        if (p >= 0 && p <= 15 && key >= 0 && key <= 87)
            painter.text(label(p), truncated((7 * (o - 1) + k) * w + w / 4), H - truncated(6 * v), UiPainter::alignLeft,
                         whiteLabelColor);
    }
    for (int k = 0; k <= 16; ++k) {
        // Offsets marked 99 have no sharp and are skipped.
        if (blackSteps[k % 7] == 99)
            continue;
        // For k%7 == 0 the offset is -1, the sharp just left of the octave's first key; the range
        // check drops it when p or key falls below 0.
        const int e = blackSteps[k % 7] + 12 * (k / 7);
        const int p = e - t;
        const int key = 12 * (o - 1) + e;
        // A sharp's label is centred on the left edge of white key 7*(o-1)+k, where its black key
        // sits, and drawn higher up than the white labels.
        if (p >= 0 && p <= 15 && key >= 0 && key <= 87)
            painter.text(label(p), truncated((7 * (o - 1) + k) * w), h - truncated(10 * v), UiPainter::alignCenter,
                         blackLabelColor);
    }
}

void UiPianoKeyboard::mouseDown(int x, int y)
{
    const wxSize size = GetClientSize();
    const int key = keyAt(x, y, size.x, size.y);
    if (key < 0)
        return;
    UiInstrumentServices& services = UiInstrumentServices::current();
    // Ctrl and Alt together move the mapping's octave to the clicked key and play nothing.
    if (services.ctrlAndAltHeld()) {
        services.setKeyboardOctaveFromKey(key);
        return;
    }
    // While recording, the press goes to the recording; otherwise the key is entered as a note.
    // Either way the key then sounds and is remembered in pressed.
    if (services.isRecording())
        services.recordKeyDown(key);
    else
        services.enterNote(key);
    services.keyDown(key);
    pressed = key;
    refreshEveryPanel();
}

void UiPianoKeyboard::mouseUp()
{
    // Only a release of a key this pane pressed does anything, so a second call after the first
    // does nothing.
    if (pressed < 0)
        return;
    UiInstrumentServices& services = UiInstrumentServices::current();
    // Only the release is recorded; keyUp runs in both modes.
    if (services.isRecording())
        services.recordKeyUp(pressed);
    services.keyUp(pressed);
    pressed = -1;
    refreshEveryPanel();
}

void UiPianoKeyboard::mouseMove(int x, int y, bool inside)
{
    if (pressed < 0)
        return;
    if (!inside) {
        // Leaving the pane lets go of the key, as a release would.
        mouseUp();
        return;
    }
    const wxSize size = GetClientSize();
    const int key = keyAt(x, y, size.x, size.y);
    // Moving within the same key or onto a border between keys keeps the current key.
    if (key < 0 || key == pressed)
        return;
    UiInstrumentServices& services = UiInstrumentServices::current();
    // A glissando enters its notes even while recording.
    services.enterNote(key);
    // The new key goes down before the old one comes up.
    services.keyDown(key);
    services.keyUp(pressed);
    pressed = key;
    refreshEveryPanel();
}

void UiPianoKeyboard::onLeftDown(wxMouseEvent& event)
{
    // capturePress decides whether the press plays; mouseDown receives the event's client
    // coordinates.
    if (capturePress(event))
        mouseDown(event.GetX(), event.GetY());
}

void UiPianoKeyboard::onLeftUp(wxMouseEvent& event)
{
    // Capture is released before the key is let go.
    if (HasCapture())
        ReleaseMouse();
    mouseUp();
    event.Skip();
}

void UiPianoKeyboard::onMotion(wxMouseEvent& event)
{
    // Motion outside the client area releases the key in mouseMove and is passed on with Skip;
    // motion inside is consumed.
    const bool inside = containsClientPoint(event.GetX(), event.GetY());
    mouseMove(event.GetX(), event.GetY(), inside);
    if (!inside)
        event.Skip();
}

void UiPianoKeyboard::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing capture lets go of the key, so it does not keep sounding with no button-up to end it.
    mouseUp();
}
