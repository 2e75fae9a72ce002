// `makedata --screen DIR NAME OUT.png`: one of the game's screens as the player sees it, drawn
// offscreen from a written data tree at 1024 x 768, over the main menu.
#include "makedata/Image.h"
#include "makedata/MakeData.h"

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "game/GameSettings.h"
#include "kestrune.h"
#include "menus/Menus.h"
#include "platform/window/Window.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// The comparison is exact, so case matters. The table is rebuilt from the manager's pointers on
// each call, which therefore has to come after Init. Null means no such name; "YesNo" and "OK" are
// not listed because the caller sets them up itself.
UIMenu* ScreenByName(UIMenuManager& m, const std::string& name) {
    const std::pair<const char*, UIMenu*> screens[] = {
        {"Main", m.menuMain},
        {"Options", m.menuOptions},
        {"Credits", m.menuCredits},
        {"Sound", m.menuSound},
        {"Video", m.menuVideo},
        {"Control", m.menuControl},
        {"Login", m.menuLogin},
        {"Other", m.menuOther},
        {"HUD", m.menuHUD},
        {"Game", m.menuGame},
        {"Helpp", m.menuHelpp},
        {"NewCombo", m.menuNewCombo},
        {"NewLocation", m.menuNewLocation},
        {"NewWeapon", m.menuNewWeapon},
        {"NewFighter", m.menuNewFighter},
        {"OnePlayer", m.menuOnePlayer},
        {"TwoPlayers", m.menuTwoPlayers},
        {"Profile", m.menuProfile},
        {"Fighters", m.menuFighters},
        {"Weapons", m.menuWeapons},
        {"Location", m.menuLocation},
        {"Character", m.menuCharacter},
        {"Statistic", m.menuStatistic},
        {"Story", m.menuStory},
    };
    for (const auto& s : screens)
        if (name == s.first) return s.second;
    return nullptr;
}

}  // namespace

// Returns 0 when the picture was written, 1 when setup or writing failed and 2 for an unknown
// name. It changes the working directory and the global game state for the rest of the process.
int WriteScreenShot(const std::string& dataDir, const std::string& name,
                    const std::string& outPng) {
    // Resolved before the directory changes, so a relative output path still refers to where the
    // tool was started.
    const std::string out = std::filesystem::absolute(outPng).string();
    std::error_code ec;
    std::filesystem::current_path(dataDir, ec);
    if (ec || !PlatformInit()) return 1;
    SetDefaultConfig();
    // Set after the defaults, which could otherwise replace them, and equal to the window size and
    // the size read back at the end.
    g_VideoSettings.width = 1024;
    g_VideoSettings.height = 768;
    g_VideoSettings.fullscreen = 0;
    WindowHandle window = WindowCreate("shot", 1024, 768, false, MsgDefaultProc);
    if (!window || Failed(Init3D(window))) return 1;
    g_Profiles.Load();
    g_GameState = StateMenus;
    // A match in its second round, for the in-match screens.
    g_GameSettings.p1Health = g_GameSettings.p2Health = 100;
    g_GameSettings.p1ShownHealth = 62;
    g_GameSettings.p2ShownHealth = 27;
    g_GameSettings.p1RoundWins = 1;
    g_GameSettings.phase = 3;
    g_MenuManager = new UIMenuManager;
    g_MenuManager->Init();
    UIMenuManager& m = *g_MenuManager;
    // Empties the stack without calling Hide on whatever Init opened, then builds it anew from the
    // main menu.
    m.stack.clear();
    m.menuMain->Show();
    // Stays null for "YesNo" and "OK", whose boxes are not looked up by name, so the adjustments
    // for particular screens below pass them by.
    UIMenu* top = nullptr;
    if (name == "YesNo") {
        // Only the flag and the text are set here, with the main menu left on top; the frames
        // further down run after that.
        MenuMain::exitQuestionPending = 1;
        m.menuYesNo->question->SetText(GetMenuText(u"MM_EXITQUESTION", nullptr), -1);
    } else if (name == "OK") {
        // The message belongs to menuOther, so that screen is opened first, with the options
        // beneath it.
        m.menuOptions->Show();
        m.menuOther->Show();
        MenuOther::passwordErrorPending = 1;
        m.menuOK->message->SetText(GetMenuText(u"MI_PASSWORDERROR2", nullptr), -1);
    } else if ((top = ScreenByName(m, name)) == nullptr) {
        std::fprintf(stderr, "no screen %s\n", name.c_str());
        return 2;
    } else if (top != m.menuMain) {
        // These four are opened over the options screen; the others go straight over the main
        // menu.
        if (top == m.menuSound || top == m.menuVideo || top == m.menuControl || top == m.menuOther)
            m.menuOptions->Show();
        top->Show();
    }
    // The item is chosen after Show and before the first Update, so every frame is drawn with it.
    if (top == m.menuNewWeapon) m.menuNewWeapon->item = 8;
    if (top == m.menuNewCombo) m.menuNewCombo->item = 3;
    if (top == m.menuHelpp && g_Profiles.GetProfile(-1)) {
        // A profile some way into the story: a few combos of each kind known.
        ProfileRecord& p = *g_Profiles.GetProfile(-1);
        for (int c : {0, 1, 2, 6, 7}) p.comboUnlocked[c] = 1;
        // The screen was shown with the old combo flags, so it is opened again once they are
        // changed.
        top->Hide();
        top->Show();
    }
    // At least 180 ms pass over the twelve frames, which lets time-driven parts of the menus move
    // on before the picture is taken.
    for (int frame = 0; frame < 12; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        g_Timer.Update();
        // Set again in each round, so real time does not change which part of the credits is
        // pictured.
        if (top == m.menuCredits) m.menuCredits->elapsed = 21;
        m.Update();
    }
    SetMenuRenderStates();
    g_pDevice->BeginScene();
    m.backgroundImage->Draw();
    // One more pass inside its own scene, with only the top screen over the background; this is
    // the frame that gets saved.
    if (m.Top()) m.Top()->Update();
    // The credits have the fade image drawn over them, so it must follow the screen.
    if (top == m.menuCredits) m.fadeImage->Draw();
    g_pDevice->EndScene();
    // The pixels have to be read while the device still exists.
    const bool ok = WriteFramePng(out, 1024, 768);
    // The manager goes before the device, and the window goes last.
    delete g_MenuManager;
    g_MenuManager = nullptr;
    Shutdown3D();
    WindowDestroy(window);
    return ok ? 0 : 1;
}
