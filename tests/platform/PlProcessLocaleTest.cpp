/*
 * Tests a class that switches the process locale to an interface language and back. It uses
 * message catalogs that the fixture writes into a temporary folder for a test domain, so dgettext
 * shows which translation is in force. Numbers must stay in the C locale and the codeset must stay
 * UTF-8. The fixture sets up a typical desktop environment and puts it back afterwards. Two static
 * helpers that turn locale names into languages and language lists are tested on their own.
 */
#include "platform/PlProcessLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libintl.h>
#include <langinfo.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Sets an environment variable for the test's lifetime.
class Variable
{
public:
    Variable(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        // had tells an unset variable from one set to an empty string, so the destructor puts back
        // the right one.
        had = old != nullptr;
        if (old)
            previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Variable()
    {
        if (had)
            ::setenv(name.c_str(), previous.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::string name;
    bool had = false;
    std::string previous;
};

// A message catalog of the system's format holding "Cancel" in one language,
// as a library's translations are installed: <root>/<language>/LC_MESSAGES.
void writeCatalog(const std::string& root, const std::string& language, const std::string& cancel)
{
    // Originals in sorted order: the header's empty one first.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Cancel", cancel}};
    // The header is seven words, 28 bytes, and then the originals table sits at offset 28; each
    // table entry is two words, a length and an offset, 8 bytes, so the translations table begins
    // at 28 + 8 × count.
    std::vector<uint32_t> words = {0x950412de, 0, uint32_t(entries.size()), 28, uint32_t(28 + 8 * entries.size()), 0,
                                   0};
    std::string strings;
    // The strings follow the header and both tables: with two entries that is 28 + 16 × 2 = 60.
    const uint32_t start = uint32_t(28 + 16 * entries.size());
    std::vector<uint32_t> originals, translations;
    for (const auto& entry : entries) {
        // With the two entries, "" gets length 0 at offset 60 and "Cancel" gets length 6 at offset
        // 61; each string is followed by a NUL that its length leaves out, so the translations
        // start at 68.
        originals.insert(originals.end(), {uint32_t(entry.first.size()), uint32_t(start + strings.size())});
        strings += entry.first + '\0';
    }
    for (const auto& entry : entries) {
        translations.insert(translations.end(), {uint32_t(entry.second.size()), uint32_t(start + strings.size())});
        strings += entry.second + '\0';
    }
    words.insert(words.end(), originals.begin(), originals.end());
    words.insert(words.end(), translations.begin(), translations.end());
    const std::string folder = root + "/" + language + "/LC_MESSAGES";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/qrvtest.mo", std::ios::binary);
    out.write(reinterpret_cast<const char*>(words.data()), std::streamsize(words.size() * sizeof(uint32_t)));
    out << strings;
}

class PlProcessLocaleTest : public ::testing::Test
{
protected:
    PlProcessLocaleTest()
    {
        char pattern[] = "/tmp/qrv-locale-XXXXXX";
        root = ::mkdtemp(pattern);
        writeCatalog(root, "fr", "Annuler");
        writeCatalog(root, "es", "Cancelar");
        writeCatalog(root, "en", "Cancel");
        // Catalogs of the domain qrvtest are looked up below root, and bind_textdomain_codeset
        // makes dgettext return them as UTF-8 whatever the locale's codeset.
        bindtextdomain("qrvtest", root.c_str());
        bind_textdomain_codeset("qrvtest", "UTF-8");
        // The name is copied into a string because a later setlocale call may overwrite the text
        // that this pointer refers to.
        before = std::setlocale(LC_ALL, nullptr);
    }
    ~PlProcessLocaleTest() override
    {
        std::setlocale(LC_ALL, before.c_str());
        std::filesystem::remove_all(root);
    }
    // When no catalog matches, dgettext returns "Cancel" itself.
    static std::string cancel() { return dgettext("qrvtest", "Cancel"); }

    std::string root;
    std::string before;
    // The user's environment as a desktop session may leave it: a plain
    // UTF-8 locale and other languages of its own.
    Variable all{"LC_ALL", nullptr};
    Variable messages{"LC_MESSAGES", nullptr};
    // Members are built before the constructor body runs, so the environment is already set when
    // before is recorded, and it is put back only after the destructor body has restored the
    // locale.
    Variable lang{"LANG", "C.UTF-8"};
    Variable language{"LANGUAGE", "es:en"};
};

}

TEST_F(PlProcessLocaleTest, theSystemsTextsFollowTheInterfaceLanguageAndNumbersStayPlain)
{
    // Starting from "C" lets each restore below be checked against an exact name.
    std::setlocale(LC_ALL, "C");
    const struct
    {
        const char* language;
        const char* cancel;
    } cases[] = {
        {"fr", "Annuler"},
        {"es", "Cancelar"},
        // English over the user's Spanish; a language without a catalog
        // shows the original.
        {"en", "Cancel"},
        {"", "Cancel"},
        {"ca", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        PlProcessLocale locale;
        locale.apply(c.language);
        EXPECT_EQ(cancel(), c.cancel);
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
        locale.restore();
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
        // restore also puts back the user's own LANGUAGE list that apply overrode.
        EXPECT_STREQ(std::getenv("LANGUAGE"), "es:en");
        // The plain locale reads no translations at all.
        EXPECT_EQ(cancel(), "Cancel");
    }
    {
        // Ending restores too.
        PlProcessLocale locale;
        locale.apply("fr");
        EXPECT_TRUE(locale.isApplied());
    }
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(PlProcessLocaleTest, aLocaleTheMachineLacksKeepsTheOthersOfTheUser)
{
    std::setlocale(LC_ALL, "C");
    // LC_TIME names a locale the machine does not have; apply must still take the character type
    // from LANG and the French messages.
    Variable time("LC_TIME", "xx_NO.UTF-8");
    PlProcessLocale locale;
    locale.apply("fr");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_EQ(cancel(), "Annuler");
}

TEST(PlProcessLocaleNames, languageOfANameAndTheListForLanguage)
{
    // languageOf lowercases and keeps the letters before any '_', '-', '.' or '@', three letters
    // included as in "frr"; C, POSIX and the empty name give no language.
    const std::pair<const char*, const char*> languages[] = {
        {"fr_BE.UTF-8@euro", "fr"}, {"FR-fr", "fr"}, {"es", "es"}, {"ca_ES@valencia", "ca"}, {"C", ""},
        {"C.UTF-8", ""},            {"POSIX", ""},   {"", ""},     {"frr_DE", "frr"},
    };
    for (const auto& [name, language] : languages)
        EXPECT_EQ(PlProcessLocale::languageOf(name), language) << name;

    // The user's region comes first only when the locale's language is the one asked for; the
    // codeset and the modifier are dropped, and a locale without a region or of another language
    // gives the bare language.
    EXPECT_EQ(PlProcessLocale::languageList("fr", "fr_CA.UTF-8"), "fr_CA:fr");
    EXPECT_EQ(PlProcessLocale::languageList("fr", "fr"), "fr");
    EXPECT_EQ(PlProcessLocale::languageList("fr", "C.UTF-8"), "fr");
    EXPECT_EQ(PlProcessLocale::languageList("ca", "es_ES.UTF-8"), "ca");
    EXPECT_EQ(PlProcessLocale::languageList("ca", "ca_ES.UTF-8@valencia"), "ca_ES:ca");
}
