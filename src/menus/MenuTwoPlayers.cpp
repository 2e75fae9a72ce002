#include "menus/MenuTwoPlayers.h"

#include "ui/UIControl.h"

MenuTwoPlayers::MenuTwoPlayers() : UIMenu("gamemode") {
    Create();
}

void MenuTwoPlayers::Create() {
    texture = new UITexture("textures\\menu\\gamemode.png", false);
    AddTexture(texture);
}

int MenuTwoPlayers::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
