/*
 * Creates the screens and answers the menu manager's questions about them. During static
 * initialisation it also registers callbacks through which the rules open screens and other code
 * asks whether the credits are showing. Init makes the shared images, then the screens, then opens
 * the first ones. The message box runs apart from that, driven by a pending flag that ShowMessage
 * sets and RunMessage clears.
 */
#include "menus/Menus.h"

#include "Rules.h"
#include "Config.h"
#include "engine/sound/GameAudio.h"
#include "ui/MenuManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Puts one new screen both in its typed field and at the end of the manager's list, so the order
// of calls is the order of the list.
template <class T>
void Create(UIMenuManager& m, T*& field) {
    field = new T;
    m.screens.push_back(field);
}

// The item is set before Show, so the screen already has it when it opens. A screen that doesn't
// exist is skipped.
template <class Screen>
void ShowNotice(Screen* screen, int32_t item) {
    if (!screen) return;
    screen->item = item;
    screen->Show();
}

// The in-match menu and the unlock notices that the rules open.
const RulesScreens kRulesScreens = {
    [] {
        // The manager is looked up at each call, since the callbacks are registered before main
        // runs and may be called while there is none.
        if (g_MenuManager && g_MenuManager->menuGame) g_MenuManager->menuGame->Show();
    },
    [](RulesNotice notice, int32_t item) {
        UIMenuManager* m = g_MenuManager;
        if (!m) return;
        switch (notice) {
        case NoticeLocation: ShowNotice(m->menuNewLocation, item); break;
        case NoticeFighter: ShowNotice(m->menuNewFighter, item); break;
        case NoticeWeapon: ShowNotice(m->menuNewWeapon, item); break;
        case NoticeCombo: ShowNotice(m->menuNewCombo, item); break;
        }
    },
};
// The comma expression makes the call as part of initialising the constant; the value true has no
// other use. kRulesScreens stands above it and has static lifetime, so the pointer handed over
// stays valid.
const bool kRulesScreensSet = (SetRulesScreens(&kRulesScreens), true);
const bool kCreditsShownSet = (SetCreditsShownSource([] {
                                   return g_MenuManager && g_MenuManager->menuCredits &&
                                          g_MenuManager->Top() == g_MenuManager->menuCredits;
                               }),
                               true);

}  // namespace

// A constructor runs before its own field is assigned, so while being built a screen can count
// only on those listed above it.
void CreateScreens(UIMenuManager& m) {
    Create(m, m.menuMain);
    Create(m, m.menuOptions);
    Create(m, m.menuCredits);
    Create(m, m.menuSound);
    Create(m, m.menuVideo);
    Create(m, m.menuControl);
    Create(m, m.menuOnePlayer);
    Create(m, m.menuTwoPlayers);
    Create(m, m.menuProfile);
    Create(m, m.menuLocation);
    Create(m, m.menuFighters);
    Create(m, m.menuWeapons);
    Create(m, m.menuLogin);
    Create(m, m.menuOther);
    Create(m, m.menuSpis);
    Create(m, m.menuKariera);
    Create(m, m.menuCharacter);
    Create(m, m.menuStatistic);
    Create(m, m.menuDifficulty);
    Create(m, m.menuYesNo);
    Create(m, m.menuOK);
    Create(m, m.menuHUD);
    Create(m, m.menuGame);
    Create(m, m.menuHelpp);
    Create(m, m.menuNewCombo);
    Create(m, m.menuNewLocation);
    Create(m, m.menuNewWeapon);
    Create(m, m.menuNewFighter);
    Create(m, m.menuStory);
}

void UIMenuManager::Init() {
    cursorTexture = new UITexture("textures\\menu\\cursor.png", true);
    backgroundTexture = new UITexture("textures\\menu\\back.jpg", true);
    cursorImage = new UIImage(0, 0, 0, 64, 64, 0, 0, 64, 64, cursorTexture, 1, 1, 0);
    fadeImage = new UIImage(0, 0, 0, 1024, 768, 0, 0, 2, 2, nullptr, 1, 1, 0);
    backgroundImage = new UIImage(0, 0, 0, 1024, 768, 0, 0, 1024, 768, backgroundTexture, 1, 1, 0);
    CreateScreens(*this);
    // The main menu is shown first, the profile screen after it and, with the parental lock on,
    // the login last.
    menuMain->Show();
    menuProfile->Show();
    if (g_ParentalLockSettings.lockOn) menuLogin->Show();
}

bool UIMenuManager::IsBackgroundShown() const {
    const UIMenu* top = Top();
    if (!top) return true;
    // Only the top screen counts: with another screen, such as the options, opened over the
    // in-match menu, the background is shown again.
    const UIMenu* const overlays[] = {
        static_cast<UIMenu*>(menuHUD),       static_cast<UIMenu*>(menuGame),
        static_cast<UIMenu*>(menuHelpp),     static_cast<UIMenu*>(menuNewLocation),
        static_cast<UIMenu*>(menuNewWeapon), static_cast<UIMenu*>(menuNewFighter),
        static_cast<UIMenu*>(menuNewCombo)};
    for (const UIMenu* m : overlays)
        if (m && m == top) return false;
    return true;
}

void UIMenuManager::ShowMessage(const char* text) {
    if (!menuOK || !menuOK->message) return;
    // Null becomes an empty message, and trailing line ends are cut: "Saved\r\n" is shown as
    // "Saved".
    std::string shown = text ? text : "";
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    menuOK->message->SetTextA(shown.c_str());
    if (g_FocusedControl) g_FocusedControl->Unfocus();
    // Nothing is run here. A second message before the first is answered replaces its text.
    messagePending = true;
}

// Call only while messagePending is set: ShowMessage sets it only when menuOK exists, and there is
// no check here.
void UIMenuManager::RunMessage() {
    if (menuOK->Update() != 0) messagePending = false;
}

bool UIMenuManager::IsStoryOrCredits(const UIMenu* screen) const {
    // The null test keeps a null screen from matching a field that is itself null.
    return screen && (screen == menuStory || screen == menuCredits);
}

int UIMenuManager::HudBottom() const {
    // The HUD counts anywhere on the stack, even under another screen.
    if (!menuHUD || std::find(stack.begin(), stack.end(), menuHUD) == stack.end()) return 0;
    float bottom = 0;
    for (const UIControl* c : menuHUD->controls)
        if (c->IsVisible()) bottom = std::max(bottom, c->GetY() + c->GetHeight());
    // Scales the lowest visible edge from menu units and rounds up, so a partly covered row counts
    // as HUD: 75 at a scale of 1.5 gives 113.
    return int(std::ceil(bottom * g_UIScaleY));
}

bool UIMenuManager::IsHud(const UIMenu* screen) const {
    return screen == menuHUD;
}
