/*
 * Runs windows and a message queue on top of SDL. PlatformInit starts SDL's events,
 * PlatformInitVideo adds the display when it is first needed, and WindowCreate ties a window
 * procedure to an SDL window. Posted messages travel through SDL's own queue as one user event
 * type, so they keep their order among the other events. MsgPeek drains that queue: input goes to
 * InputDevicesRouteEvent, quit requests and posted messages come back ready for MsgDispatch, and
 * other events are dropped. MsgSend skips the queue and calls the procedure at once.
 */
#include "platform/window/Window.h"

#include "platform/window/InputDevices.h"

#include <SDL.h>

#include <cstdio>

struct PlatformWindow {
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    // The mode last given to the window.
    int width = 0, height = 0;
    bool fullscreen = false;
};

namespace {

Uint32 g_messageEvent = 0;  // our posted messages, as one SDL user event type
bool g_platformReady = false;

}  // namespace

bool PlatformInit() {
    if (g_platformReady) return true;
    // Set before SDL starts, so that they are in force when the subsystems come up: joystick input
    // goes on while the window lacks focus, a grab takes in the keyboard, and a full-screen window
    // does not minimise when it loses focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    // Without the joystick subsystem the platform still starts; JoystickOpen then returns false.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        std::fprintf(stderr, "SDL joystick: %s\n", SDL_GetError());
    g_messageEvent = SDL_RegisterEvents(1);
    g_platformReady = true;
    return true;
}

void PlatformShutdown() {
    if (!g_platformReady) return;
    SDL_Quit();
    g_platformReady = false;
}

bool PlatformInitVideo() {
    if (!PlatformInit()) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return false;
    }
    // SDL falls back to a display-less driver when nothing else works; the game only runs on
    // one when it was asked for (the tests do), otherwise it would run unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL also fills this hint from the SDL_VIDEODRIVER environment variable. With it set to dummy
    // the dummy driver is accepted; with nothing set, the same driver counts as no display.
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(requested && SDL_strcasecmp(requested, driver) == 0)) {
        std::fprintf(stderr, "SDL video: no display\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

WindowHandle WindowCreate(const std::string& title, int width, int height, bool fullscreen,
                          WindowProc proc) {
    if (!PlatformInitVideo()) return nullptr;
    // SDL uses these attributes when it creates an OpenGL window, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), 0, 0, width, height, flags);
    if (!sdl && fullscreen) {
        // No mode of that size: a window of it instead.
        sdl = SDL_CreateWindow(title.c_str(), 0, 0, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    }
    if (!sdl) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* w = new PlatformWindow;
    w->sdl = sdl;
    w->proc = proc;
    w->width = width;
    w->height = height;
    // Asks SDL instead of storing the argument, since the fallback above may have made a plain
    // window. A later WindowSetMode to full screen is then not taken for no change.
    w->fullscreen = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowData(sdl, "kestrune", w);
    return w;
}

void WindowDestroy(WindowHandle w) {
    if (!w) return;
    SDL_DestroyWindow(w->sdl);
    delete w;
}

void WindowSetMode(WindowHandle w, int width, int height, bool fullscreen) {
    if (!w || width <= 0 || height <= 0) return;
    if (w->width == width && w->height == height && w->fullscreen == fullscreen) return;
    w->width = width;
    w->height = height;
    w->fullscreen = fullscreen;
    // Under X a full-screen window keeps the size it had when it went full screen, so the
    // mode is changed from a window of the new size.
    SDL_SetWindowFullscreen(w->sdl, 0);
    SDL_SetWindowSize(w->sdl, width, height);
    if (fullscreen) {
        SDL_DisplayMode mode;
        // Starting from the window's present display mode keeps its pixel format and refresh rate
        // and changes only the size.
        if (SDL_GetWindowDisplayMode(w->sdl, &mode) == 0) {
            mode.w = width;
            mode.h = height;
            SDL_SetWindowDisplayMode(w->sdl, &mode);
        }
        SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN);
    } else {
        SDL_SetWindowPosition(w->sdl, 0, 0);
    }
}

void WindowGetSize(WindowHandle w, int& width, int& height) {
    width = height = 0;
    if (w) SDL_GetWindowSize(w->sdl, &width, &height);
}

void WindowFocus(WindowHandle w) {
    if (w) SDL_RaiseWindow(w->sdl);
}

void WindowSetKeyboardGrab(WindowHandle w, bool grab) {
    if (w) SDL_SetWindowKeyboardGrab(w->sdl, grab ? SDL_TRUE : SDL_FALSE);
}

bool WindowIsFullscreen(WindowHandle w) {
    return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

void* WindowNativeHandle(WindowHandle w) {
    return w ? w->sdl : nullptr;
}

// Null when the window is already gone or was not made by WindowCreate.
static WindowHandle WindowFromId(Uint32 id) {
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    return sdl ? static_cast<WindowHandle>(SDL_GetWindowData(sdl, "kestrune")) : nullptr;
}

bool MsgPeek(WindowMessage& out) {
    if (!g_platformReady) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (InputDevicesRouteEvent(&e)) continue;
        if (e.type == SDL_QUIT) {
            out = {nullptr, kMsgQuit, 0, 0};
            return true;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
            out = {WindowFromId(e.window.windowID), kMsgQuit, 0, 0};
            return true;
        }
        if (e.type == g_messageEvent) {
            out.window = static_cast<WindowHandle>(e.user.data1);
            out.message = static_cast<uint32_t>(e.user.code);
            auto* params = static_cast<int64_t*>(e.user.data2);
            out.wParam = params ? static_cast<uint64_t>(params[0]) : 0;
            out.lParam = params ? params[1] : 0;
            delete[] params;
            return true;
        }
    }
    return false;
}

int64_t MsgDispatch(const WindowMessage& msg) {
    if (msg.window && msg.window->proc)
        return msg.window->proc(msg.window, msg.message, msg.wParam, msg.lParam);
    return 0;
}

int64_t MsgSend(WindowHandle w, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (!w || !w->proc) return 0;
    return w->proc(w, message, wParam, lParam);
}

bool MsgPost(WindowHandle w, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (!PlatformInit()) return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = g_messageEvent;
    e.user.code = static_cast<Sint32>(message);
    e.user.data1 = w;
    // A user event carries a code and two pointers, and one pointer is taken by the window, so
    // both parameters travel in an array that the queued event owns. MsgPeek or MsgRemove frees
    // it; after a failed push it has to be freed here.
    e.user.data2 = new int64_t[2]{static_cast<int64_t>(wParam), lParam};
    if (SDL_PushEvent(&e) != 1) {
        delete[] static_cast<int64_t*>(e.user.data2);
        return false;
    }
    return true;
}

// Goes through the queue, so messages posted earlier come out first. The exit code arrives as
// wParam, whereas SDL's own quit events give 0 there.
void MsgPostQuit(int exitCode) {
    MsgPost(nullptr, kMsgQuit, static_cast<uint64_t>(exitCode), 0);
}

void MsgRemove(WindowHandle w, uint32_t message) {
    if (!g_platformReady) return;
    struct Target {
        WindowHandle window;
        uint32_t message;
    } target{w, message};
    // A lambda must be free of captures to serve as SDL's C callback, so the window and message
    // come in through data. Returning 1 keeps an event and 0 drops it; a dropped event's
    // parameters are freed first because MsgPeek will not see it.
    SDL_FilterEvents(
        [](void* data, SDL_Event* e) -> int {
            const Target* t = static_cast<const Target*>(data);
            if (e->type != g_messageEvent || e->user.data1 != t->window ||
                static_cast<uint32_t>(e->user.code) != t->message)
                return 1;
            delete[] static_cast<int64_t*>(e->user.data2);
            return 0;
        },
        &target);
}

// Ignores the message. MsgDispatch and MsgSend also give 0 when there is no procedure to call.
int64_t MsgDefaultProc(WindowHandle, uint32_t, uint64_t, int64_t) {
    return 0;
}
