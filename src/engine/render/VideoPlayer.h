#pragma once
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

class MediaGraph;

// The intro video player, bound to the main window: the picture covers its client area and
// the graph's events arrive there as WM_VIDEO_EVENT.
class CVideoPlayer {
public:
    explicit CVideoPlayer(WindowHandle window) : window(window) {}
    // A player that was opened and never closed still lets go of its graph.
    ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    HResult Open(const char* fileName);
    HResult Play();
    // -1 without a graph, 1 when the video reached its end (or broke off), 0 otherwise.
    int HandleEvents();
    HResult Rewind();
    HResult Close();
    MediaGraph* Graph() const { return graph; }

private:
    WindowHandle window = nullptr;
    // The filter graph; its control, event, seeking and video-window sides are one object.
    MediaGraph* graph = nullptr;
};
