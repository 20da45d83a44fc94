#pragma once

// The program's ties to the machine for its whole run: sound through SDL,
// MIDI input from the ALSA sequencer, and offscreen OpenGL contexts on EGL,
// on which image export draws. The program's main holds one; the shell's
// tests install doubles of their own instead.
class UiSystemServices
{
public:
    UiSystemServices();
    // Uninstalls all three.
    ~UiSystemServices();
    UiSystemServices(const UiSystemServices&) = delete;
    UiSystemServices& operator=(const UiSystemServices&) = delete;
};
