#include "menus/MenuHelpp.h"

#include "ui/UIControl.h"
#include "game/GameSettings.h"

MenuHelpp::MenuHelpp() : MenuOverlay(nullptr) {
    Create();
}

void MenuHelpp::Create() {
    texture = new UITexture("Textures\\menu\\help.png", false);
    AddTexture(texture);
    picture = new UIImage(0, 0, 0, 1024, 700, 0, 0, 1024, 700, texture, 1, 1, 0);
    AddControl(picture);
}

int MenuHelpp::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

void MenuHelpp::Show() {
    UIMenu::Show();
    g_GameSettings.overlayOpen = 1;
}
