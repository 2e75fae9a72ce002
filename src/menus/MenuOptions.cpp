#include "menus/MenuOptions.h"

#include "ui/UIControl.h"

MenuOptions::MenuOptions() : UIMenu("options") {
    Create();
}

void MenuOptions::Create() {
    texture = new UITexture("textures\\menu\\options.png", false);
    AddTexture(texture);
}

int MenuOptions::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
