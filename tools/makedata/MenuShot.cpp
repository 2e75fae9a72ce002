// `makedata --shot DIR OUT.png WIDTH HEIGHT`: the menu frame drawn offscreen from a written
// data tree, with one of every control over the options board, to look at the menus' art.
#include "makedata/Image.h"
#include "makedata/MakeData.h"

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"
#include "platform/window/Window.h"
#include "menus/Menus.h"
#include "profile/Profile.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

class ShotScreen : public UIMenu {
public:
    ShotScreen() {
        sheet = new UITexture("textures\\menu\\main.png", false);
        board = new UITexture("Textures\\menu\\video.png", false);
        AddTexture(sheet);
        AddTexture(board);
        AddControl(new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, board, 1, 1, 0));
        const char16_t* keys[] = {u"MM_ONEPLAYER", u"MM_TWOPLAYERS", u"MM_OPTIONS", u"MM_CREDITS",
                                  u"MM_EXIT"};
        const float tilt[] = {0.1f, -0.05f, -0.15f, 0.05f, 0.2f};
        for (int i = 0; i < 5; ++i) {
            auto* b =
                new UIButton(tilt[i], 50, 100.0f + 100 * i, 256, 100, GetMenuText(keys[i], nullptr),
                             0, 100.0f * i, 256, 100, sheet, i != 3, 1);
            b->SetTextColor(0xFFFFFFFFu);
            buttons.push_back(b);
            AddControl(b);
        }
        auto* label =
            new UIText(0.1f, 425, 150, 300, 50, GetMenuText(u"MV_RESOLUTION", nullptr), 0.6f, 4, 0);
        AddControl(label);
        auto* option = new UIOption(0, 650, 150, 1, 1);
        option->AddItem(u"1024x768", -1);
        option->AddItem(u"1280x1024", -1);
        option->list->SetIndex(0);
        AddControl(option);
        AddControl(new UIText(-0.045f, 425, 210, 300, 50, GetMenuText(u"MS_VOLUMEMUSIC", nullptr),
                              0.6f, 4, 0));
        AddControl(new UISlider(0.07f, 600, 210, 0, 100, 70, 10, 1, 1));
        AddControl(new UICheckBox(-0.067f, 425, 280, 300, 50,
                                  GetMenuText(u"MV_DYNAMICSHADOWS", nullptr), 1, 1, 1));
        AddControl(new UICheckBox(0.03f, 425, 340, 300, 50, GetMenuText(u"MS_MUSICRANDOM", nullptr),
                                  0, 1, 1));
        auto* edit = new UIEdit(0.04f, 650, 410, u"sounds\\mymusic", 1, 1);
        AddControl(new UIText(0.02f, 425, 410, 300, 50, GetMenuText(u"MS_MUSICDIRECTORY", nullptr),
                              0.6f, 4, 0));
        AddControl(edit);
        AddControl(
            new UIKey(0.05f, 370, 480, 300, GetMenuText(u"MC_PUNCH1", nullptr), 22, 0, 1, 1));
        AddControl(
            new UIKey(-0.05f, 610, 480, 300, GetMenuText(u"MC_BLOCK", nullptr), 57, 0, 1, 1));
    }
    int Update() override {
        DrawControls();
        UIMenu::Update();
        for (UIControl* c : controls) c->Update();
        return 0;
    }
    UITexture* sheet;
    UITexture* board;
    std::vector<UIButton*> buttons;
};

}  // namespace

// The screens --shot can show by name, each over the main menu (with the screens it opens from).
std::vector<UIMenu*> NamedScreens(const std::string& name) {
    UIMenuManager& m = *g_MenuManager;
    if (name == "oneplayer") return {m.menuOnePlayer};
    if (name == "twoplayers") return {m.menuTwoPlayers};
    if (name == "fighters") return {m.menuOnePlayer, m.menuFighters};
    if (name == "weapons") return {m.menuOnePlayer, m.menuFighters, m.menuWeapons};
    if (name == "location") return {m.menuOnePlayer, m.menuLocation};
    if (name == "kariera") return {m.menuKariera};
    if (name == "profile") return {m.menuProfile};
    if (name == "newprofile") {
        MenuProfile::panelOpen = MenuProfile::newPending = true;
        return {m.menuProfile};
    }
    if (name == "spend") {
        MenuCharacter::spendMode = 1;
        return {m.menuCharacter};
    }
    if (name == "character") return {m.menuProfile, m.menuCharacter};
    if (name == "statistic") return {m.menuProfile, m.menuCharacter, m.menuStatistic};
    if (name == "spis") return {m.menuOnePlayer, m.menuSpis};
    if (name == "difficulty") return {m.menuOnePlayer, m.menuDifficulty};
    return {};
}

int WriteMenuShot(const std::string& dataDir, const std::string& outPng, int width, int height,
                  const std::string& screenName) {
    const std::string out = std::filesystem::absolute(outPng).string();
    std::error_code ec;
    std::filesystem::current_path(dataDir, ec);
    if (ec || !PlatformInit()) return 1;
    std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
    g_VideoSettings.width = width;
    g_VideoSettings.height = height;
    WindowHandle window = WindowCreate("shot", width, height, false, MsgDefaultProc);
    if (!window || Failed(Init3D(window))) return 1;
    if (!screenName.empty()) g_Profiles.Load();
    g_MenuManager = new UIMenuManager;
    g_MenuManager->Init();
    UIMenu* screen = nullptr;
    if (screenName.empty()) {
        auto* shot = new ShotScreen;
        g_MenuManager->screens.push_back(shot);
        shot->Show();
        g_FocusedControl = shot->buttons[1];
        screen = shot;
    } else {
        const std::vector<UIMenu*> shown = NamedScreens(screenName);
        if (shown.empty()) return 2;
        for (UIMenu* s :
             std::vector<UIMenu*>(g_MenuManager->stack.rbegin(), g_MenuManager->stack.rend()))
            if (s != g_MenuManager->menuMain) s->Hide();
        for (UIMenu* s : shown) s->Show();
        screen = shown.back();
    }
    for (int frame = 0; frame < 12; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        g_Timer.Update();
        g_MenuManager->Update();
    }
    // Read back the last frame drawn (the back buffer keeps it).
    SetMenuRenderStates();
    g_pDevice->BeginScene();
    g_MenuManager->backgroundImage->Draw();
    screen->Update();
    g_MenuManager->cursorImage->x = 140;
    g_MenuManager->cursorImage->y = 240;
    g_MenuManager->cursorImage->Draw();
    g_pDevice->EndScene();
    const bool ok = WriteFramePng(out, width, height);
    delete g_MenuManager;
    g_MenuManager = nullptr;
    Shutdown3D();
    WindowDestroy(window);
    return ok ? 0 : 1;
}

bool WriteFramePng(const std::string& outPng, int width, int height) {
    std::vector<uint32_t> argb;
    g_pDevice->ReadPixels(argb);
    Image img(width, height);
    for (size_t i = 0; i < argb.size(); ++i)
        img.pixels[i] = {uint8_t(argb[i] >> 16), uint8_t(argb[i] >> 8), uint8_t(argb[i]), 255};
    return WritePng("", outPng, img);
}
