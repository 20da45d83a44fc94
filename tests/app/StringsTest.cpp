/*
 * Checks the program's texts across languages. Each translation catalog is read into entries keyed
 * by context, and the English texts are gathered from the string table and the shell texts under
 * those same keys. Each context is then compared: the same keys, the English text the catalog
 * quotes, a non-empty translation and the same multiset of placeholders. Further tests check the
 * English table's order, how the string resources cache lookups and answer null for what a catalog
 * lacks, and how a stored message splits into a text and a tool caption. The last test needs
 * start() before it uses the fixture's app.
 */
#include "ShellFixture.h"

#include "app/UiStringResources.h"
#include "app/UiTexts.h"
#include "foundation/BcStringResources.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

namespace {

using StringsTest = ShellTest;

// The entries of a .po file: context -> (msgid, msgstr), escapes undone.
struct PoEntry
{
    std::string id;
    std::string text;
};

std::string unquote(const std::string& line)
{
    std::string out;
    size_t start = line.find('"');
    size_t end = line.rfind('"');
    // Runs from the first quote to the last, so quotes escaped inside stay in the text: "a\"b"
    // gives a"b.
    for (size_t i = start + 1; i < end; ++i) {
        // A backslash just before the closing quote has nothing to escape and is kept as it is.
        if (line[i] == '\\' && i + 1 < end) {
            char next = line[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += line[i];
        }
    }
    return out;
}

std::map<std::string, PoEntry> readPo(const std::string& path)
{
    std::ifstream in(path);
    std::map<std::string, PoEntry> entries;
    // field points at the string that a continuation line is appended to; it is null until a msgid
    // or msgstr is seen.
    std::string line, context, *field = nullptr;
    PoEntry current;
    // Stores the entry only if it has a context, so the catalog header and any entry without
    // msgctxt are dropped. A context seen twice keeps its later entry.
    auto finish = [&] {
        if (!context.empty())
            entries[context] = current;
        context.clear();
        current = PoEntry();
        field = nullptr;
    };
    while (std::getline(in, line)) {
        // rfind with position 0 tests whether the line starts with the keyword.
        if (line.rfind("msgctxt ", 0) == 0) {
            // A msgctxt opens a new entry, so the one before it is stored first.
            finish();
            context = unquote(line);
        } else if (line.rfind("msgid ", 0) == 0) {
            field = &current.id;
            *field = unquote(line);
        } else if (line.rfind("msgstr ", 0) == 0) {
            field = &current.text;
            *field = unquote(line);
        } else if (!line.empty() && line[0] == '"' && field) {
            *field += unquote(line);
        }
    }
    // The last entry has no msgctxt after it to store it.
    finish();
    return entries;
}

// What a translation must keep of its English text: the placeholders, the
// word the program replaces, the line feeds and a mnemonic.
std::multiset<std::string> placeholders(const std::string& text)
{
    std::multiset<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each line feed and tab counts once for every time it occurs.
        if (text[i] == '\n' || text[i] == '\t') {
            found.insert(text.substr(i, 1));
        } else if (text.compare(i, 4, "Year") == 0) {
            found.insert("Year");
            i += 3;
        } else if (text.compare(i, 3, "%ls") == 0) {
            found.insert("%ls");
            i += 2;
        } else if (text[i] == '%' && i + 1 < text.size() && std::string_view("dus%0123456789").find(text[i + 1]) != std::string_view::npos) {
            found.insert(text.substr(i, 2));
            ++i;
        }
    }
    // The ampersand is counted once however often it appears, so only its presence must match.
    if (text.find('&') != std::string::npos)
        found.insert("&");
    return found;
}

std::map<std::string, std::string> englishTexts()
{
    std::map<std::string, std::string> all;
    int count = 0;
    const BcStringResources::Entry* table = BcStringResources::englishTable(count);
    // Table ids become decimal strings, so they share one map with the shell texts' contexts.
    for (int i = 0; i < count; ++i)
        all[std::to_string(table[i].id)] = table[i].text;
    UiTexts::forEachText(
        [](const char* context, const char* text, void* data) {
            (*static_cast<std::map<std::string, std::string>*>(data))[context] = text;
        },
        &all);
    return all;
}

}

TEST_F(StringsTest, eachTranslationHasExactlyTheEnglishIdsAndPlaceholders)
{
    std::map<std::string, std::string> english = englishTexts();
    // Every catalog must hold exactly the English contexts, no more and no fewer.
    for (const char* language : {"fr", "es", "ca"}) {
        std::map<std::string, PoEntry> po = readPo(std::string(QRV_SOURCE_DIR) + "/resources/locale/" + language + ".po");
        std::set<std::string> poContexts, englishContexts;
        for (const auto& entry : po)
            poContexts.insert(entry.first);
        for (const auto& entry : english)
            englishContexts.insert(entry.first);
        EXPECT_EQ(poContexts, englishContexts) << language;
        for (const auto& [context, entry] : po) {
            auto it = english.find(context);
            // A context missing from English is already reported by the set comparison above.
            if (it == english.end())
                continue;
            EXPECT_EQ(entry.id, it->second) << language << " " << context;
            EXPECT_FALSE(entry.text.empty()) << language << " " << context;
            // Compared as multisets: a translation may reorder the placeholders but must keep each
            // one as many times.
            EXPECT_EQ(placeholders(entry.text), placeholders(it->second)) << language << " " << context;
        }
    }
}

TEST_F(StringsTest, theEnglishTableIsInIdOrderWithNoIdTwice)
{
    int count = 0;
    const BcStringResources::Entry* table = BcStringResources::englishTable(count);
    // Strictly increasing, so the table is sorted and no id appears twice.
    for (int i = 1; i < count; ++i)
        EXPECT_LT(table[i - 1].id, table[i].id);
    EXPECT_STREQ(BcStringResources::english(10085), "%ls tool");
    EXPECT_EQ(BcStringResources::english(1), nullptr);
}

TEST_F(StringsTest, loadStringCachesAndAnswersNullForWhatTheLanguageLacks)
{
    UiStringResources strings;
    const wchar_t* first = strings.text(10002);
    // The same pointer on the second call shows the text was cached.
    EXPECT_EQ(strings.text(10002), first);
    EXPECT_EQ(utf8(first), "Version");
    EXPECT_EQ(strings.text(9), nullptr);

    ASSERT_TRUE(strings.setLanguage(UiStringResources::french, QRV_LOCALE_DIR));
    EXPECT_EQ(utf8(strings.text(10085)), "Outil %ls");

    ASSERT_TRUE(strings.setLanguage(UiStringResources::french, QRV_PARTIAL_LOCALE_DIR));
    EXPECT_EQ(utf8(strings.text(10085)), "Outil %ls");
    // English has it, this French catalog does not.
    EXPECT_EQ(strings.text(10002), nullptr);
    EXPECT_EQ(strings.loadString(10002), BcString());
    // The count stays at one after the two misses for 10002.
    EXPECT_EQ(strings.cachedCount(), 1);
}

TEST_F(StringsTest, showMessageSplitsTextAndToolCaption)
{
    struct Case
    {
        const char* name;
        const wchar_t* stored;
        const char* text;
        const char* caption;
    } cases[] = {
        {"no line feed: the product's name", L"Select a note first", "Select a note first", "Quorvane"},
        {"a trailing line feed: no caption", L"Select a staff\n", "Select a staff", ""},
        {"the short name after the last line feed", L"Hide the selected rests\nHide rest",
         "Hide the selected rests", "Hide rest tool"},
        {"only the last line feed splits", L"one\ntwo\nShort", "one\ntwo", "Short tool"},
    };
    // The caption is the part after the last line feed, put into "%ls tool". For example,
    // "one\ntwo\nShort" gives the text "one\ntwo" and the caption "Short tool".
    for (const Case& c : cases) {
        wxString text, caption;
        Quorvane::splitMessage(c.stored, L"%ls tool", text, caption);
        EXPECT_EQ(text.utf8_string(), c.text) << c.name;
        EXPECT_EQ(caption.utf8_string(), c.caption) << c.name;
    }
}

TEST_F(StringsTest, showMessageShowsAStringOrNothing)
{
    ASSERT_TRUE(start());
    // Cleared so that the checks below see only the two calls made here.
    boxes.texts.clear();
    boxes.captions.clear();
    app().showMessage(10002);
    app().showMessage(9);  // no such string: nothing shown
    // A single box shows that the missing id displayed nothing.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Version");
    EXPECT_EQ(boxes.captions[0], "Quorvane");
}
