/*
 * Wraps the playback player, and while it is open installs its services for the renderer. Closing
 * removes them only if they are still the installed ones.
 */
#include "app/UiPlayer.h"

#include "render/ReServices.h"

UiPlayer::UiPlayer() : services(player) {}

UiPlayer::~UiPlayer()
{
    close();
}

bool UiPlayer::open()
{
    if (!player.open())
        return false;
    ReServices::install(&services);
    return true;
}

bool UiPlayer::openSilent()
{
    if (!player.openSilent())
        return false;
    ReServices::install(&services);
    return true;
}

void UiPlayer::close()
{
    // The renderer stops asking before the player goes.
    if (&ReServices::current() == &services)
        ReServices::install(nullptr);
    player.close();
}

void UiPlayer::applyMute(bool muted)
{
    // Unmuting restores the volume the player remembered.
    player.setWaveOutVolume(muted ? 0 : player.savedWaveOutVolume());
}
