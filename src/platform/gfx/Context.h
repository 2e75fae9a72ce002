#pragma once
#include "platform/window/Window.h"

// The OpenGL 3.3 core context of a window.
struct GfxContext;
GfxContext* GfxCreateContext(WindowHandle window);
void GfxDestroyContext(GfxContext* context);
void GfxClear(GfxContext* context, float r, float g, float b);
void GfxPresent(GfxContext* context);
void GfxSetDepthTest(GfxContext* context, bool enable, bool write);
