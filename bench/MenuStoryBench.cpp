// Frames per second of the story's busiest slide: a page with both blended layers and the
// frame over them, with the fade, beside a bare clear and present in the same run. Run with
// SDL_VIDEODRIVER=offscreen for llvmpipe without a display.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "makedata/MakeData.h"
#include "menus/MenuStory.h"
#include "platform/window/Window.h"
#include "ui/MenuManager.h"

namespace {

WindowHandle g_window = nullptr;

bool SetUpStory() {
    if (!g_MenuManager) {
        char tmpl[] = "/tmp/storybenchXXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (!dir || !WriteEngineTextures(dir) || !WriteEffects(dir) || !WriteLang(dir) ||
            !WriteMenuArtFiles(dir, {"textures/menu/controls.png", "textures/menu/cursor.png",
                                     "textures/menu/back.jpg", "textures/menu/main.png"}) ||
            chdir(dir) != 0)
            return false;
        if (!g_pDevice) {
            if (!PlatformInit()) return false;
            std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
            g_VideoSettings.width = 1024;
            g_VideoSettings.height = 768;
            g_window = WindowCreate("bench", 1024, 768, false, MsgDefaultProc);
            if (!g_window || Failed(Init3D(g_window))) return false;
        }
        SetDefaultConfig();
        g_VideoSettings.width = g_pDevice->Width();
        g_VideoSettings.height = g_pDevice->Height();
        g_MenuManager = new UIMenuManager;
        g_MenuManager->Init();
    }
    // The comic in whatever folder the menus read.
    if (!std::filesystem::exists("textures/Komiks/slide_04_b.png") &&
        !(WriteComicSlides(".") && WriteMenuArtFiles(".", {"textures/Komiks/ramka.png"})))
        return false;
    return g_MenuManager->menuStory != nullptr;
}

void BM_StorySlideFrame(benchmark::State& state) {
    if (!SetUpStory()) {
        state.SkipWithError("no graphics device");
        return;
    }
    MenuStory* story = g_MenuManager->menuStory;
    story->ShowChapter(-1);
    story->step = 5;  // slide_04 with both of its layers blending in
    for (auto _ : state) {
        story->timer = 2.3;
        g_Timer.Update();
        g_MenuManager->Update();
    }
    g_pDevice->ReadPixel(0, 0);  // waits for the last frame
    story->Hide();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("story slide, two layers, frame and fade");
}
BENCHMARK(BM_StorySlideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoryClearAndPresent(benchmark::State& state) {
    if (!SetUpStory()) {
        state.SkipWithError("no graphics device");
        return;
    }
    for (auto _ : state) ClearAndPresent();
    g_pDevice->ReadPixel(0, 0);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("clear and present only");
}
BENCHMARK(BM_StoryClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
