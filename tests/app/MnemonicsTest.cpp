#include "app/UiStringResources.h"
#include "app/UiTexts.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The letter after the first "&" that is not "&&", folded to lower case
// (ASCII and Latin-1, the letters of the four languages); 0 for none.
char32_t mnemonicOf(const wxString& label)
{
    for (size_t i = 0; i + 1 < label.length(); ++i) {
        if (label[i] != '&')
            continue;
        char32_t letter = char32_t(label[i + 1].GetValue());
        if (letter == U'&') {
            ++i;
            continue;
        }
        if ((letter >= U'A' && letter <= U'Z') || (letter >= 0xC0 && letter <= 0xDE && letter != 0xD7))
            letter += 0x20;
        return letter;
    }
    return 0;
}

}

// A menu's items, and the menu bar's menus, each answer a letter of their
// own: two of one popup with the same letter leave the second out of reach.
TEST(MnemonicsTest, noTwoItemsOfOnePopupShareAMnemonicInAnyLanguage)
{
    for (int language : {UiStringResources::english, UiStringResources::french, UiStringResources::spanish,
                         UiStringResources::catalan}) {
        UiStringResources strings;
        if (language != UiStringResources::english) {
            ASSERT_TRUE(strings.setLanguage(language, QRV_LOCALE_DIR));
        }
        for (unsigned menuId : {128u, 130u, 119u, 131u}) {
            // The popups open at this point, the outermost (the bar, or the
            // context menu itself) first, each with its items' labels by
            // letter.
            std::vector<std::map<char32_t, std::vector<wxString>>> open(1);
            auto add = [&](const wxString& label) {
                if (char32_t letter = mnemonicOf(label))
                    open.back()[letter].push_back(label);
            };
            auto check = [&](const std::map<char32_t, std::vector<wxString>>& popup) {
                for (const auto& [letter, labels] : popup) {
                    if (labels.size() < 2)
                        continue;
                    std::string all;
                    for (const wxString& label : labels)
                        all += " \"" + label.utf8_string() + "\"";
                    ADD_FAILURE() << "language " << language << ", menu " << menuId << ":" << all;
                }
            };
            for (const UiMenuItem* item = UiTexts::menu(menuId); item->kind != UiMenuItem::menuEnd; ++item) {
                char context[64];
                UiTexts::menuContext(*item, context, sizeof context);
                const wxString label = item->text ? wxString(strings.shellText(context, item->text)) : wxString();
                switch (item->kind) {
                case UiMenuItem::popup:
                    add(label);
                    open.emplace_back();
                    break;
                case UiMenuItem::popupEnd:
                    check(open.back());
                    open.pop_back();
                    break;
                case UiMenuItem::recentFiles:
                    // The recent files take "&1" to "&4" in their place.
                    for (int i = 1; i <= 4; ++i)
                        add(wxString::Format("&%d file", i));
                    break;
                default:
                    add(label);
                    break;
                }
            }
            ASSERT_EQ(open.size(), 1u) << menuId;
            check(open.back());
        }
    }
}
