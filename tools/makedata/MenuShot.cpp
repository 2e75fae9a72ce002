// `makedata --shot DIR OUT.png WIDTH HEIGHT [SCREEN]`: the menu frame drawn offscreen from a
// written data tree with its profiles: one of the game's screens as the player finds it, or
// without SCREEN one of every control over the options board, to look at the menus' art.
#include "makedata/Image.h"
#include "makedata/MakeData.h"

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "game/GameSettings.h"
#include "kestrune.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"
#include "platform/window/Window.h"
#include "menus/Menus.h"
#include "profile/Profile.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// The picture made when no screen is named. The constructor builds every control at a fixed place,
// so WriteMenuShot has only to register the screen, show it and focus one button.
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
            // Button i takes its place and its strip of the sheet from the same index: i = 2 sits
            // at y 300 and starts 200 down the sheet. The i != 3 argument makes the fourth button
            // differ from the other four.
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
    // Draws as well as updates, so the single Top()->Update() call in WriteMenuShot's last frame
    // is enough to paint the whole board.
    int Update() override {
        DrawControls();
        UIMenu::Update();
        for (UIControl* c : controls) c->Update();
        return 0;
    }
    UITexture* sheet;
    UITexture* board;
    // Kept in the order of the keys above, beside the base class's control list, so that
    // WriteMenuShot can pick the focused button by index.
    std::vector<UIButton*> buttons;
};

// A screen --shot can draw: its name (the class name without "Menu"), the screens it opens
// from, and what it needs set up to show as a player finds it.
template <auto... Screens>
std::vector<UIMenu*> Path(UIMenuManager& m) {
    // Each template argument is a pointer to a member of the manager, read when the function is
    // called. The table can therefore exist before the manager does, but a path may be asked for
    // only once the manager's menus are there.
    return {m.*Screens...};
}

// One row of the screen table. Rows that stop after the path get a null prepare and no match
// behind them.
struct NamedScreen {
    const char* name;
    std::vector<UIMenu*> (*path)(UIMenuManager& m);  // bottom first; the last is the one drawn
    // Runs after every screen of the path has been shown, and may be null. A change that a screen
    // reads while it is being shown needs a Hide and Show here.
    void (*prepare)(UIMenuManager& m) = nullptr;
    bool inMatch = false;  // a match in its second round behind it
};

// The table is built on the first call and lives until the program ends, so the pointers
// FindScreen hands out stay valid.
const std::vector<NamedScreen>& NamedScreens() {
    using M = UIMenuManager;
    static const std::vector<NamedScreen> screens = {
        {"Main", Path<&M::menuMain>},
        {"Options", Path<&M::menuOptions>},
        {"Credits", Path<&M::menuCredits>},
        {"Sound", Path<&M::menuOptions, &M::menuSound>},
        {"Video", Path<&M::menuOptions, &M::menuVideo>},
        {"Control", Path<&M::menuOptions, &M::menuControl>},
        {"Other", Path<&M::menuOptions, &M::menuOther>},
        {"Login", Path<&M::menuLogin>},
        {"YesNo", Path<&M::menuMain>,
         [](M& m) {
             // The path shows only the menu underneath. The question is raised through this static
             // flag and the dialog's text, both set before the frames run.
             MenuMain::exitQuestionPending = 1;
             m.menuYesNo->question->SetText(GetMenuText(u"MM_EXITQUESTION", nullptr), -1);
         }},
        {"OK", Path<&M::menuOptions, &M::menuOther>,
         [](M& m) {
             MenuOther::passwordErrorPending = 1;
             m.menuOK->message->SetText(GetMenuText(u"MI_PASSWORDERROR2", nullptr), -1);
         }},
        {"OnePlayer", Path<&M::menuOnePlayer>},
        {"TwoPlayers", Path<&M::menuTwoPlayers>},
        {"Fighters", Path<&M::menuOnePlayer, &M::menuFighters>},
        {"Weapons", Path<&M::menuOnePlayer, &M::menuFighters, &M::menuWeapons>},
        {"Location", Path<&M::menuOnePlayer, &M::menuLocation>},
        {"Spis", Path<&M::menuOnePlayer, &M::menuSpis>,
         [](M& m) {
             // The chapter list opens only for a profile that has begun the story.
             if (ProfileRecord* p = g_Profiles.GetProfile(-1)) {
                 // The path has already shown this screen with the profile as loaded, so the value
                 // is changed first and the screen then hidden and shown again to pick it up.
                 p->storyDifficulty = 1;
                 m.menuSpis->Hide();
                 m.menuSpis->Show();
             }
         }},
        {"Difficulty", Path<&M::menuOnePlayer, &M::menuDifficulty>},
        {"Kariera", Path<&M::menuKariera>},
        {"Story", Path<&M::menuStory>},
        {"Profile", Path<&M::menuProfile>},
        {"NewProfile", Path<&M::menuProfile>,
         [](M&) { MenuProfile::panelOpen = MenuProfile::newPending = true; }},
        {"Character", Path<&M::menuProfile, &M::menuCharacter>},
        {"Spend", Path<&M::menuCharacter>, [](M&) { MenuCharacter::spendMode = 1; }},
        {"Statistic", Path<&M::menuProfile, &M::menuCharacter, &M::menuStatistic>},
        {"HUD", Path<&M::menuHUD>, nullptr, true},
        {"Game", Path<&M::menuGame>, nullptr, true},
        {"Helpp", Path<&M::menuHelpp>,
         [](M& m) {
             // A profile some way into the story: a few combos of each kind known.
             if (ProfileRecord* p = g_Profiles.GetProfile(-1)) {
                 for (int c : {0, 1, 2, 6, 7}) p->comboUnlocked[c] = 1;
                 m.menuHelpp->Hide();
                 m.menuHelpp->Show();
             }
         },
         true},
        {"NewCombo", Path<&M::menuNewCombo>, [](M& m) { m.menuNewCombo->item = 3; }, true},
        {"NewLocation", Path<&M::menuNewLocation>, nullptr, true},
        {"NewWeapon", Path<&M::menuNewWeapon>, [](M& m) { m.menuNewWeapon->item = 8; }, true},
        {"NewFighter", Path<&M::menuNewFighter>, nullptr, true},
    };
    return screens;
}

// Case does not matter, so "newcombo" finds NewCombo. Returns null when nothing matches, which the
// caller turns into the list of names.
const NamedScreen* FindScreen(const std::string& name) {
    for (const NamedScreen& s : NamedScreens())
        if (strcasecmp(name.c_str(), s.name) == 0) return &s;
    return nullptr;
}

}  // namespace

// Returns 0 when the picture was written, 1 when setup or writing failed, and 2 for an unknown
// screen name. The order of setup is fixed: config, window, device, profiles, match state, then
// the menus, which are deleted before the device and window go.
int WriteMenuShot(const std::string& dataDir, const std::string& outPng, int width, int height,
                  const std::string& screenName) {
    const NamedScreen* named = nullptr;
    // An empty name leaves `named` null, which later selects the sample screen. A wrong name ends
    // here, before the working directory, window or device is touched.
    if (!screenName.empty() && (named = FindScreen(screenName)) == nullptr) {
        std::fprintf(stderr, "no screen %s; one of:", screenName.c_str());
        for (const NamedScreen& s : NamedScreens()) std::fprintf(stderr, " %s", s.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // Resolved before the working directory moves into the data tree. Afterwards a relative output
    // path would land inside dataDir.
    const std::string out = std::filesystem::absolute(outPng).string();
    std::error_code ec;
    std::filesystem::current_path(dataDir, ec);
    if (ec || !PlatformInit()) return 1;
    SetDefaultConfig();
    // Set after the defaults, so that these values stand whatever the defaults hold, and before
    // the window and device are made at the same size.
    g_VideoSettings.width = width;
    g_VideoSettings.height = height;
    g_VideoSettings.fullscreen = 0;
    WindowHandle window = WindowCreate("shot", width, height, false, MsgDefaultProc);
    if (!window || Failed(Init3D(window))) return 1;
    g_Profiles.Load();
    g_GameState = StateMenus;
    // The match state has to be in place before the menu manager is created and initialised, so
    // that the screens never start from an empty match.
    if (named && named->inMatch) {
        g_GameSettings.p1Health = g_GameSettings.p2Health = 100;
        g_GameSettings.p1ShownHealth = 62;
        g_GameSettings.p2ShownHealth = 27;
        g_GameSettings.p1RoundWins = 1;
        g_GameSettings.phase = 3;
    }
    g_MenuManager = new UIMenuManager;
    g_MenuManager->Init();
    UIMenuManager& m = *g_MenuManager;
    // Walks a copy of the stack from the top down, so a Hide that changes the stack cannot upset
    // the loop. The main menu is spared, and shown below if the stack ended up empty.
    for (UIMenu* s : std::vector<UIMenu*>(m.stack.rbegin(), m.stack.rend()))
        if (s != m.menuMain) s->Hide();
    if (m.stack.empty()) m.menuMain->Show();
    UIMenu* shown = nullptr;
    if (named) {
        // The main menu is skipped because it is already up. For "Sound" this shows Options and
        // then Sound over it, and the last entry becomes the screen drawn.
        const std::vector<UIMenu*> path = named->path(m);
        for (UIMenu* s : path)
            if (s != m.menuMain) s->Show();
        if (named->prepare) named->prepare(m);
        shown = path.back();
    } else {
        auto* sample = new ShotScreen;
        m.screens.push_back(sample);
        sample->Show();
        g_FocusedControl = sample->buttons[1];
        shown = sample;
    }
    // Twelve frames of at least 15 ms give the menus 180 ms or more of real time, fed through
    // g_Timer, before the picture is taken.
    for (int frame = 0; frame < 12; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        g_Timer.Update();
        // Set again before each update, so the credits are pictured at the same point however long
        // the frames took.
        if (shown == m.menuCredits) m.menuCredits->elapsed = 21;
        m.Update();
    }
    // Read back the last frame drawn (the back buffer keeps it).
    SetMenuRenderStates();
    // The last frame is composed by hand, back to front: background, top screen, the credits'
    // fade, then the pointer. Drawing them in another order would cover the screen.
    g_pDevice->BeginScene();
    m.backgroundImage->Draw();
    if (m.Top()) m.Top()->Update();
    if (shown == m.menuCredits) m.fadeImage->Draw();
    // The pointer where the menus show it: not over the credits, the story or the match's HUD.
    const UIMenu* top = m.Top();
    if (top != m.menuCredits && top != m.menuStory && top != m.menuHUD) {
        m.cursorImage->x = 140;
        m.cursorImage->y = 240;
        m.cursorImage->Draw();
    }
    g_pDevice->EndScene();
    // Has to come before Shutdown3D, because the pixels are read from the device.
    const bool ok = WriteFramePng(out, width, height);
    delete g_MenuManager;
    g_MenuManager = nullptr;
    Shutdown3D();
    WindowDestroy(window);
    return ok ? 0 : 1;
}

// The width and height must be those of the back buffer: the loop below runs over the pixels read
// and writes into an image of the given size.
bool WriteFramePng(const std::string& outPng, int width, int height) {
    std::vector<uint32_t> argb;
    g_pDevice->ReadPixels(argb);
    Image img(width, height);
    // Each pixel is packed as alpha, red, green, blue from the high byte down: 0x80FF4020 gives
    // 255, 64, 32. Its alpha is replaced by 255, so the file is opaque.
    for (size_t i = 0; i < argb.size(); ++i)
        img.pixels[i] = {uint8_t(argb[i] >> 16), uint8_t(argb[i] >> 8), uint8_t(argb[i]), 255};
    return WritePng("", outPng, img);
}
