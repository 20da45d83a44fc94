/*
 * Checks that the in-memory control host and the toolkit's dialog behave alike when a user types
 * into one edit: the same text, caret and change notifications. Typist puts either host behind
 * select, press and caret, and the first test builds a fresh one for each case and host. For each
 * case it sets the start text and limit, selects, then installs a handler that records the text at
 * each notification and may strip non-digits. That handler runs during the keystrokes, so its
 * rewrites shape what the later keys see. The second test checks where the caret lands when the
 * dialog itself sets the text.
 */
#include "ShellFixture.h"
#include "ToolkitInput.h"

#include "app/UiDialogTemplates.h"
#include "app/UiMemoryControlHost.h"
#include "app/UiWxControlHost.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using K = UiControlKind;

// The single control's id must equal edit below, since both hosts build their controls from this
// template and look the control up by that id.
const UiControlTemplate typingControls[] = {
    {10, K::edit, 0, 0, 60, 12, nullptr, 0},
};
const UiDialogTemplate typingSample = {901, 100, 40, "Typing", typingControls, 1};
constexpr int edit = 10;

// The same user on either host: an edit holding a text with a caret and a
// selection, then keystrokes.
class Typist
{
public:
    virtual ~Typist() = default;
    virtual UiControlHost& host() = 0;
    virtual void select(int anchor, int caret) = 0;
    virtual void press(const std::string& keys) = 0;
    virtual int caret() = 0;
};

class MemoryTypist : public Typist
{
public:
    UiControlHost& host() override { return memory; }
    void select(int anchor, int caret) override { memory.selectText(edit, anchor, caret); }
    void press(const std::string& keys) override { memory.press(edit, keys); }
    int caret() override { return memory.caret(edit); }

private:
    UiMemoryControlHost memory{typingSample};
};

class ToolkitTypist : public Typist
{
public:
    ToolkitTypist()
    {
        window.Show();
        // Events are pumped after showing so the dialog is up before any test touches the entry.
        ShellTest::pump();
    }
    ~ToolkitTypist() override { window.Hide(); }
    UiControlHost& host() override { return toolkit; }
    void select(int anchor, int caret) override { entry()->SetSelection(anchor, caret); }
    void press(const std::string& keys) override { ASSERT_TRUE(ToolkitInput::type(entry(), keys)); }
    int caret() override { return int(entry()->GetInsertionPoint()); }

private:
    wxTextCtrl* entry() { return static_cast<wxTextCtrl*>(toolkit.window(edit)); }
    // Declared before toolkit so the dialog is built first and destroyed last, as toolkit holds
    // its address.
    wxDialog window{nullptr, wxID_ANY, "Typing"};
    UiWxControlHost toolkit{&window, typingSample};
};

// What a number edit of a page does with each change: only the digits stay.
void keepDigits(UiControlHost& host)
{
    std::string text = host.text(edit);
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits != text)
        host.setText(edit, digits);
}

class EditTypingTest : public ShellTest
{
};

}

TEST_F(EditTypingTest, theMemoryHostTypesAsTheToolkitsEntryDoes)
{
    struct Case
    {
        const char* name;
        const char* start;
        int anchor, caret;
        const char* keys;
        bool digitsOnly;
        // Zero in the cases that accept every keystroke.
        int limit;
        const char* text;  // left in the edit
        int caretAfter;
        // Order matters: in "1a05" the text after "a" is cut back to "1", so the next key reports
        // "10".
        std::vector<std::string> told;  // the texts the dialog was told of
    };
    const Case cases[] = {
        {"a letter taken out keeps the caret after the digits", "", 0, 0, "12a3", true, 0, "123", 3,
         {"1", "12", "12a", "123"}},
        {"a letter first keeps the digits in order", "", 0, 0, "1a05", true, 0, "105", 3,
         {"1", "1a", "10", "105"}},
        {"a letter in the middle leaves the caret there", "19", 1, 1, "a5", true, 0, "159", 2, {"1a9", "159"}},
        {"typing over a selection is one change", "312", 1, 3, "9", true, 0, "39", 2, {"39"}},
        {"backspace takes the character before the caret", "123", 2, 2, "\b", false, 0, "13", 1, {"13"}},
        {"backspace takes a selection", "123", 0, 2, "\b", false, 0, "3", 0, {"3"}},
        {"backspace at the start changes nothing", "123", 0, 0, "\b", false, 0, "123", 0, {}},
        {"text goes in at the caret", "abc", 1, 1, "xy", false, 0, "axybc", 3, {"axbc", "axybc"}},
        {"a keystroke past the limit is refused", "123", 3, 3, "4", true, 3, "123", 3, {}},
        {"a selection typed over stays within the limit", "123", 0, 3, "4", true, 3, "4", 1, {"4"}},
        {"characters, not bytes", "\xC3\xA9t\xC3\xA9", 1, 1, "\xC3\xA0", false, 0, "\xC3\xA9\xC3\xA0t\xC3\xA9", 2,
         {"\xC3\xA9\xC3\xA0t\xC3\xA9"}},
    };
    // Factories rather than objects, so every case starts on a new host with no text, caret or
    // handler left from the one before.
    std::vector<std::function<std::unique_ptr<Typist>()>> hosts = {
        [] { return std::make_unique<MemoryTypist>(); },
        [] { return std::make_unique<ToolkitTypist>(); },
    };
    for (size_t h = 0; h < hosts.size(); ++h) {
        SCOPED_TRACE(h == 0 ? "memory host" : "toolkit host");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<Typist> typist = hosts[h]();
            UiControlHost& host = typist->host();
            host.setText(edit, c.start);
            host.setTextLimit(edit, c.limit);
            typist->select(c.anchor, c.caret);
            std::vector<std::string> told;
            // Captures told and the case by reference; it is called synchronously inside press,
            // before the assertions below read told.
            host.setHandler([&](int id, UiControlHost::Notification) {
                told.push_back(host.text(id));
                if (c.digitsOnly)
                    keepDigits(host);
            });
            typist->press(c.keys);
            EXPECT_EQ(host.text(edit), c.text);
            EXPECT_EQ(typist->caret(), c.caretAfter);
            EXPECT_EQ(told, c.told);
        }
    }
}

TEST_F(EditTypingTest, aTextTheDialogSetsPutsTheCaretAtItsEndOnBothHosts)
{
    MemoryTypist memory;
    ToolkitTypist toolkit;
    for (Typist* typist : {static_cast<Typist*>(&memory), static_cast<Typist*>(&toolkit)}) {
        UiControlHost& host = typist->host();
        host.setText(edit, "120");
        typist->select(1, 1);
        // A new text of 9 characters moves the caret from 1 to its end, 9.
        host.setText(edit, "*Various*");
        EXPECT_EQ(typist->caret(), 9);
        typist->select(2, 2);
        host.setText(edit, "*Various*");
        EXPECT_EQ(typist->caret(), 2) << "the same text leaves the caret";
        // The caret at 2 is still inside the shorter text, so it stays where it was.
        host.setText(edit, "*Vari*");
        EXPECT_EQ(typist->caret(), 2) << "characters taken out after the caret";
    }
}
