#include "menus/MenuHUD.h"

#include "ui/UIControl.h"

MenuHUD::MenuHUD() : UIMenu(nullptr) {
    Create();
}

void MenuHUD::Create() {
    texture = new UITexture("textures\\menu\\HUD.png", false);
    AddTexture(texture);
    leftPanel = new UIImage(0, 0, 0, 400, 80, 0, 0, 400, 80, texture, 1, 1, 0);
    AddControl(leftPanel);
    rightPanel = new UIImage(0, 620, 0, 400, 80, 620, 0, 400, 80, texture, 1, 1, 0);
    AddControl(rightPanel);
}

int MenuHUD::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
