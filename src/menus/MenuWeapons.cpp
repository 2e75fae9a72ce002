#include "menus/MenuWeapons.h"

#include "ui/UIControl.h"

MenuWeapons::MenuWeapons() : UIMenu("setweapons") {
    Create();
}

void MenuWeapons::Create() {
    texture = new UITexture("Textures\\menu\\setweapons.png", false);
    AddTexture(texture);
    propertyTexture = new UITexture("Textures\\menu\\property.png", false);
    AddTexture(propertyTexture);
    weaponsTexture = new UITexture("textures\\menu\\Weapons.png", false);
    AddTexture(weaponsTexture);
    frame = new UIImage(0, 45, 60, 950, 550, 5, 0, 950, 550, texture, 1, 1, 0);
    AddControl(frame);
}

int MenuWeapons::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
