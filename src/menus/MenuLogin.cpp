#include "menus/MenuLogin.h"

#include "ui/UIControl.h"

MenuLogin::MenuLogin() : UIMenu("login") {
    Create();
}

void MenuLogin::Create() {
    texture = new UITexture("Textures\\menu\\login.png", true);
    AddTexture(texture);
    panel = new UIImage(0, 250, 200, 512, 370, 0, 0, 512, 370, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuLogin::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
