#pragma once
// The game's own screens in scripted frames: the menu manager with every screen, an empty
// screen stack, one fresh profile and the match settings cleared.
#include "ui/MenuFixture.h"

#include "game/GameSettings.h"
#include "menus/Menus.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

#include <string>

class ScreenFixture : public MenuFixture {
protected:
    static constexpr int kEnter = 28;

    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        MenuFighters::taken = false;
        MenuLocation::taken = false;
        MenuWeapons::selection[0] = MenuWeapons::selection[1] = 0;
        MenuProfile::panelOpen = MenuProfile::newPending = MenuProfile::editPending = false;
        MenuProfile::deletePending = false;
        MenuSpis::newPending = false;
        MenuCharacter::spendMode = 0;
        g_GameSettings = GameSettings{};
        GameSeed(7);
        MenuFighters::selection[0] = MenuFighters::selection[1] = 0;
        g_Profiles.Deserialize(nullptr, 0);
        g_Profiles.DeleteProfile(0);
        g_Profiles.AddProfile(u"Player", 0);
        while (!M().stack.empty()) M().stack.back()->Hide();
        M().menuProfile->RefreshList();
    }
    void TearDown() override {
        g_Profiles.Deserialize(nullptr, 0);
        MenuFixture::TearDown();
    }

    static UIMenuManager& M() { return *g_MenuManager; }
    static ProfileRecord& P() { return *g_Profiles.GetProfile(-1); }
    // The control takes the focus and Enter goes down and up.
    void Press(UIControl* c) {
        g_FocusedControl = c;
        Tap(kEnter);
    }
    // Enter goes down on the control in one frame; no further frame runs (a started match).
    void PressLast(UIControl* c) {
        g_FocusedControl = c;
        TestPushKey(kEnter, true);
        Frame();
        TestPushKey(kEnter, false);
    }
    static std::vector<UIMenu*> Stack() { return M().stack; }
    static std::u16string Shown(const UIText* t) {
        return t->GetText(-1) ? std::u16string(t->GetText(-1)) : std::u16string();
    }
    static std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
    // Unlocks every fighter, weapon and location slot of the current profile.
    static void UnlockEverything() {
        ProfileRecord& p = P();
        std::memset(p.weaponUnlocked, 1, sizeof p.weaponUnlocked);
        std::memset(p.fighterUnlocked, 1, sizeof p.fighterUnlocked);
        std::memset(p.locationUnlocked, 1, sizeof p.locationUnlocked);
        std::memset(p.comboUnlocked, 1, sizeof p.comboUnlocked);
    }
};
