#pragma once
// For the targets that draw: a small window and GL device over SDL's offscreen driver, made
// once for the run; the run ends at once where none can be made.
#include <stdlib.h>

#include <cstdio>

#include "platform/gfx/Device.h"
#include "platform/window/Window.h"

inline GfxDevice* FuzzDevice(WindowHandle* windowOut = nullptr) {
    static WindowHandle window = nullptr;
    static GfxDevice* device = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        PresentParams params;
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        GfxDevice* made = nullptr;
        if (!PlatformInit() || !(window = WindowCreate("fuzz", 64, 64, false, MsgDefaultProc)) ||
            Failed(GfxDevice::Create(window, params, &made))) {
            std::fprintf(stderr, "this target needs a GL device\n");
            abort();
        }
        return made;
    }();
    if (windowOut) *windowOut = window;
    return device;
}
