#pragma once
// What every layer shares: the game state, the frame's menu input, the main window and its
// private messages, and the shell's operations that the menus, the rules and the loader call.
#include "platform/window/Window.h"

#include <cstdint>

enum GameState : int32_t {
    StateNothing = 0,
    StateIntro = 1,
    StateMenus = 2,
    StateLoading = 3,
    StateInMatch = 4,
};

enum MenuInputCode : int32_t {
    MenuInputNone = 0,
    MenuInputDown = 1,
    MenuInputUp = 2,
    MenuInputLeft = 3,
    MenuInputRight = 4,
    MenuInputAccept = 5,
    MenuInputBack = 6,
};

constexpr uint32_t WM_VIDEO_EVENT = kMsgUser + 13;
constexpr uint32_t WM_LOADING_TICK = kMsgUser + 100;

extern int32_t g_GameState;
extern int32_t g_MenuInput;
extern WindowHandle g_hWnd;

// Filled in by the shell: the layers below it start, leave and quit games and restart the
// graphics through these.
struct ShellCommands {
    void (*startGame)();
    void (*exitToMenu)();
    void (*quitGame)();
    void (*restartGraphics)(bool now);
};
extern const ShellCommands g_Shell;

// The trace hook at notable steps; it does nothing.
void Trace(const char* message, const char* sourceFile, const char* functionName, int line);
#define TRACE(msg) Trace((msg), __FILE__, __func__, __LINE__)

// Angle of (x, y) in radians, in (-pi/2, 3pi/2].
float AngleOfVector(float x, float y);
