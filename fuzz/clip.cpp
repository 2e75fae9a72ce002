// The intro clip through the player: opened as the game opens lg.iva, then its frames decoded
// and drawn on a real device over SDL's offscreen driver, on a clock the target moves.
#include "FuzzDevice.h"
#include "FuzzSupport.h"
#include "platform/sys/Sys.h"
#include "platform/video/MediaGraph.h"

namespace {
GfxDevice* g_device = nullptr;
WindowHandle g_window = nullptr;
uint32_t g_now = 0;
uint32_t Now() {
    return g_now;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_device = FuzzDevice(&g_window);
    SysSetClock(Now);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile file("lg.iva", data, size);
    MediaGraph graph;
    if (Failed(graph.RenderFile("lg.iva", g_device, nullptr))) return 0;
    graph.SetVideoWindow(g_window);
    graph.Run();
    // Long enough for a few seconds of clip; a damaged clip ends or fails on its way.
    for (int step = 0; step < 100; ++step) {
        g_now += 40;
        int32_t code = 0;
        if (graph.GetEvent(code) == kOk &&
            (code == kMediaEventComplete || code == kMediaEventErrorAbort))
            break;
    }
    graph.Stop();
    return 0;
}
