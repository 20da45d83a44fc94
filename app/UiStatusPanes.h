#pragma once

#include "commands/EdCommandTable.h"

#include <algorithm>
#include <string>
#include <vector>

class EdView;
class QuorvaneDocument;

// The status bar's eleven panes as plain values: their sizes and styles,
// the rectangles they take in a bar, which pane a click or the wheel
// lands on and what it does there, and the text and highlight of each. The
// bar window only paints what this decides, so all of it runs headless.
class UiStatusPanes
{
public:
    static constexpr int paneCount = 11;
    enum Pane { octave, midiInput, cursor, snap, ortho, spacer1, tracking, spacer2, volume, undo, turn };
    enum Style { plain = 0, popOut = 1, stretch = 2, noBorders = 4 };

    struct PaneDefinition
    {
        unsigned id;
        int style;
        // At 96 dpi; the volume pane is three snap widths, each scaled first.
        int width;
        // The string whose full text is the pane's tool tip; 0 for none.
        unsigned tipString;
    };
    static const PaneDefinition& definition(int pane);
    // The definition's width at that scale, or room where that is more.
    static int width(int pane, double scale, int room = 0);
    // The width a pane needs to show a text that measures textWidth whole:
    // the text with the pane's border and a margin on either side.
    static int roomFor(int pane, int textWidth);
    // What decides a pane's width besides the text it shows now: each text
    // it can show over the ranges of its values (the octaves 1 to 7 with
    // every transpose, each word of the MIDI input and of the volume, undo
    // levels of three digits), in the language in use. None for the
    // stretching pane and the spacers.
    static std::vector<std::wstring> sizingTexts(int pane);
    // A pane's text as it is drawn: without the tab that centres it, and
    // other tabs as blanks.
    static std::wstring shownText(const std::wstring& text);
    // The text with its long runs of blanks (those between the cursor
    // position's numbers) cut to `blanks` each where longer.
    static std::wstring withBlankRuns(const std::wstring& text, size_t blanks);
    // The fewest blanks a run keeps: the text at its most compact.
    static constexpr size_t fewestBlanks = 2;
    // The text as the pane of that width shows it: whole where it fits,
    // otherwise with its runs of blanks cut evenly, no shorter than they
    // must be, to fewestBlanks at most. textWidth measures a shown text.
    template <typename Measure>
    static std::wstring fitted(int pane, const std::wstring& text, int paneWidth, const Measure& textWidth)
    {
        size_t longest = 0;
        for (size_t i = 0, run = 0; i < text.size(); ++i) {
            run = text[i] == L' ' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        std::wstring shown = text;
        for (size_t blanks = longest; blanks > fewestBlanks && roomFor(pane, textWidth(shown)) > paneWidth;)
            shown = withBlankRuns(text, --blanks);
        return shown;
    }

    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
        bool isEmpty() const { return width <= 0 || height <= 0; }
    };
    // The panes side by side across a bar of that size, a gap of `gap`
    // pixels between them, each fixed pane as wide as width() with its room
    // (none without rooms); the stretching pane takes what the fixed ones
    // leave (never less than nothing). The stretching pane's room is that of
    // the text it shows (a notice, or the cursor position at its most
    // compact): where what is left is less, the fixed panes first narrow to
    // their own rooms, the last first. A notice may need more: then they give
    // way, the last first, taking an empty rectangle at the bar's end. The
    // cursor position never hides a pane; it is squeezed into what is left.
    static void layout(int barWidth, int barHeight, double scale, int gap, Rect rects[paneCount],
                       const int rooms[paneCount] = nullptr, bool noticeShown = true);

    // Clicks test the panes in this order; the first that holds the point
    // decides.
    static constexpr int clickOrder[6] = {turn, volume, tracking, snap, ortho, midiInput};
    static int clickedPane(const Rect rects[paneCount], int x, int y);

    enum Action { nothing, postCommand, toggleSnap, toggleOrtho };
    struct Click
    {
        Action action = nothing;
        unsigned command = 0;
    };
    static Click clickOn(int pane);
    // The command a wheel turn over the pane posts: Volume up for a delta of
    // 1 or more, Volume down otherwise; 0 when the wheel is not taken (not
    // over the volume pane, or no player).
    static unsigned wheelCommand(int pane, bool playerOpen, int delta);

    // What the texts are made of; the shell fills it at idle time.
    struct Inputs
    {
        EdCommandInputs commands;
        int keyboardOctave = 4;
        int keyboardTranspose = 0;
        std::wstring midiDeviceName;
        // The remembered volume (its low 16 bits count).
        unsigned savedVolume = 0;
        // The cursor pane's text, from cursorText.
        std::wstring cursorText;
    };

    struct State
    {
        std::wstring text;
        bool enabled = true;
        bool highlighted = false;
        // The pane keeps the text it had (the volume pane with no player).
        bool keepText = false;
    };
    // The state of every pane but the spacers, which keep an empty text.
    static void states(const Inputs& inputs, State states[paneCount]);

    // The volume pane's percentage: rounded to a multiple of 5, remainders
    // 0 and 1 down, 2 to 4 up.
    static int volumePercent(unsigned savedVolume);
    // The octave pane's text.
    static std::wstring octaveText(int keyboardOctave, int keyboardTranspose);
    // "Score n   Staff n   Measure n   Chord n" of the view's cursor, with
    // the grace position; empty where the cursor is on nothing.
    static std::wstring cursorText(const QuorvaneDocument* document, EdView* view);
    // A text that begins with a tab and has more after it is drawn centred.
    static bool isCentred(const std::wstring& text) { return text.size() >= 2 && text[0] == L'\t'; }
};
