// Least body until the renderer lands: a GL context on the window, cleared every frame.
#include "engine/render/Render.h"

#include "platform/gfx/Context.h"

namespace {
GfxContext* g_context = nullptr;
}

HResult Init3D(WindowHandle window) {
    if (!window) return kFail;
    g_context = GfxCreateContext(window);
    return g_context ? kOk : kFail;
}

void Shutdown3D() {
    GfxDestroyContext(g_context);
    g_context = nullptr;
}

void ClearAndPresent() {
    if (!g_context) return;
    GfxClear(g_context, 0, 0, 0);
    GfxPresent(g_context);
}

void RenderFrame() {
    ClearAndPresent();
}

void EnableDepthTest() {
    if (g_context) GfxSetDepthTest(g_context, true, true);
}
