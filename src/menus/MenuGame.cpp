#include "menus/MenuGame.h"

#include "ui/UIControl.h"
#include "game/GameSettings.h"

MenuGame::MenuGame() : MenuOverlay(nullptr) {
    Create();
}

void MenuGame::Create() {
    texture = new UITexture("textures\\menu\\ingame.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 290, 130, 450, 500, 350, 0, 450, 500, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuGame::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

void MenuGame::Show() {
    UIMenu::Show();
    g_GameSettings.overlayOpen = 1;
}
