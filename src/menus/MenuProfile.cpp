#include "menus/MenuProfile.h"

#include "ui/UIControl.h"

MenuProfile::MenuProfile() : UIMenu("profile") {
    Create();
}

void MenuProfile::Create() {
    texture = new UITexture("textures\\menu\\profile.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    listPanel = new UIImage(0, 250, 180, 520, 400, 0, 100, 480, 400, texture, 1, 1, 0);
    AddControl(listPanel);
}

int MenuProfile::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
