#include "menus/MenuMain.h"

#include "ui/UIControl.h"

MenuMain::MenuMain() : UIMenu("main") {
    Create();
}

void MenuMain::Create() {
    texture = new UITexture("textures\\menu\\main.png", false);
    AddTexture(texture);
}

int MenuMain::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
