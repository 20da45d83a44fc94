// The settings file: loaded, saved, loaded again; the second load must hold
// exactly what the first did, and saving it again must give the same bytes.
#include "FuzzCheck.h"
#include "FuzzEntry.h"

#include "platform/PlConfigFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

static std::string scratchPath(const char* suffix)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/qrv-fuzz-" + std::to_string(::getpid()) + suffix;
}

static const std::string inputPath = scratchPath("-in.conf");
static const std::string savedPath = scratchPath("-saved.conf");
static const std::string resavedPath = scratchPath("-resaved.conf");

static void removeScratchFiles()
{
    std::remove(inputPath.c_str());
    std::remove(savedPath.c_str());
    std::remove(resavedPath.c_str());
}

static bool writeInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

static std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    static const bool cleanedAtExit = std::atexit(removeScratchFiles) == 0;
    (void)cleanedAtExit;
    if (!writeInput(data, size))
        return 0;
    PlConfigFile loaded;
    if (!loaded.load(inputPath))
        return 0;
    FUZZ_CHECK(loaded.save(savedPath));
    PlConfigFile reloaded;
    FUZZ_CHECK(reloaded.load(savedPath));
    FUZZ_CHECK(sameContent(loaded, reloaded));
    FUZZ_CHECK(reloaded.save(resavedPath));
    FUZZ_CHECK(contentOf(savedPath) == contentOf(resavedPath));
    return 0;
}
