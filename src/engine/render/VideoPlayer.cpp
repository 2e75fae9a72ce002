#include "engine/render/VideoPlayer.h"

#include "engine/render/Render.h"
#include "engine/sound/Sfx.h"
#include "Common.h"
#include "platform/video/MediaGraph.h"

CVideoPlayer::~CVideoPlayer() {
    delete graph;
}

HResult CVideoPlayer::Open(const char* fileName) {
    if (!fileName) return kFail;
    if (!graph) graph = new MediaGraph;
    CSoundDevice* sound = g_pSfxManager ? g_pSfxManager->Device() : nullptr;
    // What the file renders is judged by placing the picture below.
    graph->RenderFile(fileName, g_pDevice, sound);
    graph->SetNotifyWindow(window, WM_VIDEO_EVENT);
    return graph->SetVideoWindow(window);
}

HResult CVideoPlayer::Play() {
    return graph ? graph->Run() : kFail;
}

HResult CVideoPlayer::Rewind() {
    if (!graph) return kFail;
    graph->Stop();
    return graph->SeekToStart();
}

HResult CVideoPlayer::Close() {
    if (!graph) return kOk;
    graph->Stop();
    graph->SetNotifyWindow(nullptr, 0);
    delete graph;
    graph = nullptr;
    return kOk;
}

int CVideoPlayer::HandleEvents() {
    if (!graph) return -1;
    int32_t code = 0;
    for (;;) {
        if (graph->GetEvent(code) != kOk) return 0;
        // A video that breaks off while decoding ends like one that reached its end, or
        // the intro would wait for Escape.
        if (code == kMediaEventComplete || code == kMediaEventErrorAbort) break;
    }
    if (Failed(graph->SeekToStart())) graph->Stop();
    return 1;
}
