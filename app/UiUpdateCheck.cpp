/*
 * Fetches a version file over HTTP on a detached worker thread, parses its version element, and
 * hands the offered version to the UI thread through one shared result slot. start resets the slot
 * and launches the worker, which stores into the slot only when both the fetch and the parse
 * succeed. take polls without blocking and empties the slot once the result is complete, while
 * peek copies it without clearing. The scheme, host and HTTP limits sit under a second lock,
 * separate from the result's lock, and the worker count tells how many started checks have not yet
 * finished.
 */
#include "app/UiUpdateCheck.h"

#include "foundation/BcXmlFiler.h"

#include <tinyxml.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#ifndef QRV_MAKER_HOST
#define QRV_MAKER_HOST "quorvane.invalid"
#endif

namespace {

// Made once and never destroyed: a worker may still run while the process
// ends, and it must find its lock alive.
struct Shared
{
    // updateLock guards only result; serverLock guards scheme, host and limits.
    std::mutex updateLock;
    UpdateResult result;
    std::mutex serverLock;
    std::string scheme = "https://";
    std::string host = QRV_MAKER_HOST;
    PlHttp::Limits limits;
    // Atomic because the worker decrements it with no lock held.
    std::atomic<int> workers{0};
};

Shared& shared()
{
    static Shared* state = new Shared;
    return *state;
}

// A decimal integer with an optional sign; what is no digit ends it, no
// digits read as 0.
int versionNumber(const char* text)
{
    return int(std::strtol(text, nullptr, 10));
}

}

bool UpdateResult::newerThan(int otherMajor, int otherMinor, int otherRevision, int otherBuild) const
{
    const int mine[4] = {major, minor, revision, build};
    const int theirs[4] = {otherMajor, otherMinor, otherRevision, otherBuild};
    for (int i = 0; i < 4; ++i)
        if (mine[i] != theirs[i])
            return mine[i] > theirs[i];
    return false;
}

void UiUpdateCheck::setServer(const std::string& scheme, const std::string& host)
{
    std::lock_guard<std::mutex> lock(shared().serverLock);
    shared().scheme = scheme;
    shared().host = host;
}

std::string UiUpdateCheck::versionFileUrl()
{
    std::lock_guard<std::mutex> lock(shared().serverLock);
    // The scheme is pasted in front of the host as is, so it must carry its own "://", as the
    // default does.
    return shared().scheme + shared().host + "/download/version.xml";
}

std::string UiUpdateCheck::downloadPage(int language)
{
    static const char* const pages[] = {"/download/", "/fr/download/", "/es/download/", "/ca/download/"};
    std::lock_guard<std::mutex> lock(shared().serverLock);
    // Languages 1 to 3 pick a localised page; any other value, negative ones included, gets the
    // default page.
    return shared().scheme + shared().host + pages[language >= 1 && language <= 3 ? language : 0];
}

void UiUpdateCheck::setLimits(const PlHttp::Limits& limits)
{
    std::lock_guard<std::mutex> lock(shared().serverLock);
    shared().limits = limits;
}

bool UiUpdateCheck::parseVersionFile(const std::string& text, UpdateResult& result)
{
    // The filer parses from a copy that ends in zero bytes: TinyXML steps over
    // a whole UTF-8 sequence even where the text ends inside one.
    BcXmlFiler filer;
    if (!filer.parse(text.data(), text.size()))
        return false;
    // Only the document's first element named version is read.
    const TiXmlElement* version = filer.document->FirstChildElement("version");
    if (!version)
        return false;
    const char* file = version->Attribute("file");
    // The file attribute must match the expected installer name exactly, or the whole file is
    // rejected.
    if (!file || std::strcmp(file, "quorvane.msi") != 0)
        return false;
    const char* names[4] = {"major", "minor", "revision", "build"};
    int values[4];
    // Every one of the four attributes is required; result is written only after all of them are
    // read, so on failure it keeps its old value.
    for (int i = 0; i < 4; ++i) {
        const char* value = version->Attribute(names[i]);
        if (!value)
            return false;
        values[i] = versionNumber(value);
    }
    result = UpdateResult{values[0], values[1], values[2], values[3]};
    return true;
}

bool UiUpdateCheck::httpGet(std::string& text)
{
    // The limits are copied and the lock let go before the request, so setLimits never waits on a
    // download, and versionFileUrl can take the same non-recursive lock itself.
    PlHttp::Limits limits;
    {
        std::lock_guard<std::mutex> lock(shared().serverLock);
        limits = shared().limits;
    }
    return PlHttp::get(versionFileUrl(), limits, text);
}

void UiUpdateCheck::start()
{
    PlHttp::initialize();
    {
        std::lock_guard<std::mutex> lock(shared().updateLock);
        // The slot is reset so that take, which hands out only a complete result, does not pass on
        // an earlier check's answer as this one's.
        shared().result = UpdateResult();
    }
    // Counted before the thread exists, so runningWorkers never misses a worker that has been
    // started.
    ++shared().workers;
    // The worker is detached and writes through a pointer into the shared state, which is never
    // destroyed.
    std::thread(&UiUpdateCheck::updateCheckThread, &shared().result).detach();
}

void UiUpdateCheck::updateCheckThread(UpdateResult* result)
{
    std::string text;
    UpdateResult offered;
    // A failed fetch or parse leaves the slot as start reset it.
    if (httpGet(text) && parseVersionFile(text, offered)) {
        std::lock_guard<std::mutex> lock(shared().updateLock);
        *result = offered;
    }
    --shared().workers;
}

bool UiUpdateCheck::take(UpdateResult& result)
{
    // try_to_lock keeps the UI thread from ever blocking; when the worker holds the lock the call
    // returns false and the next call tries again.
    std::unique_lock<std::mutex> lock(shared().updateLock, std::try_to_lock);
    // The worker holds the lock only to store; the next idle call takes it.
    if (!lock.owns_lock() || !shared().result.complete())
        return false;
    result = shared().result;
    // Emptied on taking, so each result is handed out once.
    shared().result = UpdateResult();
    return true;
}

UpdateResult UiUpdateCheck::peek()
{
    std::lock_guard<std::mutex> lock(shared().updateLock);
    // Unlike take, peek waits for the lock and leaves the slot as it is.
    return shared().result;
}

int UiUpdateCheck::runningWorkers()
{
    return shared().workers.load();
}
