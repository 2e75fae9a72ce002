#include "menus/MenuDifficulty.h"

#include "ui/UIControl.h"

MenuDifficulty::MenuDifficulty() : UIMenu("difficulty") {
    Create();
}

void MenuDifficulty::Create() {}

int MenuDifficulty::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
