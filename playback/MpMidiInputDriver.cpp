/*
 * Keeps one installable driver factory; create calls whichever factory was installed last and
 * returns null until one is installed.
 */
#include "playback/MpMidiInputDriver.h"

#include <atomic>

namespace {

std::atomic<MpMidiInputDriver::Factory> installedDriverFactory{nullptr};

} // namespace

MpMidiInputDriver::~MpMidiInputDriver() = default;

MpMidiInputDriver* MpMidiInputDriver::create()
{
    // The acquire load pairs with the release store in installFactory, so writes made before
    // installing are seen here.
    Factory factory = installedDriverFactory.load(std::memory_order_acquire);
    return factory ? factory() : nullptr;
}

void MpMidiInputDriver::installFactory(Factory factory)
{
    installedDriverFactory.store(factory, std::memory_order_release);
}
