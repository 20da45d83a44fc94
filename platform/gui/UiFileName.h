#pragma once

#include "foundation/BcString.h"

#include <wx/string.h>

#include <string>

// File names between the toolkit and the rest of the program. The toolkit
// holds a name that is not UTF-8 in a form of its own that gives its bytes
// back; the core keeps such bytes in a BcString made by
// BcString::fromFileName. Through these, every name still names its file.
class UiFileName
{
public:
    // The name's bytes as the system knows them.
    static std::string bytes(const wxString& path);
    static wxString fromBytes(const std::string& bytes);

    static BcString toBc(const wxString& path);
    static wxString toWx(const BcString& path);
};
