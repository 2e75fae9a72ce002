// Frames per second of the menu frame at 1024 x 768 with a screen as busy as the controls
// screen (a board, two options, twelve key rows, headings and a button) and with a layered
// story slide, beside a bare clear and present. Run with SDL_VIDEODRIVER=offscreen for llvmpipe
// without a display. The CPU column is the main thread's time; `all_cpu_ms` is the whole
// process's CPU time per frame, the software renderer's threads included, which says more than
// the wall clock on a shared machine.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "makedata/MakeData.h"
#include "menus/MenuStory.h"
#include "platform/window/Window.h"
#include "menus/Menus.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

namespace {

class BusyScreen : public UIMenu {
public:
    BusyScreen() {
        auto* board = new UITexture("Textures\\menu\\control.png", false);
        AddTexture(board);
        panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, board, 1, 1, 0);
        AddControl(panel);
        AddControl(new UIText(0, 430, 90, 200, 50, GetMenuText(u"MC_PLAYER", nullptr), 0.6f, 4, 0));
        auto* player = new UIOption(-0.03f, 620, 90, 1, 1);
        player->AddItem(GetMenuText(u"MC_PLAYER0", nullptr), -1);
        player->AddItem(GetMenuText(u"MC_PLAYER1", nullptr), -1);
        player->list->SetIndex(0);
        AddControl(player);
        AddControl(new UIText(0.05f, 430, 150, 200, 50, GetMenuText(u"MC_CONTROLER", nullptr), 0.6f,
                              4, 0));
        auto* device = new UIOption(0.06f, 620, 150, 1, 1);
        device->AddItem(GetMenuText(u"MC_CONTROLER0", nullptr), -1);
        device->list->SetIndex(0);
        AddControl(device);
        const char16_t* rows[] = {u"MC_FORWARD", u"MC_BACK",  u"MC_JUMP",   u"MC_DUCK",
                                  u"MC_LEFT",    u"MC_RIGHT", u"MC_PUNCH1", u"MC_PUNCH2",
                                  u"MC_KICK1",   u"MC_KICK2", u"MC_WEAPON", u"MC_BLOCK"};
        for (int i = 0; i < 12; ++i)
            AddControl(new UIKey(0.05f * (i % 3 - 1), i < 6 ? 370.0f : 610.0f,
                                 270.0f + 60 * (i % 6), 300, GetMenuText(rows[i], nullptr),
                                 g_ControlSettings.player[0].keys[i], 0, 1, 1));
        auto* sheet = new UITexture("textures\\menu\\main.png", false);
        AddTexture(sheet);
        auto* back = new UIButton(0.1f, 50, 600, 256, 100, GetMenuText(u"M_BACK", nullptr), 0, 0,
                                  256, 100, sheet, 1, 1);
        back->SetTextColor(0xFFFFFFFFu);
        AddControl(back);
    }
    // As the controls screen, the board hides the background under it.
    void CoverBackground(UICover& cover) const override { panel->AddCover(cover); }
    int Update() override {
        DrawControls();
        UIMenu::Update();
        for (UIControl* c : controls) c->Update();
        return 0;
    }
    UIImage* panel = nullptr;
};

WindowHandle g_window = nullptr;

double ProcessCpuMs() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// Waits for the last frame, then sets the frame rate and the CPU time per frame.
void Finish(benchmark::State& state, double cpuStart, const char* label) {
    g_pDevice->ReadPixel(0, 0);
    const double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["all_cpu_ms"] = (ProcessCpuMs() - cpuStart) / frames;
    state.SetLabel(label);
}

bool SetUp() {
    if (g_MenuManager) return true;
    char tmpl[] = "/tmp/menubenchXXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir || !WriteEngineTextures(dir) || !WriteEffects(dir) || !WriteLang(dir) ||
        !WriteMenuArtFiles(
            dir, {"textures/menu/controls.png", "textures/menu/cursor.png",
                  "textures/menu/back.jpg", "textures/menu/main.png", "textures/menu/control.png",
                  "textures/menu/setfighters.png", "textures/menu/property.png",
                  "textures/menu/fighters.png", "textures/menu/character.png"}) ||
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
    auto* screen = new BusyScreen;
    g_MenuManager->screens.push_back(screen);
    screen->Show();
    return true;
}

void BM_MenuFrame(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no graphics device");
        return;
    }
    const double cpu = ProcessCpuMs();
    for (auto _ : state) {
        g_Timer.Update();
        g_MenuManager->Update();
    }
    Finish(state, cpu, "menu frame, 21 controls over the board");
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The busiest game screens in the same frame: 0 the fighter choice, 1 the character sheet.
void BM_GameScreenFrame(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no graphics device");
        return;
    }
    g_Profiles.Deserialize(nullptr, 0);
    UIMenu* screen = state.range(0) == 0 ? static_cast<UIMenu*>(g_MenuManager->menuFighters)
                                         : static_cast<UIMenu*>(g_MenuManager->menuCharacter);
    MenuCharacter::spendMode = 1;
    screen->Show();
    const double cpu = ProcessCpuMs();
    for (auto _ : state) {
        g_Timer.Update();
        g_MenuManager->Update();
    }
    Finish(state, cpu, state.range(0) == 0 ? "fighter choice" : "character sheet");
    screen->Hide();
}
BENCHMARK(BM_GameScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The story's busiest slide: a page with both blended layers, the frame over them and the fade.
void BM_StorySlideFrame(benchmark::State& state) {
    if (!SetUp() || !g_MenuManager->menuStory) {
        state.SkipWithError("no graphics device");
        return;
    }
    if (!std::filesystem::exists("textures/Komiks/slide_04_b.png") &&
        !(WriteComicSlides(".") && WriteMenuArtFiles(".", {"textures/Komiks/ramka.png"}))) {
        state.SkipWithError("no comic");
        return;
    }
    MenuStory* story = g_MenuManager->menuStory;
    story->ShowChapter(-1);
    story->step = 5;  // slide_04 with both of its layers blending in
    const double cpu = ProcessCpuMs();
    for (auto _ : state) {
        story->timer = 2.3;
        g_Timer.Update();
        g_MenuManager->Update();
    }
    Finish(state, cpu, "story slide, two layers, frame and fade");
    story->Hide();
}
BENCHMARK(BM_StorySlideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearAndPresent(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no graphics device");
        return;
    }
    const double cpu = ProcessCpuMs();
    for (auto _ : state) ClearAndPresent();
    Finish(state, cpu, "clear and present only");
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
