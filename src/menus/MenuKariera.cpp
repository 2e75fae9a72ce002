#include "menus/MenuKariera.h"

#include "ui/UIControl.h"

MenuKariera::MenuKariera() : UIMenu("kariera") {
    Create();
}

void MenuKariera::Create() {
    texture = new UITexture("Textures\\menu\\kariera.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    locationsTexture = new UITexture("Textures\\menu\\locations.png", false);
    AddTexture(locationsTexture);
    propertyTexture = new UITexture("Textures\\menu\\property.png", false);
    AddTexture(propertyTexture);
}

int MenuKariera::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
