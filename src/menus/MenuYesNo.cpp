#include "menus/MenuYesNo.h"

#include "ui/UIControl.h"

MenuYesNo::MenuYesNo() : UIMenu("yesno") {
    Create();
}

void MenuYesNo::Create() {
    texture = new UITexture("Textures\\menu\\yesno.png", true);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuYesNo::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
