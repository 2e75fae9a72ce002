#pragma once
// The game's own screens in scripted frames: the menus as the game starts them, the main menu
// alone on the stack, the default profile, and the mouse parked where it hovers nothing.
#include "ui/MenuFixture.h"

#include "game/GameSettings.h"
#include "menus/Menus.h"
#include "profile/Profile.h"
#include "ui/Text.h"

#include <string>

namespace screens {

constexpr int kEscape = 1, kEnter = 28, kLeft = 203, kRight = 205, kF1 = 59;

inline std::u16string Text(const char16_t* key) {
    return GetMenuText(key, nullptr);
}

}  // namespace screens

class MenuScreenFixture : public MenuFixture {
protected:
    std::vector<std::string> Pictures() const override { return {}; }

    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        g_Profiles.Deserialize(nullptr, 0);
        m = g_MenuManager;
        m->stack.clear();
        m->menuMain->Show();
        MoveMouse(1020, 765);
    }
    void TearDown() override {
        MenuMain::exitQuestionPending = 0;
        MenuOther::passwordErrorPending = 0;
        MenuGame::menuQuestionPending = MenuGame::exitQuestionPending = 0;
        g_GameSettings = GameSettings{};
        MenuFixture::TearDown();
    }
    // Keyboard focus on the control, then Enter pressed and released.
    void Activate(UIControl* c) {
        g_FocusedControl = c;
        Tap(screens::kEnter);
    }
    void Press(int scan) { Tap(scan); }
    // Types text as key taps of the letters a..z.
    void Type(const std::string& s) {
        static const int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        for (char c : s) Tap(kLetters[c - 'a']);
    }
    UIMenuManager* m = nullptr;
};
