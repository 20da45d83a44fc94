/*
 * Serves interface texts by string id. English comes from BcStringResources::english; other
 * languages come from a wxTranslations holding one gettext catalog, which FolderLoader reads from
 * a single folder. text keeps each result as a heap copy in cache, so a pointer it returns stays
 * valid until clearCache, which setLanguage and the destructor both call. loadString goes through
 * that cache, while shellText reads the catalog directly by its own context.
 */
#include "app/UiStringResources.h"

#include "platform/PlProcessLocale.h"

#include <wx/filename.h>
#include <wx/translation.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

static const char* const domain = "quorvane";

namespace {

// Loads catalogs from one folder only, so a catalog installed elsewhere on the
// system never stands in for one missing beside the executable.
class FolderLoader : public wxTranslationsLoader
{
public:
    explicit FolderLoader(const std::string& root) : root(root) {}

    wxMsgCatalog* LoadCatalog(const wxString& name, const wxString& language) override
    {
        // Looks only at root/<language>/LC_MESSAGES/<name>.mo, for instance
        // root/fr/LC_MESSAGES/quorvane.mo, and returns null when that file is absent.
        wxString path = wxString::FromUTF8(root) + "/" + language + "/LC_MESSAGES/" + name + ".mo";
        if (!wxFileName::FileExists(path))
            return nullptr;
        return wxMsgCatalog::CreateFromFile(path, name);
    }

    wxArrayString GetAvailableTranslations(const wxString& name) const override
    {
        wxArrayString languages;
        // Probes languages 1 to 3 through languageCode, so only fr, es and ca can ever be offered.
        for (int language = 1; language <= 3; ++language) {
            wxString code = UiStringResources::languageCode(language);
            if (wxFileName::FileExists(wxString::FromUTF8(root) + "/" + code + "/LC_MESSAGES/" + name + ".mo"))
                languages.push_back(code);
        }
        return languages;
    }

private:
    std::string root;
};

wchar_t* copyOf(const wxString& text)
{
    std::wstring wide = text.ToStdWstring();
    // The terminator is copied too; the array is freed with delete[] in clearCache.
    wchar_t* copy = new wchar_t[wide.size() + 1];
    std::wmemcpy(copy, wide.c_str(), wide.size() + 1);
    return copy;
}

}

UiStringResources::UiStringResources() : cache(8) {}

UiStringResources::~UiStringResources()
{
    clearCache();
}

const char* UiStringResources::languageCode(int language)
{
    switch (language) {
    case french:
        return "fr";
    case spanish:
        return "es";
    case catalan:
        return "ca";
    default:
        return "";
    }
}

int UiStringResources::languageOfTag(const std::string& tag)
{
    // The catalogs are by language: a region of its own ("fr-CA", "es-MX")
    // or none ("fr") reads the language's.
    const std::string language = PlProcessLocale::languageOf(tag);
    for (int candidate : {french, spanish, catalan})
        if (language == languageCode(candidate))
            return candidate;
    return english;
}

std::string UiStringResources::localeTag()
{
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An unset or empty variable passes on to the next, so LC_ALL="" with LANG="es_MX.UTF-8"
        // gives "es-MX".
        if (value && value[0]) {
            locale = value;
            break;
        }
    }
    // Cuts at the codeset or the modifier, whichever comes first: "ca_ES@valencia" keeps "ca_ES".
    size_t end = locale.find_first_of(".@");
    if (end != std::string::npos)
        locale.resize(end);
    for (char& c : locale)
        if (c == '_')
            c = '-';
    return locale;
}

bool UiStringResources::setLanguage(int language, const std::string& localeRoot)
{
    // The cached texts and the old catalog go first, so any false return leaves no catalog and
    // text then serves the English table.
    clearCache();
    translations.reset();
    const char* code = languageCode(language);
    if (!code[0])
        return false;
    auto loaded = std::make_unique<wxTranslations>();
    loaded->SetLoader(new FolderLoader(localeRoot));
    loaded->SetLanguage(wxString(code));
    // English is the catalog's source language; if the domain is not actually loaded, the language
    // counts as having no catalog.
    if (!loaded->AddCatalog(domain, wxLANGUAGE_ENGLISH_US) || !loaded->IsLoaded(domain))
        return false;
    translations = std::move(loaded);
    return true;
}

const wchar_t* UiStringResources::text(unsigned id)
{
    // Newest first, as a linear search over every text fetched since the last clear.
    for (int i = cache.count() - 1; i >= 0; --i)
        if (cache[i]->id == id)
            return cache[i]->text;
    const char* english = BcStringResources::english(id);
    if (!english)
        return nullptr;
    wxString found = wxString::FromUTF8(english);
    if (translations) {
        // The id in decimal is the context, as "42" for id 42. A string the catalog lacks gets no
        // text rather than the English one.
        const wxString* text = translations->GetTranslatedString(found, domain, wxString::Format("%u", id));
        if (!text)
            return nullptr;
        found = *text;
    }
    CachedString* record = new CachedString{id, copyOf(found)};
    cache.add(record);
    return record->text;
}

void UiStringResources::clearCache()
{
    for (int i = 0; i < cache.count(); ++i) {
        delete[] cache[i]->text;
        delete cache[i];
    }
    cache.removeAll();
}

std::wstring UiStringResources::shellText(const char* context, const char* english) const
{
    wxString text = wxString::FromUTF8(english);
    if (translations) {
        // Unlike text, falls back to the English when the catalog has no entry.
        if (const wxString* found = translations->GetTranslatedString(text, domain, wxString::FromUTF8(context)))
            return found->ToStdWstring();
    }
    return text.ToStdWstring();
}

BcString UiStringResources::loadString(unsigned id) const
{
    // The core asks from the interface thread only, as the cache requires.
    const wchar_t* found = const_cast<UiStringResources*>(this)->text(id);
    return found ? BcString(found) : BcString();
}
