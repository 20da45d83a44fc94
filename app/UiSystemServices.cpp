/*
 * Points the audio output, MIDI input and offscreen GL factories at the platform implementations
 * while the object lives; the destructor sets each back to null in reverse order.
 */
#include "app/UiSystemServices.h"

#include "platform/PlAudioOutput.h"
#include "platform/PlMidiInput.h"
#include "platform/PlOffscreenContext.h"
#include "playback/MpAudioOutput.h"
#include "playback/MpMidiInputDriver.h"
#include "render/ReGLHost.h"

UiSystemServices::UiSystemServices()
{
    MpAudioOutput::installFactory(&MpAudioOutputOver<PlAudioOutput>::create);
    MpMidiInputDriver::installFactory(&MpMidiInputDriverOver<PlMidiInput>::create);
    ReGLHost::installOffscreenFactory(&ReGLHostOver<PlOffscreenContext>::create);
}

UiSystemServices::~UiSystemServices()
{
    ReGLHost::installOffscreenFactory(nullptr);
    MpMidiInputDriver::installFactory(nullptr);
    MpAudioOutput::installFactory(nullptr);
}
