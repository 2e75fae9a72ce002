#include "menus/MenuCharacter.h"

#include "ui/UIControl.h"

MenuCharacter::MenuCharacter() : UIMenu("character") {
    Create();
}

void MenuCharacter::Create() {
    texture = new UITexture("Textures\\menu\\character.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    sheet = new UIImage(0, 0, 0, 1024, 768, 0, 0, 1024, 768, texture, 1, 1, 0);
    AddControl(sheet);
}

int MenuCharacter::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

uint8_t MenuCharacter::spendMode = 0;

void MenuCharacter::Show() {
    UIMenu::Show();
}
