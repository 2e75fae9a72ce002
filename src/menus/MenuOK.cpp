#include "menus/MenuOK.h"

#include "ui/UIControl.h"

MenuOK::MenuOK() : UIMenu("ok") {
    Create();
}

void MenuOK::Create() {
    texture = new UITexture("Textures\\menu\\ok.png", true);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuOK::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
