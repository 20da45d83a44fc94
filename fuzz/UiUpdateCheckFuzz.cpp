// The update check's answer: the version file as the server sent it.
#include "FuzzCheck.h"
#include "FuzzEntry.h"

#include "app/UiUpdateCheck.h"

#include <string>

static bool sameResult(const UpdateResult& a, const UpdateResult& b)
{
    return a.major == b.major && a.minor == b.minor && a.revision == b.revision && a.build == b.build;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the bytes received, as the download hands them over.
    const std::string text(reinterpret_cast<const char*>(data), size);
    UpdateResult offered;
    const bool read = UiUpdateCheck::parseVersionFile(text, offered);
    // What the text says does not depend on what lies behind its end: here
    // a zero byte and what would close an attribute value and the element
    // to a reader that stepped over the end inside a UTF-8 sequence.
    UpdateResult again;
    const bool readAgain = UiUpdateCheck::parseVersionFile(text + std::string("\0\"\"\"/>", 6), again);
    FUZZ_CHECK(read == readAgain);
    FUZZ_CHECK(!read || sameResult(offered, again));
    return 0;
}
