#include "menus/MenuNewCombo.h"

#include "ui/UIControl.h"
#include "game/GameSettings.h"

MenuNewCombo::MenuNewCombo() : UIMenu(nullptr) {
    Create();
}

void MenuNewCombo::Create() {
    texture = new UITexture("Textures\\menu\\newcombo.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuNewCombo::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

void MenuNewCombo::Show() {
    UIMenu::Show();
    g_GameSettings.overlayOpen = 1;
}

void MenuNewCombo::Hide() {
    UIMenu::Hide();
    g_GameSettings.overlayOpen = 0;
}
