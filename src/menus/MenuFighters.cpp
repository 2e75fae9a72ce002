#include "menus/MenuFighters.h"

#include "ui/UIControl.h"

MenuFighters::MenuFighters() : UIMenu("setfighters") {
    Create();
}

void MenuFighters::Create() {
    texture = new UITexture("Textures\\menu\\setfighters.png", false);
    AddTexture(texture);
    propertyTexture = new UITexture("Textures\\menu\\property.png", false);
    AddTexture(propertyTexture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    frame = new UIImage(0, 45, 60, 950, 550, 5, 0, 950, 550, texture, 1, 1, 0);
    AddControl(frame);
}

int MenuFighters::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
