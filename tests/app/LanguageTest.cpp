/*
 * Checks how the editor picks its interface language and how that choice reaches the texts people
 * see. The first test calls Quorvane::readInstallLanguage directly, once for each row of a table.
 * Each row sets a machine language file and the LC_ALL, LC_MESSAGES and LANG variables. The other
 * tests start the app through the ShellTest fixture with a stored machine or user value. They then
 * read app().interfaceLanguage, the catalog state, strings by resource number, menu labels and the
 * toolkit's own gtk30 translations. The cases imply the numbering 0 English, 1 French, 2 Spanish,
 * 3 Catalan.
 */
#include "ShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiStringResources.h"

#include <gtk/gtk.h>
#include <libintl.h>
#include <wx/menu.h>

#include <clocale>
#include <cstdio>

namespace {

using LanguageTest = ShellTest;

}

TEST_F(LanguageTest, theInstalledLanguageComesFromTheMachineElseTheLocale)
{
    // Expected numbers follow a fixed precedence: a machine value beats the locale, and LC_ALL
    // beats LC_MESSAGES, which beats LANG. A country code is dropped to reach its language, so
    // fr_BE gives 1. The language code must match whole, so "frr" gives 0 rather than French.
    struct Case
    {
        const char* name;
        const char* machine;  // null: no machine file
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int language;
    } cases[] = {
        {"machine value, any case", "FR-fr", nullptr, nullptr, "es_ES.UTF-8", 1},
        {"machine value wins over the locale", "en-US", nullptr, nullptr, "fr_FR.UTF-8", 0},
        {"Catalan machine", "ca-ES", nullptr, nullptr, nullptr, 3},
        {"no machine value: LANG", nullptr, nullptr, nullptr, "fr_FR.UTF-8", 1},
        {"LC_MESSAGES before LANG", nullptr, nullptr, "es_ES.UTF-8", "fr_FR.UTF-8", 2},
        {"LC_ALL before all", nullptr, "ca_ES@valencia", "es_ES", "fr_FR", 3},
        // A region without a catalog of its own reads its language's.
        {"a language without its country", nullptr, nullptr, nullptr, "fr", 1},
        {"French of Belgium", nullptr, nullptr, nullptr, "fr_BE.UTF-8", 1},
        {"French of Canada", nullptr, nullptr, nullptr, "fr_CA.UTF-8", 1},
        {"Spanish of Mexico", nullptr, nullptr, nullptr, "es_MX.UTF-8", 2},
        {"Spanish of Argentina", nullptr, nullptr, nullptr, "es_AR", 2},
        {"Catalan of Andorra", nullptr, nullptr, nullptr, "ca_AD.UTF-8", 3},
        {"a machine value of another region", "es-MX", nullptr, nullptr, nullptr, 2},
        {"no language that shares the letters", nullptr, nullptr, nullptr, "frr_DE.UTF-8", 0},
        {"the plain locale", nullptr, nullptr, nullptr, "C.UTF-8", 0},
        {"nothing at all", nullptr, nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        // The machine folder is cleared for every row, so a file written by an earlier row cannot
        // leak into a row whose machine value is null.
        std::filesystem::remove_all(machineDirs + "/Tolmarin");
        if (c.machine)
            storeMachineLanguage(c.machine);
        // A null value unsets the variable for the row, so variables inherited from the test's own
        // environment cannot decide the answer.
        ScopedVariable all("LC_ALL", c.lcAll);
        ScopedVariable messages("LC_MESSAGES", c.lcMessages);
        ScopedVariable lang("LANG", c.lang);
        // Nothing is started here. For "LC_ALL before all", ca_ES@valencia yields 3 even though
        // LC_MESSAGES says Spanish and LANG says French.
        EXPECT_EQ(Quorvane::readInstallLanguage(), c.language) << c.name;
    }
}

TEST_F(LanguageTest, aFrenchMachineWithoutUserValueIsFrench)
{
    // Mixed case in the machine value still reads as French.
    storeMachineLanguage("FR-fr");
    ASSERT_TRUE(start());
    EXPECT_EQ(app().interfaceLanguage, 1);
    EXPECT_TRUE(app().strings().catalogLoaded());
    // String 158 is read through the French catalog loaded at start.
    EXPECT_EQ(utf8(app().loadString(158)), "Propriétés");
    wxMenuBar* bar = app().mainFrame()->GetMenuBar();
    // The French top-level label keeps the spaces around its mnemonic, the same as the English
    // label would.
    EXPECT_EQ(bar->GetMenuLabel(0).utf8_string(), " &Fichier ");
}

TEST_F(LanguageTest, theUsersEnglishWinsOverTheMachine)
{
    storeMachineLanguage("fr-FR");
    // A stored user value of 0 wins over a French machine.
    storeUser("Settings", "Language", "0");
    ASSERT_TRUE(start());
    EXPECT_EQ(app().interfaceLanguage, 0);
    EXPECT_EQ(utf8(app().loadString(158)), "Properties");
}

TEST_F(LanguageTest, aLanguageWithoutItsCatalogShowsEnglishButKeepsItsNumber)
{
    // A locale tree holding only the French catalog is built, and localeRoot points at it before
    // start, so Spanish (2) finds no catalog.
    std::string partialRoot = root + "/locale";
    std::filesystem::create_directories(partialRoot + "/fr/LC_MESSAGES");
    std::filesystem::copy_file(localeRoot + "/fr/LC_MESSAGES/quorvane.mo",
                               partialRoot + "/fr/LC_MESSAGES/quorvane.mo");
    localeRoot = partialRoot;  // French is there, Spanish is not
    storeUser("Settings", "Language", "2");
    ASSERT_TRUE(start());
    // The setting keeps its number even though texts fall back to English and catalogLoaded() is
    // false.
    EXPECT_EQ(app().interfaceLanguage, 2);
    EXPECT_FALSE(app().strings().catalogLoaded());
    EXPECT_EQ(utf8(app().loadString(158)), "Properties");
    // The About link follows the setting, not the texts.
    EXPECT_EQ(Quorvane::homePage(app().settings.language), "https://quorvane.invalid/es");
}

TEST_F(LanguageTest, theLocaleAloneMakesItFrench)
{
    ScopedVariable lang("LANG", "fr_FR.UTF-8");
    ASSERT_TRUE(start());
    EXPECT_EQ(app().interfaceLanguage, 1);
    // The format directive survives translation, so callers can still fill it in.
    EXPECT_EQ(utf8(app().loadString(10085)), "Outil %ls");
}

// The toolkit's own texts (the message boxes' buttons, the file dialog, the
// key names the menus show) come from the system's translations through the
// C locale, which the start sets for the interface language, also on a
// machine that has no locale of it; numbers keep their point.
TEST_F(LanguageTest, theToolkitsOwnTextsAreInTheInterfaceLanguage)
{
    struct Case
    {
        const char* name;
        const char* language;
        const char* userLanguages;  // LANGUAGE of the session
        const char* cancel;
        const char* deleteKey;
    } cases[] = {
        {"French", "1", nullptr, "A_nnuler", "Suppr"},
        {"Spanish", "2", nullptr, "_Cancelar", "Supr"},
        {"Catalan over a session in Spanish", "3", "es", "_Cancel\xC2\xB7la", "Supr"},
        {"English in a session in French", "0", "fr", "_Cancel", "Delete"},
    };
    // The whole LC_ALL string is saved once, so each row can check that stop() restores it
    // exactly.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable languages("LANGUAGE", c.userLanguages);
        storeUser("Settings", "Language", c.language);
        ASSERT_TRUE(start());
        // dgettext looks up the toolkit's domain through the C locale that start sets. Catalan
        // over a Spanish LANGUAGE therefore shows that start overrides the session's list.
        EXPECT_STREQ(dgettext("gtk30", "_Cancel"), c.cancel);
        // gtk_accelerator_get_label returns a newly allocated string, freed with g_free after the
        // comparison.
        gchar* key = gtk_accelerator_get_label(GDK_KEY_Delete, GdkModifierType(0));
        EXPECT_STREQ(key, c.deleteKey);
        g_free(key);
        // Only messages follow the language: LC_NUMERIC stays "C", so snprintf writes "0.75" with
        // a point.
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        char number[16];
        std::snprintf(number, sizeof number, "%.2f", 0.75);
        EXPECT_STREQ(number, "0.75");
        stop();
        // The locale is the process's: a test's end gives it back.
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    }
}
