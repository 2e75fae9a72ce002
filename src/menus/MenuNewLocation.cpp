#include "menus/MenuNewLocation.h"

#include "ui/UIControl.h"

MenuNewLocation::MenuNewLocation() : MenuNotice(6) {
    Create();
}

void MenuNewLocation::Create() {
    texture = new UITexture("Textures\\menu\\newlocation.png", false);
    AddTexture(texture);
    locationsTexture = new UITexture("Textures\\menu\\locations.png", false);
    AddTexture(locationsTexture);
    panel = new UIImage(0, 256, 128, 512, 512, 0, 0, 515, 512, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuNewLocation::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
