/*
 * Converts file names between toolkit strings and system bytes, trying the file-name conversion
 * first and UTF-8 when that fails; BcString conversions pass through those bytes.
 */
#include "platform/gui/UiFileName.h"

#include <wx/strconv.h>

std::string UiFileName::bytes(const wxString& path)
{
    const wxCharBuffer converted = path.fn_str();
    if (converted.data())
        return std::string(converted.data());
    return path.utf8_string();
}

wxString UiFileName::fromBytes(const std::string& bytes)
{
    wxString path(bytes.c_str(), *wxConvFileName);
    // An empty result from non-empty bytes means the conversion failed.
    if (path.empty() && !bytes.empty())
        path = wxString::FromUTF8(bytes);
    return path;
}

BcString UiFileName::toBc(const wxString& path)
{
    return BcString::fromFileName(bytes(path).c_str());
}

wxString UiFileName::toWx(const BcString& path)
{
    return fromBytes(path.toNarrow(BcString::systemCodePage));
}
