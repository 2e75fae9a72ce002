// Least body until the screens land: plain screens on the stack, and a black menu frame.
#include "ui/MenuManager.h"

#include "engine/render/Render.h"

#include <algorithm>

UIMenuManager* g_MenuManager = nullptr;
int32_t g_ControlCounter = 0;
float g_UIWidth = 1024;
float g_UIHeight = 768;
UIControl* g_FocusedControl = nullptr;

UIMenu::~UIMenu() = default;

void UIMenu::Hide() {
    if (g_MenuManager) g_MenuManager->Pop(this);
    UnloadTextures();
}

void UIMenu::Show() {
    if (g_MenuManager) g_MenuManager->Push(this);
    LoadTextures();
}

UIMenuManager::~UIMenuManager() {
    Release();
}

void UIMenuManager::Init() {
    menuMain = new UIMenu;
    menuOptions = new UIMenu;
    menuHUD = new UIMenu;
    menuProfile = new UIMenu;
    screens = {menuMain, menuOptions, menuHUD, menuProfile};
    menuMain->Show();
    menuProfile->Show();
}

void UIMenuManager::Update() {
    ClearAndPresent();
}

void UIMenuManager::Release() {
    stack.clear();
    for (UIMenu* m : screens) delete m;
    screens.clear();
    menuMain = menuOptions = menuHUD = menuProfile = nullptr;
}

void UIMenuManager::Push(UIMenu* menu) {
    stack.push_back(menu);
}

void UIMenuManager::Pop(UIMenu* menu) {
    auto it = std::find(stack.begin(), stack.end(), menu);
    if (it != stack.end()) stack.erase(it);
}

bool UIMenuManager::IsBackgroundShown() const {
    return Top() != menuHUD;
}

void UIMenuManager::DrawInGame() {}
