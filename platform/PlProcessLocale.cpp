#include "platform/PlProcessLocale.h"

#include <clocale>
#include <cstdlib>

namespace {

bool isPlain(const char* locale)
{
    const std::string name = locale ? locale : "";
    return name.empty() || name == "C" || name == "POSIX";
}

// The region whose locale a machine most likely has for the language.
std::string defaultRegion(const std::string& language)
{
    if (language == "en")
        return "US";
    if (language == "ca")
        return "ES";
    std::string region = language;
    for (char& c : region)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return region;
}

std::string current(int category)
{
    const char* name = std::setlocale(category, nullptr);
    return name ? name : "C";
}

}

PlProcessLocale::~PlProcessLocale()
{
    restore();
}

std::string PlProcessLocale::languageOf(const std::string& name)
{
    std::string language = name.substr(0, name.find_first_of("_-.@"));
    for (char& c : language)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (language == "c" || language == "posix")
        return std::string();
    return language;
}

std::string PlProcessLocale::languageList(const std::string& language, const std::string& messagesLocale)
{
    if (languageOf(messagesLocale) != language)
        return language;
    const std::string regional = messagesLocale.substr(0, messagesLocale.find_first_of(".@"));
    if (regional.size() <= language.size())
        return language;
    return regional + ":" + language;
}

void PlProcessLocale::apply(const std::string& requested)
{
    restore();
    previousLocale = current(LC_ALL);
    const char* variable = std::getenv("LANGUAGE");
    hadLanguageVariable = variable != nullptr;
    previousLanguageVariable = variable ? variable : "";
    applied = true;

    // The user's locale, category by category: one that names a locale the
    // machine lacks keeps what it had, and the others still apply.
    static const int categories[] = {LC_CTYPE, LC_COLLATE,  LC_TIME,      LC_MONETARY,    LC_MESSAGES,      LC_PAPER,
                                     LC_NAME,  LC_ADDRESS, LC_TELEPHONE, LC_MEASUREMENT, LC_IDENTIFICATION};
    for (int category : categories)
        std::setlocale(category, "");
    // The program's texts are UTF-8; the plain locale knows only ASCII.
    if (isPlain(std::setlocale(LC_CTYPE, nullptr)))
        std::setlocale(LC_CTYPE, "C.UTF-8");

    const std::string language = requested.empty() ? std::string("en") : requested;
    if (languageOf(current(LC_MESSAGES)) != language) {
        const std::string regional = language + "_" + defaultRegion(language) + ".UTF-8";
        if (!std::setlocale(LC_MESSAGES, regional.c_str()))
            std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    // Also where the messages' locale is of the language: a LANGUAGE of the
    // user's would otherwise name other languages first.
    ::setenv("LANGUAGE", languageList(language, current(LC_MESSAGES)).c_str(), 1);

    std::setlocale(LC_NUMERIC, "C");
}

void PlProcessLocale::restore()
{
    if (!applied)
        return;
    std::setlocale(LC_ALL, previousLocale.c_str());
    if (hadLanguageVariable)
        ::setenv("LANGUAGE", previousLanguageVariable.c_str(), 1);
    else
        ::unsetenv("LANGUAGE");
    applied = false;
}
