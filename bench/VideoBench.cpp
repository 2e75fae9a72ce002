// Decode-and-draw frames per second of the intro clip on a 1024 x 768 back buffer, beside
// the clip's own frame rate. Run with SDL_VIDEODRIVER=offscreen for llvmpipe without a display.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Config.h"
#include "engine/render/Render.h"
#include "makedata/MakeData.h"
#include "platform/video/MediaGraph.h"
#include "platform/window/Window.h"

namespace {

// The full path of the clip, which still holds after a change of working folder. Once it is
// filled, SetUpClip does not write the clip again.
std::string g_clip;

bool SetUpClip() {
    if (!g_clip.empty()) return true;
    char tmpl[] = "/tmp/videobenchXXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir || !WriteIntroVideo(dir)) return false;
    g_clip = std::string(dir) + "/lg.iva";
    // Another benchmark may have started the device already.
    if (g_pDevice) return g_pDevice->Width() == 1024 && g_pDevice->Height() == 768;
    // Reached only when no device exists yet. One that is already running is accepted only at 1024
    // x 768, since the figures are for that size.
    if (!WriteEngineTextures(dir) || !WriteEngineMaps(dir) || !WriteEffects(dir) ||
        chdir(dir) != 0 || !PlatformInit())
        return false;
    std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
    g_VideoSettings.width = 1024;
    g_VideoSettings.height = 768;
    WindowHandle window = WindowCreate("bench", 1024, 768, false, MsgDefaultProc);
    return window && Succeeded(Init3D(window));
}

void BM_IntroDecodeAndDraw(benchmark::State& state) {
    if (!SetUpClip()) {
        state.SkipWithError("no device or no clip");
        return;
    }
    int64_t frames = 0;
    double clipFps = 0;
    for (auto _ : state) {
        // A new graph for each pass, so the clip plays from its start every time.
        MediaGraph graph;
        if (Failed(graph.RenderFile(g_clip, g_pDevice, nullptr))) {
            state.SkipWithError("the clip does not open");
            return;
        }
        clipFps = graph.FrameRate();
        HResult r;
        while ((r = graph.StepFrame()) == kOk) ++frames;
        // The loop above ends on any result but kOk, so this tells a failure from the normal end
        // of the clip.
        if (Failed(r)) {
            state.SkipWithError("decoding failed");
            return;
        }
    }
    // Counts frames, not passes over the clip. Decoding keeps up when this is at least clip_fps:
    // 120 against 30 would be four times as fast as needed.
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["clip_fps"] = clipFps;
}
BENCHMARK(BM_IntroDecodeAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
