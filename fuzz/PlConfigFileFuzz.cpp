// The settings file: loaded, saved, loaded again; the second load must hold
// exactly what the first did, and saving it again must give the same bytes.
#include "FuzzCheck.h"
#include "FuzzEntry.h"
#include "FuzzScratch.h"

#include "platform/PlConfigFile.h"

#include <fstream>
#include <iterator>
#include <string>

// Each path is unique to this process and is removed when the process exits.
static const std::string inputPath = fuzzScratchPath("-in.conf");
static const std::string savedPath = fuzzScratchPath("-saved.conf");
static const std::string resavedPath = fuzzScratchPath("-resaved.conf");

// A file that cannot be opened reads as an empty string.
static std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Section lists and key lists are compared in order, then each value; a value that either side
// cannot look up counts as a difference.
static bool sameContent(const PlConfigFile& a, const PlConfigFile& b)
{
    if (a.sectionNames() != b.sectionNames())
        return false;
    for (const std::string& section : a.sectionNames()) {
        if (a.names(section) != b.names(section))
            return false;
        for (const std::string& name : a.names(section)) {
            std::string first;
            std::string second;
            if (!a.value(section, name, first) || !b.value(section, name, second) || first != second)
                return false;
        }
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An input that cannot be written is skipped rather than reported.
    if (!writeFuzzInput(inputPath, data, size))
        return 0;
    PlConfigFile loaded;
    // A refused input is not a finding; only what load accepts must round-trip.
    if (!loaded.load(inputPath))
        return 0;
    FUZZ_CHECK(loaded.save(savedPath));
    PlConfigFile reloaded;
    FUZZ_CHECK(reloaded.load(savedPath));
    FUZZ_CHECK(sameContent(loaded, reloaded));
    FUZZ_CHECK(reloaded.save(resavedPath));
    // One save must already be stable: saving the reloaded file must give exactly the bytes of the
    // first save.
    FUZZ_CHECK(contentOf(savedPath) == contentOf(resavedPath));
    return 0;
}
