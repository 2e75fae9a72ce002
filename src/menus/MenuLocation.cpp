#include "menus/MenuLocation.h"

#include "ui/UIControl.h"

MenuLocation::MenuLocation() : UIMenu("locations") {
    Create();
}

void MenuLocation::Create() {
    texture = new UITexture("Textures\\menu\\locations.png", false);
    AddTexture(texture);
    frame = new UIImage(0, 105, 55, 790, 550, 0, 0, 790, 550, texture, 1, 1, 0);
    AddControl(frame);
}

int MenuLocation::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
