#include "menus/MenuControl.h"

#include "ui/UIControl.h"
#include "engine/input/Input.h"

MenuControl::MenuControl() : UIMenu("control") {
    Create();
}

void MenuControl::Create() {
    texture = new UITexture("Textures\\menu\\control.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuControl::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

void MenuControl::Hide() {
    UIMenu::Hide();
    // New bindings take effect when the screen closes.
    InputBuildActionMap();
}
