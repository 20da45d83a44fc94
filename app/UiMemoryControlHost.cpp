/*
 * Keeps every control of a dialog template in a map keyed by id and answers the host interface
 * from that map, so dialog code can run and be checked without a window. The setters write the
 * stored fields directly and call no handler. The simulated user actions (click, type, press,
 * choose, moveSlider, pressEnter) first require the control to be enabled and shown, then change
 * the stored state and report through notify. Edit text is stored as UTF-8 while caret and anchor
 * count characters, so each caret step decodes the text first. focusId is shared state that focus,
 * click, press and leave move, and unknown ids read as neutral defaults.
 */
#include "app/UiMemoryControlHost.h"

#include <algorithm>

namespace {

// The characters of UTF-8 text, and back; the edits count in characters.
std::u32string decoded(const std::string& text)
{
    // Decodes by lead byte only, with no check of the continuation bytes: "é" as 0xC3 0xA9 gives
    // (0xC3 & 0x1F) << 6 | 0x29 = 233.
    std::u32string characters;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte (0x80–0xBF) counts as a one-byte character holding its own
        // byte value.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        // A sequence cut short at the end of the text keeps the bits read so far, and the index
        // then jumps past the end, which ends the loop.
        for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
            character = (character << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        characters.push_back(character);
        i += size_t(length);
    }
    return characters;
}

std::string encoded(const std::u32string& characters)
{
    std::string text;
    for (char32_t c : characters) {
        // The inverse of decoded: each code point becomes one to four bytes by its range, so 233
        // becomes 0xC3 0xA9.
        if (c < 0x80) {
            text += char(c);
        } else if (c < 0x800) {
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += char(0xE0 | (c >> 12));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        } else {
            text += char(0xF0 | (c >> 18));
            text += char(0x80 | ((c >> 12) & 0x3F));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}

UiMemoryControlHost::UiMemoryControlHost(const UiDialogTemplate& dialogTemplate) : UiControlHost(dialogTemplate)
{
    // Templates with id 0 are never stored, so id 0 is never found. A repeated id reuses the same
    // entry, and the later template overwrites its kind, text and flags.
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        const UiControlTemplate& c = dialogTemplate.controls[i];
        if (c.id == 0)
            continue;
        Control& control = controls[c.id];
        control.kind = c.kind;
        control.text = c.text ? c.text : "";
        control.enabled = (c.style & uiDisabled) == 0;
        control.shown = (c.style & uiHidden) == 0;
    }
}

UiMemoryControlHost::Control* UiMemoryControlHost::find(int id)
{
    // Both overloads return nullptr for an unknown id, which every accessor below turns into a
    // neutral default or a no-op.
    auto found = controls.find(id);
    return found == controls.end() ? nullptr : &found->second;
}

const UiMemoryControlHost::Control* UiMemoryControlHost::find(int id) const
{
    auto found = controls.find(id);
    return found == controls.end() ? nullptr : &found->second;
}

bool UiMemoryControlHost::has(int id) const
{
    return find(id) != nullptr;
}

std::string UiMemoryControlHost::text(int id) const
{
    const Control* c = find(id);
    return c ? c->text : std::string();
}

void UiMemoryControlHost::setText(int id, const std::string& text)
{
    Control* c = find(id);
    // Unchanged text returns early, so an edit's caret and selection stay where they are.
    if (!c || c->text == text)
        return;
    // For an edit, caret and anchor collapse to one point that caretAfterReplacing works out from
    // the old characters, the old caret and the new characters.
    if (c->kind == UiControlKind::edit)
        c->caret = c->anchor = int(caretAfterReplacing(decoded(c->text), size_t(c->caret), decoded(text)));
    c->text = text;
}

int UiMemoryControlHost::check(int id) const
{
    const Control* c = find(id);
    return c ? c->check : 0;
}

void UiMemoryControlHost::setCheck(int id, int state)
{
    Control* c = find(id);
    if (!c)
        return;
    // An out-of-range state falls to 0: setCheck(id, 2) on a plain check box leaves it unchecked.
    int highest = c->kind == UiControlKind::threeStateCheck ? 2 : 1;
    c->check = state >= 0 && state <= highest ? state : 0;
}

int UiMemoryControlHost::radioIndex(int firstId) const
{
    int ids[32];
    // radioGroup may report more ids than the 32 slots hold, so the count is capped to keep the
    // loop inside the buffer.
    int count = std::min(dialogTemplate().radioGroup(firstId, ids, 32), 32);
    for (int i = 0; i < count; ++i)
        if (check(ids[i]) == 1)
            return i;
    return -1;
}

void UiMemoryControlHost::setRadioIndex(int firstId, int index)
{
    int ids[32];
    int count = std::min(dialogTemplate().radioGroup(firstId, ids, 32), 32);
    // An index outside the group, such as the -1 that click passes, clears every radio of the
    // group.
    for (int i = 0; i < count; ++i)
        if (Control* c = find(ids[i]))
            c->check = i == index ? 1 : 0;
}

void UiMemoryControlHost::setItems(int id, const std::vector<std::string>& items)
{
    if (Control* c = find(id)) {
        c->items = items;
        // New items drop any selection, since its index may not exist in the new list.
        c->selection = -1;
    }
}

int UiMemoryControlHost::itemCount(int id) const
{
    const Control* c = find(id);
    return c ? int(c->items.size()) : 0;
}

const std::vector<std::string>& UiMemoryControlHost::items(int id) const
{
    // A function-level static, so the reference returned for an unknown id stays valid.
    static const std::vector<std::string> none;
    const Control* c = find(id);
    return c ? c->items : none;
}

int UiMemoryControlHost::selection(int id) const
{
    const Control* c = find(id);
    return c ? c->selection : -1;
}

void UiMemoryControlHost::setSelection(int id, int index)
{
    if (Control* c = find(id))
        c->selection = index >= 0 && index < int(c->items.size()) ? index : -1;
}

void UiMemoryControlHost::setRange(int id, int minimum, int maximum)
{
    Control* c = find(id);
    if (!c)
        return;
    c->minimum = minimum;
    c->maximum = maximum;
    if (c->kind == UiControlKind::slider)
        c->position = std::clamp(c->position, std::min(minimum, maximum), std::max(minimum, maximum));
}

bool UiMemoryControlHost::range(int id, int& minimum, int& maximum) const
{
    const Control* c = find(id);
    if (!c)
        return false;
    minimum = c->minimum;
    maximum = c->maximum;
    return true;
}

int UiMemoryControlHost::position(int id) const
{
    const Control* c = find(id);
    return c ? c->position : 0;
}

void UiMemoryControlHost::setPosition(int id, int position)
{
    if (Control* c = find(id))
        c->position = std::clamp(position, std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
}

void UiMemoryControlHost::setSteps(int id, int line, int page)
{
    if (Control* c = find(id)) {
        c->lineStep = line;
        c->pageStep = page;
    }
}

void UiMemoryControlHost::setTicks(int id, const std::vector<int>& values)
{
    if (Control* c = find(id))
        c->ticks = values;
}

void UiMemoryControlHost::setTextLimit(int id, int characters)
{
    // A negative limit becomes 0, which keystroke reads as no limit.
    if (Control* c = find(id))
        c->textLimit = std::max(characters, 0);
}

int UiMemoryControlHost::lineStep(int id) const
{
    const Control* c = find(id);
    return c ? c->lineStep : 0;
}

int UiMemoryControlHost::pageStep(int id) const
{
    const Control* c = find(id);
    return c ? c->pageStep : 0;
}

std::vector<int> UiMemoryControlHost::ticks(int id) const
{
    const Control* c = find(id);
    return c ? c->ticks : std::vector<int>();
}

int UiMemoryControlHost::textLimit(int id) const
{
    const Control* c = find(id);
    return c ? c->textLimit : 0;
}

int UiMemoryControlHost::color(int id) const
{
    const Control* c = find(id);
    return c ? c->color : 0;
}

void UiMemoryControlHost::setColor(int id, int color)
{
    if (Control* c = find(id))
        c->color = color & 0xFFFFFF;
}

void UiMemoryControlHost::enable(int id, bool enabled)
{
    if (Control* c = find(id))
        c->enabled = enabled;
}

bool UiMemoryControlHost::isEnabled(int id) const
{
    const Control* c = find(id);
    return c && c->enabled;
}

void UiMemoryControlHost::focus(int id)
{
    Control* c = find(id);
    if (!c)
        return;
    focusId = id;
    // Focusing an edit selects all of its text, anchor 0 and caret at the end, so the next
    // keystroke replaces it.
    if (c->kind == UiControlKind::edit) {
        c->anchor = 0;
        c->caret = int(decoded(c->text).size());
    }
}

void UiMemoryControlHost::selectText(int id, int anchor, int caret)
{
    Control* c = find(id);
    if (!c || c->kind != UiControlKind::edit)
        return;
    const int length = int(decoded(c->text).size());
    // Both ends are clamped to the text length in characters, so a caret past the end lands on the
    // end.
    c->anchor = std::clamp(anchor, 0, length);
    c->caret = std::clamp(caret, 0, length);
}

int UiMemoryControlHost::caret(int id) const
{
    const Control* c = find(id);
    return c ? c->caret : 0;
}

int UiMemoryControlHost::selectionAnchor(int id) const
{
    const Control* c = find(id);
    return c ? c->anchor : 0;
}

void UiMemoryControlHost::show(int id, bool shown)
{
    if (Control* c = find(id))
        c->shown = shown;
}

bool UiMemoryControlHost::isShown(int id) const
{
    const Control* c = find(id);
    return c && c->shown;
}

bool UiMemoryControlHost::userCanReach(int id) const
{
    // Only enabled and shown controls accept the simulated user actions.
    return isEnabled(id) && isShown(id);
}

void UiMemoryControlHost::click(int id)
{
    Control* c = find(id);
    // An unreachable control neither takes the focus nor notifies.
    if (!c || !userCanReach(id))
        return;
    focusId = id;
    switch (c->kind) {
    case UiControlKind::checkBox:
    case UiControlKind::pushCheck:
        // Any state other than 1 becomes 1, so a check box set to 2 clicks to checked.
        c->check = c->check == 1 ? 0 : 1;
        break;
    case UiControlKind::threeStateCheck:
        // Cycles 0 → 1 → 2 → 0.
        c->check = (c->check + 1) % 3;
        break;
    case UiControlKind::radio: {
        // The group of a radio: the radios around it back to the one that
        // starts the group.
        const UiDialogTemplate& t = dialogTemplate();
        // Walks back to the group start, stopping at index 0, at a control styled uiGroup, or
        // where the previous control is not a radio.
        int index = t.indexOf(id);
        while (index > 0 && !(t.controls[index].style & uiGroup) &&
               t.controls[index - 1].kind == UiControlKind::radio)
            --index;
        // Clears the whole group first, so exactly this radio ends up checked.
        setRadioIndex(t.controls[index].id, -1);
        c->check = 1;
        break;
    }
    default:
        break;
    }
    // Every kind reports the click, including kinds whose state the click does not change.
    notify(id, clicked);
}

void UiMemoryControlHost::type(int id, const std::string& text)
{
    if (!find(id) || !userCanReach(id))
        return;
    // Focus selects all of an edit's text, so typing "ab" first replaces the text with "a", then
    // appends "b".
    focus(id);
    // Empty text becomes one Backspace, which erases the selection made by focus, that is, the
    // whole text.
    press(id, text.empty() ? std::string("\b") : text);
}

void UiMemoryControlHost::press(int id, const std::string& keys)
{
    Control* c = find(id);
    if (!c || !userCanReach(id))
        return;
    focusId = id;
    // Keys are split into characters, so a multibyte UTF-8 character is one keystroke and one
    // notification.
    for (char32_t key : decoded(keys))
        keystroke(id, *c, key);
}

// The handler told of a change may set the text again: each step starts
// from the text and caret as they stand.
void UiMemoryControlHost::keystroke(int id, Control& c, char32_t key)
{
    // The clamps below keep a stored caret that points past the text, as setText on a non-edit can
    // leave it, within range.
    std::u32string text = decoded(c.text);
    const size_t length = text.size();
    size_t from = std::min<size_t>(size_t(std::min(c.anchor, c.caret)), length);
    size_t to = std::min<size_t>(size_t(std::max(c.anchor, c.caret)), length);
    if (key == U'\b') {
        // With no selection, Backspace erases the character before the caret. At position 0 it
        // does nothing and does not notify.
        if (from == to) {
            if (from == 0)
                return;
            --from;
        }
        text.erase(from, to - from);
        c.text = encoded(text);
        c.caret = c.anchor = int(from);
        notify(id, textChanged);
        return;
    }
    // The length left after removing the selection is tested: limit 5 on "hello" refuses a key
    // with nothing selected (5 ≥ 5), but takes it with two characters selected (3 < 5).
    if (c.textLimit > 0 && length - (to - from) >= size_t(c.textLimit))
        return;
    // A selection typed over goes in the same change as the new character.
    text.replace(from, to - from, 1, key);
    c.text = encoded(text);
    c.caret = c.anchor = int(from + 1);
    notify(id, textChanged);
}

void UiMemoryControlHost::pressEnter(int id)
{
    const Control* c = find(id);
    // Only a reachable edit reports editFinished on Enter.
    if (!c || c->kind != UiControlKind::edit || !userCanReach(id))
        return;
    notify(id, editFinished);
}

void UiMemoryControlHost::leave(int id)
{
    const Control* c = find(id);
    // Leaving needs no reachability, so a disabled or hidden edit still reports editFinished. The
    // focus is cleared only if this edit held it.
    if (!c || c->kind != UiControlKind::edit)
        return;
    if (focusId == id)
        focusId = 0;
    notify(id, editFinished);
}

void UiMemoryControlHost::choose(int id, int index)
{
    Control* c = find(id);
    // An index outside the items is ignored. Choosing the current index still notifies
    // selectionChanged.
    if (!c || !userCanReach(id) || index < 0 || index >= int(c->items.size()))
        return;
    c->selection = index;
    notify(id, selectionChanged);
}

void UiMemoryControlHost::moveSlider(int id, int position)
{
    if (!find(id) || !userCanReach(id))
        return;
    // The position is clamped to the range before scrolled is reported.
    setPosition(id, position);
    notify(id, scrolled);
}

void UiMemoryControlHost::clickUpDown(int id, int delta)
{
    // No kind or reachability test is made here; the delta goes to stepUpDown as given.
    stepUpDown(id, delta);
}
