#include "menus/MenuNewCombo.h"

#include "ui/UIControl.h"

MenuNewCombo::MenuNewCombo() : MenuNotice(0) {
    Create();
}

void MenuNewCombo::Create() {
    texture = new UITexture("Textures\\menu\\newcombo.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuNewCombo::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
