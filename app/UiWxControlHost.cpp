/*
 * Builds one toolkit control for each dialog template entry, placed at the template's dialog-unit
 * rectangle converted to pixels, then fixes sizes so that texts fit, pushing neighbours right as a
 * control widens. byIndex holds the controls by template position and windows holds them by
 * non-zero template id; every accessor looks a control up by id and casts it by the kind the
 * template gives. Control events come back as notify(id, kind of change), up-down steps as
 * stepUpDown. Further maps hold the hidden "none" radios, up-down ranges, swatches and text
 * limits. The alive flag is shared with focus-loss handlers so that events arriving after
 * destruction are dropped.
 */
#include "app/UiWxControlHost.h"

#include "app/UiBitmapComboBox.h"
#include "app/UiColorCtrl.h"
#include "app/UiUpDown.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <string>

namespace {

std::u32string characters(const wxString& text)
{
    // One element per character the string yields, so caret positions are counted in characters on
    // both sides of a replacement.
    std::u32string all;
    for (wxUniChar c : text)
        all.push_back(char32_t(c.GetValue()));
    return all;
}

}

UiWxControlHost::UiWxControlHost(wxWindow* parent, const UiDialogTemplate& dialogTemplate, Translate translate)
    : UiControlHost(dialogTemplate)
{
    // Sized first so that create can store at its index; an entry stays null for a kind the switch
    // does not make.
    byIndex.assign(size_t(dialogTemplate.controlCount), nullptr);
    for (int i = 0; i < dialogTemplate.controlCount; ++i)
        create(parent, i, translate);
    // A check box or radio is never smaller than the toolkit draws it, which
    // it refuses. Its height first: what it then reaches beside it stands in
    // its rows, and moves over with it when it widens.
    auto isCheckOrRadio = [&](int i) {
        const UiControlKind kind = dialogTemplate.controls[i].kind;
        return kind == UiControlKind::checkBox || kind == UiControlKind::threeStateCheck ||
               kind == UiControlKind::radio;
    };
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        wxWindow* control = byIndex[size_t(i)];
        if (control && isCheckOrRadio(i))
            control->SetSize(control->GetSize().x, std::max(control->GetSize().y, control->GetBestSize().y));
    }
    // The template's sizes are those of another toolkit's font and frames,
    // and of English: each control takes at least the width its own text
    // needs here. A label that grows keeps a little room before the field
    // it names.
    const int labelGap = parent->ConvertDialogToPixels(wxSize(3, 0)).x;
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        wxWindow* control = byIndex[size_t(i)];
        if (!control || !showsTextWhole(dialogTemplate.controls[i]))
            continue;
        int needed = control->GetBestSize().x;
        // The gap is added only when the label actually grows.
        if (dialogTemplate.controls[i].kind == UiControlKind::label && needed > control->GetSize().x)
            needed += labelGap;
        widen(control, needed);
    }
    // One without text grows where it stands, into the gap beside it, so a
    // row of them stays under the pictures they choose.
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        wxWindow* control = byIndex[size_t(i)];
        if (control && isCheckOrRadio(i))
            control->SetSize(std::max(control->GetSize().x, control->GetBestSize().x), control->GetSize().y);
    }
}

UiWxControlHost::~UiWxControlHost()
{
    *alive = false;
}

bool UiWxControlHost::showsTextWhole(const UiControlTemplate& c)
{
    switch (c.kind) {
    case UiControlKind::label:
        // Only a label of a single line's height is kept whole; a taller one wraps within its box.
        return c.text && c.height <= singleLineHeight;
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

void UiWxControlHost::fitContent(int id)
{
    if (wxWindow* control = window(id))
        widen(control, control->GetBestSize().x);
}

// What stands right of the control in its rows moves by as much as it grows,
// and a group box around it grows with it, so nothing comes to overlap.
void UiWxControlHost::widen(wxWindow* control, int width)
{
    const wxRect r = control->GetRect();
    // widen only grows a control; a smaller width leaves everything as it is.
    const int dx = width - r.width;
    if (dx <= 0)
        return;
    const int oldRight = r.x + r.width;
    for (size_t i = 0; i < byIndex.size(); ++i) {
        wxWindow* other = byIndex[i];
        if (!other || other == control)
            continue;
        const wxRect o = other->GetRect();
        // Vertical overlap, with touching edges excluded: a control spanning y 10 to 22 shares no
        // rows with one starting at 22.
        const bool sameRows = o.y < r.y + r.height && r.y < o.y + o.height;
        if (!sameRows)
            continue;
        // Controls starting at or right of the old right edge move; a group box that spans the
        // control grows with it; others in the rows stay.
        if (o.x >= oldRight)
            other->Move(o.x + dx, o.y, wxSIZE_ALLOW_MINUS_ONE);
        else if (dialogTemplate().controls[i].kind == UiControlKind::groupBox && o.x <= r.x &&
                 o.x + o.width >= oldRight)
            other->SetSize(o.width + dx, o.height);
    }
    // The control itself grows last, after every comparison with its old rectangle.
    control->SetSize(r.width + dx, r.height);
}

wxSize UiWxControlHost::fittedClientSize(wxWindow* parent) const
{
    const UiDialogTemplate& t = dialogTemplate();
    const wxSize size = parent->ConvertDialogToPixels(wxSize(t.width, t.height));
    int templateRight = 0;
    int right = 0;
    for (int i = 0; i < t.controlCount; ++i) {
        const UiControlTemplate& c = t.controls[i];
        // templateRight is the rightmost edge the template gives, right the rightmost edge after
        // widening. The template's right margin is kept: with a width of 300, templateRight 280
        // and right 310, the result is 330 wide.
        templateRight = std::max(templateRight, parent->ConvertDialogToPixels(wxPoint(c.x + c.width, 0)).x);
        if (byIndex[size_t(i)])
            right = std::max(right, byIndex[size_t(i)]->GetRect().GetRight() + 1);
    }
    const int margin = std::max(size.x - templateRight, 0);
    return wxSize(std::max(size.x, right + margin), size.y);
}

int UiWxControlHost::toolkitId(int id)
{
    // Template ids 1 and 2 become OK and Cancel so that the toolkit's standard handling applies; 0
    // becomes wxID_ANY.
    return id == 1 ? wxID_OK : id == 2 ? wxID_CANCEL : id == 0 ? wxID_ANY : id;
}

void UiWxControlHost::create(wxWindow* parent, int index, Translate translate)
{
    const UiDialogTemplate& t = dialogTemplate();
    const UiControlTemplate& c = t.controls[index];
    wxPoint at = parent->ConvertDialogToPixels(wxPoint(c.x, c.y));
    wxSize size = parent->ConvertDialogToPixels(wxSize(c.width, c.height));
    wxString label;
    if (c.text) {
        char context[64];
        // The template builds the translation context for this entry into the 64-byte buffer.
        t.context(index, context, sizeof context);
        // Without a translator, the template's text is used as UTF-8.
        label = translate ? translate(context, c.text) : wxString::FromUTF8(c.text);
    }
    const int wxId = toolkitId(c.id);
    // The template id, not the toolkit id, goes to notify and keys the maps.
    const int id = c.id;
    wxWindow* made = nullptr;
    switch (c.kind) {
    case UiControlKind::label:
        made = new wxStaticText(parent, wxId, label, at, size, c.style & uiRightAlign ? wxALIGN_RIGHT : 0);
        break;
    case UiControlKind::groupBox:
        made = new wxStaticBox(parent, wxId, label, at, size);
        break;
    case UiControlKind::edit: {
        long style = c.style & uiMultiLine ? wxTE_MULTILINE : 0;
        auto* edit = new wxTextCtrl(parent, wxId, wxEmptyString, at, size, style);
        edit->Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { notify(id, textChanged); });
        // Done with the edit: the focus goes elsewhere (also while windows
        // close, so the host may be gone), or Enter in a one-line edit.
        edit->Bind(wxEVT_KILL_FOCUS, [this, id, host = alive](wxFocusEvent& event) {
            // Skipped so that the toolkit still handles the focus change.
            event.Skip();
            if (*host)
                notify(id, editFinished);
        });
        if (!(style & wxTE_MULTILINE)) {
            edit->Bind(wxEVT_KEY_DOWN, [this, id](wxKeyEvent& event) {
                // Skipped so that the key still reaches the control.
                event.Skip();
                if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
                    notify(id, editFinished);
            });
        }
        made = edit;
        break;
    }
    case UiControlKind::button:
    case UiControlKind::defaultButton: {
        // Fitted to its text, not to the toolkit's standard button width.
        auto* button = new wxButton(parent, wxId, label, at, size, wxBU_EXACTFIT);
        if (c.kind == UiControlKind::defaultButton)
            button->SetDefault();
        button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { notify(id, clicked); });
        made = button;
        break;
    }
    case UiControlKind::checkBox:
    case UiControlKind::threeStateCheck: {
        // The user can also click into the third state.
        long style = c.kind == UiControlKind::threeStateCheck ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0;
        auto* box = new wxCheckBox(parent, wxId, label, at, size, style);
        box->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { notify(id, clicked); });
        made = box;
        break;
    }
    case UiControlKind::pushCheck: {
        auto* toggle = new wxToggleButton(parent, wxId, label, at, size, wxBU_EXACTFIT);
        toggle->Bind(wxEVT_TOGGLEBUTTON, [this, id](wxCommandEvent&) { notify(id, clicked); });
        made = toggle;
        break;
    }
    case UiControlKind::radio: {
        // Each radio group starts with a hidden, zero-size, set radio carrying wxRB_GROUP: at the
        // first entry, at a uiGroup style, or after any other kind. Keyed by the first radio's id,
        // it lets setRadioIndex clear every visible button of the group.
        if (c.style & uiGroup || index == 0 || t.controls[index - 1].kind != UiControlKind::radio) {
            auto* none = new wxRadioButton(parent, wxID_ANY, wxEmptyString, at, wxSize(0, 0), wxRB_GROUP);
            none->Hide();
            none->SetValue(true);
            noneRadios[id] = none;
        }
        auto* radio = new wxRadioButton(parent, wxId, label, at, size);
        radio->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { notify(id, clicked); });
        made = radio;
        break;
    }
    case UiControlKind::dropList: {
        // The template's height is that of the open list; the closed box
        // takes the toolkit's own height.
        auto* choice = new wxChoice(parent, wxId, at, wxSize(size.x, -1));
        choice->Bind(wxEVT_CHOICE, [this, id](wxCommandEvent&) { notify(id, selectionChanged); });
        made = choice;
        break;
    }
    case UiControlKind::pictureList: {
        auto* combo = new UiBitmapComboBox(parent, wxId, at, wxSize(size.x, -1));
        combo->Bind(wxEVT_COMBOBOX, [this, id](wxCommandEvent&) { notify(id, selectionChanged); });
        made = combo;
        break;
    }
    case UiControlKind::listBox: {
        auto* list = new wxListBox(parent, wxId, at, size);
        list->Bind(wxEVT_LISTBOX, [this, id](wxCommandEvent&) { notify(id, selectionChanged); });
        made = list;
        break;
    }
    case UiControlKind::slider: {
        auto* slider = new wxSlider(parent, wxId, 0, 0, 100, at, size);
        slider->Bind(wxEVT_SLIDER, [this, id](wxCommandEvent&) { notify(id, scrolled); });
        made = slider;
        break;
    }
    case UiControlKind::upDown: {
        made = new UiUpDown(parent, wxId, at, size, [this, id](int delta) { stepUpDown(id, delta); });
        // An entry here marks this id as an up-down, which setRange and range look for.
        ranges[id] = Range();
        break;
    }
    case UiControlKind::swatch: {
        auto* swatch = new UiColorCtrl(parent, wxId, at, size);
        swatch->Bind(wxEVT_LEFT_UP, [this, id](wxMouseEvent& event) {
            // Skipped so that the colour control's own handling still runs; a click on a disabled
            // swatch is not reported.
            event.Skip();
            if (window(id) && window(id)->IsEnabled())
                notify(id, clicked);
        });
        swatches[id] = swatch;
        made = swatch;
        break;
    }
    case UiControlKind::picture: {
        // Filled by the dialog's code (at the display's scale); a click
        // picks what the picture stands for.
        auto* picture = new wxStaticBitmap(parent, wxId, wxBitmap(), at, size);
        picture->Bind(wxEVT_LEFT_DOWN, [this, id](wxMouseEvent& event) {
            event.Skip();
            if (window(id) && window(id)->IsEnabled())
                notify(id, clicked);
        });
        made = picture;
        break;
    }
    }
    if (!made)
        return;
    // Disabled and hidden styles are applied once the control exists.
    if (c.style & uiDisabled)
        made->Disable();
    if (c.style & uiHidden)
        made->Hide();
    byIndex[size_t(index)] = made;
    // Controls with id 0 are reachable only by index.
    if (id != 0)
        windows[id] = made;
}

wxWindow* UiWxControlHost::window(int id) const
{
    auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second;
}

wxWindow* UiWxControlHost::windowAt(int index) const
{
    return index >= 0 && size_t(index) < byIndex.size() ? byIndex[size_t(index)] : nullptr;
}

bool UiWxControlHost::has(int id) const
{
    return window(id) != nullptr;
}

// The toolkit's casts check the type only after a static downcast; the
// template says what each control is, so the casts go by its kind.
UiControlKind UiWxControlHost::kindOf(int id) const
{
    const UiControlTemplate* c = dialogTemplate().control(id);
    // An unknown id counts as a label, so the accessors that need an edit, a check or a list do
    // nothing for it.
    return c ? c->kind : UiControlKind::label;
}

std::string UiWxControlHost::text(int id) const
{
    wxWindow* w = window(id);
    if (!w)
        return std::string();
    if (kindOf(id) == UiControlKind::edit)
        return static_cast<wxTextCtrl*>(w)->GetValue().utf8_string();
    // Every other kind answers its label.
    return w->GetLabel().utf8_string();
}

void UiWxControlHost::setText(int id, const std::string& text)
{
    wxWindow* w = window(id);
    if (!w)
        return;
    if (kindOf(id) != UiControlKind::edit) {
        w->SetLabel(wxString::FromUTF8(text));
        return;
    }
    // The toolkit puts the caret at the start of a text it is given; a
    // filter that cleans what the user is typing would then have the next
    // keystroke land in front.
    auto* edit = static_cast<wxTextCtrl*>(w);
    const wxString before = edit->GetValue();
    const wxString after = wxString::FromUTF8(text);
    // An unchanged text leaves the caret alone and sets nothing.
    if (after == before)
        return;
    const long caret = edit->GetInsertionPoint();
    // ChangeValue sends no text event, so setting a text never reports textChanged.
    edit->ChangeValue(after);
    // A negative caret is treated as 0.
    edit->SetInsertionPoint(long(caretAfterReplacing(characters(before), size_t(std::max(caret, 0L)), characters(after))));
}

int UiWxControlHost::check(int id) const
{
    wxWindow* w = window(id);
    if (!w)
        return 0;
    switch (kindOf(id)) {
    case UiControlKind::checkBox:
    case UiControlKind::threeStateCheck: {
        wxCheckBoxState state = static_cast<wxCheckBox*>(w)->Get3StateValue();
        // Checked gives 1, undetermined 2, anything else 0.
        return state == wxCHK_CHECKED ? 1 : state == wxCHK_UNDETERMINED ? 2 : 0;
    }
    case UiControlKind::pushCheck:
        return static_cast<wxToggleButton*>(w)->GetValue() ? 1 : 0;
    case UiControlKind::radio:
        return static_cast<wxRadioButton*>(w)->GetValue() ? 1 : 0;
    default:
        return 0;
    }
}

void UiWxControlHost::setCheck(int id, int state)
{
    wxWindow* w = window(id);
    if (!w)
        return;
    switch (kindOf(id)) {
    case UiControlKind::threeStateCheck:
        // 2 gives undetermined, 1 checked, anything else unchecked.
        static_cast<wxCheckBox*>(w)->Set3StateValue(state == 2 ? wxCHK_UNDETERMINED
                                                    : state == 1 ? wxCHK_CHECKED : wxCHK_UNCHECKED);
        break;
    case UiControlKind::checkBox:
        // On a two-state box, any state but 1 unchecks.
        static_cast<wxCheckBox*>(w)->SetValue(state == 1);
        break;
    case UiControlKind::pushCheck:
        static_cast<wxToggleButton*>(w)->SetValue(state == 1);
        break;
    // Radios are set as groups through setRadioIndex.
    default:
        break;
    }
}

int UiWxControlHost::radioIndex(int firstId) const
{
    int ids[32];
    // Groups are read up to 32 radios, even when radioGroup reports more.
    int count = std::min(dialogTemplate().radioGroup(firstId, ids, 32), 32);
    for (int i = 0; i < count; ++i)
        if (check(ids[i]) == 1)
            return i;
    // -1 when no radio is on, for example when the group's hidden radio is the one set.
    return -1;
}

void UiWxControlHost::setRadioIndex(int firstId, int index)
{
    int ids[32];
    int count = std::min(dialogTemplate().radioGroup(firstId, ids, 32), 32);
    // Setting one radio turns off the others of its group.
    if (index >= 0 && index < count) {
        if (wxWindow* w = window(ids[index]))
            static_cast<wxRadioButton*>(w)->SetValue(true);
        return;
    }
    // Any other index sets the group's hidden radio, leaving every visible one off; a group
    // without one is left unchanged.
    auto none = noneRadios.find(firstId);
    if (none != noneRadios.end())
        none->second->SetValue(true);
}

wxItemContainer* UiWxControlHost::itemsOf(int id) const
{
    wxWindow* w = window(id);
    if (!w)
        return nullptr;
    if (kindOf(id) == UiControlKind::dropList)
        return static_cast<wxChoice*>(w);
    if (kindOf(id) == UiControlKind::listBox)
        return static_cast<wxListBox*>(w);
    if (kindOf(id) == UiControlKind::pictureList)
        return static_cast<UiBitmapComboBox*>(w);
    return nullptr;
}

void UiWxControlHost::setItems(int id, const std::vector<std::string>& items)
{
    wxItemContainer* container = itemsOf(id);
    if (!container)
        return;
    wxArrayString strings;
    for (const std::string& item : items)
        strings.push_back(wxString::FromUTF8(item));
    container->Set(strings);
    // New items start with nothing selected.
    setSelection(id, -1);
}

int UiWxControlHost::itemCount(int id) const
{
    wxItemContainer* container = itemsOf(id);
    return container ? int(container->GetCount()) : 0;
}

int UiWxControlHost::selection(int id) const
{
    wxItemContainer* container = itemsOf(id);
    if (!container || container->GetSelection() == wxNOT_FOUND)
        return -1;
    return container->GetSelection();
}

void UiWxControlHost::setSelection(int id, int index)
{
    wxItemContainer* container = itemsOf(id);
    if (!container)
        return;
    bool valid = index >= 0 && index < int(container->GetCount());
    // An invalid index clears a list box through DeselectAll; the other kinds take wxNOT_FOUND.
    if (kindOf(id) == UiControlKind::listBox && !valid)
        static_cast<wxListBox*>(window(id))->DeselectAll();
    else
        container->SetSelection(valid ? index : wxNOT_FOUND);
}

wxSlider* UiWxControlHost::sliderOf(int id) const
{
    wxWindow* w = window(id);
    return w && kindOf(id) == UiControlKind::slider ? static_cast<wxSlider*>(w) : nullptr;
}

void UiWxControlHost::setRange(int id, int minimum, int maximum)
{
    if (wxSlider* slider = sliderOf(id)) {
        // Reversed bounds are put in order.
        slider->SetRange(std::min(minimum, maximum), std::max(minimum, maximum));
        return;
    }
    // Only ids that create made as up-downs have an entry; any other id is ignored.
    if (!ranges.count(id))
        return;
    ranges[id] = Range{minimum, maximum};
    // The buddy shows every number the arrows can step to.
    const int buddy = dialogTemplate().buddyOf(id);
    if (kindOf(buddy) == UiControlKind::edit)
        fitCharacters(buddy, int(std::max(std::to_string(minimum).size(), std::to_string(maximum).size())));
}

bool UiWxControlHost::range(int id, int& minimum, int& maximum) const
{
    if (wxSlider* slider = sliderOf(id)) {
        minimum = slider->GetMin();
        maximum = slider->GetMax();
        return true;
    }
    auto found = ranges.find(id);
    if (found == ranges.end())
        return false;
    minimum = found->second.minimum;
    maximum = found->second.maximum;
    return true;
}

int UiWxControlHost::position(int id) const
{
    wxSlider* slider = sliderOf(id);
    return slider ? slider->GetValue() : 0;
}

void UiWxControlHost::setPosition(int id, int position)
{
    if (wxSlider* slider = sliderOf(id))
        slider->SetValue(std::clamp(position, slider->GetMin(), slider->GetMax()));
}

void UiWxControlHost::setSteps(int id, int line, int page)
{
    if (wxSlider* slider = sliderOf(id)) {
        slider->SetLineSize(line);
        slider->SetPageSize(page);
    }
}

void UiWxControlHost::setTicks(int id, const std::vector<int>& values)
{
    wxSlider* slider = sliderOf(id);
    if (!slider)
        return;
    slider->ClearTicks();
    for (int value : values)
        slider->SetTick(value);
}

void UiWxControlHost::setTextLimit(int id, int characters)
{
    // The limit is kept here rather than in the toolkit's entry, which would
    // also refuse text set by the dialog (a mixed number shows a longer
    // text than can be typed). A typed character that would pass the limit
    // is swallowed; what a selection replaces does not count.
    wxWindow* w = window(id);
    if (!w || kindOf(id) != UiControlKind::edit)
        return;
    // The character handler is bound only once per edit; later calls only change the stored limit.
    const bool bound = textLimits.count(id) != 0;
    textLimits[id] = std::max(characters, 0);
    // A limit of 0 or less fits nothing and, in the handler, means no limit.
    fitCharacters(id, characters);
    if (bound)
        return;
    w->Bind(wxEVT_CHAR, [this, id](wxKeyEvent& event) {
        auto* edit = static_cast<wxTextCtrl*>(event.GetEventObject());
        const int limit = textLimits[id];
        const wxChar typed = event.GetUnicodeKey();
        // Only printable characters typed without modifiers count; control keys, Delete and
        // shortcuts always pass.
        if (limit > 0 && typed >= 32 && typed != 127 && !event.HasAnyModifiers()) {
            long from = 0, to = 0;
            edit->GetSelection(&from, &to);
            // Text length minus the selected characters: with a limit of 3, "123" with one
            // character selected leaves 2, so the key is accepted.
            if (edit->GetValue().length() - size_t(to - from) >= size_t(limit))
                return;
        }
        // Returning without Skip swallows the character.
        event.Skip();
    });
}

// Room for as many digits inside the entry's frame.
void UiWxControlHost::fitCharacters(int id, int characters)
{
    wxWindow* w = window(id);
    if (!w || kindOf(id) != UiControlKind::edit || characters <= 0)
        return;
    auto* edit = static_cast<wxTextCtrl*>(w);
    // The width of that many zeros, plus the entry's frame as the toolkit gives it; widen then
    // only grows the edit.
    const int text = edit->GetTextExtent(wxString('0', size_t(characters))).x;
    widen(edit, edit->GetSizeFromTextSize(text).x);
}

int UiWxControlHost::color(int id) const
{
    auto found = swatches.find(id);
    // An id that is not a swatch answers 0.
    return found == swatches.end() ? 0 : found->second->color();
}

void UiWxControlHost::setColor(int id, int color)
{
    auto found = swatches.find(id);
    if (found != swatches.end())
        found->second->setColor(color);
}

void UiWxControlHost::enable(int id, bool enabled)
{
    if (wxWindow* w = window(id))
        w->Enable(enabled);
}

bool UiWxControlHost::isEnabled(int id) const
{
    wxWindow* w = window(id);
    // The control's own enabled state, not counting a disabled parent.
    return w && w->IsThisEnabled();
}

void UiWxControlHost::show(int id, bool shown)
{
    if (wxWindow* w = window(id))
        w->Show(shown);
}

bool UiWxControlHost::isShown(int id) const
{
    wxWindow* w = window(id);
    return w && w->IsShown();
}

void UiWxControlHost::focus(int id)
{
    wxWindow* w = window(id);
    if (!w)
        return;
    w->SetFocus();
    // Focusing an edit selects its text, so typing replaces it.
    if (kindOf(id) == UiControlKind::edit)
        static_cast<wxTextCtrl*>(w)->SelectAll();
}

int UiWxControlHost::focused() const
{
    wxWindow* current = wxWindow::FindFocus();
    // Answers 0 when the focus is outside these controls or on one without an id.
    for (const auto& entry : windows)
        if (entry.second == current)
            return entry.first;
    return 0;
}
