#include "menus/MenuSound.h"

#include "ui/UIControl.h"

MenuSound::MenuSound() : UIMenu("sound") {
    Create();
}

void MenuSound::Create() {
    texture = new UITexture("Textures\\menu\\sound.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuSound::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
