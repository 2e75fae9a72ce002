#include "menus/MenuNewFighter.h"

#include "ui/UIControl.h"

MenuNewFighter::MenuNewFighter() : MenuNotice(0) {
    Create();
}

void MenuNewFighter::Create() {
    texture = new UITexture("Textures\\menu\\newfighter.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("Textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    panel = new UIImage(0, 256, 128, 512, 512, 0, 0, 515, 512, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuNewFighter::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
