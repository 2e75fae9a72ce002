// Frames per second of a match scene at 1024 x 768: the busiest arena with its props, both
// fighters, the particles, drawn by RenderFrame, at the default settings and with each costly
// feature switched off or on, beside a bare clear-and-present loop.
// Run with SDL_VIDEODRIVER=offscreen for llvmpipe without a display.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Config.h"
#include "Fighter/Fighter.h"
#include "engine/input/Timer.h"
#include "engine/render/Fog.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "game/Camera.h"
#include "game/World.h"
#include "makedata/MakeData.h"
#include "platform/window/Window.h"

namespace {

// Draws one prepared match scene over and over, changing a single setting or two between runs.
// SetUpMatch builds the scene once and keeps in g_match what is needed to undo a variant; Apply
// then returns to the defaults and switches on the chosen difference. The timed loop calls
// RenderFrame alone, with no world update or physics step between frames. The bare loop shares the
// same window and device, so its rate can be set against the others.
struct Match {
    bool ready = false;
    WindowHandle window = nullptr;
    // Used by the Fog variant in place of the arena's own.
    ArenaFogRecord fog{1, 120, 125, 135, 8.0f, 40.0f};
    // The fog as loading the arena left it; Apply puts it back before each variant.
    CFog arenaFog;
    // NoParticles only sets the world's count to 0, so restoring this number brings the emitters
    // back.
    int32_t emitterCount = 0;
};
Match g_match;

// Ready is set at the very end, so a set-up that failed part way is started over by the next
// caller.
bool SetUpMatch() {
    if (g_match.ready) return true;
    char tmpl[] = "/tmp/matchbenchXXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir || !WriteEngineTextures(dir) || !WriteEngineMaps(dir) || !WriteEffects(dir) ||
        !WriteSkeleton(dir) || !WriteFighterModels(dir) || !WriteWeapons(dir) ||
        !WriteArenas(dir) || chdir(dir) != 0)
        return false;
    if (!PlatformInit()) return false;
    SetDefaultConfig();
    g_VideoSettings.fullscreen = 0;
    g_match.window = WindowCreate("bench", 1024, 768, false, MsgDefaultProc);
    if (!g_match.window || Failed(Init3D(g_match.window)) || CreateParticleQuad() != kOk)
        return false;
    // Relative paths, which resolve only because chdir has already succeeded.
    g_ResourceManager.SetLightCubeMap("textures\\engine\\default_LightCM.dds");
    g_ResourceManager.SetSpecularCubeMap("textures\\engine\\default_SpecularCM.dds");
    if (Failed(g_World.LoadArena(kArenaFiles[0]))) return false;
    g_World.fighter1 = new CFighter(ControllerPlayer1, 0, 0.5f, 0.5f);
    g_World.fighter2 = new CFighter(ControllerPlayer2, 3, 0.5f, 0.5f);
    // Each fighter needs a pointer to the other, so both must exist first.
    g_World.fighter1->SetOpponent(g_World.fighter2);
    g_World.fighter2->SetOpponent(g_World.fighter1);
    // 100 steps of 0.01 s: one second of physics for bodies to settle before anything is timed.
    for (int step = 0; step < 100; ++step) g_World.StepPhysics(0.01f);
    PlaceShotCamera(1024.0f / 768.0f);
    // Saved before any Apply can change them.
    g_match.arenaFog = g_Fog;
    g_match.emitterCount = g_World.emitterCount;
    // A few frames spread the particles.
    for (int i = 0; i < 30; ++i) RenderFrame();
    g_match.ready = true;
    return true;
}

// The values are both the benchmark's argument and the index into kLabels, so a new variant goes
// before VariantCount and its label in the same place.
enum Variant {
    Defaults,
    Bilinear,
    Trilinear,
    Aniso4,
    NoShadows,
    NoParticles,
    Fog,
    NoFog,
    BilinearNoShadows,
    VariantCount
};
const char* const kLabels[VariantCount] = {
    "defaults (anisotropic x2, shadows, particles, arena fog)",
    "bilinear",
    "trilinear",
    "anisotropic x4",
    "shadows off",
    "particles off",
    "fog on",
    "fog off",
    "bilinear, shadows off"};

// Starts from the defaults each time, so variants don't add up and can run in any order.
void Apply(Variant v) {
    SetDefaultConfig();
    g_VideoSettings.fullscreen = 0;
    g_Fog = g_match.arenaFog;
    g_World.emitterCount = g_match.emitterCount;
    switch (v) {
        case Bilinear:
        case BilinearNoShadows:
            g_VideoSettings.textureFilter = 0;
            // Shares the filter with Bilinear and differs in the shadows alone.
            if (v == BilinearNoShadows) g_VideoSettings.dynamicShadows = 0;
            break;
        case Trilinear:
            g_VideoSettings.textureFilter = 1;
            break;
        case Aniso4:
            g_VideoSettings.textureFilter = 3;
            break;
        case NoShadows:
            g_VideoSettings.dynamicShadows = 0;
            break;
        case NoParticles:
            g_World.emitterCount = 0;
            break;
        case Fog:
            g_Fog.Set(&g_match.fog);
            break;
        case NoFog:
            g_Fog.enabled = 0;
            break;
        // Defaults lands here: the resets above are all it needs.
        default:
            break;
    }
}

// CPU of the whole process: a software rasterizer's threads as well as the main one.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void BM_ArenaMatchFrame(benchmark::State& state) {
    if (!SetUpMatch()) return state.SkipWithError("no graphics device or data");
    Variant v = Variant(state.range(0));
    Apply(v);
    // Taken after Apply, so the change of settings isn't charged to the frames.
    const double cpu0 = ProcessCpuMs();
    for (auto _ : state) RenderFrame();
    g_pDevice->ReadPixel(0, 0);  // waits for the last frame
    // Read after the pixel, so work the renderer's threads still had queued is included.
    const double cpu = ProcessCpuMs() - cpu0;
    // Leaves the scene at its defaults for whichever benchmark comes next.
    Apply(Defaults);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["all_cpu_ms"] = cpu / double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel(kLabels[v]);
}
// DenseRange includes its upper end, hence the minus one.
BENCHMARK(BM_ArenaMatchFrame)
    ->DenseRange(0, VariantCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Needs no Apply, as the arena isn't drawn. It still loads the whole scene if it runs first.
void BM_ArenaClearAndPresent(benchmark::State& state) {
    if (!SetUpMatch()) return state.SkipWithError("no graphics device or data");
    for (auto _ : state) ClearAndPresent();
    g_pDevice->ReadPixel(0, 0);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("bare clear and present");
}
BENCHMARK(BM_ArenaClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
