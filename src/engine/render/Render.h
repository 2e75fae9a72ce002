#pragma once
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

// The graphics device and the frame renderer.
HResult Init3D(WindowHandle window);
void Shutdown3D();
void RenderFrame();
// Clears the back buffer to black and shows it.
void ClearAndPresent();
// Depth testing on with writes, less-or-equal.
void EnableDepthTest();
