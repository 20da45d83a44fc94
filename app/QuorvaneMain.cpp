#include "app/Quorvane.h"
#include "app/UiBackSideDialog.h"
#include "app/UiMidi.h"
#include "app/UiOptionsDialog.h"
#include "app/UiPlayer.h"
#include "app/UiSystemServices.h"

#include <wx/init.h>

#include <vector>

// The program's entry point: the player sounds through SDL, the MIDI input
// listens on the ALSA sequencer, image export draws offscreen on EGL.
int main(int argc, char** argv)
{
    UiSystemServices system;
    int status = 0;
    {
        UiPlayer player;
        QuorvaneServices services;
        services.player = &player;
        services.playback = &player.engine();
        UiMidi midi(&player.engine());
        services.midiInput = &midi;
        services.midi = &midi;
        // The names as given; the toolkit gets only those it can read.
        services.hasCommandLine = true;
        for (int i = 1; i < argc; ++i)
            services.commandLine.push_back(argv[i]);
        std::vector<char*> toolkitArguments = Quorvane::readableArguments(argc, argv);
        int toolkitCount = int(toolkitArguments.size()) - 1;
        Quorvane::setOptionsDialog(&UiOptionsDialog::run);
        Quorvane::setUpdateCheck([](Quorvane& app) { app.checkUpdateResult(true, true); });
        Quorvane::setBackSideCard(&UiBackSideDialog::run);
        wxApp::SetInstance(new Quorvane(services));
        status = wxEntry(toolkitCount, toolkitArguments.data());
    }
    return status;
}
