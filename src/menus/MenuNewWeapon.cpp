#include "menus/MenuNewWeapon.h"

#include "ui/UIControl.h"

MenuNewWeapon::MenuNewWeapon() : MenuNotice(2) {
    Create();
}

void MenuNewWeapon::Create() {
    texture = new UITexture("Textures\\menu\\newweapon.png", false);
    AddTexture(texture);
    weaponsTexture = new UITexture("Textures\\menu\\weapons.png", false);
    AddTexture(weaponsTexture);
    panel = new UIImage(0, 256, 128, 512, 512, 0, 0, 515, 512, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuNewWeapon::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
