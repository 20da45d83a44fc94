#pragma once

#include <string>

// The C library's locale of the process, set for the interface language.
// The system's libraries translate their own texts through it (the
// toolkit's message-box buttons, its file dialog, the key names in menus),
// so they speak the language the program's own texts are in. The rest of
// the locale is the user's (character set, dates, sorting, paper), but
// numbers: they keep the plain format with a decimal point, because the
// libraries that write and read numbers as text (PDF, XML, OpenGL shaders)
// follow LC_NUMERIC.
//
// The machine need not have a locale of the language: the translations are
// then found through LANGUAGE, which gettext honours in any locale but the
// plain "C" one, so the messages take C.UTF-8 where nothing better exists.
class PlProcessLocale
{
public:
    PlProcessLocale() = default;
    ~PlProcessLocale();
    PlProcessLocale(const PlProcessLocale&) = delete;
    PlProcessLocale& operator=(const PlProcessLocale&) = delete;

    // language: "fr", "es", "ca", or "en" (empty counts as "en"). A second
    // call restores first.
    void apply(const std::string& language);
    // The locale and LANGUAGE as they were before apply; nothing when apply
    // was not called.
    void restore();
    bool isApplied() const { return applied; }

    // The language part of a locale name or tag, in lower case: "fr" for
    // "fr_BE.UTF-8@euro" and for "FR-fr"; empty for "C", "POSIX" and "".
    static std::string languageOf(const std::string& name);
    // What LANGUAGE becomes for the language while messages follow the
    // locale messagesLocale: that locale's language and region first when
    // it is of the language ("fr_CA:fr"), else the language alone.
    static std::string languageList(const std::string& language, const std::string& messagesLocale);

private:
    bool applied = false;
    std::string previousLocale;
    bool hadLanguageVariable = false;
    std::string previousLanguageVariable;
};
