#pragma once
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

// Sound start-up with the menu sounds and the chosen music source, and the per-frame update.
HResult InitSound(WindowHandle window);
void ShutdownSound();
void UpdateSound();
// Starts the music that fits the game state and screen.
void PlayMusic();

extern bool g_SoundAvailable;
