#pragma once
// The program's entry and spine: start-up, the main loop, the per-frame tick, the game
// states and the operations that move between them.
#include "Common.h"
#include "menus/Menus.h"
#include "platform/window/Window.h"

#include <cstdint>

class CVideoPlayer;

extern uint8_t g_RestartPending;
extern CVideoPlayer* g_VideoPlayer;

// The whole run; returns the exit code.
int KestruneMain();

// The run in three parts, so that tests can drive it frame by frame.
// Start-up up to the main loop; false when start-up ended the run (its exit code in exitCode).
bool ShellStartup(int& exitCode);
// One turn of the main loop: the waiting messages, then one tick; false once the quit
// message was taken.
bool ShellRunFrame();
// Shut-down after the main loop; returns the exit code.
int ShellShutdown();
// What a process lets go of before it ends, while the drivers that hold it are loaded: the
// menus, the intro, the match, the cache, the graphics, sound and input devices, then ODE and
// the platform. Nothing is saved.
void ShellReleaseAll();

// The intro's loop while the video plays: until the video takes the game to the menus;
// false when a quit message came first.
bool RunIntroLoop();

WindowHandle CreateMainWindow();
int64_t MainWndProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
void AppTick();
void StartGame();
void ExitToMenu();
void QuitGame();
void RestartGraphics(bool now);
