#include "menus/MenuOnePlayer.h"

#include "ui/UIControl.h"

MenuOnePlayer::MenuOnePlayer() : UIMenu("gamemode") {
    Create();
}

void MenuOnePlayer::Create() {
    texture = new UITexture("textures\\menu\\gamemode.png", false);
    AddTexture(texture);
}

int MenuOnePlayer::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
