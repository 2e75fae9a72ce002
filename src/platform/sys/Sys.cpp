/*
 * Holds the program's clock, its two random sequences and its message box as free functions over
 * file-local state. Time comes from a replaceable function, with SDL's tick counter as the
 * fallback. Both sequences share one step function but not a state, so draws from one leave the
 * other where it was. A message box is recorded and printed before the code asks whether it can be
 * shown.
 */
#include "platform/sys/Sys.h"

#include "platform/window/Window.h"

#include <SDL.h>

#include <malloc.h>

#include <cstdio>

namespace {
SysClockFn g_clock = nullptr;
// Both states start at 1, so a run that never seeds draws the same numbers each time.
uint32_t g_randState = 1;
uint32_t g_effectRandState = 1;

int NextRand(uint32_t& state) {
    // The unsigned product wraps modulo 2^32, and the sequence depends on that. From state 1 the
    // new state is 2745024, whose upper half gives 41 as the first draw.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
}
bool g_boxesShown = true;
std::string g_lastBoxText;
std::string g_lastBoxCaption;
}  // namespace

uint32_t SysMilliseconds() {
    if (g_clock) return g_clock();
    return static_cast<uint32_t>(SDL_GetTicks());
}

void SysSetClock(SysClockFn clock) {
    g_clock = clock;
}

int GameRand() {
    return NextRand(g_randState);
}

void GameSeed(uint32_t seed) {
    g_randState = seed;
}

int EffectRand() {
    return NextRand(g_effectRandState);
}

void EffectSeed(uint32_t seed) {
    g_effectRandState = seed;
}

int SysMessageBox(PlatformWindow* ownerWindow, const std::string& text, const std::string& caption,
                  MsgBoxKind) {
    g_lastBoxText = text;
    g_lastBoxCaption = caption;
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // By now the text is stored and printed, so returning 0 loses only the window.
    if (!g_boxesShown || SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The offscreen and dummy drivers have nobody to click the button.
    if (!driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)
        return 0;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(),
                                 static_cast<SDL_Window*>(WindowNativeHandle(ownerWindow))) != 0) {
        std::fprintf(stderr, "message box: %s\n", SDL_GetError());
        return 0;
    }
    return 1;
}

void SysSetMessageBoxesShown(bool shown) {
    g_boxesShown = shown;
}
const std::string& SysLastMessageBoxText() {
    return g_lastBoxText;
}
const std::string& SysLastMessageBoxCaption() {
    return g_lastBoxCaption;
}

void SysReleaseFreeMemory() {
    malloc_trim(0);
}
