#include "menus/MenuOther.h"

#include "ui/UIControl.h"

MenuOther::MenuOther() : UIMenu("other") {
    Create();
}

void MenuOther::Create() {
    texture = new UITexture("Textures\\menu\\Other.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuOther::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
