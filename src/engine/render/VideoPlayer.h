#pragma once
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

// The intro video player.
class CVideoPlayer {
public:
    explicit CVideoPlayer(WindowHandle window) : window(window) {}
    HResult Open(const char* path);
    HResult Play();
    // 1 when the video reached its end.
    int HandleEvents();
    HResult Rewind();
    HResult Close();

private:
    WindowHandle window = nullptr;
};
