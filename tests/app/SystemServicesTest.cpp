#include "app/UiSystemServices.h"
#include "platform/PlOffscreenContext.h"
#include "playback/MpAudioOutput.h"
#include "playback/MpMidiInputDriver.h"
#include "render/ReGLHost.h"

#include <gtest/gtest.h>

#include <memory>

// What the program's main installs for its whole run: image export draws on
// an offscreen host, the player sounds through an output, MIDI input comes
// through a driver. Without the offscreen host every image export failed.
TEST(SystemServicesTest, theProgramHasAnOffscreenHostASoundOutputAndAMidiDriver)
{
    ReGLHost::installOffscreenFactory(nullptr);
    {
        UiSystemServices system;
        std::unique_ptr<ReGLHost> host(ReGLHost::newOffscreen(4, 4));
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->makeCurrent());
        EXPECT_NE(std::unique_ptr<MpAudioOutput>(MpAudioOutput::create()), nullptr);
        EXPECT_NE(std::unique_ptr<MpMidiInputDriver>(MpMidiInputDriver::create()), nullptr);
    }
    EXPECT_EQ(std::unique_ptr<ReGLHost>(ReGLHost::newOffscreen(4, 4)), nullptr);
    EXPECT_EQ(std::unique_ptr<MpAudioOutput>(MpAudioOutput::create()), nullptr);
    // The test main's host, for the tests after this one.
    ReGLHost::installOffscreenFactory(&ReGLHostOver<PlOffscreenContext>::create);
}
