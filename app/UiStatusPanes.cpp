/*
 * Decides the status bar's panes without drawing anything: each pane's definition and width, the
 * rectangles layout gives them, which pane a click or wheel turn hits and what it then does, and
 * each pane's text and highlight. Texts come by string id from BcStringResources::current(), are
 * widened from UTF-16 by wide and are filled in through swprintf by format. The widths layout
 * honours are rooms, which roomFor gives from measured texts such as those of sizingTexts.
 * layout's rectangles feed clickedPane. states reads an Inputs whose cursor text comes from
 * cursorText.
 */
#include "app/UiStatusPanes.h"

#include "editing/EdCursor.h"
#include "editing/EdNotePath.h"
#include "editing/EdView.h"
#include "editing/QuorvaneDocument.h"
#include "foundation/BcStringResources.h"
#include "model/MnChord.h"
#include "model/MnMeasure.h"
#include "model/MnStaff.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace {

// One row per Pane enumerator, in enum order: id, style bits, width at 96 dpi and tip string id.
// Only the cursor pane's row has the stretch style, and layout takes the last stretch row as the
// stretching pane.
const UiStatusPanes::PaneDefinition definitions[UiStatusPanes::paneCount] = {
    {59217, UiStatusPanes::plain, 160, 0},
    {59218, UiStatusPanes::popOut, 180, 0},
    {59219, UiStatusPanes::stretch, 360, 0},
    {59220, UiStatusPanes::noBorders, 45, 33069},
    {59221, UiStatusPanes::noBorders, 45, 33070},
    {59222, UiStatusPanes::plain, 15, 0},
    {59223, UiStatusPanes::noBorders, 45, 33023},
    {59224, UiStatusPanes::plain, 15, 0},
    {59225, UiStatusPanes::plain, 45, 10097},
    {59226, UiStatusPanes::plain, 180, 0},
    {59227, UiStatusPanes::plain, 45, 0},
};

// Converts UTF-16 units to wchar_t one at a time, joining each high and low surrogate pair into
// one code point; an unpaired surrogate is copied as it is.
std::wstring wide(const BcString& text)
{
    std::wstring out;
    out.reserve(size_t(text.length()));
    const char16_t* units = text.chars();
    for (int i = 0; i < text.length(); ++i) {
        char32_t unit = units[i];
        // Surrogate pairs become one character.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.length() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            // For the pair 0xD83D 0xDE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the
            // ++i then skips the low half so it is not copied again.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(wchar_t(unit));
    }
    return out;
}

std::wstring text(unsigned id)
{
    return wide(BcStringResources::current().loadString(id));
}

// The translated formats carry the English placeholders (a test of the
// catalogs holds them to it), so they may be handed to swprintf.
template <typename... Args>
std::wstring format(const std::wstring& pattern, Args... args)
{
    // A result of 512 or more wide characters makes swprintf return a negative count, so the
    // caller gets an empty string rather than a cut one.
    wchar_t buffer[512];
    int written = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], pattern.c_str(), args...);
    return written < 0 ? std::wstring() : std::wstring(buffer, size_t(written));
}

// Snap and ortho as a drag would use them now: a tool that takes the
// modifier inverts the switch while the key is down.
bool effective(bool flag, unsigned toolModifiers, unsigned bit, bool keyDown)
{
    // True when the switch and the held modifier disagree. A set switch, with the tool's bit set
    // and its key down, reads false, and a clear one reads true. Without the bit the switch is
    // read as it is.
    return flag != ((toolModifiers & bit) != 0 && keyDown);
}

}

// Out-of-class definition of the constexpr array, which before C++17 is required once it is
// odr-used, as the range-for in clickedPane does.
constexpr int UiStatusPanes::clickOrder[6];

const UiStatusPanes::PaneDefinition& UiStatusPanes::definition(int pane)
{
    // Out-of-range panes read the nearest row: -1 gives the octave row and 20 gives the turn row.
    return definitions[std::clamp(pane, 0, paneCount - 1)];
}

int UiStatusPanes::width(int pane, double scale, int room)
{
    // The volume pane is three widths of 45, each scaled and truncated on its own. At scale 1.5
    // that is 3 * 67 = 201, where scaling 135 at once would give 202.
    const int defined = pane == volume ? 3 * int(45 * scale) : int(definition(pane).width * scale);
    return std::max(defined, room);
}

int UiStatusPanes::roomFor(int pane, int textWidth)
{
    // The border's inset where the pane has one, and a margin beside the text.
    constexpr int inset = 2;
    constexpr int margin = 3;
    const bool bordered = !(definition(pane).style & noBorders);
    // A text 100 pixels wide needs 110 in a bordered pane (2 + 3 on each side) and 106 in a
    // noBorders pane.
    return textWidth + 2 * ((bordered ? inset : 0) + margin);
}

std::wstring UiStatusPanes::shownText(const std::wstring& text)
{
    // Only a leading tab with text after it is dropped. A lone tab is kept and becomes a blank, so
    // "\t" shows as " ".
    std::wstring shown = isCentred(text) ? text.substr(1) : text;
    std::replace(shown.begin(), shown.end(), L'\t', L' ');
    return shown;
}

std::wstring UiStatusPanes::withBlankRuns(const std::wstring& text, size_t blanks)
{
    std::wstring out;
    out.reserve(text.size());
    size_t run = 0;
    for (wchar_t c : text) {
        run = c == L' ' ? run + 1 : 0;
        // Each run keeps its first max(blanks, fewestBlanks) blanks and drops the rest, so blanks
        // of 0 or 1 still leave two. With blanks 3, a run of five becomes three.
        if (run <= std::max(blanks, fewestBlanks))
            out.push_back(c);
    }
    return out;
}

std::wstring UiStatusPanes::octaveText(int keyboardOctave, int keyboardTranspose)
{
    std::wstring shown = format(text(10048), keyboardOctave);
    // %d prints a negative transpose's own minus sign, so -3 gives "  (-3)" while +2 needs the
    // explicit plus. A transpose of 0 adds nothing.
    if (keyboardTranspose > 0)
        shown += format(L"  (+%d)", keyboardTranspose);
    else if (keyboardTranspose < 0)
        shown += format(L"  (%d)", keyboardTranspose);
    return shown;
}

std::vector<std::wstring> UiStatusPanes::sizingTexts(int pane)
{
    std::vector<std::wstring> texts;
    switch (pane) {
    case octave:
        // Seven octaves by twelve transposes from -5 to +6 give 84 texts, so the widest
        // combination sets the pane's room.
        for (int o = 1; o <= 7; ++o)
            for (int t = -5; t <= 6; ++t)
                texts.push_back(octaveText(o, t));
        break;
    case midiInput:
        for (unsigned word : {10073u, 10074u})
            texts.push_back(format(text(10072), text(word).c_str()));
        break;
    case snap: texts.push_back(text(10092)); break;
    case ortho: texts.push_back(text(10094)); break;
    case tracking: texts.push_back(text(10093)); break;
    case volume:
        texts.push_back(format(text(10095), text(10096).c_str()));
        texts.push_back(format(text(10095), L"100%"));
        break;
    case undo:
        // Both counts have three digits, and each fills both of the format's numbers.
        for (int levels : {888, 999})
            texts.push_back(format(text(10050), levels, levels));
        break;
    case turn: texts.push_back(text(10055)); break;
    default: break;
    }
    return texts;
}

// Works in three passes. The first sets widths from width() with each room and sums the fixed
// widths, with one gap each. The second narrows and, with a notice, hides panes from the last
// back. The third places the shown panes left to right. Because fixed holds each shown fixed
// pane's gap and the stretching pane gets barWidth - fixed, the shown panes end exactly at
// barWidth whenever that width is positive.
void UiStatusPanes::layout(int barWidth, int barHeight, double scale, int gap, Rect rects[paneCount],
                           const int rooms[paneCount], bool noticeShown)
{
    int widths[paneCount];
    int stretching = -1;
    int fixed = 0;
    for (int i = 0; i < paneCount; ++i) {
        widths[i] = width(i, scale, rooms ? rooms[i] : 0);
        if (definitions[i].style & stretch)
            stretching = i;
        else
            fixed += widths[i] + gap;
    }
    bool shown[paneCount];
    std::fill(std::begin(shown), std::end(shown), true);
    // The stretching pane's text is read whole: the fixed panes narrow to
    // the room of their own texts, then give way, the last first, until it
    // has its room or none is left.
    const int wanted = stretching >= 0 && rooms ? rooms[stretching] : 0;
    // The wanted > 0 test also keeps a null rooms from being read. Example: barWidth 800, fixed
    // 700 and wanted 200 leave the pane 100 short. A last pane 120 wide with room 50 narrows to
    // max(50, 120 - 100) = 50 and fixed drops to 630. The walk then goes on to the pane before it,
    // since 170 is still under 200.
    for (int i = paneCount - 1; i >= 0 && wanted > 0 && barWidth - fixed < wanted; --i) {
        // A pane with no room given, or already no wider than its room, cannot narrow.
        if (i == stretching || rooms[i] <= 0 || rooms[i] >= widths[i])
            continue;
        const int narrower = std::max(rooms[i], widths[i] - (wanted - (barWidth - fixed)));
        fixed -= widths[i] - narrower;
        widths[i] = narrower;
    }
    // A notice goes with the next key or click; the position stays, and the
    // panes it would hide (the volume, the undo count, the back side) are
    // the ones a selection must not take away.
    for (int i = paneCount - 1; noticeShown && i >= 0 && wanted > 0 && barWidth - fixed < wanted; --i) {
        if (i == stretching)
            continue;
        shown[i] = false;
        fixed -= widths[i] + gap;
    }
    int x = 0;
    for (int i = 0; i < paneCount; ++i) {
        if (!shown[i]) {
            // A hidden pane's rectangle has width 0 at the bar's right end, so isEmpty holds and
            // contains never does, which keeps clicks off it.
            rects[i] = Rect{barWidth, 0, 0, barHeight};
            continue;
        }
        // Clamped at 0 when the fixed panes already fill or overfill the bar.
        int w = i == stretching ? std::max(0, barWidth - fixed) : widths[i];
        rects[i] = Rect{x, 0, w, barHeight};
        x += w + gap;
    }
}

int UiStatusPanes::clickedPane(const Rect rects[paneCount], int x, int y)
{
    // Panes outside clickOrder (octave, cursor, the spacers and undo) are never returned; -1 means
    // no clickable pane holds the point.
    for (int pane : clickOrder)
        if (rects[pane].contains(x, y))
            return pane;
    return -1;
}

UiStatusPanes::Click UiStatusPanes::clickOn(int pane)
{
    switch (pane) {
    case turn: return Click{postCommand, 32853};
    // 33074 is the command of the Play menu's Mute item; tracking's 33023 and MIDI input's 32964
    // are likewise the commands of their menu items.
    case volume: return Click{postCommand, 33074};
    case tracking: return Click{postCommand, 33023};
    case snap: return Click{toggleSnap, 0};
    case ortho: return Click{toggleOrtho, 0};
    case midiInput: return Click{postCommand, 32964};
    // Any other pane, -1 included, gets the default Click, whose action is nothing.
    default: return Click{};
    }
}

unsigned UiStatusPanes::wheelCommand(int pane, bool playerOpen, int delta)
{
    if (pane != volume || !playerOpen)
        return 0;
    // Any delta below 1, zero included, posts 33073 (the Down item); 1 and above post 33072 (Up).
    return delta >= 1 ? 33072u : 33073u;
}

int UiStatusPanes::volumePercent(unsigned savedVolume)
{
    // Only the low 16 bits count. 0x12345678 keeps 0x5678 = 22136, and 22136 * 100 / 65535 = 33 in
    // integer division; 0xFFFF gives 100.
    int percent = int((savedVolume & 0xFFFFu) * 100u / 0xFFFFu);
    int rest = percent % 5;
    // 33 leaves a remainder of 3 and rounds up to 35; 31 leaves 1 and rounds down to 30.
    return rest <= 1 ? percent - rest : percent + 5 - rest;
}

void UiStatusPanes::states(const Inputs& inputs, State out[paneCount])
{
    const EdCommandInputs& c = inputs.commands;
    // Every pane starts from a default State, so the spacers, and any pane whose condition below
    // fails, keep an empty, enabled, unhighlighted text.
    for (int i = 0; i < paneCount; ++i)
        out[i] = State{};

    out[octave].text = octaveText(inputs.keyboardOctave, inputs.keyboardTranspose);

    // midiInputOn shows the device name, midiInputOff shows string 10074 and any other value shows
    // string 10073.
    std::wstring midiState = c.midiInput == EdContext::midiInputOn    ? inputs.midiDeviceName
                             : c.midiInput == EdContext::midiInputOff ? text(10074)
                                                                      : text(10073);
    out[midiInput].text = format(text(10072), midiState.c_str());

    out[cursor].text = inputs.cursorText;

    if (c.document) {
        out[snap].text = text(10092);
        // Bit 1 of the tool's modifiers pairs snap with Ctrl, and bit 2 pairs ortho with Shift.
        out[snap].highlighted = effective(c.toggles.snapGuideLines, c.toolModifiers, 1u, c.ctrlDown);
        out[ortho].text = text(10094);
        out[ortho].highlighted = effective(c.toggles.orthoMode, c.toolModifiers, 2u, c.shiftDown);
    }
    if (c.score) {
        out[tracking].text = text(10093);
        out[tracking].highlighted = c.toggles.playbackTracking;
    }

    if (c.playerOpen) {
        std::wstring level = c.muted ? text(10096) : format(L"%d%%", volumePercent(inputs.savedVolume));
        out[volume].text = format(text(10095), level.c_str());
    } else {
        // With no player the text stays empty here; keepText tells the bar to leave the pane's
        // previous text in place while it is disabled.
        out[volume].enabled = false;
        out[volume].keepText = true;
    }

    if (c.document)
        out[undo].text = format(text(10050), c.undoIndex, c.snapshotCount - c.undoIndex - 1);

    out[turn].text = text(10055);
}

// Finds the measure holding the cursor's time by adding up measure lengths. It counts the voice's
// non-grace chords at or before the offset to get the chord number. For a grace place it may then
// move to the previous measure. The result is empty without a document or view, without a staff,
// with a voice outside 0 to voiceCount - 1, with a negative time or one past the staff's end, or
// with no chord at or before the offset.
std::wstring UiStatusPanes::cursorText(const QuorvaneDocument* document, EdView* view)
{
    if (!document || !view)
        return std::wstring();
    const EdCursor& place = view->cursor();
    const MnStaff* staff = place.staff();
    const int voice = place.voice();
    if (!staff || voice < 0 || voice >= MnMeasure::voiceCount || place.time() < 0)
        return std::wstring();
    const MnMeasure* shown = nullptr;
    int offset = 0;
    int start = 0;
    // With lengths 4, 4, 4 and time 9, the measure at index 2 holds the time, at offset 9 - 8 = 1.
    for (int i = 0; i < staff->measureCount(); ++i) {
        const MnMeasure* measure = staff->measure(i);
        int length = measure->length();
        if (place.time() >= start && place.time() < start + length) {
            shown = measure;
            offset = place.time() - start;
            break;
        }
        start += length;
    }
    if (!shown)
        return std::wstring();
    int n = 0;
    const MnChord* last = nullptr;
    const BcArray<MnChord*>& chords = shown->voiceChords(voice);
    for (int i = 0; i < chords.count(); ++i) {
        const MnChord* chord = chords[i];
        // Chords are counted rather than indexed, so n ends as the 1-based number of the last
        // non-grace chord starting at or before the offset.
        if (!chord->isGrace() && chord->time() <= offset) {
            ++n;
            last = chord;
        }
    }
    if (n == 0)
        return std::wstring();
    int grace = place.graceIndex();
    if (last && grace > 0) {
        // Grace chords kept at the end of the previous measure: the place
        // shown is after that measure's last chord.
        const MnChord* walk = last;
        bool allGrace = true;
        // Steps back graceIndex chords from that chord; a step that runs off the chord chain or
        // reaches a non-grace chord clears allGrace.
        for (int i = 0; i < grace && walk; ++i) {
            walk = walk->previousChord();
            if (!walk || !walk->isGrace())
                allGrace = false;
        }
        if (allGrace && walk && walk->measure() && walk->measure() != shown) {
            shown = walk->measure();
            const BcArray<MnChord*>& previous = shown->voiceChords(voice);
            // The place counts as one past that measure's non-grace chords, so three of them make
            // n 4. grace is then recounted as the run of grace chords from walk forward.
            n = 1;
            for (int i = 0; i < previous.count(); ++i)
                if (!previous[i]->isGrace())
                    ++n;
            grace = 0;
            for (const MnChord* run = walk; run && run->isGrace(); run = run->nextChord())
                ++grace;
        }
    }
    EdNotePath path(shown, document->works());
    // Path indices below 0 show as 1, and so does an n below 1.
    std::wstring result = format(text(10049), std::max(1, path.scoreIndex + 1), std::max(1, path.staffIndex + 1),
                                 std::max(1, path.measureIndex + 1), std::max(1, n));
    if (grace > 0)
        result = format(L"%ls (-%d)", result.c_str(), grace);
    return result;
}
