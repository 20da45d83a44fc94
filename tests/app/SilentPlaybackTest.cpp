#include "ShellFixture.h"

#include "app/UiMainFrame.h"
#include "app/UiPlayer.h"
#include "app/UiStatusBar.h"
#include "commands/EdPlaybackCommands.h"
#include "editing/EdContext.h"
#include "editing/EdNotePath.h"
#include "platform/PlAudioOutput.h"
#include "playback/MpAudioOutput.h"
#include "playback/MpPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class SilentPlaybackTest : public ShellTest
{
};

}  // namespace

// No instrument bank anywhere: the editor still plays, silent, its play
// position moving as with sound, and the status bar says once, at the first
// Play, that there is no sound.
TEST_F(SilentPlaybackTest, withoutABankPlayMovesThePositionAndTellsOnce)
{
    ScopedVariable driver("SDL_AUDIODRIVER", "dummy");
    // The program's main installs the sound output; the test main does not.
    MpAudioOutput::installFactory(&MpAudioOutputOver<PlAudioOutput>::create);
    std::string sample = root + "/sample.qrv";
    ASSERT_EQ(0, std::system((std::string(QRV_SAMPLE_TOOL) + " " + sample + " > /dev/null").c_str()));
    UiPlayer silent;
    silent.engine().setBankPath(BcString((root + "/no-bank.sf2").c_str()));
    playerService = &silent;
    playbackService = &silent.engine();
    ASSERT_TRUE(start({sample}));
    pump();
    // The dummy driver is part of every SDL build and always opens: a
    // player that is not open here is a fault, not a machine without sound.
    const bool open = silent.isOpen();
    if (!open) {
        stop();
        MpAudioOutput::installFactory(nullptr);
    }
    ASSERT_TRUE(open) << "the silent player opens the dummy audio output";
    EXPECT_TRUE(silent.engine().isSilent());
    UiStatusBar& bar = *app().mainFrame()->statusPanes();
    const wxString reason = wxString::FromUTF8(silent.openFailureReason().toNarrow(BcString::utf8CodePage));
    ASSERT_FALSE(reason.empty());
    bar.clearNotice();

    ASSERT_TRUE(app().mainFrame()->runCommand(EdPlaybackCommands::playScoreId));
    EXPECT_EQ(bar.notice(), reason) << "told at the first Play";
    EdNotePath first;
    silent.engine().playingPosition(first, 0);
    EXPECT_TRUE(silent.engine().isPlaying());
    EXPECT_TRUE(pumpUntil([&] {
        EdNotePath now;
        return silent.engine().playingPosition(now, 0) != first;
    })) << "the play position moves";

    ASSERT_TRUE(app().mainFrame()->runCommand(EdPlaybackCommands::playScoreId));  // stops
    bar.clearNotice();
    ASSERT_TRUE(app().mainFrame()->runCommand(EdPlaybackCommands::playScoreId));
    EXPECT_TRUE(bar.notice().empty()) << "told once";
    EXPECT_TRUE(silent.engine().isPlaying());
    stop();
    MpAudioOutput::installFactory(nullptr);
}
