#pragma once
// The main window and its message loop, over SDL2.
#include <cstdint>
#include <string>

struct PlatformWindow;
using WindowHandle = PlatformWindow*;
using WindowProc = int64_t (*)(WindowHandle window, uint32_t message, uint64_t wParam,
                               int64_t lParam);

constexpr uint32_t kMsgNull = 0x0000;
constexpr uint32_t kMsgDestroy = 0x0002;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgQuit = 0x0012;
constexpr uint32_t kMsgUser = 0x0400;

struct WindowMessage {
    WindowHandle window = nullptr;
    uint32_t message = kMsgNull;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Starts SDL's event, timer and joystick parts once; SDL then turns SIGINT and SIGTERM into
// the quit message. Safe to call again.
bool PlatformInit();
void PlatformShutdown();
// Starts SDL's video part; false when there is no display to show a window on.
bool PlatformInitVideo();

// Creates the window (OpenGL capable). Returns null when there is no display.
WindowHandle WindowCreate(const std::string& title, int width, int height, bool fullscreen,
                          WindowProc proc);
void WindowDestroy(WindowHandle window);
// The window full screen in a display mode of that size, or a window of that size.
void WindowSetMode(WindowHandle window, int width, int height, bool fullscreen);
void WindowGetSize(WindowHandle window, int& width, int& height);
void WindowFocus(WindowHandle window);
// Grabbing the keyboard keeps the system shortcuts (Alt+Tab and the like) in the game.
void WindowSetKeyboardGrab(WindowHandle window, bool grab);
bool WindowIsFullscreen(WindowHandle window);
// The SDL window, for the rest of the platform layer.
void* WindowNativeHandle(WindowHandle window);

// Takes the next message, if any. Input events are routed to the input devices on the way
// (see InputDevices.h) and do not appear as messages. A close request and SDL's quit event
// arrive as kMsgQuit.
bool MsgPeek(WindowMessage& out);
int64_t MsgDispatch(const WindowMessage& msg);
// Calls the window's procedure at once, as a sent message.
int64_t MsgSend(WindowHandle window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
// Queues a message for the loop.
bool MsgPost(WindowHandle window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
void MsgPostQuit(int exitCode);
// Drops the queued messages `message` for the window (a window about to go, a source that
// stopped); safe from any thread.
void MsgRemove(WindowHandle window, uint32_t message);
int64_t MsgDefaultProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
