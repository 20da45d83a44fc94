#pragma once

#include "foundation/BcString.h"

#include <string>

// A text as UTF-8, for comparing with literals and printing in failures.
inline std::string narrow(const BcString& text)
{
    return text.toNarrow(BcString::utf8CodePage);
}
